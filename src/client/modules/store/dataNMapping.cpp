// Huge-page mappings of the large stores and buffers, and the keeper of freed ones.
#include "dataNMapping.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A fresh mapping of bytes (a whole number of pages) that starts on a
// huge-page boundary and asks for huge pages: a document's stores are filled
// once from start to end, and faulting them in by 4 KB pages costs more than
// copying the text into them.
void* mapHuge(size_t bytes)
{
    constexpr size_t huge = CdataNKeptMappings::kHuge;
    void* p = ::mmap(nullptr, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return p;
    auto* start = static_cast<char*>(p);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + huge - 1) & ~(huge - 1));
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    if (char* end = aligned + bytes; end < start + bytes + huge)
        ::munmap(end, size_t(start + bytes + huge - end));
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace

void* datan::MapHuge(size_t bytes, size_t* mapped)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t pages = (bytes + page - 1) / page * page;
    if (void* p = CdataNKeptMappings::Process().Take(pages, mapped))
        return p;
    void* p = mapHuge(pages);
    if (p != MAP_FAILED)
        *mapped = pages;
    return p;
}

void* datan::GrowHuge(void* old, size_t oldMapped, size_t keep, size_t bytes, size_t* mapped)
{
    size_t size = 0;
    void* p;
    if (oldMapped) {
        // The pages move by their page tables onto a fresh huge-page
        // boundary, which the kernel's own choice of place would not keep.
        // The move takes the whole target, so that none of a larger kept
        // one is left mapped behind it.
        void* target = MapHuge(bytes, &size);
        p = target == MAP_FAILED ? MAP_FAILED
                                 : ::mremap(old, oldMapped, size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (p == MAP_FAILED && target != MAP_FAILED)
            ReleaseHuge(target, size);
    } else {
        p = MapHuge(bytes, &size);
        if (p != MAP_FAILED) {
            if (keep)
                std::memcpy(p, old, keep);
            std::free(old);
        }
    }
    if (p == MAP_FAILED)
        return nullptr;
    *mapped = size;
    return p;
}

void datan::ReleaseHuge(void* p, size_t mapped)
{
    CdataNKeptMappings::Process().Release(p, mapped);
}

void* datan::ResizeBlock(void* old, size_t* mapped, size_t keep, size_t bytes, size_t from)
{
    if (bytes < from && !*mapped)
        return std::realloc(old, bytes);
    // A mapping handed out again may be larger than its first request.
    if (bytes <= *mapped)
        return old;
    size_t size = 0;
    void* p = GrowHuge(old, *mapped, keep, bytes, &size);
    if (p)
        *mapped = size;
    return p;
}

void datan::FreeBlock(void* p, size_t mapped)
{
    if (mapped)
        ReleaseHuge(p, mapped);
    else
        std::free(p);
}

bool datan::Prefault(void* p, size_t bytes)
{
    if (!bytes)
        return true;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
    return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}

// ---------------------------------------------------------- CdataNKeptMappings

CdataNKeptMappings::~CdataNKeptMappings()
{
    for (const Kept& k : m_kept)
        ::munmap(k.p, k.bytes);
}

CdataNKeptMappings& CdataNKeptMappings::Process()
{
    // Never destroyed: a document freed while the process ends still gives
    // its stores back here; the kernel takes the mappings with the process.
    // A few, and no more than a large document's table and stores: without
    // a limit it held every store of the documents freed, 290 MB after a
    // session of large files. Measured on the bench's repeated open of its
    // 100,000-row file (load 40): with the keeper off and at 64 MB the open
    // took 69 and 72 ms of CPU row by row, 11 and 15 ms on the calling thread
    // on the cores; the open itself gains nothing, what is kept serves an
    // undo copy or a table remade right after its old one was freed.
    static auto* keeper = new CdataNKeptMappings(8, size_t(64) << 20);
    return *keeper;
}

void CdataNKeptMappings::dropLocked(size_t count, size_t bytes)
{
    const auto now = std::chrono::steady_clock::now();
    size_t drop = 0;
    for (; drop < m_kept.size()
           && (m_kept.size() - drop > count || m_bytes > bytes || now - m_kept[drop].since > m_idle);
         ++drop) {
        m_bytes -= m_kept[drop].bytes;
        ::munmap(m_kept[drop].p, m_kept[drop].bytes);
    }
    m_kept.erase(m_kept.begin(), m_kept.begin() + ptrdiff_t(drop));
}

void* CdataNKeptMappings::Take(size_t bytes, size_t* mapped)
{
    std::lock_guard lock(m_lock);
    dropLocked(m_maxCount, m_maxBytes);
    auto best = m_kept.end();
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->bytes >= bytes && it->bytes / 2 <= bytes && (best == m_kept.end() || it->bytes <= best->bytes))
            best = it;
    if (best == m_kept.end())
        return nullptr;
    void* p = best->p;
    *mapped = best->bytes;
    m_bytes -= best->bytes;
    m_kept.erase(best);
    return p;
}

void CdataNKeptMappings::Release(void* p, size_t mapped)
{
    if (!p || !mapped)
        return;
    // What the kernel takes back later reads as zeros; what it leaves keeps
    // the last owner's bytes, which the next owner overwrites before reading.
    if (mapped < kKeepFrom || mapped > m_maxBytes || reinterpret_cast<uintptr_t>(p) % kHuge
        || ::madvise(p, mapped, MADV_FREE) != 0) {
        ::munmap(p, mapped);
        return;
    }
    // The oldest go while the limits are passed, unmapped under the lock:
    // that happens seldom, and nothing here may allocate, for a store is
    // freed where no failure can be reported.
    std::lock_guard lock(m_lock);
    m_kept.push_back({p, mapped, std::chrono::steady_clock::now()});
    m_bytes += mapped;
    dropLocked(m_maxCount, m_maxBytes);
}

void CdataNKeptMappings::DropIdle()
{
    std::lock_guard lock(m_lock);
    dropLocked(m_maxCount, m_maxBytes);
}

size_t CdataNKeptMappings::GetCount() const
{
    std::lock_guard lock(m_lock);
    return m_kept.size();
}

size_t CdataNKeptMappings::GetBytes() const
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}
