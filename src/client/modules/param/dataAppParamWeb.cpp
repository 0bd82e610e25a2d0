// Sections WEBSRCH, PRINT, DIALOG and SETUP, and the set-up block of the
// pair file.
#include "dataAppParam.h"

#include "platform/byteorder.h"
#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace appparam;

namespace {

// The engine list used when the default settings name no engine. ReadWebSearchDefault passes the
// name through J() and copies the two addresses as they stand.
struct BuiltinEngine {
    const char* name;  // UTF-8
    const char* home;
    const char* search;
};

// Japanese row first, then the English row of the same site.
const BuiltinEngine kBuiltinEngines[] = {
    {"Google（日本語）", "https://www.google.co.jp/", "https://www.google.co.jp/search?hl=ja&q="},
    {"Google（英語）", "https://www.google.com/", "https://www.google.com/search?hl=en&q="},
    {"Wikipedia（日本語）", "https://ja.wikipedia.org/wiki/", "https://ja.wikipedia.org/wiki/"},
    {"Wikipedia（英語）", "https://en.wikipedia.org/wiki/", "https://en.wikipedia.org/wiki/"},
    {"Yahoo!（日本語）", "https://www.yahoo.co.jp/", "https://search.yahoo.co.jp/search?p="},
    {"Yahoo!（英語）", "https://www.yahoo.com/", "https://search.yahoo.com/search?p="},
};

// The format must hold exactly one integer conversion. Only the trailing %02d is filled in, so
// "EngineURL1%02d" with 3 gives "EngineURL103", where the 1 belongs to the name. Two digits are a
// minimum width, so 100 gives three.
CString key(const char* format, int i)
{
    CString s;
    s.Format(format, i);
    return s;
}

// The stock SYSTEM_FONT of a Japanese system.
LOGFONT stockSystemFont()
{
    LOGFONT lf;
    lf.lfHeight = 18;
    lf.lfWidth = 8;
    lf.lfWeight = 700;
    lf.lfCharSet = 128;
    lf.lfPitchAndFamily = 0x22;
    CopyFace(lf, "System");
    return lf;
}

// A FONTINFO text of exactly ten numbers over the starting font.
void applyFontInfo(LOGFONT& lf, const std::string& info)
{
    // The numbers go to a local array first, so a text with fewer than ten leaves the font
    // untouched. Anything after the tenth number goes unnoticed, because sscanf has then already
    // counted ten.
    int v[10] = {};
    if (sscanf(info.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
               &v[8], &v[9]) != 10)
        return;
    // The order of the ten numbers is the one WritePrint formats; the two must change together.
    lf.lfHeight = v[0];
    lf.lfWidth = v[1];
    lf.lfEscapement = v[2];
    lf.lfOrientation = v[3];
    lf.lfWeight = v[4];
    // The text carries no italic, underline or strike-out, so they are cleared whatever the
    // starting font had.
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    // The sixth number acts only when it is 0, which becomes 128. With any other value the
    // character set of the starting font stays.
    if (v[5] == 0)
        lf.lfCharSet = 128;
    lf.lfOutPrecision = static_cast<BYTE>(v[6]);
    lf.lfClipPrecision = static_cast<BYTE>(v[7]);
    lf.lfQuality = static_cast<BYTE>(v[8]);
    lf.lfPitchAndFamily = static_cast<BYTE>(v[9]);
}

// One string record inside a block of known length: its text up to the first
// NUL within the bytes that are there, and whether the length field matches.
struct Record {
    // True once the four-byte length field fits in the block, even if the text after it is cut
    // short.
    bool present = false;
    bool lengthMatches = false;
    CString text;
    // Stays 0 unless lengthMatches is true, so test that before using it; otherwise the first
    // record would be read again.
    int next = 0;  // offset of the following record
};

// A record is a little-endian 32-bit length that counts the closing NUL, then the text, then any
// padding. A damaged record still yields what text can be read, and the two flags tell the caller
// how far to rely on it.
Record readRecord(const BYTE* block, int length, int offset)
{
    Record r;
    if (!block || offset < 0 || length - offset < 4)
        return r;
    const BYTE* p = block + offset;
    const DWORD n = platform::getLe32(p);
    const int avail = length - offset - 4;
    const char* s = reinterpret_cast<const char*>(p + 4);
    // The length is compared unsigned, so a huge value cannot turn negative. With 0xFFFFFFFF in
    // the field and 6 bytes left, the scan covers 6 bytes.
    const int scan = static_cast<int>(std::min<DWORD>(n, static_cast<DWORD>(avail)));
    const void* nul = memchr(s, 0, static_cast<size_t>(scan));
    const int textLen = nul ? static_cast<int>(static_cast<const char*>(nul) - s) : scan;
    r.present = true;
    r.text = CString(s, textLen);
    // The first NUL must be the last byte counted. "#SETUP#" has 7 characters, so its length must
    // be 8. A text without NUL gives textLen equal to n and fails, as does a NUL that comes early,
    // a length of 0, or one beyond the block.
    r.lengthMatches = n >= 1 && n <= static_cast<DWORD>(avail) && static_cast<DWORD>(textLen) + 1 == n;
    // StringRecordSize is also what WriteSetupBlock advances by, so both sides step over the same
    // padding. An offset past the end is harmless here, since the next readRecord finds fewer than
    // four bytes and reports nothing present.
    if (r.lengthMatches)
        r.next = offset + StringRecordSize(textLen);
    return r;
}

// The number and text keys of section PRINT, in the order they are written.
const struct {
    const char* key;
    // Each row sets exactly one of the two member pointers. The loops test this one and otherwise
    // use the text pointer without a check, so a row with neither would dereference a null member
    // pointer.
    int DdataAppParamPrint::*number;
    CString DdataAppParamPrint::*text;
} kPrintKeys[] = {
    {"TYPE", &DdataAppParamPrint::m_nType, nullptr},
    {"MTOP", &DdataAppParamPrint::m_nMarginTop, nullptr},
    {"MBOTTOM", &DdataAppParamPrint::m_nMarginBottom, nullptr},
    {"MLEFT", &DdataAppParamPrint::m_nMarginLeft, nullptr},
    {"MRIGHT", &DdataAppParamPrint::m_nMarginRight, nullptr},
    {"SENTNUM", &DdataAppParamPrint::m_nSentNum, nullptr},
    {"BORDER", &DdataAppParamPrint::m_nBorder, nullptr},
    {"HSTR", nullptr, &DdataAppParamPrint::m_strHeader},
    {"FSTR", nullptr, &DdataAppParamPrint::m_strFooter},
    {"HSP", &DdataAppParamPrint::m_nHeaderSpace, nullptr},
    {"FSP", &DdataAppParamPrint::m_nFooterSpace, nullptr},
};

// Each key of kPrintKeys into `to`, `from`'s value where the store has none.
void readPrintKeys(CutilSettingStore& store, DdataAppParamPrint& to, const DdataAppParamPrint& from)
{
    // The caller must have selected the section already. Both records may be the same object, as
    // in ReadPrint, because each field is read as the fallback before it is overwritten.
    for (const auto& k : kPrintKeys) {
        if (k.number)
            to.*k.number = store.GetInt(k.key, from.*k.number);
        else
            to.*k.text = store.GetString(k.key, (from.*k.text).str());
    }
}

// The engines numbered 1 to `count` of `section`, up to the first without a
// name, in place of the list.
void readEngines(CutilSettingStore& store, const char* section, int count, DdataAppParamWebSearch& w)
{
    // The four lists are parallel, one engine per index, and must be cleared and extended
    // together. If entry 1 has no name they stay empty, which ReadWebSearchDefault uses as its
    // sign to take the built-in engines.
    w.m_engineName.clear();
    w.m_engineUrl1.clear();
    w.m_engineUrl2.clear();
    w.m_engineKeywordEncode.clear();
    for (int i = 1; i <= count; ++i) {
        const std::string name = store.GetString(section, key("EngineName%02d", i).str(), "");
        const std::string url1 = store.GetString(section, key("EngineURL1%02d", i).str(), "");
        const std::string url2 = store.GetString(section, key("EngineURL2%02d", i).str(), "");
        // Tested before anything is appended, so the lists keep equal lengths. With names at 1, 2
        // and 4, the gap at 3 ends the list after two engines. A missing address does not stop it
        // and is kept as an empty text.
        if (name.empty())
            break;
        w.m_engineName.push_back(name);
        w.m_engineUrl1.push_back(url1);
        w.m_engineUrl2.push_back(url2);
        w.m_engineKeywordEncode.push_back(
            static_cast<BYTE>(store.GetInt(section, key("EngineKeywordEncode%02d", i).str(), 0)));
    }
}

}  // namespace

