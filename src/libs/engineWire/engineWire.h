// The wire of the engine servers: the dispatch id, name and parameter letters of
// every method, the fixed buffer sizes and the servers' result codes, for the
// servers and the engine-access library alike.
#pragma once

#include <iterator>

// Dispatch ids of the single-engine server's 88 methods (its table's positions).
// The multi-client server repeats some of them under the same numbers.
enum EngineDispid {
    DISP_LOCK = 1,
    DISP_UNLOCK = 2,
    DISP_END = 3,
    DISP_ERROR = 4,
    DISP_SET_TEMPLATE = 5,
    DISP_TRANSLATE_SIMPLE = 6,
    DISP_TRANSLATE = 7,
    DISP_SET_TRAN = 8,
    DISP_SET_INFO = 9,
    DISP_GET_INFO = 10,
    DISP_GET_EQUIV = 11,
    DISP_GET_WORD = 12,
    DISP_SET_WORD = 13,
    DISP_GET_HINSHI = 14,
    DISP_SET_HINSHI = 15,
    DISP_GET_INFL = 16,
    DISP_SET_INFL = 17,
    DISP_GET_TRN_TXT = 18,
    DISP_CAN_LEARN = 19,
    DISP_SET_LEARN = 20,
    DISP_SET_DICT_NAME = 21,
    DISP_DEL_LEARN = 22,
    DISP_LEARN_DIC_READY = 23,
    DISP_SEARCH_UNREG = 24,
    DISP_CLEAR_CACHE = 25,
    DISP_START_PART = 26,
    DISP_END_PART = 27,
    DISP_TRAN_PART = 28,
    DISP_GET_PART = 29,
    DISP_CHANGE_PART = 30,
    DISP_GET_EQUIV_PART = 31,
    DISP_GET_WORD_PART = 32,
    DISP_SET_WORD_PART = 33,
    DISP_GET_HINSHI_PART = 34,
    DISP_SET_HINSHI_PART = 35,
    DISP_SET_INFL_PART = 36,
    DISP_DELETE_PART = 37,
    DISP_IGNORE_PART = 38,
    DISP_USE_PART = 39,
    DISP_INIT_BLOCK = 40,
    DISP_TERM_BLOCK = 41,
    DISP_TRAN_BLOCK = 42,
    DISP_GET_EQUIV_BLOCK = 43,
    DISP_GET_WORD_BLOCK = 44,
    DISP_SET_WORD_BLOCK = 45,
    DISP_GET_TEXT_BLOCK = 46,
    DISP_GET_HINSHI_BLOCK = 47,
    DISP_SET_HINSHI_BLOCK = 48,
    DISP_DEL_DICT = 49,
    DISP_REFER_DICT = 50,
    DISP_GET_DICT = 51,
    DISP_GET_DICT_TOP = 52,
    DISP_GET_DICT_NEXT = 53,
    DISP_TRANSLATE_HTML = 54,
    DISP_SET_MODE = 55,
    DISP_VERSION = 56,
    DISP_GET_USER_DIC_FD = 57,
    DISP_ADD_PART = 58,
    DISP_GET_INFL_PART = 59,
    DISP_GET_SEG_AND_ORG = 60,
    DISP_GET_SEG_KEYS = 61,
    DISP_GET_CONJ_LIST = 62,
    DISP_INIT = 63,
    DISP_GET_DICT_CODE = 64,
    DISP_SET_DICT = 65,
    DISP_TRAN_STOP = 66,
    DISP_GET_TRAN_DATA = 67,
    DISP_IS_BUSY = 68,
    DISP_GET_DIC_KIND = 69,
    DISP_SEPARATE_SENTENCE = 70,
    DISP_CHG_SYS_FT = 71,
    DISP_SET_CLIENT_WND = 72,
    DISP_EDT_TO_TEXT = 73,
    DISP_CHECK_DICT = 74,
    DISP_DISP_SRC = 75,
    DISP_COMPILE = 76,
    DISP_DECOMPILE = 77,
    DISP_GET_DIC_INFO = 78,
    DISP_SET_DICT_DESC = 79,
    DISP_GET_DICT_DESC = 80,
    DISP_SENTENCE_DICT_REF = 81,
    DISP_SET_YAKU_MODE = 82,
    DISP_END_ALL = 83,
    DISP_BROWSE_DICT = 84,
    DISP_REGISTER_DICT = 85,
    DISP_RETRIEVE_DICT = 86,
    DISP_SET_OPTSYS_DICT = 87,
    DISP_SET_OPTSYS_DICT2 = 88,
};

