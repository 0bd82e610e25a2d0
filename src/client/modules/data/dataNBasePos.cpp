// Positions inside a sentence, word breaks, copies of a side, search, the
// model's phrase operations and the translation information.
#include "client/modules/util/utilSjis.h"
#include "dataNBase.h"

#include "zavido.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/regexp.h"

#include <algorithm>
#include <string>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Holds plain pointers into the model's data, not copies. The view is usable when text and
// attributes exist; phrases may still be null, so code that reads them tests them separately.
struct SideView {
    const char* text = nullptr;
    const WORD* attrs = nullptr;
    const short* phrases = nullptr;
    int length = 0;
    explicit operator bool() const { return text && attrs; }
};

bool isWhite(WORD attr) { return (attr & DATAN_AT_CLASS) == SJIS_CLASS_SPACE; }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }
WORD classOf(WORD attr) { return attr & DATAN_AT_CLASS; }

}  // namespace

// The side as the readers see it: the edit buffer for the loaded sentence.
static SideView viewOf(CdataNBase& model, int key, int side, int mode)
{
    SideView v;
    v.text = model.GetText(key, side, mode);
    v.attrs = model.GetAttrs(key, side, mode);
    v.phrases = model.GetPhrases(key, side, mode);
    // strlen needs a real string, so a missing text keeps the length 0.
    if (v.text)
        v.length = static_cast<int>(std::strlen(v.text));
    return v;
}

// A side without text gives 0, which is also the offset of the first byte, so the result alone
// does not show that the text is missing.
int CdataNBase::GetByteOffset(int key, int side, int pos, int mode, int align)
{
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return 0;
    return datan::visibleToByte(v.text, v.attrs, v.length, pos, align, v.phrases);
}

int CdataNBase::GetCharIndex(int key, int side, int offset, int mode)
{
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return 0;
    return datan::byteToVisible(v.attrs, v.length, offset);
}

// Types 1 and 2 read with mode 1, the others with mode 0. Types 1 and 3 count just the visible
// bytes, and types 0 and 3 first let ResolveSide choose the side.
int CdataNBase::GetLength(int key, int side, int type, int doubleLineEnds)
{
    int mode = (type == 1 || type == 2) ? 1 : 0;
    if (type == 0 || type == 3)
        side = ResolveSide(key, side, mode);
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return 0;
    bool visibleOnly = type == 1 || type == 3;
    int n = 0;
    for (int i = 0; i < v.length; ++i) {
        WORD a = v.attrs[i];
        if (!datan::isCounted(a) || (visibleOnly && !(a & DATAN_AT_VISIBLE)))
            continue;
        unsigned char c = static_cast<unsigned char>(v.text[i]);
        // With doubleLineEnds set to 1, a white-space byte from 10 to 13 counts as two, as a line
        // end of two characters would: "ab" and one line feed give 4.
        n += (doubleLineEnds == 1 && isWhite(a) && c >= 10 && c <= 13) ? 2 : 1;
    }
    return n;
}

// Returns pos when a byte stands there, else the number of bytes counted. Type 0 counts every byte
// of the side, the other types just the shown ones. The outputs are written only when the byte is
// found.
int CdataNBase::GetCharAt(int key, int pos, int side, char* ch, WORD* attr, int type)
{
    int mode = type == 0 || type == 3 ? 0 : 1;
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return 0;
    bool every = type == 0;
    int count = 0;
    for (int i = 0; i < v.length; ++i) {
        WORD a = v.attrs[i];
        if (!every && !datan::isShown(a))
            continue;
        if (count == pos) {
            if (ch)
                *ch = isWhite(a) ? ' ' : v.text[i];
            if (attr)
                *attr = a;
            return pos;
        }
        ++count;
    }
    return count;
}

// Gives a double-byte character as one number, lead byte high, when the position falls on its
// trail byte; anything else gives 0. With 0x82 at byte 4 and 0xA0 at byte 5, offset 5 gives
// 0x82A0.
int CdataNBase::GetPrevChar(int key, int pos, int side, int mode)
{
    if (pos <= 0)
        return 0;
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return 0;
    int off = mode == 1 ? datan::visibleToByte(v.text, v.attrs, v.length, pos, 3, nullptr) : pos;
    // Refusing offset 0 guarantees that the byte before the trail byte can be read.
    if (off <= 0 || off >= v.length || classOf(v.attrs[off]) != SJIS_CLASS_TRAIL)
        return 0;
    return (static_cast<unsigned char>(v.text[off - 1]) << 8) | static_cast<unsigned char>(v.text[off]);
}

