// The translation styles dialog.
#include "toolTrsStyleDlg.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataStyleInfo.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "utilRegMessages.h"
#include "utilSettingStore.h"

#include <QDir>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The limit is in bytes, not characters: a kanji takes two in Shift_JIS, so 64 of them already
// reach it.
constexpr int kMaxStyleName = 128;

RECT rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The label is the text shown in the summary's bar and the id is the link fragment that comes back
// when it is clicked. The position in the table is the category number passed between the page,
// ShowCategory and BuildSummary.
struct Category {
    const char* label;
    const char* id;
};
// The order is fixed by use: BuildSummary tests the numbers 0 to 4 directly and treats 2 as valid
// for direction 0 only. A new or moved entry needs those tests and the loop bound there changed
// too.
const Category kCategories[] = {
    {"すべて表示", "all"}, {"翻訳", "trans"}, {"訳の指定", "part"}, {"辞書", "dict"}, {"英文チェック", "check"}};

// The page around the summary: Shift_JIS, as the summaries' text is.
const char kTemplate[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
    "<style>\n"
    "body { margin: 4pt; padding: 0; font-size: 10pt; font-family: \"ＭＳ Ｐゴシック\", sans-serif; color: black; }\n"
    "td { font-size: 9pt; padding: 2pt; }\n"
    ".TABLE_HEADER { color: white; background-color: rgb(64, 128, 255); }\n"
    ".TABLE_TITLE { font-size: 11pt; font-weight: bold; line-height: 13pt; }\n"
    ".CATEGORY { font-size: 9pt; }\n"
    "b.CATEGORY { color: blue; }\n"
    "</style></head><body>\n%s</body></html>\n";

// Ignores case and takes a null name as empty, so FindRow finds "Draft" when asked for "draft".
BOOL sameName(const CString& a, const char* b)
{
    return a.CompareNoCase(b ? b : "") == 0;
}

}  // namespace

void CtoolTrsStyleHtmlDlg::ShowPage(const CString& html)
{
    // A fresh file each time: the browser may still hold the previous one.
    auto page = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/quillon-style-XXXXXX.html");
    // On failure the browser keeps the page it already shows.
    if (!page->open())
        return;
    page->write(html.GetString(), html.GetLength());
    // The browser reads the file by name while it is still open here, so the buffered text has to
    // reach the disk before Navigate.
    page->flush();
    Navigate(platform::fromOsPath(page->fileName().toStdString()).c_str());
    // Replacing the member destroys the previous temporary file and so deletes it; this comes
    // after Navigate so that the browser has been sent elsewhere first.
    m_page = std::move(page);
}

// Matches the text after the last '#' against the category ids, with case counting: an address
// ending in "#dict" gives 3. A null address, one without '#' or an unknown id gives -1.
int CtoolTrsStyleHtmlDlg::CategoryOfUrl(const char* url)
{
    const std::string address = url ? url : "";
    const size_t hash = address.rfind('#');
    if (hash == std::string::npos)
        return -1;
    const std::string id = address.substr(hash + 1);
    for (int c = 0; c < int(std::size(kCategories)); ++c)
        if (id == kCategories[c].id)
            return c;
    return -1;
}

void CtoolTrsStyleHtmlDlg::OnUrlChange(LPCSTR url)
{
    const int category = CategoryOfUrl(url);
    // Loading a page made by ShowPage also changes the address, but without a category fragment it
    // gives -1 and is ignored. Without that test, showing a page could ask for another one
    // endlessly.
    if (category >= 0 && GetParent())
        GetParent()->SendMessage(WM_CHANGE_STYLE_CATEGORY, WPARAM(category), 0);
}

// The dialog works directly on the caller's parameters: selecting a row makes refresh load that
// style into m_pDoc, and the summary is then built from it. OnInitDialog remembers the starting
// style so that OnCancel can load it again. In selection mode the list is used for choosing alone,
// without the management commands or the summary browser. Both pointers may be null, and the
// methods that use them test for that or rely on a caller that did.
CtoolTrsStyleDlg::CtoolTrsStyleDlg(CdataAppParam* app, CdataDocParam* doc, int direction, BOOL selectionMode,
                                   CWnd* pParent)
    : CDialog(IDD_TOOL_TRS_STYLE, pParent), m_pApp(app), m_pDoc(doc), m_nDirection(direction),
      m_bSelection(selectionMode)
{
}

