// Fuzzes the registry store's reader: an arbitrary store file (given a valid end
// line when it has none, so that the body is parsed), walked whole, then one change.
#include "fuzzSupport.h"
#include "platform/registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The checksum for the end line, worked out bit by bit without a table: the usual reflected
// CRC-32, which starts from all ones and inverts the result, so that an empty body gives 0.
uint32_t crc32(const std::string& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : bytes) {
        c ^= ch;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Reads a key's values, then opens its subkeys and calls itself on them. At most 256 values and 64
// subkeys of a key are visited, so that a large store cannot stall a run.
void walk(HKEY key, int depth)
{
    DWORD subKeys = 0, values = 0, maxSub = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData,
                         nullptr, nullptr) != 0)
        return;
    std::vector<char> name(300);
    std::vector<BYTE> bytes(4096);
    for (DWORD i = 0; i < values && i < 256; ++i) {
        DWORD nameLength = DWORD(name.size()), type = 0, dataSize = DWORD(bytes.size());
        if (RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, bytes.data(), &dataSize) == 0) {
            // The second read offers only 2 bytes, to run the answer for a buffer that is too
            // small.
            dataSize = 2;
            RegQueryValueExA(key, name.data(), nullptr, &type, bytes.data(), &dataSize);
        }
    }
    // The root is depth 0, so keys at depth 9 still have their values read, but their subkeys are
    // not opened.
    if (depth > 8)
        return;
    for (DWORD i = 0; i < subKeys && i < 64; ++i) {
        DWORD nameLength = DWORD(name.size());
        if (RegEnumKeyExA(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != 0)
            continue;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name.data(), 0, KEY_READ, &sub) == 0) {
            walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Set before the first registry call here, to keep the store in the scratch folder and away
    // from the user's own.
    setenv("XDG_CONFIG_HOME", fuzz::scratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find("#end ") == std::string::npos) {
        if (!bytes.empty() && bytes.back() != '\n')
            bytes += '\n';
        size_t lines = 0;
        for (char c : bytes)
            lines += c == '\n';
        char end[64];
        // The count and the checksum cover the body with its added newline but not the end line
        // itself: the input "a" gets a newline and counts as 1 line.
        snprintf(end, sizeof end, "#end %zu %08x\n", lines, crc32(bytes));
        bytes += end;
    }
    const std::string file = platform::registryFile(HKEY_CURRENT_USER);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    const std::string temp = file + ".fuzz";
    if (FILE* f = fopen(temp.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        rename(temp.c_str(), file.c_str());
    }
    walk(HKEY_CURRENT_USER, 0);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == 0) {
        const DWORD v = 7;
        RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        RegCloseKey(key);
    }
    return 0;
}
