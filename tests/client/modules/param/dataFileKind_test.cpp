// File kinds by name and content, direction guess, import preparation,
// names, filters and the confirmations of the open dialog.
#include "dataFileKind.h"
#include "encodeFixture.h"
#include "libs/mrmsg/msgApi.h"
#include "pdfFixture.h"

#include <QDir>

#include <iconv.h>

#include <cstdio>
#include <set>
#include <vector>

namespace {

// Encodes a UTF-8 literal into the encoding named by to, so the fixture bytes come from iconv and
// not from the code under test.
std::string conv(const char* to, const std::string& utf8)
{
    iconv_t cd = iconv_open(to, "UTF-8");
    // Four bytes per input byte is ample: UTF-16 at most doubles the ASCII part, and the extra 16
    // hold the escape sequences ISO-2022-JP adds around short texts.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* ip = const_cast<char*>(utf8.data());
    size_t il = utf8.size();
    char* op = out.data();
    size_t ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    // A call without input makes iconv write whatever returns the output to its initial shift
    // state. ISO-2022-JP text that ends inside kanji needs this closing escape; for encodings
    // without shift states nothing is added.
    iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    // iconv counts ol down as it writes, so ol is now the unused rest of the buffer. Without the
    // cut the fixture files would end in NUL bytes.
    out.resize(out.size() - ol);
    return out;
}

// Gives each test its own CdataFileKind with a work folder below the test's folder. Source files
// are written beside that folder, so whatever workFiles() lists was put there by the code under
// test or by a test that names "work\\" itself.
class FileKinds : public EncodeFiles {
protected:
    void SetUp() override
    {
        m_kinds.SetWorkDir(dir() + "work\\");
        ASSERT_TRUE(CdataFileKind::CreateDirIfMissing((dir() + "work\\").c_str()));
        // The record belongs to the class and not to an object, so messages of an earlier test
        // would otherwise be counted by the size checks here.
        CmsgApi::ClearRecorded();
    }
    // Lists plain files only; a subfolder in the work folder does not show up in the result.
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> names;
        QDir d(QString::fromStdString(os(dir() + "work\\")));
        for (const QString& n : d.entryList(QDir::Files))
            names.push_back(n.toStdString());
        return names;
    }
    CdataFileKind m_kinds;
};

