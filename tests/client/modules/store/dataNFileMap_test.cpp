// A file mapped for one read: its bytes as the file holds them, and a part
// cut from the file meanwhile reading as zeros and reported, where an
// unguarded mapping would end the program.
#include "dataNFileMap.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class FileMapTest : public testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The sanitizers take the faults the guard hands on and end the
        // program their own way.
        GTEST_SKIP();
#endif
        char name[] = "/tmp/qln-filemap-XXXXXX";
        m_fd = ::mkstemp(name);
        ASSERT_GE(m_fd, 0);
        m_path = name;
        m_page = size_t(::sysconf(_SC_PAGESIZE));
        std::string bytes(4 * m_page, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char('a' + i % 26);
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void TearDown() override
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    int m_fd = -1;
    std::string m_path;
    size_t m_page = 4096;
};

TEST_F(FileMapTest, MappingHoldsTheFileBytes)
{
    CdataNFileMap map;
    ASSERT_TRUE(map.Map(m_fd, 4 * m_page));
    EXPECT_EQ(map.GetSize(), 4 * m_page);
    EXPECT_EQ(map.GetData()[0], 'a');
    EXPECT_EQ(map.GetData()[4 * m_page - 1], 'a' + (4 * m_page - 1) % 26);
    EXPECT_FALSE(map.IsCut());
    map.Unmap();
    EXPECT_EQ(map.GetData(), nullptr);
    EXPECT_FALSE(map.IsCut());
}

TEST_F(FileMapTest, NothingToMapFails)
{
    CdataNFileMap map;
    EXPECT_FALSE(map.Map(m_fd, 0));
    EXPECT_FALSE(map.Map(-1, 10));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_FALSE(map.Map(pipe[0], 10));
    ::close(pipe[0]);
    ::close(pipe[1]);
    EXPECT_EQ(map.GetData(), nullptr);
}

TEST_F(FileMapTest, PagesCutFromTheFileReadAsZerosAndMarkTheMappingCut)
{
    CdataNFileMap map, other;
    ASSERT_TRUE(map.Map(m_fd, 4 * m_page));
    ASSERT_TRUE(other.Map(m_fd, m_page));
    const volatile BYTE* p = map.GetData();
    EXPECT_EQ(p[2 * m_page], 'a' + (2 * m_page) % 26);
    ASSERT_EQ(::ftruncate(m_fd, off_t(m_page + 10)), 0);
    // Within the file's new end the bytes are still the file's.
    EXPECT_EQ(p[m_page + 5], 'a' + (m_page + 5) % 26);
    EXPECT_FALSE(map.IsCut());
    EXPECT_EQ(p[2 * m_page], 0);
    EXPECT_EQ(p[4 * m_page - 1], 0);
    EXPECT_TRUE(map.IsCut());
    EXPECT_FALSE(other.IsCut());
    // A later mapping starts whole.
    map.Unmap();
    ASSERT_TRUE(map.Map(m_fd, m_page));
    EXPECT_FALSE(map.IsCut());
}

// The guard answers for its own mappings only: a fault elsewhere, or the
// signal sent by a program, still ends the program as the system's own
// action would, and the guard stays for the mappings after.
TEST_F(FileMapTest, SignalSentByAProgramStillEndsItAndLeavesTheGuard)
{
    CdataNFileMap guarded;
    ASSERT_TRUE(guarded.Map(m_fd, m_page));
    EXPECT_EXIT(
        {
            ::raise(SIGBUS);
            std::_Exit(7);
        },
        testing::KilledBySignal(SIGBUS), "");
    // The guard still answers for a cut after a signal another handler took.
    ASSERT_TRUE(guarded.Map(m_fd, 2 * m_page));
    ASSERT_EQ(::ftruncate(m_fd, off_t(m_page)), 0);
    EXPECT_EQ(static_cast<const volatile BYTE*>(guarded.GetData())[m_page], 0);
    EXPECT_TRUE(guarded.IsCut());
}

TEST_F(FileMapTest, FaultOutsideAGuardedMappingStillEndsTheProgram)
{
    CdataNFileMap guarded;
    ASSERT_TRUE(guarded.Map(m_fd, m_page));
    EXPECT_EXIT(
        {
            void* p = ::mmap(nullptr, 2 * m_page, PROT_READ, MAP_PRIVATE, m_fd, 0);
            if (p == MAP_FAILED || ::ftruncate(m_fd, 0) != 0)
                std::_Exit(3);
            std::_Exit(static_cast<const volatile BYTE*>(p)[m_page] == 0 ? 4 : 5);
        },
        testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
