// CveltoApp: the workbench's application object, its start and exit, the
// single instance, the engine-server list and the commands that need no document.
#pragma once

#include "engineAccess.h"
#include "platform/app.h"
#include "platform/cstring.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/stdids.h"
#include "veltoResources.h"
#include "veltoTemplateServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CcmdHost;
class CdataDocParamServices;
class CMDIChildWnd;
class CView;
class CdataAppParam;
class CveltoMultiDocTemplate;
struct DcmdFileParam;
class CveltoMainFrame;
class CveltoCommandLineInfo;
class CsplashWnd;
class CtrmAccessManage;
class CsharedFileMgr;
class CoptAccelDataMgr;
struct WINDOWPLACEMENT;

// Command ids of the application object (the framework's own are in
// platform/stdids.h).
#define ID_FILE_NEW_EJ 36100
#define ID_FILE_NEW_JE 36101
#define ID_WEB_SEARCH_SITE 36203
#define ID_PRODUCT_SUPPORT 38018
#define ID_OPTIONS 36039
#define ID_HELP_KEYWORD 36040
#define ID_FILE_OPEN_PARAM 36163

// Messages of the opening road.
#define MSG_FILE_STATUS_UNREADABLE 40220
#define MSG_FILE_NOT_VIEWABLE 40221
#define MSG_DOCUMENT_LIMIT 42003

#define TIMER_BOOT_SHARED_FILES 2007

class CveltoEdit;
class CveltoApp : public CWinApp {
public:
    // The translation-memory wrapper; null before its step of the start.
    CtrmAccessManage* GetTrmAccessManage() const { return m_pTrmAccess.get(); }
    // Null until the start has made it, and after the exit.
    CoptAccelDataMgr* GetAccelDataMgr() const { return m_pAccelDataMgr.get(); }
    // Whether the user's accelerator tables are in force; the frames then drop
    // the tables of their resources.
    BOOL HasUserAccelerators() const;
    // A key message through the user's table of menu resource `resourceId`,
    // its command sent to the main window; FALSE when no user table took it.
    BOOL TranslateUserAccelerator(int resourceId, MSG* pMsg) const;
    CveltoApp();
    ~CveltoApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
    virtual BOOL OnDDECommand(LPSTR lpszCommand);
    virtual void DispatchPendingMessages();

    BOOL loadEngineSet();
    void freeEngineSet();
    char* keepEngineSetText(const std::string& text);
    BOOL IsMultiServer();
    BOOL IsEngineUsable();
    BOOL IsEngineError();
    // What a window of a direction without an installed engine server tells
    // the user: the servers of that direction the list names.
    CString MissingServerText(int direction);

    CMDIChildWnd* GetActiveChildFrame(int creating = 0);
    CView* GetActiveView();
    CDocument* GetActiveDocument();
    // The active document window's pane; null without one.
    CveltoEdit* GetActiveEdit();

    // Documents. index: 0 EJ, 1 JE, 2 web.
    CDocument* CreateDocument(int index, LPCSTR path, BOOL visible);
    // Another document of the direction may be opened.
    BOOL withinLimits(int direction);
    int CountDocuments(int index);
    int CountBusyDocuments(int direction);
    CDocument* FindDocument(int direction, LPCSTR path, int fileKind);
    void ResetBackupTimers();
    // Options sheet (mode 0 application options, 1 translation settings).
    INT_PTR DoOptionSheet(int mode, int startPage, int pageValue);
    // "EJ" for 0, "JE" for 1; -1 asks for the active child frame's direction.
    CString GetTypeText(int direction);
    CString GetStartTimeText();
    CString GetElapsedTimeText(int64_t* seconds = nullptr);
    BOOL CheckSharedFilesOnBoot();
    // Registers the shared memories the library lists.
    void VerifySharedFiles();
    // Opens the file with its associated program; FALSE with a message when
    // the system refuses.
    BOOL ShellOpen(LPCSTR path);
    // Starts the text editor on the file without waiting.
    void OpenEditor(LPCSTR path);
    CString GetHelpFilePath();
    void PostCommand(UINT nID);
    CveltoMainFrame* GetMainFrame() const;
    // The browser window a web command shows its page in (see CcmdHost::ShowWebWindow).
    BOOL ShowWebWindow(int mode);
    // The direction of the active child frame; -1 without one.
    int GetActiveDirection();
    // The program folder whose DefaultSettings.ini and installed tree the start
    // uses, in place of the folder of the running program (a program folder
    // path, "\" or "/"); empty: the running program's.
    void SetProgramFolder(LPCSTR folder) { m_strProgramFolder = folder ? folder : ""; }

