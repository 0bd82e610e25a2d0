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
    const std::string folder = platform::folderPart(path);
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
    const std::string folder = platform::folderPart(catalog);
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
            m->Display(MSGSTYLE_STATUS_8449, DATAN_MSG_PARSE_WARNINGS);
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

// The phases of one tagged import, in the order ImportTagged runs them; each
// returns a negative code (or a stop) that ends the import there.
class CdataNIo::TaggedImport {
public:
    TaggedImport(CdataNIo& io, const char* document, const char* catalog, int reportProblems, int option)
        : m_io(io), m_document(document), m_catalog(catalog), m_reportProblems(reportProblems), m_option(option),
          m_msg(io.msg()), m_english(io.m_pModel->IsEJ())
    {
        std::memset(&m_request, 0, sizeof m_request);
    }

    int Run()
    {
        say(MSGSTYLE_STATUS, "");
        m_io.m_nLastTagErrors = 0;
        m_io.m_strLastErrorList.clear();
        const char* dot = std::strrchr(m_document, '.');
        const char* sep = std::strrchr(m_document, '\\');
        m_io.SetOriginalExt(dot && (!sep || dot > sep) ? dot : "");
        if (int rc = namePaths(); rc < 0)
            return rc;
        if (CdataNPane* p = m_io.pane())
            p->ClearSelection(0);
        m_catalogRead = m_io.ReadCatalog(m_catalog, m_translate, m_ignore, m_remove);
        if (m_catalogRead < 0)
            return m_catalogRead;
        if (int rc = writeNormalizedCopy(); rc != 1)
            return rc == kQuiet ? 0 : rc;
        if (int rc = filterMarkup(); rc < 0)
            return rc;
        say(MSGSTYLE_STATUS, DATAN_MSG_PARSING);
        if (int rc = listDtds(); rc < 0)
            return rc;
        if ((m_rc = parse()) == DATAN_ERR_MEMORY)
            return m_rc;
        const bool stopped = reportTagErrors();
        CdataNPane* p = m_io.pane();
        if (p)
            p->BeginUpdate();
        if (m_rc == 0 && m_io.m_pModel->IsEmptyDocument() && m_io.m_pModel->GetRowCount() == 1 &&
            m_io.m_pModel->DeleteSentence(1, 0) < 0)
            m_rc = -1;
        if (m_rc == 0 && !stopped)
            storeSentences();
        DeleteFileA(m_filtered.c_str());
        if (m_sentences == 0 && m_rc >= 0) {
            int row = m_io.m_pModel->GetRowCount();
            const int r = m_io.insertRow(&row, "", nullptr, 0, 0, "");
            if (r < 0)
                m_rc = r;
        }
        if (p)
            p->EndUpdate();
        return finish();
    }

private:
    // writeNormalizedCopy's "nothing to read, say nothing" (the import gives 0).
    static constexpr int kQuiet = 2;
    // The status line counts the sentences read every this many: a text per
    // sentence would cost more than storing the short sentences of a page.
    static constexpr int kProgressEvery = 10;

    // A message or status text (a number or a format), when there is a
    // message object to show it.
    template <typename Format, typename... Args>
    void say(int style, Format format, Args... args) const
    {
        if (m_msg)
            m_msg->Display(style, format, args...);
    }

    // The error list and the filtered copy in the work folder, both named
    // for the user's file; a path the parser could not take ends the import.
    int namePaths()
    {
        const char* named = m_io.m_strSourceName.empty() ? m_document : m_io.m_strSourceName.c_str();
        char number[16];
        std::snprintf(number, sizeof number, "%05d", m_io.m_nNumber);
        m_errorList = std::string(m_io.m_szTempFolder) + errorListStem(named) + "_" + number + "_err.txt";
        m_filtered = std::string(m_io.m_szTempFolder) + "#sgml" + number + ".tmp";
        if (m_errorList.size() >= size_t(SGML_PATH_MAX) || m_filtered.size() >= size_t(SGML_PATH_MAX)) {
            say(MSGSTYLE_BOX_WARN, DATAN_MSG_WORK_PATH_TOO_LONG, m_errorList.c_str());
            return DATAN_ERR_WIO_OPEN;
        }
        return 0;
    }

