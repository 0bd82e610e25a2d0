// Reading and writing the native pair file. The reader streams the file in
// chunks into a sentence list of its own, or for a file of many rows reads
// it whole, finding and decoding its rows on several threads, and touches
// the model only when the whole file was read; the writer makes the file in
// memory and replaces the target whole.
#include "dataNPairFile.h"

#include "platform/byteorder.h"
#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dataNMapping.h"
#include "dataNSentList.h"
#include "dataNWorkers.h"
#include "dataNWio.h"
#include "libs/engineAccess/engineAccessData.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"
#include "platform/window.h"
#include "utilSjis.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr WORD PAIR_VERSION = 1;
constexpr WORD PAIR_MODE_JE = 0x0010;
constexpr WORD PAIR_IMPORT_MASK = 0x0F00;
constexpr WORD PAIR_ST_BOOKMARKED = 0x0020;
constexpr int PAIR_HEADER = 40;
constexpr int PAIR_RECORD = 24;

bool hasCatalog(WORD importMode) { return importMode == DATAN_IMPORT_SGML || importMode == DATAN_IMPORT_TAGGED; }

int16_t get16(const BYTE* p) { return int16_t(platform::getLe16(p)); }
int32_t get32(const BYTE* p) { return int32_t(platform::getLe32(p)); }

// Takes count words, little-endian in the file's bytes at p, into out in host order.
void takeWords(const BYTE* p, size_t count, WORD* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, p, count * 2);
    } else {
        for (size_t i = 0; i < count; ++i)
            out[i] = WORD(get16(p + i * 2));
    }
}

}  // namespace

// Takes the fields from the file's bytes as the file's lengths direct, judging
// each length before anything is made of it: a length beyond what the file
// still holds is a short read. The bytes come in chunks through a buffer that
// stays in the cache, large enough for the longest row.
class CdataNPairFile::Stream {
public:
    Stream(FILE* fp, long size) : m_fp(fp), m_size(size < 0 ? 0 : size), m_unread(m_size)
    {
        if (!m_buffer)
            throw std::bad_alloc();
    }
    ~Stream() { datan::FreeBlock(m_buffer, m_mapped); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // Bytes from the current position to the file's end, by its size.
    long left() const { return m_unread + long(m_have - m_at); }
    // The n bytes from the current position in the buffer, until the next need.
    int need(size_t n)
    {
        if (n <= m_have - m_at)
            return 0;
        if (long(n) > left())
            return DATAN_ERR_WIO_READ;
        if (int rc = room(n))
            return rc;
        // A file that shrank meanwhile gives a short read of the part it cuts.
        while (m_have < n) {
            const size_t want = std::min(m_capacity - m_have, size_t(m_unread));
            const size_t got = std::fread(m_buffer + m_have, 1, want, m_fp);
            m_have += got;
            m_unread -= long(got);
            if (got < want && m_have < n)
                return DATAN_ERR_WIO_READ;
        }
        return 0;
    }
    // The place of the file the current position stands for.
    long position() const { return m_size - left(); }
    // The n bytes of the file from its place at on, which the caller read by
    // other means, are all the stream has left to give.
    int take(long at, const BYTE* bytes, size_t n)
    {
        m_at = m_have = 0;
        if (int rc = room(n))
            return rc;
        if (n)
            std::memcpy(m_buffer, bytes, n);
        m_have = n;
        m_unread = 0;
        m_size = at + long(n);
        return 0;
    }
    int descriptor() const { return ::fileno(m_fp); }
    const BYTE* data() const { return m_buffer + m_at; }
    // Steps over n bytes that need made ready.
    void advance(size_t n) { m_at += n; }
    int bytes(void* to, long n)
    {
        int rc = n > left() ? DATAN_ERR_WIO_READ : need(size_t(n));
        if (rc == 0 && n > 0) {
            std::memcpy(to, data(), size_t(n));
            advance(size_t(n));
        }
        return rc;
    }
    int i32(int32_t* v)
    {
        BYTE b[4];
        int rc = bytes(b, 4);
        *v = rc ? 0 : get32(b);
        return rc;
    }
    // A block into out: its length word, then its bytes (none for 0 or less).
    int block(std::vector<BYTE>* out, int32_t* length, long limit)
    {
        int rc = i32(length);
        if (rc)
            return rc;
        out->clear();
        if (*length <= 0)
            return 0;
        if (*length > limit)
            return DATAN_ERR_PAIR_FORMAT;
        if ((rc = *length > left() ? DATAN_ERR_WIO_READ : need(size_t(*length))) == 0) {
            out->assign(data(), data() + *length);
            advance(size_t(*length));
        }
        return rc;
    }
    // The same for the trailer's last variable block, which a file cut short
    // may end inside: what the file holds of it is taken, and cut says so.
    int blockOrRest(std::vector<BYTE>* out, int32_t* length, bool* cut)
    {
        *cut = false;
        int rc = i32(length);
        if (rc)
            return rc;
        out->clear();
        if (*length <= 0)
            return 0;
        if (*length > left()) {
            *cut = true;
            *length = int32_t(left());
        }
        if ((rc = need(size_t(*length))) == 0) {
            out->assign(data(), data() + *length);
            advance(size_t(*length));
        }
        return rc;
    }
    int words(std::vector<WORD>* out, long count)
    {
        if (count * 2 > left())
            return DATAN_ERR_WIO_READ;
        if (int rc = need(size_t(count) * 2))
            return rc;
        out->resize(size_t(count));
        for (long i = 0; i < count; ++i)
            (*out)[size_t(i)] = WORD(get16(data() + size_t(i) * 2));
        advance(size_t(count) * 2);
        return 0;
    }

private:
    // The bytes from the current position at the buffer's start, with room
    // for n: a buffer of many chunks is a mapping on huge pages, which a
    // large file fills faster than it takes faults of small ones.
    int room(size_t n)
    {
        std::memmove(m_buffer, m_buffer + m_at, m_have - m_at);
        m_have -= m_at;
        m_at = 0;
        if (n > m_capacity) {
            const size_t capacity = std::max(n, 2 * m_capacity);
            void* larger = datan::ResizeBlock(m_buffer, &m_mapped, m_have, capacity, 8 * kChunk);
            if (!larger)
                return DATAN_ERR_MEMORY;
            m_buffer = static_cast<BYTE*>(larger);
            m_capacity = m_mapped ? m_mapped : capacity;
        }
        return 0;
    }

    FILE* m_fp;
    long m_size;
    long m_unread;
    BYTE* m_buffer = static_cast<BYTE*>(std::malloc(kChunk));
    size_t m_mapped = 0;  // bytes of the mapping, 0 while the buffer is malloc's
    size_t m_capacity = kChunk, m_at = 0, m_have = 0;
    // The row-by-row road's first buffer, grown as the rows need it.
    // Measured (bench file row by row, CPU time, load 40): 64 KB, 256 KB and
    // 1 MB gave 64-67, 57-70 and 50-75 ms over two runs: the same.
    static constexpr size_t kChunk = 256 * 1024;
};

// Little-endian fields into the file's bytes in memory, in a buffer that
// realloc enlarges, or once it is large a mapping on huge pages, which the
// rows' bytes fill with far fewer page faults. A failure of the writing is
// kept; no memory is std::bad_alloc.
class CdataNPairFile::Writer {
public:
    Writer() = default;
    ~Writer() { datan::FreeBlock(m_data, m_mapped); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void reserve(size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    void bytes(const void* p, size_t n)
    {
        if (n)
            std::memcpy(room(n), p, n);
    }
    void i32(int32_t v) { platform::putLe32(room(4), v); }
    void u16(int v) { platform::putLe16(room(2), v); }
    // A null w writes n zero words.
    void words(const WORD* w, int n)
    {
        BYTE* p = room(size_t(n) * 2);
        if (!w)
            std::memset(p, 0, size_t(n) * 2);
        else if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, w, size_t(n) * 2);
        } else {
            for (int i = 0; i < n; ++i)
                platform::putLe16(p + size_t(i) * 2, w[i]);
        }
    }
    void block(const BYTE* p, int n)
    {
        i32(n);
        if (n > 0)
            bytes(p, size_t(n));
    }
    int rc() const { return m_rc; }
    void fail() { if (!m_rc) m_rc = DATAN_ERR_WIO_WRITE; }
    std::string_view view() const { return {reinterpret_cast<const char*>(m_data), m_size}; }

private:
    BYTE* room(size_t n)
    {
        if (n > m_capacity - m_size)
            grow(std::max(m_capacity * 2, m_size + n + 65536));
        BYTE* p = m_data + m_size;
        m_size += n;
        return p;
    }
    void grow(size_t capacity)
    {
        void* data = datan::ResizeBlock(m_data, &m_mapped, m_size, capacity, kMapFrom);
        if (!data)
            throw std::bad_alloc();
        m_data = static_cast<BYTE*>(data);
        m_capacity = m_mapped ? m_mapped : capacity;
    }

