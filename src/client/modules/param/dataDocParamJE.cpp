// The JE document parameters: mode record, number rule, their stores
// and pair-file block, summaries and the mode requests to the engine.
#include "dataDocParamJE.h"

#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "dataDocParamEJ.h"

#include <cstring>
#include <memory>

using namespace appparam;

namespace {

// The values as stored and compared. kNumSummary must keep the same order, since numberOf uses one
// index for both, and the first value is the fallback default.
const char* const kNumChoices[] = {"auto", "legal", "digit", "spellout"};
const char* const kNumSummary[] = {"自動", "契約書（\"one hundred (100)\"）", "数字（\"100\"）",
                                   "スペルアウト（\"one hundred\"）"};
const TranSpecEntry kEtc[] = {{"NUM", "OTHER", "", kNumChoices, 4}};

// The stored subject and object indexes count from 1 into these tables, with 0 left for the user's
// own text. ApplyMode sends the words in this order along with the index, so reordering them would
// change the meaning of saved settings.
const char* const kSubjects[7] = {"I", "you", "it", "he", "she", "we", "they"};
const char* const kObjects[8] = {"it", "you", "them", "us", "me", "him", "her", "that"};
const char* const kOmission[4] = {"Be …/Take …", "Am …/Take …", "Are …/Take …", "Is …/Takes …"};

// One available list for all JE documents, created on first request and kept until the program
// ends. Documents hold plain pointers to it and must not delete it.
std::unique_ptr<CengineAccessDataDictList> g_availJE;

// Index 3 gives "it"; 0 or anything outside 1 to 7 gives the user's own text.
CString subjectOf(const DdataDocParamJEMode& m)
{
    return m.m_nSyugoIndex >= 1 && m.m_nSyugoIndex <= 7 ? CString(kSubjects[m.m_nSyugoIndex - 1]) : m.m_strSyugoStr;
}

CString objectOf(const DdataDocParamJEMode& m)
{
    return m.m_nMokutekiIndex >= 1 && m.m_nMokutekiIndex <= 8 ? CString(kObjects[m.m_nMokutekiIndex - 1])
                                                                : m.m_strMokutekiStr;
}

// Counts from 0, unlike the subject and object indexes: 2 gives the "Are …" form, and a value out
// of range gives an empty string.
CString omissionOf(const DdataDocParamJEMode& m)
{
    return m.m_nShugoRyaku >= 0 && m.m_nShugoRyaku < 4 ? J(kOmission[m.m_nShugoRyaku]) : CString();
}

// Any value other than 1 and 2 counts as the perfect form.
CString siteiruOf(int v) { return J(v == 1 ? "現在形で訳す" : v == 2 ? "現在進行形で訳す" : "完了形で訳す"); }

// Looks only at the first list element, the single number rule. An empty list or an unknown value
// gives an empty string.
CString numberOf(const std::vector<CString>& list)
{
    for (int i = 0; i < 4 && !list.empty(); ++i)
        if (list[0] == kNumChoices[i])
            return J(kNumSummary[i]);
    return CString();
}

// The first word is placed even when empty, which keeps the table words at positions 1 and up: an
// empty first with the subjects gives ",I,you,it,…", where position 1 is still "I".
CString joined(const CString& first, const char* const* words, int count)
{
    CString s = first;
    for (int i = 0; i < count; ++i) {
        s += ',';
        s += words[i];
    }
    return s;
}

}  // namespace

// Group 0 is the only one. For others the result is null and *rows is not written.
const TranSpecEntry* GetJETranSpecTable(int group, int* rows)
{
    if (group != 0)
        return nullptr;
    if (rows)
        *rows = 1;
    return kEtc;
}

CString GetModeJEGroupName(int group) { return group == 0 ? CString("ETC") : CString(); }

// The null arguments make SetDefaults fill this object's own records. Virtual calls made here run
// this class's versions, not those of a class derived from it.
CdataDocParamJE::CdataDocParamJE(CdataAppParam* appParam, CdataDocFrame* frame) : CdataDocParam(appParam, frame, 1)
{
    m_dictInfo.m_pAvailList = GetSharedDictList();
    m_mode = DdataDocParamJEMode();
    SetDefaults(nullptr, nullptr, nullptr);
}

