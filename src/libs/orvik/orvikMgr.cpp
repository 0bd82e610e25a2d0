/*
 * Runs a text file through a chain of sed scripts, one nsed call for each script. Init has to
 * succeed first: it reads the list file, sorts its scripts into m_pre and m_post and sets m_ready,
 * without which run refuses to work. PreProcess and PostProcess differ in the list and time limit
 * they hand to run. A failure returns false and leaves its reason in m_error.
 */
#include "orvikMgr.h"

#include "nsed.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <cstdio>
#include <sstream>
#include <sys/stat.h>

namespace Maravel {

namespace {

bool isFile(const std::string& path)
{
    struct stat st{};
    return stat(platform::toOsPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// "ej" becomes "ej\data\", and a null or empty folder gives the relative "data\". Paths keep this
// form until toOsPath converts them.
OrvikManager::OrvikManager(const char* dataFolder) : m_folder(dataFolder ? dataFolder : "")
{
    if (!m_folder.empty() && m_folder.back() != '\\' && m_folder.back() != '/')
        m_folder += '\\';
    m_folder += "data\\";
}

OrvikManager::~OrvikManager() = default;

bool OrvikManager::Init(const char* options)
{
    // Stays false until the whole list has passed, so a list refused halfway cannot be run with
    // the steps gathered so far.
    m_ready = false;
    m_pre.clear();
    m_post.clear();
    const std::string name = options && *options ? options : "orvik_filter.lst";
    // Steps name files of the list's own folder only.
    auto plainName = [](const std::string& n) { return n.find_first_of("\\/") == std::string::npos && n != ".."; };
    if (!plainName(name)) {
        m_error = J("フィルタ一覧の名前が正しくありません: ") + name;
        return false;
    }
    std::string bytes;
    if (!platform::readAll(platform::toOsPath(m_folder + name), bytes)) {
        m_error = J("フィルタ一覧を読めません: ") + platform::userPath(m_folder + name);
        return false;
    }
    std::istringstream lines(bytes);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::string kind, script, extra;
        // A third word lands in extra and refuses the line, so a script name cannot contain
        // spaces.
        fields >> kind >> script >> extra;
        if (kind.empty() || kind[0] == '#')
            continue;
        if ((kind != "pre" && kind != "post") || script.empty() || !extra.empty() || !plainName(script) ||
            !isFile(m_folder + script)) {
            m_error = J("フィルタ一覧の ") + std::to_string(number) + J(" 行目が正しくありません: ") + line;
            return false;
        }
        (kind == "pre" ? m_pre : m_post).push_back(m_folder + script);
    }
    m_error.clear();
    m_ready = true;
    return true;
}

bool OrvikManager::PreProcess(const char* source, const char* destination)
{
    // With 0 seconds nsed applies its own limit of 60.
    return run(m_pre, source, destination, 0);
}

bool OrvikManager::PostProcess(const char* source, const char* destination, int seconds)
{
    return run(m_post, source, destination, seconds);
}

bool OrvikManager::run(const std::vector<std::string>& steps, const char* source, const char* destination,
                       int seconds)
{
    if (!m_ready) {
        m_error = J("フィルタが初期化されていません");
        return false;
    }
    if (!source || !destination || !isFile(source)) {
        m_error = J("入力ファイルがありません: ") + platform::userPath(source ? source : "");
        return false;
    }
    if (steps.empty()) {
        // Nothing to filter: the destination is the source as it is.
        std::string bytes;
        if (!platform::readAll(platform::toOsPath(source), bytes) ||
            !platform::replaceFile(platform::toOsPath(destination), bytes)) {
            m_error = J("出力ファイルを書けません: ") + platform::userPath(destination);
            return false;
        }
        return true;
    }
    // Each step but the last writes a file of its own beside the destination.
    const std::string between[2] = {std::string(destination) + ".~f1", std::string(destination) + ".~f2"};
    std::string from = source;
    bool done = true;
    for (size_t i = 0; i < steps.size() && done; ++i) {
        // The two files alternate because nsed refuses an output that is also its input. Three
        // steps go source to .~f1, .~f1 to .~f2, .~f2 to destination, so the destination is not
        // touched before the last step.
        const std::string to = i + 1 == steps.size() ? std::string(destination) : between[i % 2];
        if (nsed(steps[i].c_str(), from.c_str(), to.c_str(), 0, seconds) != 0) {
            m_error = nsederrmsg();
            done = false;
        }
        from = to;
    }
    // Runs after a failure as well; a file that was not made is simply not there to remove.
    for (const std::string& b : between)
        std::remove(platform::toOsPath(b).c_str());
    return done;
}

}  // namespace Maravel
