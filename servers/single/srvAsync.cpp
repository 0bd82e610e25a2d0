// qlnej2A's asynchronous translation: the worker thread and the calls that start, collect and stop it.
#include "srvAsync.h"

#include <algorithm>
#include <chrono>
#include <cstring>

DsrvAsyncRequest g_async;

namespace {

constexpr uint32_t kWmCommand = 0x0111;

// The wake-up of the worker: an event in place of resume and suspend counts.
struct Worker {
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    bool pending = false;
    bool quit = false;
    bool running = false;
} g_worker;

void copyBounded(std::vector<char>& into, const std::string& s)
{
    const size_t n = std::min(s.size(), into.size() - 1);
    std::memcpy(into.data(), s.data(), n);
    into[n] = 0;
}

// First 200 bytes of a client's phrase string; a shorter one whole, the rest zero.
void copyPhrases(char* into, const std::string& s)
{
    std::memset(into, 0, SRV_PHRASE_BYTES);
    std::memcpy(into, s.data(), std::min<size_t>(s.size(), SRV_PHRASE_BYTES));
}

void postCompletion()
{
    PostClientMessage(g_async.target, kWmCommand, g_clients.asyncCmdId, 0);
}

// What the registering connection would collect next with GetTranData and GetInfo,
// sent with the completion so that the client need not ask: result, length, the
// translation's bytes, the information's result, its bytes and the translation
// phrases. The worker's result stays for GetTranData; the client still collects it
// (without waiting for the answer), so the busy flag ends as before.
std::vector<platform::Variant> completionData(int client)
{
    using platform::Variant;
    const int r = g_async.result;
    const int len = std::clamp<int>(g_async.length, 0, SRV_BUFFER_BYTES);
    std::vector<Variant> d{Variant::fromInt(r), Variant::fromInt(len), Variant::fromBytes({})};
    if (r < 0 || g_async.info.empty() || !validClientId(client))
        return d;
    d[2].s.assign(g_async.output.data(), size_t(len));
    // As GetInfo is asked: the client's source phrases of the request and an empty
    // area for the translation phrases.
    char org[SRV_PHRASE_BYTES], trs[SRV_PHRASE_BYTES] = {};
    std::memcpy(org, g_clients.slot[client - 1].phrOrg, sizeof org);
    long infoLen = SRV_INFO_BYTES;
    const int ir = TS_getinfo(client, &infoLen, g_async.info.data(), org, trs);
    d.push_back(Variant::fromInt(ir));
    d.push_back(Variant::fromBytes(ir < 0 ? std::string()
                                          : std::string(g_async.info.data(),
                                                        size_t(std::clamp<long>(infoLen, 0, SRV_INFO_BYTES)))));
    d.push_back(Variant::fromBytes(std::string(trs, sizeof trs)));
    return d;
}

void TranThread()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(g_worker.m);
            g_worker.cv.wait(lock, [] { return g_worker.pending || g_worker.quit; });
            if (g_worker.quit)
                return;
            g_worker.pending = false;
        }
        g_clients.lastActivity = srvTick();
        long len = std::clamp<long>(g_async.length, 0, SRV_BUFFER_BYTES);
        int r = TS_translate_one(g_clients.currentClient, g_async.hint, g_async.source.data(), g_async.pattern.data(),
                                 &len, g_async.output.data(), g_async.phrOrg, g_async.phrTrs);
        g_async.length = int(len);
        g_async.result = r;
        if (g_clients.stopRequest) {
            g_clients.stopRequest = 0;
            g_clients.busy = 0;
            g_async.result = SRV_ERR_STOPPED;
            g_async.length = 0;
        }
        // The information is read while the engine is still the worker's.
        std::vector<platform::Variant> data;
        if (!g_async.target.empty())
            data = completionData(g_clients.currentClient);
        g_async.inEngine = 0;  // the result is complete from here on
        PostClientMessage(g_async.target, kWmCommand, g_clients.asyncCmdId, 0, data);
    }
}

}  // namespace

void DsrvAsyncRequest::allocate()
{
    source.assign(SRV_BUFFER_BYTES, 0);
    pattern.assign(SRV_BUFFER_BYTES, 0);
    output.assign(SRV_BUFFER_BYTES, 0);
    info.assign(SRV_INFO_BYTES, 0);
}

void DsrvAsyncRequest::release()
{
    source.clear();
    pattern.clear();
    output.clear();
    info.clear();
}

void DsrvAsyncRequest::setSource(const std::string& s)
{
    if (!source.empty())
        copyBounded(source, s);
}

void DsrvAsyncRequest::setPattern(const std::string& s)
{
    if (!pattern.empty())
        copyBounded(pattern, s);
}

bool CreateTranThread()
{
    if (g_worker.running)
        return true;
    try {
        g_worker.quit = false;
        g_worker.thread = std::thread(TranThread);
        g_worker.running = true;
    } catch (...) {
        return false;
    }
    return true;
}

