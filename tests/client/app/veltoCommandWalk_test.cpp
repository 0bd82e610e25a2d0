// The command walk: every command id of the workbench's menus, tool bars,
// context menus and key tables, tried in the running workbench (offscreen) on
// a small pair document of each direction.
//
// To add a command: give it one row in kRows below: its id, the windows it is
// tried in (kEJ, kJE or kBoth), and either kOff (disabled there: greyed, and
// its key does nothing) or a check of its effect, which runs after the
// command was sent (an optional setup runs before). The walk fails for an id
// of the menus, bars or keys without a row, for a row whose enabled state
// differs from the window's, and for an effect that is not there.
#include "veltoApp.h"

#include "client/modules/data/dataNBase.h"
#include "client/modules/edit/veltoEdit.h"
#include "client/modules/util/utilSjis.h"
#include "cmdAnalyze.h"
#include "toolAnalyzeDlg.h"
#include "dataAppParam.h"
#include "msgApi.h"
#include "platform/accel.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "privateBus.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoMainFrm.h"
#include "veltoResources.h"
#include "veltoView.h"
#include "client/modules/edit/findDlg.h"
#include "client/modules/trm/trmAccessManage.h"
#include "platform/preview.h"
#include "platform/print.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

std::string J(const char* utf8) { return platform::utf8ToCp932(utf8); }

void pump(int ms = 30)
{
    QElapsedTimer clock;
    clock.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (clock.elapsed() < ms);
}

// The running workbench with one fixture document of each direction.
class Walk {
public:
    CveltoApp app;
    CveltoMainFrame* frame = nullptr;
    std::vector<std::string> dialogs;  // class names of the modal dialogs shown
    bool shownBefore = false;
    int popups = 0;  // pop-up menus shown (none is chosen)

    bool start()
    {
        platform::setInteractive(false);
        CmsgApi::SetInteractive(false);
        platform::setPopupMenuChooser([this](const CMenu&) {
            ++popups;
            return UINT(0);
        });
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonWalk" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        app.SetProgramFolder(folder.c_str());
        if (!app.InitInstance())
            return false;
        frame = dynamic_cast<CveltoMainFrame*>(app.m_pMainWnd);
        if (!frame)
            return false;
        frame->mainWindow()->resize(1000, 700);
        frame->mainWindow()->show();
        platform::setModalHandler([this](CDialog& dialog) {
            dialogs.push_back(typeid(dialog).name());
            dialog.EndDialog(IDCANCEL);
        });
        return true;
    }
    void stop()
    {
        platform::setModalHandler({});
        platform::setPopupMenuChooser({});
        for (CveltoDoc* doc : pairDocuments())
            doc->SetModifiedFlag(FALSE);
        frame->SendMessage(WM_CLOSE);
        app.ExitInstance();
    }

    std::vector<CveltoDoc*> pairDocuments()
    {
        std::vector<CveltoDoc*> docs;
        for (CMDIChildWnd* sheet : frame->GetSheets())
            if (auto* child = dynamic_cast<CveltoChildFrame*>(sheet))
                if (auto* doc = dynamic_cast<CveltoDoc*>(child->GetActiveDocument()))
                    docs.push_back(doc);
        return docs;
    }
    CveltoChildFrame* window(int direction)
    {
        for (CMDIChildWnd* sheet : frame->GetSheets())
            if (auto* child = dynamic_cast<CveltoChildFrame*>(sheet); child && child->GetDirection() == direction)
                return child;
        return nullptr;
    }
    CveltoView* view(int direction)
    {
        CveltoChildFrame* child = window(direction);
        return child ? dynamic_cast<CveltoView*>(child->GetActiveView()) : nullptr;
    }
    CveltoEdit* pane() { return view(m_direction) ? view(m_direction)->GetEdit() : nullptr; }
    CdataNBase* model() { return pane() ? pane()->GetModel() : nullptr; }

    // Exactly one document window of each direction, this direction's the
    // active one with the fixture text, the caret at the start of sentence
    // 1's source and the focus on its pane.
    bool prepare(int direction)
    {
        m_direction = direction;
        for (int d = 0; d < 2; ++d) {
            while (countWindows(d) > 1)
                closeWindow(lastWindow(d));
            if (!window(d) && !app.CreateDocument(d, nullptr, TRUE))
                return false;
        }
        pump();
        window(direction)->MDIActivate();
        pump();
        CdataNBase* m = model();
        if (!m)
            return false;
        while (m->GetSentenceCount() > 1)
            m->DeleteSentence(m->GetSentenceCount(), 1);
        m->DeleteSentence(1, 1);
        m->InsertSentence(m->GetRowCount(), fixture(1, 0).c_str(), fixture(1, 1).c_str(), 0, 0, 0, nullptr, 1, 0, 0);
        m->InsertSentence(m->GetRowCount(), fixture(2, 0).c_str(), "", 0, 0, 0, nullptr, 1, 0, 0);
        if (m->GetSentenceCount() > 2)
            m->DeleteSentence(1, 1);
        m->ClearUndo();
        pane()->Redraw(1, 1, -1, 6);
        pane()->Activate();
        pane()->SetFocus();
        pane()->MoveCaret(1, 0, 0);
        pump();
        for (CveltoDoc* doc : pairDocuments())
            doc->SetModifiedFlag(FALSE);
        platform::clearRecordedBoxes();
        platform::clearFileDialogs();
        CmsgApi::ClearRecorded();
        dialogs.clear();
        return CWnd::GetFocus() == pane();
    }

