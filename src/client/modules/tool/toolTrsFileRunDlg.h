// The batch file translation's set-up dialog: the files, the input encoding,
// where and in which form the outputs go, the filters and scripts.
#pragma once

#include "platform/dialog.h"
#include "toolScript.h"

#include <vector>

#define IDD_TOOL_TRS_FILE_RUN 764
#define IDC_TRSFILE_LIST 6300
#define IDC_TRSFILE_PATH 6311
#define IDC_TRSFILE_COUNT 6313
#define IDC_TRSFILE_ADD 6033
#define IDC_TRSFILE_REMOVE 6036
#define IDC_TRSFILE_UP 6037
#define IDC_TRSFILE_DOWN 6038
#define IDC_TRSFILE_ENCODING 6440
#define IDC_TRSFILE_TO_FOLDER 6304
#define IDC_TRSFILE_BESIDE 6302
#define IDC_TRSFILE_FOLDER 6296
#define IDC_TRSFILE_BROWSE 6341
#define IDC_TRSFILE_TYPE 6298
#define IDC_TRSFILE_IN_FILTER_LABEL 6423
#define IDC_TRSFILE_IN_SCRIPT_LABEL 6424
#define IDC_TRSFILE_IN_FILTER 6425
#define IDC_TRSFILE_IN_SCRIPT 6426
#define IDC_TRSFILE_OUT_SCRIPT_LABEL 6427
#define IDC_TRSFILE_OUT_FILTER_LABEL 6428
#define IDC_TRSFILE_OUT_FILTER 6429
#define IDC_TRSFILE_OUT_SCRIPT 6430
#define IDC_TRSFILE_CONFIRM 6306
#define IDC_TRSFILE_START 6308

class CListBox;

class CtoolTrsFileRunDlg : public CDialog {
public:
    CtoolTrsFileRunDlg(int direction, CdataAppParam* app, CWnd* pParent = nullptr);

    int GetFileList(std::vector<CString>& files) const;
    int GetCodePage() const { return m_nCodePage; }
    int GetOutputType() const { return m_nOutputType + 1; }
    CString GetOutputFolder() const { return m_nOutDirMode == 1 ? m_strOutDir : CString(); }
    BOOL IsConfirm() const { return m_bConfirm; }
    // Index 0 input, 1 output.
    CString GetFilterFile(int index) const { return m_strFilterFile[index ? 1 : 0]; }
    CString GetFilterScript(int index) const { return m_strFilterScript[index ? 1 : 0]; }
    CString GetScript(int index) const { return m_strScript[index ? 1 : 0]; }
    // The files added, the prefix rule aside: a path that is a prefix of a
    // listed one (or the reverse) is a different file and is added too.
    int AddFiles(const std::vector<CString>& paths);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CListBox* list() const;
    void updateListState();
    void updateOutputControls();
    void moveSelected(int by);
    void fillFilters(UINT id, const CString& folder, const char* key);
    void fillScripts(UINT id, int kind, const char* key);
    void onAdd();
    void onRemove();

    int m_nDirection;
    CdataAppParam* m_pApp;
    CtoolScriptManager m_manager;
    std::vector<CString> m_arrFiles;
    CString m_strOutDir;
    int m_nOutDirMode = 1;
    int m_nOutputType = 0;
    BOOL m_bConfirm = FALSE;
    int m_nCodePage = 0;
    CString m_strPreFilterDir, m_strPostFilterDir;
    CString m_strFilterFile[2], m_strFilterScript[2], m_strScript[2];
};
