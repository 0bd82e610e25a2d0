// Class factories and objects made for clients, across processes on a private bus:
// the test is the client, factory_server the process that makes the objects.
#include "platform/automation.h"
#include "automation_wait.h"
#include "privateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using platform::AutomationProxy;
using platform::CallStatus;
using platform::Variant;

// Drives a factory server in another process over a private bus and checks how its objects are
// created, called, released and refused. The fixture requires the bus; most tests then start the
// server, make objects with createObject and call them through proxies or raw messages. Several
// keep a watcher object, whose Releases call still reports the server's count when the released
// object can no longer be asked. TearDown stops the server and waits for its name to go, because
// the next test needs that name free.
const QString kCounter = QStringLiteral("Test.Counter.1");
const QString kRefuse = QStringLiteral("Test.Refuse.1");

// Asks the bus again on each call, so it can be polled; a query that fails reads as false.
bool nameOwned(const QString& progId)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(platform::busNameOf(progId)).value();
}

// Gives -1 for a failed call; a test that must know the kind of failure passes status.
int callInt(AutomationProxy& p, const char* name, CallStatus* status = nullptr)
{
    std::vector<Variant> args;
    Variant result;
    const CallStatus st = p.invoke(QString::fromLatin1(name), args, &result, 3000);
    if (status)
        *status = st;
    return st == CallStatus::Ok ? result.toInt() : -1;
}

// A raw call on an object path, from connection (empty: the shared one).
QDBusMessage rawCall(const QString& service, const QString& path, const QString& method,
                     const QString& connection = QString())
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.quillon.Automation"), method);
    // Release travels without arguments, while the other methods get one argument, a list that is
    // empty here.
    if (method != QLatin1String("Release"))
        m << QVariantList();
    // A named connection has a unique bus name of its own, so the server sees a different caller
    // than on the shared one.
    QDBusConnection bus = connection.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    return bus.call(m, QDBus::Block, 3000);
}

class FactoryTest : public ::testing::Test {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override { ASSERT_TRUE(bus().ok()); }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(3000);
        }
        // This server was started through activation and is not the QProcess above, so it is
        // killed by pid. The check matters: kill with pid 0 would signal the test's own process
        // group.
        if (startedPid)
            kill(pid_t(startedPid), SIGKILL);
        waitUntil([] { return !nameOwned(kCounter); }, 3000);
    }
    void startServer()
    {
        server.start(QString::fromUtf8(QUILLON_FACTORY_SERVER), {});
        ASSERT_TRUE(server.waitForStarted(5000));
        // A started process has not necessarily taken its name yet, and a creation before that
        // could find no server.
        ASSERT_TRUE(waitUntil([] { return nameOwned(kCounter); }, 5000));
    }
    QProcess server;
    uint32_t startedPid = 0;
};

TEST_F(FactoryTest, EachCreationMakesItsOwnObject)
{
    startServer();
    AutomationProxy a, b;
    QString error;
    ASSERT_TRUE(platform::createObject(kCounter, a, 3000, QString(), &error)) << error.toStdString();
    ASSERT_TRUE(platform::createObject(kCounter, b, 3000, QString(), &error)) << error.toStdString();
    EXPECT_NE(a.objectPath(), b.objectPath());
    EXPECT_TRUE(a.objectPath().startsWith(QStringLiteral("/objects/")));
    EXPECT_EQ(a.serverName(), b.serverName());
    EXPECT_EQ(a.serverPid(), uint32_t(server.processId()));
    EXPECT_NE(callInt(a, "Number"), callInt(b, "Number"));
    // Each object keeps its own state, by name and by dispatch id alike.
    EXPECT_EQ(callInt(a, "Bump"), 1);
    EXPECT_EQ(callInt(a, "bump"), 2);
    std::vector<Variant> none;
    Variant r;
    // Dispatch id 2 is Bump. It gives 1 for b although a already stands at 2, so the two counts
    // are separate.
    ASSERT_EQ(b.invoke(2, none, &r, 3000), CallStatus::Ok);
    EXPECT_EQ(r.toInt(), 1);
    // The server's own object at "/" is not there: the path is the object's.
    EXPECT_EQ(rawCall(a.serverName(), QStringLiteral("/"), QStringLiteral("Bump")).type(), QDBusMessage::ErrorMessage);
}

TEST_F(FactoryTest, ANameOwnedElsewhereCannotBePublished)
{
    startServer();
    // The maker can return nullptr because publishing should fail before an object is ever asked
    // for.
    platform::ClassFactory f(kCounter, [](const QString&) { return nullptr; });
    QString error;
    EXPECT_FALSE(f.publish(&error));
    EXPECT_FALSE(f.published());
    EXPECT_FALSE(error.isEmpty());
    // Dots become underscores, as a D-Bus path element allows only letters, digits and
    // underscores.
    EXPECT_EQ(platform::factoryPath(QStringLiteral("Quillon.DocEJ.2")), QStringLiteral("/factory/Quillon_DocEJ_2"));
}

