// Reading and writing the native pair file. The reader takes the whole file
// into an image first and touches the model only when the image is complete;
// the writer makes the file in memory and replaces the target whole.
#include "dataNPairFile.h"

#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "libs/engineAccess/engineAccessData.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"
#include "utilSjis.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr WORD PAIR_VERSION = 1;
constexpr WORD PAIR_MODE_JE = 0x0010;
constexpr WORD PAIR_IMPORT_MASK = 0x0F00;
constexpr WORD PAIR_ST_BOOKMARKED = 0x0020;
constexpr int PAIR_HEADER = 40;
constexpr int PAIR_RECORD = 24;

bool hasCatalog(WORD importMode) { return importMode == DATAN_IMPORT_SGML || importMode == DATAN_IMPORT_TAGGED; }

int16_t get16(const BYTE* p) { return int16_t(p[0] | p[1] << 8); }
int32_t get32(const BYTE* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
void put16(BYTE* p, int v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
void put32(BYTE* p, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(uint32_t(v) >> (8 * i));
}

// Reads from the stream as the file's lengths direct, judging each length
// before anything is allocated for it: a length beyond what the file still
// holds is a short read, a size beyond what an int buffer can hold no memory.
class Reader {
public:
    Reader(FILE* fp, long size) : m_fp(fp), m_left(size) {}
    long left() const { return m_left; }
    int bytes(void* to, long n)
    {
        if (n > m_left)
            return DATAN_ERR_WIO_READ;
        int rc = CdataNPairFile::readBytes(to, 1, size_t(n), m_fp);
        m_left -= n;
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
        if (*length > m_left)
            return DATAN_ERR_WIO_READ;
        out->resize(size_t(*length));
        return bytes(out->data(), *length);
    }
    int words(std::vector<WORD>* out, long count)
    {
        if (count * 2 > m_left)
            return DATAN_ERR_WIO_READ;
        // Read in place, then each word from its own two bytes.
        out->resize(size_t(count));
        int rc = bytes(out->data(), count * 2);
        BYTE* raw = reinterpret_cast<BYTE*>(out->data());
        for (long i = 0; rc == 0 && i < count; ++i)
            (*out)[size_t(i)] = WORD(get16(raw + i * 2));
        return rc;
    }

private:
    FILE* m_fp;
    long m_left;
};

// Little-endian fields onto the stream; the first failure is kept and ends the writing.
class Writer {
public:
    explicit Writer(FILE* fp) : m_fp(fp) {}
    void bytes(const void* p, size_t n)
    {
        if (!m_rc && n)
            m_rc = CdataNPairFile::writeBytes(p, 1, n, m_fp);
    }
    void i32(int32_t v)
    {
        BYTE b[4];
        put32(b, v);
        bytes(b, 4);
    }
    void u16(int v)
    {
        BYTE b[2];
        put16(b, v);
        bytes(b, 2);
    }
    // A null w writes n zero words.
    void words(const WORD* w, int n)
    {
        m_raw.resize(size_t(n) * 2);
        for (int i = 0; i < n; ++i)
            put16(&m_raw[size_t(i) * 2], w ? w[i] : 0);
        bytes(m_raw.data(), m_raw.size());
    }
    void block(const BYTE* p, int n)
    {
        i32(n);
        if (n > 0)
            bytes(p, size_t(n));
    }
    int rc() const { return m_rc; }
    void fail() { if (!m_rc) m_rc = DATAN_ERR_WIO_WRITE; }

private:
    FILE* m_fp;
    int m_rc = 0;
    // Reused by every row's words.
    std::vector<BYTE> m_raw;
};

// The folder of a POSIX path.
std::string folderOf(const std::string& osPath)
{
    const size_t slash = osPath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash);
}

}  // namespace

