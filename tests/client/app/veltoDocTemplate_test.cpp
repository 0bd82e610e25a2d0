// The document templates, their class factories and the opening road of the
// running workbench, in this process.
#include "veltoApp.h"

#include "cmdFactory.h"
#include "dataAppParam.h"
#include "filePreOpenTypeDlg.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/recentfiles.h"
#include "privateBus.h"
#include "veltoAppDoc.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoMainFrm.h"
#include "veltoMultiDocTemplate.h"
#include "veltoView.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// The file commands are the command factory's; this one records what the
// opening road hands over and, when asked, makes the document as the open
// command would.
class RoadApp : public CveltoApp {
public:
    // A copy by value of one command's parameters, so a test can inspect them after the opening
    // road has returned.
    struct Call {
        UINT id;
        std::vector<WORD> words;
        std::vector<std::string> strings;
    };
    std::vector<Call> calls;
    // Left empty, the open command is recorded but gives no document, which is how a failed open
    // is played.
    std::function<CDocument*(const DcmdParam&)> open;

protected:
    // Every command is recorded, even one without parameters, whose lists then stay empty. The
    // result is set only for the open command, and the record is added after the open callback has
    // run, so the callback does not yet see its own call in the list.
    void runFileCommand(UINT nID, DcmdFileParam* param) override
    {
        Call c{nID, {}, {}};
        if (param->m_pParam) {
            c.words = param->m_pParam->m_wordArray;
            for (const CString& s : param->m_pParam->m_strArray)
                c.strings.emplace_back(s.GetString());
            if (nID == ID_CMD_FILE_OPEN_PARAM && open)
                param->m_pResult = open(*param->m_pParam);
        }
        calls.push_back(c);
    }
};

class Templates : public ::testing::Test {
protected:
    // Message boxes are made non-interactive first, so nothing waits for a user while the
    // application starts. The instance name and program folder are set before InitInstance, and
    // the bus is checked before it too.
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        // The process id keeps the names of test processes running at the same time apart.
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonTest" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        // The program folder is handed over with backslashes, in the Windows manner.
        std::replace(folder.begin(), folder.end(), '/', '\\');
        m_app.SetProgramFolder(folder.c_str());
        ASSERT_TRUE(m_bus.ok());
        ASSERT_TRUE(m_app.InitInstance());
        m_app.calls.clear();  // the start's new document
    }
    void TearDown() override
    {
        // Drops the test's dialog handler before the window closes, so it cannot answer a dialog
        // raised during shutdown.
        platform::setModalHandler({});
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->SendMessage(WM_CLOSE);
        m_app.ExitInstance();
    }

    // Makes a visible untitled document. Index 0 is EJ, 1 is JE and 2 the web template.
    CDocument* newDocument(int index) { return m_app.CreateDocument(index, nullptr, TRUE); }

    // Writes the bytes up to the first NUL and returns the full path. The file is closed when f
    // goes out of scope, so the caller can open it at once. An existing file of that name is
    // overwritten.
    std::string file(const char* name, const char* bytes)
    {
        const QString path = QDir::homePath() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path.toStdString();
    }

    // Gives 0 when nothing was recorded. Messages pile up within a test, so an older one can still
    // be the last.
    int lastMessage() const { return CmsgApi::Recorded().empty() ? 0 : CmsgApi::Recorded().back().number; }

    // Before the application: its class factories own their names on this bus.
    PrivateBus m_bus;
    RoadApp m_app;
};

