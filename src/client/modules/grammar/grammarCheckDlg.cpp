// The English check dialog and its sub-dialogs, and the error loop of one
// sentence that shows the dialog for each error whose rule is on.
#include "grammarCheckDlg.h"

#include "grammarGcRun.h"

#include "platform/shell.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QFontDatabase>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The dialog's bottom edge: the marker's. The buttons below it act through
// their access keys only.
constexpr int kCutAt = 338;

// Cuts the dialog at the marker and places it centred across the screen, four
// caption heights below the top of the view it checks.
void placeDialog(QWidget* dialog, HWND view)
{
    // The width comes from adjustSize, so that call has to precede setFixedSize, which then
    // freezes the width and replaces the height with the cut.
    if (!dialog)
        return;
    dialog->adjustSize();
    dialog->setFixedSize(dialog->width(), kCutAt);
    const QRect screen = dialog->screen() ? dialog->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Centres and then rounds to the nearest multiple of 8. On a screen 1920 wide with a dialog
    // 540 wide, the centre is 690, and (690 + 4) / 8 * 8 gives 688. The screen's own left edge is
    // added only at the move, so other monitors work too.
    const int left = ((screen.width() - dialog->width()) / 2 + 4) / 8 * 8;
    // Used when the view has no widget to measure from.
    int top = screen.top() + 40;
    if (CWnd* owner = CWnd::FromHandle(view); owner && owner->widget())
        top = owner->widget()->mapToGlobal(QPoint(0, 0)).y() +
              4 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    dialog->move(screen.left() + left, top);
}

// The span the dialog marks: the sentence, the proposed deletion or the error.
std::pair<int, int> errorSpan(const GcErrorRecord& e, int sentenceLength)
{
    // The order of the tests matters: a record marked for the whole sentence wins over a proposed
    // deletion, and the plain error span is what remains. The second value is a length, not an end
    // position.
    if (e.wholeSentence)
        return {0, sentenceLength};
    if (e.proposeDelete)
        return {e.deleteStart, e.deleteLength};
    return {e.start, e.length};
}

// Cuts a piece out of s without ever throwing: start is held inside the string first, then length
// is held to what follows it. For a string of 10 bytes, start 8 and length 5 give the last 2
// bytes; a start past the end or a negative length gives an empty string.
std::string clip(const std::string& s, int start, int length)
{
    const int size = static_cast<int>(s.size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    return s.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

}  // namespace

// Keeps the error pointer without taking ownership. The record must outlive the dialog, because
// the handlers read its span and write its action field, which tells what the user did: 1
// replaced, 2 skipped, 3 edited by hand.
CgrammarCheckDlg::CgrammarCheckDlg(GcErrorRecord* error, const std::string& partOfSpeech, CWnd* pParent)
    : CDialog(GC_IDD_CHECK, pParent), m_pError(error), m_strPartOfSpeech(partOfSpeech)
{
}

void CgrammarCheckDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("原文(&S)").c_str(), RECT{8, 8, 420, 26});
    AddControl<CEdit>(GC_IDC_SENTENCE, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, nullptr,
                      RECT{8, 28, 420, 112});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("エラー情報(&M)").c_str(), RECT{8, 120, 420, 138});
    AddControl<CEdit>(GC_IDC_MESSAGE, WS_VISIBLE | ES_MULTILINE | ES_READONLY, nullptr,
                      RECT{8, 140, 420, 236});
    AddControl<CStatic>(GC_IDC_LIST_LABEL, WS_VISIBLE, J("候補リスト(&L)").c_str(), RECT{8, 244, 420, 262});
    AddControl<CListBox>(GC_IDC_LIST, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, nullptr, RECT{8, 264, 420, 332});
    const std::pair<UINT, const char*> buttons[] = {{GC_IDC_REPLACE, "置換(&A)"},
                                                    {GC_IDC_DELETE, "削除(&D)"},
                                                    {GC_IDC_IGNORE, "無視(&P)"},
                                                    {GC_IDC_SKIP, "スキップ(&I)"},
                                                    {GC_IDC_STOP, "中止(&T)"}};
    // Each button is 28 high and 34 below the one before, so the tops run 28, 62, 96, 130, 164.
    int y = 28;
    for (auto [id, text] : buttons) {
        AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP | (id == GC_IDC_REPLACE ? BS_DEFPUSHBUTTON : 0), J(text).c_str(),
                            RECT{432, y, 532, y + 28});
        y += 34;
    }
    // Reached by their access keys only: no room is given to them.
    const std::pair<UINT, const char*> hidden[] = {{GC_IDC_EXPLAIN, "&Explain"},
                                                   {GC_IDC_RULE_STATUS, "&Rule Status"},
                                                   {GC_IDC_PART_OF_SPEECH, "Part &of Speech"},
                                                   {GC_IDC_SKIP_SENTENCE, "S&kip Sentence"}};
    // The top edge is kCutAt + 2, which is 340, below the height of 338 that placeDialog fixes.
    // Raising kCutAt moves these buttons down with it, so they stay out of sight.
    int x = 8;
    for (auto [id, text] : hidden) {
        AddControl<CButton>(id, WS_VISIBLE, text, RECT{x, kCutAt + 2, x + 6, kCutAt + 8});
        x += 8;
    }
    AddControl<CStatic>(GC_IDC_MARKER, 0, nullptr, RECT{8, kCutAt - 1, 532, kCutAt});
}

