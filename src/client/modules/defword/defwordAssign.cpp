// The translation tables of defined words and the assignors.
#include "defwordAssign.h"

#include "defwordProgress.h"

#include "client/modules/cmd/cmdHost.h"
#include "dataAppParam.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Loads the tab-separated element and meaning tables of each direction once and uses them to fill
// in translations and meaning codes. CdefwordAssignor matches its records against the element
// table, while CdefwordAssignorWithFile reads the user's file in one pass and assigns from its
// lines in a second. Both work on their own copy of the list, which the caller fetches with
// GetList, and run their passes through a progress dialog that can cancel them. The folders have
// to be known before a table is first requested, because a table is never loaded again.
CString s_folders[2];
// Kept apart from the folder strings so that folders deliberately set to empty still take
// precedence over the host's.
bool s_foldersSet = false;

// The lines of a text file as read in text mode (CR LF read as LF), without
// their line ends; FALSE when the file cannot be opened.
BOOL readLines(const CString& path, std::vector<CString>* lines, long long* size = nullptr)
{
    FILE* f = platform::openFile(path.str(), "rb");
    if (!f)
        return FALSE;
    std::string all;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        all.append(buf, n);
    std::fclose(f);
    // This is the raw byte count, line ends included, which countLines uses as the full length of
    // its progress bar.
    if (size)
        *size = (long long)all.size();
    size_t at = 0;
    while (at < all.size()) {
        size_t lf = all.find('\n', at);
        // The last line may lack a line end. Empty lines are kept, so an index in the result plus
        // one is the line number in the file.
        if (lf == std::string::npos)
            lf = all.size();
        std::string line = all.substr(at, lf - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines->push_back(CString(std::move(line)));
        at = lf + 1;
    }
    return TRUE;
}

// The flags are indexed by direction and then by table, 0 for elements and 1 for meanings, so each
// of the four tables is built independently on first use.
struct Tables {
    std::once_flag built[2][2];
    std::vector<DdefwordAssignElementData> elements[2];
    std::vector<DdefwordAssignMeaningData> meanings[2];
};

Tables& tables()
{
    static Tables t;
    return t;
}

const char* const kElementFiles[2] = {"defwd_ej.txt", "defwd_je.txt"};
const char* const kMeaningFiles[2] = {"defsem_ej.txt", "defsem_je.txt"};

// Anything other than DEFWORD_JE counts as the other direction, so the result is a valid index for
// the two-element arrays.
int dirIndex(int direction) { return direction == DEFWORD_JE ? 1 : 0; }

}  // namespace

void DefwordSetSystemFolders(const char* ej, const char* je)
{
    s_folders[0] = ej ? ej : "";
    s_folders[1] = je ? je : "";
    s_foldersSet = true;
}

CString DefwordSystemFile(int direction, const char* name)
{
    const int d = dirIndex(direction);
    CString folder = s_folders[d];
    // The host is asked only while no folders were set. Without a host or its parameters the
    // folder stays empty and the result is a relative path starting with data.
    if (!s_foldersSet)
        if (CcmdHost* host = CcmdHost::Get())
            if (CdataAppParam* app = host->GetAppParam())
                folder = app->GetSystemSubPath(d);
    return folder + "data\\" + name;
}

// The outputs are written only on success. "a, tab, b, tab, c" gives three columns; an empty first
// or second column, or a tab at the end of the line, makes it fail. Extra tabs before the third
// column are trimmed, and tabs inside it stay.
BOOL DefwordSplitTableLine(const CString& line, CString* c1, CString* c2, CString* c3)
{
    const std::string& s = line.str();
    const size_t t1 = s.find('\t');
    if (t1 == std::string::npos || t1 + 1 >= s.size())
        return FALSE;
    const std::string rest = s.substr(t1 + 1);
    const size_t t2 = rest.find('\t');
    if (t2 == std::string::npos || t2 + 1 >= rest.size())
        return FALSE;
    const std::string third = rest.substr(t2 + 1);
    if (third.empty() || third.back() == '\t')
        return FALSE;
    CString a(s.substr(0, t1)), b(rest.substr(0, t2)), c(third);
    c.Trim("\t");
    if (a.IsEmpty() || b.IsEmpty() || c.IsEmpty())
        return FALSE;
    *c1 = a;
    *c2 = b;
    *c3 = c;
    return TRUE;
}

// Requires the element files of both directions, whichever one will be used; the meaning files are
// not checked, as GetMeaningTable still gives one row without them.
int CdefwordAssignor::IsAvailable()
{
    return GetFileAttributesA(DefwordSystemFile(DEFWORD_EJ, kElementFiles[0])) != INVALID_FILE_ATTRIBUTES &&
                   GetFileAttributesA(DefwordSystemFile(DEFWORD_JE, kElementFiles[1])) != INVALID_FILE_ATTRIBUTES
               ? 1
               : 0;
}

