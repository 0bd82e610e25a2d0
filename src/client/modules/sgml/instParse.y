/* The document-instance grammar: start and end tags, data and markup, each
   item handed to the instance as its production is reduced. Pure. */
%define api.pure full
%define api.prefix {inst}
%define parse.error simple
%define api.value.type {InstValue}
%parse-param {InstScanContext* ctx} {yyscan_t scanner}
%lex-param {yyscan_t scanner}

%code requires {
#include "instScanContext.h"
}
%code provides {
int instscanlex(InstValue* value, yyscan_t scanner);
void insterror(InstScanContext* ctx, yyscan_t scanner, const char* message);
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}
%code {
// The scanner reads whole tags only while no error is being recovered from.
#define instlex(value, scanner) (ctx->recovering = yyerrstatus != 0, instscanlex(value, scanner))
namespace {
void add(InstScanContext* ctx, int kind, long from, long to, const char* name)
{
    ctx->instance->AddToken(kind, from, to - from, name ? name : "");
}
}
}

%token STAGO ETAGO TAGC NET VI GROUP NAME VALUE ERRTOK DATA LINEEND EREF CREF MARKUP
/* A whole start or end tag of plain attributes, read by the scanner at once. */
%token STAG ETAG
%token USEMAP_O USELINK_O RNI_DEFAULT RNI_EMPTY RNI_RESTORE RNI_INITIAL PEREF

%%

/* The one-token items are the document's own, so that each takes one reduction. */
document
    : %empty
    | document item
    | document DATA             { add(ctx, SGML_IT_DATA, $2.offset, $2.end, nullptr); }
    | document LINEEND          { add(ctx, SGML_IT_LINEEND, $2.offset, $2.end, nullptr); }
    | document EREF             { add(ctx, SGML_IT_EREF, $2.offset, $2.end, nullptr); }
    | document CREF             { add(ctx, SGML_IT_CREF, $2.offset, $2.end, nullptr); }
    | document MARKUP           { add(ctx, SGML_IT_MARKUP, $2.offset, $2.end, nullptr); }
    | document NET              { add(ctx, SGML_IT_NET, $2.offset, $2.end, nullptr); }
    | document STAG             { add(ctx, SGML_IT_START, $2.offset, $2.end, $2.text); }
    | document ETAG             { add(ctx, SGML_IT_END, $2.offset, $2.end, $2.text); }
    ;
item
    : start_tag | end_tag | map_use
    ;
start_tag
    : STAGO NAME attrs TAGC     { add(ctx, SGML_IT_START, $1.offset, $4.end, $2.text); }
    | STAGO NAME attrs NET      { add(ctx, SGML_IT_START, $1.offset, $4.end, $2.text); }
    | STAGO GROUP NAME attrs TAGC { add(ctx, SGML_IT_MARKUP, $1.offset, $5.end, nullptr); }
    | STAGO TAGC                { add(ctx, SGML_IT_MARKUP, $1.offset, $2.end, nullptr); }
    | STAGO NAME attrs ERRTOK   { insterror(ctx, scanner, "parse error"); add(ctx, SGML_IT_DATA, $1.offset, $4.offset, nullptr); }
    | STAGO error TAGC
    | STAGO error NET
    ;
end_tag
    : ETAGO NAME TAGC           { add(ctx, SGML_IT_END, $1.offset, $3.end, $2.text); }
    | ETAGO GROUP NAME TAGC     { add(ctx, SGML_IT_MARKUP, $1.offset, $4.end, nullptr); }
    | ETAGO TAGC                { add(ctx, SGML_IT_MARKUP, $1.offset, $2.end, nullptr); }
    | ETAGO error TAGC
    ;
/* Short-reference map and link-set uses are markup; their broken forms give nothing. */
map_use
    : USEMAP_O map_name map_for TAGC  { add(ctx, SGML_IT_MARKUP, $1.offset, $4.end, nullptr); }
    | USELINK_O link_set NAME TAGC    { add(ctx, SGML_IT_MARKUP, $1.offset, $4.end, nullptr); }
    | USEMAP_O error TAGC
    | USELINK_O error TAGC
    | USEMAP_O error ERRTOK
    | USELINK_O error ERRTOK
    ;
map_name
    : NAME | RNI_EMPTY
    ;
map_for
    : %empty | NAME | GROUP
    ;
link_set
    : NAME | RNI_INITIAL | RNI_EMPTY | RNI_RESTORE
    ;
attrs
    : %empty
    | attrs attr
    ;
attr
    : NAME VI NAME | NAME VI VALUE | NAME | VALUE
    ;

%%
