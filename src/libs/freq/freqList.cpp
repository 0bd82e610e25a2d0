/*
 * Counts the words of a CP932 text and writes them out by falling frequency. The dialog method
 * asks for a path and hands it to Write, which reads the source, has Count split and tally it, and
 * prints the pairs. Count walks the bytes once, gathering one word at a time and closing it at a
 * symbol, a blank or a change between single-byte and double-byte characters.
 */
#include "freqList.h"

#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }
bool isWordByte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
// Row 0x81 holds the double-byte blanks, punctuation and symbols: they end a word.
bool isDoubleByteSymbol(unsigned char lead) { return lead == 0x81; }

}  // namespace

std::vector<std::pair<std::string, int>> CfreqList::Count(std::string_view text)
{
    std::map<std::string, int> counts;
    std::string word;
    bool doubleByte = false;
    auto flush = [&] {
        if (!word.empty())
            ++counts[word];
        word.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte with nothing after it is no pair; it falls through and ends the word like a
        // blank.
        if (isLead(c) && i + 1 < text.size()) {
            if (isDoubleByteSymbol(c)) {
                flush();
            } else {
                if (!doubleByte)
                    flush();
                doubleByte = true;
                word.append(text.substr(i, 2));
            }
            i += 2;
            continue;
        }
        // An apostrophe or hyphen inside an English word keeps it whole ("don't", "well-known").
        const bool joiner = (c == '\'' || c == '-') && !word.empty() && !doubleByte && i + 1 < text.size() &&
                            isWordByte(static_cast<unsigned char>(text[i + 1]));
        if (isWordByte(c) || joiner) {
            if (doubleByte)
                flush();
            doubleByte = false;
            word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
        } else {
            flush();
        }
        ++i;
    }
    flush();
    std::vector<std::pair<std::string, int>> list(counts.begin(), counts.end());
    // The map gave the words in byte order, and a stable sort keeps that order among equal counts.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

bool CfreqList::Write(const char* sourceFile, const char* outputFile)
{
    std::string text;
    // The source is read before the output is opened, so an unreadable source leaves an existing
    // output file as it was.
    if (!sourceFile || !outputFile || !platform::readAll(platform::toOsPath(sourceFile), text))
        return false;
    FILE* f = std::fopen(platform::toOsPath(outputFile).c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    for (const auto& [word, count] : Count(text))
        ok = ok && std::fprintf(f, "%s\t%d\r\n", word.c_str(), count) > 0;
    // Closing comes first in the condition, so the file is closed after a failed write too.
    return std::fclose(f) == 0 && ok;
}

int CfreqList::CreateFreqListDlg(CWnd* owner, CengineAccessBase*, CmsgApi*, const void*, LPCSTR sourceFile,
                                 LPCSTR suggestedName)
{
    // Emptied first, so that a cancelled dialog does not leave the path of an earlier list.
    m_strOutput.Empty();
    CFileDialog dlg(FALSE, "txt", suggestedName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    J("テキスト ファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||").c_str(), owner);
    if (dlg.DoModal() != IDOK)
        return 0;
    const CString path = dlg.GetPathName();
    if (Write(sourceFile, path.GetString()))
        m_strOutput = path;
    return 1;
}
