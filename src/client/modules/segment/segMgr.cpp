// Segment managers.
#include "segMgr.h"

#include <cstring>

namespace {

bool isAbsorbedForward(const CTokenPos& t, bool tagged)
{
    if (t.flags & (TOK_LINEBREAK | TOK_BLANK))
        return true;
    return tagged && (t.flags & TOK_TAG) && (t.tagKind == TAGKIND_END || t.tagKind == TAGKIND_REFERENCE);
}

bool isAbsorbedBackward(const CTokenPos& t, bool tagged)
{
    // An empty end token (end of input, table row) must not keep the blanks
    // before it inside the sentence.
    if ((t.flags & (TOK_LINEBREAK | TOK_BLANK)) || t.length == 0)
        return true;
    return tagged && (t.flags & TOK_TAG) && (t.tagKind == TAGKIND_START || t.tagKind == TAGKIND_REFERENCE);
}

// The first token gives the piece its position; further ones extend it.
void cover(CSegPos& piece, const CTokenPos& t)
{
    if (piece.length == 0 && piece.offset == 0 && piece.file == nullptr && piece.bufLength == 0) {
        piece.file = t.file;
        piece.offset = t.offset;
        piece.length = t.length;
        piece.regionKind = 0;
        return;
    }
    if (piece.offset <= t.offset)
        piece.length = (t.offset - piece.offset) + t.length;
}

CSegPos emptyPiece(int flags)
{
    CSegPos p;
    std::memset(&p, 0, sizeof p);
    p.flags = flags;
    p.offset = 0;
    return p;
}

}  // namespace

CSegMgrBase::CSegMgrBase() = default;
CSegMgrBase::~CSegMgrBase() = default;

void CSegMgrBase::Reset()
{
    m_nOptions = 0;
    m_nScannerWord = 0;
    m_nTagged = 0;
    m_pInput = nullptr;
    m_nRemaining = 0;
    if (m_scanner)
        m_scanner->regionKind = 0;
}

void CSegMgrBase::Clear()
{
    m_segments.Erase(0, m_segments.count);
    m_tokens.Erase(0, m_tokens.count);
    m_nLastText = -1;
}

int CSegMgrBase::SegmentText(const char* buffer, int length, int flush)
{
    if (!buffer || length <= 0)
        return 0;
    m_pInput = buffer;
    m_nRemaining = length;
    const int r = doSegment(nullptr, flush);
    m_pInput = nullptr;
    m_nRemaining = 0;
    return r;
}

int CSegMgrBase::SegmentChunk(int offset, const char* buffer, int length, int flush)
{
    if (!buffer || length <= 0)
        return 0;
    const int before = m_segments.count;
    // The two NULs after the copy end the scanner's input there.
    if (m_chunk.size() < size_t(length) + 2)
        m_chunk.resize(size_t(length) + 2);
    std::memcpy(m_chunk.data(), buffer, size_t(length));
    m_chunk[size_t(length)] = m_chunk[size_t(length) + 1] = '\0';
    m_nChunkLength = length;
    const int r = doSegment(nullptr, flush);
    m_nChunkLength = 0;
    for (int i = before; i < m_segments.count; ++i)
        m_segments.items[i].offset += offset;
    return r;
}

void CSegMgrBase::addToken(int flags)
{
    const int offset = m_scanner->tokenOffset;
    const int length = m_scanner->tokenLength;
    const bool text = length > 0 && !(flags & (TOK_LINEBREAK | TOK_BLANK | TOK_TAG));
    // A text token that follows the run's last text token across blanks
    // only widens that token: the segments made from the run are the same (a
    // tag or reference between stops the widening), and long runs keep few
    // tokens.
    if (text && m_nLastText >= 0 && m_nLastText < m_tokens.count) {
        CTokenPos& last = m_tokens.items[m_nLastText];
        if (last.offset <= offset) {
            last.length = offset + length - last.offset;
            m_tokens.count = m_nLastText + 1;  // the blanks between are inside it now
            return;
        }
    }
    appendToken(flags, offset, length, text);
}

void CSegMgrBase::appendToken(int flags, int offset, int length, bool text)
{
    // Every field of the record is set: while the room lasts it is written
    // in its slot, as Add would copy it there.
    CTokenPos t;
    t.file = m_pFile;
    t.offset = offset;
    t.length = length;
    t.flags = flags;
    t.tagKind = flags & TOK_TAG ? m_scanner->tagKind : 0;
    if (m_tokens.count < m_tokens.capacity)
        m_tokens.items[m_tokens.count++] = t;
    else if (m_tokens.Add(t) < 0)
        return;
    if (text)
        m_nLastText = m_tokens.count - 1;
    else if (!(flags & (TOK_LINEBREAK | TOK_BLANK)) || length == 0)
        m_nLastText = -1;  // anything else between stops the widening
}

int CSegMgrBase::extendForward(CSegVector<CTokenPos>& tokens, int first, CSegPos& piece)
{
    piece.flags = SEGF_BLANK;
    const bool tagged = m_nTagged != 0;
    int i = first;
    for (; i < tokens.count && isAbsorbedForward(tokens.items[i], tagged); ++i)
        cover(piece, tokens.items[i]);
    return i;
}

int CSegMgrBase::extendBackward(CSegVector<CTokenPos>& tokens, int stop, CSegPos& piece)
{
    piece.flags = SEGF_BLANK;
    const bool tagged = m_nTagged != 0;
    int i = tokens.count - 1;
    while (i >= stop && isAbsorbedBackward(tokens.items[i], tagged))
        --i;
    for (int k = i + 1; k < tokens.count; ++k)
        cover(piece, tokens.items[k]);
    return i + 1;
}

