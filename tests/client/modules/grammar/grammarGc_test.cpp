// The checker's glue: opening, the level codes, the sentence loop with its
// select and replace commands, stopping, bad input; and the texts the check
// dialog makes (messages, explanation lines, the part-of-speech display).
#include "grammarCheckDlg.h"
#include "grammarGc.h"

#include "gcDll.h"

#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A checker that counts its calls and remembers the level it was given.
struct Counting {
    // The library table holds plain functions, so the counters have to be static. They keep their
    // values from one test to the next, and a test that checks a count sets it to zero first.
    static inline int calls = 0, gcsCalls = 0, level = 0;
    // The comma expression counts the call, keeps the level and returns its last operand, 0, which
    // PloverInitGc passes on as success.
    static int Ginit(int, GcInitBlock* init, GcUserBlock*) { return ++calls, level = init->level, 0; }
    // Sentence checks have their own counter besides the total, so a test can tell them from the
    // calls made while opening.
    static int GCS(const char*, int, int, int, int32_t* consumed, GcUserBlock*) { return ++calls, ++gcsCalls, *consumed = 0, 1; }
    static int Gmessage(int, GcErrorRecord*, GcMessageBlock*, GcUserBlock*) { return ++calls, -1; }
    static int Close(int, void*, int*, GcUserBlock*) { return ++calls, 0; }
    static int Gprofile(int, int, int, BYTE*, int, GcUserBlock*) { return ++calls, 0; }
    static int Gdesc(int, int, int, int, const void**, BYTE*, int, GcUserBlock*) { return ++calls, 0; }
    static int Statistics(int, GcUserBlock*) { return ++calls, 0; }
    static int Alternatives(const char*, const char**, const int16_t**, int16_t*, int, int, GcUserBlock*) { return ++calls, 0; }
    static int Personal(int, GcPersonalDictBlock*, GcUserBlock*) { return ++calls, 0; }
    // The entries are matched to the fields of GcLibrary by position, so their order must follow
    // that struct. The static table outlives each test that hands its address to GcSetLibrary.
    static constexpr GcLibrary library = {Ginit, GCS, Gmessage, Close, Gprofile, Gdesc, Statistics, Alternatives, Personal};
};

// The pair view's part: remembers each select range and each replacement.
class ViewStandIn : public CWnd {
public:
    // A real window is needed because the checker reports back by sending commands to a window
    // handle.
    ViewStandIn() { Create(nullptr, "view", 0, RECT{0, 0, 10, 10}, nullptr, 0); }
    std::vector<std::pair<int, int>> selects;
    std::vector<std::string> replacements;

protected:
    // The two ids are the ones check() passes as its select and replace commands. The commands
    // carry no data themselves: range and text are read from the Plover globals and copied at
    // once, since the next command may find other values there.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == 36102)
            selects.emplace_back(PloverSelStart, PloverSelEnd);
        else if (LOWORD(wParam) == 36103)
            replacements.emplace_back(PloverReplaceText ? PloverReplaceText : "");
        return TRUE;
    }
};

class Glue : public ::testing::Test {
protected:
    // Message boxes are recorded instead of shown, and the record is emptied so that boxes of an
    // earlier test cannot satisfy boxShown().
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
    }
    // The checker is closed before the library is reset, so closing still happens with the library
    // that the test opened. The modal handler goes too, since it may refer to locals of the
    // finished test.
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        PloverTermGc();
        GcSetLibrary(nullptr);
    }
    // A common folder with the named files of "sys/".
    std::string commonWith(std::initializer_list<const char*> files)
    {
        // The result ends in a slash, as the callers' folder argument does. Files add up within
        // one test, because each call writes to the same temporary folder.
        const std::string common = m_dir.path().toStdString() + "/common/";
        QDir().mkpath(QString::fromStdString(common + "sys"));
        for (const char* f : files)
            std::ofstream(common + "sys/" + f) << "QGC 1\n";
        return common;
    }
    // Installs no library of its own, so the test runs with the default that TearDown restores, on
    // the staged data files and with level 1.
    static int openReal() { return PloverInitGc(nullptr, nullptr, "Quillon", QUILLON_STAGE_DIR "/common/", 1, 757); }
    // Checks the whole text: the range runs from 0 to the byte length, which is also passed as the
    // text length.
    static int check(ViewStandIn& view, const std::string& text, int grammar = 1)
    {
        return PloverCheckGc(view.GetSafeHwnd(), 36102, 36103, text.c_str(), static_cast<int>(text.size()), 0,
                             static_cast<int>(text.size()), grammar);
    }
    // Each check dialog: what it marks, then the button choose() names.
    void answer(std::function<UINT(CgrammarCheckDlg&, const std::string& marked)> choose)
    {
        // The handler takes its own copy of choose, because it runs long after answer() has
        // returned. A dialog of another kind is cancelled, so that it cannot block the test.
        platform::setModalHandler([this, choose](CDialog& d) {
            auto* dlg = dynamic_cast<CgrammarCheckDlg*>(&d);
            if (!dlg)
                return d.EndDialog(IDCANCEL);
            auto* box = static_cast<CEdit*>(d.GetDlgItem(GC_IDC_SENTENCE));
            CString text;
            box->GetWindowText(text);
            // The selection is a pair of byte offsets into the sentence, and the text between them
            // is the part marked as wrong.
            const auto [a, b] = box->selection();
            const std::string marked = std::string(text.GetString()).substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
            // Recorded before choose() runs, so shown holds what the dialog marked and not what
            // the test typed into it.
            shown.push_back(marked);
            const UINT id = choose(*dlg, marked);
            d.SendMessage(WM_COMMAND, id == IDCANCEL ? IDCANCEL : MAKEWPARAM(id, BN_CLICKED), 0);
        });
    }
    static bool boxShown(const char* utf8)
    {
        for (const platform::BoxRecord& r : platform::recordedBoxes())
            if (r.text == J(utf8))
                return true;
        return false;
    }

    QTemporaryDir m_dir;
    std::vector<std::string> shown;
};

