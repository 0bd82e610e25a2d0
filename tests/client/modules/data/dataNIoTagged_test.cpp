// The tagged import of the text I/O object: catalogs and their tag tables.
#include "dataNModelFixture.h"
#include "sgmlTagTable.h"
#include "testFiles.h"

#include "platform/files.h"

#include <QTemporaryDir>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

class TaggedIoTest : public ModelTest {
protected:
    // Document numbers of this process, so that test processes running at
    // once do not share the import's files in the temporary folder.
    void SetUp() override
    {
        if (s_number < 10000)
            s_number = 10000 + int(::getpid() % 8000) * 10;
        ModelTest::SetUp();
    }
    CdataNIo* io() { return model->GetIo(); }
    std::string path(const std::string& name) { return platform::fromOsPath(m_dir.path().toStdString() + "/" + name); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        writeRaw(path(name), bytes);
        return path(name);
    }
    short read(const std::string& catalog)
    {
        return io()->ReadCatalog(catalog.c_str(), translate, ignore, remove);
    }
    char translate[DATAN_IO_PATH_MAX] = "x", ignore[DATAN_IO_PATH_MAX] = "x", remove[DATAN_IO_PATH_MAX] = "x";
    QTemporaryDir m_dir;
};

TEST_F(TaggedIoTest, FirstOpenableLineOfEachKeywordWins)
{
    write("b.tbl", "<B></B>\n");
    write("c.tbl", "C\n");
    write("i.tbl", "SCRIPT SCRIPT\n");
    const std::string cat = write("t.cat",
                                  "comment line\nTRANSLATE missing.tbl\nTRANSLATE b.tbl\nTRANSLATE c.tbl\n"
                                  "IGNORE i.tbl\nREMOVE  c.tbl\ntranslate c.tbl\n");
    EXPECT_EQ(read(cat), 1);
    EXPECT_EQ(std::string(translate), path("b.tbl"));
    EXPECT_EQ(std::string(ignore), path("i.tbl"));
    EXPECT_STREQ(remove, "");  // the second blank begins the file name
    EXPECT_STREQ(io()->GetCatalogPath(), cat.c_str());
    ASSERT_TRUE(io()->GetTagTables() && io()->GetTagTables()->m_pTranslate);
    unsigned char endTag = 0;
    EXPECT_TRUE(io()->GetTagTables()->m_pTranslate->FindName("b", &endTag));
    EXPECT_EQ(endTag, 1);
    EXPECT_FALSE(io()->GetTagTables()->m_pTranslate->FindName("C", nullptr));
}

// A catalog saved with CRLF line ends names the same tables and DTDs, and the
// first DTD that cannot be opened is named (the message about the missing
// SGML data names it).
TEST_F(TaggedIoTest, CatalogWithCrlfLineEndsNamesItsTablesAndDtds)
{
    write("b.tbl", "<B></B>\r\n");
    write("d.dtd", "<!ELEMENT B - - (#PCDATA)>\r\n");
    const std::string cat = write("crlf.cat", "TRANSLATE b.tbl\r\nDTD d.dtd\r\nDTD gone.dtd\r\n");
    EXPECT_EQ(read(cat), 1);
    EXPECT_EQ(std::string(translate), path("b.tbl"));
    ASSERT_TRUE(io()->GetTagTables() && io()->GetTagTables()->m_pTranslate);
    EXPECT_TRUE(io()->GetTagTables()->m_pTranslate->FindName("B", nullptr));
    EXPECT_EQ(CdataNIo::FirstMissingDtd(cat.c_str()), path("gone.dtd"));
    EXPECT_EQ(CdataNIo::FirstMissingDtd(write("whole.cat", "DTD d.dtd\r\n").c_str()), "");
}

TEST_F(TaggedIoTest, ResultCodesOfTheCatalogReader)
{
    write("x.CAT", "IGNORE x.CAT\n");
    write("x.dtd", "<!ELEMENT X - - ANY>\n");
    EXPECT_EQ(read(path("x.CAT")), 1);
    EXPECT_EQ(read(path("x.dtd")), 0);
    EXPECT_EQ(read(""), -2000);
    EXPECT_EQ(read(path("none.cat")), -2000);
    EXPECT_EQ(io()->ReadCatalog(path("x.CAT").c_str(), nullptr, ignore, nullptr), -1);
}

TEST_F(TaggedIoTest, OverlongCatalogPathsAreDropped)
{
    write("b.tbl", "B B\n");
    // A path the buffers cannot hold names no file we may open: the later
    // line still supplies the table.
    const std::string cat = write("long.cat", "TRANSLATE " + std::string(32000, 'a') + "\nTRANSLATE b.tbl\n");
    EXPECT_EQ(read(cat), 1);
    EXPECT_EQ(std::string(translate), path("b.tbl"));
}

