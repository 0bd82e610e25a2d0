// The workbench's file dialogs: the common dialog that remembers its folder
// and file type per purpose (CfileCustomDlg), and the open, insert and
// save-as dialog with the encoding, direction, filter and script choices
// below it (CfileCustomOpenDlg).
#pragma once

#include "fileScriptOffer.h"
#include "platform/filedialog.h"

class CdataAppParam;

// The choices below the common dialog.
#define IDC_FILE_DIR_EJ 6000
#define IDC_FILE_DIR_JE 6001
#define IDC_FILE_OUT_APP 6422
#define IDC_FILE_ENCODING 6440
#define IDC_FILE_FILTER 6569
#define IDC_FILE_SCRIPT 6570
#define IDC_FILE_EXTRACT 6571
// The direction group: the radio pair 6000/6001 in one row.
#define IDC_FILE_DIRECTION 6419

enum : int {
    FILEDLG_INSERT = 36000,
    FILEDLG_UNKNOWN_LIST = 36097,
    FILEDLG_OPEN = 57601,
    FILEDLG_SAVE_AS = 57604,
};

class CfileCustomDlg : public CFileDialog {
public:
    // nFilterIndex 0 or less: the type remembered for the purpose.
    CfileCustomDlg(int nCommand, BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                   LPCSTR lpszFilter, int nFilterIndex, CWnd* pParentWnd, CdataAppParam* pAppParam);
    // Remembers the folder and type of a chosen file.
    ~CfileCustomDlg() override;

    // The remembered values' sub-key of a purpose ("" for none).
    static const char* SubKeyOf(int nCommand);

protected:
    int m_nCommand;
    CString m_strSubKey;
    CdataAppParam* m_pAppParam;
};

class CfileCustomOpenDlg : public CfileCustomDlg {
public:
    CfileCustomOpenDlg(int nCommand, int nDirection, BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName,
                       DWORD dwFlags, LPCSTR lpszFilter, int nFilterIndex, CWnd* pParentWnd,
                       CdataAppParam* pAppParam);

    int GetDirection() const { return m_nDirection; }
    // The kind of the chosen file as its type says (-1: none).
    int GetFileKind() const { return m_nFileKind; }
    int GetFileType() const { return static_cast<int>(m_ofn.nFilterIndex); }
    int GetCodePage() const;
    // Cleared when EJ is read as ASCII.
    BOOL NeedsConversion() const { return m_bNeedConv; }
    CString GetFilterPath() const { return m_strFilterPath; }
    CString GetFilterScriptPath() const { return m_strFilterScriptPath; }
    CString GetScriptPath() const { return m_strScriptPath; }
    BOOL IsExtractDefword() const { return m_bExtractDefword; }
    BOOL IsOpenAfterSave() const { return m_bOutApp; }
    // The encoding a save-as offers first: that of the file the document was
    // read from when it can hold Japanese, else Shift-JIS (0: unknown).
    void SetSaveCodePage(int nCodePage);
    // The script list's offer for this dialog (input scripts for open and
    // insert, output scripts for save as); without it only "適用しない".
    void SetScriptOffer(const DfileScriptOffer& offer) { m_offer = offer; }
    // Open: whether defined-word extraction can run (its pattern files are
    // there); the box is shown only then.
    void SetExtractAvailable(BOOL available) { m_bExtractAvailable = available; }

    // The encoding choices, in the order of GetCodePageAt.
    static std::vector<CString> EncodingLabels();
    // "適用しない" and then the files of a filter folder, as the filter combo
    // lists them (only the first when the folder is empty or not there).
    static std::vector<CString> FilterItems(const CString& folder);

    // The kind a file type stands for in a purpose's list (lastIndex: the
    // list's length); -2 for the types that take the kind of the chosen file.
    static int KindOfType(int nCommand, int nType, int nLastIndex);

protected:
    void OnInitDone() override;
    void OnTypeChange() override;
    void OnFileNameChange(const CString& path) override;
    BOOL OnFileNameOK() override;
    void OnChoiceChange(UINT id) override;

private:
    BOOL isSaveAs() const { return m_nCommand == FILEDLG_SAVE_AS; }
    int typeKind(const CString& path);
    void enableFor(int kind);
    void selectDirection(int direction);
    void fillFilters();
    CString nameForType(const CString& name) const;

    int m_nDirection;
    int m_nWndDirection;
    int m_nFileKind = -1;
    int m_nLastType;
    BOOL m_bNeedConv = TRUE;
    CString m_strFilterFolder;
    CString m_strFilterPath;
    CString m_strFilterScriptPath;
    CString m_strScriptPath;
    int m_nFilterIndex = 0;
    int m_nScriptIndex = 0;
    BOOL m_bOutApp = FALSE;
    int m_nSaveCodePage = 932;
    BOOL m_bExtractDefword = FALSE;
    BOOL m_bExtractAvailable = FALSE;
    DfileScriptOffer m_offer;
};
