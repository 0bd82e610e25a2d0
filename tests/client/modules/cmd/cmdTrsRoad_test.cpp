// The translation road in one process against the real qlnej2A on a private
// bus: a text of 50 sentences in a pane, translate all through the menu's
// command ids, locked sentences, the translation exported as text, and a stop
// in the middle.
#include "cmdTestWindow.h"

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/data/dataNPairFile.h"
#include "platform/codepage.h"
#include "platform/docview.h"

#include "platform/msgmap.h"
#include "servers/single/testBus.h"

#include <QTemporaryDir>
#include <fstream>
#include <iterator>

namespace {

const char* const kProgId = "TrnSrvEJ.DocumentA.qln2";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A pair document on the pane's model: the pair file, the translation text
// and the pair text, by the current file kind as the file commands set it.
class PaneDocument : public CDocument, public CdataNPairFileOwner {
public:
    PaneDocument(CdataNBase* model, CdataAppParam* app) : m_model(model), m_app(app) {}
    BOOL OnOpenDocument(LPCSTR path) override { return CdataNPairFile(this).ReadPairFile(path) >= 0; }
    BOOL OnSaveDocument(LPCSTR path) override
    {
        switch (m_app->m_nCurFileKind) {
        case FILEKIND_TRF: return CdataNPairFile(this).WritePairFile(path, 1) == 0;
        case FILEKIND_TRA: return m_model->GetIo()->ExportSideText(path, 1, 0, -1) >= 0;
        case FILEKIND_OUT: return m_model->GetIo()->ExportPairs(path, 0, -1, 0) >= 0;
        default: return FALSE;
        }
    }
    CdataNBase* GetModel() override { return m_model; }
    int GetDirection() override { return 0; }
    CdataAppParam* GetAppParam() override { return nullptr; }
    CdataDocParam* GetDocParam() override { return nullptr; }
    CengineAccessManageDictID* GetDictIDManager() override { return nullptr; }
    WORD* GetPaletteCodes() override { return nullptr; }
    // No defined words: an empty block.
    BOOL SaveDefwords(std::vector<BYTE>* block) override
    {
        block->clear();
        return TRUE;
    }
    BOOL LoadDefwords(const BYTE*, int) override { return TRUE; }

private:
    CdataNBase* m_model;
    CdataAppParam* m_app;
};

// The pane with its real translation factory, as the workbench builds it.
class RoadPane : public TestPane {
public:
    RoadPane(CView* view) : TestPane(0, view)
    {
        m_pTrsFactory = std::make_unique<CcmdTrsFactory>();
        trs = nullptr;
    }
};

class RoadTest : public ::testing::Test {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        ASSERT_TRUE(bus().ok());
        CmsgApi::SetInteractive(false);
        writeEdictFixture(dir.path().toStdString() + "/edict");
        setenv("QUILLON_EDICT", (dir.path().toStdString() + "/edict").c_str(), 1);
        CcmdTrsState::DeleteAllStates();
        CcmdHost::Set(&host);
        table[0] = {0, const_cast<char*>(kProgId), const_cast<char*>("ej\\bin\\qlnej2A.srv")};
        const std::string stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
        ASSERT_TRUE(manage.Init(stage.c_str(), 5000, FALSE, 1, table));
        host.engineManage = &manage;

        view = std::make_unique<CView>();
        auto* w = new QWidget;
        w->resize(400, 300);
        ASSERT_TRUE(view->CWnd::Create(w));
        view->m_pDocument = &doc;
        pane = std::make_unique<RoadPane>(view.get());
        const std::string work = dir.path().toStdString() + "/";
        ASSERT_EQ(pane->Create(view.get(), 0x0500, nullptr, 4, "/sys/", work.c_str(), 7001), 0);
        pane->fake->fix();
        model = pane->GetModel();

