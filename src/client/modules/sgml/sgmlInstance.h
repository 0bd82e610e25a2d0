// The document instance: its tokens as a flat list of tag and text records,
// the element tree built from them against the DTD model, and the instance
// reader's run.
#pragma once

#include "sgmlDtd.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Token kinds of the instance parser.
enum : int {
    SGML_IT_START = 1,
    SGML_IT_END = 2,
    SGML_IT_NET = 3,
    SGML_IT_DATA = 4,
    SGML_IT_LINEEND = 5,
    SGML_IT_EREF = 6,
    SGML_IT_CREF = 7,
    SGML_IT_MARKUP = 9,
};

// Record types of the tag list.
enum : int {
    SGML_POS_START = 1,
    SGML_POS_END = 2,
    SGML_POS_TEXT = 4,
};

struct CSgmlPos {
    const char* name = "";  // as written, interned by the instance
    uint32_t offset = 0;
    uint32_t length = 0;
    uint8_t type = 0;
};

// Nodes live in the instance's pool and link their children in order.
struct CSgmlNode {
    const CSgmlPos* start = nullptr;  // none for an implied or wrapper node
    // A node is one or the other, so the two records share their room.
    union {
        const CSgmlPos* end = nullptr;  // element: closed by its own end tag
        const CSgmlPos* item;           // content item: a text run or an unmatched end tag
    };
    const CSgmlElement* element = nullptr;
    CSgmlNode* firstChild = nullptr;
    CSgmlNode* next = nullptr;
    int kind = 1;  // 1 element, 0 content item
};

// The records and nodes of a large document run to megabytes: they are kept
// in large blocks, asked for huge pages past the first, and never move as
// the list grows. The items are of a type that needs no destructor.
template <class T>
class CSgmlBlockList {
    // Blocks are freed without running the records' destructors.
    static_assert(std::is_trivially_destructible_v<T>);

public:
    static constexpr size_t kBlockBytes = size_t(2) << 20;
    static constexpr size_t kPerBlock = kBlockBytes / sizeof(T);

    class const_iterator {
    public:
        const_iterator(const CSgmlBlockList* list, size_t i) : m_list(list), m_i(i) {}
        const T& operator*() const { return (*m_list)[m_i]; }
        const T* operator->() const { return &(*m_list)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const CSgmlBlockList* m_list;
        size_t m_i;
    };

    CSgmlBlockList() = default;
    CSgmlBlockList(const CSgmlBlockList&) = delete;
    CSgmlBlockList& operator=(const CSgmlBlockList&) = delete;
    ~CSgmlBlockList() { clear(); }

    // The slot after the last, with no search for its block.
    T& emplace_back()
    {
        if (m_next == m_end)
            grow();
        ++m_size;
        return *new (m_next++) T();
    }
    void clear();
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T& operator[](size_t i) const { return m_blocks[i / kPerBlock][i % kPerBlock]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    // Adds a block, whose first slot is the next.
    void grow();

    std::vector<T*> m_blocks;
    size_t m_size = 0;
    T* m_next = nullptr;  // the next slot of the last block
    T* m_end = nullptr;   // the end of the last block
};

// Deeper elements end their parent rather than nest, so that a document
// cannot exhaust the stack of the recursive build.
constexpr int kSgmlTreeDepthMax = 256;

class CSgmlInstance {
public:
    CSgmlInstance(const CSgmlDtdModel& model, bool syntaxOnly) : m_model(model), m_bSyntaxOnly(syntaxOnly) {}
    CSgmlInstance(const CSgmlInstance&) = delete;
    CSgmlInstance& operator=(const CSgmlInstance&) = delete;

    void AddToken(int kind, long offset, long length, const char* name);
    void EndDocument();

    const CSgmlBlockList<CSgmlPos>& TagList() const { return m_tags; }
    const std::vector<CSgmlNode*>& Tree() const { return m_tree; }
    // Chunks to translate, in document order (offset, length).
    std::vector<std::pair<long, long>> CollectChunks() const;

private:
    struct Open {
        const CSgmlElement* element = nullptr;
        std::vector<const char*> expected;  // names held by the model's tokens
        CSgmlNode* last = nullptr;          // the last child of the open node
    };
    // The same key for a name's every spelling would lose the spelling the reports show.
    struct ExactHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    void flushRun();
    void warn(const char* format, const char* name);
    // The interned spelling, kept just behind its length and the element it names.
    const char* intern(const char* name);
    static const CSgmlElement* elementOf(const CSgmlPos& tag);
    static std::string_view nameOf(const CSgmlPos& tag);
    CSgmlNode* newNode();
    CSgmlNode* buildElement(const CSgmlPos* start, const CSgmlElement* element, size_t* i);
    bool takeChild(CSgmlNode* node, Open& open, size_t* i, bool* ended);
    bool excluded(std::string_view name) const;
    bool included(std::string_view name) const;
    bool anyOpenCanTake(std::string_view name) const;
    bool anyOpenNamed(std::string_view name) const;
    // An implied child for an expected element with an omissible start tag
    // whose model holds the tag; null when none.
    const CSgmlElement* impliedFor(const Open& open, std::string_view tag) const;
    void advanceExpected(Open& open, std::string_view child);
    // Whether the set holds the name. A document asks about the same few
    // pairs again and again: the answers for the last ones are kept, by the
    // addresses of the set and the name, which stay where they are while
    // the tree is built.
    bool holds(const CSgmlNameSet& set, std::string_view name) const;

    const CSgmlDtdModel& m_model;
    bool m_bSyntaxOnly;
    int m_runClass = 0;
    long m_runOffset = 0;
    long m_runLength = 0;
    CSgmlBlockList<CSgmlPos> m_tags;
    std::unordered_map<std::string_view, std::unique_ptr<char[]>, ExactHash, std::equal_to<>> m_names;
    const char* m_recent[16] = {};
    CSgmlBlockList<CSgmlNode> m_nodes;
    // Entries are reused as elements open and close; references to them
    // stay valid as the deque grows.
    std::deque<Open> m_open;
    size_t m_openCount = 0;
    std::vector<CSgmlNode*> m_tree;
    bool m_depthReported = false;
    struct Asked {
        const CSgmlNameSet* set = nullptr;
        std::string_view name;
        bool holds = false;
    };
    mutable Asked m_asked[64];
};

// Reads the instance from the file's current position; offsets count from start.
int SgmlParseInstance(FILE* input, long start, CSgmlInstance* instance);
// Reads the instance from the document's bytes at start.
int SgmlParseInstance(std::string_view document, long start, CSgmlInstance* instance);
