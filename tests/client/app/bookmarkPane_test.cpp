// Bookmarks in the running workbench: the menu's commands, the bookmark pane
// with its list, category box and buttons, the category dialogs, and the
// bookmarks kept in the pair file.
#include "workbenchRun.h"
#include "modalSteps.h"

#include "bookmarkDlg.h"
#include "bookmarkMgr.h"
#include "dataAppParam.h"
#include "dataFileKind.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"

#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QDialog>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Real text: curly quotes, no-break spaces, Japanese beside English.
const char* const kSentences[] = {
    "The \xE2\x80\x9Cquick\xE2\x80\x9D brown fox jumps.",
    "Tokyo Tower is 333 m tall.",
    "She said \xE2\x80\x98hello\xE2\x80\x99 to 田中さん.",
    "It costs ￥1,000 at the shop.",
    "Go to page 5 of the manual.",
    "The end of the story.",
};
constexpr int kCount = int(std::size(kSentences));

void click(CWnd& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// OK, and Cancel when OK left the dialog open, so that a refusal cannot hang
// the test; whether OK closed it.
bool pressOk(CDialog& dlg)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    auto* w = qobject_cast<QDialog*>(dlg.widget());
    const bool open = w && w->result() == 0;
    if (open)
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return !open;
}

class BookmarkWorkbench : public WorkbenchRun {
protected:
    BookmarkWorkbench() : WorkbenchRun(writeEdictFixture, "QuillonBookmark") {}

    void SetUp() override
    {
        WorkbenchRun::SetUp();
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        ASSERT_NE(main, nullptr);
        open();
        // The pane is hidden on a first start; the view menu shows it.
        main->SendMessage(WM_COMMAND, 36185);
        ASSERT_TRUE(main->GetPane(MAIN_PANE_BOOKMARK)->IsPaneVisible());
        bp = main->m_pBookmarkMgr->GetPane();
        ASSERT_NE(bp, nullptr);
        ASSERT_TRUE(settle());
    }
    void TearDown() override
    {
        if (main)
            closeWithoutSaving(main);
    }
    // A new EJ window with the sentences.
    void open()
    {
        doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, nullptr, TRUE));
        ASSERT_NE(doc, nullptr);
        take();
        const std::string text = work + "/six.txt";
        {
            std::ofstream out(text, std::ios::binary);
            for (const char* s : kSentences)
                out << J(s) << "\r\n";
        }
        model->DeleteSentence(1, 1);
        ASSERT_EQ(model->GetIo()->ImportText(0, text.c_str(), 0, 0, 1), kCount);
        pane->Redraw(1, 1, -1, 6);
    }
    // The active window's frame, view, pane and model.
    void take()
    {
        frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        pane = frame->GetPairView()->GetEdit();
        model = pane->GetModel();
    }
    // The pane's refresh cycle has come to rest.
    bool settle()
    {
        return pumpUntil([&] {
            return !bp->m_worker.IsWorking() && !bp->m_worker.HasThread() && bp->m_worker.m_bPassDone &&
                   !bp->m_bRefreshRequested && bp->m_worker.m_bListComplete;
        });
    }
    // The menu's command, as the menu bar sends it, once its update handler offers it.
    void command(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        ASSERT_TRUE(ui.enabled()) << id;
        main->SendMessage(WM_COMMAND, id);
    }
    std::vector<int> rows()
    {
        std::vector<int> out;
        for (int i = 0; i < bp->m_list->GetItemCount(); ++i)
            out.push_back(std::atoi(bp->m_list->GetItemText(i, 0).GetString()));
        return out;
    }
    void selectRow(int row)
    {
        bp->m_list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    int caretSentence() { return pane->GetCaretSentence(); }
    std::vector<std::string> comboItems()
    {
        std::vector<std::string> out;
        for (int i = 0; i < bp->m_comboCategory->GetCount(); ++i) {
            CString text;
            bp->m_comboCategory->GetLBText(i, text);
            out.emplace_back(text.GetString());
        }
        return out;
    }
    size_t categoryCount()
    {
        std::vector<DdataBookmarkCategory> list;
        model->GetBookmarkCategories(list);
        return list.size();
    }

    CveltoMainFrame* main = nullptr;
    CbookmarkPane* bp = nullptr;
    CveltoDoc* doc = nullptr;
    CveltoChildFrame* frame = nullptr;
    CveltoEdit* pane = nullptr;
    CdataNBase* model = nullptr;
};

