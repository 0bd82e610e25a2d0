// The staged quillon program as a process: it starts offscreen, ends on
// SIGTERM or SIGINT having written its settings, hands its files to a running
// workbench, and ends by itself when its start fails. Every test has its own
// session bus, so tests running at once never see each other's workbench.
#include "platform/automation.h"
#include "platform/instance.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "processGroup.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The bound on each single wait, not on a whole test. Waits return as soon as their condition
// holds, so only a failing one uses it up.
const int kLimitMs = 15000;

// Each test gets a private bus from SetUp and launches workbenches through start(), which keeps
// them in m_children for TearDown. A test follows a workbench by polling its trace file, since the
// processes share no memory.
class Workbench : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = QDir::homePath();
        QDir().mkpath(m_home + "/run");
        // The XDG base directory rules want a runtime folder that its owner alone can enter, hence
        // mode 0700.
        QFile::setPermissions(m_home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_bus.setProgram("dbus-daemon");
        // --nofork keeps the daemon our direct child, so that m_bus.kill() reaches it.
        // --print-address=1 sends its address to standard output, where readLine() picks it up.
        m_bus.setArguments({"--session", "--nofork", "--print-address=1"});
        m_bus.start();
        ASSERT_TRUE(m_bus.waitForStarted(kLimitMs));
        ASSERT_TRUE(m_bus.waitForReadyRead(kLimitMs));
        // The printed line ends in a newline, which must not become part of the address handed to
        // the children.
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
        // This process's own bus calls (class factories) go to the same bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    void TearDown() override
    {
        // Workbenches started for a client are not our children.
        if (QDBusConnection::sessionBus().isConnected())
            for (const char* progId : {"Quillon.App.2", "Quillon.DocEJ.2", "Quillon.DocJE.2"}) {
                auto* bus = QDBusConnection::sessionBus().interface();
                // The daemon is asked which process owns the name. When nobody owns it, the reply
                // is an error and isValid() is false, so that class is skipped.
                const auto pid = bus->servicePid(platform::busNameOf(progId));
                // The check for more than 0 matters: kill() with pid 0 would signal the test's own
                // process group.
                if (pid.isValid() && pid.value() > 0)
                    ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
            }
        for (auto& p : m_children)
            killGroup(*p, kLimitMs);
        // The daemon goes last because the servicePid() lookups above need it to answer.
        m_bus.kill();
        m_bus.waitForFinished(kLimitMs);
    }

    // Each process gets its own trace folder under `state`.
    QProcess* start(const QStringList& args, const QString& state, const QString& failStep = QString(),
                    const QString& cwd = QString(),
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        // The returned pointer is borrowed: m_children owns the process and keeps it until the
        // fixture goes. Growth of the vector moves the unique_ptrs, not the QProcess objects, so
        // earlier pointers stay valid.
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The address is read at each call, so a test that replaces m_address sends its later
        // starts to another bus.
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        env.insert("XDG_STATE_HOME", m_home + "/" + state);
        // The runtime folder and the home are common to all processes of a test; only the state
        // folder, and with it the trace, differs.
        env.insert("XDG_RUNTIME_DIR", m_home + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUILLON_NONINTERACTIVE", m_interactive ? "0" : "1");
        // A value inherited from the surrounding shell would make ordinary starts fail, so it is
        // dropped before the case's own step is put in.
        env.remove("QUILLON_FAIL_STEP");
        if (!failStep.isEmpty())
            env.insert("QUILLON_FAIL_STEP", failStep);
        p->setProcessEnvironment(env);
        // With the default mode the child's error output goes straight to the test's own. A test
        // that wants to read it must pass SeparateChannels.
        p->setProcessChannelMode(channels);
        if (!cwd.isEmpty())
            p->setWorkingDirectory(cwd);
        startInOwnGroup(*p);
        p->start(QUILLON_STAGE_DIR "/bin/quillon", args);
        // A fatal assertion needs a function returning void, so a failed launch is only recorded
        // here and the pointer is still returned.
        EXPECT_TRUE(p->waitForStarted(kLimitMs));
        m_children.push_back(std::move(p));
        return m_children.back().get();
    }

    // The whole file is read afresh each time. A file that does not exist yet gives an empty
    // array, which lets callers poll before the process has written anything; it also means that a
    // check for absent text passes on an absent trace.
    QByteArray trace(const QString& state)
    {
        QFile f(m_home + "/" + state + "/quillon/trace.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Looks for the text anywhere in the trace, so a line written before the call counts too.
    // Callers end a path with "\n" when it must match whole: "/docs/a.txt\n" does not match a line
    // that goes on after ".txt".
    bool waitForTrace(const QString& state, const std::string& text, QProcess* p)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kLimitMs) {
            if (trace(state).contains(QByteArray::fromStdString(text)))
                return true;
            // The text may have been written between the read above and the end of the process, so
            // an ended process gets one last read before the answer is no.
            if (p->state() == QProcess::NotRunning)
                return trace(state).contains(QByteArray::fromStdString(text));
            QThread::msleep(20);
        }
        return false;
    }

    // Failures come back as marker strings, so a comparison fails with a readable reason. The
    // number is written only for a REG_DWORD value; in the other cases the caller's variable keeps
    // what it held.
    static std::string registryValue(const char* key, const char* name, DWORD* number = nullptr)
    {
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return "<no key>";
        // The zeroed buffer terminates a shorter string even if it was stored without its null. A
        // value over 512 bytes makes the query fail and is reported as "<no value>".
        BYTE buf[512] = {};
        DWORD size = sizeof buf, type = 0;
        const LSTATUS rc = RegQueryValueExA(h, name, nullptr, &type, buf, &size);
        RegCloseKey(h);
        if (rc != ERROR_SUCCESS)
            return "<no value>";
        if (type == REG_DWORD && number)
            std::memcpy(number, buf, sizeof(DWORD));
        return type == REG_SZ ? std::string(reinterpret_cast<char*>(buf)) : std::string("<dword>");
    }

    // Whether started workbenches show their boxes and dialogs and wait for them.
    bool m_interactive = false;
    QString m_home;
    // Read by start() for each child; EndsWhenItsBusGoesAndStopsNoStartOnTheNextBus replaces it to
    // move on to a new bus.
    QString m_address;
    QProcess m_bus;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

class WorkbenchSignal : public Workbench, public ::testing::WithParamInterface<int> {};

TEST_P(WorkbenchSignal, StartsOffscreenAndExitsZeroHavingWrittenItsSettings)
{
    QProcess* p = start({}, "s1");
    // The signal waits for the end of start-up, so the test measures the close of a running
    // workbench and not of a half-started one.
    ASSERT_TRUE(waitForTrace("s1", "CveltoApp::InitInstance() End", p));
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), GetParam()), 0);
    ASSERT_TRUE(p->waitForFinished(kLimitMs));
    // The default action of either signal would kill the process and show up as CrashExit. A
    // normal exit proves that the workbench handled the signal and left by itself.
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    // The close went the way of the close command: the frame was destroyed.
    EXPECT_TRUE(trace("s1").contains("CveltoMainFrame::OnDestroy()"));
    const std::string placement = registryValue("Software\\Maravel\\QuillonV2\\FRAME", "Placement");
    // Nine commas mean ten fields. The markers for a missing key or value contain no comma, so
    // they fail here as well, and the message shows them.
    EXPECT_EQ(std::count(placement.begin(), placement.end(), ','), 9) << placement;
    // The sections of the frame's destruction and of the parameters' end.
    for (const char* section : {"SYSTEM", "FRAME", "FILE", "TEXT_RENDERING", "SHARED_FILES_ENV", "YOUGO_ENV",
                                "FONT", "COLOR", "EDITOR", "WEBSRCH", "BOOKMARK_ENV", "PRINT"}) {
        // Starts as null so that the close below is skipped when the open failed, and the loop can
        // go on to report the other sections.
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\Maravel\\QuillonV2\\" + std::string(section)).c_str(),
                               0, KEY_READ, &h),
                  ERROR_SUCCESS)
            << section;
        if (h)
            RegCloseKey(h);
    }
    // The user folder tree under the fresh home (its documents folder, else the home).
    QString user;
    // Whichever of the two places holds the tree is taken; with both present, the later one,
    // directly under the home, wins.
    for (const QString& home : {m_home + "/Documents", m_home})
        if (QFileInfo(home + "/Maravel/Quillon/ej").isDir())
            user = home + "/Maravel/Quillon/";
    // Fatal because an empty prefix would turn the checks below into paths relative to the test's
    // working folder.
    ASSERT_FALSE(user.isEmpty());
    for (const char* sub : {"ej/style", "je/style", "common", "dic", "work", "netshare"})
        EXPECT_TRUE(QFileInfo(user + sub).isDir()) << sub;
}

