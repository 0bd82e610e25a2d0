#include "dicToolDlgs.h"

#include "dataDocParam.h"
#include "msgApi.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "userDict.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

std::string caption() { return J("辞書ソース出力"); }

}  // namespace

namespace {

// The number is printed as given, so a caller whose parser counts other lines than the user's file
// must correct it first. The subject has to be converted by J already, like the format it is put
// into.
std::string damagedAt(const char* what, int lineNo)
{
    char line[200];
    std::snprintf(line, sizeof line, J("%sが壊れています。(%d 行目)").c_str(), what, lineNo);
    return line;
}

// The dictionary read strictly, or the reason it is refused.
bool readDictionary(const std::string& dictOsPath, ejeg::UserDict* dict, std::string* why)
{
    ejeg::UserDictError error;
    switch (ejeg::readUserDict(dictOsPath, dict, &error)) {
    case ejeg::UserDictRead::Ok: return true;
    case ejeg::UserDictRead::Missing: *why = J("辞書ファイルがありません。"); return false;
    case ejeg::UserDictRead::NotOurs: *why = J("ユーザー辞書のファイルではありません。"); return false;
    case ejeg::UserDictRead::Damaged: *why = damagedAt(J("辞書ファイル").c_str(), error.line); return false;
    case ejeg::UserDictRead::Unreadable: *why = J("辞書ファイルを読み込めません。"); return false;
    }
    // Reached only for a result that no case names; why then keeps what the caller had in it.
    return false;
}

}  // namespace

// The text is cleared only after the dictionary was read, so a refusal leaves the caller's string
// alone. The entry apple, 1, りんご becomes "apple\t1\tりんご\r\n"; a dictionary without entries gives
// an empty text and still true.
bool DicToolDecompile(const std::string& dictOsPath, std::string* text, std::string* why)
{
    ejeg::UserDict dict;
    if (!readDictionary(dictOsPath, &dict, why))
        return false;
    text->clear();
    for (const ejeg::UserDictEntry& e : dict.entries())
        *text += e.headword + '\t' + std::to_string(e.pos) + '\t' + e.translation + "\r\n";
    return true;
}

// Collects the dictionaries that can be written out, the document's own list before the available
// ones. A path found in both is kept once, under the name met first, and the document's
// dictionaries come at the top, where OnInitDialog preselects. Without dicts the list stays empty
// and OnOK refuses.
CdicDecompDlg::CdicDecompDlg(int direction, CWnd* owner, CmsgApi* msg, const DdataDocParamDictInfo* dicts)
    : CDialog(DICTOOL_IDD_DECOMP, owner), m_msg(msg)
{
    const auto offer = [&](const CengineAccessDataDictList* list) {
        // The test of list sits in the loop condition, so a null available list simply offers
        // nothing.
        for (int i = 0; list && i < list->GetCount(); ++i) {
            const CengineAccessDataDict* d = list->GetAt(i);
            // Kinds 2 to 4 may be read here, while the batch registration, which writes, takes
            // kind 2 alone.
            if (d->GetKind() < 2 || d->GetKind() > 4)
                continue;
            const std::string path = d->GetFileName(direction == 1 ? 1 : 0);
            bool listed = false;
            for (const Choice& c : m_choices)
                listed = listed || c.path == path;
            if (!listed && !path.empty())
                m_choices.push_back({d->GetDictName().GetString(), path});
        }
    };
    if (dicts) {
        offer(&dicts->m_dictList);
        offer(dicts->m_pAvailList);
    }
}

void CdicDecompDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("辞書(&D):").c_str(), rect(12, 16, 96, 22));
    AddControl<CComboBox>(DICTOOL_IDC_DICT, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr, rect(112, 12, 320, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("出力先(&O):").c_str(), rect(12, 50, 96, 22));
    AddControl<CEdit>(DICTOOL_IDC_OUTPUT, WS_VISIBLE | WS_TABSTOP, nullptr, rect(112, 46, 320, 26));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("出力(&S)").c_str(), rect(256, 86, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる").c_str(), rect(348, 86, 84, 28));
}

BOOL CdicDecompDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(caption().c_str());
    auto* combo = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_DICT));
    // Added in the order of m_choices to a combo box that does not sort, so its selection is
    // directly an index into m_choices. Sorting the box would make proposeOutput and OnOK pick the
    // wrong file.
    for (const Choice& c : m_choices)
        combo->AddString(c.name.c_str());
    if (!m_choices.empty())
        combo->SetCurSel(0);
    // Selecting a row from code sends no CBN_SELCHANGE, so the first proposal has to be made by
    // hand.
    proposeOutput();
    return TRUE;
}

