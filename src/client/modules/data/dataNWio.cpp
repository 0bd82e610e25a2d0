// Swap work file of translation-info records.
#include "dataNWio.h"

#include "platform/byteorder.h"
#include "dataNBase.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kNameMax = 259;
constexpr int kHeader = 8;
constexpr int kSlack = 32;

void putInt(unsigned char* p, int32_t v) { platform::putLe32(p, uint32_t(v)); }
int32_t getInt(const unsigned char* p) { return int32_t(platform::getLe32(p)); }

}  // namespace

CdataNWio::~CdataNWio()
{
    Close();
}

int CdataNWio::Init(CdataNBase* model, const char* folder, int number)
{
    if (!model)
        return DATAN_ERR_ARG;
    m_pModel = model;
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d", (model->GetModelFlags() & 0x0100) ? "#EJ" : "#JE", number);
    CString path;
    int folderLength = folder ? static_cast<int>(std::strlen(folder)) : 0;
    if (folderLength > 0) {
        char last = folder[folderLength - 1];
        path = CString(folder) + (last == '\\' || last == '/' ? "" : "\\") + name;
    } else {
        path = name;
    }
    if (path.GetLength() <= kNameMax && Open(path) == 0)
        return 0;
    return Open(name);
}

int CdataNWio::Open(const char* path)
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
        if (!m_strFileName.IsEmpty())
            ::unlink(platform::toOsPath(m_strFileName.str()).c_str());
    }
    m_nEnd = 0;
    m_nAt = -1;
    m_records.clear();
    if (path) {
        if (std::strlen(path) > size_t(kNameMax)) {
            m_strFileName.Empty();
            return DATAN_ERR_WIO_OPEN;
        }
        m_strFileName = path;
    }
    if (!m_strFileName.IsEmpty())
        m_pFile = std::fopen(platform::toOsPath(m_strFileName.str()).c_str(), "w+b");
    if (!m_pFile) {
        m_strFileName.Empty();
        return DATAN_ERR_WIO_OPEN;
    }
    return 0;
}

void CdataNWio::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_strFileName.IsEmpty())
        ::unlink(platform::toOsPath(m_strFileName.str()).c_str());
    m_nEnd = 0;
    m_records.clear();
}

int CdataNWio::Flush()
{
    if (!m_pFile)
        return DATAN_ERR_ARG;
    return std::fflush(m_pFile) == 0 ? DATAN_OK : DATAN_ERR_WIO_WRITE;
}

int CdataNWio::OpenBeside(const CdataNWio& target)
{
    if (target.m_strFileName.IsEmpty())
        return DATAN_ERR_WIO_OPEN;
    m_pModel = target.m_pModel;
    return Open(target.m_strFileName + "~");
}

int CdataNWio::TakeOver(CdataNWio& staged)
{
    if (!staged.m_pFile)
        return DATAN_ERR_ARG;
    if (m_pFile)
        std::fclose(m_pFile);
    // This one's file goes first: a rename over an existing file makes the
    // file system write the staged file's data out at once. Where the
    // rename fails, the staged file keeps its name.
    const std::string own = m_strFileName.IsEmpty() ? std::string() : platform::toOsPath(m_strFileName.str());
    if (!own.empty())
        ::unlink(own.c_str());
    if (own.empty() || ::rename(platform::toOsPath(staged.m_strFileName.str()).c_str(), own.c_str()) != 0)
        m_strFileName = staged.m_strFileName;
    m_pFile = staged.m_pFile;
    m_nEnd = staged.m_nEnd;
    m_nAt = staged.m_nAt;
    m_records = std::move(staged.m_records);
    staged.m_pFile = nullptr;
    staged.m_strFileName.Empty();
    staged.m_nEnd = 0;
    staged.m_nAt = -1;
    staged.m_records.clear();
    return 0;
}

bool CdataNWio::isRecord(int offset) const
{
    return std::binary_search(m_records.begin(), m_records.end(), offset);
}

