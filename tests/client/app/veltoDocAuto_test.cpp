// A script's view of the workbench: a client in this process drives the staged
// quillon program's automation objects over a private session bus.
#include "platform/automation.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "privateBus.h"
#include "processGroup.h"
#include "testFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::AutomationProxy;
using platform::CallStatus;
using platform::Variant;

namespace {

const int kLimitMs = 15000;

// One bus and one workbench for the whole program: Qt keeps its first
// session-bus connection.
class Script : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_bus = new PrivateBus;
        ASSERT_TRUE(s_bus->ok());
        const QString home = QDir::homePath();
        QDir().mkpath(home + "/run");
        QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        s_workbench = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", home + "/state");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUILLON_NONINTERACTIVE", "1");
        s_workbench->setProcessEnvironment(env);
        s_workbench->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startInOwnGroup(*s_workbench);
        s_workbench->start(QUILLON_STAGE_DIR "/bin/quillon", {});
        ASSERT_TRUE(s_workbench->waitForStarted(kLimitMs));
        QElapsedTimer t;
        t.start();
        auto* bus = QDBusConnection::sessionBus().interface();
        while (t.elapsed() < kLimitMs && !bus->isServiceRegistered(platform::busNameOf("Quillon.App.2")))
            QThread::msleep(20);
        ASSERT_TRUE(bus->isServiceRegistered(platform::busNameOf("Quillon.App.2")));
    }
    static void TearDownTestSuite()
    {
        if (s_workbench)
            killGroup(*s_workbench, kLimitMs);
        delete s_workbench;
        s_workbench = nullptr;
        delete s_bus;
        s_bus = nullptr;
    }

    static void create(const char* progId, AutomationProxy& proxy)
    {
        QString error;
        ASSERT_TRUE(platform::createObject(progId, proxy, kLimitMs, QString(), &error)) << error.toStdString();
    }
    // The result of a call that must succeed.
    static Variant call(AutomationProxy& proxy, const char* name, std::vector<Variant> args = {})
    {
        Variant result;
        std::string error;
        EXPECT_EQ(proxy.invoke(QString::fromLatin1(name), args, &result, kLimitMs, &error), CallStatus::Ok)
            << name << ": " << error;
        return result;
    }
    // The code of the dispatch exception a call raises; 0 when it raises none.
    static int raised(AutomationProxy& proxy, const char* name, std::vector<Variant> args)
    {
        Variant result;
        std::string error;
        if (proxy.invoke(QString::fromLatin1(name), args, &result, kLimitMs, &error) != CallStatus::Exception)
            return 0;
        const size_t space = error.find(' ');
        return std::atoi(error.c_str() + (space == std::string::npos ? 0 : space + 1));
    }
    static Variant text(const std::string& s) { return Variant::fromText(s); }
    static std::string path(const char* name)
    {
        QDir().mkpath(QDir::homePath() + "/scripts");
        return (QDir::homePath() + "/scripts/" + name).toStdString();
    }

    static inline PrivateBus* s_bus = nullptr;
    static inline QProcess* s_workbench = nullptr;
};

TEST_F(Script, DocumentObjectLoadsATextAndSavesEitherSide)
{
    const std::string source = path("story.txt");
    {
        QFile f(QString::fromStdString(source));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("The sun rose. The birds sang.\n");
    }
    AutomationProxy doc;
    create("Quillon.DocEJ.2", doc);
    EXPECT_EQ(call(doc, "trmLoad", {text(source), text("text"), Variant::fromInt(0)}).toInt(), 1);
    EXPECT_EQ(call(doc, "trpSentCount").toInt(), 2);
    EXPECT_EQ(call(doc, "trmSave", {text(path("story_org.txt")), text("org")}).toInt(), 1);
    EXPECT_EQ(call(doc, "trmSave", {text(path("story_tra.txt")), text("tra")}).toInt(), 1);
    const std::string org = fileBytes(path("story_org.txt"));
    EXPECT_NE(org.find("The sun rose."), std::string::npos) << org;
    EXPECT_NE(org.find("The birds sang."), std::string::npos) << org;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("story_tra.txt"))));
    // Plain text is no output type.
    EXPECT_EQ(call(doc, "trmSave", {text(path("story_text.txt")), text("text")}).toInt(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("story_text.txt"))));
}

