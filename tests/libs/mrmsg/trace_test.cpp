// CtraceApi: line format, level filter, log file place and concurrent writers.
#include "msgApi.h"

#include "platform/codepage.h"
#include "readLines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace {

// Checks CtraceApi by tracing into a file in a temporary folder and reading that file back with
// readLines. TraceInfo supplies a head (file, line, level) that the next TraceFile joins to its
// text, while TraceMsg writes a line without one. The log path and level mask are set through
// static calls and outlive a test, so the fixture sets them before each test and resets them after
// it. The later tests cover held lines, which stay with their thread until WriteHeldLines, the end
// of the last hold or a waiting event loop lets them out.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log = dir.filePath("trace.log").toStdString();
        CtraceApi::SetLogFile(log.c_str());
        CtraceApi::SetLevelMask(-1);
        // While the mask is -1 this variable can decide the levels, so a value inherited from the
        // shell would change what the tests see.
        unsetenv("QUILLON_TRACE_LEVEL");
    }
    void TearDown() override
    {
        // The path is given up while the folder still exists: dir removes it when the fixture is
        // destroyed, after TearDown.
        CtraceApi::SetLogFile(nullptr);
        CtraceApi::SetLevelMask(-1);
    }

    QTemporaryDir dir;
    std::string log;
};

TEST_F(TraceTest, LineHasTimeLevelFileLineAndText)
{
    CtraceApi::TraceInfo("/src/client/veltoApp.cpp", 120, 4);
    CtraceApi::TraceFile("CveltoApp::InitInstance() Start %d\n", 7);
    CtraceApi::TraceMsg("plain %s", "text");

    const auto lines = readLines(log);
    // Three calls give two lines, because TraceInfo writes nothing by itself.
    ASSERT_EQ(lines.size(), 2u);
    const std::regex time(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3})");
    // The path /src/client/veltoApp.cpp is cut to its last part, and the line break that ends the
    // format string is not logged as text.
    const std::regex head(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} 4 veltoApp\.cpp\(120\) CveltoApp::InitInstance\(\) Start 7$)");
    EXPECT_TRUE(std::regex_match(lines[0], head)) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} plain text$)"))) << lines[1];
}

TEST_F(TraceTest, TextIsWrittenAsUtf8OnOneLine)
{
    // The caller's text is CP932; the log holds UTF-8.
    const std::string text = platform::utf8ToCp932("翻訳メモリ検索中止\r\n二行目\n");
    CtraceApi::TraceInfo("cmdTrsState.cpp", 5, 1);
    CtraceApi::TraceFile("%s", text.c_str());
    const auto lines = readLines(log);
    ASSERT_EQ(lines.size(), 1u);
    // The CR LF inside the text becomes the two characters \n, so one call stays one line; the
    // line break at the end is dropped.
    EXPECT_NE(lines[0].find(" 1 cmdTrsState.cpp(5) 翻訳メモリ検索中止\\n二行目"), std::string::npos) << lines[0];
}

TEST_F(TraceTest, LevelMaskFiltersLines)
{
    struct Case { int mask; int level; bool written; };
    // The mask is a set of level bits: 1 | 8 is 9, which lacks bit 4, so level 4 is dropped. The
    // value -1 is special, since it lets 1, 2 and 4 through but not 8, although all its bits are
    // set.
    const Case cases[] = {
        {-1, 1, true}, {-1, 2, true}, {-1, 4, true}, {-1, 8, false},
        {8, 8, true},  {8, 1, false}, {1 | 8, 4, false}, {0, 1, false},
    };
    for (const auto& c : cases) {
        // Starting without a file makes the count belong to this case alone; a filtered line
        // leaves no file, which readLines reports as no lines.
        std::remove(log.c_str());
        CtraceApi::SetLevelMask(c.mask);
        CtraceApi::TraceInfo("a.cpp", 1, c.level);
        CtraceApi::TraceFile("x");
        EXPECT_EQ(readLines(log).size(), c.written ? 1u : 0u) << c.mask << " " << c.level;
    }
    // A filtered head does not leak onto a later TraceFile.
    CtraceApi::SetLevelMask(-1);
    // Level 8 does not pass mask -1. The first TraceFile uses up this head and is dropped with it,
    // so the second must come out without "a.cpp".
    CtraceApi::TraceInfo("a.cpp", 1, 8);
    CtraceApi::TraceFile("dropped");
    CtraceApi::TraceFile("no head");
    const auto lines = readLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("a.cpp"), std::string::npos);
}

