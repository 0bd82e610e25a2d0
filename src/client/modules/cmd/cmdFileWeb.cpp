// The web-search page command: the search engine's site, the support page or
// a keyword search, opened in the desktop's browser.
#include "cmdFactory.h"

#include "cmdHost.h"
#include "dataAppParam.h"
#include "platform/codepage.h"
#include "platform/shell.h"

#include <iconv.h>

#include <string>

namespace {

// The keyword (CP932) in the code page the engine's address expects.
std::string keywordBytes(const std::string& keyword, int codePage)
{
    if (codePage == 932)
        return keyword;
    if (codePage == 65001)
        return platform::cp932ToUtf8(keyword);
    iconv_t cd = iconv_open(codePage == 51932 ? "EUC-JP" : "ISO-2022-JP", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return platform::cp932ToUtf8(keyword);
    std::string out(keyword.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(keyword.data());
    size_t inLeft = keyword.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    // The shift back to ASCII that ISO-2022-JP ends with.
    if (rc != static_cast<size_t>(-1))
        iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return platform::cp932ToUtf8(keyword);
    out.resize(out.size() - outLeft);
    return out;
}

// Every byte but the unreserved ones as %XX, so that the keyword cannot end
// the query or add parameters of its own.
std::string percentEncode(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

void CcmdFile::execWebSearchPage(const char* pszText)
{
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    if (!app)
        return;
    const std::string text = pszText ? pszText : "";
    const int engine = app->m_webSearch.m_nEngineIndex;
    std::string address;
    if (text.empty()) {
        address = app->GetSearchEngineItem(1, engine).GetString();
    } else if (text == app->GetSupportPage().GetString()) {
        address = text;
    } else {
        const auto& encodes = app->m_webSearch.m_engineKeywordEncode;
        const int encode = engine >= 0 && static_cast<size_t>(engine) < encodes.size() ? encodes[size_t(engine)] : 0;
        const int codePage = encode == 1 ? 932 : encode == 2 ? 51932 : encode == 3 ? 50220 : 65001;
        address = std::string(app->GetSearchEngineItem(2, engine).GetString()) + percentEncode(keywordBytes(text, codePage));
    }
    if (!address.empty())
        platform::openWebAddress(address);
}
