// CdataNQuietPane: the pane side of a model that has no window (a document
// before its pane exists, tools that read documents): nothing is painted, no
// caret or selection is kept, and no messages are shown unless a derived class
// says where.
#pragma once

#include "dataNPane.h"

class CdataNQuietPane : public CdataNPane {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Redraw(int, int, int, int) override {}
    void RedrawSentence(int, int, int, int) override {}
    void SetCaretPos(int, int, int, int, int, int) override {}
    int EnsureCaretVisible() override { return 0; }
    void ClearMarks(int) override {}
    void ClearSelection(int) override {}
    void ResetCaret(int) override {}
    void SetModified() override {}
    void ClearModified() override {}
    void FlushDirtySentence(int) override {}
    void ResetAttrColors() override {}
    int GetAttrColorIndex(int) override { return 0; }
    void ClearTermSearch() override {}
    void SetFocusToOwner() override {}
    void RefreshBookmarkSentence(int) override {}
    void RefreshBookmarkPane() override {}
    CmsgApi* GetMsgApi() override { return nullptr; }
};
