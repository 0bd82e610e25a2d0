// The application parameters: construction, identity, Init and Term, the
// frame map, string records and the small helpers.
#include "dataAppParam.h"

#include "dataAppParamLocal.h"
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

// Sets up the application-wide parameters and supplies helpers for fonts, style names, string
// records and work areas. The constructor fills in fixed defaults and points m_defaultIni at the
// settings file in the program folder; Init then reads the defaults group by group and stops early
// if the paths cannot be set up. Its result depends on m_strErrMsg, which it empties at the start.
// m_frameMap links child frames to document parameters it does not own. PackString and
// UnpackString share one record layout, and FormatLogFont writes the text that ParseLogFont reads.
CString Resource(UINT id, const char* fallback)
{
    // A missing resource string gives the caller's fallback, so the callers get usable text
    // without testing for null.
    const char* text = FindResourceString(id);
    return CString(text ? text : fallback);
}

COLORREF ScanColor(const std::string& text) { return ParseRgb(text.c_str()); }

CString FormatColor(COLORREF color) { return FormatRgb(color); }

void CopyFace(LOGFONT& font, const char* face)
{
    // Zeroing the whole field first guarantees a terminator, because strncpy copies at most
    // LF_FACESIZE - 1 bytes and adds none when it cuts. A null face gives an empty name.
    memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    strncpy(font.lfFaceName, face ? face : "", LF_FACESIZE - 1);
}

}  // namespace appparam

using namespace appparam;

const CString& NoStyleName()
{
    // The conversion runs once, at the first call. The reference stays valid for the life of the
    // program and serves as the marker that addUserStyles compares with.
    static const CString name = J("<スタイルなし>");
    return name;
}

DdataAppParamPrint::DdataAppParamPrint()
{
    m_strHeader = "&T||&d &m";
    m_strFooter = "||Page: &p/&P";
    // A negative height asks for the height of the characters rather than that of the whole cell.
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
    // This has to follow the assignment of m_strProgramFolder, which it reads. If the folder could
    // not be found, the path is just the file name.
    m_defaultIni.SetFileSection((m_strProgramFolder + "DefaultSettings.ini").str(), "");
}

CdataAppParam::~CdataAppParam()
{
    // The child frames own their document parameters and delete them when
    // they close; entries still here at exit are only dropped.
    m_frameMap.clear();
}

void CdataAppParam::SetProgramFolder(const char* folder)
{
    m_strProgramFolder = folder ? folder : "";
    // Both separators are accepted as an ending, so "C:\App" gains a backslash and "C:/App/" is
    // kept. An empty folder gets none, as that would turn a relative path into one from the root.
    if (!m_strProgramFolder.IsEmpty() && m_strProgramFolder[m_strProgramFolder.GetLength() - 1] != '\\'
        && m_strProgramFolder[m_strProgramFolder.GetLength() - 1] != '/')
        m_strProgramFolder += '\\';
    // The settings file is tied to the folder and must be set again with it. For the new file to
    // be used by Init, the folder has to be set beforehand.
    m_defaultIni.SetFileSection((m_strProgramFolder + "DefaultSettings.ini").str(), "");
}

void CdataAppParam::ReadDefaultSettings()
{
    TRACE_AT(4);
    CtraceApi::TraceMsg("CdataAppParam::CdataAppParam() IniFileFullPathName=%s\n",
                        (m_strProgramFolder + "DefaultSettings.ini").GetString());
    m_strProductName = Resource(625, "Quillon");
    m_strAppTitle = Resource(610, "dizudi");
    // A path given by the settings file is taken whole, and company and product are then read on
    // their own. Without one the path is put together from those two names under Software.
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
    m_nTMIniSw = m_defaultIni.GetInt("TRANSMEM", "InitSwitch", m_nTMIniSw);
    // Values outside 0 to 2 are replaced by 1 rather than by the nearest limit: both -1 and 5
    // become 1.
    if (m_nTMIniSw < 0 || m_nTMIniSw > 2)
        m_nTMIniSw = 1;
    m_strSupportPage = m_defaultIni.GetString("Product", "SupportPage", "https://www.maravel.example/support/quillon/");
}

BOOL CdataAppParam::Init()
{
    // The final result is judged by this text, so anything left from an earlier run would make a
    // good start look like a failure.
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
    // On failure nothing below runs: the working folder is not set and the registry stores are not
    // opened.
    if (!initPath())
        return FALSE;
    SetWorkDir(m_path.m_strWorkPath);
    ReadFileDefault();
    ReadWebSearchDefault(nullptr);
    ReadPrintDefault(nullptr);
    CheckPrintMargins();
    OpenRegStores();
    // Comes last, because it checks the chosen style names against the lists as the earlier steps
    // left them.
    addUserStyles();
    // A step that leaves a message makes the result FALSE, yet the steps after it have still run.
    return m_strErrMsg.IsEmpty() ? TRUE : FALSE;
}

