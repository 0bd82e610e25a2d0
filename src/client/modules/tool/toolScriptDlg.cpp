// The script editor.
#include "toolScriptDlg.h"

#include "dataAppParam.h"
#include "platform/codepage.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/listbox.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "toolScript.h"
#include "toolScriptEdit.h"

#include <QStringList>

#include <chrono>
#include <thread>

namespace {

// Edits the script files of a folder in a modeless window and runs the open one as a separate
// process. Choosing a list row, starting a new script, running and closing pass through savingRule
// first, and its answer decides whether they go on. A run is watched by a timer: onRun keeps the
// process id in m_nPid, OnWndMsg polls it, and scriptEnded reads the error file and moves the
// caret to the failing line. m_bInitialized and m_bFilling hold back notifications that the code
// itself causes. The object deletes itself once its window is gone.
RECT rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

const UINT_PTR kWaitTimer = 1;

// The script files the editor lists, in this order.
const char* const kPatterns[] = {"*.js", "*.jse", "*.py", "*.sh", "*.vbs", "*.vbe", "*.wsf"};

}  // namespace

// The default folder is the common path with "script\" appended directly, so that path has to end
// in a separator. Without an app the folder stays empty until one is typed.
CtoolScriptDlg::CtoolScriptDlg(CdataAppParam* app, CtoolScriptStarter* starter, int direction, CWnd* pParent)
    : CDialog(IDD_TOOL_SCRIPT, pParent), m_pApp(app), m_pStarter(starter), m_nDirection(direction)
{
    if (app)
        m_strFolder.Format("%sscript\\", app->GetCommonPath().GetString());
}

// The cast relies on CreateControls having made a CtoolScriptEditCtrl under this id; changing the
// type there means changing it here.
CtoolScriptEditCtrl* CtoolScriptDlg::Editor() const
{
    return static_cast<CtoolScriptEditCtrl*>(GetDlgItem(IDC_TOOL_SCRIPT_EDIT));
}

CListBox* CtoolScriptDlg::Files() const { return static_cast<CListBox*>(GetDlgItem(IDC_TOOL_SCRIPT_FILES)); }

BOOL CtoolScriptDlg::Open()
{
    if (!Create(IDD_TOOL_SCRIPT, m_pParentWnd))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Positions are given as x, y, width and height. The right edges line up at 620: folder 100+520,
// editor 170+450, Cancel button 536+84.
void CtoolScriptDlg::CreateControls()
{
    const DWORD tab = WS_VISIBLE | WS_TABSTOP;
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("フォルダ(&D)：").c_str(), rect(10, 10, 90, 20));
    AddControl<CEdit>(IDC_TOOL_SCRIPT_FOLDER, tab, nullptr, rect(100, 8, 520, 22));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("ファイル(&F):").c_str(), rect(10, 38, 150, 20));
    AddControl<CListBox>(IDC_TOOL_SCRIPT_FILES, tab | LBS_NOTIFY, nullptr, rect(10, 58, 150, 380));
    AddControl<CtoolScriptEditCtrl>(IDC_TOOL_SCRIPT_EDIT, tab, nullptr, rect(170, 38, 450, 400));
    AddControl<CButton>(IDC_TOOL_SCRIPT_RUN, tab | BS_DEFPUSHBUTTON, J("実行(&R)").c_str(), rect(250, 448, 84, 26));
    AddControl<CButton>(IDC_TOOL_SCRIPT_NEW, tab, J("新規(&N)").c_str(), rect(340, 448, 84, 26));
    AddControl<CButton>(IDC_TOOL_SCRIPT_SAVE, tab, J("保存(&S)").c_str(), rect(430, 448, 84, 26));
    AddControl<CButton>(IDCANCEL, tab, J("キャンセル").c_str(), rect(536, 448, 84, 26));
}

BOOL CtoolScriptDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDC_TOOL_SCRIPT_FOLDER)->SetWindowText(m_strFolder.GetString());
    fillList();
    // No file is open yet, so there is nothing to run; onSelect enables the button.
    GetDlgItem(IDC_TOOL_SCRIPT_RUN)->EnableWindow(FALSE);
    // A script that has no file name yet is coloured as JavaScript.
    Editor()->SetLanguage(CtoolScriptEditCtrl::JavaScript);
    updateTitle();
    // Set last: the folder text written above can raise EN_CHANGE, which OnCommand ignores until
    // this is TRUE.
    m_bInitialized = TRUE;
    return TRUE;
}

