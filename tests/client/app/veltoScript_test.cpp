// Scripts in the running workbench: a JavaScript file run by our script host
// and a Python script, each started by the main frame with its switches,
// drive the workbench over the private bus while it waits for them; the
// tools menu's script command runs a listed script on the active window and
// reports a failed one where it failed.
#include "workbenchRun.h"

#include "dataAppParam.h"
#include "dataNBase.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "toolScript.h"
#include "toolScriptSelectDlg.h"
#include "toolTrsFileRunDlg.h"
#include "toolScriptDlg.h"
#include "toolScriptEdit.h"
#include "toolScriptFileCustomDlg.h"
#include "platform/listbox.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/filedialog.h"
#include "platform/docview.h"
#include "veltoChildFrm.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>

#include <fstream>

namespace {

const std::string kScripts = QUILLON_SOURCE_DIR "/tests/data/scripts/";

std::string readFile(const std::string& path)
{
    std::string bytes;
    platform::readAll(path, bytes);
    return bytes;
}

bool hasJapanese(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The lines of a saved Shift-JIS translation that hold no Japanese (kana,
// kanji or the engine's full stop: a word the dictionary lacks stays English), and
// how many lines it has: a run that ended before its last sentence leaves
// that sentence's line untranslated.
std::pair<int, std::vector<std::string>> untranslatedLines(const std::string& cp932)
{
    const QString text = platform::fromCp932(cp932);
    std::pair<int, std::vector<std::string>> out{0, {}};
    for (const QString& line : text.split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts)) {
        ++out.first;
        const bool japanese = std::any_of(line.begin(), line.end(), [](QChar c) {
            return (c.unicode() >= 0x3000 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
        });
        if (!japanese)
            out.second.push_back(line.toStdString());
    }
    return out;
}

class WorkbenchScript : public WorkbenchRun {
protected:
    WorkbenchScript() : WorkbenchRun(writeEdictFixture, "QuillonScript") {}
    void TearDown() override { platform::setModalHandler({}); }

    CveltoMainFrame* start()
    {
        CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        // A folder with blanks and Japanese: each path stays one argument.
        folder = work + "/my スクリプト dir/";
        QDir().mkpath(QString::fromStdString(folder));
        return main;
    }
    // The list of the user's script folder, one line a record.
    void writeList(const std::string& lines)
    {
        const std::string dir = platform::toOsPath(app.m_pAppParam->GetUserPath().GetString()) + "/script";
        QDir().mkpath(QString::fromStdString(dir));
        std::ofstream(dir + "/mvtr_script_list.csv", std::ios::binary) << lines;
    }
    std::string copyScript(const char* name, const std::string& text = {})
    {
        const std::string to = folder + name;
        if (text.empty())
            QFile::copy(QString::fromStdString(kScripts + name), QString::fromStdString(to));
        else
            std::ofstream(to, std::ios::binary) << text;
        QFile::setPermissions(QString::fromStdString(to), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return to;
    }
    // The batch dialog set to write translation text (its fourth type) into the folder out.
    static void intoFolderAsTranslationText(CDialog& d, const std::string& out)
    {
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TO_FOLDER), BM_CLICK, 0, 0);
        SetWindowTextA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_FOLDER), platform::fromOsPath(out).c_str());
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TYPE), CB_SETCURSEL, 3, 0);
    }

    static CtoolScriptData entry(const std::string& path, std::initializer_list<std::string> arguments)
    {
        CtoolScriptData data;
        data.SetPath(platform::fromOsPath(path).c_str());
        for (const std::string& a : arguments)
            data.AddArgument(platform::fromOsPath(a).c_str());
        return data;
    }

    std::string folder;
};

