// The memory library's operation dialog in the running workbench, opened the
// way the library opens it (its operation callback): the file page copies,
// moves and deletes a memory with progress, naming what it transferred; the
// sharing page shares it in a team folder; a shared one gets another
// administrator and then stops being shared. The memory's settings dialog
// reaches the same dialog for a database it lists.
#include "workbenchRun.h"

#include "fileOperationDlg.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/filedialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "sharedFileLib.h"
#include "trmAccessManage.h"
#include "trmCallbacks.h"
#include "trmOperationDlg.h"
#include "tmStore.h"
#include "tmText.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using OperationDlgFn = int (*)(const char*, const char*, const char*, int*);
using LastResultFn = int (*)(int*, int*, const char**, const char**, const char**, const char**, const char**, int*);

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool boxSaid(const char* text)
{
    for (const platform::BoxRecord& b : platform::recordedBoxes())
        if (b.text.find(J(text)) != std::string::npos)
            return true;
    return false;
}

class WorkbenchTrmOperation : public WorkbenchRun {
protected:
    WorkbenchTrmOperation() : WorkbenchRun(writeEdictFixture, "QuillonTrmOperation") {}
    void SetUp() override
    {
        WorkbenchRun::SetUp();
        const char* home = std::getenv("HOME");
        m_home = home ? home : "";
        // His own things lie under his home folder; the team folder does not.
        setenv("HOME", (work + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (work + "/home/.config").c_str(), 1);
        mine = fs::path(work) / "home" / "mine";
        local = fs::path(work) / "home" / "elsewhere";
        share = fs::path(work) / "team";
        for (const fs::path& p : {mine, local, share})
            fs::create_directories(p);
    }
    void TearDown() override
    {
        platform::setModalHandler({});
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", m_home.c_str(), 1);
    }
    // A memory of the user's with one pair in it, at mine/<file>.
    std::string memory(CveltoMainFrame* main, const char* file)
    {
        CtrmAccessManage* trm = main->GetTrmAccessManage(FALSE);
        EXPECT_NE(trm, nullptr);
        EXPECT_EQ(trm->TMAddSentencePairDirect(J("The “shared” memory.").c_str(), J("共有の“訳”メモリ。").c_str(), 0), 0);
        CString writable;
        EXPECT_EQ(trm->TMGetWritableUserDBPath(writable), 0);
        const fs::path to = mine / file;
        fs::copy_file(platform::toOsPath(writable.GetString()), to, fs::copy_options::overwrite_existing);
        return to.string();
    }
    // The library's call: the dialog for the memory at path.
    static int operate(const std::string& path, const char* name, const char* comment, int* closed)
    {
        return reinterpret_cast<OperationDlgFn>(g_trmCallbacks[0])(platform::fromOsPath(path).c_str(), J(name).c_str(),
                                                                    J(comment).c_str(), closed);
    }
    static DfileOperationResult lastResult()
    {
        DfileOperationResult r;
        const char *item = nullptr, *dest = nullptr, *download = nullptr, *name = nullptr, *comment = nullptr;
        EXPECT_EQ(reinterpret_cast<LastResultFn>(g_trmCallbacks[1])(&r.m_nKind, &r.m_nFlag, &item, &dest, &download,
                                                                    &name, &comment, &r.m_bDone),
                  0);
        r.m_strItemPath = item;
        r.m_strDestPath = dest;
        r.m_strDownloadPath = download;
        r.m_strName = name;
        return r;
    }
    static std::string os(const CString& s) { return platform::toOsPath(s.GetString()); }
    static void type(CWnd* page, UINT id, const std::string& text)
    {
        page->GetDlgItem(id)->SetWindowText(text.c_str());
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
    }
    static void click(CWnd* w, UINT id) { SendMessageA(GetDlgItem(w->m_hWnd, id), BM_CLICK, 0, 0); }

    fs::path mine, local, share;
    std::string m_home;
};

struct FileCase {
    const char* name;
    UINT op;            // the radio button
    bool toTeam;        // the destination is the team folder
    int answer;         // the answer to the move or delete question
    int dialogResult;   // 1 OK, 2 closed
    bool sourceStays;
    bool destination;   // a file lands in the destination folder
    int closed;         // the closed flag afterwards
    bool registered;    // a shared item comes of it
};

const FileCase kFileCases[] = {
    {"Copy", IDC_FILEOP_COPY, false, IDYES, 1, true, true, 0, false},
    {"Move", IDC_FILEOP_MOVE, false, IDYES, 1, false, true, 1, false},
    {"MoveIntoTheTeamFolder", IDC_FILEOP_MOVE, true, IDYES, 1, false, true, 1, true},
    {"Delete", IDC_FILEOP_DELETE, false, IDYES, 1, false, false, 1, false},
    {"DeleteAnsweredNo", IDC_FILEOP_DELETE, false, IDNO, 2, true, false, 0, false},
};

class WorkbenchTrmFilePage : public WorkbenchTrmOperation, public testing::WithParamInterface<FileCase> {
protected:
    void run()
    {
        const FileCase& c = GetParam();
        CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        ASSERT_NE(main, nullptr);
        const std::string item = memory(main, "チーム.qtm");
        ASSERT_FALSE(readFile(item).empty());
        const fs::path folder = c.toTeam ? share : local;
        std::vector<std::pair<int, int>> progress;
        bool runWasGrey = false;
        platform::clearRecordedBoxes();
        platform::setModalHandler([&](CDialog& d) {
            auto* sheet = dynamic_cast<CtrmOperationDlg*>(&d);
            ASSERT_NE(sheet, nullptr);
            auto* page = dynamic_cast<CfileOperationFilePage*>(sheet->GetActivePage());
            ASSERT_NE(page, nullptr);
            click(page, c.op);
            type(page, IDC_FILEOP_DEST_FOLDER, "");
            // A copy or move without a folder cannot run; a delete needs none.
            runWasGrey = !sheet->GetDlgItem(IDOK)->IsWindowEnabled();
            type(page, IDC_FILEOP_DEST_FOLDER, platform::fromOsPath(folder.string()));
            type(page, IDC_FILEOP_NAME, J("新しい“名前”"));
            platform::queueAnswer(c.answer);
            click(sheet, IDOK);
            progress = page->ProgressSteps();
            if (c.dialogResult == 2)
                click(sheet, IDCANCEL);
        });
        int closed = 0;
        EXPECT_EQ(operate(item, "チームのメモリ", "comment", &closed), c.dialogResult);
        EXPECT_EQ(runWasGrey, c.op != IDC_FILEOP_DELETE);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(fs::exists(item), c.sourceStays);
        const fs::path landed = folder / "チーム.qtm";
        EXPECT_EQ(fs::exists(landed), c.destination);
        if (c.destination) {
            CString name;
            EXPECT_EQ(main->GetTrmAccessManage(FALSE)->TMGetOtherDBNameAtPath(platform::fromOsPath(landed.string()).c_str(), name), 0);
            EXPECT_EQ(std::string(name.GetString()), J("新しい“名前”"));
        }
        if (c.dialogResult == 1) {
            EXPECT_FALSE(progress.empty());
            EXPECT_EQ(progress.front().first, 0);
            EXPECT_EQ(progress.back().first, progress.back().second);
            const DfileOperationResult r = lastResult();
            EXPECT_EQ(r.m_nKind, c.op - IDC_FILEOP_COPY);
            EXPECT_EQ(r.m_bDone, 1);
            EXPECT_EQ(os(r.m_strItemPath), item);
        }
        const std::vector<DsharedFileInfo> shared = CsharedFileMgr::GetInstance()->ExtractInfoByType(SHARED_ITEM_TMDB);
        ASSERT_EQ(shared.size(), c.registered ? 1u : 0u);
        if (c.registered) {
            // The team folder holds the memory; his download copy is named too.
            EXPECT_EQ(os(shared[0].strNetPath), landed.string());
            const std::string download = os(shared[0].strDownloadPath);
            EXPECT_NE(download, landed.string());
            EXPECT_TRUE(fs::exists(download));
            CString name;
            EXPECT_EQ(main->GetTrmAccessManage(FALSE)->TMGetOtherDBNameAtPath(shared[0].strDownloadPath, name), 0);
            EXPECT_EQ(std::string(name.GetString()), J("新しい“名前”"));
            EXPECT_TRUE(boxSaid("はネットワーク上に共有されました。"));
        }
        closeWithoutSaving(main);
    }
};

}  // namespace

