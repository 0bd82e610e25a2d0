// The translation parameters of one document window: direction, style,
// translation-memory and English-check switches, the dictionary settings and
// what they send to the window's engine; the base of the EJ and JE classes.
#pragma once

#include "libs/engineAccess/engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "utilSettingStore.h"

#include <memory>
#include <vector>

class CdataAppParam;
class CdataDocParam;
class CdataNPane;
class CmsgApi;
class CWnd;
struct DdataAppParamPath;

// A document's dictionary settings. Outside pane and dictionary libraries
// receive it by pointer, so its members keep this order.
struct DdataDocParamDictInfo {
    int m_nUseLearnDic = 0;
    int m_nLearnDicReadOnly = 0;
    CString m_strLearnDic;  // without extension
    CString m_strUserDic;   // without extension
    int m_bAddUserDict = 0;
    int m_bAvailChecked = 0;
    CengineAccessDataDictList m_dictList;
    CengineAccessDataDictList* m_pAvailList = nullptr;  // the direction's list, not owned

    BOOL IsLearnDicUsed() const { return m_nUseLearnDic && !m_strLearnDic.IsEmpty(); }
};

// What the parameters reach through their document window: its engine
// connection (null while not connected), its dictionary ids and its defined
// words. The child frame implements it.
class CdataDocFrame {
public:
    virtual ~CdataDocFrame() = default;
    virtual CWnd* GetFrameWnd() = 0;
    virtual CengineAccessBase* GetEngineAccess() = 0;
    virtual CengineAccessManageDictID* GetDictIDManager() = 0;
    // The window's defined-word manager: present, enabled, and sending its
    // words to the engine (1 success).
    virtual BOOL HasDefwordMgr() = 0;
    virtual BOOL IsDefwordEnabled() = 0;
    virtual BOOL SetDefwordsToEngine() = 0;
    // The manager's block for the pair file, and the block read from it;
    // FALSE when the window has no manager.
    virtual BOOL SaveDefwordBlock(std::vector<BYTE>* block)
    {
        (void)block;
        return FALSE;
    }
    virtual BOOL LoadDefwordBlock(const BYTE* block, int length)
    {
        (void)block, (void)length;
        return FALSE;
    }
};

// The translation-settings sheet as the check of a loaded file runs it: set up
// on the document's parameters, run, and its option data saved into a style
// file afterwards.
class CdataSettingsSheet {
public:
    virtual ~CdataSettingsSheet() = default;
    // FALSE when no page fits; the sheet is then not run.
    virtual BOOL SetupPages() = 0;
    virtual INT_PTR DoModal() = 0;
    // The style name as the sheet's name field holds it when it closed.
    virtual CString GetStyleName() = 0;
    // The option data manager's save into the style file.
    virtual void Save(const char* styleFile) = 0;
};

// The neighbours the parameters call beyond their window: the main frame's
// message object and dictionary pane, the dictionary rename dialog, the
// shared-file manager and the grammar checker. The defaults behave as a
// workbench without those windows and without shared files.
class CdataDocParamServices {
public:
    virtual ~CdataDocParamServices() = default;
    virtual CmsgApi* GetMsgApi();
    virtual HWND GetActiveDocWnd() { return nullptr; }
    // The active view's pane that shows the document (none in a print preview).
    virtual CdataNPane* GetActivePane() { return nullptr; }
    // Every open document restarts its automatic backup with the interval now set.
    virtual void RestartBackups() {}
    // The dictionary pane shows the repaired settings (after a repair only).
    virtual void SetupTdicPane(CengineAccessBase*, const DdataAppParamPath*, DdataDocParamDictInfo*) {}
    // The rename dialog: asks for the name of a dictionary file; FALSE when cancelled.
    virtual BOOL AskDictName(const char* fileName, CString* name);
    // The shared-file manager: the network path of a downloaded shared dictionary.
    virtual BOOL FindSharedDictPath(int /*direction*/, const char* /*downloadPath*/, CString* /*networkPath*/)
    {
        return FALSE;
    }
    // Renames a dictionary's description; 0 on success.
    virtual int RenameDictDesc(int direction, const char* path, const char* name);
    virtual void SetGrammarLevel(int /*level*/) {}
    // The translation-settings sheet of the parameters' direction with its
    // hand-over flags and style name; null when the workbench has none.
    virtual std::unique_ptr<CdataSettingsSheet> CreateSettingsSheet(CdataDocParam* /*param*/, int /*flag1*/,
                                                                    int /*flag2*/, int /*flag3*/,
                                                                    const char* /*styleName*/)
    {
        return nullptr;
    }
    // The main frame's style box refilled for the direction, the style selected.
    virtual void ShowStyle(int /*direction*/, const char* /*name*/) {}
    // The translation-memory window takes the editor fonts (0 Japanese, 1
    // European) and the translation kind of the view (1 JE, 0 EJ).
    virtual void TakeTmDisplay(const LOGFONT& /*japanese*/, const LOGFONT& /*european*/, int /*tranKind*/) {}
};

