// The progress dialog of long operations: its bar follows the position over
// ranges wider than the bar's own, the count text beside it.
#include "findCancelDlg.h"

#include "platform/commonctrls.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

TEST(CancelDialog, TheBarShowsThePositionInThousandthsOfAnyRange)
{
    struct Case {
        int low, high, pos, bar;
    };
    // The fraction is cut, not rounded: 9999 of 10000 is 999.9 and gives 999. The low end is
    // subtracted first, so 2 in 1..3 gives 500. Positions outside the range stop at 0 or 1000, and
    // an empty range gives 0.
    const Case cases[] = {
        {0, 10000, 9999, 999},   {0, 100000, 50000, 500}, {1, 3, 2, 500},
        {0, 10, 12, 1000},       {5, 10, 2, 0},           {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CfindCancelDlg::BarPosition(c.low, c.high, c.pos), c.bar)
            << c.low << ".." << c.high << " at " << c.pos;
}

TEST(CancelDialog, ShownItsBarAndCountFollowTheOperation)
{
    CfindCancelDlg dlg;
    dlg.SetMessage("Progress", TRUE);
    ASSERT_TRUE(dlg.Create());
    dlg.SetRange(0, 10000);
    dlg.SetPos(9999);
    auto* bar = dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(6343));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPos(), 999);
    CString count;
    dlg.GetDlgItem(6342)->GetWindowText(count);
    // rfind from position 0 can match only at the start, so more text may follow the count.
    EXPECT_EQ(std::string(count.GetString()).rfind("9999/10000", 0), 0u) << count.GetString();
    // SendMessage returns after the handler has run, so both results can be checked at once.
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg.m_bCancelled);
    EXPECT_FALSE(dlg.IsWindowVisible());
}

}  // namespace
