// Documents, views and templates in an MDI frame: untitled and opened
// documents, failed opens, closing, activation of document windows and the
// routing of commands through the active view and its document.
#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/msgbox.h"
#include "platform/recentfiles.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each id is the key under which SetUp registers a string with SetResourceString. The frame and
// the templates made from an id take their caption and titles from that string.
constexpr UINT kMainRes = 7610;
constexpr UINT kDocRes = 7611;
constexpr UINT kNoNameRes = 7612;

// Commands and who handles them.
constexpr UINT kViewAndDocCmd = 41001;  // view and document
constexpr UINT kDocCmd = 41002;         // document only
// Both the document window and the main frame handle this one, so a trace of "child" alone shows
// that the command stopped at the first of them.
constexpr UINT kChildAndMainCmd = 41003;
constexpr UINT kMainAndAppCmd = 41004;
constexpr UINT kAppCmd = 41005;

// The log shared by the command handlers and the activation hook. Opening documents already writes
// "activate:" lines to it, so a test clears it right before the step it checks.
std::vector<std::string> trace;
// Live objects: constructors add one and destructors take one away, so zero means that everything
// made was also deleted. SetUp does not reset these counts, so a document left over from one test
// would upset the next.
int docsAlive = 0;
int viewsAlive = 0;
int childrenAlive = 0;

class TestDoc : public CDocument {
public:
    TestDoc() { ++docsAlive; }
    ~TestDoc() override { --docsAlive; }

    // Stands in for a file that cannot be read: a path containing "unreadable" is refused before
    // the base class sees it. Other paths take the base class's road.
    BOOL OnOpenDocument(LPCSTR path) override
    {
        if (std::string(path).find("unreadable") != std::string::npos)
            return FALSE;
        return CDocument::OnOpenDocument(path);
    }
    // The document's answer when asked whether it may close. FALSE keeps it open, and no message
    // box is involved.
    BOOL SaveModified() override { return refuseClose ? FALSE : TRUE; }

    // Writes "doc:" where the view's handler for the same command writes "view:", so the trace
    // tells which of the two took it.
    void OnViewAndDoc() { trace.push_back("doc:" + std::string(m_strTitle)); }
    void OnDoc() { trace.push_back("doc:" + std::string(m_strTitle)); }

    // A test that sets this clears it again before it ends, so that the document no longer objects
    // when the fixture closes everything.
    bool refuseClose = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(kViewAndDocCmd, &TestDoc::OnViewAndDoc)
ON_COMMAND(kDocCmd, &TestDoc::OnDoc)
END_MESSAGE_MAP()

class TestView : public CView {
public:
    TestView() { ++viewsAlive; }
    ~TestView() override { --viewsAlive; }

    // Counts the calls and does nothing else. The tests expect exactly one for a new view, whether
    // its window is shown or hidden.
    void OnInitialUpdate() override { ++initialUpdates; }
    // Keeps the latest notice only: after a switch from one window to another, the old view must
    // hold false and the new one true.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override
    {
        CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
        activeNow = bActivate != FALSE;
    }
    void OnViewAndDoc() { trace.push_back("view:" + std::string(GetDocument()->GetTitle())); }

    int initialUpdates = 0;
    bool activeNow = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND(kViewAndDocCmd, &TestView::OnViewAndDoc)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
public:
    TestChild() { ++childrenAlive; }
    ~TestChild() override { --childrenAlive; }

