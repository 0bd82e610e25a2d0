// The dispatch tables of the tool and window objects of scripts.
#include "veltoTool.h"

#include "dataAppParam.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/window.h"
#include "veltoApp.h"
#include "veltoMainFrm.h"
#include "veltoAppDoc.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "defwordExtract.h"
#include "defwordMgr.h"
#include "toolScript.h"
#include "dataMLang.h"
#include "platform/literal.h"

using platform::DispatchCall;
using platform::Variant;

namespace {

// Builds the member tables through which scripts drive the workbench: one for files, filters and
// conversions, one for the main window. GetAutomationObject exports an object's table on the first
// request and reuses it until it is released. The members are closures over the object and its
// script manager, so values such as the kind, charset and error text carry over from one call to
// the next. A script has to call trmSetScriptToken before the members that test the token will act
// for it.
Variant shortResult(int value) { return Variant::fromShort(int16_t(value)); }

// A read-and-write text property.
platform::DispatchMethod textProperty(int dispid, const char* name, CString* value)
{
    // The "=s" signature serves both directions: a call without an argument reads, one with an
    // argument writes and returns an empty value. The closure keeps a pointer to the member
    // variable, so it must not be called after the object is gone.
    return {dispid, name, "=s", [value](DispatchCall& c) {
                if (c.args.empty())
                    return Variant::fromText(value->GetString());
                *value = c.args[0].s.c_str();
                return Variant();
            }};
}

// The checked cast gives null when the application is missing or of another type, which callers
// have to test.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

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
        // The object holds a reference to its own export. The release handler drops it, so the
        // next request exports a new one.
        if (m_pAutomation)
            m_pAutomation->onReleased([this] { m_pAutomation.reset(); });
    }
    return m_pAutomation;
}

CveltoTool::CveltoTool(CveltoAppDoc* owner) : CveltoScriptObject(owner)
{
    CveltoApp* app = veltoApp();
    // The settings and the message interface are looked up once, here. If the application or the
    // main frame is missing at this moment, the manager is given null for them.
    m_pManager = std::make_unique<CtoolScriptManager>(app ? app->m_pAppParam : nullptr,
                                                      app && app->GetMainFrame() ? app->GetMainFrame()->m_pMsgApi.get()
                                                                                 : nullptr);
}

CveltoTool::~CveltoTool() = default;

