/*
 * Scores a range of the document's sentences against the available field dictionaries and rewrites
 * the document's active dictionary list from the user's picks. The constructor loads the candidate
 * rows, Analyze runs the scoring, then ticks and sorts the rows, and Setup checks the total and
 * replaces the list. m_rows is the state behind the grid: readChecks has to fetch the user's ticks
 * before rows are changed or reordered, and fillGrid then draws them anew. The setup button stays
 * disabled until an analysis succeeds.
 */
#include "tdicAutoSelectDlg.h"

#include "cmdPane.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dicSelIndex.h"
#include "platform/app.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/waitcursor.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Ignores case, as Windows file names do.
bool samePath(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

bool isUser(int kind) { return kind == DICTKIND_USER || kind == DICTKIND_USER_READONLY; }

// A sentence's source text as the analysis reads it: at most 2048 bytes, not
// cut inside a double-byte character.
std::string clipped(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() <= 2048)
        return s;
    size_t end = 0;
    // Walks from the start, since a CP932 trail byte can have the value of a lead byte and cannot
    // be told apart alone. After 2047 single bytes a double-byte character would end at 2049, so
    // the cut falls at 2047.
    for (size_t i = 0; i < 2048;) {
        const auto c = static_cast<unsigned char>(s[i]);
        // These are the CP932 lead byte ranges; the gap from 0xA0 to 0xDF holds the single-byte
        // katakana.
        const size_t w = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (i + w > 2048)
            break;
        i += w;
        end = i;
    }
    return s.substr(0, end);
}

}  // namespace

CtdicAutoSelectDlg::CtdicAutoSelectDlg(CcmdPane* pane, DdataDocParamDictInfo* dicts, COLORREF autoColor,
                                       const CString& dataFolder, CWnd* pParent)
    : CDialog(TDIC_IDD_AUTO_SELECT, pParent), m_pPane(pane), m_pDicts(dicts), m_crAuto(autoColor),
      m_strDataFolder(dataFolder)
{
    // The range ends at the last sentence by default. Without a pane the maximum is 0, and Analyze
    // then refuses any range.
    m_nMax = m_nEnd = pane ? pane->GetSentenceCount() : 0;
    if (CWinApp* app = AfxGetApp())
        m_nLimit = int(app->GetProfileInt("AutoSelect", "LimitTime", 10));
    collectCandidates(TRUE);
}

// Applies the same test as collectCandidates but stops at the first hit and leaves the rows alone;
// a missing list counts as no candidates.
BOOL CtdicAutoSelectDlg::HasCandidates() const
{
    const CengineAccessDataDictList* avail = m_pDicts ? m_pDicts->m_pAvailList : nullptr;
    for (int i = 0; avail && i < avail->GetCount(); ++i)
        if (avail->GetAt(i)->GetKind() == DICTKIND_FIELD)
            return TRUE;
    return FALSE;
}

// Counts the available field dictionaries. With `fill` it also rebuilds the rows and the names to
// score, and takes the ticks from the document's active list, so ticks made only in the grid are
// lost.
int CtdicAutoSelectDlg::collectCandidates(BOOL fill)
{
    const CengineAccessDataDictList* avail = m_pDicts ? m_pDicts->m_pAvailList : nullptr;
    int count = 0;
    if (fill) {
        m_rows.clear();
        m_candidates.clear();
    }
    for (int i = 0; avail && i < avail->GetCount(); ++i) {
        const CengineAccessDataDict* d = avail->GetAt(i);
        if (d->GetKind() != DICTKIND_FIELD)
            continue;
        ++count;
        if (fill) {
            // Key 999 marks a row without a score; the sort in Analyze puts it behind the chosen
            // ones, whose keys count up from 0.
            m_rows.push_back({d->GetDictName(), d->GetPathName(), d->GetBaseName(), 999, FALSE});
            m_candidates.push_back(d->GetBaseName().GetString());
        }
    }
    if (fill && m_pDicts) {
        m_nActiveFields = m_nOther = 0;
        const CengineAccessDataDictList& active = m_pDicts->m_dictList;
        for (int i = 0; i < active.GetCount(); ++i) {
            const CengineAccessDataDict* d = active.GetAt(i);
            if (!d->IsUsed())
                continue;
            if (d->GetKind() == DICTKIND_FIELD) {
                // Testing row.checked counts a row once even when the active list names its path
                // twice.
                for (Row& row : m_rows)
                    if (samePath(row.path, d->GetPathName()) && !row.checked) {
                        row.checked = TRUE;
                        ++m_nActiveFields;
                    }
            } else if (d->GetKind() != DICTKIND_BASIC) {
                // Used dictionaries that are neither field nor basic ones have no row here, but
                // checkSetup counts them towards its limit.
                ++m_nOther;
            }
        }
    }
    return count;
}

