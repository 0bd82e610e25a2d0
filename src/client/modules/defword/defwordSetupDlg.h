// CdefwordSetupDlg (798 "定義語"): the defined words of one document, on a
// working copy that only OK gives back to the window's manager.
#pragma once

#include "defwordData.h"

#include "platform/dialog.h"

#include <vector>

class CdefwordMgr;
class CListCtrl;

enum : UINT {
    IDD_DEFWORD_SETUP = 798,
    IDC_DEFWORD_TITLE = 6477,
    IDC_DEFWORD_FRAME = 6524,
    IDC_DEFWORD_USE = 6457,
    IDC_DEFWORD_LIST = 6459,
    IDC_DEFWORD_EXTRACT = 6461,
    IDC_DEFWORD_FIND = 6508,
    IDC_DEFWORD_READ_FILE = 6465,
    IDC_DEFWORD_ADD = 6467,
    IDC_DEFWORD_CHANGE = 6469,
    IDC_DEFWORD_DELETE = 6471,
    IDC_DEFWORD_COPY = 6473,
    IDC_DEFWORD_PASTE = 6475,
    IDC_DEFWORD_COUNT = 6483,
    IDC_DEFWORD_NOTE = 6482,
    IDR_DEFWORD_MENU = 804,
    ID_DEFWORD_ADD = 36174,
    ID_DEFWORD_CHANGE = 36175,
    ID_DEFWORD_DELETE = 36176,
    ID_DEFWORD_COPY = 36177,
    ID_DEFWORD_PASTE = 36178,
};

class CdefwordSetupDlg : public CDialog {
public:
    explicit CdefwordSetupDlg(CdefwordMgr* mgr);

    CdataDefinedWordList m_list;
    int m_nUse = 0;
    std::vector<int> m_highlight;

    CListCtrl* GetList();
    // Parses clipboard text and merges it into the working list, asking on
    // the first conflict; FALSE when the merge was cancelled.
    BOOL PasteText(const CString& text);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnUseClicked();
    void OnExtract();
    void OnFindInText();
    void OnReadFile();
    void OnAdd() { editRecord(0); }
    void OnChange();
    void OnDelete();
    void OnCopy();
    void OnPaste();
    void OnListChanged() { updateControls(); }
    void OnListDblClk() { OnChange(); }
    void OnListRClick();
    LRESULT OnUpdateList(WPARAM wParam, LPARAM lParam);

private:
    void fillList();
    void updateControls();
    void editRecord(int mode);
    void selectRow(int row);
    BOOL canChange();

    CdefwordMgr* m_pMgr;
    int m_nDirection;
    BOOL m_bPasteRunning = FALSE;

    DECLARE_MESSAGE_MAP()
};
