// Opening files with the desktop's programs: the Windows result codes of each
// failure, the association lookup, the argument the opener gets, detached
// starts of the text editor and the help stand-in. A recording script stands
// for the desktop's opener and editor.
#include "platform/shell.h"

#include "platform/codepage.h"
#include "testDesktop.h"
#include "testFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Calls ShellExecuteA, platform::startDetached, platform::hasMimeHandler and HtmlHelpA and judges
// them by what they return and by the arguments a recording script was started with. Each test
// gets a fresh temporary folder, in which it writes the files and association lists before the
// call that reads them. A start that must happen is proved by comparing recorded() with the
// expected arguments; one that must not happen, by the log file still being absent after a short
// wait. The opener and the editor are chosen through environment variables, so a test sets them
// before its call.
int code(HINSTANCE h)
{
    // A pointer converts only to an integer wide enough to hold it, so the narrowing to int is a
    // separate cast.
    return static_cast<int>(reinterpret_cast<intptr_t>(h));
}

class Shell : public ::testing::Test, protected TestDesktop {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setUpDesktop(dir.path().toStdString());
    }
    // Runs before the destructor of dir removes the folder, so the desktop is taken down while its
    // files still exist.
    void TearDown() override { tearDownDesktop(); }

    // Hides the base's function of the same name. Without the qualifier the braced list would
    // convert to a std::string and the function would call itself.
    void associate(const std::string& mimeType) { TestDesktop::associate({mimeType.c_str()}); }

    // Returns the path with forward slashes, the form the recording script reports, so tests use
    // it as the expected argument as well as the file to open.
    std::string file(const std::string& name, const std::string& bytes = "hello\n")
    {
        writeOs(root + "/" + name, bytes);
        return root + "/" + name;
    }

    QTemporaryDir dir;
};

struct FailureCase {
    const char* name;
    const char* verb;
    const char* file;  // below the test folder; null: no file at all
    int code;
};

// gtest finds this overload by argument type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ShellFailure : public Shell, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShellFailure, GivesTheWindowsCodeAndStartsNothing)
{
    file("present.txt");
    // With the type associated, SE_ERR_NOASSOC for "print" has to come from the verb and not from
    // a missing program.
    associate("text/plain");
    const FailureCase& c = GetParam();
    // Kept in a variable so that the pointer from c_str() stays valid during the call. The case
    // without a file passes a null pointer, not an empty string.
    const std::string path = c.file ? root + "/" + c.file : std::string();
    EXPECT_EQ(code(ShellExecuteA(nullptr, c.verb, c.file ? path.c_str() : nullptr, nullptr, nullptr, SW_SHOWNORMAL)),
              c.code);
    // A started program runs on its own and writes its log after the call has returned, so an
    // immediate check could miss a wrong start.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log)));
}

