// qlnej2M's settings file, printers and log: what the [Debug] section gives and
// how lines of several processes land in one log.
#include "ejsvcLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tabs separate the pieces and the first '=' splits a piece, so "c=x=y" gives "c" and "x=y", while
// "b" is dropped without an error.
TEST(EjsvcSettings, PropertyValueGivesItsPairsAndSkipsPiecesWithoutEquals)
{
    const auto pairs = splitProperties("a=1\tb\tc=x=y");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("a"), std::string("1")));
    EXPECT_EQ(pairs[1], std::make_pair(std::string("c"), std::string("x=y")));
    EXPECT_TRUE(splitProperties("").empty());
}

// Only a dot after the last slash or backslash starts an extension. In "/home/a.b/bin/qlnej2M" the
// dot belongs to a directory, and cutting there would give "/home/a.ini".
TEST(EjsvcSettings, SettingsFileReplacesTheProgramsExtensionOrAddsOne)
{
    const struct {
        const char* exe;
        const char* ini;
    } cases[] = {
        {"/opt/q/ej/bin/qlnej2M", "/opt/q/ej/bin/qlnej2M.ini"},
        {"/opt/q/ej/bin/qlnej2M.exe", "/opt/q/ej/bin/qlnej2M.ini"},
        {"/home/a.b/bin/qlnej2M", "/home/a.b/bin/qlnej2M.ini"},
        {"C:\\Q.2\\qlnej2M.exe", "C:\\Q.2\\qlnej2M.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingsPathOf(c.exe), c.ini) << c.exe;
}

TEST(EjsvcSettings, DebugKeysAreReadFromTheSettingsFile)
{
    QTemporaryDir dir;
    const std::string ini = dir.path().toStdString() + "/qlnej2M.ini";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is read back.
    std::ofstream(ini) << "[Debug]\nhomedir=/x/home\nproperty=a=1\tb\tc=x=y\n";
    EXPECT_EQ(readDebugSetting(ini, "homedir"), "/x/home");
    EXPECT_EQ(readDebugSetting(ini, "property"), "a=1\tb\tc=x=y");
    EXPECT_EQ(readDebugSetting(ini, "logfile"), "");
}

TEST(EjsvcLog, PrintersWriteArraysAsTheLogShowsThem)
{
    // A phrase array holds a count and then three numbers a phrase: here 1, then {1, 0, 5}.
    const int16_t one[] = {1, 1, 0, 5};
    EXPECT_EQ(printPhrase(one, 4), "Phrase(1, {1, 0, 5})");
    EXPECT_EQ(printPhrase(nullptr, 0), "Phrase(NULL)");
    // A count beyond the values given prints only the phrases there are.
    const int16_t lying[] = {9, 1, 2, 3};
    // Four values leave room for (4 - 1) / 3 = 1 phrase. The claimed count 9 is still printed as
    // it came, but the printer reads no further than the length given.
    EXPECT_EQ(printPhrase(lying, 4), "Phrase(9, {1, 2, 3})");
    char rec[44] = {};
    const int16_t v[] = {1, 1, 3, 4, 7, 8};
    std::memcpy(rec, v, sizeof v);
    EXPECT_EQ(printEquiv(rec, sizeof rec), "Equiv(1, 1, {3, 4}, {7, 8})");
    EXPECT_EQ(printEquiv(nullptr, 0), "NULL");
}

TEST(EjsvcLog, ServerIdNamesProgramProgIdClassAndProcess)
{
    // The process number is printed as hex, padded to four digits: 0x1a becomes [001a].
    EXPECT_EQ(serverId("/s/qlnej2M", 0x1a),
              "/s/qlnej2M\tTrnSrvEJ.DocumentM.qln2\tE9DF83C4-2860-42E5-9916-9D41DC73BC9E\t[001a]");
}

TEST(EjsvcLog, LogIsOffUntilOpenedAndWritesNothing)
{
    CEjsvcLog log;
    EXPECT_FALSE(log.enabled());
    log.line("document text");  // goes nowhere
}

TEST(EjsvcLog, TwoProcessesAppendWholeLinesWithTheirOwnPrefix)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/both.log";
    std::ofstream(path) << "kept\n";  // appended to, never truncated
    constexpr int kLines = 400;
    // Long lines, so that a line written in pieces would show.
    const std::string payload(6000, 'x');
    pid_t kids[2];
    for (pid_t& k : kids) {
        k = fork();
        if (k == 0) {
            // Each child opens the log itself, so the two write through separate openings of the
            // same file.
            CEjsvcLog log;
            log.open(path);
            for (int i = 0; i < kLines; ++i)
                log.line("line " + std::to_string(i) + " " + payload);
            // _exit runs no destructors and keeps the child out of the rest of the test run. A
            // line is therefore found below only if line() itself got it into the file.
            _exit(0);
        }
    }
    for (pid_t k : kids)
        waitpid(k, nullptr, 0);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "kept");
    std::map<std::string, int> perProcess;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // The text between " [" and "]: line " tells the writers apart and is the key for
        // counting.
        const size_t open = line.find(" ["), close = line.find("]: line ");
        ASSERT_NE(open, std::string::npos);
        ASSERT_NE(close, std::string::npos);
        // The payload has no spaces, so what follows the last space must be exactly 6000
        // characters; a cut or mixed line gives another length.
        ASSERT_EQ(line.size() - line.rfind(' ') - 1, payload.size()) << "a line was cut";
        ++perProcess[line.substr(open + 2, close - open - 2)];
    }
    // The total finds lost or extra lines; the counts per process show that each kept its own
    // prefix.
    EXPECT_EQ(lines, 2 * kLines);
    ASSERT_EQ(perProcess.size(), 2u);
    for (const auto& [pid, n] : perProcess)
        EXPECT_EQ(n, kLines) << pid;
}

}  // namespace
