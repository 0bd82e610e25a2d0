/*
 * Finds synonyms by translating a word into the other language and back, and lets the user pick a
 * replacement in a dialog. The look-up groups the words that come back under the meaning that led
 * to them. The dialog keeps those groups in the same order as its meaning list, so a list index
 * selects a group, whose words fill the second list and whose chosen word goes into the
 * replacement field. Accepting the dialog takes the text of that field, and the wrapper at the end
 * stores it for a later call to fetch.
 */
#include "thes.h"

#include "edictIndex.h"
#include "egShared.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/listbox.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/waitcursor.h"

#include <algorithm>
#include <cctype>

namespace {

// Written only when the dialog ends with IDOK, so after a cancel it still holds the word accepted
// before, or is empty if there was none.
CString g_chosen;

std::string trimmed(const std::string& s)
{
    // Only spaces and tabs are cut. For "  big " first is 2 and the last kept position is 4, so
    // substr takes 3 bytes.
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool isJapanese(const std::string& s)
{
    // A single byte of 0x80 or above decides it, so mixed text such as "Tシャツ" counts as Japanese.
    // The cast matters because char may be signed.
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The dictionary's lists of each kind are short; a look-up reads a handful.
constexpr size_t kLimit = 16;

}  // namespace

// If "Big" leads to the meaning "大きい" and that leads back to "big" and "large", the result is one
// group "大きい" holding "large". Blank input gives an empty result.
std::vector<DthesMeaning> ThesLookup(ejeg::EdictIndex& dict, const std::string& word)
{
    std::vector<DthesMeaning> out;
    const std::string key = trimmed(word);
    if (key.empty())
        return out;
    const bool japanese = isJapanese(key);
    const std::string self = japanese ? key : lower(key);
    std::vector<ejeg::Candidate> meanings =
        japanese ? dict.lookupJapaneseSenses(key, kLimit) : dict.lookupEnglish(self, kLimit);
    for (const ejeg::Candidate& m : meanings) {
        if (std::any_of(out.begin(), out.end(), [&](const DthesMeaning& d) { return d.strMeaning == m.text; }))
            continue;
        DthesMeaning meaning;
        meaning.strMeaning = m.text;
        const std::vector<ejeg::Candidate> back =
            japanese ? dict.lookupEnglish(lower(m.text), kLimit) : dict.lookupJapaneseSenses(m.text, kLimit);
        for (const ejeg::Candidate& w : back) {
            // English is compared with the search word in lower case, but the word is stored as
            // the dictionary spells it. The duplicate test uses that exact spelling.
            const std::string same = japanese ? w.text : lower(w.text);
            if (same == self || std::find(meaning.words.begin(), meaning.words.end(), w.text) != meaning.words.end())
                continue;
            meaning.words.push_back(w.text);
        }
        // A meaning that leads back only to the search word is dropped, so every group returned
        // has at least one word.
        if (!meaning.words.empty())
            out.push_back(std::move(meaning));
    }
    return out;
}

CthesDlg::CthesDlg(CWnd* parent, const char* word)
    : CDialog(THES_IDD_THESAURUS, parent), m_strSearch(word ? word : ""), m_pDict(new ejeg::EdictIndex)
{
}

CthesDlg::~CthesDlg() = default;

void CthesDlg::CreateControls()
{
    AddControl<CStatic>(0, WS_VISIBLE, J("検索語(&W):").c_str(), RECT{12, 14, 96, 34});
    AddControl<CEdit>(THES_IDC_WORD, WS_VISIBLE | WS_TABSTOP, "", RECT{100, 12, 330, 36});
    AddControl<CButton>(THES_IDC_SEARCH, WS_VISIBLE | WS_TABSTOP, J("検索(&F)").c_str(), RECT{340, 10, 436, 38});
    AddControl<CStatic>(0, WS_VISIBLE, J("意味(&M):").c_str(), RECT{12, 48, 216, 66});
    m_pMeanings = AddControl<CListBox>(THES_IDC_MEANINGS, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, "",
                                       RECT{12, 68, 216, 248});
    AddControl<CStatic>(0, WS_VISIBLE, J("同義語(&S):").c_str(), RECT{228, 48, 436, 66});
    m_pWords = AddControl<CListBox>(THES_IDC_WORDS, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, "",
                                    RECT{228, 68, 436, 248});
    AddControl<CStatic>(0, WS_VISIBLE, J("置換後(&R):").c_str(), RECT{12, 262, 96, 282});
    AddControl<CEdit>(THES_IDC_REPLACE, WS_VISIBLE | WS_TABSTOP, "", RECT{100, 260, 436, 284});
    AddControl<CStatic>(THES_IDC_STATUS, WS_VISIBLE, "", RECT{12, 294, 436, 312});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("置換").c_str(), RECT{448, 10, 544, 38});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{448, 46, 544, 74});
}

