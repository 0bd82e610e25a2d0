// The EJ document parameters: switches, translation-rule tables and lists, their
// stores and pair-file block, summaries and the mode requests to the engine.
#include "dataDocParamEJ.h"

#include "dataAppParam.h"
#include "dataAppParamLocal.h"

#include <algorithm>
#include <memory>

using namespace appparam;

namespace {

// Texts are UTF-8 here and converted to CP932 where they are used.
const char kDict[] = "<< 辞書の訳 >>";
// Offered as the second choice for conjunctions, prepositions and the article and pronoun rows.
// The auxiliary verbs go without it.
const char kUser[] = "<< ユーザ定義 >>";
// Stands last in the rows that offer it.
const char kNone[] = "（訳さない）";

// Counts its arguments at compile time. CH passes the same list to the array and to this function,
// so the number of choices cannot drift from the choices themselves.
template <typename... T>
constexpr int countOf(T...)
{
    return int(sizeof...(T));
}
// The choices of one row: a static array and its count.
#define CH(...) []() { static const char* const c[] = {__VA_ARGS__}; return &c[0]; }(), countOf(__VA_ARGS__)

// A row holds the word, its class, its usage and the choices with their count. Values are stored
// under keys made from the row number, so moving or inserting a row would attach saved values to
// another word. Add new rows at the end and adjust the row count in kGroups.
const TranSpecEntry kAux[] = {
    {"can", "X", "", CH(kDict, "～できる", "～してもよい", "～可能性がある", "～ことがありえる", "～はずである")},
    {"could", "X", "", CH(kDict, "～できる", "～してもよい", "～可能性がある", "～ことがありえる", "～はずである",
                          "～できた", "～してもよかった", "～可能性があった", "～ことがありえた", "～はずであった")},
    {"will", "X", "", CH(kDict, "～だろう", "～つもりである", "～ことになる", kNone)},
    {"would", "X", "", CH(kDict, "～だろう", "～つもりだった", "～しようとした", "～したものだ", kNone)},
    {"shall", "X", "", CH(kDict, "～だろう", "～つもりである", "～べきである", "～しなければならない", "～ものとする", kNone)},
    {"should", "X", "", CH(kDict, "～しなければならない", "～べきである", "～はずである", kNone)},
    {"may", "X", "", CH(kDict, "～かもしれない", "～してもよい", "～ことがありえる", "～だろう", "～できる", "～場合がある")},
    {"might", "X", "", CH(kDict, "～かもしれない", "～してもよい", "～ことがありえる", "～だろう", "～かもしれなかった",
                          "～してもよかった")},
    {"must", "X", "", CH(kDict, "～しなければならない", "～にちがいない", "～必要がある")},
};

// The rows of one word must stay next to each other: SendTranSpecRuns joins neighbours with the
// same word into one request. The HTML summary also counts on four rows for each conjunction.
const TranSpecEntry kConj[] = {
    {"and", "C", "文接続", CH(kDict, kUser, "、そして、", "、それで、", "。しかも、")},
    {"and", "C", "動詞・形容詞接続", CH(kDict, kUser, "～て", "、そして、", "し、", "、かつ")},
    {"and", "C", "名詞接続", CH(kDict, kUser, "と", "および", "及び", "そして", "かつ")},
    {"and", "C", "副詞・前置詞接続", CH(kDict, kUser, "、そして、", "、および、", "、及び、")},
    {"or", "C", "文接続", CH(kDict, kUser, "、あるいは、", "、または、", "、もしくは、", "。そうでなければ、")},
    {"or", "C", "動詞・形容詞接続", CH(kDict, kUser, "か、", "、または、", "、あるいは、")},
    {"or", "C", "名詞接続", CH(kDict, kUser, "か", "や", "または", "あるいは")},
    {"or", "C", "副詞・前置詞接続", CH(kDict, kUser, "、または、", "、あるいは、", "、又は、", "、もしくは、")},
};

// Five prepositions with three uses each make the 15 rows given in kGroups. The HTML summary
// relies on the groups of three.
const TranSpecEntry kPrep[] = {
    {"for", "P", "文修飾", CH(kDict, kUser, "の場合、", "にとって、", "に対して、", "については、")},
    {"for", "P", "動詞修飾", CH(kDict, kUser, "のために", "に対して")},
    {"for", "P", "名詞修飾", CH(kDict, kUser, "のための", "に対する")},
    {"at", "P", "文修飾", CH(kDict, kUser, "にて、", "で、")},
    {"at", "P", "動詞修飾", CH(kDict, kUser, "にて", "で")},
    {"at", "P", "名詞修飾", CH(kDict, kUser, "の")},
    {"by", "P", "文修飾", CH(kDict, kUser, "にて、", "で、", "よって、")},
    {"by", "P", "動詞修飾", CH(kDict, kUser, "にて", "で", "よって")},
    {"by", "P", "名詞修飾", CH(kDict, kUser, "による")},
    {"in", "P", "文修飾", CH(kDict, kUser, "において、", "の中で、", "にて、", "で、")},
    {"in", "P", "動詞修飾", CH(kDict, kUser, "において", "の中で", "にて", "で")},
    {"in", "P", "名詞修飾", CH(kDict, kUser, "における", "の中の", "の")},
    {"on", "P", "文修飾", CH(kDict, kUser, "において、", "の上で、", "にて、", "で、")},
    {"on", "P", "動詞修飾", CH(kDict, kUser, "において", "の上で", "にて", "で")},
    {"on", "P", "名詞修飾", CH(kDict, kUser, "における", "の上の", "の")},
};

// No word repeats here, so each row becomes a request of its own, with its own class letter.
const TranSpecEntry kArtPro[] = {
    {"the", "A", "", CH(kDict, kUser, "その", "この", kNone)},
    {"we", "N", "", CH(kDict, kUser, "我々", "当方", "弊社", kNone)},
    {"you", "N", "", CH(kDict, kUser, "あなた", "ユーザ", "ユーザー", "貴方", "貴社", "御社", kNone)},
    {"they", "N", "", CH(kDict, kUser, "それら", "彼ら", "彼女ら", "彼（女）ら", kNone)},
    {"one", "N", "", CH(kDict, kUser, kNone)},
};

// The first choice of a row is its default. These rows have no entry for the dictionary's
// translation, so they start from their first listed setting.
const TranSpecEntry kKata[] = {
    {"長音", "", "", CH("辞書登録のまま", "カタカナ語の最後の長音をとる")},
    {"連結文字", "", "", CH("・（全角中点）", "半角スペース", "なし")},
};

// The second row is stored under the key ETC02. ReadSpecList rewrites two other wordings of its
// choices to the texts given here, so a change to those texts must be made there too.
const TranSpecEntry kEtc[] = {
    {"数字", "", "", CH("<< 自動変換 >>", "12345", "１２３４５", "一二三四五", "一万二千三百四十五", "1万2345", "１万２３４５")},
    {"英文字", "", "", CH("辞書登録のまま", "半角文字を全角に変換する", "全角文字を半角に変換する")},
    {"句点", "", "", CH("。 (句点)", "． (全角ピリオド)", ".  (半角ピリオド＋半角スペース)")},
    {"読点", "", "", CH("、 (読点)", "， (全角カンマ)", ",  (半角カンマ＋半角スペース)")},
    {"略語", "", "", CH("辞書登録のまま", "略語", "和訳", "フルスペル", "略語＋和訳", "略語＋フルスペル")},
    {"記号", "", "", CH("辞書登録のまま", "半角文字を全角に変換する", "全角文字を半角に変換する")},
};

#undef CH

// The row count is written by hand and must equal the length of the table, since the loops over
// the tables trust it. The text heading brings its own indent and line end; the HTML heading is
// bare and also serves as the group's label.
struct Group {
    const TranSpecEntry* table;
    int rows;
    const char* textHeading;
    const char* htmlHeading;
};

// The position is the group number used everywhere else: in the key names, in m_specList and in
// the HTML summary, which treats groups 1 and 2 specially. The order here and in
// GetModeEJGroupName must agree.
const Group kGroups[EJ_SPEC_GROUPS] = {
    {kAux, 9, "　[助動詞]\r\n", "助動詞"},
    {kConj, 8, "　[接続詞]\r\n", "接続詞"},
    {kPrep, 15, "　[前置詞]\r\n", "前置詞"},
    {kArtPro, 5, "　[冠詞・代名詞]\r\n", "冠詞・代名詞"},
    {kKata, 2, "　[カタカナ]\r\n", "カタカナ"},
    {kEtc, 6, "　[その他]\r\n", "その他"},
};

// Paired by position with the fields in switchAt. These are the key names in the default ini file
// and in the stores, so changing one loses the value saved under it.
const char* const kSwitchKeys[8] = {"Up", "Long", "Meirei", "Desumasu", "Nakaguro", "ProperNoun", "Compound", "ApostropheS"};

// Lets the reading and writing loops reach the switches by number. The pointer leads into the
// record passed in, so writing through it changes that record. The index must be from 0 to 7; it
// is not checked.
int* switchAt(DdataDocParamEJMode& m, int i)
{
    int* const fields[8] = {&m.m_nUp, &m.m_nLong, &m.m_nMeirei, &m.m_nDesumasu, &m.m_nNakaguro,
                            &m.m_nProperNoun, &m.m_nCompound, &m.m_nApostropheS};
    return fields[i];
}

// The switches the summaries show, in their order, with their wording.
struct Shown {
    // A switch number as used by switchAt. Number 4 does not appear in kShown, so that switch is
    // read and stored but not shown in the summaries.
    int index;
    const char* wording;
};
const Shown kShown[7] = {{0, "大文字を小文字にして訳す"}, {1, "長い文章を節・区ごとに切って訳す"},
                         {2, "命令文を平叙文として訳す"}, {3, "ですます調で訳す"},
                         {5, "固有名詞を英語のまま表示する"}, {6, "合成語を分割して訳す"},
                         {7, "「～'s」を常に所有格と訳す"}};

// One list for the EJ documents together, kept until the program ends, so it outlasts the
// documents that fill it.
std::unique_ptr<CengineAccessDataDictList> g_availEJ;

// Rows count from 1 in the keys, though the tables and lists count from 0: group 1 and row 3 give
// "CONJ03".
CString specKey(int group, int row)
{
    CString key;
    key.Format("%s%02d", GetModeEJGroupName(group).GetString(), row);
    return key;
}

// Needed for choices such as the dictionary entry, whose text is framed by "<<" and ">>" and would
// otherwise read as tags. An ampersand is left as it is.
CString escapeHtmlBrackets(const CString& text)
{
    CString s(text);
    s.Replace("<", "&lt;");
    s.Replace(">", "&gt;");
    return s;
}

}  // namespace

