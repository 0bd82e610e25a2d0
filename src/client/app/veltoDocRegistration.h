// The desktop's registration of the pair documents: the workbench's desktop
// entry, the pair files' MIME types and their icons in the user's XDG data
// folder.
#pragma once

#include "platform/wintypes.h"

#include <QString>

// Copies the installed desktop entry, MIME package and icons below
// systemFolder's "share/" into the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share) unless the user or the system data folders have them
// already; the entry starts program. FALSE when a file could not be written.
BOOL RegisterDocumentTypes(const QString& systemFolder, const QString& program);
