// The clipboard calls on the desktop clipboard: CP932 text in, Unicode text
// out for other programs, private formats as MIME types, block ownership.
#include "platform/clipboard.h"
#include "platform/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drives the Win32 clipboard calls and looks at the outcome from the other side too, through
// QClipboard, as another program would see it. A write runs open, empty, set, close, and is
// checked after the close. The blocks copy the terminating zero as well, because the text is read
// back as a C string; a block that was set belongs to the clipboard and is not freed by the test.
HGLOBAL textBlock(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    std::memcpy(GlobalLock(h), bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(h);
    return h;
}

TEST(Clipboard, TextIsUnicodeForOtherProgramsAndCp932Inside)
{
    const std::string sjis = platform::utf8ToCp932("訳文\r\n二行目");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // one owner at a time
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL h = textBlock(sjis);
    ASSERT_EQ(SetClipboardData(CF_TEXT, h), h);
    // GlobalFree returns null on success and the handle on failure, so getting h back means the
    // block was not freed.
    EXPECT_EQ(GlobalFree(h), h);  // the clipboard owns it now
    ASSERT_TRUE(CloseClipboard());

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("訳文\n二行目"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, nullptr);
    // The CR is gone here too: the text comes back with the line ends the desktop clipboard holds.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(got))), platform::utf8ToCp932("訳文\n二行目"));
    CloseClipboard();
}

TEST(Clipboard, RegisteredFormatsArePrivateMimeTypes)
{
    const UINT id = RegisterClipboardFormatA("TestFlag");
    EXPECT_GE(id, 0xC000u);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterClipboardFormatA("testflag"), id);
    EXPECT_NE(RegisterClipboardFormatA("Other"), id);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, textBlock("x"));
    HGLOBAL flag = GlobalAlloc(GMEM_MOVEABLE, 2);
    *static_cast<short*>(GlobalLock(flag)) = 2;
    ASSERT_NE(SetClipboardData(id, flag), nullptr);
    CloseClipboard();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(platform::clipboardMimeType(id))));
    // The short 2 in memory order, low byte first.
    EXPECT_EQ(data->data(QString::fromLatin1(platform::clipboardMimeType(id))), QByteArray("\x02\x00", 2));

    // Another program's text carries no private format.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(IsClipboardFormatAvailable(id));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(id), nullptr);
    CloseClipboard();
    // The clipboard is closed at this point, so nothing may be set.
    EXPECT_EQ(SetClipboardData(CF_TEXT, textBlock("closed")), nullptr);
}

}  // namespace
