// Pair documents end to end in the running workbench: text opened as EJ, the
// pair-file title and backup beside it, saved as a pair file, closed and reopened.
#include "veltoApp.h"

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/file/fileCustomDlg.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "msgApi.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/filedialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "privateBus.h"
#include "testFiles.h"
#include "platform/stdids.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoEdit.h"
#include "veltoView.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        CmsgApi::SetInteractive(false);
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonDocTest" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        m_app.SetProgramFolder(folder.c_str());
        ASSERT_TRUE(m_bus.ok());
        ASSERT_TRUE(m_app.InitInstance());
        param()->OverrideBackupIntervalForRun(10);
        m_folder = QDir::homePath().toStdString() + "/docs/";
        QDir().mkpath(QString::fromStdString(m_folder));
        CmsgApi::ClearRecorded();
    }
    void TearDown() override
    {
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->SendMessage(WM_CLOSE);
        m_app.ExitInstance();
    }

    CdataAppParam* param() { return m_app.m_pAppParam; }
    std::string write(const std::string& name, const std::string& bytes)
    {
        QFile f(QString::fromStdString(m_folder + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return m_folder + name;
    }
    bool exists(const std::string& path) const { return QFile::exists(QString::fromStdString(path)); }
    // A new EJ window with the file opened as the open command does it.
    CveltoDoc* open(const std::string& path, int direction = 0)
    {
        auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(direction, nullptr, TRUE));
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return nullptr;
        param()->m_nCurFileKind = 0;
        // As the open options leave it for a text that is not 7-bit English.
        param()->m_nEightBitConv = 0;
        if (!doc->OnOpenDocument(path.c_str()))
            return doc;
        doc->SetDocTitle(path.c_str(), FALSE, TRUE);
        return doc;
    }
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (const auto& r : CmsgApi::Recorded())
            out.push_back(r.number);
        return out;
    }

    PrivateBus m_bus;
    CveltoApp m_app;
    std::string m_folder;
};

TEST_F(Documents, TextOfEachEncodingOpensAsEjWithThePairTitleAndABackupBesideIt)
{
    const std::string tokyo = J("東京");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain.txt", "The cat sat. The dog ran.\n"},
        {"utf8.txt", "\xEF\xBB\xBFThe cat sat in \xE6\x9D\xB1\xE4\xBA\xAC. The dog ran.\n"},
        {"sjis.txt", "The cat sat in " + tokyo + ". The dog ran.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        CveltoDoc* doc = open(path);
        ASSERT_NE(doc, nullptr);
        const std::string stem = std::string(c.name).substr(0, std::string(c.name).size() - 4);
        EXPECT_EQ(std::string(doc->GetTitle().GetString()), stem + ".edh");
        EXPECT_EQ(std::string(doc->GetPathName().GetString()), m_folder + stem + ".edh");
        EXPECT_EQ(std::string(doc->m_strOriginalFile.GetString()), path);
        EXPECT_EQ(doc->m_nOriginalFileType, 2);
        EXPECT_EQ(std::string(doc->GetBackupPath().GetString()), m_folder + "$" + stem + ".edh");
        EXPECT_TRUE(exists(m_folder + "$" + stem + ".edh"));
        CdataNBase* model = doc->GetModel();
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetSentenceCount(), 2);
        const std::string first = model->GetText(1, 0, 1);
        const std::string expected = c.bytes.size() < 30 ? "The cat sat." : "The cat sat in " + tokyo + ".";
        EXPECT_EQ(first.substr(0, expected.size()), expected) << ::testing::PrintToString(first);
        EXPECT_EQ(std::string(model->GetText(2, 0, 1)).substr(0, 12), "The dog ran.");
        // A second window of the same file takes the next backup name.
        CveltoDoc* second = open(path);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::string(second->GetBackupPath().GetString()), m_folder + "$" + stem + "-1.edh");
        EXPECT_TRUE(exists(m_folder + "$" + stem + "-1.edh"));
        second->OnCloseDocument();
        doc->OnCloseDocument();
        // Closing a document deletes its backup.
        EXPECT_FALSE(exists(m_folder + "$" + stem + ".edh"));
        EXPECT_FALSE(exists(m_folder + "$" + stem + "-1.edh"));
    }
}