struct EngineMethod {
    int dispid;
    const char* name;
    // One letter per argument: l long, s string, L long*, S short*, B BSTR*.
    const char* params;
};

inline constexpr EngineMethod kEngineMethods[] = {
    {DISP_LOCK, "Lock", "l"},
    {DISP_UNLOCK, "UnLock", "l"},
    {DISP_END, "End", "l"},
    {DISP_ERROR, "Error", ""},
    {DISP_SET_TEMPLATE, "SetTemplate", "lss"},
    {DISP_TRANSLATE_SIMPLE, "TranslateSimple", "llssLBBBl"},
    {DISP_TRANSLATE, "Translate", "lllsLLBB"},
    {DISP_SET_TRAN, "SetTran", "ll"},
    {DISP_SET_INFO, "SetInfo", "lsslBBB"},
    {DISP_GET_INFO, "GetInfo", "lLBBB"},
    {DISP_GET_EQUIV, "GetEquiv", "lllLLB"},
    {DISP_GET_WORD, "GetWord", "llLLBl"},
    {DISP_SET_WORD, "SetWord", "lll"},
    {DISP_GET_HINSHI, "GetHinShi", "llLLB"},
    {DISP_SET_HINSHI, "SetHinShi", "lll"},
    {DISP_GET_INFL, "GetInfl", "llLLB"},
    {DISP_SET_INFL, "SetInfl", "lll"},
    {DISP_GET_TRN_TXT, "GetTrnTxt", "lLB"},
    {DISP_CAN_LEARN, "CanLearn", "lL"},
    {DISP_SET_LEARN, "SetLearn", "ll"},
    {DISP_SET_DICT_NAME, "SetDictName", "lsl"},
    {DISP_DEL_LEARN, "DelLearn", "ls"},
    {DISP_LEARN_DIC_READY, "LearnDicReady", "lL"},
    {DISP_SEARCH_UNREG, "SearchUnreg", "lsLLB"},
    {DISP_CLEAR_CACHE, "ClearCache", "l"},
    {DISP_START_PART, "StartPart", "ls"},
    {DISP_END_PART, "EndPart", "l"},
    {DISP_TRAN_PART, "TranPart", "lll"},
    {DISP_GET_PART, "GetPart", "llLB"},
    {DISP_CHANGE_PART, "ChangePart", "lls"},
    {DISP_GET_EQUIV_PART, "GetEquivPart", "llllLLB"},
    {DISP_GET_WORD_PART, "GetWordPart", "lllLLB"},
    {DISP_SET_WORD_PART, "SetWordPart", "llll"},
    {DISP_GET_HINSHI_PART, "GetHinShiPart", "lllLLB"},
    {DISP_SET_HINSHI_PART, "SetHinShiPart", "llll"},
    {DISP_SET_INFL_PART, "SetInflPart", "llll"},
    {DISP_DELETE_PART, "DeletePart", "ll"},
    {DISP_IGNORE_PART, "IgnorePart", "ll"},
    {DISP_USE_PART, "UsePart", "ll"},
    {DISP_INIT_BLOCK, "InitBlock", "lsSl"},
    {DISP_TERM_BLOCK, "TermBlock", "l"},
    {DISP_TRAN_BLOCK, "TranBlock", "llLB"},
    {DISP_GET_EQUIV_BLOCK, "GetEquivBlock", "lllLLB"},
    {DISP_GET_WORD_BLOCK, "GetWordBlock", "llLLB"},
    {DISP_SET_WORD_BLOCK, "SetWordBlock", "lll"},
    {DISP_GET_TEXT_BLOCK, "GetTextBlock", "lLB"},
    {DISP_GET_HINSHI_BLOCK, "GetHinShiBlock", "llLLB"},
    {DISP_SET_HINSHI_BLOCK, "SetHinShiBlock", "lll"},
    {DISP_DEL_DICT, "DelDict", "ls"},
    {DISP_REFER_DICT, "ReferDict", "lsLBl"},
    {DISP_GET_DICT, "GetDict", "lsLB"},
    {DISP_GET_DICT_TOP, "GetDictTop", "lBLB"},
    {DISP_GET_DICT_NEXT, "GetDictNext", "lBLB"},
    {DISP_TRANSLATE_HTML, "TranslateHTML", "lsssl"},
    {DISP_SET_MODE, "SetMode", "ls"},
    {DISP_VERSION, "Version", "LB"},
    {DISP_GET_USER_DIC_FD, "GetUserDicFD", "lL"},
    {DISP_ADD_PART, "AddPart", "lllL"},
    {DISP_GET_INFL_PART, "GetInflPart", "lllLLB"},
    {DISP_GET_SEG_AND_ORG, "GetSegAndOrg", "lsLLB"},
    {DISP_GET_SEG_KEYS, "GetSegKeys", "llsLLB"},
    {DISP_GET_CONJ_LIST, "GetConjList", "lssLB"},
    {DISP_INIT, "Init", "slL"},
    {DISP_GET_DICT_CODE, "GetDictCode", "lLB"},
    {DISP_SET_DICT, "SetDict", "lsBL"},
    {DISP_TRAN_STOP, "TranStop", "l"},
    {DISP_GET_TRAN_DATA, "GetTranData", "lLB"},
    {DISP_IS_BUSY, "IsBusy", ""},
    {DISP_GET_DIC_KIND, "GetDicKind", "ls"},
    {DISP_SEPARATE_SENTENCE, "SeparateSentence", "lBlL"},
    {DISP_CHG_SYS_FT, "ChgSysFt", "ls"},
    {DISP_SET_CLIENT_WND, "SetClientWnd", "lL"},
    {DISP_EDT_TO_TEXT, "EdtToText", "ss"},
    {DISP_CHECK_DICT, "CheckDict", "ls"},
    {DISP_DISP_SRC, "DispSrc", "lsLB"},
    {DISP_COMPILE, "Compile", "lss"},
    {DISP_DECOMPILE, "DeCompile", "ls"},
    {DISP_GET_DIC_INFO, "GetDicInfo", "lLL"},
    {DISP_SET_DICT_DESC, "SetDictDesc", "lss"},
    {DISP_GET_DICT_DESC, "GetDictDesc", "lslB"},
    {DISP_SENTENCE_DICT_REF, "SentenceDictRef", "lsBLl"},
    {DISP_SET_YAKU_MODE, "SetYakuMode", "lssss"},
    {DISP_END_ALL, "EndAll", "l"},
    {DISP_BROWSE_DICT, "BrowseDict", "lsLB"},
    {DISP_REGISTER_DICT, "RegisterDict", "lsL"},
    {DISP_RETRIEVE_DICT, "RetrieveDict", "lsLB"},
    {DISP_SET_OPTSYS_DICT, "SetOptsysDict", "lss"},
    {DISP_SET_OPTSYS_DICT2, "SetOptsysDict2", "lsss"},
};

