// The bookmark pane: its controls and the refresh cycle driven by its 10 ms
// timer; the passes themselves run on the worker (bookmarkWorker.h).
#include "bookmarkPane.h"

#include "veltoView.h"

#include "bookmarkDlg.h"
#include "client/modules/cmd/cmdHost.h"
#include "client/modules/data/dataNBase.h"
#include "dataNPane.h"
#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

// Lists the active window's bookmarks and lets the user add, delete, jump to and categorise them.
// A timer tick collects a finished worker pass, puts its rows into the list and starts the next
// pass when one was requested or the list is incomplete. The pane and the worker share the
// bookmark list, and one mutex guards both that list and the model pointer. Code that changes
// bookmarks must stop the worker or request a whole pass, or older data could stay published.
std::vector<int>& CbookmarkPane::s_bookmarkList = CbookmarkWorker::s_bookmarkList;
std::mutex& CbookmarkPane::s_csBookmarkList = CbookmarkWorker::s_csBookmarkList;

namespace {

constexpr UINT_PTR kTimerId = IDD_BOOKMARK_PANE;
constexpr UINT kTimerElapse = 10;

}  // namespace

CbookmarkPane::CbookmarkPane() : CDialog(IDD_BOOKMARK_PANE) {}

CbookmarkPane::~CbookmarkPane() = default;

// Guarded by the list's mutex, so the pointer is not read while SetModel changes it.
CdataNBase* CbookmarkPane::GetModel()
{
    std::lock_guard<std::mutex> lock(s_csBookmarkList);
    return m_pModel;
}

void CbookmarkPane::SetModel(CdataNBase* pModel)
{
    std::lock_guard<std::mutex> lock(s_csBookmarkList);
    m_pModel = pModel;
}

CveltoEdit* CbookmarkPane::activeEdit()
{
    // Null when no pane is active or when it is of another type; the callers treat both as having
    // no window.
    return dynamic_cast<CveltoEdit*>(BookmarkActivePane());
}

CString CbookmarkPane::sentenceText(CveltoEdit* pane, int sentence, bool* exists)
{
    CeditNDisplay* display = pane ? pane->GetDisplay() : nullptr;
    const char* text = display ? display->GetSentenceText(sentence, 0) : nullptr;
    *exists = text != nullptr;
    return CString(text ? text : "");
}

// ------------------------------------------------------------------ layout

void CbookmarkPane::CreateControls()
{
    AddControl<CStatic>(IDC_BOOKMARK_CATEGORY_LABEL, WS_VISIBLE, J("分類：").c_str(), RECT{5, 6, 42, 24});
    m_comboCategory = AddControl<CbookmarkCategoryComboBox>(IDC_BOOKMARK_CATEGORY, WS_VISIBLE | WS_TABSTOP, nullptr,
                                                            RECT{44, 4, 150, 26});
    AddControl<CButton>(IDC_BOOKMARK_EDIT_CATEGORY, WS_VISIBLE | WS_TABSTOP, "...", RECT{153, 4, 175, 24});
    m_list = AddControl<CListCtrl>(IDC_BOOKMARK_LIST, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                                          LVS_SHOWSELALWAYS,
                                   nullptr, RECT{5, 28, 175, 200});
    AddControl<CButton>(IDC_BOOKMARK_ADD, WS_VISIBLE | WS_TABSTOP, J("追加").c_str(), RECT{9, 204, 57, 224});
    AddControl<CButton>(IDC_BOOKMARK_DELETE, WS_VISIBLE | WS_TABSTOP, J("削除").c_str(), RECT{61, 204, 109, 224});
}

BOOL CbookmarkPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    RECT client;
    m_list->GetClientRect(&client);
    // Each column starts with at least 85 pixels, even if the list has no real width yet; OnSize
    // divides them anew.
    const int half = std::max<int>(client.right, 170) / 2;
    m_list->InsertColumn(0, J("文番号").c_str(), LVCFMT_LEFT, half);
    m_list->InsertColumn(1, J("原文").c_str(), LVCFMT_LEFT, half);
    m_list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    if (CWnd* jump = GetDlgItem(IDC_BOOKMARK_JUMP))
        jump->ShowWindow(SW_HIDE);
    m_nTimerId = SetTimer(kTimerId, kTimerElapse);
    return TRUE;
}