// The fixture table: each small file gives its kind, sub-kind, code page and direction.
TEST_F(FileKinds, FixtureFilesGiveKindDirectionAndCodePage)
{
    const std::string ja = "これは日本語の文章です。\r\n今日は良い天気です。\r\n";
    // Direction 0 is English first and 1 Japanese first: pairs.txt opens with "This is a pen." and
    // gives 0, blocks.out opens with the Japanese line and gives 1. The sub-kind tells what a kind
    // 2 file really holds: 13 for comma pairs, 1 for "--/" blocks, 2 for plain text.
    const struct {
        const char* name;
        std::string bytes;
        int kind, subKind, codePage, direction;
    } cases[] = {
        {"utf8bom.txt", "\xEF\xBB\xBF" + ja, 2, 2, 65001, 1},
        {"utf8.txt", ja, 2, 2, 65001, 1},
        {"utf16le.txt", "\xFF\xFE" + conv("UTF-16LE", ja), 2, 2, 1200, 1},
        {"utf16be.txt", "\xFE\xFF" + conv("UTF-16BE", ja), 2, 2, 1201, 1},
        {"euc.txt", conv("EUC-JP", ja), 2, 2, 51932, 1},
        {"jis.txt", conv("ISO-2022-JP", ja), 2, 2, 50220, 1},
        // NEC row 13 (①, ㈱) and an IBM extension (﨑 0xFAB1).
        {"sjis.txt", J("①番の㈱") + "\xFA\xB1" + J("さんの文書です。\r\n"), 2, 2, 932, 1},
        {"pairs.txt", J("This is a pen.,これはペンです。\r\nGood night.,おやすみ。\r\n"), 2, 13, 932, 0},
        {"pairs.csv", J("\"Yes, I do.\",はい。\r\nNo.,いいえ。\r\n"), 13, 13, 932, 0},
        {"blocks.txt", J("--/1\r\nThis is a pen.\r\nこれはペンです。\r\n--/2\r\nGood.\r\n良い。\r\n"), 2, 1, 932, 0},
        {"blocks.out", J("--/1\r\nこれはペンです。\r\nThis is a pen.\r\n"), 1, 1, 932, 1},
        {"english.txt", "This is a plain English text.\r\nIt has two lines.\r\n", 2, 2, 20127, 0},
        // Two ASCII letters also read as one UTF-16 kanji ("We" as U+6557): no sample is made of them.
        {"we.txt", "We", 2, 2, 20127, 0},
        {"japanese.dat", J("拡張子のない日本語のテキストです。\r\n"), 2, 2, 932, 1},
        {"utf16.dat", conv("UTF-16LE", "An English text in UTF-16.\r\n"), 2, 2, 1200, 0},
        {"page.htm", "<html><body>" + J("日") + " text in English mostly</body></html>\r\n", 3, 3, 932, 1},
        {"binary.dat", std::string("\x00\x01\x02\xff\xfe\x00\x10\x80", 8), 0, 0, 1252, 0},
    };
    for (const auto& c : cases) {
        std::string path = write(c.name, c.bytes);
        // No case expects 7 for either value, so an output the call leaves unwritten fails the
        // checks below.
        int direction = 7, sub = 7;
        EXPECT_EQ(m_kinds.GetFileKind(path.c_str(), &direction, &sub), c.kind) << c.name;
        EXPECT_EQ(sub, c.subKind) << c.name;
        // These names do not tell a direction, so GetFileKind answers -1; the guess from the
        // content comes only with PrepareImportFile below.
        EXPECT_EQ(direction, -1) << c.name;
        // A text file is imported by its sub-kind: pairs.txt is kind 2 by name but goes in as 13.
        // The other kinds go in as they are, such as page.htm with 3.
        int kindForImport = c.kind == 2 ? c.subKind : c.kind;
        int codePage = 0, guessed = 7;
        EXPECT_TRUE(m_kinds.PrepareImportFile(path.c_str(), kindForImport, &codePage, &guessed)) << c.name;
        EXPECT_EQ(codePage, c.codePage) << c.name;
        EXPECT_EQ(guessed, c.direction) << c.name;
        EXPECT_TRUE(workFiles().empty()) << c.name << ": samples are removed";
    }
    // Preparing these files shows no message, not even for binary.dat, whose kind stays 0.
    EXPECT_TRUE(CmsgApi::Recorded().empty());
}

TEST_F(FileKinds, PdfIsConvertedWordAndRtfAreRefused)
{
    std::string pdf = write("doc.pdf", makePdf("This is a pen."));
    EXPECT_EQ(m_kinds.GetFileKind(pdf.c_str(), nullptr, nullptr), FILEKIND_PDF);
    std::string text = dir() + "doc.txt";
    // Success is 0 here, unlike the TRUE of the other calls, and leaves the error text empty.
    ASSERT_EQ(m_kinds.ConvertDocument(pdf.c_str(), text.c_str()), 0);
    EXPECT_NE(read(text).find("This is a pen."), std::string::npos);
    EXPECT_TRUE(m_kinds.m_strLastConvError.IsEmpty());

    int codePage = 0, direction = 7;
    // Code page and direction describe the text inside the PDF: "This is a pen." is pure ASCII,
    // hence 20127, and English, hence 0.
    EXPECT_TRUE(m_kinds.PrepareImportFile(pdf.c_str(), FILEKIND_PDF, &codePage, &direction));
    EXPECT_EQ(codePage, 20127);
    EXPECT_EQ(direction, 0);
    EXPECT_TRUE(workFiles().empty());

    CmsgApi msg;
    const CString refused = msg.LoadString(MSG_KIND_REFUSED);
    // An empty message would equal an error text that was never set, and the comparisons below
    // would prove nothing.
    ASSERT_FALSE(refused.IsEmpty());
    for (const char* name : {"doc.docx", "doc.rtf"}) {
        std::string path = write(name, "{\\rtf1 not really}");
        int kind = m_kinds.GetFileKind(path.c_str(), nullptr, nullptr);
        CString error;
        // GuessDirection hands the reason back through its last argument, while PrepareImportFile
        // below shows the same text in a warning box.
        EXPECT_FALSE(m_kinds.GuessDirection(path.c_str(), kind, &direction, &error)) << name;
        EXPECT_EQ(error, refused) << name;
        // Cleared on each pass, so that the count of one holds for the second name too.
        CmsgApi::ClearRecorded();
        EXPECT_FALSE(m_kinds.PrepareImportFile(path.c_str(), kind, &codePage, &direction)) << name;
        ASSERT_EQ(CmsgApi::Recorded().size(), 1u) << name;
        EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_BOX_WARN);
        EXPECT_EQ(CmsgApi::Recorded()[0].text, refused);
    }

    // The name says PDF but the content does not, so the conversion itself must fail and fill the
    // error text that the good file left empty.
    std::string fake = write("fake.pdf", "not a pdf");
    EXPECT_NE(m_kinds.ConvertDocument(fake.c_str(), text.c_str()), 0);
    EXPECT_FALSE(m_kinds.m_strLastConvError.IsEmpty());
}

