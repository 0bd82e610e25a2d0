// qlnej2M's settings file, server id and trace log.
#include "ejsvcLog.h"

#include "platform/files.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The profile reader's buffers for these settings.
constexpr DWORD kSettingBytes = 1000;
}  // namespace

std::string settingsPathOf(const std::string& exe)
{
    const size_t name = exe.find_last_of("/\\");
    const size_t dot = exe.rfind('.');
    // A dot before the last separator belongs to a folder: "/opt/v1.2/server" has its last dot at
    // 7 and last separator at 9, so it becomes "/opt/v1.2/server.ini".
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return exe + ".ini";
    return exe.substr(0, dot) + ".ini";
}

std::string readDebugSetting(const std::string& iniPath, const char* key)
{
    // The buffer's size limits a value to 999 characters and the terminating zero; a longer one is
    // cut.
    char buf[kSettingBytes] = {};
    GetPrivateProfileStringA("Debug", key, "", buf, kSettingBytes, iniPath.c_str());
    return buf;
}

std::vector<std::pair<std::string, std::string>> splitProperties(const std::string& value)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    // The last piece ends at value.size() and moves pos one past it, which ends the loop. "a=1",
    // "b" and "c=x=y" joined by TABs give {a, 1} and {c, x=y}.
    while (pos <= value.size()) {
        size_t tab = value.find('\t', pos);
        if (tab == std::string::npos)
            tab = value.size();
        const std::string piece = value.substr(pos, tab - pos);
        pos = tab + 1;
        const size_t eq = piece.find('=');
        if (eq != std::string::npos)
            pairs.emplace_back(piece.substr(0, eq), piece.substr(eq + 1));
    }
    return pairs;
}

std::string serverId(const std::string& exe, long pid)
{
    char pidText[32];
    // At least four lower-case hex digits: 255 gives "[00ff]", and a larger id simply takes more.
    std::snprintf(pidText, sizeof pidText, "[%04lx]", pid);
    std::string clsid = EJSVC_CLSID;
    // Drops the first and last characters, the braces of EJSVC_CLSID.
    clsid = clsid.substr(1, clsid.size() - 2);
    return exe + '\t' + EJSVC_PROGID + '\t' + clsid + '\t' + pidText;
}

std::string printPhrase(const int16_t* values, size_t count)
{
    if (!values || count == 0)
        return "Phrase(NULL)";
    // The claimed count is read as unsigned and capped by the whole triples present. With 8 values
    // and a claim of 5, (8 - 1) / 3 = 2 triples are printed after the 5; a claim of -1 is capped
    // likewise.
    const size_t n = std::min<size_t>(uint16_t(values[0]), (count - 1) / 3);
    std::string s = "Phrase(" + std::to_string(values[0]);
    for (size_t i = 0; i < n; ++i)
        s += ", {" + std::to_string(values[1 + 3 * i]) + ", " + std::to_string(values[2 + 3 * i]) + ", "
             + std::to_string(values[3 + 3 * i]) + "}";
    return s + ")";
}

std::string printEquiv(const char* record, size_t bytes)
{
    if (!record || bytes < 4)
        return "NULL";
    // 22 values are the record's 44 bytes. Zeros stand in for the end of a shorter record, and
    // copying avoids reading 16-bit values from an unaligned address.
    int16_t v[22] = {};
    std::memcpy(v, record, std::min(bytes, sizeof v));
    std::string s = "Equiv(" + std::to_string(v[0]) + ", " + std::to_string(v[1]);
    // The record holds ten pairs after the two counts, whatever they claim.
    const int pairs = std::clamp(int(v[0]) + int(v[1]), 0, 10);
    // Counts of 2 and 1 print three pairs, v[2] to v[7]; the limit of ten ends at v[21], the last
    // value.
    for (int j = 0; j < pairs; ++j)
        s += ", {" + std::to_string(v[2 + 2 * j]) + ", " + std::to_string(v[3 + 2 * j]) + "}";
    return s + ")";
}

void CEjsvcLog::open(const std::string& path)
{
    std::lock_guard<std::mutex> l(m_lock);
    // Set before the file is opened, so enabled() tells that the log was asked for, not that it
    // can be written.
    m_enabled = true;
    // A log that cannot be opened leaves the server working and writing nowhere.
    m_fd = ::open(platform::toOsPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

void CEjsvcLog::close()
{
    std::lock_guard<std::mutex> l(m_lock);
    // Closing twice is harmless, as the descriptor is -1 after the first time; the destructor
    // relies on this after an explicit close.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_enabled = false;
}

bool CEjsvcLog::enabled() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_enabled;
}

void CEjsvcLog::line(const std::string& text)
{
    std::lock_guard<std::mutex> l(m_lock);
    // Tests the descriptor rather than m_enabled, which is also true after a failed open.
    if (m_fd < 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%02d/%02d/%02d %02d:%02d:%02d [%04x]: ", t.tm_year + 1900 - 2000,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, unsigned(getpid()));
    std::string whole = prefix + text;
    if (whole.empty() || whole.back() != '\n')
        whole += '\n';
    // One write of the whole line to a file opened for appending: the kernel puts
    // it at the end in one piece, whoever else appends.
    size_t done = 0;
    // After a short write the loop goes on with the rest; an error or a zero count drops what is
    // left of the line, and the caller is not told.
    while (done < whole.size()) {
        const ssize_t n = ::write(m_fd, whole.data() + done, whole.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
}
