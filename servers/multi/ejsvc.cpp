// CEjsvc: IEjsvc's methods, the request record handed to the translation thread,
// the watch of the client and the engine's callback.
#include "ejsvc.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr uint32_t kWmCommand = 0x0111;

// Process-wide, as the one object of the process and its engine callback share
// them: the stop flag, the seconds since the watch started and the deadline.
std::atomic<bool> g_stop{false};
// Written by the watch thread at each round, so it moves in steps of the watch period, not every
// second.
std::atomic<int> g_elapsed{0};
std::atomic<int> g_deadline{0};

using Lock = std::lock_guard<std::mutex>;

const char* cstr(const std::string* s) { return s ? s->c_str() : nullptr; }

// Copies n bytes of an answer into a caller's byte string, growing it when it is
// shorter; a copy of nothing leaves it alone.
void putOut(std::string& into, const char* data, size_t n)
{
    if (n == 0)
        return;
    // A longer string is not cut: with 10 bytes there and 4 copied in, bytes 4 to 9 stay as they
    // were.
    if (into.size() < n)
        into.resize(n);
    std::memcpy(into.data(), data, n);
}
void putText(std::string& into, const char* text) { putOut(into, text, std::strlen(text) + 1); }

// A buffer length the client states: refused when negative or beyond the wire's
// largest buffer, instead of sizing an allocation from it.
bool lengthOk(long n, long most = SRV_BUFFER_BYTES) { return n >= 0 && n <= most; }

std::string quoted(const std::string* s) { return s ? '"' + *s + '"' : std::string("(NULL)"); }

std::string phraseText(const DejsvcPhrases& p)
{
    // The phrase array is held as bytes; copying them into 16-bit values avoids reading a char
    // array through a pointer of another type.
    int16_t v[EG_PHRASE_BYTES / 2];
    std::memcpy(v, p.a, sizeof v);
    return printPhrase(v, std::size(v));
}

// One log item list: "a=1, b=2".
struct Items {
    std::string s;
    Items& add(const char* label, const std::string& value)
    {
        if (!s.empty())
            s += ", ";
        s += std::string(label) + "=" + value;
        return *this;
    }
    Items& add(const char* label, long v) { return add(label, std::to_string(v)); }
};

// Opens a descriptor that stands for the process itself and turns readable when it ends, so a
// later process with the same number is not mistaken for it. Gives -1 with errno set where the
// system call is not available.
int pidfdOpen(long pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

// Takes the wire form: a 16-bit count, then three 16-bit values for each phrase. Fewer than 2
// bytes mean no phrases and are accepted; a count that the bytes do not cover, or that goes beyond
// the array's limit, is refused and leaves the array all zero.
bool DejsvcPhrases::load(const std::string& bytes)
{
    std::memset(a, 0, sizeof a);
    if (bytes.size() < 2)
        return true;
    uint16_t count;
    std::memcpy(&count, bytes.data(), 2);
    // A count of 2 gives 7 values, so at least 14 bytes must be there; bytes after them are
    // ignored.
    const size_t values = 3 * size_t(count) + 1;
    if (bytes.size() < 2 * values || values > SRV_M_PHRASE_VALUES)
        return false;
    std::memcpy(a, bytes.data(), 2 * values);
    return true;
}

// The array is also filled by the engine, so the count is clamped to 0 to EG_PHRASE_MAX before it
// sizes a copy.
int DejsvcPhrases::count() const
{
    int16_t c;
    std::memcpy(&c, a, 2);
    return std::clamp<int>(c, 0, EG_PHRASE_MAX);
}

// Gives only the part in use, in the form load takes: 2 phrases make 2 + 12 = 14 bytes, none make
// the 2 bytes of the count.
std::string DejsvcPhrases::bytes() const { return std::string(a, size_t(2 + 6 * count())); }

std::function<int(const std::string&, const std::string&)>& CEjsvc::propertySetter()
{
    // The engine takes no properties of its own: a setting is answered as
    // unsupported, not accepted and dropped.
    static std::function<int(const std::string&, const std::string&)> f = [](const std::string&,
                                                                              const std::string&) {
        return int(SRV_ERR_UNSUPPORTED);
    };
    return f;
}

int& CEjsvc::watchPeriodMs()
{
    static int ms = 10000;
    return ms;
}

// What the watch does once the client is gone. _exit leaves at once, without destructors or exit
// handlers; the destructor of CEjsvc would try to join the very thread that makes this call.
std::function<void()>& CEjsvc::endProcess()
{
    static std::function<void()> f = [] { _exit(0); };
    return f;
}

// Polled by the engine while it works: 0 lets it go on, 1 says that the deadline has passed, 2
// that a stop was asked for. The stop is tested first and wins when both hold.
int CEjsvc::engineCallback()
{
    if (g_stop)
        return 2;
    const int deadline = g_deadline;
    // With a deadline of 25 and watch rounds that put g_elapsed at 20 and then at 30, the answer
    // turns to 1 at 30.
    if (deadline != 0 && g_elapsed >= deadline)
        return 1;
    return 0;
}

CEjsvc::CEjsvc(const std::string& exe) : m_exe(exe), m_iniPath(settingsPathOf(exe))
{
    g_stop = false;
    g_deadline = 0;
    g_elapsed = 0;
    m_tranThread = std::thread([this] { TranThreadProc(); });
    m_timerThread = std::thread([this] { TimerThreadProc(); });
    const std::string logfile = readDebugSetting(m_iniPath, "logfile");
    if (logfile.empty())
        return;
    m_log.open(logfile);
    m_log.line("Log Start\n");
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(this));
    m_log.line(std::string("Create CEjsvc: @") + address + " " + serverId(m_exe, long(getpid())));
    auto threadId = [](const std::thread& t) {
        char text[32];
        std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(const_cast<std::thread&>(t).native_handle()));
        return std::string(text);
    };
    m_log.line("Create TranThread: " + threadId(m_tranThread));
    m_log.line("Create TimerThread: " + threadId(m_timerThread));
}

