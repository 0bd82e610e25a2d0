// Pane input: typed bytes and their attribute words, half-width kana, the
// input method's commit, refusal and Esc while translating, phrase clicks,
// double clicks and the routing of commands to the factories.
#include "editTestPane.h"

#include "dataAppParam.h"
#include "client/modules/cmd/cmdHost.h"
#include "dataDocParamEJ.h"
#include "client/modules/opt/optAccelDataMgr.h"
#include "platform/codepage.h"
#include "platform/menu.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

// Drives an edit pane the way a user would, through its character, mouse, key and command handlers
// or through Qt events sent to its surface. Results are read back from the model's text and
// attribute words, the caret and selection, the calls recorded by the pane's edit, translation and
// dictionary factories, and the recorded messages. The fixture starts from one sentence, "hello
// world" with an empty translation, which the display wraps into two lines. The later fixtures
// extend it with a partner pane, nested phrases or a document's dictionary settings, so their
// set-up has to run this one first.
class InputTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        add({{"hello world", ""}});
    }
    // Side 0 is the source text and side 1 the translation; sentences count from 1 and positions
    // from 0.
    void at(int s, int pos, int side) { pane->SetCaretPos(s, pos, 0, side, 1, 0); }
    // Hands the pane one byte per call, so a double-byte character arrives as two separate calls
    // and the pane has to remember the lead byte between them.
    void type(std::initializer_list<BYTE> bytes)
    {
        for (BYTE b : bytes)
            pane->OnChar(b);
    }
    std::vector<WORD> attrs(int s, int side)
    {
        // The attribute array runs parallel to the text, one word per byte, and carries no length
        // of its own. The text size therefore bounds the loop, and a null array yields an empty
        // vector.
        const WORD* a = model->GetAttrs(s, side, 1);
        std::vector<WORD> out;
        // Keeps the top five bits, the ones these tests compare; the lower eleven are dropped so
        // that other contents of the word cannot break an expectation.
        for (size_t i = 0; a && i < text(s, side).size(); ++i)
            out.push_back(a[i] & 0xF800);
        return out;
    }
};

TEST_F(InputTest, DoubleByteCharacterIsInsertedAsLeadAndTrailBytes)
{
    at(1, 0, 1);
    type({0x82, 0xA0});
    ASSERT_EQ(text(1, 1), "\x82\xA0");
    // The expected words share the bit 0x0800. The lead byte adds 0x1000, the trail byte 0x2000
    // and, further down, the space adds 0x4000, while the letter has the shared bit alone.
    EXPECT_EQ(attrs(1, 1), (std::vector<WORD>{0x1800, 0x2800}));
    type({'a', ' '});
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the letter a would become part of the \xA0 escape.
    EXPECT_EQ(text(1, 1), "\x82\xA0" "a ");
    EXPECT_EQ(attrs(1, 1), (std::vector<WORD>{0x1800, 0x2800, 0x0800, 0x4800}));
}

TEST_F(InputTest, HalfWidthVoicedMarkJoinsThePreviousKana)
{
    at(1, 0, 1);
    // One half-width byte is stored as the full-width, two-byte kana.
    type({0xB6});  // half-width ka
    EXPECT_EQ(text(1, 1), J("カ"));
    // The mark adds no character of its own here: it replaces the kana before the caret with its
    // voiced form.
    type({0xDE});  // voiced mark
    EXPECT_EQ(text(1, 1), J("ガ"));
    // After a letter there is nothing to voice, so the mark stays as a separate full-width
    // character.
    type({'a', 0xDE});
    EXPECT_EQ(text(1, 1), J("ガa゛"));
}

