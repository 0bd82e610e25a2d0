// Asynchronous translation of qlnej2A: one worker thread translates the current
// client's sentence and posts the completion to that client's window.
#pragma once

#include "srvClients.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum { SRV_BUFFER_BYTES = 65536 };

struct DsrvAsyncRequest {
    std::atomic<int> result{0};
    std::atomic<int> hint{0};
    std::atomic<int> length{0};
    std::vector<char> source, pattern, output;  // 64 KB each
    std::vector<char> info;                     // 64 KB: the information sent with a completion
    char phrOrg[SRV_PHRASE_BYTES] = {};
    char phrTrs[SRV_PHRASE_BYTES] = {};
    DsrvClientWnd target;             // the window the completion goes to
    std::atomic<int> inEngine{0};     // the worker is inside the engine

    void allocate();
    void release();
    void setSource(const std::string& s);
    void setPattern(const std::string& s);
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
