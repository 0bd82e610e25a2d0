// A translator's walk through the translation aids of the running workbench,
// where a step leaves the next one on the wrong footing, in either direction:
// a candidate taken from the equivalents popup keeps the caret on its word, so
// that the next Ctrl+Y offers that word's candidates again; a word registered
// from the pair view is what the dictionary pane then shows for it.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/dicRegDlg.h"
#include "dataNBase.h"
#include "editNDisplay.h"
#include "libs/jeglib/jeFixture.h"
#include "platform/literal.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "veltoMainFrm.h"
#include "veltoChildFrm.h"

#include <string>
#include <vector>

namespace {

class WorkbenchAidsWalk : public WorkbenchRun {
protected:
    explicit WorkbenchAidsWalk(void (*writeDict)(const std::string&) = writeEdictFixture)
        : WorkbenchRun(writeDict, "QuillonWalk")
    {
    }
    void TearDown() override
    {
        platform::setPopupMenuChooser(nullptr);
        platform::setModalHandler({});
    }

    // A new window of the direction holding the line, translated; its view.
    CveltoView* translated(int direction, const std::string& line)
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        CveltoView* view = main ? newPairView(direction) : nullptr;
        if (!view)
            return nullptr;
        CveltoEdit* pane = view->GetEdit();
        EXPECT_EQ(importLines(pane->GetModel(), work + "/walk.txt", J(line.c_str()) + "\r\n"), 1);
        pane->Redraw(1, 1, -1, 6);
        EXPECT_TRUE(runToEnd(view, 60000));
        return view;
    }

