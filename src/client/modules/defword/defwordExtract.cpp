// Defined-word extraction: pattern files, the worker over the document's
// source texts, and its progress dialog run.
#include "defwordExtract.h"

#include "defwordAssign.h"
#include "defwordProgress.h"

#include "dataNBase.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/regexp.h"

#include <QString>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

namespace {

// Finds candidate words by running regular expressions over a document's source sentences. The
// pattern files are read once on the user-interface thread into lists kept for the process;
// Extract then copies the sentences and patterns, and a worker does the matching while a progress
// dialog shows its state and passes on a cancel. Matches are gathered in a sorted set, filtered by
// the text rules and returned as strings. The index into the file names and lists is the
// direction, 0 for EJ and 1 for JE.
const char* const kPatternFiles[2] = {"extr_en.txt", "extr_ja.txt"};

// The two pattern lists: created with their first kept pattern and then
// unchanged until the process ends. Only the user-interface thread loads
// them, before any worker starts.
std::unique_ptr<std::vector<DdefwordExtractMatchingInfo>> s_patterns[2];

}  // namespace

// Both files must exist, whatever the direction of the document, which agrees with Extract needing
// both lists. Existence alone is tested; a file without a usable pattern still counts here.
int CdefwordExtractor::IsAvailable()
{
    for (int d = 0; d < 2; ++d)
        if (GetFileAttributesA(DefwordSystemFile(d, kPatternFiles[d])) == INVALID_FILE_ATTRIBUTES)
            return 0;
    return 1;
}

const std::vector<DdefwordExtractMatchingInfo>* CdefwordExtractor::GetPatterns(int direction)
{
    return s_patterns[direction == DEFWORD_JE ? 1 : 0].get();
}

// A line is pattern, tab, group number, with anything after a second tab ignored: "(a+)b", tab,
// "1", tab, "note" gives the pattern "(a+)b" with group 1. Blank lines, lines starting with # and
// lines lacking either part are skipped silently. Searching CP932 text for tab and line feed by
// byte works because trail bytes start at 0x40.
void CdefwordExtractor::readPatternFile(FILE* file, std::vector<DdefwordExtractMatchingInfo>* list,
                                        std::vector<int>* bad)
{
    std::string all;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;)
        all.append(buf, n);
    int number = 0;
    for (size_t at = 0; at < all.size();) {
        size_t lf = all.find('\n', at);
        if (lf == std::string::npos)
            lf = all.size();
        std::string line = all.substr(at, lf - at);
        at = lf + 1;
        // Counted before any line is skipped, so the reported numbers are those of the file
        // itself.
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size())
            continue;
        std::string digits = line.substr(tab + 1);
        digits = digits.substr(0, digits.find('\t'));
        // The file is read in binary, so the carriage return of a CRLF line end is still there and
        // is cut off here.
        const size_t first = digits.find_first_not_of("\r\n");
        digits = first == std::string::npos ? std::string() : digits.substr(first);
        while (!digits.empty() && (digits.back() == '\r' || digits.back() == '\n'))
            digits.pop_back();
        // atoi gives 0 for a text without leading digits, so such a line is dropped by the same
        // test as a group below 1.
        const int sub = std::atoi(digits.c_str());
        if (sub < 1)
            continue;
        DdefwordExtractMatchingInfo info;
        info.m_strPattern = line.substr(0, tab);
        info.m_nSubMatch = sub;
        // An expression that does not compile would fail on every sentence:
        // it is named once and left out.
        platform::RegExp check;
        check.SetPattern(info.m_strPattern);
        if (check.Test("") < 0) {
            if (bad)
                bad->push_back(number);
            continue;
        }
        list->push_back(info);
    }
}

void CdefwordExtractor::loadPatterns()
{
    for (int d = 0; d < 2; ++d) {
        // A list once loaded is kept. A direction whose file is missing or gave no valid pattern
        // stays null and is tried again on the next call.
        if (s_patterns[d])
            continue;
        const CString path = DefwordSystemFile(d, kPatternFiles[d]);
        FILE* f = platform::openFile(path.str(), "rb");
        if (!f)
            continue;
        std::vector<DdefwordExtractMatchingInfo> list;
        std::vector<int> bad;
        readPatternFile(f, &list, &bad);
        std::fclose(f);
        if (!bad.empty()) {
            CString lines;
            for (int n : bad)
                lines.AppendFormat(lines.IsEmpty() ? "%d" : ", %d", n);
            CString text;
            text.Format(J("%s の %s 行目の正規表現は正しくないため、使用しません。").c_str(), kPatternFiles[d],
                        lines.GetString());
            DefwordMessageBox(text, MB_ICONWARNING);
        }
        if (!list.empty())
            s_patterns[d] = std::make_unique<std::vector<DdefwordExtractMatchingInfo>>(std::move(list));
    }
}

