// The tools menu's shared-files command in the running workbench: the dialog
// lists the user's shared items with their state and whether the shared copy
// changed, downloads the changed ones, and reports an unreachable share with
// the user's copy kept.
#include "workbenchRun.h"

#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "sharedFileLib.h"
#include "toolSharedFilesDlg.h"
#include "trmAccessManage.h"
#include "dataAppParam.h"
#include "veltoAboutDlg.h"
#include "platform/broadcast.h"
#include "processGroup.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

const std::string kOld = "“Shared” memory\xC2\xA0— 共有の訳メモリ\n";
const std::string kNew = kOld + "B が登録した対訳\xC2\xA0— a pair B registered\n";

class WorkbenchSharedFiles : public WorkbenchRun {
protected:
    WorkbenchSharedFiles() : WorkbenchRun(writeEdictFixture, "QuillonSharedFiles") {}
    void SetUp() override
    {
        WorkbenchRun::SetUp();
        // The user's register and profile live in the test's own folder.
        setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
        share = fs::path(work) / "share";
        mine = fs::path(work) / "mine";
        fs::create_directories(share);
        fs::create_directories(mine);
    }
    void TearDown() override
    {
        platform::setModalHandler({});
        unsetenv("XDG_CONFIG_HOME");
    }
    // A memory another user shares: registered with its download copy, then
    // changed in the shared folder by that user.
    std::string sharedByOther()
    {
        const fs::path net = share / "team.qtm";
        writeFile(net, kOld);
        writeFile(mine / "team.qtm", kOld);
        sharedfile::Registry registry(sharedfile::Registry::defaultFile());
        sharedfile::Record r;
        r.type = sharedfile::TYPE_TMDB;
        r.netPath = net.string();
        r.downloadPath = (mine / "team.qtm").string();
        r.name = "チームの“訳メモリ”";
        r.stamp = sharedfile::stampOf(net.string());
        EXPECT_EQ(registry.add(r), sharedfile::OK);
        writeFile(net, kNew);
        return net.string();
    }
    static std::string cell(CListCtrl& list, int row, int col) { return list.GetItemText(row, col).GetString(); }
    // The user picks a download choice.
    static void choose(CDialog& d, int index)
    {
        auto* choice = static_cast<CComboBox*>(d.GetDlgItem(IDC_SHARED_FILES_CHOICE));
        choice->SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHARED_FILES_CHOICE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(choice->GetSafeHwnd()));
    }
    static bool boxSaid(const char* text)
    {
        for (const platform::BoxRecord& b : platform::recordedBoxes())
            if (b.text.rfind(J(text), 0) == 0)
                return true;
        return false;
    }

    fs::path share, mine;
};

}  // namespace