// The method of a dispatch id of the table.
constexpr const EngineMethod& engineMethod(EngineDispid id) { return kEngineMethods[id - 1]; }

static_assert([] {
    int n = 0;
    for (const EngineMethod& m : kEngineMethods)
        if (m.dispid != ++n)
            return false;
    return n == DISP_SET_OPTSYS_DICT2;
}(), "the table holds every dispatch id once, in order");

// The methods that the multi-client server adds, shared by its two interfaces.
enum MultiDispid {
    DISP_GET_SERVER_ID = 100,
    DISP_GET_ALL_EQUIV = 101,
    DISP_GUESS_ALL_EQUIV = 102,
    DISP_SENT_SEARCH_DICT = 103,
    DISP_SET_PROCESS_ID = 104,
    DISP_SET_PROPERTY = 105,
};

inline constexpr EngineMethod kMultiMethods[] = {
    {DISP_GET_SERVER_ID, "GetServerID", "B"},
    {DISP_GET_ALL_EQUIV, "GetAllEquiv", "LB"},
    {DISP_GUESS_ALL_EQUIV, "GuessAllEquiv", "BBBlslLB"},
    {DISP_SENT_SEARCH_DICT, "SentSearchDict", "BslLBLB"},
    {DISP_SET_PROCESS_ID, "SetProcessID", "l"},
    {DISP_SET_PROPERTY, "SetProperty", "BB"},
};

