// The entry points of the translation-memory library as the workbench's wrapper
// resolves them by name: one function type per name, shared by both sides.
#pragma once

#include "platform/wintypes.h"

extern "C" {

// Result of a search stopped by TMStop.
enum { TM_STOPPED = -3 };

// Search options of TMSrch2: which kinds of hit the caller accepts.
enum { TM_SRCH_EXACT = 0x1, TM_SRCH_FUZZY = 0x2, TM_SRCH_PATTERN = 0x4 };

// Kinds of hit reported by TMGetTranType (low three bits).
enum { TM_HIT_EXACT = 1, TM_HIT_FUZZY = 2, TM_HIT_PATTERN = 4 };

// Formats of TMImportPairFile and TMExportPairFile; 0 on import picks by content.
enum { TM_FORMAT_AUTO = 0, TM_FORMAT_TMX = 1, TM_FORMAT_TSV = 2 };

typedef int (*PFN_TransMemInit)();
typedef int (*PFN_TMInitOK)();
// The window arguments are the Qt widgets of the pane and of its top-level
// owner: the library lives in our process and hosts its widget in the pane.
typedef int (*PFN_TMCreate)(void* pane, void* owner);
typedef void (*PFN_TMExit)();
typedef int (*PFN_TMShowWindow)(int show);
typedef int (*PFN_TMResizeWindow)(int x, int y, int cx, int cy);
typedef int (*PFN_TMProcessDllIdle)();
typedef int (*PFN_TMSetMessageAPI)(void* msgApi);
typedef int (*PFN_TMEnableUpdateCmdUI)(int code);
typedef int (*PFN_TMExecCommand)(int code);
typedef int (*PFN_TMSrch)(const char* source, char* translation, int size);
typedef int (*PFN_TMSrch2)(void* engine, const char* source, char* translation, int size, int options,
                           void* sourcePhrases, void* translationPhrases);
typedef int (*PFN_TMSearch)();
typedef int (*PFN_TMGetText)(char* buffer, int size);
typedef int (*PFN_TMGetTrnText)(char* buffer, int size, int flag);
typedef int (*PFN_TMGetSentencePair)(char* source, int sourceSize, char* translation, int translationSize);
typedef int (*PFN_TMSetSentencePair)(const char* source, const char* translation, int flag);
typedef int (*PFN_TMSetNames)(const char* company, const char* product, const char* untitled,
                              const char* commonFolder, const char* userFolder);
typedef int (*PFN_TMSetDocName)(const char* name);
typedef int (*PFN_TMSetTranKind)(int kind);
typedef int (*PFN_TMSetFont)(int index, LOGFONTA font);
typedef int (*PFN_TMGetTranType)();
typedef const char* (*PFN_TMGetBuildDate)();
typedef int (*PFN_TMSetVersion)(int major, int minor, const char* text);
typedef int (*PFN_TMSetVersion2)(int major, int minor, int build, const char* text, int flags);
typedef int (*PFN_TMCmdSetDBs)(const char* readOnlyPaths);
typedef void (*PFN_TMVoid)();
typedef int (*PFN_TMAddSentencePairDirect)(const char* source, const char* translation, int flag);
typedef int (*PFN_TMDialog)();
typedef int (*PFN_TMImportPairFile)(const char* path, int format);
typedef int (*PFN_TMExportPairFile)(const char* path, int format);
typedef int (*PFN_TMSetNetShareAvailable)(int available);
typedef int (*PFN_TMDBAll)();
typedef int (*PFN_TMDBAtPath)(const char* path);
typedef int (*PFN_TMReloadDBNameAtPath)(const char* path, const char** name);
typedef int (*PFN_TMSetDBNameAtPath)(const char* path, const char* name, const char* comment);
// The path goes into the caller's buffer; the result is its length, or negative.
typedef int (*PFN_TMGetWritableUserDBPath)(char* buffer, int size);
typedef int (*PFN_TMGetOtherDBNameAtPath)(const char* path, const char** name);
typedef void (*PFN_TMSetCallBack)(void* callback);

// The two shared-database callbacks the library calls around every write into
// a database: before (1 go on, 0 stop) and after (1 success).
typedef int (*PFN_PreRegDB)(const char* downloadPath);
typedef int (*PFN_PostRegDB)();
}
