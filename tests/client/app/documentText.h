// A window's document made of the lines of a text file, as the user's text
// import makes it: for workbench tests that start from a few sentences.
#pragma once

#include "dataNBase.h"
#include "dataNIo.h"

#include <fstream>
#include <string>

// Writes the bytes to the file at osPath, replaces the model's sentences with
// the file's lines and gives the import's sentence count (negative when the
// import refused the file).
inline int importLines(CdataNBase* model, const std::string& osPath, const std::string& bytes)
{
    std::ofstream(osPath, std::ios::binary) << bytes;
    model->DeleteSentence(1, 1);
    return model->GetIo()->ImportText(0, osPath.c_str(), 0, 0, 1);
}
