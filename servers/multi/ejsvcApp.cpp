// qlnej2M start-up: registration, and the one object of the process under the bus
// name of its ProgID and pid, served until its client lets go or dies.
#include "ejsvcDispatch.h"

#include "platform/automation.h"
#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// A server that no client has called within this time was started for nobody.
constexpr int kUnusedMs = 30000;

bool hasSwitch(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if ((argv[i][0] == '/' || argv[i][0] == '-') && strcasecmp(argv[i] + 1, name) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    if (hasSwitch(argc, argv, "UnregServer")) {
        const bool a = platform::unregisterServer(QStringLiteral(EJSVC_PROGID));
        const bool b = platform::unregisterServer(QStringLiteral(EJSVC_VERSIONLESS_PROGID));
        return a && b ? 0 : 1;
    }
    if (hasSwitch(argc, argv, "RegServer")) {
        const bool a = platform::registerServer(QStringLiteral(EJSVC_PROGID), QStringLiteral(EJSVC_CLSID), program);
        const bool b =
            platform::registerServer(QStringLiteral(EJSVC_VERSIONLESS_PROGID), QStringLiteral(EJSVC_CLSID), program);
        return a && b ? 0 : 1;
    }
    if (!QDBusConnection::sessionBus().isConnected())
        return 1;

    CEjsvc obj(platform::utf8ToCp932(program.toStdString()));
    platform::AutomationServer server(ploversrvTable(obj));
    server.addInterface(QString::fromLatin1(kEjsvcPath), ejsvcTable(obj));
    if (!server.publish(platform::instanceProgId(QStringLiteral(EJSVC_PROGID), getpid())))
        return 2;
    server.onDisconnected([] { QCoreApplication::quit(); });
    // The client letting go (its connection closed or gone) is the object's release.
    server.onCallerGone([](const QString& caller) {
        if (caller == ploversrvClient())
            QCoreApplication::quit();
    });
    QTimer::singleShot(kUnusedMs, [] {
        if (ploversrvClient().isEmpty())
            QCoreApplication::quit();
    });
    return app.exec();
}