// The order matters. The watch is stopped and joined first, so that it cannot end the process
// during the release; then the translation thread is told to leave and joined; only then is the
// client's process descriptor closed, which the watch was polling.
CEjsvc::~CEjsvc()
{
    {
        Lock l(m_timerLock);
        // Set under the lock that the watch waits with; otherwise the notice could fall between
        // its test and its wait and be lost for a whole period.
        m_timerEnd = true;
    }
    m_timerStop.notify_all();
    m_timerThread.join();
    {
        Lock l(m_requestLock);
        // A translation under way leaves the engine at its next poll.
        g_stop = true;
        // A request handed over but not yet begun is dropped, as the thread tests m_exit before it
        // takes the record.
        m_exit = true;
    }
    m_requestEvent.notify_all();
    m_tranThread.join();
    {
        Lock l(m_clientLock);
        if (m_clientProcess >= 0)
            ::close(m_clientProcess);
        m_clientProcess = -1;
    }
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(this));
    m_log.line(std::string("Delete CEjsvc: @") + address);
    m_log.line("Log End\n");
    m_log.close();
}

void CEjsvc::setClientConnection(const std::string& connection)
{
    Lock l(m_clientLock);
    m_clientWnd.connection = connection;
}

void CEjsvc::post(int wParam, long lParam, const std::vector<platform::Variant>& data)
{
    // The target is copied under the lock and the message sent outside it, so that a slow bus does
    // not hold up the watch or the calls that need m_clientLock.
    DsrvClientWnd target;
    {
        Lock l(m_clientLock);
        target = m_clientWnd;
    }
    if (target.empty())
        return;
    PostClientMessage(target, kWmCommand, wParam, lParam, data);
    m_log.line("TranThreadProc: PostMessage(" + std::to_string(target.window) + ", WM_COMMAND, "
               + std::to_string(wParam) + ", " + std::to_string(lParam) + ")\n");
}

// Builds what the completion message carries: the result, the text's length and the text; after a
// success also the length of the information, the information and the translation's phrases. It
// must run before m_requested is reset, as eg_getinfo reads the engine's state, which another call
// could change from then on.
std::vector<platform::Variant> CEjsvc::completionData(const DejsvcRequest& r)
{
    using platform::Variant;
    const bool ok = r.result == 0;
    // The length counts the closing NUL: "abc" is announced as 4 and sent as 4 bytes. A failure
    // sends 0 and an empty string.
    std::vector<Variant> d{Variant::fromInt(r.result), Variant::fromInt(ok ? int32_t(r.resultText.size() + 1) : 0),
                           Variant::fromBytes(ok ? r.resultText + '\0' : std::string())};
    if (!ok)
        return d;
    std::string info(SRV_INFO_BYTES, '\0');
    DejsvcPhrases org, trs;
    const int ir = eg_getinfo(info.data(), SRV_INFO_BYTES, org.a, trs.a);
    info.resize(ir < 0 ? 0 : size_t(std::min(ir, int(SRV_INFO_BYTES))));
    d.push_back(Variant::fromInt(ir));
    d.push_back(Variant::fromBytes(std::move(info)));
    d.push_back(Variant::fromBytes(std::string(trs.a, sizeof trs.a)));
    return d;
}

// The loop of the one thread that runs asynchronous requests. It waits for m_requested, runs a
// translation or an initialisation in the engine, resets the flag and posts the completion. While
// the flag is set, the other methods keep off the engine and m_request by asking IsBusy first.
void CEjsvc::TranThreadProc()
{
    for (;;) {
        DejsvcRequest* r = &m_request;
        {
            std::unique_lock<std::mutex> l(m_requestLock);
            m_requestEvent.wait(l, [this] { return m_requested || m_exit; });
            if (m_exit) {
                m_log.line("TranThreadProc: Exit");
                return;
            }
        }
        // From here to the reset below the record is this thread's alone.
        const int wParam = r->cmdId;
        long lParam = 0;
        std::vector<platform::Variant> data;
        if (r->command == DejsvcRequest::TRANSLATE) {
            m_log.line("TranThreadProc: Translate: " + std::to_string(r->hint) + ", \"" + r->text + "\"");
            std::string out(size_t(std::max<long>(r->length, 1)), '\0');
            const int res = eg_translate_one(r->hint, r->text.c_str(), r->hasPattern ? r->pattern.c_str() : nullptr,
                                             r->length, out.data(), r->phrOrg.a, r->phrTrs.a);
            g_deadline = 0;
            g_stop = false;
            r->result = res;
            r->resultText = res == 0 ? std::string(out.c_str()) : std::string();
            data = completionData(*r);
            m_log.line("TranThreadProc: End");
        } else {
            m_log.line("TranThreadProc: Init Start");
            const int res = eg_init2(r->text.c_str(), engineCallback);
            if (res == 0)
                m_initialised = true;
            // For an initialisation the result travels in lParam and no data goes with it; a
            // translation leaves lParam at 0 and puts its result first in the data.
            lParam = res;
            m_log.line("TranThreadProc: Init End: " + std::to_string(res));
        }
        {
            Lock l(m_requestLock);
            // The flag is reset before the post: a client that answers the message at once with
            // GetTranData would otherwise be told that the server is busy.
            m_requested = false;
            if (m_exit)
                continue;  // the release came meanwhile: no post, and the loop ends
        }
        post(wParam, lParam, data);
    }
}

