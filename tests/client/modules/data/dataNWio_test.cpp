// The swap work file of translation-info records.
#include "client/modules/data/dataNBase.h"
#include "dataNFakePane.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

namespace {

std::string workFolder()
{
    std::string dir = QDir::tempPath().toStdString() + "/wio-" + std::to_string(::getpid()) + "/";
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

class WioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = workFolder();
        ASSERT_EQ(wio.Init(&model, folder.c_str(), 7), 0);
    }
    // Two work files of names from prefix, each with one record and the
    // stream then moved by before: "nothing", "a read" or "a rewrite".
    void startTwo(CdataNWio& one, CdataNWio& many, const std::string& prefix, const std::string& before)
    {
        // Folders of their own: a folder that does not exist would put both
        // files in the working folder, which other tests' processes share.
        const std::string oneFolder = folder + prefix + "one/", manyFolder = folder + prefix + "many/";
        for (const std::string& dir : {oneFolder, manyFolder})
            QDir().mkpath(QString::fromStdString(dir));
        ASSERT_EQ(one.Init(&model, oneFolder.c_str(), 1), 0);
        ASSERT_EQ(many.Init(&model, manyFolder.c_str(), 2), 0);
        ASSERT_EQ(std::string(one.GetFileName()), oneFolder + "#JE00001");
        char buffer[16];
        int length = 0;
        for (CdataNWio* w : {&one, &many}) {
            ASSERT_EQ(w->Write(-1, 6, "before"), 0);
            if (before == "a read") {
                ASSERT_GT(w->Read(0, &length, buffer, sizeof buffer), 0);
            }
            if (before == "a rewrite") {
                ASSERT_EQ(w->Write(0, 3, "BEF"), 0);
            }
        }
    }

    CdataNBase model;  // never initialised: only its flags are read (JE)
    CdataNWio wio;
    std::string folder;
};

}  // namespace

TEST(CdataNWioName, FollowsDirectionAndNumber)
{
    std::string folder = workFolder();
    struct Case { WORD flags; int number; const char* name; } cases[] = {
        {0x0100, 1234, "#EJ01234"}, {0x0000, 12345678, "#JE12345678"}, {0x0500, 7, "#EJ00007"}};
    for (const auto& c : cases) {
        FakePane pane;
        CdataNBase model;
        ASSERT_EQ(model.Init(&pane, c.flags, "/sys/", folder.c_str(), c.number), 0);
        EXPECT_EQ(std::string(model.GetWorkFile()->GetFileName()), folder + c.name);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + c.name)));
    }
    // The model's end deletes its file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "#EJ01234")));
}

TEST_F(WioTest, RecordsFollowOneAnotherWithRoomToGrow)
{
    std::string a(10, 'a'), b(5, 'b');
    EXPECT_EQ(wio.Write(-1, int(a.size()), a.data()), 0);
    EXPECT_EQ(wio.Write(-1, int(b.size()), b.data()), 50);
    EXPECT_EQ(wio.GetEndOffset(), 50 + 45);

    char buffer[64] = {};
    int length = 0;
    EXPECT_EQ(wio.Read(50, &length, buffer, sizeof buffer), 45);
    EXPECT_EQ(std::string(buffer, size_t(length)), b);
    // Appends stay in the stream's buffer until a read moves it; then the
    // file holds both records with their room.
    EXPECT_EQ(QFileInfo(QString::fromStdString(std::string(wio.GetFileName()))).size(), 95);
}

TEST_F(WioTest, RewriteStaysInPlaceWhileItFits)
{
    std::string a(10, 'a');
    ASSERT_EQ(wio.Write(-1, 10, a.data()), 0);
    std::string fits(42, 'f');  // capacity 50 holds 42 data bytes
    EXPECT_EQ(wio.Write(0, 42, fits.data()), 0);
    std::string tooLong(43, 't');
    EXPECT_EQ(wio.Write(0, 43, tooLong.data()), 50);

    std::vector<char> buffer(64);
    int length = 0;
    EXPECT_EQ(wio.Read(0, &length, buffer.data(), 64), 50);
    EXPECT_EQ(std::string(buffer.data(), size_t(length)), fits);
    EXPECT_EQ(wio.Read(50, &length, buffer.data(), 64), 83);
    EXPECT_EQ(std::string(buffer.data(), size_t(length)), tooLong);
}