TEST_F(FileKinds, BinaryContentOfATextKindIsRefused)
{
    // The literal is split because a hex escape takes in all hex digits that follow: "\x03ab"
    // would be one escape. The length 8 is given since the bytes start with NUL, where a plain C
    // string would end.
    std::string path = write("bin.txt", std::string("\x00\x00\x00\x01\x02\x03" "ab", 8));
    CString error;
    int direction = 7;
    EXPECT_FALSE(m_kinds.GuessDirection(path.c_str(), FILEKIND_TEXT, &direction, &error));
    CmsgApi msg;
    EXPECT_EQ(error, msg.LoadString(MSG_NOT_SJIS_TEXT));
    // The same bytes pass when no text kind is claimed; the direction is then -1, undecided, and
    // the call still succeeds.
    EXPECT_TRUE(m_kinds.GuessDirection(path.c_str(), FILEKIND_UNKNOWN, &direction, &error));
    EXPECT_EQ(direction, -1);
    // A file that cannot be read has a message of its own, distinct from the one for binary
    // content.
    EXPECT_FALSE(m_kinds.GuessDirection((dir() + "missing.txt").c_str(), FILEKIND_TEXT, &direction, &error));
    EXPECT_EQ(error, msg.LoadString(MSG_FILE_NOT_READ));
}

TEST_F(FileKinds, KindByExtension)
{
    // All the files hold the same plain text, so 11 for a.pdf or 10 for a.docm comes from the name
    // alone. Upper and lower case are equal, and only the e.. and j.. translation files carry a
    // direction: 0 and 1.
    const struct {
        const char* name;
        int kind, direction;
    } cases[] = {
        {"a.EDH", 6, 0}, {"a.eph", 7, 0}, {"a.emh", 9, 0}, {"a.jdh", 6, 1}, {"a.jmh", 9, 1}, {"a.JPH", 7, 1},
        {"a.TXT", 2, -1}, {"a.txz", 2, -1}, {"a.htmx", 3, -1}, {"a.docm", 10, -1}, {"a.pdf", 11, -1},
        {"a.rtf", 12, -1}, {"a.CSV", 13, -1}, {"a.out", 1, -1},
        // Decided by the content (a plain text here).
        {"a.text", 2, -1}, {"a.dat", 2, -1}, {"noext", 2, -1},
        {"dir.x\\a", 2, -1},  // the dot of a folder is not an extension
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        // The folder must exist before write() can put the file "a" into it.
        if (name.find('\\') != std::string::npos) {
            ASSERT_TRUE(CdataFileKind::CreateDirIfMissing((dir() + "dir.x").c_str()));
        }
        std::string path = write(name, "Some text.\r\n");
        int direction = 7;
        EXPECT_EQ(m_kinds.GetFileKind(path.c_str(), &direction, nullptr), c.kind) << c.name;
        EXPECT_EQ(direction, c.direction) << c.name;
    }
    // Three inputs without usable content give kind 0: an empty path, a file of a single NUL byte
    // and a file of no bytes.
    EXPECT_EQ(m_kinds.GetFileKind("", nullptr, nullptr), 0);
    std::string nul = write("nul", std::string(1, '\0'));
    EXPECT_EQ(m_kinds.GetFileKind(nul.c_str(), nullptr, nullptr), 0);
    std::string empty = write("empty", "");
    EXPECT_EQ(m_kinds.GetFileKind(empty.c_str(), nullptr, nullptr), 0);
}