void CgrammarCheckDlg::enable(UINT id, BOOL on)
{
    if (CWnd* w = GetDlgItem(static_cast<int>(id)))
        w->EnableWindow(on);
}

std::string CgrammarCheckDlg::boxText() const
{
    CString text;
    if (CEdit* b = box())
        b->GetWindowText(text);
    // The box shows line ends as CR LF; the sentence keeps its own.
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Fills the box from code. The flag is up only during SetWindowText, so that a change notice
// raised by it is ignored in onSentenceChange; without the flag, filling the box would count as a
// hand edit and empty the candidate list.
void CgrammarCheckDlg::setBoxText(const std::string& text)
{
    m_bSetting = true;
    if (CEdit* b = box())
        b->SetWindowText(text.c_str());
    m_bSetting = false;
}

// Prepares the dialog for one error: the sentence with its span selected, the message, the
// candidates and the buttons that apply. It returns FALSE because the focus was already given to
// the sentence box, and TRUE would let the dialog choose a control itself.
BOOL CgrammarCheckDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("英文チェック").c_str());
    DgcModule& m = GcModule();
    GcErrorRecord& e = *m_pError;
    // Off by default; fillList, called further down, turns it on when there is something to
    // replace with.
    enable(GC_IDC_REPLACE, FALSE);
    // After an edit the checker was run again on the edited text, so the record's offsets refer to
    // that text and no longer to the original sentence.
    m_strShown = m.edited ? m.editText : m.sentence;
    setBoxText(m_strShown);
    const auto [start, length] = errorSpan(e, static_cast<int>(m_strShown.size()));
    if (CEdit* b = box()) {
        b->SetSel(start, start + length);
        b->SetFocus();
    }
    GcMessageBlock message;
    message.kind = GC_MSG_LONG;
    if (GcLib().Gmessage(1, &e, &message, m.user.get()) != 0) {
        EndDialog(GC_DLG_FAILED);
        return FALSE;
    }
    if (CWnd* w = GetDlgItem(GC_IDC_MESSAGE))
        w->SetWindowText(GcFormatMessage(message.message, message.longText).c_str());
    // The second call on the same block comes after the text has been put into the window, so
    // nothing here reads the block's strings afterwards.
    GcLib().Gmessage(2, &e, &message, m.user.get());
    enable(GC_IDC_EXPLAIN, e.hasExplanation != 0);
    BOOL ignore = FALSE;
    // Ignore adds the word to the personal dictionary, so it is offered only for an error flagged
    // as addable whose word the library does not already report as known. The word is cut to 32
    // bytes to fit the buffer with its terminator.
    if (e.flags & GC_ERR_ADDABLE) {
        char word[33] = {};
        std::snprintf(word, sizeof word, "%s", clip(m_strShown, e.start, e.length).c_str());
        ignore = GcLib().SpellAlternatives(word, nullptr, nullptr, nullptr, 1, 0, m.user.get()) != GC_ALT_KNOWN;
    }
    enable(GC_IDC_IGNORE, ignore);
    fillList();
    enable(GC_IDC_DELETE, e.proposeDelete != 0);
    // GcErrorLoop passes an empty text when it has no tags to show, and the button then stays off.
    enable(GC_IDC_PART_OF_SPEECH, m.lastGcs != 3 && !m_strPartOfSpeech.empty());
    // Arial 9 points for the texts the user reads and edits: the sentence,
    // the message and the candidates.
    LOGFONT log;
    // A negative height asks for the character height rather than the cell height. The 36 is half
    // of 72, for rounding: at 120 dpi, 9 * 120 + 36 is 1116, and dividing by 72 gives 15.
    log.lfHeight = -(9 * (widget() ? widget()->logicalDpiY() : 96) + 36) / 72;
    log.lfWeight = 400;
    log.lfCharSet = SHIFTJIS_CHARSET;
    std::snprintf(log.lfFaceName, sizeof log.lfFaceName, "Arial");
    if (m_font.CreateFontIndirect(&log)) {
        for (int id : {GC_IDC_SENTENCE, GC_IDC_MESSAGE})
            if (CWnd* w = GetDlgItem(id); w && w->widget())
                w->widget()->setFont(m_font.qfont());
        if (CListBox* l = list())
            l->SetFont(&m_font);
    }
    placeDialog(widget(), m.view);
    return FALSE;
}

