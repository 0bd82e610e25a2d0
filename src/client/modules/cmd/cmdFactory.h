// Command factories and their short-lived command objects, and the parameter
// records the file commands take.
#pragma once

#include "platform/cstring.h"
#include "platform/stdids.h"
#include "platform/wintypes.h"

#include <vector>

class CDocument;
class CMDIChildWnd;
class CView;
class CWnd;
class CcmdTargetFrame;
class CdataDocParam;
class CengineAccessBase;
class CmsgApi;
class CcmdPane;
struct DcmdTrsRunInfo;

// File command ids the application and the documents run.
enum : UINT {
    ID_CMD_FILE_INSERT = 36000,
    ID_CMD_FILE_PROPERTIES = 36001,
    ID_CMD_FILE_NEW_EJ = 36100,
    ID_CMD_FILE_NEW_JE = 36101,
    ID_CMD_FILE_OPEN_PARAM = 36163,
    ID_CMD_FILE_SAVE_PARAM = 36164,
    ID_CMD_FILE_INSERT_PARAM = 36165,
    ID_CMD_WEB_SEARCH_SITE = 36203,
    ID_CMD_WEB_PREVIEW = 38030,
    ID_CMD_FILE_NEW = ID_FILE_NEW,
    ID_CMD_FILE_OPEN = ID_FILE_OPEN,
    ID_CMD_FILE_SAVE_AS = ID_FILE_SAVE_AS,
    ID_CMD_FILE_PAGE_SETUP = 57605,
};

// The general parameter block of a command.
struct DcmdParam {
    std::vector<WORD> m_wordArray;
    std::vector<DWORD> m_dwordArray;
    std::vector<CString> m_strArray;
    void* m_pPtr = nullptr;
    int m_nInt = 0;
};

// The argument block of the file commands; each command reads its own fields.
struct DcmdFileParam {
    WORD m_wNewType = 0;      // new-document direction (FRAME NewType)
    WORD m_wActiveType = 0;   // FRAME ActiveType
    int m_nOpenFlags = 0;     // open dialog
    LPCSTR m_pszPage = nullptr;  // web-search page; null: the configured site
    DcmdParam* m_pParam = nullptr;
    CDocument* m_pResult = nullptr;  // the document a file command opened
    int m_nResult = 0;               // scripted open, save, insert: 1 success, 0 failure
};

// The argument block of the dictionary look-up (36034) and registration
// (36035): no word takes the editor's, no window the command's target frame.
struct DcmdTdicArg {
    WORD m_wActivateTab = 0;
    WORD m_wShowPane = 0;
    LPCSTR m_pszWord = nullptr;
    CView* m_pSourceWnd = nullptr;
};

class CcmdBase {
public:
    virtual ~CcmdBase() = default;
    virtual void Execute(UINT nID, void* pArg) = 0;
    virtual int Query(int) { return 1; }

    // Each accessor resolves the target afresh: m_pFrame, else the active
    // document window; null (kind -1) without one.
    CMDIChildWnd* GetTargetFrame();
    CcmdTargetFrame* GetTarget();
    CengineAccessBase* GetEngineAccess();
    CView* GetActiveView();
    CcmdPane* GetActiveEdit();
    static CdataDocParam* GetDocParam(CWnd* frame);
    static CmsgApi* GetMsgApi();
    int GetTranKind();
    DcmdTrsRunInfo* GetRunInfo();
    static void DispatchPendingMessages();

    // Null: the active document window at each access.
    CMDIChildWnd* m_pFrame = nullptr;
    int m_bShowErrors = 1;
};

class CcmdFactory {
public:
    virtual ~CcmdFactory() = default;
    // Creates the command, runs nID with pArg and deletes the command.
    virtual void Execute(UINT nID, void* pArg);
    virtual int Query(int nArg);
    // Whether the factory's command runs something for the id; the views
    // disable the ids it does not.
    virtual BOOL Runs(UINT nID) { (void)nID; return TRUE; }

protected:
    virtual CcmdBase* CreateCommand() = 0;
};

// The file commands: the three processes by which a file enters and leaves a
// pair window, and their scripted commands.
class CcmdFile : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;
    // Whether Execute runs a command for the id.
    static BOOL HasCommand(UINT nID);

    // On return strPath is the path the window's document carries, never a
    // temporary's.
    BOOL execOpenProcess(int nTranKind, int nFileKind, CString& strPath, const CString& strFilter,
                         const CString& strFilterScript, const CString& strScript, int* pbAlreadyOpen, int nCodePage);
    BOOL execInsertProcess(int nTranKind, int nFileKind, CString& strPath, const CString& strFilter,
                           const CString& strFilterScript, const CString& strScript, int nCodePage);
    // pszTitle null: no HTML rendering.
    BOOL execSaveProcess(int nTranKind, CString& strPath, const CString& strFilter, const CString& strFilterScript,
                         const CString& strScript, const CString& strTag, const char* pszTitle,
                         const char* pszHtmlPath, int nCodePage);
    // The document of the target window's active view.
    CDocument* GetDocument();
    // Whether another window of the direction may open.
    static BOOL CanOpenWindow(int direction);

    // The menu commands, each with the file type its dialog preselects
    // (0: the remembered one).
    void execFileOpen(int nFilterIndex);
    void execFileInsert(int nFilterIndex);
    void execFileSaveAs(int nFilterIndex);
    // New documents: bit 0 of nTypes an EJ one, bit 1 a JE one; with both,
    // the one of nActive (1 EJ, 2 JE) becomes the active window.
    void execFileNew(UINT nTypes, UINT nActive);
    // A new untitled pair document of the direction (0 EJ, 1 JE) within the
    // window limit; null when refused.
    CDocument* execNewDocument(int nIndex);
    // The document properties (36001) and the page set-up (57605); the page
    // set-up's result (1: stored) goes to the argument block when there is one.
    void execFileProperty();
    void execPageSetup(DcmdFileParam* arg);
    // 36203: a browser window on the current search site, a keyword searched
    // there, or the support page (pszText equal to it).
    void execNewDocument(int nIndex, const char* pszText);
    // 38030: the document written as HTML into the work folder and shown in a browser window.
    void execWebPreview();

private:
    void execScripted(UINT nID, DcmdFileParam* arg);
    // Converts the written file to the code page in place; FALSE keeps the
    // file as written and says why.
    BOOL reencodeOutput(const CString& written, int nCodePage, BOOL writeMark = TRUE);
    void showText(int style, const CString& text);
    void showMessage(int style, int number, const char* argument = nullptr);

    // The document the last open put the file into.
    CDocument* m_pOpenedDoc = nullptr;
};

// The translation factory. A pane's factory remembers its pane, so that the
// steps, completions and stops of a run reach the window that runs, not the
// one the user has activated since (with one server as with several), and a
// document that closes while another window is active clears its own state.
// Without a pane (the main frame's commands) it addresses the active window.
class CcmdTrsFactory : public CcmdFactory {
public:
    explicit CcmdTrsFactory(CcmdPane* edit = nullptr) : m_pEdit(edit) {}
    BOOL Runs(UINT nID) override;
    CcmdPane* m_pEdit;

protected:
    CcmdBase* CreateCommand() override;
};

class CcmdFileFactory : public CcmdFactory {
public:
    BOOL Runs(UINT nID) override { return CcmdFile::HasCommand(nID); }

protected:
    CcmdBase* CreateCommand() override { return new CcmdFile; }
};