TEST_F(FileKinds, TextSubKindFromContent)
{
    std::string plain;
    for (int i = 0; i < 49; ++i)
        plain += "line\r\n";
    std::string at48 = plain;
    at48.replace(48 * 6, 4, "--/x");
    std::string at1 = plain;
    at1.replace(6, 4, "--/x");
    // A third field does not spoil the comma kind, as "c,d,e" shows, but one line without a comma
    // does, and so does a quote inside an unquoted field. A quoted last field left open at the end
    // of the file is accepted.
    const struct {
        const char* what;
        std::string bytes;
        int kind;
    } cases[] = {
        {"pair block marker at line 48", at48, 1},
        {"marker at line 1 alone", at1, 2},
        {"every record two fields", "a,b\r\nc,d,e\r\n", 13},
        {"one line without comma", "a,b\r\nplain\r\nc,d\r\n", 2},
        {"malformed record", "a,b\r\nx\"y,z\r\n", 2},
        {"unterminated quoted last field", "a,b\r\nc,\"open", 13},
    };
    for (const auto& c : cases) {
        std::string path = write("t.txt", c.bytes);
        EXPECT_EQ(m_kinds.DetectTextKind(path.c_str()), c.kind) << c.what;
    }
    // A file that cannot be opened counts as plain text and not as unknown.
    EXPECT_EQ(m_kinds.DetectTextKind((dir() + "missing.txt").c_str()), 2);

    std::string csvText = write("c.txt", "a,b\r\n");
    // The return value follows the extension, 2 for .txt, while the finer result is left in
    // m_nCurFileKind; a caller that needs 13 has to read the member.
    EXPECT_EQ(m_kinds.DetectFileKind(csvText.c_str()), 2);
    EXPECT_EQ(m_kinds.m_nCurFileKind, 13);  // the sub-kind becomes the current kind
}

TEST_F(FileKinds, ConfirmationsOfTheOpenDialog)
{
    const std::string path = "C:\\x\\a.txt";
    // With 3 or 4 as first argument a pair file is expected. Plain text, kind 2, brings an error
    // box saying that it is opened as text, and 2 comes back.
    EXPECT_EQ(m_kinds.ConfirmFileKind(3, path.c_str(), 2), 2);
    EXPECT_EQ(m_kinds.ConfirmFileKind(4, path.c_str(), 2), 2);
    ASSERT_EQ(CmsgApi::Recorded().size(), 2u);
    EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_BOX_ERROR);
    EXPECT_EQ(CmsgApi::Recorded()[0].text,
              CString(J("対訳ファイルではありません。テキストファイルとして開きます。\r\n") + path));

    // The answer has to be queued before the call that asks. Yes keeps the pair kind 13, No falls
    // back to plain text, 2.
    CmsgApi::QueueAnswer(MSGRESULT_YES);
    EXPECT_EQ(m_kinds.ConfirmFileKind(1, path.c_str(), 13), 13);
    CmsgApi::QueueAnswer(MSGRESULT_NO);
    EXPECT_EQ(m_kinds.ConfirmFileKind(2, path.c_str(), 13), 2);
    EXPECT_EQ(CmsgApi::Recorded().size(), 4u);

    // Nothing to ask in these two cases: the kind comes back unchanged and the count stays at the
    // four messages from above.
    EXPECT_EQ(m_kinds.ConfirmFileKind(5, path.c_str(), 13), 13);
    EXPECT_EQ(m_kinds.ConfirmFileKind(3, path.c_str(), 1), 1);
    EXPECT_EQ(CmsgApi::Recorded().size(), 4u);
}

