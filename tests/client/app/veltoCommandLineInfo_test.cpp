// The command-line record: file names and the class library's switches.
#include "veltoCommandLineInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Feeds argument lists to the command-line record and checks the state it ends in. Each table row
// pairs a list with the expected shell command, file list and embedded and automated modes. One
// parameterized test replays a row into a fresh record through parse() and compares the results; a
// separate test covers file indexes outside the list.
struct Arg {
    const char* text;
    // True for a switch, whose text is given without its leading dash or slash; false for a file
    // name.
    bool flag;
};

struct LineCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::vector<Arg> args;
    int shellCommand;
    std::vector<std::string> files;
    BOOL embedded;
    BOOL automated;
};

// GoogleTest finds this by argument-dependent lookup and prints the name rather than the struct's
// raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

void parse(CveltoCommandLineInfo& info, const std::vector<Arg>& args)
{
    // Only the final argument is passed as last; with an empty list ParseParam is never called, so
    // the Empty row checks the freshly constructed state.
    for (size_t i = 0; i < args.size(); ++i)
        info.ParseParam(args[i].text, args[i].flag, i + 1 == args.size());
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, GivesShellCommandFilesAndMode)
{
    const LineCase& c = GetParam();
    CveltoCommandLineInfo info;
    parse(info, c.args);
    EXPECT_EQ(info.m_nShellCommand, c.shellCommand);
    // Fatal on mismatch, because the loop below asks for a name at each expected index.
    ASSERT_EQ(info.GetFileCount(), static_cast<int>(c.files.size()));
    for (size_t i = 0; i < c.files.size(); ++i)
        EXPECT_STREQ(info.GetFileName(static_cast<int>(i)), c.files[i].c_str());
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    EXPECT_EQ(info.m_bRunAutomated, c.automated);
    // With three files, m_strFileName must be the last, "c.jdh"; the Print row skips this check.
    if (!c.files.empty() && c.shellCommand == CCommandLineInfo::FileOpen) {
        EXPECT_STREQ(info.m_strFileName, c.files.back().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(
        LineCase{"Empty", {}, CCommandLineInfo::FileNew, {}, FALSE, FALSE},
        LineCase{"ThreeFiles", {{"a.edh", false}, {"b.txt", false}, {"c.jdh", false}},
                 CCommandLineInfo::FileOpen, {"a.edh", "b.txt", "c.jdh"}, FALSE, FALSE},
        LineCase{"Automation", {{"Automation", true}}, CCommandLineInfo::FileNew, {}, FALSE, TRUE},
        LineCase{"Embedding", {{"Embedding", true}}, CCommandLineInfo::FileNew, {}, TRUE, FALSE},
        LineCase{"RegserverAnyCase", {{"regSERVER", true}}, CCommandLineInfo::AppRegister, {}, FALSE, FALSE},
        LineCase{"Unregister", {{"Unregister", true}}, CCommandLineInfo::AppUnregister, {}, FALSE, FALSE},
        LineCase{"Dde", {{"dde", true}}, CCommandLineInfo::FileDDE, {}, FALSE, FALSE},
        // A print switch keeps the file in the list and prints instead of opening.
        LineCase{"Print", {{"p", true}, {"x.edh", false}}, CCommandLineInfo::FilePrint, {"x.edh"}, FALSE, FALSE},
        LineCase{"UnknownSwitchIgnored", {{"Bogus", true}, {"x.edh", false}}, CCommandLineInfo::FileOpen,
                 {"x.edh"}, FALSE, FALSE}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(CommandLineFiles, IndexOutsideTheListThrows)
{
    CveltoCommandLineInfo info;
    parse(info, {{"only.edh", false}});
    EXPECT_THROW(info.GetFileName(1), std::out_of_range);
    EXPECT_THROW(info.GetFileName(-1), std::out_of_range);
}

}  // namespace
