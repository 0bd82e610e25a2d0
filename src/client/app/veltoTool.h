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

// The members whose services stand: the texts, the error text and the plain
// file operations. The dialogs, filters, stream editing, conversion,
// re-encoding and file check belong to the script manager, which is not there
// yet; a script that calls them is told the member is not found.
class CveltoTool : public CveltoScriptObject {
public:
    using CveltoScriptObject::CveltoScriptObject;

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
