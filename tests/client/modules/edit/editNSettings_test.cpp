// The application's display settings applied to a pane: fonts change the
// canvas metrics, colour keys reach the palette, switches change the layout.
#include "editTestPane.h"

#include "dataAppParam.h"
#include "dataDocParamEJ.h"

#include <cstring>

namespace {

// The struct starts zeroed and strncpy copies at most one byte less than the array holds, so a
// face name that is too long is cut but still ends in a null. A negative height asks for character
// height, not cell height.
LOGFONT font(const char* face, int height, BYTE charset)
{
    LOGFONT f{};
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = charset;
    std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
    return f;
}

class SettingsTest : public PaneTest {
protected:
    void SetUp() override
    {
        // The base must run first: it creates the pane and model that add() and the settings call
        // below work on.
        PaneTest::SetUp();
        add({{"a cat", J("猫")}});
        param.m_font.m_lfJapanese = font("Noto Sans CJK JP", -12, SHIFTJIS_CHARSET);
        param.m_font.m_lfEuropean = font("Noto Sans CJK JP", -12, ANSI_CHARSET);
        // Applying once here gives the tests a baseline of -12 fonts, so later comparisons are
        // between two applied settings and not against the fixture's fixed 16-pixel lines.
        ASSERT_TRUE(param.ApplyDisplaySettings(pane.get()));
    }
    // Googletest builds a new fixture for each test, so changes made to these settings don't carry
    // over.
    CdataAppParam param;
};

TEST_F(SettingsTest, LargerFontsRaiseTheLineHeightAndLowerTheVisibleLines)
{
    CeditNCanvas* canvas = pane->GetCanvas();
    const int height = canvas->GetLineHeight(), lines = pane->m_nVisibleLines;
    // Both fonts double, so the outcome doesn't depend on which one sets the line height. The pane
    // keeps its size, so taller lines leave room for fewer.
    param.m_font.m_lfJapanese.lfHeight = param.m_font.m_lfEuropean.lfHeight = -24;
    ASSERT_TRUE(param.ApplyDisplaySettings(pane.get()));
    EXPECT_EQ(canvas->GetLogFont(0).lfHeight, -24);
    EXPECT_GT(canvas->GetLineHeight(), height);
    EXPECT_LT(pane->m_nVisibleLines, lines);
    EXPECT_FALSE(pane->m_wFlags & EDITN_FLAG_FROZEN);
}

TEST_F(SettingsTest, CondensedLinesAreLowerThanFullOnes)
{
    param.m_font.m_nCondenseLines = 0;
    param.ApplyDisplaySettings(pane.get());
    const int full = pane->GetCanvas()->GetLineHeight();
    // Only this switch differs between the two measurements; the fonts stay as SetUp left them.
    param.m_font.m_nCondenseLines = 1;
    param.ApplyDisplaySettings(pane.get());
    EXPECT_LE(pane->GetCanvas()->GetLineHeight(), full);
}

TEST_F(SettingsTest, ColourKeysReachTheirPaletteEntries)
{
    struct Case {
        int key;
        int entry;
    };
    // A key may feed more than one entry: APPCOLOR_FUZY must reach 142 and 7, APPCOLOR_LARN 2 and
    // 9, so each has two rows.
    const Case cases[] = {{APPCOLOR_F1, 129},    {APPCOLOR_F4, 132},    {APPCOLOR_HTML, 3},   {APPCOLOR_NTRN, 138},
                          {APPCOLOR_MTRN, 139},  {APPCOLOR_MTCH, 140},  {APPCOLOR_FUZY, 142}, {APPCOLOR_FUZY, 7},
                          {APPCOLOR_EDBK1, 152}, {APPCOLOR_EDBK2, 153}, {APPCOLOR_STAY, 0},   {APPCOLOR_LARN, 2},
                          {APPCOLOR_LARN, 9},    {APPCOLOR_AUTO, 127},  {APPCOLOR_DFWD, 8},   {APPCOLOR_SCHR, 143}};
    // The red part differs for each key (key 0 gives 10, key 1 gives 11), so an entry filled from
    // the wrong key fails.
    for (int k = 0; k < APPCOLOR_COUNT; ++k)
        param.m_font.m_color[k] = RGB(10 + k, 20, 30);
    ASSERT_TRUE(param.ApplyDisplaySettings(pane.get()));
    CeditNPalette* palette = pane->GetPalette();
    for (const Case& c : cases)
        EXPECT_EQ(palette->GetEntry(c.entry), param.m_font.m_color[c.key]) << "entry " << c.entry;
    // The attribute colours start again from colour 0.
    EXPECT_EQ(palette->GetColor(EDITN_ATTR_FIRST), param.m_font.m_color[APPCOLOR_STAY]);
}

TEST_F(SettingsTest, DictionaryColoursOfThePaneDocumentFillTheSlots)
{
    CWnd frameWindow;
    CWnd* frame = &frameWindow;
    auto* doc = new CdataDocParamEJ(&param, nullptr);
    CengineAccessDataDict d;
    d.SetID(1);
    d.SetColor(RGB(1, 2, 3));
    doc->m_dictInfo.m_dictList.Add(d);
    d.SetID(300);
    d.SetColor(RGB(4, 5, 6));
    doc->m_dictInfo.m_dictList.Add(d);
    param.SetDocParam(frame, doc);
    // The settings are registered under this frame, so the pane must carry the same pointer before
    // they are applied.
    pane->m_pFrame = frame;
    ASSERT_TRUE(param.ApplyDisplaySettings(pane.get()));
    // The frame is a local that dies before TearDown destroys the pane, so the pointer is cleared
    // here.
    pane->m_pFrame = nullptr;
    CeditNPalette* palette = pane->GetPalette();
    EXPECT_EQ(palette->GetColor(1), RGB(1, 2, 3));
    // A negative slot would make the next line read below EDITN_ATTR_FIRST, hence the ASSERT.
    ASSERT_GE(palette->FindSlot(300), 0);
    EXPECT_EQ(palette->GetColor(EDITN_ATTR_FIRST + palette->FindSlot(300)), RGB(4, 5, 6));
}

TEST_F(SettingsTest, EditorSwitchesChangeTheColumns)
{
    const int withNumbers = display->GetSourceLeft();
    param.m_editor.m_nDispNum = 0;
    param.m_editor.m_nDispBookmark = 1;
    param.m_editor.m_nZeroFormat = 1;
    param.m_editor.m_nRuledLine = 1;
    ASSERT_TRUE(param.ApplyEditorSettings(pane.get()));
    EXPECT_EQ(display->GetMetric(EDITN_OPT_NUMBER), 0);
    EXPECT_EQ(display->GetMetric(EDITN_OPT_BOOKMARK), 1);
    EXPECT_EQ(display->GetMetric(EDITN_OPT_ZERO), 1);
    EXPECT_EQ(display->GetMetric(EDITN_OPT_RULED), 1);
    EXPECT_GT(display->GetMetric(EDITN_M_BOOKMARK), 0);
    EXPECT_NE(display->GetSourceLeft(), withNumbers);
    EXPECT_FALSE(pane->m_wFlags & EDITN_FLAG_FROZEN);
}

TEST_F(SettingsTest, TextRenderingChoosesTheDrawingMethod)
{
    // Going to 1 and then back to 0 shows that the value follows the setting both ways, whatever
    // it was at the start.
    param.m_nTextRenderingType = 1;
    param.ApplyDisplaySettings(pane.get());
    EXPECT_EQ(display->m_nTextRendering, 1);
    param.m_nTextRenderingType = 0;
    param.ApplyDisplaySettings(pane.get());
    EXPECT_EQ(display->m_nTextRendering, 0);
}

TEST(SettingsNoPane, ApplyingToNoPaneFails)
{
    CdataAppParam param;
    EXPECT_FALSE(param.ApplyDisplaySettings(nullptr));
    EXPECT_FALSE(param.ApplyEditorSettings(nullptr));
}

}  // namespace
