// The tag-phrase scan of a sentence.
#include "sgmlTagPhrase.h"

#include "sgmlDtd.h"

#include <cstring>
#include <string_view>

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

// A tag name as a terminated text for the table's look-up; false when too long.
bool nameText(const CPosData& name, char (&out)[256])
{
    const int n = name.CBufPos::length;
    if (n < 0 || n > 255)
        return false;
    std::memcpy(out, name.CBufPos::pointer, size_t(n));
    out[n] = '\0';
    return true;
}

enum TokenKind { TK_TEXT, TK_START, TK_END };

struct Token {
    TokenKind kind = TK_TEXT;
    CPosData whole;
    CPosData name;
};

// A token's positions are only ever set here, so that a token read into
// again needs no fresh copy.
void place(CPosData& d, const char* p, int length)
{
    d.CBufPos::pointer = p;
    d.CBufPos::length = length;
}

class Scan {
public:
    Scan(const char* text, int length, const CSpExtTagTbl* table) : m_p(text), m_end(text + length), m_table(table) {}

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
                    place(t.whole, s, int(close + 1 - s));
                    place(t.name, n, int(e - n));
                    m_p = close + 1;
                    return true;
                }
            }
            // "<" or "</" not followed by a name, or a tag without its ">".
            // A text token's name is never read.
            t.kind = TK_TEXT;
            place(t.whole, s, end ? 2 : 1);
            m_p = s + (end ? 2 : 1);
            return true;
        }
        // Text up to the next "<" as one token: the text between tags is
        // only ever merged whole, into a phrase's content or the gathered run.
        const char* e = static_cast<const char*>(std::memchr(s + 1, '<', size_t(m_end - s - 1)));
        if (!e)
            e = m_end;
        t.kind = TK_TEXT;
        place(t.whole, s, int(e - s));
        m_p = e;
        return true;
    }

    // Listed in the TRANSLATE table; endTag gets its end-tag byte.
    bool Listed(const Token& t, unsigned char* endTag) const
    {
        char name[256];
        return m_table && nameText(t.name, name) && m_table->FindName(name, endTag);
    }

    // Reads the content and end of a phrase whose start tag has an end tag;
    // nested phrases are appended first.
    void Match(CTagPhrase& phrase, CSpVector<CTagPhrase>& out)
    {
        const std::string_view name(phrase.startTag.second.CBufPos::pointer,
                                    size_t(phrase.startTag.second.CBufPos::length));
        Token t;
        while (Next(t)) {
            unsigned char endTag = 0;
            if (t.kind == TK_START && Listed(t, &endTag)) {
                CTagPhrase nested;
                static_cast<CPosData&>(nested.startTag) = t.whole;
                nested.startTag.second = t.name;
                nested.flag = endTag;
                if (endTag)
                    Match(nested, out);
                out.Add(nested);
                CPosData extent = nested.startTag;
                extent.Merge(nested.content);
                extent.Merge(nested.endTag);
                phrase.content.Merge(extent);
                continue;
            }
            if (t.kind == TK_END &&
                FoldEqual()(std::string_view(t.name.CBufPos::pointer, size_t(t.name.CBufPos::length)), name)) {
                static_cast<CPosData&>(phrase.endTag) = t.whole;
                phrase.endTag.second = t.name;
                return;
            }
            phrase.content.Merge(t.whole);
        }
    }

private:
    const char* m_p;
    const char* m_end;
    const CSpExtTagTbl* m_table;
};

}  // namespace

CTagPhraseList::CTagPhraseList(const char* text, int length, const CSpTagTables* tables)
{
    const CSpExtTagTbl* table = tables ? tables->m_pTranslate.get() : nullptr;
    if (!text || length <= 0 || !table)
        return;
    // A phrase needs a tag, and most tags come in pairs: room for them at
    // once spares the list its growth one phrase at a time.
    int tags = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '<', size_t(text + length - p))));
         ++p)
        ++tags;
    if (tags == 0)
        return;
    Reserve(tags / 2 + 1);
    Scan scan(text, length, table);
    CPosData gathered;
    Token t;
    while (scan.Next(t)) {
        unsigned char endTag = 0;
        const bool listed = (t.kind == TK_START || t.kind == TK_END) && scan.Listed(t, &endTag);
        if (t.kind == TK_START && !listed) {
            gathered.Clear();
            continue;
        }
        if (t.kind == TK_START) {
            CTagPhrase phrase;
            static_cast<CPosData&>(phrase.startTag) = t.whole;
            phrase.startTag.second = t.name;
            phrase.flag = endTag;
            if (endTag)
                scan.Match(phrase, *this);
            Add(phrase);
            gathered.Clear();
            continue;
        }
        if (t.kind == TK_END && listed) {
            CTagPhrase phrase;
            static_cast<CPosData&>(phrase.endTag) = t.whole;
            phrase.endTag.second = t.name;
            CPosData content = gathered;
            if (count > 0) {
                const CTagPhrase& last = items[count - 1];
                CPosData extent = last.startTag.IsEmpty() ? (last.content.IsEmpty() ? last.endTag : last.content)
                                                          : static_cast<const CPosData&>(last.startTag);
                extent.Merge(last.content);
                extent.Merge(last.endTag);
                extent.Merge(content);
                content = extent;
            }
            phrase.content = CTPPos();
            static_cast<CPosData&>(phrase.content) = content;
            Add(phrase);
            gathered.Clear();
            continue;
        }
        gathered.Merge(t.whole);
    }
}
