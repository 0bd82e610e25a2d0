// The file layer: path conversion, CRT text mode, path splitting and the Win32 calls.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// A fresh folder in the test's private home, as a POSIX path ending in '/'.
std::string scratch()
{
    // HOME must be set, since a std::string can't be built from null, and it must exist, since
    // mkdir makes one level only. The result of mkdir is not checked: a second call in the same
    // home gives the same folder with whatever it already holds.
    const std::string dir = std::string(getenv("HOME")) + "/files/";
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::string rawBytes(const std::string& osPath)
{
    // Reads past the platform layer in binary mode, so a check sees the bytes on disk and not the
    // layer's own line-end translation.
    std::ifstream in(osPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeRaw(const std::string& osPath, const std::string& bytes)
{
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before the caller opens it.
    std::ofstream(osPath, std::ios::binary) << bytes;
}

std::string readAllText(FILE* f)
{
    std::string out;
    // The character stays an int until it has been compared, because a byte 0xFF cut to char could
    // be taken for EOF.
    for (int c; (c = fgetc(f)) != EOF;)
        out += static_cast<char>(c);
    return out;
}

}  // namespace

TEST(FilesTest, PathsConvertBothWaysAndKeepTrailBytes)
{
    struct Case {
        const char* cp932;
        const char* os;
        const char* shown;  // userPath: CP932 kept, separators as "/"
    };
    // "\x95\x5c" is the kanji for "table" (U+8868): its trail byte is a backslash.
    const Case cases[] = {
        {"\\home\\u\\x.txt", "/home/u/x.txt", "/home/u/x.txt"},
        {"a/b\\c", "a/b/c", "a/b/c"},
        {"\\tmp\\\x95\x5c\\f", "/tmp/\xe8\xa1\xa8/f", "/tmp/\x95\x5c/f"},
        {"\\tmp\\\x95\x5c", "/tmp/\xe8\xa1\xa8", "/tmp/\x95\x5c"},
        {"\\tmp\\\x95\x5c\\", "/tmp/\xe8\xa1\xa8/", "/tmp/\x95\x5c/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::toOsPath(c.cp932), c.os) << c.cp932;
        EXPECT_EQ(platform::userPath(c.cp932), c.shown) << c.cp932;
        std::string back = c.cp932;
        // The way back knows only backslashes, so "a/b\c" becomes "a/b/c" and returns as "a\b\c".
        // Replacing byte by byte is fine here, since '/' is never a trail byte in CP932.
        std::replace(back.begin(), back.end(), '/', '\\');
        EXPECT_EQ(platform::fromOsPath(c.os), back) << c.os;
    }
}

TEST(FilesTest, FolderOfAPathKeepsTrailBytesAndNamesTheRoot)
{
    struct Case {
        const char* path;
        const char* part;    // folderPart of the CP932 path
        const char* folder;  // osFolderOf of the same text taken as a POSIX path
    };
    // folderPart accepts both separators and keeps the last one, while osFolderOf looks for '/'
    // only and drops it. Hence "\tmp\" against "." in the first case, where the text holds no '/'
    // at all. The root keeps its slash, and a bare name gives "" or ".".
    const Case cases[] = {
        {"\\tmp\\\x95\x5c", "\\tmp\\", "."},  // the trail byte of the last name is no separator
        {"/tmp/\x95\x5c/f.sgm", "/tmp/\x95\x5c/", "/tmp/\x95\x5c"},
        {"/f.trf", "/", "/"},
        {"f.trf", "", "."},
        {"a/b/", "a/b/", "a/b"},
        {"", "", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::folderPart(c.path), c.part) << c.path;
        EXPECT_EQ(platform::osFolderOf(c.path), c.folder) << c.path;
    }
}

TEST(FilesTest, TextModeWritesCrLfAndReadsItBackAsLf)
{
    const std::string path = scratch() + "t.txt";
    FILE* f = platform::openFile(platform::fromOsPath(path), "w");
    ASSERT_NE(f, nullptr);
    // The text mixes a plain "\n" with a "\r\n", to show that writing adds a "\r" without looking
    // at what stands before it.
    fputs("one\ntwo\r\nthree", f);
    fclose(f);
    // Every "\n" gains a "\r", even after an existing one, as in the Windows CRT.
    EXPECT_EQ(rawBytes(path), "one\r\ntwo\r\r\nthree");

    // This time the POSIX spelling is passed, which openFile takes as well as the backslash form.
    // Reading removes just the one "\r" directly before a "\n", so "two\r\r\n" comes back as
    // "two\r\n", the text that was written.
    f = platform::openFile(path, "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAllText(f), "one\ntwo\r\nthree");
    fclose(f);

    f = platform::openFile(path, "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAllText(f), "one\r\ntwo\r\r\nthree");
    fclose(f);

    // Appending translates the new text only: "\nfour\n" adds "\r\nfour\r\n", and the bytes
    // already in the file stay as they are.
    f = platform::openFile(path, "a");
    ASSERT_NE(f, nullptr);
    fputs("\nfour\n", f);
    fclose(f);
    EXPECT_EQ(rawBytes(path), "one\r\ntwo\r\r\nthree\r\nfour\r\n");
}

TEST(FilesTest, TextModeJoinsCrLfSplitAcrossReadBuffers)
{
    const std::string path = scratch() + "split.txt";
    // The data holds four "\r\n" pairs, a doubled "\r" before one of them, a "\r" inside a line
    // and one as the very last byte. A "\r" with no "\n" after it must survive, even when the end
    // of the file follows.
    writeRaw(path, "ab\r\ncd\r\r\nef\r\n\r\ngh\rij\r");
    const std::string expected = "ab\ncd\r\nef\n\ngh\rij\r";
    // Tiny stream buffers put "\r" and "\n" in different reads at every offset.
    for (size_t buffer : {1, 2, 3, 4, 5, 7, 4096}) {
        FILE* f = platform::openFile(path, "r");
        ASSERT_NE(f, nullptr);
        // The buffer has to be set before the first read of the stream. With size 3, for instance,
        // a read can end right after "ab\r" and leave the "\n" to the next one.
        setvbuf(f, nullptr, _IOFBF, buffer);
        EXPECT_EQ(readAllText(f), expected) << "buffer " << buffer;
        fclose(f);
    }
    // fread into a large caller buffer takes the other road through the stream.
    FILE* f = platform::openFile(path, "r");
    char big[256];
    // The count is that of the translated text: 21 bytes on disk lose four "\r" and arrive as 17.
    const size_t n = fread(big, 1, sizeof big, f);
    fclose(f);
    EXPECT_EQ(std::string(big, n), expected);
}

TEST(FilesTest, TextModeUpdateStreamReadsWhatItWrote)
{
    const std::string path = scratch() + "u.txt";
    FILE* f = platform::openFile(path, "w+");
    ASSERT_NE(f, nullptr);
    fputs("x\ny\n", f);
    // C requires a seek or flush between writing and reading on an update stream, so this call is
    // needed for more than the position.
    ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "x\n");
    fclose(f);
    EXPECT_EQ(rawBytes(path), "x\r\ny\r\n");

    EXPECT_EQ(platform::openFile(scratch() + "missing/x.txt", "r"), nullptr);
    EXPECT_EQ(platform::openFile(path, "+"), nullptr);  // no r, w or a
    EXPECT_EQ(platform::openFile(path, "wx"), nullptr);  // exclusive: the file exists
    // The mode letters may be combined, here text and exclusive. Exclusive creation succeeds only
    // if the file isn't there yet, so the home must not hold a "fresh.txt" from an earlier run.
    f = platform::openFile(scratch() + "fresh.txt", "wtx");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

TEST(FilesTest, SplitPathFollowsTheWindowsRules)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    // The folder part runs up to and including the last separator, and the extension starts at the
    // last dot after it. So "name.tar.gz" splits into "name.tar" and ".gz", the dot in "dir.d"
    // counts for nothing, and ".profile" is all extension. The four parts put together give the
    // path again.
    const Case cases[] = {
        {"C:\\dir\\sub\\name.tar.gz", "C:", "\\dir\\sub\\", "name.tar", ".gz"},
        {"\\dir/mixed\\file", "", "\\dir/mixed\\", "file", ""},
        {"name.", "", "", "name", "."},
        {"D:file.txt", "D:", "", "file", ".txt"},
        {"\\dir.d\\noext", "", "\\dir.d\\", "noext", ""},
        {".profile", "", "", "", ".profile"},
        {"\\x\\\x95\x5c.txt", "", "\\x\\", "\x95\x5c", ".txt"},  // trail byte 0x5C is no separator
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char fname[_MAX_FNAME];
    _splitpath("a\\b.c", nullptr, nullptr, fname, nullptr);  // parts not wanted may be null
    EXPECT_STREQ(fname, "b");
}

TEST(FilesTest, MakePathAddsTheSeparatorsThatAreMissing)
{
    struct Case {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* path;
    };
    // The colon, the backslash after the folder and the dot are each added only where missing, so
    // the first two cases give the same path. An empty or null part adds nothing, not even its
    // separator.
    const Case cases[] = {
        {"C", "\\dir", "name", "txt", "C:\\dir\\name.txt"},
        {"C:", "\\dir\\", "name", ".txt", "C:\\dir\\name.txt"},
        {"", "dir/", "name", "", "dir/name"},
        {nullptr, nullptr, "name", "ext", "name.ext"},
        {"", "\\\x95\x5c", "f", "", "\\\x95\x5c\\f"},  // the kanji's trail byte does not end the folder
    };
    for (const Case& c : cases) {
        char path[_MAX_PATH];
        _makepath(path, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(path, c.path);
    }
}

TEST(FilesTest, FindFilesMatchesWildcardsWithoutCase)
{
    // The names differ in case and in having an extension, so that each pattern below can go wrong
    // in its own way.
    const std::string dir = scratch();
    for (const char* name : {"a.txt", "B.TXT", "c.doc", "readme"})
        writeRaw(dir + name, "x");
    mkdir((dir + "sub").c_str(), 0700);
    const std::string folder = platform::fromOsPath(dir);

    // Collects the matches in a set because a folder is listed in no fixed order. A pattern
    // without a match gives an empty set.
    auto find = [&](const char* pattern) {
        std::set<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA((folder + pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do {
            names.insert(data.cFileName);
        } while (FindNextFileA(h, &data));
        // The error code is read before FindClose, since a later call may replace it. It tells a
        // finished search from one that broke off.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    EXPECT_EQ(find("*.txt"), (std::set<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(find("?.DOC"), (std::set<std::string>{"c.doc"}));
    // "*.*" stands for every name under Windows, so "readme" and "sub" are found without a dot,
    // along with the two folder entries "." and "..". The comparison is exact, so no other file
    // may be in the folder.
    EXPECT_EQ(find("*.*"), (std::set<std::string>{".", "..", "a.txt", "B.TXT", "c.doc", "readme", "sub"}));
    EXPECT_EQ(find("sub"), (std::set<std::string>{"sub"}));
    EXPECT_TRUE(find("none*").empty());
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA((folder + "none*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(FindFirstFileA((folder + "sub").c_str(), &data) != INVALID_HANDLE_VALUE, true);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FilesTest, Win32FileCallsReportFailuresAsWindowsDoes)
{
    const std::string folder = platform::fromOsPath(scratch());
    const std::string a = folder + "a.txt", b = folder + "b.txt", sub = folder + "sub";
    writeRaw(platform::toOsPath(a), "data");

    EXPECT_EQ(GetFileAttributesA((folder + "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(a.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // A folder is also found when its name is given with a trailing backslash.
    EXPECT_NE(GetFileAttributesA((sub + "\\").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // The last argument TRUE forbids replacing, so the same call works once and then fails because
    // "b.txt" exists.
    EXPECT_TRUE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_FALSE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str()));  // never replaces
    // The refused move must have left the source in place, or this one could not succeed.
    EXPECT_TRUE(MoveFileA(a.c_str(), (sub + "\\a.txt").c_str()));
    EXPECT_EQ(rawBytes(platform::toOsPath(sub + "\\a.txt")), "data");

    EXPECT_FALSE(RemoveDirectoryA(sub.c_str()));  // not empty
    EXPECT_FALSE(DeleteFileA(sub.c_str()));       // a folder
    // The file has to go before the folder can, which is why the same RemoveDirectoryA call that
    // failed above succeeds next.
    EXPECT_TRUE(DeleteFileA((sub + "\\a.txt").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
    // _access returns 0 for a name that exists and -1 for one that doesn't. The copy is still
    // there, the folder is gone.
    EXPECT_EQ(_access(b.c_str(), 0), 0);
    EXPECT_EQ(_access(sub.c_str(), 0), -1);
}

TEST(FilesTest, TempAndModuleNamesUseBackslashes)
{
    char temp[MAX_PATH];
    // On success the length comes back without the closing null, so temp[n - 1] is the last
    // character. With a buffer too small the null is counted, which gives n + 1.
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(temp[0], '\\');
    EXPECT_EQ(temp[n - 1], '\\');
    char small[2];
    EXPECT_EQ(GetTempPathA(sizeof small, small), n + 1);  // the size needed

    const std::string folder = platform::fromOsPath(scratch());
    char first[MAX_PATH], second[MAX_PATH];
    // With 0 as the number the call picks one itself and creates the file, so the second call
    // can't be given the same name.
    const UINT u1 = GetTempFileNameA(folder.c_str(), "qlnX", 0, first);
    const UINT u2 = GetTempFileNameA(folder.c_str(), "qlnX", 0, second);
    ASSERT_NE(u1, 0u);
    ASSERT_NE(u2, 0u);
    EXPECT_STRNE(first, second);
    // rfind with start 0 can match only at the front, so this asks whether the name starts with
    // the folder and "qln".
    EXPECT_EQ(std::string(first).rfind(folder + "qln", 0), 0u);  // prefix cut to three characters
    EXPECT_EQ(std::string(first).substr(std::string(first).size() - 4), ".TMP");
    EXPECT_NE(GetFileAttributesA(first), INVALID_FILE_ATTRIBUTES);  // created

    char module[MAX_PATH];
    const DWORD m = GetModuleFileNameA(nullptr, module, MAX_PATH);
    ASSERT_GT(m, 0u);
    EXPECT_EQ(module[0], '\\');
    EXPECT_NE(std::string(module).find("test_platform_files"), std::string::npos);
    char cut[8];
    // A name too long is cut to fit: the call returns the full buffer size, 8, and the buffer
    // holds 7 characters and the null.
    EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), sizeof cut);
    EXPECT_EQ(strlen(cut), sizeof cut - 1);

    char cwd[MAX_PATH];
    // The working folder belongs to the whole process, so it stays changed for whatever runs
    // later. Thus this is the last step.
    EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, cwd), 0u);
    EXPECT_EQ(std::string(cwd) + "\\", folder);  // no trailing backslash
}
