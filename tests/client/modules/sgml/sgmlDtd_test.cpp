// The DTD reader and model: declarations, parameter entities, marked
// sections, the prolog's end, and the HTML 4.01 DTDs of the system.
#include "sgmlDtd.h"
#include "sgmlSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Runs SgmlParseDtd over small DTD texts and checks the model it fills, the number of errors and
// the report text. The fixture writes each text to a file in a folder of its own, parses it and
// reads back what was reported. The model lives as long as the fixture, so a test that parses
// several texts clears it between them, while the report is replaced by each parse.
struct DtdResult {
    int errors = 0;
    long instanceStart = -2;
};

class DtdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests running at the same time out of each
        // other's folders, which TearDown removes whole.
        m_dir = std::filesystem::temp_directory_path() /
                ("qln-dtd-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // The slash at the end matters: file names are appended to this string directly.
        m_folder = m_dir.string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    DtdResult parse(const std::string& text, bool prolog = false)
    {
        const std::string path = m_folder + "in.dtd";
        // The unnamed stream is closed at the end of this statement, so the bytes are on file
        // before parseFile opens it. Binary mode keeps line ends as written, on which the expected
        // offsets depend.
        std::ofstream(path, std::ios::binary) << text;
        return parseFile(path, prolog);
    }
    DtdResult parseFile(const std::string& path, bool prolog = false)
    {
        DsgmlReportTarget target;
        target.errorFile = std::tmpfile();
        SgmlSetReportTarget(&target);
        FILE* f = std::fopen(path.c_str(), "rb");
        DsgmlDtdRun run;
        run.model = &model;
        run.prolog = prolog;
        run.inputFolder = m_folder.c_str();
        SgmlParseDtd(f, &run);
        std::fclose(f);
        SgmlClearReportTarget();
        // The report was written through this same stream, so it must be rewound before it is
        // read.
        std::rewind(target.errorFile);
        char buf[4096] = {};
        // At most 4095 bytes of the report are kept; errorCount does not depend on this cut.
        const size_t n = std::fread(buf, 1, sizeof buf - 1, target.errorFile);
        m_report.assign(buf, n);
        std::fclose(target.errorFile);
        return {target.errorCount, run.instanceStart};
    }
    const CSgmlElement* element(const char* name) { return model.elements.FindElement(name); }

    CSgmlDtdModel model;
    std::filesystem::path m_dir;
    std::string m_folder;
    std::string m_report;
};

// The element is declared as E and found as "e": lookup ignores case. The connector is stored on
// the member before it, so A carries the '|'.
TEST_F(DtdTest, ParameterEntityTextBecomesTheContentModel)
{
    EXPECT_EQ(parse("<!ENTITY % x \"(A|B)\">\n<!ELEMENT E - - %x;>\n").errors, 0);
    const CSgmlElement* e = element("e");
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->model);
    EXPECT_EQ(e->model->type, SGML_TK_GROUP);
    ASSERT_TRUE(e->model->members && e->model->members->next);
    EXPECT_EQ(e->model->members->text, "A");
    EXPECT_EQ(e->model->members->connector, '|');
    EXPECT_EQ(e->model->members->next->text, "B");
    EXPECT_EQ(e->modelNames, CSgmlNameSet({"A", "B"}));
}

// "(A)*" collapses to the name A with '*' on it, while two members keep their group and its own
// occurrence. "(#PCDATA)" stays a group although it has one member.
TEST_F(DtdTest, OccurrenceOfAOneMemberGroupGoesToTheMember)
{
    const struct {
        const char* model;
        int type;
        char occurrence;
    } cases[] = {{"(A)*", SGML_TK_NAME, '*'}, {"( A | B )*", SGML_TK_GROUP, '*'},
                 {"(A|B)", SGML_TK_GROUP, 0}, {"(#PCDATA)", SGML_TK_GROUP, 0}};
    for (const auto& c : cases) {
        model.Clear();
        ASSERT_EQ(parse(std::string("<!ELEMENT E - - ") + c.model + ">").errors, 0) << c.model;
        const CSgmlElement* e = element("E");
        ASSERT_TRUE(e && e->model) << c.model;
        EXPECT_EQ(e->model->type, c.type) << c.model;
        EXPECT_EQ(e->model->occurrence, c.occurrence) << c.model;
    }
}

TEST_F(DtdTest, SeventeenNestedReferencesReportOverflowOnce)
{
    // Declared last to first, so that each text keeps its reference as written.
    std::string text;
    // The text of e16 is "%e15;", that of e15 is "%e14;" and so on down to e0, so %e16; in the
    // element opens a chain of 17 references. The one too deep stays in the model as an
    // SGML_TK_PEREF.
    for (int i = 16; i >= 1; --i)
        text += "<!ENTITY % e" + std::to_string(i) + " \"%e" + std::to_string(i - 1) + ";\">\n";
    text += "<!ENTITY % e0 \"(A)\">\n<!ELEMENT X - - %e16;>\n";
    EXPECT_EQ(parse(text).errors, 1);
    size_t first = m_report.find("error: "), second = m_report.find("error: ", first + 1);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(second, std::string::npos);
    const CSgmlElement* x = element("X");
    ASSERT_TRUE(x && x->model);
    EXPECT_EQ(x->model->type, SGML_TK_PEREF);
}

