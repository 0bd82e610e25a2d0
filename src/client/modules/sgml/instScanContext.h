// State of one document-instance scan and parse, shared by the generated
// scanner and parser.
#pragma once

#include "sgmlInstance.h"

#include <cstdio>
#include <string>
#include <string_view>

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
    std::string_view tagName;  // the name of the tag being read, as kept
    bool endTag = false;
    bool sawName = false;
    bool recovering = false;  // the parser is recovering from a syntax error
    const char* text = nullptr;  // the input when it is in memory, and its bytes left
    size_t textLeft = 0;
    long msStart = 0;
    int msIgnored = 0;         // sections opened inside the ignored one
    int msDepth = 0;           // open marked sections, ignored ones included
    bool msReported = false;   // the nesting limit is reported once
    // Only a tag's own name is kept, and a tag is reduced before the next
    // one is read: a few reused slots serve without an allocation per tag.
    std::string names[4];
    unsigned nextName = 0;

    const char* keep(const char* s, size_t length)
    {
        std::string& slot = names[nextName++ % 4];
        slot.assign(s, length);
        return slot.c_str();
    }
};

// Up to size bytes of the input into buffer: from the text at hand, else read from the file.
int instInput(InstScanContext* ctx, FILE* file, char* buffer, size_t size);
void instAdvance(InstScanContext* ctx, const char* text, int length);
// instAdvance for a token whose line ends are counted already.
void instAdvanceCounted(InstScanContext* ctx, int length, int lineEnds);
// After the closing delimiter of a start tag: the raw-text state of SCRIPT and STYLE, else content.
int instAfterTag(InstScanContext* ctx, yyscan_t scanner);
// A start or end tag read whole: its name kept in *name, the tag's name and
// kind noted for instAfterTag. false for a start tag too long for its quoted
// values to be sure of their bound: the scanner then reads it again token by
// token from its "<" (the scan is taken back to the byte after it).
bool instWholeTag(InstScanContext* ctx, const char* text, int length, bool endTag, const char** name);
[[noreturn]] void instFatal(const char* message);
// A JIS escape ends the input: reported as an error.
void instJis(InstScanContext* ctx);
// Marked-section nesting, bounded as in the DTD.
void instMarkedOpen(InstScanContext* ctx);
void instMarkedClose(InstScanContext* ctx);
