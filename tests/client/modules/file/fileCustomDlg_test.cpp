// The open, insert and save-as dialog answered from the queue: the kind each
// file type stands for, the encoding and direction found in the chosen file,
// the save-as name's extension and the overwrite question.
#include "client/modules/file/fileCustomDlg.h"

#include "dataAppParam.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/literal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Shares one temporary folder, one set of application parameters, and the queues behind platform
// and CmsgApi. A test writes the file to be chosen, queues the answer, runs DoModal and then reads
// the dialog's getters. The queues outlive the fixture object, so they are emptied on both sides
// of a test; a leftover answer would otherwise be taken by the next dialog.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With interaction off, a message is recorded for the test to read and a question takes
        // its queued answer, so nothing waits for a user.
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        platform::clearFileDialogs();
        // The trailing slash lets paths be built by plain concatenation, as in folder + "pairs".
        folder = dir.path().toStdString() + "/";
        app.SetWorkDir(folder.c_str());
    }
    void TearDown() override { platform::clearFileDialogs(); }
    // Binary mode keeps "\r\n" byte for byte. The stream is a temporary, closed at the end of its
    // statement, so the contents are written out before a dialog reads the file.
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return folder + name;
    }

    // Removed with its contents when the fixture is destroyed. GoogleTest builds a new fixture for
    // each test, so no test finds another's files.
    QTemporaryDir dir;
    std::string folder;
    // Dialogs receive its address; as a fixture member it outlives the dialogs made in the test
    // bodies.
    CdataAppParam app;
};

// type goes into the queued answer and must come back from GetFileType; expectKind is what
// GetFileKind makes of it. The name becomes part of the test name, so it must be unique and hold
// only letters and digits.
struct TypeCase {
    const char* name;
    int command;
    int type;
    int expectKind;
};

// FileDialogs already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FileTypeKinds : public FileDialogs, public ::testing::WithParamInterface<TypeCase> {};

}  // namespace

TEST_P(FileTypeKinds, ChosenTypeGivesTheFileKind)
{
    const TypeCase c = GetParam();
    // The contents are the same plain text for each case. Type 4 on open still gives FILEKIND_CSV,
    // so there the type decides, while types 1 and 10 give FILEKIND_TEXT, taken from the file.
    const std::string path = write("plain.txt", "This is a sentence.\r\nAnd another one.\r\n");
    platform::queueFileAnswer(path, c.type);
    CfileCustomOpenDlg dlg(c.command, 0, TRUE, nullptr, nullptr, 0x1006, CdataAppParam::GetFileFilter(c.command, -1),
                           1, nullptr, &app);
    // An assertion, since the getters below mean something only after OK.
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(path, dlg.GetPathName().str());
    EXPECT_EQ(c.type, dlg.GetFileType());
    EXPECT_EQ(c.expectKind, dlg.GetFileKind());
}

// A type number has meaning only together with its command: 4 is CSV when opening but translation
// text when inserting, and "all files" is 10 for open and 6 for insert.
INSTANTIATE_TEST_SUITE_P(Types, FileTypeKinds,
                         ::testing::Values(TypeCase{"OpenInputFilesTakesTheFilesKind", FILEDLG_OPEN, 1, FILEKIND_TEXT},
                                           TypeCase{"OpenPairBlocks", FILEDLG_OPEN, 3, FILEKIND_OUT},
                                           TypeCase{"OpenCsv", FILEDLG_OPEN, 4, FILEKIND_CSV},
                                           TypeCase{"OpenPdf", FILEDLG_OPEN, 6, FILEKIND_PDF},
                                           TypeCase{"OpenAllFilesTakesTheFilesKind", FILEDLG_OPEN, 10, FILEKIND_TEXT},
                                           TypeCase{"InsertTranslationText", FILEDLG_INSERT, 4, FILEKIND_TRA},
                                           TypeCase{"InsertAllFilesTakesTheFilesKind", FILEDLG_INSERT, 6,
                                                    FILEKIND_TEXT}),
                         [](const auto& info) { return std::string(info.param.name); });

// SetUp left the queue empty and nothing is added, which stands for a user who cancels. The
// request is recorded all the same, so its title and filter can be checked.
TEST_F(FileDialogs, EmptyQueueCancelsAndChoosesNothing)
{
    CfileCustomOpenDlg dlg(FILEDLG_OPEN, -1, TRUE, nullptr, nullptr, 0x1006,
                           CdataAppParam::GetFileFilter(FILEDLG_OPEN, -1), 2, nullptr, &app);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
    ASSERT_EQ(1u, platform::recordedFileDialogs().size());
    EXPECT_EQ(J("開く"), platform::recordedFileDialogs()[0].title);
    // The 2 is the constructor argument that follows the filter string, handed on unchanged.
    EXPECT_EQ(2, platform::recordedFileDialogs()[0].filterIndex);
}

