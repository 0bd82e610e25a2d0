/*
 * Searches a pane for text and sets, retypes or removes a phrase at the hits, one at a time or all
 * in one run. The hit is not stored as a position: it is the pane's selection, which findNext
 * moves and applyAtHit reads back, so the selection must not change between the two. m_bHit
 * records that the selection is a hit still to be handled, and showHitState sets the buttons and
 * the phrase kind to match. Changes reach the model at once and are counted in m_nChanges, which
 * decides on closing whether the undo record is cleared.
 */
#include "attrPhraseCollectDlg.h"

#include "cmdHost.h"
#include "cmdPane.h"
#include "dataNBase.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/controls.h"
#include "platform/docview.h"
#include "platform/literal.h"

#include <cstdio>
#include <cstring>

namespace {

struct Kind {
    const char* name;
    int code;
};
// A code has meaning only together with its direction: 12 is 節 here but 翻訳しない in kJE. The order of
// the rows is the order of the combo box, and the first row is the one chosen at the start.
constexpr Kind kEJ[] = {{"自動判定", 5}, {"翻訳しない", 4}, {"名詞句", 6},   {"形容詞句", 7}, {"後置形容詞句", 8},
                        {"副詞句", 9},   {"前置詞句", 10},  {"動詞句", 11}, {"節", 12}};
constexpr Kind kJE[] = {{"自動判定", 0}, {"翻訳しない", 12}, {"名詞句", 8},
                        {"動詞句", 9},   {"形容詞句", 10},   {"副詞句", 11}};

// Ordered by sentence first, then by position, so {2, 50} comes before {3, 1}.
struct Place {
    int sentence = 0, pos = 0;
    bool operator<(const Place& o) const { return sentence != o.sentence ? sentence < o.sentence : pos < o.pos; }
    bool operator==(const Place& o) const { return sentence == o.sentence && pos == o.pos; }
};

void status(const std::string& text)
{
    // The text is passed as an argument of "%s", so a percent sign in it is not read as a format.
    if (CmsgApi* msg = CcmdHost::Get()->GetMsgApi())
        msg->Display(MSGSTYLE_STATUS, "%s", text.c_str());
}

}  // namespace

// Without a pane the dialog takes the kEJ kinds.
CattrPhraseCollectDlg::CattrPhraseCollectDlg(CDocument* pDoc, CcmdPane* pane, CWnd* pParent)
    : CDialog(ATTR_IDD_PHRASE_COLLECT, pParent), m_pDoc(pDoc), m_pPane(pane), m_bEJ(!pane || pane->IsEJ())
{
}

// The index of each code equals its row in the combo box. chosenCode goes from row to code and
// showHitState from code to row, so both depend on this order.
std::vector<int> CattrPhraseCollectDlg::KindCodes(bool ej)
{
    std::vector<int> codes;
    if (ej)
        for (const Kind& k : kEJ)
            codes.push_back(k.code);
    else
        for (const Kind& k : kJE)
            codes.push_back(k.code);
    return codes;
}

void CattrPhraseCollectDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("検索する文字列(&N)").c_str(), RECT{12, 12, 300, 30});
    m_pText = AddControl<CEdit>(ATTR_IDC_COLLECT_TEXT, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE, "",
                                RECT{12, 32, 300, 112});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("フレーズ種別(&T)").c_str(), RECT{12, 124, 120, 142});
    m_pKind = AddControl<CComboBox>(ATTR_IDC_COLLECT_KIND, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, "",
                                    RECT{124, 120, 300, 146});
    AddControl<CButton>(ATTR_IDC_COLLECT_CASE, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("大文字と小文字を区別する(&C)").c_str(), RECT{12, 156, 300, 176});
    AddControl<CButton>(ATTR_IDC_COLLECT_REGEXP, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("正規表現を使用する(&X)").c_str(), RECT{12, 180, 300, 200});
    const struct {
        UINT id;
        const char* text;
    } buttons[] = {{ATTR_IDC_COLLECT_FIND, "次を検索(&F)"},       {ATTR_IDC_COLLECT_SET, "フレーズ指定(&S)"},
                   {ATTR_IDC_COLLECT_CLEAR, "フレーズ解除(&R)"},  {ATTR_IDC_COLLECT_SET_ALL, "全てを指定(&A)"},
                   {ATTR_IDC_COLLECT_CLEAR_ALL, "全てを解除(&B)"}, {IDCANCEL, "閉じる"}};
    int y = 12;
    for (const auto& b : buttons) {
        AddControl<CButton>(b.id, WS_VISIBLE | WS_TABSTOP | (b.id == ATTR_IDC_COLLECT_FIND ? BS_DEFPUSHBUTTON : 0),
                            J(b.text).c_str(), RECT{316, y, 456, y + 26});
        // The buttons start at y 12, 44, 76, 108 and 140; the wider step of 50 sets the closing
        // button apart at 190.
        y += b.id == ATTR_IDC_COLLECT_CLEAR_ALL ? 50 : 32;
    }
}

BOOL CattrPhraseCollectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("一括フレーズ").c_str());
    if (m_pKind) {
        if (m_bEJ)
            for (const Kind& k : kEJ)
                m_pKind->AddString(J(k.name).c_str());
        else
            for (const Kind& k : kJE)
                m_pKind->AddString(J(k.name).c_str());
        m_pKind->SetCurSel(0);
    }
    // A selection present at the start only fills in the search text. It does not count as a hit,
    // so the set and clear buttons stay disabled until a search succeeds.
    if (m_pPane && m_pText && m_pPane->GetSelectionType() != 0)
        m_pText->SetWindowText(m_pPane->GetSelectedText(4096).GetString());
    showHitState(false);
    return TRUE;
}

CString CattrPhraseCollectDlg::searchText() const
{
    CString text;
    if (m_pText)
        m_pText->GetWindowText(text);
    return text;
}

int CattrPhraseCollectDlg::chosenCode() const
{
    const std::vector<int> codes = KindCodes(m_bEJ);
    const int sel = m_pKind ? m_pKind->GetCurSel() : 0;
    // Without a valid choice the first row's code is used, 5 for kEJ or 0 for kJE.
    return sel >= 0 && sel < int(codes.size()) ? codes[sel] : codes[0];
}

void CattrPhraseCollectDlg::showHitState(bool hit)
{
    bool mayMark = false, isPhrase = false;
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    if (hit && m_pPane && m_pPane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2)) {
        // Phrases live on the source side, inside one sentence.
        mayMark = side1 == 0 && side2 == 0 && s1 == s2;
        CdataNBase* model = m_pPane->GetModel();
        const int mode = m_pPane->GetAddressMode();
        // The first call, without buffers, only gives the count; the second fills a buffer of that
        // size.
        const int count = mayMark && model ? model->GetPhrasesAt(s1, p1, 0, mode, nullptr, nullptr) : 0;
        if (count > 0) {
            isPhrase = true;
            std::vector<short> classes(static_cast<size_t>(count));
            model->GetPhrasesAt(s1, p1, 0, mode, classes.data(), nullptr);
            // The combo box follows the first phrase at the hit: class 8 in kEJ selects row 4. A
            // class missing from the table leaves the choice as it was.
            const std::vector<int> codes = KindCodes(m_bEJ);
            for (size_t i = 0; i < codes.size(); ++i)
                if (codes[i] == classes[0] && m_pKind)
                    m_pKind->SetCurSel(int(i));
        }
    }
    // Searching needs only some text, while the other four buttons depend on the hit.
    const bool text = !searchText().IsEmpty();
    const struct {
        UINT id;
        bool on;
    } states[] = {{ATTR_IDC_COLLECT_FIND, text},
                  {ATTR_IDC_COLLECT_SET, mayMark},
                  {ATTR_IDC_COLLECT_SET_ALL, mayMark},
                  {ATTR_IDC_COLLECT_CLEAR, isPhrase},
                  {ATTR_IDC_COLLECT_CLEAR_ALL, isPhrase}};
    for (const auto& s : states)
        if (CWnd* w = GetDlgItem(s.id))
            w->EnableWindow(s.on);
}

