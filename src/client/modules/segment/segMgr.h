// Segment managers: drive a sentence scanner over a text and turn its tokens
// into sentence segments and the blank or markup pieces between them.
#pragma once

#include "abbrevTable.h"
#include "posData.h"
#include "sentScan.h"
#include "spVector.h"

#include <cstdio>
#include <memory>
#include <string>

// Options of a segment manager.
enum : int {
    SEGOPT_DROP_NEGATIVE = 1,  // drop segments whose flags word is negative
    SEGOPT_TAGGED = 2,         // markup tokens are recognised as tags
};

class CSegMgrBase {
public:
    CSegMgrBase();
    virtual ~CSegMgrBase();
    CSegMgrBase(const CSegMgrBase&) = delete;
    CSegMgrBase& operator=(const CSegMgrBase&) = delete;

    virtual void Reset();
    virtual int extendForward(CSegVector<CTokenPos>& tokens, int first, CSegPos& piece);
    virtual int extendBackward(CSegVector<CTokenPos>& tokens, int stop, CSegPos& piece);
    virtual void addSegment(const CSegPos& piece);
    virtual void makeSegments(CSegVector<CTokenPos>& tokens, int first, int clear);
    virtual void Clear();
    virtual const CSegPos& GetSegment(int index) const { return m_segments.items[index]; }
    virtual const CSegPos& GetSegmentAt(int index) const { return m_segments.items[index]; }
    // 0 done, -1 no input.
    virtual int doSegment(FILE* file, int flush) = 0;

    // 0 for no text; otherwise the result of doSegment.
    int SegmentText(const char* buffer, int length, int flush);
    // As SegmentText; the segments it makes are moved by offset.
    int SegmentChunk(int offset, const char* buffer, int length, int flush);

    int GetSegmentCount() const { return m_segments.count; }
    void SetOptions(int options) { m_nOptions = options; }
    int GetOptions() const { return m_nOptions; }
    void SetLineBreak(unsigned char on) { m_bLineBreak = on; }

protected:
    // The scanning loop shared by both languages.
    int runScanner(FILE* file, int flush);
    // Applies the language's marking to the last segment.
    virtual void markLast(int flags, bool madeNew) = 0;
    virtual void markBeforeMarker(int flags) = 0;
    virtual void markMarker(int flags) = 0;
    void addToken(int flags);
    // addToken's new token, kept out of line so that the widening stays short.
    [[gnu::noinline]] void appendToken(int flags, int offset, int length, bool text);
    // Last segment of the current run that is not a blank piece, or null.
    CSegPos* lastTextOfRun();

    unsigned char m_bLineBreak = 0;
    int m_nOptions = 0;
    CSegVector<CSegPos> m_segments;
    CSegVector<CTokenPos> m_tokens;
    int m_nScannerWord = 0;
    int m_nTagged = 0;
    const char* m_pInput = nullptr;
    int m_nRemaining = 0;
    FILE* m_pFile = nullptr;
    // A chunk's copy that the scanner reads in place, reused from chunk to chunk.
    std::string m_chunk;
    int m_nChunkLength = 0;
    int m_nRunFirst = 0;  // first segment made for the current token
    int m_nLastText = -1; // index of the run's last text token, -1 when none
    std::unique_ptr<CSentScanner> m_scanner;
};

class CSegmentMgr_E : public virtual CSegMgrBase, public virtual CAbbrevMgr {
public:
    CSegmentMgr_E(const char* nonEndPath, const char* genPath);
    int doSegment(FILE* file, int flush) override;

protected:
    void markLast(int flags, bool madeNew) override;
    void markBeforeMarker(int flags) override;
    void markMarker(int flags) override;
};

class CSegmentMgr_J : public virtual CSegMgrBase {
public:
    CSegmentMgr_J();
    int doSegment(FILE* file, int flush) override;

protected:
    void markLast(int flags, bool madeNew) override;
    void markBeforeMarker(int flags) override;
    void markMarker(int flags) override;
};
