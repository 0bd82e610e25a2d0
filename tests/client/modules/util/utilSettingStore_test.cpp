// The settings stores: shared behaviour run against the INI and the registry
// back ends, then what each back end does on its own.
#include "utilSettingStore.h"

#include "platform/files.h"
#include "platform/registry.h"
#include "testFiles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

// Checks that settings kept in an INI file and in the registry behave alike through one interface,
// and pins down where they differ. The shared tests get their store from a factory for each back
// end and use only the common base class. The later tests go around the stores, with raw file
// bytes or direct registry calls, to set up input that a store would not write and to see the
// exact stored form. Section "Sec" below this base path is the common registry location, so
// registry tests that use it work on the same key.
const char kBase[] = "Software\\Maker\\Prod";

std::string iniFolder()
{
    // The trailing slash is kept so that callers can append a file name directly.
    const std::string dir = std::string(getenv("HOME")) + "/stores/";
    // The result is ignored because the folder already exists from the second call on.
    mkdir(dir.c_str(), 0700);
    return platform::fromOsPath(dir);
}

std::unique_ptr<CutilSettingStore> makeIni()
{
    // The file name is fixed, so all stores made here work on the same file.
    return std::make_unique<CutilIniStore>(iniFolder() + "s.ini", "Sec");
}

std::unique_ptr<CutilSettingStore> makeReg()
{
    auto store = std::make_unique<CutilRegStore>();
    // A registry store has no root until Open names one; the constructor alone does not connect
    // it.
    store->Open("HKEY_CURRENT_USER", kBase, "Sec");
    return store;
}

struct Backend {
    const char* name;
    // A function and not a finished store, so that each test builds its own.
    std::function<std::unique_ptr<CutilSettingStore>()> make;
};

class SettingStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    // The parameter is already available while the fixture is constructed, so the store is ready
    // before the test body starts.
    std::unique_ptr<CutilSettingStore> store = GetParam().make();
};

}  // namespace

TEST_P(SettingStoreTest, WritesReadBackThroughEveryVariant)
{
    EXPECT_TRUE(store->WriteInt("Count", -5));
    EXPECT_TRUE(store->WriteString("Name", "\x93\xfa\x96\x7b"));  // CP932 bytes kept
    EXPECT_TRUE(store->WriteInt("Other", "Width", 640));
    EXPECT_TRUE(store->WriteString("Other", "Face", "MS Gothic"));

    EXPECT_EQ(store->GetInt("Count"), -5);
    EXPECT_EQ(store->GetInt("count", 7), -5);  // names without case
    EXPECT_EQ(store->GetInt("Sec", "Count", 7), -5);
    EXPECT_EQ(store->GetString("Name"), "\x93\xfa\x96\x7b");
    EXPECT_EQ(store->GetString("Sec", "Name", "d"), "\x93\xfa\x96\x7b");
    // The section-taking variants leave the current section alone.
    EXPECT_EQ(store->GetInt("Other", "Width", 0), 640);
    EXPECT_EQ(store->GetString("Other", "Face", ""), "MS Gothic");
    // Width exists only in "Other". Getting the default proves that the calls above did not switch
    // the current section.
    EXPECT_EQ(store->GetInt("Width", 1), 1);

    // SetSection returns the section that was current before, so a caller can restore it later.
    EXPECT_EQ(store->SetSection("Other"), "Sec");
    EXPECT_EQ(store->GetInt("Width"), 640);
    EXPECT_EQ(store->SetSection("Sec"), "Other");
}

TEST_P(SettingStoreTest, MissingValuesGiveTheDefault)
{
    EXPECT_EQ(store->GetInt("None"), 0);
    EXPECT_EQ(store->GetInt("None", 42), 42);
    // A missing section is treated like a missing value: the default comes back and no error is
    // raised.
    EXPECT_EQ(store->GetInt("Nowhere", "None", -1), -1);
    EXPECT_EQ(store->GetString("None"), "");
    EXPECT_EQ(store->GetString("None", "dflt"), "dflt");
    EXPECT_EQ(store->GetString("Nowhere", "None", "dflt"), "dflt");
}

