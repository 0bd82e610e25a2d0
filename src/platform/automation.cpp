// Automation on QtDBus. Arguments travel as "av": i (long), n (short), s (text,
// converted from CP932 at this boundary), ay (byte string) and y 0 (empty).
#include "platform/automation.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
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

#include <algorithm>
#include <chrono>
#include <thread>

#include <unistd.h>

namespace platform {

namespace {

// Carries late-bound method calls between processes over D-Bus. A DispatchTable holds the callable
// methods; AutomationServer puts one table at the root path of a bus name, while ClassFactory
// hands out separate exported objects. AutomationProxy is the calling side: attach or createObject
// must bind it to a server before invoke can reach anything, and its calls prefer a direct
// connection over the bus. Messages back to a client go through sendClientMessage to the sink
// object of that process. Servers are found through small record files and started when their bus
// name has no owner.
const char* const kInterface = "org.quillon.Automation";
const char* const kClientPath = "/quillon/client";
const char* const kClientInterface = "org.quillon.Client";
const char* const kExceptionError = "org.quillon.Automation.Exception";

// The variant's type picks the D-Bus type, so an I2 travels as a 16-bit value and comes back as a
// short. Bytes are built from pointer and size, which keeps embedded zeros that a C string would
// cut off.
QVariant toWire(const Variant& v)
{
    switch (v.type) {
    case Variant::I4: return QVariant::fromValue<int>(v.i);
    case Variant::I2: return QVariant::fromValue<short>(short(v.i));
    case Variant::Text: return QVariant(fromCp932(v.s));
    case Variant::Bytes: return QVariant(QByteArray(v.s.data(), qsizetype(v.s.size())));
    case Variant::Empty: break;
    }
    // D-Bus has no empty value, so a zero byte stands for it. fromWire has no case for a byte, and
    // its default turns it back into Empty.
    return QVariant::fromValue<uchar>(0);
}

Variant fromWire(QVariant q)
{
    // Elements of an "av" may arrive wrapped in a QDBusVariant. Without this step the type would
    // match no case below and the value would be lost as Empty.
    if (q.canConvert<QDBusVariant>() && q.userType() == qMetaTypeId<QDBusVariant>())
        q = q.value<QDBusVariant>().variant();
    switch (q.userType()) {
    case QMetaType::Int: return Variant::fromInt(q.toInt());
    // Unsigned values keep their 32 bits and change their reading: 4294967295 becomes -1.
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
    // A list that QtDBus has not unpacked arrives as a QDBusArgument and must be streamed out. One
    // already unpacked is read by toList, which gives an empty list for a value that is no list.
    if (q.userType() == qMetaTypeId<QDBusArgument>())
        qvariant_cast<QDBusArgument>(q) >> list;
    else
        list = q.toList();
    std::vector<Variant> out;
    for (const QVariant& v : list)
        out.push_back(fromWire(v));
    return out;
}

// The interface of a dispatch table; extra is inserted before its end.
QString introspectTable(const DispatchTable& table, const QString& extra = QString())
{
    QString xml = QStringLiteral("<interface name=\"%1\">"
                                 "<method name=\"Invoke\"><arg type=\"i\" direction=\"in\"/>"
                                 "<arg type=\"av\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/>"
                                 "<arg type=\"av\" direction=\"out\"/></method>"
                                 "<method name=\"GetIDsOfNames\"><arg type=\"s\" direction=\"in\"/>"
                                 "<arg type=\"i\" direction=\"out\"/></method>")
                      .arg(kInterface);
    // Table methods are also listed under their own names. They answer in the same shape as
    // Invoke, result first and arguments second, so takeReply can read both.
    for (const DispatchMethod& m : table.methods())
        xml += QStringLiteral("<method name=\"%1\"><arg type=\"av\" direction=\"in\"/>"
                              "<arg type=\"v\" direction=\"out\"/><arg type=\"av\" direction=\"out\"/></method>")
                   .arg(QString::fromLatin1(m.name));
    return xml + extra + QStringLiteral("</interface>");
}

// Invoke, GetIDsOfNames and the methods by name on table; always answers.
void dispatchMessage(const DispatchTable& table, const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QVariantList in = message.arguments();
    if (member == QLatin1String("GetIDsOfNames")) {
        const DispatchMethod* m = in.size() == 1 ? table.find(in[0].toString()) : nullptr;
        // in.value(0) gives an empty value when the call came without arguments, where in[0] would
        // be out of range.
        if (!m)
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, in.value(0).toString()));
        else
            connection.send(message.createReply(QVariant(m->dispid)));
        return;
    }
    const DispatchMethod* m = nullptr;
    std::vector<Variant> args;
    // Two forms are accepted: Invoke with a dispatch number and an argument list, or a method's
    // own name with just the list. Invoke(7, [x]) looks up number 7; Foo([x]) looks up the name
    // Foo. Other argument counts leave m null and end in UnknownMethod.
    if (member == QLatin1String("Invoke") && in.size() == 2) {
        m = table.find(in[0].toInt());
        args = listFromWire(in[1]);
    } else if (in.size() == 1) {
        m = table.find(member);
        args = listFromWire(in[0]);
    }
    if (!m) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        return;
    }
    try {
        // Checked before the handler runs, so a handler can rely on the count and on the type
        // groups its parameter string names. A mismatch throws and is answered by the catch below.
        checkArguments(*m, args);
        // A direct connection has no bus name: the connection's own name stands for it.
        DispatchCall call{args, message.service().isEmpty() ? connection.name() : message.service()};
        Variant result = m->handler(call);
        // A call sent by AutomationProxy::post wants no answer; the handler has run by now and its
        // result is dropped.
        if (!message.isReplyRequired())
            return;
        QDBusMessage reply = message.createReply();
        // The arguments are written out after the handler has run, because takeReply copies this
        // second value back into the caller's vector.
        reply << QVariant::fromValue(QDBusVariant(toWire(result))) << listToWire(args);
        connection.send(reply);
    } catch (const DispatchException& e) {
        // The exception's code and text are joined as "code:text" under an error name of their
        // own, by which callStatusOf tells a handler's exception from a transport failure.
        connection.send(message.createErrorReply(
            QString::fromLatin1(kExceptionError),
            QStringLiteral("%1:%2").arg(e.code()).arg(fromCp932(e.what()))));
    }
}

