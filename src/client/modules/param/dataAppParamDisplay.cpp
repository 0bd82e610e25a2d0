// Display sections: FONT with COLOR, EDITOR, TEXT_RENDERING, TRANSRUBI and
// the bookmark categories of BOOKMARK_ENV.
#include "dataAppParam.h"

#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/desktop.h"

#include <cstring>

using namespace appparam;

namespace {

// Moves the display settings between the default ini, the members of CdataAppParam and a store,
// which is the registry or an export file. A Default method supplies start values from the ini;
// its Read partner lays stored values over them, and its Write partner puts the members back under
// the same keys. pickStore selects the store from the file argument, null or empty meaning the
// registry. The ini and the stores hold a current section, so SetSection must come before the
// keyed calls that depend on it.
const char* const kColorKeys[APPCOLOR_COUNT] = {"F1",   "F2",   "F3",   "F4",   "HTML",  "NTRN",  "MTCH", "PTRN", "FUZY",
                                                "MTRN", "STAY", "LARN", "AUTO", "EDBK1", "EDBK2", "SCHR", "DFWD"};
// Entry i belongs to kColorKeys[i] and m_color[i], so a new colour needs the same position in both
// tables and in the APPCOLOR numbering. F4, for example, is the fourth key and takes the fourth
// text, "0,128,255".
const char* const kColorDefaults[APPCOLOR_COUNT] = {
    "255,255,128", "128,255,128", "128,255,255", "0,128,255", "255,0,0",     "0,0,0",       "128,0,0", "128,0,255", "255,0,0",
    "0,0,0",       "0,0,255",     "128,0,0",     "0,128,128", "230,255,230", "210,230,255", "0,0,160", "240,0,140"};

// The callers pass a negative height, which Windows takes as the character height rather than the
// cell height. They pass character set 128 (Shift-JIS) for the Japanese face and 0 (ANSI) for the
// European one.
LOGFONT editorFont(int height, BYTE charSet, const std::string& face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = charSet;
    CopyFace(lf, face.c_str());
    return lf;
}

// The number counts from 1 like the category keys, so category 3 without a stored name becomes
// "ブックマーク 3".
CString categoryDefaultName(int i)
{
    CString s;
    s.Format(J("ブックマーク %d").c_str(), i);
    return s;
}

// The keys of section EDITOR and the fields they hold.
const struct {
    const char* key;
    // A pointer to member lets the default, read and write loops share this table. One new row is
    // therefore enough to have an int field loaded and saved.
    int DdataAppParamEditor::*field;
} kEditorKeys[] = {
    {"DispAttr", &DdataAppParamEditor::m_nDispAttr},     {"DispNum", &DdataAppParamEditor::m_nDispNum},
    {"ZeroFormat", &DdataAppParamEditor::m_nZeroFormat}, {"RuledLine", &DdataAppParamEditor::m_nRuledLine},
    {"DispBookmark", &DdataAppParamEditor::m_nDispBookmark},
};

}  // namespace

// With a null argument the defaults go into m_font, which ReadFont then uses as its fallbacks.
// With a record they go there and the current settings stay untouched.
void CdataAppParam::ReadFontDefault(DdataAppParamFont* font)
{
    DdataAppParamFont& rec = font ? *font : m_font;
    CutilDefaultIni& ini = m_defaultIni;
    // The ini holds two sets of size and faces: the keys ending in 1 apply when Meiryo is
    // installed, those ending in 2 otherwise. One flag drives the size and both faces, so the sets
    // are not mixed.
    const BOOL meiryo = IsMeiryoAvailable();
    ini.SetSection("FONT");
    rec.m_nPointSize = meiryo ? ini.GetInt("PointSize1", 10) : ini.GetInt("PointSize2", 14);
    rec.m_nCondenseLines = ini.GetInt("CondenseLines", 1);
    // Points become pixels at 72 points to the inch, and MulDiv rounds to the nearest. At 96 dots
    // per inch, 10 points give 13.33 and so a height of -13; 14 points give 18.67 and so -19.
    const int height = -MulDiv(rec.m_nPointSize, platform::screenLogPixelsY(), 72);
    ini.SetSection("FONT.JAPANESE");
    const std::string jaFace = meiryo ? ini.GetString("FaceName1", J("メイリオ")) : ini.GetString("FaceName2", "System");
    rec.m_lfJapanese = editorFont(height, 128, jaFace);
    ini.SetSection("FONT.EUROPEAN");
    const std::string euFace = meiryo ? ini.GetString("FaceName1", "Arial") : ini.GetString("FaceName2", "Arial");
    rec.m_lfEuropean = editorFont(height, 0, euFace);
    ini.SetSection("COLOR");
    for (int i = 0; i < APPCOLOR_COUNT; ++i)
        rec.m_color[i] = ScanColor(ini.GetString(kColorKeys[i], kColorDefaults[i]));
}