TEST_F(FileDialogs, OpenSelectsTheEncodingAndDirectionFoundInTheFile)
{
    // Written without J(), so the file holds UTF-8 bytes. The answer below names no encoding or
    // direction, so 65001 and 1 have to come from the contents.
    const std::string path = write("japanese.txt", "これは日本語の文です。\r\nもう一つの文です。\r\n");
    platform::queueFileAnswer(path, 2);
    CfileCustomOpenDlg dlg(FILEDLG_OPEN, -1, TRUE, nullptr, nullptr, 0x1006,
                           CdataAppParam::GetFileFilter(FILEDLG_OPEN, -1), 1, nullptr, &app);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(65001, dlg.GetCodePage());
    EXPECT_EQ(1, dlg.GetDirection());
    EXPECT_TRUE(dlg.NeedsConversion());
}

// The three rows vary one choice at a time: direction 0 with encoding entry 0 needs no conversion,
// and changing either the entry or the direction alone is enough to need one.
TEST_F(FileDialogs, EjInAsciiNeedsNoConversionAnyOtherChoiceDoes)
{
    const std::string path = write("english.txt", "Plain words.\r\n");
    struct Case {
        int direction, encodingIndex;
        bool needs;
    };
    for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, true}}) {
        // Each pair is a control's ID and the value it is set to, as if the user had changed that
        // control before pressing OK.
        platform::queueFileAnswer(platform::FileAnswer{
            path, 2, {{IDC_FILE_DIRECTION, c.direction}, {IDC_FILE_ENCODING, c.encodingIndex}}});
        CfileCustomOpenDlg dlg(FILEDLG_OPEN, 0, TRUE, nullptr, nullptr, 0x1006,
                               CdataAppParam::GetFileFilter(FILEDLG_OPEN, -1), 1, nullptr, &app);
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.direction, dlg.GetDirection());
        EXPECT_EQ(c.needs, dlg.NeedsConversion() != FALSE) << c.direction << " " << c.encodingIndex;
    }
}

// One DoModal uses up both file answers. "pairs" becomes pairs.csv, which exists, so the question
// is asked and answered No; the dialog then asks for a name again and gets "other", which becomes
// other.csv.
TEST_F(FileDialogs, SaveAsAddsTheTypesExtensionAndAsksBeforeOverwriting)
{
    write("pairs.csv", "old");
    // No sends the dialog back for another name. The second file answer is needed for that round,
    // because an empty queue counts as a cancel.
    CmsgApi::QueueAnswer(IDNO);
    platform::queueFileAnswer(folder + "pairs", 3);
    platform::queueFileAnswer(folder + "other", 3);
    CfileCustomOpenDlg dlg(FILEDLG_SAVE_AS, 0, FALSE, ".edh", "draft.edh", 6,
                           CdataAppParam::GetFileFilter(FILEDLG_SAVE_AS, 0), 1, nullptr, &app);
    ASSERT_EQ(IDOK, dlg.DoModal());
    // Type 3 decides the extension, not the ".edh" passed to the constructor.
    EXPECT_EQ(folder + "other.csv", dlg.GetPathName().str());
    EXPECT_EQ(FILEKIND_CSV, dlg.GetFileKind());
    EXPECT_EQ(932, dlg.GetCodePage());
    // A single question: other.csv does not exist, so the second name is accepted without one.
    ASSERT_EQ(1u, CmsgApi::Recorded().size());
    // Replaces the two bytes of "%s" with the path. The path already ends in .csv, so the
    // extension has to be added before the check for an existing file.
    EXPECT_EQ(J("%sは既に存在します。\n\r上書きしますか?").replace(0, 2, folder + "pairs.csv"),
              CmsgApi::Recorded()[0].text.str());
    // The proposed name follows the type the dialog opened with.
    EXPECT_EQ("draft.edh", platform::recordedFileDialogs()[0].fileName);
}

