// A private session bus per test process, so that parallel tests never share an
// engine server, and a small EDICT fixture for the server's engine.
#pragma once

#include "edictIndex.h"
#include "platform/codepage.h"
#include "testPump.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// The daemon dies with this process, even when a test crashes.
class PrivateBus {
public:
    PrivateBus()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fds[1], 1);
            close(fds[0]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string address;
        char c;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            address.push_back(c);
        close(fds[0]);
        if (pid > 0 && !address.empty()) {
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            m_pid = pid;
        }
    }
    ~PrivateBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool ok() const { return m_pid > 0; }

private:
    pid_t m_pid = 0;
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