bool CattrPhraseCollectDlg::findNext()
{
    if (!m_pPane || !m_pPane->GetModel())
        return false;
    // One search string per line; the pane's find takes them all at once.
    std::vector<CString> strings;
    const CString text = searchText();
    const char* p = text.GetString();
    // Carriage returns are dropped and empty lines skipped, so "cat\r\n\r\ndog" gives "cat" and
    // "dog".
    while (*p) {
        const char* nl = std::strchr(p, '\n');
        const size_t n = nl ? size_t(nl - p) : std::strlen(p);
        std::string line(p, n);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            strings.emplace_back(line.c_str());
        // The newline is stepped over only if there was one; on the last line p lands on the
        // terminator and the loop ends.
        p += n + (nl ? 1 : 0);
    }
    // Returns before SetSearchStrings, so the pane's earlier search strings are not replaced by an
    // empty set.
    if (strings.empty())
        return false;
    m_pPane->SetSearchStrings(strings);
    // The bits 4 and 0x10 are both clear in 10, so the options add to it independently: 14 with
    // case, 26 with regular expressions, 30 with both.
    int flags = 10;
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(ATTR_IDC_COLLECT_CASE)); b && b->GetCheck() == BST_CHECKED)
        flags |= 4;
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(ATTR_IDC_COLLECT_REGEXP)); b && b->GetCheck() == BST_CHECKED)
        flags |= 0x10;
    return m_pPane->FindText(flags, nullptr, nullptr, 0) > 0;
}

// Works on the pane's current selection, which must lie on side 0 within one sentence. The result
// is true only if the operation returned 0 or more, and the callers count changes by it.
bool CattrPhraseCollectDlg::applyAtHit(bool set)
{
    CdataNBase* model = m_pPane ? m_pPane->GetModel() : nullptr;
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    // A null pane also gives a null model, so the first test protects the pane calls after it.
    if (!model || m_pPane->GetSentenceCount() < 1 || !m_pPane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2) ||
        s1 != s2 || side1 != 0 || side2 != 0)
        return false;
    const int mode = m_pPane->GetAddressMode();
    const int code = chosenCode();
    int rc = -1;
    const int count = model->GetPhrasesAt(s1, p1, 0, mode, nullptr, nullptr);
    // Clearing where there is no phrase stays at -1 and is not counted as a change.
    if (!set)
        rc = count > 0 ? model->DeletePhrase(s1, p1, 0, mode, 1) : -1;
    else {
        short current = -1;
        if (count > 0) {
            std::vector<short> classes(static_cast<size_t>(count));
            model->GetPhrasesAt(s1, p1, 0, mode, classes.data(), nullptr);
            current = classes[0];
        }
        // A phrase already at the hit is retyped in place (one phrase, not two).
        if (count > 0 && current != code)
            rc = model->SetPhraseType(s1, p1, 0, mode, code, 1);
        else
            rc = m_pPane->AddPhrase(code);
    }
    // The next search starts behind this hit whatever the phrase operation selected.
    m_pPane->SetSelection(s1, p1, 0, s2, p2, 0, 2);
    m_pPane->Redraw(1, 1, -1, 6);
    return rc >= 0;
}

