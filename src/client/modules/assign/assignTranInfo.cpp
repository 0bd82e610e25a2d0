// The bilingual assignment's records, ruby HTML, decoding and pages.
#include "assignTranInfo.h"

#include "dataAppParam.h"
#include "engineAccess.h"
#include "utilSjis.h"
#include "zavido.h"
#include "platform/codepage.h"
#include "platform/literal.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Pairs the words of a source sentence with their translations and builds ruby HTML pages from the
// pairs. Decode unpacks the engine's data into two texts, elements and byte ranges; one of the two
// build functions makes records from them, taking CP932 byte positions into wide character
// positions. AppendRubyHtml then walks the records along the source, and assignTranResultPage
// joins the sentences in the page template. Both build functions fill a local object and hand it
// over only on success, so after a failure the caller's object is unchanged.
constexpr int kDecodedBytes = 26640;

std::u16string wide(const std::string& cp932) { return platform::fromCp932(cp932).toStdU16String(); }
std::string narrow(const std::u16string& text) { return platform::toCp932(QString::fromStdU16String(text)); }

// The "%s" of a template filled in order; texts holding "%" stay as they are.
std::string fillTemplate(const char* format, std::initializer_list<std::string> values)
{
    std::string out;
    const char* p = format;
    auto value = values.begin();
    while (*p) {
        // A percent sign counts only when "s" follows and values remain, so the "100%" of the
        // style rules passes through. A surplus "%s" is copied as it stands.
        if (p[0] == '%' && p[1] == 's' && value != values.end()) {
            out += *value++;
            p += 2;
        } else {
            out += *p++;
        }
    }
    return out;
}

