// Position records: pieces of text in memory or in a file, tag phrases, and
// the segment and token records of the segment managers.
#pragma once

#include <cstdio>

struct CBufPos {
    const char* pointer = nullptr;
    int length = 0;
};

struct CFilePos {
    FILE* file = nullptr;
    long offset = 0;
    int length = 0;
};

// Buffer form when the CBufPos pointer is set, else file form.
class CPosData : public CBufPos, public CFilePos {
public:
    CPosData() = default;
    CPosData(const CPosData&) = default;
    CPosData& operator=(const CPosData&) = default;
    virtual ~CPosData() = default;

    bool IsBuffer() const { return CBufPos::pointer != nullptr; }
    int Length() const { return IsBuffer() ? CBufPos::length : CFilePos::length; }
    bool IsEmpty() const { return Length() == 0; }

    // Widens this position to cover other; a position starting at or after
    // other stays as it is.
    void Merge(const CPosData& other);
    void Clear();
};

// The bytes hold one other than blank, tab, CR and LF.
bool HasTextBytes(const char* p, int length);

class CTPPos : public CPosData {
public:
    CPosData second;
};

class CTagPhrase {
public:
    CTPPos startTag;
    CTPPos content;
    CTPPos endTag;
    unsigned char flag = 0;

    // The content holds a byte other than blank, tab, CR and LF.
    bool HasText() const;
};

// Segment flags.
enum : int {
    SEGF_TITLE = 0x10,
    SEGF_BLANK = 0x80,   // only blanks, line breaks or tags
    SEGF_NOTPROSE = 0x8000,
};

// One segment found by a segment manager; moved by byte copies.
struct CSegPos {
    const char* bufPointer;
    int bufLength;
    FILE* file;
    int offset;
    int length;
    int flags;
    int reserved;
    int regionKind;
};

// One token returned by a scanner; zero-filled when created.
struct CTokenPos {
    FILE* file;
    int offset;
    int length;
    int flags;
    int tagKind;  // 0 none, 1 start tag or markup, 2 end tag, 3 reference
};