TEST_P(WorkbenchTrmFilePage, RunsTheOperation) { run(); }

INSTANTIATE_TEST_SUITE_P(Cases, WorkbenchTrmFilePage, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// A missing destination folder is refused with a message, and nothing moves.
TEST_F(WorkbenchTrmOperation, AMissingFolderIsRefusedAndTheDialogStaysOpen)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    const std::string item = memory(main, "memo.qtm");
    platform::clearRecordedBoxes();
    platform::setModalHandler([&](CDialog& d) {
        auto* sheet = dynamic_cast<CtrmOperationDlg*>(&d);
        ASSERT_NE(sheet, nullptr);
        CWnd* page = sheet->GetActivePage();
        click(page, IDC_FILEOP_MOVE);
        type(page, IDC_FILEOP_DEST_FOLDER, (local / "gone").string());
        platform::queueAnswer(IDYES);
        click(sheet, IDOK);
        EXPECT_TRUE(boxSaid("転送先のフォルダがみつかりません。"));
        click(sheet, IDCANCEL);
    });
    int closed = 0;
    EXPECT_EQ(operate(item, "memo", "", &closed), 2);
    EXPECT_TRUE(fs::exists(item));
    EXPECT_EQ(closed, 0);
    closeWithoutSaving(main);
}

// The user shares his memory in the team folder as its administrator; then
// adds a colleague's key (a second time refused), and at last stops sharing:
// his key leaves the administrator file, the register forgets the item, and
// the team folder keeps the file.
TEST_F(WorkbenchTrmOperation, ShareThenChangeAdministratorsThenStopSharing)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    const std::string item = memory(main, "team.qtm");
    const std::string own = sharedfile::ownAdminKey();
    ASSERT_TRUE(sharedfile::isValidAdminKey(own));

    // A folder inside his home is no team folder.
    platform::clearRecordedBoxes();
    platform::setModalHandler([&](CDialog& d) {
        auto* sheet = dynamic_cast<CtrmOperationDlg*>(&d);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(1));
        auto* page = dynamic_cast<CfileOperationStartSharedPage*>(sheet->GetActivePage());
        ASSERT_NE(page, nullptr);
        type(page, IDC_FILEOP_SHARE_FOLDER, local.string());
        click(sheet, IDOK);
        EXPECT_TRUE(boxSaid("共有を開始する場合は、転送先にネットワーク上のフォルダを指定してください。"));
        type(page, IDC_FILEOP_SHARE_FOLDER, share.string());
        click(sheet, IDOK);
    });
    int closed = 0;
    ASSERT_EQ(operate(item, "チーム", "共有する", &closed), 1);
    EXPECT_TRUE(boxSaid("共有を開始しました。"));
    const fs::path net = share / "team.qtm";
    ASSERT_TRUE(fs::exists(net));
    std::vector<std::string> admins;
    ASSERT_EQ(sharedfile::readAdmins(net.string(), admins), sharedfile::OK);
    EXPECT_EQ(admins, std::vector<std::string>{own});
    DfileOperationResult r = lastResult();
    EXPECT_EQ(r.m_nKind, 3);
    EXPECT_EQ(os(r.m_strDestPath), net.string());
    std::vector<DsharedFileInfo> shared = CsharedFileMgr::GetInstance()->ExtractInfoByType(SHARED_ITEM_TMDB);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(os(shared[0].strNetPath), net.string());
    EXPECT_EQ(os(shared[0].strDownloadPath), item);
    CString name;
    EXPECT_EQ(main->GetTrmAccessManage(FALSE)->TMGetOtherDBNameAtPath(platform::fromOsPath(net.string()).c_str(), name), 0);
    EXPECT_EQ(std::string(name.GetString()), J("チーム"));

    // The shared memory's dialog offers the administrators.
    const std::string colleague = "otherhost\\colleague";
    std::vector<std::string> listed;
    platform::clearRecordedBoxes();
    platform::setModalHandler([&](CDialog& d) {
        if (auto* add = dynamic_cast<CfileOperationAddAdminDlg*>(&d)) {
            add->GetDlgItem(IDC_FILEOP_ADMIN_KEY)->SetWindowText(colleague.c_str());
            add->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILEOP_ADMIN_KEY, EN_CHANGE), 0);
            click(add, IDOK);
            return;
        }
        auto* sheet = dynamic_cast<CtrmOperationDlg*>(&d);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(1));
        auto* page = dynamic_cast<CfileOperationEditSharedPage*>(sheet->GetActivePage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_nState & CfileOperationEditSharedPage::MAY_CHANGE, CfileOperationEditSharedPage::MAY_CHANGE);
        click(page, IDC_FILEOP_CHANGE_ADMINS);
        ASSERT_EQ(page->List().GetItemCount(), 1);
        // Nothing changed yet: the run button is grey.
        EXPECT_FALSE(sheet->GetDlgItem(IDOK)->IsWindowEnabled());
        click(page, IDC_FILEOP_ADMIN_ADD);
        ASSERT_EQ(page->List().GetItemCount(), 2);
        EXPECT_EQ(std::string(page->List().GetItemText(1, 0).GetString()), "colleague");
        EXPECT_EQ(std::string(page->List().GetItemText(1, 1).GetString()), "otherhost");
        click(page, IDC_FILEOP_ADMIN_ADD);
        EXPECT_TRUE(boxSaid("同じキーの管理者が存在します。管理者の追加は失敗しました。"));
        EXPECT_EQ(page->List().GetItemCount(), 2);
        listed = page->m_edited;
        click(sheet, IDOK);
    });
    closed = 0;
    ASSERT_EQ(operate(net.string(), "チーム", "", &closed), 1);
    EXPECT_TRUE(boxSaid("管理者を変更しました。"));
    ASSERT_EQ(sharedfile::readAdmins(net.string(), admins), sharedfile::OK);
    EXPECT_EQ(admins, (std::vector<std::string>{own, colleague}));
    EXPECT_EQ(listed, admins);

    platform::clearRecordedBoxes();
    platform::setModalHandler([&](CDialog& d) {
        auto* sheet = dynamic_cast<CtrmOperationDlg*>(&d);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(1));
        CWnd* page = sheet->GetActivePage();
        click(page, IDC_FILEOP_STOP_SHARING);
        platform::queueAnswer(IDYES);
        click(sheet, IDOK);
    });
    ASSERT_EQ(operate(net.string(), "チーム", "", &closed), 1);
    EXPECT_TRUE(boxSaid("の共有を解除しました。"));
    EXPECT_TRUE(CsharedFileMgr::GetInstance()->ExtractInfoByType(SHARED_ITEM_TMDB).empty());
    ASSERT_EQ(sharedfile::readAdmins(net.string(), admins), sharedfile::OK);
    EXPECT_EQ(admins, std::vector<std::string>{colleague});
    EXPECT_TRUE(fs::exists(net));
    EXPECT_TRUE(fs::exists(item));
    r = lastResult();
    EXPECT_EQ(r.m_nKind, 4);
    EXPECT_EQ(os(r.m_strItemPath), item);
    closeWithoutSaving(main);
}