    int direction() const { return m_direction; }
    // The fixture's text of a sentence's side, as stored.
    std::string fixture(int sentence, int side) const
    {
        const char* const texts[2][2] = {{"A pen is on the “desk”.", "机の上にペンがある。"},
                                         {"机の上にペンがある。", "A pen is on the desk."}};
        if (sentence == 1)
            return J(texts[m_direction][side]);
        return side == 0 ? J(texts[1 - m_direction][0]) : "";
    }
    // Until the window's run has ended (a few seconds at most).
    void waitIdle()
    {
        QElapsedTimer clock;
        clock.start();
        while (pane() && pane()->IsTranslating() && clock.elapsed() < 20000)
            pump(20);
    }
    int countWindows(int direction)
    {
        int n = 0;
        for (CMDIChildWnd* sheet : frame->GetSheets())
            if (auto* child = dynamic_cast<CveltoChildFrame*>(sheet); child && child->GetDirection() == direction)
                ++n;
        return n;
    }
    CveltoChildFrame* lastWindow(int direction)
    {
        CveltoChildFrame* last = nullptr;
        for (CMDIChildWnd* sheet : frame->GetSheets())
            if (auto* child = dynamic_cast<CveltoChildFrame*>(sheet); child && child->GetDirection() == direction)
                last = child;
        return last;
    }
    void closeWindow(CveltoChildFrame* child)
    {
        if (auto* doc = dynamic_cast<CveltoDoc*>(child->GetActiveDocument()))
            doc->SetModifiedFlag(FALSE);
        child->SendMessage(WM_CLOSE);
        pump();
    }

    // What a user could see change: texts, windows, dialogs and boxes.
    std::string snapshot()
    {
        std::string s;
        for (int d = 0; d < 2; ++d) {
            s += "windows " + std::to_string(countWindows(d)) + "\n";
            CveltoView* v = view(d);
            CdataNBase* m = v && v->GetEdit() ? v->GetEdit()->GetModel() : nullptr;
            for (int k = 1; m && k <= m->GetSentenceCount(); ++k)
                for (int side = 0; side < 2; ++side) {
                    const char* t = m->GetText(k, side, 1);
                    s += t ? t : "";
                    s += "|";
                }
            s += "\n";
        }
        s += "dialogs " + std::to_string(dialogs.size()) + " boxes " + std::to_string(platform::recordedBoxes().size()) +
             " files " + std::to_string(platform::recordedFileDialogs().size()) + " messages " +
             std::to_string(CmsgApi::Recorded().size());
        return s;
    }

    bool enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        return ui.enabled();
    }
    // As a menu item sends it (a key sends the same with 1 in the high word).
    void send(UINT id, WORD how = 0)
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, how));
        pump();
    }

    std::string text(int sentence, int side)
    {
        const char* t = model() ? model()->GetText(sentence, side, 1) : nullptr;
        return t ? t : "";
    }
    // The clipboard's text as the program reads it.
    std::string clipboard()
    {
        std::string text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_TEXT))
                if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
                    text = bytes;
                    GlobalUnlock(data);
                }
            CloseClipboard();
        }
        return text;
    }
    // The fixture's two sources made one: joined up, the emptied last sentence
    // goes; joined from below, it stays with an empty source.
    bool joined(bool lastStays)
    {
        return model()->GetSentenceCount() == (lastStays ? 2 : 1) && text(1, 0) == fixture(1, 0) + fixture(2, 0) &&
               (!lastStays || text(2, 0).empty());
    }
    // The type of the first phrase on the first sentence's source; -1 none.
    int phraseType()
    {
        short table[1 + 3 * 16] = {};
        return model() && model()->GetPhraseTable(1, 0, 1, table) >= 0 && table[0] > 0 ? table[1] : -1;
    }
    void pump(int ms = 30) { ::pump(ms); }
    std::string messages() const
    {
        std::string out;
        for (const auto& m : CmsgApi::Recorded())
            out += " " + std::to_string(m.number);
        return out;
    }
    bool sawDialog(const char* part) const
    {
        return std::any_of(dialogs.begin(), dialogs.end(),
                           [&](const std::string& name) { return name.find(part) != std::string::npos; });
    }
    bool sawMessage(int number) const
    {
        for (const auto& m : CmsgApi::Recorded())
            if (m.number == number)
                return true;
        return false;
    }

private:
    int m_direction = 0;
};

using Check = std::function<testing::AssertionResult(Walk&)>;
using Setup = std::function<void(Walk&)>;

enum Where { kEJ = 1, kJE = 2, kBoth = 3 };

struct Row {
    UINT id;
    Where where;
    Check effect;  // null: disabled
    Setup setup = nullptr;
};

const Check kOff = nullptr;

testing::AssertionResult expect(bool ok, const std::string& what)
{
    return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << what;
}

// A modal dialog of the class (a part of its name) was opened and cancelled.
Check dialog(const char* part)
{
    return [part](Walk& w) { return expect(w.sawDialog(part), std::string("no dialog ") + part); };
}
Check fileDialog()
{
    return [](Walk&) { return expect(!platform::recordedFileDialogs().empty(), "no file dialog"); };
}
// A bar or pane switch: the shown state flips; the command again puts it back.
Check switches(UINT id, UINT bar)
{
    return [id, bar](Walk& w) {
        CWnd* wnd = w.frame->GetToolBar(bar) ? static_cast<CWnd*>(w.frame->GetToolBar(bar))
                                              : static_cast<CWnd*>(w.frame->GetPane(bar));
        if (!wnd)
            return expect(false, "no bar");
        const bool flipped = bool(wnd->IsWindowVisible()) != w.shownBefore;
        w.send(id);
        return expect(flipped && bool(wnd->IsWindowVisible()) == w.shownBefore, "not switched");
    };
}
Setup noteShown(UINT bar)
{
    return [bar](Walk& w) {
        CWnd* wnd = w.frame->GetToolBar(bar) ? static_cast<CWnd*>(w.frame->GetToolBar(bar))
                                              : static_cast<CWnd*>(w.frame->GetPane(bar));
        w.shownBefore = wnd && wnd->IsWindowVisible();
    };
}
Check newWindow(int direction)
{
    return [direction](Walk& w) { return expect(w.countWindows(direction) == 2, "no new window"); };
}
Setup selectFirstWord = [](Walk& w) {
    w.pane()->SetSelection(1, 0, 0, 1, 4, 0, 1);
};

