// Assignment of translations to defined words: the element and
// semantic-feature tables of each direction, their lookups, and the two
// assignors (from the tables, from the user's file).
#pragma once

#include "defwordData.h"

#include <algorithm>
#include <vector>

class CdataAppParam;

struct DdefwordAssignElementData {
    CString m_strHeadword, m_strTranslation, m_strCode;
};

struct DdefwordAssignMeaningData {
    CString m_strCode, m_strClasses, m_strName;
};

// Where the table files are looked for: the system folders of the two
// directions (each ending in a separator). Set once by the application.
void DefwordSetSystemFolders(const char* ej, const char* je);
CString DefwordSystemFile(int direction, const char* name);

// Splits a table line into its three columns; FALSE when the line is not one.
BOOL DefwordSplitTableLine(const CString& line, CString* c1, CString* c2, CString* c3);

CString DefwordMeaningCodeToName(const CString& code, int direction);
CString DefwordMeaningNameToCode(const CString& name, int direction);
CString DefwordMeaningCodeToSpec(const CString& code, int direction);

class CdefwordAssignor {
public:
    CdefwordAssignor(const CdataDefinedWordList& list, int direction) : m_direction(direction) { m_list.Copy(list); }
    static int IsAvailable();
    static const std::vector<DdefwordAssignElementData>& GetElementTable(int direction);
    static const std::vector<DdefwordAssignMeaningData>& GetMeaningTable(int direction);
    // 0 done, 1 stopped by the user.
    int Run();
    const CdataDefinedWordList& GetList() const { return m_list; }

private:
    int threadProc(class CdefwordProgressDlg* dlg);
    CdataDefinedWordList m_list;
    int m_direction;
};

class CdefwordAssignorWithFile {
public:
    CdefwordAssignorWithFile(const CdataDefinedWordList& list, const char* path, int format, int direction)
        : m_strPath(path ? path : ""), m_nFormat(format), m_direction(direction)
    {
        m_list.Copy(list);
    }
    // 0 done, 1 stopped, another value on error (the file cannot be read).
    int Run();
    const CdataDefinedWordList& GetList() const { return m_list; }
    const std::vector<int>& GetAssignedIndexes() const { return m_assigned; }
    // Numbers (from 1) of the file's lines that named no headword and translation.
    using Broken = std::vector<int>;
    const Broken& GetBrokenLines() const;
    // The second pass alone, on lines already read; for the dialog-less callers.
    int assignLines(const std::vector<CString>& lines, class CdefwordAssignProgressDlg* dlg);

private:
    int countLines(class CdefwordAssignProgressDlg* dlg);

    CString m_strPath;
    int m_nFormat;
    long long m_nLineCount = 0;
    std::vector<CString> m_lines;
    CdataDefinedWordList m_list;
    std::vector<int> m_assigned;
    Broken m_broken;
    int m_direction;
};
