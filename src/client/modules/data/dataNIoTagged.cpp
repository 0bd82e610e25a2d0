// The tagged import of the text I/O object: its catalog with the tag tables,
// the tagged-text import into the model and the tag phrases of its sentences.
#include "dataNIo.h"

#include "dataNBase.h"
#include "dataNPane.h"
#include "dataNRowQueue.h"
#include "dataNSent.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/mbctype.h"
#include "platform/window.h"
#include "segMgr.h"
#include "sgmlParser.h"
#include "sgmlTagPhrase.h"
#include "sgmlTagTable.h"
#include "spVector.h"
#include "utilSjis.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// A catalog line whose path does not fit a path buffer names no file we
// could open; it is dropped rather than cut to a different path.
constexpr size_t kCatalogLineMax = 32766;

bool isAbsolute(const std::string& path)
{
    // "/" as well as "\": program paths use either separator.
    return !path.empty() && (path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':'));
}

// Drive and folder of a path, with its final separator.
std::string folderOf(const char* path)
{
    const std::string p(path);
    const size_t cut = p.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

bool canOpen(const char* path)
{
    FILE* f = SegOpenFile(path, "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Sets buffer to the line's path when the table is still unset and its file
// opens; a path too long for the buffer is discarded.
void takeTablePath(char* buffer, const std::string& folder, const std::string& rest)
{
    if (!buffer || buffer[0] || rest.empty())
        return;
    const std::string path = isAbsolute(rest) ? rest : folder + rest;
    if (path.size() >= size_t(DATAN_IO_PATH_MAX))
        return;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    if (!canOpen(buffer))
        buffer[0] = '\0';
}

bool readCatalogLine(FILE* f, std::string* line)
{
    line->clear();
    char chunk[4096];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, f)) {
        any = true;
        line->append(chunk);
        if (!line->empty() && line->back() == '\n')
            break;
    }
    if (line->size() > kCatalogLineMax)
        line->resize(kCatalogLineMax);
    if (!line->empty() && line->back() == '\n')
        line->pop_back();
    // A catalog written with CRLF line ends names the same files.
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return any;
}

}  // namespace

short CdataNIo::ReadCatalog(const char* path, char* translate, char* ignore, char* remove)
{
    if (!path || !translate || !ignore)
        return -1;
    translate[0] = ignore[0] = '\0';
    if (remove)
        remove[0] = '\0';
    if (!path[0])
        return -2000;
    FILE* f = SegOpenFile(path, "r");
    if (!f)
        return -2000;
    std::snprintf(m_szCatalogPath, sizeof m_szCatalogPath, "%s", path);
    const std::string name(path);
    const size_t slash = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext.compare(0, 4, ".cat") != 0) {
        std::fclose(f);
        return 0;
    }
    const std::string folder = folderOf(path);
    std::string line;
    while (readCatalogLine(f, &line)) {
        // Exactly one character follows the keyword; the rest is the path.
        auto rest = [&line](size_t keyword) { return line.size() > keyword + 1 ? line.substr(keyword + 1) : std::string(); };
        if (line.compare(0, 9, "TRANSLATE") == 0)
            takeTablePath(translate, folder, rest(9));
        else if (line.compare(0, 6, "IGNORE") == 0)
            takeTablePath(ignore, folder, rest(6));
        else if (line.compare(0, 6, "REMOVE") == 0)
            takeTablePath(remove, folder, rest(6));
    }
    m_pTagTables = std::make_unique<CSpTagTables>(translate[0] ? translate : nullptr, ignore[0] ? ignore : nullptr);
    std::fclose(f);
    return 1;
}

std::string CdataNIo::FirstMissingDtd(const char* catalog)
{
    FILE* cat = catalog ? SegOpenFile(catalog, "r") : nullptr;
    if (!cat)
        return {};
    const std::string folder = folderOf(catalog);
    std::string line, missing;
    while (missing.empty() && readCatalogLine(cat, &line)) {
        if (line.compare(0, 3, "DTD") != 0)
            continue;
        const std::string rest = line.size() > 4 ? line.substr(4) : std::string();
        const std::string path = isAbsolute(rest) ? rest : folder + rest;
        if (!canOpen(path.c_str()))
            missing = path;
    }
    std::fclose(cat);
    return missing;
}

