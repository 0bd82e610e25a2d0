// Automation objects across processes: dispatch tables with ids and names, a small
// variant, dispatch exceptions, export of an object on the D-Bus session bus, class
// factories that make one object per client, a client proxy, creation by ProgID,
// ProgID registration records and activation of a server on demand, the
// call-back path by which a server reaches a client's window, and the watch on
// peers that leave.
#pragma once

#include "platform/automation_watch.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QDBusConnection;

namespace platform {

// VT_EMPTY, VT_I4, VT_I2, a text (BSTR handed over as CP932), a byte string
// (BSTR used as a raw buffer; its size is its capacity) or VT_DISPATCH: an
// object of the answering process, by its object path in s.
struct Variant {
    enum Type : uint8_t { Empty, I4, I2, Text, Bytes, Object };
    Type type = Empty;
    int32_t i = 0;
    std::string s;

    static Variant fromInt(int32_t v) { return {I4, v, {}}; }
    static Variant fromShort(int16_t v) { return {I2, v, {}}; }
    static Variant fromText(std::string v) { return {Text, 0, std::move(v)}; }
    static Variant fromBytes(std::string v) { return {Bytes, 0, std::move(v)}; }
    static Variant fromObject(const QString& path) { return {Object, 0, path.toStdString()}; }
    int32_t toInt() const { return (type == I4 || type == I2) ? i : 0; }
};

// An error raised by a dispatch method; the caller sees its code and text.
class DispatchException : public std::runtime_error {
public:
    DispatchException(int32_t code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    int32_t code() const { return m_code; }

private:
    int32_t m_code;
};

struct DispatchCall {
    std::vector<Variant>& args;  // by-reference arguments are written back to the caller
    QString caller;              // unique bus name of the calling connection
};

struct DispatchMethod {
    int dispid;
    const char* name;
    // One letter per argument: l long, s string, L long*, S short*, B BSTR*.
    // A property starts with '=': no argument reads it; one argument of the
    // letter after '=' writes it; "=" alone is read-only and refuses a write
    // with CTL_E_SETNOTSUPPORTED.
    const char* params;
    std::function<Variant(DispatchCall&)> handler;
};

class DispatchTable {
public:
    void add(DispatchMethod m) { m_methods.push_back(std::move(m)); }
    const DispatchMethod* find(int dispid) const;
    // Names resolve without regard to case, as GetIDsOfNames does.
    const DispatchMethod* find(const QString& name) const;
    const std::vector<DispatchMethod>& methods() const { return m_methods; }

private:
    std::vector<DispatchMethod> m_methods;
};

// Checks argument count and types against the method's letters; throws
// DispatchException(DISP_E_BADPARAMCOUNT / DISP_E_TYPEMISMATCH) otherwise.
void checkArguments(const DispatchMethod& m, const std::vector<Variant>& args);

constexpr int32_t DISP_E_MEMBERNOTFOUND = int32_t(0x80020003);
constexpr int32_t DISP_E_TYPEMISMATCH = int32_t(0x80020005);
constexpr int32_t DISP_E_BADPARAMCOUNT = int32_t(0x8002000E);
constexpr int32_t DISP_E_EXCEPTION = int32_t(0x80020009);
constexpr int32_t CTL_E_SETNOTSUPPORTED = int32_t(0x800A017C);
constexpr int32_t E_ACCESSDENIED = int32_t(0x80070005);

// Bus name of a ProgID: each element that does not begin with a letter gets a '_'.
QString busNameOf(const QString& progId);

// An object exported on the session bus at "/" under interface
// "org.quillon.Automation": Invoke(i dispid, av args) -> (v result, av args),
// GetIDsOfNames(s) -> i, and one method per name taking (av). PeerAddress() -> s
// gives the address of a direct connection to the same object, which saves the
// bus daemon's hop on every call; callers on it are named by that connection.
class AutomationServer {
public:
    explicit AutomationServer(std::shared_ptr<const DispatchTable> table);
    ~AutomationServer();
    // A further interface of the same object at path, as QueryInterface would give
    // it: served on the bus and on the direct connections alike. Before publish.
    void addInterface(const QString& path, std::shared_ptr<const DispatchTable> table);
    // Exports the object and takes the bus name of progId. False when the name is
    // already owned by another process or the bus is not there.
    bool publish(const QString& progId, QString* error = nullptr);
    // Fired when the session bus goes away; a server then has nobody to serve.
    void onDisconnected(std::function<void()> f);
    // Called on the GUI thread, once for each caller (a bus name or a direct
    // connection, as DispatchCall names it) that has called the published object
    // or connected to it directly and then leaves the bus or closes its connection.
    void onCallerGone(std::function<void(const QString& caller)> f);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One more object of this process, exported on the session bus at a fresh path
// ("/objects/<128 random bits in hex>", never reused, not to be guessed) under the
// same interface as AutomationServer (Invoke, GetIDsOfNames, one method per name)
// plus "Release". Only its creator may call it: the connection a class factory
// handed it to, or the one a method of another object handed it to (handOut);
// every other caller, and everyone before it is handed out, is refused. Unexported
// when destroyed. Once its creator has released it (or left the bus) it answers no
// more. Made, used and destroyed on the GUI thread.
class ExportedObject {
public:
    ~ExportedObject();
    QString path() const;
    // Called on the GUI thread, once, when the client that created the object calls
    // Release or its connection leaves the bus.
    void onReleased(std::function<void()> f);
    // Unique bus name of the connection that created the object; empty until a class
    // factory or handOut has handed it out.
    QString creator() const;
    // For a method that returns the object to its caller: makes the caller the
    // creator when the object has none yet. False when it belongs to another
    // connection (or was released): the method must not hand it out.
    bool handOut(const QString& caller);

