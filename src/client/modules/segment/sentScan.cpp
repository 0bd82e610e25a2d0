// Input and statistics of the sentence scanners.
#include "sentScan.h"

#include <array>
#include <cstring>

void CSentScanState::StartInput()
{
    cursor = 0;
    tokenOffset = tokenLength = tagKind = regionKind = 0;
    lastSpecial = 0;
    tabLine = prevTabLine = openHeading = false;
    lineStartCase = LINESTART_OTHER;
    indent = prevIndent = 0;
    atLineStart = true;
    block = DscanCounts{};
    line = DscanCounts{};
    ordinary.Init(10, 700);
    shortLines.Init(5, 100);
    states.ScanStateInit();
    states.ScanStatePush(0);
    started = true;
    finished = false;
    finalDone = false;
}

int CSentScanState::ReadInput(char* buf, int max)
{
    if (inputBuffer && *inputBuffer) {
        int n = *inputRemaining;
        if (n > max)
            n = max;
        if (n <= 0)
            return 0;
        std::memcpy(buf, *inputBuffer, static_cast<size_t>(n));
        *inputBuffer += n;
        *inputRemaining -= n;
        return n;
    }
    if (!inputFile)
        return 0;
    // Line by line, as the scanners read their files.
    const int size = max;
    if (size < 2)
        return 0;
    if (!std::fgets(buf, size, inputFile)) {
        if (!std::feof(inputFile))
            SgmlErrorBox("fatal : read error!");
        return 0;
    }
    return static_cast<int>(std::strlen(buf));
}

namespace {

// Per byte: 1 for a capital letter, 0x10000 for a small one, so that one sum
// counts both.
constexpr std::array<unsigned, 256> kLetterCounts = [] {
    std::array<unsigned, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<size_t>(c)] = 1;
    for (int c = 'a'; c <= 'z'; ++c)
        t[static_cast<size_t>(c)] = 0x10000;
    return t;
}();

// kLetterCounts, with a bit of its own for the blank and the comma that end a
// word in a word run.
constexpr unsigned kRunSeparator = 0x80000000u;
constexpr std::array<unsigned, 256> kRunBytes = [] {
    std::array<unsigned, 256> t = kLetterCounts;
    t[static_cast<size_t>(' ')] = kRunSeparator;
    t[static_cast<size_t>(',')] = kRunSeparator;
    return t;
}();

// Word statistics of words: the letter counts of each word's first 16 bytes
// and its word class, the same for the block and the line.
struct DwordCounts {
    int caps = 0;
    int smalls = 0;
    int others = 0;
    int oneLetter = 0;
    int capWords = 0;
    int longSmall = 0;
    int otherWords = 0;
    int longTokens = 0;
    int bytes = 0;
    int tokens = 0;

    // letters: kLetterCounts summed over the word's first 16 bytes.
    void Add(const unsigned char* word, int length, unsigned letters)
    {
        const int c = static_cast<int>(letters & 0xffff);
        const int s = static_cast<int>(letters >> 16);
        const int n = length < 16 ? length : 16;
        caps += c;
        smalls += s;
        others += n - c - s;
        if (length == 1 && c + s == 1)
            ++oneLetter;
        else if (kLetterCounts[word[0]] == 1)
            ++capWords;
        else if (s > 5)
            ++longSmall;
        else
            ++otherWords;
        longTokens += length > 3;
        bytes += length;
        ++tokens;
    }

    void Add(const char* text, int length)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        const int n = length < 16 ? length : 16;
        unsigned letters = 0;
        for (int i = 0; i < n; ++i)
            letters += kLetterCounts[p[i]];
        Add(p, length, letters);
    }

    void AddTo(DscanCounts& c) const
    {
        c.countedBytes += bytes;
        c.countedTokens += tokens;
        c.longTokens += longTokens;
        c.capitals += caps;
        c.smalls += smalls;
        c.others += others;
        c.oneLetterWords += oneLetter;
        c.capWords += capWords;
        c.longSmallWords += longSmall;
        c.otherWords += otherWords;
    }
};

// The counters every counted token adds to, and those of its kind.
[[gnu::always_inline]] inline void addToken(DscanCounts& c, EscanKind kind, int length)
{
    c.countedBytes += length;
    ++c.countedTokens;
    c.longTokens += length > 3;
    switch (kind) {
    case EscanKind::Number:
        c.digitBytes += length;
        ++c.numbers;
        break;
    case EscanKind::Symbol:
        ++c.symbols;
        c.others += length;
        break;
    case EscanKind::Japanese:
        c.jpBytes += length;
        ++c.jpTokens;
        break;
    default:
        break;
    }
}

