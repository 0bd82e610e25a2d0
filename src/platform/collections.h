// The class library's collections (arrays, lists, maps and their typed
// pointer forms) over std containers, with POSITION as an opaque pointer.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

// Gives arrays, lists and maps the class library's interface over std::vector, hand-linked nodes
// and std::map. A POSITION is the address of a list node or map entry cast to an opaque type; the
// walking calls hand out the element it names and move it on, until it is null at the end. The
// typed forms keep void pointers in an untyped base and cast them at the surface. Removing a
// pointer from a collection does not delete the object it leads to.
struct __POSITION {};
typedef __POSITION* POSITION;

// Differs from null, the end marker of the walks below. It names no node, so it must not be passed
// to calls that read through a position.
#define BEFORE_START_POSITION ((POSITION)-1L)

// ---------------------------------------------------------------- arrays

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // Is -1 for an empty array, so a loop up to and including it runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // nGrowBy only tunes allocation in the class library; the vector grows itself.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        // A negative size counts as 0. Elements added by growing are value-initialized: numbers
        // become 0 and pointers null.
        m_data.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
    }
    void RemoveAll() { m_data.clear(); }
    void FreeExtra() { m_data.shrink_to_fit(); }

    // An index out of range stops at the assert in checked(); with asserts compiled out, at()
    // throws std::out_of_range. A negative index becomes a huge size_t and throws too.
    const TYPE& GetAt(INT_PTR index) const { return m_data.at(checked(index)); }
    TYPE& GetAt(INT_PTR index) { return m_data.at(checked(index)); }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_data.at(checked(index)) = element; }
    TYPE& ElementAt(INT_PTR index) { return m_data.at(checked(index)); }
    const TYPE& ElementAt(INT_PTR index) const { return m_data.at(checked(index)); }
    TYPE& operator[](INT_PTR index) { return m_data.at(checked(index)); }
    const TYPE& operator[](INT_PTR index) const { return m_data.at(checked(index)); }

    // The pointer holds only until the array next reallocates, for instance in Add or SetSize.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    // Grows the array when the index lies beyond its end, as the class library does.
    void SetAtGrow(INT_PTR index, ARG_TYPE element)
    {
        // Setting index 5 in an array of 3 makes its size 6, with elements 3 and 4
        // value-initialized.
        if (index >= GetSize())
            SetSize(index + 1);
        SetAt(index, element);
    }
    INT_PTR Add(ARG_TYPE element)
    {
        m_data.push_back(element);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other)
    {
        const INT_PTR old = GetSize();
        if (&other == this) {
            // A vector may not insert a range of its own elements, so appending an array to itself
            // goes through a copy.
            std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        }
        // The old size is the index of the first appended element.
        return old;
    }
    void Copy(const CArray& other)
    {
        if (&other != this)
            m_data = other.m_data;
    }
    // An index beyond the end grows the array first, as the class library does.
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1)
    {
        assert(index >= 0 && count >= 0);
        // Inserting at 5 into an array of 3 first grows it to 5, so the new element lands at index
        // 5 and the size ends at 6.
        if (index > GetSize())
            SetSize(index);
        TYPE copy(element);  // element may refer into this array
        m_data.insert(m_data.begin() + index, static_cast<size_t>(count), copy);
    }
    void InsertAt(INT_PTR startIndex, const CArray* other)
    {
        assert(other && startIndex >= 0);
        if (startIndex > GetSize())
            SetSize(startIndex);
        // The copy lets an array be inserted into itself, which the vector does not allow
        // directly.
        std::vector<TYPE> copy(other->m_data);
        m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        assert(index >= 0 && count >= 0 && index + count <= GetSize());
        // Clamps the range where asserts are compiled out: with 5 elements, index 3 and count 4,
        // last is 5 and two elements go.
        const INT_PTR last = std::min(GetSize(), index + count);
        if (index < 0 || index >= last)
            return;
        m_data.erase(m_data.begin() + index, m_data.begin() + last);
    }

    // Range-for support for our own code.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    // Only asserts and converts; the callers rely on at() for the check that remains in every
    // build.
    size_t checked(INT_PTR index) const
    {
        assert(index >= 0 && index < GetSize());
        return static_cast<size_t>(index);
    }
    std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, const CString&> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CPtrArray : public CArray<void*, void*> {};

// Puts typed signatures over an untyped pointer array. The methods hide those of BASE and are not
// virtual, so code holding a BASE reference works with plain void pointers on the same elements.
template <class BASE, class TYPE>
class CTypedPtrArray : public BASE {
public:
    TYPE GetAt(INT_PTR index) const { return static_cast<TYPE>(BASE::GetAt(index)); }
    // Casts the reference, not the value, so that an assignment through it reaches the stored
    // slot. This relies on TYPE being a pointer represented like void*.
    TYPE& ElementAt(INT_PTR index) { return reinterpret_cast<TYPE&>(BASE::ElementAt(index)); }
    void SetAt(INT_PTR index, TYPE element) { BASE::SetAt(index, element); }
    void SetAtGrow(INT_PTR index, TYPE element) { BASE::SetAtGrow(index, element); }
    INT_PTR Add(TYPE element) { return BASE::Add(element); }
    void InsertAt(INT_PTR index, TYPE element, INT_PTR count = 1) { BASE::InsertAt(index, element, count); }
    TYPE operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
};

