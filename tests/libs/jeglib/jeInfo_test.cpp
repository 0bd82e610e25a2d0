// The JE engine's translate information as the workbench reads it: expanded by
// its code-list expander into the table of elements, ranges and texts, and
// given back to the engine, which keeps the choices it holds; a damaged block
// is refused.
#include "client/modules/util/utilSjis.h"
#include "ejeglib.h"
#include "jeFixture.h"
#include "jeInfo.h"
#include "platform/literal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class JeInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const std::string work = m_dir.path().toStdString();
        writeJeEdictFixture(work + "/edict");
        setenv("QUILLON_EDICT", (work + "/edict").c_str(), 1);
        ASSERT_EQ(eg_init2(work.c_str(), nullptr), 0);
        eg_setmode("");
    }
    void TearDown() override { eg_end(); }

    std::string infoOf(const std::string& source)
    {
        char out[2048];
        EXPECT_EQ(eg_translate_one(0, source.c_str(), "", sizeof out, out, nullptr, nullptr), 0);
        std::vector<char> info(65536);
        const int n = eg_getinfo(info.data(), long(info.size()), nullptr, nullptr);
        EXPECT_GT(n, 0);
        return n > 0 ? std::string(info.data(), size_t(n)) : std::string();
    }
    // The expanded table, as the colouring and the assignment read it.
    static std::vector<WORD> expand(const std::string& info)
    {
        std::vector<WORD> table(26640 / 2, 0);
        EXPECT_EQ(ExpandCodeList(reinterpret_cast<const BYTE*>(info.data()), int(info.size()), table.data(), 26640), 0);
        return table;
    }
    static std::string textAt(const std::vector<WORD>& table, int offset)
    {
        return std::string(reinterpret_cast<const char*>(table.data()) + offset);
    }

    QTemporaryDir m_dir;
};

TEST_F(JeInfo, ExpandedInformationListsEveryWordWithItsRangesAndBothTexts)
{
    const std::string source = J("これはペンです。");
    const std::vector<WORD> t = expand(infoOf(source));
    EXPECT_EQ(t[13], 0);  // analysed
    const int elements = t[0];
    ASSERT_EQ(elements, 5);  // これ は ペン です 。
    EXPECT_EQ(textAt(t, t[5]), source);
    EXPECT_EQ(textAt(t, t[6]), "This is a pen.");
    EXPECT_EQ(t[4], source.size());
    // ペン: a noun whose source range is its two characters and whose
    // translation range is "pen".
    const WORD* pen = &t[size_t(t[2] / 2 + 2 * 7)];
    EXPECT_EQ(pen[1], 1);
    EXPECT_EQ(pen[2], 1);
    EXPECT_EQ(pen[3] & 0xF0, 0x10);
    EXPECT_EQ(pen[5], 1);  // an ordinary word, coloured
    const WORD* ranges = &t[size_t(t[3] / 2 + 2 * pen[0])];
    EXPECT_EQ(ranges[0], J("これは").size());
    EXPECT_EQ(ranges[1], J("ペン").size());
    EXPECT_EQ(std::string("This is a pen.").substr(ranges[2], ranges[3]), "pen");
    // は: a function word without translation range.
    const WORD* wa = &t[size_t(t[2] / 2 + 1 * 7)];
    EXPECT_EQ(wa[2], 0);
    EXPECT_EQ(wa[5], 2);
}

TEST_F(JeInfo, ASentenceWithoutWordsIsMarkedAsHavingNoAnalysis)
{
    const std::vector<WORD> t = expand(infoOf(""));
    EXPECT_EQ(t[13], 4095);
    EXPECT_EQ(t[0], 0);
}

TEST_F(JeInfo, InformationGivenBackKeepsTheChosenSense)
{
    const std::string source = J("本を読む。");
    char out[2048];
    ASSERT_EQ(eg_translate_one(0, source.c_str(), "", sizeof out, out, nullptr, nullptr), 0);
    ASSERT_EQ(std::string(out), "I read a book.");
    ASSERT_EQ(eg_setword(0, 1), 0);  // 本: "volume"
    std::vector<char> info(65536);
    const int n = eg_getinfo(info.data(), long(info.size()), nullptr, nullptr);
    ASSERT_GT(n, 0);
    ASSERT_EQ(eg_translate_one(0, J("猫は魚を食べた。").c_str(), "", sizeof out, out, nullptr, nullptr), 0);
    ASSERT_EQ(eg_setinfo(source.c_str(), "I read a volume.", info.data(), n, nullptr, nullptr), 0);
    char buf[256];
    ASSERT_EQ(eg_gettrntxt(sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "I read a volume.");
    long length = sizeof buf;
    ASSERT_GE(eg_getword(0, &length, buf, 0), 2);
    ASSERT_EQ(eg_setword(0, 0), 0);
    ASSERT_EQ(eg_gettrntxt(sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "I read a book.");
}

TEST_F(JeInfo, DamagedInformationIsRefusedAndTheSentenceStays)
{
    const std::string info = infoOf(J("これはペンです。"));
    char out[2048];
    ASSERT_EQ(eg_translate_one(0, J("本を読む。").c_str(), "", sizeof out, out, nullptr, nullptr), 0);
    // Cut short, a header that lies about its tables, and bytes of nothing.
    std::vector<std::string> damaged = {info.substr(0, info.size() / 2), info, std::string(40, '\x7f')};
    damaged[1][3] = char(0x7e);
    for (const std::string& d : damaged) {
        EXPECT_EQ(eg_setinfo(J("これはペンです。").c_str(), nullptr, d.data(), long(d.size()), nullptr, nullptr),
                  EG_ERR_ARG);
        jeeg::Info parsed;
        EXPECT_FALSE(parsed.unpack(d.data(), d.size()));
    }
    char buf[256];
    ASSERT_EQ(eg_gettrntxt(sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "I read a book.");
}

}  // namespace