CdataDocParamJE::~CdataDocParamJE() = default;

CengineAccessDataDictList* CdataDocParamJE::GetSharedDictList()
{
    if (!g_availJE)
        g_availJE = std::make_unique<CengineAccessDataDictList>();
    return g_availJE.get();
}

// Each null argument stands for this object's own record. The number rule is reset in this object
// even when mode points to the caller's record.
void CdataDocParamJE::SetDefaults(void* mode, DdataDocParamDictInfo* dict, int* spell)
{
    ReadModeDefaults(nullptr, static_cast<DdataDocParamJEMode*>(mode), TRUE);
    ReadDictDefaults(dict, nullptr);
    ReadSpellDefaults(spell);
}

void CdataDocParamJE::ReadSettings(const char* source)
{
    ReadMode(source, nullptr, nullptr, TRUE);
    ReadDictSettings(source, nullptr, 0);
    ReadSpellSettings(source, nullptr);
}

void CdataDocParamJE::WriteSettings(const char* source, int flag, CengineAccessBase* engine)
{
    WriteDocSettings(this, m_pAppParam, source, flag, engine);
}

// The eleven keys read from a store, each with the given record's value as default.
static void readJEKeys(CutilSettingStore* store, DdataDocParamJEMode& t, const DdataDocParamJEMode& d)
{
    // The key names here and in WriteMode must stay the same, or a saved value is not found again
    // and the default takes its place.
    t.m_nSyugo = store->GetInt("Syugo", d.m_nSyugo);
    t.m_nShugoRyaku = store->GetInt("ShugoRyaku", d.m_nShugoRyaku);
    t.m_strSyugoStr = store->GetString("SyugoStr", d.m_strSyugoStr.str());
    t.m_nSyugoIndex = store->GetInt("SyugoIndex", d.m_nSyugoIndex);
    t.m_nSiteiru = store->GetInt("Siteiru", d.m_nSiteiru);
    t.m_nMokuteki = store->GetInt("Mokuteki", d.m_nMokuteki);
    t.m_strMokutekiStr = store->GetString("MokutekiStr", d.m_strMokutekiStr.str());
    t.m_nMokutekiIndex = store->GetInt("MokutekiIndex", d.m_nMokutekiIndex);
    t.m_nNotShort = store->GetInt("NotShort", d.m_nNotShort);
    t.m_nUnknownRoman = store->GetInt("UnknownRoman", d.m_nUnknownRoman);
    t.m_nArticle = store->GetInt("Article", d.m_nArticle);
}

void CdataDocParamJE::ReadModeDefaults(CdataDocParam* base, DdataDocParamJEMode* target, BOOL withLists)
{
    ReadTMDefaults(base);
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    // The reads in readJEKeys name no section, so it has to be chosen first. A key absent from the
    // defaults file falls back to the value of a freshly built record.
    ini->SetSection("MODE.JE");
    readJEKeys(ini, target ? *target : m_mode, DdataDocParamJEMode());
    if (withLists)
        ReadSpecListDefault();
}

void CdataDocParamJE::ReadSpecDefaults() { ReadSpecListDefault(); }

void CdataDocParamJE::ReadSpecListDefault()
{
    // Leaves exactly one element. ReadSpecList and WriteSpecList go by the list's size, so this
    // has to run before them; with an empty list they would read and write nothing.
    m_specList.clear();
    m_specList.push_back(CString(m_pAppParam->GetDefaultIni()->GetString("MODE.JE", "ETC01", kNumChoices[0])));
}

void CdataDocParamJE::ReadMode(const char* source, CdataDocParam* base, DdataDocParamJEMode* target, BOOL withLists)
{
    ReadTMSettings(source, base);
    DdataDocParamJEMode& t = target ? *target : m_mode;
    // The values held now serve as defaults, so a key absent from the store leaves its setting as
    // it was. That lets a store with only some of the keys be laid over defaults read earlier.
    const DdataDocParamJEMode current = t;
    readJEKeys(modeStore(source), t, current);
    if (withLists)
        ReadSpecList(source);
}

void CdataDocParamJE::ReadSpecLists(const char* source) { ReadSpecList(source); }

