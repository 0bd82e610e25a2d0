// The application settings a pane shows with: its fonts, colours, line-drawing
// method, editor display switches and the dictionary colours of its document.
#pragma once

#include "editNPalette.h"
#include "platform/gdi.h"

#include <vector>

class CdataAppParam;
class CWnd;

// Indexes into DeditNSettings::colors, in the order of the COLOR keys.
enum {
    EDITN_COLOR_F1, EDITN_COLOR_F2, EDITN_COLOR_F3, EDITN_COLOR_F4, EDITN_COLOR_HTML, EDITN_COLOR_NTRN,
    EDITN_COLOR_MTCH, EDITN_COLOR_PTRN, EDITN_COLOR_FUZY, EDITN_COLOR_MTRN, EDITN_COLOR_STAY, EDITN_COLOR_LARN,
    EDITN_COLOR_AUTO, EDITN_COLOR_EDBK1, EDITN_COLOR_EDBK2, EDITN_COLOR_SCHR, EDITN_COLOR_DFWD, EDITN_COLOR_COUNT
};

struct DeditNSettings {
    LOGFONT japanese{};
    LOGFONT european{};
    int condenseLines = 0;
    COLORREF colors[EDITN_COLOR_COUNT] = {};
    int textRendering = 0;
    // DispAttr, DispNum, ZeroFormat, RuledLine, DispBookmark.
    int editor[5] = {1, 1, 0, 0, 0};
    // The active dictionaries of the frame's document, in list order.
    std::vector<DeditNDictColor> dicts;
};

// Reads the settings; the dictionaries are those of the document parameters of
// `frame`, or of the current document window when frame is null.
void EditNReadSettings(const CdataAppParam& param, CWnd* frame, DeditNSettings* out);
