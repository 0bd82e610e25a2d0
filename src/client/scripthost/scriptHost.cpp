// The script host's engine, its objects and its report of a failed script.
#include "scriptHost.h"

#include "platform/automation.h"
#include "platform/codepage.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QTextStream>

#include <cstdio>

namespace {

// A call may wait for a whole translation in the workbench.
const int kCallTimeoutMs = 10 * 60 * 1000;
// Bounds both the making of an object and the introspection call that follows it, so one creation
// can wait up to twice this long.
const int kCreateTimeoutMs = 30000;

// The host's own part of the script's world: WScript, ActiveXObject and the
// wrapper that makes an automation object look like a script object. A
// member's kind comes from the object's interface: 'p' a property, read on
// access and written on assignment; 'm' a method, called with its arguments.
const char* const kPrelude = R"JS(
(function (host, all, scriptPath) {
    var named = {}, unnamed = [];
    for (var i = 0; i < all.length; ++i) {
        var m = /^\/([^:\/]+)(?::([\s\S]*))?$/.exec(all[i]);
        if (m)
            named[m[1].toUpperCase()] = m[2] === undefined ? "" : m[2];
        else
            unnamed.push(all[i]);
    }
    function list(items) {
        var f = function (i) { return items[i]; };
        f.Item = f;
        f.Count = function () { return items.length; };
        Object.defineProperty(f, "length", { value: items.length });
        return f;
    }
    var args = list(all);
    var byName = function (k) { return named[String(k).toUpperCase()]; };
    byName.Item = byName;
    byName.Exists = function (k) { return Object.prototype.hasOwnProperty.call(named, String(k).toUpperCase()); };
    byName.Count = function () { return Object.keys(named).length; };
    Object.defineProperty(byName, "length", { value: Object.keys(named).length });
    args.Named = byName;
    args.Unnamed = list(unnamed);
    var create = function (id) { return host.createObject(String(id)); };
    var wscript = {
        Name: "Quillon Script Host",
        ScriptFullName: scriptPath,
        ScriptName: scriptPath.replace(/^.*[\/\\]/, ""),
        Arguments: args,
        CreateObject: create,
        Echo: function () { host.echo(Array.prototype.slice.call(arguments).join(" ")); },
        Sleep: function (ms) { host.sleep(Number(ms) | 0); },
        Quit: function (code) { host.quit(code === undefined ? 0 : (Number(code) | 0)); }
    };
    var wrap = function (handle, members) {
        return new Proxy({}, {
            get: function (target, key) {
                if (typeof key !== "string")
                    return undefined;
                var kind = members[key.toLowerCase()];
                if (kind === undefined)
                    return undefined;
                if (kind === "p")
                    return host.invoke(handle, key, []);
                return function () { return host.invoke(handle, key, Array.prototype.slice.call(arguments)); };
            },
            set: function (target, key, value) {
                if (typeof key !== "string" || members[key.toLowerCase()] === undefined)
                    throw new TypeError("Object doesn't support this property or method: " + String(key));
                host.invoke(handle, key, [value]);
                return true;
            },
            has: function (target, key) { return typeof key === "string" && members[key.toLowerCase()] !== undefined; }
        });
    };
    return { WScript: wscript, ActiveXObject: function (id) { return create(id); }, wrap: wrap };
})
)JS";

// Turns one script argument into what the automation call carries. The tests run from the
// narrowest type to the widest: whatever is neither boolean, number, undefined nor null falls
// through to its string form.
platform::Variant toVariant(const QJSValue& v)
{
    if (v.isBool())
        return platform::Variant::fromShort(v.toBool() ? -1 : 0);
    if (v.isNumber()) {
        const double d = v.toNumber();
        // The range is tested before the cast, since converting an out-of-range double to qint32
        // is undefined; NaN fails the comparisons too. So 3.0 travels as the integer 3, while 2.5
        // and 4294967296 go on as text.
        if (d >= -2147483648.0 && d <= 2147483647.0 && double(qint32(d)) == d)
            return platform::Variant::fromInt(qint32(d));
        // Seventeen significant digits let the receiver rebuild the exact double; 0.1 is sent as
        // 0.10000000000000001.
        return platform::Variant::fromText(platform::toCp932(QString::number(d, 'g', 17)));
    }
    if (v.isUndefined() || v.isNull())
        return platform::Variant();
    // Objects and arrays arrive here as well and take JavaScript's own conversion, so [1,2] is
    // sent as "1,2".
    return platform::Variant::fromText(platform::toCp932(v.toString()));
}

}  // namespace

