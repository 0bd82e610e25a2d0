/*
 * Stores, loads and queries a sorted table from lower-case words to bit masks, and uses it to
 * choose which candidate dictionaries suit a set of sentences. Two loaded tables, one per
 * language, live in file-level globals: Open fills one, Slot hands out its address, and CloseAll
 * or a failed Open empties it. Score needs an open table; it finds each candidate's bit through
 * Lookup, lets countSentence add the hits of each sentence and passes the totals to dicSelChoose.
 */
#include "dicSelIndex.h"

#include "platform/files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>

namespace {

constexpr char kMagic[6] = {'P', 'A', 'I', 'D', 'X', 0};
// Offset of the key table, written at byte 8 of the header. Load takes the position from there and
// not from this constant.
constexpr uint32_t kRoot = 1024;
constexpr uint8_t kKeyMode = 0x43;

// Stored key bytes are turned by position so that the file is no plain word
// list; the same turn undoes itself.
std::string turn(std::string_view key)
{
    // The added value wraps at 256, so successive bytes meet 0xA7, 0xC6, 0xE5, 0x04 and so on:
    // "ab" (61 62) is stored as C6 A4.
    std::string out(key);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(uint8_t(out[i]) ^ uint8_t(0xA7 + 31 * i));
    return out;
}

// Low byte first whatever the host's own order, which is how Load puts the bytes together again.
void put32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string* out, uint32_t v)
{
    out->push_back(char(v & 0xFF));
    out->push_back(char((v >> 8) & 0xFF));
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

CdicSelIndex g_english, g_japanese;
bool g_open[2] = {false, false};

}  // namespace

bool CdicSelIndex::Write(const std::string& path, const std::vector<std::pair<std::string, uint32_t>>& postings)
{
    // The map gives the keys in ascending byte order, which Load insists on and find needs for its
    // binary search.
    std::map<std::string, std::vector<uint32_t>> keys;
    for (const auto& [key, mask] : postings) {
        // Keys are cut and lowered just as Lookup treats its search key. Keys that become equal
        // this way share one list of masks.
        std::vector<uint32_t>& list = keys[lowerAscii(key.substr(0, MAX_KEY))];
        if (std::find(list.begin(), list.end(), mask) == list.end())
            list.push_back(mask);
    }
    std::string out(kRoot, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    out[8] = char(kRoot & 0xFF);
    out[9] = char((kRoot >> 8) & 0xFF);
    out[84] = char(kKeyMode);
    put32(&out, uint32_t(keys.size()));
    for (const auto& [key, list] : keys) {
        // One record is length, turned key, mask count, masks, then zeros up to a multiple of 4.
        // "cat" with one mask takes 2 + 3 + 2 + 4 = 11 bytes and one of padding.
        put16(&out, uint32_t(key.size()));
        out += turn(key);
        put16(&out, uint32_t(list.size()));
        for (uint32_t mask : list)
            put32(&out, mask);
        while (out.size() % 4)
            out.push_back('\0');
    }
    // The index is written beside its target and renamed only once the inner block has closed it,
    // so a failed write leaves an existing index as it was.
    const std::string temp = path + ".tmp";
    {
        std::ofstream file(platform::toOsPath(temp), std::ios::binary | std::ios::trunc);
        if (!file.write(out.data(), std::streamsize(out.size())))
            return false;
    }
    return std::rename(platform::toOsPath(temp).c_str(), platform::toOsPath(path).c_str()) == 0;
}

bool CdicSelIndex::Load(const std::string& path)
{
    std::ifstream file(platform::toOsPath(path), std::ios::binary);
    if (!file)
        return false;
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < kRoot + 4 || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0 || data[6] != 0)
        return false;
    size_t at = 0;
    // Reads a little-endian number at the current position and moves past it; false, with the
    // position kept, when the data ends first.
    const auto get = [&](int bytes, uint32_t* v) {
        if (at + size_t(bytes) > data.size())
            return false;
        *v = 0;
        for (int i = 0; i < bytes; ++i)
            *v |= uint32_t(uint8_t(data[at + size_t(i)])) << (8 * i);
        at += size_t(bytes);
        return true;
    };
    uint32_t root = 0, count = 0;
    at = 8;
    if (!get(4, &root) || root < 116 || root > data.size())
        return false;
    at = root;
    if (!get(4, &count))
        return false;
    std::vector<Key> keys;
    // A record takes at least 8 bytes (two lengths and one mask), so the file's size bounds the
    // reservation and a wrong count cannot ask for huge memory.
    keys.reserve(std::min<size_t>(count, data.size() / 8));
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t length = 0, postings = 0;
        if (!get(2, &length) || length > MAX_KEY || at + length > data.size())
            return false;
        Key key;
        key.text = turn(std::string_view(data).substr(at, length));
        at += length;
        if (!get(2, &postings) || postings == 0)
            return false;
        for (uint32_t p = 0; p < postings; ++p) {
            uint32_t mask = 0;
            if (!get(4, &mask))
                return false;
            key.postings.push_back(mask);
        }
        // May step past the end after the last record; a further get then fails on its bounds
        // check.
        at = (at + 3) & ~size_t(3);
        // Strictly ascending order also rules out duplicate keys.
        if (!keys.empty() && !(keys.back().text < key.text))
            return false;
        keys.push_back(std::move(key));
    }
    // Taken over only after every record has passed, which keeps the object unchanged on each
    // failing path.
    m_keys = std::move(keys);
    return true;
}

