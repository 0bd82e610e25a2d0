// Dialog, path and text helpers.
#include "utilDlg.h"

#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/mbctype.h"
#include "platform/msgbox.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gives dialogs null-tolerant access to their controls, checks typed numbers and text lengths, and
// offers text helpers for paths, times, blanks and colours. The Dlg helpers look their control up
// through itemOf, which folds a null dialog and a missing control into one null result, so one
// pointer test covers both cases. The two input checks read the control's text, build a message
// and hand it to reportRejected. Text is handled as CP932 bytes, so lengths are byte counts and
// character scans must respect lead bytes.
CWnd* itemOf(CWnd* pDlg, int nID)
{
    return pDlg ? pDlg->GetDlgItem(nID) : nullptr;
}

// The report of a rejected input: the message, then the control focused with
// its whole text selected.
void reportRejected(CWnd* pItem, const CString& message)
{
    // The box is modal and takes the focus, so the control is focused and selected only after the
    // user has dismissed it.
    AfxMessageBox(message, MB_OK);
    pItem->SetFocus();
    pItem->SendMessage(EM_SETSEL, 0, -1);
    pItem->SendMessage(EM_SCROLLCARET, 0, 0);
}

bool isLeapYear(int year)
{
    // The 400 rule overrides the century exception: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The long date of the Japanese locale, "yyyy'年'M'月'd'日'"; empty for a
// date that GetDateFormat would refuse.
std::string longDateText(const SYSTEMTIME& t)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it is used as an index into kDays. The fields are unsigned,
    // so a day of 0 is caught here and the upper limit below.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1)
        return std::string();
    // February 2024 gives 28 + 1 = 29 days, February 2023 gives 28.
    const int days = kDays[t.wMonth - 1] + (t.wMonth == 2 && isLeapYear(t.wYear) ? 1 : 0);
    if (t.wDay > days)
        return std::string();
    // The longest text is 15 bytes: five year digits, two each for month and day, and three
    // two-byte characters.
    char buffer[64];
    // "年", "月", "日" as CP932 bytes.
    std::snprintf(buffer, sizeof buffer, "%u\x94\x4e%u\x8c\x8e%u\x93\xfa", t.wYear, t.wMonth, t.wDay);
    return buffer;
}

// The default time format of the Japanese locale, "H:mm:ss".
std::string timeText(const SYSTEMTIME& t)
{
    // The milliseconds are not printed, yet a value above 999 still makes the whole text empty.
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
        return std::string();
    char buffer[32];
    // Only minutes and seconds are padded: 3, 5 and 0 give "3:05:00".
    std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    return buffer;
}

// The index must be at the start of a character, because 0x81 0x40 can also be a trail byte
// followed by "@". The casts matter where char is signed, as 0x81 would otherwise compare as a
// negative number.
bool isFullWidthBlank(const std::string& s, size_t i)
{
    return i + 1 < s.size() && static_cast<BYTE>(s[i]) == 0x81 && static_cast<BYTE>(s[i + 1]) == 0x40;
}

}  // namespace

// A null text clears the control.
void DlgSetItemText(CWnd* pDlg, int nID, const char* text)
{
    if (CWnd* pItem = itemOf(pDlg, nID))
        pItem->SetWindowText(text ? text : "");
}

int DlgGetItemText(CWnd* pDlg, int nID, CString& text)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return 0;
    pItem->GetWindowText(text);
    return text.GetLength();
}

BOOL DlgEnableItem(CWnd* pDlg, int nID, BOOL bEnable)
{
    CWnd* pItem = itemOf(pDlg, nID);
    return pItem ? pItem->EnableWindow(bEnable) : 0;
}

// The result is ShowWindow's: nonzero when the control was visible before, not when the call
// succeeded.
BOOL DlgShowItem(CWnd* pDlg, int nID, BOOL bShow)
{
    CWnd* pItem = itemOf(pDlg, nID);
    return pItem ? pItem->ShowWindow(bShow ? SW_SHOW : SW_HIDE) : 0;
}

CWnd* DlgSetFocus(CWnd* pDlg, int nID)
{
    CWnd* pItem = itemOf(pDlg, nID);
    return pItem ? pItem->SetFocus() : nullptr;
}

void DlgSelectAll(CWnd* pDlg, int nID)
{
    if (CWnd* pItem = itemOf(pDlg, nID)) {
        pItem->SendMessage(EM_SETSEL, 0, -1);
        pItem->SendMessage(EM_SCROLLCARET, 0, 0);
    }
}

int DlgSetCheck(CWnd* pDlg, int nID, BOOL bCheck)
{
    CWnd* pItem = itemOf(pDlg, nID);
    return pItem ? static_cast<int>(pItem->SendMessage(BM_SETCHECK, bCheck ? BST_CHECKED : BST_UNCHECKED, 0)) : 0;
}

