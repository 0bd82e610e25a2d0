// The dictionary look-up: the word comes from the argument, else from the
// active pane (its selection, else the word at the caret); a word on the
// translation side is looked up in the other direction.
#include "cmdTdic.h"

#include "cmdHost.h"
#include "cmdPane.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "msgApi.h"
#include "tdicAutoSelectDlg.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/docview.h"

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
            msg->Display(514, J("選択可能な専門語辞書がありません。\r\n処理を中断します。").c_str());
        return;
    }
    if (dialog.DoModal() != IDOK)
        return;
    // The list chosen stands only when the translation settings are taken.
    if (CcmdHost::Get()->DoOptionSheet(1, 1, 0) != IDOK)
        doc->ExchangeDictSettings(&saved, 1);
}
