// The edit buffer: loading and storing a row, status, texts, attribute words
// and the character edits.
#include "dataNSent.h"

#include "client/modules/util/utilSjis.h"
#include "dataNBase.h"
#include "libs/mrmsg/msgApi.h"

#include <algorithm>
#include <cstring>

namespace datan {

// True for the four classes that count as text: 0x0000, 0x1000, 0x2000 and 0x4000. A word of
// another class never counts as shown, even with its visible bit set, because isShown asks here
// first.
bool isCounted(WORD attr)
{
    WORD cls = attr & DATAN_AT_CLASS;
    return cls == 0x0000 || cls == 0x1000 || cls == 0x2000 || cls == 0x4000;
}

bool isShown(WORD attr)
{
    return isCounted(attr) && (attr & DATAN_AT_VISIBLE);
}

// Turns the index of a shown byte into a byte offset. A pos that matches no shown byte, past the
// end or negative, gives length. align settles which side of the hidden bytes to land on: 0 goes
// forward over those after the byte, 1 goes back over those before it, 2 looks at the phrases, and
// another value leaves the offset as found.
int visibleToByte(const char* text, const WORD* attrs, int length, int pos, int align, const short* phrases)
{
    (void)text;
    int off = length;
    int count = 0;
    for (int i = 0; i < length; ++i) {
        if (!isShown(attrs[i]))
            continue;
        if (count == pos) {
            off = i;
            break;
        }
        ++count;
    }
    // The start of the text is never moved, whatever the alignment.
    if (off == 0)
        return 0;
    // Stops on the last hidden byte ahead of the next shown one, so the result may itself be a
    // hidden byte.
    if (align == 0) {
        while (off + 1 < length && !isShown(attrs[off + 1]))
            ++off;
    } else if (align == 1) {
        // With bytes a, hidden, hidden, b, position 1 finds b at 3 and comes back to 1, directly
        // behind a.
        while (off > 0 && !isShown(attrs[off - 1]))
            --off;
    } else if (align == 2 && phrases) {
        // The table holds its entry count in the first short and then five shorts an entry. A
        // position one past the second start of an enclosing phrase is answered with the phrase's
        // first start, so that what goes in there lands before the whole phrase.
        for (int e = 0; e < phrases[0]; ++e) {
            const short* p = phrases + 1 + e * 5;
            if ((p[PH_TYPE] & 0xF0) == DATAN_FAMILY_ENCLOSING && off == p[PH_START2] + 1)
                return p[PH_START];
        }
    }
    return off;
}

// Counts the shown bytes before offset, the reverse of visibleToByte. An offset past length counts
// the whole text and a negative one gives 0.
int byteToVisible(const WORD* attrs, int length, int offset)
{
    int count = 0;
    for (int i = 0; i < length && i < offset; ++i)
        if (isShown(attrs[i]))
            ++count;
    return count;
}

int visibleCount(const WORD* attrs, int length)
{
    return byteToVisible(attrs, length, length);
}

// Gives a bit mask over the table: 1 for a type whose low byte is below 16, 2 for a higher one, 3
// when both occur, and 0 for a null or empty table. A result above 1 therefore means that at least
// one higher type is present.
int phraseKind(const short* table)
{
    if (!table)
        return 0;
    int kind = 0;
    for (int e = 0; e < table[0]; ++e)
        kind |= (table[1 + e * 5 + PH_TYPE] & 0xFF) < 16 ? 1 : 2;
    return kind;
}

}  // namespace datan

namespace {

// The attribute of a typed byte of class `cls`, when the caller gives none.
WORD typedAttr(WORD cls) { return cls == SJIS_CLASS_LEAD ? 0x1801 : cls == SJIS_CLASS_SPACE ? 0x4801 : 0x0801; }

// Class of byte i, a byte after a first byte being a second byte.
WORD classAt(const char* text, int i, bool afterLead)
{
    // The byte's own value does not matter here: the second byte of a Shift-JIS character may look
    // like a letter or like another first byte.
    if (afterLead)
        return SJIS_CLASS_TRAIL;
    return datan::charClass(static_cast<unsigned char>(text[i]));
}

}  // namespace

