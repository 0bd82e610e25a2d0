// File streams with exceptions: messages and classes, open modes, lines in
// pieces, close failures.
#include "client/modules/util/utilFileIO.h"
#include "platform/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the stdio-based file classes and their exceptions against real files in a temporary
// folder. The fixture prepares and inspects files through QFile, so the streams under test are
// never judged by their own reading or writing. Paths go to the classes as CP932 text with
// backslashes, while QFile gets the same names in Unicode. Each test gets a new fixture and with
// it a new folder, so file names may repeat between tests. A stream has to be closed, or go out of
// scope, before its file is read back, because stdio buffers the written text.
class UtilFileIOTest : public testing::Test {
protected:
    // A CP932 path in the temporary folder, with backslashes.
    std::string path(const std::string& name) const
    {
        // Convert first, replace afterwards: no CP932 trail byte has the value of "/", so the
        // bytewise loop cannot hit half of a kanji.
        std::string folder = platform::utf8ToCp932(m_dir.path().toStdString());
        for (char& ch : folder)
            if (ch == '/')
                ch = '\\';
        // The name is appended as it stands, so it must already be CP932; that lets a test pass
        // raw bytes such as 0x83 0x5C.
        return folder + "\\" + name;
    }
    // Only the separator before the name is a "/". A backslash inside the name is not translated
    // here, so plain file names are expected.
    QString osPath(const std::string& name) const { return m_dir.path() + "/" + platform::fromCp932(name); }
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        QFile f(osPath(name));
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on
        // without its input file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    std::string readFile(const std::string& name) const
    {
        QFile f(osPath(name));
        // The marker tells a missing file from an empty one, which gives "".
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(UtilFileIOTest, ExceptionMessagesAndClasses)
{
    const tessel::FileReadOpenError readError("a\\b.txt");
    const tessel::FileWriteOpenError writeError("c.txt");
    const tessel::FileIOError ioError("seek", "d.txt");
    const tessel::Exception plain("plain text");
    EXPECT_STREQ(readError.what(), "file read-open error (a\\b.txt)");
    EXPECT_STREQ(writeError.what(), "file write-open error (c.txt)");
    EXPECT_STREQ(ioError.what(), "seek (d.txt)");
    EXPECT_STREQ(plain.what(), "plain text");
    EXPECT_EQ(readError.getFileName(), "a\\b.txt");

    // Thrown by value and caught through the bases, as the callers do.
    try {
        throw writeError;
    } catch (const tessel::FileOpenError& e) {
        // This binding compiles only while FileOpenError derives publicly from FileIOError.
        const tessel::FileIOError& base = e;
        EXPECT_EQ(base.getFileName(), "c.txt");
        EXPECT_STREQ(e.what(), "file write-open error (c.txt)");
    }
    try {
        // Handlers are tried in order, so the open-error handler stands first: it would catch
        // ioError if a plain FileIOError ever counted as an open error.
        throw ioError;
    } catch (const tessel::FileOpenError&) {
        ADD_FAILURE() << "a close error is not an open error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "seek (d.txt)");
    }
}

TEST_F(UtilFileIOTest, MissingInputThrowsReadOpenErrorWithPath)
{
    const std::string missing = path("missing.txt");
    try {
        tessel::FileInput in(missing);
        FAIL() << "no exception";
    } catch (const tessel::FileReadOpenError& e) {
        // The message carries the path exactly as it was passed in, backslashes included.
        EXPECT_EQ(std::string(e.what()), "file read-open error (" + missing + ")");
        EXPECT_EQ(e.getFileName(), missing);
    }
}

TEST_F(UtilFileIOTest, OutputInMissingFolderThrowsWriteOpenError)
{
    const std::string target = path("no-folder\\out.txt");
    EXPECT_THROW(tessel::FileOutput out(target), tessel::FileWriteOpenError);
}

TEST_F(UtilFileIOTest, OpenFlagsChooseTheMode)
{
    // An existing file starts as "abcd" and gets "XY" written. Truncating leaves "XY", appending
    // gives "abcdXY", and updating writes from offset 0 and keeps the tail: "XYcd". The combined
    // flags show the precedence: append before update before write.
    const struct {
        const char* name;
        int flags;
        bool exists;
        int result;
        std::string after;
    } cases[] = {
        {"write truncates", tessel::FILEIO_WRITE, true, 0, "XY"},
        {"append", tessel::FILEIO_APPEND, true, 0, "abcdXY"},
        {"update overwrites in place", tessel::FILEIO_UPDATE, true, 0, "XYcd"},
        {"update creates a missing file", tessel::FILEIO_UPDATE, false, 0, "XY"},
        {"update wins over write", tessel::FILEIO_UPDATE | tessel::FILEIO_WRITE, true, 0, "XYcd"},
        {"append wins over update", tessel::FILEIO_APPEND | tessel::FILEIO_UPDATE, true, 0, "abcdXY"},
        {"write creates", tessel::FILEIO_WRITE, false, 0, "XY"},
        {"read of a missing file fails", 0, false, -1, "<missing>"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own file; otherwise a case with exists = false would
        // find the file of the case before it.
        const std::string name = "f" + std::to_string(n++) + ".txt";
        if (c.exists)
            writeFile(name, "abcd");
        tessel::FileIO file;
        ASSERT_EQ(file.open(path(name).c_str(), c.flags), c.result);
        // The flags are kept even when open returns -1, as in the last case.
        EXPECT_EQ(file.getFlags(), c.flags);
        if (c.result == 0) {
            EXPECT_EQ(file.getPath(), path(name));
            ASSERT_GE(std::fputs("XY", file.getStream()), 0);
            // Closing flushes "XY" to disk for the readFile below, and also resets the stream and
            // the path.
            file.close();
            EXPECT_EQ(file.getStream(), nullptr);
            EXPECT_EQ(file.getPath(), "");
        }
        EXPECT_EQ(readFile(name), c.after);
    }
}

TEST_F(UtilFileIOTest, UpdateModeFileIsReadableAfterCreation)
{
    tessel::FileIO file;
    ASSERT_EQ(file.open(path("new.bin").c_str(), tessel::FILEIO_UPDATE), 0);
    std::fputs("hello", file.getStream());
    // C requires a repositioning call between writing and reading on an update stream; rewind does
    // that and returns to the start.
    std::rewind(file.getStream());
    char buffer[8] = {};
    ASSERT_NE(std::fgets(buffer, sizeof buffer, file.getStream()), nullptr);
    EXPECT_STREQ(buffer, "hello");
}

TEST_F(UtilFileIOTest, ReadLineKeepsLineEndsAndSplitsLongLines)
{
    // One call returns at most 31999 bytes, so this line needs three: 31999, 31999 and the
    // remaining 6002 plus the line feed, 6003 in all.
    const std::string longLine(70000, 'a');
    writeFile("lines.txt", "--/M\r\n" + longLine + "\nend");
    tessel::FileInput in(path("lines.txt"));
    // The old text shows that readLine replaces the string instead of appending to it.
    std::string line = "junk";
    // Both CR and LF are counted and kept: 4 + 2 = 6.
    EXPECT_EQ(in.readLine(line), 6);
    EXPECT_EQ(line, "--/M\r\n");
    EXPECT_EQ(in.readLine(line), 31999);
    EXPECT_EQ(line, std::string(31999, 'a'));
    EXPECT_EQ(in.readLine(line), 31999);
    EXPECT_EQ(in.readLine(line), 70000 - 2 * 31999 + 1);
    EXPECT_EQ(line, std::string(70000 - 2 * 31999, 'a') + "\n");
    EXPECT_EQ(in.readLine(line), 3);
    EXPECT_EQ(line, "end");
    // 0 can only mean the end of the input, since a blank line still returns its line end.
    EXPECT_EQ(in.readLine(line), 0);
    EXPECT_EQ(line, "");

    in.close();
    line = "junk";
    // Reading a closed stream looks like the end of the file and does not throw.
    EXPECT_EQ(in.readLine(line), 0);
    EXPECT_EQ(line, "");
}

TEST_F(UtilFileIOTest, OutputOpensForWritingThroughEveryOpen)
{
    writeFile("out.txt", "old content");
    {
        // The inner block matters: leaving it closes the stream, so the new text is on disk before
        // the check.
        tessel::FileOutput out(path("out.txt"));
        EXPECT_EQ(out.getFlags(), tessel::FILEIO_WRITE);
        std::fputs("new", out.getStream());
    }
    EXPECT_EQ(readFile("out.txt"), "new");
    {
        tessel::FileOutput out(path("out.txt"));
        out.close();
        tessel::FileIO& base = out;
        // out2.txt does not exist yet and no flags are passed, so the call succeeds only if the
        // override adds write mode on its own.
        ASSERT_EQ(base.open(path("out2.txt").c_str()), 0);  // the override writes
        std::fputs("second", out.getStream());
    }
    EXPECT_EQ(readFile("out2.txt"), "second");
}

TEST_F(UtilFileIOTest, JapaneseFileNameWithBackslashTrailByte)
{
    // 0x83 0x5C (katakana SO) ends in the byte of "\".
    const std::string name = "\x83\x5C.txt";
    {
        tessel::FileOutput out(path(name));
        std::fputs("x", out.getStream());
    }
    // Looking the file up by its Unicode name proves that the two bytes were taken as one
    // character and not split at 0x5C.
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/" + QString::fromUtf8("ソ.txt")));
    tessel::FileInput in(path(name));
    std::string line;
    EXPECT_EQ(in.readLine(line), 1);
}

TEST_F(UtilFileIOTest, FailingCloseThrowsSeekErrorOnce)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The buffered bytes cannot be flushed to /dev/full.
    tessel::FileOutput out("/dev/full");
    // Four bytes fit in the stdio buffer, so the error shows up only when close flushes them.
    std::fputs("data", out.getStream());
    try {
        out.close();
        FAIL() << "no exception";
    } catch (const tessel::FileOpenError&) {
        FAIL() << "not an open error";
    } catch (const tessel::FileIOError& e) {
        EXPECT_STREQ(e.what(), "seek (/dev/full)");
    }
    // The stream is dropped although close threw, so the second close below has nothing left to do
    // and stays silent.
    EXPECT_EQ(out.getStream(), nullptr);
    EXPECT_NO_THROW(out.close());
}
