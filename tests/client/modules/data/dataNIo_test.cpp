// Text imports and exports of the sentence-pair model against small files:
// plain lines, analysed text, pair blocks, two-line pairs, CSV, one side as
// running text and all pairs as blocks or CSV.
#include "dataNModelFixture.h"
#include "client/modules/store/sentListRecords.h"
#include "testFiles.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

std::string fixture(const char* name)
{
    return platform::fromOsPath(std::string(QUILLON_SOURCE_DIR "/tests/data/textio/") + name);
}

class TextIoTest : public ModelTest {
protected:
    CdataNIo* io() { return model->GetIo(); }
    // Each row as "flags|source|translation".
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int r = 1; r <= model->GetRowCount(); ++r) {
            const char* s = model->GetText(r, 0, 0);
            const char* t = model->GetText(r, 1, 0);
            char flags[8];
            std::snprintf(flags, sizeof flags, "%04x", model->GetFlags(r, 0));
            out.push_back(std::string(flags) + "|" + (s ? s : "") + "|" + (t ? t : ""));
        }
        return out;
    }
    std::string out(const char* name) { return platform::fromOsPath(m_dir.path().toStdString() + "/" + name); }
    QTemporaryDir m_dir;
};

const std::string LB = "0008|\n|\n";

TEST_F(TextIoTest, PlainLinesGiveALineBreakRowBeforeEachSentence)
{
    EXPECT_EQ(io()->ImportText(0, fixture("lines.txt").c_str(), 0, 0, 1), 2);
    EXPECT_EQ(rows(), std::vector<std::string>({LB, "0000|A|", LB, LB, "0000|B|"}));
    EXPECT_STREQ(io()->GetOriginalExt(), ".txt");

    make();
    EXPECT_EQ(io()->ImportText(5, "A\r\n\nB", 0, 1, 0), 5);
    EXPECT_EQ(rows(), std::vector<std::string>({LB, "0003||A", LB, LB, "0003||B"}));
}

