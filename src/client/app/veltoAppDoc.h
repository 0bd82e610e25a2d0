// CveltoAppDoc: the web-browser window's document, which is also the
// automation application object ("Quillon.App.2").
#pragma once

#include "platform/docview.h"

#include <memory>

namespace platform {
class DispatchTable;
class ExportedObject;
}  // namespace platform

class CMDIChildWnd;

class CveltoAppDoc : public CDocument {
public:
    CveltoAppDoc();
    ~CveltoAppDoc() override;

    BOOL OnNewDocument() override;
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();
    virtual void OnFinalRelease();

    CMDIChildWnd* m_pActiveChildAtCreate = nullptr;
    CDocument* m_pActiveDocAtCreate = nullptr;
    int m_bCreatedByAutomation = 0;

private:
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
};