// A group out of range gives null and leaves *rows unset, so test the result before using the
// count. The rows pointer may be null.
const TranSpecEntry* GetEJTranSpecTable(int group, int* rows)
{
    if (group < 0 || group >= EJ_SPEC_GROUPS)
        return nullptr;
    if (rows)
        *rows = kGroups[group].rows;
    return kGroups[group].table;
}

// These names are the key prefixes in the ini file and the stores. A group out of range gives an
// empty name, which ReadSpecListDefault takes as having no ini value to look up.
CString GetModeEJGroupName(int group)
{
    static const char* const names[EJ_SPEC_GROUPS] = {"AUX", "CONJ", "PREP", "ARTPRO", "KATA", "ETC"};
    return group >= 0 && group < EJ_SPEC_GROUPS ? CString(names[group]) : CString();
}

CString GetModeEJGroupLabel(int group)
{
    return group >= 0 && group < EJ_SPEC_GROUPS ? CString(J(kGroups[group].htmlHeading)) : CString();
}

// Sends one request for each run of neighbouring rows with the same word. The conjunction table
// gives two requests of four usages each, the preposition table five requests of three. A negative
// group sends a single request that takes nothing from the table.
BOOL SendTranSpecRuns(CengineAccessBase* engine, int group, const TranSpecEntry* table, int rows,
                      const std::vector<CString>& list)
{
    CengineAccessParam param;
    if (group < 0) {
        param.SetAttributeModeTranSpec("", "", "", "");
        return engine->Request(eRequestTypeSetTranSpec, &param);
    }
    // A list shorter than its table sends the rows it has.
    const int count = std::min(rows, int(list.size()));
    for (int first = 0; first < count;) {
        // Extends the run while the word stays the same. For the prepositions, first = 0 stops at
        // last = 3, and the next run begins there.
        int last = first + 1;
        while (last < count && CString(table[last].pszWord) == table[first].pszWord)
            ++last;
        CString usages, values;
        for (int i = first; i < last; ++i) {
            // Both texts get their tabs at the same places, so the usage and the value at one
            // position belong together. A tab is added even beside an empty usage, which keeps the
            // two in step.
            if (i > first) {
                usages += '\t';
                values += '\t';
            }
            usages += J(table[i].pszUsage);
            values += list[size_t(i)];
        }
        // The parameter object is reused for the next word, so the previous word's attributes are
        // cleared first.
        param.Clear();
        param.SetAttributeModeTranSpec(J(table[first].pszWord).c_str(), J(table[first].pszClass).c_str(), usages, values);
        // Stops at the first request the engine refuses. The words sent before it are not taken
        // back.
        if (!engine->Request(eRequestTypeSetTranSpec, &param))
            return FALSE;
        first = last;
    }
    return TRUE;
}