// Lines go into the model by the batch with the records of inserting each
// row by itself, a line-break row before each line: English and Japanese
// lines, empty lines, CRLF, a line with half-width kana (the edit buffer's
// road) and more lines than one batch holds, into either side.
TEST_F(TextIoTest, PlainLinesGiveTheRecordsOfRowByRowInserts)
{
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += "Line " + std::to_string(i) + (i % 7 ? "\n" : "\n\n");
    const std::string texts[] = {"One.\r\nTwo  words\n\nLast", "\x82\xa0\x82\xa2\n\x81\x40x\n",
                                 "a\nKana \xb1 b\nc", many};
    for (int side = 0; side < 2; ++side)
        for (const std::string& text : texts) {
            make();
            CdataNBase& imported = *model;
            ASSERT_GE(io()->ImportText(int(text.size()), text.c_str(), 0, side, 0), 0);
            CdataNBase expected;
            const std::string work = QDir::tempPath().toStdString() + "/";
            ASSERT_EQ(expected.Init(&pane, 0x0100, "/sys/", work.c_str(), ++s_number), 0);
            if (expected.IsEmptyDocument() && expected.GetRowCount() == 1) {
                ASSERT_GE(expected.DeleteSentence(1, 0), 0);
            }
            int row = 0;
            for (size_t at = 0; at < text.size();) {
                size_t end = text.find('\n', at);
                std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
                at = end == std::string::npos ? text.size() : end + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                ASSERT_GE(expected.InsertSentence(row++, "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, nullptr, 1, 0, 0), 0);
                if (line.empty())
                    continue;
                ASSERT_GE(expected.InsertSentence(row++, side ? nullptr : line.c_str(), side ? line.c_str() : nullptr,
                                                  side ? DATAN_ST_TRANSLATED | DATAN_ST_TRLOCK : 0, 0, 0, nullptr, 1,
                                                  0, 0),
                          0);
            }
            expectSameRows(*expected.GetList(), *imported.GetList());
        }
}

TEST_F(TextIoTest, LinesLongerThanTheReadBufferArriveWhole)
{
    const std::string longLine(40000, 'x');
    writeRaw(out("long.txt"), longLine + "\nend\n");
    EXPECT_EQ(io()->ImportText(0, out("long.txt").c_str(), 0, 0, 1), 2);
    ASSERT_EQ(model->GetRowCount(), 4);
    EXPECT_EQ(rowText(2, 0), longLine);
    const std::string memory = longLine + "y";
    make();
    EXPECT_EQ(io()->ImportText(int(memory.size()), memory.c_str(), 0, 0, 1), 1);
    EXPECT_EQ(rowText(2, 0), memory);
}

TEST_F(TextIoTest, InvalidShiftJisIsRefused)
{
    EXPECT_EQ(io()->ImportText(3, "a\x81\n", 0, 0, 1), -1);
    EXPECT_EQ(shown().back(), DATAN_MSG_NOT_SJIS);
}

TEST_F(TextIoTest, AnalysedEnglishTextIsCutBySentence)
{
    EXPECT_GT(io()->ImportAnalyzedText(0, fixture("analysed-en.txt").c_str(), 0, 1, 0, 0), 0);
    const auto got = rows();
    // Full stop and two blanks: no gap row; full stop and line feed: the line
    // feed is a row of its own; digits and punctuation only: copied.
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[0], "0000|One sentence.|");
    EXPECT_EQ(got[1], "0000|Two sentence.|");
    EXPECT_EQ(got[2], "0008|\n|\n");
    EXPECT_EQ(got[3], "0000|Three 123.|");
    EXPECT_EQ(got[5], "0003|12, 34.|12, 34.");
    EXPECT_FALSE(model->IsModified());
}

// A NUL byte in a file is dropped as a control byte and the text after it
// is read.
TEST_F(TextIoTest, ANulByteIsDroppedAndTheRestOfTheChunkIsRead)
{
    static const char withNul[] = "Install the package.\0 Then open the settings window.\r\nClose it when done.\n";
    const std::string english(withNul, sizeof withNul - 1);
    const std::string path = out("nul.txt");
    FILE* fp = platform::openFile(path, "wb");
    ASSERT_NE(fp, nullptr);
    std::fwrite(english.data(), 1, english.size(), fp);
    std::fclose(fp);
    ASSERT_GT(io()->ImportAnalyzedText(0, path.c_str(), 0, 1, 0, 0), 0);
    std::vector<std::string> sentences;
    for (const std::string& r : rows())
        if (r.compare(0, 4, "0000") == 0)
            sentences.push_back(r.substr(5, r.size() - 6));
    EXPECT_EQ(sentences, (std::vector<std::string>{"Install the package.", "Then open the settings window.",
                                                   "Close it when done."}));
}

// The questions about bytes that are not Shift-JIS name the file as the user
// can type it on Linux, and the user's own file when the file read is a
// converted copy of it in the work folder.
TEST_F(TextIoTest, BadByteMessagesNameTheUsersFileAsAPosixPath)
{
    // A Western ellipsis byte (0x85) before a blank is no Shift-JIS
    // character: every chunk of the file is bad.
    const std::string line = "Wait\x85 it opens at nine.\n";
    std::string manyBad;
    while (manyBad.size() < size_t(11 * DATAN_IO_LINE_MAX + 1))
        manyBad += line;
    const std::string copy = out("quillon-copy.tmp");
    const std::string copyShown = m_dir.path().toStdString() + "/quillon-copy.tmp";
    struct Case {
        const char* what;
        const char* sourceName;  // as the document hands it on, or none
        std::string expected;
    };
    const Case cases[] = {
        {"the file read", nullptr, copyShown},
        {"the user's file of a copy", "\\home\\u\\Manuals\\\x95\x5c.txt", "/home/u/Manuals/\x95\x5c.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* fp = platform::openFile(copy, "wb");
        ASSERT_NE(fp, nullptr);
        std::fwrite(manyBad.data(), 1, manyBad.size(), fp);
        std::fclose(fp);
        io()->SetSourceName(c.sourceName);
        io()->SetEightBitConv(0);  // as for a copy: its bytes are checked as Shift-JIS
        CmsgApi::ClearRecorded();
        CmsgApi::QueueAnswer(MSGRESULT_YES);
        io()->ImportAnalyzedText(0, copy.c_str(), 0, 1, 0, 0);
        std::vector<int> asked;
        for (const auto& r : CmsgApi::Recorded()) {
            if (r.number != DATAN_MSG_ASK_BAD_CHUNK && r.number != DATAN_MSG_TOO_MANY_BAD)
                continue;
            asked.push_back(r.number);
            const std::string text = r.text.GetString();
            EXPECT_EQ(text.substr(0, c.expected.size() + 1), c.expected + "\n") << text;
        }
        EXPECT_EQ(asked, (std::vector<int>{DATAN_MSG_ASK_BAD_CHUNK, DATAN_MSG_TOO_MANY_BAD}));
    }
    io()->SetSourceName(nullptr);
}

// The segmenter's box for JIS text comes once, after the segmenting, while
// the document's stores are readied beside it; what came before stays.
TEST_F(TextIoTest, JisTextInANewDocumentShowsItsBoxOnceAndKeepsTheSentencesBefore)
{
    platform::clearRecordedBoxes();
    const std::string jis = "Plain text. More \x1b$B$3$l\x1b(B text.";
    ASSERT_GE(io()->ImportAnalyzedText(int(jis.size()), jis.c_str(), 0, 0, 0, 0), 0);
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, platform::utf8ToCp932("入力ファイルはJISコードでエンコードされています。"));
    ASSERT_GE(model->GetRowCount(), 1);
    EXPECT_EQ(text(1, 0), "Plain text.");
}

// Hundreds of sentences go in by the batch; one whose half-width kana the
// edit buffer rewrites goes in by itself, still in its place.
TEST_F(TextIoTest, AnalysedSentencesKeepTheirOrderAcrossBatchesAndBufferedRows)
{
    std::vector<std::string> pieces;
    std::string jp;
    for (int i = 0; i < 700; ++i) {
        pieces.push_back(platform::utf8ToCp932((i == 300 ? "Kana ｱ " : "Sentence ") + std::to_string(i) + "."));
        jp += (i ? "  " : "") + pieces.back();
    }
    ASSERT_GE(io()->ImportAnalyzedText(int(jp.size()), jp.c_str(), 0, 0, 0, 0), 0);
    ASSERT_EQ(model->GetRowCount(), int(pieces.size()));
    for (int r = 1; r <= model->GetRowCount(); ++r) {
        if (r != 301) {
            EXPECT_EQ(text(r, 0), pieces[size_t(r - 1)]) << r;
        }
    }
    EXPECT_NE(text(301, 0), pieces[300]);
    EXPECT_NE(text(301, 0).find("300"), std::string::npos) << text(301, 0);
    EXPECT_EQ(model->GetSentenceCount(), 700);
}

// A text in memory is cut and stored where it lies, in a buffer with no NUL
// after it; each row (flags, kind, source, translation, note and the
// source's attribute words) is the one the import made from NUL-ended copies
// of its pieces: markup and bracket escapes, a piece cut at a NUL of a
// damaged text, half-width kana through the edit buffer, gaps of blanks and
// line feeds (one blank after a full stop is kept, as the export does not put
// it back), a tail without an end, and Japanese into a JE document.
TEST_F(TextIoTest, AnalysedTextInMemoryGivesTheRowsOfItsCopiedPieces)
{
    const struct {
        bool ej;
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {true, "One sentence.  Two sentence.\nThree 123.\n12, 34. Last words",
         {
             "0000|0|One sentence.||One sentence.|801 801 801 4801 801 801 801 801 801 801 801 801 801 5800 ",
             "0000|0|Two sentence.||Two sentence.|801 801 801 4801 801 801 801 801 801 801 801 801 801 5800 ",
             "0008|0|\n|\n|\n|4001 5800 ",
             "0000|0|Three 123.||Three 123.|801 801 801 801 801 4801 801 801 801 801 5800 ",
             "0008|0|\n|\n|\n|4001 5800 ",
             "0003|0|12, 34.|12, 34.|12, 34.|801 801 801 4801 801 801 801 5800 ",
             "0008|0| | | |4001 5800 ",
             "0000|0|Last words||Last words|801 801 801 801 4801 801 801 801 801 801 5800 "
         }},
        {true, "A \\| b. \\[x\\] c. 1 \\[2\\].",
         {
             "0000|1|A||A|801 5800 ",
             "0008|0|  |  |  |4001 4001 5800 ",
             "0000|0|b.||b.|801 801 5800 ",
             "0008|0| | | |4001 5800 ",
             "0000|0|\\[x\\] c.||\\[x\\] c.|801 801 801 801 801 4801 801 801 5800 ",
             "0008|0| | | |4001 5800 ",
             "0003|0|1 2.|1 2.|1 2.|801 4801 801 801 5800 "
         }},
        {true, std::string("First.\0hidden. Second.", 23),
         {
             "0000|0|First.||First.|801 801 801 801 801 801 5800 ",
             "0008|0| | | |4001 5800 ",
             "0000|0|Second.||Second.|801 801 801 801 801 801 801 5800 "
         }},
        {true, "Kana \xb1 here. Next one. \n\n",
         {
             "0000|0|Kana \x83" "A here.||Kana \xB1 here."
             "|801 801 801 801 4801 1801 2801 4801 801 801 801 801 801 5800 ",
             "0008|0| | | |4001 5800 ",
             "0000|0|Next one.||Next one.|801 801 801 801 4801 801 801 801 801 5800 ",
             "0009|0| \n\n| \n\n| \n\n|4001 4001 4001 5800 "
         }},
        {false, "\x82\xa0\x82\xa2\x81\x42\x82\xa4\x81\x42\n\x81\x40\x82\xa6\x81\x42",
         {
             "0000|0|\x82\xA0\x82\xA2\x81" "B||\x82\xA0\x82\xA2\x81" "B|1801 2801 1801 2801 1801 2801 5800 ",
             "0000|0|\x82\xA4\x81" "B||\x82\xA4\x81" "B|1801 2801 1801 2801 5800 ",
             "0008|0|\n\x81@|\n\x81@|\n\x81@|4001 1001 2001 5800 ",
             "0000|0|\x82\xA6\x81" "B||\x82\xA6\x81" "B|1801 2801 1801 2801 5800 "
         }},
    };
    for (const auto& c : cases) {
        make(c.ej ? 0x0100 : 0);
        const std::unique_ptr<char[]> exact(new char[c.text.size()]);
        std::memcpy(exact.get(), c.text.data(), c.text.size());
        ASSERT_GE(io()->ImportAnalyzedText(int(c.text.size()), exact.get(), 0, 0, 0, 0), 0);
        std::vector<std::string> got;
        for (int r = 1; r <= model->GetRowCount(); ++r) {
            char head[16];
            std::snprintf(head, sizeof head, "%04x|%d|", model->GetFlags(r, 0), model->GetKind(r, 0));
            std::string row = head + rowText(r, 0) + "|" + rowText(r, 1) + "|" + model->GetNote(r, 0) + "|";
            const WORD* attrs = model->GetList()->GetAttrs(r, 0, 0);
            for (size_t i = 0; i <= rowText(r, 0).size(); ++i) {
                char word[8];
                std::snprintf(word, sizeof word, "%x ", attrs[i]);
                row += word;
            }
            got.push_back(row);
        }
        EXPECT_EQ(got, c.rows) << c.text;
    }
}

// The messages of a new document's import less the progress texts it shows
// while the segmenter runs (those an insert, which segments first, does not
// show): what is left must be the insert's messages, in their order.
std::vector<CString> lessLiveProgress(const std::vector<CString>& shown, const std::vector<CString>& insert, int* live)
{
    std::vector<CString> kept;
    *live = 0;
    for (const CString& text : shown)
        if (kept.size() < insert.size() && text == insert[kept.size()])
            kept.push_back(text);
        else
            ++*live;
    return kept;
}

// A new document takes its rows from threads that work while the segmenter
// runs; an insert into a document that has rows takes them after the
// segmenting. Both give the same records and the same messages (the new
// document's besides showing how far the segmenter is), over a text
// of many groups of segments and batches: gaps of blanks and line feeds,
// escapes, pieces copied, and rows with half-width kana that go in by
// themselves.
TEST_F(TextIoTest, AnalysedTextIntoANewDocumentGivesTheRowsOfAnInsert)
{
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        static const char* const kinds[] = {"Sentence %d here.  ", "A \\| b %d. ", "\\[x%d\\] c.\n",
                                            "12, %d. ", "Kana \xb1 %d here. ", "Title %d\n\n"};
        char piece[64];
        std::snprintf(piece, sizeof piece, kinds[i % 6], i);
        text += piece;
    }
    text += "Tail without an end";
    ASSERT_GE(io()->ImportAnalyzedText(int(text.size()), text.c_str(), 0, 0, 0, 0), 0);
    const std::vector<CString> newMessages = shownTexts();
    std::unique_ptr<CdataNBase> fresh = std::move(model);
    make();
    add({{"First.", ""}});
    CmsgApi::ClearRecorded();
    ASSERT_GE(io()->ImportAnalyzedText(int(text.size()), text.c_str(), 1, 1, 0, 0), 0);
    int live = 0;
    EXPECT_EQ(lessLiveProgress(newMessages, shownTexts(), &live), shownTexts());
    EXPECT_GT(live, 0);

    CdataNSentList& a = *fresh->GetList();
    CdataNSentList& b = *model->GetList();
    ASSERT_GT(a.GetRowCount(), 4000);
    ASSERT_EQ(b.GetRowCount(), a.GetRowCount() + 1);
    static const int unit[CdataNSentList::STORE_COUNT] = {1, 1, 2, 2, 1, 2, 2};
    for (int r = 1; r <= a.GetRowCount(); ++r) {
        for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s) {
            CdataNElement& x = *a.GetStore(s);
            CdataNElement& y = *b.GetStore(s);
            ASSERT_EQ(x.GetLength(r), y.GetLength(r + 1)) << s << " " << r;
            ASSERT_EQ(std::memcmp(x.At(r), y.At(r + 1), size_t(x.GetLength(r)) * unit[s]), 0) << s << " " << r;
        }
        EXPECT_EQ(a.GetFlags(r, 0), b.GetFlags(r + 1, 0)) << r;
        EXPECT_EQ(a.GetKind(r, 0), b.GetKind(r + 1, 0)) << r;
    }
}

