// The instance side of validation: tokens into tag and text records, the
// element tree built against the DTD model with omitted tags supplied, and
// the chunks of text the tree gives; and the run of the instance reader.
#include "instScanContext.h"

#include "instParse.hpp"
#include "platform/codepage.h"
#include "sgmlSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

int instscanlex_init_extra(InstScanContext* extra, yyscan_t* scanner);
int instscanlex_destroy(yyscan_t scanner);
void instscanset_in(FILE* in, yyscan_t scanner);
int instparse(InstScanContext* ctx, yyscan_t scanner);
int instStateScript();
int instStateStyle();
int instStateContent();

namespace {

// Token classes: tags, text, markup, the null end tag.
int classOf(int kind)
{
    if (kind == SGML_IT_START || kind == SGML_IT_END)
        return 1;
    if (kind >= SGML_IT_DATA && kind <= 8)
        return 2;
    return kind == SGML_IT_MARKUP ? 3 : 4;
}

bool equalNames(std::string_view a, std::string_view b) { return FoldEqual()(a, b); }

// A whole tag's name ends at the first blank or its ">".
bool isTagNameEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

// Names a token collects for the expected set: a name, a group's members,
// and on past tokens joined by "|".
void collectExpected(const SGML_GROUP* t, std::vector<const char*>& out)
{
    // For "(A | B), C" this gives A and B: the group's members are joined by "|", then the ","
    // after the group ends the walk. A token that is neither a name nor a group is passed over
    // whatever its connector.
    for (; t; t = t->next) {
        if (t->type == SGML_TK_NAME)
            out.push_back(t->text.c_str());
        else if (t->type == SGML_TK_GROUP)
            collectExpected(t->members, out);
        else
            continue;
        if (t->connector != '|')
            return;
    }
}

// The token named name in the chain and its enclosing group, depth first.
const SGML_GROUP* findToken(const SGML_GROUP* chain, const SGML_GROUP* group, std::string_view name,
                            const SGML_GROUP** parent)
{
    // The first match wins where a model names an element twice. *parent is set only on a match,
    // and stays null for one on the outermost level when the caller passes no group.
    for (const SGML_GROUP* t = chain; t; t = t->next) {
        if (t->type == SGML_TK_NAME && equalNames(t->text, name)) {
            *parent = group;
            return t;
        }
        if (t->type == SGML_TK_GROUP)
            if (const SGML_GROUP* hit = findToken(t->members, t, name, parent))
                return hit;
    }
    return nullptr;
}

const SGML_GROUP* firstLevel(const SGML_GROUP* model)
{
    return model && model->type == SGML_TK_GROUP && !model->next ? model->members : model;
}

}  // namespace

void instAdvance(InstScanContext* ctx, const char* text, int length)
{
    // Most tokens hold no line end, and the search passes over them fastest.
    const size_t n = size_t(length);
    const bool lineEnd = std::memchr(text, '\n', n) || std::memchr(text, '\r', n);
    instAdvanceCounted(ctx, length, lineEnd ? CountLineEnds(text, length) : 0);
}

void instAdvanceCounted(InstScanContext* ctx, int length, int lineEnds)
{
    // instWholeTag goes back to tokenStart, so a tag must be advanced over before it is handed on.
    ctx->tokenStart = ctx->offset;
    ctx->offset += length;
    if (lineEnds)
        SgmlAddLineNo(lineEnds);
}

int instAfterTag(InstScanContext* ctx, yyscan_t)
{
    // Works from the tagName and endTag left by the tag just read. "</SCRIPT>" has endTag set and
    // so leads to the content state, not back into raw text.
    if (!ctx->endTag && equalNames(ctx->tagName, "SCRIPT"))
        return instStateScript();
    if (!ctx->endTag && equalNames(ctx->tagName, "STYLE"))
        return instStateStyle();
    return instStateContent();
}

