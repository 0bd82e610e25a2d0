// The native pair file: its bytes for a small document, a round trip of a
// large one, refusal of short and damaged files without touching the model,
// and saves that never damage the earlier file.
#include "pairFileFixture.h"
#include "testFiles.h"

#include "platform/codepage.h"

#include <QDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Little-endian fields, as the file holds them.
struct Bytes {
    // The builder methods append to this string and return the object itself, so a record reads as
    // one chain in file order; its size at any point is the offset of the next field.
    std::string s;
    // Low byte first: 0x0123 becomes the bytes 23 01. Bits above the sixteenth are dropped.
    Bytes& u16(int v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); return *this; }
    Bytes& i32(int32_t v)
    {
        // The value is shifted as unsigned, so that a negative number gives its two's complement
        // bytes.
        for (int i = 0; i < 4; ++i)
            s += char((uint32_t(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& raw(const std::string& b) { s += b; return *this; }
    Bytes& zeros(size_t n) { s.append(n, '\0'); return *this; }
    // A block is a 32-bit byte count followed by that many bytes: "DEFW" becomes 04 00 00 00 and
    // the four letters.
    Bytes& block(const std::string& b) { i32(int32_t(b.size())); return raw(b); }
};

// Overwrites four bytes in place, low byte first, so the file keeps its size and every later
// offset stays valid. The string must already reach at + 4.
void put32(std::string& s, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

// fillTwoRows and twoRowGolden describe the same document, once through the model and once as
// bytes: a change to one needs the same change in the other, and in the offsets below when a
// length changes.
class PairFileTest : public PairFileFixture {
protected:
    // A block produced by one of the parameters' writers.
    static std::string produced(const std::function<void(BYTE*, int*)>& write)
    {
        // The writer gets a buffer of the largest block size and reports through length how much
        // of it counts; the rest is cut off.
        std::vector<BYTE> buffer(DATAN_PAIR_BLOCK_MAX);
        int length = 0;
        write(buffer.data(), &length);
        return std::string(reinterpret_cast<char*>(buffer.data()), size_t(length));
    }

    // Two rows: a line break and a machine-translated, locked, bookmarked
    // sentence with attributes, translation info and a phrase; imported from
    // HTML with its catalog.
    void fillTwoRows()
    {
        // Six bytes in code page 932, two for each character, so the stored text takes 7 bytes
        // with its NUL and needs 7 attribute words.
        const std::string trn = platform::utf8ToCp932("やあ。");
        ASSERT_GT(model->InsertSentence(0, "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, "", 1, 0, 0), 0);
        // The last two arguments are the low and high halves of the 64-bit bookmark mask: 5 and 0
        // here, which the golden file's last two fields repeat.
        ASSERT_GT(model->InsertSentence(1, "Hi.", trn.c_str(), 0x0103, 2, 0, "Hi.", 1, 5, 0), 0);
        const WORD lineAttrs[2] = {0x4800, 0x5800};
        ASSERT_EQ(model->SetAttrs(1, 0, lineAttrs, 0, 0), 0);
        ASSERT_EQ(model->SetAttrs(1, 1, lineAttrs, 0, 0), 0);
        // One word for each byte of the text and one more for its NUL: 3 + 1 for the source, 6 + 1
        // for the translation.
        const WORD srcAttrs[4] = {0x0801, 0x0801, 0x0801, 0x5800};
        const WORD trnAttrs[7] = {0x1802, 0x2802, 0x1802, 0x2802, 0x1802, 0x2802, 0x5800};
        ASSERT_EQ(model->SetAttrs(2, 0, srcAttrs, 0, 0), 0);
        ASSERT_EQ(model->SetAttrs(2, 1, trnAttrs, 0, 0), 0);
        ASSERT_EQ(model->SetTranslateInfo(2, 0, 4, "ABCD", nullptr, nullptr, 0), 0);
        // A phrase list is a count followed by five shorts for each phrase, so one phrase takes 6
        // shorts.
        const short phrases[6] = {1, 0x01, 0, 1, 0, 1};
        ASSERT_EQ(model->SetPhrases(2, 0, 0, phrases, 0), 0);
        model->SetImportMode(DATAN_IMPORT_SGML);
        model->SetOriginalExt(".html");
        model->GetIo()->ReadCatalog("C:\\cat\\html.cat");
        model->SetBookmarkCategoryString("Red\n255,0,0\nBlue\n0,0,255\n");
        ASSERT_EQ(model->SetBookmarkCategory(1), 1);
        model->CommitCurrent();
        // The test expects this first new id to be 100: the golden file writes 100 in its QDID
        // block, and the read looks the path up by it.
        owner->ids.Map(owner->ids.NewID(), "C:\\dic\\user.udc");
    }

    // The file fillTwoRows must give, field by field.
    std::string twoRowGolden()
    {
        // The header is 40 bytes: two 16-bit fields, two names padded with zeros to 16 bytes each,
        // and the row count.
        Bytes b;
        b.u16(1).u16(0x0100).raw(".html").zeros(11).raw("dizudi").zeros(10).i32(2);
        b.block(std::string("C:\\cat\\html.cat") + '\0');
        b.i32(119);
        for (int i = 0; i < 119; ++i)
            b.u16(i * 3);
        b.block(Bytes().raw("QDID").i32(1).i32(100).raw(std::string("C:\\dic\\user.udc") + '\0').s);
        // This block and the next come from the parameters' own writers, so the golden file fixes
        // their place and length prefix but not what is inside them.
        b.block(produced([&](BYTE* p, int* n) { param->WriteModeBlock(p, n); }));
        b.block(produced([&](BYTE* p, int* n) { param->SaveDict(p, n); }));
        // Taken before row 1 is appended: row 1 is a 24-byte record, then for either side 2 bytes
        // of text and 4 bytes of words, 36 bytes in all, and row 2 starts after them.
        m_row2 = b.s.size() + 24 + 2 + 4 + 2 + 4;
        // Row 1: kind, status, note, source, translation, info, phrase counts.
        b.u16(0).u16(0x0008).i32(0).i32(2).i32(2).i32(0).u16(0).u16(0);
        // The explicit length 2 takes in the literal's NUL, which the stored text length counts.
        b.raw(std::string("\n", 2)).u16(0x4800).u16(0x5800);
        b.raw(std::string("\n", 2)).u16(0x4800).u16(0x5800);
        // The status is the row's flags 0x0103 with 0x0020 added because the row has a bookmark;
        // reading gives 0x0103 back. The note counts 3 bytes, without a NUL, while source and
        // translation count theirs: 4 and 7.
        b.u16(2).u16(0x0123).i32(3).i32(4).i32(7).i32(4).u16(1).u16(0);
        b.raw("Hi.");
        b.raw(std::string("Hi.", 4)).u16(0x0801).u16(0x0801).u16(0x0801).u16(0x5800);
        b.raw(platform::utf8ToCp932("やあ。") + '\0');
        for (WORD w : {0x1802, 0x2802, 0x1802, 0x2802, 0x1802, 0x2802, 0x5800})
            b.u16(w);
        b.raw("ABCD");
        b.u16(1).u16(0x01).u16(0).u16(1).u16(0).u16(1);
        // Everything from here on follows the last row. A file may end at this point and still
        // open, which another test uses.
        m_trailer = b.s.size();
        b.block(produced([&](BYTE* p, int* n) { m_app->WriteSetupBlock(0, p, n); }));
        b.block(produced([&](BYTE* p, int* n) { param->WriteTMBlock(p, n); }));
        b.block(produced([&](BYTE* p, int* n) { param->WriteSpellBlock(p, n); }));
        b.block("DEFW");
        b.i32(1);
        b.block("Red\n255,0,0\nBlue\n0,0,255\n");
        // One bookmarked row: the count, the row number counted from 1, then the mask's low and
        // high halves. These 16 bytes end the file, and the bookmark tests find the count by going
        // back 16 from the end.
        b.i32(1).i32(2).i32(5).i32(0);
        return b.s;
    }

    // Offsets in the golden file (set by twoRowGolden).
    size_t m_row2 = 0;  // row 2's record
    // Zero until twoRowGolden has run, so a test must build the golden file before it uses this or
    // m_row2.
    size_t m_trailer = 0;
    // Each names the place of a length or count field. The catalog's 4-byte length at 40 and its
    // 16 bytes, NUL included, put the palette count at 60; 4 bytes and 119 words of 2 bytes put
    // the dictionary ids at 302. Another catalog path in fillTwoRows would move the last two.
    static constexpr size_t CATALOG = 40, PALETTE = 40 + 4 + 16, DICT_IDS = PALETTE + 4 + 238;
};

TEST_F(PairFileTest, TwoRowDocumentIsWrittenByteForByte)
{
    fillTwoRows();
    const std::string file = path("two.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 0), 0);
    const std::string golden = twoRowGolden();
    EXPECT_EQ(rawBytes(file), golden);
    // The read below takes the hand-built bytes, not the file just written, so a writer and a
    // reader that share one mistake cannot agree their way past the test.
    writeRaw(path("two-golden.edh"), golden);

    make(0);
    ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("two-golden.edh").c_str()), 2);
    EXPECT_EQ(model->GetRowCount(), 2);
    EXPECT_EQ(model->GetFlags(2, 0), 0x0103);
    EXPECT_EQ(model->GetKind(2, 0), 2);
    EXPECT_EQ(model->GetBookmarkMask(2, 0), 5u);
    EXPECT_EQ(model->GetBookmarkCategory(), 1u);
    EXPECT_STREQ(model->GetIo()->GetOriginalExt(), ".html");
    EXPECT_STREQ(model->GetIo()->GetCatalogPath(), "C:\\cat\\html.cat");
    EXPECT_EQ(model->GetIo()->GetImportMode(), DATAN_IMPORT_SGML);
    EXPECT_EQ(owner->ids.GetPath(100).str(), "C:\\dic\\user.udc");
    EXPECT_EQ(owner->defwords, "DEFW");
    // Saving what was read must give the golden bytes again, which also covers fields not asked
    // for above, such as attribute words, palette and parameter blocks. The second argument is 0
    // in the first save and 1 here, with the same bytes expected.
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("again.edh").c_str(), 1), 0);
    EXPECT_EQ(rawBytes(path("again.edh")), golden);
}

TEST_F(PairFileTest, LargeDocumentRoundTripsEveryField)
{
    // A fixed seed, so every run makes the same masks and a failure can be repeated.
    std::mt19937 random(7);
    const short phrase[11] = {2, 0x01, 0, 3, 0, 3, 0x10, 5, 9, 6, 8};
    for (int i = 1; i <= 10000; ++i) {
        // The count before the insert is where the new row goes; once it is in, its own number,
        // counted from 1, is row + 1.
        const int row = model->GetRowCount();
        if (i % 7 == 0) {
            ASSERT_GT(model->InsertSentence(row, "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, "", 1, 0, 0), 0);
            continue;
        }
        const std::string src = "Sentence number " + std::to_string(i) + ".";
        const std::string trn = i % 3 ? platform::utf8ToCp932("文番号") + std::to_string(i) : "";
        WORD flags = trn.empty() ? 0 : WORD(DATAN_ST_TRANSLATED | (i % 2 ? DATAN_ST_TRLOCK : 0) | 0x0100);
        if (i % 11 == 0)
            flags |= DATAN_ST_USERLOCK;
        // The periods overlap to mix the features. Row 26, for instance, has kind 2, a translation
        // without a lock, and a mask with an odd random low half and 3 in the high half. The | 1
        // keeps a chosen low half from being zero, which would leave the row without a bookmark.
        ASSERT_GT(model->InsertSentence(row, src.c_str(), trn.c_str(), flags, WORD(i % 4), 0, src.c_str(), 1,
                                        i % 13 == 0 ? uint32_t(random()) | 1 : 0, i % 26 == 0 ? 3 : 0),
                  0);
        if (i % 5 == 0) {
            const std::string info = "info" + std::to_string(i);
            ASSERT_EQ(model->SetTranslateInfo(row + 1, 0, int(info.size()), info.data(), nullptr, nullptr, 0), 0);
        }
        if (i % 4 == 0) {
            ASSERT_EQ(model->SetPhrases(row + 1, 0, 0, phrase, 0), 0);
        }
    }
    model->CommitCurrent();
    const std::string first = path("big.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(first.c_str(), 1), 0);

    // The model gives up the document before make(0) sets up a new one; keep owns it to the end of
    // the test, and original is the plain pointer used for comparing.
    CdataNBase* original = model.release();
    std::unique_ptr<CdataNBase> keep(original);
    make(0);
    ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(first.c_str()), original->GetRowCount());
    ASSERT_EQ(model->GetRowCount(), original->GetRowCount());
    EXPECT_EQ(model->GetSentenceCount(), original->GetSentenceCount());
    for (int r = 1; r <= original->GetRowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(model->GetFlags(r, 0), original->GetFlags(r, 0));
        EXPECT_EQ(model->GetKind(r, 0), original->GetKind(r, 0));
        EXPECT_EQ(model->GetBookmarkMask(r, 0), original->GetBookmarkMask(r, 0));
        EXPECT_STREQ(model->GetNote(r, 0), original->GetNote(r, 0));
        for (int side = 0; side < 2; ++side) {
            EXPECT_STREQ(model->GetText(r, side, 0), original->GetText(r, side, 0));
            const short* a = model->GetPhrases(r, side, 0);
            const short* b = original->GetPhrases(r, side, 0);
            ASSERT_TRUE(a && b);
            // The number of shorts to compare follows from the count in front: 11 for two phrases,
            // 1 for a row without phrases. The pointers must therefore be checked first.
            EXPECT_EQ(std::vector<short>(a, a + 1 + 5 * a[0]), std::vector<short>(b, b + 1 + 5 * b[0]));
        }
        char got[64] = {}, want[64] = {};
        int gotLength = 0, wantLength = 0;
        model->GetTranslateInfo(r, 0, &gotLength, got, sizeof got, nullptr, nullptr);
        original->GetTranslateInfo(r, 0, &wantLength, want, sizeof want, nullptr, nullptr);
        ASSERT_EQ(gotLength, wantLength);
        EXPECT_EQ(std::string(got, size_t(gotLength)), std::string(want, size_t(wantLength)));
        // Stops at the first row that differs, as one shifted field could otherwise report
        // thousands of rows.
        if (::testing::Test::HasFailure())
            break;
    }
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("big2.edh").c_str(), 1), 0);
    // The byte comparison covers what the loop leaves out, such as the attribute words.
    EXPECT_EQ(rawBytes(path("big2.edh")), rawBytes(first));
}

// A file image of many megabytes, whose translation information outgrows
// the room first made for the texts: every row and every byte come back.
TEST_F(PairFileTest, ImageOfManyMegabytesRoundTripsByteForByte)
{
    for (int i = 0; i < 6000; ++i) {
        // With a 2-byte word for each text byte, a text costs three times its length. The first
        // row takes 24 + 3 * 417 + 3 * 402 + 1000 = 3481 bytes, so 6000 rows come well above the
        // 12 MiB checked below.
        const std::string src = "Long sentence " + std::to_string(i) + std::string(400, char('a' + i % 26)) + ".";
        const std::string trn = std::string(400, char('A' + i % 26)) + std::to_string(i);
        ASSERT_GT(model->InsertSentence(model->GetRowCount(), src.c_str(), trn.c_str(), DATAN_ST_TRANSLATED, 0, 0,
                                        "", 1, 0, 0),
                  0);
        const std::string info(1000 + i % 300, char('0' + i % 10));
        ASSERT_EQ(model->SetTranslateInfo(i + 1, 0, int(info.size()), info.data(), nullptr, nullptr, 0), 0);
    }
    model->CommitCurrent();
    const std::string first = path("huge.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(first.c_str(), 1), 0);
    const std::string bytes = rawBytes(first);
    EXPECT_GT(bytes.size(), size_t(12) << 20);

    std::unique_ptr<CdataNBase> original = std::move(model);
    make(0);
    ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(first.c_str()), 6000);
    // First, middle and last row show where a fault lies; the byte comparison at the end covers
    // the rest.
    for (int r : {1, 2999, 6000}) {
        SCOPED_TRACE(r);
        EXPECT_STREQ(model->GetText(r, 0, 0), original->GetText(r, 0, 0));
        EXPECT_STREQ(model->GetText(r, 1, 0), original->GetText(r, 1, 0));
        std::vector<char> got(2000), want(2000);
        int gotLength = 0, wantLength = 0;
        model->GetTranslateInfo(r, 0, &gotLength, got.data(), int(got.size()), nullptr, nullptr);
        original->GetTranslateInfo(r, 0, &wantLength, want.data(), int(want.size()), nullptr, nullptr);
        EXPECT_EQ(std::string(got.data(), size_t(gotLength)), std::string(want.data(), size_t(wantLength)));
    }
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("huge2.edh").c_str(), 1), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print both images, many megabytes
    // each.
    EXPECT_TRUE(rawBytes(path("huge2.edh")) == bytes) << "the saved files differ";
}

// A good document is in the model; a damaged file must leave it as it was.
TEST_F(PairFileTest, DamagedFilesAreRefusedWithTheirCodeAndLeaveTheModel)
{
    fillTwoRows();
    const std::string golden = twoRowGolden();
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int code;
    };
    // This is 36 bytes before m_row2, the start of row 1's record. Within a record the source
    // length is at 8, the information length at 16 and the source phrase count at 20, which are
    // the offsets the cases add.
    const size_t row2 = m_row2 - (24 + 2 + 4 + 2 + 4);
    // Each case changes one thing in a fresh copy of the golden bytes. Overwriting byte 0 turns
    // version 1 into 2, DICT_IDS + 4 is the Q of QDID just after the block's length, and the
    // palette case claims 120 entries where the file has 119.
    const std::vector<Case> cases = {
        {"header cut short", [](std::string& f) { f.resize(20); }, DATAN_ERR_WIO_READ},
        {"cut inside the second row", [&](std::string& f) { f.resize(row2 + 30); }, DATAN_ERR_WIO_READ},
        {"version 2", [](std::string& f) { f[0] = 2; }, DATAN_ERR_PAIR_VERSION},
        {"dictionary ids refused", [](std::string& f) { f[DICT_IDS + 4] = 'X'; }, DATAN_ERR_PAIR_FORMAT},
        {"dictionary-id block beyond memory", [](std::string& f) { put32(f, DICT_IDS, 0x7FFFFFFF); },
         DATAN_ERR_MEMORY},
        {"catalog longer than its buffer", [](std::string& f) { put32(f, CATALOG, 261); }, DATAN_ERR_PAIR_FORMAT},
        {"palette longer than its table", [](std::string& f) { put32(f, PALETTE, 120); }, DATAN_ERR_PAIR_FORMAT},
        {"information longer than its buffer", [&](std::string& f) { put32(f, row2 + 16, 64001); },
         DATAN_ERR_PAIR_FORMAT},
        {"33 phrases", [&](std::string& f) { f[row2 + 20] = 33; }, DATAN_ERR_PAIR_FORMAT},
        {"text longer than the file", [&](std::string& f) { put32(f, row2 + 8, 100000); }, DATAN_ERR_WIO_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = golden;
        c.damage(bytes);
        writeRaw(path("bad.edh"), bytes);
        make(0);
        // The model gets one known row, an id and a parameter value before the read. Ids and
        // parameter blocks stand before the rows in the file, so a fault in a row lies behind data
        // that must not have been applied.
        ASSERT_GT(model->InsertSentence(0, "Keep.", "", 0, 0, 0, "Keep.", 1, 0, 0), 0);
        owner->ids.Map(owner->ids.NewID(), "C:\\keep.udc");
        const int before = param->m_nTMSrchNear = 1;
        EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("bad.edh").c_str()), c.code);
        EXPECT_EQ(model->GetRowCount(), 1);
        EXPECT_STREQ(model->GetText(1, 0, 0), "Keep.");
        EXPECT_EQ(param->m_nTMSrchNear, before);
        EXPECT_EQ(owner->ids.GetPath(100).str(), "C:\\keep.udc");
        ASSERT_FALSE(CmsgApi::Recorded().empty());
        EXPECT_EQ(CmsgApi::Recorded().back().style, 8706);
    }
}

