// The guard is a handler of SIGBUS, which the system raises when a mapped
// page lies beyond the file's end (another program shortened the file) or
// cannot be read: a fault inside a guarded mapping gets a page of zeros in
// place and the mapping is marked cut; any other fault goes on to the
// handler that was there before, or ends the program as it would have.
#include "dataNFileMap.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The mappings guarded at once: a read takes one for its length.
constexpr int kSlots = 8;

struct Slot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

// Process-wide, as the signal's disposition is: the handler can reach
// nothing else.
Slot g_slots[kSlots];
struct sigaction g_previous;
uintptr_t g_page = 4096;
bool g_installed = false;

void onBus(int signal, siginfo_t* info, void* context)
{
    // Only a fault the system raised names an address; a signal sent by
    // a program names none.
    const uintptr_t at = info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    for (Slot& slot : g_slots) {
        // A slot being taken or given back holds the marker 1.
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (!at || begin <= 1 || at < begin || at >= slot.end.load(std::memory_order_acquire))
            continue;
        const int saved = errno;
        void* page = reinterpret_cast<void*>(at & ~(g_page - 1));
        void* zeros = ::mmap(page, g_page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        errno = saved;
        if (zeros != MAP_FAILED) {
            slot.cut.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        // The system's own action, as without the guard: the signal is sent
        // again, and a fault would come again on the return anyway.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGBUS, &fallback, nullptr);
        ::raise(SIGBUS);
    }
}

bool install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0)
            g_page = uintptr_t(page);
        struct sigaction action = {};
        action.sa_sigaction = onBus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        g_installed = ::sigaction(SIGBUS, &action, &g_previous) == 0;
    });
    return g_installed;
}

}  // namespace

bool CdataNFileMap::Map(int fd, size_t size)
{
    Unmap();
    if (fd < 0 || size == 0 || !install())
        return false;
    int slot = 0;
    for (; slot < kSlots; ++slot) {
        uintptr_t free = 0;
        // A slot is taken by the marker 1 until its range is known.
        if (g_slots[slot].begin.compare_exchange_strong(free, 1, std::memory_order_acq_rel))
            break;
    }
    if (slot == kSlots)
        return false;
    const size_t mapped = (size + g_page - 1) / g_page * g_page;
    void* p = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
        g_slots[slot].begin.store(0, std::memory_order_release);
        return false;
    }
    Slot& s = g_slots[slot];
    s.cut.store(false, std::memory_order_relaxed);
    s.end.store(reinterpret_cast<uintptr_t>(p) + mapped, std::memory_order_release);
    s.begin.store(reinterpret_cast<uintptr_t>(p), std::memory_order_release);
    m_pData = static_cast<const BYTE*>(p);
    m_nSize = size;
    m_nMapped = mapped;
    m_nSlot = slot;
    return true;
}

void CdataNFileMap::Unmap()
{
    if (!m_pData)
        return;
    Slot& s = g_slots[m_nSlot];
    // The range leaves the guard before its pages leave the address space,
    // so that no later mapping there is taken for it.
    s.end.store(0, std::memory_order_release);
    s.begin.store(1, std::memory_order_release);
    ::munmap(const_cast<BYTE*>(m_pData), m_nMapped);
    s.begin.store(0, std::memory_order_release);
    m_pData = nullptr;
    m_nSize = m_nMapped = 0;
    m_nSlot = -1;
}

bool CdataNFileMap::IsCut() const
{
    return m_nSlot >= 0 && g_slots[m_nSlot].cut.load(std::memory_order_acquire);
}
