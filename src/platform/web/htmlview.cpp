// The browser view and the HTML dialog on Qt WebEngine.
#include "htmlview.h"

#include "platform/codepage.h"
#include "platform/surface.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace platform {

QUrl webAddress(LPCSTR address)
{
    const QString text = fromCp932(address ? address : "");
    // "x:\..." and "/..." are paths; so is a name without a scheme.
    const QUrl url(text);
    // A one-letter scheme is a drive letter: "C:\a.htm" parses with the scheme "c" and goes on as
    // the file C:/a.htm, while "about:blank" has a scheme of five letters and is returned as it
    // is.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    QString path = text;
    path.replace('\\', '/');
    return QUrl::fromLocalFile(path);
}

// Turns the engine's asynchronous answer into a return value by running a nested event loop until
// the callback or the timer ends it. Other events are handled meanwhile, so a caller must expect
// its own handlers to run, or the view to go, before this returns. A null view gives an invalid
// value at once.
QVariant runPageScript(QWebEngineView* view, const QString& script, int timeoutMs)
{
    if (!view)
        return {};
    struct State {
        QVariant value;
        bool done = false;
        QEventLoop loop;
    };
    auto state = std::make_shared<State>();
    // The callback holds the state weakly: an answer that comes after the time-out finds it gone
    // and is dropped, instead of writing to a loop that no longer exists.
    std::weak_ptr<State> weak = state;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [weak](const QVariant& v) {
        if (auto s = weak.lock()) {
            s->value = v;
            s->done = true;
            s->loop.quit();
        }
    });
    // If the callback has already run, its quit() came before exec() and would not end it, so the
    // loop is entered only while the answer is outstanding.
    if (!state->done) {
        // The loop is the timer's context object, so a timer still pending when the state is
        // destroyed does not fire on the raw pointer.
        QTimer::singleShot(timeoutMs, &state->loop, [s = state.get()] { s->loop.quit(); });
        state->loop.exec();
    }
    return state->value;
}

BrowserRef& BrowserRef::operator=(QWebEngineView* view)
{
    // The guard turns null when the widget is destroyed, and data() hands out m_view only while
    // the guard is set. The conversion to QObject* needs the full class, which the header merely
    // declares.
    m_guard = view;
    m_view = view;
    return *this;
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds gives true even with ms
    // 0, and one met by the last events handled still counts.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::string pageText(QWebEngineView* view)
{
    // Without a view or an answer in time the value is invalid, which becomes an empty string.
    return toCp932(runPageScript(view, "document.body ? document.body.innerText : ''").toString());
}

}  // namespace platform

namespace {

// Makes a script string literal of the text, so that quotes and backslashes in it cannot end the
// literal early. A JSON document takes an array, not a bare string, so the text is wrapped in one
// and the brackets are cut off: a"b becomes ["a\"b"], 8 bytes, of which the middle 6 are kept.
QString quoted(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The search of several strings: the page's text is the body's text nodes in
// order; the match nearest to the start point in the direction is selected.
const char* const kFindScript = R"JS(
(function(strings, forward, matchCase, wholeWord, fromEdge) {
  var body = document.body;
  if (!body) return false;
  var sel = window.getSelection();
  var nodes = [], text = '';
  var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, null);
  while (walker.nextNode()) { nodes.push([walker.currentNode, text.length]); text += walker.currentNode.data; }
  function offsetOf(node, off) {
    var r = document.createRange();
    r.setStart(body, 0);
    try { r.setEnd(node, off); } catch (e) { return -1; }
    return r.toString().length;
  }
  var from = forward ? 0 : text.length;
  if (!fromEdge && sel.rangeCount > 0 && sel.type === 'Range') {
    var r = sel.getRangeAt(0);
    var at = forward ? offsetOf(r.endContainer, r.endOffset) : offsetOf(r.startContainer, r.startOffset);
    if (at >= 0) from = at;
  }
  var hay = matchCase ? text : text.toLowerCase();
  function isWordChar(c) { return /[A-Za-z0-9_]/.test(c); }
  function whole(i, n) {
    return (i === 0 || !isWordChar(text.charAt(i - 1))) && (i + n >= text.length || !isWordChar(text.charAt(i + n)));
  }
  var best = null;
  for (var k = 0; k < strings.length; ++k) {
    var needle = matchCase ? strings[k] : strings[k].toLowerCase();
    if (!needle.length) continue;
    var i;
    if (forward) {
      i = hay.indexOf(needle, from);
      while (i >= 0 && wholeWord && !whole(i, needle.length)) i = hay.indexOf(needle, i + 1);
    } else {
      i = from - needle.length < 0 ? -1 : hay.lastIndexOf(needle, from - needle.length);
      while (i >= 0 && wholeWord && !whole(i, needle.length)) i = i > 0 ? hay.lastIndexOf(needle, i - 1) : -1;
    }
    if (i < 0) continue;
    var found = {start: i, end: i + needle.length};
    if (!best || (forward ? best.start >= found.start : best.end <= found.end)) best = found;
  }
  if (!best) return false;
  function place(pos, atEnd) {
    for (var j = 0; j < nodes.length; ++j) {
      var s = nodes[j][1], e = s + nodes[j][0].data.length;
      if (atEnd ? (pos > s && pos <= e) : (pos >= s && pos < e)) return [nodes[j][0], pos - s];
    }
    return null;
  }
  var a = place(best.start, false), b = place(best.end, true);
  if (!a || !b) return false;
  var range = document.createRange();
  range.setStart(a[0], a[1]);
  range.setEnd(b[0], b[1]);
  sel.removeAllRanges();
  sel.addRange(range);
  var el = a[0].parentElement;
  if (el) el.scrollIntoView({block: 'center', inline: 'nearest'});
  return true;
})
)JS";

}  // namespace

