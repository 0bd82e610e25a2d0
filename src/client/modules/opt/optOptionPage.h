// The protocol every page of the options and translation-settings sheets
// follows: a page copy of its group, the sheet's defaults and current copies,
// and the five operations the sheet calls by role.
#pragma once

#include "optRecords.h"
#include "platform/controls.h"
#include "platform/propsheet.h"

#include <string>

// The sheet's private message: wParam the request, lParam its argument.
#define WM_OPT_SHEET_REQUEST 0x54AF
enum {
    OPTREQ_COLOR_CHANGED = 0x10,
    OPTREQ_RESET_ALL = 0x20,
    OPTREQ_IMPORT = 0x30,
    OPTREQ_EXPORT = 0x40,
    OPTREQ_CHECK_STYLE_NAME = 0x50,
    OPTREQ_ENABLE_RESET = 0x100,
    // The dictionary page's requests; lParam a pointer list.
    OPTREQ_RENAME_DICT = 0x1000,
    OPTREQ_CREATE_DICT = 0x2000,
    OPTREQ_CREATE_SHARED_DICT = 0x2001,
    OPTREQ_PROPERTY_DICT = 0x3000,
};

class CoptOptionPage : public CPropertyPage {
public:
    CoptOptionPage(UINT nIDTemplate, const char* captionUtf8);

    virtual void LoadCurrent() = 0;
    virtual void ReloadCurrent() = 0;
    virtual void FlushCurrent() = 0;
    virtual void SaveCurrent() = 0;
    virtual void ResetDefault() = 0;
    virtual void ShowData() = 0;
    virtual void StoreData() = 0;

    BOOL IsCreatedPage() const { return m_bCreated; }
    BOOL IsModified() const { return m_bModified; }

    // Control helpers of the pages, by dialog item.
    int GetCheck(int id) const;
    void SetCheck(int id, int checked);
    // The first checked of count radio buttons from first; 0 when none.
    int GetRadio(int first, int count) const;
    void SetRadio(int first, int count, int index);
    CString GetItemText(int id) const;
    void SetItemText(int id, const char* text);
    void EnableItem(int id, BOOL enable);
    void ShowItem(int id, BOOL show);
    CComboBox* Combo(int id) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    // The sheet's answer to a request.
    LRESULT AskSheet(WPARAM request, LPARAM argument);

    // Layout helpers: the page's controls are placed in code.
    CButton* AddCheck(int id, const char* utf8, int x, int y, int width = 300);
    CButton* AddRadio(int id, const char* utf8, int x, int y, int width, BOOL first);
    CButton* AddGroup(const char* utf8, int x, int y, int width, int height, int id = 0xffff);
    CStatic* AddLabel(const char* utf8, int x, int y, int width, int height = 20, int id = 0xffff);
    CEdit* AddEdit(int id, int x, int y, int width, DWORD style = 0);
    CComboBox* AddCombo(int id, int x, int y, int width, DWORD style);
    CButton* AddButton(int id, const char* utf8, int x, int y, int width = 110);

    BOOL m_bCreated = FALSE;
    BOOL m_bModified = FALSE;
    CoptInfoData* m_pInfo = nullptr;
};

// A page of one group: the copy, the defaults and current copies, and the
// protocol's operations over them.
template <class Data>
class CoptGroupPage : public CoptOptionPage {
public:
    using CoptOptionPage::CoptOptionPage;

    void SetData(CoptInfoData* info, Data* defaults, Data* current)
    {
        m_pInfo = info;
        m_pDefault = defaults;
        m_pCurrent = current;
    }
    void LoadCurrent() override
    {
        if (m_pCurrent)
            m_copy = *m_pCurrent;
    }
    void ReloadCurrent() override
    {
        if (!m_pCurrent)
            return;
        LoadCurrent();
        m_bModified = TRUE;
        if (m_bCreated)
            ShowData();
    }
    void FlushCurrent() override
    {
        if (!m_pCurrent)
            return;
        if (m_bCreated)
            StoreData();
        else if (m_bModified)
            *m_pCurrent = m_copy;
        m_bModified = FALSE;
    }
    void SaveCurrent() override
    {
        if (m_bCreated)
            return;
        if (m_bModified && m_pCurrent) {
            *m_pCurrent = m_copy;
            m_bModified = FALSE;
        }
    }
    void ResetDefault() override
    {
        if (m_pDefault) {
            m_copy = *m_pDefault;
            m_bModified = TRUE;
        }
        if (m_bCreated)
            ShowData();
    }
    const Data& GetCopy() const { return m_copy; }

protected:
    Data m_copy;
    Data* m_pDefault = nullptr;
    Data* m_pCurrent = nullptr;
};
