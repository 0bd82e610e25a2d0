// Stream edits on the system's sed: what a script may change, and every
// refusal leaving the output as it was.
#include "nsed.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "testFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

class Sed : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // A folder with a blank and Japanese: each path stays one argument.
        os = tmp.path().toStdString() + "/入出力 dir/";
        QDir().mkpath(QString::fromStdString(os));
    }
    // The workbench's form (CP932) of a file in the folder.
    std::string at(const std::string& name) const { return platform::fromOsPath(os + name); }
    void write(const std::string& name, const std::string& bytes) const { fileWrite(os + name, bytes); }
    std::string read(const std::string& name) const { return fileBytes(os + name); }
    static void fileWrite(const std::string& osPath, const std::string& bytes)
    {
        std::ofstream(osPath, std::ios::binary) << bytes;
    }

    QTemporaryDir tmp;
    std::string os;
};

// CP932 Japanese (with a 0x5C trail byte), curly quotes in UTF-8 and CRLF
// line ends go through untouched; only what the script names changes.
TEST_F(Sed, EditsTheInputIntoTheOutputByteForByte)
{
    const std::string japanese = platform::utf8ToCp932("表示する太陽");
    write("in.txt", "The sun rose.\r\n" + japanese + " sun\r\n\xE2\x80\x9Cquoted\xE2\x80\x9D\xC2\xA0sun\n");
    write("edit.sed", "s/sun/moon/g\n");
    EXPECT_EQ(nsed(at("edit.sed").c_str(), at("in.txt").c_str(), at("out.txt").c_str(), 0, 0), 0);
    EXPECT_EQ(read("out.txt"),
              "The moon rose.\r\n" + japanese + " moon\r\n\xE2\x80\x9Cquoted\xE2\x80\x9D\xC2\xA0moon\n");
    EXPECT_STREQ(nsederrmsg(), "");
    // Quiet: only what the script prints.
    write("print.sed", "/rose/p\n");
    EXPECT_EQ(nsed(at("print.sed").c_str(), at("in.txt").c_str(), at("out.txt").c_str(), 1, 0), 0);
    EXPECT_EQ(read("out.txt"), "The sun rose.\r\n");
}

// Each refusal keeps the output as it was and says why.
TEST_F(Sed, RefusalsLeaveTheOutputAsItWasAndSayWhy)
{
    write("in.txt", "one\ntwo\n");
    write("good.sed", "s/one/1/\n");
    struct Case {
        const char* what;
        std::string script, input, output;
        std::string scriptText;
        int code;
    };
    const std::string keep = "earlier output\n";
    const Case cases[] = {
        {"no script named", "", at("in.txt"), at("out.txt"), "", -1},
        {"script missing", at("none.sed"), at("in.txt"), at("out.txt"), "", -1},
        {"script is a folder", platform::fromOsPath(os), at("in.txt"), at("out.txt"), "", -1},
        {"input missing", at("good.sed"), at("gone.txt"), at("out.txt"), "", -1},
        {"output folder missing", at("good.sed"), at("in.txt"), at("no dir/out.txt"), "", -1},
        {"output is the input", at("good.sed"), at("in.txt"), at("in.txt"), "", -1},
        {"output is the script", at("good.sed"), at("in.txt"), at("good.sed"), "", -1},
        {"unknown command", at("bad.sed"), at("in.txt"), at("out.txt"), "k\n", 1},
        // The sandbox: no command is ever run, no other file read or written.
        {"runs a command", at("bad.sed"), at("in.txt"), at("out.txt"), "1e touch " + os + "made\n", 1},
        {"runs the pattern", at("bad.sed"), at("in.txt"), at("out.txt"), "s/.*/touch made/e\n", 1},
        {"writes a file", at("bad.sed"), at("in.txt"), at("out.txt"), "w " + os + "made\n", 1},
        {"reads a file", at("bad.sed"), at("in.txt"), at("out.txt"), "r /etc/passwd\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("out.txt", keep);
        if (!c.scriptText.empty())
            write("bad.sed", c.scriptText);
        EXPECT_EQ(nsed(c.script.c_str(), c.input.c_str(), c.output.c_str(), 0, 0), c.code);
        EXPECT_STRNE(nsederrmsg(), "");
        EXPECT_EQ(read("out.txt"), keep);
        EXPECT_EQ(read("in.txt"), "one\ntwo\n");
        EXPECT_EQ(read("good.sed"), "s/one/1/\n");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(os + "made")));
    }
    // Nothing of the refused runs is left in the folder.
    EXPECT_EQ(QDir(QString::fromStdString(os)).entryList(QDir::Files).size(), 4);
}

TEST_F(Sed, AScriptThatNeverEndsIsStoppedAtItsLimit)
{
    write("in.txt", "x\n");
    write("loop.sed", ":a\nba\n");
    write("out.txt", "kept\n");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(nsed(at("loop.sed").c_str(), at("in.txt").c_str(), at("out.txt").c_str(), 0, 1), -2);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_STRNE(nsederrmsg(), "");
    EXPECT_EQ(read("out.txt"), "kept\n");
}

}  // namespace
