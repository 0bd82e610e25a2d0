// Documents, views, document templates and the wait cursor.
#include "platform/docview.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/stdids.h"

#include <QMainWindow>
#include <QWidget>

#include <string>
#include <vector>

namespace {
// The name part of a path: after the last "\" or "/" that is not the trail
// byte of a double-byte character.
std::string fileNamePart(const std::string& path)
{
    // Start of the last component so far. It stays 0 without a separator, giving the whole path,
    // and equals the size after a final separator, giving an empty name.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        // Steps over both bytes of a pair, so a trail byte of 0x5C is not taken for "\". A lead
        // byte at the very end has no partner and is tested as a single byte.
        if (IsCp932LeadByte(b) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (b == '\\' || b == '/')
            start = i + 1;
    }
    return path.substr(start);
}
}  // namespace

namespace platform {
void showFailedToCreateDoc()
{
    const char* text = FindResourceString(AFX_IDP_FAILED_TO_CREATE_DOC);
    // The class library's own text, converted from this UTF-8 literal.
    const std::string fallback = utf8ToCp932("空のドキュメントを作成できませんでした。");
    AfxMessageBox(text ? text : fallback.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace platform

// ------------------------------------------------------------ CDocument

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The views are not deleted, only cut loose, so that none of them later calls RemoveView on a
    // document that is gone.
    DisconnectViews();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

const CString& CDocument::GetTitle() const
{
    return m_strTitle;
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    // GetNextView moves pos on and makes it null after the last view, which ends the loop. Views
    // outside a frame have no title to refresh.
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (CFrameWnd* frame = GetNextView(pos)->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

const CString& CDocument::GetPathName() const
{
    return m_strPathName;
}

// The title is derived from the path, so a title set earlier is replaced; code that wants its own
// title must call SetTitle afterwards.
void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    const std::string path = lpszPathName ? lpszPathName : "";
    m_strPathName = path;
    SetTitle(fileNamePart(path).c_str());
    if (bAddToMRU && !path.empty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path.c_str());
}

CDocTemplate* CDocument::GetDocTemplate() const
{
    return m_pDocTemplate;
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

BOOL CDocument::OnNewDocument()
{
    // Emptying comes before clearing the flag, so a change marked while the contents go does not
    // leave the new document modified.
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Reads nothing from the path: it only resets the document, and loading is left to a derived
// class.
BOOL CDocument::OnOpenDocument(LPCSTR)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Writes no file; it only marks the document as unmodified.
BOOL CDocument::OnSaveDocument(LPCSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Not deleted while its views go; the flag decides at the end.
    const BOOL autoDelete = m_bAutoDelete;
    // Without this, removing the last view would reach OnChangedViewList, which would call this
    // method again and delete the document in mid-loop.
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty()) {
        // Compared after the destruction below: a count that did not fall means the view is still
        // listed and must be taken out by hand.
        const INT_PTR before = m_viewList.GetCount();
        auto* view = static_cast<CView*>(m_viewList.GetHead());
        if (CFrameWnd* frame = view->GetParentFrame()) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // A view whose window did not go would hold the loop forever.
        if (m_viewList.GetCount() >= before)
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // The object may be gone after this call, so callers must not touch the document again.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents()
{
}

BOOL CDocument::SaveModified()
{
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    // Only the last frame's closing leads to SaveModified. With frames A and B on one document,
    // closing A finds B and returns TRUE at once; closing B afterwards finds no other frame and
    // asks.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CFrameWnd* frame = GetNextView(pos)->GetParentFrame();
        if (frame && frame != pFrame)
            return TRUE;  // another window still shows the document
    }
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*)
{
}

void CDocument::OnChangedViewList()
{
    // Runs after both adding and removing a view. After an addition the list is not empty, so only
    // losing the last view can close the document, and then only with m_bAutoDelete set.
    if (m_viewList.IsEmpty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::AddView(CView* pView)
{
    // A view already listed is ignored, so one RemoveView is enough to take it out.
    if (!pView || m_viewList.Find(pView))
        return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = pView ? m_viewList.Find(pView) : nullptr;
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    // Cleared before OnChangedViewList, which may delete this document. Nothing may use the
    // document's members after that call.
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint)
{
    // The sender is skipped because it has presumably shown its own change; a null sender updates
    // each view.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        if (view != pSender)
            view->OnUpdate(pSender, lHint);
    }
}

void CDocument::DisconnectViews()
{
    // Takes views off the list directly instead of through RemoveView, so OnChangedViewList does
    // not run and the document cannot delete itself here.
    while (!m_viewList.IsEmpty())
        static_cast<CView*>(m_viewList.RemoveHead())->m_pDocument = nullptr;
}

// ------------------------------------------------------------ CView

CView::CView() = default;

CView::~CView()
{
    if (m_hWnd) {
        // Deleted while its window lives: the window goes first, without a
        // second deletion from PostNcDestroy.
        m_bDeleting = true;
        leaveFrames();
        ::DestroyWindow(m_hWnd);
    }
    // Still set if destroying the window did not detach the view. This comes last because losing
    // its last view may delete the document.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// The view must be allocated with new, and it owns itself from here on: each failure path ends in
// its deletion, directly or through PostNcDestroy. After FALSE the caller must neither use nor
// delete it.
BOOL CView::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                   CCreateContext* pContext)
{
    QWidget* parent = nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd); frame && frame->mainWindow())
        parent = frame->mainWindow();
    else if (pParentWnd)
        parent = pParentWnd->widget();
    QWidget* w = createWidget(parent);
    if (!w || !Attach(w, pParentWnd, nID, dwStyle)) {
        delete w;
        delete this;
        return FALSE;
    }
    // An empty rectangle leaves the widget's geometry alone.
    if (rect.right > rect.left && rect.bottom > rect.top)
        w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (lpszWindowName && *lpszWindowName)
        SetWindowText(lpszWindowName);
    // Carries the creation context to OnCreate, where the view joins its document.
    CREATESTRUCT cs;
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    if (OnCreate(&cs) == -1) {
        DestroyWindow();  // PostNcDestroy deletes the view
        return FALSE;
    }
    return TRUE;
}

CDocument* CView::GetDocument() const
{
    return m_pDocument;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0);
}

void CView::OnUpdate(CView*, LPARAM)
{
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this && m_hWnd)
        ::SetFocus(m_hWnd);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view's own handlers come first; the document is asked only about commands they leave
    // unhandled.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return 0;
    }
    // Leaves the frames while the parent chain can still be walked, then lets the base class
    // process the message as usual.
    if (message == WM_DESTROY)
        leaveFrames();
    return CWnd::WindowProc(message, wParam, lParam);
}

void CView::leaveFrames()
{
    // No frame keeps a dying view as its active view (the main frame may
    // hold a document window's view too).
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
}

QWidget* CView::createWidget(QWidget* parent)
{
    return new QWidget(parent);
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    // This is where a view gets its document. An override that does not call this version must
    // call AddView itself, or GetDocument stays null.
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::PostNcDestroy()
{
    // The window's end deletes the view, except when the destructor itself is destroying the
    // window; a second delete would follow otherwise.
    if (!m_bDeleting)
        delete this;
}

// ------------------------------------------------------------ CDocTemplate

CDocTemplate::CDocTemplate(UINT nIDResource, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_nIDResource(nIDResource),
      m_newDocument(std::move(doc)),
      m_newFrame(std::move(frame)),
      m_newView(std::move(view))
{
}

CDocTemplate::~CDocTemplate() = default;

UINT CDocTemplate::GetResourceId() const
{
    return m_nIDResource;
}

// The resource string holds fields separated by '\n', and index selects one counted from 0. In
// "App\nDoc\nDoc files", index 1 starts at 4 and ends at 7, giving "Doc". An empty field still
// returns TRUE; a missing one returns FALSE with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    const char* text = FindResourceString(m_nIDResource);
    if (!text)
        return FALSE;
    // '\n' is never the trail byte of a double-byte character.
    const std::string s(text);
    size_t start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        const size_t nl = s.find('\n', start);
        if (nl == std::string::npos)
            return FALSE;
        start = nl + 1;
    }
    const size_t end = s.find('\n', start);
    rString = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CDocument* doc = m_newDocument ? m_newDocument() : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // Lives only for the LoadFrame call, so no frame or view may keep a pointer to it.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_newView = m_newView;
    context.m_pNewDocTemplate = this;
    CFrameWnd* frame = m_newFrame ? m_newFrame() : nullptr;
    if (!frame)
        return nullptr;
    // A document window finds the main window itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // Only the frame is deleted; the document stays with the caller, which decides its fate.
        delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    if (pDoc)
        pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // A document that has since moved to another template keeps its pointer.
    if (pDoc && pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

namespace {
bool isOpen(const CDocTemplate& t, const CDocument* doc)
{
    // Compares addresses and never reads through doc, so a pointer to a document already deleted
    // may be passed.
    for (POSITION pos = t.GetFirstDocPosition(); pos;)
        if (t.GetNextDoc(pos) == doc)
            return true;
    return false;
}
}  // namespace

void CDocTemplate::CloseAllDocuments(BOOL bEndSession)
{
    // Closing one document may close others: each is looked up again first.
    std::vector<CDocument*> docs;
    for (POSITION pos = GetFirstDocPosition(); pos;)
        docs.push_back(GetNextDoc(pos));
    for (CDocument* doc : docs) {
        if (!isOpen(*this, doc))
            continue;
        // With no views left, OnCloseDocument destroys no frames and goes straight to emptying and
        // deleting the document.
        if (bEndSession)
            doc->DisconnectViews();
        doc->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified()
{
    // Stops at the first refusal; documents before it have already been through SaveModified.
    for (POSITION pos = GetFirstDocPosition(); pos;)
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    return TRUE;
}

// ------------------------------------------------------------ CMultiDocTemplate

CMultiDocTemplate::~CMultiDocTemplate()
{
    // The documents outlive the template. Clearing the pointer keeps their destructors from
    // calling RemoveDocument on it.
    for (POSITION pos = m_docList.GetHeadPosition(); pos;)
        static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
}

CFrameWnd* CMultiDocTemplate::createDocumentAndFrame(CDocument*& doc)
{
    doc = CreateNewDocument();
    if (!doc) {
        platform::showFailedToCreateDoc();
        return nullptr;
    }
    // Held off while the frame is made: if creation fails after the view has joined, the view's
    // going would delete the document, and the delete below would be a second one. When null is
    // returned, doc is null too.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        platform::showFailedToCreateDoc();
        delete doc;
        doc = nullptr;
    }
    return frame;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = nullptr;
    CFrameWnd* frame = createDocumentAndFrame(doc);
    if (!frame)
        return nullptr;
    if (!lpszPathName) {
        // Set before OnNewDocument, so an override of that can still choose another title.
        SetDefaultTitle(doc);
        // An invisible document is embedded: it makes no temporary file.
        if (!bMakeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            // The frame's view was the document's last: both go.
            frame->DestroyWindow();
            return nullptr;
        }
        // Counted only on success, so a failed attempt does not use up a number.
        ++m_nUntitledCount;
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // Only after loading succeeds, so a file that failed to open never becomes the document's
        // path.
        doc->SetPathName(lpszPathName);
    }
    // Comes after the document is filled, so the views' first update finds its contents in place.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (GetDocString(name, docName) && !name.IsEmpty()) {
        // With a count of 0, a docName of "Doc" gives "Doc1".
        name += std::to_string(m_nUntitledCount + 1);
    } else {
        // The class library's "untitled", converted from this UTF-8 literal.
        name = platform::utf8ToCp932("無題");
    }
    pDocument->SetTitle(name);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return m_docList.GetHeadPosition();
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    if (!pDoc)
        return;
    CDocTemplate::AddDocument(pDoc);
    // Keeps a document from being listed twice, as RemoveDocument takes out one entry only.
    if (!m_docList.Find(pDoc))
        m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (POSITION pos = pDoc ? m_docList.Find(pDoc) : nullptr)
        m_docList.RemoveAt(pos);
}
