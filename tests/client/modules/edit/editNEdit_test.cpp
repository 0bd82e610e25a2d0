// The pane's file slots onto the model's text I/O and its forwarders onto the
// model: what a slot imports or exports, a failed export, the one-side clear.
#include "editTestPane.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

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
    EXPECT_EQ(pane->InsertLines(int(lines.size()), lines.c_str(), model->GetRowCount(), 0), 2);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(pairs(), (std::vector<P>{{"first", "erste"}, {"one", ""}, {"two", ""}}));
}

TEST_F(SlotTest, SavedPairTextLoadsBackIntoAnotherPane)
{
    add({{"a cat", J("猫")}, {"a dog", J("犬")}});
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
    EXPECT_EQ(written.find("cat"), std::string::npos);
}

TEST_F(SlotTest, ExportsThatCannotWriteReturnFailure)
{
    add({{"a cat", J("猫")}});
    EXPECT_LT(pane->SaveSideText("/dev/full", 0, 0, -1), 0);
    EXPECT_LT(pane->SavePairText("/dev/full", 0, 0, -1), 0);
    EXPECT_LT(pane->SavePairText(file("no/such/folder/x.txt").c_str(), 1, 0, -1), 0);
}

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
    EXPECT_GE(pane->SetSentenceText(2, "a bird", 0, 1), 0);
    EXPECT_EQ(text(2, 0), "a bird");
    EXPECT_GE(pane->SetSentenceInfoPos(2, 1234), 0);
    EXPECT_EQ(pane->GetSentenceInfoPos(2), 1234);
    EXPECT_EQ(pane->GetSentenceInfoPos(1), model->GetInfoOffset(1, 1));
    EXPECT_GE(pane->SetSentenceKind(1, 2, 0), 0);
    EXPECT_EQ(model->GetKind(1, 1), 2);
}

}  // namespace
