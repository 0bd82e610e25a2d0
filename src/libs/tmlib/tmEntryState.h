// What the window tells the library's entry points: the pair the user edits.
#pragma once

#include <string>

namespace tmlib {

// UTF-8 texts of the window's two editors and the selection in the source,
// which a keyword search looks for.
void shownPairEdited(const std::string& source, const std::string& translation, const std::string& selection);

}  // namespace tmlib