void CtdicAutoSelectDlg::CreateControls()
{
    AddControl<CStatic>(TDIC_IDC_INTRO, WS_VISIBLE, "", RECT{12, 10, 600, 48});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("開始文").c_str(), RECT{12, 58, 70, 80});
    AddControl<CEdit>(TDIC_IDC_START, WS_VISIBLE | WS_TABSTOP, "", RECT{72, 56, 140, 80});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("終了文").c_str(), RECT{152, 58, 210, 80});
    AddControl<CEdit>(TDIC_IDC_END, WS_VISIBLE | WS_TABSTOP, "", RECT{212, 56, 280, 80});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("制限時間(秒)").c_str(), RECT{292, 58, 390, 80});
    AddControl<CEdit>(TDIC_IDC_LIMIT, WS_VISIBLE | WS_TABSTOP, "", RECT{392, 56, 450, 80});
    AddControl<CButton>(TDIC_IDC_ANALYZE, WS_VISIBLE | WS_TABSTOP, J("解析(&A)").c_str(), RECT{500, 54, 600, 82});
    if (auto* grid = AddControl<CListCtrl>(TDIC_IDC_GRID, WS_VISIBLE | WS_TABSTOP | LVS_REPORT, "",
                                           RECT{12, 92, 600, 300})) {
        // Column 0 has no title or text; it carries the check boxes.
        grid->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
        grid->InsertColumn(0, "", LVCFMT_LEFT, 30);
        grid->InsertColumn(1, J("辞書名").c_str(), LVCFMT_LEFT, 150);
        grid->InsertColumn(2, J("場所").c_str(), LVCFMT_LEFT, 250);
        grid->InsertColumn(3, J("ベース").c_str(), LVCFMT_LEFT, 90);
        grid->InsertColumn(4, J("キー").c_str(), LVCFMT_RIGHT, 50);
    }
    AddControl<CButton>(TDIC_IDC_SETUP, WS_VISIBLE | WS_TABSTOP, J("設定(&S)").c_str(), RECT{400, 312, 496, 340});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{504, 312, 600, 340});
}

// Grid row i has to stand for m_rows[i], because readChecks matches them by index alone.
void CtdicAutoSelectDlg::fillGrid()
{
    auto* grid = static_cast<CListCtrl*>(GetDlgItem(TDIC_IDC_GRID));
    if (!grid)
        return;
    grid->DeleteAllItems();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const int at = grid->InsertItem(int(i), "");
        grid->SetItemText(at, 1, row.name.GetString());
        grid->SetItemText(at, 2, row.path.GetString());
        grid->SetItemText(at, 3, row.base.GetString());
        grid->SetItemText(at, 4, std::to_string(row.key).c_str());
        grid->SetCheck(at, row.checked);
    }
}

void CtdicAutoSelectDlg::readChecks()
{
    auto* grid = static_cast<CListCtrl*>(GetDlgItem(TDIC_IDC_GRID));
    for (size_t i = 0; grid && i < m_rows.size() && int(i) < grid->GetItemCount(); ++i)
        m_rows[i].checked = grid->GetCheck(int(i));
}

// The grid's ticks are read first, else the refill would undo what the user has ticked in other
// rows. A row number out of range changes nothing.
void CtdicAutoSelectDlg::CheckRow(size_t row, BOOL checked)
{
    readChecks();
    if (row < m_rows.size())
        m_rows[row].checked = checked;
    fillGrid();
}

// The text is kept in m_strResult too, so it is there even without the intro control.
void CtdicAutoSelectDlg::showText(const std::string& text)
{
    m_strResult = text.c_str();
    if (CWnd* intro = GetDlgItem(TDIC_IDC_INTRO))
        intro->SetWindowText(text.c_str());
}

