// Copy, cut and paste of the model through the desktop clipboard: sides and
// their flag, characters inside a sentence, and another program's text.
#include "dataNModelFixture.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// A pane whose selection and caret the test sets.
class SelectingPane : public FakePane {
public:
    // Reports no selection while type is 0, though sel is still filled in. A test can therefore
    // clear type alone and have a paste go by the caret; the old range stays in sel unused.
    BOOL GetSelection(int* a, int* b, int* c, int* d, int* e, int* f) override
    {
        *a = sel[0], *b = sel[1], *c = sel[2], *d = sel[3], *e = sel[4], *f = sel[5];
        return type != 0;
    }
    WORD GetSelectionType() override { return static_cast<WORD>(type); }
    // The length is fixed at 0, so only the sentence, the position and the side come from the
    // test.
    void GetCaretPos(int* key, int* pos, short* length, short* side) override
    {
        *key = caret[0], *pos = caret[1], *length = 0, *side = static_cast<short>(caret[2]);
    }
    // Start sentence, position and side, then end sentence, position and side, in the order
    // select() takes them.
    int sel[6] = {};
    int type = 0;
    // Sentence, position, side. Sentences count from 1; side 0 is the source, 1 the translation.
    int caret[3] = {1, 0, 0};
};

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<CdataNBase>();
        ASSERT_EQ(model->Init(&pane, 0x0100, "/sys/", "/tmp/", ++s_number), 0);
        // Six pairs, "Source 1." to "Source 6.", each appended after the last row. The
        // translations go in as CP932, which is also what GetText is compared with later.
        for (int i = 1; i <= 6; ++i) {
            const std::string s = "Source " + std::to_string(i) + ".";
            const std::string t = platform::utf8ToCp932("訳") + std::to_string(i);
            ASSERT_GT(model->InsertSentence(model->GetRowCount(), s.c_str(), t.c_str(), 1, 0, 0, "", 1, 0, 0), 0);
        }
        clip = model->GetClip();
    }
    void select(int type, int s, int sPos, int sSide, int e, int ePos, int eSide)
    {
        pane.type = type;
        int v[6] = {s, sPos, sSide, e, ePos, eSide};
        std::copy(v, v + 6, pane.sel);
    }
    // The flag travels under its own MIME type, derived from the clip's format, beside the plain
    // text that other programs read.
    QByteArray flagData()
    {
        return QGuiApplication::clipboard()->mimeData()->data(
            QString::fromLatin1(platform::clipboardMimeType(clip->GetFormat())));
    }
    // Declared before the model, which holds its address: members are destroyed in reverse order,
    // so the pane outlives the model.
    SelectingPane pane;
    std::unique_ptr<CdataNBase> model;
    CdataNClip* clip = nullptr;
    static inline int s_number = 500;
};

