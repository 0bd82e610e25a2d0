// The application object's desktop services: percent-encoding of a search
// keyword, shell open with its messages, the text editor and help. A
// recording script stands for the desktop's opener and editor.
#include "veltoApp.h"

#include "dataAppParam.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/files.h"
#include "testDesktop.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ------------------------------------------------------------ EncodeUrlKeyword

struct KeywordCase {
    // Becomes the end of the test's name, where googletest accepts no blanks or punctuation.
    const char* name;
    const char* keyword;  // CP932; null: no keyword
    UINT target;
    const char* encoded;
};

// googletest calls this for its messages; without it a failing case would be shown as the raw
// bytes of the struct.
void PrintTo(const KeywordCase& c, std::ostream* os) { *os << c.name; }

class UrlKeyword : public ::testing::TestWithParam<KeywordCase> {};

// The cases show two ways through. A keyword of ASCII alone comes back as it is, even with "&",
// "=" or "%" in it. One with Japanese characters is converted to the target code page and then has
// every byte encoded, its ASCII letters too: "MT" before the two characters turns into %4D%54.
// Code page 437 has no such characters, so the conversion fails and the result is empty.
TEST_P(UrlKeyword, EncodesShiftJisKeywordsForTheTargetCodePage)
{
    const KeywordCase& c = GetParam();
    EXPECT_EQ(std::string(EncodeUrlKeyword(c.keyword, c.target).GetString()), c.encoded);
}

// "翻訳" is 96 7C 96 F3 in Shift-JIS and E7 BF BB E8 A8 B3 in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Keywords, UrlKeyword,
    ::testing::Values(KeywordCase{"NoKeyword", nullptr, 932, ""},
                      KeywordCase{"AsciiPassesUnchanged", "machine translation", 932, "machine translation"},
                      KeywordCase{"AsciiForUtf8PassesUnchanged", "a&b=c%", 65001, "a&b=c%"},
                      KeywordCase{"ShiftJisEveryByte", "\x96\x7c\x96\xf3", 932, "%96%7C%96%F3"},
                      KeywordCase{"ShiftJisAsciiLettersToo", "MT\x96\x7c\x96\xf3", 932, "%4D%54%96%7C%96%F3"},
                      KeywordCase{"Utf8Bytes", "\x96\x7c\x96\xf3", 65001, "%E7%BF%BB%E8%A8%B3"},
                      KeywordCase{"ConversionFailureIsEmpty", "\x96\x7c\x96\xf3", 437, ""}),
    [](const ::testing::TestParamInfo<KeywordCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ desktop services

// Parameters with a system folder and help path of the test's own.
class TestParam : public CdataAppParam {
public:
    // A null helpPath leaves the help setting as the base class constructed it, which is how the
    // tests below get the default help file.
    TestParam(const std::string& systemPath, const char* helpPath)
    {
        m_path.m_strSystemPath = systemPath.c_str();
        if (helpPath)
            m_strHelpPath = helpPath;
    }
};

// Makes the help handlers public so that a test can call them directly or take their addresses.
class TestApp : public CveltoApp {
public:
    using CveltoApp::OnHelpContents;
    using CveltoApp::OnHelpKeyword;
    using CveltoApp::OnHelpSearch;
};

class AppServices : public ::testing::Test, protected TestDesktop {
protected:
    void SetUp() override
    {
        // A fatal failure returns from SetUp at once, so the desktop is not set up below a folder
        // that does not exist.
        ASSERT_TRUE(dir.isValid());
        CmsgApi::SetInteractive(false);
        // The record is static and outlasts a test; messages left by an earlier one would upset
        // the counts here.
        CmsgApi::ClearRecorded();
        setUpDesktop(dir.path().toStdString());
        // These are the two types given an opener here; the NoAssociation case relies on its file
        // being of neither.
        associate({"text/plain", "text/html"});
    }
    void TearDown() override { tearDownDesktop(); }

    // A file below the test folder; its program path (CP932, "\").
    std::string file(const std::string& name, const std::string& bytes = "text\n")
    {
        // The file is written under its desktop path, while the caller gets the program's form of
        // it. Tests pass that form to the application and compare what the recorder saw with
        // toOsPath of it.
        writeOs(root + "/" + name, bytes);
        return platform::fromOsPath(root + "/" + name);
    }

    // Removes the folder with its contents when the fixture is destroyed, which is after TearDown.
    QTemporaryDir dir;
};

struct ShellCase {
    const char* name;
    const char* file;     // below the test folder
    const char* message;  // UTF-8
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.name; }

class ShellOpenFailure : public AppServices, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(ShellOpenFailure, ShowsTheErrorBoxAndFails)
{
    // The length is given because the bytes include a zero, at which a plain C string would end
    // after two of the four. The file is written for all the cases, but only NoAssociation opens
    // it.
    writeOs(root + "/data.qlnzz", std::string("\x01\x02\x00\xff", 4));
    CveltoApp app;
    const std::string path = platform::fromOsPath(root + "/" + GetParam().file);
    EXPECT_FALSE(app.ShellOpen(path.c_str()));
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_BOX_ERROR);
    EXPECT_EQ(std::string(CmsgApi::Recorded()[0].text.GetString()), J(GetParam().message));
    // The message alone would not prove that nothing was started, so the recorder is asked as
    // well.
    EXPECT_TRUE(recorded(100).empty());
}

