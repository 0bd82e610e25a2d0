// Field dictionaries made from what the system's EDICT package ships: the
// entries of EDICT that carry a field tag, one dictionary per field, and the
// computing dictionary compdic whole; and the selection index over them.
#pragma once

#include <string>

namespace fielddic {

struct BuildResult {
    int dictionaries = 0;
    size_t entries = 0;
    std::string error;  // empty on success
};

// Writes <folder>/dic/<field>.udc for every field found and
// <folder>/data/edsdb.idp; a missing compdic only leaves its dictionary out.
BuildResult build(const std::string& edictPath, const std::string& compdicPath, const std::string& folder);

}  // namespace fielddic