// Saves mode, dictionaries and spelling to a style file or, without a source, to the application's
// stores. The latter also stamps the update time, writes the setup and creates the default style
// file if there is none.
void WriteDocSettings(CdataDocParam* param, CdataAppParam* appParam, const char* source, int flag,
                      CengineAccessBase* engine)
{
    param->WriteMode(source);
    param->WriteDictSettings(source, flag);
    param->WriteSpellSettings(source);
    // This return also ends the recursion: WriteDefaultStyle calls WriteSettings with a file name,
    // and so comes back here without starting another default style.
    if (source && *source)
        return;
    appParam->StampUpdateTime(param->m_nKind);
    appParam->WriteSetup();
    if (!appParam->GetStyleList().StyleFileExists(NoStyleName(), param->m_nKind))
        param->WriteDefaultStyle(engine);
}

// The shared list is attached before the defaults are read, as they fill it. No engine is passed
// at this point, so dictionaries found in the folders are listed by file name.
CdataDocParamEJ::CdataDocParamEJ(CdataAppParam* appParam, CdataDocFrame* frame) : CdataDocParam(appParam, frame, 0)
{
    m_dictInfo.m_pAvailList = GetSharedDictList();
    SetDefaults(nullptr, nullptr, nullptr);
}

CdataDocParamEJ::~CdataDocParamEJ() = default;