// The threads' road against the insert's, record by record and message by
// message, over texts of many groups of segments in both languages: pieces
// judged and encoded ahead of their rows (Japanese, English, empty ones at
// a line's start), pieces cut at a NUL, pieces copied for their escapes,
// half-width kana that take the edit buffer by themselves, blank gaps after
// sentence ends and before others, line feeds, and a tail without an end.
TEST_F(TextIoTest, AnalysedTextOfManyGroupsGivesTheRowsOfAnInsertInBothLanguages)
{
    const struct {
        WORD flags;  // of the document: 0x0100 EJ, whose source is English
        std::vector<std::string> kinds;
        std::string tail;
    } cases[] = {
        {0,
         {"\x82\xa0\x82\xa2\x81\x42", "\x82\xa4\x82\xa6%d\x81\x42\n", "\xb1\xb2%d\x81\x42",
          "\x81\x40\x82\xa8\x81\x42", "A \\| b %d. ", std::string("\x82\xa9\0\x82\xab\x81\x42", 7),
          "\x82\xad%d\x81\x42\n\n"},
         "\x82\xaf"},
        {0x0100,
         {"Sentence %d here.  ", "Next one %d. ", "\\[x%d\\] c.\n", std::string("Cut\0 %d. ", 10),
          "Kana \xb1 %d here. ", "Title %d\n\n", "12, %d. "},
         "Tail without an end"},
    };
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < 4000; ++i) {
            const std::string& kind = c.kinds[size_t(i * 3 + i / 7) % c.kinds.size()];
            char piece[64];
            const int n = std::snprintf(piece, sizeof piece, kind.c_str(), i);
            // A kind with a NUL keeps the bytes after it.
            text += kind.find('\0') == std::string::npos ? std::string(piece, size_t(n)) : kind;
        }
        text += c.tail;
        make(c.flags);
        ASSERT_GE(io()->ImportAnalyzedText(int(text.size()), text.c_str(), 0, 0, 0, 0), 0);
        const std::vector<CString> newMessages = shownTexts();
        std::unique_ptr<CdataNBase> fresh = std::move(model);
        make(c.flags);
        add({{"First.", ""}});
        CmsgApi::ClearRecorded();
        ASSERT_GE(io()->ImportAnalyzedText(int(text.size()), text.c_str(), 1, 1, 0, 0), 0);
        int live = 0;
        EXPECT_EQ(lessLiveProgress(newMessages, shownTexts(), &live), shownTexts());
        ASSERT_TRUE(model->DeleteSentence(1, 0) >= 0);
        ASSERT_GT(fresh->GetRowCount(), 4000);
        expectSameRows(*fresh->GetList(), *model->GetList());
    }
}

