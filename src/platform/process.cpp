// Child processes on fork and exec: the arguments go to the program as they
// are, so no path or switch is ever read by a shell.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

long startProcess(const std::vector<std::string>& argv) { return startProcess(argv, {}); }

long startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    if (argv.empty())
        return 0;
    // The child's environment is built before the fork: after it only
    // async-signal-safe calls may run.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : environment)
            replaced = replaced || extra.compare(0, name.size(), name) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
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
        execve(args[0], args.data(), envp.data());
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

bool processEnded(long pid, int* exitCode)
{
    int status = 0;
    pid_t r;
    while ((r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0)
        return false;
    if (exitCode)
        *exitCode = r < 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    return true;
}

BOOL terminateProcess(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGTERM) == 0; }

BOOL killProcess(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGKILL) == 0; }

}  // namespace platform