bool instWholeTag(InstScanContext* ctx, const char* text, int length, bool endTag, const char** name)
{
    // A quoted value past 1026 bytes is an error of the token-by-token scan;
    // none can be in a tag no longer than that.
    if (!endTag && length > 1026) {
        // Undoes the advance over this tag except for its "<": a tag at 100 leaves offset 101. The
        // line ends after the "<" are taken off too, as the second reading counts them again.
        ctx->offset = ctx->tokenStart + 1;
        SgmlAddLineNo(-CountLineEnds(text + 1, length - 1));
        ctx->tagName = {};
        ctx->endTag = false;
        ctx->sawName = false;
        return false;
    }
    // Steps over "</" or "<". The name is then copied by keep, since the scanner's text does not
    // last; the slot is written again at the fourth keep after this one.
    const char* from = text + (endTag ? 2 : 1);
    const char* to = from;
    while (to < text + length && !isTagNameEnd(*to))
        ++to;
    *name = ctx->keep(from, size_t(to - from));
    ctx->tagName = {*name, size_t(to - from)};
    ctx->endTag = endTag;
    ctx->sawName = true;
    return true;
}

void instFatal(const char* message) { throw DtdFatalError{message}; }

void instJis(InstScanContext*) { SgmlJisError(); }

void instMarkedOpen(InstScanContext* ctx)
{
    // Past the limit the sections still pair up, so the document reads on as written.
    if (++ctx->msDepth > kSgmlMarkedDepthMax && !ctx->msReported) {
        ctx->msReported = true;
        SgmlMarkedDepthError();
    }
}

void instMarkedClose(InstScanContext* ctx)
{
    // A close without an open section is passed over, so the depth cannot drop below 0 and upset
    // the limit for later sections.
    if (ctx->msDepth > 0)
        --ctx->msDepth;
}

void insterror(InstScanContext*, yyscan_t, const char* message) { SgmlSyntaxError(message); }

int instInput(InstScanContext* ctx, FILE* file, char* buffer, size_t size)
{
    // With nothing left n is 0, which tells the scanner of the end just as read does at the end of
    // a file.
    if (ctx->text) {
        const size_t n = std::min(size, ctx->textLeft);
        std::memcpy(buffer, ctx->text, n);
        ctx->text += n;
        ctx->textLeft -= n;
        return int(n);
    }
    // As the scanner's own reading: straight from the file's descriptor.
    errno = 0;
    ssize_t got;
    // A read broken off by a signal is tried again. Any other failure throws through the scanner
    // and parser up to parseInstance.
    while ((got = ::read(fileno(file), buffer, size)) < 0) {
        if (errno != EINTR)
            instFatal("input in flex scanner failed");
        errno = 0;
        clearerr(file);
    }
    return int(got);
}

namespace {

int parseInstance(InstScanContext& ctx, FILE* input, CSgmlInstance* instance)
{
    yyscan_t scanner = nullptr;
    if (instscanlex_init_extra(&ctx, &scanner) != 0)
        return -1;
    instscanset_in(input, scanner);
    int result = 0;
    // Only a fatal condition turns the result into -1 here; what instparse returns is not looked
    // at, so syntax errors alone still give 0.
    try {
        instparse(&ctx, scanner);
    } catch (const DtdFatalError& fatal) {
        SgmlErrorBox(fatal.message);
        result = -1;
    }
    // Done after a fatal condition as well, so the scanner is released and the tree is built from
    // the tags read up to then.
    instscanlex_destroy(scanner);
    instance->EndDocument();
    return result;
}

}  // namespace

int SgmlParseInstance(FILE* input, long start, CSgmlInstance* instance)
{
    if (!input || !instance)
        return -1;
    // start is only the offset counted for the first byte read. Nothing here moves the file, so
    // the caller must have it at that position already.
    InstScanContext ctx;
    ctx.instance = instance;
    ctx.offset = start;
    return parseInstance(ctx, input, instance);
}

