// The web-search page command: the search engine's site, the support page or
// a keyword search.
#include "cmdFactory.h"

#include "cmdHost.h"
#include "dataAppParam.h"

#include <string>

// Picks one page from the caller's text: null or empty opens the engine's own address, the support
// page's address is opened unchanged, and anything else travels as a keyword to the engine's
// search address, if it has one.
void CcmdFile::execWebSearchPage(const char* pszText)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    if (!app)
        return;
    const std::string text = pszText ? pszText : "";
    const int engine = app->m_webSearch.m_nEngineIndex;
    if (text.empty()) {
        host->OpenWebPage(app->GetSearchEngineItem(1, engine).GetString(), nullptr, 65001);
    } else if (text == app->GetSupportPage().GetString()) {
        host->OpenWebPage(text.c_str(), nullptr, 65001);
    } else {
        const auto& encodes = app->m_webSearch.m_engineKeywordEncode;
        const int encode = engine >= 0 && static_cast<size_t>(engine) < encodes.size() ? encodes[size_t(engine)] : 0;
        // Encode 1 selects Shift-JIS, 2 EUC-JP and 3 ISO-2022-JP; other values, including the 0
        // used when the engine index lies outside the list, select UTF-8.
        const int codePage = encode == 1 ? 932 : encode == 2 ? 51932 : encode == 3 ? 50220 : 65001;
        const CString address = app->GetSearchEngineItem(2, engine);
        if (!address.IsEmpty())
            host->OpenWebPage(address.GetString(), text.c_str(), codePage);
    }
}
