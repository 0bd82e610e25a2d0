// The browser view and the HTML dialog on the real web engine, offscreen, with
// pages the tests write into a temporary folder (nothing comes from the network).
#include "platform/web/htmlview.h"

#include "platform/literal.h"
#include "testPump.h"

#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>

namespace {

class RecordingView : public CHtmlView {
public:
    int completed = 0;
    int error = 0;
    std::string title, lastUrl;

protected:
    void OnDocumentComplete(LPCSTR url) override
    {
        lastUrl = url;
        ++completed;
    }
    void OnNavigateError(LPCSTR, int status) override { error = status; }
    void OnTitleChange(LPCSTR text) override { title = text; }
};

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_parent.Create(new QWidget));
        m_parent.widget()->resize(640, 480);
        m_view = new RecordingView;
        ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, &m_parent, 1,
                                   nullptr));
        m_view->widget()->resize(640, 480);
        m_parent.widget()->show();
    }
    std::string write(const char* name, const std::string& utf8)
    {
        const std::string path = m_dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << utf8;
        return path;
    }
    bool load(const std::string& path)
    {
        const int before = m_view->completed;
        m_view->Navigate2(path.c_str());
        return pumpUntil([&] { return m_view->completed > before; }, 30000);
    }

    QTemporaryDir m_dir;
    CWnd m_parent;
    RecordingView* m_view = nullptr;
};

const char* const kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Café “notes”</title></head><body>"
    "<p>The quick brown fox — «first» line.</p><p>日本語の文と the fox again.</p>"
    "<p>Foxes and a fox\u00a0den.</p></body></html>";

TEST_F(HtmlViewTest, ShowsALocalPageAndFindsTextInIt)
{
    ASSERT_TRUE(load(write("page.html", kPage)));
    EXPECT_EQ(m_view->error, 0);
    EXPECT_EQ(m_view->title, platform::utf8ToCp932("Café “notes”"));
    // Forward from the page's start: the first "fox", then the next, wrapping never by itself.
    ASSERT_TRUE(m_view->FindInPage({"fox"}, TRUE, FALSE, FALSE, TRUE));
    EXPECT_TRUE(m_view->IsPageTextSelected());
    EXPECT_EQ(std::string(m_view->GetPageSelectionText().GetString()), "fox");
    // Two strings at once: whichever comes first after the selection; "日本語" precedes "fox".
    ASSERT_TRUE(m_view->FindInPage({"fox", J("日本語").c_str()}, TRUE, FALSE, FALSE, FALSE));
    EXPECT_EQ(std::string(m_view->GetPageSelectionText().GetString()), J("日本語"));
    // Match case and whole words: "Foxes" is neither.
    ASSERT_TRUE(m_view->FindInPage({"fox"}, TRUE, TRUE, TRUE, FALSE));
    ASSERT_TRUE(m_view->FindInPage({"fox"}, TRUE, TRUE, TRUE, FALSE));
    EXPECT_EQ(std::string(m_view->GetPageSelectionText().GetString()), "fox");
    EXPECT_FALSE(m_view->FindInPage({"fox"}, TRUE, TRUE, TRUE, FALSE));
    // Backward from there finds the one before.
    ASSERT_TRUE(m_view->FindInPage({"fox"}, FALSE, FALSE, FALSE, FALSE));
    EXPECT_FALSE(m_view->FindInPage({"wolf"}, TRUE, FALSE, FALSE, TRUE));
    // The selection goes.
    m_view->ExecWB(CHtmlView::OLECMDID_CLEARSELECTION, 2);
    EXPECT_FALSE(m_view->IsPageTextSelected());
    EXPECT_NE(std::string(m_view->GetPageTextHead(4096).GetString()).find("quick brown"), std::string::npos);
}

TEST_F(HtmlViewTest, APageThatCannotBeLoadedReportsItsErrorAndShowsTheErrorPage)
{
    ASSERT_TRUE(load(m_dir.path().toStdString() + "/missing.html"));
    EXPECT_NE(m_view->error, 0);
    // The engine's own error page stands in the view.
    EXPECT_FALSE(platform::pageText(m_view->GetBrowser()).empty());
}

TEST_F(HtmlViewTest, HtmlDialogLoadsItsPageWithoutScripts)
{
    class Dialog : public CDHtmlDialog {
    public:
        int completed = 0;

    protected:
        void OnDocumentComplete(LPCSTR) override { ++completed; }
    } dlg;
    ASSERT_TRUE(dlg.Create(0, &m_parent));
    const std::string path = write("dlg.html",
                                   "<html><body><p id=a>plain &amp; safe</p>"
                                   "<script>document.getElementById('a').textContent='ran';</script></body></html>");
    dlg.Navigate(path.c_str());
    ASSERT_TRUE(pumpUntil([&] { return dlg.completed > 0; }, 30000));
    EXPECT_EQ(platform::pageText(dlg.GetBrowser()), "plain & safe");
    EXPECT_GE(dlg.GetBodyScrollTop(), 0);
}

}  // namespace
