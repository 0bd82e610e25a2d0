// Fuzzes the automation objects of the running programs over a private session
// bus: qlnej2A, qlnej2M (both its interfaces) and the workbench (its class
// factories and every object they or a method hand out). Each input is a run
// of D-Bus calls from two connections: any method by id or by name, arguments
// of any wire type and count (and of types the layer never sends), huge
// strings and buffers, extreme numbers, unknown ids, members and paths, and
// the other connection's objects and clients. The programs are the build's
// own, instrumented like the fuzzer; a program that ends on a signal or with
// the sanitizers' exit code is a finding (its report is on stderr), one that
// ends cleanly (a call may close it) is started again. Their coverage does
// not reach libFuzzer, so the inputs grow blind: the value is in the calls'
// variety and their number. The programs work in the fuzzer's scratch folder,
// and a text argument that would name a path outside it is put inside it.
#include "engineFixture.h"
#include "engineWire.h"

#include "platform/automation.h"
#include "privateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What a program ends with when a sanitizer stops it (set for the children).
constexpr int kSanitizerExit = 86;
constexpr int kCallMs = 4000;
constexpr int kStartMs = 30000;
const char* const kAutomation = "org.quillon.Automation";

using fuzz::Input;

// A child program on the private bus.
struct Program {
    const char* name = "";
    std::string path;
    std::vector<std::string> args;
    QString progId;
    bool perProcess = false;  // one process per client: its bus name carries its pid
    std::vector<QString> fixedPaths;
    std::vector<QString> factories;
    QString busName;
    pid_t pid = 0;
    // The fixed object paths and those handed out since it started.
    std::vector<QString> paths;
    // Method names and ids seen in its interfaces, to aim calls at.
    std::vector<QString> names;
    std::vector<int> ids;
    // For the figures printed at the end.
    long calls = 0, answered = 0, starts = 0;
};

Program program(const char* name, std::string path, std::vector<std::string> args, const char* progId,
                bool perProcess, std::vector<QString> fixedPaths)
{
    Program p;
    p.name = name;
    p.path = std::move(path);
    p.args = std::move(args);
    p.progId = QString::fromLatin1(progId);
    p.perProcess = perProcess;
    p.fixedPaths = std::move(fixedPaths);
    return p;
}

// The servers' methods as the wire declares them (their objects are not
// introspectable); the workbench's are learnt from its objects.
template <size_t N>
void know(Program& p, const EngineMethod (&methods)[N])
{
    for (const EngineMethod& m : methods) {
        p.names.push_back(QString::fromLatin1(m.name));
        p.ids.push_back(m.dispid);
    }
}

std::vector<Program> g_programs;
QDBusConnection* g_callers[2] = {nullptr, nullptr};

pid_t spawn(const std::string& path, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

QDBusConnection& bus() { return *g_callers[0]; }

bool waitForName(const QString& name, pid_t pid)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kStartMs) {
        if (bus().interface()->isServiceRegistered(name).value())
            return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        QThread::msleep(20);
    }
    return false;
}

// The method names of an object's interface and their ids, from its
// introspection and GetIDsOfNames.
void learn(Program& p, const QString& path)
{
    QDBusMessage m = QDBusMessage::createMethodCall(p.busName, path, "org.freedesktop.DBus.Introspectable",
                                                    "Introspect");
    const QDBusMessage reply = bus().call(m, QDBus::Block, kCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    static const QRegularExpression method(QStringLiteral("<method name=\"([A-Za-z0-9_]+)\""));
    for (auto it = method.globalMatch(reply.arguments()[0].toString()); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (std::find(p.names.begin(), p.names.end(), name) != p.names.end())
            continue;
        p.names.push_back(name);
        QDBusMessage ask = QDBusMessage::createMethodCall(p.busName, path, kAutomation, "GetIDsOfNames");
        ask << name;
        const QDBusMessage id = bus().call(ask, QDBus::Block, kCallMs);
        if (id.type() == QDBusMessage::ReplyMessage && !id.arguments().isEmpty())
            p.ids.push_back(id.arguments()[0].toInt());
    }
}

void start(Program& p)
{
    ++p.starts;
    p.pid = spawn(p.path, p.args);
    p.busName = platform::busNameOf(p.perProcess ? platform::instanceProgId(p.progId, p.pid) : p.progId);
    if (!waitForName(p.busName, p.pid)) {
        std::fprintf(stderr, "automationBus: %s did not take its bus name %s\n", p.name, qPrintable(p.busName));
        std::abort();
    }
    p.paths = p.fixedPaths;
    for (const QString& path : p.fixedPaths)
        learn(p, path);
}

// A program that ended: a finding unless it ended cleanly; then it starts again.
void check(Program& p)
{
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) != p.pid)
        return;
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerExit)) {
        std::fprintf(stderr, "automationBus: %s ended %s %d\n", p.name, WIFSIGNALED(status) ? "on signal" : "with",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::abort();
    }
    start(p);
}

