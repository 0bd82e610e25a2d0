// Encoding tables, CdataMLang over our multi-language layer (libs/mlang), and
// AnalyzeTextBytes. Japanese texts are UTF-8 literals converted to CP932 at use.
#include "dataMLang.h"

#include "libs/mlang/mlang.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {

// Maps code pages to names and converts text between encodings, as a file or as one string. Table
// lookups answer the naming questions; the converter in m_pMultiLanguage does the file conversion.
// Create must come first: it makes the converter and tries to detect the source's encoding. Each
// convertStep call then converts one chunk, the first call opening both files, and the caller
// repeats it until m_bEof is set or it fails. CloseFiles ends the run and can still report a write
// error. Failures are left in m_nError, with the file cause in m_nResult.
struct Encoding {
    int codePage;
    const char* label;  // UTF-8
    const char* name;
};

// The first seven are the file dialogs' choices, in their order.
const Encoding kEncodings[] = {
    {20127, "ASCII", "US-ASCII"},
    {932, "日本語(シフトJIS)", "Shift_JIS"},
    {50220, "日本語(JIS)", "ISO-2022-JP"},
    {51932, "日本語(EUC)", "EUC-JP"},
    {65001, "Unicode(UTF-8)", "UTF-8"},
    {1200, "Unicode(UTF-16LE)", "UTF-16LE"},
    {1201, "Unicode(UTF-16BE)", "UTF-16BE"},
    {1252, "西欧(Windows-1252)", "CP1252"},
    {28591, "西欧(ISO-8859-1)", "ISO-8859-1"},
};
// Rows from this index on have a name and a label, but GetCodePageIndex answers -1 for them. A new
// dialog choice must go before them and raise this count.
constexpr int kDialogEncodings = 7;

// Searches the whole table, including the rows the dialogs leave out. An unknown code page gives
// nullptr, which callers turn into an empty string.
const Encoding* findEncoding(int codePage)
{
    for (const Encoding& e : kEncodings)
        if (e.codePage == codePage)
            return &e;
    return nullptr;
}

struct Alias {
    int codePage;
    const char* name;
};

// Many names lead to one code page. The lookup ignores case, so one spelling covers "SJIS" and
// "sjis", but "Shift_JIS" and "Shift-JIS" each need a row.
const Alias kAliases[] = {
    {932, "Shift_JIS"}, {932, "MS_Kanji"}, {932, "csShiftJIS"}, {932, "csWindows31J"}, {932, "Shift-JIS"},
    {932, "x-ms-cp932"}, {932, "x-sjis"}, {932, "sjis"}, {932, "Windows-31J"},
    {20127, "US-ASCII"}, {20127, "ANSI_X3.4-1968"}, {20127, "iso-ir-6"}, {20127, "ANSI_X3.4-1986"},
    {20127, "ISO_646.irv:1991"}, {20127, "ASCII"}, {20127, "ISO646-US"}, {20127, "us"}, {20127, "IBM367"},
    {20127, "cp367"}, {20127, "csASCII"}, {20127, "iso-ir-6us"},
    {50220, "ISO-2022-JP"}, {50220, "csISO2022JP"}, {50220, "JIS"}, {50220, "ISO2022JP"},
    {50220, "jis_encoding"}, {50220, "csjisencoding"},
    {51932, "EUC-JP"}, {51932, "Extended_UNIX_Code_Packed_Format_for_Japanese"}, {51932, "csEUCPkdFmtJapanese"},
    {51932, "X-EUC"}, {51932, "X-EUC-JP"}, {51932, "EUCJIS"}, {51932, "EUC_JP"}, {51932, "EUCJP"},
    {51932, "X-EUCJP"},
    {65001, "UTF-8"}, {65001, "UNICODE-1-1-UTF-8"}, {65001, "UNICODE-2-0-UTF-8"},
    {65001, "x-unicode-2-0-utf-8"}, {65001, "UTF8"},
    {1200, "UTF-16LE"}, {1200, "UNICODELITTLE"},
    {1201, "UTF-16BE"}, {1201, "UNICODEBIG"},
    {28591, "ISO-8859-1"}, {28591, "ISO_8859-1:1987"}, {28591, "iso-ir-100"}, {28591, "latin1"},
    {28591, "l1"}, {28591, "IBM819"}, {28591, "CP819"}, {28591, "csISOLatin1"}, {28591, "iso8859-1"},
    {28591, "8859_1"},
    {1252, "windows-1252"}, {1252, "CP1252"},
};

