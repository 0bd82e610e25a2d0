// The registry emulation: keys and typed values, Windows error codes, the
// store file's safety against damage and against a crash in a save.
#include "platform/registry.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <set>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Opens the key if it is already there and creates it otherwise. The caller must close the handle.
// A failure is reported with the path but does not stop the calling test.
HKEY create(HKEY root, const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

// Stores exactly the bytes given and adds no NUL; a caller that wants the terminator stored puts
// it in the string, as in std::string("hello\0", 6).
LSTATUS setBytes(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// The value's bytes, or nullopt-like empty with the status in *status.
std::string query(HKEY key, const char* name, DWORD* type, LSTATUS* status)
{
    // Asks twice: the first call has no buffer and yields the type and the size, the second
    // fetches the data into a string of that size.
    DWORD size = 0;
    *status = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (*status != ERROR_SUCCESS)
        return {};
    std::string data(size, '\0');
    *status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<LPBYTE>(data.data()), &size);
    data.resize(size);
    return data;
}

}  // namespace

TEST(RegistryTest, ValuesKeepTheirTypeAndBytesAcrossKeysOpenedWithoutCase)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Maker\\\x95\x5c\\Prod");  // a kanji whose trail byte is 0x5C
    // The length is given because the first byte is a NUL, at which the plain constructor would
    // stop. Line ends, brackets and the backslash must come back unchanged too.
    const std::string binary("\x00\x01\xff\r\n=%[]\\", 10);
    // Two strings, each with its NUL, and one more NUL that ends the list: six bytes in all.
    const std::string multi("a\0\x93\xfa\0\0", 6);
    // Kept low byte first, so the query below expects FB FF FF FF.
    const DWORD dword = 0xFFFFFFFB;
    ASSERT_EQ(setBytes(key, "Bin", REG_BINARY, binary), ERROR_SUCCESS);
    ASSERT_EQ(setBytes(key, "Multi", REG_MULTI_SZ, multi), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Num", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_SUCCESS);
    // The empty name stands for the key's unnamed value, which the cases below reach both as ""
    // and as a null name.
    ASSERT_EQ(setBytes(key, "", REG_SZ, std::string("unnamed\0", 8)), ERROR_SUCCESS);
    ASSERT_EQ(setBytes(key, "Empty", REG_SZ, ""), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\maker\\\x95\x5c\\PROD", 0, KEY_READ, &again), ERROR_SUCCESS);
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"bin", REG_BINARY, binary},
        {"MULTI", REG_MULTI_SZ, multi},
        {"Num", REG_DWORD, std::string("\xfb\xff\xff\xff", 4)},
        {"", REG_SZ, std::string("unnamed\0", 8)},
        {nullptr, REG_SZ, std::string("unnamed\0", 8)},
        {"Empty", REG_SZ, ""},
    };
    for (const Case& c : cases) {
        DWORD type = 0;
        LSTATUS status = 0;
        // A null pointer must not be streamed as text, hence the substitute in the message.
        EXPECT_EQ(query(again, c.name, &type, &status), c.bytes) << (c.name ? c.name : "(null)");
        EXPECT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
    }
    // The sub-key with the trail byte is one component, not two.
    HKEY maker = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_READ, &maker), ERROR_SUCCESS);
    char name[32];
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(maker, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "\x95\x5c");
    // The call has overwritten length with the length of the name, so it must be set back to the
    // buffer size before the next one.
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(maker, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(maker);
    RegCloseKey(again);
}

