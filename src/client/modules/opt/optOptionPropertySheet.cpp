// The options and translation-settings sheet: its pages by mode and
// direction, the buttons beside OK, and the requests of its pages.
#include "optOptionPropertySheet.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataStyleInfo.h"
#include "optDataMgr.h"
#include "platform/collections.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "utilSettingStore.h"

#include <QWidget>

#include <algorithm>
#include <set>

// Runs one property sheet for two jobs, chosen by the mode and kind of the option data manager.
// The owner passes in the manager, calls SetupPages, which points the pages at the manager's
// default and current records and adds those that fit, and then calls DoModal. While the sheet is
// open, pages send WM_OPT_SHEET_REQUEST, which OnWndMsg hands to Request; the sheet's own refusals
// are negative numbers. After OK, pages that were never created write their changed copies back.
// The index of the last active page is kept per direction for the next run.
int CoptOptionPropertySheet::s_nStartPage[2] = {0, 0};

// The base class gets the plain caption, while the title with its suffix waits in m_strTitle until
// OnInitDialog sets it as the window text. A null caption counts as empty, so direction 0 then
// gives just "(EJ)".
CoptOptionPropertySheet::CoptOptionPropertySheet(LPCSTR caption, int direction, CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, static_cast<UINT>(startPage)), m_nDirection(direction)
{
    m_strTitle = caption ? caption : "";
    if (direction == 0)
        m_strTitle += "(EJ)";
    else if (direction == 1)
        m_strTitle += "(JE)";
}

CoptOptionPropertySheet::~CoptOptionPropertySheet() = default;

// Without a manager the result is -1, which equals neither sheet's mode, so the tests for 0 and 1
// in the other methods both fail.
int CoptOptionPropertySheet::mode() const
{
    return m_pDataMgr ? m_pDataMgr->GetMode() : -1;
}

// SetDataMgr and SetDictSelect must be called before this, because both values are read here. Call
// it once per sheet: a second call would run AddPage on the same member pages again.
BOOL CoptOptionPropertySheet::SetupPages()
{
    if (!m_pDataMgr)
        return FALSE;
    CoptDataMgr& m = *m_pDataMgr;
    if (!m_pAppParam)
        m_pAppParam = m.GetAppParam();
    if (!m_pDocParam)
        m_pDocParam = m.GetDocParam();
    CoptInfoData* info = &m.m_info;
    const int kind = m.GetKind();
    const int sheetMode = m.GetMode();
    // LoadCurrent copies from the current record, so a page needs its SetData before it is added;
    // without a current record its copy would stay as it was.
    auto add = [&](CoptOptionPage& page) {
        AddPage(&page);
        page.LoadCurrent();
    };
    // All pages get their records here, including those not added below. They keep pointers into
    // the manager's arrays, so the manager has to outlive the use of the sheet.
    m_pageMode.SetData(info, &m.m_mode[OPT_DEFAULT], &m.m_mode[OPT_CURRENT]);
    m_pageModeJE.SetData(info, &m.m_modeJE[OPT_DEFAULT], &m.m_modeJE[OPT_CURRENT], &m.m_partJE[OPT_DEFAULT],
                         &m.m_partJE[OPT_CURRENT]);
    m_pageSpell.SetData(info, &m.m_spell[OPT_DEFAULT], &m.m_spell[OPT_CURRENT]);
    m_pageFont.SetData(info, &m.m_font[OPT_DEFAULT], &m.m_font[OPT_CURRENT]);
    m_pageEditor.SetData(info, &m.m_editor[OPT_DEFAULT], &m.m_editor[OPT_CURRENT]);
    m_pageSystem.SetData(info, &m.m_system[OPT_DEFAULT], &m.m_system[OPT_CURRENT]);
    m_pageOther.SetData(info, &m.m_other[OPT_DEFAULT], &m.m_other[OPT_CURRENT]);
    m_pageWeb.SetData(info, &m.m_web[OPT_DEFAULT], &m.m_web[OPT_CURRENT]);
    m_pageYakuMode.SetData(nullptr, &m.m_part[OPT_DEFAULT], &m.m_part[OPT_CURRENT]);
    m_pageBookmark.SetData(info, &m.m_bookmark[OPT_DEFAULT], &m.m_bookmark[OPT_CURRENT]);
    m_pageAssignTranSetup.SetData(nullptr, &m.m_assign[OPT_DEFAULT], &m.m_assign[OPT_CURRENT]);
    m_pageDict.SetData(info, &m.m_dict[OPT_DEFAULT], &m.m_dict[OPT_CURRENT], m.GetDefaultUserDict(),
                       m.GetUserDictExt(), m.GetLearningExt());
    m_pageDict.SetActiveSelect(m_nDictSelect);
    // The order of the add calls gives the page indexes that s_nStartPage remembers, so reordering
    // them changes which page a remembered index opens.
    if (kind == 0 && sheetMode == 1) {
        add(m_pageMode);
        add(m_pageYakuMode);
        add(m_pageDict);
        add(m_pageSpell);
    } else if (kind == 1 && sheetMode == 1) {
        add(m_pageModeJE);
        add(m_pageDict);
        add(m_pageSpell);
    } else if ((kind == 0 || kind == 1) && sheetMode == 0) {
        add(m_pageFont);
        add(m_pageEditor);
        add(m_pageBookmark);
        add(m_pageAssignTranSetup);
        add(m_pageWeb);
        add(m_pageSystem);
        add(m_pageOther);
    } else if (kind != 0 && kind != 1) {
        // For a kind other than 0 and 1 the mode is not consulted, and the sheet holds these three
        // pages.
        add(m_pageWeb);
        add(m_pageSystem);
        add(m_pageOther);
    }
    return TRUE;
}