// The host creates the application object, opens the fixture as a new EJ
// document, translates it, saves the translation and deletes a file through
// the tool object with the token the workbench gave it; the main frame's wait
// serves the workbench meanwhile, so nothing deadlocks.
TEST_F(WorkbenchScript, JavaScriptRunByTheHostTranslatesAndSavesADocument)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string script = copyScript("translate_document.js");
    const std::string source = folder + "story “one”.txt";
    const std::string target = folder + "story “one”_j.txt";
    const std::string doomed = folder + "scratch file.txt";
    std::ofstream(source, std::ios::binary) << "The sun rose.\nThe birds sang.\n";
    std::ofstream(doomed, std::ios::binary) << "x";
    ASSERT_TRUE(main->RunScript(0, entry(script, {source, target, doomed}), TRUE)) << main->GetScriptExitCode();
    EXPECT_EQ(main->GetScriptExitCode(), 0u);
    const auto [lines, untranslated] = untranslatedLines(readFile(target));
    EXPECT_EQ(lines, 2) << readFile(target);
    EXPECT_TRUE(untranslated.empty()) << untranslated.front();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(doomed)));
    EXPECT_EQ(readFile(source), "The sun rose.\nThe birds sang.\n");
    pumpUntil([&] { return !main->IsScriptRunning(); }, 5000);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchScript, PythonScriptOverDBusTranslatesAndSavesADocument)
{
    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3 for the Python script";
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string script = copyScript("translate_document.py");
    const std::string source = folder + "garden.txt";
    const std::string target = folder + "garden_j.txt";
    const std::string text = "The cat eats a book.\nThe dog\xc2\xa0sees “a pen”.\nMy garden is green.\n"
                             "The brush writes a book.\n";
    std::ofstream(source, std::ios::binary) << text;
    ASSERT_TRUE(main->RunScript(0, entry(script, {source, target}), TRUE)) << main->GetScriptExitCode();
    EXPECT_EQ(main->GetScriptExitCode(), 0u);
    // trmTranslate returned after the last sentence's answer: the save holds
    // a Japanese line for each of the four.
    const auto [lines, untranslated] = untranslatedLines(readFile(target));
    EXPECT_EQ(lines, 4) << readFile(target);
    EXPECT_TRUE(untranslated.empty()) << untranslated.front();
    pumpUntil([&] { return !main->IsScriptRunning(); }, 5000);
    closeWithoutSaving(main);
}

// A script started by the workbench edits files through the tool object: a
// stream edit by a sed script, the EJ pre- and post-processing filters of the
// staged filter list, a bad sed script refused with sed's reason, and a
// re-encoding; the input is never touched.
TEST_F(WorkbenchScript, ScriptFiltersAndEditsFilesThroughTheToolObject)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string script = copyScript("filter_files.js");
    const std::string input = folder + "draft “one”.txt";
    const std::string text = "The sun rose.  \r\nThe\xc2\xa0" "birds sang.\t\r\n";
    std::ofstream(input, std::ios::binary) << text;
    const std::string sed = folder + "swap words.sed";
    std::ofstream(sed, std::ios::binary) << "s/sun/moon/\ns/birds/bees/\n";
    const std::string bad = folder + "bad.sed";
    std::ofstream(bad, std::ios::binary) << "k\n";
    const std::string edited = folder + "edited.txt", pre = folder + "pre.txt", post = folder + "post.txt",
                      refused = folder + "refused.txt";
    const std::string utf8 = folder + "quoted.txt", encoded = folder + "quoted_sjis.txt";
    std::ofstream(utf8, std::ios::binary) << "The “sun” rose.\r\n";
    ASSERT_TRUE(main->RunScript(0, entry(script, {sed, input, edited, pre, post, bad, refused, utf8, encoded}), TRUE))
        << main->GetScriptExitCode();
    EXPECT_EQ(main->GetScriptExitCode(), 0u);
    EXPECT_EQ(readFile(edited), "The moon rose.  \r\nThe\xc2\xa0" "bees sang.\t\r\n");
    EXPECT_EQ(readFile(pre), "The sun rose.\r\nThe\xc2\xa0" "birds sang.\r\n");
    EXPECT_EQ(readFile(post), readFile(pre));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(refused)));
    EXPECT_EQ(readFile(encoded), "The \x81\x67sun\x81\x68 rose.\r\n");
    EXPECT_EQ(readFile(input), text);
    pumpUntil([&] { return !main->IsScriptRunning(); }, 5000);
    closeWithoutSaving(main);
}