// Fills the candidate list from one of three sources: the replacements the rule brought, the
// spelling alternatives for the marked word, or nothing. It also settles the Replace button and
// m_nAlternatives, which onReplace relies on to know whether the selected row is a real candidate.
void CgrammarCheckDlg::fillList()
{
    DgcModule& m = GcModule();
    GcErrorRecord& e = *m_pError;
    CListBox* l = list();
    if (!l)
        return;
    l->ResetContent();
    m_nAlternatives = 0;
    const bool spelling = (e.flags & GC_ERR_SPELLING) != 0;
    if (e.replacementCount > 0 && e.replacements) {
        enable(GC_IDC_REPLACE, TRUE);
        // A single replacement is the whole string at replacements. With several,
        // replacementOffset gives where each starts in that same buffer: offsets 0 and 5 mean one
        // text at the start and another five bytes on.
        for (int i = 0; i < e.replacementCount && i < GC_MAX_REPLACEMENTS; ++i)
            l->AddString(e.replacementCount == 1 ? e.replacements : e.replacements + e.replacementOffset[i]);
    } else if (spelling) {
        enable(GC_IDC_REPLACE, TRUE);
        char word[33] = {};
        std::snprintf(word, sizeof word, "%s", clip(m_strShown, e.start, e.length).c_str());
        const char* text = nullptr;
        const int16_t* offsets = nullptr;
        int16_t count = 0;
        const int found = GcLib().SpellAlternatives(word, &text, &offsets, &count, 0, 0, m.user.get());
        GcLib().SpellAlternatives(word, nullptr, nullptr, nullptr, 2, 0, m.user.get());
        if (found == GC_ALT_FOUND && text && offsets)
            for (int i = 0; offsets[i] != GC_ALT_END && i < 64; ++i)
                l->AddString(text + offsets[i]);
        // A misspelt word without alternatives leaves nothing to choose, so Replace, switched on
        // above, goes off again. Typing in the sentence box can still bring it back as Edit.
        if (l->GetCount() == 0) {
            enable(GC_IDC_REPLACE, FALSE);
            enable(GC_IDC_LIST, FALSE);
        }
    } else {
        enable(GC_IDC_LIST, FALSE);
        // The empty row is no candidate: it is not selected and m_nAlternatives stays 0, so
        // onReplace cannot put an empty text in place of the error.
        l->AddString("");
    }
    if (l->GetCount() > 0 && (e.replacementCount > 0 || spelling))
        l->SetCurSel(0);
    m_nAlternatives = e.replacementCount > 0 || spelling ? l->GetCount() : 0;
}