    static constexpr size_t kMapFrom = size_t(8) << 20;
    BYTE* m_data = nullptr;
    size_t m_size = 0, m_capacity = 0;
    size_t m_mapped = 0;  // bytes of the mapping, 0 while the buffer is realloc's
    int m_rc = 0;
};

// The file as read, before any of it reaches the model: its blocks, and its
// rows in a sentence list of their own that the model adopts whole. A row the
// list cannot take as the file has it, and the last row, which takes the
// model's path, wait with their bytes until the model holds the others.
struct CdataNPairFile::Image {
    WORD modeWord = 0;
    char ext[17] = {};
    int32_t rowCount = 0;
    std::string catalog;
    std::vector<WORD> palette;
    std::vector<BYTE> dictIds, mode, dict;
    int32_t dictIdsLength = 0, modeLength = 0, dictLength = 0;
    // Where a row's parts lie from the start of its record. Texts and the
    // note up to their first NUL; a text's length words follow its stored bytes.
    struct Row {
        WORD kind = 0, status = 0;
        size_t noteAt = 0, textAt[2] = {}, attrsAt[2] = {}, infoAt = 0, phrasesAt[2] = {};
        int32_t noteLength = 0, textLength[2] = {}, storedLength[2] = {}, infoLength = 0;
        int16_t phraseCount[2] = {};
        bool present[2] = {};
        bool plain() const { return infoLength <= 0 && phraseCount[0] <= 0 && phraseCount[1] <= 0; }
        // The next row of in, each length judged against what the file still
        // holds before the buffer takes it; *end is the row's bytes. The
        // texts' and note's lengths are as stored until measure. Every field
        // is the row's, whatever the Row held before.
        template <typename In>
        int frame(In& in, size_t* end);
        // The texts and the note up to their first NUL, in the row's bytes from base.
        void measure(const BYTE* base);
    };
    CdataNSentList list;
    int rowsRead = 0, sentences = 0;
    // The information of the list's rows, for the model's work file: in
    // blocks, each the information of consecutive rows end to end.
    struct Info {
        int row;
        size_t block;
        int32_t length;
    };
    std::vector<std::string> info;
    std::vector<Info> infos;
    // A work file beside the model's wio that takes the information ahead,
    // for the model to take over once the file is accepted: a failure to
    // store it then refuses the file before the model is touched. False
    // where there is none.
    CdataNWio staged;
    bool infoStaged = false;
    bool stageBeside(CdataNWio* wio)
    {
        infoStaged = !infos.empty() && wio && wio->IsOpen() && staged.OpenBeside(*wio) == 0;
        return infoStaged;
    }
    // The information to wio, block by block; offsets[k] is infos[k]'s. The
    // first failure's code, or 0. A write the stream still holds may fail
    // only when it goes to the file: the staged file is flushed, so that a
    // file that cannot take it all is refused while the model is as it was.
    int writeInfo(CdataNWio& wio, std::vector<int>& offsets) const
    {
        const size_t n = infos.size();
        std::vector<int> lengths(n);
        offsets.assign(n, 0);
        // The blocks' records in one append: each append that grows the
        // file costs the file system an update of its size.
        std::vector<const char*> blocks;
        std::vector<int> counts;
        for (size_t k = 0; k < n; ++k) {
            lengths[k] = infos[k].length;
            if (k == 0 || infos[k].block != infos[k - 1].block) {
                blocks.push_back(info[infos[k].block].data());
                counts.push_back(0);
            }
            ++counts.back();
        }
        int failed = wio.AppendStretches(blocks.data(), counts.data(), int(blocks.size()), lengths.data(),
                                         offsets.data());
        if (!failed && &wio == &staged && (failed = wio.Flush()) != 0)
            offsets.assign(n, failed);
        return failed;
    }
    // The rows of list take the offsets writeInfo gave; failed when a row
    // has none.
    int takeInfoOffsets(CdataNSentList& to, const std::vector<int>& offsets, int failed) const
    {
        for (size_t k = 0; k < infos.size(); ++k) {
            if (offsets[k] < 0)
                return failed;
            to.SetInfoOffset(infos[k].row, 0, offsets[k]);
        }
        return 0;
    }
    struct Waiting {
        int index;  // 0-based row of the file
        Row row;
        std::string bytes;
    };
    std::vector<Waiting> waiting;
    // Trailer: how many of its parts were read whole (0 none, 7 all).
    int trailerParts = 0;
    bool endsAfterRows = false;
    std::vector<BYTE> setup, tm, spell, defwords;
    int32_t setupLength = 0, tmLength = 0, spellLength = 0, defwordsLength = 0;
    int32_t category = 0;
    std::string categories;
    bool masksValid = false;
    bool masksComplete = false;
    // The count of the masks was impossible: none was read.
    bool masksRefused = false;
    std::vector<std::pair<int32_t, uint64_t>> masks;
};

// One row's parts made ready for the stores: NUL-ended texts and note, the
// attribute words and phrase tables in host order. Its buffers serve every row.
struct CdataNPairFile::RowParts {
    const char* note = "";
    const char* text[2] = {"", ""};
    std::vector<WORD> attrs[2];
    short phrases[2][DATAN_PHRASE_WORDS] = {};
    std::string copies[3];

    // A NUL-ended string of the row's bytes: in place when a NUL ends it there.
    const char* string(const BYTE* row, size_t at, int32_t length, int32_t stored, int copy)
    {
        if (length <= 0)
            return "";
        const char* p = reinterpret_cast<const char*>(row + at);
        if (length < stored)
            return p;
        copies[copy].assign(p, size_t(length));
        return copies[copy].c_str();
    }

    // The parts of the row whose record starts at base.
    void take(const BYTE* base, const Image::Row& r)
    {
        note = string(base, r.noteAt, r.noteLength, r.noteLength, 0);
        for (int side = 0; side < 2; ++side)
            text[side] = r.present[side] ? string(base, r.textAt[side], r.textLength[side], r.storedLength[side],
                                                  side + 1)
                                         : "";
        takeAttrs(base, r);
    }

    // The word after the side's text, its terminator: 0 where the text fills
    // its stored bytes, as the file holds no word for it.
    static WORD terminator(const BYTE* base, const Image::Row& r, int side)
    {
        const size_t at = size_t(r.textLength[side]);
        return at < size_t(r.storedLength[side]) ? WORD(get16(base + r.attrsAt[side] + 2 * at)) : WORD(0);
    }

    // The side's phrase table into table, or null where the row has none.
    static const short* phraseTable(const BYTE* base, const Image::Row& r, int side, short* table)
    {
        if (r.phraseCount[side] <= 0)
            return nullptr;
        takeWords(base + r.phrasesAt[side], size_t(5 * r.phraseCount[side] + 1), reinterpret_cast<WORD*>(table));
        // The count as framed: the file's bytes may have changed since.
        table[0] = r.phraseCount[side];
        return table;
    }