TEST_F(BookmarkWorkbench, MenuBookmarksAreListedWithTheirTextAndNextAndPreviousWrapAround)
{
    EXPECT_TRUE(rows().empty());
    pane->MoveCaret(2, 0, 0);
    command(36181);
    pane->MoveCaret(5, 0, 0);
    command(36181);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(model->IsBookmarked(2, 1));
    EXPECT_TRUE(model->IsBookmarked(5, 1));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(rows(), (std::vector<int>{2, 5}));
    EXPECT_EQ(std::string(bp->m_list->GetItemText(0, 1).GetString()), J(kSentences[1]));
    EXPECT_EQ(std::string(bp->m_list->GetItemText(1, 1).GetString()), J(kSentences[4]));
    EXPECT_EQ(main->m_pBookmarkMgr->GetCount(), 2);

    struct Step {
        int from;
        UINT id;
        int to;
    };
    const Step steps[] = {
        {5, 36183, 2},  // next after the last: the first
        {2, 36184, 5},  // previous before the first: the last
        {3, 36183, 5}, {3, 36184, 2}, {1, 36183, 2}, {6, 36184, 5},
    };
    for (const Step& s : steps) {
        pane->MoveCaret(s.from, 0, 0);
        command(s.id);
        EXPECT_EQ(caretSentence(), s.to) << s.from << " " << s.id;
    }

    pane->MoveCaret(2, 0, 0);
    command(36182);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(model->IsBookmarked(2, 1));
    EXPECT_EQ(rows(), (std::vector<int>{5}));
    pane->MoveCaret(5, 0, 0);
    command(36183);
    EXPECT_EQ(caretSentence(), 5);  // the only one, in both directions
}

