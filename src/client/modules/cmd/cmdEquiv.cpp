// The equivalent commands: the engine answers about the word at the caret from
// the sentence's stored translate information, which the commands hand back to
// it first; a chosen candidate makes the engine re-render the translation.
#include "cmdEquiv.h"

#include "cmdHost.h"
#include "cmdPane.h"
#include "dataDocParam.h"
#include "client/modules/data/dataNBase.h"
#include "engineAccess.h"
#include "msgApi.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "toolTrsFileRunState.h"
#include "utilConst.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr int kTextBytes = 2049;
constexpr int kInfoBytes = 64000;
// A phrase table: a 16-bit count and three shorts a phrase.
constexpr int kPhraseShorts = 1 + 3 * 1024;
constexpr UINT kEquivFirst = 37000;
constexpr UINT kPosFirst = 37100;
// Both popups stop at this many candidates, and the end of each command range is worked out from
// the same limit.
constexpr int kPopupCandidates = 19;

// This stands in while no sink is set, so callers of Get can use the result without a null test.
CcmdEquivSink g_noSink;
CcmdEquivSink* g_sink = nullptr;

using SentenceData = DcmdEquivSentence;

// The equivalent of a word as the engine gives it: the counts, then the
// source ranges and the translation ranges.
struct EquivBlock {
    short nSrc = 0, nTrs = 0;
    struct {
        short start, length;
    } range[10] = {};
};
// The engine's answer is written through an untyped pointer, so the layout must hold exactly: two
// counts of 2 bytes and ten ranges of 4 make 44, the size of getEquiv's own buffer too.
static_assert(sizeof(EquivBlock) == 44);

// The word the commands work on next, with its source text (the first source
// range of its equivalent).
void takeWord(DcmdEquivState& state, const void* pane, int sentence, int word, const EquivBlock& block,
              const std::string& source)
{
    state.nEquivWord = word;
    state.nSentence = sentence;
    state.pPane = pane;
    const auto& r = block.range[0];
    // The range comes from the engine and is tested against the text before substr, which throws
    // when the start lies past the end. In a 10-byte source, start 3 and length 4 pass (7), while
    // start 8 and length 4 (12) leave the word empty.
    if (block.nSrc > 0 && r.start >= 0 && r.length >= 0 && size_t(r.start) + size_t(r.length) <= source.size())
        state.strWord = source.substr(size_t(r.start), size_t(r.length));
    else
        state.strWord.clear();
}

// Gives the used part of a table in bytes: a count of 2 makes (1 + 6) * 2 = 14. A negative count
// is taken as 0, which leaves the 2 bytes of the count itself.
int phraseBytes(const std::vector<short>& table) { return (1 + 3 * std::max<int>(0, table[0])) * 2; }

}  // namespace

// Fills both texts before it looks for the engine's information, so they are there even when the
// answer is FALSE. FALSE means that the sentence has no information, or information of no length.
BOOL CcmdEquiv::ReadSentence(CdataNBase* model, int sentence, int mode, DcmdEquivSentence* d)
{
    char buffer[kTextBytes] = {};
    model->GetPlainText(sentence, 0, buffer, sizeof buffer, mode);
    d->source = buffer;
    // Emptied again so that the source text cannot pass for the translation if the second read
    // writes nothing.
    buffer[0] = '\0';
    model->GetPlainText(sentence, 1, buffer, sizeof buffer, mode);
    d->translation = buffer;
    // The buffers get their full size here because GetTranslateInfo writes into them directly.
    // Zeroed tables also read as tables of no phrases when the function leaves early.
    d->info.assign(kInfoBytes, 0);
    d->sourcePhrases.assign(kPhraseShorts, 0);
    d->translationPhrases.assign(kPhraseShorts, 0);
    if (model->GetInfoOffset(sentence, mode) < 0)
        return FALSE;
    model->GetTranslateInfo(sentence, mode, &d->infoLength, d->info.data(), kInfoBytes, d->sourcePhrases.data(),
                            d->translationPhrases.data());
    return d->infoLength > 0;
}