constexpr const EngineMethod& engineMethod(MultiDispid id) { return kMultiMethods[id - DISP_GET_SERVER_ID]; }

// The single-engine server's term-list methods: the multi-client server's two
// under the same ids, each with the client id first.
inline constexpr EngineMethod kSingleTermMethods[] = {
    {DISP_GUESS_ALL_EQUIV, "GuessAllEquiv", "lBBBlslLB"},
    {DISP_SENT_SEARCH_DICT, "SentSearchDict", "lBslLBLB"},
};

// The multi-client server's default interface, IPloversrv: these methods of the
// single-engine server under the same ids, names and parameters, then the six above.
inline constexpr EngineDispid kPloversrvDispids[] = {
    DISP_LOCK, DISP_UNLOCK, DISP_END, DISP_TRANSLATE_SIMPLE, DISP_TRANSLATE, DISP_SET_TRAN, DISP_SET_INFO,
    DISP_GET_INFO, DISP_GET_EQUIV, DISP_GET_WORD, DISP_SET_WORD, DISP_GET_HINSHI, DISP_SET_HINSHI,
    DISP_GET_TRN_TXT, DISP_CAN_LEARN, DISP_SET_LEARN, DISP_SET_DICT_NAME, DISP_SEARCH_UNREG, DISP_CLEAR_CACHE,
    DISP_REFER_DICT, DISP_SET_MODE, DISP_VERSION, DISP_INIT, DISP_TRAN_STOP, DISP_GET_TRAN_DATA,
    DISP_GET_DIC_KIND, DISP_SET_CLIENT_WND, DISP_SET_DICT_DESC, DISP_GET_DICT_DESC, DISP_SET_YAKU_MODE,
    DISP_BROWSE_DICT,
};
static_assert(std::size(kPloversrvDispids) + std::size(kMultiMethods) == 37, "IPloversrv has 37 methods");

// The multi-client server's working interface, IEjsvc, at its own object path:
// no client ids, texts and phrase arrays as byte strings. Its methods keep the
// single-engine server's numbers but not always its names or parameters; the six
// shared methods above follow these. A window handle (ULONGLONG there) travels
// as a long: only its low 32 bits are used.
inline constexpr const char kEjsvcPath[] = "/IEjsvc";
inline constexpr EngineMethod kEjsvcMethods[] = {
    {DISP_END, "End", ""},
    {DISP_TRANSLATE_SIMPLE, "TranslateSimple", "lBBLBBBl"},
    {DISP_TRANSLATE, "Translate", "llBLLBB"},
    {DISP_SET_TRAN, "SetTran", "l"},
    {DISP_SET_INFO, "SetInfo", "BBlBBB"},
    {DISP_GET_INFO, "GetInfo", "LBBB"},
    {DISP_GET_EQUIV, "GetEquiv", "llLLB"},
    {DISP_GET_WORD, "GetWord", "lLLBl"},
    {DISP_SET_WORD, "SetWord", "ll"},
    {DISP_GET_HINSHI, "GetHinShi", "lLLB"},
    {DISP_SET_HINSHI, "SetHinShi", "ll"},
    {DISP_GET_TRN_TXT, "GetTrnTxt", "LB"},
    {DISP_CAN_LEARN, "CanLearn", "L"},
    {DISP_SET_LEARN, "SetLearn", "l"},
    {DISP_SET_DICT_NAME, "SetDictName", "s"},
    {DISP_SEARCH_UNREG, "SearchUnreg", "BLLB"},
    {DISP_CLEAR_CACHE, "ClearCache", ""},
    {DISP_DEL_DICT, "DelDict", "ls"},
    {DISP_REFER_DICT, "ReferDict", "lsLBl"},
    {DISP_GET_DICT, "GetDict", "lsLB"},
    {DISP_SET_MODE, "SetMode", "B"},
    {DISP_VERSION, "Version", "B"},
    {DISP_GET_CONJ_LIST, "GetConjList", "lssLB"},
    {DISP_INIT, "Init", "slll"},
    {DISP_SET_DICT, "SetDict", "lsB"},
    {DISP_TRAN_STOP, "TranStop", ""},
    {DISP_GET_TRAN_DATA, "GetTranData", "B"},
    {DISP_IS_BUSY, "IsBusy", ""},
    {DISP_GET_DIC_KIND, "GetDicKind", "s"},
    {DISP_SET_CLIENT_WND, "SetClientWnd", "L"},
    {DISP_CHECK_DICT, "CheckSrc", "ls"},
    {DISP_DISP_SRC, "DispSrc", "lsLB"},
    {DISP_SET_DICT_DESC, "SetDictDesc", "sB"},
    {DISP_GET_DICT_DESC, "GetDictDesc", "slB"},
    {DISP_SET_YAKU_MODE, "SetYakuMode", "ssss"},
    {DISP_BROWSE_DICT, "BrowseDict", "BLB"},
};
static_assert(std::size(kEjsvcMethods) + std::size(kMultiMethods) == 42, "IEjsvc has 42 methods");

