// The class library's browser view (CHtmlView) and HTML dialog (CDHtmlDialog)
// on Qt WebEngine. Addresses and texts cross as CP932; a path without a
// scheme is a local file. The page text operations that the browser control's
// text ranges gave are here as whole steps (the selection's text, a search of
// several strings from the selection), run in a script world of their own so
// that a page's scripts cannot reach them.
#pragma once

#include "platform/dialog.h"
#include "platform/docview.h"

#include <QPointer>
#include <QVariant>

#include <memory>

#include <functional>
#include <string>
#include <vector>

class QWebEngineView;
class HtmlViewPage;
class QUrl;

namespace platform {

// A local path or an address as the browser takes it.
QUrl webAddress(LPCSTR address);
// Runs the script in the view's own world and waits for its value (at most
// timeoutMs, pumping the event loop meanwhile); an invalid value on time-out.
QVariant runPageScript(QWebEngineView* view, const QString& script, int timeoutMs = 10000);
// The text of the page's body as the user sees it (CP932).
std::string pageText(QWebEngineView* view);
// Runs the event loop until done() or ms have passed; whether done() held.
bool waitUntil(const std::function<bool()>& done, int ms);

// A browser widget that may go before the object holding it: null then.
class BrowserRef {
public:
    BrowserRef& operator=(QWebEngineView* view);
    QWebEngineView* data() const { return m_guard ? m_view : nullptr; }
    QWebEngineView* operator->() const { return data(); }
    operator QWebEngineView*() const { return data(); }

private:
    QPointer<QObject> m_guard;
    QWebEngineView* m_view = nullptr;
};

}  // namespace platform

class CHtmlView : public CView {
public:
    CHtmlView();
    ~CHtmlView() override;

    QWebEngineView* GetBrowser() const { return m_pBrowser.data(); }

    // navNoHistory and friends are accepted and have no effect of their own.
    void Navigate2(LPCSTR url, DWORD dwFlags = 0);
    void GoBack();
    void GoForward();
    void GoHome();
    void Refresh();
    void Stop();
    BOOL GetBusy() const;
    CString GetLocationName() const;
    CString GetLocationURL() const;

    // The commands of the browser's command target the view uses.
    enum : int {
        OLECMDID_PRINTPREVIEW = 7,
        OLECMDID_PROPERTIES = 10,
        OLECMDID_SELECTALL = 17,
        OLECMDID_CLEARSELECTION = 18,
        OLECMDID_ZOOM = 19,
    };
    // Select all, clear the selection, and zoom (the text size 0 to 4 in
    // *pArg); other commands are not offered here and answer FALSE.
    BOOL ExecWB(int cmd, int option, const int* pArg = nullptr);

    // The selection of the page: whether it is a text selection, its text.
    BOOL IsPageTextSelected();
    CString GetPageSelectionText();
    // Selects the text of the whole body; FALSE for a page without one.
    BOOL SelectPageBody();
    // The first characters of the body's text, trimmed.
    CString GetPageTextHead(int characters);
    // One search step over several strings: from the selection (or, with
    // fromEdge, the start or end of the page) the nearest match of any string
    // in the direction is selected and scrolled into view; with a tie the
    // later string wins. FALSE when no string is found.
    BOOL FindInPage(const std::vector<CString>& strings, BOOL forward, BOOL matchCase, BOOL wholeWord,
                    BOOL fromEdge);

protected:
    QWidget* createWidget(QWidget* parent) override;

    // The browser's events, as the class library hands them to its view.
    virtual void OnBeforeNavigate2(LPCSTR url) { (void)url; }
    virtual void OnNavigateComplete2(LPCSTR url) { (void)url; }
    virtual void OnDocumentComplete(LPCSTR url) { (void)url; }
    // status: the network or file error of the failed load.
    virtual void OnNavigateError(LPCSTR url, int status) { (void)url, (void)status; }
    virtual void OnTitleChange(LPCSTR title) { (void)title; }
    virtual void OnStatusTextChange(LPCSTR text) { (void)text; }
    virtual void OnProgressChange(long progress, long progressMax) { (void)progress, (void)progressMax; }
    // CSC_NAVIGATEFORWARD 1, CSC_NAVIGATEBACK 2.
    virtual void OnCommandStateChange(long command, BOOL enable) { (void)command, (void)enable; }
    virtual void OnDownloadBegin() {}
    virtual void OnDownloadComplete() {}
    // A page asks for a new window: the view that is to show it, or null to refuse.
    virtual CHtmlView* OnNewWindow2() { return nullptr; }

private:
    friend class HtmlViewPage;
    platform::BrowserRef m_pBrowser;
    QPointer<HtmlViewPage> m_pPage;
    std::unique_ptr<QObject> m_pEvents;
    BOOL m_bBusy = FALSE;
};

class CDHtmlDialog : public CDialog {
public:
    CDHtmlDialog();
    ~CDHtmlDialog() override;

    QWebEngineView* GetBrowser() const { return m_pBrowser.data(); }
    void Navigate(LPCSTR url, DWORD dwFlags = 0);
    // The page's body scroll position; -1 when it cannot be read.
    int GetBodyScrollTop();
    void SetBodyScrollTop(int top);
    // Pages the owner writes need no scripts of their own: off by default.
    void SetScriptsEnabled(BOOL on);
    // The page no longer takes drops.
    void SetRegisterAsDropTarget(BOOL on);
    // Whether a document has been loaded.
    BOOL HasBrowserDocument() const;

protected:
    BOOL OnInitDialog() override;
    void CreateControls() override;
    virtual void OnDocumentComplete(LPCSTR url) { (void)url; }
    // The page's address changed, a link to a place in the page included
    // (JavaScript is off, so such a link is how a page of ours asks).
    virtual void OnUrlChange(LPCSTR url) { (void)url; }

private:
    platform::BrowserRef m_pBrowser;
    std::unique_ptr<QObject> m_pEvents;
    BOOL m_bLoaded = FALSE;
};
