// The application parameters: construction, identity, Init and Term, the
// frame map, string records and the small helpers.
#include "dataAppParam.h"
#include "platform/byteorder.h"
#include "platform/print.h"

#include "dataAppParamLocal.h"
#include "dataDocParam.h"
#include "dataNPane.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "utilDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace appparam {

// Keeps the extension: "C:\dict\a.dic" gives "a.dic". A path without a backslash comes back whole,
// and one that ends in a backslash gives an empty string.
CString fileTitleOfPath(const CString& path)
{
    const int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// The fallback is used only when the string table has no such id; a resource that exists but is
// empty is returned as it is.
CString Resource(UINT id, const char* fallback)
{
    const char* text = FindResourceString(id);
    return CString(text ? text : fallback);
}

COLORREF ScanColor(const std::string& text) { return ParseRgb(text.c_str()); }

CString FormatColor(COLORREF color) { return FormatRgb(color); }

void CopyFace(LOGFONT& font, const char* face)
{
    // The field is cleared first because strncpy writes no terminator when the name fills its
    // limit. Copying at most LF_FACESIZE - 1 bytes then leaves the last byte zero, so a longer
    // name is cut but still terminated.
    memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    strncpy(font.lfFaceName, face ? face : "", LF_FACESIZE - 1);
}

}  // namespace appparam

using namespace appparam;

const CString& NoStyleName()
{
    // Built once, at the first call, and kept for the rest of the run, so callers may hold the
    // reference.
    static const CString name = J("<スタイルなし>");
    return name;
}

DdataAppParamPrint::DdataAppParamPrint()
{
    m_strHeader = "&T||&d &m";
    m_strFooter = "||Page: &p/&P";
    m_lfFont.lfHeight = -16;
    m_lfFont.lfWeight = 400;
    m_lfFont.lfCharSet = 128;
    CopyFace(m_lfFont, J("ＭＳ ゴシック").c_str());
    m_strDateFormat[0] = "yyyy/MM/dd";
    m_strDateFormat[1] = J("ggyy'年'M'月'd'日'");
    m_strDateFormat[2] = "HH:mm";
    m_strDateFormat[3] = J("tth'時'm'分'");
}

CdataAppParam::CdataAppParam()
{
    m_strStyleName[0] = NoStyleName();
    m_strStyleName[1] = NoStyleName();
    m_strTmDllPath = ".\\rira400.dll";
    m_strHelpPath = "common\\help\\velto.chm";
    m_strVadIvaduzuDll = ".\\VadIvaduzu.dll";
    m_strProgramFolder = GetProgramFolder();
    // Needs the program folder assigned just above. SetProgramFolder repeats this step whenever
    // the folder changes.
    m_defaultIni.SetFileSection((m_strProgramFolder + "DefaultSettings.ini").str(), "");
    m_styleList.SetAppParam(this);
}

CdataAppParam::~CdataAppParam()
{
    m_styleList.DeleteAll();
    // The map owns the parameters of windows still registered here. A CdataDocParam that was
    // deleted elsewhere and left in the map would be deleted twice.
    for (auto& [frame, param] : m_frameMap)
        delete param;
    m_frameMap.clear();
}

void CdataAppParam::SetProgramFolder(const char* folder)
{
    m_strProgramFolder = folder ? folder : "";
    // The rest of the class appends file names directly to this folder, so a missing separator is
    // added and an existing one, of either kind, is kept. A null or empty folder stays empty,
    // which makes the settings file's path a relative one.
    if (!m_strProgramFolder.IsEmpty() && m_strProgramFolder[m_strProgramFolder.GetLength() - 1] != '\\'
        && m_strProgramFolder[m_strProgramFolder.GetLength() - 1] != '/')
        m_strProgramFolder += '\\';
    m_defaultIni.SetFileSection((m_strProgramFolder + "DefaultSettings.ini").str(), "");
}

