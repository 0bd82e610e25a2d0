// The entry points of the user dictionary browser library as the workbench
// resolves them by name: one function type per name, shared by both sides.
#pragma once

extern "C" {

// One dictionary of the document's list as the browser is given it: the path
// on this system, the display name (CP932) and the list's kind (2 writable
// user dictionary, 3 read-only user dictionary).
struct VadDictRef {
    const char* path;
    const char* name;
    int kind;
};

// The document's user dictionaries and its direction (0 EJ, 1 JE).
struct VadDictList {
    int direction;
    int count;
    const VadDictRef* dicts;
};

// The settings key of the program (the dialog keeps its size under it).
typedef int (*PFN_SetAppRegistryKey)(const char* key);
// Runs the browser modally; 1 when it ran (whether or not anything changed).
typedef int (*PFN_CallVadIvaduzuDlg)(void* engine, void* msgApi, const void* paths, const VadDictList* dicts);

// Where nobody can answer a dialog (tests, automation) the browser is not
// shown; a step set here is given the dialog instead, to act on its widgets.
typedef void (*PFN_VadIvaduzuStep)(void* dialog, void* context);
typedef void (*PFN_VadIvaduzuSetStep)(PFN_VadIvaduzuStep step, void* context);
}
