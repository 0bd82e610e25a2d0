// The user-dictionary file: the strict reader, the writer and the atomic save.
#include "userDict.h"

#include "ejeglib.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <libgen.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ejeg {


// The key is not lowered here: callers pass it through lowerAscii first, or a capital letter finds
// nothing. The candidates are copies and outlast later changes to the dictionary.
std::vector<Candidate> UserDict::lookup(const std::string& key) const
{
    std::vector<Candidate> out;
    if (auto it = m_index.find(key); it != m_index.end())
        for (size_t i : it->second)
            out.push_back({m_entries[i].translation, m_entries[i].pos});
    return out;
}

// Unlike lookup, this returns pointers into m_entries. They hold only until the next set or
// remove, either of which may move or replace the entries.
std::vector<const UserDictEntry*> UserDict::find(const std::string& key) const
{
    std::vector<const UserDictEntry*> out;
    if (auto it = m_index.find(key); it != m_index.end())
        for (size_t i : it->second)
            out.push_back(&m_entries[i]);
    return out;
}

// Keeps at most one entry per lower-case headword and part of speech. Setting "Pen" and then "pen"
// with the same pos leaves one entry, spelt "pen", at the first one's position.
void UserDict::set(const UserDictEntry& entry)
{
    std::vector<size_t>& at = m_index[lowerAscii(entry.headword)];
    for (size_t i : at)
        if (m_entries[i].pos == entry.pos) {
            // The index needs no change, because the old and the new headword have the same
            // lower-case key.
            m_entries[i] = entry;
            return;
        }
    // The size before push_back is the position the new entry will get, so the index must be
    // extended first.
    at.push_back(m_entries.size());
    m_entries.push_back(entry);
}

// Removes the headword under all its parts of speech, ignoring ASCII case.
bool UserDict::remove(const std::string& headword)
{
    auto it = m_index.find(lowerAscii(headword));
    if (it == m_index.end())
        return false;
    const std::vector<size_t> gone = it->second;
    std::vector<UserDictEntry> kept;
    // The rest keep their order but move down: without position 1 of three entries, the third
    // moves from 2 to 1. The old index is wrong from then on, hence the reindex below.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (std::find(gone.begin(), gone.end(), i) == gone.end())
            kept.push_back(std::move(m_entries[i]));
    m_entries = std::move(kept);
    reindex();
    return true;
}

// Walks the entries in ascending order, so the positions under each key stay in file order, as
// lookup and find promise.
void UserDict::reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index[lowerAscii(m_entries[i].headword)].push_back(i);
}

namespace {

// Bytes 0xa0 to 0xdf are left out: half-width katakana lie there and take a single byte.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }
// No trail byte can equal a TAB or a line end, which lets parseUserDict split lines and fields
// bytewise without cutting a character.
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xfc && c != 0x7f; }

// A field holds whole CP932 characters and no control character.
const char* fieldFault(std::string_view f)
{
    for (size_t i = 0; i < f.size(); ++i) {
        const auto c = static_cast<unsigned char>(f[i]);
        // TAB, CR and LF fall under this too, so an accepted field can never break the line
        // format.
        if (c < 0x20 || c == 0x7f)
            return "control character";
        if (isLeadByte(c)) {
            if (i + 1 >= f.size() || !isTrailByte(static_cast<unsigned char>(f[i + 1])))
                return "broken double-byte character";
            ++i;
        }
    }
    return nullptr;
}

}  // namespace

// Lowers ASCII capitals only, as the index keys need. In 0x83 0x41 the second byte equals "A";
// lowering it would turn the character into another one, 0x83 0x61.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(out[i])))
            ++i;  // a trail byte may look like a capital letter
        else if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char(out[i] - 'A' + 'a');
    }
    return out;
}

// The reader applies this to each parsed line, so a caller that checks an entry first knows its
// line will be accepted. The result is a string literal and need not be freed.
const char* entryFault(const UserDictEntry& e)
{
    if (e.headword.empty() || e.translation.empty())
        return "empty headword or translation";
    if (e.pos < 0 || e.pos >= EG_POS_COUNT)
        return "unknown part of speech";
    if (const char* f = fieldFault(e.headword))
        return f;
    return fieldFault(e.translation);
}

