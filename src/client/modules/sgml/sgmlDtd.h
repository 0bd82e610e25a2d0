// The DTD model: entities, elements with their tag omission rules, content
// models and exceptions, the content tokens the DTD parser builds, and the
// DTD reader's state of one parse.
#pragma once

#include "sgmlTagTable.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Content token types.
enum : int {
    SGML_TK_NAME = 0,
    SGML_TK_GROUP = 1,
    SGML_TK_BRACKET = 2,
    SGML_TK_PEREF = 3,
    SGML_TK_RESERVED = 4,  // #PCDATA or ANY
    SGML_TK_LITERAL = 5,
};

// Entity text kinds.
enum : int {
    SGML_ENT_PARAM_LIT = 1,
    SGML_ENT_CDATA = 2,
    SGML_ENT_SDATA = 3,
    SGML_ENT_PI = 4,
    SGML_ENT_STARTTAG = 5,
    SGML_ENT_ENDTAG = 6,
    SGML_ENT_MD = 8,
    SGML_ENT_EXTERNAL = 9,
};

// Element flags from the parser's tag tables.
enum : int {
    SGML_EF_TRANSLATE = 1,
    SGML_EF_IGNORE = 0x10,
};

// One content token; next and members chain the tokens of a group. The
// exceptions hang on the first token of a content model.
struct SGML_GROUP {
    SGML_GROUP* next = nullptr;
    int role = 1;  // 0 element type of a declaration, 1 member of a model
    int type = SGML_TK_NAME;
    std::string text;  // name, reference or literal
    SGML_GROUP* members = nullptr;
    char connector = 0;   // ',', '&', '|' or 0 before the next token
    char occurrence = 0;  // '?', '+', '*' or 0
    SGML_GROUP* exclusions = nullptr;
    SGML_GROUP* inclusions = nullptr;
};

struct FoldLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return CompareTagName(a.c_str(), b.c_str(), 1) < 0;
    }
};
// Hashing and equality of names without regard to case, taking views so
// that a look-up by a scanned name copies nothing.
struct FoldHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const
    {
        size_t h = 14695981039346656037ull;
        for (unsigned char c : s)
            h = (h ^ FoldUpper(c)) * 1099511628211ull;
        return h;
    }
};
struct FoldEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (FoldUpper(static_cast<unsigned char>(a[i])) != FoldUpper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};
using CSgmlNameSet = std::unordered_set<std::string, FoldHash, FoldEqual>;

struct CSgmlEntity {
    std::string name;
    std::string text;
    bool hasText = false;
    int family = 1;  // 1 parameter, 2 general
    int kind = SGML_ENT_PARAM_LIT;
};

struct CSgmlElement {
    std::string name;
    char startMin = 0;  // 'o' omissible, '-' required, 0 none given
    char endMin = 0;
    int contentForm = 0;     // 0 declared content, 1 content model
    int declared = 0;        // 1 CDATA, 2 RCDATA, 3 EMPTY
    SGML_GROUP* model = nullptr;
    CSgmlNameSet modelNames;
    bool sequence = false;
    CSgmlNameSet inclusions;
    CSgmlNameSet exclusions;
    int flags = 0;

    // Declared content, or a model of #PCDATA or ANY alone.
    bool IsTextOnly() const;
};

class CSgmlEntityTable {
public:
    // 0 added, -1 the name is defined already (the new one is dropped).
    int DefineEntity(int family, const std::string& name, int kind, const std::string* text);
    const CSgmlEntity* FindEntity(const std::string& name, int family) const;
    void Clear();

private:
    std::map<std::string, CSgmlEntity, FoldLess> m_entities[2];
};

class CSgmlTagIndex {
public:
    // minimization: 0 none, 1 "- -", 2 "O -", 3 "- O", 4 "O O". Returns -1
    // when it stopped at a name defined already.
    int DefineElement(const SGML_GROUP* type, int minimization, int contentForm, int declared,
                      SGML_GROUP* model);
    const CSgmlElement* FindElement(std::string_view name) const;
    void SetTagTables(const char* translatePath, const char* ignorePath);
    void Clear();
    size_t Count() const { return m_elements.size(); }
    const std::unordered_map<std::string, CSgmlElement, FoldHash, FoldEqual>& Elements() const { return m_elements; }

private:
    // Node-based: the instance keeps pointers to the elements.
    std::unordered_map<std::string, CSgmlElement, FoldHash, FoldEqual> m_elements;
    std::unique_ptr<CSpTagTables> m_pTables;
};

// What one DTD parse records, and the arena of its tokens.
class CSgmlDtdModel {
public:
    SGML_GROUP* NewToken();
    void Clear();

    CSgmlEntityTable entities;
    CSgmlTagIndex elements;
    std::string doctypeName;
    // Folders whose files an external parameter entity may open.
    std::vector<std::string> entityFolders;

private:
    std::deque<SGML_GROUP> m_tokens;
};

// A CP932 copy of a UTF-8 text, made once into slot.
const std::string& SgmlJText(const char* utf8, std::string& slot);
// Reports a syntax error of a generated parser with the input's name and line.
void SgmlSyntaxError(const char* message);

// Marked sections open at once, in the DTD and in the instance.
constexpr int kSgmlMarkedDepthMax = 20;
// Errors the DTD and instance scanners share: a JIS escape sequence in the
// input, and marked sections nested past the limit.
void SgmlJisError();
void SgmlMarkedDepthError();

// A scanner's fatal condition: ends the scan, never the process.
struct DtdFatalError {
    const char* message;
};

// One run of the DTD reader over an input: 0 done. *instanceStart gets the
// byte offset of the first stray token (the instance), or -1. syntaxOnly
// records nothing.
struct DsgmlDtdRun {
    CSgmlDtdModel* model = nullptr;
    bool prolog = false;
    bool syntaxOnly = false;
    long instanceStart = -1;
    const char* inputFolder = "";
};
int SgmlParseDtd(FILE* input, DsgmlDtdRun* run);
