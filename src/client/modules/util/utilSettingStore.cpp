// The settings stores: INI files through the profile functions, registry
// keys opened and closed around every call.
#include "utilSettingStore.h"

#include "utilPath.h"

#include "platform/profile.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// Keeps named settings in sections, either of an INI file or of registry keys, and checks a
// settings file against a reference file. In both stores the short call forms fill in the current
// section and end in a few worker calls, and SetSection hands back the previous section so that a
// caller can restore it. The INI store passes its file path to the profile functions each time.
// The registry store joins base path and section into a key path below its root key, and without a
// root its reads give the default and its changes give false.
constexpr DWORD kBufferSize = 32000;

// NUL-separated names up to the returned length or the first empty name.
std::vector<std::string> splitNames(const std::vector<char>& buffer, DWORD length)
{
    std::vector<std::string> names;
    // The buffer "ab", NUL, "cd", NUL with length 6 gives names at 0 and 3, and the loop ends at
    // 6.
    for (DWORD i = 0; i < length;) {
        // The name is read up to the next NUL, so the buffer must hold one at or after the given
        // length; the callers start from zero-filled buffers.
        const std::string name(&buffer[i]);
        if (name.empty())
            break;
        names.push_back(name);
        i += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

constexpr REGSAM kWriteAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// The key at `keyPath` below `root`, made when missing; null when it cannot be.
HKEY createKeyBelow(HKEY root, const std::string& keyPath)
{
    // An existing key is simply opened, and missing levels of the path are created along the way.
    // The caller must close the returned key.
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

// ---------------------------------------------------------------- INI

void CutilIniStore::SetFileSection(const std::string& filePath, const std::string& section)
{
    // Nothing is opened or tested here. The path should be a full one, since the profile functions
    // look for a bare file name in the Windows folder.
    m_strFilePath = filePath;
    m_strSection = section;
}

std::string CutilIniStore::SetSection(const std::string& section)
{
    std::string previous = m_strSection;
    m_strSection = section;
    return previous;
}

// An INI entry needs a name, so this form answers 0 without reading the file. The registry store's
// counterpart reads the key's unnamed default value.
int CutilIniStore::GetInt() { return 0; }
int CutilIniStore::GetInt(const std::string& name) { return GetInt(m_strSection, name, 0); }
int CutilIniStore::GetInt(const std::string& name, int defaultValue) { return GetInt(m_strSection, name, defaultValue); }

int CutilIniStore::GetInt(const std::string& section, const std::string& name, int defaultValue)
{
    // The default stands in only for a missing entry; a text that does not start with a number
    // gives 0. The cast brings back negative values from the unsigned result.
    return static_cast<int>(
        GetPrivateProfileIntA(section.c_str(), name.c_str(), defaultValue, m_strFilePath.c_str()));
}

std::string CutilIniStore::GetString() { return std::string(); }
std::string CutilIniStore::GetString(const std::string& name) { return GetString(m_strSection, name, std::string()); }
std::string CutilIniStore::GetString(const std::string& name, const std::string& defaultValue)
{
    return GetString(m_strSection, name, defaultValue);
}

std::string CutilIniStore::GetString(const std::string& section, const std::string& name,
                                     const std::string& defaultValue)
{
    // The size includes the terminating NUL, so a value longer than 31999 bytes comes back cut.
    std::vector<char> buffer(kBufferSize, 0);
    const DWORD n = GetPrivateProfileStringA(section.c_str(), name.c_str(), defaultValue.c_str(), buffer.data(),
                                             kBufferSize, m_strFilePath.c_str());
    // A present but empty value also gives the default.
    if (n == 0)
        return defaultValue;
    return std::string(buffer.data(), n);
}

bool CutilIniStore::WriteInt(const std::string& name, int value) { return WriteInt(m_strSection, name, value); }

bool CutilIniStore::WriteInt(const std::string& section, const std::string& name, int value)
{
    // The longest number, "-2147483648", takes 12 bytes with its NUL.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return WriteString(section, name, text);
}

bool CutilIniStore::WriteString(const std::string& name, const std::string& value)
{
    return WriteString(m_strSection, name, value);
}

bool CutilIniStore::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    // An empty value is written as an entry with nothing after the "=", not deleted, because only
    // a null pointer deletes. GetString then answers its default for that entry.
    return WritePrivateProfileStringA(section.c_str(), name.c_str(), value.c_str(), m_strFilePath.c_str()) != FALSE;
}

bool CutilIniStore::CreateSection() { return CreateSection(m_strSection); }

bool CutilIniStore::CreateSection(const std::string& section)
{
    std::vector<char> buffer(kBufferSize, 0);
    // Writing a section replaces all its entries, so a section that already has some is left alone
    // and counts as created.
    if (GetPrivateProfileSectionA(section.c_str(), buffer.data(), kBufferSize, m_strFilePath.c_str()) != 0)
        return true;
    return WritePrivateProfileSectionA(section.c_str(), "", m_strFilePath.c_str()) != FALSE;
}

bool CutilIniStore::DeleteSection() { return DeleteSection(m_strSection); }

bool CutilIniStore::DeleteSection(const std::string& section)
{
    // A null entry name makes the profile function remove the whole section with its entries.
    return WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, m_strFilePath.c_str()) != FALSE;
}

bool CutilIniStore::DeleteValue(const std::string& name) { return DeleteValue(m_strSection, name); }

bool CutilIniStore::DeleteValue(const std::string& section, const std::string& name)
{
    // A null value removes just this entry; an empty string would keep it.
    return WritePrivateProfileStringA(section.c_str(), name.c_str(), nullptr, m_strFilePath.c_str()) != FALSE;
}

std::vector<std::string> CutilIniStore::GetSectionNames()
{
    std::vector<char> buffer(kBufferSize, 0);
    const DWORD n = GetPrivateProfileSectionNamesA(buffer.data(), kBufferSize, m_strFilePath.c_str());
    return splitNames(buffer, n);
}

std::vector<std::string> CutilIniStore::GetKeyNames(const std::string& section)
{
    // An empty argument stands for the current section.
    const std::string& which = section.empty() ? m_strSection : section;
    std::vector<char> buffer(kBufferSize, 0);
    // A null entry name asks for the list of names in the section instead of a value.
    const DWORD n = GetPrivateProfileStringA(which.c_str(), nullptr, "", buffer.data(), kBufferSize,
                                             m_strFilePath.c_str());
    return splitNames(buffer, n);
}

// The file is expected in the program's own folder, as a null module stands for the program. There
// is no current section, so calls must name theirs.
CutilDefaultIni::CutilDefaultIni()
    : CutilIniStore(JoinPath(GetModuleFolder(nullptr), "DefaultSettings.ini"), std::string())
{
}

std::string CutilDefaultIni::GetRegistryPath()
{
    const std::string company = GetString("RegistryKey", "Company", "");
    const std::string product = GetString("RegistryKey", "Product", "");
    // Both parts are required because JoinPath stops at the first empty one: without a company the
    // result would be the shared key "Software" itself.
    if (company.empty() || product.empty())
        return std::string();
    return JoinPath("Software", company, product);
}

// ----------------------------------------------------------- registry

void CutilRegStore::Open(const std::string& rootName, const std::string& basePath, const std::string& section)
{
    // Cleared first, so an unknown root name leaves the store without a root instead of with the
    // one from an earlier call. Names are case-sensitive, and HKEY_USERS and HKEY_CURRENT_CONFIG
    // are known only in their long form.
    m_hRootKey = nullptr;
    m_strBasePath = basePath;
    m_strSection = section;
    m_strKeyPath = JoinPath(m_strBasePath, m_strSection);
    if (rootName == "HKCR" || rootName == "HKEY_CLASSES_ROOT")
        m_hRootKey = HKEY_CLASSES_ROOT;
    else if (rootName == "HKCU" || rootName == "HKEY_CURRENT_USER")
        m_hRootKey = HKEY_CURRENT_USER;
    else if (rootName == "HKLM" || rootName == "HKEY_LOCAL_MACHINE")
        m_hRootKey = HKEY_LOCAL_MACHINE;
    else if (rootName == "HKEY_USERS")
        m_hRootKey = HKEY_USERS;
    else if (rootName == "HKEY_CURRENT_CONFIG")
        m_hRootKey = HKEY_CURRENT_CONFIG;
}

std::string CutilRegStore::SetSection(const std::string& section)
{
    std::string previous = m_strSection;
    m_strSection = section;
    // The cached key path must follow the section, as the forms without a section argument read
    // and delete through it.
    m_strKeyPath = JoinPath(m_strBasePath, m_strSection);
    return previous;
}

int CutilRegStore::readInt(const std::string& keyPath, const std::string& name, int defaultValue)
{
    if (!m_hRootKey)
        return defaultValue;
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_hRootKey, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return defaultValue;
    // From here on a failure just leaves the default in place, so all ways out pass the one
    // RegCloseKey.
    int result = defaultValue;
    DWORD type = REG_NONE, size = 0;
    // The first query fetches only type and size, so that nothing but a four-byte number is read
    // into value. A number stored as text is not converted and gives the default.
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_DWORD &&
        size == sizeof(DWORD)) {
        DWORD value = 0;
        // Type and size are tested again because another program may change the value between the
        // two queries.
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof(DWORD))
            result = static_cast<int>(value);
    }
    RegCloseKey(key);
    return result;
}

