// The translation-choice page: its rows come from the EJ parameters' own
// rule table, so the page offers exactly what the engine is sent.
#include "optYakuModePage.h"

#include "dataDocParamEJ.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/menu.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QWidget>

namespace {

// Lets the user pick or type a Japanese rendering for each headword of the EJ rule table. A list
// row number is at once the index into m_astrPart and, through RowEntry, a position in the rule
// groups laid end to end, so the three must keep the same order. Selecting a row fills one of two
// overlaid combo boxes, a fixed one or one that accepts typing. Choices from a box or the popup
// menu, and typed text, go into the page copy and the list's third column at once; StoreData later
// copies the whole record.
constexpr int IDC_PART_LIST = 6232;
constexpr int IDC_PART_LABEL = 6249;
constexpr int IDC_PART_FIXED = 6250;
constexpr int IDC_PART_TYPED = 6251;
constexpr int IDC_PART_TYPED_LABEL = 6252;
// Candidate i of the menu has the id 3000 + i. Fourteen candidates, 3000 to 3013, fit before the
// id of the typing command.
constexpr UINT ID_PART_CANDIDATE = 3000;
constexpr UINT ID_PART_TYPE = 3014;

// Conjunctions, prepositions, articles and pronouns accept typed text.
bool groupTyped(int group)
{
    return group == 1 || group == 2 || group == 3;
}

}  // namespace

CoptYakuModePage::CoptYakuModePage() : CoptGroupPage(805, "訳の指定") {}

// Finds the group by adding up the row counts of the groups before it. If the first groups had 3
// and 4 rows, row 5 would be entry 2 of group 1. A row outside the tables gives null and leaves
// *group unset.
const TranSpecEntry* CoptYakuModePage::RowEntry(int row, int* group)
{
    int first = 0;
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g) {
        int rows = 0;
        const TranSpecEntry* table = GetEJTranSpecTable(g, &rows);
        if (row >= first && row < first + rows) {
            if (group)
                *group = g;
            return &table[row - first];
        }
        first += rows;
    }
    return nullptr;
}

CString CoptYakuModePage::RowHeadword(int row)
{
    const TranSpecEntry* entry = RowEntry(row, nullptr);
    if (!entry)
        return CString();
    CString word(J(entry->pszWord));
    if (entry->pszUsage && *entry->pszUsage)
        word += J((std::string("（") + entry->pszUsage + "）").c_str());
    return word;
}

// A row without an entry counts as not typed.
BOOL CoptYakuModePage::RowTyped(int row)
{
    int group = -1;
    return RowEntry(row, &group) && groupTyped(group);
}

CString CoptYakuModePage::CleanTyped(const CString& text)
{
    // Decoded to Unicode first, so that blanks and control characters are tested as whole
    // characters and never as one byte of a two-byte character.
    QString s = platform::fromCp932(text.GetString());
    auto blank = [](QChar c) { return c.isSpace() || c == QChar(0x3000); };
    qsizetype begin = 0, end = s.size();
    while (begin < end && blank(s[begin]))
        ++begin;
    while (end > begin && blank(s[end - 1]))
        --end;
    QString kept;
    // Control characters are dropped wherever they stand, while blanks between words stay: a tab
    // inside "a b" would vanish, its space would not.
    for (qsizetype i = begin; i < end; ++i)
        if (s[i].unicode() >= 0x20 && s[i].unicode() != 0x7F)
            kept += s[i];
    return CString(platform::toCp932(kept).c_str());
}

void CoptYakuModePage::CreateControls()
{
    AddLabel("見出し語の一覧(&F)", 10, 8, 300);
    m_pList = AddControl<CListCtrl>(IDC_PART_LIST, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                                       LVS_SHOWSELALWAYS,
                                    nullptr, RECT{10, 30, 550, 330});
    AddLabel("訳語(&Y):", 10, 346, 80, 20, IDC_PART_LABEL);
    // Both boxes take the same place, and ShowRowChoices shows the one that suits the selected
    // row.
    AddCombo(IDC_PART_FIXED, 90, 342, 330, CBS_DROPDOWNLIST);
    AddCombo(IDC_PART_TYPED, 90, 342, 330, CBS_DROPDOWN);
    AddLabel("（入力可）", 430, 346, 110, 20, IDC_PART_TYPED_LABEL);
}

BOOL CoptYakuModePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SetupChoiceList();
    return TRUE;
}

