// The pair file's rows decoded in ranges on several threads: the same model
// as the row-by-row road for documents of every kind and size, and a fault
// in any range refusing the whole file.
#include "pairFileFixture.h"
#include "client/modules/store/sentListRecords.h"
#include "testFiles.h"

#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

void put32(std::string& s, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

class PairFileRangesTest : public PairFileFixture {
protected:
    // The source text of row i (0-based) of fill: unique, so that the tests
    // find the row in the file's bytes by it.
    static std::string source(int i) { return "Row " + std::to_string(i) + (i % 7 == 3 ? " Kana." : " text."); }

    // A document of n rows with what the file holds: notes, translations,
    // locks, bookmarks, translation information, phrases on either side,
    // line breaks and words that do not follow the text's byte classes.
    void fill(int n)
    {
        static const short srcPhrase[11] = {2, 0x01, 0, 2, 0, 2, 0x10, 4, 5, 4, 5};
        static const short trnPhrase[6] = {1, 0x20, 0, 1, 0, 1};
        for (int i = 0; i < n; ++i) {
            const int row = model->GetRowCount();
            if (i % 9 == 5) {
                ASSERT_GT(model->InsertSentence(row, "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, "", 1, 0, 0), 0);
                continue;
            }
            const std::string src = source(i);
            const std::string trn = i % 3 == 0 ? "" : platform::utf8ToCp932("行の訳") + std::to_string(i);
            WORD flags = trn.empty() ? 0 : WORD(DATAN_ST_TRANSLATED | 0x0100);
            if (i % 2)
                flags |= DATAN_ST_TRLOCK;
            if (i % 5 == 0)
                flags |= DATAN_ST_USERLOCK;
            const std::string note = i % 4 == 0 ? "Note of " + std::to_string(i) : "";
            ASSERT_GT(model->InsertSentence(row, src.c_str(), trn.c_str(), flags, WORD(i % 3), 0, note.c_str(), 1,
                                            i % 6 == 0 ? DWORD(i + 1) : 0, i % 12 == 0 ? 2 : 0),
                      0);
            if (i % 5 == 1) {
                const std::string info = "info of row " + std::to_string(i);
                ASSERT_EQ(model->SetTranslateInfo(row + 1, 0, int(info.size()), info.data(), nullptr, nullptr, 0), 0);
            }
            if (i % 4 == 2) {
                ASSERT_EQ(model->SetPhrases(row + 1, 0, 0, srcPhrase, 0), 0);
            }
            if (i % 8 == 2 && !trn.empty()) {
                ASSERT_EQ(model->SetPhrases(row + 1, 1, 0, trnPhrase, 0), 0);
            }
            if (i % 10 == 8) {
                std::vector<WORD> words(src.size() + 1);
                for (size_t k = 0; k < src.size(); ++k)
                    words[k] = WORD(0x0800 | (k % 5));
                words.back() = DATAN_AT_TERMINATOR;
                ASSERT_EQ(model->SetAttrs(row + 1, 0, words.data(), 0, 0), 0);
            }
        }
        model->CommitCurrent();
    }

    // The file of fill(n), with a half-width kana in each "Kana" row (the
    // editor would never store one) and a NUL inside one source text.
    std::string document(int n, const char* name)
    {
        fill(n);
        const std::string file = path(name);
        EXPECT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1), 0);
        std::string bytes = rawBytes(file);
        for (size_t at = 0; (at = bytes.find(" Kana.", at)) != std::string::npos; ++at)
            bytes[at + 1] = char(0xB1);
        if (const size_t at = bytes.find(source(6) + '\0'); at != std::string::npos)
            bytes[at + 5] = '\0';
        writeRaw(file, bytes);
        return bytes;
    }

    // A fresh model that holds one sentence, then the file read into it as
    // threads and rowsPerRange direct; the read's result.
    int read(const std::string& file, int threads, int rowsPerRange)
    {
        make(0);
        EXPECT_GT(model->InsertSentence(0, "Keep.", "", 0, 0, 0, "Keep.", 1, 0, 0), 0);
        param->m_nTMSrchNear = 1;
        CdataNPairFile reader(owner.get());
        reader.SetReadRanges(threads, rowsPerRange);
        return reader.ReadPairFile(file.c_str());
    }

    // The file read as threads and rowsPerRange direct gives the model, the
    // messages and the saved file the row-by-row road gives.
    void expectRowByRowModel(const std::string& file, int threads, int rowsPerRange)
    {
        CmsgApi::ClearRecorded();
        const int want = read(file, 1, 0);
        ASSERT_GT(want, 0);
        const std::vector<DmsgRecord> messages = CmsgApi::Recorded();
        std::unique_ptr<CdataNBase> rowByRow = std::move(model);
        ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("row-by-row.edh").c_str(), 1), 0);

        CmsgApi::ClearRecorded();
        EXPECT_EQ(read(file, threads, rowsPerRange), want);
        ASSERT_EQ(CmsgApi::Recorded().size(), messages.size());
        for (size_t k = 0; k < messages.size(); ++k) {
            EXPECT_EQ(CmsgApi::Recorded()[k].number, messages[k].number) << k;
            EXPECT_STREQ(CmsgApi::Recorded()[k].text.GetString(), messages[k].text.GetString()) << k;
        }
        expectSameRows(*rowByRow->GetList(), *model->GetList());
        for (int r = 1; r <= model->GetRowCount(); ++r) {
            std::vector<char> got(DATAN_PAIR_BLOCK_MAX), expected(DATAN_PAIR_BLOCK_MAX);
            int gotLength = 0, expectedLength = 0;
            model->GetTranslateInfo(r, 0, &gotLength, got.data(), int(got.size()), nullptr, nullptr);
            rowByRow->GetTranslateInfo(r, 0, &expectedLength, expected.data(), int(expected.size()), nullptr,
                                       nullptr);
            ASSERT_EQ(std::string(got.data(), size_t(gotLength)), std::string(expected.data(), size_t(expectedLength)))
                << r;
            ASSERT_EQ(model->GetBookmarkMask(r, 0), rowByRow->GetBookmarkMask(r, 0)) << r;
        }
        EXPECT_EQ(model->IsModified(), rowByRow->IsModified());
        ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("ranges.edh").c_str(), 1), 0);
        EXPECT_TRUE(rawBytes(path("ranges.edh")) == rawBytes(path("row-by-row.edh"))) << "the saved files differ";
    }

    // Where row i of fill starts in its file: a row without a note, so its
    // record lies just before its source text.
    static size_t recordOf(const std::string& bytes, int i)
    {
        const size_t at = bytes.find(source(i) + '\0');
        return at == std::string::npos ? at : at - 24;
    }
};

