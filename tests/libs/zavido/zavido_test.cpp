// The decoder reads back what the engine's information holds, in the table layout
// its callers index by offset.
#include "zavido.h"

#include "infoFormat.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the decoder that turns an information blob into a flat table of 16-bit fields followed by
// two texts. Blobs come from ejeg::InfoBuilder, some with bytes changed afterwards, and go through
// td_get_data_ej into a caller's buffer, which the tests read by the offsets in its header. The
// fixture initialises the decoder before each test and ends it afterwards. A second table writer
// in this file works from parsed elements, and its results and buffers must equal the decoder's.
int16_t at16(const char* buf, int off)
{
    int16_t v;
    std::memcpy(&v, buf + off, 2);
    return v;
}

// Builds two elements: the word at source 10, length 3 (pen), and its parent phrase, element 1, at
// 8, length 5 (a pen). Translation ranges count CP932 bytes: the first three characters take six,
// so 6, 4 covers the two characters of ペン.
std::string sampleInfo()
{
    ejeg::InfoBuilder b;
    b.source = "This is a pen.";
    b.translation = platform::utf8ToCp932("これはペンです。");
    ejeg::InfoElement pen;
    pen.src = {{10, 3}};
    pen.trs = {{6, 4}};
    pen.pos = 1;
    pen.attr = ejeg::ATTR_WORD;
    pen.parent = 1;
    ejeg::InfoElement phrase;
    phrase.src = {{8, 5}};
    phrase.trs = {{6, 4}};
    phrase.children = 1;
    phrase.attr = ejeg::ATTR_PHRASE;
    b.elements = {pen, phrase};
    return b.build();
}

class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(td_init_ej("/nowhere"), 0); }
    void TearDown() override { td_end_ej(); }
};

TEST_F(DecoderTest, DecodesElementsRangesAndTexts)
{
    const std::string info = sampleInfo();
    char buf[26641] = {};
    const int used = td_get_data_ej(info.data(), int(info.size()), buf, 26640);
    ASSERT_GT(used, 0);
    ASSERT_EQ(at16(buf, 0), 2);
    // Offsets are read as unsigned because a table may reach 0xffff bytes, and anything above
    // 32767 would come out negative as int16_t.
    const int el = uint16_t(at16(buf, 4)), ranges = uint16_t(at16(buf, 6));
    EXPECT_STREQ(buf + uint16_t(at16(buf, 10)), "This is a pen.");
    EXPECT_EQ(std::string(buf + uint16_t(at16(buf, 12))), platform::utf8ToCp932("これはペンです。"));
    EXPECT_EQ(at16(buf, 26), 0);
    // Element 0: range index, counts, part of speech, children, attribute, parent.
    const int16_t expect[7] = {0, 1, 1, 1, 0, ejeg::ATTR_WORD, 1};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(at16(buf, el + 2 * k), expect[k]) << k;
    // An element is seven 16-bit fields, 14 bytes, so el + 14 is the second element; children is
    // field 4, at byte 8.
    EXPECT_EQ(at16(buf, el + 14 + 8), 1);  // the phrase node has one child
    // Each range is a start and a length, four bytes together. The word's source range comes
    // first, then its translation range.
    EXPECT_EQ(at16(buf, ranges), 10);
    EXPECT_EQ(at16(buf, ranges + 2), 3);
    EXPECT_EQ(at16(buf, ranges + 4), 6);
    EXPECT_EQ(at16(buf, ranges + 6), 4);
}

TEST_F(DecoderTest, RefusesWhatDoesNotFitOrIsNotInformation)
{
    const std::string info = sampleInfo();
    char buf[64];
    // Two elements take 28 bytes, four ranges 16 and the texts with their final zeros 15 and 17:
    // 76 bytes before the header is counted, so 64 cannot hold them.
    EXPECT_EQ(td_get_data_ej(info.data(), int(info.size()), buf, sizeof buf), TD_ERR_SPACE);
    char big[1024];
    EXPECT_EQ(td_get_data_ej("not information at all", 23, big, sizeof big), TD_ERR_FORMAT);
    // Ending the decoder here makes a good blob fail for want of initialisation. TearDown then
    // calls td_end_ej a second time.
    td_end_ej();
    EXPECT_EQ(td_get_data_ej(info.data(), int(info.size()), big, sizeof big), TD_ERR_NOT_INIT);
}