int SgmlParseInstance(std::string_view document, long start, CSgmlInstance* instance)
{
    if (!instance || start < 0)
        return -1;
    InstScanContext ctx;
    ctx.instance = instance;
    ctx.offset = start;
    // A start past the end is held to the end: 12 in a document of 10 bytes gives from 10 and no
    // text left, while the offset stays 12.
    const size_t from = std::min(document.size(), size_t(start));
    ctx.text = document.data() + from;
    ctx.textLeft = document.size() - from;
    return parseInstance(ctx, nullptr, instance);
}

void CSgmlInstance::warn(const char* format, const char* name)
{
    if (DsgmlReportTarget* t = SgmlGetReportTarget())
        ++t->problemCount;
    char line[600];
    // The name is cut to 256 bytes, which leaves room in the line for the message around it.
    // format must hold exactly one %s.
    std::snprintf(line, sizeof line, format, std::string(name).substr(0, 256).c_str());
    SgmlWarning(line);
}

template <class T>
void CSgmlBlockList<T>::grow()
{
    void* block = std::aligned_alloc(kBlockBytes, kBlockBytes);
    if (!block)
        throw std::bad_alloc();
    // A small document stays in its first block's few pages.
    if (!m_blocks.empty())
        ::madvise(block, kBlockBytes, MADV_HUGEPAGE);
    // Blocks are added and not resized, so records stay at their address as the list grows. The
    // tree relies on this: its nodes point at tag records and at each other.
    m_blocks.push_back(static_cast<T*>(block));
    m_next = static_cast<T*>(block);
    m_end = m_next + kPerBlock;
}

template <class T>
void CSgmlBlockList<T>::clear()
{
    // The blocks are freed without running destructors, so T must not own anything that needs one.
    for (T* block : m_blocks)
        std::free(block);
    m_blocks.clear();
    m_size = 0;
    m_next = m_end = nullptr;
}

// The bodies of grow and clear stand in this source file only, so each record type used in a list
// has to be instantiated here.
template class CSgmlBlockList<CSgmlPos>;
template class CSgmlBlockList<CSgmlNode>;

const char* CSgmlInstance::intern(const char* name)
{
    // A document repeats a few spellings: the last one of its slot is tried
    // before the table. Entries of the table stay where they are as it grows.
    const size_t length = std::strlen(name);
    // The slot comes from the length and first byte: "P" gives 1 * 31 + 80 = 111, taken modulo the
    // table size. Two names sharing a slot just push each other out, as strcmp still decides.
    const char*& recent = m_recent[(length * 31 + static_cast<unsigned char>(name[0])) % std::size(m_recent)];
    if (recent && std::strcmp(recent, name) == 0)
        return recent;
    auto it = m_names.find(std::string_view(name, length));
    if (it == m_names.end()) {
        const CSgmlElement* element = m_model.elements.FindElement(std::string_view(name, length));
        // The entry is laid out as length, element pointer, then the text with its final 0. With
        // 8-byte sizes "P" takes 8 + 8 + 2 = 18 bytes and its text starts at byte 16. elementOf
        // and nameOf step back from the text by these sizes, so the three must change together.
        std::unique_ptr<char[]> entry(new char[sizeof length + sizeof element + length + 1]);
        std::memcpy(entry.get(), &length, sizeof length);
        std::memcpy(entry.get() + sizeof length, &element, sizeof element);
        char* text = entry.get() + sizeof length + sizeof element;
        std::memcpy(text, name, length + 1);
        // The key is a view into the entry that the value owns. Moving the unique_ptr leaves the
        // characters where they are, so the view stays good.
        it = m_names.emplace(std::string_view(text, length), std::move(entry)).first;
    }
    recent = it->first.data();
    return recent;
}

const CSgmlElement* CSgmlInstance::elementOf(const CSgmlPos& tag)
{
    // tag.name must come from intern, as the pointer is read from the bytes just before it. A tag
    // the DTD does not define gives null.
    const CSgmlElement* element;
    std::memcpy(&element, tag.name - sizeof element, sizeof element);
    return element;
}

