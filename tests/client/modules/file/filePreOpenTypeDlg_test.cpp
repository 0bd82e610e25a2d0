// The pre-open dialog: the direction and encoding a user picks, and what it preselects.
#include "filePreOpenTypeDlg.h"

#include "dataMLang.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

// encodingIndex is a position in the encoding combo, while expectCodePage is the code page that
// position must yield.
struct Answer {
    const char* name;
    int direction;       // radio to click
    int encodingIndex;   // entry to select
    int expectDirection;
    int expectCodePage;
    bool expectEightBit;
};

class PreOpenTypeDlg : public ::testing::TestWithParam<Answer> {
protected:
    // Runs even when an ASSERT leaves the test early. The handler refers to locals of the test
    // body and must not remain installed after them.
    void TearDown() override { platform::setModalHandler({}); }
};

}  // namespace

TEST_P(PreOpenTypeDlg, OkTakesTheChosenDirectionAndEncoding)
{
    const Answer a = GetParam();
    platform::setModalHandler([&](CDialog& d) {
        SendMessageA(GetDlgItem(d.m_hWnd, a.direction == 1 ? IDC_PRE_OPEN_DIR_JE : IDC_PRE_OPEN_DIR_EJ), BM_CLICK, 0, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE under Win32 rules, so the dialog has to take the
        // encoding from the combo itself on OK.
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_PRE_OPEN_ENCODING), CB_SETCURSEL, a.encodingIndex, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    // Starts at direction 0 and code page 932. EjShiftJis therefore confirms the starting values,
    // while JeUtf8 has to change both, to 1 and 65001.
    CfilePreOpenTypeDlg dlg(TRUE, 0, 932);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(a.expectDirection, dlg.m_nDirection);
    EXPECT_EQ(a.expectCodePage, dlg.m_nCodePage);
    EXPECT_EQ(a.expectEightBit, dlg.m_bEightBitConv != FALSE);
    // No filter source or script offer was set, so an OK must leave these empty.
    EXPECT_TRUE(dlg.GetFilterPath().IsEmpty());
    EXPECT_TRUE(dlg.GetScriptPath().IsEmpty());
    EXPECT_FALSE(dlg.IsExtractDefword());
}

// Entries 0, 1 and 4 stand for 20127, 932 and 65001. The eight-bit flag needs both parts: entry 0
// sets it with direction 0 but not with direction 1.
INSTANTIATE_TEST_SUITE_P(Answers, PreOpenTypeDlg,
                         ::testing::Values(Answer{"EjShiftJis", 0, 1, 0, 932, false},
                                           Answer{"EjAsciiIsEightBit", 0, 0, 0, 20127, true},
                                           Answer{"JeAsciiIsNot", 1, 0, 1, 20127, false},
                                           Answer{"JeUtf8", 1, 4, 1, 65001, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreOpenTypeDlgInit, PreselectsTheGivenCodePageAndLocksTheDirection)
{
    // Both locals start with values the checks below would reject, so a handler that never ran
    // cannot pass unnoticed.
    int selected = -1;
    BOOL ejEnabled = TRUE;
    platform::setModalHandler([&](CDialog& d) {
        selected = static_cast<int>(SendMessageA(GetDlgItem(d.m_hWnd, IDC_PRE_OPEN_ENCODING), CB_GETCURSEL, 0, 0));
        ejEnabled = IsWindowEnabled(GetDlgItem(d.m_hWnd, IDC_PRE_OPEN_DIR_EJ));
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    // The first argument is FALSE here, unlike in the tests that choose a direction, and the EJ
    // radio is then found disabled.
    CfilePreOpenTypeDlg dlg(FALSE, 1, 65001);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    platform::setModalHandler({});
    // Turns the index back into a code page, so this check does not depend on where the encoding
    // stands in the list.
    EXPECT_EQ(65001, GetCodePageAt(selected));
    EXPECT_FALSE(ejEnabled);
    EXPECT_EQ(1, dlg.m_nDirection);  // cancel keeps the caller's values
    EXPECT_EQ(65001, dlg.m_nCodePage);
}

// The script combo offers the caller's input scripts; OK hands back the
// chosen one with the filter script, unless the file's kind takes no
// filters, when the combos are greyed and nothing comes back.
TEST(PreOpenTypeDlgScripts, TheChosenScriptComesBackWhenTheKindTakesFilters)
{
    DfileScriptOffer offer;
    offer.scripts = {{"Shape", "/s/shape.js"}, {"Translate", "/s/translate “all”.js"}};
    offer.filterScript = "/s/filter.js";
    for (const BOOL filters : {TRUE, FALSE}) {
        SCOPED_TRACE(filters);
        int count = -1;
        // Starts as the opposite of the expected value, so only the handler can make it right.
        BOOL enabled = !filters;
        platform::setModalHandler([&](CDialog& d) {
            HWND scripts = GetDlgItem(d.m_hWnd, IDC_PRE_OPEN_SCRIPT);
            count = static_cast<int>(SendMessageA(scripts, CB_GETCOUNT, 0, 0));
            enabled = IsWindowEnabled(scripts);
            // Entry 0 is the choice of no script, so 2 is "Translate". It is selected even when
            // the combo is greyed: the empty result then shows that the dialog ignores the
            // selection, not that nothing was selected.
            SendMessageA(scripts, CB_SETCURSEL, 2, 0);
            SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
        });
        CfilePreOpenTypeDlg dlg(TRUE, 0, 932);
        // Set before DoModal, like the filter source, because the combos are filled and greyed by
        // the time the handler sees them.
        dlg.m_bFilterEnable = filters;
        dlg.SetFilterSource(nullptr, offer);
        ASSERT_EQ(IDOK, dlg.DoModal());
        platform::setModalHandler({});
        // Three in both passes: a greyed combo is still filled.
        EXPECT_EQ(3, count);
        EXPECT_EQ(filters, enabled);
        EXPECT_EQ(filters ? "/s/translate “all”.js" : "", dlg.GetScriptPath().str());
        // The filter script comes back through GetFilterLabel, while GetFilterPath stays empty
        // because the filter source is null.
        EXPECT_EQ(filters ? "/s/filter.js" : "", dlg.GetFilterLabel().str());
        EXPECT_TRUE(dlg.GetFilterPath().IsEmpty());
    }
}
