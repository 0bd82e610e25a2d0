// The print dialog of the pair view's printing: no selection to print and no
// print-to-file choice, one copy, the page range the job gives.
#pragma once

#include "platform/print.h"

class CfilePrintDlg : public CPrintDialog {
public:
    explicit CfilePrintDlg(CWnd* pParent = nullptr);
    void SetPageRange(int nFrom, int nTo, int nMin, int nMax);
};
