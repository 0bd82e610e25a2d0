// The translation style list: names and files, unique names, renaming and the
// styles found at start.
#include "appParamFixture.h"
#include "testFiles.h"

#include "dataStyleInfo.h"
#include "libs/mrmsg/msgApi.h"

namespace {

// Checks the style list against real files in a temporary user folder. Setup puts one system style
// on disk before the parameters are initialised, so each test starts with "Plain" already copied
// and listed. The tests then write more files or call the list, and compare what the list reports
// with what is on disk. A file written after initialisation is not in the list until it is added
// or the parameters are initialised again, and several tests depend on that gap.
class StyleListTest : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        QDir().mkpath(QString::fromStdString(os("inst/ej/style")));
        // Must come before initParam, which copies the system styles. The temporary stream closes
        // at the end of the statement, so the bytes are on disk by then.
        std::ofstream(os("inst/ej/style/Plain.ini")) << "[MODE\\EJ]\nUp=1\n";
        m_app = initParam();
    }
    std::string userStyle(const char* file) { return m_app->GetUserStylePath(0).str() + file; }
    std::unique_ptr<CdataAppParam> m_app;
};

TEST_F(StyleListTest, StartCopiesSystemStylesAndListsEveryKind)
{
    writeRaw(userStyle("#default#.ini"), "");
    writeRaw(userStyle("Own.ini"), "");
    writeRaw(userStyle(std::string(129, 'a').append(".ini").c_str()), "");
    // The list built in SetUp predates these three files, so a second initialisation is needed to
    // pick them up.
    auto app = initParam();
    CdataStyleInfoList& list = app->GetStyleList();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(home() + "/Documents/Maravel/Quillon/ej/style/Plain.ini")));
    EXPECT_TRUE(list.Find("Plain", 0, STYLEKIND_SYSTEM));
    EXPECT_TRUE(list.Find("Own", 0, STYLEKIND_USER));
    // The no-style entry has kind NONE even where a "#default#.ini" exists, and it is also found
    // for index 1, where this test writes no such file.
    EXPECT_TRUE(list.Find(NoStyleName(), 0, STYLEKIND_NONE));
    EXPECT_FALSE(list.Find(NoStyleName(), 0, STYLEKIND_USER));
    EXPECT_TRUE(list.Find(NoStyleName(), 1, STYLEKIND_NONE));
    EXPECT_FALSE(list.Exists((std::string(129, 'a') + ".ini").c_str(), 0));
    EXPECT_EQ(list.GetKindLabel(NoStyleName(), 0), "");
    EXPECT_EQ(list.GetKindLabel("Plain", 0).str(), J("システム"));
    EXPECT_EQ(list.GetStylePath(NoStyleName(), 0, 0).str(), userStyle("#default#.ini"));
    EXPECT_EQ(list.GetStylePath("Plain", 0, STYLEKIND_SYSTEM).str(), userStyle("Plain.ini"));
    EXPECT_EQ(list.GetSystemStylePath("Plain", 0).str(), inner(os("inst/ej/style")) + "\\Plain.ini");
    // The kind has to match: "Own" is a user style, so asking for it as a system style gives an
    // empty path.
    EXPECT_EQ(list.GetStylePath("Own", 0, STYLEKIND_SYSTEM), "");
}

TEST_F(StyleListTest, UniqueNamesLookAtFilesOnly)
{
    CdataStyleInfoList& list = m_app->GetStyleList();
    writeRaw(userStyle("A.ini"), "");
    writeRaw(userStyle("A2.ini"), "");
    // "A" and "A2" are taken on disk though neither was added to the list, so the number moves on
    // to 3.
    EXPECT_EQ(list.MakeUniqueName("A", 0, FALSE, ""), "A3");
    // "B" is free, yet TRUE still forces a number, which starts at 1.
    EXPECT_EQ(list.MakeUniqueName("B", 0, TRUE, nullptr), "B1");
    // The pattern changes the candidate: "A (2)" does not collide with "A2.ini", so 2 is free
    // here.
    EXPECT_EQ(list.MakeUniqueName("A", 0, FALSE, "%s (%d)"), "A (2)");
}

TEST_F(StyleListTest, NamesThatWouldLeaveTheStyleFolderHaveNoFile)
{
    CdataStyleInfoList& list = m_app->GetStyleList();
    for (const char* name : {"..\\..\\evil", "a/b", "a\\b", "..", "c:x", ""}) {
        EXPECT_FALSE(CdataStyleInfoList::IsValidName(name)) << name;
        EXPECT_EQ(list.GetStylePath(name, 0, 0), "") << name;
    }
    EXPECT_TRUE(CdataStyleInfoList::IsValidName(J("表示").c_str()));  // a trail byte 0x5C is no separator
    EXPECT_FALSE(list.RenameStyle("Plain", "..\\x", 0));
    EXPECT_TRUE(list.Find("Plain", 0, STYLEKIND_SYSTEM));
    ASSERT_FALSE(CmsgApi::Recorded().empty());
}

TEST_F(StyleListTest, RenameKeepsTheSettingsUnderTheNewName)
{
    CdataStyleInfoList& list = m_app->GetStyleList();
    // Has to run before the real rename, while "Plain" still exists.
    EXPECT_FALSE(list.RenameStyle("Plain", "Plain", 0));
    EXPECT_TRUE(list.RenameStyle("Plain", "Fancy", 0));
    EXPECT_EQ(rawBytes(userStyle("Fancy.ini")), "[MODE\\EJ]\nUp=1\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home() + "/Documents/Maravel/Quillon/ej/style/Plain.ini")));
    // The renamed style changes kind from system to user.
    EXPECT_TRUE(list.Find("Fancy", 0, STYLEKIND_USER));
    EXPECT_FALSE(list.Find("Plain", 0, STYLEKIND_SYSTEM | STYLEKIND_USER));
}

// Renaming onto a style that exists (listed, or only its file) is refused and
// loses neither style.
TEST_F(StyleListTest, RenameOntoAnExistingStyleIsRefusedAndKeepsBoth)
{
    CdataStyleInfoList& list = m_app->GetStyleList();
    writeRaw(userStyle("Other.ini"), "[MODE\\EJ]\nUp=0\n");
    list.Add("Other", 0, STYLEKIND_USER);
    writeRaw(userStyle("Unlisted.ini"), "[MODE\\EJ]\nLong=1\n");
    for (const char* taken : std::vector<const char*>{"Other", "Unlisted", NoStyleName()}) {
        // Cleared each round so that every refusal has to record a message of its own.
        CmsgApi::ClearRecorded();
        EXPECT_FALSE(list.RenameStyle("Plain", taken, 0)) << taken;
        EXPECT_FALSE(CmsgApi::Recorded().empty()) << taken;
    }
    EXPECT_EQ(rawBytes(userStyle("Plain.ini")), "[MODE\\EJ]\nUp=1\n");
    EXPECT_EQ(rawBytes(userStyle("Other.ini")), "[MODE\\EJ]\nUp=0\n");
    EXPECT_EQ(rawBytes(userStyle("Unlisted.ini")), "[MODE\\EJ]\nLong=1\n");
    EXPECT_TRUE(list.Find("Plain", 0, STYLEKIND_SYSTEM));
}

}  // namespace