// With a process to watch, that alone decides; the bus connection is looked at only when
// SetProcessID has given none. With neither to go by, the client counts as present.
bool CEjsvc::clientGone()
{
    Lock l(m_clientLock);
    if (m_clientProcess >= 0) {
        pollfd p{m_clientProcess, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            m_log.line("TimerThreadProc: Client (Abnormally) Terminated.\n");
            return true;
        }
        return false;
    }
    // A window lives as long as the connection of the client that named it.
    if (!m_clientWnd.empty() && !m_clientWnd.connection.empty()
        && !platform::clientConnected(QString::fromStdString(m_clientWnd.connection))) {
        m_log.line("TimerThreadProc: Client Window (Abnormally) Closed.\n");
        return true;
    }
    return false;
}

void CEjsvc::TimerThreadProc()
{
    const auto start = std::chrono::steady_clock::now();
    g_elapsed = 0;
    std::unique_lock<std::mutex> l(m_timerLock);
    for (;;) {
        g_elapsed = int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
        // clientGone takes m_clientLock and may ask the bus, so m_timerLock is let go meanwhile;
        // the destructor needs it to set m_timerEnd.
        l.unlock();
        const bool gone = clientGone();
        l.lock();
        // The release may have begun while the lock was free; the client's going must then not end
        // the process.
        if (gone && !m_timerEnd) {
            endProcess()();
            return;
        }
        // True once the release has set m_timerEnd, even in the middle of a period; false when the
        // period ran out, which starts the next round.
        if (m_timerStop.wait_for(l, std::chrono::milliseconds(watchPeriodMs()), [this] { return m_timerEnd; })) {
            m_log.line("TimerThreadProc: Exit");
            return;
        }
    }
}

// Starts the time limit of a call about to enter the engine. m_timeOut holds seconds, so a limit
// of 5 at an elapsed 20 gives 25. An earlier stop is withdrawn, or it would end the new call at
// its first poll.
void CEjsvc::startDeadline()
{
    g_deadline = g_elapsed + m_timeOut;
    g_stop = false;
}

// Run after a timed call returns and also before calls that have no time limit, so that an old
// deadline or stop does not cut them short.
void CEjsvc::clearDeadline()
{
    g_deadline = 0;
    g_stop = false;
}

// Fills the record and raises the flag under one lock, so that the translation thread does not see
// a record half written. Callers must have found the server idle first, as a record in use would
// be overwritten, and fill must not take m_requestLock itself.
void CEjsvc::handOver(const std::function<void()>& fill)
{
    {
        Lock l(m_requestLock);
        fill();
        m_requested = true;
    }
    m_requestEvent.notify_all();
}

// The test at the head of the calls that need the engine: 0 lets the call go on, any other value
// is an error, already logged, for the caller to return. As it asks IsBusy, passing it also clears
// an old stop and deadline.
long CEjsvc::guard(const char* name)
{
    long r = 0;
    if (!m_initialised)
        r = SRV_ERR_NOT_INIT;
    else if (IsBusy())
        r = SRV_ERR_BUSY;
    if (r)
        m_log.line(std::string(name) + "(out): " + std::to_string(r));
    return r;
}

// Not a mere question: when no request is under way, it also withdraws the stop and the deadline
// left from an earlier one. While one runs it leaves them alone, since they belong to that
// request.
long CEjsvc::IsBusy()
{
    Lock l(m_requestLock);
    if (m_requested)
        return 1;
    g_stop = false;
    g_deadline = 0;
    return 0;
}

long CEjsvc::End()
{
    m_log.line("End(in): ");
    // While the translation thread has the engine, it is not ended under it.
    if (IsBusy()) {
        m_log.line("End(out): " + std::to_string(SRV_ERR_BUSY));
        return SRV_ERR_BUSY;
    }
    // The engine is ended only after a successful initialisation, so a second End does nothing
    // more and still answers 0.
    if (m_initialised)
        eg_end();
    m_initialised = false;
    m_log.line("End(out): 0");
    return 0;
}

