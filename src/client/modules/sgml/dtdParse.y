/* The DTD grammar: document type declaration, entity, element, attribute
   list, notation and short-reference declarations. Pure and reentrant. */
%define api.pure full
%define api.prefix {dtd}
%define parse.error simple
%define api.value.type {DtdValue}
%parse-param {DtdScanContext* ctx} {yyscan_t scanner}
%lex-param {yyscan_t scanner}

%code requires {
#include "dtdScanContext.h"
}
%code provides {
int dtdscanlex(DtdValue* value, yyscan_t scanner);
#define dtdlex dtdscanlex
void dtderror(DtdScanContext* ctx, yyscan_t scanner, const char* message);
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}
%code {
namespace {
bool recording(const DtdScanContext* ctx) { return !ctx->run->syntaxOnly && ctx->run->model; }
SGML_GROUP* token(DtdScanContext* ctx, int type, const char* text)
{
    if (!recording(ctx))
        return nullptr;
    SGML_GROUP* t = ctx->run->model->NewToken();
    t->type = type;
    t->text = text ? text : "";
    return t;
}
// Appends b's chain to a's; either may be null.
SGML_GROUP* chain(SGML_GROUP* a, SGML_GROUP* b)
{
    if (!a)
        return b;
    SGML_GROUP* last = a;
    while (last->next)
        last = last->next;
    last->next = b;
    return a;
}
SGML_GROUP* lastOf(SGML_GROUP* a)
{
    while (a && a->next)
        a = a->next;
    return a;
}
// A closed group: one member with an occurrence gives that member the
// occurrence; more members make a group token.
SGML_GROUP* closeGroup(DtdScanContext* ctx, SGML_GROUP* members, char occurrence)
{
    if (!members)
        return nullptr;
    if (!members->next && occurrence && members->occurrence == 0) {
        members->occurrence = occurrence;
        return members;
    }
    SGML_GROUP* g = token(ctx, SGML_TK_GROUP, nullptr);
    if (g) {
        g->members = members;
        g->occurrence = occurrence;
    }
    return g;
}
const char* joinLiteral(DtdScanContext* ctx, SGML_LITPIECE* p)
{
    std::string out;
    for (; p; p = p->next) {
        if (p->kind == 1 && ctx->run->model) {
            std::string name(p->text + 1);
            if (!name.empty() && name.back() == ';')
                name.pop_back();
            const CSgmlEntity* e = ctx->run->model->entities.FindEntity(name, 1);
            if (e && e->kind == SGML_ENT_PARAM_LIT) {
                out += e->text;
                continue;
            }
        }
        out += p->text;
    }
    return ctx->keep(out);
}
SGML_LITPIECE* piece(DtdScanContext* ctx, int kind, const char* text)
{
    ctx->pieces.push_back(SGML_LITPIECE{nullptr, kind, text});
    return &ctx->pieces.back();
}
}  // namespace
}

%token DOCTYPE_O ELEMENT_O ENTITY_O ATTLIST_O NOTATION_O SHORTREF_O USEMAP_O OTHER_DECL
%token MDC DSO DSC VI PLUSX MINUSX PERO_BLANK MINIM GRPO GRPC CONNECTOR OCCURRENCE PCDATA
%token LIT_Q LITA_Q LIT_REF LIT_TEXT PEREF STRAY NAME NUMBER NUMTOKEN
%token KW_CDATA KW_RCDATA KW_EMPTY KW_ANY KW_SYSTEM KW_PUBLIC KW_SDATA KW_PI KW_STARTTAG
%token KW_ENDTAG KW_MD KW_NDATA KW_SUBDOC KW_LINK KW_OTHER RNI_NAME RNI_DEFAULT RNI_EMPTY

%%

input
    : decl_list                 { ctx->run->instanceStart = -1; }
    | doctype                   { ctx->run->instanceStart = -1; }
    | decl_list STRAY           { ctx->run->instanceStart = $2.offset; YYACCEPT; }
    | doctype STRAY             { ctx->run->instanceStart = $2.offset; YYACCEPT; }
    ;

decl_list
    : %empty
    | decl_list declaration
    ;

declaration
    : entity_decl | element_decl | attlist_decl | notation_decl | shortref_decl | usemap_decl
    | PEREF
    | error MDC
    ;