// B is already defined when the group (A|B|D) reaches it, so A is added and D is not. The repeats
// are no errors, but they are counted: B is declared alone, in the group and as b, which makes 3,
// and it keeps the end tag minimization of the first.
TEST_F(DtdTest, FirstDefinitionWinsAndAGroupStopsAtADefinedName)
{
    EXPECT_EQ(parse("<!ELEMENT B - O EMPTY><!ELEMENT (A|B|D) - - (#PCDATA)><!ELEMENT b - - CDATA>"
                    "<!ENTITY e CDATA \"one\"><!ENTITY E CDATA \"two\">").errors,
              0);
    ASSERT_TRUE(element("A"));
    EXPECT_FALSE(element("D"));
    ASSERT_TRUE(element("b"));
    EXPECT_EQ(element("b")->declared, 3);
    EXPECT_EQ(element("b")->endMin, 'o');
    ASSERT_TRUE(model.entities.FindEntity("e", 2));
    EXPECT_EQ(model.entities.FindEntity("E", 2)->text, "one");
}

// The letter O is both a minimization mark and a possible element name, and its place in the
// declaration decides. Marks written as O are stored as a small 'o'.
TEST_F(DtdTest, MinimizationExceptionsAndTheElementNamedO)
{
    EXPECT_EQ(parse("<!ELEMENT P - O (#PCDATA|EM)* -(P) +(INS|DEL)>\n<!ELEMENT O - - ANY>\n"
                    "<!ELEMENT LI O O (#PCDATA)>").errors,
              0);
    const CSgmlElement* p = element("P");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->startMin, '-');
    EXPECT_EQ(p->endMin, 'o');
    EXPECT_EQ(p->exclusions, CSgmlNameSet({"P"}));
    EXPECT_EQ(p->inclusions, CSgmlNameSet({"INS", "DEL"}));
    ASSERT_TRUE(element("O"));
    EXPECT_TRUE(element("O")->IsTextOnly());
    EXPECT_EQ(element("LI")->startMin, 'o');
}

// V is skipped through the entity's IGNORE. X shows that an INCLUDE inside an ignored section
// stays ignored, and Y that the inner "]]>" closes only the inner section. The keyword is also
// accepted in small letters, as W shows.
TEST_F(DtdTest, MarkedSectionsIncludeOrSkipTheirDeclarations)
{
    EXPECT_EQ(parse("<!ENTITY % R \"IGNORE\">\n"
                    "<![ %R; [ <!ELEMENT V - - ANY> ]]>\n"
                    "<![ IGNORE [ <![ INCLUDE [ <!ELEMENT X - - ANY> ]]> <!ELEMENT Y - - ANY> ]]>\n"
                    "<![ INCLUDE [ <!ELEMENT Z - - ANY> ]]>\n"
                    "<![ include [ <!ELEMENT W - - ANY> ]]>\n"
                    "<!-- a comment <!ELEMENT C - - ANY> -->\n"
                    "<!ELEMENT T - - ANY -- with a comment -- >\n")
                  .errors,
              0);
    for (const char* absent : {"V", "X", "Y", "C"})
        EXPECT_FALSE(element(absent)) << absent;
    for (const char* present : {"Z", "W", "T"})
        EXPECT_TRUE(element(present)) << present;
}

// Levels past the maximum must still be matched with their "]]>", or AFTER would be lost. Five
// levels too many give one error, the same as one level too many.
TEST_F(DtdTest, MarkedSectionsPastTwentyLevelsAreReportedOnceAndStillPair)
{
    auto nested = [](const char* keyword, int levels) {
        std::string out;
        for (int i = 0; i < levels; ++i)
            out += std::string("<![ ") + keyword + " [ ";
        out += "<!ELEMENT N - - ANY>";
        for (int i = 0; i < levels; ++i)
            out += " ]]>";
        return out + "\n<!ELEMENT AFTER - - ANY>\n";
    };
    const struct {
        const char* keyword;
        int levels;
        int errors;
        bool inner;  // N defined
    } cases[] = {
        {"INCLUDE", kSgmlMarkedDepthMax, 0, true},
        {"INCLUDE", kSgmlMarkedDepthMax + 1, 1, true},
        {"IGNORE", kSgmlMarkedDepthMax, 0, false},
        {"IGNORE", kSgmlMarkedDepthMax + 5, 1, false},
    };
    for (const auto& c : cases) {
        // Without this, the N defined by the INCLUDE cases would still be found in the IGNORE
        // cases.
        model.Clear();
        EXPECT_EQ(parse(nested(c.keyword, c.levels)).errors, c.errors) << c.keyword << c.levels << m_report;
        EXPECT_EQ(element("N") != nullptr, c.inner) << c.keyword << c.levels;
        EXPECT_TRUE(element("AFTER")) << c.keyword << c.levels;
    }
}

