// Value classes of the engine-access library.
#include "engineAccessData.h"
#include "dictCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks how dictionary entries become the tab-separated list for the server, how their ids turn
// into two-character codes, how the id manager's block is saved and loaded, and how candidate
// words are read from a buffer. dict() builds one entry from kind, path, id and yougo flag; the
// tests add such entries to a list and look at the text, lookups or ids that come out. No state is
// shared between tests. The block test depends on order: CreateYougoDicIDs fills the manager
// before SaveData writes it and LoadData reads it into another one.
CengineAccessDataDict dict(int kind, const char* path, int id, BOOL yougo = FALSE)
{
    CengineAccessDataDict d;
    d.SetKind(kind);
    d.SetPathName(path);
    d.SetID(id);
    d.SetYougo(yougo);
    return d;
}

TEST(DictListTest, ListForTheServerNamesKindsCodesAndFiles)
{
    CengineAccessDataDictList list;
    list.Add(dict(2, "\\u\\mine", 101));
    list.Add(dict(3, "\\u\\shared", 102));
    list.Add(dict(4, "\\s\\field", 3));
    list.Add(dict(0, "", 0));  // no dictionary: left out
    list.Add(dict(8, "\\u\\learn", 2));
    list.Add(dict(1, "", 1));
    EXPECT_EQ(list.ToServerList(0), "UA1\\u\\mine.udc\tOA2\\u\\shared.udc\tL03\\s\\field.udc\tW02\\u\\learn.ldc\tS01");
    EXPECT_EQ(list.ToServerList(1).substr(0, 15), "UA1\\u\\mine.jdc\t");
    EXPECT_TRUE(list.IsWriteUserDic());
    EXPECT_EQ(list.GetWriteUserDicInfo()->GetID(), 101);
    EXPECT_EQ(list.Find("\\u\\shared"), 1);
    EXPECT_EQ(list.Find("\\nowhere"), -1);
    // Entry 0 is the kind 2 dictionary. Once it is gone nothing counts as writable, although the
    // kind 3 entry is still listed.
    ASSERT_TRUE(list.RemoveAt(0));
    EXPECT_FALSE(list.IsWriteUserDic());
    EXPECT_FALSE(list.RemoveAt(99));
}

// The workbench numbers user dictionaries from 100 on: their codes no longer
// come out as the basic dictionary's "01" or the learning dictionary's "02" and
// "09", every id up to the last code has a code of its own, and the engine
// reads each back as the id it was.
TEST(DictListTest, DictionaryIdsGetCodesOfTheirOwnThatReadBackAsTheId)
{
    // Ids below 100 are two decimal digits. From 100 on, the first character counts blocks of 62
    // from A and the second runs through 0-9, A-Z, a-z: 1260 - 100 = 1160 = 18 * 62 + 44, which is
    // S and i.
    struct Case { int id; const char* code; } cases[] = {
        {1, "01"}, {2, "02"}, {9, "09"}, {99, "99"}, {100, "A0"}, {101, "A1"}, {102, "A2"}, {109, "A9"},
        {161, "Az"}, {162, "B0"}, {1260, "Si"}, {enginewire::kDictCodeMax, "zz"},
    };
    for (const Case& c : cases) {
        CengineAccessDataDictList list;
        list.Add(dict(3, "\\u\\d", c.id));
        // Position 0 holds the kind letter, so the code is the two characters after it.
        EXPECT_EQ(list.ToServerList(0).substr(1, 2), c.code) << c.id;
        EXPECT_EQ(enginewire::decodeDictCode(c.code[0], c.code[1]), c.id) << c.code;
    }
    std::set<std::string> codes;
    for (int id = 0; id <= enginewire::kDictCodeMax; ++id) {
        // The code has no terminating null, so the string below needs its length given.
        char code[2];
        ASSERT_TRUE(enginewire::encodeDictCode(id, code));
        ASSERT_EQ(enginewire::decodeDictCode(code[0], code[1]), id);
        codes.insert(std::string(code, 2));
    }
    EXPECT_EQ(codes.size(), size_t(enginewire::kDictCodeMax + 1));
    // Beyond the codes: "00", no dictionary's, rather than another one's.
    CengineAccessDataDictList beyond;
    // One id too high and one negative: both entries stay in the list with their files, and only
    // the code falls back.
    beyond.Add(dict(3, "\\u\\d", enginewire::kDictCodeMax + 1));
    beyond.Add(dict(3, "\\u\\e", -5));
    EXPECT_EQ(beyond.ToServerList(0), "O00\\u\\d.udc\tO00\\u\\e.udc");
    EXPECT_EQ(enginewire::decodeDictCode('-', '1'), -1);
}