std::string_view CSgmlInstance::nameOf(const CSgmlPos& tag)
{
    size_t length;
    std::memcpy(&length, tag.name - sizeof(const CSgmlElement*) - sizeof length, sizeof length);
    return {tag.name, length};
}

CSgmlNode* CSgmlInstance::newNode() { return &m_nodes.emplace_back(); }

namespace {

void appendChild(CSgmlNode* node, CSgmlNode*& last, CSgmlNode* child)
{
    (last ? last->next : node->firstChild) = child;
    last = child;
}

}  // namespace

void CSgmlInstance::flushRun()
{
    // Only a text run becomes a record. Runs of the other classes are dropped here, but they have
    // parted the text before them from the text after.
    if (m_runClass == 2 && m_runLength > 0) {
        CSgmlPos& pos = m_tags.emplace_back();
        pos.offset = uint32_t(m_runOffset);
        pos.length = uint32_t(m_runLength);
        pos.type = SGML_POS_TEXT;
    }
    m_runClass = 0;
    m_runLength = 0;
}

void CSgmlInstance::AddToken(int kind, long offset, long length, const char* name)
{
    if (m_bSyntaxOnly)
        return;
    const int cls = classOf(kind);
    // A broken construct between two tokens gives no item: the text around
    // it is two runs, not one that would take the broken bytes in.
    if (m_runClass && (cls != m_runClass || offset != m_runOffset + m_runLength))
        flushRun();
    if (cls == 1) {
        CSgmlPos& pos = m_tags.emplace_back();
        pos.offset = uint32_t(offset);
        pos.length = uint32_t(length);
        pos.type = kind == SGML_IT_START ? SGML_POS_START : SGML_POS_END;
        pos.name = intern(name);
        // An undefined tag is reported at each use, start and end alike, and still keeps its
        // record; its element is null from then on.
        if (!elementOf(pos)) {
            static std::string format;
            warn(SgmlJText("DTDで未定義のタグ(%s)\r\n", format).c_str(), name);
        }
        return;
    }
    if (!m_runClass) {
        m_runClass = cls;
        m_runOffset = offset;
    }
    m_runLength += length;
}

bool CSgmlInstance::holds(const CSgmlNameSet& set, std::string_view name) const
{
    // Remembers answers by the addresses of set and name, not by their characters. This needs
    // names that stay in place, such as interned ones or those of the DTD's elements. Another pair
    // falling on the same slot replaces the answer, and a miss costs one look-up in the set.
    const auto key = reinterpret_cast<uintptr_t>(&set) >> 4 ^ reinterpret_cast<uintptr_t>(name.data()) >> 3;
    Asked& asked = m_asked[key % std::size(m_asked)];
    if (asked.set != &set || asked.name.data() != name.data() || asked.name.size() != name.size())
        asked = {&set, name, set.count(name) != 0};
    return asked.holds;
}

bool CSgmlInstance::excluded(std::string_view name) const
{
    // The exclusions of all open elements count, not just the innermost one's: what an outer
    // element shuts out stays out at any depth below it.
    for (size_t k = 0; k < m_openCount; ++k)
        if (const CSgmlElement* e = m_open[k].element; e && !e->exclusions.empty() && holds(e->exclusions, name))
            return true;
    return false;
}

bool CSgmlInstance::included(std::string_view name) const
{
    for (size_t k = 0; k < m_openCount; ++k)
        if (const CSgmlElement* e = m_open[k].element; e && !e->inclusions.empty() && holds(e->inclusions, name))
            return true;
    return false;
}

const CSgmlElement* CSgmlInstance::impliedFor(const Open& open, std::string_view tag) const
{
    if (!open.element || !open.element->sequence)
        return nullptr;
    // The first expected element with an omissible start tag that names the tag in its own model
    // is taken. If HEAD and then BODY are expected and TITLE comes, HEAD is implied when its model
    // names TITLE. Only this one level is searched.
    for (const char* name : open.expected) {
        const CSgmlElement* e = m_model.elements.FindElement(name);
        if (e && e->startMin == 'o' && holds(e->modelNames, tag))
            return e;
    }
    return nullptr;
}