TEST_F(PairFileRangesTest, RangesGiveTheRowByRowModelForEverySizeAndRange)
{
    struct Case {
        int rows, threads, rowsPerRange;
    };
    std::vector<Case> cases;
    for (int rows : {1, 2, 3, 8, 9, 15, 16, 17, 130})
        for (auto [threads, rowsPerRange] : {std::pair{2, 1}, {3, 2}, {4, 8}, {8, 16}, {2, 1000}})
            cases.push_back({rows, threads, rowsPerRange});
    // The default: a document this large is decoded on the machine's cores.
    cases.push_back({5000, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.threads << " threads, " << c.rowsPerRange
                                        << " a range");
        make(0);
        const std::string file = path("doc.edh");
        document(c.rows, "doc.edh");
        expectRowByRowModel(file, c.threads, c.rowsPerRange);
        if (HasFailure())
            break;
    }
}

// Texts that fill their stored bytes without a NUL, on either side: the file
// holds no word for their terminator, which reads as 0 on every road.
TEST_F(PairFileRangesTest, TextsWithoutTheirNulGiveTheRowByRowModel)
{
    std::string bytes = document(40, "full.edh");
    auto unterminate = [&](const std::string& text) {
        const size_t at = bytes.find(text + '\0');
        ASSERT_NE(at, std::string::npos) << text;
        bytes[at + text.size()] = '!';
    };
    for (int row : {1, 13, 22, 37})
        unterminate(source(row));
    for (int row : {2, 13, 29})
        unterminate(platform::utf8ToCp932("行の訳") + std::to_string(row));
    const std::string file = path("full.edh");
    writeRaw(file, bytes);
    for (auto [threads, rowsPerRange] : {std::pair{2, 1}, {3, 4}, {4, 16}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, " << rowsPerRange << " a range");
        expectRowByRowModel(file, threads, rowsPerRange);
        if (HasFailure())
            break;
    }
}

// Translation information of zero bytes reads as empty rows from anywhere
// inside it (a record of 24 zero bytes judges well), so that the threads
// that look for rows from a place inside the file find such rows: the
// file's rows stay the row-by-row road's, with information that spans
// many of the places looked from, or lies between them.
TEST_F(PairFileRangesTest, RowsThatOnlySeemToStartInsideARowAreNotTaken)
{
    struct Case {
        int rows, threads, rowsPerRange;
    };
    std::vector<Case> cases;
    for (auto [threads, rowsPerRange] : {std::pair{2, 1}, {4, 3}, {8, 8}, {3, 40}})
        cases.push_back({60, threads, rowsPerRange});
    cases.push_back({4200, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.threads << " threads, " << c.rowsPerRange
                                        << " a range");
        make(0);
        fill(c.rows);
        for (int row = 3; row <= model->GetRowCount(); row += 7) {
            const std::string zeros(row == 10 ? 60000 : 500 + 97 * (row % 11), '\0');
            ASSERT_EQ(model->SetTranslateInfo(row, 0, int(zeros.size()), zeros.data(), nullptr, nullptr, 0), 0);
        }
        model->CommitCurrent();
        const std::string file = path("zeros.edh");
        ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1), 0);
        expectRowByRowModel(file, c.threads, c.rowsPerRange);
        if (HasFailure())
            break;
    }
}

