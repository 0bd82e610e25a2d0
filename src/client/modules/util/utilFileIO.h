// Buffered file streams that open on construction, close on destruction and
// report failures as exceptions.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

namespace tessel {

class Exception : public std::exception {
public:
    explicit Exception(const std::string& message);
    Exception(const Exception& other);
    ~Exception() override;
    const char* what() const noexcept override;

protected:
    std::string m_message;
};

// Message: the error text, " (", the file name, ")".
class FileIOError : public Exception {
public:
    FileIOError(const std::string& error, const std::string& fileName);
    FileIOError(const FileIOError& other);
    virtual const std::string& getFileName() const;

protected:
    std::string m_fileName;
};

class FileOpenError : public FileIOError {
public:
    FileOpenError(const std::string& error, const std::string& fileName);
    FileOpenError(const FileOpenError& other);
};

class FileReadOpenError : public FileOpenError {
public:
    explicit FileReadOpenError(const std::string& fileName);
    FileReadOpenError(const FileReadOpenError& other);
};

class FileWriteOpenError : public FileOpenError {
public:
    explicit FileWriteOpenError(const std::string& fileName);
    FileWriteOpenError(const FileWriteOpenError& other);
};

// Open flags.
enum : int {
    FILEIO_WRITE = 0x1,
    FILEIO_UPDATE = 0x2,
    FILEIO_APPEND = 0x4,
    FILEIO_TEXT = 0x8,
};

class FileIO {
public:
    FileIO();
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;
    // Closes; a failing close is not reported here.
    virtual ~FileIO();

    // 0 when open, -1 otherwise. With the update flag a missing file is created.
    virtual int open(const char* path, int flags);
    virtual int open(const std::string& path);
    virtual int open(const char* path);  // for reading
    virtual int openWrite(const std::string& path);
    virtual int openWrite(const char* path);

    // Throws FileIOError when the stream fails to close.
    void close();

    FILE* getStream() const { return m_fp; }
    int getFlags() const { return m_flags; }
    const std::string& getPath() const { return m_path; }

protected:
    FILE* m_fp = nullptr;
    int m_flags = 0;
    std::string m_path;
};

class FileInput : public virtual FileIO {
public:
    // Throws FileReadOpenError.
    explicit FileInput(const char* path);
    explicit FileInput(const std::string& path);

    // One line with its line end, or a piece of at most 31999 bytes of a
    // longer one; its length, 0 at the end of the file.
    int readLine(std::string& line);
};

class FileOutput : public virtual FileIO {
public:
    // Throws FileWriteOpenError.
    explicit FileOutput(const char* path);
    explicit FileOutput(const std::string& path);

    using FileIO::open;
    int open(const char* path) override;  // for writing
};

}  // namespace tessel