// Appends go on without a seek only while nothing else moved the stream:
// reads and rewrites in between must not make the next record land on them.
TEST_F(WioTest, AppendsBetweenReadsAndRewritesKeepEveryRecord)
{
    std::vector<std::pair<int, std::string>> records;
    auto append = [&](const std::string& data) {
        const int at = wio.Write(-1, int(data.size()), data.data());
        ASSERT_GE(at, 0);
        records.emplace_back(at, data);
    };
    char buffer[64];
    int length = 0;
    append("first");
    append("second");
    ASSERT_GT(wio.Read(records[0].first, &length, buffer, sizeof buffer), 0);
    append("after a read");
    ASSERT_EQ(wio.Write(records[1].first, 7, "SECOND!"), records[1].first);
    records[1].second = "SECOND!";
    append("after a rewrite");
    append("and one more");
    for (const auto& [at, data] : records) {
        SCOPED_TRACE(data);
        ASSERT_GT(wio.Read(at, &length, buffer, sizeof buffer), 0);
        EXPECT_EQ(std::string(buffer, size_t(length)), data);
    }
}

TEST_F(WioTest, EmptyAndBadWritesAreRefused)
{
    EXPECT_EQ(wio.Write(-1, 0, "x"), -1);  // nothing to store for a row without a record
    EXPECT_EQ(wio.Write(-1, -2, "x"), -1);
    EXPECT_EQ(wio.Write(-1, 3, nullptr), -1);
    EXPECT_EQ(wio.GetEndOffset(), 0);
    EXPECT_EQ(wio.Write(5, 3, "abc"), -2003);  // beyond the end
}

TEST_F(WioTest, OffsetsThatAreNoRecordAreRefused)
{
    std::string a(20, 'a');
    ASSERT_EQ(wio.Write(-1, 20, a.data()), 0);
    ASSERT_EQ(wio.Write(-1, 20, a.data()), 60);
    char buffer[64];
    int length = -5;
    // Inside a record, past the end, or a wild value from a damaged row.
    for (int offset : {4, 30, 61, 120, 1 << 30}) {
        EXPECT_EQ(wio.Read(offset, &length, buffer, sizeof buffer), -2003) << offset;
        EXPECT_NE(wio.Write(offset, 2, "zz"), offset) << offset;
    }
    EXPECT_EQ(wio.Read(60, &length, buffer, sizeof buffer), 60);
    EXPECT_EQ(std::string(buffer, size_t(length)), a);
}

TEST_F(WioTest, ShortBufferAndEmptyRecord)
{
    std::string a(30, 'a');
    ASSERT_EQ(wio.Write(-1, 30, a.data()), 0);
    char small[8] = "keep";
    int length = 0;
    EXPECT_EQ(wio.Read(0, &length, small, sizeof small), -1);
    EXPECT_EQ(length, 30);
    EXPECT_STREQ(small, "keep");

    ASSERT_EQ(wio.Write(0, 0, nullptr), 0);  // rewritten empty in place
    EXPECT_EQ(wio.Read(0, &length, small, sizeof small), 70);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(small, "keep");
}

TEST_F(WioTest, OpenWithoutPathStartsAnEmptyFileOfTheSameName)
{
    ASSERT_EQ(wio.Write(-1, 3, "abc"), 0);
    CString name = wio.GetFileName();
    wio.Close();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(std::string(name))));
    ASSERT_EQ(wio.Open(nullptr), 0);
    EXPECT_EQ(wio.GetFileName(), name);
    EXPECT_EQ(wio.GetEndOffset(), 0);
    int length = 0;
    char buffer[8];
    EXPECT_EQ(wio.Read(0, &length, buffer, sizeof buffer), -2003);
}

namespace {

std::string fileBytes(const CdataNWio& wio)
{
    QFile file(QString::fromStdString(std::string(wio.GetFileName())));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(unreadable)");
}

}  // namespace

// Many records at once give the offsets and the file that writing them one
// by one gives, whatever moved the stream before, and the appends after
// them go on behind them; a record Write refuses ends the run there with
// Write's code.
TEST_F(WioTest, AppendOfManyRecordsIsWriteOfEachInTurn)
{
    struct Case {
        const char* name;
        std::vector<std::string> records;
        int code;
    };
    const std::vector<Case> cases = {
        {"three records", {"one", std::string(100, 'x'), "three"}, 0},
        {"one record", {"alone"}, 0},
        {"an empty record in the middle", {"first", "", "third"}, -1},
    };
    for (const char* before : {"nothing", "a read", "a rewrite"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " after " << before);
            CdataNWio one, many;
            startTwo(one, many, "", before);
            ASSERT_FALSE(HasFatalFailure());
            char buffer[128];
            int length = 0;
            std::string data;
            std::vector<int> lengths;
            std::vector<int> expected;
            int code = 0;
            for (const std::string& r : c.records) {
                data += r;
                lengths.push_back(int(r.size()));
                expected.push_back(one.Write(-1, int(r.size()), r.data()));
                if (expected.back() < 0) {
                    code = expected.back();
                    break;
                }
            }
            std::vector<int> offsets(lengths.size() + 1, 12345);
            EXPECT_EQ(many.Append(data.data(), lengths.data(), int(c.records.size()), offsets.data()), c.code);
            EXPECT_EQ(code, c.code);
            offsets.resize(expected.size());
            EXPECT_EQ(offsets, expected);
            EXPECT_EQ(many.GetEndOffset(), one.GetEndOffset());
            EXPECT_EQ(many.Write(-1, 5, "after"), one.Write(-1, 5, "after"));
            for (CdataNWio* w : {&one, &many})
                ASSERT_GT(w->Read(0, &length, buffer, sizeof buffer), 0);  // the stream reaches the file
            EXPECT_TRUE(fileBytes(many) == fileBytes(one)) << "the work files differ";
        }
    }
}