BOOL CtdicAutoSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("専門語辞書自動選択").c_str());
    if (CWnd* setup = GetDlgItem(TDIC_IDC_SETUP))
        setup->EnableWindow(FALSE);
    fillGrid();
    showText(m_nActiveFields
                 ? J("カレントの文書を解析して利用可能な専門語辞書から適切なものを推定し選択します.(使用中として既に設定されている辞書があります)\r\n"
                     "解析対象となる文の範囲と制限時間(0秒では無制限)を指定して下さい.")
                 : J("カレントの文書を解析して利用可能な専門語辞書から適切なものを推定し選択します.\r\n"
                     "解析対象となる文の範囲と制限時間(0秒では無制限)を指定して下さい."));
    const auto setInt = [&](UINT id, int value) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->SetWindowText(std::to_string(value).c_str());
    };
    setInt(TDIC_IDC_START, m_nStart);
    setInt(TDIC_IDC_END, m_nEnd);
    setInt(TDIC_IDC_LIMIT, m_nLimit);
    return TRUE;
}

// atoi turns an empty or non-numeric field into 0: as the start sentence Analyze refuses it, as
// the time limit it means no limit. A missing control leaves its value as it was.
BOOL CtdicAutoSelectDlg::readFields()
{
    const auto getInt = [&](UINT id, int* value) {
        if (CWnd* w = GetDlgItem(int(id))) {
            CString text;
            w->GetWindowText(text);
            *value = std::atoi(text.GetString());
        }
    };
    getInt(TDIC_IDC_START, &m_nStart);
    getInt(TDIC_IDC_END, &m_nEnd);
    getInt(TDIC_IDC_LIMIT, &m_nLimit);
    return TRUE;
}

