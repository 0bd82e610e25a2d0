// CoptOptionPropertySheet: one property sheet that serves as the options
// sheet ("環境設定", mode 0) and the translation-settings sheet ("翻訳設定",
// mode 1). It chooses its pages from the mode and the active window's
// direction, hands them the option data manager's records, and serves their
// requests (reset, import, export, the style-name check, the reset button).
#pragma once

#include "optAssignTranSetupPage.h"
#include "optBookmarkPage.h"
#include "optDictPage.h"
#include "optPages.h"
#include "optYakuModePage.h"
#include "optWebPage.h"
#include "platform/controls.h"
#include "platform/cstring.h"
#include "platform/propsheet.h"

class CdataAppParam;
class CdataDocParam;
class CoptDataMgr;

#define IDC_OPT_STYLE_NAME 7997
#define IDC_OPT_STYLE_LABEL 7998
#define IDC_OPT_RESET 7999

class CoptOptionPropertySheet : public CPropertySheet {
public:
    // direction: 0 EJ, 1 JE, anything else none.
    CoptOptionPropertySheet(LPCSTR caption, int direction, CWnd* parent, int startPage);
    ~CoptOptionPropertySheet() override;

    virtual void SetDictSelect(int row) { m_nDictSelect = row; }
    virtual void SetOpenDictPage(BOOL open) { m_bOpenDictPage = open; }
    virtual void SetDataMgr(CoptDataMgr* manager) { m_pDataMgr = manager; }
    // FALSE without a manager: the owner does not run the sheet.
    virtual BOOL SetupPages();
    INT_PTR DoModal() override;
    void GetStyleName(CString* name) const;
    // The request of message 0x54AF.
    LRESULT Request(WPARAM request, LPARAM argument);
    // The reset button: the active page takes its group's defaults.
    void ResetActivePage();

    // The remembered start pages of EJ and JE windows, shared by both sheets.
    static int s_nStartPage[2];

    CString m_strTitle;
    int m_nDirection;
    CdataAppParam* m_pAppParam = nullptr;
    CdataDocParam* m_pDocParam = nullptr;
    int m_nDictSelect = 0;
    BOOL m_bOpenDictPage = FALSE;
    CString m_strStyleName;
    BOOL m_bStyleNameReadOnly = FALSE;
    BOOL m_bResetEnabled = FALSE;

    CoptModePage m_pageMode;
    CoptYakuModePage m_pageYakuMode;
    CoptModeJEPage m_pageModeJE;
    CoptDictPage m_pageDict;
    CoptSpellPage m_pageSpell;
    CoptFontPage m_pageFont;
    CoptEditorPage m_pageEditor;
    CoptOtherPage m_pageOther;
    CoptSystemPage m_pageSystem;
    CoptWebPage m_pageWeb;
    CoptAssignTranSetupPage m_pageAssignTranSetup;
    CoptBookmarkPage m_pageBookmark;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int mode() const;
    LRESULT importFile(const char* path);
    LRESULT exportFile(const char* path);
    LRESULT checkStyleName();
    LRESULT resetAll();
    // The pages an import reloads and an export flushes, in that order; the
    // reset-all resets the assignment page too.
    std::vector<CoptOptionPage*> applicationPages(BOOL withAssignment = FALSE);
    BOOL m_bRunning = FALSE;
    CoptDataMgr* m_pDataMgr = nullptr;
};
