// State of one DTD scan and parse, shared by the generated scanner and
// parser, and the helpers their actions call.
#pragma once

#include "sgmlDtd.h"

#include <cstdio>
#include <deque>
#include <string>

struct SGML_LITPIECE {
    SGML_LITPIECE* next = nullptr;
    int kind = 0;  // 0 text, 1 parameter entity reference
    const char* text = "";
};

struct DtdValue {
    const char* text;
    char ch;
    long offset;
    int num;
    SGML_GROUP* tok;
    SGML_GROUP* tok2;
    SGML_LITPIECE* lit;
};

typedef void* yyscan_t;

struct DtdScanContext {
    DsgmlDtdRun* run = nullptr;
    long offset = 0;        // bytes of the outermost input consumed
    int includeDepth = 0;   // open parameter entity inclusions
    std::vector<FILE*> openFiles;
    int groupDepth = 0;
    bool msInclude = true;
    int markedDepth = 0;
    int ignoreDepth = 0;
    bool markedReported = false;
    bool inDoctype = false;
    bool inSubset = false;
    std::deque<std::string> strings;
    std::deque<SGML_LITPIECE> pieces;

    const char* keep(const std::string& s)
    {
        strings.push_back(s);
        return strings.back().c_str();
    }
};

// Open inclusions at once; one more is an overflow.
constexpr int kDtdIncludeMax = 16;
// A reference longer than this is a stray token.
constexpr int kDtdReferenceMax = 1024;

[[noreturn]] void dtdFatal(const char* message);
void dtdAdvance(DtdScanContext* ctx, const char* text, int length);
// Takes back the count of bytes a rule gives back to the input.
void dtdRetract(DtdScanContext* ctx, const char* text, int length);
int dtdDeclOpener(DtdScanContext* ctx, const char* text, yyscan_t scanner);
int dtdReference(DtdScanContext* ctx, const char* text, DtdValue* value, yyscan_t scanner);
int dtdReserved(const char* text, DtdValue* value);
int dtdName(const char* text, DtdValue* value);
int dtdMinimization(const char* text, DtdValue* value);
void dtdEndDeclaration(DtdScanContext* ctx, yyscan_t scanner);
void dtdMarkedOpen(DtdScanContext* ctx, yyscan_t scanner);
void dtdMarkedClose(DtdScanContext* ctx, yyscan_t scanner);
// Reports, once per parse, a marked section opened at a depth past the limit.
void dtdMarkedDepth(DtdScanContext* ctx, int depth);
bool dtdEndOfInput(DtdScanContext* ctx, yyscan_t scanner);

void dtdPushFile(yyscan_t scanner, FILE* file);
void dtdPopInput(yyscan_t scanner);
void dtdSetState(yyscan_t scanner, int state);
void dtdPushState(yyscan_t scanner, int state);
void dtdPopState(yyscan_t scanner);
int dtdTopState(yyscan_t scanner);
int dtdStateDecl();
int dtdStateInitial();
int dtdStateIgnore();