// Runs a translation in one of two ways: handed to the translation thread, with 0 returned at once
// and the result posted later, or on the spot, with the answer put into tran, phTran and *plLen.
// The checks that come first are the same for both.
long CEjsvc::TranslateSimple(long lHint, const std::string* orig, const std::string* pat, long* plLen,
                             std::string& tran, const std::string& phOrig, std::string& phTran, long lCmdID)
{
    DejsvcPhrases org, trs;
    const bool orgOk = org.load(phOrig), trsOk = trs.load(phTran);
    m_log.line("TranslateSimple(in): "
               + Items()
                     .add("lHint", lHint)
                     .add("*pbstrOrig", quoted(orig))
                     .add("*pbstrPat", quoted(pat))
                     .add("*plLen", *plLen)
                     .add("*pbstrPhOrig", phraseText(org))
                     .add("*pbstrPhTran", phraseText(trs))
                     .add("lCmdID", lCmdID)
                     .s);
    if (long r = guard("TranslateSimple"))
        return r;
    clearDeadline();
    if (!orgOk || !trsOk) {
        m_log.line(std::string("TranslateSimple(out): Invalid Phrase(") + (orgOk ? "Tran" : "Orig") + "): "
                   + std::to_string(SRV_ERR_ARG));
        return SRV_ERR_ARG;
    }
    if (!lengthOk(*plLen) || *plLen == 0) {
        m_log.line("TranslateSimple(out): " + std::to_string(SRV_ERR_ARG));
        return SRV_ERR_ARG;
    }
    bool async;
    {
        Lock l(m_clientLock);
        // A command number alone is not enough: without a client window nobody would get the
        // completion, so the call then runs on the spot.
        async = lCmdID != 0 && !m_clientWnd.empty();
    }
    if (async) {
        // The record gets copies, since the thread works on it after this call has returned. The
        // deadline is started inside as well, under the lock, so that an IsBusy from another
        // thread cannot clear it before the flag is up.
        handOver([&] {
            startDeadline();
            m_request.command = DejsvcRequest::TRANSLATE;
            m_request.hint = lHint;
            m_request.text = orig ? *orig : std::string();
            m_request.hasPattern = pat && !pat->empty();
            m_request.pattern = m_request.hasPattern ? *pat : std::string();
            m_request.length = *plLen;
            m_request.phrOrg = org;
            m_request.phrTrs = trs;
            m_request.cmdId = int(lCmdID);
        });
        m_log.line("TranslateSimple(out): 0: async");
        return 0;
    }
    std::string out(size_t(*plLen), '\0');
    startDeadline();
    const int r = eg_translate_one(lHint, orig ? orig->c_str() : "", pat ? pat->c_str() : nullptr, *plLen,
                                   out.data(), org.a, trs.a);
    clearDeadline();
    if (r == 0) {
        // The text ends at the first NUL, and the length given back counts that NUL: "abc" makes
        // *plLen 4.
        const std::string text = out.c_str();
        putText(tran, text.c_str());
        *plLen = long(text.size()) + 1;
        const std::string ph = trs.bytes();
        putOut(phTran, ph.data(), ph.size());
    }
    m_log.line("TranslateSimple(out): " + std::to_string(r) + ": sync: *pbstrTran=\"" + (r == 0 ? tran.c_str() : "")
               + "\", *pbstrPhTran=" + phraseText(trs));
    return r;
}

// Asks for several solutions, on the calling thread. The engine's count goes out in *plNsol and
// the call itself answers 0, while a negative engine result is returned as it is.
long CEjsvc::Translate(long lMaxSol, long lHint, const std::string* orig, long* plNsol, long* plLen,
                       std::string& tran, std::string& phTran)
{
    m_log.line("Translate(in): " + Items().add("lMaxSol", lMaxSol).add("lHint", lHint).add("*pbstrOrig", quoted(orig))
                                       .add("*plLen", *plLen).s);
    if (long r = guard("Translate"))
        return r;
    if (!lengthOk(*plLen)) {
        m_log.line("Translate(out): " + std::to_string(SRV_ERR_ARG));
        return SRV_ERR_ARG;
    }
    // The engine writes the translation's phrases; nothing of the caller's is read
    // as source phrases.
    DejsvcPhrases phr;
    long n = *plLen;
    std::string out(size_t(n) + 1, '\0');
    startDeadline();
    const int r = eg_translate(lMaxSol, lHint, orig ? orig->c_str() : "", &n, out.data(), phr.a);
    clearDeadline();
    // The engine's length is brought within the caller's room before it sizes the copy: with
    // *plLen at 100, a stated 150 becomes 100.
    n = std::clamp<long>(n, 0, *plLen);
    *plLen = n;
    if (r < 0) {
        m_log.line("Translate(out): " + std::to_string(r));
        return r;
    }
    putOut(tran, out.data(), size_t(n));
    const std::string ph = phr.bytes();
    putOut(phTran, ph.data(), ph.size());
    *plNsol = r;
    m_log.line("Translate(out): 0: *plNsol=" + std::to_string(r) + ", *pbstrTran=\"" + std::string(out.c_str()) + "\"...");
    return 0;
}

long CEjsvc::SetTran(long lSolNo)
{
    return frame("SetTran", "lSolNo=" + std::to_string(lSolNo), [&] { return long(eg_settran(lSolNo)); });
}

long CEjsvc::SetInfo(const std::string* orig, const std::string* tran, long lLen, const std::string& data,
                     const std::string& phOrig, const std::string& phTran)
{
    m_log.line("SetInfo(in): " + Items().add("*pbstrOrig", quoted(orig)).add("*pbstrTran", quoted(tran)).add("lLen", lLen).s);
    if (long r = guard("SetInfo"))
        return r;
    DejsvcPhrases org, trs;
    if (!org.load(phOrig) || !trs.load(phTran)) {
        m_log.line(std::string("SetInfo(out): Invalid Phrase(") + (org.load(phOrig) ? "Tran" : "Orig") + "): "
                   + std::to_string(SRV_ERR_ARG));
        return SRV_ERR_ARG;
    }
    // The engine reads no more information than the caller sent.
    const long len = std::clamp<long>(lLen, 0, long(data.size()));
    startDeadline();
    const long r = eg_setinfo(cstr(orig), cstr(tran), data.data(), len, org.a, trs.a);
    clearDeadline();
    m_log.line("SetInfo(out): " + std::to_string(r));
    return r;
}