// Turns the dialog from choosing a candidate to editing by hand at the first change the user
// types. Changes made by setBoxText or while Replace or Delete is at work do not count. Later
// keystrokes find m_bHandEdit set and do nothing more.
void CgrammarCheckDlg::onSentenceChange()
{
    if (m_bSetting || m_bReplacePressed || m_bDeletePressed)
        return;
    if (!m_bHandEdit) {
        m_bHandEdit = true;
        if (CWnd* b = GetDlgItem(GC_IDC_REPLACE)) {
            b->SetWindowText(J("編集(&A)").c_str());
            b->EnableWindow(TRUE);
        }
        // The candidates and the other actions belong to the error's span in the text as first
        // shown, and typing may have moved or removed that span.
        if (CListBox* l = list())
            l->ResetContent();
        enable(GC_IDC_LIST, FALSE);
        enable(GC_IDC_DELETE, FALSE);
        enable(GC_IDC_IGNORE, FALSE);
        enable(GC_IDC_PART_OF_SPEECH, FALSE);
    }
}

// Ends the dialog through one of three ways. A selected candidate takes the place of the error's
// span, a hand edit sends the box's text as it stands, and with neither the dialog closes without
// touching the document. Enter, the button and a double-click on a candidate lead here.
void CgrammarCheckDlg::onReplace()
{
    // Set before the box is changed, so that onSentenceChange does not take the replacement for
    // typing.
    m_bReplacePressed = true;
    GcErrorRecord& e = *m_pError;
    bool used = false;
    if (!m_bReplaced && !m_bHandEdit) {
        CListBox* l = list();
        if (l && m_nAlternatives > 0 && l->GetCurSel() >= 0) {
            CString choice;
            l->GetText(l->GetCurSel(), choice);
            m_strListChoice = choice.GetString();
            std::string text = boxText();
            const int size = static_cast<int>(text.size());
            const int start = std::clamp(e.start, 0, size);
            // In "He go home" with start 3 and length 2, the choice "goes" gives "He goes home".
            // Both values are clamped because std::string::replace throws when the start lies past
            // the end.
            text.replace(static_cast<size_t>(start), static_cast<size_t>(std::clamp(e.length, 0, size - start)),
                         m_strListChoice);
            setBoxText(text);
            e.action = 1;
            used = true;
        }
    }
    if (m_bHandEdit)
        e.action = 3;
    if ((used || m_bReplaced || m_bHandEdit) && !GcApplyEdit(boxText())) {
        EndDialog(GC_DLG_FAILED);
        return;
    }
    EndDialog(GC_DLG_DONE);
}

// Deletes what is selected in the box now, not the span stored in the record. OnInitDialog
// selected the proposed span, so the two agree unless the user moved the selection. An empty
// selection removes nothing, yet the text still goes through GcApplyEdit and the sentence is
// checked again.
void CgrammarCheckDlg::onDelete()
{
    m_bDeletePressed = true;
    std::string text = boxText();
    const auto [a, b] = box() ? box()->selection() : std::pair<int, int>{0, 0};
    const int size = static_cast<int>(text.size());
    // Ordering the two ends makes the erase independent of which way the selection was made.
    const int from = std::clamp(std::min(a, b), 0, size), to = std::clamp(std::max(a, b), 0, size);
    text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    setBoxText(text);
    EndDialog(GcApplyEdit(text) ? GC_DLG_DONE : GC_DLG_FAILED);
}

