// Row index, gap-buffer column stores and the seven-store sentence list.
#include "dataNSentList.h"

#include "client/modules/util/utilBlock16.h"
#include "client/modules/util/utilSjis.h"
#include "dataNMapping.h"
#include "dataNRowWords.h"
#include "dataNWorkers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

namespace {

// Enlargements: the stores grow by their step, or by a quarter of what they hold
// once that is more, so that building a long document copies each byte a few
// times only instead of once per step.
int growthRows(int capacity, int step) { return std::max(step, capacity / 4); }

DdataNRow makeRow(WORD flags, WORD kind, int infoOffset, DWORD maskLow, DWORD maskHigh)
{
    DdataNRow row;
    row.flags = flags;
    row.kind = kind;
    row.infoOffset = infoOffset;
    row.mask = (uint64_t(maskHigh) << 32) | maskLow;
    return row;
}

constexpr int kPhraseMax = 32;

// Store buffers and the tables of rows and of offsets from this size on are
// mappings: the kernel enlarges them in place or moves them by their page
// tables, where realloc would copy a growing document's text again at each
// enlargement once the allocator keeps large blocks in its heap. A large
// document's stores and tables are filled on several threads at once, which
// would fault fresh 4 KB pages in against each other; a mapping handed out
// again comes with its pages.
constexpr size_t kMapFrom = CdataNKeptMappings::kKeepFrom;

int phraseWords(const short* table)
{
    int count = table[0];
    if (count < 0 || count > kPhraseMax)
        return -1;
    return count * 5 + 1;
}

// Predicted byte class of the attribute encoding: the class a byte gets from the
// attribute computation in plain text. Only a prediction: a record whose words do
// not follow it is stored word by word.
WORD predictClass(unsigned char c, bool afterLead, bool* lead)
{
    *lead = false;
    if (afterLead)
        return SJIS_CLASS_TRAIL;
    WORD cls = datan::charClass(c);
    *lead = cls == SJIS_CLASS_LEAD;
    return cls;
}

enum : WORD { ATTR_RAW = 0, ATTR_RUNS = 1 };

constexpr int kRunBlock = 16;

#if defined(__SSE2__)
using block16::within;
__m128i load16(const void* p) { return block16::load(p); }
bool all16(__m128i mask) { return block16::all(mask); }
// First bytes of double-byte characters: 0x81-0x9F and 0xE0-0xFC.
__m128i leads(__m128i v) { return _mm_or_si128(within(v, 0x81, 0x9F), within(v, 0xE0, 0xFC)); }
#endif

// Whether the 16 bytes at text, printable single-byte characters and blanks
// or eight double-byte characters, have the words at attrs that their classes
// and the run's bits make. Judged a block at a time without a branch per
// byte: most of a document's bytes go on with a run. False leaves the block
// to the byte-by-byte judgement (always, without SSE2).
[[gnu::always_inline]] inline bool sameRun(const char* text, const void* attrs, WORD runBits)
{
#if defined(__SSE2__)
    const __m128i t = load16(text);
    const __m128i lo = load16(attrs);
    const __m128i hi = load16(static_cast<const BYTE*>(attrs) + 16);
    const __m128i bits = _mm_set1_epi16(short(runBits));
    __m128i wantLo, wantHi, good;
    if (datan::charClass(BYTE(text[0])) == SJIS_CLASS_LEAD) {
        // First bytes at the even places; the odd ones are second bytes whatever their value.
        const __m128i classes = _mm_set1_epi32(int(SJIS_CLASS_TRAIL << 16 | SJIS_CLASS_LEAD));
        wantLo = wantHi = _mm_or_si128(classes, bits);
        good = _mm_or_si128(leads(t), _mm_set1_epi16(short(0xFF00)));
    } else {
        // 0x20 is a blank, 0x21-0x7E single-byte characters.
        const __m128i blank = _mm_and_si128(_mm_cmpeq_epi8(t, _mm_set1_epi8(' ')), _mm_set1_epi8(0x40));
        const __m128i zero = _mm_setzero_si128();
        wantLo = _mm_or_si128(_mm_unpacklo_epi8(zero, blank), bits);
        wantHi = _mm_or_si128(_mm_unpackhi_epi8(zero, blank), bits);
        good = within(t, 0x20, 0x7E);
    }
    return all16(_mm_and_si128(_mm_packs_epi16(_mm_cmpeq_epi16(lo, wantLo), _mm_cmpeq_epi16(hi, wantHi)), good));
#else
    (void)text, (void)attrs, (void)runBits;
    return false;
#endif
}

// The bytes from t on that go on with a computed run of words and their
// single blanks, sixteen at a time; n bytes lie from t. The rest is
// left to the byte-by-byte loop (all of it without SSE2).
int wordsAhead(const unsigned char* t, int n)
{
    int j = 0;
#if defined(__SSE2__)
    // A byte is a single-byte character, or a blank before one.
    for (; j + 17 <= n; j += 16) {
        const __m128i a = load16(t + j), b = load16(t + j + 1);
        if (!all16(_mm_or_si128(within(a, 0x21, 0x7E),
                                _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(' ')), within(b, 0x21, 0x7E)))))
            break;
    }
#endif
    (void)t, (void)n;
    return j;
}

// As wordsAhead for double-byte characters other than the ideographic space.
int dbcsAhead(const unsigned char* t, int n)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 17 <= n; j += 16) {
        const __m128i a = load16(t + j), b = load16(t + j + 1);
        const __m128i space = _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(0x81))),
                                            _mm_cmpeq_epi8(b, _mm_set1_epi8(0x40)));
        if (!all16(_mm_or_si128(_mm_andnot_si128(space, leads(a)), _mm_set1_epi16(short(0xFF00)))))
            break;
    }
#endif
    (void)t, (void)n;
    return j;
}

// A text whose runs take the room of its words is stored word by word, as
// encodeAttrs stores it: the runs (bits, count) that follow the tag and the
// terminator's word in encoded become the text's words, terminator last.
// -1 when the runs do not cover the text's n bytes.
int spreadRuns(const unsigned char* t, int n, size_t k, std::vector<WORD>& encoded)
{
    const std::vector<WORD> runs(encoded.begin() + 2, encoded.begin() + long(k));
    encoded.resize(size_t(n) + 2);
    WORD* out = encoded.data();
    out[0] = ATTR_RAW;
    bool lead = false;
    int i = 0;
    for (size_t r = 0; r + 1 < runs.size(); r += 2)
        for (unsigned c = 0; c < runs[r + 1]; ++c, ++i) {
            if (i >= n)
                return -1;
            out[1 + i] = WORD(predictClass(t[i], lead, &lead) | runs[r]);
        }
    if (i != n)
        return -1;
    out[n + 1] = DATAN_AT_TERMINATOR;
    return n + 2;
}

// The attribute record of the words that CdataNSent::SetText computes for a
// text of n bytes, made in one pass over the text: runs (tag 1), or the words
// themselves where the runs would take their room; -1 when that text takes
// the buffer's road: half-width kana are normalised first, and a lone first
// byte at the end breaks the byte classes. The first blank of a white stretch
// is shown unless the stretch ends the text or lies between two double-byte
// characters, so it is held back until the stretch ends.
int encodeComputed(const char* text, int n, std::vector<WORD>& encoded)
{
    if (n >= 0xFFFF)  // no run may reach the run limit
        return -1;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    encoded.resize(size_t(n) + 2);
    WORD* out = encoded.data();
    const size_t limit = size_t(n) + 2;
    size_t k = 2;
    out[0] = ATTR_RUNS;
    out[1] = DATAN_AT_TERMINATOR;
    constexpr WORD shown = DATAN_AT_VISIBLE | 0x0001;
    constexpr WORD hidden = 0x0001;
    WORD runBits = 0;
    unsigned run = 0;
    // The run so far as a (bits, count) pair; past the room of the words the
    // runs go on in a larger buffer, to be spread into words at the end.
    auto flush = [&] {
        if (k + 2 >= encoded.size()) {
            encoded.resize(2 * size_t(n) + 4);
            out = encoded.data();
        }
        out[k] = runBits;
        out[k + 1] = static_cast<WORD>(run);
        k += 2;
    };
    auto emit = [&](WORD bits, unsigned count) {
        if (count == 0)
            return;
        if (run && bits == runBits) {
            run += count;
            return;
        }
        if (run)
            flush();
        runBits = bits;
        run = count;
    };
    bool inWhite = true;
    bool afterDbcs = false;
    bool afterHyphen = false;
    bool opener = false;  // the white stretch began after something shown
    WORD openerBits = 0;
    unsigned tail = 0;  // bytes of the stretch after its first, all hidden
    auto endWhite = [&](bool keepOpener) {
        if (opener)
            emit(keepOpener ? openerBits : hidden, 1);
        emit(hidden, tail);
        opener = false;
        tail = 0;
    };
    for (int i = 0; i < n; ++i) {
        unsigned char ch = t[i];
        WORD cls = datan::charClass(ch);
        if (cls == SJIS_CLASS_SINGLE) {
            endWhite(true);
            // Words at once, with the single blanks between them: such a
            // blank opens a stretch that ends at once and is shown, as the
            // words are. Computed without branches, so that only the end of
            // the run takes one.
            auto single = [&](int k) { return datan::charClass(t[k]) == SJIS_CLASS_SINGLE; };
            int j = i + 1;
            j += wordsAhead(t + j, n - j);
            // The byte after a blank is read only inside the text: a text
            // may be a view into a larger one, or end its buffer.
            while (j < n && (int(single(j)) | (int(t[j] == ' ') & int(j + 1 < n) & int(single(std::min(j + 1, n - 1))))))
                ++j;
            emit(shown, unsigned(j - i));
            afterHyphen = t[j - 1] == '-';
            afterDbcs = false;
            inWhite = false;
            i = j - 1;
        } else if (cls == SJIS_CLASS_LEAD) {
            if (i + 1 >= n)
                return -1;
            endWhite(!afterDbcs);
            inWhite = false;
            afterDbcs = true;
            afterHyphen = false;
            if (ch == 0x81 && t[i + 1] == 0x40) {  // an ideographic space is not shown
                emit(hidden, 2);
                ++i;
                continue;
            }
            // The double-byte characters up to the next ideographic space or other byte, at once.
            int j = i + 2;
            j += dbcsAhead(t + j, n - j);
            while (j + 1 < n && datan::charClass(t[j]) == SJIS_CLASS_LEAD && !(t[j] == 0x81 && t[j + 1] == 0x40))
                j += 2;
            emit(shown, unsigned(j - i));
            i = j - 1;
        } else if (cls == SJIS_CLASS_SPACE) {
            if (inWhite) {
                ++tail;
            } else {
                bool lineEnd = ch == '\r' || ch == '\n';
                opener = true;
                openerBits = lineEnd && afterHyphen ? hidden : shown;
                inWhite = true;
            }
        } else if (cls == SJIS_CLASS_HALFKANA) {
            return -1;
        } else if (inWhite) {
            ++tail;
        } else {
            emit(hidden, 1);
        }
    }
    endWhite(false);
    if (run)
        flush();
    // An empty text has no run to take room.
    return k == 2 || k < limit ? static_cast<int>(k) : spreadRuns(t, n, k, encoded);
}