// Loads the engine with the sentence that later getEquiv and getWordList requests are about. Only
// the used part of each phrase table is passed, not its full 3073 shorts.
BOOL CcmdEquiv::SendSentence(CengineAccessBase* engine, const DcmdEquivSentence& d)
{
    CengineAccessParam param;
    param.SetEquivText(d.source.c_str(), d.translation.c_str());
    param.SetEquivTranslateInfo(d.info.data(), d.infoLength);
    param.SetEquivPhraseOrg(d.sourcePhrases.data(), phraseBytes(d.sourcePhrases));
    param.SetEquivPhraseTrs(d.translationPhrases.data(), phraseBytes(d.translationPhrases));
    return engine->Request(eRequestTypeSetEquivInfo, &param);
}

namespace {

// A menu takes a single ampersand as the mark of a shortcut key, so "R&D" has to be passed as
// "R&&D" to appear as written. Going byte by byte is sound for CP932, where 0x26 does not occur as
// a trail byte.
CString doubledAmpersands(const CString& text)
{
    std::string s = text.GetString(), out;
    for (char c : s) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return CString(out.c_str());
}

}  // namespace

CcmdEquivSink* CcmdEquivSink::Get() { return g_sink ? g_sink : &g_noSink; }
// Setting null brings back the sink that stands in for none.
void CcmdEquivSink::Set(CcmdEquivSink* sink) { g_sink = sink; }

// One state serves the whole program. The look-ups write the word, sentence and pane into it, the
// popup commands add the learning flag, and the select commands read it when a choice arrives
// later.
DcmdEquivState& CcmdEquiv::State()
{
    static DcmdEquivState state;
    return state;
}

void CcmdEquiv::Execute(UINT nID, void* pArg)
{
    switch (nID) {
    case 36002: execEquiv(); break;
    case 36003: execEquivChange(); break;
    // The popup's items are numbered 37000 plus an index, but this case takes the base number
    // alone and expects the index in the third word of the arguments. Without arguments the index
    // is 0.
    case kEquivFirst: execEquivSelect(pArg ? int(static_cast<DeditNCmdArgs*>(pArg)->word[2]) : 0); break;
    case 36108: CcmdEquivSink::Get()->ClearList(); break;
    case 36107: execHinshiChange(); break;
    case kPosFirst: execHinshiSelect(pArg ? int(static_cast<DeditNCmdArgs*>(pArg)->word[2]) : 0); break;
    case 36116:
    case 36125: execLearnCancel(); break;
    case 36157:
        if (pArg) {
            // The pointer's look-ups are silent.
            const BOOL show = m_bShowErrors;
            // m_bShowErrors belongs to the command object, so the old value is put back after the
            // look-up; otherwise later commands on the same object would stay silent.
            m_bShowErrors = FALSE;
            const auto* a = static_cast<DeditNCmdArgs*>(pArg);
            execMouseOver(int(a->word[2]), int(a->word[3]), int(a->word[0]), FALSE);
            m_bShowErrors = show;
        }
        break;
    default: break;
    }
}

// Form 0 lets the engine write the learning dictionary for the request; form 1
// is the document's normal read-only set-up.
void CcmdEquiv::sendDicts(int form)
{
    if (CdataDocParam* doc = GetDocParam(GetTargetFrame()))
        doc->ApplyDictToEngine(GetEngineAccess(), form, 0, 0);
}

// Reads the sentence afresh and hands it to the engine, which must happen before getEquiv can ask
// about a position in it. ReadSentence's answer is not tested here; execEquiv and execMouseOver
// have already turned away sentences without information.
BOOL CcmdEquiv::sendEquivInfo(int sentence, BOOL report)
{
    CcmdPane* pane = GetActiveEdit();
    CengineAccessBase* engine = GetEngineAccess();
    if (!pane || !engine)
        return FALSE;
    SentenceData d;
    ReadSentence(pane->GetModel(), sentence, pane->GetAddressMode(), &d);
    if (SendSentence(engine, d))
        return TRUE;
    if (report && m_bShowErrors)
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(engine->GetResultCode(), "");
    return FALSE;
}

