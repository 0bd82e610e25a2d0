// Completion command ids of translation runs: five per direction, taken, released and cleared.
#include "cmdTrsState.h"

#include <gtest/gtest.h>

TEST(CmdTrsState, FreeIdsRunPerDirectionUntilAllFiveAreTaken)
{
    CcmdTrsState::DeleteAllStates();
    EXPECT_EQ(36023u, CcmdTrsState::FindFreeCommandId(0));
    EXPECT_EQ(36028u, CcmdTrsState::FindFreeCommandId(1));
    for (UINT id = 36023; id <= 36027; ++id) {
        EXPECT_EQ(id, CcmdTrsState::FindFreeCommandId(0));
        CcmdTrsState::TakeCommandId(id);
    }
    EXPECT_EQ(0u, CcmdTrsState::FindFreeCommandId(0));
    EXPECT_EQ(36028u, CcmdTrsState::FindFreeCommandId(1));  // JE untouched
    CcmdTrsState::ReleaseCommandId(36025);
    EXPECT_EQ(36025u, CcmdTrsState::FindFreeCommandId(0));
    CcmdTrsState::DeleteAllStates();
    EXPECT_EQ(36023u, CcmdTrsState::FindFreeCommandId(0));
}

TEST(CmdTrsState, OtherDirectionsAndIdsAreRefused)
{
    CcmdTrsState::DeleteAllStates();
    EXPECT_EQ(0u, CcmdTrsState::FindFreeCommandId(2));
    EXPECT_EQ(0u, CcmdTrsState::FindFreeCommandId(-1));
    CcmdTrsState::TakeCommandId(36033);  // outside the range: ignored
    CcmdTrsState::TakeCommandId(36022);
    EXPECT_EQ(36023u, CcmdTrsState::FindFreeCommandId(0));
    EXPECT_EQ(36028u, CcmdTrsState::FindFreeCommandId(1));
}