void CdataDocParamJE::ReadSpecList(const char* source)
{
    CutilSettingStore* store = modeStore(source);
    for (size_t i = 0; i < m_specList.size(); ++i) {
        CString key;
        // Keys count from 1: element 0 is stored as ETC01, the key ReadSpecListDefault also uses.
        key.Format("ETC%02d", int(i) + 1);
        m_specList[i] = store->GetString(key.str(), m_specList[i].str());
    }
}

void CdataDocParamJE::WriteMode(const char* source)
{
    // The base class writes its share first; the JE keys and the number rule follow. The values
    // come from m_mode, so a record filled through a target pointer is not saved by this.
    CdataDocParam::WriteMode(source);
    CutilSettingStore* store = modeStore(source);
    const DdataDocParamJEMode& m = m_mode;
    store->WriteInt("Syugo", m.m_nSyugo);
    store->WriteInt("ShugoRyaku", m.m_nShugoRyaku);
    store->WriteString("SyugoStr", m.m_strSyugoStr.str());
    store->WriteInt("SyugoIndex", m.m_nSyugoIndex);
    store->WriteInt("Siteiru", m.m_nSiteiru);
    store->WriteInt("Mokuteki", m.m_nMokuteki);
    store->WriteString("MokutekiStr", m.m_strMokutekiStr.str());
    store->WriteInt("MokutekiIndex", m.m_nMokutekiIndex);
    store->WriteInt("NotShort", m.m_nNotShort);
    store->WriteInt("UnknownRoman", m.m_nUnknownRoman);
    store->WriteInt("Article", m.m_nArticle);
    WriteSpecList(source);
}

void CdataDocParamJE::WriteSpecList(const char* source)
{
    CutilSettingStore* store = modeStore(source);
    for (size_t i = 0; i < m_specList.size(); ++i) {
        CString key;
        key.Format("ETC%02d", int(i) + 1);
        store->WriteString(key.str(), m_specList[i].str());
    }
}

int CdataDocParamJE::GetModeBlockSize() const
{
    // Must agree with the layout in WriteModeBlock: eight head words, two string records and three
    // closing words, which is 44 bytes plus the records.
    return 8 * 4 + StringRecordSize(m_mode.m_strSyugoStr.GetLength())
           + StringRecordSize(m_mode.m_strMokutekiStr.GetLength()) + 3 * 4;
}

// The pair file's block buffer, which the mode block is written into.
constexpr int kPairBlockBytes = 64000;

int CdataDocParamJE::WriteModeBlock(BYTE* buffer, int* length)
{
    const DdataDocParamJEMode& m = m_mode;
    *length = 0;
    // The block goes into the pair file's block buffer: two long texts (the
    // user's own subject and object) once wrote past its end. What does not fit
    // is refused, and the save with it.
    if (32 + StringRecordSize(m.m_strSyugoStr.GetLength()) + StringRecordSize(m.m_strMokutekiStr.GetLength()) + 12
        > kPairBlockBytes)
        return FALSE;
    // The order is the file format and must match the head table in ReadModeBlock. The closing -1
    // is a marker the reader insists on. m_nShugoRyaku has no word of its own; the reader derives
    // it from m_nSyugo.
    const int32_t head[8] = {m.m_nNotShort, m.m_nSyugo, m.m_nSyugoIndex, m.m_nSiteiru, m.m_nMokuteki,
                             m.m_nMokutekiIndex, m_dictInfo.m_nUseLearnDic, -1};
    for (int i = 0; i < 8; ++i)
        PutBlockWord(buffer, i, head[i]);
    int offset = 32;
    for (const CString* text : {&m.m_strSyugoStr, &m.m_strMokutekiStr}) {
        const int size = StringRecordSize(text->GetLength());
        // Zeroed first so that bytes of the record PackString does not fill hold no leftovers from
        // the buffer.
        memset(buffer + offset, 0, size_t(size));
        PackString(reinterpret_cast<DWORD*>(buffer + offset), text->GetString());
        offset += size;
    }
    // A second -1 marks the end of the strings; the two words after it are the ones the reader
    // treats as optional.
    PutBlockWord(buffer + offset, 0, -1);
    PutBlockWord(buffer + offset, 1, m.m_nUnknownRoman);
    PutBlockWord(buffer + offset, 2, m.m_nArticle);
    *length = offset + 12;
    return TRUE;
}