void CdataAppParam::ReadDefaultSettings()
{
    CtraceApi::TraceMsg("CdataAppParam::CdataAppParam() IniFileFullPathName=%s\n",
                        (m_strProgramFolder + "DefaultSettings.ini").GetString());
    m_strProductName = Resource(625, "Quillon");
    m_strAppTitle = Resource(610, "dizudi");
    // A registry path from the settings file is taken unchanged, and company and product are then
    // read beside it. Without one, the path is put together from the two resource names as
    // Software\company\product, so all three values agree.
    const std::string path = m_defaultIni.GetRegistryPath();
    if (path.empty()) {
        m_strCompany = Resource(621, "Maravel");
        m_strProductReg = Resource(626, "QuillonV2");
        m_strRegistryPath.Format("Software\\%s\\%s", m_strCompany.GetString(), m_strProductReg.GetString());
    } else {
        m_strRegistryPath = path;
        m_strCompany = m_defaultIni.GetString("RegistryKey", "Company", Resource(621, "Maravel").str());
        m_strProductReg = m_defaultIni.GetString("RegistryKey", "Product", Resource(626, "QuillonV2").str());
    }
    m_strProductKind = Resource(627, "Quillon");
    // The current value is passed as the default. Anything outside 0 to 2 then becomes 1; a stored
    // 5, for example, ends as 1.
    m_nTMIniSw = m_defaultIni.GetInt("TRANSMEM", "InitSwitch", m_nTMIniSw);
    if (m_nTMIniSw < 0 || m_nTMIniSw > 2)
        m_nTMIniSw = 1;
    m_strSupportPage = m_defaultIni.GetString("Product", "SupportPage", "https://www.maravel.example/support/quillon/");
}

BOOL CdataAppParam::Init()
{
    m_strErrMsg.Empty();
    ReadDefaultSettings();
    // The product's pair-file extensions (".edh", ".jdh") are fixed by the file
    // kinds; there is only one product row.
    ReadEngineDefault();
    ReadFrameDefault();
    ReadFontDefault(nullptr);
    ReadEditorDefault(nullptr);
    ReadTransRubiDefault();
    ReadTextRenderingDefault();
    ReadSharedFilesEnvDefault();
    ReadSetupDefault();
    // Without the folders nothing below can run: the registry stores stay unopened and the style
    // list unfilled, so the object must not be used as initialised after FALSE.
    if (!initPath())
        return FALSE;
    SetWorkDir(m_path.m_strWorkPath);
    ReadFileDefault();
    ReadWebSearchDefault(nullptr);
    ReadPrintDefault(nullptr);
    // Works from the margins in m_print at this moment. Code that changes them later has to call
    // it again before the device-unit fields match.
    CheckPrintMargins();
    OpenRegStores();
    addUserStyles();
    // Getting this far is not enough for success: a message left in m_strErrMsg by any step since
    // it was emptied at the top also gives FALSE.
    return m_strErrMsg.IsEmpty() ? TRUE : FALSE;
}

void CdataAppParam::addUserStyles()
{
    // The list has to be filled before the lookup. A chosen style that is no longer in it, for its
    // own direction, falls back to the no-style name, so the selection does not point at a missing
    // style.
    m_styleList.Fill();
    for (int dir = 0; dir < 2; ++dir)
        if (!m_styleList.Find(m_strStyleName[dir], dir, STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER))
            m_strStyleName[dir] = NoStyleName();
}

std::vector<CString> CdataAppParam::GetSystemStyles(int direction) const
{
    std::vector<CString> names;
    for (const auto& style : m_styleList.Items())
        if (style->m_nDirection == (direction ? 1 : 0) && style->m_nKind == STYLEKIND_SYSTEM)
            names.push_back(style->GetName());
    return names;
}

BOOL CdataAppParam::Term()
{
    WritePrint(nullptr);
    return TRUE;
}

void CdataAppParam::MaximizeNewChild(CMDIChildWnd* frame)
{
    if (!m_nFirstChildMaximized && m_nMaximize && frame)
        frame->MDIMaximize();
    m_nFirstChildMaximized = 1;
}

// Any nonzero direction selects entry 1. That includes -1, which the frame walks further down take
// as "both directions", so do not pass that value here.
CString CdataAppParam::GetStyleName(int direction) const { return m_strStyleName[direction ? 1 : 0]; }

void CdataAppParam::SetStyleName(int direction, const char* name) { m_strStyleName[direction ? 1 : 0] = name ? name : ""; }

CString CdataAppParam::GetUpdateTime(int direction) const { return m_strUpdateTime[direction ? 1 : 0]; }

