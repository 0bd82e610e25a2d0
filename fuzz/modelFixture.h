// A sentence-pair model with a pane that asks for nothing and a pair-file
// owner without parameters, for the targets that read documents.
#pragma once

#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNPairFile.h"
#include "dataNQuietPane.h"
#include "fuzzSupport.h"

#include <memory>

namespace fuzz {

class QuietPane : public CdataNQuietPane, public CdataNPairFileOwner {
public:
    // An EJ model (direction 0) or a JE one; its work file in the scratch folder.
    explicit QuietPane(int direction) : m_direction(direction)
    {
        static int number = 0;
        m_model.Init(this, direction ? 0 : 0x0100, scratchFolder().c_str(), scratchFolder().c_str(), ++number);
    }

    CdataNBase* GetModel() override { return &m_model; }
    int GetDirection() override { return m_direction; }
    CdataAppParam* GetAppParam() override { return nullptr; }
    CdataDocParam* GetDocParam() override { return nullptr; }
    CengineAccessManageDictID* GetDictIDManager() override { return nullptr; }
    WORD* GetPaletteCodes() override { return m_palette; }
    BOOL SaveDefwords(std::vector<BYTE>* block) override
    {
        block->assign(m_defwords.begin(), m_defwords.end());
        return TRUE;
    }
    BOOL LoadDefwords(const BYTE* block, int length) override
    {
        m_defwords.assign(block, block + (length > 0 ? length : 0));
        return TRUE;
    }

private:
    int m_direction;
    CdataNBase m_model;
    WORD m_palette[DATAN_PAIR_PALETTE] = {};
    std::vector<BYTE> m_defwords;
};

}  // namespace fuzz
