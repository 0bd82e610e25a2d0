// The pane's find core: find with several strings, wrap and a second pass,
// replace, replace-all as one undo step, jump to a sentence, and the
// unknown-word search through the engine.
#include "editNEditBase.h"

#include "findDlg.h"
#include "findText.h"

#include "engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/docview.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/regexp.h"
#include "platform/waitcursor.h"

#include <climits>
#include <cstring>

namespace {

// A position in the document, ordered by sentence first and position second, so 4:90 comes before
// 5:0. FindText uses this order to pick the nearest of several strings' hits, and ReplaceAll uses
// it to notice that its search has come round past the start.
struct Hit {
    int sentence = 0;
    int pos = 0;
    bool operator<(const Hit& o) const { return sentence != o.sentence ? sentence < o.sentence : pos < o.pos; }
    bool operator==(const Hit& o) const = default;
};

// What a search looks for: the text given, or else the pane's stored strings.
void searchStrings(const char* text, const CStringArray& stored, CStringArray* out)
{
    // A given text replaces the stored strings entirely; the two are never searched together. An
    // empty text is still added here, and the search loops skip it later.
    if (text)
        out->Add(text);
    else
        for (INT_PTR i = 0; i < stored.GetSize(); ++i)
            out->Add(stored[i]);
}

}  // namespace

// Appends to the list without clearing it, so the returned count includes entries already there.
// Null counts as empty text. A final line feed opens no further line: "a\r\n\r\nb\n" gives "a", ""
// and "b".
int splitTextLines(const char* text, std::vector<CString>& list)
{
    const char* p = text ? text : "";
    for (;;) {
        const char* nl = std::strchr(p, '\n');
        if (!nl) {
            if (*p)
                list.emplace_back(p);
            break;
        }
        size_t n = static_cast<size_t>(nl - p);
        // One carriage return is dropped, and just where it stands directly before the line feed;
        // any other stays in the line.
        if (n > 0 && p[n - 1] == '\r')
            --n;
        list.emplace_back(p, static_cast<int>(n));
        p = nl + 1;
    }
    return static_cast<int>(list.size());
}

// Puts CR LF between the entries and none after the last. An empty last entry is therefore lost if
// the text goes back through splitTextLines: "a" and "" join to "a\r\n", which splits into "a"
// alone.
int joinTextLines(const std::vector<CString>& list, CString& text)
{
    text.Empty();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            text += "\r\n";
        text += list[i];
    }
    return static_cast<int>(list.size());
}

// A rejected pattern is named with the engine's reason and the character at
// which it saw the fault; nothing is searched with it.
static bool patternsValid(const CStringArray& strings, int flags, CmsgApi* msg)
{
    if (!(flags & FIND_OPT_REGEXP))
        return true;
    for (INT_PTR i = 0; i < strings.GetSize(); ++i) {
        if (strings[i].IsEmpty())
            continue;
        platform::RegExp re;
        re.SetPattern(strings[i].GetString());
        const CString reason = re.ErrorText();
        if (reason.IsEmpty())
            continue;
        // With a null msg the check is silent but still fails. The offset counts from zero, so a
        // fault at offset 0 is shown as position 1.
        if (msg) {
            CString text;
            text.Format("%s\n%s\n%s%d", J("検索パターン文字列の指定に誤りがあります。").c_str(), reason.GetString(),
                        J("位置: ").c_str(), re.ErrorOffset() + 1);
            msg->Display(MSGSTYLE_BOX_ERROR, text.GetString());
        }
        return false;
    }
    return true;
}

