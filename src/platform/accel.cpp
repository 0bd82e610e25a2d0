// Accelerator tables as owned entry lists behind opaque handles.
#include "platform/accel.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

// The tables and their lock are never destroyed: a static object (the
// application) frees its tables during the exit, after statics made later
// than it, as these are, would already be gone.
std::mutex& lock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<UINT, std::unique_ptr<HACCEL__>>& resources()
{
    static auto* table = new std::map<UINT, std::unique_ptr<HACCEL__>>;
    return *table;
}

// The tables made at run time; a handle not in here is never freed.
std::set<HACCEL>& created()
{
    static auto* live = new std::set<HACCEL>;
    return *live;
}

}  // namespace

namespace platform {

void setAcceleratorResource(UINT id, std::vector<ACCEL> entries)
{
    std::lock_guard<std::mutex> guard(lock());
    auto& slot = resources()[id];
    if (!slot)
        slot = std::make_unique<HACCEL__>();
    slot->entries = std::move(entries);
}

}  // namespace platform

HACCEL LoadAccelerators(UINT id)
{
    std::lock_guard<std::mutex> guard(lock());
    auto it = resources().find(id);
    return it == resources().end() ? nullptr : it->second.get();
}

int CopyAcceleratorTable(HACCEL hAccel, ACCEL* entries, int count)
{
    if (!hAccel)
        return 0;
    const int size = static_cast<int>(hAccel->entries.size());
    if (!entries)
        return size;
    const int n = count < size ? count : size;
    for (int i = 0; i < n; ++i)
        entries[i] = hAccel->entries[i];
    return n;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto* table = new HACCEL__{std::vector<ACCEL>(entries, entries + count)};
    std::lock_guard<std::mutex> guard(lock());
    created().insert(table);
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::lock_guard<std::mutex> guard(lock());
    if (!created().erase(hAccel))
        return FALSE;
    delete hAccel;
    return TRUE;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, MSG* lpMsg)
{
    if (!hWnd || !hAccTable || !lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return 0;
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        held |= FALT;
    WORD cmd = 0;
    {
        std::lock_guard<std::mutex> guard(lock());
        for (const ACCEL& a : hAccTable->entries)
            if ((a.fVirt & FVIRTKEY) && a.key == lpMsg->wParam && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == held) {
                cmd = a.cmd;
                break;
            }
    }
    if (!cmd)
        return 0;
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
}
