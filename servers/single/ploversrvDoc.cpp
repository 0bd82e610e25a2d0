// Every method takes its client id from the caller and answers only for a client
// that the calling connection created (-1001 otherwise). BSTR* arguments are
// byte buffers of fixed size: the server writes into them in place and never past
// their size, whatever length the caller claims.
#include "ploversrvDoc.h"

#include "srvAsync.h"

#include "platform/msgbox.h"

#include <algorithm>
#include <cstring>

using platform::DispatchCall;
using platform::DispatchTable;
using platform::Variant;

namespace {

// Turns each incoming automation call into a call of the engine's TS_ functions, of the client
// functions or of the asynchronous request g_async. Handlers read their arguments through Args,
// mostly let the engine work on local buffers, and copy the results back into the caller's
// strings. The registration helpers nest: switched wraps client, which wraps add, so the ownership
// check comes first, then the switch to the caller's client, then the method's body. The handlers
// share g_clients, which has one current client, and g_async, whose worker thread may be holding
// the engine.
struct Args {
    DispatchCall& c;
    long l(size_t i) const { return c.args[i].toInt(); }
    // An empty variant gives a null pointer, which differs from an empty string. Handlers whose
    // next step needs text put "" in its place.
    const char* s(size_t i) const { return c.args[i].type == Variant::Empty ? nullptr : c.args[i].s.c_str(); }
    // This is a reference to the caller's own string, so a write through it is already part of the
    // answer.
    std::string& b(size_t i) { return c.args[i].s; }
    // Answers in the width the caller sent. A 16-bit argument stays 16-bit and keeps only the low
    // bits: 70000 goes back as 4464.
    void set(size_t i, long v)
    {
        const bool isShort = c.args[i].type == Variant::I2;
        c.args[i] = isShort ? Variant::fromShort(int16_t(v)) : Variant::fromInt(int32_t(v));
    }
};

std::string callerOf(const DispatchCall& c) { return c.caller.toStdString(); }

// A client id is usable by a caller only when it names a slot in use that the
// caller's own Init took. Every client method checks it before anything else:
// an id out of range (TranStop(0) before any Init) once reached slot -1.
bool foreignId(long id, const std::string& caller) { return ownSlot(id, caller) == nullptr; }

// Copies bytes into a caller's buffer without growing it.
void putBytes(std::string& into, const char* data, size_t n)
{
    // A shorter target gets only the leading bytes, and a longer one keeps its old bytes after
    // them. No terminating zero is added.
    std::memcpy(into.data(), data, std::min(n, into.size()));
}

// A 200-byte phrase area loaded from a caller's string.
struct Phrases {
    // Zeroed first, so a string shorter than 200 bytes is followed by zeros rather than stray
    // memory.
    char a[SRV_PHRASE_BYTES] = {};
    explicit Phrases(const std::string& s) { std::memcpy(a, s.data(), std::min(s.size(), sizeof a)); }
    void back(std::string& s) const { putBytes(s, a, sizeof a); }
};

// A buffer for the engine of the caller's size, at most 64 KB.
struct Buf {
    std::vector<char> v;
    // The smallest of the claim, the string's real size and the 64 KB limit counts, and a negative
    // claim becomes 0. A claim of 100000 on a 300-byte string gives a capacity of 300. The extra
    // byte leaves a zero behind the text and keeps data() valid at capacity 0.
    Buf(const std::string& s, long claimed)
        : v(size_t(std::clamp<long>(std::min<long>(claimed, long(s.size())), 0, SRV_BUFFER_BYTES)) + 1, 0)
    {
    }
    long cap() const { return long(v.size()) - 1; }
    char* data() { return v.data(); }
};

// The lock is let go before the answer is used. A false stays true to the facts only until another
// start(), the one place that sets the flag.
bool workerInEngine() { return g_async.inEngine(); }

using Fn = std::function<long(Args&)>;

Variant result(long r) { return Variant::fromInt(int32_t(r)); }

}  // namespace

