// Connections to the engine servers over the session bus. Each window gets a
// window id of this process; the server knows the window only by that id and by
// this connection, and a window message is accepted only from the server the
// window is connected to.
#include "engineAccess.h"
#include "engineTermStep.h"

#include "platform/automation.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using platform::CallStatus;
using platform::Variant;


namespace {

constexpr UINT kWmCommand = WM_COMMAND;

// Buffers of the client's own choosing; the wire's fixed sizes are the servers'.
// The term requests' first buffers hold the hits of a usual sentence (a larger
// answer is asked for again with the sizes the server gives): each travels to the
// server and back with every sentence of a term extraction. 10,000 sentences
// through qlnej2A (bench/termExtract, load 1.2-1.4, six runs each, median):
// 8,192 bytes and 64 entries 7.8 s, 1,024 and 16 entries 5.4 s.
enum { INFO_FIRST_BYTES = 8192, LIST_BYTES = 4096, WORD_BYTES = 256, TERM_TEXT_BYTES = 1024, TERM_ENTRIES = 16 };

CengineAccessManage::Poster& poster()
{
    static CengineAccessManage::Poster p;
    return p;
}

void post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (poster())
        poster()(hwnd, msg, wp, lp);
    else
        PostMessageA(hwnd, msg, wp, lp);
}

Variant L(long v) { return Variant::fromInt(int32_t(v)); }
// Texts go to our own servers as their CP932 bytes: no conversion on either side,
// and every byte arrives as it was.
Variant S(const std::string& s) { return Variant::fromBytes(s); }
Variant B(size_t n, const std::string& init = {})
{
    std::string b(n, '\0');
    std::memcpy(b.data(), init.data(), std::min(n, init.size()));
    return Variant::fromBytes(std::move(b));
}

// Phrase array bytes up to their count (2 + 6 count), within what was given.
std::string phraseBytes(const std::string& area)
{
    if (area.size() < 2)
        return std::string(2, '\0');
    int16_t count;
    std::memcpy(&count, area.data(), 2);
    const size_t n = std::min(area.size(), size_t(2 + 6 * std::clamp<int>(count, 0, 32)));
    return area.substr(0, n);
}

}  // namespace

struct CengineAccessManage::Server {
    std::string progId;
    platform::AutomationProxy proxy;
    bool alive = false;
    bool own = false;  // a process of one window's own (multi-server mode)
};

class CengineAccessSingle;

struct CengineAccessManage::Connection {
    CengineAccessManage* manage = nullptr;
    Server* server = nullptr;
    HWND hwnd = nullptr;
    int windowId = 0;
    int clientId = 0;
    int direction = 0;
    BOOL action = FALSE, activate = FALSE;
    bool error = false;
    UINT pendingCmd = 0;  // command id of an asynchronous translation under way
    // What the server sent with the completion of the last asynchronous translation
    // (result, length, text, information result, information, translation
    // phrases); request 10 answers from it when no other request came between.
    std::vector<Variant> delivered;
    std::string phrOrg;   // source phrases of the last translation
    // The engine's current sentence as this window sent it, and the source text of
    // each word an equivalent request named in it: a word number is all a release
    // of learning gets, and the engine releases a word by its text.
    std::string sentence;
    std::map<int, std::string> words;
    std::unique_ptr<CengineAccessSingle> access;
};

namespace {

std::map<int, CengineAccessManage::Connection*>& windows()
{
    static std::map<int, CengineAccessManage::Connection*> w;
    return w;
}

int nextWindowId()
{
    static int next = 0;
    return ++next;
}

// Window messages from the servers: only from the server the window is connected to.
void receive(const QString& sender, int32_t window, uint32_t msg, int64_t wp, int64_t lp,
             const std::vector<Variant>& data)
{
    auto it = windows().find(window);
    if (it == windows().end())
        return;
    CengineAccessManage::Connection* c = it->second;
    if (!c->server || !c->server->proxy.isServer(sender))
        return;
    if (msg == kWmCommand && c->pendingCmd && UINT(wp) == c->pendingCmd) {
        c->pendingCmd = 0;
        const bool whole = data.size() == COMPLETION_FIELDS
                           || (data.size() == COMPLETION_FAILED_FIELDS && data[COMPLETION_RESULT].toInt() < 0);
        c->delivered = whole ? data : std::vector<Variant>();
    }
    post(c->hwnd, msg, WPARAM(wp), LPARAM(lp));
}

}  // namespace

// The connection of a window to qlnej2A.
class CengineAccessSingle : public CengineAccessBase {
public:
    explicit CengineAccessSingle(CengineAccessManage::Connection* c, int timeOut) : m_c(c), m_timeOut(timeOut) {}
    int GetEngineType() const override
    {
        return m_c->server && m_c->server->own ? ENGINE_TYPE_MULTI : ENGINE_TYPE_SINGLE;
    }
    BOOL Request(int type, CengineAccessParam* param) override;

