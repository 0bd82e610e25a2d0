// The accelerator manager: resource keys, the user file, the three tables and
// the key texts it writes into menus.
#include "optAccelDataMgr.h"

#include "platform/files.h"
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

using platform::MenuItem;

// Both flags belong to a valid key: the manager refuses keys that lack either of them.
const BYTE V = FVIRTKEY | FNOINVERT;
const WORD kF3 = 0x72, kF5 = 0x74;

// Builds the packed form in which the manager stores a key and writes it to the user file, so
// expected values can be compared directly.
DWORD key(BYTE modifiers, WORD vk)
{
    return OptPackKey(static_cast<BYTE>(V | modifiers), vk);
}

MenuItem item(UINT id, const char* text)
{
    return MenuItem{id, text, {}};
}

// Menus and accelerators small enough to read: the EJ window has open, close,
// find next and a sub-popup with copy; the JE window only open; the main
// window open, a system command and a dynamic item.
class AccelTest : public ::testing::Test {
protected:
    // Sends the user file into the test's temporary folder, so that saving and loading do not
    // touch the user's own settings.
    class Manager : public CoptAccelDataMgr {
    public:
        Manager() : CoptAccelDataMgr(nullptr) {}
        CString GetUserAccelPath() override { return path; }
        CString path;
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::setMenuResource(611, {MenuItem{0, "File(&F)",
                                                 {item(57601, "Open(&O)...\tCtrl+O"), item(57602, "Close(&C)\tCtrl+W"),
                                                  MenuItem{}, item(36005, "Next(&N)"),
                                                  MenuItem{0, "Edit\tX", {item(57634, "Copy(&C)")}}}}});
        platform::setMenuResource(612, {MenuItem{0, "File(&F)", {item(57601, "Open(&O)...")}}});
        platform::setMenuResource(610, {MenuItem{0, "Window(&W)",
                                                 {item(57601, "Open(&O)..."), item(0xF120, "Restore"),
                                                  item(37000, "Choice")}}});
        // Shift+F3 is listed before F3 on purpose, so that the sorting shows in the results.
        // Ctrl+N belongs to 57600, which no menu has, to show that such keys are dropped.
        platform::setAcceleratorResource(611, {ACCEL{V | FCONTROL | FSHIFT, 'O', 57601}, ACCEL{V | FSHIFT, kF3, 36005},
                                               ACCEL{V, kF3, 36005}, ACCEL{V | FCONTROL, 'C', 57634},
                                               ACCEL{V | FCONTROL, 'N', 57600}});
        platform::setAcceleratorResource(612, {ACCEL{V | FCONTROL | FSHIFT, 'O', 57601}});
        platform::setAcceleratorResource(610, {ACCEL{V | FCONTROL, kF5, 0xF120}, ACCEL{V | FCONTROL, '1', 37000}});
        // The file is named but not created, so a test that writes nothing starts from the
        // resource keys.
        mgr.path = (dir.path().toStdString() + "/user.acl").c_str();
    }

    // A test that needs a user file has to write it before this call. A failed ASSERT in here
    // leaves only this helper, and the test itself runs on.
    void start()
    {
        ASSERT_TRUE(mgr.Initialize());
        ASSERT_TRUE(mgr.LoadUserAccel());
    }

    // The result is empty both for an unknown command and for one without keys; a test that must
    // tell them apart asks FindCmd itself.
    std::vector<DWORD> keysOf(UINT cmd)
    {
        std::vector<DWORD> keys;
        if (const CoptAccelParam* entry = mgr.GetUserData().FindCmd(cmd))
            for (int i = 0; i < entry->GetCount(); ++i)
                keys.push_back(entry->GetAt(i));
        return keys;
    }