// The class library's file-exception cause of an errno value.
int causeOfErrno(int err)
{
    switch (err) {
    case ENOENT: return 2;                          // fileNotFound
    case ENOTDIR: return 3;                         // badPath
    case EMFILE: case ENFILE: return 4;             // tooManyOpenFiles
    case EACCES: case EPERM: case EROFS: return 5;  // accessDenied
    case EISDIR: return 6;                          // invalidFile
    case EIO: return 11;                            // hardIO
    case ENOSPC: return 13;                         // diskFull
    default: return 1;                              // generic
    }
}

}  // namespace

// The index is not checked: it must lie within kEncodings, 0 to 8.
int GetCodePageAt(int index) { return kEncodings[index].codePage; }

int GetCodePageIndex(int codePage)
{
    for (int i = 0; i < kDialogEncodings; ++i)
        if (kEncodings[i].codePage == codePage)
            return i;
    return -1;
}

CString GetCharsetName(int codePage)
{
    const Encoding* e = findEncoding(codePage);
    return e ? CString(e->name) : CString();
}

// The label comes back in CP932, unlike the UTF-8 literal in the table.
CString GetCharsetLabel(int codePage)
{
    const Encoding* e = findEncoding(codePage);
    return e ? CString(platform::utf8ToCp932(e->label)) : CString();
}

// Null and unknown names both give 0, which is no code page of the table.
int GetCodePageOfCharset(LPCTSTR name)
{
    if (!name)
        return 0;
    for (const Alias& a : kAliases)
        if (strcasecmp(a.name, name) == 0)
            return a.codePage;
    return 0;
}

// Sorts each byte into one class and returns the classes as percentages of the byte count, not of
// characters. For "A", CR LF and one two-byte character (5 bytes) the result is 20 ascii, 40
// control, 40 japanese. Any output pointer may be null; with an empty buffer the outputs are not
// written at all, so the caller must initialise them.
void AnalyzeTextBytes(const char* buffer, int size, double* binary, double* ascii, double* control,
                      double* japanese, double* other)
{
    if (!buffer || size <= 0)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer);
    int bin = 0, asc = 0, ctl = 0, ja = 0, oth = 0, lines = 0;
    for (int i = 0; i < size; ++i) {
        unsigned char c = p[i];
        if (c == 0) {
            ++bin;
        } else if (c >= 0x80) {
            // Single-byte half-width katakana: one byte, no trail byte to skip.
            if (c >= 0xA1 && c <= 0xDF) {
                ++ja;
            } else if (IsCp932LeadByte(c)) {
                ja += 2;
                // The trail byte is skipped because it may have an ASCII value, such as 0x5C, and
                // would otherwise be counted a second time as ascii.
                ++i;
            } else {
                ++oth;
            }
        } else if (c >= 0x20 && c != 0x7F) {
            ++asc;
        } else if (c == '\r' && i + 1 < size && p[i + 1] == '\n') {
            // CR LF counts as two control bytes but one line. A CR without LF falls through to the
            // binary class.
            ctl += 2;
            ++lines;
            ++i;
        } else if (c == '\n') {
            ++ctl;
            ++lines;
        } else if (c == '\t') {
            ++ctl;
        } else {
            // Other control codes land here, DEL and ESC included, so the escape sequences of
            // ISO-2022-JP text raise the binary share.
            ++bin;
        }
    }
    auto share = [size](int n) { return n * 100.0 / size; };
    if (binary)
        *binary = share(bin);
    if (ascii)
        *ascii = share(asc);
    if (control)
        *control = share(ctl);
    if (japanese)
        *japanese = share(ja);
    if (other)
        *other = share(oth);
    CtraceApi::TraceMsg("Total Size = %d(100.0),Line Count = %d\n", size, lines);
    CtraceApi::TraceMsg("Bin   = %d(%.1f)\n", bin, share(bin));
    CtraceApi::TraceMsg("Ascii = %d(%.1f)\n", asc, share(asc));
    CtraceApi::TraceMsg("Ctrl  = %d(%.1f)\n", ctl, share(ctl));
    CtraceApi::TraceMsg("Ja    = %d(%.1f)\n", ja, share(ja));
}

CdataMLang::CdataMLang() = default;

CdataMLang::~CdataMLang() { CloseFiles(); }

