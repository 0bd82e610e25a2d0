// The dictionary look-up: the word comes from the argument, else from the
// active pane (its selection, else the word at the caret); a word on the
// translation side is looked up in the other direction. The registration
// releases the user dictionaries around its dialog and passes a shared
// dictionary's gate first.
#include "cmdTdic.h"

#include "cmdEquiv.h"
#include "cmdHost.h"
#include "cmdPane.h"
#include "dicRegDlg.h"
#include "dicToolDlgs.h"
#include "trmSharedFiles.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "msgApi.h"
#include "tdicAutoSelectDlg.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/app.h"
#include "platform/docview.h"

#include <cstdio>
#include <string>

namespace {
CcmdTdicSink g_noTdicSink;
CcmdTdicSink* g_tdicSink = nullptr;
}  // namespace

CcmdTdicSink* CcmdTdicSink::Get() { return g_tdicSink ? g_tdicSink : &g_noTdicSink; }
void CcmdTdicSink::Set(CcmdTdicSink* sink) { g_tdicSink = sink; }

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
    if (CView* view = GetActiveView())
        view->SetFocus();
}

void CcmdTdic::execLookup(const DcmdTdicArg& arg)
{
    if (!GetTargetFrame() || !GetActiveView())
        return;
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    int direction = GetTranKind() == 1 ? 1 : 0;
    std::string word = arg.m_pszWord ? arg.m_pszWord : "";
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
    sink->SetupTdicPane(direction, doc ? &doc->m_dictInfo : nullptr);
    if (arg.m_wShowPane)
        sink->ShowTdicPane();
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
    if (mgr->IsExist(type, path) && !mgr->WaitForAccess(type, path, 1, 6000)) {
        mgr->ShowErrorMessageForAnotherClientUsing(type, name, "");
        return false;
    }
    if (!mgr->IsEnabled())
        return true;
    CsharedFileElement* e = mgr->CreateElmObjFromDownloadPath(type, path);
    if (!e) {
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
    if (code != 0) {
        mgr->WriteErrorLog("cmdTdic", 309, code, path, -1);
        MessageBoxA(nullptr, mgr->GetErrorMessage(code, -1), nullptr, MB_OK | MB_ICONSTOP);
        delete e;
        return false;
    }
    *element = e;
    return true;
}

// After the dialog: the changed download copy goes back to the shared folder.
void closeGate(CsharedFileMgr* mgr, CsharedFileElement* element, const CString& path)
{
    if (!element)
        return;
    const long code = element->UpSync();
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

void CcmdTdic::execRegister(const DcmdTdicArg& arg)
{
    if (!GetTargetFrame() || !GetActiveView())
        return;
    CWnd* frame = GetTargetFrame();
    CengineAccessBase* engine = GetEngineAccess();
    CView* source = arg.m_pSourceWnd;
    if (source) {
        frame = source->GetParentFrame();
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
        if (!doc->m_dictInfo.m_dictList.IsWriteUserDic()) {
            msg->Display(MSGSTYLE_BOX_ERROR, "%s", J("書き込み可能なユーザー辞書が設定されませんでした。\r\n処理を中断します。").c_str());
            return;
        }
    }
    if (word.empty() && !source)
        if (CcmdPane* pane = GetActiveEdit()) {
            word = pane->GetSelectedText(256).GetString();
            if (word.empty())
                word = pane->GetLookupWord();
        }
    const CengineAccessDataDict target = *doc->m_dictInfo.m_dictList.GetWriteUserDicInfo();
    const int direction = doc->GetKind() == 1 ? 1 : 0;

    // Every window lets the dictionary go, so that the file is written by one.
    if (app)
        app->CloseUserDictAll(direction);
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    mgr->BroadcastCloseAllUserDict();
    CsharedFileElement* element = nullptr;
    if (openGate(mgr, direction, target, &element)) {
        CWnd* owner = AfxGetMainWnd();
        // The part of speech the equivalent commands found for the word.
        const DcmdEquivState& equiv = CcmdEquiv::State();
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