TEST_F(InputTest, InputMethodCommitInsertsItsCp932BytesAtTheCaret)
{
    // Offset 6 lies just behind "hello ", so the committed text must land between the two words.
    at(1, 6, 0);
    // Composition text belongs to the surface alone until the commit; the pane only notes that
    // composing is under way.
    QInputMethodEvent preedit(QString::fromUtf8("にほんご"), {});
    QCoreApplication::sendEvent(pane->GetSurface(), &preedit);
    EXPECT_EQ(pane->GetSurface()->preedit(), QString::fromUtf8("にほんご"));
    EXPECT_EQ(pane->m_bComposing, 1);
    // This event has an empty preedit string besides its commit string, so it inserts the text and
    // ends the composition in one step.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本語"));
    QCoreApplication::sendEvent(pane->GetSurface(), &commit);
    EXPECT_EQ(text(1, 0), "hello " + J("日本語") + "world");
    EXPECT_EQ(pane->m_bComposing, 0);
    EXPECT_TRUE(pane->GetSurface()->preedit().isEmpty());
}

TEST_F(InputTest, EscWhileTranslatingPostsStopAndTypingIsRefused)
{
    // The busy flag of the translation factory is what makes the pane behave as if a translation
    // were running.
    pane->trs->busy = 1;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(pane->GetSurface(), &esc);
    EXPECT_TRUE(pane->trs->ran(EDITN_CMD_STOP));
    at(1, 0, 1);
    type({'a'});
    EXPECT_EQ(text(1, 1), "");
    // Checked with ASSERT because calling back() on an empty list is undefined. The refused key
    // leaves the text empty but does record a message.
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, 8192);
}

TEST_F(InputTest, KeysReachTheDisplayThroughTheSurface)
{
    at(1, 0, 0);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(pane->GetSurface(), &end);
    // Only the sum of position and sub-position is checked, so the test does not depend on how the
    // pane divides the offset between them. The value 11 is the length of the sentence: End goes
    // past the first display line to the end of the text.
    EXPECT_EQ(caret().nPos + caret().nSub, 11);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(pane->GetSurface(), &letter);
    EXPECT_EQ(text(1, 0), "hello worldx");
}

TEST_F(InputTest, ClickOnTheHighlightedPhraseRunsTheEquivalentChange)
{
    DeditNHighlight phrase;
    phrase.nSource = 1;
    // The pair is a start offset and a length: 6 and 5 cover the offsets 6 to 10 of "hello world".
    phrase.range[0] = {6, 5};  // "world"
    pane->SetPhraseHighlight(1, &phrase, 0, 0);
    ASSERT_EQ(pane->GetSelectionType(), EDITN_SEL_PHRASE);
    // "world" is the second display line of "hello world".
    const int x = display->GetSourceLeft() + 4 + 8 * 1 + 2;  // on its "o"
    // The click hits offset 7, yet the caret is expected at 6, the start of the phrase and not the
    // character under the pointer.
    pane->OnLButtonDown(0, POINT{x, lineY(2) + 2});
    EXPECT_TRUE(pane->edit->ran(EDITN_CMD_CHANGE_EQUIV));
    EXPECT_EQ(caret().nPos, 6);
}

TEST_F(InputTest, DoubleClickOnAWordRunsEquivalentsAndTheDictionaryLookUp)
{
    // Text starts 4 pixels inside the column and each character is 8 wide; the last 2 pixels put
    // the point inside the cell instead of on its border. Column 1 is the "e".
    const int x = display->GetSourceLeft() + 4 + 8 * 1 + 2;  // in "hello"
    pane->OnLButtonDblClk(0, POINT{x, lineY(1) + 2});
    EXPECT_TRUE(pane->edit->ran(EDITN_CMD_EQUIVALENTS));
    ASSERT_TRUE(pane->tdic->ran(EDITN_CMD_DICT_LOOKUP));
    EXPECT_EQ(pane->tdic->calls.back().words[0], 0u);  // activate tab 0, show pane 0
    EXPECT_EQ(display->m_sel.nFirstPos, 0);
    // The end of the selection is exclusive: 0 to 5 covers the five letters of "hello" without the
    // space.
    EXPECT_EQ(display->m_sel.nLastPos, 5);
}

