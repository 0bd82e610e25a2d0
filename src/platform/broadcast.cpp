// Broadcasts to the other Quillon processes of this user, as calls to each
// peer's bus name, checked by the receiver with the bus daemon.
#include "platform/broadcast.h"

#include "platform/codepage.h"
#include "platform/window.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>

#include <atomic>
#include <unistd.h>

namespace platform {
namespace {

const char* const kInterface = "org.quillon.Broadcast";
const char* const kPath = "/broadcast";
// Win32's registered window messages begin here. A private number such as 0x0401 stays inside the
// process, while 0xC001 may go out if a name is found for it.
constexpr UINT kFirstRegistered = 0xC000;

// Set while a broadcast of another peer is handed to our windows, so that it
// does not go out again.
thread_local bool arriving = false;

// An error reply becomes an empty optional, which isOwnPeer takes as a refusal.
template <class T>
std::optional<T> answer(const QDBusReply<T>& reply)
{
    return reply.isValid() ? std::optional<T>(reply.value()) : std::nullopt;
}

// Must remain the beginning of what peerName builds. For uid 100 it ends in "u100.p", so the names
// of uid 1000 do not match.
std::string peerPrefix() { return "org.quillon.Broadcast.u" + std::to_string(getuid()) + ".p"; }

}  // namespace

BusPeerLookup sessionBusLookup()
{
    // Fetched anew at each lookup; the interface is null when there is no session bus, and the
    // lookup then gives no answer.
    auto daemon = [] { return QDBusConnection::sessionBus().interface(); };
    BusPeerLookup lookup;
    lookup.unixUser = [daemon](const std::string& sender) -> std::optional<unsigned> {
        auto* d = daemon();
        return d ? answer(d->serviceUid(QString::fromStdString(sender))) : std::nullopt;
    };
    lookup.processId = [daemon](const std::string& sender) -> std::optional<unsigned> {
        auto* d = daemon();
        return d ? answer(d->servicePid(QString::fromStdString(sender))) : std::nullopt;
    };
    lookup.nameOwner = [daemon](const std::string& name) -> std::string {
        auto* d = daemon();
        const std::optional<QString> owner = d ? answer(d->serviceOwner(QString::fromStdString(name))) : std::nullopt;
        return owner ? owner->toStdString() : std::string();
    };
    return lookup;
}

// Ties a sender to a joined peer through the bus daemon's own answers. If the daemon reports uid
// 1000 and pid 4321 for ":1.42", then ":1.42" must itself own "org.quillon.Broadcast.u1000.p4321".
// Another user's process, a connection without that name, or a lookup with no answer is refused.
bool isOwnPeer(const std::string& sender, const BusPeerLookup& lookup)
{
    if (sender.empty() || !lookup.unixUser || !lookup.processId || !lookup.nameOwner)
        return false;
    const std::optional<unsigned> uid = lookup.unixUser(sender);
    if (!uid || *uid != getuid())
        return false;
    const std::optional<unsigned> pid = lookup.processId(sender);
    return pid && lookup.nameOwner(BroadcastPeer::peerName(*uid, static_cast<long>(*pid))) == sender;
}

struct BroadcastPeer::Impl : QDBusVirtualObject {
    QString service;
    bool registered = false;
    BusPeerLookup lookup = sessionBusLookup();

    QString introspect(const QString&) const override
    {
        return QString("<interface name=\"%1\">"
                       "<method name=\"Deliver\"><arg direction=\"in\" type=\"s\"/>"
                       "<arg direction=\"in\" type=\"t\"/></method>"
                       "</interface>")
            .arg(kInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False tells QtDBus that the call was not handled here; the paths below return true
        // because each has sent its own reply.
        if (message.interface() != kInterface)
            return false;
        if (!isOwnPeer(message.service().toStdString(), lookup)) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, "sender is no Quillon process of this user"));
            return true;
        }
        const QVariantList args = message.arguments();
        if (message.member() != "Deliver" || args.size() != 2) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        // Only names this process registered: nobody here listens to others,
        // and a peer cannot fill our table.
        if (const UINT id = findRegisteredMessage(toCp932(args[0].toString()))) {
            // The flag makes forwardBroadcast return at once for this post. Being thread-local, it
            // does not hold back a broadcast that another thread posts meanwhile.
            arriving = true;
            PostMessageA(HWND_BROADCAST, id, static_cast<WPARAM>(args[1].toULongLong()), 0);
            arriving = false;
        }
        // Sent even when the name is not registered here, as that is no error.
        connection.send(message.createReply());
        return true;
    }
};

namespace {
// The one joined peer of the process, not owned: join claims the slot and leave empties it.
// forwardBroadcast finds its peer here.
std::atomic<BroadcastPeer::Impl*> joinedPeer{nullptr};
}

BroadcastPeer::BroadcastPeer() : d(std::make_unique<Impl>()) {}

// The bus and joinedPeer hold plain pointers to the Impl, so both must let go before it is
// destroyed.
BroadcastPeer::~BroadcastPeer() { leave(); }

std::string BroadcastPeer::peerName(unsigned uid, long pid)
{
    return "org.quillon.Broadcast.u" + std::to_string(uid) + ".p" + std::to_string(pid);
}

void BroadcastPeer::setLookup(BusPeerLookup lookup) { d->lookup = std::move(lookup); }

// Claims the process's slot, then registers the object and last the name, so that a peer found by
// its name can already take calls. A failed step undoes the earlier ones.
bool BroadcastPeer::join()
{
    if (d->registered)
        return true;
    Impl* none = nullptr;
    // Fails when another BroadcastPeer of this process has joined.
    if (!joinedPeer.compare_exchange_strong(none, d.get()))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    d->service = QString::fromStdString(peerName(getuid(), getpid()));
    if (bus.isConnected() && bus.registerVirtualObject(kPath, d.get())) {
        if (bus.registerService(d->service)) {
            d->registered = true;
            return true;
        }
        bus.unregisterObject(kPath);
    }
    joinedPeer = nullptr;
    return false;
}

void BroadcastPeer::leave()
{
    // A peer whose join failed must not empty the slot that another one holds.
    if (!d->registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(d->service);
    bus.unregisterObject(kPath);
    d->registered = false;
    joinedPeer = nullptr;
}

bool BroadcastPeer::joined() const { return d->registered; }

void forwardBroadcast(UINT message, WPARAM wParam)
{
    BroadcastPeer::Impl* self = joinedPeer.load();
    if (!self || arriving || message < kFirstRegistered)
        return;
    // The message travels by name, since the receiver looks up its own number for it.
    const std::string name = registeredMessageName(message);
    if (name.empty())
        return;
    // PostMessage may come from any thread: a plain call on the connection,
    // which is thread-safe, rather than the daemon's interface object.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames"));
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty())
        return;
    const QString prefix = QString::fromStdString(peerPrefix());
    for (const QString& peer : names.arguments().first().toStringList()) {
        // This process's own windows have the message already.
        if (!peer.startsWith(prefix) || peer == self->service)
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(peer, kPath, kInterface, "Deliver");
        // Order and types match Deliver's "s" and "t"; lParam is not sent, and the receiver posts
        // 0 for it.
        call << fromCp932(name) << static_cast<qulonglong>(wParam);
        // A peer may have exited since the names were listed; the daemon must not try to start a
        // service for it.
        call.setAutoStartService(false);
        // Not waited for: a peer that hangs must not hold this one.
        bus.asyncCall(call);
    }
}

}  // namespace platform