TEST_F(Templates, EachTemplateMakesItsDocumentFrameAndViewWithCountedTitles)
{
    struct Case {
        int index;
        const char* title1;
        const char* title2;
    };
    // Each template counts for itself: JE starts at 1 again although two EJ documents are already
    // open.
    for (const Case& c : {Case{0, "無題-EJ1", "無題-EJ2"}, Case{1, "無題-JE1", "無題-JE2"}}) {
        CDocument* a = newDocument(c.index);
        CDocument* b = newDocument(c.index);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(a->GetTitle().GetString()), J(c.title1));
        EXPECT_EQ(std::string(b->GetTitle().GetString()), J(c.title2));
        auto* doc = dynamic_cast<CveltoDoc*>(b);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetDirection(), c.index);
        auto* view = dynamic_cast<CveltoView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        auto* frame = dynamic_cast<CveltoChildFrame*>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetDirection(), c.index);
        EXPECT_EQ(m_app.GetActiveChildFrame(), frame);  // the newest window is active
        EXPECT_EQ(m_app.GetActiveDirection(), c.index);
        // With -1 the text follows the active window, so it changes from EJ to JE in the second
        // round.
        EXPECT_EQ(std::string(m_app.GetTypeText(-1).GetString()), c.index ? "JE" : "EJ");
        EXPECT_EQ(m_app.CountDocuments(c.index), 2);
    }
    // The activated window is the parameters' current one.
    EXPECT_EQ(m_app.m_pAppParam->GetCurrentChildFrame(), m_app.GetActiveChildFrame());
}

TEST_F(Templates, ExtendedOpenWithoutDefaultTitleKeepsTheUntitledCount)
{
    auto* tmpl = m_app.m_pDocTemplate[2];
    // The title given here replaces the numbered one, so the untitled count stays at 0.
    CDocument* loading = tmpl->OpenDocumentFile(nullptr, FALSE, TRUE, FALSE, J("読み込み中...").c_str());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(std::string(loading->GetTitle().GetString()), J("読み込み中..."));
    EXPECT_EQ(tmpl->m_nUntitledCount, 0u);
    // The first document without a title of its own takes number 1, although it is the second one
    // of this template.
    CDocument* hidden = m_app.CreateDocument(2, nullptr, FALSE);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->m_bEmbedded);
    EXPECT_EQ(std::string(hidden->GetTitle().GetString()), J("無題1"));
    EXPECT_EQ(tmpl->m_nUntitledCount, 1u);
    // The hidden document counts as well as the visible one.
    EXPECT_EQ(m_app.CountDocuments(2), 2);
}

TEST_F(Templates, SingleServerModeRefusesTheSixthDocumentOfADirectionOnly)
{
    ASSERT_FALSE(m_app.IsMultiServer());
    // Five documents of one direction are accepted; the sixth request returns null and reports the
    // limit.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(newDocument(0), nullptr) << i;
    EXPECT_EQ(newDocument(0), nullptr);
    EXPECT_EQ(lastMessage(), MSG_DOCUMENT_LIMIT);
    EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_ERROR);
    // The limit is kept per direction, so JE still opens with EJ full.
    EXPECT_NE(newDocument(1), nullptr);
    // Web documents never count.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(m_app.CreateDocument(2, nullptr, FALSE), nullptr);
}

TEST_F(Templates, CreatingAnEjObjectWhileAJeDocumentIsActiveRemembersItAndComesForward)
{
    CDocument* je = newDocument(1);
    ASSERT_NE(je, nullptr);
    // Calls the class factory directly, as a client's request for an EJ object would.
    CCmdTarget* object = m_app.m_server[0].OnCreateObject();
    auto* ej = dynamic_cast<CveltoDoc*>(object);
    ASSERT_NE(ej, nullptr);
    EXPECT_EQ(ej->GetDirection(), 0);
    // The JE document is remembered even though the new EJ one has become active by now.
    EXPECT_EQ(ej->m_pActiveDocAtCreate, je);
    EXPECT_EQ(std::string(ej->GetTitle().GetString()), J("無題-EJ1"));
    EXPECT_EQ(m_app.GetActiveDocument(), ej);
}