long CEjsvc::GetInfo(long* plLen, std::string& data, std::string& phOrig, std::string& phTran)
{
    m_log.line("GetInfo(in): *plLen=" + std::to_string(*plLen));
    if (long r = guard("GetInfo"))
        return r;
    // The limit here is the size of the information, not that of the general buffers, which
    // lengthOk takes by default.
    if (!lengthOk(*plLen, SRV_INFO_BYTES)) {
        m_log.line("GetInfo(out): " + std::to_string(SRV_ERR_ARG));
        return SRV_ERR_ARG;
    }
    clearDeadline();
    std::string buf(size_t(*plLen), '\0');
    DejsvcPhrases org, trs;
    const int r = eg_getinfo(buf.data(), *plLen, org.a, trs.a);
    if (r < 0) {
        m_log.line("GetInfo(out): " + std::to_string(r));
        return r;
    }
    putOut(data, buf.data(), size_t(std::min<long>(r, *plLen)));
    const std::string o = org.bytes(), t = trs.bytes();
    putOut(phOrig, o.data(), o.size());
    putOut(phTran, t.data(), t.size());
    *plLen = r;
    m_log.line("GetInfo(out): 0: *plLen=" + std::to_string(r) + ", *pbstrPhOrig=" + phraseText(org)
               + ", *pbstrPhTran=" + phraseText(trs));
    return 0;
}

long CEjsvc::GetEquiv(long lWhich, long lStart, long* plWordNo, long* plLen, std::string& equiv)
{
    m_log.line("GetEquiv(in): " + Items().add("lWhich", lWhich).add("lStart", lStart).s);
    if (long r = guard("GetEquiv"))
        return r;
    clearDeadline();
    char rec[SRV_EQUIV_BYTES] = {};
    const int r = eg_getequiv(lWhich, lStart, rec);
    if (r >= 0) {
        *plWordNo = r;
        *plLen = SRV_EQUIV_BYTES;
        putOut(equiv, rec, sizeof rec);
        m_log.line("GetEquiv(out): 0: *plWordNo=" + std::to_string(r) + ", *pbstrEquiv=" + printEquiv(rec, sizeof rec));
        // The word number goes out in *plWordNo; the result is 0, as the
        // single-engine server answers.
        return 0;
    }
    m_log.line("GetEquiv(out): " + std::to_string(r));
    return r;
}

namespace {
// GetWord and GetHinShi: a list of *plLen bytes (and 100 to spare) from the engine.
template <class Call>
long listCall(CEjsvcLog& log, const char* name, long* plNcand, long* plLen, std::string& buf, Call call)
{
    if (!lengthOk(*plLen)) {
        log.line(std::string(name) + "(out): " + std::to_string(SRV_ERR_ARG));
        return SRV_ERR_ARG;
    }
    // The buffer is 100 bytes larger than the length the engine is told, and the length it gives
    // back is clamped to the whole buffer: with *plLen at 200, up to 300 bytes can come back, and
    // putOut grows buf to hold them.
    std::string list(size_t(*plLen) + 100, '\0');
    long len = *plLen;
    const int r = call(&len, list.data());
    len = std::clamp<long>(len, 0, long(list.size()));
    *plLen = len;
    if (r < 0) {
        log.line(std::string(name) + "(out): " + std::to_string(r));
        return r;
    }
    *plNcand = r;
    putOut(buf, list.data(), size_t(len));
    log.line(std::string(name) + "(out): 0: *plNcand=" + std::to_string(r) + ", *plLen=" + std::to_string(len) + "...");
    return 0;
}
}  // namespace

long CEjsvc::GetWord(long lWordNo, long* plNcand, long* plLen, std::string& buf, long lMode)
{
    m_log.line("GetWord(in): " + Items().add("lWordNo", lWordNo).add("*plLen", *plLen).add("lMode", lMode).s);
    if (long r = guard("GetWord"))
        return r;
    clearDeadline();
    return listCall(m_log, "GetWord", plNcand, plLen, buf,
                    [&](long* len, char* out) { return eg_getword(lWordNo, len, out, lMode); });
}

long CEjsvc::GetHinShi(long lWordNo, long* plNcand, long* plLen, std::string& buf)
{
    m_log.line("GetHinShi(in): " + Items().add("lWordNo", lWordNo).add("*plLen", *plLen).s);
    if (long r = guard("GetHinShi"))
        return r;
    clearDeadline();
    return listCall(m_log, "GetHinShi", plNcand, plLen, buf,
                    [&](long* len, char* out) { return eg_gethinshi(lWordNo, len, out); });
}

// The common shape of the short calls: log, guard, clear the deadline, run, log. The call is made
// only when guard lets it through, and its result is passed on unchanged.
long CEjsvc::frame(const char* name, const std::string& in, const std::function<long()>& call)
{
    m_log.line(std::string(name) + "(in): " + in);
    if (long r = guard(name))
        return r;
    clearDeadline();
    const long r = call();
    m_log.line(std::string(name) + "(out): " + std::to_string(r));
    return r;
}

long CEjsvc::SetWord(long lWordNo, long lYakuNo)
{
    return frame("SetWord", Items().add("lWordNo", lWordNo).add("lYakuNo", lYakuNo).s, [&] { return long(eg_setword(lWordNo, lYakuNo)); });
}

long CEjsvc::SetHinShi(long lWordNo, long lHinShiNo)
{
    return frame("SetHinShi", Items().add("lWordNo", lWordNo).add("lHinShiNo", lHinShiNo).s, [&] { return long(eg_sethinshi(lWordNo, lHinShiNo)); });
}

