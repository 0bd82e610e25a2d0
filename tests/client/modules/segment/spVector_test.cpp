// Containers and position records: growth rules, erasing, tree marks, merging, table files.
#include "posData.h"
#include "spVector.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The tree orders and matches values by the sign of this result, and 0 means the same value.
struct IntTree : CSimpleBinTree<int> {
    int Compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
};

// Supplies the overrides the table base needs, with as little behaviour as possible, so that the
// tests see the base's growing and loading.
struct GrowTable : CExternalTable<int> {
    int ParseLine(const char*, int&) override { return 0; }
    // The source is reset to 0 after the copy, so a moved value is held by one slot only.
    void MoveItem(int& to, int& from) override { to = from; from = 0; }
    void Sort() override {}
    bool Find(const int&) const override { return false; }
    // Returns nothing because ASSERT_TRUE needs a void function. Room is reserved before the
    // write, as slot count may lie beyond the current capacity.
    void Append(int v)
    {
        ASSERT_TRUE(reserve(count + 1));
        items[count++] = v;
    }
};

}  // namespace

// From 3 on, a new capacity is the old one plus a third, rounded down: 6 gives 8 and 13 gives 17.
// A third of 1 rounds to 0, so there the request has to drive the growth. Add returns the new
// count.
TEST(SpVector, GrowsByAThirdOrByTheRequest)
{
    CSpVector<CSegPos> v;
    std::vector<int> caps;
    CSegPos p{};
    for (int i = 0; i < 22; ++i) {
        p.offset = i;
        EXPECT_EQ(v.Add(p), i + 1);
        if (caps.empty() || caps.back() != v.capacity)
            caps.push_back(v.capacity);
    }
    EXPECT_EQ(caps, (std::vector<int>{1, 3, 4, 5, 6, 8, 10, 13, 17, 22}));
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(v.items[i].offset, i);
}

TEST(SpVector, NewSlotsAreZeroFilled)
{
    CSpVector<CTokenPos> v;
    ASSERT_TRUE(v.Reserve(4));
    // Runs to the capacity, not the count: reserved slots must be zero before anything is added to
    // them.
    for (int i = 0; i < v.capacity; ++i) {
        EXPECT_EQ(v.items[i].length, 0);
        EXPECT_EQ(v.items[i].file, nullptr);
    }
}

TEST(SpVector, EraseClosesTheGapAndKeepsTheCapacity)
{
    CSegVector<CTokenPos> v;
    for (int i = 0; i < 6; ++i) {
        CTokenPos t{};
        t.offset = i;
        v.Add(t);
    }
    const int cap = v.capacity;
    // The range is half open: Erase(1, 3) removes the items with offsets 1 and 2, leaving 0, 3, 4,
    // 5, and returns the index where the gap closed.
    EXPECT_EQ(v.Erase(1, 3), 1);
    ASSERT_EQ(v.count, 4);
    EXPECT_EQ(v.items[0].offset, 0);
    EXPECT_EQ(v.items[1].offset, 3);
    EXPECT_EQ(v.items[3].offset, 5);
    EXPECT_EQ(v.capacity, cap);
}

TEST(SpVector, TagPhrasesAreCopiedWhole)
{
    CSpVector<CTagPhrase> v;
    CTagPhrase ph;
    const char text[] = "<b>x</b>";
    // The base has to be named, since a position has a length in both its buffer and its file
    // part.
    ph.startTag.CBufPos::pointer = text;
    ph.startTag.CBufPos::length = 3;
    ph.content.second.offset = 7;
    ph.flag = 1;
    // Five additions force the storage to grow several times, so the fields checked below have
    // also survived being moved.
    for (int i = 0; i < 5; ++i)
        v.Add(ph);
    v.Erase(0, 2);
    ASSERT_EQ(v.count, 3);
    EXPECT_EQ(v.items[2].startTag.CBufPos::pointer, text);
    EXPECT_EQ(v.items[2].content.second.offset, 7);
    EXPECT_EQ(v.items[2].flag, 1);
    // Slot 3 lies past the count of 3 but within the storage, so it can still be read.
    EXPECT_EQ(v.items[3].flag, 0);  // erased slot is empty again
}

// Here half is added, rounded down: 9 gives 13, 13 gives 19 and 19 gives 28. As in the vector, the
// step from 1 follows the request.
TEST(ExternalTable, GrowsByHalfOrByTheRequest)
{
    GrowTable t;
    std::vector<int> caps;
    for (int i = 0; i < 28; ++i) {
        t.Append(i);
        if (caps.empty() || caps.back() != t.capacity)
            caps.push_back(t.capacity);
    }
    EXPECT_EQ(caps, (std::vector<int>{1, 3, 4, 6, 9, 13, 19, 28}));
    EXPECT_EQ(t.items[27], 27);
}