// Answers for a published server at the root path, on the bus and on the direct connections alike.
// It shares ownership of the table, so the table lives at least as long as this object.
// peerAddress stays empty until publish has opened the listening socket.
class ServerObject : public QDBusVirtualObject {
public:
    explicit ServerObject(std::shared_ptr<const DispatchTable> t) : table(std::move(t)) {}

    QString introspect(const QString&) const override { return introspectTable(*table); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False leaves the message to QtDBus; only method calls are dispatched.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // Caught ahead of the table, so a table method of this name could not be reached.
        // AutomationProxy::connectPeer sends this request, and an empty address tells it to stay
        // on the bus.
        if (message.member() == QLatin1String("PeerAddress")) {
            connection.send(message.createReply(QVariant(peerAddress)));
            return true;
        }
        dispatchMessage(*table, message, connection);
        return true;
    }

    std::shared_ptr<const DispatchTable> table;
    QString peerAddress;
};

// Receiving end of sendClientMessage. One instance is registered on the session bus and on direct
// connections, so messages from both reach the same sink.
class SinkObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"Message\">"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"x\" direction=\"in\"/><arg type=\"x\" direction=\"in\"/>"
                              "</method><method name=\"MessageData\">"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"x\" direction=\"in\"/><arg type=\"x\" direction=\"in\"/>"
                              "<arg type=\"av\" direction=\"in\"/></method></interface>")
            .arg(kClientInterface);
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QVariantList a = message.arguments();
        const bool plain = message.member() == QLatin1String("Message") && a.size() == 4;
        const bool withData = message.member() == QLatin1String("MessageData") && a.size() == 5;
        // Both name and argument count must fit: Message has four arguments, MessageData a fifth
        // with the list. Another shape is left to QtDBus as unhandled.
        if (!plain && !withData)
            return false;
        // On the bus the sender is known by its unique name; a direct connection has none, so the
        // local connection name is passed. With no sink set the message is dropped but still
        // counts as handled.
        if (sink)
            sink(message.service().isEmpty() ? connection.name() : message.service(), a[0].toInt(), a[1].toUInt(),
                 a[2].toLongLong(), a[3].toLongLong(), withData ? listFromWire(a[4]) : std::vector<Variant>());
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

// Sorts a reply into the caller's status. The error text, converted to CP932, is filled for
// failures only, so a caller's string is left as it was on success.
CallStatus callStatusOf(const QDBusMessage& reply, const QString& unique, std::string* error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return CallStatus::Ok;
    if (error)
        *error = toCp932(reply.errorName() + QLatin1Char(' ') + reply.errorMessage());
    if (reply.errorName() == QLatin1String(kExceptionError))
        return CallStatus::Exception;
    const QString name = reply.errorName();
    // These names mean that nobody was there to take the call, so the caller may treat the server
    // as gone.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return CallStatus::NoServer;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        // A missing answer alone does not tell a busy server from a dead one, so the bus is asked
        // whether the unique name still exists. If it does, the result is Timeout; if not, or if
        // the bus is gone too, NoServer.
        auto* bus = QDBusConnection::sessionBus().interface();
        return (bus && bus->isServiceRegistered(unique).value()) ? CallStatus::Timeout : CallStatus::NoServer;
    }
    return CallStatus::Failed;
}