    // Writes the words exactly as given, with no check of the count against the pairs, so that
    // damaged files can be made as well.
    void writeFile(const std::vector<DWORD>& words)
    {
        std::string bytes(reinterpret_cast<const char*>(words.data()), words.size() * 4);
        ASSERT_TRUE(platform::replaceFile(platform::toOsPath(mgr.path.GetString()), bytes));
    }

    static std::vector<ACCEL> entries(HACCEL table)
    {
        // The first call, with no buffer, returns just the number of entries; the second fills the
        // vector made to that size.
        std::vector<ACCEL> out(static_cast<size_t>(CopyAcceleratorTable(table, nullptr, 0)));
        CopyAcceleratorTable(table, out.data(), static_cast<int>(out.size()));
        return out;
    }

    QTemporaryDir dir;
    Manager mgr;
};

TEST_F(AccelTest, IsInitializedOnlyOnceTheTablesAreBuilt)
{
    EXPECT_FALSE(mgr.IsInitialized());
    start();
    EXPECT_TRUE(mgr.IsInitialized());
}

TEST_F(AccelTest, TablesOf611612And610HoldTheKeysOfTheirOwnMenuAndOtherIdsHaveNone)
{
    EXPECT_EQ(mgr.GetAccelTable(611), nullptr);
    start();
    const auto ej = entries(mgr.GetAccelTable(611));
    // Four of the five resource entries remain. They come in menu order, and the two keys of 36005
    // are sorted within their command.
    ASSERT_EQ(ej.size(), 4u);
    EXPECT_EQ(ej[0].cmd, 57601);
    EXPECT_EQ(ej[0].fVirt, V | FCONTROL | FSHIFT);
    EXPECT_EQ(ej[1].key, kF3);
    EXPECT_EQ(ej[1].fVirt, V);  // sorted: F3 before Shift+F3
    EXPECT_EQ(ej[3].cmd, 57634);
    const auto je = entries(mgr.GetAccelTable(612));
    ASSERT_EQ(je.size(), 1u);
    EXPECT_EQ(je[0].cmd, 57601);
    // The accelerator resource of 610 has only two entries. The third is Ctrl+Shift+O for 57601:
    // keys belong to the command, so each menu that contains it gets them.
    EXPECT_EQ(entries(mgr.GetAccelTable(610)).size(), 3u);
    EXPECT_EQ(mgr.GetAccelTable(610), mgr.GetAccelTableAt(2));
    // An id other than the three has no table, even after loading.
    EXPECT_EQ(mgr.GetAccelTable(613), nullptr);
    EXPECT_EQ(mgr.GetAccelTable(0), nullptr);
    // 57600 is in no menu: its Ctrl+N is dropped.
    EXPECT_EQ(mgr.GetUserData().FindCmd(57600), nullptr);
}

TEST_F(AccelTest, UpdateMenuTextShowsTheFirstKeyBehindATab)
{
    start();
    struct Case {
        UINT id;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {57601, "Open(&O)...\tCtrl+O", "Open(&O)...\tCtrl+Shift+O"},  // text cut, first key appended
        {57602, "Close(&C)\tCtrl+W", "Close(&C)"},                     // no key: no tab
        {36005, "Next(&N)", "Next(&N)\tF3"},
        {36005, "Next(&N)\tF3", "Next(&N)\tF3"},                       // already right: unchanged
        {0xF120, "Restore", "Restore"},                                // system command
        {37000, "Choice", "Choice"},                                   // dynamic item
        {36999, "", ""},                                               // empty text
    };
    for (const Case& c : cases) {
        CMenu menu;
        // A menu of one item is enough, because the text depends on the item's id and on its own
        // text up to the tab.
        menu.m_items = {item(c.id, c.text)};
        mgr.UpdateMenuText(&menu, FALSE);
        CString text;
        menu.GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(std::string(text.GetString()), c.expected) << c.text;
        // Changing the text must not change the id, or the item would send another command.
        EXPECT_EQ(menu.GetMenuItemID(0), c.id) << c.text;
    }
}

