// Phrase operations of the edit buffer: adding with the overlap rules,
// changing, deleting, keeping the tables in step with edits, and the
// translation's table built from the engine's result.
#include "client/modules/util/utilSjis.h"
#include "dataNBase.h"
#include "dataNSent.h"
#include "libs/mrmsg/msgApi.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cstring>

namespace {

// Keeps the source's phrase table ordered by start, with the longer range first where starts are
// equal, and free of crossing ranges when phrases go in through AddPhrase. Markup phrases also own
// attribute words: their tag bytes lose the visible bit when added and get it back when the phrase
// is deleted or emptied. Code that drops several entries first marks them dead with START 0 and
// END -1, then lets compact close the gaps. Translation entries are matched to source entries by
// index, so there dead entries stay in place.
short* entry(short* table, int e) { return table + 1 + e * 5; }
const short* entry(const short* table, int e) { return table + 1 + e * 5; }

// A range of one byte has END equal to START and is valid; 0 and -1 are the usual mark of a dead
// entry.
bool valid(const short* p) { return p[PH_END] >= p[PH_START]; }

// The last entry that spans `position`; -1 when none does.
int lastEntryAt(const short* table, int position)
{
    // Outer phrases stand before the ones they contain, so the last match is the innermost: with
    // 10..30 and 12..15 in the table, position 13 finds the second.
    int found = -1;
    for (int e = 0; e < table[0]; ++e) {
        const short* p = entry(table, e);
        if (position >= p[PH_START] && position <= p[PH_END])
            found = e;
    }
    return found;
}

}  // namespace

// Copies live entries down over dead ones and keeps their order. Entry numbers change, so it must
// not run inside a loop that still counts on them.
void CdataNSent::compact(int side)
{
    short* t = m_phrases[side];
    int out = 0;
    for (int e = 0; e < t[0]; ++e) {
        if (!valid(entry(t, e)))
            continue;
        if (out != e)
            std::memcpy(entry(t, out), entry(t, e), sizeof(short) * 5);
        ++out;
    }
    t[0] = static_cast<short>(out);
}

bool CdataNSent::OverlapsPhrase(int first, int last) const
{
    const short* t = m_phrases[0];
    for (int e = 0; e < t[0]; ++e) {
        const short* p = entry(t, e);
        int s = p[PH_START], x = p[PH_END];
        if ((first < s && last >= s && last < x) || (first > s && first <= x && last > x))
            return true;
    }
    return false;
}

// Returns the new entry's place counted from 1, 0 for an identical range when quiet is 1, or -1
// when refused. The table and state are untouched until every existing entry has been checked.
// Quiet spares only the message for an identical range; a crossing or wrongly nested one is still
// reported.
int CdataNSent::AddPhrase(int type, int start, int end, int start2, int end2, int quiet, int notify)
{
    short* t = m_phrases[0];
    if (t[0] >= DATAN_PHRASE_MAX) {
        message(MSGSTYLE_STATUS_8449, DATAN_MSG_PHRASE_FULL);
        return -1;
    }
    int newClass = type & 0x0F;
    for (int e = 0; e < t[0]; ++e) {
        const short* p = entry(t, e);
        int s = p[PH_START], x = p[PH_END];
        // Class 1 is the special case in nesting: nothing may be added inside an existing class 1
        // phrase, and a new class 1 phrase may not enclose one of another class. A class 1 phrase
        // inside one of another class is accepted.
        int cls = p[PH_TYPE] & 0x0F;
        int msg = 0;
        if (start < s && end >= s && end < x)
            msg = DATAN_MSG_PHRASE_CROSS;
        else if (start > s && start <= x && end > x)
            msg = DATAN_MSG_PHRASE_CROSS;
        else if (start == s && end == x) {
            if (quiet == 1)
                return 0;
            msg = DATAN_MSG_PHRASE_SAME;
        } else if (cls == 1 && start >= s && end <= x)
            msg = DATAN_MSG_PHRASE_NEST;
        else if (cls != 1 && start <= s && end >= x && newClass == 1)
            msg = DATAN_MSG_PHRASE_NEST;
        if (msg) {
            message(MSGSTYLE_STATUS_8449, msg);
            return -1;
        }
    }
    int at = 0;
    while (at < t[0]) {
        const short* p = entry(t, at);
        // With 10..20 in the table, 10..30 goes before it, because 20 is less than 30, and 12..15
        // goes after it. lastEntryAt depends on this order.
        if (p[PH_START] > start || (p[PH_START] == start && p[PH_END] < end))
            break;
        ++at;
    }
    // The check for a full table at the top leaves room for the tail to move up by one entry.
    std::memmove(entry(t, at + 1), entry(t, at), sizeof(short) * 5 * size_t(t[0] - at));
    short* p = entry(t, at);
    p[PH_TYPE] = static_cast<short>(type);
    p[PH_START] = static_cast<short>(start);
    p[PH_END] = static_cast<short>(end);
    p[PH_START2] = static_cast<short>(start2);
    p[PH_END2] = static_cast<short>(end2);
    ++t[0];
    // The translation's entries are matched to the source's by index, so one more source entry
    // puts that table out of step.
    emptyTranslationPhrases();
    SetState(m_wState & ~DATAN_ST_TRANSLATED, 1);
    if (m_pModel && m_pModel->GetPane() && quiet != 1 && notify)
        m_pModel->GetPane()->ClearMarks(1);
    return at + 1;
}

