// CveltoDocStore: the sentence-pair model of a document and the neighbours its
// pair file reaches, held by the document until a pair-edit pane owns them.
#pragma once

#include "dataNPairFile.h"
#include "dataNQuietPane.h"
#include "msgApi.h"

#include <memory>
#include <string>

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
    BOOL SaveDefwords(std::vector<BYTE>* block) override;
    BOOL LoadDefwords(const BYTE* block, int length) override;

private:
    CveltoDoc* m_pDoc;
    CdataAppParam* m_pAppParam;
    std::unique_ptr<CdataNBase> m_pModel;
    CmsgApi m_msg;
    WORD m_palette[DATAN_PAIR_PALETTE] = {};
    // The defined words of the last pair file read, written back unchanged.
    std::string m_defwords;
};