int CdataNWio::Write(int offset, int length, const void* data)
{
    if (length < 0 || !m_pFile || (length > 0 && !data))
        return DATAN_ERR_ARG;
    if (offset > m_nEnd)
        return DATAN_ERR_WIO_SEEK;
    if (offset < 0 && length <= 0)
        return DATAN_ERR_ARG;
    unsigned char header[kHeader];
    if (offset >= 0) {
        if (!isRecord(offset))
            return DATAN_ERR_WIO_SEEK;
        m_nAt = -1;
        if (std::fseek(m_pFile, offset, SEEK_SET) != 0)
            return DATAN_ERR_WIO_SEEK;
        if (std::fread(header, 1, kHeader, m_pFile) != size_t(kHeader))
            return DATAN_ERR_WIO_READ;
        int capacity = getInt(header);
        if (capacity >= length + kHeader) {
            putInt(header + 4, length);
            if (std::fseek(m_pFile, offset, SEEK_SET) != 0)
                return DATAN_ERR_WIO_SEEK;
            if (std::fwrite(header, 1, kHeader, m_pFile) != size_t(kHeader) ||
                (length > 0 && std::fwrite(data, 1, size_t(length), m_pFile) != size_t(length)))
                return DATAN_ERR_WIO_WRITE;
            return offset;
        }
    }
    if (length > INT32_MAX - kHeader - kSlack || m_nEnd > INT32_MAX - (length + kHeader + kSlack))
        return DATAN_ERR_WIO_WRITE;
    int capacity = length + kHeader + kSlack;
    int at = m_nEnd;
    m_nEnd += capacity;
    // Records written one after another go on from where the last ended: a
    // seek would hand the stream's buffer to the kernel at every record.
    if (m_nAt != at && std::fseek(m_pFile, at, SEEK_SET) != 0) {
        m_nAt = -1;
        return DATAN_ERR_WIO_SEEK;
    }
    m_nAt = -1;
    putInt(header, capacity);
    putInt(header + 4, length);
    if (std::fwrite(header, 1, kHeader, m_pFile) != size_t(kHeader) ||
        (length > 0 && std::fwrite(data, 1, size_t(length), m_pFile) != size_t(length)))
        return DATAN_ERR_WIO_WRITE;
    static const unsigned char zeros[kSlack] = {};
    for (int left = capacity - kHeader - length; left > 0; left -= kSlack)
        if (std::fwrite(zeros, 1, size_t(std::min(left, kSlack)), m_pFile) != size_t(std::min(left, kSlack)))
            return DATAN_ERR_WIO_WRITE;
    m_records.push_back(at);
    m_nAt = m_nEnd;
    return at;
}

int CdataNWio::Append(const char* data, const int* lengths, int count, int* offsets)
{
    // No records: nothing to write, and nothing failed.
    if (count <= 0)
        return 0;
    return AppendStretches(&data, &count, 1, lengths, offsets);
}

namespace {

// The records of stretches one after another: record by record, where each
// lies.
class StretchCursor {
public:
    StretchCursor(const char* const* data, const int* counts, int stretches)
        : m_data(data), m_counts(counts), m_stretches(stretches)
    {
    }
    // The next record, of length bytes.
    const char* next(int length)
    {
        while (m_left == 0 && m_stretch < m_stretches) {
            m_at = m_data[m_stretch];
            m_left = m_counts[m_stretch++];
        }
        const char* record = m_at;
        m_at += length;
        --m_left;
        return record;
    }

private:
    const char* const* m_data;
    const int* m_counts;
    int m_stretches;
    int m_stretch = 0;
    int m_left = 0;
    const char* m_at = nullptr;
};

}  // namespace

