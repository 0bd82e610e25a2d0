// Single instance on a lock file and a session-bus name, and termination
// signals through a self-pipe.
#include "platform/instance.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// The interface is stated once here because introspect, handleMessage and callFirst must agree on
// it: a call naming another interface is turned away.
const char* const kInterface = "org.quillon.Instance";
const char* const kPath = "/instance";
const int kBusPollMs = 100;

// Makes a name fit for a bus name element and a file name: characters that are not letters or
// digits become underscores, and an empty result or a leading digit gets an underscore in front,
// since a bus name element may not start with a digit. "my-app 2" gives "my_app_2" and "2nd" gives
// "_2nd".
std::string sanitized(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
        out += (std::isalnum(c) ? static_cast<char>(c) : '_');
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])))
        out.insert(out.begin(), '_');
    return out;
}

// The lock belongs to the session bus it is taken on (its id, as the bus daemon
// gives it): a process left behind by an ended bus holds the lock of that bus
// only, and stops no start on a new one.
QString lockPath(const std::string& name, const QDBusConnection& bus)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // Stays in the path when there is no bus or it does not give its id, so that starts without a
    // bus still exclude each other.
    QString busId = QStringLiteral("nobus");
    if (bus.isConnected() && bus.interface()) {
        const QDBusReply<QString> id = bus.interface()->call(QStringLiteral("GetId"));
        if (id.isValid() && !id.value().isEmpty())
            busId = QString::fromStdString(sanitized(id.value().toStdString()));
    }
    // For user 1000 and the name "ed" the file is called quillon-1000-ed-, then the bus id, then
    // .lock. The user id keeps users apart when the folder is the shared temporary one.
    return dir + "/quillon-" + QString::number(getuid()) + "-" + QString::fromStdString(sanitized(name)) + "-"
           + busId + ".lock";
}

}  // namespace

struct SingleInstance::Impl : QDBusVirtualObject {
    int lockFd = -1;
    QString service;
    bool registered = false;
    std::function<void(const std::vector<std::string>&)> files;
    std::function<bool(const std::string&)> command;
    std::function<void()> busGone;

    QString introspect(const QString&) const override
    {
        return QString("<interface name=\"%1\">"
                       "<method name=\"OpenFiles\"><arg direction=\"in\" type=\"as\"/></method>"
                       "<method name=\"DdeExecute\"><arg direction=\"in\" type=\"s\"/>"
                       "<arg direction=\"out\" type=\"b\"/></method>"
                       "</interface>")
            .arg(kInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kInterface)
            return false;
        // Only processes of our own user may hand us files or commands.
        const QDBusReply<uint> uid = connection.interface()->serviceUid(message.service());
        // The uid is invalid when the bus cannot name the caller's user, for example because the
        // caller has already left; that counts as a refusal.
        if (!uid.isValid() || uid.value() != getuid()) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, "caller is another user"));
            return true;
        }
        const QVariantList args = message.arguments();
        if (message.member() == "OpenFiles" && args.size() == 1) {
            std::vector<std::string> list;
            for (const QString& f : args[0].toStringList())
                list.push_back(toCp932(f));
            // Answered before the handler runs, so that the sender, which blocks in callFirst,
            // need not wait while the files are opened.
            connection.send(message.createReply());
            if (files)
                files(list);
            return true;
        }
        if (message.member() == "DdeExecute" && args.size() == 1) {
            // Here the handler runs before the reply, because its result is the reply; a slow
            // command can therefore outlast the caller's timeout. Without a handler the answer is
            // false.
            const bool ok = command ? command(toCp932(args[0].toString())) : false;
            connection.send(message.createReply(QVariant(ok)));
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }
};

SingleInstance::SingleInstance() : d(std::make_unique<Impl>()) {}

SingleInstance::~SingleInstance()
{
    // The bus holds a plain pointer to the Impl, so object and name are withdrawn while it still
    // exists. Closing the descriptor then releases the lock; the file itself stays, as removing it
    // could let two processes lock different files under one path.
    if (d->registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(kPath);
        bus.unregisterService(d->service);
    }
    if (d->lockFd >= 0)
        ::close(d->lockFd);
}

std::string SingleInstance::busName(const std::string& name)
{
    return "org.quillon.Instance.u" + std::to_string(getuid()) + "." + sanitized(name);
}

