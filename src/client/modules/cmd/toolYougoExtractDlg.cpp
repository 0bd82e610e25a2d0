// Term extraction: per sentence the engine's sentence search of the term
// lists (34) and its guess of their equivalents in the translation (33), the
// sentence handed back to the engine (12), and the engine's own equivalent of
// each term (14, 17, 15) for its mark.
#include "toolYougoExtractDlg.h"

#include "engineTermStep.h"

#include "cmdFactory.h"
#include "cmdHost.h"
#include "cmdPane.h"
#include "cmdTermResult.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dictCode.h"
#include "engineAccess.h"
#include "msgApi.h"
#include "platform/docview.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr UINT_PTR kStepTimer = 1;
// Each tick handles one sentence on the dialog's own thread, so messages are served between
// sentences and the stop button can take effect there.
constexpr UINT kStepMs = 100;
// A sentence is read whole: the servers take texts up to their buffer.
constexpr int kTextBytes = SRV_BUFFER_BYTES;
// Room for one sentence's translation info; restoreRequest also refuses a length above it.
constexpr int kInfoBytes = 64000;
// A count followed by up to 1024 groups of three shorts, 3073 shorts in all; phraseBytes relies on
// the same layout.
constexpr int kPhraseShorts = 1 + 3 * 1024;
constexpr int kEntryBytes = SRV_ALL_EQUIV_BYTES;
const char* const kSettingsKey = "toolYougoExtractDlg";

// The position in this table is the value of m_nExtractType, which is stored in the settings and
// handed to YougoListed, so a reordering changes the meaning of saved settings.
const char* const kTypes[] = {"すべての候補", "用語に一致", "用語に不一致", "訳語なし"};
// Rows stand in the order of the COL_ values. The shares add up to 48 (9+9+5+8+9+4+4), so the
// columns together fill the list's client width; a new column needs the shares rebalanced.
const struct {
    const char* title;
    int share;  // of 48
    int format;
} kColumns[] = {{"単語", 9, LVCFMT_LEFT},         {"訳語", 9, LVCFMT_LEFT}, {"品詞", 5, LVCFMT_LEFT},
                {"辞書", 8, LVCFMT_LEFT},         {"本文中の訳語", 9, LVCFMT_LEFT},
                {"一致", 4, LVCFMT_CENTER},       {"頻度", 4, LVCFMT_LEFT}};
enum { COL_WORD, COL_TRANSLATION, COL_HINSHI, COL_DICT, COL_BODY, COL_MARK, COL_FREQ, COL_COUNT };

// The index counts 16-bit words, not bytes: index 3 reads bytes 6 and 7. memcpy keeps the read
// valid at an address that is not aligned for uint16_t.
uint16_t word16(const BYTE* entry, int index)
{
    uint16_t v;
    std::memcpy(&v, entry + 2 * index, 2);
    return v;
}


// Size in bytes of the used part of a phrase table: the count plus three shorts per phrase. Two
// phrases give (1 + 6) * 2 = 14 bytes; a negative count is taken as 0 and gives 2. The table must
// have at least one element.
int phraseBytes(const std::vector<short>& table) { return (1 + 3 * std::max<int>(0, table[0])) * 2; }

}  // namespace

// Everything one step needs about a sentence. An infoLength of 0 means there is no translation
// info: the guess then runs without it, and the sentence cannot be handed back to the engine.
struct CtoolYougoExtractDlg::Sentence {
    int number = 0;
    std::string source, translation;
    std::vector<char> info;
    int infoLength = 0;
    std::vector<short> sourcePhrases, translationPhrases;
};

CtoolYougoExtractDlg::CtoolYougoExtractDlg(CcmdBase* cmd, CWnd* pParent)
    : CDialog(TOOL_IDD_YOUGO_EXTRACT, pParent), m_cmd(cmd)
{
}

// Only the part after the last dot goes: "a.b.doc" gives "a.b_yougo.tsv", and a title without a
// dot is kept whole. Searching by byte is sound in CP932, where "." cannot be the second byte of a
// character.
CString CtoolYougoExtractDlg::ExportName(const CString& title)
{
    std::string name = title.GetString();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return CString((name + "_yougo.tsv").c_str());
}