long CEjsvc::GetTrnTxt(long* plLen, std::string& buf)
{
    if (long r = guard("GetTrnTxt"))
        return r;
    if (!lengthOk(*plLen))
        return SRV_ERR_ARG;
    clearDeadline();
    std::string text(size_t(*plLen) + 100, '\0');
    const int r = eg_gettrntxt(*plLen, text.data());
    if (r == 0) {
        putText(buf, text.c_str());
        *plLen = long(std::strlen(text.c_str())) + 1;
        m_log.line("GetTrnTxt(out): 0: *pszBuf=\"" + std::string(text.c_str()) + "\"");
    }
    return r;
}

long CEjsvc::CanLearn(long* plResult)
{
    m_log.line("CanLearn(in): ");
    if (long r = guard("CanLearn"))
        return r;
    clearDeadline();
    *plResult = eg_canlearn();
    m_log.line("CanLearn(out): 0: *plResult=" + std::to_string(*plResult));
    return 0;
}

long CEjsvc::SetLearn(long lLearn)
{
    return frame("SetLearn", "lLearn=" + std::to_string(lLearn), [&] { return long(eg_setlearn(lLearn)); });
}

// The list of this server: one leading TAB skipped, every field a kind letter,
// a two-character code and a name; empty or short fields, unknown letters and
// more than 100 fields are errors.
int parseDictListM(const std::string& list, std::vector<EG_DICT_T>& records)
{
    records.clear();
    if (list.empty())
        return SRV_ERR_ARG;
    size_t pos = list[0] == '\t' ? 1 : 0;
    static const char letters[] = "SWUOLMZ";
    while (pos < list.size()) {
        size_t tab = list.find('\t', pos);
        if (tab == std::string::npos)
            tab = list.size();
        const std::string field = list.substr(pos, tab - pos);
        // A TAB at the very end adds no field, as the loop then stops; two in a row give an empty
        // field, which is refused.
        pos = tab + 1;
        if (field.size() < 3 || records.size() == SRV_M_DICT_MAX)
            return SRV_ERR_ARG;
        const char* k = std::strchr(letters, field[0]);
        // strchr also finds the closing NUL of letters, so a field that begins with a NUL byte
        // needs the second test.
        if (!k || !*k)
            return SRV_ERR_ARG;
        EG_DICT_T r;
        std::memset(&r, 0, sizeof r);
        // The letter's place in the list is the kind: "UabMyDict" gives kind 2, the code "ab" and
        // the name "MyDict".
        r.kind = int16_t(k - letters);
        r.code[0] = field[1];
        r.code[1] = field[2];
        // The record was zeroed and its last byte is kept back, so a name that is too long is cut
        // but still ends in a NUL.
        std::strncpy(r.name, field.c_str() + 3, sizeof r.name - 1);
        records.push_back(r);
    }
    return 0;
}

long CEjsvc::SetDictName(const std::string* list)
{
    m_log.line("SetDictName(in): pszNameList=" + quoted(list));
    if (long r = guard("SetDictName"))
        return r;
    clearDeadline();
    std::vector<EG_DICT_T> records;
    long r = list ? parseDictListM(*list, records) : SRV_ERR_ARG;
    // A list without fields, such as a single TAB, is accepted and leaves the engine's
    // dictionaries as they are.
    if (r == 0 && !records.empty())
        r = eg_setdictname(int(records.size()), records.data());
    m_log.line("SetDictName(out): " + std::to_string(r));
    return r;
}

long CEjsvc::SearchUnreg(const std::string* orig, long* plStart, long* plLen, std::string& word)
{
    m_log.line("SearchUnreg(in): " + Items().add("*pbstrOrig", quoted(orig)).add("*plStart", *plStart).s);
    if (long r = guard("SearchUnreg"))
        return r;
    clearDeadline();
    long start = int16_t(*plStart), length = 0;
    char found[EG_WORD_MAX + 1] = {};
    const int r = eg_search_unreg(orig ? orig->c_str() : "", &start, &length, found);
    *plStart = int16_t(start);
    if (r > 0) {
        putText(word, found);
        *plLen = int16_t(length);
    }
    m_log.line("SearchUnreg(out): " + std::to_string(r) + ": *plStart=" + std::to_string(*plStart));
    return r;
}

long CEjsvc::ClearCache()
{
    return frame("ClearCache", "", [] { return long(eg_clear_cache()); });
}

long CEjsvc::ReferDict(const std::string* word, long* plLen, std::string& buf, long lDictSys)
{
    m_log.line("ReferDict(in): lDictSys=" + std::to_string(lDictSys));
    return BrowseDict(word, plLen, buf);
}

long CEjsvc::SetMode(const std::string* mode)
{
    return frame("SetMode", "*pbstrMode=" + quoted(mode), [&] {
        eg_setmode(mode ? mode->c_str() : "");
        return 0L;
    });
}

long CEjsvc::Version(std::string& buf)
{
    m_log.line("Version(in): ");
    if (long r = guard("Version"))
        return r;
    clearDeadline();
    char text[EG_VERSION_MAX + 1] = {};
    const int r = eg_version(text);
    if (r == 0)
        putText(buf, text);
    m_log.line("Version(out): " + std::to_string(r) + (r == 0 ? ": *pszBuf=\"" + std::string(text) + "\"" : ""));
    return r;
}

// A homedir in the debug settings takes the place of the folder the client gives; without one,
// home is left alone.
bool CEjsvc::TestGetAltHomeDir(std::string& home)
{
    const std::string alt = readDebugSetting(m_iniPath, "homedir");
    if (alt.empty())
        return false;
    home = alt;
    m_log.line("TestGetAltHomeDir: homedir=\"" + alt + "\"");
    return true;
}