void CbookmarkPane::OnSize(UINT, int cx, int cy)
{
    // Size messages can come before the controls exist, and an empty area is not laid out.
    if (!m_list || cx <= 0 || cy <= 0)
        return;
    auto place = [this](UINT id, int x, int y, int w, int h) {
        if (CWnd* c = GetDlgItem(int(id)))
            c->widget()->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
    };
    place(IDC_BOOKMARK_EDIT_CATEGORY, cx - 27, 4, 22, 20);
    place(IDC_BOOKMARK_CATEGORY, 44, 4, cx - 31 - 44, 22);
    const int listBottom = cy - 26;
    place(IDC_BOOKMARK_LIST, 5, 28, cx - 10, listBottom - 28);
    place(IDC_BOOKMARK_ADD, 5 + 4, listBottom + 4, 48, 20);
    place(IDC_BOOKMARK_DELETE, 5 + 56, listBottom + 4, 48, 20);
    RECT client;
    m_list->GetClientRect(&client);
    const int width = client.right > 0 ? client.right : cx - 14;
    // The number column gets a third and the text the rest, so no pixel is lost in rounding: a
    // width of 100 gives 33 and 67.
    m_list->SetColumnWidth(0, width / 3);
    m_list->SetColumnWidth(1, width - width / 3);
}

// ---------------------------------------------------------- refresh cycle

void CbookmarkPane::RequestRefresh(int nFirst, int nLast)
{
    // Only notes the wish; the next tick acts on it. A second request before that replaces the
    // range of the first.
    m_bRefreshRequested = TRUE;
    m_nRefreshFirst = nFirst;
    m_nRefreshLast = nLast;
    // Because this flag is kept apart from the range, onTimer can still make the whole pass after
    // a narrower request has replaced the range.
    if (nFirst == -1 && nLast == -1)
        m_worker.m_bListComplete = FALSE;
}

BOOL CbookmarkPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_TIMER && wParam == kTimerId) {
        onTimer();
        *pResult = 0;
        return TRUE;
    }
    // The worker and the timer end before the base class handles the message, so no tick starts a
    // new pass on a window being destroyed.
    if (message == WM_DESTROY) {
        StopWorker();
        if (m_nTimerId) {
            KillTimer(m_nTimerId);
            m_nTimerId = 0;
        }
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CbookmarkPane::onTimer()
{
    if (!CcmdHost::Get()->HasMainFrame())
        return;
    if (!m_worker.IsWorking()) {
        // The finished pass is taken over before a new one starts, because startWorker replaces
        // the model that applyPass compares with.
        if (m_worker.HasThread())
            applyPass(m_worker.Collect());
        m_worker.m_bRunning = FALSE;
        // The order decides: a pass that did not end is made again as a whole and so covers a
        // waiting request, then comes the requested range, then a whole pass for an incomplete
        // list.
        if (!m_worker.m_bPassDone)
            startWorker(-1, -1);
        else if (m_bRefreshRequested)
            startWorker(m_nRefreshFirst, m_nRefreshLast);
        else if (!m_worker.m_bListComplete)
            startWorker(-1, -1);
    } else if (m_bRefreshRequested) {
        // The worker stops at its next check; its pass then counts as not
        // ended, and the next ticks make a whole pass.
        m_worker.m_bRunning = FALSE;
        // With the model cleared, applyPass finds it different from the active pane's and drops
        // the rows of the interrupted pass.
        SetModel(nullptr);
    }
    updateButtons();
}

void CbookmarkPane::startWorker(int nFirst, int nLast)
{
    SetModel(nullptr);
    CveltoEdit* pane = activeEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    // Without an active model the request stays set, so a later tick tries again.
    if (!model)
        return;
    SetModel(model);
    m_bRefreshRequested = FALSE;
    // Taken once at the start and used by applyPass, so a pass begun while the pane was hidden
    // does not touch the rows.
    m_bVisible = IsWindowVisible() != FALSE;
    m_worker.Start(model, nFirst, nLast);
}

void CbookmarkPane::applyPass(const DbookmarkPass& pass)
{
    if (!m_bVisible || (pass.outcome != DbookmarkPass::kFull && pass.outcome != DbookmarkPass::kRows))
        return;
    CveltoEdit* pane = activeEdit();
    // The rows show the window the pass read; another one has its own pass coming.
    if (!pane || pane->GetModel() != GetModel())
        return;
    // Redrawing is off while the rows change and must be switched on again on the way out, so no
    // return may be added in between.
    m_list->SetRedraw(FALSE);
    if (pass.outcome == DbookmarkPass::kRows) {
        // A partial pass only renews the text of rows already there; a sentence without a row is
        // passed over, and none is added or removed.
        for (int s : pass.sentences) {
            bool exists = false;
            const CString text = sentenceText(pane, s, &exists);
            if (!exists)
                continue;
            // The rows stand in the order of their numbers.
            int lo = 0, hi = m_list->GetItemCount() - 1;
            // A binary search by sentence number. With rows 2, 5 and 9, a search for 9 tries row
            // 1, finds 5, and goes on to row 2.
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                const int n = rowSentence(mid);
                if (n == s) {
                    if (m_list->GetItemText(mid, 1) != text)
                        m_list->SetItemText(mid, 1, text.GetString());
                    break;
                }
                if (n < s)
                    lo = mid + 1;
                else
                    hi = mid - 1;
            }
        }
    } else {
        // Existing rows are written over first, new ones are added only beyond them, and cells
        // with the right text are left alone.
        const int existing = m_list->GetItemCount();
        int row = 0;
        for (int s : pass.list) {
            bool exists = false;
            const CString text = sentenceText(pane, s, &exists);
            if (!exists)
                continue;
            CString number;
            number.Format("%d", s);
            if (row < existing) {
                if (m_list->GetItemText(row, 0) != number)
                    m_list->SetItemText(row, 0, number.GetString());
                if (m_list->GetItemText(row, 1) != text)
                    m_list->SetItemText(row, 1, text.GetString());
            } else {
                m_list->InsertItem(row, number.GetString());
                m_list->SetItemText(row, 1, text.GetString());
            }
            ++row;
        }
        // What is left of a longer list goes, from the end so that the indexes still to be deleted
        // stay valid: five rows and three bookmarks remove rows 4 and 3.
        for (int r = m_list->GetItemCount() - 1; r >= row; --r)
            m_list->DeleteItem(r);
    }
    m_list->SetRedraw(TRUE);
}

