// The web search page: the engine list edited in the page copy, and the
// engine dialog's checks.
#include "optWebPage.h"

#include "platform/listbox.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QWidget>

// Edits a private copy of the web search settings and hands it back as a whole. LoadCurrent fills
// m_copy, the controls and buttons change it, and StoreData writes it to the current record. The
// engine list box and the record's four parallel engine lists are kept in the same order, so one
// position serves both and each edit has to change both. Adding and changing pass through a modal
// dialog that reads the same copy to refuse duplicate titles. SelectionChanged closes each engine
// edit by bringing the read-only fields and the buttons into line.
const char* const kOptEncodeNames[4] = {"UTF-8", "SJIS", "EUC", "JIS"};

namespace {

enum {
    IDC_ENGINES = 6597, IDC_TITLE = 6598, IDC_SITE = 6599, IDC_KEYWORD = 6600, IDC_UP = 6601, IDC_DOWN = 6602,
    IDC_ADD = 6603, IDC_MODIFY = 6604, IDC_DELETE = 6605, IDC_CHARSIZE = 6606, IDC_ENCODE = 6608,
    IDC_HISTORY_PAGE = 6609, IDC_HISTORY_KEYWORD = 6610, IDC_STYLE_EJ = 6674, IDC_STYLE_JE = 6675,
    IDC_FIXED = 6679, IDC_ENCODE_LIST = 6617, IDC_CHECK_SITE = 6682, IDC_CHECK_KEYWORD = 6683,
};

// A code outside the four known names gives empty text instead of reading past the table.
CString encodeName(BYTE code)
{
    return code < 4 ? kOptEncodeNames[code] : "";
}

// Blanks, half-width and full-width, off both ends.
CString trimBlanks(CString text)
{
    // The full-width blank takes two bytes in this text, hence the two-byte comparisons below.
    const std::string wide = J("　");
    // Repeats until a pass removes no full-width blank, because taking one off can expose a
    // half-width one that only the next Trim removes. Half, full, half, then "abc" needs two
    // passes to become "abc".
    for (bool again = true; again;) {
        again = false;
        text.Trim();
        if (text.Left(2) == wide.c_str()) {
            text = text.Mid(2);
            again = true;
        }
        if (text.GetLength() >= 2 && text.Right(2) == wide.c_str()) {
            text = text.Left(text.GetLength() - 2);
            again = true;
        }
    }
    return text;
}

// The list box's own string selection: the first entry that begins with the
// text, ignoring case; entry 0 when none does.
void selectPrefix(CComboBox* box, const CString& text)
{
    if (!box)
        return;
    for (int i = 0; i < box->GetCount(); ++i) {
        CString entry;
        box->GetLBText(i, entry);
        // Left(0) of an entry would equal an empty text, so empty text is kept from counting as a
        // match and ends at the fallback below.
        if (!text.IsEmpty() && entry.Left(text.GetLength()).CompareNoCase(text) == 0) {
            box->SetCurSel(i);
            return;
        }
    }
    // An empty box has no entry 0, so its selection is cleared with -1.
    box->SetCurSel(box->GetCount() > 0 ? 0 : -1);
}

}  // namespace

CoptWebPage::CoptWebPage() : CoptGroupPage(832, "Web検索") {}

void CoptWebPage::LoadCurrent()
{
    if (m_pCurrent)
        m_copy.CopyFrom(*m_pCurrent);
}

// Changes only the page copy and marks the page modified; the current record keeps its values
// until StoreData. The controls are refreshed only once they have been created.
void CoptWebPage::ResetDefault()
{
    if (m_pDefault) {
        m_copy.CopyFrom(*m_pDefault);
        m_bModified = TRUE;
    }
    if (m_bCreated)
        ShowData();
}

