// The browser window in the running workbench: the web-search command opens it
// on the search site of the options (local pages here: nothing comes from the
// network), a keyword is searched in it, the view finds several strings at
// once in its page, and a page it cannot load shows the engine's error page
// and says so in the window's status bar. The history menu's URL command
// asks for an address and opens it in the window.
#include "workbenchRun.h"
#include "documentText.h"

#include "dataAppParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "fileUrlOpenDlg.h"
#include "client/modules/edit/findDlg.h"
#include "platform/controls.h"
#include "veltoChildFrm.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/web/htmlview.h"

#include <QUrl>
#include <QWebEngineView>

#include <cstdlib>
#include <fstream>

namespace {

class WorkbenchWeb : public WorkbenchRun {
protected:
    WorkbenchWeb() : WorkbenchRun(writeEdictFixture, "QuillonWeb") {}

    void SetUp() override
    {
        WorkbenchRun::SetUp();
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        ASSERT_NE(main, nullptr);
        site = write("site.html", "<html><head><title>Site “one”</title></head><body>"
                                  "<p>Welcome to the search site.</p></body></html>");
        write("search.html", "<html><head><title>Results</title></head><body><p>Results for the fox: "
                             "the quick brown fox; 日本語の狐; a fox\u00a0den; Foxes.</p></body></html>");
        DdataAppParamWebSearch& web = app.m_pAppParam->m_webSearch;
        web.m_nEngineIndex = 0;
        web.m_engineName = {"Local"};
        web.m_engineUrl1 = {fileUrl("site.html")};
        web.m_engineUrl2 = {fileUrl("search.html") + "?q="};
        web.m_engineKeywordEncode = {0};
        web.m_nFixedWindow = 1;
    }
    void TearDown() override
    {
        if (main)
            closeWithoutSaving(main);
    }
    std::string write(const char* name, const char* utf8)
    {
        const std::string path = work + "/" + name;
        std::ofstream(path, std::ios::binary) << utf8;
        return path;
    }
    CString fileUrl(const char* name)
    {
        return CString(QUrl::fromLocalFile(QString::fromStdString(work + "/" + name)).toString().toStdString());
    }
    CveltoViewHtml* activeWeb() { return dynamic_cast<CveltoViewHtml*>(app.GetActiveView()); }
    // Until the active browser view has shown a page whose address holds `part`.
    bool loaded(const char* part)
    {
        return pumpUntil(
            [&] {
                CveltoViewHtml* web = activeWeb();
                return web && web->m_bTopDocumentComplete &&
                       std::string(web->GetLocationURL().GetString()).find(part) != std::string::npos;
            },
            30000);
    }
    std::string status()
    {
        auto* frame = dynamic_cast<CveltoChildFrame*>(activeWeb()->GetParentFrame());
        return frame ? platform::cp932ToUtf8(frame->m_wndStatusBar.GetPaneText(0).GetString()) : "";
    }

