// The dictionary properties: what the record takes from a dictionary and its
// file, and which pages the sheet shows.
#include "optDictPropSheet.h"

#include "optRecords.h"
#include "platform/literal.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// Each row fills a fresh record from one set of parameters. The folder and the files are made
// first, because the record looks at the disk to decide whether it has file fields at all.
TEST(DictProperties, TheRecordTakesTheFileOnlyWhenItExistsAndIsAFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString() + "/";
    // Ten bytes give the size "10 バイト". The unnamed stream closes at the end of the statement, so
    // the bytes are on disk before the size is read.
    std::ofstream(dir + "会社.udc") << "0123456789";
    ASSERT_TRUE(QDir(tmp.path()).mkdir("folder.udc"));
    std::ofstream(dir + "basic.udc") << "x";
    const struct {
        const char* what;
        int kind;
        const char* file;  // below the folder, without extension
        BOOL used;
        const char* kindName;
        const char* fileName;  // empty: no file fields at all
        const char* size;
    } cases[] = {
        {"user dictionary with its file", OPTDICT_USER_READ, "会社", TRUE, "ユーザー(読込)", "会社.udc", "10 バイト"},
        {"file missing", OPTDICT_USER_WRITE, "gone", FALSE, "ユーザー(書込)", "", ""},
        {"a folder of that name", OPTDICT_USER_READ, "folder", FALSE, "ユーザー(読込)", "", ""},
        {"the basic dictionary never shows a file", OPTDICT_BASIC, "basic", TRUE, "基本語", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoptDictParam p;
        p.m_nKind = c.kind;
        p.m_strName = J("“旅行”辞書").c_str();
        // The path carries no extension. OptFillDictPropData gets ".udc" separately, so "会社" is
        // looked up as "会社.udc".
        p.m_strPath = J((dir + c.file).c_str()).c_str();
        // The colour text runs red, green, blue in two hex digits each: 10 is 0A, 20 is 14, then
        // AB.
        p.m_crColor = RGB(10, 20, 0xAB);
        CoptDictPropData data;
        OptFillDictPropData(p, c.used, 1, ".udc", &data);
        EXPECT_EQ(std::string(data.m_strName.GetString()), J("“旅行”辞書"));
        EXPECT_EQ(std::string(data.m_strKindName.GetString()), J(c.kindName));
        EXPECT_EQ(std::string(data.m_strColorText.GetString()), "(0A14AB)");
        EXPECT_EQ(std::string(data.m_strUseState.GetString()), J(c.used ? "使用中" : "未使用"));
        EXPECT_EQ(data.m_nDirection, 1);
        EXPECT_EQ(std::string(data.m_strFileName.GetString()), J(c.fileName));
        EXPECT_EQ(std::string(data.m_strSize.GetString()), J(c.size));
        // A row without a file name must have no dates either, so a file left out leaves no
        // half-filled fields.
        EXPECT_EQ(data.m_strCreated.IsEmpty(), !*c.fileName);
        EXPECT_EQ(data.m_strUpdated.IsEmpty(), !*c.fileName);
        if (*c.fileName) {
            EXPECT_EQ(std::string(data.m_strFolder.GetString()), J(dir.c_str()));
        }
    }
}

TEST(DictProperties, TheSheetHasTheDetailsPageOnlyWithDetails)
{
    CoptDictPropSheet none(J("辞書のプロパティ").c_str());
    EXPECT_EQ(none.SetupPages(), 0);
    EXPECT_EQ(none.GetPageCount(), 0);
    for (BOOL details : {FALSE, TRUE}) {
        CoptDictPropData data;
        data.m_bHasDetails = details;
        CoptDictPropSheet sheet(J("辞書のプロパティ").c_str());
        // The data is declared before the sheet and so outlives it, which keeps this pointer valid
        // while the pages are built.
        sheet.SetData(&data);
        // The result is 1 with one page and with two. It tells that pages were made, not how many.
        EXPECT_EQ(sheet.SetupPages(), 1);
        EXPECT_EQ(sheet.GetPageCount(), details ? 2 : 1);
    }
}

}  // namespace