// Both data files are required. The first folder has one of them and the second does not exist;
// each gives -2 before any library call and without a message box.
TEST_F(Glue, MissingDataFileFailsWithoutCallingTheChecker)
{
    GcSetLibrary(&Counting::library);
    Counting::calls = 0;
    EXPECT_EQ(PloverInitGc(nullptr, nullptr, "Quillon", commonWith({"gen3mjpa.dat"}).c_str(), 0, 757), -2);
    EXPECT_EQ(PloverInitGc(nullptr, nullptr, "Quillon", (m_dir.path().toStdString() + "/none/").c_str(), 0, 757), -2);
    EXPECT_EQ(Counting::calls, 0);
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

// The codes run against the levels: 0 becomes 3, 1 becomes 2, and 2 becomes 1. A level above the
// range, such as 7, is treated like 2.
TEST_F(Glue, LevelsReachTheCheckerAsTheirCodes)
{
    GcSetLibrary(&Counting::library);
    ASSERT_EQ(PloverInitGc(nullptr, nullptr, "Quillon", commonWith({"gen3mjpa.dat", "genpfjpa.dat"}).c_str(), 0, 757),
              0);
    EXPECT_EQ(Counting::level, 3);
    for (auto [level, code] : {std::pair{0, 3}, {1, 2}, {2, 1}, {7, 1}}) {
        // Unlike PloverInitGc, which gives 0 on success, this call reports success with a value
        // other than 0.
        EXPECT_NE(PloverSetLevelGc(level), 0);
        EXPECT_EQ(Counting::level, code) << level;
        EXPECT_EQ(GcCurrentLevelCode(), code);
    }
}

TEST_F(Glue, EmptyRangeChecksNothing)
{
    GcSetLibrary(&Counting::library);
    ASSERT_EQ(PloverInitGc(nullptr, nullptr, "Quillon", commonWith({"gen3mjpa.dat", "genpfjpa.dat"}).c_str(), 0, 757),
              0);
    // Reset after opening, so that only sentence checks made by the call below are counted.
    Counting::gcsCalls = 0;
    ViewStandIn view;
    // The text has 10 bytes and the range starts and ends at 4. That is a success with nothing to
    // do: no sentence check and not even a clearing select command.
    EXPECT_EQ(PloverCheckGc(view.GetSafeHwnd(), 36102, 36103, "Some text.", 10, 4, 4, 1), 0);
    EXPECT_EQ(Counting::gcsCalls, 0);
    EXPECT_TRUE(view.selects.empty());
}

TEST_F(Glue, EachSentenceIsSelectedWithoutItsLineEnd)
{
    ASSERT_EQ(openReal(), 0);
    ViewStandIn view;
    EXPECT_EQ(check(view, "One is here.\nTwo is there. \r\n"), 0);
    ASSERT_EQ(view.selects.size(), 3u);
    // "One is here." takes bytes 0 to 11, so the end offset 12 is one past the full stop and
    // leaves out the line feed.
    EXPECT_EQ(view.selects[0], std::make_pair(0, 12));
    // The next sentence starts after the trimmed end: its line feed is its own.
    EXPECT_EQ(view.selects[1], std::make_pair(12, 26));
    // After the last sentence an empty range is sent, which takes the selection off the text.
    EXPECT_EQ(view.selects[2].first, view.selects[2].second);
}

// The text holds two errors, "an" and the doubled "the". Stopping at the first means the second is
// not shown, the view's selection is cleared, and the cancel flag is still set after the return.
TEST_F(Glue, StopEndsTheCheckWithNoSelectionLeft)
{
    ASSERT_EQ(openReal(), 0);
    ViewStandIn view;
    answer([](CgrammarCheckDlg&, const std::string&) { return GC_IDC_STOP; });
    EXPECT_EQ(check(view, "This is an test. He said the the word."), GC_ERR_STOPPED);
    EXPECT_EQ(shown, std::vector<std::string>{"an"});
    ASSERT_FALSE(view.selects.empty());
    EXPECT_EQ(view.selects.back(), std::make_pair(0, 0));
    EXPECT_TRUE(view.replacements.empty());
    EXPECT_EQ(PloverCancelFlag, 1);
}

TEST_F(Glue, ReplacementIsWrittenBackAndTheSentenceCheckedAgain)
{
    ASSERT_EQ(openReal(), 0);
    ViewStandIn view;
    // Delete is enabled for the doubled word and not for the wrong article, so this one handler
    // answers both kinds of error.
    answer([](CgrammarCheckDlg& d, const std::string&) {
        return d.GetDlgItem(GC_IDC_DELETE)->IsWindowEnabled() ? GC_IDC_DELETE : GC_IDC_REPLACE;
    });
    EXPECT_EQ(check(view, "She ate a apple and the the pear."), 0);
    // The second error comes up in the sentence as changed by the first.
    EXPECT_EQ(shown, (std::vector<std::string>{"a", " the"}));
    ASSERT_EQ(view.replacements.size(), 2u);
    EXPECT_EQ(view.replacements[0], "She ate an apple and the the pear.");
    EXPECT_EQ(view.replacements[1], "She ate an apple and the pear.");
}

TEST_F(Glue, HandEditOfAnyLengthIsWrittenBackWhole)
{
    ASSERT_EQ(openReal(), 0);
    ViewStandIn view;
    std::string longer = "This is a test";
    // The start has 14 bytes and each addition 11, so 545 additions give 6009 bytes and the full
    // stop makes 6010. A fixed buffer of a few thousand bytes on the way back would cut the text.
    while (longer.size() < 6000)
        longer += " and a test";
    longer += ".";
    int showings = 0;
    answer([&](CgrammarCheckDlg& d, const std::string&) -> UINT {
        // The edited sentence is checked again and may bring up the dialog once more; cancelling
        // then keeps the test to a single replacement.
        if (++showings > 1)
            return IDCANCEL;
        d.GetDlgItem(GC_IDC_SENTENCE)->SetWindowText(longer.c_str());
        // The notification is sent explicitly so that the dialog takes the new text for an edit by
        // the user.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(GC_IDC_SENTENCE, EN_CHANGE), 0);
        return GC_IDC_REPLACE;
    });
    EXPECT_EQ(check(view, "This is an test."), 0);
    ASSERT_EQ(view.replacements.size(), 1u);
    EXPECT_EQ(view.replacements[0], longer);
    // The selection follows the new length of 6010 bytes, not the 16 bytes of the sentence it
    // replaced.
    EXPECT_EQ(view.selects.back(), std::make_pair(0, static_cast<int>(longer.size())));
}

// Cancel has two meanings here. After an edit it drops the typed text and shows the error again;
// without an edit it skips the error. Two showings and no replacement prove both.
TEST_F(Glue, SkipAfterHandEditShowsTheSameErrorAgain)
{
    ASSERT_EQ(openReal(), 0);
    ViewStandIn view;
    int showings = 0;
    answer([&](CgrammarCheckDlg& d, const std::string&) -> UINT {
        if (++showings == 1) {
            d.GetDlgItem(GC_IDC_SENTENCE)->SetWindowText("Typed over.");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(GC_IDC_SENTENCE, EN_CHANGE), 0);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(check(view, "This is an test."), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"an", "an"}));
    EXPECT_TRUE(view.replacements.empty());
}

TEST_F(Glue, BadInputIsSkippedWithAMessageAndNothingIsLost)
{
    ASSERT_EQ(openReal(), 0);
    ViewStandIn view;
    answer([](CgrammarCheckDlg&, const std::string&) { return UINT(IDCANCEL); });
    // 102401 bytes without a break form one sentence that is too long. It is skipped with a
    // message, and the check as a whole still returns 0.
    const std::string huge = std::string(100 * 1024, 'a') + ".";
    EXPECT_EQ(check(view, huge), 0);
    EXPECT_TRUE(boxShown("この文はスキップします。"));
    // Without this, the box from the oversized sentence would also satisfy the next expectation.
    platform::clearRecordedBoxes();
    EXPECT_EQ(check(view, std::string("Bytes \x01\xFE\x7F here. Fine text.")), 0);
    EXPECT_TRUE(boxShown("この文はスキップします。"));
    // A word of 10000 bytes is still accepted: it is not skipped, and the dialog marks it in full.
    const std::string word(10000, 'q');
    EXPECT_EQ(check(view, "A " + word + " word."), 0);
    EXPECT_EQ(shown.back(), word);
    EXPECT_TRUE(view.replacements.empty());
}

// Braces and brackets in the checker's messages both turn into apostrophes. The explanation
// follows after a blank line, and its bare carriage returns become CR LF pairs, as an edit control
// needs.
TEST_F(Glue, MessagesShowApostrophesAndOurDictionaryName)
{
    EXPECT_EQ(GcQuoteText("{an} [or] {a}"), "'an' 'or' 'a'");
    const std::string shown =
        GcFormatMessage(J("{teh} はメイン辞書にもユーザー辞書にも見つかりません。").c_str(), "First.\rSecond.");
    EXPECT_EQ(shown, J("'teh' は英文チェック用辞書に見つかりません。") + "\r\n\r\nFirst.\r\nSecond.");
}

// Spaces and line ends are taken off the end until another character is met. "Done. \r\n  "
// therefore gives 5, while the line feed inside "ab\nc" stays and gives 4. Empty or blank text
// gives 0.
TEST_F(Glue, SentenceEndsLoseOneByteALineEnd)
{
    for (auto [text, length] : {std::pair{"Done.\n", 5}, {"Done.\r\n", 5}, {"Done. \r\n  ", 5}, {"Done.\n\n", 5},
                                {"\n", 0}, {"ab\nc", 4}, {"", 0}}) {
        EXPECT_EQ(GcTrimSentenceEnd(text, static_cast<int>(std::strlen(text))), length) << text;
    }
}

TEST_F(Glue, ExplanationIsCutIntoLinesOfAtMost72Bytes)
{
    const std::string words =
        "The indefinite article depends on the sound that begins the next word, not on its first letter at all.";
    const std::vector<std::string> lines = GcCutLines(words.c_str(), 72);
    ASSERT_EQ(lines.size(), 2u);
    // This line has 70 bytes; adding " not" would make 74, over the limit of 72. The space at the
    // break belongs to neither line.
    EXPECT_EQ(lines[0], "The indefinite article depends on the sound that begins the next word,");
    EXPECT_EQ(lines[1], "not on its first letter at all.");
    // A carriage return and the byte 1 both force a new line, however short the current one is.
    EXPECT_EQ(GcCutLines("One\rTwo\x01Three"), (std::vector<std::string>{"One", "Two", "Three"}));

    // Japanese breaks after a character, never before one that may not begin a line.
    std::string japanese;
    // Each character takes two bytes, so 36 of them fill the 72 bytes exactly and the full stop
    // would begin the second line. The break has to move back so that a character goes down with
    // it.
    for (int i = 0; i < 36; ++i)
        japanese += J("あ");
    japanese += J("。");
    const std::vector<std::string> cut = GcCutLines(japanese.c_str(), 72);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_LE(cut[0].size(), 72u);
    EXPECT_EQ(cut[1].substr(0, 2), J("あ"));
    for (const std::string& line : cut)
        EXPECT_NE(line.substr(0, 2), J("。"));
}

TEST_F(Glue, PartOfSpeechLayoutWrapsBefore66)
{
    GcUserBlock user;
    const char* words[] = {"The", "quick", "brown", "fox", "is", "jumping", "over", "the", "lazy", "dog", "."};
    // Each pair holds up to two tags for a word. {50, 8} on "jumping" comes out as both names
    // joined by a plus sign, which makes that column the widest kind to lay out.
    const BYTE tags[][2] = {{2, 0}, {5, 0}, {5, 0}, {8, 0}, {28, 0}, {50, 8}, {56, 0}, {2, 0}, {5, 0}, {8, 0}, {1, 0}};
    for (size_t i = 0; i < std::size(words); ++i) {
        std::snprintf(user.words[i].text, sizeof user.words[i].text, "%s", words[i]);
        user.words[i].pos[0] = tags[i][0];
        user.words[i].pos[1] = tags[i][1];
    }
    const std::string text = GcPartOfSpeechText(user);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(text.rfind(" The  quick brown", 0), 0u) << text;
    size_t start = 0, lines = 0;
    // Walks the text line by line. The last line has no line feed after it and is counted before
    // the loop ends.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LT(line.size(), 66u) << line;
        ++lines;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Two blocks of words over tags, a blank line between.
    EXPECT_EQ(lines, 5u);
    EXPECT_NE(text.find("(v,pres-part + n,sg)"), std::string::npos);
    EXPECT_NE(text.find("\n\n"), std::string::npos);
}

}  // namespace