// One call either replaces the current selection or searches, depending on FIND_OPT_REPLACE; it
// never does both. The replace branch leaves the caret behind the new text, which is where the
// next searching call starts. ReplaceText and ReplaceAll build their replace-then-find steps on
// this.
short CeditNEditBase::FindText(int flags, const char* text, const char* replaceText, int showMessages)
{
    if (!m_pModel || !m_pDisplay)
        return -1;
    CStringArray strings;
    searchStrings(text, m_astrSearch, &strings);
    if (strings.GetSize() == 0)
        return -1;
    // The stored options replace the whole word, so other bits passed along with FIND_OPT_STORED
    // are lost.
    if (flags & FIND_OPT_STORED)
        flags = m_wFindOptions;
    const int mode = GetAddressMode();
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    GetCaretPos(&sentence, &offset, &length, &side);
    int pos = offset + length;
    const int kind = GetSelectionKind();
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    if (kind == 1 || kind == 3)
        GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
    short result = -1;
    if (flags & FIND_OPT_REPLACE) {
        // A replacement needs a selection that lies within one sentence and on one side. That the
        // selection matches the searched text is not tested here; the callers do it with
        // MatchSearchStrings.
        if ((kind != 1 && kind != 3) || s1 != s2 || side1 != side2)
            return -1;
        const char* with = replaceText ? replaceText : "";
        const int withLength = static_cast<int>(std::strlen(with));
        const int sideLength = m_pModel->GetLength(s1, side1, mode == 1 ? 1 : 0, 0);
        // The length is checked as it would be afterwards, before anything changes: a side of 100
        // with 5 selected and a replacement of 8 comes to 103. Exactly FIND_SIDE_MAX is still
        // accepted.
        if (sideLength - (p2 - p1) + withLength > FIND_SIDE_MAX) {
            if (showMessages && m_pMsgApi)
                m_pMsgApi->Display(MSGSTYLE_BOX_WARN,
                                   J("置換すると文が長くなりすぎるため、置換できません。").c_str());
            return DATAN_ERR_ARG;
        }
        const int rc = m_pModel->ReplaceChars(s1, p1, side1, p2 - p1, with, withLength, mode, m_bReplacingAll ? 0 : 1);
        // On a refusal by the model the marks and the caret stay as they were.
        if (rc < 0)
            return static_cast<short>(rc);
        ClearMarks(1);
        // The search goes on behind the replacement, never inside it.
        m_pDisplay->SetCaret(s1, p1 + withLength, 0, side1);
        SaveCaret(m_pDisplay->m_caret);
        result = 2;
    } else {
        if (!patternsValid(strings, flags, showMessages ? m_pMsgApi : nullptr))
            return -1;
        const bool forward = (flags & FIND_OPT_FORWARD) != 0;
        // The search leaves from the far edge of the selection in its direction, so the match
        // selected by the previous search is not found again. With 10 to 14 selected, a forward
        // search starts at 14 and a backward one at 10.
        if (kind == 1 || kind == 3) {
            sentence = forward ? s1 : s2;
            pos = forward ? p2 : p1;
        }
        // Kept because the passes below move the display's caret even when nothing is found; the
        // failure branch puts both back.
        const DeditNCaret caretBefore = m_pDisplay->m_caret;
        const DeditNSelection selectionBefore = m_pDisplay->m_sel;
        // Regular expressions are applied forward only. A backward search strips the bit from the
        // flags and looks for the pattern's characters literally.
        const bool regExp = (flags & FIND_OPT_REGEXP) && forward;
        for (int pass = 0; pass < 2 && result < 0; ++pass) {
            Hit best = forward ? Hit{INT_MAX, INT_MAX} : Hit{1, 0};
            bool found = false;
            int foundResult = 0, foundLength = 0;
            // Each string is searched from the same start, through the copies k and p, and the hit
            // nearest in the search direction wins. Forward from 3:0, hits at 5:2 and 4:7 give
            // 4:7; backward, the greater position wins.
            for (INT_PTR i = 0; i < strings.GetSize(); ++i) {
                const CString& s = strings[i];
                if (s.IsEmpty())
                    continue;
                int k = sentence, p = pos;
                const int r = m_pModel->FindText(&k, &p, side, mode, s.GetString(), regExp ? flags : flags & ~FIND_OPT_REGEXP);
                if (r <= 0)
                    continue;
                const Hit hit{k, p};
                // On a tie the later string wins.
                if (!found || (forward ? !(best < hit) : !(hit < best))) {
                    best = hit;
                    found = true;
                    foundResult = r;
                    // For a regular expression the model's result is the match length; a literal
                    // match is as long as the string itself.
                    foundLength = regExp ? r : s.GetLength();
                }
            }
            if (found) {
                SetSelection(best.sentence, best.pos, side, best.sentence, best.pos + foundLength, side, forward ? 2 : 1);
                if (showMessages && m_pMsgApi)
                    m_pMsgApi->Display(MSGSTYLE_STATUS, FIND_MSG_FOUND, best.sentence);
                result = static_cast<short>(foundResult);
                break;
            }
            // Leaves before the end-reached message, which would otherwise appear a second time.
            if (pass == 1)
                break;
            if (showMessages && m_pMsgApi)
                m_pMsgApi->Display(MSGSTYLE_STATUS, forward ? FIND_MSG_END_REACHED : FIND_MSG_TOP_REACHED);
            // Wrapping restarts the second pass at the opposite end of the document: at 1:0 going
            // forward, behind the last character of the last sentence going backward.
            if (flags & FIND_OPT_WRAP) {
                if (forward) {
                    sentence = 1;
                    pos = 0;
                } else {
                    sentence = GetLastSentence();
                    pos = m_pModel->GetLength(sentence, side, mode == 1 ? 1 : 0, 0);
                }
            }
            m_pDisplay->SetCaret(sentence, pos, 0, side);
        }
        if (result < 0) {
            if (showMessages && m_pMsgApi)
                m_pMsgApi->Display(MSGSTYLE_STATUS, J("見つかりませんでした。").c_str());
            m_pDisplay->SetCaret(caretBefore.nSentence, caretBefore.nPos, caretBefore.nSub, caretBefore.wSide);
            SaveCaret(caretBefore);
            if (selectionBefore.wType)
                m_pDisplay->m_sel = selectionBefore;
        }
    }
    // During a replace-all the repaint is left to EndUpdate, which ReplaceAll calls after its
    // loop.
    if (!m_bReplacingAll)
        Redraw(1, 1, -1, 6);
    return result;
}

