// The print job's layout pass and page drawing. Texts are CP932 and walked
// byte by byte: a trail byte may look like '|' or '\', so header splitting and
// line fitting both step over double-byte characters whole.
#include "veltoPrint.h"

#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// CP932 lead bytes lie in two ranges; 0xA1 to 0xDF between them are half-width katakana, which
// take one byte and must not swallow the byte that follows.
bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
// True only for a complete pair. A lead byte at the very end, or one followed by an impossible
// trail byte, counts as a single-byte character, so the walkers still move on by one and never
// step past the end.
bool isDouble(const char* p, int left)
{
    return left >= 2 && isLead(static_cast<unsigned char>(p[0])) && isTrail(static_cast<unsigned char>(p[1]));
}

// The bytes of a line's end (CR LF, CR or LF) at the end of a line's text.
int lineEndBytes(const char* text, int length)
{
    // CR LF is tested before the single characters; otherwise the LF alone would match and the CR
    // would stay in the drawn text.
    if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n')
        return 2;
    if (length >= 1 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
        return 1;
    return 0;
}

// The search resumes behind the inserted text, so a replacement that itself contains the code is
// not expanded again and the loop ends. The code must not be empty.
void replaceAll(std::string& text, const std::string& code, const std::string& by)
{
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + by.size()))
        text.replace(at, code.size(), by);
}

// Keeps the physical size: a height of -16 on a 96 dpi screen becomes -100 at 600 dpi. The sign
// survives, and a width of 0 stays 0, which leaves the width to the font mapper.
LOGFONT scaled(const LOGFONT& lf, int dpiX, int dpiY, int screenX, int screenY)
{
    LOGFONT out = lf;
    out.lfHeight = MulDiv(lf.lfHeight, dpiY, screenY);
    out.lfWidth = MulDiv(lf.lfWidth, dpiX, screenX);
    return out;
}