void CtoolYougoExtractDlg::CreateControls()
{
    SetWindowText(J("用語抽出").c_str());
    AddControl<CStatic>(0, WS_VISIBLE, J("文書名：").c_str(), RECT{12, 14, 72, 32});
    m_pTitle = AddControl<CStatic>(TOOL_IDC_YOUGO_TITLE, WS_VISIBLE, J("名称未確定").c_str(), RECT{76, 14, 520, 32});
    m_pList = AddControl<CListCtrl>(TOOL_IDC_YOUGO_LIST, WS_VISIBLE | WS_TABSTOP | LVS_REPORT, "",
                                    RECT{12, 40, 620, 340});
    AddControl<CStatic>(TOOL_IDC_YOUGO_TYPE_LABEL, WS_VISIBLE, J("抽出項目(&I)：").c_str(), RECT{12, 354, 110, 372});
    m_pType = AddControl<CComboBox>(TOOL_IDC_YOUGO_TYPE, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, "",
                                    RECT{112, 350, 260, 374});
    // The count label, the progress bar and the count start hidden; updateControls shows them for
    // the length of a run.
    m_pCountLabel = AddControl<CStatic>(TOOL_IDC_YOUGO_COUNT_LABEL, 0, J("文番号：").c_str(), RECT{276, 354, 336, 372});
    m_pProgress = AddControl<CProgressCtrl>(TOOL_IDC_YOUGO_PROGRESS, 0, "", RECT{338, 352, 520, 372});
    m_pCount = AddControl<CStatic>(TOOL_IDC_YOUGO_COUNT, 0, "", RECT{526, 354, 620, 372});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("抽出(&E)").c_str(), RECT{12, 388, 112, 416});
    AddControl<CButton>(TOOL_IDC_YOUGO_EXPORT, WS_VISIBLE | WS_TABSTOP, J("テキスト出力(&T)").c_str(),
                        RECT{120, 388, 250, 416});
    AddControl<CButton>(TOOL_IDC_YOUGO_BOOKMARK, WS_VISIBLE | WS_TABSTOP, J("ブックマーク(&B)").c_str(),
                        RECT{258, 388, 388, 416});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる").c_str(), RECT{520, 388, 620, 416});
}

BOOL CtoolYougoExtractDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const char* t : kTypes)
        m_pType->AddString(J(t).c_str());
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RECT client{};
    m_pList->GetClientRect(&client);
    const int width = client.right - client.left;
    for (int i = 0; i < COL_COUNT; ++i)
        m_pList->InsertColumn(i, J(kColumns[i].title).c_str(), kColumns[i].format, width * kColumns[i].share / 48);
    CcmdPane* pane = m_cmd->GetActiveEdit();
    if (CDocument* doc = pane ? pane->GetDocument() : nullptr)
        m_pTitle->SetWindowText(doc->GetTitle().GetString());
    // The range takes a short, so the upper end is held at 32767; a document of 40000 sentences
    // would otherwise wrap to a negative limit.
    if (pane && pane->GetModel())
        m_pProgress->SetRange(0, short(std::min(sentenceCount(), 32767)));
    // The dictionary list is taken once, here; the steps look up IDs and names in m_dicts and do
    // not go back to the document parameters.
    if (CdataDocParam* doc = CcmdBase::GetDocParam(m_cmd->GetTargetFrame())) {
        m_dicts = doc->m_dictInfo.m_dictList;
        m_bHaveDicts = true;
        if (CdataAppParam* app = CcmdHost::Get()->GetAppParam())
            app->GetDialogInt(kSettingsKey, "ExtractType", &m_nExtractType, 0);
    }
    // A stored setting may hold a number; one outside the types falls back to 0, all candidates,
    // before it selects a combo entry.
    if (m_nExtractType < 0 || m_nExtractType > YOUGO_NO_TRANSLATION)
        m_nExtractType = 0;
    m_pType->SetCurSel(m_nExtractType);
    updateControls();
    return TRUE;
}

int CtoolYougoExtractDlg::sentenceCount() const
{
    CcmdPane* pane = m_cmd->GetActiveEdit();
    return pane ? pane->GetSentenceCount() : 0;
}

void CtoolYougoExtractDlg::refreshCount()
{
    CString text;
    text.Format("%d / %d", m_nCounter, sentenceCount());
    m_pCount->SetWindowText(text.GetString());
}