// The folder part decides between the two "not found" codes: "absent.txt" lies in an existing
// folder and gives SE_ERR_FNF, while "nofolder/absent.txt" gives SE_ERR_PNF. So does
// "present.txt/x.txt", whose parent exists but is a regular file.
INSTANTIATE_TEST_SUITE_P(
    Codes, ShellFailure,
    ::testing::Values(FailureCase{"MissingFile", "open", "absent.txt", SE_ERR_FNF},
                      FailureCase{"NoFileName", "open", nullptr, SE_ERR_FNF},
                      FailureCase{"MissingFolder", "open", "nofolder/absent.txt", SE_ERR_PNF},
                      FailureCase{"FileAsFolder", "open", "present.txt/x.txt", SE_ERR_PNF},
                      FailureCase{"OtherVerb", "print", "present.txt", SE_ERR_NOASSOC}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(Shell, UnreadableFileIsAccessDenied)
{
    // Permission bits do not stop root from reading, so the expected code could not arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    associate("text/plain");
    const std::string path = file("secret.txt");
    chmod(path.c_str(), 0);
    EXPECT_EQ(code(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_ACCESSDENIED);
}

TEST_F(Shell, TypeWithoutProgramHasNoAssociation)
{
    associate("text/html");
    // The length is given because the bytes contain a zero; built from the pointer alone, the
    // string would end after two bytes.
    const std::string path = file("data.qlnzz", std::string("\x01\x02\x00\xff", 4));
    EXPECT_EQ(code(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_NOASSOC);
}

TEST_F(Shell, MissingOpenerMeansNoProgramForTheType)
{
    associate("text/plain");
    // The association exists, so the lookup succeeds and only the start of the opener can fail.
    // The final 1 replaces a value already set.
    setenv("QUILLON_OPEN_PROGRAM", (root + "/no-such-opener").c_str(), 1);
    const std::string path = file("a.txt");
    EXPECT_EQ(code(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_NOASSOC);
}

TEST_F(Shell, OpenerGetsTheAbsolutePathAsOneArgument)
{
    associate("text/plain");
    // A Japanese name, blanks and quotes stay one argument; the program's path
    // is CP932 with backslashes.
    const std::string name = "my \"notes\" 's " + std::string("\xe8\xa8\xb3") + ".txt";
    const std::string osPath = file(name);
    std::string path = platform::fromOsPath(osPath);
    // Searching bytes is enough: '/' is 0x2F, and trail bytes of CP932 characters start at 0x40.
    ASSERT_EQ(path.find('/'), std::string::npos);
    // A null verb has to act like "open". Values above 32 mean success.
    EXPECT_GT(code(ShellExecuteA(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_EQ(recorded(), std::vector<std::string>{osPath});
}

TEST_F(Shell, RelativeNameIsTakenInTheGivenFolder)
{
    associate("text/plain");
    // The leading dash would look like an option if the bare name were handed on; the absolute
    // path avoids that.
    const std::string osPath = file("-n.txt");
    EXPECT_GT(code(ShellExecuteA(nullptr, "open", "-n.txt", nullptr, root.c_str(), SW_SHOWNORMAL)), 32);
    EXPECT_EQ(recorded(), std::vector<std::string>{osPath});
}

// Each place the desktop may name a program for a type from.
struct AssociationCase {
    const char* name;
    const char* listFile;  // below the test folder
    const char* text;
};

void PrintTo(const AssociationCase& c, std::ostream* os) { *os << c.name; }

class ShellAssociation : public Shell, public ::testing::WithParamInterface<AssociationCase> {};

TEST_P(ShellAssociation, IsFoundForTheTypeAndTheTypesItDerivesFrom)
{
    writeOs(root + "/data/applications/viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer %f\n");
    // Asked before and after the list is written, so an answer remembered from the first call
    // would fail the second. The viewer entry alone names no type.
    EXPECT_FALSE(platform::hasMimeHandler("text/plain"));
    writeOs(root + "/" + GetParam().listFile, GetParam().text);
    EXPECT_TRUE(platform::hasMimeHandler("text/plain"));
    // C source derives from plain text.
    EXPECT_TRUE(platform::hasMimeHandler("text/x-csrc"));
    EXPECT_FALSE(platform::hasMimeHandler("image/png"));
}

// AddedAssociation puts other.desktop first, which no test step installs, so the lookup has to go
// on to viewer.desktop. EntryMimeType needs no list: the program's own entry names the type.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShellAssociation,
    ::testing::Values(
        AssociationCase{"UserDefault", "config/mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop;\n"},
        AssociationCase{"AddedAssociation", "config/mimeapps.list",
                        "[Added Associations]\ntext/plain=other.desktop;viewer.desktop;\n"},
        AssociationCase{"DefaultsList", "data/applications/defaults.list",
                        "[Default Applications]\ntext/plain=viewer.desktop\n"},
        AssociationCase{"MimeCache", "data/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=viewer.desktop;\n"},
        AssociationCase{"EntryMimeType", "data/applications/editor.desktop",
                        "[Desktop Entry]\nType=Application\nMimeType=text/html;text/plain;\n"}),
    [](const ::testing::TestParamInfo<AssociationCase>& i) { return std::string(i.param.name); });

TEST_F(Shell, DefaultNamingAnUninstalledProgramIsNoAssociation)
{
    writeOs(root + "/config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop;\n");
    EXPECT_FALSE(platform::hasMimeHandler("text/plain"));
}

TEST_F(Shell, NotepadStartsTheChosenEditorWithTheAbsolutePath)
{
    setenv("QUILLON_EDITOR_PROGRAM", recorder.c_str(), 1);
    // With an opener that cannot start, a recording can only come from the chosen editor.
    setenv("QUILLON_OPEN_PROGRAM", (root + "/no-such-opener").c_str(), 1);
    const std::string osPath = file("trace log.txt");
    int64_t pid = 0;
    ASSERT_TRUE(platform::startDetached("notepad", {platform::fromOsPath(osPath)}, &pid));
    EXPECT_GT(pid, 0);
    EXPECT_EQ(recorded(), std::vector<std::string>{osPath});
}

TEST_F(Shell, NotepadWithoutChosenEditorGoesToTheOpener)
{
    const std::string osPath = file("a.txt");
    int64_t pid = 0;
    // The name is recognised in capitals and with its extension too.
    ASSERT_TRUE(platform::startDetached("NOTEPAD.EXE", {platform::fromOsPath(osPath)}, &pid));
    EXPECT_EQ(recorded(), std::vector<std::string>{osPath});
}

TEST_F(Shell, StartFailureSetsErrno)
{
    const std::string plain = file("plain.sh", "#!/bin/sh\n");
    // A value no call sets, so the last check shows that failed starts leave pid alone.
    int64_t pid = 123;
    errno = 0;
    EXPECT_FALSE(platform::startDetached("quillon-no-such-program", {}, &pid));
    EXPECT_EQ(errno, ENOENT);
    // Cleared again so that ENOENT from the first start cannot be taken for the second one's
    // result.
    errno = 0;
    EXPECT_FALSE(platform::startDetached(platform::fromOsPath(plain), {}, &pid));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(pid, 123);
}

TEST_F(Shell, OtherProgramsGetTheirArgumentsAsText)
{
    int64_t pid = 0;
    // The two CP932 bytes must arrive as the three UTF-8 bytes of the same character, and the
    // blank must not split "a b".
    ASSERT_TRUE(platform::startDetached(recorder, {"a b", "\x96\xf3"}, &pid));  // "訳" in CP932
    EXPECT_EQ(recorded(), (std::vector<std::string>{"a b", "\xe8\xa8\xb3"}));
}

struct HelpCase {
    const char* name;
    UINT command;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class ShellHelp : public Shell, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(ShellHelp, FolderOpensAtItsIndexPage)
{
    associate("text/html");
    mkdir((root + "/help").c_str(), 0755);
    // A folder that carries the help file's name, which is what makes the index page inside it the
    // thing to open.
    mkdir((root + "/help/velto.chm").c_str(), 0755);
    const std::string index = file("help/velto.chm/index.html", "<html></html>");
    HH_FTS_QUERY query;
    query.cbStruct = sizeof query;
    query.pszSearchQuery = "";
    // Null comes back although the page opens, so only the recording shows success.
    EXPECT_EQ(HtmlHelpA(nullptr, platform::fromOsPath(root + "/help/velto.chm").c_str(), GetParam().command,
                        reinterpret_cast<DWORD_PTR>(&query)),
              nullptr);
    EXPECT_EQ(recorded(), std::vector<std::string>{index});
}

INSTANTIATE_TEST_SUITE_P(Commands, ShellHelp,
                         ::testing::Values(HelpCase{"Contents", HH_DISPLAY_TOC}, HelpCase{"Index", HH_DISPLAY_INDEX},
                                           HelpCase{"Search", HH_DISPLAY_SEARCH}),
                         [](const ::testing::TestParamInfo<HelpCase>& i) { return std::string(i.param.name); });

TEST_F(Shell, HelpFileIsOpenedItself)
{
    const std::string chm = file("velto.chm", "ITSF");
    // Asks the MIME database for the type, so the test does not depend on what the installed
    // database calls this content.
    const std::string type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(chm)).name().toStdString();
    associate(type);
    EXPECT_EQ(HtmlHelpA(nullptr, chm.c_str(), HH_DISPLAY_TOC, 0), nullptr);
    EXPECT_EQ(recorded(), std::vector<std::string>{chm});
}

TEST_F(Shell, MissingHelpOpensNothing)
{
    associate("text/html");
    EXPECT_EQ(HtmlHelpA(nullptr, (root + "/none/velto.chm").c_str(), HH_DISPLAY_TOC, 0), nullptr);
    // The return value is null for opened help as well; only the absent log, after time for a late
    // start, tells the two apart.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log)));
}

}  // namespace
