// Term extraction in the running workbench with the real qlnej2A: the
// document's term list found sentence by sentence, one row per term with
// the translation the document gives it, its mark and its frequency, the
// extraction types, and the TAB-separated export.
#include "workbenchRun.h"

#include "cmdFactory.h"
#include "cmdTool.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "libs/jeglib/jeFixture.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "bookmarkDlg.h"
#include "cmdHost.h"
#include "client/modules/util/utilDlg.h"
#include "toolYougoExtractBookmarkDlg.h"
#include "dialogShot.h"
#include "toolYougoExtractDlg.h"
#include "veltoChildFrm.h"
#include "veltoView.h"

#include <QDialog>

#include <cstdlib>
#include <fstream>

namespace {

class WorkbenchTermExtract : public WorkbenchRun {
protected:
    WorkbenchTermExtract() : WorkbenchRun(writeEdictFixture, "QuillonTermExtract") {}
    WorkbenchTermExtract(void (*writeDict)(const std::string&), const char* instance) : WorkbenchRun(writeDict, instance) {}
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        platform::clearFileDialogs();
        if (m_main)
            closeWithoutSaving(m_main);
    }
    // A window whose document has the term list "用語集" besides its own
    // dictionaries, sent to its engine: in EJ hard disk and pen, in JE ペン.
    CveltoView* open(std::initializer_list<const char*> sources, int direction = 0)
    {
        m_main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        if (!m_main || !app.CreateDocument(direction, nullptr, TRUE))
            return nullptr;
        frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = frame ? frame->GetPairView() : nullptr;
        if (!view)
            return nullptr;
        model = view->GetEdit()->GetModel();
        model->DeleteSentence(1, 1);
        for (const char* source : sources)
            model->InsertSentence(model->GetRowCount(), J(source).c_str(), "", 0, 0, 0, nullptr, 1, 0, 0);
        if (model->GetSentenceCount() > int(sources.size()))
            model->DeleteSentence(1, 1);
        // Each direction's user dictionaries have their own file ending.
        std::ofstream(work + (direction == 0 ? "/terms.udc" : "/terms.jdc"), std::ios::binary)
            << J(direction == 0 ? "QUILLON-USERDICT 1\t用語集\nhard disk\t1\tハードディスク\npen\t1\t筆\n"
                                : "QUILLON-USERDICT 1\t用語集\nペン\t1\tpen\n");
        CdataDocParam* doc = CcmdBase::GetDocParam(frame);
        if (!doc)
            return nullptr;
        CengineAccessDataDict terms;
        terms.SetKind(DICTKIND_USER_READONLY);
        terms.SetPathName(platform::fromOsPath(work + "/terms").c_str());
        terms.SetDictName(J("用語集").c_str());
        terms.SetID(150);
        terms.SetYougo(TRUE);
        terms.SetUsed(TRUE);
        doc->m_dictInfo.m_dictList.Insert(0, terms);
        if (doc->ApplyDictToEngine(frame->GetEngineAccess(), 1, 1, DICTREPORT_ALL) != 1)
            return nullptr;
        return view;
    }
    // Runs the extraction of the given type from the menu's command and
    // hands the dialog, stopped, to check.
    void extract(int type, const std::function<void(CtoolYougoExtractDlg&)>& check)
    {
        bool seen = false;
        platform::setModalHandler([&](CDialog& d) {
            if (auto* marks = dynamic_cast<CtoolYougoExtractBookmarkDlg*>(&d)) {
                saveDialogShot(*marks, "term-extraction-bookmarks");
                if (bookmarkStep)
                    bookmarkStep(*marks);
                if (auto* w = qobject_cast<QDialog*>(d.widget()); w && w->result() == 0)
                    d.EndDialog(IDCANCEL);
                return;
            }
            auto* dlg = dynamic_cast<CtoolYougoExtractDlg*>(&d);
            if (!dlg)
                return;
            seen = true;
            auto* combo = dynamic_cast<CComboBox*>(dlg->GetDlgItem(TOOL_IDC_YOUGO_TYPE));
            ASSERT_NE(combo, nullptr);
            combo->SetCurSel(type);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(pumpUntil([&] { return !dlg->IsRunning(); }, 20000));
            check(*dlg);
            // For a look at the dialog on a real screen (a screenshot run).
            if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS")) {
                d.ShowWindow(SW_SHOW);
                pumpFor(std::atoi(hold));
            }
            d.EndDialog(IDCANCEL);
        });
        m_main->SendMessage(WM_COMMAND, TOOL_CMD_YOUGO_EXTRACT, 0);
        EXPECT_TRUE(seen);
    }
    static std::vector<std::string> row(CtoolYougoExtractDlg& d, int r)
    {
        std::vector<std::string> out;
        for (int c = 0; c < 7; ++c)
            out.push_back(platform::cp932ToUtf8(d.GetList()->GetItemText(r, c).GetString()));
        return out;
    }

    // What the bookmark dialog opened from the extraction dialog is given.
    std::function<void(CtoolYougoExtractBookmarkDlg&)> bookmarkStep;
    CveltoMainFrame* m_main = nullptr;
    CveltoChildFrame* frame = nullptr;
    CdataNBase* model = nullptr;
};