// The start page is the dictionary page if the owner asked for it and it was added, else the page
// remembered for the direction, else the first.
INT_PTR CoptOptionPropertySheet::DoModal()
{
    if (!m_pDataMgr)
        return CPropertySheet::DoModal();
    const int kind = m_pDataMgr->GetKind();
    if ((kind == 0 || kind == 1) && m_bOpenDictPage && GetPageIndex(&m_pageDict) >= 0)
        m_nStartPage = static_cast<UINT>(GetPageIndex(&m_pageDict));
    else if (kind == 0 || kind == 1)
        m_nStartPage = static_cast<UINT>(s_nStartPage[kind]);
    else
        m_nStartPage = 0;
    // Both sheets share the remembered index although their page counts differ. Index 6 from the
    // seven pages of the JE options sheet does not exist among the three JE translation pages, so
    // it falls back to 0.
    if (static_cast<int>(m_nStartPage) >= GetPageCount())
        m_nStartPage = 0;
    m_bRunning = TRUE;
    const INT_PTR result = CPropertySheet::DoModal();
    m_bRunning = FALSE;
    // The index is remembered after Cancel as well as after OK.
    if (kind == 0 || kind == 1)
        s_nStartPage[kind] = GetActiveIndex();
    // SaveCurrent returns at once on a created page, so this loop covers the pages that were never
    // opened but were changed by a reset or a reload.
    if (result == IDOK)
        for (int i = 0; i < GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CoptOptionPage*>(GetPage(i)))
                page->SaveCurrent();
    // Dictionaries registered while the sheet was open stay known.
    if (result != IDOK && mode() == 1 && GetPageIndex(&m_pageDict) >= 0)
        m_pageDict.ApplyData();
    return result;
}

void CoptOptionPropertySheet::GetStyleName(CString* name) const
{
    if (name)
        *name = m_strStyleName;
}

BOOL CoptOptionPropertySheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    SetWindowText(m_strTitle);
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (!ok || !cancel)
        return TRUE;
    // The positions of OK and Cancel are the base for the whole button row, so both are read
    // before either button moves.
    const QRect okRect = ok->widget()->geometry();
    const QRect cancelRect = cancel->widget()->geometry();
    // The distance from OK to Cancel serves as one button column. With OK at 300 and Cancel at 400
    // it is 100: OK moves to 200, Cancel to 300, and the reset button takes 400.
    const int step = cancelRect.left() - okRect.left();
    if (mode() == 1) {
        AddControl<CStatic>(IDC_OPT_STYLE_LABEL, WS_VISIBLE, J("スタイル名:").c_str(),
                            RECT{10, okRect.top() + 3, 90, okRect.top() + 23});
        // The right edge leaves room for an OK button moved one column left. With OK at 300 and a
        // step of 100 it is min(292, 190) = 190.
        CEdit* box = AddControl<CEdit>(IDC_OPT_STYLE_NAME,
                                       WS_VISIBLE | WS_TABSTOP | (m_bStyleNameReadOnly ? ES_READONLY : 0), nullptr,
                                       RECT{92, okRect.top(), std::min(292, okRect.left() - step - 10), okRect.top() + 24});
        if (box)
            box->SetWindowText(m_strStyleName);
        // With an editable style name the sheet ends here: OK and Cancel keep their places and no
        // reset button is made.
        if (!m_bStyleNameReadOnly)
            return TRUE;
    }
    ok->widget()->move(okRect.left() - step, okRect.top());
    cancel->widget()->move(okRect.topLeft());
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the exclusive
    // edges of a RECT.
    CButton* reset = AddControl<CButton>(IDC_OPT_RESET, WS_VISIBLE | WS_TABSTOP, J("リセット(&X)").c_str(),
                                         RECT{cancelRect.left(), cancelRect.top(), cancelRect.right() + 1,
                                              cancelRect.bottom() + 1});
    // A page may have asked for the button's state before the button existed; Request keeps that
    // answer in m_bResetEnabled, and it is applied here.
    if (reset)
        reset->EnableWindow(m_bResetEnabled);
    return TRUE;
}

