// The tagged import of the text I/O object: catalogs and their tag tables.
#include "dataNModelFixture.h"
#include "sgmlTagTable.h"
#include "testFiles.h"

#include "platform/files.h"

#include <QTemporaryDir>

namespace {

class TaggedIoTest : public ModelTest {
protected:
    CdataNIo* io() { return model->GetIo(); }
    std::string path(const std::string& name) { return platform::fromOsPath(m_dir.path().toStdString() + "/" + name); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        writeRaw(path(name), bytes);
        return path(name);
    }
    short read(const std::string& catalog)
    {
        return io()->ReadCatalog(catalog.c_str(), translate, ignore, remove);
    }
    char translate[DATAN_IO_PATH_MAX] = "x", ignore[DATAN_IO_PATH_MAX] = "x", remove[DATAN_IO_PATH_MAX] = "x";
    QTemporaryDir m_dir;
};

TEST_F(TaggedIoTest, FirstOpenableLineOfEachKeywordWins)
{
    write("b.tbl", "<B></B>\n");
    write("c.tbl", "C\n");
    write("i.tbl", "SCRIPT SCRIPT\n");
    const std::string cat = write("t.cat",
                                  "comment line\nTRANSLATE missing.tbl\nTRANSLATE b.tbl\nTRANSLATE c.tbl\n"
                                  "IGNORE i.tbl\nREMOVE  c.tbl\ntranslate c.tbl\n");
    EXPECT_EQ(read(cat), 1);
    EXPECT_EQ(std::string(translate), path("b.tbl"));
    EXPECT_EQ(std::string(ignore), path("i.tbl"));
    EXPECT_STREQ(remove, "");  // the second blank begins the file name
    EXPECT_STREQ(io()->GetCatalogPath(), cat.c_str());
    ASSERT_TRUE(io()->GetTagTables() && io()->GetTagTables()->m_pTranslate);
    unsigned char endTag = 0;
    EXPECT_TRUE(io()->GetTagTables()->m_pTranslate->FindName("b", &endTag));
    EXPECT_EQ(endTag, 1);
    EXPECT_FALSE(io()->GetTagTables()->m_pTranslate->FindName("C", nullptr));
}

TEST_F(TaggedIoTest, ResultCodesOfTheCatalogReader)
{
    write("x.CAT", "IGNORE x.CAT\n");
    write("x.dtd", "<!ELEMENT X - - ANY>\n");
    EXPECT_EQ(read(path("x.CAT")), 1);
    EXPECT_EQ(read(path("x.dtd")), 0);
    EXPECT_EQ(read(""), -2000);
    EXPECT_EQ(read(path("none.cat")), -2000);
    EXPECT_EQ(io()->ReadCatalog(path("x.CAT").c_str(), nullptr, ignore, nullptr), -1);
}

TEST_F(TaggedIoTest, OverlongCatalogPathsAreDropped)
{
    write("b.tbl", "B B\n");
    // A path the buffers cannot hold names no file we may open: the later
    // line still supplies the table.
    const std::string cat = write("long.cat", "TRANSLATE " + std::string(32000, 'a') + "\nTRANSLATE b.tbl\n");
    EXPECT_EQ(read(cat), 1);
    EXPECT_EQ(std::string(translate), path("b.tbl"));
}

TEST_F(TaggedIoTest, ShippedHtmlCatalogNamesItsTablesAndTheTransitionalDtd)
{
    const std::string cat = platform::fromOsPath(QUILLON_SOURCE_DIR "/data/common/DTD/html.cat");
    EXPECT_EQ(read(cat), 1);
    const CSpTagTables* tables = io()->GetTagTables();
    ASSERT_TRUE(tables && tables->m_pTranslate && tables->m_pIgnore);
    EXPECT_TRUE(tables->m_pTranslate->FindName("strong", nullptr));
    EXPECT_TRUE(tables->m_pIgnore->FindName("script", nullptr));
    EXPECT_NE(std::string(remove).find("html_remove.tbl"), std::string::npos);
    EXPECT_NE(rawBytes(cat).find("DTD /usr/share/sgml/html/dtd/4.01/loose.dtd"), std::string::npos);
}

}  // namespace
