// INI files through the profile functions, with the Windows rules for names,
// blanks, quotes, lists and truncation. Every write replaces the file whole.
#include "platform/profile.h"

#include "platform/cstring.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Line {
    enum Kind { Other, Section, Entry };
    Kind kind = Other;
    std::string raw;    // the line as read, written back unchanged
    std::string name;   // section or key name, blanks trimmed
    std::string value;  // entry value, blanks trimmed, quotes kept
    bool hasEquals = false;
};

std::string_view trim(std::string_view s)
{
    // A CP932 trail byte is never a blank, so trimming bytes is safe.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Case-insensitive for ASCII letters only; both bytes of a double-byte
// character must match exactly (a trail byte may look like a letter).
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (IsCp932LeadByte(ca) && i + 1 < a.size()) {
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
        if (lower(ca) != lower(cb))
            return false;
    }
    return true;
}

class IniFile {
public:
    explicit IniFile(LPCSTR path) : m_osPath(platform::toOsPath(path ? path : "")) {}

    // A missing file reads as empty; any other failure is reported.
    bool load()
    {
        std::string bytes;
        if (!platform::readAll(m_osPath, bytes))
            return errno == ENOENT;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            std::string_view raw(bytes.data() + start, end - start);
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            m_lines.push_back(parse(raw));
            start = end + 1;
        }
        return true;
    }

    bool save()
    {
        std::string out;
        for (const Line& line : m_lines) {
            out += line.raw;
            out += "\r\n";
        }
        return platform::replaceFile(m_osPath, out);
    }

    // Index of the first header of the section, or -1.
    int findSection(std::string_view name) const
    {
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, name))
                return static_cast<int>(i);
        return -1;
    }
    // One past the section's last line (the next header or the end).
    size_t sectionEnd(int header) const
    {
        size_t i = static_cast<size_t>(header) + 1;
        while (i < m_lines.size() && m_lines[i].kind != Line::Section)
            ++i;
        return i;
    }
    int findKey(int header, std::string_view key) const
    {
        if (header < 0)
            return -1;
        for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
            if (m_lines[i].kind == Line::Entry && sameName(m_lines[i].name, key))
                return static_cast<int>(i);
        return -1;
    }

    std::vector<std::string> sectionNames() const
    {
        std::vector<std::string> names;
        for (const Line& line : m_lines)
            if (line.kind == Line::Section)
                names.push_back(line.name);
        return names;
    }
    std::vector<const Line*> entries(int header) const
    {
        std::vector<const Line*> out;
        if (header >= 0)
            for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
                if (m_lines[i].kind == Line::Entry)
                    out.push_back(&m_lines[i]);
        return out;
    }

    int addSection(std::string_view name)
    {
        m_lines.push_back(parse("[" + std::string(name) + "]"));
        return static_cast<int>(m_lines.size()) - 1;
    }
    void eraseSection(int header)
    {
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + static_cast<long>(sectionEnd(header)));
    }
    const Line& line(int index) const { return m_lines[static_cast<size_t>(index)]; }
    void eraseLine(int index) { m_lines.erase(m_lines.begin() + index); }
    void setEntry(int header, int existing, std::string_view key, std::string_view value)
    {
        Line line = parse(std::string(key) + "=" + std::string(value));
        if (existing >= 0) {
            m_lines[static_cast<size_t>(existing)] = std::move(line);
            return;
        }
        // After the section's last entry, before the blank or comment lines
        // that separate it from the next section.
        size_t at = static_cast<size_t>(header) + 1;
        for (size_t i = at, end = sectionEnd(header); i < end; ++i)
            if (m_lines[i].kind == Line::Entry)
                at = i + 1;
        m_lines.insert(m_lines.begin() + static_cast<long>(at), std::move(line));
    }
    void replaceEntries(int header, const std::vector<std::string>& rawLines)
    {
        const auto first = m_lines.begin() + header + 1;
        m_lines.erase(first, m_lines.begin() + static_cast<long>(sectionEnd(header)));
        std::vector<Line> fresh;
        for (const std::string& raw : rawLines)
            fresh.push_back(parse(raw));
        m_lines.insert(m_lines.begin() + header + 1, fresh.begin(), fresh.end());
    }