void CoptWebPage::CreateControls()
{
    AddGroup("検索エンジン", 10, 4, 540, 222);
    AddLabel("検索エンジン一覧(&L):", 20, 24, 200);
    AddControl<CListBox>(IDC_ENGINES, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{20, 46, 220, 186});
    AddButton(IDC_UP, "上へ(&U)", 20, 192, 96);
    AddButton(IDC_DOWN, "下へ(&D)", 124, 192, 96);
    const struct { const char* label; int id; int y; } fields[] = {
        {"タイトル(&T):", IDC_TITLE, 46}, {"サイト(&S):", IDC_SITE, 76}, {"キーワード指定(&K):", IDC_KEYWORD, 106},
        {"キーワードエンコード(&N):", IDC_ENCODE, 136}};
    for (const auto& f : fields) {
        AddLabel(f.label, 230, f.y + 3, 150);
        // Read-only, because these fields merely mirror the selected engine. Its values change
        // through the dialog opened by ModifyEngine.
        AddEdit(f.id, 380, f.y, 160, ES_READONLY);
    }
    AddButton(IDC_ADD, "追加(&A)...", 230, 192, 100);
    AddButton(IDC_MODIFY, "変更(&C)...", 336, 192, 100);
    AddButton(IDC_DELETE, "削除(&R)", 442, 192, 98);
    AddGroup("ウィンドウ", 10, 232, 540, 80);
    AddLabel("新しく開くときのデフォルト文字サイズ(&Z):", 20, 256, 280);
    AddCombo(IDC_CHARSIZE, 300, 252, 120, CBS_DROPDOWNLIST);
    AddCheck(IDC_FIXED, "1つのウィンドウのみ表示する(&F)", 20, 282, 400);
    AddGroup("履歴", 10, 318, 265, 80);
    AddCheck(IDC_HISTORY_PAGE, "Web表示ページの履歴を記録する(&P)", 20, 340, 250);
    AddCheck(IDC_HISTORY_KEYWORD, "検索キーワードの履歴を記録する(&W)", 20, 366, 250);
    AddGroup("翻訳/辞書(適用するスタイル)", 285, 318, 265, 80);
    AddLabel("EJ[英→日](&E):", 295, 342, 100);
    // CBS_SORT lets the box order differ from m_astrStyleName, so styles are selected and stored
    // by their text and not by position. The JE box works the same way.
    AddCombo(IDC_STYLE_EJ, 400, 338, 140, CBS_DROPDOWNLIST | CBS_SORT);
    AddLabel("JE[日→英](&J):", 295, 370, 100);
    AddCombo(IDC_STYLE_JE, 400, 366, 140, CBS_DROPDOWNLIST | CBS_SORT);
}

void CoptWebPage::ShowData()
{
    const int styleIds[2] = {IDC_STYLE_EJ, IDC_STYLE_JE};
    const CString styleNames[2] = {m_copy.m_strStyleEJ, m_copy.m_strStyleJE};
    for (int d = 0; d < 2; ++d)
        if (CComboBox* box = Combo(styleIds[d])) {
            // The style names belong to the record and may change with it, so these boxes are
            // refilled on every call, unlike the fixed size names below.
            box->ResetContent();
            for (const CString& name : m_copy.m_astrStyleName[d])
                box->AddString(name);
            selectPrefix(box, styleNames[d]);
        }
    if (CComboBox* sizes = Combo(IDC_CHARSIZE); sizes && sizes->GetCount() == 0)
        for (const char* s : {"最大", "大", "中", "小", "最小"})
            sizes->AddString(J(s).c_str());
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENGINES));
    // A negative engine index leaves the list box and the add button as they are.
    if (list && m_copy.m_nEngineIndex >= 0) {
        list->ResetContent();
        for (const CString& title : m_copy.m_astrEngineName)
            list->AddString(title);
        // An index past the end selects nothing. SelectionChanged then returns early and leaves
        // the fields alone.
        list->SetCurSel(m_copy.m_nEngineIndex < list->GetCount() ? m_copy.m_nEngineIndex : -1);
        if (m_copy.m_nEngineIndex < m_copy.GetEngineCount())
            SetItemText(IDC_ENCODE, encodeName(m_copy.m_abyEngineEncode[static_cast<size_t>(m_copy.m_nEngineIndex)]));
        EnableItem(IDC_ADD, m_copy.GetEngineCount() < m_copy.m_nEngineMax);
    }
    SetCheck(IDC_FIXED, m_copy.m_bFixedWindow);
    SetCheck(IDC_HISTORY_PAGE, m_copy.m_bHistoryWebPage);
    SetCheck(IDC_HISTORY_KEYWORD, m_copy.m_bHistoryKeyword);
    // The names run from largest to smallest while the stored size counts up from the smallest, so
    // the position is mirrored. With five names, size 0 selects position 4 and size 4 selects
    // position 0; a negative size selects nothing.
    if (CComboBox* sizes = Combo(IDC_CHARSIZE))
        sizes->SetCurSel(m_copy.m_nCharSize >= 0 ? sizes->GetCount() - m_copy.m_nCharSize - 1 : -1);
    // Off first, because SelectionChanged returns without touching the buttons when no engine is
    // selected; with a selection it sets each one again.
    EnableItem(IDC_UP, FALSE);
    EnableItem(IDC_DOWN, FALSE);
    EnableItem(IDC_DELETE, FALSE);
    SelectionChanged();
}