// For both directions, gathers the titles of the style files in the user's folder and then drops a
// chosen style that neither the system list nor the user list knows.
void CdataAppParam::addUserStyles()
{
    for (int dir = 0; dir < 2; ++dir) {
        const CString folder = GetUserStylePath(dir);
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((folder + "*.ini").GetString(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // In a do-while loop continue jumps to the condition, so FindNextFileA still moves
                // on to the next file.
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                CString title(data.cFileName);
                // Only the last dot is cut at: "my.style.ini" becomes "my.style".
                const int dot = title.ReverseFind('.');
                if (dot >= 0)
                    title = title.Left(dot);
                if (title.GetLength() > 128)
                    continue;
                auto& list = m_userStyles[dir];
                // A title already in the list is left alone, so calling this again does not double
                // the entries.
                if (std::find(list.begin(), list.end(), title) == list.end())
                    list.push_back(title);
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        const CString& current = m_strStyleName[dir];
        const auto has = [&](const std::vector<CString>& v) {
            return std::find(v.begin(), v.end(), current) != v.end();
        };
        // The marker for no style is in neither list as a rule, so it is tested first and kept as
        // it is.
        if (current != NoStyleName() && !has(m_systemStyles[dir]) && !has(m_userStyles[dir]))
            m_strStyleName[dir] = NoStyleName();
    }
}

// Writes back the print settings alone; the result is TRUE whatever happens there.
BOOL CdataAppParam::Term()
{
    WritePrint(nullptr);
    return TRUE;
}

void CdataAppParam::MaximizeNewChild(CMDIChildWnd* frame)
{
    if (!m_nFirstChildMaximized && m_nMaximize && frame)
        frame->MDIMaximize();
    // Set even when nothing was maximized, so only the first child window can be affected and
    // later ones keep the size they were given.
    m_nFirstChildMaximized = 1;
}

// Any non-zero direction means the second entry, which keeps the index within the two-element
// array. The other accessors by direction follow the same rule.
CString CdataAppParam::GetStyleName(int direction) const { return m_strStyleName[direction ? 1 : 0]; }

void CdataAppParam::SetStyleName(int direction, const char* name) { m_strStyleName[direction ? 1 : 0] = name ? name : ""; }

CString CdataAppParam::GetUpdateTime(int direction) const { return m_strUpdateTime[direction ? 1 : 0]; }

void CdataAppParam::StampUpdateTime(int direction)
{
    const time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // The year in tm counts from 1900 and the month from 0, hence the two additions: a tm_mon of 0
    // is written as 01.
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
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number. An
    // empty list throws for any index.
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw std::invalid_argument("index outside the list");
    return list[static_cast<size_t>(index)];
}

CString CdataAppParam::GetSearchEngineItem(int group, int index) const
{
    // Group 0 is the name, 1 and 2 are the first and second address. An unknown group throws the
    // same exception type as a bad index, so a caller can handle both alike.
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

// TRUE means the trimmed keyword is in the history afterwards; FALSE means it was blank or the
// history is switched off.
BOOL CdataAppParam::AddKeywordHistory(const char* keyword)
{
    CString word(keyword ? keyword : "");
    word.Trim();
    if (word.IsEmpty() || !m_webSearch.m_nHistoryKeyword)
        return FALSE;
    auto& list = m_webSearch.m_keyword;
    // A known keyword keeps its place and is not moved to the front.
    if (std::find(list.begin(), list.end(), word) != list.end())
        return TRUE;
    // New words enter at the front, so the one dropped at the limit of 20 is the word added
    // longest ago.
    if (list.size() >= 20)
        list.pop_back();
    list.insert(list.begin(), word);
    return TRUE;
}

int CdataAppParam::CheckPrintMargins()
{
    // The print layer offers no default printer to measure; margins are
    // converted when printing asks for them.
    return 3;
}

// A second call for the same frame replaces its entry. The previous parameters are not deleted,
// since the map does not own them.
void CdataAppParam::SetDocParam(CWnd* frame, CdataDocParam* docParam) { m_frameMap[frame] = docParam; }

CdataDocParam* CdataAppParam::GetDocParam(CWnd* frame) const
{
    // A null frame stands for the current child frame; when there is none either, the result is
    // null.
    if (!frame)
        frame = m_pCurrentChildFrame;
    if (!frame)
        return nullptr;
    // find is used instead of operator[], which would add an empty entry for an unknown frame.
    auto it = m_frameMap.find(frame);
    return it == m_frameMap.end() ? nullptr : it->second;
}

CWnd* CdataAppParam::FindChildFrame(const CdataDocParam* docParam) const
{
    if (!docParam)
        return nullptr;
    // The map is keyed by frame, so the reverse lookup walks its entries and returns the first
    // that matches.
    for (const auto& [frame, param] : m_frameMap)
        if (param == docParam)
            return frame;
    return nullptr;
}

// Four bytes of length, then the text with its terminator rounded up to a multiple of four. Three
// characters need 4 + 4 = 8 bytes, four characters need 4 + 8 = 12.
int StringRecordSize(int textLength) { return 4 + 4 * ((textLength + 1 + 3) / 4); }

// The target must have room for StringRecordSize(length) bytes. The pointer returned is the
// record's last DWORD, not the one after it: "abc" takes two DWORDs and gives record + 1, so the
// next record starts one further on.
DWORD* PackString(DWORD* record, const char* text)
{
    const size_t len = text ? strlen(text) : 0;
    // The stored count includes the terminator, so an empty or null text gives 1. Zero is never
    // written for a text, which lets UnpackString reject it.
    const DWORD n = static_cast<DWORD>(len + 1);
    BYTE* p = reinterpret_cast<BYTE*>(record);
    // The count is written byte by byte, lowest first, so the layout does not depend on the
    // machine's byte order.
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
    p[2] = static_cast<BYTE>(n >> 16);
    p[3] = static_cast<BYTE>(n >> 24);
    // Padding after the terminator is not written: "abcd" fills 5 of its 8 text bytes and the
    // other 3 keep what the buffer held.
    memcpy(p + 4, text ? text : "", len + 1);
    return record + (StringRecordSize(static_cast<int>(len)) / 4) - 1;
}

const DWORD* UnpackString(const DWORD* record, CString& text)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(record);
    const DWORD n = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
    if (n == 0)
        return nullptr;
    // The text must end exactly where the length says.
    const char* s = reinterpret_cast<const char*>(p + 4);
    // The first zero byte must be the last of the n bytes. A text with a zero inside it, or with
    // none at all, is refused and the caller's string stays unchanged.
    if (memchr(s, 0, n) != s + n - 1)
        return nullptr;
    text = CString(s, static_cast<int>(n - 1));
    // n - 1 is the text length without the terminator, so this gives the same last-DWORD position
    // that PackString returned.
    return record + (StringRecordSize(static_cast<int>(n - 1)) / 4) - 1;
}

CString GetProgramFolder()
{
    char name[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    // GetModuleFileNameA returns the buffer size when the path was cut, so that case is treated
    // like a failure and gives an empty folder.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    char longName[MAX_PATH + 1] = {};
    const DWORD m = GetLongPathNameA(name, longName, MAX_PATH);
    // If the long form cannot be had or does not fit, the name obtained first is used.
    if (m > 0 && m < MAX_PATH)
        strcpy(name, longName);
    char drive[_MAX_PATH] = {}, dir[_MAX_PATH] = {};
    _splitpath(name, drive, dir, nullptr, nullptr);
    char folder[_MAX_PATH] = {};
    // Only drive and directory are joined, so the result ends in a separator and callers can
    // append a file name directly.
    _makepath(folder, drive, dir, nullptr, nullptr);
    return CString(folder);
}

BOOL IsMeiryoAvailable()
{
    // Every supported system is of the major version 6 or later.
    static const BOOL available = platform::fontFamilyExists(J("メイリオ").c_str()) ? TRUE : FALSE;
    return available;
}

BOOL ParseLogFont(LOGFONT* font, const char* text)
{
    if (!font || !text || !*text)
        return FALSE;
    LOGFONT lf;
    // sscanf stops at the first field it cannot read. Zeroed values make the remaining fields 0
    // instead of leaving them undefined.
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
    // Steps past ten commas to reach the face name. With fewer commas p becomes null and no face
    // is copied. In "-16,0,0,0,400,128,0,0,0,0,Face" it ends at "Face".
    for (int commas = 0; p && commas < 10; ++commas) {
        p = strchr(p, ',');
        if (p)
            ++p;
    }
    if (p) {
        // A further comma ends the name, so text added after it is ignored.
        const char* end = strchr(p, ',');
        CString face = end ? CString(p, static_cast<int>(end - p)) : CString(p);
        face.Trim();
        // A name that is too long is left out entirely, not cut, since a shortened name would
        // denote another font.
        if (face.GetLength() <= LF_FACESIZE - 1)
            CopyFace(lf, face);
    }
    *font = lf;
    return TRUE;
}

CString FormatLogFont(const LOGFONT& f)
{
    CString s;
    // The order of the fields must match the order in which ParseLogFont assigns them. The casts
    // are needed because LONG members are passed to a variable argument list that expects int for
    // %d.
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
    // Converts points to pixels at the screen's resolution: 12 points at 96 pixels per inch give
    // 12 * 96 / 72 = 16, stored as -16 for character height.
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
    // The bar's edge is inferred from which sides lie inside the area. With a 1920 by 1080 area, a
    // bar whose top is 1040 sits at the bottom and sets the bottom to 1040. A bar at the top with
    // bottom 40 also gives 1040, as just the size shrinks and the origin stays. A left bar reaches
    // down to 1080, so it falls through to the last test.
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