// Sorts the byte ranges (first, last) and joins those that touch, each cut
// to the text's n bytes.
void joinRanges(std::vector<std::pair<int, int>>* ranges, int n)
{
    std::vector<std::pair<int, int>>& r = *ranges;
    for (auto& [first, last] : r) {
        first = std::max(first, 0);
        last = std::min(last, n - 1);
    }
    r.erase(std::remove_if(r.begin(), r.end(), [](const auto& x) { return x.first > x.second; }), r.end());
    std::sort(r.begin(), r.end());
    size_t out = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        if (out && r[i].first <= r[out - 1].second + 1)
            r[out - 1].second = std::max(r[out - 1].second, r[i].second);
        else
            r[out++] = r[i];
    }
    r.resize(out);
}

// The runs of a record of k words in encoded (tag 1) with the shown bit
// cleared over the joined ranges, as encodeAttrs would make them from the
// words: equal neighbours become one run. The record's new length, or -1
// (encoded left as it was) when the runs take the room of the words.
int hideInRuns(int n, int k, const std::vector<std::pair<int, int>>& hidden, std::vector<WORD>& encoded,
               std::vector<WORD>& runs)
{
    runs.clear();
    auto add = [&](WORD bits, int count) {
        if (!runs.empty() && runs[runs.size() - 2] == bits) {
            runs.back() = WORD(runs.back() + count);
        } else {
            runs.push_back(bits);
            runs.push_back(WORD(count));
        }
    };
    size_t h = 0;
    int pos = 0;
    for (int r = 2; r + 1 < k; r += 2) {
        const WORD bits = encoded[size_t(r)];
        for (int left = encoded[size_t(r) + 1]; left > 0;) {
            while (h < hidden.size() && hidden[h].second < pos)
                ++h;
            int take = left;
            WORD b = bits;
            if (h < hidden.size() && hidden[h].first <= pos) {
                take = std::min(left, hidden[h].second - pos + 1);
                b = WORD(bits & ~DATAN_AT_VISIBLE);
            } else if (h < hidden.size()) {
                take = std::min(left, hidden[h].first - pos);
            }
            add(b, take);
            pos += take;
            left -= take;
        }
    }
    const size_t length = 2 + runs.size();
    if (!runs.empty() && length >= size_t(n) + 2)
        return -1;
    encoded.resize(std::max(encoded.size(), length));
    std::copy(runs.begin(), runs.end(), encoded.begin() + 2);
    return int(length);
}

}  // namespace

// ---------------------------------------------------------------- CdataNHeader

CdataNHeader::~CdataNHeader()
{
    datan::FreeBlock(m_pRows, m_nMappedBytes);
}

int CdataNHeader::Init(int step)
{
    datan::FreeBlock(m_pRows, m_nMappedBytes);
    m_pRows = nullptr;
    m_nMappedBytes = 0;
    m_nStep = step < 10 ? 10 : step;
    m_pRows = static_cast<DdataNRow*>(std::malloc(sizeof(DdataNRow) * (m_nStep + 1)));
    m_nCount = m_nNumbered = m_nHint = m_nGapRow = 0;
    if (!m_pRows) {
        m_nCapacity = 0;
        return DATAN_ERR_MEMORY;
    }
    m_nCapacity = m_nStep + 1;
    m_pRows[0] = DdataNRow();
    m_pRows[1] = DdataNRow();
    return DATAN_OK;
}

int CdataNHeader::Reset(int full)
{
    if (full == 1)
        return Init(m_nStep);
    m_nCount = 0;
    m_nNumbered = 0;
    m_nHint = 0;
    m_nGapRow = 0;
    return DATAN_OK;
}

DdataNRow* CdataNHeader::Row(int row, bool allowSentinel)
{
    if (!m_pRows || row > m_nCount || row < (allowSentinel ? 0 : 1))
        return nullptr;
    return &m_pRows[phys(row)];
}

const DdataNRow* CdataNHeader::Row(int row, bool allowSentinel) const
{
    return const_cast<CdataNHeader*>(this)->Row(row, allowSentinel);
}

int CdataNHeader::GetNumber(int row) const
{
    if (!m_pRows || row < 1 || row > m_nCount)
        return 0;
    const DdataNRow& r = m_pRows[phys(row)];
    if (r.flags & DATAN_ST_UNNUMBERED)
        return 0;
    return row <= m_nGapRow ? r.number : m_nNumbered - r.number;
}

void CdataNHeader::moveGap(int row)
{
    row = std::clamp(row, 0, m_nCount);
    int gap = m_nCapacity - (m_nCount + 1);
    if (row < m_nGapRow) {
        // Rows row+1..gapRow go behind the gap.
        int n = m_nGapRow - row;
        std::memmove(&m_pRows[row + 1 + gap], &m_pRows[row + 1], sizeof(DdataNRow) * n);
        for (int p = row + 1 + gap; p <= m_nGapRow + gap; ++p)
            if (!(m_pRows[p].flags & DATAN_ST_UNNUMBERED))
                m_pRows[p].number = m_nNumbered - m_pRows[p].number;
    } else if (row > m_nGapRow) {
        int n = row - m_nGapRow;
        std::memmove(&m_pRows[m_nGapRow + 1], &m_pRows[m_nGapRow + 1 + gap], sizeof(DdataNRow) * n);
        for (int p = m_nGapRow + 1; p <= row; ++p)
            if (!(m_pRows[p].flags & DATAN_ST_UNNUMBERED))
                m_pRows[p].number = m_nNumbered - m_pRows[p].number;
    }
    m_nGapRow = row;
}

int CdataNHeader::prevNumber(int row) const
{
    for (int r = std::min(row, m_nCount); r > 0; --r)
        if (numbered(r))
            return GetNumber(r);
    return 0;
}

int CdataNHeader::GetPrevSentenceNo(int row, int* foundRow)
{
    if (m_pRows) {
        for (int r = std::min(row, m_nCount + 1) - 1; r > 0; --r) {
            if (numbered(r)) {
                if (foundRow)
                    *foundRow = r;
                return GetNumber(r);
            }
        }
    }
    if (foundRow)
        *foundRow = 1;
    return 0;
}

int CdataNHeader::FindRow(int key, int mode)
{
    if (mode != 1)
        return key;
    if (m_nCount == 0)
        return 0;
    if (key < 1) {
        for (int r = 1; r <= m_nCount; ++r)
            if (numbered(r))
                return r;
        return m_nCount;
    }
    int p = 0;
    int r = 1;
    int h = std::min(m_nHint, m_nCount);
    if (h > 0) {
        p = GetPrevSentenceNo(h, &r);
        if (p == key)
            return r;
    }
    // Sequential access stays near the hint; a distant number is found by
    // halving, which gives the same row since the numbers rise with the rows.
    if (key - p > 64 || p - key > 64)
        return findNumbered(key);
    return scanFrom(key, r, p);
}

int CdataNHeader::scanFrom(int key, int r, int p)
{
    if (p < key) {
        for (; r < m_nCount; ++r) {
            if (numbered(r) && GetNumber(r) == key) {
                m_nHint = r;
                return r;
            }
        }
        if (numbered(m_nCount) && GetNumber(m_nCount) == key)
            m_nHint = m_nCount;
        return m_nCount;
    }
    for (; r >= 1; --r) {
        if (numbered(r) && GetNumber(r) == key) {
            m_nHint = r;
            return r;
        }
    }
    return 0;
}

int CdataNHeader::findNumbered(int key)
{
    if (key > m_nNumbered)
        return m_nCount;
    int lo = key;  // sentence k lies at row k or later
    int hi = m_nCount;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int m = mid;
        while (m >= lo && !numbered(m))
            --m;
        if (m < lo) {
            lo = mid + 1;
            continue;
        }
        int number = GetNumber(m);
        if (number == key) {
            m_nHint = m;
            return m;
        }
        if (number < key)
            lo = mid + 1;
        else
            hi = m - 1;
    }
    return 0;
}

int CdataNHeader::InsertRow(int after, WORD flags, WORD kind, int infoOffset, DWORD maskLow, DWORD maskHigh)
{
    const DdataNRow row = makeRow(flags, kind, infoOffset, maskLow, maskHigh);
    return InsertRows(after, &row, 1);
}

int CdataNHeader::InsertRows(int after, const DdataNRow* rows, int count)
{
    if (!m_pRows || count < 0 || (count > 0 && !rows))
        return DATAN_ERR_ARG;
    after = std::clamp(after, 0, m_nCount);
    // Ten rows stay spare behind the last one.
    if (count > INT32_MAX - 10 - m_nCount)
        return DATAN_ERR_MEMORY;
    if (m_nCount + count + 9 > m_nCapacity) {
        int rc = resize(std::max(m_nCount + count + 9, m_nCapacity + growthRows(m_nCapacity, m_nStep)));
        if (rc != DATAN_OK)
            return rc;
    }
    moveGap(after);
    // Every numbered row behind the gap moves up with the count.
    m_nNumbered += PlaceRows(&m_pRows[after + 1], rows, count, prevNumber(after));
    m_nGapRow = after + count;
    m_nHint = after + count;
    m_nCount += count;
    return m_nCount;
}

int CdataNHeader::PlaceRows(DdataNRow* to, const DdataNRow* rows, int count, int number)
{
    const int first = number;
    for (int k = 0; k < count; ++k) {
        DdataNRow row = rows[k];
        row.number = row.flags & DATAN_ST_UNNUMBERED ? 0 : ++number;
        to[k] = row;
    }
    return number - first;
}

int CdataNHeader::AppendRoom(int count, DdataNRow** to, int* number)
{
    if (int rc = Reserve(count))
        return rc;
    moveGap(m_nCount);
    *to = &m_pRows[m_nCount + 1];
    *number = prevNumber(m_nCount);
    return DATAN_OK;
}

void CdataNHeader::TakeAppended(int count, int numbered)
{
    m_nCount += count;
    m_nNumbered += numbered;
    m_nGapRow = m_nCount;
    m_nHint = m_nCount;
}

