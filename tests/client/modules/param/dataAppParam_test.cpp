// Application parameters: identity, Init and its folders, string records,
// the set-up block, keyword history, frame map and font texts.
#include "appParamFixture.h"

#include "dataDocParamEJ.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <cstring>
#include <vector>

namespace {

// Checks what CdataAppParam works out from its surroundings: the folder tree that Init derives and
// creates, the choice of home folder, start-up failures, defaults read from the ini file, packed
// string records, keyword history, the frame map, and the free functions for fonts and window
// sizes. Tests of a complete start go through initParam, which expects success. Those that need a
// failing Init or just one reading step use makeParam, which only sets the program folder. The
// fixture's m_bin decides which installation an object sees, and the registry and environment last
// from one object to the next within a test.
TEST_F(AppParamFixture, InitCreatesUserFolderTreeUnderFreshHome)
{
    auto param = initParam();
    const std::string user = inner(home() + "/Documents") + "\\Maravel\\Quillon\\";
    EXPECT_EQ(param->GetUserPath().str(), user);
    // The empty entry checks the user folder itself before its subfolders.
    for (const char* sub : {"", "ej\\", "ej\\style\\", "je\\", "je\\style\\", "common\\", "dic\\", "work\\", "netshare\\"})
        EXPECT_TRUE(isDir(user + sub)) << sub;
    EXPECT_EQ(param->GetUserSubPath(1).str(), user + "je\\");
    EXPECT_EQ(param->GetUserTrmPath().str(), user + "dic\\");
    EXPECT_EQ(param->GetWorkPath().str(), user + "work\\");
    EXPECT_EQ(param->GetNetsharePath().str(), user + "netshare\\");
    EXPECT_EQ(param->GetUserStylePath(0).str(), user + "ej\\style\\");
    // The source lies in the data folder of the direction, but the user's copy goes directly into
    // ej or je.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(home() + "/Documents/Maravel/Quillon/ej/stopwords.txt")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(home() + "/Documents/Maravel/Quillon/je/stopwords.txt")));

    const std::string system = inner(os("inst")) + "\\";
    EXPECT_EQ(param->GetSystemPath().str(), system);
    EXPECT_EQ(param->GetSystemSubPath(0).str(), system + "ej\\");
    EXPECT_EQ(param->GetCommonPath().str(), system + "common\\");
    // Each path is one level above the last: the program folder is inst/bin, the system folder
    // inst, and the install folder the temporary folder that holds inst.
    EXPECT_EQ(param->GetInstallPath().str(), inner(m_os) + "\\");
    const DdataAppParamPath* block = param->GetPathBlock();
    EXPECT_TRUE(block->m_strHomePath.IsEmpty());
    EXPECT_TRUE(block->m_strReservedSubPath[0].IsEmpty());
    EXPECT_TRUE(block->m_strInfoPath.IsEmpty());
    EXPECT_EQ(param->GetTmDllPath().str(), m_bin + ".\\rira400.dll");
    // Left relative, for the browser command to take from the program's
    // folder: never made full against the current folder.
    EXPECT_EQ(param->GetVadIvaduzuDllPath().str(), ".\\VadIvaduzu.dll");
}

TEST_F(AppParamFixture, ProgramFolderNamedBinInAnyCaseIsAccepted)
{
    // makeInstall also points m_bin at the new folder, so the initParam below uses this
    // installation and not the one from SetUp.
    makeInstall("other/BIN");
    auto param = initParam();
    EXPECT_EQ(param->GetSystemPath().str(), inner(os("other")) + "\\");
}

TEST_F(AppParamFixture, BrokenInstallationFailsWithReinstallMessage)
{
    const std::string reinstall = J("環境設定に誤りがあります。\n再インストールして下さい。");
    struct Case {
        const char* what;
        std::string folder;
    };
    // Complete apart from its name: the last folder is prog and not bin, which is enough to make
    // Init fail.
    makeInstall("tools/prog");
    makeInstall("noje/bin");
    // Removed only after makeInstall, which creates both direction folders.
    QDir(QString::fromStdString(os("noje/je"))).removeRecursively();
    const Case cases[] = {{"not below bin", inner(os("tools/prog")) + "\\"}, {"no je folder", inner(os("noje/bin")) + "\\"}};
    for (const Case& c : cases) {
        CdataAppParam param;
        param.SetProgramFolder(c.folder.c_str());
        EXPECT_FALSE(param.Init()) << c.what;
        EXPECT_EQ(param.GetErrorMessage().str(), reinstall) << c.what;
    }
}

TEST_F(AppParamFixture, InstallFolderFromCompanyEnvironmentVariable)
{
    setenv("MaravelInstallLocation", "\\opt\\maravel\\", 1);
    auto param = initParam();
    // The variable belongs to the whole process and would change the install folder in later
    // tests. It can go once Init has run, since the path is already stored.
    unsetenv("MaravelInstallLocation");
    EXPECT_EQ(param->GetInstallPath().str(), "\\opt\\maravel\\");
}

// Home folder from HomeDir of the company key and the older key's UserDir.
TEST_F(AppParamFixture, HomeFolderChoice)
{
    const std::string mine = inner(os("myhome"));
    const std::string old = inner(os("oldhome"));
    // Both folders must exist on disk, because a stored home that is missing there is passed over
    // in favour of Documents.
    QDir().mkpath(QString::fromStdString(os("myhome")));
    QDir().mkpath(QString::fromStdString(os("oldhome")));
    const std::string docs = inner(home() + "/Documents");
    struct Case {
        const char* what;
        std::string homeDir;
        std::string userDir;
        std::string base;         // expected home
        bool moved;               // message and key deletion
        std::string homeDirAfter;
    };
    // The older key wins whenever it names a folder different from HomeDir, including when HomeDir
    // is empty; its value is then copied into HomeDir. With HomeDir mine and UserDir old, the
    // result is old, a message, and HomeDir old. A folder missing on disk only changes the path in
    // use: HomeDir keeps its value.
    const Case cases[] = {
        {"nothing stored", "", "", docs, false, ""},
        {"HomeDir", mine, "", mine, false, mine},
        {"HomeDir missing on disk", mine + "\\gone", "", docs, false, mine + "\\gone"},
        {"both equal", mine, mine, mine, false, mine},
        {"older differs", mine, old, old, true, old},
        {"only older", "", old, old, true, old},
    };
    for (const Case& c : cases) {
        CutilRegStore company;
        company.Open("HKEY_CURRENT_USER", "Software\\Maravel", "");
        // The registry keeps its values between passes, and a moved case writes HomeDir itself, so
        // both values are cleared before the case sets its own.
        company.DeleteValue("HomeDir");
        if (!c.homeDir.empty())
            company.WriteString("HomeDir", c.homeDir);
        CutilRegStore older;
        older.Open("HKEY_CURRENT_USER", "Software\\Tarvo", "");
        older.DeleteValue("UserDir");
        if (!c.userDir.empty())
            older.WriteString("UserDir", c.userDir);
        // Stands for the user's dictionary settings, which are deleted when the home folder moves.
        // It is written anew in each pass because the case before may have deleted it.
        CutilRegStore dict = userKey("DICT\\EJ");
        ASSERT_TRUE(dict.WriteString("x", "1"));
        // Boxes recorded by earlier passes would spoil the count of exactly one.
        platform::clearRecordedBoxes();

        auto param = initParam();
        EXPECT_EQ(param->GetUserPath().str(), c.base + "\\Maravel\\Quillon\\") << c.what;
        EXPECT_EQ(company.GetString("HomeDir", ""), c.homeDirAfter) << c.what;
        const auto boxes = platform::recordedBoxes();
        if (c.moved) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].text, J("ホームディレクトリが変更されました。\n") + platform::userPath(old)) << c.what;
            EXPECT_EQ(dict.GetString("x", "gone"), "gone") << c.what;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
            EXPECT_EQ(dict.GetString("x", "gone"), "1") << c.what;
        }
    }
}