        engine = manage.Connect(0, sink.GetSafeHwnd(), 10000, FALSE);
        ASSERT_NE(engine, nullptr) << manage.GetResultCode();
        manage.SetActivate(0, sink.GetSafeHwnd(), TRUE);
        frame.engine = engine;
        frame.edit = pane.get();
        host.active = &frame;
        host.mainWnd = &sink;
        // Completions from the server and posted commands reach the pane as
        // the frame's command routing would hand them on.
        sink.route = [this](UINT id) { pane->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
        pane->OnTrsInitState();
        CmsgApi::ClearRecorded();
    }
    void TearDown() override
    {
        pane->OnTrsClearState();
        pane.reset();
        view.reset();
        manage.Term();
        CcmdHost::Set(nullptr);
        CcmdTrsState::DeleteAllStates();
    }
    // The fixture text: 50 sentences, one a line, imported into the model.
    void load50()
    {
        const std::string path = dir.path().toStdString() + "/fifty.txt";
        std::ofstream out(path, std::ios::binary);
        const char* subjects[] = {"The dog", "A cat", "My friend", "This book", "The teacher"};
        const char* rests[] = {"is here.", "eats a pen.", "reads the book.", "is a pen.", "likes dogs."};
        for (int i = 0; i < 50; ++i)
            out << subjects[i % 5] << ' ' << rests[(i / 5) % 5] << "\r\n";
        out.close();
        model->DeleteSentence(1, 1);
        ASSERT_EQ(model->GetIo()->ImportText(0, path.c_str(), 0, 0, 1), 50);
        pane->Redraw(1, 1, -1, 6);
        ASSERT_EQ(model->GetSentenceCount(), 50);
    }
    bool shownLast(int number) const
    {
        return !CmsgApi::Recorded().empty() && CmsgApi::Recorded().back().number == number;
    }
    static bool hasJapanese(const std::string& s)
    {
        for (unsigned char c : s)
            if (c >= 0x81)
                return true;
        return false;
    }

    QTemporaryDir dir;
    TestHost host;
    CengineAccessManage manage;
    DengineSet table[1];
    CDocument doc;
    std::unique_ptr<CView> view;
    std::unique_ptr<RoadPane> pane;
    CdataNBase* model = nullptr;
    CengineAccessBase* engine = nullptr;
    TestFrame frame;
    CommandSink sink;
};

TEST_F(RoadTest, TranslateAllGivesEverySentenceItsJapaneseAndSkipsTheLocked)
{
    load50();
    model->SetFlags(10, 0x0002, 1, 0);
    model->SetFlags(20, 0x0010, 1, 0);
    pane->OnCmdMsg(TRS_CMD_RUN_ALL, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return frame.runInfo.nKind == 0; }, 60000));
    for (int s = 1; s <= 50; ++s) {
        SCOPED_TRACE(s);
        if (s == 10 || s == 20) {
            EXPECT_TRUE(std::string(model->GetText(s, 1, 1)).empty());
            continue;
        }
        EXPECT_TRUE(hasJapanese(model->GetText(s, 1, 1)));
        EXPECT_EQ(model->GetFlags(s, 1) & 0x0F01, 0x0101);
    }
    EXPECT_TRUE(shownLast(TRS_MSG_LOCKED_SKIPS));
    // The translation side exported as text holds what the run stored.
    const std::string exported = dir.path().toStdString() + "/translation.txt";
    ASSERT_EQ(model->GetIo()->ExportSideText(exported.c_str(), 1, 0, -1), 0);
    std::ifstream in(exported, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(model->GetText(1, 1, 1)), std::string::npos);
    EXPECT_NE(bytes.find(model->GetText(50, 1, 1)), std::string::npos);
    EXPECT_EQ(pane->IsTranslating(), 0);
    // The engine is free again: another request is taken at once.
    CengineAccessParam param;
    param.SetTranslateOriginalText(0, "The dog is here.");
    EXPECT_TRUE(engine->Request(eRequestTypeLock, nullptr));
    EXPECT_TRUE(engine->Request(eRequestTypeUnLock, nullptr));
}

