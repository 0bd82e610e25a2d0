// The class library's collections: positions, insertion and removal, map iteration.
#include "platform/collections.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks the arrays, lists and maps by changing a collection and comparing its whole content with
// a plain vector or set, which the two items() helpers produce. Lists and maps are walked with a
// POSITION: the call that returns an element also moves the position on, and null marks the end.
// Several tests rest on this, removing an element only after the walk has stepped past it.
std::vector<int> items(const CArray<int, int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

std::vector<int> items(const CList<int, int>& list)
{
    std::vector<int> out;
    // GetNext returns the element at p and then moves p, so the loop has no step of its own; an
    // empty list starts with null.
    for (POSITION p = list.GetHeadPosition(); p;)
        out.push_back(list.GetNext(p));
    return out;
}

}  // namespace

TEST(CollectionsTest, ArrayInsertAndRemoveShiftTheRightElements)
{
    CArray<int, int> a;
    for (int i = 0; i < 5; ++i)
        a.Add(i * 10);  // 0 10 20 30 40
    // Index, value, count: two fives go in before the 10.
    a.InsertAt(1, 5, 2);
    EXPECT_EQ(items(a), (std::vector<int>{0, 5, 5, 10, 20, 30, 40}));
    // Index and count: elements 2 to 4, that is 5, 10 and 20, go.
    a.RemoveAt(2, 3);
    EXPECT_EQ(items(a), (std::vector<int>{0, 5, 30, 40}));
    a.InsertAt(6, 7);  // beyond the end: the gap is filled with default elements
    EXPECT_EQ(items(a), (std::vector<int>{0, 5, 30, 40, 0, 0, 7}));
    EXPECT_EQ(a.GetUpperBound(), 6);

    CArray<int, int> other;
    other.Add(1);
    other.Add(2);
    // Inserts all elements of the other array in order, so the 5 that was at index 1 moves to
    // index 3.
    a.InsertAt(1, &other);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(a[3], 5);
}

TEST(CollectionsTest, ArrayAppendToItselfDoublesIt)
{
    CStringArray a;
    a.Add("x");
    a.Add(CString("y"));
    // The result is the index of the first appended element, which is the old size. The source
    // grows during the call, so only its first two elements may be copied.
    EXPECT_EQ(a.Append(a), 2);
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[3], CString("y"));
    a.SetSize(1);
    EXPECT_EQ(a.GetCount(), 1);
    // From size 1, writing index 3 grows the array to 4 and leaves empty strings at 1 and 2.
    a.SetAtGrow(3, "z");
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_TRUE(a[2].IsEmpty());
}