// Prepares a run without opening the target. A chunk size of zero or less becomes 8192.
BOOL CdataMLang::Create(LPCTSTR path, int chunkSize)
{
    m_pMultiLanguage = std::make_unique<mlang::Converter>();
    m_strSrcPath = path ? path : "";
    m_nChunkSize = chunkSize > 0 ? chunkSize : 8192;
    m_nConverted = 0;
    if (!m_strSrcPath.IsEmpty())
        DetectFileCodePage(&m_nCodePage, &m_nCodePage2);
    // Clears what detection may have recorded: an unreadable or unrecognised source does not make
    // Create fail. A file that cannot be opened is reported again by the first conversion step.
    m_nError = MLANG_ERR_NONE;
    m_nResult = 0;
    m_nLossy = 0;
    return TRUE;
}

// Judges the encoding by the first chunk only, so m_nChunkSize also sets the size of the sample.
BOOL CdataMLang::DetectFileCodePage(int* codePage, int* secondCodePage)
{
    if (!m_pMultiLanguage) {
        m_nError = MLANG_ERR_NO_SERVICE;
        return FALSE;
    }
    FILE* fp = platform::openFile(m_strSrcPath.str(), "rb");
    if (!fp) {
        fileError(causeOfErrno(errno));
        return FALSE;
    }
    std::fseek(fp, 0, SEEK_END);
    m_nFileSize = static_cast<int>(std::ftell(fp));
    std::fseek(fp, 0, SEEK_SET);
    int want = m_nFileSize < m_nChunkSize ? m_nFileSize : m_nChunkSize;
    // At least one byte is allocated, even for an empty file; detection then gets size 0 and
    // answers FALSE.
    std::vector<char> buffer(static_cast<size_t>(want > 0 ? want : 1));
    size_t n = std::fread(buffer.data(), 1, static_cast<size_t>(want), fp);
    // The error flag must be read before fclose, which ends the stream's life.
    bool readError = std::ferror(fp) != 0;
    std::fclose(fp);
    if (readError) {
        fileError(11);  // hardIO
        return FALSE;
    }
    return DetectCodePage(codePage, secondCodePage, buffer.data(), static_cast<int>(n));
}

// Gives up to two candidates, in the order the detector returns them. An unsupported candidate
// ends the search with FALSE, and if it is the second one, the first is already filled in; callers
// must go by the return value.
BOOL CdataMLang::DetectCodePage(int* codePage, int* secondCodePage, const char* buffer, int size)
{
    if (!m_pMultiLanguage) {
        m_nError = MLANG_ERR_NO_SERVICE;
        return FALSE;
    }
    int dummy1 = 0, dummy2 = 0;
    // Null outputs are redirected to local dummies, so the code below can write without testing.
    int& first = codePage ? *codePage : dummy1;
    int& second = secondCodePage ? *secondCodePage : dummy2;
    first = second = 0;
    mlang::DetectEncodingInfo info[2];
    int found = size > 0 ? mlang::detectInputCodepage(buffer, static_cast<size_t>(size), info, 2) : 0;
    if (found <= 0)
        return FALSE;
    static const std::string traceFormat = platform::utf8ToCp932(
        "%d: 言語ID = %d , コードページ = %d\r\n言語の占有率 = %d%% , 信頼度 = %d%%\r\n");
    for (int i = 0; i < found; ++i) {
        CtraceApi::TraceMsg(traceFormat.c_str(), i, static_cast<int>(info[i].nLangID),
                            static_cast<int>(info[i].nCodePage), info[i].nDocPercent, info[i].nConfidence);
        int cp = static_cast<int>(info[i].nCodePage);
        if (!IsSupportedCodePage(cp))
            return FALSE;
        (i == 0 ? first : second) = cp;
    }
    return TRUE;
}

// May change its argument: 50221 comes back as 50220. openFiles and ConvertString rely on this, as
// they pass the same variables on to the converter's open.
BOOL CdataMLang::IsSupportedCodePage(int& codePage)
{
    // The service's other names of ISO-2022-JP are read as the one we convert.
    if (codePage == 50221 || codePage == 50222)
        codePage = 50220;
    switch (codePage) {
    case 932: case 1200: case 1201: case 1252: case 20127: case 28591: case 50220: case 51932: case 65001:
        return TRUE;
    default:
        return FALSE;
    }
}

