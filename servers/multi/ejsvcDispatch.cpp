// The dispatch tables of CEjsvc's two interfaces, IPloversrv and IEjsvc.
#include "ejsvcDispatch.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using platform::DispatchCall;
using platform::DispatchException;
using platform::DispatchTable;
using platform::Variant;

namespace {

// This is the standard E_ACCESSDENIED result as a signed 32-bit value, hence negative; admit
// throws it to a connection that is refused.
constexpr int32_t kAccessDenied = int32_t(0x80070005);

// Guards g_client, which admit writes and ploversrvClient reads.
std::mutex g_clientLock;
// Set by the first call and not cleared or replaced afterwards, so one process has one client for
// its whole life. Empty means that nobody has called yet.
QString g_client;

// The arguments of a call from base on: IPloversrv's come after a client id that
// this server ignores, so one handler serves both interfaces.
struct Args {
    // A reference to the call itself, so what set and b change is changed in the call's own
    // arguments; that is how results reach by-reference parameters.
    DispatchCall& c;
    size_t base;
    // Indices count from base: with base 1, l(0) reads c.args[1], the argument after the client
    // id.
    long l(size_t i) const { return c.args[base + i].toInt(); }
    // A text argument; null when the caller sent none.
    const std::string* s(size_t i) const
    {
        // A text that was sent but is empty gives a pointer to an empty string, not null. The
        // pointer leads into the call's arguments and is good only while the call lasts.
        const Variant& v = c.args[base + i];
        return v.type == Variant::Empty ? nullptr : &v.s;
    }
    // The argument's own string: a CEjsvc method that writes to it fills the out parameter
    // directly, with no copy back.
    std::string& b(size_t i) { return c.args[base + i].s; }
    void set(size_t i, long v)
    {
        Variant& a = c.args[base + i];
        // An argument that came as a 16-bit integer goes back as one; any other type goes back as
        // a 32-bit integer.
        a = a.type == Variant::I2 ? Variant::fromShort(int16_t(v)) : Variant::fromInt(int32_t(v));
    }
};
using Handler = std::function<long(Args&)>;

// The object serves the connection that called it first, as a single-use class
// object serves the client that created it.
void admit(CEjsvc& obj, const QString& caller)
{
    // Held through both the claim and the check, so of two connections calling at once only one
    // becomes the client. The object also learns its client before a method runs for it.
    std::lock_guard<std::mutex> l(g_clientLock);
    if (g_client.isEmpty()) {
        g_client = caller;
        obj.setClientConnection(caller.toStdString());
    }
    if (caller != g_client)
        throw DispatchException(kAccessDenied, "the server serves another client");
}

// A method with one long passed by reference at argument i.
template <class F>
long byRef(Args& a, size_t i, F call)
{
    // The value goes in, the call may change the local copy, and the copy is stored back whatever
    // the call returns, so a failing method's length reaches the client too.
    long v = a.l(i);
    const long r = call(&v);
    a.set(i, v);
    return r;
}

// A method with two longs passed by reference, at arguments i and j.
template <class F>
long byRef2(Args& a, size_t i, size_t j, F call)
{
    long v = a.l(i), w = a.l(j);
    const long r = call(&v, &w);
    a.set(i, v);
    a.set(j, w);
    return r;
}

// Adds m to table, answering for the object's one client with the arguments from base on.
void addMethod(DispatchTable& table, CEjsvc* o, const EngineMethod& m, size_t base, Handler fn)
{
    // The table keeps the bare pointer o, so the object must outlive every table built over it;
    // main declares the object before the server for this order.
    table.add({m.dispid, m.name, m.params, [o, base, fn = std::move(fn)](DispatchCall& c) {
                   // Comes before the arguments are touched: for a refused connection admit
                   // throws, and the handler does not run.
                   admit(*o, c.caller);
                   Args a{c, base};
                   return Variant::fromInt(int32_t(fn(a)));
               }});
}

// The handlers that both interfaces share, with IEjsvc's arguments (no client id).
std::vector<std::pair<int, Handler>> sharedHandlers(CEjsvc* o)
{
    // The indices below leave out the client id. TranslateSimple's length at 3 is c.args[3] with
    // base 0, as IEjsvc adds it, and c.args[4] with base 1, as IPloversrv does.
    return {
        {DISP_END, [o](Args&) { return o->End(); }},
        {DISP_TRANSLATE_SIMPLE,
         [o](Args& a) {
             return byRef(a, 3, [&](long* len) {
                 return o->TranslateSimple(a.l(0), a.s(1), a.s(2), len, a.b(4), a.b(5), a.b(6), a.l(7)); });
         }},
        {DISP_TRANSLATE,
         [o](Args& a) { return byRef2(a, 3, 4, [&](long* p1, long* p2) {
             return o->Translate(a.l(0), a.l(1), a.s(2), p1, p2, a.b(5), a.b(6)); }); }},
        {DISP_SET_TRAN, [o](Args& a) { return o->SetTran(a.l(0)); }},
        {DISP_SET_INFO, [o](Args& a) { return o->SetInfo(a.s(0), a.s(1), a.l(2), a.b(3), a.b(4), a.b(5)); }},
        {DISP_GET_INFO,
         [o](Args& a) { return byRef(a, 0, [&](long* len) { return o->GetInfo(len, a.b(1), a.b(2), a.b(3)); }); }},
        {DISP_GET_EQUIV,
         [o](Args& a) { return byRef2(a, 2, 3, [&](long* p1, long* p2) {
             return o->GetEquiv(a.l(0), a.l(1), p1, p2, a.b(4)); }); }},
        {DISP_GET_WORD,
         [o](Args& a) { return byRef2(a, 1, 2, [&](long* p1, long* p2) {
             return o->GetWord(a.l(0), p1, p2, a.b(3), a.l(4)); }); }},
        {DISP_SET_WORD, [o](Args& a) { return o->SetWord(a.l(0), a.l(1)); }},
        {DISP_GET_HINSHI,
         [o](Args& a) { return byRef2(a, 1, 2, [&](long* p1, long* p2) {
             return o->GetHinShi(a.l(0), p1, p2, a.b(3)); }); }},
        {DISP_SET_HINSHI, [o](Args& a) { return o->SetHinShi(a.l(0), a.l(1)); }},
        {DISP_GET_TRN_TXT, [o](Args& a) { return byRef(a, 0, [&](long* len) { return o->GetTrnTxt(len, a.b(1)); }); }},
        {DISP_CAN_LEARN,
         [o](Args& a) {
             // Purely an out parameter: it starts from 0 and the value the caller sent is not
             // read, unlike in byRef.
             long v = 0;
             const long r = o->CanLearn(&v);
             a.set(0, v);
             return r;
         }},
        {DISP_SET_LEARN, [o](Args& a) { return o->SetLearn(a.l(0)); }},
        // IPloversrv's further lCheck is not used.
        {DISP_SET_DICT_NAME, [o](Args& a) { return o->SetDictName(a.s(0)); }},
        {DISP_SEARCH_UNREG,
         [o](Args& a) { return byRef2(a, 1, 2, [&](long* p1, long* p2) {
             return o->SearchUnreg(a.s(0), p1, p2, a.b(3)); }); }},
        {DISP_CLEAR_CACHE, [o](Args&) { return o->ClearCache(); }},
        {DISP_SET_MODE, [o](Args& a) { return o->SetMode(a.s(0)); }},
        {DISP_TRAN_STOP, [o](Args&) { return o->TranStop(); }},
        {DISP_GET_DIC_KIND, [o](Args& a) { return o->GetDicKind(a.s(0)); }},
        {DISP_SET_CLIENT_WND,
         [o](Args& a) {
             // SetClientWnd takes a pointer to a 32-bit value, so byRef, which passes a long, does
             // not fit; the copy in and out is done by hand.
             int32_t w = int32_t(a.l(0));
             const long r = o->SetClientWnd(&w);
             a.set(0, w);
             return r;
         }},
        {DISP_SET_DICT_DESC, [o](Args& a) { return o->SetDictDesc(a.s(0), a.s(1)); }},
        {DISP_GET_DICT_DESC, [o](Args& a) { return o->GetDictDesc(a.s(0), a.l(1), a.b(2)); }},
        {DISP_SET_YAKU_MODE, [o](Args& a) { return o->SetYakuMode(a.s(0), a.s(1), a.s(2), a.s(3)); }},
        {DISP_BROWSE_DICT, [o](Args& a) { return byRef(a, 1, [&](long* len) {
            return o->BrowseDict(a.s(0), len, a.b(2)); }); }},
        // Both interfaces take ReferDict with a client id first (base 1 in both).
        {DISP_REFER_DICT,
         [o](Args& a) { return byRef(a, 1, [&](long* len) { return o->ReferDict(a.s(0), len, a.b(2), a.l(3)); }); }},
    };
}

// The six methods that both interfaces add, under the same ids and arguments.
void addMultiMethods(DispatchTable& table, CEjsvc* o)
{
    // Base is 0 for both interfaces, as these methods carry no client id even in IPloversrv.
    // Adding one there would shift each index below.
    auto multi = [&](MultiDispid id, Handler fn) { addMethod(table, o, engineMethod(id), 0, std::move(fn)); };
    multi(DISP_GET_SERVER_ID, [o](Args& a) -> long {
        o->GetServerID(a.b(0));
        return 0;
    });
    multi(DISP_GET_ALL_EQUIV, [o](Args& a) {
        return byRef(a, 0, [&](long* size) { return o->GetAllEquiv(size, a.b(1)); });
    });
    multi(DISP_GUESS_ALL_EQUIV, [o](Args& a) {
        return byRef(a, 6, [&](long* size) {
            return o->GuessAllEquiv(a.s(0), a.s(1), a.s(2), a.l(3), a.s(4), a.l(5), size, a.b(7));
        });
    });
    // The two longs are not neighbours: each stands just before a text, 3 before 4 and 5 before 6.
    multi(DISP_SENT_SEARCH_DICT, [o](Args& a) { return byRef2(a, 3, 5, [&](long* p1, long* p2) {
        return o->SentSearchDict(a.s(0), a.s(1), a.l(2), p1, a.b(4), p2, a.b(6)); }); });
    multi(DISP_SET_PROCESS_ID, [o](Args& a) { return o->SetProcessID(a.l(0)); });
    multi(DISP_SET_PROPERTY, [o](Args& a) { return o->SetProperty(a.b(0), a.b(1)); });
}

// The reference returned points into handlers, so that list must live until addMethod has taken
// its copy.
const Handler& sharedHandler(const std::vector<std::pair<int, Handler>>& handlers, int dispid)
{
    for (const auto& [id, fn] : handlers)
        if (id == dispid)
            return fn;
    // Reached while a table is being built, which main does before publishing, so an id without a
    // handler stops the start instead of failing a client's call later.
    throw std::logic_error("no handler for dispatch id " + std::to_string(dispid));
}

}  // namespace

