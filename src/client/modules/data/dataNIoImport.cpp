// The text imports of the sentence-pair model: plain lines, analysed text cut
// by the segmenter, pair text in marker blocks, two-line pairs and CSV.
#include "dataNIo.h"

#include "dataCsvLine.h"
#include "dataNBase.h"
#include "dataNExport.h"
#include "dataNRowQueue.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"
#include "platform/mbctype.h"
#include "platform/window.h"
#include "segMgr.h"
#include "sgmlSupport.h"
#include "utilBlock16.h"
#include "utilSjis.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr WORD ST_PAIR_TRANSLATED = DATAN_ST_TRANSLATED | DATAN_ST_TRLOCK;
constexpr WORD ST_GEN_MACHINE = 0x0100;

// Reads one line of a stream whole, whatever its length; false at the end.
bool readLine(FILE* fp, std::string* line)
{
    line->clear();
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, fp)) {
        line->append(chunk);
        if (!line->empty() && line->back() == '\n')
            return true;
    }
    return !line->empty();
}

void chopLineFeed(std::string* s)
{
    while (!s->empty() && (s->back() == '\n' || s->back() == '\r'))
        s->pop_back();
}

}  // namespace

const char* ReadBufferLine(std::string* line, const char* text, int maximum, int* state)
{
    line->clear();
    if (!text || !*text) {
        *state = -1;
        return nullptr;
    }
    const char* p = text;
    while (*p && *p != '\n' && *p != '\r')
        ++p;
    // A line longer than the maximum is kept whole: a caller that reads it in
    // pieces of the maximum would otherwise lose the rest of the text.
    (void)maximum;
    line->assign(text, size_t(p - text));
    if (!*p) {
        *state = 0;
        return p;
    }
    if (*p == '\r' && p[1] == '\n')
        ++p;
    *state = 1;
    return p + 1;
}

std::string QuoteCsvField(const char* text)
{
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            out += '"';
        out += *p;
    }
    return out + '"';
}

namespace {

// A text with a letter or a double-byte byte keeps its bracket escapes.
bool keepsBracketEscapes(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = BYTE(p[i]);
        if (c >= 0x80 || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
            return true;
    }
    return false;
}

// Whether a segment goes in as it stands, no escape of either kind to strip,
// judged in one pass over it; *upToNul receives the bytes before its first
// NUL (all n without one): only a damaged text holds a NUL.
bool keepsItsBytes(const char* p, size_t n, size_t* upToNul)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\'), zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = block16::load(p + i);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, zero))))
            break;
    }
#endif
    const void* nul = std::memchr(p + i, 0, n - i);
    *upToNul = nul ? size_t(static_cast<const char*>(nul) - p) : n;
    return !std::memchr(p + i, '\\', n - i) && keepsBracketEscapes(p, n);
}

}  // namespace

int stripBracketEscapes(std::string* text, bool force)
{
    if (!force && keepsBracketEscapes(text->data(), text->size()))
        return 0;
    std::string out;
    out.reserve(text->size());
    for (size_t i = 0; i < text->size(); ++i) {
        const unsigned char c = BYTE((*text)[i]);
        if (_ismbblead(c) && i + 1 < text->size()) {
            out += (*text)[i];
            out += (*text)[++i];
        } else if (c == '\\' && i + 1 < text->size() && ((*text)[i + 1] == '[' || (*text)[i + 1] == ']')) {
            ++i;
        } else {
            out += char(c);
        }
    }
    *text = std::move(out);
    return 1;
}

void stripMarkupEscapes(std::string* text)
{
    // Most text has no escape at all: it stays as it is, uncopied.
    if (text->find('\\') == std::string::npos)
        return;
    std::string out;
    out.reserve(text->size());
    const std::string& s = *text;
    for (size_t i = 0; i < s.size();) {
        // A double-byte character goes whole: its second byte may be a
        // backslash (0x5C), which opens no escape.
        if (IsSjisLeadByte(BYTE(s[i])) && i + 1 < s.size()) {
            out += s[i];
            out += s[i + 1];
            i += 2;
            continue;
        }
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == '|' || next == '_') {
                i += 2;
                continue;
            }
            if (next == '}' && i > 0 && s[i - 1] == '\n') {
                i += 2;
                continue;
            }
            if (i + 2 < s.size() && s[i + 2] == '{' && std::isalpha(BYTE(next))) {
                i += 3;
                continue;
            }
        }
        out += s[i++];
    }
    *text = std::move(out);
}

// ------------------------------------------------------------ the preamble

// Where the lines come from: a text in memory or a file reopened in text mode.
struct CdataNIo::Source {
    std::string text;  // a text in memory, copied so that it ends in a NUL
    const char* next = nullptr;
    FILE* fp = nullptr;
    int lines = 0;
    std::string path;
    ~Source()
    {
        if (fp)
            std::fclose(fp);
    }
    bool line(std::string* out)
    {
        if (fp)
            return readLine(fp, out);
        int state = -1;
        const char* after = ReadBufferLine(out, next, DATAN_IO_LINE_MAX, &state);
        if (!after)
            return false;
        next = after;
        if (state == 1)
            *out += '\n';
        return true;
    }
};

CdataNPane* CdataNIo::pane() const { return m_pModel ? m_pModel->GetPane() : nullptr; }

CmsgApi* CdataNIo::msg() const
{
    CdataNPane* p = pane();
    return p ? p->GetMsgApi() : nullptr;
}

