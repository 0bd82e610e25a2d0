// The engines' shared byte forms and user-dictionary operations.
#include "egShared.h"

#include "ejeglib.h"
#include "platform/files.h"
#include "userDict.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace ejeg {

// out always starts empty, so a null array and a zero or negative count both give no phrases. The
// bytes are copied with memcpy because arr is a plain char pointer with no promised alignment for
// 16-bit reads.
void readPhrases(const char* arr, std::vector<int16_t>& out)
{
    out.clear();
    if (!arr)
        return;
    int16_t count;
    std::memcpy(&count, arr, 2);
    if (count <= 0)
        return;
    // Capping the count before sizing bounds the copy at 32 phrases of 6 bytes, 192 bytes after
    // the 2-byte count, whatever count the array states.
    count = int16_t(std::min<int>(count, EG_PHRASE_MAX));
    out.resize(size_t(3 * count));
    std::memcpy(out.data(), arr + 2, out.size() * 2);
}

void writePhrases(char* arr, const std::vector<int16_t>& values)
{
    if (!arr)
        return;
    // Dividing by 3 counts whole phrases only, so one or two stray values at the end are not
    // written.
    int16_t count = int16_t(std::min<size_t>(values.size() / 3, EG_PHRASE_MAX));
    std::memcpy(arr, &count, 2);
    // A sentence without phrases has an empty vector, whose data() may be null:
    // memcpy from null is undefined even for no bytes.
    if (count > 0)
        std::memcpy(arr + 2, values.data(), size_t(count) * 6);
}

// The translation phrases of the source phrases, from where the words went.
// Each phrase is cut at its edges (before its first byte, after its last, or
// at its point); an edge goes before the translation of the word that begins
// there or holds it, or after the translation of the word before when only
// phrase ends meet there. The edges stay in source order, however the words
// moved: an edge that the word order would put before an earlier edge is
// moved up to it, so that the markup keeps its order and nesting. Edges fall
// between words, so never inside a character.
std::vector<int16_t> placePhrases(const std::vector<int16_t>& org, const std::vector<Span>& spans, int length)
{
    const int n = int(org.size() / 3);
    struct Edge {
        int at;        // source gap: before this byte
        bool closing;  // after a phrase's last byte
    };
    std::vector<Edge> edges;
    for (int p = 0; p < n; ++p) {
        const int first = org[size_t(3 * p + 1)], last = org[size_t(3 * p + 2)];
        edges.push_back({first, false});
        // A point (last before first) contributes one opening edge and no end; its last byte is
        // derived from its start when the result is filled in.
        if (last >= first)
            edges.push_back({last + 1, true});
    }
    std::map<int, bool> onlyClosing;  // by source gap
    for (const Edge& d : edges) {
        auto [it, fresh] = onlyClosing.try_emplace(d.at, d.closing);
        // A gap counts as closing only while every edge on it closes. With phrases 0-3 and 4-7,
        // gap 4 ends one and begins the other, so it is placed as an opening edge and the two
        // phrases stay adjacent.
        if (!fresh)
            it->second = it->second && d.closing;
    }
    std::map<int, int> target;
    int floor = 0;
    // The map iterates in ascending source position, which the running floor below depends on.
    for (const auto& [at, closing] : onlyClosing) {
        int to = -1;
        if (closing) {
            to = 0;
            // There is no break here: spans are in source order, so the last word beginning before
            // the edge wins, and the edge lands after that word's translation. It stays 0 when no
            // word begins earlier.
            for (const Span& w : spans)
                if (w.srcStart < at)
                    to = w.trsStart + w.trsLen;
        } else if (!spans.empty() && at <= spans.front().srcStart) {
            // Before the first word: at the translation's start, before any
            // word the engine puts ahead of it (an article).
            to = 0;
        } else {
            to = length;
            // The first word ending after the edge either holds it or is the next one to begin. An
            // edge beyond the last word finds none and keeps the translation's length.
            for (const Span& w : spans)
                if (w.srcStart + w.srcLen > at) {
                    to = w.trsStart;
                    break;
                }
        }
        // Example with length 10: source word 0-2 goes to 6-9 and word 4-6 goes to 0-5, each being
        // a phrase. Gap 0 maps to 0 and gap 3 to 10; gap 4 would map to 0 and gap 7 to 6, but both
        // are raised to 10. The first phrase becomes 0-9 and the second a point at 10.
        floor = std::max(floor, std::min(to, length));
        target[at] = floor;
    }
    std::vector<int16_t> out(size_t(3 * n), 0);
    for (int p = 0; p < n; ++p) {
        const int first = org[size_t(3 * p + 1)], last = org[size_t(3 * p + 2)];
        const int start = target[first];
        out[size_t(3 * p)] = org[size_t(3 * p)];
        out[size_t(3 * p + 1)] = int16_t(start);
        // Edges are gaps before a byte, so the last byte is one less than the closing gap. A
        // phrase whose two edges meet comes out as start - 1, the form of a point.
        out[size_t(3 * p + 2)] = int16_t(last >= first ? target[last + 1] - 1 : start - 1);
    }
    return out;
}