std::string fileNamePart(const std::string& title)
{
    std::string name = title;
    // The folders go first, so that a dot in a folder name is not taken for the extension.
    if (const size_t cut = name.find_last_of("\\/"); cut != std::string::npos)
        name.erase(0, cut + 1);
    // Only the last extension goes: "a.b.txt" gives "a.b". A name that starts with its only dot,
    // such as ".profile", stays whole.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

CveltoPrintJob::CveltoPrintJob(const DdataAppParamPrint& settings, const LOGFONT& japanese, const LOGFONT& european)
    : m_print(settings)
{
    // Index 0 is the font for double-byte characters and index 1 the one for single-byte
    // characters; m_fontText and m_widths use the same order.
    m_lfText[0] = japanese;
    m_lfText[1] = european;
}

CveltoPrintJob::~CveltoPrintJob() = default;

// Millimetres times dpi over 25.4, kept in integers by scaling both sides by ten. 25 mm at 600 dpi
// is 25 * 6000 / 254, rounded to 591.
int CveltoPrintJob::deviceMm(int mm, int dpi) const { return MulDiv(mm, dpi * 10, 254); }

// Measures fonts and areas for this printer, then fills m_pages with byte counts, not with text.
// PrintPage reads the sentences again through the stored text pointer, so the text object must
// outlive the printing and stay unchanged. FALSE means the margins, header and footer leave too
// little room; the page count is then 0 and PrintPage draws nothing.
BOOL CveltoPrintJob::Layout(CDC* pDC, CveltoPrintText* text, int screenDpiX, int screenDpiY, const CString& title,
                            const CString& path)
{
    m_pText = text;
    m_pages.clear();
    m_nPageCount = 0;
    m_nStartPage = 0;
    m_bSourceEnglish = text->IsSourceEnglish();
    const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    m_rcPage = RECT{0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES)};
    // The margins as the printer measures them: the job may run on another
    // printer than the one the page set-up checked against.
    m_nLeft = deviceMm(m_print.m_nMarginLeft, dpiX);
    m_nRight = deviceMm(m_print.m_nMarginRight, dpiX);
    m_nTop = deviceMm(m_print.m_nMarginTop, dpiY);
    m_nBottom = deviceMm(m_print.m_nMarginBottom, dpiY);
    m_nHeaderSpace = deviceMm(m_print.m_nHeaderSpace, dpiX);
    m_nFooterSpace = deviceMm(m_print.m_nFooterSpace, dpiX);
    // The text area.
    RECT rc{m_rcPage.left + m_nLeft, m_rcPage.top + m_nTop, m_rcPage.right - m_nRight, m_rcPage.bottom - m_nBottom};
    // Fonts scaled from the screen to the printer.
    const LOGFONT header = scaled(m_print.m_lfFont, dpiX, dpiY, screenDpiX, screenDpiY);
    // The old font is released first because Layout may run again on the same job, for example for
    // another printer.
    m_fontHeader.DeleteObject();
    m_fontHeader.CreateFontIndirect(&header);
    // A negative lfHeight is a character height, so the sign is dropped before it is used as a
    // distance.
    m_nHeaderHeight = std::abs(header.lfHeight);
    const int h = m_nHeaderHeight;
    // Digit width and line height over both text fonts.
    TEXTMETRIC tm[2];
    m_nDigitWidth = 0;
    for (int i = 0; i < 2; ++i) {
        const LOGFONT lf = scaled(m_lfText[i], dpiX, dpiY, screenDpiX, screenDpiY);
        m_fontText[i].DeleteObject();
        m_fontText[i].CreateFontIndirect(&lf);
        // Cached widths belong to the font and device they were measured with, so they are dropped
        // together with the old font.
        m_widths[i].clear();
        CFont* old = pDC->SelectObject(&m_fontText[i]);
        pDC->GetTextMetrics(&tm[i]);
        m_nDigitWidth = std::max<int>(m_nDigitWidth, pDC->GetTextExtent("8", 1).cx);
        pDC->SelectObject(old);
    }
    const TEXTMETRIC& tall = tm[0].tmHeight >= tm[1].tmHeight ? tm[0] : tm[1];
    // The taller font sets the pitch for both columns, so that source and translation lines stay
    // level. The minimum of 1 keeps the division by the line height valid.
    m_nLineHeight = std::max<int>(1, tall.tmHeight + tall.tmInternalLeading);
    const int last = text->GetSentenceCount();
    // The number column.
    m_nNumberWidth = 0;
    if (m_print.m_nSentNum && m_print.m_nType == 2) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", last);
        int count = static_cast<int>(std::strlen(digits)) + 1;
        // At least four digits are always reserved, as PrintPage pads the sentence number to four
        // places.
        if (count < 4)
            count = 5;
        const std::string eights(static_cast<size_t>(count), '8');
        // Measured in the single-byte font, the one PrintPage draws the numbers with.
        CFont* old = pDC->SelectObject(&m_fontText[1]);
        m_nNumberWidth = pDC->GetTextExtent(eights.c_str(), count).cx + m_nDigitWidth / 2;
        pDC->SelectObject(old);
    }
    // Room for the header, the footer and the numbers.
    rc.top += m_nHeaderSpace + 2 * h;
    rc.bottom -= 2 * h + m_nFooterSpace;
    rc.left += m_nNumberWidth + h / 2;
    rc.right -= h;
    m_rcText = rc;
    // Under 40 device units either way there is no usable text area. No page has been added at
    // this point.
    if (rc.right - rc.left <= 39 || rc.bottom - rc.top <= 39)
        return FALSE;
    // Whole lines that fit the text area.
    m_nLinesPerPage = (rc.bottom - rc.top) / m_nLineHeight;
    // Every page.
    m_pages.emplace_back();
    m_pages.back().lines.resize(static_cast<size_t>(m_nLinesPerPage));
    m_nCurPage = m_nCurLine = 0;
    const int width = rc.right - rc.left;
    // A pair shares the width between its two columns; a single-sided job uses all of it.
    const int column = m_print.m_nType == 2 ? width / 2 : width;
    // Sentences count from 1. A unit may cover several of them, so the next one starts behind its
    // last; readUnit never returns a last sentence before the first, which keeps the loop moving.
    for (int s = 1; s <= last;) {
        Unit unit;
        if (!readUnit(s, unit) || !layUnit(pDC, unit, column))
            break;
        // The start page is set only when a unit ends exactly at the start sentence. It counts
        // from 1 and is the page the layout stands on after that unit; otherwise it stays 0.
        if (m_nStartSentence > 0 && unit.last == m_nStartSentence)
            m_nStartPage = m_nCurPage + 1;
        s = unit.last + 1;
    }
    // nextLine opens a new page as soon as one is full, so text that ends exactly at a page end
    // leaves a blank page behind. It is not counted.
    bool used = false;
    for (const DveltoPrintLine& line : m_pages[static_cast<size_t>(m_nCurPage)].lines)
        used = used || line.nSentence != 0 || line.nSrcBytes || line.nTrsBytes;
    m_nPageCount = used ? m_nCurPage + 1 : m_nCurPage;
    // One page is kept even when the count is 0, as for a text without sentences.
    m_pages.resize(static_cast<size_t>(std::max(1, m_nPageCount)));
    m_strTitle = title;
    m_strPath = path;
    return TRUE;
}