// A word run's words, blanks and commas added to the block and line counts.
void addWordRun(DscanCounts& block, DscanCounts& line, const DwordCounts& w, int commas)
{
    w.AddTo(block);
    w.AddTo(line);
    line.contentBytes += w.bytes;
    block.blankBytes += w.tokens;
    line.blankBytes += w.tokens;
    if (commas) {
        // Each comma as a symbol token of one byte.
        for (DscanCounts* c : {&block, &line}) {
            c->countedBytes += commas;
            c->countedTokens += commas;
            c->symbols += commas;
            c->others += commas;
        }
        line.contentBytes += commas;
    }
}

}  // namespace

void CSentScanState::Count(EscanKind kind, const char* text, int length)
{
    switch (kind) {
    case EscanKind::Blank:
        block.blankBytes += length;
        line.blankBytes += length;
        return;
    case EscanKind::Word: {
        DwordCounts w;
        w.Add(text, length);
        w.AddTo(block);
        w.AddTo(line);
        line.contentBytes += length;
        return;
    }
    default:
        break;
    }
    addToken(block, kind, length);
    addToken(line, kind, length);
    line.contentBytes += length;
    if (kind == EscanKind::Marker)
        ++block.listMarkers;
}

void CSentScanState::CountWordRun(const char* text, int length)
{
    // The run's pattern puts one blank, or a comma and one blank, after
    // every word.
    DwordCounts w;
    int commas = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The run ends with a blank, so every word's scan stops at a separator
    // inside the run.
    int i = 0;
    while (i < length) {
        const int start = i;
        unsigned letters = 0;
        unsigned v;
        while (!((v = kRunBytes[p[i]]) & kRunSeparator)) {
            letters += v;
            ++i;
        }
        if (i - start > 16) {
            // Only the first 16 bytes of a long word are counted.
            letters = 0;
            for (int k = start; k < start + 16; ++k)
                letters += kLetterCounts[p[k]];
        }
        w.Add(p + start, i - start, letters);
        if (i < length && p[i] == ',') {
            ++commas;
            ++i;
        }
        ++i;  // the blank
    }
    addWordRun(block, line, w, commas);
}

int CSentScanState::TakeWordRun(const char* text, int available)
{
    // kRunBytes with the digits marked, so that one lookup per byte tells a
    // letter, a digit, a separator or anything else and sums the letters.
    static constexpr unsigned kDigit = 0x40000000u;
    static constexpr std::array<unsigned, 256> kBytes = [] {
        std::array<unsigned, 256> t = kRunBytes;
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<size_t>(c)] = kDigit;
        return t;
    }();
    static constexpr unsigned kAlnum = 0x1u | 0x10000u | kDigit;
    // Bytes after a word that no rule of running text goes on with but the
    // word rule's: the word alone is the token.
    static constexpr std::array<bool, 256> kWordAlone = [] {
        std::array<bool, 256> t{};
        for (int c = 1; c < 256; ++c)
            t[static_cast<size_t>(c)] = !(kBytes[static_cast<size_t>(c)] & kAlnum);
        for (unsigned char c : {'.', ':', '-', ',', '?', '!', ')', ']', '\'', ' '})
            t[c] = false;
        return t;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const int n = available;
    DwordCounts w;
    int commas = 0;
    // Each word is counted once the next one is found: the last one only
    // belongs to the run when a letter or digit follows its blank.
    const unsigned char* word = nullptr;
    int wordLength = 0;
    unsigned wordLetters = 0;
    int wordComma = 0;
    int items = 0;
    int lastEnd = 0;
    int prevEnd = 0;
    int single = 0;
    int i = 0;
    for (;;) {
        if (i >= n)
            return -1;
        unsigned v = kBytes[p[i]];
        if (!(v & (0x1u | 0x10000u)))
            break;  // no letter: no further word
        const int start = i;
        unsigned letters = v;
        while (++i < n && ((v = kBytes[p[i]]) & kAlnum))
            letters += v & ~kDigit;
        if (i >= n)
            return -1;
        if (p[i] == '\'') {
            // An apostrophe and letters end the word.
            if (i + 1 >= n)
                return -1;
            if (!(kBytes[p[i + 1]] & (0x1u | 0x10000u)))
                break;
            letters += kBytes[p[++i]];
            while (++i < n && ((v = kBytes[p[i]]) & (0x1u | 0x10000u)))
                letters += v;
            if (i >= n)
                return -1;
        }
        const int end = i;
        int comma = 0;
        if (p[i] == ',') {
            comma = 1;
            if (++i >= n)
                return -1;
        }
        if (p[i] != ' ') {
            if (items == 0 && kWordAlone[p[end]])
                single = end;
            break;
        }
        ++i;
        if (items) {
            w.Add(word, wordLength, wordLetters);
            commas += wordComma;
        }
        if (end - start > 16) {
            // Only the first 16 bytes of a long word are counted.
            letters = 0;
            for (int k = start; k < start + 16; ++k)
                letters += kLetterCounts[p[k]];
        }
        word = p + start;
        wordLength = end - start;
        wordLetters = letters;
        wordComma = comma;
        ++items;
        prevEnd = lastEnd;
        lastEnd = i;
    }
    int length;
    if (items >= 1 && (kBytes[p[lastEnd]] & kAlnum)) {
        w.Add(word, wordLength, wordLetters);
        commas += wordComma;
        length = lastEnd;
    } else if (items >= 2) {
        length = prevEnd;
    } else {
        // The one word's blank is followed by no letter or digit.
        if (items == 1 && !wordComma)
            single = wordLength;
        if (single <= 0)
            return -1;
        Count(EscanKind::Word, text, single);
        return single;
    }
    addWordRun(block, line, w, commas);
    return length;
}

