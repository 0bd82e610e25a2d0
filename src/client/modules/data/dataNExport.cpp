// One side of a document as running text or HTML, and pair text as an HTML
// table. Text that did not come from an HTML import is escaped in HTML, so
// that "<", ">" and "&" of a sentence are shown, not taken as markup.
#include "dataNExport.h"

#include "dataNBase.h"
#include "dataNIo.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"
#include "utilFileIO.h"
#include "utilSjis.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

// Testing a single byte also works for Shift-JIS: the second byte of a two-byte character is 0x40
// or higher, and these marks all lie below that. The starting value 0 gives no gap, so the first
// sentence begins without one.
const char* sourceGap(char last)
{
    if (last == '.' || last == '!' || last == '?')
        return "  ";
    if (last == ':' || last == ';')
        return " ";
    return "";
}

// Only a line feed without a carriage return before it gets one: of two lines ending in CR LF and
// LF, just the second changes. Without crlf the text is returned as it is, carriage returns
// included.
std::string WithLineEnds(std::string text, bool crlf)
{
    if (!crlf)
        return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

bool startsWithSpace(const char* text)
{
    const unsigned char c = static_cast<unsigned char>(text[0]);
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int blankOnlyLength(const char* text)
{
    if (!text || !*text)
        return 0;
    int n = 0;
    for (; text[n]; ++n)
        if (text[n] != ' ')
            return 0;
    return n;
}

bool isJapaneseClauseEnd(const char* b)
{
    static const char* const ends[] = {"\x81\x42", "\x81\x44", "\x81\x48", "\x81\x41", "\x81\x43", "\x81\x49"};
    for (const char* e : ends)
        if (b[0] == e[0] && b[1] == e[1])
            return true;
    return false;
}

// The class is the number of blanks ExportText writes before the next translation. Byte 0, held
// before the first translation and after an empty one, is class 1.
int englishGapClass(unsigned char byte)
{
    if (byte == ' ')
        return 0;
    return byte == '!' || byte == '.' || byte == '?' ? 2 : 1;
}

// Each input character is looked at once, so the ampersands written here are not escaped again; a
// second call on the result would do that. Quotation marks stay as they are, so the result suits
// text between tags, not attribute values.
std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

namespace {

bool startsNoCase(const std::string& text, size_t at, const char* word)
{
    for (size_t i = 0; word[i]; ++i)
        if (at + i >= text.size() || std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

// Replaces the value that follows `key` inside text[from, to) (a quoted value
// or a bare name); false when the key is not there.
bool replaceValue(std::string* text, size_t from, size_t to, const char* key, const std::string& value)
{
    for (size_t i = from; i < to; ++i) {
        if (!startsNoCase(*text, i, key))
            continue;
        size_t start = i + std::strlen(key);
        if (start < to && ((*text)[start] == '"' || (*text)[start] == '\''))
            ++start;
        size_t end = start;
        // A quoted value ends at the closing quote and keeps its quotes; a bare one ends at a
        // separator or the tag's end. In content="text/html; charset=euc-jp" only euc-jp is
        // replaced.
        while (end < to && !std::strchr("\"'; \t\r\n/>?", (*text)[end]))
            ++end;
        text->replace(start, end - start, value);
        return true;
    }
    return false;
}

}  // namespace

void DeclareCharset(std::string* page, const std::string& charset)
{
    size_t at = page->find_first_not_of(" \t\r\n");
    if (at != std::string::npos && startsNoCase(*page, at, "<?xml")) {
        const size_t end = page->find("?>", at);
        if (end != std::string::npos)
            replaceValue(page, at, end, "encoding=", charset);
    }
    // Changes each closed meta tag that names a charset; none is added to a page without one. The
    // replaced text lies behind at, so the position stays good although the page changes length.
    for (at = 0; (at = page->find('<', at)) != std::string::npos; ++at) {
        if (!startsNoCase(*page, at, "<meta"))
            continue;
        const size_t end = page->find('>', at);
        if (end == std::string::npos)
            break;
        replaceValue(page, at, end, "charset=", charset);
    }
}

// The file is opened first, then the whole output is built in memory and written at once. A null
// model or path takes the same way out as a file that cannot be created, and without a pane no
// message is shown.
int ExportText(CdataNBase* model, int direction, const char* path, int mode, int firstRow, int lastRow, int wrap,
               const char* title, const char* charset)
{
    CmsgApi* m = model && model->GetPane() ? model->GetPane()->GetMsgApi() : nullptr;
    // Written as bytes: the line ends are those of the text read.
    FILE* fp = model && path && *path ? platform::openFile(path, "wb") : nullptr;
    if (!fp) {
        if (m)
            m->Display(MSGSTYLE_FRAME_BOX_8962, DATAN_MSG_TEXT_CREATE_FAILED);
        return DATAN_ERR_WIO_OPEN;
    }
    const int rows = model->GetRowCount();
    if (firstRow < 1)
        firstRow = 1;
    // A negative last row means up to the end: with 20 rows, 0 and -1 become 1 and 20. A last row
    // of 0 is kept, and then no row is written.
    if (lastRow > rows || lastRow < 0)
        lastRow = rows;
    SetWaitCursor(1);
    const WORD importMode = model->GetIo() ? model->GetIo()->GetImportMode() : 0;
    const bool tagged = importMode == DATAN_IMPORT_SGML || importMode == DATAN_IMPORT_TAGGED;
    // Imported markup must reach the page as markup, so only the text of other documents is
    // escaped.
    const bool escape = wrap && !tagged;
    // A page that shows its translation must not lose the text of the
    // sentences that have none yet: those keep their source, and the user is
    // told how many there were.
    const bool page = wrap || tagged;
    int untranslated = 0;
    std::string out;
    auto put = [&](const std::string& text) { out += escape ? EscapeHtml(text) : text; };
    if (wrap) {
        char head[1024];
        std::snprintf(head, sizeof head,
                      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%s\">\n"
                      "<title>%s</title>\n</head>\n<body>\n",
                      charset ? charset : "", title ? EscapeHtml(title).c_str() : "");
        out += head;
    }
    char lastSource = 0;          // last byte of the source written, for the source spacing
    char lastTwo[2] = {0, 0};     // EJ: the last two bytes of the previous translation
    unsigned char lastByte = 0;   // JE: the last byte of the previous translation
    auto writeSource = [&](const char* src) {
        // "Yes." and then "No." are written with two blanks between them; a sentence that brings
        // its own blank or line break gets no gap. An empty source resets lastSource, so the one
        // after it gets none either.
        if (*src && !startsWithSpace(src))
            out += sourceGap(lastSource);
        put(src);
        const size_t n = std::strlen(src);
        lastSource = n ? src[n - 1] : 0;
    };
    for (int row = firstRow; row <= lastRow; ++row) {
        const char* src = model->GetText(row, 0, 0);
        const char* trn = model->GetText(row, 1, 0);
        src = src ? src : "";
        const int flags = model->GetFlags(row, 0);
        if (mode == DATAN_EXPORT_SOURCE) {
            writeSource(src);
            continue;
        }
        const char* written = trn ? trn : "";
        if (page && mode == DATAN_EXPORT_TRANSLATION && !*written && *src && !(flags & DATAN_ST_UNNUMBERED)) {
            written = src;
            ++untranslated;
        }
        // The mark goes to out directly, since put could escape its tags. The remembered
        // translation bytes are left alone here, so the next translation is spaced by the last one
        // before the marked source.
        if (mode == DATAN_EXPORT_MARK_UNTRANSLATED && !*written) {
            if (*src) {
                out += "<font color=\"red\"><sup><small>*</small></sup></font>";
                writeSource(src);
            }
            written = src;
        } else if (direction == 0) {
            const size_t n = std::strlen(written);
            const int blanks = blankOnlyLength(written);
            // One to three blanks alone are dropped after a Japanese clause end; four are written.
            // lastTwo is updated from dropped blanks too, so a second blank row in succession is
            // written.
            if (!(blanks >= 1 && blanks <= 3 && isJapaneseClauseEnd(lastTwo)))
                put(written);
            if (n >= 2) {
                lastTwo[0] = written[n - 2];
                lastTwo[1] = written[n - 1];
            } else {
                lastTwo[0] = lastTwo[1] = 0;
            }
        } else {
            if (*written) {
                const int gap = englishGapClass(lastByte);
                out += gap == 2 ? "  " : gap == 1 ? " " : "";
                put(written);
            }
            const size_t n = std::strlen(written);
            lastByte = n ? static_cast<unsigned char>(written[n - 1]) : 0;
        }
        // A line feed in the text does not show as a new line on an HTML page, so such a row is
        // followed by a break tag. Source mode never gets here.
        if (wrap && (flags & DATAN_ST_UNNUMBERED) && written[0] == '\n')
            out += "<br>\n";
    }
    if (wrap)
        out += "\n</body>\n</html>\n";
    // A page of its own keeps its markup, and with it the charset it was
    // read in; what is written is Shift-JIS, or the charset the save asks for.
    if (!wrap && tagged)
        DeclareCharset(&out, charset && *charset ? charset : "Shift_JIS");
    // Done on the joined text, so that a carriage return ending one row and a line feed starting
    // the next stay one line end. A model without an I/O object writes CR LF.
    out = WithLineEnds(std::move(out), !model->GetIo() || model->GetIo()->WritesCrlf());
    bool ok = std::fwrite(out.data(), 1, out.size(), fp) == out.size();
    // ok stands last in these conditions so that flush and close run even after a failed write;
    // buffered data may fail only there.
    ok = std::fflush(fp) == 0 && !std::ferror(fp) && ok;
    ok = std::fclose(fp) == 0 && ok;
    SetWaitCursor(-1);
    if (!ok) {
        if (m)
            m->Display(MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_WRITE_FAILED, platform::userPath(path).c_str());
        return DATAN_ERR_WIO_WRITE;
    }
    if (m) {
        if (untranslated > 0)
            m->Display(MSGSTYLE_STATUS_INFO, DATAN_MSG_UNTRANSLATED_AS_SOURCE, untranslated);
        else
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_TEXT_EXPORTED);
    }
    return 0;
}

int WritePairHtml(const char* title, const char* outputPath, const char* charset,
                  const std::vector<std::pair<std::string, std::string>>& pairs)
{
    try {
        tessel::FileOutput file(outputPath);
        std::string out = "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
        out += charset ? charset : "";
        out += "\">\r\n<title>";
        out += EscapeHtml(title ? title : "");
        out += "</title>\r\n</head>\r\n<body>\r\n<table BORDER CELLPADDING=4 RULES=\"all\">\r\n";
        out += "<tr bgcolor=#f0f0f0>\r\n<th>\x8c\xb4\x95\xb6</th><th>\x96\xf3\x95\xb6</th></tr>\r\n";
        auto cell = [](const std::string& text) {
            // An empty table cell may be drawn without its border, so a missing text becomes a
            // non-breaking space.
            return text.empty() || text == "\r\n" ? std::string("&nbsp;") : EscapeHtml(text);
        };
        for (size_t i = 0; i < pairs.size(); ++i) {
            out += "<tr bgcolor=";
            out += i % 2 ? "#f0f0f0" : "#e0ffff";
            out += ">\r\n<td width=50%>\r\n" + cell(pairs[i].first) + "</td>\r\n<td width=50%>\r\n"
                   + cell(pairs[i].second) + "</td>\r\n</tr>\r\n";
        }
        out += "</table>\r\n</body>\r\n</html>\r\n";
        FILE* fp = file.getStream();
        if (std::fwrite(out.data(), 1, out.size(), fp) != out.size() || std::fflush(fp) != 0)
            return -99;
        file.close();
        return 0;
    } catch (const tessel::FileOpenError&) {
        return -2;
    } catch (...) {
        return -99;
    }
}

// All pairs are read before WritePairHtml opens the output, so a failed read leaves an existing
// output file as it was.
int ConvertPairTextToHtml(const char* title, const char* inputPath, const char* outputPath, const char* charset)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    try {
        tessel::FileInput in(inputPath);
        // A line longer than one piece of readLine is joined again.
        auto line = [&](std::string& out) {
            out.clear();
            std::string piece;
            while (in.readLine(piece) > 0) {
                out += piece;
                // The line end stays in the text. The last line may lack one; only a read that
                // gives nothing reports the end.
                if (out.back() == '\n')
                    break;
            }
            return !out.empty();
        };
        std::string marker, src, trn;
        while (line(marker)) {
            // Other lines are skipped up to the next marker. The two lines after a marker are
            // taken whatever they hold, even when they begin with "--"; a block cut short by the
            // end of the file is dropped, and the pairs before it are kept.
            if (marker.size() < 2 || marker.compare(0, 2, "--") != 0)
                continue;
            if (!line(src) || !line(trn))
                break;
            pairs.emplace_back(src, trn);
        }
    } catch (const tessel::FileOpenError&) {
        return -1;
    } catch (...) {
        return -99;
    }
    return WritePairHtml(title, outputPath, charset, pairs);
}