BOOL CtdicAutoSelectDlg::Analyze()
{
    if (GetSafeHwnd())
        readFields();
    // A repeated run starts from fresh rows, so the keys and ticks of the previous result do not
    // mix with the new ones, and setup is locked until this run succeeds.
    if (m_bAnalyzed) {
        collectCandidates(TRUE);
        if (CWnd* setup = GetDlgItem(TDIC_IDC_SETUP))
            setup->EnableWindow(FALSE);
        fillGrid();
        m_bAnalyzed = FALSE;
    }
    // Sentences count from 1; this check and the next let through only 1 <= start <= end <=
    // m_nMax.
    if (m_nStart <= 0 || m_nEnd < m_nStart) {
        AfxMessageBox(J("開始文の入力値に誤りがあります。").c_str(), MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(TDIC_IDC_START))
            w->SetFocus();
        return FALSE;
    }
    if (m_nEnd > m_nMax) {
        CString text;
        text.Format(J("終了文の入力値に誤りがあります。\r\n%d 文までが指定範囲です。").c_str(), m_nMax);
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(TDIC_IDC_END))
            w->SetFocus();
        return FALSE;
    }
    if (m_nLimit < 0)
        m_nLimit = 0;
    platform::setWaitCursor(1);
    showText(J("選択範囲の文を読み込んでいます..."));
    std::vector<std::string> sentences;
    CdataNBase* model = m_pPane ? m_pPane->GetModel() : nullptr;
    for (int s = m_nStart; model && s <= m_nEnd; ++s)
        sentences.push_back(clipped(model->GetText(s, 0, 1)));
    showText(J("解析中です.しばらくお待ち下さい..."));
    const char language = m_pPane && !m_pPane->IsEJ() ? 'J' : 'E';
    CString folder = m_strDataFolder;
    folder.Replace('\\', '/');
    // The index is opened before Score and closed right after it. The early return has to take
    // back the wait cursor itself.
    if (!CdicSelIndex::Open(folder.GetString(), language)) {
        platform::setWaitCursor(-1);
        showText("");
        AfxMessageBox(J("専門語辞書自動選択処理の初期化に失敗しました。").c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Score gets the candidates' base names and leaves the chosen ones in the same vector. Working
    // on a copy keeps m_candidates whole for another try after a run that finds nothing.
    std::vector<std::string> chosen = m_candidates;
    // The user's 0 for no limit is handed on as -1.
    const int examined = CdicSelIndex::Score(sentences, language, &chosen, m_nLimit == 0 ? -1 : m_nLimit);
    CdicSelIndex::CloseAll();
    platform::setWaitCursor(-1);
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt("AutoSelect", "LimitTime", m_nLimit);
    if (examined < 0) {
        showText("");
        AfxMessageBox(J("専門語辞書自動選択処理に失敗しました。").c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (chosen.empty()) {
        showText(J("該当する辞書が見つかりませんでした.\r\n指定範囲を変更して再度解析してみて下さい."));
        return FALSE;
    }
    // Must come before the sort: afterwards the rows no longer match the grid's order until
    // fillGrid runs.
    readChecks();
    // The place in `chosen` becomes the key. With rows A, B, C and B, A chosen, the keys are 1, 0,
    // 999 and the sorted order is B, A, C. Rows ticked before but not chosen keep their tick, and
    // the stable sort keeps the unscored rows in their old order.
    for (size_t order = 0; order < chosen.size(); ++order)
        for (Row& row : m_rows)
            if (row.base.CompareNoCase(chosen[order].c_str()) == 0) {
                row.checked = TRUE;
                row.key = int(order);
            }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    m_bAnalyzed = TRUE;
    if (CWnd* setup = GetDlgItem(TDIC_IDC_SETUP))
        setup->EnableWindow(TRUE);
    fillGrid();
    if (CWnd* grid = GetDlgItem(TDIC_IDC_GRID))
        grid->SetFocus();
    CString text;
    text.Format(m_nLimit ? J("制限時間内に %d 文チェックを行い、該当する辞書が %d 個見つかりました.\r\n"
                             "実際に使用する辞書をチェックして設定して下さい.").c_str()
                         : J("%d 文チェックを行い、該当する辞書が %d 個見つかりました.\r\n"
                             "実際に使用する辞書をチェックして設定して下さい.").c_str(),
                examined, int(chosen.size()));
    showText(text.GetString());
    return TRUE;
}

BOOL CtdicAutoSelectDlg::checkSetup()
{
    readChecks();
    const int checked = int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.checked; }));
    // The ticked rows and the other non-basic dictionaries share ten places: with m_nOther at 3,
    // seven ticks pass and an eighth is refused.
    if (checked + m_nOther > 10) {
        AfxMessageBox(J("基本語辞書以外の辞書の合計が10個よりも多くなります。\n10個以下になるように選択して下さい。").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Builds the new list apart, as the old one is read until the end. The order is a leading user
// dictionary, the ticked field dictionaries in row order, then the other used ones in their old
// order. m_pDicts must not be null; Setup checks that.
void CtdicAutoSelectDlg::applySelection()
{
    CengineAccessDataDictList& old = m_pDicts->m_dictList;
    const CengineAccessDataDictList* avail = m_pDicts->m_pAvailList;
    CengineAccessDataDictList fresh;
    int first = -1;
    // A user dictionary in use at the head keeps its place before the field dictionaries; `first`
    // stops the last loop from adding it again.
    if (old.GetCount() > 0 && old.GetAt(0)->IsUsed() && isUser(old.GetAt(0)->GetKind())) {
        fresh.Add(*old.GetAt(0));
        first = 0;
    }
    std::vector<CString> checkedPaths;
    for (const Row& row : m_rows) {
        if (!row.checked)
            continue;
        for (int i = 0; avail && i < avail->GetCount(); ++i)
            if (avail->GetAt(i)->GetKind() == DICTKIND_FIELD && samePath(avail->GetAt(i)->GetPathName(), row.path)) {
                CengineAccessDataDict d = *avail->GetAt(i);
                d.SetColor(m_crAuto);
                d.SetUsed(TRUE);
                fresh.Add(d);
                checkedPaths.push_back(row.path);
                break;
            }
    }
    for (int i = 0; i < old.GetCount(); ++i) {
        const CengineAccessDataDict& d = *old.GetAt(i);
        // Entries not in use are dropped from the list, as are field dictionaries no longer
        // ticked.
        if (i == first || !d.IsUsed())
            continue;
        if (d.GetKind() == DICTKIND_FIELD) {
            // A field dictionary kept checked keeps its colour and settings.
            for (int j = 0; j < fresh.GetCount(); ++j)
                if (fresh.GetAt(j)->GetKind() == DICTKIND_FIELD && samePath(fresh.GetAt(j)->GetPathName(), d.GetPathName())) {
                    fresh.ReplaceAt(j, d);
                    break;
                }
            continue;
        }
        fresh.Add(d);
    }
    old = fresh;
}

// On FALSE the document's list is untouched and the dialog stays open. Without a window the list
// is still replaced, only EndDialog is left out.
BOOL CtdicAutoSelectDlg::Setup()
{
    if (!m_pDicts || !checkSetup())
        return FALSE;
    applySelection();
    if (GetSafeHwnd())
        EndDialog(IDOK);
    return TRUE;
}

BOOL CtdicAutoSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Takes clicks on the two buttons of its own; cancel and other notifications go on to the base
    // class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case TDIC_IDC_ANALYZE: Analyze(); return TRUE;
        case TDIC_IDC_SETUP: Setup(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
