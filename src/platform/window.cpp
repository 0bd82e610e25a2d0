// The window table, message delivery on the Qt event loop, registered
// messages and timers.
#include "platform/window.h"
#include "platform/app.h"
#include "platform/broadcast.h"
#include "platform/surface.h"
#include "platform/waitmessages.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPainter>
#include <QBackingStore>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <thread>
#include <vector>

namespace {

UINT_PTR idOf(HWND h) { return reinterpret_cast<UINT_PTR>(h); }
HWND handle(UINT_PTR id) { return reinterpret_cast<HWND>(id); }

struct Entry {
    QPointer<QWidget> widget;
    const QWidget* key = nullptr;  // the widget's address, also while it dies
    CWnd* wnd = nullptr;
    UINT ctrlId = 0;
};

// Handles are small numbers counted up and never reused, so a stale handle
// (a post to a destroyed window, a handle kept by a caller) names nothing.
struct Table {
    std::mutex mutex;
    std::map<UINT_PTR, Entry> entries;
    std::unordered_map<const QWidget*, UINT_PTR> byWidget;
    UINT_PTR next = 0x100;
    HWND lastFocus = nullptr;
};

Table& table()
{
    // Never destroyed: windows owned by static objects leave it at exit.
    static Table* t = new Table;
    return *t;
}

// Paints a top-level window at most once a frame. Qt paints a window on the
// event-loop turn after any change, and a translation run changes the pane,
// its caret and the status bar for each sentence a millisecond or so apart:
// painting each of those turns cost the run several times the engine's own
// time. A paint asked for within the frame is held back (Qt keeps collecting
// the dirty region meanwhile) and done once when the frame is over.
class PaintPacer : public QObject {
public:
    // 25 paints a second. Measured (run_bench, 1,000 sentences through the
    // run, the workbench's CPU time, load 60-65 on 15 cores): unpaced 1.1-1.4 s,
    // 16 ms 1.24 s, 40 ms 0.91-0.99 s, 100 ms 0.92 s; a longer frame saves
    // no more.
    static constexpr int kFrameMs = 40;

    // The window's pacer, made on its first paint; it goes with the window.
    static PaintPacer* of(QWidget* window)
    {
        auto it = all().find(window);
        return it != all().end() ? it->second : new PaintPacer(window);
    }
    ~PaintPacer() override { all().erase(m_window); }

    // Whether the window's paint request may go through now.
    bool admit()
    {
        if (m_passing)
            return true;
        if (m_due.isActive())
            return false;
        if (m_last.isValid() && m_last.elapsed() < kFrameMs) {
            m_due.start(int(kFrameMs - m_last.elapsed()));
            return false;
        }
        m_last.start();
        return true;
    }

private:
    explicit PaintPacer(QWidget* window) : QObject(window), m_window(window)
    {
        all()[window] = this;
        m_due.setSingleShot(true);
        QObject::connect(&m_due, &QTimer::timeout, this, [this] { paintNow(); });
    }
    // User-interface thread only, as the paints.
    static std::unordered_map<const QWidget*, PaintPacer*>& all()
    {
        static std::unordered_map<const QWidget*, PaintPacer*> pacers;
        return pacers;
    }

    void paintNow()
    {
        m_last.start();
        m_passing = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window, &request);
        m_passing = false;
    }

    QWidget* m_window;
    QTimer m_due;
    QElapsedTimer m_last;
    bool m_passing = false;
};

struct Posted {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A message another thread sends, on that thread's stack until it is answered.
struct Sent {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool answered = false;
};

// Lives on the user-interface thread: receives one wake-up event per posted
// message, owns the timers and closes top-level windows through WM_CLOSE.
class Pump : public QObject {
public:
    static QEvent::Type wakeType()
    {
        static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    static QEvent::Type sendType()
    {
        static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }

    std::mutex mutex;
    std::deque<Posted> queue;
    // Messages sent from other threads, one send event each, answered through
    // `answered`. Their hand-off goes through this mutex, not through Qt's
    // own locks, so that a thread checker sees it ordered. Once the
    // application object is gone (`closed`) nothing would serve them: they
    // are answered 0 then, and later ones at once.
    std::deque<Sent*> sent;
    std::condition_variable answered;
    bool closed = false;
    // A killed timer keeps its slot, stopped, for the next SetTimer of the same
    // window and id: a response timer set and killed for every request would
    // otherwise make and delete a QTimer each time.
    struct Timer {
        QTimer* timer = nullptr;
        TIMERPROC proc = nullptr;
        bool active = false;
    };
    std::map<std::pair<UINT_PTR, UINT_PTR>, Timer> timers;
    UINT_PTR nextTimerId = 1;
    QElapsedTimer clock;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void serveSent();
    static void closeSent();
};

Pump* pump()
{
    // Never deleted: posts may arrive from worker threads until the process ends.
    static Pump* p = [] {
        auto* object = new Pump;
        object->clock.start();
        if (QCoreApplication* app = QCoreApplication::instance())
            if (object->thread() != app->thread())
                object->moveToThread(app->thread());
        qAddPostRoutine(&Pump::closeSent);
        return object;
    }();
    return p;
}

Entry* find(HWND h)
{
    auto& t = table();
    auto it = t.entries.find(idOf(h));
    return it == t.entries.end() ? nullptr : &it->second;
}

QWidget* widgetOf(HWND h)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    Entry* e = find(h);
    return e ? e->widget.data() : nullptr;
}

CWnd* wndOf(HWND h)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    Entry* e = find(h);
    return e ? e->wnd : nullptr;
}

