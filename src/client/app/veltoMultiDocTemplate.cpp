// The extended open of the workbench's document templates.
#include "veltoMultiDocTemplate.h"

CDocument* CveltoMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible,
                                                    BOOL bDefaultTitle, LPCSTR lpszTitle)
{
    // A new document in a new frame; a file that does not open takes the frame with it.
    CDocument* doc = nullptr;
    CFrameWnd* frame = createDocumentAndFrame(doc);
    if (!frame)
        return nullptr;
    if (lpszPathName) {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        doc->SetPathName(lpszPathName, bAddToMRU);
    } else {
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
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
