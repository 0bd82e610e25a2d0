// The find family's command object: each id runs once on the target
// window's view or active pane.
#include "cmdFind.h"

#include "cmdHost.h"
#include "cmdPane.h"
#include "dataAppParam.h"
#include "platform/docview.h"
#include "platform/frame.h"

// Routes a command id to one method, which looks up the view or pane afresh; the find, replace and
// jump methods do nothing without it. Options and search strings come from the view, while the
// search itself runs in the pane. The web search instead settles on a keyword, records it and
// passes it to a file command.
void CcmdFind::Execute(UINT nID, void*)
{
    switch (nID) {
    case FIND_CMD_FIND: execFindText(); break;
    case FIND_CMD_NEXT: execFindNext(); break;
    case FIND_CMD_PREV: execFindPrev(); break;
    case FIND_CMD_REPLACE: execReplace(); break;
    case FIND_CMD_UNKNOWN_WORD: execUnknownWord(); break;
    case FIND_CMD_JUMP_DIALOG: execJumpDialog(); break;
    case FIND_CMD_JUMP: execJump(); break;
    case FIND_CMD_WEB_SEARCH: execWebSearch(); break;
    default: break;
    }
}

// Null when the active view doesn't implement CcmdFindView, so callers must test the result.
CcmdFindView* CcmdFind::findView() { return dynamic_cast<CcmdFindView*>(GetActiveView()); }

void CcmdFind::execFindText()
{
    if (CcmdFindView* view = findView())
        view->ShowFindDialog();
}

void CcmdFind::execFindNext()
{
    CcmdFindView* view = findView();
    CcmdPane* pane = GetActiveEdit();
    if (!view || !pane)
        return;
    pane->SetSearchStrings(view->GetFindHistory());
    // Only the passed copy changes: 0x0007 becomes 0x0006 here and 0x0004 in execFindPrev,
    // whatever direction the view has stored.
    pane->FindText((view->GetFindOptions() & ~0x0001) | 0x0002, nullptr, nullptr, 1);
}

void CcmdFind::execFindPrev()
{
    CcmdFindView* view = findView();
    CcmdPane* pane = GetActiveEdit();
    if (!view || !pane)
        return;
    pane->SetSearchStrings(view->GetFindHistory());
    pane->FindText(view->GetFindOptions() & ~0x0003, nullptr, nullptr, 1);
}

void CcmdFind::execReplace()
{
    if (CcmdPane* pane = GetActiveEdit()) {
        pane->ShowReplaceDialog();
        pane->SetFocusToView();
    }
}

void CcmdFind::execUnknownWord()
{
    if (CcmdPane* pane = GetActiveEdit())
        pane->StartUnknownWordSearch();
}

void CcmdFind::execJumpDialog()
{
    if (CcmdFindView* view = findView())
        view->ShowJumpDialog();
}

void CcmdFind::execJump()
{
    if (CcmdPane* pane = GetActiveEdit())
        pane->JumpToSentence();
}

void CcmdFind::execWebSearch()
{
    CcmdHost* host = CcmdHost::Get();
    CString keyword;
    const int kind = GetTranKind();
    // A browser window (kind 2) gets no pane, so its keyword comes from the main frame's box.
    CcmdPane* pane = kind == 0 || kind == 1 ? GetActiveEdit() : nullptr;
    if (pane)
        keyword = pane->GetSelectedText(2049);
    if (keyword.IsEmpty())
        keyword = host->GetWebKeyword();
    // An empty keyword leaves history and box untouched, but the command below still runs, with a
    // null page.
    if (!keyword.IsEmpty()) {
        if (CdataAppParam* app = host->GetAppParam())
            app->AddKeywordHistory(keyword.GetString());
        host->SetWebKeyword(keyword.GetString());
    }
    DcmdFileParam param;
    // Points into keyword's buffer, so keyword must stay alive and unmodified until Execute
    // returns.
    param.m_pszPage = keyword.IsEmpty() ? nullptr : keyword.GetString();
    CcmdFileFactory files;
    files.Execute(ID_CMD_WEB_SEARCH_SITE, &param);
    if (CMDIChildWnd* frame = GetTargetFrame())
        if (CdataAppParam* app = host->GetAppParam())
            app->MaximizeNewChild(frame);
}
