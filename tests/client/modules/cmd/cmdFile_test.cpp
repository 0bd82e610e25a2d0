// The file commands' open, insert and save processes on a pair window whose
// documents record what they are given: already-open files, conversions that
// fail, a PDF through the converter, re-encoding on export and output scripts.
#include "client/modules/cmd/cmdFactory.h"
#include "dataMLang.h"
#include "cmdTestWindow.h"
#include "pdfFixture.h"
#include "platform/docview.h"
#include "platform/filedialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iconv.h>
#include <sstream>

namespace {

// Binary mode keeps CR LF and double-byte text exactly as written. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A document that keeps what it was asked to read and writes fixed bytes.
class RecordingDoc : public CDocument {
public:
    // The text and the kind are taken during the call because neither lasts: the path may name a
    // temporary that the command deletes afterwards, and the application's kind may change again
    // before the test looks. openResult lets a test refuse the file.
    BOOL OnOpenDocument(LPCSTR path) override
    {
        opened.push_back(path);
        openedText = readFile(path);
        openedKind = app ? app->m_nCurFileKind : -1;
        return openResult;
    }
    // The base class is not called, so the modified flag stays as the test set it and a later
    // change can be put down to the command.
    BOOL OnSaveDocument(LPCSTR path) override
    {
        saved.push_back(path);
        savedKind = app ? app->m_nCurFileKind : -1;
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the command goes on to re-encode the file.
        std::ofstream(path, std::ios::binary) << written;
        return TRUE;
    }
    CdataAppParam* app = nullptr;
    std::vector<std::string> opened, saved;
    std::string openedText, written;
    int openedKind = -1, savedKind = -1;
    BOOL openResult = TRUE;
};

// Plays the application around the commands. Its answers are set through plain fields, and what
// the commands ask of it is kept in vectors in the order of the calls, so a test can check both
// the effect and the absence of one.
class FileHost : public TestHost {
public:
    CDocument* FindDocument(int direction, const char* path, int kind) override
    {
        // Direction, path and kind must all match, so a command that looks for the right file
        // under the wrong kind finds nothing. With found left null no file counts as open.
        return found && direction == foundDirection && path == foundPath && kind == foundKind ? found : nullptr;
    }
    int CountDocuments(int) override { return documents; }
    CDocument* OpenInNewWindow(int, const char* path) override
    {
        // Recorded before the open is tried, so an attempt shows even when newDoc refuses the file
        // and the command gets a null document. All new windows share the one newDoc.
        newWindows.push_back(path);
        return newDoc.OnOpenDocument(path) ? &newDoc : nullptr;
    }
    BOOL IsFileRunInProgress(CMDIChildWnd*) override { return fileRun; }
    BOOL RunScript(int, const CtoolScriptData& data, BOOL wait) override
    {
        scripts.push_back(data);
        // The commands use the script's output right after the call, so they must ask to wait for
        // it.
        EXPECT_TRUE(wait);
        // Does the script's work, such as writing its output file, before the result is returned,
        // as a script that was waited for would.
        if (onScript)
            onScript(data);
        return scriptResult;
    }
    BOOL InsertDocument(CDocument*, const char* path) override
    {
        // Keeps the content and not the path, since the file may be a converted temporary that is
        // gone once the command returns.
        inserted.push_back(readFile(path));
        return TRUE;
    }
    void SetDocTitle(CDocument*, const char* path) override { titles.push_back(path); }
    void SetOutputCharset(CDocument*, const char* charset) override { charsets.push_back(charset); }
    void ActivateDocument(CDocument* doc) override { activated.push_back(doc); }