// Turns a position on one side into the index of the engine's word there, and into its ranges when
// block is given. The block must have room for 44 bytes. The sentence has to be in the engine
// already, through sendEquivInfo or a change request.
BOOL CcmdEquiv::getEquiv(int side, int position, int* word, BOOL report, void* block)
{
    CengineAccessBase* engine = GetEngineAccess();
    if (!engine)
        return FALSE;
    CengineAccessParam param;
    param.SetEquivWhichStart(side, position);
    // Takes the ranges for a caller that needs only the word's index, as changeSentence does.
    char own[44] = {};
    if (engine->Request(eRequestTypeGetEquiv, &param) && param.GetEquiv(block ? block : own, word))
        return TRUE;
    const int code = engine->GetResultCode();
    if (report)
        if (CmsgApi* msg = GetMsgApi()) {
            // These two codes give a status warning even when m_bShowErrors is off; other codes
            // are shown only when it is on. With report FALSE nothing is shown at all.
            if (code == -1012 || code == -1001)
                msg->Display(MSGSTYLE_STATUS_WARN, 40219);
            else if (m_bShowErrors)
                msg->Display(code, "");
        }
    return FALSE;
}

// Asks for the candidates of a word index that getEquiv gave. On failure list and canLearn keep
// what the caller put there, so the return value has to be tested first, unlike with
// getHinshiList.
BOOL CcmdEquiv::getWordList(int word, CengineAccessDataWordList* list, BOOL* canLearn)
{
    CengineAccessBase* engine = GetEngineAccess();
    if (!engine)
        return FALSE;
    CengineAccessParam param;
    param.SetWord(word, State().nWordListMode);
    if (!engine->Request(eRequestTypeGetWordList, &param)) {
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(MSGSTYLE_STATUS_WARN, 40244, engine->GetResultCode());
        return FALSE;
    }
    *list = param.GetWordList();
    *canLearn = param.IsCanLearn();
    return TRUE;
}

// Looks up the word at the caret in a fixed order: sentence to the engine, word at the position,
// part of speech, then candidates. TRUE means that the word was found and remembered, even if the
// candidate list could not be had.
BOOL CcmdEquiv::execEquiv()
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !GetEngineAccess())
        return FALSE;
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    if (side != 0 && side != 1)
        return FALSE;
    // The engine takes one position, the caret's offset plus its length: 10 and 2 ask about 12.
    // The select commands build it the same way, so they mean the same place.
    const int position = offset + length;
    CmsgApi* msg = GetMsgApi();
    // The mask drops the other flags: 0x0302 becomes 0x300, which counts as a translation memory
    // match and ends the look-up.
    const int generation = model->GetFlags(sentence, mode) & 0x0F00;
    if (generation == 0x200 || generation == 0x300 || generation == 0x400) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS, J("翻訳メモリにマッチしました。").c_str());
        return FALSE;
    }
    SentenceData d;
    // Once the memory matches are out, only 0 and 0x100 go on. Any other value is answered like a
    // sentence without information.
    if (!ReadSentence(model, sentence, mode, &d) || (generation != 0 && generation != 0x100)) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_INFO, 40210);
        return FALSE;
    }
    if (d.source.empty() || d.translation.empty()) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_INFO, 40214);
        return FALSE;
    }
    DcmdEquivState& state = State();
    if (!sendEquivInfo(sentence, TRUE)) {
        pane->FlushDirtySentence(0);
        return FALSE;
    }
    int word = -1;
    EquivBlock block;
    if (!getEquiv(side, position, &word, TRUE, &block)) {
        // Forgetting the earlier word keeps a later select command from applying its index to a
        // word that is no longer at the caret.
        state.nEquivWord = -1;
        return FALSE;
    }
    takeWord(state, pane, sentence, word, block, d.source);
    pane->SetEquivHighlight(sentence, &block, -1, 0);
    sendDicts(0);
    CengineAccessDataWordList posList;
    BOOL posLearn = FALSE;
    getHinshiList(word, &posList, &posLearn);
    sendDicts(1);
    // The first name in the list decides the index. It is matched in row 0 for an EJ pane and row
    // 1 otherwise; an empty list or an unmatched name gives -1.
    state.nPosIndex = posList.GetCount() > 0
                          ? SelectHinshiIndex(pane->IsEJ() ? 0 : 1, posList.GetAt(0)->GetWord().GetString())
                          : -1;
    sendDicts(0);
    CengineAccessDataWordList list;
    BOOL canLearn = FALSE;
    if (getWordList(word, &list, &canLearn)) {
        sendDicts(1);
        CcmdEquivSink::Get()->SetWordList(list, canLearn, state.strWord.c_str());
        if (msg)
            msg->Display(MSGSTYLE_STATUS, 40213);
    }
    return TRUE;
}

