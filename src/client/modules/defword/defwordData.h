// The defined-word record and list, the text rules every way of entering a
// defined word applies, and the message boxes of the defined-word code.
#pragma once

#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <vector>

// EJ and JE as the defined-word code tells the document direction apart.
enum : int { DEFWORD_EJ = 0, DEFWORD_JE = 1 };

// A document holds at most this many defined words.
constexpr int DEFWORD_LIMIT = 256;

class CdataDefinedWordRecord {
public:
    CString m_strHeadword;     // as it stands in the source text (見出し語)
    CString m_strTranslation;  // may be empty
    CString m_strMeaningCode;  // semantic-feature code; empty: automatic
};

// The defined words of a document in insertion order, which is the order of
// saving, sending and display.
class CdataDefinedWordList {
public:
    void DeleteAll() { m_records.clear(); }
    int GetCount() const { return int(m_records.size()); }
    // Null when the index is not below the count.
    CdataDefinedWordRecord* GetAt(int index);
    const CdataDefinedWordRecord* GetAt(int index) const;
    void AddCopy(const CdataDefinedWordRecord& record) { m_records.push_back(record); }
    void AppendCopies(const CdataDefinedWordList& other);
    // The first record with exactly this headword, -1 when none.
    int FindHeadword(const char* headword) const;
    void Copy(const CdataDefinedWordList& other);
    void RemoveAt(int index);

private:
    std::vector<CdataDefinedWordRecord> m_records;
};

// The text rules: 1 when the text complies, else 0; with fix a failing text
// is changed in place so that it complies (the result is still 0).
int DefwordCheckLeadingSpaces(CString& text, BOOL fix);
int DefwordCheckEscapes(CString& text, BOOL fix);
int DefwordCheckHalfKana(CString& text, BOOL fix);
int DefwordCheckHeadwordLength(CString& text, BOOL fix, int direction);
int DefwordCheckTranslationLength(CString& text, BOOL fix, int direction);

// A box with the caption "定義語" over the foreground window; the button pressed.
int DefwordMessageBox(LPCSTR text, UINT style);
void DefwordShowLimitMessage();
// IDYES or IDNO.
int DefwordAskOverwrite(LPCSTR headword);

// The pair file's defined-word block: "DFWD", "0000", the use flag and the
// records, each as three strings ended by a line feed.
std::vector<BYTE> DefwordEncodeBlock(const CdataDefinedWordList& list, int use);
// Appends the records of a block to the list; the use flag from byte 8.
// A block cut short yields the records that are whole up to its end.
void DefwordDecodeBlock(const BYTE* data, int length, CdataDefinedWordList* list, int* use);

// Appends each candidate as a record without translation, skipping headwords
// the list holds, until the list holds DEFWORD_LIMIT records; then the limit
// message names the first candidate left out (through DefwordMessageBox with
// defwordBox, else the application's box).
void DefwordAppendCandidates(CdataDefinedWordList* list, const CStringArray& candidates, BOOL defwordBox);
