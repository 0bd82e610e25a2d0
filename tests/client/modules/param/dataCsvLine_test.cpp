// CSV record reader: fields, quotes, blanks, malformed records and open quotes.
#include "dataCsvLine.h"
#include "encodeFixture.h"

#include <cstdio>
#include <vector>

namespace {

// Writes raw bytes to a real file and lets one CdataCsvLine object parse them, so the tests see
// the same stream behaviour as the program. Each Read gets the stream and a start offset, and
// leaves the fields in m_arrFields, the offset for the next call in m_nPos, and in m_bEnd whether
// the record was complete. The tests cover single records, a run of records with a malformed one
// between them, and a quoted field still open when the stream ends.
class CsvLineRead : public EncodeFiles {
protected:
    // Binary mode keeps carriage returns and byte offsets exactly as written. The caller closes
    // the stream.
    FILE* open(const std::string& bytes) { return std::fopen(os(write("in.csv", bytes)).c_str(), "rb"); }
};

TEST_F(CsvLineRead, RecordsOfATable)
{
    const struct {
        const char* what;
        std::string input;
        bool ok;
        std::vector<std::string> fields;
    } cases[] = {
        {"plain", "a,b\n", true, {"a", "b"}},
        {"crlf", "a,b\r\n", true, {"a", "b"}},
        {"blanks around fields", "  a b  ,\tc \r\n", true, {"a b", "c"}},
        {"empty fields", ",,\n", true, {"", "", ""}},
        {"quoted with comma and line feed", "\"x,y\nz\",w\n", true, {"x,y\nz", "w"}},
        {"doubled quote", "\"say \"\"hi\"\"\",b\n", true, {"say \"hi\"", "b"}},
        {"blank after closing quote", "\"a\"  ,b\n", true, {"a", "b"}},
        {"blank lines skipped", "\n\r\n\na\n", true, {"a"}},
        {"no line feed at the end", "a,b", true, {"a", "b"}},
        {"double-byte text", J("表,能\n"), true, {J("表"), J("能")}},
        {"quote inside unquoted field", "ab\"c,d\n", false, {}},
        {"text after closing quote", "\"a\"b,c\n", false, {}},
    };
    for (const auto& c : cases) {
        FILE* fp = open(c.input);
        ASSERT_NE(fp, nullptr);
        CdataCsvLine line;
        EXPECT_EQ(line.Read(fp, 0) != FALSE, c.ok) << c.what;
        // A refused record has no field list to compare, so the empty list in those rows of the
        // table is not checked.
        if (c.ok) {
            ASSERT_EQ(line.m_arrFields.size(), c.fields.size()) << c.what;
            for (size_t i = 0; i < c.fields.size(); ++i)
                EXPECT_EQ(line.m_arrFields[i].str(), c.fields[i]) << c.what << " field " << i;
            EXPECT_TRUE(line.m_bEnd) << c.what;
        }
        std::fclose(fp);
    }
}

TEST_F(CsvLineRead, ReadsRecordAfterRecordFromThePosition)
{
    // The second record's first field is quoted: c, a doubled quote, then the closing quote, which
    // gives c followed by one quote.
    FILE* fp = open("a,b\r\n\"c\"\"\",d\r\nbad\"x\r\ne,f\r\n");
    CdataCsvLine line;
    ASSERT_TRUE(line.Read(fp, 0));
    EXPECT_EQ(line.m_arrFields.size(), 2u);
    ASSERT_TRUE(line.Read(fp, line.m_nPos));
    ASSERT_EQ(line.m_arrFields.size(), 2u);
    EXPECT_EQ(line.m_arrFields[0].str(), "c\"");
    // A refusal must still move m_nPos on, or the next call would meet the same bad line again.
    EXPECT_FALSE(line.Read(fp, line.m_nPos));  // the malformed line is passed over
    ASSERT_TRUE(line.Read(fp, line.m_nPos));
    ASSERT_EQ(line.m_arrFields.size(), 2u);
    EXPECT_EQ(line.m_arrFields[0].str(), "e");
    std::fclose(fp);
}

TEST_F(CsvLineRead, OpenQuotedFieldAtTheEndContinuesOnTheNextCall)
{
    std::string path = write("in.csv", "a,\"first part");
    FILE* fp = std::fopen(os(path).c_str(), "rb");
    CdataCsvLine line;
    ASSERT_TRUE(line.Read(fp, 0));
    // Success with m_bEnd unset means that the fields so far are usable but the last one may still
    // grow.
    EXPECT_FALSE(line.m_bEnd);
    ASSERT_EQ(line.m_arrFields.size(), 2u);
    EXPECT_EQ(line.m_arrFields[1].str(), "first part");
    long pos = line.m_nPos;
    std::fclose(fp);

    // More of the stream arrives: the field goes on as a quoted field.
    std::ofstream(os(path), std::ios::app | std::ios::binary) << ", rest\",z\n";
    fp = std::fopen(os(path).c_str(), "rb");
    // The comma in the added bytes still belongs to the open field. Only the closing quote ends
    // it, so z becomes the third field.
    ASSERT_TRUE(line.Read(fp, pos));
    EXPECT_TRUE(line.m_bEnd);
    ASSERT_EQ(line.m_arrFields.size(), 3u);
    EXPECT_EQ(line.m_arrFields[1].str(), "first part, rest");
    EXPECT_EQ(line.m_arrFields[2].str(), "z");
    std::fclose(fp);
}

}  // namespace
