// Broadcasts between the Quillon processes of one user: a registered message
// sent or posted to HWND_BROADCAST reaches the top-level windows of the other
// processes that joined, by its name over the session bus.
#pragma once

#include "platform/wintypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The bus daemon's answers about a connection; empty when it gives none.
struct BusPeerLookup {
    std::function<std::optional<unsigned>(const std::string& sender)> unixUser;
    std::function<std::optional<unsigned>(const std::string& sender)> processId;
    std::function<std::string(const std::string& name)> nameOwner;
};
// GetConnectionUnixUser, GetConnectionUnixProcessID and GetNameOwner of the
// session bus daemon.
BusPeerLookup sessionBusLookup();
// Whether `sender` (a unique bus name) is a Quillon process of this user: the
// daemon gives our user id for it, and it owns the peer name of its own process.
bool isOwnPeer(const std::string& sender, const BusPeerLookup& lookup);

// This process's place among the broadcast peers: while joined it owns its peer
// name and delivers the broadcasts of the other peers to its top-level windows.
// One per process.
class BroadcastPeer {
public:
    BroadcastPeer();
    ~BroadcastPeer();
    BroadcastPeer(const BroadcastPeer&) = delete;
    BroadcastPeer& operator=(const BroadcastPeer&) = delete;

    // False without a session bus or when another peer of this process joined.
    bool join();
    void leave();
    bool joined() const;
    // "org.quillon.Broadcast.u<uid>.p<pid>".
    static std::string peerName(unsigned uid, long pid);
    // Replaces the bus daemon for the arrival check.
    void setLookup(BusPeerLookup lookup);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Called by the window layer for every message sent or posted to HWND_BROADCAST:
// a registered message goes to the other peers with its name and wParam. lParam
// stays behind, as a handle or pointer means nothing in another process; they
// see 0. Nothing happens unless this process joined.
void forwardBroadcast(UINT message, WPARAM wParam);

// The registration table of RegisterWindowMessageA: the name of a registered
// message ("" for none) and the number of a name registered already (0 for none).
std::string registeredMessageName(UINT message);
UINT findRegisteredMessage(const std::string& name);

}  // namespace platform