CdicSelIndex* CdicSelIndex::Slot(char language)
{
    if (language == 'E')
        return g_open[0] ? &g_english : nullptr;
    if (language == 'J')
        return g_open[1] ? &g_japanese : nullptr;
    return nullptr;
}

bool CdicSelIndex::Open(const std::string& dataFolder, char language)
{
    if (language != 'E' && language != 'J')
        return false;
    const int slot = language == 'E' ? 0 : 1;
    CdicSelIndex& index = slot ? g_japanese : g_english;
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    // Loaded into a fresh object, so that a failed Open leaves the slot empty and closed instead
    // of still answering from the former index.
    CdicSelIndex fresh;
    g_open[slot] = fresh.Load(folder + (slot ? "data/jdsdb.idp" : "data/edsdb.idp"));
    index = g_open[slot] ? std::move(fresh) : CdicSelIndex();
    return g_open[slot];
}

void CdicSelIndex::CloseAll()
{
    g_english = CdicSelIndex();
    g_japanese = CdicSelIndex();
    g_open[0] = g_open[1] = false;
}

const CdicSelIndex::Key* CdicSelIndex::find(const std::string& key) const
{
    // Compares exact bytes, so the caller must pass the key already in its stored, lower-case
    // form.
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                               [](const Key& k, const std::string& text) { return k.text < text; });
    return it != m_keys.end() && it->text == key ? &*it : nullptr;
}

int64_t CdicSelIndex::Lookup(const std::string& searchKey, Cursor* cursor, bool exact) const
{
    // The first call collects all results and later ones only step through them, ignoring
    // searchKey and exact. A new search therefore needs a new Cursor.
    if (!cursor->started) {
        cursor->started = true;
        const std::string key = lowerAscii(searchKey.substr(0, MAX_KEY));
        // An exact search runs this once with the full length. A prefix search goes from one byte
        // upwards, so shorter keys come first.
        for (size_t length = exact ? key.size() : 1; length <= key.size(); ++length)
            if (const Key* found = find(key.substr(0, length)))
                for (uint32_t p : found->postings)
                    cursor->queue.emplace_back(p, int(length));
    }
    if (cursor->next >= cursor->queue.size())
        return -1;
    // Returned as 64 bits, so that a mask with all 32 bits set stays distinct from the -1 of an
    // ended search.
    const auto& [posting, length] = cursor->queue[cursor->next++];
    cursor->keyLength = length;
    return posting;
}

namespace {

bool isKanjiRun(const std::string& s, size_t i, size_t* width)
{
    const uint8_t lead = uint8_t(s[i]);
    const bool double_ = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < s.size();
    *width = double_ ? 2 : 1;
    if (!double_)
        return false;
    const unsigned code = (unsigned(lead) << 8) | uint8_t(s[i + 1]);
    // In CP932 these are katakana, the long vowel mark, the middle dot, and everything from the
    // first kanji at 0x889F on. Hiragana lies outside and so ends a run.
    return (code >= 0x8340 && code <= 0x8396) || code == 0x815B || code == 0x8145 || code > 0x889E;
}

}  // namespace

