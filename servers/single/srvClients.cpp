// The client table of qlnej2A: Init, End and the switch of the engine between clients.
#include "srvClients.h"

#include "srvAsync.h"

#include "platform/automation.h"

#include <QString>
#include <chrono>
#include <cstring>

DsrvClientTable g_clients;

namespace {
constexpr uint32_t kWmClose = 0x0010;
constexpr int kCloseRequest = 4649;  // wParam of the close request of EndAll
}  // namespace

void ResetClientTable()
{
    g_clients.capacity = SRV_CLIENT_MAX;
    g_clients.count = 0;
    g_clients.timeOut = SRV_DEFAULT_TIMEOUT;
    g_async.reset();
    for (DsrvClient& c : g_clients.slot)
        c.inUse = 0;
}

bool validClientId(long id) { return id >= 1 && id <= g_clients.capacity; }

DsrvClient* ownSlot(long id, const std::string& caller)
{
    if (!validClientId(id))
        return nullptr;
    DsrvClient& c = g_clients.slot[id - 1];
    return (c.inUse && c.owner == caller) ? &c : nullptr;
}

int Init(const char* home, long lTimeOut, long* plCliID, const std::string& caller)
{
    if (g_clients.count >= g_clients.capacity)
        return SRV_FULL;
    int slot = -1;
    for (int i = 0; i < g_clients.capacity; ++i)
        if (!g_clients.slot[i].inUse) {
            slot = i;
            break;
        }
    if (slot < 0)
        return SRV_FULL;
    DsrvClient& c = g_clients.slot[slot];
    ++g_clients.count;
    c.id = slot + 1;
    c.inUse = 1;
    c.savedState = 0;
    c.owner = caller;
    c.clientWnd = {caller, int32_t(*plCliID)};
    c.dictList.clear();
    // A reused slot starts without its previous client's mode and entries.
    c.mode.clear();
    StoreYakuMode(c.id, "", "", "", "");
    c.source.clear();
    c.pattern.clear();
    std::memset(c.phrOrg, 0, sizeof c.phrOrg);
    std::memset(c.phrTrs, 0, sizeof c.phrTrs);
    c.infoLength = 0;
    c.info.assign(SRV_INFO_BYTES, 0);
    // Each client keeps its own time-out: another client's Init no longer
    // changes how long this one's translations may run.
    c.timeOut = srvBoundedTimeOut(lTimeOut);
    *plCliID = c.id;
    if (g_clients.count == 1) {
        int r = TS_init(home);
        g_clients.currentClient = c.id;
        g_clients.timeOut = c.timeOut;
        g_engineState.owner = c.id;
        return r;
    }
    return 0;
}

int End(long lCltID, const std::string& caller)
{
    if (g_clients.count <= 0)
        return 0;
    DsrvClient* c = ownSlot(lCltID, caller);
    if (!c)
        return 0;
    if (lCltID == g_clients.currentClient) {
        g_clients.currentClient = 0;
        g_async.drop();
        g_engineState.locked = 0;
    }
    --g_clients.count;
    c->inUse = 0;
    c->info.clear();
    c->info.shrink_to_fit();
    if (g_clients.count == 0)
        TS_end();  // waits for the translation thread to leave the engine
    return 0;
}

int EndAll(long, const std::string& caller)
{
    // The close request reaches only the caller's own windows: one client cannot
    // close the windows of another.
    for (const DsrvClient& c : g_clients.slot)
        if (c.inUse && c.owner == caller)
            PostClientMessage(c.clientWnd, kWmClose, kCloseRequest, 0);
    return 0;
}

int SetClientWnd(long lCltID, long* phWnd, const std::string& caller)
{
    DsrvClient* c = ownSlot(lCltID, caller);
    if (!c)
        return SRV_ERR_ARG;
    const long old = c->clientWnd.window;
    c->clientWnd = {caller, int32_t(*phWnd)};
    g_async.redirect(int(lCltID), c->clientWnd);
    *phWnd = old;
    return 0;
}

void EndClientsOf(const std::string& connection)
{
    for (DsrvClient& c : g_clients.slot)
        if (c.inUse && c.owner == connection)
            End(c.id, connection);
}

int SwitchClient(int id)
{
    if (!validClientId(id))
        return SRV_ERR_ARG;
    if (g_engineState.locked && id != g_clients.currentClient)
        return SRV_ERR_BUSY;
    // A lost asynchronous translation is forgotten after the time-out and 4 s more.
    if (!g_async.abandon(int32_t(srvTick() - g_clients.lastActivity) > g_clients.timeOut + 4000))
        return SRV_ERR_BUSY;
    if (id != g_clients.currentClient) {
        if (g_clients.currentClient > 0)
            SaveClientState(g_clients.currentClient);
        g_clients.currentClient = id;
        g_clients.timeOut = g_clients.slot[id - 1].timeOut;
        g_engineState.owner = id;
        if (int r = RestoreClientState(id))
            return r;
    }
    g_clients.lastActivity = srvTick();
    return 0;
}