// Returns a copy made under the lock, so the caller may keep and compare it freely.
QString ploversrvClient()
{
    std::lock_guard<std::mutex> l(g_clientLock);
    return g_client;
}

std::shared_ptr<const DispatchTable> ploversrvTable(CEjsvc& obj)
{
    auto table = std::make_shared<DispatchTable>();
    CEjsvc* o = &obj;
    // Needed only while the table is built, since addMethod copies each handler it is given.
    const auto shared = sharedHandlers(o);
    for (EngineDispid id : kPloversrvDispids) {
        const EngineMethod& m = engineMethod(id);
        switch (id) {
        // Lock and UnLock only log the client id and return 0; nothing is held between them.
        case DISP_LOCK:
            addMethod(*table, o, m, 0, [o](Args& a) -> long {
                o->log().line("Lock: lCltID=" + std::to_string(a.l(0)));
                return 0;
            });
            break;
        case DISP_UNLOCK:
            addMethod(*table, o, m, 0, [o](Args& a) -> long {
                o->log().line("UnLock: lCltID=" + std::to_string(a.l(0)));
                return 0;
            });
            break;
        case DISP_VERSION:
            addMethod(*table, o, m, 0, [o](Args& a) {
                const long r = o->Version(a.b(1));
                // The length counts the terminating zero: a version text of "1.0" gives 4. A
                // failed call gives 0.
                a.set(0, r ? 0 : long(std::strlen(a.b(1).c_str())) + 1);
                return r;
            });
            break;
        // The caller's window comes in *plCliID; the one client id is 1, and the
        // engine starts at once.
        case DISP_INIT:
            addMethod(*table, o, m, 0, [o](Args& a) {
                const int32_t window = int32_t(a.l(2));
                // The window shares this argument with the returned client id, so it must be read
                // before the 1 is stored. The id goes back even when Init fails.
                a.set(2, 1);
                return o->Init(a.s(0), a.l(1), window, 0);
            });
            break;
        case DISP_GET_TRAN_DATA:
            addMethod(*table, o, m, 1, [o](Args& a) {
                const long r = o->GetTranData(a.b(1));
                // With base 1 this is c.args[1], the length before the text. Unlike for Version,
                // it is set whatever the result is, so an empty text gives 1.
                a.set(0, long(std::strlen(a.b(1).c_str())) + 1);
                return r;
            });
            break;
        default:
            // Base 1 skips the client id that comes first in these methods; an id that is neither
            // handled above nor shared throws here.
            addMethod(*table, o, m, 1, sharedHandler(shared, id));
        }
    }
    addMultiMethods(*table, o);
    return table;
}