INSTANTIATE_TEST_SUITE_P(Signals, WorkbenchSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& i) {
                             // The text becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores.
                             return std::string(i.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// A signal while a modal dialog or box waits for its answer: the dialog ends
// as cancelled and the workbench closes as on its close command, with no crash
// and no temporary copy of a file left behind.
struct ModalCase {
    // Used as the test's name suffix, so it must be unique among the cases and hold no spaces or
    // punctuation.
    const char* name;
    // The command over the bus that opens the modal window, given the home.
    QString (*command)(const QString& home);
    // The trace line written as it opens.
    std::string (*opened)(const QString& home);
};

// Without this googletest would print the struct as raw bytes, which are pointers here and can
// change between runs. It has to stay in the namespace of ModalCase to be found.
void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

class WorkbenchSignalDuringDialog : public Workbench, public ::testing::WithParamInterface<ModalCase> {};

// The command is sent without waiting, the trace shows that the window is opening, and only then
// does SIGTERM arrive. A blocking call would deadlock the test, since only the signal ends the
// dialog.
TEST_P(WorkbenchSignalDuringDialog, EndsTheDialogAndClosesCleanly)
{
    QDir().mkpath(m_home + "/docs");
    QFile doc(m_home + "/docs/plain.txt");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    // UTF-8 written byte by byte: c3 a9 is é, c2 a0 a no-break space, e2 80 9c and e2 80 9d the
    // curly quotes. A \x escape swallows all hex digits after it, so the character following each
    // sequence must not be one.
    doc.write("The caf\xc3\xa9\xc2\xa0opens at \xe2\x80\x9cnine\xe2\x80\x9d.\nIt closes at six.\n");
    doc.close();
    // Must be set before start(), which turns it into the child's environment; a running process
    // would not see the change.
    m_interactive = true;
    QProcess* p = start({}, "m");
    ASSERT_TRUE(waitForTrace("m", "CveltoApp::InitInstance() End", p));
    // A connection of its own, by address and name, independent of the process-wide session bus
    // that TearDown uses.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, "quillon-test-modal");
    ASSERT_TRUE(bus.isConnected());
    QDBusMessage m = QDBusMessage::createMethodCall(
        QString::fromStdString(platform::SingleInstance::busName("QuillonV2")), "/instance", "org.quillon.Instance",
        "DdeExecute");
    m << GetParam().command(m_home);
    // The answer comes only once the dialog has gone.
    bus.asyncCall(m, kLimitMs);
    ASSERT_TRUE(waitForTrace("m", GetParam().opened(m_home), p));
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGTERM), 0);
    ASSERT_TRUE(p->waitForFinished(kLimitMs));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    // The count of 1 proves that a modal window was really open when the signal came, so the case
    // did not pass by closing an idle workbench.
    EXPECT_TRUE(trace("m").contains("CveltoApp::onTerminate() modal dialogs ended=1"));
    EXPECT_TRUE(trace("m").contains("CveltoMainFrame::OnDestroy()"));
    const std::string placement = registryValue("Software\\Maravel\\QuillonV2\\FRAME", "Placement");
    EXPECT_EQ(std::count(placement.begin(), placement.end(), ','), 9) << placement;
    QStringList left;
    // Searches the whole home, subfolders and hidden files included, because a temporary copy is
    // recognised only by its name starting with "$$".
    QDirIterator it(m_home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString f = it.next(); QFileInfo(f).fileName().startsWith("$$"))
            left << f;
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    // Qt keeps connections by name and would return this one again to a later connectToBus() with
    // the same name, whatever address it asks for.
    QDBusConnection::disconnectFromBus("quillon-test-modal");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WorkbenchSignalDuringDialog,
    ::testing::Values(
        // A text file to import: its kind-and-direction dialog.
        ModalCase{"ImportDialog", [](const QString& home) { return "[open(\"" + home + "/docs/plain.txt\")]"; },
                  [](const QString& home) {
                      // The newline ends the match at the end of the path.
                      return "CveltoApp::OpenDocumentFile() " + (home + "/docs/plain.txt").toStdString() + "\n";
                  }},
        // A command it does not know: the error box.
        ModalCase{"MessageBox", [](const QString&) { return QString("[frobnicate()]"); },
                  [](const QString&) { return std::string("CveltoApp::DoMessageBox() "); }},
        // A file that is not there: the box belongs to the document window,
        // which the close destroys.
        ModalCase{"DocumentWindowsBox",
                  [](const QString& home) { return "[open(\"" + home + "/docs/missing.edh\")]"; },
                  [](const QString& home) {
                      return "CveltoApp::OpenDocumentFile() " + (home + "/docs/missing.edh").toStdString() + "\n";
                  }}),
    [](const ::testing::TestParamInfo<ModalCase>& i) { return std::string(i.param.name); });