TEST_F(AppParamFixture, UncreatableSubFolderFailsWithItsPathAndLaterPathsStored)
{
    const std::string userOs = home() + "/Documents/Maravel/Quillon";
    QDir().mkpath(QString::fromStdString(userOs));
    // A plain file with the folder's name makes it impossible to create ej.
    std::ofstream(userOs + "/ej") << "a file in the way";
    // makeParam, because initParam would report the expected failure of Init as a test failure.
    auto param = makeParam();
    EXPECT_FALSE(param->Init());
    const std::string user = inner(userOs) + "\\";
    EXPECT_EQ(param->GetErrorMessage().str(), user + "ej\\" + J("\nが利用できないため起動できません。"));
    // The paths after the failing one are still filled in, but their folders are not created: work
    // has a path and no folder.
    EXPECT_EQ(param->GetWorkPath().str(), user + "work\\");
    EXPECT_FALSE(isDir(user + "work\\"));
}

TEST_F(AppParamFixture, SecondStartKeepsUserStopWordsAndStyles)
{
    const std::string styleOs = os("inst/ej/style");
    QDir().mkpath(QString::fromStdString(styleOs));
    std::ofstream(styleOs + "/Plain.ini") << "[STYLE]\n";
    // The first start fills the user's folders; its object is dropped at once, so the next one
    // really starts afresh.
    initParam();
    const std::string userEj = home() + "/Documents/Maravel/Quillon/ej/";
    // The user's versions differ from the system's, so a copy made over them at the second start
    // would show in the first line.
    std::ofstream(userEj + "stopwords.txt") << "mine\n";
    std::ofstream(userEj + "style/Plain.ini") << "[MINE]\n";

    auto second = initParam();
    std::ifstream words(userEj + "stopwords.txt");
    std::string line;
    std::getline(words, line);
    EXPECT_EQ(line, "mine");
    std::ifstream style(userEj + "style/Plain.ini");
    std::getline(style, line);
    EXPECT_EQ(line, "[MINE]");
    // The list holds style names without the .ini ending.
    EXPECT_EQ(second->GetSystemStyles(0), std::vector<CString>{CString("Plain")});
}