void CdicSelIndex::countSentence(const std::string& sentence, char language,
                                 std::vector<std::pair<uint32_t, int>>* counters) const
{
    // A key counts only where it ends at a word boundary: the text there goes
    // on with a blank, so a key ending mid-word is passed over.
    const auto count = [&](std::string_view text) {
        for (size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', blank + 1)) {
            // Text that starts with a blank is given up at once, so the four-blank keys of the
            // dictionaries themselves can't be hit by a sentence.
            if (blank == 0 || blank > MAX_KEY)
                break;
            if (const Key* found = find(std::string(text.substr(0, blank))))
                for (uint32_t mask : found->postings)
                    for (auto& [bit, hits] : *counters)
                        if (mask & bit)
                            ++hits;
            // A Japanese run has just the one blank added at its end, so only the whole run is
            // looked up.
            if (language == 'J')
                break;
        }
    };
    if (language == 'E') {
        std::string clean;
        clean.reserve(sentence.size() + 1);
        for (size_t i = 0; i < sentence.size(); ++i) {
            // Marks are dropped, not replaced by blanks: "U.S." becomes "us". strchr also finds
            // the terminator of its list, hence the separate test that keeps a zero byte.
            const char c = sentence[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                clean.push_back(' ');
            else if (!std::strchr(".,:;!?\"<>[]#(){}", c) || c == 0) {
                const uint8_t lead = uint8_t(c);
                clean.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
                // The trail byte of a double-byte character is never a mark.
                if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < sentence.size())
                    clean.push_back(sentence[++i]);
            }
        }
        // The closing blank gives the last word a boundary too.
        clean.push_back(' ');
        const std::string_view text(clean);
        count(text);
        // Counting restarts at each word: "fuel cell car" tries "fuel", "fuel cell", "fuel cell
        // car", then "cell", "cell car", then "car".
        for (size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', blank + 1))
            if (blank + 1 < text.size())
                count(text.substr(blank + 1));
        return;
    }
    std::string run;
    for (size_t i = 0; i < sentence.size();) {
        size_t width = 1;
        if (isKanjiRun(sentence, i, &width)) {
            run.append(sentence, i, width);
        } else if (!run.empty()) {
            count(run + ' ');
            run.clear();
        }
        i += width;
    }
    if (!run.empty())
        count(run + ' ');
}

std::vector<size_t> dicSelChoose(const std::vector<int>& counts)
{
    std::vector<size_t> order(counts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so equal counts keep the order of their indexes.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return counts[a] > counts[b]; });
    std::vector<size_t> chosen;
    for (size_t at = 0; at < order.size();) {
        const int count = counts[order[at]];
        if (count <= 0)
            break;
        size_t end = at;
        while (end < order.size() && counts[order[end]] == count)
            ++end;
        // A group is taken whole or ends the choice. Counts 5, 2, 2, 2, 1 give only the first,
        // since 1 + 3 exceeds 3 and the last is no longer considered; 4, 4, 4, 4 give all four.
        if (!chosen.empty() && chosen.size() + (end - at) > 3)
            break;
        chosen.insert(chosen.end(), order.begin() + long(at), order.begin() + long(end));
        at = end;
    }
    return chosen;
}

int CdicSelIndex::Score(const std::vector<std::string>& sentences, char language, std::vector<std::string>* candidates,
                        int timeLimitSeconds)
{
    const CdicSelIndex* index = Slot(language);
    if (!index)
        return -1;
    // Sorted and freed of duplicates, so a name given twice gets one counter and ties come out in
    // name order.
    std::vector<std::string> names = *candidates;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::pair<uint32_t, int>> counters;
    std::vector<std::string> counted;
    counters.reserve(32);
    for (const std::string& name : names) {
        Cursor cursor;
        const int64_t bit = index->Lookup("    " + name, &cursor, true);
        // Names without a key of their own get no counter and so drop out of the result. counters
        // and counted grow together, as the chosen indexes are used on both.
        if (bit > 0 && counters.size() < 32) {
            counters.emplace_back(uint32_t(bit), 0);
            counted.push_back(name);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    int examined = 0;
    for (const std::string& sentence : sentences) {
        index->countSentence(sentence, language, &counters);
        ++examined;
        // Checked after a sentence, so one is examined even with a limit of 0; a negative limit
        // means none.
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        if (timeLimitSeconds >= 0 && elapsed.count() >= timeLimitSeconds)
            break;
    }
    std::vector<int> counts;
    for (const auto& counter : counters)
        counts.push_back(counter.second);
    candidates->clear();
    for (size_t i : dicSelChoose(counts))
        candidates->push_back(counted[i]);
    return examined;
}