// Type 2 takes one sentence from both sides. The other types take a whole paragraph from one side,
// and the other side stays empty. Layout and drawing both read through here, so the recorded byte
// counts refer to the same text.
bool CveltoPrintJob::readUnit(int sentence, Unit& unit)
{
    unit.first = unit.last = sentence;
    unit.text[0].clear();
    unit.text[1].clear();
    if (m_print.m_nType == 2) {
        unit.text[0] = m_pText->GetSentence(sentence, 0);
        unit.text[1] = m_pText->GetSentence(sentence, 1);
        return true;
    }
    const int side = m_print.m_nType == 1 ? 1 : 0;
    int s = sentence;
    unit.text[side] = m_pText->GetParagraph(side, &s, m_pText->GetSentenceCount());
    // GetParagraph reports the paragraph's last sentence through s; the maximum guards against a
    // result before the start.
    unit.last = std::max(s, sentence);
    return true;
}

// Moves to the next line and, when the page is full, records on it where the following page
// resumes. A unit still pending leaves its number and the bytes consumed on each side; a finished
// one leaves zeros and the next sentence number.
void CveltoPrintJob::nextLine(const Unit& unit, int srcDone, int trsDone, bool pending)
{
    if (++m_nCurLine < m_nLinesPerPage)
        return;
    DveltoPrintPage& full = m_pages[static_cast<size_t>(m_nCurPage)];
    full.nSrcDone = pending ? srcDone : 0;
    full.nTrsDone = pending ? trsDone : 0;
    full.nSentence = pending ? unit.first : unit.last + 1;
    ++m_nCurPage;
    m_nCurLine = 0;
    if (static_cast<int>(m_pages.size()) <= m_nCurPage) {
        m_pages.emplace_back();
        m_pages.back().lines.resize(static_cast<size_t>(m_nLinesPerPage));
    }
}

// Each pass makes one printed line, and the two sides advance independently. A source of three
// lines beside a translation of one gives three lines, the last two with 0 translation bytes, and
// then the separator. In nSentence a positive value starts a unit, -1 continues it and 0 marks a
// line that belongs to none.
bool CveltoPrintJob::layUnit(CDC* pDC, const Unit& unit, int columnWidth)
{
    const bool sides[2] = {m_print.m_nType != 1, m_print.m_nType != 0};
    const int length[2] = {static_cast<int>(unit.text[0].size()), static_cast<int>(unit.text[1].size())};
    int done[2] = {0, 0};
    // Set before anything is fitted, so that an empty sentence pair still gets a line with its
    // number.
    m_pages[static_cast<size_t>(m_nCurPage)].lines[static_cast<size_t>(m_nCurLine)].nSentence = unit.first;
    for (;;) {
        int bytes[2] = {0, 0};
        for (int side = 0; side < 2; ++side)
            if (sides[side] && done[side] < length[side])
                bytes[side] = fit(pDC, unit.text[side].c_str() + done[side], length[side] - done[side], columnWidth);
        DveltoPrintLine& line = m_pages[static_cast<size_t>(m_nCurPage)].lines[static_cast<size_t>(m_nCurLine)];
        line.nSrcBytes = bytes[0];
        line.nTrsBytes = bytes[1];
        if (bytes[0] == 0 && bytes[1] == 0)
            break;
        done[0] += bytes[0];
        done[1] += bytes[1];
        const bool pending = (sides[0] && done[0] < length[0]) || (sides[1] && done[1] < length[1]);
        nextLine(unit, done[0], done[1], pending);
        // The unit ended on the last line of a page, so the separator is dropped and the new page
        // does not open with a blank line.
        if (m_nCurLine == 0 && !pending)
            return true;
        // nextLine may have opened another page, so the current line is looked up afresh.
        DveltoPrintLine& next = m_pages[static_cast<size_t>(m_nCurPage)].lines[static_cast<size_t>(m_nCurLine)];
        next.nSentence = -1;
    }
    // The empty line that ends the unit separates two sentence pairs; a
    // paragraph goes on where it stopped.
    if (m_print.m_nType == 2) {
        nextLine(unit, 0, 0, false);
    } else {
        // The line was marked as a continuation before the text proved finished. The mark is
        // cleared and the position stays, so the next paragraph starts on this same line.
        DveltoPrintLine& end = m_pages[static_cast<size_t>(m_nCurPage)].lines[static_cast<size_t>(m_nCurLine)];
        end.nSentence = 0;
    }
    return true;
}

