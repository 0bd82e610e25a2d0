// The pane's file slots onto the model's text I/O and its forwarders onto the
// model: what a slot imports or exports, a failed export, the one-side clear;
// the paragraph text of printing and the texts of find and replace.
#include "editTestPane.h"

#include "platform/files.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// Calls the pane's load, save, clear and search methods on a small document and checks the result
// in the model or in the bytes of the written file. Most tests fill the model with add, call one
// pane method and compare the texts read back by sentence number, which starts at 1. Files go to a
// temporary folder that lives as long as the fixture. One derived fixture sets document numbers
// before the pane is made, for the imports that write work files; the other loads two sentences
// for the search tests.
class SlotTest : public PaneTest {
protected:
    std::vector<std::pair<std::string, std::string>> pairs() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            out.emplace_back(text(s, 0), text(s, 1));
        return out;
    }
    QTemporaryDir dir;
    std::string file(const char* name) const { return dir.path().toStdString() + "/" + name; }
};

TEST_F(SlotTest, InsertLinesMakesOneSentencePerLine)
{
    add({{"first", "erste"}});
    const std::string lines = "one\ntwo\n";
    // The row count as position puts the lines after the existing sentence. The result 2 is the
    // number of lines: the line feed at the end closes "two" and starts no third sentence.
    EXPECT_EQ(pane->InsertLines(int(lines.size()), lines.c_str(), model->GetRowCount(), 0), 2);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(pairs(), (std::vector<P>{{"first", "erste"}, {"one", ""}, {"two", ""}}));
}

TEST_F(SlotTest, SavedPairTextLoadsBackIntoAnotherPane)
{
    add({{"a cat", J("猫")}, {"a dog", J("犬")}});
    // Taken before make replaces the pane and its model, because pairs reads the current one. The
    // later comparison covers the whole list, so an empty first sentence left over from the new
    // pane would fail it.
    const auto saved = pairs();
    const std::string path = file("pairs.txt");
    EXPECT_EQ(pane->SavePairText(path.c_str(), 0, 0, -1), 0);
    make();
    EXPECT_GE(pane->LoadPairText(path.c_str(), 0, 0), 0);
    EXPECT_EQ(pairs(), saved);
}

TEST_F(SlotTest, SavedSideTextHoldsThatSide)
{
    add({{"a cat", J("猫")}, {"a dog", J("犬")}});
    const std::string path = file("side.txt");
    EXPECT_EQ(pane->SaveSideText(path.c_str(), 1, 0, -1), 0);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string written = f.readAll().toStdString();
    EXPECT_NE(written.find(J("猫")), std::string::npos);
    EXPECT_NE(written.find(J("犬")), std::string::npos);
    // The word "cat" stands in the source alone, so finding it would mean that the other side was
    // written too.
    EXPECT_EQ(written.find("cat"), std::string::npos);
}

// Two kinds of failure: /dev/full can be opened but refuses the data for lack of space, which
// buffered output may notice only when it is flushed; the missing folder already fails at opening.
TEST_F(SlotTest, ExportsThatCannotWriteReturnFailure)
{
    add({{"a cat", J("猫")}});
    EXPECT_LT(pane->SaveSideText("/dev/full", 0, 0, -1), 0);
    EXPECT_LT(pane->SavePairText("/dev/full", 0, 0, -1), 0);
    EXPECT_LT(pane->SavePairText(file("no/such/folder/x.txt").c_str(), 1, 0, -1), 0);
}

// Clearing the source keeps the translated bit, since the translation is still there. Clearing the
// translation must drop it, or an empty sentence would count as translated.
TEST_F(SlotTest, ClearingOneSideLeavesTheTranslatedBitWithTheSideThatKeepsText)
{
    add({{"a cat", J("猫")}, {"a dog", J("犬")}});
    const int translated = 0x0001;
    EXPECT_GE(pane->ClearSentenceText(1, 0), 0);
    EXPECT_EQ(text(1, 0), "");
    EXPECT_TRUE(pane->GetSentenceStatus(1) & translated);
    EXPECT_GE(pane->ClearSentenceText(2, 1), 0);
    EXPECT_EQ(text(2, 1), "");
    EXPECT_FALSE(pane->GetSentenceStatus(2) & translated);
}