namespace {

struct SettingsCase {
    const char* name;
    UINT op;
    bool sourceStays;
    bool libraryFollows;   // the library now works on the moved memory
};

const SettingsCase kSettingsCases[] = {
    {"Copy", IDC_FILEOP_COPY, true, false},
    {"Move", IDC_FILEOP_MOVE, false, true},
};

class WorkbenchTrmSettings : public WorkbenchTrmOperation, public testing::WithParamInterface<SettingsCase> {};

// The user's road to the dialog: the memory's settings (its menu command)
// list the databases, and 操作 opens the operation dialog for the chosen one.
TEST_P(WorkbenchTrmSettings, OperateOnTheWritableMemoryFromTheSettingsDialog)
{
    const SettingsCase& c = GetParam();
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    memory(main, "unused.qtm");
    CtrmAccessManage* trm = main->GetTrmAccessManage(FALSE);
    CString writableBefore;
    ASSERT_EQ(trm->TMGetWritableUserDBPath(writableBefore), 0);
    const std::string source = os(writableBefore);
    const fs::path landed = local / fs::path(source).filename();
    int listed = -1;
    bool operationOpened = false;
    platform::clearRecordedBoxes();
    platform::setModalHandler([&](CDialog& d) {
        auto* sheet = dynamic_cast<CtrmOperationDlg*>(&d);
        ASSERT_NE(sheet, nullptr);
        operationOpened = true;
        auto* page = dynamic_cast<CfileOperationFilePage*>(sheet->GetActivePage());
        ASSERT_NE(page, nullptr);
        click(page, c.op);
        type(page, IDC_FILEOP_DEST_FOLDER, platform::fromOsPath(local.string()));
        type(page, IDC_FILEOP_NAME, J("移した“訳”メモリ"));
        platform::queueAnswer(IDYES);
        click(sheet, IDOK);
    });
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The nested dialog and its questions are answered by the test.
        platform::setInteractive(false);
        auto* list = dlg->findChild<QListWidget*>("databases");
        auto* operate = dlg->findChild<QPushButton*>("operate");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(operate, nullptr);
        listed = list->count();
        EXPECT_FALSE(operate->isEnabled());
        list->setCurrentRow(0);
        EXPECT_TRUE(operate->isEnabled());
        operate->click();
        // The list shows the memory under its new name.
        ASSERT_GE(list->count(), 1);
        EXPECT_EQ(list->item(0)->text().contains(QString::fromUtf8("移した“訳”メモリ")), c.libraryFollows);
        dlg->reject();
    });
    platform::setInteractive(true);
    main->SendMessage(WM_COMMAND, MAIN_CMD_TM_PREFERENCES, 0);
    platform::setInteractive(false);
    EXPECT_TRUE(operationOpened);
    EXPECT_GE(listed, 1);
    EXPECT_EQ(fs::exists(source), c.sourceStays);
    ASSERT_TRUE(fs::exists(landed));
    CString name;
    ASSERT_EQ(trm->TMGetOtherDBNameAtPath(platform::fromOsPath(landed.string()).c_str(), name), 0);
    EXPECT_EQ(std::string(name.GetString()), J("移した“訳”メモリ"));
    CString writableAfter;
    ASSERT_EQ(trm->TMGetWritableUserDBPath(writableAfter), 0);
    EXPECT_EQ(os(writableAfter), c.libraryFollows ? landed.string() : source);
    closeWithoutSaving(main);

    // The next start opens the registration memory where the user left it; a
    // start at the old place would have made a new, empty one there.
    main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    trm = main->GetTrmAccessManage(FALSE);
    ASSERT_NE(trm, nullptr);
    CString writableRestarted;
    ASSERT_EQ(trm->TMGetWritableUserDBPath(writableRestarted), 0);
    EXPECT_EQ(os(writableRestarted), c.libraryFollows ? landed.string() : source);
    EXPECT_EQ(fs::exists(source), c.sourceStays);
    EXPECT_EQ(trm->TMAddSentencePairDirect(J("After the “restart”.").c_str(), J("再起動の“後”。").c_str(), 0), 0);
    tmlib::Database reopened(c.libraryFollows ? landed.string() : source, true);
    ASSERT_TRUE(reopened.open());
    EXPECT_EQ(reopened.exact(tmlib::normalize("After the “restart”.")).size(), 1u);
    closeWithoutSaving(main);
}

