// The open and save dialog a script shows through the tool object: the
// standard dialog with an encoding choice and the defined-word switch.
#pragma once

#include "platform/filedialog.h"

#define IDD_TOOL_SCRIPT_FILE 808
#define IDC_SCRIPT_FILE_DEFWORD 6505
#define IDC_SCRIPT_FILE_ENCODING 6440

class CdataAppParam;

class CtoolScriptFileCustomDlg : public CFileDialog {
public:
    // expected direction 0 EJ, 1 JE, -1 none; extractAvailable: defined-word
    // extraction can run, so its switch is shown.
    CtoolScriptFileCustomDlg(CdataAppParam* app, int expected, BOOL bOpen, LPCSTR defExt, LPCSTR fileName,
                             DWORD flags, LPCSTR filter, BOOL extractAvailable, CWnd* pParent = nullptr);

    int m_nReported;
    int m_nExpected;
    int m_nEncodingIndex = 0;

protected:
    void OnInitDone() override;
    void OnFileNameChange(const CString& path) override;
    BOOL OnFileNameOK() override;

private:
    CdataAppParam* m_pApp;
    BOOL m_bExtractAvailable;
};
