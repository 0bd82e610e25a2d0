// The controls that show a bookmark category with its colour: the category
// list (a report list whose colour column is drawn as a swatch), the category
// combo box (a swatch before each name) and the colour button of the dialogs.
#pragma once

#include "platform/controls.h"
#include "platform/commonctrls.h"

class CbookmarkCategoryList : public CListCtrl {
public:
    // Owner drawn whatever style the caller gives.
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    // The column drawn as a colour swatch; -1 none.
    int m_nColorColumn = -1;
};

class CbookmarkCategoryComboBox : public CComboBox {
public:
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

    // CB_SETITEMDATA and CB_GETITEMDATA: the colour of each item.
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
    // An item with its name and colour; its index.
    int AddCategory(LPCSTR name, COLORREF color);
    void ResetContent();

    int m_nItemHeight = 15;
};

// The owner-drawn colour button of the dialogs: shows its colour and lets the
// user pick another.
class CbookmarkColorButton : public CControl {
public:
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void SetColor(COLORREF color, BOOL bRedraw = TRUE);
    COLORREF GetColor() const { return m_crColor; }

private:
    void choose();
    COLORREF m_crColor = 0;
};

// The swatch of a category as both controls draw it: outlined in RGB(80, 80,
// 80) and filled with the colour.
void BookmarkDrawSwatch(CDC* pDC, const RECT& rect, COLORREF color);