TEST(TermExportName, TheTitleIsCutAtItsLastDot)
{
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {{"x.y.doc", "x.y_yougo.tsv"}, {"名称未確定", "名称未確定_yougo.tsv"}, {"", "_yougo.tsv"}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::cp932ToUtf8(CtoolYougoExtractDlg::ExportName(J(c.title).c_str()).GetString()), c.expected)
            << c.title;
}

TEST_F(WorkbenchTermExtract, TermsOfTheDocumentWithTheirTranslationsMarksAndFrequencies)
{
    CveltoView* view = open({"The pen is red.", "A pen is here.", "The hard disk is full."});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(runToEnd(view, 60000));
    // The last sentence's translation is the user's own, without the term.
    model->SetText(3, 1, J("そのＨＤＤは満杯です。").c_str(), 1, 0);
    const std::vector<std::string> header = {"単語", "訳語", "品詞", "辞書", "本文中の訳語", "一致", "頻度"};
    const std::vector<std::string> disk = {"hard disk", "ハードディスク", "名詞", "用語集", "<訳語なし>", "--", "1"};
    const std::vector<std::string> pen = {"pen", "筆", "名詞", "用語集", "筆", "○", "2"};
    const struct {
        int type;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {YOUGO_ALL, {disk, pen}},
        {YOUGO_MATCH, {pen}},
        {YOUGO_MISMATCH, {}},
        {YOUGO_NO_TRANSLATION, {disk}},
    };
    for (const auto& c : cases) {
        CmsgApi::ClearRecorded();
        extract(c.type, [&](CtoolYougoExtractDlg& d) {
            ASSERT_EQ(d.GetList()->GetItemCount(), int(c.rows.size())) << c.type;
            for (size_t r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(row(d, int(r)), c.rows[r]) << c.type << " row " << r;
            // Export is offered exactly when there is something to export.
            EXPECT_EQ(d.GetDlgItem(TOOL_IDC_YOUGO_EXPORT)->IsWindowEnabled(), !c.rows.empty());
        });
        ASSERT_FALSE(CmsgApi::Recorded().empty());
        EXPECT_EQ(CmsgApi::Recorded().back().text.str(), J("用語の抽出が完了しました。"));
    }

    // The export: the header, then the rows, TAB-separated CP932 with CR LF,
    // under the document's title; the question to open it is answered No.
    const std::string out = work + "/terms export.tsv";
    extract(YOUGO_ALL, [&](CtoolYougoExtractDlg& d) {
        platform::queueFileAnswer(platform::fromOsPath(out));
        CmsgApi::QueueAnswer(IDNO);
        d.SendMessage(WM_COMMAND, TOOL_IDC_YOUGO_EXPORT, 0);
    });
    const auto dialogs = platform::recordedFileDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs.back().fileName.find("_yougo.tsv"), std::string::npos) << dialogs.back().fileName;
    std::string written;
    ASSERT_TRUE(platform::readAll(out, written));
    std::string expected;
    for (const auto* line : {&header, &disk, &pen}) {
        for (size_t i = 0; i < line->size(); ++i)
            expected += (i ? "\t" : "") + (*line)[i];
        expected += "\r\n";
    }
    EXPECT_EQ(platform::cp932ToUtf8(written), expected);
}

