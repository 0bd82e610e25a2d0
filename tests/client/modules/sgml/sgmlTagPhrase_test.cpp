// Tag phrases of one sentence against the TRANSLATE table.
#include "sgmlTagPhrase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs sentences through the tag phrase search and compares each phrase, flattened to one string,
// with a written expectation. Tables are loaded from short temporary files, which are deleted
// before the first search, so look-ups cannot go back to them by path. A list built fresh for one
// sentence also serves as the reference for a scan object that is reused from sentence to
// sentence.
std::string piece(const CPosData& d) { return d.IsEmpty() ? "" : std::string(d.CBufPos::pointer, size_t(d.CBufPos::length)); }

// Each phrase as "start|content|end|flag".
std::vector<std::string> phrases(const std::string& text, const CSpTagTables* tables)
{
    CTagPhraseList list(text.c_str(), int(text.size()), tables);
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i) {
        const CTagPhrase& p = list.items[i];
        // The parts are copied into strings while the list and the text are still alive. For
        // "<B>w</B>" this gives "<B>|w|</B>|1"; a missing part leaves its field empty.
        out.push_back(piece(p.startTag) + "|" + piece(p.content) + "|" + piece(p.endTag) + "|" +
                      std::to_string(p.flag));
    }
    return out;
}

TEST(TagPhrase, ListedTagsBecomePhrasesInOrderOfTheirEnds)
{
    const auto path = std::filesystem::temp_directory_path() / ("qln-phr-" + std::to_string(::getpid()) + ".tbl");
    // The unnamed stream is flushed and closed at the end of this statement, so the table read
    // next finds a complete file.
    std::ofstream(path) << "<B></B>\n<A></A>\n<BR>\n";
    CSpTagTables tables(path.string().c_str(), nullptr);
    std::filesystem::remove(path);
    // An inner phrase ends first and so comes first: <b> is listed before the <A> around it, whose
    // content keeps the inner tags. An end tag without a start takes the text from the sentence's
    // beginning, with flag 0.
    const struct {
        const char* text;
        std::vector<std::string> phrases;
    } cases[] = {
        {"<B>w</B>", {"<B>|w|</B>|1"}},
        {"a<br>b", {"<br>|||0"}},
        {"<A href=\"x\">see <b>this</b> now</A>.",
         {"<b>|this|</b>|1", "<A href=\"x\">|see <b>this</b> now|</A>|1"}},
        {"<B>open to the end", {"<B>|open to the end||1"}},
        {"rest of it</B> more", {"|rest of it|</B>|0"}},
        {"a < b and <I>x</I>", {}},
        {"no tags here.", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phrases(c.text, &tables), c.phrases) << c.text;
    EXPECT_TRUE(phrases("<B>w</B>", nullptr).empty());
}

// A zero length gives an empty string without reading the pointer.
std::string span(const DtagSpan& d) { return d.length ? std::string(d.pointer, size_t(d.length)) : ""; }

// One scan serves sentence after sentence and keeps the table's answers for
// the tag names it met: each sentence still gets what a fresh list finds,
// whatever spellings came before, however many, and under which table.
TEST(TagPhrase, ScanReusedAcrossSentencesAndTablesFindsWhatAFreshListFinds)
{
    const auto dir = std::filesystem::temp_directory_path();
    const auto pairs = dir / ("qln-phr3-" + std::to_string(::getpid()) + ".tbl");
    const auto lone = dir / ("qln-phr4-" + std::to_string(::getpid()) + ".tbl");
    std::ofstream(pairs) << "<B></B>\n<A></A>\n<BR>\n";
    // B stands here without an end tag, while the other file pairs it, so "<b>x</b>" must give
    // different phrases under the two tables.
    std::ofstream(lone) << "<I></I>\n<B>\n";
    CSpTagTables withPairs(pairs.string().c_str(), nullptr), withLone(lone.string().c_str(), nullptr);
    std::filesystem::remove(pairs);
    std::filesystem::remove(lone);
    std::string many;
    for (int i = 0; i < 12; ++i)
        many += "<c" + std::to_string(i) + ">";
    // The order of the cases matters: the same <b> is asked under the paired table, the lone one,
    // none and the paired one again, so an answer kept from the wrong table would show.
    const struct {
        const CSpTagTables* tables;
        std::string text;
        std::vector<std::string> phrases;
    } cases[] = {
        {&withPairs, "<b>x</b>", {"<b>|x|</b>|1"}},
        {&withPairs, "<B>y</B> and <b>z</b>", {"<B>|y|</B>|1", "<b>|z|</b>|1"}},
        {&withPairs, "<bx>z</bx>", {}},
        {&withLone, "<b>x</b>", {"<b>|||0", "|<b>x|</b>|0"}},
        {&withLone, "<i>w</i>", {"<i>|w|</i>|1"}},
        {&withPairs, "<i>w</i>", {}},
        {&withPairs, many + "<b>v</b>", {"<b>|v|</b>|1"}},
        {&withPairs, "<a>u</a><br>", {"<a>|u|</a>|1", "<br>|||0"}},
        {nullptr, "<b>x</b>", {}},
        {&withPairs, "<b>x</b>", {"<b>|x|</b>|1"}},
    };
    // Declared outside the loop on purpose, since a new scan for each case would carry nothing
    // over.
    CTagPhraseScan scan;
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const DtagPhraseSpans& p : scan.Run(c.text.c_str(), int(c.text.size()), c.tables))
            found.push_back(span(p.startTag) + "|" + span(p.content) + "|" + span(p.endTag) + "|" + std::to_string(p.flag));
        EXPECT_EQ(found, c.phrases) << c.text;
        EXPECT_EQ(found, phrases(c.text, c.tables)) << c.text;
    }
}

TEST(TagPhrase, HasTextIgnoresBlanksAndLineEnds)
{
    const auto path = std::filesystem::temp_directory_path() / ("qln-phr2-" + std::to_string(::getpid()) + ".tbl");
    std::ofstream(path) << "B B\n";
    CSpTagTables tables(path.string().c_str(), nullptr);
    std::filesystem::remove(path);
    const std::string blank = "<B> \r\n</B>", word = "<B> x </B>";
    CTagPhraseList a(blank.c_str(), int(blank.size()), &tables), b(word.c_str(), int(word.size()), &tables);
    // Stops the test before items[0] is read from an empty list.
    ASSERT_EQ(a.count, 1);
    ASSERT_EQ(b.count, 1);
    EXPECT_FALSE(a.items[0].HasText());
    EXPECT_TRUE(b.items[0].HasText());
}

}  // namespace
