// Automation on QtDBus: variants on the wire, dispatch tables and their calls.
// Arguments travel as "av": i (long), n (short), s (text, converted from CP932 at
// this boundary), ay (byte string), o (an object of the answering process) and
// y 0 (empty).
#include "platform/automation_wire.h"

#include "platform/codepage.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace platform {

// Carries automation calls over QtDBus: it turns Variants into bus values and back, and runs calls
// against a DispatchTable. dispatchMessage finds the method by number or name, decodes the
// arguments with listFromWire, has checkArguments hold them against the method's parameter letters
// and then runs the handler. The answer holds the result and the argument list as it stands after
// the handler; a DispatchException on the way becomes an error reply instead. toWire and fromWire
// must stay in step, since both ends of a call depend on them. publishNamed puts an object on the
// session bus under a name that busNameOf derives.
QVariant toWire(const Variant& v)
{
    switch (v.type) {
    case Variant::I4: return QVariant::fromValue<int>(v.i);
    case Variant::I2: return QVariant::fromValue<short>(short(v.i));
    case Variant::Text: return QVariant(fromCp932(v.s));
    // The size is passed along so that zero bytes inside the string survive.
    case Variant::Bytes: return QVariant(QByteArray(v.s.data(), qsizetype(v.s.size())));
    case Variant::Object: return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(v.s)));
    case Variant::Empty: break;
    }
    // A byte 0 stands for the empty value. fromWire has no case for a byte, so its default turns
    // it back into an empty Variant.
    return QVariant::fromValue<uchar>(0);
}

Variant fromWire(QVariant q)
{
    // One layer of QDBusVariant is taken off, so the switch sees the type inside.
    if (q.canConvert<QDBusVariant>() && q.userType() == qMetaTypeId<QDBusVariant>())
        q = q.value<QDBusVariant>().variant();
    switch (q.userType()) {
    case QMetaType::Int: return Variant::fromInt(q.toInt());
    // Keeps the 32 bits and reads them as signed: 4294967295 becomes -1.
    case QMetaType::UInt: return Variant::fromInt(int32_t(q.toUInt()));
    case QMetaType::Short: return Variant::fromShort(q.value<short>());
    case QMetaType::QString: return Variant::fromText(toCp932(q.toString()));
    case QMetaType::QByteArray: {
        QByteArray b = q.toByteArray();
        return Variant::fromBytes(std::string(b.constData(), size_t(b.size())));
    }
    // The object path's type id is found at run time and so cannot be a case label. A type not
    // known here becomes an empty Variant, not an error.
    default:
        if (q.userType() == qMetaTypeId<QDBusObjectPath>())
            return Variant::fromObject(q.value<QDBusObjectPath>().path());
        return Variant();
    }
}

QVariantList listToWire(const std::vector<Variant>& args)
{
    QVariantList out;
    for (const Variant& v : args)
        out << toWire(v);
    return out;
}

std::vector<Variant> listFromWire(const QVariant& q)
{
    // The array may arrive still packed in a QDBusArgument, which has to be streamed out, or as a
    // finished list. A value that is no list gives no arguments.
    QVariantList list;
    if (q.userType() == qMetaTypeId<QDBusArgument>())
        qvariant_cast<QDBusArgument>(q) >> list;
    else
        list = q.toList();
    std::vector<Variant> out;
    for (const QVariant& v : list)
        out.push_back(fromWire(v));
    return out;
}

// The interface of a dispatch table; extra is inserted before its end.
QString introspectTable(const DispatchTable& table, const QString& extra)
{
    QString xml = QStringLiteral("<interface name=\"%1\">"
                                 "<method name=\"Invoke\"><arg type=\"i\" direction=\"in\"/>"
                                 "<arg type=\"av\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/>"
                                 "<arg type=\"av\" direction=\"out\"/></method>"
                                 "<method name=\"GetIDsOfNames\"><arg type=\"s\" direction=\"in\"/>"
                                 "<arg type=\"i\" direction=\"out\"/></method>")
                      .arg(kInterface);
    // A script host reads a property on access and calls a method: the
    // annotation tells it which a name is.
    for (const DispatchMethod& m : table.methods())
        xml += QStringLiteral("<method name=\"%1\"><arg type=\"av\" direction=\"in\"/>"
                              "<arg type=\"v\" direction=\"out\"/><arg type=\"av\" direction=\"out\"/>%2</method>")
                   .arg(QString::fromLatin1(m.name),
                        m.params[0] == '=' ? QStringLiteral("<annotation name=\"org.quillon.Automation.Property\" "
                                                            "value=\"true\"/>")
                                           : QString());
    // Method names and extra go in unescaped, so extra has to be whole, valid XML elements.
    return xml + extra + QStringLiteral("</interface>");
}

QDBusMessage exceptionReply(const QDBusMessage& call, const DispatchException& e)
{
    // The code stands in decimal before the first colon, so the text may hold colons of its own:
    // code 5 with "Name: failed" travels as "5:Name: failed".
    return call.createErrorReply(QString::fromLatin1(kExceptionError),
                                 QStringLiteral("%1:%2").arg(e.code()).arg(fromCp932(e.what())));
}