TEST(DictListTest, AnEntrysFileHasTheExtensionOfItsKindAndDirectionOnce)
{
    struct Case {
        int kind;
        const char* path;
        int direction;
        const char* file;
    };
    // An extension already in the path is kept only if it is the one wanted, in either case of
    // letters: mine.UDC stays as it is for direction 0, while mine.udc in direction 1 gets .jdc
    // added behind it.
    const Case cases[] = {{2, "\\u\\mine", 0, "\\u\\mine.udc"}, {3, "\\u\\mine", 1, "\\u\\mine.jdc"},
                          {9, "\\u\\learn", 1, "\\u\\learn.jld"}, {2, "\\u\\mine.UDC", 0, "\\u\\mine.UDC"},
                          {2, "\\u\\mine.udc", 1, "\\u\\mine.udc.jdc"}, {0, "", 0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(dict(c.kind, c.path, 1).GetFileName(c.direction), c.file) << c.path;
}

TEST(DictListTest, CopiesAreIndependent)
{
    CengineAccessDataDictList a;
    a.Add(dict(2, "p", 1));
    CengineAccessDataDictList b = a;
    // GetAt hands out a pointer to the list's own entry, so a copy that shared entries would show
    // the new name in a as well.
    b.GetAt(0)->SetDictName("changed");
    EXPECT_EQ(a.GetAt(0)->GetDictName(), CString(""));
}

TEST(DictIdTest, SavedBlockLoadsBackAndBadBlocksAreRefused)
{
    CengineAccessManageDictID ids;
    CengineAccessDataDictList list;
    list.Add(dict(4, "\\s\\a", 0, TRUE));
    list.Add(dict(4, "\\s\\b", 0, TRUE));
    // Both entries start with id 0; this call gives them different ids and records their paths in
    // the manager.
    list.CreateYougoDicIDs(&ids);
    ASSERT_NE(list.GetAt(0)->GetID(), list.GetAt(1)->GetID());
    // Without a buffer SaveData only returns the size needed, which the second call must match.
    const int len = ids.SaveData(nullptr);
    std::vector<BYTE> block(static_cast<size_t>(len));
    ASSERT_EQ(ids.SaveData(block.data()), len);

    CengineAccessManageDictID loaded;
    ASSERT_TRUE(loaded.LoadData(block.data(), len));
    EXPECT_EQ(loaded.GetPath(list.GetAt(1)->GetID()), CString("\\s\\b"));
    EXPECT_GT(loaded.NewID(), list.GetAt(1)->GetID());  // fresh ids never repeat loaded ones

    // Nothing at all, a few bytes, and a block that lacks just its last byte.
    for (int cut : {0, 7, len - 1}) {
        CengineAccessManageDictID bad;
        EXPECT_FALSE(bad.LoadData(block.data(), cut)) << cut;
    }
    block[0] = 'X';
    EXPECT_FALSE(loaded.LoadData(block.data(), len));
    EXPECT_EQ(loaded.GetCount(), 2);  // a refused block changes nothing
}

TEST(WordListTest, ReadsTerminatedCandidatesOnly)
{
    CengineAccessDataWordList list;
    const char full[] = "one\0two\0\0";
    list.FromBuffer(full, sizeof full);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(1)->GetWord(), CString("two"));
    EXPECT_EQ(list.GetAt(1)->GetIndex(), 1);
    // The second word has no null behind it and is dropped. The count falling from 2 to 1 also
    // shows that FromBuffer replaces the earlier candidates.
    const char cut[] = {'o', 'n', 'e', '\0', 't', 'w'};
    list.FromBuffer(cut, sizeof cut);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(5), nullptr);
}

TEST(WordListTest, CandidatesCarryTheDictionaryIdsThatFollowTheList)
{
    // Ids are two digits for each candidate in list order, so 0902 gives 9 and 2. The literals are
    // split after the nulls because a digit following \0 would be read as part of the escape, and
    // the lengths are given because the buffers contain nulls.
    struct Case {
        std::string buffer;
        std::vector<int> ids;
    } cases[] = {
        {std::string("one\0two\0\0" "0902\0", 14), {9, 2}},
        {std::string("one\0two\0\0", 9), {0, 0}},              // none sent
        {std::string("one\0two\0\0" "09\0", 12), {0, 0}},      // not one for each
        {std::string("one\0two\0\0" "09x1\0", 14), {0, 0}},    // not digits
        {std::string("one\0two\0\0" "0902", 13), {0, 0}},       // unterminated
    };
    for (const Case& c : cases) {
        CengineAccessDataWordList list;
        list.FromBuffer(c.buffer.data(), c.buffer.size());
        // Unusable ids cost only the ids: both words must still be there.
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetAt(1)->GetWord(), CString("two"));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(list.GetAt(i)->GetDictID(), c.ids[size_t(i)]) << c.buffer.size() << " " << i;
    }
}

}  // namespace