TEST_F(AppParamFixture, MissingStopWordsThatCannotBeCopiedEndStartWithBoxOnly)
{
    initParam();
    const std::string target = home() + "/Documents/Maravel/Quillon/je/stopwords.txt";
    // Both the user's file and its source have to go: with the source present, Init would just
    // copy it again.
    QFile::remove(QString::fromStdString(target));
    QFile::remove(QString::fromStdString(os("inst/je/data/stopwords.txt")));
    platform::clearRecordedBoxes();
    auto param = makeParam();
    EXPECT_FALSE(param->Init());
    // The message stays empty because the box has already told the user; a caller that shows the
    // message must expect an empty text after a failed Init.
    EXPECT_TRUE(param->GetErrorMessage().IsEmpty());
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, platform::userPath(inner(target)) + J("作成エラー"));
}

TEST_F(AppParamFixture, LearningDataCopiedWithoutOverwriting)
{
    QDir().mkpath(QString::fromStdString(os("inst/learn")));
    std::ofstream(os("inst/learn/a.dat")) << "system a";
    std::ofstream(os("inst/learn/b.dat")) << "system b";
    const std::string userLearn = home() + "/Documents/Maravel/Quillon/learn";
    QDir().mkpath(QString::fromStdString(userLearn));
    // Only a.dat exists on both sides. It must keep the user's text, while b.dat, missing at the
    // user's, is copied.
    std::ofstream(userLearn + "/a.dat") << "user a";
    initParam();
    std::string text;
    std::getline(std::ifstream(userLearn + "/a.dat"), text);
    EXPECT_EQ(text, "user a");
    std::getline(std::ifstream(userLearn + "/b.dat"), text);
    EXPECT_EQ(text, "system b");
}