// The shown page's OnKillActive runs first, and its refusal keeps the sheet open with nothing
// taken over.
void CoptOptionPropertySheet::OnOK()
{
    if (CPropertyPage* shown = GetActivePage(); shown && !shown->OnKillActive())
        return;
    // The box is read again here whatever the shown page checked, so m_strStyleName ends up with
    // the text the user confirmed.
    if (mode() == 1)
        if (CWnd* box = GetDlgItem(IDC_OPT_STYLE_NAME))
            box->GetWindowText(m_strStyleName);
    CPropertySheet::OnOK();
}

BOOL CoptOptionPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_OPT_SHEET_REQUEST) {
        *pResult = Request(wParam, lParam);
        return TRUE;
    }
    return CPropertySheet::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CoptOptionPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_OPT_RESET && HIWORD(wParam) == BN_CLICKED) {
        ResetActivePage();
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

// Answers a page's request at once, so pointers in the argument only need to live for the call. A
// missing manager, a null argument or a list of the wrong length gives -1.
LRESULT CoptOptionPropertySheet::Request(WPARAM request, LPARAM argument)
{
    switch (request) {
    case OPTREQ_RESET_ALL: return resetAll();
    case OPTREQ_IMPORT: return argument ? importFile(reinterpret_cast<const char*>(argument)) : -1;
    case OPTREQ_EXPORT: return argument ? exportFile(reinterpret_cast<const char*>(argument)) : -1;
    case OPTREQ_CHECK_STYLE_NAME: return checkStyleName();
    case OPTREQ_RENAME_DICT: {
        // CPtrArray carries no types, so the order of the list is the contract: the dictionary
        // parameter at 0, the new name at 1. A null name is passed on as null.
        auto* list = reinterpret_cast<CPtrArray*>(argument);
        if (!m_pDataMgr || !list || list->GetSize() != 2)
            return -1;
        const auto* name = static_cast<const CString*>(list->GetAt(1));
        return m_pDataMgr->RenameDict(static_cast<CoptDictParam*>(list->GetAt(0)), name ? name->GetString() : nullptr);
    }
    case OPTREQ_CREATE_DICT:
    case OPTREQ_CREATE_SHARED_DICT: {
        // Without a shared-file library both requests create locally.
        auto* list = reinterpret_cast<CPtrArray*>(argument);
        if (!m_pDataMgr || !list || list->GetSize() != 1)
            return -1;
        return m_pDataMgr->CreateDict(static_cast<CoptDictParam*>(list->GetAt(0)));
    }
    case OPTREQ_PROPERTY_DICT: {
        // The parameter, then the list the two counts go into.
        auto* list = reinterpret_cast<CPtrArray*>(argument);
        if (!m_pDataMgr || !list || list->GetSize() != 2)
            return -1;
        return m_pDataMgr->GetDictProperty(static_cast<const CoptDictParam*>(list->GetAt(0)),
                                           static_cast<CUIntArray*>(list->GetAt(1)));
    }
    case OPTREQ_ENABLE_RESET:
        // The state is stored even when the button is missing, so that OnInitDialog can apply it
        // later.
        m_bResetEnabled = argument != 0;
        if (CWnd* reset = GetDlgItem(IDC_OPT_RESET))
            reset->EnableWindow(m_bResetEnabled);
        return 0;
    default: return -1;
    }
}

// Returns pointers to the sheet's own member pages, limited to those added by SetupPages. For a
// kind other than 0 and 1 that leaves web, system and other.
std::vector<CoptOptionPage*> CoptOptionPropertySheet::applicationPages(BOOL withAssignment)
{
    std::vector<CoptOptionPage*> pages;
    for (CoptOptionPage* page : std::initializer_list<CoptOptionPage*>{
             &m_pageFont, &m_pageEditor, &m_pageBookmark, &m_pageAssignTranSetup, &m_pageWeb, &m_pageSystem,
             &m_pageOther})
        if (GetPageIndex(page) >= 0 && (withAssignment || page != &m_pageAssignTranSetup))
            pages.push_back(page);
    return pages;
}

// Works in the options sheet only. The manager loads the defaults of every group first, because
// ResetDefault copies from the default records into the pages.
LRESULT CoptOptionPropertySheet::resetAll()
{
    if (mode() != 0 || !m_pDataMgr)
        return -1;
    m_pDataMgr->LoadDefaultFont();
    m_pDataMgr->LoadDefaultEditor();
    m_pDataMgr->LoadDefaultBookmark();
    m_pDataMgr->LoadDefaultAssignTranSetup();
    m_pDataMgr->LoadDefaultWeb();
    m_pDataMgr->LoadDefaultSystem();
    m_pDataMgr->LoadDefaultOther();
    for (CoptOptionPage* page : applicationPages(TRUE))
        page->ResetDefault();
    return 0;
}

// Loads the defaults of the shown page's group and then lets the page copy them. Pages are told
// apart by address, so a new page needs its own branch here or the button does nothing for it.
void CoptOptionPropertySheet::ResetActivePage()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !m_pDataMgr)
        return;
    CString styleFile;
    // The style-dependent groups take their defaults from the system style with the current name
    // and direction; without application parameters the path stays empty.
    if (m_pAppParam)
        styleFile = m_pAppParam->GetStyleList().GetSystemStylePath(m_strStyleName, m_nDirection);
    CoptDataMgr& m = *m_pDataMgr;
    if (page == &m_pageMode) {
        m.LoadDefaultMode(styleFile);
    } else if (page == &m_pageYakuMode) {
        m.LoadDefaultPart(styleFile);
    } else if (page == &m_pageDict) {
        m.LoadDefaultDict(styleFile);
    } else if (page == &m_pageBookmark) {
        m.LoadDefaultBookmark();
    } else if (page == &m_pageAssignTranSetup) {
        m.LoadDefaultAssignTranSetup();
    } else if (page == &m_pageModeJE) {
        // This page edits two records, and its ResetDefault copies both, so both have to be
        // loaded.
        m.LoadDefaultModeJE(styleFile);
        m.LoadDefaultPartJE(styleFile);
    } else if (page == &m_pageSpell) {
        m.LoadDefaultSpell(styleFile);
    } else if (page == &m_pageFont) {
        m.LoadDefaultFont();
    } else if (page == &m_pageEditor) {
        m.LoadDefaultEditor();
    } else if (page == &m_pageOther) {
        m.LoadDefaultOther();
    } else if (page == &m_pageSystem) {
        m.LoadDefaultSystem();
    } else if (page == &m_pageWeb) {
        m.LoadDefaultWeb();
    } else {
        return;
    }
    if (auto* option = dynamic_cast<CoptOptionPage*>(page))
        option->ResetDefault();
}

