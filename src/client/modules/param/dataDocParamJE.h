// The JE document parameters: how sentences without subject or object, "not",
// "～している" and unknown words are treated, and how numbers are written.
#pragma once

#include "dataDocParam.h"

#include <vector>

// Holds the settings of a JE document and declares how they travel: to and from a settings source,
// to and from a byte block, and on to an engine. CdataDocParamJE overrides the load, save, summary
// and apply steps of CdataDocParam. The member initialisers below give a new object defined values
// before one of those steps runs.
struct DdataDocParamJEMode {
    int m_nSyugo = 1;
    int m_nShugoRyaku = 0;
    CString m_strSyugoStr = "[S]";
    int m_nSyugoIndex = 1;
    int m_nSiteiru = 1;
    int m_nMokuteki = 1;
    CString m_strMokutekiStr = "[O]";
    int m_nMokutekiIndex = 1;
    int m_nNotShort = 0;
    int m_nUnknownRoman = 0;
    int m_nArticle = 0;
};

const TranSpecEntry* GetJETranSpecTable(int group, int* rows);
CString GetModeJEGroupName(int group);

class CdataDocParamJE : public CdataDocParam {
public:
    CdataDocParamJE(CdataAppParam* appParam, CdataDocFrame* frame);
    ~CdataDocParamJE() override;

    void SetDefaults(void* mode, DdataDocParamDictInfo* dict, int* spell) override;
    void ReadSettings(const char* source) override;
    void WriteSettings(const char* source, int flag, CengineAccessBase* engine) override;
    int ReadModeBlock(const BYTE* block, int length, int flag) override;
    int WriteModeBlock(BYTE* buffer, int* length) override;
    void WriteMode(const char* source) override;
    CString GetSummaryText() override;
    CString GetSummaryHtml() override;
    int ApplyMode(CengineAccessBase* engine) override;
    CengineAccessDataDictList* GetSharedDictList() override;

    // The caller names the mode to fill, so the values can go into a DdataDocParamJEMode other
    // than m_mode.
    virtual void ReadModeDefaults(CdataDocParam* base, DdataDocParamJEMode* target, BOOL withLists);
    virtual void ReadSpecDefaults();
    virtual void ReadMode(const char* source, CdataDocParam* base, DdataDocParamJEMode* target, BOOL withLists);
    virtual void ReadSpecLists(const char* source);
    // The table is a bare pointer without a length, so rows must be the row count of that same
    // table.
    virtual BOOL SendTranSpec(CengineAccessBase* engine, int group, const TranSpecEntry* table, int rows);

    void ReadSpecListDefault();
    void ReadSpecList(const char* source);
    void WriteSpecList(const char* source);

    // The bytes the mode block needs.
    int GetModeBlockSize() const;

    DdataDocParamJEMode m_mode;
    std::vector<CString> m_specList;
};