// Returns the index of the last byte that may be converted now, so the length to convert is the
// result plus one. The bytes must begin at a character start, which convertStep ensures by
// resuming where the converter stopped.
int CdataMLang::GetLastCharBoundary(int codePage, const char* bytes, int lastIndex)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (lastIndex < 0)
        return lastIndex;
    switch (codePage) {
    case 932: {
        // Bytes below 0x40 are never a trail byte: the scan may start at the last one.
        int i = lastIndex;
        while (i > 0 && p[i] >= 0x40)
            --i;
        // Walks forward from a known character start, since a trail byte can have the value of a
        // lead byte and looking at the last byte alone would not tell. For 41 82 the walk stops on
        // 82, a lead without its trail, and the result is 0; for 41 82 A0 it steps past the end
        // and the result is 2.
        while (i < lastIndex)
            i += IsCp932LeadByte(p[i]) ? 2 : 1;
        return i == lastIndex && IsCp932LeadByte(p[i]) ? lastIndex - 1 : lastIndex;
    }
    case 51932: {
        // Trail bytes are 0xA1 or above: the scan may start at the last byte below.
        int i = lastIndex;
        while (i > 0 && p[i] >= 0xA1)
            --i;
        while (i <= lastIndex) {
            // 0x8F starts a three-byte character, 0x8E and 0xA1 to 0xFE a two-byte one. For 41 8F
            // B0 the scan starts at 8F, needs one byte more than there is, and the result is 0.
            int len = p[i] == 0x8F ? 3 : (p[i] == 0x8E || (p[i] >= 0xA1 && p[i] <= 0xFE)) ? 2 : 1;
            if (i + len - 1 > lastIndex)
                return i - 1;
            i += len;
        }
        return lastIndex;
    }
    case 65001:
        for (int i = lastIndex; i > 0; --i) {
            // Steps back over continuation bytes to the lead byte. For 41 E3 81 it reaches E3 at
            // index 1 and returns 0, so only the 41 is converted now.
            if ((p[i] & 0xC0) == 0x80)
                continue;
            if ((p[i] & 0xC0) == 0xC0)
                return i - 1;  // even a whole one: it is read again with the next chunk
            return lastIndex;
        }
        // Reached when no lead or ASCII byte was found after index 0. Cutting before index 0 would
        // leave nothing to convert, so the bytes go to the converter as they are.
        return lastIndex;
    default:
        // UTF-16 and ISO-2022-JP: the converter keeps a split unit, pair or
        // escape sequence back itself, and keeps the JIS shift state.
        return lastIndex;
    }
}

// m_nResult holds a cause in the numbering of causeOfErrno. Call it before anything that may
// change errno.
void CdataMLang::fileError(int cause)
{
    m_nError = MLANG_ERR_FILE;
    m_nResult = cause;
}