// Pair blocks and CSV pairs written in UTF-8 are loaded by a script from
// their Shift-JIS form, as the window's open reads them (once refused as not
// Shift-JIS); a save of either side comes out in UTF-8 again.
TEST_F(Script, Utf8PairBlocksAndCsvPairsLoadAsTheWindowOpensThem)
{
    const std::string open = "Open the \xE2\x80\x9C" "File\xE2\x80\x9D menu.";
    const std::string choose = "Choose\xC2\xA0Save\xE2\x80\xA6 and wait.";
    const std::string opened = "「ファイル」メニューを開きます。";
    const std::string saved = "保存を選びます。";
    struct Case {
        const char* name;
        const char* type;
        std::string bytes;
    };
    const Case cases[] = {
        {"pairs.out", "out", "--/H\n" + open + "\n" + opened + "\n--/M\n" + choose + "\n" + saved + "\n"},
        {"pairs.csv", "csv",
         "\"" + open + "\",\"" + opened + "\",\"H\"\n\"" + choose + "\",\"" + saved + "\",\"M\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationProxy doc;
        create("Quillon.DocEJ.2", doc);
        const std::string source = path(c.name);
        {
            QFile f(QString::fromStdString(source));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes.data(), qint64(c.bytes.size()));
        }
        ASSERT_EQ(call(doc, "trmLoad", {text(source), text(c.type), Variant::fromInt(0)}).toInt(), 1);
        EXPECT_EQ(call(doc, "trpSentCount").toInt(), 2);
        const std::string org = path((std::string(c.name) + "_org.txt").c_str());
        const std::string tra = path((std::string(c.name) + "_tra.txt").c_str());
        ASSERT_EQ(call(doc, "trmSave", {text(org), text("org")}).toInt(), 1);
        ASSERT_EQ(call(doc, "trmSave", {text(tra), text("tra")}).toInt(), 1);
        // The no-break space became a blank; the rest is as written.
        const std::string orgBytes = fileBytes(org), traBytes = fileBytes(tra);
        EXPECT_NE(orgBytes.find(open), std::string::npos) << orgBytes;
        EXPECT_NE(orgBytes.find("Choose Save\xE2\x80\xA6 and wait."), std::string::npos) << orgBytes;
        EXPECT_NE(traBytes.find(opened), std::string::npos) << traBytes;
        EXPECT_NE(traBytes.find(saved), std::string::npos) << traBytes;
        call(doc, "trmClose");
    }
}

// A page whose markup has errors is read all the same, as the window's
// question lets the user go on; the script learns it by 2, and its trace log
// names the error list by a path it can open.
TEST_F(Script, ALoadThatFoundTagErrorsSaysSoInItsResultAndTheTraceLog)
{
    if (!QFile::exists("/usr/share/sgml/html/dtd/4.01/loose.dtd"))
        GTEST_SKIP() << "sgml-data is not installed";
    const std::string page = path("broken.html");
    {
        QFile f(QString::fromStdString(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>T</title>"
                "</head>\n<body><p <b>The dog eats the book.</p><p>The cat runs.</p></body></html>\n");
    }
    const std::string clean = path("clean.html");
    {
        QFile f(QString::fromStdString(clean));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>T</title>"
                "</head>\n<body><p>The dog eats the book.</p></body></html>\n");
    }
    AutomationProxy doc;
    create("Quillon.DocEJ.2", doc);
    EXPECT_EQ(call(doc, "trmLoad", {text(page), text("html"), Variant::fromInt(0)}).toInt(), 2);
    const std::string log = fileBytes((QDir::homePath() + "/state/quillon/trace.log").toStdString());
    static const QRegularExpression named(QStringLiteral("_Load\\(\\) \\S*broken.html: \\d+ tag errors, see (/\\S+_err.txt)"));
    const QRegularExpressionMatch m = named.match(QString::fromStdString(log));
    ASSERT_TRUE(m.hasMatch()) << log;
    EXPECT_TRUE(QFile::exists(m.captured(1))) << m.captured(1).toStdString();
    EXPECT_TRUE(m.captured(1).contains(QStringLiteral("broken"))) << m.captured(1).toStdString();
    // The next load of a sound page is told 1 again.
    EXPECT_EQ(call(doc, "trmLoad", {text(clean), text("html"), Variant::fromInt(0)}).toInt(), 1);
}