// The page of a browser view: hands navigations and new windows to the view.
class HtmlViewPage : public QWebEnginePage {
public:
    HtmlViewPage(CHtmlView* view, QObject* parent) : QWebEnginePage(parent), m_view(view) {}
    // The view object may go before its widget: it then hears of nothing.
    void forgetView() { m_view = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Frames inside the page are not reported. The hook returns nothing and the request is
        // accepted whatever it does, so a view can note a navigation here but not stop it.
        if (isMainFrame && m_view)
            m_view->OnBeforeNavigate2(platform::toCp932(url.toString()).c_str());
        return true;
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        CHtmlView* other = m_view ? m_view->OnNewWindow2() : nullptr;
        // The other view must have its widget already: one whose createWidget has not run has no
        // browser, and the window is refused as if there were no view.
        return other && other->m_pBrowser ? other->m_pBrowser->page() : nullptr;
    }

private:
    CHtmlView* m_view;
};

namespace {

// The page's keys go through the windows' PreTranslateMessage first, as a
// browser control offers them to its host before it handles them: the web
// engine's widgets inside the view are no windows of ours, so the view's own
// key hook never saw them. Widgets the engine adds later are watched too.
class PageKeys : public QObject {
public:
    explicit PageKeys(QObject* parent) : QObject(parent) {}
    // Covers the widgets below o that exist now; the ChildAdded branch of eventFilter calls it for
    // those that come later. Watching an object twice does no harm, as Qt keeps a filter installed
    // once per object.
    void watch(QObject* o)
    {
        o->installEventFilter(this);
        for (QObject* child : o->children())
            if (child->isWidgetType())
                watch(child);
    }

protected:
    // Key presses are offered for the widgets below the view, not for the view itself, which is
    // parent(). Returning true keeps a key that a window took from reaching the engine.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded) {
            // The child may still be under construction when this event comes, so it is asked just
            // whether it is a widget and is not cast to a more specific class.
            QObject* child = static_cast<QChildEvent*>(e)->child();
            if (child && child->isWidgetType())
                watch(child);
        } else if (e->type() == QEvent::KeyPress && watched != parent()) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && platform::preTranslateKey(w, static_cast<QKeyEvent*>(e)))
                return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

// m_pEvents is a bare QObject that serves as the context of the signal connections, so that they
// can be ended together by deleting it.
CHtmlView::CHtmlView() : m_pEvents(std::make_unique<QObject>()) {}

CHtmlView::~CHtmlView()
{
    // The connections of the events go with their context object.
    m_pEvents.reset();
    // The page belongs to the browser widget and can outlive this object. Its overrides are direct
    // calls, not connections, so it must be told separately; the pointer is null if the page went
    // first.
    if (m_pPage)
        m_pPage->forgetView();
}