// Ranges of 8 rows: the faults lie in the first range, a middle one, the
// last one and the last row; each refuses the file with the row-by-row
// road's code and leaves the model and the parameters as they were.
TEST_F(PairFileRangesTest, FaultInAnyRangeRefusesTheWholeFile)
{
    const std::string good = document(40, "good.edh");
    struct Fault {
        const char* name;
        std::function<void(std::string&, size_t)> damage;
        int code;
    };
    const std::vector<Fault> faults = {
        {"information longer than its buffer", [](std::string& f, size_t rec) { put32(f, rec + 16, 64001); },
         DATAN_ERR_PAIR_FORMAT},
        {"33 phrases", [](std::string& f, size_t rec) { f[rec + 20] = 33; }, DATAN_ERR_PAIR_FORMAT},
        {"text longer than the file", [](std::string& f, size_t rec) { put32(f, rec + 8, 10000000); },
         DATAN_ERR_WIO_READ},
        {"file cut inside the row", [](std::string& f, size_t rec) { f.resize(rec + 30); }, DATAN_ERR_WIO_READ},
    };
    for (int row : {1, 18, 33, 39}) {
        const size_t rec = recordOf(good, row);
        ASSERT_NE(rec, std::string::npos) << row;
        for (const Fault& fault : faults) {
            SCOPED_TRACE(testing::Message() << fault.name << " in row " << row);
            std::string bytes = good;
            fault.damage(bytes, rec);
            const std::string file = path("bad.edh");
            writeRaw(file, bytes);
            EXPECT_EQ(read(file, 1, 0), fault.code);
            for (int threads : {2, 4}) {
                CmsgApi::ClearRecorded();
                EXPECT_EQ(read(file, threads, 8), fault.code);
                EXPECT_EQ(model->GetRowCount(), 1);
                EXPECT_STREQ(model->GetText(1, 0, 0), "Keep.");
                EXPECT_EQ(param->m_nTMSrchNear, 1);
                ASSERT_FALSE(CmsgApi::Recorded().empty());
                EXPECT_EQ(CmsgApi::Recorded().back().style, 8706);
            }
        }
    }
}

