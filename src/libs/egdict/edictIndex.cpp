// EDICT line format: HEADWORD [READING] /(tags) gloss/gloss/.../(P)/
#include "edictIndex.h"

#include "ejeglib.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <unordered_set>

namespace ejeg {

// The index keeps only these hashes, not the key texts, so both sides must hash the same bytes:
// lower-case text for English, EUC-JP for Japanese. The product wraps at 64 bits.
uint64_t hashKey(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// One descriptor per direction and thread, opened on first use: opening one
// costs more than converting a headword.
class Descriptor {
public:
    Descriptor(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Descriptor()
    {
        if (m_cd != (iconv_t)-1)
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

static std::string convert(const Descriptor& d, std::string_view in)
{
    iconv_t cd = d.get();
    if (cd == (iconv_t)-1)
        return {};
    // Puts the descriptor back in its initial state, as it is reused and an earlier conversion may
    // have stopped midway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Twice the input leaves room for half-width katakana, one byte in CP932 but two in EUC-JP.
    std::string out(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) {
            // When the output is full the result is cut there; going on would only skip the
            // remaining input byte by byte.
            if (errno == E2BIG)
                break;
            // A character without a form in the target: skip one byte.
            ++src;
            --srcLeft;
        }
    }
    // dstLeft is the unused tail: 10 input bytes reserve 28, and if 8 were written the other 20
    // are cut off.
    out.resize(out.size() - dstLeft);
    return out;
}

std::string eucToCp932(std::string_view euc)
{
    // A descriptor carries conversion state, so each thread keeps its own.
    thread_local const Descriptor d("CP932", "EUC-JP");
    return convert(d, euc);
}

std::string cp932ToEuc(std::string_view cp932)
{
    thread_local const Descriptor d("EUC-JP", "CP932");
    return convert(d, cp932);
}

// Maps one tag to a part of speech, or 0 for a tag that names none, such as "uk" or a sense
// number. The order matters little except that "n-adv" counts as a noun by its prefix, while "vs"
// alone is taken out of the verbs and made a noun.
static int posOfTag(std::string_view tag)
{
    if (tag == "n" || tag.starts_with("n-") || tag == "ctr")
        return EG_POS_NOUN;
    if (tag.starts_with("v") && tag != "vs")
        return EG_POS_VERB;
    if (tag == "vs")
        return EG_POS_NOUN;
    if (tag.starts_with("adj"))
        return EG_POS_ADJ;
    if (tag.starts_with("adv"))
        return EG_POS_ADV;
    if (tag == "pn")
        return EG_POS_PRON;
    if (tag == "prt")
        return EG_POS_PREP;
    if (tag == "conj")
        return EG_POS_CONJ;
    if (tag == "int")
        return EG_POS_INTERJ;
    if (tag == "num")
        return EG_POS_NUM;
    if (tag == "exp")
        return EG_POS_PHRASE;
    if (tag == "aux" || tag == "aux-v")
        return EG_POS_AUX;
    return 0;
}

bool EdictIndex::load(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::string raw(size > 0 ? size_t(size) : 0, '\0');
    size_t got = raw.empty() ? 0 : std::fread(raw.data(), 1, raw.size(), f);
    std::fclose(f);
    if (got != raw.size() || raw.empty())
        return false;
    // Up to here a failure leaves the loaded dictionary untouched. Entries hold offsets into this
    // text, so it must stay unchanged as long as they are in use, and all three tables are emptied
    // with it.
    m_raw = std::move(raw);
    m_entries.clear();
    m_english.clear();
    m_japanese.clear();
    m_entries.reserve(m_raw.size() / 70);
    m_english.reserve(m_raw.size() / 40);

    std::string key;
    const char* base = m_raw.data();
    size_t pos = 0;
    while (pos < m_raw.size()) {
        size_t end = m_raw.find('\n', pos);
        if (end == std::string::npos)
            end = m_raw.size();
        std::string_view line(base + pos, end - pos);
        // A line without " /" has no glosses and makes no entry.
        size_t slash = line.find(" /");
        // The first line is the file's own header ("　？？？ /EDICT...").
        if (slash != std::string_view::npos && slash > 0 && !(pos == 0 && line.starts_with("\xa1\xa1"))) {
            // The headword ends at the first blank or bracket; the blank before the slash is there
            // at the latest.
            size_t head = line.find_first_of(" [");
            Entry e{uint32_t(pos), uint16_t(std::min(head, slash)), 0, 0};
            // Bit 1 marks an entry with (P), bit 2 one tagged "uk". The first must be set before
            // the glosses are read, since their rank depends on it.
            if (line.find("/(P)/") != std::string_view::npos)
                e.flags |= 1;
            const uint32_t entryNo = uint32_t(m_entries.size());
            // Kept across the glosses of a line, so one without tags takes the part of speech of
            // the last tagged one before it.
            int glossPos = 0;
            int sense = 0;
            size_t g = slash + 2;
            while (g < line.size()) {
                size_t ge = line.find('/', g);
                if (ge == std::string_view::npos)
                    break;
                std::string_view gloss = line.substr(g, ge - g);
                g = ge + 1;
                // Leading tag groups: "(n)", "(v5r,vt)", "(1)", "(uk)".
                while (gloss.starts_with("(")) {
                    size_t close = gloss.find(')');
                    if (close == std::string_view::npos)
                        break;
                    std::string_view tags = gloss.substr(1, close - 1);
                    size_t t = 0;
                    // With <= even an empty group is looked at once; after the last tag t is one
                    // past the size and the loop ends.
                    while (t <= tags.size()) {
                        size_t te = tags.find(',', t);
                        if (te == std::string_view::npos)
                            te = tags.size();
                        std::string_view tag = tags.substr(t, te - t);
                        if (tag == "uk")
                            e.flags |= 2;
                        if (int p = posOfTag(tag)) {
                            glossPos = p;
                            // The entry itself keeps the first part of speech found, as a fallback
                            // for keys that have none.
                            if (!e.pos)
                                e.pos = uint8_t(p);
                        }
                        t = te + 1;
                    }
                    gloss.remove_prefix(close + 1);
                    while (gloss.starts_with(" "))
                        gloss.remove_prefix(1);
                }
                if (gloss.empty() || gloss == "(P)")
                    continue;
                // Verbs are indexed without their "to", so "to run" is found under "run".
                if (glossPos == EG_POS_VERB && gloss.starts_with("to "))
                    gloss.remove_prefix(3);
                // A trailing remark is cut before the length is measured: "bank (of a river)" is
                // indexed as "bank".
                size_t paren = gloss.find(" (");
                if (paren != std::string_view::npos)
                    gloss = gloss.substr(0, paren);
                if (gloss.empty() || gloss.size() > 40)
                    continue;
                int words = 1;
                bool plain = true;
                key.clear();
                // Only letters, hyphens, apostrophes and blanks make a key, and at most four
                // words. The lowering here is why look-ups must pass lower-case keys.
                for (char c : gloss) {
                    if (c == ' ')
                        ++words;
                    else if (!(std::isalpha((unsigned char)c) || c == '-' || c == '\''))
                        plain = false;
                    key.push_back(char(std::tolower((unsigned char)c)));
                }
                if (!plain || words > 4)
                    continue;
                // Lower is better. Sense counts indexed glosses only and stops at 20, so a (P)
                // entry reaches 200 at most and stays ahead of the rest, which start at 300: its
                // third gloss has 20, the first of an unmarked entry 300.
                uint16_t rank = uint16_t(std::min(sense, 20) * 10 + ((e.flags & 1) ? 0 : 300));
                m_english.push_back({hashKey(key), entryNo, rank, uint8_t(glossPos)});
                ++sense;
            }
            // Added even when no gloss became a key, as the Japanese look-ups need it, and only
            // now because the tags were still filling in its flags and part of speech.
            m_entries.push_back(e);
        }
        pos = end + 1;
    }
    // Equal hashes end up side by side with the best rank first, so a look-up finds the start by
    // binary search and reads on.
    std::sort(m_english.begin(), m_english.end(), [](const Key& a, const Key& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.rank < b.rank;
    });
    return !m_entries.empty();
}

std::string EdictIndex::japaneseOf(const Entry& e) const
{
    std::string_view line(m_raw.data() + e.offset, std::min<size_t>(m_raw.size() - e.offset, 512));
    std::string_view text = line.substr(0, e.headLen);
    // A "uk" entry answers with its reading in place of the headword. The bracket must close
    // before " /", or one in a gloss or in a following line within the 512 bytes would be taken
    // for it.
    if (e.flags & 2) {
        size_t open = line.find('[');
        size_t close = line.find(']');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open
            && close < line.find(" /"))
            text = line.substr(open + 1, close - open - 1);
    }
    return eucToCp932(text);
}

std::vector<Candidate> EdictIndex::lookupEnglish(std::string_view key, size_t limit) const
{
    std::vector<Candidate> out;
    const uint64_t h = hashKey(key);
    auto it = std::lower_bound(m_english.begin(), m_english.end(), h,
                               [](const Key& k, uint64_t v) { return k.hash < v; });
    std::unordered_set<std::string> seen;
    // Walks the run of equal hashes in rank order. Of entries that give the same Japanese text
    // only the best ranked stays, and skipped ones do not use up the limit.
    for (; it != m_english.end() && it->hash == h && out.size() < limit; ++it) {
        const Entry& e = m_entries[it->entry];
        std::string jp = japaneseOf(e);
        if (jp.empty() || !seen.insert(jp).second)
            continue;
        // A key recorded without a part of speech falls back on its entry's.
        out.push_back({std::move(jp), it->pos ? it->pos : e.pos});
    }
    return out;
}

bool EdictIndex::hasEnglish(std::string_view key) const
{
    const uint64_t h = hashKey(key);
    auto it = std::lower_bound(m_english.begin(), m_english.end(), h,
                               [](const Key& k, uint64_t v) { return k.hash < v; });
    return it != m_english.end() && it->hash == h;
}

// Gives each entry a key for its headword and, if it has one, for its reading. Ranks are 0 for a
// (P) headword, 1 for another, 2 and 3 for the readings, so a word written as asked beats one that
// only sounds like it.
void EdictIndex::buildJapanese()
{
    m_japanese.reserve(m_entries.size() * 2);
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        std::string_view line(m_raw.data() + e.offset, std::min<size_t>(m_raw.size() - e.offset, 512));
        const uint16_t rank = (e.flags & 1) ? 0 : 1;
        m_japanese.push_back({hashKey(line.substr(0, e.headLen)), i, rank, e.pos});
        size_t open = line.find('[');
        size_t close = line.find(']');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open
            && close < line.find(" /"))
            m_japanese.push_back({hashKey(line.substr(open + 1, close - open - 1)), i, uint16_t(rank + 2), e.pos});
    }
    // Entries of the same rank keep their file order, so that a word's first
    // sense does not depend on the sort.
    std::sort(m_japanese.begin(), m_japanese.end(), [](const Key& a, const Key& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.rank != b.rank ? a.rank < b.rank : a.entry < b.entry;
    });
}

std::string EdictIndex::lookupJapanese(std::string_view cp932)
{
    // load leaves this table empty, so the first Japanese look-up after it pays for the building,
    // whichever method makes it.
    if (m_japanese.empty())
        buildJapanese();
    // The table hashes the file's own EUC-JP bytes, so the CP932 key has to be converted first.
    const std::string euc = cp932ToEuc(cp932);
    const uint64_t h = hashKey(euc);
    auto it = std::lower_bound(m_japanese.begin(), m_japanese.end(), h,
                               [](const Key& k, uint64_t v) { return k.hash < v; });
    if (it == m_japanese.end() || it->hash != h)
        return {};
    // Only the best ranked entry is asked; its first gloss that is not empty once the tag groups
    // are removed is the answer. "/(n) dog/hound/(P)/" gives "dog".
    const Entry& e = m_entries[it->entry];
    std::string_view line(m_raw.data() + e.offset, std::min<size_t>(m_raw.size() - e.offset, 512));
    size_t g = line.find(" /");
    if (g == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(g + 2);
    while (!rest.empty()) {
        size_t ge = rest.find('/');
        std::string_view gloss = rest.substr(0, ge);
        rest = ge == std::string_view::npos ? std::string_view() : rest.substr(ge + 1);
        while (gloss.starts_with("(")) {
            size_t close = gloss.find(')');
            if (close == std::string_view::npos)
                break;
            gloss.remove_prefix(close + 1);
            while (gloss.starts_with(" "))
                gloss.remove_prefix(1);
        }
        // Removed here whatever the part of speech, which this method does not track. Remarks in
        // brackets after the gloss stay, unlike in lookupJapaneseSenses.
        if (gloss.starts_with("to "))
            gloss.remove_prefix(3);
        if (!gloss.empty())
            return std::string(gloss);
    }
    return {};
}

std::vector<Candidate> EdictIndex::lookupJapaneseSenses(std::string_view cp932, size_t limit)
{
    if (m_japanese.empty())
        buildJapanese();
    std::vector<Candidate> out;
    const uint64_t h = hashKey(cp932ToEuc(cp932));
    auto it = std::lower_bound(m_japanese.begin(), m_japanese.end(), h,
                               [](const Key& k, uint64_t v) { return k.hash < v; });
    // Shared by all entries of the word, so a sense repeated in a later entry is dropped and the
    // better ranked one keeps its part of speech.
    std::unordered_set<std::string> seen;
    for (; it != m_japanese.end() && it->hash == h && out.size() < limit; ++it) {
        const Entry& e = m_entries[it->entry];
        std::string_view line(m_raw.data() + e.offset, std::min<size_t>(m_raw.size() - e.offset, 512));
        // The senses end with the entry's line, not with the 512 bytes read.
        line = line.substr(0, line.find('\n'));
        size_t g = line.find(" /");
        if (g == std::string_view::npos)
            continue;
        std::string_view rest = line.substr(g + 2);
        int pos = e.pos;
        bool transitive = false;
        // The limit is tested here too, since one entry can hold more senses than are still
        // wanted.
        while (!rest.empty() && out.size() < limit) {
            size_t ge = rest.find('/');
            std::string_view gloss = rest.substr(0, ge);
            rest = ge == std::string_view::npos ? std::string_view() : rest.substr(ge + 1);
            // Tag groups before a sense hold for it and the senses after it.
            while (gloss.starts_with("(")) {
                size_t close = gloss.find(')');
                if (close == std::string_view::npos)
                    break;
                std::string_view tags = gloss.substr(1, close - 1);
                for (size_t t = 0; t <= tags.size();) {
                    size_t te = tags.find(',', t);
                    if (te == std::string_view::npos)
                        te = tags.size();
                    const std::string_view tag = tags.substr(t, te - t);
                    // "vt" is itself a verb tag, so the reset has to come before the test for it.
                    // "(v5r,vt) to take off" gives "take off" as transitive, and a later "(vi) to
                    // come off" clears the mark again.
                    if (int p = posOfTag(tag)) {
                        pos = p;
                        transitive = false;
                    }
                    if (tag == "vt")
                        transitive = true;
                    t = te + 1;
                }
                gloss.remove_prefix(close + 1);
                while (gloss.starts_with(" "))
                    gloss.remove_prefix(1);
            }
            if (pos == EG_POS_VERB && gloss.starts_with("to "))
                gloss.remove_prefix(3);
            if (size_t paren = gloss.find(" ("); paren != std::string_view::npos)
                gloss = gloss.substr(0, paren);
            // A closing (P) group has already been stripped to nothing by the tag loop, so the
            // empty test drops it.
            if (gloss.empty() || gloss == "(P)" || gloss.size() > 60)
                continue;
            std::string text(gloss);
            if (!seen.insert(text).second)
                continue;
            // The transitive mark is given to verbs only.
            out.push_back({std::move(text), pos, 0, pos == EG_POS_VERB && transitive});
        }
    }
    return out;
}

bool EdictIndex::hasJapanese(std::string_view cp932)
{
    if (m_japanese.empty())
        buildJapanese();
    const uint64_t h = hashKey(cp932ToEuc(cp932));
    auto it = std::lower_bound(m_japanese.begin(), m_japanese.end(), h,
                               [](const Key& k, uint64_t v) { return k.hash < v; });
    return it != m_japanese.end() && it->hash == h;
}

}  // namespace ejeg
