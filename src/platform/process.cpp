// Child processes on fork and exec: the arguments go to the program as they
// are, so no path or switch is ever read by a shell.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

long startProcess(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return 0;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A pipe closed on exec tells the parent whether the exec succeeded.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        execv(args[0], args.data());
        const int err = errno;
        (void)!write(fds[1], &err, sizeof err);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return 0;
    }
    int err = 0;
    const ssize_t n = read(fds[0], &err, sizeof err);
    close(fds[0]);
    if (n == sizeof err) {
        waitpid(pid, nullptr, 0);
        errno = err;
        return 0;
    }
    return pid;
}

int waitProcess(long pid)
{
    int status = 0;
    while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

BOOL terminateProcess(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGTERM) == 0; }

}  // namespace platform
