// The parts of the automation layer that need no second process.
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using platform::DispatchException;
using platform::Variant;

// Checks bus names, the dispatch table and its argument check, registration records, and the ways
// activating a server fails. The tests share no fixture, and the registration test removes the
// record it makes. The last test writes a small script as its server, to measure how long
// activation waits.
TEST(AutomationTest, ProgIdsBecomeValidBusNames)
{
    // D-Bus shapes these results: an element may not begin with a digit, so 2 becomes _2; a name
    // needs at least two elements, so Single gets a prefix; and spaces are not allowed.
    struct Case { const char* progId; const char* bus; } cases[] = {
        {"TrnSrvEJ.DocumentA.qln2", "TrnSrvEJ.DocumentA.qln2"},
        {"Quillon.App.2", "Quillon.App._2"},
        {"Single", "quillon.Single"},
        {"A-b.c d", "A_b.c_d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::busNameOf(QString::fromLatin1(c.progId)), QString::fromLatin1(c.bus)) << c.progId;
}

TEST(AutomationTest, ArgumentsAreCheckedAgainstTheMethod)
{
    platform::DispatchTable t;
    // The signature has one letter per argument; by the list accepted below, l and L take
    // integers, s text and B bytes.
    t.add({6, "TranslateSimple", "lsLB", [](platform::DispatchCall&) { return Variant::fromInt(0); }});
    const platform::DispatchMethod* m = t.find(QStringLiteral("translatesimple"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(t.find(6), m);
    EXPECT_EQ(t.find(7), nullptr);
    const std::vector<Variant> good{Variant::fromInt(1), Variant::fromText("x"), Variant::fromInt(2),
                                    Variant::fromBytes("ab")};
    EXPECT_NO_THROW(platform::checkArguments(*m, good));
    // One argument where four are due is a wrong count. The other two lists have four, with a
    // wrong type in first or last place.
    struct Case { std::vector<Variant> args; int32_t code; } cases[] = {
        {{Variant::fromInt(1)}, platform::DISP_E_BADPARAMCOUNT},
        {{Variant::fromText("1"), Variant::fromText("x"), Variant::fromInt(2), Variant::fromBytes("ab")},
         platform::DISP_E_TYPEMISMATCH},
        {{Variant::fromInt(1), Variant::fromText("x"), Variant::fromInt(2), Variant::fromInt(3)},
         platform::DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        try {
            platform::checkArguments(*m, c.args);
            // Reached only when the bad list is accepted; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const DispatchException& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }
}

TEST(AutomationTest, RegistrationRecordsRoundTrip)
{
    const QString progId = QStringLiteral("Test.Object.qln2");
    EXPECT_TRUE(platform::registeredServer(progId).isEmpty());
    ASSERT_TRUE(platform::registerServer(progId, QStringLiteral("{0}"), QStringLiteral("/opt/x/server")));
    EXPECT_EQ(platform::registeredServer(progId), QStringLiteral("/opt/x/server"));
    // Registering the same id again must replace the path, not keep the first.
    ASSERT_TRUE(platform::registerServer(progId, QStringLiteral("{0}"), QStringLiteral("/opt/y/server")));
    EXPECT_EQ(platform::registeredServer(progId), QStringLiteral("/opt/y/server"));
    EXPECT_TRUE(platform::unregisterServer(progId));
    EXPECT_TRUE(platform::registeredServer(progId).isEmpty());
}

TEST(AutomationTest, ActivationWithoutAProgramFails)
{
    QString error;
    EXPECT_FALSE(platform::activateServer(QStringLiteral("No.Such.Server"), QStringLiteral("/nonexistent/prog"), 200, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A program that starts but never takes its name: activation gives up at its
// deadline, and the thread's events run while it waits.
TEST(AutomationTest, ActivationGivesUpAtItsDeadlineWhenTheServerNeverTakesItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("silent"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script outlives the 400 ms deadline, so activation fails over the missing name and not
    // because the program ended.
    f.write("#!/bin/sh\nsleep 2\n");
    // Closing flushes the script and must come before the start, since Linux refuses to execute a
    // file that is open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    QString error;
    // The process id in the name keeps test runs side by side from sharing it.
    EXPECT_FALSE(platform::activateServer(QStringLiteral("Test.Silent.%1").arg(QCoreApplication::applicationPid()),
                                          program, 400, &error));
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 400);
    // The limit lies below the script's two seconds, so activation cannot have waited for the
    // program to finish.
    EXPECT_LT(took, 1500);
    EXPECT_TRUE(error.startsWith(QStringLiteral("server did not appear"))) << error.toStdString();
    EXPECT_TRUE(timerRan);
}

}  // namespace