    // The row's attribute words and phrase tables alone.
    void takeAttrs(const BYTE* base, const Image::Row& r)
    {
        for (int side = 0; side < 2; ++side) {
            // The words cover the text and its terminator; a text that fills
            // its stored bytes has one word more than the file gives.
            std::vector<WORD>& words = attrs[side];
            if (r.present[side]) {
                const size_t want = size_t(r.textLength[side]) + 1;
                const size_t have = std::min(want, size_t(r.storedLength[side]));
                words.resize(want);
                takeWords(base + r.attrsAt[side], have, words.data());
                std::fill(words.begin() + long(have), words.end(), WORD(0));
            } else {
                words.assign(1, DATAN_AT_TERMINATOR);
            }
            if (!phraseTable(base, r, side, phrases[side]))
                phrases[side][0] = 0;
        }
    }
};

CmsgApi* CdataNPairFile::msg()
{
    CdataNBase* model = m_pOwner->GetModel();
    return model && model->GetPane() ? model->GetPane()->GetMsgApi() : nullptr;
}

// ----------------------------------------------------------------- reading

int CdataNPairFile::ReadPairFile(const char* path)
{
    CdataNBase* model = m_pOwner->GetModel();
    if (!model)
        return DATAN_ERR_ARG;
    FILE* fp = path && *path ? platform::openFile(path, "rb") : nullptr;
    if (!fp) {
        const int error = errno;
        if (CmsgApi* m = msg())
            m->Display(m_pOwner->GetFrameWnd(), MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_PAIR_OPEN_FAILED, error);
        return DATAN_ERR_WIO_OPEN;
    }
    SetWaitCursor(1);
    long size = 0;
    if (std::fseek(fp, 0, SEEK_END) == 0)
        size = std::ftell(fp);
    std::rewind(fp);
    Image image;
    int rc = 0;
    try {
        Stream in(fp, size);
        rc = readImage(in, &image);
        // The rows read one by one have their information stored here.
        if (rc == 0 && !image.infoStaged && image.stageBeside(model->GetWorkFile())) {
            std::vector<int> offsets;
            const int failed = image.writeInfo(image.staged, offsets);
            rc = image.takeInfoOffsets(image.list, offsets, failed);
        }
    } catch (const std::bad_alloc&) {
        rc = DATAN_ERR_MEMORY;
    }
    std::fclose(fp);
    if (rc == 0)
        rc = applyImage(image);
    SetWaitCursor(-1);
    reportRead(rc, rc < 0 ? 0 : image.sentences);
    return rc < 0 ? rc : image.rowsRead;
}

// A pair file is a head (header, catalog, palette, dictionary ids, the mode
// and dictionary blocks), the rows, and a trailer of parameter blocks and
// bookmarks; the trailer may be cut anywhere.
int CdataNPairFile::readImage(Stream& in, Image* image)
{
    if (int rc = readHead(in, image))
        return rc;
    if (int rc = readRows(in, image))
        return rc;
    readTrailer(in, image);
    return 0;
}

int CdataNPairFile::readHead(Stream& in, Image* image)
{
    BYTE header[PAIR_HEADER];
    if (int rc = in.bytes(header, PAIR_HEADER))
        return rc;
    if (WORD(get16(header)) != PAIR_VERSION)
        return DATAN_ERR_PAIR_VERSION;
    image->modeWord = WORD(get16(header + 2));
    std::memcpy(image->ext, header + 4, 16);
    image->rowCount = get32(header + 36);

    const WORD importMode = image->modeWord & PAIR_IMPORT_MASK;
    if (hasCatalog(importMode)) {
        int32_t length = 0;
        std::vector<BYTE> path;
        if (int rc = in.block(&path, &length, DATAN_PAIR_CATALOG_MAX))
            return rc;
        image->catalog.assign(path.begin(), path.end());
        image->catalog.resize(std::strlen(image->catalog.c_str()));
    }

    int32_t count = 0;
    if (int rc = in.i32(&count))
        return rc;
    if (count > DATAN_PAIR_PALETTE)
        return DATAN_ERR_PAIR_FORMAT;
    if (int rc = in.words(&image->palette, count < 0 ? 0 : count))
        return rc;

    // The dictionary ids are handed on whole; a buffer of length + 1 bytes.
    if (int rc = in.i32(&image->dictIdsLength))
        return rc;
    if (image->dictIdsLength > 0) {
        if (image->dictIdsLength == INT32_MAX)
            return DATAN_ERR_MEMORY;
        if (image->dictIdsLength > in.left())
            return DATAN_ERR_WIO_READ;
        image->dictIds.assign(size_t(image->dictIdsLength) + 1, 0);
        if (int rc = in.bytes(image->dictIds.data(), image->dictIdsLength))
            return rc;
    }
    if (int rc = in.block(&image->mode, &image->modeLength, DATAN_PAIR_BLOCK_MAX))
        return rc;
    return in.block(&image->dict, &image->dictLength, DATAN_PAIR_BLOCK_MAX);
}

void CdataNPairFile::readTrailer(Stream& in, Image* image)
{
    // What was read whole is kept; trailerParts counts it.
    if (in.left() == 0) {
        image->endsAfterRows = true;
        return;
    }
    if (in.block(&image->setup, &image->setupLength, DATAN_PAIR_BLOCK_MAX))
        return;
    image->trailerParts = 1;
    if (in.block(&image->tm, &image->tmLength, DATAN_PAIR_BLOCK_MAX))
        return;
    image->trailerParts = 2;
    if (in.block(&image->spell, &image->spellLength, DATAN_PAIR_BLOCK_MAX))
        return;
    image->trailerParts = 3;
    // A defined-word block the file ends inside still gives its whole records.
    bool cut = false;
    if (in.blockOrRest(&image->defwords, &image->defwordsLength, &cut))
        return;
    image->trailerParts = 4;
    if (cut)
        return;
    if (in.i32(&image->category))
        return;
    image->trailerParts = 5;
    std::vector<BYTE> categories;
    int32_t length = 0;
    if (in.block(&categories, &length, in.left()))
        return;
    image->categories.assign(categories.begin(), categories.end());
    image->trailerParts = 6;
    readBookmarks(in, image);
}

void CdataNPairFile::readBookmarks(Stream& in, Image* image)
{
    int32_t masks = 0;
    if (in.i32(&masks))
        return;
    if (masks < 0 || masks > image->rowCount) {
        image->masksRefused = true;
        return;
    }
    image->masksValid = true;
    image->trailerParts = 7;
    for (int32_t i = 0; i < masks; ++i) {
        int32_t row = 0;
        BYTE mask[8];
        if (in.i32(&row) || in.bytes(mask, 8))
            return;
        const uint64_t value = uint64_t(uint32_t(get32(mask))) | uint64_t(uint32_t(get32(mask + 4))) << 32;
        image->masks.emplace_back(row, value);
    }
    image->masksComplete = true;
}

template <typename In>
int CdataNPairFile::Image::Row::frame(In& in, size_t* end)
{
    int rc = in.need(PAIR_RECORD);
    if (rc)
        return rc;
    // Every field is set afresh: a walk frames one row after another into
    // the same Row, and a fresh Row assigned whole would cost a stall each.
    noteAt = infoAt = 0;
    noteLength = infoLength = 0;
    for (int side = 0; side < 2; ++side) {
        textAt[side] = attrsAt[side] = phrasesAt[side] = 0;
        textLength[side] = storedLength[side] = 0;
        phraseCount[side] = 0;
        present[side] = false;
    }
    const BYTE* rec = in.data();
    kind = WORD(get16(rec));
    status = WORD(get16(rec + 2));
    const int32_t note = get32(rec + 4);
    const int32_t text[2] = {get32(rec + 8), get32(rec + 12)};
    const int32_t info = get32(rec + 16);
    const int16_t phrases[2] = {get16(rec + 20), get16(rec + 22)};
    if (info > DATAN_PAIR_BLOCK_MAX || phrases[0] > DATAN_PHRASE_MAX || phrases[1] > DATAN_PHRASE_MAX)
        return DATAN_ERR_PAIR_FORMAT;
    // Texts grow their buffers to length + 64 bytes.
    for (int32_t length : {note, text[0], text[1]})
        if (length > INT_MAX - 128 || (length > 0 && long(length) * 2 + 128 > INT_MAX))
            return DATAN_ERR_MEMORY;
    *end = PAIR_RECORD;
    auto reach = [&](long n) { return n > in.left() - long(*end) ? DATAN_ERR_WIO_READ : in.need(*end + size_t(n)); };
    if (note > 0) {
        if ((rc = reach(note)))
            return rc;
        noteAt = *end;
        *end += size_t(note);
        noteLength = note;
    }
    for (int side = 0; side < 2; ++side) {
        const int32_t length = text[side];
        if (length <= 0)
            continue;
        if ((rc = reach(long(length) * 3)))
            return rc;
        textAt[side] = *end;
        attrsAt[side] = *end + size_t(length);
        *end += size_t(length) * 3;
        textLength[side] = storedLength[side] = length;
        present[side] = true;
    }
    if (info > 0) {
        if ((rc = reach(info)))
            return rc;
        infoAt = *end;
        *end += size_t(info);
        infoLength = info;
    }
    for (int side = 0; side < 2; ++side) {
        if (phrases[side] <= 0)
            continue;
        if ((rc = reach(2 * (5L * phrases[side] + 1))))
            return rc;
        phrasesAt[side] = *end;
        *end += size_t(2 * (5L * phrases[side] + 1));
        if (WORD(get16(in.data() + phrasesAt[side])) != WORD(phrases[side]))
            return DATAN_ERR_PAIR_FORMAT;
        phraseCount[side] = phrases[side];
    }
    return 0;
}

void CdataNPairFile::Image::Row::measure(const BYTE* base)
{
    auto upToNul = [&](size_t at, int32_t length) {
        const BYTE* p = base + at;
        const void* nul = std::memchr(p, 0, size_t(length));
        return nul ? int32_t(static_cast<const BYTE*>(nul) - p) : length;
    };
    if (noteLength > 0)
        noteLength = upToNul(noteAt, noteLength);
    for (int side = 0; side < 2; ++side)
        if (present[side])
            textLength[side] = upToNul(textAt[side], storedLength[side]);
}

// Each row is judged whole in the stream's buffer and goes straight into the
// image's list with the file's attribute words and phrases: through the model
// each row would be loaded into the edit buffer and stored back.
namespace {

// readRanges had no room for the file's rows: nothing was read yet.
constexpr int kReadRowByRow = 1;
// How far ahead of its row a walk along the rows asks for the bytes: a few
// rows of the bench file's (820 bytes on the average), well inside the
// first-level cache with the row being judged. Measured (bench file on the
// cores, load 40 on 15 cores): 4, 16 and 64 KB opened it in 54, 74 and
// 70 ms, the same within the run-to-run spread of about 15 ms.
constexpr size_t kFramingAhead = 16384;
// The open takes the threads from this many rows on; a smaller file opens
// row by row in a few milliseconds, less than the threads' start and the
// extra pass would save. Measured (BM_PairFileOpen, median of 5, load 35-40
// on 15 cores), row by row against 12 threads in ranges of 512 rows, wall
// time: 1,024 rows 0.9 / 1.0 ms, 4,096 rows 2.4 / 4.0 ms (1.4 ms on the
// calling thread), 16,384 rows 11.6 / 10.6 ms, 32,768 rows 20 / 17 ms. On
// that loaded machine the threads pay from about 16,384 rows; the figures
// of a small file are a few milliseconds either way.
constexpr long kRowsForRanges = 4096;
// At most this many threads: a few cores are left to the rest of the
// machine, since a thread that waits for one holds up every range behind it.
// Measured on the 100,000-row bench file (four ranges a thread, load 40):
// 2 threads 67 ms, 4 51 ms, 8 52 ms, 12 49 ms, 15 49 ms; row by row 80-90 ms.
constexpr unsigned kMaxReadThreads = 12;
// Ranges a thread walks, so that a slow thread's share is taken by the
// others, and the fewest rows a range holds, so that a range's seek for its
// first row (kSeekBytes at the most) stays small beside its rows. Measured
// on 12 threads (bench file, median of 9, load 30-45): 16, 4 and 1 ranges a
// thread took 56, 68-79 and 62 ms with a spread of 6-21 ms, so neither the
// smaller ranges nor the extra seeks show.
constexpr long kRangesPerThread = 4;
constexpr long kFewestRowsPerRange = 512;
// Rows the row-by-row road gathers before a store takes them in one pass.
// Measured (bench file row by row, CPU time, load 40): 32, 256 and 2,048
// rows a batch gave 58-62, 56-61 and 52-66 ms over two runs: the same.
constexpr int kRowsPerBatch = 256;

}  // namespace

int CdataNPairFile::readRows(Stream& in, Image* image)
{
    CdataNSentList& list = image->list;
    const long rowCount = image->rowCount < 0 ? 0 : image->rowCount;
    int rc = list.Init(1);
    if (rc)
        return rc;
    // A file of many rows is decoded on the machine's cores: the rows' bytes
    // are read at once, and each thread decodes a few ranges of them.
    int threads = m_nReadThreads > 0 ? m_nReadThreads
                                     : int(std::min(kMaxReadThreads, std::thread::hardware_concurrency()));
    int rowsPerRange = m_nRowsPerRange;
    if (rowsPerRange <= 0 && threads > 1 && rowCount >= kRowsForRanges) {
        const long ranges = kRangesPerThread * threads;
        rowsPerRange = int(std::max(kFewestRowsPerRange, (rowCount + ranges - 1) / ranges));
    }
    if (threads > 1 && rowsPerRange > 0) {
        rc = readRanges(in, image, threads, rowsPerRange);
        if (rc != kReadRowByRow)
            return rc;
        rc = 0;
    }

    // Room ahead for what the rest of the file can hold, so that the stores
    // are mapped once (their unused pages cost nothing): a text's byte comes
    // with its two attribute bytes. A shortage shows in the inserts.
    const int64_t textBound = std::min<int64_t>(in.left() / 3, INT32_MAX / 4);
    list.Reserve(int(std::min(rowCount, in.left() / PAIR_RECORD)), textBound, textBound, textBound);
    CmsgApi* m = msg();
    RowParts parts;
    image->info.emplace_back();
    // Rows go into the list a few hundred at a time, each store taking them in one pass.
    CdataNSentList::Batch batch;
    for (long r = 0; r < rowCount && rc == 0; ++r) {
        Image::Row row;
        size_t end = 0;
        if ((rc = row.frame(in, &end)))
            return rc;
        const BYTE* base = in.data();
        row.measure(base);
        rc = DATAN_NOT_PLAIN;
        if (r + 1 < rowCount) {
            parts.take(base, row);
            // 0x0020 lives only in the file; the model keeps the mask itself.
            rc = list.AddRow(batch, row.status & ~PAIR_ST_BOOKMARKED, row.kind, -1, parts.note, parts.text[0],
                             parts.attrs[0].data(), parts.phrases[0], parts.text[1], parts.attrs[1].data(),
                             parts.phrases[1], (row.status & PAIR_ST_BOOKMARKED) ? 1 : 0, 0, true);
            if (rc >= 0 && row.infoLength > 0) {
                image->infos.push_back({list.GetRowCount() + batch.GetCount(), 0, row.infoLength});
                image->info.back().append(reinterpret_cast<const char*>(base + row.infoAt), size_t(row.infoLength));
            }
        }
        // A text the edit buffer would normalise takes the model's insert.
        if (rc == DATAN_NOT_PLAIN)
            image->waiting.push_back({int(r), row, std::string(reinterpret_cast<const char*>(base), end)});
        else if (rc < 0)
            return rc;
        if (batch.GetCount() >= kRowsPerBatch && (rc = list.AppendRows(list.GetRowCount(), 0, batch)) < 0)
            return rc;
        rc = 0;
        in.advance(end);
        ++image->rowsRead;
        image->sentences += !(row.status & DATAN_ST_UNNUMBERED);
        if (image->rowsRead % 10 == 0 && m) {
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_PAIR_READING, image->rowsRead, int(rowCount) - image->rowsRead);
            platform::keepAlive();
        }
    }
    if (rc == 0 && (rc = list.AppendRows(list.GetRowCount(), 0, batch)) > 0)
        rc = 0;
    return rc;
}