// The reader takes the file in chunks: a row far longer than a chunk is read
// whole, and the same file cut inside that row is refused.
TEST_F(PairFileTest, RowLongerThanTheReadChunkLoadsWholeAndItsCutIsRefused)
{
    std::string longText;
    // Grows to at least 400000 bytes. The same text is the row's note as well, so both a long note
    // and a long source are read back.
    while (longText.size() < 400000)
        longText += "word" + std::to_string(longText.size() % 97) + " ";
    longText += ".";
    ASSERT_GT(model->InsertSentence(0, "First.", "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(1, longText.c_str(), "", 0, 0, 0, longText.c_str(), 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(2, "Last.", "", 0, 0, 0, "", 1, 0, 0), 0);
    model->CommitCurrent();
    const std::string file = path("long.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1), 0);

    make(0);
    ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(file.c_str()), 3);
    EXPECT_EQ(model->GetText(2, 0, 0), longText);
    EXPECT_EQ(model->GetNote(2, 0), longText);
    EXPECT_STREQ(model->GetText(3, 0, 0), "Last.");

    std::string cut = rawBytes(file);
    // Row 3 has no note, so its 24-byte record stands directly before "Last."; 100 bytes back
    // therefore lies inside row 2, and the cut loses the end of the long row.
    cut.resize(cut.find("Last.") - 100);
    writeRaw(path("longcut.edh"), cut);
    make(0);
    ASSERT_GT(model->InsertSentence(0, "Keep.", "", 0, 0, 0, "Keep.", 1, 0, 0), 0);
    EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("longcut.edh").c_str()), DATAN_ERR_WIO_READ);
    EXPECT_EQ(model->GetRowCount(), 1);
    EXPECT_STREQ(model->GetText(1, 0, 0), "Keep.");
}

