// A small installation (bin\DefaultSettings.ini, ej\, je\ with their stop-word
// lists) in a temporary folder, and helpers on CP932 paths for the tests of
// the application parameters.
#pragma once

#include "dataAppParam.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "utilSettingStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

class AppParamFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_os = m_tmp.path().toStdString();
        makeInstall("inst/bin");
        // My Documents of a fresh user.
        QDir().mkpath(QString::fromStdString(home() + "/Documents"));
    }

    // A program folder with the machine defaults beside it and the two
    // direction folders of its system folder.
    void makeInstall(const std::string& binRel)
    {
        const std::string bin = m_os + "/" + binRel;
        QDir().mkpath(QString::fromStdString(bin));
        const std::string system = bin.substr(0, bin.rfind('/'));
        for (const char* dir : {"ej", "je"}) {
            QDir().mkpath(QString::fromStdString(system + "/" + dir + "/data"));
            std::ofstream(system + "/" + dir + "/data/stopwords.txt") << "the\n";
        }
        QFile::remove(QString::fromStdString(bin + "/DefaultSettings.ini"));
        ASSERT_TRUE(QFile::copy(QUILLON_SOURCE_DIR "/data/bin/DefaultSettings.ini",
                                QString::fromStdString(bin + "/DefaultSettings.ini")));
        QFile::setPermissions(QString::fromStdString(bin + "/DefaultSettings.ini"),
                              QFile::ReadOwner | QFile::WriteOwner);
        m_bin = inner(bin) + "\\";
    }

    static std::string home() { return std::getenv("HOME"); }
    static std::string inner(const std::string& os) { return platform::fromOsPath(os); }
    std::string os(const std::string& rel) const { return m_os + "/" + rel; }
    std::string ini() const { return m_bin + "DefaultSettings.ini"; }
    void setDefault(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, ini().c_str());
    }

    std::unique_ptr<CdataAppParam> makeParam()
    {
        auto param = std::make_unique<CdataAppParam>();
        param->SetProgramFolder(m_bin.c_str());
        return param;
    }
    std::unique_ptr<CdataAppParam> initParam()
    {
        auto param = makeParam();
        EXPECT_TRUE(param->Init()) << param->GetErrorMessage().GetString();
        return param;
    }

    // The user's key of a section below HKCU\Software\Maravel\QuillonV2.
    static CutilRegStore userKey(const char* section)
    {
        CutilRegStore store;
        store.Open("HKEY_CURRENT_USER", "Software\\Maravel\\QuillonV2", section);
        return store;
    }
    static bool isDir(const std::string& innerPath)
    {
        const DWORD a = GetFileAttributesA(innerPath.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
        QTemporaryDir m_tmp;
    std::string m_os;
    std::string m_bin;
};
