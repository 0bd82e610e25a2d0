/*
 * Classifies occurrences of terms found in a text and collects them into records without counting
 * a place twice. YougoMark gives an occurrence its mark, and YougoListed uses that mark to decide
 * whether it belongs to the chosen extraction type. Add then looks for a record with the same six
 * strings: it adds the position there, or inserts a new record in word order. Two places are
 * compared through the raw range bytes, so the clamped count in RangeCount bounds each such read.
 */
#include "toolYougoExtract.h"

#include "platform/literal.h"

#include <algorithm>
#include <cstring>

namespace {

// Only ASCII A to Z is changed, and only in the first byte: "Apple" gives "apple", while an empty
// text stays as it is.
std::string firstLower(const CString& text)
{
    std::string s = text.GetString();
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z')
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

// Words compared over the length of the shorter: a word that begins another
// is not greater than it, so it goes after the longer ones that it begins.
bool greaterOverShorter(const CString& a, const CString& b)
{
    const size_t n = std::min<size_t>(a.GetLength(), b.GetLength());
    return std::memcmp(a.GetString(), b.GetString(), n) > 0;
}

}  // namespace

int CyougoExtractPos::RangeCount() const
{
    short n = 0;
    // Copied out rather than read through a cast pointer, since the byte array need not be aligned
    // for a short.
    std::memcpy(&n, m_range.data(), sizeof n);
    // At most the pairs the 44 bytes hold besides the two counts and the translation pair.
    return std::clamp<int>(n, 0, (int(m_range.size()) - 8) / 4);
}

bool CyougoExtractPos::SamePlace(const CyougoExtractPos& o) const
{
    // The compare starts at byte 4, after the two counts, and covers 4 bytes per source pair, so a
    // differing translation range alone does not make another place.
    const int n = RangeCount();
    return m_nSentence == o.m_nSentence && n == o.RangeCount() &&
           std::memcmp(m_range.data() + 4, o.m_range.data() + 4, size_t(n) * 4) == 0;
}

bool CyougoExtractRecord::SameTerm(const CyougoExtractRecord& o) const
{
    return m_strWord == o.m_strWord && m_strTranslation == o.m_strTranslation && m_strHinshi == o.m_strHinshi &&
           m_strDictID == o.m_strDictID && m_strBodyTranslation == o.m_strBodyTranslation && m_strMark == o.m_strMark;
}

CString YougoMark(const CString& body, const CString& translation, const CString& hinshi,
                  const CString& engineWord, const CString& engineHinshi, bool je)
{
    static const CString kNone("--"), kMatch(J("○").c_str()), kMismatch(J("×").c_str());
    if (body.IsEmpty())
        return kNone;
    // Needs both engine strings; with one of them empty the texts decide below.
    if (!engineWord.IsEmpty() && !engineHinshi.IsEmpty())
        return translation == engineWord && hinshi == engineHinshi ? kMatch : kMismatch;
    if (body == translation || (je && firstLower(body) == firstLower(translation)))
        return kMatch;
    return kMismatch;
}

bool YougoListed(int type, bool fromYougo, const CString& body, const CString& mark)
{
    switch (type) {
    case YOUGO_MATCH: return fromYougo && !body.IsEmpty() && mark == CString(J("○").c_str());
    case YOUGO_MISMATCH: return !body.IsEmpty() && mark == CString(J("×").c_str());
    case YOUGO_NO_TRANSLATION: return body.IsEmpty();
    default: return true;
    }
}

int CyougoExtractRecordList::Add(const CyougoExtractRecord& term, const CyougoExtractPos& pos, bool* created)
{
    if (created)
        *created = false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        CyougoExtractRecord& r = *m_records[i];
        if (!r.SameTerm(term))
            continue;
        // Must come before the push_back, so that a repeated place leaves the record unchanged.
        if (std::any_of(r.m_positions.begin(), r.m_positions.end(), [&](const auto& p) { return p.SamePlace(pos); }))
            return -1;
        r.m_positions.push_back(pos);
        return int(i);
    }
    auto record = std::make_unique<CyougoExtractRecord>(term);
    record->m_positions.assign(1, pos);
    // With "abc" stored, adding "ab" compares two bytes, finds them equal and goes on, so "ab"
    // lands behind "abc".
    auto at = std::find_if(m_records.begin(), m_records.end(),
                           [&](const auto& r) { return greaterOverShorter(r->m_strWord, term.m_strWord); });
    const int index = int(at - m_records.begin());
    m_records.insert(at, std::move(record));
    if (created)
        *created = true;
    return index;
}