namespace {

// The bytes of the framed rows, from a row's start: need and left as the stream's.
struct RowBytes {
    const BYTE* p;
    long n;
    int need(size_t k) const { return long(k) > n ? DATAN_ERR_WIO_READ : 0; }
    long left() const { return n; }
    const BYTE* data() const { return p; }
};

// The rows' bytes from a row's start at, as one walk along the rows finds
// them in the file's mapping: need and left as the stream's.
struct WalkBytes {
    const BYTE* start;
    size_t total;
    size_t at = 0;
    // The walk takes no bytes from here on.
    size_t limit = SIZE_MAX;
    int need(size_t k) const { return at + k <= std::min(total, limit) ? 0 : DATAN_ERR_WIO_READ; }
    long left() const { return long(total - at); }
    const BYTE* data() const { return start + at; }
};

// The rows' bytes of a file read whole, in a block of ResizeBlock's.
class RowsBlock {
public:
    RowsBlock() = default;
    ~RowsBlock() { datan::FreeBlock(m_data, m_mapped); }
    RowsBlock(const RowsBlock&) = delete;
    RowsBlock& operator=(const RowsBlock&) = delete;
    // Room for bytes bytes; false where there is none.
    bool allocate(size_t bytes)
    {
        void* p = datan::ResizeBlock(nullptr, &m_mapped, 0, std::max<size_t>(bytes, 1), kMapFrom);
        m_data = static_cast<BYTE*>(p);
        return p != nullptr;
    }
    BYTE* data() const { return m_data; }

private:
    // A block this large is a mapping on huge pages, which the reads fill
    // with far fewer page faults than malloc's small pages.
    static constexpr size_t kMapFrom = size_t(8) << 20;
    BYTE* m_data = nullptr;
    size_t m_mapped = 0;
};

// The file's reads go in pieces of at least this on threads of their own:
// a read from the page cache copies several gigabytes a second (the bench's
// plain read of its 82 MB file: 9-12 ms of CPU, 7-8.6 GB/s), so a 4 MB
// piece is well under a millisecond and a smaller one gains less than its
// thread's waking costs. Measured (bench file on the cores, load 47): pieces
// of 1, 4 and 16 MB opened it in 86, 49 and 64 ms.
constexpr size_t kReadPiece = size_t(4) << 20;

// The bytes bytes of fd from its place from into to, read with plain reads in
// pieces on up to threads threads; how many were read from the start on
// without a gap. A file cut meanwhile, or a failing read, gives fewer: the
// rows behind them are then a short read, as the stream's would be.
size_t readWhole(int fd, long from, BYTE* to, size_t bytes, int threads)
{
    const size_t pieces = std::clamp<size_t>(bytes / kReadPiece, 1, size_t(std::max(threads, 1)));
    auto pieceStart = [&](size_t k) { return size_t(uint64_t(bytes) * k / pieces); };
    std::vector<size_t> got(pieces, 0);
    datan::RunParallel(int(pieces), threads, [&](int job) {
        const size_t k = size_t(job), begin = pieceStart(k), end = pieceStart(k + 1);
        size_t at = begin;
        while (at < end) {
            const ssize_t n = ::pread(fd, to + at, end - at, off_t(from) + off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += size_t(n);
        }
        got[k] = at - begin;
    });
    size_t have = 0;
    for (size_t k = 0; k < pieces; ++k) {
        have += got[k];
        if (pieceStart(k) + got[k] < pieceStart(k + 1))
            break;
    }
    return have;
}

// A place seems to start a row when this many rows from it pass the
// judgement: a place inside a row's texts passes one row's checks now and
// then, eight in a row hardly ever (and a wrong place only costs the file's
// walk its own decoding of the stretch, never a wrong row).
constexpr int kRowsToTrust = 8;
// How far into its stretch a walk looks for such a place, and how far past
// the stretch's end the rows it tries from there may reach.
constexpr size_t kSeekBytes = 65536;
constexpr size_t kTrustBytes = size_t(1) << 20;

}  // namespace

// The rows are found on several threads at once, in the rows' bytes read
// whole: each walks a stretch of the file from a place that seems to start a row,
// and decodes the rows it finds, while the bytes it reads are in the cache.
// The file's own walk from its first row takes a stretch's rows where it
// lands on that place and walks on its own where it does not, so that the
// rows, the first refusal and its code are the row-by-row road's; the rows
// it walked itself are decoded afterwards, and the file's last row waits
// for the model. The batches are committed in their order; nothing reaches
// the list before every row was framed and every range decoded.
//
// The phases, in the order run takes them, each a member function:
// readBytes, walkStretches, followFile, decodeOwnRows, leaveLastRowToModel,
// handOver, then the trailer and store.
class CdataNPairFile::RangesRead {
public:
    RangesRead(CdataNPairFile& file, Stream& in, Image* image, int threads, int rowsPerRange)
        : m_file(file), m_in(in), m_image(image), m_list(image->list), m_threads(threads), m_per(size_t(rowsPerRange)),
          m_rowCount(image->rowCount < 0 ? 0 : image->rowCount), m_from(in.position())
    {
    }

