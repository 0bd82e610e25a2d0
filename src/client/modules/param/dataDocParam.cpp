// Document parameters shared by both directions: construction, style, the
// translation-memory and English-check settings with their stores, blocks and
// summaries, and the full apply to the engine.
#include "dataDocParam.h"

#include "platform/byteorder.h"
#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/window.h"

#include <cstring>

using namespace appparam;

namespace {

// Keeps a document's translation-memory and English-check values and carries them between the
// default ini, the setting stores, the pair file's blocks and the summaries. Values are layered:
// the defaults routines fill them, and the settings routines then read a store with the present
// value as fallback. modeStore and spellStore pick the registry or a named style file for both
// reading and writing. ApplyToEngine sends the result out, dictionaries included, through the
// engine, the services object and the pane. The services pointer is shared by all documents.
CdataDocParamServices g_defaultServices;
// Not owned: an object given to SetServices must live until another one, or null, replaces it.
CdataDocParamServices* g_services = &g_defaultServices;

// The order is shared with the value arrays in ReadTMSettings and WriteMode and with the indexes
// in ReadTMDefaults; a key moved here must move there too.
const char* const kTMKeys[5] = {"TMSrchExact", "TMSrchNear", "TMSrchPattern", "TMSrchKelmo", "OptTranUseTM"};

CString mark(int on) { return CString(on ? "+" : "-"); }
CString box(int on) { return J(on ? "■" : "□"); }

// A row of two cells: a label and a centred mark.
CString markRow(const char* label, int on)
{
    CString row;
    row.Format("<tr>\n<td>\n%s\n</td>\n<td align=center>\n%s\n</td>\n</tr>\n", J(label).c_str(),
               box(on).GetString());
    return row;
}

CString header(const char* colspan, const char* title)
{
    CString row;
    // colspan lands directly behind "<td", so a non-empty value has to start with its own space.
    row.Format("<tr class=\"TABLE_HEADER\">\n<td%s>\n%s\n</td>\n</tr>\n", colspan, J(title).c_str());
    return row;
}

}  // namespace

CmsgApi* CdataDocParamServices::GetMsgApi()
{
    // Built on the first call and then shared by every caller of the default services.
    static CmsgApi api;
    return &api;
}

BOOL CdataDocParamServices::AskDictName(const char* fileName, CString* name)
{
    // Without the rename dialog the file name is offered as the name, as the
    // dialog would show it; the user's answer comes from the message box.
    CString text;
    text.Format(J("辞書(%s)の名称を「%s」にしますか？").c_str(), fileName, fileName);
    CmsgApi* api = GetMsgApi();
    api->Display(MSGSTYLE_QUESTION, "%s", text.GetString());  // the file name is no format
    if (api->GetResultCode() != MSGRESULT_YES)
        return FALSE;
    *name = fileName;
    return TRUE;
}

int CdataDocParamServices::RenameDictDesc(int, const char*, const char*)
{
    // No shared-file service: nothing can write the description.
    return -1;
}

void CdataDocParam::SetServices(CdataDocParamServices* services)
{
    g_services = services ? services : &g_defaultServices;
}

CdataDocParamServices* CdataDocParam::Services() { return g_services; }

// The index counts words, not bytes: index 2 reads bytes 8 to 11. No length is passed, so the
// caller must have checked that the word lies inside the block.
int32_t GetBlockWord(const BYTE* block, int index) { return int32_t(platform::getLe32(block + 4 * index)); }

void PutBlockWord(BYTE* block, int index, int32_t value) { platform::putLe32(block + 4 * index, uint32_t(value)); }

BOOL ReadBlockWord(const BYTE* block, int length, int* offset, int32_t* value)
{
    // On failure neither the offset nor the value changes, so the caller still knows where reading
    // stopped.
    if (*offset + 4 > length)
        return FALSE;
    *value = GetBlockWord(block + *offset, 0);
    *offset += 4;
    return TRUE;
}

BOOL ReadBlockRecord(const BYTE* block, int length, int* offset, CString* text)
{
    if (*offset + 4 > length)
        return FALSE;
    const int32_t n = GetBlockWord(block + *offset, 0);
    // The count includes the closing zero byte, so an empty string has 1. Comparing with the bytes
    // left, instead of adding n to the offset, keeps a huge count from overflowing.
    if (n < 1 || n > length - *offset - 4)
        return FALSE;
    const char* s = reinterpret_cast<const char*>(block + *offset + 4);
    // The first zero byte must be the last counted one: "ab" needs a count of 3, and text with a
    // zero inside or none at the end is refused.
    if (memchr(s, 0, size_t(n)) != s + n - 1)
        return FALSE;
    *text = CString(s, n - 1);
    *offset += StringRecordSize(n - 1);
    return TRUE;
}