// Takes the list box selection as the index into the record's lists. Call it after the list box
// and the record have both been changed, or the fields would show another engine's data.
void CoptWebPage::SelectionChanged()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENGINES));
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0 || sel >= m_copy.GetEngineCount())
        return;
    const size_t s = static_cast<size_t>(sel);
    // Kept in the copy, so the selected engine travels with the record in StoreData and ShowData
    // can select it again.
    m_copy.m_nEngineIndex = sel;
    SetItemText(IDC_TITLE, m_copy.m_astrEngineName[s]);
    SetItemText(IDC_SITE, m_copy.m_astrEngineSite[s]);
    SetItemText(IDC_KEYWORD, m_copy.m_astrEngineKeyword[s]);
    SetItemText(IDC_ENCODE, encodeName(m_copy.m_abyEngineEncode[s]));
    EnableItem(IDC_UP, sel > 0);
    EnableItem(IDC_DOWN, sel < list->GetCount() - 1);
    // The last remaining engine cannot be deleted; DeleteEngine tests the same rule itself.
    EnableItem(IDC_DELETE, list->GetCount() > 1);
}

void CoptWebPage::StoreData()
{
    if (m_pCurrent)
        m_pCurrent->CopyFrom(m_copy);
}

void CoptWebPage::MoveSelected(BOOL up)
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENGINES));
    const int sel = list ? list->GetCurSel() : -1;
    const int to = up ? sel - 1 : sel + 1;
    // The test of sel comes first because a missing list box gives -1, and the later test would
    // use the null pointer. Moves beyond either end are ignored.
    if (sel < 0 || to < 0 || to >= list->GetCount())
        return;
    m_copy.MoveEngine(sel, up);
    CString title;
    list->GetText(sel, title);
    // Deleting first makes the target position right in both directions. Moving entry 1 of three
    // down deletes it, leaving two, and inserts it at 2, the new end.
    list->DeleteString(sel);
    list->InsertString(to, title);
    list->SetCurSel(to);
    SelectionChanged();
}

void CoptWebPage::AddEngine()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENGINES));
    // The dialog receives the page copy, not the stored record, so its title check also sees
    // engines added since the page was loaded.
    CoptWebSearchEngineDlg dialog(&m_copy, TRUE, this);
    if (dialog.DoModal() != IDOK || !list)
        return;
    const int sel = list->GetCurSel();
    // The new engine goes in at the selected position and pushes the selected one down, so a
    // selection is required. The list box is changed only if the record accepted the entry, which
    // it refuses when full.
    if (sel >= 0 && m_copy.AddEngine(sel, dialog.m_strTitle, dialog.m_strSite, dialog.m_strKeyword,
                                     static_cast<BYTE>(dialog.m_nEncode))) {
        list->InsertString(sel, dialog.m_strTitle);
        list->SetCurSel(sel);
        // Reaching the maximum is reported once the last free place has been filled, and further
        // adding is then disabled until DeleteEngine frees a place.
        if (m_copy.GetEngineCount() >= m_copy.m_nEngineMax) {
            MessageBoxA(m_hWnd, J("検索エンジン最大数に達しました。必要に応じて削除するようにしてください。").c_str(),
                        J("Web検索情報の追加").c_str(), MB_OK | MB_ICONEXCLAMATION);
            EnableItem(IDC_ADD, FALSE);
        }
    }
    SelectionChanged();
}