TEST_F(PairFileTest, FileEndingAfterTheRowsLoadsEveryRowAndClearsTheStyleName)
{
    fillTwoRows();
    std::string golden = twoRowGolden();
    // The rows are complete and the whole trailer is gone: this counts as a short but valid file,
    // unlike a cut inside a row.
    golden.resize(m_trailer);
    writeRaw(path("short.edh"), golden);
    // Set so that the read has something to clear; with the name empty from the start the check
    // below would prove nothing.
    m_app->SetStyleName(0, "Style");
    make(0);
    EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("short.edh").c_str()), 2);
    EXPECT_EQ(model->GetRowCount(), 2);
    EXPECT_EQ(model->GetBookmarkMask(2, 0), 1u);  // the provisional mask of 0x0020
    EXPECT_TRUE(m_app->GetStyleName(0).IsEmpty());
    EXPECT_EQ(owner->defwords, "DEFW");  // untouched: no defined words were read
}

TEST_F(PairFileTest, MissingFileGives2000)
{
    EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("none.edh").c_str()), DATAN_ERR_WIO_OPEN);
    EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(""), DATAN_ERR_WIO_OPEN);
    // One message for each of the two reads, and no other.
    EXPECT_EQ(shown(), std::vector<int>({DATAN_MSG_PAIR_OPEN_FAILED, DATAN_MSG_PAIR_OPEN_FAILED}));
}