bool SingleInstance::claim(const std::string& name)
{
    if (d->lockFd >= 0)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QByteArray path = QFile::encodeName(lockPath(name, bus));
    // Close-on-exec matters for the lock: a child that inherited the descriptor would keep it held
    // after this process has ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Fails at once instead of waiting when another process holds the lock. The kernel drops the
    // lock with its holder, even after a crash, so a leftover file blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    d->lockFd = fd;
    // The lock decides; without a bus the process runs alone all the same.
    if (bus.isConnected()) {
        d->service = QString::fromStdString(busName(name));
        // The object comes first, so that a caller that sees the name finds something to answer
        // it. If either step fails the claim still stands, but later starts cannot reach this
        // process.
        if (bus.registerVirtualObject(kPath, d.get()) && bus.registerService(d->service))
            d->registered = true;
        else
            bus.unregisterObject(kPath);
        // QtDBus reports the bus daemon's end only through failing calls: a light
        // poll watches for it.
        auto* timer = new QTimer(d.get());
        QObject::connect(timer, &QTimer::timeout, d.get(), [impl = d.get(), timer] {
            if (QDBusConnection::sessionBus().isConnected())
                return;
            // Stopped before the handler is called, so that an event loop run inside the handler
            // cannot trigger it a second time.
            timer->stop();
            if (impl->busGone)
                impl->busGone();
        });
        timer->start(kBusPollMs);
    }
    return true;
}

void SingleInstance::onBusGone(std::function<void()> handler)
{
    d->busGone = std::move(handler);
}

bool SingleInstance::owner() const
{
    return d->lockFd >= 0;
}

void SingleInstance::onFiles(std::function<void(const std::vector<std::string>&)> handler)
{
    d->files = std::move(handler);
}

void SingleInstance::onCommand(std::function<bool(const std::string&)> handler)
{
    d->command = std::move(handler);
}

namespace {
// Calls the first process and blocks until it answers or the time is up. The type held in arg sets
// the wire type: a QStringList goes out as "as", a QString as "s", matching introspect. Errors and
// timeouts come back as an error message, hence false.
bool callFirst(const std::string& name, const char* method, const QVariant& arg, int timeoutMs, QDBusMessage* reply)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(SingleInstance::busName(name)), kPath,
                                                       kInterface, method);
    call << arg;
    *reply = bus.call(call, QDBus::Block, timeoutMs);
    return reply->type() == QDBusMessage::ReplyMessage;
}
}  // namespace

bool SingleInstance::handOver(const std::string& name, const std::vector<std::string>& files, int timeoutMs)
{
    QStringList list;
    for (const std::string& f : files) {
        QString path = fromCp932(f);
        // Replaced after decoding, not in the bytes: the second byte of a CP932 double-byte
        // character can equal a backslash. From /home/u, "docs\a.txt" becomes
        // "/home/u/docs/a.txt".
        path.replace('\\', '/');
        list << QFileInfo(path).absoluteFilePath();
    }
    QDBusMessage reply;
    return callFirst(name, "OpenFiles", list, timeoutMs, &reply);
}

bool SingleInstance::sendCommand(const std::string& name, const std::string& command, bool* result, int timeoutMs)
{
    QDBusMessage reply;
    if (!callFirst(name, "DdeExecute", fromCp932(command), timeoutMs, &reply))
        return false;
    // Written only when the call succeeded; a reply without arguments counts as false.
    if (result)
        *result = !reply.arguments().isEmpty() && reply.arguments().first().toBool();
    return true;
}

namespace {
int signalPipe[2] = {-1, -1};
std::function<void(int)>* signalHandler = nullptr;

void onSignal(int sig)
{
    // Signal numbers fit a byte: SIGTERM travels as 15.
    const unsigned char b = static_cast<unsigned char>(sig);
    // Only async-signal-safe calls here.
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
}
}  // namespace

void onTerminateSignal(std::function<void(int)> handler)
{
    if (!signalHandler)
        signalHandler = new std::function<void(int)>;
    *signalHandler = std::move(handler);
    // The pipe exists after the first successful call, so a later call ends here with just the
    // handler exchanged.
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    // Child of the application object, which must therefore exist before this call.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char b = 0;
        // Takes one signal per activation; bytes still waiting activate the notifier again.
        if (::read(signalPipe[0], &b, 1) == 1 && signalHandler && *signalHandler)
            (*signalHandler)(b);
    });
    // Installed last, when the pipe and its reader are ready; a signal arriving earlier keeps its
    // previous effect. SA_RESTART lets interrupted system calls resume where the system supports
    // it.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace platform
