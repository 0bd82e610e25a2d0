// The option records' own operations and the conversions of their fields.
#include "optRecords.h"

#include "dataAppParam.h"
#include "platform/literal.h"

#include <cstdio>
#include <stdexcept>

// Implements the value side of the option records: colour and font helpers, the web engine list,
// mappings between stored keys and choice indexes, and the dictionary list. A web engine is spread
// over four parallel lists, so adding, removing and moving one changes all four at the same
// position. Dictionaries live in one owned list, and two further lists refer to them by position,
// which is why removing an entry also renumbers those lists. Both CopyFrom methods clear their
// target before reading the source, so the source must be a different object.
const char* const kOptSubjects[7] = {"I", "you", "it", "he", "she", "we", "they"};
const char* const kOptObjects[8] = {"it", "you", "them", "us", "me", "him", "her", "that"};
const char* const kOptNumberWords[4] = {"auto", "legal", "digit", "spellout"};

// Writes red, green, blue in decimal, the form ParseOptColor reads back: RGB(255, 128, 0) becomes
// "255,128,0".
CString FormatOptColor(COLORREF color)
{
    CString text;
    text.Format("%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

// Null text, or text that doesn't start with three comma-separated numbers, gives 0, which is
// black. RGB keeps only the low byte of each number, so 300 is taken as 44.
COLORREF ParseOptColor(const char* text)
{
    int r = 0, g = 0, b = 0;
    if (!text || std::sscanf(text, "%d,%d,%d", &r, &g, &b) != 3)
        return 0;
    return RGB(r, g, b);
}

LOGFONT OptSystemFont()
{
    LOGFONT font;
    MakeLogFont("System", &font, 10);
    return font;
}

CoptFontData::CoptFontData() : m_lfJapanese(OptSystemFont()), m_lfEuropean(OptSystemFont()) {}

// The empty initialisers zero both LOGFONTs, which as plain structs would otherwise hold
// indeterminate values.
CoptAssignTranSetupData::CoptAssignTranSetupData() : m_lfSource(), m_lfRuby() {}

// Leaves m_nEngineMax at 0, so AddEngine refuses every engine until a limit is set again. The two
// m_astrStyleName lists are not reset here; CopyFrom overwrites them.
void CoptWebData::Clear()
{
    m_nEngineIndex = -1;
    m_nEngineMax = 0;
    m_astrEngineName.clear();
    m_astrEngineSite.clear();
    m_astrEngineKeyword.clear();
    m_abyEngineEncode.clear();
    m_bHistoryWebPage = 1;
    m_bHistoryKeyword = 1;
    m_nCharSize = -1;
    m_strStyleEJ.Empty();
    m_strStyleJE.Empty();
    m_bFixedWindow = 1;
}

void CoptWebData::CopyFrom(const CoptWebData& source)
{
    Clear();
    m_nEngineIndex = source.m_nEngineIndex;
    m_nEngineMax = source.m_nEngineMax;
    m_astrEngineName = source.m_astrEngineName;
    m_astrEngineSite = source.m_astrEngineSite;
    m_astrEngineKeyword = source.m_astrEngineKeyword;
    m_abyEngineEncode = source.m_abyEngineEncode;
    m_bHistoryWebPage = source.m_bHistoryWebPage;
    m_bHistoryKeyword = source.m_bHistoryKeyword;
    m_nCharSize = source.m_nCharSize;
    m_strStyleEJ = source.m_strStyleEJ;
    m_strStyleJE = source.m_strStyleJE;
    m_astrStyleName[0] = source.m_astrStyleName[0];
    m_astrStyleName[1] = source.m_astrStyleName[1];
    m_bFixedWindow = source.m_bFixedWindow;
}

// Returns FALSE with nothing changed once the list has reached m_nEngineMax. Otherwise the index
// is clamped to the list: with three engines, -1 inserts at 0 and 9 appends at 3. Null strings are
// stored as empty. m_nEngineIndex is not shifted, so the caller keeps the selection in step.
BOOL CoptWebData::AddEngine(int index, const char* title, const char* site, const char* keyword, BYTE encode)
{
    const int count = GetEngineCount();
    if (count >= m_nEngineMax)
        return FALSE;
    const size_t at = static_cast<size_t>(index < 0 ? 0 : index > count ? count : index);
    m_astrEngineName.insert(m_astrEngineName.begin() + at, CString(title ? title : ""));
    m_astrEngineSite.insert(m_astrEngineSite.begin() + at, CString(site ? site : ""));
    m_astrEngineKeyword.insert(m_astrEngineKeyword.begin() + at, CString(keyword ? keyword : ""));
    m_abyEngineEncode.insert(m_abyEngineEncode.begin() + at, encode);
    return TRUE;
}

// Throws before touching any list when the index is out of range, so the four lists keep equal
// lengths. As with AddEngine, m_nEngineIndex stays as it was.
void CoptWebData::RemoveEngine(int index)
{
    if (index < 0 || index >= GetEngineCount())
        throw std::invalid_argument("engine index");
    const size_t at = static_cast<size_t>(index);
    m_astrEngineName.erase(m_astrEngineName.begin() + at);
    m_astrEngineSite.erase(m_astrEngineSite.begin() + at);
    m_astrEngineKeyword.erase(m_astrEngineKeyword.begin() + at);
    m_abyEngineEncode.erase(m_abyEngineEncode.begin() + at);
}

// The engine's name can't be changed here; only its site, keyword and encoding are replaced.
void CoptWebData::ModifyEngine(int index, const char* site, const char* keyword, BYTE encode)
{
    if (index < 0 || index >= GetEngineCount())
        throw std::invalid_argument("engine index");
    const size_t at = static_cast<size_t>(index);
    m_astrEngineSite[at] = site ? site : "";
    m_astrEngineKeyword[at] = keyword ? keyword : "";
    m_abyEngineEncode[at] = encode;
}

void CoptWebData::MoveEngine(int index, BOOL up)
{
    const int other = up ? index - 1 : index + 1;
    // Both positions must exist, so moving the first engine up or the last one down throws instead
    // of being ignored.
    if (index < 0 || index >= GetEngineCount() || other < 0 || other >= GetEngineCount())
        throw std::invalid_argument("engine index");
    const size_t a = static_cast<size_t>(index), b = static_cast<size_t>(other);
    std::swap(m_astrEngineName[a], m_astrEngineName[b]);
    std::swap(m_astrEngineSite[a], m_astrEngineSite[b]);
    std::swap(m_astrEngineKeyword[a], m_astrEngineKeyword[b]);
    std::swap(m_abyEngineEncode[a], m_abyEngineEncode[b]);
}

// The list argument picks names (0), sites (1) or keywords (2). The comparison is exact, including
// case; another list number or null text gives FALSE.
BOOL CoptWebData::HasEntry(int list, const char* text) const
{
    const std::vector<CString>* lists[3] = {&m_astrEngineName, &m_astrEngineSite, &m_astrEngineKeyword};
    if (list < 0 || list > 2 || !text)
        return FALSE;
    for (const CString& entry : *lists[list])
        if (entry == text)
            return TRUE;
    return FALSE;
}

// Folds two stored keys into a main choice and a sub-choice. For syugo 1 or 2 the sub-choice comes
// from ryaku; for 3 to 6 it comes from syugo itself and ryaku is ignored, so syugo 5 gives subject
// 2, sub-choice 2. Any other syugo gives 0 and 0.
void OptSubjectFromKeys(int syugo, int ryaku, int* subject, int* subjectSub)
{
    if (syugo == 1 || syugo == 2) {
        *subject = syugo - 1;
        *subjectSub = ryaku >= 0 && ryaku <= 3 ? ryaku : 0;
    } else if (syugo >= 3 && syugo <= 6) {
        *subject = 2;
        *subjectSub = syugo - 3;
    } else {
        *subject = 0;
        *subjectSub = 0;
    }
}

// Reverses OptSubjectFromKeys: subject 2 with sub-choice 2 gives syugo 5. The sub-choice is also
// written to ryaku for every subject, and an out-of-range one counts as 0.
void OptSubjectToKeys(int subject, int subjectSub, int* syugo, int* ryaku)
{
    const bool subInRange = subjectSub >= 0 && subjectSub <= 3;
    if (subject == 0 || subject == 1)
        *syugo = subject + 1;
    else if (subject == 2)
        *syugo = subInRange ? subjectSub + 3 : 3;
    else
        *syugo = 1;
    *ryaku = subInRange ? subjectSub : 0;
}

// Keys run from 1 to 3 and choices from 0 to 2; an unknown key falls back to the first choice, as
// OptAspectToKey falls back to key 1.
int OptAspectFromKey(int siteiru)
{
    return siteiru >= 1 && siteiru <= 3 ? siteiru - 1 : 0;
}

int OptAspectToKey(int aspect)
{
    return aspect >= 0 && aspect <= 2 ? aspect + 1 : 1;
}

int OptSpellCheckValue(int value)
{
    return value == 0 || value == 1 ? value : 0;
}

int OptSyntaxLevelValue(int value)
{
    return value >= 0 && value <= 2 ? value : 0;
}

// ---- Dictionaries

void CoptDictParam::Clear()
{
    *this = CoptDictParam();
}

void CoptDictParam::GetKindName(CString* out, BOOL bracketed) const
{
    if (!out)
        return;
    const char* label = "種類不明";
    switch (m_nKind) {
    case OPTDICT_BASIC: label = "基本語"; break;
    case OPTDICT_USER_WRITE: label = "ユーザー(書込)"; break;
    case OPTDICT_USER_READ: label = "ユーザー(読込)"; break;
    case OPTDICT_FIELD: label = "専門語"; break;
    case OPTDICT_OLD_USER: label = "旧ユーザー"; break;
    case OPTDICT_SHARED_USER: label = "ユーザー(共有)"; break;
    default: break;
    }
    *out = J(label).c_str();
    if (bracketed)
        *out = CString(J("【").c_str()) + *out + J("】").c_str();
}

// Drops only the entries. The positions in m_anAvailable and m_anActive then refer to nothing, so
// Clear empties those lists as well.
void CoptDictData::RemoveAllParams()
{
    m_params.clear();
}

void CoptDictData::Clear()
{
    RemoveAllParams();
    m_anAvailable.clear();
    m_anActive.clear();
    m_bUseLearning = 0;
    m_bLearningReadOnly = 0;
    m_strLearningPath.Empty();
}

void CoptDictData::CopyFrom(const CoptDictData& source)
{
    Clear();
    for (const auto& p : source.m_params) {
        if (!p) {
            // An empty slot is copied as an empty slot, because skipping it would shift the later
            // entries away from the positions held in the index lists.
            m_params.emplace_back();
            continue;
        }
        CoptDictParam* copy = AddParam(p->m_nKind, p->m_strName, p->m_strPath, p->m_bUsed, p->m_crColor, p->m_nID,
                                       p->m_bYougo);
        // AddParam has no argument for m_nKeyID, so it is carried over separately.
        copy->m_nKeyID = p->m_nKeyID;
    }
    m_anAvailable = source.m_anAvailable;
    m_anActive = source.m_anActive;
    m_bUseLearning = source.m_bUseLearning;
    m_bLearningReadOnly = source.m_bLearningReadOnly;
    m_strLearningPath = source.m_strLearningPath;
}

// After the copy, the entry whose path matches defaultUserDict, ignoring case, becomes the
// writable user dictionary, and any other writable one is demoted to read-only. With a null or
// empty path, every writable entry is demoted. Colours go back to 0.
void CoptDictData::CopyForReset(const CoptDictData& source, const char* defaultUserDict)
{
    CopyFrom(source);
    const CString writable(defaultUserDict ? defaultUserDict : "");
    for (auto& p : m_params) {
        if (!p)
            continue;
        if (!writable.IsEmpty() && p->m_strPath.CompareNoCase(writable) == 0)
            p->m_nKind = OPTDICT_USER_WRITE;
        else if (p->m_nKind == OPTDICT_USER_WRITE)
            p->m_nKind = OPTDICT_USER_READ;
        p->m_crColor = 0;
    }
}

// Ignores case and skips empty slots. A null path is searched for as an empty one; -1 means not
// found.
int CoptDictData::FindPath(const char* path) const
{
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i] && m_params[i]->m_strPath.CompareNoCase(path ? path : "") == 0)
            return int(i);
    return -1;
}