int DlgGetCheck(CWnd* pDlg, int nID)
{
    CWnd* pItem = itemOf(pDlg, nID);
    // The indeterminate state answers 2, which the comparison folds into 1.
    return pItem && pItem->SendMessage(BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
}

void DlgSetRadio(CWnd* pDlg, int nFirstID, int nCount, int nIndex)
{
    // The unsigned comparison covers both ends: with a count of 3, an index of -1 becomes
    // 4294967295 and is refused. A negative count may pass, but then the loop does not run.
    if (!pDlg || static_cast<unsigned int>(nIndex) >= static_cast<unsigned int>(nCount))
        return;
    // BM_SETCHECK does not clear the other buttons of a group as a click does, so each button is
    // sent its own state. The control ids must be consecutive; a gap is skipped.
    for (int i = 0; i < nCount; ++i)
        if (CWnd* pItem = itemOf(pDlg, nFirstID + i))
            pItem->SendMessage(BM_SETCHECK, i == nIndex ? BST_CHECKED : BST_UNCHECKED, 0);
}

int DlgGetRadio(CWnd* pDlg, int nFirstID, int nCount)
{
    if (!pDlg)
        return 0;
    for (int i = 0; i < nCount; ++i) {
        CWnd* pItem = itemOf(pDlg, nFirstID + i);
        if (pItem && pItem->SendMessage(BM_GETCHECK, 0, 0) != 0)
            return i;
    }
    return 0;
}

// An index of -1 clears the selection. CB_ERR is passed on to the caller, unlike in
// DlgGetComboSel.
int DlgSetComboSel(CWnd* pDlg, int nID, int nIndex)
{
    CWnd* pItem = itemOf(pDlg, nID);
    return pItem ? static_cast<int>(pItem->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0)) : 0;
}

int DlgGetComboSel(CWnd* pDlg, int nID)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return 0;
    const int sel = static_cast<int>(pItem->SendMessage(CB_GETCURSEL, 0, 0));
    return sel < 0 ? 0 : sel;
}

CString DlgGetComboText(CWnd* pDlg, int nID)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return CString();
    const int sel = static_cast<int>(pItem->SendMessage(CB_GETCURSEL, 0, 0));
    // No selection gives an empty text, although DlgGetComboSel answers 0 for the same state.
    if (sel < 0)
        return CString();
    const int length = static_cast<int>(pItem->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
    if (length < 0)
        return CString();
    CString text;
    char* buffer = text.GetBuffer(length);
    pItem->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
    return text;
}

// The items are fetched and compared one by one because CB_FINDSTRINGEXACT ignores case. A null
// text is looked for as an empty one.
BOOL DlgSelectComboString(CWnd* pDlg, int nID, const char* text)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return FALSE;
    const int count = static_cast<int>(pItem->SendMessage(CB_GETCOUNT, 0, 0));
    if (count >= 0) {
        const std::string wanted = text ? text : "";
        for (int i = 0; i < count; ++i) {
            const int length = static_cast<int>(pItem->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
            if (length < 0)
                continue;
            // CB_GETLBTEXTLEN leaves out the terminating NUL, which CB_GETLBTEXT does write, hence
            // the extra byte.
            std::string item(static_cast<size_t>(length) + 1, '\0');
            pItem->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
            // Without cutting the terminator off, "ab" would have size 3 and never equal a wanted
            // "ab" of size 2.
            item.resize(std::strlen(item.c_str()));
            if (item != wanted)
                continue;
            if (pItem->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i), 0) != CB_ERR)
                return TRUE;
            break;
        }
    }
    // Reached when no item matched or the selection failed. The answer is ignored because
    // CB_SETCURSEL gives CB_ERR for -1 even when it works.
    pItem->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return FALSE;
}

int DlgFillCombo(CWnd* pDlg, int nID, const char* const* items, int nCount)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return 0;
    pItem->SendMessage(CB_RESETCONTENT, 0, 0);
    if (!items)
        return 0;
    auto append = [pItem](const char* item) {
        // Inserting at -1 appends and bypasses the sorting of a CBS_SORT box, which CB_ADDSTRING
        // would apply.
        pItem->SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
    };
    // With -1 the array must end in a null entry. Otherwise its first entry is read whatever the
    // count, so even a count of 0 needs one readable entry.
    if (nCount == -1) {
        for (int i = 0; items[i]; ++i)
            append(items[i]);
    } else if (items[0]) {
        // The entry after the last one counted is never read: the array may
        // hold exactly nCount entries.
        for (int i = 0; i < nCount; ++i) {
            append(items[i]);
            // With a count of 3 and the entries "a", null, "b", only "a" is added.
            if (i + 1 < nCount && !items[i + 1])
                break;
        }
    }
    return 1;
}

int DlgFillComboStrings(CWnd* pDlg, int nID, const CStringArray& items)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return 0;
    pItem->SendMessage(CB_RESETCONTENT, 0, 0);
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        pItem->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(items[i])));
    return 1;
}