// The first "%s" takes the base and any later one the ruby. Filled text is not scanned again, so a
// percent sign inside it does no harm.
std::u16string fillPattern(const char16_t* pattern, const std::u16string& base, const std::u16string& ruby)
{
    std::u16string out;
    int n = 0;
    for (const char16_t* p = pattern; *p; ++p) {
        if (p[0] == u'%' && p[1] == u's') {
            out += n++ == 0 ? base : ruby;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The two lead byte ranges of CP932. The gap between them, 0xA0 to 0xDF, holds the single-byte
// half-width katakana.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Wide characters that begin before byte position `bytes`.
int charsBefore(const std::string& text, int bytes)
{
    int chars = 0;
    // A double-byte character counts as soon as its first byte lies before the position. With one
    // single, one double and one single-byte character, positions 1, 2, 3 and 4 give 1, 2, 2 and
    // 3. A lead byte at the very end counts as one character.
    for (int i = 0; i < bytes && size_t(i) < text.size(); ++chars)
        i += isLeadByte(static_cast<unsigned char>(text[size_t(i)])) && size_t(i) + 1 < text.size() ? 2 : 1;
    return chars;
}

std::u16string slice(const std::u16string& text, int start, int length)
{
    // substr throws for a start beyond the end, so that case returns an empty text. A start equal
    // to the size is allowed, and a length that is too long is cut.
    if (start < 0 || size_t(start) > text.size())
        return {};
    return text.substr(size_t(start), size_t(std::max(0, length)));
}

// A record whose byte ranges are taken into the sentence's wide characters;
// FALSE when a range lies outside its text.
BOOL convertRecord(DassignTranEquiv& rec, const std::string& source, const std::string& translation)
{
    // The source ranges come first and the translation ranges follow in the same array. They are
    // converted in place, so a record must pass through here only once, and after FALSE it may be
    // half converted; both callers then drop it.
    for (int r = 0; r < rec.nSrc + rec.nTrs; ++r) {
        auto& range = rec.range[r];
        if (!assignTranWideRange(r < rec.nSrc ? source : translation, range.start, range.length, &range.start,
                                 &range.length))
            return FALSE;
    }
    return TRUE;
}

int16_t at16(const std::vector<char>& buf, size_t offset)
{
    // Copied byte by byte because the offset need not be aligned. The value is signed; callers
    // that read an offset cast it to unsigned.
    int16_t v = 0;
    std::memcpy(&v, buf.data() + offset, 2);
    return v;
}

}  // namespace

BOOL CassignTranEquivInfo::AddEquiv(const DassignTranEquiv& equiv)
{
    if (equiv.nSrc == 0 || equiv.nTrs == 0 || equiv.nSrc + equiv.nTrs > 10)
        return FALSE;
    // Records are keyed by the start of their first source range, already in wide characters. Of
    // two records starting at 5 the first is kept and the second returns FALSE.
    return m_equivs.emplace(equiv.range[0].start, equiv).second;
}

BOOL CassignTranEquivInfo::AppendRubyHtml(std::u16string& out, int alignment) const
{
    const char16_t* pattern;
    switch (alignment) {
    case ASSIGN_ALIGN_CENTER: pattern = u"<RUBY class=\"MRHTML_RUBY\"><RB>%s<RT>&nbsp;%s&nbsp;</RUBY>"; break;
    case ASSIGN_ALIGN_RIGHT: pattern = u"<RUBY class=\"MRHTML_RUBY\"><RB>%s<RT>&nbsp;%s</RUBY>"; break;
    case ASSIGN_ALIGN_DISTRIBUTE: pattern = u"<RUBY class=\"MRHTML_RUBY\"><RB>%s<RT>%s</RUBY>"; break;
    default: pattern = u"<RUBY class=\"MRHTML_RUBY\"><RB>%s<RT>%s&nbsp;</RUBY>"; break;
    }
    // pos is the end of the source text already written. Each record adds the plain text before
    // it, then its base with the ruby, and moves pos to the end of the base.
    std::u16string text;
    int pos = 0;
    for (const auto& [first, rec] : m_equivs) {
        const auto& src = rec.range[0];
        // A record overlapping the text already shown would repeat it.
        if (src.start < pos)
            continue;
        text += escapeHtml(slice(m_strSource, pos, src.start - pos));
        // Only the first source range becomes the base. Further source ranges of the record are
        // not marked and appear as ordinary text.
        const std::u16string base = slice(m_strSource, src.start, src.length);
        const auto& trs = rec.range[rec.nSrc];
        std::u16string ruby = slice(m_strTranslation, trs.start, trs.length);
        if (rec.nTrs > 1) {
            std::vector<DassignTranEquiv::Range> ranges;
            // Ranges with the same start are taken once, so the same words are not repeated in the
            // ruby; the rest are sorted into the order of the translation.
            std::set<int> starts;
            for (int r = rec.nSrc; r < rec.nSrc + rec.nTrs; ++r)
                if (starts.insert(rec.range[r].start).second)
                    ranges.push_back(rec.range[r]);
            std::sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.start < b.start; });
            if (ranges.size() > 1) {
                std::u16string joined;
                for (size_t i = 0; i < ranges.size(); ++i) {
                    if (i > 0) {
                        const auto& a = ranges[i - 1];
                        const auto& b = ranges[i];
                        // Ranges that touch are joined directly, others with a full-width tilde.
                        // Start 2 with length 3 touches a range starting at 5, but not one
                        // starting at 8.
                        if (a.start + a.length != b.start && b.start + b.length != a.start)
                            joined += u'\uFF5E';
                    }
                    joined += slice(m_strTranslation, ranges[i].start, ranges[i].length);
                }
                // If nothing was joined, the text of the first translation range stays as the
                // ruby.
                if (!joined.empty())
                    ruby = joined;
            }
        }
        text += fillPattern(pattern, escapeHtml(base), escapeHtml(ruby));
        pos = src.start + src.length;
    }
    if (size_t(pos) < m_strSource.size())
        text += escapeHtml(m_strSource.substr(size_t(pos)));
    // A sentence without records still gives its plain text; only an empty result returns FALSE,
    // and out is then untouched.
    if (text.empty())
        return FALSE;
    // Replaces what out held before; nothing is appended to it.
    out = u"<DIV>" + text + u"</DIV>";
    return TRUE;
}

