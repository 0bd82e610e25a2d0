// The keyboard customisation dialogs: CoptAccelDlg binds commands of the
// menus to keys on its own copy of the current key table; CoptAccelKeyEdit
// captures the key pressed in it; CoptAccelListDlg lists every binding and
// writes the list as text or CSV.
#pragma once

#include "optAccelDataMgr.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/listbox.h"

#include <memory>

// Sent by the key field to its parent: wParam 16 the captured key changed
// (lParam the packed key, 0 for none); 32 may lParam be captured (0 yes, -1 no).
#define WM_ACCELKEYEDIT_NOTIFY 0x54BF

// ツール > キーボードのカスタマイズ(&K)...
#define ID_OPT_ACCEL_KEYS 36137
#define IDD_OPT_ACCEL 743
#define IDD_OPT_ACCEL_LIST 753

class CoptAccelKeyEdit : public CEdit {
public:
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    virtual void ResetKey();
    // The packed key when one is captured, else 0.
    virtual DWORD GetKey() const;
    // A key pressed with the modifiers of flags (0x04 Shift, 0x08 Ctrl, 0x10
    // Alt); TRUE when it is captured.
    virtual BOOL CaptureKey(UINT vk, BYTE modifiers);
    // A key press as the field receives it: the capture and the parent's notice.
    void KeyPressed(UINT vk, BYTE modifiers);

private:
    BOOL m_bCaptured = FALSE;
    BYTE m_byFlags = 0;
    WORD m_wVk = 0;
};

class CoptAccelDlg : public CDialog {
public:
    explicit CoptAccelDlg(CWnd* parent = nullptr);
    ~CoptAccelDlg() override;

    virtual CoptAccelData* GetAccelData() { return &m_data; }
    virtual void SetAccelDataMgr(CoptAccelDataMgr* manager) { m_pMgr = manager; }
    virtual CString GetOutsideMenuText(UINT cmd);
    virtual void ShowAssignment(DWORD key);
    virtual CString GetKeyText(DWORD key);
    virtual void ShowDescription(const CoptAccelMenuElement* element);
    virtual void OnCommandChanged();
    virtual void UpdateKeyButtons();
    virtual void FillKeys(CoptAccelParam* entry);
    virtual void FillCommands(const CoptAccelMenuParam* category);
    virtual void OnCategoryChanged();
    virtual void FillCategories(const CoptAccelMenuData* menu);
    virtual void RefreshAll();

    void Assign();
    void Remove();
    void MoveToFront();
    void Reset();
    void Import();
    void Export();
    void ShowList();

    CListBox* Categories() const;
    CListBox* Commands() const;
    CListBox* Keys() const;
    CoptAccelKeyEdit* KeyField() const;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    CString holderName(UINT cmd);
    CoptAccelParam* selectedEntry(BOOL create);

    CoptAccelData m_data;
    CoptAccelDataMgr* m_pMgr = nullptr;
    const CoptAccelMenuData* m_pMenu = nullptr;
    const CoptAccelData* m_pDefault = nullptr;
};

class CoptAccelListDlg : public CDialog {
public:
    explicit CoptAccelListDlg(CWnd* parent = nullptr);
    ~CoptAccelListDlg() override;

    struct Row {
        CString key, category, command;
        const CoptAccelMenuElement* element = nullptr;
    };
    virtual void SetListData(const CoptAccelData* table, const CoptAccelMenuData* menu);
    // header: a first line of column titles; csv: "a,b,c" lines.
    virtual BOOL WriteList(LPCSTR path, BOOL header, BOOL csv);
    virtual void BuildRows();
    const std::vector<Row>& GetRows() const { return m_rows; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void exportList();
    const CoptAccelData* m_pTable = nullptr;
    const CoptAccelMenuData* m_pMenu = nullptr;
    std::vector<Row> m_rows;
};