// 0 to go on, 1 when there is nothing to read (result 0), else a negative code.
int CdataNIo::preamble(int bufferLength, const char* source, int* position, int addressing, bool recordExt,
                       Source* in)
{
    CmsgApi* m = msg();
    if (*position < 1)
        m_wImportMode = DATAN_IMPORT_PLAIN;
    if (CdataNPane* p = pane())
        p->ClearSelection(0);
    if (m_pModel->IsEmptyDocument() && m_pModel->GetRowCount() == 1 && m_pModel->DeleteSentence(1, 0) < 0) {
        if (m)
            m->Display(MSGSTYLE_STATUS_WARN, DATAN_MSG_NOT_SAVED);
        return -1;
    }
    auto countLines = [&](const std::string& bytes) {
        for (char c : bytes)
            in->lines += c == '\n';
    };
    if (bufferLength > 0) {
        if (!source || !IsValidSjisText(source, bufferLength)) {
            if (m)
                m->Display(MSGSTYLE_STATUS_WARN, DATAN_MSG_NOT_SJIS);
            return -1;
        }
        in->text.assign(source, size_t(bufferLength));
        in->next = in->text.c_str();
        std::string line;
        int state = 0;
        for (const char* p = in->next; (p = ReadBufferLine(&line, p, DATAN_IO_LINE_MAX, &state));)
            ++in->lines;
    } else {
        if (!source || !*source) {
            if (m)
                m->Display(MSGSTYLE_STATUS_WARN, DATAN_MSG_OPEN_FAILED);
            return DATAN_ERR_WIO_OPEN;
        }
        in->path = source;
        if (recordExt) {
            const char* dot = std::strrchr(source, '.');
            const char* sep = std::strrchr(source, '\\');
            SetOriginalExt(dot && (!sep || dot > sep) ? dot : "");
        }
        FILE* fp = platform::openFile(source, "rb");
        if (!fp) {
            if (m)
                m->Display(MSGSTYLE_STATUS_WARN, DATAN_MSG_OPEN_FAILED);
            return DATAN_ERR_WIO_OPEN;
        }
        std::string bytes(DATAN_IO_LINE_MAX, '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), fp));
        if (bytes.empty()) {
            std::fclose(fp);
            if (m)
                m->Display(MSGSTYLE_STATUS, DATAN_MSG_NOTHING_READ);
            return 1;
        }
        if (!IsValidSjisText(bytes.data(), int(bytes.size()))) {
            std::fclose(fp);
            if (m)
                m->Display(MSGSTYLE_STATUS_WARN, DATAN_MSG_NOT_SJIS);
            return -1;
        }
        countLines(bytes);
        char chunk[8192];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, fp)) > 0;)
            countLines(std::string(chunk, n));
        std::fclose(fp);
        in->fp = platform::openFile(source, "r");
        if (!in->fp) {
            if (m)
                m->Display(MSGSTYLE_STATUS_WARN, DATAN_MSG_OPEN_FAILED);
            return DATAN_ERR_WIO_OPEN;
        }
    }
    if (CdataNPane* p = pane())
        p->BeginUpdate();
    if (addressing == 1 && *position > 0)
        *position = m_pModel->GetRowIndex(*position);
    if (*position < 0)
        *position = 0;
    return 0;
}

// Caret after the position, painting released, the closing status texts.
void CdataNIo::finish(int position, int addressing, int inserted, int failed)
{
    if (CdataNPane* p = pane()) {
        p->SetCaretPos(position + 1, 0, 0, 0, addressing, 0);
        p->EndUpdate();
    }
    if (CmsgApi* m = msg()) {
        if (inserted)
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_SENTENCES_READ, inserted);
        else
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_NOTHING_READ);
        if (failed)
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_NOT_SAVED);
    }
}

// Inserts a row after *row (by row index) and steps past it.
int CdataNIo::insertRow(int* row, const char* source, const char* translation, WORD flags, WORD kind,
                        const char* note)
{
    const int rc = m_pModel->InsertSentence(*row, source, translation, flags, kind, 0, note, 1, 0, 0);
    if (rc >= 0)
        ++*row;
    return rc;
}


// ------------------------------------------------------------- plain lines

int CdataNIo::ImportText(int bufferLength, const char* source, int position, int side, int addressing)
{
    if (!m_pModel)
        return DATAN_ERR_ARG;
    Source in;
    int rc = preamble(bufferLength, source, &position, addressing, true, &in);
    if (rc)
        return rc > 0 ? 0 : rc;
    int row = position, sentences = 0, lines = 0;
    std::string line;
    CdataNRowQueue queue(m_pModel, &row);
    while (in.line(&line)) {
        ++lines;
        rc = queue.add("\n", "\n", DATAN_ST_UNNUMBERED, 0, nullptr);
        if (rc < 0)
            break;
        chopLineFeed(&line);
        if (line.empty())
            continue;
        rc = side == 0 ? queue.add(line.c_str(), nullptr, 0, 0, nullptr)
                       : queue.add(nullptr, line.c_str(), ST_PAIR_TRANSLATED, 0, nullptr);
        if (rc < 0)
            break;
        if (++sentences % 10 == 0)
            if (CmsgApi* m = msg()) {
                m->Display(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, sentences, in.lines - lines);
                platform::keepAlive();
            }
    }
    if (const int flushed = queue.flush(); rc >= 0 && flushed < 0)
        rc = flushed;
    finish(position, addressing, sentences, rc < 0);
    if (rc < 0)
        return rc;
    return addressing ? sentences : row - position;
}

// ----------------------------------------------------------- analysed text