// A call on an object of the server that does not start a server.
QDBusMessage newCall(const QString& unique, const QString& path, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(unique, path, QString::fromLatin1(kInterface), method);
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
    // dispatchMessage answers with exactly two values, the result and the argument list; another
    // count is not an invoke's reply.
    if (out.size() != 2)
        return CallStatus::Failed;
    if (result)
        *result = fromWire(out[0]);
    std::vector<Variant> back = listFromWire(out[1]);
    // The caller's vector is replaced only by a list of the same length, so indexes the caller
    // holds into it stay valid. After a failed call both args and result are untouched.
    if (back.size() == args.size())
        args = std::move(back);
    return CallStatus::Ok;
}

}  // namespace

void attachClientSink(QDBusConnection& connection);

// Linear search in which the first entry with the number wins. The pointer leads into the table's
// own vector, so it must not be used after the table is gone.
const DispatchMethod* DispatchTable::find(int dispid) const
{
    for (const DispatchMethod& m : m_methods)
        if (m.dispid == dispid)
            return &m;
    return nullptr;
}

// Case is ignored, as with names in COM: "getitem" finds "GetItem". Of two names that differ in
// case alone, the earlier entry is found.
const DispatchMethod* DispatchTable::find(const QString& name) const
{
    for (const DispatchMethod& m : m_methods)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

// The parameter string has one letter per argument. With "ls", a short and a text pass, since the
// integer letters take both widths; two texts fail with "argument 1", counted from one; a single
// argument fails on the count. A letter without a case leaves ok false and is refused as a type
// mismatch.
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

// Makes a valid bus name of a program id. "My App.1" becomes "My_App._1": the space is replaced,
// and a part that does not start with a letter gets an underscore in front. Different ids can meet
// in one name, as "A-b.C" and "A b.C" both give "A_b.C".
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
    // A bus name needs at least two parts, so a single word gets a fixed first part.
    if (parts.size() < 2)
        parts.prepend(QStringLiteral("quillon"));
    return parts.join(QLatin1Char('.'));
}

// Members are destroyed from last to first: the guard with its timer and the peer server go before
// the object whose address they were given.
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
    // A QDBusConnection is just a handle, and Qt keeps the named connection behind it open until
    // it is disconnected by name.
    for (QDBusConnection& c : d->peers)
        QDBusConnection::disconnectFromPeer(c.name());
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Taken off the bus before d frees it, so that no later call is routed to a dead object.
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
    // The object is in place before the name is requested, so a client that sees the name owned
    // already finds something to call. If the name is refused, this step is undone.
    if (!bus.registerVirtualObject(QStringLiteral("/"), d->object.get(), QDBusConnection::SingleNode)) {
        if (error)
            *error = QStringLiteral("object path taken");
        return false;
    }
    // Without queueing, a second process gets an immediate refusal instead of waiting for the
    // name, and the first owner cannot be pushed out.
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
    // Failing to listen is no failure of publish: peerAddress stays empty, clients get no direct
    // connection, and their calls run over the bus.
    if (d->peerServer->isConnected()) {
        d->object->peerAddress = d->peerServer->address();
        QObject::connect(d->peerServer.get(), &QDBusServer::newConnection, d->peerServer.get(),
                         [this](const QDBusConnection& c) {
                             // Each direct client gets the same object at the same path as on the
                             // bus. The handle is kept in peers so that the destructor can close
                             // the connection.
                             QDBusConnection conn(c);
                             conn.registerVirtualObject(QStringLiteral("/"), d->object.get(), QDBusConnection::SingleNode);
                             d->peers.push_back(conn);
                         });
    }
    // The bus daemon going away closes this connection; QtDBus reports it only
    // through failing calls, so a light poll watches for it.
    d->guard = std::make_unique<QObject>();
    auto* timer = new QTimer(d->guard.get());
    // The guard owns the timer and is the context of the slot, so destroying it ends the polling
    // and this is not used afterwards. While the bus stays away the callback runs at each tick,
    // every 500 ms, and has to bear repeated calls.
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
AutomationProxy::~AutomationProxy() { release(); }