CListCtrl* CtoolTrsStyleDlg::List() const
{
    return static_cast<CListCtrl*>(const_cast<CtoolTrsStyleDlg*>(this)->GetDlgItem(IDC_TRS_STYLE_LIST));
}

// The positions are those of the management layout; OnInitDialog moves OK and Cancel and narrows
// the window for selection mode.
void CtoolTrsStyleDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("スタイル一覧(&S):").c_str(), rect(10, 8, 200, 18));
    AddControl<CListCtrl>(IDC_TRS_STYLE_LIST,
                          WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                          nullptr, rect(10, 28, 220, 330));
    const int left = 10;
    AddControl<CButton>(IDC_TRS_STYLE_NEW, WS_VISIBLE | WS_TABSTOP, J("新規(&N)").c_str(),
                        rect(left, 366, 52, 26));
    AddControl<CButton>(IDC_TRS_STYLE_CHANGE, WS_VISIBLE | WS_TABSTOP, J("変更(&M)").c_str(), rect(left + 56, 366, 52, 26));
    AddControl<CButton>(IDC_TRS_STYLE_COPY, WS_VISIBLE | WS_TABSTOP, J("コピー(&C)").c_str(), rect(left + 112, 366, 52, 26));
    AddControl<CButton>(IDC_TRS_STYLE_DELETE, WS_VISIBLE | WS_TABSTOP, J("削除(&D)").c_str(),
                        rect(left + 168, 366, 52, 26));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(500, 400, 80, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(590, 400, 80, 26));
}

BOOL CtoolTrsStyleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString caption = J("スタイル");
    if (m_bSelection) {
        caption += J("選択");
        for (UINT id : {IDC_TRS_STYLE_NEW, IDC_TRS_STYLE_CHANGE, IDC_TRS_STYLE_COPY, IDC_TRS_STYLE_DELETE})
            GetDlgItem(id)->EnableWindow(FALSE);
        GetDlgItem(IDOK)->widget()->setGeometry(10, 366, 80, 26);
        GetDlgItem(IDCANCEL)->widget()->setGeometry(100, 366, 80, 26);
        widget()->resize(220 + 32, 440);
    } else {
        // The browser is created in management mode only, which is why refresh tests m_bSelection
        // before each ShowPage.
        m_html.Create(IDC_TRS_STYLE_SUMMARY, this);
        m_html.widget()->setGeometry(240, 8, 430, 384);
        m_html.ShowWindow(SW_SHOW);
        widget()->resize(680, 440);
    }
    caption += m_nDirection == 0 ? "(EJ)" : "(JE)";
    SetWindowText(caption);

    CListCtrl* list = List();
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, J("スタイル名").c_str(), LVCFMT_LEFT, 100);
    list->InsertColumn(1, J("種別").c_str(), LVCFMT_LEFT, 100);
    fillList();
    if (m_pDoc) {
        // Must be read before SelectRow below, whose refresh loads the selected style into the
        // parameters.
        m_strStartStyle = m_pDoc->GetStyleName();
        // Lets OnCancel tell a user style that disappeared while the dialog was open from a
        // starting style that was not a user style to begin with.
        m_bStartUser = m_pApp && m_pApp->GetStyleList().Find(m_strStartStyle, m_nDirection, STYLEKIND_USER);
    }
    SelectRow(m_strStartStyle);
    return TRUE;
}

// Rebuilds the rows in two passes: sorted names first, then the kind column, which needs the
// result of findUnreadable. Clearing the list loses the selection, so callers follow this with
// SelectRow.
void CtoolTrsStyleDlg::fillList()
{
    CListCtrl* list = List();
    list->DeleteAllItems();
    if (!m_pApp)
        return;
    const CdataStyleInfoList& styles = m_pApp->GetStyleList();
    std::vector<CString> names;
    for (const auto& s : styles.Items())
        if (s->m_nDirection == m_nDirection)
            names.push_back(s->m_strName);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    for (const CString& name : names)
        list->InsertItem(list->GetItemCount(), name);
    findUnreadable();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        // The row's own text is the key for the lookups; no index into the style list is stored
        // with a row.
        const CString name = list->GetItemText(row, 0);
        list->SetItemText(row, 1, IsUnreadable(name) ? CString(J("読み込めません").c_str())
                                                     : styles.GetKindLabel(name, m_nDirection));
    }
}

