// The file dialog without a user: answers taken in order, a name the dialog
// refuses passes to the next answer, the overwrite question, the choices.
#include "platform/filedialog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Refuses every name but the one it was told to take.
class PickyDialog : public CFileDialog {
public:
    // The first filter is "Text (*.txt)" and the second "All (*.*)", so an answer that asks for
    // filter 2 changes the type. Choice 7 gets three items, and the tests pick among them by
    // index.
    PickyDialog(BOOL open, DWORD flags, std::string wanted)
        : CFileDialog(open, nullptr, nullptr, flags, "Text (*.txt)|*.txt|All (*.*)|*.*||"), wanted(std::move(wanted))
    {
        AddChoice(7, "Kind", FALSE);
        SetChoiceItems(7, {"one", "two", "three"});
        AddChoice(8, "Again", TRUE);
    }
    std::string wanted;
    int refused = 0;
    int typeChanges = 0;

protected:
    BOOL OnFileNameOK() override
    {
        // A nonzero return refuses the name and keeps the dialog going, so the comparison serves
        // as both the result and the 0 or 1 added to the count.
        const bool refuse = GetPathName().str() != wanted;
        refused += refuse;
        return refuse;
    }
    void OnTypeChange() override { ++typeChanges; }
};

class FileDialogQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer queue and the recorded boxes outlive a single test, so both start empty here.
        // Interactive mode is off because no user is there to answer.
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        platform::clearFileDialogs();
    }
    void TearDown() override { platform::clearFileDialogs(); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(FileDialogQueue, RefusedNameTakesTheNextAnswerAndItsChoices)
{
    // "/tmp/a.txt" is refused but has already moved the filter to 2. The second answer is taken,
    // and its filter 0 leaves that index alone.
    PickyDialog dlg(TRUE, OFN_FILEMUSTEXIST, "/tmp/b.txt");
    platform::queueFileAnswer("/tmp/a.txt", 2);
    platform::queueFileAnswer(platform::FileAnswer{"/tmp/b.txt", 0, {{7, 2}, {8, 1}}});
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("/tmp/b.txt", dlg.GetPathName().str());
    EXPECT_EQ("b.txt", dlg.GetFileName().str());
    EXPECT_EQ("txt", dlg.GetFileExt().str());
    EXPECT_EQ("/tmp/", dlg.GetFolderPath().str());
    EXPECT_EQ(1, dlg.refused);
    EXPECT_EQ(2u, dlg.m_ofn.nFilterIndex);  // kept from the first answer
    EXPECT_EQ(2, dlg.typeChanges);          // once when shown, once for the new type
    EXPECT_EQ(2, dlg.GetChoice(7));
    EXPECT_EQ(1, dlg.GetChoice(8));
}

TEST_F(FileDialogQueue, RefusedNameWithoutFurtherAnswersCancels)
{
    PickyDialog dlg(TRUE, 0, "/tmp/never.txt");
    platform::queueFileAnswer("/tmp/a.txt");
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

TEST_F(FileDialogQueue, SaveOverAnExistingFileAsksWhenTheFlagSaysSo)
{
    const std::string existing = dir.path().toStdString() + "/old.txt";
    std::ofstream(existing) << "old";
    for (DWORD flags : {DWORD(OFN_OVERWRITEPROMPT), DWORD(0)}) {
        SCOPED_TRACE(flags);
        platform::clearRecordedBoxes();
        platform::queueAnswer(IDNO);
        platform::queueFileAnswer(existing);
        // The dialog wants exactly this name, so OnFileNameOK never refuses it and only the
        // overwrite question can turn the result into IDCANCEL.
        PickyDialog dlg(FALSE, flags, existing);
        EXPECT_EQ(flags ? IDCANCEL : IDOK, dlg.DoModal());
        EXPECT_EQ(flags ? 1u : 0u, platform::recordedBoxes().size());
    }
}
