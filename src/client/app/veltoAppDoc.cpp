// The application object's document.
#include "veltoAppDoc.h"

#include "msgApi.h"
#include "platform/automation.h"
#include "veltoApp.h"

CveltoAppDoc::CveltoAppDoc() = default;
CveltoAppDoc::~CveltoAppDoc() = default;

BOOL CveltoAppDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    CtraceApi::TraceInfo("veltoAppDoc", __LINE__, 4);
    CtraceApi::TraceFile("CveltoAppDoc::OnNewDocument() Modified = %d\n", IsModified());
    return TRUE;
}

std::shared_ptr<platform::ExportedObject> CveltoAppDoc::GetAutomationObject()
{
    if (!m_pAutomation) {
        // The application object's methods come with the document automation.
        static const auto table = std::make_shared<const platform::DispatchTable>();
        m_pAutomation = platform::exportObject(table);
        if (m_pAutomation)
            m_pAutomation->onReleased([this] { OnFinalRelease(); });
    }
    return m_pAutomation;
}

void CveltoAppDoc::OnFinalRelease()
{
    CtraceApi::TraceInfo("veltoAppDoc", __LINE__, 4);
    CtraceApi::TraceFile("CveltoAppDoc::OnFinalRelease() %p\n", static_cast<void*>(this));
    m_pAutomation.reset();
    OnCloseDocument();
}
