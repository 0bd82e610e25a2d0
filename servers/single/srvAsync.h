// Asynchronous translation of qlnej2A: one worker thread translates the current
// client's sentence and posts the completion to that client's window.
#pragma once

#include "srvClients.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The one asynchronous translation of the process: its request and result
// buffers, the window its completion goes to and the flags that the dispatch
// thread and the worker share, behind one lock. While the worker is inside the
// engine the buffers are the worker's: no operation of the dispatch thread writes
// or frees them then, and none touches the engine.
class DsrvAsyncRequest {
public:
    // A worker still running when the process ends (its object never ended) is
    // stopped and joined rather than left to end the program.
    ~DsrvAsyncRequest() { stopWorker(); }
    void allocate();
    void release();
    // The worker, from the automation object's birth to its end.
    bool startWorker();
    void stopWorker();

    // Hands a translation to the worker (TranslateSimple's asynchronous path): 0;
    // -104 while the worker is still inside the engine; -4040 when there is no
    // worker, with the completion posted at once.
    int start(int client, const DsrvClientWnd& target, int cmdId, long hint, long length, const std::string& source,
              const std::string& pattern, const char* phrOrg, const char* phrTrs);
    // GetTranData's answer: the result and (when buf holds them) the translation's
    // bytes; collecting ends busy. -104 while the worker is still inside the engine.
    int collect(long* plLen, std::string& buf);
    // The switch gives up waiting for the translation: a result not collected
    // within the time-out (expired) is forgotten. While the worker is still inside
    // the engine it waits as long as a stopped run takes to leave it, and refuses
    // (false) when the worker stays; false too while a result is under way or
    // waits and has not expired.
    bool abandon(bool expired);
    // The client's window changed (SetClientWnd): a completion still to come for
    // that client goes to the new window.
    void redirect(int client, const DsrvClientWnd& target);
    // The current client ends: a translation under way is asked to stop, and its
    // result is no longer waited for. With no current client there is no window
    // for its completion.
    void drop();
    // TranStop: true when a translation is under way and was asked to stop;
    // otherwise the completion with -3001 is posted to target at once.
    bool stop(const DsrvClientWnd& target);
    // No translation is waited for any more: busy and the stop request cleared.
    void reset();
    bool busy() const;
    bool inEngine() const;
    bool stopRequested() const;
    // The switch's copies of the client's source and pattern, and its use of the
    // output buffer to save a client's translation: only after abandon() let it on.
    void setSource(const std::string& s);
    void setPattern(const std::string& s);
    std::vector<char>& switchBuffer() { return m_output; }

    // The engine's callback on the worker: a stop request is taken, once.
    bool takeStop();

private:
    void run();
    std::vector<platform::Variant> completionData();
    void postCompletion();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;  // a request or the end for the worker
    std::condition_variable m_left;  // the worker left the engine
    std::thread m_thread;
    bool m_pending = false;
    bool m_quit = false;
    bool m_busy = false;      // a result is under way or waits to be collected
    bool m_inEngine = false;  // the worker has the request
    bool m_stop = false;

    int m_client = 0;  // whose sentence the worker translates
    DsrvClientWnd m_target;  // that client's window, read when the completion goes
    int m_cmdId = 0;
    int m_result = 0;
    int m_hint = 0;
    long m_length = 0;  // in: the client's buffer length; out: the translation's with its zero
    std::vector<char> m_source, m_pattern, m_output;  // 64 KB each
    std::vector<char> m_info;                         // 64 KB: the information sent with a completion
    char m_phrOrg[SRV_PHRASE_BYTES] = {};
    char m_phrTrs[SRV_PHRASE_BYTES] = {};
};

extern DsrvAsyncRequest g_async;

bool CreateTranThread();
// Stops and joins the worker (at process exit).
void DestroyTranThread();
int abortCallback();

int TranslateSimple(long lCltID, long lHint, const char* bstrOrig, const char* bstrPat, long* plLen,
                    std::string& tran, std::string& phOrig, std::string& phTran, long lCmdID);
int GetTranData(long lCltID, long* plLen, std::string& buf);
int IsBusy();
int TranStop(long lCltID);
