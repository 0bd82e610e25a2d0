// The document's own model and pair-file neighbours.
#include "veltoDocStore.h"

#include "dataAppParam.h"
#include "dataNBase.h"
#include "platform/docview.h"
#include "platform/frame.h"
#include "veltoDoc.h"

namespace {
// Each model names its work file by a number of its own.
int g_nStoreNumber = 0;
}  // namespace

CveltoDocStore::CveltoDocStore(CveltoDoc* doc, CdataAppParam* app) : m_pDoc(doc), m_pAppParam(app) {}

CveltoDocStore::~CveltoDocStore() = default;

int CveltoDocStore::Init()
{
    // The model stays owned here even when its Init returns a negative code.
    m_pModel = std::make_unique<CdataNBase>();
    const CString system = m_pAppParam ? m_pAppParam->GetSystemPath() : CString();
    const CString work = m_pAppParam ? m_pAppParam->GetWorkPath() : CString();
    const WORD flags = m_pDoc->GetDirection() ? 0 : 0x0100;
    // The counter is raised before use, so the first store gets number 1 and no two stores share
    // one.
    return m_pModel->Init(this, flags, system.GetString(), work.GetString(), ++g_nStoreNumber);
}

// The qualified call runs CDocument's version even where CveltoDoc has its own.
void CveltoDocStore::SetModified() { m_pDoc->CDocument::SetModifiedFlag(TRUE); }

void CveltoDocStore::ClearModified() { m_pDoc->CDocument::SetModifiedFlag(FALSE); }

int CveltoDocStore::GetDirection() { return m_pDoc->GetDirection(); }

CdataDocParam* CveltoDocStore::GetDocParam()
{
    CView* view = m_pDoc->GetFirstView();
    CWnd* frame = view ? view->GetParentFrame() : nullptr;
    // Parameters are looked up by frame window, so a document without a view gets null.
    return m_pAppParam && frame ? m_pAppParam->GetDocParam(frame) : nullptr;
}
