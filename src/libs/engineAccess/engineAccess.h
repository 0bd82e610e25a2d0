// Engine access: the workbench's connection to the engine servers. A window
// connects to the server of its direction; every engine operation is a request
// of a type with a parameter block. Servers are started by ProgID from the
// engine-server table and reached over the session bus; completions come back to
// the window as WM_COMMAND with the window's command id.
#pragma once

#include "engineAccessData.h"
#include "engineWire.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One engine server of the table handed to CengineAccessManage::Init.
struct DengineSet {
    int32_t nDirection;  // 0 EJ, 1 JE
    char* pszProgID;
    char* pszPath;       // relative to the installation folder
};

enum eRequestType {
    eRequestTypeLock = 3,
    eRequestTypeUnLock = 4,
    eRequestTypeSetAttributeMode = 7,
    eRequestTypeSetTranSpec = 8,
    eRequestTypeTranslate = 9,
    eRequestTypeTranslateResult = 10,
    eRequestTypeTranslateInfo = 11,
    eRequestTypeSetEquivInfo = 12,
    eRequestTypeBreakTranslate = 13,
    eRequestTypeGetEquiv = 14,
    eRequestTypeGetWordList = 15,
    eRequestTypeSetWord = 16,
    eRequestTypeGetHinshiList = 17,
    eRequestTypeSetHinshi = 18,
    eRequestTypeLearn = 19,
    eRequestTypeSetDictList = 20,
    // One entry into the list's writable user dictionary: the request of the
    // word-registration dialogs.
    eRequestTypeSetDictEntry = 21,
    eRequestTypeGetDictKind = 28,
    eRequestTypeSetDictDesc = 29,
    eRequestTypeGetDictDesc = 30,
    eRequestTypeFindUnknownWord = 31,
    eRequestTypeGuessAllEquiv = 33,
    eRequestTypeSentenceSearchDict = 34,
};

// Result codes of the library besides the servers' own (engineWire.h).
enum {
    ENGINE_ERR_NO_SERVER = -4050,    // the server is not running or has gone
    ENGINE_ERR_TIMEOUT = -4051,      // no answer within the response time
    ENGINE_ERR_NOT_CONNECTED = -4052,
    ENGINE_ERR_SERVER_FULL = -4053,  // the server serves as many clients as it can
    ENGINE_ERR_BAD_REQUEST = -4054,  // unknown request type or missing parameters
    ENGINE_ERR_UNSUPPORTED = SRV_ERR_UNSUPPORTED,  // the server has no such operation
    ENGINE_ERR_NO_EQUIV = -1012,
};

enum { ENGINE_TYPE_SINGLE = 1, ENGINE_TYPE_MULTI = 2 };

// Parameter block of one request: filled by setters before, read by getters after.
class CengineAccessParam {
public:
    void Clear() { *this = CengineAccessParam(); }