// trmLoadLine reads a file one line a sentence: at the start without flag 1,
// with it at the caret's sentence, which moves down behind the new lines.
TEST_F(WorkbenchScript, LoadLineInsertsAtTheStartOrWithFlagOneAtTheCaretsSentence)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string lines = folder + "more lines.txt";
    // The lines are read as the program keeps its text, in Shift-JIS.
    std::ofstream(lines, std::ios::binary) << platform::toCp932(QString::fromUtf8("New “one”.\r\nNew two.\r\n"));
    struct Case {
        int flags;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, {"New “one”.", "New two.", "Alpha came.", "Beta went.", "Gamma stayed."}},
        {1, {"Alpha came.", "Beta went.", "New “one”.", "New two.", "Gamma stayed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        CveltoEdit* pane = frame->GetPairView()->GetEdit();
        CdataNBase* model = pane->GetModel();
        const std::string text = folder + "three.txt";
        std::ofstream(text, std::ios::binary) << "Alpha came.\nBeta went.\nGamma stayed.\n";
        model->DeleteSentence(1, 1);
        ASSERT_EQ(model->GetIo()->ImportText(0, platform::fromOsPath(text).c_str(), 0, 0, 1), 3);
        pane->MoveCaret(3, 0, 0);
        ASSERT_EQ(pane->GetCaretSentence(), 3);
        const std::string script = copyScript("load_line.js",
            "var app = WScript.CreateObject(WScript.Arguments.Named(\"PID\"));\n"
            "app.trpKind = WScript.Arguments.Named(\"TK\");\n"
            "app.trpDocType = \"Opened\";\n"
            "WScript.Quit(app.trpDoc.trmLoadLine(\"" + lines + "\", " +
            std::to_string(c.flags) + ") == 1 ? 0 : 8);\n");
        EXPECT_TRUE(main->RunScript(0, entry(script, {}), TRUE)) << main->GetScriptExitCode();
        std::vector<std::string> order;
        for (int m = 1; m <= model->GetSentenceCount(); ++m)
            order.push_back(platform::fromCp932(model->GetText(m, 0, 1)).toStdString());
        EXPECT_EQ(order, c.order);
        EXPECT_TRUE(frame->GetPairView()->GetDocument()->IsModified());
    }
    closeWithoutSaving(main);
}