// Replaces the selection if it matches one of the strings, then moves on to the next hit. The
// outcome of the replacement is not looked at, so the return value is that of the search, and a
// refused replacement does not stop the advance.
short CeditNEditBase::ReplaceText(int flags, const char* text, const char* replaceText, int showMessages)
{
    if (!GetSafeHwnd() && !m_pDisplay)
        return -1;
    CStringArray strings;
    searchStrings(text, m_astrSearch, &strings);
    if (strings.GetSize() == 0)
        return -1;
    // Resolved here because FindText would reload the stored options, and so undo the removal of
    // FIND_OPT_REPLACE in the last call.
    if (flags & FIND_OPT_STORED)
        flags = m_wFindOptions;
    CString matched;
    // The string that matched is passed on, though the replace branch works on the selection and
    // needs it just to have something to search for.
    if (MatchSearchStrings(flags, strings, &matched))
        FindText(flags, matched.GetString(), replaceText, showMessages);
    return FindText(flags & ~FIND_OPT_REPLACE, text, nullptr, showMessages);
}

// Runs in three stages: find the range of rows that can change, record it for undo, then alternate
// replacing and searching until the hits come back round to the first one. Returns 0 without
// touching the text if a pattern is invalid, nothing is found or the undo record is refused.
int CeditNEditBase::ReplaceAll(int flags, const char* replaceText)
{
    if (!m_pModel || !m_pDisplay)
        return 0;
    if (flags & FIND_OPT_STORED)
        flags = m_wFindOptions;
    if (!patternsValid(m_astrSearch, flags, m_pMsgApi))
        return 0;
    const int mode = GetAddressMode();
    // The rows the run may touch are kept once, so that one undo takes the
    // whole run back; the replacements themselves start no undo record.
    int firstRow = 1, lastRow = m_pModel->GetRowCount();
    {
        int side = 0;
        int sentence = 0, offset = 0;
        short length = 0, s = 0;
        GetCaretPos(&sentence, &offset, &length, &s);
        side = s;
        // Start values that lose against any real hit, so the first string found sets them; a
        // first still at INT_MAX means that no string occurs on the caret's side.
        Hit first{INT_MAX, INT_MAX}, last{0, 0};
        for (INT_PTR i = 0; i < m_astrSearch.GetSize(); ++i) {
            const CString& str = m_astrSearch[i];
            if (str.IsEmpty())
                continue;
            int k = 1, p = 0;
            if (m_pModel->FindText(&k, &p, side, mode, str.GetString(), (flags | FIND_OPT_FORWARD) & ~FIND_OPT_REPLACE) > 0
                && Hit{k, p} < first)
                first = Hit{k, p};
            if (!(flags & FIND_OPT_REGEXP)) {
                int lk = GetLastSentence();
                int lp = m_pModel->GetLength(lk, side, mode == 1 ? 1 : 0, 0);
                if (m_pModel->FindText(&lk, &lp, side, mode, str.GetString(),
                                       flags & ~(FIND_OPT_FORWARD | FIND_OPT_REPLACE)) > 0
                    && last < Hit{lk, lp})
                    last = Hit{lk, lp};
            } else {
                // The last match cannot be looked up backward for a regular expression, so the
                // range is taken to the last sentence.
                last = Hit{GetLastSentence(), 0};
            }
        }
        if (first.sentence == INT_MAX)
            return 0;
        // In addressing mode 1 sentence numbers have to be turned into row indexes; otherwise the
        // number itself serves as the row.
        firstRow = mode == 1 ? m_pModel->GetRowIndex(first.sentence) : first.sentence;
        lastRow = mode == 1 ? m_pModel->GetRowIndex(last.sentence) : last.sentence;
    }
    if (m_pModel->RecordRowsForUndo(firstRow, lastRow) < 0)
        return 0;
    // The loop below is left by break alone, so the flag is always cleared and BeginUpdate always
    // gets its EndUpdate. A return added inside it would leave the pane without repaints and later
    // replacements without undo records.
    m_bReplacingAll = true;
    BeginUpdate();
    int count = 0;
    bool haveFirst = false, wrapped = false, seenAny = false;
    Hit first, previous, seen;
    int firstSide = 0;
    const int withLength = replaceText ? static_cast<int>(std::strlen(replaceText)) : 0;
    for (;;) {
        CString matched;
        // On the first round this tests the selection the user already had, which is replaced too
        // if it matches. Later rounds test the hit that the search at the end of the previous
        // round selected.
        if (MatchSearchStrings(flags, m_astrSearch, &matched)) {
            int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
            GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
            if (!haveFirst) {
                first = previous = Hit{s1, p1};
                firstSide = side1;
                haveFirst = true;
            }
            if (FindText(flags | FIND_OPT_REPLACE, matched.GetString(), replaceText, 1) > 0) {
                ++count;
                // Once round the end, text replaced before the first position moves it.
                if (wrapped && s1 == first.sentence && side1 == firstSide && p1 < first.pos)
                    first.pos += withLength - (p2 - p1);
            }
        }
        if (FindText(flags & ~FIND_OPT_REPLACE, nullptr, nullptr, 1) <= 0)
            break;
        int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
        GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
        const Hit hit{s1, p1};
        if (!haveFirst) {
            // Hits that the match test refuses are passed over, once each.
            if (seenAny && hit == seen)
                break;
            // The hit is remembered before it is known to match, since the match test comes at the
            // top of the next round. If the search returns to it with nothing accepted in between,
            // no hit can be replaced and the run ends.
            if (!seenAny)
                seen = hit;
            seenAny = true;
            continue;
        }
        if (hit == first)
            break;
        // A replacement that holds the searched text would be met again on
        // every round: the run ends once it comes back round to where it began.
        if (hit < previous)
            wrapped = true;
        // Example going forward: with first at 5:0 and previous at 9:4, a hit at 2:1 sets wrapped
        // and is still replaced, while a following hit at 5:1 ends the run.
        if (wrapped && !(hit < first))
            break;
        previous = hit;
    }
    // Cleared before EndUpdate, so that repaints and undo records work normally again from there
    // on.
    m_bReplacingAll = false;
    EndUpdate();
    // The rows were recorded although nothing changed, which would leave an undo step without
    // effect.
    if (count == 0)
        m_pModel->ClearUndo();
    return count;
}

