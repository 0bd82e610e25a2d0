// The dictionary page edits a working copy of the window's dictionaries; the
// two lists show it, each row carrying its parameter's position as item data.
#include "optDictPage.h"

#include "msgApi.h"
#include "optDictCreateDlg.h"
#include "optDictPropSheet.h"
#include "optDictRenameDlg.h"
#include "dictOperationDlg.h"
#include "trmSharedFiles.h"
#include "sharedFileLib.h"
#include "userDict.h"
#include "platform/collections.h"
#include "platform/codepage.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <cstdio>

namespace {

// The numbers tie three places together: CreateControls makes each control under its id, the
// Update methods enable it by id, and OnCommand dispatches on it. A new control needs an entry in
// each place that concerns it.
constexpr int IDC_DICT_LEARN = 6109;
constexpr int IDC_DICT_LEARN_WRITE = 6110;
constexpr int IDC_DICT_LEARN_READ = 6111;
constexpr int IDC_DICT_LEARN_PATH = 6112;
constexpr int IDC_DICT_LEARN_BROWSE = 6113;
constexpr int IDC_DICT_LEARN_LABEL = 6116;
constexpr int IDC_DICT_ACTIVE = 6231;
constexpr int IDC_DICT_AVAIL = 6238;
constexpr int IDC_DICT_ADD = 6239;
constexpr int IDC_DICT_REMOVE = 6240;
constexpr int IDC_DICT_NEW = 6241;
constexpr int IDC_DICT_RENAME_ACTIVE = 6242;
constexpr int IDC_DICT_COLOR_ACTIVE = 6243;
constexpr int IDC_DICT_COLOR_ACTIVE_LABEL = 6244;
constexpr int IDC_DICT_UP = 6245;
constexpr int IDC_DICT_DOWN = 6246;
constexpr int IDC_DICT_WRITE = 6247;
constexpr int IDC_DICT_PROP_ACTIVE = 6257;
constexpr int IDC_DICT_FILE = 6258;
constexpr int IDC_DICT_RENAME_AVAIL = 6259;
constexpr int IDC_DICT_COLOR_AVAIL_LABEL = 6260;
constexpr int IDC_DICT_COLOR_AVAIL = 6261;
constexpr int IDC_DICT_PROP_AVAIL = 6262;
constexpr int IDC_DICT_YOUGO = 6624;
constexpr int IDC_DICT_OPERATE_AVAIL = 6551;
constexpr int IDC_DICT_OPERATE_ACTIVE = 6552;

CsharedFileMgr* sharedFiles() { return CsharedFileMgr::GetInstance(); }
bool sharing() { return sharedFiles()->IsEnabled(); }

// Both texts go through J before the ANSI message box sees them, so callers pass plain literals. A
// null owner gives a box without a parent.
void warn(CWnd* owner, const char* text, const char* caption)
{
    MessageBoxA(owner ? owner->m_hWnd : nullptr, J(text).c_str(), J(caption).c_str(), MB_OK | MB_ICONWARNING);
}

// The length test comes first so that a text shorter than the tail can never match. "A.UDC" ends
// with ".udc" here, because case is ignored.
bool endsWithNoCase(const CString& text, const CString& tail)
{
    return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

// A leading slash of either kind or a colon in second place counts as absolute. Looking at single
// bytes works in code page 932: the first byte is never a trail byte, and trail bytes start at
// 0x40, above the colon.
bool isAbsolute(const CString& path)
{
    return (path.GetLength() > 0 && (path[0] == '/' || path[0] == '\\'))
           || (path.GetLength() > 1 && path[1] == ':');
}

}  // namespace

CoptDictPage::CoptDictPage() : CoptOptionPage(749, "辞書") {}

// The three pointers are kept, not copied, so the structures must outlive the page. The strings
// are copied, and a null extension falls back to the one given here. Nothing is loaded yet;
// LoadCurrent fills the working copy.
void CoptDictPage::SetData(CoptInfoData* info, CoptDictData* defaults, CoptDictData* current,
                           const char* defaultUserDict, const char* userExt, const char* learningExt)
{
    m_pInfo = info;
    m_pDefault = defaults;
    m_pCurrent = current;
    m_strDefaultUserDict = defaultUserDict ? defaultUserDict : "";
    m_strUserExt = userExt ? userExt : ".udc";
    m_strLearningExt = learningExt ? learningExt : ".ldc";
}

// ---- protocol

void CoptDictPage::LoadCurrent()
{
    // From here on the page edits m_dictData only. m_pCurrent stays as it was until one of the
    // saving methods writes back, so dropping the page drops the edits.
    if (m_pCurrent)
        m_dictData.CopyFrom(*m_pCurrent);
}

// Serves a page whose controls were never made: only the working copy can hold changes then. Once
// the controls exist this does nothing, and OnOK or FlushCurrent stores the data together with the
// control states.
void CoptDictPage::SaveCurrent()
{
    if (m_bCreated)
        return;
    if (m_bDirty && m_pCurrent)
        m_pCurrent->CopyFrom(m_dictData);
}

// Writes back in either state of the page. With controls, StoreData also reads the learning
// settings from them; without, the working copy is copied if it changed. The dirty flag is cleared
// in both cases.
void CoptDictPage::FlushCurrent()
{
    if (m_bCreated)
        StoreData();
    else if (m_bDirty && m_pCurrent)
        m_pCurrent->CopyFrom(m_dictData);
    m_bDirty = FALSE;
}

// Replaces the working copy by m_pCurrent and drops edits not yet stored. The page counts as
// changed afterwards, so a later SaveCurrent or FlushCurrent writes even if its controls were
// never made.
void CoptDictPage::ReloadCurrent()
{
    LoadCurrent();
    m_bDirty = TRUE;
    if (m_bCreated)
        ShowData();
}

void CoptDictPage::ResetDefault()
{
    if (!m_pDefault)
        return;
    // Dictionaries registered meanwhile survive the reset.
    m_pDefault->Merge(m_dictData, m_strDefaultUserDict);
    // This copy has to follow the merge: it overwrites m_dictData, and by then the entries to be
    // kept must already be in m_pDefault.
    m_dictData.CopyForReset(*m_pDefault, m_strDefaultUserDict);
    m_bDirty = TRUE;
    if (m_bCreated) {
        // Rebuilding the lists removes their rows and with them the selection, so the first rows
        // are selected anew before the buttons are worked out from it.
        ShowData();
        select(m_pAvailable, 0);
        select(m_pActive, 0);
        UpdateActiveButtons();
        UpdateAvailableButtons();
    }
}

// Merges into m_pCurrent where StoreData copies over it, and leaves both the dirty flag and the
// controls alone.
void CoptDictPage::ApplyData()
{
    if (m_pCurrent)
        m_pCurrent->Merge(m_dictData, m_strDefaultUserDict);
}

void CoptDictPage::StoreData()
{
    if (!m_pCurrent)
        return;
    // The copy must come first, since it also overwrites the learning fields. The lines after it
    // put the control states on top, which are read here and not while the user edits them.
    m_pCurrent->CopyFrom(m_dictData);
    m_pCurrent->m_bUseLearning = GetCheck(IDC_DICT_LEARN);
    m_pCurrent->m_bLearningReadOnly = GetCheck(IDC_DICT_LEARN_READ) ? 1 : 0;
    // With learning switched off the path field is not read, and the path from the working copy
    // stays. OnKillActive skips its check of the path in the same case, so an unchecked text is
    // not stored.
    if (m_pCurrent->m_bUseLearning)
        m_pCurrent->m_strLearningPath = GetItemText(IDC_DICT_LEARN_PATH);
}

void CoptDictPage::OnOK()
{
    StoreData();
    m_bDirty = FALSE;
}

// ---- controls

void CoptDictPage::CreateControls()
{
    // The actions work on the selected row, and clicking their buttons takes the focus from the
    // list. LVS_SHOWSELALWAYS keeps that row visibly marked meanwhile, and LVS_SINGLESEL lets
    // selected() return one row.
    const DWORD listStyle = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    AddLabel("利用できる辞書(&V):", 10, 8, 220);
    m_pAvailable = AddControl<CoptDictList>(IDC_DICT_AVAIL, listStyle, nullptr, RECT{10, 28, 230, 218});
    AddLabel("使用中の辞書(&S):", 330, 8, 220);
    m_pActive = AddControl<CoptDictList>(IDC_DICT_ACTIVE, listStyle, nullptr, RECT{330, 28, 550, 218});
    AddButton(IDC_DICT_ADD, "追加(&A) ->", 238, 80, 84);
    AddButton(IDC_DICT_REMOVE, "<- 解除(&R)", 238, 116, 84);

    AddButton(IDC_DICT_NEW, "新規(&N)...", 10, 224, 106);
    AddButton(IDC_DICT_FILE, "ファイル(&F)...", 124, 224, 106);
    AddButton(IDC_DICT_RENAME_AVAIL, "名称変更(&O)...", 10, 256, 106);
    AddButton(IDC_DICT_PROP_AVAIL, "プロパティ(&E)...", 124, 256, 106);
    AddLabel("色(&L):", 10, 292, 50, 20, IDC_DICT_COLOR_AVAIL_LABEL);
    m_pColorAvail = AddControl<CoptColorButton>(IDC_DICT_COLOR_AVAIL, WS_VISIBLE | WS_TABSTOP, "",
                                                RECT{64, 288, 124, 312});
    AddButton(IDC_DICT_OPERATE_AVAIL, "辞書操作(&K)...", 130, 288, 100);

    AddButton(IDC_DICT_UP, "上へ(&U)", 330, 224, 106);
    AddButton(IDC_DICT_DOWN, "下へ(&D)", 444, 224, 106);
    AddButton(IDC_DICT_WRITE, "書込辞書(&W)", 330, 256, 106);
    AddButton(IDC_DICT_YOUGO, "用語集指定(&X)", 444, 256, 106);
    AddButton(IDC_DICT_RENAME_ACTIVE, "名称変更(&M)...", 330, 288, 106);
    AddButton(IDC_DICT_PROP_ACTIVE, "プロパティ(&P)...", 444, 288, 106);
    AddLabel("色(&C):", 330, 324, 50, 20, IDC_DICT_COLOR_ACTIVE_LABEL);
    m_pColorActive = AddControl<CoptColorButton>(IDC_DICT_COLOR_ACTIVE, WS_VISIBLE | WS_TABSTOP, "",
                                                 RECT{384, 320, 444, 344});
    AddButton(IDC_DICT_OPERATE_ACTIVE, "辞書操作(&Q)...", 450, 320, 100);

    AddGroup("学習辞書", 10, 352, 540, 92);
    AddCheck(IDC_DICT_LEARN, "学習辞書を使用する(&J)", 26, 372, 200);
    AddRadio(IDC_DICT_LEARN_WRITE, "学習する(&G)", 236, 372, 120, TRUE);
    AddRadio(IDC_DICT_LEARN_READ, "学習しない（読込専用）(&H)", 360, 372, 180, FALSE);
    AddLabel("学習辞書(&Y):", 26, 408, 96, 20, IDC_DICT_LEARN_LABEL);
    AddEdit(IDC_DICT_LEARN_PATH, 124, 404, 316);
    AddButton(IDC_DICT_LEARN_BROWSE, "参照(&B)...", 448, 402, 92);
}

// The columns have to exist before ShowData fills their cells, and the rows before they can be
// selected. m_bCreated is set last, because it tells the store and reload methods that the
// controls hold valid data.
BOOL CoptDictPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const bool shared = sharing();
    // The operation dialog works only with file sharing, and OperateSelected returns at once
    // without it. The buttons are therefore hidden, not just disabled.
    if (!shared)
        for (int id : {IDC_DICT_OPERATE_AVAIL, IDC_DICT_OPERATE_ACTIVE})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
    for (CoptDictList* list : {m_pAvailable, m_pActive})
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    auto width = [](CoptDictList* list) {
        RECT client{};
        list->GetClientRect(&client);
        // A client area without width falls back to 206, so that the percentages below do not
        // yield columns of width zero.
        return client.right > 0 ? int(client.right) : 206;
    };
    const int avail = width(m_pAvailable), active = width(m_pActive);
    if (shared) {
        m_pAvailable->InsertColumn(0, J("辞書名").c_str(), LVCFMT_LEFT, avail * 55 / 100);
        m_pAvailable->InsertColumn(1, J("種別").c_str(), LVCFMT_LEFT, avail * 30 / 100);
        // The last column takes what the rounded-down percentages leave, so the columns fill the
        // list exactly. A width of 206 gives 113, 61 and 32.
        m_pAvailable->InsertColumn(2, J("共有").c_str(), LVCFMT_CENTER, avail - avail * 55 / 100 - avail * 30 / 100);
        m_pActive->InsertColumn(0, J("辞書名").c_str(), LVCFMT_LEFT, active * 40 / 100);
        m_pActive->InsertColumn(1, J("種別").c_str(), LVCFMT_LEFT, active * 25 / 100);
        m_pActive->InsertColumn(2, J("共有").c_str(), LVCFMT_CENTER, active * 15 / 100);
        // The fourth column again takes the remainder: a width of 206 gives 82, 51, 30 and 43.
        // Without sharing this column moves up to index 2, which refreshRow allows for.
        m_pActive->InsertColumn(3, J("用語集").c_str(), LVCFMT_CENTER,
                                active - active * 40 / 100 - active * 25 / 100 - active * 15 / 100);
    } else {
        m_pAvailable->InsertColumn(0, J("辞書名").c_str(), LVCFMT_LEFT, avail * 60 / 100);
        m_pAvailable->InsertColumn(1, J("種別").c_str(), LVCFMT_LEFT, avail - avail * 60 / 100);
        m_pActive->InsertColumn(0, J("辞書名").c_str(), LVCFMT_LEFT, active * 45 / 100);
        m_pActive->InsertColumn(1, J("種別").c_str(), LVCFMT_LEFT, active * 35 / 100);
        m_pActive->InsertColumn(2, J("用語集").c_str(), LVCFMT_CENTER, active - active * 45 / 100 - active * 35 / 100);
    }
    ShowData();
    select(m_pAvailable, 0);
    select(m_pActive, m_nActiveSelect);
    UpdateActiveButtons();
    UpdateAvailableButtons();
    m_bCreated = TRUE;
    return TRUE;
}