BOOL CthesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("シソーラス").c_str());
    // The edit field must be filled before Search, which reads the word from the control and not
    // from m_strSearch.
    GetDlgItem(THES_IDC_WORD)->SetWindowText(m_strSearch.GetString());
    Search();
    return TRUE;
}

void CthesDlg::Search()
{
    CString word;
    GetDlgItem(THES_IDC_WORD)->GetWindowText(word);
    // Old results are cleared before the early returns, so a blank word or a failed load leaves
    // both lists and m_meanings empty together.
    m_pMeanings->ResetContent();
    m_pWords->ResetContent();
    m_meanings.clear();
    CWnd* status = GetDlgItem(THES_IDC_STATUS);
    if (trimmed(word.GetString()).empty()) {
        status->SetWindowText(J("検索する単語を入力してください。").c_str());
        return;
    }
    // The dictionary is loaded at the first search that has a word and then kept. A failed load
    // leaves m_bLoaded false, so the next search tries again.
    if (!m_bLoaded) {
        CWaitCursor wait;
        m_bLoaded = ejeg::loadEdict(*m_pDict);
        if (!m_bLoaded) {
            status->SetWindowText(J("シソーラスの辞書を読めません。").c_str());
            return;
        }
    }
    m_meanings = ThesLookup(*m_pDict, word.GetString());
    for (const DthesMeaning& m : m_meanings)
        m_pMeanings->AddString(m.strMeaning.c_str());
    if (m_meanings.empty()) {
        status->SetWindowText(J("同義語が見つかりませんでした。").c_str());
        return;
    }
    status->SetWindowText("");
    m_pMeanings->SetCurSel(0);
    // Called directly because in Win32 a selection set from code sends no LBN_SELCHANGE.
    showMeaning(0);
}

void CthesDlg::showMeaning(int index)
{
    m_pWords->ResetContent();
    // GetCurSel gives a negative value when nothing is selected; that is tested before the cast to
    // size_t, which would turn it into a huge index.
    if (index < 0 || size_t(index) >= m_meanings.size())
        return;
    for (const std::string& w : m_meanings[size_t(index)].words)
        m_pWords->AddString(w.c_str());
    m_pWords->SetCurSel(0);
    takeWord(0);
}

void CthesDlg::takeWord(int index)
{
    CString word;
    // With no valid selection the replacement field keeps its text.
    if (index >= 0 && m_pWords->GetText(index, word) >= 0)
        GetDlgItem(THES_IDC_REPLACE)->SetWindowText(word.GetString());
}

BOOL CthesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == THES_IDC_SEARCH) {
        Search();
        return TRUE;
    }
    if (id == THES_IDC_MEANINGS && code == LBN_SELCHANGE) {
        showMeaning(m_pMeanings->GetCurSel());
        return TRUE;
    }
    if (id == THES_IDC_WORDS && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        // The word must reach the replacement field before OnOK, which reads its result from
        // there.
        takeWord(m_pWords->GetCurSel());
        if (code == LBN_DBLCLK)
            OnOK();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CthesDlg::OnOK()
{
    CString word;
    GetDlgItem(THES_IDC_REPLACE)->GetWindowText(word);
    // The field can be edited by hand, so the result need not be a listed synonym. A blank one
    // keeps the dialog open with the focus on the field.
    if (trimmed(word.GetString()).empty()) {
        GetDlgItem(THES_IDC_STATUS)->SetWindowText(J("置換する単語がありません。").c_str());
        GetDlgItem(THES_IDC_REPLACE)->SetFocus();
        return;
    }
    m_strWord = trimmed(word.GetString()).c_str();
    EndDialog(IDOK);
}

// Runs the dialog modally and returns 1 once a word is stored for GetWord, or 0 when the user
// leaves without accepting.
int Cthes::createThesDlg(CWnd* parent, const char* word)
{
    CthesDlg dialog(parent, word);
    if (dialog.DoModal() != IDOK)
        return 0;
    g_chosen = dialog.m_strWord;
    return 1;
}

CString Cthes::GetWord() { return g_chosen; }
