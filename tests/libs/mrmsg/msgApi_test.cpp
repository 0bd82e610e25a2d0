// CmsgApi: numbered texts, status line, boxes and questions in the
// non-interactive mode, engine result codes and the confirmation control.
#include "msgApi.h"

#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "readLines.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Japanese literals below are UTF-8; the library hands out CP932.
class MsgApiTest : public ::testing::Test {
protected:
    // Catalog, interactive flag, message record and status hook are static in CmsgApi, so each
    // test has to start by resetting them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // In text 11 the doubled backslash puts a backslash and an n into the file; the catalog
        // turns them into a line break, as the expected texts below show.
        writeCatalog("10\t%d 件の文を翻訳しました。\n"
                     "11\t%s を開けません。\\n(%d)\n"
                     "12\t保存しますか？\n"
                     "41101\t使用中です。(%d)\n"
                     "41111\t%d 番目の辞書が開けません。\n"
                     "41199\t不明なエラー(%d)\n");
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        // The platform layer keeps its own list of boxes apart from CmsgApi's record, so both are
        // emptied.
        platform::clearRecordedBoxes();
        CmsgApi::SetStatusHook(nullptr);
    }
    void TearDown() override { CmsgApi::SetCatalogFile(nullptr); }

    // Tests may call this again to replace the catalog of SetUp; naming the file anew makes the
    // new content count.
    void writeCatalog(const std::string& content)
    {
        const std::string path = dir.filePath("mrmsg.txt").toStdString();
        // Binary mode keeps line ends and a byte order mark exactly as the test gives them.
        std::ofstream(path, std::ios::binary) << content;
        CmsgApi::SetCatalogFile(path.c_str());
    }

    // Needs at least one Display since the record was cleared, as back() of an empty record is
    // undefined.
    const DmsgRecord& last() const { return CmsgApi::Recorded().back(); }

    QTemporaryDir dir;
    // The handle belongs to no real window; it is only compared, as the status test does with
    // 0x10.
    CmsgApi msg{reinterpret_cast<HWND>(0x10), "Quillon", "Quillon"};
};

TEST_F(MsgApiTest, NumberedTextTakesPrintfArguments)
{
    msg.Display(512, 10, 42);
    EXPECT_EQ(last().text.str(), J("42 件の文を翻訳しました。"));
    EXPECT_EQ(last().number, 10);

    // This form names its own window ahead of the style, while the call above uses the window of
    // the object.
    msg.Display(reinterpret_cast<HWND>(0x20), 513, 11, "a.txt", -2000);
    EXPECT_EQ(last().text.str(), J("a.txt を開けません。\n(-2000)"));
    // The box shows the same text under the object's caption.
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().text, last().text.str());
    EXPECT_EQ(boxes.back().caption, "Quillon");
}

TEST_F(MsgApiTest, TextFormTakesPrintfArguments)
{
    msg.Display(514, "ErrCode=%d %s", -4040, "x");
    EXPECT_EQ(last().text.str(), "ErrCode=-4040 x");
    // A message given as text has no catalog number and is recorded under 0.
    EXPECT_EQ(last().number, 0);
}

TEST_F(MsgApiTest, UnknownNumberShowsTheNumberAndIgnoresArguments)
{
    msg.Display(513, 40999, "not used");
    EXPECT_EQ(last().text.str(), J("メッセージ番号 40999"));
    EXPECT_EQ(msg.LoadString(40999).str(), J("メッセージ番号 40999"));
    // LoadString does not format: the placeholders stay, though the line break is already in
    // place.
    EXPECT_EQ(msg.LoadString(11).str(), J("%s を開けません。\n(%d)"));
}

TEST_F(MsgApiTest, MissingCatalogStillShowsNumbers)
{
    // Number 10 was in the catalog of SetUp, so getting only the number back shows that the
    // earlier texts are dropped and not kept as a reserve.
    CmsgApi::SetCatalogFile(dir.filePath("none.txt").toUtf8().constData());
    msg.Display(512, 10, 1);
    EXPECT_EQ(last().text.str(), J("メッセージ番号 10"));
}

