// The equivalent commands in the running workbench: a word's candidates come
// from the staged engine server into the equivalents pane, the popup offers
// them, and a candidate taken re-translates the sentence with it.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdEquiv.h"
#include "client/modules/cmd/dicRegDlg.h"
#include "client/modules/cmd/dicToolDlgs.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "editNDisplay.h"
#include "equivPane.h"
#include "platform/automation.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "veltoChildFrm.h"

#include "modalSteps.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStyleHints>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

class WorkbenchEquiv : public WorkbenchRun {
protected:
    WorkbenchEquiv() : WorkbenchRun(writeEdictFixture, "QuillonEquiv") {}

    // A new EJ window with the line translated; its view.
    CveltoView* translated(const std::string& line)
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        EXPECT_NE(main, nullptr);
        CveltoView* view = main ? newPairView(0) : nullptr;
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

    // The popup's chooser that takes the item beginning with prefix, as the
    // user clicks it; items receives the texts of all of them.
    static std::function<UINT(const CMenu&)> choosing(const char* prefix, std::vector<std::string>* items)
    {
        return [prefix, items](const CMenu& menu) -> UINT {
            UINT chosen = 0;
            for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
                CString text;
                menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
                items->push_back(platform::cp932ToUtf8(text.GetString()));
                if (items->back().find(prefix) == 0)
                    chosen = menu.GetMenuItemID(i);
            }
            return chosen;
        };
    }

    // The middle of the source character at the byte offset of sentence 1, in
    // the pane's coordinates.
    static QPointF onSource(CveltoEdit* pane, int offset)
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        CeditNDispPair* display = pane->GetDisplay();
        EXPECT_LE(display->PositionToPoint(1, offset, 0, 0, &x1, &y1), 0);
        EXPECT_LE(display->PositionToPoint(1, offset + 1, 0, 0, &x2, &y2), 0);
        return QPointF((x1 + x2) / 2.0 - 1, y1 + pane->GetCanvas()->GetLineHeight() / 2.0);
    }
    // The window system's mouse events on the pane: a click is press and
    // release, a double click press, release, double click, release.
    static void mouse(CveltoEdit* pane, QPointF at, std::initializer_list<QEvent::Type> events)
    {
        QWidget* surface = pane->GetSurface();
        for (QEvent::Type type : events) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, surface->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &e);
        }
    }
    static void doubleClick(CveltoEdit* pane, QPointF at)
    {
        mouse(pane, at,
              {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
               QEvent::MouseButtonRelease});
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
    platform::setPopupMenuChooser(choosing("筆", &items));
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

// With the mouse as a user works: a double click on a word of a translated
// sentence marks the word and its translation, lists its candidates and looks
// it up; a click on the marked word then offers the candidates, and the one
// taken re-translates the sentence.
TEST_F(WorkbenchEquiv, DoubleClickMarksTheWordWithItsCandidatesAndAClickOnTheMarkOffersThem)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    CeditNDispPair* display = pane->GetDisplay();
    const std::string before = model->GetText(1, 1, 1);
    const size_t pen = before.find(platform::utf8ToCp932("ペン"));
    ASSERT_NE(pen, std::string::npos) << platform::cp932ToUtf8(before);
    const QPointF on = onSource(pane, 14);  // the "e" of "pen"
    // The hover look-up switched off in the options: a click goes by the mark
    // the equivalents command leaves, not by the hover's.
    ASSERT_NE(app.m_pAppParam, nullptr);
    app.m_pAppParam->m_nMouseOver = 0;
    CmsgApi::ClearRecorded();
    doubleClick(pane, on);

    int marked = 0;
    DeditNHighlight ranges;
    display->GetPhraseHighlight(&marked, &ranges, 0);
    EXPECT_EQ(marked, 1);
    ASSERT_EQ(ranges.nSource, 1);
    EXPECT_EQ(ranges.range[0].start, 13);
    EXPECT_EQ(ranges.range[0].length, 3);
    ASSERT_GE(ranges.nTranslation, 1);
    EXPECT_EQ(size_t(ranges.range[1].start), pen);
    EXPECT_EQ(pane->GetSelectionType(), EDITN_SEL_PHRASE);
    const std::vector<CString> rows = main->m_wndEquivBar.Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(platform::cp932ToUtf8(rows[0].GetString()).substr(0, 6), "ペン");
    const auto& shown = CmsgApi::Recorded();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const DmsgRecord& r) { return r.number == 40213; }));
    const std::vector<CString> looked = main->m_wndTdicBar.Rows();
    ASSERT_FALSE(looked.empty());
    EXPECT_EQ(platform::cp932ToUtf8(looked[0].GetString()), "基本辞書\tpen\tペン");

    // A click on the marked word: the candidates, the writing brush taken.
    std::vector<std::string> items;
    platform::setPopupMenuChooser(choosing("筆", &items));
    pumpUntil([] { return false; }, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    mouse(pane, on, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    platform::setPopupMenuChooser(nullptr);
    ASSERT_GE(items.size(), 4u);
    EXPECT_NE(items[0].find("pen"), std::string::npos);
    pumpUntil([&] { return std::string(model->GetText(1, 1, 1)).find(platform::utf8ToCp932("筆")) != std::string::npos; },
              5000);
    const std::string after = platform::cp932ToUtf8(model->GetText(1, 1, 1));
    EXPECT_NE(after.find("筆"), std::string::npos) << after;
    closeWithoutSaving(main);
}

// The engine server gone after the start (killed): the window's engine is
// still the one to use, so a double click asks it; the request fails, which
// the code's own message says, and the word is only selected, the sentence kept.
TEST_F(WorkbenchEquiv, WithItsServerGoneADoubleClickSelectsTheWordAndSaysTheRequestFailed)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    const std::string before = model->GetText(1, 1, 1);
    // This test's bus holds one EJ server: the one the window uses.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QString prefix = platform::busNameOf(QStringLiteral("TrnSrvEJ.DocumentA.qln2"));
    auto serverName = [&] {
        for (const QString& name : bus->registeredServiceNames().value())
            if (name.startsWith(prefix))
                return name;
        return QString();
    };
    const QString name = serverName();
    ASSERT_FALSE(name.isEmpty());
    const uint pid = bus->servicePid(name).value();
    ASSERT_GT(pid, 0u);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(pumpUntil([&] { return serverName().isEmpty(); }, 5000));
    pumpUntil([] { return false; }, 200);

    app.m_pAppParam->m_nMouseOver = 0;
    CmsgApi::ClearRecorded();
    QElapsedTimer clock;
    clock.start();
    doubleClick(pane, onSource(pane, 14));
    EXPECT_LT(clock.elapsed(), 5000) << "the dead server is not waited for";
    int marked = 0;
    view->GetEdit()->GetDisplay()->GetPhraseHighlight(&marked, nullptr, 0);
    EXPECT_EQ(marked, 0) << "no mark without the engine's answer";
    const DeditNSelection& sel = pane->GetDisplay()->m_sel;
    EXPECT_EQ(sel.nFirstPos, 13);
    EXPECT_EQ(sel.nLastPos, 16);
    EXPECT_EQ(std::string(model->GetText(1, 1, 1)), before);
    const auto& shown = CmsgApi::Recorded();
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const DmsgRecord& r) { return r.number == 40213; }));
    // The code's own message, not a bare "message number".
    const auto failed = std::find_if(shown.begin(), shown.end(), [](const DmsgRecord& r) {
        return platform::cp932ToUtf8(r.text.GetString()).find("-4050") != std::string::npos;
    });
    ASSERT_NE(failed, shown.end()) << "the failed request is reported";
    const std::string said = platform::cp932ToUtf8(failed->text.GetString());
    EXPECT_NE(said.find("翻訳"), std::string::npos) << said;
    EXPECT_EQ(said.find("メッセージ番号"), std::string::npos) << said;
    closeWithoutSaving(main);
}