// Reads the layout of WriteModeBlock, with a cursor that ReadBlockWord and ReadBlockRecord
// advance. Fields are stored as they are read, so after FALSE those before the fault already hold
// the file's values.
int CdataDocParamJE::ReadModeBlock(const BYTE* block, int length, int)
{
    DdataDocParamJEMode& m = m_mode;
    int offset = 0;
    int32_t v = 0;
    int* const head[7] = {&m.m_nNotShort, &m.m_nSyugo, &m.m_nSyugoIndex, &m.m_nSiteiru, &m.m_nMokuteki,
                          &m.m_nMokutekiIndex, &m_dictInfo.m_nUseLearnDic};
    for (int i = 0; i < 7; ++i) {
        if (!ReadBlockWord(block, length, &offset, &v))
            return FALSE;
        *head[i] = v;
        // From 3 up the word also carries the omission form: 5 sets m_nShugoRyaku to 2, the "Are
        // …" form. Below 3 the earlier form is kept.
        if (i == 1 && v >= 3)
            m.m_nShugoRyaku = v - 3;
    }
    if (!ReadBlockWord(block, length, &offset, &v) || v != -1)
        return FALSE;
    if (!ReadBlockRecord(block, length, &offset, &m.m_strSyugoStr)
        || !ReadBlockRecord(block, length, &offset, &m.m_strMokutekiStr))
        return FALSE;
    if (!ReadBlockWord(block, length, &offset, &v))
        return FALSE;
    // Files of kind 9 may hold two further words before the marker.
    if (v != -1 && m_pAppParam->m_nCurFileKind == 9) {
        // Stops as soon as the marker turns up, so none, one or two extra words are accepted. If
        // the marker has not come by then, the test below rejects the block.
        for (int skip = 0; skip < 2 && v != -1; ++skip)
            if (!ReadBlockWord(block, length, &offset, &v))
                return FALSE;
    }
    if (v != -1)
        return FALSE;
    // A block may end at the marker. The two words are then absent, the present settings stay, and
    // the read still succeeds.
    if (ReadBlockWord(block, length, &offset, &v))
        m.m_nUnknownRoman = v;
    if (ReadBlockWord(block, length, &offset, &v))
        m.m_nArticle = v;
    return TRUE;
}

CString CdataDocParamJE::GetSummaryText()
{
    const DdataDocParamJEMode& m = m_mode;
    CString s = J("<主語がないとき>\r\n");
    // With m_nSyugo at 0 only the heading is printed. Every value from 3 up means omission, with
    // the form taken from m_nShugoRyaku.
    if (m.m_nSyugo == 1)
        s.AppendFormat(J("　%s -> \"%s\"\r\n").c_str(), J("主語を補う").c_str(), subjectOf(m).GetString());
    else if (m.m_nSyugo == 2)
        s.AppendFormat(J("　%s\r\n").c_str(), J("受身にする").c_str());
    else if (m.m_nSyugo >= 3)
        s.AppendFormat(J("　%s -> \"%s\"\r\n").c_str(), J("主語を省略する").c_str(), omissionOf(m).GetString());
    s += J("<目的語がないとき>\r\n");
    s.AppendFormat(J("　目的語を補う (%s) ").c_str(), m.m_nMokuteki ? "+" : "-");
    if (m.m_nMokuteki)
        s.AppendFormat(" -> \"%s\"\r\n", objectOf(m).GetString());
    else
        s += "\r\n";
    s.AppendFormat(J("<NOTの表記>\r\n　\"%s\"\r\n").c_str(), m.m_nNotShort ? "isn't/can't" : "is not/cannot");
    s.AppendFormat(J("<～しているの訳>\r\n　%s\r\n").c_str(), siteiruOf(m.m_nSiteiru).GetString());
    s.AppendFormat(J("<未知語>\r\n　%s\r\n").c_str(), J(m.m_nUnknownRoman ? "ローマ字にする" : "原文のまま").c_str());
    s.AppendFormat(J("<数の訳>\r\n　%s\r\n").c_str(), numberOf(m_specList).GetString());
    // The base class's part comes last, after all the JE settings.
    return s + CdataDocParam::GetSummaryText();
}