HWND handleOfLocked(const QWidget* w)
{
    auto& t = table();
    for (; w; w = w->parentWidget()) {
        auto it = t.byWidget.find(w);
        if (it != t.byWidget.end())
            return handle(it->second);
    }
    return nullptr;
}

void killTimersOf(HWND h)
{
    Pump* p = pump();
    for (auto it = p->timers.begin(); it != p->timers.end();) {
        if (it->first.first == idOf(h)) {
            it->second.timer->stop();
            it->second.timer->deleteLater();
            it = p->timers.erase(it);
        } else {
            ++it;
        }
    }
}

LRESULT sendHere(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = wndOf(h);
    return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> result;
    std::lock_guard<std::mutex> lock(table().mutex);
    for (auto& [id, e] : table().entries)
        if (e.widget && e.widget->isWindow())
            result.push_back(handle(id));
    return result;
}

void dispatch(const Posted& p)
{
    if (!p.hwnd) {
        if (p.message == WM_QUIT)
            QCoreApplication::exit(static_cast<int>(p.wParam));
        return;
    }
    if (p.hwnd == HWND_BROADCAST) {
        for (HWND h : topLevelWindows())
            sendHere(h, p.message, p.wParam, p.lParam);
        return;
    }
    sendHere(p.hwnd, p.message, p.wParam, p.lParam);
}

LRESULT deliverSent(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        platform::forwardBroadcast(Msg, wParam);
        for (HWND h : topLevelWindows())
            sendHere(h, Msg, wParam, lParam);
        return 0;
    }
    return sendHere(hWnd, Msg, wParam, lParam);
}

void Pump::serveSent()
{
    Sent* call;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (sent.empty())
            return;
        call = sent.front();
        sent.pop_front();
    }
    const LRESULT result = deliverSent(call->hwnd, call->message, call->wParam, call->lParam);
    {
        std::lock_guard<std::mutex> lock(mutex);
        call->result = result;
        call->answered = true;
    }
    answered.notify_all();
}

void Pump::closeSent()
{
    Pump* p = pump();
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->closed = true;
        for (Sent* call : p->sent)
            call->answered = true;
        p->sent.clear();
    }
    p->answered.notify_all();
}

bool Pump::event(QEvent* e)
{
    if (e->type() == sendType()) {
        serveSent();
        return true;
    }
    if (e->type() != wakeType())
        return QObject::event(e);
    Posted next;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // PeekMessage may have taken this event's message already; the queue
        // order is what counts.
        if (queue.empty())
            return true;
        next = queue.front();
        queue.pop_front();
    }
    dispatch(next);
    return true;
}