    struct Impl;

private:
    ExportedObject();
    friend std::shared_ptr<ExportedObject> exportObject(std::shared_ptr<const DispatchTable> table);
    friend class ClassFactory;
    std::unique_ptr<Impl> d;
};
// Null when there is no session bus.
std::shared_ptr<ExportedObject> exportObject(std::shared_ptr<const DispatchTable> table);

// The class factory of progId in this process: owns progId's bus name and serves
// "CreateInstance" at factoryPath(progId). CreateInstance calls create(caller) on the
// GUI thread; a null result is refused with a D-Bus error; otherwise the reply is the
// object's path. Only callers of our own user (by the uid the bus reports) may create.
class ClassFactory {
public:
    using Create = std::function<std::shared_ptr<ExportedObject>(const QString& caller)>;
    ClassFactory(QString progId, Create create);
    ~ClassFactory();  // revokes
    // False when the name is owned by another process or there is no bus.
    bool publish(QString* error = nullptr);
    // Gives up the name and the path; objects already created stay.
    void revoke();
    bool published() const;
    const QString& progId() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
// "/factory/" and progId with every character outside [A-Za-z0-9_] as '_'.
QString factoryPath(const QString& progId);

enum class CallStatus { Ok, NoServer, Timeout, Failed, Exception };

class AutomationProxy;

// CoCreateInstance by ProgID: when nobody owns progId's bus name,
// activateServer(progId, fallbackProgram, timeoutMs); then asks the owner's factory
// for a new object (waiting up to timeoutMs more) and attaches proxy to it (the
// owner's unique name and the object's path). False with a reason in *error when
// there is no server, activation timed out or the factory refused.
bool createObject(const QString& progId, AutomationProxy& proxy, int timeoutMs,
                  const QString& fallbackProgram = QString(), QString* error = nullptr);

class AutomationProxy {
public:
    // Resolves the current owner of progId's bus name and keeps talking to that
    // owner only (its unique name), so a later owner of the name is never reached.
    // path names one of the object's interfaces (AutomationServer::addInterface).
    bool attach(const QString& progId, const QString& path = QStringLiteral("/"));
    // Uses a named private connection to the session bus instead of the shared one.
    void useConnection(const QString& name) { m_connection = name; }
    bool attached() const { return !m_unique.isEmpty(); }
    QString serverName() const { return m_unique; }
    // True when a message's sender (as the client sink reports it) is this server,
    // over the bus or over the direct connection.
    bool isServer(const QString& sender) const { return !sender.isEmpty() && (sender == m_unique || sender == m_peer); }
    uint32_t serverPid() const { return m_pid; }
    // Calls dispid with args; by-reference arguments come back in args. The
    // caller's `meanwhile` runs once the call is sent, before its answer is
    // awaited; no event is processed meanwhile, as with any call.
    CallStatus invoke(int dispid, std::vector<Variant>& args, Variant* result, int timeoutMs,
                      std::string* error = nullptr, const std::function<void()>& meanwhile = {});
    CallStatus invoke(const QString& name, std::vector<Variant>& args, Variant* result, int timeoutMs,
                      std::string* error = nullptr);
    // Several calls sent at once and answered in order, for one round trip.
    struct Call {
        int dispid;
        std::vector<Variant> args;
        Variant result;
        CallStatus status = CallStatus::Failed;
    };
    void invokeAll(std::vector<Call>& calls, int timeoutMs);
    // Sends a call without waiting for it or wanting an answer; it is served in
    // order with the calls that follow it. False when it could not be sent.
    bool post(int dispid, const std::vector<Variant>& args);
    // Calls f once when the server's connection leaves the bus.
    void watchServer(std::function<void()> f);
    // Path of the object called: "/" after attach, the new object's after createObject.
    const QString& objectPath() const { return m_path; }
    // Releases an object made by createObject (the destructor does it too) and
    // detaches; does nothing for an object reached by attach.
    void release();
    AutomationProxy();
    ~AutomationProxy();

private:
    friend bool createObject(const QString&, AutomationProxy&, int, const QString&, QString*);
    void connectPeer();
    void detach();
    ::QDBusConnection callConnection() const;
    QString m_path = QStringLiteral("/");
    bool m_created = false;  // the object was made for us by a class factory
    QString m_unique;
    QString m_connection;
    QString m_peer;  // name of the direct connection to the server, when there is one
    uint32_t m_pid = 0;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

// Registration records ("/Regserver"): ProgID and CLSID to the server program,
// one file per ProgID under $XDG_CONFIG_HOME/quillon/servers/.
bool registerServer(const QString& progId, const QString& clsid, const QString& program);
bool unregisterServer(const QString& progId);
QString registeredServer(const QString& progId);

// Starts the server of progId when its bus name has no owner: the registered
// program, else fallbackProgram, with "/Automation"; waits up to timeoutMs for
// the name. True when the name is owned on return.
bool activateServer(const QString& progId, const QString& fallbackProgram, int timeoutMs,
                    QString* error = nullptr);

// A server that serves one client per process (REGCLS_SINGLEUSE) owns the bus
// name of instanceProgId(progId, its pid). startServerInstance starts a new
// process of progId's program (as activateServer finds it) and waits up to
// timeoutMs for that process's name; *instance is then the ProgID to attach to.
QString instanceProgId(const QString& progId, qint64 pid);
bool startServerInstance(const QString& progId, const QString& fallbackProgram, int timeoutMs, QString* instance,
                         QString* error = nullptr);

// Window messages from a server to a client window. The client exports a sink on
// its own connection; the server sends to the connection that registered the
// client, naming only the client's own window id. A message may carry data for
// the client (empty for a plain window message).
using ClientMessageSink = std::function<void(const QString& sender, int32_t window, uint32_t msg,
                                             int64_t wParam, int64_t lParam, const std::vector<Variant>& data)>;
bool exportClientSink(ClientMessageSink sink);
QString ownBusName();
// True while the connection of a client (a bus name or a direct connection) is there.
bool clientConnected(const QString& client);
// Thread-safe: the message leaves from the bus thread of the application.
void sendClientMessage(const QString& client, int32_t window, uint32_t msg, int64_t wParam, int64_t lParam,
                       const std::vector<Variant>& data = {});

}  // namespace platform
