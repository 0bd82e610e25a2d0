// IPloversrv's dispatch table over CEjsvc.
#include "ejsvcDispatch.h"

#include <cstring>
#include <mutex>

using platform::DispatchCall;
using platform::DispatchException;
using platform::DispatchTable;
using platform::Variant;

namespace {

constexpr int32_t kAccessDenied = int32_t(0x80070005);

std::mutex g_clientLock;
QString g_client;

struct Args {
    DispatchCall& c;
    long l(size_t i) const { return c.args[i].toInt(); }
    // A text argument; null when the caller sent none.
    const std::string* s(size_t i) const { return c.args[i].type == Variant::Empty ? nullptr : &c.args[i].s; }
    std::string& b(size_t i) { return c.args[i].s; }
    void set(size_t i, long v)
    {
        const bool isShort = c.args[i].type == Variant::I2;
        c.args[i] = isShort ? Variant::fromShort(int16_t(v)) : Variant::fromInt(int32_t(v));
    }
};

// The object serves the connection that called it first, as a single-use class
// object serves the client that created it.
void admit(CEjsvc& obj, const QString& caller)
{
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
    long v = a.l(i);
    const long r = call(&v);
    a.set(i, v);
    return r;
}

}  // namespace

QString ploversrvClient()
{
    std::lock_guard<std::mutex> l(g_clientLock);
    return g_client;
}