TEST_F(TaggedIoTest, ShippedHtmlCatalogNamesItsTablesAndTheTransitionalDtd)
{
    const std::string cat = platform::fromOsPath(QUILLON_SOURCE_DIR "/data/common/DTD/html.cat");
    EXPECT_EQ(read(cat), 1);
    const CSpTagTables* tables = io()->GetTagTables();
    ASSERT_TRUE(tables && tables->m_pTranslate && tables->m_pIgnore);
    EXPECT_TRUE(tables->m_pTranslate->FindName("strong", nullptr));
    EXPECT_TRUE(tables->m_pIgnore->FindName("script", nullptr));
    EXPECT_NE(std::string(remove).find("html_remove.tbl"), std::string::npos);
    EXPECT_NE(rawBytes(cat).find("DTD /usr/share/sgml/html/dtd/4.01/loose.dtd"), std::string::npos);
}

std::string htmlCatalog() { return platform::fromOsPath(QUILLON_SOURCE_DIR "/data/common/DTD/html.cat"); }

bool haveHtmlDtd() { return std::ifstream("/usr/share/sgml/html/dtd/4.01/loose.dtd").good(); }

class TaggedImportTest : public TaggedIoTest {
protected:
    // Each row as "flags|source".
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int r = 1; r <= model->GetRowCount(); ++r) {
            char flags[8];
            std::snprintf(flags, sizeof flags, "%04x", model->GetFlags(r, 0));
            out.push_back(std::string(flags) + "|" + rowText(r, 0));
        }
        return out;
    }
    std::string joined()
    {
        std::string all;
        for (int r = 1; r <= model->GetRowCount(); ++r)
            all += rowText(r, 0);
        return all;
    }
    int import(const std::string& name, const std::string& html, int report = 1)
    {
        io()->SetImportMode(DATAN_IMPORT_SGML);
        return io()->ImportTagged(write(name, html).c_str(), htmlCatalog().c_str(), report, 0);
    }
    std::string errorList(const char* stem)
    {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%05d_err.txt", stem, s_number);
        return QDir::tempPath().toStdString() + "/" + name;
    }
};

TEST_F(TaggedImportTest, HtmlGivesMarkupRowsSentencesAndTagPhrases)
{
    if (!haveHtmlDtd())
        GTEST_SKIP() << "sgml-data is not installed";
    const std::string html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>Title</title>"
        "<script>var x = 1;</script></head>\n<body><p>One <b>bold</b> word. Two <font color=\"a>b\">kept</font>.\n"
        "<p>Three</body></html>\n";
    EXPECT_EQ(import("page.html", html), 4);
    const auto got = rows();
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got.front().substr(0, 5), "0009|");
    std::vector<std::string> sentences;
    for (const auto& r : got)
        if (r.compare(0, 5, "0009|") != 0)
            sentences.push_back(r.substr(5));
    EXPECT_EQ(sentences, (std::vector<std::string>{"Title", "One <b>bold</b> word.", "Two kept.", "Three"}));
    // The tags come back where they were; only the REMOVE table's FONT is gone.
    EXPECT_EQ(joined(), "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>Title</title>"
                        "<script>var x = 1;</script></head>\n<body><p>One <b>bold</b> word. Two kept.\n"
                        "<p>Three</body></html>\n");
    int bold = 0;
    for (int r = 1; r <= model->GetRowCount(); ++r)
        if (rowText(r, 0) == "One <b>bold</b> word.")
            bold = r;
    ASSERT_GT(bold, 0);
    const short* table = model->GetPhrases(bold, 0, 0);
    ASSERT_TRUE(table);
    EXPECT_EQ(table[0], 1);
    EXPECT_FALSE(std::ifstream(errorList("page")).good());
}