TEST_F(WorkbenchSharedFiles, TheDialogListsAndDownloadsTheChangedMemory)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    const std::string net = sharedByOther();
    // A memory shared where it lies: listed, never downloaded.
    writeFile(mine / "local.qtm", "その場の“メモリ”\n");
    {
        sharedfile::Registry registry(sharedfile::Registry::defaultFile());
        sharedfile::Record r;
        r.type = sharedfile::TYPE_TMDB;
        r.netPath = r.downloadPath = (mine / "local.qtm").string();
        r.name = "local";
        r.stamp = sharedfile::stampOf(r.netPath);
        ASSERT_EQ(registry.add(r), sharedfile::OK);
    }
    platform::clearRecordedBoxes();
    bool shown = false;
    platform::setModalHandler([&](CDialog& d) {
        auto* dlg = dynamic_cast<CtoolSharedFilesDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        shown = true;
        CListCtrl& list = dlg->List();
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(cell(list, 0, 0), J("チームの“訳メモリ”"));
        EXPECT_EQ(cell(list, 0, 1), J("翻訳メモリ"));
        EXPECT_EQ(dlg->RowStates(), (std::vector<int>{1, 1}));
        EXPECT_EQ(cell(list, 0, 3), J("○"));
        EXPECT_EQ(cell(list, 1, 3), "--");
        EXPECT_EQ(cell(list, 0, 4), net);

        SendMessageA(GetDlgItem(d.m_hWnd, IDC_SHARED_FILES_TAB_ALL + 3), BM_CLICK, 0, 0);
        EXPECT_EQ(dlg->GetTab(), 3);
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(cell(list, 0, 3), J("更新あり"));
        EXPECT_EQ(cell(list, 1, 3), "---");

        choose(d, 1);
        ASSERT_EQ(dlg->ItemsToDownload().size(), 1u);
        choose(d, 2);
        EXPECT_TRUE(dlg->ItemsToDownload().empty());
        EXPECT_FALSE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_EQ(dlg->ItemsToDownload().size(), 1u);
        EXPECT_EQ(std::string(dlg->ItemsToDownload()[0].strName.GetString()), "local");
        choose(d, 1);

        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(boxSaid("共有ファイルの読み込みが完了しました。"));
        EXPECT_EQ(readFile(mine / "team.qtm"), kNew);
        EXPECT_EQ(cell(list, 0, 3), "---");
        // Nothing changed is left: the download button goes grey.
        EXPECT_FALSE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());

        // The share is unmounted: the download says so and keeps the copy.
        writeFile(share / "team.qtm", kNew + "more\n");
        fs::rename(share, fs::path(work) / "unmounted");
        choose(d, 0);
        platform::clearRecordedBoxes();
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(boxSaid("共有ファイルの読み込み中にエラーが発生しました。"));
        EXPECT_EQ(readFile(mine / "team.qtm"), kNew);
        fs::rename(fs::path(work) / "unmounted", share);
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    main->SendMessage(WM_COMMAND, 36202, 0);
    EXPECT_TRUE(shown);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchSharedFiles, WithNothingSharedTheDownloadIsGrey)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    bool shown = false;
    platform::setModalHandler([&](CDialog& d) {
        auto* dlg = dynamic_cast<CtoolSharedFilesDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(dlg->List().GetItemCount(), 0);
        EXPECT_FALSE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    main->SendMessage(WM_COMMAND, 36202, 0);
    EXPECT_TRUE(shown);
    closeWithoutSaving(main);
}

// The library's list marks shared memories with bit 0x10 of their attribute:
// 0x30 is shared, 0x20 is not; a shared one without an administrator file is
// not registered.
TEST_F(WorkbenchSharedFiles, TheMemoryListNamesTheSharedMemories)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    struct Row {
        const char* file;
        int attr;
        bool adminFile;
    };
    const Row rows[] = {{"both.qtm", 0x30, true}, {"not.qtm", 0x20, true}, {"noadmin.qtm", 0x10, false}};
    int n = 1;
    for (const Row& row : rows) {
        const fs::path p = share / row.file;
        writeFile(p, kOld);
        if (row.adminFile) {
            ASSERT_EQ(sharedfile::writeAdmins(p.string(), {sharedfile::ownAdminKey()}), sharedfile::OK);
        }
        char key[16];
        std::snprintf(key, sizeof key, "DBFILE%02d", n);
        app.WriteProfileString("TRANSMEM", key, p.string().c_str());
        std::snprintf(key, sizeof key, "DBNAME%02d", n);
        app.WriteProfileString("TRANSMEM", key, row.file);
        std::snprintf(key, sizeof key, "DBATTR%02d", n);
        app.WriteProfileInt("TRANSMEM", key, row.attr);
        ++n;
    }
    std::vector<std::pair<CString, CString>> list;
    CtrmAccessManage::GetSharedDBList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::string(list[0].second.GetString()), "both.qtm");
    EXPECT_EQ(std::string(list[1].second.GetString()), "noadmin.qtm");

    bool shown = false;
    platform::setModalHandler([&](CDialog& d) {
        auto* dlg = dynamic_cast<CtoolSharedFilesDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        shown = true;
        ASSERT_EQ(dlg->List().GetItemCount(), 1);
        EXPECT_EQ(cell(dlg->List(), 0, 0), "both.qtm");
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    main->SendMessage(WM_COMMAND, 36202, 0);
    EXPECT_TRUE(shown);
    closeWithoutSaving(main);
}

namespace {

// The start-up check: a memory another user changed is found once the first
// window is up; the user is asked unless he turned the question off.
struct BootCase {
    const char* name;
    int showMsg;     // the "ask before downloading" setting
    int answer;      // the answer to the question (when asked)
    bool asked;
    bool downloaded;
};

class WorkbenchSharedFilesOnBoot : public WorkbenchSharedFiles, public testing::WithParamInterface<BootCase> {
protected:
    // The test body of TEST_P; the fixture's start is protected.
    void run()
    {
        const BootCase& c = GetParam();
        sharedByOther();
        int asked = 0;
        platform::setModalHandler([&](CDialog& d) {
            ASSERT_NE(dynamic_cast<CbootDLMsgDlg*>(&d), nullptr);
            ++asked;
            SendMessageA(GetDlgItem(d.m_hWnd, c.answer), BM_CLICK, 0, 0);
        });
        platform::clearRecordedBoxes();
        CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        ASSERT_NE(main, nullptr);
        app.m_pAppParam->m_nDLOnBootShowMsg = c.showMsg;
        const std::string expected = c.downloaded ? kNew : kOld;
        pumpUntil([&] { return readFile(mine / "team.qtm") == expected && (asked > 0) == c.asked; }, 5000);
        pumpFor(300);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(readFile(mine / "team.qtm"), expected);
        EXPECT_EQ(boxSaid("共有ファイルの読み込みが完了しました。"), c.downloaded);
        // The check runs once: the memory changes again and nothing follows.
        writeFile(share / "team.qtm", kNew + "後の変更\n");
        pumpFor(400);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(readFile(mine / "team.qtm"), expected);
        closeWithoutSaving(main);
    }
};

const BootCase kBootCases[] = {
    {"AskedYes", 1, IDOK, true, true},
    {"AskedNo", 1, IDCANCEL, true, false},
    {"NotAsked", 0, IDOK, false, true},
};

}  // namespace

TEST_P(WorkbenchSharedFilesOnBoot, ChangedSharedFilesAtStart) { run(); }

INSTANTIATE_TEST_SUITE_P(Cases, WorkbenchSharedFilesOnBoot, testing::ValuesIn(kBootCases),
                         [](const testing::TestParamInfo<BootCase>& i) { return std::string(i.param.name); });

// 36201 downloads every shared file, changed or not, and reports a share that
// cannot be reached without touching the user's copy.
TEST_F(WorkbenchSharedFiles, ReloadAllFetchesEveryFileAndReportsAFailure)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    platform::setModalHandler([](CDialog& d) { SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0); });
    const std::string net = sharedByOther();
    // The user's copy is spoilt while the shared one is where he left it.
    {
        sharedfile::Registry registry(sharedfile::Registry::defaultFile());
        ASSERT_TRUE(registry.load());
        ASSERT_EQ(registry.setStamp(sharedfile::TYPE_TMDB, net, sharedfile::stampOf(net)), sharedfile::OK);
    }
    writeFile(mine / "team.qtm", "壊れた写し");
    platform::clearRecordedBoxes();
    main->SendMessage(WM_COMMAND, 36201, 0);
    EXPECT_TRUE(boxSaid("共有ファイルの読み込みが完了しました。"));
    EXPECT_EQ(readFile(mine / "team.qtm"), kNew);

    writeFile(mine / "team.qtm", "利用者の写し\xC2\xA0");
    fs::rename(share, fs::path(work) / "unmounted");
    platform::clearRecordedBoxes();
    main->SendMessage(WM_COMMAND, 36201, 0);
    EXPECT_TRUE(boxSaid("共有ファイルの読み込み中にエラーが発生しました。"));
    EXPECT_FALSE(boxSaid("共有ファイルの読み込みが完了しました。"));
    EXPECT_EQ(readFile(mine / "team.qtm"), "利用者の写し\xC2\xA0");
    fs::rename(fs::path(work) / "unmounted", share);
    closeWithoutSaving(main);
}

