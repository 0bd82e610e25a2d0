// The watch on peers that leave, on a private bus: a second connection to the bus
// and a direct connection stand for the client processes that end.
#include "platform/automation_watch.h"
#include "automation_wait.h"
#include "privateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServer>
#include <QStandardPaths>

#include <memory>

namespace {

using platform::PeerWatch;

// A peer of the watching process: opened by open(), which gives the name the
// watch knows it by, and gone after close().
struct Peer {
    const char* what;
    QString (*open)(QDBusServer& server);
    void (*close)();
};

QString openBusPeer(QDBusServer&)
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("leaving")).baseService();
}
void closeBusPeer() { QDBusConnection::disconnectFromBus(QStringLiteral("leaving")); }

// The direct connection's name on the accepting side, as the server's callers have it.
QString g_accepted;
QString openDirectPeer(QDBusServer& server)
{
    g_accepted.clear();
    QObject::connect(&server, &QDBusServer::newConnection, &server,
                     [](const QDBusConnection& c) { g_accepted = c.name(); });
    QDBusConnection::connectToPeer(server.address(), QStringLiteral("leaving-peer"));
    waitUntil([] { return !g_accepted.isEmpty(); }, 3000);
    return g_accepted;
}
void closeDirectPeer() { QDBusConnection::disconnectFromPeer(QStringLiteral("leaving-peer")); }

const Peer kPeers[] = {
    {"a connection to the bus", openBusPeer, closeBusPeer},
    {"a direct connection", openDirectPeer, closeDirectPeer},
};

class PeerWatchTest : public ::testing::Test {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        ASSERT_TRUE(bus().ok());
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        server = std::make_unique<QDBusServer>(runtime.isEmpty() ? QStringLiteral("unix:tmpdir=/tmp")
                                                                 : QStringLiteral("unix:dir=") + runtime);
        ASSERT_TRUE(server->isConnected());
        watch = std::make_unique<PeerWatch>([this](const QString& peer) { told << peer; });
    }
    std::unique_ptr<QDBusServer> server;
    QStringList told;
    std::unique_ptr<PeerWatch> watch;
};

TEST_F(PeerWatchTest, TellsOnceOfAPeerThatLeaves)
{
    for (const Peer& p : kPeers) {
        SCOPED_TRACE(p.what);
        told.clear();
        const QString name = p.open(*server);
        ASSERT_FALSE(name.isEmpty());
        watch->watch(name);
        watch->watch(name);
        QCoreApplication::processEvents();
        EXPECT_TRUE(told.isEmpty());
        p.close();
        EXPECT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 3000));
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(told, QStringList{name});
        EXPECT_FALSE(watch->watching(name));
    }
}

TEST_F(PeerWatchTest, TellsOfAPeerGoneBeforeItWasWatched)
{
    for (const Peer& p : kPeers) {
        SCOPED_TRACE(p.what);
        told.clear();
        const QString name = p.open(*server);
        ASSERT_FALSE(name.isEmpty());
        p.close();
        // The accepting side notices a closed direct connection from its event loop.
        waitUntil([] { return false; }, 200);
        watch->watch(name);
        EXPECT_TRUE(told.isEmpty()) << "told from the event loop, not inside watch()";
        EXPECT_TRUE(waitUntil([&] { return told == QStringList{name}; }, 3000));
    }
}

TEST_F(PeerWatchTest, TellsNothingAfterItsDestruction)
{
    const QString name = openBusPeer(*server);
    bool toldLate = false;
    {
        PeerWatch short_lived([&](const QString&) { toldLate = true; });
        short_lived.watch(name);
        closeBusPeer();
    }
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(toldLate);
}

}  // namespace