TEST_F(AppParamFixture, ExpandPathMacroReplacesFoldersAndMakesAbsolute)
{
    auto param = initParam();
    const std::string system = param->GetSystemPath().str();
    const std::string user = param->GetUserPath().str();
    char cwd[MAX_PATH];
    // A name without a macro is completed with the current folder, which depends on where the
    // tests are run and so is asked for here.
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {"%SystemDir%\\dic\\a.dic", system + "dic\\a.dic"},
        {"%SystemDir%dic\\a.dic", system + "dic\\a.dic"},
        {"%UserDir%x.txt", user + "x.txt"},
        {"%CommonDir%help\\", param->GetCommonPath().str() + "help\\"},
        {"%SystemDir%..\\up.txt", inner(m_os) + "\\up.txt"},
        {"plain.dll", std::string(cwd) + "\\plain.dll"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(param->ExpandPathMacro(c.text).str(), c.expected) << c.text;
}

TEST_F(AppParamFixture, RegistryPathFromDefaultSettings)
{
    // Company and product count only as a pair: Acme without a product gives the built-in pair,
    // not a mixture of the two. A null value removes the key from the ini file.
    const struct {
        const char* company;
        const char* product;
        const char* path;
        const char* companyName;
    } cases[] = {
        {"Acme", "Tool", "Software\\Acme\\Tool", "Acme"},
        {"Acme", nullptr, "Software\\Maravel\\QuillonV2", "Maravel"},
        {nullptr, nullptr, "Software\\Maravel\\QuillonV2", "Maravel"},
    };
    for (const auto& c : cases) {
        setDefault("RegistryKey", "Company", c.company);
        setDefault("RegistryKey", "Product", c.product);
        auto param = makeParam();
        // Reading the defaults is enough for the registry path; no folders have to be created by
        // Init.
        param->ReadDefaultSettings();
        EXPECT_EQ(param->GetRegistryPath().str(), c.path);
        EXPECT_EQ(param->GetCompanyName().str(), c.companyName);
        EXPECT_EQ(param->GetProductKind().str(), "Quillon");
    }
}

TEST_F(AppParamFixture, InitSwitchOutsideZeroToTwoBecomesOne)
{
    // Both ends of the range, 0 and 2, are kept. 3 and -1 lie just outside it and give 1, not the
    // nearest valid value.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"0", 0}, {"2", 2}, {"3", 1}, {"-1", 1}};
    for (const auto& c : cases) {
        setDefault("TRANSMEM", "InitSwitch", c.stored);
        auto param = makeParam();
        param->ReadDefaultSettings();
        EXPECT_EQ(param->m_nTMIniSw, c.expected) << c.stored;
    }
}

TEST_F(AppParamFixture, TranslationLimitIsReadAndNeverAboveTheDocumentLimit)
{
    // -1 means no limit, so it cannot simply be compared as the smaller number: 3 and -1 give 3.
    // Zero is a real limit, and so 0 and 1 give 0.
    const struct {
        const char* bootMax;
        const char* tranMax;
        int expected;
    } cases[] = {
        {"-1", nullptr, -1},  // no key: no limit
        {"3", nullptr, 3},    // no limit of its own: the document limit
        {"3", "-1", 3},
        {"3", "2", 2},
        {"3", "5", 3},        // above the document limit
        {"-1", "2", 2},       // without a document limit it stands
        {"0", "1", 0},
    };
    for (const auto& c : cases) {
        setDefault("ENGINE", "MultiBootMax", c.bootMax);
        setDefault("ENGINE", "MultiTranMax", c.tranMax);
        auto param = makeParam();
        param->ReadDefaultSettings();
        param->ReadEngineDefault();
        EXPECT_EQ(param->m_nMultiTranMax, c.expected) << c.bootMax << " " << (c.tranMax ? c.tranMax : "none");
    }
}

TEST(AppParamRecord, StringRecordSizesAndLengthCheck)
{
    DWORD buffer[8] = {};
    // A record is a 4-byte head followed by the text with its terminator, filled up to whole
    // words: \"abc\" takes 4 + 4 bytes, \"abcd\" 4 + 8. The pointer returned is to the last word
    // of the record, so the next record starts one word after it.
    EXPECT_EQ(PackString(buffer, "abc") - buffer, 1);  // 8 bytes: last word is the second
    EXPECT_EQ(PackString(buffer, "abcd") - buffer, 2);  // 12 bytes
    CString text;
    EXPECT_EQ(UnpackString(buffer, text), buffer + 2);
    EXPECT_EQ(text, "abcd");
    // The first byte counts the terminator too, so 3 stands for two characters. A count that does
    // not fit the text held is refused with a null pointer.
    reinterpret_cast<BYTE*>(buffer)[0] = 3;  // claims "ab" but holds "abcd"
    EXPECT_EQ(UnpackString(buffer, text), nullptr);
}

TEST_F(AppParamFixture, SetupBlockRoundTripAndSize)
{
    auto param = makeParam();
    param->SetStyleName(1, "");
    // The object has not been through Init, so the time is set here; the size below relies on its
    // 19 characters.
    param->StampUpdateTime(1);
    BYTE block[64] = {};
    int size = 0;
    ASSERT_TRUE(param->WriteSetupBlock(1, block, &size));
    // 19 characters and the terminator make 20 bytes, 24 with the head; an empty text still needs
    // 4 for its terminator and 4 for the head.
    EXPECT_EQ(size, 44);  // tag 12, empty name 8, 19-character time 24

    param->SetStyleName(0, "Mine");
    ASSERT_TRUE(param->WriteSetupBlock(0, block, &size));
    // A second object, so that the name can only have come from the block.
    auto reader = makeParam();
    EXPECT_TRUE(reader->ReadSetupBlock(0, block, size));
    EXPECT_EQ(reader->GetStyleName(0), "Mine");
}

TEST_F(AppParamFixture, SetupBlockWithoutTagClearsStyleName)
{
    auto param = makeParam();
    // Set beforehand to show that a refused block does not leave the old name standing.
    param->SetStyleName(0, "Mine");
    BYTE block[16] = {};
    PackString(reinterpret_cast<DWORD*>(block), "#OTHER#");
    EXPECT_FALSE(param->ReadSetupBlock(0, block, sizeof block));
    EXPECT_TRUE(param->GetStyleName(0).IsEmpty());
}

TEST_F(AppParamFixture, SetupBlockNeverReadsPastItsLength)
{
    // A record whose length runs past the block: the text present is taken,
    // nothing beyond the block is read and no third record is looked for.
    std::vector<BYTE> block(12 + 8, 0);
    PackString(reinterpret_cast<DWORD*>(block.data()), "#SETUP#");
    BYTE* second = block.data() + 12;
    // Claims far more than the 8 bytes left in the block. The 3 characters and the zero after them
    // are all that may be read.
    second[0] = 200;
    memcpy(second + 4, "Abc", 3);
    auto param = makeParam();
    EXPECT_TRUE(param->ReadSetupBlock(0, block.data(), static_cast<int>(block.size())));
    EXPECT_EQ(param->GetStyleName(0), "Abc");
    // Six bytes are too few even for the 12-byte tag record, so the read fails although the tag's
    // beginning is right.
    EXPECT_FALSE(param->ReadSetupBlock(1, block.data(), 6));
}

TEST_F(AppParamFixture, KeywordHistoryKeepsTwentyNewestFirst)
{
    auto param = makeParam();
    EXPECT_FALSE(param->AddKeywordHistory("   "));
    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE(param->AddKeywordHistory(("k" + std::to_string(i)).c_str()));
    // Trimmed, this is a keyword already in the list. The call succeeds, but the entry is not
    // moved to the front: with k20 at index 0, k5 stays at 15.
    EXPECT_TRUE(param->AddKeywordHistory(" k5 "));
    EXPECT_EQ(param->GetWebHistoryItem(2, 0), "k20");
    EXPECT_EQ(param->GetWebHistoryItem(2, 15), "k5");
    // A new word at full length pushes out the oldest, k1. The list then runs from k21 at index 0
    // to k2 at index 19, and index 20 throws.
    EXPECT_TRUE(param->AddKeywordHistory("k21"));
    EXPECT_EQ(param->m_webSearch.m_keyword.size(), 20u);
    EXPECT_EQ(param->GetWebHistoryItem(2, 0), "k21");
    EXPECT_EQ(param->GetWebHistoryItem(2, 19), "k2");
    EXPECT_THROW(param->GetWebHistoryItem(2, 20), std::invalid_argument);
    // With the history switched off, new words are refused.
    param->m_webSearch.m_nHistoryKeyword = 0;
    EXPECT_FALSE(param->AddKeywordHistory("k22"));
}

TEST_F(AppParamFixture, FrameMapFallsBackToCurrentFrame)
{
    auto param = makeParam();
    EXPECT_EQ(param->GetDocParam(nullptr), nullptr);
    // Only a key for the map. It points to no window and must not be dereferenced.
    CWnd* frame = reinterpret_cast<CWnd*>(0x10);
    // The map owns its parameters and deletes them with itself.
    CdataDocParam* doc = new CdataDocParamEJ(param.get(), nullptr);
    param->SetDocParam(frame, doc);
    // A null frame means the current one. None has been set yet, so adding an entry to the map is
    // not enough to find it.
    EXPECT_EQ(param->GetDocParam(nullptr), nullptr);
    param->SetCurrentChildFrame(frame);
    EXPECT_EQ(param->GetDocParam(nullptr), doc);
    EXPECT_EQ(param->FindChildFrame(doc), frame);
    EXPECT_EQ(param->FindChildFrame(nullptr), nullptr);
}

TEST(AppParamFont, ParseLogFontTexts)
{
    LOGFONT lf;
    // Ten numbers and then the face name, whose surrounding spaces are cut off while the one
    // inside stays.
    ASSERT_TRUE(ParseLogFont(&lf, "-16,0,0,0,400,128,3,2,1,49, Face Name "));
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 49);
    EXPECT_STREQ(lf.lfFaceName, "Face Name");

    // Five numbers are enough. The structure still holds the values parsed above, so the zero
    // character set and empty name show that fields not given are reset.
    ASSERT_TRUE(ParseLogFont(&lf, "-12,1,2,3,700"));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfOrientation, 3);
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_STREQ(lf.lfFaceName, "");

    // lfFaceName has room for 32 characters including the terminator. A name of 32 is dropped
    // whole, not shortened, while one of 31 just fits; the numbers are accepted either way.
    ASSERT_TRUE(ParseLogFont(&lf, ("1,0,0,0,400,0,0,0,0,0," + std::string(32, 'x')).c_str()));
    EXPECT_STREQ(lf.lfFaceName, "");
    ASSERT_TRUE(ParseLogFont(&lf, ("1,0,0,0,400,0,0,0,0,0," + std::string(31, 'x')).c_str()));
    EXPECT_EQ(strlen(lf.lfFaceName), 31u);

    // Marker value: a refused text must leave the caller's structure as it was.
    lf.lfHeight = 99;
    EXPECT_FALSE(ParseLogFont(&lf, ""));
    EXPECT_EQ(lf.lfHeight, 99);
}