    // One dispatch call; false with the result code set on any failure.
    bool call(int dispid, std::vector<Variant>& args, long* result, const std::function<void()>& meanwhile = {})
    {
        if (m_c->error || !m_c->server || !m_c->server->alive) {
            m_resultCode = ENGINE_ERR_NO_SERVER;
            return false;
        }
        Variant r;
        switch (m_c->server->proxy.invoke(dispid, args, &r, m_timeOut, nullptr, meanwhile)) {
        case CallStatus::Ok:
            *result = r.toInt();
            return true;
        case CallStatus::NoServer:
            m_c->error = true;
            m_resultCode = ENGINE_ERR_NO_SERVER;
            return false;
        case CallStatus::Timeout:
            m_resultCode = ENGINE_ERR_TIMEOUT;
            return false;
        default:
            m_resultCode = ENGINE_ERR_BAD_REQUEST;
            return false;
        }
    }
    // A call whose server result must be 0 or positive.
    bool ok(int dispid, std::vector<Variant>& args, long* result = nullptr, const std::function<void()>& meanwhile = {})
    {
        long r = 0;
        if (!call(dispid, args, &r, meanwhile))
            return false;
        if (result)
            *result = r;
        if (r < 0) {
            m_resultCode = int(r);
            return false;
        }
        m_resultCode = 0;
        return true;
    }
    bool fetchInfo(CengineAccessParam* p)
    {
        // Most sentences' information fits a small buffer; the whole 64 KB is sent
        // only when the engine reports that it does not.
        std::vector<Variant> a;
        for (long size : {long(INFO_FIRST_BYTES), long(SRV_INFO_BYTES)}) {
            a = {L(m_c->clientId), L(size), B(size_t(size)), B(SRV_PHRASE_BYTES, m_c->phrOrg), B(SRV_PHRASE_BYTES)};
            long r = 0;
            if (!call(DISP_GET_INFO, a, &r))
                return false;
            if (r >= 0)
                break;
            if (r != SRV_ERR_SPACE || size == SRV_INFO_BYTES) {
                m_resultCode = int(r);
                return false;
            }
        }
        takeInfo(p, a);
        return true;
    }
    static void takeInfo(CengineAccessParam* p, const std::vector<Variant>& a)
    {
        const long len = std::clamp<long>(a[1].toInt(), 0, long(a[2].s.size()));
        p->m_info = a[2].s.substr(0, size_t(len));
        p->m_phrTrs = phraseBytes(a[4].s);
    }
    // Request 10 from what came with the completion: the same answer as GetTranData
    // and GetInfo give, without waiting for the server. The server still gets the
    // GetTranData, which ends its busy state as before and goes ahead of any later
    // request on the same connection.
    BOOL takeDelivered(CengineAccessParam* p, const std::vector<Variant>& d, long size)
    {
        m_c->server->proxy.post(DISP_GET_TRAN_DATA, {L(m_c->clientId), L(0), B(0)});
        const long r = d[COMPLETION_RESULT].toInt();
        if (r < 0 || r == SRV_NOT_CURRENT) {
            m_resultCode = r == SRV_NOT_CURRENT ? SRV_ERR_BUSY : int(r);
            return FALSE;
        }
        const long len = std::clamp<long>(d[COMPLETION_LENGTH].toInt(), 0, size);
        p->m_text = d[COMPLETION_TEXT].s.substr(0, size_t(len)).c_str();
        if (d[COMPLETION_INFO_RESULT].toInt() < 0) {
            m_resultCode = d[COMPLETION_INFO_RESULT].toInt();
            return FALSE;
        }
        p->m_info = d[COMPLETION_INFO].s;
        p->m_phrTrs = phraseBytes(d[COMPLETION_PHRASES].s);
        return TRUE;
    }
    void newSentence(const std::string& source)
    {
        m_c->sentence = source;
        m_c->words.clear();
    }
    // The word's source text from its equivalent record: the first source range.
    void rememberWord(int wordNo, const std::string& block)
    {
        uint16_t head[4];
        if (block.size() < sizeof head)
            return;
        std::memcpy(head, block.data(), sizeof head);  // nSrc, nTrs, start, length
        if (head[0] == 0 || head[2] >= m_c->sentence.size())
            return;
        m_c->words[wordNo] = m_c->sentence.substr(head[2], head[3]);
    }
    bool callAll(std::vector<platform::AutomationProxy::Call>& calls)
    {
        if (m_c->error || !m_c->server || !m_c->server->alive) {
            m_resultCode = ENGINE_ERR_NO_SERVER;
            return false;
        }
        m_c->server->proxy.invokeAll(calls, m_timeOut);
        for (const auto& c : calls)
            if (c.status != CallStatus::Ok) {
                if (c.status == CallStatus::NoServer)
                    m_c->error = true;
                m_resultCode = c.status == CallStatus::NoServer ? ENGINE_ERR_NO_SERVER
                               : c.status == CallStatus::Timeout ? ENGINE_ERR_TIMEOUT
                                                                 : ENGINE_ERR_BAD_REQUEST;
                return false;
            }
        return true;
    }
    bool fetchText(CengineAccessParam* p)
    {
        std::vector<Variant> a{L(m_c->clientId), L(SRV_BUFFER_BYTES), B(SRV_BUFFER_BYTES)};
        if (!ok(DISP_GET_TRN_TXT, a))
            return false;
        p->m_text = a[2].s.c_str();
        return true;
    }
    bool fetchList(int dispid, CengineAccessParam* p)
    {
        std::vector<Variant> a{L(m_c->clientId), L(p->m_word), L(0), L(LIST_BYTES), B(LIST_BYTES)};
        if (dispid == DISP_GET_WORD)
            a.push_back(L(p->m_wordMode));
        if (!ok(dispid, a))
            return false;
        p->m_words.FromBuffer(a[4].s.data(), a[4].s.size());
        return true;
    }