int CdataNHeader::resize(int capacity)
{
    auto* rows = static_cast<DdataNRow*>(datan::ResizeBlock(m_pRows, &m_nMappedBytes,
                                                             sizeof(DdataNRow) * size_t(m_nCapacity),
                                                             sizeof(DdataNRow) * size_t(capacity), kMapFrom));
    if (!rows)
        return DATAN_ERR_MEMORY;
    int behind = m_nCount - m_nGapRow;
    std::memmove(&rows[capacity - behind], &rows[m_nCapacity - behind], sizeof(DdataNRow) * behind);
    m_pRows = rows;
    m_nCapacity = capacity;
    return DATAN_OK;
}

int CdataNHeader::Reserve(int rows)
{
    if (!m_pRows || rows < 0)
        return DATAN_ERR_ARG;
    // InsertRow keeps ten rows spare.
    if (rows > INT32_MAX - 10 - m_nCount)
        return DATAN_ERR_MEMORY;
    const int capacity = m_nCount + rows + 10;
    return capacity > m_nCapacity ? resize(capacity) : DATAN_OK;
}

int CdataNHeader::DeleteRow(int row)
{
    if (!m_pRows || row <= 0 || row > m_nCount)
        return DATAN_ERR_ARG;
    moveGap(row);
    if (numbered(row))
        --m_nNumbered;
    m_nGapRow = row - 1;
    --m_nCount;
    m_nHint = row - 1;
    return DATAN_OK;
}

void CdataNHeader::ClearMasks()
{
    // The rows before the gap, then those against the array's end.
    for (int p = 1; p <= m_nGapRow; ++p)
        m_pRows[p].mask = 0;
    for (int p = m_nCapacity - (m_nCount - m_nGapRow); p < m_nCapacity; ++p)
        m_pRows[p].mask = 0;
}

int CdataNHeader::SetRowFlags(int row, WORD flags)
{
    if (!m_pRows || row <= 0 || row > m_nCount)
        return DATAN_ERR_ARG;
    bool was = m_pRows[phys(row)].flags & DATAN_ST_UNNUMBERED;
    bool now = flags & DATAN_ST_UNNUMBERED;
    if (was == now) {
        m_pRows[phys(row)].flags = flags;
        m_nHint = row - 1;
        return DATAN_OK;
    }
    moveGap(row);
    DdataNRow& r = m_pRows[row];
    if (was && !now) {
        r.number = prevNumber(row - 1) + 1;
        ++m_nNumbered;
    } else if (!was && now) {
        r.number = 0;
        --m_nNumbered;
    }
    r.flags = flags;
    m_nHint = row - 1;
    return DATAN_OK;
}

// --------------------------------------------------------------- CdataNElement

int CdataNElement::Init(int unit, int step, int chunk)
{
    if (unit < 1)
        return DATAN_ERR_ARG;
    Free();
    m_nUnit = unit;
    m_nStep = step < 10 ? 10 : step;
    m_nChunk = chunk < 1024 ? 1024 : chunk;
    m_pOffsets = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (m_nStep + 1)));
    m_pData = static_cast<char*>(std::calloc(size_t(m_nChunk) + 1, size_t(m_nUnit)));
    if (!m_pOffsets || !m_pData) {
        Free();
        return DATAN_ERR_MEMORY;
    }
    m_nOffsetCapacity = m_nStep + 1;
    m_nEnd = m_nChunk;
    Reset(0);
    return DATAN_OK;
}

void CdataNElement::Free()
{
    datan::FreeBlock(m_pOffsets, m_nMappedOffsetBytes);
    datan::FreeBlock(m_pData, m_nMappedBytes);
    m_pOffsets = nullptr;
    m_pData = nullptr;
    m_nMappedOffsetBytes = 0;
    m_nMappedBytes = 0;
    m_nOffsetCapacity = 0;
    m_nCount = 0;
    m_nGap = 0;
    m_nEnd = 0;
}

int CdataNElement::Reset(int full)
{
    if (full == 1)
        return Init(m_nUnit, m_nStep, m_nChunk);
    if (!m_pOffsets)
        return DATAN_ERR_ARG;
    m_nCount = 0;
    m_nGap = 0;
    m_pOffsets[0] = 0;
    m_pOffsets[m_nOffsetCapacity - 1] = 0;  // offset 1: the buffer's end
    return DATAN_OK;
}

size_t CdataNElement::GetAllocatedBytes() const
{
    if (!m_pOffsets)
        return 0;
    return sizeof(int32_t) * size_t(m_nOffsetCapacity) + size_t(m_nEnd + 1) * size_t(m_nUnit);
}

void* CdataNElement::At(int i)
{
    if (!m_pData || i <= 0 || i > m_nCount)
        return nullptr;
    return m_pData + size_t(start(i)) * m_nUnit;
}

int CdataNElement::GetLength(int i) const
{
    if (!m_pData || i <= 0 || i > m_nCount)
        return 0;
    return end(i) - start(i);
}

void CdataNElement::AskOffsets(int i) const
{
    if (!m_pData || i <= 0 || i > m_nCount)
        return;
    // Record i's two offsets lie side by side on either side of the gap.
    const int32_t* first = i <= m_nGap ? m_pOffsets + (i - 1) : m_pOffsets + (i + slack());
    __builtin_prefetch(first);
    __builtin_prefetch(first + 1);
}

void CdataNElement::AskUnits(int i) const
{
    if (!m_pData || i <= 0 || i > m_nCount)
        return;
    // A long record's later lines follow its first ones, which the processor
    // sees as a stream; a short one takes a line or a few.
    constexpr size_t kLine = 64, kAsked = 4 * kLine;
    const char* p = m_pData + size_t(start(i)) * m_nUnit;
    const size_t bytes = std::min(size_t(end(i) - start(i)) * m_nUnit, kAsked);
    for (size_t at = 0; at < bytes; at += kLine)
        __builtin_prefetch(p + at);
    if (bytes)
        __builtin_prefetch(p + bytes - 1);
}

int CdataNElement::moveGap(int n)
{
    if (n == m_nGap || m_nCount == 0)
        return DATAN_OK;
    int32_t* off = m_pOffsets;
    int d = slack();
    int gapStart = offAt(m_nGap);
    int gapLength = offAt(m_nGap + 1) - gapStart;
    if (n < m_nGap) {
        // Records n+1..g go behind the gap; their offsets become offsets from the end.
        int from = offAt(n);
        std::memmove(m_pData + size_t(from + gapLength) * m_nUnit, m_pData + size_t(from) * m_nUnit,
                     size_t(gapStart - from) * m_nUnit);
        for (int i = m_nGap; i > n; --i)
            off[i + d] = m_nEnd - (off[i - 1] + gapLength);
    } else {
        int from = gapStart + gapLength;
        int to = offAt(n + 1);
        std::memmove(m_pData + size_t(gapStart) * m_nUnit, m_pData + size_t(from) * m_nUnit,
                     size_t(to - from) * m_nUnit);
        for (int i = m_nGap + 1; i <= n; ++i)
            off[i] = (m_nEnd - off[i + 1 + d]) - gapLength;
    }
    m_nGap = n;
    return DATAN_OK;
}

int CdataNElement::grow(int m)
{
    int e = ((m - 1 + m_nChunk - 1) / m_nChunk) * m_nChunk;
    if (e < m_nChunk)
        e = m_nChunk;
    // A mapped buffer doubles: the pages it does not use yet cost no memory,
    // and the new half is whole huge pages.
    int step = ((m_nEnd / (m_nMappedBytes ? 1 : 4)) / m_nChunk) * m_nChunk;
    // Near the limit the store grows by what the insert needs, not by a step
    // that no longer fits.
    if (step > e && m_nEnd <= INT32_MAX - 1 - step)
        e = step;
    if (m_nEnd > INT32_MAX - 1 - e)
        return DATAN_ERR_MEMORY;
    size_t bytes = (size_t(m_nEnd) + e + 1) * m_nUnit;
    // Only the units in use come over into a first mapping: the gap's would
    // fault in and clear its first huge page on this thread alone, before
    // the records that fill it are written.
    const int gapEnd = offAt(m_nGap + 1);
    const size_t keep = size_t(gapEnd == m_nEnd ? offAt(m_nGap) : m_nEnd + 1) * m_nUnit;
    auto* data = static_cast<char*>(datan::ResizeBlock(m_pData, &m_nMappedBytes, keep, bytes, kMapFrom));
    if (!data)
        return DATAN_ERR_MEMORY;
    m_pData = data;
    // The records behind the gap move to the new end; their offsets count from there.
    std::memmove(m_pData + size_t(gapEnd + e) * m_nUnit, m_pData + size_t(gapEnd) * m_nUnit,
                 size_t(m_nEnd - gapEnd) * m_nUnit);
    m_nEnd += e;
    // The unit behind the buffer stays the zero that Init gave it: a last
    // record of no units behind the gap points there, and neither realloc's
    // new room nor a mapping handed out again is cleared.
    std::memset(m_pData + size_t(m_nEnd) * m_nUnit, 0, size_t(m_nUnit));
    return DATAN_OK;
}

int CdataNElement::resizeOffsets(int capacity)
{
    auto* off = static_cast<int32_t*>(datan::ResizeBlock(m_pOffsets, &m_nMappedOffsetBytes,
                                                          sizeof(int32_t) * size_t(m_nOffsetCapacity),
                                                          sizeof(int32_t) * size_t(capacity), kMapFrom));
    if (!off)
        return DATAN_ERR_MEMORY;
    int behind = m_nCount + 1 - m_nGap;  // offsets g+1..count+1
    std::memmove(&off[capacity - behind], &off[m_nOffsetCapacity - behind], sizeof(int32_t) * behind);
    m_pOffsets = off;
    m_nOffsetCapacity = capacity;
    return DATAN_OK;
}

int CdataNElement::Reserve(int records, int64_t units)
{
    if (!m_pData || records < 0 || units < 0)
        return DATAN_ERR_ARG;
    // An insert enlarges the table once its slack is down to one slot, and
    // the buffer once the gap is no more than the record and 16 units.
    const int64_t slots = int64_t(m_nCount) + records + 4;
    const int64_t room = units + 17;
    if (slots > INT32_MAX || room > (INT32_MAX - int64_t(GetBufferUnits())) / 2 - m_nChunk)
        return DATAN_ERR_MEMORY;
    if (slots > m_nOffsetCapacity)
        if (int rc = resizeOffsets(int(slots)))
            return rc;
    if (GetGapUnits() < room)
        if (int rc = grow(int(room) - GetGapUnits() + 1))
            return rc;
    return DATAN_OK;
}

