// Start and exit settings: DefaultSettings.ini, then the user's registry key.
#include "veltoAppSettings.h"

#include "utilPath.h"
#include "utilSettingStore.h"

#include <cstdio>
#include <cstdlib>

// Settings are filled in layers: the ini file with built-in fallbacks first, then the registry,
// whose key is made from the company and product names just read from the ini. Init() therefore
// has to run before WriteFrameSettings(), which writes under that same key. The backup interval is
// held twice, as the run's value and as the stored one, and only the stored one is written back.
// The window placement travels as ten comma-separated numbers, written and read in the same order.
BOOL CveltoAppSettings::Init(CString& errorText)
{
    std::string module = GetModuleFolder(nullptr);
    if (module.empty()) {
        errorText = "GetModuleFileName";
        return FALSE;
    }
    // The program lives in "<system>\bin\".
    const std::string bin = "bin\\";
    m_strSystemPath = module;
    // "C:\Q\bin\" becomes "C:\Q\", so the common path is "C:\Q\common\"; a folder with another
    // ending is kept whole.
    if (m_strSystemPath.size() >= bin.size() &&
        m_strSystemPath.compare(m_strSystemPath.size() - bin.size(), bin.size(), bin) == 0)
        m_strSystemPath.erase(m_strSystemPath.size() - bin.size());
    m_strCommonPath = m_strSystemPath + "common\\";

    CutilDefaultIni ini;
    m_strCompany = ini.GetString("RegistryKey", "Company", "Maravel");
    m_strProduct = ini.GetString("RegistryKey", "Product", "QuillonV2");
    m_nSplash = ini.GetInt("FRAME", "Splash", 1);
    m_nTimeOut = ini.GetInt("ENGINE", "TimeOut", 60000);
    m_nRetryTime = ini.GetInt("ENGINE", "RetryTime", 500);
    m_nForcedStart = ini.GetInt("ENGINE", "ForcedStart", 0);
    m_strTrmDllPath = ini.GetString("TRANSMEM", "DLLPATH", "");
    m_nTrmInitSwitch = ini.GetInt("TRANSMEM", "InitSwitch", 0);
    m_nStoredBackupInterval = ini.GetInt("FILE", "BackupInterval", 10);

    CutilRegStore reg;
    reg.Open("HKEY_CURRENT_USER", SectionKey(std::string()), "FILE");
    // The ini value serves as the fallback: with 10 there, a registry value of 5 wins, and no
    // registry value leaves 10.
    m_nStoredBackupInterval = reg.GetInt("FILE", "BackupInterval", m_nStoredBackupInterval);
    m_nBackupInterval = m_nStoredBackupInterval;
    const std::string placement = reg.GetString("FRAME", "Placement", "");
    m_bPlacementRead = ParsePlacement(placement, m_Placement);

    const char* home = std::getenv("HOME");
    m_strUserPath = JoinPath(home ? home : "/tmp", m_strCompany, m_strProduct) + "\\";
    return TRUE;
}

void CveltoAppSettings::WriteFrameSettings()
{
    CutilRegStore reg;
    reg.Open("HKEY_CURRENT_USER", SectionKey(std::string()), "FRAME");
    reg.WriteString("FRAME", "Placement", FormatPlacement(m_Placement));
    reg.WriteInt("FRAME", "Splash", m_nSplash);
    // The run may have switched automatic backups off; the user's value stays.
    reg.WriteInt("FILE", "BackupInterval", m_nStoredBackupInterval);
}

std::string CveltoAppSettings::SectionKey(const std::string& section) const
{
    std::string key = "Software\\" + m_strCompany + "\\" + m_strProduct;
    // An empty section yields the product key itself, with no trailing backslash.
    if (!section.empty())
        key += "\\" + section;
    return key;
}

std::string CveltoAppSettings::FormatPlacement(const WINDOWPLACEMENT& wp)
{
    // The longest text fits: two numbers of 10 digits, eight of 11 characters with sign, nine
    // commas and the terminator make 118 bytes.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd,
                  static_cast<int>(wp.ptMinPosition.x), static_cast<int>(wp.ptMinPosition.y),
                  static_cast<int>(wp.ptMaxPosition.x), static_cast<int>(wp.ptMaxPosition.y),
                  static_cast<int>(wp.rcNormalPosition.left), static_cast<int>(wp.rcNormalPosition.top),
                  static_cast<int>(wp.rcNormalPosition.right), static_cast<int>(wp.rcNormalPosition.bottom));
    return buf;
}

BOOL CveltoAppSettings::ParsePlacement(const std::string& text, WINDOWPLACEMENT& wp)
{
    unsigned flags = 0, show = 0;
    int v[8] = {};
    // Parsing goes into locals, so an empty or short text, say nine numbers, returns FALSE and
    // leaves wp as it was.
    if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &v[0], &v[1], &v[2], &v[3],
                    &v[4], &v[5], &v[6], &v[7]) != 10)
        return FALSE;
    wp.flags = flags;
    wp.showCmd = show;
    wp.ptMinPosition = {v[0], v[1]};
    wp.ptMaxPosition = {v[2], v[3]};
    wp.rcNormalPosition = {v[4], v[5], v[6], v[7]};
    return TRUE;
}