TEST_F(TextIoTest, AnalysedTranslationsFillTheSentencesInOrder)
{
    const std::string jp = platform::utf8ToCp932("一つ。二つ。三つ。");
    add({{"One.", ""}, {"Two.", ""}});
    ASSERT_GE(io()->ImportAnalyzedText(int(jp.size()), jp.c_str(), 1, 1, 1, 0), 0);
    EXPECT_EQ(text(1, 1), platform::utf8ToCp932("一つ。"));
    EXPECT_EQ(text(2, 1), platform::utf8ToCp932("二つ。"));
    EXPECT_EQ(model->GetSentenceCount(), 3);
    EXPECT_EQ(text(3, 1), platform::utf8ToCp932("三つ。"));
    EXPECT_EQ(model->GetFlags(3, 1) & 0x0003, 0x0003);
}

TEST_F(TextIoTest, PairBlocksMarkMachineTranslationsAndStoreTheirPairs)
{
    EXPECT_EQ(io()->ImportPairText(0, fixture("blocks.txt").c_str(), 0, 1, 1, 0), 2);
    const std::string hello = platform::utf8ToCp932("こんにちは。");
    EXPECT_EQ(rows(), std::vector<std::string>({LB, "0103|Hello.|" + hello, LB, "0000|Bye.|"}));
    EXPECT_STREQ(model->GetNote(2, 0), "Hello.");
}

