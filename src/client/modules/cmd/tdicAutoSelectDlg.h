// CtdicAutoSelectDlg: proposes field dictionaries for the active document. It
// reads the source text of a range of sentences, scores the field
// dictionaries on offer with the selection index, checks the best, and on
// "設定(&S)" rebuilds the document's active dictionary list.
#pragma once

#include "platform/commonctrls.h"
#include "platform/dialog.h"

#include <string>
#include <vector>

class CcmdPane;
class CengineAccessDataDictList;
struct DdataDocParamDictInfo;

enum : UINT {
    TDIC_IDD_AUTO_SELECT = 762,
    TDIC_IDC_GRID = 6375,
    TDIC_IDC_INTRO = 6376,
    TDIC_IDC_START = 6377,
    TDIC_IDC_END = 6378,
    TDIC_IDC_LIMIT = 6379,
    TDIC_IDC_ANALYZE = 6383,
    TDIC_IDC_SETUP = 6384,
};

class CtdicAutoSelectDlg : public CDialog {
public:
    // dataFolder: the system folder of the document's direction; autoColor
    // marks the dictionaries the selection adds.
    CtdicAutoSelectDlg(CcmdPane* pane, DdataDocParamDictInfo* dicts, COLORREF autoColor, const CString& dataFolder,
                       CWnd* pParent = nullptr);

    // The available list holds at least one field dictionary.
    BOOL HasCandidates() const;

    // The range and limit the analysis reads (the dialog's fields).
    int m_nStart = 1, m_nEnd = 0, m_nMax = 0, m_nLimit = 10;

    // One grid row: a field dictionary of the available list.
    struct Row {
        CString name, path, base;
        int key = 999;
        BOOL checked = FALSE;
    };
    const std::vector<Row>& Rows() const { return m_rows; }
    void CheckRow(size_t row, BOOL checked);
    // The analysis; FALSE when it was refused or found nothing.
    BOOL Analyze();
    // "設定(&S)": FALSE (dialog stays) when too many dictionaries would be used.
    BOOL Setup();
    // The last message shown in the dialog's text line.
    CString GetResultText() const { return m_strResult; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int collectCandidates(BOOL fill);
    void fillGrid();
    void readChecks();
    BOOL checkSetup();
    void applySelection();
    void showText(const std::string& text);
    BOOL readFields();

    CcmdPane* m_pPane;
    DdataDocParamDictInfo* m_pDicts;
    COLORREF m_crAuto;
    CString m_strDataFolder;
    std::vector<std::string> m_candidates;
    std::vector<Row> m_rows;
    int m_nActiveFields = 0, m_nOther = 0;
    BOOL m_bAnalyzed = FALSE;
    CString m_strResult;
};