TEST_F(Workbench, SecondStartHandsItsFileToTheFirstAndExits)
{
    QDir().mkpath(m_home + "/docs");
    QFile doc(m_home + "/docs/a.txt");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("text\n");
    doc.close();

    QProcess* first = start({}, "first");
    ASSERT_TRUE(waitForTrace("first", "CveltoApp::InitInstance() End", first));
    // A relative name, from another working folder than the first's.
    QProcess* second = start({"a.txt"}, "second", QString(), m_home + "/docs");
    ASSERT_TRUE(second->waitForFinished(kLimitMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(trace("second").contains("CveltoApp::InitInstance() 既に起動しているため、起動を中止する"));
    EXPECT_FALSE(trace("second").contains("CveltoApp::OpenDocumentFile()"));

    // The full path in the first workbench's trace shows that the relative name was resolved
    // against the second one's working folder before it was handed over.
    const std::string opened = "CveltoApp::OpenDocumentFile() " + (m_home + "/docs/a.txt").toStdString() + "\n";
    EXPECT_TRUE(waitForTrace("first", opened, first));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// The session ends under a running workbench: it ends by itself within 2 s,
// and its lock, which belonged to that bus, stops no start on the next bus, even
// while the old workbench lingers (stopped here so that it cannot end first).
TEST_F(Workbench, EndsWhenItsBusGoesAndStopsNoStartOnTheNextBus)
{
    QProcess* first = start({}, "old");
    ASSERT_TRUE(waitForTrace("old", "CveltoApp::InitInstance() End", first));
    // The daemon is killed outright, so the workbench gets no request to close and has to notice
    // the lost connection. The clock starts right after.
    m_bus.kill();
    QElapsedTimer t;
    t.start();
    // It ends within 2 s, as on SIGTERM, settings written and synced.
    ASSERT_TRUE(waitForTrace("old", "CveltoApp::onTerminate() signal=0", first));
    ASSERT_TRUE(first->waitForFinished(kLimitMs));
    // The waits above would allow far longer than the promised 2 s, so the elapsed time is checked
    // on its own.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(first->exitCode(), 0);

    // TearDown knows only m_bus, so the daemons started here have to be ended by the loop at the
    // end of the test.
    std::vector<std::unique_ptr<QProcess>> buses;
    // Starts a further daemon and points m_address at it. Workbenches already running keep the
    // address they were started with.
    auto newBus = [&] {
        buses.push_back(std::make_unique<QProcess>());
        QProcess& bus = *buses.back();
        bus.setProgram("dbus-daemon");
        bus.setArguments({"--session", "--nofork", "--print-address=1"});
        bus.start();
        EXPECT_TRUE(bus.waitForStarted(kLimitMs));
        EXPECT_TRUE(bus.waitForReadyRead(kLimitMs));
        m_address = QString::fromUtf8(bus.readLine()).trimmed();
    };
    newBus();
    QProcess* lingering = start({}, "lingering");
    ASSERT_TRUE(waitForTrace("lingering", "CveltoApp::InitInstance() End", lingering));
    ::kill(static_cast<pid_t>(lingering->processId()), SIGSTOP);
    // The bus goes while its workbench is stopped and cannot react. That leaves a live process,
    // still holding what it locked, when the next one starts.
    buses.back()->kill();
    buses.back()->waitForFinished(kLimitMs);
    newBus();
    QProcess* next = start({}, "next");
    EXPECT_TRUE(waitForTrace("next", "CveltoApp::InitInstance() End", next));
    // Having reached the end of InitInstance() is not enough: the trace must also lack the line a
    // start writes when it gives way to a running workbench.
    EXPECT_FALSE(trace("next").contains("CveltoApp::InitInstance() 既に起動しているため、起動を中止する"));
    ::kill(static_cast<pid_t>(next->processId()), SIGTERM);
    EXPECT_TRUE(next->waitForFinished(kLimitMs));
    // Let go, the lingering one finds its bus gone and ends as well.
    ::kill(static_cast<pid_t>(lingering->processId()), SIGCONT);
    EXPECT_TRUE(lingering->waitForFinished(kLimitMs));
    for (auto& bus : buses) {
        bus->kill();
        bus->waitForFinished(kLimitMs);
    }
}

// A start that finds a live workbench says so on its console.
TEST_F(Workbench, ASecondStartSaysThatAWorkbenchRuns)
{
    QProcess* first = start({}, "first");
    ASSERT_TRUE(waitForTrace("first", "CveltoApp::InitInstance() End", first));
    // Separate channels keep the error output in the QProcess for readAllStandardError(); the
    // default would pass it on and leave nothing to read.
    QProcess* second = start({}, "second", QString(), QString(), QProcess::SeparateChannels);
    ASSERT_TRUE(second->waitForFinished(kLimitMs));
    EXPECT_EQ(second->exitCode(), 0);
    const QString said = QString::fromUtf8(second->readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("既に起動しているワークベンチに引き渡しました"))) << said.toStdString();
}

// One start-up step made to fail: its name goes into QUILLON_FAIL_STEP and also names the test,
// and the text is the message the user should get.
struct FailCase {
    const char* step;
    const char* text;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.step; }

class WorkbenchFailure : public Workbench, public ::testing::WithParamInterface<FailCase> {};

TEST_P(WorkbenchFailure, EndsByItselfShowingTheText)
{
    QProcess* p = start({}, "f", GetParam().step);
    // No signal is sent. The workbench runs non-interactively, so its error box does not hold it
    // up and it has to end alone.
    ASSERT_TRUE(p->waitForFinished(kLimitMs)) << "still running after a failed start";
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1);
    // The same text is looked for twice: as the stored start-up error at exit and as the message
    // box shown to the user.
    const std::string line = std::string("CveltoApp::ExitInstance() m_strInitErrMsg=") + GetParam().text;
    EXPECT_TRUE(trace("f").contains(QByteArray::fromStdString(line)));
    EXPECT_TRUE(trace("f").contains(QByteArray::fromStdString(std::string("CveltoApp::DoMessageBox() ") + GetParam().text)));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WorkbenchFailure,
    ::testing::Values(FailCase{"engine", "翻訳エンジンモジュールの初期処理に失敗しました。"},
                      FailCase{"trmLoad", "翻訳メモリＤＬＬのロードに失敗しました。"},
                      FailCase{"decoder", "文法テーブルファイルが読み込めません。(拡張子 gtb)"},
                      FailCase{"mainFrame", "メインフレームのロードに失敗しました。"}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.step); });

