// The run-time loader of the translation-memory library.
#include "trmSymbols.h"

#include "platform/files.h"

#include <dlfcn.h>

// Loads a shared object and looks up its entry points, with Open before Resolve and Close at the
// end.
std::string CtrmDlSymbolTable::SharedObjectPath(const CString& path)
{
    std::string os = platform::toOsPath(path.GetString());
    if (os.size() > 4 && os.compare(os.size() - 4, 4, ".dll") == 0) {
        size_t slash = os.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : os.substr(0, slash + 1);
        // For "x/rira400.dll" the folder is "x/" and the stem has 13 - 4 - 2 = 7 characters,
        // "rira400".
        std::string stem = os.substr(folder.size(), os.size() - 4 - folder.size());
        return folder + "lib" + stem + ".so";
    }
    return os;
}

bool CtrmDlSymbolTable::Open(const CString& path)
{
    Close();
    // RTLD_NOW makes missing function symbols fail here, not at a later call.
    m_handle = dlopen(SharedObjectPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* CtrmDlSymbolTable::Resolve(const char* name)
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void CtrmDlSymbolTable::Close()
{
    if (m_handle)
        dlclose(m_handle);
    // Lets Close run twice, as the destructor may.
    m_handle = nullptr;
}