CString CdataDocParamJE::GetSummaryHtml()
{
    const DdataDocParamJEMode& m = m_mode;
    const char* row = "<tr>\n<td width=80>\n%s\n</td>\n<td>\n%s\n</td>\n</tr>\n";
    const auto header = [](const char* title) {
        return "<tr class=\"TABLE_HEADER\">\n<td colspan=2>\n" + J(title) + "\n</td>\n</tr>\n";
    };
    CString s = J("<div class=\"TABLE_TITLE\">翻訳</div>\n");
    // Appended rather than formatted, since the percent sign in the width would be taken for a
    // format specifier.
    s += "<table border=0 width=100% cellspacing=0>\n<tr>\n<td valign=top>\n<table border=1 width=250 cellspacing=0>\n";
    s += header("主語がないとき");
    if (m.m_nSyugo == 1)
        s.AppendFormat(row, J("主語を補う").c_str(), subjectOf(m).GetString());
    else if (m.m_nSyugo == 2)
        s.AppendFormat("<tr>\n<td colspan=2>\n%s\n</td>\n</tr>\n", J("受身にする").c_str());
    else if (m.m_nSyugo >= 3)
        s.AppendFormat(row, J("主語を省略する").c_str(), omissionOf(m).GetString());
    s += header("目的語がないとき");
    CString object;
    if (m.m_nMokuteki)
        object.Format(J("＋  \"%s\"\r\n").c_str(), objectOf(m).GetString());
    else
        object = J("－");
    s.AppendFormat(row, J("目的語を補う").c_str(), object.GetString());
    s += header("その他");
    s.AppendFormat(row, J("NOTの表記").c_str(), m.m_nNotShort ? "isn't/can't" : "is not/cannot");
    s.AppendFormat(row, J("～しているの訳").c_str(), siteiruOf(m.m_nSiteiru).GetString());
    s.AppendFormat(row, J("未知語").c_str(), J(m.m_nUnknownRoman ? "ローマ字にする" : "原文のまま").c_str());
    s.AppendFormat(row, J("数の訳").c_str(), numberOf(m_specList).GetString());
    s += "</table>\n</td>\n<td valign=top>\n<table border=1 width=220 cellspacing=0>\n";
    // The base class supplies rows for the right-hand table, which is opened just above and closed
    // just below, so its output has to fit inside a table.
    s += CdataDocParam::GetSummaryHtml();
    s += "</table>\n</td>\n</tr>\n</table>\n";
    return s;
}

BOOL CdataDocParamJE::SendTranSpec(CengineAccessBase* engine, int group, const TranSpecEntry* table, int rows)
{
    return SendTranSpecRuns(engine, group, table, rows, m_specList);
}

// Sends the number rule first and then the attributes. If the rule is refused the attributes are
// not sent, and FALSE is returned.
int CdataDocParamJE::ApplyMode(CengineAccessBase* engine)
{
    if (!engine)
        return FALSE;
    if (!SendTranSpec(engine, 0, kEtc, 1))
        return FALSE;
    const DdataDocParamJEMode& m = m_mode;
    // The user's subject is always at position 0, whichever index is chosen, so m_nSyugoIndex
    // picks the word: 0 the user's text, 2 "you".
    const CString subject = joined(m.m_strSyugoStr, kSubjects, 7);
    // The user's object is sent only if objects are supplied, index 0 is chosen and the text is
    // not empty. Otherwise position 0 stays blank: index 2 sends ",it,you,them,…" and still picks
    // "you".
    const CString objectFirst = m.m_nMokuteki && m.m_nMokutekiIndex == 0 && !m.m_strMokutekiStr.IsEmpty()
                                    ? m.m_strMokutekiStr
                                    : CString();
    const CString object = joined(objectFirst, kObjects, 8);
    CengineAccessParam param;
    // With object supply off the index goes as 0, which points at the blank first position, so an
    // index left over from earlier has no effect.
    param.SetAttributeMode(short(m.m_nArticle), m.m_nUnknownRoman, m_dictInfo.m_nUseLearnDic, m.m_nNotShort,
                           short(m.m_nSyugo), short(m.m_nSiteiru), short(m.m_nSyugoIndex), subject,
                           short(m.m_nMokuteki ? m.m_nMokutekiIndex : 0), object);
    return engine->Request(eRequestTypeSetAttributeMode, &param);
}