// Bit 0x8000 of direction looks back for the start of a word; without it the search goes forward
// to the end of one. Types 1 and 3 take and return visible positions, the others byte offsets; the
// search itself runs on bytes.
int CdataNBase::FindWordBreak(int key, int side, int pos, int direction, int type, int quoteMode, int skip)
{
    int mode = (type == 1 || type == 2) ? 1 : 0;
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return 0;
    bool visibleOnly = type == 1 || type == 3;
    int off = visibleOnly ? datan::visibleToByte(v.text, v.attrs, v.length, pos, 2, v.phrases) : pos;
    off = std::clamp(off, 0, v.length);
    auto byteAt = [&](int i) { return static_cast<BYTE>(v.text[i]); };
    // Hidden bytes are stepped over in both directions, so markup in the middle of a word does not
    // split it.
    auto skipped = [&](int i) { return visibleOnly && !(v.attrs[i] & DATAN_AT_VISIBLE); };
    // 0: ends a word; 1: single-byte word byte; 2+kind: double-byte character of that kind.
    auto token = [&](int i) -> int {
        WORD cls = classOf(v.attrs[i]);
        BYTE c = byteAt(i);
        if (cls == SJIS_CLASS_SPACE || (c == '"' && quoteMode != 0))
            return 0;
        // Lead and trail byte give the same token, so a run cannot stop between the two halves of
        // a character. A lead byte at the very end of the text has no partner and counts as a
        // break.
        if (cls == SJIS_CLASS_LEAD && i + 1 < v.length) {
            int kind = GetSjisCharKind(c, byteAt(i + 1));
            return kind <= 0 ? 0 : 2 + kind;
        }
        if (cls == SJIS_CLASS_TRAIL && i > 0) {
            int kind = GetSjisCharKind(byteAt(i - 1), c);
            return kind <= 0 ? 0 : 2 + kind;
        }
        if (cls == SJIS_CLASS_SINGLE && !IsWordBreakChar(c, quoteMode))
            return 1;
        return 0;
    };
    int result;
    if (direction & 0x8000) {
        // The word that holds the position, else the one before it.
        int i = off < v.length && !skipped(off) && token(off) != 0 ? off : std::min(off, v.length) - 1;
        // Blanks and other breaks before the position are passed first. In "ab cd", position 2 is
        // the blank, so the search settles on byte 1 and then runs back to 0; position 4 lies
        // inside "cd" and gives 3.
        while (i >= 0 && (skipped(i) || token(i) == 0))
            --i;
        if (i < 0) {
            result = 0;
        } else {
            int t = token(i);
            // The run ends where the token changes, so a change of double-byte character kind is a
            // word boundary even without a blank.
            while (i > 0 && (skipped(i - 1) || token(i - 1) == t))
                --i;
            result = i;
        }
    } else {
        // With quoteMode set, the result moves at least one byte forward unless the text has
        // ended, even when the position is on a break. In "ab cd", position 2 then gives 3 without
        // skip, while quoteMode 0 gives 2.
        int i = off + (quoteMode != 0 && off < v.length ? 1 : 0);
        int t = off < v.length ? token(off) : 0;
        if (t != 0)
            while (i < v.length && (skipped(i) || token(i) == t))
                ++i;
        // With skip the result is the start of the next word instead of the end of this one:
        // position 0 in "ab cd" gives 3, not 2.
        if (skip) {
            while (i < v.length && (skipped(i) || token(i) == 0))
                ++i;
        }
        result = std::min(i, v.length);
    }
    return visibleOnly ? datan::byteToVisible(v.attrs, v.length, result) : result;
}

int CdataNBase::GetWordBreak(int key, int side, int pos, int direction, int type)
{
    // Double quotes end a word here, and the blanks after the word are not passed over.
    return FindWordBreak(key, side, pos, direction, type, 1, 0);
}

// Copies just the shown bytes and returns their number without the terminator. Text that does not
// fit is cut at size - 1 bytes. On -1 the buffer is left as it was, without a terminator.
int CdataNBase::GetPlainText(int key, int side, char* buffer, int size, int mode)
{
    if (!buffer || size < 1)
        return -1;
    SideView v = viewOf(*this, key, side, mode);
    if (!v)
        return -1;
    int out = 0;
    for (int i = 0; i < v.length && out < size - 1; ++i) {
        if (!datan::isShown(v.attrs[i]))
            continue;
        buffer[out++] = isWhite(v.attrs[i]) ? ' ' : v.text[i];
    }
    buffer[out] = '\0';
    return out;
}

