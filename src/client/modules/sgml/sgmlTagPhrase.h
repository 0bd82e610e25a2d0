// Tag phrases inside one sentence: each TRANSLATE-listed start tag with the
// text it encloses and its end tag, nested phrases before their enclosers.
#pragma once

#include "posData.h"
#include "sgmlTagTable.h"

class CTagPhraseList : public CSpVector<CTagPhrase> {
public:
    // With no TRANSLATE table nothing is listed and the list stays empty.
    CTagPhraseList(const char* text, int length, const CSpTagTables* tables);
};
