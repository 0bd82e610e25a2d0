// The bookmark commands of the edit family.
#include "cmdEditBookmark.h"

#include "cmdHost.h"
#include "dataNBase.h"

// Recognises the bookmark command ids and runs them on a pane. CmdEditRunBookmark tests the id
// here first and returns FALSE only when it is not a bookmark command, which lets its caller go on
// to other commands. The current category is kept in the model.
BOOL CmdEditIsBookmarkCommand(UINT nID)
{
    return (nID >= ID_CMD_BOOKMARK_SET && nID <= ID_CMD_BOOKMARK_PREVIOUS) ||
           (nID >= ID_CMD_BOOKMARK_NUMBER_FIRST && nID <= ID_CMD_BOOKMARK_NUMBER_LAST) ||
           nID == ID_CMD_BOOKMARK_EDIT_CATEGORIES ||
           (nID >= ID_CMD_BOOKMARK_CATEGORY_FIRST && nID <= ID_CMD_BOOKMARK_CATEGORY_LAST);
}

BOOL CmdEditRunBookmark(CcmdPane* pane, UINT nID, const DeditNCmdArgs* args)
{
    if (!CmdEditIsBookmarkCommand(nID))
        return FALSE;
    // Still TRUE without a pane or model: the id is a bookmark command, so the caller must not try
    // it elsewhere.
    if (!pane || !pane->GetModel())
        return TRUE;
    const int index = args ? static_cast<int>(args->word[2]) : 0;
    const int number = pane->GetBookmarkIndex(nID);
    switch (nID) {
    case ID_CMD_BOOKMARK_SET: pane->AddBookmarkAtSelection(1); break;
    case ID_CMD_BOOKMARK_CLEAR: pane->AddBookmarkAtSelection(0); break;
    case ID_CMD_BOOKMARK_NEXT: pane->GotoBookmark(TRUE); break;
    case ID_CMD_BOOKMARK_PREVIOUS: pane->GotoBookmark(FALSE); break;
    case ID_CMD_BOOKMARK_EDIT_CATEGORIES: pane->EditBookmarkCategories(); break;
    default:
        // Number ids end at 36236 and category ids start at 36250, so this one comparison
        // separates the two ranges left for the default case.
        if (nID <= ID_CMD_BOOKMARK_NUMBER_LAST) {
            if (number != -1)
                pane->SetBookmarkCategory(number);
            break;
        }
        // The switch of the current category.
        CdataNBase* model = pane->GetModel();
        if (index >= 0 && static_cast<unsigned>(index) != model->GetBookmarkCategory())
            model->SetBookmarkCategory(static_cast<unsigned>(index));
        pane->Redraw(0, 1, -1, 6);
        if (CcmdBookmarkMgr* mgr = CcmdHost::Get()->GetBookmarkMgr()) {
            mgr->RefreshPane();
            mgr->RefreshCategories();
        }
        break;
    }
    return TRUE;
}
