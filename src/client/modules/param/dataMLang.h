// Encoding tables, code-page detection and chunked conversion of files and
// strings (CdataMLang), and the byte statistics of type detection.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mlang {
class Converter;
}

// Index 0..6 of the encoding choices of the file dialogs.
int GetCodePageAt(int index);
int GetCodePageIndex(int codePage);
CString GetCharsetName(int codePage);
CString GetCharsetLabel(int codePage);
int GetCodePageOfCharset(LPCTSTR name);

// Shares in percent of size; an empty buffer leaves the outputs untouched.
void AnalyzeTextBytes(const char* buffer, int size, double* binary, double* ascii, double* control,
                      double* japanese, double* other);

// Error states of CdataMLang.
enum : int {
    MLANG_ERR_NONE = 0,
    MLANG_ERR_CREATE = 1,
    MLANG_ERR_NO_SERVICE = 2,
    MLANG_ERR_FILE = 3,
    MLANG_ERR_CONVERT = 4,
};
constexpr int MLANG_LOSSY = 10;

class CdataMLang {
public:
    CdataMLang();
    ~CdataMLang();
    CdataMLang(const CdataMLang&) = delete;
    CdataMLang& operator=(const CdataMLang&) = delete;

    BOOL Create(LPCTSTR path, int chunkSize);
    BOOL DetectFileCodePage(int* codePage, int* secondCodePage);
    BOOL DetectCodePage(int* codePage, int* secondCodePage, const char* buffer, int size);
    BOOL IsSupportedCodePage(int& codePage);

    // One chunk per call; a null or empty target continues the open conversion.
    BOOL ConvertToShiftJis(LPCTSTR target, int codePage);
    BOOL ConvertFromShiftJis(LPCTSTR target, int codePage);
    void CloseFiles();

    BOOL ConvertString(int fromCodePage, int toCodePage, const char* bytes, int size);
    void FreeString();
    const char* GetString() const { return m_pString.get(); }
    int GetStringLength() const { return m_nStringLen; }

    // Index of the last byte of bytes[0..lastIndex] to keep so that no
    // character of the code page is split.
    static int GetLastCharBoundary(int codePage, const char* bytes, int lastIndex);

    std::unique_ptr<mlang::Converter> m_pMultiLanguage;  // the service object
    CString m_strSrcPath;
    CString m_strDstPath;
    int m_nChunkSize = 0;
    // Whether a Unicode target starts with its byte-order mark.
    bool m_bWriteMark = true;
    int m_nCodePage = 0;
    int m_nCodePage2 = 0;
    int m_nFileSize = 0;
    int m_nConverted = 0;
    int m_bEof = 0;
    int m_nError = MLANG_ERR_NONE;
    int m_nResult = 0;
    int m_nLossy = 0;
    // Characters replaced in this conversion (its steps together), and the
    // line of the converted text, from 1, on which the first one stands.
    int m_nReplaced = 0;
    int m_nFirstReplacedLine = 0;
    FILE* m_pSrcFile = nullptr;
    FILE* m_pDstFile = nullptr;
    std::unique_ptr<char[]> m_pString;
    int m_nStringLen = 0;

private:
    BOOL convertStep(LPCTSTR target, int fromCodePage, int toCodePage);
    BOOL openFiles(int fromCodePage, int toCodePage);
    BOOL fillBlock();
    void fileError(int cause);
    void noteReplacements(const mlang::Converter& converter, const std::string& out);
    static constexpr size_t kReadBlock = 256 * 1024;
    std::vector<char> m_block;      // source bytes read ahead of the chunks
    size_t m_blockPos = 0;          // start of the next chunk in m_block
    size_t m_blockLen = 0;
    bool m_srcAtEnd = false;        // the source has no more bytes to read
    std::string m_converted;        // a chunk's conversion, kept for its capacity
    int m_nLinesDone = 0;           // line feeds written so far
};