// Derives the state of the controls from m_bRunning and the record count, so it has to be called
// after either changes. Closing and the type are locked during a run; export and bookmark need a
// stopped run with at least one record.
void CtoolYougoExtractDlg::updateControls()
{
    const bool records = m_records.GetSize() > 0;
    if (CWnd* start = GetDlgItem(IDOK))
        start->SetWindowText(J(m_bRunning ? "中止(&E)" : "抽出(&E)").c_str());
    for (CWnd* w : std::initializer_list<CWnd*>{m_pProgress, m_pCount, m_pCountLabel})
        w->ShowWindow(m_bRunning ? SW_SHOW : SW_HIDE);
    if (m_bRunning)
        refreshCount();
    // The bookmark button has a further condition: the host must offer the bookmark dialog.
    for (UINT id : {UINT(TOOL_IDC_YOUGO_EXPORT), UINT(TOOL_IDC_YOUGO_BOOKMARK)})
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(!m_bRunning && records &&
                            (id == TOOL_IDC_YOUGO_EXPORT || CcmdHost::Get()->HasYougoBookmarkDialog()));
    for (UINT id : {UINT(IDCANCEL), UINT(TOOL_IDC_YOUGO_TYPE), UINT(TOOL_IDC_YOUGO_TYPE_LABEL)})
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(!m_bRunning);
}

void CtoolYougoExtractDlg::OnStartStop()
{
    // The type is read once at the start and its combo box is disabled during the run, so one
    // filter applies to the whole result. GetCurSel gives -1 without a selection, which becomes 0.
    m_nExtractType = std::max(0, m_pType->GetCurSel());
    m_bRunning = !m_bRunning;
    if (m_bRunning) {
        // The counter names the sentence last begun. extractStep increments it before use, so 0
        // makes the first tick read sentence 1.
        m_nCounter = 0;
        m_strError.Empty();
        m_pProgress->SetPos(0);
        m_records.RemoveAll();
        m_pList->DeleteAllItems();
        SetTimer(kStepTimer, kStepMs);
        m_bTimer = true;
        updateControls();
    } else {
        KillTimer(kStepTimer);
        m_bTimer = false;
        // A stop by the user carries no error; finish tells it from a completed run by the
        // counter. A stop after the last sentence was handled but before the closing tick
        // therefore reports completion.
        finish(0);
    }
}