// Both pointers are kept without ownership, and appParam is used at once, so it must not be null.
// Only the stores are opened here; no setting is read from them yet.
CdataDocParam::CdataDocParam(CdataAppParam* appParam, CdataDocFrame* frame, int direction)
    : m_nKind(direction), m_pAppParam(appParam), m_pFrame(frame)
{
    const std::string base = appParam->GetRegistryPath().str();
    m_modeStore.Open("HKEY_CURRENT_USER", base, "MODE");
    m_spellStore.Open("HKEY_CURRENT_USER", base, "SPELL");
    m_dictInfo.m_bAddUserDict = 0;
    m_dictInfo.m_bAvailChecked = 0;
    // Null takes the direction's current style name from the application parameters.
    SetStyleName(nullptr);
}

CdataDocParam::~CdataDocParam() = default;

CmsgApi* CdataDocParam::msg() const { return g_services->GetMsgApi(); }

void CdataDocParam::SetStyleName(const char* name)
{
    m_strStyleName = name && *name ? CString(name) : m_pAppParam->GetStyleName(m_nKind);
}

CString CdataDocParam::GetStylePath() const
{
    return m_pAppParam->GetStyleList().GetStylePath(m_strStyleName, m_nKind, STYLEKIND_NONE | STYLEKIND_SYSTEM
                                                                                  | STYLEKIND_USER);
}

int CdataDocParam::GetTMSearchMode() const
{
    // Bits 1, 2 and 4 stand for exact, near and pattern search; exact with pattern gives 5.
    // WriteTMBlock stores the same bits in the pair file, so their values must not change.
    return (m_nTMSrchExact ? 1 : 0) | (m_nTMSrchNear ? 2 : 0) | (m_nTMSrchPattern ? 4 : 0);
}

// With machine translation off and no search on, this is FALSE: at least one search must be left
// to produce a translation.
BOOL CdataDocParam::IsTMOnly() const { return !m_nTMSrchKelmo && GetTMSearchMode() != 0; }

void CdataDocParam::WriteSettings(const char*, int, CengineAccessBase*) { m_pAppParam->WriteSetup(); }

void CdataDocParam::SelectStyle(const char* name, BOOL save)
{
    // The name comes first because GetStylePath builds the path from it.
    SetStyleName(name);
    ReadSettings(GetStylePath());
    if (save)
        WriteSettings(nullptr, 1, nullptr);
}

int CdataDocParam::ApplyToEngine(CengineAccessBase* engine, CdataNPane* pane)
{
    if (engine) {
        // The dictionary list is completed before it is sent: the user dictionary is added and the
        // available ones are refreshed ahead of both ApplyDictToEngine calls.
        if (m_dictInfo.m_bAddUserDict)
            AddUserDict(engine);
        if (!m_dictInfo.m_bAvailChecked)
            RefreshAvailableDicts(engine);
        ApplyMode(engine);
        // The first pass runs with readOnly and defword at 0, the second with both at 1.
        ApplyDictToEngine(engine, 0, 0, DICTREPORT_ALL);
        ApplyDictToEngine(engine, 1, 1, DICTREPORT_ALL);
    }
    // The grammar level does not depend on the engine, so it is applied even while the window has
    // no connection.
    const int result = ApplySpellLevel();
    if (!pane)
        return result;
    return m_pAppParam->ApplyPaneSettings(pane);
}

// ---- translation-memory settings ----

void CdataDocParam::ReadTMDefaults(CdataDocParam* target)
{
    // A target receives the values, but the section and the last default still follow this
    // object's direction.
    CdataDocParam* t = target ? target : this;
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    ini->SetSection(m_nKind ? "MODE.JE" : "MODE.EJ");
    t->m_nTMSrchExact = ini->GetInt(kTMKeys[0], 1);
    t->m_nTMSrchNear = ini->GetInt(kTMKeys[1], 0);
    t->m_nTMSrchPattern = ini->GetInt(kTMKeys[2], 0);
    t->m_nTMSrchKelmo = ini->GetInt(kTMKeys[3], 1);
    // The only default that depends on direction: 1 for EJ, 0 for JE.
    t->m_nOptTranUseTM = ini->GetInt(kTMKeys[4], m_nKind ? 0 : 1);
}

