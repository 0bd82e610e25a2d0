// The tag-phrase scan of a sentence.
#include "sgmlTagPhrase.h"

#include "sgmlDtd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool isDelim(char c)
{
    switch (c) {
    case ' ': case '\t': case '\r': case '\n': case '<': case '/': case '>':
        return true;
    default:
        return false;
    }
}

enum TokenKind { TK_TEXT, TK_START, TK_END };

struct Token {
    TokenKind kind = TK_TEXT;
    DtagSpan whole;
    DtagSpan name;
};

std::string_view viewOf(const DtagSpan& d) { return {d.pointer, size_t(d.length)}; }

// Widens a to cover b; a span starting at or after b stays as it is.
void merge(DtagSpan& a, const DtagSpan& b)
{
    if (a.length == 0) {
        a = b;
        return;
    }
    if (a.pointer < b.pointer)
        a.length = int(b.pointer - a.pointer) + b.length;
}

CPosData posOf(const DtagSpan& d)
{
    CPosData p;
    p.CBufPos::pointer = d.pointer;
    p.CBufPos::length = d.length;
    return p;
}

}  // namespace

class CTagPhraseScan::Reader {
public:
    Reader(const char* text, int length, CTagPhraseScan& scan) : m_p(text), m_end(text + length), m_scan(scan) {}

    bool Next(Token& t)
    {
        if (m_p >= m_end)
            return false;
        const char* s = m_p;
        if (*s == '<') {
            const bool end = s + 1 < m_end && s[1] == '/';
            const char* n = s + (end ? 2 : 1);
            const char* e = n;
            while (e < m_end && !isDelim(*e))
                ++e;
            if (e > n) {
                const char* close = static_cast<const char*>(std::memchr(e, '>', size_t(m_end - e)));
                if (close) {
                    t.kind = end ? TK_END : TK_START;
                    t.whole = {s, int(close + 1 - s)};
                    t.name = {n, int(e - n)};
                    m_p = close + 1;
                    return true;
                }
            }
            // "<" or "</" not followed by a name, or a tag without its ">".
            // A text token's name is never read.
            t.kind = TK_TEXT;
            t.whole = {s, end ? 2 : 1};
            m_p = s + (end ? 2 : 1);
            return true;
        }
        // Text up to the next "<" as one token: the text between tags is
        // only ever merged whole, into a phrase's content or the gathered run.
        const char* e = static_cast<const char*>(std::memchr(s + 1, '<', size_t(m_end - s - 1)));
        if (!e)
            e = m_end;
        t.kind = TK_TEXT;
        t.whole = {s, int(e - s)};
        m_p = e;
        return true;
    }

    // Listed in the TRANSLATE table; endTag gets its end-tag byte.
    bool Listed(const Token& t, unsigned char* endTag) const { return m_scan.listed(viewOf(t.name), endTag); }

    // Reads the content and end of a phrase whose start tag has an end tag;
    // nested phrases are appended first.
    void Match(DtagPhraseSpans& phrase, std::vector<DtagPhraseSpans>& out)
    {
        const std::string_view name = viewOf(phrase.startName);
        Token t;
        while (Next(t)) {
            unsigned char endTag = 0;
            if (t.kind == TK_START && Listed(t, &endTag)) {
                DtagPhraseSpans nested;
                nested.startTag = t.whole;
                nested.startName = t.name;
                nested.flag = endTag;
                if (endTag)
                    Match(nested, out);
                out.push_back(nested);
                DtagSpan extent = nested.startTag;
                merge(extent, nested.content);
                merge(extent, nested.endTag);
                merge(phrase.content, extent);
                continue;
            }
            if (t.kind == TK_END && FoldEqual()(viewOf(t.name), name)) {
                phrase.endTag = t.whole;
                phrase.endName = t.name;
                return;
            }
            merge(phrase.content, t.whole);
        }
    }

private:
    const char* m_p;
    const char* m_end;
    CTagPhraseScan& m_scan;
};

bool CTagPhraseScan::listed(std::string_view name, unsigned char* endTag)
{
    // A sentence repeats a few spellings of tag names, and so do the
    // sentences of a document: the table's answer for the last ones is kept.
    for (size_t k = 0; k < m_knownCount; ++k)
        if (m_known[k].name == name) {
            *endTag = m_known[k].endTag;
            return m_known[k].listed;
        }
    if (name.size() > 255)
        return false;
    char text[256];
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    Known& slot = m_known[m_nextKnown++ % std::size(m_known)];
    m_knownCount = std::min(m_knownCount + 1, std::size(m_known));
    slot.name.assign(name);
    slot.endTag = 0;
    slot.listed = m_table->FindName(text, &slot.endTag);
    *endTag = slot.endTag;
    return slot.listed;
}

const std::vector<DtagPhraseSpans>& CTagPhraseScan::Run(const char* text, int length, const CSpTagTables* tables)
{
    m_phrases.clear();
    const CSpExtTagTbl* table = tables ? tables->m_pTranslate.get() : nullptr;
    // A phrase needs a tag.
    if (!text || length <= 0 || !table || !std::memchr(text, '<', size_t(length)))
        return m_phrases;
    if (table != m_table) {
        m_table = table;
        m_knownCount = m_nextKnown = 0;
    }
    Reader scan(text, length, *this);
    DtagSpan gathered;
    Token t;
    while (scan.Next(t)) {
        unsigned char endTag = 0;
        const bool listed = (t.kind == TK_START || t.kind == TK_END) && scan.Listed(t, &endTag);
        if (t.kind == TK_START && !listed) {
            gathered = {};
            continue;
        }
        if (t.kind == TK_START) {
            DtagPhraseSpans phrase;
            phrase.startTag = t.whole;
            phrase.startName = t.name;
            phrase.flag = endTag;
            if (endTag)
                scan.Match(phrase, m_phrases);
            m_phrases.push_back(phrase);
            gathered = {};
            continue;
        }
        if (t.kind == TK_END && listed) {
            DtagPhraseSpans phrase;
            phrase.endTag = t.whole;
            phrase.endName = t.name;
            DtagSpan content = gathered;
            if (!m_phrases.empty()) {
                const DtagPhraseSpans& last = m_phrases.back();
                DtagSpan extent =
                    last.startTag.length ? last.startTag : last.content.length ? last.content : last.endTag;
                merge(extent, last.content);
                merge(extent, last.endTag);
                merge(extent, content);
                content = extent;
            }
            phrase.content = content;
            m_phrases.push_back(phrase);
            gathered = {};
            continue;
        }
        merge(gathered, t.whole);
    }
    return m_phrases;
}

CTagPhraseList::CTagPhraseList(const char* text, int length, const CSpTagTables* tables)
{
    const CSpExtTagTbl* table = tables ? tables->m_pTranslate.get() : nullptr;
    if (!text || length <= 0 || !table)
        return;
    // Most tags come in pairs: room for them at once spares the list its
    // growth one phrase at a time.
    int tags = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '<', size_t(text + length - p))));
         ++p)
        ++tags;
    if (tags == 0)
        return;
    Reserve(tags / 2 + 1);
    CTagPhraseScan scan;
    for (const DtagPhraseSpans& found : scan.Run(text, length, tables)) {
        CTagPhrase phrase;
        static_cast<CPosData&>(phrase.startTag) = posOf(found.startTag);
        phrase.startTag.second = posOf(found.startName);
        static_cast<CPosData&>(phrase.content) = posOf(found.content);
        static_cast<CPosData&>(phrase.endTag) = posOf(found.endTag);
        phrase.endTag.second = posOf(found.endName);
        phrase.flag = found.flag;
        Add(phrase);
    }
}