TEST_P(SettingStoreTest, DeletesRemoveValuesAndSections)
{
    ASSERT_TRUE(store->WriteInt("A", 1));
    ASSERT_TRUE(store->WriteInt("B", 2));
    ASSERT_TRUE(store->WriteInt("Keep", "C", 3));

    EXPECT_TRUE(store->DeleteValue("A"));
    EXPECT_EQ(store->GetInt("A", -1), -1);
    EXPECT_EQ(store->GetInt("B", -1), 2);
    // Without an argument the current section "Sec" goes, along with B, which was still in it.
    EXPECT_TRUE(store->DeleteSection());
    EXPECT_EQ(store->GetInt("B", -1), -1);

    EXPECT_TRUE(store->DeleteValue("Keep", "C"));
    EXPECT_EQ(store->GetInt("Keep", "C", -1), -1);
    // Deleting the last value does not remove its section, so there is still a section to delete
    // here.
    EXPECT_TRUE(store->DeleteSection("Keep"));

    EXPECT_TRUE(store->CreateSection("Made"));
    // The current section was deleted above, so this call has to create it again.
    EXPECT_TRUE(store->CreateSection());
    EXPECT_EQ(store->GetInt("Made", "x", 5), 5);
}

// The lambda turns the back end's name into the test suffix; it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(BothBackends, SettingStoreTest,
                         ::testing::Values(Backend{"Ini", makeIni}, Backend{"Registry", makeReg}),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- INI only

TEST(IniStoreTest, EmptyTextReadsAsTheDefaultAndTheUnnamedValueDoesNotExist)
{
    const std::string file = iniFolder() + "e.ini";
    // "=9" is a value without a name. It is there to show that the INI store does not return it
    // for the unnamed value.
    writeRaw(file, "[Sec]\r\n=9\r\nEmpty=\r\n");
    CutilIniStore store(file, "Sec");
    EXPECT_TRUE(store.WriteString("Blank", ""));
    // The write succeeded, yet in an INI file empty text cannot be told from a missing value. The
    // registry store does keep the two apart.
    EXPECT_EQ(store.GetString("Blank", "dflt"), "dflt");
    EXPECT_EQ(store.GetString("Empty", "dflt"), "dflt");
    EXPECT_EQ(store.GetInt(), 0);       // whatever the file holds
    EXPECT_EQ(store.GetString(), "");
    EXPECT_TRUE(store.WriteInt("Neg", -5));
    // Numbers are stored as signed decimal text, and lines end in CRLF.
    EXPECT_NE(rawBytes(file).find("Neg=-5\r\n"), std::string::npos);
}