// Checks the range according to the family before anything is changed. The result is not simply
// success or failure: -1 means refused, the entry count means the markup was passed over, and
// otherwise it is what AddPhrase returns.
int CdataNSent::AddPhraseChecked(int type, int start, int end, int start2, int end2)
{
    int limit = GetTextLength(0) + 1;
    const short* t = m_phrases[0];
    int family = type & 0xF0;
    auto refuse = [&]() {
        message(MSGSTYLE_STATUS_CLEAR, 0);
        return -1;
    };
    if (start < 0 || start > limit || end < 0 || end > limit)
        return refuse();
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    std::vector<WORD>& attrs = m_attrs[0];
    auto hide = [&](int from, int to) {
        for (int i = std::max(from, 0); i <= to && i < GetTextLength(0); ++i)
            attrs[i] &= ~DATAN_AT_VISIBLE;
    };
    if (family == DATAN_FAMILY_ENCLOSING) {
        // A start2 of -1 is allowed and stands for no opening tag, as hide then has no bytes to
        // work on.
        if (!within(start2, -1, limit) || !within(end2, 0, limit) || start2 > end2 || !(start2 <= end || start <= end2))
            return refuse();
        for (int e = 0; e < t[0]; ++e) {
            const short* p = entry(t, e);
            // Markup is passed over without a message when an existing phrase begins or ends
            // inside one of the two tags, since that phrase would then border on hidden bytes.
            // Phrases lying wholly between the tags are fine.
            for (int v : {int(p[PH_START]), int(p[PH_END])})
                if (within(v, start, start2) || within(v, end2, end))
                    return t[0];
        }
        hide(start, start2);
        hide(end2, end);
        return AddPhrase(type, start, end, start2, end2, 1, 1);
    }
    if (family == DATAN_FAMILY_STANDALONE) {
        // The hidden piece may be empty, written as start2 one above end2: within 5..6, start2 6
        // and end2 5 pass.
        if (!within(start2, start, end) || !within(end2, start, end) || start2 > end2 + 1)
            return refuse();
        for (int e = 0; e < t[0]; ++e) {
            const short* p = entry(t, e);
            if (within(p[PH_START], start, end) || within(p[PH_END], start, end))
                return t[0];
        }
        hide(start2, end2);
        return AddPhrase(type, start, end, start2, end2, 1, 1);
    }
    // Marked phrases hide no bytes, and with quiet 0 an identical range is reported as well.
    return AddPhrase(type, start, end, start2, end2, 0, 1);
}

// Changes the innermost phrase at the position. Returns -1 when there is none, when class 1 would
// enclose another entry, or when the phrase is standalone.
int CdataNSent::SetPhraseType(int cls, int position)
{
    short* t = m_phrases[0];
    const int found = lastEntryAt(t, position);
    if (found < 0)
        return -1;
    short* p = entry(t, found);
    if (cls == 1) {
        for (int e = 0; e < t[0]; ++e) {
            const short* q = entry(t, e);
            if (e != found && q[PH_START] >= p[PH_START] && q[PH_END] <= p[PH_END]) {
                message(MSGSTYLE_STATUS_8449, DATAN_MSG_PHRASE_NEST);
                return -1;
            }
        }
    }
    if ((p[PH_TYPE] & 0xF0) == DATAN_FAMILY_STANDALONE)
        return -1;
    // Only the class changes and the family stays: type 0x12 given class 3 becomes 0x13.
    p[PH_TYPE] = static_cast<short>((cls & 0x0F) | (p[PH_TYPE] & 0xF0));
    if (notifying())
        m_pModel->GetPane()->RedrawSentence(m_nKey, position, 0, 0);
    return 0;
}

