// Automation on QtDBus. Arguments travel as "av": i (long), n (short), s (text,
// converted from CP932 at this boundary), ay (byte string) and y 0 (empty).
#include "platform/automation.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>

namespace platform {

namespace {

const char* const kInterface = "org.quillon.Automation";
const char* const kClientPath = "/quillon/client";
const char* const kClientInterface = "org.quillon.Client";
const char* const kExceptionError = "org.quillon.Automation.Exception";

QVariant toWire(const Variant& v)
{
    switch (v.type) {
    case Variant::I4: return QVariant::fromValue<int>(v.i);
    case Variant::I2: return QVariant::fromValue<short>(short(v.i));
    case Variant::Text: return QVariant(fromCp932(v.s));
    case Variant::Bytes: return QVariant(QByteArray(v.s.data(), qsizetype(v.s.size())));
    case Variant::Empty: break;
    }
    return QVariant::fromValue<uchar>(0);
}

Variant fromWire(QVariant q)
{
    if (q.canConvert<QDBusVariant>() && q.userType() == qMetaTypeId<QDBusVariant>())
        q = q.value<QDBusVariant>().variant();
    switch (q.userType()) {
    case QMetaType::Int: return Variant::fromInt(q.toInt());
    case QMetaType::UInt: return Variant::fromInt(int32_t(q.toUInt()));
    case QMetaType::Short: return Variant::fromShort(q.value<short>());
    case QMetaType::QString: return Variant::fromText(toCp932(q.toString()));
    case QMetaType::QByteArray: {
        QByteArray b = q.toByteArray();
        return Variant::fromBytes(std::string(b.constData(), size_t(b.size())));
    }
    default: return Variant();
    }
}

QVariantList listToWire(const std::vector<Variant>& args)
{
    QVariantList out;
    for (const Variant& v : args)
        out << toWire(v);
    return out;
}

std::vector<Variant> listFromWire(const QVariant& q)
{
    QVariantList list;
    if (q.userType() == qMetaTypeId<QDBusArgument>())
        qvariant_cast<QDBusArgument>(q) >> list;
    else
        list = q.toList();
    std::vector<Variant> out;
    for (const QVariant& v : list)
        out.push_back(fromWire(v));
    return out;
}

class ServerObject : public QDBusVirtualObject {
public:
    explicit ServerObject(std::shared_ptr<const DispatchTable> t) : table(std::move(t)) {}

    QString introspect(const QString&) const override
    {
        QString xml = QStringLiteral("<interface name=\"%1\">"
                                     "<method name=\"Invoke\"><arg type=\"i\" direction=\"in\"/>"
                                     "<arg type=\"av\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/>"
                                     "<arg type=\"av\" direction=\"out\"/></method>"
                                     "<method name=\"GetIDsOfNames\"><arg type=\"s\" direction=\"in\"/>"
                                     "<arg type=\"i\" direction=\"out\"/></method>")
                          .arg(kInterface);
        for (const DispatchMethod& m : table->methods())
            xml += QStringLiteral("<method name=\"%1\"><arg type=\"av\" direction=\"in\"/>"
                                  "<arg type=\"v\" direction=\"out\"/><arg type=\"av\" direction=\"out\"/></method>")
                       .arg(QString::fromLatin1(m.name));
        return xml + QStringLiteral("</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString member = message.member();
        const QVariantList in = message.arguments();
        if (member == QLatin1String("PeerAddress")) {
            connection.send(message.createReply(QVariant(peerAddress)));
            return true;
        }
        if (member == QLatin1String("GetIDsOfNames")) {
            const DispatchMethod* m = in.size() == 1 ? table->find(in[0].toString()) : nullptr;
            if (!m)
                connection.send(message.createErrorReply(QDBusError::UnknownMethod, in.value(0).toString()));
            else
                connection.send(message.createReply(QVariant(m->dispid)));
            return true;
        }
        const DispatchMethod* m = nullptr;
        std::vector<Variant> args;
        if (member == QLatin1String("Invoke") && in.size() == 2) {
            m = table->find(in[0].toInt());
            args = listFromWire(in[1]);
        } else if (in.size() == 1) {
            m = table->find(member);
            args = listFromWire(in[0]);
        }
        if (!m) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
            return true;
        }
        try {
            checkArguments(*m, args);
            // A direct connection has no bus name: the connection's own name stands for it.
            DispatchCall call{args, message.service().isEmpty() ? connection.name() : message.service()};
            Variant result = m->handler(call);
            if (!message.isReplyRequired())
                return true;
            QDBusMessage reply = message.createReply();
            reply << QVariant::fromValue(QDBusVariant(toWire(result))) << listToWire(args);
            connection.send(reply);
        } catch (const DispatchException& e) {
            connection.send(message.createErrorReply(
                QString::fromLatin1(kExceptionError),
                QStringLiteral("%1:%2").arg(e.code()).arg(fromCp932(e.what()))));
        }
        return true;
    }

