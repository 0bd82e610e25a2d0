// The workbench's start and exit, the hand-over to a running workbench, DDE
// commands and the message-box hook. Japanese texts are UTF-8 literals here,
// converted to CP932 with J() where they are used.
#include "veltoApp.h"
#include "optDictRenameDlg.h"
#include "platform/print.h"
#include "veltoDocRegistration.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataFileKind.h"
#include "dataNBase.h"
#include "msgApi.h"
#include "toolYougoExtractBookmarkDlg.h"
#include "platform/codepage.h"
#include "platform/modal.h"
#include "platform/literal.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/recentfiles.h"
#include "platform/waitmessages.h"
#include "splashWnd.h"
#include "trmAccessManage.h"
#include "utilDlg.h"
#include "veltoAboutDlg.h"
#include "toolAdminKeyDlg.h"
#include "toolSharedFilesDlg.h"
#include "trmSharedFileMgr.h"
#include "fileOperationDlg.h"
#include "utilPath.h"
#include "veltoCommandLineInfo.h"
#include "veltoMainFrm.h"
#include "zavido.h"
#include "cmdFactory.h"
#include "cmdHost.h"
#include "cmdTrsState.h"
#include "grammarGc.h"
#include "filePreOpenTypeDlg.h"
#include "optAccelDataMgr.h"
#include "optDataMgr.h"
#include "optOptionPropertySheet.h"
#include "veltoAppDoc.h"
#include "veltoChildFrm.h"
#include "defwordExtract.h"
#include "toolScript.h"
#include "defwordMgr.h"
#include "veltoDoc.h"
#include "veltoMultiDocTemplate.h"
#include "veltoView.h"
#include "veltoEdit.h"
#include <chrono>
#include <thread>
#include <utility>

#include <cstdio>
#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/utsname.h>

// Runs the workbench from start to exit and opens its documents. InitInstance goes through an
// ordered chain of steps; a required step that fails ends the start, and ExitInstance then takes
// down what stands and shows the stored error text. In between, recent files, DDE commands and
// files handed over by a second start meet in OpenDocumentFile, which settles direction and kind
// and passes the work to the command factory. CveltoCmdHost and CveltoDocParamServices let the
// command and document-parameter code reach the application through pointers in static slots,
// which have to be cleared before the objects go.
BEGIN_MESSAGE_MAP(CveltoApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CveltoApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CveltoApp::OnFileOpen)
ON_COMMAND(ID_FILE_NEW_EJ, &CveltoApp::OnFileNewEJ)
ON_COMMAND(ID_FILE_NEW_JE, &CveltoApp::OnFileNewJE)
ON_COMMAND(ID_WEB_SEARCH_SITE, &CveltoApp::OnWebSearchSite)
ON_COMMAND(ID_PRODUCT_SUPPORT, &CveltoApp::OnProductSupport)
ON_COMMAND(ID_OPTIONS, &CveltoApp::OnOptions)
ON_UPDATE_COMMAND_UI(ID_OPTIONS, &CveltoApp::OnUpdateOptions)
ON_COMMAND(ID_HELP_FINDER, &CveltoApp::OnHelpContents)
ON_COMMAND(ID_HELP_SEARCH, &CveltoApp::OnHelpSearch)
ON_COMMAND(ID_HELP_KEYWORD, &CveltoApp::OnHelpKeyword)
ON_COMMAND(ID_APP_ABOUT, &CveltoApp::OnAppAbout)
ON_COMMAND(36223, &CveltoApp::OnToolAdminKey)
ON_COMMAND(36202, &CveltoApp::OnToolSharedFiles)
ON_COMMAND(36201, &CveltoApp::OnSharedFilesReload)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CveltoApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_EXIT, &CveltoApp::OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CveltoApp::OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CveltoApp::OnUpdateEngineCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW_EJ, &CveltoApp::OnUpdateEngineCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW_JE, &CveltoApp::OnUpdateEngineCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CveltoApp::OnUpdateRecentFile)
ON_UPDATE_COMMAND_UI(ID_WEB_SEARCH_SITE, &CveltoApp::OnUpdateWebCommand)
ON_UPDATE_COMMAND_UI(ID_PRODUCT_SUPPORT, &CveltoApp::OnUpdateWebCommand)
END_MESSAGE_MAP()

namespace {

// How long a workbench whose session bus went away may take to end.
constexpr int kBusGoneEndMs = 1500;

// The record of the second-instance path (a process-wide static).
CveltoCommandLineInfo cmdInfo;

// The window that shows a document (its first view's frame).
CveltoChildFrame* frameOf(CDocument* doc)
{
    // A null document, one without a view and one shown in a frame of another class all give null,
    // so callers test the result.
    POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
    CView* view = pos ? doc->GetNextView(pos) : nullptr;
    return view ? dynamic_cast<CveltoChildFrame*>(view->GetParentFrame()) : nullptr;
}

CString resourceText(UINT id)
{
    // A missing string becomes an empty text, so callers can use the result without a null test.
    const char* text = FindResourceString(id);
    return text ? CString(text) : CString();
}

// The commands' view of the workbench: every answer comes from the running
// application, its main frame and its document windows.
class CveltoCmdHost : public CcmdHost {
public:
    explicit CveltoCmdHost(CveltoApp& app) : m_app(app) {}
    BOOL IsMultiServer() override { return m_app.IsMultiServer(); }
    CMDIChildWnd* GetActiveChildFrame() override { return m_app.GetActiveChildFrame(); }
    void PostCommand(UINT nID) override { m_app.PostCommand(nID); }
    void DispatchPendingMessages() override { m_app.DispatchPendingMessages(); }
    CmsgApi* GetMsgApi() override
    {
        // The host is installed before the main frame is made and outlives it at the exit, so this
        // and the other answers that go through the frame have to allow for there being none.
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame ? frame->m_pMsgApi.get() : nullptr;
    }
    CdataAppParam* GetAppParam() override { return m_app.m_pAppParam; }
    INT_PTR DoOptionSheet(int mode, int startPage, int pageValue) override
    {
        return m_app.DoOptionSheet(mode, startPage, pageValue);
    }
    CengineAccessManage* GetEngineManage() override { return &m_app.m_EngineAccess; }
    CoptAccelDataMgr* GetAccelDataMgr() override { return m_app.GetAccelDataMgr(); }
    CcmdTrsMemory* InitTrm() override
    {
        // The wrapper stands from the start to the exit, and so does the host.
        CtrmAccessManage* trm = m_app.GetTrmAccessManage();
        // A memory the start-up left for later starts on its first use.
        if (trm && !trm->IsReady())
            trm->Init();
        // Made on the first call and kept, so later calls return the same object. The host owns
        // it; the caller must not free it.
        if (trm && !m_pMemory)
            m_pMemory = std::make_unique<CcmdTrsMemoryOfTrm>(trm);
        return trm ? m_pMemory.get() : nullptr;
    }
    void StartAssignTran() override
    {
        if (CassignTranMgr* mgr = assignTranMgr())
            mgr->Start();
    }
    void AssignTranDone() override
    {
        if (CassignTranMgr* mgr = assignTranMgr())
            mgr->OnTranslateDone();
    }
    void StopAssignTran() override
    {
        if (CassignTranMgr* mgr = assignTranMgr())
            mgr->Stop();
    }
    CMDIChildWnd* GetAssignTranFrame() override
    {
        CassignTranMgr* mgr = assignTranMgr();
        // The frame is given only while the run is on; a manager that stands idle answers null
        // like a missing one.
        return mgr && mgr->IsRunning() ? static_cast<CMDIChildWnd*>(mgr->GetFrame()) : nullptr;
    }
    BOOL ShowWebWindow(int mode) override { return m_app.ShowWebWindow(mode); }
    void NavigateWeb(const char* url, const char* keyword, UINT codePage) override
    {
        // Does nothing unless a browser view is active, so ShowWebWindow has to succeed first.
        if (auto* web = dynamic_cast<CveltoViewHtml*>(m_app.GetActiveView()))
            web->NavigateWithKeyword(url, keyword, codePage);
    }
    CassignTranMgr* assignTranMgr()
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame ? frame->m_pAssignTranMgr.get() : nullptr;
    }
    BOOL IsTmSearching() override
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame && frame->m_bTmSearching;
    }
    BOOL IsEngineUsable() override { return m_app.IsEngineUsable(); }
    BOOL HasMainFrame() override { return m_app.GetMainFrame() != nullptr; }
    CcmdBookmarkMgr* GetBookmarkMgr() override
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame ? frame->m_pBookmarkMgr.get() : nullptr;
    }
    INT_PTR DoYougoBookmarkDialog(CWnd* parent, const std::vector<int>& sentences) override
    {
        CtoolYougoExtractBookmarkDlg dlg(sentences, parent);
        return dlg.DoModal();
    }
    BOOL HasYougoBookmarkDialog() override { return TRUE; }
    BOOL IsTmBarVisible() override
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame && frame->m_wndTrmBar.IsPaneVisible();
    }
    void ShowTmBar() override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->m_wndTrmBar.ShowPane(TRUE);
    }
    void InitTrmAccess() override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->InitTrm();
    }
    CtrmAccessManage* GetTrmAccessManage(BOOL bNoCheck) override
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame ? frame->GetTrmAccessManage(bNoCheck) : nullptr;
    }
    // As the class library's modal state: the main window takes no input meanwhile.
    void BeginModalState() override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->EnableWindow(FALSE);
    }
    void EndModalState() override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->EnableWindow(TRUE);
    }
    void ActivateFrame(CMDIChildWnd* frame) override
    {
        if (frame)
            frame->MDIActivate();
    }
    void FillStyleCombo(const char* name, int direction) override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->FillStyleCombo(name, direction);
    }
    void SelectStyle(const char* name, BOOL apply) override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->SelectStyle(name, apply);
    }
    CDocument* FindDocument(int direction, const char* path, int fileKind) override
    {
        return m_app.FindDocument(direction, path, fileKind);
    }
    int CountDocuments(int direction) override { return m_app.CountDocuments(direction); }
    int CountBusyDocuments(int direction) override { return m_app.CountBusyDocuments(direction); }
    CDocument* OpenInNewWindow(int direction, const char* path) override
    {
        // Only the two translation directions have a place here. The browser's template at index 2
        // is shut out by the range test, and so is -1 for no direction.
        CveltoMultiDocTemplate* t = direction >= 0 && direction <= 1 ? m_app.m_pDocTemplate[direction] : nullptr;
        return t ? t->OpenDocumentFile(path, FALSE, TRUE, TRUE, nullptr) : nullptr;
    }
    BOOL IsFileRunInProgress(CMDIChildWnd* frame) override
    {
        CtoolTrsFileRunState* state = GetFileRunState(frame);
        return state && state->m_bRunning;
    }
    CtoolTrsFileRunState* GetFileRunState(CMDIChildWnd* frame) override
    {
        auto* child = dynamic_cast<CveltoChildFrame*>(frame);
        return child ? child->m_pFileRunState.get() : nullptr;
    }
    // The view's translate-all command as the menu sends it; the wait ends
    // with the run, whether it finished or was stopped.
    BOOL TranslateAllAndWait(CMDIChildWnd* frame) override
    {
        auto* child = dynamic_cast<CveltoChildFrame*>(frame);
        CveltoView* view = child ? child->GetPairView() : nullptr;
        if (!view || !view->GetEdit())
            return FALSE;
        // Sent rather than posted: the command's handler has returned before the loop below makes
        // its first test, so a run it began is already visible there and is not mistaken for one
        // that has ended.
        view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        CveltoEdit* pane = view->GetEdit();
        for (;;) {
            m_app.DispatchPendingMessages();
            // Both have to be at rest, the view's run and the pane's own translation. Between two
            // sentences of a run the pane alone could look idle.
            if (view->m_runInfo.nKind == 0 && !pane->IsTranslating())
                break;
            // Each answer of the engine comes as an event: the wait ends
            // with it rather than after a fixed sleep.
            platform::waitForMessages(20);
        }
        return TRUE;
    }
    void EmptyDocument(CMDIChildWnd* frame, const char* path) override
    {
        auto* child = dynamic_cast<CveltoChildFrame*>(frame);
        CveltoView* view = child ? child->GetPairView() : nullptr;
        if (!view)
            return;
        view->ClearDocument();
        if (auto* doc = dynamic_cast<CveltoDoc*>(view->GetDocument())) {
            doc->SetPathName(path ? path : "", FALSE);
            // Comes last, so the emptied document counts as unchanged whatever clearing and
            // renaming it did to the flag.
            doc->SetModifiedFlag(FALSE);
        }
    }
    // The main frame starts it, so that a script the file commands run is
    // given its token and waited for with the workbench's messages served.
    BOOL RunScript(int direction, const CtoolScriptData& data, BOOL wait) override
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame && frame->RunScript(direction, data, wait);
    }
    BOOL InsertDocument(CDocument* doc, const char* path) override
    {
        auto* pair = dynamic_cast<CveltoDoc*>(doc);
        return pair && pair->InsertDocument(path);
    }
    void SetDocTitle(CDocument* doc, const char* path) override
    {
        if (auto* pair = dynamic_cast<CveltoDoc*>(doc))
            pair->SetDocTitle(path, FALSE, TRUE);
    }
    void SetOutputCharset(CDocument* doc, const char* charset) override
    {
        if (auto* pair = dynamic_cast<CveltoDoc*>(doc))
            pair->m_strHtmlCharset = charset ? charset : "";
    }
    CDocument* NewDocument(int direction) override
    {
        CveltoMultiDocTemplate* t = direction >= 0 && direction <= 1 ? m_app.m_pDocTemplate[direction] : nullptr;
        return t ? t->OpenDocumentFile(nullptr, FALSE, TRUE, TRUE, nullptr) : nullptr;
    }
    void RecalcTabWidth() override
    {
        if (CveltoMainFrame* main = m_app.GetMainFrame())
            main->RecalcTabWidth();
    }
    BOOL IsDefwordExtractAvailable() override { return CdefwordExtractor::IsAvailable(); }
    void SetDefwordProcess(BOOL on) override
    {
        if (on)
            CdefwordMgr::BeginProcess();
        else
            CdefwordMgr::EndProcess();
    }
    BOOL ExtractDefwords(CDocument* doc) override
    {
        CveltoChildFrame* frame = frameOf(doc);
        if (!frame || !frame->m_pDefwordMgr)
            return FALSE;
        // TRUE tells that the extraction was started in a window that has a manager, not that it
        // found any terms.
        frame->m_pDefwordMgr->Extract();
        return TRUE;
    }
    void ActivateDocument(CDocument* doc) override
    {
        if (auto* pair = dynamic_cast<CveltoDoc*>(doc))
            pair->ActivateFrame();
    }
    BOOL ShellOpen(const char* path) override { return m_app.ShellOpen(path); }
    CString GetWebKeyword() override
    {
        CveltoMainFrame* frame = m_app.GetMainFrame();
        return frame ? frame->GetWebKeyword() : CString();
    }
    void OpenEditor(const char* path) override { m_app.OpenEditor(path); }
    void SetWebKeyword(const char* keyword) override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame())
            frame->SetWebKeyword(keyword);
    }

