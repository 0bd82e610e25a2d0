// CListBox: a list of CP932 lines with single or extended (LBS_EXTENDEDSEL)
// selection, the calls the dialogs make of it.
#pragma once

#include "platform/controls.h"

#include <string>
#include <vector>

class CFont;
class QListWidget;

#define LBS_NOTIFY 0x0001L
#define LBS_EXTENDEDSEL 0x0800L
// Items of several lines: each wrapped at the list's width, framed, at most
// 255 pixels high (the owner-drawn lists of variable height).
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LB_ERR (-1)

class CListBox : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    int AddString(LPCSTR lpszItem);
    int InsertString(int nIndex, LPCSTR lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetText(int nIndex, CString& rString) const;
    // The first line from nStartAfter + 1 on that begins with the text,
    // ignoring case; LB_ERR when none.
    int FindString(int nStartAfter, LPCSTR lpszItem) const;
    // Extended selection.
    int SetSel(int nIndex, BOOL bSelect = TRUE);  // -1: every line
    int GetSel(int nIndex) const;
    int GetSelCount() const;
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
    // Single selection.
    int SetCurSel(int nSelect);
    int GetCurSel() const;
    // A pointer the caller keeps with a line; it moves with the line.
    // The font the items are drawn and measured with.
    void SetFont(CFont* pFont);
    void* GetItemDataPtr(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);

private:
    QListWidget* list() const;
    std::vector<std::string> m_items;  // CP932, in list order
    std::vector<void*> m_data;          // item data, parallel to m_items
    bool m_setting = false;
};
