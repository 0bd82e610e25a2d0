// Column storage of a document's sentences: the row index (CdataNHeader), the
// gap-buffer column stores (CdataNElement) and the bundle of both (CdataNSentList).
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Result codes shared by the model.
enum : int {
    DATAN_OK = 0,
    // InsertComputedRow: a side needs the edit buffer's own computation; nothing was inserted.
    DATAN_NOT_PLAIN = -10,
    DATAN_ERR_ARG = -1,
    DATAN_ERR_MEMORY = -1000,
    DATAN_ERR_WIO_OPEN = -2000,
    DATAN_ERR_WIO_READ = -2002,
    DATAN_ERR_WIO_SEEK = -2003,
    DATAN_ERR_WIO_WRITE = -2004,
};

// Status bit of a row that carries no sentence number.
constexpr WORD DATAN_ST_UNNUMBERED = 0x0008;

struct DdataNRow {
    WORD flags = 0;
    WORD kind = 0;
    int32_t infoOffset = -1;
    int32_t number = 0;  // as stored: read it with CdataNHeader::GetNumber
    uint64_t mask = 0;
};

class CdataNHeader {
public:
    CdataNHeader() = default;
    ~CdataNHeader();
    CdataNHeader(const CdataNHeader&) = delete;
    CdataNHeader& operator=(const CdataNHeader&) = delete;

    int Init(int step);
    int Reset(int full);
    int FindRow(int key, int mode);
    int InsertRow(int after, WORD flags, WORD kind, int infoOffset, DWORD maskLow, DWORD maskHigh);
    // InsertRow of count rows in their order after row after, numbered as
    // they come (their number fields are not read); the new count.
    int InsertRows(int after, const DdataNRow* rows, int count);
    // Room for rows more rows without an enlargement.
    int Reserve(int rows);
    // Room as Reserve's for count rows behind the last: *to is where they
    // go, written by PlaceRows, before TakeAppended makes them rows; *number
    // is the last sentence number so far.
    int AppendRoom(int count, DdataNRow** to, int* number);
    // Copies count rows to to, numbering each numbered one on from number
    // (their number fields are not read); how many are numbered. Disjoint
    // stretches of one room may be written on several threads at once.
    static int PlaceRows(DdataNRow* to, const DdataNRow* rows, int count, int number);
    // The count rows placed in the room become the last rows; numbered of
    // them carry a sentence number.
    void TakeAppended(int count, int numbered);
    int DeleteRow(int row);
    int SetRowFlags(int row, WORD flags);
    // Every row's bookmark mask becomes 0.
    void ClearMasks();
    int GetPrevSentenceNo(int row, int* foundRow);

    int GetCount() const { return m_nCount; }
    int GetNumbered() const { return m_nNumbered; }
    int GetCapacity() const { return m_nCapacity; }
    int GetHint() const { return m_nHint; }
    void SetHint(int row) { m_nHint = row; }
    // The row record, or null outside 1..count (0, the sentinel, only with allowSentinel).
    DdataNRow* Row(int row, bool allowSentinel = false);
    const DdataNRow* Row(int row, bool allowSentinel = false) const;
    // The sentence number of a row (0 for an unnumbered row or a bad index).
    int GetNumber(int row) const;

private:
    int findNumbered(int key);
    int scanFrom(int key, int r, int p);
    int phys(int row) const { return row <= m_nGapRow ? row : row + (m_nCapacity - (m_nCount + 1)); }
    bool numbered(int row) const { return !(m_pRows[phys(row)].flags & DATAN_ST_UNNUMBERED); }
    void moveGap(int row);
    int resize(int capacity);
    int prevNumber(int row) const;

    // Rows 0..m_nGapRow lie at the front of the array, the others against its
    // end. Behind the gap a row keeps (numbered count - its number), so that a
    // sentence inserted or removed at the gap renumbers every later row at once.
    DdataNRow* m_pRows = nullptr;
    // A large table is a mapping of its own (its size, else 0).
    size_t m_nMappedBytes = 0;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nStep = 100;
    int m_nNumbered = 0;
    int m_nHint = 0;
    int m_nGapRow = 0;
};

class CdataNElement {
public:
    CdataNElement() = default;
    ~CdataNElement() { Free(); }
    CdataNElement(const CdataNElement&) = delete;
    CdataNElement& operator=(const CdataNElement&) = delete;