private:
    CveltoApp& m_app;
    std::unique_ptr<CcmdTrsMemoryOfTrm> m_pMemory;
};

// The translation-settings sheet as the document parameters and the
// translation-settings command run it, its option data bound to the current
// window's parameters.
class CveltoSettingsSheet : public CdataSettingsSheet {
public:
    CveltoSettingsSheet(CdataAppParam* app, CdataDocParam* param, int openDictPage, int dictSelect, int styleReadOnly,
                        const char* styleName)
        : m_manager(app), m_sheet(J("翻訳設定").c_str(), param->GetKind(), nullptr, 0)
    {
        // Mode 1 stands for the translation settings and 0 for the environment settings, as the
        // titles in DoOptionSheet show. The data is loaded before the sheet is bound to it.
        m_manager.Load(1);
        m_sheet.m_pAppParam = app;
        m_sheet.m_pDocParam = param;
        m_sheet.SetOpenDictPage(openDictPage);
        m_sheet.SetDictSelect(dictSelect);
        m_sheet.m_bStyleNameReadOnly = styleReadOnly;
        m_sheet.m_strStyleName = styleName ? styleName : "";
        m_sheet.SetDataMgr(&m_manager);
    }
    BOOL SetupPages() override { return m_sheet.SetupPages(); }
    INT_PTR DoModal() override
    {
        // The engines let go of the direction's user dictionaries while the
        // sheet may create, rename or count them, and take them up again after.
        const int direction = m_sheet.m_pDocParam ? m_sheet.m_pDocParam->GetKind() : -1;
        m_sheet.m_pAppParam->CloseUserDictAll(direction);
        const INT_PTR result = m_sheet.DoModal();
        // Runs whatever the answer was, since a cancelled sheet has closed the dictionaries just
        // as an accepted one has.
        m_sheet.m_pAppParam->ReopenUserDictAll(direction, -1);
        return result;
    }
    CString GetStyleName() override
    {
        CString name;
        m_sheet.GetStyleName(&name);
        return name;
    }
    void Save(const char* styleFile) override { m_manager.Save(styleFile); }

private:
    // Declared before the sheet, which is given a pointer to it: members are destroyed in reverse
    // order, so the sheet goes while its data still stands.
    CoptDataMgr m_manager;
    CoptOptionPropertySheet m_sheet;
};

// The document parameters' neighbours in the running workbench.
class CveltoDocParamServices : public CdataDocParamServices {
public:
    explicit CveltoDocParamServices(CveltoApp& app) : m_app(app) {}
    std::unique_ptr<CdataSettingsSheet> CreateSettingsSheet(CdataDocParam* param, int startPage, int pageValue,
                                                            int styleMissing, const char* styleName) override
    {
        if (!param || !m_app.m_pAppParam)
            return nullptr;
        // The page value reaches the sheet as its dictionary selection, and styleMissing as the
        // switch that makes the style name read-only. The sheet keeps plain pointers to both
        // parameter objects, which therefore have to outlive it.
        return std::make_unique<CveltoSettingsSheet>(m_app.m_pAppParam, param, startPage, pageValue, styleMissing,
                                                     styleName);
    }
    void TakeTmDisplay(const LOGFONT& japanese, const LOGFONT& european, int tranKind) override
    {
        if (CtrmAccessManage* trm = m_app.GetTrmAccessManage()) {
            trm->TMSetFont(0, japanese);
            trm->TMSetFont(1, european);
            trm->TMSetTranKind(tranKind);
        }
    }
    CdataNPane* GetActivePane() override
    {
        auto* view = dynamic_cast<CveltoView*>(m_app.GetActiveView());
        // A view in preview has no pane to offer, so it counts like no translation window at all.
        return view && !view->IsPreview() ? view->GetEdit() : nullptr;
    }
    void RestartBackups() override { m_app.ResetBackupTimers(); }
    // A user dictionary without a description is named in the name box, the
    // file name offered.
    BOOL AskDictName(const char* fileName, CString* name) override
    {
        CoptDictRenameDlg dlg;
        dlg.SetDictName(fileName);
        // A cancelled box leaves the caller's name untouched.
        if (dlg.DoModal() != IDOK)
            return FALSE;
        dlg.GetDictName(name);
        return TRUE;
    }
    void SetGrammarLevel(int level) override { PloverSetLevelGc(level); }
    void ShowStyle(int direction, const char* name) override
    {
        if (CveltoMainFrame* frame = m_app.GetMainFrame()) {
            // The list is filled for the direction first, so that the name is there when it is
            // selected.
            frame->FillStyleCombo(name, direction);
            frame->SelectStyle(name, TRUE);
        }
    }

private:
    CveltoApp& m_app;
};

}  // namespace

