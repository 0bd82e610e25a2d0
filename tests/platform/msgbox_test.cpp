// Message boxes in the non-interactive mode: the bounded record.
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <string>

TEST(MsgBoxTest, RecordKeepsOnlyTheLatestBoxes)
{
    platform::setInteractive(false);
    // Boxes recorded earlier in this process would otherwise count towards the limit.
    platform::clearRecordedBoxes();
    // Ten more than the record holds: boxes 0 to 9 must drop out, which leaves box 10 as the
    // oldest.
    const size_t shown = platform::kBoxRecordLimit + 10;
    for (size_t i = 0; i < shown; ++i)
        MessageBoxA(nullptr, ("box " + std::to_string(i)).c_str(), "caption", MB_OK);
    const auto records = platform::recordedBoxes();
    ASSERT_EQ(records.size(), platform::kBoxRecordLimit);
    EXPECT_EQ(records.front().text, "box 10");
    EXPECT_EQ(records.back().text, "box " + std::to_string(shown - 1));
    platform::clearRecordedBoxes();
}