    int Init(int unit, int step, int chunk);
    void* At(int i);
    int GetLength(int i) const;
    // Hints that record i will be read soon: AskOffsets asks the memory for
    // where it lies, AskUnits (which reads that) for its first units. Neither
    // changes anything; a record out of range is ignored.
    void AskOffsets(int i) const;
    void AskUnits(int i) const;
    int Insert(int after, const void* data, int length);
    // Insert of records records in their order after record after: data holds
    // their units end to end, lengths their lengths. Nothing changes on a failure.
    int Append(int after, const void* data, const int* lengths, int records);
    // Append of records records of a store of bytes, each of lengths[k]
    // bytes: the lengths[k] - 1 bytes at texts[k] and a NUL, so that the
    // texts need no terminator of their own. Nothing changes on a failure.
    int AppendTexts(int after, const char* const* texts, const int* lengths, int records);
    // Append of records records of other (a store of the same unit), its
    // records first.. on, in one copy: they must lie on one side of its gap.
    int AppendCopies(int after, const CdataNElement& other, int first, int records);
    int Delete(int i);
    int Replace(int i, const void* data, int length);
    // Room at the gap for records more records of units units in all.
    int Reserve(int records, int64_t units);
    // Where the gap's bytes start, and how many there are: valid until the
    // buffer is enlarged.
    std::pair<char*, size_t> GapBytes();
    // Whether units more units go in without enlarging the buffer.
    bool GapHolds(int64_t units) const { return GetGapUnits() > units + 16; }
    // Room for records more records of units units in all behind the last
    // record: where their units go, to be written before TakeAppended; null
    // when the store cannot make that room, which changes no record.
    char* AppendRoom(int records, int64_t units);
    // The offsets of records of these lengths in the room the last
    // AppendRoom made: the first of them is the room's record first
    // (counted from 0) and starts units units into the room. Disjoint
    // stretches of records may be placed on several threads at once.
    void PlaceAppended(int first, int64_t units, const int* lengths, int records);
    // The room's first records records, their offsets placed, become the
    // last records.
    void TakeAppended(int records);
    int Reset(int full);
    void Free();

    int GetCount() const { return m_nCount; }
    int GetGap() const { return m_nGap; }
    // Units of the data buffer, gap included.
    int GetBufferUnits() const { return m_pOffsets ? m_nEnd : 0; }
    int GetGapUnits() const { return m_pOffsets ? offAt(m_nGap + 1) - offAt(m_nGap) : 0; }
    size_t GetAllocatedBytes() const;

private:
    int moveGap(int n);
    int resizeOffsets(int capacity);
    // Room at the gap for records more records of units units in all.
    int ensureRoom(int records, int64_t units);
    int grow(int m);
    // Room at the gap, moved behind record after, for records more records
    // of units units in all; *to is where their units go before takeRecords.
    int openGap(int after, int records, int64_t units, char** to);
    // The records of the given lengths written at the gap become records.
    void takeRecords(const int* lengths, int records);
    int start(int i) const { return i <= m_nGap ? offAt(i - 1) : offAt(i); }
    int end(int i) const { return i <= m_nGap ? offAt(i) : offAt(i + 1); }
    int slack() const { return m_nOffsetCapacity - (m_nCount + 2); }
    // Offset j of the table (0..count + 1).
    int offAt(int j) const { return j <= m_nGap ? m_pOffsets[j] : m_nEnd - m_pOffsets[j + slack()]; }

    // The offset table has a gap at the data's gap as well: offsets up to the
    // gap are kept from the buffer's start at the front of the table, the others
    // from the buffer's end against the table's end, so an insert or delete at
    // the gap touches neither the other records nor their offsets.
    int m_nUnit = 1;
    int m_nCount = 0;
    int m_nGap = 0;
    int32_t* m_pOffsets = nullptr;
    size_t m_nMappedOffsetBytes = 0;  // as m_nMappedBytes, for the table
    int m_nOffsetCapacity = 0;
    int m_nStep = 100;
    char* m_pData = nullptr;
    // A large buffer is a mapping of its own, so that it grows without copying.
    size_t m_nMappedBytes = 0;
    int m_nChunk = 1024;
    int m_nEnd = 0;
};

class CdataNSentList {
public:
    // Order of the seven stores.
    enum Store { NOTE = 0, SRC_TEXT, SRC_ATTR, SRC_PHRASE, TRN_TEXT, TRN_ATTR, TRN_PHRASE, STORE_COUNT };