// An empty name means the process's shared session bus connection; another name stands for a bus
// connection of its own, opened on first use and found again by that name later.
static QDBusConnection busOf(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

bool AutomationProxy::attach(const QString& progId)
{
    // An object that this proxy created earlier is released first. Then the path is set to the
    // root, where AutomationServer registers its object.
    release();
    m_path = QStringLiteral("/");
    QDBusConnection bus = busOf(m_connection);
    if (!bus.isConnected())
        return false;
    // The public name is resolved once to its owner's unique name. Later calls go to that very
    // process, even if the public name should pass to another one.
    auto owner = bus.interface()->serviceOwner(busNameOf(progId));
    if (!owner.isValid() || owner.value().isEmpty())
        return false;
    m_unique = owner.value();
    auto pid = bus.interface()->servicePid(m_unique);
    // A pid of 0 means that the bus could not tell.
    m_pid = pid.isValid() ? pid.value() : 0;
    m_watch.reset();
    m_peer.clear();
    // A proxy with a named connection keeps to that connection; the direct one is an extra for the
    // shared session bus only.
    if (m_connection.isEmpty())
        connectPeer();
    return true;
}

// Tries to open a direct connection and gives up silently: m_peer is set only at the very end, so
// after a failure at any step callConnection uses the bus.
void AutomationProxy::connectPeer()
{
    const QDBusMessage ask = newCall(m_unique, m_path, QStringLiteral("PeerAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    // value(0) gives an empty string when the answer is an error without such an argument, and the
    // test below covers both cases.
    const QString address = reply.arguments().value(0).toString();
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty())
        return;
    // Connection names must be unique within the process; the counter gives a reconnected proxy a
    // fresh name instead of the old, closed one.
    static int serial = 0;
    const QString name = QStringLiteral("quillon-peer-%1").arg(++serial);
    QDBusConnection peer = QDBusConnection::connectToPeer(address, name);
    if (!peer.isConnected()) {
        // Qt keeps the failed attempt under its name, so it must be dropped here.
        QDBusConnection::disconnectFromPeer(name);
        return;
    }
    // The sink is attached before the first call uses this connection, so messages that the server
    // sends back during that call find a receiver.
    attachClientSink(peer);
    m_peer = name;
}

QDBusConnection AutomationProxy::callConnection() const
{
    if (!m_peer.isEmpty()) {
        // Tested on each call: once the direct connection breaks, the calls move to the bus
        // without a new attach.
        QDBusConnection peer(m_peer);
        if (peer.isConnected())
            return peer;
    }
    return busOf(m_connection);
}

// Blocks until the answer comes or timeoutMs has passed. args goes in and out: after Ok it holds
// the values the server sent back, if their count is the same.
CallStatus AutomationProxy::invoke(int dispid, std::vector<Variant>& args, Variant* result, int timeoutMs,
                                   std::string* error)
{
    if (m_unique.isEmpty())
        return CallStatus::NoServer;
    QDBusMessage call = newCall(m_unique, m_path, QStringLiteral("Invoke"));
    call << dispid << listToWire(args);
    return takeReply(callConnection().call(call, QDBus::Block, timeoutMs), m_unique, args, result, error);
}

// Sends the method's name as the D-Bus member with the list as its single argument, which
// dispatchMessage resolves by name. An unknown method comes back as Failed, not as NoServer.
CallStatus AutomationProxy::invoke(const QString& name, std::vector<Variant>& args, Variant* result, int timeoutMs,
                                   std::string* error)
{
    if (m_unique.isEmpty())
        return CallStatus::NoServer;
    QDBusMessage call = newCall(m_unique, m_path, name);
    call << listToWire(args);
    return takeReply(callConnection().call(call, QDBus::Block, timeoutMs), m_unique, args, result, error);
}

// Sends the whole batch before waiting for the first answer, so the waiting times overlap: three
// calls with a limit of 1000 ms to a silent server end after about one second, not three.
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
        QDBusMessage call = newCall(m_unique, m_path, QStringLiteral("Invoke"));
        call << c.dispid << listToWire(c.args);
        pending.push_back(bus.asyncCall(call, timeoutMs));
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        // Answers are taken in the order of sending, so pending[i] belongs to calls[i]. A failed
        // call sets its own status and does not stop the others.
        pending[i].waitForFinished();
        Call& c = calls[i];
        c.status = takeReply(pending[i].reply(), m_unique, c.args, &c.result, nullptr);
    }
}

// True means only that the message was handed to the connection; a wrong number or an exception in
// the handler does not come back to the caller.
bool AutomationProxy::post(int dispid, const std::vector<Variant>& args)
{
    if (m_unique.isEmpty())
        return false;
    QDBusMessage call = newCall(m_unique, m_path, QStringLiteral("Invoke"));
    call << dispid << listToWire(args);
    // A method call sent this way is marked as wanting no reply.
    return callConnection().send(call);
}