// Records that lie in several stretches are appended as Append of them
// end to end: the same code, offsets and file, empty stretches anywhere.
TEST_F(WioTest, AppendOfStretchesIsAppendOfTheirRecordsEndToEnd)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> stretches;
        int code;
    };
    const std::vector<Case> cases = {
        {"three stretches", {{"one", "two"}, {std::string(300, 'x')}, {"four", "five", "six"}}, 0},
        {"empty stretches first, between and last", {{}, {"a"}, {}, {}, {"bb", "ccc"}, {}}, 0},
        {"one stretch", {{"alone", "together"}}, 0},
        {"an empty record in the second stretch", {{"first"}, {"", "third"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdataNWio joined, apart;
        startTwo(joined, apart, "stretch-", "nothing");
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::string> blocks;
        std::vector<int> counts, lengths;
        std::string data;
        for (const std::vector<std::string>& stretch : c.stretches) {
            blocks.emplace_back();
            counts.push_back(int(stretch.size()));
            for (const std::string& r : stretch) {
                blocks.back() += r;
                data += r;
                lengths.push_back(int(r.size()));
            }
        }
        std::vector<const char*> pointers;
        for (const std::string& b : blocks)
            pointers.push_back(b.data());
        std::vector<int> expected(lengths.size(), 12345), offsets(lengths.size(), 12345);
        EXPECT_EQ(joined.Append(data.data(), lengths.data(), int(lengths.size()), expected.data()), c.code);
        EXPECT_EQ(apart.AppendStretches(pointers.data(), counts.data(), int(counts.size()), lengths.data(),
                                        offsets.data()),
                  c.code);
        EXPECT_EQ(offsets, expected);
        EXPECT_EQ(apart.GetEndOffset(), joined.GetEndOffset());
        EXPECT_TRUE(fileBytes(apart) == fileBytes(joined)) << "the work files differ";
    }
}

// No records at all write nothing and fail nothing; a stretch of fewer than
// no records is refused before anything is written.
TEST_F(WioTest, AppendOfNoRecordsWritesNothing)
{
    ASSERT_EQ(wio.Write(-1, 6, "before"), 0);
    const std::string bytes = fileBytes(wio);
    const int lengths[1] = {3};
    int offsets[1] = {12345};
    for (int count : {0, -1})
        EXPECT_EQ(wio.Append("one", lengths, count, offsets), 0) << count;
    const char* data[2] = {"one", "two"};
    const int counts[2] = {1, -1};
    EXPECT_EQ(wio.AppendStretches(data, counts, 2, lengths, offsets), -1);
    EXPECT_EQ(offsets[0], 12345);
    EXPECT_TRUE(fileBytes(wio) == bytes) << "the work file changed";
}

// A device that fills up at some byte (a file-size limit stands in for it)
// stops Append at the record where writing each in turn stops, with that
// code, those offsets before it and those bytes in the file, whatever moved
// the stream before and wherever in a record the room runs out. The records
// are appended from stretches of uneven sizes, so that the record-by-record
// road after a short write finds them where they lie.
TEST_F(WioTest, FullDeviceStopsAppendWhereWriteOfEachStops)
{
    std::string data;
    std::vector<int> lengths;
    for (int k = 0; k < 400; ++k) {
        lengths.push_back(100 + (k * 37) % 300);
        data.append(size_t(lengths.back()), char('a' + k % 26));
    }
    const long total = long(data.size()) + 40L * long(lengths.size());
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    int stopped = 0;
    for (const char* before : {"nothing", "a read", "a rewrite"}) {
        // Room ending inside the first record's header, inside records'
        // bytes and slack, at and past the stream's block sizes, near the
        // end, and enough for all.
        for (long room : {60L, 4095L, 4096L, 4100L, 20000L + 3, 65536L, 65536L + 50, 100000L, total - 10, total + 200}) {
            SCOPED_TRACE(testing::Message() << "room " << room << " after " << before);
            CdataNWio one, many;
            startTwo(one, many, "full-", before);
            ASSERT_FALSE(HasFatalFailure());
            char buffer[512];
            int length = 0;
            rlimit limit = saved;
            limit.rlim_cur = rlim_t(room);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            std::vector<int> expected;
            const char* from = data.data();
            for (int len : lengths) {
                expected.push_back(one.Write(-1, len, from));
                from += len;
                if (expected.back() < 0)
                    break;
            }
            std::vector<int> offsets(lengths.size(), 12345);
            std::vector<std::string> stretches;
            std::vector<const char*> pointers;
            std::vector<int> counts;
            for (size_t k = 0, at = 0; k < lengths.size(); ++k) {
                if (stretches.empty() || counts.back() == int(1 + stretches.size() % 7)) {
                    stretches.emplace_back();
                    counts.push_back(0);
                }
                stretches.back().append(data, at, size_t(lengths[k]));
                at += size_t(lengths[k]);
                ++counts.back();
            }
            for (const std::string& stretch : stretches)
                pointers.push_back(stretch.data());
            const int code = many.AppendStretches(pointers.data(), counts.data(), int(counts.size()),
                                                  lengths.data(), offsets.data());
            for (CdataNWio* w : {&one, &many})
                w->Read(0, &length, buffer, sizeof buffer);  // what the stream holds goes for the file
            const std::string oneBytes = fileBytes(one), manyBytes = fileBytes(many);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
            EXPECT_EQ(code, expected.back() < 0 ? expected.back() : 0);
            offsets.resize(expected.size());
            EXPECT_EQ(offsets, expected);
            EXPECT_EQ(many.GetEndOffset(), one.GetEndOffset());
            EXPECT_TRUE(manyBytes == oneBytes) << "the work files differ: " << manyBytes.size() << " and "
                                               << oneBytes.size() << " bytes";
            stopped += expected.back() < 0;
        }
    }
    std::signal(SIGXFSZ, oldSignal);
    // The limits stopped the writes but for the last two rooms: the
    // first of them runs out in the records the stream still holds.
    EXPECT_EQ(stopped, 3 * 8);
}

// Append writes past the stream: the file holds what the stream held before
// and every appended record as soon as Append returns, with no gap between.
TEST_F(WioTest, AppendedRecordsAreInTheFileAtOnce)
{
    ASSERT_EQ(wio.Write(-1, 6, "before"), 0);  // held by the stream
    const std::string data = "onetwothree";
    const int lengths[3] = {3, 3, 5};
    int offsets[3] = {};
    ASSERT_EQ(wio.Append(data.data(), lengths, 3, offsets), 0);
    EXPECT_EQ(std::vector<int>(offsets, offsets + 3), (std::vector<int>{46, 89, 132}));
    const std::string bytes = fileBytes(wio);
    ASSERT_EQ(bytes.size(), size_t(132 + 45));
    EXPECT_EQ(bytes.substr(8, 6), "before");
    EXPECT_EQ(bytes.substr(46 + 8, 3), "one");
    EXPECT_EQ(bytes.substr(132 + 8, 5), "three");
    // And a write after them goes on behind them.
    EXPECT_EQ(wio.Write(-1, 5, "after"), 177);
    char buffer[16] = {};
    int length = 0;
    ASSERT_GT(wio.Read(177, &length, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "after");
}

// A work file filled beside the model's and then taken over: the model's
// file name stays, its records are the staged ones, and no file is left
// under the staged name.
TEST_F(WioTest, TakeOverGivesTheStagedRecordsUnderTheOwnName)
{
    ASSERT_EQ(wio.Write(-1, 3, "old"), 0);
    const std::string own = std::string(wio.GetFileName());
    CdataNWio staged;
    ASSERT_EQ(staged.OpenBeside(wio), 0);
    const std::string stagedName = std::string(staged.GetFileName());
    EXPECT_NE(stagedName, own);
    const int lengths[2] = {5, 4};
    int offsets[2] = {};
    ASSERT_EQ(staged.Append("firstnext", lengths, 2, offsets), 0);

    ASSERT_EQ(wio.TakeOver(staged), 0);
    EXPECT_EQ(std::string(wio.GetFileName()), own);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(stagedName)));
    EXPECT_FALSE(staged.IsOpen());
    EXPECT_EQ(wio.GetEndOffset(), 2 * 40 + 9);
    char buffer[16] = {};
    int length = 0;
    ASSERT_GT(wio.Read(offsets[1], &length, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "next");
    // The file under the own name is the staged one, and takes more records.
    EXPECT_EQ(QFileInfo(QString::fromStdString(own)).size(), 2 * 40 + 9);
    EXPECT_EQ(wio.Write(-1, 3, "new"), 2 * 40 + 9);
    ASSERT_GT(wio.Read(2 * 40 + 9, &length, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "new");

    // Nothing staged: nothing changes.
    CdataNWio closed;
    EXPECT_EQ(wio.TakeOver(closed), -1);
    EXPECT_EQ(wio.GetEndOffset(), 3 * 40 + 12);
}