int copyText(const std::string& text, long capacity, char* out)
{
    if (!out || capacity <= 0)
        return EG_ERR_ARG;
    // The extra byte is the terminator: a text of 5 bytes needs a capacity of 6.
    if (long(text.size()) + 1 > capacity) {
        out[0] = 0;
        return EG_ERR_SPACE;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

// *length is the capacity on entry and the bytes used on return, end marker and dictionary ids
// included. A non-empty dicts must have at least as many elements as items, since it is indexed by
// the item number.
int writeList(const std::vector<std::string>& items, long* length, char* buf, const std::vector<int>& dicts)
{
    if (!length || !buf || *length <= 0)
        return EG_ERR_ARG;
    long cap = *length, used = 0;
    int n = 0;
    for (const std::string& s : items) {
        // The 2 covers this text's terminator and the empty text that ends the list, so the end
        // marker below always has room. Writing stops at the first text that does not fit, even if
        // a later one would.
        if (used + long(s.size()) + 2 > cap)
            break;
        std::memcpy(buf + used, s.c_str(), s.size() + 1);
        used += long(s.size()) + 1;
        ++n;
    }
    buf[used++] = 0;
    // The ids are written all together or not at all: two digits for each listed item and a
    // terminator, so 3 items need 7 more bytes.
    if (!dicts.empty() && used + 2 * long(n) + 1 <= cap) {
        for (int i = 0; i < n; ++i) {
            // Clamping keeps each id at exactly two digits, so readers can find item i at offset 2
            // * i; id 9 is written as 09.
            const int id = std::clamp(dicts[size_t(i)], 0, 99);
            buf[used++] = char('0' + id / 10);
            buf[used++] = char('0' + id % 10);
        }
        buf[used++] = 0;
    }
    *length = used;
    return n;
}

// The result holds at least one element, even for an empty string, so callers may take element 0
// unchecked. Empty fields are kept: a trailing tab gives an empty last element.
std::vector<std::string> splitTabs(const std::string& s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t tab; (tab = s.find('\t', pos)) != std::string::npos; pos = tab + 1)
        out.push_back(s.substr(pos, tab - pos));
    out.push_back(s.substr(pos));
    return out;
}

int dictKind(const char* path, int direction)
{
    if (!path || !*path)
        return EG_ERR_ARG;
    const std::string os = platform::toOsPath(path);
    UserDict d;
    UserDictError error;
    switch (readUserDict(os, &d, &error)) {
    case UserDictRead::Ok:
        // A negative direction fits either engine; only a known, different direction is refused.
        if (const int of = dictDirection(d); of >= 0 && of != direction)
            return DICT_KIND_REFUSED;
        // The order of the tests decides when several apply: a field dictionary is reported as
        // such even without a description, and a missing description hides the read-only mark.
        return d.field                 ? DICT_KIND_FIELD
               : d.description.empty() ? DICT_KIND_NO_DESC
               : isReadOnlyFile(os)    ? DICT_KIND_USER_READONLY
                                       : DICT_KIND_USER;
    case UserDictRead::Missing: {
        // A user dictionary still to be made: writing its description makes it.
        std::error_code ec;
        // The error_code overload makes a failed check count as no directory instead of throwing.
        return std::filesystem::is_directory(platform::osFolderOf(os), ec) ? int(DICT_KIND_NO_DESC) : int(EG_ERR_DICT);
    }
    case UserDictRead::NotOurs: {
        std::ifstream f(os, std::ios::binary);
        std::string first;
        std::getline(f, first);
        // The first line alone decides: EDICT lines have a space and a slash before the glosses. A
        // file that cannot be opened leaves the line empty and gives DICT_KIND_NONE.
        return first.find(" /") != std::string::npos ? DICT_KIND_BASIC : DICT_KIND_NONE;
    }
    default:
        return DICT_KIND_NONE;  // damaged or unreadable: nothing the engine can open
    }
}

int checkEntryText(const char* text)
{
    if (!text)
        return EG_ERR_ARG;
    const char* t = std::strchr(text, '\t');
    // Both the headword and the translation must be non-empty: "a TAB b" passes, while a leading
    // tab, nothing after the tab or two tabs in a row fail. Passing guarantees setEntry at least
    // two fields.
    return (t && t != text && t[1] && t[1] != '\t') ? 0 : EG_ERR_ARG;
}

int setEntry(ActiveDicts& dicts, const char* text, char* buf, long* length)
{
    if (int r = checkEntryText(text))
        return r;
    const std::vector<std::string> f = splitTabs(text);
    // The part of speech is the third field of the text but the second member of the entry.
    // Without a third field the entry is a noun; a field that is not a number reads as 0,
    // EG_POS_UNKNOWN.
    const UserDictEntry entry{f[0], f.size() > 2 ? std::atoi(f[2].c_str()) : EG_POS_NOUN, f[1]};
    if (entryFault(entry))
        return EG_ERR_ARG;
    ActiveDicts::Dict* d = dicts.writable();
    if (!d)
        return EG_ERR_NO_WRITABLE_DICT;
    // The change is made on a copy, and the dictionary in the list is only exchanged through
    // replace, whose error goes back to the caller.
    UserDict changed = d->data;
    changed.set(entry);
    if (int r = dicts.replace(d, std::move(changed)))
        return r;
    const std::string key = lowerAscii(entry.headword);
    // The headword is handed back in lower case, and only if the caller gave a buffer. The entry
    // is already stored here, so EG_ERR_SPACE concerns this copy alone.
    if (buf && length && *length > 0)
        return copyText(key, *length, buf) == 0 ? (*length = long(key.size()) + 1, 0) : EG_ERR_SPACE;
    return 0;
}

int deleteEntry(ActiveDicts& dicts, const char* text)
{
    if (!text)
        return EG_ERR_ARG;
    // Only the text before the first tab counts, so a bare headword and a full entry line both
    // work.
    const std::string head = splitTabs(text)[0];
    ActiveDicts::Dict* d = dicts.writable();
    if (!d)
        return EG_ERR_NO_WRITABLE_DICT;
    UserDict changed = d->data;
    if (!changed.remove(head))
        return EG_ERR_RANGE;
    return dicts.replace(d, std::move(changed));
}

int getEntry(const ActiveDicts& dicts, const char* text, long* length, char* buf)
{
    if (!text)
        return EG_ERR_ARG;
    const std::string key = lowerAscii(text);
    const std::vector<Candidate> found = dicts.lookup(key);
    if (found.empty())
        return EG_ERR_NO_EQUIV;
    // Only the first candidate found is returned, in the same tab-separated form that setEntry
    // takes.
    const std::string line = key + "\t" + found[0].text + "\t" + std::to_string(found[0].pos);
    if (!length || copyText(line, *length, buf))
        return EG_ERR_SPACE;
    *length = long(line.size()) + 1;
    return 0;
}

int setDescription(ActiveDicts& dicts, const char* file, const char* desc)
{
    if (!file || !*file || !desc)
        return EG_ERR_ARG;
    const std::string os = platform::toOsPath(file);
    UserDict d;
    UserDictError error;
    switch (readUserDict(os, &d, &error)) {
    case UserDictRead::Ok:
    case UserDictRead::Missing:
        break;
    case UserDictRead::NotOurs:
        return EG_ERR_DICT;
    default:
        // Stopping here and for foreign files keeps the write below from overwriting a file whose
        // contents were not read. A missing file goes on with an empty dictionary.
        return EG_ERR_DICT_DAMAGED;
    }
    d.description = desc;
    if (int r = writeUserDict(os, d))
        return r;
    // The open list learns the new description only after the file has been written.
    dicts.describe(os, desc);
    return 0;
}

int getDescription(const char* file, long size, char* buf)
{
    if (!file)
        return EG_ERR_ARG;
    UserDict d;
    UserDictError error;
    switch (readUserDict(platform::toOsPath(file), &d, &error)) {
    case UserDictRead::Ok:
        return copyText(d.description, size, buf);
    case UserDictRead::NotOurs:
        return copyText(std::string(), size, buf);  // EDICT and other files carry none
    case UserDictRead::Missing:
        return EG_ERR_DICT;
    default:
        return EG_ERR_DICT_DAMAGED;
    }
}

bool loadEdict(EdictIndex& dict)
{
    const char* path = std::getenv("QUILLON_EDICT");
    // An environment variable that is set but empty counts as unset.
    return dict.load(path && *path ? path : "/usr/share/edict/edict");
}

int tokenDelayFromEnv()
{
    const char* delay = std::getenv("QUILLON_EJEG_TOKEN_DELAY_MS");
    // Negative values and text that is not a number both give no delay.
    return delay ? std::max(0, std::atoi(delay)) : 0;
}

int pollAbort(EG_ABORT_CALLBACK callback, int delayMs)
{
    int waited = 0;
    // The callback is asked at least once, even with no delay, and once more after the last sleep.
    // A delay of 25 sleeps 10, 10 and 5 ms and asks four times.
    do {
        if (callback) {
            const int a = callback();
            if (a == 1)
                return EG_ERR_TIMEOUT;
            if (a == 2)
                return EG_ERR_STOPPED;
        }
        if (waited >= delayMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, delayMs - waited)));
        waited += 10;
    } while (true);
    return 0;
}

