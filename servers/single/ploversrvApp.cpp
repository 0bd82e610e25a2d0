// qlnej2A start-up: registration, export of the automation object under its
// ProgID, and the small debug window when started by hand.
#include "ploversrvDoc.h"
#include "srvAsync.h"

#include "platform/automation.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/stdids.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QStatusBar>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

enum { ID_TEST = 32771, ID_GETENV = 32772 };

bool hasSwitch(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if ((argv[i][0] == '/' || argv[i][0] == '-') && strcasecmp(argv[i] + 1, name) == 0)
            return true;
    return false;
}

QString programPath() { return QCoreApplication::applicationFilePath(); }

// Frees the slots of clients whose connection left the bus or closed (a client
// process that died cannot end itself) as the server hears of it and, for a server
// started by automation, ends the process once no client has been there for 30 s.
void watchClients(platform::AutomationServer& server, bool byAutomation)
{
    server.onCallerGone([](const QString& caller) { EndClientsOf(caller.toStdString()); });
    if (!byAutomation)
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto idleSince = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [idleSince] {
        *idleSince = g_clients.count == 0 ? *idleSince + 1 : 0;
        if (*idleSince >= 30)
            QCoreApplication::quit();
    });
    timer->start(1000);
}

class CPloversrvView : public QPlainTextEdit {
public:
    CPloversrvView() { setLineWrapMode(QPlainTextEdit::WidgetWidth); setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); }

    // Debug command "test": sets the engine up once for client 1 and echoes the
    // view's text with a marker; no translation is requested.
    void OnTest()
    {
        static bool ready = false;
        if (!ready) {
            if (TS_init("D:\\PLOVER") < 0) {
                MessageBoxA(nullptr, "TS_init error!", "qlnej2A", MB_OK);
                return;
            }
            TS_lock(1);
            TS_unlock();
            if (TS_setdicname(1, "\tS") < 0) {
                MessageBoxA(nullptr, "TS_setdicname error!", "qlnej2A", MB_OK);
                return;
            }
            if (TS_setmode(1, "WPIK/0000000000000000000000060") < 0) {
                MessageBoxA(nullptr, "TS_setmode error!", "qlnej2A", MB_OK);
                return;
            }
            ready = true;
        }
        std::string result(SRV_BUFFER_BYTES, '\0');
        const QString text = toPlainText();
        if (!text.isEmpty()) {
            g_clients.lastActivity = srvTick();
            insertPlainText(text + QStringLiteral("------") + QString::fromLatin1(result.c_str()));
        }
    }
};

class CMainFrame : public QMainWindow {
public:
    CMainFrame()
    {
        setWindowTitle(QStringLiteral("PC-KelmoEJ"));
        m_view = new CPloversrvView;
        setCentralWidget(m_view);
        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
        menuBar()->addMenu(QStringLiteral("&Edit"));
        menuBar()->addMenu(QStringLiteral("&View"));
        QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
        QAction* about = help->addAction(platform::fromCp932(platform::utf8ToCp932("バージョン情報(ploversrv)")));
        about->setData(ID_APP_ABOUT);
        connect(about, &QAction::triggered, this, [this] {
            QMessageBox::about(this, platform::fromCp932(platform::utf8ToCp932("ﾊﾞｰｼﾞｮﾝ情報(ploversrv)")),
                               QStringLiteral("ploversrv Version 1.0"));
        });
        QAction* test = menuBar()->addAction(QStringLiteral("test"));
        test->setData(ID_TEST);
        connect(test, &QAction::triggered, this, [this] { m_view->OnTest(); });
        QAction* getenv = menuBar()->addAction(QStringLiteral("getenv"));
        getenv->setData(ID_GETENV);
        for (const char* pane : {"", "KANA", "CAP", "NUM", "SCRL"})
            statusBar()->addPermanentWidget(new QLabel(QString::fromLatin1(pane)));
    }

private:
    CPloversrvView* m_view;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool byAutomation = hasSwitch(argc, argv, "Embedding") || hasSwitch(argc, argv, "Automation");
    const bool regOnly = hasSwitch(argc, argv, "Regserver");
    const bool unregOnly = hasSwitch(argc, argv, "Unregserver");
    std::unique_ptr<QCoreApplication> app;
    if (byAutomation || regOnly || unregOnly)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    platform::setInteractive(!byAutomation && !regOnly && !unregOnly);

    if (unregOnly)
        return platform::unregisterServer(QStringLiteral(PLOVERSRV_PROGID)) ? 0 : 1;
    if (!byAutomation) {
        // A start by hand updates the registration; "/Regserver" does only that.
        platform::registerServer(QStringLiteral(PLOVERSRV_PROGID), QStringLiteral(PLOVERSRV_CLSID), programPath());
        if (regOnly)
            return 0;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        MessageBoxA(nullptr, platform::utf8ToCp932("OLE の初期化に失敗しました。OLE ﾗｲﾌﾞﾗﾘが正しいﾊﾞｰｼﾞｮﾝのものか確認してください。").c_str(),
                    "PC-KelmoEJ", MB_OK);
        return 1;
    }

    CPloversrvDoc doc;
    platform::AutomationServer server(CPloversrvDoc::dispatchTable());
    QString error;
    // The bus name stands for the running object: further clients attach to it.
    if (!server.publish(QStringLiteral(PLOVERSRV_PROGID), &error) && byAutomation)
        return 2;
    server.onDisconnected([] { QCoreApplication::quit(); });
    watchClients(server, byAutomation);

    std::unique_ptr<CMainFrame> frame;
    if (!byAutomation) {
        frame = std::make_unique<CMainFrame>();
        frame->resize(480, 320);
        frame->show();
    }
    return app->exec();
}