TEST_F(PairFileTest, FailedSaveLeavesTheEarlierFileAndNoTemporary)
{
    fillTwoRows();
    const std::string file = path("kept.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 0), 0);
    const std::string earlier = rawBytes(file);
    // Makes the model differ from the saved file, so a save that did replace it would show in the
    // byte comparison.
    ASSERT_GT(model->InsertSentence(2, "More.", "", 0, 0, 0, "More.", 1, 0, 0), 0);
    owner->defwordsAvailable = false;
    CmsgApi::ClearRecorded();
    EXPECT_NE(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1), 0);
    EXPECT_EQ(rawBytes(file), earlier);
    EXPECT_EQ(shown(), std::vector<int>({DATAN_MSG_SAVE_FAILED_STATUS, DATAN_MSG_PAIR_SAVE_FAILED}));
    // The pattern also matches longer names that begin with the target's, so a leftover named that
    // way beside it would appear in the list.
    EXPECT_EQ(QDir(QString::fromStdString(m_os)).entryList({"kept.edh*"}, QDir::Files),
              QStringList{"kept.edh"});
    EXPECT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("no\\such\\folder.edh").c_str(), 0),
              DATAN_ERR_WIO_OPEN);
}

TEST_F(PairFileTest, KilledSavesNeverDamageTheEarlierFile)
{
    // Two versions of a document large enough that a save takes a while.
    for (int i = 0; i < 3000; ++i)
        ASSERT_GT(model->InsertSentence(i, ("Row " + std::to_string(i) + ".").c_str(), "", 0, 0, 0, "", 1, 0, 0), 0);
    const std::string file = path("crash.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("a.edh").c_str(), 1), 0);
    // Goes in above the first row, so the two versions differ near the start of the rows as well
    // as in their count.
    ASSERT_GT(model->InsertSentence(0, "Changed.", "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("b.edh").c_str(), 1), 0);
    const std::string a = rawBytes(path("a.edh")), b = rawBytes(path("b.edh"));
    ASSERT_NE(a, b);
    writeRaw(file, a);

    std::mt19937 random(4321);
    for (int round = 0; round < 30; ++round) {
        // The child saves its own copy of the model, the changed version, over and over, while the
        // parent's model stays as it is.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop ends by itself only if a save fails. _exit then leaves without running the
            // parent's test teardown in the child, and the status 3 makes the WIFSIGNALED check
            // fail.
            for (;;)
                if (CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1) != 0)
                    _exit(3);
        }
        // From 0 to 40 ms, so the kills fall at different stages of a save. SIGKILL cannot be
        // caught, so the child gets no chance to tidy up.
        usleep(std::uniform_int_distribution<int>(0, 40000)(random));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone means that nothing writes the file while it is read, and
        // that two children never save at once.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
        const std::string now = rawBytes(file);
        // Either version is right, depending on whether a save had finished; a mixture or a
        // partial file is not. Once the changed version is in place, later rounds replace it with
        // equal bytes.
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

}  // namespace

namespace {

TEST_F(PairFileTest, EJFileInAJEPaneWarnsAndLoadsAllTheSame)
{
    fillTwoRows();
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(path("ej.edh").c_str(), 1), 0);
    make(1);
    EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("ej.edh").c_str()), 2);
    EXPECT_EQ(model->GetRowCount(), 2);
    const auto numbers = shown();
    // The warning may stand anywhere among the messages; the read still returns both rows.
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), DATAN_MSG_PAIR_BAD_FILE), numbers.end());
}

