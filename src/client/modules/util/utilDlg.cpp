// Dialog, path and text helpers.
#include "utilDlg.h"

#include "platform/files.h"
#include "platform/mbctype.h"

#include <cstdio>
#include <string>

namespace {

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
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], oldExt[_MAX_EXT];
    _splitpath(path, drive, dir, fname, oldExt);
    char result[_MAX_PATH];
    _makepath(result, drive, dir, fname, ext ? ext : "");
    path = result;
}

void SplitPath(const char* path, CString& folder, CString& file)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, fname, ext);
    folder = CString(drive) + dir;
    file = CString(fname) + ext;
}

void GetFileExt(const char* path, CString& ext)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(path, drive, dir, fname, extension);
    ext = extension;
}

BOOL ChangeDir(const char* path)
{
    if (!path || !*path)
        return FALSE;
    return _chdir(path) == 0;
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