// The word under the pointer: its equivalent in the hover highlight, found
// silently; nothing during a batch file translation, over the phrase already
// highlighted, or in a sentence without the engine's information.
void CcmdEquiv::execMouseOver(int sentence, int position, int side, BOOL force)
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !GetEngineAccess() || (side != 0 && side != 1) || sentence <= 0)
        return;
    // A run is in progress while its index is below its count, so the pointer leaves the engine
    // alone until the last file is done.
    if (const CtoolTrsFileRunState* run = CcmdHost::Get()->GetFileRunState(GetTargetFrame()))
        if (run->m_nIndex < run->m_nCount)
            return;
    // The pointer sends many positions within one word; this test spares the engine a repeated
    // request unless the caller forces one.
    if (!force && pane->IsInEquivHighlight(sentence, position, side))
        return;
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    const int generation = model->GetFlags(sentence, mode) & 0x0F00;
    SentenceData d;
    // The order matters: the flags are tested before ReadSentence, so a sentence that cannot be
    // looked up costs no copying, and the texts are tested only after they have been read.
    if ((generation != 0 && generation != 0x100) || !ReadSentence(model, sentence, mode, &d) || d.source.empty() ||
        d.translation.empty())
        return;
    if (!sendEquivInfo(sentence, FALSE)) {
        pane->FlushDirtySentence(0);
        return;
    }
    DcmdEquivState& state = State();
    int word = -1;
    EquivBlock block;
    if (getEquiv(side, position, &word, FALSE, &block)) {
        // The hover look-up writes the same state as execEquiv, so a popup opened next can work on
        // the word under the pointer if the caret is in that sentence and pane.
        takeWord(state, pane, sentence, word, block, d.source);
        pane->SetEquivHighlight(sentence, &block, side, 1);
    } else {
        state.nEquivWord = -1;
        pane->ClearMarks(1);
    }
}

// Builds the menu without showing it: a header with the word and the learning state, a separator,
// then the candidates. The header has command number 0, so it cannot be taken for a candidate.
void CcmdEquiv::BuildPopup(CMenu* menu, const CengineAccessDataWordList& list, const char* word, BOOL learn,
                           const CengineAccessDataDictList* dicts)
{
    menu->CreatePopupMenu();
    CString header;
    header.Format("%s\t%s", doubledAmpersands(CString(word ? word : "")).GetString(),
                  J(learn ? "学習 ON" : "学習 OFF").c_str());
    menu->AppendMenu(MF_STRING | MF_MENUBARBREAK, 0, header);
    menu->AppendMenu(MF_SEPARATOR);
    const int shown = std::min(list.GetCount(), kPopupCandidates);
    for (int i = 0; i < shown; ++i) {
        const CengineAccessDataWord* w = list.GetAt(i);
        CString name;
        // Dictionary 1 is shown without a name. For the others the document's dictionary list is
        // searched by ID, and the name stored with the word serves when that gives none.
        if (w->GetDictID() != 1 && dicts)
            for (int k = 0; k < dicts->GetCount(); ++k)
                if (dicts->GetAt(k)->GetID() == w->GetDictID())
                    name = dicts->GetAt(k)->GetDictName();
        if (name.IsEmpty() && w->GetDictID() != 1)
            name = w->GetDictName();
        CString item;
        item.Format("%s\t%s%s%s", doubledAmpersands(w->GetWord()).GetString(), name.IsEmpty() ? "" : J("←【").c_str(),
                    name.GetString(), name.IsEmpty() ? "" : J("】").c_str());
        // The number is built from the engine's index, not from the row: index 4 becomes 37004
        // wherever the item stands. That index is what the engine expects back with the choice.
        menu->AppendMenu(MF_STRING, kEquivFirst + UINT(w->GetIndex()), item);
    }
    // A list of 25 shows 19 candidates, and this last line sends the user to the pane for the
    // other six.
    if (list.GetCount() > kPopupCandidates) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 0, J("他は訳語ペインを参照").c_str());
    }
}

