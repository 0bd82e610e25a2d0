// The model's swap work file: the engine's translation-info blocks, one
// record each, kept out of memory for the life of the model.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <cstdio>
#include <vector>

class CdataNBase;

class CdataNWio {
public:
    CdataNWio() = default;
    ~CdataNWio();
    CdataNWio(const CdataNWio&) = delete;
    CdataNWio& operator=(const CdataNWio&) = delete;

    int Init(CdataNBase* model, const char* folder, int number);
    int Open(const char* path);
    void Close();
    // Stores a record; returns its offset (a new one when it did not fit) or an error.
    int Write(int offset, int length, const void* data);
    // Write(-1, lengths[k], record k) of count records whose bytes lie end to
    // end in data, in their order: offsets[k] is what that Write gives, up to
    // the first failure, whose code is returned (0 when every record was stored).
    int Append(const char* data, const int* lengths, int count, int* offsets);
    // Append of the records of several stretches at once, in their order:
    // stretch j holds counts[j] records end to end from data[j].
    int AppendStretches(const char* const* data, const int* counts, int stretches, const int* lengths,
                        int* offsets);
    // Reads the record at offset into buffer (room for bufferSize bytes); the
    // record's capacity or an error. A record longer than the room gives -1
    // with its length in *length and the buffer untouched.
    int Read(int offset, int* length, void* buffer, int bufferSize);

    // What the stream still holds goes to the file: 0, or -2004 where the
    // file cannot take it.
    int Flush();
    // Opens a work file of its own beside target's, to be filled ahead of
    // time and then taken over by target (TakeOver).
    int OpenBeside(const CdataNWio& target);
    // This work file's records become staged's, whose file takes this one's
    // name in place of its own file: staged is left closed. Nothing changes
    // when staged holds no open file.
    int TakeOver(CdataNWio& staged);

    const CString& GetFileName() const { return m_strFileName; }
    int GetEndOffset() const { return m_nEnd; }
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    bool isRecord(int offset) const;

    CdataNBase* m_pModel = nullptr;
    CString m_strFileName;
    FILE* m_pFile = nullptr;
    int m_nEnd = 0;
    // Where the stream stands after the last append, -1 once anything else moved it.
    int m_nAt = -1;
    // Offsets of the records written so far, ascending: the only offsets a row
    // may hold, so that a damaged offset cannot make a read or write land inside
    // another record.
    std::vector<int> m_records;
};
