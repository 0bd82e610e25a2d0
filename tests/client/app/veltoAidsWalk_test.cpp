// A translator's walk through the translation aids of the running workbench,
// where a step leaves the next one on the wrong footing: a candidate taken
// from the equivalents popup keeps the caret on its word, so that the next
// Ctrl+Y offers that word's candidates again, in either direction.
#include "workbenchRun.h"
#include "documentText.h"

#include "dataNBase.h"
#include "editNDisplay.h"
#include "libs/jeglib/jeFixture.h"
#include "platform/literal.h"
#include "platform/menu.h"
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
    void TearDown() override { platform::setPopupMenuChooser(nullptr); }

    // A new window of the direction holding the line, translated; its view.
    CveltoView* translated(int direction, const std::string& line)
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        if (!main || !app.CreateDocument(direction, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = frame ? frame->GetPairView() : nullptr;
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

}  // namespace
