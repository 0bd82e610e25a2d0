// The translation styles dialog: the styles of one direction, a summary of
// the selected one, and copy, change and delete of the user's own styles.
#pragma once

#include "platform/commonctrls.h"
#include "platform/dialog.h"
#include "platform/web/htmlview.h"

#include <QTemporaryFile>

#include <memory>
#include <set>
#include <string>

class CdataAppParam;
class CdataDocParam;

#define IDD_TOOL_TRS_STYLE 796
#define IDC_TRS_STYLE_LIST 6447
#define IDC_TRS_STYLE_NEW 6448
#define IDC_TRS_STYLE_CHANGE 6449
#define IDC_TRS_STYLE_COPY 6450
#define IDC_TRS_STYLE_DELETE 6451
#define IDC_TRS_STYLE_SUMMARY 6526

// The summary pane; its page goes to a file of its own in the temporary folder.
class CtoolTrsStyleHtmlDlg : public CDHtmlDialog {
public:
    void ShowPage(const CString& html);
    // The category a link of the bar names ("#trans"); -1 for any other address.
    static int CategoryOfUrl(const char* url);

protected:
    // A category link tells the dialog, which shows that category.
    void OnUrlChange(LPCSTR url) override;

private:
    std::unique_ptr<QTemporaryFile> m_page;
};

class CtoolTrsStyleDlg : public CDialog {
public:
    CtoolTrsStyleDlg(CdataAppParam* app, CdataDocParam* doc, int direction, BOOL selectionMode,
                     CWnd* pParent = nullptr);

    // The page the summary pane shows now, as built for the selected style.
    CString m_strSummary;
    // The categories of the summary: all, translation, choices (EJ only),
    // dictionaries, English check.
    int m_nCategory = 0;
    // The summary of the parameters' style in a category, inside the page.
    static CString BuildSummary(CdataDocParam* doc, int direction, int category);

    void OnNew();
    void OnCopy();
    void OnChange();
    // The summary of the selected style in that category (ignored when the
    // direction has no such category).
    void ShowCategory(int category);
    // A style whose file is damaged: listed, never loaded.
    BOOL IsUnreadable(const char* name) const { return m_unreadable.count(name ? name : "") != 0; }
    void OnDelete();
    // The row of a name, compared whole and ignoring case; -1 when none.
    int FindRow(const char* name) const;
    void SelectRow(const char* name);
    CListCtrl* List() const;
    CtoolTrsStyleHtmlDlg& HtmlPane() { return m_html; }
    // OK keeps the selected style (the starting one when none is selected);
    // Cancel goes back to the starting style, or to no style once it was deleted.
    void OnOK() override;
    void OnCancel() override;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void fillList();
    // The styles of the direction whose files hold what no style file holds.
    void findUnreadable();
    void refresh();
    int selectedRow() const;
    void addUserStyle(const CString& name);

    CdataAppParam* m_pApp;
    CdataDocParam* m_pDoc;
    int m_nDirection;
    BOOL m_bSelection;
    CString m_strStartStyle;
    BOOL m_bStartUser = FALSE;
    CtoolTrsStyleHtmlDlg m_html;
    std::set<std::string> m_unreadable;
    CString m_strRefused;  // the damaged style last refused, so it is told once
};