    std::shared_ptr<const DispatchTable> table;
    QString peerAddress;
};

class SinkObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"Message\">"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"x\" direction=\"in\"/><arg type=\"x\" direction=\"in\"/>"
                              "</method></interface>")
            .arg(kClientInterface);
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QVariantList a = message.arguments();
        if (message.member() != QLatin1String("Message") || a.size() != 4)
            return false;
        if (sink)
            sink(message.service().isEmpty() ? connection.name() : message.service(), a[0].toInt(), a[1].toUInt(),
                 a[2].toLongLong(), a[3].toLongLong());
        if (message.isReplyRequired())
            connection.send(message.createReply());
        return true;
    }
    ClientMessageSink sink;
};

QString recordDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quillon/servers");
}

QString recordPath(const QString& progId) { return recordDir() + QLatin1Char('/') + progId + QStringLiteral(".server"); }

CallStatus callStatusOf(const QDBusMessage& reply, const QString& unique, std::string* error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return CallStatus::Ok;
    if (error)
        *error = toCp932(reply.errorName() + QLatin1Char(' ') + reply.errorMessage());
    if (reply.errorName() == QLatin1String(kExceptionError))
        return CallStatus::Exception;
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return CallStatus::NoServer;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        auto* bus = QDBusConnection::sessionBus().interface();
        return (bus && bus->isServiceRegistered(unique).value()) ? CallStatus::Timeout : CallStatus::NoServer;
    }
    return CallStatus::Failed;
}

// A call on the server's object that does not start a server.
QDBusMessage newCall(const QString& unique, const QString& method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(unique, QStringLiteral("/"), QString::fromLatin1(kInterface), method);
    call.setAutoStartService(false);
    return call;
}

// The status of an invoke's reply; when it is Ok, the result and the
// arguments as the server left them.
CallStatus takeReply(const QDBusMessage& reply, const QString& unique, std::vector<Variant>& args, Variant* result,
                     std::string* error)
{
    CallStatus st = callStatusOf(reply, unique, error);
    if (st != CallStatus::Ok)
        return st;
    const QVariantList out = reply.arguments();
    if (out.size() != 2)
        return CallStatus::Failed;
    if (result)
        *result = fromWire(out[0]);
    std::vector<Variant> back = listFromWire(out[1]);
    if (back.size() == args.size())
        args = std::move(back);
    return CallStatus::Ok;
}

}  // namespace

void attachClientSink(QDBusConnection& connection);

const DispatchMethod* DispatchTable::find(int dispid) const
{
    for (const DispatchMethod& m : m_methods)
        if (m.dispid == dispid)
            return &m;
    return nullptr;
}

