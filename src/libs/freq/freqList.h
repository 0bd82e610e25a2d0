// The word-frequency list: the words of a source text file (one sentence a
// line, CP932) counted and written as "word<TAB>count" lines, most frequent
// first, to a file the user chooses.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CWnd;
class CengineAccessBase;
class CmsgApi;

class CfreqList {
public:
    // Proposes suggestedName in a save dialog and writes the list of
    // sourceFile there. 1 when the user chose a file (GetOutputFile is empty
    // when writing it failed), 0 when cancelled.
    int CreateFreqListDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, const void* pathBlock,
                          LPCSTR sourceFile, LPCSTR suggestedName);
    CString GetOutputFile() const { return m_strOutput; }

    // The counted words of text, most frequent first, then in byte order.
    // English words are counted without regard to case (as lower case); a
    // double-byte word is a run of double-byte characters up to a symbol.
    static std::vector<std::pair<std::string, int>> Count(std::string_view text);
    // Writes the list of sourceFile to outputFile (both CP932 program paths).
    static bool Write(const char* sourceFile, const char* outputFile);

private:
    CString m_strOutput;
};
