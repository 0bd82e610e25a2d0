// A user's files through the running workbench's File menu: a text opened,
// saved under another type and encoding, closed and opened again.
#include "workbenchRun.h"

#include "dataNBase.h"
#include "fileCustomDlg.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/stdids.h"
#include "veltoDoc.h"

#include <QDir>
#include <QFile>

#include <fstream>

namespace {

class WorkbenchDocRoad : public WorkbenchRun {
protected:
    WorkbenchDocRoad() : WorkbenchRun(writeEdictFixture, "QuillonDocRoad") {}
    void TearDown() override { platform::clearFileDialogs(); }

    CveltoMainFrame* start()
    {
        CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        folder = work + "/road/";
        QDir().mkpath(QString::fromStdString(folder));
        return main;
    }
    // The pair documents of the direction, in the template's order.
    std::vector<CveltoDoc*> documents(int direction)
    {
        std::vector<CveltoDoc*> out;
        POSITION pos = app.m_pDocTemplate[direction]->GetFirstDocPosition();
        while (pos)
            if (auto* doc = dynamic_cast<CveltoDoc*>(app.m_pDocTemplate[direction]->GetNextDoc(pos)))
                out.push_back(doc);
        return out;
    }
    // Closes every window as File > 閉じる does, answering no to a question.
    void closeAll(CveltoMainFrame* main)
    {
        auto open = [&] { return documents(0).size() + documents(1).size(); };
        for (int i = 0; i < 20 && open() > 0; ++i) {
            for (int direction = 0; direction < 2; ++direction)
                for (CveltoDoc* doc : documents(direction))
                    doc->SetModifiedFlag(FALSE);
            const size_t before = open();
            main->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
            pumpUntil([&] { return open() < before; }, 5000);
        }
        ASSERT_EQ(open(), 0u);
    }
    // File > 開く with the path typed into the dialog.
    void openByMenu(CveltoMainFrame* main, const std::string& osPath)
    {
        platform::FileAnswer answer;
        answer.path = platform::fromOsPath(osPath);
        platform::queueFileAnswer(answer);
        main->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
        pumpUntil([&] { return !documents(0).empty(); }, 5000);
    }

    std::string folder;
};

// A pair text or CSV file the workbench wrote, named ".txt" as the save
// dialog offers, opens again as its pairs by the type the user picks, in
// every encoding: also when the first 4096 bytes, the part a converted
// file's kind is judged by, end inside a long sentence.
TEST_F(WorkbenchDocRoad, PairsSavedAsTxtOpenAgainAsTheirPairsInAnyEncoding)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    std::string longSentence = "The \xE2\x80\x9Cnew\xE2\x80\x9D harbour";
    while (longSentence.size() < 5000)
        longSentence += " keeps the ships, the boats and the ferries";
    longSentence += " safe.";
    const std::string text = folder + "harbour.txt";
    std::ofstream(text, std::ios::binary) << "Boats came home.\n" << longSentence << "\n";
    const std::string tra[2] = {J("船が帰ってきた。"), J("新しい港は船を守る。")};
    struct Case {
        int saveType, openType;  // indexes of the save and open dialogs' type lists
        int encodingIndex;       // of the dialogs' encoding list
        const char* name;
    };
    const Case cases[] = {
        {3, 4, 1, "harbour-sjis.txt"},  {3, 4, 3, "harbour-euc.txt"},     {3, 4, 5, "harbour-utf16.txt"},
        {2, 3, 4, "harbour-pairs.txt"}, {2, 3, 5, "harbour-pairs16.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(closeAll(main));
        openByMenu(main, text);
        ASSERT_EQ(documents(0).size(), 1u);
        CdataNBase* model = documents(0).front()->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), 2);
        const std::string source = model->GetText(2, 0, 1);
        for (int s = 1; s <= 2; ++s)
            ASSERT_GE(model->SetText(s, 1, tra[s - 1].c_str(), 1, 0), 0);
        platform::FileAnswer save;
        save.path = platform::fromOsPath(folder + c.name);
        save.filterIndex = c.saveType;
        save.choices = {{IDC_FILE_ENCODING, c.encodingIndex}};
        platform::queueFileAnswer(save);
        main->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(folder + c.name)));

        ASSERT_NO_FATAL_FAILURE(closeAll(main));
        CmsgApi::ClearRecorded();
        platform::FileAnswer open;
        open.path = save.path;
        open.filterIndex = c.openType;
        platform::queueFileAnswer(open);
        main->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
        pumpUntil([&] { return !documents(0).empty(); }, 5000);
        // Not told that the file opens as plain text.
        for (const DmsgRecord& r : CmsgApi::Recorded())
            EXPECT_EQ(std::string(r.text.GetString()).find(J("テキストファイルとして開きます")), std::string::npos);
        ASSERT_EQ(documents(0).size(), 1u);
        CdataNBase* back = documents(0).front()->GetModel();
        ASSERT_EQ(back->GetSentenceCount(), 2);
        EXPECT_STREQ(back->GetText(1, 0, 1), "Boats came home.");
        EXPECT_EQ(std::string(back->GetText(2, 0, 1)), source);
        for (int s = 1; s <= 2; ++s)
            EXPECT_EQ(std::string(back->GetText(s, 1, 1)), tra[s - 1]) << s;
    }
    closeWithoutSaving(main);
}

// A CSV pair file named ".txt" picked as any input file is known by its
// content: the user is asked whether to open it as pairs, and the answer
// decides.
TEST_F(WorkbenchDocRoad, ACsvTxtPickedAsAnyInputFileAsksWhetherToOpenItsPairs)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string csv = folder + "pairs.txt";
    std::ofstream(csv, std::ios::binary) << "\"Boats came home.\",\"" << J("船が帰ってきた。") << "\",\"H\"\r\n"
                                         << "\"The \"\"new\"\" harbour keeps them safe.\",\"\",\"M\"\r\n";
    struct Case {
        int answer;
        int sentences;
    };
    for (const Case c : {Case{MSGRESULT_YES, 2}, Case{MSGRESULT_NO, 1}}) {
        SCOPED_TRACE(c.answer);
        ASSERT_NO_FATAL_FAILURE(closeAll(main));
        CmsgApi::ClearRecorded();
        CmsgApi::QueueAnswer(c.answer);
        platform::FileAnswer open;
        open.path = platform::fromOsPath(csv);
        open.filterIndex = 1;  // every input file, by its own kind
        platform::queueFileAnswer(open);
        main->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
        pumpUntil([&] { return !documents(0).empty(); }, 5000);
        const auto& shown = CmsgApi::Recorded();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const DmsgRecord& r) {
            return std::string(r.text.GetString()).find(J("対訳ファイルとして開きますか")) != std::string::npos;
        }));
        ASSERT_EQ(documents(0).size(), 1u);
        CdataNBase* model = documents(0).front()->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), c.sentences);
        if (c.sentences == 2) {
            EXPECT_STREQ(model->GetText(2, 0, 1), "The \"new\" harbour keeps them safe.");
            EXPECT_EQ(std::string(model->GetText(1, 1, 1)), J("船が帰ってきた。"));
        }
    }
    closeWithoutSaving(main);
}

}  // namespace
