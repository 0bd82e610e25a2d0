// Child processes on fork and exec: the arguments go to the program as they
// are, so no path or switch is ever read by a shell.
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

// The empty second list puts nothing over the environment, so the child gets a copy of this
// process's own.
long startProcess(const std::vector<std::string>& argv) { return startProcess(argv, {}); }

namespace {

// This process's environment with the given "NAME=value" entries put over
// it; built before a fork, since after it only async-signal-safe calls may run.
std::vector<std::string> childEnvironment(const std::vector<std::string>& environment)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        // The name keeps its "=", so an extra "PATH=/x" replaces "PATH=/usr/bin" but leaves
        // "PATHEXT=1" alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : environment)
            replaced = replaced || extra.compare(0, name.size(), name) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    return env;
}

// The result points into the strings' own storage, so the vector passed in must stay alive and
// unchanged until the exec. The closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> p;
    for (std::string& t : texts)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

long startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    if (argv.empty())
        return 0;
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> envp = pointers(env);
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
        // execve does no PATH search, so the first argument must be a path to the program.
        execve(args[0], args.data(), envp.data());
        // Saved before the write, which may change errno itself.
        const int err = errno;
        (void)!write(fds[1], &err, sizeof err);
        // Unlike exit, _exit runs no exit handlers and does not flush the stdio buffers copied
        // from the parent, whose text would otherwise come out twice.
        _exit(127);
    }
    // The parent's write end must be closed before the read, or the pipe would never reach its end
    // and the read would block for good.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return 0;
    }
    int err = 0;
    const ssize_t n = read(fds[0], &err, sizeof err);
    close(fds[0]);
    // A full int means the exec failed. When it succeeds, the kernel closes the child's write end
    // and the read gives 0 bytes.
    if (n == sizeof err) {
        // The failed child is reaped here because the caller gets no process id to wait for. errno
        // is set after that, since waitpid can change it.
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
    // Without WUNTRACED, waitpid reports only a child that has ended, so what is not a normal exit
    // is a death by signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool processEnded(long pid, int* exitCode)
{
    int status = 0;
    pid_t r;
    while ((r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, 0 means the child is still running.
    if (r == 0)
        return false;
    // The call that finds the process ended also reaps it, even when exitCode is null, so the
    // status can be had just once; a later call gets -1.
    if (exitCode)
        *exitCode = r < 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    return true;
}

// The check on pid matters because kill treats 0 as the caller's whole process group and -1 as
// every process it may signal. Success means the signal was sent; the process still has to be
// waited for.
BOOL terminateProcess(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGTERM) == 0; }

BOOL killProcess(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGKILL) == 0; }

ProcessRun runToFile(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const std::string& outputOsPath, int secondsLimit)
{
    ProcessRun run;
    if (argv.empty())
        return run;
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> envp = pointers(env);
    std::vector<std::string> argCopy = argv;
    std::vector<char*> args = pointers(argCopy);
    // The file is emptied before the program starts, so earlier contents are lost even when the
    // start fails.
    const int out = open(outputOsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return run;
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int err[2];
    if (in < 0 || pipe2(err, O_CLOEXEC) != 0) {
        close(out);
        if (in >= 0)
            close(in);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 stay open in the
        // program while the original descriptors close.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err[1], 2);
        execve(args[0], args.data(), envp.data());
        // Descriptor 2 is already the pipe, so a failed exec reaches the caller as this text in
        // errorOutput, with exit code 127.
        static const char failed[] = "the program could not be started\n";
        (void)!write(2, failed, sizeof failed - 1);
        _exit(127);
    }
    close(in);
    close(out);
    // As long as the parent held this end, the read loop below would never see the end of the
    // pipe.
    close(err[1]);
    if (pid < 0) {
        close(err[0]);
        return run;
    }
    // The error output is read as it comes, so a chatty program never blocks
    // on a full pipe; the limit is checked between reads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(secondsLimit);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        // The remaining time is cut to whole milliseconds, so less than one counts as none. A
        // secondsLimit of 0 times out on the first pass.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{err[0], POLLIN, 0};
        // One wait lasts at most a second: with 30000 ms left it polls for 1000, with 400 left for
        // 400. The cap also keeps the value within an int.
        const int r = poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The size is tested before appending, so the text can pass 65536 by less than one buffer.
        // Beyond that, output is still read but dropped, which keeps the program from stalling.
        if (run.errorOutput.size() < 65536)
            run.errorOutput.append(buffer, size_t(n));
    }
    close(err[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    // The child is waited for after a kill too, so that no zombie remains; its code, 1 for the
    // signal, then gives way to -2.
    const int code = waitProcess(pid);
    run.exitCode = timedOut ? -2 : code;
    return run;
}

}  // namespace platform