    CDocument* found = nullptr;
    int foundDirection = 0, foundKind = 0;
    std::string foundPath;
    int documents = 0;
    BOOL fileRun = FALSE;
    BOOL scriptResult = TRUE;
    std::function<void(const CtoolScriptData&)> onScript;
    RecordingDoc newDoc;
    std::vector<std::string> newWindows, inserted, titles, charsets;
    std::vector<CtoolScriptData> scripts;
    std::vector<CDocument*> activated;
};

// Text in another code page, as iconv gives it.
std::string convert(const std::string& bytes, const char* from, const char* to)
{
    // iconv_open takes the target encoding first, the reverse of this function's own parameter
    // order.
    iconv_t cd = iconv_open(to, from);
    // Returned as text so that a missing encoding shows up by name in the failed comparison.
    if (cd == iconv_t(-1))
        return "<no iconv " + std::string(from) + ">";
    // Four output bytes for each input byte, plus 16 so that short texts still have room for a
    // byte order mark or escape sequences.
    std::string out(bytes.size() * 4 + 16, '\0');
    // iconv wants a non-const input pointer; it moves the pointer along but does not write through
    // it.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // outLeft is the room left over, so the difference is the number of bytes written. If 40 of 56
    // bytes are left, the text is 16 bytes long.
    out.resize(out.size() - outLeft);
    return out;
}

// Runs the file commands against a temporary folder, a recording document in the active window and
// a scripted host. Input files go into the folder itself and the application's work folder is a
// subfolder of it, so whatever a command leaves behind can be told from what the test wrote.
class FileCommands : public PaneTest {
protected:
    void SetUp() override
    {
        CmsgApi::SetInteractive(false);
        CcmdTrsState::DeleteAllStates();
        // The host is installed before the pane is made and removed after the pane is gone, so the
        // pane's whole life falls within it.
        CcmdHost::Set(&host);
        PaneTest::SetUp();
        // Both folder names end in a slash, because the tests and SetWorkDir append or expect bare
        // file names after them.
        folder = m_dir.path().toStdString() + "/";
        work = folder + "work/";
        QDir().mkpath(QString::fromStdString(work));
        app.SetWorkDir(work.c_str());
        // The resting kind. Several tests set or cause another one and then check whether the
        // command came back to this.
        app.m_nCurFileKind = FILEKIND_TRF;
        doc.app = &app;
        host.newDoc.app = &app;
        host.appParam = &app;
        host.active = &frame;
        frame.edit = pane.get();
        view->m_pDocument = &doc;
        frame.SetActiveView(view.get(), FALSE);
        // Done last, so that messages and file dialogs from the set-up or an earlier test do not
        // count in a test that expects exact numbers.
        CmsgApi::ClearRecorded();
        platform::clearFileDialogs();
    }
    void TearDown() override
    {
        platform::clearFileDialogs();
        // The frame outlives the base class's tear-down, so it lets go of the view first.
        frame.SetActiveView(nullptr, FALSE);
        PaneTest::TearDown();
        CcmdHost::Set(nullptr);
        CcmdTrsState::DeleteAllStates();
    }
    // An existing file of the same name is replaced, which lets a loop reuse one name. The full
    // path comes back, ready for a command or a queued dialog answer.
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return folder + name;
    }
    // The scripted command as scripts and the application send it.
    int run(UINT id, std::vector<WORD> words, std::vector<CString> strings, int* already = nullptr)
    {
        // The words and strings are read by position: the first word is the direction, 0 for EJ
        // and 1 for JE, and the first string is the path. The block lives here because the
        // argument only points to it, and the command writes its second answer, m_nInt, back into
        // it.
        DcmdParam param;
        param.m_wordArray = std::move(words);
        param.m_strArray = std::move(strings);
        DcmdFileParam arg;
        arg.m_pParam = &param;
        CcmdFileFactory().Execute(id, &arg);
        if (already)
            *already = param.m_nInt;
        return arg.m_nResult;
    }
    // A menu command with the first word of its argument block.
    void menu(UINT id, WORD firstWord = 0)
    {
        // No result is handed back; the tests of menu commands judge by the documents, the dialogs
        // and the messages.
        DcmdFileParam arg;
        arg.m_wNewType = firstWord;
        CcmdFileFactory().Execute(id, &arg);
    }
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> names;
        // Files only, so a subfolder would not appear. An empty result is how the tests state that
        // no temporaries were left.
        for (const QString& n : QDir(QString::fromStdString(work)).entryList(QDir::Files))
            names.push_back(n.toStdString());
        return names;
    }
    // Needs the whole text to match. The pointer leads into the list of recorded messages, so use
    // it before the next ClearRecorded.
    const DmsgRecord* shownText(const std::string& text) const
    {
        for (const auto& r : CmsgApi::Recorded())
            if (r.text.str() == text)
                return &r;
        return nullptr;
    }
    bool shown(int number) const { return shownMessage(number); }

    QTemporaryDir m_dir;
    std::string folder, work;
    CdataAppParam app;
    FileHost host;
    TestFrame frame;
    RecordingDoc doc;
};

