// The batch phrase dialog in the running workbench: the typed strings'
// hits throughout the document marked, retyped and cleared as phrases, one
// at a time or all at once, the run over all hits stopping where it began.
#include "workbenchRun.h"

#include "attrPhraseCollectDlg.h"
#include "dataNBase.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"
#include "veltoView.h"

#include <cstdlib>
#include <functional>

namespace {

constexpr UINT kBatchPhrase = 36199;

class WorkbenchPhraseCollect : public WorkbenchRun {
protected:
    WorkbenchPhraseCollect() : WorkbenchRun(writeEdictFixture, "QuillonPhraseCollect") {}
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        if (m_main)
            closeWithoutSaving(m_main);
    }
    bool open(std::initializer_list<const char*> sources)
    {
        m_main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        view = m_main ? newPairView(0) : nullptr;
        if (!view)
            return false;
        model = view->GetEdit()->GetModel();
        model->DeleteSentence(1, 1);
        for (const char* source : sources)
            model->InsertSentence(model->GetRowCount(), J(source).c_str(), "", 0, 0, 0, nullptr, 1, 0, 0);
        if (model->GetSentenceCount() > int(sources.size()))
            model->DeleteSentence(1, 1);
        view->GetEdit()->MoveCaret(1, 0, 0);
        return true;
    }
    // Opens the dialog from the menu's command, types the strings, chooses the
    // kind (combo index) and hands the dialog to act; then closes it.
    void withDialog(const char* strings, int kind, const std::function<void(CattrPhraseCollectDlg&)>& act)
    {
        bool seen = false;
        platform::setModalHandler([&](CDialog& d) {
            auto* dlg = dynamic_cast<CattrPhraseCollectDlg*>(&d);
            if (!dlg)
                return;
            seen = true;
            dlg->GetDlgItem(ATTR_IDC_COLLECT_TEXT)->SetWindowText(J(strings).c_str());
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(ATTR_IDC_COLLECT_TEXT, EN_CHANGE), 0);
            dynamic_cast<CComboBox*>(dlg->GetDlgItem(ATTR_IDC_COLLECT_KIND))->SetCurSel(kind);
            act(*dlg);
            // For a look at the dialog on a real screen (a screenshot run).
            if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS")) {
                d.ShowWindow(SW_SHOW);
                pumpFor(std::atoi(hold));
            }
            d.EndDialog(IDCANCEL);
        });
        m_main->SendMessage(WM_COMMAND, kBatchPhrase, 0);
        EXPECT_TRUE(seen);
    }
    static void click(CattrPhraseCollectDlg& d, UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static bool enabled(CattrPhraseCollectDlg& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // The phrase codes over the source side of the sentence, at the byte
    // offsets of each occurrence of the word, in order.
    std::vector<int> kindsAt(int sentence, const char* word)
    {
        const int mode = view->GetEdit()->GetAddressMode();
        char text[512] = {};
        model->GetPlainText(sentence, 0, text, sizeof text, 0);
        const std::string source(text), w = J(word);
        std::vector<int> kinds;
        for (size_t at = source.find(w); at != std::string::npos; at = source.find(w, at + 1)) {
            const int pos = model->GetCharIndex(sentence, 0, int(at), mode);
            short classes[8] = {};
            const int n = model->GetPhrasesAt(sentence, pos, 0, mode, classes, nullptr);
            kinds.push_back(n > 0 ? classes[0] : -1);
        }
        return kinds;
    }
    int phraseCount(int sentence)
    {
        const short* table = model->GetPhrases(sentence, 0, view->GetEdit()->GetAddressMode());
        return table ? table[0] : 0;
    }
    static std::string lastStatus()
    {
        return CmsgApi::Recorded().empty() ? "" : CmsgApi::Recorded().back().text.str();
    }

    CveltoMainFrame* m_main = nullptr;
    CveltoView* view = nullptr;
    CdataNBase* model = nullptr;
};

TEST_F(WorkbenchPhraseCollect, AllHitsAreMarkedThenClearedAndTheRunStopsWhereItBegan)
{
    ASSERT_TRUE(open({"The pen is red.", "A “pen” and a pen.", "No match here."}));
    // Index 2 is the noun phrase (code 6) in an EJ window.
    withDialog("pen", 2, [&](CattrPhraseCollectDlg& d) {
        click(d, ATTR_IDC_COLLECT_FIND);
        EXPECT_TRUE(enabled(d, ATTR_IDC_COLLECT_SET));
        EXPECT_TRUE(enabled(d, ATTR_IDC_COLLECT_SET_ALL));
        EXPECT_FALSE(enabled(d, ATTR_IDC_COLLECT_CLEAR)) << "the hit is no phrase yet";
        CmsgApi::ClearRecorded();
        click(d, ATTR_IDC_COLLECT_SET_ALL);
        // Three hits, each once: the wrap-around back to the first ends the run.
        EXPECT_EQ(lastStatus(), J("3 箇所フレーズをセットしました。"));
        EXPECT_EQ(d.GetChangeCount(), 3);
    });
    EXPECT_EQ(kindsAt(1, "pen"), (std::vector<int>{6}));
    EXPECT_EQ(kindsAt(2, "pen"), (std::vector<int>{6, 6}));
    EXPECT_EQ(phraseCount(3), 0);
    EXPECT_TRUE(view->GetDocument()->IsModified());

    // One hit retyped at a time: the first hit's noun phrase becomes an
    // adjective phrase (code 7) in place, no second phrase added.
    // "The" selected: the search starts behind it.
    view->GetEdit()->SetSelection(1, 0, 0, 1, 3, 0, 0);
    withDialog("pen", 0, [&](CattrPhraseCollectDlg& d) {
        click(d, ATTR_IDC_COLLECT_FIND);
        EXPECT_TRUE(enabled(d, ATTR_IDC_COLLECT_CLEAR)) << "the hit is a phrase";
        // The kind box shows the hit's own kind; the user then picks another.
        auto* kinds = dynamic_cast<CComboBox*>(d.GetDlgItem(ATTR_IDC_COLLECT_KIND));
        EXPECT_EQ(kinds->GetCurSel(), 2);
        kinds->SetCurSel(3);
        click(d, ATTR_IDC_COLLECT_SET);
        EXPECT_EQ(d.GetChangeCount(), 1);
    });
    EXPECT_EQ(kindsAt(1, "pen"), (std::vector<int>{7}));
    EXPECT_EQ(phraseCount(1), 1);

    withDialog("pen", 0, [&](CattrPhraseCollectDlg& d) {
        click(d, ATTR_IDC_COLLECT_FIND);
        CmsgApi::ClearRecorded();
        click(d, ATTR_IDC_COLLECT_CLEAR_ALL);
        EXPECT_EQ(lastStatus(), J("3 箇所フレーズを解除しました。"));
    });
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(phraseCount(s), 0) << s;
}

TEST_F(WorkbenchPhraseCollect, SeveralLinesSearchForEachString)
{
    ASSERT_TRUE(open({"The pen is red.", "No match here.", "Nothing."}));
    withDialog("red\r\nhere", 2, [&](CattrPhraseCollectDlg& d) {
        CmsgApi::ClearRecorded();
        click(d, ATTR_IDC_COLLECT_SET_ALL);
        EXPECT_EQ(lastStatus(), J("2 箇所フレーズをセットしました。"));
    });
    EXPECT_EQ(kindsAt(1, "red"), (std::vector<int>{6}));
    EXPECT_EQ(kindsAt(2, "here"), (std::vector<int>{6}));
    EXPECT_EQ(phraseCount(3), 0);
}

// No hit: "all" reports that nothing was set or cleared, the phrase buttons
// are off, and an empty search text turns the search off too.
TEST_F(WorkbenchPhraseCollect, NoHitReportsFailureAndChangesNothing)
{
    ASSERT_TRUE(open({"The pen is red.", "A pen."}));
    const struct {
        UINT button;
        const char* message;
    } cases[] = {{ATTR_IDC_COLLECT_SET_ALL, "フレーズをセットできませんでした。"},
                 {ATTR_IDC_COLLECT_CLEAR_ALL, "フレーズを解除できませんでした。"}};
    for (const auto& c : cases)
        withDialog("absent", 2, [&](CattrPhraseCollectDlg& d) {
            click(d, ATTR_IDC_COLLECT_FIND);
            EXPECT_TRUE(enabled(d, ATTR_IDC_COLLECT_FIND));
            for (UINT id : {ATTR_IDC_COLLECT_SET, ATTR_IDC_COLLECT_SET_ALL, ATTR_IDC_COLLECT_CLEAR,
                            ATTR_IDC_COLLECT_CLEAR_ALL})
                EXPECT_FALSE(enabled(d, id)) << id;
            CmsgApi::ClearRecorded();
            click(d, c.button);
            EXPECT_EQ(lastStatus(), J(c.message));
            EXPECT_EQ(d.GetChangeCount(), 0);
        });
    EXPECT_EQ(phraseCount(1) + phraseCount(2), 0);
    withDialog("", 2, [&](CattrPhraseCollectDlg& d) { EXPECT_FALSE(enabled(d, ATTR_IDC_COLLECT_FIND)); });
}

}  // namespace
