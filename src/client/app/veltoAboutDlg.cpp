// The About dialog and the start-up download question. Japanese texts are
// UTF-8 literals converted to CP932 with J().
#include "veltoAboutDlg.h"

#include "dataAppParam.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/frame.h"
#include "platform/msgbox.h"
#include "utilPath.h"
#include "utilSettingStore.h"
#include "veltoApp.h"

namespace {

// Fills two dialogs from the application object: the About box and the question whether changed
// shared files should be loaded at the start. The About box gathers its texts in OnInitDialog,
// from VersionInfo.ini and About.bmp in the module's folder, the active window's engine and the
// application's times, and DoDataExchange then puts them into the controls. The question box keeps
// one setting, m_nDLOnBootShowMsg, shown as a tick when it opens and stored again whichever button
// closes it.
CveltoApp* veltoApp()
{
    return static_cast<CveltoApp*>(AfxGetApp());
}

RECT rect(int left, int top, int width, int height)
{
    return RECT{left, top, left + width, top + height};
}

// The build's date stamp, "yyyymmdd" from the compiler's date.
CString buildStamp()
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = __DATE__;  // "Mmm dd yyyy"
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (date.compare(0, 3, months[i]) == 0)
            month = i + 1;
    CString text;
    // The compiler pads a one-digit day with a blank, which atoi skips: "Mar  7 2024" gives the
    // year from position 7, month 3 and day 7, so "20240307".
    text.Format("%s%02d%02d", date.substr(7, 4).c_str(), month, std::atoi(date.substr(4, 2).c_str()));
    return text;
}

}  // namespace

CveltoAboutDlg::CveltoAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CveltoAboutDlg::~CveltoAboutDlg()
{
    DeleteBitmap(m_hBitmap);
}

void CveltoAboutDlg::CreateControls()
{
    AddControl<CStatic>(IDC_ABOUT_PICTURE, WS_VISIBLE, "", rect(10, 10, 96, 96));
    AddControl<CStatic>(IDC_ABOUT_TITLE, WS_VISIBLE, "", rect(116, 10, 300, 20));
    AddControl<CStatic>(IDC_ABOUT_VERSION, WS_VISIBLE, "", rect(116, 34, 300, 20));
    AddControl<CStatic>(IDC_ABOUT_BUILD, WS_VISIBLE, "", rect(116, 58, 300, 20));
    AddControl<CStatic>(IDC_ABOUT_NOTICE, WS_VISIBLE, "", rect(116, 82, 300, 20));
    AddControl<CEdit>(IDC_ABOUT_INFO, WS_VISIBLE | ES_MULTILINE | ES_READONLY, "", rect(10, 116, 406, 90));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(336, 216, 80, 26));
}

