// Defined-word records, the text rules, the message boxes and the pair file's
// defined-word block.
#include "defwordData.h"

#include "client/modules/util/utilSjis.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstring>

// Holds the list of defined words, checks and repairs their text, and converts the list to and
// from a byte block. The check functions share one convention: 1 means the text already obeys the
// rule, 0 means it did not, and the text is changed only when fix is set. They work on CP932 bytes
// and step over double-byte characters where a byte could be misread or cut in half. The block
// functions mirror each other, with a fixed header followed by three LF-terminated fields per
// record.
CdataDefinedWordRecord* CdataDefinedWordList::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? &m_records[size_t(index)] : nullptr;
}

const CdataDefinedWordRecord* CdataDefinedWordList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? &m_records[size_t(index)] : nullptr;
}

void CdataDefinedWordList::AppendCopies(const CdataDefinedWordList& other)
{
    if (&other == this) {
        // Inserting a container's own range into itself is not allowed, since the insertion can
        // invalidate the source iterators; the copy gives a stable source.
        const auto copy = m_records;
        m_records.insert(m_records.end(), copy.begin(), copy.end());
        return;
    }
    m_records.insert(m_records.end(), other.m_records.begin(), other.m_records.end());
}

// Compares exactly and returns the first match, so a later duplicate of a headword is not reached.
int CdataDefinedWordList::FindHeadword(const char* headword) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].m_strHeadword == headword)
            return int(i);
    return -1;
}

void CdataDefinedWordList::Copy(const CdataDefinedWordList& other)
{
    // Without this check DeleteAll would empty the source before it is copied.
    if (&other == this)
        return;
    DeleteAll();
    AppendCopies(other);
}

void CdataDefinedWordList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_records.erase(m_records.begin() + index);
}

// ------------------------------------------------------------------ text rules

int DefwordCheckLeadingSpaces(CString& text, BOOL fix)
{
    const std::string wide = J("　");
    const std::string& s = text.str();
    const bool half = !s.empty() && s[0] == ' ';
    const bool full = s.compare(0, wide.size(), wide) == 0;
    if (!half && !full)
        return 1;
    if (fix) {
        std::string t = s;
        // Half-width spaces go first, then the full-width ones that follow. Text made only of
        // half-width spaces becomes empty.
        t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
        while (t.compare(0, wide.size(), wide) == 0)
            t.erase(0, wide.size());
        text = t;
    }
    return 0;
}

int DefwordCheckEscapes(CString& text, BOOL fix)
{
    static const char* const kEscapes[] = {"\\|", "\\[", "\\]", "\\{", "\\}"};
    bool found = false;
    for (const char* e : kEscapes)
        found = found || text.Find(e) >= 0;
    if (!found)
        return 1;
    if (fix)
        for (const char* e : kEscapes)
            text.Replace(e, "");
    return 0;
}

int DefwordCheckHalfKana(CString& text, BOOL fix)
{
    const std::string& s = text.str();
    bool found = false;
    for (size_t i = 0; i < s.size() && !found; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The trail byte must be skipped because it can fall in the half-width kana range: 漢 is
        // 0x8A 0xBF, and 0xBF alone would count as kana.
        if (IsCp932LeadByte(b))
            ++i;
        else if (b >= 0xA1 && b <= 0xDF)
            found = true;
    }
    if (!found)
        return 1;
    if (fix)
        NormalizeString(text);
    return 0;
}

namespace {

// The first `bytes` bytes, one fewer when the last kept byte leads a
// double-byte character.
void cutBytes(CString& text, int bytes)
{
    const std::string& s = text.str();
    int keep = 0;
    // Walk by characters so that a trail byte that looks like a lead byte
    // is never taken for one.
    for (int i = 0; i < int(s.size());) {
        const int step = IsCp932LeadByte(static_cast<unsigned char>(s[size_t(i)])) ? 2 : 1;
        // With a limit of 100 and 99 single bytes before a double-byte character, 99 + 2 exceeds
        // 100, so 99 bytes are kept.
        if (i + step > bytes) {
            keep = i;
            break;
        }
        i += step;
        keep = i;
    }
    text = s.substr(0, size_t(std::min<int>(keep, bytes)));
}

}  // namespace

// The limit is 100 bytes for DEFWORD_EJ but 50 characters otherwise, so 60 half-width letters pass
// in the first case and are too long in the second.
int DefwordCheckHeadwordLength(CString& text, BOOL fix, int direction)
{
    if (direction == DEFWORD_EJ) {
        if (text.GetLength() <= 100)
            return 1;
        if (fix)
            cutBytes(text, 100);
        return 0;
    }
    const QString wide = platform::fromCp932(text.str());
    if (wide.size() <= 50)
        return 1;
    // Cutting by QString units cannot split a character, as CP932 characters each take one UTF-16
    // unit.
    if (fix)
        text = platform::toCp932(wide.left(50));
    return 0;
}

// The limit counts bytes in both directions, so 200 bytes hold 100 double-byte characters.
int DefwordCheckTranslationLength(CString& text, BOOL fix, int direction)
{
    const int limit = direction == DEFWORD_EJ ? 100 : 200;
    if (text.GetLength() <= limit)
        return 1;
    if (fix)
        cutBytes(text, limit);
    return 0;
}

// ------------------------------------------------------------------ messages

