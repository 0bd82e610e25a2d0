// The numbered message texts (a UTF-8 file, held as CP932) and the small helpers
// that the message and trace halves of the library share.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>

namespace mrmsg {

// The text of a number as the catalog holds it (CP932, placeholders unfilled).
// With question set, the number's question text when it has one.
std::optional<std::string> catalogText(int number, bool question = false);
// Empty: search again (beside the program, $QUILLON_DATA_DIR, the source tree).
void setCatalogFile(const std::string& osPath);
// The file the texts were read from; empty when none was found.
std::string catalogFile();

// Widest field width or precision a catalog text may give a conversion: a
// line with "%0999999999d" would otherwise format a message of a gigabyte.
constexpr int kMaxFieldWidth = 256;

// Parses a catalog line "<number><TAB><text>" or "<number>q<TAB><text>" (the
// question text of the number), with \n, \r, \t and \\ escapes in the text;
// false for blank lines, "#" comments, malformed lines and texts whose
// conversions are wider than kMaxFieldWidth or take their width from "*".
bool parseCatalogLine(const std::string& line, int& number, bool& question, std::string& text);

// vsnprintf into a string of any length.
std::string formatV(const char* format, va_list args);

// True when the format holds at most one conversion and that takes an int
// (d, i, u, x, X, o or c, with flags and width, no length modifier), so it can be given one int safely.
bool takesAtMostOneInt(const char* format);

}  // namespace mrmsg
