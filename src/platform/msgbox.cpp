// Message boxes on QMessageBox, with the non-interactive queue and record.
#include "platform/msgbox.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/modal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Answers message boxes, either by showing a QMessageBox or, when not interactive, from a queue of
// prepared results with the default button as fallback, and records each one. AfxMessageBox hands
// the box to the application object if there is one and otherwise to MessageBoxA, which picks the
// way and writes the record. platformMessageBox first brings the call to the interface thread. The
// settings, queue and records sit in one shared state behind a mutex.
struct State {
    std::mutex mutex;
    std::optional<bool> interactive;
    std::deque<int> answers;
    std::vector<BoxRecord> records;
    std::string title = "Quillon";
};

State& state()
{
    // Built on first use, so callers need not care about the order of static initialisation.
    static State s;
    return s;
}

// Without an application object the answer is false whatever the variable says. Otherwise a
// non-empty variable decides, and the platform plugin's name counts when it is unset or empty.
bool defaultInteractive()
{
    const char* ni = std::getenv("QUILLON_NONINTERACTIVE");
    if (!qApp)
        return false;
    // Set to 0, it asks for boxes and dialogs even offscreen, where a test
    // process answers or ends them.
    if (ni && *ni)
        return std::string(ni) == "0";
    const QString p = QGuiApplication::platformName();
    return p != "offscreen" && p != "minimal";
}

// Buttons of a box type, first is the default unless MB_DEFBUTTONn says otherwise.
std::vector<int> buttonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int defaultButton(UINT type)
{
    const auto buttons = buttonsOf(type);
    // Bits 8 to 11 hold the index of the default button: MB_YESNO with 0x100 gives index 1, IDNO.
    // With 0x200 the index 2 lies past the two buttons, so the first one, IDYES, is used.
    const size_t index = (type >> 8) & 0x0F;
    return buttons[index < buttons.size() ? index : 0];
}

int showQt(QWidget* parent, const std::string& text, const std::string& caption, UINT type)
{
    QMessageBox box(parent);
    box.setWindowTitle(fromCp932(caption));
    box.setText(fromCp932(text));
    switch (type & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Map { int id; QMessageBox::StandardButton b; };
    static const Map map[] = {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel},
                              {IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry},
                              {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
                              {IDNO, QMessageBox::No}};
    QMessageBox::StandardButtons buttons;
    for (int id : buttonsOf(type))
        for (const auto& m : map)
            if (m.id == id) buttons |= m.b;
    box.setStandardButtons(buttons);
    for (const auto& m : map)
        if (m.id == defaultButton(type)) box.setDefaultButton(m.b);
    int r = 0;
    {
        // Covers just exec(), so work waiting in whenNoModalLoop is held back while the box is
        // open.
        ModalLoopScope scope;
        r = box.exec();
    }
    for (const auto& m : map)
        if (m.b == r) return m.id;
    // Reached when the result matches no button in the table. An OK box then reports IDOK and the
    // others IDCANCEL, even MB_YESNO, which has no such button.
    return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace

void setInteractive(bool interactive)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().interactive = interactive;
}

bool isInteractive()
{
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Empty until setInteractive is called; from then on that choice overrides the environment
        // and the platform.
        if (state().interactive) return *state().interactive;
    }
    return defaultInteractive();
}

void queueAnswer(int result)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().answers.push_back(result);
}

std::vector<BoxRecord> recordedBoxes()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().records;
}

void clearRecordedBoxes()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().records.clear();
    // Unused answers go too, so they cannot reach a later box.
    state().answers.clear();
}

void setAppTitle(const std::string& title)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().title = title;
}

std::string appTitle()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().title;
}

}  // namespace platform

QWidget* platformWidgetOf(HWND hwnd);  // defined by the window layer

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    using namespace platform;
    BoxRecord rec{text ? text : "", caption ? caption : "", type, 0};
    // isInteractive() takes the mutex itself and std::mutex is not recursive, so no lock may be
    // held here. showQt() runs an event loop, in which another box may need the same mutex.
    if (isInteractive()) {
        rec.result = showQt(owner ? platformWidgetOf(owner) : nullptr, rec.text, rec.caption, type);
    } else {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!state().answers.empty()) {
            // First in, first out; the value is returned as queued, without a check that the box
            // has such a button.
            rec.result = state().answers.front();
            state().answers.pop_front();
        } else {
            rec.result = defaultButton(type);
        }
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& records = state().records;
    // Makes room before the push: at exactly the limit, one record, the oldest, is dropped. As
    // records are written after the answer, a box opened inside another comes before it.
    if (records.size() >= kBoxRecordLimit)
        records.erase(records.begin(), records.begin() + std::ptrdiff_t(records.size() - kBoxRecordLimit + 1));
    records.push_back(rec);
    return rec.result;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId)
{
    // As in the class library, the application object may hook every box.
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    // The temporary title lives until the call returns, so its c_str() stays valid while the box
    // is open.
    return MessageBoxA(nullptr, text, platform::appTitle().c_str(), type);
}

BOOL platformMessageBox(const char* text, UINT type)
{
    if (!text || !QCoreApplication::instance())
        return FALSE;
    // The queued call may run after this function has returned, when the caller's text may be
    // gone, so the lambda carries its own copy.
    std::string copy = text;
    // A box belongs to the interface thread; from another thread it waits there for the loop.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        AfxMessageBox(copy.c_str(), type);
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), [copy, type] { AfxMessageBox(copy.c_str(), type); },
                                  Qt::QueuedConnection);
    // From another thread TRUE means the box was posted, not that it was answered.
    return TRUE;
}

BOOL platformIsInteractive() { return platform::isInteractive() ? TRUE : FALSE; }