    // Rows gathered by AddComputedRow for one AppendRows: each store's records end to end.
    class Batch {
    public:
        int GetCount() const { return int(m_rows.size()); }
        // The batch keeps its first rows rows, as if the others had never
        // been added.
        void KeepFirst(int rows);
        // Room for rows more rows of texts that the batch points to (as
        // AddFileText adds them), so that a batch filled row by row is not
        // moved as it grows.
        void ReserveViews(int rows);
        void Clear();

    private:
        friend class CdataNSentList;
        std::vector<DdataNRow> m_rows;
        std::vector<char> m_units[STORE_COUNT];
        std::vector<int> m_lengths[STORE_COUNT];
        // Once a row points into the caller's text (see AddComputedText), a
        // text store's record lies at its m_from pointer without its NUL, or
        // where that is null, whole and next in m_units.
        std::vector<const char*> m_from[STORE_COUNT];
        bool m_hasViews = false;
        std::vector<const char*> m_texts;  // AppendRows' scratch
        // While every row's note is its source text, the notes are not kept:
        // the note store copies the source store's new records.
        bool m_notesAreSources = true;
        void keepNotes();
        // The store whose records the batch keeps for store s.
        int recordsOf(int s) const { return s == NOTE && m_notesAreSources ? SRC_TEXT : s; }
        // Units of the batch's records of store s, and numbered rows, as they
        // are added: a bulk append then needs no pass over the lengths.
        int64_t m_total[STORE_COUNT] = {};
        int m_numbered = 0;
        int64_t units(int s) const { return m_total[recordsOf(s)]; }
        void addLength(int s, int length)
        {
            m_lengths[s].push_back(length);
            m_total[s] += length;
        }
        void addRow(const DdataNRow& row)
        {
            m_rows.push_back(row);
            m_numbered += !(row.flags & DATAN_ST_UNNUMBERED);
        }
        // Text store s's records end to end at out: each text from its
        // pointer or the batch's own copy, and its NUL.
        void copyTexts(int s, char* out) const;
        // The attribute words of the row being added, by side: the batch's
        // own, so that a batch may be filled on one thread while another
        // stores into the list or fills another batch.
        std::vector<WORD> m_encoded[2];
    };

    CdataNSentList() = default;
    ~CdataNSentList() { Free(); }
    CdataNSentList(const CdataNSentList&) = delete;
    CdataNSentList& operator=(const CdataNSentList&) = delete;

