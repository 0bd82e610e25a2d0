// CattrPhraseCollectDlg: marks or unmarks as phrases, with a chosen phrase
// kind, the occurrences of typed strings (one per line) throughout the
// active pane's document, one hit at a time or every hit at once.
#pragma once

#include "platform/dialog.h"

class CcmdPane;
class CComboBox;
class CDocument;
class CEdit;

enum : UINT {
    ATTR_IDD_PHRASE_COLLECT = 817,
    ATTR_IDC_COLLECT_TEXT = 6623,
    ATTR_IDC_COLLECT_KIND = 6530,
    ATTR_IDC_COLLECT_CASE = 6018,
    ATTR_IDC_COLLECT_REGEXP = 6019,
    ATTR_IDC_COLLECT_FIND = 6024,
    ATTR_IDC_COLLECT_SET = 6533,
    ATTR_IDC_COLLECT_SET_ALL = 6534,
    ATTR_IDC_COLLECT_CLEAR = 6535,
    ATTR_IDC_COLLECT_CLEAR_ALL = 6536,
};

class CattrPhraseCollectDlg : public CDialog {
public:
    // pane: the document's active pane (null for a print preview: nothing is
    // searched or marked then).
    CattrPhraseCollectDlg(CDocument* pDoc, CcmdPane* pane, CWnd* pParent = nullptr);

    // The phrase code of each combo entry in a window of the direction.
    static std::vector<int> KindCodes(bool ej);
    // The changes made while the dialog is open.
    int GetChangeCount() const { return m_nChanges; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The next hit forward from the selection; false when there is none.
    bool findNext();
    // Sets (or changes the kind of) the phrase at the hit, or clears it.
    bool applyAtHit(bool set);
    void applyAll(bool set);
    void showHitState(bool hit);
    int chosenCode() const;
    CString searchText() const;

    CDocument* m_pDoc = nullptr;
    CcmdPane* m_pPane = nullptr;
    bool m_bEJ = true;
    int m_nChanges = 0;
    // The selection is the last search's hit.
    bool m_bHit = false;
    CEdit* m_pText = nullptr;
    CComboBox* m_pKind = nullptr;
};