// One automation object the script holds. Its index in m_objects is the handle its script proxy
// passes back to invoke, so entries must not be removed or reordered while the script runs.
struct CscriptHost::Object {
    std::unique_ptr<platform::AutomationProxy> proxy;
    QString progId;
    // The keys must be lower case because the prelude's proxy looks members up by
    // key.toLowerCase(), which makes member names case-insensitive for scripts.
    QHash<QString, QChar> members;  // lower-case name: 'p' or 'm'
};

CscriptHost::CscriptHost(QStringList args) : m_args(std::move(args))
{
    m_engine.installExtensions(QJSEngine::ConsoleExtension);
}

// After a completed run the list is already empty and this does nothing.
CscriptHost::~CscriptHost() { releaseAll(); }

// The objects go in the reverse order of their making, as a script's
// variables would go out of scope; the process's end would release them too.
void CscriptHost::releaseAll()
{
    // An object returned by another object's member was appended later than its parent, so taking
    // from the back releases it first.
    while (!m_objects.empty()) {
        if (m_objects.back()->proxy)
            m_objects.back()->proxy->release();
        m_objects.pop_back();
    }
}

// This only marks the exception in the engine; the C++ code carries on. Each caller therefore has
// to return at once, and the script sees the throw when the invoked host method returns.
void CscriptHost::throwError(const QString& text) { m_engine.throwError(QJSValue::GenericError, text); }

