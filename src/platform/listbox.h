// CListBox: a single-selection list of CP932 texts, each with a pointer of
// item data, on a QListWidget.
#pragma once

#include "platform/controls.h"

#include <string>
#include <vector>

#define LB_ERR (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

class QListWidget;

class CListBox : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    int AddString(LPCSTR text);
    // index -1 appends.
    int InsertString(int index, LPCSTR text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // -1 (LB_ERR) without a selection.
    int GetCurSel() const;
    // -1 removes the selection; LB_ERR for an index outside the list.
    int SetCurSel(int index);
    void GetText(int index, CString& text) const;
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);

private:
    QListWidget* list() const;
    struct Item {
        std::string text;
        void* data = nullptr;
    };
    std::vector<Item> m_items;
};