// The present members serve as fallbacks for the sizes and colours, so ReadFontDefault has to run
// before the first call. An import file that lacks one of these keys leaves that value as it was.
void CdataAppParam::ReadFont(const char* file)
{
    CutilSettingStore* store = pickStore(m_regFont, m_expFont, file);
    store->SetSection("FONT");
    m_font.m_nPointSize = store->GetInt("PointSize", m_font.m_nPointSize);
    m_font.m_nCondenseLines = store->GetInt("CondenseLines", m_font.m_nCondenseLines);
    store->SetSection("FONT\\JAPANESE");
    ParseLogFont(&m_font.m_lfJapanese, store->GetString("FaceName", "").c_str());
    store->SetSection("FONT\\EUROPEAN");
    ParseLogFont(&m_font.m_lfEuropean, store->GetString("FaceName", "").c_str());
    store->SetSection("COLOR");
    // APPCOLOR_SCHR is not taken from the store and keeps the value it got from the ini. WriteFont
    // skips the same index. The other colours are stored as one COLORREF number, not as the
    // "r,g,b" text of the ini.
    for (int i = 0; i < APPCOLOR_COUNT; ++i)
        if (i != APPCOLOR_SCHR)
            m_font.m_color[i] = static_cast<COLORREF>(store->GetInt(kColorKeys[i], static_cast<int>(m_font.m_color[i])));
}

// The whole LOGFONT goes as text into FaceName, in the form that ReadFont hands to ParseLogFont;
// despite the key it is more than a face name. Sections and keys must stay equal to those in
// ReadFont.
void CdataAppParam::WriteFont(const char* file)
{
    CutilSettingStore* store = pickStore(m_regFont, m_expFont, file);
    store->SetSection("FONT");
    store->WriteInt("PointSize", m_font.m_nPointSize);
    store->WriteInt("CondenseLines", m_font.m_nCondenseLines);
    store->SetSection("FONT\\JAPANESE");
    store->WriteString("FaceName", FormatLogFont(m_font.m_lfJapanese).str());
    store->SetSection("FONT\\EUROPEAN");
    store->WriteString("FaceName", FormatLogFont(m_font.m_lfEuropean).str());
    store->SetSection("COLOR");
    for (int i = 0; i < APPCOLOR_COUNT; ++i)
        if (i != APPCOLOR_SCHR)
            store->WriteInt(kColorKeys[i], static_cast<int>(m_font.m_color[i]));
}

// A null argument selects m_editor, as in ReadFontDefault.
void CdataAppParam::ReadEditorDefault(DdataAppParamEditor* editor)
{
    DdataAppParamEditor& rec = editor ? *editor : m_editor;
    // A freshly built record supplies the fallbacks, so a key missing from the ini gives the
    // type's initial value and not whatever the target record held before.
    const DdataAppParamEditor builtin;
    m_defaultIni.SetSection("EDITOR");
    for (const auto& k : kEditorKeys)
        rec.*k.field = m_defaultIni.GetInt(k.key, builtin.*k.field);
}

// A missing key keeps the present field, so a partial import file changes just the keys it
// contains.
void CdataAppParam::ReadEditor(const char* file)
{
    CutilSettingStore* store = pickStore(m_regEditor, m_expEditor, file);
    store->SetSection("EDITOR");
    for (const auto& k : kEditorKeys)
        m_editor.*k.field = store->GetInt(k.key, m_editor.*k.field);
}

void CdataAppParam::WriteEditor(const char* file)
{
    CutilSettingStore* store = pickStore(m_regEditor, m_expEditor, file);
    store->SetSection("EDITOR");
    for (const auto& k : kEditorKeys)
        store->WriteInt(k.key, m_editor.*k.field);
}

// The value goes into a separate default member; ReadTextRendering must run afterwards to set the
// type in use.
void CdataAppParam::ReadTextRenderingDefault()
{
    m_nDefTextRenderingType = m_defaultIni.GetInt("TEXT_RENDERING", "TextRenderingType", 0);
}