// A user who opens the file again is taken to its window and gets 1 with -1 as the second answer.
// A batch run must not move windows about, so it skips the file, names it in the message and gets
// 0 for both.
TEST_F(FileCommands, OpeningAFileAlreadyOpenActivatesItsWindowOrSkipsItDuringABatchRun)
{
    const std::string path = write("open.txt", "The dog is here.\r\n");
    RecordingDoc other;
    // FindDocument answers only when the kind agrees too, so foundKind has to equal the kind
    // passed in the command's second word.
    host.found = &other;
    host.foundPath = path;
    host.foundKind = FILEKIND_TEXT;
    struct Case {
        BOOL batch;
        int result, already;
        std::string text;
        size_t activated;
    } cases[] = {
        {FALSE, 1, -1, J("既に開かれています。"), 1},
        {TRUE, 0, 0, J("次のファイルは既に開かれているので、スキップします。\r\n\r\n") + path, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch);
        CmsgApi::ClearRecorded();
        host.activated.clear();
        host.fileRun = c.batch;
        int already = 0;
        EXPECT_EQ(run(ID_CMD_FILE_OPEN_PARAM, {0, FILEKIND_TEXT, 0}, {path.c_str(), "", "", ""}, &already), c.result);
        EXPECT_EQ(already, c.already);
        const DmsgRecord* box = shownText(c.text);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->style, MSGSTYLE_BOX_ERROR);
        EXPECT_EQ(host.activated.size(), c.activated);
        // Neither is a failure to read.
        EXPECT_EQ(shownText(J("読み込みに失敗しました。")), nullptr);
        EXPECT_TRUE(doc.opened.empty());
        EXPECT_TRUE(host.newWindows.empty());
    }
}

// Covers the choice of window: reuse the active one if it is empty and of the file's direction,
// else open a new one, unless five are open already.
TEST_F(FileCommands, OpenLoadsIntoAnEmptyWindowOfItsDirectionElseANewWindowWithinTheLimit)
{
    const std::string path = write("plain.txt", "The dog is here.\r\n");
    struct Case {
        int direction, documents;
        bool filled;
        int result;
        size_t intoWindow, newWindows;
        bool limitShown;
    } cases[] = {
        {0, 1, false, 1, 1, 0, false},  // the empty EJ window is reused
        {1, 1, false, 1, 0, 1, false},  // a JE file makes a JE window
        {0, 1, true, 1, 0, 1, false},   // the window holds text
        {0, 5, true, 0, 0, 0, true},    // five EJ windows are the most
    };
    // The order of the cases matters: the sentence added for the third stays in the model, so the
    // cases that need an empty window have to come first.
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: direction 0, five documents and
        // a filled window give 51, a JE file with one document gives 110.
        SCOPED_TRACE(c.direction * 100 + c.documents * 10 + c.filled);
        CmsgApi::ClearRecorded();
        doc.opened.clear();
        host.newWindows.clear();
        host.documents = c.documents;
        if (c.filled)
            add({{"Sentence one is here.", ""}});
        EXPECT_EQ(run(ID_CMD_FILE_OPEN_PARAM, {WORD(c.direction), FILEKIND_TEXT, 0}, {path.c_str(), "", "", ""}),
                  c.result);
        EXPECT_EQ(doc.opened.size(), c.intoWindow);
        EXPECT_EQ(host.newWindows.size(), c.newWindows);
        EXPECT_EQ(shown(42003), c.limitShown);
        // Running into the limit shows the general failure message as well as 42003, since nothing
        // was opened.
        EXPECT_EQ(shownText(J("読み込みに失敗しました。")) != nullptr, c.result == 0);
    }
}

