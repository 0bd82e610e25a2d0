// IPloversrv, the default interface of qlnej2M: the single-engine server's ids,
// names and parameters, client ids accepted and ignored, forwarded to IEjsvc.
#pragma once

#include "ejsvc.h"

#include "platform/automation.h"

#include <memory>

// The interface of obj for its one client: the first connection that calls it is
// the client, and any other connection is refused.
std::shared_ptr<const platform::DispatchTable> ploversrvTable(CEjsvc& obj);
// The connection that the object serves; empty until its first call.
QString ploversrvClient();
