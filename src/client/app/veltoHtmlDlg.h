// CveltoHtmlDlg: a pane's HTML page shown from a page file in the program's
// private temporary folder, written by the pane's owner and navigated to with
// a wait for its document; CassignTranHtmlDlg, the bilingual assignment's page.
#pragma once

#include "platform/cstring.h"
#include "platform/web/htmlview.h"

// String resources of the temporary folder's two levels.
enum : UINT { IDS_TEMP_FOLDER_MAKER = 621, IDS_TEMP_FOLDER_PRODUCT = 627 };
// Ids of the assignment's pane and page, and the page's two commands.
enum : UINT {
    IDD_ASSIGN_TRAN_PANE = 809,
    IDD_ASSIGN_TRAN_PAGE = 765,
    ID_ASSIGN_PAGE_CMD_ENABLED = 36187,
    ID_ASSIGN_PAGE_CMD_DISABLED = 36188,
};

class CveltoHtmlDlg : public CDHtmlDialog {
public:
    explicit CveltoHtmlDlg(LPCSTR pageName);

    // Navigates without history or cache and, with wait, runs the event loop
    // until the document completes or 120 seconds have passed.
    virtual void NavigateAndWait(LPCSTR url, BOOL wait);
    // The text into the page file, then the file shown; nothing without a page file.
    virtual void WritePage(const CString& html);
    virtual BOOL HasDocument();
    // The page folder (each missing level made) and the page file.
    virtual BOOL PreparePageFile();
    virtual void ClearDocument();

    // This process's page folder with its files, and the folder above it
    // (temporary folder + string 621) when that is empty then.
    static void DeleteTempFolder();
    // That folder and the page folder below it, with a trailing separator.
    static CString GetTempFolder();
    static CString GetPageFolder();

    CString m_strPageName;
    CString m_strPagePath;
    BOOL m_bDocumentComplete = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnDocumentComplete(LPCSTR url) override;
};

class CassignTranHtmlDlg : public CveltoHtmlDlg {
public:
    CassignTranHtmlDlg() : CveltoHtmlDlg("TransRubiResult.html") {}
    BOOL Create(CWnd* parent);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};