    // Requests 33 and 34. A window's own server takes no client id with them.
    // An answer that does not fit is asked for again once with the sizes the
    // server gave, within the wire's limits.
    bool termSearch(int type, CengineAccessParam* p)
    {
        const bool guess = type == eRequestTypeGuessAllEquiv;
        long textBytes = TERM_TEXT_BYTES, entries = TERM_ENTRIES;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::vector<Variant> a = termArgs(guess, p, textBytes, entries);
            long r = 0;
            if (!call(guess ? DISP_GUESS_ALL_EQUIV : DISP_SENT_SEARCH_DICT, a, &r))
                return false;
            long needText = 0, needEntries = 0;
            const int taken = takeTerms(guess, p, a, r, entries, &needText, &needEntries);
            if (taken != 0)
                return taken > 0;
            if (attempt == 1 || needText > SRV_BUFFER_BYTES || needEntries > SRV_ALL_EQUIV_MAX || needEntries < 0)
                break;
            textBytes = std::max(textBytes, needText);
            entries = std::max(entries, needEntries);
        }
        m_resultCode = SRV_ERR_SPACE;
        return false;
    }
    std::vector<Variant> termArgs(bool guess, const CengineAccessParam* p, long textBytes, long entries) const
    {
        std::vector<Variant> a;
        if (!(m_c->server && m_c->server->own))
            a.push_back(L(m_c->clientId));
        if (guess) {
            const std::string& info = p->m_equivInfo;
            for (Variant v : {S(p->m_equivSource), S(p->m_equivTrans), B(std::max<size_t>(info.size(), 1), info),
                              L(long(info.size())), S(p->m_termIds), L(p->m_termFlag), L(entries),
                              B(size_t(entries) * SRV_ALL_EQUIV_BYTES)})
                a.push_back(std::move(v));
        } else {
            for (Variant v : {S(p->m_source), S(p->m_termIds), L(p->m_termFlag), L(textBytes), B(size_t(textBytes)),
                              L(entries), B(size_t(entries) * SRV_ALL_EQUIV_BYTES)})
                a.push_back(std::move(v));
        }
        return a;
    }
    // The answer r to termArgs' call: 1 taken into p, -1 a failure (the
    // result code set), 0 it did not fit (the sizes it needs in need*).
    int takeTerms(bool guess, CengineAccessParam* p, const std::vector<Variant>& a, long r, long entries,
                  long* needText, long* needEntries)
    {
        const size_t base = m_c->server && m_c->server->own ? 0 : 1;
        const size_t countAt = base + (guess ? 6 : 5);
        if (r == SRV_ERR_SPACE) {
            *needText = guess ? 0 : a[base + 3].toInt();
            *needEntries = a[countAt].toInt();
            return 0;
        }
        if (r < 0) {
            m_resultCode = int(r);
            return -1;
        }
        const long count = std::clamp<long>(a[countAt].toInt(), 0, entries);
        p->m_equivArray = a[countAt + 1].s.substr(0, size_t(count) * SRV_ALL_EQUIV_BYTES);
        if (!guess) {
            const long size = std::clamp<long>(a[base + 3].toInt(), 0, long(a[base + 4].s.size()));
            p->m_dictText = a[base + 4].s.substr(0, size_t(size));
        }
        m_resultCode = 0;
        return 1;
    }
    // Request 12's arguments; the sentence becomes the one the words are read from.
    std::vector<Variant> equivInfoArgs(const CengineAccessParam* p)
    {
        m_c->phrOrg = p->m_equivPhrOrg;
        newSentence(p->m_equivSource);
        return {L(m_c->clientId), S(p->m_equivSource), S(p->m_equivTrans), L(long(p->m_equivInfo.size())),
                B(std::max<size_t>(p->m_equivInfo.size(), 1), p->m_equivInfo), B(SRV_PHRASE_BYTES, p->m_equivPhrOrg),
                B(SRV_PHRASE_BYTES, p->m_equivPhrTrs)};
    }

