// Input-method state per window and the wait cursor, on Qt.
#include "platform/ime.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

#include <map>

QWidget* platformWidgetOf(HWND hWnd);

namespace platform {

namespace {

// Never freed: widgets destroyed at exit still reach it.
std::map<HWND, ImeState>& states()
{
    static auto* table = new std::map<HWND, ImeState>();
    return *table;
}

// The state of a live window, dropped with its widget.
ImeState* stateOf(HWND hWnd, QWidget** widgetOut = nullptr)
{
    QWidget* widget = hWnd ? platformWidgetOf(hWnd) : nullptr;
    if (!widget)
        return nullptr;
    if (widgetOut)
        *widgetOut = widget;
    auto found = states().find(hWnd);
    if (found == states().end()) {
        found = states().emplace(hWnd, ImeState()).first;
        found->second.open = widget->testAttribute(Qt::WA_InputMethodEnabled);
        QObject::connect(widget, &QObject::destroyed, [hWnd] { states().erase(hWnd); });
    }
    return &found->second;
}

void updateInputMethod(QWidget* widget, Qt::InputMethodQueries queries)
{
    if (widget->hasFocus())
        QGuiApplication::inputMethod()->update(queries);
}

}  // namespace

bool setImeOpen(HWND hWnd, bool open)
{
    QWidget* widget = nullptr;
    ImeState* state = stateOf(hWnd, &widget);
    if (!state)
        return false;
    state->open = open;
    // Closed means direct input, not an input method taken away: the widget
    // stays connected to it, so that the user can switch Japanese input on
    // again there; the hint asks the input method for plain Latin input.
    if (open)
        widget->setAttribute(Qt::WA_InputMethodEnabled, true);
    Qt::InputMethodHints hints = widget->inputMethodHints();
    hints.setFlag(Qt::ImhPreferLatin, !open);
    widget->setInputMethodHints(hints);
    updateInputMethod(widget, Qt::ImEnabled | Qt::ImHints);
    return true;
}

void noteComposing(HWND hWnd)
{
    if (ImeState* state = stateOf(hWnd))
        state->open = true;
}

bool setImeCompositionPosition(HWND hWnd, POINT position)
{
    QWidget* widget = nullptr;
    ImeState* state = stateOf(hWnd, &widget);
    if (!state)
        return false;
    state->hasPosition = true;
    state->position = position;
    updateInputMethod(widget, Qt::ImCursorRectangle);
    return true;
}

bool setImeCompositionFont(HWND hWnd, const LOGFONT& font)
{
    QWidget* widget = nullptr;
    ImeState* state = stateOf(hWnd, &widget);
    if (!state)
        return false;
    state->hasFont = true;
    state->font = font;
    updateInputMethod(widget, Qt::ImFont);
    return true;
}

ImeState imeState(HWND hWnd)
{
    ImeState* state = stateOf(hWnd);
    return state ? *state : ImeState();
}

}  // namespace platform