// Goes from the row through its item data to the position in m_params. Any row out of range, such
// as the -1 of an empty selection, gives null, so callers pass selected() straight in and test
// only the result. The pointer is good until the entry is erased, as removeEntry does.
CoptDictParam* CoptDictPage::RowParam(CoptDictList* list, int row) const
{
    if (!list || row < 0 || row >= list->GetItemCount())
        return nullptr;
    const size_t at = size_t(list->GetItemData(row));
    return at < m_dictData.m_params.size() ? m_dictData.m_params[at].get() : nullptr;
}

// The search starts before the first row and gives -1 when no row is selected or the list does not
// exist yet.
int CoptDictPage::selected(CoptDictList* list) const
{
    return list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

// The row is clamped, so after a deletion callers can pass the old index: the row that moved up is
// selected, or the new last one. With three rows left, 3 becomes 2. An empty list is left alone.
void CoptDictPage::select(CoptDictList* list, int row)
{
    if (!list || list->GetItemCount() == 0)
        return;
    row = std::clamp(row, 0, list->GetItemCount() - 1);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->EnsureVisible(row, FALSE);
}

// A row for the dictionary at position, shown and the only one selected.
void CoptDictPage::insertRow(CoptDictList* list, int row, int position, BOOL active)
{
    list->InsertItem(row, "");
    // The item data must be set before refreshRow, which finds the parameter through it. The
    // caller has to put the position into the matching vector at the same index.
    list->SetItemData(row, DWORD_PTR(position));
    refreshRow(list, row, active);
    list->SetItemState(-1, 0, LVIS_SELECTED);
    select(list, row);
}

// Rewrites the cells of one row from its parameter and leaves the item data alone. Call it after
// each change to a name, kind or mark that the row shows.
void CoptDictPage::refreshRow(CoptDictList* list, int row, BOOL active)
{
    const CoptDictParam* p = RowParam(list, row);
    if (!p)
        return;
    list->SetItemText(row, 0, p->m_strName.GetString());
    CString kind;
    p->GetKindName(&kind, FALSE);
    list->SetItemText(row, 1, kind.GetString());
    // The share column exists only with sharing, and the glossary mark follows it. That mark
    // therefore lands in column 3 with sharing and in column 2 without.
    int column = 2;
    if (sharing()) {
        const int state = ShareState(*p);
        // The marks of the four states: may write, may only read, no access,
        // shared file gone.
        static const char* const marks[] = {"△", "○", "×", "？"};
        list->SetItemText(row, column++, J(state < 0 ? "--" : marks[state]).c_str());
    }
    if (active)
        list->SetItemText(row, column, J(p->m_bYougo ? "○" : "--").c_str());
}

// The type number used with the shared-file register. A missing m_pInfo or a kind other than 1
// counts as type 0.
int CoptDictPage::dictType() const { return m_pInfo && m_pInfo->m_nKind == 1 ? 1 : 0; }

// Returns -1 for a dictionary that is not registered as shared, 1 when it may be written, 0 when
// the check answers SHARED_NOT_WRITABLE, 2 for any other answer and 3 when the shared file is
// gone. Existence is tested first, so a missing file is not reported as lacking permission. The
// result is not cached; each call asks again.
int CoptDictPage::ShareState(const CoptDictParam& param) const
{
    std::unique_ptr<CsharedFileElement> e(sharedFiles()->CreateElmObjFromDownloadPath(dictType(), param.m_strPath));
    if (!e)
        return -1;
    if (!e->IsExistNetFile())
        return 3;
    const long code = e->CheckWritePermission();
    return code == 0 ? 1 : code == SHARED_NOT_WRITABLE ? 0 : 2;
}

// Rows are made in the order of the positions, so row i stands for positions[i]. The add, remove
// and move actions depend on this when they use a row number as an index into the vector.
void CoptDictPage::fillList(CoptDictList* list, const std::vector<int>& positions, BOOL active)
{
    list->DeleteAllItems();
    for (size_t i = 0; i < positions.size(); ++i) {
        const int row = list->InsertItem(int(i), "");
        list->SetItemData(row, DWORD_PTR(positions[i]));
        refreshRow(list, row, active);
    }
}

void CoptDictPage::ShowData()
{
    // CreateControls makes the available list before the active one, so testing m_pActive covers
    // both.
    if (!m_pActive)
        return;
    fillList(m_pAvailable, m_dictData.m_anAvailable, FALSE);
    fillList(m_pActive, m_dictData.m_anActive, TRUE);
    SetCheck(IDC_DICT_LEARN, m_dictData.m_bUseLearning);
    // The index counts from the writing radio: 0 learns, 1 only reads. StoreData turns the
    // read-only radio back into the same 1 or 0.
    SetRadio(IDC_DICT_LEARN_WRITE, 2, m_dictData.m_bLearningReadOnly ? 1 : 0);
    SetItemText(IDC_DICT_LEARN_PATH, m_dictData.m_strLearningPath.GetString());
    EnableLearning(m_dictData.m_bUseLearning);
}

// Covers what depends on the learning check box but not the box itself, which must stay usable to
// switch learning on again.
void CoptDictPage::EnableLearning(BOOL enable)
{
    for (int id : {IDC_DICT_LEARN_WRITE, IDC_DICT_LEARN_READ, IDC_DICT_LEARN_LABEL, IDC_DICT_LEARN_PATH,
                   IDC_DICT_LEARN_BROWSE})
        EnableItem(id, enable);
}

BOOL CoptDictPage::fileReadOnly(const CoptDictParam& param) const
{
    // Parameters keep their path without extension, so it is added here. A missing file counts as
    // not read only; it must be ruled out first, because INVALID_FILE_ATTRIBUTES has every bit
    // set, the read-only bit included.
    const DWORD attributes = GetFileAttributesA((param.m_strPath + m_strUserExt).GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Works out all button states of the active side afresh from the selected row, so it can be called
// after any change. With no selection p is null, and the buttons that need a dictionary are
// disabled.
void CoptDictPage::UpdateActiveButtons()
{
    const int row = selected(m_pActive);
    const CoptDictParam* p = RowParam(m_pActive, row);
    const int kind = p ? p->m_nKind : 0;
    const BOOL user = kind == OPTDICT_USER_WRITE || kind == OPTDICT_USER_READ;
    // A shared dictionary the user cannot reach keeps its name and stays read only.
    const int state = p && sharing() ? ShareState(*p) : -1;
    // An unreachable or vanished shared file (states 2 and 3) blocks renaming and the change of
    // writer just as a read-only file attribute does.
    const BOOL readOnlyFile = p && (fileReadOnly(*p) || state == 2 || state == 3);
    EnableItem(IDC_DICT_REMOVE, p && kind != OPTDICT_BASIC);
    EnableItem(IDC_DICT_RENAME_ACTIVE, user && !readOnlyFile);
    EnableItem(IDC_DICT_OPERATE_ACTIVE, user);
    EnableItem(IDC_DICT_COLOR_ACTIVE_LABEL, p != nullptr);
    EnableItem(IDC_DICT_COLOR_ACTIVE, p != nullptr);
    if (p)
        m_pColorActive->SetColor(p->m_crColor);
    EnableItem(IDC_DICT_UP, p && row > 0);
    EnableItem(IDC_DICT_DOWN, p && row < m_pActive->GetItemCount() - 1);
    // The caption names what a click will do, not the present state: a read dictionary offers to
    // become the writer, and the writer offers to go back to reading. Any other selection shows
    // the second caption, disabled.
    if (kind == OPTDICT_USER_READ && !readOnlyFile) {
        SetItemText(IDC_DICT_WRITE, J("書込辞書(&W)").c_str());
        EnableItem(IDC_DICT_WRITE, TRUE);
    } else {
        SetItemText(IDC_DICT_WRITE, J("読込辞書(&I)").c_str());
        EnableItem(IDC_DICT_WRITE, kind == OPTDICT_USER_WRITE && !readOnlyFile);
    }
    EnableItem(IDC_DICT_PROP_ACTIVE, p != nullptr);
    EnableItem(IDC_DICT_YOUGO, user);
    SetItemText(IDC_DICT_YOUGO, J(p && p->m_bYougo ? "用語集解除(&X)" : "用語集指定(&X)").c_str());
}

void CoptDictPage::UpdateAvailableButtons()
{
    const CoptDictParam* p = RowParam(m_pAvailable, selected(m_pAvailable));
    // The same condition guards CreateNew, so the button is not offered where the action would
    // return without doing anything.
    EnableItem(IDC_DICT_NEW, m_pInfo && (m_pInfo->m_nKind == 0 || m_pInfo->m_nKind == 1));
    EnableItem(IDC_DICT_FILE, m_pInfo && (m_pInfo->m_nKind == 0 || m_pInfo->m_nKind == 1));
    EnableItem(IDC_DICT_ADD, p && m_pActive->GetItemCount() <= 10);
    const BOOL user = p && (p->m_nKind == OPTDICT_USER_WRITE || p->m_nKind == OPTDICT_USER_READ);
    const int state = p && sharing() ? ShareState(*p) : -1;
    // user is true only with a selected row, so testing it first keeps the null p from being
    // dereferenced.
    EnableItem(IDC_DICT_RENAME_AVAIL, user && !fileReadOnly(*p) && state != 2 && state != 3);
    EnableItem(IDC_DICT_OPERATE_AVAIL, user);
    EnableItem(IDC_DICT_COLOR_AVAIL_LABEL, p != nullptr);
    EnableItem(IDC_DICT_COLOR_AVAIL, p != nullptr);
    if (p)
        m_pColorAvail->SetColor(p->m_crColor);
    EnableItem(IDC_DICT_PROP_AVAIL, p != nullptr);
}

// ---- actions

void CoptDictPage::AddSelected()
{
    const int row = selected(m_pAvailable);
    CoptDictParam* p = RowParam(m_pAvailable, row);
    if (!p || m_pActive->GetItemCount() >= OPTDICT_ACTIVE_MAX)
        return;
    // The position must be read before the row is deleted. It moves from one vector to the other;
    // the parameter itself stays where it is in m_params, so other rows keep their item data.
    const int position = int(m_pAvailable->GetItemData(row));
    m_dictData.m_anAvailable.erase(m_dictData.m_anAvailable.begin() + row);
    m_pAvailable->DeleteItem(row);
    select(m_pAvailable, row);
    const int target = std::max(selected(m_pActive), 0);
    // The dictionary goes in above the selected active row, or on top when none is selected. With
    // row 2 selected it becomes row 2 and the old one moves to 3.
    const int at = std::min(target, int(m_dictData.m_anActive.size()));
    m_dictData.m_anActive.insert(m_dictData.m_anActive.begin() + at, position);
    p->m_bUsed = 1;
    insertRow(m_pActive, at, position, TRUE);
    m_pActive->SetFocus();
    m_bDirty = TRUE;
    UpdateActiveButtons();
    UpdateAvailableButtons();
}

void CoptDictPage::RemoveSelected()
{
    const int row = selected(m_pActive);
    CoptDictParam* p = RowParam(m_pActive, row);
    // A basic dictionary cannot be taken out of use. UpdateActiveButtons disables the button for
    // it, and this holds the rule for any other caller.
    if (!p || p->m_nKind == OPTDICT_BASIC)
        return;
    const int position = int(m_pActive->GetItemData(row));
    m_dictData.m_anActive.erase(m_dictData.m_anActive.begin() + row);
    m_pActive->DeleteItem(row);
    p->m_bUsed = 0;
    // The glossary mark and the writing role belong to dictionaries in use, so both are given up
    // here. Adding the dictionary again brings it back as a plain reader.
    p->m_bYougo = 0;
    if (p->m_nKind == OPTDICT_USER_WRITE)
        p->m_nKind = OPTDICT_USER_READ;
    // The available rows stay in the order of their positions.
    auto& avail = m_dictData.m_anAvailable;
    // Finds the first available position above this one. With rows for 0, 3 and 5, position 4
    // gives at = 2, between 3 and 5.
    const int at = int(std::upper_bound(avail.begin(), avail.end(), position) - avail.begin());
    avail.insert(avail.begin() + at, position);
    insertRow(m_pAvailable, at, position, FALSE);
    select(m_pActive, row);
    m_bDirty = TRUE;
    UpdateActiveButtons();
    UpdateAvailableButtons();
}

void CoptDictPage::RenameSelected(BOOL active)
{
    CoptDictList* list = active ? m_pActive : m_pAvailable;
    const int row = selected(list);
    CoptDictParam* p = RowParam(list, row);
    if (!p || (p->m_nKind != OPTDICT_USER_WRITE && p->m_nKind != OPTDICT_USER_READ))
        return;
    // The names come from both lists, since m_params holds all dictionaries. The one being renamed
    // is left out by pointer, so its own present name is not among those it must differ from.
    std::vector<CString> others;
    for (const auto& other : m_dictData.m_params)
        if (other && other.get() != p)
            others.push_back(other->m_strName);
    CoptDictRenameDlg dlg;
    dlg.SetDictName(p->m_strName);
    dlg.SetDictParam(p);
    dlg.SetOwnerWnd(GetSheet());
    dlg.SetCheckUnique(TRUE);
    // The dialog gets the address of the local vector, which therefore has to live until DoModal
    // returns.
    dlg.SetDictList(&others);
    if (dlg.DoModal() != IDOK)
        return;
    CString name;
    dlg.GetDictName(&name);
    if (name.IsEmpty())
        return;
    // The parameter changes only after OK with a non-empty name, so a cancelled box leaves the row
    // and the dirty flag as they were.
    p->m_strName = name;
    refreshRow(list, row, active);
    m_bDirty = TRUE;
}

void CoptDictPage::MoveSelected(BOOL up)
{
    const int row = selected(m_pActive);
    const int other = up ? row - 1 : row + 1;
    // Testing other alone is not enough: without a selection, moving down gives row -1 and other
    // 0, which looks like a valid row.
    if (row < 0 || other < 0 || other >= m_pActive->GetItemCount())
        return;
    // Only positions trade places, and the item data of both rows must follow or RowParam would
    // find the wrong dictionary. Moving row 2 of {4, 1, 7} up gives {4, 7, 1}.
    std::swap(m_dictData.m_anActive[size_t(row)], m_dictData.m_anActive[size_t(other)]);
    m_pActive->SetItemData(row, DWORD_PTR(m_dictData.m_anActive[size_t(row)]));
    m_pActive->SetItemData(other, DWORD_PTR(m_dictData.m_anActive[size_t(other)]));
    refreshRow(m_pActive, row, TRUE);
    refreshRow(m_pActive, other, TRUE);
    m_pActive->SetItemState(-1, 0, LVIS_SELECTED);
    select(m_pActive, other);
    m_bDirty = TRUE;
    UpdateActiveButtons();
}

// Switches the selected dictionary between reading and writing; other kinds keep theirs. Only
// active rows are searched for the former writer, as RemoveSelected and appendAvailable turn
// writers into readers when they put them in the available list.
void CoptDictPage::ToggleWrite()
{
    const int row = selected(m_pActive);
    CoptDictParam* p = RowParam(m_pActive, row);
    if (!p)
        return;
    if (p->m_nKind == OPTDICT_USER_READ) {
        // One writable user dictionary at a time.
        for (int i = 0; i < m_pActive->GetItemCount(); ++i)
            if (CoptDictParam* q = RowParam(m_pActive, i); q && q != p && q->m_nKind == OPTDICT_USER_WRITE) {
                q->m_nKind = OPTDICT_USER_READ;
                refreshRow(m_pActive, i, TRUE);
            }
        p->m_nKind = OPTDICT_USER_WRITE;
    } else if (p->m_nKind == OPTDICT_USER_WRITE) {
        p->m_nKind = OPTDICT_USER_READ;
    }
    refreshRow(m_pActive, row, TRUE);
    m_bDirty = TRUE;
    UpdateActiveButtons();
}

void CoptDictPage::ToggleYougo()
{
    const int row = selected(m_pActive);
    CoptDictParam* p = RowParam(m_pActive, row);
    if (!p || p->m_nKind == OPTDICT_BASIC)
        return;
    p->m_bYougo = !p->m_bYougo;
    refreshRow(m_pActive, row, TRUE);
    m_bDirty = TRUE;
    UpdateActiveButtons();
}

// Takes a full file name, with extension. The file is checked, paired with a download copy if it
// is shared, offered to the sheet and only then listed as available. Each failure returns before
// m_dictData is touched and takes back the pairing made so far.
void CoptDictPage::RegisterFile(const char* chosen)
{
    CString path(chosen ? chosen : "");
    if (!endsWithNoCase(path, m_strUserExt)) {
        warn(this, "指定されたファイルは、辞書ファイルではありません。", "辞書の登録");
        return;
    }
    // Entries are kept without extension, so it must be cut off before FindPath can compare like
    // with like.
    path = path.Left(path.GetLength() - m_strUserExt.GetLength());
    if (m_dictData.FindPath(path) >= 0) {
        CmsgApi box;
        box.Display(m_hWnd, MSGSTYLE_BOX_ERROR, 40750);
        return;
    }
    // A dictionary another user shares in a team folder: the user works on
    // a download copy of his own, which the register pairs with the shared file.
    const int type = dictType();
    // Stays empty unless the file is taken over as a shared one. The failure branch further down
    // uses this to tell whether there is a pairing and a copy to undo.
    CString netPath;
    if (sharing() && CfileOperationBaseDlg::IsNetworkFolder(platform::toOsPath(path.GetString())) &&
        sharedFiles()->IsExistIniFile(type, path)) {
        // A shared dictionary is listed under its download path, so the FindPath test above does
        // not recognise its network file. The register is searched as well, with the extension put
        // back because its paths carry one.
        for (const DsharedFileInfo& info : sharedFiles()->ExtractInfoByType(type))
            if (platform::toOsPath(info.strNetPath.GetString()) ==
                platform::toOsPath((path + m_strUserExt).GetString())) {
                CmsgApi box;
                box.Display(m_hWnd, MSGSTYLE_BOX_ERROR, 40750);
                return;
            }
        netPath = path;
        path = downloadCopy(path);
        // The register names the item as its file does.
        ejeg::UserDict named;
        ejeg::readUserDict(platform::toOsPath((netPath + m_strUserExt).GetString()), &named, nullptr);
        // The order matters: without a download name nothing is registered, and the pair must be
        // in the register before DownSyncWithNetPath can look it up by its network path. An empty
        // path thus means there is nothing to take back.
        if (path.IsEmpty() || !sharedFiles()->AddInfo(type, netPath, path, named.description.c_str()) ||
            sharedFiles()->DownSyncWithNetPath(type, netPath, 1) != 0) {
            if (!path.IsEmpty())
                sharedFiles()->RemoveInfoFromNetPath(type, netPath);
            AfxMessageBox(J("辞書の追加に失敗しました。").c_str(), MB_OK | MB_ICONSTOP);
            sharedFiles()->WriteErrorLog("optDictPage", 0, -1, netPath, -1);
            return;
        }
    }
    // Only the path is filled in; the name, colour and id that appendAvailable uses have to come
    // from the sheet. The request lies on the stack, so the sheet may use the pointer only during
    // the call. Any answer but 0 is a refusal.
    CoptDictParam request;
    request.m_strPath = path;
    CPtrArray list;
    list.Add(&request);
    if (AskSheet(OPTREQ_CREATE_DICT, reinterpret_cast<LPARAM>(&list)) != 0) {
        if (!netPath.IsEmpty()) {
            sharedFiles()->RemoveInfoFromNetPath(type, netPath);
            if (!sharedFiles()->DeleteFiles(type, path))
                sharedFiles()->WriteErrorLog("optDictPage", 0, -1, path, -1);
        }
        return;
    }
    appendAvailable(request);
}

// Returns the path, without extension, for a new copy in the download folder, or an empty string
// when uniqueName finds none. It creates the folder if needed but not the file.
CString CoptDictPage::downloadCopy(const CString& netPath) const
{
    const std::string folder = CfileOperationBaseDlg::DownloadFolder(dictType());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The path comes in without its extension, so filename() is right here: stem() would cut
    // "team.v2" down to "team".
    const std::string stem = std::filesystem::path(platform::toOsPath(netPath.GetString())).filename().string();
    std::string file;
    if (!sharedfile::uniqueName(folder + "/" + stem + m_strUserExt.GetString(), file))
        return CString();
    const CString program(platform::fromOsPath(file).c_str());
    return program.Left(program.GetLength() - m_strUserExt.GetLength());
}

// Lets the dialog work on the dictionary's file and then brings the entry into line with the
// reported result. When nothing was done, lists and dirty flag stay untouched.
void CoptDictPage::OperateSelected(BOOL active)
{
    CoptDictList* list = active ? m_pActive : m_pAvailable;
    const int row = selected(list);
    CoptDictParam* p = RowParam(list, row);
    if (!p || !sharing() || (p->m_nKind != OPTDICT_USER_WRITE && p->m_nKind != OPTDICT_USER_READ))
        return;
    const int type = dictType();
    // A shared dictionary is operated on as its shared file.
    CString path = p->m_strPath + m_strUserExt;
    // The register's paths carry the extension, so path must have it too. A dictionary without an
    // entry in the register is operated on at its own path.
    for (const DsharedFileInfo& info : sharedFiles()->ExtractInfoByType(type))
        if (platform::toOsPath(info.strDownloadPath.GetString()) == platform::toOsPath(path.GetString()))
            path = info.strNetPath;
    // The dialog is given the two dictionary types the other way round: type 0 is passed as 1 and
    // type 1 as 0.
    CdictOperationDlg dlg(this, type == 0 ? 1 : 0, path, p->m_strName, &m_dictData);
    dlg.DoModal();
    const DfileOperationResult& r = dlg.m_result;
    if (!r.m_bDone)
        return;
    // Result paths may come with the extension, but entries are stored without it.
    auto stem = [&](const CString& file) {
        return endsWithNoCase(file, m_strUserExt) ? file.Left(file.GetLength() - m_strUserExt.GetLength()) : file;
    };
    switch (r.m_nKind) {
    case 0:
        // The copy stays where the user put it; he registers it when he wants it.
        break;
    case 1: {
        // removeEntry erases the parameter behind p, so the kind must be saved before it and p not
        // used afterwards.
        const int kind = p->m_nKind;
        // If the result names a download copy, the entry points to that copy, in keeping with
        // RegisterFile. Otherwise it points to the destination itself.
        const CString moved = stem(r.m_strDownloadPath.IsEmpty() ? r.m_strDestPath : r.m_strDownloadPath);
        removeEntry(list, row);
        registerEntry(list, row, moved, r.m_strName, kind);
        break;
    }
    case 2: removeEntry(list, row); break;
    case 3:
    case 4:
    case 5: refreshRow(list, row, active); break;
    default: sharedFiles()->WriteErrorLog("optDictPage", 0, r.m_nKind, path, -1); break;
    }
    m_bDirty = TRUE;
    UpdateActiveButtons();
    UpdateAvailableButtons();
}

// Deletes the dictionary from m_params, unlike RemoveSelected, which only changes its list. All
// higher positions drop by one, so both vectors and the item data of both lists are adjusted.
// Removing position 1 from active {2, 0} and available {1, 3} leaves {1, 0} and {2}.
void CoptDictPage::removeEntry(CoptDictList* list, int row)
{
    const int position = int(list->GetItemData(row));
    auto& own = list == m_pActive ? m_dictData.m_anActive : m_dictData.m_anAvailable;
    own.erase(own.begin() + row);
    m_dictData.m_params.erase(m_dictData.m_params.begin() + position);
    for (auto* positions : {&m_dictData.m_anActive, &m_dictData.m_anAvailable})
        for (int& at : *positions)
            if (at > position)
                --at;
    list->DeleteItem(row);
    for (CoptDictList* l : {m_pActive, m_pAvailable})
        for (int i = 0; i < l->GetItemCount(); ++i)
            if (int(l->GetItemData(i)) > position)
                l->SetItemData(i, l->GetItemData(i) - 1);
    // Selecting comes after the renumbering, since the handler for a selection change looks up the
    // parameter through the item data.
    select(list, row);
}

// Has the sheet set up the dictionary at path, then enters it at the given row. A refusal returns
// FALSE with lists and data unchanged. An empty name is replaced by the one in the request.
BOOL CoptDictPage::registerEntry(CoptDictList* list, int row, const CString& path, const CString& name, int kind)
{
    CoptDictParam request;
    request.m_strPath = path;
    CPtrArray asked;
    asked.Add(&request);
    if (AskSheet(OPTREQ_CREATE_DICT, reinterpret_cast<LPARAM>(&asked)) != 0)
        return FALSE;
    // A full active list sends the entry to the available one. The row belonged to the other list,
    // so it is reset to -1, which the range check below turns into the end.
    if (list == m_pActive && m_pActive->GetItemCount() >= OPTDICT_ACTIVE_MAX) {
        list = m_pAvailable;
        row = -1;
    }
    const BOOL active = list == m_pActive;
    CoptDictParam* p = m_dictData.AddParam(kind, name.IsEmpty() ? request.m_strName : name, request.m_strPath,
                                           active ? 1 : 0, request.m_crColor, request.m_nID, 0);
    p->m_nKeyID = request.m_nID;
    // AddParam puts the new parameter at the end of m_params, so its position is the last one and
    // no existing position changes.
    const int position = int(m_dictData.m_params.size()) - 1;
    auto& own = active ? m_dictData.m_anActive : m_dictData.m_anAvailable;
    if (row < 0 || row > int(own.size()))
        row = int(own.size());
    own.insert(own.begin() + row, position);
    insertRow(list, row, position, active);
    return TRUE;
}

void CoptDictPage::CreateNew()
{
    if (!m_pInfo || (m_pInfo->m_nKind != 0 && m_pInfo->m_nKind != 1))
        return;
    // The dialog and the sheet work on this local through a pointer that the dialog does not own.
    // It is declared before the dialog and read only after OK.
    CoptDictParam made;
    CoptDictCreateDlg dlg(this);
    dlg.SetDefaultExt(m_strUserExt);
    dlg.SetDictParam(&made);
    dlg.SetNotifyWnd(GetSheet());
    dlg.SetDictData(&m_dictData);
    dlg.SetCheckUnique(TRUE);
    dlg.SetFolder(m_pInfo->m_strUserDirPath);
    if (dlg.DoModal() == IDOK)
        appendAvailable(made);
}

// Fills data for the selected row and returns FALSE when there is no selection or the info kind is
// neither 0 nor 1. Only user dictionaries get the two word counts.
BOOL CoptDictPage::FillProperties(BOOL active, CoptDictPropData* data)
{
    CoptDictList* list = active ? m_pActive : m_pAvailable;
    const CoptDictParam* p = RowParam(list, selected(list));
    if (!p || !m_pInfo || (m_pInfo->m_nKind != 0 && m_pInfo->m_nKind != 1))
        return FALSE;
    OptFillDictPropData(*p, active, m_pInfo->m_nKind, m_strUserExt, data);
    if (p->m_nKind == OPTDICT_USER_WRITE || p->m_nKind == OPTDICT_USER_READ) {
        data->m_bHasDetails = TRUE;
        data->m_astrPropName.Add(J("見出し語数").c_str());
        data->m_astrPropName.Add(J("訳語数").c_str());
        CUIntArray counts;
        CPtrArray request;
        // The sheet finds the arguments by their place: the parameter first, then the array it
        // fills. The cast is needed because CPtrArray holds plain void pointers.
        request.Add(const_cast<CoptDictParam*>(p));
        request.Add(&counts);
        // The counts must come back in the order of the two names added above. If the sheet
        // refuses or returns another number of counts, no values are added.
        if (AskSheet(OPTREQ_PROPERTY_DICT, reinterpret_cast<LPARAM>(&request)) == 0 && counts.GetSize() == 2)
            for (INT_PTR i = 0; i < 2; ++i) {
                char number[16];
                std::snprintf(number, sizeof number, "%d", int(counts[i]));
                data->m_astrPropValue.Add(number);
            }
    }
    return TRUE;
}

void CoptDictPage::ShowProperties(BOOL active)
{
    CoptDictPropData data;
    if (!FillProperties(active, &data))
        return;
    CoptDictPropSheet sheet(J("辞書のプロパティ").c_str(), this);
    sheet.SetData(&data);
    if (sheet.SetupPages())
        sheet.DoModal();
}

// The parameter is taken by value, so its kind can be changed without touching the caller's copy.
void CoptDictPage::appendAvailable(CoptDictParam made)
{
    // A new dictionary joins as a read-only one: the user picks the writer.
    if (made.m_nKind == OPTDICT_USER_WRITE)
        made.m_nKind = OPTDICT_USER_READ;
    CoptDictParam* p = m_dictData.AddParam(made.m_nKind, made.m_strName, made.m_strPath, 0, made.m_crColor,
                                           made.m_nID, 0);
    p->m_nKeyID = made.m_nID;
    // The new position is the highest so far, so adding it at the end keeps ascending positions
    // ascending, which RemoveSelected relies on for its search.
    const int position = int(m_dictData.m_params.size()) - 1;
    m_dictData.m_anAvailable.push_back(position);
    insertRow(m_pAvailable, m_pAvailable->GetItemCount(), position, FALSE);
    m_bDirty = TRUE;
    UpdateAvailableButtons();
}

void CoptDictPage::chooseFile()
{
    const CString folder = m_pInfo ? m_pInfo->m_strUserDirPath : CString();
    char filter[160];
    // The filter is made of label and pattern pairs split by bars, with two bars at the end. For
    // ".udc" the first pattern becomes "*.udc". Since the second pair admits all files,
    // RegisterFile has to check the extension itself.
    std::snprintf(filter, sizeof filter, "%s (*%s)|*%s|%s|*||", J("辞書ファイル").c_str(), m_strUserExt.GetString(),
                  m_strUserExt.GetString(), J("すべてのファイル").c_str());
    const CString proposed = folder + "*" + m_strUserExt;
    CFileDialog dlg(TRUE, nullptr, proposed.GetString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
    dlg.m_ofn.strTitle = J("辞書の登録").c_str();
    dlg.m_ofn.strInitialDir = folder;
    if (dlg.DoModal() != IDOK)
        return;
    RegisterFile(dlg.GetPathName().GetString());
}

void CoptDictPage::browseLearning()
{
    // Kind 1 uses the .jld extension, and other kinds or a missing m_pInfo use .ldc. It is a save
    // box, so a file that does not exist yet can be named.
    const BOOL je = m_pInfo && m_pInfo->m_nKind == 1;
    const char* filter = je ? "学習辞書 (*.jld)|*.jld|すべてのファイル|*||" : "学習辞書 (*.ldc)|*.ldc|すべてのファイル|*||";
    CFileDialog dlg(FALSE, je ? "jld" : "ldc", GetItemText(IDC_DICT_LEARN_PATH).GetString(),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, J(filter).c_str(), this);
    dlg.m_ofn.strTitle = J("学習辞書指定").c_str();
    if (dlg.DoModal() == IDOK)
        SetItemText(IDC_DICT_LEARN_PATH, dlg.GetPathName().GetString());
}

// Completes the typed path step by step and returns FALSE, after a message, at the first rule it
// breaks. The order counts: folder and extension must be in place before the file system is asked.
// With folder "C:\dict\" the text "my" becomes "C:\dict\my.ldc" when the extension is ".ldc".
BOOL CoptDictPage::CheckLearningPath()
{
    CWnd* box = GetDlgItem(IDC_DICT_LEARN_PATH);
    auto refuse = [&](const char* text, BOOL selectText) {
        warn(this, text, "学習辞書");
        if (auto* edit = dynamic_cast<CEdit*>(box)) {
            edit->SetFocus();
            if (selectText)
                edit->SetSel(0, -1);
        }
        return FALSE;
    };
    const CString typed = GetItemText(IDC_DICT_LEARN_PATH);
    CString path = typed;
    path.Trim();
    if (path.IsEmpty())
        return refuse("学習辞書のファイル名を入力してください。", FALSE);
    // The text is decoded before the search, since in code page 932 the second byte of a character
    // can equal a forbidden one: "ポ" ends in 0x7C, the bar. The colon is not in the set because
    // drive letters need it.
    const QString wide = platform::fromCp932(path.GetString());
    const bool invalid = std::any_of(wide.begin(), wide.end(), [](QChar c) {
        return c.unicode() < 0x20 || QStringLiteral("<>\"|?*").contains(c);
    });
    // The folder is joined as it stands, so it must end with a separator. Without a folder a
    // relative name stays relative and is refused by the next test.
    if (!isAbsolute(path) && m_pInfo && !m_pInfo->m_strUserDirPath.IsEmpty())
        path = m_pInfo->m_strUserDirPath + path;
    if (invalid || !isAbsolute(path))
        return refuse("指定されたファイル名は無効です。\n正しいファイル名を指定してください。", TRUE);
    if (!endsWithNoCase(path, m_strLearningExt))
        path += m_strLearningExt;
    // A user dictionary and a learning dictionary may not share a name apart from the extension:
    // "my.ldc" is refused where "my.udc" exists.
    const CString stem = path.Left(path.GetLength() - m_strLearningExt.GetLength());
    const DWORD user = GetFileAttributesA((stem + m_strUserExt).GetString());
    if (user != INVALID_FILE_ATTRIBUTES)
        return refuse("同じファイル名のユーザー辞書が存在します。\n別のファイル名を指定してください。", TRUE);
    const DWORD attributes = GetFileAttributesA(path.GetString());
    // An existing file is accepted without being opened, because the trial below uses "wb" and
    // would empty it. A directory of that name is refused.
    BOOL reachable = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A trial creation, at once undone.
        if (FILE* trial = platform::openFile(path.GetString(), "wb")) {
            std::fclose(trial);
            DeleteFileA(path.GetString());
            reachable = TRUE;
        }
    }
    if (!reachable)
        return refuse("指定されたファイルにアクセスできません。\n別のファイル名を指定してください。", TRUE);
    // Shows the completed path in the field, where StoreData later reads it. An unchanged text is
    // not set again.
    if (path != typed)
        SetItemText(IDC_DICT_LEARN_PATH, path.GetString());
    return TRUE;
}

// Returning FALSE keeps the user on this page. The sheet is asked first and objects with a
// negative answer; the learning path is checked only while learning is switched on.
BOOL CoptDictPage::OnKillActive()
{
    if (AskSheet(OPTREQ_CHECK_STYLE_NAME, 0) < 0)
        return FALSE;
    if (GetCheck(IDC_DICT_LEARN) && !CheckLearningPath())
        return FALSE;
    return CPropertyPage::OnKillActive();
}

BOOL CoptDictPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A colour button reports its new colour by this message, with its own control id in lParam.
    // The colour is stored in the selected row's parameter; without a selection nothing is stored,
    // and the update that follows only refreshes the buttons.
    if (message == WM_OPT_SHEET_REQUEST && wParam == OPTREQ_COLOR_CHANGED) {
        const BOOL active = lParam == IDC_DICT_COLOR_ACTIVE;
        CoptDictList* list = active ? m_pActive : m_pAvailable;
        if (CoptDictParam* p = RowParam(list, selected(list))) {
            p->m_crColor = (active ? m_pColorActive : m_pColorAvail)->GetColor();
            m_bDirty = TRUE;
        }
        if (active)
            UpdateActiveButtons();
        else
            UpdateAvailableButtons();
        *pResult = 0;
        return TRUE;
    }
    return CoptOptionPage::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CoptDictPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDC_DICT_ACTIVE:
        // List notifications arrive here as commands with their code in the high word. Only a
        // changed item matters, as it may mean a new selection; other codes are taken as handled
        // and ignored.
        if (code == LVN_ITEMCHANGED)
            UpdateActiveButtons();
        return TRUE;
    case IDC_DICT_AVAIL:
        if (code == LVN_ITEMCHANGED)
            UpdateAvailableButtons();
        return TRUE;
    case IDC_DICT_ADD: AddSelected(); return TRUE;
    case IDC_DICT_REMOVE: RemoveSelected(); return TRUE;
    case IDC_DICT_UP: MoveSelected(TRUE); return TRUE;
    case IDC_DICT_DOWN: MoveSelected(FALSE); return TRUE;
    case IDC_DICT_WRITE: ToggleWrite(); return TRUE;
    case IDC_DICT_YOUGO: ToggleYougo(); return TRUE;
    case IDC_DICT_FILE: chooseFile(); return TRUE;
    case IDC_DICT_NEW: CreateNew(); return TRUE;
    case IDC_DICT_PROP_ACTIVE: ShowProperties(TRUE); return TRUE;
    case IDC_DICT_PROP_AVAIL: ShowProperties(FALSE); return TRUE;
    case IDC_DICT_RENAME_ACTIVE: RenameSelected(TRUE); return TRUE;
    case IDC_DICT_RENAME_AVAIL: RenameSelected(FALSE); return TRUE;
    case IDC_DICT_OPERATE_ACTIVE: OperateSelected(TRUE); return TRUE;
    case IDC_DICT_OPERATE_AVAIL: OperateSelected(FALSE); return TRUE;
    case IDC_DICT_LEARN_BROWSE: browseLearning(); return TRUE;
    case IDC_DICT_LEARN: EnableLearning(GetCheck(IDC_DICT_LEARN)); return TRUE;
    case IDC_DICT_COLOR_ACTIVE:
    case IDC_DICT_COLOR_AVAIL:
        // Pick only opens the choice. The colour reaches the dictionary through the
        // OPTREQ_COLOR_CHANGED message handled in OnWndMsg.
        if (auto* button = dynamic_cast<CoptColorButton*>(GetDlgItem(id)))
            button->Pick();
        return TRUE;
    default: return CoptOptionPage::OnCommand(wParam, lParam);
    }
}