// The caret stays on its side and goes to the start of the sentence. A jump number of 0 or less
// leaves the caret's place alone.
void CeditNEditBase::JumpToSentence()
{
    ScrollToSentence(m_nJumpSentence);
    ClearMarks(1);
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    GetCaretPos(&sentence, &offset, &length, &side);
    if (m_nJumpSentence > 0)
        MoveCaret(m_nJumpSentence, 0, side);
    Redraw(1, 1, -1, 6);
}

void CeditNEditBase::ShowReplaceDialog()
{
    const CString seed = GetFindText(0);
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    GetCaretPos(&sentence, &offset, &length, &side);
    CfindReplaceDlg dialog(m_pView, this);
    // The dialog lives on the stack, so the pointer is valid just while DoModal runs and must be
    // reset before returning.
    m_pReplaceDlg = &dialog;
    CcmdFindView* view = dynamic_cast<CcmdFindView*>(m_pView);
    // The view's find options take precedence if it is a CcmdFindView; otherwise the pane's own
    // are used.
    dialog.SetInitialData(seed.GetString(), nullptr, view ? view->GetFindOptions() : m_wFindOptions, side);
    dialog.DoModal();
    m_pReplaceDlg = nullptr;
}

// ------------------------------------------------------------ unknown words

short CeditNEditBase::FindUnknownWord(int* sentence, int* pos, CString* word, int continueToEnd)
{
    CWaitCursor wait;
    if (word)
        word->Empty();
    if (!m_pModel || !sentence || !pos)
        return 0;
    const int mode = GetAddressMode();
    const int last = GetLastSentence();
    int len = m_pModel->GetLength(*sentence, 0, mode == 1 ? 1 : 0, 0);
    do {
        // A position at the end of the sentence means the next one is searched from its start:
        // with length 12, a pos of 12 goes on to position 0 of the following sentence.
        if (len < 1 || *pos >= len)
            *pos = 0;
        else {
            char text[4096] = {};
            m_pModel->GetPlainText(*sentence, 0, text, sizeof text, mode);
            if (text[0]) {
                CengineAccessBase* engine = GetFindEngine();
                CengineAccessParam param;
                param.SetFindUnknownWord(text, *pos);
                // A missing connection and a failed request end the same way, with sentence and
                // pos still at the place that was being searched.
                if (!engine || !engine->Request(eRequestTypeFindUnknownWord, &param)) {
                    ClearMarks(1);
                    FlushDirtySentence(0);
                    if (m_pMsgApi)
                        m_pMsgApi->Display(MSGSTYLE_BOX_WARN, FIND_MSG_UNKNOWN_ENGINE,
                                           engine ? engine->GetResultCode() : ENGINE_ERR_NOT_CONNECTED);
                    return -1;
                }
                if (engine->GetResultCode() > 0 && param.GetFindUnknownWordLength() > 0) {
                    *pos = param.GetFindUnknownWordStartPos();
                    const int length = param.GetFindUnknownWordLength();
                    if (word)
                        *word = param.GetFindUnknownWord();
                    // The selection needs the word's start, so pos is moved afterwards: a word of
                    // length 4 at 5 is selected from 5 to 9 and pos becomes 9.
                    SetSelection(*sentence, *pos, 0, *sentence, *pos + length, 0, 2);
                    *pos += length;
                    return 1;
                }
                *pos = 0;
                // Without continueToEnd one searched sentence is enough; the cursor is already on
                // the start of the next, so the caller can resume there.
                if (!continueToEnd) {
                    ++*sentence;
                    return 0;
                }
            }
        }
        ++*sentence;
        len = m_pModel->GetLength(*sentence, 0, mode == 1 ? 1 : 0, 0);
    } while (*sentence <= last);
    return 0;
}