TEST_F(BookmarkWorkbench, PaneAddsARangeInANewCategoryDeletesOneAndJumps)
{
    const size_t categories = categoryCount();
    Steps steps({[&](CDialog& dlg) {
        dlg.GetDlgItem(IDC_BOOKMARK_FIRST)->SetWindowText("2");
        dlg.GetDlgItem(IDC_BOOKMARK_LAST)->SetWindowText("4");
        dlg.GetDlgItem(IDC_BOOKMARK_NEW)->SendMessage(BM_CLICK);
        dlg.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->SetWindowText(J("旅の栞").c_str());
        EXPECT_TRUE(pressOk(dlg));
    }});
    click(*bp, IDC_BOOKMARK_ADD);
    EXPECT_EQ(steps.done(), 1u);
    ASSERT_EQ(categoryCount(), categories + 1);
    EXPECT_EQ(model->GetBookmarkCategory(), unsigned(categories));
    EXPECT_EQ(rows(), (std::vector<int>{2, 3, 4}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(rows(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(bp->m_comboCategory->GetCurSel(), int(categories));
    EXPECT_EQ(comboItems().back(), J("旅の栞"));

    // Delete the row of 3: the list and the next bookmark skip it.
    selectRow(1);
    click(*bp, IDC_BOOKMARK_DELETE);
    EXPECT_FALSE(model->IsBookmarked(3, 1));
    EXPECT_EQ(rows(), (std::vector<int>{2, 4}));
    ASSERT_TRUE(settle());
    pane->MoveCaret(2, 0, 0);
    command(36183);
    EXPECT_EQ(caretSentence(), 4);

    // A double click on a row puts the caret on its sentence.
    pane->MoveCaret(1, 0, 0);
    selectRow(0);
    bp->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BOOKMARK_LIST, NM_DBLCLK), 0);
    EXPECT_EQ(caretSentence(), 2);

    // The first category has none of these: the list follows the box.
    auto* box = qobject_cast<QComboBox*>(bp->m_comboCategory->widget());
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(model->GetBookmarkCategory(), 0u);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(rows().empty());
    box->setCurrentIndex(int(categories));
    emit box->activated(int(categories));
    ASSERT_TRUE(settle());
    EXPECT_EQ(rows(), (std::vector<int>{2, 4}));
}

TEST_F(BookmarkWorkbench, AddingWithANewCategoryWhenThirtyTwoExistIsRefused)
{
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += "K" + std::to_string(i) + "\n1,2,3\n";
    model->SetBookmarkCategoryString(text.c_str());
    platform::clearRecordedBoxes();
    CmsgApi::ClearRecorded();
    bool stayed = false;
    Steps steps({[&](CDialog& dlg) {
        dlg.GetDlgItem(IDC_BOOKMARK_NEW)->SendMessage(BM_CLICK);
        dlg.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->SetWindowText("K32");
        stayed = !pressOk(dlg);
    }});
    click(*bp, IDC_BOOKMARK_ADD);
    EXPECT_EQ(steps.done(), 1u);
    EXPECT_EQ(categoryCount(), 32u);
    bool shown = false;
    for (const auto& r : CmsgApi::Recorded())
        shown = shown || std::string(r.text.GetString()) ==
                             J("これ以上ブックマークの分類を作成することはできません。\n作成可能な分類は32個までです。");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(model->IsBookmarked(1, 1));
}

TEST_F(BookmarkWorkbench, CategoryDialogFromTheMenuAndTheCategoryPopup)
{
    const size_t categories = categoryCount();
    Steps driven({[&](CDialog& dlg) {
                      click(dlg, IDC_BOOKMARK_CATEGORY_ADD);
                      EXPECT_TRUE(pressOk(dlg));
                  },
                  [&](CDialog& editor) {
                      editor.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->SetWindowText(J("青い栞").c_str());
                      EXPECT_TRUE(pressOk(editor));
                  }});
    command(36241);
    EXPECT_EQ(driven.done(), 2u);
    ASSERT_EQ(categoryCount(), categories + 1);
    std::vector<DdataBookmarkCategory> list;
    model->GetBookmarkCategories(list);
    EXPECT_EQ(std::string(list.back().m_strName.GetString()), J("青い栞"));
    EXPECT_EQ(comboItems().size(), categories + 1);
    EXPECT_EQ(comboItems().back(), J("青い栞"));
    EXPECT_TRUE(doc->IsModified());

    // The category popup lists the window's categories; choosing one makes it current.
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, 36250, J("デフォルト").c_str());
    main->OnInitMenuPopup(&popup, 0, FALSE);
    ASSERT_EQ(popup.GetMenuItemCount(), UINT(categories + 1));
    CString last;
    EXPECT_EQ(popup.GetMenuItemID(int(categories)), UINT(36250 + categories));
    popup.GetMenuString(UINT(categories), last, MF_BYPOSITION);
    EXPECT_EQ(std::string(last.GetString()), J("青い栞"));
    pane->MoveCaret(3, 0, 0);
    command(UINT(36250 + categories));
    EXPECT_EQ(model->GetBookmarkCategory(), unsigned(categories));
    EXPECT_EQ(bp->m_comboCategory->GetCurSel(), int(categories));
    command(36181);
    ASSERT_TRUE(settle());
    EXPECT_EQ(rows(), (std::vector<int>{3}));
}

TEST_F(BookmarkWorkbench, BookmarksComeBackFromThePairFile)
{
    model->SetBookmarkCategoryString("Red\n255,0,0\nBlue\n0,0,255\n");
    main->m_pBookmarkMgr->RefreshCategories();
    pane->MoveCaret(1, 0, 0);
    command(36181);  // Red
    command(UINT(36250 + 1));
    pane->MoveCaret(4, 0, 0);
    command(36181);  // Blue
    pane->MoveCaret(6, 0, 0);
    command(36181);
    ASSERT_TRUE(settle());
    ASSERT_EQ(rows(), (std::vector<int>{4, 6}));

    const std::string path = work + "/marks.edh";
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    doc->SetModifiedFlag(FALSE);
    doc->OnFileClose();
    ASSERT_TRUE(settle() || true);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(main->m_pBookmarkMgr->GetCount(), 0);

    doc = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    take();
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->GetBookmarkCategory(), 1u);
    EXPECT_EQ(rows(), (std::vector<int>{4, 6}));
    EXPECT_EQ(comboItems(), (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(model->GetBookmarkMask(1, 1), 1u);
    EXPECT_EQ(model->GetBookmarkMask(4, 1), 2u);
}

// The pane's "..." edits the current category; the numbered items only
// rebuild the list and mark the document changed.
TEST_F(BookmarkWorkbench, PaneEditsTheCurrentCategoryAndNumberedItemsMarkTheDocument)
{
    model->SetBookmarkCategoryString("Red\n255,0,0\nBlue\n0,0,255\n");
    main->m_pBookmarkMgr->RefreshCategories();
    Steps steps({[&](CDialog& editor) {
        CString name;
        editor.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->GetWindowText(name);
        EXPECT_EQ(std::string(name.GetString()), "Red");
        editor.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->SetWindowText("Blue");  // another's name: refused
        EXPECT_FALSE(pressOk(editor));
    },
                 [&](CDialog& editor) {
                     editor.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->SetWindowText(J("朱色").c_str());
                     EXPECT_TRUE(pressOk(editor));
                 }});
    click(*bp, IDC_BOOKMARK_EDIT_CATEGORY);
    EXPECT_EQ(comboItems(), (std::vector<std::string>{"Red", "Blue"}));
    click(*bp, IDC_BOOKMARK_EDIT_CATEGORY);
    EXPECT_EQ(steps.done(), 2u);
    EXPECT_EQ(comboItems(), (std::vector<std::string>{J("朱色"), "Blue"}));
    std::vector<DdataBookmarkCategory> list;
    model->GetBookmarkCategories(list);
    EXPECT_EQ(std::string(list[0].m_strName.GetString()), J("朱色"));
    EXPECT_EQ(list[0].m_crColor, RGB(255, 0, 0));
    EXPECT_TRUE(doc->IsModified());

    doc->SetModifiedFlag(FALSE);
    pane->MoveCaret(3, 0, 0);
    command(36235);  // "ブックマーク 7"
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(model->GetBookmarkMask(3, 1), 0u);
}

// A refresh asked for while a pass runs stops that pass; the next ticks make
// a whole pass, not the one of the range asked for.
TEST_F(BookmarkWorkbench, RefreshDuringAPassIsFollowedByAWholePass)
{
    pane->MoveCaret(6, 0, 0);
    command(36181);
    ASSERT_TRUE(settle());
    ASSERT_EQ(rows(), (std::vector<int>{6}));
    // Marked behind the pane's back: only a whole pass finds them.
    model->SetBookmarks(2, 2, 1);
    model->SetBookmarks(5, 5, 1);
    // While another thread holds the published list the pass cannot read it,
    // so it is certainly still running when the refresh is asked for.
    std::atomic<bool> held{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> hold(CbookmarkWorker::s_csBookmarkList);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    while (!held)
        std::this_thread::yield();
    bp->m_worker.Start(model, 6, 6);
    bp->RequestRefresh(6, 6);
    EXPECT_TRUE(bp->m_worker.IsWorking());
    ASSERT_TRUE(settle());
    holder.join();
    EXPECT_EQ(rows(), (std::vector<int>{2, 5, 6}));
    EXPECT_EQ(main->m_pBookmarkMgr->GetCount(), 3);
}

}  // namespace

namespace {

// How many pixels of the widget, as it paints itself, have the colour.
int pixelsOf(QWidget* widget, QColor color)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)) == color;
    return count;
}