// Builds the browser and routes the page's signals to the virtual hooks. The page is a child of
// the browser and the browser a child of parent, so the widget tree owns both, and m_pBrowser and
// m_pPage merely refer to them.
QWidget* CHtmlView::createWidget(QWidget* parent)
{
    auto* browser = new QWebEngineView(parent);
    auto* page = new HtmlViewPage(this, browser);
    m_pPage = page;
    browser->setPage(page);
    // The view offers its own menus.
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    (new PageKeys(browser))->watch(browser);
    m_pBrowser = browser;
    // The error code of the current load, shared by three of the handlers below: loadStarted
    // clears it, loadingChanged stores it and loadFinished reports it. A failure with code 0 is
    // kept as -1, so 0 can mean that no error was recorded.
    auto failed = std::make_shared<int>(0);
    QObject::connect(page, &QWebEnginePage::loadStarted, m_pEvents.get(), [this, failed] {
        *failed = 0;
        m_bBusy = TRUE;
        OnDownloadBegin();
    });
    QObject::connect(page, &QWebEnginePage::loadingChanged, m_pEvents.get(), [failed](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            *failed = info.errorCode() ? info.errorCode() : -1;
    });
    QObject::connect(page, &QWebEnginePage::loadProgress, m_pEvents.get(), [this](int progress) {
        OnProgressChange(progress, 100);
    });
    // The hooks run in a fixed order. Busy is cleared first, so a hook that asks GetBusy gets
    // FALSE. After a failed load OnNavigateError comes before OnNavigateComplete2 and
    // OnDocumentComplete, which still follow, so an override of those cannot take them as a sign
    // of success.
    QObject::connect(page, &QWebEnginePage::loadFinished, m_pEvents.get(), [this, page, failed](bool ok) {
        m_bBusy = FALSE;
        OnDownloadComplete();
        const std::string url = platform::toCp932(page->url().toString());
        if (!ok)
            OnNavigateError(url.c_str(), *failed ? *failed : -1);
        OnCommandStateChange(1, page->history()->canGoForward());
        OnCommandStateChange(2, page->history()->canGoBack());
        OnNavigateComplete2(url.c_str());
        OnDocumentComplete(url.c_str());
    });
    QObject::connect(page, &QWebEnginePage::titleChanged, m_pEvents.get(), [this](const QString& title) {
        OnTitleChange(platform::toCp932(title).c_str());
    });
    // Qt sends an empty link when the pointer leaves one, so the hook then gets an empty text and
    // can clear what it showed.
    QObject::connect(page, &QWebEnginePage::linkHovered, m_pEvents.get(), [this](const QString& link) {
        OnStatusTextChange(platform::toCp932(link).c_str());
    });
    return browser;
}

// Does nothing before createWidget has made the browser or after the widget is gone. The load runs
// on after the return; its outcome arrives through the hooks.
void CHtmlView::Navigate2(LPCSTR url, DWORD)
{
    if (m_pBrowser)
        m_pBrowser->load(platform::webAddress(url));
}

void CHtmlView::GoBack() { if (m_pBrowser) m_pBrowser->back(); }
void CHtmlView::GoForward() { if (m_pBrowser) m_pBrowser->forward(); }
void CHtmlView::GoHome() { Navigate2("about:blank"); }
void CHtmlView::Refresh() { if (m_pBrowser) m_pBrowser->reload(); }
void CHtmlView::Stop() { if (m_pBrowser) m_pBrowser->stop(); }
BOOL CHtmlView::GetBusy() const { return m_bBusy; }

CString CHtmlView::GetLocationName() const
{
    return m_pBrowser ? CString(platform::toCp932(m_pBrowser->title())) : CString();
}

CString CHtmlView::GetLocationURL() const
{
    return m_pBrowser ? CString(platform::toCp932(m_pBrowser->url().toString())) : CString();
}

