// Pair documents: what the templates and the class factories use of them.
#include "veltoDoc.h"

#include "msgApi.h"
#include "platform/automation.h"
#include "platform/frame.h"

CveltoDoc::CveltoDoc(int direction) : m_nDirection(direction) {}

CveltoDoc::~CveltoDoc() = default;

CView* CveltoDoc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos ? GetNextView(pos) : nullptr;
}

void CveltoDoc::ActivateFrame()
{
    CView* view = GetFirstView();
    auto* frame = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
    if (!frame)
        return;
    frame->ActivateFrame();
    frame->MDIActivate();
}

BOOL CveltoDoc::OnOpenDocument(LPCSTR lpszPathName)
{
    CtraceApi::TraceInfo("veltoDoc", __LINE__, 1);
    CtraceApi::TraceFile("CveltoDoc::OnOpenDocument() %s: no reader for this file\n", lpszPathName ? lpszPathName : "");
    return FALSE;
}

std::shared_ptr<const platform::DispatchTable> CveltoDoc::GetDispatchTable()
{
    // The document's methods come with the document automation.
    static const auto table = std::make_shared<const platform::DispatchTable>();
    return table;
}

std::shared_ptr<platform::ExportedObject> CveltoDoc::GetAutomationObject()
{
    if (!m_pAutomation) {
        m_pAutomation = platform::exportObject(GetDispatchTable());
        if (m_pAutomation)
            m_pAutomation->onReleased([this] { OnFinalRelease(); });
    }
    return m_pAutomation;
}

void CveltoDoc::OnFinalRelease()
{
    m_pAutomation.reset();
    // A document the user changed stays open: closing it would lose the edits.
    if (!IsModified())
        OnCloseDocument();
}