TEST(AppParamFrame, TaskBarTrimsWorkArea)
{
    const RECT screen{0, 0, 1280, 1024};
    // A bar at the top or left also shortens the area at the bottom or right, because the result
    // is measured from 0, 0: a top bar of 40 gives 1024 - 40 = 984, and a left bar of 80 gives
    // 1280 - 80 = 1200.
    const struct {
        const char* where;
        RECT bar;
        RECT expected;
    } cases[] = {
        {"bottom", {0, 984, 1280, 1024}, {0, 0, 1280, 984}},
        {"right", {1200, 0, 1280, 1024}, {0, 0, 1200, 1024}},
        {"top", {0, 0, 1280, 40}, {0, 0, 1280, 984}},
        {"left", {0, 0, 80, 1024}, {0, 0, 1200, 1024}},
    };
    for (const auto& c : cases) {
        const RECT r = TrimWorkArea(screen, &c.bar);
        EXPECT_EQ(r.right, c.expected.right) << c.where;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.where;
    }
    // Without a task bar the screen is returned uncut.
    EXPECT_EQ(TrimWorkArea(screen, nullptr).bottom, 1024);
}

TEST(AppParamFrame, ArrangeSizesScaleWithWorkArea)
{
    // The size is multiplied by extent and divided by reference: 270 * 620 / 1240 = 135 and 230 *
    // 2056 / 1028 = 460. At the reference extent it stays unchanged.
    const struct {
        int value, extent, reference, expected;
    } cases[] = {{270, 1240, 1240, 270}, {230, 1028, 1028, 230}, {270, 620, 1240, 135}, {230, 2056, 1028, 460}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleArrangeSize(c.value, c.extent, c.reference), c.expected) << c.extent;
}

}  // namespace
