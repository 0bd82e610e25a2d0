// Dialog, path and text helpers.
#include "utilDlg.h"

#include "platform/codepage.h"
#include "platform/mbctype.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

bool isSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// Splits a path as _splitpath does: "x:" drive, directory up to its last
// separator, name, and the extension from the name's last dot. Lead bytes take
// their trail byte with them, so a trail byte 0x5C is no separator.
void splitPathParts(const char* path, std::string& drive, std::string& dir, std::string& fname, std::string& ext)
{
    drive.clear();
    dir.clear();
    fname.clear();
    ext.clear();
    std::string rest = path ? path : "";
    if (rest.size() >= 2 && rest[1] == ':' && !_ismbblead(static_cast<BYTE>(rest[0]))) {
        drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    size_t nameStart = 0;
    size_t lastDot = std::string::npos;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (_ismbblead(static_cast<BYTE>(rest[i])) && i + 1 < rest.size()) {
            ++i;
            continue;
        }
        if (isSeparator(rest[i])) {
            nameStart = i + 1;
            lastDot = std::string::npos;
        } else if (rest[i] == '.') {
            lastDot = i;
        }
    }
    dir = rest.substr(0, nameStart);
    if (lastDot == std::string::npos) {
        fname = rest.substr(nameStart);
    } else {
        fname = rest.substr(nameStart, lastDot - nameStart);
        ext = rest.substr(lastDot);
    }
}

bool endsWithSeparator(const std::string& text)
{
    bool last = false;
    for (size_t i = 0; i < text.size(); ++i) {
        last = isSeparator(text[i]);
        if (_ismbblead(static_cast<BYTE>(text[i])) && i + 1 < text.size())
            ++i, last = false;
    }
    return last;
}

// Builds a path as _makepath does.
std::string makePathParts(const std::string& drive, const std::string& dir, const std::string& fname,
                          const std::string& ext)
{
    std::string path;
    if (!drive.empty()) {
        path += drive[0];
        path += ':';
    }
    if (!dir.empty()) {
        path += dir;
        if (!endsWithSeparator(dir))
            path += '\\';
    }
    path += fname;
    if (!ext.empty()) {
        if (ext[0] != '.')
            path += '.';
        path += ext;
    }
    return path;
}

int changeDirectory(const char* path)
{
    std::string osPath = platform::cp932ToUtf8(path);
    for (char& ch : osPath)
        if (ch == '\\')
            ch = '/';
    return ::chdir(osPath.c_str());
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The long date of the Japanese locale, "yyyy'年'M'月'd'日'"; empty for a
// date that GetDateFormat would refuse.
std::string longDateText(const SYSTEMTIME& t)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1)
        return std::string();
    const int days = kDays[t.wMonth - 1] + (t.wMonth == 2 && isLeapYear(t.wYear) ? 1 : 0);
    if (t.wDay > days)
        return std::string();
    char buffer[64];
    // "年", "月", "日" as CP932 bytes.
    std::snprintf(buffer, sizeof buffer, "%u\x94\x4e%u\x8c\x8e%u\x93\xfa", t.wYear, t.wMonth, t.wDay);
    return buffer;
}

// The default time format of the Japanese locale, "H:mm:ss".
std::string timeText(const SYSTEMTIME& t)
{
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
        return std::string();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    return buffer;
}

bool isFullWidthBlank(const std::string& s, size_t i)
{
    return i + 1 < s.size() && static_cast<BYTE>(s[i]) == 0x81 && static_cast<BYTE>(s[i + 1]) == 0x40;
}

}  // namespace

void ChangeFileExt(CString& path, const char* ext)
{
    std::string drive, dir, fname, oldExt;
    splitPathParts(path, drive, dir, fname, oldExt);
    path = makePathParts(drive, dir, fname, ext ? ext : "");
}

void SplitPath(const char* path, CString& folder, CString& file)
{
    std::string drive, dir, fname, ext;
    splitPathParts(path, drive, dir, fname, ext);
    folder = drive + dir;
    file = fname + ext;
}

void GetFileExt(const char* path, CString& ext)
{
    std::string drive, dir, fname, extension;
    splitPathParts(path, drive, dir, fname, extension);
    ext = extension;
}

BOOL ChangeDir(const char* path)
{
    if (!path || !*path)
        return FALSE;
    return changeDirectory(path) == 0;
}

void FormatDateTime(const SYSTEMTIME* pTime, CString& text)
{
    if (!pTime)
        return;
    std::string result = longDateText(*pTime);
    if (!result.empty())
        result += ' ';
    result += timeText(*pTime);
    text = result;
}

void RemoveControlChars(CString& text)
{
    std::string kept;
    for (char ch : text.str())
        if (static_cast<BYTE>(ch) >= 0x20 && ch != 0x7F)
            kept += ch;
    text = kept;
}

void TrimSpaces(CString& text)
{
    const std::string& s = text.str();
    size_t begin = 0;
    while (begin < s.size()) {
        if (_ismbblead(static_cast<BYTE>(s[begin]))) {
            if (!isFullWidthBlank(s, begin))
                break;
            begin += 2;
        } else if (_ismbcspace(static_cast<BYTE>(s[begin]))) {
            ++begin;
        } else {
            break;
        }
    }
    // Scanning back from the end cannot tell a lead byte from a trail byte
    // ("\x82\x81\x40" is a full-width "a" and "@", not "a" and a full-width
    // blank), so the characters are found from the start and the kept end is
    // just after the last one that is not blank.
    size_t end = begin;
    for (size_t i = begin; i < s.size();) {
        size_t next = i + 1;
        bool blank;
        if (_ismbblead(static_cast<BYTE>(s[i])) && i + 1 < s.size()) {
            blank = isFullWidthBlank(s, i);
            next = i + 2;
        } else {
            blank = _ismbcspace(static_cast<BYTE>(s[i])) != 0;
        }
        if (!blank)
            end = next;
        i = next;
    }
    text = s.substr(begin, end - begin);
}

COLORREF ParseRgb(const char* text)
{
    int red = 0, green = 0, blue = 0;
    if (!text || std::sscanf(text, "%d,%d,%d", &red, &green, &blue) != 3)
        return 0;
    return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

CString FormatRgb(COLORREF color)
{
    CString text;
    text.Format("%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}
