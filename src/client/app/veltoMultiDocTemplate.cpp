// The extended open of the workbench's document templates.
#include "veltoMultiDocTemplate.h"

#include "platform/msgbox.h"

#define AFX_IDP_FAILED_TO_CREATE_DOC 61700

namespace {
void showCannotCreate()
{
    const char* text = FindResourceString(AFX_IDP_FAILED_TO_CREATE_DOC);
    AfxMessageBox(text ? text : "Failed to create empty document.", MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

CDocument* CveltoMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible,
                                                    BOOL bDefaultTitle, LPCSTR lpszTitle)
{
    // 1.
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        showCannotCreate();
        return nullptr;
    }
    // 2.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        showCannotCreate();
        delete doc;
        return nullptr;
    }
    if (lpszPathName) {
        // 3.
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        doc->SetPathName(lpszPathName, bAddToMRU);
    } else {
        // 4.
        if (bDefaultTitle)
            SetDefaultTitle(doc);
        else
            doc->SetTitle(lpszTitle ? lpszTitle : "");
        if (!bMakeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            return nullptr;
        }
        if (bDefaultTitle)
            ++m_nUntitledCount;
    }
    // 5.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