// Hands a segmenter's segments on in groups, as they become final, to the
// thread that makes their rows.
class CdataNSegmentFeed {
public:
    explicit CdataNSegmentFeed(CdataNHandOff<std::vector<CSegPos>>* to) : m_to(to) {}
    // Whether n final segments make a group.
    static bool enough(int n) { return n >= kGroup; }
    // The n segments at first, in their order.
    void pass(const CSegPos* first, int n)
    {
        if (n <= 0)
            return;
        std::vector<CSegPos> group = m_spare.take();
        group.assign(first, first + n);
        const int end = first[n - 1].offset + first[n - 1].length;
        m_to->put(std::move(group));
        m_passed += n;
        if (m_progress)
            m_progress(m_passed, end);
    }
    // Told on the segmenter's thread after each group: the segments handed
    // on so far and where the last of them ends in the text.
    void onPass(std::function<void(int passed, int end)> progress) { m_progress = std::move(progress); }
    // A group's segments once they are used, for a later group: the
    // segmenter's thread then allocates nothing for its groups.
    void giveBack(std::vector<CSegPos>&& used) { m_spare.give(std::move(used)); }

private:
    static constexpr int kGroup = 512;
    CdataNHandOff<std::vector<CSegPos>>* m_to;
    CdataNSpares<std::vector<CSegPos>, 16> m_spare;
    int m_passed = 0;
    std::function<void(int, int)> m_progress;
};

namespace {

// A segmenter that feeds its segments on while it runs. A run of tokens
// marks only the segments made for it, so those before the current run
// stay as they are: once they make a group they are handed on and dropped,
// so that the segmenter holds about a group's segments however long the
// text, and a flush hands on what is left.
template <class Mgr>
class CFedSegmenter final : public Mgr {
public:
    template <class... Args>
    explicit CFedSegmenter(CdataNSegmentFeed* feed, Args... args) : Mgr(args...), m_feed(feed)
    {
    }
    void makeSegments(CSegVector<CTokenPos>& tokens, int first, int clear) override
    {
        if (const int final = this->m_nRunFirst; CdataNSegmentFeed::enough(final)) {
            m_feed->pass(this->m_segments.items, final);
            this->m_segments.Erase(0, final);
            this->m_nRunFirst = 0;
        }
        Mgr::makeSegments(tokens, first, clear);
    }
    int doSegment(FILE* file, int flush) override
    {
        const int rc = Mgr::doSegment(file, flush);
        if (flush) {
            m_feed->pass(this->m_segments.items, this->m_segments.count);
            this->m_segments.Erase(0, this->m_segments.count);
        }
        return rc;
    }

private:
    CdataNSegmentFeed* m_feed;
};

}  // namespace

std::unique_ptr<CSegMgrBase> CdataNIo::makeSegmenter(bool english, int option, CdataNSegmentFeed* feed) const
{
    std::unique_ptr<CSegMgrBase> seg;
    const char* nonEnd = m_szNonEndAbbrev[0] ? m_szNonEndAbbrev : nullptr;
    const char* gen = m_szGenAbbrev[0] ? m_szGenAbbrev : nullptr;
    if (english && feed)
        seg = std::make_unique<CFedSegmenter<CSegmentMgr_E>>(feed, nonEnd, gen);
    else if (english)
        seg = std::make_unique<CSegmentMgr_E>(nonEnd, gen);
    else if (feed)
        seg = std::make_unique<CFedSegmenter<CSegmentMgr_J>>(feed);
    else
        seg = std::make_unique<CSegmentMgr_J>();
    seg->SetOptions(SEGOPT_DROP_NEGATIVE);
    seg->SetLineBreak(BYTE(option));
    return seg;
}

// Kind word of a segment: later tests win.
WORD segmentKind(const CSegPos& seg)
{
    WORD kind = 0;
    if (seg.flags & 0x0010)
        kind = 1;
    if (seg.flags & 0x0100)
        kind = 2;
    if (seg.regionKind)
        kind = 3;
    return kind;
}

// The segments that are sentences, in order, up to one that starts before
// the end of the one before it; the blank and markup pieces between them are
// left to the gaps.
std::vector<const CSegPos*> sentenceSegments(const CSegMgrBase& seg)
{
    std::vector<const CSegPos*> out;
    CSentencePicker pick;
    for (int i = 0; i < seg.GetSegmentCount() && !pick.stopped(); ++i)
        if (const CSegPos& s = seg.GetSegment(i); pick.take(s))
            out.push_back(&s);
    return out;
}

bool CSentencePicker::take(const CSegPos& s)
{
    if (m_stopped || s.offset < m_end) {
        m_stopped = true;
        return false;
    }
    if (s.flags & SEGF_BLANK)
        return false;
    m_end = s.offset + s.length;
    ++m_taken;
    return true;
}

namespace {

// The blanks after a sentence end that the export of the source side puts
// back by itself: only those are left out, so that any other gap (one blank
// after a full stop, three blanks) is written as the text had it.
bool isRestoredBlankGap(const std::string& gap, char lastByte)
{
    return !gap.empty() && gap == sourceGap(lastByte);
}

// How a sentence piece goes in, judged ahead of its row: whether it is
// stored where it lies and then its bytes up to a NUL and, as
// CdataNSentList::ComputedWords gives them, the count of its attribute words.
struct CPieceAhead {
    bool lies = false;
    int length = 0;
    int count = 0;
    size_t words = 0;  // where its words start in the group's words
};

// Whether the piece s of text is stored where it lies, no escape of either
// kind to strip; *upToNul then receives its bytes before a NUL within it.
bool liesAsItIs(const char* text, const CSegPos& s, size_t* upToNul)
{
    return !(s.flags & 0x8000) && keepsItsBytes(text + s.offset, size_t(s.length), upToNul);
}

// Segments on their way to the rows, each sentence piece stored where it
// lies with its attribute words made ahead, all end to end in words.
struct CdataNSegmentGroup {
    std::vector<CSegPos> segments;
    std::vector<CPieceAhead> ahead;  // by segment
    std::vector<WORD> words;