    // 7, 8
    void SetAttributeMode(const int values[10]);
    void SetAttributeMode(int v0, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8, int v9);
    void SetAttributeModeTranSpec(LPCSTR word, LPCSTR keyword, LPCSTR semantic, LPCSTR translation);
    // 9, 10, 11
    void SetTranslateOriginalText(int hint, LPCSTR text);
    void SetTranslatePhraseOrg(const void* phrases, int length);
    void SetTranslateCmdID(UINT id) { m_cmdId = id; }
    void SetTranslateMaxSol(int n) { m_maxSol = n; }
    void SetTranslateSolNo(int n) { m_solNo = n; }
    // Before request 10: the solutions request 9 returned; above 0, the
    // result is the solution SetTranslateSolNo names rather than the first.
    void SetTranslateNSol(int n) { m_nSol = n; }
    void SetTranslateBufferSize(int n) { m_bufferSize = n; }
    int GetTranslateBufferSize() const { return m_bufferSize; }
    LPCSTR GetTranslateText() const { return m_text.c_str(); }
    const BYTE* GetTranslatePhraseTrs(int* length) const;
    const BYTE* GetTranslateInfo(int* length) const;
    int GetTranslateNSol() const { return m_nSol; }
    // What a translate request carries, and its answer filled in by a
    // connection that answers without a server (a local engine, a test).
    int GetTranslateHint() const { return m_hint; }
    LPCSTR GetTranslateOriginalText() const { return m_source.c_str(); }
    const std::string& GetTranslatePhraseOrg() const { return m_phrOrg; }
    UINT GetTranslateCmdID() const { return m_cmdId; }
    // The caller's work that may run while an asynchronous translate request is
    // on its way to the server and the connection waits for its acceptance. It
    // runs at most once; the caller runs it after the request if nothing did.
    void SetWhileSent(std::function<void()> work) { m_whileSent = std::move(work); }
    void RunWhileSent()
    {
        std::function<void()> work = std::move(m_whileSent);
        m_whileSent = nullptr;
        if (work)
            work();
    }
    void SetTranslateResult(LPCSTR text, const std::string& info, const std::string& phrases)
    {
        m_text = text ? text : "";
        m_info = info;
        m_phrTrs = phrases;
    }
    // 12, 14, 16, 18
    void SetEquivText(LPCSTR source, LPCSTR translation);
    void SetEquivTranslateInfo(const void* info, int length);
    void SetEquivPhraseOrg(const void* phrases, int length);
    void SetEquivPhraseTrs(const void* phrases, int length);
    void SetEquivWhichStart(int which, int start) { m_which = which; m_start = start; }
    void SetEquivChangeData(int word, int index) { m_word = word; m_index = index; }
    BOOL GetEquiv(void* block44, int* wordNo) const;
    LPCSTR GetEquivTranslateText() const { return m_text.c_str(); }
    const BYTE* GetEquivTranslateInfo(int* length) const { return GetTranslateInfo(length); }
    const BYTE* GetEquivPhraseOrg(int* length) const;
    const BYTE* GetEquivPhraseTrs(int* length) const { return GetTranslatePhraseTrs(length); }
    // 15, 17
    void SetWord(int word, int mode) { m_word = word; m_wordMode = mode; }
    const CengineAccessDataWordList& GetWordList() const { return m_words; }
    BOOL IsCanLearn() const { return m_canLearn; }
    BOOL IsAllList() const { return TRUE; }
    // 19: mode 0 learn the choice, 1 do not learn it, 2 release what was learnt.
    void SetLearnWord(int mode, LPCSTR word) { m_learnMode = mode; m_learnWord = word ? word : ""; }
    // 20, 28 to 30
    void SetDictList(const CengineAccessDataDictList* list) { m_dictList = list; }
    void SetDictionaryData(const CengineAccessDataDict& dict) { m_dict = dict; }
    const CengineAccessDataDict& GetDictionaryData() const { return m_dict; }
    LPCSTR GetDictionaryText() const { return m_dictText.c_str(); }
    // 21: the part of speech is the engine's code (EgPos).
    void SetDictEntry(LPCSTR headword, int pos, LPCSTR translation)
    {
        m_dictText = std::string(headword ? headword : "") + '\t' + (translation ? translation : "") + '\t'
                     + std::to_string(pos);
    }
    // 31
    void SetFindUnknownWord(LPCSTR text, int start) { m_findText = text ? text : ""; m_findStart = start; }
    int GetFindUnknownWordStartPos() const { return m_findStart; }
    int GetFindUnknownWordLength() const { return m_findLength; }
    LPCSTR GetFindUnknownWord() const { return m_findWord.c_str(); }
    // 33, 34: ids are the term lists' two-character codes
    // (CengineAccessDataDictList::CreateYougoDicIDs). After either, the
    // equivalent array holds count entries of 52 bytes: 4 bytes of the entry's
    // number, the dictionary's code, the 44-byte equivalent record of its place
    // (after 33 with the translation's range when one was found). After 34 the
    // dictionary text holds per entry, in the same order, "word TAB part of
    // speech TAB translation" and a zero.
    void SetGuessAllEquiv(LPCSTR source, LPCSTR translation, const void* info, int length, LPCSTR ids, int flag);
    void SetSentenceSearchDictionary(LPCSTR source, LPCSTR ids, int flag);
    const BYTE* GetEquivArray(int* count) const;
    // The dictionary text's bytes, zeros included.
    int GetDictionaryTextSize() const { return int(m_dictText.size()); }

    // Hand-over between the library and the workbench's main frame.
    void SetClientWnd(HWND hwnd) { m_clientWnd = hwnd; }
    HWND GetClientWnd() const { return m_clientWnd; }
    void SetParamData(void* data) { m_paramData = data; }
    void* GetParamData() const { return m_paramData; }
    void SetResultCode(int code) { m_resultCode = code; }
    int GetResultCode() const { return m_resultCode; }

