// Exports for other programs: one side as running text with the direction's
// blank rules, HTML pages with untranslated marks, and pair text as an HTML
// table, each against its expected bytes.
#include "dataNModelFixture.h"
#include "testFiles.h"

#include "client/modules/data/dataNExport.h"
#include "platform/codepage.h"

#include <QTemporaryDir>

namespace {

class ExportTest : public ModelTest {
protected:
    std::string out(const char* name) { return platform::fromOsPath(m_dir.path().toStdString() + "/" + name); }
    // Each call overwrites the same file and returns its raw bytes, so line ends and CP932 text
    // are compared exactly as written.
    std::string exported(int direction, int mode, int wrap = 0)
    {
        EXPECT_EQ(ExportText(model.get(), direction, out("x").c_str(), mode, 0, -1, wrap, "T", "shift_jis"), 0);
        return rawBytes(out("x"));
    }
    static std::string j(const char* utf8) { return platform::utf8ToCp932(utf8); }
    QTemporaryDir m_dir;
};

TEST_F(ExportTest, EJTranslationDropsBlankRowsAfterAClauseEnd)
{
    // The first blank row follows "。", a clause end, and vanishes. The second follows "い", which
    // ends no clause, and keeps its blank.
    add({{"A.", j("あ。").c_str()}, {"x", "  "}, {"B", j("い").c_str()}, {"y", " "}});
    EXPECT_EQ(exported(0, DATAN_EXPORT_TRANSLATION), j("あ。い "));
}

TEST_F(ExportTest, JETranslationPutsGapBlanksByTheLastByte)
{
    make(0);
    add({{"a", "One."}, {"b", "two"}, {"\n", "\n"}, {"c", "Three"}});
    // The gap depends on the byte before it: one blank at the very start, two after "One.", one
    // after "two" and one after the line break. The break itself is written as CR LF.
    EXPECT_EQ(exported(1, DATAN_EXPORT_TRANSLATION), " One.  two \r\n Three");
}

TEST_F(ExportTest, SourceOnlyTextSpacesSentencesAndEmptySourcesEndInNothing)
{
    add({{"One.", ""}, {"", "x"}, {"Two", ""}});
    // The empty source between the two sentences takes the gap away. As direct neighbours below, a
    // full stop is followed by two blanks and a semicolon by one.
    EXPECT_EQ(exported(0, DATAN_EXPORT_SOURCE), "One.Two");
    // Starts from an empty model again; otherwise the first three rows would appear in the second
    // export.
    make();
    add({{"One.", ""}, {"Two;", ""}, {"Three", ""}});
    EXPECT_EQ(exported(0, DATAN_EXPORT_SOURCE), "One.  Two; Three");
}

TEST_F(ExportTest, HtmlMarksUntranslatedSentencesAndEscapesText)
{
    add({{"Done.", j("済み。").c_str()}, {"\n", "\n"}, {"a < b & c.", ""}});
    // With wrap set the text becomes a page: the "\n" row turns into a br element, and the
    // sentence without a translation shows its escaped source behind a red star.
    const std::string page = exported(0, DATAN_EXPORT_MARK_UNTRANSLATED, 1);
    EXPECT_EQ(page, "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\r\n"
                    "<title>T</title>\r\n</head>\r\n<body>\r\n"
                    + j("済み。") + "\r\n<br>\r\n<font color=\"red\"><sup><small>*</small></sup></font>"
                    + "a &lt; b &amp; c.\r\n</body>\r\n</html>\r\n");
    // A document imported from HTML already carries its markup.
    model->SetImportMode(DATAN_IMPORT_SGML);
    EXPECT_NE(exported(0, DATAN_EXPORT_MARK_UNTRANSLATED, 1).find("a < b & c."), std::string::npos);
}

TEST_F(ExportTest, ExportFailuresAreReported)
{
    add({{"One.", ""}});
    EXPECT_EQ(ExportText(model.get(), 0, "", 0, 0, -1, 0, "", ""), -2000);
    // On Linux /dev/full opens normally but refuses every write, which reaches the write error
    // rather than the open error.
    EXPECT_EQ(ExportText(model.get(), 0, "/dev/full", 0, 0, -1, 0, "", ""), -2004);
    EXPECT_EQ(shown().back(), DATAN_MSG_WRITE_FAILED);
}

TEST_F(ExportTest, PairTextBecomesAnEscapedTwoColumnTable)
{
    const std::string in =
        platform::fromOsPath(std::string(QUILLON_SOURCE_DIR) + "/tests/data/textio/pairs-html.txt");
    ASSERT_EQ(ConvertPairTextToHtml("Pairs", in.c_str(), out("p.html").c_str(), "shift_jis"), 0);
    // Row colours alternate, and an empty cell is filled with a non-breaking space, with no line
    // break after it.
    const std::string cells = "<tr bgcolor=#e0ffff>\r\n<td width=50%>\r\nA &lt;b&gt; &amp; c\r\n</td>\r\n"
                              "<td width=50%>\r\nX\r\n</td>\r\n</tr>\r\n"
                              "<tr bgcolor=#f0f0f0>\r\n<td width=50%>\r\n&nbsp;</td>\r\n"
                              "<td width=50%>\r\nY\r\n</td>\r\n</tr>\r\n";
    EXPECT_EQ(rawBytes(out("p.html")),
              "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\r\n"
              "<title>Pairs</title>\r\n</head>\r\n<body>\r\n<table BORDER CELLPADDING=4 RULES=\"all\">\r\n"
              "<tr bgcolor=#f0f0f0>\r\n<th>"
                  + j("原文") + "</th><th>" + j("訳文") + "</th></tr>\r\n" + cells
                  + "</table>\r\n</body>\r\n</html>\r\n");
    // The two codes tell the sides apart: -1 for an input that does not exist, -2 for an output
    // whose folder does not exist.
    EXPECT_EQ(ConvertPairTextToHtml("", out("none.txt").c_str(), out("q.html").c_str(), ""), -1);
    EXPECT_EQ(ConvertPairTextToHtml("", in.c_str(), out("no/folder/q.html").c_str(), ""), -2);
}

TEST(ExportHelpers, ClauseEndsGapClassesAndBlankRuns)
{
    // CP932 byte pairs: the full stop "。" and the full-width "！" end a clause, the kana "あ" does
    // not.
    EXPECT_TRUE(isJapaneseClauseEnd("\x81\x42"));
    EXPECT_TRUE(isJapaneseClauseEnd("\x81\x49"));
    EXPECT_FALSE(isJapaneseClauseEnd("\x82\xa0"));
    EXPECT_EQ(englishGapClass(' '), 0);
    EXPECT_EQ(englishGapClass('?'), 2);
    // A zero byte stands for no text before the gap, and gives class 1, not 0.
    EXPECT_EQ(englishGapClass(0), 1);
    EXPECT_EQ(blankOnlyLength("   "), 3);
    // One other character makes the result 0, so 0 means "not a blank row" as well as "empty" or
    // null.
    EXPECT_EQ(blankOnlyLength(" a"), 0);
    EXPECT_EQ(blankOnlyLength(nullptr), 0);
}

}  // namespace
