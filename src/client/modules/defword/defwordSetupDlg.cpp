// The defined-word list dialog.
#include "defwordSetupDlg.h"

#include "defwordAssign.h"
#include "defwordEditDlg.h"
#include "defwordExtract.h"
#include "defwordMgr.h"

#include "client/modules/util/utilRegMessages.h"
#include "dataNBase.h"
#include "platform/clipboard.h"
#include "platform/commonctrls.h"
#include "platform/docview.h"
#include "platform/filedialog.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "veltoEdit.h"

#include <algorithm>
#include <cstring>

// Lets the user edit a draft of a document's defined words and writes it back to the manager only
// on OK. The buttons and the context menu lead to the same handlers, which change the draft list,
// rebuild the list control from it and then set which controls are enabled. Row i of the control
// is record i of the draft, and selection, deletion and highlighting rely on that. A paste works
// on a further copy, so stopping it leaves the draft as it was, and its result is shown through a
// posted message. Extraction and file reading replace or extend the draft only when they end with
// result 0.
BEGIN_MESSAGE_MAP(CdefwordSetupDlg, CDialog)
    ON_BN_CLICKED(IDC_DEFWORD_USE, &CdefwordSetupDlg::OnUseClicked)
    ON_BN_CLICKED(IDC_DEFWORD_EXTRACT, &CdefwordSetupDlg::OnExtract)
    ON_BN_CLICKED(IDC_DEFWORD_FIND, &CdefwordSetupDlg::OnFindInText)
    ON_BN_CLICKED(IDC_DEFWORD_READ_FILE, &CdefwordSetupDlg::OnReadFile)
    ON_BN_CLICKED(IDC_DEFWORD_ADD, &CdefwordSetupDlg::OnAdd)
    ON_BN_CLICKED(IDC_DEFWORD_CHANGE, &CdefwordSetupDlg::OnChange)
    ON_BN_CLICKED(IDC_DEFWORD_DELETE, &CdefwordSetupDlg::OnDelete)
    ON_BN_CLICKED(IDC_DEFWORD_COPY, &CdefwordSetupDlg::OnCopy)
    ON_BN_CLICKED(IDC_DEFWORD_PASTE, &CdefwordSetupDlg::OnPaste)
    ON_COMMAND(ID_DEFWORD_ADD, &CdefwordSetupDlg::OnAdd)
    ON_COMMAND(ID_DEFWORD_CHANGE, &CdefwordSetupDlg::OnChange)
    ON_COMMAND(ID_DEFWORD_DELETE, &CdefwordSetupDlg::OnDelete)
    ON_COMMAND(ID_DEFWORD_COPY, &CdefwordSetupDlg::OnCopy)
    ON_COMMAND(ID_DEFWORD_PASTE, &CdefwordSetupDlg::OnPaste)
    ON_CONTROL(LVN_ITEMCHANGED, IDC_DEFWORD_LIST, &CdefwordSetupDlg::OnListChanged)
    ON_CONTROL(NM_DBLCLK, IDC_DEFWORD_LIST, &CdefwordSetupDlg::OnListDblClk)
    ON_CONTROL(NM_RCLICK, IDC_DEFWORD_LIST, &CdefwordSetupDlg::OnListRClick)
    ON_REGISTERED_MESSAGE(WM_UPDATE_DEFWORD_LIST_NOTIFY, &CdefwordSetupDlg::OnUpdateList)
END_MESSAGE_MAP()

CdefwordSetupDlg::CdefwordSetupDlg(CdefwordMgr* mgr) : CDialog(IDD_DEFWORD_SETUP), m_pMgr(mgr)
{
    // The dialog edits its own copies. The manager keeps its list and flag until OnOK, so
    // cancelling needs no undo.
    m_list.Copy(mgr->m_list);
    m_nUse = mgr->m_nUse;
    m_nDirection = mgr->GetDirection();
}

CListCtrl* CdefwordSetupDlg::GetList() { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_DEFWORD_LIST)); }

void CdefwordSetupDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("文書名：").c_str(), RECT{10, 10, 70, 28});
    AddControl<CStatic>(IDC_DEFWORD_TITLE, WS_VISIBLE, "", RECT{70, 10, 480, 28});
    AddControl<CButton>(IDC_DEFWORD_FRAME, WS_VISIBLE | BS_GROUPBOX, "", RECT{10, 34, 390, 380});
    AddControl<CButton>(IDC_DEFWORD_USE, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, J("定義語を使用する(&U)").c_str(),
                        RECT{20, 44, 300, 64});
    AddControl<CListCtrl>(IDC_DEFWORD_LIST, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, nullptr,
                          RECT{20, 70, 380, 370});
    const struct {
        UINT id;
        const char* text;
    } buttons[] = {
        {IDC_DEFWORD_EXTRACT, "単語抽出(&E)"}, {IDC_DEFWORD_FIND, "文書内を検索(&S)"},
        {IDC_DEFWORD_READ_FILE, "訳語読み込み(&F)"}, {IDC_DEFWORD_ADD, "登録(&R)"},
        {IDC_DEFWORD_CHANGE, "変更(&M)"}, {IDC_DEFWORD_DELETE, "削除(&D)"},
        {IDC_DEFWORD_COPY, "コピー(&C)"}, {IDC_DEFWORD_PASTE, "貼り付け(&V)"},
    };
    int top = 44;
    for (const auto& b : buttons) {
        AddControl<CButton>(b.id, WS_VISIBLE | WS_TABSTOP, J(b.text).c_str(), RECT{400, top, 520, top + 26});
        // A wider step after the read and delete buttons splits the column into three groups: tops
        // 44, 76, 108, then 152, 184, 216, then 260, 292.
        top += b.id == IDC_DEFWORD_READ_FILE || b.id == IDC_DEFWORD_DELETE ? 44 : 32;
    }
    AddControl<CStatic>(IDC_DEFWORD_NOTE, WS_VISIBLE, J("この文書固有の訳語を定義します").c_str(),
                        RECT{10, 388, 300, 406});
    AddControl<CStatic>(IDC_DEFWORD_COUNT, WS_VISIBLE, J("件数：256").c_str(), RECT{300, 388, 390, 406});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{400, 384, 460, 410});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{464, 384, 540, 410});
}

BOOL CdefwordSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("定義語").c_str());
    if (CDocument* doc = m_pMgr->GetDocument())
        if (CWnd* title = GetDlgItem(IDC_DEFWORD_TITLE))
            title->SetWindowText(doc->GetTitle());
    // Extraction can be unavailable; its button is then hidden rather than disabled, and
    // updateControls may still enable it without making it visible.
    if (!CdefwordExtractor::IsAvailable())
        if (CWnd* extract = GetDlgItem(IDC_DEFWORD_EXTRACT))
            extract->ShowWindow(SW_HIDE);
    if (CListCtrl* list = GetList()) {
        // The column order is relied on elsewhere: editRecord and OnCopy read headword,
        // translation and meaning back as columns 0, 1 and 2.
        list->InsertColumn(0, J("見出し語").c_str(), 0, 122);
        list->InsertColumn(1, J("訳語").c_str(), 0, 122);
        list->InsertColumn(2, J("意味素性").c_str(), 0, 122);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    }
    // The rows must exist before updateControls runs, since it derives the state of the buttons
    // from the row and selection counts.
    fillList();
    if (auto* use = dynamic_cast<CButton*>(GetDlgItem(IDC_DEFWORD_USE)))
        use->SetCheck(m_nUse ? BST_CHECKED : BST_UNCHECKED);
    updateControls();
    return TRUE;
}

// Rebuilds all rows from the draft, so the selection is lost and callers that want one must set it
// afterwards. Redrawing is off during the rebuild to avoid painting each row. The meaning is kept
// as a code and shown as the name for the current direction.
void CdefwordSetupDlg::fillList()
{
    CListCtrl* list = GetList();
    if (!list)
        return;
    list->SetRedraw(FALSE);
    list->DeleteAllItems();
    for (int i = 0; i < m_list.GetCount(); ++i) {
        const CdataDefinedWordRecord* r = m_list.GetAt(i);
        list->InsertItem(i, r->m_strHeadword);
        list->SetItemText(i, 1, r->m_strTranslation);
        list->SetItemText(i, 2, DefwordMeaningCodeToName(r->m_strMeaningCode, m_nDirection));
    }
    list->SetRedraw(TRUE);
    CString count;
    count.Format(J("件数：%d").c_str(), m_list.GetCount());
    if (CWnd* w = GetDlgItem(IDC_DEFWORD_COUNT))
        w->SetWindowText(count);
}