// Measures a character once per font and then answers from the cache. A pair such as 0x82 0xA0 has
// the key 0x82A0. The caller's font is selected again afterwards.
int CveltoPrintJob::charWidth(CDC* pDC, const char* ch, int length)
{
    const int font = length == 2 ? 0 : 1;
    const unsigned key = length == 2 ? (static_cast<unsigned char>(ch[0]) << 8) | static_cast<unsigned char>(ch[1])
                                     : static_cast<unsigned char>(ch[0]);
    auto found = m_widths[font].find(key);
    if (found != m_widths[font].end())
        return found->second;
    CFont* old = pDC->SelectObject(&m_fontText[font]);
    const int width = pDC->GetTextExtent(ch, length).cx;
    pDC->SelectObject(old);
    m_widths[font].emplace(key, width);
    return width;
}

// Returns how many bytes the next printed line takes, its line end included. For a non-empty text
// this is at least one byte, even when the first character is wider than the column; without that,
// layUnit would take the unit as finished.
int CveltoPrintJob::fit(CDC* pDC, const char* text, int length, int width)
{
    int at = 0, used = 0, wordWidth = 0, wordBytes = 0;
    bool inSingle = false;
    while (at < length) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // Line ends are tested before the width, so a text that just fills the line keeps its line
        // end here instead of making an extra empty line.
        if (c == '\r' && at + 1 < length && text[at + 1] == '\n')
            return at + 2;
        if (c == '\r' || c == '\n')
            return at + 1;
        if (isDouble(text + at, length - at)) {
            const int w = charWidth(pDC, text + at, 2);
            if (used + w >= width && at > 0) {
                inSingle = false;
                break;
            }
            used += w;
            at += 2;
            // A line may break after a double-byte character, so the word being tracked starts
            // afresh.
            wordWidth = wordBytes = 0;
            inSingle = false;
            continue;
        }
        const int w = charWidth(pDC, text + at, 1);
        // The line must stay narrower than the column; a character that would exactly reach the
        // edge goes to the next line.
        if (used + w >= width && at > 0) {
            inSingle = true;
            break;
        }
        used += w;
        ++at;
        if (c == ' ') {
            wordWidth = wordBytes = 0;
        } else {
            wordWidth += w;
            ++wordBytes;
        }
    }
    if (at >= length)
        return at;
    // Word wrap: a word cut at the edge goes whole to the next line when it
    // fits on one line there.
    if (inSingle && wordBytes > 0 && wordWidth < width) {
        // Measures the part of the word behind the edge. With a width of 100 and characters of 10,
        // "Red yellow" stops after nine bytes, inside "yellow"; the whole word needs 60, so the
        // result is 4 and "yellow" moves down.
        int rest = at, restWidth = 0;
        while (rest < length && text[rest] != ' ' && !isLead(static_cast<unsigned char>(text[rest])) &&
               text[rest] != '\r' && text[rest] != '\n') {
            restWidth += charWidth(pDC, text + rest, 1);
            ++rest;
        }
        // Nothing moves if the edge fell at the word's end, if the word is too wide for a line, or
        // if it already starts this line; in that last case the result would be 0 bytes.
        if (rest > at && wordWidth + restWidth < width && at - wordBytes > 0)
            return at - wordBytes;
    }
    return at;
}

