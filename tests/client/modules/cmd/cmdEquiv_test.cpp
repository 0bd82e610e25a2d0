// Taking a candidate when the engine re-renders the sentence but then cannot
// find the word's equivalent in its new text: the sentence goes back as it
// was, its text matching the translate information it keeps.
#include "cmdTestWindow.h"

#include "client/modules/cmd/cmdEquiv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Answers the equivalent requests: the stored information is taken, request
// 16 renders new text, and the word's look-up after it fails as asked.
class EquivEngine : public ScriptedEngine {
public:
    BOOL Request(int type, CengineAccessParam* p) override
    {
        requests.push_back(type);
        switch (type) {
        case eRequestTypeGetEquiv: {
            if (changed && failLookUpAfterChange) {
                m_resultCode = -1012;
                return FALSE;
            }
            char block[44] = {};
            const short counts[2] = {1, 1};
            std::memcpy(block, counts, sizeof counts);
            p->SetEquivResult(block, 0);
            return TRUE;
        }
        case eRequestTypeSetWord:
            changed = true;
            p->SetTranslateResult(J("猫は“筆”を食べる。").c_str(), std::string("NEWINFO"), std::string(2, '\0'));
            return TRUE;
        default: return TRUE;
        }
    }
    bool changed = false;
    bool failLookUpAfterChange = true;
};

class EquivChangeTest : public TrsWindowTest {
protected:
    void SetUp() override
    {
        TrsWindowTest::SetUp();
        frame.engine = &equiv;
        add({{"A cat eats a pen.", J("猫はペンを食べる。")}});
        const int mode = pane->GetAddressMode();
        const short none[1] = {0};
        ASSERT_GE(model->SetTranslateInfo(1, mode, 7, "OLDINFO", none, none, 0), 0);
        CcmdEquiv::State() = DcmdEquivState();
        CcmdEquiv::State().nEquivWord = 0;
        CcmdEquiv::State().nSentence = 1;
        CcmdEquiv::State().pPane = static_cast<CcmdPane*>(pane.get());
        pane->MoveCaret(1, 14, 0);
    }
    std::string storedInfo()
    {
        int length = 0;
        char info[64] = {};
        short src[4] = {}, trn[4] = {};
        model->GetTranslateInfo(1, pane->GetAddressMode(), &length, info, sizeof info, src, trn);
        return std::string(info, size_t(std::max(0, length)));
    }
    void take(int index)
    {
        DeditNCmdArgs args;
        args.word[2] = DWORD(index);
        CcmdEquivFactory().Execute(37000, &args);
    }

    EquivEngine equiv;
};

TEST_F(EquivChangeTest, ALostEquivalentAfterTheNewTextPutsTheSentenceBack)
{
    take(1);
    EXPECT_EQ(platform::cp932ToUtf8(text(1, 1)), "猫はペンを食べる。");
    EXPECT_EQ(storedInfo(), "OLDINFO");
    // Nothing was taken, so nothing is locked against a new translation.
    EXPECT_EQ(model->GetFlags(1, pane->GetAddressMode()) & 0x0002, 0);
}

TEST_F(EquivChangeTest, AFoundEquivalentKeepsTheNewTextAndItsInformation)
{
    equiv.failLookUpAfterChange = false;
    take(1);
    EXPECT_EQ(platform::cp932ToUtf8(text(1, 1)), "猫は“筆”を食べる。");
    EXPECT_EQ(storedInfo(), "NEWINFO");
}

}  // namespace