BOOL CveltoAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("dizudiのバージョン情報").c_str());

    const std::string folder = GetModuleFolder(nullptr);
    CutilIniStore info(JoinPath(folder, "VersionInfo.ini"), "Editor");
    m_strTitle = info.GetString("Editor", "Title", "").c_str();
    m_strVersion = info.GetString("Editor", "Version", "").c_str();
    m_strNotice = info.GetString("Editor", "Copyright", "").c_str();

    if (HBITMAP bitmap = LoadBitmapFromFile(JoinPath(folder, "About.bmp").c_str())) {
        // The dialog owns the bitmap. The former one is freed only when the new file has loaded,
        // so a failed load keeps what was there, and the destructor frees the last one.
        DeleteBitmap(m_hBitmap);
        m_hBitmap = bitmap;
        if (CWnd* picture = GetDlgItem(IDC_ABOUT_PICTURE))
            SetStaticBitmap(picture->GetSafeHwnd(), m_hBitmap);
    }

    CveltoApp* app = veltoApp();
    // The build line depends on the active document window, whose direction picks the prefix and
    // the engine asked. Without a window the line stays empty, and a window with direction -1 gets
    // neither prefix nor engine version.
    if (CMDIChildWnd* child = app ? app->GetActiveChildFrame() : nullptr) {
        const int direction = app->GetActiveDirection();
        const CString prefix = direction == 0   ? J("ビルド番号(EJ)：")
                               : direction == 1 ? J("ビルド番号(JE)：")
                                                : std::string();
        const CString engine =
            direction >= 0 ? app->m_EngineAccess.GetEngineVersion(direction, child->GetSafeHwnd()) : CString();
        m_strBuild.Format("%sCW%s-%s", prefix.GetString(), buildStamp().GetString(), engine.GetString());
    }

    char user[261] = {};
    DWORD size = sizeof user;
    // A failed call may leave the buffer undefined, so it is made an empty name before it is
    // formatted.
    if (!GetUserNameA(user, &size))
        user[0] = '\0';
    const CString userPath = app && app->m_pAppParam ? app->m_pAppParam->GetUserPath() : CString();
    const CString start = app ? app->GetStartTimeText() : CString();
    const CString elapsed = app ? app->GetElapsedTimeText() : CString();
    m_strInfo.Format(J("ユーザー名：%s\r\nホームディレクトリ：%s\r\n\r\n起動時間：%s (%s)").c_str(), user,
                     userPath.GetString(), start.GetString(), elapsed.GetString());

    // Copies the members as they stand now, so it has to follow the last of them being set.
    DoDataExchange();
    return TRUE;
}

void CveltoAboutDlg::DoDataExchange()
{
    const struct {
        UINT id;
        const CString* text;
    } fields[] = {{IDC_ABOUT_INFO, &m_strInfo},
                  {IDC_ABOUT_TITLE, &m_strTitle},
                  {IDC_ABOUT_BUILD, &m_strBuild},
                  {IDC_ABOUT_NOTICE, &m_strNotice},
                  {IDC_ABOUT_VERSION, &m_strVersion}};
    for (const auto& f : fields)
        if (CWnd* control = GetDlgItem(f.id))
            control->SetWindowText(*f.text);
}

CbootDLMsgDlg::CbootDLMsgDlg() : CDialog(IDD_BOOT_DL_MSG) {}

void CbootDLMsgDlg::CreateControls()
{
    AddControl<CStatic>(IDC_BOOT_DL_ICON, WS_VISIBLE, "", rect(10, 10, 32, 32));
    AddControl<CStatic>(IDC_BOOT_DL_TEXT, WS_VISIBLE,
                        J("再読み込みが必要な共有ファイルが見つかりました。\n読み込みを行いますか？").c_str(),
                        rect(52, 10, 300, 40));
    AddControl<CButton>(IDC_BOOT_DL_NOMSG, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("このメッセージを表示しない(&M)").c_str(), rect(52, 56, 300, 20));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("はい(&Y)").c_str(), rect(172, 86, 86, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("いいえ(&N)").c_str(), rect(266, 86, 86, 26));
}

BOOL CbootDLMsgDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("共有ファイルの読み込み").c_str());
    CveltoApp* app = veltoApp();
    // The setting and the box are opposites: 0 in m_nDLOnBootShowMsg means the question is not to
    // be shown, which is a tick here.
    if (app && app->m_pAppParam && app->m_pAppParam->m_nDLOnBootShowMsg == 0)
        if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_BOOT_DL_NOMSG)))
            check->SetCheck(BST_CHECKED);
    return TRUE;
}

void CbootDLMsgDlg::storeShowFlag()
{
    CveltoApp* app = veltoApp();
    auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_BOOT_DL_NOMSG));
    if (app && app->m_pAppParam && check)
        app->m_pAppParam->m_nDLOnBootShowMsg = check->GetCheck() == BST_CHECKED ? 0 : 1;
}

void CbootDLMsgDlg::OnOK()
{
    // Read before the base call ends the dialog, while the check box can still be asked. OnCancel
    // does the same, so a tick counts together with a "no" as well.
    storeShowFlag();
    CDialog::OnOK();
}

void CbootDLMsgDlg::OnCancel()
{
    storeShowFlag();
    CDialog::OnCancel();
}
