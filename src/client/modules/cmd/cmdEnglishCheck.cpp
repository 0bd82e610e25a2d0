// The English check: each sentence from the caret's to the last goes to the
// checker, which shows its errors and writes corrections back through the
// window's select and replace commands.
#include "cmdEnglishCheck.h"

#include "cmdPane.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "grammarGc.h"
#include "msgApi.h"
#include "platform/docview.h"
#include "platform/literal.h"
#include "platform/mbctype.h"

#include <cstring>
#include <string>

namespace {

enum : int { kMsgPhrasesReplace = 40262 };

// The sentence under check, program-wide: the checker's requests arrive
// while the check command waits in the checker.
int g_nCheckSentence = 0;

// The scan stops at the first lead byte, so a single double-byte character anywhere makes the
// answer true. The cast matters because a plain char above 0x7F may be negative, which is outside
// what _ismbblead takes.
bool hasDoubleByte(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (_ismbblead(static_cast<unsigned char>(*p)))
            return true;
    return false;
}

// Without a message service the answer is yes, so the check goes on as if the user had agreed.
int ask(const char* utf8, int style)
{
    CmsgApi* msg = CcmdBase::GetMsgApi();
    return msg ? msg->Display(style, J(utf8).c_str()) : MSGRESULT_YES;
}

}  // namespace

void CcmdEnglishCheck::Execute(UINT nID, void*)
{
    switch (nID) {
    case TOOL_CMD_ENGLISH_CHECK: execEnglishCheck(); break;
    case TOOL_CMD_CHECK_SELECT: execCheckSelect(); break;
    case TOOL_CMD_CHECK_REPLACE: execCheckReplace(); break;
    default: break;
    }
}

// Kinds 0 and 1 are themselves the side number. For other kinds the caret decides, and a caret
// side that is not 1 counts as the source, 0. The select and replace requests work the side out
// again by the same rule.
int CcmdEnglishCheck::englishSide(CcmdPane* pane)
{
    const int kind = GetTranKind();
    if (kind == 0 || kind == 1)
        return kind;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    return side == 1 ? 1 : 0;
}

void CcmdEnglishCheck::execEnglishCheck()
{
    // A cancel left over from an earlier run would end the loop before its first sentence.
    PloverCancelFlag = 0;
    CcmdPane* pane = GetActiveEdit();
    CView* view = GetActiveView();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!pane || !view || !model)
        return;
    const CdataDocParam* param = GetDocParam(GetTargetFrame());
    const int grammar = param ? param->m_nSpellCheck : 1;
    const int last = pane->GetSentenceCount();
    const int side = englishSide(pane);
    bool asked = false;
    // Sentences count from 1: with five sentences and the caret in the third, 3, 4 and 5 are
    // visited. The cancel flag is tested again before each one.
    for (int s = pane->GetCaretSentence(); s >= 1 && s <= last && !PloverCancelFlag; ++s) {
        // This must be set before the checker is called, because execCheckSelect and
        // execCheckReplace learn from it which sentence a request means.
        g_nCheckSentence = s;
        const char* visible = model->GetText(s, side, 1);
        // The checker gets this copy, since execCheckReplace can change the model's text while the
        // check is still running.
        const std::string text = visible ? visible : "";
        if (text.empty())
            continue;
        if (!hasDoubleByte(text.c_str())) {
            PloverCheckGc(view->GetSafeHwnd(), TOOL_CMD_CHECK_SELECT, TOOL_CMD_CHECK_REPLACE, text.c_str(),
                          static_cast<int>(text.size()), 0, static_cast<int>(text.size()), grammar);
            continue;
        }
        // The question is put once a run; after a yes, later sentences with double-byte characters
        // are passed over silently.
        if (asked)
            continue;
        asked = true;
        pane->SetSelection(s, 0, side, s, static_cast<int>(text.size()), side, 2);
        const int answer = ask("漢字などの文字が含まれている文は無視されます。\nチェックを継続しますか？",
                               MSGSTYLE_QUESTION_CANCEL);
        // A refusal sets the same flag as a cancel, so the loop ends and the interrupted message
        // is shown.
        if (answer != MSGRESULT_YES)
            PloverCancelFlag = 1;
    }
    pane->ClearMarks(1);
    if (PloverCancelFlag)
        ask("チェックはユーザーによって中断されました。", MSGSTYLE_BOX_ERROR);
    else
        ask("チェックは正常に終了しました。", MSGSTYLE_BOX_INFO);
}

void CcmdEnglishCheck::execCheckSelect()
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane || g_nCheckSentence <= 0)
        return;
    const int side = englishSide(pane);
    // Equal bounds ask for no selection, so the marks are removed instead.
    if (PloverSelStart == PloverSelEnd)
        pane->ClearMarks(1);
    else
        pane->SetSelection(g_nCheckSentence, PloverSelStart, side, g_nCheckSentence, PloverSelEnd, side, 2);
}

void CcmdEnglishCheck::execCheckReplace()
{
    CcmdPane* pane = GetActiveEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!model || g_nCheckSentence <= 0 || !PloverReplaceText || PloverSelEnd < PloverSelStart)
        return;
    const int side = englishSide(pane);
    // A sentence side with phrases needs the user's consent first; without a message service the
    // replacement goes ahead.
    if (model->GetPhraseKind(g_nCheckSentence, side, 1)) {
        CmsgApi* msg = GetMsgApi();
        if (msg && msg->Display(MSGSTYLE_QUESTION_CANCEL, kMsgPhrasesReplace) != MSGRESULT_YES)
            return;
    }
    // The range is half open: start 4 and end 7 take out three bytes. Equal bounds give length 0,
    // a plain insertion.
    model->ReplaceChars(g_nCheckSentence, PloverSelStart, side, PloverSelEnd - PloverSelStart, PloverReplaceText,
                        static_cast<int>(std::strlen(PloverReplaceText)), 1, 1);
    pane->RedrawSentence(g_nCheckSentence, 0, 0, 0);
}