void resetDicts(ActiveDicts& dicts, const std::string& home, const char* learnFile)
{
    // Without a home the path passed on is empty, rather than a file name at the root.
    dicts.reset(home.empty() ? std::string() : platform::toOsPath(home) + "/" + learnFile);
}

int openDictList(ActiveDicts& dicts, const std::string& home, const char* learnFile, int count,
                 const EG_DICT_T* records)
{
    if (count < 0 || (count > 0 && !records))
        return EG_ERR_ARG;
    // No list at all: the dictionaries the engine has before any list (a server
    // sends this for a client that never sent one of its own).
    if (count == 0) {
        resetDicts(dicts, home, learnFile);
        return 0;
    }
    return dicts.open(count, records);
}

std::vector<Candidate> orderCandidates(const Candidate* rule, const ActiveDicts& dicts, const std::string& key,
                                       std::vector<Candidate> basic, bool useLearnt)
{
    std::vector<Candidate> c;
    if (rule)
        c.push_back(*rule);
    // The first occurrence of a text wins and keeps its own part of speech and dictionary id;
    // later duplicates are dropped whole.
    auto add = [&](const Candidate& d) {
        if (std::none_of(c.begin(), c.end(), [&](const Candidate& x) { return x.text == d.text; }))
            c.push_back(d);
    };
    for (const Candidate& u : dicts.lookup(key))
        add(u);
    for (Candidate& d : basic) {
        d.dict = dicts.basicCode();
        add(d);
    }
    if (const std::string l = useLearnt ? dicts.learnt(key) : std::string(); !l.empty()) {
        // A learnt text only reorders: if none of the candidates gathered above has it, it is
        // ignored.
        auto it = std::find_if(c.begin(), c.end(), [&](const Candidate& x) { return x.text == l; });
        if (it != c.end()) {
            it->dict = dicts.learningCode();  // the choice comes from the learning dictionary now
            // Rotating moves the choice to the front, ahead even of the rule's candidate, and
            // keeps the others in order: A B C with C learnt becomes C A B.
            std::rotate(c.begin(), it, it + 1);
        }
    }
    return c;
}