// Fills the caller's record, or m_webSearch when the pointer is null. The page and keyword
// histories are not touched.
void CdataAppParam::ReadWebSearchDefault(DdataAppParamWebSearch* web)
{
    DdataAppParamWebSearch& rec = web ? *web : m_webSearch;
    CutilDefaultIni& ini = m_defaultIni;
    const char* sec = "WEBSRCH";
    rec.m_nEngineIndex = ini.GetInt(sec, "EngineIndex", 1);
    // The default settings count engines from 1, the record from 0: 1 becomes 0 and 3 becomes 2,
    // while 0 and negative values stay. ReadWebSearch and WriteWebSearch use the zero-based number
    // unchanged.
    if (rec.m_nEngineIndex > 0)
        rec.m_nEngineIndex -= 1;
    readEngines(ini, sec, 30, rec);
    if (rec.m_engineName.empty()) {
        for (const BuiltinEngine& e : kBuiltinEngines) {
            rec.m_engineName.push_back(J(e.name));
            rec.m_engineUrl1.push_back(e.home);
            rec.m_engineUrl2.push_back(e.search);
            rec.m_engineKeywordEncode.push_back(0);
        }
    }
    rec.m_nHistoryWebPage = ini.GetInt(sec, "HistoryWebPage", 1);
    rec.m_nHistoryKeyword = ini.GetInt(sec, "HistoryKeyword", 1);
    rec.m_nCharSize = ini.GetInt(sec, "CharSize", 2);
    rec.m_strStyleEJ = ini.GetString(sec, "StyleEJ", J("標準"));
    rec.m_strStyleJE = ini.GetString(sec, "StyleJE", J("標準"));
    rec.m_nFixedWindow = ini.GetInt(sec, "FixedWindow", 1);
}