// One row of a translation-rule table: the headword and class the
// engine receives, the usage label, and the choices (the first the default).
struct TranSpecEntry {
    const char* pszWord;
    const char* pszClass;
    const char* pszUsage;
    const char* const* ppszChoices;
    int nChoices;
};

// Dictionary kinds of the settings.
enum {
    DICTKIND_NONE = 0,
    DICTKIND_BASIC = 1,
    DICTKIND_USER = 2,
    DICTKIND_USER_READONLY = 3,
    DICTKIND_FIELD = 4,
    DICTKIND_NO_DESC = 5,
    DICTKIND_REFUSED = 6,
    DICTKIND_SYSTEM = 7,
    DICTKIND_LEARN = 8,
    DICTKIND_LEARN_READONLY = 9,
    DICTKIND_DEFWORD = 10,
};
enum { DICTID_BASIC = 1, DICTID_LEARN = 2, DICTID_LEARN_READONLY = 9, DICTID_DEFWORD = 1260 };

// Report bits of ApplyDictToEngine.
enum {
    DICTREPORT_SERVER = 0x01,
    DICTREPORT_LEARN_DROPPED = 0x02,
    DICTREPORT_LEARN_READONLY = 0x04,
    DICTREPORT_BASIC = 0x08,
    DICTREPORT_USER_READONLY = 0x10,
    DICTREPORT_USER_FAILED = 0x20,
    DICTREPORT_OTHER_REMOVED = 0x40,
    DICTREPORT_DEFWORD = 0x80,
    DICTREPORT_ALL = 0xFF,
};
// ApplyDictToEngine's readOnly value that sends the list without the user
// dictionaries (they are being closed) while the saved list keeps them.
enum { DICTAPPLY_WITHOUT_USER = 2 };


// What the properties dialog shows of the window's document; the document
// fills it just before the dialog runs.
struct DdataDocFileDetail {
    WORD m_wFileType = 0;
    CString m_strOriginalFile;
    CString m_strTitle;
    int m_nSentenceCount = 0;
    int m_nRowCount = 0;
};

class CdataDocParam {
public:
    CdataDocParam(CdataAppParam* appParam, CdataDocFrame* frame, int direction);
    virtual ~CdataDocParam();
    CdataDocParam(const CdataDocParam&) = delete;
    CdataDocParam& operator=(const CdataDocParam&) = delete;

    virtual void SetDefaults(void* mode, DdataDocParamDictInfo* dict, int* spell) { (void)mode, (void)dict, (void)spell; }
    virtual void ReadSettings(const char* source) { (void)source; }
    virtual void WriteSettings(const char* source, int flag, CengineAccessBase* engine);
    virtual void FillList(std::vector<CString>& list) { list.clear(); }
    virtual int ApplyToEngine(CengineAccessBase* engine, CdataNPane* pane);
    virtual void SelectStyle(const char* name, BOOL save);
    virtual void ReadTMDefaults(CdataDocParam* target);
    virtual int ReadModeBlock(const BYTE* block, int length, int flag);
    virtual void ReadTMSettings(const char* source, CdataDocParam* target);
    virtual int ReadTMBlock(const BYTE* block, int length);
    virtual int WriteModeBlock(BYTE* buffer, int* length);
    virtual void WriteMode(const char* source);
    virtual int WriteTMBlock(BYTE* buffer, int* length);
    virtual CString GetSummaryText();
    virtual CString GetSummaryHtml();
    virtual CString GetSpecSummaryHtml() { return CString(); }
    virtual int ApplyMode(CengineAccessBase* engine) { return engine ? 1 : 0; }
    virtual void ReadDictDefaults(DdataDocParamDictInfo* target, CengineAccessBase* engine);
    virtual int LoadDict(const BYTE* block, int length);
    virtual void ReadDictSettings(const char* source, DdataDocParamDictInfo* target, int flag);
    virtual int SaveDict(BYTE* buffer, int* length);
    virtual void WriteDictSettings(const char* source, int flag);
    virtual CString GetDictSummaryText();
    virtual CString GetDictSummaryHtml();
    virtual int ApplyDictToEngine(CengineAccessBase* engine, int readOnly, int defword, int report);
    virtual int CloseUserDict();
    virtual void ReadSpellDefaults(int* target);
    virtual int ReadSpellBlock(const BYTE* block, int length);
    virtual void ReadSpellSettings(const char* source, int* target);
    virtual int WriteSpellBlock(BYTE* buffer, int* length);
    virtual void WriteSpellSettings(const char* source);
    virtual CString GetSpellSummaryText();
    virtual CString GetSpellSummaryHtml();
    virtual int ApplySpellLevel();
    virtual CengineAccessDataDictList* GetSharedDictList() { return nullptr; }