// A UTF-8 manual with characters Shift-JIS lacks opens with their nearest
// forms or the geta mark, cut into the sentences the text has (no "?" ends
// one), and the user and the trace log are told how many and where.
TEST_F(Documents, AUtf8ManualOpensWithLostCharactersReplacedAndTheUserTold)
{
    const std::string log = m_folder + "trace-lost.log";
    std::remove(log.c_str());
    CtraceApi::SetLogFile(log.c_str());
    const std::string path = write("manual.txt",
                                   "Quillon User\xE2\x80\x99s Guide\n"
                                   "\n"
                                   "Install the \xE2\x80\x9C" "base\xE2\x80\x9D package first.\xC2\xA0 Then open it.\r\n"
                                   "Copyright \xC2\xA9 2019 Acme \xE2\x80\x94 all rights reserved \xF0\x9F\x93\x98 "
                                   "for r\xC3\xA9sum\xC3\xA9 users.\n");
    CveltoDoc* doc = open(path);
    CtraceApi::SetLogFile(nullptr);
    ASSERT_NE(doc, nullptr);
    CdataNBase* model = doc->GetModel();
    ASSERT_NE(model, nullptr);
    std::vector<std::string> sentences;
    for (int s = 1; s <= model->GetSentenceCount(); ++s) {
        std::string text = model->GetText(s, 0, 1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
            text.pop_back();
        sentences.push_back(text);
    }
    const std::vector<std::string> expected = {
        "Quillon User's Guide",
        "Install the \"base\" package first.",
        "Then open it.",
        "Copyright (c) 2019 Acme \x81\x5C all rights reserved \x81\xAC for resume users.",
    };
    EXPECT_EQ(sentences, expected);
    const auto& boxes = CmsgApi::Recorded();
    const auto told = std::find_if(boxes.begin(), boxes.end(), [](const DmsgRecord& r) {
        return std::string(r.text.GetString()).find(J("一部変換できない文字")) != std::string::npos;
    });
    ASSERT_NE(told, boxes.end());
    const std::string message = told->text.GetString();
    EXPECT_NE(message.find(J("5 文字、最初は 3 行目")), std::string::npos) << message;
    QFile trace(QString::fromStdString(log));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // The log is written in UTF-8.
    EXPECT_NE(trace.readAll().toStdString().find("5 文字、最初は 3 行目"), std::string::npos);
    doc->OnCloseDocument();
}

// A script's load of UTF-8 text or HTML with the 8-bit switch on (its
// default) reads dashes and ellipses as their Shift-JIS forms and curly
// quotes as the ASCII quotes English text takes: the 8-bit table never meets
// the double-byte characters the conversion made, and HTML goes through the
// same conversion as text.
TEST_F(Documents, AScriptLoadOfUtf8TextOrHtmlKeepsCurlyQuotesDashesAndEllipses)
{
    const std::string said = "\xE2\x80\x9CWhat\xE2\x80\x9D \xE2\x80\x94 she asked\xE2\x80\xA6 It\xE2\x80\x99s late.";
    const std::string sjis = "\"What\" \x81\x5C she asked\x81\x63 It's late.";
    struct Case {
        const char* name;
        const char* type;
        std::string bytes;
    };
    std::vector<Case> cases = {{"said.txt", "text", said + "\n"}};
    if (QFile::exists("/usr/share/sgml/html/dtd/4.01/loose.dtd"))
        cases.push_back({"said.html", "html",
                         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>"
                         "<title>T</title></head>\n<body><p>" + said + "</body></html>\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
        ASSERT_NE(doc, nullptr);
        param()->m_nEightBitConv = 1;
        ASSERT_EQ(doc->_Load(write(c.name, c.bytes).c_str(), c.type, 0), 1);
        CdataNBase* model = doc->GetModel();
        std::string text;
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            text += std::string(model->GetText(s, 0, 1)) + "|";
        EXPECT_NE(text.find(sjis.substr(0, sjis.find(" It"))), std::string::npos) << text;
        EXPECT_NE(text.find("It's late."), std::string::npos) << text;
        EXPECT_EQ(text.find(" gWhat"), std::string::npos) << text;
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}

// A pair file a script saved with type "trf" opens again under whatever name
// it was given, known by its header; a text that merely starts like one
// stays a text.
TEST_F(Documents, APairFileSavedUnderAnyNameOpensAgainByItsContent)
{
    CveltoDoc* doc = open(write("two.txt", "The cat sat. The dog ran.\n"));
    ASSERT_NE(doc, nullptr);
    for (const char* name : {"x.trf", "notes.txt", "plain"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(doc->_Save((m_folder + name).c_str(), "trf"), 1);
        int direction = -2;
        EXPECT_EQ(param()->GetFileKind((m_folder + name).c_str(), &direction, nullptr), FILEKIND_TRF);
        EXPECT_EQ(direction, 0);
        CveltoDoc* again = open(m_folder + name);
        ASSERT_NE(again, nullptr);
        CdataNBase* model = again->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), 2);
        EXPECT_EQ(std::string(model->GetText(2, 0, 1)).substr(0, 12), "The dog ran.");
        again->OnCloseDocument();
    }
    doc->OnCloseDocument();
    const std::string lookalike = write("lookalike.dat", std::string("\x01\x00\x00\x00" "Some text here.\n", 20));
    EXPECT_NE(param()->GetFileKind(lookalike.c_str(), nullptr, nullptr), FILEKIND_TRF);
}

// A load that fails leaves the document as it was, content and modified
// flag, and says why.
TEST_F(Documents, AFailedLoadKeepsTheDocumentAndSaysWhy)
{
    // The head of an image: a signature, then words that are mostly zero bytes.
    std::string binary = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 150; ++i)
        binary += std::string("\0\0\0", 3) + char(i % 200 + 20);
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        const char* type;
        int message;
    };
    const Case cases[] = {
        {"binary, by detection", "image.bin", binary, "", 40221},
        {"binary as text", "image.txt", binary, "text", 40015},
        {"empty as text", "empty.txt", "", "text", 40013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CveltoDoc* doc = open(write("kept.txt", "The cat sat. The dog ran.\n"));
        ASSERT_NE(doc, nullptr);
        CdataNBase* model = doc->GetModel();
        ASSERT_GE(model->SetText(1, 1, J("猫が座った。").c_str(), 1, 0), 0);
        doc->SetModifiedFlag(TRUE);
        CmsgApi::ClearRecorded();
        EXPECT_EQ(doc->_Load(write(c.name, c.bytes).c_str(), c.type, 0), 0);
        EXPECT_EQ(shown(), std::vector<int>{c.message});
        ASSERT_EQ(model->GetSentenceCount(), 2);
        EXPECT_EQ(std::string(model->GetText(1, 1, 1)), J("猫が座った。"));
        EXPECT_TRUE(doc->IsModified());
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}

// The trace log a script's author reads names files as they can use them on
// Linux, also when the program was handed a path with backslashes.
TEST_F(Documents, TraceLinesNameFilesAsPosixPaths)
{
    const std::string log = m_folder + "trace-paths.log";
    std::remove(log.c_str());
    write("release notes.txt", "Quillon\xC2\xA0" "2 ships \xE2\x80\x9C" "today\xE2\x80\x9D.\n"
                               "\xE6\x9C\xAC\xE6\x97\xA5\xE5\x87\xBA\xE8\x8D\xB7\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\n");
    std::string folder = m_folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    CtraceApi::SetLogFile(log.c_str());
    CtraceApi::SetLevelMask(1 | 2 | 4);
    EXPECT_EQ(doc->_LoadLine((folder + "release notes.txt").c_str(), 0), 1);
    EXPECT_EQ(doc->_Save((folder + "release notes_org.txt").c_str(), "org"), 1);
    CtraceApi::SetLogFile(nullptr);
    CtraceApi::SetLevelMask(-1);
    QFile trace(QString::fromStdString(log));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const std::string lines = trace.readAll().toStdString();
    for (const std::string& named : {"LoadLine() " + m_folder + "release notes.txt",
                                     "FileName=" + m_folder + "release notes_org.txt"})
        EXPECT_NE(lines.find(named), std::string::npos) << named << "\n" << lines;
    // No line that names the file has a backslash left in its path.
    for (size_t at = 0; (at = lines.find("release notes", at)) != std::string::npos; ++at) {
        const size_t from = lines.rfind('\n', at) + 1, to = lines.find('\n', at);
        EXPECT_EQ(lines.substr(from, to - from).find('\\'), std::string::npos) << lines.substr(from, to - from);
    }
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}

// A UTF-8 file of two-line pairs loaded as pair blocks is read from its
// Shift-JIS form, as the window's open hands it over. Its first line starts
// no marker block, so the user is asked first: Yes stops with the document
// as it was, content and modified flag; No reads the pairs.
TEST_F(Documents, APairTextLoadAsksBeforeItEmptiesTheDocumentAndReadsUtf8)
{
    const std::string pairs = "Open the \xE2\x80\x9C" "File\xE2\x80\x9D menu.\n"
                              "\xE3\x80\x8C\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x80\x8D"
                              "\xE3\x83\xA1\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x8D"
                              "\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\n"
                              "Choose\xC2\xA0Save\xE2\x80\xA6 and wait.\n"
                              "\xE4\xBF\x9D\xE5\xAD\x98\xE3\x82\x92\xE9\x81\xB8\xE3\x81\xB3\xE3\x81\xBE\xE3\x81\x99"
                              "\xE3\x80\x82\n";
    struct Case {
        int answer;
        std::vector<int> messages;
        std::vector<std::string> texts;  // source and translation of each sentence, UTF-8
        bool modified;
    };
    const Case cases[] = {
        {IDYES, {40002, 40003}, {"The cat sat.", "猫が座った。", "The dog ran.", ""}, true},
        {IDNO, {40002}, {"Open the \xE2\x80\x9C" "File\xE2\x80\x9D menu.", "「ファイル」メニューを開きます。",
                         "Choose Save\xE2\x80\xA6 and wait.", "保存を選びます。"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CveltoDoc* doc = open(write("kept.txt", "The cat sat. The dog ran.\n"));
        ASSERT_NE(doc, nullptr);
        CdataNBase* model = doc->GetModel();
        ASSERT_GE(model->SetText(1, 1, J("猫が座った。").c_str(), 1, 0), 0);
        doc->SetModifiedFlag(TRUE);
        CmsgApi::ClearRecorded();
        // The no-break space became a blank: the user is told first.
        CmsgApi::QueueAnswer(IDOK);
        CmsgApi::QueueAnswer(c.answer);
        EXPECT_EQ(doc->_Load(write("pairs.txt", pairs).c_str(), "out", 0), c.answer == IDYES ? 0 : 1);
        std::vector<int> messages;
        for (int number : shown())
            if (number == 40002 || number == 40003 || number == 40015)
                messages.push_back(number);
        EXPECT_EQ(messages, c.messages);
        std::vector<std::string> texts;
        for (int n = 1; n <= model->GetSentenceCount(); ++n) {
            const char* source = model->GetText(n, 0, 1);
            const char* translation = model->GetText(n, 1, 1);
            texts.push_back(platform::cp932ToUtf8(source ? source : ""));
            texts.push_back(platform::cp932ToUtf8(translation ? translation : ""));
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(bool(doc->IsModified()), c.modified);
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}

// The question about bytes that are not Shift-JIS names the file as the user
// can use it on Linux, and names the user's file when the path opened is the
// open command's copy of it.
TEST_F(Documents, TheBadBytesQuestionNamesTheUsersFileAsAPosixPath)
{
    std::string folder = m_folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    // A stray control byte makes the text no valid Shift-JIS, yet leaves it ASCII
    // to the detection, so the file is read as it is.
    const std::string bytes = "The shop opens at nine.\x01 It closes at ten.\n";
    struct Case {
        const char* what;
        const char* name;  // written in the test's folder, opened as the file dialog hands it on
        std::string user;  // the open command's note of the user's file
        std::string named;
    };
    const Case cases[] = {
        {"the file opened", "notes.txt", "", m_folder + "notes.txt"},
        {"a copy of the user's file", "quillon-copy.tmp", folder + "\x95\x5c\\guide.txt",
         m_folder + "\x95\x5c/guide.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.name, bytes);
        auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
        ASSERT_NE(doc, nullptr);
        param()->m_nCurFileKind = FILEKIND_TEXT;
        param()->m_nEightBitConv = 0;
        param()->m_strCurSourcePath = c.user.c_str();
        CmsgApi::ClearRecorded();
        CmsgApi::QueueAnswer(MSGRESULT_NO);
        doc->OnOpenDocument((folder + c.name).c_str());
        const auto& boxes = CmsgApi::Recorded();
        const auto asked =
            std::find_if(boxes.begin(), boxes.end(), [](const DmsgRecord& r) { return r.number == 40086; });
        ASSERT_NE(asked, boxes.end()) << ::testing::PrintToString(shown());
        const std::string text = asked->text.GetString();
        EXPECT_EQ(text.substr(0, c.named.size() + 1), c.named + "\n") << text;
        // The note holds for one open only.
        EXPECT_TRUE(param()->m_strCurSourcePath.IsEmpty());
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}

// An inserted file goes in after the sentence of the pane's caret.
TEST_F(Documents, InsertedTextGoesInAtTheCaretSentenceOfThePane)
{
    struct Case {
        const char* name;
        std::string bytes;
        int caret;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"after the caret", "One. Two. Three.\n", 1, {"One.", "New.", "Two.", "Three."}},
        {"after the last", "One. Two. Three.\n", 3, {"One.", "Two.", "Three.", "New."}},
    };
    const std::string inserted = write("new.txt", "New.\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CveltoDoc* doc = open(write("three.txt", c.bytes));
        ASSERT_NE(doc, nullptr);
        CveltoEdit* pane = doc->GetEdit();
        ASSERT_NE(pane, nullptr);
        pane->SetCaretPos(c.caret, 0, 0, 0, 1, 0);
        ASSERT_EQ(pane->GetCaretSentence(), c.caret);
        param()->m_nCurFileKind = FILEKIND_TEXT;
        ASSERT_TRUE(doc->InsertDocument(inserted.c_str()));
        CdataNBase* model = pane->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), int(c.expected.size()));
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            EXPECT_EQ(std::string(model->GetText(s, 0, 1)).substr(0, c.expected[s - 1].size()), c.expected[s - 1]) << s;
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}

TEST_F(Documents, SavedPairFileReopensWithEverySentenceTranslationLockAndBookmark)
{
    const std::string path = write("story.txt", "One ship came. Two ships left. Three stayed.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    CdataNBase* model = doc->GetModel();
    ASSERT_EQ(model->GetSentenceCount(), 3);
    const std::string tra[3] = {J("船が一隻来た。"), J("二隻が去った。"), J("三隻が残った。")};
    for (int s = 1; s <= 3; ++s)
        ASSERT_GE(model->SetText(s, 1, tra[s - 1].c_str(), 1, 0), 0);
    ASSERT_GE(model->SetLock(2, 1, 1, 0), 0);
    ASSERT_GE(model->SetBookmark(3, 1, 1, 0), 0);
    doc->SetModifiedFlag(TRUE);

    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::string(doc->GetTitle().GetString()), "story.edh");
    ASSERT_TRUE(exists(m_folder + "story.edh"));
    doc->OnCloseDocument();

    CveltoDoc* again = open(m_folder + "story.edh");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nOriginalFileType, 6);
    CdataNBase* back = again->GetModel();
    ASSERT_EQ(back->GetSentenceCount(), 3);
    const char* src[3] = {"One ship came.", "Two ships left.", "Three stayed."};
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(std::string(back->GetText(s, 0, 1)).substr(0, std::strlen(src[s - 1])), src[s - 1]);
        EXPECT_EQ(std::string(back->GetText(s, 1, 1)), tra[s - 1]);
        EXPECT_EQ(back->GetLockState(s, 1) != 0, s == 2) << s;
        EXPECT_EQ(back->IsBookmarked(s, 1), s == 3) << s;
    }
}

TEST_F(Documents, BackupIntervalZeroMakesNoBackup)
{
    param()->OverrideBackupIntervalForRun(0);
    const std::string path = write("quiet.txt", "Nothing here.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->GetBackupPath().IsEmpty());
    EXPECT_FALSE(exists(m_folder + "$quiet.edh"));
}

TEST_F(Documents, BackupProbeLeavesTheUsersDollarDollarFileAlone)
{
    write("$$mine.edh", "the user's own file");
    const std::string path = write("mine.txt", "A line.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(fileBytes(m_folder + "$$mine.edh"), "the user's own file");
    EXPECT_TRUE(exists(m_folder + "$mine.edh"));
    // No probe file stays behind.
    QStringList left = QDir(QString::fromStdString(m_folder)).entryList(QStringList{"*.probe"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty());
}

TEST_F(Documents, AFailedSaveKeepsTheDocumentModified)
{
    const std::string path = write("kept.txt", "Keep me.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    doc->CDocument::SetPathName((m_folder + "no-such-folder/kept.edh").c_str(), FALSE);
    CmsgApi::ClearRecorded();
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(shown().empty());  // the user is told the file was not written
}

TEST_F(Documents, ADamagedPairFileIsRefusedWithItsMessageAndNothingIsSavedOverIt)
{
    const std::string path = write("good.txt", "First one. Second one.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnFileSave());
    doc->OnCloseDocument();
    std::string whole = fileBytes(m_folder + "good.edh");
    ASSERT_GT(whole.size(), 100u);
    const std::string damaged = write("damaged.edh", whole.substr(0, whole.size() / 2));

    auto* target = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(target, nullptr);
    const CString untitled = target->GetPathName();
    CmsgApi::ClearRecorded();
    param()->m_nCurFileKind = 0;
    EXPECT_FALSE(target->OnOpenDocument(damaged.c_str()));
    EXPECT_FALSE(shown().empty());
    // The document did not take the damaged file's name: a save cannot reach it.
    EXPECT_EQ(std::string(target->GetPathName().GetString()), std::string(untitled.GetString()));
    target->SetModifiedFlag(TRUE);
    target->OnFileSave();
    EXPECT_EQ(fileBytes(damaged), whole.substr(0, whole.size() / 2));
}

TEST_F(Documents, SavingAsPlainTextIsRefusedButEitherSideIsWritten)
{
    const std::string path = write("sides.txt", "Left side.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->GetModel()->SetText(1, 1, J("左側。").c_str(), 1, 0), 0);
    struct Case {
        int kind;
        const char* name;
        BOOL saved;
    };
    for (const Case& c : {Case{2, "t.txt", FALSE}, Case{4, "org.txt", TRUE}, Case{5, "tra.txt", TRUE}}) {
        CmsgApi::ClearRecorded();
        param()->m_nCurFileKind = c.kind;
        EXPECT_EQ(doc->OnSaveDocument((m_folder + c.name).c_str()), c.saved) << c.name;
        EXPECT_EQ(exists(m_folder + c.name), bool(c.saved)) << c.name;
        if (!c.saved) {
            EXPECT_EQ(shown(), std::vector<int>{40221});
        }
    }
    EXPECT_NE(fileBytes(m_folder + "org.txt").find("Left side."), std::string::npos);
    EXPECT_NE(fileBytes(m_folder + "tra.txt").find(J("左側。")), std::string::npos);
}

// A pair-block file holds each side on one line: a sentence read with an
// inner line break is written as the pane shows it and opens again as the
// same one pair.
TEST_F(Documents, APairBlockFileKeepsASentenceWithAnInnerLineBreakOnePair)
{
    CveltoDoc* doc = open(write("wrapped.txt", "A pen is\non the “desk”.\n"));
    ASSERT_NE(doc, nullptr);
    CdataNBase* model = doc->GetModel();
    ASSERT_EQ(model->GetSentenceCount(), 1);
    ASSERT_NE(std::string(model->GetText(1, 0, 1)).find('\n'), std::string::npos) << "the fixture has no inner break";
    ASSERT_GE(model->SetText(1, 1, J("机の上にペンがある。").c_str(), 1, 0), 0);
    param()->m_nCurFileKind = FILEKIND_OUT;
    ASSERT_TRUE(doc->OnSaveDocument((m_folder + "pairs.txt").c_str()));
    doc->SetModifiedFlag(FALSE);

    auto* again = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(again, nullptr);
    param()->m_nCurFileKind = FILEKIND_OUT;
    ASSERT_TRUE(again->OnOpenDocument((m_folder + "pairs.txt").c_str()));
    CdataNBase* read = again->GetModel();
    ASSERT_EQ(read->GetSentenceCount(), 1);
    // English read from a pair text takes straight quotes.
    EXPECT_EQ(std::string(read->GetText(1, 0, 1)), "A pen is on the \"desk\".");
    EXPECT_EQ(std::string(read->GetText(1, 1, 1)), J("机の上にペンがある。"));
}

TEST_F(Documents, ClipboardLinesReachTheFileAndAFileReachesTheClipboardWhole)
{
    CveltoDoc* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    const HWND owner = doc->GetFirstView()->GetSafeHwnd();
    // Two carriage returns give an empty line; the last line has no end.
    const std::string clip = "First\r\rSecond\r\nThird";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, clip.size() + 1);
    std::memcpy(GlobalLock(block), clip.c_str(), clip.size() + 1);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
    EXPECT_FALSE(doc->IsEmptyClip());

    const std::string out = m_folder + "clip.txt";
    ASSERT_TRUE(doc->copyClipToFile(0, out.c_str()));
    std::string bytes = fileBytes(out);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    EXPECT_EQ(bytes, "First\n\nSecond\nThird\n");

    const std::string in = write("lines.txt", "one\ntwo\n");
    ASSERT_TRUE(doc->copyFileToClip(in.c_str()));
    ASSERT_TRUE(OpenClipboard(owner));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    std::string text = static_cast<const char*>(GlobalLock(data));
    // The desktop's clipboard may keep line ends as bare line feeds.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text, "one\ntwo\n");
    GlobalUnlock(data);
    CloseClipboard();
}

}  // namespace

namespace {

// The start's shell step, in the desktop's form: the user's data folder gets
// the entry that starts this program.
TEST_F(Documents, TheStartWritesTheDesktopEntryForThisProgram)
{
    const std::string entry =
        fileBytes(qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/applications/quillon.desktop");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_NE(entry.find(std::string("\nExec=\"") + self + "\" %F\n"), std::string::npos) << entry;
}

}  // namespace

TEST_F(Documents, AnHtmlFileOpensThroughTheCatalogAndSavesAsHtmlWithItsTagsBack)
{
    if (!QFile::exists("/usr/share/sgml/html/dtd/4.01/loose.dtd"))
        GTEST_SKIP() << "sgml-data is not installed";
    const std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>Title</title>"
        "</head>\n<body><p>The dog eats. The cat runs.\n<p>A <b>bold</b> end.</body></html>\n";
    CveltoDoc* doc = open(write("page.html", page));
    ASSERT_NE(doc, nullptr);
    CdataNBase* model = doc->GetModel();
    ASSERT_GT(model->GetRowCount(), 0);
    EXPECT_EQ(model->GetFlags(1, 0), 0x0009) << "the document starts with a markup row";
    int sentences = 0;
    for (int r = 1; r <= model->GetRowCount(); ++r)
        sentences += model->GetFlags(r, 0) != 0x0009;
    EXPECT_EQ(sentences, 4);

    // Saved as HTML, the translations stand where their sentences stood.
    for (int n = 1; n <= 4; ++n)
        ASSERT_GE(model->SetText(n, 1, ("T" + std::to_string(n)).c_str(), 1, 0), 0);
    param()->m_nCurFileKind = 3;
    ASSERT_TRUE(doc->OnSaveDocument((m_folder + "again.html").c_str()));
    const std::string saved = fileBytes(m_folder + "again.html");
    for (const char* piece : {"<html><head><title>T1</title></head>", "<body><p>T2 T3"})
        EXPECT_NE(saved.find(piece), std::string::npos) << saved;
    EXPECT_NE(saved.find("<p>T4</body></html>"), std::string::npos) << saved;
}

namespace {

// A run that stands until it is stopped: the pane translates while the window
// holds it.
class StandingRun : public CcmdTrsState {
public:
    explicit StandingRun(int* stops) : m_stops(stops) {}
    int DoStop(CcmdTrs*) override
    {
        ++*m_stops;
        return 1;
    }

private:
    int* m_stops;
};

std::vector<std::string> questionTexts()
{
    std::vector<std::string> out;
    for (const auto& r : CmsgApi::Recorded())
        out.push_back(r.text.GetString());
    return out;
}

// The save questions among the boxes shown since they were last cleared.
int saveQuestions()
{
    const std::string question = J(" への変更を保存しますか?");
    int count = 0;
    for (const auto& box : platform::recordedBoxes())
        count += box.text.find(question) != std::string::npos;
    return count;
}

CveltoChildFrame* frameOf(CveltoDoc* doc)
{
    return dynamic_cast<CveltoChildFrame*>(doc->GetFirstView()->GetParentFrame());
}

}  // namespace

TEST_F(Documents, ClosingAModifiedDocumentAsksWithItsNameAndFollowsTheAnswer)
{
    struct Case {
        int answer;
        bool closed;
        bool saved;
    };
    for (const Case& c : {Case{IDCANCEL, false, false}, Case{IDNO, true, false}, Case{IDYES, true, true}}) {
        const std::string stem = "answer" + std::to_string(c.answer);
        SCOPED_TRACE(stem);
        CveltoDoc* doc = open(write(stem + ".txt", "One ship. Two ships.\n"));
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(TRUE);
        const int before = m_app.CountDocuments(0);
        platform::clearRecordedBoxes();
        platform::queueAnswer(c.answer);
        frameOf(doc)->SendMessage(WM_CLOSE);
        const auto boxes = platform::recordedBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, stem + ".edh" + J(" への変更を保存しますか?"));
        EXPECT_EQ(boxes[0].type & 0x0F, UINT(MB_YESNOCANCEL));
        EXPECT_EQ(m_app.CountDocuments(0), c.closed ? before - 1 : before);
        EXPECT_EQ(exists(m_folder + stem + ".edh"), c.saved);
        if (!c.closed) {
            EXPECT_TRUE(doc->IsModified());
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
    }
    // An unmodified document closes without a question.
    CveltoDoc* doc = open(write("calm.txt", "Calm.\n"));
    ASSERT_NE(doc, nullptr);
    platform::clearRecordedBoxes();
    frameOf(doc)->SendMessage(WM_CLOSE);
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

TEST_F(Documents, TheCloseCommandOfTheMenuOrTabAsksAsTheWindowCloseDoes)
{
    CveltoDoc* doc = open(write("tab.txt", "Tab text.\n"));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    const int before = m_app.CountDocuments(0);
    platform::clearRecordedBoxes();
    platform::queueAnswer(IDCANCEL);
    frameOf(doc)->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(m_app.CountDocuments(0), before);
    platform::queueAnswer(IDNO);
    frameOf(doc)->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    EXPECT_EQ(saveQuestions(), 2);
    EXPECT_EQ(m_app.CountDocuments(0), before - 1);
}

TEST_F(Documents, ClosingWhileTheRunTranslatesAsksToStopAndNeverSaves)
{
    // The window keeps its own run state in multi-server mode.
    m_app.m_EngineAccess.SetMultiServer(TRUE);
    CveltoDoc* doc = open(write("running.txt", "A long text. Being translated.\n"));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    CveltoChildFrame* frame = frameOf(doc);
    int stops = 0;
    StandingRun run(&stops);
    frame->SetTrsState(&run);
    ASSERT_TRUE(doc->GetEdit()->IsTranslating());
    const int open = m_app.CountDocuments(0);
    const std::string question = J("翻訳実行中です。処理を中断しますか？");
    platform::clearRecordedBoxes();
    // The answer to the question, then what the run and the window did.
    struct Step {
        int answer;
        int stops;
    };
    for (const Step& step : {Step{IDNO, 0}, Step{IDYES, 1}}) {
        SCOPED_TRACE(step.answer);
        CmsgApi::ClearRecorded();
        CmsgApi::QueueAnswer(step.answer);
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(questionTexts(), std::vector<std::string>{question});
        EXPECT_EQ(stops, step.stops);
        EXPECT_EQ(m_app.CountDocuments(0), open);  // the window stays either way
    }
    // Neither close asked to save, nor saved anything.
    EXPECT_EQ(saveQuestions(), 0);
    EXPECT_FALSE(exists(m_folder + "running.edh"));

    // Once the run has ended the close asks to save.
    frame->ClearTrsState();
    platform::queueAnswer(IDNO);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(m_app.CountDocuments(0), open - 1);
    m_app.m_EngineAccess.SetMultiServer(FALSE);
}

TEST_F(Documents, SaveCommandWritesThePairFileAndIsOfferedOnlyForAModifiedIdleDocument)
{
    m_app.m_EngineAccess.SetMultiServer(TRUE);
    CveltoDoc* doc = open(write("menu.txt", "Menu text.\n"));
    ASSERT_NE(doc, nullptr);
    CveltoChildFrame* frame = frameOf(doc);
    auto offered = [&](UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
        return ui.enabled();
    };
    const bool usable = m_app.IsEngineUsable();
    EXPECT_FALSE(offered(ID_FILE_SAVE));
    EXPECT_EQ(offered(ID_FILE_SAVE_AS), usable);
    doc->SetModifiedFlag(TRUE);
    EXPECT_EQ(offered(ID_FILE_SAVE), usable);
    int stops = 0;
    StandingRun run(&stops);
    frame->SetTrsState(&run);
    EXPECT_FALSE(offered(ID_FILE_SAVE));
    EXPECT_FALSE(offered(ID_FILE_SAVE_AS));
    frame->ClearTrsState();
    m_app.m_EngineAccess.SetMultiServer(FALSE);

    // The command from the menu: the native pair file under the path name.
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(exists(m_folder + "menu.edh"));
    EXPECT_EQ(std::string(doc->GetTitle().GetString()), "menu.edh");
}

TEST_F(Documents, PropertiesHandTheFileDetailsToTheWindowsParameters)
{
    const std::string path = write("facts.txt", "First fact. Second fact. Third fact.\n");
    CveltoDoc* doc = open(path);
    ASSERT_NE(doc, nullptr);
    CveltoChildFrame* frame = frameOf(doc);
    CdataDocParam docParam(param(), nullptr, 0);
    param()->SetDocParam(frame, &docParam);
    frame->SendMessage(WM_COMMAND, ID_CMD_FILE_PROPERTIES, 0);
    param()->SetDocParam(frame, nullptr);
    const DdataDocFileDetail& detail = docParam.m_fileDetail;
    EXPECT_EQ(detail.m_wFileType, 2);
    EXPECT_EQ(std::string(detail.m_strOriginalFile.GetString()), path);
    EXPECT_EQ(std::string(detail.m_strTitle.GetString()), "facts.edh");
    EXPECT_EQ(detail.m_nSentenceCount, 3);
    EXPECT_EQ(detail.m_nRowCount, doc->GetModel()->GetRowCount());
}

namespace {

// A document that records the file commands it would run.
class FileCommandDoc : public CveltoDocEJ {
public:
    std::vector<std::pair<UINT, WORD>> commands;

protected:
    void RunFileCommand(UINT id, WORD param) override { commands.emplace_back(id, param); }
};

}  // namespace

TEST_F(Documents, ScriptLoadAndSaveWithoutANameRunTheFileDialogsWithTheTypesIndex)
{
    struct Case {
        bool load;
        const char* type;
        UINT id;
        WORD param;
    };
    const Case cases[] = {
        {true, "csv", ID_FILE_OPEN, 4},     {true, "PDF", ID_FILE_OPEN, 6},       {true, "other", ID_FILE_OPEN, 0},
        {false, "tra", ID_FILE_SAVE_AS, 4}, {false, "html", ID_FILE_SAVE_AS, 6}, {false, "trf", ID_FILE_SAVE_AS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FileCommandDoc doc;
        EXPECT_EQ(c.load ? doc._Load("", c.type, 0) : doc._Save("", c.type), 1);
        EXPECT_EQ(doc.commands, (std::vector<std::pair<UINT, WORD>>{{c.id, c.param}}));
    }
    // Save on a document without a name asks for one as a pair file, and
    // without a save the document stays modified.
    FileCommandDoc untitled;
    untitled.SetModifiedFlag(TRUE);
    EXPECT_FALSE(untitled.OnFileSave());
    EXPECT_EQ(untitled.commands, (std::vector<std::pair<UINT, WORD>>{{ID_FILE_SAVE_AS, 1}}));
    EXPECT_TRUE(untitled.IsModified());
}

namespace {

struct DictionaryCall {
    UINT id;
    std::string word;
    WORD showPane;
    CView* window;
    bool operator==(const DictionaryCall&) const = default;
};

// The dictionary commands the view would run.
class RecordingFactory : public CcmdFactory {
public:
    explicit RecordingFactory(std::vector<DictionaryCall>* calls) : m_calls(calls) {}
    void Execute(UINT nID, void* pArg) override
    {
        auto* arg = static_cast<DcmdTdicArg*>(pArg);
        m_calls->push_back({nID, arg->m_pszWord ? arg->m_pszWord : "", arg->m_wShowPane, arg->m_pSourceWnd});
    }

protected:
    CcmdBase* CreateCommand() override { return nullptr; }

private:
    std::vector<DictionaryCall>* m_calls;
};

}  // namespace

TEST_F(Documents, LookUpAndRegistrationRunTheDictionaryCommandsWithTheTrimmedWord)
{
    auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CveltoView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    std::vector<DictionaryCall> calls;
    view->m_pTdicFactory = std::make_unique<RecordingFactory>(&calls);
    doc->LookupWord("  cat \t");
    doc->LookupWord("   ");
    doc->RegisterWord(" dog ");
    doc->RegisterWord(" \t ");
    const std::vector<DictionaryCall> expected = {
        {36034, "cat", 1, view},
        {36034, "", 1, view},  // a look-up runs even for an empty word
        {36035, "dog", 0, view},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(Documents, OpenAndTranslateOpensTheClipboardTextAsAModifiedDocument)
{
    auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    const std::string clip = "The web page says hello. It says more.";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, clip.size() + 1);
    std::memcpy(GlobalLock(block), clip.c_str(), clip.size() + 1);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(doc->GetFirstView()->GetSafeHwnd()));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();

    const std::string path = m_folder + "selection.txt";
    doc->OpenAndTranslate(path.c_str());
    ASSERT_EQ(doc->GetModel()->GetSentenceCount(), 2);
    EXPECT_EQ(std::string(doc->GetModel()->GetText(1, 0, 1)).substr(0, 24), "The web page says hello.");
    EXPECT_EQ(std::string(doc->GetTitle().GetString()), "selection.edh");
    EXPECT_EQ(doc->m_nOriginalFileType, 2);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(Documents, SetStyleGivesTheWindowsParametersTheWebStyleOfItsDirection)
{
    auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    CveltoChildFrame* frame = frameOf(doc);
    CdataDocParam docParam(param(), nullptr, 0);
    docParam.SetStyleName("Mine");
    param()->SetDocParam(frame, &docParam);
    param()->SetWebStyle(0, "WebEJ");
    param()->SetWebStyle(1, "WebJE");
    // A document that is not one of the web-translation documents keeps its style.
    doc->SetStyle(FALSE);
    EXPECT_EQ(std::string(docParam.GetStyleName().GetString()), "Mine");
    EXPECT_EQ(std::string(param()->GetWebStyle(0).GetString()), "WebEJ");
    doc->SetStyle(TRUE);
    EXPECT_EQ(std::string(docParam.GetStyleName().GetString()), "WebEJ");
    param()->SetDocParam(frame, nullptr);
}

// Sentences as a user opening a UTF-8 manual sees them: in a JE window an
// English passage quoted in the Japanese text, wrapped at its line ends, is
// one sentence copied as it stands; in an EJ window a heading right after a
// list item is a sentence of its own.
TEST_F(Documents, OpenedManualsCutEnglishPassagesAndHeadingsAsWritten)
{
    struct Case {
        const char* name;
        int direction;
        std::string text;
        std::vector<std::string> sentences;  // UTF-8
        std::vector<bool> copied;            // the translation is the source as it stands
    };
    const Case cases[] = {
        {"ja-manual.txt", 1,
         "インストール方法を説明します。原文は次のとおりです。\n"
         "The installer copies the program files into the folder you\xC2\xA0" "choose\n"
         "and adds a shortcut to the desktop, so that you can start\n"
         "\xE2\x80\x9CQuillon\xE2\x80\x9D with one click.\n"
         "再起動してください。\n",
         {"インストール方法を説明します。", "原文は次のとおりです。",
          "The installer copies the program files into the folder you choose\n"
          "and adds a shortcut to the desktop, so that you can start\n"
          "\xE2\x80\x9CQuillon\xE2\x80\x9D with one click.",
          "再起動してください。"},
         {false, false, true, false}},
        // Dashes and ellipses come from Unicode as double-byte ― and …, which
        // an English passage holds as it holds curly quotes.
        {"ja-manual-dashes.txt", 1,
         "設定画面の説明です。英語版には次の注意があります。\n"
         "Before you change the folder\xC2\xA0settings \xE2\x80\x94 for example the\n"
         "work folder \xE2\x80\x94 close every document\xE2\x80\xA6 then choose\n"
         "\xE2\x80\xA6\xE2\x80\x9C" "Apply\xE2\x80\x9D and wait for the workbench to restart.\n"
         "保存を忘れないでください。\n",
         {"設定画面の説明です。", "英語版には次の注意があります。",
          "Before you change the folder settings \xE2\x80\x95 for example the\n"
          "work folder \xE2\x80\x95 close every document\xE2\x80\xA6 then choose\n"
          "\xE2\x80\xA6\xE2\x80\x9C" "Apply\xE2\x80\x9D and wait for the workbench to restart.",
          "保存を忘れないでください。"},
         {false, false, true, false}},
        {"en-manual.txt", 0,
         "The workbench keeps each document as pairs of sentences, one for the source and\n"
         "one for its translation, and the list below names the steps taken most often.\n"
         "- Lock a translation you trust before you go on with the rest of them\n"
         "Working with the pairs of a document\n"
         "- Unlock it again with \xE2\x80\x9C" "Ctrl+L\xE2\x80\x9D when the source sentence changes\n",
         {"The workbench keeps each document as pairs of sentences, one for the source and\n"
          "one for its translation, and the list below names the steps taken most often.",
          "-", "Lock a translation you trust before you go on with the rest of them",
          "Working with the pairs of a document", "-",
          "Unlock it again with \"Ctrl+L\" when the source sentence changes"},
         {false, true, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CveltoDoc* doc = open(write(c.name, c.text), c.direction);
        ASSERT_NE(doc, nullptr);
        CdataNBase* model = doc->GetModel();
        std::vector<std::string> sentences;
        std::vector<bool> copied;
        for (int n = 1; n <= model->GetSentenceCount(); ++n) {
            const std::string source = model->GetText(n, 0, 1);
            sentences.push_back(platform::cp932ToUtf8(source));
            copied.push_back(source == model->GetText(n, 1, 1));
        }
        EXPECT_EQ(sentences, c.sentences);
        EXPECT_EQ(copied, c.copied);
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}

// A script's save writes what it writes in the encoding and line ends of the
// text it read, as the window's Save As offers them: either side, the pair
// blocks and the CSV pairs of a UTF-8 text come out UTF-8, with LF or CR LF as
// the text had, and without a byte-order mark the text did not have. The
// window's Save As of the pair blocks keeps the line ends as well.
TEST_F(Documents, AScriptsSaveKeepsTheEncodingAndLineEndsOfTheTextRead)
{
    m_app.m_EngineAccess.SetMultiServer(TRUE);
    const std::string text = "Quillon\xC2\xA0Guide\n"
                             "\n"
                             "\xE2\x80\x9COpen\xE2\x80\x9D the sample in \xE6\x9D\xB1\xE4\xBA\xAC first. "
                             "Then press Save.\n";
    const char* translations[] = {"Quillon ガイド", "まず東京で「開く」を選びます。", "次に保存を押します。"};
    auto crlf = [](std::string s) {
        for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2)
            s.insert(at, 1, '\r');
        return s;
    };
    // The no-break space is a blank inside the document and the curly
    // quotes of English text are ASCII ones.
    const std::string first = "\"Open\" the sample in \xE6\x9D\xB1\xE4\xBA\xAC first.";
    struct Saved {
        const char* type;
        std::string expected;  // UTF-8 with LF
    };
    const Saved saves[] = {
        {"org", "Quillon Guide\n\n" + first + " Then press Save.\n"},
        {"tra", "Quillon ガイド\n\nまず東京で「開く」を選びます。次に保存を押します。\n"},
        {"out", "--/H\nQuillon Guide\nQuillon ガイド\n--/H\n" + first + "\nまず東京で「開く」を選びます。\n--/H\n"
                "Then press Save.\n次に保存を押します。\n"},
        {"csv", "\"Quillon Guide\",\"Quillon ガイド\",\"H\"\n\"\"\"Open\"\" the sample in \xE6\x9D\xB1\xE4\xBA\xAC "
                "first.\",\"まず東京で「開く」を選びます。\",\"H\"\n\"Then press Save.\",\"次に保存を押します。\",\"H\"\n"},
    };
    for (const bool withCrlf : {false, true}) {
        SCOPED_TRACE(withCrlf ? "crlf" : "lf");
        auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
        ASSERT_NE(doc, nullptr);
        param()->m_nEightBitConv = 1;
        const std::string name = withCrlf ? "guide-crlf.txt" : "guide-lf.txt";
        ASSERT_EQ(doc->_Load(write(name, withCrlf ? crlf(text) : text).c_str(), "text", 0), 1);
        CdataNBase* model = doc->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), 3);
        for (int n = 1; n <= 3; ++n)
            ASSERT_GE(model->SetText(n, 1, J(translations[n - 1]).c_str(), 1, 0), 0);
        for (const Saved& save : saves) {
            SCOPED_TRACE(save.type);
            const std::string path = m_folder + name + "." + save.type;
            ASSERT_EQ(doc->_Save(path.c_str(), save.type), 1);
            EXPECT_EQ(fileBytes(path), withCrlf ? crlf(save.expected) : save.expected);
        }
        // The window's Save As of the pair blocks, in the encoding it offers.
        platform::FileAnswer answer;
        answer.path = m_folder + name + ".window.out";
        answer.filterIndex = 2;
        platform::queueFileAnswer(answer);
        frameOf(doc)->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
        EXPECT_EQ(fileBytes(answer.path), withCrlf ? crlf(saves[2].expected) : saves[2].expected);
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
    m_app.m_EngineAccess.SetMultiServer(FALSE);
}

// A text read from UTF-8 saves either side through Save As in UTF-8 with the
// line ends it had, unless the user picks another encoding: one blank after
// a full stop stays one blank, two stay two, and a URL wrapped at a line end
// comes back wrapped, without a blank.
TEST_F(Documents, SaveAsWritesEitherSideInTheEncodingAndLineEndsOfTheTextRead)
{
    m_app.m_EngineAccess.SetMultiServer(TRUE);
    const std::string text =
        "Quillon Quick Start\n"
        "\n"
        "Download the archive from https://downloads.example.com/quillon/\n"
        "releases/latest/quillon-setup.tar.gz first. Unpack it in \xE6\x9D\xB1\xE4\xBA\xAC "
        "or anywhere else.  Then run the installer\xE2\x80\x99s script: it asks two questions.\n";
    const char* translations[] = {"クイックスタート", "アーカイブを取得します。", "東京などで展開します。",
                                  "インストーラのスクリプトを実行します：", "二つ質問します。"};
    // The source as English text holds it: the curly apostrophe is an ASCII one.
    std::string source = text;
    source.replace(source.find("\xE2\x80\x99"), 3, "'");
    const std::string translation =
        "クイックスタート\n\nアーカイブを取得します。東京などで展開します。インストーラのスクリプトを実行します："
        "二つ質問します。\n";
    auto crlf = [](std::string s) {
        for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2)
            s.insert(at, 1, '\r');
        return s;
    };
    struct Case {
        const char* name;
        bool crlf;
        int encodingChoice;  // -1: as the dialog offers it
        int codePage;
    };
    const Case cases[] = {{"lf", false, -1, 65001}, {"crlf", true, -1, 65001}, {"chosen", false, 1, 932}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CveltoDoc* doc = open(write(std::string(c.name) + ".txt", c.crlf ? crlf(text) : text));
        ASSERT_NE(doc, nullptr);
        CdataNBase* model = doc->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), 5);
        for (int s = 1; s <= 5; ++s)
            ASSERT_GE(model->SetText(s, 1, J(translations[s - 1]).c_str(), 1, 0), 0);
        struct Side {
            const char* suffix;
            int type;  // the save dialog's type: 5 source only, 4 translation only
            const std::string* expected;
        };
        for (const Side& side : {Side{"-org.txt", 5, &source}, Side{"-tra.txt", 4, &translation}}) {
            SCOPED_TRACE(side.suffix);
            platform::FileAnswer answer;
            answer.path = m_folder + c.name + side.suffix;
            answer.filterIndex = side.type;
            if (c.encodingChoice >= 0)
                answer.choices = {{IDC_FILE_ENCODING, c.encodingChoice}};
            platform::queueFileAnswer(answer);
            frameOf(doc)->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
            std::string expected = c.crlf ? crlf(*side.expected) : *side.expected;
            if (c.codePage == 932)
                expected = platform::utf8ToCp932(expected);
            EXPECT_EQ(fileBytes(answer.path), expected);
        }
        doc->OnCloseDocument();
    }
    m_app.m_EngineAccess.SetMultiServer(FALSE);
}

// English text picked as ASCII in the open dialog turns the 8-bit table on;
// a copy the open converts into Shift-JIS (a file the detection knows as JIS)
// is read without it, or its double-byte characters would meet a table made
// for single-byte Western text. The user's pick holds again once the open ends.
TEST_F(Documents, TextPickedAsAsciiKeepsItsJapaneseWhenTheOpenConvertsIt)
{
    const std::string tokyo = J("東京");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // Read by the document's own conversion: UTF-8 is not converted by the pick.
        {"picked-utf8.txt",
         "The guide says \xE2\x80\x9COpen the \xE6\x9D\xB1\xE4\xBA\xAC folder\xE2\x80\x9D first. "
         "Then press\xC2\xA0Save.\n"},
        // Converted by the open itself: the pick gives way to the JIS it finds.
        {"picked-jis.txt",
         "The guide says \x1B$B!H\x1B(BOpen the \x1B$BEl5~\x1B(B folder\x1B$B!I\x1B(B first. Then press Save.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* doc = dynamic_cast<CveltoDoc*>(m_app.CreateDocument(0, nullptr, TRUE));
        ASSERT_NE(doc, nullptr);
        param()->m_nEightBitConv = 0;
        platform::FileAnswer answer;
        answer.path = write(c.name, c.bytes);
        answer.filterIndex = 2;                        // text
        answer.choices = {{IDC_FILE_ENCODING, 0}};  // ASCII
        platform::queueFileAnswer(answer);
        frameOf(doc)->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
        CdataNBase* model = doc->GetModel();
        ASSERT_EQ(model->GetSentenceCount(), 2) << ::testing::PrintToString(shown());
        EXPECT_EQ(std::string(model->GetText(1, 0, 1)), "The guide says \"Open the " + tokyo + " folder\" first.");
        EXPECT_EQ(std::string(model->GetText(2, 0, 1)), "Then press Save.");
        EXPECT_EQ(param()->m_nEightBitConv, 1);
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
}
