// The options asked before a file that is not a pair file is opened: the
// direction, the encoding and (when the kind allows) a pre-processing filter
// and an input script, and defined-word extraction.
#pragma once

#include "fileScriptOffer.h"
#include "platform/dialog.h"

class CdataAppParam;

#define IDD_PRE_OPEN_TYPE 730
#define IDC_PRE_OPEN_DIR_EJ 6000
#define IDC_PRE_OPEN_DIR_JE 6001
#define IDC_PRE_OPEN_DIR_GROUP 6419
#define IDC_PRE_OPEN_ENCODING_LABEL 6529
#define IDC_PRE_OPEN_ENCODING 6440
#define IDC_PRE_OPEN_FILTER_LABEL 6420
#define IDC_PRE_OPEN_FILTER 6569
#define IDC_PRE_OPEN_SCRIPT_LABEL 6421
#define IDC_PRE_OPEN_SCRIPT 6570
#define IDC_PRE_OPEN_EXTRACT 6571

class CfilePreOpenTypeDlg : public CDialog {
public:
    // bSelectDirection: the direction radios are enabled; nCodePage preselects
    // its entry of the encoding list (the first when it has none).
    CfilePreOpenTypeDlg(BOOL bSelectDirection, int nDirection, int nCodePage, CWnd* pParent = nullptr);

    int m_nDirection;
    int m_nCodePage;
    BOOL m_bFilterEnable = TRUE;
    // On when EJ is read as 7-bit US-ASCII (code page 20127).
    BOOL m_bEightBitConv = FALSE;

    CString GetFilterPath() const { return m_strFilterPath; }
    CString GetFilterLabel() const { return m_strFilterLabel; }
    CString GetScriptPath() const { return m_strScriptPath; }
    BOOL IsExtractDefword() const { return m_bExtractDefword; }
    // The extraction box is shown when extraction can run (its pattern
    // files are there); it starts from the user's last choice.
    BOOL m_bExtractAvailable = FALSE;
    void SetExtractDefword(BOOL on) { m_bExtractDefword = on; }
    // The filters are the files of the direction's "prefilter" folder under
    // the user folder, the remembered choices those of the open dialog; the
    // scripts are the input scripts of the caller's offer.
    void SetFilterSource(CdataAppParam* app, const DfileScriptOffer& offer)
    {
        m_pAppParam = app;
        m_offer = offer;
    }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CString filterFolder() const;
    void fillFilters();

    BOOL m_bSelectDirection;
    CString m_strFilterPath;
    CString m_strFilterLabel;
    CString m_strScriptPath;
    BOOL m_bExtractDefword = FALSE;
    CdataAppParam* m_pAppParam = nullptr;
    DfileScriptOffer m_offer;
    int m_nFilterIndex = 0;
    int m_nScriptIndex = 0;
};