namespace {
// Whether the process holds a file of the folder open (its memory, say).
bool holdsFileUnder(qint64 pid, const fs::path& folder, const char* extension)
{
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const fs::path target = fs::read_symlink(fd.path(), ec);
        const std::string t = target.string();
        if (!ec && t.rfind(folder.string(), 0) == 0 && t.find(extension) != std::string::npos)
            return true;
    }
    return false;
}
}  // namespace

// Two workbench processes of one user: before the shared files are fetched
// again, the other one is told over the session bus to let go of its memory,
// and it closes the file.
TEST_F(WorkbenchSharedFiles, ReloadAllTellsAnotherWorkbenchProcessToLetGoOfItsMemory)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    const fs::path otherHome = fs::path(work) / "other";
    fs::create_directories(otherHome / "run");
    fs::permissions(otherHome / "run", fs::perms::owner_all);
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(otherHome.string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((otherHome / ".config").string()));
    env.insert("XDG_STATE_HOME", QString::fromStdString((otherHome / "state").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((otherHome / "run").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLON_NONINTERACTIVE", "1");
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startInOwnGroup(other);
    other.start(QUILLON_STAGE_DIR "/bin/quillon", {});
    ASSERT_TRUE(other.waitForStarted(15000));
    const qint64 pid = other.processId();
    // The other workbench works on its memory in its own home and has
    // joined the user's broadcasts.
    const QString peer = QString::fromStdString(platform::BroadcastPeer::peerName(getuid(), static_cast<long>(pid)));
    const bool opened = pumpUntil(
        [&] {
            return holdsFileUnder(pid, otherHome, ".qtm") &&
                   QDBusConnection::sessionBus().interface()->isServiceRegistered(peer).value();
        },
        60000);
    EXPECT_TRUE(opened);
    if (opened) {
        platform::setModalHandler([](CDialog& d) { SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0); });
        main->SendMessage(WM_COMMAND, 36201, 0);
        EXPECT_TRUE(pumpUntil([&] { return !holdsFileUnder(pid, otherHome, ".qtm"); }, 15000));
        EXPECT_EQ(other.state(), QProcess::Running);
    }
    killGroup(other, 15000);
    closeWithoutSaving(main);
}