// The forward regular-expression search of FindText: 0 when nothing matches or
// the pattern is rejected. An empty match is passed over, since a result of
// its length (0) would read as "not found".
static int findPattern(CdataNBase& model, int* key, int* pos, int side, int mode, const char* pattern, int flags,
                       int last)
{
    platform::RegExp re;
    re.SetPattern(pattern);
    re.SetIgnoreCase(!(flags & 0x0004));
    re.SetGlobal(true);
    std::string line;
    std::vector<int> positions;  // the caller's position of each byte of the line
    std::vector<platform::RegExpMatch> matches;
    // The caller's position applies to the first sentence alone; start goes back to 0 for the ones
    // after it.
    for (int k = std::max(*key, 1), start = *pos; k <= last; ++k, start = 0) {
        SideView v = viewOf(model, k, side, mode);
        if (!v)
            continue;
        line.clear();
        positions.clear();
        for (int i = 0, visible = 0; i < v.length; ++i) {
            if (mode == 1 && !datan::isShown(v.attrs[i]))
                continue;
            int p = mode == 1 ? visible++ : i;
            // Bytes before the start are left out of the line instead of being filtered from the
            // matches, so the anchor ^ matches at the start position. The positions list undoes
            // this shift: with start 4 and no gaps, a match at index 2 is reported as position 6.
            if (p < start)
                continue;
            line.push_back(v.text[i]);
            positions.push_back(p);
        }
        // A negative result means a rejected pattern, which would fail on every other sentence
        // too, so the whole search ends.
        if (re.Execute(line.c_str(), &matches) < 0)
            return 0;
        for (const auto& m : matches) {
            if (m.ByteLength > 0) {
                *key = k;
                *pos = positions[size_t(m.ByteIndex)];
                return m.ByteLength;
            }
        }
    }
    return 0;
}

int CdataNBase::MatchPattern(const char* pattern, const char* text, int flags)
{
    if (!pattern || !*pattern)
        return 0;
    // The whole text must match, not a part of it.
    platform::RegExp re;
    // The group keeps alternatives together: a|b becomes ^(?:a|b)$. Without it, ^a|b$ would also
    // accept "ax", since each anchor would bind to one alternative.
    re.SetPattern((std::string("^(?:") + pattern + ")$").c_str());
    re.SetIgnoreCase(!(flags & 0x0004));
    const int matched = re.Test(text ? text : "");
    // A rejected pattern is shown to the user in an error box and then reads as no match, so
    // callers cannot tell the two apart.
    if (matched < 0) {
        Message(MSGSTYLE_BOX_ERROR, platform::utf8ToCp932("検索パターン文字列の指定に誤りがあります。").c_str());
        return 0;
    }
    return matched;
}