void CoptWebPage::ModifyEngine()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENGINES));
    CoptWebSearchEngineDlg dialog(&m_copy, FALSE, this);
    // The fields must be filled before DoModal, since the dialog saves the title it is given as
    // the previous title while it opens.
    dialog.m_strTitle = GetItemText(IDC_TITLE);
    dialog.m_strSite = GetItemText(IDC_SITE);
    dialog.m_strKeyword = GetItemText(IDC_KEYWORD);
    dialog.m_strEncodeName = GetItemText(IDC_ENCODE);
    if (dialog.DoModal() != IDOK || !list)
        return;
    const int sel = list->GetCurSel();
    if (sel < 0)
        return;
    // The record's ModifyEngine takes no title, so a new title means replacing the whole entry at
    // the same position. Removing comes before adding: in a full record the insertion would
    // otherwise be refused.
    if (dialog.m_strTitle != dialog.m_strPrevTitle) {
        list->DeleteString(sel);
        list->InsertString(sel, dialog.m_strTitle);
        m_copy.RemoveEngine(sel);
        m_copy.AddEngine(sel, dialog.m_strTitle, dialog.m_strSite, dialog.m_strKeyword,
                         static_cast<BYTE>(dialog.m_nEncode));
        list->SetCurSel(sel);
    } else {
        m_copy.ModifyEngine(sel, dialog.m_strSite, dialog.m_strKeyword, static_cast<BYTE>(dialog.m_nEncode));
    }
    SelectionChanged();
}

void CoptWebPage::DeleteEngine()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENGINES));
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0 || list->GetCount() <= 1)
        return;
    list->DeleteString(sel);
    m_copy.RemoveEngine(sel);
    if (m_copy.GetEngineCount() < m_copy.m_nEngineMax)
        EnableItem(IDC_ADD, TRUE);
    // The entry that moved up into the gap becomes selected, or the one before it if the last was
    // deleted. Deleting 2 of three leaves two and selects 1; deleting 0 keeps 0.
    list->SetCurSel(sel >= list->GetCount() ? sel - 1 : sel);
    SelectionChanged();
}

// Turns control notifications into edits of the copy. Check boxes and combo boxes write their
// value straight away, so StoreData has no controls to read; whatever is not handled goes to the
// base class.
BOOL CoptWebPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_ENGINES && code == LBN_SELCHANGE) {
        SelectionChanged();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_UP: MoveSelected(TRUE); return TRUE;
        case IDC_DOWN: MoveSelected(FALSE); return TRUE;
        case IDC_ADD: AddEngine(); return TRUE;
        case IDC_MODIFY: ModifyEngine(); return TRUE;
        case IDC_DELETE: DeleteEngine(); return TRUE;
        case IDC_FIXED: m_copy.m_bFixedWindow = GetCheck(IDC_FIXED); return TRUE;
        case IDC_HISTORY_PAGE: m_copy.m_bHistoryWebPage = GetCheck(IDC_HISTORY_PAGE); return TRUE;
        case IDC_HISTORY_KEYWORD: m_copy.m_bHistoryKeyword = GetCheck(IDC_HISTORY_KEYWORD); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE) {
        if (id == IDC_CHARSIZE) {
            CComboBox* sizes = Combo(IDC_CHARSIZE);
            // The inverse of the mirroring in ShowData: position 0 of five is stored as 4,
            // position 4 as 0.
            m_copy.m_nCharSize = sizes->GetCount() - sizes->GetCurSel() - 1;
            return TRUE;
        }
        if (id == IDC_STYLE_EJ || id == IDC_STYLE_JE) {
            (id == IDC_STYLE_EJ ? m_copy.m_strStyleEJ : m_copy.m_strStyleJE) = GetItemText(id);
            return TRUE;
        }
    }
    return CoptGroupPage::OnCommand(wParam, lParam);
}

// ---- the engine dialog

CoptWebSearchEngineDlg::CoptWebSearchEngineDlg(const CoptWebData* web, BOOL add, CWnd* parent)
    : CDialog(853, parent), m_pWeb(web), m_bAdd(add)
{
}