TEST_F(PairFileTest, BookmarkCountAboveTheRowCountKeepsTheProvisionalMasks)
{
    fillTwoRows();
    std::string golden = twoRowGolden();
    // Three masks claimed for two rows: the list is not used, so row 2 keeps mask 1, which stems
    // from its status bit, instead of 5, and the category stays 0.
    put32(golden, golden.size() - 16, 3);  // the count of bookmarked rows
    writeRaw(path("marks.edh"), golden);
    make(0);
    EXPECT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("marks.edh").c_str()), 2);
    EXPECT_EQ(model->GetBookmarkMask(2, 0), 1u);
    EXPECT_EQ(model->GetBookmarkCategory(), 0u);
}

// A file may hold a half-width kana the editor never stores: that row is
// stored as the editor would store its text, the rows around it as the file
// has them, and the row keeps its information and phrases.
TEST_F(PairFileTest, HalfWidthKanaInARowIsNormalisedAsTheEditorWouldStoreIt)
{
    fillTwoRows();
    ASSERT_GT(model->InsertSentence(2, "End.", "", 0, 0, 0, "", 1, 0, 0), 0);
    model->CommitCurrent();
    const std::string file = path("kana.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1), 0);
    std::string bytes = rawBytes(file);
    // The length 4 takes in the NUL. The note "Hi." comes first in the row but is followed
    // directly by the source, so this finds the source text.
    const size_t at = bytes.find(std::string("Hi.", 4));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = char(0xB1);  // "H", a half-width kana, "."
    writeRaw(file, bytes);

    make(0);
    ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(file.c_str()), 3);
    // Row 4 gets the same bytes through InsertSentence, and its stored form serves as the expected
    // value, so the test need not spell out the normalised text.
    ASSERT_GT(model->InsertSentence(3, "H\xb1.", "", 0, 0, 0, "", 0, 0, 0), 0);
    const std::string stored = model->GetText(4, 0, 0);
    // Without this check, equal rows could also mean that neither was normalised.
    EXPECT_NE(stored, "H\xb1.");
    EXPECT_EQ(model->GetText(2, 0, 0), stored);
    const WORD* got = model->GetAttrs(2, 0, 0);
    // The words are copied before row 4's are asked for, so the comparison does not depend on the
    // first pointer staying valid. There is one word for each stored byte and one for the NUL.
    const std::vector<WORD> gotWords(got, got + stored.size() + 1);
    const WORD* want = model->GetAttrs(4, 0, 0);
    EXPECT_EQ(gotWords, std::vector<WORD>(want, want + stored.size() + 1));
    char info[8] = {};
    int length = 0;
    model->GetTranslateInfo(2, 0, &length, info, sizeof info, nullptr, nullptr);
    EXPECT_EQ(std::string(info, size_t(length)), "ABCD");
    EXPECT_EQ(model->GetPhrases(2, 0, 0)[0], 1);
    EXPECT_STREQ(model->GetText(1, 0, 0), "\n");
    EXPECT_STREQ(model->GetText(3, 0, 0), "End.");
}

}  // namespace