void AutomationProxy::watchServer(std::function<void()> f)
{
    if (m_unique.isEmpty())
        return;
    // A second call replaces the former watch, and with it the former callback.
    m_watch = std::make_unique<Watch>();
    // Watching the unique name reports the end of that process's connection, not a mere change of
    // the public name's owner.
    m_watch->watcher = std::make_unique<QDBusServiceWatcher>(m_unique, QDBusConnection::sessionBus(),
                                                             QDBusServiceWatcher::WatchForUnregistration);
    // The watcher is also the context of the slot, so resetting m_watch in detach disconnects f.
    QObject::connect(m_watch->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, m_watch->watcher.get(),
                     [f](const QString&) { f(); });
    // The server may have gone before the watch was set.
    auto* bus = QDBusConnection::sessionBus().interface();
    // The call is queued so that f does not run inside watchServer, where the caller may not be
    // ready for it.
    if (bus && !bus->isServiceRegistered(m_unique).value())
        QMetaObject::invokeMethod(m_watch->watcher.get(), [f] { f(); }, Qt::QueuedConnection);
}

// ---- Objects made by class factories ----

namespace {

const char* const kFactoryInterface = "org.quillon.ClassFactory";
const char* const kRefusedError = "org.quillon.Automation.Refused";

// D-Bus side of one object made by a factory. It is live while it has a table and is not released.
// Being released closes it to clients but keeps the table until the owner destroys the
// ExportedObject; afterwards the node may remain for a moment without a table to refuse calls
// already queued.
class ObjectNode : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        if (!table)
            return {};
        return introspectTable(*table, QStringLiteral("<method name=\"Release\"/>"));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // A released object is gone for every client, as after COM's last Release;
        // a destroyed one may still see calls queued before its unexport.
        if (released || !table) {
            connection.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
            return true;
        }
        if (message.member() == QLatin1String("Release") && message.arguments().isEmpty()) {
            // creator is empty until the factory hands the object out, so an earlier Release is
            // refused. A message on a direct connection carries no sender name and cannot match,
            // which is why AutomationProxy::release uses the bus.
            if (creator.isEmpty() || message.service() != creator) {
                connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                         QStringLiteral("only the creating client may release")));
                return true;
            }
            // The client gets its answer before the state changes; the owner's callback comes
            // later, from the event loop.
            connection.send(message.createReply());
            markReleased();
            return true;
        }
        // A method may destroy its own object (its owner closing): the table lives
        // until the call is answered.
        const std::shared_ptr<const DispatchTable> keep = table;
        dispatchMessage(*keep, message, connection);
        return true;
    }

    // The owner hears of it from the event loop, so that it may destroy the object
    // in its handler without pulling it from under a call being answered.
    void markReleased()
    {
        // Release, the creator's departure and the factory's last check can all lead here; the
        // flag lets the owner be told once.
        if (released)
            return;
        released = true;
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self = self] {
                // The event holds only a weak pointer. If the ExportedObject is destroyed before
                // the event runs, lock gives null and nothing is called.
                if (auto o = self.lock())
                    if (o->d_released)
                        o->d_released();
            }, Qt::QueuedConnection);
    }

    // Kept apart from the node because the two live differently: the ExportedObject holds this, so
    // the callback goes with it, while the node may wait for its deferred deletion.
    struct Owner {
        std::function<void()> d_released;
    };
    std::shared_ptr<const DispatchTable> table;
    QString path;
    QString creator;
    bool released = false;
    std::weak_ptr<Owner> self;
};

// Live objects of this process, for the creators' departures; GUI thread only.
std::vector<ObjectNode*>& liveObjects()
{
    // These are plain pointers without ownership; ~ExportedObject takes its node out before the
    // node can be freed.
    static std::vector<ObjectNode*> nodes;
    return nodes;
}

// One watch for every creator; a unique name never comes back once gone.
QDBusServiceWatcher& creatorWatch()
{
    // Allocated once and not destroyed, so its connection to the bus is not torn down among other
    // statics at exit.
    static QDBusServiceWatcher* watcher = [] {
        auto* w = new QDBusServiceWatcher;
        w->setConnection(QDBusConnection::sessionBus());
        w->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(w, &QDBusServiceWatcher::serviceUnregistered, w, [w](const QString& name) {
            w->removeWatchedService(name);
            // Walks over a copy, so that a change to the live list during the loop cannot
            // invalidate it. A client that created several objects has them all marked released
            // here.
            for (ObjectNode* n : std::vector<ObjectNode*>(liveObjects()))
                if (n->creator == name)
                    n->markReleased();
        });
        return w;
    }();
    return *watcher;
}

void watchCreator(const QString& name)
{
    // A client with several objects is entered once, so the single removal in the handler is
    // enough.
    QDBusServiceWatcher& w = creatorWatch();
    if (!w.watchedServices().contains(name))
        w.addWatchedService(name);
}

}  // namespace

// Joins the two halves: the node, which the bus calls, and the owner record, to which the node has
// only a weak pointer.
struct ExportedObject::Impl {
    std::unique_ptr<ObjectNode> node;
    std::shared_ptr<ObjectNode::Owner> owner = std::make_shared<ObjectNode::Owner>();
};

ExportedObject::ExportedObject() : d(new Impl) {}

