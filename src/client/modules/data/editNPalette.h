// The colour table of one document: text, background and mark colours, the
// attribute colour slots of the dictionaries, and the numbered pens and brushes.
#pragma once

#include "platform/dc.h"
#include "platform/wintypes.h"

#include <array>

class CmsgApi;

constexpr int EDITN_ATTR_SLOTS = 118;
constexpr int EDITN_ATTR_FIRST = 10;      // text index of slot 0
constexpr WORD EDITN_SLOT_ASSIGNED = 0x1000;
// The code table saved with a document has one word past the slots in use.
constexpr int EDITN_CODE_TABLE = EDITN_ATTR_SLOTS + 1;
constexpr int EDITN_LINE_MARK = 5;       // the mark colour that is the line colour

class CeditNPalette {
public:
    CeditNPalette();
    ~CeditNPalette();

    short Init();
    COLORREF GetColor(int index) const;
    COLORREF GetBackColor(int index) const;
    COLORREF GetMarkColor(int index) const;
    // byCode: give attribute code `index` a slot; else set text colour `index`.
    short SetColor(int byCode, int index, COLORREF colour);
    void SetLineColor(COLORREF colour);
    // Any of the 154 entries, backgrounds and marks included.
    void SetEntry(int index, COLORREF colour);
    COLORREF GetEntry(int index) const;
    void ResetAttrColors(int freeCodes);
    // Slot holding an attribute code, -1 when none does.
    int FindSlot(int code) const;
    WORD GetSlotCode(int slot) const { return m_codes[slot]; }
    // The slots' codes as the pair file stores them: EDITN_CODE_TABLE words.
    WORD* GetCodeTable() { return m_codes.data(); }
    // The message object that SetColor's refusal goes through.
    void SetMsgApi(CmsgApi* msg) { m_pMsgApi = msg; }

    CPen* Pen(int n) { return n >= 0 && n < 20 ? &m_pens[n] : nullptr; }
    CBrush* Brush(int n) { return n >= 20 && n < 40 ? &m_brushes[n - 20] : nullptr; }
    short m_nGreyLevels = 1;

private:
    std::array<COLORREF, 154> m_colors{};
    std::array<CPen, 20> m_pens;
    std::array<CBrush, 20> m_brushes;
    std::array<WORD, EDITN_CODE_TABLE> m_codes{};
    CmsgApi* m_pMsgApi = nullptr;
};

// Fills the dictionary colours of a document's active list into the palette:
// identifier 1 sets text colour 1, every other identifier its attribute slot.
// When the slots run out the table is reset with its codes freed and filled
// again once; identifiers that still find no slot keep the default text
// colour, so the colouring always ends.
struct DeditNDictColor {
    int id;
    COLORREF colour;
};
int ApplyDictionaryColors(CeditNPalette& palette, const DeditNDictColor* dicts, int count, CmsgApi* msg,
                          HWND owner);
