// What the sentence-pair model asks of the pair-edit pane that owns it: repaints,
// the caret, the modified mark, and the neighbours the pane reaches (the message
// object of the main frame, the bookmark list). The pair-edit pane implements it.
#pragma once

#include "platform/wintypes.h"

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
};