namespace {

// The problem counter of one parse: negative counts errors, positive warnings.
int TaggedImportNotify(int kind, int* counter, CmsgApi* m)
{
    if (kind == SGML_REPORT_ERRORS) {
        *counter = *counter >= 0 ? -1 : *counter - 1;
        return *counter;
    }
    if (kind == SGML_REPORT_PROBLEMS) {
        if (*counter >= 0)
            ++*counter;
        if (m)
            m->Display(8449, DATAN_MSG_PARSE_WARNINGS);
        return *counter;
    }
    return kind - 2;
}

// The document's file name without folder and extension, cut to 8 bytes (7
// when the eighth is a lead byte).
std::string errorListStem(const char* document)
{
    std::string name(document);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    if (name.size() > 8)
        name = name.substr(0, IsSjisLeadByte(static_cast<unsigned char>(name[7])) ? 7 : 8);
    return name;
}

// The phrases of a sentence's tags: an enclosing phrase for a listed tag pair
// around text, else a stand-alone phrase for each tag.
void tagMarks(const char* text, const CSpTagTables* tables, CdataNBase::Marks* marks, CTagPhraseScan* scan)
{
    auto byteOf = [text](const DtagSpan& d) { return int(d.pointer - text); };
    auto last = [&](const DtagSpan& d) { return byteOf(d) + d.length - 1; };
    for (const DtagPhraseSpans& ph : scan->Run(text, int(std::strlen(text)), tables)) {
        const DtagSpan& open = ph.startTag;
        const DtagSpan& close = ph.endTag;
        const bool pair = open.length && close.length;
        if (pair && ph.HasText() && byteOf(close) != last(open) + 1) {
            marks->push_back({DATAN_FAMILY_ENCLOSING, byteOf(open), last(close), last(open), byteOf(close)});
        } else {
            for (const DtagSpan* tag : {&open, &close})
                if (tag->length)
                    marks->push_back({DATAN_FAMILY_STANDALONE | 1, byteOf(*tag), last(*tag), byteOf(*tag), last(*tag)});
        }
    }
}

// A path of the program as the user finds it in the file system.
bool hasWordBytes(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}


}  // namespace

