// The colour dialog on QColorDialog.
#include "platform/colordlg.h"

#include "platform/msgbox.h"
#include "platform/window.h"

#include <QColorDialog>

namespace {

std::function<BOOL(COLORREF&)>& chooser()
{
    // Made on the first call, so a chooser can be stored from another file's static initialiser
    // without depending on the order of initialisation.
    static std::function<BOOL(COLORREF&)> handler;
    return handler;
}

}  // namespace

void platform::setColorChooser(std::function<BOOL(COLORREF&)> handler)
{
    chooser() = std::move(handler);
}

BOOL platform::chooseColor(CWnd* owner, COLORREF& color)
{
    // Asked before the interactive test, since the chooser is what answers in a run without a
    // user.
    if (chooser())
        return chooser()(color);
    if (!platform::isInteractive())
        return FALSE;
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)),
                                                 owner ? owner->widget() : nullptr);
    // An invalid colour is how Qt reports a cancel.
    if (!chosen.isValid())
        return FALSE;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return TRUE;
}