int DefwordMessageBox(LPCSTR text, UINT style)
{
    // The window in the foreground is the active top-level window of the program.
    QWidget* active = QApplication::activeWindow();
    // Only a box with an owner window gets the 定義語 title; without an active window, or a handle
    // for it, AfxMessageBox is used.
    if (HWND owner = active ? platformHandleOfWidget(active) : nullptr)
        return MessageBoxA(owner, text, J("定義語").c_str(), style);
    return AfxMessageBox(text, style);
}

void DefwordShowLimitMessage()
{
    DefwordMessageBox(J("定義語の登録は256件までです。\nこれ以上登録できません。").c_str(), MB_ICONWARNING);
}

int DefwordAskOverwrite(LPCSTR headword)
{
    CString text;
    text.Format(J("\"%s\" は、すでに登録されています。\n内容を上書きしますか？").c_str(), headword);
    // Any answer other than yes counts as no, so closing the box does not overwrite.
    return DefwordMessageBox(text, MB_ICONINFORMATION | MB_YESNO) == IDYES ? IDYES : IDNO;
}

// ------------------------------------------------------------------ block

std::vector<BYTE> DefwordEncodeBlock(const CdataDefinedWordList& list, int use)
{
    // The header is eight tag bytes plus the use flag, and each record adds three line ends. One
    // record "cat", "猫" and no code takes 9 + 3 + 2 + 0 + 3 = 17 bytes.
    size_t length = 9;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CdataDefinedWordRecord* r = list.GetAt(i);
        length += size_t(r->m_strHeadword.GetLength() + r->m_strTranslation.GetLength() +
                         r->m_strMeaningCode.GetLength()) + 3;
    }
    std::vector<BYTE> block;
    block.reserve(length);
    for (const char* p = "DFWD0000"; *p; ++p)
        block.push_back(BYTE(*p));
    block.push_back(use ? 1 : 0);
    // LF is the only field boundary and is not escaped, so a field must not contain one or the
    // decoder would shift all later fields.
    auto put = [&](const CString& s) {
        block.insert(block.end(), s.str().begin(), s.str().end());
        block.push_back(0x0A);
    };
    for (int i = 0; i < list.GetCount(); ++i) {
        const CdataDefinedWordRecord* r = list.GetAt(i);
        put(r->m_strHeadword);
        put(r->m_strTranslation);
        put(r->m_strMeaningCode);
    }
    return block;
}

// Records are added to what the list already holds, without a limit check. Eight bytes or fewer
// leave both outputs untouched; nine bytes set only the use flag, which is 1 for byte values 1 to
// 127 and 0 for the rest.
void DefwordDecodeBlock(const BYTE* data, int length, CdataDefinedWordList* list, int* use)
{
    if (!data || length <= 8)
        return;
    // Tag and version are not checked: a block of another version is read
    // as if it were this one.
    *use = static_cast<signed char>(data[8]) > 0 ? 1 : 0;
    const char* p = reinterpret_cast<const char*>(data) + 9;
    const char* end = reinterpret_cast<const char*>(data) + length;
    // p moves past a field only when its LF is found; an unterminated field returns false and
    // leaves its output as it was.
    auto field = [&](CString* out) {
        const void* lf = std::memchr(p, 0x0A, size_t(end - p));
        if (!lf)
            return false;
        *out = CString(p, int(static_cast<const char*>(lf) - p));
        p = static_cast<const char*>(lf) + 1;
        return true;
    };
    while (p < end) {
        CdataDefinedWordRecord r;
        if (!field(&r.m_strHeadword))
            return;
        // A block that ends right after a headword drops that record, while one that breaks off
        // inside the translation keeps the headword alone.
        if (p >= end)
            return;
        if (!field(&r.m_strTranslation)) {
            list->AddCopy(r);
            return;
        }
        // A record whose meaning code is missing or unterminated is still kept with its headword
        // and translation.
        if (p >= end || !field(&r.m_strMeaningCode)) {
            list->AddCopy(r);
            return;
        }
        list->AddCopy(r);
    }
}

void DefwordAppendCandidates(CdataDefinedWordList* list, const CStringArray& candidates, BOOL defwordBox)
{
    for (INT_PTR i = 0; i < candidates.GetSize(); ++i) {
        const CString& candidate = candidates[i];
        // Duplicates are skipped before the limit is tested, so they raise no message on a full
        // list. Added candidates are found as well, which removes repeats within the input; empty
        // candidates are exempt and each gets its own record.
        if (!candidate.IsEmpty() && list->FindHeadword(candidate) >= 0)
            continue;
        if (list->GetCount() >= DEFWORD_LIMIT) {
            CString text;
            if (i > 0)
                text.Format(J("定義語の登録は256件までです。\n%d件目以降の抽出データは無視されます。").c_str(), int(i));
            else
                text = J("定義語の登録は256件までです。\n抽出したデータは無視されます。");
            if (defwordBox)
                DefwordMessageBox(text, MB_ICONWARNING);
            else
                AfxMessageBox(text, MB_ICONWARNING);
            // The first new candidate beyond the limit ends the whole run, so the message appears
            // at most once and the records added before it stay.
            return;
        }
        CdataDefinedWordRecord r;
        r.m_strHeadword = candidate;
        list->AddCopy(r);
    }
}
