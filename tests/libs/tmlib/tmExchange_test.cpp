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
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].source, "Open the file.");
    EXPECT_EQ(units[0].translation, "ファイルを開く。");
    EXPECT_EQ(units[1].source, "Close it.");
    EXPECT_EQ(units[1].translation, "Schließen.");
}

// The languages are the memory's direction: an English source that holds a
// kanji is still English, so the unit keeps two languages and comes back.
TEST(TmExchange, TmxRoundTripKeepsUnitsWithTheLanguagesOfTheDirection)
{
    std::vector<Unit> in = {{"A < B & C", "AはB未満", 0, false},
                            {"We meet in 東京.", "東京で会います。", 0, false}};
    const std::string tmx = writeTmx(in, "en", "ja");
    const auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t at = tmx.find(what); at != std::string::npos; at = tmx.find(what, at + 1))
            ++n;
        return n;
    };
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
    const char* tmx = "<tmx version=\"1.4\"><header srclang=\"ja\"/><body><tu>"
                      "<tuv xml:lang=\"ja\"><seg>\xE3\x80\x80第１章\xE3\x80\x80概要</seg></tuv>"
                      "<tuv xml:lang=\"en\"><seg>Chapter\xC2\xA0\x31  \u2014 overview</seg></tuv>"
                      "</tu></body></tmx>";
    std::vector<Unit> units;
    ASSERT_TRUE(readTmx(tmx, units));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].source, "\xE3\x80\x80第１章\xE3\x80\x80概要");
    EXPECT_EQ(units[0].translation, "Chapter\xC2\xA0\x31 \u2014 overview");
}

TEST(TmExchange, BrokenTmxIsRefused)
{
    std::vector<Unit> units;
    EXPECT_FALSE(readTmx("<tmx><body><tu>", units));
    EXPECT_FALSE(readTmx("<html/>", units));
}

TEST(TmExchange, TabSeparatedReadsUtf8AndShiftJisAndSkipsBadLines)
{
    std::vector<Unit> units;
    readTsv("\xEF\xBB\xBFHello\t\xE3\x81\x93\xE3\x82\x93\r\nno tab here\n\tempty source\nx\ty\tz\n", units);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].translation, "\xE3\x81\x93\xE3\x82\x93");
    EXPECT_EQ(units[1].translation, "y");
    units.clear();
    readTsv("Hello\t\x82\xB1\x82\xF1\n", units);  // Shift-JIS こん
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].translation, "\xE3\x81\x93\xE3\x82\x93");
}

TEST(TmExchange, TabSeparatedWriteFlattensTabsAndLineEnds)
{
    std::vector<Unit> out;
    readTsv(writeTsv({{"a\tb", "c\nd", 0, false}}), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].source, "a b");
    EXPECT_EQ(out[0].translation, "c d");
}
