// Term extraction's records and marks: one row per term however often it
// occurs, one count per place, rows ordered by word, and the marks as the
// engine's equivalent or the text's translation decide them.
#include "toolYougoExtract.h"

#include "platform/literal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how extracted terms are gathered into rows, how each occurrence is marked, and which
// occurrences a listing type shows. The helpers place and term build the input: a place is a
// sentence with its ranges, a term is a record with fixed fields apart from its word and its
// translation in the text. Add files a place under a matching row or opens a new one. YougoMark
// and YougoListed are tested on plain values, without a list.
CyougoExtractPos place(int sentence, std::initializer_list<short> pairs, short trsStart = 0)
{
    CyougoExtractPos p;
    p.m_nSentence = sentence;
    // The range words are the number of source pairs, a 1, the pairs, then the translation's start
    // and length. For {4, 7} and start 0 that is 1, 1, 4, 7, 0, 4. The words must fit into
    // m_range, as the copy does not check.
    std::vector<short> words{short(pairs.size() / 2), 1};
    words.insert(words.end(), pairs);
    words.push_back(trsStart);
    words.push_back(4);
    std::memcpy(p.m_range.data(), words.data(), words.size() * sizeof(short));
    return p;
}

CyougoExtractRecord term(const char* word, const char* body = "会議")
{
    CyougoExtractRecord r;
    r.m_strWord = J(word).c_str();
    r.m_strTranslation = J("会議").c_str();
    r.m_strHinshi = J("名詞").c_str();
    r.m_strDictID = "Y1";
    r.m_strBodyTranslation = J(body).c_str();
    r.m_strMark = J("○").c_str();
    return r;
}

// Add returns the row's index, or -1 when the row already has that sentence with the same source
// ranges. Of the four adds with the same translation one is such a repeat, which leaves three
// positions in one row.
TEST(YougoExtractRecords, ThePlaceCountsOnceAndEachSentenceAgain)
{
    CyougoExtractRecordList list;
    bool created = false;
    EXPECT_EQ(list.Add(term("meeting"), place(1, {4, 7}), &created), 0);
    EXPECT_TRUE(created);
    // A second guess over the same ranges; its translation range may differ.
    EXPECT_EQ(list.Add(term("meeting"), place(1, {4, 7}, 9), &created), -1);
    EXPECT_EQ(list.Add(term("meeting"), place(2, {4, 7}), &created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(list.Add(term("meeting"), place(2, {20, 7}), &created), 0);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.GetAt(0).m_positions.size(), 3u);
    // Another translation in the text is a row of its own.
    EXPECT_EQ(list.Add(term("meeting", "ミーティング"), place(3, {0, 7}), &created), 1);
    EXPECT_TRUE(created);
}

TEST(YougoExtractRecords, RowsFollowTheWordsAndAPrefixGoesAfter)
{
    CyougoExtractRecordList list;
    // The order of adding matters to the expected rows. Where one word begins another, the later
    // one stands after: "sign" was added after "signal", and "signature" after "sign".
    for (const char* w : {"signal", "sign", "apple", "zebra", "signature", "東京"})
        list.Add(term(w), place(1, {short(std::strlen(w)), 1}), nullptr);
    std::vector<std::string> words;
    for (int i = 0; i < list.GetSize(); ++i)
        words.push_back(list.GetAt(i).m_strWord.GetString());
    EXPECT_EQ(words, (std::vector<std::string>{"apple", "signal", "sign", "signature", "zebra", J("東京")}));
}

TEST(YougoExtractMarks, TheEngineOrTheTextDecides)
{
    // An empty body gives "--" even if the engine agrees. With an engine word, both word and part
    // of speech must match, whatever the body says. In the last three cases, je forgives the case
    // of the first letter only: "Meeting" matches "meeting", "MEETING" does not.
    const struct {
        const char *body, *translation, *hinshi, *engineWord, *engineHinshi;
        bool je;
        const char* mark;
    } cases[] = {
        {"", "会議", "名詞", "会議", "名詞", false, "--"},
        {"会議", "会議", "名詞", "会議", "名詞", false, "○"},
        {"会議", "会議", "名詞", "会合", "名詞", false, "×"},
        {"会議", "会議", "名詞", "会議", "動詞", false, "×"},
        // Without the engine's pair the text's translation is compared.
        {"会議", "会議", "名詞", "", "名詞", false, "○"},
        {"Meeting", "meeting", "名詞", "", "", true, "○"},
        {"Meeting", "meeting", "名詞", "", "", false, "×"},
        {"MEETING", "meeting", "名詞", "", "", true, "×"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(YougoMark(J(c.body).c_str(), J(c.translation).c_str(), J(c.hinshi).c_str(),
                                         J(c.engineWord).c_str(), J(c.engineHinshi).c_str(), c.je)
                                  .GetString()),
                  J(c.mark))
            << c.body << " / " << c.translation << " je " << c.je;
}

// A match is listed only when the second argument is true, while a mismatch is listed without it.
// The mark "--" does not count as a mismatch; it belongs to YOUGO_NO_TRANSLATION.
TEST(YougoExtractMarks, TheTypesListTheirOccurrences)
{
    const CString match(J("○").c_str()), mismatch(J("×").c_str()), none("--"), body(J("会議").c_str());
    EXPECT_TRUE(YougoListed(YOUGO_ALL, false, "", none));
    EXPECT_TRUE(YougoListed(YOUGO_MATCH, true, body, match));
    EXPECT_FALSE(YougoListed(YOUGO_MATCH, false, body, match));
    EXPECT_FALSE(YougoListed(YOUGO_MATCH, true, body, mismatch));
    EXPECT_TRUE(YougoListed(YOUGO_MISMATCH, false, body, mismatch));
    EXPECT_FALSE(YougoListed(YOUGO_MISMATCH, true, "", none));
    EXPECT_TRUE(YougoListed(YOUGO_NO_TRANSLATION, true, "", none));
    EXPECT_FALSE(YougoListed(YOUGO_NO_TRANSLATION, true, body, match));
}

}  // namespace
