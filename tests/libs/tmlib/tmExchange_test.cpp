// TMX and tab-separated import and export of the translation-memory library.
#include "tmExchange.h"

#include <gtest/gtest.h>

using namespace tmlib;

namespace {

// A TMX 1.4 file in the standard form other tools write: a DOCTYPE, header
// properties, a note, inline codes and a third language.
const char* const kForeignTmx = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tmx SYSTEM "tmx14.dtd">
<tmx version="1.4">
  <header creationtool="OtherTool" creationtoolversion="5.0" datatype="html" segtype="sentence"
          adminlang="en-US" srclang="en-US" o-tmf="Other">
    <prop type="x-project">Manual</prop>
  </header>
  <body>
    <tu tuid="1" creationdate="20200101T120000Z">
      <note>first</note>
      <tuv xml:lang="ja-JP"><seg>ファイルを開く。</seg></tuv>
      <tuv xml:lang="en-US"><seg>Open the <bpt i="1">&lt;b&gt;</bpt>file<ept i="1">&lt;/b&gt;</ept>.</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="EN-us"><seg>Close  it.</seg></tuv>
      <tuv xml:lang="de-DE"><seg>Schließen.</seg></tuv>
    </tu>
    <tu><tuv xml:lang="en-US"><seg>Only one side.</seg></tuv></tu>
  </body>
</tmx>)";

}  // namespace

TEST(TmExchange, ForeignTmxImportsSourceByHeaderLanguage)
{
    std::vector<Unit> units;
    ASSERT_TRUE(readTmx(kForeignTmx, units));
    // The third unit of the file has only an English side and is dropped, so two of the three
    // remain.
    ASSERT_EQ(units.size(), 2u);
    // The Japanese variant comes first in this unit, so the source is picked by the srclang of the
    // header and not by position. The markup inside bpt and ept is code, not text, and leaves no
    // trace.
    EXPECT_EQ(units[0].source, "Open the file.");
    EXPECT_EQ(units[0].translation, "ファイルを開く。");
    // "EN-us" has to match the header's "en-US" without regard to case, and the two spaces in the
    // file become one. The German variant then serves as the translation, so the other language
    // need not be Japanese.
    EXPECT_EQ(units[1].source, "Close it.");
    EXPECT_EQ(units[1].translation, "Schließen.");
}

// The languages are the memory's direction: an English source that holds a
// kanji is still English, so the unit keeps two languages and comes back.
TEST(TmExchange, TmxRoundTripKeepsUnitsWithTheLanguagesOfTheDirection)
{
    // The first unit holds characters that XML must escape, the second a source of mixed scripts.
    std::vector<Unit> in = {{"A < B & C", "AはB未満", 0, false},
                            {"We meet in 東京.", "東京で会います。", 0, false}};
    const std::string tmx = writeTmx(in, "en", "ja");
    const auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t at = tmx.find(what); at != std::string::npos; at = tmx.find(what, at + 1))
            ++n;
        return n;
    };
    // Each unit must give one variant per language. If the language were judged from the text, the
    // source with 東京 could be labelled ja, and the counts would be 1 and 3.
    EXPECT_EQ(count("<tuv xml:lang=\"en\">"), 2) << tmx;
    EXPECT_EQ(count("<tuv xml:lang=\"ja\">"), 2) << tmx;
    std::vector<Unit> out;
    ASSERT_TRUE(readTmx(tmx, out));
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[i].source, in[i].source);
        EXPECT_EQ(out[i].translation, in[i].translation);
    }
}

// A unit imported from TMX must match the sentence it came from exactly, so
// the ideographic and no-break spaces inside it stay as they are.
TEST(TmExchange, TmxKeepsIdeographicAndNoBreakSpaces)
{
    // The 1 after the no-break space is written \x31 because a hexadecimal escape takes in every
    // hex digit that follows: \xA01 would be read as one escape too large for a char.
    const char* tmx = "<tmx version=\"1.4\"><header srclang=\"ja\"/><body><tu>"
                      "<tuv xml:lang=\"ja\"><seg>\xE3\x80\x80第１章\xE3\x80\x80概要</seg></tuv>"
                      "<tuv xml:lang=\"en\"><seg>Chapter\xC2\xA0\x31  \u2014 overview</seg></tuv>"
                      "</tu></body></tmx>";
    std::vector<Unit> units;
    ASSERT_TRUE(readTmx(tmx, units));
    ASSERT_EQ(units.size(), 1u);
    // The ideographic space at the start must survive too, so the text may not be trimmed of it.
    // In the translation two plain spaces become one, while the no-break space stays.
    EXPECT_EQ(units[0].source, "\xE3\x80\x80第１章\xE3\x80\x80概要");
    EXPECT_EQ(units[0].translation, "Chapter\xC2\xA0\x31 \u2014 overview");
}