// The numbers become decimal texts from 0 to 65535, so a sorting box orders them as text, with
// "10" before "9".
int DlgFillComboNumbers(CWnd* pDlg, int nID, const CWordArray& numbers)
{
    CStringArray texts;
    for (INT_PTR i = 0; i < numbers.GetSize(); ++i) {
        CString text;
        text.Format("%d", static_cast<int>(numbers[i]));
        texts.Add(text);
    }
    return DlgFillComboStrings(pDlg, nID, texts);
}

// The message packs the upper bound into the low word and the lower bound into the high word, so
// both must fit a signed 16-bit number.
void DlgSetSpinRange(CWnd* pDlg, int nID, int nLower, int nUpper)
{
    if (CWnd* pItem = itemOf(pDlg, nID))
        pItem->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
}

// nValue is written only for an accepted number. Without bReport a rejected text also gives TRUE,
// and only the unchanged nValue remains as a sign of it.
BOOL DlgGetNumber(CWnd* pDlg, int nID, int nMin, int nMax, int& nValue, BOOL bReport)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return TRUE;
    CString text;
    pItem->GetWindowText(text);
    if (text.IsEmpty())
        return TRUE;
    // The messages are UTF-8 literals converted to CP932 here.
    CString message;
    bool digits = true;
    // A sign or a blank counts as a non-digit, so a negative number cannot be entered even when
    // nMin is below zero.
    for (char ch : text.str())
        digits = digits && ch >= '0' && ch <= '9';
    if (!digits) {
        message = platform::utf8ToCp932("指定された入力値は不正です。半角数字で入力してください。").c_str();
    } else {
        // atoi would wrap a value beyond int ("4294967297" as 1); the value
        // saturates instead, so such a text is always out of range.
        const long long kCeiling = 1LL << 40;
        long long value = 0;
        for (char ch : text.str()) {
            value = value * 10 + (ch - '0');
            // The value is at most 2^40 before each step, so ten times it plus nine stays well
            // within 64 bits.
            if (value > kCeiling) {
                value = kCeiling;
                break;
            }
        }
        if (value < nMin || value > nMax)
            message.Format(platform::utf8ToCp932("指定された入力値は有効範囲外です。%d - %d までの数字を入力してください。").c_str(),
                           nMin, nMax);
        else
            nValue = static_cast<int>(value);
    }
    if (bReport && !message.IsEmpty()) {
        reportRejected(pItem, message);
        return FALSE;
    }
    return TRUE;
}

BOOL DlgCheckTextLength(CWnd* pDlg, int nID, int nMaxBytes, BOOL bReport)
{
    CWnd* pItem = itemOf(pDlg, nID);
    if (!pItem)
        return TRUE;
    CString text;
    pItem->GetWindowText(text);
    // An over-long text passes when bReport is off, so FALSE means that the user has already been
    // told.
    if (text.GetLength() <= nMaxBytes || !bReport)
        return TRUE;
    CString message;  // a UTF-8 literal converted to CP932
    message.Format(platform::utf8ToCp932("入力された文字数が制限値を超えました。%d 文字以内で入力してください。").c_str(),
                   nMaxBytes);
    reportRejected(pItem, message);
    return FALSE;
}

// The path is taken apart and rebuilt with the new extension: "C:\a\b.txt" with "bak" gives
// "C:\a\b.bak". Only the last extension is replaced, and a null ext acts like an empty one.
void ChangeFileExt(CString& path, const char* ext)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], oldExt[_MAX_EXT];
    _splitpath(path, drive, dir, fname, oldExt);
    char result[_MAX_PATH];
    _makepath(result, drive, dir, fname, ext ? ext : "");
    path = result;
}

// The parts go through local buffers before either result is assigned, so path may point into
// folder or file. "C:\a\b.txt" gives "C:\a\" and "b.txt".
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

// The current directory belongs to the process, so a success changes how relative paths resolve in
// every thread.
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
    // The blank is added only behind a date, so a month of 13 with a valid time gives just
    // "3:45:00". If both parts are refused, the text becomes empty.
    if (!result.empty())
        result += ' ';
    result += timeText(*pTime);
    text = result;
}

// Working byte by byte cannot split a double-byte character, because CP932 trail bytes start at
// 0x40 and skip 0x7F. Tabs and line ends are removed too.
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
            // A lone lead byte at the end of the text is not a blank, so it stops the scan and is
            // kept.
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
        // Blanks inside the text survive: for "a b " the end moves to 1 and then 3, and the last
        // blank leaves it there. A text of blanks alone keeps end equal to begin and becomes
        // empty.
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
    // Only the low byte of each number counts: 256 becomes 0 and -1 becomes 255.
    return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

// The counterpart of ParseRgb. Red is the low byte of a COLORREF, so 0x000000FF gives "255,0,0".
CString FormatRgb(COLORREF color)
{
    CString text;
    text.Format("%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}
