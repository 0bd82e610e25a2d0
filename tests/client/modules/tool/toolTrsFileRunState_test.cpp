// The batch file translation's run state: the output path of each file, the
// end command of the direction, and what a reset leaves.
#include "toolTrsFileRunState.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the naming of output files, the walk through the input files and the reset of a run.
// Start loads the files and settings, GetOutputPath derives a name from the current file, and
// TakeOutputPath also keeps names apart within the run. NextFile moves on to the next input. The
// direction is given to the constructor and outlives both Start and Reset.
TEST(TrsFileRunState, OutputPathBesideTheInputOrInTheFolder)
{
    // Only the last extension is replaced, so "report.final.txt" keeps "report.final". Types 2 and
    // 3 add both languages, as in "_ej", while type 4 adds the target alone, "_j" or "_e".
    struct Case { int direction; int type; int current; const char* folder; const char* expected; } cases[] = {
        {0, 2, -1, "", "/in/report.final_ej.txt"},
        {1, 3, -1, "", "/in/report.final_je.csv"},
        {0, 4, -1, "/out", "/out/report.final_j.txt"},
        {1, 4, -1, "/out", "/out/report.final_e.txt"},
        // Type 4 of an HTML input is written as HTML.
        {0, 4, 6, "/out", "/out/report.final_j.html"},
    };
    for (const Case& c : cases) {
        CtoolTrsFileRunState state(c.direction);
        state.Start({"/in/report.final.txt"}, 0, 1, c.type, c.folder, "", 0, {});
        // Set after Start, so that the case's value is the one GetOutputPath sees.
        state.m_nCurOutputType = c.current;
        EXPECT_EQ(std::string(state.GetOutputPath()), c.expected) << c.type << " " << c.folder;
    }
}

TEST(TrsFileRunState, SameNamedInputsGetUniqueOutputsInOneFolder)
{
    CtoolTrsFileRunState state(0);
    state.Start({"/a/notes.txt", "/b/notes.txt", "/c/notes.txt"}, 0, 3, 2, "/out", "", 0, {});
    // Starts as TRUE so that the first check proves the call wrote FALSE.
    BOOL renamed = TRUE;
    EXPECT_EQ(std::string(state.TakeOutputPath(&renamed)), "/out/notes_ej.txt");
    EXPECT_FALSE(renamed);
    ASSERT_TRUE(state.NextFile());
    EXPECT_EQ(std::string(state.TakeOutputPath(&renamed)), "/out/notes_ej(2).txt");
    EXPECT_TRUE(renamed);
    ASSERT_TRUE(state.NextFile());
    EXPECT_EQ(std::string(state.TakeOutputPath(&renamed)), "/out/notes_ej(3).txt");
    EXPECT_FALSE(state.NextFile());
    // The failed NextFile leaves no current file, and asking for one then throws.
    EXPECT_THROW(state.GetCurrentFile(), std::invalid_argument);
}

TEST(TrsFileRunState, ResetClearsTheRunAndKeepsTheDirection)
{
    CtoolTrsFileRunState state(1);
    EXPECT_EQ(state.m_nEndCommand, TRS_FILE_DONE_JE);
    state.Start({"/a.txt"}, 932, 1, 1, "/out", "/prev.trf", 1, {"f", "", "", "", "", ""});
    EXPECT_EQ(state.m_bRunning, 1);
    EXPECT_EQ(std::string(state.GetOriginalDocument()), "/prev.trf");
    state.Reset();
    EXPECT_EQ(state.m_bRunning, 0);
    EXPECT_EQ(state.m_nCount, 0);
    EXPECT_EQ(state.m_nOutputType, -1);
    EXPECT_EQ(state.m_nCurOutputType, -1);
    EXPECT_TRUE(state.GetOriginalDocument().IsEmpty());
    // Reset leaves six empty filters, not an empty vector.
    EXPECT_EQ(state.m_arrFilters, std::vector<CString>(6));
    EXPECT_EQ(state.m_nEndCommand, TRS_FILE_DONE_JE);
}

}  // namespace