BOOL CtoolYougoExtractDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_TIMER && wParam == kStepTimer) {
        int error = 0;
        const int next = m_bRunning ? extractStep(&error) : 0;
        if (next == 0 || !m_bRunning) {
            // The timer goes before finish puts up its message: a message box runs its own message
            // loop, and a tick arriving there would start another step.
            KillTimer(kStepTimer);
            m_bTimer = false;
            if (m_bRunning)
                finish(error);
        }
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CtoolYougoExtractDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDOK: OnStartStop(); return TRUE;
    case TOOL_IDC_YOUGO_EXPORT: OnExport(); return TRUE;
    case TOOL_IDC_YOUGO_BOOKMARK: OnBookmark(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CtoolYougoExtractDlg::OnBookmark()
{
    if (m_bRunning || m_records.GetSize() == 0)
        return;
    // One entry per recorded position, in record order: a sentence with two listed terms can
    // appear twice, and the numbers are not sorted here.
    std::vector<int> sentences;
    for (int i = 0; i < m_records.GetSize(); ++i)
        for (const CyougoExtractPos& pos : m_records.GetAt(i).m_positions)
            if (pos.m_nSentence >= 1)
                sentences.push_back(pos.m_nSentence);
    CcmdHost::Get()->DoYougoBookmarkDialog(this, sentences);
}

void CtoolYougoExtractDlg::OnCancel()
{
    // Esc while running stops first: the dialog closes only when stopped.
    if (m_bRunning)
        return;
    // The type is saved on closing, so a choice made after the last run is kept as well.
    m_nExtractType = std::max(0, m_pType->GetCurSel());
    if (CdataAppParam* app = CcmdHost::Get()->GetAppParam())
        app->WriteDialogInt(kSettingsKey, "ExtractType", m_nExtractType);
    if (m_bTimer)
        KillTimer(kStepTimer);
    CDialog::OnCancel();
}

// Fills s from the model; false only when there is no pane or model. A sentence without
// translation info still succeeds, with infoLength 0 and zeroed phrase tables.
bool CtoolYougoExtractDlg::readSentence(int sentence, Sentence* s) const
{
    CcmdPane* pane = m_cmd->GetActiveEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!model)
        return false;
    // One byte more than the size passed on, so a terminator remains after a text that fills the
    // buffer.
    std::vector<char> buffer(kTextBytes + 1, '\0');
    s->number = sentence;
    model->GetPlainText(sentence, 1, buffer.data(), kTextBytes, 1);
    s->translation = buffer.data();
    // Cleared between the two reads, so that a source read which writes nothing gives an empty
    // string and not the translation again.
    buffer[0] = '\0';
    model->GetPlainText(sentence, 0, buffer.data(), kTextBytes, 1);
    s->source = buffer.data();
    s->info.assign(kInfoBytes, 0);
    s->sourcePhrases.assign(kPhraseShorts, 0);
    s->translationPhrases.assign(kPhraseShorts, 0);
    s->infoLength = 0;
    // A negative offset means the sentence has no info; the zeroes set above then stand.
    if (model->GetInfoOffset(sentence, 1) >= 0)
        model->GetTranslateInfo(sentence, 1, &s->infoLength, s->info.data(), kInfoBytes, s->sourcePhrases.data(),
                                s->translationPhrases.data());
    return true;
}

// Prepares the request that hands the sentence back to the engine. It refuses info of a length
// outside 1 to 64000, and phrase tables whose counts differ or lie outside 0 to 32. After a
// refusal p is untouched, the restore is left out, and addOccurrence does without the engine's own
// equivalents.
bool CtoolYougoExtractDlg::restoreRequest(const Sentence& s, CengineAccessParam* p)
{
    const int org = s.sourcePhrases[0], trs = s.translationPhrases[0];
    if (s.infoLength < 1 || s.infoLength > kInfoBytes || org != trs || org < 0 || org > 32)
        return false;
    p->SetEquivText(s.source.c_str(), s.translation.c_str());
    p->SetEquivTranslateInfo(s.info.data(), s.infoLength);
    // Only the used part of each table is sent: 5 phrases make 16 shorts, 32 bytes, and the limit
    // of 32 phrases makes 194 bytes.
    p->SetEquivPhraseOrg(s.sourcePhrases.data(), phraseBytes(s.sourcePhrases));
    p->SetEquivPhraseTrs(s.translationPhrases.data(), phraseBytes(s.translationPhrases));
    return true;
}

int CtoolYougoExtractDlg::extractStep(int* error)
{
    *error = 0;
    // Pane, engine and model are fetched anew on each tick, since the active window can change
    // between ticks. If one is gone, the run ends with *error still 0.
    CcmdPane* pane = m_cmd->GetActiveEdit();
    CengineAccessBase* engine = m_cmd->GetEngineAccess();
    if (!m_cmd->GetTargetFrame() || !pane || !engine || !pane->GetModel())
        return 0;
    // With 10 sentences the eleventh tick ends the run, leaving the counter at 11; this is why
    // finish tests for "at least" the count.
    if (++m_nCounter > sentenceCount())
        return 0;
    m_pProgress->SetPos(m_nCounter);
    refreshCount();

    Sentence s;
    if (!readSentence(m_nCounter, &s))
        return 1;
    // A source that is empty or holds just spaces and tabs is passed over without an engine
    // request, and the run goes on.
    const size_t text = s.source.find_first_not_of(" \t");
    if (text == std::string::npos)
        return 1;
    {
        std::vector<char> visible(kTextBytes + 1, '\0');
        // Skipped only if both signs agree: no positive result and an empty buffer.
        if (pane->GetModel()->GetVisibleText(m_nCounter, visible.data(), 1) <= 0 && !visible[0])
            return 1;
    }
    // The ID string limits both the search and the guess to the term lists. Without it neither
    // request can be made, so the whole run ends.
    const CString ids = m_dicts.CreateYougoDicIDs();
    if (ids.IsEmpty()) {
        m_strError = J("用語週の辞書ID文字列の生成に失敗しました。").c_str();
        *error = -1;
        return 0;
    }
    CmsgApi* msg = CcmdBase::GetMsgApi();
    CengineAccessParam search;
    search.SetSentenceSearchDictionary(s.source.c_str(), ids.GetString(), 0);
    CengineAccessParam guess;
    guess.SetGuessAllEquiv(s.source.c_str(), s.translation.c_str(), s.infoLength >= 1 ? s.info.data() : nullptr,
                           s.infoLength, ids.GetString(), 0);
    // The guess makes its sentence the engine's; the sentence's own state goes back.
    CengineAccessParam restore;
    const bool restorable = restoreRequest(s, &restore);
    int codes[3] = {};
    // The result is a set of bits: 1 the search succeeded, 2 the guess, 4 the restore. codes holds
    // the error codes in the same order.
    const int done = EngineTermStep(engine, &search, &guess, restorable ? &restore : nullptr, codes);
    if (!(done & 1)) {
        // A failure with code 0 is reported as -1, because finish takes an error of 0 to mean that
        // nothing failed.
        m_strError = msg ? msg->LoadString(41201) : CString();
        *error = codes[0] ? codes[0] : -1;
    } else if (!(done & 2)) {
        m_strError = msg ? msg->LoadString(41202) : CString();
        *error = codes[1] ? codes[1] : -1;
    }
    // A restore that was left out or failed is not an error: the terms are still collected, and
    // only the comparison with the engine's own equivalent is dropped.
    const bool engineSentence = restorable && (done & 4);
    if (*error)
        return 0;
    collect(engine, s, search, guess, engineSentence);
    return 1;
}

// The two bytes are a packed dictionary code. An ID of 0 or below, or one that m_dicts does not
// hold, counts as no term list.
bool CtoolYougoExtractDlg::isYougo(const char code[2])
{
    const int id = enginewire::decodeDictCode(code[0], code[1]);
    const CengineAccessDataDict* d = id > 0 ? m_dicts.GetAtByID(id) : nullptr;
    return d && d->IsYougo();
}

// Joins the two answers: each guessed entry is compared with each hit, and a pair with the same
// source makes an occurrence. The hit supplies word, part of speech and translation; the guess
// supplies the place in the body text. One guess can match several hits and so give several terms.
void CtoolYougoExtractDlg::collect(CengineAccessBase* engine, const Sentence& s, const CengineAccessParam& search,
                                   const CengineAccessParam& guess, bool engineSentence)
{
    int nGuess = 0, nHit = 0;
    const BYTE* guesses = guess.GetEquivArray(&nGuess);
    const BYTE* hits = search.GetEquivArray(&nHit);
    if (nGuess <= 0 || nHit <= 0)
        return;
    // The hits' texts, in their order.
    std::vector<std::vector<std::string>> texts;
    const char* text = search.GetDictionaryText();
    // The texts lie one after another, each ended by a NUL, one per hit: for "ab" and "c" the
    // offsets are 0 and 3. When the block runs out early, the remaining hits get an empty token
    // list, which keeps texts[h] belonging to hit h.
    for (int i = 0, at = 0; i < nHit; ++i) {
        if (at >= search.GetDictionaryTextSize()) {
            texts.emplace_back();
            continue;
        }
        texts.push_back(CmdTermTokens(text + at));
        at += int(std::strlen(text + at)) + 1;
    }
    for (int g = 0; g < nGuess; ++g) {
        const BYTE* ge = guesses + g * kEntryBytes;
        for (int h = 0; h < nHit; ++h) {
            const BYTE* he = hits + h * kEntryBytes;
            if (!CmdTermSameSource(ge, he) || texts[size_t(h)].empty())
                continue;
            const std::vector<std::string>& t = texts[size_t(h)];
            CyougoExtractRecord term;
            // Token order is word, part of speech, translation; the last two may be absent and
            // become empty.
            term.m_strWord = t[0].c_str();
            term.m_strHinshi = t.size() > 1 ? t[1].c_str() : "";
            term.m_strTranslation = t.size() > 2 ? t[2].c_str() : "";
            // The body translation: the guess's translation range, when it lies in the translation.
            const int n = word16(ge, 3);
            // Word 3 of an entry is a count n, and the translation range follows n pairs that
            // begin at word 5. With n = 2 its start is word 9 and its length word 10. The limit of
            // 9 keeps the reads at word 24 or below.
            if (word16(ge, 4) != 0 && n <= 9) {
                const int start = word16(ge, 5 + 2 * n), length = word16(ge, 6 + 2 * n);
                // Start and length count bytes of the translation. Without the check a start past
                // the end would make substr throw; a rejected range leaves the body translation
                // empty, which is listed as no translation.
                if (length > 0 && size_t(start) + size_t(length) <= s.translation.size())
                    term.m_strBodyTranslation = s.translation.substr(size_t(start), size_t(length)).c_str();
            }
            bool created = false;
            const int index = addOccurrence(engine, s, term, ge, he, engineSentence, &created);
            if (index < 0)
                continue;
            const CyougoExtractRecord& r = m_records.GetAt(index);
            if (created) {
                // A list row has the same index as its record, which the later frequency update
                // depends on; rows must not be sorted or removed separately.
                m_pList->InsertItem(index, r.m_strWord.GetString());
                m_pList->SetItemText(index, COL_TRANSLATION, r.m_strTranslation.GetString());
                m_pList->SetItemText(index, COL_HINSHI, r.m_strHinshi.GetString());
                // The dictionary shown is the one the hit came from, while m_strDictID may come
                // from the guess. A dictionary that is not a term list leaves the cell empty.
                const int hitId = enginewire::decodeDictCode(char(he[4]), char(he[5]));
                const CengineAccessDataDict* d = hitId > 0 ? m_dicts.GetAtByID(hitId) : nullptr;
                m_pList->SetItemText(index, COL_DICT, d && d->IsYougo() ? d->GetDictName().GetString() : "");
                m_pList->SetItemText(index, COL_BODY, r.m_strBodyTranslation.IsEmpty()
                                                          ? J("<訳語なし>").c_str()
                                                          : r.m_strBodyTranslation.GetString());
                m_pList->SetItemText(index, COL_MARK, r.m_strMark.GetString());
            }
            CString freq;
            // Updated for repeated terms too, so the column shows the number of positions recorded
            // so far.
            freq.Format("%d", int(r.m_positions.size()));
            m_pList->SetItemText(index, COL_FREQ, freq.GetString());
        }
    }
}

// Completes the term with its dictionary code and mark, applies the extraction type, and records
// the position. Returns the record's index, or -1 when the type filters it out; *created tells the
// caller whether a new row is due.
int CtoolYougoExtractDlg::addOccurrence(CengineAccessBase* engine, const Sentence& s, const CyougoExtractRecord& term,
                                        const BYTE* guessEntry, const BYTE* hitEntry, bool engineSentence,
                                        bool* created)
{
    const char guessCode[2] = {char(guessEntry[4]), char(guessEntry[5])};
    const bool fromYougo = isYougo(guessCode);
    CyougoExtractRecord r = term;
    // The guess's code wins when it names a term list; otherwise the hit's code, at the same bytes
    // 4 and 5, is used.
    const char* code = fromYougo ? guessCode : reinterpret_cast<const char*>(hitEntry + 4);
    // The code is two bytes without a terminator, so the length must be given.
    r.m_strDictID = std::string(code, 2).c_str();

    CString engineWord, engineHinshi;
    // The engine's own equivalent counts only when it holds this sentence.
    if (!r.m_strBodyTranslation.IsEmpty() && engineSentence) {
        CengineAccessParam eq;
        // Word 5 of the guess, the start of its first range, is the position at which the engine
        // is asked for its word number.
        eq.SetEquivWhichStart(0, word16(guessEntry, 5));
        int wordNo = -1;
        // Three requests in a row: the word number at that position, then its parts of speech,
        // then its words, taking the first entry of each list. A request that fails or returns an
        // empty list leaves its string empty, and the mark is worked out from what is there.
        if (engine->Request(eRequestTypeGetEquiv, &eq) && eq.GetEquiv(nullptr, &wordNo) && wordNo >= 0) {
            CengineAccessParam list;
            list.SetWord(wordNo, 0);
            if (engine->Request(eRequestTypeGetHinshiList, &list) && list.GetWordList().GetCount() > 0)
                engineHinshi = list.GetWordList().GetAt(0)->GetWord();
            list.SetWord(wordNo, 0);
            if (engine->Request(eRequestTypeGetWordList, &list) && list.GetWordList().GetCount() > 0)
                engineWord = list.GetWordList().GetAt(0)->GetWord();
        }
    }
    CcmdPane* pane = m_cmd->GetActiveEdit();
    const bool je = pane && !pane->IsEJ();
    r.m_strMark = YougoMark(r.m_strBodyTranslation, r.m_strTranslation, r.m_strHinshi, engineWord, engineHinshi, je);
    // The filter needs the mark, so it comes after the engine requests but before Add; a term it
    // rejects leaves no record and no position.
    if (!YougoListed(m_nExtractType, fromYougo, r.m_strBodyTranslation, r.m_strMark))
        return -1;
    CyougoExtractPos pos;
    pos.m_nSentence = s.number;
    // The copy begins at byte 6, the count word, so the range pairs after it stay readable by that
    // count.
    std::memcpy(pos.m_range.data(), guessEntry + 6, pos.m_range.size());
    return m_records.Add(r, pos, created);
}

void CtoolYougoExtractDlg::finish(int error)
{
    CmsgApi* msg = CcmdBase::GetMsgApi();
    // A step that failed on the last sentence is a failure, not a completion.
    if (msg) {
        // The messages tell three ends apart: no error with the counter at the count is
        // completion, no error before that is an interruption, and an error shows m_strError or,
        // if that is empty, a general text.
        if (!error && m_nCounter >= sentenceCount())
            msg->Display(MSGSTYLE_BOX_INFO, "%s", J("用語の抽出が完了しました。").c_str());
        else if (!error)
            msg->Display(MSGSTYLE_BOX_ERROR, "%s", J("用語抽出が中断されました。").c_str());
        else if (!m_strError.IsEmpty())
            msg->Display(MSGSTYLE_BOX_ERROR, "%s", m_strError.GetString());
        else
            msg->Display(MSGSTYLE_BOX_ERROR, "%s", J("用語抽出を中断しました。").c_str());
    }
    m_bRunning = FALSE;
    updateControls();
}

BOOL CtoolYougoExtractDlg::WriteExport(const char* path, CString* reason) const
{
    const std::string os = platform::toOsPath(path ? path : "");
    // Exclusive: the file is made afresh (the save dialog asked before an overwrite).
    std::remove(os.c_str());
    // Binary mode writes the "\r\n" below unchanged. If the old file could not be removed, the
    // exclusive open fails and its reason is reported.
    FILE* f = std::fopen(os.c_str(), "wbx");
    if (!f) {
        if (reason)
            *reason = std::strerror(errno);
        return FALSE;
    }
    std::string out;
    for (int c = 0; c < COL_COUNT; ++c) {
        if (c)
            out += '\t';
        out += J(kColumns[c].title);
    }
    out += "\r\n";
    // The rows come from the list control, not from m_records, so the file holds exactly the
    // displayed text, including the mark for a missing translation.
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        for (int c = 0; c < COL_COUNT; ++c) {
            if (c)
                out += '\t';
            out += m_pList->GetItemText(row, c).GetString();
        }
        out += "\r\n";
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // errno is kept before fclose can overwrite it. A failed write reports this value; if only
    // fclose fails, as when the buffered rest cannot be written, the errno of fclose is reported.
    const int err = errno;
    if (std::fclose(f) != 0 || !ok) {
        if (reason)
            *reason = std::strerror(ok ? errno : err);
        return FALSE;
    }
    return TRUE;
}

void CtoolYougoExtractDlg::OnExport()
{
    CcmdPane* pane = m_cmd->GetActiveEdit();
    CDocument* doc = pane ? pane->GetDocument() : nullptr;
    const CString name = ExportName(doc ? doc->GetTitle() : CString());
    CFileDialog dialog(FALSE, ".tsv", name.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       J("テキスト ファイル (タブ区切り)(*.TSV *.TXT) |*.tsv;*.txt|").c_str(), this);
    dialog.m_ofn.strTitle = J("テキスト出力").c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    CString reason;
    // The question about opening the file is reached only after a complete write; on failure the
    // system's reason is shown and nothing is opened.
    if (!WriteExport(path.GetString(), &reason)) {
        AfxMessageBox((J("テキスト出力時にエラーが発生しました。\n") + reason.GetString()).c_str(), MB_OK);
        return;
    }
    CmsgApi* msg = CcmdBase::GetMsgApi();
    if (msg && msg->Display(MSGSTYLE_QUESTION, J("テキスト出力が完了しました。\r\n%s をメモ帳で開きますか?").c_str(),
                            path.GetString())
                   == MSGRESULT_YES)
        CcmdHost::Get()->OpenEditor(path.GetString());
}
