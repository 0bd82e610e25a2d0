// Extraction of defined-word candidates: the pattern files of each source
// language and the extractor that runs them over a document's source text.
#pragma once

#include "defwordData.h"

#include <vector>

class CdataNBase;
class CdefwordExtractProgressDlg;

struct DdefwordExtractMatchingInfo {
    CString m_strPattern;  // the regular expression, CP932
    int m_nSubMatch = 1;   // the capture group (from 1) that is the candidate
};

class CdefwordExtractor {
public:
    explicit CdefwordExtractor(CdataNBase* model) : m_pModel(model) {}
    static int IsAvailable();
    // 0 completed (results hold the candidates), 1 stopped by the user, -1
    // no model, a pattern list missing, or the worker failed.
    int Extract();
    // Reads each missing pattern list whose file exists.
    static void loadPatterns();
    // Fills the list with the file's valid patterns; the numbers (from 1) of
    // lines whose expression does not compile go to `bad`.
    static void readPatternFile(FILE* file, std::vector<DdefwordExtractMatchingInfo>* list, std::vector<int>* bad);
    // The candidates of the texts by the patterns, filtered and in UTF-16
    // order: the worker's whole job. 1 when cancel was set meanwhile.
    static int extractFrom(const std::vector<CString>& texts, const std::vector<DdefwordExtractMatchingInfo>& patterns,
                           int direction, CdefwordExtractProgressDlg* dlg, CStringArray* results);
    // The pattern list of a direction, null while absent.
    static const std::vector<DdefwordExtractMatchingInfo>* GetPatterns(int direction);

    CStringArray m_results;

private:
    CdataNBase* m_pModel;
};
