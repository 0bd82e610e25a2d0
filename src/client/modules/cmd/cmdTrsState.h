// The translation run's per-window completion ids.
#pragma once

#include "platform/wintypes.h"

class CcmdTrsState {
public:
    // The first free completion id of the direction (36023-36027 EJ,
    // 36028-36032 JE); 0 when all five are taken or the direction is neither.
    static UINT FindFreeCommandId(int direction);
    // Marks an id as used by a running window, or free again.
    static void TakeCommandId(UINT id);
    static void ReleaseCommandId(UINT id);
    // Application exit: every run state goes.
    static void DeleteAllStates();
};