// The engine commands of a double click and of a click on the highlighted
// phrase run only while the window's engine is usable; the rest of each
// click (the word selected and looked up, the caret on the phrase) runs anyway.
TEST_F(InputTest, DoubleClickAndPhraseClickRunTheirEngineCommandsOnlyWithAUsableEngine)
{
    const int x = display->GetSourceLeft() + 4 + 8 * 1 + 2;  // in "hello", then in "world"
    DeditNHighlight phrase;
    phrase.nSource = 1;
    phrase.range[0] = {6, 5};  // "world", the second display line
    struct Case {
        BOOL usable;
        UINT flags;
        UINT command;
    };
    // Shift turns the click on the phrase from a change of equivalent into a change of part of
    // speech command, and both are tried with the engine usable and unusable.
    const Case cases[] = {
        {TRUE, 0, EDITN_CMD_CHANGE_EQUIV},
        {FALSE, 0, EDITN_CMD_CHANGE_EQUIV},
        {TRUE, MK_SHIFT, EDITN_CMD_CHANGE_POS},
        {FALSE, MK_SHIFT, EDITN_CMD_CHANGE_POS},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.usable ? "usable" : "unusable") + (c.flags ? " shift" : "");
        pane->engineUsable = c.usable;
        // The recorded calls outlive a loop pass, so without clearing them a command from a usable
        // case could satisfy the check of an unusable one.
        pane->edit->calls.clear();
        pane->tdic->calls.clear();
        pane->OnLButtonDblClk(0, POINT{x, lineY(1) + 2});
        EXPECT_EQ(pane->edit->ran(EDITN_CMD_EQUIVALENTS), bool(c.usable)) << what;
        EXPECT_TRUE(pane->tdic->ran(EDITN_CMD_DICT_LOOKUP)) << what;
        EXPECT_EQ(display->m_sel.nLastPos, 5) << what;

        // The double click has just replaced the selection with a word, so the phrase has to be
        // highlighted again in every pass before it can be clicked.
        pane->SetPhraseHighlight(1, &phrase, 0, 0);
        ASSERT_EQ(pane->GetSelectionType(), EDITN_SEL_PHRASE) << what;
        // Separates the calls of the phrase click from those of the double click above.
        pane->edit->calls.clear();
        pane->OnLButtonDown(c.flags, POINT{x, lineY(2) + 2});
        EXPECT_EQ(pane->edit->ran(c.command), bool(c.usable)) << what;
        EXPECT_EQ(caret().nPos, 6) << what;
        // Takes the highlight away so that the next case's double click meets plain text.
        pane->ClearMarks(1);
    }
}

TEST_F(InputTest, DoubleClickAfterTheTextSelectsTheWholeSide)
{
    add({{"", "short"}});
    // Column 9 is well past the five letters of "short", so the point is on the sentence's line
    // but on no character.
    const int x = display->GetTranslationLeft() + 4 + 8 * 9;
    pane->OnLButtonDblClk(0, POINT{x, lineY(4) + 2});
    EXPECT_EQ(display->m_sel.wType, EDITN_SEL_TRANS);
    EXPECT_EQ(display->m_sel.nLastPos, 5);
    // The caret goes to the end of the selected text, offset 5.
    EXPECT_EQ(caret().nPos, 5);
    EXPECT_EQ(shown().back(), 40329);
}