// The script combo lists "適用しない" and the offered scripts; the chosen
// one's path comes back with the offer's filter script, and a kind that
// cannot be converted takes no script at all.
TEST_F(FileDialogs, TheChosenScriptOfTheOfferComesBackWithTheFilterScript)
{
    const std::string path = write("notes “one”.txt", "Plain words.\r\n");
    DfileScriptOffer offer;
    // Each entry is a label and a path. Entry 0 of the combo is "適用しない", so combo index n means
    // scripts[n - 1]; index 2 gives "/s/open and translate.js".
    offer.scripts = {{J("整形").c_str(), "/s/shape.js"}, {J("訳して開く").c_str(), "/s/open and translate.js"}};
    offer.filterScript = "/s/filter.js";
    struct Case {
        const char* what;
        int command, type, script;
        const char* expectScript;
        const char* expectFilterScript;
    };
    // The filter script does not depend on the script choice: with index 0 it still comes back
    // while the script path is empty. For the pair file kinds both are empty, even though index 1
    // was chosen.
    const Case cases[] = {
        {"open, the second script", FILEDLG_OPEN, 2, 2, "/s/open and translate.js", "/s/filter.js"},
        {"open, no script", FILEDLG_OPEN, 2, 0, "", "/s/filter.js"},
        {"insert, the first script", FILEDLG_INSERT, 5, 1, "/s/shape.js", "/s/filter.js"},
        {"open as a pair file, which no script converts", FILEDLG_OPEN, 3, 1, "", ""},
        {"save as pair text, the first script", FILEDLG_SAVE_AS, 2, 1, "/s/shape.js", "/s/filter.js"},
        {"save as the pair file, which no script converts", FILEDLG_SAVE_AS, 1, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool save = c.command == FILEDLG_SAVE_AS;
        // The save cases use a name that was not written beforehand, so no overwrite question
        // needs an answer.
        platform::queueFileAnswer(
            platform::FileAnswer{save ? folder + "saved" : path, c.type, {{IDC_FILE_SCRIPT, c.script}}});
        CfileCustomOpenDlg dlg(c.command, 0, !save, nullptr, nullptr, 0x1006,
                               CdataAppParam::GetFileFilter(c.command, save ? 0 : -1), 1, nullptr, &app);
        // The offer must be in place before DoModal, which presents the choices.
        dlg.SetScriptOffer(offer);
        ASSERT_EQ(IDOK, dlg.DoModal());
        // "適用しない" plus two scripts. The count holds for the pair file cases too: their list is not
        // shortened, only their results are emptied.
        ASSERT_EQ(3, dlg.GetChoiceCount(IDC_FILE_SCRIPT));
        EXPECT_EQ(J("適用しない"), dlg.GetChoiceText(IDC_FILE_SCRIPT, 0).str());
        EXPECT_EQ(J("訳して開く"), dlg.GetChoiceText(IDC_FILE_SCRIPT, 2).str());
        EXPECT_EQ(c.expectScript, dlg.GetScriptPath().str());
        EXPECT_EQ(c.expectFilterScript, dlg.GetFilterScriptPath().str());
    }
}

// The extraction box is there only when extraction can run; it starts from
// the user's setting, its state is the setting for the next open, and a box
// left checked on a dialog that cannot extract asks for nothing.
TEST_F(FileDialogs, TheExtractionBoxIsTakenOnlyWhenExtractionCanRun)
{
    const std::string path = write("terms.txt", "The \"Service Provider\" reads.\r\n");
    struct Case {
        const char* what;
        BOOL available;
        int setting, ticked;  // ticked -1: left alone
        bool expectExtract;
        int expectSetting;
    };
    // In the last row the setting starts at 1 and the box is ticked, yet without extraction being
    // available the result is no extraction and the stored setting becomes 0.
    const Case cases[] = {
        {"left as the setting has it", TRUE, 1, -1, true, 1},
        {"ticked", TRUE, 0, 1, true, 1},
        {"unticked", TRUE, 1, 0, false, 0},
        {"unavailable", FALSE, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set before the dialog runs, because the box starts from it: the first row leaves
        // the box alone and gets its extraction from this value.
        app.m_nExtractDefword = c.setting;
        platform::FileAnswer answer{path, 2, {}};
        // Leaving the entry out keeps the box at its starting state, whereas an entry of 0 would
        // untick it; hence -1 as a separate value.
        if (c.ticked >= 0)
            answer.choices = {{IDC_FILE_EXTRACT, c.ticked}};
        platform::queueFileAnswer(answer);
        CfileCustomOpenDlg dlg(FILEDLG_OPEN, 0, TRUE, nullptr, nullptr, 0x1006,
                               CdataAppParam::GetFileFilter(FILEDLG_OPEN, -1), 1, nullptr, &app);
        dlg.SetExtractAvailable(c.available);
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.expectExtract, dlg.IsExtractDefword() != FALSE);
        // Read from app and not from the dialog, since OK writes the state back there.
        EXPECT_EQ(c.expectSetting, app.m_nExtractDefword);
    }
}