// Works through every pattern for one sentence before the next, checking for cancel after each
// pattern. The dialog may be null; the run then reports no progress and cannot be cancelled.
int CdefwordExtractor::extractFrom(const std::vector<CString>& texts,
                                   const std::vector<DdefwordExtractMatchingInfo>& patterns, int direction,
                                   CdefwordExtractProgressDlg* dlg, CStringArray* results)
{
    results->RemoveAll();
    auto cancelled = [&] { return dlg && dlg->m_nCancel; };
    // One compiled expression per pattern, owned by this worker.
    std::vector<std::unique_ptr<platform::RegExp>> expressions;
    for (const auto& p : patterns) {
        auto re = std::make_unique<platform::RegExp>();
        // Global matching yields every occurrence in a sentence, not just the first.
        re->SetGlobal(true);
        re->SetPattern(p.m_strPattern);
        expressions.push_back(std::move(re));
    }
    // Distinct candidates in plain UTF-16 code-unit order.
    std::set<QString> found;
    std::vector<platform::RegExpMatch> matches;
    const int count = int(patterns.size());
    for (size_t s = 0; s < texts.size(); ++s) {
        if (dlg)
            dlg->m_nCurrent = int(s);
        for (int p = 0; p < count; ++p) {
            matches.clear();
            if (expressions[size_t(p)]->Execute(texts[s], &matches) > 0) {
                // Groups are numbered from 1 but SubMatches from 0, so group 2 is SubMatches[1]. A
                // match with fewer groups, or with that group empty, gives no candidate.
                const size_t n = size_t(patterns[size_t(p)].m_nSubMatch);
                for (const auto& m : matches)
                    if (m.SubMatches.size() >= n && !m.SubMatches[n - 1].IsEmpty())
                        found.insert(platform::fromCp932(m.SubMatches[n - 1].str()));
            }
            if (dlg)
                dlg->SetProgress(p, count);
            // The results are still empty at this point, so a cancel here leaves nothing partial.
            if (cancelled())
                return 1;
        }
    }
    // The set has removed duplicates, and its order decides which words are kept when
    // DefwordAppendCandidates reaches its limit.
    for (const QString& candidate : found) {
        if (cancelled()) {
            results->RemoveAll();
            return 1;
        }
        CString text(platform::toCp932(candidate));
        // The rules run with fix FALSE: a candidate that breaks one is dropped, not reshaped into
        // a word the document does not contain.
        if (direction == DEFWORD_EJ && (!DefwordCheckLeadingSpaces(text, FALSE) || !DefwordCheckEscapes(text, FALSE)))
            continue;
        if (!DefwordCheckHeadwordLength(text, FALSE, direction))
            continue;
        results->Add(text);
    }
    if (dlg) {
        dlg->m_nCurrent = dlg->m_nSentenceTotal.load();
        dlg->SetProgress(0, 0);
    }
    return 0;
}

int CdefwordExtractor::Extract()
{
    if (!m_pModel)
        return -1;
    // Must come before the worker starts, as it fills the shared lists and may show a message box.
    loadPatterns();
    if (!s_patterns[0] || !s_patterns[1])
        return -1;
    const int direction = m_pModel->IsEJ() ? DEFWORD_EJ : DEFWORD_JE;
    // The worker gets copies of the source texts: the model belongs to the
    // user-interface thread, which keeps painting while the worker runs.
    const int sentences = m_pModel->GetSentenceCount();
    std::vector<CString> texts;
    texts.reserve(size_t(std::max(sentences, 0)));
    // Sentences are numbered from 1. A null text becomes an empty string, so the number of texts
    // still equals the total shown as progress.
    for (int s = 1; s <= sentences; ++s) {
        const char* t = m_pModel->GetText(s, 0, 1);
        texts.emplace_back(t ? t : "");
    }
    const std::vector<DdefwordExtractMatchingInfo> patterns = *s_patterns[direction];
    CdefwordExtractProgressDlg dlg;
    if (!dlg.Create(802, nullptr))
        return -1;
    // Set before the worker runs, since extractFrom reads it back at the end.
    dlg.m_nSentenceTotal = sentences;
    CStringArray results;
    const int result =
        dlg.RunWorker([&] { return extractFrom(texts, patterns, direction, &dlg, &results); });
    dlg.DestroyWindow();
    // Cleared whatever the outcome of the run, so after a stop or a worker failure no earlier
    // candidates remain.
    m_results.RemoveAll();
    if (result == 0)
        for (INT_PTR i = 0; i < results.GetSize(); ++i)
            m_results.Add(results[i]);
    return result;
}
