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

int16_t at16(const char* buf, int off)
{
    int16_t v;
    std::memcpy(&v, buf + off, 2);
    return v;
}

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
    const int el = uint16_t(at16(buf, 4)), ranges = uint16_t(at16(buf, 6));
    EXPECT_STREQ(buf + uint16_t(at16(buf, 10)), "This is a pen.");
    EXPECT_EQ(std::string(buf + uint16_t(at16(buf, 12))), platform::utf8ToCp932("これはペンです。"));
    EXPECT_EQ(at16(buf, 26), 0);
    // Element 0: range index, counts, part of speech, children, attribute, parent.
    const int16_t expect[7] = {0, 1, 1, 1, 0, ejeg::ATTR_WORD, 1};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(at16(buf, el + 2 * k), expect[k]) << k;
    EXPECT_EQ(at16(buf, el + 14 + 8), 1);  // the phrase node has one child
    EXPECT_EQ(at16(buf, ranges), 10);
    EXPECT_EQ(at16(buf, ranges + 2), 3);
    EXPECT_EQ(at16(buf, ranges + 4), 6);
    EXPECT_EQ(at16(buf, ranges + 6), 4);
}

TEST_F(DecoderTest, RefusesWhatDoesNotFitOrIsNotInformation)
{
    const std::string info = sampleInfo();
    char buf[64];
    EXPECT_EQ(td_get_data_ej(info.data(), int(info.size()), buf, sizeof buf), TD_ERR_SPACE);
    char big[1024];
    EXPECT_EQ(td_get_data_ej("not information at all", 23, big, sizeof big), TD_ERR_FORMAT);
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
    EXPECT_GT(td_get_data_ej(info.data(), int(info.size()), buf, sizeof buf), 0);
}

TEST_F(DecoderTest, NamesPartsOfSpeech)
{
    EXPECT_EQ(platform::cp932ToUtf8(td_get_posname_ej(1)), "名詞");
    EXPECT_EQ(platform::cp932ToUtf8(td_get_posname_ej(2)), "動詞");
    EXPECT_EQ(platform::cp932ToUtf8(td_get_posname_ej(999)), platform::cp932ToUtf8(td_get_posname_ej(0)));
}

}  // namespace
