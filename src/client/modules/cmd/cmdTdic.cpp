// The dictionary look-up: the word comes from the argument, else from the
// active pane (its selection, else the word at the caret); a word on the
// translation side is looked up in the other direction. The registration
// releases the user dictionaries around its dialog and passes a shared
// dictionary's gate first. The browser is a library loaded for each run, with
// the user dictionaries released around it.
#include "cmdTdic.h"

#include "cmdEquiv.h"
#include "cmdHost.h"
#include "cmdPane.h"
#include "dicRegDlg.h"
#include "dicToolDlgs.h"
#include "trmSharedFiles.h"
#include "dataAppParam.h"
#include "libs/vadivaduzu/vadApi.h"
#include "trmSymbols.h"
#include "dataDocParam.h"
#include "msgApi.h"
#include "tdicAutoSelectDlg.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/app.h"
#include "platform/docview.h"
#include "platform/files.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Stands in until a sink is installed: its methods do nothing, so a look-up then has no effect.
CcmdTdicSink g_noTdicSink;
// Not owned here; whoever installs a sink must call Set(nullptr) before destroying it.
CcmdTdicSink* g_tdicSink = nullptr;
}  // namespace

// Never null, so callers use the result unchecked.
CcmdTdicSink* CcmdTdicSink::Get() { return g_tdicSink ? g_tdicSink : &g_noTdicSink; }
void CcmdTdicSink::Set(CcmdTdicSink* sink) { g_tdicSink = sink; }

// A non-null pArg must point to a DcmdTdicArg, as the cast can't check it. The ids are those the
// factory's Runs accepts.
void CcmdTdic::Execute(UINT nID, void* pArg)
{
    DcmdTdicArg none;
    const DcmdTdicArg& arg = pArg ? *static_cast<DcmdTdicArg*>(pArg) : none;
    if (nID == 36034)
        execLookup(arg);
    else if (nID == 36035)
        execRegister(arg);
    else if (nID >= 36091 && nID <= 36093)
        execDicTool(nID);
    else if (nID == 36159)
        execAutoSelect();
    else if (nID == 36168)
        execBrowser();
    // Runs after early returns and closed dialogs too; the view is fetched afresh, as the command
    // may have changed which one is active.
    if (CView* view = GetActiveView())
        view->SetFocus();
}

void CcmdTdic::execLookup(const DcmdTdicArg& arg)
{
    if (!GetTargetFrame() || !GetActiveView())
        return;
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    const int kind = GetTranKind() == 1 ? 1 : 0;
    // Only direction is turned round for the translation side. With kind 0 and the caret on side
    // 1, the pane gets direction 1 but still kind 0, because the dictionary files follow the
    // document.
    int direction = kind;
    std::string word = arg.m_pszWord ? arg.m_pszWord : "";
    // A word passed in the argument skips the caret altogether, so its direction stays the
    // document's.
    if (word.empty())
        if (CcmdPane* pane = GetActiveEdit()) {
            int sentence = 0, offset = 0;
            short length = 0, side = 0;
            pane->GetCaretPos(&sentence, &offset, &length, &side);
            word = pane->GetLookupWord();
            if (side == 1)
                direction = 1 - direction;
        }
    CcmdTdicSink* sink = CcmdTdicSink::Get();
    // Direction and dictionaries are set before the word is handed over. The dictionary pointer is
    // null without a document, and otherwise points into the document's own settings.
    sink->SetupTdicPane(direction, kind, doc ? &doc->m_dictInfo : nullptr);
    if (arg.m_wShowPane)
        sink->ShowTdicPane();
    // Without a word the pane is set up, and shown if asked for, but SetWordRef is not called.
    if (!word.empty())
        sink->SetWordRef(word.c_str());
}

