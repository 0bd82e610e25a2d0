// The engine call layer of qlnej2A: owner checks, the engine lock and the last error around each engine call.
#include "srvEngine.h"

#include "srvAsync.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The wire's sizes and codes are the engine's own.
static_assert(int(SRV_PHRASE_BYTES) == int(EG_PHRASE_BYTES) && int(SRV_EQUIV_BYTES) == int(EG_EQUIV_BYTES));
static_assert(int(SRV_ERR_SPACE) == int(EG_ERR_SPACE) && int(SRV_ERR_STOPPED) == int(EG_ERR_STOPPED));

// The fields are atomics, read and written mostly without g_engineMutex, so a caller that fails
// the owner check is answered at once instead of waiting for a translation that holds the mutex.
DsrvEngineState g_engineState;
std::mutex g_engineMutex;

namespace {

using Guard = std::lock_guard<std::mutex>;

// Common pattern: owner check, engine call, a negative result kept as last error.
template <class F>
int ownerCall(int id, F call)
{
    // Cleared before the check, so that after a success TS_getlasterror gives 0 and not the error
    // of an earlier call.
    g_engineState.lastError = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    int r;
    {
        // The inner block gives the mutex back before the result is looked at; call runs wholly
        // under it and so must not take it again, as std::mutex is not recursive.
        Guard g(g_engineMutex);
        r = call();
    }
    if (r < 0)
        g_engineState.lastError = r;
    // A result of 0 or more goes back as it is, since some callers need the count in it. Those
    // that promise only 0 or an error wrap this in std::min(0, ...): 3 becomes 0, -1001 stays
    // -1001.
    return r;
}

}  // namespace

// Owner -1 matches no client id (they start at 1), so owner-checked calls are refused until Init
// names the first client, or TS_lock or TS_setmode takes the engine. The abort callback is handed
// over here, once for all later translations.
int TS_init(const char* home)
{
    g_engineState.owner = -1;
    g_engineState.locked = 0;
    Guard g(g_engineMutex);
    int r = eg_init2(home ? home : "", abortCallback);
    if (r < 0)
        return g_engineState.lastError = r;
    return 0;
}

// Waiting for the mutex keeps eg_end from running under a translation. End asks the current
// client's translation to stop before it comes here, which shortens that wait.
int TS_end()
{
    Guard g(g_engineMutex);
    eg_end();
    g_engineState.lastError = 0;
    return 0;
}