ExportedObject::~ExportedObject()
{
    // Taken out of the unique_ptr because the node may be in the middle of answering a call whose
    // handler destroys this object; freeing it at once would pull it from under handleMessage.
    ObjectNode* node = d->node.release();
    auto& live = liveObjects();
    // Removed first, so the creator watch can no longer reach the node.
    live.erase(std::remove(live.begin(), live.end(), node), live.end());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.unregisterObject(node->path);
    // Calls already queued for the node find it without a table and fail cleanly;
    // the table (and whatever its handlers hold) goes now.
    node->table.reset();
    // deleteLater needs an event loop to act; once the application object is gone, the node is
    // deleted directly.
    if (QCoreApplication::instance())
        node->deleteLater();
    else
        delete node;
}

QString ExportedObject::path() const { return d->node->path; }

// Replaces the former callback. A release whose event has already run is not reported again to a
// callback set afterwards.
void ExportedObject::onReleased(std::function<void()> f) { d->owner->d_released = std::move(f); }

QString ExportedObject::creator() const { return d->node->creator; }

// Returns null without a table or a bus. The exported object lives as long as the returned pointer
// or a copy of it, so the owner has to keep one.
std::shared_ptr<ExportedObject> exportObject(std::shared_ptr<const DispatchTable> table)
{
    static int serial = 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!table || !bus.isConnected())
        return nullptr;
    std::shared_ptr<ExportedObject> o(new ExportedObject);
    o->d->node = std::make_unique<ObjectNode>();
    ObjectNode& node = *o->d->node;
    // Table and owner are filled in before registration, because a call can be routed to the node
    // as soon as its path is known.
    node.table = std::move(table);
    node.self = o->d->owner;
    // Paths are never reused, so a stale client never reaches a later object.
    node.path = QStringLiteral("/objects/%1").arg(++serial);
    if (!bus.registerVirtualObject(node.path, &node, QDBusConnection::SingleNode))
        return nullptr;
    // Only objects that were really registered enter the list; after a failure above, the local
    // pointer cleans up the node.
    liveObjects().push_back(&node);
    return o;
}

// Turns the id into one path element: "App.Doc-1" gives "/factory/App_Doc_1", with the dot
// replaced too, unlike in busNameOf. An empty id becomes "_", since a path element may not be
// empty.
QString factoryPath(const QString& progId)
{
    QString p = progId;
    for (QChar& c : p)
        if (!(c.unicode() < 128 && c.isLetterOrNumber()) && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return QStringLiteral("/factory/") + (p.isEmpty() ? QStringLiteral("_") : p);
}

namespace {

// Answers CreateInstance at the factory's path. The handler is defined further down because it
// needs ClassFactory::Impl to get from an ExportedObject to its node.
class FactoryNode : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"CreateInstance\">"
                              "<arg type=\"o\" direction=\"out\"/></method></interface>")
            .arg(kFactoryInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    ClassFactory::Create create;
};

}  // namespace

// The node is a direct member and its address is registered with the bus, so an Impl must stay
// where it is while published. nodeOf reaches the private node on behalf of FactoryNode.
struct ClassFactory::Impl {
    QString progId;
    FactoryNode node;
    bool published = false;
    static ObjectNode* nodeOf(ExportedObject& o) { return o.d->node.get(); }
};

bool FactoryNode::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (message.member() != QLatin1String("CreateInstance") || !message.arguments().isEmpty()) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }
    const QString caller = message.service();
    QDBusConnectionInterface* bus = connection.interface();
    // The bus itself reports the caller's user id. Without a bus interface or a sender, as on a
    // direct connection, the default reply is invalid and the request is refused.
    const QDBusReply<uint> uid = bus ? bus->serviceUid(caller) : QDBusReply<uint>();
    if (caller.isEmpty() || !uid.isValid() || uid.value() != uint(getuid())) {
        connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                 QStringLiteral("caller is not of this user")));
        return true;
    }
    // This pointer ends with the function. For the object to outlive the answer, the create
    // callback must have kept a copy of its own.
    std::shared_ptr<ExportedObject> object;
    try {
        // The callback learns the caller's unique name. It can decline by returning null, answered
        // as Refused, or by throwing, answered as an exception with its code.
        object = create ? create(caller) : nullptr;
    } catch (const DispatchException& e) {
        connection.send(message.createErrorReply(
            QString::fromLatin1(kExceptionError),
            QStringLiteral("%1:%2").arg(e.code()).arg(fromCp932(e.what()))));
        return true;
    }
    if (!object) {
        connection.send(message.createErrorReply(QString::fromLatin1(kRefusedError),
                                                 QStringLiteral("the object could not be created")));
        return true;
    }
    ObjectNode* node = ClassFactory::Impl::nodeOf(*object);
    // An object belongs to one client. If it were given to a second one, that client could not
    // release it and would lose it when the first one left.
    if (!node->creator.isEmpty() || node->released) {
        connection.send(message.createErrorReply(QString::fromLatin1(kRefusedError),
                                                 QStringLiteral("the object was handed out before")));
        return true;
    }
    // The creator is stored before the watch is set, because the watch finds a client's objects by
    // comparing this field.
    node->creator = caller;
    watchCreator(caller);
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(node->path))));
    // The caller may have left before the watch was set.
    if (!bus->isServiceRegistered(caller).value())
        node->markReleased();
    return true;
}

