// Documents, views and document templates of the class library: a template
// makes a document with its frame and view; the document closes itself when
// its last view goes.
#pragma once

#include "platform/collections.h"
#include "platform/frame.h"
#include "platform/waitcursor.h"

#include <functional>

class CDocTemplate;
class CView;
class CFrameWnd;
class CMDIChildWnd;

class CDocument : public CCmdTarget {
public:
    CDocument();
    // Leaves its template's list; its views keep no pointer to it.
    ~CDocument() override;

    const CString& GetTitle() const;
    // Updates the captions of the frames that show the document.
    virtual void SetTitle(LPCSTR lpszTitle);
    const CString& GetPathName() const;
    // The title becomes the name part of the path; bAddToMRU enters the path
    // in the application's recent-file list.
    virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const;

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    virtual BOOL OnNewDocument();
    // No serialisation here: the contents are emptied and the flag cleared.
    virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
    // Destroys every frame that shows the document, then deletes it when
    // m_bAutoDelete is set.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // TRUE: nothing to save by default.
    virtual BOOL SaveModified();
    // Only the last frame of the document asks SaveModified.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // The last view is gone: an auto-deleting document closes.
    virtual void OnChangedViewList();

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0);

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    // The views forget the document (the session ends without destroying windows).
    void DisconnectViews();
    friend class CDocTemplate;

private:
    CPtrList m_viewList;
};

struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    std::function<CView*()> m_newView;  // makes the view object (the template's view class)
    CFrameWnd* m_pCurrentFrame = nullptr;
    CView* m_pLastView = nullptr;
};

// A window that shows a document inside a frame. Deletes itself when its
// window is destroyed; its destruction removes it from its document.
class CView : public CWnd {
public:
    CView();
    ~CView() override;

    using CWnd::Create;
    // The widget of createWidget inside pParentWnd, then OnCreate with the
    // context in lpCreateParams. On failure the view object is gone.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext);

    CDocument* GetDocument() const;
    CFrameWnd* GetParentFrame() const { return CWnd::GetParentFrame(); }

    // Default: OnUpdate(nullptr, 0).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint);
    // Default: the activated view takes the focus.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // The view, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CDocument* m_pDocument = nullptr;  // set by CDocument::AddView

protected:
    // The view's Qt widget (a plain QWidget by default).
    virtual QWidget* createWidget(QWidget* parent);
    // After the window exists: adds the view to the context's document.
    // -1 fails the creation.
    virtual int OnCreate(LPCREATESTRUCT lpcs);
    void PostNcDestroy() override;

private:
    void leaveFrames();
    bool m_bDeleting = false;
};

class CDocTemplate : public CCmdTarget {
public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT nIDResource, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    UINT GetResourceId() const;
    // The fields of string resource nIDResource split at '\n'; FALSE and
    // empty for a missing field.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

    // The factory's document, entered in the template; null when the factory
    // gives none.
    virtual CDocument* CreateNewDocument();
    // The factory's frame loaded with the template's resource in the main
    // window, its view made through OnCreateClient; null on failure (the
    // frame object is deleted).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    // OnCloseDocument of every document; with bEndSession the views are let
    // go first, so no window is destroyed.
    virtual void CloseAllDocuments(BOOL bEndSession);
    // SaveModified of every document; FALSE as soon as one refuses.
    virtual BOOL SaveAllModified();

protected:
    UINT m_nIDResource;
    DocFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
};

class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    // The documents still open forget the template.
    ~CMultiDocTemplate() override;

    // A new document in a new frame: with a path the document opens the file
    // (under the wait cursor) and takes the path; without one it gets the
    // default title and starts empty. Failures leave no frame and no document.
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The document name followed by the number of the next untitled document;
    // without a document name just "untitled".
    void SetDefaultTitle(CDocument* pDocument) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;

    UINT m_nUntitledCount = 0;

protected:
    // The first steps of every open: a new document and its frame (the
    // document kept while a failing frame takes its view with it). Null, with
    // the class library's message and nothing left over, on failure.
    CFrameWnd* createDocumentAndFrame(CDocument*& pDocument);

private:
    CPtrList m_docList;
};

namespace platform {
// The message of a document that cannot be created: string resource 61700
// when registered, else the class library's own text.
void showFailedToCreateDoc();
}  // namespace platform
