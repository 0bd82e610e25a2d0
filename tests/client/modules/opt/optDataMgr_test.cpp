// The option records and the option data manager: the records' conversions
// and engine-list rules, the load and save of every group against the
// application's and a window's parameters, the settings store round trip, and
// a settings file exported and imported again.
#include "optDataMgr.h"

#include "client/modules/param/appParamFixture.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "engineAccessData.h"
#include "platform/literal.h"
#include "platform/window.h"

#include <stdexcept>

namespace {

// One stored pair, the pair the page shows for it, and the pair written when the page is saved
// unchanged. The stored values may differ before and after, since loading normalises what is out
// of range.
struct SubjectCase {
    int syugo, ryaku;  // as stored
    int subject, sub;  // as the page shows them
    int syugoBack, ryakuBack;
};

class SubjectKeys : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(SubjectKeys, LoadAndSaveConvertAsTheRecordSays)
{
    const SubjectCase& c = GetParam();
    // -9 occurs in no expected result, so an output the conversion fails to set shows up as a
    // mismatch.
    int subject = -9, sub = -9, syugo = -9, ryaku = -9;
    OptSubjectFromKeys(c.syugo, c.ryaku, &subject, &sub);
    EXPECT_EQ(subject, c.subject);
    EXPECT_EQ(sub, c.sub);
    OptSubjectToKeys(subject, sub, &syugo, &ryaku);
    EXPECT_EQ(syugo, c.syugoBack);
    EXPECT_EQ(ryaku, c.ryakuBack);
}

// Stored syugo 1 and 2 become subjects 0 and 1, with ryaku as the sub-choice. Values from 3 to 6
// share subject 2 and give the sub-choice themselves: 4 loads as (2, 1) and saves as (4, 1),
// whatever ryaku was. A ryaku of 7 drops to 0, and an unknown syugo such as 0 or 9 loads as (0, 0)
// and saves as (1, 0).
INSTANTIATE_TEST_SUITE_P(Table, SubjectKeys,
                         ::testing::Values(SubjectCase{1, 2, 0, 2, 1, 2}, SubjectCase{2, 3, 1, 3, 2, 3},
                                           SubjectCase{2, 7, 1, 0, 2, 0}, SubjectCase{4, 0, 2, 1, 4, 1},
                                           SubjectCase{6, 0, 2, 3, 6, 3}, SubjectCase{3, 2, 2, 0, 3, 0},
                                           SubjectCase{0, 2, 0, 0, 1, 0}, SubjectCase{9, 1, 0, 0, 1, 0}));

// Each field falls back on its own. With (2, 7) the subject stands and only the sub-choice drops
// to 0, giving syugo 3; with (5, 1) the subject becomes the first, but sub-choice 1 survives as
// ryaku 1.
TEST(OptRecords, SaveOfOutOfRangeSubjectFieldsFallsBackToTheFirstChoice)
{
    int syugo = 0, ryaku = 0;
    OptSubjectToKeys(2, 7, &syugo, &ryaku);
    EXPECT_EQ(syugo, 3);
    EXPECT_EQ(ryaku, 0);
    OptSubjectToKeys(5, 1, &syugo, &ryaku);
    EXPECT_EQ(syugo, 1);
    EXPECT_EQ(ryaku, 1);
}

TEST(OptRecords, AspectAndSpellValuesOutsideTheirRangesBecomeTheFirst)
{
    // Stored aspects run from 1 to 3 and the page's from 0 to 2, so 0 and 4 lie just outside at
    // either end and give the first choice. Saving adds the 1 back: 2 becomes 3, and the invalid 7
    // becomes 1.
    const int aspects[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {4, 0}};
    for (const auto& a : aspects)
        EXPECT_EQ(OptAspectFromKey(a[0]), a[1]) << a[0];
    EXPECT_EQ(OptAspectToKey(2), 3);
    EXPECT_EQ(OptAspectToKey(7), 1);
    EXPECT_EQ(OptSyntaxLevelValue(5), 0);
    EXPECT_EQ(OptSyntaxLevelValue(2), 2);
    EXPECT_EQ(OptSpellCheckValue(3), 0);
    EXPECT_EQ(OptSpellCheckValue(1), 1);
}

TEST(OptRecords, ColoursAreRedGreenBlueTextAndOtherTextReadsAsBlack)
{
    EXPECT_EQ(std::string(FormatOptColor(RGB(230, 255, 1)).GetString()), "230,255,1");
    EXPECT_EQ(ParseOptColor("0,128,255"), RGB(0, 128, 255));
    // Black is the value 0, so a failed parse looks the same as a stored "0,0,0". Text with too
    // few parts, such as "1,2", is refused as a whole and not read as a partial colour.
    EXPECT_EQ(ParseOptColor("blue"), 0u);
    EXPECT_EQ(ParseOptColor("1,2"), 0u);
}

TEST(OptRecords, InitialValuesAreTheRecordsOwn)
{
    // These are the values before any Load. An engine index of -1 selects no entry, which fits a
    // list that starts out empty.
    const CoptInfoData info;
    EXPECT_EQ(info.m_nKind, 2);
    EXPECT_EQ(info.m_nMode, -1);
    const CoptSystemData system;
    EXPECT_EQ(system.m_nBackupInterval, 0);
    EXPECT_EQ(system.m_bDownloadOnBoot, 1);
    EXPECT_EQ(system.m_bDownloadOnBootConfirm, 1);
    const CoptWebData web;
    EXPECT_EQ(web.m_nEngineIndex, -1);
    EXPECT_EQ(web.m_nEngineMax, 0);
    EXPECT_EQ(web.m_nCharSize, -1);
    EXPECT_EQ(web.m_bFixedWindow, 1);
    const CoptFontData font;
    EXPECT_EQ(font.m_bCondenseLines, 1);
    EXPECT_EQ(font.m_nPointSize, 0);
}

// Builds a list whose entries can be told apart after moves and removals: entry i is named "engine
// i" and has encoding i % 4, so three engines carry encodings 0, 1 and 2. The maximum starts at 0
// in a new record and is set before anything is added.
CoptWebData engines(int count)
{
    CoptWebData web;
    web.m_nEngineMax = 30;
    for (int i = 0; i < count; ++i) {
        CString n;
        n.Format("engine %d", i);
        EXPECT_TRUE(web.AddEngine(i, n, "https://site/", "https://site/?q=", static_cast<BYTE>(i % 4)));
    }
    return web;
}

TEST(OptRecords, DictionaryKindsHaveTheirLabels)
{
    // Kind 5 and kind 0 stand for values without a label of their own; both must give the "unknown
    // kind" text and not an empty string.
    const std::pair<int, const char*> kinds[] = {{1, "基本語"},       {2, "ユーザー(書込)"}, {3, "ユーザー(読込)"},
                                                 {4, "専門語"},       {6, "旧ユーザー"},     {7, "ユーザー(共有)"},
                                                 {5, "種類不明"},     {0, "種類不明"}};
    for (const auto& [kind, label] : kinds) {
        CoptDictParam p;
        p.m_nKind = kind;
        CString text;
        p.GetKindName(&text, FALSE);
        EXPECT_EQ(std::string(text.GetString()), J(label)) << kind;
    }
    CoptDictParam p;
    p.m_nKind = 3;
    CString text;
    // TRUE puts the same label in heavy brackets.
    p.GetKindName(&text, TRUE);
    EXPECT_EQ(std::string(text.GetString()), J("【ユーザー(読込)】"));
}

// Two dictionaries in use (the basic one and a writable user one) and one
// read-only user dictionary available.
CoptDictData threeDicts()
{
    CoptDictData d;
    // The fourth argument tells whether the dictionary is in use and the sixth becomes m_nKeyID,
    // which the merge test reads back as 7 for its new entry.
    d.AddParam(1, J("基本語辞書").c_str(), "/sys/ej/dic/basic", 1, RGB(1, 2, 3), 1, 0);
    d.AddParam(2, J("ユーザー辞書").c_str(), "/u/ej/user", 1, RGB(4, 5, 6), 2, 1);
    d.AddParam(2, J("旅行 “用語”").c_str(), "/u/ej/travel", 0, RGB(7, 8, 9), 3, 0);
    // Both lists hold indexes into m_params, and their order is the dictionaries' order: here the
    // user dictionary comes before the basic one. Adding or removing a parameter therefore has to
    // keep these indexes in step.
    d.m_anActive = {1, 0};
    d.m_anAvailable = {2};
    return d;
}

TEST(OptRecords, DictionaryMergeAddsNewOnesUnusedAndDropsGoneOnesButTheDefault)
{
    CoptDictData d = threeDicts();
    CoptDictData other = threeDicts();
    // Removing index 2 takes "travel" out before "new" is added, so "new" stands at index 2 in
    // this record.
    other.RemoveParamAt(2);
    other.AddParam(2, "new", "/u/ej/NEW", 1, RGB(9, 9, 9), 7, 0);
    // The record has lost "travel" and the default user dictionary, and
    // gained "new".
    CoptDictData withoutDefault = other;
    withoutDefault.RemoveParamAt(1);
    // The capitals show that the default dictionary's path is matched without regard to case. It
    // is absent from the merged set and would be dropped like "travel" if the match failed.
    d.Merge(withoutDefault, "/U/EJ/USER");
    ASSERT_EQ(d.m_params.size(), 3u);
    EXPECT_EQ(std::string(d.m_params[0]->m_strPath.GetString()), "/sys/ej/dic/basic");
    EXPECT_EQ(std::string(d.m_params[1]->m_strPath.GetString()), "/u/ej/user");
    const CoptDictParam& added = *d.m_params[2];
    EXPECT_EQ(std::string(added.m_strPath.GetString()), "/u/ej/NEW");
    // The incoming entry was writable (2) and in use (1), but a merged newcomer is entered as
    // read-only (3) and unused, so a merge does not change which dictionaries take part in
    // translation.
    EXPECT_EQ(added.m_nKind, 3);
    EXPECT_EQ(added.m_bUsed, 0);
    EXPECT_EQ(added.m_nKeyID, 7);
    EXPECT_EQ(d.m_anActive, (std::vector<int>{1, 0}));
    // Index 2 meant "travel" before the merge and means "new" now: the old entry left the list and
    // the newcomer was appended to the available ones.
    EXPECT_EQ(d.m_anAvailable, (std::vector<int>{2}));
    // Merging the same set again changes nothing.
    d.Merge(withoutDefault, "/u/ej/user");
    // Known paths are recognised, so a repeated merge adds no duplicates.
    EXPECT_EQ(d.m_params.size(), 3u);
}

TEST(OptRecords, DictionaryResetKeepsOnlyTheDefaultUserDictionaryWritableAndClearsColours)
{
    CoptDictData source = threeDicts();
    CoptDictData d;
    // The default here is "travel", given in another case. It stays writable (2), while the other
    // user dictionary, writable in the source, becomes read-only (3).
    d.CopyForReset(source, "/u/EJ/travel");
    EXPECT_EQ(d.m_params[1]->m_nKind, 3);
    EXPECT_EQ(d.m_params[2]->m_nKind, 2);
    for (const auto& p : d.m_params)
        EXPECT_EQ(p->m_crColor, 0u);
    EXPECT_EQ(d.m_anActive, source.m_anActive);
    // A copy is a deep copy.
    CoptDictData copy = source;
    // m_params holds pointers, so a copy that shared them would rename the source's dictionary
    // too.
    copy.m_params[0]->m_strName = "x";
    EXPECT_EQ(std::string(source.m_params[0]->m_strName.GetString()), J("基本語辞書"));
}

TEST(OptRecords, TheEngineListHoldsThirtyAndKeepsItsFourListsParallel)
{
    // Indexes 0 to 29 fill the list, and the next insertion is refused by its return value,
    // leaving the count at 30.
    CoptWebData full = engines(30);
    EXPECT_FALSE(full.AddEngine(0, "one more", "s", "k", 0));
    EXPECT_EQ(full.GetEngineCount(), 30);
    CoptWebData web = engines(3);
    // The name is not among the arguments and stays "engine 1"; site, keyword address and encoding
    // are replaced together.
    web.ModifyEngine(1, J("https://例え.jp/").c_str(), "https://x/?k=", 2);
    EXPECT_EQ(std::string(web.m_astrEngineName[1].GetString()), "engine 1");
    EXPECT_EQ(web.m_abyEngineEncode[1], 2);
    // TRUE moves an entry up, giving engine 1, engine 0, engine 2. All of the entry's fields have
    // to move together, so the site and encoding set above are looked for at index 0.
    web.MoveEngine(1, TRUE);
    EXPECT_EQ(std::string(web.m_astrEngineName[0].GetString()), "engine 1");
    EXPECT_EQ(std::string(web.m_astrEngineSite[0].GetString()), J("https://例え.jp/"));
    EXPECT_EQ(web.m_abyEngineEncode[0], 2);
    // The first entry has no place above it, and index 3 is one past the end of three entries.
    // Both are errors of the caller, reported by an exception, unlike the full list, which returns
    // FALSE.
    EXPECT_THROW(web.MoveEngine(0, TRUE), std::invalid_argument);
    EXPECT_THROW(web.ModifyEngine(3, "s", "k", 0), std::invalid_argument);
    web.RemoveEngine(0);
    EXPECT_EQ(web.m_astrEngineName.size(), 2u);
    EXPECT_EQ(web.m_astrEngineSite.size(), 2u);
    EXPECT_EQ(web.m_astrEngineKeyword.size(), 2u);
    EXPECT_EQ(web.m_abyEngineEncode.size(), 2u);
    // The names are now engine 0 and engine 2. The match stands at position 1, so the first
    // argument is not the position of the entry looked for. The comparison respects case.
    EXPECT_TRUE(web.HasEntry(0, "engine 2"));
    EXPECT_FALSE(web.HasEntry(0, "Engine 2"));
    EXPECT_FALSE(web.HasEntry(3, "engine 2"));
}

// An installation, its application parameters, and an EJ or JE window bound
// as the current child frame.
class OptManager : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        app = initParam();
    }
    // The frame is unlinked as the current child before its document parameters are removed, and
    // both steps happen while the application object still exists.
    void TearDown() override
    {
        if (app) {
            app->SetCurrentChildFrame(nullptr);
            app->RemoveDocParam(&frame);
        }
    }
    // Registers new document parameters under the frame and then makes the frame current, which is
    // how a CoptDataMgr finds its window. Tests set fields through the returned pointer before
    // Load and read them after Save.
    template <class Doc>
    Doc* bind()
    {
        auto* doc = new Doc(app.get(), nullptr);
        app->SetDocParam(&frame, doc);
        app->SetCurrentChildFrame(&frame);
        return doc;
    }
    std::unique_ptr<CdataAppParam> app;
    CWnd frame;
};