public:
    // Requests 34, 33 and (with restore) 12 sent at once and answered in that
    // order. A search or guess whose answer did not fit is asked again alone,
    // and then the sentence is handed back again after it.
    int TermStep(CengineAccessParam* search, CengineAccessParam* guess, CengineAccessParam* restore, int codes[3])
    {
        m_c->delivered.clear();
        std::vector<platform::AutomationProxy::Call> calls{
            {DISP_SENT_SEARCH_DICT, termArgs(false, search, TERM_TEXT_BYTES, TERM_ENTRIES), {}, CallStatus::Failed},
            {DISP_GUESS_ALL_EQUIV, termArgs(true, guess, TERM_TEXT_BYTES, TERM_ENTRIES), {}, CallStatus::Failed}};
        if (restore)
            calls.push_back({DISP_SET_INFO, equivInfoArgs(restore), {}, CallStatus::Failed});
        if (!callAll(calls)) {
            std::fill(codes, codes + 3, m_resultCode);
            return 0;
        }
        int done = 0;
        bool askedAgain = false;
        for (int i = 0; i < 2; ++i) {
            CengineAccessParam* p = i == 0 ? search : guess;
            long needText = 0, needEntries = 0;
            int taken = takeTerms(i == 1, p, calls[size_t(i)].args, calls[size_t(i)].result.toInt(), TERM_ENTRIES,
                                  &needText, &needEntries);
            if (taken == 0) {
                askedAgain = true;
                taken = termSearch(i == 0 ? eRequestTypeSentenceSearchDict : eRequestTypeGuessAllEquiv, p) ? 1 : -1;
            }
            codes[i] = m_resultCode;
            if (taken > 0)
                done |= 1 << i;
        }
        codes[2] = 0;
        if (restore) {
            bool handed = false;
            if (askedAgain) {
                std::vector<Variant> a = equivInfoArgs(restore);
                handed = ok(DISP_SET_INFO, a);
            } else {
                const long r = calls[2].result.toInt();
                m_resultCode = r < 0 ? int(r) : 0;
                handed = r >= 0;
            }
            codes[2] = m_resultCode;
            if (handed)
                done |= 4;
        }
        return done;
    }

private:
    CengineAccessManage::Connection* m_c;
    int m_timeOut;
};

