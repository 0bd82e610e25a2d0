// The engine-server table from the string resources, and the queries of the
// user interface on the engine of the active window's direction.
#include "veltoApp.h"

#include "platform/frame.h"
#include "platform/literal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Builds the table of engine servers from string resources and answers the user interface's
// questions about the engine of the active direction. The resource at a base id holds the number
// of entries, and the ids after it hold one entry each, split at newlines into direction, ProgID
// and path. Table rows point into text copies kept in a second list, so both lists are filled and
// cleared together. The usable and error queries ask the engine access object, and both answer
// TRUE when no document window or direction is active.
char* CveltoApp::keepEngineSetText(const std::string& text)
{
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    m_engineSetText.push_back(std::move(copy));
    return m_engineSetText.back().get();
}

BOOL CveltoApp::loadEngineSet()
{
    freeEngineSet();
    const UINT base = m_EngineAccess.IsMultiServer() ? IDS_ENGINE_MULTI : IDS_ENGINE_SINGLE;
    const char* countText = FindResourceString(base);
    if (!countText)
        return FALSE;
    const int count = std::max(0, std::atoi(countText));
    // Rows start with null texts, so when a later resource is missing and loading stops,
    // MissingServerText can skip the rows that were not filled.
    m_engineSets.assign(static_cast<size_t>(count), DengineSet{0, nullptr, nullptr});
    for (int i = 0; i < count; ++i) {
        const char* entry = FindResourceString(base + 1 + static_cast<UINT>(i));
        if (!entry)
            return FALSE;
        const std::string text(entry);
        const size_t first = text.find('\n');
        if (first == std::string::npos)
            return FALSE;
        const size_t second = text.find('\n', first + 1);
        if (second == std::string::npos)
            return FALSE;
        // The third newline is optional: with it the path ends there and the rest is ignored,
        // without it the path takes all remaining text.
        const size_t third = text.find('\n', second + 1);
        DengineSet& set = m_engineSets[static_cast<size_t>(i)];
        set.nDirection = std::atoi(text.substr(0, first).c_str());
        set.pszProgID = keepEngineSetText(text.substr(first + 1, second - first - 1));
        set.pszPath = keepEngineSetText(
            text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
    }
    return TRUE;
}

void CveltoApp::freeEngineSet()
{
    m_engineSets.clear();
    m_engineSetText.clear();
}

BOOL CveltoApp::IsMultiServer()
{
    return m_EngineAccess.IsMultiServer();
}

BOOL CveltoApp::IsEngineUsable()
{
    if (!m_pMainWnd || !GetActiveChildFrame())
        return TRUE;
    const int direction = GetActiveDirection();
    if (direction < 0)
        return TRUE;
    int count = 0;
    return m_EngineAccess.IsUse(direction, &count);
}

CString CveltoApp::MissingServerText(int direction)
{
    std::string names;
    for (const DengineSet& s : m_engineSets) {
        if (s.nDirection != direction || !s.pszPath || !s.pszProgID)
            continue;
        // The program's name without its folder and extension ("qlnje2A").
        std::string program = s.pszPath;
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
        // whole text. In "C:\bin\qlnje2A.exe" the last separator is at 6, leaving "qlnje2A.exe".
        program = program.substr(program.find_last_of("\\/") + 1);
        program = program.substr(0, program.rfind('.'));
        names += (names.empty() ? "" : ", ") + program + " (" + s.pszProgID + ")";
    }
    const char* which = direction == 1 ? "日英" : "英日";
    return CString((J(which) + J("翻訳エンジンサーバー ") + names + J(" がインストールされていないため、翻訳できません。")).c_str());
}

BOOL CveltoApp::IsEngineError()
{
    CMDIChildWnd* child = m_pMainWnd ? GetActiveChildFrame() : nullptr;
    if (!child)
        return TRUE;
    const int direction = GetActiveDirection();
    if (direction < 0)
        return TRUE;
    return m_EngineAccess.IsError(direction, child->GetSafeHwnd());
}