int CdataNWio::AppendStretches(const char* const* data, const int* counts, int stretches, const int* lengths,
                               int* offsets)
{
    int count = 0;
    for (int j = 0; j < stretches; ++j) {
        if (counts[j] < 0 || counts[j] > INT32_MAX - count)
            return DATAN_ERR_ARG;
        count += counts[j];
    }
    // The records go to the file in a few large writes, laid out as Write
    // lays them, from a buffer of our own straight to the descriptor at
    // their offsets: through the stream they would be copied once more and
    // cut into its blocks. Anything those writes cannot take is left to
    // Write record by record, which then fails where it would have.
    bool whole = m_pFile && count > 0;
    int64_t end = m_nEnd;
    for (int k = 0; k < count && whole; ++k) {
        whole = lengths[k] > 0 && lengths[k] <= INT32_MAX - kHeader - kSlack
                && end + lengths[k] + kHeader + kSlack <= INT32_MAX;
        end += int64_t(lengths[k]) + kHeader + kSlack;
    }
    // Whatever the stream holds goes first; it then stands where it stood,
    // its descriptor's offset untouched by the writes at offsets, and the
    // next Write seeks.
    if (whole) {
        m_nAt = -1;
        whole = Flush() == 0;
    }
    if (whole) {
        const int fd = ::fileno(m_pFile);
        // Each write that grows the file costs the file system an update of
        // its size: a megabyte at a time, not a block of the stream's.
        constexpr size_t kBuffer = size_t(1) << 20;
        std::vector<unsigned char> buffer(size_t(std::min<int64_t>(end - m_nEnd, kBuffer)));
        size_t used = 0;
        off_t to = m_nEnd;
        auto flush = [&] {
            for (size_t done = 0; done < used;) {
                const ssize_t n = ::pwrite(fd, buffer.data() + done, used - done, to);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                done += size_t(n);
                to += n;
            }
            used = 0;
            return true;
        };
        StretchCursor records(data, counts, stretches);
        for (int k = 0; k < count && whole; ++k) {
            const size_t capacity = size_t(lengths[k]) + kHeader + kSlack;
            if (used + capacity > buffer.size()) {
                if (!(whole = flush()))
                    break;
                if (capacity > buffer.size())
                    buffer.resize(capacity);
            }
            unsigned char* p = buffer.data() + used;
            putInt(p, int32_t(capacity));
            putInt(p + 4, lengths[k]);
            std::memcpy(p + kHeader, records.next(lengths[k]), size_t(lengths[k]));
            std::memset(p + kHeader + lengths[k], 0, kSlack);
            used += capacity;
        }
        if (whole)
            whole = flush();
        if (whole) {
            m_records.reserve(m_records.size() + size_t(count));
            for (int k = 0, at = m_nEnd; k < count; at += lengths[k] + kHeader + kSlack, ++k) {
                offsets[k] = at;
                m_records.push_back(at);
            }
            m_nEnd = int(end);
            return 0;
        }
    }
    StretchCursor records(data, counts, stretches);
    for (int k = 0; k < count; ++k)
        if ((offsets[k] = Write(-1, lengths[k], records.next(lengths[k]))) < 0)
            return offsets[k];
    return 0;
}

int CdataNWio::Read(int offset, int* length, void* buffer, int bufferSize)
{
    if (!m_pFile)
        return DATAN_ERR_ARG;
    if (offset < 0)
        offset = 0;
    if (!isRecord(offset))
        return DATAN_ERR_WIO_SEEK;
    m_nAt = -1;
    if (std::fseek(m_pFile, offset, SEEK_SET) != 0)
        return DATAN_ERR_WIO_SEEK;
    unsigned char header[kHeader];
    if (std::fread(header, 1, kHeader, m_pFile) != size_t(kHeader))
        return DATAN_ERR_WIO_READ;
    int capacity = getInt(header);
    int n = getInt(header + 4);
    if (capacity < kHeader || n > capacity - kHeader)
        return DATAN_ERR_WIO_READ;
    if (length)
        *length = n < 0 ? 0 : n;
    if (n <= 0)
        return capacity;
    if (!buffer || n > bufferSize)
        return DATAN_ERR_ARG;
    if (std::fread(buffer, 1, size_t(n), m_pFile) != size_t(n))
        return DATAN_ERR_WIO_READ;
    return capacity;
}