int writeCandidates(const std::vector<Candidate>& cands, long* length, char* buf)
{
    std::vector<std::string> items;
    std::vector<int> dicts;
    for (const Candidate& c : cands) {
        items.push_back(c.text);
        dicts.push_back(c.dict);
    }
    return writeList(items, length, buf, dicts);
}

namespace {
// The first candidate of each part of speech, in order.
std::vector<size_t> firstOfEachPos(const std::vector<Candidate>& cands, const std::function<int(int)>& posOf)
{
    std::vector<int> seen;
    std::vector<size_t> firsts;
    for (size_t i = 0; i < cands.size(); ++i) {
        // Codes are compared after mapping, so two different codes that posOf maps to one value
        // share a single place.
        const int pos = posOf(cands[i].pos);
        if (std::find(seen.begin(), seen.end(), pos) != seen.end())
            continue;
        seen.push_back(pos);
        firsts.push_back(i);
    }
    return firsts;
}
}  // namespace

int writePosList(const std::vector<Candidate>& cands, const std::function<int(int)>& posOf,
                 const std::function<std::string(int)>& nameOf, long* length, char* buf)
{
    std::vector<std::string> items;
    std::vector<int> dicts;
    for (size_t i : firstOfEachPos(cands, posOf)) {
        items.push_back(nameOf(posOf(cands[i].pos)));
        dicts.push_back(cands[i].dict);
    }
    return writeList(items, length, buf, dicts);
}

