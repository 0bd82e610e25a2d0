// The parse driver over prolog, DTD files and instance; the element tree and
// the chunks it gives; and onsgmls as the oracle of the structure of HTML.
#include "segMgr.h"
#include "sgmlInstance.h"
#include "sgmlParser.h"
#include "sgmlSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

const char* kLoose = "/usr/share/sgml/html/dtd/4.01/loose.dtd";
const char* kEntities[] = {"/usr/share/sgml/html/entities/HTMLlat1.ent",
                           "/usr/share/sgml/html/entities/HTMLsymbol.ent",
                           "/usr/share/sgml/html/entities/HTMLspecial.ent"};

// Element names and nesting, as onsgmls's ESIS shows them.
void structure(const CSgmlNode* node, std::string& out)
{
    if (node->kind == 0)
        return;
    const std::string name = node->element ? node->element->name : node->start ? std::string(node->start->name) : "";
    if (!name.empty())
        out += "(" + name + " ";
    for (const CSgmlNode* c = node->firstChild; c; c = c->next)
        structure(c, out);
    if (!name.empty())
        out += ")" + name + " ";
}

class ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("qln-parse-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        std::memset(&request, 0, sizeof request);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void setDtds(const std::vector<std::string>& dtds)
    {
        for (size_t i = 0; i < dtds.size(); ++i)
            std::snprintf(request.dtd[i], SGML_PATH_MAX, "%s", dtds[i].c_str());
    }
    // Parses the document; the error list is kept in m_errors.
    int parse(const std::string& document, unsigned char mode = 0)
    {
        m_document = write("doc.sgm", document);
        std::snprintf(request.document, SGML_PATH_MAX, "%s", m_document.c_str());
        std::snprintf(request.errorFile, SGML_PATH_MAX, "%s", (m_dir / "err.txt").string().c_str());
        parser = std::make_unique<CSgmlParser>();
        if (!m_translate.empty() || !m_ignore.empty())
            parser->TagIndex().SetTagTables(m_translate.empty() ? nullptr : m_translate.c_str(),
                                            m_ignore.empty() ? nullptr : m_ignore.c_str());
        reports.clear();
        const int r = parser->Parse(&request, [this](int kind) { reports.push_back(kind); return 0; }, mode);
        std::ifstream in(m_dir / "err.txt", std::ios::binary);
        m_errors.assign(std::istreambuf_iterator<char>(in), {});
        return r;
    }
    std::string tree() const
    {
        std::string out;
        if (parser->Instance())
            for (const CSgmlNode* n : parser->Instance()->Tree())
                structure(n, out);
        return out;
    }
    // The error list's lines, each as "line: message", joined by ",".
    std::string errorLines() const
    {
        std::string errors;
        for (size_t at = m_errors.find("error: "); at != std::string::npos; at = m_errors.find("error: ", at + 1)) {
            const size_t open = m_errors.find('(', at), close = m_errors.find("): ", at);
            const size_t end = m_errors.find_first_of("\r\n", close);
            errors += std::string(errors.empty() ? "" : ",") + m_errors.substr(open + 1, close - open - 1) + ": " +
                      m_errors.substr(close + 3, end - close - 3);
        }
        return errors;
    }
    std::vector<std::string> chunks(const std::string& document) const
    {
        std::vector<std::string> out;
        for (const auto& [offset, length] : parser->Instance()->CollectChunks())
            out.push_back(document.substr(size_t(offset), size_t(length)));
        return out;
    }

    CSgmlParseRequest request;
    std::unique_ptr<CSgmlParser> parser;
    std::vector<int> reports;
    std::filesystem::path m_dir;
    std::string m_document, m_errors, m_translate, m_ignore;
};

const char* kDocDtd =
    "<!ELEMENT DOC - - (P|X)*>\n<!ELEMENT P - O (#PCDATA|B|A)*>\n<!ELEMENT (B|A) - - (#PCDATA|B)*>\n"
    "<!ELEMENT X - - (#PCDATA|B)*>\n";