void CdataAppParam::StampUpdateTime(int direction)
{
    const time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The fixed-width fields,
    // as in 2024/03/05 09:07:01, make the texts sort in time order.
    m_strUpdateTime[direction ? 1 : 0].Format("%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                                              t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

CString CdataAppParam::GetWebStyle(int kind) const { return kind ? m_webSearch.m_strStyleJE : m_webSearch.m_strStyleEJ; }

void CdataAppParam::SetWebStyle(int kind, const char* name)
{
    (kind ? m_webSearch.m_strStyleJE : m_webSearch.m_strStyleEJ) = name ? name : "";
}

static CString itemOf(const std::vector<CString>& list, int index)
{
    // The negative test comes first and the size is compared as an int, so -1 is not turned into a
    // huge unsigned index. With an empty list every index throws.
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw std::invalid_argument("index outside the list");
    return list[static_cast<size_t>(index)];
}

CString CdataAppParam::GetSearchEngineItem(int group, int index) const
{
    // The group picks one of three separate lists, and the index is checked against that list's
    // own length. An index valid for the names is therefore valid for the addresses only while the
    // lists are kept equally long.
    switch (group) {
    case 0: return itemOf(m_webSearch.m_engineName, index);
    case 1: return itemOf(m_webSearch.m_engineUrl1, index);
    case 2: return itemOf(m_webSearch.m_engineUrl2, index);
    }
    throw std::invalid_argument("unknown group");
}

CString CdataAppParam::GetWebHistoryItem(int group, int index) const
{
    switch (group) {
    case 0: return itemOf(m_webSearch.m_webPageName, index);
    case 1: return itemOf(m_webSearch.m_webPageUrl, index);
    case 2: return itemOf(m_webSearch.m_keyword, index);
    }
    throw std::invalid_argument("unknown group");
}

void CdataAppParam::LoadEightBitConv()
{
    m_nEightBitConv = m_defaultIni.GetInt("FILE", "EightBitConv", m_nEightBitConv);
}

BOOL CdataAppParam::AddKeywordHistory(const char* keyword)
{
    CString word(keyword ? keyword : "");
    // Trimming comes before the tests, so a keyword of blanks only is refused and the same word
    // with outer blanks counts as a duplicate.
    word.Trim();
    if (word.IsEmpty() || !m_webSearch.m_nHistoryKeyword)
        return FALSE;
    auto& list = m_webSearch.m_keyword;
    // A keyword already in the list keeps its place; it is not moved to the front. TRUE therefore
    // means that the word is in the history, not that the list changed.
    if (std::find(list.begin(), list.end(), word) != list.end())
        return TRUE;
    // The oldest entry goes before the new one comes in, so the list does not grow past 20 here.
    if (list.size() >= 20)
        list.pop_back();
    list.insert(list.begin(), word);
    return TRUE;
}

// Returns 0 when the margins fit, 1 when left and right take too much, 2 when top and bottom do,
// and 3 when there is no page to measure. The device-unit fields are written only for 0; otherwise
// they keep their earlier values.
int CdataAppParam::CheckPrintMargins()
{
    // The application's printer is the desktop's default one, or a PDF page
    // where there is none; only a printer that cannot print is "none".
    int dpiX = 0, dpiY = 0, widthMm = 0, heightMm = 0;
    if (!platform::printerPage(dpiX, dpiY, widthMm, heightMm))
        return 3;
    DdataAppParamPrint& p = m_print;
    // Left and right together must stay below 70 % of the page width. On a page 210 mm wide the
    // limit is 147, so 73 + 73 passes and 80 + 67 is refused.
    if (p.m_nMarginLeft + p.m_nMarginRight >= widthMm * 7 / 10)
        return 1;
    if (p.m_nMarginTop + p.m_nMarginBottom >= heightMm * 7 / 10)
        return 2;
    // Millimetres to device dots: dpi / 25.4 is written as dpi * 10 / 254 to stay in integers, and
    // MulDiv rounds to the nearest. A 10 mm margin at 600 dpi gives 10 * 6000 / 254, which is 236.
    p.m_nDevLeft = MulDiv(p.m_nMarginLeft, dpiX * 10, 254);
    p.m_nDevRight = MulDiv(p.m_nMarginRight, dpiX * 10, 254);
    p.m_nDevTop = MulDiv(p.m_nMarginTop, dpiY * 10, 254);
    p.m_nDevBottom = MulDiv(p.m_nMarginBottom, dpiY * 10, 254);
    p.m_nDevHeaderSpace = MulDiv(p.m_nHeaderSpace, dpiX * 10, 254);
    p.m_nDevFooterSpace = MulDiv(p.m_nFooterSpace, dpiX * 10, 254);
    return 0;
}

// From here on the map owns docParam: RemoveDocParam and the destructor delete it, so it must come
// from new and the caller must not delete it.
void CdataAppParam::SetDocParam(CWnd* frame, CdataDocParam* docParam) { m_frameMap[frame] = docParam; }

CdataDocParam* CdataAppParam::GetDocParam(CWnd* frame) const
{
    // A null frame stands for the current child window. The result is null when there is no
    // current window or the frame is not registered, so callers have to test it.
    if (!frame)
        frame = m_pCurrentChildFrame;
    if (!frame)
        return nullptr;
    auto it = m_frameMap.find(frame);
    return it == m_frameMap.end() ? nullptr : it->second;
}

CWnd* CdataAppParam::FindChildFrame(const CdataDocParam* docParam) const
{
    // Refused up front because an entry may hold a null parameter pointer, which a null argument
    // would otherwise match.
    if (!docParam)
        return nullptr;
    for (const auto& [frame, param] : m_frameMap)
        if (param == docParam)
            return frame;
    return nullptr;
}

// Four bytes of length, then the text and its NUL rounded up to whole words. Length 3 gives 4 + 4
// * (7 / 4) = 8; length 4 gives 4 + 4 * (8 / 4) = 12; an empty text still takes 8.
int StringRecordSize(int textLength) { return 4 + 4 * ((textLength + 1 + 3) / 4); }

DWORD* PackString(DWORD* record, const char* text)
{
    const size_t len = text ? strlen(text) : 0;
    const DWORD n = static_cast<DWORD>(len + 1);
    BYTE* p = reinterpret_cast<BYTE*>(record);
    // The length is stored in little-endian order whatever the machine, and UnpackString reads it
    // the same way.
    platform::putLe32(p, n);
    memcpy(p + 4, text ? text : "", len + 1);
    // Points at the last word of this record, not past it, so the next record starts one word
    // further on. For "abc" the size is 8 and the result is record + 1.
    return record + (StringRecordSize(static_cast<int>(len)) / 4) - 1;
}

const DWORD* UnpackString(const DWORD* record, CString& text)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(record);
    const DWORD n = platform::getLe32(p);
    if (n == 0)
        return nullptr;
    // The text must end exactly where the length says.
    const char* s = reinterpret_cast<const char*>(p + 4);
    // The first NUL must be the last of the n bytes. With n = 4, "abc" passes, while "ab" followed
    // by two NULs fails because its text ends a byte too early. On failure the caller's text is
    // left untouched.
    if (memchr(s, 0, n) != s + n - 1)
        return nullptr;
    text = CString(s, static_cast<int>(n - 1));
    return record + (StringRecordSize(static_cast<int>(n - 1)) / 4) - 1;
}

CString GetProgramFolder()
{
    char name[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    // GetModuleFileNameA returns the buffer size when it had to cut the path, so a full count is
    // treated as a failure and not as a usable name.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    char longName[MAX_PATH + 1] = {};
    const DWORD m = GetLongPathNameA(name, longName, MAX_PATH);
    // The long form replaces the name only if it was obtained and fits. GetLongPathNameA returns
    // the needed size when the buffer is too small, and the name from the first call is then kept.
    if (m > 0 && m < MAX_PATH)
        strcpy(name, longName);
    char drive[_MAX_PATH] = {}, dir[_MAX_PATH] = {};
    _splitpath(name, drive, dir, nullptr, nullptr);
    char folder[_MAX_PATH] = {};
    _makepath(folder, drive, dir, nullptr, nullptr);
    return CString(folder);
}

BOOL IsMeiryoAvailable()
{
    // Every supported system is of the major version 6 or later.
    static const BOOL available = platform::fontFamilyExists(J("メイリオ").c_str()) ? TRUE : FALSE;
    return available;
}

// Reads the form FormatLogFont writes: ten numbers, then the face name.
// "-13,0,0,0,400,0,0,0,0,0,Arial" gives height -13, weight 400 and face Arial. Numbers missing
// from the text count as 0 and still give TRUE. Null or empty text gives FALSE and leaves the
// caller's font alone.
BOOL ParseLogFont(LOGFONT* font, const char* text)
{
    if (!font || !text || !*text)
        return FALSE;
    LOGFONT lf;
    int v[10] = {};
    sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
           &v[9]);
    lf.lfHeight = v[0];
    lf.lfWidth = v[1];
    lf.lfEscapement = v[2];
    lf.lfOrientation = v[3];
    lf.lfWeight = v[4];
    lf.lfCharSet = static_cast<BYTE>(v[5]);
    lf.lfOutPrecision = static_cast<BYTE>(v[6]);
    lf.lfClipPrecision = static_cast<BYTE>(v[7]);
    lf.lfQuality = static_cast<BYTE>(v[8]);
    lf.lfPitchAndFamily = static_cast<BYTE>(v[9]);
    const char* p = text;
    // Steps past ten commas, one after each number, to reach the face name. With fewer commas p
    // becomes null and no name is taken.
    for (int commas = 0; p && commas < 10; ++commas) {
        p = strchr(p, ',');
        if (p)
            ++p;
    }
    if (p) {
        // The name ends at the next comma, if there is one, so a face name that contains a comma
        // does not survive a round trip through FormatLogFont.
        const char* end = strchr(p, ',');
        CString face = end ? CString(p, static_cast<int>(end - p)) : CString(p);
        face.Trim();
        if (face.GetLength() <= LF_FACESIZE - 1)
            CopyFace(lf, face);
    }
    *font = lf;
    return TRUE;
}

CString FormatLogFont(const LOGFONT& f)
{
    CString s;
    // The order of the fields must stay the same as in ParseLogFont, which goes by position alone.
    s.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s", static_cast<int>(f.lfHeight), static_cast<int>(f.lfWidth),
             static_cast<int>(f.lfEscapement), static_cast<int>(f.lfOrientation), static_cast<int>(f.lfWeight),
             f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily, f.lfFaceName);
    return s;
}