// The number in brackets tells the causes apart: 2 when the folder is there but the file is not, 3
// when the folder itself is missing. A file without an application gets a text of its own, with no
// number.
INSTANTIATE_TEST_SUITE_P(
    Causes, ShellOpenFailure,
    ::testing::Values(
        ShellCase{"MissingFile", "absent.txt", "エラーのため関連付けされたアプリケーションで開くことが出来ません(2)"},
        ShellCase{"MissingFolder", "none/absent.txt",
                  "エラーのため関連付けされたアプリケーションで開くことが出来ません(3)"},
        ShellCase{"NoAssociation", "data.qlnzz",
                  "関連付けされたアプリケーションが登録されていないため開くことが出来ません"}),
    [](const ::testing::TestParamInfo<ShellCase>& i) { return std::string(i.param.name); });

TEST_F(AppServices, ShellOpenHandsThePathToTheOpenerAsOneArgument)
{
    // Blanks, double quotes and a character outside ASCII are all part of the file name. A command
    // line put together as text could split it or lose the quotes; a single entry equal to the
    // whole path shows that neither happened.
    const std::string path = file("my \"draft\" " + std::string("\xe8\xa8\xb3") + ".txt");
    CveltoApp app;
    EXPECT_TRUE(app.ShellOpen(path.c_str()));
    EXPECT_TRUE(CmsgApi::Recorded().empty());
    EXPECT_EQ(recorded(), std::vector<std::string>{platform::toOsPath(path)});
}

TEST_F(AppServices, OpenEditorStartsTheTextEditorWithThePath)
{
    // Has to be set before OpenEditor runs; the last argument replaces a value already in the
    // environment.
    setenv("QUILLON_EDITOR_PROGRAM", recorder.c_str(), 1);
    const std::string path = file("trace log.txt");
    CveltoApp app;
    app.OpenEditor(path.c_str());
    EXPECT_EQ(recorded(), std::vector<std::string>{platform::toOsPath(path)});
    EXPECT_TRUE(CmsgApi::Recorded().empty());
}

TEST_F(AppServices, OpenEditorThatCannotStartShowsNothing)
{
    // Nothing creates this program, so the start has to fail. The file to edit does exist, which
    // leaves the editor as the only cause.
    setenv("QUILLON_EDITOR_PROGRAM", (root + "/no-such-editor").c_str(), 1);
    CveltoApp app;
    app.OpenEditor(file("a.txt").c_str());
    EXPECT_TRUE(CmsgApi::Recorded().empty());
    EXPECT_TRUE(recorded(100).empty());
}

// Without parameters the path is empty. With them it is the system folder followed directly by the
// help setting, so the folder has to bring its own closing "\".
TEST_F(AppServices, HelpFileIsTheSystemFolderAndTheHelpSetting)
{
    CveltoApp app;
    EXPECT_TRUE(app.GetHelpFilePath().IsEmpty());
    app.SetAppParam(std::make_unique<TestParam>("\\opt\\quillon\\", nullptr));
    EXPECT_EQ(std::string(app.GetHelpFilePath().GetString()), "\\opt\\quillon\\common\\help\\velto.chm");
}

TEST_F(AppServices, EachHelpCommandOpensTheHelpPages)
{
    // mkdir makes one level at a time, so parents come before children. The last entry, velto.chm,
    // is a folder here, and the page to open is the index.html inside it.
    for (const char* d : {"/sys", "/sys/common", "/sys/common/help", "/sys/common/help/velto.chm"})
        mkdir((root + d).c_str(), 0755);
    const std::string index = platform::toOsPath(file("sys/common/help/velto.chm/index.html", "<html></html>"));
    TestApp app;
    app.SetAppParam(std::make_unique<TestParam>(platform::fromOsPath(root + "/sys/"), nullptr));
    for (void (TestApp::*command)() : {&TestApp::OnHelpContents, &TestApp::OnHelpKeyword, &TestApp::OnHelpSearch}) {
        (app.*command)();
        EXPECT_EQ(recorded(), std::vector<std::string>{index});
        // The log is removed after each command; otherwise the next check could meet the entry
        // left by the one before.
        unlink(log.c_str());
    }
}

// The system folder is the bare test folder, with no common/help below it. Unlike ShellOpen on a
// missing file, the help command then stays silent: no message and no opener.
TEST_F(AppServices, MissingHelpShowsAndOpensNothing)
{
    TestApp app;
    app.SetAppParam(std::make_unique<TestParam>(platform::fromOsPath(root + "/"), nullptr));
    app.OnHelpContents();
    EXPECT_TRUE(CmsgApi::Recorded().empty());
    EXPECT_TRUE(recorded(100).empty());
}

}  // namespace