bool IsStepFailureInjected(const char* step)
{
    const char* list = std::getenv("QUILLON_FAIL_STEP");
    if (!list || !step || !*step)
        return false;
    // With commas put round both sides only whole names match: the list "params,trmLoad" becomes
    // ",params,trmLoad,", in which ",trmLoad," is found but ",trm," is not. Blanks after a comma
    // would count as part of the name.
    const std::string all = std::string(",") + list + ",";
    return all.find(std::string(",") + step + ",") != std::string::npos;
}

CveltoApp::CveltoApp() : CWinApp("Quillon")
{
    // The resources are there before anything runs, as in the program file.
    RegisterVeltoResources();
}

CveltoApp::~CveltoApp()
{
    // A static slot is cleared only while it still points to this application's object, so an
    // object that another owner has installed since is left in place. Without this the slot would
    // go on pointing to a member destroyed right after.
    if (m_pCmdHost && CcmdHost::Get() == m_pCmdHost.get())
        CcmdHost::Set(nullptr);
    if (m_pDocParamServices && CdataDocParam::Services() == m_pDocParamServices.get())
        CdataDocParam::SetServices(nullptr);
    if (m_pSharedFileMgr && CsharedFileMgr::GetInstance() == m_pSharedFileMgr.get())
        CsharedFileMgr::SetInstance(nullptr);
    freeEngineSet();
    // The accelerator data was built on the parameters, so it goes before them. CdataNBase
    // likewise loses its plain pointer before SetAppParam frees the object behind it.
    m_pAccelDataMgr.reset();
    m_pSplashWnd.reset();
    CdataNBase::SetAppParam(nullptr);
    SetAppParam(nullptr);
}

void CveltoApp::SetAppParam(std::unique_ptr<CdataAppParam> param)
{
    // Takes ownership, and the assignment frees the former parameters. The plain pointer follows
    // at once; passing null is how the parameters are released, so nobody may still be using the
    // old ones by then.
    m_appParam = std::move(param);
    m_appParamHandle = m_appParam.get();
}

CveltoMainFrame* CveltoApp::GetMainFrame() const
{
    // Null before loadMainWindow has set m_pMainWnd and again after ExitInstance has cleared it,
    // so callers have to test the result.
    return dynamic_cast<CveltoMainFrame*>(m_pMainWnd);
}

// ------------------------------------------------------------ start

BOOL CveltoApp::getVersionInfo()
{
    if (IsStepFailureInjected("version"))
        return FALSE;
    utsname u = {};
    if (uname(&u) != 0)
        return FALSE;
    int major = 0, minor = 0, build = 0;
    // Reads the leading numbers and stops at the first character that does not fit:
    // "6.8.0-45-generic" gives 6, 8 and 0. A part that is not there keeps its 0.
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
    m_strOsVersion.Format("%s,%d.%d.%d(%s)", u.sysname, major, minor, build, u.version);
    // The NT line stands for every system with the full set of calls.
    m_bWinNT = TRUE;
    return TRUE;
}

BOOL CveltoApp::initParams(CString& errorText)
{
    if (IsStepFailureInjected("params")) {
        errorText = J("アプリケーションパラメータの初期化に失敗しました。").c_str();
        return FALSE;
    }
    SetAppParam(std::make_unique<CdataAppParam>());
    // Set before Init, so that Init already works with the given folder; with none set the
    // parameters use their own.
    if (!m_strProgramFolder.IsEmpty())
        m_pAppParam->SetProgramFolder(m_strProgramFolder);
    if (m_pAppParam->Init()) {
        // The shared base gets the pointer only once Init has succeeded. After a failure the
        // parameters stay in place all the same, because the error text is read from them and
        // ExitInstance ends them.
        CdataNBase::SetAppParam(m_pAppParam);
        return TRUE;
    }
    errorText = m_pAppParam->GetErrorMessage();
    return FALSE;
}

BOOL CveltoApp::initEngineAccess()
{
    if (IsStepFailureInjected("engine"))
        return FALSE;
    // The set has to be loaded first, since its size and its array are handed to Init.
    // ExitInstance goes the other way round and ends the engine access before it frees the set.
    if (!loadEngineSet())
        return FALSE;
    return m_EngineAccess.Init(m_pAppParam->GetSystemPath(), m_pAppParam->m_nTimeOut, m_pAppParam->m_nForcedStart,
                               static_cast<int>(m_engineSets.size()), m_engineSets.data());
}

int CveltoApp::trmLoad()
{
    if (IsStepFailureInjected("trmLoad"))
        return -1;
    // The manager is stored before it loads, so a failed load leaves an object behind that
    // ExitInstance releases with the rest.
    m_pTrmAccess = std::make_unique<CtrmAccessManage>();
    return m_pTrmAccess->Load(m_pAppParam->GetCompanyName(), m_pAppParam->GetProductRegName(),
                              m_pAppParam->GetCommonPath(), m_pAppParam->GetUserPath(), m_pAppParam->GetTmDllPath());
}

int CveltoApp::trmInit()
{
    if (IsStepFailureInjected("trmInit"))
        return -1;
    // The start mode has to be known before Init runs, since Init takes no argument that would
    // tell it.
    m_pTrmAccess->SetStartMode(m_pAppParam->m_nTMIniSw);
    return m_pTrmAccess->Init();
}

int CveltoApp::decoderInit(LPCSTR folder)
{
    if (IsStepFailureInjected("decoder"))
        return -1;
    return td_init_ej(folder);
}

void CveltoApp::decoderEnd()
{
    td_end_ej();
}

void CveltoApp::startAccelerators()
{
    m_pAccelDataMgr = std::make_unique<CoptAccelDataMgr>(m_pAppParam);
    QUILLON_TRACE(4, "CveltoApp::InitInstance() new CoptAccelDataMgr => %p\n",
                  static_cast<void*>(m_pAccelDataMgr.get()));
    // The table is set up first and the user's own keys are laid over it. HasUserAccelerators asks
    // for the initialized state before any key is looked up.
    m_pAccelDataMgr->Initialize();
    m_pAccelDataMgr->LoadUserAccel();
}

BOOL CveltoApp::loadDocBridge()
{
    if (IsStepFailureInjected("docBridge"))
        return FALSE;
    return m_pAppParam->LoadDocBridge();
}

CveltoMainFrame* CveltoApp::createMainFrame()
{
    auto* frame = new CveltoMainFrame;
    // An injected failure skips LoadFrame, so the frame then has no window. That decides how it is
    // freed below: with a window DestroyWindow deletes it, without one it has to be deleted
    // directly, and doing both would free it twice.
    if (IsStepFailureInjected("mainFrame") ||
        !frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();  // deletes the frame
        else
            delete frame;
        return nullptr;
    }
    return frame;
}

// The checker opens its rule database and hunspell's English dictionary from
// the common folder's "sys\"; their absence is the checker's failure.
int CveltoApp::grammarInit()
{
    if (IsStepFailureInjected("grammar"))
        return -1;
    const CString caption = resourceText(IDS_INSTANCE_NAME);
    // The checker is given the main window's handle, which is why it is started after
    // loadMainWindow.
    CWnd* main = m_pMainWnd;
    return PloverInitGc(nullptr, main ? main->GetSafeHwnd() : nullptr, caption.GetString(),
                        m_pAppParam->GetCommonPath().GetString(), 0, GC_IDD_CHECK);
}

void CveltoApp::grammarTerm()
{
    PloverTermGc();
}

CveltoEdit* CveltoApp::GetActiveEdit()
{
    auto* frame = dynamic_cast<CveltoChildFrame*>(GetActiveChildFrame());
    return frame ? frame->GetActiveEdit() : nullptr;
}

// The order of the steps is the order of their needs: the parameters come before everything that
// reads folders or settings, the templates before the main window, and the files of the command
// line after both. A FALSE from here leaves the clearing up to ExitInstance, which also shows
// m_strInitErrMsg when a step has set it.
BOOL CveltoApp::InitInstance()
{
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Start\n");
    // The two service objects stand before the first step, so code that asks for them during the
    // start finds them. Their answers are null or empty as long as the parameters and the main
    // frame are missing.
    m_pCmdHost = std::make_unique<CveltoCmdHost>(*this);
    CcmdHost::Set(m_pCmdHost.get());
    m_pDocParamServices = std::make_unique<CveltoDocParamServices>(*this);
    CdataDocParam::SetServices(m_pDocParamServices.get());
    beginStart();
    // OLE needs no start of its own (the session bus stands for it), and the
    // grid and editor kits have no counterpart here.
    if (!claimSingleInstance() || !readOsVersion() || !createParams())
        return FALSE;
    // A record of its own for the first instance; the static cmdInfo serves a start that finds
    // another workbench running.
    CveltoCommandLineInfo info;
    parseStartCommandLine(info);
    // The script editor's language configurations belong to the script editor.
    openProfile();
    showSplash();
    if (!startEngines() || !startTranslationMemory() || !startDecoder())
        return FALSE;
    startAccelerators();
    if (!startDocumentConversion() || !createDocTemplates())
        return FALSE;
    CveltoMainFrame* frame = loadMainWindow();
    if (!frame)
        return FALSE;
    // The one step here whose failure is told to the user and then passed over, with the spelling
    // check marked as unavailable.
    startGrammarChecker();
    acceptShellInput(frame);
    // Only read here. showMainWindow applies it after the files are open, so the window appears
    // with its documents in it.
    WINDOWPLACEMENT placement = savedPlacement(frame);
    updateRegistration(info);
    if (!openCommandLineFiles(info))
        return FALSE;
    showMainWindow(frame, placement);
    closeSplash();
    QUILLON_TRACE(4, "CveltoApp::InitInstance() End\n");
    startBootTimer(frame);
    // A signal during the start closes the workbench now that it stands.
    if (m_bTerminateRequested)
        frame->PostMessage(WM_CLOSE);
    return TRUE;
}

BOOL CveltoApp::failStart(const CString& text)
{
    // Keeps the text for ExitInstance to show and returns FALSE, so a failing step can end with
    // this call as its own result.
    m_strInitErrMsg = text;
    return FALSE;
}

