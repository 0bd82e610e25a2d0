// Support shared by every scanner and parser of the segmentation and tagged
// text: start-condition stack, line counting, fatal conditions, the JIS
// check, message boxes, error and warning reports, and the parser arena.
#pragma once

#include <cstddef>
#include <cstdio>

// Boxes without owner: the error box has no title, the warning box "警告".
void SgmlErrorBox(const char* text);
void SgmlWarningBox(const char* text);

// While one stands, the boxes this thread's scanners ask for wait and are
// shown in their order when the last hold ends. A box runs the event loop,
// whose timers read the document: a scan that leaves the document to
// another thread meanwhile holds them.
class CSgmlBoxHold {
public:
    CSgmlBoxHold();
    ~CSgmlBoxHold();
    CSgmlBoxHold(const CSgmlBoxHold&) = delete;
    CSgmlBoxHold& operator=(const CSgmlBoxHold&) = delete;
};

// What a parse phase reports to: its counts and its error file (or none).
struct DsgmlReportTarget {
    int errorCount = 0;
    int problemCount = 0;
    FILE* errorFile = nullptr;
};

void SgmlSetReportTarget(DsgmlReportTarget* target);
void SgmlClearReportTarget();
DsgmlReportTarget* SgmlGetReportTarget();

// Each text carries its own line end. Without a report target nothing is reported.
void SgmlError(const char* text);
void SgmlWarning(const char* text);

// Line counter and display name of the current input.
long SgmlGetLineNo();
void SgmlSetLineNo(long line);
void SgmlAddLineNo(long lines);
void SgmlSetInputName(const char* name);
const char* SgmlGetInputName();

// Larger of the line feeds and carriage returns, so CR LF counts once.
int CountLineEnds(const char* text, int length);

// Texts of the scanners' fatal conditions (CP932).
const char* ScanOverflowText();
const char* ScanUnderflowText();
const char* ScanJisText();

// Start-condition stack of one scanner, 100 entries. A failed push or pop
// shows its box and returns false; the scanner then ends its scan.
class CScanStateStack {
public:
    enum { MaxDepth = 100 };

    void ScanStateInit() { m_depth = 0; }
    bool ScanStatePush(int state);
    // Nonzero state: removes entries down to and including the topmost one
    // equal to it; 0: removes the top entry.
    bool ScanStatePop(int state);
    int Top() const { return m_depth ? m_items[m_depth - 1] : 0; }
    int Depth() const { return m_depth; }

private:
    int m_items[MaxDepth] = {};
    int m_depth = 0;
};

// Pooled storage of the parsers; pools 4 to 6 count live records and free
// themselves when the last one is released.
class CSgmlArena {
public:
    enum { PoolCount = 11, BlockSize = 4096 };

    ~CSgmlArena();
    void* Alloc(size_t size, int pool);
    void FreePool(int pool);
    void FreeAll();
    // Live-record counting of pools 4, 5 and 6.
    void Retain(int pool);
    void Release(int pool);
    // Bytes handed out from a pool's blocks and the blocks' total size.
    size_t PoolUsed(int pool) const;
    size_t PoolBlockBytes(int pool) const;

private:
    struct Block {
        Block* next;
        char* memory;
        size_t size;
        size_t remaining;
    };
    struct Pool {
        Block* first = nullptr;
        Block* current = nullptr;
        long live = 0;
    };
    Pool m_pools[PoolCount];
};

CSgmlArena& SgmlArena();
