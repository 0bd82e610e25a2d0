// User dictionary files the running workbench meets: files registered on the
// dictionary page of 翻訳設定 that the window's engine cannot use are refused
// with a message and leave the lists as they were, and a dictionary whose
// folder disappears is reported once and dropped, not tried again at each
// activation of its window.
#include "workbenchRun.h"
#include "documentText.h"

#include "dataAppParam.h"
#include "dataDocParamEJ.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "optOptionPropertySheet.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QDir>

#include <fstream>

namespace {

class WorkbenchDictFiles : public WorkbenchRun {
protected:
    WorkbenchDictFiles() : WorkbenchRun(writeEdictFixture, "QuillonDictFiles") {}
    void TearDown() override { platform::setModalHandler({}); }

    // A new EJ window with the line translated; its frame.
    CveltoChildFrame* openEJ(const std::string& line)
    {
        if (!app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        if (!frame || !frame->GetPairView())
            return nullptr;
        CdataNBase* model = frame->GetPairView()->GetEdit()->GetModel();
        EXPECT_EQ(importLines(model, work + "/one.txt", line + "\r\n"), 1);
        frame->GetPairView()->GetEdit()->Redraw(1, 1, -1, 6);
        EXPECT_TRUE(runToEnd(frame->GetPairView(), 60000));
        return frame;
    }
    // The messages shown since the last clear, one text each (UTF-8).
    static std::vector<std::string> shown()
    {
        std::vector<std::string> texts;
        for (const DmsgRecord& r : CmsgApi::Recorded())
            texts.push_back(platform::cp932ToUtf8(r.text.GetString()));
        return texts;
    }
    static void clearShown()
    {
        CmsgApi::ClearRecorded();
        platform::clearRecordedBoxes();
    }
};

// 翻訳設定 → 辞書 → ファイル...: a dictionary cut short, a file of our name
// that is no dictionary, and a Japanese-English dictionary in an
// English-Japanese window are each refused with a message and the available
// list keeps its rows; a sound dictionary of the window's direction joins it.
TEST_F(WorkbenchDictFiles, RegisteringABadFileIsRefusedAndTheListIsUnchanged)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CveltoChildFrame* frame = openEJ("The dog is here.");
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CdataDocParamEJ*>(app.m_pAppParam->GetDocParam(frame));
    ASSERT_NE(doc, nullptr);
    const std::string head = std::string("QUILLON-USERDICT 1\t") + J("旅行“用語”") + "\n";
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;  // UTF-8; empty: taken
    };
    const std::vector<Case> cases = {
        {"cut.udc", head + "pen\t1\t" + J("ペン").substr(0, 3), "このファイルは辞書として追加できません。"},
        {"notes.udc", J("旅の“メモ”　一日目\n"), "このファイルは辞書として追加できません。"},
        {"je.udc", head + J("ペン") + "\t1\tpen\n" + J("犬") + "\t1\tdog\n", "この辞書は追加できません。"},
        {"good.udc", head + "pen\t1\t" + J("万年筆") + "\ndog\t1\t" + J("犬") + "\n", ""},
    };
    for (const Case& c : cases)
        std::ofstream(work + "/" + c.file, std::ios::binary) << c.bytes;
    std::vector<std::vector<std::string>> messages;
    std::vector<int> rows;
    int rowsBefore = -1;
    platform::setModalHandler([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        CoptDictPage* page = nullptr;
        for (int i = 0; i < sheet->GetPageCount() && !page; ++i)
            if ((page = dynamic_cast<CoptDictPage*>(sheet->GetPage(i))))
                sheet->SetActivePage(i);
        ASSERT_NE(page, nullptr);
        rowsBefore = page->AvailableList()->GetItemCount();
        for (const Case& c : cases) {
            clearShown();
            page->RegisterFile(platform::fromOsPath(work + "/" + c.file).c_str());
            messages.push_back(shown());
            rows.push_back(page->AvailableList()->GetItemCount());
        }
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    frame->GetPairView()->SendMessage(WM_COMMAND, 36170, 0);
    ASSERT_EQ(messages.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string want = cases[i].message;
        if (want.empty()) {
            EXPECT_TRUE(messages[i].empty()) << cases[i].file << ": " << (messages[i].empty() ? "" : messages[i][0]);
            EXPECT_EQ(rows[i], rowsBefore + 1) << cases[i].file;
        } else {
            ASSERT_EQ(messages[i].size(), 1u) << cases[i].file;
            EXPECT_EQ(messages[i][0], want) << cases[i].file;
            EXPECT_EQ(rows[i], rowsBefore) << cases[i].file;
        }
    }
    // Only the sound one is in the window's available list after OK.
    const CengineAccessDataDictList* avail = doc->m_dictInfo.m_pAvailList;
    ASSERT_NE(avail, nullptr);
    for (const Case& c : cases) {
        std::string path = platform::fromOsPath(work + "/" + c.file);
        path.erase(path.size() - 4);
        EXPECT_EQ(avail->Find(path.c_str()) >= 0, !*c.message) << c.file;
    }
    closeWithoutSaving(main);
}

// A read-only user dictionary in use whose folder is removed: the next
// activation of its window reports it once and drops it from the window's
// list; later activations say nothing, and the window still translates.
TEST_F(WorkbenchDictFiles, ADictionaryWhoseFolderDisappearsIsReportedOnceAndSkipped)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    const std::string folder = work + "/shared “terms”";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::ofstream(folder + "/quill.udc", std::ios::binary)
        << "QUILLON-USERDICT 1\t" << J("共有“用語”") << "\nquill\t1\t" << J("羽根ペン") << "\n";
    CveltoChildFrame* first = openEJ("A cat eats a quill.");
    ASSERT_NE(first, nullptr);
    CdataDocParam* doc = app.m_pAppParam->GetDocParam(first);
    ASSERT_NE(doc, nullptr);
    const std::string path = platform::fromOsPath(folder + "/quill");
    CengineAccessDataDict d;
    d.SetPathName(path.c_str());
    d.SetDictName(J("共有“用語”").c_str());
    d.SetKind(3);
    d.SetID(12);
    d.SetUsed(TRUE);
    doc->m_dictInfo.m_dictList.Insert(0, d);
    doc->ApplyToEngine(first->GetEngineAccess(), nullptr);
    CdataNBase* model = first->GetPairView()->GetEdit()->GetModel();
    ASSERT_TRUE(runToEnd(first->GetPairView(), 60000));
    EXPECT_NE(platform::cp932ToUtf8(model->GetText(1, 1, 1)).find("羽根ペン"), std::string::npos);

    CveltoChildFrame* second = openEJ("The dog is here.");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    std::vector<size_t> reports;
    for (int round = 0; round < 3; ++round) {
        clearShown();
        main->MDIActivate(first);
        pumpUntil([] { return false; }, 50);
        main->MDIActivate(second);
        pumpUntil([] { return false; }, 50);
        size_t n = 0;
        for (const std::string& t : shown())
            n += t.find("共有“用語”") != std::string::npos && t.find("が開けません") != std::string::npos;
        reports.push_back(n);
    }
    EXPECT_EQ(reports, (std::vector<size_t>{1, 0, 0}));
    EXPECT_EQ(doc->m_dictInfo.m_dictList.Find(path.c_str()), -1);
    main->MDIActivate(first);
    EXPECT_FALSE(std::string(model->GetText(1, 1, 1)).empty());
    ASSERT_TRUE(runToEnd(first->GetPairView(), 60000));
    EXPECT_FALSE(std::string(model->GetText(1, 1, 1)).empty());
    closeWithoutSaving(main);
}

}  // namespace
