// CoptOptionPropertySheet: the options and translation-settings sheet. Of its
// pages only the style name is built; the option groups have no page yet.
#pragma once

#include "platform/controls.h"
#include "platform/cstring.h"
#include "platform/dialog.h"

class CdataAppParam;
class CdataDocParam;
class CoptDataMgr;

#define IDD_OPT_OPTION_SHEET 1700
#define IDC_OPT_STYLE_LABEL 1701
#define IDC_OPT_STYLE_NAME 1702

class CoptOptionPropertySheet : public CDialog {
public:
    // kind: 0 EJ, 1 JE translation settings; 2 the application options.
    CoptOptionPropertySheet(LPCSTR caption, int kind, CWnd* parent, int startPage);
    ~CoptOptionPropertySheet() override;

    void SetDataMgr(CoptDataMgr* manager) { m_pDataMgr = manager; }
    // FALSE when no page fits the kind: the application options have none.
    BOOL SetupPages();
    void GetStyleName(CString* name) const;

    // Handed over before the sheet runs.
    CdataAppParam* m_pAppParam = nullptr;
    CdataDocParam* m_pDocParam = nullptr;
    // Open on the dictionary page (when it exists), with this page value.
    int m_nStartPage = 0;
    int m_nPageValue = 0;
    // The style is not in the style list: its name cannot be edited.
    int m_bStyleMissing = 0;
    CString m_strStyleName;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_strCaption;
    int m_nKind;
    CoptDataMgr* m_pDataMgr = nullptr;
};
