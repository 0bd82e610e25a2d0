// Creation by ProgID, the registration records ("/Regserver") and the start of
// a registered server on demand.
#include "platform/automation_wire.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

QString recordDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quillon/servers");
}

QString recordPath(const QString& progId) { return recordDir() + QLatin1Char('/') + progId + QStringLiteral(".server"); }

}  // namespace

bool createObject(const QString& progId, AutomationProxy& proxy, int timeoutMs, const QString& fallbackProgram,
                  QString* error)
{
    // Whatever the proxy held before goes, so a failure leaves it detached.
    proxy.release();
    proxy.detach();
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QDBusConnection bus = busOf(proxy.m_connection);
    if (!bus.isConnected())
        return fail(QStringLiteral("no session bus"));
    const QString name = busNameOf(progId);
    if (!bus.interface()->isServiceRegistered(name).value()
        && !activateServer(progId, fallbackProgram, timeoutMs, error))
        return false;
    // The object is asked of the owner now, and only that owner is talked to after.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    if (!owner.isValid() || owner.value().isEmpty())
        return fail(QStringLiteral("no server for ") + progId);
    QDBusMessage call = QDBusMessage::createMethodCall(owner.value(), factoryPath(progId),
                                                       QString::fromLatin1(kFactoryInterface),
                                                       QStringLiteral("CreateInstance"));
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail(QStringLiteral("%1: %2 %3").arg(progId, reply.errorName(), reply.errorMessage()));
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return fail(progId + QStringLiteral(": no object in the factory's answer"));
    proxy.m_unique = owner.value();
    proxy.m_path = path;
    proxy.m_created = true;
    auto pid = bus.interface()->servicePid(proxy.m_unique);
    proxy.m_pid = pid.isValid() ? pid.value() : 0;
    if (proxy.m_connection.isEmpty())
        proxy.connectPeer();
    return true;
}

bool registerServer(const QString& progId, const QString& clsid, const QString& program)
{
    if (!QDir().mkpath(recordDir()))
        return false;
    const QString path = recordPath(progId);
    QFile f(path + QStringLiteral(".tmp"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("ProgID=%1\nCLSID=%2\nLocalServer32=%3\n").arg(progId, clsid, program).toUtf8());
    f.close();
    QFile::remove(path);
    return QFile::rename(f.fileName(), path);
}

bool unregisterServer(const QString& progId) { return QFile::remove(recordPath(progId)); }

QString registeredServer(const QString& progId)
{
    QFile f(recordPath(progId));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("LocalServer32="))
            return QString::fromUtf8(line.mid(14));
    return {};
}

namespace {

// The program of progId: its registration record's, else fallbackProgram.
QString serverProgram(const QString& progId, const QString& fallbackProgram, QString* error)
{
    QString program = registeredServer(progId);
    if (program.isEmpty() || !QFile::exists(program))
        program = fallbackProgram;
    if (program.isEmpty() || !QFile::exists(program)) {
        if (error)
            *error = QStringLiteral("no server program for ") + progId;
        return {};
    }
    return program;
}

// A started server has no console, as under COM: it keeps none of the starter's
// output channels open (a caller waiting for their end would wait for the
// server's).
bool startServerProgram(const QString& program, qint64* pid, QString* error)
{
    QProcess server;
    server.setProgram(program);
    server.setArguments({QStringLiteral("/Automation")});
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    if (server.startDetached(pid))
        return true;
    if (error)
        *error = QStringLiteral("cannot start ") + program;
    return false;
}

// Waits up to timeoutMs for name to be owned. The thread's own events go on
// meanwhile (the user's input waits), so the window stays painted and its timers
// run while a server starts.
bool waitForName(QDBusConnection& bus, const QString& name, int timeoutMs)
{
    // Watched before the first look, so that a name taken in between is not missed.
    QDBusServiceWatcher appeared(name, bus, QDBusServiceWatcher::WatchForRegistration);
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    QEventLoop wait;
    QObject::connect(&appeared, &QDBusServiceWatcher::serviceRegistered, &wait, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    deadline.start(std::max(timeoutMs, 0));
    if (!bus.interface()->isServiceRegistered(name).value())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    return bus.interface()->isServiceRegistered(name).value();
}

}  // namespace

bool activateServer(const QString& progId, const QString& fallbackProgram, int timeoutMs, QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no session bus");
        return false;
    }
    const QString name = busNameOf(progId);
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    const QString program = serverProgram(progId, fallbackProgram, error);
    qint64 pid = 0;
    if (program.isEmpty() || !startServerProgram(program, &pid, error))
        return false;
    if (waitForName(bus, name, timeoutMs))
        return true;
    if (error)
        *error = QStringLiteral("server did not appear: ") + progId;
    return false;
}

QString instanceProgId(const QString& progId, qint64 pid) { return progId + QLatin1Char('.') + QString::number(pid); }

bool startServerInstance(const QString& progId, const QString& fallbackProgram, int timeoutMs, QString* instance,
                         QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no session bus");
        return false;
    }
    const QString program = serverProgram(progId, fallbackProgram, error);
    qint64 pid = 0;
    if (program.isEmpty() || !startServerProgram(program, &pid, error))
        return false;
    const QString id = instanceProgId(progId, pid);
    if (!waitForName(bus, busNameOf(id), timeoutMs)) {
        if (error)
            *error = QStringLiteral("server did not appear: ") + id;
        return false;
    }
    // The name belongs to the process started here only if that process took it.
    const auto owner = bus.interface()->serviceOwner(busNameOf(id));
    const auto ownerPid = owner.isValid() ? bus.interface()->servicePid(owner.value()) : QDBusReply<uint>();
    if (!ownerPid.isValid() || qint64(ownerPid.value()) != pid) {
        if (error)
            *error = QStringLiteral("bus name not owned by the started server: ") + id;
        return false;
    }
    *instance = id;
    return true;
}

}  // namespace platform