// The whole file as read, before any of it reaches the model.
struct CdataNPairFile::Image {
    WORD modeWord = 0;
    char ext[17] = {};
    int32_t rowCount = 0;
    std::string catalog;
    std::vector<WORD> palette;
    std::vector<BYTE> dictIds, mode, dict;
    int32_t dictIdsLength = 0, modeLength = 0, dictLength = 0;
    struct Row {
        WORD kind = 0, status = 0;
        std::string note, text[2];
        bool present[2] = {};
        std::vector<WORD> attrs[2];
        std::vector<BYTE> info;
        std::vector<short> phrases[2];
    };
    std::vector<Row> rows;
    // Trailer: how many of its parts were read whole (0 none, 7 all).
    int trailerParts = 0;
    bool endsAfterRows = false;
    std::vector<BYTE> setup, tm, spell, defwords;
    int32_t setupLength = 0, tmLength = 0, spellLength = 0, defwordsLength = 0;
    int32_t category = 0;
    std::string categories;
    bool masksValid = false;
    bool masksComplete = false;
    std::vector<std::pair<int32_t, uint64_t>> masks;
};

int CdataNPairFile::readBytes(void* buffer, size_t size, size_t count, FILE* stream)
{
    return std::fread(buffer, size, count, stream) == count ? 0 : DATAN_ERR_WIO_READ;
}

int CdataNPairFile::writeBytes(const void* buffer, size_t size, size_t count, FILE* stream)
{
    return std::fwrite(buffer, size, count, stream) == count ? 0 : DATAN_ERR_WIO_WRITE;
}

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
            m->Display(m_pOwner->GetFrameWnd(), 8706, DATAN_MSG_PAIR_OPEN_FAILED, error);
        return DATAN_ERR_WIO_OPEN;
    }
    SetWaitCursor(1);
    long size = 0;
    if (std::fseek(fp, 0, SEEK_END) == 0)
        size = std::ftell(fp);
    std::rewind(fp);
    Image image;
    int rc = readImage(fp, size < 0 ? 0 : size, &image);
    std::fclose(fp);
    int sentences = 0;
    if (rc == 0) {
        rc = applyImage(image);
        for (const auto& row : image.rows)
            sentences += !(row.status & DATAN_ST_UNNUMBERED);
    }
    SetWaitCursor(-1);
    reportRead(rc, rc < 0 ? 0 : sentences);
    return rc < 0 ? rc : int(image.rows.size());
}

