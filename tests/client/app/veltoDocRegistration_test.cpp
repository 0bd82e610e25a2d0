// The desktop entry, MIME types and icons written for a user whose desktop
// does not know the workbench.
#include "veltoDocRegistration.h"

#include "testFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// Runs RegisterDocumentTypes against two empty temporary folders that stand in for the user's and
// the system's data directories. SetUp points the XDG variables at them before each test body, so
// the registration must read the environment at the time of the call. The tests pass the staged
// tree as the source and read the results back from the user folder through user(). One test
// starts with nothing registered, the other with an entry already present in one of the folders.
class DesktopTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_system.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_DATA_DIRS", m_system.path().toUtf8());
    }
    // A missing file has to read back as an empty string, because the second test compares against
    // "" to show that nothing was written.
    std::string user(const char* relative) const
    {
        return fileBytes((m_data.path() + "/" + relative).toStdString());
    }

    QTemporaryDir m_data;
    QTemporaryDir m_system;
    // The staged tree is the installed one: its "share/" holds the originals.
    const QString m_stage = QStringLiteral(QUILLON_STAGE_DIR "/");
};

TEST_F(DesktopTypes, AUserWithoutThemGetsTheEntryTheMimeTypesAndTheIcons)
{
    ASSERT_TRUE(RegisterDocumentTypes(m_stage, "/opt/my tools/bin/quillon"));
    const std::string entry = user("applications/quillon.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    // The program path contains a space, so it must stand in quotes. The newlines on both sides
    // make the match cover the whole line.
    EXPECT_NE(entry.find("\nExec=\"/opt/my tools/bin/quillon\" %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-quillon-pair-ej;application/x-quillon-pair-je;\n"),
              std::string::npos);
    const std::string mime = user("mime/packages/quillon.xml");
    for (const char* glob : {"*.edh", "*.eph", "*.emh", "*.jdh", "*.jph", "*.jmh"})
        EXPECT_NE(mime.find(std::string("<glob pattern=\"") + glob + "\"/>"), std::string::npos) << glob;
    EXPECT_NE(mime.find("<icon name=\"application-x-quillon-pair\"/>"), std::string::npos);
    EXPECT_NE(user("icons/hicolor/scalable/mimetypes/application-x-quillon-pair.svg").find("<svg"),
              std::string::npos);
    EXPECT_NE(user("icons/hicolor/scalable/apps/quillon.svg").find("<svg"), std::string::npos);
}

TEST_F(DesktopTypes, AnEntryTheUserOrTheSystemHasIsLeftAsItIs)
{
    // The first round puts the entry in the user's folder, the second in the system's.
    for (const QString& root : {m_data.path(), m_system.path()}) {
        QDir().mkpath(root + "/applications");
        QFile f(root + "/applications/quillon.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nExec=mine\n");
        f.close();
        // Finding an entry already there still counts as success.
        ASSERT_TRUE(RegisterDocumentTypes(m_stage, "/usr/bin/quillon"));
        EXPECT_EQ(user("applications/quillon.desktop"), root == m_data.path() ? "[Desktop Entry]\nExec=mine\n" : "");
        // The existing desktop entry also holds back the MIME package, in both rounds.
        EXPECT_TRUE(user("mime/packages/quillon.xml").empty());
        // Without this the user's entry would still be there in the system round and hide its
        // result.
        QFile::remove(root + "/applications/quillon.desktop");
    }
}

}  // namespace