    // Logs after the base class has done its work, as "activate:DocA1" or "deactivate:DocA2". A
    // window without a document gives an empty title instead of a null access. The title's
    // characters are copied into the string within the same expression, so a temporary CString
    // lives long enough.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override
    {
        CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
        CDocument* doc = GetActiveDocument();
        trace.push_back(std::string(bActivate ? "activate:" : "deactivate:") + (doc ? doc->GetTitle().GetString() : ""));
    }
    void OnChildAndMain() { trace.push_back("child"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
ON_COMMAND(kChildAndMainCmd, &TestChild::OnChildAndMain)
END_MESSAGE_MAP()

class TestMainFrame : public CMDIFrameWnd {
public:
    // The text names the receiver, not the command. The test knows which command it sent, so
    // "main" is enough here and in the next handler.
    void OnChildAndMain() { trace.push_back("main"); }
    void OnMainAndApp() { trace.push_back("main"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestMainFrame, CMDIFrameWnd)
ON_COMMAND(kChildAndMainCmd, &TestMainFrame::OnChildAndMain)
ON_COMMAND(kMainAndAppCmd, &TestMainFrame::OnMainAndApp)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    void OnMainAndApp() { trace.push_back("app"); }
    void OnApp() { trace.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kMainAndAppCmd, &TestApp::OnMainAndApp)
ON_COMMAND(kAppCmd, &TestApp::OnApp)
END_MESSAGE_MAP()

class CountedTemplate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    ~CountedTemplate() override { ++destroyed; }
    // Lives as long as the program, and the teardown of other tests raises it too. A test that
    // reads it must first set it to zero.
    static inline int destroyed = 0;
};

// Gives each test a fresh application, a shown main frame and one document template. The
// application owns the templates added to it, while the fixture owns the main frame and deletes it
// itself.
class DocView : public ::testing::Test {
protected:
    void SetUp() override
    {
        trace.clear();
        platform::clearRecordedBoxes();
        SetResourceString(kMainRes, "Main");
        // Fields are separated by newlines. The first is empty and the second, "DocA", is the base
        // of untitled titles such as "DocA1"; the fifth, ".A", is the extension that filterExt
        // asks for.
        SetResourceString(kDocRes, "\nDocA\nA\nA files (*.a)\n.A\nTest.DocA\nA file");
        // No document name: the untitled documents are not numbered.
        SetResourceString(kNoNameRes, "\n\nB");
        app = std::make_unique<TestApp>();
        // Sets up the recent file list, whose entry 0 the tests read after a good and after a
        // failed open.
        app->LoadStdProfileSettings(8);
        main = new TestMainFrame;
        // A failure here ends SetUp and skips the test body, but TearDown still runs. The frame is
        // already in main by then, so it is still deleted.
        ASSERT_TRUE(main->LoadFrame(kMainRes));
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        tmpl = makeTemplate(kDocRes);
        app->AddDocTemplate(tmpl);
    }

    void TearDown() override
    {
        // Documents go first, while their windows still have a main frame to live in. The main
        // window follows, and then the application with its templates.
        app->CloseAllDocuments(FALSE);
        // Not the application's end: the main window goes without a quit message.
        app->m_pMainWnd = nullptr;
        // Some tests have already destroyed the window. The C++ object outlives it, so this call
        // is still made on a valid pointer and the object is deleted once, below.
        main->DestroyWindow();
        delete main;
        app.reset();
        // Handles what is still queued now, so that it does not run in the middle of the next
        // test.
        platform::pumpMessages();
    }

    // Builds a template whose factories make the test classes. Passing a frame factory replaces
    // only the window, as the test of a frame that cannot be made does. The result is a raw
    // pointer that the caller hands to AddDocTemplate.
    static CMultiDocTemplate* makeTemplate(UINT id, CDocTemplate::FrameFactory frames = nullptr)
    {
        if (!frames)
            frames = [] { return static_cast<CFrameWnd*>(new TestChild); };
        return new CountedTemplate(
            id, [] { return static_cast<CDocument*>(new TestDoc); }, std::move(frames),
            [] { return static_cast<CView*>(new TestView); });
    }

    // The document's first view, or null when it has none. The cast is unchecked and relies on
    // makeTemplate, whose documents get a TestView. GetNextView moves the position on, hence the
    // local variable.
    static TestView* viewOf(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? static_cast<TestView*>(doc->GetNextView(pos)) : nullptr;
    }

    // Goes through the first view to its window. The result is null without a view or when the
    // parent frame is not an MDI child, so tests check it before using it.
    static CMDIChildWnd* frameOf(CDocument* doc)
    {
        TestView* view = viewOf(doc);
        return view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
    }

    // GetNextDoc is called only to move the position on, and the document it returns is dropped. A
    // template without documents starts at a null position and gives 0.
    static int docCount(const CDocTemplate& t)
    {
        int n = 0;
        for (POSITION pos = t.GetFirstDocPosition(); pos; t.GetNextDoc(pos))
            ++n;
        return n;
    }

    static std::string caption(CWnd* w)
    {
        CString text;
        w->GetWindowText(text);
        return std::string(text);
    }

    std::unique_ptr<TestApp> app;
    TestMainFrame* main = nullptr;
    // Belongs to the application once added, so the fixture never deletes it.
    CMultiDocTemplate* tmpl = nullptr;
};

TEST_F(DocView, UntitledDocumentsGetAWindowWithTheirViewAndCountUp)
{
    CDocument* first = tmpl->OpenDocumentFile(nullptr);
    CDocument* second = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetTitle(), "DocA1");
    EXPECT_EQ(second->GetTitle(), "DocA2");
    // The counter rises with each untitled document and supplies the number after the name: 1
    // gives "DocA1", 2 gives "DocA2".
    EXPECT_EQ(tmpl->m_nUntitledCount, 2u);
    EXPECT_EQ(first->GetDocTemplate(), tmpl);
    EXPECT_EQ(docCount(*tmpl), 2);
    EXPECT_EQ(app->GetOpenDocumentCount(), 2);

    for (CDocument* doc : {first, second}) {
        TestView* view = viewOf(doc);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDocument(), doc);
        EXPECT_EQ(view->initialUpdates, 1);
        CMDIChildWnd* frame = frameOf(doc);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetMDIFrame(), main);
        EXPECT_EQ(frame->GetActiveView(), view);
        EXPECT_EQ(frame->GetActiveDocument(), doc);
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_EQ(caption(frame), std::string(doc->GetTitle()));
    }
    const std::vector<CMDIChildWnd*> children = main->MDIChildren();
    // Stops the test here if the count is wrong, because the next lines index the list. It is
    // expected in the order of opening.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], frameOf(first));
    EXPECT_EQ(children[1], frameOf(second));
    // The newest window is the active one, and the main caption names it.
    EXPECT_EQ(main->MDIGetActive(), frameOf(second));
    EXPECT_EQ(caption(main), "Main - DocA2");
}

TEST_F(DocView, WithoutADocumentNameTheUntitledTitleHasNoNumber)
{
    // A second template beside the fixture's own. Its string "\n\nB" has an empty second field, so
    // there is no name to put a number after.
    CMultiDocTemplate* plain = makeTemplate(kNoNameRes);
    app->AddDocTemplate(plain);
    CDocument* doc = plain->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // "無題" in CP932.
    EXPECT_EQ(doc->GetTitle(), "\x96\xb3\x91\xe8");
    CString field;
    EXPECT_TRUE(plain->GetDocString(field, CDocTemplate::fileNewName));
    EXPECT_EQ(field, "B");
    // The string ends after its third field, so the extension is missing. The variable still held
    // "B" from the call before, which shows that a failed lookup also empties it.
    EXPECT_FALSE(plain->GetDocString(field, CDocTemplate::filterExt));
    EXPECT_TRUE(field.IsEmpty());
}

TEST_F(DocView, AnOpenedFileGivesPathTitleAndRecentEntry)
{
    // The first path uses backslashes and the second slashes. A search for the last backslash byte
    // by byte would cut the second title down to ".txt".
    struct Case {
        const char* path;
        const char* title;
    };
    // The second name ends in 0x5C as the trail byte of a double-byte
    // character, which is no folder separator.
    const Case cases[] = {
        {"\\home\\u\\work\\report.edh", "report.edh"},
        {"/home/u/work/\x95\x5c.txt", "\x95\x5c.txt"},
    };
    for (const Case& c : cases) {
        CDocument* doc = tmpl->OpenDocumentFile(c.path);
        ASSERT_NE(doc, nullptr) << c.path;
        EXPECT_EQ(doc->GetPathName(), c.path);
        EXPECT_EQ(doc->GetTitle(), c.title);
        EXPECT_EQ(caption(frameOf(doc)), c.title);
        EXPECT_FALSE(doc->IsModified());
        // The first document stays open during the second pass, so entry 0 also shows that the
        // newer path is put in front of the older one.
        EXPECT_EQ((*app->m_pRecentFileList)[0], c.path);
    }
    // An opened file is not an untitled document.
    EXPECT_EQ(tmpl->m_nUntitledCount, 0u);
}

TEST_F(DocView, AFailedOpenLeavesNoWindowAndNoDocument)
{
    EXPECT_EQ(tmpl->OpenDocumentFile("\\data\\unreadable.edh"), nullptr);
    // By the time the open is refused, objects may already exist. The three counts at zero show
    // that none of them was left behind.
    EXPECT_EQ(docsAlive, 0);
    EXPECT_EQ(viewsAlive, 0);
    EXPECT_EQ(childrenAlive, 0);
    EXPECT_EQ(docCount(*tmpl), 0);
    EXPECT_TRUE(main->MDIChildren().empty());
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_TRUE((*app->m_pRecentFileList)[0].IsEmpty());
    // The document reports its own failure.
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

TEST_F(DocView, AFrameThatCannotBeMadeIsReportedAndTheDocumentDeleted)
{
    SetResourceString(61700, "cannot create");
    // The factory returns null in place of a window. The template uses the same string as the
    // fixture's, but keeps its own list of documents, which must be empty afterwards.
    CMultiDocTemplate* broken = makeTemplate(kDocRes, [] { return static_cast<CFrameWnd*>(nullptr); });
    app->AddDocTemplate(broken);
    EXPECT_EQ(broken->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(docsAlive, 0);
    EXPECT_EQ(docCount(*broken), 0);
    const auto boxes = platform::recordedBoxes();
    // SetUp cleared the recorded boxes, so this counts the boxes of this test alone and guards the
    // index on the next line.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "cannot create");
}

TEST_F(DocView, ClosingTheWindowDeletesTheDocument)
{
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Way {
        const char* name;
        void (*close)(CMDIChildWnd*);
    };
    // A window can go by a message, through Qt's own close of the subwindow, or by direct
    // destruction. Each way must end in the same clean-up.
    const Way ways[] = {
        {"WM_CLOSE", [](CMDIChildWnd* f) { f->SendMessage(WM_CLOSE); }},
        {"close button", [](CMDIChildWnd* f) { qobject_cast<QMdiSubWindow*>(f->widget())->close(); }},
        {"DestroyWindow", [](CMDIChildWnd* f) { f->DestroyWindow(); }},
    };
    for (const Way& way : ways) {
        CDocument* doc = tmpl->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        // The document and its frame are gone after this call, so the checks below read only
        // counters, the template and the main frame.
        way.close(frameOf(doc));
        EXPECT_EQ(docsAlive, 0) << way.name;
        EXPECT_EQ(viewsAlive, 0) << way.name;
        EXPECT_EQ(childrenAlive, 0) << way.name;
        EXPECT_EQ(docCount(*tmpl), 0) << way.name;
        EXPECT_EQ(main->MDIGetActive(), nullptr) << way.name;
        EXPECT_EQ(caption(main), "Main") << way.name;
    }
}

TEST_F(DocView, ADocumentThatRefusesToCloseKeepsItsWindow)
{
    auto* doc = static_cast<TestDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->refuseClose = true;
    CMDIChildWnd* frame = frameOf(doc);
    // Asks by message and then through Qt. A refusal must stop both, and the frame must remain the
    // same object, not a new one.
    frame->SendMessage(WM_CLOSE);
    qobject_cast<QMdiSubWindow*>(frame->widget())->close();
    EXPECT_EQ(docsAlive, 1);
    EXPECT_EQ(frameOf(doc), frame);
    EXPECT_TRUE(frame->IsWindowVisible());
    doc->refuseClose = false;
}

TEST_F(DocView, ClosingTheMainWindowAsksEveryDocumentFirst)
{
    CDocument* first = tmpl->OpenDocumentFile(nullptr);
    auto* second = static_cast<TestDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The refusing document is not the active window's: it is asked all the same.
    frameOf(first)->MDIActivate();
    second->refuseClose = true;
    main->SendMessage(WM_CLOSE);
    // The first document would have agreed to close, yet it is still there: nothing may be closed
    // until all have been asked.
    EXPECT_EQ(docsAlive, 2);
    EXPECT_TRUE(IsWindow(main->m_hWnd));

    second->refuseClose = false;
    main->SendMessage(WM_CLOSE);
    EXPECT_EQ(docsAlive, 0);
    EXPECT_EQ(childrenAlive, 0);
    // Only the window is gone. The frame object is still valid to call, and TearDown deletes it.
    EXPECT_FALSE(IsWindow(main->GetSafeHwnd()));
}

TEST_F(DocView, MDIGetActiveFollowsTheActivation)
{
    CDocument* first = tmpl->OpenDocumentFile(nullptr);
    CDocument* second = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main->MDIGetActive(), frameOf(second));
    EXPECT_TRUE(viewOf(second)->activeNow);

    // Drops the lines written while the two documents were opened, so the comparison below sees
    // just this one switch.
    trace.clear();
    frameOf(first)->MDIActivate();
    EXPECT_EQ(main->MDIGetActive(), frameOf(first));
    EXPECT_EQ(main->GetActiveDocument(), first);
    // The order matters: the old window is told before the new one.
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate:DocA2", "activate:DocA1"}));
    EXPECT_TRUE(viewOf(first)->activeNow);
    EXPECT_FALSE(viewOf(second)->activeNow);
    EXPECT_EQ(caption(main), "Main - DocA1");

    // A click on the other window's tab reaches the same road.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frameOf(second)->widget()));
    EXPECT_EQ(main->MDIGetActive(), frameOf(second));

    // The active window closes: the one active before takes its place.
    frameOf(first)->MDIActivate();
    // Deletes the first document along with its window, so only the second one is used from here
    // on.
    frameOf(first)->SendMessage(WM_CLOSE);
    EXPECT_EQ(main->MDIGetActive(), frameOf(second));
    EXPECT_TRUE(viewOf(second)->activeNow);
}

TEST_F(DocView, ACommandToTheMainFrameGoesThroughTheActiveWindowFirst)
{
    CDocument* first = tmpl->OpenDocumentFile(nullptr);
    CDocument* second = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    struct Case {
        UINT id;
        const char* receiver;
    };
    // The order: view, document, document window, main frame, application.
    const Case cases[] = {
        {kViewAndDocCmd, "view:DocA2"},
        {kDocCmd, "doc:DocA2"},
        {kChildAndMainCmd, "child"},
        {kMainAndAppCmd, "main"},
        {kAppCmd, "app"},
    };
    for (const Case& c : cases) {
        trace.clear();
        main->SendMessage(WM_COMMAND, c.id, 0);
        // Comparing with a list of one entry checks two things: the right receiver took the
        // command, and nobody further along the route took it as well.
        EXPECT_EQ(trace, std::vector<std::string>{c.receiver}) << c.id;
    }
    // The other window's view takes the command once its window is active.
    frameOf(first)->MDIActivate();
    trace.clear();
    main->SendMessage(WM_COMMAND, kViewAndDocCmd, 0);
    EXPECT_EQ(trace, std::vector<std::string>{"view:DocA1"});
    // A command posted to a document window itself ends at the application.
    trace.clear();
    // The second window is not the active one at this point, so the command starts from the window
    // it was sent to.
    frameOf(second)->SendMessage(WM_COMMAND, kAppCmd, 0);
    EXPECT_EQ(trace, std::vector<std::string>{"app"});
}

TEST_F(DocView, AnInvisibleDocumentHasAHiddenWindowAndIsCounted)
{
    CDocument* shown = tmpl->OpenDocumentFile(nullptr);
    CDocument* hidden = tmpl->OpenDocumentFile(nullptr, FALSE);
    ASSERT_NE(hidden, nullptr);
    // The FALSE passed above marks the document as embedded, but it still gets a view, a window
    // and its initial update.
    EXPECT_TRUE(hidden->m_bEmbedded);
    EXPECT_EQ(viewOf(hidden)->initialUpdates, 1);
    CMDIChildWnd* frame = frameOf(hidden);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(main->MDIGetActive(), frameOf(shown));
    EXPECT_EQ(app->GetOpenDocumentCount(), 2);
    EXPECT_EQ(main->MDIChildren().size(), 2u);
    QTabBar* tabs = main->mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // Counts the tabs that can be seen rather than using count(), which would include a tab kept
    // for a hidden window.
    auto visibleTabs = [tabs] {
        int n = 0;
        for (int i = 0; i < tabs->count(); ++i)
            n += tabs->isTabVisible(i) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visibleTabs(), 1);

    // Shown later, it becomes the active window.
    frame->ActivateFrame();
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(main->MDIGetActive(), frame);
    EXPECT_EQ(visibleTabs(), 2);
}

TEST_F(DocView, TheApplicationClosesEveryDocumentAndDeletesItsTemplates)
{
    tmpl->OpenDocumentFile(nullptr);
    tmpl->OpenDocumentFile(nullptr, FALSE);
    app->CloseAllDocuments(FALSE);
    EXPECT_EQ(docsAlive, 0);
    EXPECT_EQ(childrenAlive, 0);
    EXPECT_EQ(app->GetOpenDocumentCount(), 0);

    // Set to zero only now, so that just the template deleted with this application is counted.
    CountedTemplate::destroyed = 0;
    tmpl->OpenDocumentFile(nullptr);
    app->CloseAllDocuments(FALSE);
    app->m_pMainWnd = nullptr;
    main->DestroyWindow();
    // Deletes the template too, so tmpl must not be used after this line.
    app.reset();
    EXPECT_EQ(CountedTemplate::destroyed, 1);
    // TearDown calls the application without a null check, so it needs one to work on. This one
    // has no templates and no documents.
    app = std::make_unique<TestApp>();
}

}  // namespace