// Deletes the innermost phrase at the position and returns how many remain, so 0 is a success and
// -1 means nothing was found. The text itself stays: tag bytes of a deleted markup phrase turn
// into visible text.
int CdataNSent::DeletePhraseAt(int position)
{
    short* t = m_phrases[0];
    const int found = lastEntryAt(t, position);
    if (found < 0)
        return -1;
    short* p = entry(t, found);
    // Read before the memmove, which puts the next entry where p points; the choice of message
    // below still needs it.
    int family = p[PH_TYPE] & 0xF0;
    std::vector<WORD>& attrs = m_attrs[0];
    auto show = [&](int from, int to) {
        for (int i = std::max(from, 0); i <= to && i < GetTextLength(0); ++i)
            attrs[i] |= DATAN_AT_VISIBLE;
    };
    if (family == DATAN_FAMILY_ENCLOSING) {
        show(p[PH_START], p[PH_START2]);
        show(p[PH_END2], p[PH_END]);
    } else if (family == DATAN_FAMILY_STANDALONE) {
        show(p[PH_START], p[PH_END]);
    }
    std::memmove(entry(t, found), entry(t, found + 1), sizeof(short) * 5 * size_t(t[0] - found - 1));
    --t[0];
    emptyTranslationPhrases();
    SetState(m_wState & ~DATAN_ST_TRANSLATED, 1);
    if (notifying()) {
        message(MSGSTYLE_STATUS, family ? DATAN_MSG_MARKUP_DELETED : DATAN_MSG_PHRASE_DELETED);
        m_pModel->GetPane()->RedrawSentence(m_nKey, position, 2, 0);
    }
    return t[0];
}

int CdataNSent::RemoveMarkupPhrases(int notify)
{
    short* t = m_phrases[0];
    for (int e = 0; e < t[0]; ++e) {
        short* p = entry(t, e);
        // Anything above 15 in the low byte has a family other than marked. The entries are only
        // marked dead here, so that the loop's numbering holds until compact.
        if ((p[PH_TYPE] & 0xFF) > 15)
            p[PH_START] = 0, p[PH_END] = -1;
    }
    compact(0);
    emptyTranslationPhrases();
    ComputeAttrs(0, 0x8000, 0);
    if (notify)
        SetState(m_wState & ~DATAN_ST_TRANSLATED, notify);
    return t[0];
}

int CdataNSent::ClearPhrases(int side)
{
    side = side ? 1 : 0;
    // Taken before the count is zeroed, since the table no longer shows its kind afterwards.
    int kind = datan::phraseKind(m_phrases[side]);
    m_phrases[side][0] = 0;
    if (kind > 1) {
        ComputeAttrs(side, 0x8000, 0);
        m_nInfoOffset = -1;
        if (m_pModel && m_pModel->GetPane() && m_nNotify == 1)
            m_pModel->GetPane()->RedrawSentence(m_nKey, 0, 6, 0);
    }
    return 0;
}

// Moves every position at or after the insertion point. For a phrase 10..20 and three bytes
// inserted, offset 10 gives 13..23, offset 15 gives 10..23 and offset 21 changes nothing.
// Positions of -1 mean none and stay.
void CdataNSent::ShiftPhrases(int side, int offset, int count)
{
    short* t = m_phrases[side ? 1 : 0];
    for (int e = 0; e < t[0]; ++e) {
        short* p = entry(t, e);
        for (int w = PH_START; w <= PH_END2; ++w)
            if (p[w] >= offset && p[w] >= 0)
                p[w] = static_cast<short>(p[w] + count);
    }
}

