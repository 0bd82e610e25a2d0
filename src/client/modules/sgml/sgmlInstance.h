// The document instance: its tokens as a flat list of tag and text records,
// the element tree built from them against the DTD model, and the instance
// reader's run.
#pragma once

#include "sgmlDtd.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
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
    long offset = 0;
    long length = 0;
    int type = 0;
    std::string name;
    const CSgmlElement* element = nullptr;
};

struct CSgmlNode {
    const CSgmlPos* start = nullptr;  // none for an implied or wrapper node
    int kind = 1;                     // 1 element, 0 content item
    const CSgmlPos* item = nullptr;   // content item: a text run or an unmatched end tag
    const CSgmlPos* end = nullptr;    // closed by its own end tag
    const CSgmlElement* element = nullptr;
    std::vector<std::unique_ptr<CSgmlNode>> children;
};

// Deeper elements end their parent rather than nest, so that a document
// cannot exhaust the stack of the recursive build.
constexpr int kSgmlTreeDepthMax = 256;

class CSgmlInstance {
public:
    CSgmlInstance(const CSgmlDtdModel& model, bool syntaxOnly) : m_model(model), m_bSyntaxOnly(syntaxOnly) {}

    void AddToken(int kind, long offset, long length, const std::string& name);
    void EndDocument();

    const std::vector<std::unique_ptr<CSgmlPos>>& TagList() const { return m_tags; }
    const std::vector<std::unique_ptr<CSgmlNode>>& Tree() const { return m_tree; }
    // Chunks to translate, in document order (offset, length).
    std::vector<std::pair<long, long>> CollectChunks() const;

private:
    struct Open {
        const CSgmlElement* element;
        std::vector<std::string> expected;
    };
    void flushRun();
    void warn(const char* format, const std::string& name);
    std::unique_ptr<CSgmlNode> buildElement(const CSgmlPos* start, const CSgmlElement* element, size_t* i,
                                            const CSgmlPos* firstContent);
    bool takeChild(CSgmlNode* node, Open& open, size_t* i, bool* ended);
    bool excluded(const std::string& name) const;
    bool included(const std::string& name) const;
    bool anyOpenCanTake(const std::string& name) const;
    bool anyOpenNamed(const std::string& name) const;
    // An implied child for an expected element with an omissible start tag
    // whose model holds the tag; null when none.
    const CSgmlElement* impliedFor(const Open& open, const std::string& tag) const;
    void advanceExpected(Open& open, const std::string& child);

    const CSgmlDtdModel& m_model;
    bool m_bSyntaxOnly;
    int m_runClass = 0;
    long m_runOffset = 0;
    long m_runLength = 0;
    std::vector<std::unique_ptr<CSgmlPos>> m_tags;
    std::deque<Open> m_open;  // references to the open entries stay valid as it grows
    std::vector<std::unique_ptr<CSgmlNode>> m_tree;
    int m_depth = 0;
    bool m_depthReported = false;
};

// Reads the instance from the file's current position; offsets count from start.
int SgmlParseInstance(FILE* input, long start, CSgmlInstance* instance);