    // The document, checked and normalised, in m_text and in the temporary
    // file: 1 to go on, kQuiet, or a negative code.
    int writeNormalizedCopy()
    {
        const int read = m_io.readNormalized(m_document, m_english, &m_text);
        if (read == DATAN_ERR_WIO_OPEN) {
            say(MSGSTYLE_BOX_WARN, DATAN_MSG_OPEN_FAILED, m_document);
            return DATAN_ERR_WIO_OPEN;
        }
        if (read == 1)
            return -1;
        if (read == 2)
            return kQuiet;
        FILE* temp = platform::openFile(m_io.m_szTempFile, "wb");
        if (!temp) {
            say(MSGSTYLE_BOX_WARN, DATAN_MSG_TEMP_FAILED, m_io.m_szTempFile);
            return DATAN_ERR_WIO_OPEN;
        }
        const bool written = std::fwrite(m_text.data(), 1, m_text.size(), temp) == m_text.size();
        if (std::fclose(temp) != 0 || !written) {
            say(MSGSTYLE_BOX_WARN, DATAN_MSG_TEMP_WRITE_FAILED, platform::userPath(m_io.m_szTempFile).c_str());
            return DATAN_ERR_WIO_OPEN;
        }
        say(MSGSTYLE_STATUS, "");
        return 1;
    }

    // The text the parse reads, in m_copy: without the catalog's removed
    // tags, or the normalised text itself, whose file takes the filtered
    // copy's name. It stays in memory: the parse reads it there and the
    // segments are cut from the same bytes.
    int filterMarkup()
    {
        if (m_remove[0]) {
            CTagFilter filter;
            filter.Load(m_remove);
            // A document without a listed tag is read as it stands.
            if (!filter.FilterText(m_text, &m_copy))
                m_copy = std::move(m_text);
        } else {
            DeleteFileA(m_filtered.c_str());
            if (!MoveFileA(m_io.m_szTempFile, m_filtered.c_str())) {
                say(MSGSTYLE_BOX_WARN, DATAN_MSG_TEMP_RENAME_FAILED, platform::userPath(m_io.m_szTempFile).c_str());
                return DATAN_ERR_WIO_OPEN;
            }
            m_copy = std::move(m_text);
        }
        m_text = std::string();
        return 0;
    }

    // One DTD into the request; false stops the listing (the request is full).
    bool addDtd(const std::string& path)
    {
        if (path.size() >= size_t(SGML_PATH_MAX) || !canOpen(path.c_str())) {
            say(MSGSTYLE_BOX_WARN, DATAN_MSG_NO_CATALOG_FILE, platform::userPath(path.substr(0, DATAN_IO_PATH_MAX)).c_str());
            return true;
        }
        if (m_dtds == SGML_DTD_USED) {
            say(MSGSTYLE_BOX_ERROR, DATAN_MSG_TOO_MANY_DTDS, platform::userPath(path).c_str());
            return false;
        }
        std::memcpy(m_request.dtd[m_dtds++], path.c_str(), path.size() + 1);
        return true;
    }

    // The parse request: the files, and the DTDs of the catalog (with its
    // tag tables) or the one DTD given in its place.
    int listDtds()
    {
        // Both fit: namePaths checked them against the parser's path limit.
        std::snprintf(m_request.document, sizeof m_request.document, "%s", m_filtered.c_str());
        std::snprintf(m_request.errorFile, sizeof m_request.errorFile, "%s", m_errorList.c_str());
        if (m_catalogRead != 1) {
            addDtd(m_catalog);
            return 0;
        }
        m_parser.TagIndex().SetTagTables(m_translate[0] ? m_translate : nullptr, m_ignore[0] ? m_ignore : nullptr);
        FILE* cat = SegOpenFile(m_catalog, "r");
        if (!cat) {
            say(MSGSTYLE_STATUS, "");
            say(MSGSTYLE_BOX_WARN, DATAN_MSG_NO_CATALOG_FILE, platform::userPath(m_catalog).c_str());
            DeleteFileA(m_filtered.c_str());
            return DATAN_ERR_WIO_OPEN;
        }
        const std::string folder = platform::folderPart(m_catalog);
        std::string line;
        while (readCatalogLine(cat, &line)) {
            if (line.compare(0, 3, "DTD") != 0)
                continue;
            const std::string rest = line.size() > 4 ? line.substr(4) : std::string();
            if (!addDtd(isAbsolute(rest) ? rest : folder + rest))
                break;
        }
        std::fclose(cat);
        return 0;
    }

