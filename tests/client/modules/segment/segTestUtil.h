// Helpers of the segmentation tests: run a manager over a text and list the
// segments as texts with their flags.
#pragma once

#include "platform/codepage.h"
#include "platform/literal.h"
#include "segMgr.h"

#include <string>
#include <vector>

struct Seg {
    std::string text;
    int flags = 0;
    int region = 0;
    bool operator==(const Seg& o) const { return text == o.text && flags == o.flags && region == o.region; }
};

inline std::ostream& operator<<(std::ostream& os, const Seg& s)
{
    std::string t;
    for (char c : s.text)
        t += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return os << "{\"" << t << "\", 0x" << std::hex << s.flags << std::dec << ", " << s.region << "}";
}

// Every segment of the manager over text (CP932 bytes).
inline std::vector<Seg> segmentsOf(CSegMgrBase& mgr, const std::string& text, int flush = 1)
{
    mgr.SegmentText(text.data(), static_cast<int>(text.size()), flush);
    std::vector<Seg> out;
    for (int i = 0; i < mgr.GetSegmentCount(); ++i) {
        const CSegPos& p = mgr.GetSegment(i);
        out.push_back({text.substr(static_cast<size_t>(p.offset), static_cast<size_t>(p.length)), p.flags, p.regionKind});
    }
    return out;
}

// The segments that are not blank or markup pieces.
inline std::vector<Seg> sentencesOf(const std::vector<Seg>& all)
{
    std::vector<Seg> out;
    for (const Seg& s : all)
        if (!(s.flags & SEGF_BLANK))
            out.push_back(s);
    return out;
}

inline std::vector<std::string> textsOf(const std::vector<Seg>& all)
{
    std::vector<std::string> out;
    for (const Seg& s : all)
        out.push_back(s.text);
    return out;
}

inline std::string shippedTable(const char* name)
{
    return std::string(QUILLON_SOURCE_DIR) + "/data/ej/data/" + name;
}
