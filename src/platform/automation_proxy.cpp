// The client proxy: calls on one server's object by dispatch id or by name,
// over a direct connection when the server offers one, and the watch on the server.
#include "platform/automation_wire.h"
#include "platform/automation_watch.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace platform {

namespace {

CallStatus callStatusOf(const QDBusMessage& reply, const QString& unique, std::string* error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return CallStatus::Ok;
    if (error)
        *error = toCp932(reply.errorName() + QLatin1Char(' ') + reply.errorMessage());
    if (reply.errorName() == QLatin1String(kExceptionError))
        return CallStatus::Exception;
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return CallStatus::NoServer;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        auto* bus = QDBusConnection::sessionBus().interface();
        return (bus && bus->isServiceRegistered(unique).value()) ? CallStatus::Timeout : CallStatus::NoServer;
    }
    return CallStatus::Failed;
}

// A call on an object of the server that does not start a server.
QDBusMessage newCall(const QString& unique, const QString& path, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(unique, path, QString::fromLatin1(kInterface), method);
    call.setAutoStartService(false);
    return call;
}

// The status of an invoke's reply; when it is Ok, the result and the
// arguments as the server left them.
CallStatus takeReply(const QDBusMessage& reply, const QString& unique, std::vector<Variant>& args, Variant* result,
                     std::string* error)
{
    CallStatus st = callStatusOf(reply, unique, error);
    if (st != CallStatus::Ok)
        return st;
    const QVariantList out = reply.arguments();
    if (out.size() != 2)
        return CallStatus::Failed;
    if (result)
        *result = fromWire(out[0]);
    std::vector<Variant> back = listFromWire(out[1]);
    if (back.size() == args.size())
        args = std::move(back);
    return CallStatus::Ok;
}

}  // namespace

struct AutomationProxy::Watch {
    std::unique_ptr<PeerWatch> peers;
};

AutomationProxy::AutomationProxy() = default;
// The direct connection closes with the proxy, whichever way it was reached: a
// server that serves one client hears by it that its client let go.
AutomationProxy::~AutomationProxy()
{
    release();
    detach();
}

QDBusConnection busOf(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

bool AutomationProxy::attach(const QString& progId, const QString& path)
{
    release();
    m_path = path;
    QDBusConnection bus = busOf(m_connection);
    if (!bus.isConnected())
        return false;
    auto owner = bus.interface()->serviceOwner(busNameOf(progId));
    if (!owner.isValid() || owner.value().isEmpty())
        return false;
    m_unique = owner.value();
    auto pid = bus.interface()->servicePid(m_unique);
    m_pid = pid.isValid() ? pid.value() : 0;
    m_watch.reset();
    m_peer.clear();
    if (m_connection.isEmpty())
        connectPeer();
    return true;
}

void AutomationProxy::connectPeer()
{
    const QDBusMessage ask = newCall(m_unique, m_path, QStringLiteral("PeerAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    const QString address = reply.arguments().value(0).toString();
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty())
        return;
    static int serial = 0;
    const QString name = QStringLiteral("quillon-peer-%1").arg(++serial);
    QDBusConnection peer = QDBusConnection::connectToPeer(address, name);
    if (!peer.isConnected()) {
        QDBusConnection::disconnectFromPeer(name);
        return;
    }
    attachClientSink(peer);
    m_peer = name;
}

QDBusConnection AutomationProxy::callConnection() const
{
    if (!m_peer.isEmpty()) {
        QDBusConnection peer(m_peer);
        if (peer.isConnected())
            return peer;
    }
    return busOf(m_connection);
}

CallStatus AutomationProxy::invoke(int dispid, std::vector<Variant>& args, Variant* result, int timeoutMs,
                                   std::string* error, const std::function<void()>& meanwhile)
{
    if (m_unique.isEmpty())
        return CallStatus::NoServer;
    QDBusMessage call = newCall(m_unique, m_path, QStringLiteral("Invoke"));
    call << dispid << listToWire(args);
    if (!meanwhile)
        return takeReply(callConnection().call(call, QDBus::Block, timeoutMs), m_unique, args, result, error);
    // The blocking call above is this too: sent, then waited for without an
    // event loop; the caller's work fills the wait.
    QDBusPendingCall pending = callConnection().asyncCall(call, timeoutMs);
    meanwhile();
    pending.waitForFinished();
    return takeReply(pending.reply(), m_unique, args, result, error);
}

CallStatus AutomationProxy::invoke(const QString& name, std::vector<Variant>& args, Variant* result, int timeoutMs,
                                   std::string* error)
{
    if (m_unique.isEmpty())
        return CallStatus::NoServer;
    QDBusMessage call = newCall(m_unique, m_path, name);
    call << listToWire(args);
    return takeReply(callConnection().call(call, QDBus::Block, timeoutMs), m_unique, args, result, error);
}

void AutomationProxy::invokeAll(std::vector<Call>& calls, int timeoutMs)
{
    if (m_unique.isEmpty()) {
        for (Call& c : calls)
            c.status = CallStatus::NoServer;
        return;
    }
    QDBusConnection bus = callConnection();
    std::vector<QDBusPendingCall> pending;
    for (Call& c : calls) {
        QDBusMessage call = newCall(m_unique, m_path, QStringLiteral("Invoke"));
        call << c.dispid << listToWire(c.args);
        pending.push_back(bus.asyncCall(call, timeoutMs));
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        pending[i].waitForFinished();
        Call& c = calls[i];
        c.status = takeReply(pending[i].reply(), m_unique, c.args, &c.result, nullptr);
    }
}

bool AutomationProxy::post(int dispid, const std::vector<Variant>& args)
{
    if (m_unique.isEmpty())
        return false;
    QDBusMessage call = newCall(m_unique, m_path, QStringLiteral("Invoke"));
    call << dispid << listToWire(args);
    // A method call sent this way is marked as wanting no reply.
    return callConnection().send(call);
}

void AutomationProxy::watchServer(std::function<void()> f)
{
    if (m_unique.isEmpty())
        return;
    m_watch = std::make_unique<Watch>();
    m_watch->peers = std::make_unique<PeerWatch>([f](const QString&) { f(); });
    m_watch->peers->watch(m_unique);
}

void AutomationProxy::release()
{
    if (!m_created)
        return;
    // On the connection that created it: the object accepts no other. A named
    // connection that was closed is not opened again; its end released the object.
    if (!m_unique.isEmpty() && QCoreApplication::instance()) {
        QDBusConnection bus = m_connection.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_connection);
        if (bus.isConnected())
            bus.call(newCall(m_unique, m_path, QStringLiteral("Release")), QDBus::Block, 5000);
    }
    detach();
}

void AutomationProxy::detach()
{
    if (!m_peer.isEmpty())
        QDBusConnection::disconnectFromPeer(m_peer);
    m_peer.clear();
    m_unique.clear();
    m_path = QStringLiteral("/");
    m_created = false;
    m_pid = 0;
    m_watch.reset();
}

}  // namespace platform