// The kinds of the object's members, from its D-Bus interface: a property
// carries the annotation the automation layer gives it.
bool CscriptHost::readMembers(Object& o)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(o.proxy->serverName(), o.proxy->objectPath(),
                                                      QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                      QStringLiteral("Introspect"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, kCreateTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    const QString xml = reply.arguments().value(0).toString();
    // The lazy body match stops at the nearest closing tag, so a property annotation is credited
    // to its own method and not to an earlier one. The name must be the element's sole attribute
    // for a match.
    static const QRegularExpression method(QStringLiteral("<method name=\"([A-Za-z0-9_]+)\">(.*?)</method>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = method.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1);
        // These two names are left out of the table, so a script that reads them gets undefined
        // instead of a callable member.
        if (name == QLatin1String("Invoke") || name == QLatin1String("GetIDsOfNames"))
            continue;
        const bool property = m.captured(2).contains(QLatin1String("org.quillon.Automation.Property"));
        o.members.insert(name.toLower(), property ? QLatin1Char('p') : QLatin1Char('m'));
    }
    // A reply in which no method matched still counts as success; the object then has an empty
    // table, reads of its members give undefined and assignments throw.
    return true;
}

// Takes ownership and registers the object only once its members are known. On failure the object
// is destroyed here and no handle is used up.
QJSValue CscriptHost::wrap(std::unique_ptr<Object> object)
{
    if (!readMembers(*object)) {
        throwError(QStringLiteral("the object of %1 does not answer").arg(object->progId));
        return {};
    }
    // An object that asks for the token of a started script gets the one
    // this host was started with, before the script touches it.
    const QByteArray token = qgetenv("QUILLON_SCRIPT_TOKEN");
    if (!token.isEmpty() && object->members.contains(QStringLiteral("trmsetscripttoken"))) {
        std::vector<platform::Variant> in = {platform::Variant::fromText(token.toStdString())};
        platform::Variant ignored;
        object->proxy->invoke(QStringLiteral("trmSetScriptToken"), in, &ignored, kCallTimeoutMs);
    }
    // The table is copied into a plain script object before the pointer is moved below. Each kind
    // goes over as a one-character string, since the prelude compares it with "p".
    QJSValue members = m_engine.newObject();
    for (auto it = object->members.cbegin(); it != object->members.cend(); ++it)
        members.setProperty(it.key(), QString(it.value()));
    // Appending comes first, so the new object's handle is the size minus one; the first object
    // gets 0.
    m_objects.push_back(std::move(object));
    return m_wrapper.call({QJSValue(int(m_objects.size() - 1)), members});
}

QJSValue CscriptHost::createObject(const QString& progId)
{
    auto o = std::make_unique<Object>();
    o->progId = progId;
    o->proxy = std::make_unique<platform::AutomationProxy>();
    QString error;
    if (!platform::createObject(progId, *o->proxy, kCreateTimeoutMs, QString(), &error)) {
        QJSValue e = m_engine.newErrorObject(QJSValue::GenericError,
                                             QStringLiteral("Could not create object named \"%1\": %2").arg(progId, error));
        m_engine.throwError(e);
        return {};
    }
    return wrap(std::move(o));
}

// Every access through a script proxy ends here. A property read passes an empty argument list, an
// assignment a list of one value, and a method call its own arguments.
QJSValue CscriptHost::invoke(int handle, const QString& name, const QJSValue& args)
{
    // releaseAll empties the list, so a handle kept past that point is out of range and ends in a
    // script error instead of a bad access.
    if (handle < 0 || handle >= int(m_objects.size()) || !m_objects[size_t(handle)]->proxy) {
        throwError(QStringLiteral("the object was released"));
        return {};
    }
    // The reference is to the heap object and not to the vector slot, so it stays valid when
    // wrapping a returned object makes the vector grow.
    Object& o = *m_objects[size_t(handle)];
    std::vector<platform::Variant> in;
    const int n = args.property(QStringLiteral("length")).toInt();
    for (int k = 0; k < n; ++k)
        in.push_back(toVariant(args.property(quint32(k))));
    platform::Variant result;
    std::string error;
    const platform::CallStatus st = o.proxy->invoke(name, in, &result, kCallTimeoutMs, &error);
    if (st != platform::CallStatus::Ok) {
        // A dispatch exception reads "<name> <code>:<text>"; the script sees
        // the text as the error's description and the code as its number.
        QString text = platform::fromCp932(error);
        // Stays 0 for failures other than a dispatch exception, and for exception text that does
        // not have the expected shape.
        int code = 0;
        if (st == platform::CallStatus::Exception) {
            // For "Open 12:No file" the space is at 4 and the colon at 7, giving code 12 and text
            // "No file". The colon is sought after the space, so later colons remain part of the
            // text.
            const int space = text.indexOf(QLatin1Char(' '));
            const int colon = text.indexOf(QLatin1Char(':'), space + 1);
            if (space >= 0 && colon > space) {
                code = text.mid(space + 1, colon - space - 1).toInt();
                text = text.mid(colon + 1);
            }
        }
        // The message carries the member name in front, which is what takeError reports if the
        // script does not catch it; description keeps the bare text for scripts that do.
        QJSValue e = m_engine.newErrorObject(QJSValue::GenericError, name + QStringLiteral(": ") + text);
        e.setProperty(QStringLiteral("number"), code);
        e.setProperty(QStringLiteral("description"), text);
        m_engine.throwError(e);
        return {};
    }
    switch (result.type) {
    case platform::Variant::I4:
    // Both integer types become script numbers, so a short of -1 reaches the script as -1 and not
    // as true.
    case platform::Variant::I2: return QJSValue(result.i);
    case platform::Variant::Text:
    case platform::Variant::Bytes: return QJSValue(platform::fromCp932(result.s));
    // The text of the result identifies the object within its server, and the new proxy attaches
    // to it under the parent's program name. Each such result gets a fresh handle, held until
    // releaseAll, even if the same object was returned before.
    case platform::Variant::Object: {
        auto sub = std::make_unique<Object>();
        sub->progId = o.progId;
        sub->proxy = std::make_unique<platform::AutomationProxy>();
        if (!sub->proxy->attach(o.progId, QString::fromStdString(result.s))) {
            throwError(QStringLiteral("the server of %1 is gone").arg(o.progId));
            return {};
        }
        return wrap(std::move(sub));
    }
    case platform::Variant::Empty: break;
    }
    return QJSValue(QJSValue::UndefinedValue);
}

void CscriptHost::echo(const QString& text)
{
    QTextStream out(stdout);
    out << text << '\n';
    out.flush();
}

void CscriptHost::sleep(int ms)
{
    // A negative value would turn into a huge unsigned wait, so zero and below return at once. The
    // wait blocks the thread the script runs on.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void CscriptHost::quit(int code)
{
    // Interrupting makes the running evaluation end with an error value. The flag lets run tell
    // this intended stop from a real failure, so it has to be tested before the error is.
    m_quit = true;
    m_exitCode = code;
    m_engine.setInterrupted(true);
}

// The engine counts lines from 1 and columns from 1 where it knows them; the
// host reports both from 0.
void CscriptHost::takeError(const QJSValue& error)
{
    m_failed = true;
    m_error = ScriptError();
    m_error.line = qMax(0, error.property(QStringLiteral("lineNumber")).toInt() - 1);
    const QJSValue column = error.property(QStringLiteral("columnNumber"));
    m_error.column = column.isNumber() ? qMax(0, column.toInt() - 1) : 0;
    // Errors raised by invoke carry this number; an ordinary JavaScript error has none and is
    // reported with code 0.
    const QJSValue number = error.property(QStringLiteral("number"));
    m_error.code = number.isNumber() ? number.toInt() : 0;
    m_error.source = error.property(QStringLiteral("name")).toString();
    m_error.description = error.property(QStringLiteral("message")).toString();
    if (m_error.description.isEmpty())
        m_error.description = error.toString();
}

// Returns 2 without a script argument, 1 for an unreadable or failed script, the code given to
// Quit, or else 0.
int CscriptHost::run()
{
    if (m_args.isEmpty()) {
        std::fprintf(stderr, "usage: quillonScript SCRIPT.js [/NAME:value ...] [argument ...]\n");
        return 2;
    }
    const QString path = QFileInfo(m_args.first()).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failed = true;
        m_error.description = QStringLiteral("cannot read the script: ") + file.errorString();
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(m_error.description));
        return 1;
    }
    const QString program = QString::fromUtf8(file.readAll());
    // The prelude evaluates to a function, which is called below with the host, the arguments and
    // the path. Its wrap result must be stored before the script runs, because every created
    // object goes through it.
    QJSValue setup = m_engine.evaluate(QString::fromLatin1(kPrelude));
    // The script's own path is left out, so indexes shift by one: for "a.js /X:1 b" the script
    // sees two arguments, the switch at 0 and "b" at 1.
    QJSValue all = m_engine.newArray(uint(m_args.size() - 1));
    for (int k = 1; k < m_args.size(); ++k)
        all.setProperty(quint32(k - 1), m_args[k]);
    QJSValue world = setup.call({m_engine.newQObject(this), all, QJSValue(path)});
    m_wrapper = world.property(QStringLiteral("wrap"));
    m_engine.globalObject().setProperty(QStringLiteral("WScript"), world.property(QStringLiteral("WScript")));
    m_engine.globalObject().setProperty(QStringLiteral("ActiveXObject"), world.property(QStringLiteral("ActiveXObject")));
    // The engine must not delete the host it was handed.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);

    const QJSValue result = m_engine.evaluate(program, path, 1);
    int code = 0;
    if (m_quit) {
        code = m_exitCode;
    } else if (result.isError()) {
        takeError(result);
        // One is added back so that the console message shows positions as an editor counts them,
        // while lastError keeps them from 0.
        std::fprintf(stderr, "%s(%d, %d) %s: %s\n", qPrintable(path), m_error.line + 1, m_error.column + 1,
                     qPrintable(m_error.source), qPrintable(m_error.description));
        code = 1;
    }
    // Released on success, failure and Quit alike, while the engine and the application object
    // still exist.
    releaseAll();
    return code;
}