// ----------------------------------------------------------------- lists

// A doubly linked list whose nodes are the POSITIONs, so that a position
// stays valid while other elements are added or removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    // The node's own address serves as its POSITION, so a node stays where it was allocated until
    // unlink deletes it.
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
        TYPE data;
        explicit Node(ARG_TYPE value) : data(value) {}
    };

public:
    CList() = default;
    explicit CList(INT_PTR /*blockSize*/) {}
    // A copied list would share the nodes, and both destructors would delete them.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { assert(m_head); return m_head->data; }
    const TYPE& GetHead() const { assert(m_head); return m_head->data; }
    TYPE& GetTail() { assert(m_tail); return m_tail->data; }
    const TYPE& GetTail() const { assert(m_tail); return m_tail->data; }

    TYPE RemoveHead()
    {
        assert(m_head);
        // The value is copied out first, as unlink deletes the node that holds it.
        TYPE value = m_head->data;
        unlink(m_head);
        return value;
    }
    TYPE RemoveTail()
    {
        assert(m_tail);
        TYPE value = m_tail->data;
        unlink(m_tail);
        return value;
    }

    // In an empty list the position passed on is null, which InsertBefore takes as the head, so
    // the first element needs no case of its own.
    POSITION AddHead(ARG_TYPE value) { return InsertBefore(pos(m_head), value); }
    POSITION AddTail(ARG_TYPE value) { return InsertAfter(pos(m_tail), value); }
    void AddHead(CList* other)
    {
        // Walk the other list backwards so its order is kept in front of ours.
        for (POSITION p = other->GetTailPosition(); p;)
            AddHead(other->GetPrev(p));
    }
    void AddTail(CList* other)
    {
        for (POSITION p = other->GetHeadPosition(); p;)
            AddTail(other->GetNext(p));
    }

    void RemoveAll()
    {
        while (m_head)
            unlink(m_head);
    }

    POSITION GetHeadPosition() const { return pos(m_head); }
    POSITION GetTailPosition() const { return pos(m_tail); }
    // Returns the element at the position and moves the position to the one after, null past the
    // last. The position must not be null on entry. To remove while walking, keep the old
    // position, call GetNext, then remove the old one.
    TYPE& GetNext(POSITION& position)
    {
        Node* n = node(position);
        position = pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& position) const
    {
        Node* n = node(position);
        position = pos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& position)
    {
        Node* n = node(position);
        position = pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& position) const
    {
        Node* n = node(position);
        position = pos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return node(position)->data; }
    void SetAt(POSITION position, ARG_TYPE value) { node(position)->data = value; }
    void RemoveAt(POSITION position) { unlink(node(position)); }

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE value)
    {
        // Null is allowed here, unlike in GetAt or RemoveAt, and stands for the head.
        Node* at = node(position, true);
        if (!at)
            at = m_head;
        Node* n = new Node(value);
        // Inserting X before B in A, B links X to both, then turns A's next and B's prev to X.
        // Where a neighbour is missing, m_head or m_tail takes the link instead, so in an empty
        // list both come to name X.
        n->next = at;
        n->prev = at ? at->prev : nullptr;
        (n->prev ? n->prev->next : m_head) = n;
        (at ? at->prev : m_tail) = n;
        ++m_count;
        return pos(n);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE value)
    {
        Node* at = node(position, true);
        if (!at)
            at = m_tail;
        Node* n = new Node(value);
        // Mirrors InsertBefore: the node after the position, or m_tail when there is none, gets
        // the new node as its predecessor.
        n->prev = at;
        n->next = at ? at->next : nullptr;
        (n->next ? n->next->prev : m_tail) = n;
        (at ? at->next : m_head) = n;
        ++m_count;
        return pos(n);
    }

    // Searches from after startAfter (null: from the head) with operator==.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        // Passing the last result back as startAfter finds the next equal element, so a loop can
        // visit duplicates.
        Node* n = startAfter ? node(startAfter)->next : m_head;
        for (; n; n = n->next)
            if (n->data == value)
                return pos(n);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const
    {
        // An index out of range gives null rather than an assert. A valid one is reached by
        // stepping from the head, so the cost grows with the index.
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return pos(n);
    }

private:
    static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* node(POSITION p, bool allowNull = false)
    {
        // Catches only null; a position of a removed element or of another list passes unnoticed.
        assert(allowNull || p);
        return reinterpret_cast<Node*>(p);
    }
    // Joins the two neighbours, or moves m_head or m_tail when the node was at an end, before
    // deleting it. The node must belong to this list, and its POSITION is invalid afterwards.
    void unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        delete n;
        --m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    // Kept in step with the nodes by InsertBefore, InsertAfter and unlink, through which all
    // additions and removals pass.
    INT_PTR m_count = 0;
};

