// The recent-file list, kept in the application's profile.
#include "platform/recentfiles.h"

#include "platform/app.h"

#include <algorithm>

// Holds a fixed number of path slots in memory, newest first, and touches the application's
// profile only in ReadList and WriteList. The slot count never changes: Add and Remove shift names
// between slots, and empty text marks a free one.
CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_strSection(lpszSection ? lpszSection : ""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : ""), m_nSize(std::max(nSize, 0)),
      m_arrNames(static_cast<size_t>(m_nSize))
{
}

void CRecentFileList::Add(LPCSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    const CString path(lpszPathName);
    // A new path takes over the last slot's place, so the oldest name drops out. A path found at i
    // shifts just the names above it: with A, B, C, adding C gives at = 2 and the list C, A, B.
    int at = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i)
        if (m_arrNames[i] == path) {
            at = i;
            break;
        }
    for (int i = at; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    // The shift leaves the last name in two slots, so the final one is emptied.
    m_arrNames[m_nSize - 1] = CString();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.c_str(), i + 1);
        m_arrNames[i] = app->GetProfileString(m_strSection.c_str(), entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.c_str(), i + 1);
        // Unused slots are removed, so a shorter list does not keep old names.
        if (m_arrNames[i].IsEmpty())
            app->WriteProfileString(m_strSection.c_str(), entry, nullptr);
        else
            app->WriteProfileString(m_strSection.c_str(), entry, m_arrNames[i]);
    }
}
