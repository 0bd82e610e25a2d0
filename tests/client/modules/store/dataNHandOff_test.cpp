// The hand-off pieces of the imports' threads: the bounded queue and the
// pages made present ahead of a writer.
#include "dataNHandOff.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Whatever the waking, the taker gets every item in order, the last ones
// at the close, and a giver that fills the queue waits for the taker.
TEST(CdataNHandOff, GivesEveryItemInOrderWhateverItsWaking)
{
    for (const size_t wake : {size_t(1), size_t(3), size_t(8), size_t(50)}) {
        CdataNHandOff<int> items(8, wake);
        std::vector<int> got;
        std::thread taker([&] {
            while (std::optional<int> item = items.take())
                got.push_back(*item);
        });
        for (int i = 0; i < 1000; ++i)
            items.put(i);
        items.close();
        taker.join();
        ASSERT_EQ(got.size(), 1000u) << wake;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(got[size_t(i)], i) << wake;
    }
}

// Pages made present while a writer fills them: every page is in memory
// once it is done, the bytes written before and meanwhile are as written,
// and the others are still zero; a stop before the start leaves the bytes.
TEST(CdataNPrefault, MakesPagesPresentAndKeepsWhatIsWritten)
{
    const size_t half = size_t(4) << 20;
    // A fresh mapping, whose bytes are known to be zeros: one that the
    // process kept after an earlier test could hold anything.
    auto* bytes = static_cast<char*>(
        ::mmap(nullptr, 2 * half, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(bytes, MAP_FAILED);
    ::madvise(bytes, 2 * half, MADV_HUGEPAGE);
    auto pattern = [](size_t i) { return char(i * 7 + 1); };
    for (size_t i = 0; i < half / 4; ++i)
        bytes[i] = pattern(i);
    {
        CdataNPrefault pages;
        std::thread writer([&] {
            for (size_t i = half / 4; i < half; ++i)
                bytes[i] = pattern(i);
        });
        pages.start({{bytes, half}, {bytes + half, half}}, 3);
        for (int wait = 0; !pages.done() && wait < 10000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(pages.done());
        writer.join();
        pages.stop();
    }
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(2 * half / page);
    ASSERT_EQ(::mincore(bytes, 2 * half, resident.data()), 0);
    EXPECT_TRUE(std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
    size_t wrong = 0;
    for (size_t i = 0; i < 2 * half; ++i)
        wrong += bytes[i] != (i < half ? pattern(i) : 0);
    EXPECT_EQ(wrong, 0u);

    CdataNPrefault stopped;
    stopped.stop();
    stopped.start({{bytes, half}}, 2);
    stopped.stop();
    EXPECT_TRUE(stopped.done());
    EXPECT_EQ(bytes[5], pattern(5));
    ::munmap(bytes, 2 * half);
}

}  // namespace
