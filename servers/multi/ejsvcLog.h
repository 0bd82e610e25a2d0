// qlnej2M's settings file ("<exe>.ini", section [Debug]), its server id and its
// trace log with the printers of phrase arrays and equivalent lists.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The same server is built over either engine: qlnej2M over the EJ one,
// qlnje2M (QUILLON_SERVER_JE) over the JE one, each with its own class.
#ifdef QUILLON_SERVER_JE
#define EJSVC_PROGID "TrnSrvJE.DocumentM.qln2"
#define EJSVC_VERSIONLESS_PROGID "TrnSrvJE.DocumentM.qln"
#define EJSVC_CLSID "{E9DF83C6-2860-42E5-9916-9D41DC73BC9E}"
#else
#define EJSVC_PROGID "TrnSrvEJ.DocumentM.qln2"
#define EJSVC_VERSIONLESS_PROGID "TrnSrvEJ.DocumentM.qln"
#define EJSVC_CLSID "{E9DF83C4-2860-42E5-9916-9D41DC73BC9E}"
#endif

// The settings file of an executable: its path with the file name's extension
// replaced by ".ini", or ".ini" added when the name has none (a folder's "." is
// not an extension).
std::string settingsPathOf(const std::string& exe);
// [Debug] key of the settings file; empty when missing.
std::string readDebugSetting(const std::string& iniPath, const char* key);
// The pieces of a [Debug] property value: TAB-separated "key=value" pairs split at
// their first "="; pieces without "=" are skipped.
std::vector<std::pair<std::string, std::string>> splitProperties(const std::string& value);
// The executable's path, a TAB, the ProgID, a TAB, the CLSID without braces, a
// TAB and the process id as "[%04x]".
std::string serverId(const std::string& exe, long pid);

// The printers of the log: "Phrase(n, {a, b, c}, ...)" from a phrase array (16-bit
// values, count first; at most the values given), and "Equiv(a, b, {x, y}, ...)"
// from a 44-byte equivalent record. A null array prints "NULL".
std::string printPhrase(const int16_t* values, size_t count);
std::string printEquiv(const char* record, size_t bytes);

// The trace log: every line is one write to a file opened for appending, so lines
// of several threads or processes never interleave; off until opened.
class CEjsvcLog {
public:
    ~CEjsvcLog() { close(); }
    void open(const std::string& path);
    void close();
    bool enabled() const;
    // The prefix (local time and process id), text and the end of the line; a
    // text's own final "\n" is that end.
    void line(const std::string& text);

private:
    mutable std::mutex m_lock;
    int m_fd = -1;
    bool m_enabled = false;
};
