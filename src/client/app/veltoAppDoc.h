// CveltoAppDoc: the web-browser window's document, which is also the
// automation application object ("Quillon.App.2").
#pragma once

#include "platform/cstring.h"
#include "platform/docview.h"

#include <memory>

namespace platform {
class DispatchTable;
class ExportedObject;
}  // namespace platform

class CMDIChildWnd;
class CveltoDoc;
class CveltoTool;
class CveltoWindow;

class CveltoAppDoc : public CDocument {
public:
    CveltoAppDoc();
    ~CveltoAppDoc() override;

    BOOL OnNewDocument() override;
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();
    virtual void OnFinalRelease();

    // The automation properties' and methods' bodies.
    CveltoDoc* _GetDoc();
    BOOL IsLimitDoc();
    static int GetVersionNumber();
    void _Exit(BOOL bContinue);

    int m_nEightBitConv = -1;
    CString m_strKind = "ej";
    int m_nKind = 0;
    CString m_strDocType = "new";
    int m_nDocType = 0;
    CMDIChildWnd* m_pActiveChildAtCreate = nullptr;
    CDocument* m_pActiveDocAtCreate = nullptr;
    int m_bCreatedByAutomation = 0;
    // The document handed to the script; the document clears it when it goes.
    CveltoDoc* m_pDoc = nullptr;
    // Made on first use and kept while the object lives.
    std::unique_ptr<CveltoWindow> m_pWindow;
    std::unique_ptr<CveltoTool> m_pTool;

protected:
    virtual std::shared_ptr<const platform::DispatchTable> GetDispatchTable();

private:
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
};

// The document last handed to a script.
extern CveltoDoc* g_pScriptDocument;
