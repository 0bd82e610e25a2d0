// CveltoDocStore: the sentence-pair model of a document without a pair view
// (a document made with no window) and the neighbours its pair file reaches.
#pragma once

#include "dataNPairFile.h"
#include "dataNQuietPane.h"
#include "msgApi.h"

#include <memory>

class CveltoDoc;

class CveltoDocStore : public CdataNQuietPane, public CdataNPairFileOwner {
public:
    CveltoDocStore(CveltoDoc* doc, CdataAppParam* app);
    ~CveltoDocStore() override;
    // 0, or the model's negative code.
    int Init();

    // The modified mark goes to the document, messages to its own object.
    void SetModified() override;
    void ClearModified() override;
    CmsgApi* GetMsgApi() override { return &m_msg; }

    // CdataNPairFileOwner
    CdataNBase* GetModel() override { return m_pModel.get(); }
    int GetDirection() override;
    CdataAppParam* GetAppParam() override { return m_pAppParam; }
    CdataDocParam* GetDocParam() override;
    CengineAccessManageDictID* GetDictIDManager() override { return nullptr; }
    WORD* GetPaletteCodes() override { return m_palette; }

private:
    CveltoDoc* m_pDoc;
    CdataAppParam* m_pAppParam;
    std::unique_ptr<CdataNBase> m_pModel;
    CmsgApi m_msg;
    WORD m_palette[DATAN_PAIR_PALETTE] = {};
};
