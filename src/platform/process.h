// Child processes: started from an argument list (no shell), waited for and
// ended, as the frames start script processes.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace platform {

// The process id, or 0 when the program could not be started (errno kept).
long startProcess(const std::vector<std::string>& argv);
// The same with "NAME=value" entries set in the child's environment on top
// of this process's own.
long startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
// Whether the process has ended, without waiting; its exit code then (1 for a
// killed process). A process already waited for counts as ended with -1.
bool processEnded(long pid, int* exitCode);
// Blocks until the process ends; its exit code (1 for a killed process, -1 on failure).
int waitProcess(long pid);
// Ends the process with SIGTERM.
BOOL terminateProcess(long pid);
// Ends the process with SIGKILL, which it cannot ignore.
BOOL killProcess(long pid);

}  // namespace platform

namespace platform {

// A filter program run to its end: its standard output goes to a file and
// its error output comes back as text. The exit code, 1 for a killed process
// and -1 when it could not be started or the output file not made; a run
// past the time limit is killed and gives -2.
struct ProcessRun {
    int exitCode = -1;
    std::string errorOutput;
};
ProcessRun runToFile(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const std::string& outputOsPath, int secondsLimit);

}  // namespace platform