const std::vector<DdefwordAssignElementData>& CdefwordAssignor::GetElementTable(int direction)
{
    const int d = dirIndex(direction);
    // The table is built once, even with concurrent callers, and not changed afterwards, so the
    // returned reference stays valid. A file that cannot be opened leaves the table empty for the
    // rest of the run.
    std::call_once(tables().built[d][0], [d] {
        std::vector<CString> lines;
        // The index d is passed as a direction, which selects the right folder only while
        // DEFWORD_JE equals 1.
        readLines(DefwordSystemFile(d, kElementFiles[d]), &lines);
        for (const CString& line : lines) {
            DdefwordAssignElementData row;
            if (DefwordSplitTableLine(line, &row.m_strHeadword, &row.m_strTranslation, &row.m_strCode))
                tables().elements[d].push_back(row);
        }
    });
    return tables().elements[d];
}

const std::vector<DdefwordAssignMeaningData>& CdefwordAssignor::GetMeaningTable(int direction)
{
    const int d = dirIndex(direction);
    std::call_once(tables().built[d][1], [d] {
        auto& table = tables().meanings[d];
        // This row with an empty code comes first whatever the file holds, so the lookups can use
        // front() as their fallback without checking for an empty table.
        table.push_back({CString(), CString(), CString(J("自動"))});
        std::vector<CString> lines;
        readLines(DefwordSystemFile(d, kMeaningFiles[d]), &lines);
        for (const CString& line : lines) {
            DdefwordAssignMeaningData row;
            if (DefwordSplitTableLine(line, &row.m_strCode, &row.m_strClasses, &row.m_strName))
                table.push_back(row);
        }
    });
    return tables().meanings[d];
}

// An empty or unknown code gives the name of the first row, 自動.
CString DefwordMeaningCodeToName(const CString& code, int direction)
{
    const auto& table = CdefwordAssignor::GetMeaningTable(direction);
    for (const auto& row : table)
        if (row.m_strCode == code)
            return row.m_strName;
    return table.front().m_strName;
}

// An unknown name gives the empty code of the first row, the same result as 自動.
CString DefwordMeaningNameToCode(const CString& name, int direction)
{
    const auto& table = CdefwordAssignor::GetMeaningTable(direction);
    for (const auto& row : table)
        if (row.m_strName == name)
            return row.m_strCode;
    return table.front().m_strCode;
}

CString DefwordMeaningCodeToSpec(const CString& code, int direction)
{
    for (const auto& row : CdefwordAssignor::GetMeaningTable(direction))
        if (row.m_strCode == code)
            return row.m_strClasses;
    return CString();
}

// ------------------------------------------------------------------ tables

int CdefwordAssignor::Run()
{
    // Both tables are loaded before the dialog appears, so threadProc finds them ready and its
    // progress does not wait on file reading.
    GetElementTable(m_direction);
    GetMeaningTable(m_direction);
    CdefwordAssignProgressDlg dlg;
    if (!dlg.Create(803, nullptr))
        return -1;
    const int result = dlg.RunWorker([&] { return threadProc(&dlg); }, J("訳振り処理中：").c_str());
    dlg.DestroyWindow();
    return result;
}

int CdefwordAssignor::threadProc(CdefwordProgressDlg* dlg)
{
    const auto& elements = GetElementTable(m_direction);
    const auto& meanings = GetMeaningTable(m_direction);
    for (int i = 0; i < m_list.GetCount() && !dlg->m_nCancel; ++i) {
        CdataDefinedWordRecord* r = m_list.GetAt(i);
        for (const auto& row : elements) {
            if (dlg->m_nCancel)
                break;
            // The comparison is exact and the first matching row wins. Its translation replaces
            // one the record already has; records without a match stay as they are.
            if (row.m_strHeadword != r->m_strHeadword)
                continue;
            bool known = false;
            for (const auto& m : meanings)
                known = known || (!m.m_strCode.IsEmpty() && m.m_strCode == row.m_strCode);
            r->m_strTranslation = row.m_strTranslation;
            // A code missing from the meaning table is stored as empty, which
            // DefwordMeaningCodeToName shows as 自動.
            r->m_strMeaningCode = known ? row.m_strCode : CString();
            break;
        }
    }
    // Records handled before the cancel keep their new values in m_list.
    if (dlg->m_nCancel)
        return 1;
    dlg->SetProgress(1, 1);
    return 0;
}

// ------------------------------------------------------------------ file