TEST_F(ParserTest, OmissibleEndTagsGiveSiblingsWithoutWarnings)
{
    setDtds({write("p.dtd", "<!ELEMENT P - O (#PCDATA)>")});
    EXPECT_EQ(parse("<P>a<P>b"), 0);
    EXPECT_EQ(tree(), "(P )P (P )P ");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(m_errors, "");
}

// The tree build asks one tag name of many elements' models in turn: each
// element gives its own answer however often and in whichever order it is
// asked, so that a B start tag is reported exactly in the elements whose
// model lacks it.
TEST_F(ParserTest, EachElementsModelAnswersForTheSameTagName)
{
    constexpr int kElements = 48;
    const struct {
        const char* name;
        bool (*holdsB)(int);
    } cases[] = {
        {"all", [](int) { return true; }},
        {"none", [](int) { return false; }},
        {"even", [](int k) { return k % 2 == 0; }},
        {"every third", [](int k) { return k % 3 == 0; }},
        {"first half", [](int k) { return k < kElements / 2; }},
    };
    for (const auto& c : cases) {
        std::string dtd = "<!ELEMENT DOC - - (", doc = "<DOC>";
        int lacking = 0;
        for (int k = 0; k < kElements; ++k)
            dtd += (k ? "|E" : "E") + std::to_string(k);
        dtd += ")*>\n<!ELEMENT B - - (#PCDATA)>\n";
        for (int k = 0; k < kElements; ++k)
            dtd += "<!ELEMENT E" + std::to_string(k) + " - - (#PCDATA" + (c.holdsB(k) ? "|B" : "") + ")*>\n";
        // Each element twice, the second round in the reverse order.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < kElements; ++i) {
                const std::string e = "E" + std::to_string(round ? kElements - 1 - i : i);
                doc += "<" + e + ">a<B>b</B></" + e + ">";
                lacking += c.holdsB(round ? kElements - 1 - i : i) ? 0 : 1;
            }
        doc += "</DOC>";
        setDtds({write("many.dtd", dtd)});
        ASSERT_EQ(parse(doc), 0) << c.name;
        int warned = 0;
        for (size_t at = m_errors.find("(B)!"); at != std::string::npos; at = m_errors.find("(B)!", at + 1))
            ++warned;
        EXPECT_EQ(warned, lacking) << c.name;
    }
}