TEST_F(OptManager, KindAndDirectionFolderFollowTheCurrentWindow)
{
    // This manager has to load before bind is called, since it covers the state without a current
    // window: kind 2 and no direction folder.
    CoptDataMgr none(app.get());
    none.Load(0);
    EXPECT_EQ(none.GetKind(), 2);
    EXPECT_TRUE(none.m_info.m_strUserDirPath.IsEmpty());
    EXPECT_EQ(std::string(none.m_other[OPT_CURRENT].m_strSettingsFile.GetString()),
              std::string(app->GetUserPath().GetString()) + "option.ini");
    bind<CdataDocParamJE>();
    CoptDataMgr je(app.get());
    // Load(0) above filled in the settings file name; Load(1) leaves it empty.
    je.Load(1);
    EXPECT_EQ(je.GetKind(), 1);
    EXPECT_TRUE(je.IsJE());
    EXPECT_EQ(std::string(je.m_info.m_strUserDirPath.GetString()), std::string(app->GetUserSubPath(1).GetString()));
    // The settings file belongs to the options sheet only.
    EXPECT_TRUE(je.m_other[OPT_CURRENT].m_strSettingsFile.IsEmpty());
}

TEST_F(OptManager, EJModesLoadFromTheWindowAndSaveBackToItAndTheStore)
{
    CdataDocParamEJ* doc = bind<CdataDocParamEJ>();
    doc->m_mode.m_nDesumasu = 0;
    doc->m_mode.m_nProperNoun = 1;
    // Level 5 is out of range. It is corrected to 0 on loading, and Save then writes the corrected
    // value back to the window even though the test does not touch it.
    doc->m_nSyntaxLevel = 5;
    CoptDataMgr manager(app.get());
    manager.Load(1);
    EXPECT_EQ(manager.m_mode[OPT_CURRENT].m_bProperNoun, 1);
    EXPECT_EQ(manager.m_spell[OPT_CURRENT].m_nSyntaxLevel, 0);
    CoptModeData& mode = manager.m_mode[OPT_CURRENT];
    mode.m_bDesumasu = 1;
    // All three memory searches and the machine translation are switched off, which would leave
    // nothing to translate with. Save resolves this by writing 1 for the machine translation.
    mode.m_bTmExact = mode.m_bTmPattern = mode.m_bTmNear = 0;
    mode.m_bTmMachine = 0;
    manager.Save(nullptr);
    EXPECT_EQ(doc->m_mode.m_nDesumasu, 1);
    EXPECT_EQ(doc->m_nSyntaxLevel, 0);
    // With no memory search the machine translation stays on.
    EXPECT_EQ(doc->m_nTMSrchKelmo, 1);
    // A window opened afterwards reads the same switches from the store.
    CdataDocParamEJ fresh(app.get(), nullptr);
    // This object is not bound to the frame and was not touched by the manager, so the values it
    // reads can only come from the store.
    fresh.ReadSettings(nullptr);
    EXPECT_EQ(fresh.m_mode.m_nDesumasu, 1);
    EXPECT_EQ(fresh.m_mode.m_nProperNoun, 1);
}