// Draws one line as alternating runs. Double-byte characters go out one at a time, spaced by the
// widths used for fitting; a single-byte run goes out in one call and is measured in the font it
// is drawn with.
void CveltoPrintJob::drawPart(CDC* pDC, int x, int y, const char* text, int length, bool forceJapanese)
{
    int offset = 0, at = 0;
    while (at < length) {
        if (isDouble(text + at, length - at)) {
            for (; at < length && isDouble(text + at, length - at); at += 2) {
                CFont* old = pDC->SelectObject(&m_fontText[0]);
                pDC->TextOut(x + offset, y, text + at, 2);
                pDC->SelectObject(old);
                offset += charWidth(pDC, text + at, 2);
            }
            continue;
        }
        const int start = at;
        while (at < length && !isDouble(text + at, length - at))
            ++at;
        CFont* old = pDC->SelectObject(&m_fontText[forceJapanese ? 0 : 1]);
        pDC->TextOut(x + offset, y, text + start, at - start);
        offset += pDC->GetTextExtent(text + start, at - start).cx;
        pDC->SelectObject(old);
    }
}

// Splits at '|' into left, centre and right texts. A backslash keeps the following '|' as text:
// "a\|b|c" gives "a|b", "c" and an empty third part.
std::vector<std::string> CveltoPrintJob::SplitParts(const std::string& text)
{
    std::vector<std::string> parts(1);
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDouble(text.c_str() + i, static_cast<int>(text.size() - i))) {
            parts.back() += text.substr(i, 2);
            ++i;
            escaped = false;
            continue;
        }
        if (c == '|' && !escaped) {
            // A third separator ends the scan, and the text behind it is dropped.
            if (parts.size() == 3)
                break;
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
        escaped = c == '\\';
    }
    if (!text.empty())
        for (std::string& part : parts) {
            // Backslashes were kept during the split and are removed here. One that is the trail
            // byte of a double-byte character stays, as pairs are copied whole.
            std::string kept;
            for (size_t i = 0; i < part.size(); ++i) {
                if (isDouble(part.c_str() + i, static_cast<int>(part.size() - i))) {
                    kept += part.substr(i++, 2);
                    continue;
                }
                if (part[i] != '\\')
                    kept += part[i];
            }
            part = kept;
        }
    // Missing parts become empty, so the caller can always index three.
    parts.resize(3);
    return parts;
}

