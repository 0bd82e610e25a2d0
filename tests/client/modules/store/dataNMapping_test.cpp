// The keeper of freed huge-page mappings and the mapping functions that use it.
#include "dataNMapping.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

namespace {

constexpr size_t MB = size_t(1) << 20;

void* mapped(size_t bytes)
{
    size_t size = 0;
    void* p = datan::MapHuge(bytes, &size);
    EXPECT_NE(p, MAP_FAILED);
    EXPECT_EQ(size, bytes);
    return p;
}

// Mappings of the given sizes, given to keeper in order.
std::vector<void*> release(CdataNKeptMappings& keeper, std::initializer_list<size_t> sizes)
{
    std::vector<void*> out;
    for (size_t bytes : sizes) {
        out.push_back(mapped(bytes));
        keeper.Release(out.back(), bytes);
    }
    return out;
}

// Whether every page from p to p + bytes is mapped.
bool isMapped(void* p, size_t bytes)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    return ::mincore(p, bytes, pages.data()) == 0;
}

// A kept mapping goes to a request it holds that is at least half its size,
// whole and at its place; a smaller request or a larger one maps afresh.
TEST(CdataNKeptMappings, HandsOutAKeptMappingOnlyForARequestItFits)
{
    const struct {
        size_t asked;
        bool taken;
    } cases[] = {{8 * MB, true}, {5 * MB, true}, {4 * MB, true}, {4 * MB - 4096, false}, {2 * MB, false},
                 {8 * MB + 4096, false}, {16 * MB, false}};
    for (const auto& c : cases) {
        CdataNKeptMappings keeper(16, 1024 * MB);
        void* p = mapped(8 * MB);
        keeper.Release(p, 8 * MB);
        size_t size = 0;
        void* q = keeper.Take(c.asked, &size);
        if (c.taken) {
            EXPECT_EQ(q, p) << c.asked;
            EXPECT_EQ(size, 8 * MB) << c.asked;
            EXPECT_EQ(keeper.GetCount(), 0u);
            EXPECT_EQ(keeper.GetBytes(), 0u);
            // Its pages are there to be written.
            std::memset(q, 1, size);
            ::munmap(q, size);
        } else {
            EXPECT_EQ(q, nullptr) << c.asked;
            EXPECT_EQ(keeper.GetCount(), 1u);
        }
    }
}

TEST(CdataNKeptMappings, TakesTheSmallestThatFits)
{
    CdataNKeptMappings keeper(16, 1024 * MB);
    const std::vector<void*> kept = release(keeper, {6 * MB, 4 * MB, 8 * MB});
    void *six = kept[0], *four = kept[1], *eight = kept[2];
    size_t size = 0;
    EXPECT_EQ(keeper.Take(5 * MB, &size), six);
    EXPECT_EQ(size, 6 * MB);
    EXPECT_EQ(keeper.Take(3 * MB, &size), four);
    EXPECT_EQ(size, 4 * MB);
    EXPECT_EQ(keeper.Take(3 * MB, &size), nullptr);
    EXPECT_EQ(keeper.Take(4 * MB, &size), eight);
    ::munmap(six, 6 * MB);
    ::munmap(four, 4 * MB);
    ::munmap(eight, 8 * MB);
}

// Beyond the most mappings or the most bytes the oldest are unmapped; a
// mapping below the keeper's least, off a huge-page boundary or beyond the bytes
// alone is unmapped at once.
TEST(CdataNKeptMappings, LimitsHoldAndWhatIsNotKeptIsUnmapped)
{
    {
        CdataNKeptMappings keeper(2, 1024 * MB);
        const std::vector<void*> kept = release(keeper, {4 * MB, 4 * MB, 4 * MB});
        EXPECT_EQ(keeper.GetCount(), 2u);
        EXPECT_EQ(keeper.GetBytes(), 8 * MB);
        EXPECT_FALSE(isMapped(kept[0], 4 * MB));
        EXPECT_TRUE(isMapped(kept[1], 4 * MB));
        EXPECT_TRUE(isMapped(kept[2], 4 * MB));
    }
    {
        CdataNKeptMappings keeper(16, 10 * MB);
        const std::vector<void*> kept = release(keeper, {4 * MB, 4 * MB});
        EXPECT_EQ(keeper.GetBytes(), 8 * MB);
        void* six = release(keeper, {6 * MB})[0];
        EXPECT_EQ(keeper.GetCount(), 2u);
        EXPECT_EQ(keeper.GetBytes(), 10 * MB);
        EXPECT_FALSE(isMapped(kept[0], 4 * MB));
        EXPECT_TRUE(isMapped(kept[1], 4 * MB));
        EXPECT_TRUE(isMapped(six, 6 * MB));
        void* huge = release(keeper, {12 * MB})[0];
        EXPECT_FALSE(isMapped(huge, 12 * MB));
        EXPECT_EQ(keeper.GetBytes(), 10 * MB);
    }
    {
        CdataNKeptMappings keeper(16, 1024 * MB);
        const size_t below = CdataNKeptMappings::kKeepFrom - 4096;
        void* small = release(keeper, {below})[0];
        EXPECT_FALSE(isMapped(small, below));
        auto* whole = static_cast<char*>(mapped(4 * MB));
        ::munmap(whole, 4096);
        keeper.Release(whole + 4096, 4 * MB - 4096);
        EXPECT_FALSE(isMapped(whole + 4096, 4 * MB - 4096));
        EXPECT_EQ(keeper.GetCount(), 0u);
    }
}

