// CeditOtherUnderstandDlg: the engine's alternative readings of a sentence,
// one list item each; OK ("選択") or a double click names the chosen one.
#pragma once

#include "platform/dialog.h"
#include "platform/listbox.h"

class CFont;

enum : UINT {
    EDIT_IDD_OTHER_UNDERSTAND = 735,
    EDIT_IDC_READINGS = 6015,
    EDIT_IDC_READINGS_INFO = 6016,
};

class CeditOtherUnderstandDlg : public CDialog {
public:
    explicit CeditOtherUnderstandDlg(CWnd* pParent = nullptr);

    // Set before DoModal: the readings back to back, each ending in a 0 byte
    // (CP932); their number, which after IDOK is the chosen index; the list's font.
    const char* m_pszReadings = nullptr;
    int m_nReadings = 0;
    CFont* m_pFont = nullptr;

    // "別解釈 (index / count)" in CP932.
    static CString FormatTitle(int index, int count);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CListBox* m_pList = nullptr;
    int m_nCount = 0;
};