// The pointer over a word (mouse-over on, the default) highlights its
// equivalent on both sides in the hover highlight, and the word becomes the
// one the popup offers; Ctrl+B puts the equivalent in the phrase highlight.
TEST_F(WorkbenchEquiv, ThePointerOverAWordHighlightsItsEquivalent)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    caretAt(view, 0);
    auto* display = pane->GetDisplay();
    ASSERT_NE(display, nullptr);
    const std::string translation = pane->GetModel()->GetText(1, 1, 1);
    // The hover highlight's source word and its translation (UTF-8).
    const auto hovered = [&](int offset) {
        int x = 0, y = 0;
        EXPECT_GE(display->PositionToPoint(1, offset, 0, 0, &x, &y), 0);
        QWidget* surface = pane->GetSurface();
        const QPointF at(x + 3, y + 3);
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        int sentence = 0;
        DeditNHighlight h;
        display->GetPhraseHighlight(&sentence, &h, 1);
        std::string words;
        if (!pane->HasHighlight(1) || sentence != 1 || h.nSource < 1 || h.nTranslation < 1)
            return words;
        const std::string source = "A cat eats a pen.";
        words = source.substr(size_t(h.range[0].start), size_t(h.range[0].length)) + "|"
                + platform::cp932ToUtf8(
                    translation.substr(size_t(h.range[h.nSource].start), size_t(h.range[h.nSource].length)));
        return words;
    };
    EXPECT_EQ(hovered(14), "pen|ペン");
    EXPECT_EQ(CcmdEquiv::State().strWord, "pen");
    // Held on screen when QUILLON_SHOW_MS asks (for a look under Xvfb).
    if (const char* hold = std::getenv("QUILLON_SHOW_MS"))
        pumpUntil([] { return false; }, std::atoi(hold));
    EXPECT_EQ(hovered(3), "cat|猫");
    EXPECT_EQ(CcmdEquiv::State().strWord, "cat");

    // Ctrl+B at "pen": the phrase highlight, the caret at the word's start.
    caretAt(view, 14);
    view->SendMessage(WM_COMMAND, 36002, 0);
    ASSERT_TRUE(pane->HasHighlight(0));
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    EXPECT_EQ(offset, 13);
    EXPECT_TRUE(pane->IsInEquivHighlight(1, 14, 0));
    EXPECT_FALSE(pane->IsInEquivHighlight(1, 3, 0));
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

