// The pane's find core on a pane of its own: ties between search strings,
// regular expressions as this engine reads them, bad patterns, a pattern that
// would backtrack without end, replacements the model cannot take, and a
// replace-all whose replacement holds what it searches for, and where a
// replace-all leaves the pane.
#include "editTestPane.h"

#include "client/modules/edit/findText.h"
#include "platform/regexp.h"

#include <chrono>

namespace {

class FindCoreTest : public PaneTest {
protected:
    std::string selection()
    {
        int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
        if (!pane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2))
            return "";
        return std::to_string(s1) + ":" + std::to_string(p1) + "-" + std::to_string(p2);
    }
    void search(std::initializer_list<const char*> strings)
    {
        pane->m_astrSearch.RemoveAll();
        for (const char* s : strings)
            pane->m_astrSearch.Add(s);
    }
    std::string text_(int s) const { return model->GetText(s, 0, 1); }
    void from(int sentence, int pos)
    {
        pane->ClearMarks(0);
        pane->MoveCaret(sentence, pos, 0);
    }
};

TEST_F(FindCoreTest, OnATieTheLaterStringWins)
{
    add({{"hello world", ""}});
    search({"hel", "hello"});
    from(1, 0);
    EXPECT_EQ(pane->FindText(0x000A, nullptr, nullptr, 0), 1);
    EXPECT_EQ(selection(), "1:0-5");
    search({"hello", "hel"});
    from(1, 0);
    pane->FindText(0x000A, nullptr, nullptr, 0);
    EXPECT_EQ(selection(), "1:0-3");
    // Backward the same: the later string's hit is kept.
    search({"world", "wor"});
    from(1, 11);
    pane->FindText(0x0008, nullptr, nullptr, 0);
    EXPECT_EQ(selection(), "1:6-9");
}

// What the search does with patterns on which the scripting engine's regular
// expressions and this one (PCRE2) part ways.
TEST_F(FindCoreTest, RegularExpressionsAsThisEngineReadsThem)
{
    add({{"Price: 12 cats, 3 dogs; cat\xe2\x80\x99s toy", ""}});
    const struct {
        const char* pattern;
        WORD caseFlag;
        const char* found;  // "" none
        const char* why;
    } cases[] = {
        {"\\d+", 0, "1:7-9", "same in both"},
        {"CATS", 0, "1:10-14", "case box off: ignore case"},
        {"CATS", FIND_OPT_CASE, "", "case box on"},
        {"(?<=3 )dogs", 0, "1:18-22", "look-behind: the scripting engine rejects it, here it matches"},
        {"[[:digit:]]+", 0, "1:7-9", "a POSIX class: there a set of letters, here the digits"},
        {"(?i)price", FIND_OPT_CASE, "1:0-5", "an inline option: there an error, here it overrides the case box"},
        {"d\\w++s", 0, "", "a possessive repeat never gives back, so no hit: there an error"},
        {"(?<n>cat)s", 0, "1:10-14", "a named group: there an error"},
        {"\\bcat\\b", 0, "1:24-27", "word boundaries alike"},
        {"^Price", FIND_OPT_CASE, "1:0-5", "the start of the sentence"},
        {"x*", 0, "", "an empty match is passed over: no hit of length 0"},
    };
    for (const auto& c : cases) {
        search({c.pattern});
        from(1, 0);
        const short r = pane->FindText(0x001A | c.caseFlag, nullptr, nullptr, 0);
        EXPECT_EQ(r > 0 ? selection() : std::string(), std::string(c.found)) << c.pattern << ": " << c.why;
    }
}

TEST(FindRegExp, GlobalGivesEveryMatchAndEachItsSubmatches)
{
    platform::RegExp re;
    re.SetPattern("(c)(a)?t");
    re.SetIgnoreCase(true);
    std::vector<platform::RegExpMatch> matches;
    EXPECT_EQ(re.Execute("Cat ct cat", &matches), 1);  // without Global: the first only
    re.SetGlobal(true);
    ASSERT_EQ(re.Execute("Cat ct cat", &matches), 3);
    EXPECT_EQ(std::string(matches[1].Value.GetString()), "ct");
    ASSERT_EQ(matches[1].SubMatches.size(), 2u);
    EXPECT_EQ(std::string(matches[1].SubMatches[0].GetString()), "c");
    EXPECT_EQ(std::string(matches[1].SubMatches[1].GetString()), "");  // took no part
    EXPECT_EQ(matches[2].ByteIndex, 7);
}

