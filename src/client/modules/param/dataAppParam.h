// The application-wide parameters: product identity, folders, the settings
// sections with their stores, and the map from document windows to their
// document parameters.
#pragma once

#include "dataBookmarkCategory.h"
#include "dataFileKind.h"
#include "dataStyleInfo.h"
#include "platform/cstring.h"
#include "platform/frame.h"
#include "platform/wintypes.h"
#include "utilSettingStore.h"

#include <map>
#include <vector>

class CWnd;
class CdataDocParam;
class CdataNPane;

// The folders. Outside libraries receive this block by pointer, so it is
// exactly seventeen strings in this order.
struct DdataAppParamPath {
    CString m_strSystemPath;
    CString m_strSystemSubPath[2];
    CString m_strCommonPath;
    CString m_strHomePath;
    CString m_strUserPath;
    CString m_strUserSubPath[2];
    CString m_strUserCommonPath;
    CString m_strUserTrmPath;
    CString m_strWorkPath;
    CString m_strNetsharePath;
    CString m_strReservedSubPath[2];
    CString m_strCurrentPath;
    CString m_strInfoPath;
    CString m_strInstallPath;
};
static_assert(sizeof(DdataAppParamPath) == 17 * sizeof(CString), "the folder block is seventeen strings");

// Indexes of DdataAppParamFont::m_color, in the order of the COLOR keys.
enum {
    APPCOLOR_F1, APPCOLOR_F2, APPCOLOR_F3, APPCOLOR_F4, APPCOLOR_HTML, APPCOLOR_NTRN, APPCOLOR_MTCH,
    APPCOLOR_PTRN, APPCOLOR_FUZY, APPCOLOR_MTRN, APPCOLOR_STAY, APPCOLOR_LARN, APPCOLOR_AUTO,
    APPCOLOR_EDBK1, APPCOLOR_EDBK2, APPCOLOR_SCHR, APPCOLOR_DFWD, APPCOLOR_COUNT
};

struct DdataAppParamFont {
    int m_nPointSize = 0;
    int m_nCondenseLines = 0;
    LOGFONT m_lfJapanese;
    LOGFONT m_lfEuropean;
    COLORREF m_color[APPCOLOR_COUNT] = {};
};

struct DdataAppParamEditor {
    int m_nDispAttr = 1;
    int m_nDispNum = 1;
    int m_nZeroFormat = 0;
    int m_nRuledLine = 0;
    int m_nDispBookmark = 0;
};

struct DdataAppParamRubi {
    int m_nMaxSentNum = 0;
    LOGFONT m_lfOrgFont;
    int m_nOrgFontSize = 0;
    COLORREF m_crOrgFont = 0;
    LOGFONT m_lfRubiFont;
    int m_nRubiFontSize = 0;
    COLORREF m_crRubiFont = 0;
    int m_nRubiPos = 0;
};


struct DdataAppParamWebSearch {
    int m_nEngineIndex = 0;
    std::vector<CString> m_engineName;
    std::vector<CString> m_engineUrl1;
    std::vector<CString> m_engineUrl2;
    std::vector<BYTE> m_engineKeywordEncode;
    std::vector<CString> m_webPageName;  // visiting order, newest last
    std::vector<CString> m_webPageUrl;
    std::vector<CString> m_keyword;      // newest first, at most 20
    CString m_strPreKeyword;
    int m_nHistoryWebPage = 1;
    int m_nHistoryKeyword = 1;
    int m_nCharSize = 2;
    CString m_strStyleEJ;
    CString m_strStyleJE;
    int m_nFixedWindow = 1;
};

struct DdataAppParamPrint {
    DdataAppParamPrint();

