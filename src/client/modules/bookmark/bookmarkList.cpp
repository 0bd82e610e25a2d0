// Queries of the bookmark list and the worker's pass.
#include "bookmarkList.h"

#include <algorithm>

// Both directions binary-search, so the list must be in ascending order. With {3, 7, 9} and
// sentence 7, forward gives 9 and backward gives 3; forward from 9 wraps to 3. The sentence itself
// is never taken as its own neighbour unless the wrap leads back to it.
int BookmarkGetNext(const std::vector<int>& list, int nSentence, BOOL bForward)
{
    if (list.empty())
        return -1;
    if (bForward) {
        auto it = std::upper_bound(list.begin(), list.end(), nSentence);
        return it == list.end() ? list.front() : *it;
    }
    auto it = std::lower_bound(list.begin(), list.end(), nSentence);
    return it == list.begin() ? list.back() : *(it - 1);
}

BOOL BookmarkIsOverLimit(const std::vector<int>& list, int nFirst, int nLast)
{
    // Refusing a range longer than the limit first also bounds the loop below. The subtraction is
    // done in long long so that it cannot overflow int.
    if (static_cast<long long>(nLast) - nFirst + 1 > BOOKMARK_LIMIT)
        return TRUE;
    // Sentences already listed add nothing. With 9999 listed and a range of three of which one is
    // listed, the count reaches 10001 and the answer is TRUE.
    long long count = static_cast<long long>(list.size());
    for (int s = nFirst; s <= nLast && count <= BOOKMARK_LIMIT; ++s)
        if (!std::binary_search(list.begin(), list.end(), s))
            ++count;
    return count > BOOKMARK_LIMIT;
}

DbookmarkPass BookmarkRunPass(const DdataBookmarkSnapshot& snap, unsigned category, const std::vector<int>& list,
                              int first, int last, const std::atomic<BOOL>& running)
{
    DbookmarkPass pass;
    if (first != -1 && last != -1 && first <= last && !list.empty()) {
        if (list.back() < first) {
            pass.outcome = DbookmarkPass::kNothing;
            return pass;
        }
        bool whole = true;
        for (int s = first; s <= last; ++s) {
            if (!running.load())
                return pass;
            // One unlisted sentence drops the rows collected so far, since a full pass must not
            // return a partial set.
            if (!std::binary_search(list.begin(), list.end(), s)) {
                whole = false;
                pass.sentences.clear();
                break;
            }
            pass.sentences.push_back(s);
        }
        if (!whole && first == last) {
            pass.outcome = DbookmarkPass::kNothing;
            return pass;
        }
        if (whole) {
            pass.list = list;
            pass.outcome = DbookmarkPass::kRows;
            return pass;
        }
    }
    // The whole list. The bit of a category beyond the mask's 64 is never set.
    const uint64_t bit = category < 64 ? uint64_t(1) << category : 0;
    // The smaller of the two counts keeps masks[s - 1] within the vector.
    const int count = std::min<int>(snap.sentenceCount, static_cast<int>(snap.masks.size()));
    for (int s = 1; s <= count; ++s) {
        // Checked every 1024 sentences: a load per sentence would cost the
        // pass more than the masks it reads, and a stop still ends it within
        // microseconds.
        if ((s & 1023) == 1 && !running.load()) {
            pass.list.clear();
            return pass;
        }
        if (snap.masks[size_t(s - 1)] & bit)
            pass.list.push_back(s);
    }
    // Catches a stop that came after the last periodic check, so a stopped pass is not reported as
    // full.
    if (!running.load()) {
        pass.list.clear();
        return pass;
    }
    pass.outcome = DbookmarkPass::kFull;
    return pass;
}
