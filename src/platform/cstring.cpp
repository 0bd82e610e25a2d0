// CString operations with MBCS (code page 932) character stepping.
#include "platform/cstring.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Implements byte-string editing for text in code page 932, where a character takes one or two
// bytes and the second byte can have the value of an ASCII letter or symbol. Positions, counts and
// lengths are in bytes, all on the one buffer m_s. Searching and editing methods mostly walk from
// the front with charLen, because a character boundary can only be known by stepping from an
// earlier one. Direct buffer access is a pair of calls: GetBuffer may lengthen the string with
// NULs, and ReleaseBuffer cuts it back to the text written.
bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// Length in bytes of the character starting at `i`.
size_t charLen(const std::string& s, size_t i)
{
    // A lead byte that ends the string counts as one byte, so stepping by this length never passes
    // the end.
    return (IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

}  // namespace

int CString::Compare(const char* text) const
{
    return std::strcmp(m_s.c_str(), text ? text : "");
}

// Folds case for ASCII letters only and compares a double-byte character as one 16-bit value. The
// bytes 0x83 0x41 and 0x83 0x61 therefore stay different, although their second bytes are 'A' and
// 'a'.
int CString::CompareNoCase(const char* text) const
{
    const auto* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const auto* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;;) {
        unsigned ca = *a, cb = *b;
        if (IsCp932LeadByte(static_cast<unsigned char>(ca)) && a[1]) {
            unsigned wa = (ca << 8) | a[1];
            unsigned wb = (IsCp932LeadByte(static_cast<unsigned char>(cb)) && b[1]) ? ((cb << 8) | b[1]) : cb;
            if (wa != wb)
                return wa < wb ? -1 : 1;
            // Equal values mean b also holds a double-byte character here, so both pointers can
            // move by two without passing a terminator.
            a += 2;
            b += 2;
            continue;
        }
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
        ++a;
        ++b;
    }
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= GetLength()) return CString();
    // substr shortens a count that runs past the end, so Mid(first) can simply pass the whole
    // length.
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    // Returning early also keeps the subtraction below from wrapping around when count exceeds the
    // size.
    if (count >= GetLength()) return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const
{
    return Left(static_cast<int>(std::strspn(m_s.c_str(), set ? set : "")));
}

CString CString::SpanExcluding(const char* set) const
{
    // A null set stops at nothing, so the text up to the first NUL is returned; in SpanIncluding a
    // null set gives an empty string.
    return Left(static_cast<int>(std::strcspn(m_s.c_str(), set ? set : "")));
}

CString& CString::MakeUpper()
{
    // Stepping by character keeps a trail byte in the 'a' to 'z' range from being changed, which
    // would turn it into another character.
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        char& c = m_s[i];
        if (c >= 'a' && c <= 'z' && charLen(m_s, i) == 1) c = static_cast<char>(c - 32);
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        char& c = m_s[i];
        if (c >= 'A' && c <= 'Z' && charLen(m_s, i) == 1) c = static_cast<char>(c + 32);
    }
    return *this;
}

CString& CString::MakeReverse()
{
    // Reverses characters, keeping each double-byte character's byte order.
    std::string out;
    out.reserve(m_s.size());
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t i = 0; i < m_s.size();) {
        size_t n = charLen(m_s, i);
        spans.emplace_back(i, n);
        i += n;
    }
    // Spans go out last to first, but each is copied forwards: 'A', 0x83 0x41, 'B' becomes 'B',
    // 0x83 0x41, 'A'.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        out.append(m_s, it->first, it->second);
    m_s.swap(out);
    return *this;
}

int CString::Find(char ch, int start) const
{
    if (start < 0) start = 0;
    // The walk begins at 0 even when start is larger, since start alone doesn't tell whether it
    // falls inside a double-byte character.
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        if (static_cast<int>(i) >= start && m_s[i] == ch) return static_cast<int>(i);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    if (!sub) return -1;
    const size_t n = std::strlen(sub);
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > m_s.size()) return -1;
    // The loop includes the position at the end so that an empty sub can match there. Matches
    // begin only on character boundaries: looking for "A" in 0x83 0x41 0x41 gives 2, not 1.
    for (size_t i = 0; i <= m_s.size(); i += (i < m_s.size() ? charLen(m_s, i) : 1)) {
        if (static_cast<int>(i) < start) continue;
        if (i + n > m_s.size()) return -1;
        if (m_s.compare(i, n, sub) == 0) return static_cast<int>(i);
        if (i == m_s.size()) break;
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    int found = -1;
    // Scans forwards and keeps the last hit, because going backwards couldn't tell a trail byte
    // from a single-byte character.
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i))
        if (m_s[i] == ch) found = static_cast<int>(i);
    return found;
}

int CString::FindOneOf(const char* set) const
{
    if (!set) return -1;
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        // strchr also finds the set's terminator, so a NUL stored in the string has to be ruled
        // out separately.
        if (charLen(m_s, i) == 1 && std::strchr(set, m_s[i]) && m_s[i] != 0) return static_cast<int>(i);
    }
    return -1;
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        if (charLen(m_s, i) == 1 && m_s[i] == from) {
            m_s[i] = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty search text would match without advancing i and loop forever.
    if (!from || !*from) return 0;
    const std::string f(from), t(to ? to : "");
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_s.size()) {
        // Matches are taken left to right without overlap, and inserted text isn't searched again:
        // replacing "aa" with "b" in "aaa" gives "ba" and a count of 1.
        if (m_s.compare(i, f.size(), f) == 0) {
            out += t;
            i += f.size();
            ++count;
        } else {
            size_t n = charLen(m_s, i);
            out.append(m_s, i, n);
            i += n;
        }
    }
    if (count) m_s.swap(out);
    return count;
}

