// Opening files with the desktop's programs (ShellExecuteA), starting programs
// without waiting, and HTML Help as help pages opened in the desktop's browser.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif

// Failure results of ShellExecuteA (a result of 32 or below).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// Opens lpFile (a CP932 path, "\" or "/") with the program the desktop
// associates with its type; lpOperation "open" or null, other verbs have no
// program (31). Returns a value above 32 once the program is started, else
// 2 (no such file), 3 (no such folder), 5 (not readable), 31 (no program for
// the type) or 8 (the program could not be started). lpParameters is for
// programs, not documents, and is ignored as Windows does for a document;
// lpDirectory is the started program's working folder. The owner and the
// show command have no meaning for a program of another process.
//
// The opener is xdg-open, or the program named by $QUILLON_OPEN_PROGRAM (a
// test hook: a program that records its arguments stands for the desktop).
// Either gets the file's absolute path as its one argument.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);

// HTML Help commands.
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003

// The full-text query record of HH_DISPLAY_SEARCH.
struct HH_FTS_QUERY {
    int cbStruct = 0;
    BOOL fUniCodeStrings = FALSE;
    LPCSTR pszSearchQuery = nullptr;
    LONG iProximity = 0;
    BOOL fStemmedSearch = FALSE;
    BOOL fTitleOnly = FALSE;
    BOOL fExecute = FALSE;
    LPCSTR pszWindow = nullptr;
};

#define HH_MAX_PROXIMITY (-1)

// The help file is a page or a folder of pages (a folder opens at its
// "index.html"); it is opened through ShellExecuteA. A browser has no
// contents, index or search panes to choose, so the three commands open the
// same page and the query record is not read. There is no help window of
// ours: the result is always null. A missing file opens nothing.
HWND HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);

namespace platform {

// Starts program with args (CP932) and does not wait. A program name without
// "/" is looked up on PATH. "notepad" (or "notepad.exe") is the user's text
// editor: the program named by $QUILLON_EDITOR_PROGRAM, else the opener of
// ShellExecuteA, which gives the file to the desktop's program for text;
// $VISUAL and $EDITOR are not used, as they name terminal editors that cannot
// run without a terminal. The arguments of "notepad" are file names and are
// converted as paths. TRUE with the process id in *pid; FALSE with errno set
// (ENOENT: no such program, EACCES: not executable, ECHILD: the start failed).
BOOL startDetached(const std::string& program, const std::vector<std::string>& args, int64_t* pid);

// Whether the desktop names a program for files of this MIME type (a name of
// the shared MIME database) or of one of the types it derives from (the mimeapps.list, defaults.list and
// mimeinfo.cache files of the XDG folders, and the MimeType lines of the
// installed desktop entries). Removed associations are not weighed.
bool hasMimeHandler(const std::string& mimeType);

}  // namespace platform