// The escape stands between declarations, inside an entity's text and inside a comment. In each
// place A, read before it, stays defined and B after it is never reached.
TEST_F(DtdTest, JisEscapeEndsTheInput)
{
    const std::string jis = std::string(ScanJisText()) + "\r\n";
    const char* texts[] = {
        "<!ELEMENT A - - ANY>\n\x1b$B$3$l\x1b(B\n<!ELEMENT B - - ANY>\n",
        "<!ELEMENT A - - ANY>\n<!ENTITY e CDATA \"x\x1b$@y\">\n<!ELEMENT B - - ANY>\n",
        "<!ELEMENT A - - ANY>\n<!-- \x1b(J -->\n<!ELEMENT B - - ANY>\n",
    };
    for (const char* text : texts) {
        model.Clear();
        EXPECT_GE(parse(text).errors, 1) << text;
        EXPECT_NE(m_report.find(jis), std::string::npos) << text << m_report;
        EXPECT_TRUE(element("A")) << text;
        EXPECT_FALSE(element("B")) << text;
    }
}

TEST_F(DtdTest, PrologEndsAtTheFirstByteOfTheInstance)
{
    // The start is a byte offset from the beginning of the file: "<!DOCTYPE html>" and its line
    // feed take 16 bytes, and the 39 bytes of an XML declaration line before them make it 55. It
    // is -1 when nothing follows the prolog.
    const struct {
        const char* text;
        long start;
        const char* doctype;
    } cases[] = {
        {"<!DOCTYPE html>\n<html><p>x", 16, "html"},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://x/strict.dtd\">\n<!-- c -->\n<HTML>", 84,
         "HTML"},
        // A page's XML declaration is passed over, and its document type read.
        {"<?xml version=\"1.0\"?><!DOCTYPE x>", -1, "x"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n<html>", 55, "html"},
        {"<!DOCTYPE d [ <!ELEMENT d - - ANY> ]>text", 37, "d"},
        {"  \n", -1, ""},
    };
    for (const auto& c : cases) {
        model.Clear();
        const DtdResult r = parse(c.text, true);
        EXPECT_EQ(r.errors, 0) << c.text;
        EXPECT_EQ(r.instanceStart, c.start) << c.text;
        EXPECT_EQ(model.doctypeName, c.doctype) << c.text;
        if (c.doctype == std::string("d")) {
            EXPECT_TRUE(element("d"));
        }
    }
}

// The reserved name in a content model must be in capitals, unlike the marked section keyword.
TEST_F(DtdTest, SmallLetterPcdataIsASyntaxError)
{
    EXPECT_GT(parse("<!element p - o (#pcdata)>").errors, 0);
    EXPECT_NE(m_report.find("parse error"), std::string::npos);
}

TEST_F(DtdTest, ExternalEntitiesOpenOnlyBareNamesOfTheAllowedFolders)
{
    std::ofstream(m_folder + "set.ent") << "<!ELEMENT S - - ANY>";
    std::filesystem::create_directories(m_dir / "sub");
    // This file exists, so U stays undefined because its name holds a folder and not because the
    // file is missing.
    std::ofstream(m_folder + "sub/other.ent") << "<!ELEMENT U - - ANY>";
    EXPECT_EQ(parse("<!ENTITY % s SYSTEM \"set.ent\">%s;\n"
                    "<!ENTITY % u SYSTEM \"sub/other.ent\">%u;\n"
                    "<!ENTITY % a SYSTEM \"/etc/passwd\">%a;\n")
                  .errors,
              0);
    EXPECT_TRUE(element("S"));
    EXPECT_FALSE(element("U"));
    // Each of the two refused names adds one line to the report, without counting as an error.
    EXPECT_EQ(std::count(m_report.begin(), m_report.end(), '\n'), 2);
}

TEST_F(DtdTest, TransitionalHtmlDtdOfTheSystemReadsWithoutErrors)
{
    const std::string loose = "/usr/share/sgml/html/dtd/4.01/loose.dtd";
    if (!std::filesystem::exists(loose))
        GTEST_SKIP() << "sgml-data is not installed";
    // The input folder is the test's own, not the DTD's, so the entity files the DTD refers to are
    // found only through this list.
    model.entityFolders = {"/usr/share/sgml/html/entities/"};
    EXPECT_EQ(parseFile(loose).errors, 0) << m_report;
    // Stricter than the error count: a refused entity file would leave a line here with the count
    // still 0.
    EXPECT_EQ(m_report, "");
    for (const char* name : {"HTML", "BODY", "P", "A", "FONT", "CENTER", "LI", "TABLE", "TD", "IFRAME"})
        EXPECT_TRUE(element(name)) << name;
    EXPECT_EQ(element("P")->endMin, 'o');
    EXPECT_TRUE(element("BR")->IsTextOnly());
    EXPECT_TRUE(model.entities.FindEntity("nbsp", 2));
    EXPECT_FALSE(element("FRAMESET"));  // the Frameset marked section is ignored
}

}  // namespace
