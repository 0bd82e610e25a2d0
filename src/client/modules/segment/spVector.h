// Growable vectors, binary search trees and sorted external tables shared by
// the segmentation and tagged-text code.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Opens a program path (CP932, "\\" or "/" separators) with fopen.
FILE* SegOpenFile(const char* path, const char* mode);

template <class T>
class CVectorBase {};

// Items are stored by value; a pointer instance never owns what its items
// point to. Trivially copyable records move with byte copies, other records
// (the tag phrases) with their copy.
template <class T>
class CSpVector : public CVectorBase<T> {
public:
    CSpVector() = default;
    CSpVector(const CSpVector&) = delete;
    CSpVector& operator=(const CSpVector&) = delete;
    ~CSpVector()
    {
        if constexpr (!std::is_trivially_copyable_v<T>)
            Erase(0, count);
        std::free(items);
        items = nullptr;
        count = 0;
    }

    // Returns the new count, or -1 when the vector could not grow.
    virtual int Add(const T& item)
    {
        if (!Reserve(count + 1))
            return -1;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memcpy(static_cast<void*>(&items[count]), &item, sizeof(T));
        else
            items[count] = item;
        return ++count;
    }

    // Grows by a third of the capacity, or by n when that is not enough.
    bool Reserve(int n)
    {
        if (capacity >= n)
            return true;
        int newCap = capacity + capacity / 3;
        if (newCap < n)
            newCap += n;
        if constexpr (std::is_trivially_copyable_v<T>) {
            // realloc moves the bytes (large blocks without copying); the new
            // slots are zero-filled. On failure the old array stays as it was.
            T* grown = static_cast<T*>(std::realloc(static_cast<void*>(items), sizeof(T) * static_cast<size_t>(newCap)));
            if (!grown)
                return false;
            std::memset(static_cast<void*>(grown + capacity), 0, sizeof(T) * static_cast<size_t>(newCap - capacity));
            items = grown;
            capacity = newCap;
            return true;
        }
        T* fresh = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(newCap)));
        if (!fresh)
            return false;
        {
            for (int i = 0; i < newCap; ++i)
                new (&fresh[i]) T();
            for (int i = 0; i < count; ++i)
                fresh[i] = items[i];
            for (int i = 0; i < capacity; ++i)
                items[i].~T();
        }
        std::free(items);
        items = fresh;
        capacity = newCap;
        return true;
    }

    // Removes [first, last) and closes the gap; the capacity stays.
    int Erase(int first, int last)
    {
        if (first < 0)
            first = 0;
        if (last > count)
            last = count;
        if (first >= last)
            return first;
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memmove(static_cast<void*>(&items[first]), &items[last],
                         sizeof(T) * static_cast<size_t>(count - last));
        } else {
            for (int i = first; i < last; ++i)
                items[i] = T();
            for (int i = last; i < count; ++i)
                items[first + (i - last)] = items[i];
            for (int i = count - (last - first); i < count; ++i)
                items[i] = T();
        }
        count -= last - first;
        return first;
    }

    int count = 0;
    T* items = nullptr;
    int capacity = 0;
};

template <class T>
class CSegVector : public CSpVector<T> {};

template <class T>
class CBtIndex : public CSpVector<T> {};

// Unbalanced binary search tree over stored values, with an index of the
// stored slots in insertion order.
template <class T>
class CSimpleBinTree {
public:
    struct Node {
        Node* left = nullptr;
        Node* right = nullptr;
        T value{};
        unsigned char mark = 0;
    };

    CSimpleBinTree() = default;
    CSimpleBinTree(const CSimpleBinTree&) = delete;
    CSimpleBinTree& operator=(const CSimpleBinTree&) = delete;
    virtual ~CSimpleBinTree() { freeNodes(m_root); m_root = nullptr; }

    virtual int Compare(const T& a, const T& b) const = 0;

