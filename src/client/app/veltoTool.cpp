// The dispatch tables of the tool and window objects of scripts.
#include "veltoTool.h"

#include "dataAppParam.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/window.h"
#include "veltoApp.h"
#include "veltoMainFrm.h"

using platform::DispatchCall;
using platform::Variant;

namespace {

Variant shortResult(int value) { return Variant::fromShort(int16_t(value)); }

// A read-and-write text property.
platform::DispatchMethod textProperty(int dispid, const char* name, CString* value)
{
    return {dispid, name, "=s", [value](DispatchCall& c) {
                if (c.args.empty())
                    return Variant::fromText(value->GetString());
                *value = c.args[0].s.c_str();
                return Variant();
            }};
}

CWnd* mainWindow()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

}  // namespace

CveltoScriptObject::~CveltoScriptObject() = default;

std::shared_ptr<platform::ExportedObject> CveltoScriptObject::GetAutomationObject()
{
    if (!m_pAutomation) {
        m_pAutomation = platform::exportObject(GetDispatchTable());
        if (m_pAutomation)
            m_pAutomation->onReleased([this] { m_pAutomation.reset(); });
    }
    return m_pAutomation;
}

std::shared_ptr<const platform::DispatchTable> CveltoTool::GetDispatchTable()
{
    auto t = std::make_shared<platform::DispatchTable>();
    t->add({8, "trmDeleteFile", "s", [](DispatchCall& c) {
                return shortResult(CdataAppParam::DeleteFileIfExists(c.args[0].s.c_str()) ? 1 : 0);
            }});
    t->add({9, "trmCreateDirectory", "s", [](DispatchCall& c) {
                const char* path = c.args[0].s.c_str();
                if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
                    return shortResult(1);
                return shortResult(CreateDirectoryA(path, nullptr) ? 1 : 0);
            }});
    t->add({10, "trmGetErrMsg", "", [this](DispatchCall&) { return Variant::fromText(m_strErrMsg.GetString()); }});
    t->add({11, "trmRenameFile", "ss", [](DispatchCall& c) {
                return shortResult(MoveFileA(c.args[0].s.c_str(), c.args[1].s.c_str()) ? 1 : 0);
            }});
    t->add(textProperty(14, "trpKind", &m_strKind));
    t->add({15, "trpFileType", "=", [this](DispatchCall&) { return Variant::fromText(m_strFileType.GetString()); }});
    t->add(textProperty(16, "trpCharSet", &m_strCharSet));
    t->add({17, "trmIsAvailableDMCTextFilter", "", [](DispatchCall&) { return shortResult(TRUE); }});
    return t;
}

std::shared_ptr<const platform::DispatchTable> CveltoWindow::GetDispatchTable()
{
    auto t = std::make_shared<platform::DispatchTable>();
    t->add({1, "trpVisible", "=l", [](DispatchCall& c) {
                CWnd* main = mainWindow();
                if (c.args.empty())
                    return shortResult(main && main->IsWindowVisible() ? 1 : 0);
                if (main)
                    main->ShowWindow(c.args[0].toInt() ? SW_SHOW : SW_HIDE);
                return Variant();
            }});
    t->add({2, "trmIndicateStatus", "s", [](DispatchCall& c) {
                if (auto* main = dynamic_cast<CveltoMainFrame*>(mainWindow()))
                    main->SetStatusText(c.args[0].s.c_str());
                return Variant();
            }});
    return t;
}
