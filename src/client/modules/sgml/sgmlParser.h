// The parse context of one tagged document: its request, the three phases
// (prolog, DTD files, instance) with their reports, and the DTD model.
#pragma once

#include "sgmlDtd.h"
#include "sgmlSupport.h"

#include <functional>
#include <string_view>

constexpr int SGML_PATH_MAX = 260;
constexpr int SGML_DTD_SLOTS = 16;
constexpr int SGML_DTD_USED = 15;

// Cleared to zeros by the caller before it is filled.
struct CSgmlParseRequest {
    char document[SGML_PATH_MAX];
    char dtd[SGML_DTD_SLOTS][SGML_PATH_MAX];  // ends at the first empty slot
    char errorFile[SGML_PATH_MAX];
    long reserved;
};

// Kinds handed to the report callback after a phase.
enum : int {
    SGML_REPORT_ERRORS = 1,
    SGML_REPORT_PROBLEMS = 2,
};

class CSgmlInstance;
class CSegMgrBase;

class CSgmlParser {
public:
    using Report = std::function<int(int)>;

    CSgmlParser();
    ~CSgmlParser();
    CSgmlParser(const CSgmlParser&) = delete;
    CSgmlParser& operator=(const CSgmlParser&) = delete;

    // 0 when all three phases ran; -1 when a file of the request cannot be
    // opened. mode 1 checks the syntax only and records nothing.
    int Parse(const CSgmlParseRequest* request, const Report& report, unsigned char mode);
    // Parse of a document whose bytes are at hand: its phases read them, not
    // the file request->document names, which still gives its folder.
    int Parse(const CSgmlParseRequest* request, const Report& report, unsigned char mode, std::string_view document);
    // Discards the DTD model with the parser's tag tables.
    void ClearModel();
    // Collects the text chunks of the parsed document and lets the segment
    // manager cut them; document holds the bytes the parse read. 0 done, -1
    // without a segment manager.
    int SegmentChunks(CSegMgrBase* segmenter, std::string_view document);

    CSgmlDtdModel& Model() { return m_model; }
    CSgmlTagIndex& TagIndex() { return m_model.elements; }
    const CSgmlInstance* Instance() const { return m_pInstance.get(); }
    long InstanceStart() const { return m_lInstanceStart; }
    const DsgmlReportTarget& Counts() const { return m_target; }

private:
    // Runs the DTD reader over one input; false when it cannot be opened.
    bool dtdPhase(const char* path, const char* displayName, bool prolog);
    bool instancePhase(const char* path, long lineNo);
    void report(const Report& callback);

    DsgmlReportTarget m_target;
    unsigned char m_bMode = 0;
    CSgmlDtdModel m_model;
    long m_lInstanceStart = -1;
    std::unique_ptr<CSgmlInstance> m_pInstance;
    const std::string_view* m_pDocument = nullptr;
};