void CtoolScriptDlg::fillList()
{
    CListBox* list = Files();
    // Refilling can raise LBN_SELCHANGE; while this is set OnCommand does not take it for a choice
    // by the user.
    m_bFilling = TRUE;
    list->ResetContent();
    // The separator is added to a local copy, because a folder typed by hand may lack it and
    // m_strFolder must keep matching the edit box.
    CString folder = m_strFolder;
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/")
        folder += "\\";
    for (const char* pattern : kPatterns) {
        WIN32_FIND_DATAA found{};
        HANDLE h = FindFirstFileA((folder + pattern).GetString(), &found);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                list->AddString(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    int select = list->FindString(-1, m_strFileName.GetString());
    CString line;
    // FindString matches by prefix, so the row is read back and compared in full. With "a.js" open
    // but absent from the folder, it could return "a.jse", which is turned into no selection.
    if (select >= 0 && (list->GetText(select, line), line != m_strFileName))
        select = -1;
    if (!m_strFileName.IsEmpty())
        list->SetCurSel(select);
    m_bFilling = FALSE;
}

// With a file open the title shows its folder and name in brackets; without one it shows the mark
// for a new script.
void CtoolScriptDlg::updateTitle()
{
    CString title = J("スクリプト").c_str();
    if (!m_strFileName.IsEmpty())
        title += "(" + m_strFolder + m_strFileName + ")";
    else
        title += J("(新規)").c_str();
    SetWindowText(title.GetString());
}

// The Windows rule saved or not, and switched files whatever the answer; here
// Cancel keeps the edits and the file, and No discards them.
int CtoolScriptDlg::savingRule()
{
    CtoolScriptEditCtrl* editor = Editor();
    if (!editor->IsModified())
        return 0;
    CString question;
    if (m_strFileName.IsEmpty())
        question = J("変更を保存しますか？").c_str();
    else
        question.Format(J("%s%sへの変更は保存しますか？").c_str(), m_strFolder.GetString(), m_strFileName.GetString());
    // The question comes before the write even when Save was pressed, since that button calls this
    // method too.
    const int answer = AfxMessageBox(question.GetString(), MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL)
        return 2;
    if (answer != IDYES)
        return 1;
    BOOL saved = FALSE;
    if (m_strFileName.IsEmpty())
        saved = saveAs();
    else
        saved = editor->SaveFile(m_strFolder + m_strFileName);
    // A failed write, or a cancelled file dialog, counts as cancelled, so callers stop and the
    // unsaved text stays in the editor.
    if (!saved)
        return 2;
    updateTitle();
    // A newly named file may belong in the list; the refill shows it and selects it.
    if (m_bInitialized)
        fillList();
    return 0;
}

BOOL CtoolScriptDlg::saveAs()
{
    CFileDialog dlg(FALSE, "js", m_strFileName.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "JScript Files(*.js;*.jse)|*.js;*.jse|Python Files(*.py)|*.py|Shell Scripts(*.sh)|*.sh|"
                    "All Files (*.*)|*.*||",
                    this);
    dlg.m_ofn.strInitialDir = m_strFolder;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const CString path = dlg.GetPathName();
    if (!Editor()->SaveFile(path))
        return FALSE;
    // Folder and name are taken over only after the write succeeded, so a failure leaves the
    // editor tied to its former file. They are set before the folder box, whose EN_CHANGE can
    // refill the list and look for m_strFileName.
    m_strFolder = dlg.GetFolderPath();
    m_strFileName = dlg.GetFileName();
    GetDlgItem(IDC_TOOL_SCRIPT_FOLDER)->SetWindowText(m_strFolder.GetString());
    updateTitle();
    return TRUE;
}

void CtoolScriptDlg::onSelect()
{
    CListBox* list = Files();
    const int sel = list->GetCurSel();
    // The name is fetched before savingRule, because a save there refills the list and may move
    // the rows.
    CString name;
    if (sel >= 0)
        list->GetText(sel, name);
    // Picking the open file again must not reload it over the edits.
    if (name == m_strFileName)
        return;
    if (savingRule() == 2) {
        // The edits stay, and so does the file they belong to.
        m_bFilling = TRUE;
        // The list has already moved to the new row, so it is set back; -1 clears the selection
        // when the text has no file yet.
        const int back = m_strFileName.IsEmpty() ? -1 : list->FindString(-1, m_strFileName.GetString());
        list->SetCurSel(back);
        m_bFilling = FALSE;
        return;
    }
    m_strFileName = name;
    if (name.IsEmpty())
        return;
    CtoolScriptEditCtrl* editor = Editor();
    const CString path = m_strFolder + name;
    editor->SetReadOnly(FALSE);
    editor->OpenFile(path);
    const CtoolScriptEditCtrl::Language language = CtoolScriptEditCtrl::LanguageOf(path);
    // The extensions .vbs, .vbe and .wsf give Plain; the colouring in use then stays.
    if (language != CtoolScriptEditCtrl::Plain)
        editor->SetLanguage(language);
    const DWORD attributes = GetFileAttributesA(path.GetString());
    // INVALID_FILE_ATTRIBUTES has its bits all set, so without the first test a failed query would
    // look like a read-only file.
    const BOOL readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    editor->SetReadOnly(readOnly);
    GetDlgItem(IDC_TOOL_SCRIPT_SAVE)->EnableWindow(!readOnly);
    // Another file may be opened while a script runs, but a second run has to wait for the first
    // to end.
    GetDlgItem(IDC_TOOL_SCRIPT_RUN)->EnableWindow(!IsRunning());
    updateTitle();
    editor->SetFocus();
}

void CtoolScriptDlg::onNew()
{
    if (savingRule() == 2)
        return;
    // Emptying the name makes the next save go through saveAs instead of overwriting the former
    // file.
    m_strFileName.Empty();
    Editor()->ClearAll();
    // Save may still be disabled from a read-only file opened before.
    GetDlgItem(IDC_TOOL_SCRIPT_SAVE)->EnableWindow(TRUE);
    updateTitle();
    m_bFilling = TRUE;
    Files()->SetCurSel(-1);
    m_bFilling = FALSE;
}

void CtoolScriptDlg::onRun()
{
    // Answering No also stops the run, as the file on disk would differ from the text shown. The
    // name is tested after savingRule because saving a new script gives it one.
    if (IsRunning() || savingRule() != 0 || m_strFileName.IsEmpty())
        return;
    CtoolScriptData data;
    data.SetPath(m_strFolder + m_strFileName);
    if (!data.IsRunnable()) {
        AfxMessageBox(J("VBScript はこのシステムでは実行できません。").c_str(), MB_OK);
        return;
    }
    // The host, or the file itself, with the direction as "/T:".
    std::vector<std::string> argv;
    // A host script is passed to the host program in the system's "bin" folder; others are started
    // as they are. With direction 1 the arguments are host, script, "/T:1", or script, "/T:1".
    if (CtoolScriptData::IsHostScript(data.GetPath()) && m_pApp)
        argv.push_back(platform::toOsPath((m_pApp->GetSystemPath() + "bin\\" + kScriptHostProgram).GetString()));
    argv.push_back(platform::toOsPath(data.GetPath().GetString()));
    argv.push_back("/T:" + std::to_string(m_nDirection));
    m_strErrorFile = m_pApp ? m_pApp->MakeTempFileName(nullptr, "ERR", ".txt") : CString();
    // Kept apart from m_strFileName, since the user may open another file before the run ends and
    // the error must name the script that ran.
    m_strRunPath = data.GetPath();
    const long pid = m_pStarter ? m_pStarter->StartEditorScript(argv, m_strErrorFile) : 0;
    // With 0 nothing was started: m_nPid stays 0 and the Run button stays usable.
    if (!pid)
        return;
    m_nPid = pid;
    GetDlgItem(IDC_TOOL_SCRIPT_RUN)->EnableWindow(FALSE);
    // The process is polled every 50 ms, so the window keeps responding during the run.
    SetTimer(kWaitTimer, 50);
}

CString CtoolScriptDlg::FormatError(const CString& script, int line, int column, const CString& description,
                                    int code, const CString& source)
{
    CString text;
    text.Format(J("スクリプト: %s\r\n行: %d\r\n文字位置: %d\r\nエラー:%s\r\nエラーコード: %x\r\nスクリプト: '%s'").c_str(),
                script.GetString(), line + 1, column + 1, description.GetString(), unsigned(code), source.GetString());
    return text;
}

void CtoolScriptDlg::scriptEnded(int exitCode)
{
    const long pid = m_nPid;
    // Cleared before the message boxes below, which run their own message loop: a timer message
    // arriving there must not end the same run twice.
    m_nPid = 0;
    KillTimer(kWaitTimer);
    if (m_pStarter)
        m_pStarter->EditorScriptEnded(pid);
    GetDlgItem(IDC_TOOL_SCRIPT_RUN)->EnableWindow(!m_strFileName.IsEmpty());
    std::string report;
    // The report has to be read before the file is deleted in the next step.
    platform::readAll(platform::toOsPath(m_strErrorFile.GetString()), report);
    CdataAppParam::DeleteFileIfExists(m_strErrorFile.GetString());
    const QStringList f = QString::fromUtf8(report.c_str()).trimmed().split(QLatin1Char('\t'));
    if (f.size() >= 5) {
        AfxMessageBox(FormatError(m_strRunPath, f[0].toInt(), f[1].toInt(),
                                  platform::toCp932(f.mid(4).join(QLatin1Char('\t'))).c_str(), f[2].toInt(),
                                  platform::toCp932(f[3]).c_str())
                          .GetString(),
                      MB_OK);
        Editor()->GoToLine(f[0].toInt());
    } else if (exitCode != 0) {
        CString text;
        text.Format(J("スクリプトはエラーで終了しました (終了コード %d)。\r\n%s").c_str(), exitCode,
                    m_strRunPath.GetString());
        AfxMessageBox(text.GetString(), MB_OK);
    }
}

BOOL CtoolScriptDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_TIMER && wParam == kWaitTimer) {
        int code = 0;
        // m_nPid is tested first, so a timer message still queued after the run ended does
        // nothing.
        if (m_nPid && platform::processEnded(m_nPid, &code))
            scriptEnded(code);
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CtoolScriptDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_TOOL_SCRIPT_FILES && code == LBN_SELCHANGE) {
        if (m_bInitialized && !m_bFilling)
            onSelect();
        return TRUE;
    }
    if (id == IDC_TOOL_SCRIPT_FOLDER && code == EN_CHANGE) {
        // Typing a folder relists it at once, on each change of the text; the open text is left
        // alone.
        if (m_bInitialized) {
            CString folder;
            GetDlgItem(IDC_TOOL_SCRIPT_FOLDER)->GetWindowText(folder);
            m_strFolder = folder;
            fillList();
        }
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_TOOL_SCRIPT_RUN: onRun(); return TRUE;
        case IDC_TOOL_SCRIPT_NEW: onNew(); return TRUE;
        // An unmodified text returns from savingRule at once, so Save then does nothing.
        case IDC_TOOL_SCRIPT_SAVE: savingRule(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The window is modeless, so cancelling goes through Close and its save question rather than
// ending a modal loop.
void CtoolScriptDlg::OnCancel() { Close(); }

BOOL CtoolScriptDlg::Close()
{
    if (savingRule() == 2)
        return FALSE;
    // The timer stops first, because the loop below now watches the process itself.
    KillTimer(kWaitTimer);
    // A script still running is ended: ten tries, 100 ms apart.
    for (int attempt = 0; m_nPid && attempt < 10; ++attempt) {
        int code = 0;
        if (platform::processEnded(m_nPid, &code)) {
            if (m_pStarter)
                m_pStarter->EditorScriptEnded(m_nPid);
            m_nPid = 0;
            break;
        }
        // Ending a process takes time, so the next pass checks whether it is gone. The loop blocks
        // the window for about one second at most, 10 times 100 ms.
        platform::terminateProcess(m_nPid);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Destroying the window leads to PostNcDestroy, which deletes this object; no member may be
    // used after this line.
    DestroyWindow();
    return TRUE;
}

// The last call the window receives. The object must have been made with new, and the starter is
// told first so that it can drop its pointer before the delete.
void CtoolScriptDlg::PostNcDestroy()
{
    if (m_pStarter)
        m_pStarter->EditorClosed();
    CdataAppParam::DeleteFileIfExists(m_strErrorFile.GetString());
    delete this;
}