// The tools menu's command: the selection dialog lists the Operation script
// (not the System one, and the VBScript one marked), the chosen script runs
// on the active window, which it reads as the "Opened" document.
TEST_F(WorkbenchScript, ToolsMenuRunsTheChosenScriptOnTheActiveWindow)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string out = folder + "saved from menu.txt";
    const std::string script = copyScript("save_active.js", "var app = WScript.CreateObject(WScript.Arguments.Named(\"PID\"));\n"
                                                            "app.trpKind = WScript.Arguments.Named(\"TK\");\n"
                                                            "app.trpDocType = \"Opened\";\n"
                                                            "if (WScript.Arguments.Named(\"DT\") != \"New\") WScript.Quit(9);\n"
                                                            "WScript.Quit(app.trpDoc.trmSave(\"" + out + "\", \"org\") == 1 ? 0 : 8);\n");
    const std::string vbs = copyScript("old.vbs", "WScript.Echo 1\n");
    writeList("# name,kind,path\nhidden,System," + platform::fromOsPath(script) + "\nSave it,Operation," +
              platform::fromOsPath(script) + "\nOld one,operation," + platform::fromOsPath(vbs) + "\ntwo,fields\n");
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CdataNBase* model = frame->GetPairView()->GetEdit()->GetModel();
    const std::string text = folder + "lines.txt";
    std::ofstream(text, std::ios::binary) << "Green leaves fall.\n";
    model->DeleteSentence(1, 1);
    ASSERT_EQ(model->GetIo()->ImportText(0, platform::fromOsPath(text).c_str(), 0, 0, 1), 1);

    std::vector<std::string> shown;
    platform::setModalHandler([&](CDialog& d) {
        HWND combo = GetDlgItem(d.m_hWnd, IDC_TOOL_SCRIPT_COMBO);
        const int n = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
            shown.emplace_back(buffer);
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    main->SendMessage(WM_COMMAND, MAIN_CMD_TOOL_SCRIPT, 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Save it");
    EXPECT_NE(shown[1].find("VBScript"), std::string::npos) << shown[1];
    EXPECT_TRUE(pumpUntil([&] { return !main->IsScriptRunning(); }, 30000));
    pumpUntil([] { return false; }, 200);
    EXPECT_NE(readFile(out).find("Green leaves fall."), std::string::npos) << readFile(out);
    int index = -5;
    app.m_pAppParam->GetDialogInt("ScriptSelect", "Idx", &index, -5);
    EXPECT_EQ(index, 0);
    closeWithoutSaving(main);
}

// A script that throws, one that never ends and one that exits non-zero: the
// error is shown with its line, the workbench goes on, and the document keeps
// its text.
TEST_F(WorkbenchScript, FailedScriptsAreReportedAndTheDocumentIsUnchanged)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CdataNBase* model = frame->GetPairView()->GetEdit()->GetModel();
    const int before = model->GetSentenceCount();

    const std::string thrower = copyScript("throws.js", "var a = 1;\nvar b = 2;\nthrow new Error(\"no “luck”\");\n");
    CtoolScriptData data = entry(thrower, {});
    CmsgApi::ClearRecorded();
    ASSERT_TRUE(main->RunScript(0, data, FALSE));
    EXPECT_TRUE(pumpUntil([&] { return !main->IsScriptRunning(); }, 30000));
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    const std::string shown = CmsgApi::Recorded().back().text.str();
    EXPECT_NE(shown.find(J("行: 3")), std::string::npos) << shown;
    EXPECT_NE(shown.find(platform::toCp932(QString::fromUtf8("no “luck”"))), std::string::npos) << shown;

    const std::string exits = copyScript("exits.sh", "#!/bin/sh\nexit 4\n");
    EXPECT_FALSE(main->RunScript(0, entry(exits, {}), TRUE));
    EXPECT_EQ(main->GetScriptExitCode(), 4u);

    const std::string loops = copyScript("loops.js", "for (;;) {}\n");
    ASSERT_TRUE(main->RunScript(0, entry(loops, {}), FALSE));
    main->SendMessage(WM_COMMAND, MAIN_CMD_SCRIPT_STOP, 0);
    EXPECT_FALSE(main->IsScriptRunning());
    EXPECT_EQ(model->GetSentenceCount(), before);
    closeWithoutSaving(main);
}

// The tray icon while a script runs: a left click hides the main window and
// the next one shows it again; the right click offers the tray menu with its
// one item "中断", which ends a script that ignores the request to end within
// its ten tries and says so, never waiting for it without end.
TEST_F(WorkbenchScript, TrayIconTogglesTheWindowAndItsMenuInterruptsAStubbornScript)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    QSystemTrayIcon* icon = main->m_trayIcon.icon();
    ASSERT_NE(icon, nullptr);
    const std::string pidFile = folder + "stubborn.pid";
    const std::string stubborn =
        copyScript("stubborn.sh", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/stubborn.pid\"\ntrap '' TERM\nwhile :; do sleep 0.05; done\n");
    ASSERT_TRUE(main->RunScript(0, entry(stubborn, {}), FALSE));
    ASSERT_TRUE(main->IsScriptRunning());
    ASSERT_TRUE(pumpUntil([&] { return readFile(pidFile).find('\n') != std::string::npos; }, 10000));
    const long pid = std::stol(readFile(pidFile));

    QMainWindow* window = main->mainWindow();
    ASSERT_TRUE(window->isVisible());
    emit icon->activated(QSystemTrayIcon::Trigger);  // shown through the tray: stays up
    EXPECT_TRUE(window->isVisible());
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());

    std::vector<std::pair<UINT, std::string>> offered;
    platform::setPopupMenuChooser([&](const CMenu& menu) -> UINT {
        for (const platform::MenuItem& item : menu.items())
            offered.emplace_back(item.id, item.text);
        return MAIN_CMD_SCRIPT_STOP;
    });
    CmsgApi::ClearRecorded();
    QElapsedTimer clock;
    clock.start();
    emit icon->activated(QSystemTrayIcon::Context);
    const qint64 took = clock.elapsed();
    platform::setPopupMenuChooser({});
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, static_cast<UINT>(MAIN_CMD_SCRIPT_STOP));
    EXPECT_EQ(offered[0].second, J("中断"));
    EXPECT_FALSE(main->IsScriptRunning());
    // Ten tries of 100 ms, then the kill: about a second, never an open-ended wait.
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 5000);
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0);  // gone and reaped
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().text.str(),
              J("スクリプトの実行を中断しました。\r\n") + platform::userPath(platform::fromOsPath(stubborn)));
    pumpUntil([] { return false; }, 300);
    for (const DmsgRecord& r : CmsgApi::Recorded())  // no failure report after the interrupt
        EXPECT_EQ(r.text.str().find(J("スクリプトはエラーで終了しました")), std::string::npos) << r.text.str();
    closeWithoutSaving(main);
}

