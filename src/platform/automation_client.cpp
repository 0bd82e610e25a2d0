// The call-back path from a server to a client's window: the client's sink on
// its connections, and the server's sending to the connection of a client.
#include "platform/automation_wire.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace platform {

namespace {

// Carries messages from a server back to a client over D-Bus, as four integers with an optional
// list of variants. sendClientMessage builds the call, and the receiving process's single
// SinkObject unpacks it and passes it to the installed sink. That object is registered at the same
// path on the session bus and on direct connections, so a sink set through exportClientSink serves
// them all.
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
        // Name and argument count must agree: Message with five arguments is returned to Qt as
        // unhandled.
        const bool plain = message.member() == QLatin1String("Message") && a.size() == 4;
        const bool withData = message.member() == QLatin1String("MessageData") && a.size() == 5;
        if (!plain && !withData)
            return false;
        // A direct connection carries no sender name, so the local connection name identifies the
        // peer instead. With no sink set, the message is dropped but still counts as handled.
        if (sink)
            sink(message.service().isEmpty() ? connection.name() : message.service(), a[0].toInt(), a[1].toUInt(),
                 a[2].toLongLong(), a[3].toLongLong(), withData ? listFromWire(a[4]) : std::vector<Variant>());
        // Answered only after the sink returns, so a sender that waits for the reply also waits
        // for the sink's work.
        if (message.isReplyRequired())
            connection.send(message.createReply());
        return true;
    }
    ClientMessageSink sink;
};

}  // namespace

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
    // Registering the same path twice would fail, so later calls only replace the sink. A failed
    // registration leaves the flag unset and the next call tries again.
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
    // Unique bus names start with a colon, as in ":1.42". Anything else is looked up among this
    // process's Qt connections, and an unknown name gives false.
    if (client.startsWith(QLatin1Char(':'))) {
        auto* bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(client).value();
    }
    return QDBusConnection(client).isConnected();
}

QString ownBusName() { return QDBusConnection::sessionBus().baseService(); }

void sendClientMessage(const QString& client, int32_t window, uint32_t msg, int64_t wParam, int64_t lParam,
                       const std::vector<Variant>& data)
{
    // A bus name goes through the bus; any other name is a direct connection.
    // QDBusConnection::send is thread-safe and hands the message to the bus
    // thread itself, so a worker sends without waking the main thread first.
    const bool onBus = client.startsWith(QLatin1Char(':'));
    // A direct connection has no bus to route by name, hence the empty destination.
    QDBusMessage m = QDBusMessage::createMethodCall(onBus ? client : QString(), QString::fromLatin1(kClientPath),
                                                    QString::fromLatin1(kClientInterface),
                                                    data.empty() ? QStringLiteral("Message") : QStringLiteral("MessageData"));
    m.setAutoStartService(false);
    // The casts fix the wire types to i, u, x, x; int64_t may be a long, which Qt D-Bus does not
    // marshal.
    m << int(window) << uint(msg) << qlonglong(wParam) << qlonglong(lParam);
    if (!data.empty())
        m << listToWire(data);
    (onBus ? QDBusConnection::sessionBus() : QDBusConnection(client)).send(m);
}

}  // namespace platform