    void judge(const char* text)
    {
        ahead.assign(segments.size(), {});
        std::vector<WORD> one;
        for (size_t i = 0; i < segments.size(); ++i) {
            const CSegPos& s = segments[i];
            size_t upToNul = 0;
            if ((s.flags & SEGF_BLANK) || !liesAsItIs(text, s, &upToNul))
                continue;
            CPieceAhead& a = ahead[i];
            a.lies = true;
            a.length = int(upToNul);
            a.count = CdataNSentList::ComputedWords(text + s.offset, a.length, one);
            a.words = words.size();
            if (a.count > 0)
                words.insert(words.end(), one.begin(), one.begin() + a.count);
        }
    }
};

// The rows of a text's sentence pieces as they come, each after the gap
// before it, every text stored as its source and its note.
class CPieceRows {
public:
    CPieceRows(const char* text, bool english, CdataNRowQueue* queue) : m_text(text), m_english(english), m_queue(queue)
    {
    }

    // False once a row failed: rc() then holds its code. With ahead, the
    // piece as judged beforehand in group.
    bool add(const CSegPos& s, const CdataNSegmentGroup* group = nullptr, const CPieceAhead* ahead = nullptr)
    {
        if (s.offset > m_end) {
            m_gap.assign(m_text + m_end, size_t(s.offset - m_end));
            stripMarkupEscapes(&m_gap);
            if (!(m_english && isRestoredBlankGap(m_gap, m_lastByte))) {
                m_queue->tag(tag(false));
                if ((m_rc = m_queue->add(m_gap.c_str(), m_gap.c_str(), DATAN_ST_UNNUMBERED, 0, m_gap.c_str())) < 0)
                    return false;
            }
        }
        m_queue->tag(tag(true));
        const WORD kind = segmentKind(s);
        const char* at = m_text + s.offset;
        // A piece stored where it lies ends at a NUL within it, as a
        // NUL-ended copy of it would.
        size_t upToNul = ahead ? size_t(ahead->length) : 0;
        if (ahead ? ahead->lies : liesAsItIs(m_text, s, &upToNul)) {
            m_rc = ahead ? m_queue->addTextWords(at, int(upToNul), kind, group->words.data() + ahead->words, ahead->count)
                         : m_queue->addText(at, int(upToNul), kind);
            m_lastByte = s.length > 0 ? at[s.length - 1] : 0;
        } else {
            std::string& piece = m_piece;
            piece.assign(at, size_t(s.length));
            stripMarkupEscapes(&piece);
            const bool copied = stripBracketEscapes(&piece, (s.flags & 0x8000) != 0) == 1;
            m_rc = copied ? m_queue->add(piece.c_str(), piece.c_str(), ST_PAIR_TRANSLATED, kind, piece.c_str())
                          : m_queue->add(piece.c_str(), nullptr, 0, kind, piece.c_str());
            m_lastByte = piece.empty() ? 0 : piece.back();
        }
        if (m_rc < 0) {
            m_failedInPiece = true;
            return false;
        }
        ++m_sentences;
        m_end = s.offset + s.length;
        return true;
    }
    // The rows before a failure stay, as when each went in by itself.
    int flush()
    {
        m_queue->tag(tag(false));
        if (const int flushed = m_queue->flush(); m_rc >= 0 && flushed < 0)
            m_rc = flushed;
        return m_rc;
    }

    int rc() const { return m_rc; }
    int sentences() const { return m_sentences; }
    bool failedInPiece() const { return m_failedInPiece; }
    int end() const { return m_end; }
    // Where the rows stood when a row was handed on: the sentences stored
    // before it, and whether it belongs to a piece rather than a gap.
    int tag(bool inPiece) const { return m_sentences * 2 + int(inPiece); }
    static int sentencesOf(int tag) { return tag / 2; }
    static bool inPieceOf(int tag) { return tag % 2 != 0; }

private:
    const char* m_text;
    bool m_english;
    CdataNRowQueue* m_queue;
    int m_rc = 0, m_sentences = 0, m_end = 0;
    char m_lastByte = 0;  // of the last piece, for the blanks after it
    bool m_failedInPiece = false;
    // Reused by every piece.
    std::string m_gap, m_piece;
};

// The messages of the rows' loop, given once it has ended: the progress at
// every tenth sentence, and the notice of a piece that failed.
void reportPieces(CmsgApi* m, int sentences, int segments, bool failedInPiece)
{
    if (!m)
        return;
    for (int done = 10; done <= sentences; done += 10)
        m->Display(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, done, segments - done);
    if (failedInPiece)
        m->Display(MSGSTYLE_STATUS_CLEAR, 0);
}

}  // namespace