void CveltoApp::beginStart()
{
    CWinApp::InitInstance();
    // Signals close the workbench as its close command does.
    platform::onTerminateSignal([this](int sig) { onTerminate(sig); });
    // The base for the start and elapsed times in the About box.
    m_timeStart = static_cast<int64_t>(std::time(nullptr));
}

BOOL CveltoApp::claimSingleInstance()
{
    const CString instanceName = resourceText(IDS_INSTANCE_NAME);
    m_hMutex = std::make_unique<platform::SingleInstance>();
    // The claim decides between the two roads. The first instance keeps the object, and with it
    // the name, until the end of ExitInstance; a later one hands its files over and ends.
    if (m_hMutex->claim(instanceName.GetString())) {
        // A workbench whose session bus went away (the session ended) ends as on
        // SIGTERM, rather than living on unreachable.
        m_hMutex->onBusGone([this] { onTerminate(0); });
        return TRUE;
    }
    // The object without a claim is given up before the files are handed over, so this process no
    // longer takes part under the name.
    m_hMutex.reset();
    ParseCommandLine(cmdInfo);
    const bool handedOver = handOverToFirst(cmdInfo);
    QUILLON_TRACE(1, "%s", J("CveltoApp::InitInstance() 既に起動しているため、起動を中止する\n").c_str());
    // Said on the console too: a start that ends at once should not look like one
    // that did nothing. A first instance that does not answer is a failed start.
    // The console takes UTF-8, as this source is written.
    std::fprintf(stderr, "%s\n",
                 handedOver ? "quillon: 既に起動しているワークベンチに引き渡しました。"
                            : "quillon: 既に起動しているワークベンチが応答しません。");
    // Both outcomes return FALSE and leave the error text empty, so no box appears at the exit.
    // The flag is what tells them apart: it turns the exit code into 1 when the first instance did
    // not answer.
    if (!handedOver)
        m_bFirstInstanceSilent = TRUE;
    return FALSE;
}

BOOL CveltoApp::readOsVersion()
{
    if (!getVersionInfo())
        return FALSE;
    QUILLON_TRACE(4, "CveltoApp::InitInstance() OS VERSION = %s\n", m_strOsVersion.GetString());
    return TRUE;
}

BOOL CveltoApp::createParams()
{
    CString error;
    return initParams(error) ? TRUE : failStart(error);
}

void CveltoApp::parseStartCommandLine(CveltoCommandLineInfo& info)
{
    ParseCommandLine(info);
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Call ParseCommandLine() m_bRunEmbedded=%d,m_bRunAutomated=%d\n",
                  info.m_bRunEmbedded, info.m_bRunAutomated);
    // Remembered for the rest of the run: an automation start shows no splash, keeps the main
    // window hidden, makes no timed backups and lets OnFileNew do nothing.
    m_bAutomation = info.m_bRunEmbedded || info.m_bRunAutomated;
}

void CveltoApp::openProfile()
{
    // Key and profile name say where the settings lie, so both have to be set before
    // LoadStdProfileSettings reads the list of recent files, here of at most eight entries.
    SetRegistryKey(m_pAppParam->GetCompanyName());
    SetProfileName(m_pAppParam->GetProductRegName());
    QUILLON_TRACE(4, "CveltoApp::InitInstance() INI File Name = %s\n", platform::userPath(m_pszProfileName ? m_pszProfileName : "").c_str());
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Call LoadStdProfileSettings()\n");
    LoadStdProfileSettings(8);
}

void CveltoApp::showSplash()
{
    if (m_bAutomation || m_pAppParam->m_nSplash == 0)
        return;
    m_pSplashWnd = std::make_unique<CsplashWnd>();
    // The steps stop at the first that fails, so a missing picture leaves the splash unshown
    // without holding up the start. The object then stays hidden until closeSplash or the exit
    // releases it.
    if (m_pSplashWnd->Create(nullptr, nullptr, 0, SPLASH_BLEND | SPLASH_SHADOW | SPLASH_CENTER) &&
        m_pSplashWnd->LoadBitmap("Splash.bmp", -1, -1, -1) && m_pSplashWnd->GetSafeHwnd())
        m_pSplashWnd->Show();
}

BOOL CveltoApp::startEngines()
{
    // Calls to other processes wait ENGINE TimeOut, which the engine-access
    // library takes below; there is no busy dialog to configure.
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Call loadEngineSet()/m_EngineAccess.Init()\n");
    if (!initEngineAccess())
        return failStart(J("翻訳エンジンモジュールの初期処理に失敗しました。").c_str());
    return TRUE;
}

BOOL CveltoApp::startTranslationMemory()
{
    QUILLON_TRACE(4, "%s", J("CveltoApp::InitInstance() 翻訳メモリアクセス\n").c_str());
    int loaded = trmLoad();
    QUILLON_TRACE(4, "CveltoApp::InitInstance() new CtrmAccessManage => %p\n", static_cast<void*>(m_pTrmAccess.get()));
    if (loaded < 0)
        return failStart(J("翻訳メモリＤＬＬのロードに失敗しました。").c_str());
    m_bTrmLoaded = TRUE;
    // With start mode 2 the memory is loaded but not started; the command host's InitTrm starts it
    // on its first use. A failure then no longer counts as a failed start.
    if (m_pAppParam->m_nTMIniSw != 2 && trmInit() < 0)
        return failStart(J("翻訳メモリアクセスの初期処理に失敗しました。").c_str());
    return TRUE;
}

BOOL CveltoApp::startDecoder()
{
    CString ej = m_pAppParam->GetSystemSubPath(0);
    if (!ej.IsEmpty() && (ej[ej.GetLength() - 1] == '\\' || ej[ej.GetLength() - 1] == '/'))
        ej = ej.Left(ej.GetLength() - 1);
    QUILLON_TRACE(4, "CveltoApp::InitInstance() call td_init_ej()\n");
    if (decoderInit(ej) < 0)
        return failStart(J("文法テーブルファイルが読み込めません。(拡張子 gtb)").c_str());
    return TRUE;
}

BOOL CveltoApp::startDocumentConversion()
{
    if (!loadDocBridge())
        return failStart(J("docBridgeSupport.dllの読み込みに失敗しました。").c_str());
    return TRUE;
}

BOOL CveltoApp::createDocTemplates()
{
    // The position in these four tables is the index used throughout: 0 for EJ, 1 for JE and 2 for
    // the browser. For 0 and 1 it is also the translation direction, so the rows must stay in the
    // same order in all of them.
    static const UINT resources[3] = {IDR_VELTOTYPE_EJ, IDR_VELTOTYPE_JE, IDR_VELTOTYPE_HTML};
    static const CDocTemplate::DocFactory docs[3] = {
        [] { return static_cast<CDocument*>(new CveltoDocEJ); },
        [] { return static_cast<CDocument*>(new CveltoDocJE); },
        [] { return static_cast<CDocument*>(new CveltoAppDoc); }};
    static const CDocTemplate::FrameFactory frames[3] = {
        [] { return static_cast<CFrameWnd*>(new CveltoChildFrameEJ); },
        [] { return static_cast<CFrameWnd*>(new CveltoChildFrameJE); },
        [] { return static_cast<CFrameWnd*>(new CveltoChildFrameHtml); }};
    static const CDocTemplate::ViewFactory views[3] = {
        [] { return static_cast<CView*>(new CveltoViewEJ); },
        [] { return static_cast<CView*>(new CveltoViewJE); },
        [] { return static_cast<CView*>(new CveltoViewHtml); }};
    for (int i = 0; i < 3; ++i) {
        m_pDocTemplate[i] = IsStepFailureInjected("template")
                                ? nullptr
                                : new CveltoMultiDocTemplate(resources[i], docs[i], frames[i], views[i]);
        QUILLON_TRACE(4, "CveltoApp::InitInstance() new CMultiDocTemplate => (%d)%p\n", i,
                      static_cast<void*>(m_pDocTemplate[i]));
        if (!m_pDocTemplate[i])
            return FALSE;
        // From here on the application holds the template, and m_pDocTemplate only points to it.
        // The automation server of the same index is then tied to it.
        AddDocTemplate(m_pDocTemplate[i]);
        m_server[i].ConnectTemplate(CveltoTemplateServer::Clsid(i), m_pDocTemplate[i], FALSE);
    }
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Call COleTemplateServer::RegisterAll()\n");
    // Registered once all three servers know their template, so a client that calls at once
    // reaches one that can make documents.
    CveltoTemplateServer::RegisterAll();
    return TRUE;
}

CveltoMainFrame* CveltoApp::loadMainWindow()
{
    CveltoMainFrame* frame = createMainFrame();
    QUILLON_TRACE(4, "CveltoApp::InitInstance() new CveltoMainFrame => %p\n", static_cast<void*>(frame));
    if (!frame) {
        failStart(J("メインフレームのロードに失敗しました。").c_str());
        return nullptr;
    }
    // From now on GetMainFrame answers, and a termination request closes the window instead of
    // only being noted.
    m_pMainWnd = frame;
    return frame;
}

// A missing dictionary costs only the spelling check; the start goes on.
void CveltoApp::startGrammarChecker()
{
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Call PloverInitGc()\n");
    if (grammarInit() < 0) {
        AfxMessageBox(J("スペルチェックの辞書ファイルが見つかりません。\nスペルチェックの機能が使えません。").c_str(),
                      MB_OK);
        m_pAppParam->m_nSpellCheckAvailable = 0;
    } else {
        m_pAppParam->m_nSpellCheckAvailable = 1;
    }
}

