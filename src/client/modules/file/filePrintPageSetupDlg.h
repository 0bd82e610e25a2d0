// The page set-up of printing: what is printed, margins, header and footer
// with their codes, spacings and the header font, stored in the application's
// print settings when OK changed something the printer's page allows.
#pragma once

#include "dataAppParam.h"
#include "platform/dialog.h"
#include "platform/menu.h"

#define IDD_PRINT_PAGE_SETUP 728
#define IDC_PSET_PAIR 6330
#define IDC_PSET_SOURCE 6331
#define IDC_PSET_TRANSLATION 6332
#define IDC_PSET_SENTNUM 6657
#define IDC_PSET_BORDER 6335
#define IDC_PSET_TOP 6264
#define IDC_PSET_BOTTOM 6269
#define IDC_PSET_LEFT 6265
#define IDC_PSET_RIGHT 6267
#define IDC_PSET_HEADER 6333
#define IDC_PSET_HEADER_CODES 6659
#define IDC_PSET_FOOTER 6334
#define IDC_PSET_FOOTER_CODES 6660
#define IDC_PSET_HEADER_SPACE 6271
#define IDC_PSET_FOOTER_SPACE 6273
#define IDC_PSET_FONT 6655
#define IDC_PSET_FONT_SIZE 6656
#define IDC_PSET_PRINTER 6039
#define IDC_PSET_RESET 6175
#define IDR_PRINT_CODES 846
#define ID_PSET_HEADER_CODE_FIRST 37300
#define ID_PSET_FOOTER_CODE_FIRST 37320
#define MSG_PRINT_MARGIN 40702

class CfilePrintPageSetupDlg : public CDialog {
public:
    CfilePrintPageSetupDlg(CdataAppParam* pAppParam, CWnd* pParent = nullptr);

    // Menu 846: pop-up 0 the header codes (37300...), 1 the footer codes (37320...).
    static BOOL LoadCodeMenu(CMenu& menu);
    // The code a code command inserts ("&p", "|"), empty for another id.
    static CString CodeOfCommand(UINT id);
    // The sizes the size box offers for a scalable face.
    static const std::vector<int>& ScalableSizes();

    // The working copy the controls show.
    DdataAppParamPrint m_print;
    BOOL m_bPrinterChanged = FALSE;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void show(const DdataAppParamPrint& print);
    void fillSizes();
    void insertCode(UINT editId, const CString& code);
    bool readNumber(UINT id, int* value);
    void popCodes(UINT buttonId);

    CdataAppParam* m_pAppParam;
    int m_nPixelsPerInch = 96;
    CMenu m_codes;
};
