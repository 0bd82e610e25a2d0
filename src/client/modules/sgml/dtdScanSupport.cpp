// What the DTD scanner's actions do: keywords, declaration openers,
// parameter entity inclusion, marked sections; and the run of one DTD parse.
#include "dtdScanContext.h"

#include "dtdParse.hpp"
#include "platform/codepage.h"
#include "sgmlSupport.h"

#include <cstring>

int dtdscanlex_init_extra(DtdScanContext* extra, yyscan_t* scanner);
int dtdscanlex_destroy(yyscan_t scanner);
void dtdscanset_in(FILE* in, yyscan_t scanner);
int dtdparse(DtdScanContext* ctx, yyscan_t scanner);

namespace {

// One row serves three lookups: dtdName reads bare, dtdReserved reads reserved and dtdDeclOpener
// reads decl. NOTATION, for example, is listed for all three, while DOCTYPE is known only after
// "<!".
struct Keyword {
    const char* name;
    int bare;  // token in the bare context, 0 when not listed there
    bool reserved;
    int decl;  // token after "<!", 0 when not listed
};

// The keyword table, sorted for the binary search.
const Keyword kKeywords[] = {
    {"ANY", KW_ANY, false, 0},          {"ATTLIST", KW_OTHER, false, ATTLIST_O},
    {"CDATA", KW_CDATA, false, 0},      {"CONREF", 0, true, 0},
    {"CURRENT", 0, true, 0},            {"DEFAULT", 0, true, 0},
    {"DOCTYPE", 0, false, DOCTYPE_O},   {"ELEMENT", 0, false, ELEMENT_O},
    {"EMPTY", KW_EMPTY, true, 0},       {"ENDTAG", KW_ENDTAG, false, 0},
    {"ENTITIES", KW_OTHER, false, 0},   {"ENTITY", KW_OTHER, false, ENTITY_O},
    {"FIXED", 0, true, 0},              {"ID", KW_OTHER, false, 0},
    {"IDLINK", KW_OTHER, false, OTHER_DECL}, {"IDREF", KW_OTHER, false, 0},
    {"IDREFS", KW_OTHER, false, 0},     {"IGNORE", KW_OTHER, false, 0},
    {"IMPLIED", 0, true, 0},            {"INCLUDE", KW_OTHER, false, 0},
    {"INITIAL", 0, true, 0},            {"LINK", KW_LINK, false, OTHER_DECL},
    {"LINKTYPE", KW_OTHER, false, OTHER_DECL}, {"MD", KW_MD, false, 0},
    {"NAME", KW_OTHER, false, 0},       {"NAMES", KW_OTHER, false, 0},
    {"NDATA", KW_NDATA, false, 0},      {"NMTOKEN", KW_OTHER, false, 0},
    {"NMTOKENS", KW_OTHER, false, 0},   {"NOTATION", KW_OTHER, true, NOTATION_O},
    {"NUMBER", KW_OTHER, false, 0},     {"NUMBERS", KW_OTHER, false, 0},
    {"NUTOKEN", KW_OTHER, false, 0},    {"NUTOKENS", KW_OTHER, false, 0},
    {"O", KW_OTHER, false, 0},          {"PCDATA", 0, true, 0},
    {"PI", KW_PI, false, 0},            {"POSTLINK", 0, true, 0},
    {"PUBLIC", KW_PUBLIC, false, 0},    {"RCDATA", KW_RCDATA, false, 0},
    {"REQUIRED", 0, true, 0},           {"RESTORE", 0, true, 0},
    {"SDATA", KW_SDATA, false, 0},      {"SHORTREF", KW_OTHER, false, SHORTREF_O},
    {"SHORTTAG", KW_OTHER, false, 0},   {"SIMPLE", KW_OTHER, true, 0},
    {"STARTTAG", KW_STARTTAG, false, 0}, {"SUBDOC", KW_SUBDOC, false, 0},
    {"SYSTEM", KW_SYSTEM, false, 0},    {"TEMP", KW_OTHER, false, 0},
    {"USELINK", KW_OTHER, true, OTHER_DECL}, {"USEMAP", 0, false, USEMAP_O},
};

// The search relies on the table being in CompareTagName's order; a new row put out of place can
// be missed, or hide others. Gives null for a name not listed.
const Keyword* findKeyword(const char* name)
{
    int lo = 0, hi = int(sizeof kKeywords / sizeof kKeywords[0]) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareTagName(name, kKeywords[mid].name, 0);
        if (c == 0)
            return &kKeywords[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// Only the letters a to z fail the test, so digits and punctuation pass and simply miss in the
// keyword table.
bool allCapitals(const char* s)
{
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z')
            return false;
    return true;
}

// An external entity's system literal as a file of one of the allowed
// folders: a bare file name only, so a document cannot reach other files.
FILE* openEntityFile(const DtdScanContext* ctx, const std::string& literal)
{
    if (literal.empty() || literal.find_first_of("/\\:") != std::string::npos || literal == "." || literal == "..")
        return nullptr;
    std::vector<std::string> folders;
    if (ctx->run->model)
        folders = ctx->run->model->entityFolders;
    // The input's own folder comes last, so a file of the same name in one of the model's folders
    // wins.
    folders.push_back(ctx->run->inputFolder ? ctx->run->inputFolder : "");
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        // Folder and name are joined as they are, so each folder string must end with its own
        // separator.
        if (FILE* f = SegOpenFile((folder + literal).c_str(), "rb"))
            return f;
    }
    return nullptr;
}

}  // namespace

// The exception unwinds through the generated parser and scanner to SgmlParseDtd, which shows the
// message and returns -1.
void dtdFatal(const char* message) { throw DtdFatalError{message}; }

void dtdAdvance(DtdScanContext* ctx, const char* text, int length)
{
    // Bytes of an included entity do not move the position, so offsets and line numbers stay at
    // the reference in the outermost input while its replacement is read.
    if (ctx->includeDepth == 0) {
        ctx->offset += length;
        SgmlAddLineNo(CountLineEnds(text, length));
    }
}

void dtdRetract(DtdScanContext* ctx, const char* text, int length)
{
    if (ctx->includeDepth == 0) {
        ctx->offset -= length;
        SgmlAddLineNo(-long(CountLineEnds(text, length)));
    }
}

int dtdDeclOpener(DtdScanContext* ctx, const char* text, yyscan_t scanner)
{
    std::string word(text + 2);
    // The longest keyword has 8 letters, so a word this long cannot match.
    if (word.size() > 31)
        return STRAY;
    UpperTagName(word.data());
    const Keyword* k = findKeyword(word.c_str());
    // A listed word with no decl token, such as CDATA, is stray here too; the scanner's state and
    // inDoctype then stay as they were.
    if (!k || !k->decl)
        return STRAY;
    ctx->inDoctype = k->decl == DOCTYPE_O;
    dtdSetState(scanner, dtdStateDecl());
    return k->decl;
}

int dtdName(const char* text, DtdValue* value)
{
    value->text = text;
    if (!std::strcmp(text, "public"))
        return KW_PUBLIC;
    if (!std::strcmp(text, "system"))
        return KW_SYSTEM;
    // Apart from the two lower-case words above, keywords count only in capitals: "CDATA" gives
    // KW_CDATA, but "cdata" and "Public" are plain names.
    if (!allCapitals(text))
        return NAME;
    const Keyword* k = findKeyword(text);
    return k && k->bare ? k->bare : NAME;
}

int dtdReserved(const char* text, DtdValue* value)
{
    std::string word(text + 1);
    UpperTagName(word.data());
    value->text = text;
    // These two have tokens of their own and must be tested before the table, where both are
    // marked reserved and would come back as RNI_NAME. Case is folded, so "#fixed" gives RNI_NAME,
    // while "#CDATA" is stray.
    if (word == "DEFAULT")
        return RNI_DEFAULT;
    if (word == "EMPTY")
        return RNI_EMPTY;
    const Keyword* k = findKeyword(word.c_str());
    return k && k->reserved ? RNI_NAME : STRAY;
}

int dtdMinimization(const char* text, DtdValue* value)
{
    // Only the first and last characters matter, so the text must not be empty. "- -" gives 1, "O
    // -" gives 2, "- O" gives 3 and "O O" gives 4.
    const bool startOmit = text[0] != '-';
    const char last = text[std::strlen(text) - 1];
    const bool endOmit = last != '-';
    value->num = startOmit ? (endOmit ? 4 : 2) : (endOmit ? 3 : 1);
    return MINIM;
}

void dtdEndDeclaration(DtdScanContext* ctx, yyscan_t scanner)
{
    // Inside a subset more declarations follow, so the scanner stays in the declaration state.
    if (ctx->inSubset)
        return;
    ctx->inDoctype = false;
    // Within a marked section the state is also kept; dtdMarkedClose makes this switch when the
    // last section closes.
    if (ctx->run->prolog && ctx->markedDepth == 0)
        dtdSetState(scanner, dtdStateInitial());
}

void dtdMarkedDepth(DtdScanContext* ctx, int depth)
{
    // Past the limit the sections still pair up, so the rest reads as written.
    if (depth > kSgmlMarkedDepthMax && !ctx->markedReported) {
        ctx->markedReported = true;
        SgmlMarkedDepthError();
    }
}

void dtdMarkedOpen(DtdScanContext* ctx, yyscan_t scanner)
{
    // Checked before the choice below, so an ignored section is measured against the limit too,
    // although it never raises markedDepth.
    dtdMarkedDepth(ctx, ctx->markedDepth + 1);
    if (ctx->msInclude) {
        ++ctx->markedDepth;
        dtdSetState(scanner, dtdStateDecl());
    } else {
        ctx->ignoreDepth = 0;
        // Pushed rather than set, so that leaving the ignored section can restore the state it was
        // opened in.
        dtdPushState(scanner, dtdStateIgnore());
    }
}

void dtdMarkedClose(DtdScanContext* ctx, yyscan_t scanner)
{
    // A close with no section open changes nothing. From depth 2 the first close only counts down;
    // the second reaches 0 and, in a prolog outside the subset, returns to the initial state.
    if (ctx->markedDepth > 0 && --ctx->markedDepth == 0 && ctx->run->prolog && !ctx->inSubset)
        dtdSetState(scanner, dtdStateInitial());
}

// Returns 0 when the reference is replaced by its text, so there is no token and scanning goes on
// in the pushed input; PEREF hands the reference itself to the parser.
int dtdReference(DtdScanContext* ctx, const char* text, DtdValue* value, yyscan_t scanner)
{
    if (std::strlen(text) > size_t(kDtdReferenceMax)) {
        value->offset = ctx->offset - 1;
        return STRAY;
    }
    // The copy lives in a deque, whose elements stay put as more are added, so the pointer holds
    // until the context ends.
    value->text = ctx->keep(text);
    std::string name(text + 1);
    if (!name.empty() && name.back() == ';')
        name.pop_back();
    const CSgmlEntity* e = ctx->run->model ? ctx->run->model->entities.FindEntity(name, 1) : nullptr;
    if (!e || (e->kind != SGML_ENT_PARAM_LIT && e->kind != SGML_ENT_EXTERNAL))
        return PEREF;
    // An entity that includes itself ends here: 16 inclusions may be open, and the next one is
    // reported and passed on as a token.
    if (ctx->includeDepth >= kDtdIncludeMax) {
        static std::string overflow;
        SgmlError(SgmlJText("実体参照解析スタックオーバーフロー\r\n", overflow).c_str());
        return PEREF;
    }
    if (e->kind == SGML_ENT_PARAM_LIT) {
        // An empty replacement adds nothing to read, and fmemopen may refuse a size of zero.
        if (e->text.empty())
            return 0;
        // A memory stream over a kept copy: the scanner reads it as it reads files.
        const char* copy = ctx->keep(e->text);
        FILE* m = fmemopen(const_cast<char*>(copy), e->text.size(), "rb");
        if (!m)
            return PEREF;
        dtdPushFile(scanner, m);
        ctx->openFiles.push_back(m);
    } else {
        FILE* f = openEntityFile(ctx, e->text);
        if (!f) {
            static std::string format;
            char line[1200];
            // The name is cut to 1024 bytes so that the rest of the message and its line end still
            // fit in the buffer.
            std::snprintf(line, sizeof line, SgmlJText("ファイルオープンエラー(%s)\r\n", format).c_str(),
                          e->text.substr(0, 1024).c_str());
            SgmlWarning(line);
            return PEREF;
        }
        dtdPushFile(scanner, f);
        ctx->openFiles.push_back(f);
    }
    // The pushed buffer, the openFiles entry and this count go up together, and dtdEndOfInput
    // takes all three down again.
    ++ctx->includeDepth;
    return 0;
}

bool dtdEndOfInput(DtdScanContext* ctx, yyscan_t scanner)
{
    // False means the outermost input itself has ended; true means the scanner goes on in the
    // input that held the reference.
    if (ctx->includeDepth == 0)
        return false;
    // The scanner drops its buffer before the file under it is closed.
    dtdPopInput(scanner);
    if (FILE* f = ctx->openFiles.back())
        std::fclose(f);
    ctx->openFiles.pop_back();
    --ctx->includeDepth;
    return true;
}

const std::string& SgmlJText(const char* utf8, std::string& slot)
{
    if (slot.empty())
        slot = platform::utf8ToCp932(utf8);
    return slot;
}

void SgmlJisError()
{
    static const std::string line = std::string(ScanJisText()) + "\r\n";
    SgmlError(line.c_str());
}

void SgmlMarkedDepthError()
{
    static std::string text;
    char line[512];
    // The counter holds the line ends passed so far, so 1 is added to name the current line. A
    // translated format must keep the order %s, %ld, %d.
    std::snprintf(line, sizeof line, SgmlJText("%s(%ld): マーク区間の入れ子が%d段を超えています\r\n", text).c_str(),
                  SgmlGetInputName(), SgmlGetLineNo() + 1, kSgmlMarkedDepthMax);
    SgmlError(line);
}

void SgmlSyntaxError(const char* message)
{
    // The generated parsers' wording, as the reports name these conditions.
    if (!std::strcmp(message, "syntax error"))
        message = "parse error";
    else if (!std::strcmp(message, "memory exhausted"))
        message = "parser stack overflow";
    char line[512];
    std::snprintf(line, sizeof line, "%s(%ld): %s\r\n", SgmlGetInputName(), SgmlGetLineNo() + 1, message);
    SgmlError(line);
}

void dtderror(DtdScanContext*, yyscan_t, const char* message) { SgmlSyntaxError(message); }

// Returns -1 for a null argument, a scanner that cannot start or a fatal condition, else 0, even
// after syntax errors: those show only in the report target. The input stays open for the caller
// to close.
int SgmlParseDtd(FILE* input, DsgmlDtdRun* run)
{
    if (!input || !run)
        return -1;
    DtdScanContext ctx;
    ctx.run = run;
    run->instanceStart = -1;
    yyscan_t scanner = nullptr;
    if (dtdscanlex_init_extra(&ctx, &scanner) != 0)
        return -1;
    dtdscanset_in(input, scanner);
    int result = 0;
    try {
        dtdparse(&ctx, scanner);
    } catch (const DtdFatalError& fatal) {
        SgmlErrorBox(fatal.message);
        result = -1;
    }
    // Inclusions still open when the parse stopped early are closed with their buffers.
    while (ctx.includeDepth > 0)
        dtdEndOfInput(&ctx, scanner);
    dtdscanlex_destroy(scanner);
    return result;
}
