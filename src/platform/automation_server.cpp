// The automation server: one object at "/" under the ProgID's bus name, and
// direct connections to it that save the bus daemon's hop.
#include "platform/automation_wire.h"
#include "platform/automation_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

class ServerObject : public QDBusVirtualObject {
public:
    explicit ServerObject(std::shared_ptr<const DispatchTable> t) : table(std::move(t)) {}

    QString introspect(const QString&) const override { return introspectTable(*table); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.member() == QLatin1String("PeerAddress")) {
            connection.send(message.createReply(QVariant(peerAddress)));
            return true;
        }
        // A direct connection's caller is watched from its start.
        if (seen && !message.service().isEmpty())
            seen(message.service());
        dispatchMessage(*table, message, connection);
        return true;
    }

    std::shared_ptr<const DispatchTable> table;
    QString peerAddress;
    // Told of each call's bus name, on whichever thread QtDBus hands it over.
    std::function<void(const QString& caller)> seen;
};

}  // namespace

struct AutomationServer::Impl {
    std::unique_ptr<ServerObject> object;
    std::vector<std::pair<QString, std::unique_ptr<ServerObject>>> interfaces;  // beside "/"
    std::unique_ptr<QDBusServer> peerServer;
    std::vector<QDBusConnection> peers;
    std::unique_ptr<QObject> guard;
    std::function<void()> disconnected;
    // Callers that left the bus or closed their direct connection.
    std::unique_ptr<PeerWatch> callers;
    std::function<void(const QString&)> callerGone;
    std::mutex seenLock;
    QSet<QString> seenCallers;  // bus names already handed to the watch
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
    if (bus.isConnected()) {
        bus.unregisterObject(QStringLiteral("/"));
        for (auto& [path, object] : d->interfaces)
            bus.unregisterObject(path);
    }
}

void AutomationServer::addInterface(const QString& path, std::shared_ptr<const DispatchTable> table)
{
    d->interfaces.emplace_back(path, std::make_unique<ServerObject>(std::move(table)));
}

bool AutomationServer::publish(const QString& progId, QString* error)
{
    // The further interfaces are there before the name, so no client finds it without them.
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (auto& [path, object] : d->interfaces)
        if (!bus.registerVirtualObject(path, object.get(), QDBusConnection::SingleNode)) {
            if (error)
                *error = QStringLiteral("object path taken");
            return false;
        }
    if (!publishNamed(QStringLiteral("/"), d->object.get(), progId, error))
        return false;
    d->guard = std::make_unique<QObject>();
    d->callers = std::make_unique<PeerWatch>([this](const QString& caller) {
        {
            std::lock_guard<std::mutex> lock(d->seenLock);
            d->seenCallers.remove(caller);
        }
        if (d->callerGone)
            d->callerGone(caller);
    });
    d->object->seen = [this](const QString& caller) {
        {
            std::lock_guard<std::mutex> lock(d->seenLock);
            if (d->seenCallers.contains(caller))
                return;
            d->seenCallers.insert(caller);
        }
        QMetaObject::invokeMethod(d->guard.get(), [this, caller] { d->callers->watch(caller); });
    };
    for (auto& [path, object] : d->interfaces)
        object->seen = d->object->seen;
    // Direct connections, on a socket in the user's runtime folder; libdbus lets
    // only the same user in.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    d->peerServer = std::make_unique<QDBusServer>(
        runtime.isEmpty() ? QStringLiteral("unix:tmpdir=/tmp") : QStringLiteral("unix:dir=") + runtime);
    if (d->peerServer->isConnected()) {
        d->object->peerAddress = d->peerServer->address();
        for (auto& [path, object] : d->interfaces)
            object->peerAddress = d->object->peerAddress;
        QObject::connect(d->peerServer.get(), &QDBusServer::newConnection, d->peerServer.get(),
                         [this](const QDBusConnection& c) {
                             QDBusConnection conn(c);
                             conn.registerVirtualObject(QStringLiteral("/"), d->object.get(), QDBusConnection::SingleNode);
                             for (auto& [path, object] : d->interfaces)
                                 conn.registerVirtualObject(path, object.get(), QDBusConnection::SingleNode);
                             d->peers.push_back(conn);
                             d->callers->watch(conn.name());
                         });
    }
    // The bus daemon going away closes this connection; QtDBus reports it only
    // through failing calls, so a light poll watches for it.
    auto* timer = new QTimer(d->guard.get());
    QObject::connect(timer, &QTimer::timeout, d->guard.get(), [this] {
        if (!QDBusConnection::sessionBus().isConnected() && d->disconnected)
            d->disconnected();
    });
    timer->start(500);
    return true;
}

void AutomationServer::onDisconnected(std::function<void()> f) { d->disconnected = std::move(f); }

void AutomationServer::onCallerGone(std::function<void(const QString& caller)> f) { d->callerGone = std::move(f); }

}  // namespace platform