int posChoice(const std::vector<Candidate>& cands, long posNo, const std::function<int(int)>& posOf)
{
    // Using the same helper as writePosList keeps the numbering equal to the list shown. The
    // result is an index into cands: with mapped codes 1, 1, 2, posNo 1 gives candidate 2.
    const std::vector<size_t> firsts = firstOfEachPos(cands, posOf);
    return posNo >= 0 && posNo < long(firsts.size()) ? int(firsts[size_t(posNo)]) : -1;
}

// Texts found in both sources are listed twice, and no dictionary ids are appended. Any other
// dictSys selects nothing and ends in EG_ERR_NO_EQUIV.
int referList(const ActiveDicts& dicts, const std::string& key, const std::function<std::vector<Candidate>()>& basic,
              long dictSys, long* length, char* buf)
{
    std::vector<std::string> items;
    if (dictSys == 0 || dictSys == 2)
        for (const Candidate& c : dicts.lookup(key))
            items.push_back(c.text);
    if (dictSys == 0 || dictSys == 1)
        for (const Candidate& c : basic())
            items.push_back(c.text);
    if (items.empty())
        return EG_ERR_NO_EQUIV;
    return writeList(items, length, buf);
}

int dictInfo(const EdictIndex& dict, const ActiveDicts& dicts, long* systemCount, long* userCount)
{
    if (!systemCount || !userCount)
        return EG_ERR_ARG;
    *systemCount = long(dict.entryCount());
    *userCount = long(dicts.entryCount());
    return 0;
}

int writeSolutions(const std::vector<std::string>& solutions, long* length, char* out)
{
    long used = 0;
    int n = 0;
    for (const std::string& sol : solutions) {
        // Unlike writeList, no empty text closes the output, so only the solution's own terminator
        // is counted; readers need the returned count or *length.
        if (used + long(sol.size()) + 1 > *length)
            break;
        std::memcpy(out + used, sol.c_str(), sol.size() + 1);
        used += long(sol.size()) + 1;
        ++n;
    }
    *length = used;
    return n;
}

bool equivHit(long which, long start, int srcStart, int srcLen, int trsStart, int trsLen)
{
    // Ranges are half-open: a word at 4 of length 3 covers 4 to 6, and a word of length 0 covers
    // nothing.
    return which == 0 ? (start >= srcStart && start < srcStart + srcLen)
                      : (start >= trsStart && start < trsStart + trsLen);
}

void writeEquiv(char* buf, int srcStart, int srcLen, int trsStart, int trsLen)
{
    EG_TRAN_EQUIV_T rec{};
    rec.nSrc = 1;
    rec.nTrs = 1;
    // With one source range, the translation range follows directly at index 1. The other eight
    // stay zero, but all 44 bytes are copied, so buf must have room for them.
    rec.range[0] = {uint16_t(srcStart), uint16_t(srcLen)};
    rec.range[1] = {uint16_t(trsStart), uint16_t(trsLen)};
    std::memcpy(buf, &rec, sizeof rec);
}

void copyWord(const char* word, int len, char* buf)
{
    // One byte is kept for the terminator, so buf never needs more than EG_WORD_MAX bytes.
    const size_t n = std::min<size_t>(size_t(len), EG_WORD_MAX - 1);
    std::memcpy(buf, word, n);
    buf[n] = 0;
}

}  // namespace ejeg