// Files dropped on the main window; DDE commands come through the
// single-instance name.
void CveltoApp::acceptShellInput(CveltoMainFrame* frame)
{
    frame->DragAcceptFiles();
    m_hMutex->onFiles([this](const std::vector<std::string>& files) {
        // As a file drop on the running workbench: restored when minimised and
        // brought forward, then each file opened.
        QUILLON_TRACE(4, "CveltoApp::InitInstance() hand-over of %d files\n", static_cast<int>(files.size()));
        // A workbench running for automation has m_bWindowVisible off and stays hidden, even
        // though the files handed over are still opened in it. With no files the call only brings
        // the window forward.
        if (CveltoMainFrame* main = GetMainFrame(); main && main->m_bWindowVisible)
            main->ActivateFrame();
        for (const std::string& f : files)
            OpenDocumentFile(f.c_str());
    });
    // Through the frame, which marks a command that comes under a modal dialog.
    m_hMutex->onCommand([this](const std::string& command) {
        if (CveltoMainFrame* main = GetMainFrame())
            return main->OnDDEExecute(command.c_str()) != FALSE;
        // OnDDECommand takes a writable text, so the constant one is copied first. This way serves
        // only while no main frame stands to take the command.
        std::string copy = command;
        return OnDDECommand(copy.data()) != FALSE;
    });
}

WINDOWPLACEMENT CveltoApp::savedPlacement(CveltoMainFrame* frame)
{
    WINDOWPLACEMENT placement;
    // The frame's present placement comes first, so whatever the stored settings do not overwrite
    // keeps a usable value.
    frame->GetWindowPlacement(&placement);
    m_pAppParam->ReadFrameSettings(&placement, nullptr);
    return placement;
}

void CveltoApp::updateRegistration(const CveltoCommandLineInfo& info)
{
    const BOOL unregister = info.m_nShellCommand == CCommandLineInfo::AppUnregister;
    QUILLON_TRACE(4, "%s",
                  J(unregister
                        ? "CveltoApp::InitInstance() /Unregserver または /Unregister スイッチで起動 m_nShellCommand="
                        : "CveltoApp::InitInstance() /Register や /Regserver などのスイッチで起動 m_nShellCommand=")
                      .append(std::to_string(info.m_nShellCommand))
                      .append("\n")
                      .c_str());
    for (auto& server : m_server)
        server.UpdateRegistry(OAT_DISPATCH_OBJECT, nullptr, nullptr, !unregister);
    // The type library "quillon.tlb" has no registration of its own here.
    // The shell's file types are the desktop's entry and MIME types.
    if (!unregister && m_pAppParam) {
        char module[4096] = {};
        GetModuleFileNameA(nullptr, module, sizeof module);
        RegisterDocumentTypes(platform::fromCp932(m_pAppParam->GetSystemPath().GetString()),
                              QString::fromStdString(platform::toOsPath(module)));
    }
}

// FALSE when a shell command other than open fails: the registration
// switches end the start that way.
BOOL CveltoApp::openCommandLineFiles(CveltoCommandLineInfo& info)
{
    if (info.m_nShellCommand != CCommandLineInfo::FileOpen) {
        QUILLON_TRACE(4, "%s",
                      J("CveltoApp::InitInstance() CCommandLineInfo::FileOpen以外で起動 m_nShellCommand=")
                          .append(std::to_string(info.m_nShellCommand))
                          .append("\n")
                          .c_str());
        // A start without files also comes here, as FileNew, and its result decides whether the
        // start goes on.
        return ProcessShellCommand(info);
    }
    QUILLON_TRACE(4, "%s",
                  J("CveltoApp::InitInstance() CCommandLineInfo::FileOpenで起動 m_nShellCommand=")
                      .append(std::to_string(info.m_nShellCommand))
                      .append("\n")
                      .c_str());
    const int count = info.GetFileCount();
    QUILLON_TRACE(4, "CveltoApp::InitInstance() nFileCount=%d\n", count);
    int errors = 0;
    for (int i = 0; i < count; ++i) {
        // The one record is used again for each file: only the name changes, and
        // ProcessShellCommand takes it from there.
        info.m_strFileName = info.GetFileName(i);
        QUILLON_TRACE(8, "CveltoApp::InitInstance() (%d)strFileName=%s\n", i, platform::userPath(info.m_strFileName.GetString()).c_str());
        if (!ProcessShellCommand(info))
            ++errors;
    }
    QUILLON_TRACE(4, "CveltoApp::InitInstance() nErrorCount=%d\n", errors);
    // When no file opened the user still gets a document to work in.
    if (count > 0 && errors == count) {
        info.m_nShellCommand = CCommandLineInfo::FileNew;
        ProcessShellCommand(info);
    }
    return TRUE;
}

void CveltoApp::showMainWindow(CveltoMainFrame* frame, WINDOWPLACEMENT& placement)
{
    if (m_bAutomation) {
        frame->m_bWindowVisible = FALSE;
        // SetWindowPlacement below shows or hides the window through this value, so overriding the
        // stored one is enough to keep it hidden.
        placement.showCmd = SW_HIDE;
        // This run only: the stored interval is written back unchanged.
        m_pAppParam->OverrideBackupIntervalForRun(0);
    } else {
        frame->m_bWindowVisible = TRUE;
    }
    QUILLON_TRACE(4, "CveltoApp::InitInstance() Call m_pMainWnd->SetWindowPlacement()\n");
    frame->SetWindowPlacement(&placement);
    // The command-line files or the new document are open by now.
    CView* view = GetActiveView();
    // The frame has just been shown, so the view of the document opened last is made its active
    // one explicitly.
    frame->SetActiveView(view);
    QUILLON_TRACE(4, "%s%p\n", J("CveltoApp::InitInstance() アクティブビューを設定 ActiveView=").c_str(),
                  static_cast<void*>(view));
}

void CveltoApp::closeSplash()
{
    if (!m_pSplashWnd)
        return;
    // Hidden first if it is on the screen, then released; the splash is not needed again in this
    // run.
    if (m_pSplashWnd->GetSafeHwnd() && m_pSplashWnd->IsWindowVisible())
        m_pSplashWnd->Hide();
    m_pSplashWnd.reset();
}

void CveltoApp::startBootTimer(CveltoMainFrame* frame)
{
    if (startSharedFiles())
        frame->SetTimer(TIMER_BOOT_SHARED_FILES, 100);
}

bool CveltoApp::handOverToFirst(CveltoCommandLineInfo& info)
{
    // The name has to be the very one that claimSingleInstance tried to claim, since it is how the
    // running workbench is found.
    const std::string name = resourceText(IDS_INSTANCE_NAME).GetString();
    std::vector<std::string> files;
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen)
        for (const CString& f : info.m_strFiles)
            files.push_back(f.GetString());
    // Without files the call only activates the running workbench.
    return platform::SingleInstance::handOver(name, files);
}

// Installs the shared-file manager on the user's register and registers the
// memories the library lists as shared; the boot timer then checks for
// changed shared files once a window is up.
BOOL CveltoApp::startSharedFiles()
{
    // Made once and installed as the process-wide instance. ExitInstance and the destructor take
    // it out of that place again before it is freed.
    if (!m_pSharedFileMgr) {
        m_pSharedFileMgr = std::make_unique<CsharedFileMgrFolders>();
        CsharedFileMgr::SetInstance(m_pSharedFileMgr.get());
    }
    // The user's own folder (his dictionaries and memories lie in it) is no
    // place to share from.
    if (m_pAppParam)
        CfileOperationBaseDlg::OwnFolders() = {platform::toOsPath(m_pAppParam->GetUserPath().GetString())};
    CtrmAccessManage::RegisterSharedDB();
    return TRUE;
}

void CveltoApp::onTerminate(int sig)
{
    QUILLON_TRACE(4, "CveltoApp::onTerminate() signal=%d\n", sig);
    // Made at the first request and kept through later ones. ExitInstance releases it as its last
    // step, which is when the writes held back since then are brought to the disk.
    if (!m_pEndingSync)
        m_pEndingSync = std::make_unique<platform::DeferredSync>();
    // A session that went away (signal 0: the bus is gone) has nobody left to
    // wait for the end: on a loaded machine the end is cut short, and settings
    // not yet written by then are given up (each store is replaced whole or
    // not at all, so none is left half-written).
    if (sig == 0 && !m_bEndBounded) {
        // The flag lets one thread start, however often the bus is reported gone. The thread is
        // detached because nobody joins it: if the normal exit takes less than the 1500 ms, the
        // process ends first and the thread with it; otherwise _Exit ends it without running any
        // destructors.
        m_bEndBounded = TRUE;
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusGoneEndMs));
            std::_Exit(0);
        }).detach();
    }
    // Before the main window stands there is nothing to close. The request is noted, and
    // InitInstance posts the close at its end.
    if (!m_pMainWnd) {
        m_bTerminateRequested = TRUE;
        return;
    }
    // The close runs from the outermost loop, after the dialogs open now have
    // ended as cancelled: closed from inside a dialog's loop, the frame took the
    // dialog's window with it and the dialog then freed it a second time.
    const int ended = platform::endModalDialogs();
    QUILLON_TRACE(4, "CveltoApp::onTerminate() modal dialogs ended=%d\n", ended);
    // Sent, not posted: a posted close could still meet a dialog opened before
    // its turn came.
    platform::whenNoModalLoop([this] {
        // Tested again, because this runs later than the test above and the window may have gone
        // in the meantime.
        if (m_pMainWnd)
            m_pMainWnd->SendMessage(WM_CLOSE);
    });
}

// ------------------------------------------------------------ exit