// The text beside the dictionary, with its extension ".txt".
void CdicDecompDlg::proposeOutput()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_DICT));
    const int at = combo ? combo->GetCurSel() : -1;
    if (at < 0 || at >= int(m_choices.size()))
        return;
    std::string out = m_choices[size_t(at)].path;
    const size_t dot = out.find_last_of('.');
    const size_t slash = out.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        out.erase(dot);
    GetDlgItem(DICTOOL_IDC_OUTPUT)->SetWindowText((out + ".txt").c_str());
}

// Each new choice of dictionary replaces the output path, a typed one included. Other commands
// must go on to the base, which handles the buttons.
BOOL CdicDecompDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == DICTOOL_IDC_DICT && HIWORD(wParam) == CBN_SELCHANGE) {
        proposeOutput();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CdicDecompDlg::refuse(const std::string& text)
{
    MessageBoxA(GetSafeHwnd(), text.c_str(), caption().c_str(), MB_OK | MB_ICONWARNING);
}

void CdicDecompDlg::OnOK()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_DICT));
    const int at = combo ? combo->GetCurSel() : -1;
    if (at < 0 || at >= int(m_choices.size()))
        return refuse(J("出力する辞書を選んでください。"));
    CString target;
    GetDlgItem(DICTOOL_IDC_OUTPUT)->GetWindowText(target);
    if (target.IsEmpty())
        return refuse(J("出力先を入力してください。"));
    std::string text, why;
    // The dictionary is read completely before the output is touched, so a damaged one creates no
    // file.
    if (!DicToolDecompile(platform::toOsPath(m_choices[size_t(at)].path), &text, &why))
        return refuse(why);
    const std::string os = platform::toOsPath(target.GetString());
    // Written beside the target and renamed over it, so a failed write leaves
    // an earlier output whole.
    const std::string tmp = os + ".tmp";
    {
        // Binary, because the text already carries its \r\n; text mode on Windows would add a
        // second \r.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test so that an error in the last flush shows in the stream state, and
        // so that the file is no longer open when it is renamed.
        out.close();
        // The rename runs only if the write succeeded; when either fails the temporary file is
        // removed.
        if (!out || std::rename(tmp.c_str(), os.c_str()) != 0) {
            std::remove(tmp.c_str());
            return refuse(J("出力先に書き込めません。"));
        }
    }
    // Keeps the path as the user typed it, not the converted one, and only once the output is in
    // place.
    m_written = target.GetString();
    if (m_msg)
        m_msg->Display(MSGSTYLE_STATUS, "%s", J("辞書ソースを出力しました。").c_str());
    CDialog::OnOK();
}

// The direction decides which of a dictionary's two file names the dialog offers. The dialog dies
// with this call, so the caller learns only how it was closed.
INT_PTR CdicToolDlgs::CreateDicDecompDlg(CWnd* owner, CengineAccessBase*, CmsgApi* msg, CengineAccessManageDictID*,
                                         const DdataAppParamPath*, const DdataDocParamDictInfo* dicts)
{
    CdicDecompDlg dialog(m_direction, owner, msg, dicts);
    return dialog.DoModal();
}