// Returns 1 for a plain match, the match's byte length for a pattern, and 0 when nothing is found.
// key and pos are both input and output, and a miss changes them too.
int CdataNBase::FindText(int* key, int* pos, int side, int mode, const char* search, int flags)
{
    if (!key || !pos)
        return DATAN_ERR_ARG;
    int last = mode == 1 ? GetSentenceCount() : GetRowCount();
    bool forward = flags & 0x0002;
    bool matchCase = flags & 0x0004;
    int typeUnit = mode == 1 ? 1 : 0;
    // A miss leaves the position at the end of the last sentence when searching forward, and at
    // the start of sentence 1 when searching backward.
    auto notFound = [&]() {
        if (forward) {
            *key = last;
            *pos = GetLength(last, side, typeUnit, 0);
        } else {
            *key = 1;
            *pos = 0;
        }
        return 0;
    };
    if (!search || !*search || last < 1)
        return notFound();
    // Bit 0x0010 selects the pattern search, which runs forward whatever the direction bit says;
    // that bit then just decides where a miss puts the position.
    if (flags & 0x0010)
    {
        int found = findPattern(*this, key, pos, side, mode, search, flags, last);
        return found > 0 ? found : notFound();
    }
    // The search text as (byte, kind) pairs.
    int m = static_cast<int>(std::strlen(search));
    // Kind 0 is a single byte, 1 a lead byte and 2 a trail byte. Comparing kinds as well as values
    // stops a search for "A" (0x41) from matching the second half of a double-byte character that
    // ends in 0x41.
    std::vector<unsigned char> pat(size_t(m), 0);
    std::vector<char> patKind(size_t(m), 0);
    for (int i = 0; i < m; ++i) {
        unsigned char c = static_cast<unsigned char>(search[i]);
        if (IsSjisLeadByte(c) && i + 1 < m) {
            pat[i] = c, patKind[i] = 1;
            pat[i + 1] = static_cast<unsigned char>(search[i + 1]), patKind[i + 1] = 2;
            // Both bytes are stored unfolded: a trail byte may have the value of a small letter,
            // and raising it would turn it into another character.
            ++i;
            continue;
        }
        pat[i] = matchCase ? c : upper(c);
    }
    std::vector<unsigned char> bytes;
    std::vector<char> kinds;
    std::vector<int> offsets;
    // One sentence as comparable (byte, kind) pairs with their byte offsets.
    auto prepare = [&](int k) {
        bytes.clear(), kinds.clear(), offsets.clear();
        SideView v = viewOf(*this, k, side, mode);
        if (!v)
            return;
        for (int i = 0; i < v.length; ++i) {
            WORD a = v.attrs[i];
            if (mode == 1 && !datan::isShown(a))
                continue;
            unsigned char c = static_cast<unsigned char>(v.text[i]);
            char kind = 0;
            switch (classOf(a)) {
            case SJIS_CLASS_SPACE: c = ' '; break;
            case SJIS_CLASS_TRAIL: kind = 2; break;
            case SJIS_CLASS_LEAD: kind = 1; break;
            case SJIS_CLASS_SINGLE: if (!matchCase) c = upper(c); break;
            default: break;
            }
            bytes.push_back(c), kinds.push_back(kind);
            // Visible positions are the indexes themselves: only rows need the offsets.
            if (mode != 1)
                offsets.push_back(i);
        }
    };
    // A sentence whose bytes do not hold the search text's bytes in order
    // cannot hold the text once its hidden bytes are left out, so it is passed
    // over unprepared. Blanks of the text are not asked for: every white-space
    // byte compares as one.
    auto mayHold = [&](int k) {
        SideView v = viewOf(*this, k, side, mode);
        if (!v)
            return false;
        int j = 0;
        for (int i = 0; i < v.length; ++i) {
            while (j < m && pat[j] == ' ')
                ++j;
            if (j >= m)
                break;
            unsigned char c = static_cast<unsigned char>(v.text[i]);
            // Folding goes by the kind of the search byte and ignores the class of the text byte.
            // This may let a sentence through needlessly, which costs time but no correctness,
            // because matchAt decides.
            if (!matchCase && patKind[j] == 0)
                c = upper(c);
            if (c == pat[j])
                ++j;
        }
        while (j < m && pat[j] == ' ')
            ++j;
        return j >= m;
    };
    auto matchAt = [&](int i) {
        // Bounds are tested here, so a start index that is negative or too near the end just fails
        // to match.
        if (i < 0 || i + m > static_cast<int>(bytes.size()))
            return false;
        for (int j = 0; j < m; ++j)
            if (bytes[i + j] != pat[j] || kinds[i + j] != patKind[j])
                return false;
        return true;
    };
    // Start index inside the prepared sentence for a position of the caller.
    auto indexOf = [&](int k, int p) {
        if (mode == 1)
            return p;  // visible positions are indexes of the visible bytes
        // Takes the first prepared byte at or after the position; a position past the last byte
        // gives the size of the list, where nothing can match.
        int i = 0;
        while (i < static_cast<int>(offsets.size()) && offsets[i] < p)
            ++i;
        (void)k;
        return i;
    };
    auto positionOf = [&](int i) { return mode == 1 ? i : offsets[i]; };
    int k = std::max(*key, 1);
    if (forward) {
        // Passing over a sentence with continue still runs the loop's increment, so the starting
        // position is never applied to a later sentence.
        for (bool first = true; k <= last; ++k, first = false) {
            if (!mayHold(k))
                continue;
            prepare(k);
            int n = static_cast<int>(bytes.size());
            for (int i = first ? indexOf(k, *pos) : 0; i + m <= n; ++i) {
                if (matchAt(i)) {
                    *key = k;
                    *pos = positionOf(i);
                    return 1;
                }
            }
        }
    } else {
        for (bool first = true; k >= 1; --k, first = false) {
            if (!mayHold(k))
                continue;
            prepare(k);
            int n = static_cast<int>(bytes.size());
            // Going backward, a match must end at or before the caller's position: index 10 and a
            // search text of 3 bytes make 7 the first start tried. Earlier sentences begin at
            // their last possible start, n - m.
            int from = first ? indexOf(k, *pos) - m : n - m;
            for (int i = std::min(from, n - m); i >= 0; --i) {
                if (matchAt(i)) {
                    *key = k;
                    *pos = positionOf(i);
                    return 1;
                }
            }
        }
    }
    return notFound();
}