TEST(RegistryTest, QueriesReportSizesAndErrorsAsWindowsDoes)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Q");
    ASSERT_EQ(setBytes(key, "Text", REG_SZ, std::string("hello\0", 6)), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // With no buffer the call succeeds and reports the full size, here five letters and the NUL.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 6u);
    char small[3];
    size = sizeof small;
    // Three bytes cannot hold six. The call fails, but size is raised from 3 to the 6 that a
    // second try would need.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExA(key, "None", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234567)), ERROR_INVALID_HANDLE);

    // A key opened for reading cannot change values.
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Q", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    // The right belongs to the handle and not to the key: the same value can still be deleted
    // through the handle opened for full access.
    EXPECT_EQ(setBytes(readOnly, "Text", REG_SZ, "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(readOnly, "Text"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Text"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Text"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(readOnly);
    RegCloseKey(key);

    // Roots are separate stores.
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Q", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryTest, DeleteKeyRefusesKeysWithSubKeys)
{
    DWORD disposition = 0;
    HKEY key = nullptr;
    // Creates the missing parents A and A\B along with C.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // Finds the existing key despite the other case. This handle stays open on A\B while the key
    // is deleted below.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    // Refused while C exists; the same call succeeds once C is gone.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B\\C"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B\\C"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);  // the root stays

    // The open handle's key is gone.
    EXPECT_EQ(setBytes(key, "v", REG_SZ, "x"), ERROR_KEY_DELETED);
    RegCloseKey(key);

    // Both start at 9 so that a count the call left untouched would fail. The numbers cover the
    // whole root, so the test needs a store that starts without other keys.
    DWORD subKeys = 9, values = 9;
    EXPECT_EQ(RegQueryInfoKeyA(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);  // A
    EXPECT_EQ(values, 0u);
}

TEST(RegistryTest, EnumerationListsSubKeysSortedAndValuesInOrder)
{
    // Created out of order, so the sorted list expected below cannot simply be the order of
    // creation.
    for (const char* path : {"E\\beta", "E\\Alpha", "E\\gamma"})
        RegCloseKey(create(HKEY_CURRENT_USER, path));
    HKEY key = create(HKEY_CURRENT_USER, "E");
    // z is written before a, and a is expected at index 1: values keep the order of writing,
    // unlike sub-keys.
    setBytes(key, "z", REG_SZ, "1");
    setBytes(key, "a", REG_BINARY, "22");

    std::vector<std::string> names;
    char name[64];
    DWORD length = sizeof name;
    // Length is both the buffer size going in and the name's length coming out, so every round has
    // to set it again.
    for (DWORD i = 0; RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = sizeof name)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    DWORD type = 0;
    BYTE data[8];
    DWORD dataSize = sizeof data;
    length = sizeof name;
    ASSERT_EQ(RegEnumValueA(key, 1, name, &length, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "a");
    // The reported length leaves out the NUL, although the buffer needs room for it: a length of 1
    // is too small for "z" below.
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(dataSize, 2u);
    length = 1;  // no room for the NUL
    EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, &type, nullptr, nullptr), ERROR_MORE_DATA);
    length = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 2, name, &length, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST(RegistryTest, DamagedStoreIsNeverReplacedByALaterWrite)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\D");
    ASSERT_EQ(setBytes(key, "v", REG_SZ, "kept"), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string file = platform::registryFile(HKEY_CURRENT_USER);
    std::string bytes = fileBytes(file);
    ASSERT_FALSE(bytes.empty());

    // A flipped byte and a cut file both count as damage.
    std::string flipped = bytes;
    // Changes one bit and keeps the file's length, so the damage can be noticed only from the
    // content.
    flipped[flipped.size() / 2] ^= 1;
    for (const std::string& damaged : {flipped, bytes.substr(0, bytes.size() / 2)}) {
        // The temporary stream is closed at the end of this statement, so the damaged bytes are in
        // the file before the registry reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        HKEY k = nullptr;
        // Reading treats a damaged store as if the key were missing, while the changes below must
        // fail with ERROR_BADDB and not start a fresh store.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\D", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                  nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D"), ERROR_BADDB);
        // Byte for byte as damaged: the refused calls wrote nothing, so whatever can still be
        // recovered from the file remains.
        EXPECT_EQ(fileBytes(file), damaged);
    }
}

// A child process writes growing states in a loop and is killed at random
// moments. Each state is a value "n<i>" whose bytes encode i and its own
// length, then "count" = i. After every kill the store must read back whole:
// "count" is some c, n1..nc are intact, at most n<c+1> lies beyond, and the
// store still accepts writes.
TEST(RegistryTest, StoreSurvivesACrashInTheMiddleOfASave)
{
    // Builds the bytes from i alone, so the parent can work out what the child wrote without
    // talking to it. State 1 has 16 + 37 = 53 bytes, state 6 has 16 + 222 % 200 = 38; the length
    // stays between 16 and 215.
    auto blob = [](DWORD i) {
        std::string b(16 + i * 37 % 200, '\0');
        for (size_t k = 0; k < b.size(); ++k)
            b[k] = static_cast<char>((i * 131 + k * 7) & 0xFF);
        return b;
    };
    // Kill within a few saves' time, however fast the disk syncs.
    HKEY timing = create(HKEY_CURRENT_USER, "Software\\Timing");
    const auto start = std::chrono::steady_clock::now();
    for (DWORD i = 0; i < 5; ++i)
        RegSetValueExA(timing, "t", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
    RegCloseKey(timing);
    const int saveMicros = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 5);
    // The longest wait before a kill: six average saves, but at least 10 ms. Saves of 5 ms give 30
    // ms; saves of 0.5 ms would give 3, so the 10 ms apply.
    const int maxDelay = std::max(10000, 6 * saveMicros);

    // The fixed seed repeats the same draws in every run; where a kill lands still depends on
    // scheduling.
    std::mt19937 random(12345);
    DWORD written = 0;  // the count of the last check
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it writes until it is killed, or ends with _exit,
        // which skips the exit handlers copied from the parent.
        if (child == 0) {
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Crash", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                _exit(2);
            DWORD count = 0, size = 4, type = 0;
            RegQueryValueExA(key, "count", nullptr, &type, reinterpret_cast<LPBYTE>(&count), &size);
            // Goes on after the last count the store kept, so the states grow from round to round.
            for (DWORD i = count + 1;; ++i) {
                const std::string b = blob(i);
                const std::string name = "n" + std::to_string(i);
                // The value is saved before the count that vouches for it. In the other order a
                // kill between the two would leave a count without its value.
                if (RegSetValueExA(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(b.data()),
                                   static_cast<DWORD>(b.size())) != ERROR_SUCCESS ||
                    RegSetValueExA(key, "count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) != ERROR_SUCCESS)
                    _exit(3);
            }
        }
        // A wait of 0 is possible, so the child may die before it has even created the key.
        usleep(std::uniform_int_distribution<int>(0, maxDelay)(random));
        kill(child, SIGKILL);
        int status = 0;
        // Also makes sure that the child is gone before the store is read.
        waitpid(child, &status, 0);
        // An exit with status 2 or 3 means that a registry call failed in the child, which is not
        // the crash being tested.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        HKEY key = nullptr;
        // A missing key is acceptable only as long as no earlier round has seen a count.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Crash", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
            ASSERT_EQ(written, 0u) << "a store that held states reads as empty";
            continue;
        }
        DWORD count = 0, size = 4, type = 0;
        const LSTATUS got = RegQueryValueExA(key, "count", nullptr, &type, reinterpret_cast<LPBYTE>(&count), &size);
        // The key may exist without a count when the kill came before the first state was
        // complete.
        if (got == ERROR_FILE_NOT_FOUND) {
            ASSERT_EQ(written, 0u);
        } else {
            ASSERT_EQ(got, ERROR_SUCCESS);
            ASSERT_GE(count, written) << "a state was lost";
        }
        // With a count of 7, n1 to n7 must be whole, n8 may be there if the kill fell between its
        // save and the count's, and n9 must not exist.
        for (DWORD i = 1; i <= count + 2; ++i) {
            DWORD vtype = 0;
            LSTATUS vstatus = 0;
            const std::string b = query(key, ("n" + std::to_string(i)).c_str(), &vtype, &vstatus);
            if (i <= count) {
                ASSERT_EQ(vstatus, ERROR_SUCCESS) << "n" << i;
                ASSERT_EQ(b, blob(i)) << "n" << i;
            } else if (i == count + 2) {
                ASSERT_EQ(vstatus, ERROR_FILE_NOT_FOUND) << "a state beyond the next one";
            } else if (vstatus == ERROR_SUCCESS) {
                ASSERT_EQ(b, blob(i));
            }
        }
        // Not damaged: the store still takes a write.
        ASSERT_EQ(setBytes(key, "probe", REG_SZ, std::to_string(round)), ERROR_SUCCESS);
        RegCloseKey(key);
        // The next round may find a higher count but never a lower one.
        written = count;
    }
    // Without this the test could pass without checking a single state, if every kill came before
    // the first save.
    EXPECT_GT(written, 0u) << "the writer never got a state saved";

    // Temporaries of the killed saves went with the next save.
    const std::string file = platform::registryFile(HKEY_CURRENT_USER);
    DIR* dir = opendir(file.substr(0, file.rfind('/')).c_str());
    ASSERT_NE(dir, nullptr);
    std::set<std::string> names;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            names.insert(e->d_name);
    closedir(dir);
    // The exact set is compared, so one leftover file beside the store and its lock fails the
    // test.
    EXPECT_EQ(names, (std::set<std::string>{"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg"}));
}

TEST(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Made before the fork, so both children merely open the key.
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Both"));
    // Read once first, so that the reader here must notice the others' saves.
    HKEY before = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Both", 0, KEY_READ, &before), ERROR_SUCCESS);
    DWORD none = 9;
    ASSERT_EQ(RegQueryInfoKeyA(before, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &none, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(none, 0u);
    // Closed before the fork, so the children do not inherit this handle.
    RegCloseKey(before);
    constexpr int kEach = 40;
    pid_t children[2];
    // Both children are started before either is waited for, so that their saves can overlap.
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Both", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
                _exit(2);
            for (DWORD i = 0; i < kEach; ++i) {
                // One child writes a0 to a39, the other b0 to b39. No name is shared, so a save
                // that wiped out the other's work shows as a missing value.
                const std::string name = std::string(1, static_cast<char>('a' + c)) + std::to_string(i);
                if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) !=
                    ERROR_SUCCESS)
                    _exit(3);
            }
            // Ends the child here; otherwise it would go on through the loop and the rest of the
            // test as a second parent.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // Status 0 shows that all 40 writes of this child reported success, so a low count below
        // means a lost value and not a refused one.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Both", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // 2 * 40 = 80. This process saw 0 values before, so the count also proves that it does not
    // answer from its earlier reading.
    EXPECT_EQ(values, 2u * kEach);
    RegCloseKey(key);
}
