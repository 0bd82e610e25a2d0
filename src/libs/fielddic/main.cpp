// Makes the field dictionaries and their selection index into the staged
// engine folder at build time: qlnFieldDic EDICT COMPDIC FOLDER.
#include "fieldDicts.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qlnFieldDic EDICT COMPDIC FOLDER\n");
        return 2;
    }
    const fielddic::BuildResult r = fielddic::build(argv[1], argv[2], argv[3]);
    if (!r.error.empty()) {
        std::fprintf(stderr, "qlnFieldDic: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("qlnFieldDic: %d field dictionaries, %zu entries\n", r.dictionaries, r.entries);
    return 0;
}