// Reads a file in chunks, checks each as Shift-JIS (unless the 8-bit
// conversion is on), holds a trailing lead byte or CR for the next chunk and
// normalises it. 0 read; 1 the user stopped at the first bad chunk; 2 more
// than 10 chunks were bad (reported); DATAN_ERR_WIO_OPEN no such file.
int CdataNIo::readNormalized(const char* source, bool english, std::string* text)
{
    CmsgApi* m = msg();
    FILE* fp = platform::openFile(source, "rb");
    if (!fp)
        return DATAN_ERR_WIO_OPEN;
    const std::string shown = platform::userPath(m_strSourceName.empty() ? source : m_strSourceName);
    const bool eightBit = english && m_nEightBitConv;
    std::string held;
    // A chunk's normalised bytes, up to eight for one, in one buffer for every chunk.
    std::vector<char> normal;
    int bad = 0;
    for (;;) {
        std::string chunk = std::move(held);
        held.clear();
        const size_t old = chunk.size();
        chunk.resize(old + DATAN_IO_LINE_MAX);
        const size_t got = std::fread(chunk.data() + old, 1, DATAN_IO_LINE_MAX, fp);
        chunk.resize(old + got);
        if (chunk.empty())
            break;
        const bool last = got < size_t(DATAN_IO_LINE_MAX);
        if (!eightBit && !IsValidSjisText(chunk.data(), int(chunk.size()))) {
            if (bad++ == 0 && m) {
                m->Display(MSGSTYLE_QUESTION, DATAN_MSG_ASK_BAD_CHUNK, shown.c_str());
                if (m->GetResultCode() == MSGRESULT_NO) {
                    std::fclose(fp);
                    return 1;
                }
            }
        } else if (!last && GetSjisPendingByte()) {
            // A first byte or a carriage return waits for the next chunk.
            held.assign(1, chunk.back());
            chunk.pop_back();
        }
        if (normal.size() < 8 * chunk.size() + 1)
            normal.resize(8 * chunk.size() + 1);
        // A NUL byte is a control byte, dropped as the others are; given to
        // the normalisation it would end the chunk there and lose its rest.
        size_t written = 0;
        for (size_t from = 0; from < chunk.size();) {
            const void* nul = std::memchr(chunk.data() + from, 0, chunk.size() - from);
            const size_t to = nul ? size_t(static_cast<const char*>(nul) - chunk.data()) : chunk.size();
            written += size_t(NormalizeText(normal.data() + written, chunk.data() + from, int(to - from), english,
                                            eightBit));
            from = to + 1;
        }
        text->append(normal.data(), written);
        if (m)
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_READING, int(text->size()));
        platform::keepAlive();
        if (last)
            break;
    }
    std::fclose(fp);
    if (bad > 10) {
        if (m)
            m->Display(MSGSTYLE_BOX_WARN, DATAN_MSG_TOO_MANY_BAD, shown.c_str());
        return 2;
    }
    return 0;
}

struct CdataNIo::Pieces {
    int rc = 0, sentences = 0, row = 0, end = 0, segments = 0;
    bool failedInPiece = false;
    bool deleteFailed = false;  // the document's empty row would not go
};

int CdataNIo::ImportAnalyzedText(int bufferLength, const char* source, int position, int addressing, int side,
                                 int option)
{
    if (!m_pModel)
        return DATAN_ERR_ARG;
    CmsgApi* m = msg();
    if (m)
        m->Display(MSGSTYLE_STATUS, "");
    const bool ej = m_pModel->IsEJ();
    const bool english = (side == 0) == ej;
    if (position < 1)
        m_wImportMode = DATAN_IMPORT_PLAIN;
    if (CdataNPane* p = pane())
        p->ClearSelection(0);

    // A text in memory is cut and stored where it lies; a file's normalised
    // text is read into normalized first.
    std::string normalized;
    const char* text = source;
    int length = bufferLength;
    if (bufferLength > 0 && !source)
        return DATAN_ERR_ARG;
    const std::string keptExt = m_szOriginalExt;
    if (bufferLength <= 0) {
        if (!source || !*source)
            return DATAN_ERR_WIO_OPEN;
        const char* dot = std::strrchr(source, '.');
        const char* sep = std::strrchr(source, '\\');
        SetOriginalExt(dot && (!sep || dot > sep) ? dot : "");
        const int read = readNormalized(source, english, &normalized);
        if (read == DATAN_ERR_WIO_OPEN)
            return DATAN_ERR_WIO_OPEN;
        // A stop leaves the document as it was, the name of its source too.
        if (read != 0) {
            SetOriginalExt(keptExt.c_str());
            return 0;
        }
        text = normalized.data();
        length = int(normalized.size());
    }
    if (m)
        m->Display(MSGSTYLE_STATUS, DATAN_MSG_SEGMENTING, length);
    int rc = 0, sentences = 0;
    // A new document made from the text takes it as source and note.
    if (Pieces stored; side == 0 && position < 1 && storeWhileSegmenting(text, length, english, option, &stored)) {
        if (stored.deleteFailed)
            return -1;
        if (CdataNPane* p = pane())
            p->BeginUpdate();
        rc = stored.rc;
        sentences = stored.sentences;
        int row = stored.row;
        reportPieces(m, sentences, stored.segments, stored.failedInPiece);
        if (rc >= 0 && stored.end < length) {
            const std::string tail(text + stored.end, size_t(length - stored.end));
            rc = insertRow(&row, tail.c_str(), tail.c_str(), DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED, 0,
                           tail.c_str());
        }
        return endAnalysed(rc, sentences, position, addressing ? sentences : row);
    }
    std::unique_ptr<CSegMgrBase> seg = makeSegmenter(english, option);
    seg->SegmentText(text, length, 1);
    const std::vector<const CSegPos*> pieces = sentenceSegments(*seg);
    const int segments = int(pieces.size());

    if (position < 1) {
        if (m_pModel->IsEmptyDocument() && m_pModel->GetRowCount() == 1 && m_pModel->DeleteSentence(1, 0) < 0)
            return -1;
    } else if (m_pModel->GetSentenceCount() > 2000 && segments > 2000 && m) {
        m->Display(MSGSTYLE_QUESTION, DATAN_MSG_ASK_LARGE_INSERT, segments, m_pModel->GetSentenceCount());
        if (m->GetResultCode() == MSGRESULT_NO) {
            SetOriginalExt(keptExt.c_str());
            return 0;
        }
    }
    if (CdataNPane* p = pane())
        p->BeginUpdate();
    int row = addressing == 1 ? (position > 0 ? m_pModel->GetRowIndex(position) : 0) : std::max(position, 0);
    const int firstRow = row;
    if (side == 1) {
        // The translations start at the sentence the caller named; a row
        // position is turned into the sentence at or before that row.
        int sentence = position;
        if (addressing != 1 && position > 0) {
            int numbered = 0;
            sentence = m_pModel->GetSentenceNo(position, &numbered);
        }
        if (sentence < 1)
            sentence = 1;
        const int start = sentence;
        rc = ImportTranslations(text, length, english, seg.get(), &sentence);
        sentences = sentence - start;
    } else {
        // A sentence and the gap before it at most.
        m_pModel->ReserveRows(2 * segments + 1, int64_t(length), 0, int64_t(length));
        CdataNRowQueue queue(m_pModel, &row);
        CPieceRows rows(text, english, &queue);
        for (const CSegPos* s : pieces)
            if (!rows.add(*s))
                break;
        rc = rows.flush();
        sentences = rows.sentences();
        reportPieces(m, sentences, segments, rows.failedInPiece());
        if (rc >= 0 && rows.end() < length) {
            const std::string tail(text + rows.end(), size_t(length - rows.end()));
            rc = insertRow(&row, tail.c_str(), tail.c_str(), DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED, 0,
                           tail.c_str());
        }
    }
    return endAnalysed(rc, sentences, position, addressing ? sentences : row - firstRow);
}

