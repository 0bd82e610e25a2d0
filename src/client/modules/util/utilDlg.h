// Dialog-item helpers with the input checks of the option pages, path helpers
// on class-library strings, a date-and-time text, blank trimming for
// Shift-JIS text and the "%d,%d,%d" colour text.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

// Paths (CP932, "\" or "/"), through the run-time library's path splitter.
// An empty extension removes the old one; a missing dot is supplied.
void ChangeFileExt(CString& path, const char* ext);
// folder = drive and directory with its trailing separator, file = name and extension.
void SplitPath(const char* path, CString& folder, CString& file);
// The extension with its dot; empty when there is none.
void GetFileExt(const char* path, CString& ext);
BOOL ChangeDir(const char* path);

// The user's long date, a blank and the time ("2026年12月19日 3:45:00");
// nothing is written for a null time.
void FormatDateTime(const SYSTEMTIME* pTime, CString& text);

// Removes the bytes below 0x20 and 0x7F.
void RemoveControlChars(CString& text);
// Removes half-width white space and full-width blanks from both ends.
void TrimSpaces(CString& text);

// "%d,%d,%d" of red, green and blue; 0 (black) unless three numbers are given.
COLORREF ParseRgb(const char* text);
CString FormatRgb(COLORREF color);