// For most keys the current value in m_webSearch is the fallback, so defaults must be loaded
// before this call to show through where the store has no entry.
void CdataAppParam::ReadWebSearch(const char* file)
{
    CutilSettingStore* store = pickStore(m_regWebSearch, m_expWebSearch, file);
    DdataAppParamWebSearch& w = m_webSearch;
    store->SetSection("WEBSRCH");
    w.m_nEngineIndex = store->GetInt("EngineIndex", w.m_nEngineIndex);
    const int engines = store->GetInt("EngineCount", 0);
    // With no count, or a count of 0, the engines already in the record remain.
    if (engines > 0)
        readEngines(*store, "WEBSRCH", engines, w);
    const int pages = store->GetInt("WebPageCount", 0);
    // Number 1 in the store is the last page of the list, so counting down restores the order.
    // Pages A, B, C are stored as 1=C, 2=B, 3=A and read back as A, B, C. They are appended to
    // what the list already holds.
    for (int n = pages; n >= 1; --n) {
        const std::string name = store->GetString(key("WebPageName%02d", n).str(), "");
        const std::string url = store->GetString(key("WebPageUrl%02d", n).str(), "");
        // A page missing either half is dropped whole, which keeps names and addresses at matching
        // indexes.
        if (!name.empty() && !url.empty()) {
            w.m_webPageName.push_back(name);
            w.m_webPageUrl.push_back(url);
        }
    }
    const int keywords = store->GetInt("KeywordCount", 0);
    // Keywords are numbered in list order, so this loop counts up, unlike the one for pages.
    for (int i = 1; i <= keywords; ++i) {
        const std::string word = store->GetString(key("Keyword%02d", i).str(), "");
        if (!word.empty())
            w.m_keyword.push_back(word);
    }
    // The fallback is an empty text, so a store without this key clears the current value.
    w.m_strPreKeyword = store->GetString("PreKeyword", "");
    w.m_nHistoryWebPage = store->GetInt("HistoryWebPage", w.m_nHistoryWebPage);
    w.m_nHistoryKeyword = store->GetInt("HistoryKeyword", w.m_nHistoryKeyword);
    w.m_nCharSize = store->GetInt("CharSize", w.m_nCharSize);
    w.m_strStyleEJ = store->GetString("StyleEJ", w.m_strStyleEJ.str());
    w.m_strStyleJE = store->GetString("StyleJE", w.m_strStyleJE.str());
    w.m_nFixedWindow = store->GetInt("FixedWindow", w.m_nFixedWindow);
}

