// Colouring a sentence pair by the engine's word correspondences.
#include "dataNModelFixture.h"

#include "infoFormat.h"
#include "platform/codepage.h"
#include "zavido.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ColorTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_EQ(td_init_ej("/nowhere"), 0);
        trs = platform::utf8ToCp932("これはペンです。");
        add({{"This is a pen.", trs.c_str()}});
    }
    void TearDown() override { td_end_ej(); }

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
        pen.src = {{10, 3}};
        pen.trs = {{6, 4}};
        pen.pos = 1;
        pen.attr = ejeg::ATTR_WORD;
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

TEST_F(ColorTest, UndecodableInformationChangesNothing)
{
    const std::vector<WORD> srcBefore = colours(0), trsBefore = colours(1);
    const std::string junk = "not an information block";
    ASSERT_EQ(model->ApplyTranslateColors(1, 1, junk.data(), int(junk.size()), nullptr), 0);
    EXPECT_EQ(colours(0), srcBefore);
    EXPECT_EQ(colours(1), trsBefore);
}

}  // namespace