std::pair<char*, size_t> CdataNElement::GapBytes()
{
    if (!m_pOffsets)
        return {nullptr, 0};
    return {m_pData + size_t(offAt(m_nGap)) * m_nUnit, size_t(GetGapUnits()) * m_nUnit};
}

char* CdataNElement::AppendRoom(int records, int64_t units)
{
    char* to = nullptr;
    return m_pData && records >= 0 && units >= 0 && openGap(m_nCount, records, units, &to) == DATAN_OK ? to : nullptr;
}

void CdataNElement::PlaceAppended(int first, int64_t units, const int* lengths, int records)
{
    // The new records' ends take free slots of the table; the offsets behind
    // the gap keep their slots and values.
    int at = offAt(m_nGap) + int(units);
    int32_t* slot = m_pOffsets + m_nGap + 1 + first;
    for (int k = 0; k < records; ++k) {
        at += lengths[k];
        slot[k] = at;
    }
}

void CdataNElement::TakeAppended(int records)
{
    m_nCount += records;
    m_nGap += records;
}

int CdataNElement::ensureRoom(int records, int64_t units)
{
    if (slack() <= records) {
        const int64_t slots = int64_t(m_nCount) + records + 4;
        if (slots > INT32_MAX)
            return DATAN_ERR_MEMORY;
        if (int rc = resizeOffsets(
                std::max(int(slots), m_nOffsetCapacity + growthRows(m_nOffsetCapacity, m_nStep))))
            return rc;
    }
    // A length the buffer's int offsets cannot address is refused as memory.
    if (units > (INT32_MAX - GetBufferUnits()) / 2 - m_nChunk)
        return DATAN_ERR_MEMORY;
    if (!GapHolds(units))
        return grow(int(units) + 16);
    return DATAN_OK;
}

int CdataNElement::Insert(int after, const void* data, int length)
{
    return Append(after, data, &length, 1);
}

int CdataNElement::Append(int after, const void* data, const int* lengths, int records)
{
    if (!m_pData || records < 0 || (records > 0 && !lengths))
        return DATAN_ERR_ARG;
    int64_t units = 0;
    for (int k = 0; k < records; ++k) {
        if (lengths[k] < 0)
            return DATAN_ERR_ARG;
        units += lengths[k];
    }
    if (units > 0 && !data)
        return DATAN_ERR_ARG;
    char* to = nullptr;
    if (int rc = openGap(after, records, units, &to))
        return rc;
    if (units > 0)
        std::memcpy(to, data, size_t(units) * m_nUnit);
    takeRecords(lengths, records);
    return DATAN_OK;
}

int CdataNElement::AppendTexts(int after, const char* const* texts, const int* lengths, int records)
{
    if (!m_pData || m_nUnit != 1 || records < 0 || (records > 0 && (!texts || !lengths)))
        return DATAN_ERR_ARG;
    int64_t units = 0;
    for (int k = 0; k < records; ++k) {
        if (lengths[k] < 1 || (lengths[k] > 1 && !texts[k]))
            return DATAN_ERR_ARG;
        units += lengths[k];
    }
    char* to = nullptr;
    if (int rc = openGap(after, records, units, &to))
        return rc;
    for (int k = 0; k < records; ++k) {
        const size_t bytes = size_t(lengths[k]) - 1;
        if (bytes > 0)
            std::memcpy(to, texts[k], bytes);
        to[bytes] = '\0';
        to += bytes + 1;
    }
    takeRecords(lengths, records);
    return DATAN_OK;
}

int CdataNElement::AppendCopies(int after, const CdataNElement& other, int first, int records)
{
    if (!m_pData || !other.m_pData || other.m_nUnit != m_nUnit || records < 0 || first < 1
        || first + records - 1 > other.m_nCount)
        return DATAN_ERR_ARG;
    const int last = first + records - 1;
    // Only the records on one side of the other store's gap lie end to end.
    if (records > 0 && first <= other.m_nGap && last > other.m_nGap)
        return DATAN_ERR_ARG;
    const int64_t units = records ? int64_t(other.end(last)) - other.start(first) : 0;
    char* to = nullptr;
    if (int rc = openGap(after, records, units, &to))
        return rc;
    if (units > 0)
        std::memcpy(to, other.m_pData + size_t(other.start(first)) * m_nUnit, size_t(units) * m_nUnit);
    int at = offAt(m_nGap);
    for (int k = 0; k < records; ++k) {
        at += other.end(first + k) - other.start(first + k);
        m_pOffsets[m_nGap + 1 + k] = at;
    }
    m_nCount += records;
    m_nGap += records;
    return DATAN_OK;
}

int CdataNElement::openGap(int after, int records, int64_t units, char** to)
{
    after = std::clamp(after, 0, m_nCount);
    int rc = ensureRoom(records, units);
    if (rc != DATAN_OK)
        return rc;
    moveGap(after);
    *to = m_pData + size_t(offAt(m_nGap)) * m_nUnit;
    return DATAN_OK;
}

void CdataNElement::takeRecords(const int* lengths, int records)
{
    PlaceAppended(0, 0, lengths, records);
    TakeAppended(records);
}

int CdataNElement::Delete(int i)
{
    if (!m_pData || i < 1 || i > m_nCount)
        return DATAN_ERR_ARG;
    moveGap(i);
    --m_nCount;
    --m_nGap;
    return DATAN_OK;
}

int CdataNElement::Replace(int i, const void* data, int length)
{
    if (!m_pData || i < 1 || i > m_nCount || length < 0 || (length > 0 && !data))
        return DATAN_ERR_ARG;
    // A record of the same length is overwritten where it lies, without moving the gap.
    if (length == GetLength(i)) {
        if (length > 0)
            std::memmove(At(i), data, size_t(length) * m_nUnit);
        return DATAN_OK;
    }
    // data may point into this store; keep it over the enlargement and the move of the gap.
    std::vector<char> copy;
    const char* bufferEnd = m_pData + (size_t(GetBufferUnits()) + 1) * m_nUnit;
    if (length > 0 && data >= m_pData && data < bufferEnd &&
        size_t(length) * m_nUnit <= size_t(bufferEnd - static_cast<const char*>(data))) {
        copy.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size_t(length) * m_nUnit);
        data = copy.data();
    }
    // Room first: once the old record is gone the new one must fit, or this
    // store would hold one record fewer than the others.
    int rc = ensureRoom(1, length);
    if (rc != DATAN_OK)
        return rc;
    Delete(i);
    return Insert(i - 1, data, length);
}

// -------------------------------------------------------------- CdataNSentList

// Bytes of a unit of each store: texts and notes are bytes, attribute words and phrase tables words.
constexpr int kStoreUnit[CdataNSentList::STORE_COUNT] = {1, 1, 2, 2, 1, 2, 2};

namespace {

bool isTextStore(int store)
{
    return store == CdataNSentList::NOTE || store == CdataNSentList::SRC_TEXT || store == CdataNSentList::TRN_TEXT;
}

}  // namespace

int CdataNSentList::Init(WORD sizeFlag)
{
    Free();
    m_wSizeFlag = sizeFlag;
    m_pHeader = new (std::nothrow) CdataNHeader;
    int rc = m_pHeader ? m_pHeader->Init(100) : DATAN_ERR_MEMORY;
    static const int chunk[STORE_COUNT] = {32000, 32000, 32000, 1024, 32000, 32000, 1024};
    for (int s = 0; s < STORE_COUNT && rc == DATAN_OK; ++s) {
        m_pStores[s] = new (std::nothrow) CdataNElement;
        rc = m_pStores[s] ? m_pStores[s]->Init(kStoreUnit[s], 100, chunk[s]) : DATAN_ERR_MEMORY;
    }
    if (rc != DATAN_OK)
        Free();
    return rc;
}

void CdataNSentList::Free()
{
    delete m_pHeader;
    m_pHeader = nullptr;
    for (auto*& store : m_pStores) {
        delete store;
        store = nullptr;
    }
}

void CdataNSentList::Swap(CdataNSentList& other)
{
    std::swap(m_pHeader, other.m_pHeader);
    std::swap(m_pStores, other.m_pStores);
    std::swap(m_wSizeFlag, other.m_wSizeFlag);
    std::swap(m_encoded, other.m_encoded);
    std::swap(m_scratch, other.m_scratch);
}

int CdataNSentList::Reserve(int rows, int64_t srcBytes, int64_t trnBytes, int64_t noteBytes)
{
    if (!m_pHeader)
        return DATAN_ERR_ARG;
    int rc = m_pHeader->Reserve(rows);
    // Each text and the note end in a NUL; a computed side's attribute words
    // come to a few runs, and an empty phrase table is one word.
    const int64_t units[STORE_COUNT] = {noteBytes + rows, srcBytes + rows, 6LL * rows, rows,
                                        trnBytes + rows, 6LL * rows, rows};
    for (int s = 0; s < STORE_COUNT && rc == DATAN_OK; ++s)
        rc = m_pStores[s]->Reserve(rows, units[s]);
    return rc;
}

int CdataNSentList::Reset(int full)
{
    if (!m_pHeader)
        return DATAN_ERR_ARG;
    int rc = m_pHeader->Reset(full);
    for (auto* store : m_pStores) {
        int r = store->Reset(full);
        if (rc == DATAN_OK)
            rc = r;
    }
    return rc;
}

size_t CdataNSentList::GetAllocatedBytes() const
{
    if (!m_pHeader)
        return 0;
    size_t total = sizeof(DdataNRow) * size_t(m_pHeader->GetCapacity());
    for (auto* store : m_pStores)
        total += store->GetAllocatedBytes();
    return total;
}

int CdataNSentList::ResolveRow(int key, int mode)
{
    if (!m_pHeader)
        return 0;
    int row = m_pHeader->FindRow(key, mode);
    if (row < 1 || row > m_pHeader->GetCount())
        return 0;
    m_pHeader->SetHint(row);
    return row;
}

namespace {

// Attribute words in host order, the terminator's word after the text's.
struct HostWords {
    const WORD* p;
    WORD operator[](int i) const { return p[i]; }
    const void* at(int i) const { return p + i; }
    WORD terminator(int n) const { return p[n]; }
    void copy(WORD* out, int n) const { std::memcpy(out, p, sizeof(WORD) * (size_t(n) + 1)); }
};

// Attribute words as a file holds them: little-endian, at any alignment, so
// they are read byte by byte (which the compiler makes one load); the
// terminator's word is given apart, since the file may lack it.
struct FileWords {
    const BYTE* p;
    WORD end;
    WORD operator[](int i) const { return WORD(p[2 * i] | p[2 * i + 1] << 8); }
    const void* at(int i) const { return p + 2 * i; }
    WORD terminator(int) const { return end; }
    void copy(WORD* out, int n) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, p, sizeof(WORD) * size_t(n));
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = (*this)[i];
        }
        out[n] = end;
    }
};