TEST_F(OptManager, TranslationChoicesCopyOnlyGroupsOfTheirOwnLengthAndReachTheStore)
{
    CdataDocParamEJ* doc = bind<CdataDocParamEJ>();
    // The defaults: the first candidate of each row but the katakana and
    // other rows that have their own.
    ASSERT_EQ(doc->m_specList[0].size(), 9u);
    // This choice must not arrive: the next step shortens the group to eight entries, so Load
    // skips it and part 4 stays empty.
    doc->m_specList[0][4] = J("～ものとする");
    // Eight auxiliaries where the group has nine: that group is left alone.
    doc->m_specList[0].pop_back();
    // The parts form one flat array with the groups end to end: 9, 8, 15 and 5 entries. Group 3
    // therefore starts at 9 + 8 + 15 = 32 and ends at 36, and the next group starts at 37.
    doc->m_specList[3][0] = J("この");
    CoptDataMgr manager(app.get());
    manager.Load(1);
    CoptPartData& part = manager.m_part[OPT_CURRENT];
    EXPECT_TRUE(part.m_astrPart[4].IsEmpty());
    EXPECT_EQ(std::string(part.m_astrPart[9 + 8 + 15].GetString()), J("この"));
    EXPECT_EQ(std::string(part.m_astrPart[9].GetString()), J("<< 辞書の訳 >>"));
    EXPECT_EQ(std::string(part.m_astrPart[37].GetString()), J("辞書登録のまま"));
    EXPECT_EQ(std::string(part.m_astrPart[38].GetString()), J("・（全角中点）"));
    EXPECT_EQ(std::string(part.m_astrPart[41].GetString()), J("。 (句点)"));
    // Part 0 belongs to the group of the wrong length, so Save must not write it. Part 33 is entry
    // 1 of group 3, whose length matches, and must reach both the window and the store.
    part.m_astrPart[0] = J("～できる");
    part.m_astrPart[9 + 8 + 15 + 1] = J("弊社 “御中”");
    manager.Save(nullptr);
    // The window's shortened list keeps its eight entries and its old first choice.
    EXPECT_EQ(doc->m_specList[0].size(), 8u);
    EXPECT_EQ(std::string(doc->m_specList[0][0].GetString()), J("<< 辞書の訳 >>"));
    EXPECT_EQ(std::string(doc->m_specList[3][1].GetString()), J("弊社 “御中”"));
    // The defaults copy holds the built-in choices again.
    manager.LoadDefaultPart(nullptr);
    // Only the OPT_DEFAULT copy is reloaded; the edited text in OPT_CURRENT is not what is read
    // here.
    EXPECT_EQ(std::string(manager.m_part[OPT_DEFAULT].m_astrPart[9 + 8 + 15 + 1].GetString()), J("<< 辞書の訳 >>"));
    EXPECT_EQ(std::string(manager.m_part[OPT_DEFAULT].m_astrPart[39].GetString()), J("<< 自動変換 >>"));
    // A window opened afterwards reads the saved choice from the store.
    CdataDocParamEJ fresh(app.get(), nullptr);
    fresh.ReadSettings(nullptr);
    ASSERT_EQ(fresh.m_specList[3].size(), 5u);
    EXPECT_EQ(std::string(fresh.m_specList[3][1].GetString()), J("弊社 “御中”"));
}