// The model and the list must both be given. The reserved room only saves reallocation while
// typing, since the buffers grow past it as needed. Clear then brings them to the valid empty
// form.
int CdataNSent::Init(CdataNBase* model, CdataNSentList* list)
{
    if (!model || !list)
        return DATAN_ERR_ARG;
    m_pModel = model;
    m_pList = list;
    for (int s = 0; s < 2; ++s) {
        m_text[s].reserve(5000);
        m_attrs[s].reserve(5000);
    }
    m_note.reserve(5000);
    Clear();
    return DATAN_OK;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The buffers then
// lack even their terminator, and with the list gone Load and Store return an error until Init is
// called again.
void CdataNSent::Free()
{
    for (int s = 0; s < 2; ++s) {
        std::vector<char>().swap(m_text[s]);
        std::vector<WORD>().swap(m_attrs[s]);
    }
    std::vector<char>().swap(m_note);
    m_pList = nullptr;
}

// Sets the empty form that the other methods rely on: each text holds its closing zero, and its
// attribute array has exactly one word per text byte, terminator included. The key of 0 makes a
// following Store do nothing.
void CdataNSent::Clear()
{
    m_nKey = 0;
    m_wMode = 0;
    for (int s = 0; s < 2; ++s) {
        m_text[s].assign(1, '\0');
        m_attrs[s].assign(1, DATAN_AT_TERMINATOR);
        // Only the count is reset; the entries behind it are stale and must not be read.
        m_phrases[s][0] = 0;
    }
    m_note.assign(1, '\0');
    m_wKind = 0;
    m_wState = 0;
    m_wLoadedState = 0;
    m_nInfoOffset = -1;
    m_nMask = 0;
}

// The pane is told of changes only while m_nNotify is 1. Load and Store set it to 0 as they work
// and back to 1 on the ways out that follow.
bool CdataNSent::notifying() const
{
    return m_nNotify == 1 && m_pModel && m_pModel->GetPane();
}

void CdataNSent::message(int style, int number)
{
    if (m_pModel)
        m_pModel->Message(style, number);
}

// Copies a row out of the list into the buffer, overwriting what is there: unsaved edits have to
// be stored first. The caret values are only remembered here.
int CdataNSent::Load(int key, int caretPos, int caretSide, int mode)
{
    m_nKey = key;
    m_nCaretPos = caretPos;
    m_nCaretSide = static_cast<short>(caretSide);
    m_wMode = static_cast<WORD>(mode == 1 ? 1 : 0);
    if (!m_pList)
        return DATAN_ERR_ARG;
    // A key below 1 means that no row is being edited. The texts stay as they were, but with the
    // key at 0 Store will not write them anywhere.
    if (key < 1) {
        m_nKey = 0;
        return DATAN_OK;
    }
    // The key and mode are resolved to a row once; the reads below then use that row with mode 0.
    int row = m_pList->ResolveRow(key, mode);
    if (!row) {
        // A key that names no row loads nothing.
        Clear();
        return DATAN_ERR_ARG;
    }
    m_nNotify = 0;
    for (int s = 0; s < 2; ++s) {
        const char* text = m_pList->GetText(row, 0, s);
        size_t n = std::strlen(text);
        // The closing zero is copied too, which is why the attributes below need n + 1 words.
        m_text[s].assign(text, text + n + 1);
        m_attrs[s].resize(n + 1);
        // A failed copy may leave one side loaded and the other not, so the whole buffer is
        // cleared rather than kept half filled.
        if (m_pList->CopyAttrs(row, s, m_attrs[s].data(), static_cast<int>(n + 1)) < 0) {
            m_nNotify = 1;
            Clear();
            return DATAN_ERR_ARG;
        }
        const short* table = m_pList->GetPhrases(row, 0, s);
        std::memcpy(m_phrases[s], table, sizeof(short) * size_t(table[0] * 5 + 1));
    }
    SetNote(m_pList->GetNote(row, 0));
    m_nInfoOffset = m_pList->GetInfoOffset(row, 0);
    m_wKind = static_cast<WORD>(m_pList->GetKind(row, 0));
    m_wState = static_cast<WORD>(m_pList->GetFlags(row, 0));
    // Kept beside the live state so that GetNumberingDelta can tell what changed since the load.
    m_wLoadedState = m_wState;
    m_nMask = m_pList->GetBookmarkMask(row, 0);
    m_nNotify = 1;
    return DATAN_OK;
}

// Writes the buffer back under its key and mode, stopping at the first failure. What was written
// before the failure stays in the list, and the buffer keeps its key and content, so the call can
// be repeated. Success clears the buffer, and a second Store is then a no-op.
int CdataNSent::Store()
{
    if (!m_pList)
        return DATAN_ERR_ARG;
    if (m_nKey < 1)
        return DATAN_OK;
    m_nNotify = 0;
    int key = m_nKey;
    int mode = m_wMode;
    int rc = DATAN_OK;
    for (int s = 0; s < 2 && rc == DATAN_OK; ++s) {
        rc = m_pList->SetText(key, mode, s, m_text[s].data());
        if (rc == DATAN_OK)
            rc = m_pList->SetAttrs(key, mode, s, m_attrs[s].data());
        if (rc == DATAN_OK)
            rc = m_pList->SetPhrases(key, mode, s, m_phrases[s]);
    }
    if (rc == DATAN_OK)
        rc = m_pList->SetNote(key, mode, m_note.data());
    if (rc == DATAN_OK)
        rc = m_pList->SetInfoOffset(key, mode, m_nInfoOffset);
    if (rc == DATAN_OK)
        rc = m_pList->SetKind(key, mode, m_wKind);
    if (rc == DATAN_OK)
        rc = m_pList->SetFlags(key, mode, m_wState);
    if (rc == DATAN_OK)
        rc = m_pList->SetBookmarkMask(key, mode, m_nMask);
    m_nNotify = 1;
    if (rc != DATAN_OK)
        return rc;
    Clear();
    return DATAN_OK;
}

// Points the buffer at another row without loading it: the next Store writes the present content
// under this key. Load is the call that also fetches the row.
void CdataNSent::SetKey(int key, int caretPos, int caretSide, int mode)
{
    m_nKey = key;
    m_nCaretPos = caretPos;
    m_nCaretSide = static_cast<short>(caretSide);
    m_wMode = static_cast<WORD>(mode == 1 ? 1 : 0);
}

// Tells how the count of numbered sentences changes through this edit: -1 when the row became
// unnumbered since it was loaded, 1 when it became numbered again, 0 otherwise. It must be asked
// before Store, whose Clear resets both states.
int CdataNSent::GetNumberingDelta() const
{
    if (m_nKey < 1)
        return 0;
    bool was = m_wLoadedState & DATAN_ST_UNNUMBERED;
    bool now = m_wState & DATAN_ST_UNNUMBERED;
    if (now && !was)
        return -1;
    if (was && !now)
        return 1;
    return 0;
}

// Replaces the whole state word, so callers pass the bits to keep along with the new ones. Bits
// outside the generation mask and the low five are dropped.
int CdataNSent::SetState(WORD flags, int notify)
{
    WORD word = flags & (DATAN_ST_GENERATION | 0x001F);
    // Newly locking a translation also marks it translated, but only for a notifying call; a
    // silent one sets just what it was given.
    if ((word & DATAN_ST_TRLOCK) && !(m_wState & DATAN_ST_TRLOCK) && notify == 1)
        word |= DATAN_ST_TRANSLATED;
    // Runs after the lock rule and overrides it: a row that becomes numbered again starts
    // untranslated, even if the same call locks it.
    if (!(word & DATAN_ST_UNNUMBERED) && (m_wState & DATAN_ST_UNNUMBERED))
        word &= ~DATAN_ST_TRANSLATED;
    bool translatedChanged = ((word ^ m_wState) & DATAN_ST_TRANSLATED) != 0;
    if (word == m_wState)
        return DATAN_OK;
    m_wState = word;
    if (notifying() && notify == 1) {
        CdataNPane* pane = m_pModel->GetPane();
        // In mode 0 a change of the translated flag moves the caret to the start of the side that
        // now matters: 1 for a translated row, 0 for the source.
        if (translatedChanged && m_wMode == 0) {
            pane->ClearSelection(1);
            pane->SetCaretPos(m_nKey, 0, 0, (word & DATAN_ST_TRANSLATED) ? 1 : 0, -1, 0);
        }
        pane->Redraw(0, 1, -1, 5);
    }
    return DATAN_OK;
}

// Drops the high byte of the state and redraws only if something was there, so repeated keystrokes
// cost no extra redraw.
void CdataNSent::ClearGeneration()
{
    if (m_wState & 0xFF00) {
        m_wState &= 0x00FF;
        if (notifying())
            m_pModel->GetPane()->Redraw(0, 1, -1, 4);
    }
}

int CdataNSent::SetKind(WORD kind, int notify)
{
    if (kind == m_wKind)
        return DATAN_OK;
    m_wKind = kind;
    if (notify == 1 && notifying())
        m_pModel->GetPane()->Redraw(0, 1, -1, 5);
    return DATAN_OK;
}

// A null note is stored as an empty one. The text must not point into the note buffer itself,
// which is being reassigned.
int CdataNSent::SetNote(const char* text)
{
    if (!text)
        text = "";
    m_note.assign(text, text + std::strlen(text) + 1);
    return DATAN_OK;
}

// Takes as many words as the present text has bytes, terminator included, so the text must be set
// first and the caller's array must be that long. With "abc" in the buffer, four words are read.
int CdataNSent::SetAttrs(int side, const WORD* attrs)
{
    if (!attrs)
        return DATAN_ERR_ARG;
    side = side ? 1 : 0;
    std::memcpy(m_attrs[side].data(), attrs, sizeof(WORD) * m_text[side].size());
    return DATAN_OK;
}

// Refuses a table whose count is negative or above DATAN_PHRASE_MAX, which keeps the copy within
// the fixed array. The offsets in the entries are not compared with the text.
int CdataNSent::SetPhrases(int side, const short* table)
{
    if (!table || table[0] < 0 || table[0] > DATAN_PHRASE_MAX)
        return DATAN_ERR_ARG;
    std::memcpy(m_phrases[side ? 1 : 0], table, sizeof(short) * size_t(table[0] * 5 + 1));
    return DATAN_OK;
}

// Called when the source text is replaced, since the translation's phrases no longer belong to it.
void CdataNSent::emptyTranslationPhrases()
{
    // The kind has to be read before the count is zeroed on the next line.
    int kind = datan::phraseKind(m_phrases[1]);
    m_phrases[1][0] = 0;
    // Types of 16 and up call for more: the translation's attributes are computed anew with its
    // colours kept (0x8000), and the info offset is dropped.
    if (kind > 1) {
        ComputeAttrs(1, 0x8000, 0);
        m_nInfoOffset = -1;
        if (notifying())
            m_pModel->GetPane()->RedrawSentence(m_nKey, 0, 6, 0);
    }
}

// Replaces one side's text. With compute the visibility rules of ComputeAttrs apply and the side's
// phrases are cleared; without it every byte is marked visible, spaces included, and the phrases
// stay, so the caller has to set fitting attributes and phrases afterwards.
int CdataNSent::SetText(int side, const char* text, int compute)
{
    side = side ? 1 : 0;
    if (side == 0)
        emptyTranslationPhrases();
    if (!text)
        text = "";
    int n = static_cast<int>(std::strlen(text));
    std::vector<char> normalized;
    if (datan::hasHalfWidthKana(text, n)) {
        // Room for each byte becoming two, plus one.
        normalized.resize(size_t(n) * 2 + 1);
        int m = NormalizeText(normalized.data(), text, n, m_pModel && m_pModel->IsEJ(), FALSE);
        normalized.resize(size_t(m));
        normalized.push_back('\0');
        // From here text points into normalized, which is why that vector is declared outside this
        // block: it must live until the text is copied below.
        text = normalized.data();
        n = m;
    }
    m_text[side].assign(text, text + n + 1);
    m_attrs[side].resize(size_t(n) + 1);
    if (compute) {
        // The computation sets every word; colour class 1 is what the initial words would give it.
        ComputeAttrs(side, 0x0001, 1);
        return DATAN_OK;
    }
    WORD* words = m_attrs[side].data();
    bool lead = false;
    for (int i = 0; i < n; ++i) {
        WORD cls = classAt(text, i, lead);
        lead = cls == SJIS_CLASS_LEAD;
        words[i] = cls | DATAN_AT_VISIBLE | 0x0001;
    }
    words[n] = DATAN_AT_TERMINATOR;
    return DATAN_OK;
}

// Rebuilds the attribute words from the text alone, so hidden white space is worked out afresh.
// The 0x8000 flag keeps each byte's colours; otherwise all bytes get the colours in flags. The
// result counts bytes other than controls, less the trailing white space; white space hidden
// elsewhere is still counted. An empty buffer without a terminator gives -1.
int CdataNSent::ComputeAttrs(int side, WORD flags, int clearPhrases)
{
    side = side ? 1 : 0;
    if (m_text[side].empty())
        return -1;
    const char* text = m_text[side].data();
    WORD* attrs = m_attrs[side].data();
    int n = static_cast<int>(m_text[side].size()) - 1;
    // Starting as if after white space hides leading blanks.
    bool inWhite = true;
    bool afterDbcs = false;
    bool afterHyphen = false;
    int count = 0;
    int whiteStart = 0;
    const bool keepColors = flags & 0x8000;
    const WORD fixed = flags & DATAN_AT_COLORS;
    for (int i = 0; i < n; ++i) {
        BYTE ch = static_cast<BYTE>(text[i]);
        WORD cls = datan::charClass(ch);
        WORD colors = keepColors ? (attrs[i] & DATAN_AT_COLORS) : fixed;
        if (cls == SJIS_CLASS_SINGLE) {
            attrs[i] = cls | colors | DATAN_AT_VISIBLE;
            afterHyphen = ch == '-';
            afterDbcs = false;
            inWhite = false;
            ++count;
        } else if (cls == SJIS_CLASS_LEAD && i + 1 < n) {
            BYTE second = static_cast<BYTE>(text[i + 1]);
            // The full-width space (0x81 0x40) is kept in the text but not shown.
            WORD v = (ch == 0x81 && second == 0x40) ? 0 : DATAN_AT_VISIBLE;
            // afterDbcs is not reset by blanks, so it still speaks of the character before the
            // run. In a run between a double-byte character and a letter, the first blank stays
            // visible.
            if (inWhite && afterDbcs) {
                // White space between two double-byte characters is not shown.
                for (int k = whiteStart; k < i; ++k)
                    if ((attrs[k] & DATAN_AT_CLASS) == SJIS_CLASS_SPACE)
                        attrs[k] &= ~DATAN_AT_VISIBLE;
            }
            WORD colors2 = keepColors ? (attrs[i + 1] & DATAN_AT_COLORS) : fixed;
            attrs[i] = SJIS_CLASS_LEAD | colors | v;
            attrs[i + 1] = SJIS_CLASS_TRAIL | colors2 | v;
            count += 2;
            inWhite = false;
            afterDbcs = true;
            afterHyphen = false;
            // The second byte was dealt with here and must not be classified by its own value.
            ++i;
        } else if (cls == SJIS_CLASS_SPACE) {
            WORD word = cls | colors;
            bool lineEnd = ch == '\r' || ch == '\n';
            // Only the first blank of a run is shown. A line end directly after a hyphen is hidden
            // as well, so "a-", CR, LF, "b" shows as "a-b".
            if (!inWhite && !(lineEnd && afterHyphen))
                word |= DATAN_AT_VISIBLE;
            if (!inWhite)
                whiteStart = i;
            attrs[i] = word;
            inWhite = true;
            ++count;
        } else {
            // Control bytes get no visible bit. A first byte at the very end, with no second byte
            // to follow, is treated as one of them. inWhite is left alone, so a control byte does
            // not break a run of blanks.
            attrs[i] = (cls == SJIS_CLASS_LEAD ? SJIS_CLASS_CONTROL : cls) | colors;
        }
    }
    attrs[n] = DATAN_AT_TERMINATOR;
    // A run that reaches the end is hidden whole, including its first blank, which the loop had
    // shown. The class test skips control bytes lying within the run.
    if (inWhite) {
        for (int k = whiteStart; k < n; ++k) {
            if ((attrs[k] & DATAN_AT_CLASS) == SJIS_CLASS_SPACE) {
                attrs[k] &= ~DATAN_AT_VISIBLE;
                --count;
            }
        }
    }
    if (clearPhrases == 1)
        ClearPhrases(side);
    return count;
}

// Writes the shown source text to buffer, which needs room for the shown bytes and a closing zero,
// and returns the length written. It is not a pure read: the blanks it trims lose their visible
// bit in the edit buffer too.
int CdataNSent::CopyVisible(char* buffer, int ej)
{
    if (!buffer)
        return -1;
    std::vector<char>& text = m_text[0];
    std::vector<WORD>& attrs = m_attrs[0];
    int length = static_cast<int>(text.size()) - 1;
    int n = datan::visibleCount(attrs.data(), length);
    buffer[0] = '\0';
    if (n <= 0)
        return n;
    auto isWhite = [&](int i) { return (attrs[i] & DATAN_AT_CLASS) == SJIS_CLASS_SPACE; };
    // Trims shown blanks from the front and then from the back. Hidden bytes are stepped over, so
    // a blank behind them is still found. The test on n ends the work when everything was white.
    for (int i = 0; i < length && n > 0; ++i) {
        if (!datan::isShown(attrs[i]))
            continue;
        if (!isWhite(i))
            break;
        attrs[i] &= ~DATAN_AT_VISIBLE;
        --n;
    }
    for (int i = length - 1; i >= 0 && n > 0; --i) {
        if (!datan::isShown(attrs[i]))
            continue;
        if (!isWhite(i))
            break;
        attrs[i] &= ~DATAN_AT_VISIBLE;
        --n;
    }
    if (!ej) {
        // Japanese: a blank between a letter (or the start) and a double-byte character is dropped.
        int prev = -1;
        for (int i = 0; i < length; ++i) {
            if (!datan::isShown(attrs[i]))
                continue;
            if (isWhite(i) && (prev < 0 || (attrs[prev] & DATAN_AT_CLASS) == SJIS_CLASS_SINGLE)) {
                int next = i + 1;
                while (next < length && !datan::isShown(attrs[next]))
                    ++next;
                if (next < length && (attrs[next] & DATAN_AT_CLASS) == SJIS_CLASS_LEAD) {
                    attrs[i] &= ~DATAN_AT_VISIBLE;
                    --n;
                    // The dropped blank does not become prev, so the letter before it remains the
                    // neighbour for what follows. Of two shown blanks in a row neither is dropped:
                    // the first is followed by a blank, the second preceded by one.
                    continue;
                }
            }
            prev = i;
        }
    }
    int out = 0;
    for (int i = 0; i < length; ++i) {
        if (!datan::isShown(attrs[i]))
            continue;
        // Tabs and line ends that are shown come out as plain spaces.
        buffer[out++] = isWhite(i) ? ' ' : text[i];
    }
    buffer[out] = '\0';
    return n;
}

// ------------------------------------------------------------------ edits

int CdataNSent::toByteOffset(int side, int position, WORD mode) const
{
    // In mode 1 position counts shown bytes, otherwise it is a byte offset. -1 means that there is
    // no such place; the position just past the last byte is valid, as text can be added there.
    const std::vector<char>& text = m_text[side];
    const std::vector<WORD>& attrs = m_attrs[side];
    int length = static_cast<int>(text.size()) - 1;
    if (position < 0)
        return -1;
    if (mode != 1)
        return position <= length ? position : -1;
    int count = 0;
    int afterLast = 0;
    for (int i = 0; i < length; ++i) {
        if (!datan::isShown(attrs[i]))
            continue;
        if (count == position)
            return i;
        ++count;
        afterLast = i + 1;
    }
    // The end in shown bytes lies right behind the last shown byte, before any hidden ones. With
    // "ab" and two hidden blanks, position 2 gives 2, not 4.
    return position == count ? afterLast : -1;
}

// Text and attributes change together, here and in removeBytes, so that they stay the same length.
// An offset up to the text length keeps the terminator last. The phrase table is left to the
// caller, who shifts it afterwards.
void CdataNSent::insertBytes(int side, int offset, const char* bytes, const WORD* attrs, int length)
{
    m_text[side].insert(m_text[side].begin() + offset, bytes, bytes + length);
    m_attrs[side].insert(m_attrs[side].begin() + offset, attrs, attrs + length);
}

// offset + count must not go past the text length, or the terminator would be erased with the
// rest.
void CdataNSent::removeBytes(int side, int offset, int count)
{
    m_text[side].erase(m_text[side].begin() + offset, m_text[side].begin() + offset + count);
    m_attrs[side].erase(m_attrs[side].begin() + offset, m_attrs[side].begin() + offset + count);
}

// The pane, when there is one, flushes its dirty sentence before this one changes.
void CdataNSent::flushPane()
{
    // Called at the start of an edit, before the state or the text is touched.
    if (m_pModel && m_pModel->GetPane())
        m_pModel->GetPane()->FlushDirtySentence(0);
}

void CdataNSent::markEditStatus(int side, int notify)
{
    // Editing the translation marks it translated and locked and drops its generation bits;
    // editing the source makes the row untranslated.
    if (side == 1) {
        SetState(m_wState | DATAN_ST_TRANSLATED | DATAN_ST_TRLOCK, notify);
        ClearGeneration();
    } else {
        SetState(m_wState & ~DATAN_ST_TRANSLATED, notify);
    }
}

// Inserts length bytes, which need no closing zero, and works out their attributes itself. A
// position that does not exist inserts nothing and still returns DATAN_OK.
int CdataNSent::InsertText(int position, int side, const char* bytes, int length, int notify)
{
    side = side ? 1 : 0;
    if (!bytes || length < 0)
        return DATAN_ERR_ARG;
    flushPane();
    markEditStatus(side, notify);
    int off = toByteOffset(side, position);
    if (off < 0)
        return DATAN_OK;
    std::vector<WORD> words(static_cast<size_t>(length));
    bool lead = false;
    // A blank after white space, or at the start of the text, gets 0x4001 instead of 0x4801. Two
    // blanks put in after "a" get 0x4801 and then 0x4001. Only the left neighbour is looked at;
    // the words of the text behind the insertion are not recomputed.
    bool prevWhite = off == 0 || (m_attrs[side][off - 1] & DATAN_AT_CLASS) == SJIS_CLASS_SPACE;
    for (int k = 0; k < length; ++k) {
        WORD cls = classAt(bytes, k, lead);
        lead = cls == SJIS_CLASS_LEAD && k + 1 < length;
        switch (cls) {
        case SJIS_CLASS_LEAD: words[k] = 0x1801; break;
        case SJIS_CLASS_TRAIL: words[k] = 0x2801; break;
        case SJIS_CLASS_SPACE: words[k] = prevWhite ? 0x4001 : 0x4801; break;
        default: words[k] = 0x0801; break;
        }
        prevWhite = cls == SJIS_CLASS_SPACE;
    }
    insertBytes(side, off, bytes, words.data(), length);
    // Phrase entries hold byte offsets into this text, so they have to move along with the bytes.
    ShiftPhrases(side, off, length);
    if (notify == 1 && notifying())
        m_pModel->GetPane()->RedrawSentence(m_nKey, position + length, side, 1);
    return DATAN_OK;
}

// Unlike InsertText it takes the attributes as given, and it leaves the translated and lock flags
// alone unless notify is 1. counting selects whether position means shown bytes or byte offsets,
// independently of the buffer's mode.
int CdataNSent::InsertTextWithAttrs(int position, int side, const char* bytes, const WORD* attrs, int length,
                                    int counting, int notify)
{
    side = side ? 1 : 0;
    if (!bytes || !attrs || length < 0)
        return DATAN_ERR_ARG;
    flushPane();
    if (notify == 1)
        markEditStatus(side, notify);
    int textLength = GetTextLength(side);
    int off;
    if (counting) {
        off = toByteOffset(side, position, 1);
    } else {
        off = position >= 0 && position <= textLength ? position : -1;
    }
    if (off < 0)
        return DATAN_OK;
    insertBytes(side, off, bytes, attrs, length);
    ShiftPhrases(side, off, length);
    if (notify == 1 && notifying())
        m_pModel->GetPane()->RedrawSentence(m_nKey, position + length, side, 1);
    return DATAN_OK;
}

// Inserts a single byte, so a double-byte character takes two calls. A position past the end
// appends rather than failing, unlike PutChar.
int CdataNSent::InsertChar(int position, int side, BYTE ch, WORD attr)
{
    side = side ? 1 : 0;
    flushPane();
    markEditStatus(side, 1);
    int length = GetTextLength(side);
    // Alignment 2 puts a byte typed just inside an enclosing phrase before that phrase.
    int off = m_wMode == 1 ? datan::visibleToByte(GetText(side), GetAttrs(side), length, position, 2, m_phrases[side])
                           : std::clamp(position, 0, length);
    if (off < 0 || off > length)
        off = length;
    WORD cls = GetCharClass(ch);
    if (!attr)
        attr = typedAttr(cls);
    char byte = static_cast<char>(ch);
    insertBytes(side, off, &byte, &attr, 1);
    ShiftPhrases(side, off, 1);
    SetState(side ? (m_wState | DATAN_ST_TRANSLATED) : (m_wState & ~DATAN_ST_TRANSLATED), 1);
    if (notifying()) {
        // After a first byte only the caret moves; drawing waits for the second byte, as half a
        // character cannot be shown.
        if (cls == SJIS_CLASS_LEAD)
            m_pModel->GetPane()->SetCaretPos(m_nKey, position + 1, 0, side, m_wMode, 0);
        else
            m_pModel->GetPane()->RedrawSentence(m_nKey, position + 1, side, 1);
    }
    return DATAN_OK;
}

// Overwrites the byte at position, or appends when position is the end of the text. An attr of 0
// means that the word is derived from the byte's class.
int CdataNSent::PutChar(int position, int side, BYTE ch, WORD attr)
{
    side = side ? 1 : 0;
    flushPane();
    markEditStatus(side, 1);
    int off = toByteOffset(side, position);
    if (off < 0)
        return DATAN_ERR_ARG;
    WORD cls = GetCharClass(ch);
    if (!attr)
        attr = typedAttr(cls);
    if (off < GetTextLength(side)) {
        m_text[side][off] = static_cast<char>(ch);
        m_attrs[side][off] = attr;
    } else {
        char byte = static_cast<char>(ch);
        insertBytes(side, off, &byte, &attr, 1);
    }
    SetState(side ? (m_wState | DATAN_ST_TRANSLATED) : (m_wState & ~DATAN_ST_TRANSLATED), 1);
    if (notifying()) {
        // Both tests are needed: a second byte such as 0x83 has the class of a first byte by
        // value, but PutDbcsChar passes it with 0x2801, so the finished character is redrawn.
        if (cls == SJIS_CLASS_LEAD && (attr & DATAN_AT_CLASS) == SJIS_CLASS_LEAD)
            m_pModel->GetPane()->SetCaretPos(m_nKey, position + 1, 0, side, m_wMode, 0);
        else
            m_pModel->GetPane()->RedrawSentence(m_nKey, position + 1, side, 0);
    }
    return DATAN_OK;
}

// The high byte goes first: 0x82A0 puts 0x82 at position and 0xA0 at position + 1. If the first
// byte fails, the second is not tried.
int CdataNSent::PutDbcsChar(int position, int side, WORD ch)
{
    int rc = PutChar(position, side, static_cast<BYTE>(ch >> 8), 0x1801);
    if (rc == DATAN_OK)
        rc = PutChar(position + 1, side, static_cast<BYTE>(ch & 0xFF), 0x2801);
    return rc;
}

// Removes one byte. For a double-byte character the caller calls twice with the same position, as
// the second byte moves into the place of the first.
int CdataNSent::DeleteChar(int position, int side, int counting)
{
    side = side ? 1 : 0;
    flushPane();
    markEditStatus(side, 1);
    int length = GetTextLength(side);
    int off;
    if (counting) {
        off = toByteOffset(side, position, 1);
    } else {
        off = position;
    }
    if (off < 0 || off >= length)
        return DATAN_ERR_ARG;
    // Has to be read before the byte is removed. Deleting a first byte skips the redraw, which
    // comes with the deletion of its second byte.
    bool lead = (m_attrs[side][off] & DATAN_AT_CLASS) == SJIS_CLASS_LEAD;
    removeBytes(side, off, 1);
    AdjustPhrasesForDelete(side, off, 1, 1);
    // markEditStatus has just set the lock; a translation that is now empty must not keep it. The
    // bit is cleared directly, without the notifications of SetState.
    if (side == 1 && GetTextLength(1) == 0)
        m_wState &= ~DATAN_ST_TRLOCK;
    if (!lead && notifying())
        m_pModel->GetPane()->RedrawSentence(m_nKey, position, side, 0);
    return DATAN_OK;
}

// Deletes length units from position: shown bytes in mode 1, plain bytes otherwise. A length
// reaching past the end is cut to what is there, and an empty range returns DATAN_OK without
// removing anything.
int CdataNSent::DeleteRange(int position, int side, int length, int notify)
{
    side = side ? 1 : 0;
    flushPane();
    markEditStatus(side, notify);
    int textLength = GetTextLength(side);
    int start;
    int count;
    if (m_wMode == 1) {
        // Alignment 3 makes no adjustment, so start is the shown byte itself; alignment 1 pulls
        // the end back behind the last shown byte of the range, and hidden bytes after it survive.
        // In "ab", a shown blank, a hidden blank and "cd", position 1 and length 2 give start 1
        // and end 3: the hidden blank stays.
        start = datan::visibleToByte(GetText(side), GetAttrs(side), textLength, position, 3, nullptr);
        int end = datan::visibleToByte(GetText(side), GetAttrs(side), textLength, position + length, 1, nullptr);
        count = end - start;
    } else {
        start = position;
        count = length;
    }
    if (start < 0 || start > textLength)
        return DATAN_ERR_ARG;
    count = std::min(count, textLength - start);
    if (count <= 0)
        return DATAN_OK;
    removeBytes(side, start, count);
    // Runs after the removal with the byte range in the old text, to bring the phrase offsets back
    // in line.
    AdjustPhrasesForDelete(side, start, count, notify);
    if (side == 1 && GetTextLength(1) == 0)
        m_wState &= ~DATAN_ST_TRLOCK;
    if (notify == 1 && notifying())
        m_pModel->GetPane()->RedrawSentence(m_nKey, position, side, 0);
    return DATAN_OK;
}