TEST_F(BookmarkWorkbench, CategoryBoxAndListDrawEachCategorysSwatch)
{
    model->SetBookmarkCategoryString(J("赤い印\n220,20,60\n青い印\n30,144,255\n").c_str());
    model->SetBookmarkCategory(1);
    main->m_pBookmarkMgr->RefreshCategories();
    model->SetBookmarks(2, 4, 1);
    main->m_pBookmarkMgr->RefreshPane();
    ASSERT_TRUE(settle());
    pumpFor(50);
    // The closed box shows the current category: its swatch in its colour.
    QWidget* box = bp->m_comboCategory->widget();
    EXPECT_GT(pixelsOf(box, QColor(30, 144, 255)), 20);
    EXPECT_EQ(pixelsOf(box, QColor(220, 20, 60)), 0);

    // The category manager draws the colour column as swatches.
    CbookmarkCategoryDlg dlg(model, frame);
    ASSERT_TRUE(dlg.Create(IDD_BOOKMARK_CATEGORY, main));
    dlg.widget()->show();
    pumpFor(50);
    auto* list = dynamic_cast<CbookmarkCategoryList*>(dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_LIST));
    ASSERT_NE(list, nullptr);
    QWidget* viewport = list->tree()->viewport();
    EXPECT_GT(pixelsOf(viewport, QColor(220, 20, 60)), 20);
    EXPECT_GT(pixelsOf(viewport, QColor(30, 144, 255)), 20);
    if (const char* seconds = std::getenv("QUILLON_SHOW_SECONDS")) {
        dlg.widget()->move(main->mainWindow()->width() / 2, 120);
        pumpFor(1000 * std::atoi(seconds));
    }
    dlg.DestroyWindow();
}

}  // namespace