    // 0, a refusal's code, or kReadRowByRow when there was no room for the
    // rows' bytes (nothing was read then).
    int run()
    {
        if (!readBytes())
            return kReadRowByRow;
        walkStretches();
        if (int rc = followFile())
            return rc;
        decodeOwnRows();
        leaveLastRowToModel();
        for (Segment& s : m_segments)
            if (s.decoded().rc < 0)
                return s.decoded().rc;
        std::vector<CdataNSentList::Batch> batches = handOver();
        // The trailer comes from the bytes read with the rows, so that what is
        // opened is one read of the file, whatever happens to it meanwhile.
        const size_t rowsEnd = m_starts[size_t(m_r)];
        if (int code = m_in.take(m_from + long(rowsEnd), m_start + rowsEnd, m_total - rowsEnd))
            return code;
        return store(batches);
    }

private:
    // Rows decoded into a batch of their own that points into the rows' bytes:
    // those that wait for the model, by their row of the file, and their
    // information end to end, with its rows of the batch and lengths.
    struct Decoded {
        CdataNSentList::Batch batch;
        int rc = 0;
        std::vector<std::pair<size_t, Image::Row>> waiting;
        std::string info;
        std::vector<std::pair<int, int32_t>> infos;
    };

    // A stretch of the file walked from a place that starts a row there, or
    // seems to: the rows one after another, each judged as the row-by-row road
    // judges it, up to the first at or behind the stretch's end, or the first
    // the judgement refuses (with its code). Its rows are decoded as they are
    // walked, none taken for the file's last.
    struct Walk {
        bool found = false;
        std::vector<size_t> starts;  // row i lies from starts[i] to starts[i + 1]
        std::vector<int32_t> numberedBefore;  // numbered rows before row i
        int rc = 0;
        Decoded decoded;
        size_t rows() const { return starts.empty() ? 0 : starts.size() - 1; }
    };

    // Rows of the file taken from one walk whole, or to be decoded on their own.
    struct Segment {
        size_t first = 0, rows = 0;
        Walk* walk = nullptr;
        bool endsFile = false;  // the walk's row rows - 1 is the file's last
        Decoded own;
        Decoded& decoded() { return walk ? walk->decoded : own; }
    };

    // The rows' bytes, read whole into the block; false without room for them.
    bool readBytes()
    {
        // Without room for the rest of the file it is read as it always was, a
        // row at a time through a buffer of the longest row.
        if (!m_block.allocate(size_t(m_in.left())))
            return false;
        m_start = m_block.data();
        m_total = readWhole(m_in.descriptor(), m_from, m_block.data(), size_t(m_in.left()), m_threads);
        return true;
    }

    // Every stretch walked and its rows decoded, on the threads; the table of
    // the file's row starts is made meanwhile by the thread that first runs
    // out of stretches.
    void walkStretches()
    {
        // As many stretches to walk as ranges of rows, by the bytes a row
        // holds on the average.
        m_parts =
            std::max<size_t>(1, std::min<size_t>((size_t(m_rowCount) + m_per - 1) / m_per, m_total / PAIR_RECORD));
        m_walks.resize(m_parts);
        const size_t bound = size_t(std::min(m_rowCount, long(m_total / PAIR_RECORD)));
        datan::RunParallel(int(m_parts) + 1, m_threads, [&](int job) {
            const size_t t = size_t(job);
            if (t < m_parts) {
                walkStretch(t);
                return;
            }
            try {
                m_starts.assign(bound + 2, 0);
                m_startsTaken = true;
            } catch (const std::bad_alloc&) {
            }
        });
        rethrowFailure();
        if (!m_startsTaken)
            throw std::bad_alloc();
    }

    size_t partStart(size_t t) const { return t >= m_parts ? m_total : size_t(uint64_t(m_total) * t / m_parts); }

    // Stretch t: from its first row (the first stretch) or from the first
    // place in it from which a few rows pass the judgement, its rows framed
    // and decoded to the first at or behind its end.
    void walkStretch(size_t t)
    {
        Walk& walk = m_walks[t];
        try {
            const size_t first = partStart(t), last = partStart(t + 1);
            WalkBytes bytes{m_start, m_total, first};
            size_t asked = first, end = 0;
            Image::Row row;
            // Rows that seem to start at a place but reach far are not waited for.
            bytes.limit = std::min(m_total, last + kTrustBytes);
            size_t at = first;
            const size_t seekEnd = std::min(last, first + kSeekBytes);
            for (; t > 0 && at < seekEnd; ++at) {
                size_t p = at;
                int rows = 0;
                while (rows < kRowsToTrust && frameAt(bytes, p, asked, &row, &end) == 0) {
                    p += end;
                    ++rows;
                }
                if (rows == kRowsToTrust)
                    break;
            }
            if (t > 0 && at >= seekEnd)
                return;
            bytes.limit = SIZE_MAX;
            walk.found = true;
            // The rows the stretch holds at the file's average row.
            const size_t average = m_rowCount > 0 ? m_total / size_t(m_rowCount) : m_total;
            const size_t expected = (last - at) / std::max<size_t>(PAIR_RECORD, average) + 1;
            walk.starts.reserve(expected + 1);
            walk.numberedBefore.reserve(expected + 1);
            walk.decoded.batch.ReserveViews(int(std::min<size_t>(expected, INT_MAX)));
            walk.starts.push_back(at);
            walk.numberedBefore.push_back(0);
            // Each row is decoded as soon as it is framed, while the bytes
            // asked for ahead are still in the cache.
            while (at < last) {
                if ((walk.rc = frameAt(bytes, at, asked, &row, &end)))
                    break;
                if (walk.decoded.rc == 0)
                    decodeRow(m_start + at, row, walk.rows(), false, walk.decoded);
                at += end;
                walk.starts.push_back(at);
                walk.numberedBefore.push_back(walk.numberedBefore.back() + !(row.status & DATAN_ST_UNNUMBERED));
            }
        } catch (const std::bad_alloc&) {
            walk.found = false;
        } catch (...) {
            walk.found = false;
            keepFailure();
        }
    }

    // The file's own walk from its first row: a stretch's rows where it lands
    // on the place the stretch's walk started from, its own rows elsewhere, up
    // to the file's last row or the first the judgement refuses (its code).
    int followFile()
    {
        m_msg = m_file.msg();
        // Rows to be decoded afterwards go in segments of a few, so that the
        // threads share them.
        m_piece = std::max<size_t>(1, m_per / size_t(m_threads));
        WalkBytes bytes{m_start, m_total};
        size_t at = 0, asked = 0;
        size_t next = 0;  // the first walk whose place may still lie ahead
        while (m_r < m_rowCount) {
            while (next < m_walks.size() && (!m_walks[next].found || m_walks[next].starts[0] < at))
                ++next;
            if (next < m_walks.size() && m_walks[next].starts[0] == at) {
                // From here the file's rows are that walk's.
                Walk& walk = m_walks[next++];
                const size_t first = size_t(m_r);
                const size_t k = std::min(walk.rows(), size_t(m_rowCount - m_r));
                took(walk.starts.data() + 1, k, walk.numberedBefore[k]);
                Segment& s = m_segments.emplace_back();
                s.first = first;
                s.rows = k;
                s.walk = &walk;
                s.endsFile = m_r == m_rowCount;
                if (m_r < m_rowCount && k == walk.rows() && walk.rc)
                    return walk.rc;
                at = m_starts[size_t(m_r)];
                continue;
            }
            Image::Row row;
            size_t end = 0;
            if (int rc = frameAt(bytes, at, asked, &row, &end))
                return rc;
            at += end;
            took(&at, 1, !(row.status & DATAN_ST_UNNUMBERED));
            own(size_t(m_r) - 1, 1);
        }
        return 0;
    }

    // The rows the file's walk took itself, decoded on the threads.
    void decodeOwnRows()
    {
        std::vector<Segment*> owned;
        for (Segment& s : m_segments)
            if (!s.walk)
                owned.push_back(&s);
        datan::RunParallel(int(owned.size()), m_threads, [&](int k) {
            Segment& s = *owned[size_t(k)];
            try {
                decodeRows(m_starts.data() + s.first, s.rows, s.first, true, s.own);
            } catch (...) {
                s.own.rc = DATAN_ERR_MEMORY;
                keepFailure();
            }
        });
        rethrowFailure();
    }

    // A walk that holds the file's last row decoded it, and maybe bytes
    // behind it, as any other row: it keeps the rows before it, and the last
    // row waits for the model as the row-by-row road has it.
    void leaveLastRowToModel()
    {
        for (Segment& s : m_segments) {
            if (!s.endsFile)
                continue;
            Decoded& d = s.walk->decoded;
            const size_t keep = s.rows - 1;
            if (d.rc < 0)
                continue;
            std::erase_if(d.waiting, [&](const auto& w) { return w.first >= keep; });
            const int rows = int(keep - d.waiting.size());
            size_t kept = d.infos.size();
            while (kept > 0 && d.infos[kept - 1].first > rows)
                --kept;
            for (size_t i = kept; i < d.infos.size(); ++i)
                d.info.resize(d.info.size() - size_t(d.infos[i].second));
            d.infos.resize(kept);
            d.batch.KeepFirst(rows);
            const size_t* bounds = s.walk->starts.data() + keep;
            Image::Row row;
            frameBetween(bounds, row);
            row.measure(m_start + bounds[0]);
            d.waiting.emplace_back(keep, row);
        }
    }

