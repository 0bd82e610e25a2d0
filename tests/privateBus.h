// A private session bus for one test process, so that tests running at once
// never meet on one bus (bus names, servers, class factories).
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The one bus of this test process, started at first use.
    static PrivateBus& process()
    {
        static PrivateBus bus;
        return bus;
    }

private:
    pid_t m_pid = 0;
};