TEST_F(InputTest, CommandsReachTheirFactoriesWithTheirArgumentWords)
{
    EXPECT_TRUE(pane->OnCmdMsg(36235, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(pane->edit->ran(36235));
    // The factory command is the same id the pane received; what the pane adds is the argument
    // words, here 6 in the third word and 0 for the next command.
    EXPECT_EQ(pane->edit->calls.back().words[2], 6u);
    pane->OnCmdMsg(36250, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(pane->edit->calls.back().words[2], 0u);
    pane->OnCmdMsg(36057, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(pane->trs->ran(36057));
    // The pane also remembers the last translation command it sent.
    EXPECT_EQ(pane->m_nLastTrsCmd, 36057);
    pane->OnCmdMsg(36034, CN_COMMAND, nullptr, nullptr);
    // Both halves of the first word are 1, unlike the double click's look-up, where the whole word
    // is 0.
    EXPECT_EQ(pane->tdic->calls.back().words[0], 0x00010001u);
    // An unknown id has to return FALSE, which in MFC routing leaves the command to other targets.
    EXPECT_FALSE(pane->OnCmdMsg(12345, CN_COMMAND, nullptr, nullptr));
}

TEST_F(InputTest, ReleasingASentenceRangeDragStartsATranslation)
{
    add({{"second", "b"}});
    // The x of 20 is in the number column, where pressing and releasing on different sentences
    // marks a range. No mouse move is sent, so the release itself must work out the end of the
    // range.
    pane->OnLButtonDown(0, POINT{20, lineY(1) + 2});
    pane->OnLButtonUp(0, POINT{20, lineY(3) + 2});
    EXPECT_TRUE(pane->trs->ran(EDITN_CMD_TRANSLATE));
}

TEST_F(InputTest, NumberColumnMenuMovesTheCaretToTheClickedSentenceBeforeItsCommand)
{
    add({{"second", "b"}});
    std::vector<UINT> offered;
    // The chooser plays the user: it is given the finished menu and returns the id picked, or 0
    // for none.
    platform::setPopupMenuChooser([&](const CMenu& menu) {
        offered = menu.CommandIds();
        return UINT(36057);
    });
    pane->OnRButtonDown(0, POINT{20, lineY(4) + 2});
    pane->OnRButtonUp(0, POINT{20, lineY(4) + 2});
    // The chooser holds references to this test's locals, so it must be removed before they go out
    // of scope.
    platform::setPopupMenuChooser(nullptr);
    // The vector comparison fixes the order of the entries as well as their ids.
    EXPECT_EQ(offered, (std::vector<UINT>{36057, 36058, 36167, 36059}));
    EXPECT_TRUE(pane->trs->ran(36057));
    // The command works on the sentence clicked, so the caret must have left its old place for
    // sentence 2.
    EXPECT_EQ(caret().nSentence, 2);
    EXPECT_EQ(caret().nPos, 0);
}

TEST_F(InputTest, EditMenuGreysWhatCannotRunAndAGreyedChoiceDoesNothing)
{
    // Each flag starts with the opposite of its expected value, so the test fails if the menu is
    // never opened.
    bool cutGreyed = false, undoGreyed = false, changeGreyed = true;
    platform::setPopupMenuChooser([&](const CMenu& menu) {
        cutGreyed = menu.IsGrayed(57635);
        undoGreyed = menu.IsGrayed(57643);
        changeGreyed = menu.IsGrayed(36003);
        // Returns the greyed Cut on purpose; the pane must not forward it to the factory.
        return UINT(57635);
    });
    pane->OnRButtonUp(0, POINT{display->GetSourceLeft() + 10, lineY(1) + 2});
    platform::setPopupMenuChooser(nullptr);
    EXPECT_TRUE(cutGreyed);    // nothing selected
    EXPECT_TRUE(undoGreyed);   // nothing to undo
    EXPECT_FALSE(changeGreyed);
    EXPECT_FALSE(pane->edit->ran(57635));
}

// The text of a command anywhere in the menu; empty when it has none.
std::string menuText(const std::vector<platform::MenuItem>& items, UINT id)
{
    // Searches depth first. An entry that opens a pop-up is only searched inside and its own id is
    // not compared; an empty result from a pop-up lets the search go on with the next entry.
    for (const auto& item : items) {
        if (!item.items.empty()) {
            std::string inner = menuText(item.items, id);
            if (!inner.empty())
                return inner;
        } else if (item.id == id)
            return platform::cp932ToUtf8(item.text);
    }
    return {};
}

TEST_F(InputTest, EditMenuShowsTheKeysOfTheAcceleratorManager)
{
    // These flags are common to both accelerators. The casts to BYTE below are needed because OR
    // yields an int, which brace initialization would refuse to narrow.
    const BYTE v = FVIRTKEY | FNOINVERT;
    // Menu and accelerator table share the resource id 611. Cut is in the menu but has no
    // accelerator, which is the case of a key that must disappear.
    platform::setMenuResource(611, {{0, "Edit", {{57634, "Copy", {}}, {57635, "Cut", {}}, {36181, "Mark", {}}}}});
    platform::setAcceleratorResource(611, {ACCEL{BYTE(v | FCONTROL | FSHIFT), 'C', 57634},
                                           ACCEL{BYTE(v | FCONTROL | FALT), 'M', 36181}});
    CoptAccelDataMgr accel(nullptr);
    struct Host : CcmdHost {
        CoptAccelDataMgr* manager = nullptr;
        CoptAccelDataMgr* GetAccelDataMgr() override { return manager; }
    } host;
    // The pane is not handed the manager directly; it is reached through the registered command
    // host.
    host.manager = &accel;
    CcmdHost::Set(&host);
    std::string copy, cut, mark;
    platform::setPopupMenuChooser([&](const CMenu& menu) {
        copy = menuText(menu.items(), 57634);
        cut = menuText(menu.items(), 57635);
        mark = menuText(menu.items(), 36181);
        // Returning 0 picks nothing, so opening the menu only collects its texts.
        return UINT(0);
    });
    // Until the manager has built its tables the menu keeps its own texts.
    pane->OnRButtonUp(0, POINT{display->GetSourceLeft() + 10, lineY(1) + 2});
    EXPECT_EQ(copy, "コピー(&C)\tCtrl+C");
    // Only after both calls does the same right click show the manager's keys.
    accel.Initialize();
    accel.LoadUserAccel();
    pane->OnRButtonUp(0, POINT{display->GetSourceLeft() + 10, lineY(1) + 2});
    platform::setPopupMenuChooser(nullptr);
    // The host and its manager live on this test's stack, so the global registration must not
    // outlast them.
    CcmdHost::Set(nullptr);
    EXPECT_EQ(copy, "コピー(&C)\tCtrl+Shift+C");
    // The tab and the built-in key are gone, not just left unchanged: a command without an
    // accelerator shows its bare text.
    EXPECT_EQ(cut, "切り取り(&T)");                    // no key in the tables
    EXPECT_EQ(mark, "ブックマークをつける(&A)\tCtrl+Alt+M");  // inside the bookmark pop-up
}

TEST_F(InputTest, HoverLooksUpTheWordUnderThePointerWhileMouseOverIsOn)
{
    display->ShowCaret(1);  // the caret stands on a shown line
    const POINT over{display->GetSourceLeft() + 4 + 8 * 2 + 2, lineY(1) + 2};
    // Mouse-over is still off here, so the same point that triggers a look-up later must do
    // nothing now.
    pane->OnMouseMove(0, over);
    EXPECT_FALSE(pane->edit->ran(EDITN_CMD_HOVER));
    pane->mouseOver = 1;
    pane->OnMouseMove(MK_LBUTTON, over);
    EXPECT_FALSE(pane->edit->ran(EDITN_CMD_HOVER));  // a button is held
    pane->OnMouseMove(0, over);
    ASSERT_TRUE(pane->edit->ran(EDITN_CMD_HOVER));
    const auto& words = pane->edit->calls.back().words;
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[2], 1u);
    // The pointer is over column 2 of the first line, which is offset 2 in the text.
    EXPECT_EQ(words[3], 2u);
}

// Two documents, each its own pane: a lead byte typed into one pane waits
// there even when the other pane gets a character in between.
TEST_F(InputTest, LeadByteWaitsInItsOwnPane)
{
    auto otherView = std::make_unique<CView>();
    auto* w = new QWidget;
    w->resize(400, 200);
    ASSERT_TRUE(otherView->CWnd::Create(w));
    TestPane other(0, otherView.get());
    // The second pane gets a document number of its own, keeping its work files apart from those
    // of the fixture's pane.
    std::string work = QDir::tempPath().toStdString() + "/";
    ASSERT_EQ(other.Create(otherView.get(), 0x0500, nullptr, 4, "/sys/", work.c_str(), ++s_number), 0);
    other.fake->fix();
    other.SetPaneRect(0, 0, 400, 200, 1);
    other.SetCaretPos(1, 0, 0, 1, 1, 0);
    at(1, 0, 1);
    // If the pending lead byte were shared, the "a" typed into the other pane would be taken as
    // its trail byte and both texts would come out wrong.
    pane->OnChar(0x82);
    other.OnChar('a');
    pane->OnChar(0xA0);
    EXPECT_EQ(text(1, 1), "\x82\xA0");
    EXPECT_EQ(std::string(other.GetModel()->GetText(1, 1, 1)), "a");
    EXPECT_FALSE(other.m_bLeadByte);
}

TEST_F(InputTest, PhraseAddedAtTheCaretIsFoundThereAndRemoved)
{
    // Nothing is selected: the phrase is made from the caret position alone, and a negative result
    // would mean it was refused.
    at(1, 2, 0);
    EXPECT_GE(pane->AddPhrase(6), 0);
    int type = 0;
    EXPECT_GT(pane->GetPhraseAtCaret(&type), 0);
    EXPECT_EQ(pane->CanSetPhrase(0), 1);
    // Takes no argument; the phrase to delete is the one at the caret, which has not moved since
    // it was added.
    pane->DeletePhrase();
    EXPECT_LE(pane->GetPhraseAtCaret(&type), 0);
}

TEST_F(InputTest, PhraseOverBothSidesIsRefused)
{
    // The translation starts out empty, so it needs text before a selection can reach from the
    // source into it.
    model->SetText(1, 1, "hallo", 1, 1);
    pane->SetSelection(1, 0, 0, 1, 3, 1, 0);
    EXPECT_EQ(pane->AddPhrase(6), -1);
    int type = 0;
    // The refusal must leave nothing behind, so the caret is put inside the source part of that
    // selection to look for a phrase.
    at(1, 1, 0);
    EXPECT_LE(pane->GetPhraseAtCaret(&type), 0);
}

TEST_F(InputTest, WriteSourceTextFileWritesOneLinePerSentence)
{
    // A source that already ends in a line feed must not get a second one, and an empty source
    // still takes a line, which keeps line n with sentence n. The translations are not written.
    add({{"two\n", "b"}, {"", "c"}});
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/out.txt";
    EXPECT_EQ(pane->WriteSourceTextFile(path.c_str()), 0);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "hello world\ntwo\n\n");
    EXPECT_EQ(shown().back(), 40009);
}

TEST_F(InputTest, WriteSourceTextFileReportsAFailedWrite)
{
    // /dev/full takes the open and fails every write.
    EXPECT_EQ(pane->WriteSourceTextFile("/dev/full"), -2004);
    // With buffered output so short a text may fail only when it is flushed or closed, so the
    // result must cover that step too.
    EXPECT_EQ(shown().back(), 40230);
    // An empty name is refused with its own code and message, distinct from those of a failed
    // write.
    EXPECT_EQ(pane->WriteSourceTextFile(""), -2000);
    EXPECT_EQ(shown().back(), 40220);
}

// The lower pane of the same view, sharing the model; the two are partners.
class PairTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        lower = std::make_unique<TestPane>(0, view.get());
        // Passing the first pane's model makes the two panes show one document; that is why no
        // directories or document number are given.
        ASSERT_EQ(lower->Create(view.get(), 0x0900, model, 4, nullptr, nullptr, 0), 0);
        lower->fake->fix();
        lower->SetPaneRect(0, 0, kTextWidth + GetSystemMetrics(SM_CXVSCROLL), 16 * 10 + 8, 1);
        // The link has to be set in both directions, since focus changes are tested from either
        // pane.
        pane->m_pPartner = lower.get();
        lower->m_pPartner = pane.get();
        model->SetSplitState(2);
    }
    void TearDown() override
    {
        // Both panes go before the base tear-down because the lower one was built on the base
        // fixture's view.
        pane.reset();  // the upper pane takes the model with it
        lower.reset();
        InputTest::TearDown();
    }
    std::unique_ptr<TestPane> lower;
};