BOOL CHtmlView::ExecWB(int cmd, int, const int* pArg)
{
    if (!m_pBrowser)
        return FALSE;
    switch (cmd) {
    // The action is merely sent to the page, so the selection may not stand yet on return;
    // SelectPageBody waits for its script instead.
    case OLECMDID_SELECTALL: m_pBrowser->page()->triggerAction(QWebEnginePage::SelectAll); return TRUE;
    case OLECMDID_CLEARSELECTION:
        platform::runPageScript(m_pBrowser, "window.getSelection().removeAllRanges(); true");
        return TRUE;
    case OLECMDID_ZOOM: {
        static const qreal factors[5] = {0.7, 0.85, 1.0, 1.2, 1.5};
        const int size = pArg ? *pArg : 2;
        // Sizes outside 0 to 4 take the nearest end: -1 gives 0.7 and 7 gives 1.5. Without pArg
        // the size is 2, which is the factor 1.0.
        m_pBrowser->setZoomFactor(factors[size < 0 ? 0 : size > 4 ? 4 : size]);
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL CHtmlView::IsPageTextSelected()
{
    // A bare caret has the type 'Caret' and does not count. No browser or no answer in time also
    // reads as FALSE.
    return platform::runPageScript(m_pBrowser, "window.getSelection().type === 'Range'").toBool();
}

CString CHtmlView::GetPageSelectionText()
{
    return CString(platform::toCp932(platform::runPageScript(m_pBrowser, "window.getSelection().toString()").toString()));
}

BOOL CHtmlView::SelectPageBody()
{
    return platform::runPageScript(m_pBrowser,
                                   "(function(){ if (!document.body) return false;"
                                   " var r = document.createRange(); r.selectNodeContents(document.body);"
                                   " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()")
        .toBool();
}

// The text is cut before it is trimmed, so the result can be shorter than asked: 5 characters of "
// abcdef" are "  abc", which leaves "abc". The count is of script characters, not CP932 bytes; 5
// double-byte characters come back as 10 bytes.
CString CHtmlView::GetPageTextHead(int characters)
{
    const QString script =
        QString("document.body ? document.body.innerText.substring(0, %1).trim() : ''").arg(characters);
    return CString(platform::toCp932(platform::runPageScript(m_pBrowser, script).toString()));
}

// The script takes each string's nearest match and keeps the best: the smallest start going
// forward, the largest end going back. In "one two one" with the first "one" selected, a forward
// search for "one" and "two" starts at 3, finds them at 8 and 4, and selects "two". Empty strings
// are passed over, and the search does not wrap round at the end of the page.
BOOL CHtmlView::FindInPage(const std::vector<CString>& strings, BOOL forward, BOOL matchCase, BOOL wholeWord,
                           BOOL fromEdge)
{
    QStringList list;
    for (const CString& s : strings)
        list << quoted(platform::fromCp932(s.GetString()));
    // The six values go in with a single arg() call, which replaces the markers in one pass. With
    // chained calls, a "%2" inside a search string would itself be taken for a marker.
    const QString script = QString("%1([%2], %3, %4, %5, %6)")
                               .arg(kFindScript, list.join(','), forward ? "true" : "false",
                                    matchCase ? "true" : "false", wholeWord ? "true" : "false",
                                    fromEdge ? "true" : "false");
    return platform::runPageScript(m_pBrowser, script).toBool();
}

// ------------------------------------------------------------- CDHtmlDialog

CDHtmlDialog::CDHtmlDialog() : m_pEvents(std::make_unique<QObject>()) {}
// The members go before the CDialog base, so the connections made with m_pEvents have ended by the
// time the base is torn down.
CDHtmlDialog::~CDHtmlDialog() = default;

void CDHtmlDialog::CreateControls()
{
    QWidget* w = widget();
    // A dialog inside a pane is a child window, not a window of its own.
    if (w->parentWidget())
        w->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pBrowser = new QWebEngineView(w);
    layout->addWidget(m_pBrowser);
    m_pBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    // This turns off the page's own scripts. Those of runPageScript run in the application world,
    // which the setting does not cover, so the scroll position can still be read and set.
    m_pBrowser->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    QObject::connect(m_pBrowser, &QWebEngineView::loadFinished, m_pEvents.get(), [this](bool) {
        // Set before the hook, so that HasBrowserDocument already answers TRUE inside it. Nothing
        // here sets it back: it stays TRUE while later pages load.
        m_bLoaded = TRUE;
        OnDocumentComplete(platform::toCp932(m_pBrowser->url().toString()).c_str());
    });
    QObject::connect(m_pBrowser, &QWebEngineView::urlChanged, m_pEvents.get(),
                     [this](const QUrl& url) { OnUrlChange(platform::toCp932(url.toString()).c_str()); });
}

BOOL CDHtmlDialog::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

void CDHtmlDialog::Navigate(LPCSTR url, DWORD)
{
    if (m_pBrowser)
        m_pBrowser->load(platform::webAddress(url));
}

int CDHtmlDialog::GetBodyScrollTop()
{
    const QVariant v = platform::runPageScript(
        m_pBrowser, "document.scrollingElement ? document.scrollingElement.scrollTop : -1");
    // Two cases give -1: the script's own answer for a page without a scrolling element, and an
    // invalid value when there is no browser or no answer in time.
    return v.isValid() ? v.toInt() : -1;
}

// Waits until the script has run. The engine keeps the position within the page, so handing back a
// -1 from GetBodyScrollTop scrolls to the top.
void CDHtmlDialog::SetBodyScrollTop(int top)
{
    platform::runPageScript(m_pBrowser,
                            QString("if (document.scrollingElement) document.scrollingElement.scrollTop = %1; true")
                                .arg(top));
}

// The setting is kept in the browser, so a call before CreateControls has no effect and scripts
// start switched off all the same.
void CDHtmlDialog::SetScriptsEnabled(BOOL on)
{
    if (m_pBrowser)
        m_pBrowser->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on != FALSE);
}

void CDHtmlDialog::SetRegisterAsDropTarget(BOOL on)
{
    // As with the scripts, this needs the browser to exist: a call before CreateControls is lost.
    if (m_pBrowser)
        m_pBrowser->setAcceptDrops(on != FALSE);
}

BOOL CDHtmlDialog::HasBrowserDocument() const
{
    return m_bLoaded;
}
