// The EJ translation-choice page ("訳の指定"): the 45 headword rows, each
// with its rendering chosen from the row's candidates or, for conjunctions,
// prepositions, articles and pronouns, typed.
#pragma once

#include "optOptionPage.h"
#include "platform/commonctrls.h"

struct TranSpecEntry;

class CoptYakuModePage : public CoptGroupPage<CoptPartData> {
public:
    CoptYakuModePage();
    void ShowData() override;
    void StoreData() override;

    virtual void FitColumns();
    virtual void TakeTypedText();
    virtual void TakeChosenCandidate(int box);
    virtual void PlaceEditableBox();
    virtual void ShowRowChoices();
    virtual void SetupChoiceList();

    // The candidates of a row, its headword as listed and whether it accepts
    // typed text; null for a row outside the table.
    static const TranSpecEntry* RowEntry(int row, int* group);
    static CString RowHeadword(int row);
    static BOOL RowTyped(int row);
    // The stored form of typed text: blanks (the full-width one too) cut
    // from both ends, control characters removed.
    static CString CleanTyped(const CString& text);

    CListCtrl* List() const { return m_pList; }
    int SelectedRow() const;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void popupMenu();
    CListCtrl* m_pList = nullptr;
};
