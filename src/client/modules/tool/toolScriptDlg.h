// The script editor: the script files of a folder, edited with syntax
// colouring and run directly; a failed run is shown at its line.
#pragma once

#include "platform/dialog.h"

#include <string>
#include <vector>

#define IDD_TOOL_SCRIPT 758
#define IDC_TOOL_SCRIPT_FILES 6353
#define IDC_TOOL_SCRIPT_FOLDER 6354
#define IDC_TOOL_SCRIPT_RUN 6355
#define IDC_TOOL_SCRIPT_EDIT 6361
#define IDC_TOOL_SCRIPT_NEW 6448
#define IDC_TOOL_SCRIPT_SAVE 6451

class CdataAppParam;
class CListBox;
class CtoolScriptEditCtrl;

// Who starts the editor's scripts: the main frame, which gives each its token
// and shows its running indication.
class CtoolScriptStarter {
public:
    virtual ~CtoolScriptStarter() = default;
    // The process id, 0 when it could not start (the reason already shown).
    virtual long StartEditorScript(const std::vector<std::string>& argv, const CString& errorFile) = 0;
    virtual void EditorScriptEnded(long pid) = 0;
    virtual void EditorClosed() = 0;
};

class CtoolScriptDlg : public CDialog {
public:
    CtoolScriptDlg(CdataAppParam* app, CtoolScriptStarter* starter, int direction, CWnd* pParent = nullptr);

    // Makes and shows the modeless window.
    BOOL Open();
    // The close procedure: asks to save, then ends a script still running
    // (ten tries, 100 ms apart) and destroys the window. FALSE when the user
    // chose to stay.
    BOOL Close();
    BOOL IsRunning() const { return m_nPid != 0; }

    // "スクリプト: ...行: ...": line and column from 0 as the host counts them.
    static CString FormatError(const CString& script, int line, int column, const CString& description, int code,
                               const CString& source);

    CString m_strFolder;
    CString m_strFileName;
    CtoolScriptEditCtrl* Editor() const;
    CListBox* Files() const;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override;

private:
    // 0 nothing left unsaved, 1 the user declined (No), 2 cancelled.
    int savingRule();
    BOOL saveAs();
    void fillList();
    void updateTitle();
    void onSelect();
    void onNew();
    void onRun();
    void scriptEnded(int exitCode);

    CdataAppParam* m_pApp;
    CtoolScriptStarter* m_pStarter;
    int m_nDirection;
    long m_nPid = 0;
    CString m_strErrorFile;
    CString m_strRunPath;
    BOOL m_bInitialized = FALSE;
    BOOL m_bFilling = FALSE;
};