// Attribute records hold either the words as they are (tag 0) or, when the byte
// classes follow the text, the terminator's word and runs of the class-free
// bits (tag 1): plain sentences then take a few words instead of one per byte.
template <typename Words>
int encodeWords(const char* text, int textLength, const Words& attrs, std::vector<WORD>& encoded, bool* halfKana)
{
    // Runs can never take more room than the words themselves.
    encoded.resize(size_t(textLength) + 2);
    WORD* out = encoded.data();
    size_t n = 2;
    size_t limit = size_t(textLength) + 2;
    out[0] = ATTR_RUNS;
    out[1] = attrs.terminator(textLength);
    WORD runBits = 0;
    unsigned run = 0;
    // Adds one word of the given class; false when the words do not follow the classes or the runs grow too long.
    auto push = [&](WORD word, WORD cls) {
        if ((word & 0xF000) != cls)
            return false;
        WORD bits = word & 0x0FFF;
        if (run && bits == runBits && run < 0xFFFF) {
            ++run;
            return true;
        }
        if (run) {
            if (n + 2 >= limit)
                return false;
            out[n] = runBits;
            out[n + 1] = static_cast<WORD>(run);
            n += 2;
        }
        runBits = bits;
        run = 1;
        return true;
    };
    bool ok = true;
    bool kana = false;
    int i = 0;
    while (i < textLength && ok) {
        if (run) {
            // The words that go on with the current run, at once, up to the run limit.
            const int start = i;
            const int most = std::min(textLength, i + int(0xFFFF - run));
            while (i < most) {
                if (i + kRunBlock <= most && sameRun(text + i, attrs.at(i), runBits)) {
                    i += kRunBlock;
                    continue;
                }
                // The text's last bytes as one block that ends with it and
                // begins among bytes this run already holds: those went
                // with the run by the classes the text gives them, so a
                // block begun out of step with the characters is refused
                // by the words they have.
                if (i + kRunBlock > most && most == textLength && most - kRunBlock >= start
                    && sameRun(text + most - kRunBlock, attrs.at(most - kRunBlock), runBits)) {
                    i = most;
                    continue;
                }
                const WORD c = datan::charClass(static_cast<unsigned char>(text[i]));
                if (c == SJIS_CLASS_LEAD && i + 1 < textLength) {
                    if (i + 2 > most || attrs[i] != (SJIS_CLASS_LEAD | runBits)
                        || attrs[i + 1] != (SJIS_CLASS_TRAIL | runBits))
                        break;
                    i += 2;
                } else {
                    if (attrs[i] != (c | runBits))
                        break;
                    kana |= c == SJIS_CLASS_HALFKANA;
                    ++i;
                }
            }
            run += unsigned(i - start);
            if (i >= textLength)
                break;
        }
        WORD cls = datan::charClass(static_cast<unsigned char>(text[i]));
        WORD w0 = attrs[i];
        if (cls == SJIS_CLASS_LEAD && i + 1 < textLength) {
            // A double-byte character at once: its second byte is a second byte whatever its value.
            WORD w1 = attrs[i + 1];
            if (run && run + 2 <= 0xFFFF && w0 == (SJIS_CLASS_LEAD | runBits) && w1 == (SJIS_CLASS_TRAIL | runBits))
                run += 2;
            else
                ok = push(w0, SJIS_CLASS_LEAD) && push(w1, SJIS_CLASS_TRAIL);
            i += 2;
            continue;
        }
        kana |= cls == SJIS_CLASS_HALFKANA;
        if (run && run < 0xFFFF && w0 == (cls | runBits))
            ++run;
        else
            ok = push(w0, cls);
        ++i;
    }
    if (halfKana)
        *halfKana = kana || (i < textLength && datan::hasHalfWidthKana(text + i, textLength - i));
    if (ok && run) {
        if (n + 2 >= limit) {
            ok = false;
        } else {
            out[n] = runBits;
            out[n + 1] = static_cast<WORD>(run);
            n += 2;
        }
    }
    if (!ok) {
        encoded.resize(size_t(textLength) + 2);
        out = encoded.data();
        out[0] = ATTR_RAW;
        attrs.copy(out + 1, textLength);
        return textLength + 2;
    }
    return static_cast<int>(n);
}

}  // namespace

int CdataNSentList::encodeAttrs(const char* text, int textLength, const WORD* attrs, std::vector<WORD>& encoded,
                                bool* halfKana)
{
    return encodeWords(text, textLength, HostWords{attrs}, encoded, halfKana);
}

int CdataNSentList::CopyAttrs(int row, int side, WORD* out, int room)
{
    if (!m_pHeader || row < 1 || row > m_pHeader->GetCount() || !out)
        return DATAN_ERR_ARG;
    CdataNElement* textStore = m_pStores[side ? TRN_TEXT : SRC_TEXT];
    CdataNElement* attrStore = m_pStores[side ? TRN_ATTR : SRC_ATTR];
    const char* text = static_cast<const char*>(textStore->At(row));
    int n = std::max(textStore->GetLength(row) - 1, 0);
    const WORD* rec = static_cast<const WORD*>(attrStore->At(row));
    int recLength = attrStore->GetLength(row);
    if (!rec || recLength < 1 || room < n + 1)
        return DATAN_ERR_ARG;
    if (rec[0] == ATTR_RAW) {
        int words = std::min(recLength - 1, n + 1);
        std::memcpy(out, rec + 1, sizeof(WORD) * words);
        std::fill(out + words, out + n + 1, WORD(0));
        return n + 1;
    }
    int i = 0;
    bool lead = false;
    for (int k = 2; k + 1 < recLength && i < n; k += 2) {
        WORD bits = rec[k];
        for (int run = rec[k + 1]; run > 0 && i < n; --run, ++i) {
            bool nextLead;
            WORD cls = predictClass(static_cast<unsigned char>(text[i]), lead, &nextLead);
            lead = nextLead;
            out[i] = cls | bits;
        }
    }
    std::fill(out + i, out + n, WORD(0));
    out[n] = recLength >= 2 ? rec[1] : 0;
    return n + 1;
}

namespace {

// Whether encodeAttrs of the words a record of runs decodes into, over a text
// of n bytes, gives that record back, judged from the runs alone: the
// encoding starts a run only where the bits change or the run before is
// full, keeps class bits out of runs, covers the text exactly and spells the
// words out where the runs would take as much room.
bool runsAsEncoded(const WORD* rec, int length, int n)
{
    if (length < 2 || rec[0] != ATTR_RUNS || length % 2)
        return false;
    if (n == 0 || length >= n + 2)
        return length == 2 && n == 0;
    int64_t covered = 0;
    for (int k = 2; k < length; k += 2) {
        const WORD bits = rec[k], count = rec[k + 1];
        if (count == 0 || (bits & 0xF000) || (k > 2 && bits == rec[k - 2] && rec[k - 1] != 0xFFFF))
            return false;
        covered += count;
    }
    return covered == n;
}

}  // namespace

bool CdataNSentList::KeepsRecords(int row)
{
    if (!m_pHeader || row < 1 || row > m_pHeader->GetCount())
        return false;
    auto endsAtNul = [&](int store) {
        const char* p = static_cast<const char*>(m_pStores[store]->At(row));
        const int n = m_pStores[store]->GetLength(row);
        return p && n >= 1 && std::memchr(p, 0, size_t(n)) == p + n - 1;
    };
    if (!endsAtNul(NOTE))
        return false;
    for (int side = 0; side < 2; ++side) {
        const int text = side ? TRN_TEXT : SRC_TEXT;
        CdataNElement* phrases = m_pStores[side ? TRN_PHRASE : SRC_PHRASE];
        const short* table = static_cast<const short*>(phrases->At(row));
        if (!endsAtNul(text) || !table || phrases->GetLength(row) < 1
            || phraseWords(table) != phrases->GetLength(row))
            return false;
        const int n = m_pStores[text]->GetLength(row) - 1;
        CdataNElement* attrs = m_pStores[side ? TRN_ATTR : SRC_ATTR];
        const WORD* rec = static_cast<const WORD*>(attrs->At(row));
        if (!rec || attrs->GetLength(row) < 1)
            return false;
        if (rec[0] == ATTR_RUNS) {
            if (!runsAsEncoded(rec, attrs->GetLength(row), n))
                return false;
            continue;
        }
        // Words spelt out: decoded and encoded again, as a store of the loaded
        // row would write them; the scratch of the encodings, not GetAttrs'.
        std::vector<WORD>& words = m_encoded[1];
        words.resize(size_t(n) + 1);
        if (CopyAttrs(row, side, words.data(), n + 1) < 0)
            return false;
        const int length =
            encodeAttrs(static_cast<const char*>(m_pStores[text]->At(row)), n, words.data(), m_encoded[0]);
        if (length != attrs->GetLength(row)
            || std::memcmp(rec, m_encoded[0].data(), sizeof(WORD) * size_t(length)) != 0)
            return false;
    }
    return true;
}

void CdataNSentList::AskRecordOffsets(int row) const
{
    for (const CdataNElement* store : m_pStores)
        if (store)
            store->AskOffsets(row);
}

void CdataNSentList::AskRecords(int row) const
{
    for (const CdataNElement* store : m_pStores)
        if (store)
            store->AskUnits(row);
}

const WORD* CdataNSentList::GetAttrs(int key, int mode, int side)
{
    int row = ResolveRow(key, mode);
    if (!row)
        return nullptr;
    side = side ? 1 : 0;
    int n = m_pStores[side ? TRN_TEXT : SRC_TEXT]->GetLength(row);
    std::vector<WORD>& scratch = m_scratch[side];
    scratch.resize(size_t(std::max(n, 1)));
    if (CopyAttrs(row, side, scratch.data(), static_cast<int>(scratch.size())) < 0)
        return nullptr;
    return scratch.data();
}

int CdataNSentList::InsertRow(int key, int mode, WORD flags, WORD kind, int infoOffset, const char* note,
                              const char* srcText, const WORD* srcAttrs, const short* srcPhrases,
                              const char* trnText, const WORD* trnAttrs, const short* trnPhrases,
                              DWORD maskLow, DWORD maskHigh, bool refuseHalfWidthKana)
{
    const void* data[STORE_COUNT];
    int length[STORE_COUNT];
    if (int rc = givenRecords(note, srcText, srcAttrs, srcPhrases, trnText, trnAttrs, trnPhrases,
                              refuseHalfWidthKana, data, length))
        return rc;
    int r = std::clamp(m_pHeader->FindRow(key, mode), 0, m_pHeader->GetCount());
    return insertRecords(r, flags, kind, infoOffset, data, length, maskLow, maskHigh);
}

