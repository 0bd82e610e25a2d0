// File streams with exceptions.
#include "utilFileIO.h"

#include "platform/files.h"

#include <cstring>

namespace tessel {

namespace {

// Wraps C streams in classes that open in their constructors and turn failures to open or close
// into exceptions naming the file. Each open form ends in FileIO::open with flags, which chooses
// the stream mode and answers 0 or -1; the constructors of FileInput and FileOutput turn -1 into a
// throw. The stream, its flags and its path live in the FileIO base.
const int kLineBufferSize = 32000;

}  // namespace

Exception::Exception(const std::string& message) : m_message(message) {}

Exception::Exception(const Exception& other) : std::exception(other), m_message(other.m_message) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_message.c_str();
}

// The base class gets the finished text, such as "seek (a.txt)", while the bare name is kept for
// getFileName.
FileIOError::FileIOError(const std::string& error, const std::string& fileName)
    : Exception(error + " (" + fileName + ")"), m_fileName(fileName)
{
}

FileIOError::FileIOError(const FileIOError& other) : Exception(other), m_fileName(other.m_fileName) {}

const std::string& FileIOError::getFileName() const
{
    return m_fileName;
}

FileOpenError::FileOpenError(const std::string& error, const std::string& fileName) : FileIOError(error, fileName) {}

FileOpenError::FileOpenError(const FileOpenError& other) : FileIOError(other) {}

FileReadOpenError::FileReadOpenError(const std::string& fileName) : FileOpenError("file read-open error", fileName) {}

FileReadOpenError::FileReadOpenError(const FileReadOpenError& other) : FileOpenError(other) {}

FileWriteOpenError::FileWriteOpenError(const std::string& fileName) : FileOpenError("file write-open error", fileName)
{
}

FileWriteOpenError::FileWriteOpenError(const FileWriteOpenError& other) : FileOpenError(other) {}

FileIO::FileIO() = default;

FileIO::~FileIO()
{
    // An exception leaving a destructor can end the program, so a failure is dropped here. A
    // caller who must know that the data was written calls close() first.
    try {
        close();
    } catch (...) {
    }
}

// When several flags are set, append wins over update and update over write; with none of them the
// file is opened for reading. The flags are stored even if opening fails, the stream and path only
// on success.
int FileIO::open(const char* path, int flags)
{
    m_flags = flags;
    std::string mode;
    if (flags & FILEIO_APPEND)
        mode = "a";
    else if (flags & FILEIO_UPDATE)
        mode = "r+";
    else if (flags & FILEIO_WRITE)
        mode = "w";
    else
        mode = "r";
    if (!(flags & FILEIO_TEXT))
        mode += "b";
    FILE* fp = path ? platform::openFile(path, mode) : nullptr;
    // "r+" needs an existing file, so the update mode falls back from "r+b" to "w+b", which
    // creates one.
    if (!fp && path && (flags & FILEIO_UPDATE)) {
        mode[0] = 'w';
        fp = platform::openFile(path, mode);
    }
    if (!fp)
        return -1;
    // The previous stream pointer is overwritten, so an open stream must be closed before opening
    // again.
    m_fp = fp;
    m_path = path;
    return 0;
}

int FileIO::open(const std::string& path)
{
    return open(path.c_str());
}

int FileIO::open(const char* path)
{
    return open(path, 0);
}

int FileIO::openWrite(const std::string& path)
{
    return openWrite(path.c_str());
}

int FileIO::openWrite(const char* path)
{
    return open(path, FILEIO_WRITE);
}

void FileIO::close()
{
    if (!m_fp)
        return;
    FILE* fp = m_fp;
    // fclose releases the stream even when it fails, so it is forgotten
    // first: the destructor must not close it a second time.
    m_fp = nullptr;
    if (std::fclose(fp) != 0) {
        // The name is copied because m_path is cleared before the exception is built.
        const std::string path = m_path;
        m_path.clear();
        throw FileIOError("seek", path);
    }
    m_path.clear();
}

FileInput::FileInput(const char* path)
{
    if (open(path, 0) != 0)
        throw FileReadOpenError(path ? path : "");
}

FileInput::FileInput(const std::string& path) : FileInput(path.c_str()) {}

int FileInput::readLine(std::string& line)
{
    line.clear();
    if (!m_fp)
        return 0;
    char buffer[kLineBufferSize];
    if (!std::fgets(buffer, kLineBufferSize, m_fp))
        return 0;
    line = buffer;
    return static_cast<int>(line.size());
}

FileOutput::FileOutput(const char* path)
{
    if (openWrite(path) != 0)
        throw FileWriteOpenError(path ? path : "");
}

FileOutput::FileOutput(const std::string& path) : FileOutput(path.c_str()) {}

// Makes the plain open form write and truncate. The base's std::string form calls this one
// virtually, so it opens for writing on a FileOutput too.
int FileOutput::open(const char* path)
{
    return openWrite(path);
}

}  // namespace tessel
