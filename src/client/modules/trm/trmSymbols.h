// Where the translation-memory wrapper finds its library's entry points: the
// run-time loader in the program, a table of plain functions in tests.
#pragma once

#include "platform/cstring.h"

#include <map>
#include <string>

class CtrmSymbolTable {
public:
    virtual ~CtrmSymbolTable() = default;
    virtual bool Open(const CString& path) = 0;
    // Null when the library has no entry of that name.
    virtual void* Resolve(const char* name) = 0;
    virtual void Close() = 0;
};

// dlopen and dlsym. A Windows library path ("x\rira400.dll") names the
// shared object beside it ("x/librira400.so"); any other path is used as is.
class CtrmDlSymbolTable : public CtrmSymbolTable {
public:
    ~CtrmDlSymbolTable() override { Close(); }
    bool Open(const CString& path) override;
    void* Resolve(const char* name) override;
    void Close() override;
    static std::string SharedObjectPath(const CString& path);

private:
    void* m_handle = nullptr;
};

// A fixed table of names and functions, for tests of the wrapper.
class CtrmMapSymbolTable : public CtrmSymbolTable {
public:
    explicit CtrmMapSymbolTable(std::map<std::string, void*> entries, bool loadable = true)
        : m_entries(std::move(entries)), m_bLoadable(loadable)
    {
    }
    bool Open(const CString&) override { return m_bLoadable; }
    void* Resolve(const char* name) override
    {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : it->second;
    }
    void Close() override {}

private:
    std::map<std::string, void*> m_entries;
    bool m_bLoadable;
};