std::shared_ptr<const platform::DispatchTable> CveltoTool::GetDispatchTable()
{
    auto t = std::make_shared<platform::DispatchTable>();
    CtoolScriptManager* manager = m_pManager.get();
    // Without the token a caller could delete, rename or overwrite any of
    // the user's files through the workbench; the refusal is the member's
    // failure result.
    auto trusted = [this] {
        // The flag is read at the time of the call, so a token accepted later also takes effect in
        // a table that was handed out before. A refusal leaves its text where trmGetErrMsg finds
        // it.
        if (m_bTrusted)
            return true;
        m_strErrMsg = J("ワークベンチが起動したスクリプトだけがこの操作を行えます").c_str();
        return false;
    };
    // The script's file dialogs: the kind and charset texts take what the
    // user chose; an EJ file read as US-ASCII is taken as plain ASCII.
    auto fileDialog = [this, manager](DispatchCall& c, BOOL open) {
        g_pScriptDocument = nullptr;
        // The default is set before the dialog opens, so it remains when the user cancels, while
        // the kind text then keeps its old value.
        m_strCharSet = open ? "US-ASCII" : "Shift_JIS";
        // The kind text the script has set preselects the direction: 0 for "ej", 1 for "je" in any
        // case of letters, and -1 when it is neither.
        const int expected = m_strKind.CompareNoCase("ej") == 0 ? 0 : m_strKind.CompareNoCase("je") == 0 ? 1 : -1;
        const BOOL extract = CdefwordExtractor::IsAvailable();
        const CString path = manager->ScriptFileDialog(expected, open, c.args[0].s.c_str(), c.args[1].s.c_str(),
                                                       c.args[2].s.c_str(), extract, mainWindow());
        if (path.IsEmpty())
            return Variant::fromText("");
        // The manager holds the user's choice in its own fields, which are read only after a path
        // has come back.
        const int direction = manager->m_nDialogDirection;
        m_strKind = direction == 0 ? "ej" : direction == 1 ? "je" : "";
        m_strCharSet = GetCharsetName(manager->m_nDialogCodePage);
        if (open) {
            // Code page 20127 is US-ASCII. Only an opened EJ file in that code page sets 1, any
            // other opened file sets 0, and a save dialog leaves the value alone.
            m_pOwner->m_nEightBitConv = direction == 0 && manager->m_nDialogCodePage == 20127 ? 1 : 0;
            CdataAppParam* app = veltoApp() ? veltoApp()->m_pAppParam : nullptr;
            if (extract && app && app->m_nExtractDefword)
                CdefwordMgr::BeginProcess();
        }
        return Variant::fromText(path.str());
    };
    t->add({1, "trmOpenFileDialog", "sss", [fileDialog](DispatchCall& c) { return fileDialog(c, TRUE); }});
    t->add({2, "trmSaveFileDialog", "sss", [fileDialog](DispatchCall& c) { return fileDialog(c, FALSE); }});
    // The filters run in the direction of the application object. They and
    // the stream edit write the file they are given, so they too are only
    // for a script the workbench started.
    auto filter = [manager, trusted, this](DispatchCall& c, BOOL pre) {
        // The failure result differs by member: 0 here and for deleting or renaming, -1 for
        // conversion, stream edit and re-encoding.
        if (!trusted())
            return shortResult(0);
        return shortResult(manager->RunPrePostFilter(m_pOwner->m_nKind, pre, c.args[0].s.c_str(), c.args[1].s.c_str()));
    };
    t->add({3, "trmPreProcess", "ss", [filter](DispatchCall& c) { return filter(c, TRUE); }});
    t->add({4, "trmPostProcess", "ss", [filter](DispatchCall& c) { return filter(c, FALSE); }});
    // The conversion and the re-encoding write their destination; telling
    // that a file is not of a kind to convert writes nothing.
    t->add({5, "trmConvertDocument", "ss", [this, manager, trusted](DispatchCall& c) {
                // The kind is tested first, so the token check, which overwrites the error text,
                // runs only for a file that would really be converted. Any other file goes on to
                // the manager, whose result and text tell the script why.
                if (manager->IsScriptConvertKind(c.args[0].s.c_str()) && !trusted())
                    return shortResult(-1);
                const int r = manager->ConvertScriptDocument(c.args[0].s.c_str(), c.args[1].s.c_str());
                // The manager's text is copied after success as well as failure, so it replaces an
                // older message.
                m_strErrMsg = manager->GetErrorText();
                return shortResult(r);
            }});
    t->add({6, "trmSed", "sss", [this, manager, trusted](DispatchCall& c) {
                if (!trusted())
                    return shortResult(-1);
                const int r = manager->RunSed(c.args[0].s.c_str(), c.args[1].s.c_str(), c.args[2].s.c_str());
                m_strErrMsg = manager->GetErrorText();
                return shortResult(r);
            }});
    t->add({7, "trmGetTempName", "s", [](DispatchCall& c) {
                CdataAppParam* app = veltoApp() ? veltoApp()->m_pAppParam : nullptr;
                // Without the application's settings no name can be made, and the script gets
                // empty text.
                if (!app)
                    return Variant::fromText("");
                return Variant::fromText(app->MakeTempFileName(nullptr, "SCR", nullptr, c.args[0].s.c_str()).str());
            }});
    t->add({8, "trmDeleteFile", "s", [trusted](DispatchCall& c) {
                if (!trusted())
                    return shortResult(0);
                return shortResult(CdataAppParam::DeleteFileIfExists(c.args[0].s.c_str()) ? 1 : 0);
            }});
    t->add({9, "trmCreateDirectory", "s", [](DispatchCall& c) {
                const char* path = c.args[0].s.c_str();
                // A name that already exists counts as success, so a script may call this again
                // without checking first.
                if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
                    return shortResult(1);
                return shortResult(CreateDirectoryA(path, nullptr) ? 1 : 0);
            }});
    // The text stays until another member replaces it, and not all members set it on failure, so a
    // script should read it directly after the call it concerns.
    t->add({10, "trmGetErrMsg", "", [this](DispatchCall&) { return Variant::fromText(m_strErrMsg.GetString()); }});
    t->add({11, "trmRenameFile", "ss", [trusted](DispatchCall& c) {
                if (!trusted())
                    return shortResult(0);
                return shortResult(MoveFileA(c.args[0].s.c_str(), c.args[1].s.c_str()) ? 1 : 0);
            }});
    t->add({12, "trmEncodeDocument", "sssl", [this, manager, trusted](DispatchCall& c) {
                if (!trusted())
                    return shortResult(-1);
                // The fourth argument is a number used as a switch: anything but 0 turns it on.
                const int r = manager->EncodeDocument(c.args[0].s.c_str(), c.args[1].s.c_str(), c.args[2].s.c_str(),
                                                      c.args[3].toInt() != 0);
                m_strErrMsg = manager->GetErrorText();
                return shortResult(r);
            }});
    t->add({13, "trmCheckFile", "s", [this, manager](DispatchCall& c) {
                int direction = -1, kind = 0, codePage = 0;
                // 0 means success. On failure the method returns before the kind, file type and
                // charset texts are touched, so they still describe the previous file.
                if (manager->CheckFile(c.args[0].s.c_str(), &direction, &kind, &codePage) != 0) {
                    m_strErrMsg = manager->GetErrorText();
                    return shortResult(-1);
                }
                // A negative direction means the file did not settle it, so the active document
                // window decides. With -1 and a JE window in front, direction becomes 1 and the
                // kind "JE"; with no such window it stays -1 and the kind is empty.
                if (direction < 0 && veltoApp())
                    if (auto* child = dynamic_cast<CveltoChildFrame*>(veltoApp()->GetActiveChildFrame()))
                        direction = child->GetDirection();
                // The kind is in capitals here but in small letters after a file dialog. The
                // dialog compares without regard to case, so either form can be passed on to it.
                m_strKind = direction == 0 ? "EJ" : direction == 1 ? "JE" : "";
                m_strFileType = CdataAppParam::GetKindTag(kind);
                m_strCharSet = GetCharsetName(codePage);
                return shortResult(0);
            }});
    t->add(textProperty(14, "trpKind", &m_strKind));
    // A bare "=" takes no value, so scripts can read the file type but not set it, unlike the kind
    // and the charset.
    t->add({15, "trpFileType", "=", [this](DispatchCall&) { return Variant::fromText(m_strFileType.GetString()); }});
    t->add(textProperty(16, "trpCharSet", &m_strCharSet));
    t->add({17, "trmIsAvailableDMCTextFilter", "", [](DispatchCall&) { return shortResult(TRUE); }});
    // The script hands over the token from its environment; 1 when the
    // workbench gave it to a script still running.
    t->add({18, "trmSetScriptToken", "s", [this](DispatchCall& c) {
                auto* main = dynamic_cast<CveltoMainFrame*>(mainWindow());
                // Each call sets the flag anew, so an unknown token also takes away what an
                // earlier one had granted. Without a main window the result is 0.
                m_bTrusted = main && main->IsScriptToken(c.args[0].s.c_str());
                return shortResult(m_bTrusted ? 1 : 0);
            }});
    return t;
}

std::shared_ptr<const platform::DispatchTable> CveltoWindow::GetDispatchTable()
{
    auto t = std::make_shared<platform::DispatchTable>();
    t->add({1, "trpVisible", "=l", [](DispatchCall& c) {
                CWnd* main = mainWindow();
                // Reading gives 1 only when a main window exists and is visible. Writing shows it
                // for any number but 0, hides it for 0, and does nothing when there is no window.
                if (c.args.empty())
                    return shortResult(main && main->IsWindowVisible() ? 1 : 0);
                if (main)
                    main->ShowWindow(c.args[0].toInt() ? SW_SHOW : SW_HIDE);
                return Variant();
            }});
    t->add({2, "trmIndicateStatus", "s", [](DispatchCall& c) {
                // Returns an empty value whether or not there was a main window, so a script
                // cannot tell if the text was shown.
                if (auto* main = dynamic_cast<CveltoMainFrame*>(mainWindow()))
                    main->SetStatusText(c.args[0].s.c_str());
                return Variant();
            }});
    return t;
}