    // The parse, its problems counted in m_counter: 0, a negative code, or
    // DATAN_ERR_MEMORY after the parser's own report when its records do
    // not fit in memory (the import ends, not the program).
    int parse()
    {
        say(MSGSTYLE_STATUS, DATAN_MSG_SEGMENTING);
        SetWaitCursor(1);
        CSgmlParser::Report notify;
        if (m_reportProblems)
            notify = [this](int kind) { return TaggedImportNotify(kind, &m_counter, m_msg); };
        else
            notify = [](int) { return 0; };
        int parsed = 0;
        bool exhausted = false;
        try {
            parsed = m_parser.Parse(&m_request, notify, 0, m_copy);
        } catch (const std::bad_alloc&) {
            exhausted = true;
        }
        SetWaitCursor(0);
        if (exhausted) {
            SgmlErrorBox(platform::utf8ToCp932("メモリー不足").c_str());
            DeleteFileA(m_filtered.c_str());
            say(MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_IMPORT_ERROR, DATAN_ERR_MEMORY);
            return DATAN_ERR_MEMORY;
        }
        return parsed < 0 ? DATAN_ERR_WIO_OPEN : 0;
    }

    // Tag errors are told in the trace log, for a load without a window (a
    // script's), and kept for the caller; the window asks whether to read
    // the text all the same. Whether the user said no.
    bool reportTagErrors()
    {
        if (m_rc != 0 || m_counter >= 0)
            return false;
        const std::string list = platform::userPath(m_errorList);
        m_io.m_nLastTagErrors = -m_counter;
        m_io.m_strLastErrorList = list;
        QUILLON_TRACE(2, "CdataNIo::ImportTagged() %s: %d tag errors, see %s", m_document, -m_counter, list.c_str());
        if (!m_msg)
            return false;
        m_msg->Display(MSGSTYLE_QUESTION, DATAN_MSG_ASK_PARSE_ERRORS, list.c_str());
        return m_msg->GetResultCode() == MSGRESULT_NO;
    }

    // The row of the markup between two sentences (none when empty).
    int addMarkup(CdataNRowQueue& rows, int from, int to)
    {
        constexpr WORD markupFlags = DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED;
        if (to <= from)
            return 0;
        // Markup without an escape is stored where it lies in the
        // document, up to a NUL within it as a NUL-ended copy would be.
        const char* at = m_copy.data() + from;
        const size_t bytes = size_t(to - from);
        if (!std::memchr(at, '\\', bytes)) {
            const void* nul = std::memchr(at, 0, bytes);
            return rows.addTranslated(at, nul ? int(static_cast<const char*>(nul) - at) : int(bytes), markupFlags, 0);
        }
        m_gap.assign(m_copy, size_t(from), bytes);
        stripMarkupEscapes(&m_gap);
        return rows.add(m_gap.c_str(), m_gap.c_str(), markupFlags, 0, m_gap.c_str());
    }

