// Two common controls: the list view in report style (CListCtrl, on a
// QTreeWidget) and the progress bar (CProgressCtrl, on a QProgressBar). The
// list tells its parent of a selection change, a double click and a right
// click by WM_COMMAND with the notification code, as the other controls do.
#pragma once

#include "platform/controls.h"

#include <string>
#include <vector>

class QProgressBar;
class QTreeWidget;

#define LVS_REPORT 0x0001
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
// Notification codes in the low 16 bits of WM_COMMAND's wParam high word.
#define LVN_ITEMCHANGED 0xFF9B  // (WORD)-101
#define NM_DBLCLK 0xFFFD        // (WORD)-3
#define NM_RCLICK 0xFFFB        // (WORD)-5

class CListCtrl : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = 0, int nWidth = -1);
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    int InsertItem(int nItem, LPCSTR lpszItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    UINT GetSelectedCount() const;
    // The selected rows in row order.
    std::vector<int> GetSelectedItems() const;
    // LVIS_SELECTED and LVIS_FOCUSED of a row (nItem -1: every row).
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    void SetRedraw(BOOL bRedraw);

private:
    QTreeWidget* tree() const;
    DWORD m_dwExStyle = 0;
    int m_nColumns = 0;
    std::vector<std::vector<std::string>> m_rows;  // CP932 texts by row and column
};

class CProgressCtrl : public CControl {
public:
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void SetRange(short nLower, short nUpper);
    int SetPos(int nPos);
    int GetPos() const;

private:
    QProgressBar* bar() const;
};
