// CListBox: a list of CP932 lines with single or extended (LBS_EXTENDEDSEL)
// selection, the calls the dialogs make of it.
#pragma once

#include "platform/controls.h"

#include <string>
#include <vector>

class QListWidget;

#define LBS_NOTIFY 0x0001L
#define LBS_EXTENDEDSEL 0x0800L
#define LBN_SELCHANGE 1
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

private:
    QListWidget* list() const;
    std::vector<std::string> m_items;  // CP932, in list order
    bool m_setting = false;
};