int CdefwordAssignorWithFile::Run()
{
    // Loaded up front because assignLines looks up meaning names while it runs.
    CdefwordAssignor::GetMeaningTable(m_direction);
    CdefwordAssignProgressDlg dlg;
    if (!dlg.Create(803, nullptr))
        return -1;
    int result = dlg.RunWorker([&] { return countLines(&dlg); }, J("ファイルを解析中：").c_str());
    // The second pass starts only after a complete first one; a cancel (1) or an unreadable file
    // (-3) is returned as it is.
    if (result == 0) {
        dlg.Reset();
        dlg.SetLabel(J("訳振り処理中：").c_str());
        result = dlg.RunWorker([&] { return assignLines(m_lines, &dlg); });
    }
    dlg.DestroyWindow();
    return result;
}

int CdefwordAssignorWithFile::countLines(CdefwordAssignProgressDlg* dlg)
{
    m_lines.clear();
    long long size = 0;
    std::vector<CString> lines;
    if (!readLines(m_strPath, &lines, &size))
        return -3;
    long long consumed = 0;
    for (const CString& line : lines) {
        // Stripped CRs are not counted, so a CR LF file ends a little short of size; the cap
        // covers a last line without a line end. The final SetProgress64(1, 1) fills the bar.
        consumed = std::min(size, consumed + line.GetLength() + 1);
        dlg->SetProgress64(consumed, size);
        if (dlg->m_nCancel)
            return 1;
    }
    // m_lines is set only when the pass completes, so after a cancel it is empty.
    m_lines = std::move(lines);
    m_nLineCount = (long long)m_lines.size();
    dlg->SetProgress64(1, 1);
    return 0;
}

const CdefwordAssignorWithFile::Broken& CdefwordAssignorWithFile::GetBrokenLines() const { return m_broken; }

int CdefwordAssignorWithFile::assignLines(const std::vector<CString>& lines, CdefwordAssignProgressDlg* dlg)
{
    CdataDefinedWordList work;
    // The work goes on in a copy, and m_list is replaced once after the loop.
    work.Copy(m_list);
    m_broken.clear();
    const char* sep = m_nFormat == 0 ? "\t" : ",";
    const char* doubled = m_nFormat == 0 ? "\t\t" : ",,";
    const long long total = (long long)lines.size();
    for (long long n = 0; n < total && !(dlg && dlg->m_nCancel); ++n) {
        if (dlg)
            dlg->SetProgress64(n, total);
        CString line = lines[size_t(n)];
        if (line.IsEmpty())
            continue;
        // Leading separators are dropped, so the first column with text is taken as the headword.
        // Blank lines and lines of separators alone are skipped without being reported as broken.
        line.TrimLeft(sep);
        if (line.IsEmpty())
            continue;
        // Runs of separators shrink to one, so an empty column vanishes: "w,,t" reads as "w,t".
        // The loop is needed because one pass turns four separators into two, not one.
        while (line.Find(doubled) >= 0)
            line.Replace(doubled, sep);
        CString c1, c2, c3;
        const int first = line.Find(sep);
        if (first < 0) {
            c1 = line;
        } else {
            c1 = line.Left(first);
            const int second = line.Find(sep, first + 1);
            if (second < 0) {
                c2 = line.Mid(first + 1);
            } else {
                c2 = line.Mid(first + 1, second - first - 1);
                // The third column takes the rest of the line, later separators included, so a
                // fourth column becomes part of the meaning name.
                c3 = line.Mid(second + 1);
            }
        }
        c1.Trim(m_nFormat == 0 ? " " : " \t");
        auto column = [&](CString& c) {
            c.TrimRight(sep);
            c.Replace('\t', ' ');
            c.Trim(" ");
        };
        column(c2);
        DefwordCheckHalfKana(c2, TRUE);
        // The length check comes after the kana conversion so that the limit applies to the text
        // that will be stored.
        DefwordCheckTranslationLength(c2, TRUE, m_direction);
        column(c3);
        // A line that gives no headword and translation is reported, the
        // others are read.
        if (c1.IsEmpty() || c2.IsEmpty()) {
            m_broken.push_back(int(n) + 1);
            continue;
        }
        const int index = work.FindHeadword(c1);
        CdataDefinedWordRecord* r = work.GetAt(index);
        // Headwords not in the list and records that already have a translation are passed over.
        // Since c2 is not empty, the first line for a headword wins over later ones.
        if (!r || !r->m_strTranslation.IsEmpty())
            continue;
        r->m_strTranslation = c2;
        if (!c3.IsEmpty())
            r->m_strMeaningCode = DefwordMeaningNameToCode(c3, m_direction);
        // m_assigned is not cleared at the start, so a repeated call adds to it; the search keeps
        // each index unique.
        if (std::find(m_assigned.begin(), m_assigned.end(), index) == m_assigned.end())
            m_assigned.push_back(index);
    }
    // This runs after a cancel too, so translations assigned up to then are kept.
    m_list.Copy(work);
    if (dlg && dlg->m_nCancel)
        return 1;
    if (dlg)
        dlg->SetProgress64(1, 1);
    return 0;
}
