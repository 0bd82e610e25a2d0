// The texts the check dialogs make from the checker's answers: messages,
// explanation lines and the part-of-speech display. All in CP932.
#include "grammarGc.h"

#include "gcDll.h"

#include "platform/literal.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the checker's CP932 strings into display text: messages, wrapped explanation lines and
// rows of words above their tags. CP932 mixes one-byte and two-byte characters, and a second byte
// can equal an ASCII bracket, so the code steps by lead byte wherever such a byte could mislead
// it. GcCutLines splits at line ends and hands each piece to cutPiece, which picks the break with
// the two tables of characters that may not begin or end a line. Apart from those constant tables
// nothing is kept between calls.
bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// One-byte Japanese characters; cutPiece may break a line after them just as after a two-byte
// character.
bool isHalfKana(unsigned char c) { return c >= 0xA0 && c <= 0xDF; }

// A character as its byte pair: a single byte has 0 as its first.
unsigned pairAt(const std::string& s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    // A lead byte that is the last byte of the string has no partner and counts as a single byte,
    // so nothing is read past the end.
    if (isLead(c) && i + 1 < s.size())
        return (c << 8) | static_cast<unsigned char>(s[i + 1]);
    return c;
}

std::vector<unsigned> pairs(const std::string& ascii, const char* japanese)
{
    std::vector<unsigned> out;
    for (unsigned char c : ascii)
        out.push_back(c);
    const std::string j = J(japanese);
    for (size_t i = 0; i < j.size(); i += isLead(static_cast<unsigned char>(j[i])) ? 2 : 1)
        out.push_back(pairAt(j, i));
    return out;
}

// The table is built on the first call and kept. It holds values in pairAt's form, so one- and
// two-byte characters are searched alike.
bool mayNotBegin(unsigned ch)
{
    static const std::vector<unsigned> set = pairs(
        std::string("!).:;?]}") + '\xBB',
        "、。，．：；？！゛゜ヽヾゝゞ々ー―‐’”）〕］｝〉》」』】°′″℃％ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ");
    return std::find(set.begin(), set.end(), ch) != set.end();
}

bool mayNotEnd(unsigned ch)
{
    static const std::vector<unsigned> set =
        pairs(std::string("#$([{") + '\x40' + '\xAB', "‘“（〔［｛〈《「『【￥＄￠￡＃＠§〒");
    return std::find(set.begin(), set.end(), ch) != set.end();
}

// Appends the lines of one piece of text that holds no line end. Widths are bytes, so a two-byte
// character counts as two columns.
void cutPiece(std::string piece, int width, std::vector<std::string>& lines)
{
    const int tabs = static_cast<int>(std::count(piece.begin(), piece.end(), '\t'));
    // Each tab takes 2 off the width, with 8 as the floor: width 72 and three tabs give 66. The
    // sum is done once and holds for all lines of the piece.
    const size_t w = static_cast<size_t>(std::max(8, width - 2 * tabs));
    while (piece.size() > w) {
        std::vector<size_t> starts;  // character starts up to w
        size_t lastSpace = std::string::npos, lastJapaneseEnd = 0;
        size_t i = 0;
        while (i < piece.size()) {
            const auto c = static_cast<unsigned char>(piece[i]);
            const size_t len = isLead(c) && i + 1 < piece.size() ? 2 : 1;
            // Stops before a character that would cross the limit, so a pair is not split: with w
            // 72 and a pair starting at 71, the line holds 71 bytes.
            if (i + len > w)
                break;
            starts.push_back(i);
            if (c == ' ')
                lastSpace = i;
            if (len == 2 || isHalfKana(c))
                lastJapaneseEnd = i + len;
            i += len;
        }
        const size_t fit = i;
        size_t cut, next;
        // A space is used only when no Japanese character follows it within the limit; otherwise
        // the later Japanese break fills the line better. A space at 0 is refused because it would
        // give an empty line.
        if (lastSpace != std::string::npos && lastSpace > 0 && lastJapaneseEnd <= lastSpace) {
            cut = lastSpace;
            next = lastSpace + 1;
        } else if (lastJapaneseEnd > 0) {
            cut = lastJapaneseEnd;
            // Back one character at a time while the break would leave a
            // character that may not end a line, or begin one with one that
            // may not begin it.
            auto at = std::find(starts.begin(), starts.end(), cut);
            // k is the index of the character that would open the next line. When the cut lies at
            // the limit it is not among the starts, and k is their count.
            size_t k = at == starts.end() ? starts.size() : static_cast<size_t>(at - starts.begin());
            // With w 8 and four two-byte letters followed by 。 the cut starts at 8, where 。 would
            // open the next line, so it moves back to 6. Stopping at k = 1 keeps at least one
            // character on the line.
            while (k > 1 && (mayNotEnd(pairAt(piece, starts[k - 1])) || mayNotBegin(pairAt(piece, cut)))) {
                --k;
                cut = starts[k];
            }
            next = cut;
        } else {
            cut = next = fit;  // one word longer than a line
        }
        if (cut == 0)
            cut = next = std::max<size_t>(fit, 1);
        lines.push_back(piece.substr(0, cut));
        // Blanks at the break are dropped, so a continued line does not start indented; blanks
        // that open the piece itself stay.
        while (next < piece.size() && piece[next] == ' ')
            ++next;
        piece.erase(0, next);
    }
    // An empty piece comes straight here, which keeps a blank line of the text as a blank line.
    lines.push_back(piece);
}

}  // namespace

int GcLevelCode(int level) { return level == 0 ? 3 : level == 1 ? 2 : 1; }