// Checks the file completely before the manager takes anything from it. A file that fails a check
// is reported to the user and gives -2; a missing path or manager, or the wrong sheet, gives -1
// without a message.
LRESULT CoptOptionPropertySheet::importFile(const char* path)
{
    if (!path || !*path || !m_pDataMgr || !m_pAppParam)
        return -1;
    const CString title = J("設定情報のインポート").c_str();
    CString version;
    int fileMode = -1;
    m_pDataMgr->ReadSettingsHeader(path, &version, &fileMode);
    const CString product = m_pAppParam->GetProductRegName();
    // The header must carry this product's name and this sheet's mode. fileMode starts at -1, so a
    // header that yields no mode cannot match sheet 0 or 1.
    if (version != product || fileMode != mode()) {
        CString text;
        text.Format(J("%s の環境設定ファイルではありません。\n読み込みを中止します。").c_str(), product.GetString());
        MessageBoxA(m_hWnd, text, title, MB_OK | MB_ICONEXCLAMATION);
        return -2;
    }
    if (mode() != 0)
        return -1;
    // The file must hold what this workbench writes, so that a damaged or
    // foreign file changes nothing: its sections and keys against a fresh
    // export of the settings in force.
    char folder[MAX_PATH] = {};
    char reference[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    // With 0 as the number, GetTempFileName also creates the file, so it has to be deleted on both
    // the matching and the failing path.
    GetTempFileNameA(folder, "opt", 0, reference);
    m_pDataMgr->WriteSettingsHeader(reference);
    m_pDataMgr->WriteSettings(reference);
    const BOOL matches = UtilSettingsFileMatches(path, reference);
    DeleteFileA(reference);
    if (!matches) {
        CString text;
        text.Format(J("次の環境設定ファイルは壊れているか、内容に誤りがあるため読み込めません。\n読み込みを中止します。\n\n%s").c_str(),
                    platform::userPath(path).c_str());
        MessageBoxA(m_hWnd, text, title, MB_OK | MB_ICONEXCLAMATION);
        return -2;
    }
    m_pDataMgr->ImportSettings(path);
    // The order matters: the pages copy from the manager's current records, so these are reloaded
    // before ReloadCurrent. The Save that follows makes the import independent of how the sheet is
    // closed.
    m_pDataMgr->Reload();
    for (CoptOptionPage* page : applicationPages())
        page->ReloadCurrent();
    m_pDataMgr->Save(nullptr);
    MessageBoxA(m_hWnd, J("正常に読み込みました。").c_str(), title, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Edits still held in controls or copies are flushed into the current records first, so the file
// shows what the user sees. That also commits them: a later Cancel does not take them back.
LRESULT CoptOptionPropertySheet::exportFile(const char* path)
{
    if (mode() != 0 || !path || !*path || !m_pDataMgr)
        return -1;
    for (CoptOptionPage* page : applicationPages())
        page->FlushCurrent();
    m_pDataMgr->Save(nullptr);
    m_pDataMgr->WriteSettingsHeader(path);
    m_pDataMgr->WriteSettings(path);
    MessageBoxA(m_hWnd, J("正常に書き込みました。").c_str(), J("設定情報のエクスポート").c_str(),
                MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Returns 0 when the page may be left and -1 when it must stay. A read-only name and a sheet
// without the box are accepted without a check.
LRESULT CoptOptionPropertySheet::checkStyleName()
{
    if (m_bStyleNameReadOnly)
        return 0;
    auto* box = dynamic_cast<CEdit*>(GetDlgItem(IDC_OPT_STYLE_NAME));
    if (!box)
        return 0;
    CString name;
    box->GetWindowText(name);
    // An empty box gets the last accepted name back, selected for retyping, but the page is still
    // kept this time.
    if (name.IsEmpty()) {
        box->SetWindowText(m_strStyleName);
        box->SetFocus();
        box->SetSel(0, -1);
        return -1;
    }
    // The unchanged name is accepted before the existence test; otherwise an existing style could
    // not keep its own name.
    if (name == m_strStyleName)
        return 0;
    // An empty text means the name passed. The tests run from the most specific message down, so a
    // reserved system name is not reported as merely existing. A length of 128 passes, 129 does
    // not.
    CString text;
    const CdataStyleInfoList* styles = m_pAppParam ? &m_pAppParam->GetStyleList() : nullptr;
    const BOOL taken = styles && styles->StyleFileExists(name, m_nDirection);
    if (taken && styles->Find(name, m_nDirection, STYLEKIND_SYSTEM))
        text.Format(J("次のスタイル名はシステムで予約されているため使用できません。\r\n別の名前を入力してください。\r\n\r\n%s").c_str(),
                    name.GetString());
    else if (taken)
        text.Format(J("次のスタイル名は既に存在しているため使用できません。\r\n別の名前を入力してください。\r\n\r\n%s").c_str(),
                    name.GetString());
    else if (name.GetLength() > 128)
        text.Format(J("次のスタイル名は長すぎます。(%d バイトまで)\r\n別の名前を入力してください。\r\n\r\n%s").c_str(), 128,
                    name.GetString());
    // The name becomes a file in the style folder: no separators, no "..".
    else if (!CdataStyleInfoList::IsValidName(name))
        text.Format(J("次のスタイル名はファイル名に使えない文字を含むため使用できません。\r\n別の名前を入力してください。\r\n\r\n%s").c_str(),
                    name.GetString());
    if (!text.IsEmpty()) {
        MessageBoxA(m_hWnd, text, J("スタイル名が無効です。").c_str(), MB_OK | MB_ICONEXCLAMATION);
        box->SetFocus();
        box->SetSel(0, -1);
        return -1;
    }
    // Storing the name makes the next check of the same text return early, when the user moves on
    // to another page.
    m_strStyleName = name;
    return 0;
}