int CString::Remove(char ch)
{
    std::string out;
    out.reserve(m_s.size());
    int count = 0;
    for (size_t i = 0; i < m_s.size();) {
        size_t n = charLen(m_s, i);
        if (n == 1 && m_s[i] == ch) {
            ++count;
        } else {
            out.append(m_s, i, n);
        }
        i += n;
    }
    m_s.swap(out);
    return count;
}

int CString::Insert(int index, char ch)
{
    if (index < 0) index = 0;
    // An index past the end appends; the return value is the new length.
    if (index > GetLength()) index = GetLength();
    m_s.insert(m_s.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    if (text) m_s.insert(static_cast<size_t>(index), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0) index = 0;
    // A count past the end removes just what is left; a count of zero or less, or an index at or
    // past the end, changes nothing.
    if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && isAsciiSpace(static_cast<unsigned char>(m_s[i]))) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char target)
{
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == target) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* targets)
{
    if (!targets) return *this;
    size_t i = 0;
    while (i < m_s.size() && charLen(m_s, i) == 1 && std::strchr(targets, m_s[i]) && m_s[i]) ++i;
    m_s.erase(0, i);
    return *this;
}

// The trailing run is found by walking characters from the front, so that the
// trail byte of a double-byte character is never taken for a blank.
CString& CString::TrimRight()
{
    size_t cut = std::string::npos;
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        if (charLen(m_s, i) == 1 && isAsciiSpace(static_cast<unsigned char>(m_s[i]))) {
            // cut marks where the current run of blanks began, and any other character resets it.
            // For "a b  " it is 1, is cleared at 'b', then becomes 3, where the erase starts.
            if (cut == std::string::npos) cut = i;
        } else {
            cut = std::string::npos;
        }
    }
    if (cut != std::string::npos) m_s.erase(cut);
    return *this;
}

CString& CString::TrimRight(char target)
{
    char set[2] = {target, 0};
    // A target of 0 makes an empty set, so nothing is trimmed.
    return TrimRight(set);
}

CString& CString::TrimRight(const char* targets)
{
    if (!targets) return *this;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < m_s.size(); i += charLen(m_s, i)) {
        if (charLen(m_s, i) == 1 && m_s[i] && std::strchr(targets, m_s[i])) {
            if (cut == std::string::npos) cut = i;
        } else {
            cut = std::string::npos;
        }
    }
    if (cut != std::string::npos) m_s.erase(cut);
    return *this;
}

// Returns the next token and moves start past the delimiter that ended it; start becomes -1 once
// no token is left. With "a,,b" and ",", the calls give "a" (start 2), "b" (start 4), then an
// empty string (start -1). Callers should test start, passing the same variable each time.
CString CString::Tokenize(const char* tokens, int& start) const
{
    if (start < 0 || !tokens) {
        start = -1;
        return CString();
    }
    size_t i = static_cast<size_t>(start);
    while (i < m_s.size() && std::strchr(tokens, m_s[i]) && m_s[i]) ++i;
    if (i >= m_s.size()) {
        start = -1;
        return CString();
    }
    size_t j = i;
    while (j < m_s.size() && !(std::strchr(tokens, m_s[j]) && m_s[j])) j += charLen(m_s, j);
    if (j > m_s.size()) j = m_s.size();
    start = static_cast<int>(j < m_s.size() ? j + 1 : j);
    return CString(m_s.substr(i, j - i));
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // pass that writes.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // The extra byte holds the terminator vsnprintf writes and is dropped afterwards. Since m_s is
    // replaced only at the end, an argument may point into this string's own text.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    m_s.swap(out);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    CString tail;
    va_list args;
    va_start(args, format);
    // Formatting into a separate string keeps the current text intact until the append; if
    // formatting fails, tail is empty and nothing is added.
    tail.FormatV(format, args);
    va_end(args);
    m_s += tail.m_s;
}

BOOL CString::LoadString(UINT id)
{
    const char* text = FindResourceString(id);
    // An id without a string leaves the current text as it was.
    if (!text) return FALSE;
    m_s = text;
    return TRUE;
}

char* CString::GetBuffer(int minLength)
{
    // Only grows the string, and the NUL padding counts towards its length until ReleaseBuffer is
    // called. The pointer is valid only until the string is next changed.
    if (minLength > GetLength()) {
        size_t old = m_s.size();
        m_s.resize(static_cast<size_t>(minLength));
        std::memset(m_s.data() + old, 0, m_s.size() - old);
    }
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    if (length < 0) length = 0;
    m_s.resize(static_cast<size_t>(length));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at the first NUL. After GetBuffer(10) and writing
    // "abc", this gives 3 and removes the padding.
    if (newLength < 0) newLength = static_cast<int>(std::strlen(m_s.c_str()));
    // A length beyond the current size is ignored, so this call never lengthens the string.
    if (static_cast<size_t>(newLength) <= m_s.size()) m_s.resize(static_cast<size_t>(newLength));
}
