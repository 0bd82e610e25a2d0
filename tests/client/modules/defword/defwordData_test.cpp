// Defined words without a window: the pair file's block, the text rules, the
// pattern files and extraction, the tables and the file assignment, the
// list dialog's paste and the edit dialog's checks and candidates.
#include "defwordAssign.h"
#include "defwordData.h"
#include "defwordEditDlg.h"
#include "defwordExtract.h"
#include "defwordMgr.h"
#include "defwordSetupDlg.h"

#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the defined word code on lists, byte blocks and small texts built in memory, and compares
// results down to the byte. SetUp turns interaction off, so message boxes are recorded instead of
// shown, and a test queues an answer before the call that will ask. It also points the code at the
// staged system folders, which the element table and the edit dialog's candidates depend on.
// Dialog code is driven through a modal handler that TearDown takes away again.
class DefwordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        DefwordSetSystemFolders(QUILLON_STAGE_DIR "/ej/", QUILLON_STAGE_DIR "/je/");
    }
    void TearDown() override { platform::setModalHandler(nullptr); }
};

// Headword and translation go through J, which turns the literal into the double-byte text the
// lists hold; the meaning code is stored as given.
CdataDefinedWordRecord rec(const char* h, const char* t = "", const char* c = "")
{
    CdataDefinedWordRecord r;
    r.m_strHeadword = J(h);
    r.m_strTranslation = J(t);
    r.m_strMeaningCode = c;
    return r;
}

std::vector<BYTE> bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

TEST_F(DefwordTest, EmptyListSavesNineBytesAndRoundTripsTheFlag)
{
    CdataDefinedWordList list;
    const std::vector<BYTE> block = DefwordEncodeBlock(list, 7);
    // Eight header characters and one flag byte make nine. The flag passed in was 7 but is stored
    // as 1, so a nonzero value counts simply as on.
    EXPECT_EQ(block, bytes(std::string("DFWD0000\x01", 9)));
    CdataDefinedWordList back;
    int use = 0;
    DefwordDecodeBlock(block.data(), int(block.size()), &back, &use);
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ(use, 1);
}

TEST_F(DefwordTest, BlockRoundTripKeepsOrderAndEmptyFields)
{
    CdataDefinedWordList list;
    list.AddCopy(rec("Service\u00a0Provider", "サービス提供者", "ORG"));
    list.AddCopy(rec("“Licensed Software”"));
    const std::vector<BYTE> block = DefwordEncodeBlock(list, 0);
    // The first record adds its two texts, three bytes for ORG and three line feeds. The second
    // has only a headword but still writes three line feeds, which keep its empty fields in place.
    EXPECT_EQ(int(block.size()), 9 + list.GetAt(0)->m_strHeadword.GetLength() +
                                     list.GetAt(0)->m_strTranslation.GetLength() + 3 + 3 +
                                     list.GetAt(1)->m_strHeadword.GetLength() + 3);
    CdataDefinedWordList back;
    // Starts at 1 so that the 0 expected below must have been written by the decoder.
    int use = 1;
    DefwordDecodeBlock(block.data(), int(block.size()), &back, &use);
    EXPECT_EQ(use, 0);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetAt(0)->m_strTranslation, J("サービス提供者"));
    EXPECT_EQ(back.GetAt(0)->m_strMeaningCode, "ORG");
    EXPECT_TRUE(back.GetAt(1)->m_strTranslation.IsEmpty());
}