// Adds the marked word to the personal dictionary. The dictionary is opened at the first use and
// dictOpen keeps it open for later errors, until PloverTermGc clears the flag. The result
// GC_DLG_FAILED does not stop the check: GcErrorLoop only compares the result with GC_DLG_AGAIN
// and otherwise moves on.
void CgrammarCheckDlg::onIgnore()
{
    DgcModule& m = GcModule();
    if (!m.dictOpen) {
        m.dict.reopen = 0;
        const int r = GcLib().PersonalDict(1, &m.dict, m.user.get());
        if (r != 0) {
            GcShowError(r == 1     ? "Insufficient memory to initialize Personal Dictionary"
                        : r == -16 ? "Personal Dictionary Not Implemented."
                                   : "Unable to initialize Personal Dictionary");
            EndDialog(GC_DLG_FAILED);
            return;
        }
        m.dictOpen = true;
        m.wordAdded = false;
    }
    // The limit 46 is the size of the buffer that PloverInitGc allocates for dict.word, so a
    // longer word is cut to 45 bytes. The two numbers must stay equal.
    std::snprintf(m.dict.word, 46, "%s", clip(m_strShown, m_pError->start, m_pError->length).c_str());
    if (GcLib().PersonalDict(2, &m.dict, m.user.get()) != 0)
        GcShowError(J("個人用辞書への単語の追加中にエラーが発生しました"));
    else
        m.wordAdded = true;
    EndDialog(GC_DLG_FAILED);
}

void CgrammarCheckDlg::onExplain()
{
    DgcModule& m = GcModule();
    GcMessageBlock message;
    message.kind = GC_MSG_EXPLAIN;
    if (GcLib().Gmessage(1, m_pError, &message, m.user.get()) != 0) {
        GcShowError(J("Gmessage() からエラーが返されました"));
        EndDialog(GC_DLG_FAILED);
        return;
    }
    // The explanation is cut into separate strings before the second Gmessage call, so the dialog
    // below does not depend on the message block.
    std::vector<std::string> lines = GcCutLines(message.explanation, 72);
    GcLib().Gmessage(2, m_pError, &message, m.user.get());
    CgrammarExplainDlg dlg(std::move(lines), this);
    dlg.DoModal();
}

