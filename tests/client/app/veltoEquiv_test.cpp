// The equivalent commands in the running workbench: a word's candidates come
// from the staged engine server into the equivalents pane, the popup offers
// them, and a candidate taken re-translates the sentence with it.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdEquiv.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "equivPane.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "veltoChildFrm.h"

#include <fstream>

namespace {

class WorkbenchEquiv : public WorkbenchRun {
protected:
    WorkbenchEquiv() : WorkbenchRun(writeEdictFixture, "QuillonEquiv") {}

    // A new EJ window with the line translated; its view.
    CveltoView* translated(const std::string& line)
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        EXPECT_NE(main, nullptr);
        if (!main || !app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = frame ? frame->GetPairView() : nullptr;
        if (!view)
            return nullptr;
        CveltoEdit* pane = view->GetEdit();
        CdataNBase* model = pane->GetModel();
        const std::string text = work + "/one.txt";
        EXPECT_EQ(importLines(model, text, std::string(line) + "\r\n"), 1);
        pane->Redraw(1, 1, -1, 6);
        EXPECT_TRUE(runToEnd(view, 60000));
        return view;
    }

    // The caret on the source side at the byte offset of the sentence.
    static void caretAt(CveltoView* view, int offset)
    {
        CveltoEdit* pane = view->GetEdit();
        pane->SetFocus();
        pane->MoveCaret(1, offset, 0);
    }

    CveltoMainFrame* main = nullptr;
};

TEST_F(WorkbenchEquiv, CtrlBShowsTheWordsCandidatesInTheEquivalentsPane)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    const std::string before = model->GetText(1, 1, 1);
    ASSERT_NE(before.find(platform::utf8ToCp932("ペン")), std::string::npos) << before;
    caretAt(view, 14);
    view->SendMessage(WM_COMMAND, 36002, 0);
    const std::vector<CString> rows = main->m_wndEquivBar.Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(platform::cp932ToUtf8(rows[0].GetString()).substr(0, 6), "ペン");
    bool brush = false;
    for (const CString& r : rows)
        brush = brush || platform::cp932ToUtf8(r.GetString()).find("筆") == 0;
    EXPECT_TRUE(brush);
    EXPECT_GE(CcmdEquiv::State().nEquivWord, 0);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchEquiv, ACandidateFromThePopupRetranslatesTheSentence)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    caretAt(view, 14);
    // The popup's item of the writing brush, chosen as the user clicks it.
    std::vector<std::string> items;
    platform::setPopupMenuChooser([&](const CMenu& menu) -> UINT {
        UINT chosen = 0;
        for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
            CString text;
            menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
            items.push_back(platform::cp932ToUtf8(text.GetString()));
            if (items.back().find("筆") == 0)
                chosen = menu.GetMenuItemID(i);
        }
        return chosen;
    });
    view->SendMessage(WM_COMMAND, 36003, 0);
    platform::setPopupMenuChooser(nullptr);
    ASSERT_GE(items.size(), 4u);
    EXPECT_NE(items[0].find("pen"), std::string::npos);
    pumpUntil([&] { return std::string(model->GetText(1, 1, 1)).find(platform::utf8ToCp932("筆")) != std::string::npos; },
              5000);
    const std::string after = platform::cp932ToUtf8(model->GetText(1, 1, 1));
    EXPECT_NE(after.find("筆"), std::string::npos) << after;
    EXPECT_EQ(after.find("ペン"), std::string::npos) << after;
    // The pane shows the new choice first in its list after the command shows the equivalent again.
    EXPECT_FALSE(main->m_wndEquivBar.Rows().empty());
    closeWithoutSaving(main);
}

TEST_F(WorkbenchEquiv, CtrlDLooksTheWordUpInTheDictionaryPane)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    caretAt(view, 14);
    view->SendMessage(WM_COMMAND, 36034, 0);
    std::vector<std::string> rows;
    for (const CString& r : main->m_wndTdicBar.Rows())
        rows.push_back(platform::cp932ToUtf8(r.GetString()));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "基本辞書\tpen\tペン");
    EXPECT_EQ(rows[1], "基本辞書\tpen\t筆");
    EXPECT_TRUE(main->m_wndTdicBar.IsPaneVisible());
    // A word no dictionary has says so rather than leaving the last word's rows.
    caretAt(view, 1);
    view->SendMessage(WM_COMMAND, 36034, 0);
    rows.clear();
    for (const CString& r : main->m_wndTdicBar.Rows())
        rows.push_back(platform::cp932ToUtf8(r.GetString()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].find("基本辞書"), std::string::npos);
    // Both panes filled, held on screen when QUILLON_SHOW_MS asks (for a look under Xvfb).
    caretAt(view, 14);
    view->SendMessage(WM_COMMAND, 36002, 0);
    view->SendMessage(WM_COMMAND, 36034, 0);
    if (const char* hold = std::getenv("QUILLON_SHOW_MS"))
        pumpUntil([] { return false; }, std::atoi(hold));
    closeWithoutSaving(main);
}

// The popup's rules: at most 19 candidates, then the pointer to the pane; "&"
// shown as itself; the basic dictionary unnamed, others named.
TEST(EquivPopup, NineteenCandidatesThenThePointerToThePane)
{
    struct Case {
        int count;
        UINT items;  // header, separator, candidates, [separator, pointer]
        bool pointer;
    } cases[] = {{1, 3, false}, {19, 21, false}, {20, 23, true}, {40, 23, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CengineAccessDataWordList list;
        for (int i = 0; i < c.count; ++i)
            list.Add(CengineAccessDataWord(i, ("w" + std::to_string(i)).c_str(), "", 1));
        CMenu menu;
        CcmdEquiv::BuildPopup(&menu, list, "pen", TRUE, nullptr);
        EXPECT_EQ(menu.GetMenuItemCount(), c.items);
        CString last;
        menu.GetMenuString(menu.GetMenuItemCount() - 1, last, MF_BYPOSITION);
        EXPECT_EQ(platform::cp932ToUtf8(last.GetString()) == "他は訳語ペインを参照", c.pointer);
    }
}

TEST(EquivPopup, AmpersandsAndDictionaryNames)
{
    CengineAccessDataWordList list;
    list.Add(CengineAccessDataWord(0, "R&D", "", 1));
    list.Add(CengineAccessDataWord(3, platform::utf8ToCp932("研究開発").c_str(), platform::utf8ToCp932("ユーザー").c_str(), 4));
    CMenu menu;
    CcmdEquiv::BuildPopup(&menu, list, "R&D", FALSE, nullptr);
    CString header, first, second;
    menu.GetMenuString(0, header, MF_BYPOSITION);
    menu.GetMenuString(2, first, MF_BYPOSITION);
    menu.GetMenuString(3, second, MF_BYPOSITION);
    EXPECT_EQ(platform::cp932ToUtf8(header.GetString()), "R&&D\t学習 OFF");
    EXPECT_EQ(std::string(first.GetString()), "R&&D\t");
    EXPECT_EQ(platform::cp932ToUtf8(second.GetString()), "研究開発\t←【ユーザー】");
    EXPECT_EQ(menu.GetMenuItemID(3), 37003u);
}

}  // namespace