TEST_F(DefwordTest, ShortBlocksYieldTheWholeRecords)
{
    const struct {
        std::string tail;
        int records;
        const char* lastHead;
        const char* lastTrans;
    } cases[] = {
        {"a\nb\nc", 1, "a", "b"},    // missing its last line feed: headword and translation kept
        {"a\nb\nc\nd\n", 1, "a", "b"},  // a block ending after a headword's line feed drops it
        {"a\nb", 1, "a", ""},        // no line feed after the translation: the headword alone
        {"a\nb\n\nx\ny\nz\n", 2, "x", "y"},
        {"", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // The digits say 9999 while the tails hold two records at most, so the decoder must go by
        // the line feeds and not by the header's number. The tail is added apart from the literal
        // because \x01 followed by an a in one literal would be read as a single longer escape.
        const std::vector<BYTE> block = bytes(std::string("DFWD9999\x01", 9) + c.tail);
        CdataDefinedWordList list;
        int use = 0;
        DefwordDecodeBlock(block.data(), int(block.size()), &list, &use);
        ASSERT_EQ(list.GetCount(), c.records);
        // With no records the index would be -1 and the expected texts are null, so the comparison
        // is skipped.
        if (c.records) {
            EXPECT_EQ(list.GetAt(c.records - 1)->m_strHeadword, c.lastHead);
            EXPECT_EQ(list.GetAt(c.records - 1)->m_strTranslation, c.lastTrans);
        }
    }
}

TEST_F(DefwordTest, TextRulesFixAsTheyPromise)
{
    // A full-width space followed by an ordinary one shrinks to a single ordinary space, whereas
    // text made of nothing but spaces ends up empty.
    CString lead = J("　 Licensee");
    EXPECT_EQ(DefwordCheckLeadingSpaces(lead, TRUE), 0);
    EXPECT_EQ(lead, " Licensee");
    CString spaces = "   ";
    EXPECT_EQ(DefwordCheckLeadingSpaces(spaces, TRUE), 0);
    EXPECT_TRUE(spaces.IsEmpty());
    // The text is a\[b\|c; the backslash goes together with the character after it, leaving abc.
    CString esc = "a\\[b\\|c";
    EXPECT_EQ(DefwordCheckEscapes(esc, TRUE), 0);
    EXPECT_EQ(esc, "abc");
    CString kana("\xB6\xC5");  // half-width カナ
    EXPECT_EQ(DefwordCheckHalfKana(kana, TRUE), 0);
    EXPECT_EQ(kana, J("カナ"));
    // A plain cut at 100 bytes would keep half of the last character, so the cut moves back to 99.
    CString longEj(std::string(99, 'a') + J("語"));  // 101 bytes, the 100th a lead byte
    EXPECT_EQ(DefwordCheckTranslationLength(longEj, TRUE, DEFWORD_EJ), 0);
    EXPECT_EQ(longEj.GetLength(), 99);
    // The limit depends on the direction: 100 bytes for an EJ translation, 200 for a JE one.
    CString ej101(std::string(101, 'x'));
    EXPECT_EQ(DefwordCheckTranslationLength(ej101, TRUE, DEFWORD_EJ), 0);
    EXPECT_EQ(ej101.GetLength(), 100);
    CString je(std::string(201, 'y'));
    EXPECT_EQ(DefwordCheckTranslationLength(je, TRUE, DEFWORD_JE), 0);
    EXPECT_EQ(je.GetLength(), 200);
    std::string fifty;
    // 51 characters of two bytes are 102 bytes, and the headword limit of 100 leaves 50 whole
    // characters.
    for (int i = 0; i < 51; ++i)
        fifty += J("語");
    CString head(fifty);
    EXPECT_EQ(DefwordCheckHeadwordLength(head, TRUE, DEFWORD_JE), 0);
    EXPECT_EQ(head.GetLength(), 100);
}

TEST_F(DefwordTest, ThreeHundredCandidatesAreCutTo256AndTheMessageNames256)
{
    CStringArray candidates;
    // The numbers run from Term000 to Term299, so no two candidates are equal and only the upper
    // limit can shorten the list.
    for (int i = 0; i < 300; ++i) {
        CString c;
        c.Format("Term%03d", i);
        candidates.Add(c);
    }
    CdataDefinedWordList list;
    DefwordAppendCandidates(&list, candidates, TRUE);
    EXPECT_EQ(list.GetCount(), 256);
    const auto boxes = platform::recordedBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(J("256件目以降")), std::string::npos);
}

std::vector<DdefwordExtractMatchingInfo> patternsOf(const std::string& text, std::vector<int>* bad)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(text.data(), qint64(text.size()));
    // The reader opens the file through a second handle, so bytes still in Qt's buffer would be
    // absent without the flush.
    file.flush();
    // Binary mode hands the reader the carriage return of a CRLF line unchanged on any platform.
    FILE* f = std::fopen(file.fileName().toLocal8Bit().constData(), "rb");
    std::vector<DdefwordExtractMatchingInfo> list;
    CdefwordExtractor::readPatternFile(f, &list, bad);
    std::fclose(f);
    return list;
}

TEST_F(DefwordTest, PatternFileKeepsValidLinesAndNamesBadExpressions)
{
    std::vector<int> bad;
    const auto list = patternsOf("# comment\tline\n"
                                 "\t1\n"
                                 "(a)\t0\n"
                                 "(b)\n"
                                 "(c(\t1\n"
                                 "x(d)\t2\tnote\r\n"
                                 "(e)\t 3\n",
                                 &bad);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_strPattern, "x(d)");
    EXPECT_EQ(list[0].m_nSubMatch, 2);
    EXPECT_EQ(list[1].m_nSubMatch, 3);
    EXPECT_EQ(bad, std::vector<int>{5});
}

