// The native pair file (.edh/.eph/.emh, .jdh/.jph/.jmh): a whole document with
// its rows, their attributes, phrases and translation info, the document
// window's parameters, defined words and bookmark categories.
#pragma once

#include "platform/wintypes.h"

#include <cstdio>
#include <string>
#include <vector>

class CdataAppParam;
class CdataDocParam;
class CdataNBase;
class CengineAccessManageDictID;
class CmsgApi;

constexpr int DATAN_PAIR_PALETTE = 119;
constexpr int DATAN_PAIR_BLOCK_MAX = 64000;
constexpr int DATAN_PAIR_CATALOG_MAX = 260;

enum : int {
    DATAN_ERR_PAIR_FORMAT = -2017,
    DATAN_ERR_PAIR_VERSION = -3003,
};

enum : int {
    DATAN_MSG_READ_DONE = 40008,
    DATAN_MSG_SAVE_FAILED_STATUS = 40007,
    DATAN_MSG_SAVED = 40012,
    DATAN_MSG_READ_NOTHING = 40013,
    DATAN_MSG_PAIR_OPEN_FAILED = 40222,
    DATAN_MSG_PAIR_BAD_FILE = 40224,
    DATAN_MSG_PAIR_SAVE_FAILED = 40230,
    DATAN_MSG_PAIR_READING = 40322,
    DATAN_MSG_PAIR_WRITING = 40323,
    DATAN_MSG_MODE_REFUSED = 40460,
    DATAN_MSG_DICT_REFUSED = 40461,
};

// What the pair file reaches through the pane that owns the model: the
// direction, the palette, the frame's parameters, dictionary ids and defined
// words. The pair-edit pane implements it.
class CdataNPairFileOwner {
public:
    virtual ~CdataNPairFileOwner() = default;
    virtual CdataNBase* GetModel() = 0;
    virtual int GetDirection() = 0;  // 0 EJ, 1 JE
    virtual CdataAppParam* GetAppParam() = 0;
    virtual CdataDocParam* GetDocParam() = 0;
    // Null when the window has no dictionary-ID manager.
    virtual CengineAccessManageDictID* GetDictIDManager() = 0;
    // The palette's attribute-code table of DATAN_PAIR_PALETTE words.
    virtual WORD* GetPaletteCodes() = 0;
    // The defined words as one block; FALSE when the manager gives none.
    // Until the window has a defined-word manager, the block of the last file
    // read is kept and written back unchanged.
    virtual BOOL SaveDefwords(std::vector<BYTE>* block)
    {
        block->assign(m_defwords.begin(), m_defwords.end());
        return TRUE;
    }
    virtual BOOL LoadDefwords(const BYTE* block, int length)
    {
        m_defwords.assign(reinterpret_cast<const char*>(block), length > 0 ? size_t(length) : 0);
        return TRUE;
    }
    virtual HWND GetFrameWnd() { return nullptr; }

private:
    std::string m_defwords;
};

class CdataNPairFile {
public:
    explicit CdataNPairFile(CdataNPairFileOwner* owner) : m_pOwner(owner) {}

    // The number of rows read, or a negative code. A file that cannot be read
    // whole is refused before the model and the parameters are touched.
    int ReadPairFile(const char* path);
    // 0, -2000 when the file cannot be created, else the failure's error
    // number (16 bits) or -2004. The target is replaced whole, so a failed
    // or interrupted save leaves the earlier file.
    short WritePairFile(const char* path, int quiet);
    // How ReadPairFile decodes the rows: in ranges of rowsPerRange rows on up
    // to threads threads at once (its bytes searched for rows in as many
    // stretches), or row by row for threads 1. By default (0, 0) a file of
    // many rows is decoded on the machine's cores, in a few ranges a thread,
    // and a small file row by row.
    void SetReadRanges(int threads, int rowsPerRange)
    {
        m_nReadThreads = threads;
        m_nRowsPerRange = rowsPerRange;
    }

private:
    struct Image;
    struct RowParts;
    class Stream;
    class Writer;
    class RangesRead;
    int readImage(Stream& in, Image* image);
    int readHead(Stream& in, Image* image);
    int readRows(Stream& in, Image* image);
    // The trailer's parts as far as the file holds them whole.
    void readTrailer(Stream& in, Image* image);
    void readBookmarks(Stream& in, Image* image);
    // The rows decoded in ranges on threads threads, committed in their order.
    int readRanges(Stream& in, Image* image, int threads, int rowsPerRange);
    int applyImage(Image& image);
    // The image's waiting row of that number, put in its place in the model.
    int storeRow(const Image& image, size_t waiting, RowParts& parts);
    int editRow(const Image& image, size_t waiting, RowParts& parts);
    // The bookmarks of a damaged trailer: how many were kept.
    void reportBookmarks(int kept);
    void applyTrailer(Image& image);
    int writeImage(Writer& out, int quiet);
    // buffer: DATAN_PAIR_BLOCK_MAX bytes for the blocks and the rows' information.
    void writeHead(Writer& out, std::vector<BYTE>& buffer);
    void writeRows(Writer& out, std::vector<BYTE>& buffer, int quiet);
    void writeTrailer(Writer& out, std::vector<BYTE>& buffer);
    // One document-parameter block from its writer.
    void writeBlock(Writer& out, std::vector<BYTE>& buffer, int (CdataDocParam::*produce)(BYTE*, int*));
    void reportRead(int code, int sentences);
    CmsgApi* msg();

    CdataNPairFileOwner* m_pOwner;
    int m_nReadThreads = 0;
    int m_nRowsPerRange = 0;
};