// Leaves the caret behind the last character of side 0 in the last sentence, with the marks
// cleared and the end reported in the status.
void CeditNEditBase::EndUnknownWordSearch()
{
    const int last = GetLastSentence();
    ScrollToSentence(last);
    ClearMarks(1);
    FlushDirtySentence(0);
    if (m_pModel)
        MoveCaret(last, m_pModel->GetLength(last, 0, GetAddressMode() == 1 ? 1 : 0, 0), 0);
    if (m_pMsgApi)
        m_pMsgApi->Display(MSGSTYLE_STATUS, FIND_MSG_UNKNOWN_END);
    Redraw(1, 1, -1, 6);
}

void CeditNEditBase::StartUnknownWordSearch()
{
    FlushDirtySentence(0);
    if (GetSelectionKind() == 2 || !m_pModel)
        return;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    GetCaretPos(&sentence, &offset, &length, &side);
    // FindUnknownWord reads side 0, so a caret position on the other side would not apply to that
    // text.
    if (side != 0)
        return;
    int pos = offset + length;
    // With a selection the search starts behind the caret unit; without one the start is first
    // moved to a word break, and a negative answer becomes 0 below.
    if (GetSelectionKind() == 0)
        pos = m_pModel->FindWordBreak(sentence, 0, pos, -1, 1, 0, 0);
    if (pos < 0)
        pos = 0;
    const short found = FindUnknownWord(&sentence, &pos, &m_strUnknownWord, 1);
    // A result of -1 needs nothing here, because FindUnknownWord has already reported the engine
    // failure.
    if (found == 0) {
        EndUnknownWordSearch();
    } else if (found > 0 && !m_strUnknownWord.IsEmpty()) {
        CfindUnknownWordDlg dialog(this);
        m_pUnknownWordDlg = &dialog;
        dialog.SetInitialData(m_strUnknownWord.GetString(), m_strUnknownWord.GetString(), sentence, pos);
        dialog.DoModal();
        m_pUnknownWordDlg = nullptr;
    }
}

// Proposes a dialog position just above the view and accepts it if the dialog's top left and
// bottom right points are both on the desktop. On false the corner is left unwritten, and a null
// corner makes the call a mere test.
bool findDialogCorner(const RECT& view, const RECT& desktop, SIZE dialog, int captionHeight, int side,
                      POINT* corner)
{
    // With view.left 100, view.top 200 and a caption height of 20, any side but 0 gives (60, 160).
    // Side 0 takes half of view.right instead, so a right edge of 1000 gives x 500.
    const POINT at{side != 0 ? view.left - 2 * captionHeight : view.right / 2, view.top - 2 * captionHeight};
    const auto onDesktop = [&](long x, long y) {
        // Right and bottom are exclusive, so a dialog whose far corner falls exactly on the
        // desktop's right edge is refused.
        return x >= desktop.left && x < desktop.right && y >= desktop.top && y < desktop.bottom;
    };
    if (!onDesktop(at.x, at.y) || !onDesktop(at.x + dialog.cx, at.y + dialog.cy))
        return false;
    if (corner)
        *corner = at;
    return true;
}