// Two users share one memory: the first shares his in the team folder; the
// second adds it from the memory's settings in the running workbench, it
// becomes where his pairs go, a pair he registers goes up to the team, and
// the first user's download brings it. The list stays so after a restart.
TEST_F(WorkbenchTrmOperation, ASecondUserAddsTheSharedMemoryAndHisPairsReachTheFirst)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CtrmAccessManage* trm = main->GetTrmAccessManage(FALSE);
    ASSERT_NE(trm, nullptr);
    // The first user's memory, in his own home, with its name in it.
    const fs::path homeA = fs::path(work) / "homeA";
    fs::create_directories(homeA);
    const fs::path memoryA = homeA / "team.qtm";
    fs::rename(memory(main, "team.qtm"), memoryA);
    ASSERT_EQ(trm->TMSetDBNameAtPath(platform::fromOsPath(memoryA.string()).c_str(), J("チームの“訳”メモリ").c_str(), ""), 0);
    sharedfile::Registry userA((homeA / "shared-files").string());
    sharedfile::ShareRequest share1;
    share1.type = sharedfile::TYPE_TMDB;
    share1.itemPath = memoryA.string();
    share1.name = "チームの“訳”メモリ";
    share1.folder = share.string();
    std::string net;
    ASSERT_EQ(sharedfile::startSharing(userA, share1, net), sharedfile::OK);
    CString ownBefore;
    ASSERT_EQ(trm->TMGetWritableUserDBPath(ownBefore), 0);

    struct Try {
        std::string answer;      // the file chosen
        const char* message;     // what the box says, or null
        int rows;                // the list's rows afterwards
    };
    const fs::path notShared = mine / "plain.qtm";
    fs::copy_file(os(ownBefore), notShared);
    const Try tries[] = {
        {notShared.string(), "共有されている翻訳メモリではありません", 1},
        {net, nullptr, 2},
        {net, "すでに一覧にあります", 2},
    };
    std::vector<int> rows;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* list = dlg->findChild<QListWidget*>("databases");
        auto* add = dlg->findChild<QPushButton*>("addShared");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(add->isEnabled());
        platform::setInteractive(false);
        for (const Try& t : tries) {
            platform::clearRecordedBoxes();
            platform::queueFileAnswer(platform::fromOsPath(t.answer));
            add->click();
            rows.push_back(list->count());
            EXPECT_EQ(t.message ? boxSaid(t.message) : platform::recordedBoxes().empty(), true) << t.answer;
        }
        // The shared memory heads the list under its name.
        EXPECT_TRUE(list->item(0)->text().contains(QString::fromUtf8("チームの“訳”メモリ")));
        dlg->accept();
    });
    platform::setInteractive(true);
    main->SendMessage(WM_COMMAND, MAIN_CMD_TM_PREFERENCES, 0);
    platform::setInteractive(false);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], tries[i].rows) << i;

    // His pairs now go to his download copy of the team's memory.
    CString copy;
    ASSERT_EQ(trm->TMGetWritableUserDBPath(copy), 0);
    EXPECT_NE(os(copy), os(ownBefore));
    const std::vector<DsharedFileInfo> records = CsharedFileMgr::GetInstance()->ExtractInfoByType(SHARED_ITEM_TMDB);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(os(records[0].strNetPath), net);
    EXPECT_EQ(os(records[0].strDownloadPath), os(copy));
    EXPECT_EQ(trm->TMAddSentencePairDirect(J("The team’s “second” pair.").c_str(), J("チームの“二つ目”の対。").c_str(), 0), 0);
    const std::string key = tmlib::normalize("The team’s “second” pair.");
    {
        tmlib::Database team(net, true);
        ASSERT_TRUE(team.open());
        EXPECT_EQ(team.exact(key).size(), 1u);
    }
    sharedfile::Lock lock;
    EXPECT_EQ(lock.acquire(net, 0), sharedfile::OK);
    lock.release();
    closeWithoutSaving(main);

    // The first user sees the pair after his download.
    userA.load();
    EXPECT_TRUE(sharedfile::isModified(userA, sharedfile::TYPE_TMDB, net));
    ASSERT_EQ(sharedfile::download(userA, sharedfile::TYPE_TMDB, net), sharedfile::OK);
    {
        tmlib::Database mineA(memoryA.string(), true);
        ASSERT_TRUE(mineA.open());
        EXPECT_EQ(mineA.exact(key).size(), 1u);
    }

    // The second user's next start still registers into the team's memory.
    main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CString again;
    ASSERT_EQ(main->GetTrmAccessManage(FALSE)->TMGetWritableUserDBPath(again), 0);
    EXPECT_EQ(os(again), os(copy));
    closeWithoutSaving(main);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbenchTrmSettings, testing::ValuesIn(kSettingsCases),
                         [](const testing::TestParamInfo<SettingsCase>& i) { return std::string(i.param.name); });

}  // namespace
