// Loading of the message catalog "mrmsg.txt" and the shared text helpers.
#include "msgCatalog.h"

#include "platform/codepage.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <fstream>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace mrmsg {
namespace {

constexpr const char* kCatalogName = "mrmsg.txt";

// The mutex guards every field. While loaded is false the next lookup reads the file again; the
// two maps share one set of numbers, a question text being a variant of the plain text.
struct Catalog {
    std::mutex mutex;
    bool loaded = false;
    std::string chosen;  // set by setCatalogFile
    std::string file;    // the file actually read
    std::map<int, std::string> texts;
    std::map<int, std::string> questions;
};

Catalog& catalog()
{
    // Built on first use under the language's own locking, so a lookup works even during the
    // start-up of other static objects.
    static Catalog c;
    return c;
}

bool isReadable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::string programFolder()
{
    // readlink adds no terminator, so the string is cut to the returned length. The slash stays on
    // the result: "/opt/q/bin/app" gives "/opt/q/bin/".
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    std::string exe(buf.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string findCatalog()
{
    // The order is the priority, since the first readable entry wins. With QUILLON_DATA_DIR set to
    // "/srv/q" the tries after the program's folder are "/srv/q/mrmsg.txt" and
    // "/srv/q/bin/mrmsg.txt".
    std::vector<std::string> candidates;
    const std::string folder = programFolder();
    if (!folder.empty())
        candidates.push_back(folder + kCatalogName);
    if (const char* dataDir = std::getenv("QUILLON_DATA_DIR"); dataDir && *dataDir) {
        std::string d(dataDir);
        if (d.back() != '/')
            d += '/';
        candidates.push_back(d + kCatalogName);
        candidates.push_back(d + "bin/" + kCatalogName);
    }
#ifdef QUILLON_MRMSG_CATALOG
    candidates.push_back(QUILLON_MRMSG_CATALOG);
#endif
    for (const auto& c : candidates)
        if (isReadable(c))
            return c;
    return {};
}

std::string unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash, so "\d" stays two characters.
        default: out += '\\'; out += text[i]; break;
        }
    }
    return out;
}

// Called with the mutex held.
void loadLocked(Catalog& c)
{
    if (c.loaded)
        return;
    // Set before the read, so that a missing file is not searched for at each lookup;
    // setCatalogFile is what clears it.
    c.loaded = true;
    c.texts.clear();
    c.questions.clear();
    // A chosen file that cannot be opened leaves the catalog empty; there is no fall back to the
    // search.
    c.file = c.chosen.empty() ? findCatalog() : c.chosen;
    std::ifstream in(c.file, std::ios::binary);
    if (!in) {
        c.file.clear();
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        int number = 0;
        bool question = false;
        std::string text;
        if (parseCatalogLine(line, number, question, text))  // the first line of a number wins
            (question ? c.questions : c.texts).emplace(number, platform::utf8ToCp932(text));
    }
}

// Whether every conversion's width and precision are digits no larger than kMaxFieldWidth.
bool fieldWidthsCapped(const std::string& text)
{
    // After the flags, the width and the precision, i rests on the next character and the loop
    // steps over it. In "%0999999999d" the 0 is a flag, then the value grows 9, 99, 999 and is
    // refused there, long before it could overflow.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (++i < text.size() && text[i] == '%')
            continue;
        while (i < text.size() && std::string_view("-+ #0").find(text[i]) != std::string_view::npos)
            ++i;
        for (int part = 0; part < 2; ++part) {  // the width, then the precision after a '.'
            if (part == 1) {
                if (i >= text.size() || text[i] != '.')
                    break;
                ++i;
            }
            // A "*" takes its number from an argument, which cannot be checked here.
            if (i < text.size() && text[i] == '*')
                return false;
            long value = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
                if ((value = value * 10 + (text[i] - '0')) > kMaxFieldWidth)
                    return false;
        }
    }
    return true;
}

}  // namespace

bool parseCatalogLine(const std::string& raw, int& number, bool& question, std::string& text)
{
    std::string line = raw;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The mark at the start of a UTF-8 file would otherwise stand before the first number and make
    // that line fail the digit test.
    if (line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
        static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF)
        line.erase(0, 3);
    const size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string::npos)
        return false;
    // For "12q" and a tab, tab is 3, line[2] is 'q' and two digits remain, giving the question
    // text of 12. The test above keeps tab - 1 in range.
    question = line[tab - 1] == 'q';
    const size_t digits = question ? tab - 1 : tab;
    // Nine digits reach 999999999 at most, which fits an int.
    if (digits == 0 || digits > 9)
        return false;
    long value = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        value = value * 10 + (line[i] - '0');
    }
    number = static_cast<int>(value);
    text = unescape(line.substr(tab + 1));
    // The output arguments are already filled when this refuses a text, so callers may use them
    // only after true.
    return fieldWidthsCapped(text);
}

std::optional<std::string> catalogText(int number, bool question)
{
    Catalog& c = catalog();
    std::lock_guard<std::mutex> lock(c.mutex);
    loadLocked(c);
    // A number without a question text falls through to its plain text.
    if (question) {
        if (const auto q = c.questions.find(number); q != c.questions.end())
            return q->second;
    }
    const auto it = c.texts.find(number);
    if (it == c.texts.end())
        return std::nullopt;
    return it->second;
}

void setCatalogFile(const std::string& osPath)
{
    Catalog& c = catalog();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.chosen = osPath;
    // Nothing is read here; the next lookup loads the file, even when the path is unchanged.
    c.loaded = false;
}

std::string catalogFile()
{
    Catalog& c = catalog();
    std::lock_guard<std::mutex> lock(c.mutex);
    loadLocked(c);
    return c.file;
}

std::string formatV(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    // The first pass uses up the copy, leaving args untouched for the second pass over a long
    // text.
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    // n leaves out the terminator: 511 characters fit the buffer, 512 need the second pass.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// A null format has no conversions and gives true.
bool takesAtMostOneInt(const char* format)
{
    int conversions = 0;
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::string_view("-+ #0").find(*p) != std::string_view::npos)
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        // Length modifiers, precisions and "*" end up here too, so "%ld" and "%.2d" are refused.
        // So is a "%" at the very end, which returns before the loop could step past the
        // terminator.
        if (!*p || std::string_view("diuxXoc").find(*p) == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions <= 1;
}

}  // namespace mrmsg