const DispatchMethod* DispatchTable::find(const QString& name) const
{
    for (const DispatchMethod& m : m_methods)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

void checkArguments(const DispatchMethod& m, const std::vector<Variant>& args)
{
    const std::string p = m.params;
    if (p.size() != args.size())
        throw DispatchException(DISP_E_BADPARAMCOUNT, std::string(m.name) + ": wrong number of arguments");
    for (size_t k = 0; k < p.size(); ++k) {
        const Variant::Type t = args[k].type;
        bool ok = false;
        switch (p[k]) {
        case 'l': case 'L': ok = t == Variant::I4 || t == Variant::I2; break;
        case 'S': ok = t == Variant::I2 || t == Variant::I4; break;
        case 's': ok = t == Variant::Text || t == Variant::Bytes || t == Variant::Empty; break;
        case 'B': ok = t == Variant::Bytes || t == Variant::Text; break;
        }
        if (!ok)
            throw DispatchException(DISP_E_TYPEMISMATCH, std::string(m.name) + ": argument " + std::to_string(k + 1));
    }
}

QString busNameOf(const QString& progId)
{
    QStringList parts = progId.split(QLatin1Char('.'));
    for (QString& p : parts) {
        for (QChar& c : p)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
                c = QLatin1Char('_');
        if (p.isEmpty() || !p[0].isLetter())
            p.prepend(QLatin1Char('_'));
    }
    if (parts.size() < 2)
        parts.prepend(QStringLiteral("quillon"));
    return parts.join(QLatin1Char('.'));
}

struct AutomationServer::Impl {
    std::unique_ptr<ServerObject> object;
    std::unique_ptr<QDBusServer> peerServer;
    std::vector<QDBusConnection> peers;
    std::unique_ptr<QObject> guard;
    std::function<void()> disconnected;
};

AutomationServer::AutomationServer(std::shared_ptr<const DispatchTable> table) : d(new Impl)
{
    d->object = std::make_unique<ServerObject>(std::move(table));
}

AutomationServer::~AutomationServer()
{
    for (QDBusConnection& c : d->peers)
        QDBusConnection::disconnectFromPeer(c.name());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.unregisterObject(QStringLiteral("/"));
}

bool AutomationServer::publish(const QString& progId, QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no session bus");
        return false;
    }
    if (!bus.registerVirtualObject(QStringLiteral("/"), d->object.get(), QDBusConnection::SingleNode)) {
        if (error)
            *error = QStringLiteral("object path taken");
        return false;
    }
    auto reply = bus.interface()->registerService(busNameOf(progId), QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QStringLiteral("/"));
        if (error)
            *error = QStringLiteral("bus name owned by another process");
        return false;
    }
    // Direct connections, on a socket in the user's runtime folder; libdbus lets
    // only the same user in.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    d->peerServer = std::make_unique<QDBusServer>(
        runtime.isEmpty() ? QStringLiteral("unix:tmpdir=/tmp") : QStringLiteral("unix:dir=") + runtime);
    if (d->peerServer->isConnected()) {
        d->object->peerAddress = d->peerServer->address();
        QObject::connect(d->peerServer.get(), &QDBusServer::newConnection, d->peerServer.get(),
                         [this](const QDBusConnection& c) {
                             QDBusConnection conn(c);
                             conn.registerVirtualObject(QStringLiteral("/"), d->object.get(), QDBusConnection::SingleNode);
                             d->peers.push_back(conn);
                         });
    }
    // The bus daemon going away closes this connection; QtDBus reports it only
    // through failing calls, so a light poll watches for it.
    d->guard = std::make_unique<QObject>();
    auto* timer = new QTimer(d->guard.get());
    QObject::connect(timer, &QTimer::timeout, d->guard.get(), [this] {
        if (!QDBusConnection::sessionBus().isConnected() && d->disconnected)
            d->disconnected();
    });
    timer->start(500);
    return true;
}

void AutomationServer::onDisconnected(std::function<void()> f) { d->disconnected = std::move(f); }

struct AutomationProxy::Watch {
    std::unique_ptr<QDBusServiceWatcher> watcher;
};

AutomationProxy::AutomationProxy() = default;
AutomationProxy::~AutomationProxy() = default;