// Mark returns -1 for a value not in the tree, 0 when it sets the mark and 1 when the mark was
// already set.
TEST(SimpleBinTree, MarkIsAbsentThenNewThenAlreadyMarked)
{
    IntTree tree;
    EXPECT_EQ(tree.Mark(5), -1);
    tree.Add(5);
    EXPECT_EQ(tree.Mark(5), 0);
    EXPECT_EQ(tree.Mark(5), 1);
    // Inserting the value again clears its mark.
    tree.Insert(5, 1);
    EXPECT_EQ(tree.Mark(5), 0);
}

TEST(SimpleBinTree, InsertFindsDuplicatesAndIndexKeepsInsertionOrder)
{
    IntTree tree;
    for (int v : {7, 3, 9, 1})
        ASSERT_NE(tree.Add(v), nullptr);
    // Add refuses a duplicate with null, while AddOrFind returns the stored item. Neither adds an
    // index entry, so the count stays 4.
    EXPECT_EQ(tree.Add(3), nullptr);
    int* slot = tree.AddOrFind(3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 3);
    ASSERT_EQ(tree.Index().count, 4);
    std::vector<int> order;
    for (int i = 0; i < tree.Index().count; ++i)
        order.push_back(*tree.Index().items[i]);
    EXPECT_EQ(order, (std::vector<int>{7, 3, 9, 1}));
    tree.Clear();
    EXPECT_EQ(tree.Index().count, 0);
    EXPECT_EQ(tree.Mark(7), -1);
}

TEST(PosData, MergeIntoAnEmptyPositionCopiesItWhole)
{
    CPosData empty;
    CPosData filePos;
    // Serves only as a file pointer that is not null; nothing is written to it here.
    filePos.file = stdout;
    filePos.offset = 40;
    filePos.CFilePos::length = 5;
    empty.Merge(filePos);
    EXPECT_FALSE(empty.IsBuffer());
    EXPECT_EQ(empty.file, stdout);
    EXPECT_EQ(empty.offset, 40);
    EXPECT_EQ(empty.Length(), 5);

    const char text[] = "abcdef";
    CPosData a, b;
    b.CBufPos::pointer = text + 2;
    b.CBufPos::length = 3;
    a.Merge(b);
    EXPECT_TRUE(a.IsBuffer());
    EXPECT_EQ(a.CBufPos::pointer, text + 2);
    EXPECT_EQ(a.Length(), 3);
}

// The start never moves back. From offset 2, merging the range 6 to 8 gives length 8 - 2 = 6,
// while a range starting at 0 changes nothing. The file form works alike: 20 + 4 - 10 = 14.
TEST(PosData, MergeWidensForwardOnlyInEitherForm)
{
    const char text[] = "abcdefghij";
    CPosData a, later, earlier;
    a.CBufPos::pointer = text + 2;
    a.CBufPos::length = 1;
    later.CBufPos::pointer = text + 6;
    later.CBufPos::length = 2;
    earlier.CBufPos::pointer = text;
    earlier.CBufPos::length = 9;
    a.Merge(later);
    EXPECT_EQ(a.Length(), 6);  // covers c..h
    a.Merge(earlier);
    EXPECT_EQ(a.CBufPos::pointer, text + 2);
    EXPECT_EQ(a.Length(), 6);

    CPosData f, g;
    f.offset = 10;
    f.CFilePos::length = 2;
    g.offset = 20;
    g.CFilePos::length = 4;
    f.Merge(g);
    EXPECT_EQ(f.Length(), 14);
    f.Clear();
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.offset, 0);
}

TEST(TagPhrase, HasTextIgnoresBlanksAndLineEnds)
{
    struct Case {
        const char* content;
        bool hasText;
    } cases[] = {{" \t\r\n", false}, {"", false}, {" x ", true}};
    for (const Case& c : cases) {
        CTagPhrase ph;
        ph.content.CBufPos::pointer = c.content;
        ph.content.CBufPos::length = static_cast<int>(std::strlen(c.content));
        // Turns the empty case into a null pointer with length 0, which HasText must also answer
        // with false.
        if (!*c.content)
            ph.content.CBufPos::pointer = nullptr;
        EXPECT_EQ(ph.HasText(), c.hasText) << '"' << c.content << '"';
    }
}

// "表" is 0x95 0x5C in CP932: its second byte is no separator.
TEST(SpVector, TableLoadsFromAFolderWhoseNameEndsInTrailByte0x5C)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string folder = tmp.path().toStdString() + "/表";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // The stream is a temporary, so the file is written and closed before Load opens it.
    std::ofstream(folder + "/abbrev.tbl") << "Mr.\nDr.\n";
    GrowTable table;
    // The converted folder name ends in byte 0x5C and a real backslash follows, so the path holds
    // two equal bytes of which only the second separates.
    const std::string path = platform::fromOsPath(folder) + "\\abbrev.tbl";
    // The result counts the two lines read, although ParseLine stores nothing and returns 0.
    EXPECT_EQ(table.Load(path.c_str()), 2);
}
