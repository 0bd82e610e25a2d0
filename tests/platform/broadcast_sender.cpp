// A second Quillon process for the broadcast tests: joins the peers, posts the
// registered message named on its command line with the given wParam to
// HWND_BROADCAST, and ends when its input closes (the receivers ask the bus
// about a sender that must still be connected then).
#include "platform/broadcast.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    platform::BroadcastPeer peer;
    if (!peer.join())
        return 3;
    const UINT message = RegisterWindowMessageA(argv[1]);
    // The sender's own handle as lParam, as the broadcasting libraries pass it.
    PostMessageA(HWND_BROADCAST, message, std::strtoull(argv[2], nullptr, 10), 0x4711);
    // Calls on one connection go out in order: once the daemon answers this
    // one, the deliveries have left.
    QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.DBus");
    while (std::getchar() != EOF) {
    }
    return 0;
}