// The store returned is a member whose section, and for a file its path, is set on each call. Use
// it before the next call, which may redirect it.
CutilSettingStore* CdataDocParam::modeStore(const char* source)
{
    CutilSettingStore* store = &m_modeStore;
    if (source && *source) {
        m_modeFileStore.SetFileSection(source, "");
        store = &m_modeFileStore;
    }
    store->SetSection(m_nKind ? "MODE\\JE" : "MODE\\EJ");
    return store;
}

void CdataDocParam::ReadTMSettings(const char* source, CdataDocParam* target)
{
    CdataDocParam* t = target ? target : this;
    CutilSettingStore* store = modeStore(source);
    int* values[5] = {&t->m_nTMSrchExact, &t->m_nTMSrchNear, &t->m_nTMSrchPattern, &t->m_nTMSrchKelmo,
                      &t->m_nOptTranUseTM};
    // The present value is the fallback for a key, so defaults read earlier survive where the
    // store has no entry.
    for (int i = 0; i < 5; ++i)
        *values[i] = store->GetInt(kTMKeys[i], *values[i]);
}

void CdataDocParam::WriteMode(const char* source)
{
    CutilSettingStore* store = modeStore(source);
    const int values[5] = {m_nTMSrchExact, m_nTMSrchNear, m_nTMSrchPattern, m_nTMSrchKelmo, m_nOptTranUseTM};
    for (int i = 0; i < 5; ++i)
        store->WriteInt(kTMKeys[i], values[i]);
}

int CdataDocParam::WriteTMBlock(BYTE* buffer, int* length)
{
    // A negative first word marks the block; ReadTMBlock refuses one that starts with zero or
    // more. The buffer must hold at least 12 bytes.
    PutBlockWord(buffer, 0, -1);
    // Exact search with machine translation gives 1 | 0x10 = 0x11.
    PutBlockWord(buffer, 1, GetTMSearchMode() | (m_nTMSrchKelmo ? 0x10 : 0));
    PutBlockWord(buffer, 2, m_nOptTranUseTM ? 1 : 0);
    *length = 12;
    return 1;
}

int CdataDocParam::ReadTMBlock(const BYTE* block, int length)
{
    // Bytes beyond the last whole word are ignored, and a short block leaves the remaining
    // settings as they were. An empty block therefore succeeds without a change.
    const int words = length / 4;
    for (int i = 0; i < words; ++i) {
        const int32_t v = GetBlockWord(block, i);
        if (i == 0 && v >= 0)
            return 0;
        if (i == 1) {
            // The masked bits are kept unshifted, so near becomes 2, pattern 4 and machine
            // translation 16 when set. Test these fields for nonzero, never for equality with 1.
            m_nTMSrchExact = v & 1;
            m_nTMSrchNear = v & 2;
            m_nTMSrchPattern = v & 4;
            m_nTMSrchKelmo = v & 0x10;
        } else if (i == 2) {
            m_nOptTranUseTM = v ? 1 : 0;
        }
    }
    return 1;
}

int CdataDocParam::ReadModeBlock(const BYTE*, int, int) { return 1; }

// The base class has no mode data: it writes zero bytes, and ReadModeBlock accepts whatever it is
// given.
int CdataDocParam::WriteModeBlock(BYTE*, int* length)
{
    *length = 0;
    return 1;
}

CString CdataDocParam::GetSummaryText()
{
    CString s = J("<訳文生成方法>\r\n");
    s.AppendFormat(J("　完全一致検索 (%s)\r\n").c_str(), mark(m_nTMSrchExact).GetString());
    s.AppendFormat(J("　類似文検索 (%s)\r\n").c_str(), mark(m_nTMSrchNear).GetString());
    s.AppendFormat(J("　文型一致検索 (%s)\r\n").c_str(), mark(m_nTMSrchPattern).GetString());
    s.AppendFormat(J("　機械翻訳 (%s)\r\n").c_str(), mark(m_nTMSrchKelmo).GetString());
    s += J("<オプション翻訳>\r\n");
    s.AppendFormat(J("　翻訳メモリを訳に反映させる (%s)\r\n").c_str(), mark(m_nOptTranUseTM).GetString());
    return s;
}

CString CdataDocParam::GetSummaryHtml()
{
    CString s = "<tr class=\"TABLE_HEADER\">\n";
    s += J("<td colspan=2>\n訳文生成方法\n</td>\n</tr>\n");
    s += markRow("完全一致検索", m_nTMSrchExact);
    s += markRow("文型一致検索", m_nTMSrchPattern);
    s += markRow("類似文検索", m_nTMSrchNear);
    s += markRow("機械翻訳", m_nTMSrchKelmo);
    s += "<tr class=\"TABLE_HEADER\">\n";
    s += J("<td colspan=2>\nオプション翻訳\n</td>\n</tr>\n");
    s += markRow("翻訳メモリを訳に反映させる", m_nOptTranUseTM);
    return s;
}

