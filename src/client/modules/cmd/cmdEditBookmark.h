// The bookmark commands of the edit family: bookmark or unmark the selected
// sentences, go to the next or previous bookmark, the bookmark-number items,
// the category dialog and the switch of the current category.
#pragma once

#include "cmdPane.h"

enum : UINT {
    ID_CMD_BOOKMARK_SET = 36181,
    ID_CMD_BOOKMARK_CLEAR = 36182,
    ID_CMD_BOOKMARK_NEXT = 36183,
    ID_CMD_BOOKMARK_PREVIOUS = 36184,
    ID_CMD_BOOKMARK_NUMBER_FIRST = 36229,
    ID_CMD_BOOKMARK_NUMBER_LAST = 36236,
    ID_CMD_BOOKMARK_EDIT_CATEGORIES = 36241,
    ID_CMD_BOOKMARK_CATEGORY_FIRST = 36250,
    ID_CMD_BOOKMARK_CATEGORY_LAST = 36280,
};

BOOL CmdEditIsBookmarkCommand(UINT nID);
// Runs the command on the pane (word 2 of the block: the index of a
// bookmark-number or category command); FALSE for an id that is not one.
BOOL CmdEditRunBookmark(CcmdPane* pane, UINT nID, const DeditNCmdArgs* args);