ClassFactory::ClassFactory(QString progId, Create create) : d(new Impl)
{
    d->progId = std::move(progId);
    d->node.create = std::move(create);
}

// The bus holds the address of the node inside d, so the path must be withdrawn before d is freed.
ClassFactory::~ClassFactory() { revoke(); }

bool ClassFactory::publish(QString* error)
{
    // Publishing twice is harmless: the second call reports success and touches nothing on the
    // bus.
    if (d->published)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no session bus");
        return false;
    }
    // The path first: whoever sees the name owned finds the factory there.
    if (!bus.registerVirtualObject(factoryPath(d->progId), &d->node, QDBusConnection::SingleNode)) {
        if (error)
            *error = QStringLiteral("object path taken");
        return false;
    }
    auto reply = bus.interface()->registerService(busNameOf(d->progId), QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        // Without the name the factory cannot be found, so the path is given back and a later
        // publish can start afresh.
        bus.unregisterObject(factoryPath(d->progId));
        if (error)
            *error = QStringLiteral("bus name owned by another process");
        return false;
    }
    d->published = true;
    return true;
}

// Withdraws the path and the name only. Objects already handed out have paths of their own and
// stay callable. After a lost bus connection there is nothing to undo, and the flag is cleared all
// the same.
void ClassFactory::revoke()
{
    if (!d->published)
        return;
    d->published = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.unregisterObject(factoryPath(d->progId));
    bus.interface()->unregisterService(busNameOf(d->progId));
}

bool ClassFactory::published() const { return d->published; }

const QString& ClassFactory::progId() const { return d->progId; }

// Finds or starts the server, asks its factory for an object and binds the proxy to the path it
// answers. The proxy's fields are set only after these steps succeeded. timeoutMs counts
// separately for the start and for CreateInstance, so 5000 can mean about ten seconds in all.
bool createObject(const QString& progId, AutomationProxy& proxy, int timeoutMs, const QString& fallbackProgram,
                  QString* error)
{
    // Whatever the proxy held before goes, so a failure leaves it detached.
    proxy.release();
    // release returns early for a proxy that was merely attached, so detach is needed to clear
    // that state as well.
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
    // activateServer fills in the error text itself, so its failure is passed on without going
    // through fail.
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
    // A missing or wrongly typed value casts to an empty path. The root path is refused too,
    // because it stands for a server's shared object and not for a created one.
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return fail(progId + QStringLiteral(": no object in the factory's answer"));
    proxy.m_unique = owner.value();
    proxy.m_path = path;
    // From here on the proxy owes the server a Release, which release sends when the proxy is
    // reused or destroyed.
    proxy.m_created = true;
    auto pid = bus.interface()->servicePid(proxy.m_unique);
    proxy.m_pid = pid.isValid() ? pid.value() : 0;
    // An object served by ObjectNode does not know PeerAddress and answers with an error, so
    // connectPeer then leaves m_peer empty and the calls stay on the bus.
    if (proxy.m_connection.isEmpty())
        proxy.connectPeer();
    return true;
}

void AutomationProxy::release()
{
    if (!m_created)
        return;
    // On the connection that created it: the object accepts no other. A named
    // connection that was closed is not opened again; its end released the object.
    if (!m_unique.isEmpty() && QCoreApplication::instance()) {
        QDBusConnection bus = m_connection.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_connection);
        // The answer is waited for, up to 5 seconds, but not examined: whatever the server says,
        // the proxy is detached afterwards.
        if (bus.isConnected())
            bus.call(newCall(m_unique, m_path, QStringLiteral("Release")), QDBus::Block, 5000);
    }
    detach();
}

// Forgets the server without telling it. A created object then stays alive until its creator's
// connection ends, so release is the regular way to give one up. The proxy can be bound again
// afterwards.
void AutomationProxy::detach()
{
    if (!m_peer.isEmpty())
        QDBusConnection::disconnectFromPeer(m_peer);
    m_peer.clear();
    m_unique.clear();
    m_path = QStringLiteral("/");
    m_created = false;
    m_pid = 0;
    m_watch.reset();
}