BOOL CengineAccessSingle::Request(int type, CengineAccessParam* p)
{
    const long id = m_c->clientId;
    auto need = [&]() {
        if (!p)
            m_resultCode = ENGINE_ERR_BAD_REQUEST;
        return p != nullptr;
    };
    // Any other request may change what the server would answer for the result.
    std::vector<Variant> delivered = std::move(m_c->delivered);
    m_c->delivered.clear();
    switch (type) {
    case eRequestTypeLock: {
        std::vector<Variant> a{L(id)};
        return ok(DISP_LOCK, a);
    }
    case eRequestTypeUnLock: {
        std::vector<Variant> a{L(id)};
        return ok(DISP_UNLOCK, a);
    }
    case eRequestTypeSetAttributeMode: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S((m_c->direction == 1 ? "JE" : "") + p->m_mode)};
        return ok(DISP_SET_MODE, a);
    }
    case eRequestTypeSetTranSpec: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S(p->m_specWord), S(p->m_specKeyword), S(p->m_specSemantic), S(p->m_specTrans)};
        return ok(DISP_SET_YAKU_MODE, a);
    }
    case eRequestTypeTranslateInfo:
        // The information of the engine's current sentence, as it stands: a memory
        // hit sends nothing to translate, and translating would replace the sentence.
        return need() && fetchInfo(p);
    case eRequestTypeTranslate: {
        if (!need())
            return FALSE;
        m_c->phrOrg = p->m_phrOrg;
        newSentence(p->m_source);
        if (p->m_maxSol > 0) {
            // Synchronous readings: several solutions, zero-separated.
            std::vector<Variant> a{L(id), L(p->m_maxSol), L(p->m_hint), S(p->m_source), L(0), L(SRV_BUFFER_BYTES),
                                   B(SRV_BUFFER_BYTES), B(SRV_PHRASE_BYTES)};
            if (!ok(DISP_TRANSLATE, a))
                return FALSE;
            p->m_nSol = a[4].toInt();
            const long len = std::clamp<long>(a[5].toInt(), 0, SRV_BUFFER_BYTES);
            p->m_text = a[6].s.substr(0, size_t(len));
            p->m_phrTrs = phraseBytes(a[7].s);
            return TRUE;
        }
        const bool async = p->m_cmdId != 0;
        const long size = std::max(p->m_bufferSize, 2);
        // An asynchronous translation writes nothing into the buffers: its result
        // comes with the completion. They go almost empty, which saves copying and
        // sending them twice (the server pads a shorter phrase area with zeros).
        std::vector<Variant> a{L(id), L(p->m_hint), S(p->m_source), S(""), L(size), B(async ? 1 : size_t(size)),
                               async ? S(p->m_phrOrg.substr(0, SRV_PHRASE_BYTES)) : B(SRV_PHRASE_BYTES, p->m_phrOrg),
                               B(async ? 0 : SRV_PHRASE_BYTES), L(async ? long(p->m_cmdId) : 0)};
        if (async)
            m_c->pendingCmd = p->m_cmdId;
        std::function<void()> meanwhile;
        if (async)
            meanwhile = [p] { p->RunWhileSent(); };
        if (!ok(DISP_TRANSLATE_SIMPLE, a, nullptr, meanwhile)) {
            m_c->pendingCmd = 0;
            return FALSE;
        }
        if (async)
            return TRUE;
        p->m_text = a[5].s.c_str();
        return fetchInfo(p);
    }
    case eRequestTypeTranslateResult: {
        if (!need())
            return FALSE;
        const long size = std::max(p->m_bufferSize, 2);
        if (p->m_nSol > 0) {
            // A reading chosen among the synchronous solutions: the engine
            // re-renders its sentence with it before the result is read.
            if (p->m_solNo < 0 || p->m_solNo >= p->m_nSol) {
                m_resultCode = ENGINE_ERR_BAD_REQUEST;
                return FALSE;
            }
            std::vector<Variant> choose{L(id), L(p->m_solNo)};
            return ok(DISP_SET_TRAN, choose) && fetchText(p) && fetchInfo(p);
        }
        if (!delivered.empty() && !m_c->error && m_c->server && m_c->server->alive)
            return takeDelivered(p, delivered, size);
        // The result and the information are asked for together: one round trip.
        std::vector<platform::AutomationProxy::Call> calls{
            {DISP_GET_TRAN_DATA, {L(id), L(size), B(size_t(size))}, {}, CallStatus::Failed},
            {DISP_GET_INFO, {L(id), L(INFO_FIRST_BYTES), B(INFO_FIRST_BYTES), B(SRV_PHRASE_BYTES, m_c->phrOrg),
                             B(SRV_PHRASE_BYTES)}, {}, CallStatus::Failed}};
        if (!callAll(calls))
            return FALSE;
        std::vector<Variant>& a = calls[0].args;
        const long r = calls[0].result.toInt();
        if (r == SRV_NOT_CURRENT) {  // the engine went to another window
            m_resultCode = SRV_ERR_BUSY;
            return FALSE;
        }
        if (r < 0) {
            m_resultCode = int(r);
            return FALSE;
        }
        const long len = std::clamp<long>(a[1].toInt(), 0, size);
        p->m_text = a[2].s.substr(0, size_t(len)).c_str();
        if (calls[1].result.toInt() == SRV_ERR_SPACE)
            return fetchInfo(p);
        if (calls[1].result.toInt() < 0) {
            m_resultCode = calls[1].result.toInt();
            return FALSE;
        }
        takeInfo(p, calls[1].args);
        return TRUE;
    }
    case eRequestTypeSetEquivInfo: {
        if (!need())
            return FALSE;
        std::vector<Variant> a = equivInfoArgs(p);
        return ok(DISP_SET_INFO, a);
    }
    case eRequestTypeBreakTranslate: {
        std::vector<Variant> a{L(id)};
        return ok(DISP_TRAN_STOP, a);
    }
    case eRequestTypeGetEquiv: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), L(p->m_which), L(p->m_start), L(0), L(0), B(SRV_EQUIV_BYTES)};
        if (!ok(DISP_GET_EQUIV, a))
            return FALSE;
        p->m_wordNo = a[3].toInt();
        p->m_equiv = a[5].s;
        rememberWord(p->m_wordNo, p->m_equiv);
        return TRUE;
    }
    case eRequestTypeGetWordList: {
        if (!need() || !fetchList(DISP_GET_WORD, p))
            return FALSE;
        std::vector<Variant> a{L(id), L(0)};
        if (!ok(DISP_CAN_LEARN, a))
            return FALSE;
        p->m_canLearn = a[1].toInt() != 0;
        return TRUE;
    }
    case eRequestTypeGetHinshiList:
        return need() && fetchList(DISP_GET_HINSHI, p);
    case eRequestTypeSetWord:
    case eRequestTypeSetHinshi: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), L(p->m_word), L(p->m_index)};
        if (!ok(type == eRequestTypeSetWord ? DISP_SET_WORD : DISP_SET_HINSHI, a))
            return FALSE;
        return fetchText(p) && fetchInfo(p);
    }
    case eRequestTypeLearn: {
        if (!need())
            return FALSE;
        if (p->m_learnMode == 2) {
            // The word by its text, or by the engine's number of it (SetWord). An
            // empty text would release every word: a word that cannot be named
            // is refused instead.
            std::string word = p->m_learnWord;
            if (auto w = m_c->words.find(p->m_word); word.empty() && w != m_c->words.end())
                word = w->second;
            if (word.empty()) {
                m_resultCode = ENGINE_ERR_BAD_REQUEST;
                return FALSE;
            }
            std::vector<Variant> a{L(id), S(word)};
            return ok(DISP_DEL_LEARN, a);
        }
        std::vector<Variant> a{L(id), L(p->m_learnMode == 0 ? 1 : 0)};
        return ok(DISP_SET_LEARN, a);
    }
    case eRequestTypeSetDictList: {
        if (!need() || !p->m_dictList) {
            m_resultCode = ENGINE_ERR_BAD_REQUEST;
            return FALSE;
        }
        std::vector<Variant> a{L(id), S(p->m_dictList->ToServerList(m_c->direction)), L(1)};
        return ok(DISP_SET_DICT_NAME, a);
    }
    case eRequestTypeSetDictEntry: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S(p->m_dictText), B(WORD_BYTES), L(WORD_BYTES)};
        return ok(DISP_SET_DICT, a);
    }
    case eRequestTypeGetDictKind: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S(p->m_dict.GetFileName(m_c->direction))};
        long r = 0;
        if (!ok(DISP_GET_DIC_KIND, a, &r))
            return FALSE;
        p->m_dict.SetKind(int(r));
        return TRUE;
    }
    case eRequestTypeSetDictDesc: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S(p->m_dict.GetFileName(m_c->direction)), S(p->m_dict.GetDictName().GetString())};
        return ok(DISP_SET_DICT_DESC, a);
    }
    case eRequestTypeGetDictDesc: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S(p->m_dict.GetFileName(m_c->direction)), L(WORD_BYTES), B(WORD_BYTES)};
        if (!ok(DISP_GET_DICT_DESC, a))
            return FALSE;
        p->m_dict.SetDictName(a[3].s.c_str());
        p->m_dictText = a[3].s.c_str();
        return TRUE;
    }
    case eRequestTypeFindUnknownWord: {
        if (!need())
            return FALSE;
        std::vector<Variant> a{L(id), S(p->m_findText), L(p->m_findStart), L(0), B(WORD_BYTES)};
        long r = 0;
        if (!ok(DISP_SEARCH_UNREG, a, &r))
            return FALSE;
        // No unknown word further on: length 0.
        p->m_findStart = r > 0 ? a[2].toInt() : p->m_findStart;
        p->m_findLength = r > 0 ? a[3].toInt() : 0;
        p->m_findWord = r > 0 ? a[4].s.c_str() : "";
        // The caller reads whether a word was found from the result code.
        m_resultCode = int(r);
        return TRUE;
    }
    case eRequestTypeGuessAllEquiv:
    case eRequestTypeSentenceSearchDict:
        return need() && termSearch(type, p);
    default:
        m_resultCode = ENGINE_ERR_BAD_REQUEST;
        return FALSE;
    }
}

