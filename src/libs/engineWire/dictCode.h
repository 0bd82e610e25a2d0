// The two-character code of a dictionary record in the servers' dictionary list:
// the workbench's dictionary id as the engine gets it back in its answers.
#pragma once

namespace enginewire {

// Ids 0 to 99 are their two decimal digits ("01" the basic dictionary, "02" and
// "09" the learning dictionary, as the engine reads them). Larger ids, which the
// workbench hands to user and field dictionaries from 100 on, take a letter first
// and a letter or digit second, so that id 101 no longer comes out as "01", the
// basic dictionary's code. 3324 ids in all; none beyond.
inline constexpr char kCodeLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr char kCodeAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kDictCodeMax = 100 + 52 * 62 - 1;

// False for an id that has no code (negative or above kDictCodeMax).
inline bool encodeDictCode(int id, char out[2])
{
    if (id < 0 || id > kDictCodeMax)
        return false;
    if (id < 100) {
        out[0] = char('0' + id / 10);
        out[1] = char('0' + id % 10);
    } else {
        out[0] = kCodeLetters[(id - 100) / 62];
        out[1] = kCodeAlnum[(id - 100) % 62];
    }
    return true;
}

// The id of a code; -1 when the two characters are no code.
inline int decodeDictCode(char hi, char lo)
{
    auto at = [](const char* set, char c) {
        for (int i = 0; set[i]; ++i)
            if (set[i] == c)
                return i;
        return -1;
    };
    if (hi >= '0' && hi <= '9')
        return lo >= '0' && lo <= '9' ? (hi - '0') * 10 + (lo - '0') : -1;
    const int h = at(kCodeLetters, hi), l = at(kCodeAlnum, lo);
    return h < 0 || l < 0 ? -1 : 100 + h * 62 + l;
}

}  // namespace enginewire
