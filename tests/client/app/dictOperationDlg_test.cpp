// User dictionaries shared by two users in the running workbench: the first
// shares his dictionary from the dictionary page's 辞書操作, the second
// registers the shared file on his page, makes it his writable dictionary and
// registers a word, which goes up to the team folder; the first downloads it
// and his translation uses the word. The file page copies, moves and deletes
// a dictionary, and the page's lists follow.
#include "workbenchRun.h"
#include "client/modules/cmd/dicRegDlg.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "dialogShot.h"
#include "dictOperationDlg.h"
#include "documentText.h"
#include "optDictPage.h"
#include "optOptionPropertySheet.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "sharedFileLib.h"
#include "veltoChildFrm.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return platform::cp932ToUtf8(s.str());
}

bool boxSaid(const char* text)
{
    for (const platform::BoxRecord& b : platform::recordedBoxes())
        if (b.text.find(J(text)) != std::string::npos)
            return true;
    return false;
}

void click(CWnd* w, UINT id) { SendMessageA(GetDlgItem(w->m_hWnd, id), BM_CLICK, 0, 0); }

void type(CWnd* page, UINT id, const std::string& text)
{
    page->GetDlgItem(id)->SetWindowText(text.c_str());
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
}

// The text of a row's cell, UTF-8.
std::string cell(CoptDictList* list, int row, int column)
{
    return platform::cp932ToUtf8(list->GetItemText(row, column).GetString());
}

class WorkbenchDictOperation : public WorkbenchRun {
protected:
    WorkbenchDictOperation() : WorkbenchRun(writeEdictFixture, "QuillonDictOperation") {}
    void SetUp() override
    {
        WorkbenchRun::SetUp();
        const char* home = std::getenv("HOME");
        m_home = home ? home : "";
        share = fs::path(work) / "team";
        fs::create_directories(share);
    }
    void TearDown() override
    {
        platform::setModalHandler({});
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", m_home.c_str(), 1);
    }
    // The workbench of the user whose home is work/<user>, with an EJ window.
    CveltoView* startAs(const char* user)
    {
        const fs::path home = fs::path(work) / user;
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        return main ? newPairView(0) : nullptr;
    }
    // The sentence translated afresh; its translation (UTF-8).
    std::string translated(CveltoView* view, const std::string& line)
    {
        CdataNBase* model = view->GetEdit()->GetModel();
        EXPECT_EQ(importLines(model, work + "/line.txt", line + "\r\n"), 1);
        view->GetEdit()->Redraw(1, 1, -1, 6);
        EXPECT_TRUE(runToEnd(view, 60000));
        return platform::cp932ToUtf8(model->GetText(1, 1, 1));
    }
    // The translation settings of the view's window, the dictionary page
    // handed to act; every other dialog goes to other.
    void onDictPage(CveltoView* view, const std::function<void(CoptDictPage&)>& act,
                    const std::function<void(CDialog&)>& other, const char* shot = nullptr)
    {
        platform::setModalHandler([&](CDialog& dlg) {
            auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
            if (!sheet) {
                other(dlg);
                return;
            }
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (auto* page = dynamic_cast<CoptDictPage*>(sheet->GetPage(i))) {
                    sheet->SetActivePage(i);
                    act(*page);
                }
            if (shot)
                saveDialogShot(dlg, shot);
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
        });
        view->SendMessage(WM_COMMAND, 36170, 0);
        platform::setModalHandler({});
    }
    // The page's file button on the chosen file; the row it added.
    static int registerFile(CoptDictPage& page, const fs::path& file)
    {
        const int before = page.AvailableList()->GetItemCount();
        platform::queueFileAnswer(platform::fromOsPath(file.string()));
        page.SendMessage(WM_COMMAND, 6258, 0);
        return page.AvailableList()->GetItemCount() == before + 1 ? before : -1;
    }
    // A user dictionary of the user's own folder with its name in its file.
    fs::path ownDictionary(const char* file, const char* name)
    {
        const fs::path path = fs::path(platform::toOsPath(app.m_pAppParam->GetUserSubPath(0).GetString())) / file;
        std::ofstream(path, std::ios::binary) << "QUILLON-USERDICT 1\t" << J(name) << "\n"
                                              << "pen\t1\t" << J("ペン“万年筆”") << "\n";
        return path;
    }

    fs::path share;
    std::string m_home;
    CveltoMainFrame* main = nullptr;
};

