// The grammar and spelling checker behind the glue's calls: spelling by
// hunspell with a personal word list, grammar by a small rule set of our own
// over one sentence. The blocks are the glue's, as structures with real
// pointers, so that nothing is squeezed into 32 bits.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

enum : int {
    GC_MAX_WORDS = 110,
    GC_MAX_ERRORS = 25,
    GC_MAX_REPLACEMENTS = 36,
    GC_WORD_TEXT = 41,
    GC_MAX_RULE_FILES = 10,
    GC_NO_RULE_FILE = 1000,
    // Check flags of GCS.
    GC_CHECK_GRAMMAR = 1,
    GC_CHECK_SPELLING = 4,
    GC_CHECK_FIRST = 64,
    GC_CHECK_AGAIN = 128,
    // Error flags.
    GC_ERR_SPELLING = 1,
    GC_ERR_ADDABLE = 2,
    // Message kinds.
    GC_MSG_SHORT = 2,
    GC_MSG_ADDITIONAL = 4,
    GC_MSG_LONG = 6,
    GC_MSG_EXPLAIN = 8,
    // Alternatives (GcSpellAlternatives) results.
    GC_ALT_KNOWN = 703,
    GC_ALT_FOUND = 704,
    GC_ALT_END = 1000,
    // A sentence longer than this is not analysed: GCS skips it with -50.
    GC_MAX_SENTENCE = 16384,
};

// Rule types and numbers of the rule set.
enum : BYTE {
    GC_TYPE_SPELLING = 1,
    GC_TYPE_USAGE = 2,
    GC_TYPE_STYLE = 3,
};

struct GcInitBlock {
    char* profilePath = nullptr;
    BYTE level = 2;  // 3 casual, 2 standard, 1 formal
    // Rule-file entries: entry 0 the main rule database; each a path.
    char* ruleFiles[GC_MAX_RULE_FILES] = {};
    int32_t failedRuleFile = GC_NO_RULE_FILE;
    BYTE tail = 17;
};

struct GcWordEntry {
    char text[GC_WORD_TEXT] = {};
    BYTE pos[3] = {};  // part-of-speech codes; 0 ends the list
};

struct GcErrorRecord {
    int32_t word = 0;
    BYTE rule = 0, ruleType = 0, flags = 0, ruleFile = 0, hasExplanation = 0;
    int32_t nextInGroup = -1, alternative = -1;
    BYTE wholeSentence = 0;
    int32_t start = 0, length = 0;
    BYTE proposeDelete = 0;
    int32_t deleteStart = 0, deleteLength = 0;
    const char* replacements = nullptr;  // NUL-separated texts
    signed char replacementCount = 0;
    int32_t replacementOffset[GC_MAX_REPLACEMENTS] = {};
    BYTE action = 0;  // written by the glue: 1 replaced, 2 skipped, 3 edited by hand
};

struct GcUserBlock {
    BYTE magic = 0xAD;
    int32_t ready = 0;  // 128 after a successful Ginit
    int32_t settings[7] = {2, 4, 4, 35, 3, 4, 2};
    int32_t setting52 = 1;
    BYTE sentenceOpen = 0;      // the last sentence did not end (set by GCS)
    BYTE continuesPrevious = 0; // set by the glue before each sentence
    GcWordEntry words[GC_MAX_WORDS];
    GcErrorRecord* errors[GC_MAX_ERRORS + 1] = {};
    void* instance = nullptr;
};

struct GcMessageBlock {
    int32_t kind = 0;
    const char* shortText = nullptr;
    const char* message = nullptr;
    const char* longText = nullptr;  // the additional or the long text
    const char* explanation = nullptr;
};

struct GcPersonalDictBlock {
    char* path = nullptr;  // 256 bytes
    BYTE b4 = 0;
    BYTE reopen = 0;
    int16_t w266 = 4;
    BYTE magic = 0xAD;
    char dash = '-';
    char* word = nullptr;  // 46 bytes: the word to add
};

// A rule's description (Gdesc kind 1) and a rule-type entry (kind 0).
struct GcRuleDesc {
    BYTE number[2] = {};
    const char* name = nullptr;
};
struct GcRuleType {
    BYTE type = 0;
    const char* name = nullptr;
};

// The calls, in the glue's order of ordinals 2 to 10.
int GcGinit(int mode, GcInitBlock* init, GcUserBlock* user);
int GcGCS(const char* text, int length, int flags, int offset, int32_t* consumed, GcUserBlock* user);
int GcGmessage(int mode, GcErrorRecord* error, GcMessageBlock* message, GcUserBlock* user);
int GcClose(int mode, void* reserved, int* result, GcUserBlock* user);
int GcGprofile(int ruleType, int rule, int mode, BYTE* state, int ruleFile, GcUserBlock* user);
int GcGdesc(int mode, int ruleType, int rule, int kind, const void** desc, BYTE* count, int ruleFile,
            GcUserBlock* user);
int GcStatistics(int mode, GcUserBlock* user);
int GcSpellAlternatives(const char* word, const char** text, const int16_t** offsets, int16_t* count, int mode,
                        int reserved, GcUserBlock* user);
int GcPersonalDict(int mode, GcPersonalDictBlock* block, GcUserBlock* user);

// The personal word list (hunspell's format: one word a line); empty until
// the glue opens the dictionary. Tests point it elsewhere.
void GcSetPersonalDictPath(const char* path);
