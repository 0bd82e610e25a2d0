// The DTD model: entity and element definitions, their look-up, and the
// names each element's model, inclusions and exclusions hold.
#include "sgmlDtd.h"

namespace {

// Names and reserved words anywhere in a token chain, nested groups included.
void collectNames(const SGML_GROUP* t, CSgmlNameSet& names)
{
    for (; t; t = t->next) {
        if (t->type == SGML_TK_NAME || t->type == SGML_TK_RESERVED)
            names.insert(t->text);
        else if (t->type == SGML_TK_GROUP)
            collectNames(t->members, names);
    }
}

// The first token of the model or of a nested group is joined by ",".
bool hasSequence(const SGML_GROUP* t)
{
    if (!t)
        return false;
    // Only the first token's connector is tested at each level, so a group counts by how its first
    // two tokens are joined. "(A | (B, C))" still counts, through its nested group.
    if (t->connector == ',')
        return true;
    for (; t; t = t->next)
        if (t->type == SGML_TK_GROUP && hasSequence(t->members))
            return true;
    return false;
}

}  // namespace

bool CSgmlElement::IsTextOnly() const
{
    // Any declared value but 0 counts, EMPTY included. For a model, a lone outer group is opened
    // first: "(#PCDATA)" leaves one reserved token and gives true, "(#PCDATA | B)" leaves two
    // tokens and gives false.
    if (contentForm == 0)
        return declared != 0;
    const SGML_GROUP* t = model;
    if (t && t->type == SGML_TK_GROUP && !t->next)
        t = t->members;
    return t && !t->next && t->type == SGML_TK_RESERVED;
}

int CSgmlEntityTable::DefineEntity(int family, const std::string& name, int kind, const std::string* text)
{
    if (family < 1 || family > 2)
        return -1;
    auto& table = m_entities[family - 1];
    // The first definition stands: a later one whose name differs at most in case is dropped and
    // leaves the stored text alone.
    if (table.count(name))
        return -1;
    CSgmlEntity e;
    e.name = name;
    e.family = family;
    e.kind = kind;
    // Keeps a null text apart from an empty one, as e.text is empty for both.
    e.hasText = text != nullptr;
    if (text)
        e.text = *text;
    table.emplace(name, std::move(e));
    return 0;
}

const CSgmlEntity* CSgmlEntityTable::FindEntity(const std::string& name, int family) const
{
    if (family < 1 || family > 2)
        return nullptr;
    const auto& table = m_entities[family - 1];
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

void CSgmlEntityTable::Clear()
{
    m_entities[0].clear();
    m_entities[1].clear();
}

int CSgmlTagIndex::DefineElement(const SGML_GROUP* type, int minimization, int contentForm, int declared,
                                 SGML_GROUP* model)
{
    static const char kMin[5][2] = {{0, 0}, {'-', '-'}, {'o', '-'}, {'-', 'o'}, {'o', 'o'}};
    if (minimization < 0 || minimization > 4)
        minimization = 0;
    for (const SGML_GROUP* t = type; t; t = t->next) {
        if (t->type != SGML_TK_NAME)
            continue;
        // Names earlier in the same declaration stay defined when a later one is found taken; the
        // tokens after it are not looked at.
        if (m_elements.count(t->text))
            return -1;
        CSgmlElement e;
        e.name = t->text;
        e.startMin = kMin[minimization][0];
        e.endMin = kMin[minimization][1];
        e.contentForm = contentForm;
        e.declared = contentForm == 0 ? declared : 0;
        e.model = contentForm == 1 ? model : nullptr;
        if (e.model) {
            collectNames(e.model, e.modelNames);
            e.sequence = hasSequence(e.model->type == SGML_TK_GROUP && !e.model->next ? e.model->members : e.model);
            collectNames(e.model->inclusions, e.inclusions);
            collectNames(e.model->exclusions, e.exclusions);
        }
        // The flags are set only here, so SetTagTables has to run before the elements are defined.
        // An element defined earlier keeps flags 0.
        if (m_pTables) {
            if (m_pTables->m_pTranslate && m_pTables->m_pTranslate->FindName(e.name.c_str(), nullptr))
                e.flags |= SGML_EF_TRANSLATE;
            if (m_pTables->m_pIgnore && m_pTables->m_pIgnore->FindName(e.name.c_str(), nullptr))
                e.flags |= SGML_EF_IGNORE;
        }
        m_elements.emplace(e.name, std::move(e));
    }
    return 0;
}

const CSgmlElement* CSgmlTagIndex::FindElement(std::string_view name) const
{
    auto it = m_elements.find(name);
    return it == m_elements.end() ? nullptr : &it->second;
}

void CSgmlTagIndex::SetTagTables(const char* translatePath, const char* ignorePath)
{
    m_pTables = std::make_unique<CSpTagTables>(translatePath, ignorePath);
}

void CSgmlTagIndex::Clear()
{
    m_elements.clear();
    m_pTables.reset();
}

SGML_GROUP* CSgmlDtdModel::NewToken()
{
    // A deque grows at its end without moving its items, so the next, members and model pointers
    // stay good until Clear.
    m_tokens.emplace_back();
    return &m_tokens.back();
}

void CSgmlDtdModel::Clear()
{
    // The elements point into m_tokens through model, so they go before the tokens do.
    // entityFolders is left as it was.
    entities.Clear();
    elements.Clear();
    doctypeName.clear();
    m_tokens.clear();
}
