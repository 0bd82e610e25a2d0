// The tools menu's frequency list in the running workbench: the document's
// source text counted into the file the user chose, proposed under the
// document's name up to its last dot, the temporary text removed.
#include "workbenchRun.h"

#include "cmdTool.h"
#include "dataAppParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QDir>

#include <fstream>

namespace {

// Unlike the fixtures that keep the main window as a member, this one leaves closing it to the
// test; TearDown just clears the file-dialog state, which lives outside the fixture and would
// otherwise reach the next test.
class WorkbenchTools : public WorkbenchRun {
protected:
    WorkbenchTools() : WorkbenchRun(writeEdictFixture, "QuillonTools") {}
    void TearDown() override { platform::clearFileDialogs(); }

    // A pair window whose source is text, its document named path.
    CdataNBase* openWith(const std::string& text, const std::string& path)
    {
        EXPECT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        if (!frame)
            return nullptr;
        CdataNBase* model = frame->GetPairView()->GetEdit()->GetModel();
        const std::string file = work + "/source.txt";
        // Binary mode keeps the line ends exactly as given in text.
        std::ofstream(file, std::ios::binary) << J(text.c_str());
        model->DeleteSentence(1, 1);
        EXPECT_GT(model->GetIo()->ImportText(0, platform::fromOsPath(file).c_str(), 0, 0, 1), 0);
        // Nothing is written at path here; the document just takes the name, from which the
        // command builds its proposed file name.
        frame->GetPairView()->GetDocument()->SetPathName(platform::fromOsPath(path).c_str(), FALSE);
        return model;
    }
    // Counts the .frq files left in the application's work folder, so 0 after a run means its
    // temporary text is gone.
    int framesInWork() const
    {
        return int(QDir(QString::fromStdString(platform::toOsPath(app.m_pAppParam->GetWorkPath().GetString())))
                       .entryList({"*.frq"}, QDir::Files)
                       .size());
    }
};

// In the second case the last dot of the whole path is in the folder "my.docs"; cutting there
// would give "C:\\my_freq.txt", so a dot counts only behind the last backslash.
TEST(FreqListName, TheNameIsCutAtTheLastDotOfTheFileName)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\docs\\x.y.doc", "C:\\docs\\x.y_freq.txt"},
        {"C:\\my.docs\\report", "C:\\my.docs\\report_freq.txt"},
        {"notes.txt", "notes_freq.txt"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CcmdTool::FreqListName(c.path).GetString(), c.expected) << c.path;
}

TEST_F(WorkbenchTools, FrequencyListFromTheMenuCountsTheSourceWords)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(openWith("The cat saw the “Cat”.\nThe dog ran.\n", work + "/x.y.doc"), nullptr);
    const std::string out = work + "/counted words.txt";
    // Both answers are queued first, because the command asks its questions before SendMessage
    // returns.
    platform::queueFileAnswer(platform::fromOsPath(out));
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDNO);
    main->SendMessage(WM_COMMAND, TOOL_CMD_FREQ_LIST, 0);

    const auto dialogs = platform::recordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].open);
    EXPECT_NE(dialogs[0].fileName.find("x.y_freq.txt"), std::string::npos) << dialogs[0].fileName;
    std::string written;
    ASSERT_TRUE(platform::readAll(out, written));
    // "The", "the" and "The" make 3, so case is folded; the seven characters compared are the
    // whole first line with its CR LF.
    EXPECT_EQ(written.substr(0, 7), "the\t3\r\n") << written;
    // "cat" and "Cat" make 2, so the curly quotes are not taken as part of the word.
    EXPECT_NE(written.find("cat\t2\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("dog\t1\r\n"), std::string::npos) << written;
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_NE(CmsgApi::Recorded().back().text.str().find(J("頻度リスト出力が終了しました")), std::string::npos);
    EXPECT_EQ(framesInWork(), 0);

    // A file that cannot be written is reported; cancelling reports nothing.
    CmsgApi::ClearRecorded();
    platform::queueFileAnswer(platform::fromOsPath(work + "/no such folder/list.txt"));
    main->SendMessage(WM_COMMAND, TOOL_CMD_FREQ_LIST, 0);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().text.str(), J("頻度リスト出力に失敗しました。"));
    CmsgApi::ClearRecorded();
    // No file answer is queued this time, which makes the dialog count as cancelled.
    main->SendMessage(WM_COMMAND, TOOL_CMD_FREQ_LIST, 0);
    for (const DmsgRecord& r : CmsgApi::Recorded())
        EXPECT_EQ(r.text.str().find(J("頻度リスト")), std::string::npos) << r.text.str();
    EXPECT_EQ(framesInWork(), 0);
    closeWithoutSaving(main);
}

}  // namespace