void CdataAppParam::WriteWebSearch(const char* file)
{
    CutilSettingStore* store = pickStore(m_regWebSearch, m_expWebSearch, file);
    const DdataAppParamWebSearch& w = m_webSearch;
    store->SetSection("WEBSRCH");
    store->WriteInt("EngineIndex", w.m_nEngineIndex);
    store->WriteInt("EngineCount", static_cast<int>(w.m_engineName.size()));
    // The name list sets the number of rounds; the other three lists must be at least as long.
    for (size_t e = 0; e < w.m_engineName.size(); ++e) {
        const int i = static_cast<int>(e + 1);
        store->WriteString(key("EngineName%02d", i).str(), w.m_engineName[e].str());
        store->WriteString(key("EngineURL1%02d", i).str(), w.m_engineUrl1[e].str());
        store->WriteString(key("EngineURL2%02d", i).str(), w.m_engineUrl2[e].str());
        store->WriteInt(key("EngineKeywordEncode%02d", i).str(), w.m_engineKeywordEncode[e]);
    }
    // The histories go only to m_regWebSearch. A write to another store leaves out pages, keywords
    // and PreKeyword, but still gets the two history switches below.
    if (store == &m_regWebSearch) {
        if (w.m_nHistoryWebPage) {
            const int n = static_cast<int>(std::min(w.m_webPageName.size(), w.m_webPageUrl.size()));
            int number = 1;
            // Writes at most nine pages from the back of the list. With 12 pages, pos runs from 11
            // to 3 and number from 1 to 9; with 2, pos runs 1, 0. The index must be signed, as it
            // reaches -1 to end the loop.
            for (int pos = n - 1; pos >= std::max(0, n - 9); --pos, ++number) {
                store->WriteString(key("WebPageName%02d", number).str(), w.m_webPageName[static_cast<size_t>(pos)].str());
                store->WriteString(key("WebPageUrl%02d", number).str(), w.m_webPageUrl[static_cast<size_t>(pos)].str());
            }
            store->WriteInt("WebPageCount", std::min(n, 9));
        } else {
            // The stored count tells which numbered entries exist, so it has to be read before it
            // is deleted.
            const int stored = store->GetInt("WebPageCount", 0);
            for (int i = 1; i <= stored; ++i) {
                store->DeleteValue(key("WebPageName%02d", i).str());
                store->DeleteValue(key("WebPageUrl%02d", i).str());
            }
            store->DeleteValue("WebPageCount");
        }
        if (w.m_nHistoryKeyword) {
            // Unlike pages, keywords have no limit of nine here.
            store->WriteInt("KeywordCount", static_cast<int>(w.m_keyword.size()));
            for (size_t k = 0; k < w.m_keyword.size(); ++k)
                store->WriteString(key("Keyword%02d", static_cast<int>(k + 1)).str(), w.m_keyword[k].str());
            store->WriteString("PreKeyword", w.m_strPreKeyword.str());
        } else {
            const int stored = store->GetInt("KeywordCount", 0);
            for (int i = 1; i <= stored; ++i)
                store->DeleteValue(key("Keyword%02d", i).str());
            store->DeleteValue("KeywordCount");
            store->DeleteValue("PreKeyword");
        }
    }
    store->WriteInt("HistoryWebPage", w.m_nHistoryWebPage);
    store->WriteInt("HistoryKeyword", w.m_nHistoryKeyword);
    store->WriteInt("CharSize", w.m_nCharSize);
    store->WriteString("StyleEJ", w.m_strStyleEJ.str());
    store->WriteString("StyleJE", w.m_strStyleJE.str());
    store->WriteInt("FixedWindow", w.m_nFixedWindow);
}