int CdataNPairFile::readImage(FILE* fp, long fileSize, Image* image)
{
    Reader in(fp, fileSize);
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
    if (int rc = in.block(&image->dict, &image->dictLength, DATAN_PAIR_BLOCK_MAX))
        return rc;

    const long rowCount = image->rowCount < 0 ? 0 : image->rowCount;
    image->rows.reserve(size_t(std::min(rowCount, in.left() / PAIR_RECORD)));
    for (long r = 0; r < rowCount; ++r) {
        BYTE rec[PAIR_RECORD];
        if (int rc = in.bytes(rec, PAIR_RECORD))
            return rc;
        Image::Row row;
        row.kind = WORD(get16(rec));
        row.status = WORD(get16(rec + 2));
        const int32_t noteLength = get32(rec + 4);
        const int32_t textLength[2] = {get32(rec + 8), get32(rec + 12)};
        const int32_t infoLength = get32(rec + 16);
        const int16_t phraseCount[2] = {get16(rec + 20), get16(rec + 22)};
        if (infoLength > DATAN_PAIR_BLOCK_MAX || phraseCount[0] > DATAN_PHRASE_MAX
            || phraseCount[1] > DATAN_PHRASE_MAX)
            return DATAN_ERR_PAIR_FORMAT;
        // Texts grow their buffers to length + 64 bytes.
        for (int32_t length : {noteLength, textLength[0], textLength[1]})
            if (length > INT_MAX - 128 || (length > 0 && long(length) * 2 + 128 > INT_MAX))
                return DATAN_ERR_MEMORY;
        if (noteLength > 0) {
            // A length beyond the file's end is a short file, not a buffer to make.
            if (noteLength > in.left())
                return DATAN_ERR_WIO_READ;
            row.note.resize(size_t(noteLength));
            if (int rc = in.bytes(row.note.data(), noteLength))
                return rc;
            row.note.resize(std::strlen(row.note.c_str()));
        }
        for (int side = 0; side < 2; ++side) {
            const int32_t length = textLength[side];
            if (length <= 0)
                continue;
            if (long(length) * 3 > in.left())
                return DATAN_ERR_WIO_READ;
            std::string text(size_t(length), '\0');
            if (int rc = in.bytes(text.data(), length))
                return rc;
            if (int rc = in.words(&row.attrs[side], length))
                return rc;
            // The text ends at its first NUL; the attribute words cover it and the terminator.
            text.resize(std::strlen(text.c_str()));
            row.attrs[side].resize(text.size() + 1);
            row.text[side] = std::move(text);
            row.present[side] = true;
        }
        if (infoLength > 0) {
            if (infoLength > in.left())
                return DATAN_ERR_WIO_READ;
            row.info.resize(size_t(infoLength));
            if (int rc = in.bytes(row.info.data(), infoLength))
                return rc;
        }
        for (int side = 0; side < 2; ++side) {
            row.phrases[side].assign(DATAN_PHRASE_WORDS, 0);
            if (phraseCount[side] <= 0)
                continue;
            std::vector<WORD> table;
            if (int rc = in.words(&table, 5L * phraseCount[side] + 1))
                return rc;
            if (table[0] != WORD(phraseCount[side]))
                return DATAN_ERR_PAIR_FORMAT;
            std::copy(table.begin(), table.end(), row.phrases[side].begin());
        }
        image->rows.push_back(std::move(row));
    }

    // The trailer may end anywhere; what was read whole is kept.
    if (in.left() == 0) {
        image->endsAfterRows = true;
        return 0;
    }
    if (in.block(&image->setup, &image->setupLength, DATAN_PAIR_BLOCK_MAX))
        return 0;
    image->trailerParts = 1;
    if (in.block(&image->tm, &image->tmLength, DATAN_PAIR_BLOCK_MAX))
        return 0;
    image->trailerParts = 2;
    if (in.block(&image->spell, &image->spellLength, DATAN_PAIR_BLOCK_MAX))
        return 0;
    image->trailerParts = 3;
    if (in.block(&image->defwords, &image->defwordsLength, in.left()))
        return 0;
    image->trailerParts = 4;
    if (in.i32(&image->category))
        return 0;
    image->trailerParts = 5;
    std::vector<BYTE> categories;
    int32_t length = 0;
    if (in.block(&categories, &length, in.left()))
        return 0;
    image->categories.assign(categories.begin(), categories.end());
    image->trailerParts = 6;
    int32_t masks = 0;
    if (in.i32(&masks) || masks < 0 || masks > image->rowCount)
        return 0;
    image->masksValid = true;
    image->trailerParts = 7;
    for (int32_t i = 0; i < masks; ++i) {
        int32_t row = 0;
        BYTE mask[8];
        if (in.i32(&row) || in.bytes(mask, 8))
            return 0;
        const uint64_t value = uint64_t(uint32_t(get32(mask))) | uint64_t(uint32_t(get32(mask + 4))) << 32;
        image->masks.emplace_back(row, value);
    }
    image->masksComplete = true;
    return 0;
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
            m->Display(514, DATAN_MSG_PAIR_BAD_FILE, 0);
    model->SetOriginalExt(image.ext);
    if (hasCatalog(importMode) && model->GetIo())
        model->GetIo()->ReadCatalog(image.catalog.c_str());
    if (WORD* palette = m_pOwner->GetPaletteCodes())
        std::copy(image.palette.begin(), image.palette.end(), palette);

    if (param) {
        if (!param->ReadModeBlock(image.mode.data(), image.modeLength > 0 ? image.modeLength : 0, 0))
            if (CmsgApi* m = msg())
                m->Display(514, DATAN_MSG_MODE_REFUSED);
        if (!param->LoadDict(image.dict.data(), image.dictLength > 0 ? image.dictLength : 0)) {
            if (CmsgApi* m = msg())
                m->Display(514, DATAN_MSG_DICT_REFUSED);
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
    int row = 0;
    const int total = int(image.rows.size());
    for (const Image::Row& r : image.rows) {
        if (rc < 0)
            break;
        // 0x0020 lives only in the file; the model keeps the mask itself.
        rc = model->InsertSentence(row, r.text[0].c_str(), r.text[1].c_str(), r.status & ~PAIR_ST_BOOKMARKED, r.kind, 0,
                                   r.note.c_str(), 0, (r.status & PAIR_ST_BOOKMARKED) ? 1 : 0, 0);
        if (rc < 0)
            break;
        ++row;
        // A row with neither translation info nor phrases, other than the
        // last, goes straight into the column stores: through the model each
        // such row would be loaded into the edit buffer and stored back. The
        // last row takes the model's path, which leaves the model as an edit
        // would (the row current, the document modified).
        const bool plain = r.info.empty() && r.phrases[0][0] <= 0 && r.phrases[1][0] <= 0 && row < total;
        for (int side = 0; side < 2 && rc >= 0; ++side) {
            // The model may store a text other than the file's (normalised
            // bytes): the file's attribute words would not cover it, and the
            // model's own stand.
            const char* stored = r.present[side] ? model->GetText(row, side, 0) : nullptr;
            if (!stored || std::strlen(stored) + 1 != r.attrs[side].size())
                continue;
            rc = plain ? list->SetAttrs(row, 0, side, r.attrs[side].data())
                       : model->SetAttrs(row, side, r.attrs[side].data(), 0, 0);
        }
        // A plain row has the empty phrase tables the insert gave it.
        if (!plain && rc >= 0 && (!r.info.empty() || r.phrases[0][0] > 0 || r.phrases[1][0] > 0))
            rc = model->SetTranslateInfo(row, 0, int(r.info.size()), r.info.empty() ? nullptr : r.info.data(),
                                         r.phrases[0].data(), r.phrases[1].data(), 0);
        for (int side = 0; !plain && side < 2 && rc >= 0; ++side)
            rc = model->SetPhrases(row, side, 0, r.phrases[side].data(), 0);
        if (row % 10 == 0)
            if (CmsgApi* m = msg())
                m->Display(256, DATAN_MSG_PAIR_READING, row, total - row);
    }
    if (rc >= 0)
        applyTrailer(image);
    if (pane)
        pane->EndUpdate();
    model->CommitCurrent();
    return rc < 0 ? rc : 0;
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
    if (!image.masksValid)
        return;
    model->ClearAllBookmarks();
    for (const auto& [row, mask] : image.masks)
        model->SetBookmarkMask(row, mask, 0, 0);
    if (image.masksComplete)
        model->SetBookmarkCategory(unsigned(image.category));
}

void CdataNPairFile::reportRead(int code, int sentences)
{
    CmsgApi* m = msg();
    if (!m)
        return;
    if (sentences > 0)
        m->Display(256, DATAN_MSG_READ_DONE, sentences);
    else
        m->Display(256, DATAN_MSG_READ_NOTHING);
    if (code >= 0)
        return;
    const char* cause = code == DATAN_ERR_PAIR_VERSION ? "データファイルのバージョンが不正"
                        : code == DATAN_ERR_MEMORY     ? "メモリ不足"
                        : code == DATAN_ERR_PAIR_FORMAT ? "ファイルフォーマット異常"
                        : code == DATAN_ERR_WIO_READ    ? "ファイルリードエラー"
                                                        : "原因不明";
    CString text;
    text.Format(m->LoadString(DATAN_MSG_PAIR_BAD_FILE).GetString(), code);
    m->Display(m_pOwner->GetFrameWnd(), 8706, "%s(%s)", text.GetString(), J(cause).c_str());
}

// ----------------------------------------------------------------- writing

short CdataNPairFile::WritePairFile(const char* path, int quiet)
{
    CdataNBase* model = m_pOwner->GetModel();
    if (!model)
        return short(DATAN_ERR_ARG);
    SetWaitCursor(1);
    const std::string osPath = path && *path ? platform::toOsPath(path) : std::string();
    if (osPath.empty() || access(folderOf(osPath).c_str(), W_OK | X_OK) != 0) {
        const int error = errno;
        SetWaitCursor(-1);
        if (CmsgApi* m = msg())
            m->Display(m_pOwner->GetFrameWnd(), 514, DATAN_MSG_PAIR_OPEN_FAILED, error);
        return short(DATAN_ERR_WIO_OPEN);
    }
    // The file is made in memory and replaces the target whole (a synced
    // temporary file renamed over it): a failed or interrupted save leaves
    // the earlier file as it was.
    char* bytes = nullptr;
    size_t length = 0;
    FILE* image = open_memstream(&bytes, &length);
    int rc = image ? writeImage(image, quiet) : DATAN_ERR_MEMORY;
    int error = rc ? errno : 0;
    if (image && std::fclose(image) != 0 && !rc)
        rc = DATAN_ERR_MEMORY;
    if (!rc && !platform::replaceFile(osPath, std::string_view(bytes, length))) {
        error = errno;
        rc = DATAN_ERR_WIO_WRITE;
    }
    std::free(bytes);
    SetWaitCursor(-1);
    if (rc) {
        if (CmsgApi* m = msg()) {
            m->Display(256, DATAN_MSG_SAVE_FAILED_STATUS);
            m->Display(m_pOwner->GetFrameWnd(), 8706, DATAN_MSG_PAIR_SAVE_FAILED, path);
        }
        return error ? short(error) : short(DATAN_ERR_WIO_WRITE);
    }
    if (!quiet)
        if (CmsgApi* m = msg())
            m->Display(256, DATAN_MSG_SAVED);
    return 0;
}

int CdataNPairFile::writeImage(FILE* fp, int quiet)
{
    CdataNBase* model = m_pOwner->GetModel();
    CdataDocParam* param = m_pOwner->GetDocParam();
    CdataAppParam* app = m_pOwner->GetAppParam();
    CengineAccessManageDictID* ids = m_pOwner->GetDictIDManager();
    const int direction = m_pOwner->GetDirection();
    CdataNIo* io = model->GetIo();
    const int rows = model->GetRowCount();
    const WORD importMode = io ? io->GetImportMode() : 0;
    Writer out(fp);

    BYTE header[PAIR_HEADER] = {};
    put16(header, PAIR_VERSION);
    put16(header + 2, importMode | (direction ? PAIR_MODE_JE : 0));
    if (io)
        std::memcpy(header + 4, io->GetOriginalExt(), std::strlen(io->GetOriginalExt()));
    const CString title = app ? app->GetAppTitle() : CString();
    std::memcpy(header + 20, title.GetString(), std::min<size_t>(size_t(title.GetLength()), 15));
    put32(header + 36, rows);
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

    std::vector<BYTE> buffer(DATAN_PAIR_BLOCK_MAX);
    auto block = [&](auto produce) {
        int length = 0;
        if (param)
            produce(buffer.data(), &length);
        out.block(buffer.data(), length);
    };
    block([&](BYTE* b, int* n) { param->WriteModeBlock(b, n); });
    block([&](BYTE* b, int* n) { param->SaveDict(b, n); });

    short phrases[DATAN_PHRASE_WORDS];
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
        put16(rec, model->GetKind(row, 0));
        put16(rec + 2, model->GetFlags(row, 0) | (mask ? PAIR_ST_BOOKMARKED : 0));
        put32(rec + 4, note ? int32_t(std::strlen(note)) : 0);
        put32(rec + 8, length[0]);
        put32(rec + 12, length[1]);
        put32(rec + 16, infoLength);
        put16(rec + 20, table[0] ? table[0][0] : 0);
        put16(rec + 22, table[1] ? table[1][0] : 0);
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
            std::copy(table[side], table[side] + 5 * count + 1, phrases);
            out.words(reinterpret_cast<const WORD*>(phrases), 5 * count + 1);
        }
        if (!quiet && row % 10 == 0)
            if (CmsgApi* m = msg())
                m->Display(256, DATAN_MSG_PAIR_WRITING, row, rows - row);
    }

    int setupLength = 0;
    if (app)
        app->WriteSetupBlock(direction, buffer.data(), &setupLength);
    out.block(buffer.data(), setupLength);
    block([&](BYTE* b, int* n) { param->WriteTMBlock(b, n); });
    block([&](BYTE* b, int* n) { param->WriteSpellBlock(b, n); });
    std::vector<BYTE> defwords;
    if (!m_pOwner->SaveDefwords(&defwords))
        out.fail();
    out.block(defwords.data(), int(defwords.size()));
    out.i32(int32_t(model->GetBookmarkCategory()));
    const CString categories = model->GetBookmarkCategoryString();
    out.block(reinterpret_cast<const BYTE*>(categories.GetString()), categories.GetLength());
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
    return out.rc();
}
