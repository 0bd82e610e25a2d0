// The pre- and post-processing filters over a direction's filter list: the
// staged list, a list of several steps, and lists that are refused.
#include "orvikMgr.h"

#include "platform/files.h"
#include "testFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

class Filter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path().toStdString() + "/フィルタ ej/";
        os = root + "data/";
        QDir().mkpath(QString::fromStdString(os));
    }
    std::string at(const std::string& name) const { return platform::fromOsPath(os + name); }
    // The direction's system folder the filter is made with.
    std::string system() const { return platform::fromOsPath(root); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(os + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return fileBytes(os + name); }

    QTemporaryDir tmp;
    std::string root, os;
};

// The list the workbench ships: blanks at line ends go, CRLF and the text stay.
TEST_F(Filter, TheShippedListTrimsLineEndsBothWays)
{
    write("in.txt", "The sun rose.  \r\nIt was “warm”.\t\r\n\xC2\xA0kept\n");
    for (const char* direction : {"ej", "je"}) {
        SCOPED_TRACE(direction);
        Maravel::OrvikManagerEJ filter(platform::fromOsPath(std::string(QUILLON_STAGE_DIR "/") + direction + "/").c_str());
        ASSERT_TRUE(filter.Init("")) << filter.GetErrorText();
        filter.SetCatalogFile("html.cat");
        ASSERT_TRUE(filter.PreProcess(at("in.txt").c_str(), at("pre.txt").c_str())) << filter.GetErrorText();
        EXPECT_EQ(read("pre.txt"), "The sun rose.\r\nIt was “warm”.\r\n\xC2\xA0kept\n");
        ASSERT_TRUE(filter.PostProcess(at("in.txt").c_str(), at("post.txt").c_str(), 84));
        EXPECT_EQ(read("post.txt"), read("pre.txt"));
    }
}

// Steps of a kind run in the list's order, each on the one before's output;
// a list without steps of a kind copies the file; nothing is left between.
TEST_F(Filter, StepsRunInOrderAndAKindWithoutStepsCopies)
{
    write("one.sed", "s/a/b/g\n");
    write("two.sed", "s/b/c/g\n");
    write("three.sed", "s/c/d/\n");
    write("steps.lst", "# order matters\npre one.sed\n\npre  two.sed\r\npre\tthree.sed\n");
    write("in.txt", "aaa\n");
    Maravel::OrvikManagerJE filter(system().c_str());
    ASSERT_TRUE(filter.Init("steps.lst")) << filter.GetErrorText();
    ASSERT_TRUE(filter.PreProcess(at("in.txt").c_str(), at("out.txt").c_str()));
    EXPECT_EQ(read("out.txt"), "dcc\n");
    ASSERT_TRUE(filter.PostProcess(at("in.txt").c_str(), at("copy.txt").c_str(), 84));
    EXPECT_EQ(read("copy.txt"), "aaa\n");
    EXPECT_EQ(QDir(QString::fromStdString(os)).entryList(QDir::Files).size(), 7);
}

TEST_F(Filter, BadListsAreRefusedAndAFailedStepKeepsTheDestination)
{
    write("one.sed", "s/a/b/\n");
    write("bad.sed", "k\n");
    struct Case {
        const char* what;
        std::string list;
        const char* name;
    };
    const Case refused[] = {
        {"no list", "", "absent.lst"},
        {"list outside the folder", "", "../orvik_filter.lst"},
        {"unknown kind", "mid one.sed\n", "l.lst"},
        {"missing script", "pre gone.sed\n", "l.lst"},
        {"script outside the folder", "pre ../one.sed\n", "l.lst"},
        {"two names", "pre one.sed bad.sed\n", "l.lst"},
        {"no name", "post\n", "l.lst"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        if (!c.list.empty())
            write("l.lst", c.list);
        Maravel::OrvikManagerEJ filter(system().c_str());
        EXPECT_FALSE(filter.Init(c.name));
        EXPECT_FALSE(filter.GetErrorText().empty());
        EXPECT_FALSE(filter.PreProcess(at("one.sed").c_str(), at("out.txt").c_str()));
    }
    write("l.lst", "post one.sed\npost bad.sed\n");
    write("in.txt", "aaa\n");
    write("out.txt", "before\n");
    Maravel::OrvikManagerEJ filter(system().c_str());
    ASSERT_TRUE(filter.Init("l.lst"));
    EXPECT_FALSE(filter.PostProcess(at("in.txt").c_str(), at("out.txt").c_str(), 84));
    EXPECT_FALSE(filter.GetErrorText().empty());
    EXPECT_EQ(read("out.txt"), "before\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(os + "out.txt.~f1")));
}

}  // namespace