TEST_F(DecoderTest, RefusesABlobShorterThanItsHeaderSays)
{
    // Each cut copy lives in a buffer of its own size, so that nothing beyond
    // the given length could make a decoding succeed.
    const std::string info = sampleInfo();
    char buf[1024];
    for (size_t cut : {size_t(0), size_t(4), size_t(12), info.size() / 2, info.size() - 1}) {
        const std::vector<char> shortBlob(info.begin(), info.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(td_get_data_ej(shortBlob.data(), int(cut), buf, sizeof buf), TD_ERR_FORMAT) << cut;
    }
    // The whole blob still decodes into the same buffer, so the refusals above came from the cut
    // and not from lack of space.
    EXPECT_GT(td_get_data_ej(info.data(), int(info.size()), buf, sizeof buf), 0);
}

// The table as the decoder wrote it when it took the information apart into its
// elements first; the decoder now reads the information in place.
int tableThroughElements(const std::string& info, char* buf, int size)
{
    ejeg::InfoBuilder b;
    if (!b.parse(info.data(), info.size()))
        return TD_ERR_FORMAT;
    size_t nRanges = 0;
    for (const auto& e : b.elements)
        nRanges += e.src.size() + e.trs.size();
    // The parts lie back to back: header, elements, ranges, source, translation. Each + 1 is for a
    // text's final zero.
    const size_t elOff = TD_HEADER_BYTES, rOff = elOff + b.elements.size() * TD_ELEMENT_BYTES,
                 sOff = rOff + nRanges * 4, tOff = sOff + b.source.size() + 1, total = tOff + b.translation.size() + 1;
    // Offsets have 16 bits, so a table above 0xffff bytes is refused however large the buffer is.
    // Nothing has been written to buf by then.
    if (total > size_t(size) || total > 0xffff)
        return TD_ERR_SPACE;
    // Stores the low 16 bits, low byte first; a parent of -1 becomes the bytes 0xff 0xff.
    auto put = [&](size_t at, int v) {
        buf[at] = char(v & 0xff);
        buf[at + 1] = char((v >> 8) & 0xff);
    };
    std::memset(buf, 0, TD_HEADER_BYTES);
    const int head[7] = {int(b.elements.size()), int(nRanges), int(elOff), int(rOff), int(b.source.size()), int(sOff),
                         int(tOff)};
    for (int k = 0; k < 7; ++k)
        put(size_t(2 * k), head[k]);
    // Runs on across the elements, so each one's range index is the count of ranges written before
    // it: 0 and 2 for the sample.
    size_t r = 0;
    for (size_t i = 0; i < b.elements.size(); ++i) {
        const auto& e = b.elements[i];
        const int v[7] = {int(r), int(e.src.size()), int(e.trs.size()), e.pos, e.children, e.attr, e.parent};
        for (int k = 0; k < 7; ++k)
            put(elOff + i * TD_ELEMENT_BYTES + size_t(2 * k), v[k]);
        for (const auto* side : {&e.src, &e.trs})
            for (const auto& range : *side) {
                put(rOff + r * 4, range.start);
                put(rOff + r * 4 + 2, range.length);
                ++r;
            }
    }
    std::memcpy(buf + sOff, b.source.c_str(), b.source.size() + 1);
    std::memcpy(buf + tOff, b.translation.c_str(), b.translation.size() + 1);
    return int(total);
}

// Overwrites one 16-bit field of a finished blob, low byte first, to get contents the builder
// would not write.
void set16(std::string& s, size_t at, int v)
{
    s[at] = char(v & 0xff);
    s[at + 1] = char((v >> 8) & 0xff);
}

TEST_F(DecoderTest, TableIsTheOneTheElementsGaveForEveryKindOfInformation)
{
    ejeg::InfoBuilder many;
    many.source = "One two three four five six seven eight nine ten.";
    many.translation = platform::utf8ToCp932("一二三四五六七八九十。");
    // The counts go through all twelve mixes of 0 to 2 source and 0 to 3 translation ranges;
    // element 3, for one, has none at all.
    for (int i = 0; i < 40; ++i) {
        ejeg::InfoElement e;
        for (int k = 0; k < i % 3; ++k)
            e.src.push_back({uint16_t(i + k), uint16_t(k + 1)});
        for (int k = 0; k < (i + 1) % 4; ++k)
            e.trs.push_back({uint16_t(2 * k), uint16_t(2)});
        e.pos = int16_t(i % 7 - 1);
        e.children = int16_t(i % 2);
        // Every fifth attribute has its top bit set, which shows that the sign survives the way
        // into the table.
        e.attr = int16_t(i % 5 == 0 ? -32768 + i : i % 6);
        e.parent = int16_t(i == 0 ? -1 : i / 2);
        e.choice = uint16_t(i);
        many.elements.push_back(e);
    }
    const std::string sample = sampleInfo();
    // The second element's ranges named before the first's, as another writer may.
    std::string reordered = sample;
    set16(reordered, 12, 2);
    set16(reordered, 12 + 16, 0);
    std::string beyond = sample;  // a range index past the ranges
    // The sample's four ranges are numbered 0 to 3, so an element with two ranges starting at 3
    // would need a range 4.
    set16(beyond, 12 + 16, 3);
    std::string unterminated = sample;
    unterminated[unterminated.size() - 1] = 'x';
    std::string noSource = sampleInfo();
    set16(noSource, 8, 0);
    ejeg::InfoBuilder wide = many;  // ranges for more than 0xffff bytes of table
    // 0x4000 ranges of four bytes make 0x10000 bytes, over the limit by themselves, so even a
    // buffer of 0x20000 does not help.
    wide.elements[0].src.assign(0x4000, ejeg::InfoRange{0, 1});
    const std::string huge = wide.build();
    struct Case {
        const char* name;
        std::string info;
        int size;
    };
    const Case cases[] = {
        {"Sample", sample, 26640},
        {"ManyElements", many.build(), 26640},
        {"RangesOutOfOrder", reordered, 26640},
        {"RangeIndexBeyond", beyond, 26640},
        {"TranslationUnterminated", unterminated, 26640},
        {"NoSourceBytes", noSource, 26640},
        {"BadMagic", "QEJ2" + sample.substr(4), 26640},
        {"TooLargeForAnyTable", huge, 0x20000},
        {"BufferOneShort", sample, tableThroughElements(sample, std::vector<char>(26640).data(), 26640) - 1},
        {"BufferExact", sample, tableThroughElements(sample, std::vector<char>(26640).data(), 26640)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both buffers start with the same fill and one spare byte, so a write past the size, or a
        // partial table left by a refusal, shows as a difference.
        std::vector<char> now(size_t(c.size) + 1, '\x5a'), before(size_t(c.size) + 1, '\x5a');
        const int used = td_get_data_ej(c.info.data(), int(c.info.size()), now.data(), c.size);
        EXPECT_EQ(used, tableThroughElements(c.info, before.data(), c.size));
        EXPECT_EQ(now, before);
    }
}

TEST_F(DecoderTest, NamesPartsOfSpeech)
{
    EXPECT_EQ(platform::cp932ToUtf8(td_get_posname_ej(1)), "名詞");
    EXPECT_EQ(platform::cp932ToUtf8(td_get_posname_ej(2)), "動詞");
    // An unknown number must give the same name as number 0.
    EXPECT_EQ(platform::cp932ToUtf8(td_get_posname_ej(999)), platform::cp932ToUtf8(td_get_posname_ej(0)));
}

}  // namespace
