// The settings-store family: one interface over INI files (the profile
// functions) and registry keys, on standard strings in CP932.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

class CutilSettingStore {
public:
    CutilSettingStore() {}

    // Returns the previous section.
    virtual std::string SetSection(const std::string& section) = 0;
    // The key's unnamed value (registry) or 0 (INI).
    virtual int GetInt() = 0;
    virtual int GetInt(const std::string& name) = 0;
    virtual int GetInt(const std::string& name, int defaultValue) = 0;
    virtual int GetInt(const std::string& section, const std::string& name, int defaultValue) = 0;
    virtual std::string GetString() = 0;
    virtual std::string GetString(const std::string& name) = 0;
    virtual std::string GetString(const std::string& name, const std::string& defaultValue) = 0;
    virtual std::string GetString(const std::string& section, const std::string& name,
                                  const std::string& defaultValue) = 0;
    virtual bool WriteInt(const std::string& name, int value) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& name, int value) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
    virtual bool CreateSection() = 0;
    virtual bool CreateSection(const std::string& section) = 0;
    virtual bool DeleteSection() = 0;
    virtual bool DeleteSection(const std::string& section) = 0;
    virtual bool DeleteValue(const std::string& name) = 0;
    virtual bool DeleteValue(const std::string& section, const std::string& name) = 0;
    virtual ~CutilSettingStore() {}
};

class CutilIniStore : public CutilSettingStore {
public:
    CutilIniStore() {}
    CutilIniStore(const std::string& filePath, const std::string& section)
        : m_strFilePath(filePath), m_strSection(section) {}

    void SetFileSection(const std::string& filePath, const std::string& section);

    std::string SetSection(const std::string& section) override;
    int GetInt() override;
    int GetInt(const std::string& name) override;
    int GetInt(const std::string& name, int defaultValue) override;
    int GetInt(const std::string& section, const std::string& name, int defaultValue) override;
    std::string GetString() override;
    std::string GetString(const std::string& name) override;
    std::string GetString(const std::string& name, const std::string& defaultValue) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& defaultValue) override;
    bool WriteInt(const std::string& name, int value) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    bool CreateSection() override;
    bool CreateSection(const std::string& section) override;
    bool DeleteSection() override;
    bool DeleteSection(const std::string& section) override;
    bool DeleteValue(const std::string& name) override;
    bool DeleteValue(const std::string& section, const std::string& name) override;
    ~CutilIniStore() override {}

    // Section names in file order.
    virtual std::vector<std::string> GetSectionNames();
    // Key names of the section in file order; empty: the current section.
    virtual std::vector<std::string> GetKeyNames(const std::string& section);

protected:
    std::string m_strFilePath;
    std::string m_strSection;
};

// Whether a settings file holds only sections and keys the application
// writes, with numbers where it writes numbers, and every section it writes:
// anything else is a damaged or foreign file. `reference` is a file the
// application has just written. Without everySection a file may leave
// sections out (a style file written before a section was added) but must
// hold one at least.
bool UtilSettingsFileMatches(const std::string& file, const std::string& reference, bool everySection = true);

// The machine defaults: "DefaultSettings.ini" in the program folder.
class CutilDefaultIni : public CutilIniStore {
public:
    CutilDefaultIni();
    // "Software\<Company>\<Product>" from section "RegistryKey"; empty when
    // either name is missing.
    std::string GetRegistryPath();
};

class CutilRegStore : public CutilSettingStore {
public:
    CutilRegStore() {}

    // Root by its exact name ("HKCU", "HKEY_CURRENT_USER", ...); any other
    // name leaves the store without a root.
    void Open(const std::string& rootName, const std::string& basePath, const std::string& section);

    std::string SetSection(const std::string& section) override;
    int GetInt() override;
    int GetInt(const std::string& name) override;
    int GetInt(const std::string& name, int defaultValue) override;
    int GetInt(const std::string& section, const std::string& name, int defaultValue) override;
    std::string GetString() override;
    std::string GetString(const std::string& name) override;
    std::string GetString(const std::string& name, const std::string& defaultValue) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& defaultValue) override;
    bool WriteInt(const std::string& name, int value) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    bool CreateSection() override;
    bool CreateSection(const std::string& section) override;
    bool DeleteSection() override;
    bool DeleteSection(const std::string& section) override;
    bool DeleteValue(const std::string& name) override;
    bool DeleteValue(const std::string& section, const std::string& name) override;
    ~CutilRegStore() override {}

protected:
    int readInt(const std::string& keyPath, const std::string& name, int defaultValue);
    std::string readString(const std::string& keyPath, const std::string& name, const std::string& defaultValue);
    bool writeValue(const std::string& keyPath, const std::string& name, DWORD type, const BYTE* data, DWORD size);
    bool createKey(const std::string& keyPath);
    bool deleteKey(const std::string& keyPath);
    bool deleteValue(const std::string& keyPath, const std::string& name);

    HKEY m_hRootKey = nullptr;
    std::string m_strBasePath;
    std::string m_strSection;
    std::string m_strKeyPath;
};