    // Present: clears its mark and returns its slot when mode is non-zero,
    // else null. Absent: links a new node and returns its slot.
    virtual T* Insert(const T& value, int mode)
    {
        Node** link = &m_root;
        while (*link) {
            const int c = Compare(value, (*link)->value);
            if (c == 0) {
                (*link)->mark = 0;
                return mode ? &(*link)->value : nullptr;
            }
            link = c < 0 ? &(*link)->left : &(*link)->right;
        }
        Node* node = new (std::nothrow) Node;
        if (!node)
            return nullptr;
        node->value = value;
        if (m_index.Add(&node->value) < 0) {
            delete node;
            return nullptr;
        }
        *link = node;
        return &node->value;
    }
    virtual T* Add(const T& value) { return Insert(value, 0); }
    virtual T* AddOrFind(const T& value) { return Insert(value, 1); }
    virtual T* Replace(const T& value, T* old)
    {
        if (Node* n = find(value)) {
            if (old)
                *old = n->value;
            n->value = value;
            n->mark = 0;
            return &n->value;
        }
        return Insert(value, 0);
    }
    // -1 absent, 1 already marked, 0 marked now.
    virtual int Mark(const T& value)
    {
        Node* n = find(value);
        if (!n)
            return -1;
        if (n->mark)
            return 1;
        n->mark = 1;
        return 0;
    }
    virtual int Hook() { return 0; }
    virtual void Clear()
    {
        freeNodes(m_root);
        m_root = nullptr;
        m_index.Erase(0, m_index.count);
    }

    // Stored slots in insertion order.
    const CBtIndex<T*>& Index() const { return m_index; }

protected:
    Node* find(const T& value) const
    {
        Node* n = m_root;
        while (n) {
            const int c = Compare(value, n->value);
            if (c == 0)
                return n;
            n = c < 0 ? n->left : n->right;
        }
        return nullptr;
    }
    static void freeNodes(Node* n)
    {
        if (!n)
            return;
        freeNodes(n->left);
        freeNodes(n->right);
        delete n;
    }

    Node* m_root = nullptr;
    CBtIndex<T*> m_index;
};

// A sorted table read from a text file, one item per line.
template <class T>
class CExternalTable {
public:
    CExternalTable() = default;
    CExternalTable(const CExternalTable&) = delete;
    CExternalTable& operator=(const CExternalTable&) = delete;
    virtual ~CExternalTable()
    {
        freeItems();
        if (m_file)
            std::fclose(m_file);
    }

    // 0 accepts the line, anything else skips it.
    virtual int ParseLine(const char* line, T& item) = 0;
    virtual void MoveItem(T& to, T& from) = 0;

    // Number of items read; 0 for a null path or a file that cannot be opened.
    virtual int Load(const char* path);
    virtual void Sort() = 0;
    virtual bool Find(const T& key) const = 0;

    int count = 0;
    T* items = nullptr;
    int capacity = 0;

protected:
    // Grows by half of the capacity, or by n when that is not enough.
    bool reserve(int n)
    {
        if (capacity >= n)
            return true;
        int newCap = capacity + capacity / 2;
        if (newCap < n)
            newCap += n;
        T* fresh = new (std::nothrow) T[static_cast<size_t>(newCap)];
        if (!fresh)
            return false;
        for (int i = 0; i < count; ++i)
            MoveItem(fresh[i], items[i]);
        delete[] items;
        items = fresh;
        capacity = newCap;
        return true;
    }
    void freeItems()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    FILE* m_file = nullptr;
};

template <class T>
int CExternalTable<T>::Load(const char* path)
{
    freeItems();
    if (!path)
        return 0;
    m_file = SegOpenFile(path, "rb");
    if (!m_file)
        return 0;
    char line[256];
    while (std::fgets(line, sizeof line, m_file)) {
        size_t len = std::strlen(line);
        if (len > 1 && line[len - 2] == '\r' && line[len - 1] == '\n') {
            line[len - 2] = '\n';
            line[len - 1] = '\0';
        }
        if (line[0] == '#' || line[0] == '\n')
            continue;
        T item{};
        if (ParseLine(line, item) != 0)
            continue;
        if (!reserve(count + 1))
            continue;
        MoveItem(items[count], item);
        ++count;
    }
    if (count > 0)
        Sort();
    std::fclose(m_file);
    m_file = nullptr;
    return count;
}