TEST_F(OptManager, DictionariesLoadFromTheWindowAndSaveBackInTheirOrder)
{
    CdataDocParamEJ* doc = bind<CdataDocParamEJ>();
    DdataDocParamDictInfo& info = doc->m_dictInfo;
    // The id doubles as the red part of the colour, so that entries differ in both.
    auto entry = [](int kind, const char* name, const char* path, int id) {
        CengineAccessDataDict e;
        e.SetKind(kind);
        e.SetDictName(J(name).c_str());
        e.SetPathName(path);
        e.SetID(id);
        e.SetColor(RGB(id, 0, 0));
        return e;
    };
    ASSERT_NE(info.m_pAvailList, nullptr);
    // The direction's list is shared by every window: restored afterwards.
    struct Restore {
        // The list is copied when this object is created, before the Clear below. The destructor
        // puts it back even when an ASSERT leaves the test early, so later tests see the shared
        // list unchanged.
        CengineAccessDataDictList* list;
        CengineAccessDataDictList kept;
        ~Restore() { *list = kept; }
    } restore{info.m_pAvailList, *info.m_pAvailList};
    info.m_pAvailList->Clear();
    info.m_pAvailList->Add(entry(2, "ユーザー辞書", "/u/ej/user", 2));
    info.m_pAvailList->Add(entry(2, "旅行", "/u/ej/travel", 3));
    info.m_pAvailList->Add(entry(4, "医学", "/sys/ej/med", 4));
    // Loading numbers the available list first: user 0, travel 1, medical 2. The basic dictionary
    // is not in it and is appended as 3. The window's order travel, user, basic thus becomes {1,
    // 0, 3}, with travel matched despite its capitals, and medical is left as available.
    info.m_dictList.Clear();
    info.m_dictList.Add(entry(2, "旅行", "/U/EJ/TRAVEL", 3));
    info.m_dictList.Add(entry(2, "ユーザー辞書", "/u/ej/user", 2));
    info.m_dictList.Add(entry(1, "基本語辞書", "/sys/ej/basic", 1));
    info.m_dictList.Add(entry(4, "不明", "/nowhere", 9));
    info.m_nUseLearnDic = 1;
    info.m_strLearnDic = "/u/ej/learn";
    CoptDataMgr manager(app.get());
    manager.Load(1);
    const CoptDictData& d = manager.m_dict[OPT_CURRENT];
    // The unknown basic dictionary is appended in use; the unknown field
    // dictionary is dropped; the second writable one reads as read-only.
    ASSERT_EQ(d.m_params.size(), 4u);
    EXPECT_EQ(d.m_anActive, (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(d.m_anAvailable, (std::vector<int>{2}));
    // Travel comes first in the window's order, so it is the one that stays writable; the user
    // dictionary after it turns read-only.
    EXPECT_EQ(d.m_params[1]->m_nKind, 2);
    EXPECT_EQ(d.m_params[0]->m_nKind, 3);
    EXPECT_EQ(d.m_params[3]->m_nKind, 1);
    // The ".ldc" extension is added on loading and taken off again on saving, as the last check of
    // this test shows.
    EXPECT_EQ(std::string(d.m_strLearningPath.GetString()), "/u/ej/learn.ldc");
    // Reordered, with the field dictionary in use and learning read-only.
    CoptDictData& c = manager.m_dict[OPT_CURRENT];
    // The new order is basic, medical, travel, user. Index 2 moves from the available list to the
    // active one, so it is removed there and its used flag is set to match.
    c.m_anActive = {3, 2, 1, 0};
    c.m_anAvailable.clear();
    c.m_params[2]->m_bUsed = 1;
    c.m_bLearningReadOnly = 1;
    manager.Save(nullptr);
    ASSERT_EQ(info.m_dictList.GetCount(), 4);
    EXPECT_EQ(std::string(info.m_dictList.GetAt(0)->GetPathName().GetString()), "/sys/ej/basic");
    EXPECT_EQ(std::string(info.m_dictList.GetAt(1)->GetPathName().GetString()), "/sys/ej/med");
    // Kinds are saved as they were loaded: travel writable, user read-only.
    EXPECT_EQ(info.m_dictList.GetAt(2)->GetKind(), 2);
    EXPECT_EQ(info.m_dictList.GetAt(3)->GetKind(), 3);
    // The available list holds every dictionary but the basic one.
    EXPECT_EQ(info.m_pAvailList->GetCount(), 3);
    EXPECT_EQ(info.m_nLearnDicReadOnly, 1);
    EXPECT_EQ(std::string(info.m_strLearnDic.GetString()), "/u/ej/learn");
}

TEST_F(OptManager, JEModesConvertTheSubjectKeysBothWays)
{
    CdataDocParamJE* doc = bind<CdataDocParamJE>();
    // Syugo 4 alone selects subject 2 with sub-choice 1. The stored ryaku of 0 plays no part in
    // that, and Save replaces it with the sub-choice, 1.
    doc->m_mode.m_nSyugo = 4;
    doc->m_mode.m_nShugoRyaku = 0;
    doc->m_mode.m_nSiteiru = 3;
    doc->m_specList = {"digit"};
    CoptDataMgr manager(app.get());
    manager.Load(1);
    const CoptModeJEData& m = manager.m_modeJE[OPT_CURRENT];
    EXPECT_EQ(m.m_nSubject, 2);
    EXPECT_EQ(m.m_nSubjectSub, 1);
    EXPECT_EQ(m.m_nAspect, 2);
    EXPECT_EQ(std::string(manager.m_partJE[OPT_CURRENT].m_astrPart.GetString()), "digit");
    manager.Save(nullptr);
    EXPECT_EQ(doc->m_mode.m_nSyugo, 4);
    EXPECT_EQ(doc->m_mode.m_nShugoRyaku, 1);
    EXPECT_EQ(doc->m_mode.m_nSiteiru, 3);
}

TEST_F(OptManager, JEDefaultsTakeThePronounOfAnIndexWithinItsList)
{
    bind<CdataDocParamJE>();
    CoptDataMgr manager(app.get());
    manager.Load(1);
    manager.LoadDefaultModeJE(nullptr);
    manager.LoadDefaultPartJE(nullptr);
    const CoptModeJEData& d = manager.m_modeJE[OPT_DEFAULT];
    // The index counts from 1 and the table from 0, so index 1 takes entry 0 and index 7 entry 6.
    // An index outside that range names no pronoun, and the text is then not compared.
    if (d.m_nSubjectIndex >= 1 && d.m_nSubjectIndex <= 7) {
        EXPECT_EQ(std::string(d.m_strSubject.GetString()), kOptSubjects[d.m_nSubjectIndex - 1]);
    }
    EXPECT_EQ(std::string(manager.m_partJE[OPT_DEFAULT].m_astrPart.GetString()), "auto");
}

TEST_F(OptManager, ApplicationGroupsRoundTripTheSettingsStore)
{
    bind<CdataDocParamEJ>();
    CoptDataMgr manager(app.get());
    manager.Load(0);
    manager.m_system[OPT_CURRENT].m_nBackupInterval = 37;
    // The window type is stored one higher than the record holds it, so 1 here is written as
    // NewType 2. The value -1 for m_nTmPrepare is stored as 0 and must become -1 again on the way
    // back.
    manager.m_system[OPT_CURRENT].m_nNewWindowType = 1;
    manager.m_system[OPT_CURRENT].m_nTmPrepare = -1;
    manager.m_font[OPT_CURRENT].m_nPointSize = 13;
    manager.m_font[OPT_CURRENT].m_crColor[OPTCOLOR_BACK2] = RGB(1, 2, 3);
    manager.m_editor[OPT_CURRENT].m_bRuledLine = 1;
    manager.m_editor[OPT_CURRENT].m_bMouseOver = 0;
    manager.Save(nullptr);
    // The next start reads them back.
    auto again = initParam();
    EXPECT_EQ(again->GetStoredBackupInterval(), 37);
    EXPECT_EQ(userKey("FRAME").GetInt("NewType", 0), 2);
    EXPECT_EQ(again->m_nTMIniSw, 0);
    EXPECT_EQ(again->m_font.m_nPointSize, 13);
    EXPECT_EQ(again->m_font.m_color[APPCOLOR_EDBK2], RGB(1, 2, 3));
    EXPECT_EQ(again->m_editor.m_nRuledLine, 1);
    EXPECT_EQ(again->m_nMouseOver, 0);
    // And a manager loads what is stored: TMIniSw 0 reads as -1.
    CoptDataMgr reloaded(again.get());
    reloaded.Load(0);
    EXPECT_EQ(reloaded.m_system[OPT_CURRENT].m_nTmPrepare, -1);
}

TEST_F(OptManager, AnExportedSettingsFileRestoresEveryValueOnImport)
{
    bind<CdataDocParamEJ>();
    CoptDataMgr manager(app.get());
    manager.Load(0);
    manager.m_font[OPT_CURRENT].m_nPointSize = 15;
    manager.m_web[OPT_CURRENT].m_bHistoryKeyword = 0;
    // The name contains a full-width space, which has to survive the trip through the file.
    manager.m_bookmark[OPT_CURRENT].m_categories = {{J("重要　メモ").c_str(), RGB(9, 8, 7)}};
    manager.Save(nullptr);
    const std::string file = inner(os("option.ini"));
    // The header is written before the settings; the end of the test checks that its section opens
    // the file.
    manager.WriteSettingsHeader(file.c_str());
    manager.WriteSettings(file.c_str());
    CString version;
    // -5 shows that the reader really sets the mode, which is expected to be 0.
    int mode = -5;
    manager.ReadSettingsHeader(file.c_str(), &version, &mode);
    EXPECT_EQ(version, app->GetProductRegName());
    EXPECT_EQ(mode, 0);
    // Everything changes, then the import brings every value back.
    const DdataAppParamFont font = app->m_font;
    app->m_font.m_nPointSize = 40;
    app->m_font.m_color[APPCOLOR_F3] = 0;
    app->m_webSearch.m_nHistoryKeyword = 1;
    app->m_bookmarkCategories.clear();
    app->SetBackupInterval(59);
    manager.ImportSettings(file.c_str());
    EXPECT_EQ(app->m_font.m_nPointSize, 15);
    // The whole LOGFONT is compared byte by byte, so the import has to restore each field and also
    // the bytes of the face name after its end.
    EXPECT_EQ(std::memcmp(&app->m_font.m_lfJapanese, &font.m_lfJapanese, sizeof(LOGFONT)), 0);
    EXPECT_EQ(app->m_font.m_color[APPCOLOR_F3], font.m_color[APPCOLOR_F3]);
    EXPECT_EQ(app->m_webSearch.m_nHistoryKeyword, 0);
    ASSERT_EQ(app->m_bookmarkCategories.size(), 1u);
    EXPECT_EQ(app->m_bookmarkCategories[0].m_strName, J("重要　メモ").c_str());
    EXPECT_EQ(app->m_bookmarkCategories[0].m_crColor, RGB(9, 8, 7));
    EXPECT_EQ(app->GetStoredBackupInterval(), manager.m_system[OPT_CURRENT].m_nBackupInterval);
    // The file starts with its header.
    std::ifstream in(os("option.ini"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 8), "[APPENV]");
}

TEST_F(OptManager, DefaultsComeFromTheMachineDefaults)
{
    setDefault("FILE", "BackupInterval", "7");
    setDefault("FRAME", "NewType", "2");
    // SetUp has already built an application object, so it is built again to pick up the defaults
    // just set. Binding has to follow, because the frame must be registered with the new object.
    app = initParam();
    bind<CdataDocParamEJ>();
    CoptDataMgr manager(app.get());
    manager.Load(0);
    manager.LoadDefaultSystem();
    manager.LoadDefaultEditor();
    manager.LoadDefaultFont();
    EXPECT_EQ(manager.m_system[OPT_DEFAULT].m_nBackupInterval, 7);
    // NewType 2 reads as window type 1, the same offset of one as in the stored settings.
    EXPECT_EQ(manager.m_system[OPT_DEFAULT].m_nNewWindowType, 1);
    EXPECT_EQ(manager.m_editor[OPT_DEFAULT].m_bMouseOver, 1);
    EXPECT_EQ(manager.m_font[OPT_DEFAULT].m_crColor[OPTCOLOR_BACK1], RGB(230, 255, 230));
    EXPECT_EQ(manager.m_font[OPT_DEFAULT].m_crColor[OPTCOLOR_DEFINED], RGB(240, 0, 140));
}

}  // namespace