namespace {

// Returns false in every case so that a parser can report and leave in one statement; error may be
// null.
bool fail(UserDictError* error, int line, const char* reason)
{
    if (error)
        *error = {line, reason};
    return false;
}

UserDictRead failRead(UserDictError* error, int line, const char* reason, UserDictRead how)
{
    fail(error, line, reason);
    return how;
}

}  // namespace

// Everything is collected in a local dictionary and moved to *out at the very end, which is what
// keeps *out unchanged on a fault. When two lines share headword and part of speech, the later one
// wins, through set.
bool parseUserDict(std::string_view text, UserDict* out, UserDictError* error)
{
    UserDict dict;
    int lineNo = 0;
    size_t pos = 0;
    bool header = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its LF. A blank line is not skipped: it fails as an entry without
        // three fields.
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNo;
        // One CR is dropped; a second one stays in the field and is refused as a control
        // character.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (header) {
            header = false;
            if (!line.starts_with(kUserDictMark))
                return fail(error, lineNo, "not a user dictionary");
            std::string_view rest = line.substr(kUserDictMark.size());
            // A first line that begins with the mark but goes on with another digit is a different
            // version, not a description.
            if (!rest.empty() && rest[0] != '\t')
                return fail(error, lineNo, "unknown format version");
            if (!rest.empty())
                rest.remove_prefix(1);
            // The description ends at the second TAB. All that follows must be exactly "field", so
            // a further TAB is refused as well.
            if (const size_t tab = rest.find('\t'); tab != std::string_view::npos) {
                if (rest.substr(tab + 1) != "field")
                    return fail(error, lineNo, "unknown dictionary kind");
                dict.field = true;
                rest = rest.substr(0, tab);
            }
            if (const char* f = fieldFault(rest))
                return fail(error, lineNo, f);
            dict.description = rest;
            continue;
        }
        const size_t t1 = line.find('\t');
        // A missing first TAB is passed on as npos, so the one test below catches lines with no
        // TAB and with one.
        const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos)
            return fail(error, lineNo, "an entry needs exactly three fields");
        const std::string_view posText = line.substr(t1 + 1, t2 - t1 - 1);
        // One or two digits only: signs and blanks are refused and atoi cannot overflow. "1" and
        // "01" both give 1; the upper bound is checked by entryFault.
        if (posText.empty() || posText.size() > 2 || posText.find_first_not_of("0123456789") != std::string_view::npos)
            return fail(error, lineNo, "unknown part of speech");
        const UserDictEntry entry{std::string(line.substr(0, t1)), std::atoi(std::string(posText).c_str()),
                                  std::string(line.substr(t2 + 1))};
        if (const char* f = entryFault(entry))
            return fail(error, lineNo, f);
        dict.set(entry);
    }
    // Still true only when the text had no bytes at all. A file with nothing but its first line is
    // a valid dictionary without entries.
    if (header)
        return fail(error, 0, "empty file");
    *out = std::move(dict);
    return true;
}

// The counterpart of parseUserDict. Nothing is escaped, so a TAB or line end inside a field would
// give a different file; writeUserDict therefore parses the result before saving.
std::string formatUserDict(const UserDict& dict)
{
    std::string s(kUserDictMark);
    // A field dictionary without a description still gets this TAB, because the reader expects
    // "field" after the second one.
    if (!dict.description.empty() || dict.field)
        s += '\t' + dict.description;
    if (dict.field)
        s += "\tfield";
    s += '\n';
    for (const UserDictEntry& e : dict.entries())
        s += e.headword + '\t' + std::to_string(e.pos) + '\t' + e.translation + '\n';
    return s;
}