TEST_F(FactoryTest, ReleasedOrDroppedObjectsFailCleanly)
{
    startServer();
    AutomationProxy a, b, watcher;
    ASSERT_TRUE(platform::createObject(kCounter, a, 3000));
    ASSERT_TRUE(platform::createObject(kCounter, b, 3000));
    ASSERT_TRUE(platform::createObject(kCounter, watcher, 3000));
    // Kept before the release, which resets the proxy's own path to "/".
    const QString server = a.serverName(), path = a.objectPath();
    // Its owner keeps the object exported after the release.
    callInt(a, "Keep");
    a.release();
    EXPECT_FALSE(a.attached());
    EXPECT_EQ(a.objectPath(), QStringLiteral("/"));
    CallStatus st;
    callInt(a, "Number", &st);
    EXPECT_EQ(st, CallStatus::NoServer);
    // Whoever still calls the released path, its creator too, gets an error, not
    // the object, and a second release is not heard of.
    for (const char* method : {"Number", "Release"}) {
        const QDBusMessage reply = rawCall(server, path, QString::fromLatin1(method));
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method;
    }
    EXPECT_EQ(callInt(watcher, "Releases"), 1);
    // An object its owner destroyed, in a call of its own, without a release.
    const int number = callInt(b, "Number");
    // Drop answers with the object's number, so the reply must still get through although the call
    // destroys the object.
    EXPECT_EQ(callInt(b, "Drop"), number);
    EXPECT_EQ(rawCall(server, b.objectPath(), QStringLiteral("Number")).type(), QDBusMessage::ErrorMessage);
    callInt(b, "Number", &st);
    EXPECT_TRUE(st == CallStatus::Failed || st == CallStatus::NoServer);
    // The proxy's end releases its object too.
    {
        AutomationProxy c;
        ASSERT_TRUE(platform::createObject(kCounter, c, 3000));
    }
    // The two are a's and c's; b was dropped without a release and adds nothing.
    EXPECT_EQ(callInt(watcher, "Releases"), 2);
}

TEST_F(FactoryTest, OnlyTheCreatorMayRelease)
{
    startServer();
    AutomationProxy a;
    ASSERT_TRUE(platform::createObject(kCounter, a, 3000));
    const QDBusMessage reply = rawCall(a.serverName(), a.objectPath(), QStringLiteral("Release"),
                                       QStringLiteral("intruder"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // The object still answers and the count is still 0, so the refused Release changed nothing.
    EXPECT_EQ(callInt(a, "Bump"), 1);
    EXPECT_EQ(callInt(a, "Releases"), 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

TEST_F(FactoryTest, TheCreatorLeavingReleasesItsObjects)
{
    startServer();
    AutomationProxy watcher;
    ASSERT_TRUE(platform::createObject(kCounter, watcher, 3000));
    QString server, path;
    {
        AutomationProxy gone;
        // Must come before the creation, so that the server takes the connection about to leave
        // for the object's creator.
        gone.useConnection(QStringLiteral("leaving"));
        ASSERT_TRUE(platform::createObject(kCounter, gone, 3000));
        EXPECT_GT(callInt(gone, "Number"), 0);
        server = gone.serverName();
        path = gone.objectPath();
        // The connection goes while the proxy still holds its object, and the proxy's end follows.
        // Together they must count as one release.
        QDBusConnection::disconnectFromBus(QStringLiteral("leaving"));
    }
    ASSERT_TRUE(waitUntil([&] { return callInt(watcher, "Releases") >= 1; }, 3000));
    EXPECT_EQ(rawCall(server, path, QStringLiteral("Number")).type(), QDBusMessage::ErrorMessage);
    // Gives a second release time to arrive; without the pause a count of 1 might only mean it was
    // read too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(callInt(watcher, "Releases"), 1);
}

TEST_F(FactoryTest, ARefusedCreationFails)
{
    startServer();
    AutomationProxy p, watcher;
    ASSERT_TRUE(platform::createObject(kCounter, watcher, 3000));
    // Gives p a working object first, so that the refused creation has something to let go.
    ASSERT_TRUE(platform::createObject(kCounter, p, 3000));
    QString error;
    EXPECT_FALSE(platform::createObject(kRefuse, p, 3000, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Refused"))) << error.toStdString();
    // The object the proxy held before is released, and the proxy holds nothing.
    EXPECT_FALSE(p.attached());
    EXPECT_EQ(callInt(watcher, "Releases"), 1);
}

TEST_F(FactoryTest, TheRegisteredServerStartsOnDemand)
{
    ASSERT_FALSE(nameOwned(kCounter));
    AutomationProxy p;
    QString error;
    // Nothing is registered yet, so there is no program to start and the creation must fail with a
    // message.
    EXPECT_FALSE(platform::createObject(kCounter, p, 500, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(platform::registerServer(kCounter, QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                                         QString::fromUtf8(QUILLON_FACTORY_SERVER)));
    ASSERT_TRUE(platform::createObject(kCounter, p, 10000, QString(), &error)) << error.toStdString();
    // Noted for TearDown, which has no other hold on this process.
    startedPid = p.serverPid();
    EXPECT_NE(startedPid, 0u);
    EXPECT_EQ(callInt(p, "Automation"), 1);
    EXPECT_EQ(callInt(p, "Bump"), 1);
}

}  // namespace