TEST_F(Script, ApplicationObjectAnswersItsVersionAndRefusesBadWords)
{
    AutomationProxy app;
    create("Quillon.App.2", app);
    EXPECT_EQ(call(app, "trmGetVersion").toInt(), 102);
    EXPECT_EQ(raised(app, "trpKind", {text("xx")}), 1001);
    EXPECT_EQ(call(app, "trpKind").s, "ej");  // unchanged by the refused word
    call(app, "trpKind", {text("EJ")});
    EXPECT_EQ(call(app, "trpKind").s, "EJ");
    EXPECT_EQ(raised(app, "trpDocType", {text("old")}), 1002);
    EXPECT_EQ(raised(app, "trpSysDir", {text("/x")}), platform::CTL_E_SETNOTSUPPORTED);
    // The same calls by dispatch id.
    Variant version;
    std::vector<Variant> none;
    ASSERT_EQ(app.invoke(10, none, &version, kLimitMs), CallStatus::Ok);
    EXPECT_EQ(version.toInt(), 102);
}

TEST_F(Script, TheDocumentPropertyHandsTheScriptADocumentObject)
{
    AutomationProxy app;
    create("Quillon.App.2", app);
    Variant doc;
    std::vector<Variant> none;
    std::string error;
    const CallStatus st = app.invoke(QStringLiteral("trpDoc"), none, &doc, kLimitMs, &error);
    if (st == CallStatus::Exception && error.find(" 1011:") != std::string::npos)
        GTEST_SKIP() << "no engine of the kind on this machine";
    ASSERT_EQ(st, CallStatus::Ok) << error;
    ASSERT_EQ(doc.type, Variant::Object);
    // The object answers at its path on the same server.
    QDBusMessage m = QDBusMessage::createMethodCall(app.serverName(), QString::fromStdString(doc.s),
                                                    "org.quillon.Automation", "trpSentCount");
    m << QVariantList{};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, kLimitMs);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // A second read hands out the same document.
    Variant again;
    ASSERT_EQ(app.invoke(QStringLiteral("trpDoc"), none, &again, kLimitMs), CallStatus::Ok);
    EXPECT_EQ(again.s, doc.s);
}

// With the JE servers installed, trpKind "je" opens a JE document window (it
// once answered 1011 for want of a JE server).
TEST_F(Script, TheJEKindHandsTheScriptAJEDocument)
{
    AutomationProxy app;
    create("Quillon.App.2", app);
    call(app, "trpKind", {text("je")});
    EXPECT_EQ(call(app, "trpKind").s, "je");
    Variant doc;
    std::vector<Variant> none;
    std::string error;
    ASSERT_EQ(app.invoke(QStringLiteral("trpDoc"), none, &doc, kLimitMs, &error), CallStatus::Ok) << error;
    EXPECT_EQ(doc.type, Variant::Object);
    call(app, "trpKind", {text("ej")});
}