void CbookmarkPane::StopWorker()
{
    m_worker.Stop();
}

void CbookmarkPane::StopRefresh()
{
    // OnInitDialog is where the timer is set, so after this call requests are noted but no tick
    // carries them out.
    StopWorker();
    if (m_nTimerId) {
        KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }
}

void CbookmarkPane::ClearList()
{
    // The worker ends first, so it cannot publish its list again after the clearing. The mutex is
    // taken only afterwards, so a worker that still needs it to finish is not held up.
    StopWorker();
    if (m_list)
        m_list->DeleteAllItems();
    // Without a window the questions of the pair editor have no bookmarks to
    // answer with; the list of the window left must not answer for the next.
    std::lock_guard<std::mutex> lock(s_csBookmarkList);
    s_bookmarkList.clear();
}

// ---------------------------------------------------------------- controls

int CbookmarkPane::selectedRow() const
{
    return m_list ? m_list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

int CbookmarkPane::rowSentence(int row) const
{
    // The text of column 0 is the only link from a row to its sentence, so it must stay a plain
    // decimal number; the search in applyPass relies on it too.
    return std::atoi(m_list->GetItemText(row, 0).GetString());
}

void CbookmarkPane::updateButtons()
{
    // Runs on the ticks as well, so the state is compared first and the buttons are not set anew
    // every 10 ms.
    const BOOL selected = selectedRow() >= 0;
    for (UINT id : {UINT(IDC_BOOKMARK_DELETE), UINT(IDC_BOOKMARK_JUMP)})
        if (CWnd* button = GetDlgItem(int(id)))
            if (button->IsWindowEnabled() != selected)
                button->EnableWindow(selected);
}

void CbookmarkPane::EnableControls(BOOL bEnable)
{
    for (UINT id : {UINT(IDC_BOOKMARK_LIST), UINT(IDC_BOOKMARK_CATEGORY), UINT(IDC_BOOKMARK_ADD),
                    UINT(IDC_BOOKMARK_CATEGORY_LABEL), UINT(IDC_BOOKMARK_EDIT_CATEGORY)})
        if (CWnd* c = GetDlgItem(int(id)))
            c->EnableWindow(bEnable);
    // Deleting needs a selected row as well as an enabled pane.
    if (CWnd* c = GetDlgItem(IDC_BOOKMARK_DELETE))
        c->EnableWindow(bEnable && selectedRow() >= 0);
}

void CbookmarkPane::RefreshCategories()
{
    if (!m_comboCategory)
        return;
    // Emptied before the checks, so without a window or with the combo box disabled no categories
    // of an earlier window remain.
    m_comboCategory->ResetContent();
    CveltoEdit* pane = activeEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!m_comboCategory->IsWindowEnabled() || !model)
        return;
    std::vector<DdataBookmarkCategory> list;
    model->GetBookmarkCategories(list);
    // Added in the model's order: the index in the combo box serves as the category number here,
    // in OnCategoryChange and in OnEditCategory, so the box must not be sorted.
    for (const auto& c : list)
        m_comboCategory->AddCategory(c.m_strName.GetString(), c.m_crColor);
    m_comboCategory->SetCurSel(int(model->GetBookmarkCategory()));
}