// Created at the first request and owned by g_availEJ. Callers borrow the pointer and must not
// delete it.
CengineAccessDataDictList* CdataDocParamEJ::GetSharedDictList()
{
    if (!g_availEJ)
        g_availEJ = std::make_unique<CengineAccessDataDictList>();
    return g_availEJ.get();
}

// A null pointer means the document's own settings. The mode pointer is untyped and must refer to
// a DdataDocParamEJMode. The translation lists have no target of their own: they are reset in the
// document even when the switches go elsewhere.
void CdataDocParamEJ::SetDefaults(void* mode, DdataDocParamDictInfo* dict, int* spell)
{
    ReadModeDefaults(nullptr, static_cast<DdataDocParamEJMode*>(mode), TRUE);
    ReadDictDefaults(dict, nullptr);
    ReadSpellDefaults(spell);
}

// Builds on values already present, because each reader falls back to what is held when the store
// has no entry. The constructor's call to SetDefaults provides that base.
void CdataDocParamEJ::ReadSettings(const char* source)
{
    ReadMode(source, nullptr, nullptr, TRUE);
    ReadDictSettings(source, nullptr, 0);
    ReadSpellSettings(source, nullptr);
}

void CdataDocParamEJ::WriteSettings(const char* source, int flag, CengineAccessBase* engine)
{
    WriteDocSettings(this, m_pAppParam, source, flag, engine);
}

void CdataDocParamEJ::ReadModeDefaults(CdataDocParam* base, DdataDocParamEJMode* target, BOOL withLists)
{
    ReadTMDefaults(base);
    DdataDocParamEJMode& t = target ? *target : m_mode;
    // A freshly made record supplies the value for a switch the ini file does not mention, so the
    // result does not depend on what the target held before. switchAt needs a non-const record,
    // hence the cast; the record is only read.
    const DdataDocParamEJMode builtIn;
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    ini->SetSection("MODE.EJ");
    for (int i = 0; i < 8; ++i)
        *switchAt(t, i) = ini->GetInt(kSwitchKeys[i], *switchAt(const_cast<DdataDocParamEJMode&>(builtIn), i));
    if (withLists)
        ReadSpecDefaults();
}

