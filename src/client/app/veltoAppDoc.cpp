// The application object's document.
#include "veltoAppDoc.h"

#include "msgApi.h"
#include "platform/automation.h"
#include "veltoApp.h"
#include "veltoDoc.h"
#include "veltoTool.h"

// Ties the document's life to its automation export. GetAutomationObject() builds the export on
// first request and hooks its release to OnFinalRelease(), which drops it and closes the document.
CveltoDoc* g_pScriptDocument = nullptr;

CveltoAppDoc::CveltoAppDoc() = default;

CveltoAppDoc::~CveltoAppDoc()
{
    // A document since taken over by another owner keeps its link.
    if (m_pDoc && m_pDoc->m_pOwnerAppDoc == this)
        m_pDoc->m_pOwnerAppDoc = nullptr;
}

BOOL CveltoAppDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    QUILLON_TRACE(4, "CveltoAppDoc::OnNewDocument() Modified = %d\n", IsModified());
    return TRUE;
}

std::shared_ptr<platform::ExportedObject> CveltoAppDoc::GetAutomationObject()
{
    if (!m_pAutomation) {
        m_pAutomation = platform::exportObject(GetDispatchTable());
        // A null export is returned as is, and the next call tries again.
        if (m_pAutomation)
            m_pAutomation->onReleased([this] { OnFinalRelease(); });
    }
    return m_pAutomation;
}

void CveltoAppDoc::OnFinalRelease()
{
    QUILLON_TRACE(4, "CveltoAppDoc::OnFinalRelease() %p\n", static_cast<void*>(this));
    m_pAutomation.reset();
    OnCloseDocument();
}