TEST(IniStoreTest, NameListsFollowTheFileOrder)
{
    const std::string file = iniFolder() + "n.ini";
    CutilIniStore store;
    store.SetFileSection(file, "Second");
    EXPECT_TRUE(store.GetSectionNames().empty());  // no file yet

    writeRaw(file, "[First]\nz=1\n[Second]\nb=1\na=2\n[Third]\n");
    // "Third" is listed although it holds no values; its header is enough.
    EXPECT_EQ(store.GetSectionNames(), (std::vector<std::string>{"First", "Second", "Third"}));
    // The order is that of the file, "b" before "a", not alphabetical.
    EXPECT_EQ(store.GetKeyNames(""), (std::vector<std::string>{"b", "a"}));  // the current section
    EXPECT_EQ(store.GetKeyNames("First"), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(store.GetKeyNames("Third").empty());
}

TEST(IniStoreTest, CreateSectionWritesOnlyWhenTheSectionHasNoValues)
{
    const std::string file = iniFolder() + "c.ini";
    const std::string original = "[Full]\nk=v\n";  // LF only: any rewrite would show as CRLF
    writeRaw(file, original);
    CutilIniStore store(file, "Full");
    EXPECT_TRUE(store.CreateSection());
    EXPECT_EQ(rawBytes(file), original);

    EXPECT_TRUE(store.CreateSection("New"));
    // Adding a section rewrites the whole file, which turns the old LF line ends into CRLF as
    // well.
    EXPECT_EQ(rawBytes(file), "[Full]\r\nk=v\r\n[New]\r\n");
    // Missing folders are not created, so the write reports failure.
    EXPECT_FALSE(CutilIniStore(iniFolder() + "no\\such\\x.ini", "S").WriteInt("k", 1));
}

// ----------------------------------------------------------- registry only

namespace {

// Writes a value of any type and length straight into the key that makeReg opens, which the
// store's own two write methods cannot do.
void setRaw(const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Prod\\Sec", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size is the exact string length. A terminator is stored only if the caller puts it into
    // the bytes.
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Returns the stored bytes unconverted, or a marker in parentheses. The type is meaningful only
// when the value was read.
std::string getRaw(const char* path, const char* name, DWORD* type)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    // Values over 64 bytes do not fit and would come back as "(no value)".
    char data[64];
    DWORD size = sizeof data;
    const LSTATUS r = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<LPBYTE>(data), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? std::string(data, size) : "(no value)";
}

}  // namespace

TEST(RegStoreTest, OnlyAFourByteDwordReadsAsAnIntegerAndOnlyRegSzAsText)
{
    // The explicit length is needed: built from the literal alone, the string would end at the
    // first zero byte.
    setRaw("Short", REG_DWORD, std::string("\x01\x00", 2));
    setRaw("Digits", REG_SZ, std::string("12\0", 3));
    setRaw("Bin4", REG_BINARY, std::string("\x01\x00\x00\x00", 4));
    setRaw("Expand", REG_EXPAND_SZ, std::string("%TEMP%\0", 7));
    setRaw("NoNul", REG_SZ, "abc");
    setRaw("Empty", REG_SZ, "");
    setRaw("Good", REG_DWORD, std::string("\x07\x00\x00\x00", 4));
    auto store = makeReg();
    EXPECT_EQ(store->GetInt("Short", -1), -1);
    EXPECT_EQ(store->GetInt("Digits", -1), -1);
    // Four bytes are not enough; the type must be REG_DWORD too. "Short" above is the opposite
    // case, with the right type and only two bytes.
    EXPECT_EQ(store->GetInt("Bin4", -1), -1);
    EXPECT_EQ(store->GetInt("Good", -1), 7);
    EXPECT_EQ(store->GetString("Expand", "dflt"), "dflt");
    EXPECT_EQ(store->GetString("Good", "dflt"), "dflt");
    EXPECT_EQ(store->GetString("NoNul", "dflt"), "abc");  // up to the end of the data
    EXPECT_EQ(store->GetString("Empty", "dflt"), "");      // empty REG_SZ is empty text

    EXPECT_TRUE(store->WriteString("Blank", ""));
    EXPECT_EQ(store->GetString("Blank", "dflt"), "");
}

TEST(RegStoreTest, WritesUseTheRegistryTypes)
{
    auto store = makeReg();
    ASSERT_TRUE(store->WriteInt("Neg", -5));
    ASSERT_TRUE(store->WriteString("Text", "ab"));
    DWORD type = 0;
    // -5 is 0xFFFFFFFB in 32 bits, stored with the lowest byte first.
    EXPECT_EQ(getRaw("Software\\Maker\\Prod\\Sec", "Neg", &type), std::string("\xfb\xff\xff\xff", 4));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // The terminating zero belongs to the stored data, so "ab" takes three bytes.
    EXPECT_EQ(getRaw("Software\\Maker\\Prod\\Sec", "Text", &type), std::string("ab\0", 3));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

TEST(RegStoreTest, UnnamedValueAndEmptySectionAddressTheKeyItself)
{
    // An empty name addresses the key's default value; 0x2A is the 42 expected below.
    setRaw("", REG_DWORD, std::string("\x2a\x00\x00\x00", 4));
    auto store = makeReg();
    EXPECT_EQ(store->GetInt(), 42);
    EXPECT_EQ(store->GetString(), "");

    CutilRegStore base;
    // With an empty section the store works on the base key itself, without a sub-key.
    base.Open("HKCU", kBase, "");
    EXPECT_TRUE(base.WriteInt("AtBase", 1));
    DWORD type = 0;
    EXPECT_EQ(getRaw(kBase, "AtBase", &type), std::string("\x01\x00\x00\x00", 4));
    // Switching an open store to the empty section leads to the same key, so it sees the value
    // written through the other store.
    EXPECT_EQ(store->SetSection(""), "Sec");
    EXPECT_EQ(store->GetInt("AtBase"), 1);
    // The registry refuses to delete a key that still has sub-keys, and the store passes that on
    // as false.
    EXPECT_FALSE(base.DeleteSection());  // the base still has the sub-key Sec
}

TEST(RegStoreTest, UnknownRootNamesLeaveTheStoreWithoutARoot)
{
    // The value is planted under the current user, so a root name accepted by mistake would read 5
    // instead of the default.
    setRaw("v", REG_DWORD, std::string("\x05\x00\x00\x00", 4));
    // Root names must match exactly: other case, a trailing space or an empty name leaves the
    // store without a root. Reads then give the default, and writes and deletes return false.
    for (const char* root : {"HKU", "hkey_current_user", "HKcu", "", "HKEY_CURRENT_USER "}) {
        CutilRegStore store;
        store.Open(root, kBase, "Sec");
        EXPECT_EQ(store.GetInt("v", -1), -1) << root;
        EXPECT_EQ(store.GetString("v", "d"), "d") << root;
        EXPECT_FALSE(store.WriteInt("v", 1)) << root;
        EXPECT_FALSE(store.WriteString("s", "x")) << root;
        EXPECT_FALSE(store.CreateSection()) << root;
        EXPECT_FALSE(store.DeleteValue("v")) << root;
        EXPECT_FALSE(store.DeleteSection()) << root;
    }
    for (const char* root : {"HKCU", "HKEY_CURRENT_USER"}) {
        CutilRegStore store;
        store.Open(root, kBase, "Sec");
        EXPECT_EQ(store.GetInt("v", -1), 5) << root;
    }
    CutilRegStore machine;
    machine.Open("HKLM", kBase, "Sec");
    EXPECT_EQ(machine.GetInt("v", -1), -1);  // another root, another store
    EXPECT_TRUE(machine.WriteInt("v", 2));
    // Writing 2 under the machine root left the user's 5 alone, although path, section and name
    // are the same.
    EXPECT_EQ(makeReg()->GetInt("v", -1), 5);
}

// ------------------------------------------------------- machine defaults

namespace {
// Makes the inherited file path and section readable for the tests; nothing else is changed.
class DefaultIniProbe : public CutilDefaultIni {
public:
    const std::string& filePath() const { return m_strFilePath; }
    const std::string& section() const { return m_strSection; }
};
}  // namespace

TEST(DefaultIniTest, LivesBesideTheProgram)
{
    DefaultIniProbe ini;
    EXPECT_EQ(ini.filePath(),
              platform::fromOsPath(QCoreApplication::applicationDirPath().toStdString()) + "\\DefaultSettings.ini");
    // No section is current after construction, so a caller has to name one or set it first.
    EXPECT_EQ(ini.section(), "");
}

TEST(DefaultIniTest, RegistryPathNeedsBothCompanyAndProduct)
{
    struct Case {
        const char* file;
        const char* expected;
    };
    // The result is "Software", the company and the product joined by backslashes. An empty
    // Company counts as missing, and with either part absent the path is empty and not half built.
    const Case cases[] = {
        {"[RegistryKey]\r\nCompany=Maravel\r\nProduct=QuillonV2\r\n", "Software\\Maravel\\QuillonV2"},
        {"[RegistryKey]\r\nCompany=Maravel\r\n", ""},
        {"[RegistryKey]\r\nCompany=\r\nProduct=QuillonV2\r\n", ""},
        {"", ""},
    };
    const std::string file = iniFolder() + "DefaultSettings.ini";
    for (const Case& c : cases) {
        writeRaw(file, c.file);
        DefaultIniProbe ini;
        // Points the object at the test file, away from the one beside the program. The section
        // stays empty, which shows that GetRegistryPath looks in "RegistryKey" whatever section is
        // current.
        ini.SetFileSection(file, "");
        EXPECT_EQ(ini.GetRegistryPath(), c.expected) << c.file;
    }
}