std::string CutilRegStore::readString(const std::string& keyPath, const std::string& name,
                                      const std::string& defaultValue)
{
    if (!m_hRootKey)
        return defaultValue;
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_hRootKey, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return defaultValue;
    std::string result = defaultValue;
    DWORD type = REG_NONE, size = 0;
    // Only REG_SZ is accepted; other types, REG_EXPAND_SZ among them, give the default.
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::vector<char> buffer(size, 0);
        // If the value has grown since its size was asked, this query fails and the default stays.
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            // Up to the first NUL or the end of the data.
            const size_t n = std::min<size_t>(size, buffer.size());
            // Stored text need not end in a NUL, so the scan is bounded by the data as well. A
            // present but empty value gives an empty text here, whereas the INI store gives the
            // default.
            size_t len = 0;
            while (len < n && buffer[len])
                ++len;
            result.assign(buffer.data(), len);
        }
    }
    RegCloseKey(key);
    return result;
}

// The key is created when missing, so a value can be written without calling CreateSection first.
// For REG_SZ the size must count the terminating NUL.
bool CutilRegStore::writeValue(const std::string& keyPath, const std::string& name, DWORD type, const BYTE* data,
                               DWORD size)
{
    if (!m_hRootKey)
        return false;
    HKEY key = createKeyBelow(m_hRootKey, keyPath);
    if (!key)
        return false;
    const bool ok = RegSetValueExA(key, name.c_str(), 0, type, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool CutilRegStore::createKey(const std::string& keyPath)
{
    if (!m_hRootKey)
        return false;
    HKEY key = createKeyBelow(m_hRootKey, keyPath);
    if (!key)
        return false;
    RegCloseKey(key);
    return true;
}

bool CutilRegStore::deleteKey(const std::string& keyPath)
{
    if (!m_hRootKey)
        return false;
    // RegDeleteKey refuses a key that still has subkeys, so nested sections must be deleted from
    // the innermost outwards.
    return RegDeleteKeyA(m_hRootKey, keyPath.c_str()) == ERROR_SUCCESS;
}

bool CutilRegStore::deleteValue(const std::string& keyPath, const std::string& name)
{
    if (!m_hRootKey)
        return false;
    HKEY key = nullptr;
    // The key is opened, not created, so deleting from a missing section gives false and leaves no
    // empty key behind.
    if (RegOpenKeyExA(m_hRootKey, keyPath.c_str(), 0, kWriteAccess, &key) != ERROR_SUCCESS)
        return false;
    const bool ok = RegDeleteValueA(key, name.c_str()) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// An empty value name addresses the key's default value.
int CutilRegStore::GetInt() { return readInt(m_strKeyPath, std::string(), 0); }
int CutilRegStore::GetInt(const std::string& name) { return readInt(m_strKeyPath, name, 0); }
int CutilRegStore::GetInt(const std::string& name, int defaultValue) { return readInt(m_strKeyPath, name, defaultValue); }
int CutilRegStore::GetInt(const std::string& section, const std::string& name, int defaultValue)
{
    // An empty section addresses the base key itself, since JoinPath then returns the base path
    // unchanged.
    return readInt(JoinPath(m_strBasePath, section), name, defaultValue);
}

std::string CutilRegStore::GetString() { return readString(m_strKeyPath, std::string(), std::string()); }
std::string CutilRegStore::GetString(const std::string& name) { return readString(m_strKeyPath, name, std::string()); }
std::string CutilRegStore::GetString(const std::string& name, const std::string& defaultValue)
{
    return readString(m_strKeyPath, name, defaultValue);
}
std::string CutilRegStore::GetString(const std::string& section, const std::string& name,
                                     const std::string& defaultValue)
{
    return readString(JoinPath(m_strBasePath, section), name, defaultValue);
}

bool CutilRegStore::WriteInt(const std::string& name, int value) { return WriteInt(m_strSection, name, value); }

bool CutilRegStore::WriteInt(const std::string& section, const std::string& name, int value)
{
    // The 32-bit two's-complement form of the value.
    const DWORD dword = static_cast<DWORD>(value);
    return writeValue(JoinPath(m_strBasePath, section), name, REG_DWORD, reinterpret_cast<const BYTE*>(&dword),
                      sizeof dword);
}

bool CutilRegStore::WriteString(const std::string& name, const std::string& value)
{
    return WriteString(m_strSection, name, value);
}

bool CutilRegStore::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    // The stored size counts the terminating NUL: "ab" takes 3 bytes.
    return writeValue(JoinPath(m_strBasePath, section), name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
}

bool CutilRegStore::CreateSection() { return createKey(m_strKeyPath); }
bool CutilRegStore::CreateSection(const std::string& section) { return createKey(JoinPath(m_strBasePath, section)); }
bool CutilRegStore::DeleteSection() { return deleteKey(m_strKeyPath); }
bool CutilRegStore::DeleteSection(const std::string& section) { return deleteKey(JoinPath(m_strBasePath, section)); }
bool CutilRegStore::DeleteValue(const std::string& name) { return deleteValue(m_strKeyPath, name); }
bool CutilRegStore::DeleteValue(const std::string& section, const std::string& name)
{
    return deleteValue(JoinPath(m_strBasePath, section), name);
}
namespace {

bool isNumber(const std::string& text)
{
    // A minus is skipped only when something follows it, so "-5" is a number while "-", "+5" and
    // an empty text are not. The size of the number is not limited.
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A numbered key ("EngineName07") stands for all of its numbers.
std::string keyFamily(const std::string& key)
{
    // "EngineName07" gives "EngineName", a key without final digits gives itself, and "007" gives
    // an empty text.
    size_t end = key.size();
    while (end > 0 && key[end - 1] >= '0' && key[end - 1] <= '9')
        --end;
    return key.substr(0, end);
}

std::string lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for the negative values that
    // bytes above 0x7F can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

// Tests form, not content: the sections must fit the reference, each key must have a counterpart
// there, and a value must be a number where the reference has one. Keys that the file lacks are no
// reason to refuse it.
bool UtilSettingsFileMatches(const std::string& file, const std::string& reference, bool everySection)
{
    CutilIniStore given(file, "");
    CutilIniStore ref(reference, "");
    // The names are lowered because profile functions ignore case, and std::includes below relies
    // on the sets' sorted order.
    std::set<std::string> refSections, givenSections;
    for (const std::string& s : ref.GetSectionNames())
        refSections.insert(lower(s));
    for (const std::string& s : given.GetSectionNames())
        givenSections.insert(lower(s));
    // With reference sections a and b, a file holding only a passes unless everySection is set. A
    // file with sections unknown to the reference fails either way, and one without sections fails
    // when everySection is off.
    if (everySection ? refSections != givenSections
                     : givenSections.empty()
                           || !std::includes(refSections.begin(), refSections.end(), givenSections.begin(),
                                             givenSections.end()))
        return false;
    for (const std::string& section : ref.GetSectionNames()) {
        const std::vector<std::string> refKeys = ref.GetKeyNames(section);
        // A reference section that the file lacks yields no keys here and is passed over.
        for (const std::string& key : given.GetKeyNames(section)) {
            const std::string* match = nullptr;
            // The same name is tried first, so that a numbered key is judged by its own reference
            // value when there is one.
            for (const std::string& candidate : refKeys)
                if (lower(candidate) == lower(key)) {
                    match = &candidate;
                    break;
                }
            // Otherwise any key of the same family will do: "EngineName12" is matched by
            // "EngineName07". The key itself must end in digits and have a name before them, so
            // neither "EngineName" nor "12" gets this second chance.
            if (!match)
                for (const std::string& candidate : refKeys)
                    if (!keyFamily(key).empty() && keyFamily(key) != key &&
                        lower(keyFamily(candidate)) == lower(keyFamily(key))) {
                        match = &candidate;
                        break;
                    }
            if (!match)
                return false;
            const std::string refValue = ref.GetString(section, *match, "");
            // An empty value in the file fails where the reference has a number; where the
            // reference value is not a number, any value is accepted.
            if (isNumber(refValue) && !isNumber(given.GetString(section, key, "")))
                return false;
        }
    }
    return true;
}