std::shared_ptr<const DispatchTable> ploversrvTable(CEjsvc& obj)
{
    auto table = std::make_shared<DispatchTable>();
    CEjsvc* o = &obj;
    auto add = [&table, o](const EngineMethod& m, std::function<long(Args&)> fn) {
        table->add({m.dispid, m.name, m.params, [o, fn](DispatchCall& c) {
                        admit(*o, c.caller);
                        Args a{c};
                        return Variant::fromInt(int32_t(fn(a)));
                    }});
    };
    auto single = [&add](EngineDispid id, std::function<long(Args&)> fn) { add(engineMethod(id), std::move(fn)); };
    auto multi = [&add](MultiDispid id, std::function<long(Args&)> fn) { add(engineMethod(id), std::move(fn)); };

    single(DISP_LOCK, [o](Args& a) -> long {
        o->log().line("Lock: lCltID=" + std::to_string(a.l(0)));
        return 0;
    });
    single(DISP_UNLOCK, [o](Args& a) -> long {
        o->log().line("UnLock: lCltID=" + std::to_string(a.l(0)));
        return 0;
    });
    single(DISP_END, [o](Args&) { return o->End(); });
    single(DISP_TRANSLATE_SIMPLE, [o](Args& a) {
        return byRef(a, 4, [&](long* len) { return o->TranslateSimple(a.l(1), a.s(2), a.s(3), len, a.b(5), a.b(6), a.b(7), a.l(8)); });
    });
    single(DISP_TRANSLATE, [o](Args& a) {
        long nsol = a.l(4), len = a.l(5);
        const long r = o->Translate(a.l(1), a.l(2), a.s(3), &nsol, &len, a.b(6), a.b(7));
        a.set(4, nsol);
        a.set(5, len);
        return r;
    });
    single(DISP_SET_TRAN, [o](Args& a) { return o->SetTran(a.l(1)); });
    single(DISP_SET_INFO, [o](Args& a) { return o->SetInfo(a.s(1), a.s(2), a.l(3), a.b(4), a.b(5), a.b(6)); });
    single(DISP_GET_INFO, [o](Args& a) {
        return byRef(a, 1, [&](long* len) { return o->GetInfo(len, a.b(2), a.b(3), a.b(4)); });
    });
    single(DISP_GET_EQUIV, [o](Args& a) {
        long wordNo = a.l(3), len = a.l(4);
        const long r = o->GetEquiv(a.l(1), a.l(2), &wordNo, &len, a.b(5));
        a.set(3, wordNo);
        a.set(4, len);
        return r;
    });
    single(DISP_GET_WORD, [o](Args& a) {
        long n = a.l(2), len = a.l(3);
        const long r = o->GetWord(a.l(1), &n, &len, a.b(4), a.l(5));
        a.set(2, n);
        a.set(3, len);
        return r;
    });
    single(DISP_SET_WORD, [o](Args& a) { return o->SetWord(a.l(1), a.l(2)); });
    single(DISP_GET_HINSHI, [o](Args& a) {
        long n = a.l(2), len = a.l(3);
        const long r = o->GetHinShi(a.l(1), &n, &len, a.b(4));
        a.set(2, n);
        a.set(3, len);
        return r;
    });
    single(DISP_SET_HINSHI, [o](Args& a) { return o->SetHinShi(a.l(1), a.l(2)); });
    single(DISP_GET_TRN_TXT, [o](Args& a) {
        return byRef(a, 1, [&](long* len) { return o->GetTrnTxt(len, a.b(2)); });
    });
    single(DISP_CAN_LEARN, [o](Args& a) {
        long v = 0;
        const long r = o->CanLearn(&v);
        a.set(1, v);
        return r;
    });
    single(DISP_SET_LEARN, [o](Args& a) { return o->SetLearn(a.l(1)); });
    single(DISP_SET_DICT_NAME, [o](Args& a) { return o->SetDictName(a.s(1)); });
    single(DISP_SEARCH_UNREG, [o](Args& a) {
        long start = a.l(2), len = a.l(3);
        const long r = o->SearchUnreg(a.s(1), &start, &len, a.b(4));
        a.set(2, start);
        a.set(3, len);
        return r;
    });
    single(DISP_CLEAR_CACHE, [o](Args&) { return o->ClearCache(); });
    single(DISP_REFER_DICT, [o](Args& a) {
        return byRef(a, 2, [&](long* len) { return o->ReferDict(a.s(1), len, a.b(3), a.l(4)); });
    });
    single(DISP_SET_MODE, [o](Args& a) { return o->SetMode(a.s(1)); });
    single(DISP_VERSION, [o](Args& a) {
        const long r = o->Version(a.b(1));
        a.set(0, r ? 0 : long(std::strlen(a.b(1).c_str())) + 1);
        return r;
    });
    // The caller's window comes in *plCliID; the one client id is 1, and the
    // engine starts at once.
    single(DISP_INIT, [o](Args& a) {
        const int32_t window = int32_t(a.l(2));
        a.set(2, 1);
        return o->Init(a.s(0), a.l(1), window, 0);
    });
    single(DISP_TRAN_STOP, [o](Args&) { return o->TranStop(); });
    single(DISP_GET_TRAN_DATA, [o](Args& a) {
        const long r = o->GetTranData(a.b(2));
        a.set(1, long(std::strlen(a.b(2).c_str())) + 1);
        return r;
    });
    single(DISP_GET_DIC_KIND, [o](Args& a) { return o->GetDicKind(a.s(1)); });
    single(DISP_SET_CLIENT_WND, [o](Args& a) {
        int32_t w = int32_t(a.l(1));
        const long r = o->SetClientWnd(&w);
        a.set(1, w);
        return r;
    });
    single(DISP_SET_DICT_DESC, [o](Args& a) { return o->SetDictDesc(a.s(1), a.s(2)); });
    single(DISP_GET_DICT_DESC, [o](Args& a) { return o->GetDictDesc(a.s(1), a.l(2), a.b(3)); });
    single(DISP_SET_YAKU_MODE, [o](Args& a) { return o->SetYakuMode(a.s(1), a.s(2), a.s(3), a.s(4)); });
    single(DISP_BROWSE_DICT, [o](Args& a) {
        return byRef(a, 2, [&](long* len) { return o->BrowseDict(a.s(1), len, a.b(3)); });
    });
    multi(DISP_GET_SERVER_ID, [o](Args& a) -> long {
        o->GetServerID(a.b(0));
        return 0;
    });
    multi(DISP_GET_ALL_EQUIV, [o](Args& a) {
        return byRef(a, 0, [&](long* size) { return o->GetAllEquiv(size, a.b(1)); });
    });
    multi(DISP_GUESS_ALL_EQUIV, [o](Args& a) {
        return byRef(a, 6, [&](long* size) { return o->GuessAllEquiv(size, a.b(7)); });
    });
    multi(DISP_SENT_SEARCH_DICT, [o](Args& a) {
        long size = a.l(3), esize = a.l(5);
        const long r = o->SentSearchDict(&size, a.b(4), &esize, a.b(6));
        a.set(3, size);
        a.set(5, esize);
        return r;
    });
    multi(DISP_SET_PROCESS_ID, [o](Args& a) { return o->SetProcessID(a.l(0)); });
    multi(DISP_SET_PROPERTY, [o](Args& a) { return o->SetProperty(a.b(0), a.b(1)); });
    return table;
}