std::shared_ptr<const DispatchTable> ejsvcTable(CEjsvc& obj)
{
    auto table = std::make_shared<DispatchTable>();
    CEjsvc* o = &obj;
    const auto shared = sharedHandlers(o);
    for (const EngineMethod& m : kEjsvcMethods) {
        switch (m.dispid) {
        case DISP_VERSION:
            // IEjsvc passes the text alone, without the length argument that IPloversrv has before
            // it.
            addMethod(*table, o, m, 0, [o](Args& a) { return o->Version(a.b(0)); });
            break;
        case DISP_INIT:
            // Here the caller chooses the fourth argument, for which IPloversrv passes 0, and its
            // window argument is left unchanged.
            addMethod(*table, o, m, 0, [o](Args& a) { return o->Init(a.s(0), a.l(1), int32_t(a.l(2)), a.l(3)); });
            break;
        case DISP_GET_TRAN_DATA:
            addMethod(*table, o, m, 0, [o](Args& a) { return o->GetTranData(a.b(0)); });
            break;
        case DISP_IS_BUSY:
            addMethod(*table, o, m, 0, [o](Args&) { return o->IsBusy(); });
            break;
        case DISP_REFER_DICT:
            // Needs its own case: under the default's base 0 the client id would be taken for the
            // first text.
            addMethod(*table, o, m, 1, sharedHandler(shared, m.dispid));
            break;
        case DISP_DEL_DICT:
        case DISP_GET_DICT:
        case DISP_GET_CONJ_LIST:
        case DISP_SET_DICT:
        case DISP_CHECK_DICT:
        case DISP_DISP_SRC:
            // These ids share one handler that ignores the arguments; the captured name is all
            // that tells Stub which method was called.
            addMethod(*table, o, m, 0, [o, name = m.name](Args&) { return o->Stub(name); });
            break;
        default:
            addMethod(*table, o, m, 0, sharedHandler(shared, m.dispid));
        }
    }
    addMultiMethods(*table, o);
    return table;
}
