// The shipped message catalog: every number the workbench shows is there, with
// placeholders that fit the arguments its callers pass; and where it is found.
#include "msgApi.h"
#include "msgCatalog.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The conversion letters of a printf format, in order ("%d of %s" gives "ds").
std::string conversions(const std::string& format)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // The step past '%' happens before the test, so "%%" is consumed as a pair and adds no
        // letter: "100%% done" gives an empty result.
        if (++i < format.size() && format[i] == '%')
            continue;
        // Flags, width, precision and the length letters l and h are passed over, so "%08ld" adds
        // only d. A '*' is not in the set and would itself be returned as the letter, which then
        // fails a comparison with "d".
        while (i < format.size() && std::string("-+ #0123456789.lh").find(format[i]) != std::string::npos)
            ++i;
        // A format that ends inside a conversion, such as "50%", has no letter left to add.
        if (i < format.size())
            out += format[i];
    }
    return out;
}

// The catalog path is static in CmsgApi and shared by all its objects, so the fixture sets it
// before each test and gives it up again afterwards.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable stays unset for the later tests of this process; TearDown does not bring it
        // back.
        unsetenv("QUILLON_DATA_DIR");
        CmsgApi::SetCatalogFile(QUILLON_SOURCE_DIR "/data/bin/mrmsg.txt");
    }
    void TearDown() override { CmsgApi::SetCatalogFile(nullptr); }

    CmsgApi msg;
};

// Numbers with the arguments their callers pass ("" for none). A number whose
// callers pass different arguments must take none.
struct Use {
    int number;
    // One letter for each argument in the order passed: "dds" means two integers and then a
    // string.
    const char* args;
};

// The match is exact in letters, count and order. For {40049, "ddss"} a text that puts a string
// first, or leaves one argument out, fails, because printf takes its arguments by position and
// would read an integer as a pointer. A translator may reword a text but not reorder its
// placeholders.
const Use kUses[] = {
    {40000, ""}, {40001, ""}, {40002, ""}, {40003, ""}, {40007, ""}, {40008, "d"},
    {40009, ""}, {40011, ""}, {40012, ""}, {40013, ""}, {40015, ""}, {40018, "d"},
    {40019, "d"}, {40020, "dd"}, {40028, "d"}, {40029, ""}, {40032, ""}, {40035, "s"},
    {40036, "s"}, {40049, "ddss"}, {40051, "d"}, {40052, ""}, {40053, ""}, {40060, ""},
    {40061, ""}, {40062, ""}, {40063, ""}, {40064, ""}, {40065, ""}, {40066, ""},
    {40067, ""}, {40080, "d"}, {40081, ""}, {40082, "dd"}, {40083, ""}, {40084, "d"},
    {40085, ""}, {40086, "s"}, {40087, "dd"}, {40088, "s"}, {40089, ""}, {40091, "dd"},
    {40092, ""}, {40093, ""}, {40098, "s"}, {40100, ""}, {40101, ""}, {40102, ""},
    {40103, ""}, {40104, ""}, {40105, ""}, {40201, "d"}, {40202, "dd"}, {40206, "d"},
    {40207, "dd"}, {40208, "d"}, {40209, ""}, {40210, ""}, {40213, ""}, {40214, ""},
    {40215, "dd"}, {40218, "s"}, {40219, ""}, {40220, ""}, {40221, ""}, {40222, "d"},
    {40224, ""}, {40226, "s"}, {40230, "s"}, {40240, "d"}, {40241, ""}, {40242, "d"},
    {40243, ""}, {40244, "d"}, {40246, ""}, {40247, "d"}, {40248, ""}, {40252, "d"},
    {40253, "d"}, {40254, "d"}, {40256, "d"}, {40257, "d"}, {40258, "d"}, {40260, ""},
    {40262, "d"}, {40270, "ds"}, {40271, "dds"}, {40272, "ddd"}, {40273, "dddd"},
    {40274, "ddd"}, {40282, ""}, {40283, ""}, {40284, ""}, {40294, "d"}, {40307, "d"},
    {40308, "dd"}, {40313, ""}, {40314, ""}, {40322, "dd"}, {40323, "dd"}, {40325, ""},
    {40326, ""}, {40328, ""}, {40329, ""}, {40400, ""}, {40405, ""}, {40406, ""},
    {40412, ""}, {40441, ""}, {40442, ""}, {40460, ""}, {40461, ""}, {40702, ""},
    {40750, ""}, {40751, ""}, {40756, ""}, {40757, ""}, {40863, ""}, {41201, ""},
    {41202, ""}, {41203, ""}, {42001, ""}, {42002, ""}, {42003, ""}, {42004, "d"},
    {42005, "s"}, {42006, "s"},
};

TEST_F(CatalogTest, EveryShownNumberHasATextThatFitsItsArguments)
{
    // These are the opening words of the text shown for an unknown number. LoadString gives CP932,
    // so the UTF-8 literal has to be converted or the search could not match.
    const std::string missing = platform::utf8ToCp932("メッセージ番号");
    for (const auto& use : kUses) {
        // LoadString leaves the placeholders unformatted, which is what lets conversions() read
        // them from the text.
        const std::string text = msg.LoadString(use.number).str();
        EXPECT_EQ(text.find(missing), std::string::npos) << use.number << " has no text";
        EXPECT_EQ(conversions(text), use.args) << use.number;
    }
}