TEST_F(TraceTest, EnvironmentSetsTheMaskUntilOneIsSet)
{
    // The value is read as hexadecimal, giving mask 8: "detail" at level 8 passes and "error" at
    // level 1 does not.
    setenv("QUILLON_TRACE_LEVEL", "0x8", 1);
    CtraceApi::TraceInfo("a.cpp", 1, 8);
    CtraceApi::TraceFile("detail");
    CtraceApi::TraceInfo("a.cpp", 2, 1);
    CtraceApi::TraceFile("error");
    // The variable still says 0x8 here, so "error again" at level 1 is written only if the set
    // mask wins over it.
    CtraceApi::SetLevelMask(1);
    CtraceApi::TraceInfo("a.cpp", 3, 1);
    CtraceApi::TraceFile("error again");
    const auto lines = readLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("detail"), std::string::npos);
    EXPECT_NE(lines[1].find("error again"), std::string::npos);
}

TEST_F(TraceTest, LogPlaceFollowsSettingAndState)
{
    const std::string state = dir.filePath("state").toStdString();
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    CtraceApi::SetLogFile(nullptr);
    std::string expected = state + "/quillon/trace.log";
    // GetLogFile gives the path with backslashes, while the file itself is opened under the slash
    // form below.
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(CtraceApi::GetLogFile().str(), expected);
    // The test never creates the state folder, so this line also needs the library to make the
    // missing folders.
    CtraceApi::TraceMsg("to state");
    EXPECT_EQ(readLines(state + "/quillon/trace.log").size(), 1u);

    // A folder with a backslash (a program path) gets trace.log inside it.
    const std::string work = dir.filePath("work").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(work)));
    CtraceApi::SetLogFile((work + "\\").c_str());
    CtraceApi::TraceMsg("to work");
    EXPECT_EQ(readLines(work + "/trace.log").size(), 1u);
    // The count is still one: after the switch nothing more went to the earlier log.
    EXPECT_EQ(readLines(state + "/quillon/trace.log").size(), 1u);
}

TEST_F(TraceTest, ConcurrentWritersKeepLinesWhole)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // The thread number doubles as the line number, so head and text can be matched up
                // afterwards. With 8 threads it is 0 to 7, the single digit the pattern expects.
                CtraceApi::TraceInfo("worker.cpp", t, 4);
                CtraceApi::TraceFile("thread %d line %d end", t, i);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    const auto lines = readLines(log);
    // 8 threads with 200 lines each must give exactly 1600 lines; a lost or torn line changes the
    // count or fails the pattern.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    const std::regex whole(R"(^.* 4 worker\.cpp\((\d)\) thread (\d) line \d+ end$)");
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        EXPECT_EQ(m[1], m[2]);  // each head stays with its own thread's text
    }
}

TEST_F(TraceTest, LogMovedOrRemovedWhileWritingIsStartedAfresh)
{
    const std::string moved = log + ".old";
    struct Case { const char* name; bool move; };
    const Case cases[] = {{"removed", false}, {"moved away", true}};
    for (const auto& c : cases) {
        std::remove(moved.c_str());
        CtraceApi::TraceMsg("before");
        if (c.move)
            ASSERT_EQ(std::rename(log.c_str(), moved.c_str()), 0) << c.name;
        else
            ASSERT_EQ(std::remove(log.c_str()), 0) << c.name;
        // On Linux an open file stays writable after it is renamed or removed, so writing on
        // through an old handle would miss the new log. The path has to be looked at again.
        CtraceApi::TraceMsg("after");
        const auto lines = readLines(log);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find("after"), std::string::npos) << c.name;
        if (c.move) {
            const auto old = readLines(moved);
            ASSERT_FALSE(old.empty());
            EXPECT_EQ(old.back().find("after"), std::string::npos) << "the moved log was written on";
        }
        // Otherwise the "after" line would still be there when the next case counts its lines.
        std::remove(log.c_str());
    }
}

TEST_F(TraceTest, UnwritableLogIsSkippedAndWritingResumes)
{
    // No folder can be created under /proc, so opening this log fails even for root.
    CtraceApi::SetLogFile("/proc/no/such/trace.log");
    CtraceApi::TraceInfo("a.cpp", 1, 1);
    CtraceApi::TraceFile("lost %d", 1);
    CtraceApi::TraceMsg("lost");
    CtraceApi::SetLogFile(log.c_str());
    CtraceApi::TraceMsg("kept");
    const auto lines = readLines(log);
    // The two lost lines are not kept back and written once a usable path is set.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept"), std::string::npos);
}

}  // namespace