TEST_F(TextIoTest, PairFileWithoutMarkerAsksAndYesImportsNothing)
{
    CmsgApi::QueueAnswer(MSGRESULT_YES);
    EXPECT_EQ(io()->ImportPairText(0, fixture("nomarker.txt").c_str(), 0, 1, 1, 0), 0);
    EXPECT_TRUE(model->IsEmptyDocument() || model->GetRowCount() == 0);
    CmsgApi::QueueAnswer(MSGRESULT_NO);
    EXPECT_EQ(io()->ImportPairText(0, fixture("nomarker.txt").c_str(), 0, 1, 1, 0), 1);
    EXPECT_EQ(rows(), std::vector<std::string>({LB, "0003|Hello|World"}));
}

TEST_F(TextIoTest, CsvPairsUndoubleQuotesAndMarkMachineTranslations)
{
    EXPECT_EQ(io()->ImportPairText(0, fixture("pairs.csv").c_str(), 0, 1, 1, 1), 3);
    EXPECT_EQ(rows(), std::vector<std::string>(
                          {LB, "0103|Say \"hi\"|x", LB, "0000|Plain|", LB, "0003|Two\nlines|y"}));
}

TEST_F(TextIoTest, PairsExportAsBlocksAndCsv)
{
    add({{"Say \"hi\".", "x"}, {"\n", "\n"}, {"Plain.", ""}});
    model->SetFlags(1, 0x0103, 1, 0);
    ASSERT_EQ(io()->ExportPairs(out("p.csv").c_str(), 0, -1, 1), 0);
    EXPECT_EQ(rawBytes(out("p.csv")), "\"Say \"\"hi\"\".\",\"x\",\"M\"\r\n\"Plain.\",\"\",\"H\"\r\n");
    ASSERT_EQ(io()->ExportPairs(out("p.txt").c_str(), 2, 5, 0), 0);
    EXPECT_EQ(rawBytes(out("p.txt")), "--/H\r\nPlain.\r\n\r\n");
}