    int m_nType = 2;
    int m_nMarginTop = 10;
    int m_nMarginBottom = 10;
    int m_nMarginLeft = 10;
    int m_nMarginRight = 10;
    int m_nSentNum = 1;
    int m_nBorder = 1;
    CString m_strHeader;
    CString m_strFooter;
    LOGFONT m_lfFont;
    int m_nHeaderSpace = 0;
    int m_nFooterSpace = 0;
    CString m_strDateFormat[4];
    // Working fields: margins and spacings in device units.
    int m_nDevTop = 0;
    int m_nDevBottom = 0;
    int m_nDevLeft = 0;
    int m_nDevRight = 0;
    int m_nDevHeaderSpace = 0;
    int m_nDevFooterSpace = 0;
};

// The file-kind, detection, conversion and encoding members are the base
// class's; the current file kind is its m_nCurFileKind.
class CdataAppParam : public CdataFileKind {
public:
    CdataAppParam();
    virtual ~CdataAppParam();
    CdataAppParam(const CdataAppParam&) = delete;
    CdataAppParam& operator=(const CdataAppParam&) = delete;

    virtual BOOL ReadSetupBlock(int direction, const BYTE* block, int length);
    virtual void ReadSetup();
    virtual BOOL WriteSetupBlock(int direction, BYTE* buffer, int* size);
    virtual void WriteSetup();
    virtual void ReadFontDefault(DdataAppParamFont* font);
    virtual void ReadFont(const char* file);
    virtual void WriteFont(const char* file);
    virtual BOOL ApplyDisplaySettings(CdataNPane* pane);
    virtual void ReadEditorDefault(DdataAppParamEditor* editor);
    virtual void ReadEditor(const char* file);
    virtual void WriteEditor(const char* file);
    virtual BOOL ApplyEditorSettings(CdataNPane* pane);
    // Both of the above in one update of the pane.
    BOOL ApplyPaneSettings(CdataNPane* pane);

    // Life.
    void ReadDefaultSettings();
    BOOL Init();
    BOOL Term();

    // The folder of "DefaultSettings.ini" and of the system folder's "bin\";
    // the running program's folder unless set before Init (an embedding
    // program or a test that lays out its own installation).
    void SetProgramFolder(const char* folder);
    CString GetProgramFolderPath() const { return m_strProgramFolder; }

    // Identity.
    CString GetCompanyName() const { return m_strCompany; }
    CString GetProductName() const { return m_strProductName; }
    CString GetProductRegName() const { return m_strProductReg; }
    CString GetProductKind() const { return m_strProductKind; }
    CString GetAppTitle() const { return m_strAppTitle; }
    CString GetRegistryPath() const { return m_strRegistryPath; }
    CString GetSupportPage() const { return m_strSupportPage; }
    CString GetErrorMessage() const { return m_strErrMsg; }

    // Settings accessors.
    CString GetTmDllPath() const { return m_strTmDllPath; }
    CString GetHelpPath() const { return m_strHelpPath; }
    CString GetEncodeErrorMessage() const { return m_strEncodeError; }
    void SetEncodeErrorMessage(const char* text) { m_strEncodeError = text ? text : ""; }
    CString GetVadIvaduzuDllPath() const { return m_strVadIvaduzuDll; }
    CString GetStyleName(int direction) const;
    void SetStyleName(int direction, const char* name);
    CString GetUpdateTime(int direction) const;
    void StampUpdateTime(int direction);
    CString GetWebStyle(int kind) const;
    void SetWebStyle(int kind, const char* name);
    // Throws std::invalid_argument for an index outside the list.
    CString GetSearchEngineItem(int group, int index) const;
    CString GetWebHistoryItem(int group, int index) const;
    void LoadEightBitConv();
    BOOL AddKeywordHistory(const char* keyword);
    int CheckPrintMargins();

    // The automatic backup interval in minutes for this run. An automation
    // start turns backups off for its own run only: the override is what the
    // documents see, while WriteFileSettings keeps storing the user's value.
    int GetBackupInterval() const { return m_nBackupIntervalRun >= 0 ? m_nBackupIntervalRun : m_nBackupInterval; }
    int GetStoredBackupInterval() const { return m_nBackupInterval; }
    void SetBackupInterval(int minutes) { m_nBackupInterval = minutes; }
    void OverrideBackupIntervalForRun(int minutes) { m_nBackupIntervalRun = minutes < 0 ? -1 : minutes; }