// Expands a date and time picture in local time; the length of a letter's run chooses the form. 5
// March 2024 gives "2024/03/05" for "yyyy/MM/dd", and with era set, "yy.M.d" gives "06.3.5".
std::string CveltoPrintJob::FormatPicture(const std::string& picture, time_t when, bool era)
{
    struct tm t;
    localtime_r(&when, &t);
    const int year = t.tm_year + 1900, month = t.tm_mon + 1, day = t.tm_mday;
    // The Japanese calendar's eras since 1989.
    std::string eraName;
    int eraYear = year;
    if (era) {
        // The date as one number makes the era limits plain comparisons: 20190430 falls in the
        // second era as year 31, and 20190501 opens the newest one as year 1.
        const int ymd = year * 10000 + month * 100 + day;
        if (ymd >= 20190501) {
            eraName = J("令和");
            eraYear = year - 2018;
        } else if (ymd >= 19890108) {
            eraName = J("平成");
            eraYear = year - 1988;
        } else {
            eraName = J("昭和");
            eraYear = year - 1925;
        }
    }
    const QLocale locale = QLocale::system();
    std::string out;
    char buf[16];
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (isDouble(picture.c_str() + i, static_cast<int>(picture.size() - i))) {
            out += picture.substr(i, 2);
            i += 2;
            continue;
        }
        // Quoted text is copied without its quotes and not read as picture letters. If the closing
        // quote is absent, the rest of the picture is taken literally.
        if (c == '\'') {
            size_t end = i + 1;
            while (end < picture.size() && picture[end] != '\'')
                end += isDouble(picture.c_str() + end, static_cast<int>(picture.size() - end)) ? 2 : 1;
            out += picture.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        auto number = [&](int value, bool twoDigits) {
            std::snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", value);
            out += buf;
        };
        switch (c) {
        case 'y':
            // The four-digit form applies only without an era; an era year has at most a leading
            // zero.
            if (run >= 4 && !era)
                number(year, false);
            else if (run >= 2)
                number((era ? eraYear : year % 100), true);
            else
                number(era ? eraYear : year % 100, false);
            break;
        case 'M': number(month, run >= 2); break;
        case 'd': number(day, run >= 2); break;
        case 'g': out += eraName; break;
        case 'H': number(t.tm_hour, run >= 2); break;
        // On the twelve-hour clock both midnight and noon show as 12, and 13 shows as 1.
        case 'h': number(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, run >= 2); break;
        case 'm': number(t.tm_min, run >= 2); break;
        case 's': number(t.tm_sec, run >= 2); break;
        case 't': {
            const QString marker = t.tm_hour < 12 ? locale.amText() : locale.pmText();
            // Cut to one character before the conversion, so a double-byte character is not
            // halved.
            out += platform::toCp932(run >= 2 ? marker : marker.left(1));
            break;
        }
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

// Replaces the codes in one part of a header or footer. Case matters: "&p" is the page and "&P"
// the page count.
std::string CveltoPrintJob::ExpandMacros(const std::string& part, const MacroContext& context)
{
    if (part.empty())
        return part;
    std::string text = part;
    char number[16];
    replaceAll(text, "&T", fileNamePart(context.title));
    replaceAll(text, "&f", context.title);
    replaceAll(text, "&F", context.path);
    std::snprintf(number, sizeof number, "%d", context.page);
    replaceAll(text, "&p", number);
    std::snprintf(number, sizeof number, "%d", context.pageCount);
    replaceAll(text, "&P", number);
    static const CString kNoFormats[4];
    const CString* formats = context.formats ? context.formats : kNoFormats;
    const char* codes[2][4] = {{"&d", "&D", "&m", "&M"}, {"&u", "&U", "&v", "&V"}};
    const time_t moments[2] = {context.now, context.modified};
    for (int which = 0; which < 2; ++which) {
        // Without a modification time the second row of codes is left in the text as typed.
        if (which == 1 && context.modified == 0)
            break;
        // Both moments share the same four formats; only the second one, behind "&D" and "&U",
        // counts years by era.
        for (int f = 0; f < 4; ++f)
            replaceAll(text, codes[which][f], FormatPicture(formats[f].GetString(), moments[which], f == 1));
    }
    return text;
}

// Measures and draws with the font already selected in the device context, so the caller must
// select the header font first.
void CveltoPrintJob::drawHeaderFooter(CDC* pDC, const std::string& text, int top, int nPage)
{
    const int left = m_rcPage.left + m_nLeft, right = m_rcPage.right - m_nRight;
    MacroContext context;
    context.title = m_strTitle.GetString();
    context.path = m_strPath.GetString();
    context.page = nPage;
    context.pageCount = m_nPageCount;
    context.now = time(nullptr);
    struct stat st;
    if (!m_strPath.IsEmpty() && stat(platform::toOsPath(m_strPath.GetString()).c_str(), &st) == 0)
        context.modified = st.st_mtime;
    context.formats = m_print.m_strDateFormat;
    const std::vector<std::string> parts = SplitParts(text);
    for (int i = 0; i < 3; ++i) {
        const std::string shown = ExpandMacros(parts[static_cast<size_t>(i)], context);
        if (shown.empty())
            continue;
        const int width = pDC->GetTextExtent(shown.c_str(), static_cast<int>(shown.size())).cx;
        // With margins at 300 and 4500 and a text 400 wide, the centre part starts at 2200 and the
        // right one at 4100.
        const int x = i == 0 ? left : i == 1 ? left + (right - left) / 2 - width / 2 : right - width;
        pDC->TextOut(x, top, shown.c_str(), static_cast<int>(shown.size()));
    }
}

// Draws one page from the counts Layout stored, so Layout must have succeeded first. The resume
// point comes from the previous page's record, which lets pages be drawn in any order.
void CveltoPrintJob::PrintPage(CDC* pDC, int nPage)
{
    if (nPage < 1 || nPage > m_nPageCount)
        return;
    const int h = m_nHeaderHeight;
    // Header, footer and rule lines.
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    CFont* old = pDC->SelectObject(&m_fontHeader);
    drawHeaderFooter(pDC, m_print.m_strHeader.GetString(), m_rcPage.top + m_nTop, nPage);
    drawHeaderFooter(pDC, m_print.m_strFooter.GetString(), m_rcPage.bottom - m_nBottom, nPage);
    pDC->SelectObject(old);
    const int left = m_rcPage.left + m_nLeft, right = m_rcPage.right - m_nRight;
    if (m_print.m_nBorder) {
        CPen pen;
        // A width of 0 gives a line one device pixel wide at any resolution.
        pen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        CPen* oldPen = pDC->SelectObject(&pen);
        // Half a header height above the text area, which starts two header heights below the
        // header space.
        const int y1 = m_rcPage.top + m_nTop + m_nHeaderSpace + h / 2 + h;
        const int y2 = m_rcPage.bottom + h / 2 - m_nBottom - m_nFooterSpace - h;
        pDC->MoveTo(left, y1);
        pDC->LineTo(right, y1);
        pDC->MoveTo(left, y2);
        pDC->LineTo(right, y2);
        if (m_print.m_nType == 2) {
            const int middle = m_rcText.left + (m_rcText.right - m_rcText.left) / 2;
            pDC->MoveTo(middle, y1);
            pDC->LineTo(middle, y2);
            if (m_print.m_nSentNum) {
                pDC->MoveTo(left + m_nNumberWidth, y1);
                pDC->LineTo(left + m_nNumberWidth, y2);
            }
        }
        // The pen is a local object and must be out of the device context before it is destroyed
        // at the end of this block.
        pDC->SelectObject(oldPen);
    }
    // Columns.
    const int srcX = m_rcText.left;
    // The second column starts 10 device units right of the middle, clear of the dividing line.
    const int trsX = m_print.m_nType == 2 ? m_rcText.right - (m_rcText.right - m_rcText.left) / 2 + 10 : m_rcText.left;
    // Where this page continues.
    Unit unit;
    int done[2] = {0, 0};
    if (nPage > 1) {
        const DveltoPrintPage& previous = m_pages[static_cast<size_t>(nPage - 2)];
        // Zeros on both sides mean the previous page ended with a finished unit, so this page's
        // first line names its own.
        if (previous.nSrcDone || previous.nTrsDone) {
            readUnit(previous.nSentence, unit);
            done[0] = previous.nSrcDone;
            done[1] = previous.nTrsDone;
        }
    }
    // The lines.
    int y = m_rcText.top;
    for (const DveltoPrintLine& line : m_pages[static_cast<size_t>(nPage - 1)].lines) {
        // A new unit restarts both offsets; a line marked -1 keeps the unit and offsets of the
        // line above.
        if (line.nSentence > 0) {
            readUnit(line.nSentence, unit);
            done[0] = done[1] = 0;
            if (m_print.m_nType == 2 && m_print.m_nSentNum) {
                char number[16];
                std::snprintf(number, sizeof number, "%4ld", static_cast<long>(line.nSentence));
                CFont* oldFont = pDC->SelectObject(&m_fontText[1]);
                pDC->TextOut(left, y, number, static_cast<int>(std::strlen(number)));
                pDC->SelectObject(oldFont);
            }
        }
        if (line.nSentence != 0 || line.nSrcBytes || line.nTrsBytes) {
            const int bytes[2] = {line.nSrcBytes, line.nTrsBytes};
            const int x[2] = {m_print.m_nType == 1 ? trsX : srcX, trsX};
            for (int side = 0; side < 2; ++side) {
                const std::string& text = unit.text[side];
                // The recorded count is limited to what the text still holds, so the drawing
                // cannot read past its end.
                const int available = std::max(0, std::min<int>(bytes[side], static_cast<int>(text.size()) - done[side]));
                if (available > 0) {
                    const char* part = text.c_str() + done[side];
                    // The line end belongs to the count but is not drawn.
                    const int shown = available - lineEndBytes(part, available);
                    // Japanese text keeps the Japanese font even for its
                    // single-byte characters.
                    const bool force = side == 0 ? !m_bSourceEnglish : m_bSourceEnglish;
                    drawPart(pDC, x[side], y, part, shown, force);
                }
                // Advances by the full count, line end included, to stay in step with layUnit.
                done[side] += bytes[side];
            }
        }
        y += m_nLineHeight;
    }
}
