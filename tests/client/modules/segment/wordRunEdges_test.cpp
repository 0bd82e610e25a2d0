// Word runs and short blanks are taken from the bytes read ahead when they
// end inside them and by the scanner's patterns when they reach the end of
// what is read: wherever the read boundary falls, the sentences and their
// flags are those of the same sentence on its own.
#include "segTestUtil.h"

#include <gtest/gtest.h>

namespace {

std::vector<Seg> sentences(const std::string& text)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    return sentencesOf(segmentsOf(mgr, text));
}

TEST(WordRunEdges, EveryReadBoundaryGivesTheSameSentences)
{
    // Words with a comma, an apostrophe, a digit, a long word and one to
    // three blanks, so that the boundary falls at each kind of byte.
    const std::string sentence = "The cat sat on the mat, and the dog don't bark at 3 extraordinarilylongwords.";
    const std::string gap = "  ";
    const std::vector<Seg> alone = sentences(sentence + "\n");
    ASSERT_EQ(alone.size(), 1u);
    const size_t period = sentence.size() + gap.size();
    for (size_t shift = 0; shift < period; ++shift) {
        // The lead-in is its own sentence, shifting the rest by `shift` bytes.
        std::string text = "Go" + std::string(shift, 'o') + ".  ";
        size_t count = 0;
        while (text.size() < 3 * 8192) {
            text += sentence + gap;
            ++count;
        }
        text += "\n";
        const std::vector<Seg> segs = sentences(text);
        ASSERT_EQ(segs.size(), count + 1) << "shift " << shift;
        for (size_t i = 1; i < segs.size(); ++i)
            ASSERT_EQ(segs[i], alone[0]) << "shift " << shift << ", sentence " << i;
    }
}

}  // namespace
