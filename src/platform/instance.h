// Single instance: the first process of a user owns a lock file and a name on
// the session bus and receives the files and DDE-style commands of later starts;
// and the end of the process by SIGTERM or SIGINT, turned into a call on the
// event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first of `name` for this user on this
    // session bus: it then holds the lock until destroyed and serves the bus
    // name. False when another process holds it.
    bool claim(const std::string& name);
    // After a claim on a bus: runs once on the user-interface thread, within a
    // second, when that session bus has gone away.
    void onBusGone(std::function<void()> handler);
    bool owner() const;

    // Handlers run on the user-interface thread for calls from processes of the
    // same user. Files are CP932 absolute paths; the command handler's result
    // goes back to the caller.
    void onFiles(std::function<void(const std::vector<std::string>&)> handler);
    void onCommand(std::function<bool(const std::string&)> handler);

    // From a later start: hands the files (made absolute here, as the first
    // process has another working folder) to the first process. False when
    // nobody serves `name` or the call failed.
    static bool handOver(const std::string& name, const std::vector<std::string>& files, int timeoutMs = 5000);
    static bool sendCommand(const std::string& name, const std::string& command, bool* result,
                            int timeoutMs = 5000);
    // The session-bus name that the first process of `name` owns.
    static std::string busName(const std::string& name);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// On SIGTERM or SIGINT `handler` runs from the event loop (the signal handler
// only writes to a pipe). A second call replaces the handler.
void onTerminateSignal(std::function<void(int signal)> handler);

}  // namespace platform