// Runs once per file, from the first convertStep. The source is opened before the target, so a
// missing source does not truncate an existing target. The two paths must name different files,
// because opening the target empties it.
BOOL CdataMLang::openFiles(int fromCodePage, int toCodePage)
{
    if (!IsSupportedCodePage(fromCodePage) || !IsSupportedCodePage(toCodePage) ||
        !m_pMultiLanguage->open(fromCodePage, toCodePage)) {
        m_nError = MLANG_ERR_CONVERT;
        return FALSE;
    }
    m_pSrcFile = platform::openFile(m_strSrcPath.str(), "rb");
    if (!m_pSrcFile) {
        fileError(causeOfErrno(errno));
        return FALSE;
    }
    m_blockPos = m_blockLen = 0;
    m_srcAtEnd = false;
    // These counts run over all steps of one file, so they are reset here and not in convertStep.
    m_nReplaced = m_nFirstReplacedLine = m_nLinesDone = 0;
    std::fseek(m_pSrcFile, 0, SEEK_END);
    m_nFileSize = static_cast<int>(std::ftell(m_pSrcFile));
    std::fseek(m_pSrcFile, 0, SEEK_SET);
    m_pDstFile = platform::openFile(m_strDstPath.str(), "wb");
    if (!m_pDstFile) {
        // Recorded before CloseFiles, whose fclose could change errno.
        fileError(causeOfErrno(errno));
        CloseFiles();
        return FALSE;
    }
    // The source is read in blocks of its own (fillBlock); the target's
    // buffer takes several chunks' output per system call.
    std::setvbuf(m_pDstFile, nullptr, _IOFBF, 256 * 1024);
    static const struct {
        int codePage;
        const char* mark;
        size_t size;
    } marks[] = {{65001, "\xEF\xBB\xBF", 3}, {1200, "\xFF\xFE", 2}, {1201, "\xFE\xFF", 2}};
    for (const auto& m : marks) {
        // A matching byte-order mark is left behind the read position and so never converted as
        // text. Anything else, a file shorter than the mark included, is read again from the
        // start.
        if (m.codePage == fromCodePage) {
            char head[3] = {};
            size_t n = std::fread(head, 1, m.size, m_pSrcFile);
            if (n != m.size || std::memcmp(head, m.mark, m.size) != 0)
                std::fseek(m_pSrcFile, 0, SEEK_SET);
        }
        if (m.codePage == toCodePage && m_bWriteMark && std::fwrite(m.mark, 1, m.size, m_pDstFile) != m.size) {
            fileError(causeOfErrno(errno));
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CdataMLang::fillBlock()
{
    // The file is read in blocks of many chunks; a chunk is a view into the
    // block, and the bytes a step leaves are simply the next step's start.
    size_t chunk = static_cast<size_t>(m_nChunkSize);
    // Refills only when less than a whole chunk is left, so most steps need no read.
    if (m_srcAtEnd || m_blockLen - m_blockPos >= chunk)
        return TRUE;
    // Room for two chunks at least: the rest moved to the front is shorter than one chunk, so a
    // full one always fits behind it.
    size_t blockSize = chunk * 2 > kReadBlock ? chunk * 2 : kReadBlock;
    if (m_block.size() < blockSize)
        m_block.resize(blockSize);
    size_t rest = m_blockLen - m_blockPos;
    // The ranges may overlap, hence memmove. Pointers into the block from an earlier step are
    // invalid after this.
    std::memmove(m_block.data(), m_block.data() + m_blockPos, rest);
    m_blockPos = 0;
    m_blockLen = rest;
    while (m_blockLen < m_block.size() && !m_srcAtEnd) {
        size_t got = std::fread(m_block.data() + m_blockLen, 1, m_block.size() - m_blockLen, m_pSrcFile);
        m_blockLen += got;
        if (std::ferror(m_pSrcFile)) {
            fileError(11);
            return FALSE;
        }
        if (got == 0 || std::feof(m_pSrcFile))
            m_srcAtEnd = true;
    }
    return TRUE;
}

// Converts one chunk. The target path and code pages matter on the call that opens the files;
// later calls go on with the open files and the converter as it was set up.
BOOL CdataMLang::convertStep(LPCTSTR target, int fromCodePage, int toCodePage)
{
    m_nError = MLANG_ERR_NONE;
    m_nLossy = 0;
    if (!m_pMultiLanguage) {
        m_nError = MLANG_ERR_NO_SERVICE;
        return FALSE;
    }
    m_bEof = 0;
    if (target && *target)
        m_strDstPath = target;
    if (!m_pSrcFile) {
        if (m_strSrcPath.IsEmpty() || m_strDstPath.IsEmpty()) {
            fileError(2);
            return FALSE;
        }
        if (!openFiles(fromCodePage, toCodePage))
            return FALSE;
    }

    if (!fillBlock())
        return FALSE;
    size_t chunk = static_cast<size_t>(m_nChunkSize);
    size_t n = m_blockLen - m_blockPos < chunk ? m_blockLen - m_blockPos : chunk;
    const char* data = m_block.data() + m_blockPos;
    // A source that is an exact multiple of the chunk size needs one more, empty step: 16384 bytes
    // of ASCII at 8192 take three steps, the last with n = 0, which tells the converter that the
    // input has ended.
    if (n < chunk)
        m_bEof = 1;

    // Cut after the last whole character, except at the end of the file: a
    // truncated last character is converted to '?' and reported, where
    // cutting it would read it again for ever.
    size_t keep = n;
    if (!m_bEof && n > 0)
        keep = static_cast<size_t>(GetLastCharBoundary(fromCodePage, data, static_cast<int>(n) - 1) + 1);

    std::string& out = m_converted;
    out.clear();
    size_t consumed = 0;
    mlang::Converter::Result r = m_pMultiLanguage->convert(data, keep, m_bEof != 0, out, consumed);
    if (r == mlang::Converter::Invalid) {
        m_nError = MLANG_ERR_CONVERT;
        return FALSE;
    }
    // Without progress the next step would see the same bytes again, and a caller looping until
    // m_bEof would never finish.
    if (!m_bEof && consumed == 0) {  // no whole character in a full chunk
        m_nError = MLANG_ERR_CONVERT;
        return FALSE;
    }
    // Advances by what the converter took, not by what was offered; the remainder stays in the
    // block.
    m_blockPos += consumed;
    if (consumed < n)  // read again by the next step
        m_bEof = 0;
    if (r == mlang::Converter::Lossy)
        m_nLossy = MLANG_LOSSY;
    noteReplacements(*m_pMultiLanguage, out);
    // Counts source bytes without a skipped byte-order mark, so a 103-byte UTF-8 file with a mark
    // ends at 100, not at m_nFileSize.
    m_nConverted += static_cast<int>(consumed);
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), m_pDstFile) != out.size()) {
        fileError(causeOfErrno(errno));
        return FALSE;
    }
    return m_nError == MLANG_ERR_NONE;
}