doctype
    : decl_list DOCTYPE_O any_name opt_external opt_subset MDC
                                { if (recording(ctx)) ctx->run->model->doctypeName = $3.text; }
    ;
opt_subset : %empty | DSO decl_list DSC ;

any_name : NAME | KW_OTHER | KW_CDATA | KW_EMPTY | KW_ANY | KW_LINK | KW_RCDATA | KW_SDATA | KW_PI | KW_MD ;

opt_external : %empty { $$.text = nullptr; } | external ;
external
    : KW_SYSTEM                 { $$.text = nullptr; }
    | KW_SYSTEM literal         { $$.text = $2.text; }
    | KW_PUBLIC literal         { $$.text = nullptr; }
    | KW_PUBLIC literal literal { $$.text = $3.text; }
    ;

entity_decl
    : ENTITY_O PERO_BLANK any_name entity_text MDC
                                { if (recording(ctx)) { std::string t = $4.text ? $4.text : "";
                                      ctx->run->model->entities.DefineEntity(1, $3.text, $4.num, $4.text ? &t : nullptr); } }
    | ENTITY_O any_name entity_text MDC
                                { if (recording(ctx)) { std::string t = $3.text ? $3.text : "";
                                      ctx->run->model->entities.DefineEntity(2, $2.text, $3.num, $3.text ? &t : nullptr); } }
    | ENTITY_O RNI_DEFAULT entity_text MDC
    ;
entity_text
    : literal                   { $$.num = SGML_ENT_PARAM_LIT; $$.text = $1.text; }
    | KW_CDATA literal          { $$.num = SGML_ENT_CDATA; $$.text = $2.text; }
    | KW_SDATA literal          { $$.num = SGML_ENT_SDATA; $$.text = $2.text; }
    | KW_PI literal             { $$.num = SGML_ENT_PI; $$.text = $2.text; }
    | KW_STARTTAG literal       { $$.num = SGML_ENT_STARTTAG; $$.text = $2.text; }
    | KW_ENDTAG literal         { $$.num = SGML_ENT_ENDTAG; $$.text = $2.text; }
    | KW_MD literal             { $$.num = SGML_ENT_MD; $$.text = $2.text; }
    | external opt_data         { $$.num = SGML_ENT_EXTERNAL; $$.text = $1.text; }
    ;
opt_data
    : %empty
    | KW_SUBDOC
    | data_kind any_name
    | data_kind any_name DSO attr_items DSC
    ;
data_kind : KW_CDATA | KW_NDATA | KW_SDATA ;

element_decl
    : ELEMENT_O element_type opt_minim content MDC
                                { if (recording(ctx)) ctx->run->model->elements.DefineElement($2.tok, $3.num, $4.num, $4.ch, $4.tok); }
    ;
element_type
    : any_name                  { $$.tok = token(ctx, SGML_TK_NAME, $1.text); if ($$.tok) $$.tok->role = 0; }
    | any_name NUMBER           { $$.tok = token(ctx, SGML_TK_NAME, $1.text); if ($$.tok) $$.tok->role = 0; }
    | name_group                { $$.tok = $1.tok; }
    | name_group NUMBER         { $$.tok = $1.tok; }
    ;
opt_minim : %empty { $$.num = 0; } | MINIM { $$.num = $1.num; } ;
content
    : KW_CDATA                  { $$.num = 0; $$.ch = 1; $$.tok = nullptr; }
    | KW_RCDATA                 { $$.num = 0; $$.ch = 2; $$.tok = nullptr; }
    | KW_EMPTY                  { $$.num = 0; $$.ch = 3; $$.tok = nullptr; }
    | model opt_exceptions      { $$.num = 1; $$.ch = 0; $$.tok = $1.tok;
                                  if ($$.tok) { $$.tok->exclusions = $2.tok; $$.tok->inclusions = $2.tok2; } }
    ;
model
    : model_group               { $$.tok = $1.tok; }
    | KW_ANY                    { $$.tok = token(ctx, SGML_TK_RESERVED, "ANY"); }
    | PEREF                     { $$.tok = token(ctx, SGML_TK_PEREF, $1.text); }
    ;
opt_exceptions
    : %empty                    { $$.tok = nullptr; $$.tok2 = nullptr; }
    | MINUSX name_group         { $$.tok = $2.tok; $$.tok2 = nullptr; }
    | MINUSX name_group PLUSX name_group { $$.tok = $2.tok; $$.tok2 = $4.tok; }
    | PLUSX name_group          { $$.tok = nullptr; $$.tok2 = $2.tok; }
    ;
