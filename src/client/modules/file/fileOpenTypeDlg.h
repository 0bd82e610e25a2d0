// The question for the direction of a file whose direction cannot be told
// from its content.
#pragma once

#include "platform/dialog.h"

#define IDD_OPEN_TYPE 729
#define IDC_OPEN_TYPE_EJ 6000
#define IDC_OPEN_TYPE_JE 6001

class CfileOpenTypeDlg : public CDialog {
public:
    CfileOpenTypeDlg(LPCSTR lpszFileName, CWnd* pParent = nullptr);
    // 0 EJ, 1 JE; -1 while none is chosen.
    int m_nDirection = -1;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_strFileName;
};

// The folder chooser: DoModal 1 with the folder in GetPath (ending in a
// separator), 2 when cancelled or when the choice is no folder.
class CfileSelectFolderDlg {
public:
    CfileSelectFolderDlg(LPCSTR lpszTitle, LPCSTR lpszStartFolder, CWnd* pOwner);
    int DoModal();
    CString GetPath() const { return m_strPath; }

private:
    CString m_strTitle, m_strStart, m_strPath;
    CWnd* m_pOwner;
};