BOOL MakeLogFont(const char* face, LOGFONT* font, int points)
{
    if (!font)
        return FALSE;
    // Creating a font from the record gives the record back unchanged here,
    // so the record as built is the result.
    LOGFONT lf;
    // Points become pixels at the screen's resolution, 72 points to the inch: 10 points at 96 dpi
    // give 13. The minus sign makes Windows take the value as character height and not as cell
    // height.
    lf.lfHeight = -MulDiv(points, platform::screenLogPixelsY(), 72);
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    CopyFace(lf, face);
    *font = lf;
    return TRUE;
}

RECT TrimWorkArea(RECT work, const RECT* bar)
{
    if (!bar)
        return work;
    // The edge is deduced from the bar's position, bottom first, then right, top and left. In a
    // 1920 x 1080 area, a bar with top 1040 sets the bottom to 1040. One at the top with bottom 40
    // fails the first two tests and also gives 1040, as 1080 - 40. The area's own left and top
    // never move.
    if (bar->top > 0 && bar->top < work.bottom)
        work.bottom = bar->top;
    else if (bar->left > 0 && bar->left < work.right)
        work.right = bar->left;
    else if (bar->bottom < work.bottom)
        work.bottom = work.bottom - bar->bottom;
    else if (bar->right < work.right)
        work.right = work.right - bar->right;
    return work;
}