    int Init(WORD sizeFlag);
    // With refuseHalfWidthKana, a side that holds a half-width kana (which the
    // edit buffer would normalise into another text) gives DATAN_NOT_PLAIN and
    // nothing is inserted: a loaded row's words would not cover that text.
    int InsertRow(int key, int mode, WORD flags, WORD kind, int infoOffset, const char* note,
                  const char* srcText, const WORD* srcAttrs, const short* srcPhrases,
                  const char* trnText, const WORD* trnAttrs, const short* trnPhrases,
                  DWORD maskLow, DWORD maskHigh, bool refuseHalfWidthKana = false);
    // InsertRow with each side's attribute words as the edit buffer computes
    // them for a new text (colour class 1) and empty phrase tables, encoded
    // straight from the texts. DATAN_NOT_PLAIN when a side holds half-width
    // kana (the buffer normalises them), ends in a lone first byte, or does not
    // encode as runs.
    int InsertComputedRow(int key, int mode, WORD flags, WORD kind, int infoOffset, const char* note,
                          const char* srcText, const char* trnText, DWORD maskLow, DWORD maskHigh);
    // The row InsertRow would insert, added to the end of batch instead;
    // a refusal adds nothing.
    int AddRow(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note, const char* srcText,
               const WORD* srcAttrs, const short* srcPhrases, const char* trnText, const WORD* trnAttrs,
               const short* trnPhrases, DWORD maskLow, DWORD maskHigh, bool refuseHalfWidthKana = false);
    // The row InsertComputedRow would insert, added to the end of batch
    // instead; DATAN_NOT_PLAIN (and nothing added) where it would refuse.
    int AddComputedRow(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note, const char* srcText,
                       const char* trnText, DWORD maskLow, DWORD maskHigh);
    // AddComputedRow of texts given by their byte counts (a null text is
    // empty), with the same records where no NUL lies within the counts. The
    // batch keeps pointers to the texts, not copies: they must stay as they
    // are until AppendRows, which copies them straight into their stores.
    int AddComputedText(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note, int noteLength,
                        const char* srcText, int srcLength, const char* trnText, int trnLength, DWORD maskLow,
                        DWORD maskHigh);
    // The attribute record AddComputedText stores for a text of length bytes,
    // into words; its word count, or DATAN_NOT_PLAIN where it would refuse the text.
    static int ComputedWords(const char* text, int length, std::vector<WORD>& words);
    // AddComputedText of a text that is its own note and, when translated,
    // its translation, whose record ComputedWords gave (words, count): the
    // text is not encoded again, so that a repeated text costs its copy only.
    int AddComputedTextWords(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* text, int length,
                             bool translated, const WORD* words, int count, DWORD maskLow, DWORD maskHigh);
    // AddRow of texts given by their byte counts, refusing half-width kana:
    // the same records where no NUL lies within the counts, each side's words
    // covering its count and the terminator. The batch keeps pointers to the
    // texts, as AddComputedText does. It touches the batch alone: batches of
    // one list may be filled on several threads at once.
    int AddGivenText(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note, int noteLength,
                     const char* srcText, int srcLength, const WORD* srcAttrs, const short* srcPhrases,
                     const char* trnText, int trnLength, const WORD* trnAttrs, const short* trnPhrases,
                     DWORD maskLow, DWORD maskHigh);
    // One side of a row as a file holds it: length bytes of text (a null
    // text is empty), the words of those bytes little-endian at words, at any
    // alignment, the terminator's word apart, and the phrase table (null for
    // an empty one).
    struct FileSide {
        const char* text;
        int length;
        const BYTE* words;
        WORD terminator;
        const short* phrases;
    };
    // AddGivenText of sides as a file holds them, read straight from its bytes.
    int AddFileText(Batch& batch, WORD flags, WORD kind, int infoOffset, const char* note, int noteLength,
                    const FileSide* sides, DWORD maskLow, DWORD maskHigh);
    // AppendRows of each batch in turn behind the last row, with the same
    // records, the copies into the stores made on up to threads threads; the
    // new row count. On a failure no row is appended and the batches are kept.
    int AppendBatches(Batch* batches, int count, int threads);
    // Inserts the batch's rows in their order after the row (key, mode)
    // names, with the same records as inserting them one by one, and empties
    // the batch; the new row count. On a failure no row is inserted and the
    // batch is kept.
    int AppendRows(int key, int mode, Batch& batch);
    // Whether AppendRows of batch behind the last row takes its records
    // without enlarging any store's buffer, each buffer left where it is.
    bool KeepsBuffers(const Batch& batch) const;
    // InsertComputedRow of a source-only row with the phrase table given,
    // the shown bit cleared over the byte ranges hidden (first, last), as
    // marking tags on the edit buffer leaves the words.
    int InsertHiddenRow(int key, WORD kind, const char* note, const char* srcText, const short* srcPhrases,
                        std::vector<std::pair<int, int>>* hidden);
    // The row InsertHiddenRow would insert, added to the end of batch
    // instead; DATAN_NOT_PLAIN (and nothing added) where it would refuse.
    int AddHiddenRow(Batch& batch, WORD kind, const char* note, const char* srcText, const short* srcPhrases,
                     std::vector<std::pair<int, int>>* hidden);
    int DeleteRow(int key, int mode);
    // Room for rows more rows whose source texts, translations and notes hold
    // about the given bytes (terminators aside): a bulk insert then enlarges
    // no store on its way.
    int Reserve(int rows, int64_t srcBytes, int64_t trnBytes, int64_t noteBytes);
    int Reset(int full);
    void Free();
    // Exchanges the two lists' rows and stores whole, without copying them.
    void Swap(CdataNSentList& other);

    int SetNote(int key, int mode, const char* text);
    int SetText(int key, int mode, int side, const char* text);
    int SetAttrs(int key, int mode, int side, const WORD* attrs);
    int SetPhrases(int key, int mode, int side, const short* table);
    int SetKind(int key, int mode, WORD kind);
    int SetInfoOffset(int key, int mode, int offset);
    int SetFlags(int key, int mode, WORD flags);
    int SetBookmarkMask(int key, int mode, uint64_t mask);

