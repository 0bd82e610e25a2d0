// Notice of peers that leave: a process on the session bus, or one at the other
// end of a direct connection, that ended or closed its connection.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// Tells gone(peer) once for each watched peer that leaves: a bus name (":1.42")
// when it leaves the bus, the name of a direct connection when that connection
// closes, as a dead process's does. A peer already gone when it is watched is
// told from the event loop. The watch then forgets the peer. Made, used and
// destroyed on the GUI thread; nothing is told after its destruction.
class PeerWatch {
public:
    using Gone = std::function<void(const QString& peer)>;
    explicit PeerWatch(Gone gone);
    ~PeerWatch();
    // No effect for a peer watched already.
    void watch(const QString& peer);
    bool watching(const QString& peer) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace platform