// Invoke, GetIDsOfNames and the methods by name on table; always answers.
void dispatchMessage(const DispatchTable& table, const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QVariantList in = message.arguments();
    if (member == QLatin1String("GetIDsOfNames")) {
        const DispatchMethod* m = in.size() == 1 ? table.find(in[0].toString()) : nullptr;
        // value(0) also works for a call without arguments, where in[0] would be out of range.
        if (!m)
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, in.value(0).toString()));
        else
            connection.send(message.createReply(QVariant(m->dispid)));
        return;
    }
    // Stays null for an unknown name or number and for a wrong count of bus arguments; these cases
    // share the UnknownMethod reply below.
    const DispatchMethod* m = nullptr;
    std::vector<Variant> args;
    if (member == QLatin1String("Invoke") && in.size() == 2) {
        m = table.find(in[0].toInt());
        args = listFromWire(in[1]);
    } else if (in.size() == 1) {
        m = table.find(member);
        args = listFromWire(in[0]);
    }
    if (!m) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        return;
    }
    // The argument check is inside the try, so a mismatch reaches the caller just as a handler's
    // own DispatchException does. Exceptions of other types are not caught here.
    try {
        checkArguments(*m, args);
        // A direct connection has no bus name: the connection's own name stands for it.
        DispatchCall call{args, message.service().isEmpty() ? connection.name() : message.service()};
        Variant result = m->handler(call);
        // The handler has already run: a caller that wants no reply still gets the call's effect.
        if (!message.isReplyRequired())
            return;
        QDBusMessage reply = message.createReply();
        // The QDBusVariant wrapper makes the result travel as "v", as introspectTable declares it,
        // whatever type it holds.
        reply << QVariant::fromValue(QDBusVariant(toWire(result))) << listToWire(args);
        connection.send(reply);
    } catch (const DispatchException& e) {
        connection.send(exceptionReply(message, e));
    }
}

// The pointer leads into the table's own list, so it is good only as long as that list stands
// unchanged. Of entries with the same number the first wins.
const DispatchMethod* DispatchTable::find(int dispid) const
{
    for (const DispatchMethod& m : m_methods)
        if (m.dispid == dispid)
            return &m;
    return nullptr;
}

// Case does not count: "getvalue" finds "GetValue".
const DispatchMethod* DispatchTable::find(const QString& name) const
{
    for (const DispatchMethod& m : m_methods)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

// In params one letter stands for one argument, and a leading '=' marks a property. With "=l" an
// empty list is a read and passes, while one argument is a write checked against "l"; with "="
// alone a write is refused.
void checkArguments(const DispatchMethod& m, const std::vector<Variant>& args)
{
    std::string p = m.params;
    if (!p.empty() && p[0] == '=') {
        if (args.empty())
            return;
        if (p.size() == 1)
            throw DispatchException(CTL_E_SETNOTSUPPORTED, std::string(m.name) + ": read-only property");
        p.erase(0, 1);
    }
    if (p.size() != args.size())
        throw DispatchException(DISP_E_BADPARAMCOUNT, std::string(m.name) + ": wrong number of arguments");
    // Either integer width passes for 'l', 'L' and 'S'. Text and bytes stand in for one another,
    // but an empty value passes for 's' and not for 'B'. An unlisted letter leaves ok false. The
    // message counts arguments from 1.
    for (size_t k = 0; k < p.size(); ++k) {
        const Variant::Type t = args[k].type;
        bool ok = false;
        switch (p[k]) {
        case 'l': case 'L': ok = t == Variant::I4 || t == Variant::I2; break;
        case 'S': ok = t == Variant::I2 || t == Variant::I4; break;
        case 's': ok = t == Variant::Text || t == Variant::Bytes || t == Variant::Empty; break;
        case 'B': ok = t == Variant::Bytes || t == Variant::Text; break;
        }
        if (!ok)
            throw DispatchException(DISP_E_TYPEMISMATCH, std::string(m.name) + ": argument " + std::to_string(k + 1));
    }
}

// Makes a valid bus name: "My-App.Document.1" becomes "My_App.Document._1", because a part may not
// begin with a digit, and "Kit" becomes "quillon.Kit", because a name needs two parts. Different
// ProgIDs can meet in one name, as "A-B.C" and "A_B.C" do.
QString busNameOf(const QString& progId)
{
    QStringList parts = progId.split(QLatin1Char('.'));
    for (QString& p : parts) {
        for (QChar& c : p)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
                c = QLatin1Char('_');
        if (p.isEmpty() || !p[0].isLetter())
            p.prepend(QLatin1Char('_'));
    }
    if (parts.size() < 2)
        parts.prepend(QStringLiteral("quillon"));
    return parts.join(QLatin1Char('.'));
}

bool publishNamed(const QString& path, QDBusVirtualObject* object, const QString& progId, QString* error)
{
    auto fail = [error](const char* text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail("no session bus");
    if (!bus.registerVirtualObject(path, object, QDBusConnection::SingleNode))
        return fail("object path taken");
    // Without DontQueueService the bus would put this process in line for a taken name instead of
    // refusing at once.
    auto reply = bus.interface()->registerService(busNameOf(progId), QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        // Frees the path again, or a later attempt would fail with "object path taken".
        bus.unregisterObject(path);
        return fail("bus name owned by another process");
    }
    return true;
}

}  // namespace platform