int CdataNIo::ImportTagged(const char* document, const char* catalog, int reportProblems, int option)
{
    if (!m_pModel || !document || !catalog)
        return DATAN_ERR_ARG;
    CmsgApi* m = msg();
    if (m)
        m->Display(256, "");
    int counter = 0;
    const char* dot = std::strrchr(document, '.');
    const char* sep = std::strrchr(document, '\\');
    SetOriginalExt(dot && (!sep || dot > sep) ? dot : "");
    char errorList[DATAN_IO_PATH_MAX * 2], filtered[DATAN_IO_PATH_MAX * 2];
    std::snprintf(errorList, sizeof errorList, "%s%s_%05d_err.txt", m_szTempFolder, errorListStem(document).c_str(),
                  m_nNumber);
    std::snprintf(filtered, sizeof filtered, "%s%s%05d.tmp", m_szTempFolder, "#sgml", m_nNumber);
    if (std::strlen(errorList) >= size_t(SGML_PATH_MAX) || std::strlen(filtered) >= size_t(SGML_PATH_MAX)) {
        if (m)
            m->Display(514, DATAN_MSG_WORK_PATH_TOO_LONG, errorList);
        return DATAN_ERR_WIO_OPEN;
    }
    const bool english = m_pModel->IsEJ();
    if (CdataNPane* p = pane())
        p->ClearSelection(0);

    char translate[DATAN_IO_PATH_MAX], ignore[DATAN_IO_PATH_MAX], remove[DATAN_IO_PATH_MAX];
    const short catalogRead = ReadCatalog(catalog, translate, ignore, remove);
    if (catalogRead < 0)
        return catalogRead;

    // The document, checked and normalised, into the temporary file.
    std::string text;
    const int read = readNormalized(document, english, &text);
    if (read == DATAN_ERR_WIO_OPEN) {
        if (m)
            m->Display(514, DATAN_MSG_OPEN_FAILED, document);
        return DATAN_ERR_WIO_OPEN;
    }
    if (read == 1)
        return -1;
    if (read == 2)
        return 0;
    FILE* temp = platform::openFile(m_szTempFile, "wb");
    if (!temp) {
        if (m)
            m->Display(514, DATAN_MSG_TEMP_FAILED, m_szTempFile);
        return DATAN_ERR_WIO_OPEN;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), temp) == text.size();
    if (std::fclose(temp) != 0 || !written) {
        if (m)
            m->Display(514, DATAN_MSG_TEMP_WRITE_FAILED, platform::userPath(m_szTempFile).c_str());
        return DATAN_ERR_WIO_OPEN;
    }
    if (m)
        m->Display(256, "");

    // The filtered document stays in memory: the parse reads it there and
    // the segments are cut from the same bytes.
    std::string copy;
    if (remove[0]) {
        CTagFilter filter;
        filter.Load(remove);
        // A document without a listed tag is read as it stands.
        if (!filter.FilterText(text, &copy))
            copy = std::move(text);
    } else {
        DeleteFileA(filtered);
        if (!MoveFileA(m_szTempFile, filtered)) {
            if (m)
                m->Display(514, DATAN_MSG_TEMP_RENAME_FAILED, platform::userPath(m_szTempFile).c_str());
            return DATAN_ERR_WIO_OPEN;
        }
        copy = std::move(text);
    }
    text = std::string();
    if (m)
        m->Display(256, DATAN_MSG_PARSING);

    CSgmlParseRequest request;
    std::memset(&request, 0, sizeof request);
    std::snprintf(request.document, sizeof request.document, "%s", filtered);
    std::snprintf(request.errorFile, sizeof request.errorFile, "%s", errorList);
    CSgmlParser parser;
    int dtds = 0;
    auto addDtd = [&](const std::string& path) {
        if (path.size() >= size_t(SGML_PATH_MAX) || !canOpen(path.c_str())) {
            if (m)
                m->Display(514, DATAN_MSG_NO_CATALOG_FILE,
                           platform::userPath(path.substr(0, DATAN_IO_PATH_MAX)).c_str());
            return true;
        }
        if (dtds == SGML_DTD_USED) {
            if (m)
                m->Display(513, DATAN_MSG_TOO_MANY_DTDS, platform::userPath(path).c_str());
            return false;
        }
        std::memcpy(request.dtd[dtds++], path.c_str(), path.size() + 1);
        return true;
    };
    if (catalogRead == 1) {
        parser.TagIndex().SetTagTables(translate[0] ? translate : nullptr, ignore[0] ? ignore : nullptr);
        FILE* cat = SegOpenFile(catalog, "r");
        if (!cat) {
            if (m) {
                m->Display(256, "");
                m->Display(514, DATAN_MSG_NO_CATALOG_FILE, platform::userPath(catalog).c_str());
            }
            DeleteFileA(filtered);
            return DATAN_ERR_WIO_OPEN;
        }
        const std::string folder = folderOf(catalog);
        std::string line;
        while (readCatalogLine(cat, &line)) {
            if (line.compare(0, 3, "DTD") != 0)
                continue;
            const std::string rest = line.size() > 4 ? line.substr(4) : std::string();
            if (!addDtd(isAbsolute(rest) ? rest : folder + rest))
                break;
        }
        std::fclose(cat);
    } else {
        addDtd(catalog);
    }

    if (m)
        m->Display(256, DATAN_MSG_SEGMENTING);
    SetWaitCursor(1);
    CSgmlParser::Report notify;
    if (reportProblems)
        notify = [&counter, m](int kind) { return TaggedImportNotify(kind, &counter, m); };
    else
        notify = [](int) { return 0; };
    // A document too large for the parser's records ends the import with the
    // parser's own report, not the program.
    int parsed = 0;
    bool exhausted = false;
    try {
        parsed = parser.Parse(&request, notify, 0, copy);
    } catch (const std::bad_alloc&) {
        exhausted = true;
    }
    SetWaitCursor(0);
    if (exhausted) {
        SgmlErrorBox(platform::utf8ToCp932("メモリー不足").c_str());
        DeleteFileA(filtered);
        if (m)
            m->Display(8706, DATAN_MSG_IMPORT_ERROR, DATAN_ERR_MEMORY);
        return DATAN_ERR_MEMORY;
    }

    int rc = parsed < 0 ? DATAN_ERR_WIO_OPEN : 0;
    int sentences = 0;
    bool stopped = false;
    if (rc == 0 && counter < 0) {
        // A load without a window (a script's) learns it from the trace log.
        CtraceApi::TraceInfo(__FILE__, __LINE__, 2);
        CtraceApi::TraceFile("CdataNIo::ImportTagged() %s: %d tag errors, see %s", document, -counter,
                             platform::userPath(errorList).c_str());
    }
    if (rc == 0 && counter < 0 && m) {
        m->Display(1024, DATAN_MSG_ASK_PARSE_ERRORS, platform::userPath(errorList).c_str());
        stopped = m->GetResultCode() == MSGRESULT_NO;
    }
    CdataNPane* p = pane();
    if (p)
        p->BeginUpdate();
    if (rc == 0 && m_pModel->IsEmptyDocument() && m_pModel->GetRowCount() == 1 && m_pModel->DeleteSentence(1, 0) < 0)
        rc = -1;
    if (rc == 0 && !stopped) {
        std::unique_ptr<CSegMgrBase> seg = makeSegmenter(english, option);
        parser.SegmentChunks(seg.get(), copy);
        const std::vector<const CSegPos*> pieces = sentenceSegments(*seg);
        const int segments = int(pieces.size());
        // A sentence and the markup before it at most, each text stored as
        // its source and its note.
        m_pModel->ReserveRows(2 * segments + 1, int64_t(copy.size()), 0, int64_t(copy.size()));
        int row = 0, end = 0;
        CTagPhraseScan phraseScan;
        const CdataNBase::MarksOf marksOf = [this, &phraseScan](const char* text, CdataNBase::Marks* marks) {
            if (marksTags())
                tagMarks(text, m_pTagTables.get(), marks, &phraseScan);
        };
        CdataNRowQueue rows(m_pModel, &row);
        // Reused for every row, so that a row costs no allocation of its own.
        std::string gap, piece;
        CdataNBase::Marks marks;
        constexpr WORD markupFlags = DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED;
        auto markup = [&](int from, int to) {
            if (to <= from)
                return 0;
            // Markup without an escape is stored where it lies in the
            // document, up to a NUL within it as a NUL-ended copy would be.
            const char* at = copy.data() + from;
            const size_t bytes = size_t(to - from);
            if (!std::memchr(at, '\\', bytes)) {
                const void* nul = std::memchr(at, 0, bytes);
                return rows.addTranslated(at, nul ? int(static_cast<const char*>(nul) - at) : int(bytes), markupFlags, 0);
            }
            gap.assign(copy, size_t(from), size_t(to - from));
            stripMarkupEscapes(&gap);
            return rows.add(gap.c_str(), gap.c_str(), markupFlags, 0, gap.c_str());
        };
        for (int i = 0; i < segments && rc >= 0; ++i) {
            const CSegPos& s = *pieces[size_t(i)];
            if (s.offset < end || size_t(s.offset) + size_t(s.length) > copy.size())
                break;
            if ((rc = markup(end, s.offset)) < 0)
                break;
            piece.assign(copy, size_t(s.offset), size_t(s.length));
            stripMarkupEscapes(&piece);
            WORD kind = segmentKind(s);
            if (kind == 0 && !hasWordBytes(piece))
                kind = 3;
            const bool copied = stripBracketEscapes(&piece, (s.flags & SEGF_NOTPROSE) != 0) == 1;
            int marked = 0;
            if (copied) {
                rc = rows.add(piece.c_str(), piece.c_str(), DATAN_ST_TRANSLATED | DATAN_ST_TRLOCK, kind, piece.c_str());
            } else {
                marks.clear();
                marksOf(piece.c_str(), &marks);
                rc = rows.addMarked(piece.c_str(), kind, piece.c_str(), marks, marksOf, &marked);
            }
            if (rc < 0) {
                if (m)
                    m->Display(8192, 0);
                break;
            }
            ++sentences;
            if (marked < 0) {
                rc = marked;
                break;
            }
            if (sentences % 10 == 0 && m) {
                m->Display(256, DATAN_MSG_IMPORT_PROGRESS, i + 1, segments - i - 1);
                platform::keepAlive();
            }
            end = s.offset + s.length;
        }
        if (rc >= 0)
            rc = markup(end, int(copy.size()));
        if (const int flushed = rows.flush(); flushed < 0 && rc >= 0)
            rc = flushed;
        m_pModel->ClearModified();
    }
    DeleteFileA(filtered);
    if (sentences == 0 && rc >= 0) {
        int row = m_pModel->GetRowCount();
        const int r = insertRow(&row, "", nullptr, 0, 0, "");
        if (r < 0)
            rc = r;
    }
    if (p)
        p->EndUpdate();
    if (counter < 0) {
        if (m)
            m->Display(258, DATAN_MSG_PARSE_ERRORS, counter);
    } else {
        DeleteFileA(errorList);
        if (m)
            m->Display(counter > 0 ? 257 : 256, counter > 0 ? DATAN_MSG_PARSE_WARNINGS : DATAN_MSG_SENTENCES_READ, sentences);
    }
    if (rc < 0) {
        if (m)
            m->Display(8706, DATAN_MSG_IMPORT_ERROR, rc);
        return rc;
    }
    return sentences;
}

int CdataNIo::MarkTagPhrases(int position, int addressing)
{
    if (!marksTags())
        return 0;
    const char* text = m_pModel->GetText(position, 0, addressing);
    if (!text)
        return 0;
    CdataNBase::Marks marks;
    CTagPhraseScan scan;
    tagMarks(text, m_pTagTables.get(), &marks, &scan);
    for (const auto& a : marks) {
        const int r = m_pModel->AddPhraseChecked(position, a[1], a[2], a[3], a[4], addressing, a[0], 1);
        if (r < 0) {
            m_pModel->RemoveMarkupPhrases(position, addressing, 0, 0);
            return r;
        }
    }
    return 0;
}

bool CdataNIo::marksTags() const
{
    return m_pModel && m_pTagTables && (m_wImportMode == DATAN_IMPORT_SGML || m_wImportMode == DATAN_IMPORT_TAGGED);
}