// A mapping kept longer than the keeper's idle time is unmapped at its next
// use, and no request gets it: a keeper left alone after a session of large
// files holds nothing for long.
TEST(CdataNKeptMappings, GivesBackWhatWasKeptLongerThanItsIdleTime)
{
    CdataNKeptMappings keeper(16, 1024 * MB, std::chrono::milliseconds(50));
    void* old = release(keeper, {4 * MB})[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    void* fresh = release(keeper, {4 * MB})[0];
    EXPECT_FALSE(isMapped(old, 4 * MB));
    EXPECT_EQ(keeper.GetCount(), 1u);
    EXPECT_EQ(keeper.GetBytes(), 4 * MB);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    size_t size = 0;
    EXPECT_EQ(keeper.Take(4 * MB, &size), nullptr);
    EXPECT_FALSE(isMapped(fresh, 4 * MB));
    EXPECT_EQ(keeper.GetCount(), 0u);
}

TEST(CdataNKeptMappings, DropIdleGivesBackWhatAgedWithoutAFurtherUse)
{
    CdataNKeptMappings keeper(16, 1024 * MB, std::chrono::milliseconds(50));
    void* old = release(keeper, {4 * MB})[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    void* young = release(keeper, {8 * MB})[0];
    keeper.DropIdle();
    EXPECT_FALSE(isMapped(old, 4 * MB));
    EXPECT_TRUE(isMapped(young, 8 * MB));
    EXPECT_EQ(keeper.GetBytes(), 8 * MB);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    keeper.DropIdle();
    EXPECT_FALSE(isMapped(young, 8 * MB));
    EXPECT_EQ(keeper.GetCount(), 0u);
}

// Through the process's keeper: a mapping given back comes out again with
// its size, and a growth onto a kept mapping larger than it needs takes all
// of it, the grown mapping's bytes coming along.
TEST(MapHuge, GivesBackAKeptMappingAndGrowsOntoItWhole)
{
    size_t size = 0;
    void* p = datan::MapHuge(14 * MB, &size);
    ASSERT_NE(p, MAP_FAILED);
    ASSERT_EQ(size, 14 * MB);
    datan::ReleaseHuge(p, size);
    EXPECT_EQ(datan::MapHuge(13 * MB, &size), p);
    EXPECT_EQ(size, 14 * MB);
    std::memset(p, 0x5A, size);
    datan::ReleaseHuge(p, size);

    auto* old = static_cast<char*>(datan::MapHuge(4 * MB, &size));
    ASSERT_NE(old, MAP_FAILED);
    const size_t oldSize = size;
    for (size_t i = 0; i < oldSize; i += 4096)
        old[i] = char(i / 4096 + 1);
    auto* grown = static_cast<char*>(datan::GrowHuge(old, oldSize, 0, 10 * MB, &size));
    ASSERT_EQ(static_cast<void*>(grown), p);
    EXPECT_EQ(size, 14 * MB);
    EXPECT_TRUE(isMapped(grown, size));
    size_t wrong = 0;
    for (size_t i = 0; i < oldSize; i += 4096)
        wrong += grown[i] != char(i / 4096 + 1);
    EXPECT_EQ(wrong, 0u);
    // The kept mapping went whole: none of its bytes stay behind the moved ones.
    size_t stale = 0;
    for (size_t i = oldSize; i < size; i += 4096)
        stale += grown[i] == 0x5A;
    EXPECT_EQ(stale, 0u);
    std::memset(grown, 0, size);
    datan::ReleaseHuge(grown, size);
}

// Threads that map, fill and give back at once never share a mapping.
TEST(MapHuge, ThreadsNeverShareAMapping)
{
    std::vector<std::thread> threads;
    std::vector<size_t> wrong(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int k = 0; k < 100; ++k) {
                const size_t bytes = (2 + size_t((t + k) % 3)) * MB;
                size_t size = 0;
                auto* p = static_cast<unsigned char*>(datan::MapHuge(bytes, &size));
                if (p == MAP_FAILED) {
                    ++wrong[size_t(t)];
                    continue;
                }
                const unsigned char mark = static_cast<unsigned char>(t * 50 + k % 50);
                for (size_t i = 0; i < size; i += 4096)
                    p[i] = mark;
                std::this_thread::yield();
                for (size_t i = 0; i < size; i += 4096)
                    wrong[size_t(t)] += p[i] != mark;
                datan::ReleaseHuge(p, size);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t w : wrong)
        EXPECT_EQ(w, 0u);
}

}  // namespace

// A block stays realloc's below its mapping size and moves onto a mapping
// from there, with the bytes it is asked to keep; a mapped block grows by
// its page tables with all of its bytes, and stays a mapping however small
// the next request.
TEST(ResizeBlock, MovesOntoAMappingFromItsSizeWithTheBytesItKeeps)
{
    const size_t from = MB;
    size_t mapped = 0;
    auto* p = static_cast<unsigned char*>(datan::ResizeBlock(nullptr, &mapped, 0, 4096, from));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mapped, 0u);
    for (size_t i = 0; i < 4096; ++i)
        p[i] = static_cast<unsigned char>(i * 7);
    p = static_cast<unsigned char*>(datan::ResizeBlock(p, &mapped, 4096, from / 2, from));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mapped, 0u);
    for (size_t i = 4096; i < from / 2; ++i)
        p[i] = static_cast<unsigned char>(i * 7);

    // Onto a mapping: only the first kept bytes come along.
    const size_t keep = from / 4;
    p = static_cast<unsigned char*>(datan::ResizeBlock(p, &mapped, keep, 3 * MB, from));
    ASSERT_NE(p, nullptr);
    ASSERT_GE(mapped, 3 * MB);
    EXPECT_TRUE(isMapped(p, mapped));
    size_t wrong = 0;
    for (size_t i = 0; i < keep; ++i)
        wrong += p[i] != static_cast<unsigned char>(i * 7);
    EXPECT_EQ(wrong, 0u);
    for (size_t i = 0; i < 3 * MB; ++i)
        p[i] = static_cast<unsigned char>(i * 11);

    const size_t had = mapped;
    p = static_cast<unsigned char*>(datan::ResizeBlock(p, &mapped, 0, 9 * MB, from));
    ASSERT_NE(p, nullptr);
    ASSERT_GE(mapped, 9 * MB);
    for (size_t i = 0; i < had; i += 997)
        wrong += p[i] != static_cast<unsigned char>(i * 11);
    EXPECT_EQ(wrong, 0u);
    // A request the mapping holds already keeps it as it is.
    const size_t big = mapped;
    EXPECT_EQ(datan::ResizeBlock(p, &mapped, 0, from / 2, from), p);
    EXPECT_EQ(mapped, big);
    EXPECT_EQ(datan::ResizeBlock(p, &mapped, 0, big, from), p);
    EXPECT_EQ(mapped, big);
    datan::FreeBlock(p, mapped);
    datan::FreeBlock(nullptr, 0);
}

// Where no room can be had, a block of either kind and its size stay as
// they were.
TEST(ResizeBlock, LeavesTheBlockAsItWasWhereNoRoomCanBeHad)
{
    const size_t from = MB, none = size_t(1) << 46;
    for (size_t first : {size_t(4096), 3 * MB}) {
        size_t mapped = 0;
        auto* p = static_cast<unsigned char*>(datan::ResizeBlock(nullptr, &mapped, 0, first, from));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x3C, first);
        const size_t had = mapped;
        EXPECT_EQ(datan::ResizeBlock(p, &mapped, first, none, from), nullptr) << first;
        EXPECT_EQ(mapped, had) << first;
        size_t wrong = 0;
        for (size_t i = 0; i < first; ++i)
            wrong += p[i] != 0x3C;
        EXPECT_EQ(wrong, 0u) << first;
        datan::FreeBlock(p, mapped);
    }
}
