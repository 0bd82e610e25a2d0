// The edit buffer: a working copy of one row of the sentence list, with its
// attribute words and phrase tables, and the edits made to it.
#pragma once

#include "dataNRowWords.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

// Keeps one row of the sentence list for editing as two parallel sides, 0 for the source and 1 for
// the translation: text bytes, one attribute word per byte, and a phrase table of byte positions
// in that text. The three must stay in step, so inserted or removed bytes also call for
// ShiftPhrases or AdjustPhrasesForDelete. Phrases are added, changed and deleted on the source
// side; MapPhrasesToTranslation then builds the other table entry for entry. Adding or deleting a
// source phrase therefore drops the translation's phrases and the translated flag.
class CdataNBase;
class CdataNSentList;

// Phrase table: count word, then entries of five words.
constexpr int DATAN_PHRASE_MAX = 32;
// One count word, 32 entries of five words and one word more: 162 in all.
constexpr int DATAN_PHRASE_WORDS = 1 + DATAN_PHRASE_MAX * 5 + 1;
enum { PH_TYPE = 0, PH_START, PH_END, PH_START2, PH_END2 };
// The family is the high four bits of the type's low byte and the class the low four, so type 0x12
// is an enclosing phrase of class 2.
enum : int { DATAN_FAMILY_MARKED = 0x00, DATAN_FAMILY_ENCLOSING = 0x10, DATAN_FAMILY_STANDALONE = 0x20 };

// Message numbers of the phrase rules and deletions.
enum : int {
    DATAN_MSG_PHRASE_LOST = 40052,
    DATAN_MSG_PHRASE_EMPTY = 40053,
    DATAN_MSG_PHRASE_CROSS = 40100,
    DATAN_MSG_PHRASE_SAME = 40101,
    DATAN_MSG_PHRASE_NEST = 40102,
    DATAN_MSG_PHRASE_DELETED = 40103,
    DATAN_MSG_MARKUP_DELETED = 40104,
    DATAN_MSG_PHRASE_FULL = 40105,
};

// Position helpers over a side's bytes and words; shared with the model.
namespace datan {
bool isCounted(WORD attr);
bool isShown(WORD attr);
// Byte offset of the visible byte number pos (text length when beyond).
int visibleToByte(const char* text, const WORD* attrs, int length, int pos, int align, const short* phrases);
// Visible counted bytes before the first counted byte at or after offset.
int byteToVisible(const WORD* attrs, int length, int offset);
int visibleCount(const WORD* attrs, int length);
int phraseKind(const short* table);
}  // namespace datan

class CdataNSent {
public:
    CdataNSent() = default;

    int Init(CdataNBase* model, CdataNSentList* list);
    void Free();
    void Clear();

    int Load(int key, int caretPos, int caretSide, int mode);
    int Store();
    void SetKey(int key, int caretPos, int caretSide, int mode);
    int GetNumberingDelta() const;

    int SetText(int side, const char* text, int compute);
    int SetAttrs(int side, const WORD* attrs);
    int SetPhrases(int side, const short* table);
    int SetNote(const char* text);
    int SetState(WORD flags, int notify);
    int SetKind(WORD kind, int notify);
    void ClearGeneration();
    void SetInfoOffset(int offset) { m_nInfoOffset = offset; }
    void SetBookmarkMask(uint64_t mask) { m_nMask = mask; }

    int PutChar(int position, int side, BYTE ch, WORD attr);
    int PutDbcsChar(int position, int side, WORD ch);
    int InsertChar(int position, int side, BYTE ch, WORD attr);
    int InsertText(int position, int side, const char* bytes, int length, int notify);
    int InsertTextWithAttrs(int position, int side, const char* bytes, const WORD* attrs, int length, int counting,
                            int notify);
    int DeleteChar(int position, int side, int counting);
    int DeleteRange(int position, int side, int length, int notify);

    int ComputeAttrs(int side, WORD flags, int clearPhrases);
    int CopyVisible(char* buffer, int ej);

    // Phrase operations.
    int AddPhrase(int type, int start, int end, int start2, int end2, int quiet, int notify);
    // Checks the ranges, hides the markup bytes and then calls AddPhrase. Gives -1 on refusal, and
    // the unchanged entry count when markup is passed over because it touches an existing phrase.
    int AddPhraseChecked(int type, int start, int end, int start2, int end2);
    int SetPhraseType(int cls, int position);
    int DeletePhraseAt(int position);
    int RemoveMarkupPhrases(int notify);
    int ClearPhrases(int side);
    void ShiftPhrases(int side, int offset, int count);
    // Returns how many source phrases were dropped; for the translation the result is 0.
    int AdjustPhrasesForDelete(int side, int offset, int count, int notify);
    void MarkTagPhrases();
    bool OverlapsPhrase(int first, int last) const;
    int MapPhrasesToTranslation(const short* engineTable);

    // Readers.
    int GetKey() const { return m_nKey; }
    int GetMode() const { return m_wMode; }
    int GetCaretPos() const { return m_nCaretPos; }
    int GetCaretSide() const { return m_nCaretSide; }
    bool IsLoaded() const { return m_nKey >= 1; }
    const char* GetText(int side) const { return m_text[side ? 1 : 0].data(); }
    // The vector holds one byte beyond the text, which is not counted; a vector with no bytes at
    // all gives -1.
    int GetTextLength(int side) const { return static_cast<int>(m_text[side ? 1 : 0].size()) - 1; }
    const WORD* GetAttrs(int side) const { return m_attrs[side ? 1 : 0].data(); }
    // Points into the vector itself, so it must not be kept across anything that resizes the
    // words.
    WORD* GetAttrsForChange(int side) { return m_attrs[side ? 1 : 0].data(); }
    const short* GetPhrases(int side) const { return m_phrases[side ? 1 : 0]; }
    const char* GetNote() const { return m_note.data(); }
    WORD GetState() const { return m_wState; }
    WORD GetKind() const { return m_wKind; }
    int GetInfoOffset() const { return m_nInfoOffset; }
    uint64_t GetBookmarkMask() const { return m_nMask; }

private:
    // Callers go on to use the model's pane without a check of their own, so this may be true only
    // when both exist.
    bool notifying() const;
    int toByteOffset(int side, int position) const { return toByteOffset(side, position, m_wMode); }
    // Mode 1 counts shown characters; any other takes the position as a byte offset.
    int toByteOffset(int side, int position, WORD mode) const;
    void insertBytes(int side, int offset, const char* bytes, const WORD* attrs, int length);
    void removeBytes(int side, int offset, int count);
    void emptyTranslationPhrases();
    void flushPane();
    void markEditStatus(int side, int notify);
    void message(int style, int number);
    // Closes the gaps left by dead entries; used on the source table.
    void compact(int side);

    CdataNBase* m_pModel = nullptr;
    CdataNSentList* m_pList = nullptr;
    std::vector<char> m_text[2];
    std::vector<WORD> m_attrs[2];
    // Positions are stored as shorts, so a phrase can't point beyond byte 32767.
    short m_phrases[2][DATAN_PHRASE_WORDS] = {};
    std::vector<char> m_note;
    WORD m_wKind = 0;
    WORD m_wState = 0;
    WORD m_wLoadedState = 0;
    // Set back to -1 when ClearPhrases drops a table whose kind is above 1.
    int m_nInfoOffset = -1;
    uint64_t m_nMask = 0;
    int m_nKey = 0;
    int m_nCaretPos = 0;
    short m_nCaretSide = 0;
    WORD m_wMode = 0;
    short m_nNotify = 1;
};