TEST_F(Templates, TheApplicationObjectIsAnInvisibleWebDocumentThatRemembersTheActiveWindow)
{
    CDocument* ej = newDocument(0);
    ASSERT_NE(ej, nullptr);
    CMDIChildWnd* child = m_app.GetActiveChildFrame();
    auto* app = dynamic_cast<CveltoAppDoc*>(m_app.m_server[2].OnCreateObject());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->m_bCreatedByAutomation, 1);
    EXPECT_EQ(app->m_pActiveChildAtCreate, child);
    EXPECT_EQ(app->m_pActiveDocAtCreate, ej);
    // The flag marks only the creation itself and must be down again afterwards.
    EXPECT_FALSE(m_app.m_bCreatingAppObject);
    EXPECT_TRUE(app->m_bEmbedded);
    // The view is reached through the document, since its hidden window is not the active one.
    POSITION pos = app->GetFirstViewPosition();
    ASSERT_NE(pos, nullptr);
    CView* view = app->GetNextView(pos);
    EXPECT_FALSE(view->GetParentFrame()->IsWindowVisible());
    EXPECT_EQ(m_app.GetActiveDocument(), ej);  // the visible window stays active
}

TEST_F(Templates, EveryServerOffersItsClassFactoryOnTheBus)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_app.m_server[i].IsRegistered()) << i;
}

TEST_F(Templates, OpeningATextFileAsksTheOptionsAndHandsTheRecordToTheOpenCommand)
{
    const std::string path = file("road.txt", "This is a pen. It is red.\n");
    // The direction is clicked before OK, because OK ends the dialog with whatever is chosen by
    // then.
    platform::setModalHandler([](CDialog& d) {
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_PRE_OPEN_DIR_JE), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    // Makes the document from the first word handed over, so the JE choice has to travel from the
    // dialog through the record to the final direction check.
    m_app.open = [&](const DcmdParam& p) { return m_app.CreateDocument(p.m_wordArray[0], nullptr, TRUE); };
    CDocument* doc = m_app.OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(m_app.m_bOpenFailed);
    ASSERT_EQ(m_app.calls.size(), 1u);
    const auto& c = m_app.calls[0];
    EXPECT_EQ(c.id, static_cast<UINT>(ID_CMD_FILE_OPEN_PARAM));
    ASSERT_EQ(c.words.size(), 3u);
    EXPECT_EQ(c.words[0], 1);  // the direction chosen in the dialog
    EXPECT_EQ(c.words[1], 2);  // plain text
    EXPECT_EQ(c.words[2], 20127);  // the detected encoding of a plain-ASCII file
    ASSERT_EQ(c.strings.size(), 4u);
    EXPECT_EQ(c.strings[0], path);
    EXPECT_EQ(m_app.GetActiveDocument(), doc);
    EXPECT_EQ(dynamic_cast<CveltoDoc*>(doc)->GetDirection(), 1);
}

// The dialog's eight-bit choice (on for a 7-bit ASCII EJ text) goes with the
// file it was made for; the setting later opens and scripted loads read is
// the one the user had.
TEST_F(Templates, TheOptionsEightBitChoiceHoldsForItsOpenOnly)
{
    // setting is the user's value before the open, duringOpen the one the open command must see.
    struct Case {
        const char* name;
        std::string bytes;
        int setting;
        int duringOpen;
    };
    // Both cases start from the opposite of what the dialog picks: 0 becomes 1 for the ASCII text,
    // 1 becomes 0 for the Japanese one. A choice that was not applied, or not undone, would show
    // either way.
    const Case cases[] = {
        {"ascii.txt", "Plain \"ASCII\" words.\n", 0, 1},
        {"sjis.txt", platform::toCp932(QString::fromUtf8("The “quoted” 言葉 stays.\n")), 1, 0},
    };
    platform::setModalHandler([](CDialog& d) {
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_PRE_OPEN_DIR_EJ), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name, c.bytes.c_str());
        m_app.m_pAppParam->m_nEightBitConv = c.setting;
        // Stays -1 if the open command never runs, which matches neither expected value.
        int seen = -1;
        m_app.open = [&](const DcmdParam& p) {
            // Read inside the command, since the user's setting is back once OpenDocumentFile
            // returns.
            seen = m_app.m_pAppParam->m_nEightBitConv;
            return m_app.CreateDocument(p.m_wordArray[0], nullptr, TRUE);
        };
        ASSERT_NE(m_app.OpenDocumentFile(path.c_str()), nullptr);
        EXPECT_EQ(seen, c.duringOpen);
        EXPECT_EQ(m_app.m_pAppParam->m_nEightBitConv, c.setting);
    }
}