// Sends each notification to its handler. Skip has no case here: its id is 2, the same as
// IDCANCEL, so it falls through to the base class and arrives in OnCancel.
BOOL CgrammarCheckDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == GC_IDC_SENTENCE && HIWORD(wParam) == EN_CHANGE) {
        onSentenceChange();
        return TRUE;
    }
    // A double-click on a candidate replaces with it, as Replace does.
    if (id == GC_IDC_LIST && HIWORD(wParam) == LBN_DBLCLK) {
        // A disabled Replace button means there is no candidate to use, and the double-click is
        // then swallowed.
        if (CWnd* replace = GetDlgItem(GC_IDC_REPLACE); replace && replace->IsWindowEnabled())
            onReplace();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case GC_IDC_REPLACE: onReplace(); return TRUE;
        case GC_IDC_DELETE: onDelete(); return TRUE;
        case GC_IDC_IGNORE: onIgnore(); return TRUE;
        case GC_IDC_SKIP_SENTENCE:
            // GcErrorLoop sees this flag once the dialog has closed and leaves the sentence's
            // remaining errors.
            GcModule().skipSentence = true;
            EndDialog(GC_DLG_DONE);
            return TRUE;
        case GC_IDC_STOP:
            // The flag is read after the dialog has closed, first by the error loop and then by
            // PloverCheckGc, which reports the run as stopped.
            PloverCancelFlag = 1;
            EndDialog(GC_DLG_DONE);
            return TRUE;
        case GC_IDC_EXPLAIN: onExplain(); return TRUE;
        case GC_IDC_RULE_STATUS: {
            CgrammarRuleDlg dlg(m_pError, this);
            dlg.DoModal();
            return TRUE;
        }
        case GC_IDC_PART_OF_SPEECH: {
            CgrammarPosDlg dlg(m_strPartOfSpeech, m_pParentWnd);
            dlg.DoModal();
            if (CWnd* w = GetDlgItem(GC_IDC_PART_OF_SPEECH))
                w->SetFocus();
            return TRUE;
        }
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Enter presses the default button, Replace.
void CgrammarCheckDlg::OnOK() { onReplace(); }

// Skip, also Esc: a hand edit is dropped and the error shown again.
void CgrammarCheckDlg::OnCancel()
{
    // GC_DLG_AGAIN makes GcErrorLoop build a new dialog for the same record. The typed text was
    // never passed to GcApplyEdit, so the new box shows the sentence as it was before the typing.
    if (m_bHandEdit) {
        EndDialog(GC_DLG_AGAIN);
        return;
    }
    m_pError->action = 2;
    EndDialog(GC_DLG_DONE);
}

LRESULT CgrammarCheckDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing the window stops the check, as Stop does.
    if (message == WM_CLOSE) {
        // The message is not passed on, because a dialog's default answer to WM_CLOSE is Cancel,
        // which here would only skip one error.
        PloverCancelFlag = 1;
        EndDialog(GC_DLG_DONE);
        return 0;
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

CgrammarExplainDlg::CgrammarExplainDlg(std::vector<std::string> lines, CWnd* pParent)
    : CDialog(GC_IDD_EXPLAIN, pParent), m_lines(std::move(lines))
{
}

void CgrammarExplainDlg::CreateControls()
{
    AddControl<CEdit>(GC_IDC_EXPLAIN_TEXT, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY, nullptr,
                      RECT{8, 8, 540, 220});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{360, 228, 446, 256});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{454, 228, 540, 256});
}

BOOL CgrammarExplainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Explain");
    std::string text;
    for (const std::string& line : m_lines)
        text += (text.empty() ? "" : "\r\n") + line;
    if (CWnd* w = GetDlgItem(GC_IDC_EXPLAIN_TEXT)) {
        w->SetWindowText(text.c_str());
        w->SetFocus();
    }
    return FALSE;
}

CgrammarPosDlg::CgrammarPosDlg(std::string text, CWnd* pParent)
    : CDialog(GC_IDD_PART_OF_SPEECH, pParent), m_text(std::move(text))
{
}

void CgrammarPosDlg::CreateControls()
{
    AddControl<CEdit>(GC_IDC_POS_TEXT, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY,
                      nullptr, RECT{8, 8, 600, 240});
    AddControl<CButton>(GC_IDC_POS_HELP, WS_VISIBLE | WS_TABSTOP, J("ヘルプ(&H)").c_str(), RECT{326, 248, 412, 276});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{420, 248, 506, 276});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{514, 248, 600, 276});
}

BOOL CgrammarPosDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Part of Speech");
    if (CWnd* w = GetDlgItem(GC_IDC_POS_TEXT)) {
        // The columns line up only in a fixed-pitch font.
        if (QWidget* q = w->widget())
            q->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        std::string text;
        // The edit control needs CR LF to break a line, so each LF gets a CR before it. The
        // incoming text is expected to hold bare LF.
        for (char c : m_text)
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        w->SetWindowText(text.c_str());
    }
    return TRUE;
}

