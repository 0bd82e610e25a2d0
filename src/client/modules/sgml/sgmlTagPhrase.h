// Tag phrases inside one sentence: each TRANSLATE-listed start tag with the
// text it encloses and its end tag, nested phrases before their enclosers.
#pragma once

#include "posData.h"
#include "sgmlTagTable.h"

#include <string>
#include <string_view>
#include <vector>

// Bytes of a sentence; empty with a null pointer and length 0.
struct DtagSpan {
    const char* pointer = nullptr;
    int length = 0;
};

// A tag phrase as the spans of CTagPhrase: its tags with their names, and
// the content between them.
struct DtagPhraseSpans {
    DtagSpan startTag;
    DtagSpan startName;
    DtagSpan content;
    DtagSpan endTag;
    DtagSpan endName;
    unsigned char flag = 0;

    bool HasText() const { return content.pointer && HasTextBytes(content.pointer, content.length); }
};

// The tag-phrase scan, whose room and whose table answers for the tag names
// it has met serve from one sentence to the next.
class CTagPhraseScan {
public:
    // The phrases of text, those of CTagPhraseList in its order; valid until
    // the next run. With no TRANSLATE table nothing is listed.
    const std::vector<DtagPhraseSpans>& Run(const char* text, int length, const CSpTagTables* tables);

private:
    class Reader;
    bool listed(std::string_view name, unsigned char* endTag);

    struct Known {
        std::string name;
        bool listed = false;
        unsigned char endTag = 0;
    };
    std::vector<DtagPhraseSpans> m_phrases;
    const CSpExtTagTbl* m_table = nullptr;
    Known m_known[8];
    size_t m_knownCount = 0;
    size_t m_nextKnown = 0;
};

class CTagPhraseList : public CSpVector<CTagPhrase> {
public:
    // With no TRANSLATE table nothing is listed and the list stays empty.
    CTagPhraseList(const char* text, int length, const CSpTagTables* tables);
};