    int GetFlags(int key, int mode);
    int GetKind(int key, int mode);
    int GetInfoOffset(int key, int mode);
    const char* GetNote(int key, int mode);
    uint64_t GetBookmarkMask(int key, int mode);
    const char* GetText(int key, int mode, int side);
    // The side's phrase table (count word, 5 words an entry); null for a bad row.
    const short* GetPhrases(int key, int mode, int side);
    // The side's attribute words, terminator included, decoded into a scratch
    // area that stays valid until the next call; null for a bad row.
    const WORD* GetAttrs(int key, int mode, int side);
    // Decodes the attribute words into out (room for at least the text's length + 1 words).
    int CopyAttrs(int row, int side, WORD* out, int room);
    // Whether the row's records come back byte for byte when its texts, note,
    // words and phrase tables are read out as the edit buffer loads them and
    // written back as it stores them: texts and note end at their first NUL,
    // each phrase record is as long as its count makes it, and each side's
    // words are stored as SetAttrs would encode them. False for a row that
    // does not load.
    bool KeepsRecords(int row);
    // Hints ahead of KeepsRecords(row), which would otherwise wait for each
    // of its seven records in turn: AskRecordOffsets some rows ahead, then
    // AskRecords nearer, once the offsets are at hand. Nothing changes.
    void AskRecordOffsets(int row) const;
    void AskRecords(int row) const;

    // The row a (key, mode) pair names, or 0 when it names no row of 1..count.
    int ResolveRow(int key, int mode);
    CdataNHeader* GetHeader() { return m_pHeader; }
    CdataNElement* GetStore(int store) { return store >= 0 && store < STORE_COUNT ? m_pStores[store] : nullptr; }
    int GetRowCount() const { return m_pHeader ? m_pHeader->GetCount() : 0; }
    int GetNumbered() const { return m_pHeader ? m_pHeader->GetNumbered() : 0; }
    size_t GetAllocatedBytes() const;

private:
    // *halfKana (when given) tells whether the text holds a half-width kana.
    int encodeAttrs(const char* text, int textLength, const WORD* attrs, std::vector<WORD>& out,
                    bool* halfKana = nullptr);
    // Record data and lengths (in units) of a new row, by store.
    int insertRecords(int after, WORD flags, WORD kind, int infoOffset, const void* const* data, const int* length,
                      DWORD maskLow, DWORD maskHigh);
    // Inserts count rows after row after; by store, data holds their records
    // end to end and lengths[store] their lengths.
    int appendRecords(int after, const DdataNRow* rows, int count, const void* const* data,
                      const int* const* lengths);
    // Inserts count rows after row after, fill(store) giving each store its
    // records in turn; a failure takes back what the others took.
    template <typename Fill>
    int appendWith(int after, const DdataNRow* rows, int count, Fill fill);
    // A row's records by store from its given attribute words and phrase
    // tables (see InsertRow); pointing into m_encoded until the next call.
    int givenRecords(const char* note, const char* srcText, const WORD* srcAttrs, const short* srcPhrases,
                     const char* trnText, const WORD* trnAttrs, const short* trnPhrases, bool refuseHalfWidthKana,
                     const void** data, int* length);
    void addRecords(Batch& batch, const DdataNRow& row, const void* const* data, const int* length);
    // The given row's records into batch, its texts as views (see
    // AddGivenText), each side's words read through words.
    template <typename Words>
    int addGiven(Batch& batch, const DdataNRow& row, const char* const* texts, const int* n, const Words* words,
                 const short* const* phrases);
    // The batch's text stores take pointers to the row's texts (see AddComputedText).
    static void addTextViews(Batch& batch, const char* const* texts, const int* n);
    // addTextViews, then each side's attribute record (words, count) and an
    // empty phrase table, and the row.
    static void addViewsWithWords(Batch& batch, const char* const* texts, const int* n, const WORD* const* words,
                                  const int* count, const DdataNRow& row);
    // A computed row's records by store (see InsertComputedRow); pointing
    // into m_encoded until the next call.
    int computedRecords(const char* note, const char* srcText, const char* trnText, std::vector<WORD>* encoded,
                        const void** data, int* length);
    // A hidden row's records by store (see InsertHiddenRow); pointing into
    // m_encoded until the next call.
    int hiddenRecords(const char* note, const char* srcText, const short* srcPhrases,
                      std::vector<std::pair<int, int>>* hidden, const void** data, int* length);

    CdataNHeader* m_pHeader = nullptr;
    CdataNElement* m_pStores[STORE_COUNT] = {};
    WORD m_wSizeFlag = 0;
    std::vector<WORD> m_encoded[2];
    std::vector<WORD> m_scratch[2];
};