BOOL CbookmarkPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDC_BOOKMARK_ADD: OnAdd(); return TRUE;
    case IDC_BOOKMARK_DELETE: OnDelete(); return TRUE;
    case IDC_BOOKMARK_EDIT_CATEGORY: OnEditCategory(); return TRUE;
    case IDC_BOOKMARK_CATEGORY:
        if (code == CBN_SELCHANGE)
            OnCategoryChange();
        return TRUE;
    case IDC_BOOKMARK_LIST:
        if (code == NM_DBLCLK)
            JumpToSelected(TRUE);
        else if ((code == LVN_ITEMCHANGED || code == NM_SETFOCUS) && m_list->HasFocus())
            JumpToSelected(FALSE);
        updateButtons();
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CbookmarkPane::OnOK()
{
    // The Enter key jumps to the bookmark. The base class is not called, as its OnOK would close
    // the dialog.
    JumpToSelected(TRUE);
}

void CbookmarkPane::OnAdd()
{
    // The model is always the active window's: the one the last pass read
    // may have closed since.
    CveltoEdit* pane = activeEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!model)
        return;
    // The dialog proposes the selected sentences, otherwise the caret's sentence, otherwise
    // sentence 1.
    int first = 1, last = 1;
    const WORD type = pane->GetSelectionType();
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    if (type != 0 && !(type & 0x20) && pane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2)) {
        first = std::min(s1, s2);
        last = std::max(s1, s2);
    } else if (pane->GetCaretSentence() > 0) {
        first = last = pane->GetCaretSentence();
    }
    const int count = model->GetSentenceCount();
    CbookmarkAddDialog dlg(first, last, count, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Both ends are brought into the document: of 40 sentences, 50 to 60 becomes 40 to 40. An
    // empty document still gives 1, as std::clamp needs an upper bound not below the lower one.
    first = std::clamp<int>(int(dlg.m_nFirst), 1, std::max(count, 1));
    last = std::clamp<int>(int(dlg.m_nLast), 1, std::max(count, 1));
    // A reversed range shrinks to its last sentence: 8 to 3 becomes 3 to 3.
    if (last < first)
        first = last;
    // A pass still running would publish what it read before this change.
    StopWorker();
    model->SetBookmarks(first, last, 1);
    pane->SetModified();
    int spanFirst = first, spanLast = last;
    {
        std::lock_guard<std::mutex> lock(s_csBookmarkList);
        // The scan covers the old bookmarks and the new range: 4 to 20 with 30 to 32 added gives 4
        // to 32. Taking front and back as the limits needs the list in ascending order.
        if (!s_bookmarkList.empty()) {
            spanFirst = std::min(spanFirst, s_bookmarkList.front());
            spanLast = std::max(spanLast, s_bookmarkList.back());
        }
    }
    m_list->SetRedraw(FALSE);
    m_list->DeleteAllItems();
    std::vector<int> fresh;
    int firstRow = -1;
    for (int s = spanFirst; s <= spanLast; ++s) {
        if (!model->IsBookmarked(s, 1))
            continue;
        // Noted before the text is looked up, so the shared list can hold a sentence that gets no
        // row.
        fresh.push_back(s);
        bool exists = false;
        const CString text = sentenceText(pane, s, &exists);
        if (!exists)
            continue;
        CString number;
        number.Format("%d", s);
        const int row = m_list->InsertItem(m_list->GetItemCount(), number.GetString());
        m_list->SetItemText(row, 1, text.GetString());
        if (s == first)
            firstRow = row;
    }
    {
        std::lock_guard<std::mutex> lock(s_csBookmarkList);
        // Published at once, so the pair editor's questions know the new bookmarks without waiting
        // for a pass. Scanning upwards keeps the list in ascending order.
        s_bookmarkList = fresh;
    }
    m_list->SetRedraw(TRUE);
    // Stays -1 when the first added sentence got no row; nothing is selected then.
    if (firstRow >= 0) {
        m_list->SetItemState(firstRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list->EnsureVisible(firstRow, FALSE);
    }
}

void CbookmarkPane::OnDelete()
{
    CveltoEdit* pane = activeEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    const int row = selectedRow();
    if (!model || row < 0)
        return;
    // Read before the row is deleted, because the number exists only in the row's text.
    const int sentence = rowSentence(row);
    model->SetBookmark(sentence, 0, 1, 1);
    if (CdataNPane* owner = model->GetPane()) {
        owner->Redraw(1, 1, -1, 6);
        owner->SetModified();
    }
    m_list->DeleteItem(row);
    const int count = m_list->GetItemCount();
    if (count > 0) {
        // The row that moves up is selected, or the new last one: deleting row 4 of five rows
        // selects row 3. Repeated deleting thus needs no new click.
        const int next = std::min(row, count - 1);
        m_list->SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The shared list still holds the deleted sentence; the whole pass asked for here renews it.
    RequestRefresh(-1, -1);
}

void CbookmarkPane::JumpToSelected(BOOL bActivatePane)
{
    if (!IsWindowVisible())
        return;
    CveltoEdit* pane = activeEdit();
    const int row = selectedRow();
    if (!pane || row < 0)
        return;
    const int sentence = rowSentence(row);
    pane->ScrollToSentence(sentence);
    pane->MoveCaret(sentence, 0, 0);
    // A double click or Enter moves on to the editor. A mere change of selection gives the focus
    // back to the list, so the user can go on through the rows with the keys.
    if (bActivatePane)
        pane->Activate();
    else
        m_list->SetFocus();
}

void CbookmarkPane::OnCategoryChange()
{
    CveltoEdit* pane = activeEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (model) {
        const int chosen = m_comboCategory->GetCurSel();
        // The sign is tested before the conversion, as no selection is -1 and would become a huge
        // unsigned number. Choosing the current category again starts no pass.
        if (chosen >= 0 && unsigned(chosen) != model->GetBookmarkCategory()) {
            model->SetBookmarkCategory(unsigned(chosen));
            pane->Redraw(0, 1, -1, 6);
            // Another category can mean other bookmarks, so the list is read anew as a whole.
            RequestRefresh(-1, -1);
        }
    }
    if (QWidget* w = widget())
        w->update();
    if (pane)
        pane->Activate();
}

void CbookmarkPane::OnEditCategory()
{
    CveltoEdit* pane = activeEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    const int index = m_comboCategory->GetCurSel();
    if (!model || index < 0)
        return;
    CString name;
    m_comboCategory->GetLBText(index, name);
    // The dialog gets the names of the other categories only, without the one being edited.
    CStringArray others;
    for (int i = 0; i < m_comboCategory->GetCount(); ++i)
        if (i != index) {
            CString other;
            m_comboCategory->GetLBText(i, other);
            others.Add(other);
        }
    CbookmarkCategoryEditDlg dlg(name.GetString(), COLORREF(m_comboCategory->GetItemData(index)), this);
    dlg.SetExistingNames(others);
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<DdataBookmarkCategory> list;
    model->GetBookmarkCategories(list);
    // The list is read from the model after the dialog closes, so the index is checked against its
    // present length before the entry is replaced.
    if (size_t(index) < list.size()) {
        list[size_t(index)] = {dlg.m_strName, dlg.m_crColor};
        model->SetBookmarkCategoryList(list);
    }
    // Builds the combo box again from the model, which also brings back the selection.
    RefreshCategories();
    pane->Redraw(0, 1, -1, 6);
    // The categories are saved with the document.
    pane->SetModified();
}