// Writes the current parameters to a temporary reference file and compares the style files with
// it, collecting the names of those that do not match. Without parameters, or if the reference
// cannot be created, no style is marked.
void CtoolTrsStyleDlg::findUnreadable()
{
    m_unreadable.clear();
    if (!m_pApp || !m_pDoc)
        return;
    // What these parameters write is what a style file may hold.
    QTemporaryFile reference(QDir::tempPath() + "/quillon-style-ref-XXXXXX.ini");
    if (!reference.open())
        return;
    // Closing releases the file for WriteSettings but leaves it on disk; it is deleted when the
    // object goes out of scope.
    reference.close();
    const std::string referencePath = platform::fromOsPath(reference.fileName().toStdString());
    m_pDoc->WriteSettings(referencePath.c_str(), 0, nullptr);
    const CdataStyleInfoList& styles = m_pApp->GetStyleList();
    for (const auto& s : styles.Items()) {
        if (s->m_nDirection != m_nDirection || s->m_nKind == STYLEKIND_NONE)
            continue;
        const CString path = styles.GetStylePath(s->m_strName, m_nDirection, STYLEKIND_SYSTEM | STYLEKIND_USER);
        // A style with no path or no file on disk is not counted as unreadable. OnNew depends on
        // this, since it lists the new style before saving its file.
        if (!path.IsEmpty() && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES
            && !UtilSettingsFileMatches(path.GetString(), referencePath, false))
            m_unreadable.insert(s->m_strName.GetString());
    }
}

int CtoolTrsStyleDlg::FindRow(const char* name) const
{
    CListCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (sameName(list->GetItemText(row, 0), name))
            return row;
    return -1;
}

// Falls back to the first row when the name is not listed, and copes with an empty list. The
// closing refresh runs even if the same row was already selected, so the buttons and summary
// follow changes made to that style.
void CtoolTrsStyleDlg::SelectRow(const char* name)
{
    CListCtrl* list = List();
    int row = FindRow(name);
    if (row < 0)
        row = 0;
    // Index -1 addresses all items, so the old selection and focus are cleared before the new row
    // gets both.
    list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row < list->GetItemCount()) {
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->EnsureVisible(row, FALSE);
    }
    refresh();
}

// A row counts only when it is both selected and focused. While a change of selection is half done
// this can give -1, and refresh then disables the buttons without loading a style.
int CtoolTrsStyleDlg::selectedRow() const
{
    CListCtrl* list = List();
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    return row >= 0 && (list->GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) ? row : -1;
}

// Puts a bar of category links above the summary sections of the chosen category. Category 0 joins
// all sections that apply; the others pick one. A null document gives the bar alone.
CString CtoolTrsStyleDlg::BuildSummary(CdataDocParam* doc, int direction, int category)
{
    CString bar;
    for (int c = 0; c < 5; ++c) {
        // The third category exists for direction 0 only, so the other direction gets four entries
        // in the bar.
        if (c == 2 && direction != 0)
            continue;
        CString entry;
        // The current category is plain bold text; the others are links whose fragment
        // CategoryOfUrl turns back into a number.
        if (c == category)
            entry.Format("<b class=\"CATEGORY\">%s</b>", J(kCategories[c].label).c_str());
        else
            entry.Format("<a class=\"CATEGORY\" id=\"%s\" href=\"#%s\">%s</a>", kCategories[c].id, kCategories[c].id,
                         J(kCategories[c].label).c_str());
        bar += entry + "&nbsp;&nbsp;";
    }
    bar += "\n<hr>\n";
    std::vector<CString> sections;
    if (doc) {
        if (category == 0 || category == 1)
            sections.push_back(doc->GetSummaryHtml());
        if (direction == 0 && (category == 0 || category == 2))
            sections.push_back(doc->GetSpecSummaryHtml());
        if (category == 0 || category == 3)
            sections.push_back(doc->GetDictSummaryHtml());
        if (category == 0 || category == 4)
            sections.push_back(doc->GetSpellSummaryHtml());
    }
    CString body = bar;
    for (size_t i = 0; i < sections.size(); ++i) {
        body += sections[i];
        // The rule goes between sections, not after the last: direction 0 shows four sections with
        // three rules, the other direction three with two.
        if (category == 0 && i + 1 < sections.size())
            body += "<hr>\n";
    }
    CString page;
    // The template is a format string with a single %s, so a literal percent sign added to its
    // styles must be doubled. Percent signs in the body are safe because it is passed as an
    // argument.
    page.Format(J(kTemplate).c_str(), body.GetString());
    return page;
}