int CveltoApp::ExitInstance()
{
    QUILLON_TRACE(4, "CveltoApp::ExitInstance() Start\n");

    int result = CWinApp::ExitInstance();
    // The static place is emptied before the manager is freed, so a late caller does not get a
    // pointer to a dead object.
    if (m_pSharedFileMgr && CsharedFileMgr::GetInstance() == m_pSharedFileMgr.get())
        CsharedFileMgr::SetInstance(nullptr);
    m_pSharedFileMgr.reset();
    QUILLON_TRACE(4, "CveltoApp::ExitInstance() CWinApp::ExitInstance() return=%d\n", result);

    if (!m_strInitErrMsg.IsEmpty()) {
        QUILLON_TRACE(1, "CveltoApp::ExitInstance() m_strInitErrMsg=%s\n", m_strInitErrMsg.GetString());
        // The splash is still up when a step after showSplash has failed, and would stand in front
        // of the message.
        if (m_pSplashWnd && m_pSplashWnd->GetSafeHwnd())
            m_pSplashWnd->Hide();
        AfxMessageBox(m_strInitErrMsg, MB_OK);
        // A start that failed is reported to whoever started the workbench.
        if (result == 0)
            result = 1;
    }

    // The hand-over that got no answer set no error text, so its exit code is raised here, unless
    // the base already returned one.
    if (m_bFirstInstanceSilent && result == 0)
        result = 1;

    // A start that failed after the main frame stood leaves it to go here.
    if (auto* frame = GetMainFrame()) {
        // Cleared before the window is destroyed, so code that runs during the destruction and
        // asks GetMainFrame gets null instead of a half-dead frame. DestroyWindow also deletes the
        // frame.
        m_pMainWnd = nullptr;
        frame->DestroyWindow();
    }
    if (m_pAppParam)
        m_pAppParam->Term();
    SetAppParam(nullptr);

    // The engine access was started with the array of the engine set, so it ends before that set
    // is freed.
    m_EngineAccess.Term();
    freeEngineSet();

    m_pTrmAccess.reset();
    m_bTrmLoaded = FALSE;
    grammarTerm();
    decoderEnd();
    m_pAccelDataMgr.reset();

    CcmdTrsState::DeleteAllStates();
    // Emptied only if it is still this host, and before the host is destroyed by the reset below.
    if (CcmdHost::Get() == m_pCmdHost.get())
        CcmdHost::Set(nullptr);
    m_pCmdHost.reset();
    CveltoTemplateServer::RevokeAll();

    // The name is given up late on purpose of order: a workbench started before this point still
    // finds it taken and does not begin to work on settings this one is writing.
    m_hMutex.reset();
    // Everything written since the termination request reaches the disk now.
    m_pEndingSync.reset();
    QUILLON_TRACE(4, "CveltoApp::ExitInstance() End\n");
    return result;
}

int CveltoApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    QUILLON_TRACE(4, "CveltoApp::DoMessageBox() %s pMainWnd=%p\n", lpszPrompt ? lpszPrompt : "",
                  static_cast<void*>(m_pMainWnd));
    // The main window hears of the box before it opens. During the early start and late exit there
    // is none, and the box is shown all the same.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_ENTERIDLE, 1, 0);
    return CWinApp::DoMessageBox(lpszPrompt, nType, 0);
}

BOOL CveltoApp::OnDDECommand(LPSTR lpszCommand)
{
    const std::string command = lpszCommand ? lpszCommand : "";
    QUILLON_TRACE(4, "CveltoApp::OnDDECommand %s\n", command.c_str());
    CString text;
    // A leading '0' marks a command that came while it could not be carried out, such as under a
    // modal dialog. The mark is cut off and the command is quoted in the message instead of being
    // run.
    if (!command.empty() && command[0] == '0') {
        text = J("入力中のため、次のDDEコマンドメッセージを処理することが出来ませんでした\n\r[").c_str();
        text += command.substr(1).c_str();
        text += "]";
    } else {
        // [open("file")] and [print("file")]: the file goes the opening road.
        BOOL ok = FALSE;
        for (const char* verb : {"[open(\"", "[print(\""}) {
            const size_t len = std::strlen(verb);
            if (command.compare(0, len, verb) == 0) {
                // For [open("a.txt")] the verb is 7 characters long, the closing part is found at
                // 12, and the 5 characters from 7 on are the path. Without the closing part the
                // command counts as not understood.
                const size_t end = command.find("\")]", len);
                if (end != std::string::npos) {
                    OpenDocumentFile(command.substr(len, end - len).c_str());
                    // Says that the command was understood, not that the file opened:
                    // OpenDocumentFile gives its own message when it refuses a file.
                    ok = TRUE;
                }
            }
        }
        if (!ok) {
            text = J("次のDDEコマンドがエラーとなりました\n\r").c_str();
            text += command.c_str();
        }
    }
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_OK);
    // TRUE even for a command in error, since the user has already been told in the box.
    return TRUE;
}

void CveltoApp::DispatchPendingMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message has been taken from the queue by now. It is put back, so the outer
            // loop still ends, and the pumping stops at once.
            PostQuitMessage(0);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// ------------------------------------------------------------ commands

void CveltoApp::runFileCommand(UINT nID, DcmdFileParam* param)
{
    CcmdFileFactory factory;
    factory.Execute(nID, param);
}

HWND CveltoApp::activeChildWindow()
{
    CMDIChildWnd* child = GetActiveChildFrame();
    return child ? child->GetSafeHwnd() : nullptr;
}

BOOL CveltoApp::withinLimits(int direction)
{
    // Browser windows, index 2, are not limited.
    if (direction == 2)
        return TRUE;
    if (IsMultiServer()) {
        // Counted over the document windows of the direction; the document
        // parameters' frame map takes this over when it exists.
        const int max = m_pAppParam ? m_pAppParam->m_nMultiBootMax : -1;
        // A negative maximum means no limit. With 3, a third window is allowed while 2 are open,
        // and a fourth is refused.
        return max < 0 || CountDocuments(direction) < max;
    }
    // Without a multiple server both must hold: a command number is free for the direction, and
    // fewer than five of its documents are open.
    return CcmdTrsState::FindFreeCommandId(direction) != 0 && CountDocuments(direction) < 5;
}

CDocument* CveltoApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    const std::string path = lpszFileName ? lpszFileName : "";
    QUILLON_TRACE(4, "CveltoApp::OpenDocumentFile() %s\n", platform::userPath(path).c_str());
    CmsgApi msg(activeChildWindow(), platform::appTitle().c_str(), platform::appTitle().c_str());
    // Tells the caller why null came back. It is raised when the file cannot be read or the open
    // command yields no document, but not for a cancelled dialog, a refused kind or a reached
    // limit. OnOpenRecentFile drops an entry only when it is raised.
    m_bOpenFailed = FALSE;
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        msg.Display(MSGSTYLE_BOX_WARN, MSG_FILE_STATUS_UNREADABLE, path.c_str());
        m_bOpenFailed = TRUE;
        return nullptr;
    }
    int direction = GetActiveDirection();
    // Kept apart, because the direction is overwritten by what the file itself says and this one
    // is the fallback for a file that says nothing.
    const int activeDirection = direction;
    // While a browser window is active a file is not opened as a document: a viewable one is shown
    // in that very window, any other is refused with a message.
    if (auto* web = dynamic_cast<CveltoViewHtml*>(GetActiveView())) {
        if (CdataAppParam::IsHtmlViewFile(path.c_str())) {
            web->NavigateWithKeyword(path.c_str(), nullptr, 65001);
            return GetActiveDocument();
        }
        msg.Display(MSGSTYLE_BOX_WARN, MSG_FILE_NOT_VIEWABLE, path.c_str());
        return nullptr;
    }
    int kindDirection = -1;
    int subKind = 0;
    int kind = m_pAppParam->GetFileKind(path.c_str(), &kindDirection, &subKind);
    // Two readings of the kind that agree are taken as they are. When they differ ConfirmFileKind
    // has the last word.
    if (kind != subKind)
        kind = m_pAppParam->ConfirmFileKind(kind, path.c_str(), subKind);
    direction = kindDirection;
    int codePage = 932;
    const BOOL import = CdataAppParam::IsImportKind(kind);
    if (import) {
        // May change both the code page and the direction, which the dialog below then offers.
        // FALSE ends the opening without a further message here.
        if (!m_pAppParam->PrepareImportFile(path.c_str(), kind, &codePage, &direction))
            return nullptr;
    } else {
        // The file's own direction comes first, then that of the active window. If neither gives
        // one and the file is a page the browser can show, it goes to a new browser window instead
        // of a translation window.
        if (direction < 0)
            direction = activeDirection;
        if (direction < 0 && CdataAppParam::IsHtmlViewFile(path.c_str())) {
            CDocument* doc = m_pDocTemplate[2]
                                 ? m_pDocTemplate[2]->OpenDocumentFile(nullptr, FALSE, TRUE, FALSE,
                                                                       J("読み込み中...").c_str())
                                 : nullptr;
            if (!doc) {
                msg.Display(MSGSTYLE_BOX_WARN, MSG_FILE_NOT_VIEWABLE, path.c_str());
                return nullptr;
            }
            CveltoViewHtml::createWebDocuments();
            if (auto* web = dynamic_cast<CveltoViewHtml*>(GetActiveView()))
                web->NavigateWithKeyword(path.c_str(), nullptr, 65001);
            return doc;
        }
    }
    // Checked before the dialog, so the user is not asked for choices that could not be carried
    // out.
    if (!withinLimits(direction)) {
        msg.Display(MSGSTYLE_BOX_ERROR, MSG_DOCUMENT_LIMIT);
        return nullptr;
    }
    CString filterPath;
    CString filterLabel;
    CString scriptPath;
    BOOL extract = FALSE;
    const BOOL convertible = CdataAppParam::IsConvertible(1, kind);
    // The dialog's eight-bit choice is for this file: the setting the later
    // opens and scripted loads read stays as the user set it.
    int eightBitConv = m_pAppParam->m_nEightBitConv;
    if (import || convertible) {
        CfilePreOpenTypeDlg dlg(TRUE, direction, codePage, nullptr);
        dlg.m_bFilterEnable = convertible;
        dlg.m_bExtractAvailable = CdefwordExtractor::IsAvailable();
        dlg.SetFilterSource(m_pAppParam, CtoolScriptManager::FileDialogOffer(m_pAppParam, FALSE));
        dlg.SetExtractDefword(m_pAppParam->m_nExtractDefword != 0);
        // A cancelled dialog returns null with m_bOpenFailed still off, so the file keeps its
        // place in the recent list.
        if (dlg.DoModal() != IDOK)
            return nullptr;
        if (convertible) {
            filterPath = dlg.GetFilterPath();
            filterLabel = dlg.GetFilterLabel();
            scriptPath = dlg.GetScriptPath();
        }
        direction = dlg.m_nDirection;
        codePage = dlg.m_nCodePage;
        // The choice is taken over for direction 0 only; for the other the stored setting goes on
        // to the command.
        if (direction == 0)
            eightBitConv = dlg.m_bEightBitConv ? 1 : 0;
        // The choice is the user's setting for the next open too.
        if (dlg.m_bExtractAvailable)
            m_pAppParam->m_nExtractDefword = dlg.IsExtractDefword() ? 1 : 0;
        extract = dlg.IsExtractDefword();
    }
    // While the document is read and its terms extracted no other
    // defined-word work starts; the flag drops in every outcome.
    struct DefwordProcess {
        BOOL on;
        explicit DefwordProcess(BOOL start) : on(start)
        {
            if (on)
                CdefwordMgr::BeginProcess();
        }
        ~DefwordProcess()
        {
            if (on)
                CdefwordMgr::EndProcess();
        }
    } process(extract);
    DcmdParam param;
    // Both lists are read by position, so their order is fixed: direction, kind and code page
    // here, and path, filter path, filter label and script path in the next.
    param.m_wordArray = {static_cast<WORD>(direction), static_cast<WORD>(kind), static_cast<WORD>(codePage)};
    param.m_strArray = {CString(path.c_str()), filterPath, filterLabel, scriptPath};
    DcmdFileParam fileParam;
    fileParam.m_pParam = &param;
    // The command reads the choice from the shared setting, so it is swapped in just for the call
    // and the user's own value is put back right after.
    const int setting = std::exchange(m_pAppParam->m_nEightBitConv, eightBitConv);
    runFileCommand(ID_FILE_OPEN_PARAM, &fileParam);
    m_pAppParam->m_nEightBitConv = setting;
    // A result alone is not enough: there must also be an active document, or the opening counts
    // as failed.
    if (fileParam.m_pResult && GetActiveDocument()) {
        auto* child = GetActiveChildFrame();
        if (child) {
            m_pAppParam->MaximizeNewChild(child);
            if (CView* view = child->GetActiveView())
                view->SetFocus();
            checkLoadedSettings(child, kind);
        }
        if (CveltoMainFrame* main = GetMainFrame())
            main->RecalcTabWidth();
        // The terms are extracted in the window that shows the document read,
        // which need not be the active one yet.
        if (extract && param.m_nInt != -1)
            if (CveltoChildFrame* frame = frameOf(fileParam.m_pResult); frame && frame->m_pDefwordMgr)
                frame->m_pDefwordMgr->Extract();
        // The document opened, which need not be the active one yet.
        return fileParam.m_pResult;
    }
    m_bOpenFailed = TRUE;
    return nullptr;
}