TEST_F(Templates, CancellingTheOptionsOpensNothingAndIsNoFailure)
{
    const std::string path = file("cancel.txt", "Hello.\n");
    platform::setModalHandler([](CDialog& d) { SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0); });
    EXPECT_EQ(m_app.OpenDocumentFile(path.c_str()), nullptr);
    // Null alone does not tell a cancel from a failure; this flag does, and no command may have
    // been sent.
    EXPECT_FALSE(m_app.m_bOpenFailed);
    EXPECT_TRUE(m_app.calls.empty());
}

TEST_F(Templates, AnOpenCommandThatMakesNoDocumentIsAFailedOpen)
{
    const std::string path = file("fail.txt", "Hello.\n");
    platform::setModalHandler([](CDialog& d) { SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0); });
    // No open callback is set, so the command runs and is recorded but yields no document.
    EXPECT_EQ(m_app.OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_TRUE(m_app.m_bOpenFailed);
    EXPECT_EQ(m_app.calls.size(), 1u);
}

TEST_F(Templates, RecentEntryGoesWhenItsFileIsGoneButStaysWhenTheLimitRefusedIt)
{
    ASSERT_NE(m_app.m_pRecentFileList, nullptr);
    const std::string gone = QDir::homePath().toStdString() + "/gone.txt";
    const std::string kept = file("kept.txt", "Hello.\n");
    m_app.AddToRecentFileList(kept.c_str());
    // The newest entry goes on top, which leaves kept.txt at entry 1.
    m_app.AddToRecentFileList(gone.c_str());  // entry 0
    // Fills the EJ limit, so the later open of kept.txt must be refused.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(newDocument(0), nullptr);
    auto entry = [&](int i) { return std::string((*m_app.m_pRecentFileList)[i].GetString()); };
    // Picks the missing file. Its entry is removed, and kept.txt moves up to entry 0.
    m_app.OnCmdMsg(ID_FILE_MRU_FILE1, 0, nullptr, nullptr);
    EXPECT_EQ(lastMessage(), MSG_FILE_STATUS_UNREADABLE);
    ASSERT_NE(entry(0).find("kept.txt"), std::string::npos);
    EXPECT_TRUE(entry(1).empty());
    // The active EJ window makes the text file an EJ open, refused by the limit.
    platform::setModalHandler([](CDialog& d) { SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0); });
    // The same command now reaches kept.txt. Being refused by the limit says nothing against the
    // file, so its entry stays.
    m_app.OnCmdMsg(ID_FILE_MRU_FILE1, 0, nullptr, nullptr);
    EXPECT_EQ(lastMessage(), MSG_DOCUMENT_LIMIT);
    EXPECT_NE(entry(0).find("kept.txt"), std::string::npos);
}

TEST_F(Templates, TheWebViewShowsFilesItCanAndRefusesPairFiles)
{
    CDocument* web = m_app.m_pDocTemplate[2]->OpenDocumentFile(nullptr, FALSE, TRUE, FALSE, "web");
    ASSERT_NE(web, nullptr);
    auto* view = dynamic_cast<CveltoViewHtml*>(m_app.GetActiveView());
    ASSERT_NE(view, nullptr);
    const std::string text = file("page.txt", "hello\n");
    // With the web view active, the file is shown in that same document and no new one is made.
    EXPECT_EQ(m_app.OpenDocumentFile(text.c_str()), web);
    EXPECT_EQ(std::string(view->m_strAddress.GetString()), text);
    // The content is just "x", so the extension is what marks this as a pair file.
    const std::string pair = file("pair.edh", "x");
    EXPECT_EQ(m_app.OpenDocumentFile(pair.c_str()), nullptr);
    EXPECT_EQ(lastMessage(), MSG_FILE_NOT_VIEWABLE);
    // Neither the shown nor the refused file went through the open command.
    EXPECT_TRUE(m_app.calls.empty());
}

}  // namespace
