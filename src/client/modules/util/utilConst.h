// Process-wide constant tables: extensions, folder names, file filters,
// style names and name lists that several units read. Per-direction tables
// are indexed by the direction (0 EJ, 1 JE). All texts are CP932.
#pragma once

#include "platform/cstring.h"

extern const CString pairFileExt[2];        // ".edh", ".jdh"
extern const CString userDictExt[2];        // ".udc", ".jdc"
extern const CString directionFolder[2];    // "ej\", "je\"
extern const CString pairFilePatterns[2];   // shown part of a file-filter entry
extern const CString pairFileFilter[2];     // pattern part of a file-filter entry
extern const CString learnDictFolder[2];    // below the user folder
extern const CString userDictFolder[2];     // below the user folder
extern const CString dictListFile[2];       // below the system folder

// Open-file filters of the dictionary-source command.
extern const CString dictSourceFilters[2];

// Translation styles: a style file's extension, the base name of the file
// that stands for the entry without a style, and that entry's listed name.
extern const CString styleFileExt;
extern const CString defaultStyleName;
extern const CString noStyleName;

// Part-setting group names (EJ indexes 0 to 5, JE index 0).
extern const CString ejGroupNames[6];
extern const CString jeGroupNames[1];

// JE verb-form captions used when the subject is omitted, indexes 0 to 3.
extern const CString jeVerbForms[4];

// Part-of-speech names per direction; a row ends at its first empty entry.
extern const CString partOfSpeechNames[2][18];

// Font previews: [0] Japanese text, [1] Western text.
extern const CString fontSampleTexts[2];

// Names of a search engine's keyword encoding index, 0 to 3.
extern const CString keywordEncodings[4];
