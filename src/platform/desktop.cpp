// Screen, shell-folder and path queries on Qt and POSIX.
#include "platform/desktop.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Answers Windows-style shell, path and screen queries from environment variables, POSIX calls and
// Qt. The two path-name functions build their answer as a string first and hand it over through
// copyOut, which also reports the size a short buffer would need. The documents folder is picked
// from an ordered candidate list, tested as OS paths and converted only once one exists. Screen
// queries get their screen from primaryScreen and fall back to fixed values or false when it gives
// null. No state is kept between calls.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Widened before multiplying: the product of two ints can exceed 32 bits but fits in 64.
    const long long product = static_cast<long long>(number) * numerator;
    long long q = product / denominator;
    // The remainder takes the product's sign, hence the absolute values below. For -5 * 1 / 2, q
    // is -2 and r is -1; 2 * 1 >= 2, so q moves away from zero to -3.
    const long long r = product % denominator;
    // Round half away from zero, as Windows does.
    if (2 * (r < 0 ? -r : r) >= (denominator < 0 ? -static_cast<long long>(denominator) : denominator))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    // Reached for example by INT_MIN * 1 / -1, which gives 2147483648. Since -1 is also a possible
    // quotient, a caller cannot tell failure from the value alone.
    if (q > 0x7fffffffLL || q < -0x7fffffffLL - 1)
        return -1;
    return static_cast<int>(q);
}

namespace {

bool isOsDirectory(const std::string& osPath)
{
    struct stat st;
    // st is read only after stat succeeds, as it is unset otherwise. stat follows symbolic links,
    // so a link to a directory counts.
    return !osPath.empty() && stat(osPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
std::string userDirsDocuments(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    // A file that cannot be opened fails the first getline, so the result is the empty string.
    while (std::getline(in, line)) {
        if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0)
            continue;
        // 18 is the length of the "XDG_DOCUMENTS_DIR=" prefix matched above.
        std::string value = line.substr(18);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value;
    }
    return std::string();
}

// result has two meanings: the length without the terminator on success, the size including it on
// failure. For a text of 4 characters, size 5 gives true and 4, while size 4 gives false and 5 and
// leaves the buffer untouched.
bool copyOut(const std::string& text, LPSTR buffer, DWORD size, DWORD& result)
{
    if (text.size() + 1 > size) {
        result = static_cast<DWORD>(text.size() + 1);
        return false;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    result = static_cast<DWORD>(text.size());
    return true;
}

QScreen* primaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                       : nullptr;
}

RECT toRect(const QRect& r)
{
    RECT rc;
    rc.left = r.left();
    rc.top = r.top();
    // RECT's right and bottom are exclusive, while QRect::right() is left + width - 1: a 1920 wide
    // screen at 0 gives 1920 here, not 1919.
    rc.right = r.left() + r.width();
    rc.bottom = r.top() + r.height();
    return rc;
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL)
{
    if (!path || folder != CSIDL_PERSONAL)
        return FALSE;
    const char* homeEnv = std::getenv("HOME");
    const std::string home = homeEnv ? homeEnv : "";
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env)
        candidates.push_back(env);
    if (!home.empty()) {
        // May add an empty string; isOsDirectory drops it in the loop below.
        candidates.push_back(userDirsDocuments(home));
        candidates.push_back(home + "/Documents");
        candidates.push_back(home);
    }
    for (const std::string& c : candidates) {
        if (!isOsDirectory(c))
            continue;
        const std::string inner = platform::fromOsPath(c);
        // The caller's buffer is taken to hold MAX_PATH bytes, terminator included. A longer match
        // fails the call without trying later candidates.
        if (inner.size() >= MAX_PATH)
            return FALSE;
        memcpy(path, inner.c_str(), inner.size() + 1);
        return TRUE;
    }
    return FALSE;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text(name);
    for (char& c : text)
        if (c == '/')
            c = '\\';
    if (text[0] != '\\') {
        char cwd[MAX_PATH];
        const DWORD n = GetCurrentDirectoryA(MAX_PATH, cwd);
        if (n == 0 || n >= MAX_PATH)
            return 0;
        std::string base(cwd, n);
        if (base.empty() || base.back() != '\\')
            base += '\\';
        text = base + text;
    }
    // Noted before splitting, which drops empty parts and with them the final separator.
    const bool trailing = text.back() == '\\';
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\\', i);
        if (j == std::string::npos)
            j = text.size();
        const std::string part = text.substr(i, j - i);
        if (part == "..") {
            // ".." at the root is dropped, so "\..\a" becomes "\a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string full = "\\";
    for (size_t k = 0; k < parts.size(); ++k) {
        full += parts[k];
        if (k + 1 < parts.size() || trailing)
            full += '\\';
    }
    DWORD result = 0;
    // Without a buffer copyOut never runs and result stays 0, so the needed size is worked out
    // here.
    if (!buffer || !copyOut(full, buffer, size, result))
        return buffer ? result : static_cast<DWORD>(full.size() + 1);
    if (filePart) {
        char* last = strrchr(buffer, '\\');
        *filePart = (last && last[1]) ? last + 1 : nullptr;
    }
    return result;
}

DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size)
{
    if (!shortPath || GetFileAttributesA(shortPath) == INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    DWORD result = 0;
    if (!longPath || !copyOut(shortPath, longPath, size, result))
        return static_cast<DWORD>(strlen(shortPath) + 1);
    return result;
}

namespace platform {

int screenLogPixelsY()
{
    QScreen* screen = primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

RECT desktopRect()
{
    QScreen* screen = primaryScreen();
    if (!screen) {
        RECT rc;
        rc.right = 1024;
        rc.bottom = 768;
        return rc;
    }
    return toRect(screen->geometry());
}

bool taskBarRect(RECT& bar)
{
    QScreen* screen = primaryScreen();
    if (!screen)
        return false;
    const QRect all = screen->geometry();
    const QRect avail = screen->availableGeometry();
    // No reserved space, or no usable area to compare with; bar stays untouched whenever false is
    // returned.
    if (avail == all || avail.isEmpty())
        return false;
    // One strip only: the side where the available area stops short.
    QRect strip;
    if (avail.top() > all.top() && avail.width() == all.width())
        strip = QRect(all.left(), all.top(), all.width(), avail.top() - all.top());
    else if (avail.bottom() < all.bottom() && avail.width() == all.width())
        strip = QRect(all.left(), avail.bottom() + 1, all.width(), all.bottom() - avail.bottom());
    else if (avail.left() > all.left() && avail.height() == all.height())
        strip = QRect(all.left(), all.top(), avail.left() - all.left(), all.height());
    else if (avail.right() < all.right() && avail.height() == all.height())
        strip = QRect(avail.right() + 1, all.top(), all.right() - avail.right(), all.height());
    else
        return false;
    bar = toRect(strip);
    return true;
}

bool fontFamilyExists(const char* family)
{
    if (!family || !*family || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QFontDatabase::families().contains(QString::fromStdString(cp932ToUtf8(family)));
}

}  // namespace platform