TEST_F(MsgApiTest, MalformedCatalogLinesAreSkipped)
{
    const std::vector<std::string> bad = {
        "20 space instead of tab", "x21\tletters in the number", "\tno number",
        "-22\tnegative", "1234567890123\ttoo long a number", "23", "q\tonly the question mark",
        "2q4\tletter inside the number",
    };
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and "\xBF30" would swallow the number 30.
    std::string content = "\xEF\xBB\xBF" "30\tfirst\r\n# comment\n\n";
    for (const auto& line : bad)
        content += line + "\n";
    // The repeated 30 must not replace the first text, and 31 shows that reading goes on after the
    // bad lines.
    content += "30\tsecond line of the same number\n31\tafter the bad lines\n";
    writeCatalog(content);

    EXPECT_EQ(msg.LoadString(30).str(), "first");
    EXPECT_EQ(msg.LoadString(31).str(), "after the bad lines");
    // These are the numbers a lenient reader could make out of the bad lines: 21 from "x21", 22
    // from "-22", 24 from "2q4".
    for (int n : {20, 21, 22, 23, 24})
        EXPECT_EQ(msg.LoadString(n).str(), J(("メッセージ番号 " + std::to_string(n)).c_str())) << n;
}

namespace status {
// The hook is a plain function and carries no state of its own, so what it receives is kept in
// these variables.
HWND lastWnd = nullptr;
std::string lastText = "unset";
void hook(HWND wnd, const char* text)
{
    lastWnd = wnd;
    lastText = text;
}
}  // namespace status

TEST_F(MsgApiTest, StatusTextIsSetAndCleared)
{
    CmsgApi::SetStatusHook(&status::hook);
    // 8448 and 8449 are 256 and 257 with 8192 added; they still set the status line.
    for (int style : {256, 257, 258, 8448, 8449}) {
        // The style is also the argument, so each round has its own text and one left from the
        // round before would be noticed.
        msg.Display(style, 10, style);
        EXPECT_EQ(msg.GetStatusText().str(), J((std::to_string(style) + " 件の文を翻訳しました。").c_str()));
        EXPECT_EQ(status::lastWnd, reinterpret_cast<HWND>(0x10)) << style;
        EXPECT_EQ(status::lastText, msg.GetStatusText().str());
    }
    EXPECT_TRUE(platform::recordedBoxes().empty());

    // 8192 with number 0 clears the line of the window it is given.
    msg.Display(reinterpret_cast<HWND>(0x30), 8192, 0);
    EXPECT_TRUE(msg.GetStatusText().IsEmpty());
    // The hook gets the window named in the call and not the object's own 0x10.
    EXPECT_EQ(status::lastWnd, reinterpret_cast<HWND>(0x30));
    EXPECT_EQ(status::lastText, "");

    msg.Display(256, "%s", "by text");
    EXPECT_EQ(msg.GetStatusText().str(), "by text");
    msg.Display(8192, "");
    EXPECT_TRUE(msg.GetStatusText().IsEmpty());
}

TEST_F(MsgApiTest, BoxStylesGiveIconAndButtons)
{
    struct Case { int style; UINT type; };
    // 8706 is 514 + 8192 and 8962 is 514 + 8192 + 256: neither addition changes the warning box
    // that 514 gives.
    const Case cases[] = {
        {512, MB_OK | MB_ICONINFORMATION}, {513, MB_OK | MB_ICONERROR},
        {514, MB_OK | MB_ICONWARNING},     {8706, MB_OK | MB_ICONWARNING},
        {8962, MB_OK | MB_ICONWARNING},    {1024, MB_YESNO | MB_ICONQUESTION},
        {1025, MB_YESNOCANCEL | MB_ICONQUESTION},
    };
    for (const auto& c : cases) {
        // Emptied in each round, so a size of 1 means that this style alone opened exactly one
        // box.
        platform::clearRecordedBoxes();
        msg.Display(c.style, 12);
        const auto boxes = platform::recordedBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.style;
        EXPECT_EQ(boxes[0].type, c.type) << c.style;
        EXPECT_EQ(boxes[0].text, J("保存しますか？"));
    }
}

