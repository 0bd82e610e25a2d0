// File kinds, detection, filters, names and import preparation. Japanese
// texts are UTF-8 literals converted to CP932 at their use.
#include "dataFileKind.h"

#include "platform/byteorder.h"
#include "dataCsvLine.h"
#include "dataMLang.h"
#include "libs/docbridge/docBridgeSupport.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "platform/files.h"
#include "platform/window.h"

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Decides what kind of document a file is, by its extension first and its content second, and
// derives dialog filters, output names and temporary names from kinds and directions. GetFileKind
// leads the detection, and MakeShiftJisSample gives the content checks a converted copy of the
// file's head when its encoding needs one. PrepareImportFile chains document conversion, sample
// and direction guess. Whoever receives the name of a temporary file must delete that file. Failed
// conversions leave their text in m_strLastConvError, which later calls replace.
CString sjis(const char* utf8) { return CString(platform::utf8ToCp932(utf8)); }

// Start of the file name: after the last separator that is not a trail byte.
size_t nameStart(const std::string& path)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // The trail byte of a CP932 pair can have the value of a backslash, as in 表 (0x95 0x5C).
        // Both bytes of a pair are stepped over, or such a name would be split in the middle of a
        // character.
        if (IsCp932LeadByte(c)) {
            ++i;
            continue;
        }
        // A colon counts only as a drive mark at index 1: "C:note.txt" gives 2, the index of the
        // "n".
        if (c == '\\' || c == '/' || (c == ':' && i == 1))
            start = i + 1;
    }
    return start;
}

// Position of the extension's dot in the file name, or npos.
size_t extensionDot(const std::string& path)
{
    // Starting at the file name keeps a dot in a folder out of the search: "a.b\readme" has no
    // extension.
    size_t start = nameStart(path);
    size_t dot = std::string::npos;
    for (size_t i = start; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsCp932LeadByte(c)) {
            ++i;
            continue;
        }
        // The last dot wins, so "x.tar.gz" yields the dot of ".gz". A name that begins with its
        // one dot, such as ".txt", is extension as a whole.
        if (c == '.')
            dot = i;
    }
    return dot;
}

