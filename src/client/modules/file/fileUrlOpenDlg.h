// The address to open in the web-browser window: typed, or picked from the
// web-page history (newest first) with the page's name shown below.
#pragma once

#include "platform/dialog.h"

class CdataAppParam;

#define IDD_URL_OPEN 826
#define IDC_URL_ADDRESS 6565
#define IDC_URL_PAGE_NAME 6566

class CfileUrlOpenDlg : public CDialog {
public:
    explicit CfileUrlOpenDlg(CdataAppParam* pAppParam, CWnd* pParent = nullptr);

    // After OK: the combo box's text as typed.
    CString m_strUrl;
    // The page name shown for the chosen entry.
    CString m_strPageName;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CdataAppParam* m_pAppParam;
};