// --- parameter block ---

// The ten values separated by tabs, as the engine splits its mode and as the JE
// form is sent (a comma-joined text read as one field, so that no switch took).
void CengineAccessParam::SetAttributeMode(const int values[10])
{
    m_mode.clear();
    for (int i = 0; i < 10; ++i) {
        if (i)
            m_mode += '\t';
        m_mode += std::to_string(values[i]);
    }
}

void CengineAccessParam::SetAttributeMode(int v0, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8, int v9)
{
    const int v[10] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9};
    SetAttributeMode(v);
}

void CengineAccessParam::SetAttributeModeTranSpec(LPCSTR word, LPCSTR keyword, LPCSTR semantic, LPCSTR translation)
{
    m_specWord = word ? word : "";
    m_specKeyword = keyword ? keyword : "";
    m_specSemantic = semantic ? semantic : "";
    m_specTrans = translation ? translation : "";
}

void CengineAccessParam::SetTranslateOriginalText(int hint, LPCSTR text)
{
    m_hint = hint;
    m_source = text ? text : "";
}

void CengineAccessParam::SetTranslatePhraseOrg(const void* phrases, int length)
{
    m_phrOrg = phrases && length > 0 ? std::string(static_cast<const char*>(phrases), size_t(length)) : std::string();
}

const BYTE* CengineAccessParam::GetTranslatePhraseTrs(int* length) const
{
    if (length)
        *length = int(m_phrTrs.size());
    return reinterpret_cast<const BYTE*>(m_phrTrs.data());
}

const BYTE* CengineAccessParam::GetTranslateInfo(int* length) const
{
    if (length)
        *length = int(m_info.size());
    return reinterpret_cast<const BYTE*>(m_info.data());
}

void CengineAccessParam::SetEquivText(LPCSTR source, LPCSTR translation)
{
    m_equivSource = source ? source : "";
    m_equivTrans = translation ? translation : "";
}

void CengineAccessParam::SetEquivTranslateInfo(const void* info, int length)
{
    m_equivInfo = info && length > 0 ? std::string(static_cast<const char*>(info), size_t(length)) : std::string();
}

void CengineAccessParam::SetEquivPhraseOrg(const void* phrases, int length)
{
    m_equivPhrOrg = phrases && length > 0 ? std::string(static_cast<const char*>(phrases), size_t(length)) : std::string();
}

void CengineAccessParam::SetEquivPhraseTrs(const void* phrases, int length)
{
    m_equivPhrTrs = phrases && length > 0 ? std::string(static_cast<const char*>(phrases), size_t(length)) : std::string();
}

const BYTE* CengineAccessParam::GetEquivPhraseOrg(int* length) const
{
    if (length)
        *length = int(m_equivPhrOrg.size());
    return reinterpret_cast<const BYTE*>(m_equivPhrOrg.data());
}

BOOL CengineAccessParam::GetEquiv(void* block44, int* wordNo) const
{
    if (m_equiv.size() != SRV_EQUIV_BYTES)
        return FALSE;
    if (block44)
        std::memcpy(block44, m_equiv.data(), SRV_EQUIV_BYTES);
    if (wordNo)
        *wordNo = m_wordNo;
    return TRUE;
}

void CengineAccessParam::SetGuessAllEquiv(LPCSTR source, LPCSTR translation, const void* info, int length,
                                          LPCSTR ids, int flag)
{
    SetEquivText(source, translation);
    SetEquivTranslateInfo(info, length);
    m_termIds = ids ? ids : "";
    m_termFlag = flag;
}

void CengineAccessParam::SetSentenceSearchDictionary(LPCSTR source, LPCSTR ids, int flag)
{
    m_source = source ? source : "";
    m_termIds = ids ? ids : "";
    m_termFlag = flag;
}

