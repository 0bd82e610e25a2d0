// A program a test starts in a process group of its own, ended with everything
// it started (the browser engine's helper processes, say). A helper left
// running would keep the test's output open, and the test runner would wait
// for it until its time-out.
#pragma once

#include <QProcess>

#include <csignal>
#include <unistd.h>

// Call before start().
inline void startInOwnGroup(QProcess& p)
{
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
}

// Kills the group of a program started by startInOwnGroup, then reaps it.
inline void killGroup(QProcess& p, int timeoutMs)
{
    const qint64 pid = p.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(timeoutMs);
    }
}