// Brings a table in line with the removal of count bytes at offset. For a phrase 10..20, removing
// 8..12 gives 8..15, and removing 18..22 gives 10..17.
int CdataNSent::AdjustPhrasesForDelete(int side, int offset, int count, int notify)
{
    side = side ? 1 : 0;
    short* t = m_phrases[side];
    int before = t[0];
    int last = offset + count - 1;
    int straddling = 0;
    for (int e = 0; e < t[0]; ++e) {
        const short* p = entry(t, e);
        // Counted before any position changes, as the second loop overwrites the starts and ends
        // compared here.
        if (p[PH_START] < offset && p[PH_END] >= offset)
            ++straddling;
    }
    for (int e = 0; e < t[0]; ++e) {
        short* p = entry(t, e);
        // A dead entry, such as MapPhrasesToTranslation leaves for a phrase that did not come
        // across, must not have its 0 and -1 shifted.
        if (!valid(p))
            continue;
        if (p[PH_START] >= offset && p[PH_END] <= last) {
            p[PH_START] = 0, p[PH_END] = -1, p[PH_START2] = -1, p[PH_END2] = -1;
            continue;
        }
        if (p[PH_START] > last)
            p[PH_START] = static_cast<short>(p[PH_START] - count);
        else if (p[PH_START] >= offset)
            p[PH_START] = static_cast<short>(offset);
        for (int w : {int(PH_END), int(PH_START2), int(PH_END2)}) {
            if (p[w] < 0 || p[w] < offset)
                continue;
            // A position inside the removed stretch falls back to the byte before it, while a
            // start moves to the first byte after it. A tag removed as a whole thus ends up with
            // its end below its start.
            p[w] = static_cast<short>(p[w] > last ? p[w] - count : offset - 1);
        }
    }
    // The translation's dead entries are not compacted, so its entry numbers still match the
    // source's.
    if (side == 1)
        return 0;
    // Also drops markup that the removal left empty, so lost counts those phrases along with the
    // ones removed whole.
    MarkTagPhrases();
    int lost = before - t[0];
    if (lost > 0) {
        // The message is left out only when notify is 1 and no phrase reached from before the
        // offset into the removed stretch or beyond it.
        if (!(notify == 1 && straddling == 0))
            message(MSGSTYLE_STATUS_LOST, DATAN_MSG_PHRASE_LOST);
        emptyTranslationPhrases();
    }
    return lost;
}

// Drops source markup that no longer has anything to mark, and first makes its remaining bytes
// visible, since without an entry nothing would bring them back.
void CdataNSent::MarkTagPhrases()
{
    short* t = m_phrases[0];
    std::vector<WORD>& attrs = m_attrs[0];
    int n = GetTextLength(0);
    for (int e = 0; e < t[0]; ++e) {
        short* p = entry(t, e);
        if (!valid(p))
            continue;
        int family = p[PH_TYPE] & 0xF0;
        // The tags now touch: with tags 10..12 and 18..20, removing 13..17 leaves START2 at 12 and
        // END2 at 13.
        bool empty = family == DATAN_FAMILY_ENCLOSING && p[PH_START2] + 1 == p[PH_END2];
        // The hidden piece now fills the whole phrase: 5..9 with piece 5..8 becomes 5..8 once byte
        // 9 is removed.
        bool whole = family == DATAN_FAMILY_STANDALONE && p[PH_START2] == p[PH_START] && p[PH_END2] == p[PH_END];
        if (empty || whole) {
            for (int i = std::max<int>(p[PH_START], 0); i <= p[PH_END] && i < n; ++i)
                attrs[i] |= DATAN_AT_VISIBLE;
            p[PH_START] = 0, p[PH_END] = -1;
        }
    }
    compact(0);
}