// Runs a translation command and waits for its run to end.
Check translates(UINT id)
{
    return [id](Walk& w) {
        const bool reached = w.pane()->m_nLastTrsCmd == int(id);
        w.waitIdle();
        return expect(reached, "the run was not started");
    };
}
// The caret sentence's status changes with a lock command.
Check status(WORD bit, bool set)
{
    return [bit, set](Walk& w) {
        return expect(((w.model()->GetFlags(1, 1) & bit) != 0) == set, "status " + std::to_string(w.model()->GetFlags(1, 1)));
    };
}
// The staged tree has no help pages: the help commands say so.
Check saysHelpIsMissing()
{
    return [](Walk&) { return expect(platform::recordedBoxes().size() == 1, "no box"); };
}
// The active window is a web page window.
Check webWindow()
{
    return [](Walk& w) { return expect(dynamic_cast<CveltoChildFrameHtml*>(w.frame->MDIGetActive()) != nullptr, "no web window"); };
}
// A box was shown (a script list without scripts, a check with nothing to check).
Check box()
{
    return [](Walk&) { return expect(!platform::recordedBoxes().empty(), "no box"); };
}
// The caret sentence's analysis dialog opened for the active window (closed again).
Check analysisOpened()
{
    return [](Walk& w) {
        CtoolAnalyzeDlg* dlg = CcmdAnalyze::OpenFor(w.frame->MDIGetActive());
        const bool shown = dlg && dlg->IsWindowVisible();
        if (dlg)
            dlg->DestroyWindow();
        return expect(shown, "no analysis dialog");
    };
}
Check autoSelects()
{
    return [](Walk& w) {
        if (w.direction() == 0)
            return expect(w.sawDialog("tdicAutoSelect"), "no selection dialog");
        const std::string text = platform::utf8ToCp932("選択可能な専門語辞書がありません。");
        for (const auto& m : CmsgApi::Recorded())
            if (std::string(m.text.GetString()).find(text) != std::string::npos)
                return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no message";
    };
}
// The caret's sentence after the command.
Check caretAt(int sentence)
{
    return [sentence](Walk& w) {
        return expect(w.pane()->GetCaretSentence() == sentence, "caret at " + std::to_string(w.pane()->GetCaretSentence()));
    };
}
Check bookmarked(bool on)
{
    return [on](Walk& w) { return expect(w.model()->IsBookmarked(1, 1) == on, on ? "no bookmark" : "bookmark kept"); };
}
// A bookmark set on one sentence by its command and the caret on the other.
Setup bookmarkOn(int sentence)
{
    return [sentence](Walk& w) {
        w.model()->ClearAllBookmarks();
        w.pane()->MoveCaret(sentence, 0, 0);
        w.send(36181);
        w.pane()->MoveCaret(3 - sentence, 0, 0);
        w.pump();
    };
}
// The caret inside "pen" of the EJ fixture's first source; in a JE window
// at its first word.
Setup caretOnPen = [](Walk& w) {
    w.pane()->MoveCaret(1, w.direction() == 0 ? 3 : 0, 0);
    w.pump();
};
// The dictionary pane's first row is the word's entry: "pen" in an EJ
// window, "机" meaning "desk" in a JE one.
Check lookedUp()
{
    return [](Walk& w) {
        const std::vector<CString> rows = w.frame->m_wndTdicBar.Rows();
        const std::string first = rows.empty() ? "" : rows[0].GetString();
        const char* entry = w.direction() == 0 ? "\tpen\t" : "\tdesk";
        return expect(first.find(entry) != std::string::npos, "rows " + platform::cp932ToUtf8(first));
    };
}
Check modified()
{
    return [](Walk& w) { return expect(w.view(w.direction())->GetDocument()->IsModified(), "not modified"); };
}
Check anyDialog()
{
    return [](Walk& w) { return expect(!w.dialogs.empty(), "no dialog"); };
}
// The printer's work, with nobody at its dialogs: a print to a PDF file, the
// preview's pages and the printer set-up's choice.
std::string walkPdf() { return "/tmp/quillon-walk-" + std::to_string(getpid()) + ".pdf"; }
int previewPages = -1;
Setup printsTo = [](Walk&) {
    platform::clearPrintDialogs();
    QFile::remove(QString::fromStdString(walkPdf()));
    platform::queuePrintAnswer({true, walkPdf(), "", 0, 0});
};
Check printed()
{
    return [](Walk&) {
        const qint64 size = QFileInfo(QString::fromStdString(walkPdf())).size();
        QFile::remove(QString::fromStdString(walkPdf()));
        return expect(size > 1000, "no pages printed: " + std::to_string(size) + " bytes");
    };
}
Setup countsPreview = [](Walk&) {
    previewPages = -1;
    platform::setPreviewHandler([](platform::CPreviewView& preview) { previewPages = preview.pageCount(); });
};
Check previewed()
{
    return [](Walk&) {
        platform::setPreviewHandler({});
        return expect(previewPages >= 1, "preview pages " + std::to_string(previewPages));
    };
}
Check printerChosen()
{
    return [](Walk&) {
        const std::vector<DWORD> shown = platform::recordedPrintDialogs();
        const bool setup = shown.size() == 1 && (shown[0] & PD_PRINTSETUP);
        const bool chosen = platform::applicationPrinter().outputFileName() == QString::fromStdString(walkPdf());
        return expect(setup && chosen, "printer set-up " + std::to_string(shown.size()));
    };
}
// The find dialog (modeless) finds "ペン" and selects it; the jump dialog
// (modeless) takes the caret to sentence 2. Each is closed after.
Check findsPen()
{
    return [](Walk& w) {
        CfindTextDlg* dlg = w.view(w.direction())->GetFindDialog();
        if (!dlg || !dlg->IsWindowVisible())
            return expect(false, "no find dialog");
        dlg->GetDlgItem(FIND_IDC_TEXT)->SetWindowText(J("ペン").c_str());
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(FIND_IDC_FIND_NEXT, BN_CLICKED));
        w.pump();
        const std::string found = w.pane()->GetSelectedText(64).GetString();
        dlg->SendMessage(WM_COMMAND, IDCANCEL);
        w.pump();
        return expect(found == J("ペン") && !w.view(w.direction())->GetFindDialog(), "found " + platform::cp932ToUtf8(found));
    };
}
// A word looked for before: find next and previous select it again.
Setup lookingForPen = [](Walk& w) {
    w.view(w.direction())->SetFindHistory({CString(J("ペン").c_str())});
    w.view(w.direction())->SetFindFlags(FIND_OPT_WRAP | FIND_OPT_FORWARD);
};
Check findsPenAgain()
{
    return [](Walk& w) {
        const std::string found = w.pane()->GetSelectedText(64).GetString();
        return expect(found == J("ペン"), "found " + platform::cp932ToUtf8(found));
    };
}
Check jumpsToTwo()
{
    return [](Walk& w) {
        CfindJumpSentenceDlg* dlg = w.view(w.direction())->GetJumpDialog();
        if (!dlg || !dlg->IsWindowVisible())
            return expect(false, "no jump dialog");
        dlg->GetDlgItem(FIND_IDC_SENTENCE)->SetWindowText("2");
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(FIND_IDC_JUMP, BN_CLICKED));
        w.pump();
        const int at = w.pane()->GetCaretSentence();
        dlg->SendMessage(WM_COMMAND, IDCANCEL);
        w.pump();
        return expect(at == 2, "caret at " + std::to_string(at));
    };
}
// The first sentence translated by the engine, the caret on its first
// content word ("pen" in EJ, "机" in JE).
Setup translatedFirst = [](Walk& w) {
    w.model()->SetText(1, 1, "", 1, 0);
    w.pane()->MoveCaret(1, 0, 0);
    w.send(36021);
    w.waitIdle();
    w.pane()->MoveCaret(1, w.direction() == 0 ? 3 : 0, 0);
    w.pump();
    CmsgApi::ClearRecorded();
};
// The memory's window in its pane.
template <class T>
T* tmWidget(Walk& w, const char* name)
{
    QWidget* inside = w.frame->m_wndTrmBar.GetContents();
    return inside ? inside->findChild<T*>(name) : nullptr;
}
// The memory's settings are the memory library's own dialog, which opens only
// where someone can answer: the walk lets it open and closes it.
std::string g_librarySettings;
void openLibrarySettings(Walk&)
{
    g_librarySettings.clear();
    platform::setInteractive(true);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            g_librarySettings = d->windowTitle().toStdString();
            d->reject();
        }
    });
}
Check librarySettings()
{
    return [](Walk&) {
        platform::setInteractive(false);
        return expect(g_librarySettings == "翻訳メモリの設定", "no memory settings, saw \"" + g_librarySettings + "\"");
    };
}

