// Broadcasts between processes: a registered message broadcast by another
// Quillon process of this user reaches our top-level windows; a sender the bus
// cannot vouch for is refused.
#include "platform/broadcast.h"
#include "platform/window.h"
#include "privateBus.h"
#include "testPump.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QWidget>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Tests the check of a sender first on its own, with the bus's answers replaced by fixed values,
// and then real delivery over a private bus. For delivery the fixture joins this process as a peer
// and creates one top-level window that records what it gets. A broadcast then comes from a child
// process, from this process, or as a direct call on a second connection. The peer is served from
// this thread, so each of these tests has to pump the event loop before it looks at what arrived.
const char* const kMessage = "QUILLON_TEST_BROADCAST";

// Records each test broadcast it gets.
class ListeningWnd : public CWnd {
public:
    BOOL make() { return Create(new QWidget, nullptr, 0, WS_VISIBLE); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The number of a registered message is known only at run time, so it is compared here and
        // not in a message map. Everything else, creation messages included, must go on to CWnd.
        if (message != RegisterWindowMessageA(kMessage))
            return CWnd::WindowProc(message, wParam, lParam);
        got.push_back({wParam, lParam});
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> got;
};

struct Lookup {
    std::optional<unsigned> uid;
    std::optional<unsigned> pid;
    std::string owner;  // of the peer name of that pid
};

platform::BusPeerLookup fake(const Lookup& l)
{
    platform::BusPeerLookup lookup;
    lookup.unixUser = [l](const std::string&) { return l.uid; };
    lookup.processId = [l](const std::string&) { return l.pid; };
    // Answers only for the exact name built from this user and the faked process id; any other
    // name gets an empty owner. l.pid is tested first because an empty optional must not be
    // dereferenced.
    lookup.nameOwner = [l](const std::string& name) {
        return l.pid && name == platform::BroadcastPeer::peerName(getuid(), *l.pid) ? l.owner : std::string();
    };
    return lookup;
}

TEST(BroadcastSender, IsAcceptedOnlyFromAQuillonProcessOfThisUser)
{
    const unsigned me = getuid();
    const struct {
        const char* what;
        Lookup lookup;
        bool accepted;
    } cases[] = {
        {"own peer", {me, 4242u, ":1.7"}, true},
        {"another user", {me + 1, 4242u, ":1.7"}, false},
        {"user unknown to the daemon", {std::nullopt, 4242u, ":1.7"}, false},
        {"process unknown to the daemon", {me, std::nullopt, ":1.7"}, false},
        {"no peer name for its process", {me, 4242u, ""}, false},
        {"peer name held by another connection", {me, 4242u, ":1.8"}, false},
    };
    // The sender asked about is always ":1.7". The first row satisfies every condition, and each
    // later row changes one field of it, so a wrong result points at one condition.
    for (const auto& c : cases)
        EXPECT_EQ(platform::isOwnPeer(":1.7", fake(c.lookup)), c.accepted) << c.what;
    EXPECT_FALSE(platform::isOwnPeer(":1.7", platform::BusPeerLookup{})) << "no lookup at all";
}

class BroadcastBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrivateBus::process().ok());
        ASSERT_TRUE(peer.join());
        ASSERT_TRUE(wnd.make());
    }
    platform::BroadcastPeer peer;
    ListeningWnd wnd;
};

TEST_F(BroadcastBus, MessageOfAnotherProcessReachesOurWindowsWithoutItsHandle)
{
    QProcess sender;
    sender.start(QUILLON_BROADCAST_SENDER, {kMessage, "77"});
    const bool arrived = pumpUntil([&] { return !wnd.got.empty(); }, 10000);
    // End of input is what lets the sender exit. Closing it before the message arrived could
    // disconnect the sender while the bus is still being asked about it.
    sender.closeWriteChannel();
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.exitCode(), 0);
    ASSERT_TRUE(arrived);
    ASSERT_EQ(wnd.got.size(), 1u);
    EXPECT_EQ(wnd.got[0].first, 77u);
    // The sender passed 0x4711, a handle that means nothing in this process, so 0 arrives in its
    // place.
    EXPECT_EQ(wnd.got[0].second, 0);
}

TEST_F(BroadcastBus, OwnBroadcastReachesOurWindowsOnlyOnceWithItsHandle)
{
    const UINT message = RegisterWindowMessageA(kMessage);
    PostMessageA(HWND_BROADCAST, message, 5, reinterpret_cast<LPARAM>(wnd.m_hWnd));
    // A fixed time, not a wait for the first message: a second copy coming back over the bus would
    // arrive later and must be counted.
    pumpFor(300);
    ASSERT_EQ(wnd.got.size(), 1u);
    EXPECT_EQ(wnd.got[0].second, reinterpret_cast<LPARAM>(wnd.m_hWnd));
}

TEST_F(BroadcastBus, CallOfAConnectionThatIsNoPeerIsRefused)
{
    const char* const name = "broadcast-stranger";
    // The stranger runs in this very process and for this user, so neither id tells it from the
    // peer. Only the connection that holds the peer name differs.
    QDBusConnection stranger = QDBusConnection::connectToBus(QString(qgetenv("DBUS_SESSION_BUS_ADDRESS")), name);
    ASSERT_TRUE(stranger.isConnected());
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(platform::BroadcastPeer::peerName(
                                                           getuid(), getpid())),
                                                       "/broadcast", "org.quillon.Broadcast", "Deliver");
    call << QString(kMessage) << qulonglong(9);
    // The call blocks this thread, which serves the peer: it goes from a thread of its own.
    QDBusMessage reply;
    std::atomic<bool> answered{false};
    std::thread caller([&] {
        reply = stranger.call(call, QDBus::Block, 5000);
        answered = true;
    });
    // Longer than the call's own limit of 5000 ms, so the call has ended either way before join()
    // could block for long. The reply is read only after the join.
    const bool inTime = pumpUntil([&] { return answered.load(); }, 6000);
    caller.join();
    ASSERT_TRUE(inTime);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.AccessDenied");
    pumpFor(100);
    EXPECT_TRUE(wnd.got.empty());
    QDBusConnection::disconnectFromBus(name);
}

}  // namespace
