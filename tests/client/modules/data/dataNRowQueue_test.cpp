// The row queue handing its batches to a storing thread: the records of the
// queue that stores them itself, a failed batch rolled back and reported
// with its place, and every early end joined.
#include "client/modules/data/dataNRowQueue.h"

#include "dataNModelFixture.h"
#include "client/modules/store/sentListRecords.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>
#include <new>
#include <stdexcept>

namespace {

class RowQueueTest : public ModelTest {
protected:
    std::unique_ptr<CdataNBase> newModel()
    {
        auto m = std::make_unique<CdataNBase>();
        const std::string work = QDir::tempPath().toStdString() + "/";
        EXPECT_EQ(m->Init(&pane, 0x0100, "/sys/", work.c_str(), ++s_number), 0);
        if (m->IsEmptyDocument() && m->GetRowCount() == 1)
            m->DeleteSentence(1, 0);
        return m;
    }
};

// The rows of an import: plain texts kept as views, copied rows, rows with
// half-width kana that take the edit buffer by themselves, line-break rows,
// over several batches. Each add is tagged with its index.
void addRows(CdataNRowQueue& queue, const std::vector<std::string>& texts)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        queue.tag(int(i));
        const std::string& t = texts[i];
        const int rc = i % 5 == 0 ? queue.add("\n", "\n", DATAN_ST_UNNUMBERED, 0, nullptr)
                       : i % 3 == 0 ? queue.add(t.c_str(), t.c_str(), DATAN_ST_TRANSLATED, 2, t.c_str())
                                    : queue.addText(t.data(), int(t.size()), WORD(i % 4 == 0));
        ASSERT_GE(rc, 0) << i;
    }
}

std::vector<std::string> sampleTexts(int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back((i % 97 == 0 ? "Kana \xb1 " : "Sentence ") + std::to_string(i) + ".");
    return texts;
}

TEST_F(RowQueueTest, StorerGivesTheRecordsOfTheQueueThatStoresItself)
{
    const std::vector<std::string> texts = sampleTexts(1500);
    std::unique_ptr<CdataNBase> direct = newModel();
    int row = 0;
    CdataNRowQueue own(direct.get(), &row);
    addRows(own, texts);
    ASSERT_GE(own.flush(), 0);

    std::unique_ptr<CdataNBase> threaded = newModel();
    CdataNRowStorer storer(threaded.get(), 0);
    storer.start([] { return 0; });
    CdataNRowQueue handing(threaded.get(), &storer);
    addRows(handing, texts);
    EXPECT_EQ(handing.flush(), 0);
    storer.finish();
    EXPECT_EQ(storer.failure(), 0);
    EXPECT_EQ(storer.row(), row);
    expectSameRows(*direct->GetList(), *threaded->GetList());
}

// A text added with itself as translation gives the records of the row
// inserted by itself, whether its words are new, kept from the same bytes
// before, or pushed out by more texts than are kept: texts of one length
// but other words, an empty text, half-width kana (the edit buffer's row),
// a lone first byte at the end, a text too long to keep.
TEST_F(RowQueueTest, TranslatedTextsGiveTheRecordsOfRowsInsertedByThemselves)
{
    std::vector<std::string> texts = {"\n<p>", " ",  "\n<p>", " ",       "ab", "  ", "\x82\xa0", "a ", "",
                                      "ab",   "<a title=\"\xb1\">", "x\x82", std::string(100, 'y') + " z", "\x82\xa0"};
    for (int i = 0; i < 12; ++i)
        texts.push_back("<h" + std::to_string(i) + ">");
    for (const char* again : {"\n<p>", " ", "  ", "ab", "<a title=\"\xb1\">"})
        texts.push_back(again);
    std::unique_ptr<CdataNBase> one = newModel(), queued = newModel();
    int row = 0;
    CdataNRowQueue queue(queued.get(), &row);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        const WORD flags = i % 2 ? DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED : DATAN_ST_TRANSLATED;
        ASSERT_GT(one->InsertSentence(one->GetRowCount(), t.c_str(), t.c_str(), flags, WORD(i % 3), 0, t.c_str(), 1, 0, 0),
                  0)
            << i;
        ASSERT_GE(queue.addTranslated(t.data(), int(t.size()), flags, WORD(i % 3)), 0) << i;
    }
    ASSERT_GE(queue.flush(), 0);
    EXPECT_EQ(row, one->GetRowCount());
    expectSameRows(*one->GetList(), *queued->GetList());
}

// The address space the process has mapped now, in bytes.
rlim_t mappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        rlim_t kb = 0;
        if (key == "VmSize:" && status >> kb)
            return kb * 1024;
    }
    return 0;
}

