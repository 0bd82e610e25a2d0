// The parse driver: prolog, DTD files and instance in turn, each reported to
// the callback or in boxes; a DTD phase with errors discards the model.
#include "sgmlParser.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "sgmlInstance.h"
#include "segMgr.h"
#include "spVector.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The report target and the line counter are process-wide: one parse at a time.
std::mutex g_parseLock;

const char* documentName()
{
    static std::string s;
    return SgmlJText("文書ファイル", s).c_str();
}

}  // namespace

CSgmlParser::CSgmlParser() = default;

CSgmlParser::~CSgmlParser()
{
    // Parse closes this file and nulls the pointer on both of its exits once the file is open, so
    // one is left here only if an exception cut a parse short.
    if (m_target.errorFile)
        std::fclose(m_target.errorFile);
}

void CSgmlParser::ClearModel() { m_model.Clear(); }

// One call can report both kinds, errors first. The callback's return value is ignored, and a box
// appears only when there is no callback.
void CSgmlParser::report(const Report& callback)
{
    static std::string errors, problems;
    if (m_target.errorCount) {
        if (callback)
            callback(SGML_REPORT_ERRORS);
        else
            SgmlErrorBox(SgmlJText("構文解析時にエラーが発生しました!", errors).c_str());
    }
    if (m_target.problemCount) {
        if (callback)
            callback(SGML_REPORT_PROBLEMS);
        else
            SgmlWarningBox(SgmlJText("文書構造に不整合があります。", problems).c_str());
    }
}

// True means only that the input was opened and read. Errors in it show up as counts in m_target,
// which the caller checks.
bool CSgmlParser::dtdPhase(const char* path, const char* displayName, bool prolog)
{
    SgmlSetInputName(displayName);
    // The DTD reader reads through the stream, which a text in memory serves as well.
    FILE* f = prolog && m_pDocument ? fmemopen(const_cast<char*>(m_pDocument->data()), m_pDocument->size(), "rb")
                                    : SegOpenFile(path, "rb");
    if (!f)
        return false;
    DsgmlDtdRun run;
    run.model = &m_model;
    run.prolog = prolog;
    run.syntaxOnly = m_bMode == 1;
    // Taken from path even when the prolog is read from memory, so the request's document name
    // still matters there.
    const std::string folder = platform::folderPart(path);
    run.inputFolder = folder.c_str();
    SgmlSetReportTarget(&m_target);
    SgmlParseDtd(f, &run);
    SgmlClearReportTarget();
    std::fclose(f);
    // Only the prolog run sets the instance's start; the runs over DTD files leave it alone.
    if (prolog)
        m_lInstanceStart = run.instanceStart;
    return true;
}

// The lineNo passed in is where the prolog stopped, so reports count lines from the top of the
// document.
bool CSgmlParser::instancePhase(const char* path, long lineNo)
{
    SgmlSetLineNo(lineNo);
    SgmlSetInputName(documentName());
    const long start = m_lInstanceStart > 0 ? m_lInstanceStart : 0;
    FILE* f = nullptr;
    if (!m_pDocument) {
        if (!(f = SegOpenFile(path, "rb")))
            return false;
        if (start > 0)
            std::fseek(f, start, SEEK_SET);
    }
    // The instance keeps a reference to m_model, not a copy, and replaces the one from the
    // previous parse.
    m_pInstance = std::make_unique<CSgmlInstance>(m_model, m_bMode == 1);
    SgmlSetReportTarget(&m_target);
    if (f)
        SgmlParseInstance(f, start, m_pInstance.get());
    else
        SgmlParseInstance(*m_pDocument, start, m_pInstance.get());
    SgmlClearReportTarget();
    if (f)
        std::fclose(f);
    return true;
}

int CSgmlParser::Parse(const CSgmlParseRequest* request, const Report& callback, unsigned char mode,
                       std::string_view document)
{
    m_pDocument = &document;
    const int rc = Parse(request, callback, mode);
    // The pointer refers to this call's parameter and must not outlive it.
    m_pDocument = nullptr;
    return rc;
}

int CSgmlParser::Parse(const CSgmlParseRequest* request, const Report& callback, unsigned char mode)
{
    if (!request)
        return -1;
    std::lock_guard<std::mutex> lock(g_parseLock);
    m_bMode = mode;
    m_target = DsgmlReportTarget{};
    if (request->errorFile[0])
        m_target.errorFile = SegOpenFile(request->errorFile, "wb");
    m_lInstanceStart = -1;
    SgmlSetLineNo(0);
    auto fail = [&] {
        report(callback);
        if (m_target.errorFile)
            std::fclose(m_target.errorFile);
        m_target.errorFile = nullptr;
        return -1;
    };
    // A DTD's external parameter entities may open files of the DTD folders only.
    m_model.entityFolders.clear();
    for (int i = 0; i < SGML_DTD_USED && request->dtd[i][0]; ++i)
        m_model.entityFolders.push_back(platform::folderPart(request->dtd[i]));

    // One error discards the whole model, including what earlier phases added to it; problems
    // alone leave it in place.
    auto finishPhase = [&] {
        if (m_target.errorCount)
            ClearModel();
        report(callback);
    };
    if (request->document[0]) {
        if (!dtdPhase(request->document, documentName(), true))
            return fail();
        finishPhase();
    }
    const long instanceStart = m_lInstanceStart;
    // Saved before the DTD files are read, since their phases share the process-wide line counter.
    const long lineNo = SgmlGetLineNo();
    for (int i = 0; i < SGML_DTD_USED && request->dtd[i][0]; ++i) {
        // Only the counts restart, while the error file stays open across phases. If the first DTD
        // has 3 errors and the second none, the callback hears of errors once, not twice.
        m_target.errorCount = m_target.problemCount = 0;
        if (!dtdPhase(request->dtd[i], request->dtd[i], false))
            return fail();
        finishPhase();
    }
    m_target.errorCount = m_target.problemCount = 0;
    m_lInstanceStart = instanceStart;
    // With no document, or no instance start found by the prolog, the request just loads DTDs and
    // still returns 0.
    if (request->document[0] && m_lInstanceStart >= 0 && !instancePhase(request->document, lineNo))
        return fail();
    // Errors in the instance are reported without finishPhase, so they do not cost the caller the
    // DTD model.
    report(callback);
    if (m_target.errorFile)
        std::fclose(m_target.errorFile);
    m_target.errorFile = nullptr;
    return 0;
}

int CSgmlParser::SegmentChunks(CSegMgrBase* segmenter, std::string_view document)
{
    if (!segmenter)
        return -1;
    // Added to the options already set, and done even when there is no instance to cut.
    segmenter->SetOptions(segmenter->GetOptions() | SEGOPT_TAGGED);
    if (!m_pInstance)
        return 0;
    for (const auto& [offset, length] : m_pInstance->CollectChunks()) {
        // The sign tests come first because a negative value would turn huge as size_t. With 100
        // bytes, a chunk at 90 of length 20 ends at 110 and is skipped whole, not shortened.
        if (length <= 0 || offset < 0 || size_t(offset) + size_t(length) > document.size())
            continue;  // beyond the bytes at hand: no text
        segmenter->SegmentChunk(static_cast<int>(offset), document.data() + offset, static_cast<int>(length), 1);
    }
    return 0;
}
