// The object of qlnej2M, CEjsvc: one engine for one client, its working interface
// IEjsvc (texts as byte strings, no client ids), its translation thread with the
// one request record, and its watch thread that ends the process when the client
// has gone.
#pragma once

#include "ejsvcLog.h"
#include "engineWire.h"
#include "srvClientWnd.h"

#include "ejeglib.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The engine's phrase area: the engine writes up to 200 bytes, whatever the
// wire's 96 values hold.
struct DejsvcPhrases {
    char a[EG_PHRASE_BYTES] = {};
    // A client's array: shorter than 2 bytes is count 0; otherwise the count and
    // its 3 values per phrase must lie within the string and the 96 values.
    bool load(const std::string& bytes);
    int count() const;
    // The array as it goes out: 2 + 6 count bytes.
    std::string bytes() const;
};

struct DejsvcRequest {
    enum { INIT = 0, TRANSLATE = 1 };  // the release ends the thread by its own flag
    int command = INIT;
    long hint = 0;
    std::string text;  // the source sentence, or the home folder of an init
    bool hasPattern = false;
    std::string pattern;
    long length = 0;  // the client's output capacity, within the wire's buffer
    DejsvcPhrases phrOrg, phrTrs;
    int cmdId = 0;
    int result = 0;
    std::string resultText;
};

// A dictionary list of this server into engine records: -1001 on a bad list.
int parseDictListM(const std::string& list, std::vector<EG_DICT_T>& records);

class CEjsvc {
public:
    // Construction: the threads, the settings file and the log. exe names the
    // program, whose settings file sits beside it.
    explicit CEjsvc(const std::string& exe);
    // Release: both threads are stopped and joined, so nothing they use is freed
    // under them; a translation under way is stopped through the callback.
    ~CEjsvc();
    CEjsvc(const CEjsvc&) = delete;
    CEjsvc& operator=(const CEjsvc&) = delete;

    // IEjsvc. Each returns *plRetVal; byte-string outputs grow to fit their data.
    long End();
    long TranslateSimple(long lHint, const std::string* orig, const std::string* pat, long* plLen, std::string& tran,
                         const std::string& phOrig, std::string& phTran, long lCmdID);
    long Translate(long lMaxSol, long lHint, const std::string* orig, long* plNsol, long* plLen, std::string& tran,
                   std::string& phTran);
    long SetTran(long lSolNo);
    long SetInfo(const std::string* orig, const std::string* tran, long lLen, const std::string& data,
                 const std::string& phOrig, const std::string& phTran);
    long GetInfo(long* plLen, std::string& data, std::string& phOrig, std::string& phTran);
    long GetEquiv(long lWhich, long lStart, long* plWordNo, long* plLen, std::string& equiv);
    long GetWord(long lWordNo, long* plNcand, long* plLen, std::string& buf, long lMode);
    long SetWord(long lWordNo, long lYakuNo);
    long GetHinShi(long lWordNo, long* plNcand, long* plLen, std::string& buf);
    long SetHinShi(long lWordNo, long lHinShiNo);
    long GetTrnTxt(long* plLen, std::string& buf);
    long CanLearn(long* plResult);
    long SetLearn(long lLearn);
    long SetDictName(const std::string* list);
    long SearchUnreg(const std::string* orig, long* plStart, long* plLen, std::string& word);
    long ClearCache();
    long ReferDict(const std::string* word, long* plLen, std::string& buf, long lDictSys);
    long SetMode(const std::string* mode);
    long Version(std::string& buf);
    long Init(const std::string* homeDir, long lTimeOut, int32_t hClientWnd, long lCmdID);
    long TranStop();
    long GetTranData(std::string& buf);
    long IsBusy();
    long GetDicKind(const std::string* path);
    // Exchanges the client window; the old one comes back in *phWnd.
    long SetClientWnd(int32_t* phWnd);
    long SetDictDesc(const std::string* file, const std::string* desc);
    long GetDictDesc(const std::string* file, long lSize, std::string& desc);
    long SetYakuMode(const std::string* word, const std::string* pos, const std::string* note,
                     const std::string* trn);
    long BrowseDict(const std::string* word, long* plLen, std::string& buf);
    void GetServerID(std::string& id);
    long GetAllEquiv(long* plSize, std::string& equiv);
    // Term lists in a sentence: *plSize (and *plESize) are entry capacities in and
    // counts out, the sentence search's *plSize its text buffer's bytes.
    long GuessAllEquiv(const std::string* orig, const std::string* tran, const std::string* data, long lDataSize,
                       const std::string* ids, long lOption, long* plSize, std::string& equiv);
    long SentSearchDict(const std::string* orig, const std::string* ids, long lOption, long* plSize, std::string& buf,
                        long* plESize, std::string& equiv);
    long SetProcessID(long lPID);
    long SetProperty(const std::string& key, const std::string& value);
    // The stubs of IEjsvc (DelDict, GetDict, GetConjList, SetDict, CheckSrc,
    // DispSrc): nothing to do, result 0.
    long Stub(const char* name);

    // The connection whose window the completions go to.
    void setClientConnection(const std::string& connection);
    CEjsvcLog& log() { return m_log; }
    bool initialised() const { return m_initialised; }
    // The engine's property setter; tests see what the settings pass.
    static std::function<int(const std::string&, const std::string&)>& propertySetter();
    // The watch's period and how the process ends when the client has gone.
    static int& watchPeriodMs();
    static std::function<void()>& endProcess();

    // The engine's callback: 2 when asked to stop, 1 past the deadline, else 0.
    static int engineCallback();

private:
    // -1004 before Init, -104 while the translation thread has the request.
    long guard(const char* name);
    // The common frame of a method that only calls the engine: the input line, the
    // guard, the call with the stop flag and deadline cleared, the result line.
    long frame(const char* name, const std::string& in, const std::function<long()>& call);
    // Fills the request record and signals the request event: the record is the
    // translation thread's until it resets the event.
    void handOver(const std::function<void()>& fill);
    void startDeadline();
    void clearDeadline();
    bool TestGetAltHomeDir(std::string& home);
    void TestSetProparties();
    void TranThreadProc();
    void TimerThreadProc();
    bool clientGone();
    void post(int wParam, long lParam, const std::vector<platform::Variant>& data = {});
    // What goes with a translation's completion (the wire's completion fields), so
    // that the client need not ask GetTranData and GetInfo. Read while the engine is
    // still the translation thread's.
    static std::vector<platform::Variant> completionData(const DejsvcRequest& r);

    std::atomic<bool> m_initialised{false};
    std::atomic<int> m_timeOut{61};
    int m_clientProcess = -1;  // a pidfd: stays valid whatever the pid is reused for
    DsrvClientWnd m_clientWnd;
    std::mutex m_clientLock;  // the client window and process, read by the watch

    std::mutex m_requestLock;
    std::condition_variable m_requestEvent;
    bool m_requested = false;  // the request event: signalled = busy
    bool m_exit = false;
    DejsvcRequest m_request;
    std::thread m_tranThread;

    std::mutex m_timerLock;
    std::condition_variable m_timerStop;
    bool m_timerEnd = false;
    std::thread m_timerThread;

    std::string m_exe;
    std::string m_iniPath;
    CEjsvcLog m_log;
};