    void SetStyleName(const char* name);
    CString GetStyleName() const { return m_strStyleName; }
    CString GetStylePath() const;
    int GetTMSearchMode() const;
    BOOL IsTMOnly() const;
    int GetUseTM() const { return m_nOptTranUseTM; }
    int GetKind() const { return m_nKind; }
    CdataDocFrame* GetFrame() const { return m_pFrame; }

    // Dictionary settings.
    void setDefaultDict(const char* section, CengineAccessBase* engine, DdataDocParamDictInfo* target);
    void RenumberDicts(CengineAccessManageDictID* ids);
    void WriteDefaultStyle(CengineAccessBase* engine);
    void ExchangeDictSettings(DdataDocParamDictInfo* record, int copyIn);
    BOOL HasYougoDict() const;
    CString GetDictSection(BOOL dot) const;
    // Dictionaries of one list file ("name;path" or "name=path" lines).
    void ReadDictListFile(const char* file, CengineAccessBase* engine, CengineAccessDataDictList* list);

    // The engine's view of dictionaries.
    int GetEngineDictKind(CengineAccessBase* engine, const char* path);
    BOOL GetEngineDictName(CengineAccessBase* engine, const char* path, CString* name);
    int CheckDict(CengineAccessBase* engine, CengineAccessDataDict* entry);
    void AddUserDict(CengineAccessBase* engine);
    int AddDict(CengineAccessBase* engine, CengineAccessDataDict* entry);
    void RefreshAvailableDicts(CengineAccessBase* engine);
    int RenameDict(const CengineAccessDataDict& oldEntry, const CengineAccessDataDict& newEntry);
    // After a document file opened: settles a style the file named that is
    // not at hand and reports the dictionaries it named that were not found.
    void CheckLoadedSettings();
    // Dictionaries of a pair file that were not found, "%s(%s)\n" of name and path.
    const std::vector<CString>& GetMissingDicts() const { return m_arrMissingDicts; }

    // The neighbours of every document's parameters; null restores the defaults.
    static void SetServices(CdataDocParamServices* services);
    static CdataDocParamServices* Services();

    int m_nKind;
    HWND m_hOwnerWnd = reinterpret_cast<HWND>(-1);
    int m_nTMSrchExact = 1;
    int m_nTMSrchNear = 0;
    int m_nTMSrchPattern = 0;
    int m_nTMSrchKelmo = 1;
    int m_nOptTranUseTM = 1;
    DdataDocParamDictInfo m_dictInfo;
    int m_nSpellCheck = 0;
    int m_nSyntaxLevel = 0;
    DdataDocFileDetail m_fileDetail;

protected:
    CutilSettingStore* modeStore(const char* source);
    CutilSettingStore* dictStore(const char* source);
    CutilSettingStore* spellStore(const char* source);
    CString learnDicExt() const;
    CString userDictExt() const;
    CengineAccessManageDictID* dictIDs() const;
    CmsgApi* msg() const;
    void readDictList(CutilSettingStore* store, const std::string& section, CengineAccessDataDictList* list,
                      BOOL withUse, BOOL available);
    void writeDictList(CutilSettingStore* store, const std::string& section, const CengineAccessDataDictList& list,
                       BOOL withUse);
    void scanDictFolder(const CString& pattern, int kind, CengineAccessBase* engine);
    BOOL dictFileExists(const CString& path) const;
    BOOL isForeignDict(const CString& path) const;

    CdataAppParam* m_pAppParam;
    CdataDocFrame* m_pFrame;
    CString m_strStyleName;
    std::vector<CString> m_arrMissingDicts;
    // Dictionaries that only a loaded pair file named: used by this document,
    // never stored in the user's settings.
    std::vector<CString> m_arrForeignDicts;
    CutilRegStore m_modeStore;
    CutilIniStore m_modeFileStore;
    CutilIniStore m_dictFileStore;
    CutilRegStore m_spellStore;
    CutilIniStore m_spellFileStore;
};

// Little-endian 32-bit words of the pair file's blocks.
int32_t GetBlockWord(const BYTE* block, int index);
void PutBlockWord(BYTE* block, int index, int32_t value);
// Read one word or one string record at *offset and step past it; FALSE when
// it does not lie wholly inside the block or a record's count is not its
// text's length + 1.
BOOL ReadBlockWord(const BYTE* block, int length, int* offset, int32_t* value);
BOOL ReadBlockRecord(const BYTE* block, int length, int* offset, CString* text);