bool CSgmlInstance::anyOpenCanTake(std::string_view name) const
{
    for (size_t k = 0; k < m_openCount; ++k) {
        const Open& o = m_open[k];
        if (!o.element)
            continue;
        if (holds(o.element->modelNames, name))
            return true;
        if (!o.element->sequence)
            continue;
        // Looks one step further, as impliedFor does, for an element that could be supplied to
        // hold the tag. It goes by the outermost names of the model, whatever has been read of
        // them so far.
        for (const SGML_GROUP* t = firstLevel(o.element->model); t; t = t->next) {
            if (t->type != SGML_TK_NAME)
                continue;
            const CSgmlElement* e = m_model.elements.FindElement(t->text);
            if (e && e->startMin == 'o' && holds(e->modelNames, name))
                return true;
        }
    }
    return false;
}

bool CSgmlInstance::anyOpenNamed(std::string_view name) const
{
    for (size_t k = 0; k < m_openCount; ++k)
        if (const CSgmlElement* e = m_open[k].element; e && equalNames(e->name, name))
            return true;
    return false;
}

void CSgmlInstance::advanceExpected(Open& open, std::string_view child)
{
    // For "(A, B*, C)", A leaves B expected, and B leaves B and C, as it may repeat. An empty set
    // does not bar children: takeChild still accepts names in the model and merely implies no
    // start tag.
    open.expected.clear();
    if (!open.element || !open.element->sequence || !holds(open.element->modelNames, child))
        return;
    const SGML_GROUP* parent = nullptr;
    const SGML_GROUP* t = findToken(firstLevel(open.element->model), nullptr, child, &parent);
    if (!t)
        return;
    if (t->occurrence == '*' || t->occurrence == '+')
        open.expected.push_back(t->text.c_str());
    if (t->next) {
        collectExpected(t->next, open.expected);
    } else {
        // After the last token of a repeating group the group may start again: in "(A, B)+" B
        // leaves A expected. firstLevel has opened the outer group, so a match there has no parent
        // and the model itself is asked for its occurrence.
        const SGML_GROUP* group = parent ? parent : open.element->model;
        if (group && (group->occurrence == '*' || group->occurrence == '+'))
            collectExpected(parent ? parent->members : firstLevel(open.element->model), open.expected);
    }
}