TEST_F(WorkbenchDictOperation, TwoUsersShareAUserDictionaryAndTheSecondsWordReachesTheFirst)
{
    // The first user shares his dictionary from the page.
    CveltoView* view = startAs("userA");
    ASSERT_NE(view, nullptr);
    const fs::path mineA = ownDictionary("team.udc", "チームの“用語”");
    std::string shareColumn;
    int shareKind = -1;
    platform::clearRecordedBoxes();
    onDictPage(
        view,
        [&](CoptDictPage& page) {
            const int row = registerFile(page, mineA);
            ASSERT_GE(row, 0);
            EXPECT_EQ(cell(page.AvailableList(), row, 0), "チームの“用語”");
            EXPECT_EQ(cell(page.AvailableList(), row, 2), "--");
            EXPECT_TRUE(page.GetDlgItem(6551)->IsWindowEnabled());
            page.SendMessage(WM_COMMAND, 6551, 0);
            shareColumn = cell(page.AvailableList(), row, 2);
        },
        [&](CDialog& d) {
            auto* sheet = dynamic_cast<CdictOperationDlg*>(&d);
            ASSERT_NE(sheet, nullptr);
            saveDialogShot(*sheet, "dict-operation-file");
            ASSERT_TRUE(sheet->SetActivePage(1));
            auto* start = dynamic_cast<CfileOperationStartSharedPage*>(sheet->GetActivePage());
            ASSERT_NE(start, nullptr);
            type(start, IDC_FILEOP_SHARE_FOLDER, platform::fromOsPath(share.string()));
            saveDialogShot(*sheet, "dict-operation-share");
            click(sheet, IDOK);
            shareKind = sheet->m_result.m_nKind;
        });
    EXPECT_TRUE(boxSaid("共有を開始しました。"));
    EXPECT_EQ(shareKind, 3);
    EXPECT_EQ(shareColumn, "○") << "shared, and the user may write it";
    const fs::path net = share / "team.udc";
    ASSERT_TRUE(fs::exists(net));
    EXPECT_TRUE(sharedfile::hasAdminFile(net.string()));
    closeWithoutSaving(main);

    // The second user registers the shared file and makes it his writable dictionary.
    view = startAs("userB");
    ASSERT_NE(view, nullptr);
    std::string added, addedShare;
    onDictPage(
        view,
        [&](CoptDictPage& page) {
            const int row = registerFile(page, net);
            ASSERT_GE(row, 0);
            added = cell(page.AvailableList(), row, 0);
            addedShare = cell(page.AvailableList(), row, 2);
            // A second time: already listed.
            CmsgApi::ClearRecorded();
            EXPECT_EQ(registerFile(page, net), -1);
            ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
            EXPECT_EQ(CmsgApi::Recorded()[0].number, 40750);
            page.AvailableList()->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            page.SendMessage(WM_COMMAND, 6239, 0);  // 追加(&A) ->
            page.SendMessage(WM_COMMAND, 6247, 0);  // 書込辞書(&W)
        },
        [](CDialog& d) { d.EndDialog(IDCANCEL); }, "dict-page-shared");
    EXPECT_EQ(added, "チームの“用語”");
    EXPECT_EQ(addedShare, "○");
    const std::vector<DsharedFileInfo> records = CsharedFileMgr::GetInstance()->ExtractInfoByType(0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(platform::toOsPath(records[0].strNetPath.GetString()), net.string());
    const fs::path copyB = platform::toOsPath(records[0].strDownloadPath.GetString());
    EXPECT_NE(copyB.string().find((fs::path(work) / "userB").string()), std::string::npos) << copyB;
    EXPECT_EQ(readFile(copyB), readFile(net));

    const std::string before = translated(view, "A cat eats a quill.");
    ASSERT_EQ(before.find("羽根ペン"), std::string::npos) << before;
    view->GetEdit()->SetFocus();
    view->GetEdit()->MoveCaret(1, 15, 0);
    std::string headword, target;
    platform::setModalHandler([&](CDialog& d) {
        ASSERT_NE(dynamic_cast<CdicRegDlg*>(&d), nullptr);
        CString text;
        d.GetDlgItem(DICREG_IDC_HEADWORD)->GetWindowText(text);
        headword = text.GetString();
        d.GetDlgItem(DICREG_IDC_DICT)->GetWindowText(text);
        target = platform::cp932ToUtf8(text.GetString());
        d.GetDlgItem(DICREG_IDC_TRANSLATION)->SetWindowText(J("羽根ペン“チーム”").c_str());
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    view->SendMessage(WM_COMMAND, 36035, 0);
    platform::setModalHandler({});
    EXPECT_EQ(headword, "quill");
    EXPECT_EQ(target, "チームの“用語”");
    // Uploaded: the team's file holds the word, and the lock is free.
    EXPECT_NE(readFile(net).find("quill\t1\t羽根ペン“チーム”\n"), std::string::npos) << readFile(net);
    sharedfile::Lock lock;
    EXPECT_EQ(lock.acquire(net.string(), 0), sharedfile::OK);
    lock.release();
    closeWithoutSaving(main);

    // The first user's download brings the word, and his translation uses it.
    view = startAs("userA");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(readFile(mineA).find("quill"), std::string::npos);
    platform::clearRecordedBoxes();
    main->SendMessage(WM_COMMAND, 36201, 0);
    EXPECT_TRUE(boxSaid("共有ファイルの読み込みが完了しました。"));
    EXPECT_NE(readFile(mineA).find("quill\t1\t羽根ペン“チーム”\n"), std::string::npos) << readFile(mineA);
    onDictPage(
        view,
        [&](CoptDictPage& page) {
            CoptDictList* avail = page.AvailableList();
            for (int row = 0; row < avail->GetItemCount(); ++row)
                if (cell(avail, row, 0) == "チームの“用語”") {
                    avail->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                    page.SendMessage(WM_COMMAND, 6239, 0);
                    return;
                }
            // Not kept from his first session: he registers his file again.
            const int row = registerFile(page, mineA);
            ASSERT_GE(row, 0);
            avail->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            page.SendMessage(WM_COMMAND, 6239, 0);
        },
        [](CDialog& d) { d.EndDialog(IDCANCEL); });
    // The window hands its changed dictionaries to the engine once the
    // sheet's posted messages have run, as they do before a user's next click.
    pumpUntil([] { return false; }, 1000);
    const std::string after = translated(view, "A cat eats a quill.");
    EXPECT_NE(after.find("羽根ペン“チーム”"), std::string::npos) << after;
    closeWithoutSaving(main);
}

struct FileCase {
    const char* name;
    UINT op;           // the radio button
    bool toTeam;       // the destination is the team folder
    bool sourceStays;
    bool destination;  // a file lands in the destination folder
    int rowsChange;    // the available list's rows afterwards, less before
};

const FileCase kFileCases[] = {
    {"Copy", IDC_FILEOP_COPY, false, true, true, 0},
    {"Move", IDC_FILEOP_MOVE, false, false, true, 0},
    {"MoveIntoTheTeamFolder", IDC_FILEOP_MOVE, true, false, true, 0},
    {"Delete", IDC_FILEOP_DELETE, false, false, false, -1},
};

class WorkbenchDictFilePage : public WorkbenchDictOperation, public testing::WithParamInterface<FileCase> {};

TEST_P(WorkbenchDictFilePage, RunsTheOperationAndTheListsFollow)
{
    const FileCase& c = GetParam();
    CveltoView* view = startAs("user");
    ASSERT_NE(view, nullptr);
    const fs::path item = ownDictionary("旅.udc", "旅の“用語”");
    const fs::path folder = c.toTeam ? share : fs::path(work) / "user" / "elsewhere";
    fs::create_directories(folder);
    const fs::path landed = folder / "旅.udc";
    const std::string renamed = "新しい“名前”";
    int rowsBefore = -1, rowsAfter = -1, kind = -1;
    std::string rowName, rowPath;
    std::vector<std::pair<int, int>> progress;
    platform::clearRecordedBoxes();
    onDictPage(
        view,
        [&](CoptDictPage& page) {
            const int row = registerFile(page, item);
            ASSERT_GE(row, 0);
            rowsBefore = page.AvailableList()->GetItemCount();
            page.SendMessage(WM_COMMAND, 6551, 0);
            rowsAfter = page.AvailableList()->GetItemCount();
            if (CoptDictParam* p = page.RowParam(page.AvailableList(), row); p && c.op == IDC_FILEOP_MOVE) {
                rowName = platform::cp932ToUtf8(p->m_strName.GetString());
                rowPath = platform::toOsPath(p->m_strPath.GetString());
            }
        },
        [&](CDialog& d) {
            auto* sheet = dynamic_cast<CdictOperationDlg*>(&d);
            ASSERT_NE(sheet, nullptr);
            auto* page = dynamic_cast<CfileOperationFilePage*>(sheet->GetActivePage());
            ASSERT_NE(page, nullptr);
            // A dictionary has no comment.
            EXPECT_FALSE(page->GetDlgItem(IDC_FILEOP_COMMENT)->IsWindowVisible());
            click(page, c.op);
            type(page, IDC_FILEOP_DEST_FOLDER, platform::fromOsPath(folder.string()));
            type(page, IDC_FILEOP_NAME, J(renamed.c_str()));
            platform::queueAnswer(IDYES);
            click(sheet, IDOK);
            progress = page->ProgressSteps();
            kind = sheet->m_result.m_nKind;
        });
    EXPECT_EQ(kind, int(c.op - IDC_FILEOP_COPY));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
    EXPECT_EQ(fs::exists(item), c.sourceStays);
    EXPECT_EQ(fs::exists(landed), c.destination);
    EXPECT_EQ(rowsAfter - rowsBefore, c.rowsChange);
    if (c.destination) {
        EXPECT_EQ(readFile(landed).substr(0, readFile(landed).find('\n')), "QUILLON-USERDICT 1\t" + renamed);
    }
    if (c.sourceStays) {
        EXPECT_NE(readFile(item).find("旅の“用語”"), std::string::npos);
    }
    if (c.op == IDC_FILEOP_MOVE) {
        // The moved dictionary stands in the row, under its new name, from
        // where the user now works on it.
        EXPECT_EQ(rowName, renamed);
        const std::vector<DsharedFileInfo> shared = CsharedFileMgr::GetInstance()->ExtractInfoByType(0);
        ASSERT_EQ(shared.size(), c.toTeam ? 1u : 0u);
        const fs::path works = c.toTeam ? fs::path(platform::toOsPath(shared[0].strDownloadPath.GetString())) : landed;
        EXPECT_EQ(rowPath + ".udc", works.string());
        EXPECT_EQ(readFile(works).substr(0, readFile(works).find('\n')), "QUILLON-USERDICT 1\t" + renamed);
    }
    closeWithoutSaving(main);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbenchDictFilePage, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

}  // namespace