// Hands each pair from the debug settings to the property setter. Its answers are not looked at,
// so a refused setting does not make Init fail.
void CEjsvc::TestSetProparties()
{
    for (const auto& [key, value] : splitProperties(readDebugSetting(m_iniPath, "property"))) {
        m_log.line("TestSetProparties: \"" + key + "\"=\"" + value + "\"");
        propertySetter()(key, value);
    }
}

long CEjsvc::Init(const std::string* homeDir, long lTimeOut, int32_t hClientWnd, long lCmdID)
{
    m_log.line("Init(in): bstrHomeDir=" + quoted(homeDir) + ", lTimeOut=" + std::to_string(lTimeOut)
               + ", hWnd=" + std::to_string(hClientWnd) + ", lCmdID=" + std::to_string(lCmdID));
    // The engine is the translation thread's while a request runs.
    if (IsBusy()) {
        m_log.line("Init(out): " + std::to_string(SRV_ERR_BUSY));
        return SRV_ERR_BUSY;
    }
    std::string home;
    if (!TestGetAltHomeDir(home))
        home = homeDir ? *homeDir : std::string();
    // Kept in whole seconds, the unit of g_elapsed; the division drops the rest, so a bounded
    // value of 2500 becomes 2.
    m_timeOut = srvBoundedTimeOut(lTimeOut) / 1000;
    {
        Lock l(m_clientLock);
        // Set before the hand-over, as the completion is posted to this window. With a window of
        // 0, a command number still initialises in the background, but nothing is posted.
        m_clientWnd.window = hClientWnd;
    }
    if (lCmdID != 0) {
        handOver([&] {
            m_request.command = DejsvcRequest::INIT;
            m_request.text = home;
            m_request.cmdId = int(lCmdID);
        });
        m_log.line("Init(out): 0 async");
        return 0;
    }
    const int r = eg_init2(home.c_str(), engineCallback);
    if (r == 0)
        m_initialised = true;
    TestSetProparties();
    m_log.line("Init(out): " + std::to_string(r) + " sync");
    return r;
}

// Has no guard, since it is meant for the time when the server is busy and guard would refuse it
// then. It only raises the flag and returns; the engine learns of it when it next calls
// engineCallback.
long CEjsvc::TranStop()
{
    m_log.line("TranStop(in): ");
    g_stop = true;
    m_log.line("TranStop(out): 0");
    return 0;
}

long CEjsvc::GetTranData(std::string& buf)
{
    m_log.line("GetTranData(in): ");
    if (long r = guard("GetTranData")) {
        // A refused call still hands back a string, a single NUL, in place of the caller's old
        // bytes.
        buf.assign(1, '\0');
        return r;
    }
    // Not busy: the record is this thread's again.
    const long r = m_request.result;
    buf.assign(m_request.resultText.c_str(), m_request.resultText.size() + 1);
    clearDeadline();
    m_log.line("GetTranData(out): " + std::to_string(r) + ": *pszBuf=\"" + m_request.resultText + "\"");
    return r;
}

long CEjsvc::GetDicKind(const std::string* path)
{
    return frame("GetDicKind", "bstrPath=" + quoted(path),
                      [&] { return long(eg_get_dic_kind(path ? path->c_str() : "")); });
}

// Exchanges the ids: the new one is taken and the former goes back in *phWnd, so that a caller can
// restore it later. The connection is not touched.
long CEjsvc::SetClientWnd(int32_t* phWnd)
{
    m_log.line("SetClientWnd(in): " + std::to_string(*phWnd));
    Lock l(m_clientLock);
    std::swap(m_clientWnd.window, *phWnd);
    return 0;
}

long CEjsvc::SetDictDesc(const std::string* file, const std::string* desc)
{
    return frame("SetDictDesc", Items().add("bstrFile", quoted(file)).add("*pbstrDesc", quoted(desc)).s, [&] { return long(eg_setdictdesc(cstr(file), cstr(desc))); });
}

long CEjsvc::GetDictDesc(const std::string* file, long lSize, std::string& desc)
{
    m_log.line("GetDictDesc(in): " + Items().add("bstrFile", quoted(file)).add("lSize", lSize).s);
    if (long r = guard("GetDictDesc"))
        return r;
    if (!lengthOk(lSize) || lSize == 0)
        return SRV_ERR_ARG;
    clearDeadline();
    std::string buf(size_t(lSize) + 1, '\0');
    const int r = eg_getdictdesc(cstr(file), lSize, buf.data());
    if (r >= 0)
        putText(desc, buf.c_str());
    m_log.line("GetDictDesc(out): " + std::to_string(r));
    return r;
}

long CEjsvc::SetYakuMode(const std::string* word, const std::string* pos, const std::string* note,
                         const std::string* trn)
{
    return frame("SetYakuMode",
                      Items().add("pszWord", quoted(word)).add("pszPos", quoted(pos)).add("pszNote", quoted(note))
                          .add("pszTrn", quoted(trn)).s, [&] {
                          eg_setyakumode(cstr(word), cstr(pos), cstr(note), cstr(trn));
                          return 0L;
                      });
}