bool Pump::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        return w && platform::preTranslateKey(w, static_cast<QKeyEvent*>(e));
    }
    if (type == QEvent::UpdateRequest) {
        auto* w = qobject_cast<QWidget*>(watched);
        return w && w->isWindow() && !PaintPacer::of(w)->admit();
    }
    if (type == QEvent::Close || type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) {
        auto* w = qobject_cast<QWidget*>(watched);
        HWND h = nullptr;
        {
            std::lock_guard<std::mutex> lock(table().mutex);
            auto it = table().byWidget.find(w);
            if (it != table().byWidget.end())
                h = handle(it->second);
        }
        if (h && w->isWindow() && type != QEvent::Close) {
            sendHere(h, WM_ACTIVATE, type == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        } else if (h && w->isWindow()) {
            // The window decides: WM_CLOSE destroys it unless a handler says otherwise.
            e->ignore();
            sendHere(h, WM_CLOSE, 0, 0);
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

bool matches(const Posted& p, HWND h, UINT lo, UINT hi)
{
    if (h && p.hwnd != h)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return p.message >= lo && p.message <= hi;
}

// Upper-cases ASCII letters outside double-byte characters, so that a trail
// byte that happens to be a letter is kept.
std::string foldName(const char* name)
{
    std::string s(name);
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (IsCp932LeadByte(b) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (b >= 'a' && b <= 'z')
            s[i] = static_cast<char>(b - 'a' + 'A');
    }
    return s;
}

void collectSubtree(HWND root, std::vector<HWND>& out)
{
    out.push_back(root);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        for (auto& [id, e] : table().entries) {
            if (!e.widget || handle(id) == root)
                continue;
            if (handleOfLocked(e.widget->parentWidget()) == root)
                children.push_back(handle(id));
        }
    }
    for (HWND c : children)
        collectSubtree(c, out);
}

}  // namespace

HWND CWnd::enterTable(QWidget* widget, UINT nID)
{
    Pump* p = pump();
    HWND h;
    {
        auto& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.next == idOf(HWND_BROADCAST))
            ++t.next;
        h = handle(t.next++);
        t.entries[idOf(h)] = Entry{widget, widget, this, nID};
        t.byWidget[widget] = idOf(h);
    }
    widget->installEventFilter(p);
    // Widgets that Qt deletes (with their parent) leave the table here.
    QObject::connect(widget, &QObject::destroyed, p, [h] { leaveTable(h); });
    return h;
}

// Takes the window out of the table; its CWnd hears of it last.
void CWnd::leaveTable(HWND h)
{
    CWnd* wnd = nullptr;
    QWidget* widget = nullptr;
    {
        auto& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.entries.find(idOf(h));
        if (it == t.entries.end())
            return;
        wnd = it->second.wnd;
        widget = it->second.widget.data();
        t.byWidget.erase(it->second.key);
        t.entries.erase(it);
        if (t.lastFocus == h)
            t.lastFocus = nullptr;
    }
    if (widget)
        widget->removeEventFilter(pump());
    killTimersOf(h);
    if (wnd)
        wnd->windowGone();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return wndOf(hWnd);
}

QWidget* platformWidgetOf(HWND hWnd)
{
    return widgetOf(hWnd);
}

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    return find(hWnd) != nullptr;
}

HWND GetParent(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    Entry* e = find(hWnd);
    if (!e || !e->widget)
        return nullptr;
    return handleOfLocked(e->widget->parentWidget());
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    if (!hDlg)
        return nullptr;
    std::lock_guard<std::mutex> lock(table().mutex);
    for (auto& [id, e] : table().entries)
        if (e.ctrlId == static_cast<UINT>(nIDDlgItem) && e.widget && handle(id) != hDlg &&
            handleOfLocked(e.widget->parentWidget()) == hDlg)
            return handle(id);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    Entry* e = find(hWnd);
    return e ? static_cast<int>(e->ctrlId) : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!IsWindow(hWnd))
        return FALSE;
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = '\0';
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthA(HWND hWnd)
{
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    QWidget* w = widgetOf(hWnd);
    if (!w)
        return FALSE;
    const bool wasDisabled = w->testAttribute(Qt::WA_Disabled);
    w->setEnabled(bEnable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    QWidget* w = widgetOf(hWnd);
    if (!w || w->testAttribute(Qt::WA_Disabled))
        return FALSE;
    // Windows disables the other top-level windows while a modal dialog runs;
    // Qt only blocks their input, so they count as disabled here.
    QWidget* modal = QApplication::activeModalWidget();
    return w->isWindow() && modal && modal != w ? FALSE : TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    CWnd* wnd = wndOf(hWnd);
    return wnd ? wnd->ShowWindow(nCmdShow) : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    QWidget* w = widgetOf(hWnd);
    return w && w->isVisible() ? TRUE : FALSE;
}

HWND SetFocus(HWND hWnd)
{
    const HWND previous = GetFocus();
    if (!hWnd) {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        std::lock_guard<std::mutex> lock(table().mutex);
        table().lastFocus = nullptr;
        return previous;
    }
    QWidget* w = widgetOf(hWnd);
    if (!w)
        return nullptr;
    w->setFocus(Qt::OtherFocusReason);
    std::lock_guard<std::mutex> lock(table().mutex);
    table().lastFocus = hWnd;
    return previous;
}

HWND GetFocus()
{
    std::lock_guard<std::mutex> lock(table().mutex);
    if (QWidget* f = QApplication::focusWidget())
        return handleOfLocked(f);
    // No active window (offscreen, hidden dialogs): the focus within the
    // window of the last SetFocus.
    Entry* e = find(table().lastFocus);
    if (!e || !e->widget)
        return nullptr;
    return handleOfLocked(e->widget->window()->focusWidget());
}

BOOL DestroyWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    std::vector<HWND> subtree;
    collectSubtree(hWnd, subtree);
    // Parent first, then children, while all are still windows.
    for (HWND h : subtree)
        sendHere(h, WM_DESTROY, 0, 0);
    QWidget* widget = widgetOf(hWnd);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        CWnd::leaveTable(*it);
    if (widget) {
        widget->hide();
        // Later: the widget may be inside one of its own signals.
        widget->deleteLater();
    }
    return TRUE;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Pump* p = pump();
    if (QThread::currentThread() == p->thread())
        return deliverSent(hWnd, Msg, wParam, lParam);
    // From another thread: the user-interface thread runs the window's
    // procedure when it next takes its events (in a modal loop too), and
    // this thread waits for the answer.
    Sent call{hWnd, Msg, wParam, lParam};
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        if (p->closed)
            return 0;
        p->sent.push_back(&call);
    }
    QCoreApplication::postEvent(p, new QEvent(Pump::sendType()));
    std::unique_lock<std::mutex> lock(p->mutex);
    p->answered.wait(lock, [&] { return call.answered; });
    return call.result;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd && hWnd != HWND_BROADCAST && !IsWindow(hWnd))
        return FALSE;
    if (hWnd == HWND_BROADCAST)
        platform::forwardBroadcast(Msg, wParam);
    Pump* p = pump();
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->queue.push_back(Posted{hWnd, Msg, wParam, lParam});
    }
    QCoreApplication::postEvent(p, new QEvent(Pump::wakeType()));
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
}

