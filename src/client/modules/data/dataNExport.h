// The pane's exports for other programs: one side as running text or an HTML
// page, and a pair text file of marker blocks as a two-column HTML table.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CdataNBase;

enum : int {
    DATAN_EXPORT_SOURCE = 0,
    DATAN_EXPORT_TRANSLATION = 1,
    DATAN_EXPORT_MARK_UNTRANSLATED = 2,
};

enum : int {
    DATAN_MSG_TEXT_EXPORTED = 40009,
    DATAN_MSG_TEXT_CREATE_FAILED = 40220,
    DATAN_MSG_UNTRANSLATED_AS_SOURCE = 40231,
};

// Sets the charset that a page's XML declaration and meta tags declare.
void DeclareCharset(std::string* page, const std::string& charset);

// Writes rows first..last of the model (direction 0 EJ, 1 JE) by mode; with
// wrap an HTML page with the title and charset. 0, -2000 when the file
// cannot be created, -2004 when a write failed.
int ExportText(CdataNBase* model, int direction, const char* path, int mode, int firstRow, int lastRow, int wrap,
               const char* title, const char* charset);

// 0, -2 when the output cannot be created, -99 for any other failure.
int WritePairHtml(const char* title, const char* outputPath, const char* charset,
                  const std::vector<std::pair<std::string, std::string>>& pairs);
// The result of WritePairHtml, -1 when the input cannot be opened, -99 for
// any other failure while reading.
int ConvertPairTextToHtml(const char* title, const char* inputPath, const char* outputPath, const char* charset);

// Blanks due before a source sentence after one that ended in last: two
// after ".", "!", "?", one after ":", ";".
const char* sourceGap(char last);
// text with each line feed made CR LF when crlf is set.
std::string WithLineEnds(std::string text, bool crlf);
bool startsWithSpace(const char* text);
int blankOnlyLength(const char* text);
bool isJapaneseClauseEnd(const char* twoBytes);
int englishGapClass(unsigned char byte);
// "<", ">" and "&" as entities.
std::string EscapeHtml(const std::string& text);