    // Frame map.
    void SetDocParam(CWnd* frame, CdataDocParam* docParam);
    CdataDocParam* GetDocParam(CWnd* frame) const;
    CWnd* FindChildFrame(const CdataDocParam* docParam) const;
    // Removes the entry and deletes its parameters.
    void RemoveDocParam(CWnd* frame);
    int CountVisibleFrames(int direction) const;
    int CountChildFrames(int direction) const;
    BOOL CanOpenDocument(int direction) const;
    void CloseUserDictAll(int direction);
    void ReopenUserDictAll(int direction, int argument);
    void RefreshDictAll();
    void UpdateSharedDictNames(int direction);
    // The application's choice of server list: every window has its own server.
    BOOL m_bMultiServer = FALSE;
    void SetCurrentChildFrame(CWnd* frame) { m_pCurrentChildFrame = frame; }
    CWnd* GetCurrentChildFrame() const { return m_pCurrentChildFrame; }
    // The first new document window of the process is maximised when FRAME
    // Maximize asks for it; every call marks the first window as handled.
    void MaximizeNewChild(CMDIChildWnd* frame);

    // Folders.
    const DdataAppParamPath* GetPathBlock() const { return &m_path; }
    CString GetSystemPath() const { return m_path.m_strSystemPath; }
    CString GetSystemSubPath(int direction) const { return m_path.m_strSystemSubPath[direction ? 1 : 0]; }
    CString GetCommonPath() const { return m_path.m_strCommonPath; }
    CString GetUserPath() const { return m_path.m_strUserPath; }
    CString GetUserSubPath(int direction) const { return m_path.m_strUserSubPath[direction ? 1 : 0]; }
    CString GetUserTrmPath() const { return m_path.m_strUserTrmPath; }
    CString GetWorkPath() const { return m_path.m_strWorkPath; }
    CString GetNetsharePath() const { return m_path.m_strNetsharePath; }
    CString GetInfoPath() const { return m_path.m_strInfoPath; }
    CString GetInstallPath() const { return m_path.m_strInstallPath; }
    CString GetSystemStylePath(int direction) const { return GetSystemSubPath(direction) + "style\\"; }
    CString GetUserStylePath(int direction) const { return GetUserSubPath(direction) + "style\\"; }
    CString ExpandPathMacro(const char* text) const;
    // The folder macros only: a relative path stays relative.
    CString ReplacePathMacros(const char* text) const;
    // Titles of the system styles of a direction, in list order.
    std::vector<CString> GetSystemStyles(int direction) const;
    CdataStyleInfoList& GetStyleList() { return m_styleList; }
    const CdataStyleInfoList& GetStyleList() const { return m_styleList; }
    CutilDefaultIni* GetDefaultIni() { return &m_defaultIni; }
    // The registry store on DICT that every document's dictionary settings share.
    CutilRegStore* GetDictStore() { return &m_regDict; }

