// The English check dialog (757) for one error of a sentence, and the three
// small dialogs it opens: the rule's status (107), the explanation (110) and
// the sentence's parts of speech (112).
#pragma once

#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/listbox.h"

#include <string>
#include <vector>

struct GcErrorRecord;

enum : UINT {
    GC_IDC_SENTENCE = 4000,
    GC_IDC_MESSAGE = 4001,
    GC_IDC_EXPLAIN = 4002,
    GC_IDC_REPLACE = 4003,
    GC_IDC_DELETE = 4004,
    GC_IDC_IGNORE = 4005,
    GC_IDC_SKIP_SENTENCE = 4006,
    GC_IDC_STOP = 4007,
    GC_IDC_RULE_STATUS = 4008,
    GC_IDC_PART_OF_SPEECH = 4012,
    GC_IDC_LIST = 4015,
    GC_IDC_MARKER = 4016,
    GC_IDC_LIST_LABEL = 4026,
    GC_IDC_SKIP = 2,
    GC_IDD_RULE_STATUS = 107,
    GC_IDD_EXPLAIN = 110,
    GC_IDD_PART_OF_SPEECH = 112,
    GC_IDC_RULE_NAME = 902,
    GC_IDC_RULE_TYPE = 1002,
    GC_IDC_RULE_CURRENT = 1003,
    GC_IDC_RULE_LASTING = 1004,
    GC_IDC_RULE_NUMBER1 = 1007,
    GC_IDC_RULE_NUMBER2 = 1008,
    GC_IDC_RULE_NUMBER3 = 1009,
    GC_IDC_EXPLAIN_TEXT = 3000,
    GC_IDC_POS_TEXT = 4013,
    GC_IDC_POS_HELP = 4014,
    // Results: 0 failed or moved on unchanged, 1 the normal end, 3 show again.
    GC_DLG_FAILED = 0,
    GC_DLG_DONE = 1,
    GC_DLG_AGAIN = 3,
};

class CgrammarCheckDlg : public CDialog {
public:
    CgrammarCheckDlg(GcErrorRecord* error, const std::string& partOfSpeech, CWnd* pParent);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void onReplace();
    void onDelete();
    void onIgnore();
    void onExplain();
    void onSentenceChange();
    void fillList();
    std::string boxText() const;
    void setBoxText(const std::string& text);
    CEdit* box() const { return static_cast<CEdit*>(GetDlgItem(GC_IDC_SENTENCE)); }
    CListBox* list() const { return static_cast<CListBox*>(GetDlgItem(GC_IDC_LIST)); }
    void enable(UINT id, BOOL on);

    GcErrorRecord* m_pError;
    std::string m_strPartOfSpeech;
    bool m_bReplacePressed = false, m_bDeletePressed = false, m_bHandEdit = false, m_bReplaced = false;
    bool m_bSetting = false;
    int m_nAlternatives = 0;
    std::string m_strListChoice;
    std::string m_strShown;  // the sentence as the box was filled
    CFont m_font;            // the sentence box's, the message's and the list's
};

// The explanation lines, OK and Cancel.
class CgrammarExplainDlg : public CDialog {
public:
    CgrammarExplainDlg(std::vector<std::string> lines, CWnd* pParent);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;

private:
    std::vector<std::string> m_lines;
};

// The words above their tags; 4014 opens the tags' help.
class CgrammarPosDlg : public CDialog {
public:
    CgrammarPosDlg(std::string text, CWnd* pParent);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_text;
};

// A rule's name, type and numbers, whether it is on for this check (1003)
// and from now on (1004).
class CgrammarRuleDlg : public CDialog {
public:
    CgrammarRuleDlg(GcErrorRecord* error, CWnd* pParent);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    bool profile(int mode, BYTE* state);
    GcErrorRecord* m_pError;
};