void CdataDocParamEJ::ReadSpecDefaults()
{
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g)
        ReadSpecListDefault(g, kGroups[g].table, kGroups[g].rows);
}

// Leaves the list with exactly one value per table row. ReadSpecList depends on that length. A row
// starts with its first choice, and an ini value under the group's key replaces it.
void CdataDocParamEJ::ReadSpecListDefault(int group, const TranSpecEntry* table, int rows)
{
    std::vector<CString>& list = m_specList[group];
    list.clear();
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    const CString prefix = GetModeEJGroupName(group);
    for (int i = 1; i <= rows; ++i) {
        CString value = J(table[i - 1].ppszChoices[0]);
        if (!prefix.IsEmpty())
            value = ini->GetString("MODE.EJ", specKey(group, i).str(), value.str());
        list.push_back(value);
    }
}

// A switch absent from the store keeps its present value, unlike in ReadModeDefaults, where the
// built-in value takes over. With withLists false the document's translation lists are not
// touched.
void CdataDocParamEJ::ReadMode(const char* source, CdataDocParam* base, DdataDocParamEJMode* target, BOOL withLists)
{
    ReadTMSettings(source, base);
    DdataDocParamEJMode& t = target ? *target : m_mode;
    CutilSettingStore* store = modeStore(source);
    for (int i = 0; i < 8; ++i)
        *switchAt(t, i) = store->GetInt(kSwitchKeys[i], *switchAt(t, i));
    if (withLists)
        for (int g = 0; g < EJ_SPEC_GROUPS; ++g)
            ReadSpecList(g, source);
}

void CdataDocParamEJ::ReadSpecLists(const char* source)
{
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g)
        ReadSpecList(g, source);
}

// The copy of the old list gives both the number of rows to read and the value for a key that is
// absent. A list that was empty therefore stays empty, so the defaults must have been read before.
void CdataDocParamEJ::ReadSpecList(int group, const char* source)
{
    const std::vector<CString> previous = m_specList[group];
    std::vector<CString>& list = m_specList[group];
    list.clear();
    CutilSettingStore* store = modeStore(source);
    const CString oldWide = J("半角文字を全角文字に変換する");
    const CString oldNarrow = J("全角文字を半角文字に変換する");
    for (size_t i = 0; i < previous.size(); ++i) {
        const CString key = specKey(group, int(i) + 1);
        CString value(store->GetString(key.str(), previous[i].str()));
        // The stored value is the text of a choice, not its number. These two wordings are mapped
        // to the texts in kEtc so that the value matches one of the choices again; other values
        // pass unchanged.
        if (key == "ETC02") {
            if (value == oldWide)
                value = J("半角文字を全角に変換する");
            else if (value == oldNarrow)
                value = J("全角文字を半角に変換する");
        }
        list.push_back(value);
    }
}

// The base class writes its part of the mode first. All eight switches are stored, including the
// one the summaries leave out.
void CdataDocParamEJ::WriteMode(const char* source)
{
    CdataDocParam::WriteMode(source);
    CutilSettingStore* store = modeStore(source);
    for (int i = 0; i < 8; ++i)
        store->WriteInt(kSwitchKeys[i], *switchAt(m_mode, i));
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g)
        WriteSpecList(g, source);
}

// Stores the wording of the choice itself under keys counted from 1, as ReadSpecList expects.
// Rewording a choice in the tables therefore leaves saved values that no longer match it.
void CdataDocParamEJ::WriteSpecList(int group, const char* source)
{
    CutilSettingStore* store = modeStore(source);
    for (size_t i = 0; i < m_specList[group].size(); ++i)
        store->WriteString(specKey(group, int(i) + 1).str(), m_specList[group][i].str());
}