// Each line carries the local time it was written at, also when the second
// changes between two lines.
TEST_F(TraceTest, LinesOnEitherSideOfASecondCarryTheirOwnTime)
{
    auto localStamp = [](std::time_t secs) {
        std::tm tm{};
        localtime_r(&secs, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
        return std::string(buf);
    };
    // The trace's own clock: time() may still give the last second for a
    // few milliseconds after gettimeofday() has passed into the next.
    auto nowSecs = [] {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        return std::time_t(tv.tv_sec);
    };
    // The second may change during the call, so the clock is read on both sides and either reading
    // is accepted.
    std::vector<std::pair<std::time_t, std::time_t>> around;
    for (int i = 0; i < 3; ++i) {
        // The third line is put off until the second has changed, which makes its stamp differ
        // from the first line's.
        if (i == 2) {
            // Into the next second.
            const std::time_t now = nowSecs();
            while (nowSecs() == now)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::time_t before = nowSecs();
        CtraceApi::TraceMsg("line %d", i);
        around.emplace_back(before, nowSecs());
    }
    const auto lines = readLines(log);
    ASSERT_EQ(lines.size(), around.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // "YYYY/MM/DD HH:MM:SS" is 10 + 1 + 8 = 19 characters; the milliseconds follow.
        const std::string stamp = lines[i].substr(0, 19);
        EXPECT_TRUE(stamp == localStamp(around[i].first) || stamp == localStamp(around[i].second)) << lines[i];
        EXPECT_TRUE(std::regex_match(lines[i].substr(19), std::regex(R"(^\.\d{3} line \d$)"))) << lines[i];
    }
    EXPECT_NE(lines[2].substr(0, 19), lines[0].substr(0, 19));
}

TEST_F(TraceTest, HeldLinesWaitForTheirWriterAndKeepTheirOrderAndTime)
{
    // 19 characters plus ".mmm" are 23. The fields have fixed widths from year to millisecond, so
    // comparing the strings compares the times.
    auto stampMs = [](const std::string& line) { return line.substr(0, 23); };
    CtraceApi::HoldLines(true);
    CtraceApi::HoldLines(true);  // an inner hold, as a nested completion takes
    CtraceApi::TraceMsg("first");
    // The pause gives the other thread's line a later millisecond, as the comparison of stamps
    // below is strict.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::thread([] { CtraceApi::TraceMsg("other thread"); }).join();  // not held: another thread's
    auto lines = readLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("other thread"), std::string::npos);
    CtraceApi::TraceInfo("cmdTrsStateConduct.cpp", 9, 4);
    CtraceApi::TraceFile("second");
    CtraceApi::WriteHeldLines();  // written in their order; what follows is held again
    lines = readLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find(" first"), std::string::npos);
    EXPECT_NE(lines[2].find("cmdTrsStateConduct.cpp(9) second"), std::string::npos);
    // A line has the time it was traced at, not the time it was written.
    EXPECT_LT(stampMs(lines[1]), stampMs(lines[0]));
    CtraceApi::TraceMsg("third");
    CtraceApi::HoldLines(false);
    // Two holds were taken and one has ended, so "third" still waits.
    EXPECT_EQ(readLines(log).size(), 3u);
    CtraceApi::HoldLines(false);  // the last hold ends
    lines = readLines(log);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find(" third"), std::string::npos);
    CtraceApi::HoldLines(false);  // one end too many holds nothing back
    CtraceApi::TraceMsg("fourth");
    EXPECT_EQ(readLines(log).size(), 5u);
}

TEST_F(TraceTest, HeldLinesAreWrittenOnceTheEventLoopWaits)
{
    CtraceApi::HoldLines(true);
    CtraceApi::TraceMsg("before the dialog");
    // A modal loop, as a message box during the hold would run.
    QEventLoop loop;
    std::vector<std::string> seen;
    QTimer::singleShot(30, &loop, [&] {
        // The log is read inside the loop, because ending the hold afterwards would write the line
        // anyway and prove nothing.
        seen = readLines(log);
        loop.quit();
    });
    loop.exec();
    CtraceApi::HoldLines(false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("before the dialog"), std::string::npos);
    // Ending the hold does not write the line a second time.
    EXPECT_EQ(readLines(log).size(), 1u);
}