TEST_F(FindCoreTest, ABrokenPatternIsNamedWithItsPositionAndSearchesNothing)
{
    add({{"a (cat) here", ""}});
    search({"(cat"});
    from(1, 0);
    EXPECT_EQ(pane->FindText(0x001A, nullptr, nullptr, 1), -1);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    const std::string text = CmsgApi::Recorded().back().text.GetString();
    EXPECT_NE(text.find(J("検索パターン文字列の指定に誤りがあります。")), std::string::npos);
    EXPECT_NE(text.find(J("位置: 5")), std::string::npos);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(pane->ReplaceAll(0x001B, "dog"), 0);
    EXPECT_EQ(text_(1), "a (cat) here");
}

TEST_F(FindCoreTest, APatternThatBacktracksWithoutEndIsCutOff)
{
    add({{std::string(3000, 'a') + "!", ""}});
    search({"^(\\w+\\s?)*$"});
    from(1, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pane->FindText(0x001A, nullptr, nullptr, 0), -1);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(ms.count(), 3000);
}

TEST_F(FindCoreTest, AReplacementThatMakesTheSentenceTooLongIsRefused)
{
    const std::string sentence = std::string(4000, 'a') + " cat";
    add({{sentence, ""}});
    search({"cat"});
    pane->SetSelection(1, 4001, 0, 1, 4004, 0, 2);
    const std::string longer(100, 'x');
    EXPECT_LT(pane->FindText(0x000B, "cat", longer.c_str(), 1), 0);
    EXPECT_EQ(text_(1), sentence);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_WARN);
}

TEST_F(FindCoreTest, ReplaceAllWhoseReplacementHoldsTheTextReplacesEachOnceAndUndoesAsOne)
{
    add({{"a cat and a cat", ""}, {"no", ""}, {"cat\xe2\x80\x99s", ""}});
    search({"cat"});
    from(1, 0);
    EXPECT_EQ(pane->ReplaceAll(0x000A, "cats"), 3);
    EXPECT_EQ(text_(1), "a cats and a cats");
    EXPECT_EQ(text_(3), "cats\xe2\x80\x99s");
    EXPECT_GE(model->Undo(), 0);
    EXPECT_EQ(text_(1), "a cat and a cat");
    EXPECT_EQ(text_(3), "cat\xe2\x80\x99s");
    // A replacement at the very start of a sentence counts like any other.
    search({"a"});
    from(1, 0);
    EXPECT_EQ(pane->ReplaceAll(0x000E, "ba"), 6);
    EXPECT_EQ(text_(1), "ba cbat band ba cbat");
    EXPECT_EQ(text_(3), "cbat\xe2\x80\x99s");
}

// The pane stays frozen through the run: it ends scrolled to the last hit,
// far below the first screen, with the caret shown just behind it.
TEST_F(FindCoreTest, ReplaceAllEndsWithItsLastHitInViewAndTheCaretOnIt)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({i == 2 || i == 5 || i == 37 ? J("a “dog” ran") : "no hit here",
                        J("犬が走った。")});
    add(rows);
    search({"dog"});
    from(1, 0);
    ASSERT_EQ(display->GetTopSentence(), 1);
    EXPECT_EQ(pane->ReplaceAll(0x000E, "wolf"), 3);
    EXPECT_EQ(text_(37), J("a “wolf” ran"));
    const DeditNCaret c = caret();
    EXPECT_EQ(c.nSentence, 37);
    EXPECT_EQ(c.nPos, int(J("a “wolf").size()));  // just behind the replacement
    EXPECT_EQ(c.wSide, 0);
    EXPECT_GT(display->GetTopSentence(), 1);
    EXPECT_LE(display->GetTopSentence(), 37);
    int x = 0, y = 0;
    const short at = display->PositionToPoint(c.nSentence, c.nPos, c.nSub, c.wSide, &x, &y);
    EXPECT_LE(at, 0) << "the caret's place is off screen";
    EXPECT_NE(at, -10);
    EXPECT_EQ(pane->IsCaretShown(), 1);
    EXPECT_FALSE(pane->m_wFlags & EDITN_FLAG_FROZEN);
}

}  // namespace