namespace {

// The judging thread of storeWhileSegmenting: each group of segments the
// segmenter hands on is judged and handed to the rows' thread. It alone
// closes the judged groups, once it has handed on all it took.
void judgeGroups(const char* text, CdataNHandOff<std::vector<CSegPos>>& groups,
                 CdataNHandOff<CdataNSegmentGroup>& judged, std::exception_ptr* thrown)
{
    try {
        while (std::optional<std::vector<CSegPos>> segments = groups.take()) {
            CdataNSegmentGroup group;
            group.segments = std::move(*segments);
            group.judge(text);
            judged.put(std::move(group));
        }
    } catch (...) {
        *thrown = std::current_exception();
        groups.abandon();
    }
    judged.close();
}

// The rows' thread: the judged groups' sentences become rows, queued by the
// batch; the segments' buffers go back to the segmenter's feed.
void makeRows(CdataNHandOff<CdataNSegmentGroup>& judged, CPieceRows& rows, CdataNSegmentFeed& feed, int* segments,
              std::exception_ptr* thrown)
{
    try {
        CSentencePicker pick;
        bool going = true;
        while (std::optional<CdataNSegmentGroup> group = judged.take()) {
            for (size_t i = 0; i < group->segments.size(); ++i)
                if (const CSegPos& s = group->segments[i]; pick.take(s) && going)
                    going = rows.add(s, &*group, &group->ahead[i]);
            feed.giveBack(std::move(group->segments));
        }
        rows.flush();
        *segments = pick.taken();
    } catch (...) {
        *thrown = std::current_exception();
        judged.abandon();
    }
}

}  // namespace

