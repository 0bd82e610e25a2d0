// The translation styles of both directions: each a settings file named after
// the style in the user's style folder of its direction.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <list>
#include <memory>

class CdataAppParam;

enum { STYLEKIND_NONE = 1, STYLEKIND_SYSTEM = 2, STYLEKIND_USER = 4 };

class CdataStyleInfo {
public:
    CString GetName() const { return m_strName; }
    CString GetFileName() const;
    BOOL SetFromFileName(const char* fileName, int* kind);

    CString m_strName;
    int m_nKind = STYLEKIND_NONE;
    int m_nDirection = 0;
};

class CdataStyleInfoList {
public:
    using Position = std::list<std::unique_ptr<CdataStyleInfo>>::iterator;

    void SetAppParam(CdataAppParam* appParam) { m_pAppParam = appParam; }
    // At most 128 characters, and a plain file title: a name that holds a
    // path separator, "..", or a character no file name may hold would lead
    // out of the style folder (names come from pair files too).
    static BOOL IsValidName(const char* name);
    int CountByKind(int kind) const;
    Position Add(const char* name, int direction, int kind);
    void AddFromFileName(const char* fileName, int direction, int kind);
    void Remove(const char* name, int direction);
    BOOL Exists(const char* fileName, int direction) const;
    BOOL Find(const char* name, int direction, int kindMask) const;
    CString GetKindLabel(const char* name, int direction) const;
    CString GetStylePath(const char* name, int direction, int kindMask) const;
    CString GetSystemStylePath(const char* name, int direction) const;
    CString MakeUniqueName(const char* base, int direction, BOOL numberFirst, const char* format) const;
    BOOL StyleFileExists(const char* name, int direction) const;
    // The old file is copied to the new name before anything is removed, so
    // a failure leaves the old style whole; a failure is shown and gives FALSE.
    BOOL RenameStyle(const char* oldName, const char* newName, int direction);
    // Start-up: system styles copied into the user folder, then the user's
    // own, then the no-style entry, for both directions.
    void Fill();
    void DeleteAll() { m_list.clear(); }
    int GetCount() const { return int(m_list.size()); }
    const std::list<std::unique_ptr<CdataStyleInfo>>& Items() const { return m_list; }

private:
    CdataAppParam* m_pAppParam = nullptr;
    std::list<std::unique_ptr<CdataStyleInfo>> m_list;
};