// Takes two kinds of file: one that begins with the dictionary mark is read as a dictionary,
// another as bare source lines. On failure why holds the reason and entries keeps its old
// contents.
bool DicToolReadSource(const std::string& osPath, std::vector<DicToolEntry>* entries, std::string* why)
{
    std::ifstream in(osPath, std::ios::binary);
    if (!in) {
        *why = J("ソースファイルがありません。");
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ejeg::UserDict dict;
    // A file shorter than the mark compares unequal without going out of range, so a tiny or empty
    // file falls to the source branch.
    if (bytes.compare(0, ejeg::kUserDictMark.size(), ejeg::kUserDictMark) == 0) {
        if (!readDictionary(osPath, &dict, why))
            return false;
    } else {
        // A source text holds the dictionary's lines without its mark: read
        // under one, so the same rules refuse a bad line.
        ejeg::UserDictError error;
        const std::string whole = std::string(ejeg::kUserDictMark) + "\n" + bytes;
        if (bytes.empty() || !ejeg::parseUserDict(whole, &dict, &error)) {
            *why = bytes.empty() ? J("ソースファイルが空です。")
                                 : damagedAt(J("ソースファイル").c_str(), error.line > 1 ? error.line - 1 : 1);
            return false;
        }
    }
    entries->clear();
    for (const ejeg::UserDictEntry& e : dict.entries())
        entries->push_back({e.headword, e.pos, e.translation});
    return true;
}

// Collects the dictionaries that can receive words: kind 2 with a file for this direction, each
// path once, the document's list first.
CdicCompDlg::CdicCompDlg(int direction, CWnd* owner, CmsgApi* msg, const DdataDocParamDictInfo* dicts)
    : CDialog(DICTOOL_IDD_COMP, owner), m_msg(msg)
{
    const auto offer = [&](const CengineAccessDataDictList* list) {
        for (int i = 0; list && i < list->GetCount(); ++i) {
            const CengineAccessDataDict* d = list->GetAt(i);
            const std::string path = d->GetFileName(direction == 1 ? 1 : 0);
            if (d->GetKind() != 2 || path.empty())
                continue;
            bool listed = false;
            for (const CdicDecompDlg::Choice& c : m_targets)
                listed = listed || c.path == path;
            if (!listed)
                m_targets.push_back({d->GetDictName().GetString(), path});
        }
    };
    if (dicts) {
        offer(&dicts->m_dictList);
        offer(dicts->m_pAvailList);
    }
}

void CdicCompDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("ソース(&F):").c_str(), rect(12, 16, 110, 22));
    AddControl<CEdit>(DICTOOL_IDC_SOURCE, WS_VISIBLE | WS_TABSTOP, nullptr, rect(126, 12, 320, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("登録先(&D):").c_str(), rect(12, 50, 110, 22));
    AddControl<CComboBox>(DICTOOL_IDC_DICT, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr, rect(126, 46, 320, 26));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("登録(&R)").c_str(), rect(270, 86, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる").c_str(), rect(362, 86, 84, 28));
}

BOOL CdicCompDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("辞書一括登録").c_str());
    auto* combo = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_DICT));
    // The order of m_targets is the order of the rows, which OnOK relies on when it turns the
    // selection into a path.
    for (const CdicDecompDlg::Choice& c : m_targets)
        combo->AddString(c.name.c_str());
    if (!m_targets.empty())
        combo->SetCurSel(0);
    return TRUE;
}

void CdicCompDlg::refuse(const std::string& text)
{
    MessageBoxA(GetSafeHwnd(), text.c_str(), J("辞書一括登録").c_str(), MB_OK | MB_ICONWARNING);
}

// All or nothing: the source is parsed and the target read before a word is merged, and the merge
// happens in memory. One bad line in the source therefore leaves the target file as it was.
void CdicCompDlg::OnOK()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_DICT));
    const int at = combo ? combo->GetCurSel() : -1;
    if (at < 0 || at >= int(m_targets.size()))
        return refuse(J("書き込み可能なユーザー辞書がありません。"));
    CString source;
    GetDlgItem(DICTOOL_IDC_SOURCE)->GetWindowText(source);
    if (source.IsEmpty())
        return refuse(J("ソースファイルを入力してください。"));
    std::vector<DicToolEntry> entries;
    std::string why;
    if (!DicToolReadSource(platform::toOsPath(source.GetString()), &entries, &why))
        return refuse(why);
    // The target is read whole first: a damaged one is refused, not written over.
    const std::string target = platform::toOsPath(m_targets[size_t(at)].path);
    ejeg::UserDict dict;
    if (!readDictionary(target, &dict, &why))
        return refuse(why);
    for (const DicToolEntry& e : entries)
        dict.set({e.headword, e.pos, e.translation});
    // The only step that changes the target file; a result other than 0 is a failure.
    if (ejeg::writeUserDict(target, dict) != 0)
        return refuse(J("登録先の辞書に書き込めません。"));
    // Counts the entries read from the source, not the growth of the dictionary: ten entries give
    // 10 even if four of them were in the target before.
    m_registered = int(entries.size());
    if (m_msg)
        m_msg->Display(MSGSTYLE_STATUS, J("%d 語を登録しました。").c_str(), m_registered);
    CDialog::OnOK();
}

