// How a pane takes the application's display settings: fonts and line height
// on each canvas, colours on the shared palette, switches on each display.
#include "editNEditBase.h"

#include "platform/gdi.h"

namespace {

// Palette entries the colour keys write directly (backgrounds and marks
// beyond the 128 text colours).
struct DirectEntry {
    int key;
    int index;
};
constexpr DirectEntry kDirect[] = {
    {EDITN_COLOR_F1, 129},    {EDITN_COLOR_F2, 130},    {EDITN_COLOR_F3, 131},   {EDITN_COLOR_F4, 132},
    {EDITN_COLOR_NTRN, 138},  {EDITN_COLOR_MTCH, 140},  {EDITN_COLOR_PTRN, 141}, {EDITN_COLOR_FUZY, 142},
    {EDITN_COLOR_FUZY, 7},    {EDITN_COLOR_MTRN, 139},  {EDITN_COLOR_EDBK1, 152}, {EDITN_COLOR_EDBK2, 153},
};

void takeFonts(CeditNEditBase* pane, const DeditNSettings& s)
{
    if (CeditNCanvas* canvas = pane->GetCanvas()) {
        canvas->SetCondenseLines(s.condenseLines);
        canvas->SetFonts(&s.japanese, &s.european);
    }
    if (CeditNDispPair* display = pane->GetDisplay())
        display->m_nTextRendering = s.textRendering;
    // The visible line count follows the new line height.
    pane->SetPaneRect(0, 0, pane->m_nTextWidth + GetSystemMetrics(SM_CXVSCROLL), pane->m_nHeight, 0);
}

void takeSwitches(CeditNEditBase* pane, const DeditNSettings& s)
{
    CeditNDispPair* display = pane->GetDisplay();
    if (!display)
        return;
    const int option[5] = {EDITN_OPT_ATTR, EDITN_OPT_NUMBER, EDITN_OPT_ZERO, EDITN_OPT_RULED, EDITN_OPT_BOOKMARK};
    for (int i = 0; i < 5; ++i)
        display->SetMetric(option[i], s.editor[i]);
    display->Layout(FALSE);
}

}  // namespace

void CeditNEditBase::ApplyDisplay(const DeditNSettings& s, HWND owner)
{
    if (m_pPartner && m_nLeading == 1)
        takeFonts(m_pPartner, s);
    takeFonts(this, s);
    if (!m_pPalette)
        return;
    CeditNPalette& p = *m_pPalette;
    for (const DirectEntry& e : kDirect)
        p.SetEntry(e.index, s.colors[e.key]);
    p.SetColor(0, 3, s.colors[EDITN_COLOR_HTML]);
    // Text colours 2 and 9 reset the attribute colours, so the dictionary
    // colours come after them.
    p.SetColor(0, 0, s.colors[EDITN_COLOR_STAY]);
    p.SetColor(0, 2, s.colors[EDITN_COLOR_LARN]);
    p.SetColor(0, 9, s.colors[EDITN_COLOR_LARN]);
    p.SetLineColor(s.colors[EDITN_COLOR_SCHR]);
    p.SetColor(0, 8, s.colors[EDITN_COLOR_DFWD]);
    ApplyDictionaryColors(p, s.dicts.data(), int(s.dicts.size()), GetMsgApi(), owner);
    // Colour 127 is also the last attribute slot, which every reset above
    // paints over: the automatic-selection colour is set last, unless a
    // dictionary holds that slot.
    constexpr int kAuto = 127, kAutoSlot = kAuto - EDITN_ATTR_FIRST;
    if (!(p.GetSlotCode(kAutoSlot) & EDITN_SLOT_ASSIGNED))
        p.SetColor(0, kAuto, s.colors[EDITN_COLOR_AUTO]);
}

void CeditNEditBase::ApplyEditorSwitches(const DeditNSettings& s)
{
    takeSwitches(this, s);
    if (m_pPartner)
        takeSwitches(m_pPartner, s);
}