// The bookmark button: an existing category, then a new one, is put on
// exactly the sentences that hold a listed term; a 33rd category is refused
// and the dialog stays open.
TEST_F(WorkbenchTermExtract, BookmarksOnTheSentencesOfTheTerms)
{
    CveltoView* view = open({"The pen is red.", "The sky is blue.", "A pen is here.", "The hard disk is full."});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(runToEnd(view, 60000));
    std::vector<DdataBookmarkCategory> categories;
    model->GetBookmarkCategories(categories);
    ASSERT_GE(categories.size(), 2u);
    auto marked = [&] {
        std::vector<int> out;
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            if (model->IsBookmarked(s, 1))
                out.push_back(s);
        return out;
    };
    const std::vector<int> terms = {1, 3, 4};
    CcmdBookmarkMgr* mgr = CcmdHost::Get()->GetBookmarkMgr();
    ASSERT_NE(mgr, nullptr);
    auto press = [&](CtoolYougoExtractDlg& d, const std::function<void(CtoolYougoExtractBookmarkDlg&)>& step) {
        ASSERT_TRUE(d.GetDlgItem(TOOL_IDC_YOUGO_BOOKMARK)->IsWindowEnabled());
        bool seen = false;
        bookmarkStep = [&](CtoolYougoExtractBookmarkDlg& b) {
            seen = true;
            step(b);
        };
        d.SendMessage(WM_COMMAND, TOOL_IDC_YOUGO_BOOKMARK, 0);
        bookmarkStep = nullptr;
        EXPECT_TRUE(seen);
    };
    auto ok = [](CtoolYougoExtractBookmarkDlg& b) {
        b.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        auto* w = qobject_cast<QDialog*>(b.widget());
        return w && w->result() == IDOK;
    };

    // (a) the second existing category, chosen in the combo box.
    model->SetBookmarkCategory(0);
    extract(YOUGO_ALL, [&](CtoolYougoExtractDlg& d) {
        ASSERT_EQ(d.GetList()->GetItemCount(), 2);
        press(d, [&](CtoolYougoExtractBookmarkDlg& b) {
            EXPECT_TRUE(DlgGetCheck(&b, IDC_BOOKMARK_EXISTING));
            EXPECT_FALSE(b.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->IsWindowEnabled());
            auto* combo = dynamic_cast<CComboBox*>(b.GetDlgItem(IDC_BOOKMARK_ADD_COMBO));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->GetCount(), int(categories.size()));
            EXPECT_EQ(combo->GetCurSel(), 0);
            combo->SetCurSel(1);
            EXPECT_TRUE(ok(b));
        });
    });
    EXPECT_EQ(model->GetBookmarkCategory(), 1u);
    EXPECT_EQ(marked(), terms);
    EXPECT_TRUE(pumpUntil([&] { return mgr->GetCount() == 3; }, 10000)) << mgr->GetCount();
    model->SetBookmarkCategory(0);
    EXPECT_TRUE(marked().empty());

    // (b) a new category: OK waits for its name.
    const std::string name = J("用語“pen”の文");
    extract(YOUGO_ALL, [&](CtoolYougoExtractDlg& d) {
        press(d, [&](CtoolYougoExtractBookmarkDlg& b) {
            b.GetDlgItem(IDC_BOOKMARK_NEW)->SendMessage(BM_CLICK);
            EXPECT_FALSE(b.GetDlgItem(IDC_BOOKMARK_ADD_COMBO)->IsWindowEnabled());
            EXPECT_FALSE(b.GetDlgItem(IDOK)->IsWindowEnabled());
            b.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->SetWindowText(name.c_str());
            EXPECT_TRUE(b.GetDlgItem(IDOK)->IsWindowEnabled());
            EXPECT_TRUE(ok(b));
        });
    });
    std::vector<DdataBookmarkCategory> after;
    model->GetBookmarkCategories(after);
    ASSERT_EQ(after.size(), categories.size() + 1);
    EXPECT_EQ(std::string(after.back().m_strName.GetString()), name);
    EXPECT_EQ(model->GetBookmarkCategory(), unsigned(categories.size()));
    EXPECT_EQ(marked(), terms);

    // (c) with 32 categories a new one is refused with the warning, and nothing is marked.
    while (after.size() < 32) {
        ASSERT_TRUE(model->AddBookmarkCategory(("K" + std::to_string(after.size())).c_str(), RGB(1, 2, 3)));
        model->GetBookmarkCategories(after);
    }
    model->SetBookmarkCategory(31);
    CmsgApi::ClearRecorded();
    extract(YOUGO_ALL, [&](CtoolYougoExtractDlg& d) {
        press(d, [&](CtoolYougoExtractBookmarkDlg& b) {
            b.GetDlgItem(IDC_BOOKMARK_NEW)->SendMessage(BM_CLICK);
            b.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->SetWindowText("K32");
            EXPECT_FALSE(ok(b));
            if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS")) {
                b.ShowWindow(SW_SHOW);
                pumpFor(std::atoi(hold));
            }
        });
    });
    bool warned = false;
    for (const auto& r : CmsgApi::Recorded())
        warned = warned || (r.style == MSGSTYLE_BOX_WARN &&
                            std::string(r.text.GetString()) ==
                                J("これ以上ブックマークの分類を作成することはできません。\n作成可能な分類は32個までです。"));
    EXPECT_TRUE(warned);
    model->GetBookmarkCategories(after);
    EXPECT_EQ(after.size(), 32u);
    EXPECT_TRUE(marked().empty());
}

