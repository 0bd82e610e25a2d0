// The program's string table behind SetResourceString and FindResourceString.
#include "platform/resstring.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// Texts live in one process-wide map guarded by one mutex; both are built on first use, so calls
// made during static initialisation work too.
std::map<UINT, std::string>& resourceTable()
{
    static std::map<UINT, std::string> table;
    return table;
}

std::mutex& resourceMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

void SetResourceString(UINT id, const char* text)
{
    std::lock_guard<std::mutex> lock(resourceMutex());
    resourceTable()[id] = text ? text : "";
}

const char* FindResourceString(UINT id)
{
    std::lock_guard<std::mutex> lock(resourceMutex());
    auto it = resourceTable().find(id);
    // Map nodes do not move, so the pointer outlives the lock and inserts of other ids.
    return it == resourceTable().end() ? nullptr : it->second.c_str();
}