TEST(FileKindNames, TagsExtensionsAndOutputNames)
{
    EXPECT_EQ(CdataFileKind::GetKindTag(13), CString("csv"));
    EXPECT_TRUE(CdataFileKind::GetKindTag(8).IsEmpty());
    EXPECT_TRUE(CdataFileKind::GetKindTag(15).IsEmpty());
    CdataFileKind kinds;
    // More than a lookup: the call also sets m_nCurFileKind, to 5 for output type 4 and to 0 for
    // the unknown type 9.
    EXPECT_EQ(kinds.GetOutputTag(4), CString("tra"));
    EXPECT_EQ(kinds.m_nCurFileKind, 5);
    EXPECT_EQ(kinds.GetOutputTag(9), CString(""));
    EXPECT_EQ(kinds.m_nCurFileKind, 0);

    // A translation file gets the target language only, a.edh with direction 0 giving "_j"; other
    // sources get both, report.txt giving "_ej". Type 1 changes just the extension. The dot in the
    // folder "x.y" must not be taken for one.
    const struct {
        const char* path;
        int outputType, direction;
        const char* expected;
    } names[] = {
        {"a.edh", 4, 0, "a_j.txt"},     {"a.edh", 6, 1, "a_e.html"},  {"report.txt", 3, 0, "report_ej.csv"},
        {"d\\report.txt", 1, 1, "d\\report.jdh"}, {"x.y\\noext", 2, 1, "x.y\\noext_je.txt"},
        {"a.txt", 5, 2, "a"},
    };
    for (const auto& n : names)
        EXPECT_EQ(CdataFileKind::MakeOutputFileName(n.path, n.outputType, n.direction), CString(n.expected)) << n.path;
    EXPECT_EQ(CdataFileKind::MakePairFileName("report.txt", 0), CString("report.edh"));
    EXPECT_EQ(CdataFileKind::GetKindExtension(5, 0, FALSE), CString(".txt"));
    EXPECT_EQ(CdataFileKind::GetUserDictExt(1), CString(".jdc"));

    // Both suffixes go, "_ej" and "_e", and the extension stays.
    EXPECT_EQ(CdataFileKind::StripKindSuffix("doc_ej_e.txt"), CString("doc.txt"));
    EXPECT_EQ(CdataFileKind::StripKindSuffix("my_job"), CString("myob"));

    EXPECT_TRUE(CdataFileKind::IsImportKind(8));
    EXPECT_FALSE(CdataFileKind::IsImportKind(6));
    EXPECT_TRUE(CdataFileKind::IsConvertible(1, 11));
    EXPECT_FALSE(CdataFileKind::IsConvertible(0, 11));
    EXPECT_TRUE(CdataFileKind::IsHtmlViewFile("a.PNG"));
    EXPECT_FALSE(CdataFileKind::IsHtmlViewFile("a.edh"));

    const DdataMessage table[] = {{3, "three"}, {5, "five"}};
    // The table has no end mark, so its length is passed along. A code that is not in it gives a
    // fixed text instead of an empty string.
    EXPECT_EQ(CdataFileKind::LookupMessage(5, table, 2), CString("five"));
    EXPECT_EQ(CdataFileKind::LookupMessage(4, table, 2), CString(J("原因不明")));
}