// A file larger than the bytes read before the rows are walked, so that the
// rest comes in stretches, cut at places where fewer bytes are left than a
// row's record, inside a text, and just at a row's start: each read ends with
// the row-by-row road's code instead of waiting for bytes that never come.
TEST_F(PairFileRangesTest, FileCutInItsLastStretchIsRefusedAsTheRowByRowRoadRefusesIt)
{
    const std::string good = document(3000, "good.edh");
    ASSERT_GT(good.size(), size_t(256) << 10);
    const size_t late = recordOf(good, 2990), later = recordOf(good, 2995);
    ASSERT_NE(late, std::string::npos);
    ASSERT_NE(later, std::string::npos);
    for (size_t cut : {late + 10, late + 30, later}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << good.size());
        const std::string file = path("cut.edh");
        writeRaw(file, good.substr(0, cut));
        const int want = read(file, 1, 0);
        EXPECT_LT(want, 0);
        for (int threads : {2, 4}) {
            EXPECT_EQ(read(file, threads, 8), want) << threads;
            EXPECT_EQ(model->GetRowCount(), 1);
            EXPECT_STREQ(model->GetText(1, 0, 0), "Keep.");
        }
    }
}

// The file being read, cut to its first g_cutAt bytes when the first
// progress message comes: the rows and the trailer were read by then.
std::string g_cutWhileRead;
size_t g_cutAt = 0;
void cutAtFirstProgress(HWND, const char*)
{
    if (!g_cutWhileRead.empty() && ::truncate(g_cutWhileRead.c_str(), off_t(g_cutAt)) == 0)
        g_cutWhileRead.clear();
}

// A file cut once its bytes were read opens whole from what was read, rows
// and trailer alike, on 2 and 4 threads: what opens is one read of the file,
// never rows of one version with the trailer of another. (A file that is
// short when its bytes are read is a short read: the tests above.)
TEST_F(PairFileRangesTest, FileCutAfterItsBytesWereReadOpensWholeFromWhatWasRead)
{
    const std::string good = document(2999, "good.edh");
    ASSERT_GT(good.size(), size_t(60000));
    const size_t last = recordOf(good, 2998);
    ASSERT_NE(last, std::string::npos);
    const std::string file = path("cutting.edh");
    writeRaw(file, good);
    const int want = read(file, 1, 0);
    ASSERT_EQ(want, 2999);
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("whole.edh").c_str(), 1), 0);
    const std::string whole = rawBytes(path("whole.edh"));
    for (size_t at : {size_t(20000), last + 30, good.size() - 2}) {
        for (int threads : {2, 4}) {
            SCOPED_TRACE(testing::Message() << "cut at " << at << ", threads " << threads);
            writeRaw(file, good);
            g_cutWhileRead = platform::toOsPath(file);
            g_cutAt = at;
            CmsgApi::SetStatusHook(cutAtFirstProgress);
            const int rc = read(file, threads, 8);
            CmsgApi::SetStatusHook(nullptr);
            EXPECT_TRUE(g_cutWhileRead.empty());
            EXPECT_EQ(rc, want);
            ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("after.edh").c_str(), 1), 0);
            EXPECT_TRUE(rawBytes(path("after.edh")) == whole) << "the saved files differ";
        }
    }
}

// A work file that cannot take the rows' translation information refuses
// the file on either road before the model is touched, and leaves no file
// beside the model's.
TEST_F(PairFileRangesTest, WorkFileThatCannotTakeTheInformationRefusesTheFileAndKeepsTheModel)
{
    const std::string file = path("info.edh");
    const std::string good = document(3000, "info.edh");
    ASSERT_GT(good.size(), size_t(60000));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        rlimit limit = saved;
        limit.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const int rc = read(file, threads, threads > 1 ? 8 : 0);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_LT(rc, 0) << rc;
        EXPECT_EQ(model->GetRowCount(), 1);
        EXPECT_STREQ(model->GetText(1, 0, 0), "Keep.");
        const std::string beside = platform::toOsPath(std::string(model->GetWorkFile()->GetFileName()) + "~");
        EXPECT_NE(::access(beside.c_str(), F_OK), 0) << beside;
        // The same file reads whole once the work file has room.
        EXPECT_EQ(read(file, threads, threads > 1 ? 8 : 0), 3000);
    }
    std::signal(SIGXFSZ, oldSignal);
}

}  // namespace
