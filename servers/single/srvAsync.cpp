// The asynchronous translation of qlnej2A: the request object, its worker and
// the methods that start, collect and stop a translation.
#include "srvAsync.h"

#include <algorithm>
#include <chrono>
#include <cstring>

DsrvAsyncRequest g_async;

namespace {

constexpr uint32_t kWmCommand = 0x0111;
// A stopped or timed-out run leaves the engine at the engine's next poll of its
// callback, well within this.
constexpr std::chrono::milliseconds kLeaveWait{1000};

using Lock = std::lock_guard<std::mutex>;

void copyBounded(std::vector<char>& into, const std::string& s)
{
    if (into.empty())
        return;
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

}  // namespace

void DsrvAsyncRequest::allocate()
{
    m_source.assign(SRV_BUFFER_BYTES, 0);
    m_pattern.assign(SRV_BUFFER_BYTES, 0);
    m_output.assign(SRV_BUFFER_BYTES, 0);
    m_info.assign(SRV_INFO_BYTES, 0);
}

void DsrvAsyncRequest::release()
{
    m_source.clear();
    m_pattern.clear();
    m_output.clear();
    m_info.clear();
}

bool DsrvAsyncRequest::startWorker()
{
    if (m_thread.joinable())
        return true;
    try {
        m_quit = false;
        m_thread = std::thread([this] { run(); });
    } catch (...) {
        return false;
    }
    return true;
}

void DsrvAsyncRequest::stopWorker()
{
    if (!m_thread.joinable())
        return;
    {
        Lock l(m_lock);
        m_stop = m_inEngine;
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int DsrvAsyncRequest::start(int client, const DsrvClientWnd& target, int cmdId, long hint, long length,
                            const std::string& source, const std::string& pattern, const char* phrOrg,
                            const char* phrTrs)
{
    {
        Lock l(m_lock);
        if (m_inEngine)
            return SRV_ERR_BUSY;
        m_busy = true;
        m_client = client;
        m_target = target;
        m_cmdId = cmdId;
        m_result = 0;
        m_hint = int(hint);
        m_length = std::clamp<long>(length, 0, SRV_BUFFER_BYTES);
        copyBounded(m_source, source);
        copyBounded(m_pattern, pattern);
        std::memcpy(m_phrOrg, phrOrg, SRV_PHRASE_BYTES);
        std::memcpy(m_phrTrs, phrTrs, SRV_PHRASE_BYTES);
        if (m_thread.joinable()) {
            m_inEngine = true;
            m_pending = true;
        } else {
            m_stop = false;
            m_busy = false;
            m_result = SRV_ERR_NOTHREAD;
            m_length = 0;
        }
    }
    if (!m_thread.joinable()) {
        postCompletion();
        return SRV_ERR_NOTHREAD;
    }
    m_wake.notify_one();
    return 0;
}

int DsrvAsyncRequest::collect(long* plLen, std::string& buf)
{
    Lock l(m_lock);
    // While the worker is still at it there is nothing to collect yet.
    if (m_inEngine)
        return SRV_ERR_BUSY;
    if (m_result >= 0) {
        const long n = std::clamp<long>(*plLen, 0, std::max<long>(m_length, 0));
        *plLen = n;
        if (long(buf.size()) < n)
            return 0;
        std::memcpy(buf.data(), m_output.data(), size_t(n));
    }
    m_busy = false;
    return m_result;
}

bool DsrvAsyncRequest::abandon(bool expired)
{
    std::unique_lock<std::mutex> l(m_lock);
    if (m_busy && !expired)
        return false;
    m_busy = false;
    return m_left.wait_for(l, kLeaveWait, [this] { return !m_inEngine; });
}

void DsrvAsyncRequest::redirect(int client, const DsrvClientWnd& target)
{
    Lock l(m_lock);
    if (client == m_client)
        m_target = target;
}

void DsrvAsyncRequest::drop()
{
    Lock l(m_lock);
    if (m_busy || m_inEngine)
        m_stop = true;
    m_busy = false;
    m_target = {};
}

bool DsrvAsyncRequest::stop(const DsrvClientWnd& target)
{
    {
        Lock l(m_lock);
        if (m_busy || m_inEngine) {
            m_stop = true;
            return true;
        }
        m_stop = false;
        m_result = SRV_ERR_STOPPED;
        m_length = 0;
        m_target = target;
    }
    postCompletion();
    return false;
}

void DsrvAsyncRequest::reset()
{
    Lock l(m_lock);
    m_busy = false;
    m_stop = false;
}

bool DsrvAsyncRequest::busy() const
{
    Lock l(m_lock);
    return m_busy || m_inEngine;
}

bool DsrvAsyncRequest::inEngine() const
{
    Lock l(m_lock);
    return m_inEngine;
}

bool DsrvAsyncRequest::stopRequested() const
{
    Lock l(m_lock);
    return m_stop;
}

void DsrvAsyncRequest::setSource(const std::string& s)
{
    Lock l(m_lock);
    if (!m_inEngine)
        copyBounded(m_source, s);
}

void DsrvAsyncRequest::setPattern(const std::string& s)
{
    Lock l(m_lock);
    if (!m_inEngine)
        copyBounded(m_pattern, s);
}

bool DsrvAsyncRequest::takeStop()
{
    Lock l(m_lock);
    if (!m_stop)
        return false;
    m_stop = false;
    m_busy = false;
    return true;
}

// Only with the worker outside the engine: the target and the command id are the
// dispatch thread's then.
void DsrvAsyncRequest::postCompletion()
{
    PostClientMessage(m_target, kWmCommand, m_cmdId, 0);
}

// What the registering connection would collect next with GetTranData and GetInfo,
// sent with the completion so that the client need not ask: result, length, the
// translation's bytes, the information's result, its bytes and the translation
// phrases. The worker's result stays for GetTranData; the client still collects it
// (without waiting for the answer), so the busy flag ends as before.
std::vector<platform::Variant> DsrvAsyncRequest::completionData()
{
    using platform::Variant;
    const int len = int(std::clamp<long>(m_length, 0, SRV_BUFFER_BYTES));
    std::vector<Variant> d{Variant::fromInt(m_result), Variant::fromInt(len), Variant::fromBytes({})};
    if (m_result < 0 || m_info.empty() || !validClientId(m_client))
        return d;
    d[COMPLETION_TEXT].s.assign(m_output.data(), size_t(len));
    // As GetInfo is asked: the request's source phrases and an empty area for the
    // translation phrases.
    char org[SRV_PHRASE_BYTES], trs[SRV_PHRASE_BYTES] = {};
    std::memcpy(org, m_phrOrg, sizeof org);
    long infoLen = SRV_INFO_BYTES;
    const int ir = TS_getinfo(m_client, &infoLen, m_info.data(), org, trs);
    d.push_back(Variant::fromInt(ir));
    d.push_back(Variant::fromBytes(ir < 0 ? std::string()
                                          : std::string(m_info.data(),
                                                        size_t(std::clamp<long>(infoLen, 0, SRV_INFO_BYTES)))));
    d.push_back(Variant::fromBytes(std::string(trs, sizeof trs)));
    return d;
}

void DsrvAsyncRequest::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> l(m_lock);
            m_wake.wait(l, [this] { return m_pending || m_quit; });
            if (m_quit)
                return;
            m_pending = false;
        }
        // From here to the hand-back below the request is the worker's alone.
        long len = std::clamp<long>(m_length, 0, SRV_BUFFER_BYTES);
        int r = TS_translate_one(m_client, m_hint, m_source.data(), m_pattern.data(), &len, m_output.data(),
                                 m_phrOrg, m_phrTrs);
        bool toWindow;
        {
            Lock l(m_lock);
            if (m_stop) {
                m_stop = false;
                m_busy = false;
                r = SRV_ERR_STOPPED;
                len = 0;
            }
            m_result = r;
            m_length = len;
            toWindow = !m_target.empty();
        }
        // The information is read while the engine is still the worker's.
        std::vector<platform::Variant> data;
        if (toWindow)
            data = completionData();
        // The window is the client's as it stands now: a SetClientWnd during the
        // translation moved the completion to its new window.
        DsrvClientWnd target;
        int cmdId;
        {
            Lock l(m_lock);
            m_inEngine = false;  // the result is complete from here on
            target = m_target;
            cmdId = m_cmdId;
        }
        m_left.notify_all();
        PostClientMessage(target, kWmCommand, cmdId, 0, data);
    }
}