TEST(FileKindNames, DialogFilters)
{
    // A filter is a run of label and pattern pairs split by "|" and closed by "||". The whole
    // string is compared, so the order of the entries is fixed too. An unknown id, as in the last
    // check, gives an empty string.
    EXPECT_EQ(CString(CdataFileKind::GetFileFilter(57604, 0)),
              CString(J("翻訳ファイル (*.edh)|*.edh|対訳ファイル (*.txt *.out)|*.txt;*.out|"
                         "対訳ファイル(カンマ区切り) (*.csv *.txt)|*.csv;*.txt|訳文ファイル (*.txt)|*.txt|"
                         "原文ファイル (*.txt)|*.txt|HTMLファイル(訳文) (*.htm *.html)|*.htm;*.html||")));
    EXPECT_EQ(CString(CdataFileKind::GetFileFilter(57601, -1)),
              CString(J("入力ファイル (*.edh *.eph *.emh *.jdh *.jph *.jmh *.txt *.out *.csv *.html *.pdf)|"
                         "*.edh;*.eph;*.emh;*.jdh;*.jph;*.jmh;*.txt;*.out;*.csv;*.htm;*.html;*.pdf|"
                         "テキストファイル (*.txt)|*.txt|対訳ファイル (*.txt *.out)|*.txt;*.out|"
                         "対訳ファイル(カンマ区切り) (*.csv *.txt)|*.csv;*.txt|HTMLファイル (*.htm *.html)|*.htm;*.html|"
                         "PDFファイル (*.pdf)|*.pdf|翻訳ファイル (*.edh *.eph *.emh *.jdh *.jph *.jmh)|"
                         "*.edh;*.eph;*.emh;*.jdh;*.jph;*.jmh|EJ 翻訳ファイル (*.edh *.eph *.emh)|*.edh;*.eph;*.emh|"
                         "JE 翻訳ファイル (*.jdh *.jph *.jmh)|*.jdh;*.jph;*.jmh|全てのファイル (*.*)|*.*||")));
    EXPECT_EQ(CString(CdataFileKind::GetFileFilter(36000, 0)),
              CString(J("入力ファイル (*.txt *.out *.csv)|*.txt;*.out;*.csv|対訳ファイル (*.txt *.out)|*.txt;*.out|"
                         "対訳ファイル(カンマ区切り) (*.csv *.txt)|*.csv;*.txt|訳文ファイル (*.txt)|*.txt|"
                         "テキストファイル (*.txt)|*.txt|全てのファイル (*.*)|*.*||")));
    EXPECT_EQ(CString(CdataFileKind::GetFileFilter(1, 0)), CString(""));
}

TEST_F(FileKinds, TemporaryBackupAndWebNames)
{
    std::string work = dir() + "work\\";
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        CString name = m_kinds.MakeTempFileName((dir() + "report.pdf").c_str());
        // 8 is the length of "$$report": the name lies in the work folder, not beside the source,
        // and keeps the stem of the source after "$$".
        EXPECT_EQ(name.Left(static_cast<int>(work.size()) + 8), CString(work + "$$report"));
        EXPECT_EQ(name.Right(4), CString(".txt"));  // a document becomes text
        names.insert(name.str());
    }
    EXPECT_EQ(names.size(), 3u);  // asked within the same second, told apart by the counter
    // Without a source path the stem and the extension come from the other two arguments.
    CString conv = m_kinds.MakeTempFileName(nullptr, "CONV", ".txt");
    EXPECT_EQ(conv.Left(static_cast<int>(work.size()) + 6), CString(work + "$$CONV"));

    write("work\\b1.txt", "x");
    write("work\\b2.txt", "x");
    // b1.txt and b2.txt are taken, so the number goes on to 3.
    EXPECT_EQ(CdataFileKind::MakeBackupFileName(work.c_str(), "b", ".txt"), CString(work + "b3.txt"));

    write("work\\WEB-EJ1.htm", "x");
    write("work\\web-je.tmp", "x");
    write("work\\WEB-XX.htm", "x");
    // A folder whose name starts like the web files, so that the deletion also meets something
    // that is not a file.
    ASSERT_TRUE(CdataFileKind::CreateDirIfMissing((work + "WEB-EJdir").c_str()));
    m_kinds.DeleteWebTempFiles();
    std::vector<std::string> left = workFiles();
    // Compared as sets, so the order of the listing does not matter. WEB-EJ1.htm and web-je.tmp
    // are gone whatever their case, and WEB-XX.htm stays because it names neither direction.
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
              (std::set<std::string>{"WEB-XX.htm", "b1.txt", "b2.txt"}));
    EXPECT_TRUE(CdataFileKind::DeleteFileIfExists((work + "WEB-XX.htm").c_str()));
    // The second call finds no file and still reports success.
    EXPECT_TRUE(CdataFileKind::DeleteFileIfExists((work + "WEB-XX.htm").c_str()));
}

}  // namespace
