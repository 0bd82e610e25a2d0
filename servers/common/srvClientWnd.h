// A client window of an engine server, as the server may name it, and the post of
// a window message to it.
#pragma once

#include "platform/automation.h"

#include <cstdint>
#include <string>
#include <vector>

// Where a client's window messages go: the bus connection that registered the
// client and a window id local to that client. Nothing else identifies a window.
struct DsrvClientWnd {
    std::string connection;
    int32_t window = 0;
    bool empty() const { return window == 0; }
};

uint32_t srvTick();  // milliseconds, wrapping like GetTickCount

// Posts a window message to a client window (the platform's bus hand-over), with
// data for the client when there is some.
void PostClientMessage(const DsrvClientWnd& wnd, uint32_t msg, int64_t wParam, int64_t lParam,
                       const std::vector<platform::Variant>& data = {});
