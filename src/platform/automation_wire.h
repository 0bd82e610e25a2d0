// Inside the automation layer: the wire form of variants and dispatch calls, and
// the pieces the server side, the objects, the proxy and activation share.
#pragma once

#include "platform/automation.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

class QDBusVirtualObject;

namespace platform {

inline const char* const kInterface = "org.quillon.Automation";
inline const char* const kClientPath = "/quillon/client";
inline const char* const kClientInterface = "org.quillon.Client";
inline const char* const kExceptionError = "org.quillon.Automation.Exception";
inline const char* const kFactoryInterface = "org.quillon.ClassFactory";

QVariant toWire(const Variant& v);
Variant fromWire(QVariant q);
QVariantList listToWire(const std::vector<Variant>& args);
std::vector<Variant> listFromWire(const QVariant& q);

// The interface of a dispatch table; extra is inserted before its end.
QString introspectTable(const DispatchTable& table, const QString& extra = QString());

// The error a caller sees for e: its code and text, read back by the proxy.
QDBusMessage exceptionReply(const QDBusMessage& call, const DispatchException& e);

// Invoke, GetIDsOfNames and the methods by name on table; always answers.
void dispatchMessage(const DispatchTable& table, const QDBusMessage& message, const QDBusConnection& connection);

// Exports object at path on the session bus, then takes progId's bus name: the
// path first, so that whoever sees the name owned finds the object there. A name
// owned by another process undoes the export. False with a reason in *error.
bool publishNamed(const QString& path, QDBusVirtualObject* object, const QString& progId, QString* error);

// The shared session bus, or the named private connection to it.
QDBusConnection busOf(const QString& name);

// Makes connection serve the client sink (the proxy's direct connection).
void attachClientSink(QDBusConnection& connection);

}  // namespace platform