bool fileExists(const std::string& osPath)
{
    struct stat st;
    return ::stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks at the owner's permission bit and not at what this process may do, since a privileged
// process could write anyway. A missing file is not read-only and may be created.
bool isReadOnlyFile(const std::string& osPath)
{
    struct stat st;
    return ::stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

UserDictRead readUserDict(const std::string& osPath, UserDict* out, UserDictError* error)
{
    struct stat st;
    if (::stat(osPath.c_str(), &st) != 0)
        return failRead(error, 0, "no such file", UserDictRead::Missing);
    if (!S_ISREG(st.st_mode))
        return failRead(error, 0, "not a file", UserDictRead::Unreadable);
    std::ifstream f(osPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    // A failed open also ends here, as it leaves the stream neither good nor at its end.
    if (!f.good() && !f.eof())
        return failRead(error, 0, "read error", UserDictRead::Unreadable);
    const std::string text = bytes.str();
    // Without the mark the file is NotOurs; with the mark but a later fault it is Damaged. An
    // empty file goes on to the parser and comes back as Damaged.
    if (!text.empty() && !text.starts_with(kUserDictMark))
        return failRead(error, 1, "not a user dictionary", UserDictRead::NotOurs);
    return parseUserDict(text, out, error) ? UserDictRead::Ok : UserDictRead::Damaged;
}

int writeUserDict(const std::string& osPath, const UserDict& dict)
{
    if (isReadOnlyFile(osPath))
        return EG_ERR_DICT_READONLY;
    struct stat st;
    // The replacement takes over the permission bits of the old file, subject to the process's
    // umask; a new file starts from 0644.
    const mode_t mode = ::stat(osPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const std::string tmp = osPath + ".tmp" + std::to_string(::getpid());
    const std::string bytes = formatUserDict(dict);
    // Never write what the reader would refuse (a description with a line end, say).
    UserDict check;
    // This comes before anything on disk is touched, so a refused dictionary leaves the old file
    // and no temporary one.
    if (!parseUserDict(bytes, &check, nullptr))
        return EG_ERR_ARG;
    ::unlink(tmp.c_str());  // a leftover of a process with our pid that died mid-write
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return EG_ERR_DICT_WRITE;
    size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from done. An interrupted call is
    // repeated; any other failure leaves done short and is noticed below.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    // The order matters: close runs in every case, and rename only when the closing and all the
    // writing succeeded. Until then the old file is untouched.
    if (::close(fd) != 0 || !written || ::rename(tmp.c_str(), osPath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return EG_ERR_DICT_WRITE;
    }
    // The rename itself lasts only once the folder is on disk.
    std::string folder = osPath;
    // dirname may change the string it is given, hence the copy. A failure here is not reported,
    // because the new file is already in place.
    if (const int dfd = ::open(::dirname(folder.data()), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

}  // namespace ejeg

namespace ejeg {

// Sorting brings equal keys together for unique. "Pen" and "pen" with different parts of speech
// plus "dog" give 2 headwords and 3 translations.
UserDictCounts countUserDict(const UserDict& dict)
{
    UserDictCounts counts;
    std::vector<std::string> keys;
    keys.reserve(dict.entries().size());
    for (const UserDictEntry& e : dict.entries())
        keys.push_back(lowerAscii(e.headword));
    std::sort(keys.begin(), keys.end());
    counts.headwords = int(std::unique(keys.begin(), keys.end()) - keys.begin());
    counts.translations = int(dict.entries().size());
    return counts;
}

bool holdsJapaneseLetters(std::string_view t)
{
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        // The half-width punctuation from 0xa1 to 0xa5 is left out on purpose.
        if (c >= 0xa6 && c <= 0xdf)
            return true;  // half-width kana
        if (!isLeadByte(c) || i + 1 >= t.size())
            continue;
        // Taking the trail byte here keeps it from being judged as a character of its own in the
        // next round.
        const auto d = static_cast<unsigned char>(t[++i]);
        // Below 0x9f the 0x82 row holds full-width digits and Latin letters; above 0x96 the 0x83
        // row holds Greek.
        if ((c == 0x82 && d >= 0x9f) || (c == 0x83 && d <= 0x96))
            return true;  // hiragana, katakana
        // Rows 0x88 and 0xfa are mixed: kanji begin at trail byte 0x9f in the first and at 0x5c in
        // the second, so only those two need the trail byte.
        if ((c >= 0x88 && c <= 0x9f && (c > 0x88 || d >= 0x9f)) || (c >= 0xe0 && c <= 0xea) || c == 0xed || c == 0xee
            || (c >= 0xfa && c <= 0xfc && (c > 0xfa || d >= 0x5c)))
            return true;  // kanji of both levels and of the extensions
    }
    return false;
}

// A majority vote over the entries. One with Japanese letters on both sides or on neither counts
// for no direction, so a few odd entries do not decide.
int dictDirection(const UserDict& dict)
{
    int ej = 0, je = 0;
    for (const UserDictEntry& e : dict.entries()) {
        const bool head = holdsJapaneseLetters(e.headword), trs = holdsJapaneseLetters(e.translation);
        ej += !head && trs;
        je += head && !trs;
    }
    return ej > je ? 0 : je > ej ? 1 : -1;
}

}  // namespace ejeg