long CEjsvc::BrowseDict(const std::string* word, long* plLen, std::string& buf)
{
    m_log.line("BrowseDict(in): " + Items().add("*pbstrWord", quoted(word)).add("*plLen", *plLen).s);
    if (long r = guard("BrowseDict"))
        return r;
    if (!lengthOk(*plLen))
        return SRV_ERR_ARG;
    clearDeadline();
    std::string out(size_t(*plLen) + 100, '\0');
    long len = *plLen;
    const int r = eg_referdict(word ? word->c_str() : "", &len, out.data(), 0);
    len = std::clamp<long>(len, 0, long(out.size()));
    *plLen = len;
    if (r >= 0)
        putOut(buf, out.data(), size_t(len));
    m_log.line("BrowseDict(out): " + std::to_string(r));
    return r;
}

// Has no guard: it does not touch the engine, so it answers before Init and during a translation
// too.
void CEjsvc::GetServerID(std::string& id)
{
    const std::string text = serverId(m_exe, long(getpid()));
    putText(id, text.c_str());
}

long CEjsvc::GetAllEquiv(long* plSize, std::string& equiv)
{
    const std::string in = "*plSize=" + std::to_string(*plSize);
    // A bad size is refused through frame as well, so that it is logged and an uninitialised or
    // busy server is reported first.
    if (*plSize < 0 || *plSize > SRV_ALL_EQUIV_MAX)
        return frame("GetAllEquiv", in, [] { return long(SRV_ERR_ARG); });
    return frame("GetAllEquiv", in, [&] {
        long count = *plSize;
        std::vector<char> out(size_t(count) * SRV_ALL_EQUIV_BYTES + 1);
        const int r = eg_getallequiv(&count, out.data());
        *plSize = count;
        if (r == 0)
            putOut(equiv, out.data(), size_t(count) * SRV_ALL_EQUIV_BYTES);
        return long(r);
    });
}

long CEjsvc::GuessAllEquiv(const std::string* orig, const std::string* tran, const std::string* data, long lDataSize,
                           const std::string* ids, long lOption, long* plSize, std::string& equiv)
{
    const std::string in = Items().add("*pbstrOrig", quoted(orig)).add("lDataSize", lDataSize)
                               .add("bstrDicIDs", quoted(ids)).add("*plSize", *plSize).s;
    // The stated size may not exceed the bytes really sent, as the engine is given lDataSize as
    // the length of data; null data goes only with a size of 0.
    if (*plSize < 0 || *plSize > SRV_ALL_EQUIV_MAX || lDataSize < 0 || lDataSize > SRV_INFO_BYTES
        || (lDataSize > 0 && (!data || long(data->size()) < lDataSize)))
        return frame("GuessAllEquiv", in, [] { return long(SRV_ERR_ARG); });
    return frame("GuessAllEquiv", in, [&] {
        long count = *plSize;
        std::vector<char> out(size_t(count) * SRV_ALL_EQUIV_BYTES + 1);
        const int r = eg_guess_allequiv(cstr(orig), cstr(tran), lDataSize > 0 ? data->data() : nullptr, lDataSize,
                                        cstr(ids), lOption, &count, out.data());
        *plSize = count;
        if (r == 0)
            putOut(equiv, out.data(), size_t(count) * SRV_ALL_EQUIV_BYTES);
        return long(r);
    });
}

long CEjsvc::SentSearchDict(const std::string* orig, const std::string* ids, long lOption, long* plSize,
                            std::string& buf, long* plESize, std::string& equiv)
{
    const std::string in = Items().add("*pbstrOrig", quoted(orig)).add("bstrDicIDs", quoted(ids))
                               .add("*plSize", *plSize).add("*plESize", *plESize).s;
    // Two units meet here: *plSize is bytes of text and *plESize a number of records, so each has
    // its own limit.
    if (!lengthOk(*plSize) || *plESize < 0 || *plESize > SRV_ALL_EQUIV_MAX)
        return frame("SentSearchDict", in, [] { return long(SRV_ERR_ARG); });
    return frame("SentSearchDict", in, [&] {
        long size = *plSize, count = *plESize;
        std::vector<char> text(size_t(size) + 1), out(size_t(count) * SRV_ALL_EQUIV_BYTES + 1);
        const int r = eg_sent_search_dict(cstr(orig), cstr(ids), lOption, &size, text.data(), &count, out.data());
        *plSize = size;
        *plESize = count;
        if (r == 0) {
            putOut(buf, text.data(), size_t(size));
            putOut(equiv, out.data(), size_t(count) * SRV_ALL_EQUIV_BYTES);
        }
        return long(r);
    });
}

long CEjsvc::SetProcessID(long lPID)
{
    m_log.line("SetProcessID(in): lPID=" + std::to_string(lPID));
    const int fd = lPID > 0 ? pidfdOpen(lPID) : -1;
    {
        Lock l(m_clientLock);
        // The old descriptor is closed only when the new one is open, so a failed call keeps the
        // former watch.
        if (fd >= 0 && m_clientProcess >= 0)
            ::close(m_clientProcess);
        if (fd >= 0)
            m_clientProcess = fd;
    }
    const long r = fd >= 0 ? 0 : -1;
    m_log.line("SetProcessID(out): " + std::to_string(r));
    return r;
}

long CEjsvc::SetProperty(const std::string& key, const std::string& value)
{
    return frame("SetProperty", Items().add("*pbstrKey", '"' + key + '"').add("*pbstrValue", '"' + value + '"').s, [&] { return long(propertySetter()(key, value)); });
}

// Logs the name and answers 0 without asking guard, so it succeeds in any state of the server.
long CEjsvc::Stub(const char* name)
{
    m_log.line(std::string(name) + "(in): ");
    return 0;
}
