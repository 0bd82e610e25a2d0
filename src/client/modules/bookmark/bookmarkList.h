// The published list of bookmarked sentences and what is asked of it: next and
// previous with wrap-around, the 10000 limit, and the pass that rebuilds it
// from a snapshot of the model's masks.
#pragma once

#include "client/modules/data/dataNBase.h"
#include "platform/wintypes.h"

#include <atomic>
#include <utility>
#include <vector>

constexpr int BOOKMARK_LIMIT = 10000;

// The next bookmark after nSentence (bForward) or the last one before it;
// past either end the list wraps. -1 when the list is empty.
int BookmarkGetNext(const std::vector<int>& list, int nSentence, BOOL bForward);
// Whether bookmarking nFirst..nLast would take the list past the limit.
BOOL BookmarkIsOverLimit(const std::vector<int>& list, int nFirst, int nLast);

// What one pass of the worker found.
struct DbookmarkPass {
    enum Outcome {
        kAborted,  // stopped: nothing is published
        kNothing,  // done, the list and its rows stand as they were
        kRows,     // done: the rows of `sentences` take their texts again
        kFull,     // done: `list` is every bookmark; the rows follow it
    };
    Outcome outcome = kAborted;
    std::vector<int> list;       // the list to publish (kRows: the old one)
    std::vector<int> sentences;  // kRows: the sentences whose rows are written
};

// One pass over the snapshot for the category: with first and last both not
// -1 (first <= last) and a list, the sentences of that range are looked up in
// it (a single sentence that is not bookmarked changes nothing; a range that
// is not wholly bookmarked falls back to a whole pass); otherwise every
// sentence of the snapshot is checked. `running` is read before each step, so
// that a stop takes effect at once.
DbookmarkPass BookmarkRunPass(const DdataBookmarkSnapshot& snap, unsigned category, const std::vector<int>& list,
                              int first, int last, const std::atomic<BOOL>& running);