void CdataAppParam::ReadPrintDefault(DdataAppParamPrint* print)
{
    DdataAppParamPrint& rec = print ? *print : m_print;
    // A freshly constructed record supplies the fallbacks, so old values in the target do not
    // survive, even for keys absent from the default settings.
    const DdataAppParamPrint builtin;
    CutilDefaultIni& ini = m_defaultIni;
    ini.SetSection("PRINT");
    readPrintKeys(ini, rec, builtin);
    // Index 0 to 3 maps to HFDT1 to HFDT4. ReadPrint and WritePrint do not handle these formats.
    for (int i = 0; i < 4; ++i)
        rec.m_strDateFormat[i] = ini.GetString(key("HFDT%d", i + 1).str(), builtin.m_strDateFormat[i].str());
    LOGFONT lf = builtin.m_lfFont;
    const std::string info = ini.GetString("FONTINFO", "");
    // FONTNAME counts only together with FONTINFO; a name on its own leaves the built-in font.
    if (!info.empty()) {
        applyFontInfo(lf, info);
        const std::string name = ini.GetString("FONTNAME", "");
        if (!name.empty())
            CopyFace(lf, name.c_str());
    }
    rec.m_lfFont = lf;
}

void CdataAppParam::ReadPrint(const char* file)
{
    CutilSettingStore* store = pickStore(m_regPrint, m_expPrint, file);
    DdataAppParamPrint& p = m_print;
    store->SetSection("PRINT");
    readPrintKeys(*store, p, p);
    // The font is built from the stock one, not from the font in m_print, so the one
    // ReadPrintDefault loaded is replaced even when the store has no font keys. The fallback texts
    // then give height -16 and weight 400.
    LOGFONT lf = stockSystemFont();
    if (lf.lfCharSet == 0)
        lf.lfCharSet = 128;
    const std::string info = store->GetString("FONTINFO", "-16,0,0,0,400,128,3,2,1,49");
    const std::string name = store->GetString("FONTNAME", J("ＭＳ ゴシック"));
    // A text that fails the ten-number test, such as "12,0", leaves the stock height 18 and weight
    // 700, while the face name below is still applied.
    if (!info.empty())
        applyFontInfo(lf, info);
    if (!name.empty())
        CopyFace(lf, name.c_str());
    p.m_lfFont = lf;
}

void CdataAppParam::WritePrint(const char* file)
{
    CutilSettingStore* store = pickStore(m_regPrint, m_expPrint, file);
    DdataAppParamPrint& p = m_print;
    store->SetSection("PRINT");
    for (const auto& k : kPrintKeys) {
        if (k.number)
            store->WriteInt(k.key, p.*k.number);
        else
            store->WriteString(k.key, (p.*k.text).str());
    }
    // This changes the font held in m_print, not just the text written, and matches how
    // applyFontInfo turns 0 into 128.
    if (p.m_lfFont.lfCharSet == 0)
        p.m_lfFont.lfCharSet = 128;
    const LOGFONT& f = p.m_lfFont;
    CString info;
    info.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", static_cast<int>(f.lfHeight), static_cast<int>(f.lfWidth),
                static_cast<int>(f.lfEscapement), static_cast<int>(f.lfOrientation), static_cast<int>(f.lfWeight),
                f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
    store->WriteString("FONTINFO", info.str());
    store->WriteString("FONTNAME", f.lfFaceName);
}

// The doubled backslash is a single one in the result, so "Find" gives "DIALOG\Find". A null name
// gives "DIALOG\".
static CString dialogSection(const char* dialog)
{
    CString s;
    s.Format("%s\\%s", "DIALOG", dialog ? dialog : "");
    return s;
}

// FALSE means only that value was null. A missing entry yields defaultValue and TRUE, so the
// result does not tell whether anything was stored.
BOOL CdataAppParam::GetDialogInt(const char* dialog, const char* name, int* value, int defaultValue)
{
    if (!value)
        return FALSE;
    *value = m_regDialog.GetInt(dialogSection(dialog).str(), name ? name : "", defaultValue);
    return TRUE;
}

BOOL CdataAppParam::GetDialogString(const char* dialog, const char* name, CString* value, const char* defaultText)
{
    if (!value)
        return FALSE;
    *value = m_regDialog.GetString(dialogSection(dialog).str(), name ? name : "", defaultText ? defaultText : "");
    return TRUE;
}

// Here the result is that of the store's write, unlike the getters, which report only on their
// output pointer.
BOOL CdataAppParam::WriteDialogInt(const char* dialog, const char* name, int value)
{
    return m_regDialog.WriteInt(dialogSection(dialog).str(), name ? name : "", value) ? TRUE : FALSE;
}

