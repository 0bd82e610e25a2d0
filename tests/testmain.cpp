// Test main shared by every test program: a Qt application (offscreen unless the
// caller chose a platform) and a private home so that no test touches the user's files.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The web engine's sandbox cannot start for root (as in containers and CI);
    // the tests load only pages they wrote themselves.
    if (!std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QTemporaryDir home;
    if (!std::getenv("QUILLON_KEEP_HOME")) {
        const QByteArray h = home.path().toUtf8();
        setenv("HOME", h.constData(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
        setenv("XDG_DOCUMENTS_DIR", (h + "/Documents").constData(), 1);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