// The position of a word decides its meaning, so a short block sets just the fields it reaches and
// the others keep their values. A length of 52 gives 13 words. A fourteenth word makes the result
// FALSE, though the words before it have been taken over by then.
int CdataDocParamEJ::ReadModeBlock(const BYTE* block, int length, int keepTM)
{
    const int words = length / 4;
    for (int i = 0; i < words; ++i) {
        const int32_t v = GetBlockWord(block, i);
        switch (i) {
        case 0: m_mode.m_nUp = v; break;
        case 1: m_mode.m_nLong = v; break;
        case 2: m_mode.m_nMeirei = v; break;
        case 3: m_mode.m_nDesumasu = v; break;
        case 4: m_mode.m_nNakaguro = v; break;
        case 5: m_dictInfo.m_nUseLearnDic = v; break;
        case 6:
            // With keepTM the reading ends here, so the later words, proper nouns and compounds
            // among them, keep their present values as well.
            if (keepTM)
                return TRUE;
            // The fields hold the masked bits, not 0 or 1. A word of 0x13 sets exact to 1, near to
            // 2, pattern to 0 and Kelmo to 0x10.
            m_nTMSrchExact = v & 1;
            m_nTMSrchNear = v & 2;
            m_nTMSrchPattern = v & 4;
            m_nTMSrchKelmo = v & 0x10;
            break;
        // Where this word is present it overrides the Kelmo bit taken from the word before,
        // bringing 0 or 1 to the same 0x10 form.
        case 7: m_nTMSrchKelmo = v ? 0x10 : 0; break;
        case 8:
            // A negative value ends the block early with success; this switch and the fields after
            // it stay as they were.
            if (v < 0)
                return TRUE;
            m_mode.m_nProperNoun = v;
            break;
        case 9: m_mode.m_nCompound = v; break;
        case 10: m_mode.m_nApostropheS = v ? 1 : 0; break;
        case 11: m_nOptTranUseTM = v ? 1 : 0; break;
        // The writer puts -1 here, and it is accepted without effect.
        case 12: break;
        default: return FALSE;
        }
    }
    return TRUE;
}

int CdataDocParamEJ::WriteModeBlock(BYTE* buffer, int* length)
{
    // The order must match the cases in ReadModeBlock. The Kelmo setting goes out twice: as bit
    // 0x10 inside the search mode word and as 0 or 1 in the word after it.
    const int32_t words[13] = {m_mode.m_nUp,
                               m_mode.m_nLong,
                               m_mode.m_nMeirei,
                               m_mode.m_nDesumasu,
                               m_mode.m_nNakaguro,
                               m_dictInfo.m_nUseLearnDic,
                               GetTMSearchMode() | (m_nTMSrchKelmo ? 0x10 : 0),
                               m_nTMSrchKelmo ? 1 : 0,
                               m_mode.m_nProperNoun,
                               m_mode.m_nCompound,
                               m_mode.m_nApostropheS,
                               m_nOptTranUseTM ? 1 : 0,
                               -1};
    // Thirteen words of four bytes make the 52 reported below; the buffer must have at least that
    // much room.
    for (int i = 0; i < 13; ++i)
        PutBlockWord(buffer, i, words[i]);
    *length = 52;
    return TRUE;
}

CString CdataDocParamEJ::GetSummaryText()
{
    CString s = J("<訳出方法>\r\n");
    for (const Shown& shown : kShown) {
        // The wording becomes part of the format string, and the "%s" added after it takes the
        // sign. A wording in kShown must therefore not contain a percent sign.
        const CString line = J("　") + J(shown.wording) + " (%s)\r\n";
        s.AppendFormat(line.GetString(), *switchAt(m_mode, shown.index) ? "+" : "-");
    }
    s += J("<訳の指定>\r\n　見出し語一覧\r\n");
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g) {
        s += J(kGroups[g].textHeading);
        // Bounded by both the list and the table, so a list of another length prints the rows the
        // two have in common.
        for (size_t i = 0; i < m_specList[g].size() && int(i) < kGroups[g].rows; ++i) {
            const TranSpecEntry& row = kGroups[g].table[i];
            const CString value = escapeHtmlBrackets(m_specList[g][i]);
            // Only conjunctions and prepositions have a usage; the other rows drop the brackets
            // instead of printing them empty.
            if (*row.pszUsage)
                s.AppendFormat(J("　　\"%s\"(%s) = \"%s\"\r\n").c_str(), J(row.pszWord).c_str(),
                               J(row.pszUsage).c_str(), value.GetString());
            else
                s.AppendFormat(J("　　\"%s\" = \"%s\"\r\n").c_str(), J(row.pszWord).c_str(), value.GetString());
        }
    }
    return s + CdataDocParam::GetSummaryText();
}

