// String resources: the program's string table, filled once at start (the
// resource script) and read by id, as LoadString reads a module's table.
#pragma once

#include "platform/wintypes.h"

// Registers (or replaces) the text of a string resource.
void SetResourceString(UINT id, const char* text);
// The text of a string resource; null when none is registered. The text
// stays valid until the same id is registered again.
const char* FindResourceString(UINT id);