// Takes the record at *i into node, or ends the element (*ended) without
// consuming it. Returns false when the list is exhausted.
bool CSgmlInstance::takeChild(CSgmlNode* node, Open& open, size_t* i, bool* ended)
{
    const CSgmlPos* rec = &m_tags[*i];
    auto addChild = [&](const CSgmlElement* implied) {
        CSgmlNode* child;
        if (implied) {
            // The implied element starts at the same record, which its own takeChild then
            // consumes. That is why an unmoved *i means it could not take the tag after all.
            const size_t before = *i;
            child = buildElement(nullptr, implied, i);
            advanceExpected(open, implied->name);
            if (*i == before) {
                // The implied element took nothing: end here rather than loop.
                *ended = true;
                return;
            }
        } else {
            // The start tag is consumed before its element is built, so that buildElement begins
            // with the record after it.
            ++*i;
            child = buildElement(rec, elementOf(*rec), i);
            advanceExpected(open, nameOf(*rec));
        }
        if (child)
            appendChild(node, open.last, child);
    };
    auto addItem = [&] {
        CSgmlNode* item = newNode();
        item->kind = 0;
        item->item = rec;
        appendChild(node, open.last, item);
    };
    if (rec->type == SGML_POS_TEXT) {
        addItem();
        ++*i;
        return true;
    }
    const std::string_view name = nameOf(*rec);
    const CSgmlElement* el = open.element;
    // An element is strict when its end tag may not be left out; one the DTD does not define is
    // treated so too.
    const bool strict = !el || el->endMin != 'o';
    const bool textOnly = el && el->IsTextOnly();
    if (rec->type == SGML_POS_END) {
        // Only the element's own end tag is consumed as its end. In the other cases that end the
        // element the record stays, for the enclosing level to judge.
        if (el && equalNames(name, el->name)) {
            node->end = rec;
            ++*i;
            *ended = true;
            return true;
        }
        // The last open entry is this element itself, so its parent is the one before it.
        const Open* parentOpen = m_openCount > 1 ? &m_open[m_openCount - 2] : nullptr;
        const bool namesParent = parentOpen && parentOpen->element && equalNames(parentOpen->element->name, name);
        // In "<UL><LI>a</UL>" the end tag names LI's parent: LI ends here without taking it, and
        // UL then finds its own end tag. A strict element is not ended by the end tag of a more
        // distant one; it reports the tag and keeps it as an item.
        if (textOnly || namesParent || (!strict && anyOpenNamed(name)) || !el) {
            *ended = true;
            return true;
        }
        static std::string format;
        warn(SgmlJText("終了タグの構造(%s)!\r\n", format).c_str(), rec->name);
        addItem();
        ++*i;
        return true;
    }
    // A start tag.
    if (!el || excluded(name) || (!strict && textOnly)) {
        *ended = true;
        return true;
    }
    if (included(name)) {
        addChild(nullptr);
        return true;
    }
    if (holds(el->modelNames, name)) {
        bool inExpected = false;
        for (const char* n : open.expected)
            inExpected = inExpected || equalNames(n, name);
        // A name the model holds but does not expect yet is first tried inside an implied element.
        // If none fits, it is taken as a direct child, out of order and without a warning.
        const CSgmlElement* implied = inExpected ? nullptr : impliedFor(open, name);
        addChild(implied);
        return true;
    }
    if (strict && textOnly) {
        *ended = true;
        return true;
    }
    if (const CSgmlElement* implied = impliedFor(open, name)) {
        addChild(implied);
        return true;
    }
    static std::string format;
    // A second start tag of the same name ends an element whose model does not hold that name, so
    // "<LI>a<LI>b" gives two siblings. This comes before the strict test and holds for strict
    // elements too.
    if (equalNames(name, el->name)) {
        *ended = true;
        return true;
    }
    if (strict) {
        warn(SgmlJText("開始タグの構造(%s)!\r\n", format).c_str(), rec->name);
        addChild(nullptr);
        return true;
    }
    // The element ends either way. The warning is left out when some open element could take the
    // tag, as ending this one is then the ordinary case of an omitted end tag.
    if (!anyOpenCanTake(name))
        warn(SgmlJText("開始タグの構造(%s)!\r\n", format).c_str(), rec->name);
    *ended = true;
    return true;
}

CSgmlNode* CSgmlInstance::buildElement(const CSgmlPos* start, const CSgmlElement* element, size_t* i)
{
    CSgmlNode* node = newNode();
    node->start = start;
    node->element = element;
    if (element && element->declared == 3) {
        return node;  // EMPTY: no content, no end tag
    }
    // Bounds the recursion of buildElement and takeChild, and that of walk over the finished tree.
    // The node past the limit stays empty and consumes nothing more, so its content falls to the
    // levels above.
    if (m_openCount >= size_t(kSgmlTreeDepthMax)) {
        if (!m_depthReported) {
            static std::string format;
            warn(SgmlJText("文書構造の入れ子が深すぎます(%s)\r\n", format).c_str(), element ? element->name.c_str() : "");
            m_depthReported = true;
        }
        return node;
    }
    // Entries are reused, hence the resets below. takeChild goes on using its open entry after
    // nested calls that may add entries here, so m_open must keep its entries in place as it
    // grows.
    if (m_openCount == m_open.size())
        m_open.emplace_back();
    Open& open = m_open[m_openCount++];
    open.element = element;
    open.expected.clear();
    open.last = nullptr;
    if (element && element->sequence)
        collectExpected(firstLevel(element->model), open.expected);
    bool ended = false;
    while (!ended && *i < m_tags.size())
        takeChild(node, open, i, &ended);
    --m_openCount;
    // An implied element that got no child and no end tag leaves no trace in the tree; its caller
    // has to cope with null.
    if (!node->start && !node->firstChild && !node->end)
        return nullptr;
    return node;
}

