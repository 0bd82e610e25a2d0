// The text I/O object of one sentence-pair model: where the document's text
// came from (import mode, original extension, catalog), and every text import
// into the model and text export out of it.
#pragma once

#include "platform/wintypes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CdataNBase;
class CdataNPane;

// Import modes, kept in the pair file's mode word.
enum : WORD {
    DATAN_IMPORT_PLAIN = 0,
    DATAN_IMPORT_SGML = 0x100,
    DATAN_IMPORT_TAGGED = 0x200,
};

constexpr int DATAN_IO_LINE_MAX = 32767;
constexpr int DATAN_IO_PATH_MAX = 260;

enum : int {
    DATAN_MSG_NOT_SAVED = 40000,
    DATAN_MSG_OPEN_FAILED = 40001,
    DATAN_MSG_ASK_PAIR_FORMAT = 40002,
    DATAN_MSG_NOT_PAIR_FORMAT = 40003,
    DATAN_MSG_SENTENCES_READ = 40008,
    DATAN_MSG_EXPORTED = 40011,
    DATAN_MSG_NOTHING_READ = 40013,
    DATAN_MSG_NOT_SJIS = 40015,
    DATAN_MSG_IMPORT_FAILED = 40019,
    DATAN_MSG_WRITE_FAILED = 40230,
    DATAN_MSG_READING = 40080,
    DATAN_MSG_SEGMENTING = 40081,
    DATAN_MSG_IMPORT_PROGRESS = 40082,
    DATAN_MSG_ASK_BAD_CHUNK = 40086,
    DATAN_MSG_ASK_LARGE_INSERT = 40087,
    DATAN_MSG_TOO_MANY_BAD = 40088,
    DATAN_MSG_EXPORT_PROGRESS = 40091,
    DATAN_MSG_NOTHING_LOADED = 40092,
    DATAN_MSG_NOTHING_INSERTED = 40093,
    DATAN_MSG_IMPORT_ERROR = 40018,
    DATAN_MSG_TOO_MANY_DTDS = 40035,
    DATAN_MSG_NO_CATALOG_FILE = 40036,
    DATAN_MSG_PARSING = 40083,
    DATAN_MSG_PARSE_ERRORS = 40084,
    DATAN_MSG_PARSE_WARNINGS = 40085,
    DATAN_MSG_TEMP_FAILED = 40089,
    DATAN_MSG_ASK_PARSE_ERRORS = 40098,
    DATAN_MSG_WORK_PATH_TOO_LONG = 40094,
    DATAN_MSG_TEMP_WRITE_FAILED = 40095,
    DATAN_MSG_TEMP_RENAME_FAILED = 40096,
};

class CdataNIo {
public:
    CdataNIo();
    virtual ~CdataNIo();
    CdataNIo(const CdataNIo&) = delete;
    CdataNIo& operator=(const CdataNIo&) = delete;

    int Init(CdataNBase* model, const char* systemFolder, const char* tempFolder, int number);
    int Reset();

    WORD GetImportMode() const { return m_wImportMode; }
    void SetImportMode(WORD mode) { m_wImportMode = mode; }
    const char* GetOriginalExt() const { return m_szOriginalExt; }
    void SetOriginalExt(const char* text);
    const char* GetCatalogPath() const { return m_szCatalogPath; }
    // The catalog a pair file names: recorded even when it cannot be read
    // now, so that saving the document keeps it; the tag tables are rebuilt
    // from it when it can. Returns ReadCatalog's code, or -1 for a path too long.
    int ReadCatalog(const char* path);
    // Reads a catalog into the three table paths (each DATAN_IO_PATH_MAX
    // bytes; remove may be null) and rebuilds the tag tables: 1 read, 0 not a
    // ".cat" file, -1 a missing argument, -2000 an empty path or no such file.
    short ReadCatalog(const char* path, char* translate, char* ignore, char* remove);
    // The first DTD that the catalog names and that cannot be opened; empty
    // when every one can (or the catalog cannot be read).
    static std::string FirstMissingDtd(const char* catalog);
    const class CSpTagTables* GetTagTables() const { return m_pTagTables.get(); }
    const char* GetTempFilePath() const { return m_szTempFile; }
    // The application's FILE EightBitConv switch, handed on by the document.
    void SetEightBitConv(int on) { m_nEightBitConv = on; }
    // The user's file that the file being read stands for (a converted copy
    // in the work folder): messages about the text name it. Empty: the path read.
    void SetSourceName(const char* name) { m_strSourceName = name ? name : ""; }
    // How the user's file the document was read from is written: its code
    // page (0 unknown) and whether its lines end in CR LF. A side saved as
    // text keeps that form unless the user picks another.
    void SetSourceForm(int codePage, bool crlf, bool mark)
    {
        m_nSourceCodePage = codePage;
        m_bSourceCrlf = crlf;
        m_bSourceMark = mark;
    }
    int GetSourceCodePage() const { return m_nSourceCodePage; }
    // A document not read from a text writes CR LF, as it always did.
    bool WritesCrlf() const { return m_nSourceCodePage == 0 || m_bSourceCrlf; }
    // Whether a text saved in codePage starts with a byte-order mark: not
    // when it is the encoding of the text read and that had none.
    bool WritesMark(int codePage) const { return codePage != m_nSourceCodePage || m_bSourceMark; }