TEST_F(PairTest, FocusMovingToAnotherPaneClearsTheMarksOfTheLeadingOne)
{
    ASSERT_EQ(model->GetLastFocusPane(), pane.get());
    pane->OnSetFocus();
    pane->SetSelection(1, 0, 0, 1, 5, 0, 0);
    // Marks the lower display directly, past its pane, so there are marks on both sides to be
    // cleared when the focus moves.
    lower->GetDisplay()->SetSelection(1, 0, 0, 1, 5, 0, 1);
    lower->OnSetFocus();
    EXPECT_EQ(pane->GetSelectionType(), 0);
    EXPECT_EQ(lower->GetSelectionType(), 0);  // repeated from the leading pane
    EXPECT_EQ(model->GetLastFocusPane(), lower.get());
    EXPECT_EQ(model->GetLeadingPane(), lower.get());
    EXPECT_EQ(lower->m_nLeading, 1);
    EXPECT_EQ(pane->m_nLeading, 0);
    // The focus coming back to the pane that had it last keeps its marks.
    lower->SetSelection(1, 0, 0, 1, 5, 0, 0);
    // A repeated focus event on the same pane is no change of focus, so the marks survive.
    lower->OnSetFocus();
    EXPECT_NE(lower->GetSelectionType(), 0);
}

class PhraseInfoTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // Nests two phrases: offsets 0 to 11 as the outer level and 6 to 11 inside it. A click in
        // "hello" is therefore in one phrase and a click in "world" in two.
        pane->SetSelection(1, 0, 0, 1, 11, 0, 0);  // "hello world"
        ASSERT_GE(pane->AddPhrase(6), 0);         // noun phrase
        pane->SetSelection(1, 6, 0, 1, 11, 0, 0);  // "world" inside it
        ASSERT_GE(pane->AddPhrase(11), 0);        // verb phrase
        pane->ClearMarks(0);
        // Drops whatever the set-up recorded, so the tests see only messages caused by their own
        // clicks.
        CmsgApi::ClearRecorded();
    }
    // A click on the n-th character of the source text (two lines of five).
    void click(int n, UINT flags = 0)
    {
        const int line = n < 6 ? 1 : 2, column = n < 6 ? n : n - 6;
        pane->OnLButtonDown(flags, POINT{display->GetSourceLeft() + 4 + 8 * column + 2, lineY(line) + 2});
        pane->OnLButtonUp(flags, POINT{display->GetSourceLeft() + 4 + 8 * column + 2, lineY(line) + 2});
    }
    // Needs at least one recorded message; the text is converted from CP932 so it can be compared
    // with the UTF-8 literals.
    std::string last() const { return platform::cp932ToUtf8(CmsgApi::Recorded().back().text.GetString()); }
};

