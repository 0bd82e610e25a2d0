// State shared by the English and Japanese sentence scanners: input, cursor,
// start-condition stack, running statistics and the line-length averages,
// and the prose, title and short-line tests made from them.
#pragma once

#include "sgmlSupport.h"

#include <cstdio>
#include <memory>

// Token flag words returned by the sentence scanners. As the last special
// token, TOK_LINEHEAD alone is a sentence end at a line break, a number line
// or a list marker, TOK_BLANK one at a tab or wide space, TOK_END one at a mark.
enum : int {
    TOK_DROP = 0x1,
    TOK_LINEBREAK = 0x2,
    TOK_BLANK = 0x4,
    TOK_EMPTYLINE = 0x6,
    TOK_SYMBOL = 0x8,
    TOK_WORD = 0x10,
    TOK_NUMBER = 0x20,
    TOK_TAG = 0x40,
    TOK_JAPANESE = 0x80,
    // The bit of the tokens that begin a line's content: indentation and list markers.
    TOK_LINEHEAD = 0x100,
    TOK_INDENT = 0x104,
    TOK_MARKER = 0x300,
    TOK_LISTBIT = 0x200,
    TOK_TITLE = 0x400,
    TOK_END = 0x800,
    TOK_REGION = 0x1000,
    TOK_NOTPROSE = 0x8000,
};

// One set of counters; the block set and the line set use the same fields.
struct DscanCounts {
    int contentBytes;
    int countedBytes;
    int countedTokens;
    int capitals;
    int smalls;
    int others;
    int digitBytes;
    int numbers;
    int jpBytes;
    int jpTokens;
    int symbols;
    int oneLetterWords;
    int capWords;
    int longSmallWords;
    int otherWords;
    int longTokens;
    int listMarkers;
    int shortEnd;
    int blankBytes;

    int Words() const { return oneLetterWords + capWords + longSmallWords + otherWords; }
};

struct DlineAverage {
    int count = 0;
    int sum = 0;
    float average = 0.0f;
    void Init(int c, int s)
    {
        count = c;
        sum = s;
        average = static_cast<float>(s) / static_cast<float>(c);
    }
    void Add(int bytes)
    {
        ++count;
        sum += bytes;
        average = static_cast<float>(sum) / static_cast<float>(count);
    }
};

// The tag kind of a TOK_TAG token.
enum : int { TAGKIND_START = 1, TAGKIND_END = 2, TAGKIND_REFERENCE = 3 };

// The line-start case: whether a line's first character is a small letter.
enum : int { LINESTART_SMALL = 3, LINESTART_OTHER = 4 };

// Kinds of counted tokens.
enum class EscanKind { Blank, Symbol, Word, Number, Japanese, Marker, EndMark };

// The bytes from the scanner's position on that are known without a read:
// those the generated scanner has read ahead (it holds the current byte
// aside, so that comes as `first` and p[0] is not read; `available` counts
// from p), then the memory input not yet handed to it. End(): the input ends
// after them, so that a line may end there.
struct DscanAhead {
    char first = 0;
    const char* p = nullptr;
    int available = 0;
    // The memory input's next byte and remaining length (null for a file),
    // looked at only when the bytes read ahead do not suffice.
    const char* const* input = nullptr;
    const int* remaining = nullptr;

    bool End() const { return input && *input; }
    const char* Rest() const { return End() ? *input : nullptr; }
    int RestLength() const { return End() && *remaining > 0 ? *remaining : 0; }
    int Length() const { return available + RestLength(); }
    char At(int i) const { return i == 0 ? first : i < available ? p[i] : Rest()[i - available]; }
};

// Thrown by the generated scanners' fatal-error hook and caught in Scan(), so
// that a fatal condition ends the scan instead of the process.
struct DscanFatal {
    const char* text;
};

class CSentScanState {
public:
    virtual ~CSentScanState() = default;

    // Input: a buffer and remaining length that the scanner advances, or a file.
    const char** inputBuffer = nullptr;
    int* inputRemaining = nullptr;
    FILE* inputFile = nullptr;
    // Or a text read where it stands (AttachText); the memory input is then
    // its end with nothing left, as for a buffer that has been read whole.
    char* text = nullptr;
    int textLength = 0;
    const char* textEnd = nullptr;
    int textRest = 0;

    unsigned char lineBreak = 0;
    int tagged = 0;

    // Last token.
    long cursor = 0;
    int tokenOffset = 0;
    int tokenLength = 0;
    int tagKind = 0;
    int regionKind = 0;

    int lastSpecial = 0;
    bool tabLine = false;
    bool prevTabLine = false;
    // The line just ended is a short line of words standing alone, with no
    // end mark (a heading, a contents entry): a list item on the next line
    // starts after it, not inside it.
    bool openHeading = false;
    int lineStartCase = LINESTART_OTHER;
    int indent = 0;
    int prevIndent = 0;
    bool atLineStart = true;