// Registration in the running workbench: the word in no dictionary asks to be
// registered, the dialog writes it into the window's writable user dictionary
// through the engine, and the next translation uses it.
class WorkbenchRegister : public WorkbenchEquiv {
protected:
    // The window's own user dictionary, empty and writable, as the settings
    // sheet leaves it; its file.
    std::string giveWritableDictionary(CveltoView* view)
    {
        const std::string path = work + "/mine";
        std::ofstream(path + ".udc", std::ios::binary) << "QUILLON-USERDICT 1\t" << J("私の“用語”") << "\n";
        CMDIChildWnd* frame = app.GetActiveChildFrame();
        CdataDocParam* param = app.m_pAppParam->GetDocParam(frame);
        EXPECT_NE(param, nullptr);
        if (!param)
            return path + ".udc";
        // A second writable user dictionary would leave the first read-only:
        // the one the window starts with becomes read-only here.
        for (int i = 0; i < param->m_dictInfo.m_dictList.GetCount(); ++i)
            if (param->m_dictInfo.m_dictList.GetAt(i)->GetKind() == 2)
                param->m_dictInfo.m_dictList.GetAt(i)->SetKind(3);
        CengineAccessDataDict d;
        d.SetPathName(path.c_str());
        d.SetDictName(J("私の“用語”").c_str());
        d.SetKind(2);
        d.SetID(11);
        d.SetUsed(TRUE);
        param->m_dictInfo.m_dictList.Insert(0, d);
        auto* target = dynamic_cast<CveltoChildFrame*>(frame);
        param->ApplyToEngine(target->GetEngineAccess(), nullptr);
        (void)view;
        return path + ".udc";
    }

    static std::string fileText(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << f.rdbuf();
        return platform::cp932ToUtf8(bytes.str());
    }

    // The sentence translated afresh in the window; its translation (UTF-8).
    std::string retranslated(CveltoView* view, const std::string& line)
    {
        CdataNBase* model = view->GetEdit()->GetModel();
        EXPECT_EQ(importLines(model, work + "/again.txt", line + "\r\n"), 1);
        view->GetEdit()->Redraw(1, 1, -1, 6);
        EXPECT_TRUE(runToEnd(view, 60000));
        return platform::cp932ToUtf8(model->GetText(1, 1, 1));
    }
};