TEST_F(ClipTest, BothSidesOfThreeSentencesGiveSixLinesAndPasteBackAsPairs)
{
    // Sentences 3 to 5 with both sides: three pairs, two lines each, source line first.
    select(DATAN_SEL_LINES | DATAN_SEL_SOURCE | DATAN_SEL_TRANSLATION, 3, 0, 0, 5, 0, 1);
    ASSERT_EQ(clip->Copy(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("Source 3.\n訳3\nSource 4.\n訳4\nSource 5.\n訳5\n"));
    // The explicit size keeps the zero byte, where a plain C string would end.
    EXPECT_EQ(flagData(), QByteArray("\x02\x00", 2));

    // With the selection off, the paste goes in after the caret's sentence 6, so the three pairs
    // become sentences 7 to 9.
    pane.type = 0;
    pane.caret[0] = 6;
    const int before = model->GetSentenceCount();
    ASSERT_EQ(clip->Paste(1), 0);
    EXPECT_EQ(model->GetSentenceCount(), before + 3);
    EXPECT_EQ(std::string(model->GetText(7, 0, 1)), "Source 3.");
    EXPECT_EQ(std::string(model->GetText(7, 1, 1)), platform::utf8ToCp932("訳3"));
    EXPECT_EQ(std::string(model->GetText(9, 0, 1)), "Source 5.");
}

TEST_F(ClipTest, CharactersOfOneSentenceArePastedAtTheCaret)
{
    // The end position is exclusive: 0 to 6 takes the six characters of "Source" and leaves " 2."
    // behind.
    select(DATAN_SEL_CHARS | DATAN_SEL_SOURCE, 2, 0, 0, 2, 6, 0);
    ASSERT_EQ(clip->Copy(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Source"));
    EXPECT_EQ(flagData(), QByteArray("\xff\xff", 2));

    pane.type = 0;
    pane.caret[0] = 1;
    pane.caret[1] = 0;
    ASSERT_EQ(clip->Paste(1), 0);
    EXPECT_EQ(std::string(model->GetText(1, 0, 1)), "SourceSource 1.");
    // Characters join the existing sentence, so the count stays at the six of SetUp.
    EXPECT_EQ(model->GetSentenceCount(), 6);
}

TEST_F(ClipTest, AnotherProgramsTextArrivesAsTextByItsSideAndLength)
{
    // setText replaces the whole clipboard content, so no flag of an earlier copy remains and the
    // paste must judge by the text itself.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("他の"));
    pane.caret[0] = 2;
    pane.caret[2] = 1;
    ASSERT_EQ(clip->Paste(1), 0);  // short text on the translation side: characters
    EXPECT_EQ(std::string(model->GetText(2, 1, 1)), platform::utf8ToCp932("他の訳2"));

    QGuiApplication::clipboard()->setText(QStringLiteral("First one. Second one."));
    pane.caret[2] = 0;
    const int before = model->GetSentenceCount();
    ASSERT_EQ(clip->Paste(1), 0);  // on the source side: cut into sentences
    EXPECT_EQ(model->GetSentenceCount(), before + 2);
    // The caret is still in sentence 2, so the two new sentences are 3 and 4.
    EXPECT_EQ(std::string(model->GetText(3, 0, 1)), "First one.");
}

TEST_F(ClipTest, PasteWithoutFlagMakesOneSentencePerLine)
{
    // The copy of two pairs leaves its pair flag on the clipboard: a paste
    // told not to read it still makes one sentence of each line, where the
    // flag would have made two pairs.
    select(DATAN_SEL_LINES | DATAN_SEL_SOURCE | DATAN_SEL_TRANSLATION, 3, 0, 0, 4, 0, 1);
    ASSERT_EQ(clip->Copy(), 0);
    ASSERT_EQ(flagData(), QByteArray("\x02\x00", 2));
    pane.type = 0;
    pane.caret[0] = 6;
    ASSERT_EQ(clip->Paste(0), 0);
    // Two pairs are four lines, and 6 + 4 = 10. Each line lands on the source side, so the copied
    // translations at 8 and 10 have become sources.
    EXPECT_EQ(model->GetSentenceCount(), 10);
    EXPECT_EQ(std::string(model->GetText(7, 0, 1)), "Source 3.");
    EXPECT_EQ(std::string(model->GetText(8, 0, 1)), platform::utf8ToCp932("訳3"));
    EXPECT_EQ(std::string(model->GetText(8, 1, 1)), "");
    EXPECT_EQ(std::string(model->GetText(10, 0, 1)), platform::utf8ToCp932("訳4"));

    // Another program's lines, with no flag at all, the same way.
    QGuiApplication::clipboard()->setText(QStringLiteral("L1\nL2"));
    pane.caret[0] = 10;
    ASSERT_EQ(clip->Paste(0), 0);
    EXPECT_EQ(model->GetSentenceCount(), 12);
    EXPECT_EQ(std::string(model->GetText(12, 0, 1)), "L2");
}

TEST_F(ClipTest, SentenceRangesAreNeitherCopiedNorPastedOver)
{
    // The selection type stays set for all three calls, so the refusals of CanPaste and Paste come
    // from the selected range, not from the caret.
    select(DATAN_SEL_RANGE, 1, 0, 0, 3, 0, 0);
    EXPECT_EQ(clip->Copy(), -1);
    EXPECT_EQ(clip->CanPaste(), 0);
    EXPECT_EQ(clip->Paste(1), -1);
}

}  // namespace