// The order matters: removal proves something only after the first run has written the three
// classes. Both runs must end without a signal.
TEST_F(Workbench, RegistrationSwitchesWriteOrRemoveTheClassesAndEnd)
{
    QProcess* reg = start({"/Regserver"}, "r");
    ASSERT_TRUE(reg->waitForFinished(kLimitMs));
    EXPECT_EQ(reg->exitCode(), 0);
    for (const char* progId : {"Quillon.App.2", "Quillon.DocEJ.2", "Quillon.DocJE.2"})
        EXPECT_TRUE(platform::registeredServer(progId).endsWith("/bin/quillon")) << progId;

    QProcess* unreg = start({"/Unregserver"}, "u");
    ASSERT_TRUE(unreg->waitForFinished(kLimitMs));
    EXPECT_EQ(unreg->exitCode(), 0);
    for (const char* progId : {"Quillon.App.2", "Quillon.DocEJ.2", "Quillon.DocJE.2"})
        EXPECT_TRUE(platform::registeredServer(progId).isEmpty()) << progId;
}

TEST_F(Workbench, AutomationStartKeepsTheStoredBackupInterval)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maravel\\QuillonV2\\FILE", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // 25 is stored before the start, so that the run has a user's setting it could overwrite.
    const DWORD stored = 25;
    ASSERT_EQ(RegSetValueExA(h, "BackupInterval", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), 4),
              ERROR_SUCCESS);
    RegCloseKey(h);

    QProcess* p = start({"/Automation"}, "a");
    ASSERT_TRUE(waitForTrace("a", "CveltoApp::InitInstance() End", p));
    EXPECT_TRUE(trace("a").contains("m_bRunEmbedded=0,m_bRunAutomated=1"));
    ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(kLimitMs));
    EXPECT_EQ(p->exitCode(), 0);
    // Starts at 0, which registryValue() leaves alone when the value is missing, so a lost setting
    // fails the comparison with 25. It is read after the exit because closing writes settings too.
    DWORD value = 0;
    registryValue("Software\\Maravel\\QuillonV2\\FILE", "BackupInterval", &value);
    EXPECT_EQ(value, 25u);
}