TEST_F(TextIoTest, SourceSideGetsBlanksAfterSentenceEnds)
{
    add({{"First.", "一"}, {"Second:", ""}, {"Third", ""}, {"\n", "\n"}, {"Fourth?", ""}, {"Fifth", ""}});
    ASSERT_EQ(io()->ExportSideText(out("s.txt").c_str(), 0, 0, -1), 0);
    EXPECT_EQ(rawBytes(out("s.txt")), "First.  Second: Third\r\nFourth?  Fifth");
    ASSERT_EQ(io()->ExportSideText(out("t.txt").c_str(), 1, 0, -1), 0);
    EXPECT_EQ(rawBytes(out("t.txt")), "一\r\n");
}

TEST_F(TextIoTest, ExportWriteFailuresAreFailures)
{
    add({{"First.", ""}});
    EXPECT_EQ(io()->ExportSideText("/dev/full", 0, 0, -1), -1);
    EXPECT_EQ(shown().back(), DATAN_MSG_WRITE_FAILED);
    EXPECT_EQ(io()->ExportPairs("/dev/full", 0, -1, 0), DATAN_ERR_WIO_WRITE);
    EXPECT_EQ(io()->ExportPairs(out("no/such/folder.txt").c_str(), 0, -1, 0), DATAN_ERR_WIO_OPEN);
}

