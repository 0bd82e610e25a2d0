// CListCtrl: the report view of the list control on a Qt tree widget: columns,
// rows with sub-item texts and item data, selection, check boxes, redraw
// switching, and owner drawing of whole rows through a device context.
#pragma once

#include "platform/controls.h"
#include "platform/dc.h"

#include <vector>

class QTreeWidget;

// Styles and extended styles.
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

// Column formats.
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

// Item states and GetNextItem flags.
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_SELECTED 0x0002

#define LVIR_BOUNDS 0
#define LVIR_LABEL 2

// Notifications. A Windows list sends them as WM_NOTIFY; here they reach the
// parent as WM_COMMAND with the code, as the other controls' do.
#define LVN_ITEMCHANGED 0x0F9B  // (UINT)(-101) & 0xFFFF
#define NM_DBLCLK 0xFFFD        // (UINT)(-3) & 0xFFFF
#define NM_SETFOCUS 0xFFF9      // (UINT)(-7) & 0xFFFF

// Owner drawing: the row to draw and the context that draws it.
#define ODT_LISTVIEW 102
#define ODT_COMBOBOX 3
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

    DWORD SetExtendedStyle(DWORD dwNewStyle);
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1);
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    int GetColumnCount() const;
    // LVCFMT_* of the column's header.
    int GetColumnFormat(int nCol) const;

    int GetItemCount() const;
    int InsertItem(int nItem, LPCSTR lpszItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    // Only LVIS_SELECTED and LVIS_FOCUSED are kept.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    // The next item after nItem (-1: from the start) with the flags' state.
    int GetNextItem(int nItem, int nFlags) const;
    int GetSelectedCount() const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int nItem, int nSubItem, int nArea, RECT& rect) const;
    void GetClientRect(LPRECT lpRect) const;
    // WM_SETREDRAW: while off, the list paints nothing and its changes are
    // shown all at once when it is turned on again.
    void SetRedraw(BOOL bRedraw);
    // The font the rows are drawn and measured with (a copy is kept).
    void SetFont(CFont* pFont);

    // Owner drawing (LVS_OWNERDRAWFIXED): the whole row, every column.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }
    // Whether the list has the keyboard focus.
    BOOL HasFocus() const;

    QTreeWidget* tree() const;
    // Row height the owner asked for; 0 for the style's own.
    int rowHeight() const { return m_nRowHeight; }
    void remeasure();

private:
    DWORD m_dwExStyle = 0;
    int m_nRowHeight = 0;
    bool m_notifying = true;
    std::vector<int> m_formats;
};