std::string tmShown(Walk& w, const char* name)
{
    auto* editor = tmWidget<QPlainTextEdit>(w, name);
    return editor ? editor->toPlainText().toStdString() : "?";
}
// The memory's translation of the fixture's first source; empty when it has none.
std::string memorised(Walk& w)
{
    CtrmAccessManage* trm = w.frame->GetTrmAccessManage(FALSE);
    char found[4096] = {};
    if (!trm || trm->TMSrch2(nullptr, w.fixture(1, 0).c_str(), found, sizeof found, 1, nullptr, nullptr) != 0)
        return "";
    return found;
}
Check remembers(bool kept)
{
    return [kept](Walk& w) {
        const std::string found = memorised(w);
        return expect(kept ? found == w.fixture(1, 1) : found.empty(), "memory has " + platform::cp932ToUtf8(found));
    };
}
// The fixture's first pair shown in the memory's window, and in the memory or not.
Setup pairShown(bool kept)
{
    return [kept](Walk& w) {
        w.send(kept ? 36130 : 36033);
        if (!kept) {
            w.send(36087);
            w.send(36033);
        }
        w.pane()->SetFocus();
        w.pump();
    };
}
// A search lists the registered pair in the memory's window.
Setup searchable = [](Walk& w) {
    pairShown(true)(w);
    if (auto* matches = tmWidget<QListWidget>(w, "matches"))
        matches->clear();
};
Check listsThePair()
{
    return [](Walk& w) {
        auto* matches = tmWidget<QListWidget>(w, "matches");
        QElapsedTimer clock;
        clock.start();
        while (matches && (matches->count() == 0 || w.frame->m_bTmSearching) && clock.elapsed() < 10000)
            w.pump(20);
        auto* label = matches && matches->count() ? qobject_cast<QLabel*>(matches->itemWidget(matches->item(0))) : nullptr;
        const QString translation = QString::fromStdString(platform::cp932ToUtf8(w.fixture(1, 1))).toHtmlEscaped();
        return expect(label && label->text().contains(translation),
                      "matches " + std::to_string(matches ? matches->count() : -1));
    };
}
// A third sentence with a word the engine does not know, and the list's file
// chosen in the save dialog.
std::string walkList() { return "/tmp/quillon-walk-" + std::to_string(getpid()) + ".lst"; }
const char* unknownWord(int direction) { return direction == 0 ? "zorblax" : "ゾルブラクス"; }
Setup withUnknownWord = [](Walk& w) {
    const std::string source = w.direction() == 0 ? "A zorblax sits on the desk." : "ゾルブラクスが机の上にある。";
    w.model()->InsertSentence(w.model()->GetRowCount(), J(source.c_str()).c_str(), "", 0, 0, 0, nullptr, 1, 0, 0);
    w.pane()->MoveCaret(1, 0, 0);
    QFile::remove(QString::fromStdString(walkList()));
    platform::clearFileDialogs();
    platform::queueFileAnswer(walkList());
};
Check listsUnknownWord()
{
    return [](Walk& w) {
        QFile file(QString::fromStdString(walkList()));
        const std::string written = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "";
        file.remove();
        return expect(written.find(J(unknownWord(w.direction()))) != std::string::npos, "list " + platform::cp932ToUtf8(written));
    };
}
// The memory's own import and export ask for their file through the
// program's file dialog, answered here with a text file of pairs.
std::string tmFile() { return "/tmp/quillon-walk-" + std::to_string(getpid()) + "-memory.txt"; }
std::string tmLine(Walk& w) { return platform::cp932ToUtf8(w.fixture(1, 0)) + "\t" + platform::cp932ToUtf8(w.fixture(1, 1)); }
bool askedFor(const char* title)
{
    const auto shown = platform::recordedFileDialogs();
    return std::any_of(shown.begin(), shown.end(),
                       [&](const platform::FileDialogRecord& r) { return r.title == platform::utf8ToCp932(title); });
}
Setup exportsTo = [](Walk& w) {
    pairShown(true)(w);
    QFile::remove(QString::fromStdString(tmFile()));
    platform::queueFileAnswer(tmFile(), 2);
};
Check exportsThePair()
{
    return [](Walk& w) {
        QFile file(QString::fromStdString(tmFile()));
        const std::string written = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "";
        file.remove();
        return expect(askedFor("翻訳メモリのエクスポート") && written.find(tmLine(w) + "\n") != std::string::npos,
                      "exported " + written);
    };
}
Setup importsFrom = [](Walk& w) {
    pairShown(false)(w);
    QFile file(QString::fromStdString(tmFile()));
    if (file.open(QIODevice::WriteOnly))
        file.write((tmLine(w) + "\r\n").c_str());
    file.close();
    platform::queueFileAnswer(tmFile());
};
Check importsThePair()
{
    return [](Walk& w) {
        QFile::remove(QString::fromStdString(tmFile()));
        const std::string found = memorised(w);
        return expect(askedFor("翻訳メモリのインポート") && found == w.fixture(1, 1),
                      "memory has " + platform::cp932ToUtf8(found));
    };
}
Row barSwitch(UINT id, UINT bar) { return {id, kBoth, switches(id, bar), noteShown(bar)}; }