    // Ctrl+Y at the caret: the popup's header (the word it is for, UTF-8),
    // the candidate beginning with take clicked (none when take is empty).
    static std::string candidatePopup(CveltoView* view, const std::string& take)
    {
        std::string header;
        platform::setPopupMenuChooser([&](const CMenu& menu) -> UINT {
            UINT chosen = 0;
            for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
                CString text;
                menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
                const std::string item = platform::cp932ToUtf8(text.GetString());
                if (i == 0)
                    header = item.substr(0, item.find('\t'));
                else if (!take.empty() && item.find(take) == 0)
                    chosen = menu.GetMenuItemID(i);
            }
            return chosen;
        });
        view->SendMessage(WM_COMMAND, 36003, 0);
        platform::setPopupMenuChooser(nullptr);
        return header;
    }

    // One direction's walk: the caret on the word at offset, a candidate
    // taken, then Ctrl+Y again takes another one.
    void takeTwoCandidates(int direction, const std::string& line, int offset, const std::string& word,
                           const std::string& first, const std::string& second)
    {
        CveltoView* view = translated(direction, line);
        ASSERT_NE(view, nullptr);
        CveltoEdit* pane = view->GetEdit();
        CdataNBase* model = pane->GetModel();
        pane->SetFocus();
        pane->MoveCaret(1, offset, 0);
        ASSERT_EQ(candidatePopup(view, first), word);
        std::string now = platform::cp932ToUtf8(model->GetText(1, 1, 1));
        EXPECT_NE(now.find(first), std::string::npos) << now;
        // The caret stays on the word and the word stands highlighted with
        // its new rendering, as before the choice.
        int sentence = 0, position = 0;
        short length = 0, side = 0;
        pane->GetCaretPos(&sentence, &position, &length, &side);
        EXPECT_EQ(sentence, 1);
        EXPECT_EQ(side, 0);
        const std::string source = model->GetText(1, 0, 1);
        const size_t start = source.find(J(word.c_str()));
        ASSERT_NE(start, std::string::npos);
        EXPECT_GE(size_t(position), start) << platform::cp932ToUtf8(source);
        EXPECT_LE(size_t(position), start + J(word.c_str()).size()) << platform::cp932ToUtf8(source);
        int marked = 0;
        DeditNHighlight ranges;
        pane->GetDisplay()->GetPhraseHighlight(&marked, &ranges, 0);
        EXPECT_EQ(marked, 1);
        ASSERT_EQ(ranges.nSource, 1);
        EXPECT_EQ(source.substr(size_t(ranges.range[0].start), size_t(ranges.range[0].length)), J(word.c_str()));
        // Ctrl+Y once more is for the same word; its other candidate comes back.
        EXPECT_EQ(candidatePopup(view, second), word);
        now = platform::cp932ToUtf8(model->GetText(1, 1, 1));
        EXPECT_NE(now.find(second), std::string::npos) << now;
        EXPECT_EQ(now.find(first), std::string::npos) << now;
        closeWithoutSaving(main);
    }

    // The word selected at offset registered from the pair view with its
    // translation, then looked up with Ctrl+D: the dictionary pane's rows (UTF-8).
    std::vector<std::string> registeredThenLookedUp(int direction, const std::string& line, int offset,
                                                    const std::string& word, const std::string& translation)
    {
        CveltoView* view = translated(direction, line);
        EXPECT_NE(view, nullptr);
        if (!view)
            return {};
        CveltoEdit* pane = view->GetEdit();
        pane->SetFocus();
        pane->SetSelection(1, offset, 0, 1, offset + int(J(word.c_str()).size()), 0, 2);
        std::string offered;
        platform::setModalHandler([&](CDialog& d) {
            CString text;
            d.GetDlgItem(DICREG_IDC_HEADWORD)->GetWindowText(text);
            offered = platform::cp932ToUtf8(text.GetString());
            d.GetDlgItem(DICREG_IDC_TRANSLATION)->SetWindowText(J(translation.c_str()).c_str());
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        view->SendMessage(WM_COMMAND, 36035, 0);
        platform::setModalHandler({});
        EXPECT_EQ(offered, word);
        // The next translation takes the word as registered.
        EXPECT_TRUE(runToEnd(view, 60000));
        const std::string now = platform::cp932ToUtf8(pane->GetModel()->GetText(1, 1, 1));
        EXPECT_NE(now.find(translation), std::string::npos) << now;
        pane->MoveCaret(1, offset + 1, 0);
        view->SendMessage(WM_COMMAND, 36034, 0);
        std::vector<std::string> rows;
        for (const CString& r : main->m_wndTdicBar.Rows())
            rows.push_back(platform::cp932ToUtf8(r.GetString()));
        closeWithoutSaving(main);
        return rows;
    }

    CveltoMainFrame* main = nullptr;
};

class WorkbenchAidsWalkJE : public WorkbenchAidsWalk {
protected:
    WorkbenchAidsWalkJE() : WorkbenchAidsWalk(writeJeEdictFixture) {}
};

TEST_F(WorkbenchAidsWalk, ASecondCandidatePopupAfterAChoiceIsForTheSameEnglishWord)
{
    takeTwoCandidates(0, "A cat eats a “pen”.", 15, "pen", "筆", "ペン");
}

TEST_F(WorkbenchAidsWalkJE, ASecondCandidatePopupAfterAChoiceIsForTheSameJapaneseWord)
{
    takeTwoCandidates(1, "猫は「本」を読む。", 6, "本", "volume", "book");
}

TEST_F(WorkbenchAidsWalk, TheDictionaryPaneShowsAnEnglishWordJustRegisteredInTheUserDictionary)
{
    const std::vector<std::string> rows = registeredThenLookedUp(0, "A cat eats a quill.", 13, "quill", "羽根ペン“古”");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "ユーザー辞書\tquill\t羽根ペン“古”");
}

TEST_F(WorkbenchAidsWalkJE, TheDictionaryPaneShowsAJapaneseWordJustRegisteredInTheUserDictionary)
{
    const std::vector<std::string> rows = registeredThenLookedUp(1, "これは筆箱です。", 6, "筆箱", "pencil case");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "ユーザー辞書\t筆箱\tpencil case");
}

}  // namespace
