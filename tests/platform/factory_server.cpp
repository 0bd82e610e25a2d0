// A second process for the class-factory tests: "Test.Counter.1" makes numbered
// objects with a counter each; "Test.Refuse.1" refuses every creation.
#include "platform/automation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <map>
#include <memory>

using platform::DispatchCall;
using platform::ExportedObject;
using platform::Variant;

namespace {

int g_releases = 0;
bool g_automation = false;
std::map<int, std::shared_ptr<ExportedObject>> g_objects;

std::shared_ptr<ExportedObject> makeCounter()
{
    static int serial = 0;
    const int number = ++serial;
    auto count = std::make_shared<int>(0);
    auto table = std::make_shared<platform::DispatchTable>();
    table->add({1, "Number", "", [number](DispatchCall&) { return Variant::fromInt(number); }});
    table->add({2, "Bump", "", [count](DispatchCall&) { return Variant::fromInt(++*count); }});
    table->add({3, "Releases", "", [](DispatchCall&) { return Variant::fromInt(g_releases); }});
    table->add({4, "Automation", "", [](DispatchCall&) { return Variant::fromInt(g_automation ? 1 : 0); }});
    // Destroys the object in its own call without a release, as an owner that
    // closes its document does.
    table->add({5, "Drop", "", [number](DispatchCall&) {
                    g_objects.erase(number);
                    return Variant::fromInt(number);
                }});
    // Keeps the object after its release, as an owner whose document stays open does.
    auto kept = std::make_shared<bool>(false);
    table->add({6, "Keep", "", [kept](DispatchCall&) {
                    *kept = true;
                    return Variant();
                }});
    auto object = platform::exportObject(table);
    if (!object)
        return nullptr;
    object->onReleased([number, kept] {
        ++g_releases;
        if (!*kept)
            g_objects.erase(number);
    });
    g_objects[number] = object;
    return object;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_automation = app.arguments().contains(QStringLiteral("/Automation"));
    platform::ClassFactory counter(QStringLiteral("Test.Counter.1"), [](const QString&) { return makeCounter(); });
    platform::ClassFactory refuse(QStringLiteral("Test.Refuse.1"), [](const QString&) { return nullptr; });
    if (!refuse.publish() || !counter.publish())
        return 1;
    // Started on demand nobody stops us but the bus going away.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (!QDBusConnection::sessionBus().isConnected())
            app.quit();
    });
    poll.start(200);
    const int rc = app.exec();
    g_objects.clear();
    return rc;
}