    DscanCounts block{};
    DscanCounts line{};
    DlineAverage ordinary;
    DlineAverage shortLines;

    CScanStateStack states;

    // A marker found ahead is taken byte by byte and returned as one token.
    int takeLeft = 0;
    int takeLength = 0;
    long takeStart = 0;
    int takeFlags = 0;

    bool started = false;
    bool finished = false;  // 0 was returned or is due
    bool finalDone = false;

    // Fills buf with at most max bytes of input; 0 at the end.
    int ReadInput(char* buf, int max);
    void StartInput();
    // The bytes ahead, given those the generated scanner has read ahead.
    DscanAhead Ahead(char first, const char* p, int available) const
    {
        // The memory input is handed over in order, so its unread bytes follow.
        return DscanAhead{first, p, available, inputBuffer, inputRemaining};
    }

    void Count(EscanKind kind, const char* text, int length);
    void CountLineOnly(const char* text, int length);
    // Words each followed by one blank or by a comma and one blank, counted
    // as each word, comma and blank.
    void CountWordRun(const char* text, int length);
    // A word run of the form CountWordRun counts, starting at text, taken and
    // counted as CountWordRun does, or else a word that the word rule takes
    // alone, counted as a word; its length, or -1 (nothing counted) when
    // there is neither or its end is not among the available bytes.
    int TakeWordRun(const char* text, int available);
    // The tag TAG's start- or end-tag rule matches at text ("<" and up to
    // the first ">"): its length with tagKind set, or -1 (nothing set) when
    // that rule does not match or its end is not among the available bytes.
    int TagAhead(const char* text, int available);
    // Moves a generated scanner (its state g) past the length bytes at its
    // position `at` as its match and the token's action would: the token,
    // held byte and cursor as after any other token not ending a line.
    template <class Guts>
    void TakeMatched(Guts* g, char* at, int length)
    {
        g->yytext_r = at;
        g->yyleng_r = length;
        g->yy_c_buf_p = at + length;
        g->yy_hold_char = at[length];
        at[length] = '\0';
        tokenOffset = static_cast<int>(cursor);
        tokenLength = length;
        cursor += length;
        atLineStart = false;
    }
    void ClearBlock() { block = DscanCounts{}; }
    void ClearLine() { line = DscanCounts{}; }
    void RecordIndent(const char* text, int length);

    bool IsNotProseEnglish() const;
    bool IsTitle() const;
    bool IsShortLine() const;
    // Non-prose and title bits for an English sentence end.
    int EnglishEndBits() const;
    // Bits of the final end at the end of input, English form.
    int EnglishFinalBits() const;
};

// A sentence scanner over one input at a time.
class CSentScanner : public CSentScanState {
public:
    ~CSentScanner() override = default;
    // Attaches new input; the scanner starts afresh at its next Scan.
    virtual void Attach(const char** buffer, int* remaining, FILE* file) = 0;
    // Attaches text[0, length), which the scanner reads in place: text[length]
    // and text[length + 1] must be NULs, and the scanner writes into the text
    // as it goes (as into a buffer of its own).
    void AttachText(char* t, int length)
    {
        Attach(&textEnd, &textRest, nullptr);
        text = t;
        textLength = length;
        textEnd = t + length;
        textRest = 0;
    }
    // Next token's flag word; 0 at the end of input or when the scan stopped.
    virtual int Scan() = 0;
    // Pushes or pops a start condition and switches the running scan to the
    // condition then on top; false (after the box) when the stack refuses.
    bool PushState(int state)
    {
        if (!states.ScanStatePush(state))
            return false;
        enterTop();
        return true;
    }
    bool PopState(int state)
    {
        if (!states.ScanStatePop(state))
            return false;
        enterTop();
        return true;
    }
    const CScanStateStack& States() const { return states; }

protected:
    virtual void enterTop() = 0;
};

std::unique_ptr<CSentScanner> CreateEnglishScanner();
std::unique_ptr<CSentScanner> CreateJapaneseScanner();

// The list-marker scanner: result 512 (ASCII marker), 640 (double-byte
// marker) or 0, and the marker's length.
class CListMarkScanner {
public:
    CListMarkScanner();
    ~CListMarkScanner();
    CListMarkScanner(const CListMarkScanner&) = delete;
    CListMarkScanner& operator=(const CListMarkScanner&) = delete;
    int Scan(const char* text, int length, int* markLength);

private:
    void* m_scanner = nullptr;
};

enum : int { MARK_ASCII = 512, MARK_DOUBLE = 640 };

// Line-start checks on the bytes ahead of the scanner's position. Both give
// -1 when the line's end is not among them, so that the caller falls back to
// its patterns.

// 1 when the line is a table row: text, a tab, blanks and more text.
int TabRowAhead(const DscanAhead& ahead);
// The list-marker result for the line's start and the marker's length;
// marker receives the bytes looked at (at most 40).
int MarkerAhead(CListMarkScanner& scanner, const DscanAhead& ahead, int* length, char (&marker)[40]);