static QDBusConnection busOf(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

bool AutomationProxy::attach(const QString& progId)
{
    QDBusConnection bus = busOf(m_connection);
    if (!bus.isConnected())
        return false;
    auto owner = bus.interface()->serviceOwner(busNameOf(progId));
    if (!owner.isValid() || owner.value().isEmpty())
        return false;
    m_unique = owner.value();
    auto pid = bus.interface()->servicePid(m_unique);
    m_pid = pid.isValid() ? pid.value() : 0;
    m_watch.reset();
    m_peer.clear();
    if (m_connection.isEmpty())
        connectPeer();
    return true;
}

void AutomationProxy::connectPeer()
{
    const QDBusMessage ask = newCall(m_unique, QStringLiteral("PeerAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    const QString address = reply.arguments().value(0).toString();
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty())
        return;
    static int serial = 0;
    const QString name = QStringLiteral("quillon-peer-%1").arg(++serial);
    QDBusConnection peer = QDBusConnection::connectToPeer(address, name);
    if (!peer.isConnected()) {
        QDBusConnection::disconnectFromPeer(name);
        return;
    }
    attachClientSink(peer);
    m_peer = name;
}

QDBusConnection AutomationProxy::callConnection() const
{
    if (!m_peer.isEmpty()) {
        QDBusConnection peer(m_peer);
        if (peer.isConnected())
            return peer;
    }
    return busOf(m_connection);
}

CallStatus AutomationProxy::invoke(int dispid, std::vector<Variant>& args, Variant* result, int timeoutMs,
                                   std::string* error)
{
    if (m_unique.isEmpty())
        return CallStatus::NoServer;
    QDBusMessage call = newCall(m_unique, QStringLiteral("Invoke"));
    call << dispid << listToWire(args);
    return takeReply(callConnection().call(call, QDBus::Block, timeoutMs), m_unique, args, result, error);
}

CallStatus AutomationProxy::invoke(const QString& name, std::vector<Variant>& args, Variant* result, int timeoutMs,
                                   std::string* error)
{
    if (m_unique.isEmpty())
        return CallStatus::NoServer;
    QDBusMessage call = newCall(m_unique, name);
    call << listToWire(args);
    return takeReply(callConnection().call(call, QDBus::Block, timeoutMs), m_unique, args, result, error);
}

void AutomationProxy::invokeAll(std::vector<Call>& calls, int timeoutMs)
{
    if (m_unique.isEmpty()) {
        for (Call& c : calls)
            c.status = CallStatus::NoServer;
        return;
    }
    QDBusConnection bus = callConnection();
    std::vector<QDBusPendingCall> pending;
    for (Call& c : calls) {
        QDBusMessage call = newCall(m_unique, QStringLiteral("Invoke"));
        call << c.dispid << listToWire(c.args);
        pending.push_back(bus.asyncCall(call, timeoutMs));
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        pending[i].waitForFinished();
        Call& c = calls[i];
        c.status = takeReply(pending[i].reply(), m_unique, c.args, &c.result, nullptr);
    }
}

void AutomationProxy::watchServer(std::function<void()> f)
{
    if (m_unique.isEmpty())
        return;
    m_watch = std::make_unique<Watch>();
    m_watch->watcher = std::make_unique<QDBusServiceWatcher>(m_unique, QDBusConnection::sessionBus(),
                                                             QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(m_watch->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, m_watch->watcher.get(),
                     [f](const QString&) { f(); });
    // The server may have gone before the watch was set.
    auto* bus = QDBusConnection::sessionBus().interface();
    if (bus && !bus->isServiceRegistered(m_unique).value())
        QMetaObject::invokeMethod(m_watch->watcher.get(), [f] { f(); }, Qt::QueuedConnection);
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
    QString program = registeredServer(progId);
    if (program.isEmpty() || !QFile::exists(program))
        program = fallbackProgram;
    if (program.isEmpty() || !QFile::exists(program)) {
        if (error)
            *error = QStringLiteral("no server program for ") + progId;
        return false;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(program, {QStringLiteral("/Automation")}, QString(), &pid)) {
        if (error)
            *error = QStringLiteral("cannot start ") + program;
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (bus.interface()->isServiceRegistered(name).value())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (error)
        *error = QStringLiteral("server did not appear: ") + progId;
    return false;
}

static SinkObject& sinkObject()
{
    static SinkObject* object = new SinkObject;  // lives as long as the connections
    return *object;
}

void attachClientSink(QDBusConnection& connection)
{
    connection.registerVirtualObject(QString::fromLatin1(kClientPath), &sinkObject(), QDBusConnection::SingleNode);
}

bool exportClientSink(ClientMessageSink sink)
{
    static bool registered = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!registered) {
        if (!bus.registerVirtualObject(QString::fromLatin1(kClientPath), &sinkObject(), QDBusConnection::SingleNode))
            return false;
        registered = true;
    }
    sinkObject().sink = std::move(sink);
    return true;
}

bool clientConnected(const QString& client)
{
    if (client.startsWith(QLatin1Char(':'))) {
        auto* bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(client).value();
    }
    return QDBusConnection(client).isConnected();
}

QString ownBusName() { return QDBusConnection::sessionBus().baseService(); }

void sendClientMessage(const QString& client, int32_t window, uint32_t msg, int64_t wParam, int64_t lParam)
{
    // A bus name goes through the bus; any other name is a direct connection.
    // QDBusConnection::send is thread-safe and hands the message to the bus
    // thread itself, so a worker sends without waking the main thread first.
    const bool onBus = client.startsWith(QLatin1Char(':'));
    QDBusMessage m = QDBusMessage::createMethodCall(onBus ? client : QString(), QString::fromLatin1(kClientPath),
                                                    QString::fromLatin1(kClientInterface), QStringLiteral("Message"));
    m.setAutoStartService(false);
    m << int(window) << uint(msg) << qlonglong(wParam) << qlonglong(lParam);
    (onBus ? QDBusConnection::sessionBus() : QDBusConnection(client)).send(m);
}

}  // namespace platform
