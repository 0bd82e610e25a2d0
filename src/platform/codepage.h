// Code page 932 (Shift-JIS) conversion at the platform boundary: file names,
// Qt widgets, D-Bus and the clipboard. Inside the program all text is CP932.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// CP932 bytes to UTF-8. Undecodable bytes become U+FFFD.
std::string cp932ToUtf8(std::string_view text);
// UTF-8 to CP932. Characters without a CP932 form become '?'.
std::string utf8ToCp932(std::string_view text);

QString fromCp932(std::string_view text);
QString fromCp932(const char* text);
std::string toCp932(const QString& text);
// As a text import reads it: a character CP932 lacks becomes the geta mark
// "〓", since a "?" in its place would end a sentence.
std::string toCp932Text(const QString& text);

}  // namespace platform