void CdataAppParam::RemoveDocParam(CWnd* frame)
{
    auto it = m_frameMap.find(frame);
    if (it == m_frameMap.end())
        return;
    CdataDocParam* param = it->second;
    // Taken out of the map before the delete, so a lookup made while the parameters are being
    // destroyed does not find them.
    m_frameMap.erase(it);
    delete param;
}

int CdataAppParam::CountVisibleFrames(int direction) const
{
    int n = 0;
    // Asks for the state on screen, so a hidden frame is left out here although CountChildFrames
    // may count it. A negative direction counts both kinds.
    for (const auto& [frame, param] : m_frameMap)
        if (frame && param && frame->IsWindowVisible() && (direction < 0 || param->GetKind() == direction))
            ++n;
    return n;
}

int CdataAppParam::CountChildFrames(int direction) const
{
    // Only document windows register parameters; the visible style bit is
    // the one the frame was created with, not the window's state on screen.
    int n = 0;
    for (const auto& [frame, param] : m_frameMap)
        if (frame && param && (frame->GetStyle() & WS_VISIBLE) && (direction < 0 || param->GetKind() == direction))
            ++n;
    return n;
}

BOOL CdataAppParam::CanOpenDocument(int direction) const
{
    // A negative limit, the default, means no limit. The limit applies to each direction
    // separately: with 2, a third window of the same direction is refused while one of the other
    // may still open.
    return m_nMultiBootMax < 0 || CountChildFrames(direction) < m_nMultiBootMax;
}

