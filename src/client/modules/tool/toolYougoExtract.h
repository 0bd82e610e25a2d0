// The records of term extraction: one per term, translation, part of speech,
// dictionary, translation found in the text and mark, each with the distinct
// places it occurs; kept in the order of their words.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <array>
#include <memory>
#include <vector>

// One occurrence: the sentence and the engine's 44 bytes of its ranges.
struct CyougoExtractPos {
    int m_nSentence = 0;
    // As 16-bit values: the number n of source ranges, whether a translation
    // range follows, then n (start, length) pairs and that range.
    std::array<BYTE, 44> m_range{};

    int RangeCount() const;
    // The same place: one sentence, the same n source ranges.
    bool SamePlace(const CyougoExtractPos& other) const;
};

struct CyougoExtractRecord {
    CString m_strWord, m_strTranslation, m_strHinshi, m_strDictID, m_strBodyTranslation, m_strMark;
    std::vector<CyougoExtractPos> m_positions;

    bool SameTerm(const CyougoExtractRecord& other) const;
};

// The extraction types of the dialog's list, in its order.
enum : int { YOUGO_ALL = 0, YOUGO_MATCH = 1, YOUGO_MISMATCH = 2, YOUGO_NO_TRANSLATION = 3 };

// The mark of an occurrence. engineWord and engineHinshi are the engine's own
// equivalent and its part of speech (empty when it gave none): with both the
// term list's pair is compared with them, else the translation found in the
// text with the term list's (for JE documents with the first letter of each
// in lower case).
CString YougoMark(const CString& body, const CString& translation, const CString& hinshi,
                  const CString& engineWord, const CString& engineHinshi, bool je);

// Whether an occurrence is listed under the extraction type.
bool YougoListed(int type, bool fromYougo, const CString& body, const CString& mark);

class CyougoExtractRecordList {
public:
    // Adds the occurrence pos of the term. The record's index when a record
    // gained the position (*created tells whether it is new), -1 when the
    // place was counted already.
    int Add(const CyougoExtractRecord& term, const CyougoExtractPos& pos, bool* created);
    int GetSize() const { return int(m_records.size()); }
    const CyougoExtractRecord& GetAt(int i) const { return *m_records[size_t(i)]; }
    void RemoveAll() { m_records.clear(); }

private:
    std::vector<std::unique_ptr<CyougoExtractRecord>> m_records;
};
