// The glue's module state as its check dialogs share it: the blocks handed
// to the checker, the running check's sentence and edit, and the calls.
#pragma once

#include "grammarGc.h"

#include "gcDll.h"

#include <memory>
#include <string>

struct DgcModule {
    HINSTANCE instance = nullptr;
    HWND mainWnd = nullptr;
    std::string caption;
    UINT templateId = GC_IDD_CHECK;
    HWND view = nullptr;
    UINT selectId = 0, replaceId = 0;
    bool databaseLoaded = false;
    int databaseId = 0, databaseCode = 0;
    bool ruleStatesChanged = false;
    bool descriptionsLoaded = false;
    const void* ruleTypes = nullptr;  // the rule-type table of rule file 0
    std::unique_ptr<GcInitBlock> init;
    std::unique_ptr<GcUserBlock> user;
    GcPersonalDictBlock dict;
    std::unique_ptr<char[]> dictPath, dictWord;
    bool dictOpen = false, wordAdded = false;
    std::string ruleFilePath, profilePath;

    // The running check.
    std::string text;         // the range under check
    int remaining = 0;        // bytes left, one more than the text's
    int offset = 0;           // of the next sentence in text
    int checkedPos = 0, viewPos = 0;
    int flags = 0;
    int lastGcs = 0;
    std::string sentence;
    bool edited = false;      // the sentence was changed in this check
    std::string editText;     // its text as written back, whole
    bool sentenceChanged = false;
    bool skipSentence = false;
    bool done[GC_MAX_ERRORS] = {};
    GcErrorRecord* current = nullptr;
    bool spellingOnly = false;
};

DgcModule& GcModule();
const GcLibrary& GcLib();

// Writes text back to the view's current sentence through the replace
// command and selects it; false when that could not be done.
bool GcApplyEdit(const std::string& text);
// Removes, translates and dispatches one pending message.
void GcPumpMessage();
// A message box with the module's caption and an error icon.
void GcShowError(const std::string& text);
// The error loop of one sentence (the check dialog for each error shown).
void GcErrorLoop(bool spellingOnly);
