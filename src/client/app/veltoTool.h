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

// The members whose services stand: the texts, the error text and the plain
// file operations. The dialogs, filters, stream editing, conversion,
// re-encoding and file check belong to the script manager, which is not there
// yet; a script that calls them is told the member is not found.
class CveltoTool {
public:
    explicit CveltoTool(CveltoAppDoc* owner) : m_pOwner(owner) {}
    ~CveltoTool();
    // Made on first use; made again once the client let the old one go.
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();

    CveltoAppDoc* m_pOwner;
    CString m_strErrMsg;
    CString m_strKind;
    CString m_strFileType;
    CString m_strCharSet;

private:
    std::shared_ptr<const platform::DispatchTable> GetDispatchTable();
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
};

class CveltoWindow {
public:
    explicit CveltoWindow(CveltoAppDoc* owner) : m_pOwner(owner) {}
    ~CveltoWindow();
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();

    CveltoAppDoc* m_pOwner;

private:
    std::shared_ptr<const platform::DispatchTable> GetDispatchTable();
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
};
