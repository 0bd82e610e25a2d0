// The keyboard dialog: the keys its field captures and refuses, Esc and Enter
// captured without closing it, and the key list written as text or CSV.
#include "optAccelDlg.h"

#include "platform/files.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "platform/msgbox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::MenuItem;
// FVIRTKEY makes the key of an ACCEL a virtual-key code instead of a character, so 'O' below means
// the O key itself.
const BYTE V = FVIRTKEY | FNOINVERT;

class AccelDlg : public ::testing::Test {
protected:
    // The menus and accelerators have to be registered before Initialize, which builds the
    // catalogue from them; the first test reads that catalogue with no further call.
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::setMenuResource(611, {MenuItem{0, J("ファイル(&F)"),
                                                 {MenuItem{57601, J("開く(&O)...\tCtrl+O"), {}},
                                                  MenuItem{0, J("新規作成(&N)"), {MenuItem{36001, "EJ", {}}}}}}});
        // Resource 612 repeats the top menu title and command 57601 of 611, so the tests also
        // cover merging: the catalogue must list the command once.
        platform::setMenuResource(612, {MenuItem{0, J("ファイル(&F)"), {MenuItem{57601, J("開く(&O)..."), {}}}}});
        platform::setMenuResource(610, {MenuItem{0, J("ツール(&T)"), {MenuItem{36039, J("環境設定(&O)..."), {}}}}});
        platform::setAcceleratorResource(611, {ACCEL{V | FCONTROL, 'O', 57601}});
        platform::setAcceleratorResource(612, {});
        platform::setAcceleratorResource(610, {ACCEL{V | FCONTROL, 'M', 36039}});
        ASSERT_TRUE(mgr.Initialize());
    }
    // The handler set by a test captures that test's locals by reference, so it must not outlive
    // the test.
    void TearDown() override { platform::setModalHandler({}); }
    class Manager : public CoptAccelDataMgr {
    public:
        Manager() : CoptAccelDataMgr(nullptr) {}
    } mgr;
};

TEST_F(AccelDlg, TheCatalogueNamesEveryCommandUnderItsTopMenuWithSubMenusInTheName)
{
    const CoptAccelMenuData& menu = mgr.GetMenuData();
    // Three resources give two groups because 611 and 612 share a title. The first group holds
    // 57601 and 36001, with mnemonics, dots and the tab text stripped from their names.
    ASSERT_EQ(menu.GetCount(), 2);
    EXPECT_EQ(std::string(menu.GetAt(0)->GetName().GetString()), J("ファイル"));
    ASSERT_EQ(menu.GetAt(0)->GetCount(), 2);
    EXPECT_EQ(std::string(menu.GetAt(0)->GetAt(0)->GetName().GetString()), J("開く"));
    EXPECT_EQ(std::string(menu.GetAt(0)->GetAt(1)->GetName().GetString()), J("新規作成 / EJ"));
    EXPECT_EQ(menu.GetDisplayNames(36039), std::vector<CString>{J("[ツール] 環境設定").c_str()});
}

struct Press {
    UINT vk;
    BYTE modifiers;
    const char* shown;  // the field's text
    bool captured;
};

TEST_F(AccelDlg, TheFieldCapturesAllowedKeysOnlyAndEscAndEnterDoNotCloseTheDialog)
{
    // One dialog takes the whole sequence, so each press must replace what the last one left:
    // plain Enter after Esc empties both text and key. Shift+A shows only its modifier, because
    // Shift alone is not enough for a letter. 0x10 is the Shift key itself and 108 the separator
    // key; both leave just the "Ctrl + " prefix.
    const Press presses[] = {
        {'A', FSHIFT, "Shift + ", false},      {'A', FCONTROL, "Ctrl+A", true},
        {27, 0, "Esc", true},                  {13, 0, "", false},
        {13, FCONTROL, "Ctrl+Enter", true},    {0x10, FCONTROL, "Ctrl + ", false},
        {'5', FALT | FSHIFT, "Alt+Shift+5", true}, {108, FCONTROL, "Ctrl + ", false},
    };
    std::vector<std::string> shown;
    std::vector<bool> captured, assignEnabled;
    platform::setModalHandler([&](CDialog& dlg) {
        auto& accel = dynamic_cast<CoptAccelDlg&>(dlg);
        for (const Press& p : presses) {
            accel.KeyField()->KeyPressed(p.vk, p.modifiers);
            CString text;
            accel.KeyField()->GetWindowText(text);
            shown.push_back(text.GetString());
            captured.push_back(accel.KeyField()->GetKey() != 0);
            assignEnabled.push_back(accel.GetDlgItem(6321)->IsWindowEnabled() != 0);
        }
        // This command ends the box. The Esc and Enter presses above reached the field as ordinary
        // keys, and the loop went on after them.
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CoptAccelDlg dialog;
    dialog.SetAccelDataMgr(&mgr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    for (size_t i = 0; i < std::size(presses); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i], presses[i].shown);
        EXPECT_EQ(captured[i], presses[i].captured);
        EXPECT_EQ(assignEnabled[i], presses[i].captured);
    }
}

TEST_F(AccelDlg, TheListIsWrittenPaddedAsTextOrCommaSeparated)
{
    ASSERT_TRUE(mgr.LoadUserAccel());
    CoptAccelListDlg list;
    list.SetListData(&mgr.GetUserData(), &mgr.GetMenuData());
    // WriteList writes the rows built here, so the data must be set first. Resource 612 has no
    // accelerators, which leaves Ctrl+O and Ctrl+M.
    list.BuildRows();
    ASSERT_EQ(list.GetRows().size(), 2u);
    QTemporaryDir dir;
    const std::string text = platform::fromOsPath(dir.path().toStdString() + "/keys.txt");
    const std::string csv = platform::fromOsPath(dir.path().toStdString() + "/keys.CSV");
    ASSERT_TRUE(list.WriteList(text.c_str(), TRUE, FALSE));
    ASSERT_TRUE(list.WriteList(csv.c_str(), TRUE, TRUE));
    std::string bytes;
    ASSERT_TRUE(platform::readAll(dir.path().toStdString() + "/keys.txt", bytes));
    // Fills to the column width in bytes, and adds one space when the text already reaches it, so
    // columns stay apart: "Ctrl+O" gets 24 spaces at width 30, while a 30-byte text becomes 31.
    auto pad = [](std::string s, size_t width) {
        s.resize(std::max(width, s.size() + (s.size() >= width ? 1 : 0)), ' ');
        return s;
    };
    const std::string expected = pad(J("アクセラレータキー"), 30) + pad(J("分類"), 20) + J("コマンド") + "\r\n" +
                                 pad("Ctrl+O", 30) + pad(J("ファイル"), 20) + J("開く") + "\r\n" + pad("Ctrl+M", 30) +
                                 pad(J("ツール"), 20) + J("環境設定") + "\r\n";
    EXPECT_EQ(bytes, expected);
    ASSERT_TRUE(platform::readAll(dir.path().toStdString() + "/keys.CSV", bytes));
    EXPECT_EQ(bytes, J("アクセラレータキー,分類,コマンド\r\nCtrl+O,ファイル,開く\r\nCtrl+M,ツール,環境設定\r\n"));
    // The folder "none" does not exist; the writer reports failure and does not create it.
    EXPECT_FALSE(list.WriteList(platform::fromOsPath(dir.path().toStdString() + "/none/x.txt").c_str(), TRUE, FALSE));
}

}  // namespace