    CveltoMainFrame* main = nullptr;
    std::string site;
};

TEST_F(WorkbenchWeb, WebSearchSiteOpensABrowserWindowOnTheSearchSiteAndSearchesAKeyword)
{
    main->SendMessage(WM_COMMAND, ID_WEB_SEARCH_SITE, 0);
    ASSERT_TRUE(loaded("site.html"));
    CveltoViewHtml* web = activeWeb();
    EXPECT_EQ(platform::cp932ToUtf8(web->GetDocument()->GetTitle().GetString()), "Site “one”");
    EXPECT_NE(status().find("site.html"), std::string::npos);

    // A keyword goes to the same window (single-window option) on the keyword address.
    DcmdFileParam param;
    const std::string keyword = J("狐 fox");
    param.m_pszPage = keyword.c_str();
    CcmdFileFactory().Execute(ID_CMD_WEB_SEARCH_SITE, &param);
    ASSERT_TRUE(loaded("search.html"));
    EXPECT_EQ(activeWeb(), web);
    // The keyword went percent-encoded in UTF-8 (the engine's encoding 0).
    const QUrl shown(QString::fromStdString(platform::cp932ToUtf8(web->GetLocationURL().GetString())));
    EXPECT_EQ(shown.query(QUrl::FullyEncoded).toStdString(), "q=%E7%8B%90%20fox");
    // The visited pages are in the history, newest last.
    const auto& urls = app.m_pAppParam->m_webSearch.m_webPageUrl;
    ASSERT_GE(urls.size(), 2u);
    EXPECT_NE(std::string(urls.back().GetString()).find("search.html"), std::string::npos);
}

TEST_F(WorkbenchWeb, TheViewFindsSeveralStringsAtOnceAndWrapsOnce)
{
    main->SendMessage(WM_COMMAND, ID_WEB_SEARCH_SITE, 0);
    ASSERT_TRUE(loaded("site.html"));
    CveltoViewHtml* web = activeWeb();
    web->NavigateWithKeyword(fileUrl("search.html").GetString(), nullptr, 65001);
    ASSERT_TRUE(loaded("search.html"));
    CveltoViewHtml::s_astrHtmlFindStrings = {"fox", J("狐").c_str()};
    CveltoViewHtml::s_wHtmlFindOptions = 0x0002 | 0x0020;
    auto next = [&] {
        web->SendMessage(WM_COMMAND, 36005, 0);
        return platform::cp932ToUtf8(web->GetPageSelectionText().GetString());
    };
    // Whole words: "fox" three times with "狐" between, then the search wraps to the first.
    const char* const expected[] = {"fox", "fox", "狐", "fox", "fox"};
    for (const char* e : expected)
        EXPECT_EQ(next(), e);
    // Backward from there.
    web->SendMessage(WM_COMMAND, 36006, 0);
    EXPECT_EQ(platform::cp932ToUtf8(web->GetPageSelectionText().GetString()), "fox");
    CveltoViewHtml::s_astrHtmlFindStrings = {"wolf"};
    EXPECT_FALSE(web->FindText());
    CveltoViewHtml::s_astrHtmlFindStrings.clear();
}

TEST_F(WorkbenchWeb, APageThatCannotBeLoadedShowsTheErrorPageAndSaysSoInTheStatusBar)
{
    main->SendMessage(WM_COMMAND, ID_WEB_SEARCH_SITE, 0);
    ASSERT_TRUE(loaded("site.html"));
    CveltoViewHtml* web = activeWeb();
    web->NavigateWithKeyword((work + "/missing.html").c_str(), nullptr, 65001);
    ASSERT_TRUE(loaded("missing.html"));
    EXPECT_NE(status().find("のページは見つかりません。(SC="), std::string::npos) << status();
    EXPECT_FALSE(platform::pageText(web->GetBrowser()).empty());
    // Back to the site, which the view now offers.
    EXPECT_TRUE(web->m_bCanGoBack);
    web->SendMessage(WM_COMMAND, 36207, 0);
    ASSERT_TRUE(loaded("site.html"));
}

// The find dialog of a browser window (36004, as the menu sends it): the
// whole-word box in place of the pattern box, the page searched with the
// dialog's options, and the dialog opening where it last stood.
TEST_F(WorkbenchWeb, TheFindDialogSearchesThePageForWholeWords)
{
    main->SendMessage(WM_COMMAND, ID_WEB_SEARCH_SITE, 0);
    ASSERT_TRUE(loaded("site.html"));
    CveltoViewHtml* web = activeWeb();
    web->NavigateWithKeyword(fileUrl("search.html").GetString(), nullptr, 65001);
    ASSERT_TRUE(loaded("search.html"));
    CveltoViewHtml::s_astrHtmlFindStrings.clear();
    CveltoViewHtml::s_wHtmlFindOptions = 0x0002;
    main->SendMessage(WM_COMMAND, 36004, 0);
    CfindTextDlg* dialog = web->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    CWnd* word = dialog->GetDlgItem(FIND_IDC_WORD);
    EXPECT_TRUE(word->IsWindowVisible());
    EXPECT_TRUE(word->IsWindowEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(FIND_IDC_REGEXP)->IsWindowVisible());
    EXPECT_TRUE(dialog->GetDlgItem(FIND_IDC_UP)->IsWindowEnabled());
    dialog->GetDlgItem(FIND_IDC_TEXT)->SetWindowText("fox");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(FIND_IDC_TEXT, EN_CHANGE), 0);
    const auto next = [&] {
        dialog->GetDlgItem(FIND_IDC_FIND_NEXT)->SendMessage(BM_CLICK, 0, 0);
        return platform::cp932ToUtf8(web->GetPageSelectionText().GetString());
    };
    // Not whole words: "Fox" of "Foxes" is the fourth hit, then the search wraps.
    for (const char* e : {"fox", "fox", "fox", "Fox", "fox"})
        EXPECT_EQ(next(), e);
    web->ExecWB(CHtmlView::OLECMDID_CLEARSELECTION, 2);
    // Whole words: the three foxes and round again, "Foxes" passed over.
    word->SendMessage(BM_CLICK, 0, 0);
    for (const char* e : {"fox", "fox", "fox", "fox"})
        EXPECT_EQ(next(), e);
    EXPECT_EQ(CveltoViewHtml::s_wHtmlFindOptions & 0x0022, 0x0022);
    ASSERT_EQ(CveltoViewHtml::s_astrHtmlFindStrings.size(), 1u);
    EXPECT_EQ(std::string(CveltoViewHtml::s_astrHtmlFindStrings[0].GetString()), "fox");
    // Upwards from the first fox: the last one, wrapping.
    dialog->GetDlgItem(FIND_IDC_UP)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(next(), "fox");
    // For a look at the dialog over its page on a real screen (a screenshot run).
    if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS"))
        pumpFor(std::atoi(hold));

