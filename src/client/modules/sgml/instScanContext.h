// State of one document-instance scan and parse, shared by the generated
// scanner and parser.
#pragma once

#include "sgmlInstance.h"

#include <string>

struct InstValue {
    long offset;
    long end;  // offset after the token
    const char* text;
};

typedef void* yyscan_t;

struct InstScanContext {
    CSgmlInstance* instance = nullptr;
    long offset = 0;
    long tokenStart = 0;
    std::string tagName;  // the name of the tag being read
    bool endTag = false;
    bool sawName = false;
    long msStart = 0;
    int msIgnored = 0;         // sections opened inside the ignored one
    int msDepth = 0;           // open marked sections, ignored ones included
    bool msReported = false;   // the nesting limit is reported once
    // Only a tag's own name is kept, and a tag is reduced before the next
    // one is read: a few reused slots serve without an allocation per tag.
    std::string names[4];
    unsigned nextName = 0;

    const char* keep(const char* s)
    {
        std::string& slot = names[nextName++ % 4];
        slot.assign(s);
        return slot.c_str();
    }
};

void instAdvance(InstScanContext* ctx, const char* text, int length);
// After the closing delimiter of a start tag: the raw-text state of SCRIPT and STYLE, else content.
int instAfterTag(InstScanContext* ctx, yyscan_t scanner);
[[noreturn]] void instFatal(const char* message);
// A JIS escape ends the input: reported as an error.
void instJis(InstScanContext* ctx);
// Marked-section nesting, bounded as in the DTD.
void instMarkedOpen(InstScanContext* ctx);
void instMarkedClose(InstScanContext* ctx);