namespace {
struct MessageNames {
    std::mutex mutex;
    std::map<std::string, UINT> ids;
    std::map<UINT, std::string> names;
    UINT next = 0xC000;
};
MessageNames& messageNames()
{
    static MessageNames names;
    return names;
}
}  // namespace

UINT RegisterWindowMessageA(LPCSTR lpString)
{
    if (!lpString || !*lpString)
        return 0;
    MessageNames& names = messageNames();
    const std::string key = foldName(lpString);
    std::lock_guard<std::mutex> lock(names.mutex);
    auto it = names.ids.find(key);
    if (it != names.ids.end())
        return it->second;
    if (names.next > 0xFFFF)
        return 0;
    const UINT id = names.next++;
    names.ids.emplace(key, id);
    names.names.emplace(id, key);
    return id;
}

namespace platform {

std::string registeredMessageName(UINT message)
{
    MessageNames& names = messageNames();
    std::lock_guard<std::mutex> lock(names.mutex);
    auto it = names.names.find(message);
    return it == names.names.end() ? std::string() : it->second;
}

UINT findRegisteredMessage(const std::string& name)
{
    MessageNames& names = messageNames();
    std::lock_guard<std::mutex> lock(names.mutex);
    auto it = names.ids.find(foldName(name.c_str()));
    return it == names.ids.end() ? 0 : it->second;
}

}  // namespace platform

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    Pump* p = pump();
    auto take = [&]() -> bool {
        std::lock_guard<std::mutex> lock(p->mutex);
        for (auto it = p->queue.begin(); it != p->queue.end(); ++it) {
            if (!matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax))
                continue;
            if (lpMsg) {
                *lpMsg = MSG{};
                lpMsg->hwnd = it->hwnd;
                lpMsg->message = it->message;
                lpMsg->wParam = it->wParam;
                lpMsg->lParam = it->lParam;
                lpMsg->time = static_cast<DWORD>(p->clock.elapsed());
            }
            if (wRemoveMsg & PM_REMOVE)
                p->queue.erase(it);
            return true;
        }
        return false;
    };
    if (take())
        return TRUE;
    QCoreApplication::processEvents();
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    dispatch(Posted{lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam});
    return 0;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    Pump* p = pump();
    // Timers belong to the user-interface thread, as the windows do.
    if (QThread::currentThread() != p->thread())
        return 0;
    if (hWnd && !IsWindow(hWnd))
        return 0;
    if (!hWnd) {
        if (!lpTimerFunc)
            return 0;
        nIDEvent = p->nextTimerId++;
    }
    const auto key = std::make_pair(idOf(hWnd), nIDEvent);
    Pump::Timer& slot = p->timers[key];
    if (!slot.timer) {
        slot.timer = new QTimer(p);
        QObject::connect(slot.timer, &QTimer::timeout, p, [key, p] {
            auto it = p->timers.find(key);
            if (it == p->timers.end() || !it->second.active)
                return;
            const HWND h = handle(key.first);
            if (it->second.proc)
                it->second.proc(h, WM_TIMER, key.second, static_cast<DWORD>(p->clock.elapsed()));
            else
                sendHere(h, WM_TIMER, key.second, 0);
        });
    }
    slot.proc = lpTimerFunc;
    slot.active = true;
    // Windows raises elapse times below 10 ms to 10 ms.
    slot.timer->start(static_cast<int>(uElapse < 10 ? 10 : uElapse));
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    Pump* p = pump();
    if (QThread::currentThread() != p->thread())
        return FALSE;
    auto it = p->timers.find(std::make_pair(idOf(hWnd), uIDEvent));
    if (it == p->timers.end() || !it->second.active)
        return FALSE;
    it->second.timer->stop();
    it->second.active = false;
    if (!hWnd) {
        // Window-less ids are never given again: their slots would only pile up.
        it->second.timer->deleteLater();
        p->timers.erase(it);
    }
    return TRUE;
}

