// The client table of qlnej2A: up to 128 clients share the one engine; before an
// engine call the calling client's state is switched in.
#pragma once

#include "srvClientWnd.h"
#include "srvEngine.h"

#include "platform/automation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

enum { SRV_CLIENT_MAX = 128, SRV_DEFAULT_TIMEOUT = 10000 };

struct DsrvClient {
    int inUse = 0;
    int savedState = 0;
    int id = 0;
    int timeOut = SRV_DEFAULT_TIMEOUT;  // this client's own, from its Init, bounded
    std::string owner;  // bus connection that created the client: only it may use the id
    DsrvClientWnd clientWnd;
    int infoLength = 0;
    std::string dictList;
    std::string mode;
    std::string source;
    std::string pattern;
    std::string translation;
    std::vector<char> info;  // 64 KB while in use
    char phrOrg[SRV_PHRASE_BYTES] = {};
    char phrTrs[SRV_PHRASE_BYTES] = {};
    std::vector<std::string> yakuWord, yakuPos, yakuNote, yakuTrn;
};

// The asynchronous translation's busy flag and stop request are the request
// object's (srvAsync.h).
struct DsrvClientTable {
    int currentClient = 0;
    // Read by the engine's callback on the worker as well.
    std::atomic<uint32_t> lastActivity{0};
    // The time-out of the client whose work is in the engine (the current one);
    // read by the engine's callback on the worker as well.
    std::atomic<int> timeOut{SRV_DEFAULT_TIMEOUT};
    int capacity = SRV_CLIENT_MAX;
    int count = 0;
    DsrvClient slot[SRV_CLIENT_MAX];
};

extern DsrvClientTable g_clients;

void ResetClientTable();
bool validClientId(long id);
// The slot of id when id is valid, in use and owned by caller; else null.
DsrvClient* ownSlot(long id, const std::string& caller);

int Init(const char* home, long lTimeOut, long* plCliID, const std::string& caller);
int End(long lCltID, const std::string& caller);
int EndAll(long lCltID, const std::string& caller);
int SetClientWnd(long lCltID, long* phWnd, const std::string& caller);
// Ends every client of a connection that left the bus.
void EndClientsOf(const std::string& connection);

int SwitchClient(int id);
void SaveClientState(int id);
int RestoreClientState(int id);
void StoreYakuMode(int id, const char* word, const char* pos, const char* note, const char* trn);
int ReplayYakuMode(int id);