TEST(CollectionsTest, ListRemovalWhileIteratingKeepsTheWalkGoing)
{
    CList<int, int> list;
    for (int i = 1; i <= 6; ++i)
        list.AddTail(i);
    // The usual idiom: remember the position, step on, then remove.
    for (POSITION p = list.GetHeadPosition(); p;) {
        // GetNext moves p off the element before it is removed. Removing at p first would leave
        // the walk on a position that no longer exists.
        POSITION current = p;
        if (list.GetNext(p) % 2 == 0)
            list.RemoveAt(current);
    }
    EXPECT_EQ(items(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.GetCount(), 3);

    // Backwards, removing the tail and the head.
    for (POSITION p = list.GetTailPosition(); p;) {
        // The walk meets 5, 3 and 1: the tail goes first, 3 stays, and the head goes last, so both
        // ends of the list have to be relinked.
        POSITION current = p;
        const int v = list.GetPrev(p);
        if (v != 3)
            list.RemoveAt(current);
    }
    EXPECT_EQ(items(list), (std::vector<int>{3}));
    EXPECT_EQ(list.GetHead(), 3);
    EXPECT_EQ(list.GetTail(), 3);
}

TEST(CollectionsTest, ListInsertsFindsAndIndexes)
{
    CList<int, int> list;
    POSITION two = list.AddTail(2);
    list.AddHead(0);
    list.InsertBefore(two, 1);
    list.InsertAfter(two, 3);
    list.InsertAfter(nullptr, 4);   // null: at the tail
    list.InsertBefore(nullptr, -1); // null: at the head
    EXPECT_EQ(items(list), (std::vector<int>{-1, 0, 1, 2, 3, 4}));

    EXPECT_EQ(list.Find(2), two);
    EXPECT_EQ(list.Find(2, two), nullptr);  // the search starts after the position
    // Indexes count from 0, so 5 is the last of six elements; 6 and -1 give null.
    EXPECT_EQ(list.GetAt(list.FindIndex(5)), 4);
    EXPECT_EQ(list.FindIndex(6), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    EXPECT_EQ(list.RemoveHead(), -1);
    EXPECT_EQ(list.RemoveTail(), 4);
    // The position taken at the first AddTail is still valid after insertions around it and
    // removals at both ends.
    list.SetAt(two, 20);
    EXPECT_EQ(items(list), (std::vector<int>{0, 1, 20, 3}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CollectionsTest, TypedPointerListHandsBackTypedPointers)
{
    int a = 1, b = 2;
    CTypedPtrList<CPtrList, int*> list;
    list.AddTail(&a);
    list.AddTail(&b);
    POSITION p = list.GetHeadPosition();
    int* first = list.GetNext(p);
    EXPECT_EQ(first, &a);
    EXPECT_EQ(*list.GetNext(p), 2);
    EXPECT_EQ(p, nullptr);

    CStringList names;
    names.AddTail(CString("b"));
    names.AddHead("a");
    EXPECT_NE(names.Find(CString("b")), nullptr);
    EXPECT_EQ(names.GetHead(), CString("a"));
}

TEST(CollectionsTest, MapIterationVisitsEveryAssociationOnceEvenWhileRemoving)
{
    CMapStringToString map;
    for (const char* k : {"one", "two", "three", "four", "five"})
        map.SetAt(k, CString(k) + "!");
    // The key exists already, so its value is replaced and the count stays at 5.
    map["two"] = "2";
    EXPECT_EQ(map.GetCount(), 5);

    std::set<std::string> seen;
    for (POSITION p = map.GetStartPosition(); p;) {
        CString key, value;
        map.GetNextAssoc(p, key, value);
        // insert() reports false for a key seen before, so a repeated visit fails here.
        EXPECT_TRUE(seen.insert(key.str()).second);
        if (key == "two") {
            EXPECT_EQ(value, CString("2"));
        }
        // p has already moved to the next association, so removing this one does not disturb the
        // walk. Two of five go, which leaves three.
        if (key == "three" || key == "one")
            map.RemoveKey(key);  // the association just returned
    }
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three", "four", "five"}));
    EXPECT_EQ(map.GetCount(), 3);
    CString v;
    EXPECT_FALSE(map.Lookup("one", v));
    EXPECT_TRUE(map.Lookup("four", v));
    EXPECT_EQ(v, CString("four!"));
}

TEST(CollectionsTest, TypedPointerMapsKeepTheirKeyAndValueTypes)
{
    int x = 7, y = 8;
    CTypedPtrMap<CMapStringToPtr, CString, int*> byName;
    byName.SetAt("x", &x);
    // Index access to a missing key creates the association, which is then assigned.
    byName["y"] = &y;
    int* found = nullptr;
    ASSERT_TRUE(byName.Lookup("y", found));
    EXPECT_EQ(found, &y);

    CTypedPtrMap<CMapPtrToPtr, int*, int*> byPointer;
    byPointer.SetAt(&x, &y);
    POSITION p = byPointer.GetStartPosition();
    int* key = nullptr;
    int* value = nullptr;
    byPointer.GetNextAssoc(p, key, value);
    EXPECT_EQ(key, &x);
    EXPECT_EQ(value, &y);
    // The only association has been returned, so the position is at the end.
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(byPointer.RemoveKey(&x));
    EXPECT_TRUE(byPointer.IsEmpty());
}