CDocument* CveltoApp::CreateDocument(int index, LPCSTR path, BOOL visible)
{
    if (index < 0 || index > 2 || !m_pDocTemplate[index])
        return nullptr;
    // The limit is told in a box, while an index outside 0 to 2 or a missing template gives null
    // without a message.
    if (index != 2 && !withinLimits(index)) {
        CmsgApi msg(activeChildWindow(), platform::appTitle().c_str(), platform::appTitle().c_str());
        msg.Display(MSGSTYLE_BOX_ERROR, MSG_DOCUMENT_LIMIT);
        return nullptr;
    }
    return m_pDocTemplate[index]->OpenDocumentFile(path, TRUE, visible, TRUE, nullptr);
}

namespace {
// Calls f with each document of the template, in order.
template <class F>
void eachDocument(CDocTemplate* t, F f)
{
    POSITION pos = t ? t->GetFirstDocPosition() : nullptr;
    while (pos)
        f(t->GetNextDoc(pos));
}
}  // namespace

int CveltoApp::CountDocuments(int index)
{
    if (index < 0 || index > 2)
        return 0;
    int count = 0;
    eachDocument(m_pDocTemplate[index], [&](CDocument* doc) {
        auto* pair = dynamic_cast<CveltoDoc*>(doc);
        // Browser documents are counted as they are; a translation document also has to report the
        // direction asked for.
        if (index == 2 || (pair && pair->GetDirection() == index))
            ++count;
    });
    return count;
}

// Whether the document's first view runs a translation. Until the pair-edit
// pane exists the run is reported by the view's child frame.
static bool isTranslating(CDocument* doc)
{
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = pos ? doc->GetNextView(pos) : nullptr;
    auto* frame = view ? dynamic_cast<CveltoChildFrame*>(view->GetParentFrame()) : nullptr;
    return frame && frame->IsTranslating();
}

int CveltoApp::CountBusyDocuments(int direction)
{
    // The browser has no translation runs, so index 2 gives 0 here, unlike in CountDocuments.
    if (direction < 0 || direction > 1)
        return 0;
    int count = 0;
    eachDocument(m_pDocTemplate[direction], [&](CDocument* d) {
        auto* doc = dynamic_cast<CveltoDoc*>(d);
        if (doc && doc->GetDirection() == direction && isTranslating(doc))
            ++count;
    });
    return count;
}

CDocument* CveltoApp::FindDocument(int direction, LPCSTR path, int fileKind)
{
    if (direction < 0 || direction > 1 || !path)
        return nullptr;
    CDocument* found = nullptr;
    eachDocument(m_pDocTemplate[direction], [&](CDocument* d) {
        auto* doc = dynamic_cast<CveltoDoc*>(d);
        // The first match is kept by testing found, since the walk goes on to the end. The path is
        // compared as text, so another spelling of the same file is not recognised, and the same
        // path opened as another kind does not match either.
        if (!found && doc && doc->GetDirection() == direction && doc->GetPathName() == path &&
            doc->m_nFileKind == fileKind)
            found = doc;
    });
    return found;
}

void CveltoApp::ResetBackupTimers()
{
    // Stops before index 2: the browser's documents have no backup timer.
    for (int i = 0; i < 2; ++i)
        eachDocument(m_pDocTemplate[i], [](CDocument* d) {
            if (auto* doc = dynamic_cast<CveltoDoc*>(d))
                doc->ResetBackupTimer();
        });
}

CView* CveltoApp::GetActiveView()
{
    CMDIChildWnd* child = GetActiveChildFrame();
    return child ? child->GetActiveView() : nullptr;
}

CDocument* CveltoApp::GetActiveDocument()
{
    CMDIChildWnd* child = GetActiveChildFrame();
    return child ? child->GetActiveDocument() : nullptr;
}

void CveltoApp::activateNewChild(BOOL maximize, BOOL focusOnly)
{
    CMDIChildWnd* child = GetActiveChildFrame();
    if (!child)
        return;
    if (maximize)
        m_pAppParam->MaximizeNewChild(child);
    // With focusOnly the view just takes the keyboard; otherwise it is also made the frame's
    // active view.
    if (CView* view = child->GetActiveView()) {
        if (focusOnly)
            view->SetFocus();
        else
            child->SetActiveView(view);
    }
}

void CveltoApp::OnFileNew()
{
    QUILLON_TRACE(4, "CveltoApp::OnFileNew()\n");
    if (m_bAutomation) {
        QUILLON_TRACE(4, "%s", J("CveltoApp::OnFileNew() オートメーションサーバーの場合\n").c_str());
        return;
    }
    DcmdFileParam param;
    // The parameters give both settings that decide what kind of document the command creates; the
    // command itself is found by its number in the factory.
    param.m_wNewType = static_cast<WORD>(m_pAppParam->m_nNewType);
    param.m_wActiveType = static_cast<WORD>(m_pAppParam->m_nActiveType);
    runFileCommand(ID_FILE_NEW, &param);
    activateNewChild(TRUE, TRUE);
}

void CveltoApp::OnFileOpen()
{
    DcmdFileParam param;
    param.m_nOpenFlags = 0;
    runFileCommand(ID_FILE_OPEN, &param);
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    CMDIChildWnd* child = GetActiveChildFrame();
    if (!child)
        return;
    // The opened document's view is made active explicitly, so the keyboard goes to the text and
    // not to the frame.
    if (CView* view = child->GetActiveView())
        child->SetActiveView(view);
    if (auto* pair = dynamic_cast<CveltoDoc*>(doc))
        checkLoadedSettings(child, pair->m_nFileKind);
}

void CveltoApp::checkLoadedSettings(CMDIChildWnd* child, int fileKind)
{
    // Files of other kinds return here, so their parameters are not checked after loading.
    if (fileKind != FILEKIND_TRF && fileKind != FILEKIND_TRP && fileKind != FILEKIND_TRM)
        return;
    if (CdataDocParam* param = m_pAppParam->GetDocParam(child))
        param->CheckLoadedSettings();
}

namespace {
// The number of visible document windows.
int visibleChildren(CveltoMainFrame* frame)
{
    int count = 0;
    if (frame)
        for (CMDIChildWnd* child : frame->MDIChildren())
            if (child->IsWindowVisible())
                ++count;
    return count;
}
}  // namespace

void CveltoApp::newWindowOfDirection(UINT nID)
{
    DcmdFileParam param;
    runFileCommand(nID, &param);
    // The count is taken after the command, so 1 means that the new window is the only visible
    // one, and it is maximised. Beside another visible window it keeps its size.
    activateNewChild(visibleChildren(GetMainFrame()) == 1, FALSE);
}

void CveltoApp::OnFileNewEJ()
{
    newWindowOfDirection(ID_FILE_NEW_EJ);
}

void CveltoApp::OnFileNewJE()
{
    newWindowOfDirection(ID_FILE_NEW_JE);
}

