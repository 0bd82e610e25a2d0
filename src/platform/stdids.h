// The class library's standard ids, as its resource-id header gives them:
// framework commands that menus and message maps name, the status-bar
// indicators, the framework's string resources and its private messages.
// The application's own ids stay with the application.
#pragma once

// File, application and help commands.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_CLOSE 57602
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_FILE_PRINT_SETUP 57606

// The recent-file list takes the ids from ID_FILE_MRU_FILE1 up.
#define ID_FILE_MRU_FILE1 57616
#define ID_FILE_MRU_FILE16 57631
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_HELP_FINDER 57666
#define ID_HELP_SEARCH 57667

// A separator in a tool bar's or status bar's id list.
#define ID_SEPARATOR 0
// The id of a frame's first (here: only) view.
#define AFX_IDW_PANE_FIRST 0xE900

// The framework's strings: a document's name before it has one, and the
// save question ("%1" the document's name).
#define AFX_IDS_UNTITLED 61443
#define AFX_IDP_ASK_TO_SAVE 61699

// Status-bar indicators; each is also the string resource of its text.
#define ID_INDICATOR_CAPS 59137
#define ID_INDICATOR_NUM 59138
#define ID_INDICATOR_SCRL 59139

// String resources of the framework.
#define AFX_IDP_FAILED_TO_CREATE_DOC 61700
// The idle prompt of the status bar ("Ready").
#define AFX_IDS_IDLEMESSAGE 0xE001

// Messages: the window's idle notice of a modal loop, and the framework's
// private ones (status text, command-state update, a view's first update).
#define WM_ENTERIDLE 0x0121
// To an MDI frame: activate the next document window (lParam nonzero: the previous).
#define WM_MDINEXT 0x0224
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