// Starts at the current hit, or at the next one found, and goes once round the text. With hits in
// sentences 2, 5 and 9 and a start at 5, it handles 5, 9 and 2, then stops on reaching 5 again.
void CattrPhraseCollectDlg::applyAll(bool set)
{
    int changed = 0;
    if (m_pPane && m_pPane->GetSentenceCount() > 0) {
        int b1 = 0, bp1 = 0, bside1 = 0, b2 = 0, bp2 = 0, bside2 = 0;
        // The selection and caret are saved first, because each search and each phrase operation
        // moves the selection.
        const bool hadSelection =
            m_pPane->GetSelectionType() != 0 && m_pPane->GetSelection(&b1, &bp1, &bside1, &b2, &bp2, &bside2);
        int c1 = 0, cp = 0;
        short clen = 0, cside = 0;
        m_pPane->GetCaretPos(&c1, &cp, &clen, &cside);
        auto here = [&] {
            int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
            m_pPane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
            return Place{s1, p1};
        };
        // If the selection is already a hit, searching first would move past it and begin the run
        // at the following one.
        bool hit = m_bHit || findNext();
        const Place start = hit ? here() : Place{};
        Place last = start;
        bool wrapped = false;
        while (hit) {
            if (applyAtHit(set))
                ++changed;
            if (!findNext())
                break;
            const Place next = here();
            // The search wraps at the end: the run stops on coming back to where it began.
            wrapped = wrapped || next < last || next == last;
            // After the wrap, only hits before the start are still to be handled. A text with a
            // single hit finds the same place again, which counts as wrapped, and the run ends
            // after one change.
            if (wrapped && !(next < start))
                break;
            last = next;
        }
        if (hadSelection)
            m_pPane->SetSelection(b1, bp1, bside1, b2, bp2, bside2, 0);
        else
            m_pPane->MoveCaret(c1, cp + clen, cside);
    }
    m_nChanges += changed;
    // The selection has been put back and is no longer a hit, so a later run must search first.
    m_bHit = false;
    // The longest 32-bit int takes 11 characters and the terminator, so 16 is enough.
    char count[16];
    std::snprintf(count, sizeof count, "%d", changed);
    if (set)
        status(changed ? count + J(" 箇所フレーズをセットしました。") : J("フレーズをセットできませんでした。"));
    else
        status(changed ? count + J(" 箇所フレーズを解除しました。") : J("フレーズを解除できませんでした。"));
    showHitState(false);
}

BOOL CattrPhraseCollectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The hit belonged to the old text, so set and clear are disabled until the new text has been
    // searched for.
    if (id == ATTR_IDC_COLLECT_TEXT && code == EN_CHANGE) {
        m_bHit = false;
        showHitState(false);
        return TRUE;
    }
    // From here on only clicks are handled, so the switch can go by the control's id alone.
    if (code != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case ATTR_IDC_COLLECT_FIND:
    {
        const bool hit = findNext();
        // After a failed search the caret is placed at the sum of the position and length that
        // GetCaretPos reports, as applyAll does when there was no selection to restore.
        if (!hit && m_pPane) {
            int s = 0, p = 0;
            short len = 0, side = 0;
            m_pPane->GetCaretPos(&s, &p, &len, &side);
            m_pPane->MoveCaret(s, p + len, side);
        }
        m_bHit = hit;
        showHitState(hit);
        return TRUE;
    }
    case ATTR_IDC_COLLECT_SET:
    case ATTR_IDC_COLLECT_CLEAR:
        // The search moves on whether or not the change succeeded, so repeated clicks walk through
        // the hits and one that cannot be changed does not hold them up.
        if (applyAtHit(id == ATTR_IDC_COLLECT_SET))
            ++m_nChanges;
        m_bHit = findNext();
        showHitState(m_bHit);
        return TRUE;
    case ATTR_IDC_COLLECT_SET_ALL:
    case ATTR_IDC_COLLECT_CLEAR_ALL: applyAll(id == ATTR_IDC_COLLECT_SET_ALL); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CattrPhraseCollectDlg::OnCancel()
{
    // The count covers single clicks and whole runs together. One change keeps its undo record;
    // two clicks, or one run that changed three places, clear it.
    if (m_nChanges > 1 && m_pPane && m_pPane->GetModel()) {
        // Many changes make one edit: the per-phrase undo record no longer tells them apart.
        m_pPane->GetModel()->ClearUndo();
        if (m_pDoc)
            m_pDoc->SetModifiedFlag(TRUE);
    }
    CDialog::OnCancel();
}
