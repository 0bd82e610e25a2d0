// The tag filter's scan: copies a document and drops the tags the REMOVE
// table lists. Written by hand; the units it recognises inside a tag keep a
// "/" or ">" of a quoted value, a URL or a dotted path from ending the tag.
#include "sgmlTagTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeldMax = 4095;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isNameChar(unsigned char c)
{
    return isLetter(c) || isDigit(c) || c == '&' || c == '@' || c == '_' || c == '~' || c == '-';
}

// Bytes that end a run of text copied outside tags.
bool stopsText(char c)
{
    switch (c) {
    case '\0': case '\r': case '\n': case '/': case '<': case '>':
        return true;
    default:
        return false;
    }
}

class FilterScan {
public:
    FilterScan(const std::string& in, const CTagFilter& table) : m_in(in), m_table(table) {}

    std::string Run()
    {
        m_out.reserve(m_in.size());
        while (m_pos < m_in.size()) {
            if (!m_inTag)
                outside();
            else
                inside();
        }
        if (m_inTag)
            m_out += m_held;
        return std::move(m_out);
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
            m_held.assign(m_in, m_pos, n);
            m_pos += n;
            m_inTag = true;
            return;
        }
        size_t e = m_pos;
        while (e < m_in.size() && !stopsText(m_in[e]))
            ++e;
        if (e == m_pos)
            ++e;
        m_out.append(m_in, m_pos, e - m_pos);
        m_pos = e;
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
        size_t n = quoted();
        n = std::max(n, url());
        n = std::max(n, dottedPath());
        const unsigned char c = at(m_pos);
        const bool ends = n == 0 && (c == '>' || c == '/');
        // From any later letter of this run the units above would end where
        // they ended from its first: the run goes as one.
        if (n == 0 && isLetter(c))
            while (++n < m_in.size() - m_pos && isLetter(at(m_pos + n)))
                ;
        if (n == 0)
            n = 1;
        if (m_held.size() + n > kHeldMax) {
            m_out += m_held;
            m_out.append(m_in, m_pos, n);
            m_pos += n;
            m_inTag = false;
            return;
        }
        m_held.append(m_in, m_pos, n);
        m_pos += n;
        if (ends)
            endTag();
    }

    void endTag()
    {
        size_t s = m_held.find_first_not_of("</");
        if (s == std::string::npos)
            s = m_held.size();
        const size_t e = m_held.find_first_of(" \t\r\n>", s);
        const std::string name = m_held.substr(s, e == std::string::npos ? std::string::npos : e - s);
        const char* replace = nullptr;
        if (m_table.FindRemove(name.c_str(), &replace))
            m_out += replace;
        else
            m_out += m_held;
        m_inTag = false;
    }

    const std::string& m_in;
    const CTagFilter& m_table;
    std::string m_out;
    std::string m_held;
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

std::string CTagFilter::FilterText(const std::string& input) const { return FilterScan(input, *this).Run(); }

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
