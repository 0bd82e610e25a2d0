// The script list read from the common and the user folder, and the argument
// list a listed script is started with.
#include "toolScript.h"

#include "platform/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks how script lists are read and searched, how a script's command line is put together, and
// how its attributes are fetched by code. The fixture builds a throwaway folder tree with real
// script files, and the manager is pointed at its two list folders. A test first writes its list
// files, then calls LoadScriptList, and only then looks at GetList or FindScript. The command line
// and attribute tests need no files and work on a CtoolScriptData alone.
class ScriptList : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path().toStdString();
        for (const char* f : {"/common/script", "/user/script"})
            QDir().mkpath(QString::fromStdString(root + f));
        // Real scripts, one with a blank and Japanese in its name.
        for (const char* s : {"/a.js", "/b b.js", "/訳.js"})
            std::ofstream(root + s) << "WScript.Quit(0);\n";
        manager.m_strCommonFolder = platform::fromOsPath(root + "/common/script").c_str();
        manager.m_strUserFolder = platform::fromOsPath(root + "/user/script").c_str();
    }
    void write(const char* folder, const std::string& lines)
    {
        // Binary mode keeps the line ends exactly as the test spells them, so a record ending in
        // CR LF can stand beside records ending in LF.
        std::ofstream(root + folder + "/mvtr_script_list.csv", std::ios::binary) << lines;
    }
    std::string path(const char* name) { return platform::fromOsPath(root + name); }

    QTemporaryDir dir;
    std::string root;
    CtoolScriptManager manager{nullptr};
};

// Of the six common records and the one user record, four survive. "short" has two fields and
// "Gone" names a file that SetUp never made. An unknown kind does not drop a record: "Odd" stays
// as SCRIPT_KIND_UNKNOWN. Kind names match in any case here, as "output" shows, and the common
// folder's records come before the user's.
TEST_F(ScriptList, CommentsShortRecordsAndMissingScriptsAreSkipped)
{
    write("/common/script", "# comment," + path("/a.js") + ",x\nshort,Operation\nFirst,Operation," + path("/a.js") +
                                "\r\nGone,Input," + path("/none.js") + "\nOut,output,\"" + path("/b b.js") +
                                "\",extra value\nOdd,Whatever," + path("/a.js") + "\n");
    write("/user/script", "First,System," + path("/訳.js") + "\n");
    ASSERT_TRUE(manager.LoadScriptList());
    struct Row { const char* name; int kind; std::string path; const char* extra; } rows[] = {
        {"First", SCRIPT_KIND_OPERATION, path("/a.js"), ""},
        {"Out", SCRIPT_KIND_OUTPUT, path("/b b.js"), "extra value"},
        {"Odd", SCRIPT_KIND_UNKNOWN, path("/a.js"), ""},
        {"First", SCRIPT_KIND_SYSTEM, path("/訳.js"), ""},
    };
    const auto& list = manager.GetList();
    ASSERT_EQ(list.size(), std::size(rows));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(std::string(list[i]->m_strName), rows[i].name) << i;
        EXPECT_EQ(list[i]->m_nKind, rows[i].kind) << i;
        EXPECT_EQ(std::string(list[i]->GetPath()), rows[i].path) << i;
        EXPECT_EQ(std::string(list[i]->m_strExtra), rows[i].extra) << i;
    }
    // By name the first of the two, the common folder's.
    ASSERT_NE(manager.FindScript(0, "First"), nullptr);
    EXPECT_EQ(manager.FindScript(0, "First")->m_nKind, SCRIPT_KIND_OPERATION);
    // Key 0 searches by name and key 1 by path, so the path reaches the second "First", which the
    // name search cannot. Names are case-sensitive, and key 2 finds nothing.
    EXPECT_EQ(manager.FindScript(1, path("/訳.js").c_str())->m_nKind, SCRIPT_KIND_SYSTEM);
    EXPECT_EQ(manager.FindScript(0, "first"), nullptr);
    EXPECT_EQ(manager.FindScript(2, "First"), nullptr);
}

TEST_F(ScriptList, NoListFileGivesAnEmptyList)
{
    // The two folders exist but hold no list file, which makes the load return false.
    EXPECT_FALSE(manager.LoadScriptList());
    EXPECT_TRUE(manager.GetList().empty());
}

// Each switch and value is one argument; a blank, a quote or a would-be
// switch inside a value stays inside it.
TEST(ScriptCommandLine, EachOptionIsOneArgument)
{
    // Direction 0 gives /TK:EJ, 1 gives /TK:JE and -1 leaves the value empty but keeps the switch.
    // /DT, /IF and /OF appear only when their value is not empty, and added arguments come last. A
    // .js script is handed to the runner in the given folder, a .py script is itself the first
    // argument, and a .vbs script yields an empty list.
    struct Case {
        const char* script;
        int direction;
        const char* data;
        const char* input;
        const char* output;
        std::vector<const char*> arguments;
        std::vector<std::string> expected;
    } cases[] = {
        {"/s/op.js", 0, "", "", "", {}, {"/bin/quillonScript", "/s/op.js", "/ST:1", "/PID:Quillon.App.2", "/TK:EJ"}},
        {"/s/op.js", 1, "Opened", "", "", {}, {"/bin/quillonScript", "/s/op.js", "/ST:1", "/PID:Quillon.App.2", "/TK:JE", "/DT:Opened"}},
        {"/s/my filter.js", -1, "", "html", "tra", {"/d/a b.txt", "\" /OF:evil"},
         {"/bin/quillonScript", "/s/my filter.js", "/ST:1", "/PID:Quillon.App.2", "/TK:", "/IF:html", "/OF:tra",
          "/d/a b.txt", "\" /OF:evil"}},
        {"/s/tool.py", 0, "New", "", "", {"x"}, {"/s/tool.py", "/ST:1", "/PID:Quillon.App.2", "/TK:EJ", "/DT:New", "x"}},
        {"/s/old.vbs", 0, "", "", "", {}, {}},
    };
    for (const Case& c : cases) {
        CtoolScriptData data;
        data.SetPath(c.script);
        data.SetDataType(c.data);
        data.SetFormat(0, c.input);
        data.SetFormat(1, c.output);
        for (const char* a : c.arguments)
            data.AddArgument(a);
        EXPECT_EQ(data.GetCommandLine(c.direction, "/bin"), c.expected) << c.script;
    }
}

TEST(ScriptData, AttributesByCode)
{
    CtoolScriptData data("Name", "INPUT", "/s/a.js", nullptr);
    CString text;
    int kind = 9;
    ASSERT_TRUE(data.GetAttribute(0, text));
    EXPECT_EQ(std::string(text), "Name");
    ASSERT_TRUE(data.GetAttribute(2, text));
    EXPECT_EQ(std::string(text), "INPUT");
    ASSERT_TRUE(data.GetAttribute(3, text));
    // text still holds "INPUT" from the call before, so this shows that a null extra value is
    // written out as an empty string.
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(data.GetAttribute(4, text));
    // The kind can be had as text, spelled as it was given, or as a number; the name has no
    // numeric form, so the last call fails.
    ASSERT_TRUE(data.GetAttribute(2, kind));
    EXPECT_EQ(kind, SCRIPT_KIND_INPUT);
    EXPECT_FALSE(data.GetAttribute(0, kind));
}

}  // namespace
