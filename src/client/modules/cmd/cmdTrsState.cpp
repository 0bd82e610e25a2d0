// The completion command ids of translation runs: which are free, taken and released.
#include "cmdTrsState.h"

#include <array>

namespace {
constexpr UINT kFirstId = 36023;
constexpr int kPerDirection = 5;
std::array<bool, 2 * kPerDirection> g_taken{};

int slotOf(UINT id)
{
    return id >= kFirstId && id < kFirstId + 2 * kPerDirection ? static_cast<int>(id - kFirstId) : -1;
}
}  // namespace

UINT CcmdTrsState::FindFreeCommandId(int direction)
{
    if (direction != 0 && direction != 1)
        return 0;
    for (int i = 0; i < kPerDirection; ++i)
        if (!g_taken[direction * kPerDirection + i])
            return kFirstId + direction * kPerDirection + i;
    return 0;
}

void CcmdTrsState::TakeCommandId(UINT id)
{
    if (const int slot = slotOf(id); slot >= 0)
        g_taken[slot] = true;
}

void CcmdTrsState::ReleaseCommandId(UINT id)
{
    if (const int slot = slotOf(id); slot >= 0)
        g_taken[slot] = false;
}

void CcmdTrsState::DeleteAllStates()
{
    g_taken.fill(false);
}
