// The document properties: the file's name, kind, place, size and dates and
// the sentence count, on the one page "ファイル概要".
#pragma once

#include "dataDocParam.h"
#include "platform/dialog.h"

#define IDD_FILE_PROPERTY 724
#define IDD_FILE_PROPERTY_PAGE 725
#define IDC_PROP_NAME 6014
#define IDC_PROP_TYPE 6013
#define IDC_PROP_PLACE 6356
#define IDC_PROP_SIZE 6357
#define IDC_PROP_CREATED 6358
#define IDC_PROP_MODIFIED 6360
#define IDC_PROP_ACCESSED 6359
#define IDC_PROP_DETAILS 6373

class CfilePropertyDlg : public CDialog {
public:
    CfilePropertyDlg(const DdataDocFileDetail& detail, CWnd* pParent = nullptr);

    // The name of a file kind (string 778 + kind).
    static CString KindName(int kind);
    // The texts the page shows, by control id, in the order above.
    struct Texts {
        CString name, type, place, size, created, modified, accessed;
        int sentences = 0;
    };
    static Texts TextsOf(const DdataDocFileDetail& detail);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;

private:
    DdataDocFileDetail m_detail;
};