bool CreateTranThread() { return g_async.startWorker(); }

void DestroyTranThread() { g_async.stopWorker(); }

int abortCallback()
{
    if (int32_t(srvTick() - g_clients.lastActivity) > g_clients.timeOut)
        return 1;
    return g_async.takeStop() ? 2 : 0;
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
    g_async.reset();
    DsrvClient& c = g_clients.slot[lCltID - 1];
    c.savedState = 1;
    c.source = orig;
    c.pattern = pat;
    copyPhrases(c.phrOrg, phOrig);
    copyPhrases(c.phrTrs, phTran);
    g_clients.lastActivity = srvTick();

    if (!c.clientWnd.empty() && lCmdID != 0)
        return g_async.start(int(lCltID), c.clientWnd, int(lCmdID), lHint, *plLen, orig, pat, c.phrOrg, c.phrTrs);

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

int GetTranData(long lCltID, long* plLen, std::string& buf)
{
    if (lCltID != g_clients.currentClient)
        return SRV_NOT_CURRENT;
    return g_async.collect(plLen, buf);
}

int IsBusy() { return g_async.busy() ? 1 : 0; }

int TranStop(long lCltID)
{
    if (lCltID != g_clients.currentClient)
        return SRV_ERR_BUSY;
    if (g_async.stop(g_clients.slot[lCltID - 1].clientWnd))
        return TS_checkowner(int(lCltID));
    return 0;
}
