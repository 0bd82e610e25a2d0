// CveltoAboutDlg: the About dialog (version, folders, start time), and
// CbootDLMsgDlg: the question of the start-up shared-file check.
#pragma once

#include "platform/dialog.h"
#include "platform/picture.h"

#define IDD_ABOUTBOX 720
#define IDC_ABOUT_BUILD 6029
#define IDC_ABOUT_NOTICE 6338
#define IDC_ABOUT_TITLE 6339
#define IDC_ABOUT_INFO 6340
#define IDC_ABOUT_VERSION 6411
#define IDC_ABOUT_PICTURE 6658

#define IDD_BOOT_DL_MSG 850
#define IDC_BOOT_DL_ICON 6676
#define IDC_BOOT_DL_TEXT 6677
#define IDC_BOOT_DL_NOMSG 6678

class CveltoAboutDlg : public CDialog {
public:
    CveltoAboutDlg();
    ~CveltoAboutDlg() override;

    CString m_strInfo;
    CString m_strTitle;
    CString m_strBuild;
    CString m_strNotice;
    CString m_strVersion;
    HBITMAP m_hBitmap = nullptr;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    // The five texts into their controls (the dialog only shows them).
    virtual void DoDataExchange();
};

class CbootDLMsgDlg : public CDialog {
public:
    CbootDLMsgDlg();

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // SHARED_FILES_ENV DLOnBootShowMsg from the check box: asked again unless ticked.
    void storeShowFlag();
};
