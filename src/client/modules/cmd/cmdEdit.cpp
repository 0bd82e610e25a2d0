// The edit commands: each reports its outcome through the message library and
// gives the keyboard focus back to the window's view.
#include "cmdEdit.h"

#include "dataNBase.h"
#include "dataNClip.h"
#include "cmdPane.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/docview.h"

BOOL CcmdEdit::HasCommand(UINT nID)
{
    switch (nID) {
    case ID_CMD_EDIT_UNDO:
    case ID_CMD_EDIT_COPY:
    case ID_CMD_EDIT_CUT:
    case ID_CMD_EDIT_PASTE:
    case ID_CMD_EDIT_PASTE_LINES:
    case ID_CMD_EDIT_SELECT_ALL: return TRUE;
    default: return FALSE;
    }
}

void CcmdEdit::Execute(UINT nID, void*)
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !pane->GetModel() || !HasCommand(nID))
        return;
    switch (nID) {
    case ID_CMD_EDIT_UNDO: pane->GetModel()->Undo(); break;
    case ID_CMD_EDIT_COPY: execCopy(pane); break;
    case ID_CMD_EDIT_CUT: execCut(pane); break;
    // The paste takes the side flag the copy left on the clipboard; the
    // line paste makes one sentence of each line whatever the flag.
    case ID_CMD_EDIT_PASTE: execPaste(pane, -1); break;
    case ID_CMD_EDIT_PASTE_LINES: execPaste(pane, 0); break;
    case ID_CMD_EDIT_SELECT_ALL: execSelectAll(pane); break;
    default: break;
    }
    if (GetTargetFrame())
        if (CView* view = GetActiveView())
            view->SetFocus();
}

void CcmdEdit::report(BOOL failed, int failure, int success)
{
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(failed ? 8448 : 256, failed ? failure : success);
}

void CcmdEdit::execCopy(CcmdPane* pane)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
    const short rc = static_cast<short>(clip ? clip->Copy() : -1);
    report((rc & 0x8000) != 0, 40066, 40062);
}

void CcmdEdit::execCut(CcmdPane* pane)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
    report(!clip || clip->Cut() < 0, 40065, 40061);
}

void CcmdEdit::execPaste(CcmdPane* pane, int sideFlag)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
    report(!clip || clip->Paste(sideFlag) < 0, 40067, 40063);
}

void CcmdEdit::execSelectAll(CcmdPane* pane)
{
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    const WORD both = 0x10 | 0x01 | 0x02;
    if ((pane->GetSelectionType() & both) == both)
        side = 2;
    if (pane->GetSentenceCount() > 0)
        pane->SelectAll(side);
}
