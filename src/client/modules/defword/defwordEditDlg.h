// CdefwordEditDlg (801 "定義語の編集"): adds or changes one defined word,
// checks what is typed against the text rules and offers the element
// table's translations of the headword.
#pragma once

#include "defwordAssign.h"
#include "defwordData.h"

#include "platform/dialog.h"

#include <vector>

enum : UINT {
    IDD_DEFWORD_EDIT = 801,
    IDC_DEFWORD_HEADWORD = 6478,
    IDC_DEFWORD_TRAN_COMBO = 6484,
    IDC_DEFWORD_TRAN_EDIT = 6479,
    IDC_DEFWORD_MEANING = 6485,
};

class CdefwordEditDlg : public CDialog {
public:
    // mode 0 add, 1 change.
    CdefwordEditDlg(int mode, int direction) : CDialog(IDD_DEFWORD_EDIT), m_nMode(mode), m_nDirection(direction) {}
    void GetRecord(CdataDefinedWordRecord* record) const;

    CString m_strHeadword, m_strTranslation, m_strMeaningName;

    // The display strings of the candidates, as the translation box lists them.
    const std::vector<CString>& GetDisplayStrings() const { return m_display; }
    // The checks of the two fields as the timer runs them; 1 when nothing changed.
    int checkHeadword();
    int checkTranslation();

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnHeadwordChange() { m_bHeadwordChanged = TRUE; }
    void OnTranslationChange() { m_bTranslationChanged = TRUE; }
    void OnSelectCandidate();
    void OnMeaningChange() {}

private:
    void searchCandidates();
    void fillCandidates(BOOL autoSelect);
    void selectMeaning(const CString& name);
    void updateOk();
    CWnd* translationControl();
    CString fieldText(UINT id);
    void setFieldText(UINT id, const CString& text);
    void transferFromControls();

    int m_nMode;
    int m_nDirection;
    BOOL m_bTableMode = FALSE;
    std::vector<const DdefwordAssignElementData*> m_candidates;
    std::vector<CString> m_display;
    BOOL m_bHeadwordChanged = FALSE, m_bTranslationChanged = FALSE;
    // The texts the last tick saw: a change the controls did not announce
    // (the translation box's edit field) is found by comparison.
    CString m_strSeenHeadword, m_strSeenTranslation;
    UINT_PTR m_nTimer = 0;
    BOOL m_bFilling = FALSE;

    DECLARE_MESSAGE_MAP()
};
