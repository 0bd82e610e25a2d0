// A model on a recording pane with the neighbours of the pair file: the
// application and document parameters, dictionary ids, a palette and
// defined words held as bytes.
#pragma once

#include "client/modules/param/appParamFixture.h"
#include "dataNFakePane.h"

#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNPairFile.h"
#include "libs/engineAccess/engineAccessData.h"

#include <memory>
#include <string>
#include <vector>

// Gives pair file tests a model, its parameters and an owner object that hands both to the code
// under test. PairOwner answers the owner callbacks from plain public fields, so a test changes a
// field to change what the pair file code sees. PairFileFixture builds the objects and fills those
// fields with raw pointers, which PairOwner does not own. SetUp starts with direction 0, and a
// test calls make(1) for the other one, after which pointers taken from the earlier model, param
// or owner are dead.
class PairOwner : public CdataNPairFileOwner {
public:
    CdataNBase* GetModel() override { return model; }
    int GetDirection() override { return direction; }
    CdataAppParam* GetAppParam() override { return app; }
    CdataDocParam* GetDocParam() override { return param; }
    CengineAccessManageDictID* GetDictIDManager() override { return &ids; }
    WORD* GetPaletteCodes() override { return palette; }
    BOOL SaveDefwords(std::vector<BYTE>* block) override
    {
        // With the flag off the call fails and leaves the block as it was.
        if (!defwordsAvailable)
            return FALSE;
        block->assign(defwords.begin(), defwords.end());
        return TRUE;
    }
    BOOL LoadDefwords(const BYTE* block, int length) override
    {
        defwords.assign(reinterpret_cast<const char*>(block), size_t(length));
        return TRUE;
    }

    CdataNBase* model = nullptr;
    int direction = 0;
    CdataAppParam* app = nullptr;
    CdataDocParam* param = nullptr;
    CengineAccessManageDictID ids;
    WORD palette[DATAN_PAIR_PALETTE] = {};
    std::string defwords = "DEFW";
    bool defwordsAvailable = true;
};

class PairFileFixture : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        CmsgApi::SetInteractive(false);
        m_app = initParam();
        make(0);
    }
    // A fresh EJ (0) or JE (1) model and its owner.
    void make(int direction)
    {
        model = std::make_unique<CdataNBase>();
        // The number goes up before use, so the first model gets 101 and a second make in the same
        // process gets another number.
        ASSERT_EQ(model->Init(&pane, direction ? 0 : 0x0100, "/sys/", (m_os + "/").c_str(), ++s_number), 0);
        if (direction)
            param = std::make_unique<CdataDocParamJE>(m_app.get(), nullptr);
        else
            param = std::make_unique<CdataDocParamEJ>(m_app.get(), nullptr);
        owner = std::make_unique<PairOwner>();
        owner->model = model.get();
        owner->direction = direction;
        owner->app = m_app.get();
        owner->param = param.get();
        // Entry 5 holds 15, for example, so a shifted or dropped entry shows up in a comparison.
        for (int i = 0; i < DATAN_PAIR_PALETTE; ++i)
            owner->palette[i] = WORD(i * 3);
        // Boxes recorded during the set-up are dropped, so shown() lists only what the test itself
        // causes.
        CmsgApi::ClearRecorded();
    }
    std::string path(const char* name) const { return inner(m_os) + "\\" + name; }
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (const auto& r : CmsgApi::Recorded())
            out.push_back(r.number);
        return out;
    }

    std::unique_ptr<CdataAppParam> m_app;
    // Declared before the model, which is given its address, so the pane is destroyed after it.
    FakePane pane;
    std::unique_ptr<CdataNBase> model;
    std::unique_ptr<CdataDocParam> param;
    std::unique_ptr<PairOwner> owner;
    static inline int s_number = 100;
};