int32_t number(Input& in)
{
    switch (in.byte() % 7) {
    case 0: return in.byte() % 4;
    case 1: return 0;
    case 2: return INT_MAX;
    case 3: return INT_MIN;
    case 4: return -1 - (in.byte() % 2);
    case 5: return 128 + in.byte() % 4;  // just past the servers' client tables
    default: return in.word();
    }
}

// Bytes of the input, sometimes stretched far past every buffer; a text that
// starts like a path outside the scratch folder is put inside it.
QByteArray bytes(Input& in)
{
    const uint8_t kind = in.byte();
    size_t length = in.byte() % 64;
    if (kind & 0x80)
        length = size_t(in.byte()) * 600;  // up to 150 KB
    QByteArray b(qsizetype(length), '\0');
    for (qsizetype i = 0; i < b.size() && in.size; ++i)
        b[i] = char(in.byte());
    if ((kind & 0x40) && !b.isEmpty())
        std::fill(b.begin() + b.size() / 2, b.end(), char(kind & 0x3F ? 'A' : '\t'));
    if (!b.isEmpty() && (b[0] == '/' || b[0] == '\\' || b[0] == '~' || b.contains("..")))
        b.prepend(QByteArray::fromStdString(fuzz::scratchFolder() + "home/"));
    return b;
}

QString objectPath(Input& in, const Program& p)
{
    const uint8_t pick = in.byte();
    if (pick < 200 && !p.paths.empty())
        return p.paths[pick % p.paths.size()];
    // Paths nobody was given: guessed sequences and shapes.
    switch (pick % 3) {
    case 0: return QStringLiteral("/objects/%1").arg(pick % 8);
    case 1: return QStringLiteral("/objects/%1").arg(QString::number(uint32_t(in.word()), 16).rightJustified(32, '0'));
    default: return QStringLiteral("/");
    }
}

// One argument: mostly the layer's wire types, sometimes others.
QVariant argument(Input& in, const Program& p)
{
    switch (in.byte() % 12) {
    case 0: case 1: case 2: return QVariant::fromValue<int>(number(in));
    case 3: return QVariant::fromValue<short>(short(number(in)));
    case 4: case 5: return QString::fromUtf8(bytes(in));
    case 6: case 7: return bytes(in);
    case 8: return QVariant::fromValue(QDBusObjectPath(objectPath(in, p)));
    case 9: return QVariant::fromValue<uchar>(in.byte());
    case 10: return QVariant::fromValue<double>(double(number(in)) / 3.0);
    default: return QVariant::fromValue<uint>(uint32_t(number(in)));
    }
}

QVariantList argumentList(Input& in, const Program& p)
{
    QVariantList args;
    const int count = in.byte() % 9;
    for (int i = 0; i < count; ++i)
        args << QVariant::fromValue(QDBusVariant(argument(in, p)));
    return args;
}

// An object a reply hands out joins the program's paths.
void collect(Program& p, const QVariant& v)
{
    QVariant q = v;
    if (q.userType() == qMetaTypeId<QDBusVariant>())
        q = q.value<QDBusVariant>().variant();
    QString path;
    if (q.userType() == qMetaTypeId<QDBusObjectPath>())
        path = q.value<QDBusObjectPath>().path();
    else if (q.userType() == QMetaType::QString && q.toString().startsWith(QLatin1String("/objects/")))
        path = q.toString();
    if (path.isEmpty() || p.paths.size() > 64 || std::find(p.paths.begin(), p.paths.end(), path) != p.paths.end())
        return;
    p.paths.push_back(path);
    learn(p, path);
}