TEST_F(CatalogTest, EngineCodeTextsTakeOneInteger)
{
    // Shown with the code (or the dictionary's place) as the only argument.
    const int codes[] = {-104, -103, -1000, -1001, -1002, -1003, -1004, -1012, -3000,
                         -3001, -4019, -4020, -4039, -4040, -5001, -5002, -5003, -1};
    for (int code : codes) {
        const int number = msg.GetId(code, nullptr);
        const std::string args = conversions(msg.LoadString(number).str());
        // A text without a placeholder is accepted too, since printf ignores an argument that is
        // left over. "s" or "dd" fails: the single integer cannot serve them.
        EXPECT_TRUE(args == "d" || args.empty()) << code << " -> " << number << ": " << args;
    }
}

TEST_F(CatalogTest, QuestionUseOfANumberHasItsOwnText)
{
    // 40262 reports an engine failure with its code and also asks before replacing.
    CmsgApi::SetInteractive(false);
    CmsgApi::ClearRecorded();
    // 514 is a warning box, and -104 fills the "%d" that kUses lists for 40262.
    msg.Display(514, 40262, -104);
    const std::string error = CmsgApi::Recorded().back().text.str();
    EXPECT_NE(error.find("-104"), std::string::npos);
    // The same number under a question style (1025, Yes/No/Cancel) gets no argument, so its text
    // must hold no placeholder; the last check of this test makes sure of that.
    msg.Display(1025, 40262);
    const std::string question = CmsgApi::Recorded().back().text.str();
    EXPECT_NE(question, error);
    EXPECT_EQ(conversions(question), "");
}

TEST(CatalogWidthTest, HugeFieldWidthsAreRefusedModestOnesKept)
{
    // "%256d" and "%-257s" mark the two sides of the width limit. "%*d" is refused because its
    // width would come from an argument, where the catalog cannot check it.
    const struct {
        const char* format;
        bool kept;
    } cases[] = {
        {"%0999999999d", false}, {"%.999999999d", false}, {"%-257s", false}, {"%*d", false},
        {"%08d", true},          {"%256d", true},         {"%5.2d%%", true}, {"100%% done", true},
    };
    QTemporaryDir dir;
    const std::string file = dir.filePath("mrmsg.txt").toStdString();
    {
        // The inner block closes the stream, so the file is complete on disk before SetCatalogFile
        // names it.
        std::ofstream out(file);
        // Cases are numbered from 40000 in table order; the checking loop counts the same way, so
        // the two must stay in step.
        int number = 40000;
        for (const auto& c : cases)
            out << number++ << '\t' << c.format << '\n';
    }
    CmsgApi::SetCatalogFile(file.c_str());
    CmsgApi::SetInteractive(false);
    CmsgApi msg;
    const int style = 0;  // a plain box; a variable, not a literal null pointer
    int number = 40000;
    for (const auto& c : cases) {
        EXPECT_EQ(mrmsg::catalogText(number).has_value(), c.kept) << c.format;
        // A refused line leaves the number unknown: a short stand-in is shown.
        CmsgApi::ClearRecorded();
        // The argument is an integer, so a format that is kept may take one "%d" at most; a kept
        // "%s" would read 7 as a pointer. The number moves on only here, after catalogText has
        // used it.
        msg.Display(style, number++, 7);
        ASSERT_FALSE(CmsgApi::Recorded().empty());
        // The widest kept format, "%256d", gives 256 characters, which 300 leaves room for.
        EXPECT_LT(CmsgApi::Recorded().back().text.GetLength(), 300) << c.format;
    }
    CmsgApi::SetCatalogFile(nullptr);
}

TEST(CatalogPlaceTest, DataDirectoryIsSearchedBeforeTheSourceTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
    // The temporary stream closes at the end of this statement, so the line is written before the
    // catalog is looked up.
    std::ofstream(dir.filePath("bin/mrmsg.txt").toStdString()) << "40008\tfrom the data folder %d\n";
    setenv("QUILLON_DATA_DIR", dir.path().toUtf8().constData(), 1);
    // A null path drops any file set by name and leaves the place to the search. It comes after
    // setenv so that the search sees the new folder.
    CmsgApi::SetCatalogFile(nullptr);
    CmsgApi msg;
    EXPECT_EQ(msg.LoadString(40008).str(), "from the data folder %d");

    unsetenv("QUILLON_DATA_DIR");
    // The search has to be started again after the variable changes. The same msg object must then
    // give the other text, so texts may not be held in the object.
    CmsgApi::SetCatalogFile(nullptr);
    // This is the wording of 40008 in the shipped catalog; changing it there means changing it
    // here.
    EXPECT_EQ(msg.LoadString(40008).str(), platform::utf8ToCp932("%d 文を読み込みました。"));
}

}  // namespace
