// CveltoMultiDocTemplate: a document template with the workbench's extended
// open (recent list, visibility and title chosen by the caller).
#pragma once

#include "platform/docview.h"

class CveltoMultiDocTemplate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;

    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override
    {
        return OpenDocumentFile(lpszPathName, TRUE, bMakeVisible, TRUE, nullptr);
    }
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible,
                                        BOOL bDefaultTitle, LPCSTR lpszTitle);
};
