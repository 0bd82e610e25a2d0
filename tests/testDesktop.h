// A desktop of the test's own below a temporary root: XDG folders where only
// the test's desktop entries answer (the MIME database is the system's), and
// a recording script that stands for the desktop's opener and editor.
#pragma once

#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A file at a POSIX UTF-8 path.
inline void writeOs(const std::string& osPath, const std::string& bytes)
{
    std::ofstream(osPath, std::ios::binary) << bytes;
}

class TestDesktop {
public:
    void setUpDesktop(const std::string& rootPath)
    {
        root = rootPath;
        for (const char* d : {"/data", "/data/applications", "/config", "/system"})
            mkdir((root + d).c_str(), 0755);
        symlink("/usr/share/mime", (root + "/system/mime").c_str());
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/system").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root + "/noconfig").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        log = root + "/args.log";
        recorder = root + "/record.sh";
        writeOs(recorder, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + log +
                              ".tmp'\nmv '" + log + ".tmp' '" + log + "'\n");
        chmod(recorder.c_str(), 0755);
        setenv("QUILLON_OPEN_PROGRAM", recorder.c_str(), 1);
        unsetenv("QUILLON_EDITOR_PROGRAM");
    }

    static void tearDownDesktop()
    {
        unsetenv("QUILLON_OPEN_PROGRAM");
        unsetenv("QUILLON_EDITOR_PROGRAM");
    }

    // A program of the desktop for the MIME types, as a desktop entry and the
    // user's default.
    void associate(std::initializer_list<const char*> mimeTypes)
    {
        writeOs(root + "/data/applications/viewer.desktop",
                "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n");
        std::string list = "[Default Applications]\n";
        for (const char* t : mimeTypes)
            list += std::string(t) + "=viewer.desktop;\n";
        writeOs(root + "/config/mimeapps.list", list);
    }

    // The recorder's arguments; empty when it did not run within waitMs.
    std::vector<std::string> recorded(int waitMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!QFileInfo::exists(QString::fromStdString(log)) && std::chrono::steady_clock::now() < until)
            QThread::msleep(10);
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.empty())
            return {};
        EXPECT_EQ(lines[0], std::to_string(lines.size() - 1));
        return std::vector<std::string>(lines.begin() + 1, lines.end());
    }

    std::string root;
    std::string log;
    std::string recorder;
};