    // Sections (file: NULL or empty is the registry store, else that settings file).
    void OpenRegStores();
    void ReadTMIniSw(const char* file);
    void WriteTMIniSw(const char* file);
    void ReadEngineDefault();
    void ReadFrameDefault();
    void ReadFileDefault();
    void ReadSharedFilesEnvDefault();
    void ReadFrameSettings(WINDOWPLACEMENT* placement, const char* file);
    void WriteFrameSettings(const WINDOWPLACEMENT* placement, const char* file);
    void ReadPlacement(WINDOWPLACEMENT* placement, CutilSettingStore* store);
    void WritePlacement(const WINDOWPLACEMENT* placement, CutilSettingStore* store);
    BOOL HasFramePlacement();
    void ClearWorkspace();
    void ReadMouseOver(const char* file);
    void WriteMouseOver(const char* file);
    void ReadFileSettings(const char* file);
    void WriteFileSettings(const char* file);
    void ReadSharedFilesEnv(const char* file);
    void WriteSharedFilesEnv(const char* file);
    void ReadYougoEnv(const char* file);
    void WriteYougoEnv(const char* file);
    void ReadFindHistory(int kind, std::vector<CString>& history, int* mode, WINDOWPLACEMENT** placement);
    void WriteFindHistory(int kind, const std::vector<CString>& history, short mode,
                          const WINDOWPLACEMENT* placement);
    void ReadTextRenderingDefault();
    void ReadTextRendering(const char* file);
    void WriteTextRendering(const char* file);
    void ReadTransRubiDefault();
    const DdataAppParamRubi& GetTransRubiDefault() const { return m_defRubi; }
    void ReadTransRubi(const char* file);
    void WriteTransRubi(const char* file);
    BOOL ReadBookmarkDefault(std::vector<DdataBookmarkCategory>& list);
    void ReadBookmarkEnv(const char* file);
    void WriteBookmarkEnv(const char* file);
    void ReadWebSearchDefault(DdataAppParamWebSearch* web);
    void ReadWebSearch(const char* file);
    void WriteWebSearch(const char* file);
    void ReadPrintDefault(DdataAppParamPrint* print);
    void ReadPrint(const char* file);
    void WritePrint(const char* file);
    void ReadSetupDefault();
    BOOL GetDialogInt(const char* dialog, const char* name, int* value, int defaultValue);
    BOOL GetDialogString(const char* dialog, const char* name, CString* value, const char* defaultText);
    BOOL WriteDialogInt(const char* dialog, const char* name, int value);
    BOOL WriteDialogString(const char* dialog, const char* name, const char* text);
    // The options sheet's export and import of the application settings.
    void ExportSettings(const char* file);
    void ImportSettings(const char* file);
    // The sections the main frame writes when it is destroyed, in its order
    // (the share list of the shared-file manager is saved by the frame).
    void WriteExitSections(const WINDOWPLACEMENT* placement);

    // Members the other parts of the workbench read and set directly.
    int m_nTMIniSw = 1;
    int m_nForcedStart = 0;
    int m_nTimeOut = 60000;
    int m_nRetryTime = 500;
    int m_nMultiBootMax = -1;
    int m_nMultiTranMax = -1;
    int m_nNewType = 3;
    int m_nActiveType = 1;
    int m_nRestore = 0;
    int m_nMaximize = 1;
    int m_nResetLayout = 0;  // this run only, never stored
    int m_nSplash = 0;
    RECT m_rcWorkArea;
    RECT m_rcDefaultFrame;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 80;
    int m_nHeight = 80;
    LOGFONT m_lfToolBar;
    int m_nProgressBar = 1;
    int m_nTabFlat = 0;
    int m_nTabTop = 1;
    int m_nArrangePattern = 0;
    int m_nArrangeWidthSize = 270;
    int m_nArrangeHeightSize = 230;
    int m_nPaneDockingLayoutType = 0;
    int m_nSpellCheckAvailable = 0;
    int m_nMouseOver = 1;
    int m_nEightBitConv = 1;
    int m_nImportOption = 0;
    int m_nExtractDefword = 0;
    DdataAppParamPrint m_print;
    DdataAppParamFont m_font;
    DdataAppParamEditor m_editor;
    DdataAppParamRubi m_rubi;
    int m_nTextRenderingType = 0;
    int m_nDownloadOnBoot = 1;
    int m_nDLOnBootShowMsg = 1;
    int m_nWriteLog = 1;
    int m_nLiveUpdate = 0;
    DdataAppParamWebSearch m_webSearch;
    std::vector<DdataBookmarkCategory> m_bookmarkCategories;
    int m_nFirstChildMaximized = 0;

protected:
    BOOL initPath();
    // The pane and the translation memory take the display settings.
    void takeDisplaySettings(CdataNPane* pane);
    BOOL initSystemPath();
    BOOL initCommonPath();
    BOOL initHomePath();
    BOOL initUserPath();
    BOOL copyUserSetupData(const BOOL created[2]);
    void addUserStyles();
    // The registry store, or the export store pointed at the file.
    CutilSettingStore* pickStore(CutilRegStore& reg, CutilIniStore& exp, const char* file);

