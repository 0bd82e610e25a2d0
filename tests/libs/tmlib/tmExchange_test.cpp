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

TEST(TmExchange, TmxRoundTripKeepsUnits)
{
    std::vector<Unit> in = {{"A < B & C", "AはB未満", 0, false}, {"日本語の文。", "A Japanese sentence.", 0, false}};
    std::vector<Unit> out;
    ASSERT_TRUE(readTmx(writeTmx(in), out));
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[i].source, in[i].source);
        EXPECT_EQ(out[i].translation, in[i].translation);
    }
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