// Brings buttons, parameters and summary into line with the selected row. It runs after list
// notifications, category changes and most commands, so it has to bear being repeated for the same
// row.
void CtoolTrsStyleDlg::refresh()
{
    const int row = selectedRow();
    const BOOL manage = !m_bSelection;
    CString name = row >= 0 ? List()->GetItemText(row, 0) : CString();
    const BOOL user = row >= 0 && m_pApp && m_pApp->GetStyleList().Find(name, m_nDirection, STYLEKIND_USER);
    const BOOL damaged = row >= 0 && IsUnreadable(name);
    GetDlgItem(IDC_TRS_STYLE_CHANGE)->EnableWindow(manage && row >= 0 && !damaged);
    GetDlgItem(IDC_TRS_STYLE_COPY)->EnableWindow(manage && row >= 0 && !damaged);
    // Unlike Change and Copy, Delete stays enabled for a damaged style, provided it is the user's.
    GetDlgItem(IDC_TRS_STYLE_DELETE)->EnableWindow(manage && user);
    if (row < 0)
        return;
    if (damaged) {
        // The parameters keep what they hold; the user may only delete it.
        if (m_strRefused != name) {
            m_strRefused = name;
            CString text;
            text.Format(J("次のスタイルのファイルは壊れているため読み込めません。\r\n\r\n%s").c_str(), name.GetString());
            MessageBoxA(GetSafeHwnd(), text, J("スタイル").c_str(), MB_OK | MB_ICONWARNING);
        }
        CString body;
        body.Format(J("<p>%s のファイルは壊れているため読み込めません。</p>\n").c_str(), name.GetString());
        m_strSummary.Format(J(kTemplate).c_str(), body.GetString());
        if (!m_bSelection)
            m_html.ShowPage(m_strSummary);
        return;
    }
    // Forgetting the name makes the warning appear again when the user returns to the damaged
    // style.
    m_strRefused.Empty();
    // Loaded for the summary and for the caller; applied only once the dialog closes.
    if (m_pDoc)
        m_pDoc->SelectStyle(name, FALSE);
    // Has to follow SelectStyle, because the summary is taken from what the parameters now hold.
    m_strSummary = BuildSummary(m_pDoc, m_nDirection, m_nCategory);
    if (!m_bSelection)
        m_html.ShowPage(m_strSummary);
}

// Registers the style before rebuilding the rows, so that the new name is among them. The caller
// must have checked m_pApp, and selects the row itself.
void CtoolTrsStyleDlg::addUserStyle(const CString& name)
{
    m_pApp->GetStyleList().Add(name, m_nDirection, STYLEKIND_USER);
    fillList();
}

// Ignores numbers outside the table, and category 2 unless the direction is 0, so the page shown
// always matches an entry in its bar.
void CtoolTrsStyleDlg::ShowCategory(int category)
{
    if (category < 0 || category >= int(std::size(kCategories)) || (category == 2 && m_nDirection != 0))
        return;
    m_nCategory = category;
    refresh();
}