// The fallback is the ini default and not the present type, so a store without the key resets the
// type.
void CdataAppParam::ReadTextRendering(const char* file)
{
    CutilSettingStore* store = pickStore(m_regTextRendering, m_expTextRendering, file);
    store->SetSection("TEXT_RENDERING");
    m_nTextRenderingType = store->GetInt("TextRenderingType", m_nDefTextRenderingType);
}

void CdataAppParam::WriteTextRendering(const char* file)
{
    CutilSettingStore* store = pickStore(m_regTextRendering, m_expTextRendering, file);
    store->SetSection("TEXT_RENDERING");
    store->WriteInt("TextRenderingType", m_nTextRenderingType);
}

// Fills a local record and copies it to both m_defRubi and m_rubi, so the settings are usable even
// before ReadTransRubi runs.
void CdataAppParam::ReadTransRubiDefault()
{
    DdataAppParamRubi rec;
    CutilDefaultIni& ini = m_defaultIni;
    ini.SetSection("TRANSRUBI");
    rec.m_nMaxSentNum = ini.GetInt("MaxSentNum", 1);
    rec.m_crOrgFont = ScanColor(ini.GetString("OrgFontColor", "0,0,0"));
    rec.m_crRubiFont = ScanColor(ini.GetString("RubiFontColor", "0,0,255"));
    rec.m_nOrgFontSize = ini.GetInt("OrgFontSize", 11);
    rec.m_nRubiFontSize = ini.GetInt("RubiFontSize", 8);
    rec.m_nRubiPos = ini.GetInt("RubiPos", 0);
    const CString gothic = J("ＭＳ Ｐゴシック");
    // MakeLogFont takes the point size as an argument, so the two sizes have to be read before the
    // fonts are made.
    MakeLogFont(ini.GetString("OrgFontName", gothic.str()).c_str(), &rec.m_lfOrgFont, rec.m_nOrgFontSize);
    MakeLogFont(ini.GetString("RubiFontName", gothic.str()).c_str(), &rec.m_lfRubiFont, rec.m_nRubiFontSize);
    m_defRubi = rec;
    m_rubi = rec;
}

// Needs m_defRubi from ReadTransRubiDefault. Missing keys return to those defaults, unlike in
// ReadFont, where they keep the present values.
void CdataAppParam::ReadTransRubi(const char* file)
{
    CutilSettingStore* store = pickStore(m_regTransRubi, m_expTransRubi, file);
    const DdataAppParamRubi& def = m_defRubi;
    // Copying the whole record first gives the parser complete fonts to write into.
    m_rubi = def;
    store->SetSection("TRANSRUBI");
    // The default font is turned into its stored text form, so a stored value and a missing one go
    // through the same parser.
    ParseLogFont(&m_rubi.m_lfOrgFont, store->GetString("OrgFont", FormatLogFont(def.m_lfOrgFont).str()).c_str());
    m_rubi.m_nOrgFontSize = store->GetInt("OrgFontSize", def.m_nOrgFontSize);
    m_rubi.m_crOrgFont = static_cast<COLORREF>(store->GetInt("OrgFontColor", static_cast<int>(def.m_crOrgFont)));
    ParseLogFont(&m_rubi.m_lfRubiFont, store->GetString("RubiFont", FormatLogFont(def.m_lfRubiFont).str()).c_str());
    m_rubi.m_nRubiFontSize = store->GetInt("RubiFontSize", def.m_nRubiFontSize);
    m_rubi.m_crRubiFont = static_cast<COLORREF>(store->GetInt("RubiFontColor", static_cast<int>(def.m_crRubiFont)));
    m_rubi.m_nRubiPos = store->GetInt("RubiPos", def.m_nRubiPos);
    m_rubi.m_nMaxSentNum = store->GetInt("MaxSentNum", def.m_nMaxSentNum);
}

