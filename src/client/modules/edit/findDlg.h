// The find dialogs of a pair window: find (modeless, 738), replace (modal,
// 739), sentence jump (modeless, 737) and the unknown-word dialog (modal, 740).
#pragma once

#include "client/modules/cmd/cmdFind.h"
#include "findText.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/tooltip.h"

#include <vector>

// Declares four dialogs that search, replace, jump and handle unknown words in one edit pane. Each
// is built on the pane it serves, takes its starting values through a setter, and keeps its state
// in public members that outlast the window. Commands from the controls arrive in the OnCommand
// overrides, which the private helpers support. The find and jump dialogs add a Create of their
// own for modeless use. The pane and view pointers are plain and no destructor is declared for
// them, so both must outlive the dialog.
class CeditNEditBase;
class CView;

// The first four values are dialog ids and the rest control ids. The type is fixed to UINT, so
// they pass without a cast to the button helpers, which turn them into the int that GetDlgItem
// takes.
enum : UINT {
    FIND_IDD_JUMP = 737,
    FIND_IDD_FIND = 738,
    FIND_IDD_REPLACE = 739,
    FIND_IDD_UNKNOWN = 740,
    FIND_IDC_SENTENCE = 6017,
    FIND_IDC_CASE = 6018,
    FIND_IDC_REGEXP = 6019,
    FIND_IDC_UP = 6020,
    FIND_IDC_DOWN = 6021,
    FIND_IDC_FIND_NEXT = 6023,
    FIND_IDC_NEXT = 6024,
    FIND_IDC_JUMP = 6027,
    FIND_IDC_REPLACE_WITH = 6030,
    FIND_IDC_TOP = 6031,
    FIND_IDC_REPLACE = 6032,
    FIND_IDC_BOTTOM = 6034,
    FIND_IDC_REPLACE_ALL = 6035,
    FIND_IDC_WORD = 6044,
    FIND_IDC_UNKNOWN_WORD = 6291,
    FIND_IDC_UNKNOWN_REPLACE = 6292,
    FIND_IDC_REGISTER = 6293,
    FIND_IDC_SKIP_SAME = 6352,
    FIND_IDC_TEXT = 6623,
};

// The replacement history below the dialog settings: at most this many entries.
constexpr int FIND_REPLACE_HISTORY = 20;

class CfindTextDlg : public CDialog {
public:
    CfindTextDlg(CView* parentView, CeditNEditBase* pane);
    void SetSearchData(const char* text, WORD options, int side);
    BOOL Create();

    CString m_strFind;
    BOOL m_bCase = FALSE, m_bRegExp = FALSE, m_bWord = FALSE;
    int m_nDirection = 1;
    // Starts at -1, which is neither the source side (0) nor the translation side (1).
    int m_nPlaceSide = -1;
    WORD m_wOptions = 0;
    std::vector<CString> m_astrHistory;
    CToolTipCtrl m_tip;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    void findNext();
    void followRegExp();
    CfindPageView* pageView() const;
    // Static, so one rectangle and one flag serve every instance and survive the destruction of a
    // dialog object.
    static RECT s_pageDialogRect;
    static bool s_pageDialogPlaced;
    // The cast is unchecked: pass only ids of button controls. A null from GetDlgItem stays null,
    // so the caller has to allow for it.
    CButton* button(UINT id) const { return static_cast<CButton*>(GetDlgItem(static_cast<int>(id))); }

    CView* m_pParentView;
    CeditNEditBase* m_pEdit;
};

class CfindReplaceDlg : public CDialog {
public:
    CfindReplaceDlg(CView* parentView, CeditNEditBase* pane);
    void SetInitialData(const char* text, const char* replacement, WORD options, int side);

    CString m_strFind, m_strReplace;
    BOOL m_bCase = FALSE, m_bRegExp = FALSE;
    WORD m_wOptions = 0;
    int m_nPlaceSide = -1;
    int m_nReplaced = 0;
    std::vector<CString> m_astrHistory;
    CToolTipCtrl m_tip;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    WORD options(WORD base) const;
    void storeFindText();
    CString takeReplacement();
    void enableButtons();
    CButton* button(UINT id) const { return static_cast<CButton*>(GetDlgItem(static_cast<int>(id))); }

    CView* m_pParentView;
    CeditNEditBase* m_pEdit;
    // The model's undo record is the last replace-all's, whole.
    bool m_bUndoIsReplaceAll = false;
};

class CfindJumpSentenceDlg : public CDialog {
public:
    CfindJumpSentenceDlg(CView* parentView, CeditNEditBase* pane);
    // Only stores the number; controls that already exist are not updated by it.
    void SetSentenceNumber(int n) { m_nSentence = n; }
    BOOL Create();

    int m_nSentence = 1;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    void jumpTo(int sentence);

    CView* m_pParentView;
    CeditNEditBase* m_pEdit;
};

class CfindUnknownWordDlg : public CDialog {
public:
    explicit CfindUnknownWordDlg(CeditNEditBase* pane);
    void SetInitialData(const char* word, const char* replacement, int sentence, int pos);

    CString m_strWord, m_strReplace;
    BOOL m_bSkipSame = TRUE;
    int m_nSentence = 0, m_nPos = 0;
    std::vector<CString> m_lstFound;
    // A vector of pairs despite its name: it keeps the order of insertion, accepts the same word
    // twice and has to be searched linearly.
    std::vector<std::pair<CString, CString>> m_mapReplaced;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void searchNext();
    void replace();
    void show();
    void enableReplace();
    CButton* button(UINT id) const { return static_cast<CButton*>(GetDlgItem(static_cast<int>(id))); }

    CeditNEditBase* m_pEdit;
};