const BYTE* CengineAccessParam::GetEquivArray(int* count) const
{
    if (count)
        *count = int(m_equivArray.size() / SRV_ALL_EQUIV_BYTES);
    return reinterpret_cast<const BYTE*>(m_equivArray.data());
}

// --- manager ---

CengineAccessManage::CengineAccessManage()
{
    if (QCoreApplication::instance()) {
        const std::string ini =
            platform::utf8ToCp932((QCoreApplication::applicationDirPath() + QStringLiteral("/DefaultSettings.ini")).toStdString());
        m_multi = GetPrivateProfileIntA("ENGINE", "MultiServer", 0, ini.c_str()) != 0;
    }
}
CengineAccessManage::~CengineAccessManage() { Term(); }

void CengineAccessManage::SetPoster(Poster p) { poster() = std::move(p); }

BOOL CengineAccessManage::Init(LPCSTR systemFolder, int timeOut, BOOL forcedStart, int count, const DengineSet* table)
{
    m_systemFolder = systemFolder ? systemFolder : "";
    m_timeOut = timeOut > 0 ? timeOut : 60000;
    m_forcedStart = forcedStart;
    m_table.clear();
    for (int i = 0; i < count && table; ++i)
        if (table[i].pszProgID && table[i].pszPath)
            m_table.emplace_back(table[i].nDirection, table[i].pszProgID, table[i].pszPath);
    if (!platform::exportClientSink(receive)) {
        m_resultCode = ENGINE_ERR_NO_SERVER;
        return FALSE;
    }
    m_initialised = true;
    return TRUE;
}

void CengineAccessManage::Term()
{
    while (!m_connections.empty())
        Release(m_connections.begin()->first);
    m_servers.clear();
    m_initialised = false;
}

BOOL CengineAccessManage::IsUse(int direction, int* count)
{
    int n = 0;
    for (auto& [hwnd, c] : m_connections)
        if (c->direction == direction)
            ++n;
    if (count)
        *count = n;
    for (auto& [dir, progId, path] : m_table) {
        if (dir != direction)
            continue;
        std::string program = platform::toOsPath(m_systemFolder + path);
        if (QFileInfo::exists(QString::fromStdString(program))
            || QFileInfo::exists(QString::fromStdString(program.substr(0, program.rfind('.'))))
            || !platform::registeredServer(QString::fromStdString(progId)).isEmpty())
            return TRUE;
    }
    return FALSE;
}

BOOL CengineAccessManage::IsError(int direction, HWND hwnd)
{
    auto it = m_connections.find(hwnd);
    return it != m_connections.end() && it->second->direction == direction && it->second->error;
}

CengineAccessManage::Server* CengineAccessManage::startServer(int direction)
{
    for (auto& [dir, progId, path] : m_table) {
        if (dir != direction)
            continue;
        if (!m_multi) {
            auto it = m_servers.find(progId);
            if (it != m_servers.end() && it->second->alive)
                return it->second.get();
        }
        // The table names the Windows program ("qlnej2A.srv"); the program here has
        // no extension.
        std::string program = platform::toOsPath(m_systemFolder + path);
        if (!QFileInfo::exists(QString::fromStdString(program)))
            program = program.substr(0, program.rfind('.'));
        const QString id = QString::fromStdString(progId);
        const int wait = std::min(m_timeOut, 10000);
        // One server for all windows answers to its ProgID; in multi-server mode
        // each window's process answers to the name of its ProgID and pid.
        QString attachTo = id;
        if (m_multi ? !platform::startServerInstance(id, QString::fromStdString(program), wait, &attachTo)
                    : !platform::activateServer(id, QString::fromStdString(program), wait))
            continue;
        auto server = std::make_unique<Server>();
        server->progId = attachTo.toStdString();
        server->own = m_multi;
        if (!server->proxy.attach(attachTo))
            continue;
        server->alive = true;
        Server* s = server.get();
        server->proxy.watchServer([this, s] { serverGone(s); });
        // A server of that name that went away is replaced: the connections
        // that still name it let go of it before it is destroyed.
        if (auto old = m_servers.find(s->progId); old != m_servers.end())
            for (auto& entry : m_connections)
                if (entry.second->server == old->second.get())
                    entry.second->server = nullptr;
        m_servers[s->progId] = std::move(server);
        return s;
    }
    return nullptr;
}

// A server that left the bus fails every connection to it; a window waiting for
// a completion gets it now, and its next request reports the error.
void CengineAccessManage::serverGone(Server* server)
{
    server->alive = false;
    for (auto& [hwnd, c] : m_connections)
        if (c->server == server) {
            c->error = true;
            if (c->pendingCmd) {
                const UINT cmd = c->pendingCmd;
                c->pendingCmd = 0;
                post(c->hwnd, kWmCommand, cmd, 0);
            }
        }
}