int CdataNSentList::AddRow(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note,
                           const char* srcText, const WORD* srcAttrs, const short* srcPhrases, const char* trnText,
                           const WORD* trnAttrs, const short* trnPhrases, DWORD maskLow, DWORD maskHigh,
                           bool refuseHalfWidthKana)
{
    const void* data[STORE_COUNT];
    int length[STORE_COUNT];
    if (int rc = givenRecords(note, srcText, srcAttrs, srcPhrases, trnText, trnAttrs, trnPhrases,
                              refuseHalfWidthKana, data, length))
        return rc;
    addRecords(batch, makeRow(flags, kind, infoOffset, maskLow, maskHigh), data, length);
    return DATAN_OK;
}

int CdataNSentList::givenRecords(const char* note, const char* srcText, const WORD* srcAttrs,
                                 const short* srcPhrases, const char* trnText, const WORD* trnAttrs,
                                 const short* trnPhrases, bool refuseHalfWidthKana, const void** data, int* length)
{
    if (!m_pHeader)
        return DATAN_ERR_ARG;
    static const short emptyTable[1] = {0};
    const char* texts[2] = {srcText ? srcText : "", trnText ? trnText : ""};
    const WORD* attrs[2] = {srcAttrs, trnAttrs};
    const short* tables[2] = {srcPhrases ? srcPhrases : emptyTable, trnPhrases ? trnPhrases : emptyTable};
    for (const short* t : tables)
        if (phraseWords(t) < 0)
            return DATAN_ERR_ARG;

    std::vector<WORD> zeros;
    for (int side = 0; side < 2; ++side) {
        int n = static_cast<int>(std::strlen(texts[side]));
        const WORD* words = attrs[side];
        if (!words) {
            zeros.assign(size_t(n) + 1, 0);
            words = zeros.data();
        }
        int text = side ? TRN_TEXT : SRC_TEXT;
        data[text] = texts[side];
        length[text] = n + 1;
        bool halfKana = false;
        length[text + 1] = encodeAttrs(texts[side], n, words, m_encoded[side],
                                       refuseHalfWidthKana ? &halfKana : nullptr);
        if (halfKana)
            return DATAN_NOT_PLAIN;
        data[text + 1] = m_encoded[side].data();
        data[text + 2] = tables[side];
        length[text + 2] = phraseWords(tables[side]);
    }
    data[NOTE] = note ? note : "";
    length[NOTE] = static_cast<int>(std::strlen(static_cast<const char*>(data[NOTE]))) + 1;
    return DATAN_OK;
}

int CdataNSentList::computedRecords(const char* note, const char* srcText, const char* trnText,
                                    std::vector<WORD>* encoded, const void** data, int* length)
{
    if (!m_pHeader)
        return DATAN_ERR_ARG;
    static const short emptyTable[1] = {0};
    const char* texts[2] = {srcText ? srcText : "", trnText ? trnText : ""};
    for (int side = 0; side < 2; ++side) {
        int n = static_cast<int>(std::strlen(texts[side]));
        int text = side ? TRN_TEXT : SRC_TEXT;
        data[text] = texts[side];
        length[text] = n + 1;
        length[text + 1] = encodeComputed(texts[side], n, encoded[side]);
        if (length[text + 1] < 0)
            return DATAN_NOT_PLAIN;
        data[text + 1] = encoded[side].data();
        data[text + 2] = emptyTable;
        length[text + 2] = 1;
    }
    data[NOTE] = note ? note : "";
    length[NOTE] = static_cast<int>(std::strlen(static_cast<const char*>(data[NOTE]))) + 1;
    return DATAN_OK;
}

int CdataNSentList::InsertComputedRow(int key, int mode, WORD flags, WORD kind, int infoOffset, const char* note,
                                      const char* srcText, const char* trnText, DWORD maskLow, DWORD maskHigh)
{
    const void* data[STORE_COUNT];
    int length[STORE_COUNT];
    if (int rc = computedRecords(note, srcText, trnText, m_encoded, data, length))
        return rc;
    int r = std::clamp(m_pHeader->FindRow(key, mode), 0, m_pHeader->GetCount());
    return insertRecords(r, flags, kind, infoOffset, data, length, maskLow, maskHigh);
}

void CdataNSentList::Batch::Clear()
{
    m_rows.clear();
    for (int s = 0; s < STORE_COUNT; ++s) {
        m_units[s].clear();
        m_lengths[s].clear();
        m_from[s].clear();
        m_total[s] = 0;
    }
    m_numbered = 0;
    m_notesAreSources = true;
    m_hasViews = false;
}

void CdataNSentList::Batch::KeepFirst(int rows)
{
    if (rows < 0 || rows >= GetCount())
        return;
    for (int s = 0; s < STORE_COUNT; ++s) {
        std::vector<int>& lengths = m_lengths[s];
        // The notes are not kept while they are the source texts.
        if (lengths.empty())
            continue;
        const bool views = isTextStore(s) && m_hasViews;
        int64_t units = 0, own = 0;  // of the records that go; a text held by its pointer has no units here
        for (size_t r = size_t(rows); r < lengths.size(); ++r) {
            units += lengths[r];
            if (!views || !m_from[s][r])
                own += lengths[r];
        }
        m_units[s].resize(m_units[s].size() - size_t(own) * kStoreUnit[s]);
        m_total[s] -= units;
        lengths.resize(size_t(rows));
        if (views)
            m_from[s].resize(size_t(rows));
    }
    for (size_t r = size_t(rows); r < m_rows.size(); ++r)
        m_numbered -= !(m_rows[r].flags & DATAN_ST_UNNUMBERED);
    m_rows.resize(size_t(rows));
}

void CdataNSentList::Batch::ReserveViews(int rows)
{
    if (rows <= 0)
        return;
    const size_t more = size_t(rows);
    m_rows.reserve(m_rows.size() + more);
    for (int s = 0; s < STORE_COUNT; ++s) {
        m_lengths[s].reserve(m_lengths[s].size() + more);
        if (isTextStore(s))
            m_from[s].reserve(m_from[s].size() + more);
    }
    // A plain text's runs take a few words, an empty phrase table one.
    for (int s : {SRC_ATTR, TRN_ATTR})
        m_units[s].reserve(m_units[s].size() + more * 8 * sizeof(WORD));
    for (int s : {SRC_PHRASE, TRN_PHRASE})
        m_units[s].reserve(m_units[s].size() + more * sizeof(WORD));
}

void CdataNSentList::Batch::keepNotes()
{
    if (!m_notesAreSources)
        return;
    m_units[NOTE] = m_units[SRC_TEXT];
    m_lengths[NOTE] = m_lengths[SRC_TEXT];
    m_from[NOTE] = m_from[SRC_TEXT];
    m_total[NOTE] = m_total[SRC_TEXT];
    m_notesAreSources = false;
}

int CdataNSentList::AddComputedRow(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note,
                                   const char* srcText, const char* trnText, DWORD maskLow, DWORD maskHigh)
{
    const void* data[STORE_COUNT];
    int length[STORE_COUNT];
    if (int rc = computedRecords(note, srcText, trnText, batch.m_encoded, data, length))
        return rc;
    addRecords(batch, makeRow(flags, kind, infoOffset, maskLow, maskHigh), data, length);
    return DATAN_OK;
}

void CdataNSentList::addRecords(Batch& batch, const DdataNRow& row, const void* const* data, const int* length)
{
    batch.keepNotes();
    for (int s = 0; s < STORE_COUNT; ++s) {
        const char* from = static_cast<const char*>(data[s]);
        batch.m_units[s].insert(batch.m_units[s].end(), from, from + size_t(length[s]) * kStoreUnit[s]);
        batch.addLength(s, length[s]);
        if (isTextStore(s) && batch.m_hasViews)
            batch.m_from[s].push_back(nullptr);
    }
    batch.addRow(row);
}

int CdataNSentList::AddComputedText(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note,
                                    int noteLength, const char* srcText, int srcLength, const char* trnText,
                                    int trnLength, DWORD maskLow, DWORD maskHigh)
{
    if (!m_pHeader || noteLength < 0 || srcLength < 0 || trnLength < 0)
        return DATAN_ERR_ARG;
    const char* texts[STORE_COUNT] = {};
    int n[STORE_COUNT] = {};
    texts[NOTE] = note, texts[SRC_TEXT] = srcText, texts[TRN_TEXT] = trnText;
    n[NOTE] = note ? noteLength : 0, n[SRC_TEXT] = srcText ? srcLength : 0, n[TRN_TEXT] = trnText ? trnLength : 0;
    // The words of an empty text, as encodeComputed makes them.
    static const WORD emptyWords[2] = {ATTR_RUNS, DATAN_AT_TERMINATOR};
    const WORD* words[2];
    int count[2];
    for (int side = 0; side < 2; ++side) {
        const int text = side ? TRN_TEXT : SRC_TEXT;
        if (n[text] == 0) {
            words[side] = emptyWords;
            count[side] = 2;
        } else if (side == 1 && texts[TRN_TEXT] == texts[SRC_TEXT] && n[TRN_TEXT] == n[SRC_TEXT]) {
            // A translation that is the source's own bytes has its words.
            words[1] = words[0];
            count[1] = count[0];
        } else if ((count[side] = encodeComputed(texts[text], n[text], batch.m_encoded[side])) < 0) {
            return DATAN_NOT_PLAIN;
        } else {
            words[side] = batch.m_encoded[side].data();
        }
    }
    addViewsWithWords(batch, texts, n, words, count, makeRow(flags, kind, infoOffset, maskLow, maskHigh));
    return DATAN_OK;
}

int CdataNSentList::ComputedWords(const char* text, int length, std::vector<WORD>& words)
{
    if (length < 0 || (length > 0 && !text))
        return DATAN_ERR_ARG;
    if (length == 0) {
        words.assign({ATTR_RUNS, DATAN_AT_TERMINATOR});
        return 2;
    }
    const int count = encodeComputed(text, length, words);
    return count < 0 ? DATAN_NOT_PLAIN : count;
}

int CdataNSentList::AddComputedTextWords(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* text,
                                         int length, bool translated, const WORD* words, int count, DWORD maskLow,
                                         DWORD maskHigh)
{
    if (!m_pHeader || length < 0 || count < 2 || !words)
        return DATAN_ERR_ARG;
    static const WORD emptyWords[2] = {ATTR_RUNS, DATAN_AT_TERMINATOR};
    const char* texts[STORE_COUNT] = {};
    int n[STORE_COUNT] = {};
    texts[NOTE] = texts[SRC_TEXT] = text;
    n[NOTE] = n[SRC_TEXT] = length;
    texts[TRN_TEXT] = translated ? text : nullptr;
    n[TRN_TEXT] = translated ? length : 0;
    const WORD* sides[2] = {words, translated ? words : emptyWords};
    const int counts[2] = {count, translated ? count : 2};
    addViewsWithWords(batch, texts, n, sides, counts, makeRow(flags, kind, infoOffset, maskLow, maskHigh));
    return DATAN_OK;
}