// The engine's phrase type of each phrase command in an EJ and a JE window.
int typeOf(UINT id, int direction)
{
    static const std::map<UINT, std::pair<int, int>> types = {
        {36061, {5, 5}},   {36062, {4, 12}},  {36063, {6, 8}},  {36064, {7, 10}}, {36065, {8, 0}},
        {36066, {9, 11}},  {36067, {10, 0}},  {36068, {11, 9}}, {36069, {12, 0}}, {36071, {4, 12}},
        {36072, {5, 5}},   {36073, {6, 8}},   {36074, {7, 10}}, {36075, {8, 0}},  {36076, {9, 11}},
        {36077, {10, 0}},  {36078, {11, 9}},  {36079, {12, 0}},
    };
    const auto& t = types.at(id);
    return direction == 0 ? t.first : t.second;
}
Check phraseOf(UINT id)
{
    return [id](Walk& w) {
        // The model keeps a JE automatic phrase as its unmarked class, which
        // goes to the engine as 0.
        const BOOL ej = w.direction() == 0;
        const int kept = PosClassToIndex(PosIndexToClass(typeOf(id, w.direction()), ej), ej);
        return expect(w.phraseType() == kept, "phrase type " + std::to_string(w.phraseType()));
    };
}
// The first word selected and marked with the command's phrase, the caret
// left inside it.
Setup withPhrase(UINT add)
{
    return [add](Walk& w) {
        selectFirstWord(w);
        w.send(add);
        w.pane()->MoveCaret(1, 1, 0);
        w.pump();
    };
}
Row marks(UINT id, Where where) { return {id, where, phraseOf(id), selectFirstWord}; }
// A phrase of another type first, so that the change shows.
Row retypes(UINT id, Where where) { return {id, where, phraseOf(id), withPhrase(id == 36072 ? 36062 : 36061)}; }

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        // File.
        {ID_FILE_NEW, kBoth, [](Walk& w) { return expect(w.countWindows(0) + w.countWindows(1) >= 3, "no new window"); }},
        // The new and open commands want the engine of the active window's direction.
        {ID_FILE_NEW_EJ, kBoth, newWindow(0)},
        {ID_FILE_NEW_JE, kBoth, newWindow(1)},
        {ID_WEB_SEARCH_SITE, kBoth, webWindow()},
        {ID_FILE_OPEN, kBoth, fileDialog()},
        {57602, kBoth, [](Walk& w) { return expect(w.countWindows(0) + w.countWindows(1) == 1, "not closed"); }},
        {57603, kBoth, kOff},  // nothing to save in the fixture
        {ID_FILE_SAVE_AS, kBoth, fileDialog()},
        {38029, kBoth, [](Walk& w) { return expect(w.sawMessage(41203), "not written for the browser" + w.messages()); }},
        {57605, kBoth, anyDialog()},
        {57607, kBoth, printed(), printsTo},
        {57609, kBoth, previewed(), countsPreview},
        {ID_FILE_PRINT_SETUP, kBoth, printerChosen(), printsTo},
        {ID_FILE_MRU_FILE1, kBoth, kOff},  // no recent file yet
        {ID_APP_EXIT, kBoth, nullptr},
        // Edit.
        {57643, kBoth, [](Walk& w) { return expect(w.text(1, 0) == w.fixture(1, 0), "not undone: " + w.text(1, 0)); },
         [](Walk& w) {
             w.pane()->SetSelection(1, 0, 0, 1, 1, 0, 1);
             w.send(57635);
         }},
        {57635, kBoth,
         [](Walk& w) {
             return expect(w.clipboard() == w.fixture(1, 0).substr(0, 4) && w.text(1, 0) == w.fixture(1, 0).substr(4),
                           "cut " + w.clipboard() + w.messages() + " " + w.text(1, 0));
         },
         selectFirstWord},
        {57634, kBoth,
         [](Walk& w) {
             return expect(w.clipboard() == w.fixture(1, 0).substr(0, 4) && w.text(1, 0) == w.fixture(1, 0), "copied " + w.clipboard() + w.messages());
         },
         selectFirstWord},
        {57637, kBoth, [](Walk& w) { return expect(w.text(1, 0) == "xyz" + w.fixture(1, 0), "pasted " + w.text(1, 0)); },
         [](Walk&) { QGuiApplication::clipboard()->setText("xyz"); }},
        {36050, kBoth, [](Walk& w) { return expect(w.model()->GetSentenceCount() == 4, "lines pasted"); },
         [](Walk&) { QGuiApplication::clipboard()->setText("One.\nTwo."); }},
        {36166, kBoth,
         [](Walk& w) { return expect(w.sawDialog("PreOpenType") && w.model()->GetSentenceCount() == 2, "no dialog"); },
         [](Walk&) { QGuiApplication::clipboard()->setText("One.\nTwo."); }},
        {57642, kBoth, [](Walk& w) { return expect(w.pane()->GetSelectionKind() != 0, "nothing selected"); }},
        {36004, kBoth, findsPen()},
        {36005, kBoth, findsPenAgain(), lookingForPen}, {36006, kBoth, findsPenAgain(), lookingForPen},
        {36007, kBoth, dialog("ReplaceDlg")},
        {36129, kBoth, jumpsToTwo()},
        {36114, kBoth, [](Walk& w) { return expect(w.model()->GetSentenceCount() == 3, "no one-side break"); }},
        {36197, kBoth, [](Walk& w) { return expect(w.joined(false), "not joined"); },
         [](Walk& w) { w.pane()->MoveCaret(2, 0, 0); }},
        {36198, kBoth, [](Walk& w) { return expect(w.joined(true), "not joined"); }},
        {36002, kBoth, [](Walk& w) { return expect(w.sawMessage(40213) && !w.frame->m_wndEquivBar.Rows().empty(), "no equivalents" + w.messages()); }, translatedFirst},
        {36003, kBoth, [](Walk& w) { return expect(w.popups > 0, "no equivalents popup" + w.messages()); }, translatedFirst},
        {36225, kBoth, kOff},  // the walk's document has no term list
        {36051, kBoth,
         [](Walk& w) { return expect(w.sawDialog("SetOriginal") && w.text(3, 0) == w.fixture(1, 0), "no dialog"); },
         [](Walk& w) {
             // A sentence read from a file keeps the text it was read as.
             CdataNBase* m = w.model();
             m->InsertSentence(m->GetRowCount(), w.fixture(1, 0).c_str(), "", 0, 0, 0, (" " + w.fixture(1, 0)).c_str(), 1, 0, 0);
             w.pane()->MoveCaret(3, 0, 0);
         }},
        {36041, kEJ, dialog("OtherUnderstand")},
        {36107, kEJ, [](Walk& w) { return expect(w.popups > 0, "no part-of-speech popup" + w.messages()); }, translatedFirst},
        {36049, kJE, dialog("CthesDlg")},
        {57653, kBoth, [](Walk& w) {
             const bool tracking = GetCapture() == w.view(w.direction())->GetSafeHwnd();
             ReleaseCapture();
             return expect(tracking, "no splitter tracker");
         }},
        // View: bars and panes.
        barSwitch(36054, MAIN_BAR_TRANSLATE), barSwitch(36136, MAIN_BAR_TM), barSwitch(36191, MAIN_BAR_PANES),
        barSwitch(36161, MAIN_BAR_WEB), barSwitch(36036, MAIN_PANE_TDIC), barSwitch(36045, MAIN_PANE_EQUIV),
        barSwitch(36046, MAIN_PANE_TRM), barSwitch(36185, MAIN_PANE_BOOKMARK), barSwitch(36186, MAIN_PANE_ASSIGN),
        barSwitch(36192, MAIN_PANE_TDIC), barSwitch(36193, MAIN_PANE_EQUIV), barSwitch(36194, MAIN_PANE_TRM),
        barSwitch(36195, MAIN_PANE_BOOKMARK), barSwitch(36196, MAIN_PANE_ASSIGN),
        {59393, kBoth, kOff},
        {36038, kBoth, anyDialog()},
        // Translate, with the staged engines.
        {36021, kBoth, translates(36021)},
        {36055, kBoth, translates(36055)},
        {36056, kBoth, translates(36056)},
        {36022, kBoth, kOff},  // no run to stop
        {36057, kEJ, translates(36057)},
        {36058, kEJ, translates(36058)},
        {36167, kEJ, translates(36167)},
        {36059, kBoth, translates(36059)},
        {36140, kJE, translates(36140)}, {36141, kJE, translates(36141)}, {36142, kJE, translates(36142)},
        {36143, kJE, translates(36143)}, {36144, kJE, translates(36144)}, {36145, kJE, translates(36145)},
        {36146, kJE, translates(36146)}, {36147, kJE, translates(36147)}, {36148, kJE, translates(36148)},
        {36149, kJE, translates(36149)}, {36150, kJE, translates(36150)}, {36151, kJE, translates(36151)},
        {36152, kJE, translates(36152)},
        {36139, kBoth, dialog("TrsFileRunDlg")},
        {36189, kBoth, [](Walk& w) {
             w.waitIdle();
             const bool ended = !w.pane()->IsTranslating();
             w.pane()->SetFocus();  // the assignment pane took it
             return expect(ended, "the assignment did not end");
         }},
        // Phrases: the JE engine has no postpositive adjective, prepositional
        // phrase or clause.
        marks(36061, kBoth), marks(36062, kBoth), marks(36063, kBoth), marks(36064, kBoth),
        marks(36065, kEJ), marks(36066, kBoth), marks(36067, kEJ), marks(36068, kBoth),
        marks(36069, kEJ), retypes(36071, kBoth), retypes(36072, kBoth), retypes(36073, kBoth),
        retypes(36074, kBoth), retypes(36075, kEJ), retypes(36076, kBoth), retypes(36077, kEJ),
        retypes(36078, kBoth), retypes(36079, kEJ),
        {36080, kBoth, [](Walk& w) { return expect(w.phraseType() == -1, "phrase kept"); }, withPhrase(36062)},
        {36199, kBoth, dialog("PhraseCollect")},
        {36111, kBoth, status(0x0002, true)},
        {36112, kBoth, status(0x0010, true)},
        {36113, kBoth, status(0x0012, false), [](Walk& w) { w.send(36111); }},
        {36170, kBoth, dialog("OptionPropertySheet")},  // wants the engine count of the direction at 0
        {36171, kBoth, dialog("TrsStyleDlg")},
        {36179, kBoth, anyDialog()},
        {36180, kBoth, kOff},
        // Dictionary.
        {36034, kBoth, lookedUp(), caretOnPen}, {36035, kBoth, dialog("CdicRegDlg")}, {36091, kBoth, dialog("CdicCompDlg")}, {36092, kBoth, dialog("CdicConvDlg")},
        {36093, kBoth, dialog("CdicDecompDlg")}, {36168, kBoth, kOff},
        // The staged EJ tree has field dictionaries made from EDICT; the JE tree none.
        {36159, kBoth, autoSelects()},
        // Translation memory.
        {36033, kBoth,
         [](Walk& w) {
             return expect(tmShown(w, "source") == platform::cp932ToUtf8(w.fixture(1, 0)) &&
                               tmShown(w, "translation") == platform::cp932ToUtf8(w.fixture(1, 1)),
                           "shown " + tmShown(w, "source"));
         }},
        {36090, kBoth,
         [](Walk& w) {
             return expect(w.text(1, 1) == J("確定した訳") && (w.model()->GetFlags(1, 1) & 0x0002), "confirmed " + platform::cp932ToUtf8(w.text(1, 1)));
         },
         [](Walk& w) {
             w.send(36033);
             if (auto* translation = tmWidget<QPlainTextEdit>(w, "translation"))
                 translation->setPlainText(QString::fromUtf8("確定した訳"));
             w.pane()->SetFocus();
             w.pump();
         }},
        {36130, kBoth, remembers(true), pairShown(false)}, {36172, kBoth, dialog("CollectEntryDlg")},
        {36086, kBoth, remembers(true), pairShown(false)}, {36087, kBoth, remembers(false), pairShown(true)},
        {36016, kBoth, listsThePair(), searchable}, {36018, kBoth, listsThePair(), searchable},
        {36020, kBoth, listsThePair(), searchable}, {36115, kBoth, kOff}, {36047, kBoth, kOff}, {36048, kBoth, kOff},
        // Import and export ask for their file in the memory's own dialog, which
        // is not shown where nobody can answer it.
        {36117, kBoth, librarySettings(), openLibrarySettings}, {36088, kBoth, importsThePair(), importsFrom},
        {36089, kBoth, exportsThePair(), exportsTo},
        // Bookmarks.
        {36181, kBoth, bookmarked(true), [](Walk& w) { w.model()->ClearAllBookmarks(); }},
        {36182, kBoth, bookmarked(false), [](Walk& w) { w.send(36181); }},
        {36183, kBoth, caretAt(2), bookmarkOn(2)},
        {36184, kBoth, caretAt(1), bookmarkOn(1)},
        // The numbered bookmarks rebuild the list and change the document.
        {36229, kBoth, modified()}, {36230, kBoth, modified()}, {36231, kBoth, modified()}, {36232, kBoth, modified()},
        {36233, kBoth, modified()}, {36234, kBoth, modified()}, {36235, kBoth, modified()}, {36236, kBoth, modified()},
        {36250, kBoth, [](Walk& w) { return expect(w.model()->GetBookmarkCategory() == 0, "category not switched"); },
         [](Walk& w) {
             w.model()->AddBookmarkCategory(J("二番目").c_str(), RGB(0, 128, 255));
             w.model()->SetBookmarkCategory(1);
         }},
        {36241, kBoth, anyDialog()},
        // Tools.
        {36052, kBoth, caretAt(2)}, {36097, kBoth, listsUnknownWord(), withUnknownWord}, {36098, kBoth, fileDialog()}, {36095, kEJ, box()}, {36223, kBoth, anyDialog()}, {36201, kBoth, box()}, {36202, kBoth, dialog("SharedFiles")},
        {36096, kBoth, analysisOpened()}, {36227, kBoth, kOff}, {36211, kBoth, kOff}, {36037, kBoth, dialog("ScriptSelectDlg")},  // only the shipped filters, System scripts, are listed: an empty choice
        {36137, kBoth, anyDialog()},
        {ID_OPTIONS, kBoth, dialog("OptionPropertySheet")},
        // Window.
        {57650, kBoth, kOff}, {57651, kBoth, kOff}, {57652, kBoth, kOff},
        {38023, kBoth, [](Walk& w) { return expect(w.frame->GetActiveSheetIndex() == 0, "not moved"); },
         [](Walk& w) { w.frame->MoveSheet(w.frame->GetActiveSheetIndex(), w.frame->GetLastMovableSheetIndex()); }},
        {38025, kBoth, [](Walk& w) { return expect(w.frame->GetActiveSheetIndex() == w.frame->GetLastMovableSheetIndex(), "not moved"); },
         [](Walk& w) { w.frame->MoveSheet(w.frame->GetActiveSheetIndex(), 0); }},
        // The closes are posted, a web window's page goes down in its own time.
        {38027, kBoth, [](Walk& w) {
             QElapsedTimer clock;
             clock.start();
             while (!w.frame->GetSheets().empty() && clock.elapsed() < 10000)
                 w.pump(20);
             return expect(w.frame->GetSheets().empty(), "not closed");
         }},
        // Help.
        {ID_HELP_FINDER, kBoth, saysHelpIsMissing()},
        {ID_HELP_SEARCH, kBoth, saysHelpIsMissing()},
        {ID_HELP_KEYWORD, kBoth, saysHelpIsMissing()},
        {ID_PRODUCT_SUPPORT, kBoth, webWindow()},
        {ID_APP_ABOUT, kBoth, dialog("About")},
        // The web bar: its browser window cannot be made yet.
        {36205, kBoth, kOff}, {36206, kBoth, kOff}, {36207, kBoth, kOff}, {36208, kBoth, kOff},
        {36209, kBoth, kOff}, {36210, kBoth, kOff}, {36222, kBoth, kOff},
        {38019, kBoth, kOff}, {38020, kBoth, kOff}, {38021, kBoth, kOff},
        {36221, kBoth, [](Walk& w) { return expect(w.popups > 0, "no engine list"); }},
        // The browser window's URL command, from its history menu: the walk's
        // cancel leaves the window on its page.
        {36219, kBoth,
         [](Walk& w) {
             return expect(w.sawDialog("UrlOpenDlg") && webWindow()(w) && platform::recordedBoxes().empty(),
                           "no URL dialog in the web window");
         },
         [](Walk& w) {
             w.send(ID_WEB_SEARCH_SITE);
             w.dialogs.clear();
         }},
        {36169, kBoth, kOff},
    };
    return table;
}

