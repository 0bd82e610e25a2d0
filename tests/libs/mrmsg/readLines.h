// The lines of a log file the library wrote; none when it does not exist.
#pragma once

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