private:
    static Line parse(std::string_view raw)
    {
        Line line;
        line.raw = std::string(raw);
        const std::string_view text = trim(raw);
        if (text.empty() || text.front() == ';')
            return line;
        if (text.front() == '[') {
            const size_t close = text.find(']');
            line.kind = Line::Section;
            line.name = std::string(trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            return line;
        }
        line.kind = Line::Entry;
        const size_t eq = text.find('=');
        line.hasEquals = eq != std::string_view::npos;
        line.name = std::string(trim(text.substr(0, eq)));
        if (line.hasEquals)
            line.value = std::string(trim(text.substr(eq + 1)));
        return line;
    }

    std::string m_osPath;
    std::vector<Line> m_lines;
};

// Windows strips one pair of matching quotes around a value on read.
std::string unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

DWORD copyText(std::string_view text, LPSTR buffer, DWORD size)
{
    const size_t n = std::min<size_t>(text.size(), size - 1);
    // An empty text may have no address at all.
    if (n)
        memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Names each followed by NUL, then one more NUL. When the list does not fit,
// Windows cuts it, ends it with two NULs and returns size - 2.
DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    std::string list;
    for (const std::string& s : items) {
        list += s;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// TRUE when the file was written; otherwise FALSE with the error set.
BOOL saveOrFail(IniFile& ini)
{
    if (!ini.save()) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file)
{
    char buf[64];
    if (GetPrivateProfileStringA(section, key, "", buf, sizeof buf, file) == 0)
        return static_cast<UINT>(defaultValue);
    // Decimal with an optional sign, or hexadecimal after "0x"; the number
    // ends at the first other character and no digits give 0.
    const char* p = buf;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    unsigned long value = 0;
    for (;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        value = value * base + digit;
    }
    const UINT result = static_cast<UINT>(value);
    return negative ? 0u - result : result;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR file)
{
    if (!buffer || size == 0)
        return 0;
    IniFile ini(file);
    ini.load();
    if (!section)
        return copyList(ini.sectionNames(), buffer, size);
    const int header = ini.findSection(section);
    if (!key) {
        std::vector<std::string> keys;
        for (const Line* line : ini.entries(header))
            keys.push_back(line->name);
        return copyList(keys, buffer, size);
    }
    const int index = ini.findKey(header, key);
    if (index >= 0)
        return copyText(unquote(ini.line(index).value), buffer, size);
    // Windows drops the default's trailing blanks.
    std::string_view fallback(defaultValue ? defaultValue : "");
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    return copyText(fallback, buffer, size);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file)
{
    if (!buffer || size == 0 || !section)
        return 0;
    IniFile ini(file);
    ini.load();
    std::vector<std::string> lines;
    for (const Line* line : ini.entries(ini.findSection(section)))
        lines.push_back(line->hasEquals ? line->name + "=" + line->value : line->name);
    if (lines.empty()) {
        buffer[0] = 0;
        if (size > 1)
            buffer[1] = 0;
        return 0;
    }
    return copyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file)
{
    if (!buffer || size == 0)
        return 0;
    IniFile ini(file);
    ini.load();
    return copyList(ini.sectionNames(), buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    if (!section)
        return !key && !value;  // all null only flushes a cache we do not keep
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    IniFile ini(file);
    if (!ini.load()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;  // never replace a file we could not read
    }
    const std::string name(trim(section));
    int header = ini.findSection(name);
    if (!key) {
        if (header < 0)
            return TRUE;
        ini.eraseSection(header);
    } else if (!value) {
        const int index = ini.findKey(header, trim(key));
        if (index < 0)
            return TRUE;
        ini.eraseLine(index);
    } else {
        if (header < 0)
            header = ini.addSection(name);
        const std::string k(trim(key));
        ini.setEntry(header, ini.findKey(header, k), k, value);
    }
    return saveOrFail(ini);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file)
{
    if (!section || !file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    IniFile ini(file);
    if (!ini.load()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::string name(trim(section));
    int header = ini.findSection(name);
    if (!data) {
        if (header < 0)
            return TRUE;
        ini.eraseSection(header);
    } else {
        std::vector<std::string> lines;
        for (const char* p = data; *p; p += strlen(p) + 1)
            lines.emplace_back(p);
        if (header < 0)
            header = ini.addSection(name);
        ini.replaceEntries(header, lines);
    }
    return saveOrFail(ini);
}