// ------------------------------------------------------------------ phrases

int CdataNBase::GetPhraseKind(int key, int side, int mode)
{
    return datan::phraseKind(GetPhrases(key, side, mode));
}

// Turns the model's entries of five shorts into the engine's entries of three: class index, start
// and end, with the end included in the range and both given as visible positions. The caller's
// table needs room for 1 + 3 * count shorts. Returns the count, or -1 when there is nothing to
// convert.
int CdataNBase::GetPhraseTable(int key, int side, int mode, short* engineTable)
{
    SideView v = viewOf(*this, key, side, mode);
    if (!v || !v.phrases || !engineTable)
        return -1;
    int count = v.phrases[0];
    engineTable[0] = static_cast<short>(count);
    for (int e = 0; e < count; ++e) {
        const short* p = v.phrases + 1 + e * 5;
        short* q = engineTable + 1 + e * 3;
        q[0] = static_cast<short>(PosClassToIndex(p[PH_TYPE], IsEJ()));
        q[1] = static_cast<short>(datan::byteToVisible(v.attrs, v.length, p[PH_START]));
        int end = datan::byteToVisible(v.attrs, v.length, p[PH_END]);
        // An enclosing phrase ends on the byte before its closing tag; one
        // that encloses no visible byte (markup alone, at the sentence's
        // start too) ends just before its start.
        if ((p[PH_TYPE] & 0xF0) == DATAN_FAMILY_ENCLOSING)
            end = std::max(end - 1, q[1] - 1);
        // Standalone markup holds no visible byte: it goes to the engine as a
        // point before its next visible byte (an end just before its start),
        // not as a range over that byte, which the engine would keep
        // untranslated or cut from its word.
        if ((p[PH_TYPE] & 0xF0) == DATAN_FAMILY_STANDALONE)
            end = q[1] - 1;
        q[2] = static_cast<short>(end);
    }
    return count;
}

// Phrases can enclose one another, so several may hold one position. The two lists are filled in
// step, either may be null, and the caller must leave room for as many entries as the sentence has
// phrases.
int CdataNBase::GetPhrasesAt(int key, int pos, int side, int mode, short* classes, short* entries)
{
    SideView v = viewOf(*this, key, side, mode);
    if (!v || !v.phrases)
        return 0;
    int off = datan::visibleToByte(v.text, v.attrs, v.length, pos, 3, nullptr);
    int found = 0;
    for (int e = 0; e < v.phrases[0]; ++e) {
        const short* p = v.phrases + 1 + e * 5;
        // Both ends belong to the phrase, so a position on its last byte counts as inside.
        if (off < p[PH_START] || off > p[PH_END])
            continue;
        if (classes)
            classes[found] = static_cast<short>(PosClassToIndex(p[PH_TYPE], IsEJ()));
        // Entry numbers start at 1, unlike the loop index.
        if (entries)
            entries[found] = static_cast<short>(e + 1);
        ++found;
    }
    return found;
}

// Answers false just when the position lies in standalone markup. A missing side, a missing phrase
// table or a null pos all give true.
bool CdataNBase::CheckPhraseAt(int key, int* pos, int side, int mode)
{
    SideView v = viewOf(*this, key, side, mode);
    if (!v || !v.phrases || datan::phraseKind(v.phrases) < 2 || !pos)
        return true;
    int off = datan::visibleToByte(v.text, v.attrs, v.length, *pos, 3, nullptr);
    for (int e = 0; e < v.phrases[0]; ++e) {
        const short* p = v.phrases + 1 + e * 5;
        if ((p[PH_TYPE] & 0xF0) == DATAN_FAMILY_STANDALONE && off >= p[PH_START] && off <= p[PH_END])
            return false;
    }
    return true;
}