void CcmdEquiv::execEquivChange()
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !GetEngineAccess())
        return;
    DcmdEquivState& state = State();
    CmsgApi* msg = GetMsgApi();
    // The remembered word holds only for the same sentence and the same pane. It is cleared before
    // the new look-up, so that a look-up that ends early leaves -1 for the test below.
    if (state.nEquivWord < 0 || state.nSentence != pane->GetCaretSentence() || state.pPane != pane) {
        state.nEquivWord = -1;
        execEquiv();
    }
    if (state.nEquivWord < 0) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_LOST | 1, 40246);
        return;
    }
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    // Learning needs a learning dictionary that is in use and writable, and word list mode 0. The
    // flag stays in the state because execEquivSelect reads it when the choice arrives.
    state.nLearnFlag = doc && doc->m_dictInfo.IsLearnDicUsed() && !doc->m_dictInfo.m_nLearnDicReadOnly &&
                       state.nWordListMode == 0;
    sendDicts(0);
    CengineAccessDataWordList list;
    BOOL canLearn = FALSE;
    if (!getWordList(state.nEquivWord, &list, &canLearn))
        return;
    sendDicts(1);
    if (list.GetCount() == 0) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_LOST | 1, 40246);
        return;
    }
    // A single candidate from dictionary 0 stands for a word that no dictionary holds, so
    // registering it is offered in place of a menu with nothing to choose.
    if (list.GetCount() == 1 && list.GetAt(0)->GetDictID() == 0) {
        CString question;
        question.Format(J("%s は辞書に登録されていません。ユーザー辞書に登録しますか?").c_str(), state.strWord.c_str());
        if (msg && msg->Display(MSGSTYLE_QUESTION, "%s", question.GetString()) == IDYES)
            CcmdHost::Get()->PostCommand(36035);
        return;
    }
    // The engine has the last word: if it cannot learn this word, the header says OFF and the
    // later choice is taken without learning.
    if (!canLearn)
        state.nLearnFlag = 0;
    CMenu menu;
    BuildPopup(&menu, list, state.strWord.c_str(), state.nLearnFlag, doc ? &doc->m_dictInfo.m_dictList : nullptr);
    const int shown = std::min(list.GetCount(), kPopupCandidates);
    // The end is one past the last item shown: if its index is 18, the range runs from 37000 up
    // to, but not including, 37019.
    CcmdEquivSink::Get()->SetEquivCmdEnd(GetActiveView(), int(kEquivFirst) + (shown ? list.GetAt(shown - 1)->GetIndex() : 0) + 1);
    CWnd* owner = GetTargetFrame() ? static_cast<CWnd*>(GetTargetFrame()) : nullptr;
    menu.TrackPopupMenu(TPM_LEFTBUTTON, 0, 0, owner);
}

BOOL CcmdEquiv::changeWord(int side, int sentence, int position, int word, int index)
{
    return changeSentence(eRequestTypeSetWord, side, sentence, position, word, index);
}

BOOL CcmdEquiv::changeHinshi(int side, int sentence, int position, int word, int index)
{
    return changeSentence(eRequestTypeSetHinshi, side, sentence, position, word, index);
}

