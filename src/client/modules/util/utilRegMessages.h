// Registered window messages by which the workbench's windows and outside
// components notify one another. Each unit that includes this header holds
// its own constants, registered by name during its static initialisation;
// the system gives one name one number, so every unit (and every outside
// program that registers the same name) agrees on it.
#pragma once

#include "platform/window.h"

// Broadcast set: lParam is the sending program's main window.
static const UINT MV_BROADCAST_CLOSE_ALL_USER_DICT = RegisterWindowMessageA("MV_BROADCAST_CLOSE_ALL_USER_DICT");
static const UINT MV_BROADCAST_CLOSE_ALL_USER_TMDB = RegisterWindowMessageA("MV_BROADCAST_CLOSE_ALL_USER_TMDB");
static const UINT MV_BROADCAST_TRAN_SETUP_CHANGED = RegisterWindowMessageA("MV_BROADCAST_TRAN_SETUP_CHANGED");

// Notification set, always registered with the broadcast set.
static const UINT WM_EDIT_CHANGE_EQUIV_NOTIFY = RegisterWindowMessageA("WM_EDIT_CHANGE_EQUIV_NOTIFY");
static const UINT WM_EDIT_CHANGE_PARTS_NOTIFY = RegisterWindowMessageA("WM_EDIT_CHANGE_PARTS_NOTIFY");
static const UINT WM_OPT_CHANGE_TDIC_NOTIFY = RegisterWindowMessageA("WM_OPT_CHANGE_TDIC_NOTIFY");
static const UINT WM_OPT_REGIST_TDIC_NOTIFY = RegisterWindowMessageA("WM_OPT_REGIST_TDIC_NOTIFY");
static const UINT WM_TMEM_SEARCH_NOTIFY = RegisterWindowMessageA("WM_TMEM_SEARCH_NOTIFY");
// The registered name is spelt NOTYFY; outside components register it so.
static const UINT WM_YOUGO_CHANGE_LIVE_UPDATE_MODE_NOTYFY =
    RegisterWindowMessageA("WM_YOUGO_CHANGE_LIVE_UPDATE_MODE_NOTYFY");
static const UINT WM_YOUGO_UPDATE_DISP_NOTIFY = RegisterWindowMessageA("WM_YOUGO_UPDATE_DISP_NOTIFY");
static const UINT WM_YOUGO_HIGHLIGHT_NOTIFY = RegisterWindowMessageA("WM_YOUGO_HIGHLIGHT_NOTIFY");
static const UINT WM_YOUGO_REPLACE_NOTIFY = RegisterWindowMessageA("WM_YOUGO_REPLACE_NOTIFY");

// Messages of single units (main frame, child frame, defined-word dialogs,
// bookmark pane, translation styles). Registering them here as well gives the
// same numbers those units use.
static const UINT WM_SCRIPT_END_NOTIFY = RegisterWindowMessageA("WM_SCRIPT_END_NOTIFY");
static const UINT WM_CHANGE_ICON_TIMER_NOTIFY = RegisterWindowMessageA("WM_CHANGE_ICON_TIMER_NOTIFY");
static const UINT WM_UPDATE_DEFWORD_LIST_NOTIFY = RegisterWindowMessageA("WM_UPDATE_DEFWORD_LIST_NOTIFY");
static const UINT WM_DEFWORDEDITDLG_UPDATE_COMBOBOXES_NOTIFY =
    RegisterWindowMessageA("WM_DEFWORDEDITDLG_UPDATE_COMBOBOXES_NOTIFY");
static const UINT WM_BOOKMARK_PANE_UPDATE_LIST_NOTIFY = RegisterWindowMessageA("WM_BOOKMARK_PANE_UPDATE_LIST_NOTIFY");
static const UINT WM_CHANGE_STYLE_CATEGORY = RegisterWindowMessageA("WM_CHANGE_STYLE_CATEGORY");

// The tool-bar kit's notification of a control embedded in a tool bar:
// control id in the low word, event code in the high word.
static const UINT WM_SECTOOLBARWNDNOTIFY = RegisterWindowMessageA("WM_SECTOOLBARWNDNOTIFY");