void CdataNSentList::addViewsWithWords(Batch& batch, const char* const* texts, const int* n,
                                       const WORD* const* words, const int* count, const DdataNRow& row)
{
    addTextViews(batch, texts, n);
    for (int side = 0; side < 2; ++side) {
        const int attrs = side ? TRN_ATTR : SRC_ATTR;
        std::vector<char>& units = batch.m_units[attrs];
        const size_t at = units.size(), bytes = size_t(count[side]) * sizeof(WORD);
        units.resize(at + bytes);
        std::memcpy(units.data() + at, words[side], bytes);
        batch.addLength(attrs, count[side]);
        // An empty phrase table: its count word.
        batch.m_units[attrs + 1].push_back(0);
        batch.m_units[attrs + 1].push_back(0);
        batch.addLength(attrs + 1, 1);
    }
    batch.addRow(row);
}

void CdataNSentList::addTextViews(Batch& batch, const char* const* texts, const int* n)
{
    if (n[NOTE] != n[SRC_TEXT] || (n[NOTE] && texts[NOTE] != texts[SRC_TEXT]))
        batch.keepNotes();
    if (!batch.m_hasViews) {
        // The rows so far are the batch's own copies.
        for (int s : {NOTE, SRC_TEXT, TRN_TEXT})
            batch.m_from[s].assign(batch.m_rows.size(), nullptr);
        batch.m_hasViews = true;
    }
    for (int s : {NOTE, SRC_TEXT, TRN_TEXT}) {
        if (s == NOTE && batch.m_notesAreSources)
            continue;
        batch.addLength(s, n[s] + 1);
        batch.m_from[s].push_back(n[s] ? texts[s] : "");
    }
}

int CdataNSentList::AddGivenText(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note,
                                 int noteLength, const char* srcText, int srcLength, const WORD* srcAttrs,
                                 const short* srcPhrases, const char* trnText, int trnLength, const WORD* trnAttrs,
                                 const short* trnPhrases, DWORD maskLow, DWORD maskHigh)
{
    if (!m_pHeader || noteLength < 0 || srcLength < 0 || trnLength < 0)
        return DATAN_ERR_ARG;
    const char* texts[STORE_COUNT] = {};
    int n[STORE_COUNT] = {};
    texts[NOTE] = note, texts[SRC_TEXT] = srcText, texts[TRN_TEXT] = trnText;
    n[NOTE] = note ? noteLength : 0, n[SRC_TEXT] = srcText ? srcLength : 0, n[TRN_TEXT] = trnText ? trnLength : 0;
    std::vector<WORD> zeros[2];
    const WORD* given[2] = {srcAttrs, trnAttrs};
    for (int side = 0; side < 2; ++side)
        if (!given[side]) {
            zeros[side].assign(size_t(n[side ? TRN_TEXT : SRC_TEXT]) + 1, 0);
            given[side] = zeros[side].data();
        }
    const HostWords words[2] = {{given[0]}, {given[1]}};
    const short* tables[2] = {srcPhrases, trnPhrases};
    return addGiven(batch, makeRow(flags, kind, infoOffset, maskLow, maskHigh), texts, n, words, tables);
}

int CdataNSentList::AddFileText(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note,
                                int noteLength, const FileSide* sides, DWORD maskLow, DWORD maskHigh)
{
    if (!m_pHeader || noteLength < 0 || sides[0].length < 0 || sides[1].length < 0)
        return DATAN_ERR_ARG;
    const char* texts[STORE_COUNT] = {};
    int n[STORE_COUNT] = {};
    texts[NOTE] = note, n[NOTE] = note ? noteLength : 0;
    for (int side = 0; side < 2; ++side) {
        const int text = side ? TRN_TEXT : SRC_TEXT;
        texts[text] = sides[side].text;
        n[text] = sides[side].text ? sides[side].length : 0;
    }
    const FileWords words[2] = {{sides[0].words, sides[0].terminator}, {sides[1].words, sides[1].terminator}};
    const short* tables[2] = {sides[0].phrases, sides[1].phrases};
    return addGiven(batch, makeRow(flags, kind, infoOffset, maskLow, maskHigh), texts, n, words, tables);
}

template <typename Words>
int CdataNSentList::addGiven(Batch& batch, const DdataNRow& row, const char* const* texts, const int* n,
                             const Words* words, const short* const* phrases)
{
    static const short emptyTable[1] = {0};
    const short* tables[2] = {phrases[0] ? phrases[0] : emptyTable, phrases[1] ? phrases[1] : emptyTable};
    int tableWords[2];
    for (int side = 0; side < 2; ++side)
        if ((tableWords[side] = phraseWords(tables[side])) < 0)
            return DATAN_ERR_ARG;
    int count[2];
    // Both sides are encoded before the batch takes anything: a refusal adds nothing.
    for (int side = 0; side < 2; ++side) {
        const int text = side ? TRN_TEXT : SRC_TEXT;
        bool halfKana = false;
        count[side] = encodeWords(n[text] ? texts[text] : "", n[text], words[side], batch.m_encoded[side], &halfKana);
        if (halfKana)
            return DATAN_NOT_PLAIN;
    }
    addTextViews(batch, texts, n);
    for (int side = 0; side < 2; ++side) {
        const int store = side ? TRN_ATTR : SRC_ATTR;
        const auto* encoded = reinterpret_cast<const char*>(batch.m_encoded[side].data());
        batch.m_units[store].insert(batch.m_units[store].end(), encoded,
                                    encoded + size_t(count[side]) * sizeof(WORD));
        batch.addLength(store, count[side]);
        const auto* table = reinterpret_cast<const char*>(tables[side]);
        batch.m_units[store + 1].insert(batch.m_units[store + 1].end(), table,
                                        table + size_t(tableWords[side]) * sizeof(WORD));
        batch.addLength(store + 1, tableWords[side]);
    }
    batch.addRow(row);
    return DATAN_OK;
}

void CdataNSentList::Batch::copyTexts(int s, char* out) const
{
    const char* own = m_units[s].data();
    for (size_t r = 0; r < m_lengths[s].size(); ++r) {
        const size_t length = size_t(m_lengths[s][r]);
        const char* text = m_from[s][r];
        if (!text) {
            text = own;
            own += length;
        }
        if (length > 1)
            std::memcpy(out, text, length - 1);
        out[length - 1] = '\0';
        out += length;
    }
}

int CdataNSentList::AppendBatches(Batch* batches, int count, int threads)
{
    if (!m_pHeader || count < 0 || (count > 0 && !batches))
        return DATAN_ERR_ARG;
    // Where each batch's rows, numbered rows and units start among the new
    // ones; the last entry holds the totals.
    struct Start {
        int64_t rows = 0, numbered = 0, units[STORE_COUNT] = {};
    };
    std::vector<Start> starts(size_t(count) + 1);
    for (int k = 0; k < count; ++k) {
        const Batch& batch = batches[k];
        const Start& at = starts[size_t(k)];
        Start& next = starts[size_t(k) + 1];
        next.rows = at.rows + batch.GetCount();
        next.numbered = at.numbered + batch.m_numbered;
        for (int s = 0; s < STORE_COUNT; ++s)
            next.units[s] = at.units[s] + batch.units(s);
    }
    const Start& all = starts.back();
    if (all.rows > INT32_MAX)
        return DATAN_ERR_MEMORY;
    const int rows = int(all.rows);
    // Room in the header and every store first: a store that cannot take its
    // records leaves the list as it was.
    DdataNRow* rowsTo = nullptr;
    int number = 0;
    if (int rc = m_pHeader->AppendRoom(rows, &rowsTo, &number))
        return rc;
    char* to[STORE_COUNT];
    for (int s = 0; s < STORE_COUNT; ++s)
        if (!(to[s] = m_pStores[s]->AppendRoom(rows, all.units[s])))
            return DATAN_ERR_MEMORY;

    // A job takes one batch whole: its rows, its records' offsets in every
    // store and its records, each a stretch of fresh memory of its own,
    // read from the same stretch of the caller's bytes while they are in
    // the thread's cache. The largest go first, so that the threads end
    // together on the small ones.
    std::vector<int> order(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        order[size_t(k)] = k;
    auto bytes = [&](int k) {
        int64_t n = 0;
        for (int s = 0; s < STORE_COUNT; ++s)
            n += (starts[size_t(k) + 1].units[s] - starts[size_t(k)].units[s]) * kStoreUnit[s];
        return n;
    };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return bytes(x) > bytes(y); });
    datan::RunParallel(count, threads, [&](int job) {
        const int k = order[size_t(job)];
        const Batch& batch = batches[k];
        const Start& at = starts[size_t(k)];
        CdataNHeader::PlaceRows(rowsTo + at.rows, batch.m_rows.data(), batch.GetCount(), number + int(at.numbered));
        for (int s = 0; s < STORE_COUNT; ++s) {
            const int records = batch.recordsOf(s);
            m_pStores[s]->PlaceAppended(int(at.rows), at.units[s], batch.m_lengths[records].data(), batch.GetCount());
            char* out = to[s] + size_t(at.units[s]) * kStoreUnit[s];
            if (isTextStore(s) && batch.m_hasViews)
                batch.copyTexts(records, out);
            else if (!batch.m_units[records].empty())
                std::memcpy(out, batch.m_units[records].data(), size_t(batch.units(s)) * kStoreUnit[s]);
        }
        // Its memory goes back here, on the threads, not one batch after
        // another on the caller's.
        batches[k] = Batch();
    });
    m_pHeader->TakeAppended(rows, int(all.numbered));
    for (int s = 0; s < STORE_COUNT; ++s)
        m_pStores[s]->TakeAppended(rows);
    return m_pHeader->GetCount();
}