    // Imports; a bufferLength above 0 makes source a text of that many bytes,
    // else source is a file path.
    int ImportText(int bufferLength, const char* source, int position, int side, int addressing);
    int ImportAnalyzedText(int bufferLength, const char* source, int position, int addressing, int side,
                           int option);
    int ImportTranslations(const char* text, int length, bool english, class CSegMgrBase* segmenter,
                           int* position);
    int CountSentences(const char* text, int length, int option);
    int ImportPairText(int bufferLength, const char* source, int position, int type, int addressing, int csv);
    int ImportCsv(const char* path, int type, int rowPosition, int lineCount, int* pairs, int* rows);
    // How a pair text file is to be read, asked before a document is emptied
    // for it so that a stop leaves the document as it was: 0 marker blocks
    // (its first line begins with "-"), 2 two-line pairs (the user answered
    // No to 40002), -1 the user stopped (Yes; 40003 shown).
    int AskPairTextLayout(const char* path);

    // Exports.
    int ExportSideText(const char* path, int side, int firstRow, int lastRow);
    int ExportPairs(const char* path, int firstSentence, int lastSentence, int csv);

    int MarkTagPhrases(int position, int addressing);
    // SGML or HTML through its catalog (or its DTD): the sentences with the
    // markup between them as unnumbered rows. The number of sentences, 0
    // after a quiet stop, or a negative code.
    int ImportTagged(const char* document, const char* catalog, int reportProblems, int option);
    // The tag errors the last tagged import found (0: none) and the list
    // that names them, by the path the user opens it by.
    int GetLastTagErrors() const { return m_nLastTagErrors; }
    const std::string& GetLastErrorList() const { return m_strLastErrorList; }
    void ForgetTagErrors()
    {
        m_nLastTagErrors = 0;
        m_strLastErrorList.clear();
    }

private:
    class TaggedImport;
    // Whether imported sentences get their tag phrases: tagged import with tag tables.
    bool marksTags() const;
    struct Source;
    int preamble(int bufferLength, const char* source, int* position, int addressing, bool recordExt,
                 Source* in);
    void finish(int position, int addressing, int inserted, int failed);
    int insertRow(int* row, const char* source, const char* translation, WORD flags, WORD kind,
                  const char* note);
    int insertPair(int* row, std::string source, std::string translation, WORD generation, int type);
    CdataNPane* pane() const;
    int readNormalized(const char* source, bool english, std::string* text);
    // The segmenter of English (with the abbreviation tables) or Japanese
    // text; with a feed, one that hands its segments to it as it goes.
    std::unique_ptr<class CSegMgrBase> makeSegmenter(bool english, int option,
                                                     class CdataNSegmentFeed* feed = nullptr) const;
    struct Pieces;
    // The sentence pieces of a text into a new document as its source while
    // the segmenter runs, with two threads of their own. False when no
    // thread could be made: nothing is done then.
    bool storeWhileSegmenting(const char* text, int length, bool english, int option, Pieces* out);
    // The close of an analysed import: the document unmodified, painting
    // released, the closing status texts; rc when negative, else result.
    int endAnalysed(int rc, int sentences, int position, int result);
    // The export's stream in text mode; null after showing the message.
    FILE* openExport(const char* path, const char* mode);
    class CmsgApi* msg() const;

    WORD m_wImportMode = DATAN_IMPORT_PLAIN;
    char m_szOriginalExt[17] = {};
    CdataNBase* m_pModel = nullptr;
    char m_szNonEndAbbrev[DATAN_IO_PATH_MAX] = {};
    char m_szGenAbbrev[DATAN_IO_PATH_MAX] = {};
    char m_szTempFile[DATAN_IO_PATH_MAX] = {};
    char m_szTempFolder[DATAN_IO_PATH_MAX] = {};
    char m_szCatalogPath[DATAN_IO_PATH_MAX] = {};
    int m_nNumber = 0;
    int m_nEightBitConv = 1;
    std::string m_strSourceName;
    int m_nLastTagErrors = 0;
    std::string m_strLastErrorList;
    int m_nSourceCodePage = 0;
    bool m_bSourceCrlf = false;
    bool m_bSourceMark = false;
    std::unique_ptr<class CSpTagTables> m_pTagTables;
};

// One line of a text in memory: the position after it, or null at the end.
// *state: 1 the line ended with a break, 0 the last line without one, -1 the end.
const char* ReadBufferLine(std::string* line, const char* text, int maximum, int* state);
std::string QuoteCsvField(const char* text);
// Row kind of a segment: 3 a tag mark, 1 a title, 2 flag 0x0100, else 0.
WORD segmentKind(const struct CSegPos& seg);
// The sentence segments in order, up to one that starts before the end of
// the one before it.
std::vector<const struct CSegPos*> sentenceSegments(const class CSegMgrBase& seg);
// sentenceSegments one segment at a time, as a segmenter makes them.
class CSentencePicker {
public:
    // Whether s is the next sentence.
    bool take(const struct CSegPos& s);
    // Past a segment that started too early: no more sentences follow.
    bool stopped() const { return m_stopped; }
    // The sentences taken so far.
    int taken() const { return m_taken; }

private:
    int m_end = 0;
    int m_taken = 0;
    bool m_stopped = false;
};
int stripBracketEscapes(std::string* text, bool force);
void stripMarkupEscapes(std::string* text);