// The batch file translation from the window's menu command: three files,
// two of the same name, translated into one folder as translation-only text;
// the later same-named input gets its own output, the originals stay as they
// were, and the window shows its own document again.
TEST_F(WorkbenchScript, BatchTranslationWritesEveryOutputAndLeavesTheOriginals)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame->GetPairView();
    const std::string out = folder + "out put";
    QDir().mkpath(QString::fromStdString(folder + "a"));
    QDir().mkpath(QString::fromStdString(folder + "b"));
    const std::string inputs[] = {folder + "a/notes.txt", folder + "b/notes.txt", folder + "garden “x”.txt"};
    const char* texts[] = {"The sun rose.\n", "The birds sang.\n", "The garden is green.\n"};
    for (int i = 0; i < 3; ++i)
        std::ofstream(inputs[i], std::ios::binary) << texts[i];
    platform::FileAnswer chosen;
    chosen.path = platform::fromOsPath(inputs[0]);
    chosen.more = {platform::fromOsPath(inputs[1]), platform::fromOsPath(inputs[2]), platform::fromOsPath(inputs[0])};
    platform::queueFileAnswer(chosen);
    int listed = -1;
    platform::setModalHandler([&](CDialog& d) {
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_ADD), BM_CLICK, 0, 0);
        listed = static_cast<CtoolTrsFileRunDlg&>(d).AddFiles({});
        intoFolderAsTranslationText(d, out);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    CmsgApi::ClearRecorded();
    view->SendMessage(WM_COMMAND, TRS_CMD_FILE_RUN, 0);
    EXPECT_EQ(listed, 0);
    const std::string outputs[] = {out + "/notes_j.txt", out + "/notes_j(2).txt", out + "/garden “x”_j.txt"};
    for (const std::string& o : outputs)
        EXPECT_TRUE(hasJapanese(readFile(o))) << o << ": " << readFile(o);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(inputs[i]), texts[i]);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, MSG_TRS_FILE_END);
    EXPECT_FALSE(frame->m_pFileRunState->m_bRunning);
    EXPECT_TRUE(view->GetEdit()->GetModel()->IsEmptyDocument());
    closeWithoutSaving(main);
}

// A question asked while a batch runs; what it was answered and whether the
// answer came without a box.
struct BatchQuestion {
    static inline CmsgApi* msg = nullptr;
    static inline int answer = 0;
    static inline bool asked = false;
    // Asked from the run's next turn of its message loop, not from inside
    // the status display that tells the run is on.
    static void onStatus(HWND, const char*)
    {
        if (!msg || asked)
            return;
        asked = true;
        QTimer::singleShot(0, [] {
            if (msg)
                answer = msg->Display(MSGSTYLE_QUESTION, "%s", J("続けますか？").c_str());
        });
    }
};

// With the confirmation box off a question asked during the run is answered
// yes without a box and logged in the work folder with the name of the file
// being translated; after the run questions are asked again.
TEST_F(WorkbenchScript, BatchWithoutConfirmationAnswersItsQuestionsItselfAndLogsThem)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame->GetPairView();
    const std::string input = folder + "庭の notes.txt";
    const std::string text = "The sun rose.\nThe birds sang.\nThe garden is green.\n";
    std::ofstream(input, std::ios::binary) << text;
    const std::string out = folder + "batch out";
    platform::FileAnswer chosen;
    chosen.path = platform::fromOsPath(input);
    platform::queueFileAnswer(chosen);
    platform::setModalHandler([&](CDialog& d) {
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_ADD), BM_CLICK, 0, 0);
        intoFolderAsTranslationText(d, out);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_CONFIRM), BM_SETCHECK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    BatchQuestion::msg = main->m_pMsgApi.get();
    BatchQuestion::answer = 0;
    BatchQuestion::asked = false;
    CmsgApi::SetStatusHook(&BatchQuestion::onStatus);
    view->SendMessage(WM_COMMAND, TRS_CMD_FILE_RUN, 0);
    CmsgApi::SetStatusHook(nullptr);
    BatchQuestion::msg = nullptr;
    const std::string saved = readFile(out + "/庭の notes_j.txt");
    const auto [lines, untranslated] = untranslatedLines(saved);
    EXPECT_EQ(lines, 3) << saved;
    EXPECT_TRUE(untranslated.empty()) << saved;
    EXPECT_EQ(readFile(input), text);
    EXPECT_EQ(BatchQuestion::answer, IDYES);
    const std::string log =
        readFile(platform::toOsPath(app.m_pAppParam->GetWorkPath().GetString()) + "/confirm.log");
    EXPECT_NE(log.find("庭の notes.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("続けますか？"), std::string::npos) << log;
    // Back to asking: the same question now goes to a box.
    platform::clearRecordedBoxes();
    platform::queueAnswer(IDNO);
    EXPECT_EQ(main->m_pMsgApi->Display(MSGSTYLE_QUESTION, "%s", J("続けますか？").c_str()), IDNO);
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedBoxes()[0].text, J("続けますか？"));
    closeWithoutSaving(main);
}