model_group
    : GRPO token_list GRPC      { $$.tok = closeGroup(ctx, $2.tok, $3.ch); }
    ;
token_list
    : content_token             { $$.tok = $1.tok; }
    | token_list CONNECTOR content_token
                                { SGML_GROUP* l = lastOf($1.tok); if (l) l->connector = $2.ch; $$.tok = chain($1.tok, $3.tok); }
    ;
content_token
    : PCDATA                    { $$.tok = token(ctx, SGML_TK_RESERVED, "#PCDATA"); }
    | NAME opt_occ              { $$.tok = token(ctx, SGML_TK_NAME, $1.text); if ($$.tok) $$.tok->occurrence = $2.ch; }
    | PEREF                     { $$.tok = token(ctx, SGML_TK_PEREF, $1.text); }
    | model_group               { $$.tok = $1.tok; }
    | DSO NAME CONNECTOR alternatives DSC opt_occ
                                { $$.tok = token(ctx, SGML_TK_BRACKET, $2.text); if ($$.tok) $$.tok->occurrence = $6.ch; }
    ;
alternatives
    : GRPO lit_list GRPC
    | literal
    | GRPO lit_list GRPC CONNECTOR literal
    | literal CONNECTOR literal
    ;
lit_list : literal | lit_list CONNECTOR literal ;
opt_occ : %empty { $$.ch = 0; } | OCCURRENCE { $$.ch = $1.ch; } ;

name_group
    : GRPO name_list GRPC       { $$.tok = $2.tok; }
    ;
name_list
    : name_member               { $$.tok = $1.tok; }
    | name_list CONNECTOR name_member { $$.tok = chain($1.tok, $3.tok); }
    ;
name_member
    : NAME                      { $$.tok = token(ctx, SGML_TK_NAME, $1.text); if ($$.tok) $$.tok->role = 0; }
    | PEREF                     { $$.tok = token(ctx, SGML_TK_PEREF, $1.text); }
    | name_group                { $$.tok = $1.tok; }
    | NUMBER                    { $$.tok = nullptr; }
    ;

attlist_decl : ATTLIST_O attr_items MDC ;
attr_items : attr_item | attr_items attr_item ;
attr_item
    : NAME | NUMBER | NUMTOKEN | literal | name_group | PEREF | VI
    | KW_CDATA | KW_OTHER | KW_LINK | KW_EMPTY | KW_ANY | KW_RCDATA | KW_SDATA | KW_PI | KW_MD
    | KW_NDATA | KW_SYSTEM | KW_PUBLIC | KW_SUBDOC | KW_STARTTAG | KW_ENDTAG
    | RNI_NAME | RNI_DEFAULT | RNI_EMPTY
    ;

notation_decl : NOTATION_O any_name external MDC ;
shortref_decl : SHORTREF_O any_name shortref_pairs MDC ;
shortref_pairs : literal any_name | shortref_pairs literal any_name ;
usemap_decl
    : USEMAP_O usemap_map MDC
    | USEMAP_O usemap_map any_name MDC
    | USEMAP_O usemap_map name_group MDC
    | USEMAP_O usemap_map PEREF MDC
    ;
usemap_map : any_name | RNI_EMPTY | PEREF ;

literal
    : LIT_Q lit_pieces LIT_Q    { $$.text = joinLiteral(ctx, $2.lit); }
    | LITA_Q lit_pieces LITA_Q  { $$.text = joinLiteral(ctx, $2.lit); }
    ;
lit_pieces
    : %empty                    { $$.lit = nullptr; }
    | lit_pieces LIT_TEXT       { SGML_LITPIECE* p = piece(ctx, 0, $2.text); if (!$1.lit) $$.lit = p; else { SGML_LITPIECE* l = $1.lit; while (l->next) l = l->next; l->next = p; $$.lit = $1.lit; } }
    | lit_pieces LIT_REF        { SGML_LITPIECE* p = piece(ctx, 1, $2.text); if (!$1.lit) $$.lit = p; else { SGML_LITPIECE* l = $1.lit; while (l->next) l = l->next; l->next = p; $$.lit = $1.lit; } }
    ;

%%