    // The segments' rows that wait for the model and their information go to
    // the image; their batches, in the file's order, are returned.
    std::vector<CdataNSentList::Batch> handOver()
    {
        int before = 0;  // the list's rows of the segments before
        size_t infos = m_image->infos.size();
        for (Segment& s : m_segments)
            infos += s.decoded().infos.size();
        m_image->infos.reserve(infos);
        std::vector<CdataNSentList::Batch> batches(m_segments.size());
        for (size_t k = 0; k < m_segments.size(); ++k) {
            Segment& s = m_segments[k];
            Decoded& d = s.decoded();
            // A walk counts its rows from its own first.
            const size_t shift = s.walk ? s.first : 0;
            for (const auto& [i, row] : d.waiting) {
                const size_t at = m_starts[i + shift], end = m_starts[i + shift + 1];
                m_image->waiting.push_back(
                    {int(i + shift), row, std::string(reinterpret_cast<const char*>(m_start + at), end - at)});
            }
            for (const auto& [row, length] : d.infos)
                m_image->infos.push_back({before + row, m_image->info.size(), length});
            m_image->info.push_back(std::move(d.info));
            before += d.batch.GetCount();
            batches[k] = std::move(d.batch);
        }
        return batches;
    }

    // The batches into the list and, at the same time, the information to a
    // work file beside the model's, so that a failure of either leaves the
    // model as it was.
    int store(std::vector<CdataNSentList::Batch>& batches)
    {
        std::vector<int> offsets;
        int rc = 0, infoRc = 0;
        const bool staging = m_image->stageBeside(m_file.m_pOwner->GetModel()->GetWorkFile());
        datan::RunParallel(staging ? 2 : 1, 2, [&](int job) {
            int& code = job ? infoRc : rc;
            try {
                code = job ? m_image->writeInfo(m_image->staged, offsets)
                           : m_list.AppendBatches(batches.data(), int(batches.size()), m_threads);
            } catch (const std::bad_alloc&) {
                code = DATAN_ERR_MEMORY;
            }
        });
        if (rc >= 0 && staging)
            rc = m_image->takeInfoOffsets(m_list, offsets, infoRc);
        return rc < 0 ? rc : 0;
    }

    // Row index of the file, framed as row from its record at base, into
    // out (where it waits for the model when it is the file's last and last
    // is set). Its words and texts are read where the file has them.
    void decodeRow(const BYTE* base, Image::Row& row, size_t index, bool last, Decoded& out)
    {
        try {
            row.measure(base);
            int rc = DATAN_NOT_PLAIN;
            if (!last || long(index) + 1 < m_rowCount) {
                short phrases[2][DATAN_PHRASE_WORDS];
                CdataNSentList::FileSide sides[2];
                for (int side = 0; side < 2; ++side) {
                    const bool present = row.present[side];
                    sides[side] = {present ? reinterpret_cast<const char*>(base + row.textAt[side]) : nullptr,
                                   present ? row.textLength[side] : 0, base + row.attrsAt[side],
                                   present ? RowParts::terminator(base, row, side) : WORD(DATAN_AT_TERMINATOR),
                                   RowParts::phraseTable(base, row, side, phrases[side])};
                }
                rc = m_list.AddFileText(out.batch, row.status & ~PAIR_ST_BOOKMARKED, row.kind, -1,
                                        reinterpret_cast<const char*>(base + row.noteAt), row.noteLength, sides,
                                        (row.status & PAIR_ST_BOOKMARKED) ? 1 : 0, 0);
                if (rc >= 0 && row.infoLength > 0) {
                    out.infos.emplace_back(out.batch.GetCount(), row.infoLength);
                    out.info.append(reinterpret_cast<const char*>(base + row.infoAt), size_t(row.infoLength));
                }
            }
            if (rc == DATAN_NOT_PLAIN)
                out.waiting.emplace_back(index, row);
            else if (rc < 0)
                out.rc = rc;
        } catch (const std::bad_alloc&) {
            out.rc = DATAN_ERR_MEMORY;
        }
    }

    // The row that lies between bounds[0] and bounds[1], framed again.
    void frameBetween(const size_t* bounds, Image::Row& row) const
    {
        RowBytes bytes{m_start + bounds[0], long(bounds[1] - bounds[0])};
        size_t end = 0;
        row.frame(bytes, &end);
    }

    // Rows n of the rows that lie between bounds, the first of them row
    // first of the file, framed again from their bounds.
    void decodeRows(const size_t* bounds, size_t n, size_t first, bool last, Decoded& out)
    {
        Image::Row row;
        for (size_t i = 0; i < n && out.rc == 0; ++i) {
            frameBetween(bounds + i, row);
            decodeRow(m_start + bounds[i], row, first + i, last, out);
        }
    }

    // The next row's record lies where this row's lengths say: each record
    // would wait for memory in turn, unless the bytes ahead are asked for
    // while the rows before them are judged.
    int frameAt(WalkBytes& bytes, size_t at, size_t& asked, Image::Row* row, size_t* end) const
    {
        asked = std::max(asked, at);
        for (const size_t until = std::min(bytes.total, at + kFramingAhead); asked < until; asked += 64)
            __builtin_prefetch(m_start + asked);
        bytes.at = at;
        return row->frame(bytes, end);
    }

    // The next n rows of the file, ending at ends, numbered of them
    // numbered; the progress message goes out at every tenth row.
    void took(const size_t* ends, size_t n, int numbered)
    {
        std::copy(ends, ends + n, m_starts.begin() + m_r + 1);
        m_r += long(n);
        const int before = m_image->rowsRead;
        m_image->rowsRead += int(n);
        m_image->sentences += numbered;
        if (m_msg)
            for (int64_t shown = (int64_t(before) / 10 + 1) * 10; shown <= m_image->rowsRead; shown += 10)
                m_msg->Display(MSGSTYLE_STATUS, DATAN_MSG_PAIR_READING, int(shown), int(m_rowCount - shown));
    }

    // Rows first.. of the file, rows of them, for decodeOwnRows.
    void own(size_t first, size_t rows)
    {
        while (rows > 0) {
            if (m_segments.empty() || m_segments.back().walk || m_segments.back().rows == m_piece
                || m_segments.back().first + m_segments.back().rows != first)
                m_segments.emplace_back().first = first;
            Segment& s = m_segments.back();
            const size_t n = std::min(rows, m_piece - s.rows);
            s.rows += n;
            first += n;
            rows -= n;
        }
    }