BOOL CgrammarPosDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == GC_IDC_POS_HELP && HIWORD(wParam) == BN_CLICKED) {
        // The tags' help page beside the rule database.
        const std::string& rules = GcModule().ruleFilePath;
        // Takes the database's file name, 12 characters, off the end of the path and puts the
        // page's name there. This holds only while PloverInitGc ends ruleFilePath with that same
        // name.
        const std::string page = rules.substr(0, rules.size() - std::strlen("gen3mjpa.dat")) + "gpostagw.html";
        HtmlHelpA(GetSafeHwnd(), page.c_str(), HH_DISPLAY_TOC, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

CgrammarRuleDlg::CgrammarRuleDlg(GcErrorRecord* error, CWnd* pParent)
    : CDialog(GC_IDD_RULE_STATUS, pParent), m_pError(error)
{
}

void CgrammarRuleDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("規則:").c_str(), RECT{8, 8, 90, 26});
    AddControl<CStatic>(GC_IDC_RULE_NAME, WS_VISIBLE, nullptr, RECT{96, 8, 400, 26});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("種類:").c_str(), RECT{8, 32, 90, 50});
    AddControl<CStatic>(GC_IDC_RULE_TYPE, WS_VISIBLE, nullptr, RECT{96, 32, 400, 50});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("番号:").c_str(), RECT{8, 56, 90, 74});
    AddControl<CStatic>(GC_IDC_RULE_NUMBER1, WS_VISIBLE, nullptr, RECT{96, 56, 140, 74});
    AddControl<CStatic>(GC_IDC_RULE_NUMBER2, WS_VISIBLE, nullptr, RECT{146, 56, 190, 74});
    AddControl<CStatic>(GC_IDC_RULE_NUMBER3, WS_VISIBLE, nullptr, RECT{196, 56, 240, 74});
    AddControl<CButton>(GC_IDC_RULE_CURRENT, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("このチェックで使う(&C)").c_str(), RECT{8, 84, 400, 104});
    AddControl<CButton>(GC_IDC_RULE_LASTING, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("以後も使う(&A)").c_str(), RECT{8, 108, 400, 128});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{220, 138, 306, 166});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{314, 138, 400, 166});
}

// Runs Gprofile for this error's rule. The state byte is input for modes 16 and 32 and is read
// back after mode 1. A failure is shown to the user with its code here, so callers only need to
// give up on false.
bool CgrammarRuleDlg::profile(int mode, BYTE* state)
{
    DgcModule& m = GcModule();
    const int r = GcLib().Gprofile(m_pError->ruleType, m_pError->rule, mode, state, m_pError->ruleFile, m.user.get());
    if (r == 0)
        return true;
    char text[64];
    std::snprintf(text, sizeof text, J("Gprofile() エラー : %d").c_str(), r);
    GcShowError(text);
    return false;
}