void CoptDictData::RemoveParamAt(int position)
{
    if (position < 0 || size_t(position) >= m_params.size())
        return;
    m_params.erase(m_params.begin() + position);
    // The index lists must follow the shift: removing position 1 turns {0, 1, 3} into {0, 2}.
    for (std::vector<int>* list : {&m_anAvailable, &m_anActive}) {
        std::vector<int> kept;
        for (int index : *list)
            if (index != position)
                kept.push_back(index > position ? index - 1 : index);
        *list = kept;
    }
}

// Brings the list to the same set of paths as other, while entries already present keep their own
// settings. New entries arrive unused and are listed as available, with a writable user dictionary
// demoted to read-only.
void CoptDictData::Merge(const CoptDictData& other, const char* defaultUserDict)
{
    for (const auto& p : other.m_params) {
        if (!p || FindPath(p->m_strPath) >= 0)
            continue;
        CoptDictParam* copy = AddParam(p->m_nKind == OPTDICT_USER_WRITE ? OPTDICT_USER_READ : p->m_nKind,
                                       p->m_strName, p->m_strPath, 0, p->m_crColor, p->m_nID, p->m_bYougo);
        copy->m_nKeyID = p->m_nID;
        m_anAvailable.push_back(int(m_params.size()) - 1);
    }
    const CString kept(defaultUserDict ? defaultUserDict : "");
    // Runs from the end because RemoveParamAt shifts the entries behind the removed one. An entry
    // survives if other has its path or if it is the default user dictionary.
    for (int i = int(m_params.size()) - 1; i >= 0; --i) {
        const CoptDictParam* p = m_params[size_t(i)].get();
        if (!p)
            continue;
        if ((!kept.IsEmpty() && p->m_strPath.CompareNoCase(kept) == 0) || other.FindPath(p->m_strPath) >= 0)
            continue;
        RemoveParamAt(i);
    }
}

// Appends an entry without entering its position in either index list; that is left to the caller,
// as Merge does. The list owns the entry, and the returned pointer is valid until that entry is
// removed.
CoptDictParam* CoptDictData::AddParam(int kind, const char* name, const char* path, BOOL used, COLORREF color, int id,
                                      BOOL yougo)
{
    auto param = std::make_unique<CoptDictParam>();
    param->m_nKind = kind;
    param->m_strName = name ? name : "";
    param->m_strPath = path ? path : "";
    param->m_bUsed = used;
    param->m_crColor = color;
    param->m_nID = id;
    param->m_bYougo = yougo;
    m_params.push_back(std::move(param));
    return m_params.back().get();
}