int CSentScanState::TagAhead(const char* text, int available)
{
    // "<>" is no tag: the "<" alone is a symbol.
    if (available < 2 || text[1] == '>')
        return -1;
    const void* close = std::memchr(text + 1, '>', static_cast<size_t>(available - 1));
    if (!close)
        return -1;
    const int length = static_cast<int>(static_cast<const char*>(close) - text) + 1;
    // A NUL byte goes through the generated scanner's own handling.
    if (std::memchr(text, '\0', static_cast<size_t>(length)))
        return -1;
    tagKind = text[1] == '/' ? TAGKIND_END : TAGKIND_START;
    return length;
}

void CSentScanState::CountLineOnly(const char* text, int length)
{
    addToken(line, EscanKind::EndMark, length);
    line.contentBytes += length;
}

void CSentScanState::RecordIndent(const char* text, int length)
{
    int width = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\t')
            width += 8;
        else if (static_cast<unsigned char>(text[i]) == 0x81 && i + 1 < length && text[i + 1] == 0x40) {
            width += 2;  // a wide space is two columns
            ++i;
        } else
            width += 1;
    }
    prevIndent = indent;
    indent = width;
}

bool CSentScanState::IsNotProseEnglish() const
{
    const DscanCounts& b = block;
    const int symbols = b.symbols + b.jpTokens;
    const int words = b.Words();
    if (symbols == 0)
        return false;
    if (words == 0)
        return true;
    if (static_cast<double>(symbols) / words <= 1.0)
        return false;
    const int divisor = b.others + (b.jpBytes / 2) / 2 + b.digitBytes;
    if (divisor == 0)
        return false;
    return static_cast<double>(b.capitals + b.smalls + b.digitBytes) / divisor < 0.3;
}

bool CSentScanState::IsTitle() const
{
    const DscanCounts& l = line;
    if (block.shortEnd || lineStartCase == LINESTART_SMALL)
        return false;
    if (l.contentBytes > 0 && static_cast<double>(l.capitals) / l.contentBytes > 0.95)
        return true;
    if (l.countedTokens == 1 && l.capWords == 1)
        return true;
    const int k = l.capWords;
    const int m = l.numbers;
    if (k <= 0 || k <= m || l.longSmallWords >= 2)
        return false;
    return l.longTokens * 0.6666667 <= k + m && l.countedTokens * 0.5 <= k;
}

bool CSentScanState::IsShortLine() const
{
    const int len = line.contentBytes;
    const float avg = ordinary.average;
    if (avg * 0.5f > static_cast<float>(len) || static_cast<float>(len) < shortLines.average + 6.0f)
        return true;
    const int blanks = line.blankBytes;
    return blanks >= 8 && static_cast<float>(len + 2 * blanks) < avg;
}

int CSentScanState::EnglishEndBits() const
{
    int bits = 0;
    if (IsNotProseEnglish())
        bits |= TOK_NOTPROSE;
    if (IsTitle())
        bits |= TOK_TITLE;
    if (block.listMarkers)
        bits |= TOK_LISTBIT;
    return bits;
}

int CSentScanState::EnglishFinalBits() const
{
    if (block.countedTokens > 0 && block.countedTokens == block.listMarkers)
        return 0;
    return EnglishEndBits();
}