// ---- English check ----

CutilSettingStore* CdataDocParam::spellStore(const char* source)
{
    CutilSettingStore* store = &m_spellStore;
    if (source && *source) {
        m_spellFileStore.SetFileSection(source, "");
        store = &m_spellFileStore;
    }
    store->SetSection("SPELL");
    return store;
}

void CdataDocParam::ReadSpellDefaults(int* target)
{
    // A target is an array of two ints, the check switch first and the syntax level second.
    int* t = target ? target : &m_nSpellCheck;
    int* level = target ? target + 1 : &m_nSyntaxLevel;
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    ini->SetSection("SPELL");
    *t = ini->GetInt("SpellCheck", 0);
    *level = ini->GetInt("SyntaxLevel", 0);
}

void CdataDocParam::ReadSpellSettings(const char* source, int* target)
{
    int* t = target ? target : &m_nSpellCheck;
    int* level = target ? target + 1 : &m_nSyntaxLevel;
    CutilSettingStore* store = spellStore(source);
    *t = store->GetInt("SpellCheck", *t);
    *level = store->GetInt("SyntaxLevel", *level);
}

void CdataDocParam::WriteSpellSettings(const char* source)
{
    CutilSettingStore* store = spellStore(source);
    store->WriteInt("SpellCheck", m_nSpellCheck);
    store->WriteInt("SyntaxLevel", m_nSyntaxLevel);
}

int CdataDocParam::WriteSpellBlock(BYTE* buffer, int* length)
{
    // Same layout as the translation-memory block, with the negative marker first, but both values
    // are stored whole instead of as bits.
    PutBlockWord(buffer, 0, -1);
    PutBlockWord(buffer, 1, m_nSpellCheck);
    PutBlockWord(buffer, 2, m_nSyntaxLevel);
    *length = 12;
    return 1;
}

int CdataDocParam::ReadSpellBlock(const BYTE* block, int length)
{
    const int words = length / 4;
    // The marker is tested before a field is touched, so a refused block changes nothing. Words
    // that a short block lacks keep their present values.
    if (words > 0 && GetBlockWord(block, 0) >= 0)
        return 0;
    if (words > 1)
        m_nSpellCheck = GetBlockWord(block, 1);
    if (words > 2)
        m_nSyntaxLevel = GetBlockWord(block, 2);
    return 1;
}

static CString checkText(int spellCheck)
{
    return J(spellCheck ? "スペル＋文法チェック" : "スペルのみチェック");
}

static CString levelText(int level)
{
    if (level == 0)
        return J("カジュアル(プライベートな文書)");
    if (level == 1)
        return J("標準(一般的に使用される書類など)");
    // Levels other than 0 and 1 all get the formal wording.
    return J("フォーマル(契約/ビジネスの正式書類など)");
}

CString CdataDocParam::GetSpellSummaryText()
{
    CString s = J("<チェック項目>\r\n");
    s.AppendFormat(J("　%s\r\n").c_str(), checkText(m_nSpellCheck).GetString());
    // The level matters only when grammar is checked, so the text leaves it out otherwise; the
    // HTML summary shows it in both cases.
    if (m_nSpellCheck) {
        s += J("<文法チェックのレベル>\r\n");
        s.AppendFormat(J("　%s\r\n").c_str(), levelText(m_nSyntaxLevel).GetString());
    }
    return s;
}

CString CdataDocParam::GetSpellSummaryHtml()
{
    CString s = J("<div class=\"TABLE_TITLE\">英文チェック</div>\n");
    s += "<table border=1 width=100% cellspacing=0>\n";
    s += header("", "チェック項目");
    s.AppendFormat("<tr>\n<td>\n%s\n</td>\n</tr>\n", checkText(m_nSpellCheck).GetString());
    s += header("", "文法チェックのレベル");
    s.AppendFormat("<tr>\n<td>\n%s\n</td>\n</tr>\n", levelText(m_nSyntaxLevel).GetString());
    s += "</table>\n";
    return s;
}

int CdataDocParam::ApplySpellLevel()
{
    // Without an available checker nothing is sent, and the result is still 1.
    if (m_pAppParam->m_nSpellCheckAvailable)
        g_services->SetGrammarLevel(m_nSyntaxLevel);
    return 1;
}
