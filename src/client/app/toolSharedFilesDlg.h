// CtoolSharedFilesDlg: the shared items of the user's register, whether he
// may write each and whether its shared copy changed since his download, and
// the download of all, the changed or the selected ones into his copies.
#pragma once

#include "platform/commonctrls.h"
#include "platform/dialog.h"
#include "trmSharedFiles.h"

#include <vector>

#define IDD_TOOL_SHARED_FILES 824
#define IDC_SHARED_FILES_LIST 6556
#define IDC_SHARED_FILES_REFRESH 6557
#define IDC_SHARED_FILES_CHOICE 6558
#define IDC_SHARED_FILES_TARGET 6559
// The tabs "すべて" and one per item type, as a row of radio buttons.
#define IDC_SHARED_FILES_TAB_ALL 6560

class CtrmAccessManage;

class CtoolSharedFilesDlg : public CDialog {
public:
    // trm: the workbench's translation memory (null: none running).
    explicit CtoolSharedFilesDlg(CtrmAccessManage* trm = nullptr);

    // Tab 0 "すべて", 1..3 the item types 0..2.
    int GetTab() const { return m_nTab; }
    void SelectTab(int tab);
    CListCtrl& List() { return m_list; }
    // The state of each listed row: 1 writable, 0 read-only, 2 an error, 3 not registered.
    const std::vector<int>& RowStates() const { return m_rowStates; }
    // The items the download choice names.
    std::vector<DsharedFileInfo> ItemsToDownload();
    // Downloads them and reports; the result of the last failure or 0.
    long Download();

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    std::vector<DsharedFileInfo> records() const;
    void fill();
    void refreshDownloadButton();
    int stateOf(const DsharedFileInfo& info) const;

    CtrmAccessManage* m_pTrm;
    CListCtrl m_list;
    CComboBox m_choice;
    int m_nTab = 0;
    std::vector<int> m_rowStates;
    BOOL m_bTmClosed = FALSE;
};
