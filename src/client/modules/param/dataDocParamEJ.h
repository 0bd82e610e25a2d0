// The EJ document parameters: the translation-method switches and the
// translation specifications of 45 headwords, their stores, pair-file block,
// summaries and requests to the engine.
#pragma once

#include "dataDocParam.h"

#include <vector>

// The eight switches, in the order of the settings keys.
struct DdataDocParamEJMode {
    int m_nUp = 0;
    int m_nLong = 0;
    int m_nMeirei = 0;
    int m_nDesumasu = 0;
    int m_nNakaguro = 1;
    int m_nProperNoun = 0;
    int m_nCompound = 1;
    int m_nApostropheS = 0;
};

enum { EJ_SPEC_GROUPS = 6 };

// The built-in translation-rule table of a group and its row count.
const TranSpecEntry* GetEJTranSpecTable(int group, int* rows);
CString GetModeEJGroupName(int group);
// The part of speech a group's rows are listed under ("助動詞" and so on).
CString GetModeEJGroupLabel(int group);

class CdataDocParamEJ : public CdataDocParam {
public:
    CdataDocParamEJ(CdataAppParam* appParam, CdataDocFrame* frame);
    ~CdataDocParamEJ() override;

    void SetDefaults(void* mode, DdataDocParamDictInfo* dict, int* spell) override;
    void ReadSettings(const char* source) override;
    void WriteSettings(const char* source, int flag, CengineAccessBase* engine) override;
    int ReadModeBlock(const BYTE* block, int length, int keepTM) override;
    int WriteModeBlock(BYTE* buffer, int* length) override;
    void WriteMode(const char* source) override;
    CString GetSummaryText() override;
    CString GetSummaryHtml() override;
    CString GetSpecSummaryHtml() override;
    int ApplyMode(CengineAccessBase* engine) override;
    CengineAccessDataDictList* GetSharedDictList() override;

    virtual void ReadModeDefaults(CdataDocParam* base, DdataDocParamEJMode* target, BOOL withLists);
    virtual void ReadSpecDefaults();
    virtual void ReadMode(const char* source, CdataDocParam* base, DdataDocParamEJMode* target, BOOL withLists);
    virtual void ReadSpecLists(const char* source);
    virtual BOOL SendTranSpec(CengineAccessBase* engine, int group, const TranSpecEntry* table, int rows);

    void ReadSpecListDefault(int group, const TranSpecEntry* table, int rows);
    void ReadSpecList(int group, const char* source);
    void WriteSpecList(int group, const char* source);

    DdataDocParamEJMode m_mode;
    std::vector<CString> m_specList[EJ_SPEC_GROUPS];
};

// Sends the runs of a translation-rule table (one request 8 per headword run);
// a negative group sends one empty rule. Shared by both directions.
BOOL SendTranSpecRuns(CengineAccessBase* engine, int group, const TranSpecEntry* table, int rows,
                      const std::vector<CString>& list);
// Writes the document's mode, dictionary and spell settings; with no file
// also stamps the style, writes SETUP and creates the no-style file.
void WriteDocSettings(CdataDocParam* param, CdataAppParam* appParam, const char* source, int flag,
                      CengineAccessBase* engine);