bool CdataNIo::storeWhileSegmenting(const char* text, int length, bool english, int option, Pieces* out)
{
    // The segmenter runs here and hands its segments on; a second thread
    // judges their pieces and makes the attribute words of those stored
    // where they lie; a third makes their rows and hands them on by the
    // batch; a fourth stores them, having first cleared the document and
    // made room for about a row of 16 bytes of text (room the rows do not
    // take costs address space only). The segmenter's boxes wait until the
    // model is left to this thread again.
    CSgmlBoxHold boxes;
    // The fresh pages of the two stores the texts go to are made present on
    // threads of their own while the rows go in from the first batch on: the
    // kernel's clearing is the slow part. They end before a store's buffer
    // might move, and before the model is left to this thread again.
    CdataNPrefault pages;
    CdataNSentList* list = m_pModel->GetList();
    bool prefaulting = false;  // the storer's own
    CdataNRowStorer storer(m_pModel, 0);
    CdataNHandOff<std::vector<CSegPos>> groups(32, 4);
    CdataNHandOff<CdataNSegmentGroup> judged(32, 4);
    CdataNRowQueue queue(m_pModel, &storer);
    CPieceRows rows(text, english, &queue);
    CdataNSegmentFeed feed(&groups);
    std::exception_ptr thrown, thrownJudging;
    std::jthread judging, making;
    // On every way out the threads are told that no more segments come
    // before they are joined, and then the storer. They are made first: they
    // wait for segments, so that without a storer nothing is done. The
    // judged groups are closed by the judging thread alone, once it has
    // handed on all it took: closed from here, the rows' thread could end
    // while the judging one still waits for room to hand on a group.
    struct Closing {
        CdataNHandOff<std::vector<CSegPos>>& groups;
        ~Closing() { groups.close(); }
    } closing{groups};
    try {
        judging = std::jthread([&] { judgeGroups(text, groups, judged, &thrownJudging); });
        making = std::jthread([&] { makeRows(judged, rows, feed, &out->segments, &thrown); });
        storer.start(
            [this, out, length, list, &pages, &prefaulting] {
                if (m_pModel->IsEmptyDocument() && m_pModel->GetRowCount() == 1
                    && m_pModel->DeleteSentence(1, 0) < 0) {
                    out->deleteFailed = true;
                    return -1;
                }
                if (list->Reserve(length / 16 + 1, length, 0, length) == DATAN_OK) {
                    pages.start({list->GetStore(CdataNSentList::SRC_TEXT)->GapBytes(),
                                 list->GetStore(CdataNSentList::NOTE)->GapBytes()},
                                3);
                    prefaulting = true;
                }
                return 0;
            },
            [list, &pages, &prefaulting](const CdataNSentList::Batch* batch) {
                if (prefaulting && (pages.done() || !batch || !list->KeepsBuffers(*batch))) {
                    pages.stop();
                    prefaulting = false;
                }
            });
    } catch (const std::system_error&) {
        return false;
    }
    // The segmenter runs on the calling thread, the interface's: between two
    // groups it shows how far the import is and lets the window repaint. The
    // segments left are estimated from the bytes left, the total being known
    // only at the end; the exact figures follow the loop.
    if (CmsgApi* m = msg())
        feed.onPass([m, length](int passed, int end) {
            if (end <= 0)
                return;
            const int left = int(int64_t(passed) * (length - end) / end);
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, passed, left);
            platform::keepAlive();
        });
    std::unique_ptr<CSegMgrBase> seg = makeSegmenter(english, option, &feed);
    seg->SegmentText(text, length, 1);
    groups.close();
    judging.join();
    making.join();
    storer.finish();
    pages.stop();
    if (thrownJudging)
        std::rethrow_exception(thrownJudging);
    if (thrown)
        std::rethrow_exception(thrown);
    out->row = storer.row();
    if (const int failed = storer.failure(); failed < 0 && !out->deleteFailed) {
        out->rc = failed;
        out->sentences = CPieceRows::sentencesOf(storer.failedTag());
        out->failedInPiece = CPieceRows::inPieceOf(storer.failedTag());
    } else {
        out->rc = rows.rc();
        out->sentences = rows.sentences();
        out->failedInPiece = rows.failedInPiece();
        out->end = rows.end();
    }
    return true;
}

int CdataNIo::endAnalysed(int rc, int sentences, int position, int result)
{
    m_pModel->ClearModified();
    if (CdataNPane* p = pane())
        p->EndUpdate();
    if (CmsgApi* m = msg()) {
        if (sentences)
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_SENTENCES_READ, sentences);
        else
            m->Display(MSGSTYLE_STATUS, position > 0 ? DATAN_MSG_NOTHING_INSERTED : DATAN_MSG_NOTHING_LOADED);
        if (rc < 0)
            m->Display(MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_IMPORT_FAILED, rc);
    }
    return rc < 0 ? rc : result;
}

int CdataNIo::ImportTranslations(const char* text, int length, bool english, CSegMgrBase* segmenter, int* position)
{
    (void)english;
    int end = 0;
    for (const CSegPos* p : sentenceSegments(*segmenter)) {
        const CSegPos& s = *p;
        std::string piece(text + s.offset, size_t(s.length));
        stripMarkupEscapes(&piece);
        int rc;
        if (*position <= m_pModel->GetSentenceCount()) {
            const int flags = m_pModel->GetFlags(*position, 1);
            rc = flags < 0 ? flags : m_pModel->SetFlags(*position, WORD(flags | ST_PAIR_TRANSLATED), 1, 0);
            if (rc >= 0)
                rc = m_pModel->ReplaceText(*position, 1, piece.c_str(), 1, 1, 0);
        } else {
            stripBracketEscapes(&piece, (s.flags & 0x8000) != 0);
            rc = m_pModel->InsertSentence(*position - 1, nullptr, piece.c_str(), ST_PAIR_TRANSLATED, segmentKind(s),
                                          1, nullptr, 1, 0, 0);
        }
        // A failed store ends the import: going on would put the next piece
        // on the sentence this one was meant for.
        if (rc < 0)
            return rc;
        ++*position;
        end = s.offset + s.length;
    }
    if (end < length) {
        const std::string tail(text + end, size_t(length - end));
        const int rc = m_pModel->InsertSentence(*position - 1, tail.c_str(), tail.c_str(),
                                                DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED, 0, 1, tail.c_str(), 1, 0, 0);
        if (rc < 0)
            return rc;
    }
    return 0;
}

int CdataNIo::CountSentences(const char* text, int length, int option)
{
    std::unique_ptr<CSegMgrBase> seg = makeSegmenter(m_pModel && m_pModel->IsEJ(), option);
    seg->SegmentText(text, length, 1);
    return int(sentenceSegments(*seg).size());
}

// ---------------------------------------------------------------- pair text

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

// A line-break row, then the pair; the status by the import type.
int CdataNIo::insertPair(int* row, std::string source, std::string translation, WORD generation, int type)
{
    WORD flags = generation;
    if (type == 1) {
        if (!translation.empty())
            flags |= ST_PAIR_TRANSLATED;
    } else if (type == 0) {
        if (!source.empty() && !translation.empty()) {
            if (startsWith(source, "<$T=>")) {
                source.erase(0, 5);
                if (startsWith(translation, "<$T=>"))
                    translation.erase(0, 5);
                else if (startsWith(translation, "<$T>"))
                    translation.erase(0, 4);
            }
            if (!(GetTagMarkType(source.c_str()) == 2 && GetTagMarkType(translation.c_str()) == 2))
                flags |= ST_PAIR_TRANSLATED;
        }
    } else if (!translation.empty()) {
        flags |= ST_PAIR_TRANSLATED;
    }
    int rc = insertRow(row, "\n", "\n", DATAN_ST_UNNUMBERED, 0, nullptr);
    if (rc >= 0)
        rc = insertRow(row, source.c_str(), translation.c_str(), flags, 0, source.c_str());
    return rc;
}

