// File > 開く in the running workbench with the choices below the file list:
// a filter of the user's filter folder applied by the listed filter script,
// and an input script of the list that reads and translates the file. (Its
// defined-word extraction is tested with the defined words.)
#include "workbenchRun.h"

#include "dataAppParam.h"
#include "dataNBase.h"
#include "fileCustomDlg.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"

#include <QDir>
#include <QFile>

#include <fstream>

namespace {

const std::string kScripts = QUILLON_SOURCE_DIR "/tests/data/scripts/";

class WorkbenchFileOpen : public WorkbenchRun {
protected:
    WorkbenchFileOpen() : WorkbenchRun(writeEdictFixture, "QuillonFileOpen") {}
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        platform::clearFileDialogs();
    }

    CveltoMainFrame* start()
    {
        CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        // Blanks and Japanese in the folder: every path stays one argument.
        folder = work + "/開く テスト/";
        QDir().mkpath(QString::fromStdString(folder));
        return main;
    }
    std::string userFolder(const char* sub) const
    {
        return platform::toOsPath(app.m_pAppParam->GetUserPath().GetString()) + sub;
    }
    // The user's script list, written in the program's code page.
    void writeList(const std::string& utf8Lines)
    {
        const std::string dir = userFolder("/script");
        QDir().mkpath(QString::fromStdString(dir));
        std::ofstream(dir + "/mvtr_script_list.csv", std::ios::binary) << platform::utf8ToCp932(utf8Lines);
    }
    std::string listed(const char* script)
    {
        const std::string to = folder + script;
        QFile::copy(QString::fromStdString(kScripts + script), QString::fromStdString(to));
        return platform::cp932ToUtf8(platform::fromOsPath(to));
    }
    // The pair document the file went into, and its model.
    CdataNBase* modelOf(CDocument* doc)
    {
        auto* pair = dynamic_cast<CveltoDoc*>(doc);
        return pair ? pair->GetModel() : nullptr;
    }
    // The EJ document whose first sentence reads so: the window a file went
    // into need not be the active one yet.
    CDocument* documentStarting(const char* first)
    {
        POSITION pos = app.m_pDocTemplate[0]->GetFirstDocPosition();
        while (pos) {
            CDocument* doc = app.m_pDocTemplate[0]->GetNextDoc(pos);
            CdataNBase* model = modelOf(doc);
            if (model && model->GetSentenceCount() > 0 && std::string(model->GetText(1, 0, 1)) == first)
                return doc;
        }
        return nullptr;
    }

    std::string folder;
};

bool isJapanese(const std::string& cp932)
{
    return std::any_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The filter combo lists the files of the EJ filter folder and the script
// combo the list's input scripts; picking one of each runs the listed
// "前処理フィルタ" with the filter file, then the input script on the
// filtered copy: a window shows the edited text, translated, and the file
// itself is untouched.
TEST_F(WorkbenchFileOpen, AFilterAndAnInputScriptPickedInTheDialogShapeTheOpenedDocument)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string prefilter = userFolder("/ej/prefilter");
    QDir().mkpath(QString::fromStdString(prefilter));
    std::ofstream(prefilter + "/cat to dog.sed", std::ios::binary) << "s/cat/dog/g\n";
    // An output script listed first is not offered on opening.
    writeList("前処理フィルタ,System," + listed("apply_filter.js") + "\n" +
              "保存用,Output," + listed("filter_files.js") + "\n" +
              "訳して開く,Input," + listed("open_translated.js") + "\n");
    const std::string source = folder + "pets “one”.txt";
    const std::string text = "A cat eats a pen.\r\nThe cat sees a book.\r\n";
    std::ofstream(source, std::ios::binary) << text;

    platform::FileAnswer answer;
    answer.path = platform::fromOsPath(source);
    answer.filterIndex = 2;  // text
    answer.choices = {{IDC_FILE_FILTER, 1}, {IDC_FILE_SCRIPT, 1}};
    platform::queueFileAnswer(answer);
    main->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    pumpUntil([&] { return !main->IsScriptRunning(); }, 30000);

    CdataNBase* model = modelOf(documentStarting("A dog eats a pen."));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSentenceCount(), 2);
    EXPECT_STREQ(model->GetText(1, 0, 1), "A dog eats a pen.");
    EXPECT_STREQ(model->GetText(2, 0, 1), "The dog sees a book.");
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(isJapanese(model->GetText(s, 1, 1))) << model->GetText(s, 1, 1);
    }
    EXPECT_NE(std::string(model->GetText(1, 1, 1)).find(J("犬")), std::string::npos);
    std::string kept;
    platform::readAll(source, kept);
    EXPECT_EQ(kept, text);
    int filterIndex = -1, scriptIndex = -1;
    app.m_pAppParam->GetDialogInt("FileOpen", "FIdx", &filterIndex, -1);
    app.m_pAppParam->GetDialogInt("FileOpen", "SIdx", &scriptIndex, -1);
    EXPECT_EQ(filterIndex, 1);
    EXPECT_EQ(scriptIndex, 1);
    closeWithoutSaving(main);
}

}  // namespace