// Requests 16 and 18: the engine re-renders the sentence with the choice.
BOOL CcmdEquiv::changeSentence(int request, int side, int sentence, int position, int word, int index)
{
    // execEquivSelect and execHinshiSelect have tested the pane and the engine before they come
    // here.
    CcmdPane* pane = GetActiveEdit();
    CengineAccessBase* engine = GetEngineAccess();
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    CmsgApi* msg = GetMsgApi();
    SentenceData d;
    if (!ReadSentence(model, sentence, mode, &d)) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_INFO, 40328);
        return FALSE;
    }
    CengineAccessParam param;
    param.SetEquivPhraseOrg(d.sourcePhrases.data(), phraseBytes(d.sourcePhrases));
    param.SetEquivPhraseTrs(d.translationPhrases.data(), phraseBytes(d.translationPhrases));
    // The word index is the one getEquiv gave for the sentence the engine was last sent, so no
    // other sentence may be sent between the look-up and the choice.
    param.SetEquivChangeData(word, index);
    if (!engine->Request(request, &param)) {
        if (msg)
            msg->Display(engine->GetResultCode(), "");
        return FALSE;
    }
    // This has to be a copy taken before SetText, as it is what the sentence goes back to when the
    // new rendering is refused. A null text is kept as an empty one.
    const std::string kept = model->GetText(sentence, 1, mode) ? model->GetText(sentence, 1, mode) : "";
    model->SetText(sentence, 1, param.GetEquivTranslateText(), mode, 0);
    int again = 0;
    // A part of speech keeps the engine's new information whatever the look-up
    // answers; a candidate without its equivalent cannot trust it for this
    // text, so the sentence goes back as it was, its text matching the
    // information it keeps.
    if (!getEquiv(side, position, &again, TRUE) && request == eRequestTypeSetWord) {
        model->SetText(sentence, 1, kept.c_str(), mode, 0);
        return FALSE;
    }
    int infoLength = 0, orgLength = 0, trsLength = 0;
    const BYTE* info = param.GetEquivTranslateInfo(&infoLength);
    const BYTE* org = param.GetEquivPhraseOrg(&orgLength);
    const BYTE* trs = param.GetEquivPhraseTrs(&trsLength);
    // The two sides start differently. The source text does not change, so its old phrase table
    // still fits when the engine returns none; the translation is new, so its table then stays at
    // a count of 0.
    std::vector<short> src(kPhraseShorts, 0), trn(kPhraseShorts, 0);
    if (org && orgLength > 0)
        std::memcpy(src.data(), org, size_t(std::min(orgLength, kPhraseShorts * 2)));
    else
        src = d.sourcePhrases;
    if (trs && trsLength > 0)
        std::memcpy(trn.data(), trs, size_t(std::min(trsLength, kPhraseShorts * 2)));
    if (info && infoLength > 0)
        model->SetTranslateInfo(sentence, mode, infoLength, info, src.data(), trn.data(), 1);
    return TRUE;
}

// Applies a candidate in two requests, first learning and then the change. If learning fails, the
// sentence is left untouched.
void CcmdEquiv::execEquivSelect(int index)
{
    CcmdPane* pane = GetActiveEdit();
    CengineAccessBase* engine = GetEngineAccess();
    if (!pane || !engine)
        return;
    DcmdEquivState& state = State();
    const int word = state.nEquivWord, mode = state.nWordListMode;
    if (word < 0)
        return;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    if (side != 0 && side != 1)
        return;
    const int position = offset + length;
    CmsgApi* msg = GetMsgApi();
    // The condition groups as (mode || !flag): only word list mode 0 with the learning flag set
    // gives 0, a learnt choice. Any other pairing gives 1, which also makes afterChange lock the
    // sentence.
    const int learnMode = mode || !state.nLearnFlag ? 1 : 0;
    sendDicts(0);
    CengineAccessParam learn;
    learn.SetLearnWord(learnMode, "");
    learn.SetWord(word, index);
    if (!engine->Request(eRequestTypeLearn, &learn)) {
            if (msg)
            msg->Display(MSGSTYLE_STATUS_WARN, 40240, engine->GetResultCode());
        return;
    }
    if (!changeWord(side, sentence, position, word, index))
        return;
    afterChange(pane, sentence, position, side, learnMode == 1, 42001);
}

// What a taken choice leaves: the sentence locked when nothing was learnt,
// committed and redrawn, the caret back and the word's equivalent shown again.
void CcmdEquiv::afterChange(CcmdPane* pane, int sentence, int position, int side, BOOL lock, int status)
{
    sendDicts(1);
    CdataNBase* model = pane->GetModel();
    const int amode = pane->GetAddressMode();
    // The bit is added to the flags already there: 0x0100 becomes 0x0102. The generation bits
    // survive, so the execEquiv call below still accepts the sentence.
    if (lock)
        model->SetFlags(sentence, model->GetFlags(sentence, amode) | 0x0002, amode, 0);
    model->CommitCurrent();
    pane->SetDirtySentence(sentence);
    pane->ClearMarks(0);
    pane->MoveCaret(sentence, position, side);
    // The redraw lays the sentence out afresh and leaves the caret at a place
    // of its own; the caret goes back to the word, so that its equivalent is
    // shown again and a next popup is for the same word.
    pane->RedrawSentence(sentence, 1, 0, 0);
    pane->MoveCaret(sentence, position, side);
    execEquiv();
    pane->UpdateTermDisplay();
    // The status comes last because execEquiv shows a message of its own, which would otherwise
    // replace it.
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(MSGSTYLE_STATUS, status);
}

