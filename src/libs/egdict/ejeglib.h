// The EJ translation engine: one translation context per process, driven by the
// eg_* calls of the engine servers. Dictionaries: EDICT (EUC-JP), read once,
// and the user, field and learning dictionaries that eg_setdictname names,
// files of our own format (userDict.h) looked up before EDICT in list order.
// All texts are CP932. Phrase arrays, equivalent records and dictionary records
// have the byte layouts the servers and their clients share.
#pragma once

#include <cstdint>

extern "C" {

// Result codes of the engine (0 or positive: success).
enum {
    EG_OK = 0,
    EG_ERR_NOT_INIT = -2001,     // eg_init2 not called or failed
    EG_ERR_DICT = -2002,         // dictionary file missing or unreadable
    EG_ERR_ARG = -2003,          // bad argument
    EG_ERR_NO_SENTENCE = -2004,  // no translation in the context
    EG_ERR_RANGE = -2005,        // word or candidate number out of range
    EG_ERR_SPACE = -2006,        // output does not fit the caller's capacity
    EG_ERR_STOPPED = -3001,      // the callback asked to stop (answer 2)
    EG_ERR_TIMEOUT = -3002,      // the callback reported a time-out (answer 1)
    EG_ERR_NO_EQUIV = -1012,     // no equivalent at that position
    EG_ERR_DICT_READONLY = -2007,    // the dictionary file is marked read-only
    EG_ERR_DICT_DAMAGED = -2008,     // the dictionary file breaks its format
    EG_ERR_DICT_WRITE = -2009,       // the dictionary file could not be written
    EG_ERR_NO_WRITABLE_DICT = -2010, // no user dictionary of the list is open for writing
    // eg_setdictname: record i of the list could not be opened as asked.
    EG_ERR_DICT_ENTRY = -4020,       // record 0; record i gives -4020 - i
};

enum { EG_PHRASE_BYTES = 200, EG_PHRASE_MAX = 32, EG_EQUIV_BYTES = 44, EG_WORD_MAX = 256,
       EG_VERSION_MAX = 64, EG_DICT_RECORD_BYTES = 260 };

// A phrase entry is three values: the class (the phrase kind's index in the
// workbench's list), the first and the last byte of the phrase in visible
// positions; a last byte before the first marks a point (a piece of markup
// with no text of its own) just before the first. Translation phrases come
// back in the same form, in the translation's positions. Class 4 keeps the
// words of the phrase as written.
enum { EG_PHRASE_NOTRANS = 4 };

// Record of eg_setdictname: kind, two-byte code, zero-terminated name.
#pragma pack(push, 1)
struct EG_DICT_T {
    int16_t kind;
    char code[2];
    char name[256];
};
// Equivalent record: nSrc source ranges then nTrs translation ranges, byte positions.
struct EG_TRAN_EQUIV_T {
    uint16_t nSrc;
    uint16_t nTrs;
    struct { uint16_t start, length; } range[10];
};
#pragma pack(pop)
static_assert(sizeof(EG_DICT_T) == 260);
static_assert(sizeof(EG_TRAN_EQUIV_T) == 44);

typedef int (*EG_ABORT_CALLBACK)(void);

int eg_init2(const char* home, EG_ABORT_CALLBACK callback);
int eg_end(void);
int eg_version(char* buf);

int eg_translate_one(long hint, const char* source, const char* pattern, long capacity,
                     char* out, char* phrOrg, char* phrTrs);
int eg_translate(long maxSol, long hint, const char* source, long* length, char* out, char* phr);
int eg_settran(long solNo);
int eg_setinfo(const char* source, const char* translation, const char* info, long infoLen,
               const char* phrOrg, const char* phrTrs);
int eg_getinfo(char* info, long capacity, char* phrOrg, char* phrTrs);
int eg_gettrntxt(long capacity, char* buf);

int eg_getequiv(long which, long start, char* buf);
int eg_getword(long wordNo, long* length, char* buf, long mode);
int eg_setword(long wordNo, long yakuNo);
int eg_gethinshi(long wordNo, long* length, char* buf);
int eg_sethinshi(long wordNo, long hinshiNo);

int eg_canlearn(void);
int eg_learndic_ready(void);
int eg_setlearn(long flag);
int eg_dellearn(const char* word);

int eg_setmode(const char* mode);
int eg_setyakumode(const char* word, const char* pos, const char* note, const char* trn);
int eg_setdictname(int count, const EG_DICT_T* records);
int eg_clear_cache(void);
int eg_search_unreg(const char* text, long* start, long* length, char* buf);

int eg_get_dic_kind(const char* path);
int eg_setdict(const char* text, char* buf, long* length);
int eg_deldict(const char* text);
int eg_referdict(const char* word, long* length, char* buf, long dictSys);
int eg_getdict(const char* text, long* length, char* buf);
int eg_dispsrc(const char* text, long* length, char* buf);
int eg_checksrc(const char* text);
int eg_getdicinfo(long* systemCount, long* userCount);
int eg_setdictdesc(const char* file, const char* desc);
// Term lists: the entries of the dictionaries whose two-character codes ids
// names that occur in the source. The sentence search writes per entry
// "headword TAB part of speech TAB translation" and a zero into buf (*size:
// capacity in, bytes out) and a 52-byte entry into equivs (*count: capacity in
// entries, number out); the guess writes the entries with the range of the
// translation that renders each, from the information when it is given (it then
// becomes the engine's sentence) or else from where the entry's translation
// stands. option is for later use: 0.
int eg_sent_search_dict(const char* source, const char* ids, long option, long* size, char* buf, long* count,
                        char* equivs);
int eg_guess_allequiv(const char* source, const char* translation, const char* info, long infoLen,
                      const char* ids, long option, long* count, char* equivs);
int eg_getdictdesc(const char* file, long size, char* buf);
// Every equivalent of the current sentence, in source order: one 52-byte
// entry a word that has a translation (its number, the two-character code of
// the dictionary its translation came from, its equivalent record, two bytes
// of zero). *count is the entries' capacity in and their number out;
// EG_ERR_SPACE when they do not fit.
int eg_getallequiv(long* count, char* equivs);

}  // extern "C"

// Part-of-speech codes of the engine (element word 3 of the information).
enum EgPos { EG_POS_UNKNOWN = 0, EG_POS_NOUN, EG_POS_VERB, EG_POS_ADJ, EG_POS_ADV, EG_POS_PRON,
             EG_POS_PREP, EG_POS_CONJ, EG_POS_ART, EG_POS_AUX, EG_POS_NUM, EG_POS_INTERJ,
             EG_POS_PUNCT, EG_POS_PHRASE, EG_POS_COUNT };