bool registerServer(const QString& progId, const QString& clsid, const QString& program)
{
    if (!QDir().mkpath(recordDir()))
        return false;
    const QString path = recordPath(progId);
    // The record is written to a temporary file and then renamed, so a reader does not meet a
    // half-written record.
    QFile f(path + QStringLiteral(".tmp"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("ProgID=%1\nCLSID=%2\nLocalServer32=%3\n").arg(progId, clsid, program).toUtf8());
    f.close();
    // QFile::rename refuses to overwrite an existing file, so the old record has to go first. For
    // a moment there is none, and registeredServer gives an empty path.
    QFile::remove(path);
    return QFile::rename(f.fileName(), path);
}

// False also when there was no record to remove.
bool unregisterServer(const QString& progId) { return QFile::remove(recordPath(progId)); }

QString registeredServer(const QString& progId)
{
    QFile f(recordPath(progId));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The other two lines of the record are skipped. The prefix is 14 characters long, so mid(14)
    // yields the bare program path; no such line gives an empty string.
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
    // A server that already owns the name is used as it is, and no second process is started.
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    QString program = registeredServer(progId);
    // A record whose program no longer exists counts as no record, and the caller's fallback gets
    // its turn.
    if (program.isEmpty() || !QFile::exists(program))
        program = fallbackProgram;
    if (program.isEmpty() || !QFile::exists(program)) {
        if (error)
            *error = QStringLiteral("no server program for ") + progId;
        return false;
    }
    // A started server has no console, as under COM: it keeps none of the
    // starter's output channels open (a caller waiting for their end would
    // wait for the server's).
    QProcess server;
    server.setProgram(program);
    // Tells the program that it was started for its objects and not by a user.
    server.setArguments({QStringLiteral("/Automation")});
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!server.startDetached(&pid)) {
        if (error)
            *error = QStringLiteral("cannot start ") + program;
        return false;
    }
    // A started process is not yet a usable server, so the bus is polled every 10 ms until the
    // name appears. The steady clock keeps a change of the system time from altering the wait. The
    // calling thread is blocked meanwhile; with a limit of 0 the loop does not run and the result
    // is false.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (bus.interface()->isServiceRegistered(name).value())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The process is left running, so a slow server may still appear and be found by a later call.
    if (error)
        *error = QStringLiteral("server did not appear: ") + progId;
    return false;
}

static SinkObject& sinkObject()
{
    static SinkObject* object = new SinkObject;  // lives as long as the connections
    return *object;
}

// Also used for direct connections, which are separate from the bus and need the object registered
// on them too.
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
    // The object is registered once per process; later calls just swap the sink. After a failed
    // registration the flag stays false, so the next call tries again.
    if (!registered) {
        if (!bus.registerVirtualObject(QString::fromLatin1(kClientPath), &sinkObject(), QDBusConnection::SingleNode))
            return false;
        registered = true;
    }
    // An empty function is allowed: the object then stays registered and drops what arrives.
    sinkObject().sink = std::move(sink);
    return true;
}

bool clientConnected(const QString& client)
{
    // Unique bus names begin with a colon, so the first character tells which kind of client this
    // is. A direct connection is looked up by its local name, and an unknown name gives an
    // unconnected handle and therefore false.
    if (client.startsWith(QLatin1Char(':'))) {
        auto* bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(client).value();
    }
    return QDBusConnection(client).isConnected();
}

QString ownBusName() { return QDBusConnection::sessionBus().baseService(); }

// client is the name a handler received with the call: a unique bus name or the local name of a
// direct connection. Nothing is returned, so a message to a client that has left is lost without
// notice; clientConnected can be asked separately.
void sendClientMessage(const QString& client, int32_t window, uint32_t msg, int64_t wParam, int64_t lParam,
                       const std::vector<Variant>& data)
{
    // A bus name goes through the bus; any other name is a direct connection.
    // QDBusConnection::send is thread-safe and hands the message to the bus
    // thread itself, so a worker sends without waking the main thread first.
    const bool onBus = client.startsWith(QLatin1Char(':'));
    // A direct connection has no bus to route by name, so the destination stays empty there. The
    // member follows from the data because the receiver checks the exact count: four arguments for
    // Message, five for MessageData.
    QDBusMessage m = QDBusMessage::createMethodCall(onBus ? client : QString(), QString::fromLatin1(kClientPath),
                                                    QString::fromLatin1(kClientInterface),
                                                    data.empty() ? QStringLiteral("Message") : QStringLiteral("MessageData"));
    m.setAutoStartService(false);
    // The casts fix the wire types as i, u, x and x, the signature that SinkObject announces.
    m << int(window) << uint(msg) << qlonglong(wParam) << qlonglong(lParam);
    if (!data.empty())
        m << listToWire(data);
    (onBus ? QDBusConnection::sessionBus() : QDBusConnection(client)).send(m);
}

}  // namespace platform