// A batch through the shipped filter scripts: the input filter chosen from
// the user's prefilter folder drops a line before the file is read, the
// output filter from the postfilter folder marks each saved line, and the
// run ends normally with every remaining sentence translated.
TEST_F(WorkbenchScript, BatchWithFiltersEditsTheInputAndTheOutputAndFinishes)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame->GetPairView();
    const std::string user = platform::toOsPath(app.m_pAppParam->GetUserSubPath(0).GetString());
    QDir().mkpath(QString::fromStdString(user + "/prefilter"));
    QDir().mkpath(QString::fromStdString(user + "/postfilter"));
    std::ofstream(user + "/prefilter/drop notes.sed", std::ios::binary) << "/^NOTE/d\n";
    std::ofstream(user + "/postfilter/mark.sed", std::ios::binary) << "s/^/> /\n";
    const std::string input = folder + "庭の “draft”.txt";
    const std::string text = "The sun rose.\nNOTE\xc2\xa0keep this out.\nThe birds sang.\n";
    std::ofstream(input, std::ios::binary) << text;
    const std::string out = folder + "filtered out";
    std::string inputFilters, outputFilters;
    platform::setModalHandler([&](CDialog& d) {
        static_cast<CtoolTrsFileRunDlg&>(d).AddFiles({platform::fromOsPath(input).c_str()});
        intoFolderAsTranslationText(d, out);
        SendMessageA(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRSFILE_TYPE, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TYPE)));
        for (auto [id, names] : {std::pair{IDC_TRSFILE_IN_FILTER, &inputFilters},
                                 std::pair{IDC_TRSFILE_OUT_FILTER, &outputFilters}}) {
            const HWND combo = GetDlgItem(d.m_hWnd, id);
            const int n = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char name[256] = {};
                SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
                *names += std::string(name) + "|";
            }
            SendMessageA(combo, CB_SETCURSEL, 1, 0);
        }
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    CmsgApi::ClearRecorded();
    QElapsedTimer timer;
    timer.start();
    view->SendMessage(WM_COMMAND, TRS_CMD_FILE_RUN, 0);
    EXPECT_LT(timer.elapsed(), 60000);
    EXPECT_EQ(inputFilters, J("適用しない") + "|drop notes.sed|");
    EXPECT_EQ(outputFilters, J("適用しない") + "|mark.sed|");
    const std::string saved = readFile(out + "/庭の “draft”_j.txt");
    const QStringList lines = platform::fromCp932(saved).split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << saved;
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("> ")) << line.toStdString();
    const auto [count, untranslated] = untranslatedLines(saved);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(untranslated.empty()) << saved;
    EXPECT_EQ(saved.find("NOTE"), std::string::npos) << saved;
    EXPECT_EQ(readFile(input), text);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, MSG_TRS_FILE_END);
    EXPECT_FALSE(frame->m_pFileRunState->m_bRunning);
    closeWithoutSaving(main);
}

// Translation text (type 4) asked for an HTML input is saved as HTML
// (type 6): the page keeps its tags, takes the translation and the HTML
// ending, and no text file is written.
TEST_F(WorkbenchScript, BatchSavesTranslationTextOfAPageAsHtml)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame->GetPairView();
    const std::string input = folder + "garden page.html";
    const std::string page = "<html><head><title>Garden</title></head><body>\n<p>The sun rose.</p>\n"
                             "<p>The birds sang.</p>\n</body></html>\n";
    std::ofstream(input, std::ios::binary) << page;
    const std::string out = folder + "pages";
    platform::setModalHandler([&](CDialog& d) {
        static_cast<CtoolTrsFileRunDlg&>(d).AddFiles({platform::fromOsPath(input).c_str()});
        intoFolderAsTranslationText(d, out);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    CmsgApi::ClearRecorded();
    view->SendMessage(WM_COMMAND, TRS_CMD_FILE_RUN, 0);
    const std::string saved = readFile(out + "/garden page_j.html");
    EXPECT_TRUE(hasJapanese(saved)) << saved;
    EXPECT_NE(QString::fromStdString(saved).indexOf("<p", 0, Qt::CaseInsensitive), -1) << saved;
    EXPECT_EQ(saved.find("The sun rose."), std::string::npos) << saved;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out + "/garden page_j.txt")));
    EXPECT_EQ(readFile(input), page);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, MSG_TRS_FILE_END);
    closeWithoutSaving(main);
}

