// A private session bus per test process, so that parallel tests never share an
// engine server, and a small EDICT fixture for the server's engine.
#pragma once

#include "edictIndex.h"
#include "platform/codepage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

class PrivateBus {
public:
    PrivateBus()
    {
        FILE* p = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char addr[512] = {}, pid[32] = {};
        if (p && std::fgets(addr, sizeof addr, p) && std::fgets(pid, sizeof pid, p)) {
            std::string a = addr;
            while (!a.empty() && (a.back() == '\n' || a.back() == '\r'))
                a.pop_back();
            setenv("DBUS_SESSION_BUS_ADDRESS", a.c_str(), 1);
            m_pid = std::atoi(pid);
        }
        if (p)
            pclose(p);
    }
    ~PrivateBus()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }
    bool ok() const { return m_pid > 0; }

private:
    int m_pid = 0;
};

inline void writeEdictFixture(const std::string& path)
{
    const char* lines =
        "　？？？ /EDICT fixture/\n"
        "ペン /(n) pen/(P)/\n"
        "筆 [ふで] /(n) writing brush/pen/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "犬 [いぬ] /(n) dog/(P)/\n"
        "食べる [たべる] /(v1,vt) to eat/(P)/\n"
        "本 [ほん] /(n) book/volume/(P)/\n";
    std::ofstream(path, std::ios::binary) << ejeg::cp932ToEuc(platform::utf8ToCp932(lines));
}

// Runs the event loop until done() or the time runs out.
inline bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