int CdataNSentList::AppendRows(int key, int mode, Batch& batch)
{
    if (!m_pHeader)
        return DATAN_ERR_ARG;
    const int r = std::clamp(m_pHeader->FindRow(key, mode), 0, m_pHeader->GetCount());
    const int count = batch.GetCount();
    const int rc = appendWith(r, batch.m_rows.data(), count, [&](int s) {
        if (s == NOTE && batch.m_notesAreSources)
            return m_pStores[NOTE]->AppendCopies(r, *m_pStores[SRC_TEXT], r + 1, count);
        if (!isTextStore(s) || !batch.m_hasViews)
            return m_pStores[s]->Append(r, batch.m_units[s].data(), batch.m_lengths[s].data(), count);
        // The batch's own copies lie in their records' order.
        std::vector<const char*>& texts = batch.m_texts;
        texts.assign(batch.m_from[s].begin(), batch.m_from[s].end());
        const char* own = batch.m_units[s].data();
        for (int k = 0; k < count; ++k)
            if (!texts[size_t(k)]) {
                texts[size_t(k)] = own;
                own += batch.m_lengths[s][size_t(k)];
            }
        return m_pStores[s]->AppendTexts(r, texts.data(), batch.m_lengths[s].data(), count);
    });
    if (rc >= 0)
        batch.Clear();
    return rc;
}

bool CdataNSentList::KeepsBuffers(const Batch& batch) const
{
    if (!m_pHeader)
        return false;
    for (int s = 0; s < STORE_COUNT; ++s)
        if (!m_pStores[s]->GapHolds(batch.units(s)))
            return false;
    return true;
}

int CdataNSentList::InsertHiddenRow(int key, WORD kind, const char* note, const char* srcText,
                                    const short* srcPhrases, std::vector<std::pair<int, int>>* hidden)
{
    const void* data[STORE_COUNT];
    int length[STORE_COUNT];
    if (int rc = hiddenRecords(note, srcText, srcPhrases, hidden, data, length))
        return rc;
    const int r = std::clamp(m_pHeader->FindRow(key, 0), 0, m_pHeader->GetCount());
    return insertRecords(r, 0, kind, -1, data, length, 0, 0);
}

int CdataNSentList::AddHiddenRow(Batch& batch, WORD kind, const char* note, const char* srcText,
                                 const short* srcPhrases, std::vector<std::pair<int, int>>* hidden)
{
    const void* data[STORE_COUNT];
    int length[STORE_COUNT];
    if (int rc = hiddenRecords(note, srcText, srcPhrases, hidden, data, length))
        return rc;
    addRecords(batch, makeRow(0, kind, -1, 0, 0), data, length);
    return DATAN_OK;
}

int CdataNSentList::hiddenRecords(const char* note, const char* srcText, const short* srcPhrases,
                                  std::vector<std::pair<int, int>>* hidden, const void** data, int* length)
{
    if (!m_pHeader || !srcText || phraseWords(srcPhrases) < 0)
        return DATAN_ERR_ARG;
    const int n = static_cast<int>(std::strlen(srcText));
    std::vector<WORD>& src = m_encoded[0];
    int k = encodeComputed(srcText, n, src);
    if (k < 0)
        return DATAN_NOT_PLAIN;
    joinRanges(hidden, n);
    if (src[0] == ATTR_RUNS) {
        const int runs = hideInRuns(n, k, *hidden, src, m_scratch[0]);
        k = runs >= 0 ? runs : spreadRuns(reinterpret_cast<const unsigned char*>(srcText), n, size_t(k), src);
        if (k < 0)
            return DATAN_NOT_PLAIN;
    }
    if (src[0] == ATTR_RAW) {
        // Word by word the hidden words may yet make runs that fit: encoded again.
        std::vector<WORD>& words = m_scratch[0];
        words.assign(src.begin() + 1, src.begin() + n + 2);
        for (const auto& [first, last] : *hidden)
            for (int i = first; i <= last; ++i)
                words[size_t(i)] &= WORD(~DATAN_AT_VISIBLE);
        k = encodeAttrs(srcText, n, words.data(), src);
    }
    static const short emptyTable[1] = {0};
    data[SRC_TEXT] = srcText;
    length[SRC_TEXT] = n + 1;
    data[SRC_ATTR] = src.data();
    length[SRC_ATTR] = k;
    data[SRC_PHRASE] = srcPhrases;
    length[SRC_PHRASE] = phraseWords(srcPhrases);
    data[TRN_TEXT] = "";
    length[TRN_TEXT] = 1;
    length[TRN_ATTR] = encodeComputed("", 0, m_encoded[1]);
    data[TRN_ATTR] = m_encoded[1].data();
    data[TRN_PHRASE] = emptyTable;
    length[TRN_PHRASE] = 1;
    data[NOTE] = note ? note : "";
    length[NOTE] = static_cast<int>(std::strlen(static_cast<const char*>(data[NOTE]))) + 1;
    return DATAN_OK;
}

int CdataNSentList::insertRecords(int r, WORD flags, WORD kind, int infoOffset, const void* const* data,
                                  const int* length, DWORD maskLow, DWORD maskHigh)
{
    const DdataNRow row = makeRow(flags, kind, infoOffset, maskLow, maskHigh);
    const int* lengths[STORE_COUNT];
    for (int s = 0; s < STORE_COUNT; ++s)
        lengths[s] = &length[s];
    return appendRecords(r, &row, 1, data, lengths);
}

int CdataNSentList::appendRecords(int r, const DdataNRow* rows, int count, const void* const* data,
                                  const int* const* lengths)
{
    return appendWith(r, rows, count,
                      [&](int store) { return m_pStores[store]->Append(r, data[store], lengths[store], count); });
}

template <typename Fill>
int CdataNSentList::appendWith(int r, const DdataNRow* rows, int count, Fill fill)
{
    int rc = m_pHeader->InsertRows(r, rows, count);
    if (rc < 0)
        return rc;
    int done = 0;  // stores that took their records, in insertion order
    static const int order[STORE_COUNT] = {SRC_TEXT, SRC_ATTR, SRC_PHRASE, TRN_TEXT, TRN_ATTR, TRN_PHRASE, NOTE};
    for (; done < STORE_COUNT; ++done) {
        rc = fill(order[done]);
        if (rc != DATAN_OK)
            break;
    }
    if (rc != DATAN_OK) {
        while (done-- > 0)
            for (int k = 0; k < count; ++k)
                m_pStores[order[done]]->Delete(r + 1);
        for (int k = 0; k < count; ++k)
            m_pHeader->DeleteRow(r + 1);
        return rc;
    }
    m_pHeader->SetHint(r + count);
    return m_pHeader->GetCount();
}

int CdataNSentList::DeleteRow(int key, int mode)
{
    int row = ResolveRow(key, mode);
    if (!row)
        return DATAN_ERR_ARG;
    static const int order[STORE_COUNT] = {NOTE, TRN_PHRASE, TRN_ATTR, TRN_TEXT, SRC_PHRASE, SRC_ATTR, SRC_TEXT};
    for (int s : order)
        m_pStores[s]->Delete(row);
    return m_pHeader->DeleteRow(row);
}

int CdataNSentList::SetNote(int key, int mode, const char* text)
{
    int row = ResolveRow(key, mode);
    if (!row || !text)
        return DATAN_ERR_ARG;
    return m_pStores[NOTE]->Replace(row, text, static_cast<int>(std::strlen(text)) + 1);
}

int CdataNSentList::SetText(int key, int mode, int side, const char* text)
{
    int row = ResolveRow(key, mode);
    if (!row || !text)
        return DATAN_ERR_ARG;
    return m_pStores[side ? TRN_TEXT : SRC_TEXT]->Replace(row, text, static_cast<int>(std::strlen(text)) + 1);
}

int CdataNSentList::SetAttrs(int key, int mode, int side, const WORD* attrs)
{
    int row = ResolveRow(key, mode);
    if (!row || !attrs)
        return DATAN_ERR_ARG;
    CdataNElement* textStore = m_pStores[side ? TRN_TEXT : SRC_TEXT];
    const char* text = static_cast<const char*>(textStore->At(row));
    int n = std::max(textStore->GetLength(row) - 1, 0);
    int length = encodeAttrs(text, n, attrs, m_encoded[0]);
    return m_pStores[side ? TRN_ATTR : SRC_ATTR]->Replace(row, m_encoded[0].data(), length);
}

int CdataNSentList::SetPhrases(int key, int mode, int side, const short* table)
{
    int row = ResolveRow(key, mode);
    if (!row || !table)
        return DATAN_ERR_ARG;
    int words = phraseWords(table);
    if (words < 0)
        return DATAN_ERR_ARG;
    return m_pStores[side ? TRN_PHRASE : SRC_PHRASE]->Replace(row, table, words);
}

int CdataNSentList::SetKind(int key, int mode, WORD kind)
{
    int row = ResolveRow(key, mode);
    if (!row)
        return DATAN_ERR_ARG;
    m_pHeader->Row(row)->kind = kind;
    return DATAN_OK;
}

int CdataNSentList::SetInfoOffset(int key, int mode, int offset)
{
    int row = ResolveRow(key, mode);
    if (!row)
        return DATAN_ERR_ARG;
    m_pHeader->Row(row)->infoOffset = offset;
    return DATAN_OK;
}

int CdataNSentList::SetFlags(int key, int mode, WORD flags)
{
    int row = ResolveRow(key, mode);
    if (!row)
        return DATAN_ERR_ARG;
    return m_pHeader->SetRowFlags(row, flags);
}

int CdataNSentList::SetBookmarkMask(int key, int mode, uint64_t mask)
{
    int row = ResolveRow(key, mode);
    if (!row)
        return DATAN_ERR_ARG;
    m_pHeader->Row(row)->mask = mask;
    return DATAN_OK;
}

int CdataNSentList::GetFlags(int key, int mode)
{
    int row = ResolveRow(key, mode);
    return row ? m_pHeader->Row(row)->flags : 0;
}

int CdataNSentList::GetKind(int key, int mode)
{
    int row = ResolveRow(key, mode);
    return row ? m_pHeader->Row(row)->kind : 0;
}

int CdataNSentList::GetInfoOffset(int key, int mode)
{
    int row = ResolveRow(key, mode);
    return row ? m_pHeader->Row(row)->infoOffset : -1;
}

uint64_t CdataNSentList::GetBookmarkMask(int key, int mode)
{
    int row = ResolveRow(key, mode);
    return row ? m_pHeader->Row(row)->mask : 0;
}

const char* CdataNSentList::GetNote(int key, int mode)
{
    int row = ResolveRow(key, mode);
    return row ? static_cast<const char*>(m_pStores[NOTE]->At(row)) : nullptr;
}

const char* CdataNSentList::GetText(int key, int mode, int side)
{
    int row = ResolveRow(key, mode);
    return row ? static_cast<const char*>(m_pStores[side ? TRN_TEXT : SRC_TEXT]->At(row)) : nullptr;
}

const short* CdataNSentList::GetPhrases(int key, int mode, int side)
{
    int row = ResolveRow(key, mode);
    return row ? static_cast<const short*>(m_pStores[side ? TRN_PHRASE : SRC_PHRASE]->At(row)) : nullptr;
}