    // The segmented text into the model: each sentence with its tag
    // phrases, the markup between sentences as unnumbered rows.
    void storeSentences()
    {
        std::unique_ptr<CSegMgrBase> seg = m_io.makeSegmenter(m_english, m_option);
        m_parser.SegmentChunks(seg.get(), m_copy);
        const std::vector<const CSegPos*> pieces = sentenceSegments(*seg);
        const int segments = int(pieces.size());
        // At most a sentence and the markup before it for each segment, and
        // the markup after the last: one reservation for the whole page.
        m_io.m_pModel->ReserveRows(2 * segments + 1, int64_t(m_copy.size()), 0, int64_t(m_copy.size()));
        int row = 0, end = 0;
        CTagPhraseScan phraseScan;
        const CdataNBase::MarksOf marksOf = [this, &phraseScan](const char* text, CdataNBase::Marks* marks) {
            if (m_io.marksTags())
                tagMarks(text, m_io.m_pTagTables.get(), marks, &phraseScan);
        };
        CdataNRowQueue rows(m_io.m_pModel, &row);
        // Reused for every row, so that a row costs no allocation of its own.
        std::string piece;
        CdataNBase::Marks marks;
        for (int i = 0; i < segments && m_rc >= 0; ++i) {
            const CSegPos& s = *pieces[size_t(i)];
            if (s.offset < end || size_t(s.offset) + size_t(s.length) > m_copy.size())
                break;
            if ((m_rc = addMarkup(rows, end, s.offset)) < 0)
                break;
            piece.assign(m_copy, size_t(s.offset), size_t(s.length));
            stripMarkupEscapes(&piece);
            WORD kind = segmentKind(s);
            if (kind == 0 && !hasWordBytes(piece))
                kind = 3;
            const bool copied = stripBracketEscapes(&piece, (s.flags & SEGF_NOTPROSE) != 0) == 1;
            int marked = 0;
            if (copied) {
                m_rc = rows.add(piece.c_str(), piece.c_str(), DATAN_ST_TRANSLATED | DATAN_ST_TRLOCK, kind, piece.c_str());
            } else {
                marks.clear();
                marksOf(piece.c_str(), &marks);
                m_rc = rows.addMarked(piece.c_str(), kind, piece.c_str(), marks, marksOf, &marked);
            }
            if (m_rc < 0) {
                say(MSGSTYLE_STATUS_CLEAR, 0);
                break;
            }
            ++m_sentences;
            if (marked < 0) {
                m_rc = marked;
                break;
            }
            if (m_sentences % kProgressEvery == 0) {
                say(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, i + 1, segments - i - 1);
                platform::keepAlive();
            }
            end = s.offset + s.length;
        }
        if (m_rc >= 0)
            m_rc = addMarkup(rows, end, int(m_copy.size()));
        if (const int flushed = rows.flush(); flushed < 0 && m_rc >= 0)
            m_rc = flushed;
        m_io.m_pModel->ClearModified();
    }

    // The closing status texts; the error list stays only when it lists errors.
    int finish()
    {
        if (m_counter < 0) {
            say(MSGSTYLE_STATUS_WARN, DATAN_MSG_PARSE_ERRORS, m_counter);
        } else {
            DeleteFileA(m_errorList.c_str());
            say(m_counter > 0 ? MSGSTYLE_STATUS_INFO : MSGSTYLE_STATUS, m_counter > 0 ? DATAN_MSG_PARSE_WARNINGS : DATAN_MSG_SENTENCES_READ,
                m_sentences);
        }
        if (m_rc < 0) {
            say(MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_IMPORT_ERROR, m_rc);
            return m_rc;
        }
        return m_sentences;
    }

    CdataNIo& m_io;
    const char* m_document;
    const char* m_catalog;
    const int m_reportProblems, m_option;
    CmsgApi* const m_msg;
    const bool m_english;
    std::string m_errorList, m_filtered;
    char m_translate[DATAN_IO_PATH_MAX] = {}, m_ignore[DATAN_IO_PATH_MAX] = {}, m_remove[DATAN_IO_PATH_MAX] = {};
    short m_catalogRead = 0;
    std::string m_text, m_copy, m_gap;
    CSgmlParseRequest m_request;
    CSgmlParser m_parser;
    int m_dtds = 0;
    int m_counter = 0;  // negative: the errors; positive: the warnings
    int m_rc = 0;
    int m_sentences = 0;
};

int CdataNIo::ImportTagged(const char* document, const char* catalog, int reportProblems, int option)
{
    if (!m_pModel || !document || !catalog)
        return DATAN_ERR_ARG;
    return TaggedImport(*this, document, catalog, reportProblems, option).Run();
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
