// The peer watch on QtDBus: a service watcher for bus names, the connection's
// own "Disconnected" signal for direct connections.
#include "platform/automation_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <map>

namespace platform {

struct PeerWatch::Impl {
    Gone gone;
    QObject context;  // queued notices die with the watch
    QDBusServiceWatcher busPeers;
    // A direct connection's end starts its peer's timer: QtDBus delivers the
    // signal only to a slot, and a single-shot timer's start() is one.
    std::map<QString, std::unique_ptr<QTimer>> directPeers;

    // By value: the name may live in the timer that is going.
    void tell(const QString peer)
    {
        if (busPeers.watchedServices().contains(peer)) {
            busPeers.removeWatchedService(peer);
        } else {
            auto it = directPeers.find(peer);
            if (it == directPeers.end())
                return;
            // Its own timeout may be on the stack.
            it->second.release()->deleteLater();
            directPeers.erase(it);
        }
        if (gone)
            gone(peer);
    }

    void tellLater(const QString& peer)
    {
        QMetaObject::invokeMethod(&context, [this, peer] { tell(peer); }, Qt::QueuedConnection);
    }
};

PeerWatch::PeerWatch(Gone gone) : d(new Impl)
{
    d->gone = std::move(gone);
    d->busPeers.setConnection(QDBusConnection::sessionBus());
    d->busPeers.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&d->busPeers, &QDBusServiceWatcher::serviceUnregistered, &d->context,
                     [this](const QString& name) { d->tell(name); });
}

PeerWatch::~PeerWatch() = default;

bool PeerWatch::watching(const QString& peer) const
{
    return d->busPeers.watchedServices().contains(peer) || d->directPeers.count(peer) != 0;
}

void PeerWatch::watch(const QString& peer)
{
    if (peer.isEmpty() || watching(peer))
        return;
    // A bus name begins with ':'; any other name is a direct connection, as for
    // the client messages.
    if (peer.startsWith(QLatin1Char(':'))) {
        d->busPeers.addWatchedService(peer);
        // The peer may have left before the watch was set.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!bus || !bus->isServiceRegistered(peer).value())
            d->tellLater(peer);
        return;
    }
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer.get(), &QTimer::timeout, &d->context, [this, peer] { d->tell(peer); });
    QDBusConnection connection(peer);
    connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                       QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), timer.get(),
                       SLOT(start()));
    d->directPeers[peer] = std::move(timer);
    if (!connection.isConnected())
        d->tellLater(peer);
}

}  // namespace platform
