// The options' bookmark page ("ブックマーク"): the categories a new document
// starts with.
#pragma once

#include "bookmarkCategoryCtrl.h"
#include "optOptionPage.h"

class CoptBookmarkPage : public CoptGroupPage<CoptBookmarkData> {
public:
    CoptBookmarkPage();
    void ShowData() override;
    void StoreData() override;
    virtual void UpdateButtons();

    CbookmarkCategoryList* List() const { return m_pList; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CbookmarkCategoryList* m_pList = nullptr;
};