TEST(TextIoHelpers, LineSplittingCsvQuotesAndEscapes)
{
    std::string line;
    int state = 9;
    const char* text = "a\r\nb\rc";
    const char* p = ReadBufferLine(&line, text, DATAN_IO_LINE_MAX, &state);
    EXPECT_EQ(line, "a");
    EXPECT_EQ(state, 1);
    p = ReadBufferLine(&line, p, DATAN_IO_LINE_MAX, &state);
    EXPECT_EQ(line, "b");
    p = ReadBufferLine(&line, p, DATAN_IO_LINE_MAX, &state);
    EXPECT_EQ(line, "c");
    EXPECT_EQ(state, 0);
    EXPECT_EQ(ReadBufferLine(&line, p, DATAN_IO_LINE_MAX, &state), nullptr);
    EXPECT_EQ(state, -1);

    EXPECT_EQ(QuoteCsvField(""), "\"\"");
    EXPECT_EQ(QuoteCsvField("a\"b"), "\"a\"\"b\"");

    std::string s = "\\[1\\]";
    EXPECT_EQ(stripBracketEscapes(&s, false), 1);
    EXPECT_EQ(s, "1");
    s = "a\\[";
    EXPECT_EQ(stripBracketEscapes(&s, false), 0);
    s = "x\\|y\\_z\n\\}w\\b{v";
    stripMarkupEscapes(&s);
    EXPECT_EQ(s, "xyz\nwv");
    // The second byte of a double-byte character may be 0x5C: no escape.
    s = "\x95\\|\x83\\_\\|";
    stripMarkupEscapes(&s);
    EXPECT_EQ(s, "\x95\\|\x83\\_");
}

}  // namespace
