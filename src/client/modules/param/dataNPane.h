// What the sentence-pair model asks of the pair-edit pane that owns it: repaints,
// the caret, the modified mark, and the neighbours the pane reaches (the message
// object of the main frame, the bookmark list). The pair-edit pane implements it.
#pragma once

#include "platform/wintypes.h"

class CdataAppParam;
class CmsgApi;

class CdataNPane {
public:
    virtual ~CdataNPane() = default;

    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Redraw(int relayout, int firstLine, int lastLine, int paintKind) = 0;
    virtual void RedrawSentence(int sentence, int position, int sideOrKind, int flag) = 0;
    virtual void SetCaretPos(int sentence, int offset, int length, int side, int mode, int keepAnchor) = 0;
    virtual int EnsureCaretVisible() = 0;
    virtual void ClearMarks(int repaint) = 0;
    virtual void ClearSelection(int repaint) = 0;
    virtual void ResetCaret(int repaint) = 0;
    virtual void SetModified() = 0;
    virtual void ClearModified() = 0;
    virtual void FlushDirtySentence(int repaint) = 0;
    virtual void ResetAttrColors() = 0;
    virtual int GetAttrColorIndex(int attrCode) = 0;
    virtual void ClearTermSearch() = 0;

    // The owner window takes the keyboard focus (before an undo).
    virtual void SetFocusToOwner() = 0;
    // The bookmark list redraws one sentence or rebuilds itself.
    virtual void RefreshBookmarkSentence(int sentence) = 0;
    virtual void RefreshBookmarkPane() = 0;
    // The message object of the main frame; null when there is none.
    virtual CmsgApi* GetMsgApi() = 0;

    // What the clipboard reads of the pane: 1 sentence numbers, else row indexes.
    virtual int GetAddressMode() const { return 1; }
    // The selection's ends (sentence, byte offset, side); FALSE without one.
    virtual BOOL GetSelection(int* startKey, int* startPos, int* startSide, int* endKey, int* endPos, int* endSide)
    {
        *startKey = *startPos = *startSide = *endKey = *endPos = *endSide = 0;
        return FALSE;
    }
    // DATAN_SEL_* bits.
    virtual WORD GetSelectionType() { return 0; }
    virtual void GetCaretPos(int* key, int* pos, short* length, short* side)
    {
        *key = 1;
        *pos = 0;
        *length = *side = 0;
    }
    virtual HWND GetClipboardOwner() { return nullptr; }

    // The application's fonts, colours and line-drawing method, and its editor
    // display switches, taken by the pane and its partner while painting is
    // stopped.
    virtual void TakeDisplaySettings(const CdataAppParam&) {}
    virtual void TakeEditorSettings(const CdataAppParam&) {}
    // The pane was made for English source text (its creation flag 0x100).
    virtual BOOL IsEnglishSource() const { return FALSE; }
};

// Selection types of the pane.
enum : int {
    DATAN_SEL_SOURCE = 0x0001,
    DATAN_SEL_TRANSLATION = 0x0002,
    DATAN_SEL_RANGE = 0x0004,
    DATAN_SEL_SENTENCE = 0x0008,
    DATAN_SEL_LINES = 0x0010,
    DATAN_SEL_CHARS = 0x0020,
};