TEST_F(DefwordTest, ExtractionTakesTheGroupAndFiltersByDirection)
{
    std::vector<DdefwordExtractMatchingInfo> patterns(3);
    patterns[0].m_strPattern = "\"([^\"]+)\"";
    patterns[0].m_nSubMatch = 1;
    patterns[1].m_strPattern = "\\((X)?([A-Z]{2,})\\)";
    patterns[1].m_nSubMatch = 1;  // group 1 takes no part in "(SP)"
    patterns[2].m_strPattern = "\\((X)?([A-Z]{2,})\\)";
    patterns[2].m_nSubMatch = 4;  // more than the groups
    // From the first text only Service Provider survives, once although it occurs twice. The entry
    // with a leading space and the one with an escape are left out for EJ, and the patterns for
    // (SP) yield nothing because their group is unmatched or does not exist. In the second text
    // the run of 101 letters is over the 100 byte limit, and the lower-case phrase counts as a
    // word of its own.
    std::vector<CString> texts = {
        CString(J("The \"Service Provider\" (SP) and the \" Lead\" and \"a\\[b\" and \"Service Provider\".")),
        CString("\"" + std::string(101, 'z') + "\" \"service provider\""),
    };
    CStringArray out;
    EXPECT_EQ(CdefwordExtractor::extractFrom(texts, patterns, DEFWORD_EJ, nullptr, &out), 0);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0], "Service Provider");  // upper case sorts first in UTF-16 order
    EXPECT_EQ(out[1], "service provider");

    std::vector<DdefwordExtractMatchingInfo> ja(1);
    // No group is set here, and the result comes without its brackets, so the default is group 1.
    ja[0].m_strPattern = J("「([^」]+)」");
    std::string longJa;
    for (int i = 0; i < 51; ++i)
        longJa += J("語");
    std::vector<CString> jaTexts = {CString(J("「 本契約」と「") + longJa + J("」"))};
    // The same array is passed again; its size of 1 afterwards shows that earlier results are
    // replaced, not added to. The 51 character candidate is 102 bytes and drops out.
    EXPECT_EQ(CdefwordExtractor::extractFrom(jaTexts, ja, DEFWORD_JE, nullptr, &out), 0);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out[0], J(" 本契約"));  // a leading space is kept for JE
}

TEST_F(DefwordTest, TableLinesNeedThreeColumns)
{
    CString a, b, c;
    // A tab at the end refuses the line even though three values stand before it.
    EXPECT_FALSE(DefwordSplitTableLine("head\ttrans\tcode\t", &a, &b, &c));
    EXPECT_FALSE(DefwordSplitTableLine("head\ttrans\t", &a, &b, &c));
    // Neighbouring tabs act as one separator, so this line has two columns only. In the accepted
    // line below, the double tab likewise does not produce an empty third column.
    EXPECT_FALSE(DefwordSplitTableLine("head\t\tcode", &a, &b, &c));
    ASSERT_TRUE(DefwordSplitTableLine("head\ttrans\t\tcode", &a, &b, &c));
    EXPECT_EQ(c, "code");
}