namespace {

const char* lineEndIn(const char* from, const char* to)
{
    const void* lf = std::memchr(from, '\n', static_cast<size_t>(to - from));
    const char* end = lf ? static_cast<const char*>(lf) : to;
    const void* cr = std::memchr(from, '\r', static_cast<size_t>(end - from));
    if (cr)
        return static_cast<const char*>(cr);
    return lf ? end : nullptr;
}

// Index of the first byte c in [from, to) of the bytes ahead (from >= 1), or to.
[[gnu::always_inline]] inline int findAhead(const DscanAhead& a, int from, int to, char c)
{
    if (from < a.available) {
        const int stop = to < a.available ? to : a.available;
        if (const void* hit = std::memchr(a.p + from, c, static_cast<size_t>(stop - from)))
            return static_cast<int>(static_cast<const char*>(hit) - a.p);
        from = stop;
    }
    if (from < to) {
        const char* rest = a.Rest();
        if (const void* hit = std::memchr(rest + (from - a.available), c, static_cast<size_t>(to - from)))
            return static_cast<int>(static_cast<const char*>(hit) - rest) + a.available;
    }
    return to;
}

// Index of the line's end (its CR or LF, or the end of input) at or after
// from, or -1 when it is not among the bytes ahead.
int lineEndAhead(const DscanAhead& a, int from)
{
    const int length = a.Length();
    const int lf = findAhead(a, from, length, '\n');
    const int end = findAhead(a, from, lf, '\r');
    return end < length || a.End() ? end : -1;
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// False only where no marker rule can match, to spare the marker scan.
bool mayStartMarker(const char* b, int n)
{
    const auto c = static_cast<unsigned char>(b[0]);
    if ((c >= '0' && c <= '9') || c == '(' || c == '[' || c == '#' || c == '%' || c == '*' || c == '+'
        || c == '-' || c == '&')
        return true;
    if (c >= 0x80) {
        // Double-byte starts: bullets and the full-width parenthesis, full-width
        // digits and letters, the box-drawing line, circled and Roman numbers.
        const auto t = n > 1 ? static_cast<unsigned char>(b[1]) : 0;
        switch (c) {
        case 0x81:
            return t == 0x45 || t == 0x5a || t == 0x5c || t == 0x7c || t == 0x69 || (t >= 0x96 && t <= 0xa6)
                   || t == 0xfc;
        case 0x82:
            return (t >= 0x4f && t <= 0x58) || (t >= 0x60 && t <= 0x79) || (t >= 0x81 && t <= 0x9a);
        case 0x84:
            return t == 0x9f;
        case 0x87:
            return t >= 0x40 && t <= 0x5d;
        default:
            return false;
        }
    }
    if (!isLetter(c))
        return false;
    int i = 1;
    while (i < n && i < 5 && isLetter(static_cast<unsigned char>(b[i])))
        ++i;
    return i < n && b[i] == ')';
}

}  // namespace

int TabRowAhead(const DscanAhead& a)
{
    if (a.available <= 0)
        return -1;
    if (a.first == ' ' || a.first == '\t' || a.first == '\r' || a.first == '\n')
        return 0;
    // Most lines end among the bytes read ahead.
    if (const char* lineEnd = lineEndIn(a.p + 1, a.p + a.available)) {
        const void* tab = std::memchr(a.p + 1, '\t', static_cast<size_t>(lineEnd - (a.p + 1)));
        if (!tab)
            return 0;
        const char* q = static_cast<const char*>(tab) + 1;
        while (q < lineEnd && *q == ' ')
            ++q;
        return q < lineEnd && *q != '\t' ? 1 : 0;
    }
    // The bytes read ahead hold no line end.
    const int end = lineEndAhead(a, a.available);
    if (end < 0)
        return -1;
    int q = findAhead(a, 1, end, '\t');
    if (q == end)
        return 0;
    ++q;
    while (q < end && a.At(q) == ' ')
        ++q;
    return q < end && a.At(q) != '\t' ? 1 : 0;
}

int MarkerAhead(CListMarkScanner& scanner, const DscanAhead& a, int* length, char (&marker)[40])
{
    *length = 0;
    if (a.available <= 0)
        return -1;
    const int known = a.available >= 40 ? a.available : a.Length();
    // Most lines start with text no marker can begin with: decide on the
    // first bytes before looking for the line's end.
    if (known >= 6) {
        char head[6];
        head[0] = a.first;
        for (int i = 1; i < 6; ++i)
            head[i] = a.available >= 6 ? a.p[i] : a.At(i);
        if (!mayStartMarker(head, 6))
            return 0;
    }
    const int n = known < 40 ? known : 40;
    marker[0] = a.first;
    const int read = n < a.available ? n : a.available;
    if (read > 1)
        std::memcpy(marker + 1, a.p + 1, static_cast<size_t>(read - 1));
    if (n > read)
        std::memcpy(marker + read, a.Rest(), static_cast<size_t>(n - read));
    int lineLength = n;
    for (int i = 0; i < n; ++i) {
        if (marker[i] == '\r' || marker[i] == '\n') {
            lineLength = i;
            break;
        }
    }
    if (lineLength == n && n < 40 && !a.End())
        return -1;
    if (lineLength == 0 || !mayStartMarker(marker, lineLength))
        return 0;
    return scanner.Scan(marker, lineLength, length);
}
