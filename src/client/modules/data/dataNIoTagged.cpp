// The tagged import of the text I/O object: its catalog with the tag tables,
// the tagged-text import into the model and the tag phrases of its sentences.
#include "dataNIo.h"

#include "sgmlTagTable.h"
#include "spVector.h"

#include <cstring>
#include <string>

namespace {

// A catalog line whose path does not fit a path buffer names no file we
// could open; it is dropped rather than cut to a different path.
constexpr size_t kCatalogLineMax = 32766;

bool isAbsolute(const std::string& path)
{
    // "/" as well as "\": program paths use either separator.
    return !path.empty() && (path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':'));
}

// Drive and folder of a path, with its final separator.
std::string folderOf(const char* path)
{
    const std::string p(path);
    const size_t cut = p.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

bool canOpen(const char* path)
{
    FILE* f = SegOpenFile(path, "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Sets buffer to the line's path when the table is still unset and its file
// opens; a path too long for the buffer is discarded.
void takeTablePath(char* buffer, const std::string& folder, const std::string& rest)
{
    if (!buffer || buffer[0] || rest.empty())
        return;
    const std::string path = isAbsolute(rest) ? rest : folder + rest;
    if (path.size() >= size_t(DATAN_IO_PATH_MAX))
        return;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    if (!canOpen(buffer))
        buffer[0] = '\0';
}

bool readCatalogLine(FILE* f, std::string* line)
{
    line->clear();
    char chunk[4096];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, f)) {
        any = true;
        line->append(chunk);
        if (line->back() == '\n')
            break;
    }
    if (line->size() > kCatalogLineMax)
        line->resize(kCatalogLineMax);
    if (!line->empty() && line->back() == '\n')
        line->pop_back();
    return any;
}

}  // namespace

short CdataNIo::ReadCatalog(const char* path, char* translate, char* ignore, char* remove)
{
    if (!path || !translate || !ignore)
        return -1;
    translate[0] = ignore[0] = '\0';
    if (remove)
        remove[0] = '\0';
    if (!path[0])
        return -2000;
    FILE* f = SegOpenFile(path, "r");
    if (!f)
        return -2000;
    std::snprintf(m_szCatalogPath, sizeof m_szCatalogPath, "%s", path);
    const std::string name(path);
    const size_t slash = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext.compare(0, 4, ".cat") != 0) {
        std::fclose(f);
        return 0;
    }
    const std::string folder = folderOf(path);
    std::string line;
    while (readCatalogLine(f, &line)) {
        // Exactly one character follows the keyword; the rest is the path.
        auto rest = [&line](size_t keyword) { return line.size() > keyword + 1 ? line.substr(keyword + 1) : std::string(); };
        if (line.compare(0, 9, "TRANSLATE") == 0)
            takeTablePath(translate, folder, rest(9));
        else if (line.compare(0, 6, "IGNORE") == 0)
            takeTablePath(ignore, folder, rest(6));
        else if (line.compare(0, 6, "REMOVE") == 0)
            takeTablePath(remove, folder, rest(6));
    }
    m_pTagTables = std::make_unique<CSpTagTables>(translate[0] ? translate : nullptr, ignore[0] ? ignore : nullptr);
    std::fclose(f);
    return 1;
}
