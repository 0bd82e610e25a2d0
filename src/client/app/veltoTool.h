// CveltoTool and CveltoWindow: the file-tool and window objects a script
// reaches through the application object's trpTool and trpWindow.
#pragma once

#include "platform/cstring.h"

#include <memory>

namespace platform {
class DispatchTable;
class ExportedObject;
}  // namespace platform

class CveltoAppDoc;
class CtoolScriptManager;

// What both objects share: the application object that made them and their
// exported object, made on first use and made again once the client let the
// old one go.
class CveltoScriptObject {
public:
    explicit CveltoScriptObject(CveltoAppDoc* owner) : m_pOwner(owner) {}
    virtual ~CveltoScriptObject();
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();

    CveltoAppDoc* m_pOwner;

protected:
    virtual std::shared_ptr<const platform::DispatchTable> GetDispatchTable() = 0;

private:
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
};

// The file tools of scripts. The pre- and post-processing filters and the
// stream editor belong to outside libraries this system does not have: a
// script that calls them is told the member is not found.
class CveltoTool : public CveltoScriptObject {
public:
    explicit CveltoTool(CveltoAppDoc* owner);
    ~CveltoTool() override;

    // Deleting and renaming files are for scripts the workbench started:
    // the caller must first hand over the token it was given.
    BOOL m_bTrusted = FALSE;
    std::unique_ptr<CtoolScriptManager> m_pManager;
    CString m_strErrMsg;
    CString m_strKind;
    CString m_strFileType;
    CString m_strCharSet;

protected:
    std::shared_ptr<const platform::DispatchTable> GetDispatchTable() override;
};

class CveltoWindow : public CveltoScriptObject {
public:
    using CveltoScriptObject::CveltoScriptObject;

protected:
    std::shared_ptr<const platform::DispatchTable> GetDispatchTable() override;
};
