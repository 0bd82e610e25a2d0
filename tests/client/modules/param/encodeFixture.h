// Temporary folder and byte-file helpers of the encoding and file-kind tests.
#pragma once

#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

class EncodeFiles : public ::testing::Test {
protected:
    // Path inside the program (CP932, backslashes, folder ends in one).
    std::string dir() const
    {
        std::string d = m_tmp.path().toStdString() + "/";
        for (char& c : d)
            if (c == '/')
                c = '\\';
        return d;
    }
    static std::string os(const std::string& path) { return platform::toOsPath(path); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string path = dir() + name;
        std::ofstream(os(path), std::ios::binary) << bytes;
        return path;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(os(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool exists(const std::string& path) { return std::ifstream(os(path)).good(); }

    QTemporaryDir m_tmp;
};

// CP932 bytes of a UTF-8 literal.