// Positions become whole words in EJ documents, then byte offsets, then a range that avoids
// existing phrases where one can be found. Returns -1 for an empty range, the error of store or
// MakeCurrent, or else the result of the sentence's own AddPhrase.
int CdataNBase::AddPhrase(int key, int start, int end, int side, int mode, int classIndex, int keepRange,
                          int restartUndo, int notify)
{
    bool ej = IsEJ();
    bool possessiveNoted = false;
    int type = mode == 0 ? 3 : 1;
    if (ej) {
        // Notes whether the caller's end falls on the apostrophe or on the s after it. This must
        // be read before the range is widened, because widening moves end; when noted, the later
        // trimming of 's is left out.
        if (classIndex == 4 && end > 1) {
            SideView v = viewOf(*this, key, side, mode);
            if (v) {
                int e1 = datan::visibleToByte(v.text, v.attrs, v.length, end, 1, nullptr);
                if (e1 < v.length && (v.text[e1] == '\'' || (v.text[e1] == 's' && e1 > 0 && v.text[e1 - 1] == '\'')))
                    possessiveNoted = true;
            }
        }
        if (!keepRange) {
            start = FindWordBreak(key, side, start, 0x8000, type, 1, 0);
            end = FindWordBreak(key, side, end, 0, type, 1, 0);
        }
        // In EJ the end arrives as the position after the phrase and becomes its last position:
        // start 3 and end 8 cover 3 to 7. In JE the end is used as given.
        end = end - 1;
    }
    if (end < start) {
        Message(MSGSTYLE_STATUS, DATAN_MSG_PHRASE_EMPTY);
        return -1;
    }
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, start, side, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    CdataNSent* s = m_pSent.get();
    const char* text = s->GetText(0);
    const WORD* attrs = s->GetAttrs(0);
    int length = s->GetTextLength(0);
    auto at = [&](int p, int align) { return datan::visibleToByte(text, attrs, length, p, align, nullptr); };
    int s0 = at(start, 0), s1 = at(start, 1), e0 = at(end, 0), e1 = at(end, 1);
    int first = s0, last = e0;
    // The two alignments can place one position on different bytes, so several ranges are
    // possible. They are tried in turn: s0 to e1, s1 to e0, then s0 with the first end between e0
    // and e1 that overlaps nothing. If all fail, s0 to e0 stands.
    if (s0 != s1 || e0 != e1) {
        if (!s->OverlapsPhrase(s0, e1)) {
            first = s0, last = e1;
        } else if (!s->OverlapsPhrase(s1, e0)) {
            first = s1, last = e0;
        } else {
            for (int e = std::min(e0, e1); e <= std::max(e0, e1); ++e) {
                if (!s->OverlapsPhrase(s0, e)) {
                    last = e;
                    break;
                }
            }
        }
    }
    // A possessive 's is not part of the phrase.
    if (ej && classIndex == 4 && end > 1 && !possessiveNoted && last >= 2 && last < length && text[last] == 's' &&
        text[last - 1] == '\'')
        last -= 2;
    // In "John's" with last on byte 5, the trimming above leaves last on byte 3, so the phrase is
    // "John". The class index means different classes in EJ and JE, hence the conversion.
    return s->AddPhrase(PosIndexToClass(classIndex, ej), first, last, 0, 0, 0, notify);
}

int CdataNBase::SetPhraseType(int key, int pos, int side, int mode, int classIndex, int restartUndo)
{
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, pos, side, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    // The offset is worked out after MakeCurrent, so that it is measured on the edit buffer of the
    // loaded sentence, the same text that SetPhraseType then changes.
    int off = GetByteOffset(key, side, pos, mode, 3);
    return m_pSent->SetPhraseType(PosIndexToClass(classIndex, IsEJ()), off);
}

int CdataNBase::DeletePhrase(int key, int pos, int side, int mode, int restartUndo)
{
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, pos, side, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->DeletePhraseAt(GetByteOffset(key, side, pos, mode, 3));
}

// Start, end and type go to the sentence unconverted, unlike AddPhrase: the range must already be
// in the sentence's own offsets and the type a class, not a class index. It works on side 0.
int CdataNBase::AddPhraseRaw(int key, int start, int end, int mode, int type, int restartUndo)
{
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, start, 0, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->AddPhrase(type, start, end, 0, 0, 0, 1);
}