// Must follow each convert call, as it reads the converter's figures for the last one. Lines are
// counted as 0x0A bytes of the output, which suits Shift-JIS, where no trail byte has that value.
void CdataMLang::noteReplacements(const mlang::Converter& converter, const std::string& out)
{
    const size_t replaced = converter.lastReplaced();
    if (replaced != 0 && m_nReplaced == 0) {
        const size_t at = converter.lastFirstReplacedAt();
        m_nFirstReplacedLine =
            m_nLinesDone + 1 + static_cast<int>(std::count(out.begin(), out.begin() + static_cast<long>(at), '\n'));
    }
    m_nReplaced += static_cast<int>(replaced);
    // Added last, since the line number above needs the count before this output.
    m_nLinesDone += static_cast<int>(std::count(out.begin(), out.end(), '\n'));
}

BOOL CdataMLang::ConvertToShiftJis(LPCTSTR target, int codePage) { return convertStep(target, codePage, 932); }

BOOL CdataMLang::ConvertFromShiftJis(LPCTSTR target, int codePage) { return convertStep(target, 932, codePage); }

void CdataMLang::CloseFiles()
{
    if (m_pSrcFile)
        std::fclose(m_pSrcFile);
    // fclose writes out the buffered rest, so a full disk may show only here; check m_nError after
    // closing. An earlier error is kept, being nearer to the cause.
    if (m_pDstFile && std::fclose(m_pDstFile) != 0 && m_nError == MLANG_ERR_NONE)
        fileError(causeOfErrno(errno));
    // Null pointers make a second call do nothing and let the next convertStep open the files
    // anew.
    m_pSrcFile = m_pDstFile = nullptr;
    m_blockPos = m_blockLen = 0;
    m_srcAtEnd = false;
}

// Converts a whole text at once into m_pString, replacing the previous result, so pointers to that
// one become invalid.
BOOL CdataMLang::ConvertString(int fromCodePage, int toCodePage, const char* bytes, int size)
{
    FreeString();
    m_nLossy = 0;
    if (!m_pMultiLanguage) {
        m_nError = MLANG_ERR_NO_SERVICE;
        return FALSE;
    }
    // A converter of its own keeps the state of a file conversion in progress untouched. The
    // replacement counts, however, are shared with it and start again here.
    mlang::Converter converter;
    std::string out;
    size_t consumed = 0;
    // Starting as Invalid sends an unsupported code page down the same error path as a failed
    // conversion.
    mlang::Converter::Result r = mlang::Converter::Invalid;
    if (IsSupportedCodePage(fromCodePage) && IsSupportedCodePage(toCodePage) && converter.open(fromCodePage, toCodePage))
        r = converter.convert(bytes, size > 0 ? static_cast<size_t>(size) : 0, true, out, consumed);
    if (r == mlang::Converter::Invalid) {
        m_nError = MLANG_ERR_CONVERT;
        return FALSE;
    }
    if (r == mlang::Converter::Lossy)
        m_nLossy = MLANG_LOSSY;
    m_nReplaced = m_nFirstReplacedLine = m_nLinesDone = 0;
    noteReplacements(converter, out);
    m_pString = std::make_unique<char[]>(out.size() + 2);  // two zero bytes end UTF-16 too
    std::memcpy(m_pString.get(), out.data(), out.size());
    m_pString[out.size()] = m_pString[out.size() + 1] = 0;
    // The length leaves out the two closing zeros. UTF-16 text can hold zero bytes itself, so its
    // end must be taken from here.
    m_nStringLen = static_cast<int>(out.size());
    return TRUE;
}

void CdataMLang::FreeString()
{
    m_pString.reset();
    m_nStringLen = 0;
}
