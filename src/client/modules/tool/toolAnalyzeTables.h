// The tables the analysis window draws, built from the engine's decoded
// translate information: the words in source order with the stretches the
// engine left unanalysed between them, and the phrases over them with their
// depth. The decoded layout is the one td_get_data_ej writes (zavido.h); a JE
// document's expanded code list has the same layout.
#pragma once

#include <string>
#include <vector>

enum : int { TOOL_ANALYZE_LEAF_MAX = 1024, TOOL_ANALYZE_PHRASE_MAX = 500, TOOL_ANALYZE_NO_POS = -1 };

struct CtoolAnalyzeLeaf {
    int srcStart = -1, srcLength = -1;  // bytes in the source text
    int trsStart = -1, trsLength = -1;  // bytes in the equivalent text; -1 without an equivalent
    int pos = TOOL_ANALYZE_NO_POS;      // part of speech; TOOL_ANALYZE_NO_POS for text without analysis
    int width = 0;                      // the column's width, filled by the window
};

struct CtoolAnalyzePhrase {
    int depth = 0;  // 1 over leaves only, one more for each level of phrases below
    int start = 0, span = 0;  // bytes in the source text
    int pos = 0;
};

struct CtoolAnalyzeTables {
    std::string source, translation;  // CP932, as the engine gave them
    std::vector<CtoolAnalyzeLeaf> leaves;  // ordered by source start
    std::vector<CtoolAnalyzePhrase> phrases;
    int maxDepth = 0;
    bool noAnalysis = false;  // a JE sentence the engine did not analyse
};

enum class ToolAnalyzeResult { Built, NoAnalysis, Refused };

// Builds the tables from used bytes of decoded information. Every count,
// offset and index is checked against those bytes and against the texts: an
// information block that is short or inconsistent is Refused and leaves out
// empty. A JE block marked as holding no analysis gives NoAnalysis.
ToolAnalyzeResult toolAnalyzeBuild(const char* decoded, int used, bool ej, CtoolAnalyzeTables* out);