BOOL CdataAppParam::WriteDialogString(const char* dialog, const char* name, const char* text)
{
    return m_regDialog.WriteString(dialogSection(dialog).str(), name ? name : "", text ? text : "") ? TRUE : FALSE;
}

// The same two directions are spelled with a dot in the default settings and with a backslash in
// m_regSetup. Index 0 is EJ and 1 is JE, matching the arrays of style names and update times.
static const char* const kSetupDefaultSections[2] = {"SETUP.EJ", "SETUP.JE"};
static const char* const kSetupSections[2] = {"SETUP\\EJ", "SETUP\\JE"};

void CdataAppParam::ReadSetupDefault()
{
    m_defaultIni.SetSection("SETUP");
    for (int dir = 0; dir < 2; ++dir) {
        m_defaultIni.SetSection(kSetupDefaultSections[dir]);
        const std::string name = m_defaultIni.GetString("StyleName", m_strStyleName[dir].str());
        // An entry that is present but empty does not erase the style name already held.
        if (!name.empty())
            m_strStyleName[dir] = name;
    }
}

void CdataAppParam::ReadSetup()
{
    m_regSetup.SetSection("SETUP");
    for (int dir = 0; dir < 2; ++dir) {
        m_regSetup.SetSection(kSetupSections[dir]);
        const std::string name = m_regSetup.GetString("StyleName", m_strStyleName[dir].str());
        if (!name.empty())
            m_strStyleName[dir] = name;
        // StampUpdateTime is called only when neither the store nor the member supplies a time.
        const std::string time = m_regSetup.GetString("UpdateTime", m_strUpdateTime[dir].str());
        if (!time.empty())
            m_strUpdateTime[dir] = time;
        else
            StampUpdateTime(dir);
    }
}

void CdataAppParam::WriteSetup()
{
    m_regSetup.SetSection("SETUP");
    for (int dir = 0; dir < 2; ++dir) {
        m_regSetup.SetSection(kSetupSections[dir]);
        m_regSetup.WriteString("StyleName", m_strStyleName[dir].str());
        m_regSetup.WriteString("UpdateTime", m_strUpdateTime[dir].str());
    }
}

// Call with a null buffer to learn the size, then again with a buffer of at least that many bytes.
// The size is output only and is not used as a limit. Any non-zero direction counts as 1.
BOOL CdataAppParam::WriteSetupBlock(int direction, BYTE* buffer, int* size)
{
    const int dir = direction ? 1 : 0;
    // Records are written at 32-bit steps; the buffer needs no alignment.
    const CString texts[3] = {"#SETUP#", m_strStyleName[dir], m_strUpdateTime[dir]};
    int offset = 0;
    for (const CString& text : texts) {
        const int bytes = StringRecordSize(text.GetLength());
        if (buffer) {
            // PackString works on whole zeroed DWORDs, so bytes it leaves alone go out as 0, and
            // the copy then suits any buffer address. The size must be a multiple of 4, or the
            // memcpy would read past the vector.
            std::vector<DWORD> record(static_cast<size_t>(bytes / 4), 0);
            PackString(record.data(), text.GetString());
            memcpy(buffer + offset, record.data(), static_cast<size_t>(bytes));
        }
        offset += bytes;
    }
    if (size)
        *size = offset;
    return TRUE;
}

// A missing or damaged tag empties the style name and returns FALSE. Once the tag is accepted the
// result is TRUE, even if no style name follows, and the current name then stays.
BOOL CdataAppParam::ReadSetupBlock(int direction, const BYTE* block, int length)
{
    const int dir = direction ? 1 : 0;
    const Record tag = readRecord(block, length, 0);
    if (!tag.present || !tag.lengthMatches || tag.text != "#SETUP#") {
        m_strStyleName[dir].Empty();
        return FALSE;
    }
    const Record style = readRecord(block, length, tag.next);
    // The text is taken even when its length field disagrees; only the step to the next record
    // depends on that match.
    if (style.present && !style.text.IsEmpty())
        m_strStyleName[dir] = style.text;
    if (style.present && style.lengthMatches) {
        const Record time = readRecord(block, length, style.next);
        // The saved time is only traced; m_strUpdateTime keeps its value.
        if (time.present) {
            CtraceApi::TraceMsg(J("セーブされているセットアップ更新時刻=%s\n").c_str(), time.text.GetString());
        }
    }
    return TRUE;
}