TEST_F(Script, CloseEndsTheObjectsOwnDocumentNotTheActiveOne)
{
    AutomationProxy first;
    AutomationProxy active;
    create("Quillon.DocEJ.2", first);
    create("Quillon.DocEJ.2", active);  // the newer window is the active one
    call(first, "trmClose");
    // The closed document's object goes with it; the active one stays.
    QElapsedTimer t;
    t.start();
    Variant result;
    std::vector<Variant> none;
    CallStatus st = CallStatus::Ok;
    while (t.elapsed() < kLimitMs &&
           (st = first.invoke(QStringLiteral("trpSentCount"), none, &result, kLimitMs)) == CallStatus::Ok)
        QThread::msleep(20);
    EXPECT_NE(st, CallStatus::Ok);
    EXPECT_EQ(active.invoke(QStringLiteral("trpSentCount"), none, &result, kLimitMs), CallStatus::Ok);
}

TEST_F(Script, WindowAndToolObjectsAreHandedOutOnceAndAnswerTheirMembers)
{
    AutomationProxy app;
    create("Quillon.App.2", app);
    const Variant windowPath = call(app, "trpWindow");
    const Variant toolPath = call(app, "trpTool");
    ASSERT_EQ(windowPath.type, Variant::Object);
    ASSERT_EQ(toolPath.type, Variant::Object);
    EXPECT_EQ(call(app, "trpWindow").s, windowPath.s);
    EXPECT_EQ(call(app, "trpTool").s, toolPath.s);
    EXPECT_NE(windowPath.s, toolPath.s);

    AutomationProxy window;
    ASSERT_TRUE(window.attach("Quillon.App.2", QString::fromStdString(windowPath.s)));
    call(window, "trmIndicateStatus", {text("working")});
    call(window, "trpVisible", {Variant::fromInt(1)});
    EXPECT_EQ(call(window, "trpVisible").toInt(), 1);

    AutomationProxy tool;
    ASSERT_TRUE(tool.attach("Quillon.App.2", QString::fromStdString(toolPath.s)));
    call(tool, "trpCharSet", {text("Shift_JIS")});
    EXPECT_EQ(call(tool, "trpCharSet").s, "Shift_JIS");
    EXPECT_EQ(raised(tool, "trpFileType", {text("out")}), platform::CTL_E_SETNOTSUPPORTED);
    EXPECT_EQ(call(tool, "trmIsAvailableDMCTextFilter").toInt(), 1);
    // The plain file operations.
    const std::string folder = path("made");
    EXPECT_EQ(call(tool, "trmCreateDirectory", {text(folder)}).toInt(), 1);
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
    EXPECT_EQ(call(tool, "trmCreateDirectory", {text(folder)}).toInt(), 1);  // already there
    const std::string first = folder + "/a.txt";
    {
        QFile f(QString::fromStdString(first));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A client the workbench did not start, even with a made-up token, can
    // neither rename nor delete: the scripts it starts hold their tokens.
    const std::string second = folder + "/b.txt";
    EXPECT_EQ(call(tool, "trmSetScriptToken", {text("0123456789abcdef0123456789abcdef")}).toInt(), 0);
    EXPECT_EQ(call(tool, "trmRenameFile", {text(first), text(second)}).toInt(), 0);
    EXPECT_EQ(call(tool, "trmDeleteFile", {text(first)}).toInt(), 0);
    // Nor write files through the filters or the stream edit.
    const std::string edited = folder + "/c.txt";
    EXPECT_EQ(call(tool, "trmPreProcess", {text(first), text(edited)}).toInt(), 0);
    EXPECT_EQ(call(tool, "trmPostProcess", {text(first), text(edited)}).toInt(), 0);
    EXPECT_EQ(call(tool, "trmSed", {text(first), text(first), text(edited)}).toInt(), -1);
    // Nor through the re-encoding or the conversion of a document.
    EXPECT_EQ(call(tool, "trmEncodeDocument", {text(first), text(edited), text("UTF-8"), Variant::fromInt(0)}).toInt(),
              -1);
    const std::string rtf = folder + "/letter.rtf";
    {
        QFile f(QString::fromStdString(rtf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi Dear friend.\\par}");
    }
    EXPECT_EQ(call(tool, "trmConvertDocument", {text(rtf), text(edited)}).toInt(), -1);
    EXPECT_EQ(call(tool, "trmGetErrMsg").s, J("ワークベンチが起動したスクリプトだけがこの操作を行えます"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(edited)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(first)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(second)));
    EXPECT_FALSE(call(tool, "trmGetErrMsg").s.empty());
    // Converting a plain text is refused with its reason.
    EXPECT_EQ(call(tool, "trmConvertDocument", {text(first), text(folder + "/a_conv.txt")}).toInt(), -1);
    EXPECT_EQ(call(tool, "trmGetErrMsg").s, J("変換対象のファイル種別ではありません"));
    // A free temporary name in the folder, "$$SCR" and the time.
    const std::string temp = call(tool, "trmGetTempName", {text(folder + "/")}).s;
    EXPECT_EQ(temp.rfind(folder + "/$$SCR", 0), 0u) << temp;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp)));
}