// Rows go into the model a batch at a time, and a sentence whose phrases
// nest takes the edit buffer by itself: over a page of many batches the rows
// keep the document's order and each sentence its phrases.
TEST_F(TaggedImportTest, RowsOfAPageOfManyBatchesKeepTheirOrderAndPhrases)
{
    if (!haveHtmlDtd())
        GTEST_SKIP() << "sgml-data is not installed";
    std::string html = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><body>\n";
    std::vector<std::string> expected;
    std::vector<int> phrases;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        const bool nested = i % 7 == 3;
        expected.push_back(nested ? "Line " + n + " <b>has <i>nested</i> tags</b>." : "Line " + n + " <b>is</b> plain.");
        phrases.push_back(nested ? 2 : 1);
        expected.push_back("Tail " + n + ".");
        phrases.push_back(0);
        html += "<p>" + expected[expected.size() - 2] + " " + expected.back() + "\n";
    }
    html += "</body></html>\n";
    EXPECT_EQ(import("many.html", html), int(expected.size()));
    EXPECT_EQ(joined(), html);
    std::vector<std::string> sentences;
    std::vector<int> counts;
    for (int r = 1; r <= model->GetRowCount(); ++r) {
        if (model->GetFlags(r, 0) & DATAN_ST_UNNUMBERED)
            continue;
        sentences.push_back(rowText(r, 0));
        const short* table = model->GetPhrases(r, 0, 0);
        counts.push_back(table ? table[0] : -1);
    }
    EXPECT_EQ(sentences, expected);
    EXPECT_EQ(counts, phrases);
}

// Markup between sentences is stored as the edit buffer stores a new text
// for source, translation and note alike, record for record: plain tags,
// tags whose escapes are taken out, markup before a NUL, markup the buffer
// normalises (half-width kana), Japanese text and lines ended by CR LF.
TEST_F(TaggedImportTest, MarkupRowsHoldTheRecordsOfTheirTextInsertedByItself)
{
    if (!haveHtmlDtd())
        GTEST_SKIP() << "sgml-data is not installed";
    const std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><body>\n";
    const std::string tail = "\n</body></html>\n";
    const struct {
        std::string body;
        std::string kept;  // the rows' text after the head where it is not the body and the tail
        WORD modelFlags;
    } cases[] = {
        {"<p>One <b>two</b>. <a href=\"x.html\">Link</a>.</p>", "", 0x0100},
        {"<p title=\"a\\|b\">Text.</p><p class=\"\\_c\">More.</p>", "<p title=\"ab\">Text.</p><p class=\"c\">More.</p>" + tail,
         0x0100},
        // A NUL is dropped as a control byte; what follows it is read.
        {std::string("<p>Before.</p><hr>") + '\0' + "<br><p>After.</p>", "<p>Before.</p><hr><br><p>After.</p>" + tail,
         0x0100},
        // The buffer makes the half-width kana full-width.
        {"<p title=\"\xb1\xb2\">Kana.</p><p>\x82\xa0\x82\xa2\x81\x42</p>",
         "<p title=\"\x83\x41\x83\x43\">Kana.</p><p>\x82\xa0\x82\xa2\x81\x42</p>" + tail, 0},
        {"<p>A.</p>\r\n\r\n<p>B.</p>\r\n<br>", "<p>A.</p>\n\n<p>B.</p>\n<br>" + tail, 0x0100},
    };
    auto records = [](CdataNBase& m, int row) {
        std::string all;
        for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s) {
            CdataNElement* store = m.GetList()->GetStore(s);
            const int unit = s == CdataNSentList::NOTE || s == CdataNSentList::SRC_TEXT || s == CdataNSentList::TRN_TEXT
                                 ? 1
                                 : 2;
            all += std::to_string(store->GetLength(row)) + ":";
            all.append(static_cast<const char*>(store->At(row)), size_t(store->GetLength(row) * unit));
        }
        return all;
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        make(c.modelFlags);
        CdataNBase reference;
        ASSERT_EQ(reference.Init(nullptr, c.modelFlags, "/sys/", (QDir::tempPath().toStdString() + "/").c_str(),
                                 ++s_number),
                  0);
        EXPECT_GT(import("markup" + std::to_string(n++) + ".html", head + c.body + tail), 0);
        EXPECT_EQ(joined(), head + (c.kept.empty() ? c.body + tail : c.kept));
        int markupRows = 0;
        for (int r = 1; r <= model->GetRowCount(); ++r) {
            if (model->GetFlags(r, 0) != (DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED))
                continue;
            ++markupRows;
            const std::string text = rowText(r, 0);
            const int at = reference.GetRowCount();
            ASSERT_GT(reference.InsertSentence(at, text.c_str(), text.c_str(), DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED,
                                               0, 0, text.c_str(), 1, 0, 0),
                      0);
            EXPECT_EQ(records(*model, r), records(reference, at + 1)) << "row " << r << ": " << text;
        }
        EXPECT_GE(markupRows, 2);
    }
}

