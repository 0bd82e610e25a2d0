// PDF to Shift-JIS text: each page's text in reading order, pages separated by
// a blank line, CRLF line ends. Word and RTF documents are not converted.
#include "docBridgeSupport.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

thread_local std::string g_lastError;  // what DBSP_GetConvertTextError hands out

int fail(int code, const char* utf8Text)
{
    g_lastError = platform::utf8ToCp932(utf8Text);  // message written in UTF-8 here
    return code;
}

bool isPdf(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    char head[5] = {};
    size_t n = std::fread(head, 1, sizeof head, fp);
    std::fclose(fp);
    return n == sizeof head && std::string(head, 5) == "%PDF-";
}

// Page text as the workbench's text import wants it: CRLF line ends and no
// control characters but tab (a form feed would make the file look binary).
std::string pageText(const poppler::page& page)
{
    poppler::byte_array bytes = page.text().to_utf8();
    std::string utf8(bytes.begin(), bytes.end());
    std::string clean;
    clean.reserve(utf8.size() + utf8.size() / 16);
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                continue;
            clean += "\r\n";
        } else if (c == '\n') {
            clean += "\r\n";
        } else if (c < 0x20 && c != '\t') {
            clean += ' ';
        } else if (c == 0x7F) {
            continue;
        } else {
            clean += static_cast<char>(c);
        }
    }
    return platform::utf8ToCp932(clean);
}

}  // namespace

extern "C" int DBSP_ConvertText(const char* source, const char* target)
{
    g_lastError.clear();
    std::string src = platform::toOsPath(source ? source : "");
    std::string dst = platform::toOsPath(target ? target : "");
    if (!isPdf(src))
        return fail(DBSP_ERR_UNSUPPORTED, "PDFファイルではないため変換できません。");
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(src));
    if (!doc)
        return fail(DBSP_ERR_OPEN, "PDFファイルを読み込めませんでした。");
    if (doc->is_locked())
        return fail(DBSP_ERR_LOCKED, "パスワードで保護されたPDFファイルは変換できません。");

    std::string text;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        std::string t = pageText(*page);
        if (!text.empty() && t.empty())
            continue;
        if (!text.empty()) {
            if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
                text += "\r\n";
            text += "\r\n";
        }
        text += t;
    }
    FILE* fp = std::fopen(dst.c_str(), "wb");
    if (!fp)
        return fail(DBSP_ERR_WRITE, "変換結果のファイルを作成できませんでした。");
    bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        std::remove(dst.c_str());
        return fail(DBSP_ERR_WRITE, "変換結果のファイルを書き込めませんでした。");
    }
    return 0;
}

extern "C" const char* DBSP_GetConvertTextError() { return g_lastError.c_str(); }
