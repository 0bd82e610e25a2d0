// Huge-page mappings of the large column stores and file buffers, and the
// keeper that hands freed ones out again.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

namespace datan {
// A mapping of at least bytes, whole pages, on a huge-page boundary that
// asks for huge pages, as the large stores use; its real size goes to
// *mapped. It is fresh, or one that ReleaseHuge kept: its bytes are
// not known, zeros or what its last owner wrote. MAP_FAILED when none.
void* MapHuge(size_t bytes, size_t* mapped);
// A mapping as MapHuge's of at least bytes, whole pages (their number in
// *mapped), that holds the first keep bytes of old: old is a mapping of
// oldMapped bytes, whose pages move there by their page tables, or realloc's
// memory when oldMapped is 0, copied and freed. The bytes behind those are
// not known. Null when no room can be had; old is then as it was.
void* GrowHuge(void* old, size_t oldMapped, size_t keep, size_t bytes, size_t* mapped);
// Gives back a mapping of mapped bytes from MapHuge or GrowHuge.
void ReleaseHuge(void* p, size_t mapped);
// A block of at least bytes that holds the first keep bytes of old, for a
// table or buffer that grows: realloc's memory while bytes stays below from
// and old is realloc's (or null), from there a mapping as GrowHuge's, or
// old itself where its mapping holds bytes already. *mapped is the
// mapping's size, 0 while the block is realloc's. Null when no room can be
// had; old and *mapped are then as they were.
void* ResizeBlock(void* old, size_t* mapped, size_t keep, size_t bytes, size_t from);
// Frees a block of ResizeBlock's of that *mapped.
void FreeBlock(void* p, size_t mapped);
// Makes the pages that hold bytes from p present and writable, as a write
// to each would, and leaves their bytes as they are: another thread may be
// writing there meanwhile. False where the system cannot.
bool Prefault(void* p, size_t bytes);
}  // namespace datan

// Freed huge-page mappings kept for a while for the next store or buffer of
// about their size: a fresh mapping's pages are cleared by the kernel as they
// are first touched, which a store made again right after a freed one (an
// undo copy, a table remade) need not pay. The kept pages are marked free,
// so that the kernel may still take them when memory runs short; a mapping
// kept longer than idle is unmapped at the keeper's next use, or by DropIdle,
// which the workbench calls from its frame's timer, so that memory goes back
// also when no document is made or freed any more.
class CdataNKeptMappings {
public:
    // Room for one beyond the most is made here, so that Release never
    // allocates.
    CdataNKeptMappings(size_t maxCount, size_t maxBytes, std::chrono::milliseconds idle = std::chrono::seconds(10))
        : m_maxCount(maxCount), m_maxBytes(maxBytes), m_idle(idle)
    {
        m_kept.reserve(maxCount + 1);
    }
    ~CdataNKeptMappings();
    CdataNKeptMappings(const CdataNKeptMappings&) = delete;
    CdataNKeptMappings& operator=(const CdataNKeptMappings&) = delete;

    // The smallest kept mapping of bytes up to twice bytes, taken out of
    // the keeper, its size in *mapped; null when none fits.
    void* Take(size_t bytes, size_t* mapped);
    // Keeps a mapping from MapHuge of mapped bytes, or unmaps it where it is
    // too small to be worth it or beyond the limits; the oldest go first to
    // make room.
    void Release(void* p, size_t mapped);
    // Unmaps the mappings kept longer than idle.
    void DropIdle();
    size_t GetCount() const;
    size_t GetBytes() const;

    // The one keeper of the process, and so locked: stores are freed on the
    // UI thread while a file's reader may map on its workers, and a mapping
    // freed by either serves the other.
    static CdataNKeptMappings& Process();

    static constexpr size_t kHuge = size_t(2) << 20;
    // Smaller mappings are unmapped at once.
    static constexpr size_t kKeepFrom = size_t(256) << 10;

private:
    struct Kept {
        void* p;
        size_t bytes;
        std::chrono::steady_clock::time_point since;
    };
    // Unmaps, under the lock, the oldest while there are more than count or
    // more bytes than bytes, and those kept longer than m_idle.
    void dropLocked(size_t count, size_t bytes);

    mutable std::mutex m_lock;
    std::vector<Kept> m_kept;  // oldest first
    size_t m_bytes = 0;
    const size_t m_maxCount, m_maxBytes;
    const std::chrono::milliseconds m_idle;
};
