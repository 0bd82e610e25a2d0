// The document's colour table and its attribute colour slots.
#include "editNPalette.h"

#include "platform/gdi.h"
#include "libs/mrmsg/msgApi.h"

namespace {

// Keeps the 154 colours in one flat array and hands them out by kind: text from 0, backgrounds
// from kBack, marks from kMark. Text entries 10 to 127 double as attribute slots, and m_codes
// records which attribute code holds each slot. Init fills the table and creates the pens and
// brushes; ApplyDictionaryColors then spreads dictionary colours over the slots through SetColor
// and ResetAttrColors.
constexpr int kBack = 128;
// The ten backgrounds take 128 to 137, so the sixteen marks run from 138 to 153, the last entry of
// the table.
constexpr int kMark = 138;
constexpr int kMsgSlotsFull = 40325;

}  // namespace

CeditNPalette::CeditNPalette() = default;

CeditNPalette::~CeditNPalette()
{
    for (auto& b : m_brushes)
        b.DeleteObject();
    for (auto& p : m_pens)
        p.DeleteObject();
}

short CeditNPalette::Init()
{
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF hiText = GetSysColor(COLOR_HIGHLIGHTTEXT), hi = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), dark = GetSysColor(COLOR_3DDKSHADOW);
    // This blackens the slot colours as well but leaves m_codes alone, so after a repeated Init
    // the slots keep their codes and need their colours set again.
    m_colors.fill(RGB(0, 0, 0));
    m_colors[0] = RGB(0, 0, 255);
    m_colors[1] = text;
    m_colors[2] = m_colors[9] = RGB(128, 0, 0);
    m_colors[3] = m_colors[7] = RGB(255, 0, 0);
    m_colors[4] = grey;
    m_colors[5] = RGB(255, 255, 255);
    m_colors[6] = hiText;
    m_colors[127] = RGB(0, 128, 128);
    const COLORREF back[10] = {window, RGB(255, 255, 128), RGB(128, 255, 128), RGB(128, 255, 255), RGB(0, 128, 255),
                               GetSysColor(COLOR_3DLIGHT), text, hi, RGB(240, 240, 240), RGB(160, 160, 160)};
    for (int i = 0; i < 10; ++i)
        m_colors[kBack + i] = back[i];
    // Mark 5 is only a placeholder here, since SetLineColor writes the line colour over it at the
    // end of Init.
    const COLORREF mark[16] = {RGB(0, 0, 0),   RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(128, 0, 255),
                               RGB(255, 0, 0), 0,                  GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_MENU),
                               window,         text,               RGB(0, 128, 255),   RGB(255, 0, 128),
                               RGB(128, 255, 255), RGB(255, 192, 255), window,         window};
    for (int i = 0; i < 16; ++i)
        m_colors[kMark + i] = mark[i];

    const COLORREF pens[20] = {0, hiText, window, RGB(0, 0, 128), RGB(255, 255, 255), dark, grey,
                               RGB(60, 60, 60), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
                               RGB(100, 100, 200), RGB(200, 0, 0), RGB(0, 0, 200), RGB(200, 200, 0), RGB(0, 200, 0),
                               RGB(100, 0, 200), RGB(0, 200, 200), RGB(120, 0, 0), RGB(10, 10, 10)};
    const COLORREF brushes[20] = {0, hiText, window, RGB(0, 0, 128), RGB(255, 255, 255), RGB(160, 160, 160),
                                  RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 240, 0), RGB(255, 0, 0),
                                  RGB(0, 0, 0), RGB(225, 225, 255), RGB(250, 0, 0), RGB(0, 0, 240),
                                  RGB(250, 250, 0), RGB(0, 240, 0), RGB(120, 0, 240), RGB(0, 240, 240),
                                  RGB(150, 0, 0), RGB(20, 20, 20)};
    // Starts at 1 because pen 0 and brush 0 are made by SetLineColor. Deleting before creating
    // lets Init run again on objects that already exist.
    for (int i = 1; i < 20; ++i) {
        m_pens[i].DeleteObject();
        m_pens[i].CreatePen(PS_SOLID, 1, pens[i]);
        m_brushes[i].DeleteObject();
        m_brushes[i].CreateSolidBrush(brushes[i]);
    }
    SetLineColor(m_nGreyLevels == 1 ? RGB(192, 192, 192) : RGB(128, 128, 128));
    return 0;
}

COLORREF CeditNPalette::GetColor(int index) const
{
    // A refused index gives 0, which a caller cannot tell from a stored black.
    return (index & 0x8000) || index < 0 || index >= 128 ? 0 : m_colors[index];
}