TEST_F(TaggedImportTest, Html5ImportsAgainstTransitionalWithWarnings)
{
    if (!haveHtmlDtd())
        GTEST_SKIP() << "sgml-data is not installed";
    const std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>"
                             "<body><header><nav><a href=\"/\">Home</a></nav></header><main><section>"
                             "<p>First sentence here. Second one.</p></section></main></body></html>\n";
    EXPECT_GE(import("five.html", html), 3);
    std::vector<std::string> sentences;
    for (const auto& r : rows())
        if (r.compare(0, 5, "0009|") != 0)
            sentences.push_back(r.substr(5));
    EXPECT_NE(std::find(sentences.begin(), sentences.end(), "First sentence here."), sentences.end());
    EXPECT_NE(std::find(sentences.begin(), sentences.end(), "Second one."), sentences.end());
    EXPECT_NE(std::find(shown().begin(), shown().end(), DATAN_MSG_PARSE_WARNINGS), shown().end());
}

TEST_F(TaggedImportTest, ErrorListIsKeptOnlyWithReportsOn)
{
    // A DTD of our own with a syntax error makes the parse report errors.
    const std::string dtd = write("bad.dtd", "<!ELEMENT P - O (#pcdata)>\n");
    io()->SetImportMode(DATAN_IMPORT_TAGGED);
    CmsgApi::QueueAnswer(MSGRESULT_YES);
    const std::string doc = write("broken.sgm", "<P>Some text.");
    EXPECT_EQ(io()->ImportTagged(doc.c_str(), dtd.c_str(), 1, 0), 1);
    EXPECT_TRUE(std::ifstream(errorList("broken")).good());
    // The question and the trace log name the list by the path the file system knows.
    bool asked = false;
    for (const auto& r : CmsgApi::Recorded())
        asked = asked || (r.number == DATAN_MSG_ASK_PARSE_ERRORS && std::string(r.text.GetString()).find(errorList("broken")) != std::string::npos);
    EXPECT_TRUE(asked);
    const std::string log = rawBytes(CtraceApi::GetLogFile().GetString());
    EXPECT_NE(log.find("tag errors, see " + errorList("broken")), std::string::npos) << log;
    // The caller (a script's load) learns the count and the list too.
    EXPECT_GT(io()->GetLastTagErrors(), 0);
    EXPECT_EQ(io()->GetLastErrorList(), errorList("broken"));
    std::remove(errorList("broken").c_str());
    make();
    io()->SetImportMode(DATAN_IMPORT_TAGGED);
    EXPECT_EQ(io()->ImportTagged(doc.c_str(), dtd.c_str(), 0, 0), 1);
    EXPECT_FALSE(std::ifstream(errorList("broken")).good());
}

TEST_F(TaggedImportTest, DocumentWithoutSentencesKeepsOneEmptyRow)
{
    if (!haveHtmlDtd())
        GTEST_SKIP() << "sgml-data is not installed";
    EXPECT_EQ(import("empty.html", "<html><body><hr></body></html>"), 0);
    const auto got = rows();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "0000|");
    EXPECT_EQ(joined(), "<html><body><hr></body></html>");
}

TEST_F(TaggedImportTest, ErrorListIsNamedAfterEightBytesOfTheDocument)
{
    const std::string dtd = write("d.dtd", "<!ELEMENT P - O (#pcdata)>\n");
    io()->SetImportMode(DATAN_IMPORT_TAGGED);
    CmsgApi::QueueAnswer(MSGRESULT_NO);
    EXPECT_EQ(io()->ImportTagged(write("abcdefghijkl.sgm", "<P>x.").c_str(), dtd.c_str(), 1, 0), 0);
    EXPECT_TRUE(std::ifstream(errorList("abcdefgh")).good());
    std::remove(errorList("abcdefgh").c_str());
}

TEST_F(TaggedImportTest, SixteenthDtdOfTheCatalogIsRefused)
{
    std::string cat;
    for (int i = 0; i < 16; ++i) {
        const std::string name = "d" + std::to_string(i) + ".dtd";
        write(name, i == 15 ? "<!ELEMENT P - O (#pcdata)>" : "<!ELEMENT P" + std::to_string(i) + " - O (#PCDATA)>");
        cat += "DTD " + name + "\n";
    }
    cat += "DTD missing.dtd\n";
    io()->SetImportMode(DATAN_IMPORT_TAGGED);
    EXPECT_EQ(io()->ImportTagged(write("doc.sgm", "<P0>Text.").c_str(), write("many.cat", cat).c_str(), 1, 0), 1);
    const auto numbers = shown();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), int(DATAN_MSG_TOO_MANY_DTDS)), 1);
    // The sixteenth, with its syntax error, was never parsed; the line after it was not read.
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), int(DATAN_MSG_ASK_PARSE_ERRORS)), 0);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), int(DATAN_MSG_NO_CATALOG_FILE)), 0);
}

}  // namespace
