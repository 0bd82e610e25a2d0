/*
 * Sets up the print dialog for a job and narrows the caller's page numbers to the WORD fields the
 * dialog structure holds.
 */
#include "filePrintDlg.h"

CfilePrintDlg::CfilePrintDlg(CWnd* pParent)
    : CPrintDialog(FALSE, PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE, pParent)
{
}

void CfilePrintDlg::SetPageRange(int nFrom, int nTo, int nMin, int nMax)
{
    m_pd.nFromPage = static_cast<WORD>(nFrom);
    m_pd.nToPage = static_cast<WORD>(nTo);
    m_pd.nMinPage = static_cast<WORD>(nMin);
    m_pd.nMaxPage = static_cast<WORD>(nMax);
    m_pd.nCopies = 1;
}