void CoptYakuModePage::SetupChoiceList()
{
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_pList->InsertColumn(0, J("品詞").c_str(), LVCFMT_LEFT, 100);
    m_pList->InsertColumn(1, J("単語").c_str(), LVCFMT_LEFT, 150);
    m_pList->InsertColumn(2, J("訳語").c_str(), LVCFMT_LEFT, 200);
    // The rows must exist before row 0 can be selected. Nothing is selected during this first
    // fill, so ShowData leaves the boxes alone and ShowRowChoices is called explicitly afterwards.
    ShowData();
    FitColumns();
    PlaceEditableBox();
    m_pList->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowRowChoices();
    m_bCreated = TRUE;
}

void CoptYakuModePage::FitColumns()
{
    RECT client{};
    m_pList->GetClientRect(&client);
    // A stand-by width for a list that reports no client width yet.
    const int width = client.right > 0 ? client.right : 536;
    const int first = width * 22 / 100, second = width * 33 / 100;
    m_pList->SetColumnWidth(0, first);
    m_pList->SetColumnWidth(1, second);
    // The last column takes what is left, so rounding never leaves a gap: 536 splits into 117, 176
    // and 243.
    m_pList->SetColumnWidth(2, width - first - second);
}

void CoptYakuModePage::PlaceEditableBox()
{
    CWnd* fixed = GetDlgItem(IDC_PART_FIXED);
    CWnd* typed = GetDlgItem(IDC_PART_TYPED);
    if (fixed && typed && fixed->widget() && typed->widget())
        typed->widget()->setGeometry(fixed->widget()->geometry());
}