int CdataNIo::AskPairTextLayout(const char* path)
{
    FILE* fp = platform::openFile(path, "rb");
    if (!fp)
        return 0;
    std::string line;
    const bool got = readLine(fp, &line);
    std::fclose(fp);
    if (!got || startsWith(line, "-"))
        return 0;
    CmsgApi* m = msg();
    if (!m)
        return 0;
    m->Display(MSGSTYLE_QUESTION, DATAN_MSG_ASK_PAIR_FORMAT);
    if (m->GetResultCode() == MSGRESULT_YES) {
        m->Display(MSGSTYLE_BOX_INFO, DATAN_MSG_NOT_PAIR_FORMAT);
        return -1;
    }
    return 2;
}

int CdataNIo::ImportPairText(int bufferLength, const char* source, int position, int type, int addressing, int csv)
{
    if (!m_pModel)
        return DATAN_ERR_ARG;
    SetOriginalExt("");
    Source in;
    int rc = preamble(bufferLength, source, &position, addressing, false, &in);
    if (rc)
        return rc > 0 ? 0 : rc;
    SetWaitCursor(1);
    CmsgApi* m = msg();
    int row = position, pairs = 0;
    if (csv && in.fp) {
        std::fclose(in.fp);
        in.fp = nullptr;
        int rows = 0;
        rc = ImportCsv(source, type, row, in.lines, &pairs, &rows);
        row += rows;
    } else {
        std::string line;
        bool blocks = false;
        if (in.line(&line)) {
            if (type != 2 && startsWith(line, "-")) {
                blocks = true;
            } else if (type != 2 && m) {
                if (CdataNPane* p = pane())
                    p->EndUpdate();
                SetWaitCursor(-1);
                m->Display(MSGSTYLE_QUESTION, DATAN_MSG_ASK_PAIR_FORMAT);
                if (m->GetResultCode() == MSGRESULT_YES) {
                    m->Display(MSGSTYLE_BOX_INFO, DATAN_MSG_NOT_PAIR_FORMAT);
                    return 0;
                }
                SetWaitCursor(1);
                if (CdataNPane* p = pane())
                    p->BeginUpdate();
            }
        }
        if (blocks) {
            std::string src, trn;
            bool more = true;
            while (more && rc >= 0) {
                if (!startsWith(line, "--")) {
                    more = in.line(&line);
                    continue;
                }
                const WORD generation = line.size() > 3 && line[2] == '/' && (line[3] == 'M' || line[3] == 'm')
                                            ? ST_GEN_MACHINE
                                            : 0;
                if (!in.line(&src) || !in.line(&trn))
                    break;
                chopLineFeed(&src);
                chopLineFeed(&trn);
                rc = insertPair(&row, src, trn, generation, type);
                if (rc >= 0 && ++pairs % 10 == 0 && m) {
                    m->Display(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, pairs, in.lines / 3);
                    platform::keepAlive();
                }
                more = in.line(&line);
            }
        } else {
            // Two-line pairs: the first line read is already the first source.
            std::string trn;
            bool have = !line.empty() || in.text.size() || in.fp;
            while (have && rc >= 0 && in.line(&trn)) {
                chopLineFeed(&line);
                chopLineFeed(&trn);
                rc = insertPair(&row, line, trn, 0, 2);
                if (rc >= 0 && ++pairs % 10 == 0 && m) {
                    m->Display(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, pairs, in.lines / 2);
                    platform::keepAlive();
                }
                have = in.line(&line);
            }
        }
    }
    SetWaitCursor(-1);
    finish(position, addressing, pairs, rc < 0);
    if (rc < 0)
        return rc;
    return addressing ? pairs : row - position;
}

int CdataNIo::ImportCsv(const char* path, int type, int rowPosition, int lineCount, int* pairs, int* rows)
{
    *pairs = *rows = 0;
    FILE* fp = platform::openFile(path, "rb");
    if (!fp)
        return DATAN_ERR_WIO_OPEN;
    CmsgApi* m = msg();
    int row = rowPosition, rc = 0;
    long pos = 0;
    for (;;) {
        platform::keepAlive();
        CdataCsvLine record;
        const BOOL ok = record.Read(fp, pos);
        pos = record.m_nPos;
        if (!ok) {  // a malformed record is discarded
            if (std::feof(fp))
                break;
            continue;
        }
        if (record.m_arrFields.empty())
            break;
        // A record of one field is a source without translation.
        const std::string src = record.m_arrFields.size() > 0 ? record.m_arrFields[0].str() : "";
        const std::string trn = record.m_arrFields.size() > 1 ? record.m_arrFields[1].str() : "";
        WORD generation = 0;
        if (record.m_arrFields.size() > 2) {
            const std::string mark = record.m_arrFields[2].str();
            if (!mark.empty() && (mark[0] == 'M' || mark[0] == 'm'))
                generation = ST_GEN_MACHINE;
        }
        rc = insertPair(&row, src, trn, generation, type == 2 ? 1 : type);
        if (rc < 0)
            break;
        if (++*pairs % 10 == 0 && m)
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_IMPORT_PROGRESS, *pairs, lineCount);
        if (std::feof(fp))
            break;
    }
    std::fclose(fp);
    *rows = row - rowPosition;
    return rc;
}
