// The font dialog on QFontDialog. Its sample and its size list are Qt's; a
// size outside the range is brought back into it.
#include "platform/fontdlg.h"

#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QFontDialog>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Lets the user pick a face and size, through an installed handler if there is one and otherwise
// through Qt's dialog, and writes the choice back into the caller's LOGFONT.
std::function<BOOL(LOGFONT&)>& chooser()
{
    static std::function<BOOL(LOGFONT&)> handler;
    return handler;
}

}  // namespace

void platform::setFontChooser(std::function<BOOL(LOGFONT&)> handler)
{
    chooser() = std::move(handler);
}

BOOL platform::chooseFont(CWnd* owner, LOGFONT& font, int minPoints, int maxPoints)
{
    if (chooser())
        return chooser()(font);
    if (!platform::isInteractive())
        return FALSE;
    const double dpi = platform::screenLogPixelsY();
    QFont initial(platform::fromCp932(font.lfFaceName));
    // Pixels to points, with the sign dropped: a height of -16 at 96 dpi gives 12.
    if (font.lfHeight != 0)
        initial.setPointSizeF(std::abs(font.lfHeight) * 72.0 / dpi);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner ? owner->widget() : nullptr, QString(),
                                              QFontDialog::DontUseNativeDialog);
    if (!ok)
        return FALSE;
    // pointSize is -1 for a font sized in pixels; 10 is used then.
    const int points = std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : 10, minPoints, maxPoints);
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    // Copying one byte less than the cleared array holds keeps the name terminated.
    std::strncpy(font.lfFaceName, platform::toCp932(chosen.family()).c_str(), sizeof(font.lfFaceName) - 1);
    // Negative means character height, not cell height: 12 points at 96 dpi give -16.
    font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
    return TRUE;
}
