// One CSV record and its reader, shared by type detection, the CSV import
// and the script list.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <cstdio>
#include <vector>

class CdataCsvLine {
public:
    // Reads one record of fp from position pos (the stream is read as in text
    // mode: "\r\n" counts as "\n"). The fields are appended; FALSE after a
    // malformed record. m_nPos is then the position after the record.
    BOOL Read(FILE* fp, long pos);
    void Clear();

    std::vector<CString> m_arrFields;
    BOOL m_bEnd = FALSE;    // the record ended (line feed or end of stream)
    BOOL m_bError = FALSE;  // quote inside an unquoted field, or text after a closing quote
    long m_nPos = 0;

private:
    BOOL m_bOpen = FALSE;   // the stream ended inside a quoted field
};