void SaveClientState(int id)
{
    DsrvClient& c = g_clients.slot[id - 1];
    long len = SRV_INFO_BYTES;
    char* out = g_async.switchBuffer().data();
    bool failed = TS_gettrntxt(id, &len, out) < 0;
    if (failed) {
        out[0] = 0;
        c.translation.clear();
    } else {
        long infoLen = SRV_INFO_BYTES;
        c.translation = out;
        std::memcpy(c.phrTrs, c.phrOrg, 2);  // the translation has as many phrases as the source
        failed = TS_getinfo(id, &infoLen, c.info.data(), c.phrOrg, c.phrTrs) < 0;
        if (!failed)
            c.infoLength = int(infoLen);
    }
    if (failed) {
        c.infoLength = 0;
        std::fill(c.info.begin(), c.info.end(), 0);
        std::memset(c.phrOrg, 0, 2);
        std::memset(c.phrTrs, 0, 2);
    }
}

int RestoreClientState(int id)
{
    DsrvClient& c = g_clients.slot[id - 1];
    g_async.setSource(c.source);
    g_async.setPattern(c.pattern);
    // A client that sent no list gets the engine's own state, not the list of
    // the client before it.
    int r = c.dictList.empty() ? TS_cleardicname(id) : TS_setdicname(id, c.dictList.c_str());
    if (r < 0 && !c.dictList.empty()) {
        // The engine refused the list (a file gone since): it is not kept, so
        // the next switch succeeds, and the engine keeps none of the previous
        // client's dictionaries.
        c.dictList.clear();
        TS_cleardicname(id);
    }
    if (r < 0)
        return r;
    if ((r = TS_setmode(id, c.mode.c_str())) < 0)
        return r;
    if ((r = ReplayYakuMode(id)) < 0)
        return r;
    if (c.savedState && c.infoLength && !c.translation.empty())
        r = TS_setinfo(id, c.source.c_str(), c.translation.c_str(), c.infoLength, c.info.data(), c.phrOrg,
                       c.phrTrs);
    return r < 0 ? r : 0;
}

void StoreYakuMode(int id, const char* word, const char* pos, const char* note, const char* trn)
{
    DsrvClient& c = g_clients.slot[id - 1];
    const std::string keyword = pos ? pos : "";
    if ((!word || !*word) && keyword == "-DEFINE") {
        // Only the defined words go; the translation-rule rows stay.
        for (size_t i = c.yakuWord.size(); i-- > 0;)
            if (c.yakuPos[i] == "DEFINE") {
                c.yakuWord.erase(c.yakuWord.begin() + long(i));
                c.yakuPos.erase(c.yakuPos.begin() + long(i));
                c.yakuNote.erase(c.yakuNote.begin() + long(i));
                c.yakuTrn.erase(c.yakuTrn.begin() + long(i));
            }
        return;
    }
    if (word && *word) {
        // Every mode apply sends every row again: a row of the same headword and
        // class takes the place of the earlier one, so that the entries replayed at
        // each switch stay as many as the rows.
        const std::string p = pos ? pos : "";
        for (size_t i = 0; i < c.yakuWord.size(); ++i)
            if (c.yakuWord[i] == word && c.yakuPos[i] == p) {
                c.yakuNote[i] = note ? note : "";
                c.yakuTrn[i] = trn ? trn : "";
                return;
            }
        c.yakuWord.push_back(word);
        c.yakuPos.push_back(pos ? pos : "");
        c.yakuNote.push_back(note ? note : "");
        c.yakuTrn.push_back(trn ? trn : "");
    } else {
        // The rows' clearing keeps the defined words, as the engine does.
        for (size_t i = c.yakuWord.size(); i-- > 0;)
            if (c.yakuPos[i] != "DEFINE") {
                c.yakuWord.erase(c.yakuWord.begin() + long(i));
                c.yakuPos.erase(c.yakuPos.begin() + long(i));
                c.yakuNote.erase(c.yakuNote.begin() + long(i));
                c.yakuTrn.erase(c.yakuTrn.begin() + long(i));
            }
    }
}

int ReplayYakuMode(int id)
{
    DsrvClient& c = g_clients.slot[id - 1];
    // The engine holds one set of entries: the previous client's go first.
    TS_setyakumode("", "", "", "");
    TS_setyakumode("", "-DEFINE", "", "");
    for (size_t i = 0; i < c.yakuWord.size(); ++i)
        TS_setyakumode(c.yakuWord[i].c_str(), c.yakuPos[i].c_str(), c.yakuNote[i].c_str(), c.yakuTrn[i].c_str());
    return 0;
}
