// Waiting on the user-interface thread for what its event loop brings.
#pragma once

namespace platform {

// For a loop that waits on the user-interface thread for an engine's answer
// or a posted end: processes what is pending and, when nothing is, sleeps
// until something arrives or maxMs have passed, so the loop neither spins nor
// sleeps past the moment it could go on.
void waitForMessages(int maxMs);

}  // namespace platform