void collectMenuIds(const std::vector<platform::MenuItem>& items, std::set<UINT>& ids)
{
    for (const platform::MenuItem& item : items) {
        if (item.id)
            ids.insert(item.id);
        collectMenuIds(item.items, ids);
    }
}

std::set<UINT> walkIds(Walk& w)
{
    std::set<UINT> ids;
    EditNRegisterMenus();
    for (UINT menu : {UINT(IDR_MAINFRAME), UINT(IDR_VELTOTYPE_EJ), UINT(IDR_VELTOTYPE_JE), UINT(IDR_WORKBOOK_TAB), UINT(EDITN_MENU_EDIT_EJ),
                      UINT(EDITN_MENU_EDIT_JE), UINT(EDITN_MENU_OPTION_EJ), UINT(EDITN_MENU_OPTION_JE)})
        if (const auto* items = platform::findMenuResource(menu))
            collectMenuIds(*items, ids);
    for (UINT table : {IDR_MAINFRAME, IDR_VELTOTYPE_EJ, IDR_VELTOTYPE_JE}) {
        HACCEL accel = LoadAccelerators(table);
        std::vector<ACCEL> entries(size_t(CopyAcceleratorTable(accel, nullptr, 0)));
        CopyAcceleratorTable(accel, entries.data(), int(entries.size()));
        for (const ACCEL& a : entries)
            ids.insert(a.cmd);
    }
    for (UINT bar : {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_PANES, MAIN_BAR_WEB})
        if (CexpToolBar* toolBar = w.frame->GetToolBar(bar))
            for (UINT id : toolBar->GetButtons())
                if (id)
                    ids.insert(id);
    // The bookmark categories after the first come when the menu opens.
    for (UINT id = 36251; id <= 36280; ++id)
        ids.erase(id);
    return ids;
}

