// Abbreviation tables: file reading, exact lookups, loading once per process.
#include "abbrevTable.h"
#include "segTestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

// The bytes go out in binary mode, so "\r\n" and "\n" reach the file exactly as given. The stream
// is a temporary that closes at the end of its statement, so the file is complete before its path
// is returned.
std::string writeFile(const QTemporaryDir& dir, const char* name, const std::string& bytes)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST(AbbrevTable, ReadsOneEntryPerLineSkippingCommentsAndEmptyLines)
{
    QTemporaryDir dir;
    // Four entries remain: "Mr.", "Fig.", "Dr." and "vs. ". The two lines starting with # and the
    // two empty ones, one of them a bare "\r\n", add nothing to the count.
    const std::string path = writeFile(dir, "t.tbl", "# comment\r\nMr.\r\n\r\nFig.\nDr.\n\nvs. \n#Not.\n");
    CAbbrevTable table;
    EXPECT_EQ(table.Load(path.c_str()), 4);
    for (const char* hit : {"Mr.", "Fig.", "Dr.", "vs. "})
        EXPECT_TRUE(table.FindText(hit, static_cast<int>(std::strlen(hit)))) << hit;
    // Byte-exact and case-sensitive: the trailing blank is part of "vs. ".
    for (const char* miss : {"mr.", "MR.", "vs.", "#Not.", "Mr", "# comment"})
        EXPECT_FALSE(table.FindText(miss, static_cast<int>(std::strlen(miss)))) << miss;
}

TEST(AbbrevTable, ALineOfMoreThan255BytesIsReadInPieces)
{
    QTemporaryDir dir;
    const std::string longLine(300, 'a');
    const std::string path = writeFile(dir, "long.tbl", longLine + "\nEnd.\n");
    CAbbrevTable table;
    // The 300 bytes become entries of 255 and 45 bytes, and "End." makes the third.
    EXPECT_EQ(table.Load(path.c_str()), 3);
    EXPECT_TRUE(table.FindText(longLine.data(), 255));
    // The line is all the same letter, so its first 45 bytes equal the 45-byte remainder.
    EXPECT_TRUE(table.FindText(longLine.data(), 45));
    EXPECT_TRUE(table.FindText("End.", 4));
}

TEST(AbbrevTable, AFileThatCannotBeOpenedYieldsNoItems)
{
    CAbbrevTable table;
    EXPECT_EQ(table.Load("/nonexistent/dir/none.tbl"), 0);
    EXPECT_EQ(table.Load(nullptr), 0);
    EXPECT_EQ(table.count, 0);
}

TEST(AbbrevMgr, BothTablesAreConsultedAndOtherTableNumbersFindNothing)
{
    QTemporaryDir dir;
    const std::string nonEnd = writeFile(dir, "n.tbl", "Mr.\n");
    const std::string gen = writeFile(dir, "g.tbl", "etc.\n");
    CAbbrevMgr mgr;
    mgr.Load(nonEnd.c_str(), gen.c_str());
    EXPECT_TRUE(isNonEndAbbrev("Mr."));
    EXPECT_FALSE(isGenAbbrev("Mr."));
    EXPECT_TRUE(isGenAbbrev("etc."));
    // The word is loaded, so the miss comes from the table number alone.
    EXPECT_FALSE(findAbbrev("etc.", 2));
    EXPECT_FALSE(findAbbrev(nullptr, 0));
}

TEST(AbbrevMgr, AMissingFileIsNotTriedAgainInTheSameProcess)
{
    QTemporaryDir dir;
    const std::string later = dir.path().toStdString() + "/later.tbl";
    CAbbrevMgr first;
    first.Load(later.c_str(), nullptr);
    writeFile(dir, "later.tbl", "Mr.\n");
    // The file exists by now, but the first attempt on this table already counted. The test needs
    // a process in which neither table was loaded before.
    CSegmentMgr_E second(later.c_str(), nullptr);
    EXPECT_FALSE(isNonEndAbbrev("Mr."));
    // The general table was never given a path, so it can still be loaded.
    const std::string gen = writeFile(dir, "g.tbl", "Mr.\n");
    CSegmentMgr_E third(later.c_str(), gen.c_str());
    EXPECT_TRUE(isGenAbbrev("Mr."));
}

TEST(AbbrevMgr, ShippedTablesHoldTitlesMonthsUnitsLatinFormsAndInitials)
{
    CAbbrevMgr mgr;
    mgr.Load(shippedTable("non_end_abbrev.tbl").c_str(), shippedTable("gen_abbrev.tbl").c_str());
    for (const char* w : {"Mr.", "Mrs.", "Dr.", "Prof.", "St.", "No.", "Fig.", "e.g.", "i.e.", "vs."})
        EXPECT_TRUE(isNonEndAbbrev(w)) << w;
    for (const char* w : {"Jan.", "Sept.", "Dec.", "etc.", "Inc.", "km.", "lbs.", "a.m.", "U.S.", "J.", "Ph.D."})
        EXPECT_TRUE(isGenAbbrev(w)) << w;
    // "J." is listed as an initial but "I." is not, and "May." is missing among the months: both
    // are also ordinary words that can close a sentence.
    EXPECT_FALSE(isGenAbbrev("I."));
    EXPECT_FALSE(isGenAbbrev("May."));
}
