// The instance's block lists: records kept in order across their blocks.
#include "sgmlInstance.h"

#include <gtest/gtest.h>

namespace {

// Each record holds its index: reading them back by index and in order
// shows where a block ends and the next begins, also after a clear.
TEST(SgmlBlockList, RecordsKeepTheirPlacesAcrossBlocksAndAfterAClear)
{
    constexpr size_t per = CSgmlBlockList<CSgmlPos>::kPerBlock;
    const size_t counts[] = {0, 1, per - 1, per, per + 1, 2 * per + 3};
    CSgmlBlockList<CSgmlPos> list;
    for (int round = 0; round < 2; ++round) {
        for (const size_t count : counts) {
            list.clear();
            for (size_t i = 0; i < count; ++i) {
                CSgmlPos& pos = list.emplace_back();
                EXPECT_EQ(pos.offset, 0u);
                pos.offset = uint32_t(i);
            }
            ASSERT_EQ(list.size(), count);
            for (const size_t i : {size_t(0), per - 1, per, 2 * per, count - 1}) {
                if (i < count) {
                    EXPECT_EQ(list[i].offset, i) << count << " records, index " << i;
                }
            }
            size_t next = 0;
            for (const CSgmlPos& pos : list)
                if (pos.offset == next)
                    ++next;
            EXPECT_EQ(next, count) << count << " records in order";
        }
    }
}

}  // namespace