CengineAccessBase* CengineAccessManage::Connect(int direction, HWND frame, int timeOut, BOOL flag)
{
    m_resultCode = 0;
    if (!m_initialised) {
        m_resultCode = ENGINE_ERR_NOT_CONNECTED;
        return nullptr;
    }
    if (auto it = m_connections.find(frame); it != m_connections.end()) {
        if (!it->second->error)
            return it->second->access.get();
        Release(frame);
    }
    Server* server = startServer(direction);
    if (!server) {
        m_resultCode = ENGINE_ERR_NO_SERVER;
        return nullptr;
    }
    auto c = std::make_unique<Connection>();
    c->manage = this;
    c->server = server;
    c->hwnd = frame;
    c->direction = direction;
    c->windowId = nextWindowId();
    c->access = std::make_unique<CengineAccessSingle>(c.get(), m_timeOut);
    // A window's own server that did not start its engine is let go at once.
    auto fail = [this, server](int code) -> CengineAccessBase* {
        m_resultCode = code;
        if (server->own)
            m_servers.erase(server->progId);
        return nullptr;
    };
    std::vector<Variant> a{S(m_systemFolder), L(timeOut > 0 ? timeOut : m_timeOut), L(c->windowId)};
    long r = 0;
    if (!c->access->call(DISP_INIT, a, &r))
        return fail(c->access->GetResultCode());
    if (r == SRV_FULL || r < 0) {
        if (r < 0) {  // the slot stays taken on the server until ended
            std::vector<Variant> e{L(a[2].toInt())};
            long ignored;
            c->access->call(DISP_END, e, &ignored);
        }
        return fail(r == SRV_FULL ? ENGINE_ERR_SERVER_FULL : int(r));
    }
    c->clientId = a[2].toInt();
    if (server->own) {
        // The server watches this process and ends itself when it dies.
        std::vector<Variant> p{L(long(QCoreApplication::applicationPid()))};
        long ignored;
        c->access->call(DISP_SET_PROCESS_ID, p, &ignored);
    }
    (void)flag;
    windows()[c->windowId] = c.get();
    CengineAccessBase* access = c->access.get();
    m_connections[frame] = std::move(c);
    return access;
}

void CengineAccessManage::DisConnect(HWND hwnd)
{
    auto it = m_connections.find(hwnd);
    if (it == m_connections.end())
        return;
    Connection* c = it->second.get();
    if (!c->error && c->server && c->server->alive) {
        std::vector<Variant> a{L(c->clientId)};
        long ignored;
        c->access->call(DISP_END, a, &ignored);
    }
    Server* server = c->server;
    windows().erase(c->windowId);
    m_connections.erase(it);
    // A window's own server ends when it is let go. The key is copied first:
    // the server's own name would be destroyed by the erase that reads it.
    if (server && server->own) {
        const std::string progId = server->progId;
        m_servers.erase(progId);
    }
}

void CengineAccessManage::Release(HWND hwnd) { DisConnect(hwnd); }

void CengineAccessManage::SetAction(int direction, HWND hwnd, BOOL on)
{
    auto it = m_connections.find(hwnd);
    if (it != m_connections.end() && it->second->direction == direction)
        it->second->action = on;
}

void CengineAccessManage::SetActivate(int direction, HWND hwnd, BOOL on)
{
    auto it = m_connections.find(hwnd);
    if (it != m_connections.end() && it->second->direction == direction)
        it->second->activate = on;
}

BOOL CengineAccessManage::IsAction(int direction, HWND hwnd)
{
    auto it = m_connections.find(hwnd);
    return it != m_connections.end() && it->second->direction == direction && it->second->action;
}

int CengineAccessManage::CountActions(int direction) const
{
    int n = 0;
    for (const auto& [hwnd, c] : m_connections)
        if (c->direction == direction && c->action)
            ++n;
    return n;
}

BOOL CengineAccessManage::IsActivate(int direction, HWND hwnd)
{
    auto it = m_connections.find(hwnd);
    return it != m_connections.end() && it->second->direction == direction && it->second->activate;
}

CString CengineAccessManage::GetEngineVersion(int direction, HWND hwnd)
{
    auto it = m_connections.find(hwnd);
    if (it == m_connections.end() || it->second->direction != direction)
        return CString();
    std::vector<Variant> a{L(0), B(WORD_BYTES)};
    long r = 0;
    if (!it->second->access->call(DISP_VERSION, a, &r) || r < 0)
        return CString();
    return CString(a[1].s.c_str());
}

uint32_t CengineAccessManage::GetServerProcessId(HWND hwnd)
{
    auto it = m_connections.find(hwnd);
    return it == m_connections.end() || !it->second->server ? 0 : it->second->server->proxy.serverPid();
}

int EngineTermStep(CengineAccessBase* engine, CengineAccessParam* search, CengineAccessParam* guess,
                   CengineAccessParam* restore, int codes[3])
{
    std::fill(codes, codes + 3, 0);
    if (!engine || !search || !guess)
        return 0;
    if (auto* single = dynamic_cast<CengineAccessSingle*>(engine))
        return single->TermStep(search, guess, restore, codes);
    int done = 0;
    if (engine->Request(eRequestTypeSentenceSearchDict, search))
        done |= 1;
    codes[0] = engine->GetResultCode();
    if (done & 1) {
        if (engine->Request(eRequestTypeGuessAllEquiv, guess))
            done |= 2;
        codes[1] = engine->GetResultCode();
    }
    if (restore) {
        if (engine->Request(eRequestTypeSetEquivInfo, restore))
            done |= 4;
        codes[2] = engine->GetResultCode();
    }
    return done;
}