TEST_F(PhraseInfoTest, ClickShowsTheInnermostPhraseOnTheStatusLine)
{
    click(1);  // in "hello": the noun phrase alone
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, EDITN_MSG_PHRASE_LEVEL);
    EXPECT_EQ(CmsgApi::Recorded().back().style, 256);
    EXPECT_EQ(last(), "フレーズ番号 1  レベル 1  名詞句");
    click(7);  // in "world": two levels, the verb phrase innermost
    EXPECT_EQ(last(), "フレーズ番号 2  レベル 2  動詞句");
    // The translation side holds no phrase: the status line is cleared.
    pane->OnLButtonDown(0, POINT{display->GetTranslationLeft() + 6, lineY(1) + 2});
    // Clearing the status line is itself a message: the same style as before with an empty text.
    EXPECT_EQ(CmsgApi::Recorded().back().style, 256);
    EXPECT_EQ(last(), "");
}

TEST_F(PhraseInfoTest, CtrlClickListsEveryLevelInABox)
{
    click(7, MK_CONTROL);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, 513);
    // The levels run from the innermost outwards, followed by a line naming the sentence and the
    // side.
    EXPECT_EQ(last(), "フレーズ番号 2  レベル 2  動詞句\n"
                      "フレーズ番号 1  レベル 1  名詞句\n"
                      "第 1 文 原文側");
}

class TermTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        doc = new CdataDocParamEJ(&param, nullptr);
        // The pane finds its document's settings through the application parameters with the frame
        // as the key, so both pointers have to be set on the pane too.
        param.SetDocParam(&frame, doc);
        pane->m_pAppParam = &param;
        pane->m_pFrame = &frame;
    }
    CdataAppParam param;
    CWnd frame;
    CdataDocParam* doc = nullptr;
};

TEST_F(TermTest, TermDisplayRunsOnlyWithATermListDictionary)
{
    // The command counts as handled even without a term list; only the call to the factory is left
    // out.
    EXPECT_TRUE(pane->OnCmdMsg(EDITN_CMD_SHOW_TERMS, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(pane->edit->ran(EDITN_CMD_SHOW_TERMS));
    CengineAccessDataDict terms;
    // This flag is what makes a dictionary count as a term list; the pane looks for it in the
    // document's dictionary list.
    terms.SetYougo(TRUE);
    doc->m_dictInfo.m_dictList.Add(terms);
    EXPECT_EQ(pane->HasTermDictionary(), 1);
    pane->engineUsable = FALSE;
    // Having a term list is not enough: with an unusable engine the call returns 0.
    EXPECT_EQ(pane->ShowTerms(1), 0);
    pane->engineUsable = TRUE;
    pane->OnCmdMsg(EDITN_CMD_SHOW_TERMS, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pane->edit->ran(EDITN_CMD_SHOW_TERMS));
    // Only the low 16 bits carry the on or off state compared here, so the upper half is masked
    // away.
    EXPECT_EQ(pane->edit->calls.back().words[0] & 0xFFFF, 1u);
    EXPECT_EQ(pane->ShowTerms(0), 1);
    EXPECT_EQ(pane->edit->calls.back().words[0] & 0xFFFF, 0u);
}

TEST_F(TermTest, LearnFlagFollowsTheLearningDictionaryBeforeTheUnlearnCommands)
{
    struct Case {
        int use, readOnly;
        UINT command;
        int flag;
    };
    // The flag is 1 only when the learning dictionary is in use and not read-only, whichever of
    // the two commands is sent.
    const Case cases[] = {
        {1, 0, EDITN_CMD_CLEAR_POS_LEARN, 1},
        {1, 1, EDITN_CMD_CLEAR_POS_LEARN, 0},
        {0, 0, EDITN_CMD_CLEAR_EQUIV_LEARN, 0},
        {1, 0, EDITN_CMD_CLEAR_EQUIV_LEARN, 1},
    };
    for (const Case& c : cases) {
        doc->m_dictInfo.m_nUseLearnDic = c.use;
        doc->m_dictInfo.m_nLearnDicReadOnly = c.readOnly;
        // Neither expected value is -1, so a flag the command failed to set cannot pass for a
        // correct one left by the previous case.
        pane->m_nLearnFlag = -1;
        pane->OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(pane->m_nLearnFlag, c.flag) << c.command << " use " << c.use << " read-only " << c.readOnly;
        // The command is forwarded even when the flag is 0; the flag does not block it.
        EXPECT_EQ(pane->edit->calls.back().id, c.command);
    }
}

}  // namespace