    CString m_strInitErrMsg;
    // A first instance was found but did not take the hand-over: the start failed.
    BOOL m_bFirstInstanceSilent = FALSE;
    // The engine-server table handed to the engine access; its texts are
    // owned by m_engineSetText.
    std::vector<DengineSet> m_engineSets;
    std::vector<std::unique_ptr<char[]>> m_engineSetText;
    int64_t m_timeStart = 0;
    CString m_strOsVersion;
    BOOL m_bWinNT = FALSE;
    CveltoMultiDocTemplate* m_pDocTemplate[3] = {};
    CveltoTemplateServer m_server[3];
    BOOL m_bAutomation = FALSE;
    BOOL m_bCreatingAppObject = FALSE;
    // The single-instance name held while the workbench runs.
    std::unique_ptr<platform::SingleInstance> m_hMutex;
    // From a termination request to the end: the settings written on the way
    // out wait for the disk once, not once each.
    std::unique_ptr<platform::DeferredSync> m_pEndingSync;
    // Whether the end after the session's bus went away is already bounded.
    BOOL m_bEndBounded = FALSE;
    std::unique_ptr<CsplashWnd> m_pSplashWnd;
    // The application parameters, owned here from their step of the start to
    // the exit; m_pAppParam is the handle the rest of the workbench reads.
    // Both change together, through SetAppParam only: the handle is null
    // exactly while there are no parameters and never outlives them.
    void SetAppParam(std::unique_ptr<CdataAppParam> param);

private:
    std::unique_ptr<CdataAppParam> m_appParam;
    CdataAppParam* m_appParamHandle = nullptr;

public:
    CdataAppParam* const& m_pAppParam = m_appParamHandle;
    CengineAccessManage m_EngineAccess;
    CMDIChildWnd* m_pCreatingChildFrame = nullptr;
    BOOL m_bOpenFailed = FALSE;
    // Set by a termination signal that came before the main window stood.
    BOOL m_bTerminateRequested = FALSE;

protected:
    // Steps of the start that reach a library. Each returns what the library's
    // call returns; tests override one to make that step fail.
    virtual BOOL getVersionInfo();
    virtual BOOL initParams(CString& errorText);
    virtual BOOL initEngineAccess();
    virtual int trmLoad();
    virtual int trmInit();
    virtual int decoderInit(LPCSTR folder);
    virtual void decoderEnd();
    virtual BOOL loadDocBridge();
    virtual CveltoMainFrame* createMainFrame();
    virtual int grammarInit();
    virtual void grammarTerm();
    // Runs one file command through the file command factory.
    virtual void runFileCommand(UINT nID, DcmdFileParam* param);

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnFileNewEJ();
    afx_msg void OnFileNewJE();
    afx_msg void OnWebSearchSite();
    afx_msg void OnProductSupport();
    afx_msg void OnOptions();
    afx_msg void OnUpdateOptions(CCmdUI* pCmdUI);
    afx_msg void OnAppAbout();
    afx_msg void OnToolAdminKey();
    afx_msg void OnToolSharedFiles();
    afx_msg void OnSharedFilesReload();
    afx_msg void OnFilePrintSetup();
    afx_msg void OnAppExit();
    afx_msg void OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateEngineCommand(CCmdUI* pCmdUI);
    // A recent-file item is enabled only while it names a file.
    afx_msg void OnUpdateRecentFile(CCmdUI* pCmdUI);
    // The web commands open browser windows, which this program cannot make
    // yet: their update keeps them disabled while the file commands have none.
    afx_msg void OnUpdateWebCommand(CCmdUI* pCmdUI);
    afx_msg void OnHelpContents();
    afx_msg void OnHelpSearch();
    afx_msg void OnHelpKeyword();

private:
    // The steps of InitInstance, in the order it runs them. A step that returns
    // FALSE ends the start; failStart leaves the text the exit shows.
    BOOL failStart(const CString& text);
    void beginStart();
    BOOL claimSingleInstance();
    BOOL readOsVersion();
    BOOL createParams();
    void parseStartCommandLine(CveltoCommandLineInfo& info);
    void openProfile();
    void showSplash();
    BOOL startEngines();
    BOOL startTranslationMemory();
    BOOL startDecoder();
    void startAccelerators();
    BOOL startDocumentConversion();
    BOOL createDocTemplates();
    CveltoMainFrame* loadMainWindow();
    void startGrammarChecker();
    void acceptShellInput(CveltoMainFrame* frame);
    WINDOWPLACEMENT savedPlacement(CveltoMainFrame* frame);
    void updateRegistration(const CveltoCommandLineInfo& info);
    BOOL openCommandLineFiles(CveltoCommandLineInfo& info);
    void showMainWindow(CveltoMainFrame* frame, WINDOWPLACEMENT& placement);
    void closeSplash();
    void startBootTimer(CveltoMainFrame* frame);

    bool handOverToFirst(CveltoCommandLineInfo& info);
    BOOL startSharedFiles();
    void onTerminate(int signal);
    HWND activeChildWindow();
    // After a new window: maximise it when asked and make its view active.
    void activateNewChild(BOOL maximize, BOOL focusOnly);
    void newWindowOfDirection(UINT nID);
    // A native pair file's settings checked on the window's parameters.
    void checkLoadedSettings(CMDIChildWnd* child, int fileKind);

    // The application's services to the commands, installed while it runs.
    std::unique_ptr<CcmdHost> m_pCmdHost;
    std::unique_ptr<CdataDocParamServices> m_pDocParamServices;
    BOOL m_bTrmLoaded = FALSE;
    std::unique_ptr<CtrmAccessManage> m_pTrmAccess;
    std::unique_ptr<CoptAccelDataMgr> m_pAccelDataMgr;
    BOOL m_bSharedFilesChecked = FALSE;
    std::unique_ptr<CsharedFileMgr> m_pSharedFileMgr;
    CString m_strProgramFolder;

    DECLARE_MESSAGE_MAP()
};

// Named by the step when the environment variable QUILLON_FAIL_STEP lists it
// (comma-separated): the stand-ins of libraries not built yet fail on request,
// so the start's failure paths can be run end to end.
bool IsStepFailureInjected(const char* step);

// The keyword percent-encoded for a site of the target code page; a keyword
// that is not Shift-JIS passes unchanged.
CString EncodeUrlKeyword(LPCSTR keyword, UINT targetCodePage);