void CoptWebSearchEngineDlg::CreateControls()
{
    const struct { const char* label; int id; int y; } fields[] = {
        {"タイトル(&T):", IDC_TITLE, 12}, {"サイト(&S):", IDC_SITE, 44}, {"キーワード指定(&K):", IDC_KEYWORD, 76}};
    for (const auto& f : fields) {
        AddControl<CStatic>(0xffff, WS_VISIBLE, J(f.label).c_str(), RECT{10, f.y + 3, 170, f.y + 23});
        AddControl<CEdit>(f.id, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{170, f.y, 520, f.y + 24});
    }
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("キーワードエンコード(&N):").c_str(), RECT{10, 111, 170, 131});
    // Unsorted, so that a position in this list equals the encoding's code.
    AddControl<CComboBox>(IDC_ENCODE_LIST, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          RECT{170, 108, 300, 134});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{330, 150, 420, 176});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{430, 150, 520, 176});
    if (QWidget* w = widget())
        w->resize(530, 186);
}

BOOL CoptWebSearchEngineDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText((J("検索エンジン") + J(m_bAdd ? "追加" : "変更")).c_str());
    if (m_bAdd) {
        // Proposes the first numbered title not yet in use: with 新規1 and 新規2 present it offers
        // 新規3. The loop ends because the list of titles is finite.
        for (int n = 1;; ++n) {
            CString title;
            title.Format(J("新規%d").c_str(), n);
            if (!m_pWeb || !m_pWeb->HasEntry(0, title)) {
                m_strTitle = title;
                break;
            }
        }
        m_strSite = m_strKeyword = "http://";
        m_strEncodeName = "UTF-8";
    } else {
        // The title as it was before editing. OnOK uses it to let an engine keep its own title,
        // and ModifyEngine to tell whether the title changed.
        m_strPrevTitle = m_strTitle;
    }
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ENCODE_LIST))) {
        for (const char* name : kOptEncodeNames)
            list->AddString(name);
        // The name is turned back into its code by a prefix match that ignores case. An empty name
        // selects nothing.
        for (int i = 0; i < 4; ++i)
            if (!m_strEncodeName.IsEmpty() && CString(kOptEncodeNames[i]).Left(m_strEncodeName.GetLength()).CompareNoCase(m_strEncodeName) == 0) {
                list->SetCurSel(i);
                break;
            }
    }
    GetDlgItem(IDC_TITLE)->SetWindowText(m_strTitle);
    GetDlgItem(IDC_SITE)->SetWindowText(m_strSite);
    GetDlgItem(IDC_KEYWORD)->SetWindowText(m_strKeyword);
    return TRUE;
}

void CoptWebSearchEngineDlg::OnOK()
{
    auto text = [&](int id) {
        CString t;
        GetDlgItem(id)->GetWindowText(t);
        return trimBlanks(t);
    };
    m_strTitle = text(IDC_TITLE);
    m_strSite = text(IDC_SITE);
    m_strKeyword = text(IDC_KEYWORD);
    // The checks run in a fixed order and the first failure decides the message and the field that
    // gets the focus. A title already present is refused when adding, but when changing only if it
    // differs from the previous one, so saving an engine under its own title passes.
    const char* refusal = nullptr;
    int field = 0;
    if (m_strTitle.IsEmpty()) {
        refusal = "タイトルを入力してください。";
        field = IDC_TITLE;
    } else if (m_pWeb && m_pWeb->HasEntry(0, m_strTitle) && (m_bAdd || m_strTitle != m_strPrevTitle)) {
        refusal = "同じタイトルがあるので、変更してください。";
        field = IDC_TITLE;
    } else if (m_strSite.IsEmpty()) {
        refusal = "サイト(URL)を入力してください。";
        field = IDC_SITE;
    } else if (m_strKeyword.IsEmpty()) {
        refusal = "キーワード指定(URL)を入力してください。";
        field = IDC_KEYWORD;
    }
    if (refusal) {
        MessageBoxA(m_hWnd, J(refusal).c_str(), nullptr, MB_OK);
        GetDlgItem(field)->SetFocus();
        // Returning without the base OnOK keeps the dialog open with the user's input.
        return;
    }
    // Without a selection the code and the name keep the values they had.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ENCODE_LIST)); list && list->GetCurSel() >= 0) {
        m_nEncode = list->GetCurSel();
        m_strEncodeName = kOptEncodeNames[m_nEncode];
    }
    CDialog::OnOK();
}