TEST(CommandWalk, EveryCommandOfTheMenusBarsAndKeysIsRoutedOrDisabled)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    Walk w;
    ASSERT_TRUE(w.start());
    std::map<UINT, const Row*> byId;
    for (const Row& row : rows())
        byId[row.id] = &row;
    const bool print = std::getenv("QUILLON_WALK_PRINT") != nullptr;
    for (UINT id : walkIds(w))
        if (!byId.count(id)) {
            if (print) {
                ASSERT_TRUE(w.prepare(0));
                const bool ej = w.enabled(id);
                ASSERT_TRUE(w.prepare(1));
                const bool je = w.enabled(id);
                std::printf("        {%u, %s},\n", id, ej && je ? "kBoth, ON" : ej ? "kEJ, ON" : je ? "kJE, ON" : "kBoth, kOff");
            } else {
                ADD_FAILURE() << "command " << id << " has no row";
            }
        }
    for (const Row& row : rows())
        for (int direction = 0; direction < 2; ++direction) {
            ASSERT_TRUE(w.prepare(direction)) << row.id;
            const bool here = (row.where >> direction) & 1;
            if (here && row.effect && row.setup)
                row.setup(w);
            const bool on = w.enabled(row.id);
            SCOPED_TRACE("command " + std::to_string(row.id) + (direction ? " in JE" : " in EJ"));
            if (!here || !row.effect) {
                if (row.id == ID_APP_EXIT) {
                    EXPECT_TRUE(on);  // its handler ends the program: not run here
                    continue;
                }
                EXPECT_FALSE(on);
                const std::string before = w.snapshot();
                w.send(row.id, 1);  // its key
                EXPECT_EQ(w.snapshot(), before) << "a disabled command's key did something";
                continue;
            }
            EXPECT_TRUE(on);
            if (!on)
                continue;
            w.send(row.id);
            EXPECT_TRUE(row.effect(w));
        }
    w.stop();
}

}  // namespace
