// CtraceApi: the trace log. One line per call, "time level file(line) text",
// appended under a lock; the texts are CP932 inside and UTF-8 in the file.
#include "msgApi.h"
#include "msgCatalog.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/window.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultMask = 1 | 2 | 4;

struct Trace {
    std::mutex mutex;
    std::string chosen;  // SetLogFile, as an OS path
    int mask = -1;       // -1: from QUILLON_TRACE_LEVEL, else the default
    int fd = -1;         // the log as last opened, and which file that was
    std::string openPath;
    ino_t ino = 0;
    dev_t dev = 0;
};

Trace& trace()
{
    static Trace t;
    return t;
}

// The head given by TraceInfo for the next TraceFile of the same thread.
struct Head {
    bool set = false;
    std::string file;
    int line = 0;
    int level = 0;
};
thread_local Head t_head;

int levelMask(const Trace& t)
{
    if (t.mask >= 0)
        return t.mask;
    if (const char* env = std::getenv("QUILLON_TRACE_LEVEL"); env && *env) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 0);
        if (end && *end == '\0' && v >= 0)
            return static_cast<int>(v);
    }
    return kDefaultMask;
}

// Empty when the user has no home folder: nothing is written then.
std::string defaultLogFile()
{
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        base = state;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h == '/') {
            home = h;
        } else {
            passwd pw{};
            passwd* found = nullptr;
            char buf[4096];
            if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
                home = found->pw_dir;
        }
        if (home.empty())
            return {};
        base = home + "/.local/state";
    }
    return base + "/quillon/trace.log";
}

void makeParents(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        const std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

std::string logPath(const Trace& t)
{
    return t.chosen.empty() ? defaultLogFile() : t.chosen;
}

// The date and time of a second are formatted once: a run writes its lines
// many to the second, and the local time is the same for all of them.
std::string timeStamp()
{
    thread_local std::time_t t_second = -1;
    thread_local char t_date[32] = {};
    thread_local size_t t_dateLength = 0;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    if (tv.tv_sec != t_second || t_dateLength == 0) {
        std::tm tm{};
        const std::time_t secs = tv.tv_sec;
        localtime_r(&secs, &tm);
        t_dateLength = std::strftime(t_date, sizeof t_date, "%Y/%m/%d %H:%M:%S", &tm);
        t_second = t_dateLength ? tv.tv_sec : -1;
    }
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(tv.tv_usec / 1000));
    return std::string(t_date, t_dateLength) + ms;
}

// Trailing line ends go; inner ones are written as "\n" so the entry stays one line.
std::string oneLine(const std::string& cp932)
{
    std::string text = platform::cp932ToUtf8(cp932);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' || text[i] == '\r')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

// The log stays open between lines; before each line the path is looked up again,
// so that a log removed or moved away while the program runs is started afresh
// instead of written into the old one. Each line goes out in one append write.
void writeLine(const std::string& line)
{
    Trace& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    const std::string path = logPath(t);
    if (path.empty())
        return;
    if (t.fd >= 0) {
        struct stat now {};
        if (path != t.openPath || stat(path.c_str(), &now) != 0 || now.st_ino != t.ino || now.st_dev != t.dev) {
            close(t.fd);
            t.fd = -1;
        }
    }
    if (t.fd < 0) {
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            makeParents(path);
            fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        }
        struct stat opened {};
        if (fd < 0 || fstat(fd, &opened) != 0) {
            if (fd >= 0)
                close(fd);
            return;
        }
        t.fd = fd;
        t.openPath = path;
        t.ino = opened.st_ino;
        t.dev = opened.st_dev;
    }
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = write(t.fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// This thread's lines kept back while a caller holds them.
struct Held {
    int depth = 0;
    std::vector<std::string> lines;
};
thread_local Held t_held;

void putLine(std::string line)
{
    if (t_held.depth > 0)
        t_held.lines.push_back(std::move(line));
    else
        writeLine(line);
}

void writeHeld()
{
    std::vector<std::string> lines;
    lines.swap(t_held.lines);
    for (const std::string& line : lines)
        writeLine(line);
}

bool wanted(int level)
{
    Trace& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    return (levelMask(t) & level) != 0;
}

std::string baseName(const char* path)
{
    if (!path)
        return "?";
    std::string p(path);
    const size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

}  // namespace

void CtraceApi::TraceInfo(const char* sourceFile, int line, int level)
{
    try {
        t_head.file = baseName(sourceFile);
        t_head.line = line;
        t_head.level = level;
        t_head.set = true;
    } catch (...) {
        t_head.set = false;
    }
}

void CtraceApi::TraceFile(const char* format, ...)
{
    const bool withHead = t_head.set;
    t_head.set = false;
    if (!format)
        return;
    try {
        const Head& head = t_head;
        // Without a head the line is written unless tracing is off altogether.
        if (!wanted(withHead ? head.level : ~0))
            return;
        va_list args;
        va_start(args, format);
        const std::string text = mrmsg::formatV(format, args);
        va_end(args);
        std::string line = timeStamp();
        if (withHead) {
            char where[64];
            std::snprintf(where, sizeof where, " %d ", head.level);
            line += where;
            line += head.file;
            std::snprintf(where, sizeof where, "(%d)", head.line);
            line += where;
        }
        line += ' ';
        line += oneLine(text);
        line += '\n';
        putLine(std::move(line));
    } catch (...) {
        // The trace never disturbs its caller.
    }
}

void CtraceApi::TraceMsg(const char* format, ...)
{
    if (!format)
        return;
    try {
        if (!wanted(~0))
            return;
        va_list args;
        va_start(args, format);
        const std::string text = mrmsg::formatV(format, args);
        va_end(args);
        putLine(timeStamp() + ' ' + oneLine(text) + '\n');
    } catch (...) {
    }
}

void CtraceApi::HoldLines(bool hold)
{
    if (hold) {
        // A hold never outlasts a wait for events (a message box, a dialog):
        // what is held is written once the user-interface thread goes idle.
        static std::atomic<bool> s_idleWriter{false};
        if (!s_idleWriter.load() && platform::callWhenIdle([] { CtraceApi::WriteHeldLines(); }))
            s_idleWriter = true;
        ++t_held.depth;
        return;
    }
    if (t_held.depth > 0 && --t_held.depth == 0) {
        try {
            writeHeld();
        } catch (...) {
        }
    }
}

void CtraceApi::WriteHeldLines()
{
    try {
        writeHeld();
    } catch (...) {
    }
}

void CtraceApi::SetLogFile(const char* path)
{
    std::string os = path && *path ? platform::toOsPath(path) : std::string();
    if (!os.empty() && os.back() == '/')
        os += "trace.log";  // a folder: the log goes inside it
    Trace& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.chosen = os;
}

CString CtraceApi::GetLogFile()
{
    Trace& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    return CString(platform::fromOsPath(logPath(t)));
}

void CtraceApi::SetLevelMask(int mask)
{
    Trace& t = trace();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.mask = mask < 0 ? -1 : mask;
}