// The table is built at the first call and shared afterwards. The handlers capture no
// CPloversrvDoc, so they work on the global state whichever object is called.
std::shared_ptr<const DispatchTable> CPloversrvDoc::dispatchTable()
{
    static std::shared_ptr<DispatchTable> table;
    if (table)
        return table;
    table = std::make_shared<DispatchTable>();
    DispatchTable& t = *table;

    // Every method's name and parameter letters are the wire's.
    auto add = [&t](EngineDispid id, std::function<Variant(DispatchCall&)> handler) {
        const EngineMethod& m = engineMethod(id);
        t.add({m.dispid, m.name, m.params, std::move(handler)});
    };
    // Plain method: no client check (Error, Version, Init, IsBusy, EdtToText).
    auto plain = [&add](EngineDispid id, Fn fn) {
        add(id, [fn](DispatchCall& c) {
            Args a{c};
            return result(fn(a));
        });
    };
    // A method of a client: the first argument is the caller's own id.
    auto client = [&add](EngineDispid id, Fn fn) {
        // Checks the owner but does not switch. A method registered this way must itself cope with
        // a client that is not the current one.
        add(id, [fn](DispatchCall& c) {
            Args a{c};
            if (foreignId(a.l(0), callerOf(c)))
                return result(SRV_ERR_ARG);
            return result(fn(a));
        });
    };
    // A client method that first makes the caller the current client.
    auto switched = [&client](EngineDispid id, Fn fn) {
        client(id, [fn](Args& a) -> long {
            // Any nonzero answer of the switch goes back as the method's result, and the body does
            // not run.
            if (int r = SwitchClient(int(a.l(0))))
                return r;
            return fn(a);
        });
    };
    // The refusal comes last: a foreign id is still answered -1001 and a failed switch with its
    // own code, and a successful call has made the caller current.
    auto unsupported = [&switched](EngineDispid id) {
        switched(id, [](Args&) -> long { return SRV_ERR_UNSUPPORTED; });
    };
    auto lastError = [&switched](EngineDispid id) {
        switched(id, [](Args&) -> long { return TS_getlasterror(); });
    };
    auto nop = [&switched](EngineDispid id) {
        switched(id, [](Args&) -> long { return TS_nop(); });
    };

    switched(DISP_LOCK, [](Args& a) -> long { return TS_lock(int(a.l(0))); });
    // Registered without a switch, because switching first would make the test below true for each
    // caller. A client that is not current gets SRV_ERR_BUSY and the lock is left alone.
    client(DISP_UNLOCK, [](Args& a) -> long {
        return a.l(0) == g_clients.currentClient ? TS_unlock() : SRV_ERR_BUSY;
    });
    // Goes past the client wrapper, so the caller's identity is handed to End together with the
    // id.
    add(DISP_END, [](DispatchCall& c) { return result(End(c.args[0].toInt(), callerOf(c))); });
    plain(DISP_ERROR, [](Args&) -> long { return TS_getlasterror(); });
    nop(DISP_SET_TEMPLATE);
    // TranslateSimple switches clients itself. With a window and a command id it only starts the
    // worker, so the text comes later through GetTranData; otherwise the strings are filled before
    // it returns.
    client(DISP_TRANSLATE_SIMPLE, [](Args& a) -> long {
        long len = a.l(4);
        int r = TranslateSimple(a.l(0), a.l(1), a.s(2), a.s(3), &len, a.b(5), a.b(6), a.b(7), a.l(8));
        a.set(4, len);
        return r;
    });
    switched(DISP_TRANSLATE, [](Args& a) -> long {
        // Client ids start at 1 and slots at 0. The ownership check has already shown that the id
        // names a slot in use.
        DsrvClient& c = g_clients.slot[a.l(0) - 1];
        c.savedState = 1;
        c.source = a.s(3) ? a.s(3) : "";
        // Cleared first, so a shorter phrase string does not leave the end of the previous one in
        // the slot.
        std::memset(c.phrTrs, 0, sizeof c.phrTrs);
        std::memcpy(c.phrTrs, a.b(7).data(), std::min(a.b(7).size(), sizeof c.phrTrs));
        Buf out(a.b(6), a.l(5));
        // The engine works on this copy and may change it, while the slot keeps the phrases as the
        // caller sent them.
        Phrases phr(a.b(7));
        long nsol = a.l(4), len = out.cap();
        int r = TS_translate(int(a.l(0)), a.l(1), a.l(2), a.s(3), &nsol, &len, out.data(), phr.a);
        // One byte more than the length is copied so that the zero goes along where it fits. With
        // a capacity of 300, a length of 5 copies 6 bytes, and a length of 300 copies 300 without
        // a zero.
        putBytes(a.b(6), out.data(), size_t(std::min<long>(len + 1, out.cap())));
        phr.back(a.b(7));
        a.set(4, nsol);
        a.set(5, len);
        return r;
    });
    switched(DISP_SET_TRAN, [](Args& a) -> long { return TS_settran(int(a.l(0)), a.l(1)); });
    switched(DISP_SET_INFO, [](Args& a) -> long {
        DsrvClient& c = g_clients.slot[a.l(0) - 1];
        c.savedState = 1;
        c.source = a.s(1) ? a.s(1) : "";
        Phrases org(a.b(5)), trs(a.b(6));
        // The slot takes its copy before the engine is called, so it holds what the caller sent
        // even if TS_setinfo then fails or alters org and trs.
        std::memcpy(c.phrOrg, org.a, sizeof org.a);
        std::memcpy(c.phrTrs, trs.a, sizeof trs.a);
        // The engine reads no more information than the caller sent.
        const long len = std::clamp<long>(a.l(3), 0, std::min<long>(long(a.b(4).size()), SRV_INFO_BYTES));
        return TS_setinfo(int(a.l(0)), a.s(1), a.s(2), len, a.b(4).data(), org.a, trs.a);
    });
    // Does not switch: the current client is answered by the engine, another one from what its
    // slot holds.
    client(DISP_GET_INFO, [](Args& a) -> long {
        const int id = int(a.l(0));
        if (!validClientId(id))
            return SRV_ERR_ARG;
        DsrvClient& c = g_clients.slot[id - 1];
        const bool current = id == g_clients.currentClient;
        // Only the current client's answer needs the engine, so other clients are served even
        // while the worker is translating.
        if (current && workerInEngine())
            return SRV_ERR_BUSY;
        std::string& data = a.b(2);
        const long L = long(data.size());
        Phrases org(a.b(3)), trs(a.b(4));
        // Above 1024 bytes the engine writes straight into the caller's string. A smaller buffer
        // goes through the slot's info area below, so that the full length can be reported even
        // when the data does not fit.
        if (L > 1024) {
            if (current) {
                // The claim is cut to the real size: 9000 claimed on a 4096-byte string lets the
                // engine write 4096.
                long len = std::clamp<long>(a.l(1), 0, L);
                int r = TS_getinfo(id, &len, data.data(), org.a, trs.a);
                org.back(a.b(3));
                trs.back(a.b(4));
                a.set(1, len);
                return r;
            }
            if (c.infoLength <= L)
                putBytes(data, c.info.data(), size_t(c.infoLength));
            putBytes(a.b(3), c.phrOrg, SRV_PHRASE_BYTES);
            putBytes(a.b(4), c.phrTrs, SRV_PHRASE_BYTES);
            return 0;
        }
        long len;
        int r = 0;
        if (current) {
            len = std::clamp<long>(a.l(1), 0, SRV_INFO_BYTES);
            r = TS_getinfo(id, &len, c.info.data(), org.a, trs.a);
            if (r < 0)
                return r;
            org.back(a.b(3));
            trs.back(a.b(4));
        } else {
            len = c.infoLength;
            putBytes(a.b(3), c.phrOrg, SRV_PHRASE_BYTES);
            putBytes(a.b(4), c.phrTrs, SRV_PHRASE_BYTES);
        }
        a.set(1, len);
        // Data that does not fit is left out whole, not cut. With a 500-byte buffer and 800 bytes
        // of information the caller gets the length 800 and an untouched buffer, and can ask again
        // with a larger one.
        if (len <= L)
            putBytes(data, c.info.data(), size_t(std::max<long>(len, 0)));
        return r;
    });
    switched(DISP_GET_EQUIV, [](Args& a) -> long {
        char rec[EG_EQUIV_BYTES] = {};
        long wordNo = a.l(3), len = a.l(4);
        int r = TS_getequiv(int(a.l(0)), a.l(1), a.l(2), &wordNo, &len, rec);
        // The record is copied whole, and only on success. The word number and length go back in
        // either case.
        if (r == 0)
            putBytes(a.b(5), rec, sizeof rec);
        a.set(3, wordNo);
        a.set(4, len);
        return r;
    });
    switched(DISP_GET_WORD, [](Args& a) -> long {
        Buf buf(a.b(4), a.l(3));
        long n = a.l(2), len = buf.cap();
        int r = TS_getword(int(a.l(0)), a.l(1), &n, &len, buf.data(), a.l(5));
        // The copy is held to the buffer's capacity, but the length goes back as the engine gave
        // it: with a capacity of 100 and a length of 140, 100 bytes are copied and 140 is
        // reported.
        putBytes(a.b(4), buf.data(), size_t(std::clamp<long>(len, 0, buf.cap())));
        a.set(2, n);
        a.set(3, len);
        return r;
    });
    switched(DISP_SET_WORD, [](Args& a) -> long { return TS_setword(int(a.l(0)), a.l(1), a.l(2)); });
    switched(DISP_GET_HINSHI, [](Args& a) -> long {
        Buf buf(a.b(4), a.l(3));
        long n = a.l(2), len = buf.cap();
        int r = TS_gethinshi(int(a.l(0)), a.l(1), &n, &len, buf.data());
        putBytes(a.b(4), buf.data(), size_t(std::clamp<long>(len, 0, buf.cap())));
        a.set(2, n);
        a.set(3, len);
        return r;
    });
    switched(DISP_SET_HINSHI, [](Args& a) -> long {
        // Clears a leftover busy flag and stop request. abortCallback would otherwise take the old
        // stop as meant for the next engine run that polls it.
        g_async.reset();
        return TS_sethinshi(int(a.l(0)), a.l(1), a.l(2));
    });
    lastError(DISP_GET_INFL);
    lastError(DISP_SET_INFL);
    switched(DISP_GET_TRN_TXT, [](Args& a) -> long {
        Buf buf(a.b(2), a.l(1));
        long len = buf.cap();
        int r = TS_gettrntxt(int(a.l(0)), &len, buf.data());
        putBytes(a.b(2), buf.data(), size_t(std::min(len, buf.cap())));
        a.set(1, len);
        return r;
    });
    switched(DISP_CAN_LEARN, [](Args& a) -> long {
        long v = 0;
        int r = TS_canlearn(int(a.l(0)), &v);
        a.set(1, v);
        return r;
    });
    switched(DISP_SET_LEARN, [](Args& a) -> long { return TS_setlearn(int(a.l(0)), a.l(1)); });
    client(DISP_SET_DICT_NAME, [](Args& a) -> long {
        const int id = int(a.l(0));
        if (!validClientId(id))
            return SRV_ERR_ARG;
        // Refused before it is stored: an over-long list would be sent again at
        // each switch to this client and fail every switching call of it with
        // -1001; a missing one would leave the client with no list, so that it
        // translates with the previous client's dictionaries; and for another
        // client either would be answered 0.
        // A list the engine refuses is not kept either: the client would be
        // thought to translate with it.
        EG_DICT_T records[12];
        // The parsed records and their count are not used further; the parse serves only to test
        // the list.
        int count = 0;
        if (int r = parseDictList(a.s(1), records, &count))
            return r;
        DsrvClient& c = g_clients.slot[id - 1];
        if (id == g_clients.currentClient) {
            if (workerInEngine())
                return SRV_ERR_BUSY;
            // The engine judges the list first, and the slot takes it over only when the answer is
            // not negative.
            const int r = TS_setdicname(id, a.s(1));
            if (r >= 0)
                c.dictList = a.s(1);
            return r;
        }
        // With a zero third argument the list is only stored. The engine gets it when this client
        // is next switched to.
        if (!a.l(2)) {
            c.dictList = a.s(1);
            return 0;
        }
        // The new list must be in the slot before the switch, since the switch sends the stored
        // one. The old list is kept here for the case that the switch fails.
        const std::string previous = c.dictList;
        c.dictList = a.s(1);
        const int r = SwitchClient(id);
        if (r < 0) {
            c.dictList = previous;
            // The switch may fail after this client has become current, so the engine is given the
            // old list again to match the slot. The caller still gets the error of the switch.
            if (id == g_clients.currentClient && !previous.empty())
                TS_setdicname(id, previous.c_str());
        }
        return r;
    });
    switched(DISP_DEL_LEARN, [](Args& a) -> long { return TS_dellearn(a.s(1) ? a.s(1) : ""); });
    switched(DISP_LEARN_DIC_READY, [](Args& a) -> long {
        long v = 0;
        int r = TS_learndic_ready(&v);
        a.set(1, v);
        return r;
    });
    switched(DISP_SEARCH_UNREG, [](Args& a) -> long {
        char word[EG_WORD_MAX] = {};
        long start = a.l(2), len = 0;
        int r = TS_search_unreg(int(a.l(0)), a.s(1) ? a.s(1) : "", &start, &len, word);
        // The terminating zero is copied too. If the word is cut, the zero written into the last
        // byte below ends it: a 15-letter word in a 10-byte buffer comes back as 9 letters and a
        // zero.
        putBytes(a.b(4), word, std::strlen(word) + 1);
        if (!a.b(4).empty())
            a.b(4).back() = 0;
        a.set(2, start);
        a.set(3, len);
        return r;
    });
    switched(DISP_CLEAR_CACHE, [](Args& a) -> long { return TS_clear_cache(int(a.l(0))); });
    unsupported(DISP_START_PART);
    unsupported(DISP_END_PART);
    unsupported(DISP_TRAN_PART);
    unsupported(DISP_GET_PART);
    unsupported(DISP_CHANGE_PART);
    unsupported(DISP_GET_EQUIV_PART);
    unsupported(DISP_GET_WORD_PART);
    unsupported(DISP_SET_WORD_PART);
    unsupported(DISP_GET_HINSHI_PART);
    unsupported(DISP_SET_HINSHI_PART);
    unsupported(DISP_SET_INFL_PART);
    unsupported(DISP_DELETE_PART);
    unsupported(DISP_IGNORE_PART);
    unsupported(DISP_USE_PART);
    switched(DISP_INIT_BLOCK, [](Args& a) -> long { return TS_initblock(int(a.l(0))); });
    switched(DISP_TERM_BLOCK, [](Args&) -> long { return TS_termblock(); });
    switched(DISP_TRAN_BLOCK, [](Args& a) -> long {
        // The engine translates inside the caller's string, with no copy between, so the length it
        // is told must not exceed that string's size.
        long len = std::clamp<long>(a.l(2), 0, long(a.b(3).size()));
        int r = TS_tranblock(int(a.l(0)), &len, a.b(3).data());
        a.set(2, len);
        return r;
    });
    switched(DISP_GET_EQUIV_BLOCK, [](Args& a) -> long {
        long x = a.l(3), y = a.l(4);
        int r = TS_getequivblock(int(a.l(0)), &x, &y);
        a.set(3, x);
        a.set(4, y);
        return r;
    });
    auto wordBlock = [](Args& a) -> long {
        long x = a.l(2);
        int r = TS_getwordblock(int(a.l(0)), &x);
        a.set(2, x);
        return r;
    };
    switched(DISP_GET_WORD_BLOCK, wordBlock);
    switched(DISP_SET_WORD_BLOCK, [](Args& a) -> long { return TS_setwordblock(int(a.l(0))); });
    switched(DISP_GET_TEXT_BLOCK, [](Args& a) -> long { return TS_setwordblock(int(a.l(0))); });
    switched(DISP_GET_HINSHI_BLOCK, wordBlock);
    switched(DISP_SET_HINSHI_BLOCK, [](Args& a) -> long { return TS_setwordblock(int(a.l(0))); });
    switched(DISP_DEL_DICT, [](Args& a) -> long { return TS_deldict(a.s(1)); });
    switched(DISP_REFER_DICT, [](Args& a) -> long {
        Buf buf(a.b(3), a.l(2));
        long len = buf.cap();
        int r = TS_referdict(a.s(1), &len, buf.data(), a.l(4));
        putBytes(a.b(3), buf.data(), size_t(std::clamp<long>(len, 0, buf.cap())));
        a.set(2, len);
        return r;
    });
    // Wraps an engine function that takes a text and fills a buffer: argument 1 is the text, 2 the
    // length in and out, 3 the buffer. The copy is bounded by the capacity, while the length is
    // reported as the engine gave it.
    auto textCall = [](int (*fn)(const char*, long*, char*)) {
        return [fn](Args& a) -> long {
            Buf buf(a.b(3), a.l(2));
            long len = buf.cap();
            int r = fn(a.s(1), &len, buf.data());
            putBytes(a.b(3), buf.data(), size_t(std::clamp<long>(len, 0, buf.cap())));
            a.set(2, len);
            return r;
        };
    };
    switched(DISP_GET_DICT, textCall(TS_getdict));
    lastError(DISP_GET_DICT_TOP);
    lastError(DISP_GET_DICT_NEXT);
    switched(DISP_TRANSLATE_HTML, [](Args&) -> long { return 0; });
    client(DISP_SET_MODE, [](Args& a) -> long {
        const int id = int(a.l(0));
        if (!validClientId(id))
            return SRV_ERR_ARG;
        int r = 0;
        // Only the current client's mode goes to the engine now. A busy engine ends the call
        // before the mode is stored, so a refused call changes nothing.
        if (id == g_clients.currentClient) {
            if (workerInEngine())
                return SRV_ERR_BUSY;
            r = TS_setmode(id, a.s(1));
        }
        // Stored whatever TS_setmode answered, unlike a dictionary list, which is kept only when
        // the engine takes it.
        g_clients.slot[id - 1].mode = a.s(1) ? a.s(1) : "";
        return r;
    });
    plain(DISP_VERSION, [](Args& a) -> long {
        // Argument 0 is the length here, not a client id. A busy answer leaves both arguments as
        // they were.
        if (workerInEngine())
            return SRV_ERR_BUSY;
        long len = 0;
        int r = TS_version(&len, a.b(1).data(), long(a.b(1).size()));
        a.set(0, len);
        return r;
    });
    lastError(DISP_GET_USER_DIC_FD);
    unsupported(DISP_ADD_PART);
    unsupported(DISP_GET_INFL_PART);
    nop(DISP_GET_SEG_AND_ORG);
    nop(DISP_GET_SEG_KEYS);
    nop(DISP_GET_CONJ_LIST);
    // The caller has no client id to check yet, so this is added without the client wrapper.
    // Argument 2 carries the id in and out, and the caller's identity goes to Init.
    add(DISP_INIT, [](DispatchCall& c) {
               Args a{c};
               // A worker still leaving a stopped translation is waited for by the
               // engine lock of the first Init's engine start.
               long id = a.l(2);
               int r = Init(a.s(0), a.l(1), &id, callerOf(c));
               a.set(2, id);
               return result(r);
           });
    nop(DISP_GET_DICT_CODE);
    // The buffer comes before its length here, as arguments 2 and 3, the other way round from the
    // methods above.
    switched(DISP_SET_DICT, [](Args& a) -> long {
        Buf buf(a.b(2), a.l(3));
        long len = buf.cap();
        int r = TS_setdict(a.s(1), buf.data(), &len);
        putBytes(a.b(2), buf.data(), size_t(std::clamp<long>(len, 0, buf.cap())));
        a.set(3, len);
        return r;
    });
    // Registered without a switch: TranStop answers SRV_ERR_BUSY to a client that is not current,
    // and a switch first would hide that case.
    client(DISP_TRAN_STOP, [](Args& a) -> long { return TranStop(a.l(0)); });
    // While the worker runs, the answer is SRV_ERR_BUSY and the length stays as sent. If 500 bytes
    // are ready, 1000 are claimed and the buffer holds 100, the length becomes 500, nothing is
    // copied and the result is 0. The request then stays busy, so a second call with a larger
    // buffer can still collect it.
    client(DISP_GET_TRAN_DATA, [](Args& a) -> long {
        long len = a.l(1);
        int r = GetTranData(a.l(0), &len, a.b(2));
        a.set(1, len);
        return r;
    });
    // Takes no client id: the answer is 1 while a translation of whichever client is running or
    // waits to be collected.
    plain(DISP_IS_BUSY, [](Args&) -> long { return IsBusy(); });
    client(DISP_GET_DIC_KIND, [](Args& a) -> long {
        return workerInEngine() ? SRV_ERR_BUSY : TS_get_dic_kind(a.s(1));
    });
    switched(DISP_SEPARATE_SENTENCE, [](Args&) -> long { return TS_nop2(); });
    lastError(DISP_CHG_SYS_FT);
    add(DISP_SET_CLIENT_WND, [](DispatchCall& c) {
               Args a{c};
               long w = a.l(1);
               int r = SetClientWnd(a.l(0), &w, callerOf(c));
               a.set(1, w);
               return result(r);
           });
    plain(DISP_EDT_TO_TEXT, [](Args&) -> long { return TS_getlasterror(); });
    switched(DISP_CHECK_DICT, [](Args& a) -> long { return TS_checksrc(a.s(1)); });
    switched(DISP_DISP_SRC, textCall(TS_dispsrc));
    lastError(DISP_COMPILE);
    lastError(DISP_DECOMPILE);
    switched(DISP_GET_DIC_INFO, [](Args& a) -> long {
        long x = 0, y = 0;
        int r = TS_getdicinfo(&x, &y);
        a.set(1, x);
        a.set(2, y);
        return r;
    });
    switched(DISP_SET_DICT_DESC, [](Args& a) -> long { return TS_setdictdesc(a.s(1), a.s(2)); });
    client(DISP_GET_DICT_DESC, [](Args& a) -> long {
        if (workerInEngine())
            return SRV_ERR_BUSY;
        Buf buf(a.b(3), a.l(2));
        int r = TS_getdictdesc(a.s(1), buf.cap(), buf.data());
        // The engine reports no length here, so the whole capacity is copied. The buffer started
        // as zeros, so bytes the engine left alone reach the caller as zeros.
        putBytes(a.b(3), buf.data(), size_t(buf.cap()));
        return r;
    });
    switched(DISP_SENTENCE_DICT_REF, [](Args&) -> long { return TS_nop2(); });
    client(DISP_SET_YAKU_MODE, [](Args& a) -> long {
        const int id = int(a.l(0));
        if (!validClientId(id))
            return SRV_ERR_ARG;
        // The current client's settings go to the engine at once and then into the slot; another
        // client's are only stored. A busy engine returns before either happens.
        if (id == g_clients.currentClient) {
            if (workerInEngine())
                return SRV_ERR_BUSY;
            TS_setyakumode(a.s(1), a.s(2), a.s(3), a.s(4));
        }
        StoreYakuMode(id, a.s(1), a.s(2), a.s(3), a.s(4));
        return 0;
    });
    add(DISP_END_ALL, [](DispatchCall& c) { return result(EndAll(c.args[0].toInt(), callerOf(c))); });
    client(DISP_BROWSE_DICT, [](Args&) -> long { return 0; });
    client(DISP_REGISTER_DICT, [](Args&) -> long { return 0; });
    client(DISP_RETRIEVE_DICT, [](Args&) -> long { return 0; });
    unsupported(DISP_SET_OPTSYS_DICT);
    unsupported(DISP_SET_OPTSYS_DICT2);

    // The term-list methods. The caller's buffers bound what is written: the
    // entries' capacity is what its buffer holds, never what it claims.
    auto term = [&t](const EngineMethod& m, Fn fn) {
        // Repeats the order of switched, ownership check and then switch, but takes the
        // EngineMethod itself instead of looking it up by id.
        t.add({m.dispid, m.name, m.params, [fn](DispatchCall& c) {
                   Args a{c};
                   if (foreignId(a.l(0), callerOf(c)))
                       return result(SRV_ERR_ARG);
                   if (int r = SwitchClient(int(a.l(0))))
                       return result(r);
                   return result(fn(a));
               }});
    };
    // Counts the whole entries that fit. A claim of 10 on a buffer with room for two and a half
    // gives 2, and a negative claim gives 0.
    auto entries = [](Args& a, size_t countArg, size_t bufArg) {
        return std::clamp<long>(std::min<long>(a.l(countArg), long(a.b(bufArg).size() / SRV_ALL_EQUIV_BYTES)), 0,
                                SRV_ALL_EQUIV_MAX);
    };
    term(kSingleTermMethods[0], [entries](Args& a) -> long {
        long count = entries(a, 7, 8);
        // The extra byte keeps the pointer valid when no entry fits.
        std::vector<char> out(size_t(count) * SRV_ALL_EQUIV_BYTES + 1);
        const long len = std::clamp<long>(a.l(4), 0, std::min<long>(long(a.b(3).size()), SRV_INFO_BYTES));
        // With no information the engine is passed a null pointer instead of a pointer to an empty
        // string.
        const int r = TS_guessallequiv(int(a.l(0)), a.s(1), a.s(2), len > 0 ? a.b(3).data() : nullptr, len, a.s(5),
                                       a.l(6), &count, out.data());
        a.set(7, count);
        if (r == 0)
            putBytes(a.b(8), out.data(), size_t(count) * SRV_ALL_EQUIV_BYTES);
        return r;
    });
    term(kSingleTermMethods[1], [entries](Args& a) -> long {
        Buf text(a.b(5), a.l(4));
        long size = text.cap(), count = entries(a, 6, 7);
        std::vector<char> out(size_t(count) * SRV_ALL_EQUIV_BYTES + 1);
        const int r = TS_sentsearchdict(int(a.l(0)), a.s(1), a.s(2), a.l(3), &size, text.data(), &count, out.data());
        // Both counts go back before the result is tested, so the caller sees them even when the
        // call fails and no data is copied.
        a.set(4, size);
        a.set(6, count);
        if (r == 0) {
            putBytes(a.b(5), text.data(), size_t(std::clamp<long>(size, 0, text.cap())));
            putBytes(a.b(7), out.data(), size_t(count) * SRV_ALL_EQUIV_BYTES);
        }
        return r;
    });
    return table;
}

CPloversrvDoc::CPloversrvDoc()
{
    // The worker may start before the buffers exist, because it sleeps until start() hands it a
    // request.
    m_threadStarted = CreateTranThread();
    // A failure is shown but does not end the construction. An asynchronous translation is then
    // answered with SRV_ERR_NOTHREAD, while those without a window still run on the calling
    // thread.
    if (!m_threadStarted)
        MessageBoxA(nullptr, "CreateTranThread Failed!", "qlnej2A", MB_OK);
    ResetClientTable();
    g_async.allocate();
}

CPloversrvDoc::~CPloversrvDoc()
{
    // Each slot still in use is ended under its own owner's name, since End is told who is asking.
    for (DsrvClient& c : g_clients.slot)
        if (c.inUse)
            End(c.id, c.owner);
    // Joins the worker, after asking a running translation to stop. This must come before
    // release(), which clears the buffers the worker reads and writes.
    DestroyTranThread();
    g_async.release();
}
