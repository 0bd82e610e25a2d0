// Counts of a bulk registration into the translation memory, shared by the
// registration dialog and the command that runs it.
#pragma once

#include <cstdint>

// Scopes of a bulk registration, as bits of the offered set.
enum { TRM_SCOPE_CARET = 1, TRM_SCOPE_SELECTION = 2, TRM_SCOPE_ALL = 4 };

struct DtrmCollectStat {
    // Per scope (caret, selection, all): unlocked, translation-locked,
    // user-locked and bookmarked sentences with both sides non-empty.
    int32_t nCaretUnlocked, nCaretTransLocked, nCaretUserLocked, nCaretBookmarked;
    int32_t nSelUnlocked, nSelTransLocked, nSelUserLocked, nSelBookmarked;
    int32_t nAllUnlocked, nAllTransLocked, nAllUserLocked, nAllBookmarked;
    int32_t nMatched, nRegistered, nFailed, nSkipped, nEmpty, nCancelled;
    uint64_t qwCaretMask, qwSelMask, qwAllMask;

    void Reset() { *this = DtrmCollectStat{}; }
};