INT_PTR CdicToolDlgs::CreateDicCompDlg(CWnd* owner, CengineAccessBase*, CmsgApi* msg, CengineAccessManageDictID*,
                                       const DdataAppParamPath*, const DdataDocParamDictInfo* dicts)
{
    CdicCompDlg dialog(m_direction, owner, msg, dicts);
    return dialog.DoModal();
}

namespace {

std::string convCaption() { return J("英⇔日変換"); }

}  // namespace

// Swaps headword and translation of each entry and keeps the part of speech. from is 1 for a JE
// source, otherwise EJ. On refusal line holds the entry's number counted from 1, why the message,
// and out is untouched; on success line is 0. dropped may be null when the count is not wanted.
bool DicToolConvert(int from, const std::vector<DicToolEntry>& in, std::vector<DicToolEntry>* out, int* line,
                    std::string* why, int* dropped)
{
    if (dropped)
        *dropped = 0;
    std::vector<DicToolEntry> turned;
    for (size_t i = 0; i < in.size(); ++i) {
        const DicToolEntry& e = in[i];
        // The English side is the translation in a JE source and the headword in an EJ one.
        const std::string& english = from == 1 ? e.translation : e.headword;
        char where[200];
        // Japanese letters on the English side mean the source runs the other way, so the first
        // such entry stops the whole conversion. The entry at index 2 is reported as number 3.
        if (ejeg::holdsJapaneseLetters(english)) {
            std::snprintf(where, sizeof where, J("%sのソースではありません。(%d 語目: %s)").c_str(),
                          J(from == 1 ? "日英辞書" : "英日辞書").c_str(), int(i) + 1, e.headword.c_str());
            *line = int(i) + 1;
            *why = where;
            return false;
        }
        // Both sides obey the same rules, so a readable entry stays storable.
        // A dictionary holds one translation a headword and part of speech:
        // the first stays, as a registration of the text would leave it.
        const DicToolEntry t{e.translation, e.pos, e.headword};
        // Entries clash when the part of speech is equal and the new headwords differ at most in
        // ASCII case. From an EJ source with automobile and car, both 車 with the same pos, 車 keeps
        // automobile; car is left out and counted in dropped.
        const auto kept = std::find_if(turned.begin(), turned.end(), [&](const DicToolEntry& k) {
            return k.pos == t.pos && ejeg::lowerAscii(k.headword) == ejeg::lowerAscii(t.headword);
        });
        // A repeat with the same translation is skipped without being counted, since nothing is
        // lost by it.
        if (kept == turned.end())
            turned.push_back(t);
        else if (dropped && kept->translation != t.translation)
            ++*dropped;
    }
    *out = std::move(turned);
    *line = 0;
    return true;
}

// The direction is only the starting choice; the combo box can change m_from later.
CdicConvDlg::CdicConvDlg(int direction, CWnd* owner, CmsgApi* msg)
    : CDialog(DICTOOL_IDD_CONV, owner), m_msg(msg), m_from(direction == 1 ? 1 : 0)
{
}

void CdicConvDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("変換(&C):").c_str(), rect(12, 16, 110, 22));
    AddControl<CComboBox>(DICTOOL_IDC_FROM, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(126, 12, 320, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("ソース(&F):").c_str(), rect(12, 50, 110, 22));
    AddControl<CEdit>(DICTOOL_IDC_SOURCE, WS_VISIBLE | WS_TABSTOP, nullptr, rect(126, 46, 320, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("出力先(&O):").c_str(), rect(12, 84, 110, 22));
    AddControl<CEdit>(DICTOOL_IDC_OUTPUT, WS_VISIBLE | WS_TABSTOP, nullptr, rect(126, 80, 320, 26));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("変換(&S)").c_str(),
                        rect(270, 120, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる").c_str(), rect(362, 120, 84, 28));
}

BOOL CdicConvDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(convCaption().c_str());
    auto* combo = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_FROM));
    // Row 0 converts from EJ and row 1 from JE, so the row number is the value of m_from. Swapping
    // these two lines would turn the direction round.
    combo->AddString(J("英日 → 日英").c_str());
    combo->AddString(J("日英 → 英日").c_str());
    combo->SetCurSel(m_from);
    return TRUE;
}

