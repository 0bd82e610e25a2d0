// The English checker's glue: plain functions over one module state, as the
// workbench calls them (open, check one text, level change, close), and the
// values the check commands read while a check runs.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct GcInitBlock;
struct GcUserBlock;
struct GcErrorRecord;
struct GcMessageBlock;
struct GcPersonalDictBlock;

enum : int {
    GC_IDD_CHECK = 757,
    GC_ERR_STOPPED = -106,
    GC_ERR_ALLOC = -100,
    GC_ERR_LOCK = -101,
};

// Set by the check dialog's Stop or its closing; cleared by each check.
extern int PloverCancelFlag;
// A character range of the view's current sentence and its new text.
extern int PloverSelStart;
extern int PloverSelEnd;
extern const char* PloverReplaceText;

// 0 success; -1 the module's buffers could not be had; -2 a data file is
// missing or the database could not be opened.
int PloverInitGc(HINSTANCE instance, HWND mainWnd, const char* caption, const char* commonFolder, int level,
                 UINT templateId);
// 0 done; -106 stopped; -100/-101 a buffer failed; else the checker's code.
int PloverCheckGc(HWND view, UINT selectId, UINT replaceId, const char* text, int length, int rangeStart,
                  int rangeEnd, int grammar);
// Nonzero when the checker took the level (0 casual, 1 standard, else formal).
int PloverSetLevelGc(int level);
int PloverTermGc();

// The checker's calls as the glue makes them; tests put a checker of their
// own in place of the real one. Null restores the real one.
struct GcLibrary {
    int (*Ginit)(int mode, GcInitBlock* init, GcUserBlock* user);
    int (*GCS)(const char* text, int length, int flags, int offset, int32_t* consumed, GcUserBlock* user);
    int (*Gmessage)(int mode, GcErrorRecord* error, GcMessageBlock* message, GcUserBlock* user);
    int (*Close)(int mode, void* reserved, int* result, GcUserBlock* user);
    int (*Gprofile)(int ruleType, int rule, int mode, BYTE* state, int ruleFile, GcUserBlock* user);
    int (*Gdesc)(int mode, int ruleType, int rule, int kind, const void** desc, BYTE* count, int ruleFile,
                 GcUserBlock* user);
    int (*Statistics)(int mode, GcUserBlock* user);
    int (*SpellAlternatives)(const char* word, const char** text, const int16_t** offsets, int16_t* count, int mode,
                             int reserved, GcUserBlock* user);
    int (*PersonalDict)(int mode, GcPersonalDictBlock* block, GcUserBlock* user);
};
void GcSetLibrary(const GcLibrary* library);
// The init block's level code as the checker sees it (3 casual, 2 standard, 1 formal).
int GcCurrentLevelCode();

// The pieces of text the dialogs make, for their callers and tests.
// Level 0 → 3, 1 → 2, anything else → 1.
int GcLevelCode(int level);
// Trims line ends, carriage returns and blanks off a sentence's end; returns the new length.
int GcTrimSentenceEnd(const char* sentence, int length);
// A message as the dialog shows it: the dictionary names ours, braces and
// brackets as apostrophes, the long text after a blank line.
std::string GcFormatMessage(const char* message, const char* longText);
// Braces and brackets as apostrophes.
std::string GcQuoteText(std::string text);
// The explanation cut into display lines of at most width bytes.
std::vector<std::string> GcCutLines(const char* text, int width = 72);
// The words above their part-of-speech tags, in blocks under 66 characters.
std::string GcPartOfSpeechText(const GcUserBlock& user);
// The name of a part-of-speech code ("" for 0 or an unknown one).
const char* GcPartOfSpeechName(int code);