QDBusMessage message(Input& in, Program& p)
{
    const uint8_t shape = in.byte();
    if (shape % 10 == 0 && !p.factories.empty()) {
        QDBusMessage m = QDBusMessage::createMethodCall(p.busName, p.factories[in.byte() % p.factories.size()],
                                                        "org.quillon.ClassFactory", "CreateInstance");
        if (in.byte() & 1)
            m << argument(in, p);  // the factory takes nothing
        return m;
    }
    const QString path = objectPath(in, p);
    switch (shape % 10) {
    case 1: return QDBusMessage::createMethodCall(p.busName, path, kAutomation, "Release");
    case 2: {
        QDBusMessage m = QDBusMessage::createMethodCall(p.busName, path, kAutomation, "GetIDsOfNames");
        if (in.byte() & 1 || p.names.empty())
            m << QString::fromUtf8(bytes(in));
        else
            m << p.names[in.byte() % p.names.size()];
        return m;
    }
    case 3: case 4: {
        // By name, with the av the layer expects or something else.
        QString name = p.names.empty() || (in.byte() & 7) == 0 ? QString::fromLatin1(bytes(in).toHex()).left(40)
                                                               : p.names[in.byte() % p.names.size()];
        if (name.isEmpty() || !name[0].isLetter())
            name.prepend(QLatin1Char('X'));
        QDBusMessage m = QDBusMessage::createMethodCall(p.busName, path, kAutomation, name);
        if (in.byte() % 5)
            m << QVariant::fromValue(argumentList(in, p));
        else
            m << argument(in, p);
        return m;
    }
    default: {
        // Invoke by id: a known id mostly, any number sometimes, and a
        // malformed message now and then.
        QDBusMessage m = QDBusMessage::createMethodCall(p.busName, path, kAutomation, "Invoke");
        const uint8_t pick = in.byte();
        const int id = pick < 220 && !p.ids.empty() ? p.ids[pick % p.ids.size()] : number(in);
        switch (in.byte() % 12) {
        case 0: m << QString::number(id) << QVariant::fromValue(argumentList(in, p)); break;
        case 1: m << id; break;
        case 2: m << id << QVariant::fromValue(argumentList(in, p)) << argument(in, p); break;
        default: m << id << QVariant::fromValue(argumentList(in, p)); break;
        }
        return m;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The children end with an exit code of their own at a sanitizer's report.
    setenv("ASAN_OPTIONS", "detect_leaks=0:new_delete_type_mismatch=0:exitcode=86", 1);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=86", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUILLON_NONINTERACTIVE", "1", 1);
    // The web view's engine refuses to start its sandbox as root (containers)
    // and ends the whole workbench instead; the tests run it the same way.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    const std::string home = fuzz::scratchFolder() + "home";
    for (const char* sub : {"", "/config", "/state", "/run", "/data"})
        mkdir((home + sub).c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    if (chdir(home.c_str()) != 0)
        std::abort();
    fuzz::startEngine();  // writes the dictionary the servers' engine reads
    eg_end();
    // A bus of the fuzzer's own, gone with it.
    static PrivateBus* const privateBus = new PrivateBus;
    if (!privateBus->ok())
        std::abort();
    static QCoreApplication app(*argc, *argv);
    static QDBusConnection first = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fuzzA");
    static QDBusConnection second = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fuzzB");
    g_callers[0] = &first;
    g_callers[1] = &second;
    if (!first.isConnected() || !second.isConnected())
        std::abort();
    const std::string stage = QUILLON_STAGE_DIR;
    g_programs.push_back(program("qlnej2A", stage + "/ej/bin/qlnej2A", {"/Automation"}, "TrnSrvEJ.DocumentA.qln2",
                                 false, {QStringLiteral("/")}));
    know(g_programs.back(), kEngineMethods);
    g_programs.push_back(program("qlnej2M", stage + "/ej/bin/qlnej2M", {"/Automation"}, "TrnSrvEJ.DocumentM.qln2",
                                 true, {QStringLiteral("/"), QString::fromLatin1(kEjsvcPath)}));
    know(g_programs.back(), kEngineMethods);
    know(g_programs.back(), kMultiMethods);
    know(g_programs.back(), kEjsvcMethods);
    // QUILLON_FUZZ_SERVERS_ONLY leaves the workbench out (its build is the long part).
    if (!std::getenv("QUILLON_FUZZ_SERVERS_ONLY"))
        g_programs.push_back(program("workbench", stage + "/bin/quillon", {}, "Quillon.App.2", false, {}));
    if (g_programs.back().progId == QLatin1String("Quillon.App.2"))
        for (const char* progId : {"Quillon.App.2", "Quillon.DocEJ.2", "Quillon.DocJE.2"})
            g_programs.back().factories.push_back(platform::factoryPath(QString::fromLatin1(progId)));
    for (Program& p : g_programs)
        start(p);
    std::atexit([] {
        for (const Program& p : g_programs)
            std::fprintf(stderr, "automationBus: %s: %ld calls, %ld answered without an error, %zu methods known, "
                         "%zu objects, started %ld times\n", p.name, p.calls, p.answered, p.names.size(),
                         p.paths.size(), p.starts);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    for (int n = 0; n < 16 && in.size; ++n) {
        Program& p = g_programs[in.byte() % g_programs.size()];
        QDBusConnection& caller = *g_callers[in.byte() & 1];
        const QDBusMessage reply = caller.call(message(in, p), QDBus::Block, kCallMs);
        ++p.calls;
        p.answered += reply.type() == QDBusMessage::ReplyMessage;
        if (reply.type() == QDBusMessage::ReplyMessage)
            for (const QVariant& v : reply.arguments())
                collect(p, v);
        QCoreApplication::processEvents();
    }
    for (Program& p : g_programs)
        check(p);
    return 0;
}