TEST_F(RoadTest, StopInTheMiddleLeavesTheRestUntranslatedAndTheDocumentUsable)
{
    load50();
    // The stop is posted as the menu would send it once the fifth sentence is
    // under way: a test loop that looked in between would let a fast run go
    // several sentences further.
    bool stopPosted = false;
    sink.route = [&](UINT id) {
        pane->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        if (!stopPosted && frame.runInfo.nCurrent >= 5) {
            stopPosted = true;
            sink.PostMessage(WM_COMMAND, TRS_CMD_STOP, 0);
        }
    };
    pane->OnCmdMsg(TRS_CMD_RUN_ALL, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return stopPosted; }, 60000));
    ASSERT_TRUE(pumpUntil([&] { return frame.runInfo.nKind == 0 && pane->IsTranslating() == 0; }, 20000));
    pumpFor(200);
    int translated = 0;
    for (int s = 1; s <= 50; ++s)
        translated += hasJapanese(model->GetText(s, 1, 1)) ? 1 : 0;
    EXPECT_GE(translated, 4);
    EXPECT_LT(translated, 10);
    EXPECT_TRUE(std::string(model->GetText(50, 1, 1)).empty());
    bool stopped = false;
    for (const auto& r : CmsgApi::Recorded())
        stopped = stopped || r.number == TRS_MSG_STOPPED;
    EXPECT_TRUE(stopped);
    // Usable: the next run translates the last sentence.
    pane->SetCaretPos(50, 0, 0, 0, 1, 0);
    pane->OnCmdMsg(TRS_CMD_RUN, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return frame.runInfo.nKind == 0; }, 20000));
    EXPECT_TRUE(hasJapanese(model->GetText(50, 1, 1)));
}

// After the run the window's text is saved as the pair file, the window
// emptied and the file opened into it again, then exported as translation
// text and as pair text with its HTML rendering, all through the file commands.
TEST_F(RoadTest, TranslatedTextIsSavedReopenedAndExportedThroughTheFileCommands)
{
    load50();
    pane->OnCmdMsg(TRS_CMD_RUN_ALL, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return frame.runInfo.nKind == 0; }, 60000));
    std::vector<std::string> translations;
    for (int s = 1; s <= 50; ++s)
        translations.push_back(model->GetText(s, 1, 1));
    ASSERT_TRUE(hasJapanese(translations.back()));

    const std::string folder = dir.path().toStdString() + "/";
    CdataAppParam app;
    app.SetWorkDir((folder + "work/").c_str());
    ASSERT_TRUE(CdataAppParam::CreateDirIfMissing((folder + "work/").c_str()));
    host.appParam = &app;
    PaneDocument document(model, &app);
    view->m_pDocument = &document;
    frame.SetActiveView(view.get(), FALSE);
    CcmdFile files;

    app.m_nCurFileKind = FILEKIND_TRF;
    CString pair = (folder + "fifty.qej").c_str();
    ASSERT_TRUE(files.execSaveProcess(0, pair, "", "", "", "trf", nullptr, nullptr, 0));
    EXPECT_TRUE(shownMessage(40012));

    model->ResetDocument(0, 1);
    ASSERT_TRUE(model->IsEmptyDocument());
    int already = 0;
    ASSERT_TRUE(files.execOpenProcess(0, FILEKIND_TRF, pair, "", "", "", &already, 0));
    EXPECT_EQ(already, 0);
    ASSERT_EQ(model->GetSentenceCount(), 50);
    for (int s = 1; s <= 50; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(std::string(model->GetText(s, 1, 1)), translations[s - 1]);
        EXPECT_EQ(model->GetFlags(s, 1) & 0x0F01, 0x0101);
    }

    app.m_nCurFileKind = FILEKIND_TRA;
    CString text = (folder + "fifty-ja.txt").c_str();
    ASSERT_TRUE(files.execSaveProcess(0, text, "", "", "", "tra", nullptr, nullptr, 932));
    const std::string exported = readFile(text.str());
    EXPECT_NE(exported.find(translations.front()), std::string::npos);
    EXPECT_NE(exported.find(translations.back()), std::string::npos);
    EXPECT_TRUE(document.IsModified());

    // Pair text in UTF-8 with its HTML rendering beside it.
    app.m_nCurFileKind = FILEKIND_OUT;
    CString pairText = (folder + "fifty-pair.txt").c_str();
    const std::string html = folder + "work/tra_view_ej.html";
    ASSERT_TRUE(files.execSaveProcess(0, pairText, "", "", "", "out", "fifty-pair.txt", html.c_str(), 65001));
    const std::string page = readFile(html);
    EXPECT_NE(page.find(platform::cp932ToUtf8(translations.front())), std::string::npos);
    EXPECT_NE(readFile(pairText.str()).find(platform::cp932ToUtf8(translations.back())), std::string::npos);
    frame.SetActiveView(nullptr, FALSE);
    view->m_pDocument = &doc;
    host.appParam = nullptr;
}

}  // namespace