class CStringList : public CList<CString, const CString&> {};
class CPtrList : public CList<void*, void*> {};

// Typed view of an untyped pointer list. The non-const getters return references into the nodes,
// so assigning through them changes the list; the const ones return the pointer by value. Methods
// not redefined here, such as Find and InsertBefore, keep the types of BASE.
template <class BASE, class TYPE>
class CTypedPtrList : public BASE {
public:
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE::RemoveTail()); }
    TYPE& GetNext(POSITION& p) { return reinterpret_cast<TYPE&>(BASE::GetNext(p)); }
    TYPE GetNext(POSITION& p) const { return static_cast<TYPE>(BASE::GetNext(p)); }
    TYPE& GetPrev(POSITION& p) { return reinterpret_cast<TYPE&>(BASE::GetPrev(p)); }
    TYPE GetPrev(POSITION& p) const { return static_cast<TYPE>(BASE::GetPrev(p)); }
    TYPE& GetAt(POSITION p) { return reinterpret_cast<TYPE&>(BASE::GetAt(p)); }
    TYPE GetAt(POSITION p) const { return static_cast<TYPE>(BASE::GetAt(p)); }
    void SetAt(POSITION p, TYPE value) { BASE::SetAt(p, value); }
    // Hides both AddHead forms of BASE, so adding a whole list needs the call qualified with BASE;
    // the same goes for AddTail.
    POSITION AddHead(TYPE value) { return BASE::AddHead(value); }
    POSITION AddTail(TYPE value) { return BASE::AddTail(value); }
};

// ------------------------------------------------------------------ maps

// Keys are ordered (std::map), so iteration order is stable; the class
// library's hash order is not something callers may rely on. A POSITION
// is the map node of the next association to hand out.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
    using Store = std::map<KEY, VALUE>;

public:
    using key_type = KEY;
    CMap() = default;
    explicit CMap(INT_PTR /*blockSize*/) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }
    // Does nothing, as an ordered map has no hash table to size.
    void InitHashTable(UINT /*hashSize*/, BOOL /*allocNow*/ = TRUE) {}

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_map.find(KEY(key));
        // On a miss, value keeps what the caller had in it.
        if (it == m_map.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    // Adds a value-initialized entry when the key is missing, so even a read can grow the map;
    // Lookup does not.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_map[KEY(key)] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const { return toPos(m_map.begin()); }
    // Removing the association just returned is safe: the position already
    // names the next node.
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const
    {
        assert(position);
        // Turns the position back into the key and value pair whose address toPos took. That entry
        // must still be in the map, so the one a position names must not be removed before this
        // call.
        auto* entry = reinterpret_cast<typename Store::value_type*>(position);
        key = entry->first;
        value = entry->second;
        // An address alone does not lead to the next entry, so the key is searched again for an
        // iterator. With keys 1 and 2, a position at 1 hands out 1 and moves to 2; the following
        // call hands out 2 and leaves null.
        auto it = m_map.find(entry->first);
        position = toPos(++it);
    }

private:
    POSITION toPos(typename Store::const_iterator it) const
    {
        if (it == m_map.end())
            return nullptr;
        // The address stays good while other entries come and go, because std::map does not move
        // its nodes. The const_cast only lets the pointer fit POSITION.
        return reinterpret_cast<POSITION>(const_cast<typename Store::value_type*>(&*it));
    }
    Store m_map;
};

class CMapStringToPtr : public CMap<CString, const CString&, void*, void*> {};
class CMapStringToString : public CMap<CString, const CString&, CString, const CString&> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};

// Typed view of a map whose values are void pointers; the key may also differ from that of BASE as
// long as the two convert.
template <class BASE, class KEY, class VALUE>
class CTypedPtrMap : public BASE {
public:
    BOOL Lookup(KEY key, VALUE& value) const
    {
        // BASE needs a real void* to write to, so the result passes through raw and reaches value
        // only on a hit.
        void* raw = nullptr;
        if (!BASE::Lookup(key, raw))
            return FALSE;
        value = static_cast<VALUE>(raw);
        return TRUE;
    }
    // The reference leads to the stored slot, and a missing key is added with a null pointer.
    VALUE& operator[](KEY key) { return reinterpret_cast<VALUE&>(BASE::operator[](key)); }
    void SetAt(KEY key, VALUE value) { BASE::SetAt(key, value); }
    BOOL RemoveKey(KEY key) { return BASE::RemoveKey(key); }
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const
    {
        // Received in the key type of BASE, since its GetNextAssoc fills a reference of exactly
        // that type, then cast to KEY.
        typename BASE::key_type rawKey{};
        void* raw = nullptr;
        BASE::GetNextAssoc(position, rawKey, raw);
        key = static_cast<KEY>(rawKey);
        value = static_cast<VALUE>(raw);
    }
};
