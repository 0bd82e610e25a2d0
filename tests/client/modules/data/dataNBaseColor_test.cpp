// Colouring a sentence pair by the engine's word correspondences.
#include "dataNModelFixture.h"

#include "infoFormat.h"
#include "platform/codepage.h"
#include "zavido.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Colours a stored sentence pair from an engine information block and checks the colour class of
// each byte on both sides. SetUp adds sentence 1, so a test that adds its own pair addresses it as
// sentence 2. Blocks are put together with ejeg::InfoBuilder and handed to ApplyTranslateColors,
// and the result is read back from the attribute words masked with DATAN_AT_COLOR. What a byte
// should hold depends on its colour before the call, so the old colours are taken first.
class ColorTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_EQ(td_init_ej("/nowhere"), 0);
        // Eight characters of two bytes each in CP932, 16 bytes in all; the word for "pen" takes
        // bytes 6 to 9.
        trs = platform::utf8ToCp932("これはペンです。");
        add({{"This is a pen.", trs.c_str()}});
    }
    void TearDown() override { td_end_ej(); }

    // Copies the colour bits out, so a list taken before a call can be compared with one taken
    // after it.
    std::vector<WORD> colours(int side)
    {
        const int n = int(std::string(model->GetText(1, side, 1)).size());
        const WORD* w = model->GetAttrs(1, side, 1);
        std::vector<WORD> out;
        for (int i = 0; i < n; ++i)
            out.push_back(w[i] & DATAN_AT_COLOR);
        return out;
    }

    // "pen" and its equivalent as a word under the phrase "a pen".
    std::string info(WORD phraseAttr)
    {
        ejeg::InfoBuilder b;
        b.source = "This is a pen.";
        b.translation = trs;
        ejeg::InfoElement pen;
        // Start and length: "pen" is bytes 10 to 12 of the source.
        pen.src = {{10, 3}};
        pen.trs = {{6, 4}};
        pen.pos = 1;
        pen.attr = ejeg::ATTR_WORD;
        // Counted from 0 in b.elements, where the phrase follows this word.
        pen.parent = 1;
        ejeg::InfoElement phrase;
        phrase.src = {{8, 5}};
        phrase.trs = {{6, 4}};
        phrase.children = 1;
        phrase.attr = phraseAttr;
        b.elements = {pen, phrase};
        return b.build();
    }

    std::string trs;
};

TEST_F(ColorTest, EjInformationColoursTheWordsOnBothSidesButNotTheirPhrase)
{
    // Bytes outside "pen" must keep these colours, among them bytes 8 and 9, which belong to the
    // phrase alone.
    const std::vector<WORD> srcBefore = colours(0), trsBefore = colours(1);
    // The phrase's attribute would colour "a " with class 2 if phrases were coloured.
    const std::string blob = info(ejeg::ATTR_FUNCTION);
    ASSERT_EQ(model->ApplyTranslateColors(1, 1, blob.data(), int(blob.size()), nullptr), 0);
    std::vector<WORD> src = colours(0), trn = colours(1);
    for (int i = 0; i < int(src.size()); ++i)
        EXPECT_EQ(src[i], (i >= 10 && i < 13) ? 1 : srcBefore[i]) << "source byte " << i;
    for (int i = 0; i < int(trn.size()); ++i)
        EXPECT_EQ(trn[i], (i >= 6 && i < 10) ? 1 : trsBefore[i]) << "translation byte " << i;
}

// Each range placed by counting the shown bytes from the start of its side,
// as the colouring once did for every range.
std::vector<WORD> countedColours(const char* text, const WORD* attrs, int n,
                                 const std::vector<std::array<int, 3>>& ranges)  // start, length, class
{
    // Starts from the present colours, so bytes that no range reaches keep theirs.
    std::vector<WORD> out;
    for (int i = 0; i < n; ++i)
        out.push_back(attrs[i] & DATAN_AT_COLOR);
    for (const auto& [start, length, cls] : ranges) {
        // Start and end use different modes, since a shown position beside hidden bytes can answer
        // to more than one byte.
        const int from = datan::visibleToByte(text, attrs, n, start, 3, nullptr);
        const int to = datan::visibleToByte(text, attrs, n, start + length, 1, nullptr);
        for (int i = from; i < to && i < n; ++i)
            out[size_t(i)] = WORD(cls);
    }
    return out;
}