std::u16string escapeHtml(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    // Each character is read once and the output is not read again, so the ampersands of the
    // entities are not escaped a second time.
    for (char16_t c : text) {
        switch (c) {
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'&': out += u"&amp;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string escapeHtml(const std::string& text)
{
    // CP932 trail bytes never take the values of these ASCII characters.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both bytes of a pair are copied together, so the second is not tested. A lead byte with
        // nothing after it goes through the switch and is copied alone.
        if (isLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Leaves ampersands and quotes alone, so entities already in the text survive. Going byte by byte
// is enough here: CP932 trail bytes start at 0x40, above both brackets.
CString escapeHtmlBrackets(const CString& text)
{
    std::string out;
    for (char c : std::string(text.GetString()))
        out += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
    return CString(out);
}

CString assignTranResultText(int code)
{
    static const char* const texts[] = {
        "訳振り処理が正常に終了しました。",
        "訳振り処理対象の原文が空です。",
        "原文のフレーズ情報が不正です。",
        "訳振り対象の文が選択されていません。",
        "翻訳処理に失敗しました。",
        "翻訳情報の取得に失敗しました。",
        "対訳情報の生成に失敗しました。",
        "訳振り実行アニメーションの表示に失敗しました。",
        "訳振り結果の表示に失敗しました。",
        "訳振りアニメーションのHTMLファイルが見つかりません。",
        "訳振り結果HTMLファイルの生成に失敗しました。",
        "訳振り処理を中止しました。",
        "翻訳エンジンが使用中です。",
        "翻訳エンジンエラーが発生しました。",
        "エラーが発生しました。",
    };
    // Codes run from 0 down to -14 and the negated code is the index, so -12 reads the text for an
    // engine in use. The order of the table is therefore fixed, and the lower bound must follow
    // its length. Other codes give an empty string.
    if (code > 0 || code < -14)
        return CString();
    return CString(J(texts[-code]));
}

CString assignTranLimitMessage(int first, int last, int maxSentNum)
{
    const int limit = std::min(maxSentNum, 100);
    // The difference is one less than the number of sentences. With a limit of 5, sentences 3 to 7
    // differ by 4 and pass with an empty message, while 3 to 8 are refused. The limit is at most
    // 100 whatever the setting.
    if (last - first < limit)
        return CString();
    if (limit < 2)
        return CString(J("複数の文は訳振りできません。"));
    CString text;
    text.Format(J("選択している文が多すぎます。訳振り可能な文は%d文までです。").c_str(), limit);
    return text;
}

// Takes a byte range of CP932 text to a character range by counting characters up to both ends.
// After one single-byte character, a double-byte one has start 1 and length 2 in bytes, and start
// 1 and length 1 in characters. The inputs are values and the outputs are written last, so
// convertRecord can pass the same fields for both. On FALSE nothing is written.
BOOL assignTranWideRange(const std::string& text, int start, int length, uint16_t* wideStart, uint16_t* wideLength)
{
    if (start < 0 || length < 0 || size_t(start) + size_t(length) > text.size())
        return FALSE;
    const int first = charsBefore(text, start);
    *wideStart = uint16_t(first);
    *wideLength = uint16_t(charsBefore(text, start + length) - first);
    return TRUE;
}

BOOL CassignTranDecoded::Decode(const void* info, int length, BOOL ej)
{
    // Cleared before any check, so the previous sentence is gone even when the call fails.
    m_source.clear();
    m_translation.clear();
    m_elements.clear();
    m_ranges.clear();
    if (!info || length <= 0)
        return FALSE;
    std::vector<char> buf(kDecodedBytes + 1, 0);
    int used = 0;
    // The two decoders report differently: the first returns the number of bytes it used, negative
    // on failure, while the second returns 0 for success and no size, so the whole buffer is taken
    // as used.
    if (ej) {
        used = td_get_data_ej(static_cast<const char*>(info), length, buf.data(), kDecodedBytes);
        if (used < 0)
            return FALSE;
    } else {
        if (ExpandCodeList(static_cast<const BYTE*>(info), length, reinterpret_cast<WORD*>(buf.data()),
                           kDecodedBytes) != 0)
            return FALSE;
        used = kDecodedBytes;
        if (uint16_t(at16(buf, 26)) == 4095)
            return FALSE;
    }
    // The decoder's own word on its size bounds every offset read below.
    used = std::min(used, kDecodedBytes);
    if (used < 28)
        return FALSE;
    const int count = at16(buf, 0);
    const int ranges = at16(buf, 2);
    // Offsets are read as unsigned, so a value above 32767 stays a large number and fails the
    // bounds check instead of turning negative.
    const size_t elementAt = uint16_t(at16(buf, 4)), rangeAt = uint16_t(at16(buf, 6));
    const size_t sourceAt = uint16_t(at16(buf, 10)), translationAt = uint16_t(at16(buf, 12));
    // Each table must end within the used bytes: three elements at offset 100 need 142 of them.
    // The sums are made in size_t, so 16-bit values cannot overflow.
    if (count < 0 || ranges < 0 || elementAt + size_t(count) * 14 > size_t(used) ||
        rangeAt + size_t(ranges) * 4 > size_t(used) || sourceAt >= size_t(used) || translationAt >= size_t(used))
        return FALSE;
    auto text = [&](size_t at, std::string* out) {
        const char* begin = buf.data() + at;
        // The search for the final zero stops at the used size; a text without one makes the whole
        // call fail.
        const void* end = std::memchr(begin, 0, size_t(used) - at);
        if (!end)
            return false;
        out->assign(begin, static_cast<const char*>(end));
        return true;
    };
    if (!text(sourceAt, &m_source) || !text(translationAt, &m_translation))
        return FALSE;
    for (int e = 0; e < count; ++e) {
        Element el{};
        // Copied with memcpy since the table offset comes from the data and may be unaligned.
        std::memcpy(el.value, buf.data() + elementAt + size_t(e) * 14, 14);
        m_elements.push_back(el);
    }
    for (int r = 0; r < ranges; ++r) {
        DassignTranEquiv::Range range;
        std::memcpy(&range, buf.data() + rangeAt + size_t(r) * 4, 4);
        m_ranges.push_back(range);
    }
    return TRUE;
}

// Asks the engine for the record at one byte position of the source after another, jumping over
// the words of each record found. It fails when the whole sentence gives no record.
BOOL assignTranBuildFromEquivs(CengineAccessBase* engine, const CassignTranDecoded& decoded,
                               CassignTranEquivInfo* info)
{
    if (!engine)
        return FALSE;
    CassignTranEquivInfo built;
    built.m_strSource = wide(decoded.m_source);
    built.m_strTranslation = wide(decoded.m_translation);
    const int bytes = int(decoded.m_source.size());
    for (int i = 0; i < bytes;) {
        CengineAccessParam param;
        param.SetEquivWhichStart(0, i);
        if (!engine->Request(eRequestTypeGetEquiv, &param)) {
            // Having no equivalent at a position is normal and moves on by one byte; any other
            // engine error gives up the sentence.
            if (engine->GetResultCode() != ENGINE_ERR_NO_EQUIV)
                return FALSE;
            ++i;
            continue;
        }
        DassignTranEquiv rec;
        int word = 0;
        if (!param.GetEquiv(&rec, &word))
            return FALSE;
        int next = i + 1;
        if (rec.nSrc > 0 && rec.nTrs > 0) {
            // A record beyond ten ranges or outside the texts is the engine's
            // fault: the sentence's equivalents are not to be trusted.
            if (rec.nSrc + rec.nTrs > 10)
                return FALSE;
            // Taken before convertRecord, which changes the range from bytes to wide characters,
            // while i goes on counting bytes. A first range starting at 4 with length 6 makes the
            // next position 10.
            const int end = rec.range[0].start + rec.range[0].length;
            if (!convertRecord(rec, decoded.m_source, decoded.m_translation))
                return FALSE;
            built.AddEquiv(rec);
            // next is at least i + 1, so the loop advances even when the record ends at or before
            // the present position.
            if (end > i + 1)
                next = end;
        }
        i = next;
    }
    if (built.m_equivs.empty())
        return FALSE;
    *info = std::move(built);
    return TRUE;
}

// Makes the records from the decoded elements alone, without asking the engine. An element gives
// the index of its first range and the numbers of source and translation ranges that follow from
// there.
BOOL assignTranBuildFromTranslateInfo(const CassignTranDecoded& decoded, BOOL ej, CassignTranEquivInfo* info)
{
    CassignTranEquivInfo built;
    built.m_strSource = wide(decoded.m_source);
    built.m_strTranslation = wide(decoded.m_translation);
    for (const auto& el : decoded.m_elements) {
        const int index = el.value[0], nSrc = el.value[1], nTrs = el.value[2];
        if ((ej && el.value[4] >= 1) || el.value[5] < 0)
            continue;
        if (nSrc <= 0 || nTrs <= 0)
            continue;
        // Checked before the copy, as a record takes at most ten ranges. Index 6 with two source
        // and three translation ranges uses entries 6 to 10, so the table needs eleven. Such an
        // element fails the sentence, whereas those above are merely passed over.
        if (nSrc + nTrs > 10 || index < 0 || size_t(index) + size_t(nSrc + nTrs) > decoded.m_ranges.size())
            return FALSE;
        DassignTranEquiv rec;
        rec.nSrc = uint16_t(nSrc);
        rec.nTrs = uint16_t(nTrs);
        for (int r = 0; r < nSrc + nTrs; ++r)
            rec.range[r] = decoded.m_ranges[size_t(index + r)];
        if (!convertRecord(rec, decoded.m_source, decoded.m_translation))
            return FALSE;
        built.AddEquiv(rec);
    }
    if (built.m_equivs.empty())
        return FALSE;
    *info = std::move(built);
    return TRUE;
}

namespace {

std::string rgbText(COLORREF c)
{
    CString s;
    s.Format("rgb(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return s.GetString();
}

// A face name goes into the style element as it stands; characters that
// could end the declaration or the element are left out.
std::string faceText(const LOGFONT& lf)
{
    std::string out;
    for (const char* p = lf.lfFaceName; *p && p < lf.lfFaceName + LF_FACESIZE; ++p)
        if (!std::strchr("<>{};\\", *p))
            out += *p;
    return out;
}

}  // namespace

std::string assignTranStyleSheet(const DdataAppParamRubi& rubi)
{
    // Indexed by m_nRubiPos, the same number that assignTranResultPage hands to AppendRubyHtml, so
    // both must agree on the order. A number outside 0 to 3 gives an empty value here.
    static const char* const aligns[] = {"left", "center", "right", "distribute-space"};
    CString s;
    s.Format("BODY { font-size: %dpt; font-family: %s; color: %s;} \n", rubi.m_nOrgFontSize,
             faceText(rubi.m_lfOrgFont).c_str(), rgbText(rubi.m_crOrgFont).c_str());
    CString part;
    part.Format("RUBY { ruby-align: %s;} \n",
                rubi.m_nRubiPos >= 0 && rubi.m_nRubiPos <= 3 ? aligns[rubi.m_nRubiPos] : "");
    s += part;
    part.Format("RT { font-size: %dpt; font-family: %s; color: %s;vertical-align:sub;} \n", rubi.m_nRubiFontSize,
                faceText(rubi.m_lfRubiFont).c_str(), rgbText(rubi.m_crRubiFont).c_str());
    s += part;
    // A LOGFONT height may be negative, so the absolute values are added: -16 and -8 give a line
    // height of 24.
    part.Format("DIV { line-height: %dpt;} \n",
                int(std::labs(rubi.m_lfOrgFont.lfHeight) + std::labs(rubi.m_lfRubiFont.lfHeight)));
    s += part;
    return s.GetString();
}

std::string assignTranResultPage(const std::vector<CassignTranEquivInfo>& infos, const DdataAppParamRubi& rubi)
{
    // A position outside the four known ones falls back to 0, so the ruby pattern is always a
    // defined one.
    const int alignment = rubi.m_nRubiPos >= 0 && rubi.m_nRubiPos <= 3 ? rubi.m_nRubiPos : 0;
    std::u16string body;
    bool first = true;
    for (const CassignTranEquivInfo& info : infos) {
        // The rule goes before every sentence but the first, even when that sentence adds no text
        // of its own.
        if (!first)
            body += u"<hr>";
        first = false;
        std::u16string one;
        if (info.AppendRubyHtml(one, alignment))
            body += one;
    }
    // The values must keep the order of the template's two places, style sheet first and body
    // second. The body goes back to CP932 to match the character set the page declares.
    return fillTemplate(assignTranResultTemplate(), {assignTranStyleSheet(rubi), narrow(body)});
}

std::string assignTranMessagePage(const CString& text)
{
    // The message is plain text, so it is escaped whole before it enters the page.
    return fillTemplate(assignTranMessageTemplate(), {escapeHtml(std::string(text.GetString()))});
}

const char* assignTranResultTemplate()
{
    // Text selection is off by the style sheet: the page answers no
    // select-start, and the pane shows no browser menu.
    static const std::string page = J(
        "<!DOCTYPE html>\n<html><head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
        "<title>訳振り</title>\n<style type=\"text/css\">\n"
        "BODY { margin: 0px; padding: 0px 8px; background-color: #eeeeee;"
        " -webkit-user-select: none; user-select: none; }\n"
        "%s</style>\n</head>\n<body>%s</body></html>\n");
    // The text is static and built on the first call, so the pointer stays valid after the return.
    return page.c_str();
}

const char* assignTranMessageTemplate()
{
    // The table fills the full height of the page, which puts the message in the middle both ways.
    // Its cell holds the single place that assignTranMessagePage fills.
    static const std::string page = J(
        "<!DOCTYPE html>\n<html><head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
        "<title>訳振り</title>\n<style type=\"text/css\">\n"
        "html, body { height: 100%; }\n"
        "BODY { margin: 0px; padding: 0px; background-color: #eeeeee;"
        " -webkit-user-select: none; user-select: none; }\n"
        "TABLE { width: 100%; height: 100%; border-collapse: collapse; }\n"
        "TD { text-align: center; vertical-align: middle; font-family: \"ＭＳ Ｐゴシック\";"
        " font-size: 10pt; color: rgb(80,80,80); }\n"
        "</style>\n</head>\n<body><table><tr><td>%s</td></tr></table></body></html>\n");
    return page.c_str();
}