    // Anything but a shortage of memory thrown on a thread is thrown again
    // on the caller's once every thread has been joined: a thread left
    // running, or a throw out of one, would end the program.
    void keepFailure()
    {
        std::lock_guard<std::mutex> hold(m_failureLock);
        if (!m_failure)
            m_failure = std::current_exception();
    }
    void rethrowFailure()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    CdataNPairFile& m_file;
    Stream& m_in;
    Image* m_image;
    CdataNSentList& m_list;
    const int m_threads;
    const size_t m_per;  // rows a range holds
    const long m_rowCount;
    const long m_from;  // the rows' first byte in the file
    RowsBlock m_block;
    const BYTE* m_start = nullptr;
    size_t m_total = 0;  // bytes read without a gap
    size_t m_parts = 0;
    std::vector<Walk> m_walks;
    // The file's walk: row r starts at m_starts[r] and ends at m_starts[r + 1].
    std::vector<size_t> m_starts;
    bool m_startsTaken = false;
    std::vector<Segment> m_segments;
    CmsgApi* m_msg = nullptr;
    long m_r = 0;  // rows the file's walk took
    size_t m_piece = 1;
    std::exception_ptr m_failure;
    std::mutex m_failureLock;
};

int CdataNPairFile::readRanges(Stream& in, Image* image, int threads, int rowsPerRange)
{
    return RangesRead(*this, in, image, threads, rowsPerRange).run();
}

int CdataNPairFile::applyImage(Image& image)
{
    CdataNBase* model = m_pOwner->GetModel();
    CdataDocParam* param = m_pOwner->GetDocParam();
    CengineAccessManageDictID* ids = m_pOwner->GetDictIDManager();
    // The dictionary ids are judged first: a refusal leaves everything as it was.
    if (image.dictIdsLength > 0 && ids && !ids->LoadData(image.dictIds.data(), image.dictIdsLength))
        return DATAN_ERR_PAIR_FORMAT;

    if (param)
        param->SetDefaults(nullptr, nullptr, nullptr);
    int rc = model->ResetDocument(0, 1);
    if (rc < 0)
        return rc;
    if (param && image.dictIdsLength > 0 && ids)
        param->RenumberDicts(ids);

    const WORD expected = m_pOwner->GetDirection() ? PAIR_MODE_JE : 0;
    const WORD importMode = image.modeWord & PAIR_IMPORT_MASK;
    model->SetImportMode(importMode);
    if ((image.modeWord & 0xE0FF) != expected)
        if (CmsgApi* m = msg())
            m->Display(MSGSTYLE_BOX_WARN, DATAN_MSG_PAIR_BAD_FILE, 0);
    model->SetOriginalExt(image.ext);
    if (hasCatalog(importMode) && model->GetIo())
        model->GetIo()->ReadCatalog(image.catalog.c_str());
    if (WORD* palette = m_pOwner->GetPaletteCodes())
        std::copy(image.palette.begin(), image.palette.end(), palette);

    if (param) {
        if (!param->ReadModeBlock(image.mode.data(), image.modeLength > 0 ? image.modeLength : 0, 0))
            if (CmsgApi* m = msg())
                m->Display(MSGSTYLE_BOX_WARN, DATAN_MSG_MODE_REFUSED);
        if (!param->LoadDict(image.dict.data(), image.dictLength > 0 ? image.dictLength : 0)) {
            if (CmsgApi* m = msg())
                m->Display(MSGSTYLE_BOX_WARN, DATAN_MSG_DICT_REFUSED);
            param->m_dictInfo.m_dictList.Clear();
            param->ReadDictDefaults(&param->m_dictInfo, nullptr);
            param->ReadDictSettings(nullptr, &param->m_dictInfo, 0);
        }
    }

    CdataNPane* pane = model->GetPane();
    if (pane)
        pane->BeginUpdate();
    if (model->IsEmptyDocument() && model->GetRowCount() == 1)
        rc = model->DeleteSentence(1, 0);
    CdataNSentList* list = model->GetList();
    if (rc >= 0 && list) {
        list->Swap(image.list);
        if (CdataNWio* wio = model->GetWorkFile()) {
            if (image.infoStaged) {
                wio->TakeOver(image.staged);
            } else {
                std::vector<int> offsets;
                const int failed = image.writeInfo(*wio, offsets);
                rc = image.takeInfoOffsets(*list, offsets, failed);
            }
        }
    }
    RowParts parts;
    for (size_t w = 0; w < image.waiting.size() && rc >= 0; ++w)
        rc = image.waiting[w].index + 1 < image.rowCount ? storeRow(image, w, parts) : editRow(image, w, parts);
    if (rc >= 0)
        applyTrailer(image);
    if (pane)
        pane->EndUpdate();
    model->CommitCurrent();
    return rc < 0 ? rc : 0;
}

// A row other than the last whose text the edit buffer normalises: the
// model's insert, and the file's words then only where they still cover the
// stored text. The rows before it are in the model.
int CdataNPairFile::storeRow(const Image& image, size_t waiting, RowParts& parts)
{
    const Image::Waiting& w = image.waiting[waiting];
    const Image::Row& r = w.row;
    const BYTE* base = reinterpret_cast<const BYTE*>(w.bytes.data());
    CdataNBase* model = m_pOwner->GetModel();
    CdataNSentList* list = model->GetList();
    parts.take(base, r);
    const WORD flags = r.status & ~PAIR_ST_BOOKMARKED;
    const DWORD mask = (r.status & PAIR_ST_BOOKMARKED) ? 1 : 0;
    int infoOffset = -1;
    if (r.infoLength > 0)
        if (CdataNWio* wio = model->GetWorkFile())
            if ((infoOffset = wio->Write(-1, r.infoLength, base + r.infoAt)) < 0)
                return infoOffset;
    const int row = w.index + 1;
    int rc = model->InsertSentence(w.index, parts.text[0], parts.text[1], flags, r.kind, 0, parts.note, 0, mask, 0);
    for (int side = 0; side < 2 && rc >= 0; ++side) {
        const char* stored = r.present[side] ? list->GetText(row, 0, side) : nullptr;
        if (stored && std::strlen(stored) + 1 == parts.attrs[side].size())
            rc = list->SetAttrs(row, 0, side, parts.attrs[side].data());
        if (rc >= 0)
            rc = list->SetPhrases(row, 0, side, parts.phrases[side]);
    }
    return rc < 0 ? rc : list->SetInfoOffset(row, 0, infoOffset);
}

// The last row takes the model's path, which leaves the model as an edit
// would: the row current, the document modified.
int CdataNPairFile::editRow(const Image& image, size_t waiting, RowParts& parts)
{
    const Image::Waiting& w = image.waiting[waiting];
    const Image::Row& r = w.row;
    const BYTE* base = reinterpret_cast<const BYTE*>(w.bytes.data());
    CdataNBase* model = m_pOwner->GetModel();
    parts.take(base, r);
    int rc = model->InsertSentence(w.index, parts.text[0], parts.text[1], r.status & ~PAIR_ST_BOOKMARKED, r.kind, 0,
                                   parts.note, 0, (r.status & PAIR_ST_BOOKMARKED) ? 1 : 0, 0);
    const int row = w.index + 1;
    for (int side = 0; side < 2 && rc >= 0; ++side) {
        // The model may store a text other than the file's (normalised
        // bytes): the file's attribute words would not cover it, and the
        // model's own stand.
        const char* stored = r.present[side] ? model->GetText(row, side, 0) : nullptr;
        if (stored && std::strlen(stored) + 1 == parts.attrs[side].size())
            rc = model->SetAttrs(row, side, parts.attrs[side].data(), 0, 0);
    }
    if (r.plain() || rc < 0)
        return rc;
    rc = model->SetTranslateInfo(row, 0, r.infoLength > 0 ? r.infoLength : 0,
                                 r.infoLength > 0 ? base + r.infoAt : nullptr, parts.phrases[0], parts.phrases[1], 0);
    for (int side = 0; side < 2 && rc >= 0; ++side)
        rc = model->SetPhrases(row, side, 0, parts.phrases[side], 0);
    return rc;
}

void CdataNPairFile::applyTrailer(Image& image)
{
    CdataNBase* model = m_pOwner->GetModel();
    CdataDocParam* param = m_pOwner->GetDocParam();
    CdataAppParam* app = m_pOwner->GetAppParam();
    const int direction = m_pOwner->GetDirection();
    if (image.endsAfterRows || image.trailerParts < 1) {
        if (app)
            app->ReadSetupBlock(direction, nullptr, 0);
        return;
    }
    if (app) {
        if (!app->ReadSetupBlock(direction, image.setup.data(), image.setupLength > 0 ? image.setupLength : 0))
            return;
        if (param)
            param->SetStyleName(app->GetStyleName(direction));
    }
    if (image.trailerParts < 2 || (param && !param->ReadTMBlock(image.tm.data(), std::max(image.tmLength, 0))))
        return;
    if (image.trailerParts < 3
        || (param && !param->ReadSpellBlock(image.spell.data(), std::max(image.spellLength, 0))))
        return;
    if (image.trailerParts < 4 || !m_pOwner->LoadDefwords(image.defwords.data(), std::max(image.defwordsLength, 0)))
        return;
    if (image.trailerParts < 6)
        return;
    model->SetBookmarkCategoryString(image.categories.c_str());
    if (!image.masksValid) {
        if (image.masksRefused)
            reportBookmarks(0);
        return;
    }
    // A mask for a row the file does not hold, or for a row named before,
    // is dropped; the sound ones stand, and the user hears of the rest.
    const int rows = model->GetRowCount();
    std::vector<std::pair<int32_t, uint64_t>> sound;
    std::vector<bool> named(size_t(std::max(rows, 0)) + 1, false);
    for (const auto& entry : image.masks) {
        if (entry.first < 1 || entry.first > rows || named[size_t(entry.first)])
            continue;
        named[size_t(entry.first)] = true;
        sound.push_back(entry);
    }
    model->ClearAllBookmarks();
    model->SetBookmarkMasks(sound);
    if (image.masksComplete)
        model->SetBookmarkCategory(unsigned(image.category));
    if (sound.size() != image.masks.size() || !image.masksComplete)
        reportBookmarks(int(sound.size()));
}

void CdataNPairFile::reportBookmarks(int kept)
{
    CmsgApi* m = msg();
    if (!m)
        return;
    CString text;
    text.Format(J("ブックマークの情報が一部壊れていたため、正しいブックマーク%d件だけを読み込みました。").c_str(), kept);
    m->Display(m_pOwner->GetFrameWnd(), MSGSTYLE_BOX_WARN, "%s", text.GetString());
}

void CdataNPairFile::reportRead(int code, int sentences)
{
    CmsgApi* m = msg();
    if (!m)
        return;
    if (sentences > 0)
        m->Display(MSGSTYLE_STATUS, DATAN_MSG_READ_DONE, sentences);
    else
        m->Display(MSGSTYLE_STATUS, DATAN_MSG_READ_NOTHING);
    if (code >= 0)
        return;
    const char* cause = code == DATAN_ERR_PAIR_VERSION ? "データファイルのバージョンが不正"
                        : code == DATAN_ERR_MEMORY     ? "メモリ不足"
                        : code == DATAN_ERR_PAIR_FORMAT ? "ファイルフォーマット異常"
                        : code == DATAN_ERR_WIO_READ    ? "ファイルリードエラー"
                                                        : "原因不明";
    CString text;
    text.Format(m->LoadString(DATAN_MSG_PAIR_BAD_FILE).GetString(), code);
    m->Display(m_pOwner->GetFrameWnd(), MSGSTYLE_FRAME_BOX_8706, "%s(%s)", text.GetString(), J(cause).c_str());
}

// ----------------------------------------------------------------- writing

short CdataNPairFile::WritePairFile(const char* path, int quiet)
{
    CdataNBase* model = m_pOwner->GetModel();
    if (!model)
        return short(DATAN_ERR_ARG);
    SetWaitCursor(1);
    const std::string osPath = path && *path ? platform::toOsPath(path) : std::string();
    if (osPath.empty() || access(platform::osFolderOf(osPath).c_str(), W_OK | X_OK) != 0) {
        const int error = errno;
        SetWaitCursor(-1);
        if (CmsgApi* m = msg())
            m->Display(m_pOwner->GetFrameWnd(), MSGSTYLE_BOX_WARN, DATAN_MSG_PAIR_OPEN_FAILED, error);
        return short(DATAN_ERR_WIO_OPEN);
    }
    // The file is made in memory and replaces the target whole (a synced
    // temporary file renamed over it): a failed or interrupted save leaves
    // the earlier file as it was.
    int rc = 0, error = 0;
    try {
        Writer image;
        rc = writeImage(image, quiet);
        if (!rc && !platform::replaceFile(osPath, image.view())) {
            error = errno;
            rc = DATAN_ERR_WIO_WRITE;
        }
    } catch (const std::bad_alloc&) {
        rc = DATAN_ERR_MEMORY;
    }
    SetWaitCursor(-1);
    if (rc) {
        if (CmsgApi* m = msg()) {
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_SAVE_FAILED_STATUS);
            m->Display(m_pOwner->GetFrameWnd(), MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_PAIR_SAVE_FAILED,
                       platform::userPath(path).c_str());
        }
        return error ? short(error) : short(DATAN_ERR_WIO_WRITE);
    }
    if (!quiet)
        if (CmsgApi* m = msg())
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_SAVED);
    return 0;
}