// An absolute path starts with a slash just like /Automation or /Regserver, so the start has to
// tell them apart. The traced file count of 1 shows it was taken as a file.
TEST_F(Workbench, AbsolutePathOnTheCommandLineIsAFileNotASwitch)
{
    const QString path = m_home + "/abs.txt";
    QFile doc(path);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    QProcess* p = start({path}, "c");
    ASSERT_TRUE(waitForTrace("c", "CveltoApp::InitInstance() End", p));
    // One read is enough: start-up has reported its end, so the lines checked below are already
    // written.
    const QByteArray log = trace("c");
    EXPECT_TRUE(log.contains("CveltoApp::InitInstance() nFileCount=1"));
    EXPECT_TRUE(log.contains("CveltoApp::OpenDocumentFile() " + path.toUtf8() + "\n"));
    // No document can be made from it yet, so the start falls back on a new one.
    EXPECT_TRUE(log.contains("CveltoApp::InitInstance() nErrorCount=1"));
    EXPECT_TRUE(log.contains("CveltoApp::OnFileNew()"));
}

TEST_F(Workbench, DdeCommandsReachTheRunningWorkbenchOverTheBus)
{
    QProcess* p = start({}, "d");
    ASSERT_TRUE(waitForTrace("d", "CveltoApp::InitInstance() End", p));
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, "quillon-test-dde");
    ASSERT_TRUE(bus.isConnected());
    // Blocks until the workbench replies, unlike the asynchronous call of the dialog test; these
    // commands are expected to return without anyone answering a box.
    auto call = [&](const QString& command) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromStdString(platform::SingleInstance::busName("QuillonV2")), "/instance",
            "org.quillon.Instance", "DdeExecute");
        m << command;
        return bus.call(m, QDBus::Block, kLimitMs);
    };
    // dde.edh is never created, yet the reply is true: it reports that the command was taken, not
    // that a document opened.
    const QDBusMessage open = call("[open(\"" + m_home + "/dde.edh\")]");
    ASSERT_EQ(open.type(), QDBusMessage::ReplyMessage) << open.errorMessage().toStdString();
    EXPECT_TRUE(open.arguments().value(0).toBool());
    EXPECT_TRUE(waitForTrace("d", "CveltoApp::OpenDocumentFile() " + (m_home + "/dde.edh").toStdString(), p));

    // Refused while input is going on, and still answered as done.
    const QDBusMessage refused = call("0[open(\"x.edh\")]");
    ASSERT_EQ(refused.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(refused.arguments().value(0).toBool());
    // The traced command still has its leading 0, which shows that the refused command reached the
    // handler unchanged.
    EXPECT_TRUE(waitForTrace("d", "CveltoApp::OnDDECommand 0[open(\"x.edh\")]", p));
    QDBusConnection::disconnectFromBus("quillon-test-dde");
}