void CSegMgrBase::addSegment(const CSegPos& piece)
{
    if (piece.length == 0)
        return;
    if ((m_nOptions & SEGOPT_DROP_NEGATIVE) && piece.flags < 0)
        return;
    m_segments.Add(piece);
}

void CSegMgrBase::makeSegments(CSegVector<CTokenPos>& tokens, int first, int clear)
{
    if (tokens.count == 0)
        return;
    CSegPos lead = emptyPiece(SEGF_BLANK);
    const int textFirst = extendForward(tokens, first, lead);
    CSegPos trail = emptyPiece(SEGF_BLANK);
    const int textEnd = textFirst < tokens.count ? extendBackward(tokens, textFirst, trail) : tokens.count;

    CSegPos text = emptyPiece(0);
    bool hasText = false;
    for (int i = textFirst; i < textEnd; ++i) {
        const CTokenPos& t = tokens.items[i];
        cover(text, t);
        if (t.length != 0 && !(t.flags & (TOK_LINEBREAK | TOK_BLANK | TOK_TAG)))
            hasText = true;
    }
    addSegment(lead);
    if (!m_nTagged || hasText)
        addSegment(text);
    addSegment(trail);
    if (clear) {
        tokens.Erase(0, tokens.count);
        m_nLastText = -1;
    }
}

int CSegMgrBase::runScanner(FILE* file, int flush)
{
    if (!m_pInput && !m_nChunkLength && !file)
        return -1;
    m_nTagged = m_nOptions & SEGOPT_TAGGED;
    m_pFile = m_pInput || m_nChunkLength ? nullptr : file;
    m_nLastText = -1;
    m_scanner->lineBreak = m_bLineBreak;
    m_scanner->tagged = m_nTagged;
    if (m_nChunkLength)
        m_scanner->AttachText(m_chunk.data(), m_nChunkLength);
    else if (m_pInput)
        m_scanner->Attach(&m_pInput, &m_nRemaining, nullptr);
    else
        m_scanner->Attach(nullptr, nullptr, file);

    for (;;) {
        const int f = m_scanner->Scan();
        if (f == 0)
            break;
        m_nRunFirst = m_segments.count;
        if (f & TOK_END) {
            if (f & TOK_REGION) {
                makeSegments(m_tokens, 0, 1);
                markLast(f, m_segments.count > m_nRunFirst);
                continue;
            }
            if (f & TOK_DROP) {
                makeSegments(m_tokens, 0, 1);
            } else if (f & (TOK_LINEBREAK | TOK_BLANK)) {
                makeSegments(m_tokens, 0, 1);
                addToken(f);
            } else {
                addToken(f);
                makeSegments(m_tokens, 0, 1);
            }
            markLast(f, true);
        } else if ((f & TOK_MARKER) == TOK_MARKER) {
            makeSegments(m_tokens, 0, 1);
            markBeforeMarker(f);
            m_nRunFirst = m_segments.count;
            addToken(f);
            makeSegments(m_tokens, 0, 1);
            markMarker(f);
        } else if (f == TOK_REGION) {
            // Start or end of an escaped region: no token.
        } else {
            addToken(f);
        }
    }
    if (flush)
        makeSegments(m_tokens, 0, 1);
    return 0;
}

CSegmentMgr_E::CSegmentMgr_E(const char* nonEndPath, const char* genPath)
{
    m_scanner = CreateEnglishScanner();
    Load(nonEndPath, genPath);
}

int CSegmentMgr_E::doSegment(FILE* file, int flush) { return runScanner(file, flush); }

CSegPos* CSegMgrBase::lastTextOfRun()
{
    // The marks belong to the run's text: a trailing blank piece keeps its
    // blank flag, and segments of earlier runs are left alone.
    for (int i = m_segments.count - 1; i >= m_nRunFirst; --i)
        if (!(m_segments.items[i].flags & SEGF_BLANK))
            return &m_segments.items[i];
    return nullptr;
}

void CSegmentMgr_E::markLast(int flags, bool madeNew)
{
    CSegPos* last = madeNew ? lastTextOfRun() : nullptr;
    if (!last)
        return;
    last->regionKind = m_scanner->regionKind;
    if (flags & TOK_TITLE)
        last->flags = SEGF_TITLE;
    if (flags & TOK_NOTPROSE)
        last->flags = SEGF_NOTPROSE;
}

void CSegmentMgr_E::markBeforeMarker(int flags) { markLast(flags, true); }

void CSegmentMgr_E::markMarker(int)
{
    if (CSegPos* marker = lastTextOfRun())
        marker->flags = SEGF_NOTPROSE;
}

CSegmentMgr_J::CSegmentMgr_J() { m_scanner = CreateJapaneseScanner(); }

int CSegmentMgr_J::doSegment(FILE* file, int flush) { return runScanner(file, flush); }

void CSegmentMgr_J::markLast(int flags, bool madeNew)
{
    CSegPos* last = madeNew ? lastTextOfRun() : nullptr;
    if (last && (flags & TOK_NOTPROSE))
        last->flags = SEGF_NOTPROSE;
}

// The non-prose bit of a marker token describes the marker, not the run before it.
void CSegmentMgr_J::markBeforeMarker(int) {}

void CSegmentMgr_J::markMarker(int flags)
{
    CSegPos* marker = lastTextOfRun();
    if (marker && (flags & TOK_NOTPROSE))
        marker->flags = SEGF_NOTPROSE;
}