// Derives every state anew from the use flag, the paste flag and the selection, so it has to be
// called after a change to any of them. While a paste runs the paste button stays enabled, because
// it then serves as the stop button, and OK is disabled so that a half-finished paste cannot be
// accepted.
void CdefwordSetupDlg::updateControls()
{
    CListCtrl* list = GetList();
    const BOOL use = m_nUse != 0, busy = m_bPasteRunning;
    const int rows = list ? list->GetItemCount() : 0;
    const int selected = list ? int(list->GetSelectedCount()) : 0;
    auto enable = [&](UINT id, BOOL on) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(on);
    };
    enable(IDC_DEFWORD_LIST, use);
    enable(IDC_DEFWORD_EXTRACT, use && !busy);
    enable(IDC_DEFWORD_ADD, use && !busy);
    enable(IDC_DEFWORD_FIND, use && !busy && selected == 1);
    enable(IDC_DEFWORD_CHANGE, use && !busy && selected == 1);
    enable(IDC_DEFWORD_READ_FILE, use && !busy && rows > 0);
    enable(IDC_DEFWORD_DELETE, use && !busy && selected > 0);
    enable(IDC_DEFWORD_COPY, use && !busy && selected > 0);
    enable(IDC_DEFWORD_PASTE, use);
    if (CWnd* paste = GetDlgItem(IDC_DEFWORD_PASTE))
        paste->SetWindowText(J(busy ? "中止" : "貼り付け(&V)").c_str());
    enable(IDOK, !busy);
}

void CdefwordSetupDlg::OnUseClicked()
{
    if (auto* use = dynamic_cast<CButton*>(GetDlgItem(IDC_DEFWORD_USE)))
        m_nUse = use->GetCheck() == BST_CHECKED ? 1 : 0;
    updateControls();
}

// The same condition as for the change button. It is tested again here because the command can
// also arrive from the menu.
BOOL CdefwordSetupDlg::canChange()
{
    CListCtrl* list = GetList();
    return m_nUse && !m_bPasteRunning && list && list->GetSelectedCount() == 1;
}

void CdefwordSetupDlg::OnChange()
{
    if (canChange())
        editRecord(1);
}

void CdefwordSetupDlg::selectRow(int row)
{
    CListCtrl* list = GetList();
    if (!list)
        return;
    // Index -1 addresses all rows, so the old selection is cleared first. A row outside the list
    // then leaves nothing selected.
    list->SetItemState(-1, 0, LVIS_SELECTED);
    if (row >= 0 && row < list->GetItemCount()) {
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->EnsureVisible(row, FALSE);
    }
}

// Mode 1 edits the selected row; another mode adds a record. The edit dialog is filled from the
// row's texts, so it gets the meaning as a name, and GetRecord supplies the finished record.
void CdefwordSetupDlg::editRecord(int mode)
{
    CListCtrl* list = GetList();
    if (!list)
        return;
    CdefwordEditDlg dlg(mode, m_nDirection);
    int selectedRow = -1;
    if (mode == 1) {
        const std::vector<int> sel = list->GetSelectedItems();
        selectedRow = sel.empty() ? 0 : sel.front();
        dlg.m_strHeadword = list->GetItemText(selectedRow, 0);
        dlg.m_strTranslation = list->GetItemText(selectedRow, 1);
        dlg.m_strMeaningName = list->GetItemText(selectedRow, 2);
    }
    if (dlg.DoModal() != IDOK) {
        list->SetFocus();
        updateControls();
        return;
    }
    CdataDefinedWordRecord record;
    dlg.GetRecord(&record);
    int row = 0;
    const int found = m_list.FindHeadword(record.m_strHeadword);
    if (found >= 0) {
        if (mode == 1 || DefwordAskOverwrite(record.m_strHeadword) == IDYES)
            *m_list.GetAt(found) = record;
        // The existing row is selected even when the user declined the overwrite, which shows the
        // entry that stood in the way.
        row = found;
    } else if (mode == 1) {
        if (CdataDefinedWordRecord* r = m_list.GetAt(selectedRow))
            *r = record;
        // The limit is tested only for a real addition: replacing a record does not make the list
        // longer, so it still works on a full list.
        row = selectedRow;
    } else if (m_list.GetCount() < DEFWORD_LIMIT) {
        m_list.AddCopy(record);
        row = m_list.GetCount() - 1;
    } else {
        DefwordShowLimitMessage();
    }
    fillList();
    selectRow(row);
    list->SetFocus();
    updateControls();
}