// Without the term lists' ids the first step stops with its message, and nothing is listed;
// a failure on the last sentence is no completion.
TEST_F(WorkbenchTermExtract, NoTermListStopsWithItsMessage)
{
    ASSERT_NE(open({"The pen is red."}), nullptr);
    CdataDocParam* doc = CcmdBase::GetDocParam(frame);
    doc->m_dictInfo.m_dictList.GetAt(0)->SetID(0);  // a term list without its id
    CmsgApi::ClearRecorded();
    extract(YOUGO_ALL, [](CtoolYougoExtractDlg& d) { EXPECT_EQ(d.GetList()->GetItemCount(), 0); });
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().text.str(), J("用語週の辞書ID文字列の生成に失敗しました。"));
}

// A sentence longer than 2,048 bytes is searched whole: the term near its
// end, and its translation near the end of a translation as long, are found.
TEST_F(WorkbenchTermExtract, ASentenceOverTwoThousandBytesIsReadWhole)
{
    std::string longSource, longTranslation;
    while (longSource.size() < 2100)
        longSource += "This sentence goes on and on, ";
    longSource += "and it ends with a pen.";
    while (J(longTranslation.c_str()).size() < 2100)
        longTranslation += "この文は長く続きます、";
    longTranslation += "最後に筆があります。";
    CveltoView* view = open({"The pen is red.", longSource.c_str()});
    ASSERT_NE(view, nullptr);
    ASSERT_GT(J(longSource.c_str()).size(), 2048u);
    ASSERT_GT(J(longTranslation.c_str()).size(), 2048u);
    model->SetText(1, 1, J("その筆は赤い。").c_str(), 1, 0);
    model->SetText(2, 1, J(longTranslation.c_str()).c_str(), 1, 0);
    extract(YOUGO_ALL, [&](CtoolYougoExtractDlg& d) {
        ASSERT_EQ(d.GetList()->GetItemCount(), 1);
        EXPECT_EQ(row(d, 0), (std::vector<std::string>{"pen", "筆", "名詞", "用語集", "筆", "○", "2"}));
    });
}

class WorkbenchTermExtractJE : public WorkbenchTermExtract {
protected:
    WorkbenchTermExtractJE() : WorkbenchTermExtract(writeJeEdictFixture, "QuillonTermExtractJE") {}
};

// A JE window through qlnje2A: the Japanese term is found at its characters
// in the sentences the engine translated, and an equivalent that differs from
// the term list's only in its first letter's case still counts as a match.
TEST_F(WorkbenchTermExtractJE, JapaneseTermsWithTheirEnglishAndTheFirstLettersCase)
{
    CveltoView* view = open({"これはペンです。", "ペン。", "猫は魚を食べた。"}, 1);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(frame->GetDirection(), 1);
    ASSERT_TRUE(runToEnd(view, 60000));
    EXPECT_STREQ(model->GetText(1, 1, 1), "This is a pen.");
    const std::string second = model->GetText(2, 1, 1);
    ASSERT_FALSE(CcmdBase::GetDocParam(frame)->m_dictInfo.m_dictList.CreateYougoDicIDs().IsEmpty());
    ASSERT_EQ(second.rfind("Pen", 0), 0u) << second;
    extract(YOUGO_ALL, [&](CtoolYougoExtractDlg& d) {
        ASSERT_EQ(d.GetList()->GetItemCount(), 2);
        EXPECT_EQ(row(d, 0), (std::vector<std::string>{"ペン", "pen", "名詞", "用語集", "pen", "○", "1"}));
        EXPECT_EQ(row(d, 1), (std::vector<std::string>{"ペン", "pen", "名詞", "用語集", "Pen", "○", "1"}));
    });
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().text.str(), J("用語の抽出が完了しました。"));
}

}  // namespace
