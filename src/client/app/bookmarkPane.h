// CbookmarkPane: the bookmark pane of the main frame: the bookmarks of the
// active pair window in the current category, the category box, and the
// buttons that add, delete and edit; a worker rebuilds the published list.
#pragma once

#include "bookmarkCategoryCtrl.h"
#include "bookmarkWorker.h"

#include "platform/dialog.h"
#include "platform/commonctrls.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CdataNBase;
class CveltoEdit;

enum : UINT {
    IDD_BOOKMARK_PANE = 806,
    IDC_BOOKMARK_LIST = 6486,
    IDC_BOOKMARK_JUMP = 6493,
    IDC_BOOKMARK_ADD = 6494,
    IDC_BOOKMARK_DELETE = 6496,
    IDC_BOOKMARK_EDIT_CATEGORY = 6497,
    IDC_BOOKMARK_CATEGORY = 6642,
    IDC_BOOKMARK_CATEGORY_LABEL = 6643,
};

class CbookmarkPane : public CDialog {
public:
    CbookmarkPane();
    ~CbookmarkPane() override;

    // The published list and its lock, which also guards m_pModel.
    static std::vector<int>& s_bookmarkList;
    static std::mutex& s_csBookmarkList;

    void RequestRefresh(int nFirst, int nLast);
    void EnableControls(BOOL bEnable);
    void RefreshCategories();
    void ClearList();
    void StopRefresh();
    void StopWorker();
    CdataNBase* GetModel();
    void SetModel(CdataNBase* pModel);

    void OnSize(UINT nType, int cx, int cy);
    void OnAdd();
    void OnDelete();
    void OnEditCategory();
    void OnCategoryChange();
    void JumpToSelected(BOOL bActivatePane);

    CListCtrl* m_list = nullptr;
    CbookmarkCategoryComboBox* m_comboCategory = nullptr;

    // The worker of the passes, with the running, pass-done and
    // list-complete flags that it shares with this thread.
    CbookmarkWorker m_worker;
    UINT_PTR m_nTimerId = 0;
    BOOL m_bRefreshRequested = FALSE;
    int m_nRefreshFirst = -1, m_nRefreshLast = -1;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void onTimer();
    void startWorker(int nFirst, int nLast);
    // What the finished pass found goes into the rows, on this thread.
    void applyPass(const DbookmarkPass& pass);
    void updateButtons();
    // The active pair pane, null without one or in print preview.
    static CveltoEdit* activeEdit();
    static CString sentenceText(CveltoEdit* pane, int sentence, bool* exists);
    int selectedRow() const;
    int rowSentence(int row) const;

    CdataNBase* m_pModel = nullptr;
    // The pane was shown when the pass started: only then are rows written.
    bool m_bVisible = false;
};