TEST_F(MsgApiTest, QuestionsAreAnsweredFromTheQueue)
{
    // Answers are taken in the order queued: No for the first question, Cancel for the second.
    CmsgApi::QueueAnswer(IDNO);
    CmsgApi::QueueAnswer(IDCANCEL);
    EXPECT_EQ(msg.Display(1024, 12), IDNO);
    EXPECT_EQ(msg.GetResultCode(), MSGRESULT_NO);
    EXPECT_EQ(msg.Display(1025, 12), IDCANCEL);
    EXPECT_EQ(msg.GetResultCode(), MSGRESULT_CANCEL);
    // An empty queue takes the default button: yes.
    EXPECT_EQ(msg.Display(1024, 12), IDYES);
    EXPECT_EQ(msg.GetResultCode(), MSGRESULT_YES);
    EXPECT_EQ(last().result, IDYES);

    // Only questions set the result code: a later box leaves it.
    CmsgApi::QueueAnswer(IDNO);
    msg.Display(1024, 12);
    msg.Display(512, 10, 1);
    EXPECT_EQ(msg.GetResultCode(), MSGRESULT_NO);
}

TEST_F(MsgApiTest, GetIdMapsEngineCodes)
{
    struct Case { int code; int number; int level; };
    // -4020 and -4039 are the ends of the range for refused dictionaries, and their neighbours
    // -4019 and -4040 map to other messages. Codes not known, such as -7, fall to MSGID_UNKNOWN at
    // level 3.
    const Case cases[] = {
        {-104, MSGID_ENGINE_BUSY, 3},
        {-103, MSGID_ENGINE_NO_RESULT, 2},
        {-1000, MSGID_ENGINE_OUT_OF_MEMORY, 2},
        {-1002, MSGID_ENGINE_TOO_LONG, 2},
        {-1003, MSGID_ENGINE_TOO_COMPLEX, 2},
        {-3000, MSGID_ENGINE_CANNOT_TRANSLATE, 2},
        {-1012, MSGID_ENGINE_NO_EQUIV, 1},
        {-1004, MSGID_ENGINE_NOT_INITIALISED, 3},
        {-3001, MSGID_ENGINE_STOPPED, 3},
        {-4019, MSGID_ENGINE_DICT_SERVER, 3},
        {-4020, MSGID_ENGINE_DICT_ENTRY, 2},
        {-4039, MSGID_ENGINE_DICT_ENTRY, 2},
        {-4040, MSGID_ENGINE_NO_THREAD, 3},
        {-5002, MSGID_ENGINE_DISCONNECTED, 3},
        {-7, MSGID_UNKNOWN, 3},
        {-99999, MSGID_UNKNOWN, 3},
    };
    for (const auto& c : cases) {
        // No case expects level 0, so a GetId that leaves the level unwritten fails the test.
        int level = 0;
        EXPECT_EQ(msg.GetId(c.code, &level), c.number) << c.code;
        EXPECT_EQ(level, c.level) << c.code;
    }
    EXPECT_EQ(msg.GetId(-104, nullptr), MSGID_ENGINE_BUSY);
}

TEST_F(MsgApiTest, NegativeStyleShowsTheMessageOfTheCode)
{
    msg.Display(-104, "");
    EXPECT_EQ(last().number, MSGID_ENGINE_BUSY);
    // The level from GetId picks the box: -104 has level 3 and gives the error style 513, while
    // the dictionary code below has level 2 and gives the warning style 514.
    EXPECT_EQ(last().style, 513);
    EXPECT_EQ(last().text.str(), J("使用中です。(-104)"));

    // A refused dictionary names its place in the list, counted from 1.
    msg.Display(reinterpret_cast<HWND>(0x20), -4025, "");
    // -4020 stands for the first dictionary, so -4025 is number 4025 - 4020 + 1 = 6.
    EXPECT_EQ(last().text.str(), J("6 番目の辞書が開けません。"));
    EXPECT_EQ(last().style, 514);

    msg.Display(-77, "");
    EXPECT_EQ(last().number, MSGID_UNKNOWN);
    EXPECT_EQ(last().text.str(), J("不明なエラー(-77)"));
}

