// A private session bus per test process, so that parallel tests never share an
// engine server, and a small EDICT fixture for the server's engine.
#pragma once

#include "edictIndex.h"
#include "platform/codepage.h"
#include "privateBus.h"
#include "testPump.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

inline void writeEdictFixture(const std::string& path)
{
    const char* lines =
        "　？？？ /EDICT fixture/\n"
        "ペン /(n) pen/(P)/\n"
        "筆 [ふで] /(n) writing brush/pen/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "犬 [いぬ] /(n) dog/(P)/\n"
        "食べる [たべる] /(v1,vt) to eat/(P)/\n"
        "本 [ほん] /(n) book/volume/(P)/\n"
        "赤い [あかい] /(adj-i) red/(P)/\n"
        "走る [はしる] /(v5r,vi) to run/(P)/\n"
        "ケース /(n) case/(P)/\n"
        "コンピューター /(n) computer/(P)/\n"
        "国際連合 [こくさいれんごう] /(n) United Nations/UN/(P)/\n";
    std::ofstream(path, std::ios::binary) << ejeg::cp932ToEuc(platform::utf8ToCp932(lines));
}
