// The text I/O object's set-up and the document's origin: import mode,
// original extension, catalog and the temporary file of the tagged import.
#include "dataNIo.h"

#include "dataNBase.h"
#include "sgmlTagTable.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>

namespace {

bool endsWithSeparator(const char* folder)
{
    const size_t n = std::strlen(folder);
    return n && (folder[n - 1] == '\\' || folder[n - 1] == '/');
}

}  // namespace

CdataNIo::CdataNIo() = default;

CdataNIo::~CdataNIo()
{
    // Deleting a file that was never created merely fails, so having a name is enough as the test.
    if (m_szTempFile[0])
        DeleteFileA(m_szTempFile);
}

// Number 7 of an EJ model gives #ej00007.tmp. Objects that share a temporary folder and direction
// need different numbers, since they would otherwise use one file and the first destroyed would
// delete it. Without a system folder the name is relative and no table paths are set.
int CdataNIo::Init(CdataNBase* model, const char* systemFolder, const char* tempFolder, int number)
{
    if (!model)
        return -1;
    m_pModel = model;
    m_nNumber = number;
    const bool ej = model->IsEJ();
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d.tmp", ej ? "#ej" : "#je", number);
    if (!systemFolder) {
        std::snprintf(m_szTempFile, sizeof m_szTempFile, "%s", name);
        m_szTempFolder[0] = '\0';
        return 0;
    }
    if (ej) {
        const char* format = endsWithSeparator(systemFolder) ? "%sej\\data\\%s" : "%s\\ej\\data\\%s";
        std::snprintf(m_szNonEndAbbrev, sizeof m_szNonEndAbbrev, format, systemFolder, "non_end_abbrev.tbl");
        std::snprintf(m_szGenAbbrev, sizeof m_szGenAbbrev, format, systemFolder, "gen_abbrev.tbl");
    }
    const char* folder = tempFolder ? tempFolder : "";
    const bool sep = endsWithSeparator(folder);
    std::snprintf(m_szTempFile, sizeof m_szTempFile, sep ? "%s%s" : "%s\\%s", folder, name);
    std::snprintf(m_szTempFolder, sizeof m_szTempFolder, sep ? "%s" : "%s\\", folder);
    return 0;
}

// Clears only what describes the document; the model, folders, temporary file name and tag tables
// stay. Code page 0 makes WritesCrlf answer true again.
int CdataNIo::Reset()
{
    m_wImportMode = DATAN_IMPORT_PLAIN;
    m_szOriginalExt[0] = '\0';
    m_szCatalogPath[0] = '\0';
    SetSourceForm(0, false, false);
    return 0;
}

void CdataNIo::SetOriginalExt(const char* text)
{
    std::snprintf(m_szOriginalExt, sizeof m_szOriginalExt, "%.16s", text ? text : "");
}

int CdataNIo::ReadCatalog(const char* path)
{
    if (!path || std::strlen(path) >= sizeof m_szCatalogPath)
        return -1;
    char translate[DATAN_IO_PATH_MAX], ignore[DATAN_IO_PATH_MAX];
    // The path is recorded whatever the result is. One too long for the buffer is turned away
    // earlier, and the catalog recorded before stays.
    const int result = ReadCatalog(path, translate, ignore, nullptr);
    std::snprintf(m_szCatalogPath, sizeof m_szCatalogPath, "%s", path);
    return result;
}