std::string extensionOf(const std::string& path)
{
    size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

bool sameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool startsNoCase(const std::string& a, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return a.size() >= n && strncasecmp(a.c_str(), prefix, n) == 0;
}

// Kind by the extension alone (steps 2 to 4 of GetFileKind).
int kindOfExtension(const std::string& ext, int* direction)
{
    // These six need an exact match apart from case, and they alone set the direction. For other
    // extensions the caller's value stays, so it must be initialised beforehand.
    static const struct {
        const char* ext;
        int kind;
        int direction;
    } native[] = {{".emh", 9, 0}, {".eph", 7, 0}, {".edh", 6, 0}, {".jmh", 9, 1}, {".jph", 7, 1}, {".jdh", 6, 1}};
    for (const auto& n : native) {
        if (sameNoCase(ext, n.ext)) {
            if (direction)
                *direction = n.direction;
            return n.kind;
        }
    }
    // The tests below do not exclude one another; a later match overwrites an earlier one. Those
    // on prefixes take whole families: ".htm", ".html" and ".ht" give 3, and ".docx" gives 10.
    int kind = 0;
    if (sameNoCase(ext, ".out"))
        kind = 1;
    if (sameNoCase(ext, ".csv"))
        kind = 13;
    if (startsNoCase(ext, ".ht") || startsNoCase(ext, ".xht"))
        kind = 3;
    if (startsNoCase(ext, ".do"))
        kind = 10;
    if (startsNoCase(ext, ".doc"))
        kind = 10;
    if (startsNoCase(ext, ".pd"))
        kind = 11;
    if (startsNoCase(ext, ".rt"))
        kind = 12;
    if (startsNoCase(ext, ".tx"))
        kind = 2;
    return kind;
}

// Up to maxLines lines of a file read in text mode ("\r\n" as "\n"), each
// with its line feed. False when the file cannot be read.
bool readTextLines(const char* path, int maxLines, std::vector<std::string>& lines)
{
    FILE* fp = platform::openFile(path ? path : "", "rb");
    if (!fp)
        return false;
    std::string line;
    int c;
    while (static_cast<int>(lines.size()) < maxLines && (c = std::fgetc(fp)) != EOF) {
        // The byte after a CR is read ahead. If it is a line feed the two become one; otherwise it
        // goes back to the stream, so that the next turn sees it, and the CR stays in the line.
        if (c == '\r') {
            int d = std::fgetc(fp);
            if (d == '\n')
                c = '\n';
            else if (d != EOF)
                std::ungetc(d, fp);
        }
        line += static_cast<char>(c);
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    // A last line that ends without a line feed is delivered too. After a stop at maxLines nothing
    // is pending, because line was cleared when the last one was stored.
    if (!line.empty() && static_cast<int>(lines.size()) < maxLines)
        lines.push_back(std::move(line));
    return ok;
}

// The bytes of a file that its Shift-JIS sample converts.
constexpr int kSampleBytes = 4096;

// Whether the file holds more than its sample does.
bool isLongerThanSample(const char* path)
{
    FILE* fp = platform::openFile(path ? path : "", "rb");
    if (!fp)
        return false;
    // A file of exactly kSampleBytes bytes fits its sample whole, so its last record is not
    // treated as cut.
    const bool longer = std::fseek(fp, 0, SEEK_END) == 0 && std::ftell(fp) > kSampleBytes;
    std::fclose(fp);
    return longer;
}

// The first size bytes of a file in text mode.
bool readTextHead(const char* path, size_t size, std::string& text)
{
    FILE* fp = platform::openFile(path ? path : "", "rb");
    if (!fp)
        return false;
    // One byte more than size is read, so that a CR in the last place is seen together with its
    // line feed. With size 4 the bytes "abc\r\n" become "abc\n"; reading 4 bytes would have left
    // "abc\r".
    std::string raw(size + 1, '\0');
    size_t n = std::fread(raw.data(), 1, raw.size(), fp);
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    raw.resize(n);
    text.clear();
    for (size_t i = 0; i < raw.size() && text.size() < size; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return ok;
}

// Windows code page numbers: 1200 and 1201 are UTF-16 in little and big endian order, 50220 is
// JIS, 51932 is EUC-JP and 65001 is UTF-8. 932, Shift-JIS, is not listed because it is the form
// that the text analysis works on.
bool isEncodingToConvert(int codePage)
{
    return codePage == 1200 || codePage == 1201 || codePage == 50220 || codePage == 51932 || codePage == 65001;
}

bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has all bits set, the directory bit among them. Without the first test a
    // missing path would pass for a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Process-wide counter of MakeTempFileName.
int g_nTempCounter = 0;

}  // namespace

// The library is linked into the program: loading finds its two entry points.
BOOL CdocBridgeSupportWrapper::Load()
{
    // Both pointers are set together here and cleared together in Free, so ConvertDocument can use
    // the error function whenever it could use the conversion.
    if (!IsLoaded()) {
        m_pConvertText = &DBSP_ConvertText;
        m_pGetConvertTextError = &DBSP_GetConvertTextError;
    }
    return IsLoaded();
}

void CdocBridgeSupportWrapper::Free()
{
    m_pConvertText = nullptr;
    m_pGetConvertTextError = nullptr;
}

// msg may be null: messageText, showBox and the other users of m_pMsg then make a CmsgApi of their
// own for the call.
CdataFileKind::CdataFileKind(CmsgApi* msg) : m_pMsg(msg) {}

CdataFileKind::~CdataFileKind() { m_docBridge.Free(); }

CString CdataFileKind::GetWorkDir() const
{
    // A directory set from outside is returned as it stands. Callers append file names directly to
    // the result, so m_strWorkDir must already end in a separator.
    if (!m_strWorkDir.IsEmpty())
        return m_strWorkDir;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = platform::utf8ToCp932(tmp && *tmp ? tmp : "/tmp");
    // Replacing byte by byte is sound in CP932: trail bytes begin at 0x40, so a "/" (0x2F) is
    // never half of a character. "/tmp" ends up as "\tmp\".
    for (char& c : dir)
        if (c == '/')
            c = '\\';
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    return CString(dir);
}

CString CdataFileKind::messageText(int number) const
{
    if (m_pMsg)
        return m_pMsg->LoadString(number);
    CmsgApi msg;
    return msg.LoadString(number);
}

int CdataFileKind::showBox(int style, const CString& text) const
{
    CmsgApi local;
    CmsgApi& msg = m_pMsg ? *m_pMsg : local;
    // The text goes through "%s" and not in as the format, because file names and library messages
    // may contain percent signs.
    msg.Display(style, "%s", text.GetString());
    return msg.GetResultCode();
}

int CdataFileKind::GetFileKind(LPCTSTR path, int* direction, int* subKind)
{
    int dummyDir = 0, dummySub = 0;
    int& dir = direction ? *direction : dummyDir;
    int& sub = subKind ? *subKind : dummySub;
    // -1 stands for an unknown direction. It is replaced only when a native extension or a pair
    // file header tells the direction.
    dir = -1;
    sub = 0;
    if (!path || !*path)
        return 0;
    std::string ext = extensionOf(path);
    int kind = kindOfExtension(ext, &dir);
    // A native extension is taken at its word: the file is not opened, and it need not exist.
    if (kind == 6 || kind == 7 || kind == 9) {
        sub = kind;
        return kind;
    }
    // A pair file saved under another name is known by its header, which no
    // text has; read as text or as nothing it would open empty.
    if (const int pairDirection = DetectPairFileDirection(path); pairDirection >= 0) {
        // The header overrules the extension, so a pair file renamed to ".txt" or ".csv" still
        // comes back as FILEKIND_TRF, with the direction its header holds.
        dir = pairDirection;
        sub = FILEKIND_TRF;
        return FILEKIND_TRF;
    }
    sub = kind;
    if (kind == FILEKIND_TEXT) {
        // For text the finer result goes to subKind alone. A .txt file full of comma-separated
        // pairs returns FILEKIND_TEXT with FILEKIND_CSV in subKind, which leaves the choice to the
        // caller; ConfirmFileKind can ask the user.
        int codePage = 0;
        CString sample = MakeShiftJisSample(path, &codePage);
        sub = sample.IsEmpty() ? DetectTextKind(path) : DetectTextKind(sample, isLongerThanSample(path));
        if (!sample.IsEmpty())
            DeleteFileIfExists(sample);
    } else if (kind == FILEKIND_UNKNOWN) {
        // Without a known extension the content decides both results, so kind and subKind agree
        // here, unlike in the text branch.
        kind = sub = DetectKindByContent(path);
    }
    return kind;
}

int CdataFileKind::DetectFileKind(LPCTSTR path)
{
    int direction = -1, sub = 0;
    int kind = GetFileKind(path, &direction, &sub);
    // The member keeps the finer kind while the return value stays the plain one, so the two can
    // differ after this call.
    m_nCurFileKind = kind == FILEKIND_TEXT && sub != FILEKIND_TEXT ? sub : kind;
    return kind;
}

int CdataFileKind::DetectPairFileDirection(LPCTSTR path)
{
    // The 40-byte header (version 1, the mode word, a zero-filled extension,
    // the title, the row count), the catalog block of a tagged import, then
    // the palette table's count, which is always 119.
    FILE* fp = path && *path ? platform::openFile(path, "rb") : nullptr;
    if (!fp)
        return -1;
    // Room for the longest layout: 40 header bytes, a 4-byte length, a catalog block of up to 260
    // bytes and the 4-byte count, 308 in all. Zero filling keeps the part after a short read
    // defined.
    unsigned char head[40 + 4 + 260 + 4] = {};
    const size_t got = std::fread(head, 1, sizeof head, fp);
    std::fclose(fp);
    auto u16 = [&](size_t at) { return unsigned(platform::getLe16(head + at)); };
    auto i32 = [&](size_t at) { return int32_t(platform::getLe32(head + at)); };
    // 44 bytes are the least that can hold the header and the 32-bit value behind it, which is the
    // palette count or, in a tagged import, the block length.
    if (got < 44 || u16(0) != 1)
        return -1;
    const unsigned mode = u16(2);
    const unsigned importMode = mode & 0x0F00;
    // Only bit 0x10 and the import field 0x0F00 may be set, and that field must be 0, 0x100 or
    // 0x200. So 0x0210 passes, 0x0300 fails on the field and 0x0001 fails on the mask.
    if ((mode & ~0x0F10u) != 0 || (importMode != 0 && importMode != 0x100 && importMode != 0x200))
        return -1;
    if (i32(36) < 0)
        return -1;
    size_t palette = 40;
    if (importMode != 0) {
        const int32_t length = i32(40);
        // The range test must come first: it keeps the index of the block's last byte at 303 or
        // less, inside head. The length counts the closing zero, which is why that byte has to be
        // 0.
        if (length < 1 || length > 260 || got < 44 + size_t(length) + 4 || head[44 + length - 1] != 0)
            return -1;
        // The count follows the block directly: with a length of 20 it is read at offset 64,
        // without a block at 40.
        palette = 44 + size_t(length);
    }
    if (got < palette + 4 || i32(palette) != 119)
        return -1;
    return (mode & 0x10) ? 1 : 0;
}

// The first 4096 bytes as the analysis sees them: those of a Shift-JIS sample
// when one is made (a UTF-16 text holds zero bytes and would otherwise count
// as binary). sample names the sample, which the caller deletes.
bool CdataFileKind::readAnalysedHead(LPCTSTR path, std::string& analysed, CString& sample)
{
    sample.Empty();
    std::string head;
    // An empty or unreadable file stops here, before a sample is made, so a false result leaves
    // sample empty.
    if (!readTextHead(path, 4096, head) || head.empty())
        return false;
    int codePage = 0;
    sample = MakeShiftJisSample(path, &codePage);
    analysed = head;
    // A read that fails halfway may already have changed analysed, so the file's own bytes are put
    // back and the analysis still has something to judge.
    if (!sample.IsEmpty() && !readTextHead(sample, 4096, analysed))
        analysed = head;
    return true;
}

namespace {

// Binary when the binary share is above 0 and above the larger of the ASCII
// and Japanese shares, and those two differ.
bool isBinarySample(const std::string& sample)
{
    double binary = 0, ascii = 0, japanese = 0;
    AnalyzeTextBytes(sample.data(), static_cast<int>(sample.size()), &binary, &ascii, nullptr, &japanese, nullptr);
    // Shares of 50 binary, 30 ASCII and 20 Japanese give true. With 50, 25 and 25 the result is
    // false, because the last two are equal.
    return binary > 0 && ascii != japanese && binary > (ascii > japanese ? ascii : japanese);
}

}  // namespace

BOOL CdataFileKind::IsBinaryFile(LPCTSTR path)
{
    std::string analysed;
    CString sample;
    // The sample is deleted before the result is worked out; analysed already holds its bytes. A
    // file that is empty or cannot be read counts as not binary.
    const bool read = readAnalysedHead(path, analysed, sample);
    if (!sample.IsEmpty())
        DeleteFileIfExists(sample);
    return read && isBinarySample(analysed);
}

int CdataFileKind::DetectKindByContent(LPCTSTR path)
{
    std::string analysed;
    CString sample;
    if (!readAnalysedHead(path, analysed, sample)) {
        if (!sample.IsEmpty())
            DeleteFileIfExists(sample);
        return 0;
    }
    double binary = 0;
    AnalyzeTextBytes(analysed.data(), static_cast<int>(analysed.size()), &binary, nullptr, nullptr, nullptr, nullptr);
    int kind = 0;
    // Stricter than isBinarySample: the smallest binary share leaves the kind at 0, even where
    // IsBinaryFile would say no. Only content without binary bytes is examined as text.
    if (binary == 0)
        kind = sample.IsEmpty() ? DetectTextKind(path) : DetectTextKind(sample, isLongerThanSample(path));
    if (!sample.IsEmpty())
        DeleteFileIfExists(sample);
    return kind;
}

int CdataFileKind::DetectTextKind(LPCTSTR path, bool cutSample)
{
    std::vector<std::string> lines;
    if (!readTextLines(path, 50, lines))
        return FILEKIND_TEXT;
    // The marker is looked for on the first line of each group of three, at indices 0, 3, 6 up to
    // 48, and one hit is enough. The same text on another line of a group does not count.
    for (size_t i = 0; i < lines.size(); i += 3)
        if (lines[i].compare(0, 3, "--/") == 0)
            return FILEKIND_OUT;
    return DetectCsvKind(path, cutSample);
}

int CdataFileKind::DetectCsvKind(LPCTSTR path, bool cutSample)
{
    FILE* fp = platform::openFile(path ? path : "", "rb");
    if (!fp)
        return FILEKIND_TEXT;
    CdataCsvLine record;
    int read = 0, counted = 0;
    // Start of the next record. It is carried separately because the size check below moves the
    // stream to its end.
    long pos = 0;
    for (int i = 0; i < 50; ++i) {
        BOOL ok = record.Read(fp, pos);
        if (record.m_arrFields.empty() && ok)
            break;  // end of the stream
        // The stream goes to its end to learn the size; a record that stops there is the last one.
        // m_nPos was set by the read before and is not touched by this seek.
        std::fseek(fp, 0, SEEK_END);
        const bool atEnd = std::ftell(fp) <= record.m_nPos;
        const bool pair = ok && record.m_arrFields.size() >= 2;
        // The end of a sample may fall inside a long sentence: the record it
        // cuts is no record of the file, and only the whole ones are judged.
        if (cutSample && atEnd && !pair && read > 0)
            break;
        // A first record is counted even when it is cut, so a sample holding one incomplete record
        // is judged as text. Ten pairs followed by a cut single field leave both counters at 10,
        // and the file stays CSV.
        ++read;
        if (pair)
            ++counted;
        if (!ok || atEnd)
            break;
        pos = record.m_nPos;
    }
    std::fclose(fp);
    // One whole record with fewer than two fields is enough for text: 49 pairs among 50 records
    // fail. An empty file has read 0 and is text as well.
    return read > 0 && counted == read ? FILEKIND_CSV : FILEKIND_TEXT;
}

int CdataFileKind::ConfirmFileKind(int openType, LPCTSTR path, int detectedKind)
{
    // Open types outside 1 to 4 accept the detected kind without a message.
    if (openType < 1 || openType > 4)
        return detectedKind;
    CString file = path ? path : "";
    CmsgApi local;
    CmsgApi& msg = m_pMsg ? *m_pMsg : local;
    if (openType == 3 && detectedKind == FILEKIND_TEXT) {
        msg.Display(MSGSTYLE_BOX_ERROR,
                    sjis("対訳ファイルではありません。テキストファイルとして開きます。\r\n%s").GetString(),
                    file.GetString());
        return FILEKIND_TEXT;
    }
    if (openType == 4 && detectedKind == FILEKIND_TEXT) {
        msg.Display(MSGSTYLE_BOX_ERROR,
                    sjis("カンマ区切りを含む文が検出できませんでした。テキストファイルとして開きます。\r\n%s").GetString(),
                    file.GetString());
        return FILEKIND_TEXT;
    }
    // Here the user decides, since ordinary prose may contain commas too. An answer other than
    // yes, cancel included, opens the file as text and does not stop the opening.
    if ((openType == 1 || openType == 2) && detectedKind == FILEKIND_CSV) {
        msg.Display(MSGSTYLE_QUESTION_CANCEL,
                    sjis("カンマ区切りを含む文が検出されました。対訳ファイルとして開きますか？\r\n%s").GetString(),
                    file.GetString());
        return msg.GetResultCode() == MSGRESULT_YES ? FILEKIND_CSV : FILEKIND_TEXT;
    }
    return detectedKind;
}

CString CdataFileKind::GetKindTag(int kind)
{
    // Indexed by kind, so the order is fixed. The empty entries at 0 and 8 hold the places of
    // kinds without a tag, and the bound in the return must match the last index, 14.
    static const char* const tags[] = {"", "out", "text", "html", "org", "tra", "trf", "trp",
                                       "", "trm", "doc", "pdf", "rtf", "csv", "work"};
    return kind >= 0 && kind <= 14 ? CString(tags[kind]) : CString();
}

int CdataFileKind::OutputTypeToKind(int outputType)
{
    static const int kinds[] = {0, 6, 1, 13, 5, 4, 3};
    return outputType >= 1 && outputType <= 6 ? kinds[outputType] : 0;
}

CString CdataFileKind::GetOutputTag(int outputType)
{
    // This getter also changes the current kind. Output type 3, for instance, sets m_nCurFileKind
    // to 13 and returns "csv"; a type outside 1 to 6 sets it to 0 and returns an empty tag.
    m_nCurFileKind = OutputTypeToKind(outputType);
    return GetKindTag(m_nCurFileKind);
}

CString CdataFileKind::GetPairFileExt(int direction)
{
    return direction == 0 ? CString(".edh") : direction == 1 ? CString(".jdh") : CString();
}

CString CdataFileKind::GetUserDictExt(int direction)
{
    return direction == 0 ? CString(".udc") : direction == 1 ? CString(".jdc") : CString();
}

CString CdataFileKind::GetKindExtension(int outputType, int direction, BOOL withSuffix)
{
    if (outputType == 1)
        return GetPairFileExt(direction);
    // The rows stand for output types 2 to 6 in order, hence the subtraction below. Type 4 with
    // direction 0 takes the third row and gives "_j.txt"; type 5 gives "_e.txt" for the same
    // direction.
    static const struct {
        const char* plain;
        const char* ej;
        const char* je;
    } exts[] = {
        {".txt", "_ej.txt", "_je.txt"}, {".csv", "_ej.csv", "_je.csv"}, {".txt", "_j.txt", "_e.txt"},
        {".txt", "_e.txt", "_j.txt"},   {".html", "_j.html", "_e.html"},
    };
    if (outputType < 2 || outputType > 6)
        return CString();
    const auto& e = exts[outputType - 2];
    if (!withSuffix)
        return CString(e.plain);
    // A direction other than 0 or 1 gives an empty string, and MakeOutputFileName then returns the
    // path with its extension removed.
    return direction == 0 ? CString(e.ej) : direction == 1 ? CString(e.je) : CString();
}

CString CdataFileKind::ChangeExtension(LPCTSTR path, LPCTSTR suffix)
{
    std::string p = path ? path : "";
    size_t dot = extensionDot(p);
    // The dot goes as well, so the suffix must bring its own and may put text before it:
    // "report.doc" with "_ej.txt" becomes "report_ej.txt". A path without an extension just gets
    // the suffix appended.
    if (dot != std::string::npos)
        p.resize(dot);
    return CString(p + (suffix ? suffix : ""));
}

CString CdataFileKind::MakePairFileName(LPCTSTR path, int direction)
{
    return ChangeExtension(path, GetPairFileExt(direction));
}

CString CdataFileKind::MakeOutputFileName(LPCTSTR path, int outputType, int direction)
{
    return ChangeExtension(path, GetKindExtension(outputType, direction, TRUE));
}

CString CdataFileKind::StripKindSuffix(LPCTSTR name)
{
    CString text = name ? name : "";
    // The longer suffixes must go first. If "_e" were removed before "_ej", "text_ej" would become
    // "textj".
    for (const char* suffix : {"_ej", "_je", "_e", "_j"})
        text.Replace(suffix, "");
    return text;
}

BOOL CdataFileKind::IsImportKind(int kind)
{
    // The kinds left out are 0 and the native ones, 6, 7 and 9, which kindOfExtension knows by
    // their exact extensions.
    return (kind >= 1 && kind <= 5) || kind == 8 || (kind >= 10 && kind <= 14);
}

BOOL CdataFileKind::IsConvertKind(int kind) { return kind >= 10 && kind <= 12; }

BOOL CdataFileKind::IsHtmlViewFile(LPCTSTR path)
{
    std::string ext = extensionOf(path ? path : "");
    for (const char* e : {".htm", ".html", ".txt", ".pdf", ".bmp", ".jpg", ".gif", ".png"})
        if (sameNoCase(ext, e))
            return TRUE;
    return FALSE;
}

BOOL CdataFileKind::IsConvertible(int inputFlag, int kind)
{
    if (inputFlag == 1)
        return kind == 2 || kind == 3 || kind == 11;
    if (inputFlag == 0)
        return kind == 1 || kind == 3 || kind == 5 || kind == 13;
    return FALSE;
}

LPCTSTR CdataFileKind::GetFileFilter(int commandId, int direction)
{
    // The returned pointer refers to this one object, so it holds good until the next call. A
    // caller that needs two filters must copy the first.
    static CString filter;  // replaced by every call
    static const char* const textForm[] = {"*.edh *.eph *.emh", "*.jdh *.jph *.jmh"};
    static const char* const patternForm[] = {"*.edh;*.eph;*.emh", "*.jdh;*.jph;*.jmh"};
    // The helpers build one entry as label, bar, pattern, bar. Entries can therefore be joined
    // simply by adding the strings.
    auto T = [](const std::string& label) { return label + " (*.txt)|*.txt|"; };
    auto H = [](const std::string& label) { return label + " (*.htm *.html)|*.htm;*.html|"; };
    auto P = [&](const std::string& prefix, int d) {
        return prefix + "翻訳ファイル (" + textForm[d] + ")|" + patternForm[d] + "|";
    };
    const std::string pair = "対訳ファイル (*.txt *.out)|*.txt;*.out|";
    const std::string csv = "対訳ファイル(カンマ区切り) (*.csv *.txt)|*.csv;*.txt|";
    const std::string pdf = "PDFファイル (*.pdf)|*.pdf|";
    const std::string all = "全てのファイル (*.*)|*.*|";
    // An index for the two-element tables: an unknown direction of -1 falls back to 0. The open
    // dialog tests direction itself, because it offers both sets of patterns in that case.
    int d = direction == 1 ? 1 : 0;

    std::string f;  // UTF-8 until the end
    switch (commandId) {
    case ID_FILE_OPEN_FILTER:
        if (direction >= 0) {
            f = std::string("入力ファイル (") + textForm[d] + " *.txt *.out *.csv *.html *.pdf)|" + patternForm[d] +
                ";*.txt;*.out;*.csv;*.htm;*.html;*.pdf|";
            f += T("テキストファイル") + pair + csv + H("HTMLファイル") + pdf + P("", d) + all;
        } else {
            f = std::string("入力ファイル (") + textForm[0] + " " + textForm[1] + " *.txt *.out *.csv *.html *.pdf)|" +
                patternForm[0] + ";" + patternForm[1] + ";*.txt;*.out;*.csv;*.htm;*.html;*.pdf|";
            f += T("テキストファイル") + pair + csv + H("HTMLファイル") + pdf;
            f += std::string("翻訳ファイル (") + textForm[0] + " " + textForm[1] + ")|" + patternForm[0] + ";" +
                 patternForm[1] + "|";
            f += P("EJ ", 0) + P("JE ", 1) + all;
        }
        break;
    case ID_FILE_SAVE_AS_FILTER: {
        std::string ext = std::string("*") + GetPairFileExt(direction).GetString();
        f = "翻訳ファイル (" + ext + ")|" + ext + "|";
        f += pair + csv + T("訳文ファイル") + T("原文ファイル") + H("HTMLファイル(訳文)");
        break;
    }
    case ID_INSERT_FILE_FILTER:
        f = "入力ファイル (*.txt *.out *.csv)|*.txt;*.out;*.csv|";
        f += pair + csv + T("訳文ファイル") + T("テキストファイル") + all;
        break;
    case ID_FILE_TRANSLATE_FILTER:
        f = std::string("入力ファイル (") + textForm[d] + " *.txt *.html *.pdf)|" + patternForm[d] +
            ";*.txt;*.htm;*.html;*.pdf|";
        f += T("テキストファイル") + H("HTMLファイル") + pdf + P("", d) + all;
        break;
    case ID_WEBSRCH_SITE_FILTER:
        f = "HTMLファイル |*.htm;*.html|テキストファイル |*.txt|PDFファイル |*.pdf|"
            "画像ファイル |*.bmp;*.jpg;*.gif;*.png|" + all;
        break;
    default:
        filter.Empty();
        return filter;
    }
    // The list needs a second bar after the last entry, which already ends in one: "...|*.*||".
    f += "|";
    filter = platform::utf8ToCp932(f);
    return filter;
}

CString CdataFileKind::MakeTempFileName(LPCTSTR path, LPCTSTR name, LPCTSTR extension, LPCTSTR folder)
{
    CString dir = folder && *folder ? CString(folder) : GetWorkDir();
    CString base = name ? name : "";
    CString ext = extension ? extension : "";
    // A path outranks name and extension, and both are then taken from it. Its folder is dropped:
    // the result lies in dir, not beside the source.
    if (path && *path) {
        std::string p = path;
        size_t start = nameStart(p);
        size_t dot = extensionDot(p);
        base = p.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        ext = dot == std::string::npos ? std::string() : p.substr(dot);
        // The output of a document conversion is text, so the temporary name for "report.pdf" ends
        // in ".txt". Keeping ".pdf" would make a later look at the extension take it for a
        // document again.
        if (IsConvertKind(kindOfExtension(ext.str(), nullptr)))
            ext = ".txt";
    }
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    int counter = g_nTempCounter;
    CString result;
    // The numbers are joined without padding. For "report.pdf" on 5 March at 14:07:09 with counter
    // 0 the name is "$$report3514790.txt". Different times can give the same digits, so the loop
    // raises the counter until the name is free.
    do {
        result.Format("%s$$%s%d%d%d%d%d%d%s", dir.GetString(), base.GetString(), t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec, counter, ext.GetString());
        ++counter;
    } while (fileExists(result.str()));
    // Storing the raised counter makes the next call start at a new number, even if the file named
    // here has not been created yet.
    g_nTempCounter = counter;
    return result;
}

CString CdataFileKind::MakeBackupFileName(LPCTSTR folder, LPCTSTR name, LPCTSTR extension)
{
    CString result;
    // Takes the lowest free number from 1 up and creates nothing. Two calls without a file written
    // in between return the same name, so the caller must create its file before asking again.
    for (int n = 1;; ++n) {
        result.Format("%s%s%d%s", folder ? folder : "", name ? name : "", n, extension ? extension : "");
        if (!fileExists(result.str()))
            return result;
    }
}

BOOL CdataFileKind::DeleteFileIfExists(LPCTSTR path)
{
    std::string p = path ? path : "";
    // A file that is not there counts as deleted, so cleanup code can call this without knowing
    // whether the file was ever written.
    if (!fileExists(p))
        return TRUE;
    return DeleteFileA(p.c_str());
}

BOOL CdataFileKind::CreateDirIfMissing(LPCTSTR path)
{
    std::string p = path ? path : "";
    if (isDirectory(p))
        return TRUE;
    // The second look covers a folder that someone else creates between the first test and the
    // call. Only the last part of the path is made; its parent must exist.
    return CreateDirectoryA(p.c_str(), nullptr) || isDirectory(p) ? TRUE : FALSE;
}

void CdataFileKind::DeleteWebTempFiles()
{
    CString dir = GetWorkDir();
    for (const char* direction : {"EJ", "JE"}) {
        CString pattern;
        pattern.Format("%sWEB-%s*.*", dir.GetString(), direction);
        // The names are collected first and deleted after the search is closed, so that the
        // deletions do not change the folder while it is being listed.
        std::vector<CString> victims;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern, &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                victims.push_back(dir + data.cFileName);
        } while (FindNextFileA(find, &data));
        FindClose(find);
        for (const CString& v : victims)
            DeleteFileIfExists(v);
    }
}

BOOL CdataFileKind::LoadDocBridge() { return m_docBridge.Load(); }

int CdataFileKind::ConvertDocument(LPCTSTR source, LPCTSTR target)
{
    // Cleared first, so that after a success no text of an earlier failure remains.
    m_strLastConvError.Empty();
    if (!m_docBridge.IsLoaded() && !m_docBridge.Load()) {
        m_strLastConvError = sjis("docBridgeSupport.dllの読み込みに失敗しました。");
        return -1;
    }
    int r = m_docBridge.m_pConvertText(source, target);
    if (r == 0)
        return 0;
    // Asked for right after the failure, before another conversion can replace the library's text.
    // A null answer becomes an empty string.
    const char* text = m_docBridge.m_pGetConvertTextError();
    m_strLastConvError = text ? text : "";
    return r;
}

BOOL CdataFileKind::GuessDirection(LPCTSTR path, int kind, int* direction, CString* errorText)
{
    int dummyDir = 0;
    CString dummyText;
    int& dir = direction ? *direction : dummyDir;
    CString& error = errorText ? *errorText : dummyText;
    // TRUE together with -1 is a valid outcome: the file is acceptable but gave no hint of its
    // direction.
    dir = -1;
    error.Empty();
    // These two kinds are refused here outright. PrepareImportFile gets past this because it
    // converts them first and passes the result on as text.
    if (kind == FILEKIND_DOC || kind == FILEKIND_RTF) {
        error = messageText(MSG_KIND_REFUSED);
        return FALSE;
    }
    CString file = path ? path : "";
    CString converted;
    if (kind == FILEKIND_PDF) {
        converted = MakeTempFileName(nullptr, "CONV", ".txt");
        if (ConvertDocument(file, converted) != 0) {
            // A failed conversion may have left part of its output behind, so the file is removed
            // on this path too.
            DeleteFileIfExists(converted);
            error = m_strLastConvError;
            return FALSE;
        }
        file = converted;
    }

    std::string sample;
    bool ok;
    if (kind == FILEKIND_OUT || kind == FILEKIND_CSV) {
        std::vector<std::string> lines;
        ok = readTextLines(file, 100, lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (kind == FILEKIND_OUT) {
                // Takes the second line of each group of three, indices 1, 4, 7 and so on. The
                // first is where DetectTextKind looks for its marker.
                if (i % 3 == 1)
                    sample += lines[i];
            } else {
                // Only the first field counts, since a pair holds both languages and would blur
                // the shares: "Hello,こんにちは" adds "Hello". Lines without a comma or with an empty
                // first field add nothing.
                size_t comma = lines[i].find(',');
                if (comma != std::string::npos && comma != 0)
                    sample += lines[i].substr(0, comma);
            }
        }
        if (sample.size() > 4096)
            sample.resize(4096);
    } else {
        ok = readTextHead(file, 4096, sample);
    }
    // The converted text is already in sample, so its file can go now, ahead of the several
    // returns below.
    if (!converted.IsEmpty())
        DeleteFileIfExists(converted);
    if (!ok) {
        error = messageText(MSG_FILE_NOT_READ);
        return FALSE;
    }
    // Nothing to judge, as in an empty file: this is a success with the direction still -1.
    if (sample.empty())
        return TRUE;

    if (isBinarySample(sample)) {
        // Kinds that must be text are refused when their bytes look binary. Other kinds pass with
        // the direction left undecided.
        if (kind == 1 || kind == 2 || kind == 3 || kind == 13) {
            error = messageText(MSG_NOT_SJIS_TEXT);
            return FALSE;
        }
        return TRUE;
    }
    double japanese = 0;
    AnalyzeTextBytes(sample.data(), static_cast<int>(sample.size()), nullptr, nullptr, nullptr, &japanese, nullptr);
    // A share of 41 gives direction 1, while 40 still gives 0. In HTML the ASCII of the tags
    // pushes the share down, so there a Japanese share of 1 is enough.
    dir = (kind == FILEKIND_HTML && japanese > 0) || japanese > 40 ? 1 : 0;
    return TRUE;
}

BOOL CdataFileKind::PrepareImportFile(LPCTSTR path, int kind, int* codePage, int* direction)
{
    int dummyCp = 0, dummyDir = 0;
    int& cp = codePage ? *codePage : dummyCp;
    int& dir = direction ? *direction : dummyDir;
    CString file = path ? path : "";
    CString converted, sample;
    if (IsConvertKind(kind)) {
        converted = MakeTempFileName(file);
        if (ConvertDocument(file, converted) != 0) {
            // Stop at the first report: going on would convert and fail again.
            DeleteFileIfExists(converted);
            // For a document other than PDF the library's own text is replaced by the message that
            // the kind is refused.
            if (kind != FILEKIND_PDF)
                m_strLastConvError = messageText(MSG_KIND_REFUSED);
            showBox(MSGSTYLE_BOX_WARN, m_strLastConvError);
            return FALSE;
        }
        file = converted;
        // From here on the file is plain text. With the old kind GuessDirection would refuse a DOC
        // or RTF, or convert a PDF a second time.
        kind = FILEKIND_TEXT;
    }
    // This also gives the caller the code page, whether or not a sample is made. The sample must
    // come before the direction guess, which measures Shift-JIS bytes.
    sample = MakeShiftJisSample(file, &cp);
    if (!sample.IsEmpty())
        file = sample;
    CString error;
    BOOL ok = GuessDirection(file, kind, &dir, &error);
    if (!ok) {
        showBox(MSGSTYLE_BOX_WARN, error);
        m_strLastConvError = error;
    } else if (dir < 0) {
        // An accepted file without a hint gets direction 0. After a failure the value stays -1.
        dir = 0;
    }
    // Both temporary files are removed on success and on failure alike; the caller gets the
    // results but no file.
    if (!converted.IsEmpty())
        DeleteFileIfExists(converted);
    if (!sample.IsEmpty())
        DeleteFileIfExists(sample);
    return ok;
}

BOOL CdataFileKind::IsJapaneseText(const char* buffer, int size)
{
    double japanese = 0;
    AnalyzeTextBytes(buffer, size, nullptr, nullptr, nullptr, &japanese, nullptr);
    // The same limit as in GuessDirection for kinds other than HTML: 40 itself is not enough.
    return japanese > 40;
}

CString CdataFileKind::LookupMessage(int code, const DdataMessage* table, int count)
{
    // The first entry with the code wins. A null table skips the loop and gives the text for an
    // unknown cause.
    for (int i = 0; table && i < count; ++i)
        if (table[i].code == code)
            return CString(table[i].text);
    return sjis("原因不明");
}

int CdataFileKind::SaveCodePageFor(int sourceCodePage)
{
    switch (sourceCodePage) {
    case 932: case 50220: case 51932: case 65001: case 1200: case 1201: return sourceCodePage;
    default: return 932;
    }
}

int CdataFileKind::ReencodeFile(LPCTSTR written, int codePage, BOOL writeMark)
{
    const CString encoded = MakeTempFileName(written);
    const int r = ConvertEncoding(written, encoded.GetString(), codePage, FALSE, writeMark);
    // 0 means that nothing had to be converted and -1 that it failed; in both cases the written
    // file stays as it is. 1 and -2 go on, so a text with replaced characters still takes its
    // place.
    if (r == 0 || r == -1) {
        DeleteFileIfExists(encoded.GetString());
        return r;
    }
    // One rename over the written file.
    if (std::rename(platform::toOsPath(encoded.GetString()).c_str(), platform::toOsPath(written).c_str()) != 0) {
        // Deleting the temporary file may change errno, so the cause of the failed rename is saved
        // and restored for the caller, who gets -3.
        const int cause = errno;
        DeleteFileIfExists(encoded.GetString());
        errno = cause;
        return -3;
    }
    return r;
}

int CdataFileKind::ConvertEncoding(LPCTSTR source, LPCTSTR target, int codePage, BOOL toShiftJis, BOOL writeMark)
{
    // Reset at once, so that the early returns below do not leave the counts of an earlier
    // conversion.
    m_nLastReplaced = m_nLastReplacedLine = 0;
    CdataMLang ml;
    ml.m_bWriteMark = writeMark != FALSE;
    if (!ml.Create(source, 8192)) {
        m_strLastConvError = sjis("エンコード処理エラー(変換モジュールの初期化に失敗しました)\n");
        return -1;
    }
    // The caller's code page wins over the detected one, except over JIS. With 65001 asked for and
    // 50220 detected the result is 50220; with 0 asked for, the detected page is used.
    int effective = codePage != 0 && ml.m_nCodePage != 50220 ? codePage : ml.m_nCodePage;
    // Shift-JIS read as ASCII needs nothing, but a text written out as the
    // chosen ASCII must lose its double-byte characters, or the file is
    // Shift-JIS under another name.
    const bool toAscii = !toShiftJis && codePage == 20127 && effective == 20127;
    // This return comes before a target is written, so after a 0 the caller has to go on with the
    // source file.
    if (!isEncodingToConvert(effective) && !toAscii)
        return 0;
    CmsgApi local;
    CmsgApi& msg = m_pMsg ? *m_pMsg : local;
    bool lossy = false;
    bool first = true;
    while (true) {
        msg.Display(MSGSTYLE_STATUS, MSG_ENCODING_PROGRESS, ml.m_nConverted, ml.m_nFileSize);
        platform::keepAlive();
        // The target is named for the first chunk alone; later rounds pass null and continue the
        // same conversion.
        LPCTSTR to = first ? target : nullptr;
        BOOL ok = toShiftJis ? ml.ConvertToShiftJis(to, effective) : ml.ConvertFromShiftJis(to, effective);
        first = false;
        // Collected over the rounds, so that a loss in an early chunk is still reported after a
        // later chunk without one.
        lossy = lossy || ml.m_nLossy != 0;
        if (!ok || ml.m_bEof)
            break;
    }
    // The files must be closed before the outcome is handled, as the error path at the end deletes
    // the target.
    ml.CloseFiles();
    m_nLastReplaced = ml.m_nReplaced;
    m_nLastReplacedLine = toShiftJis ? ml.m_nFirstReplacedLine : 0;
    switch (ml.m_nError) {
    case MLANG_ERR_NONE:
        if (lossy) {
            // A reader is told how many characters changed and where the
            // first one is. Into Shift-JIS a character takes its nearest form
            // or the geta mark, not "?", which would end a sentence.
            if (toShiftJis)
                m_strLastConvError.Format(
                    sjis("エンコード処理中に一部変換できない文字がありました。(近い文字または〓マークに置き換えました: "
                         "%d 文字、最初は %d 行目)\n")
                        .GetString(),
                    m_nLastReplaced, m_nLastReplacedLine);
            else
                m_strLastConvError = sjis("エンコード処理中に一部変換できない文字がありました。(？マークが該当箇所です)\n");
            // -2 is a success with losses: the target is complete and stays on disk, unlike after
            // -1.
            return -2;
        }
        return 1;
    case MLANG_ERR_CREATE:
    case MLANG_ERR_NO_SERVICE:
        m_strLastConvError = sjis("エンコード処理エラー(変換モジュールの生成に失敗しました)\n");
        break;
    case MLANG_ERR_FILE:
        m_strLastConvError.Format(sjis("エンコード処理エラー(関連するファイルに例外が発生しました errcode=%d)\n").GetString(),
                                  ml.m_nResult);
        break;
    default:
        m_strLastConvError = sjis("エンコード処理エラー(変換できませんでした)\n");
        break;
    }
    // A failed conversion leaves no half-converted file to be opened.
    DeleteFileIfExists(target);
    return -1;
}

CString CdataFileKind::MakeShiftJisSample(LPCTSTR path, int* codePage)
{
    int dummy = 0;
    int& cp = codePage ? *codePage : dummy;
    CdataMLang ml;
    if (!ml.Create(path, kSampleBytes)) {
        showBox(MSGSTYLE_BOX_WARN, sjis("エンコード判定処理に失敗しました。"));
        return CString();
    }
    // The caller gets the detected page even when no sample follows. Only the search for UTF-16
    // further down may replace it.
    cp = ml.m_nCodePage;
    std::string p = path ? path : "";
    size_t start = nameStart(p);
    size_t dot = extensionDot(p);
    CString name = p.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    CString ext = dot == std::string::npos ? std::string() : p.substr(dot);

    // One step: the first chunk converted into a new numbered sample.
    auto sampleAs = [&](int from, bool* lossy) {
        // The sample keeps the name and extension of its source, with a number between them:
        // "note.txt" becomes "note1.txt" in the work directory, or "note2.txt" if that one exists.
        CString sample = MakeBackupFileName(GetWorkDir(), name, ext);
        CdataMLang step;
        // A new converter for each try begins at the start of the file, so the second UTF-16
        // attempt is not affected by the first.
        step.Create(path, kSampleBytes);
        BOOL ok = step.ConvertToShiftJis(sample, from);
        step.CloseFiles();
        if (lossy)
            *lossy = step.m_nLossy != 0;
        if (!ok) {
            DeleteFileIfExists(sample);
            return CString();
        }
        return sample;
    };

    if (isEncodingToConvert(cp))
        return sampleAs(cp, nullptr);
    if (cp == 1252 || cp == 20127) {
        // A UTF-16 text without a byte-order mark; only a sample with a zero
        // byte can be one (short ASCII such as "We" reads as UTF-16 "敗").
        char head[4096];
        FILE* fp = platform::openFile(p, "rb");
        size_t n = fp ? std::fread(head, 1, sizeof head, fp) : 0;
        if (fp)
            std::fclose(fp);
        // A file that could not be opened has n at 0, so nothing is found and it also ends here
        // without a sample.
        if (std::memchr(head, 0, n) == nullptr)
            return CString();
        CString chosen;
        int chosenCp = 0;
        // Both byte orders are tried, and a try that loses characters is thrown away, as the wrong
        // order tends to yield characters that Shift-JIS lacks.
        for (int tryCp : {1200, 1201}) {
            bool lossy = false;
            CString sample = sampleAs(tryCp, &lossy);
            if (sample.IsEmpty())
                continue;
            if (lossy) {
                DeleteFileIfExists(sample);
                continue;
            }
            // If both orders convert without loss the later one, 1201, is kept. The sample of the
            // earlier one has to be deleted here, since its name is about to be overwritten.
            if (!chosen.IsEmpty())
                DeleteFileIfExists(chosen);
            chosen = sample;
            chosenCp = tryCp;
        }
        // If neither order fits, cp keeps the detected 1252 or 20127 and the empty name returned
        // tells the caller to read the file itself.
        if (!chosen.IsEmpty())
            cp = chosenCp;
        return chosen;
    }
    // Other pages, Shift-JIS among them, need no sample. The empty name is therefore no sign of
    // failure, and callers use the original file.
    return CString();
}