TEST_F(Workbench, ScriptsCreateNewDocumentsAndTheApplicationObjectOfTheRunningWorkbench)
{
    QProcess* p = start({}, "o");
    ASSERT_TRUE(waitForTrace("o", "CveltoApp::InitInstance() End", p));
    platform::AutomationProxy ej;
    platform::AutomationProxy ej2;
    platform::AutomationProxy app;
    QString error;
    ASSERT_TRUE(platform::createObject("Quillon.DocEJ.2", ej, kLimitMs, QString(), &error)) << error.toStdString();
    ASSERT_TRUE(platform::createObject("Quillon.DocEJ.2", ej2, kLimitMs, QString(), &error)) << error.toStdString();
    EXPECT_NE(ej.objectPath(), ej2.objectPath());  // a new document each time
    ASSERT_TRUE(platform::createObject("Quillon.App.2", app, kLimitMs, QString(), &error)) << error.toStdString();
    EXPECT_TRUE(waitForTrace("o", "CveltoTemplateServer::OnCreateObject() Index = 0 CLSID = {4E50765E-4118-469A-8107-D6EE9FD586F1},PROGID = Quillon.DocEJ.2", p));
    EXPECT_TRUE(waitForTrace("o", "CveltoTemplateServer::OnCreateObject() Index = 2", p));
    EXPECT_TRUE(waitForTrace("o", "CveltoTemplateServer::OnCreateObject() Root(Title=", p));
    // The client's release closes the hidden application document.
    app.release();
    EXPECT_TRUE(waitForTrace("o", "CveltoAppDoc::OnFinalRelease()", p));
    EXPECT_EQ(p->state(), QProcess::Running);
}