TEST(TmExchange, BrokenTmxIsRefused)
{
    std::vector<Unit> units;
    // The first input is cut off before its elements are closed; the second is well-formed XML
    // whose root is not tmx.
    EXPECT_FALSE(readTmx("<tmx><body><tu>", units));
    EXPECT_FALSE(readTmx("<html/>", units));
}

TEST(TmExchange, TabSeparatedReadsUtf8AndShiftJisAndSkipsBadLines)
{
    std::vector<Unit> units;
    // Four lines give two units: the one without a tab and the one with an empty source are
    // skipped, and the third field of the last is ignored. The byte order mark and the carriage
    // return must not end up in the texts.
    readTsv("\xEF\xBB\xBFHello\t\xE3\x81\x93\xE3\x82\x93\r\nno tab here\n\tempty source\nx\ty\tz\n", units);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].translation, "\xE3\x81\x93\xE3\x82\x93");
    EXPECT_EQ(units[1].translation, "y");
    units.clear();
    // The byte 82 cannot begin a UTF-8 character, so this text can be told from UTF-8. The result
    // is nevertheless the same UTF-8 as above.
    readTsv("Hello\t\x82\xB1\x82\xF1\n", units);  // Shift-JIS こん
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].translation, "\xE3\x81\x93\xE3\x82\x93");
}

TEST(TmExchange, TabSeparatedWriteFlattensTabsAndLineEnds)
{
    std::vector<Unit> out;
    // Written as they are, the tab and line end would break the line apart: it would read back as
    // source "a" with translation "b", and "d" would be lost.
    readTsv(writeTsv({{"a\tb", "c\nd", 0, false}}), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].source, "a b");
    EXPECT_EQ(out[0].translation, "c d");
}

// Damaged or hostile files: refused, or read for the units that are whole,
// at once and without exhausting anything.
TEST(TmExchange, HostileOrBrokenTmxIsRefusedOrReadInPart)
{
    // 100,000 nested elements would exhaust the stack of a reader that calls itself once per
    // level. The file is well-formed, so its text must still be read whole.
    const std::string deep = "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>" +
                             [] {
                                 std::string s;
                                 for (int i = 0; i < 100000; ++i)
                                     s += "<hi>";
                                 s += "Deep text.";
                                 for (int i = 0; i < 100000; ++i)
                                     s += "</hi>";
                                 return s;
                             }() +
                             "</seg></tuv><tuv xml:lang=\"ja\"><seg>深い文。</seg></tuv></tu></body></tmx>";
    // Each entity repeats the one before ten times: a is 10 characters, b 100, and so on to h with
    // 100,000,000. The file must be refused, not expanded.
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE tmx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>&h;</seg></tuv>"
        "<tuv xml:lang=\"ja\"><seg>爆弾</seg></tuv></tu></body></tmx>";
    const struct {
        const char* what;
        std::string data;
        bool accepted;
        // Compared only when the file is accepted. With no source language in the header, the
        // variant that comes first is expected as the source.
        std::vector<std::pair<std::string, std::string>> units;
    } cases[] = {
        {"deep nesting", deep, true, {{"Deep text.", "深い文。"}}},
        {"entity expansion bomb", bomb, false, {}},
        {"invalid UTF-8",
         "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>Bad \xFF\xFE bytes</seg></tuv>"
         "<tuv xml:lang=\"ja\"><seg>悪い</seg></tuv></tu></body></tmx>",
         false,
         {}},
        {"a unit with one variant",
         "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>Alone.</seg></tuv></tu>"
         "<tu><tuv xml:lang=\"en\"><seg>Paired.</seg></tuv><tuv xml:lang=\"ja\"><seg>対。</seg></tuv></tu></body></tmx>",
         true,
         {{"Paired.", "対。"}}},
        {"no source language",
         "<tmx version=\"1.4\"><header/><body><tu><tuv xml:lang=\"ja\"><seg>日本語が先。</seg></tuv>"
         "<tuv xml:lang=\"en\"><seg>Japanese first.</seg></tuv></tu></body></tmx>",
         true,
         {{"日本語が先。", "Japanese first."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Unit> units;
        EXPECT_EQ(readTmx(c.data, units), c.accepted);
        if (!c.accepted)
            continue;
        // Fatal on purpose: the loop below indexes both lists by the same i.
        ASSERT_EQ(units.size(), c.units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i].source, c.units[i].first);
            EXPECT_EQ(units[i].translation, c.units[i].second);
        }
    }
}