namespace {

// The shared-file gate of a dictionary about to be written: the element of a
// shared dictionary held exclusively (its newer shared copy downloaded), or
// null for a private one; false when the registration must not go on.
bool openGate(CsharedFileMgr* mgr, int type, const CengineAccessDataDict& dict, CsharedFileElement** element)
{
    *element = nullptr;
    const CString path = dict.GetPathName();
    const CString name = dict.GetDictName();
    // This wait comes before the IsEnabled test, so it also applies while the manager is disabled.
    if (mgr->IsExist(type, path) && !mgr->WaitForAccess(type, path, 1, 6000)) {
        mgr->ShowErrorMessageForAnotherClientUsing(type, name, "");
        return false;
    }
    // The element stays null here, which makes closeGate do nothing later.
    if (!mgr->IsEnabled())
        return true;
    CsharedFileElement* e = mgr->CreateElmObjFromDownloadPath(type, path);
    if (!e) {
        // Even without an element the path's write permission is checked. SHARED_NOT_WRITABLE lets
        // the registration go on just as 0 does; any other code ends it.
        const long code = mgr->CheckWritePermission(type, path);
        if (code != 0 && code != SHARED_NOT_WRITABLE) {
            MessageBoxA(nullptr, mgr->GetWritePermissionErrorMessage(code, type, name, ""), nullptr, MB_OK | MB_ICONSTOP);
            mgr->WriteErrorLog("cmdTdic", 319, code, path, -1);
            return false;
        }
        return true;
    }
    if (!e->IsExistNetFile()) {
        char text[1400];
        std::snprintf(text, sizeof text,
                      J("以下の共有辞書が見つからないため辞書登録できません。\n\n【名称】 %s\n【場所】 %s\n\n共有情報を破棄しますか？").c_str(),
                      name.GetString(), e->GetNetPath().GetString());
        // The answer only decides what becomes of the shared record; the registration is refused
        // either way.
        if (MessageBoxA(nullptr, text, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES)
            e->RemoveFromDB();
        else
            e->ClearModTime();
        mgr->WriteErrorLog("cmdTdic", 267, -7956, path, -1);
        delete e;
        return false;
    }
    long code = e->CheckWritePermission();
    if (code != 0 && code != SHARED_NOT_WRITABLE) {
        MessageBoxA(nullptr, mgr->GetWritePermissionErrorMessage(code, type, name, ""), nullptr, MB_OK | MB_ICONSTOP);
        mgr->WriteErrorLog("cmdTdic", 276, code, path, -1);
        delete e;
        return false;
    }
    // Held from here to the upload, so that no other user writes in between.
    code = e->DownSync(1);
    // Each failing exit deletes the element itself and leaves the caller's pointer null, so the
    // caller has nothing to release.
    if (code != 0) {
        mgr->WriteErrorLog("cmdTdic", 309, code, path, -1);
        MessageBoxA(nullptr, mgr->GetErrorMessage(code, -1), nullptr, MB_OK | MB_ICONSTOP);
        delete e;
        return false;
    }
    *element = e;
    // From here the caller owns the element and must pass it to closeGate, which uploads and
    // deletes it.
    return true;
}

// After the dialog: the changed download copy goes back to the shared folder.
void closeGate(CsharedFileMgr* mgr, CsharedFileElement* element, const CString& path)
{
    if (!element)
        return;
    const long code = element->UpSync();
    // The modification time is updated only after a successful upload; a failed one goes to
    // RescueUpSync with its code before the element is deleted.
    if (code != 0) {
        element->RescueUpSync(code);
        mgr->WriteErrorLog("cmdTdic", 370, code, path, -1);
        MessageBoxA(nullptr, mgr->GetErrorMessage(code, -1), nullptr, MB_OK | MB_ICONSTOP);
    } else {
        element->UpdateModTime();
    }
    delete element;
}

}  // namespace

// With a source window, the frame, engine and document all come from that window, and a missing
// writable dictionary ends the command with an error. Without one, the target frame is used and
// the user may set a dictionary in the option sheet first.
void CcmdTdic::execRegister(const DcmdTdicArg& arg)
{
    if (!GetTargetFrame() || !GetActiveView())
        return;
    CWnd* frame = GetTargetFrame();
    CengineAccessBase* engine = GetEngineAccess();
    CView* source = arg.m_pSourceWnd;
    if (source) {
        frame = source->GetParentFrame();
        // A parent frame of another class, or none at all, gives a null engine, and the
        // ApplyToEngine call below is then skipped.
        auto* target = dynamic_cast<CcmdTargetFrame*>(frame);
        engine = target ? target->GetEngineAccess() : nullptr;
    }
    CdataDocParam* doc = frame ? GetDocParam(frame) : nullptr;
    if (!doc)
        return;
    if (source && engine)
        doc->ApplyToEngine(engine, nullptr);
    CmsgApi* msg = GetMsgApi();
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    std::string word = arg.m_pszWord ? arg.m_pszWord : "";
    if (!doc->m_dictInfo.m_dictList.IsWriteUserDic()) {
        if (source) {
            if (msg)
                msg->Display(MSGSTYLE_BOX_ERROR, "%s", J("書き込み可能なユーザー辞書が設定されていません。\r\n処理を中断します。").c_str());
            return;
        }
        if (!msg || msg->Display(MSGSTYLE_QUESTION_CANCEL, 40863) != IDYES)
            return;
        CcmdHost::Get()->DoOptionSheet(1, 1, 0);
        // The sheet's result is not used; asking the list again covers both a cancelled sheet and
        // one accepted without a writable dictionary.
        if (!doc->m_dictInfo.m_dictList.IsWriteUserDic()) {
            msg->Display(MSGSTYLE_BOX_ERROR, "%s", J("書き込み可能なユーザー辞書が設定されませんでした。\r\n処理を中断します。").c_str());
            return;
        }
    }
    // The selection, at most 255 bytes, goes before the word at the caret. With a source window an
    // empty word stays empty, since the active pane need not belong to that window.
    if (word.empty() && !source)
        if (CcmdPane* pane = GetActiveEdit()) {
            word = pane->GetSelectedText(256).GetString();
            if (word.empty())
                word = pane->GetLookupWord();
        }
    // A copy, so that closeGate gets the same path as openGate even if the dialog changes the
    // document's list. The dereference relies on the IsWriteUserDic test above.
    const CengineAccessDataDict target = *doc->m_dictInfo.m_dictList.GetWriteUserDicInfo();
    // Taken from the document rather than from GetTranKind as in the other commands, because the
    // document may be the source window's.
    const int direction = doc->GetKind() == 1 ? 1 : 0;

    // Every window lets the dictionary go, so that the file is written by one.
    if (app)
        app->CloseUserDictAll(direction);
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    mgr->BroadcastCloseAllUserDict();
    CsharedFileElement* element = nullptr;
    // A refused gate skips only the dialog; the dictionaries closed above are still reopened at
    // the end.
    if (openGate(mgr, direction, target, &element)) {
        CWnd* owner = AfxGetMainWnd();
        // The part of speech the equivalent commands found for the word.
        const DcmdEquivState& equiv = CcmdEquiv::State();
        // The index counts only if it was found in the pane that is active now, else -1 is passed.
        // Without the null test, a state without a pane would match when no pane is active.
        const short posIndex = short(equiv.pPane && equiv.pPane == GetActiveEdit() ? equiv.nPosIndex : -1);
        const DdataAppParamPath* paths = app ? app->GetPathBlock() : nullptr;
        if (direction == 1)
            CreateDicRegDlgJE(owner, engine, msg, paths, &doc->m_dictInfo, word.c_str(), nullptr, posIndex);
        else
            CreateDicRegDlgEJ(owner, engine, msg, paths, &doc->m_dictInfo, word.c_str(), nullptr, posIndex);
        closeGate(mgr, element, target.GetPathName());
    }
    if (app)
        app->ReopenUserDictAll(direction, -1);
}

void CcmdTdic::execDicTool(UINT nID)
{
    CMDIChildWnd* frame = GetTargetFrame();
    CdataDocParam* doc = frame ? GetDocParam(frame) : nullptr;
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    // Without a frame, -1 goes to the close and reopen calls, while the tools below are built for
    // 0.
    const int direction = frame ? (GetTranKind() == 1 ? 1 : 0) : -1;
    // The files are read whole: no window holds them meanwhile. The
    // conversion writes only a text of its own and leaves them open.
    const bool release = nID != 36092;
    if (app && release)
        app->CloseUserDictAll(direction);
    if (release)
        CsharedFileMgr::GetInstance()->BroadcastCloseAllUserDict();
    if (CWnd* owner = AfxGetMainWnd()) {
        CdicToolDlgs tools(direction == 1 ? 1 : 0);
        const DdataAppParamPath* paths = app ? app->GetPathBlock() : nullptr;
        const DdataDocParamDictInfo* dicts = doc ? &doc->m_dictInfo : nullptr;
        if (nID == 36091)
            tools.CreateDicCompDlg(owner, GetEngineAccess(), GetMsgApi(), nullptr, paths, dicts);
        else if (nID == 36092)
            tools.CreateDicConvDlg(owner, GetEngineAccess(), GetMsgApi(), nullptr, paths, dicts);
        else
            tools.CreateDicDecompDlg(owner, GetEngineAccess(), GetMsgApi(), nullptr, paths, dicts);
    }
    // Same test and same direction as the close above, so that the two calls stay paired even when
    // no tool could be shown.
    if (app && release)
        app->ReopenUserDictAll(direction, -1);
    if (doc && GetEngineAccess())
        doc->ApplyToEngine(GetEngineAccess(), nullptr);
}

void CcmdTdic::execAutoSelect()
{
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    if (!doc || !app)
        return;
    DdataDocParamDictInfo saved;
    // Mode 0 fills saved from the document before the dialog gets the address of the live
    // settings; mode 1 at the end puts them back.
    doc->ExchangeDictSettings(&saved, 0);
    const int direction = GetTranKind() == 1 ? 1 : 0;
    CString folder = app->GetSystemSubPath(direction);
    CtdicAutoSelectDlg dialog(GetActiveEdit(), &doc->m_dictInfo, app->m_font.m_color[APPCOLOR_AUTO], folder);
    if (!dialog.HasCandidates()) {
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(MSGSTYLE_BOX_WARN, J("選択可能な専門語辞書がありません。\r\n処理を中断します。").c_str());
        return;
    }
    if (dialog.DoModal() != IDOK)
        return;
    // The list chosen stands only when the translation settings are taken.
    if (CcmdHost::Get()->DoOptionSheet(1, 1, 0) != IDOK)
        doc->ExchangeDictSettings(&saved, 1);
}

// For example, the setting ".\tools\b.dll" with the folder "C:\App" becomes "C:\App\tools\b.dll",
// which is then turned into a path of this system. An empty result makes execBrowser report a
// failed load.
std::string CcmdTdic::BrowserLibraryPath(const CString& setting, const CString& programFolder)
{
    std::string value = setting.GetString();
    if (value.empty())
        return std::string();
    // A drive letter counts as absolute only with a separator behind the colon, so "C:b.dll" is
    // treated as relative. The cast is needed because isalpha is undefined for negative char
    // values.
    const bool absolute = value[0] == '\\' || value[0] == '/'
                          || (value.size() > 2 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':'
                              && (value[2] == '\\' || value[2] == '/'));
    if (!absolute) {
        while (value.compare(0, 2, ".\\") == 0 || value.compare(0, 2, "./") == 0)
            value.erase(0, 2);
        size_t start = 0;
        for (;;) {
            const size_t end = value.find_first_of("\\/", start);
            // Only a whole part equal to ".." is refused: "a..b" passes, while "x\..\b.dll" is
            // refused although it would end inside the folder. The test stands before the end
            // check so that the last part is covered too.
            if (value.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
                return std::string();
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        std::string folder = programFolder.GetString();
        // Calling back() on an empty string would be undefined, and without a folder the name
        // could not be anchored.
        if (folder.empty())
            return std::string();
        if (folder.back() != '\\' && folder.back() != '/')
            folder += '\\';
        value = folder + value;
    }
    const std::string os = CtrmDlSymbolTable::SharedObjectPath(CString(value.c_str()));
    // dlopen searches the library path for a name without a folder.
    return !os.empty() && os[0] == '/' ? os : std::string();
}

void CcmdTdic::execBrowser()
{
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    CmsgApi* msg = GetMsgApi();
    if (!app)
        return;
    CtrmDlSymbolTable library;
    const std::string path = BrowserLibraryPath(app->GetVadIvaduzuDllPath(), app->GetProgramFolderPath());
    auto setKey = reinterpret_cast<PFN_SetAppRegistryKey>(
        !path.empty() && library.Open(CString(path.c_str())) ? library.Resolve("SetAppRegistryKey") : nullptr);
    // Resolved only when setKey was found, so a non-null run means that the library is open and
    // both functions exist.
    auto run = reinterpret_cast<PFN_CallVadIvaduzuDlg>(setKey ? library.Resolve("CallVadIvaduzuDlg") : nullptr);
    if (!run) {
        if (msg)
            msg->Display(514, "%s", J("辞書ブラウザDLLのロードに失敗しました。").c_str());
        return;
    }
    // With m_pszRegistryKey "K" and m_pszAppName "A" the key is "Software\K\A"; a null member just
    // leaves its part out.
    std::string key = "Software";
    if (CWinApp* winApp = AfxGetApp()) {
        if (winApp->m_pszRegistryKey)
            key += std::string("\\") + winApp->m_pszRegistryKey;
        if (winApp->m_pszAppName)
            key += std::string("\\") + winApp->m_pszAppName;
    }
    setKey(key.c_str());

    CMDIChildWnd* frame = GetTargetFrame();
    CdataDocParam* doc = frame ? GetDocParam(frame) : nullptr;
    const int direction = frame ? (GetTranKind() == 1 ? 1 : 0) : -1;
    // No return may be added between here and the reopen at the end: failures clear go instead, so
    // that the dictionaries are reopened and the held elements deleted.
    app->CloseUserDictAll(direction);
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    mgr->BroadcastCloseAllUserDict();

    // The document's user dictionaries, as paths on this system.
    std::vector<std::string> paths, names;
    std::vector<int> kinds;
    bool go = true;
    const int type = direction == 1 ? 1 : 0;
    if (doc)
        for (int i = 0; i < doc->m_dictInfo.m_dictList.GetCount(); ++i) {
            const CengineAccessDataDict* d = doc->m_dictInfo.m_dictList.GetAt(i);
            if (!d || (d->GetKind() != 2 && d->GetKind() != 3))
                continue;
            if (mgr->IsExist(type, d->GetPathName()) && !mgr->WaitForAccess(type, d->GetPathName(), 1, 6000)) {
                mgr->ShowErrorMessageForAnotherClientUsing(type, d->GetDictName(), "");
                // error stays 0, as the user has just been told; the message at the end is for
                // failed transfers only.
                go = false;
                break;
            }
            paths.push_back(platform::toOsPath(d->GetFileName(type)));
            names.push_back(d->GetDictName().GetString());
            kinds.push_back(d->GetKind());
        }

    // The shared dictionaries: a missing one leaves the register when the
    // user says so; the others are held, their newer shared copies
    // downloaded, while the browser may write them.
    std::vector<CsharedFileElement*> held;
    long error = 0;
    if (go && mgr->IsEnabled())
        for (const DsharedFileInfo& info : mgr->ExtractInfoByType(type)) {
            CsharedFileElement* e = mgr->CreateElmObjFromNetPath(type, info.strNetPath);
            if (!e)
                continue;
            if (!e->IsExistNetFile()) {
                char text[1400];
                std::snprintf(
                    text, sizeof text,
                    J("以下の共有辞書が見つかりません。\n\n【名称】 %s\n【場所】 %s\n\n共有情報を破棄しますか？")
                        .c_str(),
                    info.strName.GetString(), info.strNetPath.GetString());
                // Unlike in openGate, a missing shared dictionary does not stop the command;
                // either answer moves on to the next one.
                if (MessageBoxA(nullptr, text, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES)
                    mgr->RemoveInfoFromNetPath(type, info.strNetPath);
                else
                    e->ClearModTime();
                delete e;
                continue;
            }
            if (!info.IsNetwork()) {
                delete e;
                continue;
            }
            error = e->DownSync(1);
            if (error != 0) {
                mgr->WriteErrorLog("cmdTdic", 586, error, info.strDownloadPath, -1);
                delete e;
                go = false;
                break;
            }
            // held owns these elements until the loop near the end deletes them, whether or not
            // the browser ran.
            held.push_back(e);
        }

    if (go) {
        // Built only once paths and names are complete: the entries point into those strings, and
        // a vector that grew afterwards could leave them dangling.
        std::vector<VadDictRef> refs;
        for (size_t i = 0; i < paths.size(); ++i)
            refs.push_back({paths[i].c_str(), names[i].c_str(), kinds[i]});
        const VadDictList list{type, int(refs.size()), refs.data()};
        const DdataAppParamPath* block = app->GetPathBlock();
        // Any result but 1 counts as not run, and then nothing is uploaded.
        if (run(GetEngineAccess(), msg, block, &list) != 1) {
            if (msg)
                msg->Display(514, "%s", J("辞書ブラウザが実行できませんでした。").c_str());
        } else {
            for (CsharedFileElement* e : held) {
                const long code = e->UpSync();
                if (code != 0) {
                    e->RescueUpSync(code);
                    mgr->WriteErrorLog("cmdTdic", 624, code, e->GetNetPath(), -1);
                    error = code;
                    mgr->WriteErrorLog("cmdTdic", 633, code, e->GetNetPath(), -1);
                    break;
                }
                e->UpdateModTime();
            }
        }
    }
    for (CsharedFileElement* e : held)
        delete e;
    if (error != 0 && mgr->IsEnabled()) {
        MessageBoxA(nullptr, mgr->GetErrorMessage(error, 0), nullptr, MB_OK | MB_ICONSTOP);
        mgr->WriteErrorLog("cmdTdic", 645, error, "", -1);
    }
    app->ReopenUserDictAll(direction, -1);
    // The engine reads the dictionaries as they are now.
    if (doc && GetEngineAccess())
        doc->ApplyToEngine(GetEngineAccess(), nullptr);
    // setKey and run point into the library, so it is closed only after their last use.
    library.Close();
}