int CdataNBase::AddPhraseChecked(int key, int start, int end, int start2, int end2, int mode, int type,
                                 int restartUndo)
{
    int rc = MakeCurrent(key, start, 0, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->AddPhraseChecked(type, start, end, start2, end2);
}

int CdataNBase::RemoveMarkupPhrases(int key, int mode, int notify, int statusNotify)
{
    int rc = MakeCurrent(key, 0, 0, mode, 0);
    if (rc != DATAN_OK)
        return rc;
    rc = m_pSent->RemoveMarkupPhrases(statusNotify);
    // The redraw depends on notify and on having a pane, not on whether the removal succeeded; a
    // failed MakeCurrent has already returned by then.
    if (notify == 1 && m_pPane)
        GetPane()->RedrawSentence(key, 0, 0, 0);
    return rc;
}

int CdataNBase::MapTranslationPhrases(int key, int mode, const short* engineTable, int restartUndo)
{
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, 0, 1, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->MapPhrasesToTranslation(engineTable);
}

// ----------------------------------------------------- translation information

int CdataNBase::SetTranslateInfo(int key, int mode, int length, const void* info, const short* srcTable,
                                 const short* trnTable, int color)
{
    if (store() != DATAN_OK)
        return -1;
    // A positive length or a pointer is enough to count as information; the two are not required
    // together.
    bool withInfo = length > 0 || info;
    if (withInfo) {
        if (!srcTable)
            ClearPhrases(key, 0, mode, 0);
    } else {
        // With neither information nor tables the call is a reset: phrases of both sides go, and
        // offset -1 marks the sentence as having no information, which GetTranslateInfo tests for.
        if (!srcTable && !trnTable) {
            ClearPhrases(key, 0, mode, 0);
            ClearPhrases(key, 1, mode, 0);
            SetInfoOffset(key, -1, mode, 0);
            return 0;
        }
        if (!srcTable)
            ClearPhrases(key, 0, mode, 0);
    }
    // The translation's phrases are mapped only when both tables are given; with just one of them,
    // side 1 ends up without phrases.
    if (srcTable && trnTable)
        MapTranslationPhrases(key, mode, trnTable, 0);
    else
        ClearPhrases(key, 1, mode, 0);
    if (withInfo && m_pWio) {
        int old = GetInfoOffset(key, mode);
        int at = m_pWio->Write(old, length, info);
        // A negative offset from Write keeps the stored one, so a failed write does not lose the
        // link to the earlier information.
        if (at >= 0 && at != old)
            SetInfoOffset(key, at, mode, 0);
    }
    if (color == 1 && withInfo)
        ApplyTranslateColors(key, mode, info, length, nullptr);
    return 0;
}

// The phrase tables are filled whether or not stored information exists. Without it, length
// becomes 0, the buffer an empty string and the result 0.
int CdataNBase::GetTranslateInfo(int key, int mode, int* length, void* buffer, int bufferSize, short* srcTable,
                                 short* trnTable)
{
    if (srcTable)
        GetPhraseTable(key, 0, mode, srcTable);
    if (trnTable)
        GetPhraseTable(key, 1, mode, trnTable);
    int offset = GetInfoOffset(key, mode);
    if (offset >= 0 && m_pWio)
        return m_pWio->Read(offset, length, buffer, bufferSize);
    if (length)
        *length = 0;
    if (buffer && bufferSize > 0)
        static_cast<char*>(buffer)[0] = '\0';
    return 0;
}

// With info, both sides are coloured range by range from the engine's correspondences. Without it,
// the whole translation gets one colour chosen from the sentence's generation state, and
// phraseList may then change parts of it.
int CdataNBase::ApplyTranslateColors(int key, int mode, const void* info, int length, const short* phraseList)
{
    int rc = MakeCurrent(key, 0, 1, mode, 0);
    if (rc != DATAN_OK)
        return rc;
    CdataNSent* s = m_pSent.get();
    if (info) {
        // The engine's correspondences, decoded by the EJ engine's decoder or,
        // in JE documents, from the packed code list; a failed decoding changes nothing.
        const bool ej = IsEJ();
        std::vector<WORD>& table = m_colourTable;
        // The member table keeps its storage between calls; refilling it with zeros removes what
        // an earlier sentence left. 26640 is its size in bytes, hence 13320 words.
        table.assign(26640 / 2, 0);
        if (ej) {
            if (td_get_data_ej(static_cast<const char*>(info), length, reinterpret_cast<char*>(table.data()), 26640) < 0)
                return 0;
        } else if (ExpandCodeList(static_cast<const BYTE*>(info), length, table.data(), 26640) != 0) {
            return 0;
        }
        int entries = table[0];
        // Header words 2 and 3 are byte offsets into the table; halving makes them word indexes,
        // so 8 becomes 4.
        int entryBase = table[2] / 2;
        int rangeBase = table[3] / 2;
        // A side's visible positions as bytes: the offset of each shown byte,
        // listed once, since colouring leaves what is shown as it is and a
        // sentence has dozens of ranges to place.
        std::vector<int> shown[2];
        bool listed[2] = {false, false};
        auto colour = [&](int side, int start, int length, WORD cls) {
            int n = s->GetTextLength(side);
            WORD* attrs = s->GetAttrsForChange(side);
            std::vector<int>& at = shown[side];
            // exchange returns the old flag, so the list is built on a side's first range and
            // reused for the later ones.
            if (!std::exchange(listed[side], true))
                for (int i = 0; i < n; ++i)
                    if (datan::isShown(attrs[i]))
                        at.push_back(i);
            // A position outside the list maps to the end of the text, so a range starting there
            // colours nothing and one running past it stops at the last byte.
            auto byteOf = [&](int pos) { return pos >= 0 && size_t(pos) < at.size() ? at[size_t(pos)] : n; };
            // The start as it falls, the end after the last shown byte before it.
            int from = byteOf(start);
            int to = byteOf(start + length);
            // Moves back over hidden bytes so that markup after the range keeps its colour. With
            // bytes 0, 1, 5 and 6 shown, start 0 and length 2 give to = 5, which drops to 2, and
            // bytes 0 and 1 are coloured.
            while (to > 0 && !datan::isShown(attrs[to - 1]))
                --to;
            for (int i = from; i < to && i < n; ++i)
                attrs[i] = (attrs[i] & ~DATAN_AT_COLOR) | (cls & DATAN_AT_COLOR);
        };
        for (int e = 0; e < entries; ++e) {
            // An entry takes seven words. Those read here are the first range, the number of
            // source ranges, the number of translation ranges, the child test at word 4 and the
            // colour code at word 5.
            size_t at = size_t(entryBase) + size_t(e) * 7;
            if (at + 6 > table.size())
                break;
            WORD code = table[at + 5];
            // EJ colours only the leaves: an element with children is a phrase.
            if ((code & 0x8000) || (ej && static_cast<short>(table[at + 4]) > 0))
                continue;
            WORD cls = static_cast<WORD>(m_pPane ? GetPane()->GetAttrColorIndex(code) : 0);
            int firstRange = table[at], srcRanges = table[at + 1], trnRanges = table[at + 2];
            // Source ranges come first and translation ranges follow directly: firstRange 4 with
            // two source ranges and one translation range uses 4 and 5 for side 0 and 6 for side
            // 1.
            for (int r = 0; r < srcRanges + trnRanges; ++r) {
                size_t p = size_t(rangeBase) + size_t(firstRange + r) * 2;
                if (p + 1 >= table.size())
                    break;
                colour(r < srcRanges ? 0 : 1, table[p], table[p + 1], cls);
            }
        }
        return 0;
    }
    WORD gen = s->GetState() & DATAN_ST_GENERATION;
    // The three translation memory states share colour 7; any other state gets colour 1.
    bool hit = gen == DATAN_GEN_TM_EXACT || gen == DATAN_GEN_TM_PATTERN || gen == DATAN_GEN_TM_NEAR;
    int n = s->GetTextLength(1);
    WORD* attrs = s->GetAttrsForChange(1);
    for (int i = 0; i < n; ++i)
        attrs[i] = (attrs[i] & ~DATAN_AT_COLOR) | (hit ? 7 : 1);
    // In a pattern hit, the listed phrases go back to colour 1 and stand out from the rest. Ends
    // are included, and an entry whose end lies before its start colours nothing.
    if (gen == DATAN_GEN_TM_PATTERN && phraseList) {
        for (int e = 0; e < phraseList[0]; ++e) {
            const short* q = phraseList + 1 + e * 3;
            for (int i = std::max<int>(q[1], 0); i <= q[2] && i < n; ++i)
                attrs[i] = (attrs[i] & ~DATAN_AT_COLOR) | 1;
        }
    }
    return 0;
}