BOOL CveltoApp::ShowWebWindow(int mode)
{
    const BOOL withText = mode == CcmdHost::WEBWND_TEXT;
    // The most recently opened browser window.
    CMDIChildWnd* last = nullptr;
    if (CveltoMultiDocTemplate* tmpl = m_pDocTemplate[2]) {
        POSITION pos = tmpl->GetFirstDocPosition();
        while (pos) {
            CDocument* doc = tmpl->GetNextDoc(pos);
            POSITION v = doc->GetFirstViewPosition();
            CView* view = v ? doc->GetNextView(v) : nullptr;
            if (auto* web = dynamic_cast<CveltoViewHtml*>(view))
                if (auto* frame = dynamic_cast<CMDIChildWnd*>(web->GetParentFrame()))
                    last = frame;
        }
    }
    // One window is to serve all searches when the user has fixed it so or the caller asks for the
    // recent one.
    const BOOL single = (m_pAppParam && m_pAppParam->m_webSearch.m_nFixedWindow) || mode == CcmdHost::WEBWND_RECENT;
    CView* active = GetActiveView();
    // The active window is a browser already and no single one is prescribed, so it is used as it
    // stands.
    if (!single && withText && dynamic_cast<CveltoViewHtml*>(active))
        return TRUE;
    // An existing window is brought forward for the single-window case, or in text mode when
    // another kind of window is active. Everything else, including the case where no browser
    // window exists yet, goes on to open a new one.
    if ((single || (withText && active)) && last) {
        last->MDIActivate();
        return dynamic_cast<CveltoViewHtml*>(GetActiveView()) != nullptr;
    }
    CDocument* doc = m_pDocTemplate[2] ? m_pDocTemplate[2]->OpenDocumentFile(nullptr, FALSE, TRUE, FALSE,
                                                                             J("読み込み中...").c_str())
                                       : nullptr;
    if (!doc)
        return FALSE;
    CveltoViewHtml::createWebDocuments();
    // The answer depends on the view that is active now, because NavigateWeb works on the active
    // view and nothing else.
    return dynamic_cast<CveltoViewHtml*>(GetActiveView()) != nullptr;
}

void CveltoApp::OnWebSearchSite()
{
    DcmdFileParam param;
    param.m_pszPage = nullptr;
    runFileCommand(ID_WEB_SEARCH_SITE, &param);
    activateNewChild(TRUE, FALSE);
}

void CveltoApp::OnProductSupport()
{
    // Kept in a local variable because the parameter holds only a pointer to its text, which must
    // stay good until the command has run.
    const CString page = m_pAppParam->GetSupportPage();
    DcmdFileParam param;
    param.m_pszPage = page.GetString();
    runFileCommand(ID_WEB_SEARCH_SITE, &param);
    activateNewChild(FALSE, FALSE);
}

INT_PTR CveltoApp::DoOptionSheet(int mode, int, int)
{
    if (!m_pAppParam)
        return IDCANCEL;
    CoptDataMgr manager(m_pAppParam);
    // The manager holds the settings while the sheet is open, and they are saved only after OK.
    // Cancelling, or pages that cannot be set up, leaves the stored ones as they were.
    manager.Load(mode);
    CoptOptionPropertySheet sheet(mode == 0 ? J("環境設定").c_str() : J("翻訳設定").c_str(), manager.GetKind(),
                                  m_pMainWnd, 0);
    sheet.SetDataMgr(&manager);
    if (!sheet.SetupPages())
        return IDCANCEL;
    const INT_PTR result = sheet.DoModal();
    if (result == IDOK)
        manager.Save(nullptr);
    return result;
}

void CveltoApp::OnOptions()
{
    DoOptionSheet(0, 0, 0);
    // The keyboard goes back to the document, whatever the answer in the sheet was.
    if (CView* view = GetActiveView())
        view->SetFocus();
}

void CveltoApp::OnUpdateOptions(CCmdUI* pCmdUI)
{
    // The sheet always has its application pages, with or without a window.
    pCmdUI->Enable(TRUE);
}

void CveltoApp::OnFilePrintSetup()
{
    // The framework's printer set-up: the chosen printer and paper become the
    // application's for every later job.
    CPrintDialog dlg(TRUE);
    dlg.DoModal();
}

void CveltoApp::OnAppAbout()
{
    CveltoAboutDlg dlg;
    dlg.DoModal();
    if (CView* view = GetActiveView())
        view->SetFocus();
}

void CveltoApp::OnToolAdminKey()
{
    CtoolAdminKeyDlg dlg;
    dlg.DoModal();
}

void CveltoApp::OnToolSharedFiles()
{
    CveltoMainFrame* frame = GetMainFrame();
    CtrmAccessManage* trm = frame ? frame->GetTrmAccessManage(TRUE) : nullptr;
    // Done before the dialog is built, so that memories shared since the start are already in the
    // register it lists.
    CtrmAccessManage::RegisterSharedDB();
    CtoolSharedFilesDlg dlg(trm);
    dlg.DoModal();
}

void CveltoApp::OnAppExit()
{
    // Sent as a window close, so leaving by the menu passes through the same questions and steps
    // as closing the window.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CveltoApp::OnUpdateRecentFile(CCmdUI* pCmdUI)
{
    // The first menu number gives index 0. The range covers 16 numbers while the list is loaded
    // with 8 places, so the index is tested against the list's size and empty places are greyed.
    const int index = static_cast<int>(pCmdUI->m_nID) - ID_FILE_MRU_FILE1;
    pCmdUI->Enable(m_pRecentFileList && index >= 0 && index < m_pRecentFileList->GetSize() &&
                   !(*m_pRecentFileList)[index].IsEmpty());
}

void CveltoApp::OnUpdateWebCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(CcmdFile::HasCommand(ID_WEB_SEARCH_SITE)); }

void CveltoApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return;
    const int index = static_cast<int>(nID) - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= m_pRecentFileList->GetSize())
        return;
    // Taken as a copy, since opening the file may rearrange the list the entry lies in.
    const CString path = (*m_pRecentFileList)[index];
    // Only a file that could not be read or loaded loses its place; one that was cancelled or
    // refused by the window limit stays for another try.
    if (!OpenDocumentFile(path) && m_bOpenFailed)
        m_pRecentFileList->Remove(index);
}

void CveltoApp::OnUpdateEngineCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsEngineUsable());
}

void CveltoApp::PostCommand(UINT nID)
{
    // Posted, so this returns before the command runs and a caller can finish its own work first.
    // Without a main window the command is dropped.
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, nID, 0);
}

CMDIChildWnd* CveltoApp::GetActiveChildFrame(int creating)
{
    if (creating)
        return m_pCreatingChildFrame;
    CveltoMainFrame* frame = GetMainFrame();
    return frame ? frame->MDIGetActive() : nullptr;
}

int CveltoApp::GetActiveDirection()
{
    auto* child = dynamic_cast<CveltoChildFrame*>(GetActiveChildFrame());
    // -1 stands for no window and for one that is not a CveltoChildFrame.
    return child ? child->GetDirection() : -1;
}

CString CveltoApp::GetTypeText(int direction)
{
    // -1 asks for the active window's direction. Anything that does not come out as 0 or 1 then
    // gives an empty text.
    if (direction == -1) {
        if (!GetActiveChildFrame())
            return CString();
        direction = GetActiveDirection();
    }
    if (direction == 0)
        return CString("EJ");
    if (direction == 1)
        return CString("JE");
    return CString();
}

CString CveltoApp::GetStartTimeText()
{
    const time_t t = static_cast<time_t>(m_timeStart);
    tm local = {};
    localtime_r(&t, &local);
    SYSTEMTIME st;
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    CString text;
    FormatDateTime(&st, text);
    return text;
}

CString CveltoApp::GetElapsedTimeText(int64_t* seconds)
{
    int64_t elapsed = static_cast<int64_t>(std::time(nullptr)) - m_timeStart;
    // A clock set back since the start would give a negative time, which is shown as 0.
    if (elapsed < 0)
        elapsed = 0;
    if (seconds)
        *seconds = elapsed;
    CString text;
    // The days run on without limit and the other parts are remainders: 93784 seconds give 1 day,
    // 26 % 24 = 2 hours, 1563 % 60 = 3 minutes and 4 seconds.
    text.Format(J("%lld 日%02d時間%02d分%02d秒経過").c_str(), static_cast<long long>(elapsed / 86400),
                static_cast<int>(elapsed / 3600 % 24), static_cast<int>(elapsed / 60 % 60),
                static_cast<int>(elapsed % 60));
    return text;
}

void CveltoApp::VerifySharedFiles()
{
    // Shared dictionaries are not offered yet: only memories are registered.
    if (CsharedFileMgr::GetInstance()->IsEnabled())
        CtrmAccessManage::RegisterSharedDB();
}

BOOL CveltoApp::CheckSharedFilesOnBoot()
{
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    if (!mgr->IsEnabled())
        return TRUE;
    CveltoMainFrame* frame = GetMainFrame();
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    if (!child || !child->IsWindowVisible())
        return FALSE;
    if (m_bSharedFilesChecked)
        return TRUE;
    // Set before the question box opens: its message loop could bring another call here, which
    // would otherwise put up a second box.
    m_bSharedFilesChecked = TRUE;
    VerifySharedFiles();
    // Files are compared only when the user has the download at the start switched on, since this
    // test comes before the check itself.
    if (!m_pAppParam || !m_pAppParam->m_nDownloadOnBoot || !mgr->CheckModifiedAll())
        return TRUE;
    if (m_pAppParam->m_nDLOnBootShowMsg) {
        CbootDLMsgDlg ask;
        if (ask.DoModal() != IDOK)
            return TRUE;
    }
    // FALSE marks the load of the start, as against TRUE for the one the user asks for in
    // OnSharedFilesReload.
    frame->LoadSharedFiles(FALSE);
    return TRUE;
}

void CveltoApp::OnSharedFilesReload()
{
    VerifySharedFiles();
    if (CveltoMainFrame* frame = GetMainFrame())
        frame->LoadSharedFiles(TRUE);
}

BOOL CveltoApp::HasUserAccelerators() const { return m_pAccelDataMgr && m_pAccelDataMgr->IsInitialized(); }

BOOL CveltoApp::TranslateUserAccelerator(int resourceId, MSG* pMsg) const
{
    // Anything but a keyboard message is passed over at once. Without a main window there would be
    // nobody to receive the command.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !HasUserAccelerators() || !m_pMainWnd)
        return FALSE;
    HACCEL table = m_pAccelDataMgr->GetAccelTable(resourceId);
    // The command goes to the main window whichever window the key was typed in. A resource
    // without a table gives FALSE, so the key goes on to its normal handling.
    return table && TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), table, pMsg);
}
