// The modal loops of the window layer, for the end of the process: ending the
// dialogs and boxes nobody will answer, and running a step once no modal loop
// is left on the stack.
#pragma once

#include <functional>

namespace platform {

// Ends every modal dialog and box now open as if cancelled, the innermost
// first. Returns how many were ended.
int endModalDialogs();
// Runs `f` from the outermost event loop: at once when no modal loop runs,
// else once every modal loop has returned. A window destroyed inside a modal
// loop would leave that loop's dialog pointing at freed windows.
void whenNoModalLoop(std::function<void()> f);
// Held by the window layer around each modal loop it runs.
struct ModalLoopScope {
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

}  // namespace platform