TEST_F(Workbench, CreatingAnObjectStartsTheRegisteredWorkbenchForAutomation)
{
    // Registration comes first because the creation below has to find out which program to start;
    // no workbench is running in this test.
    QProcess* reg = start({"/Regserver"}, "r");
    ASSERT_TRUE(reg->waitForFinished(kLimitMs));
    ASSERT_FALSE(platform::registeredServer("Quillon.App.2").isEmpty());
    // The started workbench must reach the test's folders and bus too.
    qputenv("XDG_STATE_HOME", (m_home + "/auto").toUtf8());
    // createObject() does not go through start(), so the settings that start() gives a child are
    // put into this process's own environment instead, to be inherited.
    qputenv("XDG_RUNTIME_DIR", (m_home + "/run").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUILLON_NONINTERACTIVE", "1");
    platform::AutomationProxy app;
    QString error;
    ASSERT_TRUE(platform::createObject("Quillon.App.2", app, kLimitMs, QString(), &error)) << error.toStdString();
    EXPECT_TRUE(trace("auto").contains("m_bRunEmbedded=0,m_bRunAutomated=1"));
    EXPECT_TRUE(trace("auto").contains("CveltoTemplateServer::OnCreateObject() Root(Title="));
    // The process behind the proxy is not in m_children. TearDown finds it through the bus name it
    // owns.
    EXPECT_NE(app.serverPid(), 0u);
}

}  // namespace