COLORREF CeditNPalette::GetBackColor(int index) const
{
    return (index & 0x8000) || index < 0 || index >= 10 ? 0 : m_colors[kBack + index];
}

COLORREF CeditNPalette::GetMarkColor(int index) const
{
    return (index & 0x8000) || index < 0 || index >= 16 ? 0 : m_colors[kMark + index];
}

// Returns 1 when the colour was stored, 0 when the index was refused and -1 when every slot is
// held by another code. Only the last is negative, which is what ApplyDictionaryColors tests for.
short CeditNPalette::SetColor(int byCode, int index, COLORREF colour)
{
    if (index & 0x8000) {
        if (m_pMsgApi)
            m_pMsgApi->Display(MSGSTYLE_STATUS_CLEAR, 0);
        return 0;
    }
    if (byCode) {
        for (int i = 0; i < EDITN_ATTR_SLOTS; ++i) {
            int code = m_codes[i] & ~EDITN_SLOT_ASSIGNED;
            // Takes the first slot that is free or already holds this code. Code 7 is stored as
            // 0x1007 and, after ResetAttrColors(0), as 7; both match here, so it gets its old slot
            // back.
            if (m_codes[i] == 0 || code == index) {
                m_codes[i] = static_cast<WORD>(index | EDITN_SLOT_ASSIGNED);
                m_colors[EDITN_ATTR_FIRST + i] = colour;
                return 1;
            }
        }
        return -1;
    }
    if (index < 0 || index >= 128)
        return 0;
    m_colors[index] = colour;
    // Changing text colour 2 or 9 also puts every slot back to colour 0, so dictionary colours
    // have to be applied again afterwards.
    if (index == 2 || index == 9)
        ResetAttrColors(0);
    return 1;
}

// A plain store without side effects: unlike SetColor it resets no slots, and unlike SetLineColor
// it does not remake pen 0 and brush 0 when entry 143 changes.
void CeditNPalette::SetEntry(int index, COLORREF colour)
{
    if (index >= 0 && index < int(m_colors.size()))
        m_colors[index] = colour;
}

COLORREF CeditNPalette::GetEntry(int index) const
{
    return index >= 0 && index < int(m_colors.size()) ? m_colors[index] : 0;
}

void CeditNPalette::SetLineColor(COLORREF colour)
{
    m_colors[kMark + EDITN_LINE_MARK] = colour;
    m_pens[0].DeleteObject();
    m_pens[0].CreatePen(PS_SOLID, 1, colour);
    m_brushes[0].DeleteObject();
    m_brushes[0].CreateSolidBrush(colour);
}

// With freeCodes 1 the slots become free for other codes; otherwise each code stays in its slot
// and only loses the assigned bit. Either way the slot colours fall back to text colour 0.
void CeditNPalette::ResetAttrColors(int freeCodes)
{
    for (int i = 0; i < EDITN_ATTR_SLOTS; ++i) {
        m_codes[i] = freeCodes == 1 ? 0 : static_cast<WORD>(m_codes[i] & ~EDITN_SLOT_ASSIGNED);
        m_colors[EDITN_ATTR_FIRST + i] = m_colors[0];
    }
}

int CeditNPalette::FindSlot(int code) const
{
    for (int i = 0; i < EDITN_ATTR_SLOTS; ++i)
        if (m_codes[i] && (m_codes[i] & ~EDITN_SLOT_ASSIGNED) == code)
            return i;
    return -1;
}

int ApplyDictionaryColors(CeditNPalette& palette, const DeditNDictColor* dicts, int count, CmsgApi* msg, HWND owner)
{
    palette.ResetAttrColors(0);
    bool restarted = false;
    for (int i = 0; i < count; ++i) {
        if (dicts[i].id == 1) {
            palette.SetColor(0, 1, dicts[i].colour);
            continue;
        }
        // A refused identifier returns 0 and passes as handled; only a full table goes on to the
        // restart.
        if (palette.SetColor(1, dicts[i].id, dicts[i].colour) >= 0)
            continue;
        if (restarted)
            continue;  // still full after a fresh start: this one keeps the default colour
        if (msg)
            msg->Display(owner, MSGSTYLE_BOX_ERROR, kMsgSlotsFull);
        // Codes left from earlier lists also occupy slots, so freeing them may make room for the
        // whole list. The loop's increment turns -1 into 0, and restarted limits this to one extra
        // pass.
        palette.ResetAttrColors(1);
        restarted = true;
        i = -1;
    }
    return restarted ? -1 : 0;
}
