// CtrmCollectEntryDlg: which sentences of the document a bulk registration
// puts into the translation memory (scope, lock conditions, bookmark
// categories).
#pragma once

#include "trmCollectStat.h"

#include "platform/controls.h"
#include "platform/dialog.h"

#include <array>
#include <cstdint>

class CdataNBase;
class CmsgApi;

enum : UINT {
    TRM_IDD_COLLECT_ENTRY = 797,
    TRM_IDC_SCOPE_ALL = 6441,
    TRM_IDC_SCOPE_SELECTION = 6442,
    TRM_IDC_SCOPE_CARET = 6443,
    TRM_IDC_TRANS_LOCKED = 6444,
    TRM_IDC_USER_LOCKED = 6445,
    TRM_IDC_UNLOCKED = 6446,
    TRM_IDC_BOOKMARK = 6498,
    TRM_IDC_SELECT_ALL = 6646,
    TRM_IDC_CLEAR_ALL = 6648,
    // The category list: one check box per category, category n at this id + n.
    TRM_IDC_CATEGORY_FIRST = 6650,
    TRM_CATEGORY_COUNT = 32,
};

class CtrmCollectEntryDlg : public CDialog {
public:
    CtrmCollectEntryDlg(const DtrmCollectStat* pStat, CdataNBase* pModel, CmsgApi* pMsgApi, CWnd* pParent = nullptr);

    // Before DoModal the offered scopes (TRM_SCOPE_* bits); after IDOK the chosen one.
    int m_nScope = 0;
    // After IDOK: the wanted lock classes and the chosen categories (0 without the bookmark condition).
    BOOL m_bUnlocked = FALSE, m_bTransLocked = FALSE, m_bUserLocked = FALSE;
    uint64_t m_qwMask = 0;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    // 0 caret, 1 selection, 2 all, as the record orders its groups.
    static int scopeIndex(int scope);
    const int32_t* counts(int index) const;
    uint64_t scopeMask(int index) const;
    void showScope(int scope);
    void keepCategoryChecks();
    CButton* button(UINT id) const { return static_cast<CButton*>(GetDlgItem(static_cast<int>(id))); }

    const DtrmCollectStat* m_pStat;
    CdataNBase* m_pModel;
    CmsgApi* m_pMsgApi;
    int m_nShownScope = 0;
    // Per scope, the check state of each category.
    std::array<uint64_t, 3> m_checked{};
};
