// CRecentFileList: the most-recently-used file list of the application profile.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

class CRecentFileList {
public:
    // Entries are stored as section\entry format with 1-based numbers ("File%d").
    CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    // Empty text for an unused slot.
    CString& operator[](int nIndex) { return m_arrNames[static_cast<size_t>(nIndex)]; }
    // Puts the path first; a path already in the list moves up (exact comparison:
    // paths on Linux are case-sensitive).
    virtual void Add(LPCSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();
    UINT startId() const { return m_nStart; }

private:
    UINT m_nStart;
    std::string m_strSection;
    std::string m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_arrNames;
};
