// The registered messages: exact names, one number per name in every unit.
#include "utilRegMessages.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <set>
#include <string>
#include <vector>

// Checks that registered window messages have the same number wherever they are looked up. This
// function returns the numbers as another translation unit sees them, in a fixed order that
// messagesOfThisUnit has to follow. The tests compare both lists by index, register the names
// again at run time, and finally post a message by number to a window whose message map binds it.
// Numbers are handed out at run time, so the tests compare them and never expect a fixed value.
std::vector<UINT> messagesOfOtherUnit();

namespace {

struct Named {
    const char* name;
    UINT here;
};

// In the order of messagesOfOtherUnit.
std::vector<Named> messagesOfThisUnit()
{
    // Each name is also written out as text, so a variable registered under a misspelt name is
    // noticed. A new entry must take the same position here as in messagesOfOtherUnit.
    return {
        {"MV_BROADCAST_CLOSE_ALL_USER_DICT", MV_BROADCAST_CLOSE_ALL_USER_DICT},
        {"MV_BROADCAST_CLOSE_ALL_USER_TMDB", MV_BROADCAST_CLOSE_ALL_USER_TMDB},
        {"MV_BROADCAST_TRAN_SETUP_CHANGED", MV_BROADCAST_TRAN_SETUP_CHANGED},
        {"WM_EDIT_CHANGE_EQUIV_NOTIFY", WM_EDIT_CHANGE_EQUIV_NOTIFY},
        {"WM_EDIT_CHANGE_PARTS_NOTIFY", WM_EDIT_CHANGE_PARTS_NOTIFY},
        {"WM_OPT_CHANGE_TDIC_NOTIFY", WM_OPT_CHANGE_TDIC_NOTIFY},
        {"WM_OPT_REGIST_TDIC_NOTIFY", WM_OPT_REGIST_TDIC_NOTIFY},
        {"WM_TMEM_SEARCH_NOTIFY", WM_TMEM_SEARCH_NOTIFY},
        {"WM_YOUGO_CHANGE_LIVE_UPDATE_MODE_NOTYFY", WM_YOUGO_CHANGE_LIVE_UPDATE_MODE_NOTYFY},
        {"WM_YOUGO_UPDATE_DISP_NOTIFY", WM_YOUGO_UPDATE_DISP_NOTIFY},
        {"WM_YOUGO_HIGHLIGHT_NOTIFY", WM_YOUGO_HIGHLIGHT_NOTIFY},
        {"WM_YOUGO_REPLACE_NOTIFY", WM_YOUGO_REPLACE_NOTIFY},
        {"WM_SCRIPT_END_NOTIFY", WM_SCRIPT_END_NOTIFY},
        {"WM_CHANGE_ICON_TIMER_NOTIFY", WM_CHANGE_ICON_TIMER_NOTIFY},
        {"WM_UPDATE_DEFWORD_LIST_NOTIFY", WM_UPDATE_DEFWORD_LIST_NOTIFY},
        {"WM_DEFWORDEDITDLG_UPDATE_COMBOBOXES_NOTIFY", WM_DEFWORDEDITDLG_UPDATE_COMBOBOXES_NOTIFY},
        {"WM_BOOKMARK_PANE_UPDATE_LIST_NOTIFY", WM_BOOKMARK_PANE_UPDATE_LIST_NOTIFY},
        {"WM_CHANGE_STYLE_CATEGORY", WM_CHANGE_STYLE_CATEGORY},
        {"WM_SECTOOLBARWNDNOTIFY", WM_SECTOOLBARWNDNOTIFY},
    };
}

TEST(RegisteredMessages, EveryUnitAndEveryOutsideRegistrationAgrees)
{
    const auto here = messagesOfThisUnit();
    const auto other = messagesOfOtherUnit();
    // The loop indexes both lists with one counter, so a difference in length has to end the test
    // here.
    ASSERT_EQ(here.size(), other.size());
    std::set<UINT> distinct;
    for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_NE(0u, here[i].here) << here[i].name;
        // RegisterWindowMessage returns 0 on failure and otherwise a number from 0xC000 to 0xFFFF.
        EXPECT_GE(here[i].here, 0xC000u) << here[i].name;
        EXPECT_EQ(here[i].here, other[i]) << here[i].name;
        // An outside component registers the exact name at run time.
        EXPECT_EQ(here[i].here, RegisterWindowMessageA(here[i].name)) << here[i].name;
        distinct.insert(here[i].here);
    }
    // Two names sharing one number would collapse in the set and make it smaller than the list.
    EXPECT_EQ(here.size(), distinct.size());
}

TEST(RegisteredMessages, LiveUpdateNameKeepsItsSpelling)
{
    // "NOTYFY" is part of the contract: correcting the spelling would register a different
    // message, and components using the old name would no longer be heard.
    EXPECT_NE(WM_YOUGO_CHANGE_LIVE_UPDATE_MODE_NOTYFY,
              RegisterWindowMessageA("WM_YOUGO_CHANGE_LIVE_UPDATE_MODE_NOTIFY"));
}

// A window binds a registered message with the registered-message map entry.
class Receiver : public CWnd {
public:
    // Both fields start at 0, while the test posts non-zero values, so a handler that never ran is
    // noticed.
    WPARAM code = 0;
    LPARAM window = 0;

protected:
    afx_msg LRESULT OnTmemSearchNotify(WPARAM wParam, LPARAM lParam)
    {
        code = wParam;
        window = lParam;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// The number is known only at run time, so the entry for registered messages is needed; a plain
// ON_MESSAGE entry expects a constant.
BEGIN_MESSAGE_MAP(Receiver, CWnd)
    ON_REGISTERED_MESSAGE(WM_TMEM_SEARCH_NOTIFY, &Receiver::OnTmemSearchNotify)
END_MESSAGE_MAP()

TEST(RegisteredMessages, PostedByNumberFromAnotherUnitReachTheHandler)
{
    Receiver r;
    ASSERT_TRUE(r.Create(new QWidget));
    // Code 10 with search kind 4 in bits 8 to 15, as an outside component sends it.
    ASSERT_TRUE(PostMessageA(r.m_hWnd, messagesOfOtherUnit()[7], 10 | (4 << 8), reinterpret_cast<LPARAM>(r.m_hWnd)));
    // PostMessage only queues the message; the handler runs while the queue is pumped, so the
    // checks must come after this.
    platform::pumpMessages();
    EXPECT_EQ(static_cast<WPARAM>(10 | (4 << 8)), r.code);
    EXPECT_EQ(reinterpret_cast<LPARAM>(r.m_hWnd), r.window);
}

}  // namespace
