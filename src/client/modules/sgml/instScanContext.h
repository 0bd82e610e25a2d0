// State of one document-instance scan and parse, shared by the generated
// scanner and parser.
#pragma once

#include "sgmlInstance.h"

#include <deque>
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
    std::deque<std::string> strings;

    const char* keep(const char* s)
    {
        strings.push_back(s);
        if (strings.size() > 64)
            strings.pop_front();
        return strings.back().c_str();
    }
};

void instAdvance(InstScanContext* ctx, const char* text, int length);
// After the closing delimiter of a start tag: the raw-text state of SCRIPT and STYLE, else content.
int instAfterTag(InstScanContext* ctx, yyscan_t scanner);
[[noreturn]] void instFatal(const char* message);
