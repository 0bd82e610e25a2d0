// Fuzzes the reader of the user's "user.acl": whatever it takes must write back
// to a file that reads the same keys for the same commands.
#include "fuzzSupport.h"
#include "optAccelDataMgr.h"

#include <cstdlib>
#include <vector>

namespace {

// The commands that kept a key, in order, with their keys. A command whose
// every key was refused stays in the table without one, and the file has no
// way to say so: it is not written back.
std::vector<std::vector<DWORD>> keyed(const CoptAccelData& table)
{
    std::vector<std::vector<DWORD>> out;
    for (int i = 0; i < table.GetCount(); ++i) {
        const CoptAccelParam* entry = table.GetAt(i);
        if (!entry->GetCount())
            continue;
        std::vector<DWORD> row{entry->GetCmd()};
        for (int k = 0; k < entry->GetCount(); ++k)
            row.push_back(entry->GetAt(k));
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CoptAccelDataMgr manager(nullptr);
    const std::string path = fuzz::writeInput("user.acl", data, size);
    CoptAccelData table;
    if (!manager.ReadAccelFile(path.c_str(), &table)) {
        if (table.GetCount() != 0)
            std::abort();  // a refused file leaves no keys behind
        return 0;
    }
    const std::string again = fuzz::scratchFolder() + "again.acl";
    CoptAccelData back;
    if (!manager.WriteAccelFile(again.c_str(), &table) || !manager.ReadAccelFile(again.c_str(), &back) ||
        keyed(table) != keyed(back))
        std::abort();
    return 0;
}