TEST_F(AccelTest, UpdateMenuTextLeavesSeparatorsAndGoesIntoSubmenusOnlyWhenAsked)
{
    start();
    for (BOOL recurse : {FALSE, TRUE}) {
        CMenu menu;
        // Loaded anew for each pass, so that texts written by one pass cannot show up in the
        // other.
        ASSERT_TRUE(menu.LoadMenu(611));
        CMenu* file = menu.GetSubMenu(0);
        mgr.UpdateMenuText(file, recurse);
        CString text;
        file->GetMenuString(2, text, MF_BYPOSITION);
        // Position 2 is the separator, which has neither id nor text and must stay that way.
        EXPECT_EQ(file->GetMenuItemID(2), 0u);
        EXPECT_TRUE(text.IsEmpty());
        file->GetMenuString(4, text, MF_BYPOSITION);
        EXPECT_EQ(std::string(text.GetString()), "Edit");  // a pop-up's text loses its tab part
        ASSERT_NE(file->GetSubMenu(4), nullptr);
        file->GetSubMenu(4)->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(std::string(text.GetString()), recurse ? "Copy(&C)\tCtrl+C" : "Copy(&C)");
    }
}

TEST_F(AccelTest, UserFileIsWrittenAsMagicCountAndPairsAndReadBack)
{
    start();
    ASSERT_TRUE(mgr.SaveUserAccel());
    std::string bytes;
    ASSERT_TRUE(platform::readAll(platform::toOsPath(mgr.path.GetString()), bytes));
    // Fourteen words, 56 bytes: magic, pair count, then six pairs of command and key. Open is
    // listed once although two resources give it the same key, and Close is left out because it
    // has no key.
    const std::vector<DWORD> expected = {0xF80AA08F, 6,          57601, key(FCONTROL | FSHIFT, 'O'),
                                         36005,      key(0, kF3), 36005, key(FSHIFT, kF3),
                                         57634,      key(FCONTROL, 'C'), 0xF120, key(FCONTROL, kF5),
                                         37000,      key(FCONTROL, '1')};
    ASSERT_EQ(bytes.size(), expected.size() * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);

    CoptAccelData read;
    ASSERT_TRUE(mgr.ReadAccelFile(mgr.path, &read));
    // Five commands from six pairs, since 36005 has two keys under a single entry.
    ASSERT_EQ(read.GetCount(), 5);
    EXPECT_EQ(read.FindCmd(36005)->GetAt(1), key(FSHIFT, kF3));
}

TEST_F(AccelTest, UserFileKeysReplaceTheResourceKeysInTheFileOrder)
{
    // The keys are filtered one by one, so a refused pair does not spoil the rest of the file.
    writeFile({0xF80AA08F, 6, 36005, key(FSHIFT, kF3), 36005, key(0, kF3),
               57601, OptPackKey(V, 'A'),                     // A without Ctrl or Alt: dropped
               57602, OptPackKey(V | FCONTROL, 'A'),          // the same with Ctrl survives
               57634, OptPackKey(V | FCONTROL, 'A'),          // already Close's: the first wins
               40000, key(FCONTROL, 'Q')});                   // in no menu: dropped
    start();
    // The file's order is kept and not sorted. It decides which key the menu shows, so Shift+F3
    // now comes first.
    EXPECT_EQ(keysOf(36005), (std::vector<DWORD>{key(FSHIFT, kF3), key(0, kF3)}));
    // A command whose file key was dropped does not get its resource key Ctrl+Shift+O back.
    EXPECT_TRUE(keysOf(57601).empty());
    EXPECT_EQ(keysOf(57602), (std::vector<DWORD>{key(FCONTROL, 'A')}));
    EXPECT_TRUE(keysOf(57634).empty());
    EXPECT_EQ(mgr.GetUserData().FindCmd(40000), nullptr);
}