int CoptYakuModePage::SelectedRow() const
{
    return m_pList ? m_pList->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CoptYakuModePage::ShowData()
{
    if (!m_pList)
        return;
    // Deleting the items loses the selection, so it is remembered here and restored after the
    // refill.
    const int selected = SelectedRow();
    m_pList->SetRedraw(FALSE);
    m_pList->DeleteAllItems();
    CString previous;
    for (int row = 0; row < OPT_PART_ROWS; ++row) {
        int group = -1;
        // Stops early if the rule table has fewer rows than the record; the loop bound keeps the
        // index inside m_astrPart if it has more.
        if (!RowEntry(row, &group))
            break;
        const CString label = GetModeEJGroupLabel(group);
        // The group label appears only on the first row of a run with the same label.
        m_pList->InsertItem(row, label == previous ? "" : label.GetString());
        previous = label;
        m_pList->SetItemText(row, 1, RowHeadword(row).GetString());
        m_pList->SetItemText(row, 2, m_copy.m_astrPart[row].GetString());
    }
    m_pList->SetRedraw(TRUE);
    if (selected >= 0) {
        m_pList->SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ShowRowChoices();
    }
}

void CoptYakuModePage::StoreData()
{
    // The page edits its copy as the user chooses.
    if (m_pCurrent)
        *m_pCurrent = m_copy;
}

void CoptYakuModePage::ShowRowChoices()
{
    CComboBox* fixed = Combo(IDC_PART_FIXED);
    CComboBox* typed = Combo(IDC_PART_TYPED);
    if (!fixed || !typed)
        return;
    const int row = SelectedRow();
    const TranSpecEntry* entry = row >= 0 ? RowEntry(row, nullptr) : nullptr;
    // With no row to edit, the fixed box stays visible but empty and disabled, and the typed one
    // is hidden.
    if (!entry) {
        fixed->ResetContent();
        ShowItem(IDC_PART_FIXED, TRUE);
        EnableItem(IDC_PART_FIXED, FALSE);
        ShowItem(IDC_PART_TYPED, FALSE);
        EnableItem(IDC_PART_TYPED, FALSE);
        EnableItem(IDC_PART_LABEL, FALSE);
        EnableItem(IDC_PART_TYPED_LABEL, FALSE);
        return;
    }
    const CString& stored = m_copy.m_astrPart[row];
    CComboBox* box = RowTyped(row) ? typed : fixed;
    box->ResetContent();
    int match = -1;
    for (int i = 0; i < entry->nChoices; ++i) {
        const std::string text = J(entry->ppszChoices[i]);
        box->AddString(text.c_str());
        // The first choice equal to the stored text is selected. Text the user typed may match
        // none, which leaves -1.
        if (match < 0 && stored == text.c_str())
            match = i;
    }
    const BOOL isTyped = box == typed;
    ShowItem(IDC_PART_FIXED, !isTyped);
    EnableItem(IDC_PART_FIXED, !isTyped);
    ShowItem(IDC_PART_TYPED, isTyped);
    EnableItem(IDC_PART_TYPED, isTyped);
    EnableItem(IDC_PART_LABEL, TRUE);
    EnableItem(IDC_PART_TYPED_LABEL, isTyped);
    if (isTyped) {
        typed->SetCurSel(match);
        // Must follow SetCurSel, which changes the box's text; a typed rendering that is not among
        // the choices would otherwise not be shown.
        typed->SetWindowText(stored.GetString());
    } else {
        fixed->SetCurSel(match);
    }
}

// Stores the choice selected in the given box, for both combo boxes and for the popup menu.
// Without a row or a choice nothing changes.
void CoptYakuModePage::TakeChosenCandidate(int box)
{
    const int row = SelectedRow();
    CComboBox* combo = Combo(box);
    if (row < 0 || row >= OPT_PART_ROWS || !combo)
        return;
    const int choice = combo->GetCurSel();
    if (choice < 0)
        return;
    CString text;
    // Read from the list entry by its index, because on Windows CBN_SELCHANGE arrives before the
    // edit part shows the new choice.
    combo->GetLBText(choice, text);
    m_copy.m_astrPart[row] = text;
    m_bModified = TRUE;
    m_pList->SetItemText(row, 2, text.GetString());
}

void CoptYakuModePage::TakeTypedText()
{
    const int row = SelectedRow();
    CComboBox* typed = Combo(IDC_PART_TYPED);
    if (row < 0 || row >= OPT_PART_ROWS || !typed)
        return;
    CString text;
    typed->GetWindowText(text);
    const CString cleaned = CleanTyped(text);
    // Input of nothing but blanks or control characters is wiped from the box. Otherwise the box
    // keeps the raw text and only the stored form is cleaned: after "a " the record holds "a", yet
    // the space is still there when "b" follows and "a b" is stored.
    if (cleaned.IsEmpty() && !text.IsEmpty())
        typed->SetWindowText("");
    m_copy.m_astrPart[row] = cleaned;
    m_bModified = TRUE;
    m_pList->SetItemText(row, 2, cleaned.GetString());
}

void CoptYakuModePage::popupMenu()
{
    const int row = SelectedRow();
    const TranSpecEntry* entry = row >= 0 ? RowEntry(row, nullptr) : nullptr;
    if (!entry)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    for (int i = 0; i < entry->nChoices; ++i) {
        const std::string text = J(entry->ppszChoices[i]);
        // The check mark goes by text, so a typed rendering outside the choices leaves all
        // candidates unchecked.
        const bool current = m_copy.m_astrPart[row] == text.c_str();
        menu.AppendMenu(MF_STRING | (current ? MF_CHECKED : 0), ID_PART_CANDIDATE + UINT(i), text.c_str());
    }
    const BOOL typed = RowTyped(row);
    if (typed) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, ID_PART_TYPE, J("入力").c_str());
    }
    const QPoint at = QCursor::pos();
    // TPM_RETURNCMD returns the chosen id instead of sending a command. Dismissing the menu gives
    // 0, which matches neither branch below.
    const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, at.x(), at.y(), this);
    const int box = typed ? IDC_PART_TYPED : IDC_PART_FIXED;
    if (chosen == ID_PART_TYPE) {
        if (CComboBox* combo = Combo(IDC_PART_TYPED)) {
            // The typing command stores nothing itself; it selects the present text so that the
            // next key replaces it, and TakeTypedText records the result.
            combo->SetFocus();
            if (auto* q = qobject_cast<QComboBox*>(combo->widget()); q && q->lineEdit())
                q->lineEdit()->selectAll();
        }
    } else if (chosen >= ID_PART_CANDIDATE && chosen < ID_PART_CANDIDATE + UINT(entry->nChoices)) {
        if (CComboBox* combo = Combo(box)) {
            // The menu index fits the box because ShowRowChoices filled it from the same entry in
            // the same order.
            combo->SetCurSel(int(chosen - ID_PART_CANDIDATE));
            if (typed)
                combo->SetWindowText(J(entry->ppszChoices[chosen - ID_PART_CANDIDATE]).c_str());
        }
        // Called directly, since setting a selection from code sends no CBN_SELCHANGE on Windows.
        TakeChosenCandidate(box);
    }
}

BOOL CoptYakuModePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_PART_LIST) {
        if (code == LVN_ITEMCHANGED)
            ShowRowChoices();
        else if (code == NM_RCLICK)
            popupMenu();
        return TRUE;
    }
    // Picking and typing arrive as different codes: a pick stores the entry's text as it stands,
    // typed text is cleaned first.
    if ((id == IDC_PART_FIXED || id == IDC_PART_TYPED) && code == CBN_SELCHANGE) {
        TakeChosenCandidate(int(id));
        return TRUE;
    }
    if (id == IDC_PART_TYPED && code == CBN_EDITCHANGE) {
        TakeTypedText();
        return TRUE;
    }
    return CoptOptionPage::OnCommand(wParam, lParam);
}