// A trailer that names rows the file does not hold, names a row twice, is cut
// short or claims more masks than rows opens with the sound masks and says so.
TEST_F(PairFileTest, DamagedBookmarkTrailerKeepsTheSoundMasksAndSaysSo)
{
    struct Case {
        const char* name;
        std::string masks;  // the trailer's mask count and entries
        uint64_t row2;      // row 2's mask after the read
        unsigned category;  // the current category after it
        bool reported;
    };
    // Rows count from 1 to 2 here, so entries for 0 and 9 are passed over and the others still
    // count. Of two entries for one row the first holds: 5, not 2. A list cut in its second entry
    // keeps the first but leaves the category 0; a count of 7 discards the list, and row 2 falls
    // back to mask 1.
    const Case cases[] = {
        {"sound", Bytes().i32(1).i32(2).i32(5).i32(0).s, 5, 1, false},
        {"a row beyond the file", Bytes().i32(2).i32(2).i32(5).i32(0).i32(9).i32(3).i32(0).s, 5, 1, true},
        {"row 0", Bytes().i32(2).i32(0).i32(3).i32(0).i32(2).i32(5).i32(0).s, 5, 1, true},
        {"a row named twice", Bytes().i32(2).i32(2).i32(5).i32(0).i32(2).i32(2).i32(0).s, 5, 1, true},
        {"cut short", Bytes().i32(2).i32(2).i32(5).i32(0).i32(1).s, 5, 0, true},
        {"more masks than rows", Bytes().i32(7).i32(2).i32(5).i32(0).s, 1, 0, true},
    };
    fillTwoRows();
    const std::string golden = twoRowGolden();
    // The cases bring their own count, so the head ends just before it.
    const std::string head = golden.substr(0, golden.size() - 16);  // up to the mask count
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(path("marks.edh"), head + c.masks);
        make(0);
        ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(path("marks.edh").c_str()), 2);
        EXPECT_EQ(model->GetRowCount(), 2);
        EXPECT_EQ(model->GetBookmarkMask(2, 0), c.row2);
        EXPECT_EQ(model->GetBookmarkMask(1, 0), 0u);
        EXPECT_EQ(model->GetBookmarkCategory(), c.category);
        // Position 0 means the message must begin with this text; what follows it is left open.
        bool reported = false;
        for (const auto& r : CmsgApi::Recorded())
            reported = reported || std::string(r.text).find(platform::utf8ToCp932("ブックマークの情報が一部壊れて")) == 0;
        EXPECT_EQ(reported, c.reported);
    }
}