TEST_F(ParserTest, ChunksFollowTheTagTables)
{
    m_translate = write("t.tbl", "<B></B>\n<A></A>\n");
    m_ignore = write("i.tbl", "<X></X>\n");
    setDtds({write("d.dtd", kDocDtd)});
    const struct {
        const char* document;
        std::vector<std::string> chunks;
    } cases[] = {
        {"<DOC><P>one <B>two</B> three<P>four <A>x</A></DOC>", {"one <B>two</B> three", "four <A>x</A>"}},
        {"<DOC><X>hidden <B>deep</B></X><P>shown</DOC>", {"shown"}},
        {"<DOC><P>one<!-- c -->two</DOC>", {"one", "two"}},
        {"<DOC><P>a &amp; b&#38;c</DOC>", {"a &amp; b&#38;c"}},
        {"plain text only", {"plain text only"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse(c.document), 0) << c.document;
        EXPECT_EQ(chunks(c.document), c.chunks) << c.document;
        EXPECT_EQ(m_errors, "") << c.document;
    }
}

std::string nested(const std::string& open, const std::string& inner, int levels)
{
    std::string out;
    for (int i = 0; i < levels; ++i)
        out += open;
    out += inner;
    for (int i = 0; i < levels; ++i)
        out += "]]>";
    return out;
}

TEST_F(ParserTest, InstanceDeclarationsCommentsAndMarkedSectionsReadAsMarkup)
{
    m_translate = write("t.tbl", "<B></B>\n");
    setDtds({write("d.dtd", kDocDtd)});
    const std::string jis = std::string(ScanJisText()) + "\r\n";
    const struct {
        std::string document;
        std::vector<std::string> chunks;
        std::string error;  // a text the error list holds; empty: no error
    } cases[] = {
        {"<DOC><P>one<!USEMAP map1>two<!USEMAP #EMPTY P>three<!USEMAP m (B|A)>four</DOC>",
         {"one", "two", "three", "four"}, ""},
        {"<DOC><P>a<!USELINK #RESTORE lt -- why -- >b<!USELINK set1 lt>c</DOC>", {"a", "b", "c"}, ""},
        {"<DOC><P>a<!USEMAP #DEFAULT>b</DOC>", {"a", "b"}, "parse error"},
        // A declaration left open ends at the next tag, which reads as a tag.
        {"<DOC><P>a<!USEMAP m <B>b</B></DOC>", {"a", "<B>b</B>"}, "parse error"},
        // The comment's ">" and quotes stay inside the tag, which joins the paragraph's chunk.
        {"<DOC><P>a <B -- x > \"y' -- >b</B> c</DOC>", {"a <B -- x > \"y' -- >b</B> c"}, ""},
        {"<DOC><P>a<![ IGNORE [ x <![ INCLUDE [ y ]]> z ]]>b</DOC>", {"a", "b"}, ""},
        {"<DOC><P>a" + nested("<![ IGNORE [", "x", kSgmlMarkedDepthMax) + "b</DOC>", {"a", "b"}, ""},
        {"<DOC><P>a" + nested("<![ IGNORE [", "x", kSgmlMarkedDepthMax + 3) + "b</DOC>", {"a", "b"}, "20"},
        {"<DOC><P>a" + nested("<![ INCLUDE [", "x", kSgmlMarkedDepthMax + 1) + "b</DOC>", {"a", "x", "b"}, "20"},
        // The escape ends the input: what follows it gives nothing.
        {"<DOC><P>a<P>b\x1b$B$3$l\x1b(B<P>c</DOC>", {"a", "b"}, jis},
        // A broken start tag joins the text; the escape inside it still ends the input.
        {"<DOC><P>a <B x=\"\x1b(J\">b</B> c</DOC>", {"a <B x="}, jis},
        {"<DOC><P>a</ (x>b</DOC>", {"a", "b"}, "parse error"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse(c.document), 0) << c.document;
        EXPECT_EQ(chunks(c.document), c.chunks) << c.document;
        if (c.error.empty()) {
            EXPECT_EQ(m_errors, "") << c.document;
        } else {
            EXPECT_NE(m_errors.find(c.error), std::string::npos) << c.document << "\n" << m_errors;
            // Each condition is reported once.
            EXPECT_EQ(m_errors.find(c.error, m_errors.find(c.error) + 1), std::string::npos) << c.document << "\n" << m_errors;
        }
    }
}

TEST_F(ParserTest, FailedDtdLeavesEveryTagUndefined)
{
    setDtds({write("bad.dtd", "<!ELEMENT P - O (#PCDATA)>\n<!ELEMENT Q - - (#pcdata)>\n")});
    EXPECT_EQ(parse("<P>a<P>b"), 0);
    EXPECT_NE(m_errors.find("error: "), std::string::npos);
    EXPECT_NE(m_errors.find("warning: "), std::string::npos);
    EXPECT_EQ(reports, (std::vector<int>{SGML_REPORT_ERRORS, SGML_REPORT_PROBLEMS}));
    EXPECT_FALSE(parser->TagIndex().FindElement("P"));
    EXPECT_EQ(tree(), "(P )P (P )P ");
}

TEST_F(ParserTest, BrokenTagsAreReportedAndTheirTextKept)
{
    setDtds({write("d.dtd", kDocDtd)});
    const std::string doc = "<DOC><P>a <B x=\"1\"\n\ny\">b</B> c<P>d <B <B>e</B></DOC>";
    EXPECT_EQ(parse(doc), 0);
    EXPECT_NE(m_errors.find("parse error"), std::string::npos);
    // The tag with a blank line in its value became text; the end tag that
    // then matches nothing is an unmatched item; "<B <B>" keeps the second tag.
    EXPECT_EQ(tree(), "(DOC (P )P (P (B )B )P )DOC ");
    EXPECT_NE(m_errors.find("warning: "), std::string::npos);
}

// Start and end tags however their attributes are written, over lines, at
// the bound of a quoted value and after syntax errors: the tag records and
// the line of each error.
TEST_F(ParserTest, TagsOfEveryFormGiveTheirRecordsAndErrorLines)
{
    setDtds({write("d.dtd", kDocDtd)});
    const std::string value1024(1024, 'v'), value1025(1025, 'v');
    const struct {
        std::string document;
        std::string tags;    // "S" or "E", name, offset and length of each tag
        std::string errors;  // the error list's lines, each as "line: message"
    } cases[] = {
        {"<DOC><P title=\"a>b\" x = 'y' z id=p1.x\n\tclass\n=\nc>t</P\n></DOC>",
         "S DOC 0 5,S P 5 44,E P 50 5,E DOC 55 6", ""},
        {"<DOC><P>a<B />b</B ></DOC>", "S DOC 0 5,S P 5 3,S B 9 5,E B 15 5,E DOC 20 6", ""},
        // An empty-element tag as XHTML writes it, without a blank before the slash.
        {"<DOC><P>a<B/>b</DOC>", "S DOC 0 5,S P 5 3,S B 9 4,E DOC 14 6", ""},
        {"<DOC><P x=\"" + value1024 + "\">t</DOC>", "S DOC 0 5,S P 5 1032,E DOC 1038 6", ""},
        {"<DOC>\n<P x=\"" + value1025 + "\">t</DOC>", "S DOC 0 5,E DOC 1040 6", "2: parse error"},
        // A carriage return and a line feed apart count as two line ends.
        {"<DOC><P\rx\ny>a\n<\"q\"></DOC>", "S DOC 0 5,S P 5 7,E DOC 19 6", "4: parse error"},
        // The recovery from a broken tag takes in the next tag up to its ">".
        {"<DOC><P>a<\"x<B>b</B>c\n</DOC>", "S DOC 0 5,S P 5 3,E B 16 4,E DOC 22 6", "1: parse error"},
        {"<DOC>\n<P>a\n\n<\"x\"><B>b</B>\n<B>c</B>d</DOC>", "S DOC 0 5,S P 6 3,S B 17 3,E B 21 4,S B 26 3,E B 30 4,E DOC 35 6",
         "4: parse error"},
        {"<DOC><P>a</ B>b<B\n\n>c</B\n>\n</P x></DOC>", "S DOC 0 5,S P 5 3,E B 9 5,S B 15 5,E B 21 5,E DOC 33 6",
         "5: parse error"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse(c.document), 0) << c.document;
        std::string tags;
        for (const CSgmlPos& p : parser->Instance()->TagList())
            if (p.type != SGML_POS_TEXT)
                tags += std::string(tags.empty() ? "" : ",") + (p.type == SGML_POS_START ? "S " : "E ") + p.name + " " +
                        std::to_string(p.offset) + " " + std::to_string(p.length);
        EXPECT_EQ(tags, c.tags) << c.document;
        EXPECT_EQ(errorLines(), c.errors) << c.document;
    }
}

// Text runs however they end (a tag, a reference, "]", a carriage return, a
// NUL, an escape byte, the end of a read) and wherever their line feeds lie:
// the records they give and the line of an error after them.
TEST_F(ParserTest, TextRunsGiveTheirRecordsAndTheLinesAfterThem)
{
    setDtds({write("d.dtd", kDocDtd)});
    std::string longRun;
    for (int i = 0; i < 5000; ++i)
        longRun += "word word\n";
    const struct {
        std::string document;
        std::string records;  // "S", "E" or "T" with name, offset and length of each record
        std::string errors;   // the error list's lines, as "line: message"
    } cases[] = {
        {"<DOC><P>plain text</P></DOC>", "S DOC 0 5,S P 5 3,T 8 10,E P 18 4,E DOC 22 6", ""},
        {"<DOC><P>one two three four five six seven\neight nine\nten<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 48,E DOC 61 6",
         "3: parse error"},
        {"<DOC><P>x\ny<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 3,E DOC 16 6", "2: parse error"},
        {"<DOC><P>a]b]]>c\n<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 3,T 14 2,E DOC 21 6", "2: parse error"},
        {"<DOC><P>text\r\nmore\rlast words\n<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 22,E DOC 35 6", "4: parse error"},
        {"<DOC><P>\n\nlead\n<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 7,E DOC 20 6", "4: parse error"},
        {"<DOC><P>\n\r\n<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 3,E DOC 16 6", "3: parse error"},
        {std::string("<DOC><P>ab\0cd\nef<\"q\"></DOC>", 27), "S DOC 0 5,S P 5 3,T 8 8,E DOC 21 6",
         "2: parse error"},
        {"<DOC><P>fish &amp chips\n<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 16,E DOC 29 6", "2: parse error"},
        {"<DOC><P>ab\ncd\x1b" "ef\n<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 9,E DOC 22 6", "3: parse error"},
        {"<DOC><P>" + longRun + "<\"q\"></DOC>", "S DOC 0 5,S P 5 3,T 8 50000,E DOC 50013 6", "5001: parse error"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse(c.document), 0) << c.document;
        std::string records;
        for (const CSgmlPos& p : parser->Instance()->TagList())
            records += std::string(records.empty() ? "" : ",") +
                       (p.type == SGML_POS_START ? "S " : p.type == SGML_POS_END ? "E " : "T ") + p.name +
                       (p.type == SGML_POS_TEXT ? "" : " ") + std::to_string(p.offset) + " " + std::to_string(p.length);
        EXPECT_EQ(records, c.records) << c.document;
        EXPECT_EQ(errorLines(), c.errors) << c.document;
    }
}

// The document's bytes in memory read as its file does: the prolog's end,
// the tags, the tree and the error list, up to a JIS escape and past a
// broken tag.
TEST_F(ParserTest, DocumentInMemoryParsesAsItsFile)
{
    setDtds({write("d.dtd", kDocDtd)});
    const std::string documents[] = {
        "<!DOCTYPE DOC [ <!ENTITY e \"x\"> ]>\n<DOC><P>a &e; <B>b</B>\n<P>c</DOC>",
        "<DOC><P>a <\"x<B>b</B> c\n<Q>d</DOC>",
        "<DOC><P>a\x1b$B$3\x1b(B<P>b</DOC>",
        "",
    };
    auto records = [this] {
        std::string out = parser->Instance() ? "" : "no instance";
        if (parser->Instance())
            for (const CSgmlPos& p : parser->Instance()->TagList())
                out += std::to_string(p.type) + p.name + std::to_string(p.offset) + "+" + std::to_string(p.length) + " ";
        return out;
    };
    for (const std::string& document : documents) {
        ASSERT_EQ(parse(document), 0) << document;
        const std::string tags = records(), structure = tree(), errors = m_errors;
        const long start = parser->InstanceStart();
        const std::vector<int> fromFile = reports;
        reports.clear();
        write("doc.sgm", "<DOC>not this</DOC>");  // the file the request names no longer holds the document
        parser = std::make_unique<CSgmlParser>();
        ASSERT_EQ(parser->Parse(&request, [this](int kind) { reports.push_back(kind); return 0; }, 0, document), 0);
        std::ifstream in(m_dir / "err.txt", std::ios::binary);
        const std::string memoryErrors(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(parser->InstanceStart(), start) << document;
        EXPECT_EQ(records(), tags) << document;
        EXPECT_EQ(tree(), structure) << document;
        EXPECT_EQ(memoryErrors, errors) << document;
        EXPECT_EQ(reports, fromFile) << document;
    }
}

TEST_F(ParserTest, SyntaxOnlyModeRecordsNothing)
{
    setDtds({write("d.dtd", kDocDtd)});
    EXPECT_EQ(parse("<DOC><P>x</DOC>", 1), 0);
    EXPECT_EQ(parser->TagIndex().Count(), 0u);
    EXPECT_EQ(tree(), "");
}

TEST_F(ParserTest, MissingFilesEndTheParse)
{
    setDtds({(m_dir / "none.dtd").string()});
    EXPECT_EQ(parse("<P>x"), -1);
}

TEST_F(ParserTest, DeepNestingIsBoundedAndReportedOnce)
{
    setDtds({write("d.dtd", "<!ELEMENT B - - (#PCDATA|B)*>")});
    std::string doc;
    for (int i = 0; i < 5000; ++i)
        doc += "<B>";
    EXPECT_EQ(parse(doc + "x"), 0);
    EXPECT_EQ(std::count(m_errors.begin(), m_errors.end(), '\n'), 1) << m_errors.substr(0, 200);
}

const char* kHtmlCatalog = "/usr/share/sgml/html/dtd/4.01/catalog";

bool haveOnsgmls()
{
    return std::filesystem::exists(kLoose) && std::system("command -v onsgmls >/dev/null 2>&1") == 0;
}

// onsgmls over a document with the HTML catalog: the lines of its output
// (with its messages when withMessages) that pass the grep pattern.
std::vector<std::string> onsgmls(const std::string& options, const std::string& document, bool withMessages,
                                 const std::string& pattern, const std::filesystem::path& out)
{
    const std::string cmd = "LC_ALL=C onsgmls " + options + " -c " + kHtmlCatalog + " " + document +
                            (withMessages ? " 2>&1" : " 2>/dev/null") + " | grep '" + pattern + "' > " + out.string();
    std::system(cmd.c_str());
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The elements our DTD reader finds in each HTML 4.01 DTD are those onsgmls
// knows: every word of the DTD is tried as a start tag, and onsgmls's
// "undefined" reports leave the elements it defines.
TEST_F(ParserTest, HtmlDtdElementsMatchOnsgmls)
{
    if (!haveOnsgmls())
        GTEST_SKIP() << "sgml-data or opensp is not installed";
    const struct {
        const char* dtd;
        const char* publicId;
    } dtds[] = {
        {"/usr/share/sgml/html/dtd/4.01/strict.dtd", "-//W3C//DTD HTML 4.01//EN"},
        {kLoose, "-//W3C//DTD HTML 4.01 Transitional//EN"},
    };
    auto upper = [](std::string s) {
        UpperTagName(s.data());
        return s;
    };
    for (const auto& d : dtds) {
        std::vector<std::string> files(std::begin(kEntities), std::end(kEntities));
        files.push_back(d.dtd);
        setDtds(files);
        request.document[0] = 0;
        parser = std::make_unique<CSgmlParser>();
        ASSERT_EQ(parser->Parse(&request, [](int) { return 0; }, 0), 0) << d.dtd;
        std::set<std::string> ours;
        for (const auto& [name, element] : parser->TagIndex().Elements())
            ours.insert(upper(name));

        std::ifstream in(d.dtd);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::set<std::string> candidates = ours;
        for (size_t i = 0; i < text.size();) {
            if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            size_t e = i;
            while (e < text.size() && std::isalnum(static_cast<unsigned char>(text[e])))
                ++e;
            candidates.insert(upper(text.substr(i, e - i)));
            i = e;
        }
        // An end tag after each keeps CDATA content such as SCRIPT's from taking the next tags in.
        std::string doc = std::string("<!DOCTYPE HTML PUBLIC \"") + d.publicId + "\">\n";
        for (const std::string& name : candidates)
            doc += "<" + name + "></" + name + ">\n";
        const std::string path = write("words.html", doc);
        std::set<std::string> theirs = candidates;
        for (const std::string& line : onsgmls("-s -E0", path, true, "element \"[A-Z0-9]*\" undefined", m_dir / "o.txt")) {
            const size_t open = line.find("element \"") + 9;
            theirs.erase(line.substr(open, line.find('"', open) - open));
        }
        EXPECT_GT(ours.size(), 60u) << d.dtd;
        EXPECT_EQ(ours, theirs) << d.dtd;
    }
}

// Real-shaped HTML 4.01 documents: our element structure, omitted tags
// inferred, against onsgmls's ESIS output.
TEST_F(ParserTest, HtmlStructureMatchesOnsgmls)
{
    if (!haveOnsgmls())
        GTEST_SKIP() << "sgml-data or opensp is not installed";
    const std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n";
    const char* bodies[] = {
        "<title>T</title>\n<p>One <b>two</b> three.\n<p>Four <a href=\"x.html\">link</a>.\n"
        "<ul><li>a<li>b</ul>\n",
        "<html><head><title>T</title><meta name=\"k\" content=\"v\"></head>\n<body>\n<h1>Head</h1>\n"
        "<p>Text with <em>stress</em> and <img src=\"a.gif\" alt=\"x\"><br>next.\n<p>More</body></html>\n",
        "<title>Lists</title>\n<ol><li>one<li>two <i>it</i></ol>\n<dl><dt>term<dd>definition</dl>\n"
        "<div><p>in div<p>again</div>\n",
        "<title>Table</title>\n<table><tbody><tr><td>a<td>b<tr><td>c</table>\n<pre>code\n</pre>\n",
    };
    std::vector<std::string> dtds(std::begin(kEntities), std::end(kEntities));
    dtds.push_back(kLoose);
    setDtds(dtds);
    for (const char* body : bodies) {
        const std::string doc = head + body;
        ASSERT_EQ(parse(doc), 0) << body;
        EXPECT_EQ(m_errors, "") << body;
        std::string expected;
        for (const std::string& line : onsgmls("", m_document, false, "^[()]", m_dir / "esis.txt"))
            expected += line + " ";
        EXPECT_EQ(tree(), expected) << body;
    }
}

}  // namespace

namespace {

// Pages as they are written today, against the HTML 4.01 DTD: none of them is
// a syntax error, and the text of each comes out whole in its chunks.
TEST_F(ParserTest, PagesOfTodayParseWithoutSyntaxErrorsAndKeepTheirText)
{
    if (!std::filesystem::exists(kLoose))
        GTEST_SKIP() << "sgml-data is not installed";
    std::vector<std::string> dtds(std::begin(kEntities), std::end(kEntities));
    dtds.push_back(kLoose);
    setDtds(dtds);
    m_translate = write("t.tbl", "<A></A>\n<B></B>\n<BR>\n<IMG>\n<SPAN></SPAN>\n");
    const struct {
        const char* what;
        std::string page;
        std::vector<std::string> chunks;
    } cases[] = {
        {"XHTML with an XML declaration and empty tags",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head>"
         "<body><p>One<br/>two <a href=\"x\"><img src=\"i.png\" alt=\"\"/></a></p><hr/><p>Three</p></body></html>\n",
         {"T", "One<br/>two <a href=\"x\"><img src=\"i.png\" alt=\"\"/></a>", "Three"}},
        {"HTML5 doctype",
         "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title></head>"
         "<body><p>Caf\xC3\xA9 au lait.</p></body></html>\n",
         {"T", "Caf\xC3\xA9 au lait."}},
        {"a word processor's conditional section",
         "<html><body><p><![if !supportLists]><span>1.</span><![endif]><span>First.</span></p>"
         "<p>Second.</p></body></html>\n",
         {"<span>1.</span>", "<span>First.</span>", "Second."}},
        {"a blank line inside a quoted attribute value",
         "<html><body><p><a title=\"one\n\nthree\" href=\"x\">Dog</a> runs.</p><p>Cat.</p></body></html>\n",
         {"<a title=\"one\n\nthree\" href=\"x\">Dog</a> runs.", "Cat."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(c.page), 0);
        EXPECT_EQ(errorLines(), "");
        EXPECT_EQ(std::count(reports.begin(), reports.end(), SGML_REPORT_ERRORS), 0);
        std::vector<std::string> text;
        for (const std::string& chunk : chunks(c.page))
            if (chunk.find_first_not_of(" \r\n") != std::string::npos)
                text.push_back(chunk);
        EXPECT_EQ(text, c.chunks);
    }
}

// An element named O in the document's own DTD is read as a name, and the
// offsets after it stay those of the file.
TEST_F(ParserTest, AnElementNamedOKeepsTheOffsetsOfTheText)
{
    const std::string doc = "<!DOCTYPE DOC [\n<!ELEMENT DOC - - (O)*>\n<!ELEMENT O - - (#PCDATA)>\n]>\n"
                            "<DOC><O>First text</O><O>Second</O></DOC>\n";
    EXPECT_EQ(parse(doc), 0);
    EXPECT_EQ(errorLines(), "");
    EXPECT_EQ(tree(), "(DOC (O )O (O )O )DOC ");
    std::vector<std::string> text;
    for (const std::string& chunk : chunks(doc))
        if (chunk.find_first_not_of(" \r\n") != std::string::npos)
            text.push_back(chunk);
    EXPECT_EQ(text, (std::vector<std::string>{"First text", "Second"}));
}

}  // namespace