void CdataAppParam::CloseUserDictAll(int direction)
{
    // Without a server for each window only the current document is handled, and the direction is
    // ignored.
    if (!m_bMultiServer) {
        if (CdataDocParam* param = GetDocParam(nullptr))
            param->CloseUserDict();
        return;
    }
    for (const auto& [frame, param] : m_frameMap)
        if (param && (direction < 0 || param->GetKind() == direction))
            param->CloseUserDict();
}

void CdataAppParam::ReopenUserDictAll(int direction, int)
{
    const auto reopen = [](CdataDocParam* param) {
        // A document without a frame, or whose frame has no engine, is passed over.
        CengineAccessBase* engine = param->GetFrame() ? param->GetFrame()->GetEngineAccess() : nullptr;
        if (engine)
            param->ApplyDictToEngine(engine, 1, 1, DICTREPORT_ALL);
    };
    if (!m_bMultiServer) {
        if (CdataDocParam* param = GetDocParam(nullptr))
            reopen(param);
        return;
    }
    for (const auto& [frame, param] : m_frameMap)
        if (param && (direction < 0 || param->GetKind() == direction))
            reopen(param);
}

void CdataAppParam::RefreshDictAll()
{
    // The dictionaries are closed before the lists change and reopened only after every document
    // has its new list, so the engine is not given a list that is half rebuilt.
    CloseUserDictAll(-1);
    for (const auto& [frame, param] : m_frameMap) {
        if (!param)
            continue;
        param->m_dictInfo.m_dictList.Clear();
        param->setDefaultDict(param->GetDictSection(TRUE), nullptr, nullptr);
        param->ReadDictSettings(nullptr, nullptr, 0);
    }
    ReopenUserDictAll(-1, -1);
}

void CdataAppParam::UpdateSharedDictNames(int direction)
{
    // The shared-file manager knows no downloaded shared dictionary until
    // sharing is set up, so no name changes; the walk is the one it will use.
    if (direction < -1 || direction > 1)
        return;
    for (const auto& [frame, param] : m_frameMap) {
        if (!param || (direction >= 0 && param->GetKind() != direction) || !param->m_dictInfo.m_pAvailList)
            continue;
        CengineAccessDataDictList* list = param->m_dictInfo.m_pAvailList;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString network;
            if (CdataDocParam::Services()->FindSharedDictPath(param->GetKind(), list->GetAt(i)->GetPathName(),
                                                              &network))
                list->GetAt(i)->SetDictName(fileTitleOfPath(network));
        }
    }
}

void CdataAppParam::takeDisplaySettings(CdataNPane* pane)
{
    // Makes no update bracket of its own; both callers open one around it, which lets
    // ApplyPaneSettings combine it with the editor settings.
    pane->TakeDisplaySettings(*this);
    CdataDocParam::Services()->TakeTmDisplay(m_font.m_lfJapanese, m_font.m_lfEuropean,
                                             pane->IsEnglishSource() ? 0 : 1);
}

BOOL CdataAppParam::ApplyDisplaySettings(CdataNPane* pane)
{
    if (!pane)
        return FALSE;
    pane->BeginUpdate();
    takeDisplaySettings(pane);
    pane->EndUpdate();
    return TRUE;
}

// Each update bracket ends in a full repaint of both panes: taking the two
// groups in one bracket paints once. A document's open takes them for each
// file a batch reads, and the repaint in between was some 3.5 % of the
// workbench's time in a batch of 100 small files.
BOOL CdataAppParam::ApplyPaneSettings(CdataNPane* pane)
{
    if (!pane)
        return FALSE;
    pane->BeginUpdate();
    takeDisplaySettings(pane);
    pane->TakeEditorSettings(*this);
    pane->EndUpdate();
    return TRUE;
}

BOOL CdataAppParam::ApplyEditorSettings(CdataNPane* pane)
{
    if (!pane)
        return FALSE;
    pane->BeginUpdate();
    pane->TakeEditorSettings(*this);
    pane->EndUpdate();
    return TRUE;
}