// Lays out two cells side by side, the switches on the left and the base class's summary on the
// right. The base text is placed inside a table that is opened and closed here, so it has to
// consist of table rows.
CString CdataDocParamEJ::GetSummaryHtml()
{
    CString s = J("<div class=\"TABLE_TITLE\">翻訳</div>\n");
    s += "<table border=0 width=100% cellspacing=0>\n<tr>\n<td valign=top>\n";
    s += "<table border=1 width=240 cellspacing=0>\n";
    s += J("<tr class=\"TABLE_HEADER\">\n<td colspan=2>\n訳出方法\n</td>\n</tr>\n");
    for (const Shown& shown : kShown)
        s.AppendFormat("<tr>\n<td>\n%s\n</td>\n<td align=center>\n%s\n</td>\n</tr>\n", J(shown.wording).c_str(),
                       J(*switchAt(m_mode, shown.index) ? "■" : "□").c_str());
    s += "</table>\n</td>\n<td valign=top>\n<table border=1 width=230 cellspacing=0>\n";
    s += CdataDocParam::GetSummaryHtml();
    s += "</table>\n</td>\n</tr>\n</table>\n";
    return s;
}

CString CdataDocParamEJ::GetSpecSummaryHtml()
{
    CString s = J("<div class=\"TABLE_TITLE\">訳の指定</div>\n");
    s += "<table border=1 width=100% cellspacing=0>\n";
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g) {
        s.AppendFormat("<tr class=\"TABLE_HEADER\">\n<td colspan=3>\n%s\n</td>\n</tr>\n",
                       J(kGroups[g].htmlHeading).c_str());
        // The conjunctions have four uses per headword, the prepositions three.
        const int span = g == 1 ? 4 : g == 2 ? 3 : 0;
        for (size_t i = 0; i < m_specList[g].size() && int(i) < kGroups[g].rows; ++i) {
            const TranSpecEntry& row = kGroups[g].table[i];
            const char* value = m_specList[g][i].GetString();
            // The first row of a headword carries the word in a cell spanning its uses, and the
            // rows after it leave that cell out. For the prepositions, rows 0, 3, 6, 9 and 12
            // start a word. A table with another number of uses per word would break the columns.
            if (span && i % size_t(span) == 0)
                s.AppendFormat("<tr>\n<td rowspan=%d>\n%s\n</td>\n<td>\n%s\n</td>\n<td>\n%s\n</td>\n</tr>\n", span,
                               J(row.pszWord).c_str(), J(row.pszUsage).c_str(), value);
            else if (span)
                s.AppendFormat("<tr>\n<td>\n%s\n</td>\n<td>\n%s\n</td>\n</tr>\n", J(row.pszUsage).c_str(), value);
            else
                s.AppendFormat("<tr>\n<td>\n%s\n</td>\n<td colspan=2>\n%s\n</td>\n</tr>\n", J(row.pszWord).c_str(),
                               value);
        }
    }
    s += "</table>\n";
    return s;
}

// A group outside the table range goes on with an empty list. A negative one leads to the single
// request without rows; one past the end sends nothing and reports success.
BOOL CdataDocParamEJ::SendTranSpec(CengineAccessBase* engine, int group, const TranSpecEntry* table, int rows)
{
    static const std::vector<CString> none;
    return SendTranSpecRuns(engine, group, table, rows, group >= 0 && group < EJ_SPEC_GROUPS ? m_specList[group] : none);
}

// Sends the translation rules group by group and then the switches in one request. A refused rule
// ends it with FALSE before the switches are sent, so the engine may hold some of the new rules
// with the old switches. A null engine also gives FALSE.
int CdataDocParamEJ::ApplyMode(CengineAccessBase* engine)
{
    if (!engine)
        return FALSE;
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g)
        if (!SendTranSpec(engine, g, kGroups[g].table, kGroups[g].rows))
            return FALSE;
    CengineAccessParam param;
    const DdataDocParamEJMode& m = m_mode;
    param.SetAttributeMode(m.m_nUp, m.m_nLong, m.m_nMeirei, m.m_nDesumasu, m.m_nNakaguro, m.m_nProperNoun,
                           m.m_nCompound, m.m_nApostropheS, m_dictInfo.m_nUseLearnDic, m_dictInfo.m_nUseLearnDic);
    return engine->Request(eRequestTypeSetAttributeMode, &param);
}
