// One bookmark category: its name and colour, as the settings and the
// sentence-pair model both hold them.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

struct DdataBookmarkCategory {
    CString m_strName;
    COLORREF m_crColor = 0;
};