namespace {

// The part-of-speech index of each name of the names' table, row by row; -1
// for a name with none.
const int kPosIndexes[2][18] = {{0, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 4, 5, 6, 7, -1, -1},
                                {0, 1, 2, 3, 4, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

// Letters match without regard to case, but only as single bytes. A CP932 trail byte can be 0x41
// or 0x61, and folding those would make two different characters equal.
bool sameName(const CString& a, const char* b)
{
    const std::string x = a.GetString(), y = b ? b : "";
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        // tolower accepts only unsigned char values or EOF, and the test for 0x80 needs the byte
        // unsigned as well.
        const auto c = static_cast<unsigned char>(x[i]), d = static_cast<unsigned char>(y[i]);
        if (c >= 0x80 && IsCp932LeadByte(c)) {
            // A double-byte character compares whole, its trail byte as it stands.
            if (i + 1 >= x.size() || x[i] != y[i] || x[i + 1] != y[i + 1])
                return false;
            ++i;
        } else if (std::tolower(c) != std::tolower(d)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Several names can share an index: in row 0, columns 1 to 7 all give 1 and column 12 gives 4. The
// search ends at the first empty name, so a row of names must have no gaps. A direction other than
// 1 uses row 0.
int CcmdEquiv::SelectHinshiIndex(int direction, const char* name)
{
    const int row = direction == 1 ? 1 : 0;
    for (int i = 0; i < 18 && !partOfSpeechNames[row][i].IsEmpty(); ++i)
        if (kPosIndexes[row][i] >= 0 && sameName(partOfSpeechNames[row][i], name))
            return kPosIndexes[row][i];
    return -1;
}

// Both outputs are emptied first and the answer is TRUE even when the request fails, so callers
// must judge by the number of entries in the list.
BOOL CcmdEquiv::getHinshiList(int word, CengineAccessDataWordList* list, BOOL* canLearn)
{
    *list = CengineAccessDataWordList();
    *canLearn = FALSE;
    CengineAccessBase* engine = GetEngineAccess();
    if (!engine)
        return TRUE;
    CengineAccessParam param;
    param.SetWord(word, State().nWordListMode);
    if (engine->Request(eRequestTypeGetHinshiList, &param)) {
        *list = param.GetWordList();
        *canLearn = param.IsCanLearn();
    }
    return TRUE;
}

// The word of the caret's sentence is the one the commands remember, or it is
// looked up afresh; false when there is none.
BOOL CcmdEquiv::currentWord(CcmdPane* pane)
{
    DcmdEquivState& state = State();
    if (state.nEquivWord < 0 || state.nSentence != pane->GetCaretSentence() || state.pPane != pane) {
        state.nEquivWord = -1;
        execEquiv();
    }
    // The state decides, not execEquiv's return value, so a remembered word and a fresh one are
    // reported alike.
    return state.nEquivWord >= 0;
}

// Differs from BuildPopup in that the header states learning as OFF, its numbers start at 37100,
// and no closing line is added when the list is longer than the limit.
void CcmdEquiv::BuildPosPopup(CMenu* menu, const CengineAccessDataWordList& list, const char* word,
                              const CengineAccessDataDictList* dicts)
{
    menu->CreatePopupMenu();
    CString header;
    header.Format("%s\t%s", word ? word : "", J("学習 OFF").c_str());
    menu->AppendMenu(MF_STRING | MF_MENUBARBREAK, 0, header);
    menu->AppendMenu(MF_SEPARATOR);
    const int shown = std::min(list.GetCount(), kPopupCandidates);
    for (int i = 0; i < shown; ++i) {
        const CengineAccessDataWord* w = list.GetAt(i);
        CString name;
        const int id = w->GetDictID();
        // Entries from dictionaries 1 and 9 get no dictionary name; the rest are resolved as in
        // BuildPopup.
        if (id != 1 && id != 9) {
            if (dicts)
                for (int k = 0; k < dicts->GetCount(); ++k)
                    if (dicts->GetAt(k)->GetID() == id)
                        name = dicts->GetAt(k)->GetDictName();
            if (name.IsEmpty())
                name = w->GetDictName();
        }
        CString item;
        item.Format("%s\t%s%s%s", w->GetWord().GetString(), name.IsEmpty() ? "" : J("←【").c_str(), name.GetString(),
                    name.IsEmpty() ? "" : J("】").c_str());
        menu->AppendMenu(MF_STRING, kPosFirst + UINT(w->GetIndex()), item);
    }
}

void CcmdEquiv::execHinshiChange()
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !GetEngineAccess())
        return;
    DcmdEquivState& state = State();
    CmsgApi* msg = GetMsgApi();
    if (!currentWord(pane)) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_LOST | 1, 40243);
        return;
    }
    // Clearing the flag agrees with the OFF in the popup's header: execHinshiSelect then asks for
    // no learning and has the sentence locked.
    state.nLearnFlag = 0;
    sendDicts(0);
    CengineAccessDataWordList list;
    BOOL canLearn = FALSE;
    getHinshiList(state.nEquivWord, &list, &canLearn);
    // The normal set-up goes back before the menu opens, so the learning dictionary is not left
    // writable while the user decides.
    sendDicts(1);
    if (list.GetCount() == 0) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_LOST | 1, 40214);
        return;
    }
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    CMenu menu;
    BuildPosPopup(&menu, list, state.strWord.c_str(), doc ? &doc->m_dictInfo.m_dictList : nullptr);
    const int shown = std::min(list.GetCount(), kPopupCandidates);
    // The list is known to hold something here, so shown is at least 1 and the last row exists.
    CcmdEquivSink::Get()->SetPosCmdEnd(GetActiveView(), int(kPosFirst) + list.GetAt(shown - 1)->GetIndex() + 1);
    CWnd* owner = GetTargetFrame() ? static_cast<CWnd*>(GetTargetFrame()) : nullptr;
    menu.TrackPopupMenu(TPM_LEFTBUTTON, 0, 0, owner);
}