// The text beside the source, named for the direction it is turned into.
void CdicConvDlg::proposeOutput()
{
    CString source;
    GetDlgItem(DICTOOL_IDC_SOURCE)->GetWindowText(source);
    std::string out = source.GetString();
    // While the source field is empty the output field keeps what it shows.
    if (out.empty())
        return;
    const size_t dot = out.find_last_of('.');
    const size_t slash = out.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        out.erase(dot);
    // With m_from 0, C:\d\words.txt gives C:\d\words_je.txt. The suffix also keeps the proposal
    // different from the source path, as OnOK demands.
    GetDlgItem(DICTOOL_IDC_OUTPUT)->SetWindowText((out + (m_from == 1 ? "_ej.txt" : "_je.txt")).c_str());
}

// Both a new direction and an edit of the source renew the proposal, so an output path typed
// earlier is replaced. m_from is set before proposeOutput because the suffix depends on it.
// Filling the output field does not lead back here, as only the source field's EN_CHANGE is taken.
BOOL CdicConvDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == DICTOOL_IDC_FROM && HIWORD(wParam) == CBN_SELCHANGE) {
        const int at = static_cast<CComboBox*>(GetDlgItem(DICTOOL_IDC_FROM))->GetCurSel();
        m_from = at == 1 ? 1 : 0;
        proposeOutput();
        return TRUE;
    }
    if (LOWORD(wParam) == DICTOOL_IDC_SOURCE && HIWORD(wParam) == EN_CHANGE) {
        proposeOutput();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CdicConvDlg::refuse(const std::string& text)
{
    MessageBoxA(GetSafeHwnd(), text.c_str(), convCaption().c_str(), MB_OK | MB_ICONWARNING);
}

void CdicConvDlg::OnOK()
{
    CString source, target;
    GetDlgItem(DICTOOL_IDC_SOURCE)->GetWindowText(source);
    GetDlgItem(DICTOOL_IDC_OUTPUT)->GetWindowText(target);
    if (source.IsEmpty())
        return refuse(J("ソースファイルを入力してください。"));
    if (target.IsEmpty())
        return refuse(J("出力先を入力してください。"));
    const std::string os = platform::toOsPath(target.GetString());
    // Compared after conversion to the form used for file access; writing to the same path would
    // replace the source with its own conversion.
    if (os == platform::toOsPath(source.GetString()))
        return refuse(J("出力先にソースファイルは指定できません。"));
    std::vector<DicToolEntry> entries, turned;
    std::string why;
    int line = 0, dropped = 0;
    // The conversion runs only when the source could be read, and why holds the reason of
    // whichever step refused.
    if (!DicToolReadSource(platform::toOsPath(source.GetString()), &entries, &why)
        || !DicToolConvert(m_from, entries, &turned, &line, &why, &dropped))
        return refuse(why);
    std::string text;
    for (const DicToolEntry& e : turned)
        text += e.headword + '\t' + std::to_string(e.pos) + '\t' + e.translation + "\r\n";
    // Written beside the target and renamed over it, as the source output does.
    const std::string tmp = os + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing first brings out errors of the final flush before the state is tested and the file
    // renamed.
    out.close();
    if (!out || std::rename(tmp.c_str(), os.c_str()) != 0) {
        std::remove(tmp.c_str());
        return refuse(J("出力先に書き込めません。"));
    }
    m_written = target.GetString();
    m_dropped = dropped;
    // Dropped words are mentioned only when there are some; the first number is what was written,
    // the second what was left out.
    if (m_msg && dropped)
        m_msg->Display(256, J("%d 語を変換しました。(見出し語と品詞が同じ %d 語は最初の訳語を残しました。)").c_str(),
                       int(turned.size()), dropped);
    else if (m_msg)
        m_msg->Display(256, J("%d 語を変換しました。").c_str(), int(turned.size()));
    CDialog::OnOK();
}

// No dictionary list is passed on, since both files come from the path fields; m_direction merely
// preselects the conversion.
INT_PTR CdicToolDlgs::CreateDicConvDlg(CWnd* owner, CengineAccessBase*, CmsgApi* msg, CengineAccessManageDictID*,
                                       const DdataAppParamPath*, const DdataDocParamDictInfo*)
{
    CdicConvDlg dialog(m_direction, owner, msg);
    return dialog.DoModal();
}