    // Closed after a move, it opens again where it stood, with the whole-word box as left.
    RECT before{};
    dialog->GetWindowRect(&before);
    dialog->MoveWindow(before.left + 30, before.top + 20, before.right - before.left, before.bottom - before.top);
    RECT moved{};
    dialog->GetWindowRect(&moved);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(web->GetFindDialog(), nullptr);
    main->SendMessage(WM_COMMAND, 36004, 0);
    dialog = web->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    RECT again{};
    dialog->GetWindowRect(&again);
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
    EXPECT_EQ(static_cast<CButton*>(dialog->GetDlgItem(FIND_IDC_WORD))->GetCheck(), BST_CHECKED);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    CveltoViewHtml::s_astrHtmlFindStrings.clear();
    CveltoViewHtml::s_wHtmlFindOptions = 0x0002;
}

}  // namespace

namespace {

TEST_F(WorkbenchWeb, WebPreviewWritesTheDocumentAsAPageAndShowsItInABrowserWindow)
{
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    CdataNBase* model = view->GetEdit()->GetModel();
    const std::string text = work + "/preview.txt";
    ASSERT_EQ(importLines(model, text, platform::utf8ToCp932("The “quick” fox.\r\nA dog & a cat.\r\n")), 2);
    CDocument* doc = view->GetDocument();
    doc->SetModifiedFlag(FALSE);
    view->SendMessage(WM_COMMAND, 38029, 0);
    ASSERT_TRUE(loaded(".html"));
    CveltoViewHtml* web = activeWeb();
    const std::string url = web->GetLocationURL().GetString();
    EXPECT_NE(url.find("WEB-EJ-"), std::string::npos) << url;
    EXPECT_NE(platform::cp932ToUtf8(platform::pageText(web->GetBrowser())).find("A dog & a cat."), std::string::npos)
        << platform::pageText(web->GetBrowser());
    // The document's modified state is as it was.
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace

namespace {

// The URL command of the window's history menu, answered as a user would: the
// handler sees the dialog as it opens, types an address (or leaves it) and
// presses a button.
struct UrlAnswer {
    std::string address;  // UTF-8; empty: the dialog's text is left as it opens
    int button = IDOK;
    std::vector<std::string> entries;
    std::string start;
};

void answerUrl(UrlAnswer& answer)
{
    platform::setModalHandler([&answer](CDialog& d) {
        HWND combo = GetDlgItem(d.m_hWnd, IDC_URL_ADDRESS);
        const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char item[512] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            answer.entries.push_back(item);
        }
        char text[512] = {};
        GetWindowTextA(combo, text, sizeof text);
        answer.start = text;
        if (!answer.address.empty())
            SetWindowTextA(combo, platform::utf8ToCp932(answer.address).c_str());
        SendMessageA(GetDlgItem(d.m_hWnd, answer.button), BM_CLICK, 0, 0);
    });
}

TEST_F(WorkbenchWeb, TheUrlCommandOpensTheTypedPageInTheBrowserWindowAndCancelLeavesItAlone)
{
    write("url.html", "<html><head><title>Opened “by address”</title></head><body>"
                      "<p>Typed in:\u00a0the page’s 住所 was opened.</p></body></html>");
    main->SendMessage(WM_COMMAND, ID_WEB_SEARCH_SITE, 0);
    ASSERT_TRUE(loaded("site.html"));
    CveltoViewHtml* web = activeWeb();
    // The visited pages, the last visited last (the site's visit is replaced).
    DdataAppParamWebSearch& history = app.m_pAppParam->m_webSearch;
    history.m_webPageName = {"Old", "New"};
    history.m_webPageUrl = {fileUrl("site.html"), fileUrl("search.html")};

    UrlAnswer open{std::string(fileUrl("url.html").GetString()), IDOK, {}, {}};
    answerUrl(open);
    main->SendMessage(WM_COMMAND, 36219, 0);
    platform::setModalHandler({});
    EXPECT_EQ(open.start, "http://");
    EXPECT_EQ(open.entries, (std::vector<std::string>{fileUrl("search.html").GetString(), fileUrl("site.html").GetString()}));
    ASSERT_TRUE(loaded("url.html"));
    EXPECT_EQ(activeWeb(), web);
    EXPECT_NE(platform::cp932ToUtf8(platform::pageText(web->GetBrowser())).find("住所 was opened"), std::string::npos)
        << platform::pageText(web->GetBrowser());

    UrlAnswer cancel{std::string(fileUrl("search.html").GetString()), IDCANCEL, {}, {}};
    answerUrl(cancel);
    platform::clearRecordedBoxes();
    main->SendMessage(WM_COMMAND, 36219, 0);
    platform::setModalHandler({});
    pumpFor(500);
    EXPECT_EQ(cancel.start, "http://");
    EXPECT_NE(std::string(web->GetLocationURL().GetString()).find("url.html"), std::string::npos);
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

TEST_F(WorkbenchWeb, AnAddressTheWindowCannotOpenIsRefusedWithABoxAndThePageStays)
{
    main->SendMessage(WM_COMMAND, ID_WEB_SEARCH_SITE, 0);
    ASSERT_TRUE(loaded("site.html"));
    CveltoViewHtml* web = activeWeb();
    struct Case {
        std::string address;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"", "URLが正しくありません"},  // "http://" left as it opened
        {"ページ", "URLが正しくありません"},
        {"http://exa mple.org/", "URLが正しくありません"},
        {std::string(fileUrl("nowhere “here”.html").GetString()), "ファイルが見つかりません"},
        {"file://" + work, "ファイルが見つかりません"},  // a folder is no page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        UrlAnswer answer{c.address, IDOK, {}, {}};
        answerUrl(answer);
        platform::clearRecordedBoxes();
        main->SendMessage(WM_COMMAND, 36219, 0);
        platform::setModalHandler({});
        const auto boxes = platform::recordedBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(platform::cp932ToUtf8(boxes[0].text).find(c.says), std::string::npos) << platform::cp932ToUtf8(boxes[0].text);
        EXPECT_NE(std::string(web->GetLocationURL().GetString()).find("site.html"), std::string::npos);
        EXPECT_FALSE(web->GetBusy());
    }
}

}  // namespace