TEST_F(WorkbenchRegister, AnUnknownWordRegisteredFromThePopupChangesTheNextTranslation)
{
    CveltoView* view = translated("A cat eats a quill.");
    ASSERT_NE(view, nullptr);
    const std::string before = platform::cp932ToUtf8(view->GetEdit()->GetModel()->GetText(1, 1, 1));
    ASSERT_EQ(before.find("羽根ペン"), std::string::npos) << before;
    const std::string file = giveWritableDictionary(view);
    caretAt(view, 15);
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDYES);
    std::string offered, target, title;
    Steps steps({[&](CDialog& d) {
        auto* reg = dynamic_cast<CdicRegDlg*>(&d);
        ASSERT_NE(reg, nullptr);
        CString text;
        d.GetWindowText(text);
        title = platform::cp932ToUtf8(text.GetString());
        d.GetDlgItem(DICREG_IDC_HEADWORD)->GetWindowText(text);
        offered = text.GetString();
        d.GetDlgItem(DICREG_IDC_DICT)->GetWindowText(text);
        target = platform::cp932ToUtf8(text.GetString());
        // Blanks round the typed translation go; the entry keeps the rest as typed.
        d.GetDlgItem(DICREG_IDC_TRANSLATION)->SetWindowText(J(" 羽根ペン“古”\t ").c_str());
        // Held on screen when QUILLON_SHOW_MS asks (for a look under Xvfb).
        if (const char* hold = std::getenv("QUILLON_SHOW_MS")) {
            d.ShowWindow(SW_SHOW);
            pumpUntil([] { return false; }, std::atoi(hold));
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    // Ctrl+Y on a word in no dictionary: the question, then the registration
    // the yes posts to the main frame.
    view->SendMessage(WM_COMMAND, 36003, 0);
    const bool reached = pumpUntil([&] { return steps.done() == 1; }, 5000);
    std::string said;
    for (const DmsgRecord& r : CmsgApi::Recorded())
        said += std::to_string(r.number) + " " + platform::cp932ToUtf8(r.text.GetString()) + " | ";
    ASSERT_TRUE(reached) << said;
    pumpUntil([] { return false; }, 100);
    bool asked = false;
    for (const DmsgRecord& r : CmsgApi::Recorded())
        asked = asked || platform::cp932ToUtf8(r.text.GetString()).find("quill は辞書に登録されていません") == 0;
    EXPECT_TRUE(asked);
    EXPECT_EQ(offered, "quill");
    EXPECT_EQ(target, "私の“用語”");
    EXPECT_NE(title.find("辞書登録"), std::string::npos) << title;
    EXPECT_NE(fileText(file).find("quill\t1\t羽根ペン“古”\n"), std::string::npos) << fileText(file);
    const std::string after = retranslated(view, "A cat eats a quill.");
    EXPECT_NE(after.find("羽根ペン“古”"), std::string::npos) << after;
    // The window's list holds its dictionary as before: the engine had it
    // writable only while the word went in.
    CdataDocParam* param = app.m_pAppParam->GetDocParam(app.GetActiveChildFrame());
    ASSERT_NE(param, nullptr);
    ASSERT_TRUE(param->m_dictInfo.m_dictList.IsWriteUserDic());
    closeWithoutSaving(main);
}

TEST_F(WorkbenchRegister, WithoutAWritableDictionaryTheMenuAsksFirstAndNoDoesNothingElse)
{
    CveltoView* view = translated("A cat eats a quill.");
    ASSERT_NE(view, nullptr);
    // The user has taken the window's user dictionary out of its list.
    CdataDocParam* param = app.m_pAppParam->GetDocParam(app.GetActiveChildFrame());
    ASSERT_NE(param, nullptr);
    for (int i = param->m_dictInfo.m_dictList.GetCount() - 1; i >= 0; --i)
        if (param->m_dictInfo.m_dictList.GetAt(i)->GetKind() == 2)
            param->m_dictInfo.m_dictList.RemoveAt(i);
    caretAt(view, 15);
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDNO);
    std::vector<std::string> opened;
    platform::setModalHandler([&](CDialog& d) {
        opened.push_back(typeid(d).name());
        d.EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 36035, 0);
    platform::setModalHandler(nullptr);
    std::string said;
    for (const DmsgRecord& r : CmsgApi::Recorded())
        said += std::to_string(r.number) + " " + platform::cp932ToUtf8(r.text.GetString()) + " | ";
    for (const std::string& o : opened)
        said += o + " ";
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u) << said;
    EXPECT_EQ(CmsgApi::Recorded()[0].number, 40863);
    EXPECT_TRUE(opened.empty()) << said;
    // A yes opens the translation settings; a sheet that adds no dictionary
    // ends the command with its message, and no dialog opens.
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDYES);
    std::vector<std::string> sheets;
    platform::setModalHandler([&](CDialog& d) {
        sheets.push_back(typeid(d).name());
        d.EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 36035, 0);
    platform::setModalHandler(nullptr);
    ASSERT_EQ(CmsgApi::Recorded().size(), 2u);
    EXPECT_EQ(platform::cp932ToUtf8(CmsgApi::Recorded()[1].text.GetString()),
              "書き込み可能なユーザー辞書が設定されませんでした。\r\n処理を中断します。");
    for (const std::string& s : sheets)
        EXPECT_EQ(s.find("CdicRegDlg"), std::string::npos) << s;
    closeWithoutSaving(main);
}

// 辞書ソース出力 from the menu: the window's user dictionary comes out as a
// tab-separated text beside it; a damaged one is refused and nothing written.
TEST_F(WorkbenchRegister, SourceOutputWritesTheDictionarysEntriesAndRefusesADamagedOne)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    const std::string file = giveWritableDictionary(view);
    std::ofstream(file, std::ios::binary) << "QUILLON-USERDICT 1\t" << J("私の“用語”") << "\nquill\t1\t"
                                          << J("羽根ペン“古”") << "\nrun\t2\t" << J("走る") << "\n";
    const std::string out = work + "/mine.txt";
    std::vector<std::string> offered;
    std::string proposed;
    Steps steps({[&](CDialog& d) {
        auto* tool = dynamic_cast<CdicDecompDlg*>(&d);
        ASSERT_NE(tool, nullptr);
        for (const auto& c : tool->Choices())
            offered.push_back(platform::cp932ToUtf8(c.name));
        CString text;
        d.GetDlgItem(DICTOOL_IDC_OUTPUT)->GetWindowText(text);
        proposed = text.GetString();
        // Held on screen when QUILLON_SHOW_MS asks (for a look under Xvfb).
        if (const char* hold = std::getenv("QUILLON_SHOW_MS")) {
            d.ShowWindow(SW_SHOW);
            pumpUntil([] { return false; }, std::atoi(hold));
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    view->SendMessage(WM_COMMAND, 36093, 0);
    ASSERT_EQ(steps.done(), 1u);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], "私の“用語”");
    EXPECT_EQ(proposed, out);
    EXPECT_EQ(fileText(out), "quill\t1\t羽根ペン“古”\r\nrun\t2\t走る\r\n");

    // A dictionary cut off inside a double-byte character.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "QUILLON-USERDICT 1\nquill\t1\t\x89";
    std::remove(out.c_str());
    platform::clearRecordedBoxes();
    Steps again({[&](CDialog& d) {
        d.SendMessage(WM_COMMAND, IDOK, 0);
        d.EndDialog(IDCANCEL);
    }});
    view->SendMessage(WM_COMMAND, 36093, 0);
    ASSERT_EQ(again.done(), 1u);
    // The tool's refusal; the window's re-opening then reports the dictionary too.
    std::string boxes;
    for (const auto& b : platform::recordedBoxes())
        boxes += platform::cp932ToUtf8(b.text) + " | ";
    EXPECT_NE(boxes.find("辞書ファイルが壊れています。(2 行目)"), std::string::npos) << boxes;
    EXPECT_FALSE(std::ifstream(out).good());
    closeWithoutSaving(main);
}

// 辞書一括登録 from the menu: a source text goes into the window's writable
// user dictionary (an entry of the same word and part of speech takes the new
// translation) and the next translation uses it; a bad line is refused with its
// number and the dictionary is left as it was.
TEST_F(WorkbenchRegister, BatchRegistrationStoresASourceTextAndTheNextTranslationUsesIt)
{
    CveltoView* view = translated("A cat eats a quill.");
    ASSERT_NE(view, nullptr);
    const std::string file = giveWritableDictionary(view);
    std::ofstream(file, std::ios::binary) << "QUILLON-USERDICT 1\t" << J("私の“用語”") << "\nquill\t1\t" << J("古い訳")
                                          << "\n";
    const std::string source = work + "/words.txt";
    std::ofstream(source, std::ios::binary) << "quill\t1\t" << J("羽根ペン“古”") << "\r\ninkwell\t1\t"
                                            << J("インク　壺") << "\r\n";
    const auto run = [&](const std::string& path) {
        std::vector<std::string> targets;
        Steps steps({[&](CDialog& d) {
            auto* tool = dynamic_cast<CdicCompDlg*>(&d);
            ASSERT_NE(tool, nullptr);
            for (const auto& c : tool->Targets())
                targets.push_back(platform::cp932ToUtf8(c.name));
            d.GetDlgItem(DICTOOL_IDC_SOURCE)->SetWindowText(path.c_str());
            if (const char* hold = std::getenv("QUILLON_SHOW_MS")) {
                d.ShowWindow(SW_SHOW);
                pumpUntil([] { return false; }, std::atoi(hold));
            }
            d.SendMessage(WM_COMMAND, IDOK, 0);
            d.EndDialog(IDCANCEL);
        }});
        view->SendMessage(WM_COMMAND, 36091, 0);
        EXPECT_EQ(steps.done(), 1u);
        return targets;
    };
    const std::vector<std::string> targets = run(source);
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets[0], "私の“用語”");
    EXPECT_EQ(fileText(file).find("古い訳"), std::string::npos) << fileText(file);
    EXPECT_NE(fileText(file).find("quill\t1\t羽根ペン“古”\n"), std::string::npos) << fileText(file);
    EXPECT_NE(fileText(file).find("inkwell\t1\tインク　壺\n"), std::string::npos) << fileText(file);
    const std::string after = retranslated(view, "A cat eats a quill.");
    EXPECT_NE(after.find("羽根ペン“古”"), std::string::npos) << after;

    // The second line has no translation: nothing of the text goes in.
    const std::string before = fileText(file);
    std::ofstream(source, std::ios::binary | std::ios::trunc) << "pen\t1\t" << J("ペン先") << "\r\nnib\t1\r\n";
    platform::clearRecordedBoxes();
    run(source);
    std::string boxes;
    for (const auto& b : platform::recordedBoxes())
        boxes += platform::cp932ToUtf8(b.text) + " | ";
    EXPECT_NE(boxes.find("ソースファイルが壊れています。(2 行目)"), std::string::npos) << boxes;
    EXPECT_EQ(fileText(file), before);
    closeWithoutSaving(main);
}

// The learning dictionary files under the test's home (the user folder).
std::vector<std::string> learningFiles()
{
    std::vector<std::string> found;
    QDirIterator it(QString::fromUtf8(std::getenv("HOME")), {QStringLiteral("*.ldc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.push_back(it.next().toStdString());
    return found;
}

// Learning on (the window's default): a candidate taken from the popup is
// written to the window's learning dictionary, the next sentence with the word
// takes it, and so does a workbench started afresh (a new process with a new
// engine server, on the same user folder).
TEST_F(WorkbenchRegister, ALearntCandidateStaysForTheNextSentenceAndAfterARestart)
{
    CveltoView* view = translated("A cat eats a pen.");
    ASSERT_NE(view, nullptr);
    caretAt(view, 14);
    std::string header;
    platform::setPopupMenuChooser([&](const CMenu& menu) -> UINT {
        UINT chosen = 0;
        for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
            CString text;
            menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
            const std::string item = platform::cp932ToUtf8(text.GetString());
            if (i == 0)
                header = item;
            if (item.find("筆") == 0)
                chosen = menu.GetMenuItemID(i);
        }
        return chosen;
    });
    view->SendMessage(WM_COMMAND, 36003, 0);
    platform::setPopupMenuChooser(nullptr);
    EXPECT_NE(header.find("学習 ON"), std::string::npos) << header;
    CdataNBase* model = view->GetEdit()->GetModel();
    pumpUntil([&] { return std::string(model->GetText(1, 1, 1)).find(J("筆")) != std::string::npos; }, 5000);
    // Learnt, the sentence is not locked against a new translation.
    EXPECT_EQ(model->GetFlags(1, view->GetEdit()->GetAddressMode()) & 0x0002, 0);
    const std::vector<std::string> files = learningFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(fileText(files[0]).find("pen\t"), std::string::npos) << fileText(files[0]);
    EXPECT_NE(fileText(files[0]).find("筆"), std::string::npos) << fileText(files[0]);

    const std::string next = retranslated(view, "My pen is red.");
    EXPECT_NE(next.find("筆"), std::string::npos) << next;
    EXPECT_EQ(next.find("ペン"), std::string::npos) << next;
    closeWithoutSaving(main);

    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_KEEP_HOME"), QStringLiteral("1"));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WorkbenchRegister.DISABLED_TheLearntCandidateAfterTheRestart"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(again.waitForFinished(180000));
    const std::string out = again.readAll().toStdString();
    EXPECT_EQ(again.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// The second start of the test above, run by it in a process of its own.
TEST_F(WorkbenchRegister, DISABLED_TheLearntCandidateAfterTheRestart)
{
    ASSERT_EQ(learningFiles().size(), 1u) << "run by ALearntCandidateStaysForTheNextSentenceAndAfterARestart";
    CveltoView* view = translated("My pen is red.");
    ASSERT_NE(view, nullptr);
    const std::string after = platform::cp932ToUtf8(view->GetEdit()->GetModel()->GetText(1, 1, 1));
    EXPECT_NE(after.find("筆"), std::string::npos) << after;
    EXPECT_EQ(after.find("ペン"), std::string::npos) << after;
    closeWithoutSaving(main);
}

// 英⇔日変換 from the menu: the window's English-Japanese dictionary becomes a
// Japanese-English source text beside it (translation and headword turned, the
// part of speech kept), which turns back into the same entries; a text of the
// other direction is refused and nothing is written.
TEST_F(WorkbenchRegister, ConversionTurnsTheDictionaryIntoTheOtherDirectionsSource)
{
    CveltoView* view = translated("A cat eats a quill.");
    ASSERT_NE(view, nullptr);
    const std::string file = giveWritableDictionary(view);
    std::ofstream(file, std::ios::binary)
        << "QUILLON-USERDICT 1\t" << J("私の“用語”") << "\nquill\t1\t" << J("羽根ペン“古”") << "\nplume\t1\t"
        << J("羽根ペン“古”") << "\nink well\t1\t" << J("インク　壺") << "\nrun\t2\t" << J("走る") << "\n";
    const std::string dictBefore = fileText(file);
    const auto run = [&](const std::string& source, int from, std::string* proposed) {
        int offered = -1;
        Steps steps({[&](CDialog& d) {
            auto* tool = dynamic_cast<CdicConvDlg*>(&d);
            ASSERT_NE(tool, nullptr);
            offered = tool->From();
            if (from != offered) {
                auto* combo = static_cast<CComboBox*>(d.GetDlgItem(DICTOOL_IDC_FROM));
                combo->SetCurSel(from);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(DICTOOL_IDC_FROM, CBN_SELCHANGE), 0);
            }
            d.GetDlgItem(DICTOOL_IDC_SOURCE)->SetWindowText(source.c_str());
            CString text;
            d.GetDlgItem(DICTOOL_IDC_OUTPUT)->GetWindowText(text);
            if (proposed)
                *proposed = text.GetString();
            if (const char* hold = std::getenv("QUILLON_SHOW_MS")) {
                d.ShowWindow(SW_SHOW);
                pumpUntil([] { return false; }, std::atoi(hold));
            }
            d.SendMessage(WM_COMMAND, IDOK, 0);
            d.EndDialog(IDCANCEL);
        }});
        view->SendMessage(WM_COMMAND, 36092, 0);
        EXPECT_EQ(steps.done(), 1u);
        return offered;
    };
    std::string proposed;
    platform::clearRecordedBoxes();
    CmsgApi::ClearRecorded();
    EXPECT_EQ(run(file, 0, &proposed), 0);  // an English-Japanese window offers its own direction
    const std::string je = work + "/mine_je.txt";
    EXPECT_EQ(proposed, je);
    // Two English words of one translation: a Japanese-English dictionary
    // holds one translation of 羽根ペン“古” as a noun, the first; the user is told.
    EXPECT_EQ(fileText(je), "羽根ペン“古”\t1\tquill\r\nインク　壺\t1\tink well\r\n走る\t2\trun\r\n");
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(platform::cp932ToUtf8(CmsgApi::Recorded().back().text.GetString()),
              "3 語を変換しました。(見出し語と品詞が同じ 1 語は最初の訳語を残しました。)");
    EXPECT_EQ(fileText(file), dictBefore);

    // Back again: the entries the Japanese-English text kept.
    run(je, 1, &proposed);
    EXPECT_EQ(proposed, work + "/mine_je_ej.txt");
    EXPECT_EQ(fileText(proposed), "quill\t1\t羽根ペン“古”\r\nink well\t1\tインク　壺\r\nrun\t2\t走る\r\n");

    // The Japanese-English text read as an English-Japanese one.
    std::remove((work + "/mine_je_je.txt").c_str());
    platform::clearRecordedBoxes();
    run(je, 0, &proposed);
    std::string boxes;
    for (const auto& b : platform::recordedBoxes())
        boxes += platform::cp932ToUtf8(b.text) + " | ";
    EXPECT_NE(boxes.find("英日辞書のソースではありません。(1 語目: 羽根ペン“古”)"), std::string::npos) << boxes;
    EXPECT_FALSE(std::ifstream(work + "/mine_je_je.txt").good());
    closeWithoutSaving(main);
}

// The turn of entries: which side must be English, what comes out once, and
// what the other direction could not store.
TEST(DicToolConvert, TurnsEachEntryAndRefusesTheOtherDirection)
{
    struct Case {
        int from;
        std::vector<DicToolEntry> in;
        std::vector<DicToolEntry> out;  // empty with a refusal
        int line;
        const char* why;  // part of the refusal, UTF-8
        int dropped = 0;
    };
    const std::vector<Case> cases = {
        // Curly quotes and other symbols are no Japanese letters.
        {0, {{"“quill”", 1, "羽根ペン"}, {"run", 2, "走る"}}, {{"羽根ペン", 1, "“quill”"}, {"走る", 2, "run"}}, 0, ""},
        {1, {{"走る", 2, "run"}}, {{"run", 2, "走る"}}, 0, ""},
        // One translation a headword and part of speech: the first stays;
        // another part of speech is another entry.
        {0,
         {{"pen", 1, "ペン"}, {"Pen", 1, "ペン"}, {"nib", 1, "ペン"}, {"pen", 2, "ペン"}},
         {{"ペン", 1, "pen"}, {"ペン", 2, "pen"}},
         0,
         "",
         2},
        {0, {{"pen", 1, "ﾍﾟﾝ"}, {"pen", 1, "ペン"}}, {{"ﾍﾟﾝ", 1, "pen"}, {"ペン", 1, "pen"}}, 0, ""},
        {0, {{"pen", 1, "ペン"}, {"ペン", 1, "pen"}}, {}, 2, "英日辞書のソースではありません。(2 語目: ペン)"},
        {1, {{"ペン", 1, "筆"}}, {}, 1, "日英辞書のソースではありません。(1 語目: ペン)"},
        // Half-width kana and kanji count as Japanese.
        {0, {{"ｶﾅ", 1, "kana"}}, {}, 1, "英日辞書"},
        {1, {{"猫", 1, "cat 猫"}}, {}, 1, "日英辞書"},
    };
    for (const Case& c : cases) {
        std::vector<DicToolEntry> in, out;
        for (const DicToolEntry& e : c.in)
            in.push_back({platform::utf8ToCp932(e.headword), e.pos, platform::utf8ToCp932(e.translation)});
        int line = -1, dropped = -1;
        std::string why;
        const bool ok = DicToolConvert(c.from, in, &out, &line, &why, &dropped);
        EXPECT_EQ(dropped, c.dropped) << c.why;
        EXPECT_EQ(ok, c.out.size() > 0) << c.why;
        EXPECT_EQ(line, c.line) << c.why;
        EXPECT_NE(platform::cp932ToUtf8(why).find(c.why), std::string::npos) << platform::cp932ToUtf8(why);
        if (!ok)
            continue;
        ASSERT_EQ(out.size(), c.out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(platform::cp932ToUtf8(out[i].headword), c.out[i].headword);
            EXPECT_EQ(out[i].pos, c.out[i].pos);
            EXPECT_EQ(platform::cp932ToUtf8(out[i].translation), c.out[i].translation);
        }
    }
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

// A part-of-speech name chooses its index in the names' table: the verbs of
// EJ share one, a name with none ("不定") leaves it at -1, case is ignored.
TEST(PosIndex, NamesChooseTheirIndexes)
{
    struct Case {
        int direction;
        const char* name;
        int index;
    } cases[] = {{0, "名詞", 0}, {0, "他動詞", 1}, {0, "過去分詞", 1}, {0, "形容詞", 2}, {0, "前置詞句", 3},
                 {0, "固有名詞", 7}, {0, "不定", -1}, {0, "形容動詞", -1}, {1, "形容動詞", 3}, {1, "連体助詞", 6},
                 {1, "不定", -1}, {1, "他動詞", -1}, {0, "", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CcmdEquiv::SelectHinshiIndex(c.direction, platform::utf8ToCp932(c.name).c_str()), c.index)
            << c.direction << " " << c.name;
}

// The part-of-speech popup: ids from 37100, no dictionary named for the basic
// (1) or the read-only learning dictionary (9), "&" left as it is.
TEST(PosPopup, ItemsAndDictionaryNames)
{
    CengineAccessDataWordList list;
    list.Add(CengineAccessDataWord(0, platform::utf8ToCp932("名詞").c_str(), "", 1));
    list.Add(CengineAccessDataWord(1, platform::utf8ToCp932("他動詞").c_str(), platform::utf8ToCp932("学習辞書").c_str(), 9));
    list.Add(CengineAccessDataWord(2, platform::utf8ToCp932("形容詞").c_str(), platform::utf8ToCp932("社内“用語”").c_str(), 11));
    CMenu menu;
    CcmdEquiv::BuildPosPopup(&menu, list, "R&D", nullptr);
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    std::vector<std::string> texts;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
        CString t;
        menu.GetMenuString(i, t, MF_BYPOSITION);
        texts.push_back(platform::cp932ToUtf8(t.GetString()));
    }
    EXPECT_EQ(texts[0], "R&D\t学習 OFF");
    EXPECT_EQ(texts[2], "名詞\t");
    EXPECT_EQ(texts[3], "他動詞\t");
    EXPECT_EQ(texts[4], "形容詞\t←【社内“用語”】");
    EXPECT_EQ(menu.GetMenuItemID(2), 37100u);
    EXPECT_EQ(menu.GetMenuItemID(4), 37102u);
}

}  // namespace