// Written in the order the file is read: the head, the rows, the trailer.
int CdataNPairFile::writeImage(Writer& out, int quiet)
{
    CdataNBase* model = m_pOwner->GetModel();
    // The rows' bytes: each text with its attribute words, the notes and records.
    if (CdataNSentList* list = model->GetList())
        out.reserve(3 * size_t(list->GetStore(CdataNSentList::SRC_TEXT)->GetBufferUnits()
                               + list->GetStore(CdataNSentList::TRN_TEXT)->GetBufferUnits())
                    + size_t(list->GetStore(CdataNSentList::NOTE)->GetBufferUnits())
                    + size_t(model->GetRowCount()) * PAIR_RECORD + 65536);
    std::vector<BYTE> buffer(DATAN_PAIR_BLOCK_MAX);
    writeHead(out, buffer);
    writeRows(out, buffer, quiet);
    writeTrailer(out, buffer);
    return out.rc();
}

void CdataNPairFile::writeBlock(Writer& out, std::vector<BYTE>& buffer, int (CdataDocParam::*produce)(BYTE*, int*))
{
    // A block its writer refuses (it would not fit) fails the save: an empty
    // block in its place would lose those settings without a word.
    int length = 0;
    if (CdataDocParam* param = m_pOwner->GetDocParam(); param && !(param->*produce)(buffer.data(), &length))
        out.fail();
    out.block(buffer.data(), length);
}

void CdataNPairFile::writeHead(Writer& out, std::vector<BYTE>& buffer)
{
    CdataNBase* model = m_pOwner->GetModel();
    CdataAppParam* app = m_pOwner->GetAppParam();
    CengineAccessManageDictID* ids = m_pOwner->GetDictIDManager();
    CdataNIo* io = model->GetIo();
    const WORD importMode = io ? io->GetImportMode() : 0;

    BYTE header[PAIR_HEADER] = {};
    platform::putLe16(header, PAIR_VERSION);
    platform::putLe16(header + 2, importMode | (m_pOwner->GetDirection() ? PAIR_MODE_JE : 0));
    if (io)
        std::memcpy(header + 4, io->GetOriginalExt(), std::strlen(io->GetOriginalExt()));
    const CString title = app ? app->GetAppTitle() : CString();
    std::memcpy(header + 20, title.GetString(), std::min<size_t>(size_t(title.GetLength()), 15));
    platform::putLe32(header + 36, model->GetRowCount());
    out.bytes(header, sizeof header);

    if (hasCatalog(importMode)) {
        const char* catalog = io ? io->GetCatalogPath() : "";
        out.block(reinterpret_cast<const BYTE*>(catalog), int(std::strlen(catalog)) + 1);
    }

    std::vector<WORD> palette(DATAN_PAIR_PALETTE, 0);
    if (const WORD* codes = m_pOwner->GetPaletteCodes())
        std::copy(codes, codes + DATAN_PAIR_PALETTE, palette.begin());
    out.i32(DATAN_PAIR_PALETTE);
    out.words(palette.data(), DATAN_PAIR_PALETTE);

    const int idsLength = ids ? ids->SaveData(nullptr) : 0;
    out.i32(idsLength);
    if (idsLength > 0) {
        std::vector<BYTE> bytes(size_t(idsLength) + 1);
        ids->SaveData(bytes.data());
        out.bytes(bytes.data(), size_t(idsLength));
    }

    writeBlock(out, buffer, &CdataDocParam::WriteModeBlock);
    writeBlock(out, buffer, &CdataDocParam::SaveDict);
}

void CdataNPairFile::writeRows(Writer& out, std::vector<BYTE>& buffer, int quiet)
{
    CdataNBase* model = m_pOwner->GetModel();
    const int rows = model->GetRowCount();
    for (int row = 1; row <= rows && !out.rc(); ++row) {
        const uint64_t mask = model->GetBookmarkMask(row, 0);
        const char* note = model->GetNote(row, 0);
        const char* text[2] = {model->GetText(row, 0, 0), model->GetText(row, 1, 0)};
        int length[2];
        for (int side = 0; side < 2; ++side)
            length[side] = text[side] ? int(std::strlen(text[side])) + 1 : 0;
        int infoLength = 0;
        if (model->GetTranslateInfo(row, 0, &infoLength, buffer.data(), DATAN_PAIR_BLOCK_MAX, nullptr, nullptr) < 0
            || infoLength < 0 || infoLength > DATAN_PAIR_BLOCK_MAX)
            infoLength = 0;
        const short* table[2] = {model->GetPhrases(row, 0, 0), model->GetPhrases(row, 1, 0)};
        BYTE rec[PAIR_RECORD];
        platform::putLe16(rec, model->GetKind(row, 0));
        platform::putLe16(rec + 2, model->GetFlags(row, 0) | (mask ? PAIR_ST_BOOKMARKED : 0));
        platform::putLe32(rec + 4, note ? int32_t(std::strlen(note)) : 0);
        platform::putLe32(rec + 8, length[0]);
        platform::putLe32(rec + 12, length[1]);
        platform::putLe32(rec + 16, infoLength);
        platform::putLe16(rec + 20, table[0] ? table[0][0] : 0);
        platform::putLe16(rec + 22, table[1] ? table[1][0] : 0);
        out.bytes(rec, sizeof rec);
        if (note)
            out.bytes(note, std::strlen(note));
        for (int side = 0; side < 2; ++side) {
            if (!length[side])
                continue;
            out.bytes(text[side], size_t(length[side]));
            out.words(model->GetAttrs(row, side, 0), length[side]);
        }
        out.bytes(buffer.data(), size_t(infoLength));
        for (int side = 0; side < 2; ++side) {
            const int count = table[side] ? table[side][0] : 0;
            if (count <= 0)
                continue;
            out.words(reinterpret_cast<const WORD*>(table[side]), 5 * count + 1);
        }
        if (!quiet && row % 10 == 0)
            if (CmsgApi* m = msg()) {
                m->Display(MSGSTYLE_STATUS, DATAN_MSG_PAIR_WRITING, row, rows - row);
                platform::keepAlive();
            }
    }
}

void CdataNPairFile::writeTrailer(Writer& out, std::vector<BYTE>& buffer)
{
    CdataNBase* model = m_pOwner->GetModel();
    int setupLength = 0;
    if (CdataAppParam* app = m_pOwner->GetAppParam())
        app->WriteSetupBlock(m_pOwner->GetDirection(), buffer.data(), &setupLength);
    out.block(buffer.data(), setupLength);
    writeBlock(out, buffer, &CdataDocParam::WriteTMBlock);
    writeBlock(out, buffer, &CdataDocParam::WriteSpellBlock);
    std::vector<BYTE> defwords;
    if (!m_pOwner->SaveDefwords(&defwords))
        out.fail();
    out.block(defwords.data(), int(defwords.size()));
    out.i32(int32_t(model->GetBookmarkCategory()));
    const CString categories = model->GetBookmarkCategoryString();
    out.block(reinterpret_cast<const BYTE*>(categories.GetString()), categories.GetLength());
    const int rows = model->GetRowCount();
    std::vector<std::pair<int, uint64_t>> masks;
    for (int row = 1; row <= rows; ++row)
        if (uint64_t mask = model->GetBookmarkMask(row, 0))
            masks.emplace_back(row, mask);
    out.i32(int32_t(masks.size()));
    for (const auto& [row, mask] : masks) {
        out.i32(row);
        out.i32(int32_t(uint32_t(mask)));
        out.i32(int32_t(uint32_t(mask >> 32)));
    }
}