void DestroyTranThread()
{
    if (!g_worker.running)
        return;
    g_clients.stopRequest = 1;
    {
        std::lock_guard<std::mutex> lock(g_worker.m);
        g_worker.quit = true;
    }
    g_worker.cv.notify_one();
    g_worker.thread.join();
    g_worker.running = false;
}

int abortCallback()
{
    if (int32_t(srvTick() - g_clients.lastActivity) > g_clients.timeOut)
        return 1;
    if (g_clients.stopRequest) {
        g_clients.stopRequest = 0;
        g_clients.busy = 0;
        return 2;
    }
    return 0;
}

int TranslateSimple(long lCltID, long lHint, const char* bstrOrig, const char* bstrPat, long* plLen,
                    std::string& tran, std::string& phOrig, std::string& phTran, long lCmdID)
{
    if (int r = SwitchClient(int(lCltID)))
        return r;
    const std::string orig = bstrOrig ? bstrOrig : "";
    const std::string pat = bstrPat ? bstrPat : "";
    // The request block holds 65535 bytes and a zero; a longer text is refused
    // rather than cut.
    if (orig.size() >= SRV_BUFFER_BYTES || pat.size() >= SRV_BUFFER_BYTES)
        return SRV_ERR_ARG;
    g_clients.stopRequest = 0;
    DsrvClient& c = g_clients.slot[lCltID - 1];
    c.savedState = 1;
    c.source = orig;
    c.pattern = pat;
    copyPhrases(c.phrOrg, phOrig);
    copyPhrases(c.phrTrs, phTran);

    if (c.clientWnd.empty() || lCmdID == 0) {
        g_clients.lastActivity = srvTick();
        // The engine writes into the caller's strings, never past their size.
        long cap = std::min<long>(*plLen, long(tran.size()));
        if (cap <= 0)
            return SRV_ERR_ARG;
        char org[SRV_PHRASE_BYTES], trs[SRV_PHRASE_BYTES];
        std::memcpy(org, c.phrOrg, sizeof org);
        std::memcpy(trs, c.phrTrs, sizeof trs);
        int r = TS_translate_one(int(lCltID), lHint, orig.c_str(), pat.c_str(), &cap, tran.data(), org, trs);
        *plLen = cap;
        std::memcpy(phOrig.data(), org, std::min(phOrig.size(), sizeof org));
        std::memcpy(phTran.data(), trs, std::min(phTran.size(), sizeof trs));
        return r;
    }

    g_clients.busy = 1;
    g_async.length = int(std::clamp<long>(*plLen, 0, SRV_BUFFER_BYTES));
    g_async.hint = int(lHint);
    g_clients.asyncCmdId = int(lCmdID);
    g_async.result = 0;
    g_async.target = c.clientWnd;
    copyBounded(g_async.source, orig);
    copyBounded(g_async.pattern, pat);
    std::memcpy(g_async.phrOrg, c.phrOrg, SRV_PHRASE_BYTES);
    std::memcpy(g_async.phrTrs, c.phrTrs, SRV_PHRASE_BYTES);

    if (g_worker.running) {
        g_async.inEngine = 1;
        {
            std::lock_guard<std::mutex> lock(g_worker.m);
            g_worker.pending = true;
        }
        g_worker.cv.notify_one();
        return 0;
    }
    g_clients.stopRequest = 0;
    g_clients.busy = 0;
    g_async.result = SRV_ERR_NOTHREAD;
    g_async.length = 0;
    postCompletion();
    return SRV_ERR_NOTHREAD;
}

int GetTranData(long lCltID, long* plLen, std::string& buf)
{
    if (lCltID != g_clients.currentClient)
        return 1;
    // While the worker is still at it there is nothing to collect yet.
    if (g_async.inEngine)
        return SRV_ERR_BUSY;
    if (g_async.result >= 0) {
        long n = *plLen;
        if (n >= g_async.length)
            n = g_async.length;
        if (n < 0)
            n = 0;
        *plLen = n;
        if (long(buf.size()) < n)
            return 0;
        std::memcpy(buf.data(), g_async.output.data(), size_t(n));
    }
    g_clients.busy = 0;
    return g_async.result;
}

int IsBusy() { return g_clients.busy ? 1 : 0; }

int TranStop(long lCltID)
{
    if (lCltID != g_clients.currentClient)
        return SRV_ERR_BUSY;
    if (g_clients.busy) {
        g_clients.stopRequest = 1;
        return TS_checkowner(int(lCltID));
    }
    g_clients.stopRequest = 0;
    g_async.result = SRV_ERR_STOPPED;
    g_async.length = 0;
    g_async.target = g_clients.slot[lCltID - 1].clientWnd;
    postCompletion();
    return 0;
}