void CdataAppParam::WriteTransRubi(const char* file)
{
    CutilSettingStore* store = pickStore(m_regTransRubi, m_expTransRubi, file);
    store->SetSection("TRANSRUBI");
    store->WriteString("OrgFont", FormatLogFont(m_rubi.m_lfOrgFont).str());
    store->WriteInt("OrgFontSize", m_rubi.m_nOrgFontSize);
    store->WriteInt("OrgFontColor", static_cast<int>(m_rubi.m_crOrgFont));
    store->WriteString("RubiFont", FormatLogFont(m_rubi.m_lfRubiFont).str());
    store->WriteInt("RubiFontSize", m_rubi.m_nRubiFontSize);
    store->WriteInt("RubiFontColor", static_cast<int>(m_rubi.m_crRubiFont));
    store->WriteInt("RubiPos", m_rubi.m_nRubiPos);
    store->WriteInt("MaxSentNum", m_rubi.m_nMaxSentNum);
}

// Returns FALSE with an empty list, after telling the user, when the ini has no category count.
// The caller's list is replaced, not extended.
BOOL CdataAppParam::ReadBookmarkDefault(std::vector<DdataBookmarkCategory>& list)
{
    list.clear();
    m_defaultIni.SetSection("BOOKMARK_ENV");
    // The fallback -1 tells a missing key from a count of 0, which is valid and gives an empty
    // list with TRUE.
    const int count = m_defaultIni.GetInt("CategoryCount", -1);
    if (count == -1) {
        // Shown before the main window exists, so without an owner.
        CmsgApi msg;
        msg.Display(MSGSTYLE_BOX_WARN, J("ブックマークの分類情報の初期値が取得できません。").c_str());
        return FALSE;
    }
    for (int i = 1; i <= count; ++i) {
        CString nameKey, colorKey;
        // Keys are numbered from 1 with at least two digits: CategoryName01, CategoryName02, and
        // CategoryName100 from the hundredth on.
        nameKey.Format("CategoryName%02d", i);
        colorKey.Format("CategoryColor%02d", i);
        DdataBookmarkCategory category;
        category.m_strName = m_defaultIni.GetString(nameKey.str(), categoryDefaultName(i).str());
        category.m_crColor = ScanColor(m_defaultIni.GetString(colorKey.str(), "0, 0, 0"));
        list.push_back(category);
    }
    return TRUE;
}

// The ini defaults are loaded first although they are needed only when the store has no count. If
// they cannot be read, the method leaves before touching m_bookmarkCategories.
void CdataAppParam::ReadBookmarkEnv(const char* file)
{
    std::vector<DdataBookmarkCategory> defaults;
    if (!ReadBookmarkDefault(defaults))
        return;
    CutilSettingStore* store = pickStore(m_regBookmark, m_expBookmark, file);
    store->SetSection("BOOKMARK_ENV");
    m_bookmarkCategories.clear();
    const int count = store->GetInt("CategoryCount", -1);
    // The defaults replace the list as a whole or not at all. A stored count of 0 means the user
    // has no categories and is respected.
    if (count == -1) {
        m_bookmarkCategories = defaults;
        return;
    }
    for (int i = 1; i <= count; ++i) {
        CString nameKey, colorKey;
        nameKey.Format("CategoryName%02d", i);
        colorKey.Format("CategoryColor%02d", i);
        DdataBookmarkCategory category;
        category.m_strName = store->GetString(nameKey.str(), categoryDefaultName(i).str());
        // Category colours are stored as "r,g,b" text, unlike the numeric colours of ReadFont;
        // WriteBookmarkEnv uses FormatColor to match.
        category.m_crColor = ScanColor(store->GetString(colorKey.str(), "0, 0, 0"));
        m_bookmarkCategories.push_back(category);
    }
}

void CdataAppParam::WriteBookmarkEnv(const char* file)
{
    CutilSettingStore* store = pickStore(m_regBookmark, m_expBookmark, file);
    store->SetSection("BOOKMARK_ENV");
    // The count decides how many entries are read back. After the list shrinks from 5 to 3,
    // entries 04 and 05 may remain in the store, but ReadBookmarkEnv stops at 3.
    store->WriteInt("CategoryCount", static_cast<int>(m_bookmarkCategories.size()));
    for (size_t j = 0; j < m_bookmarkCategories.size(); ++j) {
        CString nameKey, colorKey;
        // The index runs from 0 while the keys run from 1, so element 0 is written as
        // CategoryName01 and CategoryColor01.
        nameKey.Format("CategoryName%02d", static_cast<int>(j + 1));
        colorKey.Format("CategoryColor%02d", static_cast<int>(j + 1));
        store->WriteString(nameKey.str(), m_bookmarkCategories[j].m_strName.str());
        store->WriteString(colorKey.str(), FormatColor(m_bookmarkCategories[j].m_crColor).str());
    }
}
