// The post of a window message to a client window over the bus, and the server's tick.
#include "srvClientWnd.h"

#include <QString>
#include <chrono>

uint32_t srvTick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PostClientMessage(const DsrvClientWnd& wnd, uint32_t msg, int64_t wParam, int64_t lParam,
                       const std::vector<platform::Variant>& data)
{
    if (wnd.empty() || wnd.connection.empty())
        return;
    platform::sendClientMessage(QString::fromStdString(wnd.connection), wnd.window, msg, wParam, lParam, data);
}
