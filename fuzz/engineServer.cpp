// Fuzzes the dispatch interfaces of the engine servers with malformed calls: any
// method by id, from either of two callers, with too few or too many arguments,
// arguments of the wrong types, huge strings and buffers, extreme numbers, client
// ids of no client or of the other caller's, and the calls in any order (Init,
// End, Lock, asynchronous translations). Each call goes the way the automation
// layer takes it: the argument check, then the method. qlnej2A's interface with
// QUILLON_FUZZ_SINGLE, otherwise both interfaces of qlnej2M's object.
#include "engineFixture.h"
#include "engineWire.h"

#include "platform/automation.h"

#ifdef QUILLON_FUZZ_SINGLE
#include "ploversrvDoc.h"
#include "srvClients.h"
#else
#include "ejsvcDispatch.h"
#endif

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::DispatchException;
using platform::DispatchMethod;
using platform::DispatchTable;
using platform::Variant;

const char* const kCallers[] = {":1.1", ":1.2"};

using fuzz::Input;

// A number that is often a client id near the ones the table hands out, and
// sometimes one at the edges.
int32_t number(Input& in)
{
    switch (in.byte() % 6) {
    case 0: return in.byte() % 4;
    case 1: return 0;
    case 2: return INT_MAX;
    case 3: return INT_MIN;
    case 4: return -1 - (in.byte() % 2);
    default: return in.word();
    }
}

std::string text(Input& in)
{
    const uint8_t kind = in.byte();
    size_t length = in.byte();
    if (kind & 0x80)
        length = length * 600;  // up to 150 KB: past every buffer of the servers
    std::string s(length, '\0');
    for (size_t i = 0; i < length && in.size; ++i)
        s[i] = char(in.byte());
    if ((kind & 0x40) && !s.empty())
        std::fill(s.begin() + long(s.size() / 2), s.end(), char(kind & 0x3F ? 'A' : '\t'));
    return s;
}

Variant argument(char letter, Input& in)
{
    // Mostly the type the letter asks for, sometimes any other.
    const uint8_t pick = in.byte();
    if (pick < 200) {
        switch (letter) {
        case 'l': case 'L': return Variant::fromInt(number(in));
        case 'S': return Variant::fromShort(int16_t(number(in)));
        case 's': return Variant::fromText(text(in));
        default: return Variant::fromBytes(text(in));
        }
    }
    switch (pick % 5) {
    case 0: return Variant();
    case 1: return Variant::fromInt(number(in));
    case 2: return Variant::fromShort(int16_t(number(in)));
    case 3: return Variant::fromText(text(in));
    default: return Variant::fromBytes(text(in));
    }
}

void call(const DispatchTable& table, Input& in)
{
    const auto& methods = table.methods();
    const DispatchMethod& m = methods[in.byte() % methods.size()];
    std::string letters = m.params;
    if (!letters.empty() && letters[0] == '=')
        letters.erase(0, 1);
    // A wrong count now and then, the layer's check must refuse it.
    const uint8_t shape = in.byte();
    if (shape % 8 == 0 && !letters.empty())
        letters.pop_back();
    else if (shape % 8 == 1)
        letters.push_back('l');
    std::vector<Variant> args;
    for (char c : letters)
        args.push_back(argument(c, in));
    platform::DispatchCall c{args, QString::fromLatin1(kCallers[shape >> 7])};
    try {
        platform::checkArguments(m, args);
        (void)m.handler(c);
    } catch (const DispatchException&) {
    }
}

// Never deleted: libFuzzer ends with exit(), after Qt's own statics are gone.
QCoreApplication* g_app = nullptr;
#ifdef QUILLON_FUZZ_SINGLE
std::unique_ptr<CPloversrvDoc> g_doc;
#else
std::unique_ptr<CEjsvc> g_obj;
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_app = new QCoreApplication(*argc, *argv);
    fuzz::startEngine();
    eg_end();  // the servers start the engine themselves, at Init
#ifdef QUILLON_FUZZ_SINGLE
    g_doc = std::make_unique<CPloversrvDoc>();
#else
    // A fuzzed SetProcessID may name a process that is gone: the watch would end
    // the fuzzer as it ends the server.
    CEjsvc::endProcess() = [] {};
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
#ifdef QUILLON_FUZZ_SINGLE
    const auto table = CPloversrvDoc::dispatchTable();
    for (int n = 0; n < 24 && in.size; ++n)
        call(*table, in);
    // Nothing of one input stays for the next: every client of both callers ends.
    for (const char* caller : kCallers)
        EndClientsOf(caller);
#else
    // One object per input, as one process serves one client.
    g_obj = std::make_unique<CEjsvc>(fuzz::scratchFolder() + "qlnej2M");
    const auto tables = {ploversrvTable(*g_obj), ejsvcTable(*g_obj)};
    for (int n = 0; n < 24 && in.size; ++n)
        call(*(in.byte() & 1 ? *tables.begin() : *(tables.begin() + 1)), in);
    g_obj.reset();
#endif
    return 0;
}