TEST_F(SlotTest, ForwardersReachTheSentenceByTheirNumber)
{
    add({{"a cat", ""}, {"a dog", ""}});
    // Two sentences are present and the second is addressed, so a number off by one would change
    // the wrong text.
    EXPECT_GE(pane->SetSentenceText(2, "a bird", 0, 1), 0);
    EXPECT_EQ(text(2, 0), "a bird");
    EXPECT_GE(pane->SetSentenceInfoPos(2, 1234), 0);
    EXPECT_EQ(pane->GetSentenceInfoPos(2), 1234);
    EXPECT_EQ(pane->GetSentenceInfoPos(1), model->GetInfoOffset(1, 1));
    EXPECT_GE(pane->SetSentenceKind(1, 2, 0), 0);
    EXPECT_EQ(model->GetKind(1, 1), 2);
}

// The tagged import writes work files by document number: numbers of this
// process keep test processes that run at once apart.
class TaggedSlotTest : public SlotTest {
protected:
    void SetUp() override
    {
        // Must run before the base SetUp, so that the pane made there gets a number from this
        // range. The number is set once in a process; process id 12345 gives 20000 + 4345 * 10 =
        // 63450. The factor 10 leaves ten numbers before the start of the next process id.
        if (s_number < 20000)
            s_number = 20000 + int(::getpid() % 8000) * 10;
        SlotTest::SetUp();
    }
    std::string write(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the name is returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    std::vector<std::string> sentences() const
    {
        std::vector<std::string> out;
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            out.push_back(text(s, 0));
        return out;
    }
};

TEST_F(TaggedSlotTest, TaggedTextSlotImportsWithItsOwnTypeDefinition)
{
    // In this definition "- O" lets the end tag of P be left out, so the document below is valid
    // without one. Its single paragraph is then split into two sentences, hence the result 2.
    const std::string dtd = write("p.dtd", "<!ELEMENT P - O (#PCDATA)>\n");
    const std::string doc = write("two.sgm", "<P>First one. Second one.");
    EXPECT_EQ(pane->LoadTaggedText(doc.c_str(), dtd.c_str(), 0, 0), 2);
    EXPECT_EQ(model->GetIo()->GetImportMode(), DATAN_IMPORT_TAGGED);
    EXPECT_EQ(sentences(), (std::vector<std::string>{"First one.", "Second one."}));
}

TEST_F(TaggedSlotTest, HtmlSlotImportsThroughTheHtmlCatalog)
{
    // The HTML definitions come from a system package, so a machine without it skips the test and
    // does not fail it.
    if (!std::ifstream("/usr/share/sgml/html/dtd/4.01/loose.dtd").good())
        GTEST_SKIP() << "sgml-data is not installed";
    const std::string catalog = platform::fromOsPath(QUILLON_SOURCE_DIR "/data/common/DTD/html.cat");
    const std::string doc = write("one.html", "<html><body><p>A cat sat. A dog ran.</p></body></html>\n");
    EXPECT_EQ(pane->LoadHtml(doc.c_str(), catalog.c_str(), 0, 0), 2);
    EXPECT_EQ(model->GetIo()->GetImportMode(), DATAN_IMPORT_SGML);
    EXPECT_EQ(sentences(), (std::vector<std::string>{"A cat sat.", "A dog ran."}));
}

// Paragraph units of printing: sentences up to one whose text ends in a line feed.
TEST_F(SlotTest, CollectedSideTextEndsWithTheParagraph)
{
    add({{"One. ", J("一。")}, {"Two.\n", J("二。\n")}, {"Three.\n", ""}, {"Four.", ""}});
    int capacity = 4;
    // The buffer comes from malloc and is passed by address because the call may enlarge and move
    // it. The extra byte is for the closing zero, which the capacity does not count.
    char* buffer = static_cast<char*>(std::malloc(size_t(capacity) + 1));
    struct Case {
        int sentence;
        int side;
        std::string text;
        int last;  // the unit's last sentence
    };
    const Case cases[] = {
        {1, 0, "One. Two.\n", 2},
        {1, 1, J("一。二。\n"), 2},
        {3, 0, "Three.\n", 3},
        {4, 0, "Four.", 5},  // the document ends without a line feed
    };
    for (const Case& c : cases) {
        // Goes in as the first sentence of the unit and comes out as its last, so a copy keeps the
        // case's own number for the messages. A unit that ends with the document and not with a
        // line feed gives 5, one past the last sentence.
        int sentence = c.sentence;
        EXPECT_EQ(pane->CollectSideText(c.side, &sentence, 4, &buffer, &capacity), 0);
        EXPECT_EQ(std::string(buffer), c.text) << "from sentence " << c.sentence;
        EXPECT_EQ(sentence, c.last) << "from sentence " << c.sentence;
    }
    EXPECT_EQ(capacity, 4 + 1024);  // grown once, by 1024 bytes
    int sentence = 1;
    // Sides are 0 and 1; any error leaves the buffer with the caller, who frees it below.
    EXPECT_EQ(pane->CollectSideText(2, &sentence, 4, &buffer, &capacity), -1);
    std::free(buffer);
}

class FindTextTest : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        add({{"hello world", "hallo welt"}, {"next one", ""}});
    }
};

