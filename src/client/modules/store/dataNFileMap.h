// A file's bytes mapped read-only for the length of one read, guarded so
// that a part of the file cut away meanwhile reads as zeros and is reported
// instead of ending the program.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

class CdataNFileMap {
public:
    CdataNFileMap() = default;
    ~CdataNFileMap() { Unmap(); }
    CdataNFileMap(const CdataNFileMap&) = delete;
    CdataNFileMap& operator=(const CdataNFileMap&) = delete;

    // Maps the first size bytes of the open file fd; false where the file
    // cannot be mapped (nothing is then mapped). A mapping of 0 bytes fails.
    bool Map(int fd, size_t size);
    void Unmap();
    const BYTE* GetData() const { return m_pData; }
    size_t GetSize() const { return m_nSize; }
    // Whether a page of the mapping lay beyond the file's end, or could not
    // be read from it, when it was touched: its bytes read as zeros.
    bool IsCut() const;

private:
    const BYTE* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nMapped = 0;
    int m_nSlot = -1;
};