// Another connection on the bus, though it knows the paths, can neither load nor
// save the creator's document, nor make folders through its tool object, nor
// release them; and the paths give no hint of one another.
TEST_F(Script, ObjectsAnswerOnlyTheConnectionThatCreatedThem)
{
    AutomationProxy doc, app;
    create("Quillon.DocEJ.2", doc);
    create("Quillon.App.2", app);
    const Variant toolPath = call(app, "trpTool");
    ASSERT_EQ(toolPath.type, Variant::Object);
    const QRegularExpression unguessable(QStringLiteral("^/objects/[0-9a-f]{32}$"));
    for (const QString& p : {doc.objectPath(), app.objectPath(), QString::fromStdString(toolPath.s)})
        EXPECT_TRUE(unguessable.match(p).hasMatch()) << p.toStdString();
    EXPECT_NE(doc.objectPath(), app.objectPath());

    const std::string source = path("mine.txt");
    {
        QFile f(QString::fromStdString(source));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Mine alone.\n");
    }
    const std::string folder = path("intruded");
    struct Attempt { QString objectPath; const char* name; std::vector<Variant> args; } attempts[] = {
        {doc.objectPath(), "trmLoad", {text(source), text("text"), Variant::fromInt(0)}},
        {doc.objectPath(), "trmSave", {text(path("stolen.txt")), text("org")}},
        {doc.objectPath(), "trpSentCount", {}},
        {app.objectPath(), "trpTool", {}},
        {QString::fromStdString(toolPath.s), "trmCreateDirectory", {text(folder)}},
    };
    AutomationProxy other;
    other.useConnection(QStringLiteral("intruder"));
    for (Attempt& a : attempts) {
        ASSERT_TRUE(other.attach("Quillon.App.2", a.objectPath));
        Variant result;
        EXPECT_EQ(other.invoke(QString::fromLatin1(a.name), a.args, &result, kLimitMs), CallStatus::Failed) << a.name;
    }
    QDBusMessage release = QDBusMessage::createMethodCall(app.serverName(), doc.objectPath(),
                                                          "org.quillon.Automation", "Release");
    const QDBusMessage refused = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "intruder")
                                     .call(release, QDBus::Block, kLimitMs);
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("stolen.txt"))));
    // The creator goes on as before.
    EXPECT_EQ(call(doc, "trmLoad", {text(source), text("text"), Variant::fromInt(0)}).toInt(), 1);
    EXPECT_EQ(call(doc, "trpSentCount").toInt(), 1);
    EXPECT_EQ(call(doc, "trmSave", {text(path("mine_org.txt")), text("org")}).toInt(), 1);
    EXPECT_NE(fileBytes(path("mine_org.txt")).find("Mine alone."), std::string::npos);
}

}  // namespace