    CString m_strErrMsg;
    CdataStyleInfoList m_styleList;
    CString m_strProgramFolder;
    CutilDefaultIni m_defaultIni;
    CString m_strCompany;
    CString m_strProductName;
    CString m_strProductReg;
    CString m_strProductKind;
    CString m_strAppTitle;
    CString m_strRegistryPath;
    CString m_strSupportPage;
    CutilRegStore m_regSystem;
    CutilIniStore m_expSystem;
    CutilRegStore m_regFrame;
    CutilIniStore m_expFrame;
    CutilRegStore m_regWorkspace;
    CutilRegStore m_regOption;
    CutilIniStore m_expOption;
    CString m_strStyleName[2];
    CString m_strUpdateTime[2];
    CutilRegStore m_regSetup;
    CutilIniStore m_expSetup;
    DdataAppParamPath m_path;
    CString m_strTmDllPath;
    CString m_strHelpPath;
    int m_nBackupInterval = 10;
    int m_nBackupIntervalRun = -1;
    CString m_strVadIvaduzuDll;
    CutilRegStore m_regFile;
    CutilIniStore m_expFile;
    CutilRegStore m_regPrint;
    CutilIniStore m_expPrint;
    CutilRegStore m_regFont;
    CutilIniStore m_expFont;
    CutilRegStore m_regEditor;
    CutilIniStore m_expEditor;
    CutilRegStore m_regTransRubi;
    CutilIniStore m_expTransRubi;
    CutilRegStore m_regTextRendering;
    CutilIniStore m_expTextRendering;
    int m_nDefDownloadOnBoot = 1;
    int m_nDefDLOnBootShowMsg = 1;
    int m_nDefWriteLog = 1;
    CutilRegStore m_regSharedFiles;
    CutilIniStore m_expSharedFiles;
    CutilRegStore m_regYougo;
    CutilIniStore m_expYougo;
    CutilRegStore m_regDoc;
    CutilRegStore m_regWebSearch;
    CutilIniStore m_expWebSearch;
    CutilRegStore m_regBookmark;
    CutilIniStore m_expBookmark;
    CutilRegStore m_regDialog;
    CutilRegStore m_regDict;
    CWnd* m_pCurrentChildFrame = nullptr;
    std::map<CWnd*, CdataDocParam*> m_frameMap;
    CString m_strEncodeError;
    // Machine defaults kept apart from the members.
    int m_nDefTextRenderingType = 0;
    DdataAppParamRubi m_defRubi;
};

// The name of the no-style entry, "<スタイルなし>" in CP932.
const CString& NoStyleName();

// One string record: u32 length (bytes + 1), the text with its NUL, filler to
// a multiple of 4 (not written). Both return the address of the record's last
// 32-bit word; UnpackString gives NULL when the length does not match.
DWORD* PackString(DWORD* record, const char* text);
const DWORD* UnpackString(const DWORD* record, CString& text);
// Bytes of a record for a text of that many bytes.
int StringRecordSize(int textLength);

BOOL ParseLogFont(LOGFONT* font, const char* text);
BOOL MakeLogFont(const char* face, LOGFONT* font, int points);
CString FormatLogFont(const LOGFONT& font);
BOOL IsMeiryoAvailable();
// The running program's folder with its trailing backslash.
CString GetProgramFolder();
// A window-arrangement size stored for a work area `reference` pixels wide
// (or high), scaled to a work area of `extent` pixels.
int ScaleArrangeSize(int value, int extent, int reference);
// The work area trimmed by a task bar that does not hide itself.
RECT TrimWorkArea(RECT work, const RECT* taskBar);