// A stop during the first file ends the batch with 40442: nothing more is
// written and the window is named as before the run.
TEST_F(WorkbenchScript, StoppedBatchSaysSoAndRestoresTheWindowsDocument)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame->GetPairView();
    const std::string original = platform::fromOsPath(folder + "before.edh");
    view->GetDocument()->SetPathName(original.c_str(), FALSE);
    const std::string inputs[] = {folder + "one.txt", folder + "two.txt"};
    for (const std::string& in : inputs)
        std::ofstream(in, std::ios::binary) << "The sun rose.\n";
    platform::setModalHandler([&](CDialog& d) {
        static_cast<CtoolTrsFileRunDlg&>(d).AddFiles({platform::fromOsPath(inputs[0]).c_str(),
                                                       platform::fromOsPath(inputs[1]).c_str()});
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_BESIDE), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TYPE), CB_SETCURSEL, 1, 0);
        // The user's stop arrives while the first file is under way.
        view->PostMessage(WM_COMMAND, TRS_CMD_STOP, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    CmsgApi::ClearRecorded();
    view->SendMessage(WM_COMMAND, TRS_CMD_FILE_RUN, 0);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, MSG_TRS_FILE_STOPPED);
    EXPECT_EQ(CmsgApi::Recorded().back().style, 513);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "two_ej.txt")));
    EXPECT_EQ(std::string(view->GetDocument()->GetPathName()), original);
    EXPECT_FALSE(frame->m_pFileRunState->m_bRunning);
    closeWithoutSaving(main);
}

// The script editor: switching files after an edit asks, and Cancel keeps
// the edits on their file; a run that throws is shown at its line with the
// caret there; closing asks to save, and a script still running is ended.
TEST_F(WorkbenchScript, EditorKeepsEditsOnCancelReportsErrorsAndEndsItsScript)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    const std::string a = "var a = 1;\nvar b = 2;\nthrow new Error(\"broken “here”\");\n";
    const std::string b = "WScript.Quit(0);\n";
    copyScript("a.js", a);
    copyScript("b.js", b);
    copyScript("c.js", "for (;;) {}\n");
    main->OpenScriptEditor();
    CtoolScriptDlg* dlg = main->m_pScriptDlg;
    ASSERT_NE(dlg, nullptr);
    SetWindowTextA(GetDlgItem(dlg->m_hWnd, IDC_TOOL_SCRIPT_FOLDER), platform::fromOsPath(folder).c_str());
    CListBox* files = dlg->Files();
    ASSERT_EQ(files->GetCount(), 3);
    auto pick = [&](int index) {
        files->SetCurSel(index);
        SendMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TOOL_SCRIPT_FILES, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(files->m_hWnd));
    };
    pick(0);
    EXPECT_EQ(std::string(dlg->m_strFileName), "a.js");
    EXPECT_EQ(platform::fromCp932(dlg->Editor()->GetText().GetString()).toStdString(), a);
    dlg->Editor()->SetText("// mine\n");
    EXPECT_TRUE(dlg->Editor()->IsModified());
    platform::clearRecordedBoxes();
    platform::queueAnswer(IDCANCEL);
    pick(1);
    EXPECT_EQ(std::string(dlg->m_strFileName), "a.js");
    EXPECT_EQ(std::string(dlg->Editor()->GetText()), "// mine\n");
    EXPECT_EQ(files->GetCurSel(), 0);
    platform::queueAnswer(IDNO);
    pick(1);
    EXPECT_EQ(std::string(dlg->m_strFileName), "b.js");
    EXPECT_EQ(readFile(folder + "a.js"), a);

    pick(0);
    SendMessageA(GetDlgItem(dlg->m_hWnd, IDC_TOOL_SCRIPT_RUN), BM_CLICK, 0, 0);
    EXPECT_TRUE(dlg->IsRunning());
    EXPECT_TRUE(pumpUntil([&] { return !dlg->IsRunning(); }, 30000));
    const auto boxes = platform::recordedBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(J("行: 3")), std::string::npos) << boxes.back().text;
    EXPECT_NE(boxes.back().text.find(platform::toCp932(QString::fromUtf8("broken “here”"))), std::string::npos);
    EXPECT_EQ(dlg->Editor()->GetCaretLine(), 2);

    // A script that never ends is ended with the window; the edit made
    // meanwhile is saved on Yes, after a Cancel kept the window open.
    pick(2);
    SendMessageA(GetDlgItem(dlg->m_hWnd, IDC_TOOL_SCRIPT_RUN), BM_CLICK, 0, 0);
    ASSERT_TRUE(dlg->IsRunning());
    dlg->Editor()->SetText("for (;;) { /* again */ }\n");
    platform::queueAnswer(IDCANCEL);
    EXPECT_FALSE(dlg->Close());
    EXPECT_EQ(main->m_pScriptDlg, dlg);
    platform::queueAnswer(IDYES);
    EXPECT_TRUE(dlg->Close());
    EXPECT_EQ(main->m_pScriptDlg, nullptr);
    EXPECT_EQ(readFile(folder + "c.js"), "for (;;) { /* again */ }\n");
    closeWithoutSaving(main);
}

