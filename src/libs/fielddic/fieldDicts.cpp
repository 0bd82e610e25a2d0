/*
 * Turns EDICT round from Japanese-English into English-Japanese, one dictionary per field tag, and
 * indexes the result. build loads the sources whole and runs each line through glossesOf, which
 * yields the English glosses and the tags, and headwordOf, which yields the Japanese in CP932. The
 * pairs collect in a map of dictionaries keyed by field name, so the lines of one field may come
 * in any order. After that the map is written out, and the order of its keys decides each
 * dictionary's bit in the index.
 */
#include "fieldDicts.h"

#include "dicSelIndex.h"
#include "edictIndex.h"
#include "ejeglib.h"
#include "userDict.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fielddic {

namespace {

// EDICT's field tags that make a dictionary of their own.
const char* const kFields[] = {"comp", "food", "math", "med", "ling", "sports", "music", "physics",
                               "chem", "law", "biol", "bot", "zool", "geol", "astron", "archit",
                               "anat", "Buddh", "econ", "engr", "finc", "mil", "baseb", "sumo"};

// Fails just when the file does not open, leaving out untouched; an empty file gives an empty
// string and true.
bool readWhole(const std::string& path, std::string* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    *out = s.str();
    return true;
}

// The English glosses of an EDICT line with their leading tags taken off.
std::vector<std::string> glossesOf(const std::string& line, std::vector<std::string>* tags)
{
    std::vector<std::string> glosses;
    const size_t first = line.find(" /");
    if (first == std::string::npos)
        return glosses;
    std::stringstream rest(line.substr(first + 2));
    std::string gloss;
    while (std::getline(rest, gloss, '/')) {
        // Each leading group is cut off and split at commas: "(n,comp) bus" gives the tags "n" and
        // "comp" and the gloss "bus". The tags of all glosses go into one list, so a tag on one
        // sense counts for the whole line.
        while (!gloss.empty() && gloss[0] == '(') {
            const size_t close = gloss.find(')');
            if (close == std::string::npos)
                break;
            std::stringstream inner(gloss.substr(1, close - 1));
            std::string tag;
            while (std::getline(inner, tag, ','))
                tags->push_back(tag);
            gloss.erase(0, close + 1);
            while (!gloss.empty() && gloss[0] == ' ')
                gloss.erase(0, 1);
        }
        if (gloss.rfind("to ", 0) == 0)
            gloss.erase(0, 3);
        bool plain = !gloss.empty() && gloss.size() <= CdicSelIndex::MAX_KEY;
        for (char c : gloss)
            plain = plain && uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F && c != '\t';
        // A gloss that was nothing but tags is empty by now and drops out here, as does one with
        // bytes outside printable ASCII or too long for an index key.
        if (plain)
            glosses.push_back(gloss);
    }
    return glosses;
}

std::string headwordOf(const std::string& line)
{
    const size_t end = line.find_first_of(" [");
    return ejeg::eucToCp932(line.substr(0, end));
}

}  // namespace

BuildResult build(const std::string& edictPath, const std::string& compdicPath, const std::string& folder)
{
    BuildResult result;
    std::string edict, compdic;
    if (!readWhole(edictPath, &edict)) {
        result.error = "cannot read " + edictPath;
        return result;
    }
    const bool haveCompdic = readWhole(compdicPath, &compdic);
    std::map<std::string, ejeg::UserDict> dicts;
    const auto addLines = [&](const std::string& text, const char* only) {
        std::stringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line.rfind("\xA1\xA9\xA1\xA9", 0) == 0)
                continue;
            std::vector<std::string> tags;
            const std::vector<std::string> glosses = glossesOf(line, &tags);
            if (glosses.empty())
                continue;
            std::vector<std::string> fields;
            if (only)
                fields.push_back(only);
            else
                for (const char* field : kFields)
                    for (const std::string& tag : tags)
                        // EDICT's computing entries are compdic's own: one
                        // computing dictionary, not two that always tie.
                        if (tag == field && !(haveCompdic && tag == "comp"))
                            fields.push_back(field);
            const std::string head = headwordOf(line);
            for (const std::string& field : fields)
                for (const std::string& gloss : glosses) {
                    // The direction turns here: the English gloss becomes the headword, so a line
                    // with two glosses and two different field tags can make four entries.
                    ejeg::UserDictEntry entry{gloss, EG_POS_NOUN, head};
                    if (!ejeg::entryFault(entry))
                        dicts[field].set(entry);
                }
        }
    };
    addLines(edict, nullptr);
    if (haveCompdic)
        addLines(compdic, "compdic");

    std::error_code ec;
    // A failure is not tested here; it shows when a file below cannot be written.
    std::filesystem::create_directories(folder + "/dic", ec);
    std::filesystem::create_directories(folder + "/data", ec);
    std::vector<std::pair<std::string, uint32_t>> postings;
    // Bits go out in the map's byte order, capitals first: with every field present Buddh has 1,
    // anat 2 and archit 4. After 32 shifts the bit is 0, which ends the loop.
    uint32_t bit = 1;
    for (const auto& [field, dict] : dicts) {
        if (!bit)
            break;  // the masks hold 32 dictionaries
        ejeg::UserDict marked = dict;
        marked.field = true;
        if (ejeg::writeUserDict(folder + "/dic/" + field + ".udc", marked) != 0) {
            result.error = "cannot write " + folder + "/dic/" + field + ".udc";
            return result;
        }
        // The dictionary's own name is posted too, with four leading blanks, under the same bit as
        // its words.
        postings.emplace_back("    " + field, bit);
        for (const ejeg::UserDictEntry& entry : dict.entries())
            postings.emplace_back(entry.headword, bit);
        ++result.dictionaries;
        result.entries += dict.entries().size();
        bit <<= 1;
    }
    if (!CdicSelIndex::Write(folder + "/data/edsdb.idp", postings))
        result.error = "cannot write " + folder + "/data/edsdb.idp";
    return result;
}

}  // namespace fielddic