TEST_F(MsgApiTest, CodeTextWithUnsafePlaceholdersIsNotFormatted)
{
    // A catalog text for a code that asks for a string must not read the int as one.
    writeCatalog("41101\tbusy %s %d\n");
    msg.Display(-104, "");
    // The line for 41101 exists, yet the result is the same as for an unknown number.
    EXPECT_EQ(last().text.str(), J("メッセージ番号 41101"));
}

TEST_F(MsgApiTest, IsServerErrorNamesDeadOrUnreachableServers)
{
    for (int code : {-1004, -4019, -4040, -5001, -5002, -5003})
        EXPECT_TRUE(msg.IsServerError(code)) << code;
    // A high level does not make a server error: -104 and -3001 have level 3 and are still not
    // counted. The dictionary codes -4020 to -4039 lie between two server codes, so a check by one
    // wide range would be wrong.
    for (int code : {-104, -103, -1001, -4020, -4039, -3001, -1, 0})
        EXPECT_FALSE(msg.IsServerError(code)) << code;
}

TEST_F(MsgApiTest, ControlConfirmAnswersYesAndLogsTheQuestion)
{
    const std::string work = dir.filePath("work").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(work)));
    // The folder is given with a trailing backslash, and the log must still turn up as confirm.log
    // inside it.
    msg.ControlConfirm(1, reinterpret_cast<HWND>(0x20), (work + "\\").c_str());
    msg.SetControlConfirmFileName(J("文書.txt").c_str());

    CmsgApi::QueueAnswer(IDNO);  // must not be taken while the control is on
    EXPECT_EQ(msg.Display(1025, 12), IDYES);
    EXPECT_EQ(msg.GetResultCode(), MSGRESULT_YES);
    EXPECT_TRUE(platform::recordedBoxes().empty());
    EXPECT_EQ(last().result, IDYES);

    const auto lines = readLines(work + "/confirm.log");
    ASSERT_EQ(lines.size(), 1u);
    // The file name went in as CP932, but the line read back is compared in UTF-8. The closing 6
    // is the value of IDYES, the answer given.
    EXPECT_NE(lines[0].find("\t文書.txt\t保存しますか？\t6"), std::string::npos) << lines[0];

    msg.ControlConfirm(0, reinterpret_cast<HWND>(0x20), nullptr);
    // With the control off, the IDNO queued earlier is still waiting and is taken now. The
    // question opens a box again and adds no line to the log.
    EXPECT_EQ(msg.Display(1024, 12), IDNO);
    EXPECT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(readLines(work + "/confirm.log").size(), 1u);
}

TEST_F(MsgApiTest, ControlConfirmWithoutFolderWritesNothing)
{
    // Without a folder the control still answers yes and opens no box.
    msg.ControlConfirm(1, nullptr, nullptr);
    EXPECT_EQ(msg.Display(1024, 12), IDYES);
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

TEST_F(MsgApiTest, CaptionFallsBackToTheApplicationName)
{
    // The second argument is the caption and the third the application name, which is used while
    // the caption is empty.
    CmsgApi other(nullptr, "", "AppName");
    other.Display(512, 12);
    EXPECT_EQ(platform::recordedBoxes().back().caption, "AppName");
    other.SetCaption("Other");
    EXPECT_EQ(other.GetCaption().str(), "Other");
    other.Display(512, 12);
    EXPECT_EQ(platform::recordedBoxes().back().caption, "Other");
}

}  // namespace

namespace {

TEST(MsgApiRecordTest, RecordKeepsTheLatestMessagesOfALongSession)
{
    CmsgApi::SetInteractive(false);
    CmsgApi::ClearRecorded();
    CmsgApi msg;
    for (int i = 0; i < 10000; ++i)
        msg.Display(256, "row %d", i);
    const auto& shown = CmsgApi::Recorded();
    // The record is bounded, and the gap between 3072 and 4096 lets old entries be removed in
    // blocks instead of one for each new message.
    EXPECT_LE(shown.size(), 4096u);
    EXPECT_GE(shown.size(), 3072u);
    EXPECT_EQ(shown.back().text.str(), "row 9999");
    // The entry before the last is checked too, so that trimming neither reorders the newest
    // messages nor leaves a gap between them.
    EXPECT_EQ(shown[shown.size() - 2].text.str(), "row 9998");
}

}  // namespace