namespace platform {

bool callWhenIdle(std::function<void()> f)
{
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = app ? QAbstractEventDispatcher::instance(app->thread()) : nullptr;
    if (!dispatcher)
        return false;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, pump(), std::move(f));
    return true;
}

void pumpMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void waitForMessages(int maxMs)
{
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, maxMs)));
        return;
    }
    // The timer only bounds the wait: a change that comes with no event
    // (a process that ended) is seen by the caller's next look.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(std::max(0, maxMs));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

namespace {

std::vector<QPointer<QWidget>>& busyRepaints()
{
    static std::vector<QPointer<QWidget>> widgets;
    return widgets;
}

}  // namespace

void repaintWhileBusy(QWidget* widget)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!widget || !app || QThread::currentThread() != app->thread())
        return;
    std::vector<QPointer<QWidget>>& widgets = busyRepaints();
    if (std::find(widgets.begin(), widgets.end(), widget) == widgets.end())
        widgets.emplace_back(widget);
}

void keepAlive()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static bool inside = false;
    static QElapsedTimer since;
    if (inside || (since.isValid() && since.elapsed() < 10))
        return;
    inside = true;
    // Only the windows' repaints: a posted message or a timer run from the
    // middle of a loop would meet what the loop has half done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // The windows' own repaint waits for the window system's update request,
    // a timer that runs only once the loop ends: a changed widget is drawn
    // into its window's backing store and shown at once instead.
    for (const QPointer<QWidget>& widget : std::exchange(busyRepaints(), {})) {
        QWidget* window = widget ? widget->window() : nullptr;
        QBackingStore* store = window ? window->backingStore() : nullptr;
        if (!widget || !widget->isVisible() || !store || !window->windowHandle()
            || !window->windowHandle()->isExposed())
            continue;
        const QPoint at = widget->mapTo(window, QPoint());
        const QRegion area(QRect(at, widget->size()));
        store->beginPaint(area);
        {
            QPainter painter(store->paintDevice());
            widget->render(&painter, at, QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        store->endPaint();
        store->flush(area, window->windowHandle());
    }
    since.start();
    inside = false;
}

HWND handleOf(const QWidget* widget)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    return handleOfLocked(widget);
}

}  // namespace platform

HWND platformHandleOfWidget(const void* widget) { return platform::handleOf(static_cast<const QWidget*>(widget)); }

BOOL platformPostRegisteredMessage(HWND hWnd, const char* name, WPARAM wParam, LPARAM lParam)
{
    const UINT message = RegisterWindowMessageA(name);
    return message && hWnd ? PostMessageA(hWnd, message, wParam, lParam) : FALSE;
}

namespace platform {

std::vector<HWND> childWindows(HWND parent)
{
    std::vector<HWND> result;
    if (!parent)
        return result;
    std::lock_guard<std::mutex> lock(table().mutex);
    for (auto& [id, e] : table().entries)
        if (e.widget && handle(id) != parent && handleOfLocked(e.widget->parentWidget()) == parent)
            result.push_back(handle(id));
    return result;
}

int copyText(const std::string& text, size_t size, char* buffer)
{
    if (!buffer || size == 0)
        return 0;
    size_t n = text.size();
    if (n > size - 1) {
        // Stop before a double-byte character that does not fit whole.
        size_t i = 0;
        while (i < size - 1) {
            const size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
            if (i + step > size - 1)
                break;
            i += step;
        }
        n = i;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace platform