BOOL CtoolTrsStyleDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Sent by the summary browser when a category link is followed, with the category number in
    // wParam.
    if (message == WM_CHANGE_STYLE_CATEGORY) {
        ShowCategory(int(wParam));
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// Opens the settings sheet on default values under a proposed name and, on OK, lists and saves the
// result as a user style. It does nothing in selection mode or when either pointer is null.
void CtoolTrsStyleDlg::OnNew()
{
    if (!m_pApp || !m_pDoc || m_bSelection)
        return;
    CdataStyleInfoList& styles = m_pApp->GetStyleList();
    // The settings in force wait in a file of their own (made under a name
    // nobody else can take, and not named as a style so it is never listed)
    // while the sheet starts from the defaults.
    const QString userFolder =
        QString::fromStdString(platform::toOsPath(m_pApp->GetUserSubPath(m_nDirection).GetString()));
    QTemporaryFile held(QDir(userFolder).filePath("quillon-held-XXXXXX.tmp"));
    if (!held.open())
        return;
    // The file stays on disk after closing and its name stays reserved until this function
    // returns.
    held.close();
    const std::string heldPath = platform::fromOsPath(held.fileName().toStdString());
    m_pDoc->WriteSettings(heldPath.c_str(), 0, nullptr);
    m_pDoc->SetDefaults(nullptr, nullptr, nullptr);
    const CString proposed = styles.MakeUniqueName(J("新規").c_str(), m_nDirection, TRUE, "%s%d");
    std::unique_ptr<CdataSettingsSheet> sheet =
        CdataDocParam::Services()->CreateSettingsSheet(m_pDoc, 0, 0, FALSE, proposed);
    if (!sheet || !sheet->SetupPages()) {
        // The defaults are already in the parameters here; refresh loads the selected style over
        // them.
        refresh();
        return;
    }
    if (sheet->DoModal() == IDOK) {
        // The name is read back from the sheet, since it may differ from the one proposed.
        const CString name = sheet->GetStyleName();
        addUserStyle(name);
        sheet->Save(styles.GetStylePath(name, m_nDirection, STYLEKIND_USER));
        SelectRow(name);
        return;
    }
    sheet->Save(heldPath.c_str());
    refresh();
}

// Copies a style by passing its settings through m_pDoc: they are read from the source file and
// written under a new unique name. The checks on the name come before anything is written or
// listed.
void CtoolTrsStyleDlg::OnCopy()
{
    const int row = selectedRow();
    if (row < 0 || !m_pApp || m_bSelection)
        return;
    CdataStyleInfoList& styles = m_pApp->GetStyleList();
    const CString name = List()->GetItemText(row, 0);
    CString proposed;
    // The entry for no style gets wording of its own, because its name would not read well as the
    // name of a copy.
    if (name == NoStyleName())
        proposed = J("現在の設定のコピー");
    else
        proposed.Format(J("%sのコピー").c_str(), name.GetString());
    if (proposed.GetLength() > kMaxStyleName) {
        CString text;
        text.Format(J("次のスタイル名は長すぎるため処理を中断しました。(%d バイトまで)\r\n\r\n%s").c_str(), kMaxStyleName,
                    proposed.GetString());
        MessageBoxA(GetSafeHwnd(), text, J("スタイルのコピー").c_str(), MB_OK | MB_ICONWARNING);
        refresh();
        return;
    }
    const CString target = styles.MakeUniqueName(proposed, m_nDirection, FALSE, "%s(%d)");
    // The source may be of any of the three kinds, while the copy is always registered as a user
    // style.
    const CString from = styles.GetStylePath(name, m_nDirection, STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER);
    const CString to = styles.GetStylePath(target, m_nDirection, 0);
    if (to.IsEmpty() || !CdataStyleInfoList::IsValidName(target)) {
        CString text;
        text.Format(J("スタイル名(%s)はファイル名に使えません。").c_str(), target.GetString());
        MessageBoxA(GetSafeHwnd(), text, J("スタイルのコピー").c_str(), MB_OK | MB_ICONWARNING);
        refresh();
        return;
    }
    if (m_pDoc) {
        // This replaces what the parameters held; SelectRow at the end then loads the copy into
        // them.
        m_pDoc->ReadSettings(from);
        m_pDoc->WriteSettings(to, 0, nullptr);
    }
    // The file is written by now, so the rebuild in addUserStyle checks its contents as well.
    addUserStyle(target);
    SelectRow(target);
}

void CtoolTrsStyleDlg::OnChange()
{
    const int row = selectedRow();
    if (row < 0 || !m_pApp || !m_pDoc || m_bSelection)
        return;
    CdataStyleInfoList& styles = m_pApp->GetStyleList();
    CString name = List()->GetItemText(row, 0);
    const BOOL user = styles.Find(name, m_nDirection, STYLEKIND_USER);
    std::unique_ptr<CdataSettingsSheet> sheet =
        CdataDocParam::Services()->CreateSettingsSheet(m_pDoc, 0, 0, !user, name);
    if (!sheet || !sheet->SetupPages()) {
        refresh();
        return;
    }
    const BOOL ok = sheet->DoModal() == IDOK;
    // The rename keeps the old file until the new one is written, and shows
    // its own message when the name cannot be used.
    if (ok && user && sheet->GetStyleName() != name && styles.RenameStyle(name, sheet->GetStyleName(), m_nDirection)) {
        name = sheet->GetStyleName();
        // The row must carry the new name before SelectRow looks for it.
        fillList();
    }
    sheet->Save(styles.GetStylePath(name, m_nDirection, STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER));
    SelectRow(name);
}

void CtoolTrsStyleDlg::OnDelete()
{
    const int row = selectedRow();
    if (row < 0 || !m_pApp || m_bSelection)
        return;
    CdataStyleInfoList& styles = m_pApp->GetStyleList();
    const CString name = List()->GetItemText(row, 0);
    // Repeats the condition of the Delete button, so the command has no effect on other kinds
    // however it is reached.
    if (!styles.Find(name, m_nDirection, STYLEKIND_USER))
        return;
    CString text;
    text.Format(J("次のスタイルを削除してもよろしいですか？\r\n\r\n%s").c_str(), name.GetString());
    if (MessageBoxA(GetSafeHwnd(), text, J("スタイルの削除").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The path is fetched while the style is still in the list, before Remove takes it out.
    const CString path = styles.GetStylePath(name, m_nDirection, STYLEKIND_USER);
    List()->DeleteItem(row);
    styles.Remove(name, m_nDirection);
    if (!path.IsEmpty())
        DeleteFileA(path);
    // Moves to the entry for no style, or to the first row if that is absent, so the parameters
    // stop holding the deleted style.
    SelectRow(NoStyleName());
}

BOOL CtoolTrsStyleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_TRS_STYLE_LIST) {
        if (code == LVN_ITEMCHANGED)
            refresh();
        else if (code == NM_DBLCLK && !m_bSelection)
            OnChange();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_TRS_STYLE_NEW: OnNew(); return TRUE;
        case IDC_TRS_STYLE_CHANGE: OnChange(); return TRUE;
        case IDC_TRS_STYLE_COPY: OnCopy(); return TRUE;
        case IDC_TRS_STYLE_DELETE: OnDelete(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The Delete key in the list deletes as the button does, and only when the
// button could: never in selection mode, never for a style not the user's.
BOOL CtoolTrsStyleDlg::PreTranslateMessage(MSG* pMsg)
{
    CListCtrl* list = List();
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE && list && pMsg->hwnd == list->GetSafeHwnd()) {
        // The button's state, kept up to date by refresh, serves as the permission test here.
        if (!m_bSelection && GetDlgItem(IDC_TRS_STYLE_DELETE)->IsWindowEnabled())
            OnDelete();
        // The key is consumed even when nothing was deleted, so the list does not handle it as
        // well.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CtoolTrsStyleDlg::OnOK()
{
    // With a row selected, refresh has already dealt with the parameters. Without one they may
    // still hold an earlier choice, so the starting style is loaded again.
    if (m_pDoc && selectedRow() < 0)
        m_pDoc->SelectStyle(m_strStartStyle, FALSE);
    EndDialog(IDOK);
}

void CtoolTrsStyleDlg::OnCancel()
{
    if (m_pDoc) {
        // If the starting style was the user's and has since been deleted or renamed here, it can
        // no longer be loaded, and the entry for no style takes its place.
        const BOOL gone = m_bStartUser && !(m_pApp && m_pApp->GetStyleList().Find(m_strStartStyle, m_nDirection, STYLEKIND_USER));
        m_pDoc->SelectStyle(gone ? NoStyleName() : m_strStartStyle, FALSE);
    }
    EndDialog(IDCANCEL);
}
