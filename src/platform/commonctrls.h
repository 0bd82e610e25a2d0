// Two common controls: the list view in report style (CListCtrl, on a
// QTreeWidget) and the progress bar (CProgressCtrl, on a QProgressBar). The
// list tells its parent of a selection change, a double click, a right click
// and the keyboard focus by WM_COMMAND with the notification code, as the
// other controls do. An owner-drawn list (LVS_OWNERDRAWFIXED) paints each row
// through DrawItem on a device context.
#pragma once

#include "platform/controls.h"
#include "platform/dc.h"

#include <string>
#include <vector>

class QProgressBar;
class QTreeWidget;

#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_SELECTED 0x0002
#define LVIR_BOUNDS 0
// Notification codes in the low 16 bits of WM_COMMAND's wParam high word.
#define LVN_ITEMCHANGED 0xFF9B  // (WORD)-101
#define NM_DBLCLK 0xFFFD        // (WORD)-3
#define NM_RCLICK 0xFFFB        // (WORD)-5
#define NM_SETFOCUS 0xFFF9      // (WORD)-7

// Owner drawing: the item to draw and the context that draws it.
#define ODT_COMBOBOX 3
#define ODT_LISTVIEW 102
#define ODS_SELECTED 0x0001
#define ODS_FOCUS 0x0010
#define ODA_DRAWENTIRE 0x0001
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    CDC* pDC = nullptr;  // in place of the device-context handle
    RECT rcItem{};
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

class CListCtrl : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1);
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    int GetColumnCount() const { return m_nColumns; }
    // LVCFMT_* of the column's header.
    int GetColumnFormat(int nCol) const;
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
    // The next row after nItem (-1: from the start) with the flags' state.
    int GetNextItem(int nItem, int nFlags) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    // The check box of a row (LVS_EX_CHECKBOXES).
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
    BOOL GetCheck(int nItem) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL GetSubItemRect(int nItem, int nSubItem, int nArea, RECT& rect) const;
    // The inside of the list's frame.
    void GetClientRect(LPRECT lpRect) const;
    // WM_SETREDRAW: while off, the list paints nothing and its changes are
    // shown at once when it is turned on again.
    void SetRedraw(BOOL bRedraw);
    // The font the rows are drawn and measured with; the rows are measured again.
    void SetFont(CFont* pFont);
    BOOL HasFocus() const;

    // Owner drawing: the whole row, every column; the row height.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }
    // Asks MeasureItem for the row height again.
    void Remeasure();
    // The height MeasureItem last gave; 0 for the style's own.
    int RowHeight() const { return m_nRowHeight; }

    QTreeWidget* tree() const;

private:
    DWORD m_dwExStyle = 0;
    int m_nColumns = 0;
    int m_nRowHeight = 0;
    std::vector<int> m_formats;
    std::vector<std::vector<std::string>> m_rows;  // CP932 texts by row and column
    std::vector<DWORD_PTR> m_data;                 // item data by row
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
