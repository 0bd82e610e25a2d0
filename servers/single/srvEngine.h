// The engine call layer of qlnej2A: one wrapper per engine operation, with the
// owner rule, the exclusive lock and the last error.
#pragma once

#include "ejeglib.h"
#include "engineWire.h"

#include <atomic>
#include <mutex>

struct DsrvEngineState {
    std::atomic<int> owner{0};   // client allowed to drive the engine; -1 after TS_init
    std::atomic<int> locked{0};  // 1 while Lock or InitBlock holds the engine
    std::atomic<int> lastError{0};
};

extern DsrvEngineState g_engineState;
// Held around every engine call. The translation thread holds it for a whole
// translation, so nothing else (in particular eg_end) runs the engine meanwhile.
extern std::mutex g_engineMutex;

int TS_init(const char* home);
int TS_end();
int TS_lock(int id);
int TS_unlock();
int TS_version(long* plLen, char* buf, long capacity);
int TS_nop();
int TS_nop2();
int TS_translate_one(int id, long hint, const char* source, const char* pattern, long* plLen, char* out,
                     char* phrOrg, char* phrTrs);
int TS_translate(int id, long maxSol, long hint, const char* source, long* plNsol, long* plLen, char* out,
                 char* phr);
int TS_settran(int id, long solNo);
int TS_setinfo(int id, const char* source, const char* translation, long infoLen, const char* info,
               const char* phrOrg, const char* phrTrs);
int TS_getinfo(int id, long* plLen, char* info, char* phrOrg, char* phrTrs);
int TS_getequiv(int id, long which, long start, long* plWordNo, long* plLen, char* buf);
// Term lists of the client's dictionary list in a sentence (eg_sent_search_dict
// and eg_guess_allequiv); the sizes as those take them.
int TS_sentsearchdict(int id, const char* source, const char* ids, long option, long* size, char* buf,
                      long* count, char* equivs);
int TS_guessallequiv(int id, const char* source, const char* translation, const char* info, long infoLen,
                     const char* ids, long option, long* count, char* equivs);
int TS_getword(int id, long wordNo, long* plNcand, long* plLen, char* buf, long mode);
int TS_setword(int id, long wordNo, long yakuNo);
int TS_gethinshi(int id, long wordNo, long* plNcand, long* plLen, char* buf);
int TS_sethinshi(int id, long wordNo, long hinshiNo);
int TS_gettrntxt(int id, long* plLen, char* buf);
int TS_canlearn(int id, long* out);
int TS_setlearn(int id, long value);
int TS_setmode(int id, const char* mode);
int TS_setyakumode(const char* word, const char* pos, const char* note, const char* trn);
int TS_setdicname(int id, const char* list);
// Back to the engine's dictionaries before any list (no user dictionaries).
int TS_cleardicname(int id);
int TS_dellearn(const char* word);
int TS_learndic_ready(long* out);
int TS_clear_cache(int id);
int TS_checkowner(int id);
int TS_search_unreg(int id, const char* text, long* plStart, long* plLen, char* buf);
int TS_get_dic_kind(const char* path);
int TS_setdict(const char* text, char* buf, long* pl);
int TS_deldict(const char* text);
int TS_referdict(const char* word, long* plLen, char* buf, long dictSys);
int TS_getdict(const char* text, long* pl, char* buf);
int TS_dispsrc(const char* text, long* pl, char* buf);
int TS_checksrc(const char* text);
int TS_getdicinfo(long* pl1, long* pl2);
int TS_setdictdesc(const char* file, const char* desc);
int TS_getdictdesc(const char* file, long size, char* buf);
int TS_getlasterror();
int TS_initblock(int id);
int TS_termblock();
int TS_tranblock(int id, long* plLen, char* buf);
int TS_getequivblock(int id, long* plA, long* plB);
int TS_getwordblock(int id, long* plA);
int TS_setwordblock(int id);

// Parses a dictionary list into records; -1001 on a bad list, and on one of more
// than 12 records, which the engine cannot take whole.
int parseDictList(const char* list, EG_DICT_T* records, int* count);