// Takes a count and entries of three words, of which the second and third are the first and last
// visible byte numbers in the translation. Returns -1 and changes nothing when the table is null
// or its count differs from the source's; otherwise returns the entry count, dead entries
// included.
int CdataNSent::MapPhrasesToTranslation(const short* engineTable)
{
    short* src = m_phrases[0];
    if (!engineTable || engineTable[0] != src[0])
        return -1;
    short* trn = m_phrases[1];
    // Left empty until the markup is in, so the insertions find no entries to shift; final
    // positions are written afterwards.
    trn[0] = 0;
    // Each piece of the source's markup goes into the gap of the translation
    // that the engine gave it: an opening tag before the phrase's first
    // visible byte, a closing tag after its last, a standalone piece at its
    // point. Pieces that share a gap go in the order they stand in the
    // source, so that the markup keeps its order and nesting.
    struct Piece {
        int offset;  // in the translation before the insertion
        int from;    // first byte in the source
        int length;
        int final = -1;
    };
    std::vector<Piece> pieces;
    std::vector<std::array<int, 2>> ofEntry(size_t(src[0]), {-1, -1});  // pieces of each entry
    const int visible = datan::visibleCount(GetAttrs(1), GetTextLength(1));
    // A gap as a byte offset: before the visible byte with that number, at a
    // character's first byte (never between the two bytes of one).
    auto offsetOf = [&](int gap) {
        // A closing tag asks for the gap last + 1, which lies beyond the last visible byte when
        // the phrase ends the text.
        if (gap >= visible)
            return GetTextLength(1);
        int at = datan::visibleToByte(GetText(1), GetAttrs(1), GetTextLength(1), gap, 3, nullptr);
        while (at > 0 && (GetAttrs(1)[at] & DATAN_AT_CLASS) == 0x2000)
            --at;
        return at;
    };
    auto add = [&](int e, int slot, int gap, int from, int length) {
        // An index and not a pointer, because push_back may move the pieces.
        ofEntry[size_t(e)][size_t(slot)] = int(pieces.size());
        pieces.push_back({offsetOf(gap), from, length});
    };
    for (int e = 0; e < src[0]; ++e) {
        const short* p = entry(src, e);
        const short* q = engineTable + 1 + e * 3;
        const int first = q[1], last = q[2];
        // Out-of-range positions (negative, 0x7FFF, an end before the point
        // just before the start) bring no markup across.
        if (first < 0 || first == 0x7FFF || last == 0x7FFF || last < first - 1)
            continue;
        const int family = p[PH_TYPE] & 0xF0;
        if (family == DATAN_FAMILY_ENCLOSING) {
            // A tag of fewer than two bytes gives no piece, and without both pieces the entry
            // stays dead.
            if (p[PH_START] < p[PH_START2])
                add(e, 0, first, p[PH_START], p[PH_START2] - p[PH_START] + 1);
            if (p[PH_END2] < p[PH_END])
                add(e, 1, last + 1, p[PH_END2], p[PH_END] - p[PH_END2] + 1);
        } else if (family == DATAN_FAMILY_STANDALONE && p[PH_START2] <= p[PH_END2]) {
            add(e, 0, first, p[PH_START2], p[PH_END2] - p[PH_START2] + 1);
        }
    }
    std::vector<int> order(pieces.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Sorts the indices and not the pieces, because ofEntry refers to pieces by their place.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const Piece& a = pieces[size_t(x)];
        const Piece& b = pieces[size_t(y)];
        return a.offset != b.offset ? a.offset < b.offset : a.from < b.from;
    });
    int shift = 0;
    for (int i : order) {
        // Each piece ends up behind all earlier ones: pieces of 3 and 4 bytes for offsets 4 and 9
        // end up at 4 and 12.
        pieces[size_t(i)].final = pieces[size_t(i)].offset + shift;
        shift += pieces[size_t(i)].length;
    }
    // From the last piece back, so that every offset still holds when it is used.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Piece& piece = pieces[size_t(*it)];
        // The attribute words go along with the bytes, so a hidden tag is hidden in the
        // translation too and takes no visible number.
        InsertTextWithAttrs(piece.offset, 1, GetText(0) + piece.from, GetAttrs(0) + piece.from, piece.length, 0, 0);
    }
    auto byteOf = [&](int pos, int align) {
        return datan::visibleToByte(GetText(1), GetAttrs(1), GetTextLength(1), pos, align, nullptr);
    };
    for (int e = 0; e < src[0]; ++e) {
        const short* p = entry(src, e);
        const short* q = engineTable + 1 + e * 3;
        const int family = p[PH_TYPE] & 0xF0;
        // Every source entry gets one here, dead unless a case below fills it in, which keeps the
        // numbering of both tables equal.
        short* r = entry(trn, trn[0]);
        r[PH_TYPE] = p[PH_TYPE];
        r[PH_START] = 0;
        r[PH_END] = r[PH_START2] = r[PH_END2] = -1;
        const Piece* open = ofEntry[size_t(e)][0] >= 0 ? &pieces[size_t(ofEntry[size_t(e)][0])] : nullptr;
        const Piece* close = ofEntry[size_t(e)][1] >= 0 ? &pieces[size_t(ofEntry[size_t(e)][1])] : nullptr;
        if (family == DATAN_FAMILY_ENCLOSING && open && close) {
            r[PH_START] = static_cast<short>(open->final);
            r[PH_START2] = static_cast<short>(open->final + open->length - 1);
            r[PH_END2] = static_cast<short>(close->final);
            r[PH_END] = static_cast<short>(close->final + close->length - 1);
        } else if (family == DATAN_FAMILY_STANDALONE && open) {
            r[PH_START] = r[PH_START2] = static_cast<short>(open->final);
            r[PH_END2] = static_cast<short>(open->final + open->length - 1);
            // END lies one byte beyond the piece: three bytes at 4 give END2 6 and END 7.
            r[PH_END] = static_cast<short>(r[PH_END2] + 1);
        } else if (family == DATAN_FAMILY_MARKED && q[1] >= 0 && q[1] != 0x7FFF && q[2] >= 0 && q[2] != 0x7FFF) {
            // Looked up only after the insertions, as these moved the byte offsets but not the
            // visible numbers.
            r[PH_START] = static_cast<short>(byteOf(q[1], 1));
            r[PH_END] = static_cast<short>(byteOf(q[2], 0));
        }
        ++trn[0];
    }
    return trn[0];
}