// Follows a file through the whole chain: the PDF becomes text, the filter script turns that into
// a second file, and the document reads the script's output. The user must see only the PDF's
// path, in the title and in the caller's variable.
TEST_F(FileCommands, PdfThroughConverterAndFilterOpensWithItsOwnPathAndLeavesNoTemporaries)
{
    const std::string pdf = write("report.pdf", makePdf("Hello from the report."));
    // The filter copies its input to its output with a mark in front.
    host.onScript = [](const CtoolScriptData& data) {
        // An ASSERT may be used here because the lambda returns nothing; it leaves the lambda
        // before a missing argument is touched. Argument 1 is the filter's input and argument 2
        // its output.
        ASSERT_EQ(data.m_arguments.size(), 3u);
        std::ofstream(data.m_arguments[2].str(), std::ios::binary) << "FILTERED " << readFile(data.m_arguments[1].str());
    };
    CString path = pdf.c_str();
    int already = 0;
    // Called directly and not through run, so that the path variable can be checked after the
    // call.
    CcmdFile command;
    EXPECT_TRUE(command.execOpenProcess(0, FILEKIND_PDF, path, (folder + "filter.flt").c_str(),
                                        (folder + "filter.js").c_str(), "", &already, 0));
    ASSERT_EQ(doc.opened.size(), 1u);
    EXPECT_NE(doc.opened[0], pdf);
    // rfind with position 0 asks whether the text starts with the mark, which proves the document
    // got the filter's output and not the converter's.
    EXPECT_EQ(doc.openedText.rfind("FILTERED ", 0), 0u);
    EXPECT_NE(doc.openedText.find("Hello from the report."), std::string::npos);
    // By the time the document reads it the content is plain text, so the kind must have changed
    // from PDF; the script is still told the original format.
    EXPECT_EQ(doc.openedKind, FILEKIND_TEXT);
    ASSERT_EQ(host.scripts.size(), 1u);
    EXPECT_EQ(host.scripts[0].m_strFormat[0].str(), "pdf");
    EXPECT_EQ(path.str(), pdf);
    EXPECT_EQ(host.titles, std::vector<std::string>{pdf});
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// Both ways a conversion can fail must stop the insert before the document is touched, and the
// user must get the conversion's own explanation as a warning.
TEST_F(FileCommands, InsertWhoseEncodingConversionFailsInsertsNothingAndShowsTheConversionsMessage)
{
    struct Case {
        const char* name;
        std::string utf8;
        bool workFolder;
    } cases[] = {
        {"lossy", "A smile \xF0\x9F\x98\x80 here.\r\n", true},              // -2: a character outside Shift-JIS
        {"unwritable", "\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x99\r\n", false},  // -1: the converted copy cannot be written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmsgApi::ClearRecorded();
        host.inserted.clear();
        // The missing folder makes the second case fail on writing: its text, 猫です, has a Shift-JIS
        // form, so only the copy's location can be at fault.
        app.SetWorkDir(c.workFolder ? work.c_str() : (folder + "missing/").c_str());
        const std::string path = write("insert.txt", c.utf8);
        EXPECT_EQ(run(ID_CMD_FILE_INSERT_PARAM, {0, FILEKIND_TEXT}, {path.c_str(), "", "", ""}), 0);
        EXPECT_TRUE(host.inserted.empty());
        // Checked first, since looking for an empty text among the messages would prove nothing.
        ASSERT_FALSE(app.m_strLastConvError.IsEmpty());
        const DmsgRecord* box = shownText(app.m_strLastConvError.str());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->style, MSGSTYLE_BOX_WARN);
        EXPECT_EQ(workFiles(), std::vector<std::string>{});
    }
    // A file that converts is inserted as Shift-JIS.
    app.SetWorkDir(work.c_str());
    // The same bytes as in the failed second case, now with a work folder that exists.
    const std::string path = write("insert.txt", "\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x99\r\n");
    EXPECT_EQ(run(ID_CMD_FILE_INSERT_PARAM, {0, FILEKIND_TEXT}, {path.c_str(), "", "", ""}), 1);
    EXPECT_EQ(host.inserted, std::vector<std::string>{J("猫です\r\n")});
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// The document writes Shift-JIS and the command then re-encodes that file in place. Each case
// names a position in the encoding list, so the order of the list is checked along with the
// conversions.
TEST_F(FileCommands, ExportReencodesToEachCodePageOfTheEncodingList)
{
    const std::string text = J("Cat 猫です。\r\n");
    struct Case {
        int index;
        const char* iconvName;
        std::string expectedUtf8;
    } cases[] = {
        {0, "ASCII", "Cat ????\r\n"},  // each character without an ASCII form one '?'
        {1, "CP932", "Cat 猫です。\r\n"},
        {2, "ISO-2022-JP", "Cat 猫です。\r\n"},
        {3, "EUC-JP", "Cat 猫です。\r\n"},
        {4, "UTF-8", "Cat 猫です。\r\n"},
        {5, "UTF-16LE", "Cat 猫です。\r\n"},
        {6, "UTF-16BE", "Cat 猫です。\r\n"},
    };
    doc.written = text;
    for (const Case& c : cases) {
        const int codePage = GetCodePageAt(c.index);
        SCOPED_TRACE(codePage);
        CmsgApi::ClearRecorded();
        host.charsets.clear();
        doc.SetModifiedFlag(FALSE);
        app.m_nCurFileKind = FILEKIND_TRA;
        CString path = (folder + "out" + std::to_string(codePage) + ".txt").c_str();
        CcmdFile command;
        EXPECT_TRUE(command.execSaveProcess(0, path, "", "", "", "tra", nullptr, nullptr, codePage));
        // Every result is brought back to UTF-8 so that one kind of comparison serves all
        // encodings. For ASCII the loss is per character: the eight Shift-JIS bytes of 猫です。 become
        // four question marks.
        std::string utf8 = convert(readFile(path.str()), c.iconvName, "UTF-8");
        // A byte order mark, in UTF-8 or UTF-16, arrives here as EF BB BF. It is dropped, so the
        // comparison holds with or without one.
        if (utf8.rfind("\xEF\xBB\xBF", 0) == 0)
            utf8.erase(0, 3);
        EXPECT_EQ(utf8, c.expectedUtf8);
        // The name is set for the length of the export and then cleared, so that it does not carry
        // over to the next save.
        EXPECT_EQ(host.charsets, (std::vector<std::string>{GetCharsetName(codePage).str(), ""}));
        // An export is not a save of the pairs themselves, so the document has to count as changed
        // afterwards.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(app.m_nCurFileKind, FILEKIND_TRF);
        EXPECT_TRUE(shown(40009));
        EXPECT_EQ(workFiles(), std::vector<std::string>{});
    }
}

// The document has written its Shift-JIS file before the re-encoding to UTF-8 (65001) fails for
// want of a work folder. The export must then report failure, but the file already written stays
// with its bytes intact.
TEST_F(FileCommands, ExportWhoseReencodingFailsReportsTheFailureAndKeepsTheWrittenFile)
{
    doc.written = J("Cat 猫です。\r\n");
    app.m_nCurFileKind = FILEKIND_TRA;
    app.SetWorkDir((folder + "missing/").c_str());
    CString path = (folder + "out.txt").c_str();
    CcmdFile command;
    EXPECT_FALSE(command.execSaveProcess(0, path, "", "", "", "tra", nullptr, nullptr, 65001));
    EXPECT_EQ(readFile(path.str()), doc.written);
    EXPECT_TRUE(shown(40230));
    EXPECT_FALSE(shown(40009));
}

// With an output script the script writes the file and the document is not asked to save at all.
TEST_F(FileCommands, ScriptedSaveReportsTheOutputScriptsOutcome)
{
    const std::string path = folder + "scripted.txt";
    host.onScript = [](const CtoolScriptData& data) {
        std::ofstream(data.m_arguments.at(0).str(), std::ios::binary) << "Written by the script.\r\n";
    };
    for (BOOL ok : {TRUE, FALSE}) {
        SCOPED_TRACE(ok);
        CmsgApi::ClearRecorded();
        host.scripts.clear();
        // The script writes its file in both rounds, so the reported outcome can only come from
        // the script's own result and not from the file being there.
        host.scriptResult = ok;
        app.m_nCurFileKind = FILEKIND_TRA;
        EXPECT_EQ(run(ID_CMD_FILE_SAVE_PARAM, {0}, {path.c_str(), "", "", (folder + "out.js").c_str(), "tra"}),
                  ok ? 1 : 0);
        ASSERT_EQ(host.scripts.size(), 1u);
        EXPECT_EQ(host.scripts[0].m_strDataType.str(), "Opened");
        EXPECT_EQ(host.scripts[0].m_strFormat[1].str(), "tra");
        EXPECT_TRUE(doc.saved.empty());
        // The kind must come back after a failed script too, or the next command would work with
        // the export's kind.
        EXPECT_EQ(app.m_nCurFileKind, FILEKIND_TRF);
        EXPECT_EQ(shown(40230), !ok);
    }
}

TEST_F(FileCommands, OpenCommandOpensTheFileChosenInItsDialogIntoTheWindow)
{
    const std::string path = write("chosen.txt", "The dog is here.\r\nThe cat is there.\r\n");
    // The answer is queued beforehand because the dialog opens and closes inside the command.
    platform::queueFileAnswer(path, 2);
    menu(ID_CMD_FILE_OPEN, 2);
    ASSERT_EQ(platform::recordedFileDialogs().size(), 1u);
    EXPECT_EQ(platform::recordedFileDialogs()[0].filterIndex, 2);
    ASSERT_EQ(doc.opened.size(), 1u);
    EXPECT_NE(doc.openedText.find("The cat is there."), std::string::npos);
    EXPECT_EQ(doc.openedKind, FILEKIND_TEXT);
    EXPECT_EQ(host.titles, std::vector<std::string>{path});
    EXPECT_TRUE(host.newWindows.empty());
    EXPECT_EQ(shownText(J("読み込みに失敗しました。")), nullptr);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// No answers are queued, so each dialog counts as cancelled. Cancelling is not an error and must
// not even bring up a message.
TEST_F(FileCommands, CancelledFileDialogsChangeNothing)
{
    doc.written = "pair";
    const std::string kept = write("kept.txt", "Kept as it is.\r\n");
    for (UINT id : {UINT(ID_CMD_FILE_OPEN), UINT(ID_CMD_FILE_INSERT), UINT(ID_CMD_FILE_SAVE_AS)}) {
        SCOPED_TRACE(id);
        menu(id);
        EXPECT_TRUE(doc.opened.empty());
        EXPECT_TRUE(doc.saved.empty());
        EXPECT_TRUE(host.inserted.empty());
        EXPECT_TRUE(host.newWindows.empty());
        EXPECT_TRUE(host.scripts.empty());
        EXPECT_TRUE(CmsgApi::Recorded().empty());
    }
    // One dialog for each command proves that all three got as far as asking, and did not stop
    // earlier for some other reason.
    EXPECT_EQ(platform::recordedFileDialogs().size(), 3u);
    EXPECT_EQ(readFile(kept), "Kept as it is.\r\n");
    EXPECT_EQ(app.m_nCurFileKind, FILEKIND_TRF);
}

// The chosen type decides both the kind the document writes and the extension added to a bare
// name: type 3 turns table into table.csv. A name that has its extension, like page.html, is kept.
TEST_F(FileCommands, SaveAsWritesTheKindOfTheChosenType)
{
    doc.written = J("The dog.\r\n犬。\r\n");
    struct Case {
        int type;
        const char* name;
        std::string expectPath;
        int expectKind;
        int expectMessage;
        bool modified;
    } cases[] = {
        {1, "pairs", "pairs.edh", FILEKIND_TRF, 40012, false},
        {2, "blocks", "blocks.txt", FILEKIND_OUT, 40009, true},
        {3, "table", "table.csv", FILEKIND_CSV, 40009, true},
        {6, "page.html", "page.html", FILEKIND_HTML, 41203, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CmsgApi::ClearRecorded();
        doc.saved.clear();
        // Cleared for each case, so a set flag afterwards is the command's doing. Only the pair
        // format counts as saving the document; the other types are exports and leave it modified.
        doc.SetModifiedFlag(FALSE);
        app.m_nCurFileKind = FILEKIND_TRF;
        platform::queueFileAnswer(folder + c.name, c.type);
        menu(ID_CMD_FILE_SAVE_AS, WORD(c.type));
        ASSERT_EQ(doc.saved, std::vector<std::string>{folder + c.expectPath});
        // The kind seen during the save, which the command puts back to FILEKIND_TRF before it
        // returns.
        EXPECT_EQ(doc.savedKind, c.expectKind);
        EXPECT_EQ(readFile(folder + c.expectPath), doc.written);
        EXPECT_TRUE(shown(c.expectMessage));
        EXPECT_EQ(doc.IsModified() != FALSE, c.modified);
        EXPECT_EQ(app.m_nCurFileKind, FILEKIND_TRF);
    }
    // The pair text is also rendered as HTML in the work folder.
    EXPECT_EQ(workFiles(), std::vector<std::string>{"tra_view_ej.html"});
}

TEST_F(FileCommands, InsertCommandInsertsTheChosenFileAsTranslationTextForItsFourthType)
{
    const std::string path = write("translation.txt", "The dog is here.\r\n");
    platform::queueFileAnswer(path, 4);
    // The menu's own word is left at 0, so the kind of the insert can come only from type 4 chosen
    // in the dialog. Unlike a save, the insert leaves that kind set.
    menu(ID_CMD_FILE_INSERT);
    EXPECT_EQ(host.inserted, std::vector<std::string>{"The dog is here.\r\n"});
    EXPECT_EQ(app.m_nCurFileKind, FILEKIND_TRA);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// Japanese text going into an EJ window is probably a mistake, so the command asks before it
// inserts.
TEST_F(FileCommands, InsertOfAFileOfTheOtherDirectionAsksAndNoKeepsTheDialogOpen)
{
    const std::string path = write("japanese.txt", "これは日本語の文です。\r\nもう一つの文です。\r\n");
    // One No and one file are queued, so after the refusal the command ends with a single question
    // recorded and nothing inserted.
    CmsgApi::QueueAnswer(IDNO);
    platform::queueFileAnswer(path, 1);
    menu(ID_CMD_FILE_INSERT);
    EXPECT_TRUE(host.inserted.empty());
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_QUESTION_CANCEL);
    // Yes inserts it all the same.
    CmsgApi::QueueAnswer(IDYES);
    platform::queueFileAnswer(path, 1);
    menu(ID_CMD_FILE_INSERT);
    // The file was written as UTF-8 and arrives as Shift-JIS. Nothing came from the first attempt,
    // so there is exactly one entry.
    EXPECT_EQ(host.inserted, std::vector<std::string>{J("これは日本語の文です。\r\nもう一つの文です。\r\n")});
}

}  // namespace
