// File kinds, type detection, dialog filters, output and temporary names, and
// the preparation of a foreign file for import (document conversion, encoding
// sample, direction guess). The application parameters own one CdataFileKind
// and forward their file-kind and encoding members to it.
#pragma once

#include "platform/cstring.h"
#include "platform/stdids.h"
#include "platform/wintypes.h"

#include <string>

class CmsgApi;

// FileKind codes.
enum : int {
    FILEKIND_UNKNOWN = 0,
    FILEKIND_OUT = 1,
    FILEKIND_TEXT = 2,
    FILEKIND_HTML = 3,
    FILEKIND_ORG = 4,
    FILEKIND_TRA = 5,
    FILEKIND_TRF = 6,
    FILEKIND_TRP = 7,
    FILEKIND_NOTAG = 8,
    FILEKIND_TRM = 9,
    FILEKIND_DOC = 10,
    FILEKIND_PDF = 11,
    FILEKIND_RTF = 12,
    FILEKIND_CSV = 13,
    FILEKIND_WORK = 14,
};

// Commands whose file dialogs have a filter.
enum : int {
    ID_FILE_OPEN_FILTER = ID_FILE_OPEN,
    ID_FILE_SAVE_AS_FILTER = ID_FILE_SAVE_AS,
    ID_INSERT_FILE_FILTER = 36000,
    ID_FILE_TRANSLATE_FILTER = 36139,
    ID_WEBSRCH_SITE_FILTER = 36203,
};

// Message numbers of this module.
enum : int {
    MSG_FILE_NOT_READ = 40001,
    MSG_NOT_SJIS_TEXT = 40015,
    MSG_ENCODING_PROGRESS = 40020,
    MSG_KIND_REFUSED = 40221,
};

struct DdataMessage {
    int code;
    const char* text;
};

// The document-conversion library, loaded on demand.
class CdocBridgeSupportWrapper {
public:
    typedef int (*ConvertTextFn)(const char* source, const char* target);
    typedef const char* (*GetConvertTextErrorFn)();

    BOOL Load();
    BOOL IsLoaded() const { return m_pConvertText && m_pGetConvertTextError; }
    void Free();

    ConvertTextFn m_pConvertText = nullptr;
    GetConvertTextErrorFn m_pGetConvertTextError = nullptr;
};

class CdataFileKind {
public:
    explicit CdataFileKind(CmsgApi* msg = nullptr);
    ~CdataFileKind();

    // The user's work folder, ending in a separator; temporary
    // and sample files go there. Empty: the system's temporary folder.
    void SetWorkDir(const CString& dir) { m_strWorkDir = dir; }
    CString GetWorkDir() const;
    void SetMsgApi(CmsgApi* msg) { m_pMsg = msg; }

    int GetFileKind(LPCTSTR path, int* direction, int* subKind);
    int DetectFileKind(LPCTSTR path);
    int DetectKindByContent(LPCTSTR path);
    // Whether the file's first bytes are binary rather than text by the rule
    // of the direction guess (a stray control byte in a text is not enough).
    BOOL IsBinaryFile(LPCTSTR path);
    // The direction (0 EJ, 1 JE) of a native pair file known by its header,
    // -1 when the file is none.
    static int DetectPairFileDirection(LPCTSTR path);
    // cutSample: path is a Shift-JIS sample of the head of a longer file,
    // whose last record the sample's end may have cut.
    int DetectTextKind(LPCTSTR path, bool cutSample = false);
    int DetectCsvKind(LPCTSTR path, bool cutSample = false);
    int ConfirmFileKind(int openType, LPCTSTR path, int detectedKind);

    static CString GetKindTag(int kind);
    CString GetOutputTag(int outputType);
    static int OutputTypeToKind(int outputType);
    static CString GetPairFileExt(int direction);
    static CString GetUserDictExt(int direction);
    static CString GetKindExtension(int outputType, int direction, BOOL withSuffix);
    static CString ChangeExtension(LPCTSTR path, LPCTSTR suffix);
    static CString MakePairFileName(LPCTSTR path, int direction);
    static CString MakeOutputFileName(LPCTSTR path, int outputType, int direction);
    static CString StripKindSuffix(LPCTSTR name);
    static BOOL IsImportKind(int kind);
    static BOOL IsConvertKind(int kind);
    static BOOL IsHtmlViewFile(LPCTSTR path);
    static BOOL IsConvertible(int inputFlag, int kind);
    static LPCTSTR GetFileFilter(int commandId, int direction);

    CString MakeTempFileName(LPCTSTR path = nullptr, LPCTSTR name = nullptr, LPCTSTR extension = nullptr,
                             LPCTSTR folder = nullptr);
    static CString MakeBackupFileName(LPCTSTR folder, LPCTSTR name, LPCTSTR extension);
    static BOOL DeleteFileIfExists(LPCTSTR path);
    static BOOL CreateDirIfMissing(LPCTSTR path);
    void DeleteWebTempFiles();

    BOOL LoadDocBridge();
    int ConvertDocument(LPCTSTR source, LPCTSTR target);
    BOOL GuessDirection(LPCTSTR path, int kind, int* direction, CString* errorText);
    BOOL PrepareImportFile(LPCTSTR path, int kind, int* codePage, int* direction);
    static BOOL IsJapaneseText(const char* buffer, int size);
    static CString LookupMessage(int code, const DdataMessage* table, int count);

    // Encodings (the conversion on the way in and out, and the detection sample).
    // writeMark: a Unicode target starts with its byte-order mark.
    int ConvertEncoding(LPCTSTR source, LPCTSTR target, int codePage, BOOL toShiftJis, BOOL writeMark = TRUE);
    // A Shift-JIS file just written, converted to codePage where it stands:
    // ConvertEncoding's result, or -3 when the converted copy cannot replace
    // it (errno tells why). The file is the old bytes or the new, never gone.
    int ReencodeFile(LPCTSTR written, int codePage, BOOL writeMark);
    // The encoding a save offers for a text read in sourceCodePage: that
    // one when it holds Japanese, else Shift-JIS (ASCII or a Western code
    // page would lose the Japanese side).
    static int SaveCodePageFor(int sourceCodePage);
    CString MakeShiftJisSample(LPCTSTR path, int* codePage);

    int m_nCurFileKind = FILEKIND_UNKNOWN;
    // With the kind, for one open: the user's file when the path opened is a
    // copy made of it (converted or filtered); empty when it is the user's own.
    CString m_strCurSourcePath;
    CString m_strLastConvError;
    // Of the last conversion that lost characters (ConvertEncoding -2): how
    // many were replaced and, into Shift-JIS, the line of the first one.
    int m_nLastReplaced = 0;
    int m_nLastReplacedLine = 0;
    CdocBridgeSupportWrapper m_docBridge;

private:
    bool readAnalysedHead(LPCTSTR path, std::string& analysed, CString& sample);
    CString messageText(int number) const;
    int showBox(int style, const CString& text) const;
    CmsgApi* m_pMsg;
    CString m_strWorkDir;
};