TEST_F(ColorTest, RangesAroundHiddenBytesColourWhatCountingFromTheStartColoured)
{
    // Blanks after the first of a run, a trailing blank and full-width spaces
    // are not shown; ranges start and end on them, past the end and at 0.
    const std::string src = "Two  words   and more ", tr = platform::utf8ToCp932("二つの　語と　　もっと");
    add({{src.c_str(), tr.c_str()}});
    const int key = 2;
    struct Range {
        int side, start, length, attr;
    };
    // Positions count shown bytes: "words" begins at byte 5 but at position 4, as the second blank
    // is hidden. The second and third source ranges overlap there, and the later one wins.
    const Range ranges[] = {{0, 0, 3, ejeg::ATTR_WORD},     {0, 3, 2, ejeg::ATTR_FUNCTION}, {0, 4, 5, ejeg::ATTR_WORD},
                            {0, 10, 3, ejeg::ATTR_FUNCTION}, {0, 14, 40, ejeg::ATTR_WORD},   {1, 0, 6, ejeg::ATTR_WORD},
                            {1, 6, 4, ejeg::ATTR_FUNCTION},  {1, 10, 2, ejeg::ATTR_WORD},    {1, 12, 30, ejeg::ATTR_FUNCTION}};
    ejeg::InfoBuilder b;
    b.source = src;
    b.translation = tr;
    std::vector<std::array<int, 3>> expected[2];
    for (const Range& r : ranges) {
        ejeg::InfoElement e;
        (r.side == 0 ? e.src : e.trs).push_back({uint16_t(r.start), uint16_t(r.length)});
        e.attr = int16_t(r.attr);
        b.elements.push_back(e);
        // The attribute value itself serves as the expected colour class.
        expected[r.side].push_back({r.start, r.length, r.attr});
    }
    std::vector<WORD> want[2];
    for (int side : {0, 1}) {
        const char* text = model->GetText(key, side, 1);
        const WORD* attrs = model->GetAttrs(key, side, 1);
        const int n = int(std::strlen(text));
        int hidden = 0;
        for (int i = 0; i < n; ++i)
            hidden += datan::isShown(attrs[i]) ? 0 : 1;
        ASSERT_GT(hidden, 2) << side;  // the case is about hidden bytes
        // Must come before ApplyTranslateColors, because the expectation is built on the colours
        // and attributes as they stand.
        want[side] = countedColours(text, attrs, n, expected[side]);
    }
    const std::string blob = b.build();
    ASSERT_EQ(model->ApplyTranslateColors(key, 1, blob.data(), int(blob.size()), nullptr), 0);
    for (int side : {0, 1}) {
        const WORD* attrs = model->GetAttrs(key, side, 1);
        std::vector<WORD> got;
        for (size_t i = 0; i < want[side].size(); ++i)
            got.push_back(attrs[i] & DATAN_AT_COLOR);
        EXPECT_EQ(got, want[side]) << side;
    }
}

TEST_F(ColorTest, UndecodableInformationChangesNothing)
{
    const std::vector<WORD> srcBefore = colours(0), trsBefore = colours(1);
    const std::string junk = "not an information block";
    // Still answers 0: a block that can't be decoded is no error to the caller, it just colours
    // nothing.
    ASSERT_EQ(model->ApplyTranslateColors(1, 1, junk.data(), int(junk.size()), nullptr), 0);
    EXPECT_EQ(colours(0), srcBefore);
    EXPECT_EQ(colours(1), trsBefore);
}

}  // namespace