TEST_F(DefwordTest, FileAssignmentCollapsesSeparatorsAndKeepsTranslations)
{
    CdataDefinedWordList list;
    list.AddCopy(rec("head"));
    list.AddCopy(rec("kept", "既訳"));
    list.AddCopy(rec("long"));
    CdefwordAssignorWithFile assignor(list, "", 0, DEFWORD_EJ);
    std::vector<CString> lines = {CString("head\t\t") + J("見出し"), CString("kept\t") + J("別訳"),
                                  CString("long\t" + std::string(101, 'x')), CString("\t\t"), CString("orphan")};
    EXPECT_EQ(assignor.assignLines(lines, nullptr), 0);
    const CdataDefinedWordList& out = assignor.GetList();
    EXPECT_EQ(out.GetAt(0)->m_strTranslation, J("見出し"));
    EXPECT_EQ(out.GetAt(1)->m_strTranslation, J("既訳"));
    EXPECT_EQ(out.GetAt(2)->m_strTranslation.GetLength(), 100);
    EXPECT_EQ(assignor.GetAssignedIndexes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(assignor.GetBrokenLines(), std::vector<int>{5});
}

TEST_F(DefwordTest, ElementTableAssignsTheFirstRowAndKnownCodes)
{
    CdataDefinedWordList list;
    list.AddCopy(rec("Customer"));
    list.AddCopy(rec("Unknown"));
    CdefwordAssignor assignor(list, DEFWORD_EJ);
    EXPECT_EQ(assignor.Run(), 0);
    // The table offers more than one candidate for Customer, as the edit dialog test shows; the
    // assignment takes the first without asking. A headword with no row stays blank and does not
    // make Run fail.
    EXPECT_EQ(assignor.GetList().GetAt(0)->m_strTranslation, J("顧客"));
    EXPECT_EQ(assignor.GetList().GetAt(0)->m_strMeaningCode, "HUM");
    EXPECT_TRUE(assignor.GetList().GetAt(1)->m_strTranslation.IsEmpty());
    EXPECT_EQ(DefwordMeaningCodeToSpec("THG", DEFWORD_EJ), J("具体物,物"));
    // A code that is not known gets the name for automatic instead of an empty text.
    EXPECT_EQ(DefwordMeaningCodeToName("nothing", DEFWORD_EJ), J("自動"));
}

TEST_F(DefwordTest, PasteOfCopiedRowsAsksNothingAndYesOverwritesLaterConflicts)
{
    CdefwordMgr mgr(nullptr);
    mgr.m_list.AddCopy(rec("Licensor", "ライセンサー", "ORG"));
    mgr.m_list.AddCopy(rec("Licensee", "ライセンシー", "ORG"));
    CdefwordSetupDlg dlg(&mgr);
    CdataDefinedWordList before;
    before.Copy(dlg.m_list);
    platform::clearRecordedBoxes();
    // The third column holds the name 組織 where the records hold the code ORG, so the paste has to
    // match names to codes to find these rows unchanged. Matching rows are still highlighted.
    const CString same = J("Licensor\tライセンサー\t組織\r\nLicensee\tライセンシー\t組織\r\n");
    EXPECT_TRUE(dlg.PasteText(same));
    EXPECT_TRUE(platform::recordedBoxes().empty());
    EXPECT_EQ(dlg.m_list.GetCount(), 2);
    EXPECT_EQ(dlg.m_list.GetAt(0)->m_strTranslation, before.GetAt(0)->m_strTranslation);
    EXPECT_EQ(dlg.m_highlight, (std::vector<int>{0, 1}));

    // One answer is queued for two conflicting rows. The single recorded box shows that Yes for
    // Licensor also covers Licensee, and NewTerm is added as the third record.
    platform::queueAnswer(IDYES);
    EXPECT_TRUE(dlg.PasteText(J("Licensor\t許諾者\r\nLicensee\t被許諾者\r\nNewTerm\t新語\r\n")));
    EXPECT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(dlg.m_list.GetAt(0)->m_strTranslation, J("許諾者"));
    EXPECT_EQ(dlg.m_list.GetAt(1)->m_strTranslation, J("被許諾者"));
    EXPECT_EQ(dlg.m_list.GetCount(), 3);

    // Cancel makes the paste return FALSE and leaves the translation from the previous paste
    // standing.
    platform::queueAnswer(IDCANCEL);
    EXPECT_FALSE(dlg.PasteText(J("Licensor\t別\r\n")));
    EXPECT_EQ(dlg.m_list.GetAt(0)->m_strTranslation, J("許諾者"));
}

TEST_F(DefwordTest, EditDialogBracketsEqualTranslationsAndRefusesSpaces)
{
    std::vector<CString> shown;
    BOOL okEnabled = TRUE;
    // The handler runs while DoModal is active and plays the user. It writes to locals of this
    // test by reference, so it must not outlive the test.
    platform::setModalHandler([&](CDialog& d) {
        auto& dlg = static_cast<CdefwordEditDlg&>(d);
        d.GetDlgItem(IDC_DEFWORD_HEADWORD)->SetWindowText("Customer");
        // The timer message is sent by hand so that the dialog handles the new headword now,
        // without waiting for a real timer.
        d.SendMessage(WM_TIMER, 1, 0);
        // Copied before the headword changes, since the list belongs to the text looked up last.
        shown = dlg.GetDisplayStrings();
        d.GetDlgItem(IDC_DEFWORD_HEADWORD)->SetWindowText("   ");
        d.SendMessage(WM_TIMER, 1, 0);
        okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled();
        d.EndDialog(IDCANCEL);
    });
    CdefwordEditDlg dlg(0, DEFWORD_EJ);
    dlg.DoModal();
    // The size check also proves that the handler ran. 顧客 occurs twice and needs its meaning in
    // brackets to be told apart, while お客様 occurs once and stands alone.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], J("顧客　[人間]"));
    EXPECT_EQ(shown[1], J("顧客　[組織]"));
    EXPECT_EQ(shown[2], J("お客様"));
    EXPECT_FALSE(okEnabled);
}

}  // namespace
