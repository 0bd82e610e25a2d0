// The regular-expression object that stands in for "VBScript.RegExp": pattern,
// IgnoreCase, Global, Multiline, Test and Execute, on CP932 text.
#pragma once

#include "platform/cstring.h"

#include <memory>
#include <vector>

namespace platform {

// One match. FirstIndex and Length count characters as the COM object does;
// ByteIndex and ByteLength are the same span in the CP932 bytes of the text.
struct RegExpMatch {
    int FirstIndex = 0;
    int Length = 0;
    int ByteIndex = 0;
    int ByteLength = 0;
    CString Value;
    // The groups in order; a group that took no part is empty.
    std::vector<CString> SubMatches;
};

class RegExp {
public:
    RegExp();
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    void SetPattern(const char* pattern);
    CString GetPattern() const { return m_strPattern; }
    void SetIgnoreCase(bool on);
    bool GetIgnoreCase() const { return m_bIgnoreCase; }
    void SetGlobal(bool on) { m_bGlobal = on; }
    bool GetGlobal() const { return m_bGlobal; }
    void SetMultiline(bool on);
    bool GetMultiline() const { return m_bMultiline; }

    // Where the COM object raises an error for a pattern it rejects, these
    // return -1. Test: 1 when the text holds a match, else 0.
    int Test(const char* text) const;
    // The first match, or every match with Global; returns their number.
    int Execute(const char* text, std::vector<RegExpMatch>* matches) const;

    // Why the pattern was rejected (empty while it is valid) and where: the
    // character of the pattern, counted from 0, at which the error was seen.
    CString ErrorText() const;
    int ErrorOffset() const;

private:
    void compile();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    CString m_strPattern;
    bool m_bIgnoreCase = false;
    bool m_bGlobal = false;
    bool m_bMultiline = false;
};

}  // namespace platform
