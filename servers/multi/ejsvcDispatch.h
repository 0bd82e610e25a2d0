// The interfaces of qlnej2M: IPloversrv, the default one, with the single-engine
// server's ids, names and parameters (client ids accepted and ignored), and IEjsvc,
// the working one, at its own object path; both forward to the same CEjsvc.
#pragma once

#include "ejsvc.h"

#include "platform/automation.h"

#include <memory>

// The interface of obj for its one client: the first connection that calls it is
// the client, and any other connection is refused.
std::shared_ptr<const platform::DispatchTable> ploversrvTable(CEjsvc& obj);
// IEjsvc for the same client: a connection that reaches either interface first is
// the client of both.
std::shared_ptr<const platform::DispatchTable> ejsvcTable(CEjsvc& obj);
// The connection that the object serves; empty until its first call.
QString ploversrvClient();