BOOL CgrammarRuleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Rule Status");
    DgcModule& m = GcModule();
    BYTE on = 1;
    // Mode 16 is written with 1 before the description is read and with 0 after it, so the mode 1
    // call further down reads the state that follows the second write. Moving that read up would
    // change what the lasting box shows.
    if (!profile(16, &on)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    const void* desc = nullptr;
    BYTE count = 0;
    if (GcLib().Gdesc(1, m_pError->ruleType, m_pError->rule, 1, &desc, &count, m_pError->ruleFile, m.user.get()) == 0 &&
        desc) {
        const auto* d = static_cast<const GcRuleDesc*>(desc);
        std::string name = d->name ? d->name : "";
        if (name.size() > 30)
            name.resize(30);
        if (CWnd* w = GetDlgItem(GC_IDC_RULE_NAME))
            w->SetWindowText(name.c_str());
        const std::string numbers[] = {std::to_string(d->number[0]), std::to_string(d->number[1])};
        if (CWnd* w = GetDlgItem(GC_IDC_RULE_NUMBER1))
            w->SetWindowText(numbers[0].c_str());
        if (CWnd* w = GetDlgItem(GC_IDC_RULE_NUMBER2))
            w->SetWindowText(numbers[1].c_str());
        // The table comes from runGinit and ends with an entry whose type is 0; it may also be
        // null, in which case the type stays blank.
        for (const auto* t = static_cast<const GcRuleType*>(m.ruleTypes); t && t->type; ++t)
            if (t->type == m_pError->ruleType)
                if (CWnd* w = GetDlgItem(GC_IDC_RULE_TYPE))
                    w->SetWindowText(t->name);
        // Called after the name and numbers have been handed to the controls, since d points into
        // what the first Gdesc call returned.
        GcLib().Gdesc(2, m_pError->ruleType, m_pError->rule, 1, &desc, &count, m_pError->ruleFile, m.user.get());
    } else {
        GcShowError(J("Gdesc() 呼出しに失敗しました"));
    }
    BYTE off = 0;
    profile(16, &off);
    BYTE state = 0;
    if (!profile(1, &state)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // Ticked without a test, because mode 16 was just written with 0, the value OnOK uses for a
    // ticked box.
    if (auto* b = static_cast<CButton*>(GetDlgItem(GC_IDC_RULE_CURRENT)))
        b->SetCheck(BST_CHECKED);
    if (auto* b = static_cast<CButton*>(GetDlgItem(GC_IDC_RULE_LASTING)))
        b->SetCheck(state == 16 ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

BOOL CgrammarRuleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The click itself sets the mark, before OK is pressed. PloverSetLevelGc clears it again.
    if (LOWORD(wParam) == GC_IDC_RULE_LASTING && HIWORD(wParam) == BN_CLICKED)
        GcModule().ruleStatesChanged = true;
    return CDialog::OnCommand(wParam, lParam);
}

// Writes both boxes back, with 0 for ticked and 1 for unticked. The lasting state goes first
// through mode 32, and the current one through mode 16 only if that succeeded. Ticking only the
// current box thus sends 1 with mode 32 and then 0 with mode 16.
void CgrammarRuleDlg::OnOK()
{
    const auto checked = [this](UINT id) {
        auto* b = static_cast<CButton*>(GetDlgItem(static_cast<int>(id)));
        return b && b->GetCheck() == BST_CHECKED;
    };
    BYTE lasting = checked(GC_IDC_RULE_LASTING) ? 0 : 1;
    BYTE current = checked(GC_IDC_RULE_CURRENT) ? 0 : 1;
    if (profile(32, &lasting))
        profile(16, &current);
    CDialog::OnOK();
}

// Walks through the errors the last GCS call left in the user block, up to the first null entry.
// It stops early once the sentence has been changed, because the remaining records hold offsets
// into the old text; checkSentence then checks the new text and calls this again. Skipping the
// sentence, stopping the check or a failing Gprofile also ends the walk.
void GcErrorLoop(bool spellingOnly)
{
    DgcModule& m = GcModule();
    m.skipSentence = false;
    m.spellingOnly = spellingOnly;
    std::fill(std::begin(m.done), std::end(m.done), false);
    CWnd* owner = CWnd::FromHandle(m.view);
    for (int i = 0; i < GC_MAX_ERRORS && m.user->errors[i]; ++i) {
        if (m.done[i])
            continue;
        m.current = m.user->errors[i];
        m.sentenceChanged = false;
        // No tags are built for a spelling-only pass or after GCS returned 3.
        const std::string partOfSpeech = m.lastGcs != 3 && !spellingOnly ? GcPartOfSpeechText(*m.user) : std::string();
        BYTE state = 0;
        const int r = GcLib().Gprofile(m.current->ruleType, m.current->rule, 1, &state, m.current->ruleFile,
                                       m.user.get());
        if (r != 0) {
            char text[64];
            std::snprintf(text, sizeof text, J("Gprofile() エラー : %d").c_str(), r);
            GcShowError(text);
            break;
        }
        // Only these two states bring up the dialog; an error of a rule in another state is passed
        // over silently.
        if (state == 0 || state == 16) {
            int result;
            do {
                CgrammarCheckDlg dlg(m.current, partOfSpeech, owner);
                result = static_cast<int>(dlg.DoModal());
            } while (result == GC_DLG_AGAIN);
        }
        if (m.sentenceChanged || m.skipSentence)
            break;
        m.done[i] = true;
        // Lets a waiting message through between two errors, so that a cancel it causes is seen
        // right below.
        GcPumpMessage();
        if (PloverCancelFlag)
            break;
    }
}