    // ---- Request 7 of the JE parameters and what a request carries ----
    // The JE form of request 7: 16- and 32-bit values and two texts that hold
    // commas themselves, so the ten fields are separated by tabs.
    void SetAttributeMode(short article, int unknownRoman, int useLearnDic, int notShort, short syugo,
                          short siteiru, short syugoIndex, LPCSTR subject, short objectIndex, LPCSTR object)
    {
        m_mode = std::to_string(article) + '\t' + std::to_string(unknownRoman) + '\t' + std::to_string(useLearnDic)
                 + '\t' + std::to_string(notShort) + '\t' + std::to_string(syugo) + '\t' + std::to_string(siteiru)
                 + '\t' + std::to_string(syugoIndex) + '\t' + (subject ? subject : "") + '\t'
                 + std::to_string(objectIndex) + '\t' + (object ? object : "");
    }
    // For connections that answer requests themselves (recorders, tests).
    const std::string& GetAttributeModeText() const { return m_mode; }
    void GetAttributeModeTranSpec(std::string* word, std::string* keyword, std::string* semantic,
                                  std::string* translation) const
    {
        *word = m_specWord;
        *keyword = m_specKeyword;
        *semantic = m_specSemantic;
        *translation = m_specTrans;
    }
    const CengineAccessDataDictList* GetDictList() const { return m_dictList; }
    // Request 14 as it was asked, and its answer.
    int GetEquivWhich() const { return m_which; }
    int GetEquivStart() const { return m_start; }
    void SetEquivResult(const void* block44, int wordNo)
    {
        m_equiv.assign(static_cast<const char*>(block44), 44);
        m_wordNo = wordNo;
    }
    // ---- end of the additions ----

private:
    friend class CengineAccessSingle;
    std::string m_mode;
    std::string m_specWord, m_specKeyword, m_specSemantic, m_specTrans;
    int m_hint = 0;
    std::string m_source;
    std::string m_phrOrg;   // phrase array as given
    UINT m_cmdId = 0;
    int m_maxSol = 0;
    int m_solNo = 0;
    int m_bufferSize = 4096;
    std::string m_text;     // translation
    std::string m_phrTrs;
    std::string m_info;
    int m_nSol = 0;
    std::string m_equivSource, m_equivTrans, m_equivInfo, m_equivPhrOrg, m_equivPhrTrs;
    int m_which = 0, m_start = 0;
    int m_word = 0, m_index = 0, m_wordMode = 0;
    std::string m_equiv;    // 44-byte record
    int m_wordNo = -1;
    CengineAccessDataWordList m_words;
    BOOL m_canLearn = FALSE;
    int m_learnMode = 0;
    std::string m_learnWord;
    const CengineAccessDataDictList* m_dictList = nullptr;
    CengineAccessDataDict m_dict;
    std::string m_dictText;
    std::string m_findText, m_findWord;
    int m_findStart = 0, m_findLength = 0;
    std::string m_equivArray;
    std::string m_termIds;
    int m_termFlag = 0;
    HWND m_clientWnd = nullptr;
    void* m_paramData = nullptr;
    int m_resultCode = 0;
    std::function<void()> m_whileSent;
};

// One window's connection to an engine server.
class CengineAccessBase {
public:
    virtual ~CengineAccessBase() = default;
    // Nonzero on success; else GetResultCode gives a negative code.
    virtual BOOL Request(int type, CengineAccessParam* param) = 0;
    int GetResultCode() const { return m_resultCode; }
    virtual int GetEngineType() const = 0;

protected:
    int m_resultCode = 0;
};

class CengineAccessManage {
public:
    CengineAccessManage();
    ~CengineAccessManage();
    BOOL Init(LPCSTR systemFolder, int timeOut, BOOL forcedStart, int count, const DengineSet* table);
    void Term();
    // Multi-server mode: every window gets a server process of its own. The library
    // decides it at construction from [ENGINE] MultiServer of the
    // "DefaultSettings.ini" beside the program (default off); a host may set it
    // before Init.
    BOOL IsMultiServer() const { return m_multi; }
    void SetMultiServer(BOOL on) { m_multi = on; }
    BOOL IsUse(int direction, int* count);
    BOOL IsError(int direction, HWND hwnd);
    CengineAccessBase* Connect(int direction, HWND frame, int timeOut, BOOL flag);
    void DisConnect(HWND hwnd);
    void Release(HWND hwnd);
    void SetAction(int direction, HWND hwnd, BOOL on);
    void SetActivate(int direction, HWND hwnd, BOOL on);
    BOOL IsAction(int direction, HWND hwnd);
    // The windows of the direction whose translation holds the engine now.
    int CountActions(int direction) const;
    BOOL IsActivate(int direction, HWND hwnd);
    CString GetEngineVersion(int direction, HWND hwnd);
    int GetResultCode() const { return m_resultCode; }

    // How a window message from a server reaches a window of this process: by
    // default PostMessageA; a host without windows may set its own.
    using Poster = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
    static void SetPoster(Poster poster);
    // Process id of the server a window is connected to (0 when none).
    uint32_t GetServerProcessId(HWND hwnd);

    struct Server;
    struct Connection;

private:
    Server* startServer(int direction);
    void serverGone(Server* server);

    std::string m_systemFolder;
    int m_timeOut = 60000;
    BOOL m_forcedStart = FALSE;
    std::vector<std::tuple<int, std::string, std::string>> m_table;
    // By ProgID; in multi-server mode by the ProgID of each window's own process.
    std::map<std::string, std::unique_ptr<Server>> m_servers;
    std::map<HWND, std::unique_ptr<Connection>> m_connections;
    int m_resultCode = 0;
    bool m_initialised = false;
    BOOL m_multi = FALSE;
};