// Only flags change and the engine is not called, so this never waits for a translation. The
// holder may lock again, but nothing is counted: one TS_unlock frees the engine however often it
// was locked. With no lock held, any id becomes the owner.
int TS_lock(int id)
{
    if (g_engineState.locked && id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    g_engineState.owner = id;
    g_engineState.locked = 1;
    return 0;
}

// The owner stays as it was: the client that held the lock still passes the owner checks until
// another is switched in.
int TS_unlock()
{
    g_engineState.locked = 0;
    g_engineState.lastError = 0;
    return 0;
}

// *plLen gets the full length with its zero even when the text was cut, so the caller can see that
// it needs more room. For "1.23" and a capacity of 3, buf gets "1." and *plLen 5. With a capacity
// of 0 or less buf is not touched.
int TS_version(long* plLen, char* buf, long capacity)
{
    char text[EG_VERSION_MAX + 1] = {};
    {
        Guard g(g_engineMutex);
        eg_version(text);
    }
    const long n = long(std::strlen(text)) + 1;
    if (capacity > 0) {
        const long m = std::min(n, capacity);
        std::memcpy(buf, text, size_t(m));
        buf[m - 1] = 0;
    }
    *plLen = n;
    return 0;
}

// Leaves the last error as it is, where TS_nop2 clears it.
int TS_nop() { return 0; }
int TS_nop2()
{
    g_engineState.lastError = 0;
    return 0;
}

// *plLen is the size of out on entry and the text's length with its zero on return ("abc" gives
// 4). An owner refusal leaves it unchanged. out needs at least one byte, because it is emptied
// before any check.
int TS_translate_one(int id, long hint, const char* source, const char* pattern, long* plLen, char* out,
                     char* phrOrg, char* phrTrs)
{
    g_engineState.lastError = 0;
    out[0] = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    int r;
    {
        Guard g(g_engineMutex);
        r = eg_translate_one(hint, source, pattern ? pattern : "", *plLen, out, phrOrg, phrTrs);
    }
    if (r < 0)
        g_engineState.lastError = r;
    *plLen = long(strnlen(out, size_t(std::max<long>(*plLen, 1)))) + 1;
    // 0 or the error: a positive engine result is not passed on.
    return g_engineState.lastError;
}

// Unlike TS_translate_one, *plLen comes back without the ending zero. *plNsol is written only when
// the engine ran and succeeded, so an empty source leaves it alone.
int TS_translate(int id, long maxSol, long hint, const char* source, long* plNsol, long* plLen, char* out,
                 char* phr)
{
    // The size is kept aside because *plLen is zeroed at once: every early return then reports an
    // empty result.
    const long cap = *plLen;
    *plLen = 0;
    g_engineState.lastError = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    // Nothing to translate is a success, even with no room in out; hence this test stands before
    // the one on cap.
    if (!source || !*source) {
        if (cap > 0)
            out[0] = 0;
        return 0;
    }
    if (cap <= 0)
        return g_engineState.lastError = SRV_ERR_ARG;
    // One byte is held back for the ending zero: with cap 100 the engine may fill 99 and the zero
    // goes to out[99] at the latest.
    long n = cap - 1;
    int r;
    {
        Guard g(g_engineMutex);
        r = eg_translate(maxSol, hint, source, &n, out, phr);
    }
    // The length is the engine's answer, so it is bounded before it serves as an index into out.
    n = std::clamp<long>(n, 0, cap - 1);
    *plLen = n;
    out[n] = 0;
    if (r >= 0)
        *plNsol = r;
    else
        g_engineState.lastError = r;
    return g_engineState.lastError;
}

int TS_settran(int id, long solNo)
{
    return std::min(0, ownerCall(id, [&] { return eg_settran(solNo); }));
}

// Puts back what TS_getinfo saved when a client is switched in again. Note that eg_setinfo takes
// the information before its length, the reverse of this parameter order.
int TS_setinfo(int id, const char* source, const char* translation, long infoLen, const char* info,
               const char* phrOrg, const char* phrTrs)
{
    return std::min(0, ownerCall(id, [&] { return eg_setinfo(source, translation, info, infoLen, phrOrg, phrTrs); }));
}

// The first two bytes of phrOrg are input: the number of phrases the caller expects. On success
// *plLen changes from the size of info to the length used; on failure it keeps the size.
int TS_getinfo(int id, long* plLen, char* info, char* phrOrg, char* phrTrs)
{
    g_engineState.lastError = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    int16_t count;
    // Copied rather than read through a cast, as a char buffer need not be aligned for int16_t.
    std::memcpy(&count, phrOrg, 2);
    // A count out of range is refused before the engine sees the buffers.
    if (count < 0 || count > EG_PHRASE_MAX)
        return g_engineState.lastError = SRV_ERR_NORESULT;
    int r;
    {
        Guard g(g_engineMutex);
        r = eg_getinfo(info, *plLen, phrOrg, phrTrs);
    }
    if (r >= 0) {
        *plLen = r;
        return 0;
    }
    return g_engineState.lastError = r;
}

// The engine is not told the size of buf. *plLen is output only and is set to the fixed
// EG_EQUIV_BYTES, while the engine's non-negative result is the word number.
int TS_getequiv(int id, long which, long start, long* plWordNo, long* plLen, char* buf)
{
    int r = ownerCall(id, [&] { return eg_getequiv(which, start, buf); });
    if (r >= 0) {
        *plWordNo = r;
        *plLen = EG_EQUIV_BYTES;
        return 0;
    }
    return r;
}

// Here and in TS_guessallequiv a non-negative engine result is returned unchanged, not cut to 0.
int TS_sentsearchdict(int id, const char* source, const char* ids, long option, long* size, char* buf,
                      long* count, char* equivs)
{
    return ownerCall(id, [&] { return eg_sent_search_dict(source, ids, option, size, buf, count, equivs); });
}

int TS_guessallequiv(int id, const char* source, const char* translation, const char* info, long infoLen,
                     const char* ids, long option, long* count, char* equivs)
{
    return ownerCall(id, [&] {
        return eg_guess_allequiv(source, translation, info, infoLen, ids, option, count, equivs);
    });
}

// A candidate list's count from the engine: none is an error of its own.
static int candidates(int r, long* plNcand)
{
    // ownerCall records only negative results, so the error made from a zero count has to be
    // stored here. A count of 5 goes to *plNcand and the call returns 0.
    if (r == 0)
        return g_engineState.lastError = SRV_ERR_NORESULT;
    if (r > 0) {
        *plNcand = r;
        return 0;
    }
    return r;
}

int TS_getword(int id, long wordNo, long* plNcand, long* plLen, char* buf, long mode)
{
    return candidates(ownerCall(id, [&] { return eg_getword(wordNo, plLen, buf, mode); }), plNcand);
}

int TS_setword(int id, long wordNo, long yakuNo)
{
    return std::min(0, ownerCall(id, [&] { return eg_setword(wordNo, yakuNo); }));
}

int TS_gethinshi(int id, long wordNo, long* plNcand, long* plLen, char* buf)
{
    return candidates(ownerCall(id, [&] { return eg_gethinshi(wordNo, plLen, buf); }), plNcand);
}

int TS_sethinshi(int id, long wordNo, long hinshiNo)
{
    return std::min(0, ownerCall(id, [&] { return eg_sethinshi(wordNo, hinshiNo); }));
}

// *plLen turns from the size of buf into the text's length with its zero, also when the engine
// fails. A size of 0 or less leaves buf alone here and gives 1. An owner refusal empties buf but
// keeps *plLen.
int TS_gettrntxt(int id, long* plLen, char* buf)
{
    g_engineState.lastError = 0;
    if (*plLen > 0)
        buf[0] = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    int r;
    {
        Guard g(g_engineMutex);
        r = eg_gettrntxt(*plLen, buf);
    }
    if (r < 0)
        g_engineState.lastError = r;
    *plLen = *plLen > 0 ? long(strnlen(buf, size_t(*plLen))) + 1 : 1;
    return g_engineState.lastError;
}

// The engine's answer goes to *out and the lambda returns 0, so no value of it can be taken for an
// error. A refusal leaves *out unwritten.
int TS_canlearn(int id, long* out)
{
    return std::min(0, ownerCall(id, [&] { *out = eg_canlearn(); return 0; }));
}

int TS_setlearn(int id, long value)
{
    return std::min(0, ownerCall(id, [&] { eg_setlearn(value); return 0; }));
}

// Takes the ownership instead of checking it, unless another client holds the lock. A null mode
// changes the owner only.
int TS_setmode(int id, const char* mode)
{
    if (g_engineState.locked && id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    g_engineState.owner = id;
    if (mode) {
        Guard g(g_engineMutex);
        eg_setmode(mode);
    }
    return 0;
}

// No owner check, as there is no id. ReplayYakuMode calls this once per row, and the mutex is
// taken anew for each.
int TS_setyakumode(const char* word, const char* pos, const char* note, const char* trn)
{
    Guard g(g_engineMutex);
    eg_setyakumode(word, pos, note, trn);
    return 0;
}

// A field is a kind letter, two code characters and a name: "Uab/d/x" gives kind 2 (the place of U
// in letters), code "ab" and name "/d/x". On an error, records and *count keep the fields parsed
// before it.
int parseDictList(const char* list, EG_DICT_T* records, int* count)
{
    *count = 0;
    if (!list || std::strlen(list) > 10000)
        return SRV_ERR_ARG;
    std::string copy = list;
    size_t pos = 0;
    // With <= an empty list or a trailing tab makes one more pass with an empty field, which is
    // skipped. The last field sets pos to size + 1, which ends the loop.
    while (pos <= copy.size()) {
        size_t tab = copy.find('\t', pos);
        if (tab == std::string::npos)
            tab = copy.size();
        std::string field = copy.substr(pos, tab - pos);
        pos = tab + 1;
        if (field.empty())
            continue;
        // A 13th record was once dropped with success reported: the caller would
        // believe a dictionary in use that the engine never saw.
        if (*count == 12)
            return SRV_ERR_ARG;
        static const char letters[] = "SWUOLMZ";
        const char* k = std::strchr(letters, field[0]);
        // strchr also finds the ending zero of letters, hence the test of *k.
        if (!k || !*k)
            return SRV_ERR_ARG;
        EG_DICT_T& r = records[(*count)++];
        // A field shorter than four characters leaves the rest of code and the name zero.
        std::memset(&r, 0, sizeof r);
        r.kind = int16_t(k - letters);
        for (size_t c = 0; c < 2 && c + 1 < field.size(); ++c)
            r.code[c] = field[c + 1];
        if (field.size() > 3)
            std::strncpy(r.name, field.c_str() + 3, 255);
    }
    // A list of nothing but tabs is an error too; TS_cleardicname is the way to have no list.
    return *count == 0 ? SRV_ERR_ARG : 0;
}

int TS_setdicname(int id, const char* list)
{
    g_engineState.lastError = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    if (!list || std::strlen(list) > 10000)
        return SRV_ERR_ARG;
    EG_DICT_T records[12];
    int count = 0;
    // The whole list is parsed before the engine is called, so a bad record leaves the
    // dictionaries in use as they were.
    if (int r = parseDictList(list, records, &count))
        return g_engineState.lastError = r;
    int r;
    {
        Guard g(g_engineMutex);
        r = eg_setdictname(count, records);
    }
    if (r < 0)
        g_engineState.lastError = r;
    return g_engineState.lastError;
}

int TS_cleardicname(int id)
{
    g_engineState.lastError = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    int r;
    {
        Guard g(g_engineMutex);
        r = eg_setdictname(0, nullptr);
    }
    if (r < 0)
        g_engineState.lastError = r;
    return g_engineState.lastError;
}

int TS_dellearn(const char* word)
{
    Guard g(g_engineMutex);
    eg_dellearn(word);
    return 0;
}

int TS_learndic_ready(long* out)
{
    Guard g(g_engineMutex);
    *out = eg_learndic_ready();
    return 0;
}

int TS_clear_cache(int id)
{
    return std::min(0, ownerCall(id, [] { eg_clear_cache(); return 0; }));
}

// The right owner still passes through the engine mutex and so waits for a translation under way;
// any other id is refused at once.
int TS_checkowner(int id)
{
    return ownerCall(id, [] { return 0; });
}

int TS_search_unreg(int id, const char* text, long* plStart, long* plLen, char* buf)
{
    g_engineState.lastError = 0;
    if (id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    Guard g(g_engineMutex);
    // The result is stored whatever its sign, so a positive one shows in TS_getlasterror as well.
    return g_engineState.lastError = eg_search_unreg(text, plStart, plLen, buf);
}

int TS_get_dic_kind(const char* path)
{
    Guard g(g_engineMutex);
    return g_engineState.lastError = eg_get_dic_kind(path);
}

// From here to TS_getdictdesc the calls have no owner check and leave lastError alone: the return
// value is the only report of a failure.
int TS_setdict(const char* text, char* buf, long* pl) { Guard g(g_engineMutex); return eg_setdict(text, buf, pl); }
int TS_deldict(const char* text) { Guard g(g_engineMutex); return eg_deldict(text); }
int TS_referdict(const char* word, long* plLen, char* buf, long dictSys)
{
    Guard g(g_engineMutex);
    return eg_referdict(word, plLen, buf, dictSys);
}
int TS_getdict(const char* text, long* pl, char* buf) { Guard g(g_engineMutex); return eg_getdict(text, pl, buf); }
int TS_dispsrc(const char* text, long* pl, char* buf) { Guard g(g_engineMutex); return eg_dispsrc(text, pl, buf); }
int TS_checksrc(const char* text) { Guard g(g_engineMutex); return eg_checksrc(text); }
int TS_getdicinfo(long* pl1, long* pl2) { Guard g(g_engineMutex); return eg_getdicinfo(pl1, pl2); }
int TS_setdictdesc(const char* file, const char* desc) { Guard g(g_engineMutex); return eg_setdictdesc(file, desc); }
int TS_getdictdesc(const char* file, long size, char* buf) { Guard g(g_engineMutex); return eg_getdictdesc(file, size, buf); }

// One value serves all clients: it belongs to whichever call set it last.
int TS_getlasterror() { return g_engineState.lastError; }

// The lock outlives this call and keeps other clients out until TS_termblock, TS_unlock or the End
// of the current client.
int TS_initblock(int id)
{
    if (g_engineState.locked && id != g_engineState.owner)
        return g_engineState.lastError = SRV_ERR_BUSY;
    TS_lock(id);
    return g_engineState.lastError;
}

int TS_termblock()
{
    TS_unlock();
    return 0;
}

// Translates nothing: it checks the owner and ends the caller's buffer with a zero in its last
// byte (for a length of 100, buf[99]). A refusal leaves *plLen at 0.
int TS_tranblock(int id, long* plLen, char* buf)
{
    const long n = *plLen;
    *plLen = 0;
    if (int r = TS_checkowner(id))
        return r;
    if (n > 0)
        buf[n - 1] = 0;
    *plLen = n;
    return 0;
}

// *plA only hands the caller's id back; the engine is not asked.
int TS_getequivblock(int id, long* plA, long* plB)
{
    if (int r = TS_checkowner(id))
        return r;
    *plA = id;
    *plB = EG_EQUIV_BYTES;
    return 0;
}

int TS_getwordblock(int id, long* plA)
{
    if (int r = TS_checkowner(id))
        return r;
    *plA = id;
    return 0;
}

int TS_setwordblock(int id) { return TS_checkowner(id); }
