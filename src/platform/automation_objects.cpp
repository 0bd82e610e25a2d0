// Objects exported one per client at fresh paths, and the class factories that
// hand them out to the callers of our own user.
#include "platform/automation_wire.h"
#include "platform/automation_watch.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QRandomGenerator>

#include <algorithm>

#include <unistd.h>

namespace platform {

namespace {

const char* const kRefusedError = "org.quillon.Automation.Refused";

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
        // Another connection on the bus could otherwise load and save the
        // creator's document or make folders through its tool object.
        if (creator.isEmpty() || message.service() != creator) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                     QStringLiteral("only the creating client may call the object")));
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")
            && message.member() == QLatin1String("Introspect")) {
            connection.send(message.createReply(
                QStringLiteral("<node>%1</node>").arg(introspect(message.path()))));
            return true;
        }
        if (message.member() == QLatin1String("Release") && message.arguments().isEmpty()) {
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
        if (released)
            return;
        released = true;
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self = self] {
                if (auto o = self.lock())
                    if (o->d_released)
                        o->d_released();
            }, Qt::QueuedConnection);
    }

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
    static std::vector<ObjectNode*> nodes;
    return nodes;
}

// One watch for every creator; a unique name never comes back once gone. A
// creator gone before its watch was set is told of from the event loop.
void watchCreator(const QString& name)
{
    static PeerWatch* watch = new PeerWatch([](const QString& gone) {
        for (ObjectNode* n : std::vector<ObjectNode*>(liveObjects()))
            if (n->creator == gone)
                n->markReleased();
    });
    watch->watch(name);
}

}  // namespace

struct ExportedObject::Impl {
    std::unique_ptr<ObjectNode> node;
    std::shared_ptr<ObjectNode::Owner> owner = std::make_shared<ObjectNode::Owner>();
};

ExportedObject::ExportedObject() : d(new Impl) {}

ExportedObject::~ExportedObject()
{
    ObjectNode* node = d->node.release();
    auto& live = liveObjects();
    live.erase(std::remove(live.begin(), live.end(), node), live.end());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.unregisterObject(node->path);
    // Calls already queued for the node find it without a table and fail cleanly;
    // the table (and whatever its handlers hold) goes now.
    node->table.reset();
    if (QCoreApplication::instance())
        node->deleteLater();
    else
        delete node;
}

QString ExportedObject::path() const { return d->node->path; }

void ExportedObject::onReleased(std::function<void()> f) { d->owner->d_released = std::move(f); }

QString ExportedObject::creator() const { return d->node->creator; }

bool ExportedObject::handOut(const QString& caller)
{
    ObjectNode& node = *d->node;
    if (node.released || caller.isEmpty())
        return false;
    if (node.creator.isEmpty()) {
        node.creator = caller;
        watchCreator(caller);
    }
    return node.creator == caller;
}

std::shared_ptr<ExportedObject> exportObject(std::shared_ptr<const DispatchTable> table)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!table || !bus.isConnected())
        return nullptr;
    std::shared_ptr<ExportedObject> o(new ExportedObject);
    o->d->node = std::make_unique<ObjectNode>();
    ObjectNode& node = *o->d->node;
    node.table = std::move(table);
    node.self = o->d->owner;
    // Random paths: a stale client never reaches a later object, and nobody finds
    // an object by counting.
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    node.path = QStringLiteral("/objects/");
    for (quint32 b : bits)
        node.path += QStringLiteral("%1").arg(b, 8, 16, QLatin1Char('0'));
    if (!bus.registerVirtualObject(node.path, &node, QDBusConnection::SingleNode))
        return nullptr;
    liveObjects().push_back(&node);
    return o;
}

QString factoryPath(const QString& progId)
{
    QString p = progId;
    for (QChar& c : p)
        if (!(c.unicode() < 128 && c.isLetterOrNumber()) && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return QStringLiteral("/factory/") + (p.isEmpty() ? QStringLiteral("_") : p);
}

namespace {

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
    const QDBusReply<uint> uid = bus ? bus->serviceUid(caller) : QDBusReply<uint>();
    if (caller.isEmpty() || !uid.isValid() || uid.value() != uint(getuid())) {
        connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                 QStringLiteral("caller is not of this user")));
        return true;
    }
    std::shared_ptr<ExportedObject> object;
    try {
        object = create ? create(caller) : nullptr;
    } catch (const DispatchException& e) {
        connection.send(exceptionReply(message, e));
        return true;
    }
    if (!object) {
        connection.send(message.createErrorReply(QString::fromLatin1(kRefusedError),
                                                 QStringLiteral("the object could not be created")));
        return true;
    }
    ObjectNode* node = ClassFactory::Impl::nodeOf(*object);
    if (!node->creator.isEmpty() || node->released) {
        connection.send(message.createErrorReply(QString::fromLatin1(kRefusedError),
                                                 QStringLiteral("the object was handed out before")));
        return true;
    }
    node->creator = caller;
    watchCreator(caller);
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(node->path))));
    return true;
}

ClassFactory::ClassFactory(QString progId, Create create) : d(new Impl)
{
    d->progId = std::move(progId);
    d->node.create = std::move(create);
}

ClassFactory::~ClassFactory() { revoke(); }

bool ClassFactory::publish(QString* error)
{
    if (d->published)
        return true;
    if (!publishNamed(factoryPath(d->progId), &d->node, d->progId, error))
        return false;
    d->published = true;
    return true;
}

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

}  // namespace platform
