// A run of Japanese text is one token even where the scanner's input refill
// cuts it: a bullet at the run's end stays inside the run.
#include "segTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(JapaneseRuns, ARunCutByTheRefillStaysWhole)
{
    // Converted from UTF-8 at the use. In tagged text a line break checks no
    // line start, so the second line is not read ahead as a whole; after the
    // list marker a bullet read on its own before a line break would end the
    // sentence and become a marker.
    const std::string head = J("１．項目\n");
    const std::string bullet = J("・");
    const std::string tail = bullet + J("\n次の文です。\n");
    const std::string kana = J("あ");
    // The first refill ends at 8192 bytes: let that edge fall around the bullet.
    for (int pad = 0; pad < 4; ++pad) {
        std::string text = head + std::string(static_cast<size_t>(pad), '\xb1');  // half-width kana
        while (text.size() + kana.size() <= 8192 - 1)
            text += kana;
        const size_t bulletAt = text.size();
        text += tail;

        CSegmentMgr_J mgr;
        mgr.SetOptions(SEGOPT_DROP_NEGATIVE | SEGOPT_TAGGED);
        const auto segs = sentencesOf(segmentsOf(mgr, text));
        // The marker, then one sentence from the item to the last line break.
        const std::string marker = J("１．");
        ASSERT_EQ(segs.size(), 2u) << "bullet at " << bulletAt;
        EXPECT_EQ(segs[0].text, marker);
        EXPECT_EQ(segs[1].text, text.substr(marker.size(), text.size() - 1 - marker.size())) << "bullet at " << bulletAt;
    }
}

}  // namespace