// A script's save and open dialogs through the tool object: the path the
// user chose, the charset of the chosen encoding, a cancel as an empty text.
TEST_F(WorkbenchScript, ScriptFileDialogsGiveThePathAndTheChosenEncoding)
{
    CveltoMainFrame* main = start();
    ASSERT_NE(main, nullptr);
    const std::string saved = platform::fromOsPath(folder + "draft “1”.txt");
    const std::string source = folder + "plain.txt";
    std::ofstream(source, std::ios::binary) << "Plain ASCII words.\n";
    const std::string script = copyScript("dialogs.js",
        "var app = WScript.CreateObject(WScript.Arguments.Named(\"PID\"));\n"
        "var tool = app.trpTool;\n"
        "tool.trpKind = \"ej\";\n"
        "var saved = tool.trmSaveFileDialog(\"draft.txt\", \"\", \"\");\n"
        "if (saved == \"\") WScript.Quit(2);\n"
        "if (tool.trpCharSet != \"Shift_JIS\") WScript.Quit(3);\n"
        "if (tool.trmOpenFileDialog(\"\", \"\", \"\") != \"\") WScript.Quit(4);\n"
        "if (tool.trpCharSet != \"US-ASCII\") WScript.Quit(5);\n"
        "tool.trpKind = \"\";\n"
        "var opened = tool.trmOpenFileDialog(\"\", \"Pick\", \"\");\n"
        "if (opened == \"\") WScript.Quit(6);\n"
        "WScript.Quit(tool.trpCharSet == \"UTF-8\" ? 0 : 7);\n");
    platform::clearFileDialogs();
    platform::queueFileAnswer(saved);
    platform::queueFileAnswer(std::string());
    platform::FileAnswer open;
    open.path = platform::fromOsPath(source);
    open.choices = {{IDC_SCRIPT_FILE_ENCODING, 4}};  // UTF-8
    platform::queueFileAnswer(open);
    EXPECT_TRUE(main->RunScript(0, entry(script, {}), TRUE)) << main->GetScriptExitCode();
    const auto shown = platform::recordedFileDialogs();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].open);
    EXPECT_EQ(shown[0].fileName, "draft.txt");
    EXPECT_TRUE(shown[2].open);
    EXPECT_EQ(shown[2].title, "Pick");
    closeWithoutSaving(main);
}

}  // namespace

// The host counts from 0; the message counts from 1.
TEST(ScriptFailure, HostPositionIsShownCountedFromOne)
{
    const std::string text =
        CveltoMainFrame::ScriptFailureText("/s/a.js", 1, "3\t5\t0\tSyntaxError\tExpected token `;'\n").str();
    EXPECT_NE(text.find(J("行: 4")), std::string::npos) << text;
    EXPECT_NE(text.find(J("文字位置: 6")), std::string::npos) << text;
    EXPECT_NE(text.find("Expected token `;'"), std::string::npos) << text;
    EXPECT_EQ(CveltoMainFrame::ScriptFailureText("/s/a.sh", 4, "").str().find(J("行:")), std::string::npos);
}

TEST(ScriptEditorError, PositionFromTheHostIsShownCountedFromOne)
{
    const std::string text = CtoolScriptDlg::FormatError("/s/a.js", 3, 5, "Expected `;'", 0x800a03ec, "SyntaxError").str();
    EXPECT_NE(text.find(J("行: 4")), std::string::npos) << text;
    EXPECT_NE(text.find(J("文字位置: 6")), std::string::npos) << text;
    EXPECT_NE(text.find(J("エラーコード: 800a03ec")), std::string::npos) << text;
    EXPECT_NE(text.find("'SyntaxError'"), std::string::npos) << text;
}