// Only the length is reduced; the text is untouched. "End. \r\n" goes from 7 to 6, 5 and then 4,
// and a text of blanks alone gives 0.
int GcTrimSentenceEnd(const char* sentence, int length)
{
    // One byte per line end: a bare line feed is the sentence's only break,
    // and a carriage return before it goes on the next turn.
    while (length > 0) {
        const char c = sentence[length - 1];
        if (c == '\n' || c == '\r')
            --length;
        else if (c == ' ')
            while (length > 0 && sentence[length - 1] == ' ')
                --length;
        else
            break;
    }
    return length;
}

// The second byte of a pair is skipped because it may equal a bracket: the long vowel mark is 81
// 5B, and 5B is '['. The length does not change.
std::string GcQuoteText(std::string text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isLead(c)) {
            ++i;
            continue;
        }
        if (c == '{' || c == '}' || c == '[' || c == ']')
            text[i] = '\'';
    }
    return text;
}

std::string GcFormatMessage(const char* message, const char* longText)
{
    std::string text = message ? message : "";
    const std::string from = J("メイン辞書にもユーザー辞書にも"), to = J("英文チェック用辞書に");
    // The search resumes behind the inserted text, so a replacement is not searched again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    text = GcQuoteText(text);
    // Added after the quoting, so brackets in the long text stay as they are. A carriage return,
    // with or without its line feed, or a \x01 becomes one CR LF.
    if (longText && *longText) {
        text += "\r\n\r\n";
        for (const char* p = longText; *p; ++p) {
            if (*p == '\r' || *p == '\x01') {
                text += "\r\n";
                if (p[1] == '\n')
                    ++p;
            } else {
                text += *p;
            }
        }
    }
    return text;
}

// A null text gives no lines, an empty one gives a single empty line. The terminator also closes a
// piece, so text after the last line end is not lost.
std::vector<std::string> GcCutLines(const char* text, int width)
{
    std::vector<std::string> lines;
    if (!text)
        return lines;
    std::string piece;
    for (const char* p = text;; ++p) {
        if (!*p || *p == '\r' || *p == '\n' || *p == '\x01') {
            cutPiece(piece, width, lines);
            piece.clear();
            if (!*p)
                break;
            if (*p == '\r' && p[1] == '\n')
                ++p;
            continue;
        }
        piece += *p;
        // The second byte is copied along with its lead, but not when it is the terminator, which
        // the loop must still see.
        if (isLead(static_cast<unsigned char>(*p)) && p[1]) {
            piece += *++p;
        }
    }
    return lines;
}

const char* GcPartOfSpeechName(int code)
{
    // The position in the list is the code (5 is "adj"), so an entry may not be moved or inserted
    // without changing what the codes show.
    static const char* const names[] = {
        "", "punct", "art", "det", "det,conj", "adj", "adj,comp", "adj,sup", "n,sg", "n,sg-pos", "n,pl", "n,pl-pos",
        "n,inv", "n,sg,prop", "n,sg-pos,prop", "n,pl,prop", "n,pl-pos,prop", "pro", "pos-pro", "pos_adj",
        "pro,sg-refl", "pro,pl-refl", "pro,obj", "pro,3sg-nom", "pro,nom", "be,inf", "be,1sg-pres", "be,pres",
        "be,3sg-pres", "be,sg_past", "be,pl_past", "be,past-part", "be,pres-part", "do,inf", "do,pres",
        "do,3sg-pres", "do,sim-past", "do,past-part", "do,pres-part", "have,inf", "have,pres", "have,3sg-pres",
        "have,sim-past", "have,past-part", "have,pres-part", "v,inf", "v,pres", "v,3sg-pres", "v,sim-past",
        "v,past-part", "v,pres-part", "modal-aux", "inf_to", "adv", "adv,comp", "adv,sup", "prep", "c-conj",
        "s-conj", "card-num", "ord-num", "w-det", "w-pos", "w-obj", "w-nom", "w_adv", "not", "excl", "phrase"};
    static_assert(std::size(names) == 69);
    return code > 0 && code < 69 ? names[code] : "";
}

std::string GcPartOfSpeechText(const GcUserBlock& user)
{
    constexpr size_t kLineLimit = 66;
    std::string text, words, tags;
    for (const GcWordEntry& w : user.words) {
        // strnlen bounds the read, since a word may fill its array with no terminator. The first
        // empty word ends the list.
        const std::string word(w.text, strnlen(w.text, sizeof w.text));
        if (word.empty())
            break;
        std::string tag = "(";
        tag += GcPartOfSpeechName(w.pos[0]);
        for (int k = 1; k < 3 && w.pos[k]; ++k) {
            tag += " + ";
            tag += GcPartOfSpeechName(w.pos[k]);
        }
        tag += ")";
        const size_t width = std::max(word.size(), tag.size());
        // Both rows have equal length, so testing one is enough. A row stays at 65 bytes or less,
        // except that a single wider column gets a block of its own.
        if (!words.empty() && words.size() + width + 1 >= kLineLimit) {
            text += words + "\n" + tags + "\n\n";
            words.clear();
            tags.clear();
        }
        // Pads to the column width with the odd blank on the right, then adds one separator: "cat"
        // over "(n,sg)" has width 6 and becomes one blank, the word and three blanks.
        auto centre = [width](const std::string& s) {
            const size_t diff = width - s.size();
            return std::string(diff / 2, ' ') + s + std::string(diff - diff / 2, ' ') + ' ';
        };
        words += centre(word);
        tags += centre(tag);
    }
    text += words + "\n" + tags;
    return text;
}