TEST_F(FindTextTest, FindTextIsTheSelectionOrTheWordAtTheCaret)
{
    // Offsets 6 to 11 are "world". The text found is also stored in the pane, which the next line
    // checks.
    pane->SetSelection(1, 6, 0, 1, 11, 0, 0);
    EXPECT_EQ(std::string(pane->GetFindText(0).GetString()), "world");
    EXPECT_EQ(std::string(pane->m_strFindText.GetString()), "world");

    // No selection: the word around the caret, selected with the caret at
    // its end while the search runs forward.
    pane->ClearMarks(0);
    pane->SetCaretPos(1, 2, 0, 0, 1, 0);
    EXPECT_EQ(std::string(pane->GetFindText(1).GetString()), "hello");
    EXPECT_EQ(display->m_sel.nFirstPos, 0);
    EXPECT_EQ(display->m_sel.nLastPos, 5);
    EXPECT_EQ(display->m_caret.nPos + display->m_caret.nSub, 5);

    // Across sentences: nothing, and the marks go.
    pane->SetSelection(1, 2, 0, 2, 3, 0, 0);
    // A selection over two sentences does not fall back to the word at the caret; the result is
    // empty.
    EXPECT_EQ(std::string(pane->GetFindText(1).GetString()), "");
    EXPECT_EQ(pane->GetSelectionType(), 0);
}

TEST_F(FindTextTest, SelectionMatchesASearchStringByCaseOrPattern)
{
    CStringArray strings;
    strings.Add("earth");
    strings.Add("WORLD");
    CString found;
    pane->SetSelection(1, 6, 0, 1, 11, 0, 0);
    // The strings are tried against the selected text, and the one that matches is handed back as
    // it stands in the list: "WORLD", not the selected "world".
    EXPECT_EQ(pane->MatchSearchStrings(0, strings, &found), 1);
    EXPECT_EQ(std::string(found.GetString()), "WORLD");
    // Case comes from the flags given, not from the pane's stored options.
    pane->m_wFindOptions |= 0x0004;
    EXPECT_EQ(pane->MatchSearchStrings(0, strings, &found), 1);
    EXPECT_EQ(pane->MatchSearchStrings(0x0004, strings, &found), 0);
    pane->m_wFindOptions &= ~0x0004;
    CStringArray patterns;
    patterns.Add("w.r");
    patterns.Add("w.rld");
    // Flag 0x0010 makes the strings patterns. "w.r" fits the first three letters of "world" but is
    // passed over, so a pattern has to cover the whole selection.
    EXPECT_EQ(pane->MatchSearchStrings(0x0010 | 0x0004, patterns, &found), 1);
    EXPECT_EQ(std::string(found.GetString()), "w.rld");
    pane->ClearMarks(0);
    EXPECT_EQ(pane->MatchSearchStrings(0, strings, &found), 0);  // nothing selected
}

}  // namespace
