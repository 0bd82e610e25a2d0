// The tag filter's scan: copies a document and drops the tags the REMOVE
// table lists. Written by hand; the units it recognises inside a tag keep a
// "/" or ">" of a quoted value, a URL or a dotted path from ending the tag.
#include "sgmlTagTable.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

constexpr size_t kHeldMax = 4095;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char lowerByte(char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// The bytes from p on begin with name, ASCII letters in either case.
bool startsWithName(const char* p, const char* end, const char* name)
{
    if (!name || !name[0])
        return false;
    for (; *name; ++name, ++p)
        if (p >= end || FoldUpper(static_cast<unsigned char>(*p)) != FoldUpper(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

bool isNameChar(unsigned char c)
{
    return isLetter(c) || isDigit(c) || c == '&' || c == '@' || c == '_' || c == '~' || c == '-';
}

class FilterScan {
public:
    FilterScan(const std::string& in, const CTagFilter& table) : m_in(in), m_table(table) {}

    // The output is the input with each removed tag replaced: the bytes
    // between removed tags are copied a stretch at a time, and none before
    // the first removed tag. False, with *out untouched, when none is.
    bool Run(std::string* out)
    {
        while (m_pos < m_in.size()) {
            if (!m_inTag)
                outside();
            else
                inside();
        }
        // A removed tag is never empty: the bytes after it are left to copy.
        if (m_copied == 0)
            return false;
        m_out.append(m_in, m_copied, m_in.size() - m_copied);
        *out = std::move(m_out);
        return true;
    }

private:
    unsigned char at(size_t p) const { return p < m_in.size() ? static_cast<unsigned char>(m_in[p]) : 0; }

    // Length of a tag opener at m_pos, or 0.
    size_t opener() const
    {
        size_t p = m_pos;
        if (at(p) != '<')
            return 0;
        ++p;
        if (at(p) == '/')
            ++p;
        if (at(p) == '(')
            ++p;
        if (p >= m_in.size() || !isLetter(at(p)))
            return 0;
        ++p;
        while (p < m_in.size() && (isLetter(at(p)) || isDigit(at(p)) || at(p) == '-' || at(p) == '.'))
            ++p;
        return p - m_pos;
    }

    void outside()
    {
        const size_t n = opener();
        if (n) {
            m_tagStart = m_pos;
            m_pos += n;
            m_inTag = true;
            return;
        }
        // Only a "<" opens a tag; the text up to the next one stays as it is.
        const void* next = std::memchr(m_in.data() + m_pos + 1, '<', m_in.size() - m_pos - 1);
        m_pos = next ? size_t(static_cast<const char*>(next) - m_in.data()) : m_in.size();
    }

    size_t quoted() const
    {
        const unsigned char q = at(m_pos);
        if (q != '"' && q != '\'')
            return 0;
        const size_t close = m_in.find(static_cast<char>(q), m_pos + 1);
        return close == std::string::npos ? 0 : close + 1 - m_pos;
    }

    size_t nameRun(size_t p) const
    {
        const size_t s = p;
        while (p < m_in.size() && isNameChar(at(p)))
            ++p;
        return p - s;
    }

    // letters ":" "//" then name runs joined by "." (at least one) and further
    // "/" or "." segments.
    size_t url() const
    {
        size_t p = m_pos;
        while (p < m_in.size() && isLetter(at(p)))
            ++p;
        if (p == m_pos || m_in.compare(p, 3, "://") != 0)
            return 0;
        p += 3;
        size_t n = nameRun(p);
        if (!n)
            return 0;
        p += n;
        bool dotted = false;
        while ((at(p) == '.' || at(p) == '/') && (n = nameRun(p + 1)) > 0) {
            dotted = dotted || at(p) == '.';
            p += 1 + n;
        }
        return dotted ? p - m_pos : 0;
    }

    // Name runs joined by "/", "\" or ".", with a "." between name characters,
    // after an optional "/", "\", "./" or "../".
    size_t dottedPath() const
    {
        size_t p = m_pos;
        if (m_in.compare(p, 3, "../") == 0)
            p += 3;
        else if (m_in.compare(p, 2, "./") == 0)
            p += 2;
        else if (at(p) == '/' || at(p) == '\\')
            ++p;
        size_t n = nameRun(p);
        if (!n)
            return 0;
        p += n;
        bool dotted = false;
        while ((at(p) == '.' || at(p) == '/' || at(p) == '\\') && (n = nameRun(p + 1)) > 0) {
            dotted = dotted || at(p) == '.';
            p += 1 + n;
        }
        return dotted ? p - m_pos : 0;
    }

    void inside()
    {
        const unsigned char c = at(m_pos);
        // Each unit can start only with its own first bytes.
        size_t n = 0;
        if (c == '"' || c == '\'')
            n = quoted();
        if (isLetter(c))
            n = url();
        if (isNameChar(c) || c == '.' || c == '/' || c == '\\')
            n = std::max(n, dottedPath());
        const bool ends = n == 0 && (c == '>' || c == '/');
        // From any later letter of this run the units above would end where
        // they ended from its first: the run goes as one.
        if (n == 0 && isLetter(c))
            while (++n < m_in.size() - m_pos && isLetter(at(m_pos + n)))
                ;
        if (n == 0)
            n = 1;
        if (m_pos - m_tagStart + n > kHeldMax) {
            // Too long for a tag: written unchanged.
            m_pos += n;
            m_inTag = false;
            return;
        }
        m_pos += n;
        if (ends)
            endTag();
    }

    void endTag()
    {
        m_inTag = false;
        const char* held = m_in.data() + m_tagStart;
        const size_t length = m_pos - m_tagStart;
        size_t s = 0;
        while (s < length && (held[s] == '<' || held[s] == '/'))
            ++s;
        size_t e = s;
        while (e < length && held[e] != ' ' && held[e] != '\t' && held[e] != '\r' && held[e] != '\n' && held[e] != '>')
            ++e;
        const char* replace = nullptr;
        if (!removed(std::string_view(held + s, e - s), &replace))
            return;
        if (m_copied == 0)
            m_out.reserve(m_in.size());
        m_out.append(m_in, m_copied, m_tagStart - m_copied);
        m_out += replace;
        m_copied = m_pos;
    }

    // A document repeats a few spellings of tag names: the table's answer
    // for the last ones is kept, and a repeated name needs no search.
    bool removed(std::string_view name, const char** replace)
    {
        for (size_t k = 0; k < m_knownCount; ++k)
            if (m_known[k].name == name) {
                *replace = m_known[k].replace;
                return m_known[k].listed;
            }
        // The tag is no longer than kHeldMax, so its name fits.
        char text[kHeldMax + 1];
        std::memcpy(text, name.data(), name.size());
        text[name.size()] = '\0';
        Known& slot = m_known[m_nextKnown++ % std::size(m_known)];
        m_knownCount = std::min(m_knownCount + 1, std::size(m_known));
        slot.name.assign(name);
        slot.replace = nullptr;
        slot.listed = m_table.FindRemove(text, &slot.replace);
        *replace = slot.replace;
        return slot.listed;
    }

    struct Known {
        std::string name;
        bool listed = false;
        const char* replace = nullptr;
    };

    const std::string& m_in;
    const CTagFilter& m_table;
    Known m_known[8];
    size_t m_knownCount = 0;
    size_t m_nextKnown = 0;
    std::string m_out;
    size_t m_copied = 0;    // input before this is in the output
    size_t m_tagStart = 0;  // the tag being read
    size_t m_pos = 0;
    bool m_inTag = false;
};

bool readAll(FILE* f, std::string& out)
{
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return !std::ferror(f);
}

}  // namespace

std::string CTagFilter::FilterText(const std::string& input) const
{
    std::string out;
    return FilterScan(input, *this).Run(&out) ? out : input;
}

bool CTagFilter::MayRemove(const std::string& input) const
{
    // A removed tag's name, as the table is searched for it, starts after
    // its "<" and one "/" at most: a tag can only go where a listed name
    // follows such an opening. Most documents name none, and each of their
    // "<" is passed over on the first two bytes of its name (a NUL standing
    // for a byte past the end, which no longer name can match).
    std::bitset<65536> pairs;
    auto cases = [](char c) { return std::array<unsigned, 2>{FoldUpper(static_cast<unsigned char>(c)), lowerByte(c)}; };
    for (int i = 0; i < count; ++i) {
        const char* name = items[i].m_pszName;
        if (!name || !name[0])
            continue;
        for (unsigned a : cases(name[0])) {
            if (!name[1]) {
                for (unsigned b = 0; b < 256; ++b)
                    pairs.set(a << 8 | b);
            } else {
                for (unsigned b : cases(name[1]))
                    pairs.set(a << 8 | b);
            }
        }
    }
    const char* const end = input.data() + input.size();
    auto byteAt = [end](const char* p) { return p < end ? static_cast<unsigned char>(*p) : 0u; };
    for (const char* p = input.data(); (p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))); ++p) {
        const char* name = p + 1 < end && p[1] == '/' ? p + 2 : p + 1;
        if (name >= end || !pairs.test(byteAt(name) << 8 | byteAt(name + 1)))
            continue;
        for (int i = 0; i < count; ++i)
            if (startsWithName(name, end, items[i].m_pszName))
                return true;
    }
    return false;
}

bool CTagFilter::FilterText(const std::string& input, std::string* output) const
{
    return MayRemove(input) && FilterScan(input, *this).Run(output);
}

int CTagFilter::Filter(const char* outputPath, const char* tablePath, const char* inputPath)
{
    if (!outputPath || !tablePath || !inputPath)
        return -1;
    FILE* in = SegOpenFile(inputPath, "rb");
    if (!in)
        return -1;
    FILE* out = SegOpenFile(outputPath, "wb");
    if (!out) {
        std::fclose(in);
        return -1;
    }
    Load(tablePath);
    std::string text;
    const bool read = readAll(in, text);
    const std::string filtered = FilterText(text);
    const bool written = std::fwrite(filtered.data(), 1, filtered.size(), out) == filtered.size();
    std::fclose(in);
    const bool closed = std::fclose(out) == 0;
    return read && written && closed ? 0 : -1;
}
