// The option records' own operations and the conversions of their fields.
#include "optRecords.h"

#include "dataAppParam.h"

#include <cstdio>
#include <stdexcept>

const char* const kOptSubjects[7] = {"I", "you", "it", "he", "she", "we", "they"};
const char* const kOptObjects[8] = {"it", "you", "them", "us", "me", "him", "her", "that"};
const char* const kOptNumberWords[4] = {"auto", "legal", "digit", "spellout"};

CString FormatOptColor(COLORREF color)
{
    CString text;
    text.Format("%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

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

CoptAssignTranSetupData::CoptAssignTranSetupData() : m_lfSource(), m_lfRuby() {}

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
    if (index < 0 || index >= GetEngineCount() || other < 0 || other >= GetEngineCount())
        throw std::invalid_argument("engine index");
    const size_t a = static_cast<size_t>(index), b = static_cast<size_t>(other);
    std::swap(m_astrEngineName[a], m_astrEngineName[b]);
    std::swap(m_astrEngineSite[a], m_astrEngineSite[b]);
    std::swap(m_astrEngineKeyword[a], m_astrEngineKeyword[b]);
    std::swap(m_abyEngineEncode[a], m_abyEngineEncode[b]);
}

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