void CcmdEquiv::execHinshiSelect(int index)
{
    CcmdPane* pane = GetActiveEdit();
    CengineAccessBase* engine = GetEngineAccess();
    if (!pane || !engine)
        return;
    DcmdEquivState& state = State();
    const int word = state.nEquivWord;
    if (word < 0)
        return;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    if (side != 0 && side != 1)
        return;
    const int position = offset + length;
    // The flag is whatever the last popup command left in the state; after execHinshiChange it is
    // 0.
    const BOOL learnable = state.nLearnFlag;
    sendDicts(0);
    CengineAccessDataWordList list;
    BOOL canLearn = FALSE;
    getHinshiList(word, &list, &canLearn);
    CengineAccessParam learn;
    learn.SetLearnWord(learnable ? 0 : 1, "");
    learn.SetWord(word, index);
    engine->Request(eRequestTypeLearn, &learn);  // a part of speech is taken whether or not it is learnt
    // When the change fails, afterChange is not reached, so the sentence is neither locked nor
    // redrawn.
    if (!changeHinshi(side, sentence, position, word, index))
        return;
    afterChange(pane, sentence, position, side, !learnable, 42002);
}

void CcmdEquiv::execLearnCancel()
{
    CcmdPane* pane = GetActiveEdit();
    CengineAccessBase* engine = GetEngineAccess();
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    // Only a word whose choice could be learnt has one to release.
    if (!pane || !engine || !doc || !doc->m_dictInfo.IsLearnDicUsed() || doc->m_dictInfo.m_nLearnDicReadOnly)
        return;
    DcmdEquivState& state = State();
    // Releasing a learnt choice writes to the learning dictionary, so the engine needs form 0 for
    // the request and goes back to form 1 afterwards.
    sendDicts(0);
    CengineAccessParam learn;
    // Mode 2 is the release, beside 0 for learning and 1 for not learning. The index -1 names no
    // candidate, as the release is for the word itself.
    learn.SetLearnWord(2, "");
    learn.SetWord(state.nEquivWord, -1);
    CmsgApi* msg = GetMsgApi();
    if (!engine->Request(eRequestTypeLearn, &learn)) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS_WARN, 40242, engine->GetResultCode());
        return;
    }
    sendDicts(1);
    // The candidates on show were fetched before the release, so the list is emptied.
    CcmdEquivSink::Get()->ClearList();
    pane->UpdateTermDisplay();
    if (msg)
        msg->Display(MSGSTYLE_STATUS, 40241);
}
