// Position records.
#include "posData.h"

#include "platform/files.h"
#include "spVector.h"

#include <string>

// Opens files by converted path, and joins, clears and tests text positions held either in a
// buffer or in a file.
FILE* SegOpenFile(const char* path, const char* mode)
{
    if (!path)
        return nullptr;
    return std::fopen(platform::toOsPath(path).c_str(), mode);
}

// Both positions must be of the same form and in the same buffer or file. Offset 10 merged with
// offset 20, length 4, gets length 10 + 4 = 14 and ends at 24.
void CPosData::Merge(const CPosData& other)
{
    if (IsEmpty()) {
        *this = other;
        return;
    }
    if (IsBuffer()) {
        if (CBufPos::pointer < other.CBufPos::pointer)
            CBufPos::length = static_cast<int>(other.CBufPos::pointer - CBufPos::pointer) + other.Length();
    } else if (offset < other.offset) {
        CFilePos::length = static_cast<int>(other.offset - offset) + other.Length();
    }
}

void CPosData::Clear()
{
    CBufPos::pointer = nullptr;
    CBufPos::length = 0;
    file = nullptr;
    offset = 0;
    CFilePos::length = 0;
}

bool HasTextBytes(const char* p, int length)
{
    for (int i = 0; i < length; ++i) {
        const char c = p[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return true;
    }
    return false;
}

// Content in file form counts as having no text; the file is not read.
bool CTagPhrase::HasText() const { return content.IsBuffer() && HasTextBytes(content.CBufPos::pointer, content.CBufPos::length); }