void CSgmlInstance::EndDocument()
{
    // The last text has no token after it to close its run, so it is flushed before the records
    // are read.
    flushRun();
    // The remembered answers hold bare addresses, which may since belong to other sets or names,
    // so each build starts without them.
    std::fill(std::begin(m_asked), std::end(m_asked), Asked{});
    m_openCount = 0;
    m_tree.clear();
    m_nodes.clear();
    const std::string& doctype = m_model.doctypeName;
    bool rootSeen = false;
    size_t i = 0;
    while (i < m_tags.size()) {
        const CSgmlPos* rec = &m_tags[i];
        if (rec->type == SGML_POS_TEXT) {
            // Text outside any element gets a node with neither start nor element, which walk
            // passes straight through to the item.
            CSgmlNode* wrapper = newNode();
            CSgmlNode* item = newNode();
            item->kind = 0;
            item->item = rec;
            wrapper->firstChild = item;
            m_tree.push_back(wrapper);
            ++i;
            continue;
        }
        if (rec->type == SGML_POS_END) {
            ++i;
            continue;
        }
        // Each start tag builds its own tree once the root has been opened, or when there is no
        // doctype name to imply a root from.
        if (rootSeen || doctype.empty()) {
            ++i;
            if (CSgmlNode* n = buildElement(rec, elementOf(*rec), &i))
                m_tree.push_back(n);
            continue;
        }
        if (equalNames(rec->name, doctype)) {
            ++i;  // the root's own start tag: the implied root opens at the next one
            continue;
        }
        // Set before the build, since the implied root may end without consuming the tag. The next
        // round then takes the branch above, which steps past the record, and the loop cannot
        // stand still.
        rootSeen = true;
        if (CSgmlNode* n = buildElement(nullptr, m_model.elements.FindElement(doctype), &i))
            m_tree.push_back(n);
    }
}

namespace {

void addChunk(std::vector<std::pair<long, long>>& chunks, long offset, long length)
{
    // Chunks that touch become one: 10 bytes at 100 and then 5 at 110 give 15 at 100.
    if (!chunks.empty() && chunks.back().first + chunks.back().second == offset)
        chunks.back().second += length;
    else
        chunks.emplace_back(offset, length);
}

void walk(const CSgmlNode* node, std::vector<std::pair<long, long>>& chunks)
{
    if (node->kind == 0) {
        addChunk(chunks, node->item->offset, node->item->length);
        return;
    }
    const CSgmlElement* e = node->element;
    // Drops the element with its tags and all it holds, and wins over the translate flag. An
    // implied element has no start, so neither flag acts on it and its children are walked as
    // usual.
    if (node->start && e && (e->flags & SGML_EF_IGNORE))
        return;
    const bool translate = node->start && e && (e->flags & SGML_EF_TRANSLATE);
    if (translate)
        addChunk(chunks, node->start->offset, node->start->length);
    for (const CSgmlNode* child = node->firstChild; child; child = child->next)
        walk(child, chunks);
    // The end tag may have been omitted, in which case the start tag and the content stand alone.
    if (translate && node->end)
        addChunk(chunks, node->end->offset, node->end->length);
}

}  // namespace

std::vector<std::pair<long, long>> CSgmlInstance::CollectChunks() const
{
    std::vector<std::pair<long, long>> chunks;
    // Each record gives a chunk at most: the room is had at once, and the
    // pages past the chunks there are stay untouched.
    chunks.reserve(m_tags.size());
    for (const CSgmlNode* node : m_tree)
        walk(node, chunks);
    return chunks;
}