void CdefwordSetupDlg::OnDelete()
{
    CListCtrl* list = GetList();
    // The menu command reaches this handler too, so the button's conditions are tested again.
    if (!list || !m_nUse || m_bPasteRunning || list->GetSelectedCount() == 0)
        return;
    if (MessageBoxA(m_hWnd, J("選択中の定義語を削除しますが、よろしいですか？").c_str(), J("定義語の削除").c_str(),
                    MB_ICONQUESTION | MB_YESNO) == IDYES) {
        std::vector<int> sel = list->GetSelectedItems();
        // Removed from the back, so that with ascending rows the remaining indexes stay valid:
        // after removing row 1 first, the old row 3 would be row 2.
        for (auto it = sel.rbegin(); it != sel.rend(); ++it)
            m_list.RemoveAt(*it);
        fillList();
        list->EnsureVisible(0, FALSE);
        list->SetFocus();
    }
    updateControls();
}

void CdefwordSetupDlg::OnCopy()
{
    CListCtrl* list = GetList();
    if (!list || list->GetSelectedCount() == 0)
        return;
    // One line per row, with tabs between headword, translation and meaning name and CR LF at the
    // end, a layout PasteText reads back.
    std::string text;
    for (int row : list->GetSelectedItems())
        text += list->GetItemText(row, 0).str() + "\t" + list->GetItemText(row, 1).str() + "\t" +
                list->GetItemText(row, 2).str() + "\r\n";
    if (!OpenClipboard(m_hWnd))
        return;
    EmptyClipboard();
    // CF_TEXT needs a movable block with a terminating null, hence the extra byte.
    if (HGLOBAL block = GlobalAlloc(GHND, text.size() + 1)) {
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
        // failure.
        if (!SetClipboardData(CF_TEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

void CdefwordSetupDlg::OnPaste()
{
    if (!m_nUse)
        return;
    // While a paste runs the same command means stop: clearing the flag makes the loop in
    // PasteText end and drop its copy.
    if (m_bPasteRunning) {
        m_bPasteRunning = FALSE;
        updateControls();
        return;
    }
    // The clipboard belongs to the user-interface thread, and a paste is at
    // most a few hundred rows: it runs here, so the conflict question is a
    // plain box of this thread and the dialog never waits on a worker.
    m_bPasteRunning = TRUE;
    // Emptied first, so that after a stopped or empty paste OnUpdateList finds no old rows to
    // highlight and leaves the list as it is.
    m_highlight.clear();
    updateControls();
    CString text;
    if (OpenClipboard(m_hWnd)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(GlobalLock(data))) {
                // The length is bounded by the block size, because the text may lack a terminating
                // null within the block. The text is copied before the clipboard closes; the
                // handle still belongs to the clipboard and is not freed.
                text = CString(p, int(strnlen(p, GlobalSize(data))));
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    PasteText(text);
    // Posted, not called, so the list is updated after this handler has returned. By then
    // PasteText has cleared the running flag, and updateControls enables the buttons again.
    PostMessage(WM_UPDATE_DEFWORD_LIST_NOTIFY, m_highlight.empty() ? 0 : 1, 0);
}

// Parses the whole text first and then merges it into a copy of the draft. TRUE means the copy was
// taken over, even if the limit cut the paste short; FALSE means the user stopped or cancelled and
// the draft is untouched.
BOOL CdefwordSetupDlg::PasteText(const CString& text)
{
    m_bPasteRunning = TRUE;
    // The destructor clears the running flag on every way out, including the early returns below.
    struct Done {
        BOOL& flag;
        ~Done() { flag = FALSE; }
    } done{m_bPasteRunning};
    CdataDefinedWordList copy;
    copy.Copy(m_list);
    CdataDefinedWordList parsed;
    const std::string& all = text.str();
    for (size_t at = 0; at < all.size();) {
        size_t lf = all.find('\n', at);
        // A last line without a line feed still counts; the next start then lies past the end and
        // the loop stops.
        if (lf == std::string::npos)
            lf = all.size();
        CString line(all.substr(at, lf - at));
        at = lf + 1;
        line.Trim("\r\n");
        line.TrimLeft('\t');
        if (line.IsEmpty())
            continue;
        // Repeated, because one pass over three tabs still leaves two. Runs of tabs thus count as
        // a single separator.
        while (line.Find("\t\t") >= 0)
            line.Replace("\t\t", "\t");
        CString c1, c2, c3;
        const int first = line.Find('\t');
        if (first < 0) {
            c1 = line;
        } else {
            c1 = line.Left(first);
            const int second = line.Find('\t', first + 1);
            if (second < 0) {
                c2 = line.Mid(first + 1);
            } else {
                c2 = line.Mid(first + 1, second - first - 1);
                // The third field takes the rest of the line. Further tabs become spaces below, so
                // the fields a, b, c, d give the meaning text "c d".
                c3 = line.Mid(second + 1);
            }
        }
        CdataDefinedWordRecord r;
        r.m_strHeadword = c1;
        r.m_strHeadword.Trim(" ");
        // Leading spaces and escapes are checked for EJ headwords only. The results of the checks
        // are not looked at, so none of them drops a row here.
        if (m_nDirection == DEFWORD_EJ) {
            DefwordCheckLeadingSpaces(r.m_strHeadword, TRUE);
            DefwordCheckEscapes(r.m_strHeadword, TRUE);
        }
        DefwordCheckHalfKana(r.m_strHeadword, TRUE);
        DefwordCheckHeadwordLength(r.m_strHeadword, TRUE, m_nDirection);
        r.m_strTranslation = c2;
        r.m_strTranslation.Trim(" ");
        DefwordCheckHalfKana(r.m_strTranslation, TRUE);
        DefwordCheckTranslationLength(r.m_strTranslation, TRUE, m_nDirection);
        c3.TrimRight('\t');
        c3.Replace('\t', ' ');
        c3.Trim(" ");
        r.m_strMeaningCode = DefwordMeaningNameToCode(c3, m_nDirection);
        parsed.AddCopy(r);
    }
    std::vector<int> highlight;
    // Remembers each touched record once, even if several pasted lines hit it. The indexes refer
    // to the copy, which becomes the draft unchanged, so they are also row numbers.
    auto mark = [&](int index) {
        if (std::find(highlight.begin(), highlight.end(), index) == highlight.end())
            highlight.push_back(index);
    };
    int decision = 0;  // IDYES or IDNO once asked
    for (int i = 0; i < parsed.GetCount() && m_bPasteRunning; ++i) {
        const CdataDefinedWordRecord* p = parsed.GetAt(i);
        // The search covers the copy, so it also finds records added earlier in this paste: a
        // headword that occurs twice in the text is compared with its first occurrence. An empty
        // headword is not looked up and goes to the branch for new records.
        const int found = p->m_strHeadword.IsEmpty() ? -1 : copy.FindHeadword(p->m_strHeadword);
        if (found >= 0) {
            CdataDefinedWordRecord* r = copy.GetAt(found);
            // Meanings are compared by their shown names, so two codes with the same name are no
            // conflict.
            const bool conflict = r->m_strTranslation != p->m_strTranslation ||
                                  DefwordMeaningCodeToName(r->m_strMeaningCode, m_nDirection) !=
                                      DefwordMeaningCodeToName(p->m_strMeaningCode, m_nDirection);
            if (conflict) {
                // Asked at the first conflict only; the answer holds for the rest of the paste.
                // Any answer but yes or no leaves before the copy is taken over.
                if (!decision) {
                    decision = DefwordMessageBox(
                        J("同じ見出し語で内容の異なる登録がありますが、上書きで貼り付けを行いますか？").c_str(),
                        MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
                    if (decision != IDYES && decision != IDNO)
                        return FALSE;
                }
                if (decision == IDYES)
                    *r = *p;
            }
            // Marked whether or not it was overwritten, so the user also sees the entries that
            // were already there.
            mark(found);
        } else {
            // A full list ends the paste but does not undo it: the records merged so far are still
            // taken over below.
            if (copy.GetCount() >= DEFWORD_LIMIT) {
                DefwordShowLimitMessage();
                break;
            }
            copy.AddCopy(*p);
            mark(copy.GetCount() - 1);
        }
    }
    // A stop requested during the merge discards everything, including rows already merged into
    // the copy.
    if (!m_bPasteRunning)
        return FALSE;
    m_list.Copy(copy);
    m_highlight = highlight;
    return TRUE;
}

LRESULT CdefwordSetupDlg::OnUpdateList(WPARAM wParam, LPARAM)
{
    CListCtrl* list = GetList();
    if (list && !m_highlight.empty()) {
        // The rows are rebuilt before they are selected, because new records have no row yet and a
        // rebuild would drop the selection.
        fillList();
        list->SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : m_highlight)
            list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // A nonzero wParam scrolls to the first pasted row, zero to the top.
        list->EnsureVisible(wParam ? m_highlight.front() : 0, FALSE);
    }
    updateControls();
    if (list)
        list->SetFocus();
    return 0;
}

void CdefwordSetupDlg::OnListRClick()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The items follow the same conditions as the buttons in updateControls; a change to one needs
    // the same change to the other.
    const BOOL use = m_nUse != 0, busy = m_bPasteRunning;
    CListCtrl* list = GetList();
    const int selected = list ? int(list->GetSelectedCount()) : 0;
    const struct {
        UINT id;
        const char* text;
        BOOL on;
    } items[] = {
        {ID_DEFWORD_ADD, "登録(&R)", use && !busy},
        {ID_DEFWORD_CHANGE, "変更(&M)", use && !busy && selected == 1},
        {ID_DEFWORD_DELETE, "削除(&D)", use && !busy && selected > 0},
        {ID_DEFWORD_COPY, "コピー(&C)", use && !busy && selected > 0},
        {ID_DEFWORD_PASTE, "貼り付け(&V)", use},
    };
    for (const auto& item : items)
        menu.AppendMenu(MF_STRING | (item.on ? MF_ENABLED : MF_GRAYED), item.id, J(item.text).c_str());
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 0, 0, this);
}

void CdefwordSetupDlg::OnFindInText()
{
    CListCtrl* list = GetList();
    if (!list)
        return;
    const std::vector<int> sel = list->GetSelectedItems();
    const CString headword = sel.empty() ? CString() : list->GetItemText(sel.front(), 0);
    CveltoEdit* edit = m_pMgr->GetEditor();
    CdataNBase* model = edit ? edit->GetModel() : nullptr;
    if (headword.IsEmpty() || !edit || !model)
        return;
    edit->Activate();
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    edit->GetCaretPos(&sentence, &offset, &length, &side);
    int start = 0;
    // With the caret in a sentence, the search starts behind the selection or caret. A hit is left
    // selected, so the next press goes on after it: a selection from 4 to 7 makes the search start
    // at 7.
    if (sentence > 0) {
        int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
        if (side == 0 && edit->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2) && s1 == s2 && side1 == side2 &&
            s1 == sentence)
            start = std::max(p1, p2);
        else
            start = offset + length;
        // On the other side the offset belongs to a different text, so the source sentence is
        // searched from its beginning.
        if (side != 0)
            start = 0;
    } else {
        sentence = 1;
    }
    // Forward from the caret through the source texts, then once more from
    // the first sentence.
    const int count = model->GetSentenceCount();
    // Selects the first hit and reports whether there was one. Only the first sentence uses the
    // offset, and sentences without text are skipped. An offset past the end of the text just
    // finds nothing.
    auto findFrom = [&](int firstSentence, int firstOffset, int lastSentence) {
        for (int s = firstSentence; s <= lastSentence; ++s) {
            const char* text = model->GetText(s, 0, 1);
            if (!text)
                continue;
            const std::string src = text;
            const size_t hit = src.find(headword.str(), size_t(s == firstSentence ? firstOffset : 0));
            if (hit != std::string::npos) {
                edit->SetSelection(s, int(hit), 0, s, int(hit) + headword.GetLength(), 0, 2);
                return true;
            }
        }
        return false;
    };
    // The second round covers all sentences, including the starting one, so hits before the caret
    // are found too: from sentence 5 of 8 it looks at 5 to 8, then 1 to 8. It runs only if the
    // first finds nothing.
    if (findFrom(sentence, start, count) || findFrom(1, 0, count))
        return;
    CString text;
    text.Format(J("原文中に \"%s\" は見つかりませんでした。").c_str(), headword.GetString());
    MessageBoxA(m_hWnd, text, platform::appTitle().c_str(), MB_ICONINFORMATION);
}

void CdefwordSetupDlg::OnReadFile()
{
    CFileDialog dlg(TRUE, ".tsv", nullptr, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                    J("テキスト ファイル (タブ区切り)(*.TSV *.TXT) |*.tsv;*.txt|テキスト ファイル "
                      "(カンマ区切り)(*.CSV *.TXT) |*.csv;*.txt|")
                        .c_str(),
                    this);
    dlg.m_ofn.strTitle = J("訳振りファイル選択");
    if (dlg.DoModal() == IDOK) {
        // The filter index counts from 1: the tab-separated filter gives 0, any other gives 1.
        CdefwordAssignorWithFile assignor(m_list, dlg.GetPathName(), dlg.m_ofn.nFilterIndex == 1 ? 0 : 1,
                                          m_nDirection);
        const int result = assignor.Run();
        // Result 1 means interrupted, any other nonzero value an error; in both cases the draft
        // stays as it was.
        if (result == 1) {
            DefwordMessageBox(J("訳振り処理が中断されました。").c_str(), MB_ICONWARNING);
        } else if (result != 0) {
            DefwordMessageBox(J("訳振り中にエラーが発生しました。").c_str(), MB_ICONWARNING);
        } else {
            m_list.Copy(assignor.GetList());
            fillList();
            if (CListCtrl* list = GetList())
                list->EnsureVisible(0, FALSE);
            CString text;
            const int n = int(assignor.GetAssignedIndexes().size());
            if (n > 0)
                text.Format(J("処理が完了しました。\n%d件の項目に訳振りが行われました。").c_str(), n);
            else
                text = J("処理が完了しました。\n訳振りが行われた項目はありません。");
            const auto& broken = assignor.GetBrokenLines();
            if (!broken.empty()) {
                CString lines;
                // At most 20 line numbers are listed, while the count is complete: 23 such lines
                // give 20 numbers, an ellipsis and the count 23.
                for (size_t i = 0; i < broken.size() && i < 20; ++i)
                    lines.AppendFormat(i ? ", %d" : "%d", broken[i]);
                if (broken.size() > 20)
                    lines += ", ...";
                text.AppendFormat(J("\n見出し語と訳語のない %d 行 (%s 行目) は読み込みませんでした。").c_str(),
                                  int(broken.size()), lines.GetString());
            }
            DefwordMessageBox(text, MB_ICONINFORMATION);
        }
    }
    updateControls();
}

void CdefwordSetupDlg::OnExtract()
{
    CdefwordExtractor extractor(m_pMgr->GetModel());
    const int result = extractor.Extract();
    // The same result codes as for file reading. Candidates go into the draft only, so cancelling
    // the dialog drops them as well.
    if (result == 1) {
        DefwordMessageBox(J("定義語の抽出処理が中断されました。").c_str(), MB_ICONWARNING);
    } else if (result != 0) {
        DefwordMessageBox(J("定義語の抽出中にエラーが発生しました。").c_str(), MB_ICONWARNING);
    } else if (extractor.m_results.GetSize() == 0) {
        DefwordMessageBox(J("定義語は抽出されませんでした。").c_str(), MB_ICONINFORMATION);
    } else {
        DefwordAppendCandidates(&m_list, extractor.m_results, TRUE);
        fillList();
        if (CListCtrl* list = GetList())
            list->EnsureVisible(0, FALSE);
        DefwordMessageBox(J("抽出処理が完了しました。").c_str(), MB_ICONINFORMATION);
    }
    updateControls();
}

void CdefwordSetupDlg::OnOK()
{
    if (m_bPasteRunning)
        return;
    if (auto* use = dynamic_cast<CButton*>(GetDlgItem(IDC_DEFWORD_USE)))
        m_nUse = use->GetCheck() == BST_CHECKED ? 1 : 0;
    // The manager gets the list and the flag before it is marked modified and reapplies the
    // dictionaries, so that this last step works with the new words.
    m_pMgr->m_list.Copy(m_list);
    m_pMgr->m_nUse = m_nUse;
    m_pMgr->SetModified();
    m_pMgr->ReapplyDictionaries();
    CDialog::OnOK();
}

void CdefwordSetupDlg::OnCancel()
{
    // Ends a paste that is still running, so its copy is not taken over.
    m_bPasteRunning = FALSE;
    CDialog::OnCancel();
}