// Both roads under a limit of address space that lets the first batch of
// short rows in but no store grow for the long rows of the second: that
// batch takes none of its rows, nor does it once more at the closing flush,
// and nothing after it goes in. The storer reports the code and the tag of
// the add that handed the batch on.
TEST_F(RowQueueTest, BatchThatFailsForMemoryTakesNoRowAndStopsTheStoring)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own mappings need the address space";
#endif
    std::vector<std::string> texts;
    for (int i = 0; i < 256; ++i)
        texts.push_back("Short " + std::to_string(i) + ".");
    for (int i = 0; i < 256; ++i)
        texts.push_back(std::string(8000, char('a' + i % 26)));
    texts.push_back("After.");
    std::unique_ptr<CdataNBase> direct = newModel();
    std::unique_ptr<CdataNBase> threaded = newModel();
    CdataNRowStorer storer(threaded.get(), 0);
    storer.start([] { return 0; });
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    const rlimit tight{mappedBytes() + (rlim_t(1) << 20), old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);

    int row = 0, failed = 0, closing = 0;
    CdataNRowQueue own(direct.get(), &row);
    for (size_t i = 0; i < texts.size() && failed == 0; ++i)
        failed = std::min(own.addText(texts[i].data(), int(texts[i].size()), 0), 0);
    closing = own.flush();

    CdataNRowQueue handing(threaded.get(), &storer);
    for (size_t i = 0; i < texts.size(); ++i) {
        handing.tag(int(i));
        handing.addText(texts[i].data(), int(texts[i].size()), 0);
    }
    handing.flush();
    storer.finish();
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &old), 0);

    EXPECT_EQ(failed, DATAN_ERR_MEMORY);
    EXPECT_EQ(closing, DATAN_ERR_MEMORY);
    EXPECT_EQ(row, 256);
    EXPECT_EQ(storer.failure(), DATAN_ERR_MEMORY);
    EXPECT_EQ(storer.failedTag(), 512);
    EXPECT_EQ(storer.row(), 256);
    expectSameRows(*direct->GetList(), *threaded->GetList());
}

// Early ends: the giver leaves by a throw (what it handed is stored, in
// order, and the thread joined), the storer's preparation refuses (nothing
// is stored), and the preparation throws (the giver, handing more than the
// queue holds, is not kept waiting; finish rethrows).
TEST_F(RowQueueTest, EveryEarlyEndJoinsTheStorer)
{
    const std::vector<std::string> texts = sampleTexts(600);
    std::unique_ptr<CdataNBase> threaded = newModel();
    try {
        CdataNRowStorer storer(threaded.get(), 0);
        storer.start([] { return 0; });
        CdataNRowQueue handing(threaded.get(), &storer);
        addRows(handing, texts);
        throw std::runtime_error("giver gone");
    } catch (const std::runtime_error&) {
    }
    std::unique_ptr<CdataNBase> direct = newModel();
    int row = 0;
    CdataNRowQueue own(direct.get(), &row);
    addRows(own, texts);
    // The rows still in the queue's batch are lost on either road.
    EXPECT_GT(row, 0);
    EXPECT_LT(row, int(texts.size()));
    expectSameRows(*direct->GetList(), *threaded->GetList());

    for (const bool throws : {false, true}) {
        std::unique_ptr<CdataNBase> model = newModel();
        CdataNRowStorer storer(model.get(), 0);
        storer.start([throws] {
            if (throws)
                throw std::bad_alloc();
            return -1;
        });
        CdataNRowQueue handing(model.get(), &storer);
        const std::vector<std::string> many = sampleTexts(256 * 80);
        for (const std::string& t : many)
            handing.addText(t.data(), int(t.size()), 0);
        handing.flush();
        if (throws) {
            EXPECT_THROW(storer.finish(), std::bad_alloc);
        } else {
            storer.finish();
        }
        EXPECT_EQ(storer.failure(), throws ? DATAN_ERR_MEMORY : -1);
        EXPECT_EQ(storer.row(), 0);
        EXPECT_EQ(model->GetRowCount(), 0);
    }
}

// The storer's look ahead of each item: given the batch it is about to
// store (its rows not yet in the model) or null for a row by itself, once
// per item and in the order handed.
TEST_F(RowQueueTest, StorerShowsEachItemBeforeStoringIt)
{
    const std::vector<std::string> texts = sampleTexts(700);
    std::unique_ptr<CdataNBase> threaded = newModel();
    std::vector<std::pair<int, int>> seen;  // (rows in the batch or -1, rows in the model)
    CdataNRowStorer storer(threaded.get(), 0);
    storer.start([] { return 0; },
                 [&](const CdataNSentList::Batch* batch) {
                     seen.emplace_back(batch ? batch->GetCount() : -1, threaded->GetRowCount());
                 });
    CdataNRowQueue handing(threaded.get(), &storer);
    addRows(handing, texts);
    handing.flush();
    storer.finish();
    ASSERT_EQ(storer.failure(), 0);
    // The rows with half-width kana (every 97th text, unless a line break
    // or copied row takes its place) go in by themselves, each after the
    // batch before it.
    std::vector<std::pair<int, int>> expected;
    int rows = 0, batch = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const bool byItself = i % 97 == 0 && i % 5 != 0;
        if (byItself || batch == 256) {
            if (batch)
                expected.emplace_back(batch, rows);
            rows += batch;
            batch = 0;
        }
        if (byItself)
            expected.emplace_back(-1, rows++);
        else
            ++batch;
    }
    expected.emplace_back(batch, rows);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(threaded->GetRowCount(), int(texts.size()));
}

}  // namespace