// The IEjsvc method of a dispatch id; the table must hold it.
consteval const EngineMethod& ejsvcMethod(EngineDispid id)
{
    for (const EngineMethod& m : kEjsvcMethods)
        if (m.dispid == id)
            return m;
    throw "not a method of IEjsvc";
}

// Fixed sizes of what crosses the wire, in bytes.
enum {
    SRV_BUFFER_BYTES = 65536,  // a translation's source, pattern and output (a zero included)
    SRV_INFO_BYTES = 65536,    // a translation's information
    SRV_PHRASE_BYTES = 200,    // a phrase array: a count and up to 32 entries of 6 bytes
    SRV_EQUIV_BYTES = 44,      // an equivalent record of GetEquiv
    SRV_ALL_EQUIV_BYTES = 52,  // an entry of GetAllEquiv, GuessAllEquiv and SentSearchDict
    SRV_ALL_EQUIV_MAX = 1024,  // entries of one answer
};

// Limits of the multi-client server: a phrase array is held in 96 16-bit values
// (a count and at most 31 phrases); a dictionary list has at most 100 fields.
enum { SRV_M_PHRASE_VALUES = 96, SRV_M_PHRASE_MAX = 31, SRV_M_DICT_MAX = 100 };

// The longest translation time-out a client may ask of Init, in ms: an hour. The
// servers add to it and compare it with tick differences, so a larger one (up to
// INT_MAX) would overflow; a negative one counts as 0.
enum { SRV_TIMEOUT_MAX_MS = 3600000 };
inline int srvBoundedTimeOut(long ms) { return ms < 0 ? 0 : ms > SRV_TIMEOUT_MAX_MS ? SRV_TIMEOUT_MAX_MS : int(ms); }

// Result codes of the servers. Other negative values are the engine's, passed on.
enum {
    SRV_OK = 0,
    SRV_FULL = 1,         // Init: every client slot is taken
    SRV_NOT_CURRENT = 1,  // GetTranData: the engine went to another client since
    SRV_ERR_NORESULT = -103,
    SRV_ERR_BUSY = -104,  // busy, locked by another client or not the engine's owner
    SRV_ERR_ARG = -1001,
    SRV_ERR_NOT_INIT = -1004,  // the multi-client server's engine is not initialised
    SRV_ERR_SPACE = -2006,  // the engine's: the output does not fit the buffer given
    SRV_ERR_STOPPED = -3001,
    SRV_ERR_NOTHREAD = -4040,
    SRV_ERR_UNSUPPORTED = -4041,
};

// What comes with the completion of an asynchronous translation: the answers of
// GetTranData and GetInfo, in this order. A failed translation sends only the
// first three.
enum {
    COMPLETION_RESULT,
    COMPLETION_LENGTH,
    COMPLETION_TEXT,
    COMPLETION_INFO_RESULT,
    COMPLETION_INFO,
    COMPLETION_PHRASES,
    COMPLETION_FIELDS,
    COMPLETION_FAILED_FIELDS = COMPLETION_INFO_RESULT,
};
