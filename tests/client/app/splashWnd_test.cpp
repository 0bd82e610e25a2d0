// The splash window: a missing bitmap shows nothing, a bitmap is centred.
#include "splashWnd.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Create() succeeds without a picture; it is the failed load that must leave the window hidden and
// its size at 0 by 0.
TEST(Splash, MissingBitmapLeavesTheWindowUnshown)
{
    CsplashWnd splash;
    ASSERT_TRUE(splash.Create(nullptr, nullptr, 0, SPLASH_BLEND | SPLASH_SHADOW | SPLASH_CENTER));
    EXPECT_FALSE(splash.LoadBitmap("no-such-Splash.bmp", -1, -1, -1));
    EXPECT_FALSE(splash.IsWindowVisible());
    EXPECT_EQ(splash.width(), 0);
    EXPECT_EQ(splash.height(), 0);
}

TEST(Splash, BitmapIsCentredOnTheScreenAndShown)
{
    const QString file = QDir::homePath() + "/Splash.bmp";
    // Small, and with unequal sides, so that swapped width and height would show.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file, "BMP"));

    CsplashWnd splash;
    ASSERT_TRUE(splash.Create(nullptr, nullptr, 0, SPLASH_CENTER));
    ASSERT_TRUE(splash.LoadBitmap(file.toUtf8().constData(), -1, -1, -1));
    EXPECT_EQ(splash.width(), 40);
    EXPECT_EQ(splash.height(), 20);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen 800 by 600 the expected corner is (380, 290): half of 800 - 40 and half of 600 -
    // 20.
    EXPECT_EQ(splash.position().x, (screen.width() - 40) / 2);
    EXPECT_EQ(splash.position().y, (screen.height() - 20) / 2);
    splash.Show();
    EXPECT_TRUE(splash.IsWindowVisible());
    splash.Hide();
    // Hide() does more than make the window invisible: its handle is gone afterwards.
    EXPECT_EQ(splash.GetSafeHwnd(), nullptr);
}

}  // namespace
