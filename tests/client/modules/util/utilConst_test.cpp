// The constant tables hold the right CP932 bytes in the right slots.
#include "utilConst.h"

#include "platform/codepage.h"
#include "platform/literal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected texts are UTF-8 here and converted, so a wrong escape in the
// tables shows up as a difference.
TEST(ConstTables, DirectionTablesAreEjThenJe)
{
    // Index 0 of each table belongs to ej and index 1 to je; swapping them would pair each
    // direction with the other's extensions and folders.
    struct Case {
        const CString* table;
        const char* ej;
        const char* je;
    };
    const Case cases[] = {
        {pairFileExt, ".edh", ".jdh"},
        {userDictExt, ".udc", ".jdc"},
        {directionFolder, "ej\\", "je\\"},
        {pairFilePatterns, "*.edh *.eph *.emh", "*.jdh *.jph *.jmh"},
        {pairFileFilter, "*.edh;*.eph;*.emh", "*.jdh;*.jph;*.jmh"},
        {learnDictFolder, "ej\\学習", "je\\学習"},
        {userDictFolder, "ej\\user", "je\\user"},
        {dictListFile, "ej\\dic\\DicLstEJ.ini", "je\\dic\\DicLstJE.ini"},
        {dictSourceFilters, "英日辞書ソースファイル (*.opt)|*.opt|全てのファイル (*.*)|*.*||",
         "日英辞書ソースファイル (*.dic)|*.dic|全てのファイル (*.*)|*.*||"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(J(c.ej), c.table[0]) << c.ej;
        EXPECT_EQ(J(c.je), c.table[1]) << c.je;
    }
}

TEST(ConstTables, StyleNamesAndLists)
{
    EXPECT_EQ(CString(".ini"), styleFileExt);
    EXPECT_EQ(CString("#default#"), defaultStyleName);
    EXPECT_EQ(J("<スタイルなし>"), noStyleName);

    const char* ej[] = {"AUX", "CONJ", "PREP", "ARTPRO", "KATA", "ETC"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CString(ej[i]), ejGroupNames[i]);
    EXPECT_EQ(CString("ETC"), jeGroupNames[0]);

    const char* forms[] = {"Be …/Take …", "Am …/Take …", "Are …/Take …", "Is …/Takes …"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(J(forms[i]), jeVerbForms[i]) << i;
    // Looks for the raw CP932 bytes of the ellipsis, without J(), so an error in the conversion
    // cannot hide the same error in the table. 0 means found at the very start.
    EXPECT_EQ(0, jeVerbForms[0].Find("Be \x81\x63/"));

    EXPECT_EQ(J("Aaあぁアァ亜宇"), fontSampleTexts[0]);
    EXPECT_EQ(CString("AaBbYyZz"), fontSampleTexts[1]);

    const char* encodings[] = {"UTF-8", "SJIS", "EUC", "JIS"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CString(encodings[i]), keywordEncodings[i]);
}

TEST(ConstTables, PartOfSpeechRowsEndAtTheFirstEmptyEntry)
{
    const std::vector<const char*> rows[2] = {
        {"名詞", "自動詞", "他動詞", "動詞(原形)", "動詞", "動名詞", "過去分詞", "現在分詞", "形容詞", "副詞",
         "副詞句", "前置詞句", "従属接続詞", "前置詞", "単位", "固有名詞", "不定"},
        {"名詞", "動詞", "形容詞", "形容動詞", "副詞", "格助詞", "連体助詞", "不定"},
    };
    for (int dir = 0; dir < 2; ++dir) {
        size_t n = 0;
        // A row has 18 slots. The bound stops the loop inside the row even if no empty entry ends
        // it.
        while (n < 18 && !partOfSpeechNames[dir][n].IsEmpty())
            ++n;
        // Must hold before the next loop, which uses n to index the expected names: 17 for the
        // first row and 8 for the second.
        ASSERT_EQ(rows[dir].size(), n) << dir;
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(J(rows[dir][i]), partOfSpeechNames[dir][i]) << dir << ":" << i;
        // The slots after the last name, 1 in the first row and 10 in the second, must all be
        // empty, not just the one that ends the row.
        for (size_t i = n; i < 18; ++i)
            EXPECT_TRUE(partOfSpeechNames[dir][i].IsEmpty());
    }
}

}  // namespace
