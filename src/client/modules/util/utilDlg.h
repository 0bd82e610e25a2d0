// Dialog-item helpers with the input checks of the option pages, path helpers
// on class-library strings, a date-and-time text, blank trimming for
// Shift-JIS text and the "%d,%d,%d" colour text.
#pragma once

#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

class CWnd;

// Dialog items. Every helper accepts a null dialog and a missing control and
// then gives its neutral result (0, null, empty) without effect.
void DlgSetItemText(CWnd* pDlg, int nID, const char* text);
// The text's length in bytes; 0 and no change to text when missing.
int DlgGetItemText(CWnd* pDlg, int nID, CString& text);
// What EnableWindow answers (nonzero when the control was disabled before).
BOOL DlgEnableItem(CWnd* pDlg, int nID, BOOL bEnable);
BOOL DlgShowItem(CWnd* pDlg, int nID, BOOL bShow);
// The window that had the focus.
CWnd* DlgSetFocus(CWnd* pDlg, int nID);
// Selects an edit control's whole text and scrolls the caret into view.
void DlgSelectAll(CWnd* pDlg, int nID);
int DlgSetCheck(CWnd* pDlg, int nID, BOOL bCheck);
// 1 when checked or indeterminate.
int DlgGetCheck(CWnd* pDlg, int nID);
// Checks button nFirstID + nIndex of the run of nCount and clears the others;
// an index not below the count (unsigned, so negative ones too) changes nothing.
void DlgSetRadio(CWnd* pDlg, int nFirstID, int nCount, int nIndex);
// The index of the first checked button of the run; 0 when none is checked.
int DlgGetRadio(CWnd* pDlg, int nFirstID, int nCount);
int DlgSetComboSel(CWnd* pDlg, int nID, int nIndex);
// The selected index; 0 when nothing is selected.
int DlgGetComboSel(CWnd* pDlg, int nID);
CString DlgGetComboText(CWnd* pDlg, int nID);
// Selects the first item equal to text (case-sensitive); clears the selection
// and gives FALSE when there is none.
BOOL DlgSelectComboString(CWnd* pDlg, int nID, const char* text);
// Appends the items, never sorted: with nCount -1 up to the first null one,
// else at most nCount, stopping after an item followed by a null one.
// 0 when the combo box is missing or items is null (the box is emptied).
int DlgFillCombo(CWnd* pDlg, int nID, const char* const* items, int nCount);
// Empty the combo box and add the items with CB_ADDSTRING (a sorting box sorts).
int DlgFillComboStrings(CWnd* pDlg, int nID, const CStringArray& items);
int DlgFillComboNumbers(CWnd* pDlg, int nID, const CWordArray& numbers);
void DlgSetSpinRange(CWnd* pDlg, int nID, int nLower, int nUpper);

// Input checks of the option pages. A rejected text is reported in a message
// box only with bReport, and then the control gets the focus with its text
// selected and the result is FALSE; otherwise TRUE. An empty text is accepted
// and leaves nValue unchanged.
BOOL DlgGetNumber(CWnd* pDlg, int nID, int nMin, int nMax, int& nValue, BOOL bReport);
// The limit counts bytes: a full-width character counts two.
BOOL DlgCheckTextLength(CWnd* pDlg, int nID, int nMaxBytes, BOOL bReport);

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