TEST_F(AccelTest, UserFileWithNoPairsLeavesEveryCommandWithoutKeys)
{
    // A correct header with a count of 0 is a valid file meaning that there are no keys, so the
    // resource keys are not used. With nothing to put in it, the table is null rather than empty.
    writeFile({0xF80AA08F, 0});
    start();
    EXPECT_EQ(mgr.GetUserData().GetCount(), 0);
    EXPECT_EQ(mgr.GetAccelTable(611), nullptr);
}

TEST_F(AccelTest, ShortForeignOrMissingUserFileGivesTheResourceKeys)
{
    // The first file announces two pairs and holds one. It is refused as a whole; had its single
    // pair been kept, 36005 would have Shift+F3 alone.
    const std::vector<std::vector<DWORD>> files = {
        {0xF80AA08F, 2, 36005, key(FSHIFT, kF3)},  // ends inside the pairs
        {0x12345678, 0},                           // wrong magic
        {0xF80AA08F}};                             // no count
    for (const auto& words : files) {
        writeFile(words);
        // The same manager is loaded again for each file, so loading has to replace the earlier
        // state and not add to it.
        start();
        EXPECT_EQ(keysOf(36005), (std::vector<DWORD>{key(0, kF3), key(FSHIFT, kF3)}));
    }
    QFile::remove(dir.path() + "/user.acl");
    start();
    EXPECT_EQ(keysOf(57601), (std::vector<DWORD>{key(FCONTROL | FSHIFT, 'O')}));
}

TEST_F(AccelTest, AllowedKeysFollowTheModifierRules)
{
    struct Case {
        BYTE flags;
        WORD vk;
        bool allowed;
    };
    // Letters need Ctrl or Alt, and Shift alone is not enough. Delete needs a modifier, while Esc
    // does not. The last row lacks one of the two required flags or sets a bit, 0x20, that is not
    // a known modifier.
    const Case cases[] = {
        {V, 0x1B, true},                 {V | FALT, 0x87, true},           // Esc, F24
        {V, 'A', false},                 {V | FSHIFT, 'A', false},         {V | FALT, 'A', true},
        {V | FCONTROL, 0x20, true},      {V | FCONTROL, 0x6C, false},      // Space; the pad separator
        {V, 0x2E, false},                {V | FSHIFT, 0x2E, true},         {V | FSHIFT, 0x0D, true},
        {V | FCONTROL, 0x09, false},                                       // Tab
        {FVIRTKEY | FCONTROL, 'A', false}, {FNOINVERT | FCONTROL, 'A', false}, {V | FCONTROL | 0x20, 'A', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mgr.IsAllowedKey(OptPackKey(c.flags, c.vk)) != FALSE, c.allowed)
            << int(c.flags) << " " << c.vk;
}

TEST_F(AccelTest, KeyTextsNameModifiersInCtrlAltShiftOrder)
{
    struct Case {
        UINT vk;
        BYTE flags;
        BOOL modifiersOnly;
        const char* text;
    };
    // With modifiersOnly the key itself is left out, which gives "Alt+Shift" for L. Without
    // FVIRTKEY the value is taken as a character, so 'x' stays in lower case. A key without a name
    // gives an empty text.
    const Case cases[] = {
        {kF5, V | FCONTROL, FALSE, "Ctrl+F5"},        {'L', V | FCONTROL | FSHIFT, FALSE, "Ctrl+Shift+L"},
        {'L', V | FSHIFT | FALT, TRUE, "Alt+Shift"},  {0x61, V, FALSE, "Num 1"},
        {0x22, V | FALT, FALSE, "Alt+Page Down"},     {0xA1, V, FALSE, "Right Shift"},
        {0x07, V, FALSE, ""},                          {'x', FNOINVERT | FCONTROL, FALSE, "Ctrl+x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(GetAccelText(c.vk, c.flags, c.modifiersOnly).GetString()), c.text);
}

}  // namespace
