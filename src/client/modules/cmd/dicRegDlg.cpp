/*
 * Runs the modal dialog that puts one word into the document's writable user dictionary through
 * the engine. The two Create functions build a CdicRegDlg with direction 0 or 1, and that
 * direction picks the caption and the part-of-speech rows. OnInitDialog fills the controls from
 * the values the constructor kept; OnOK reads them back, checks them and sends two engine
 * requests, first the dictionary list opened for writing, then the entry. A failed step ends in
 * refuse and leaves the dialog open, so IDOK comes back only after the engine took the word.
 */
#include "dicRegDlg.h"

#include "dataDocParam.h"
#include "engineAccess.h"
#include "ejeglib.h"
#include "msgApi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <cstdio>

namespace {

// RECT wants corners while the layout below is given as sizes: rect(112, 12, 300, 26) has its
// right edge at 412 and its bottom at 38.
RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// Rows may share an engine value, as 名詞 and 固有名詞 do, so a row leads to one pos but a pos does not
// lead back to one row.
struct PosRow {
    const char* name;  // UTF-8
    int pos;           // EgPos
};

// Rows in the order of the part-of-speech indexes the equivalent commands
// give a word, so that the word's own index is its row.
const PosRow kEjRows[] = {{"名詞", EG_POS_NOUN}, {"動詞", EG_POS_VERB},   {"形容詞", EG_POS_ADJ},
                          {"副詞", EG_POS_ADV},  {"接続詞", EG_POS_CONJ}, {"前置詞", EG_POS_PREP},
                          {"単位", EG_POS_NUM},  {"固有名詞", EG_POS_NOUN}};
const PosRow kJeRows[] = {{"名詞", EG_POS_NOUN},     {"動詞", EG_POS_VERB}, {"形容詞", EG_POS_ADJ},
                          {"形容動詞", EG_POS_ADJ}, {"副詞", EG_POS_ADV},  {"格助詞", EG_POS_PREP},
                          {"連体助詞", EG_POS_PREP}};

// Only direction 1 selects the JE rows; other values mean EJ, the same reading the constructor
// gives m_direction.
const PosRow* rowsOf(int direction, int* count)
{
    *count = direction == 1 ? int(std::size(kJeRows)) : int(std::size(kEjRows));
    return direction == 1 ? kJeRows : kEjRows;
}

// White space at both ends off; a double-byte character is never cut.
std::string trimmed(const CString& text)
{
    CString s(text);
    s.Trim(" \t\r\n");
    return s.GetString();
}

std::string caption(int direction) { return J(direction == 1 ? "辞書登録 (日英)" : "辞書登録 (英日)"); }

}  // namespace

// Null texts become empty strings, and a posIndex outside the direction's rows becomes row 0: EJ
// has eight rows, so 7 is kept while 8 and -1 turn into 0. The engine, message and dictionary
// pointers are only borrowed and must outlive the dialog.
CdicRegDlg::CdicRegDlg(int direction, CWnd* owner, CengineAccessBase* engine, CmsgApi* msg,
                       const DdataDocParamDictInfo* dicts, const char* word, const char* translation, int posIndex)
    : CDialog(DICREG_IDD, owner), m_direction(direction == 1 ? 1 : 0), m_engine(engine), m_msg(msg),
      m_dicts(dicts), m_word(word ? word : ""), m_translation(translation ? translation : ""),
      m_posRow(posIndex >= 0 && posIndex < PosRows(direction) ? posIndex : 0)
{
}

int CdicRegDlg::PosRows(int direction)
{
    int count = 0;
    rowsOf(direction, &count);
    return count;
}

// A row outside the list, such as the -1 of a combo box without a selection, counts as a noun. Row
// 3 is an adverb for EJ but an adjective for JE, so the direction must be the one the list was
// filled for.
int CdicRegDlg::EnginePos(int direction, int row)
{
    int count = 0;
    const PosRow* rows = rowsOf(direction, &count);
    return row >= 0 && row < count ? rows[row].pos : EG_POS_NOUN;
}

void CdicRegDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("見出し語(&W):").c_str(), rect(12, 16, 96, 22));
    AddControl<CEdit>(DICREG_IDC_HEADWORD, WS_VISIBLE | WS_TABSTOP, nullptr, rect(112, 12, 300, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("品詞(&P):").c_str(), rect(12, 50, 96, 22));
    AddControl<CComboBox>(DICREG_IDC_POS, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr, rect(112, 46, 160, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("訳語(&T):").c_str(), rect(12, 84, 96, 22));
    AddControl<CEdit>(DICREG_IDC_TRANSLATION, WS_VISIBLE | WS_TABSTOP, nullptr, rect(112, 80, 300, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("登録先:").c_str(), rect(12, 118, 96, 22));
    AddControl<CStatic>(DICREG_IDC_DICT, WS_VISIBLE, "", rect(112, 118, 300, 22));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("登録(&R)").c_str(), rect(236, 152, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる").c_str(), rect(328, 152, 84, 28));
}

BOOL CdicRegDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(caption(m_direction).c_str());
    GetDlgItem(DICREG_IDC_HEADWORD)->SetWindowText(m_word.c_str());
    GetDlgItem(DICREG_IDC_TRANSLATION)->SetWindowText(m_translation.c_str());
    if (auto* pos = static_cast<CComboBox*>(GetDlgItem(DICREG_IDC_POS))) {
        int count = 0;
        const PosRow* rows = rowsOf(m_direction, &count);
        for (int i = 0; i < count; ++i)
            pos->AddString(J(rows[i].name).c_str());
        // The selection must follow the AddString calls, since a row that is not there yet cannot
        // be selected.
        pos->SetCurSel(m_posRow);
    }
    // Looked up here only to show its name; OnOK looks it up again and refuses when there is none.
    const CengineAccessDataDict* target = m_dicts ? m_dicts->m_dictList.GetWriteUserDicInfo() : nullptr;
    if (target)
        GetDlgItem(DICREG_IDC_DICT)->SetWindowText(target->GetDictName());
    // The word is usually known already: the translation is what is asked.
    auto* focus = static_cast<CEdit*>(GetDlgItem(m_word.empty() ? DICREG_IDC_HEADWORD : DICREG_IDC_TRANSLATION));
    focus->SetFocus();
    focus->SetSel(0, -1);
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first tab stop.
    return FALSE;
}

void CdicRegDlg::refuse(const std::string& text, UINT focus)
{
    MessageBoxA(GetSafeHwnd(), text.c_str(), caption(m_direction).c_str(), MB_OK | MB_ICONWARNING);
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(focus))) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
}

// The checks run from the fields to the dictionary, and nothing is sent to the engine until they
// have passed. The base call that closes the dialog comes last, so each refusal keeps the typed
// text for another try.
void CdicRegDlg::OnOK()
{
    CString text;
    GetDlgItem(DICREG_IDC_HEADWORD)->GetWindowText(text);
    const std::string headword = trimmed(text);
    GetDlgItem(DICREG_IDC_TRANSLATION)->GetWindowText(text);
    const std::string translation = trimmed(text);
    if (headword.empty())
        return refuse(J("見出し語を入力してください。"), DICREG_IDC_HEADWORD);
    if (translation.empty())
        return refuse(J("訳語を入力してください。"), DICREG_IDC_TRANSLATION);
    const CengineAccessDataDict* target = m_dicts ? m_dicts->m_dictList.GetWriteUserDicInfo() : nullptr;
    if (!m_engine || !target)
        return refuse(J("書き込み可能なユーザー辞書が設定されていません。"), DICREG_IDC_HEADWORD);
    auto* pos = static_cast<CComboBox*>(GetDlgItem(DICREG_IDC_POS));
    const int row = pos ? pos->GetCurSel() : 0;

    // The engine holds the dictionary for writing only while the entry goes
    // in; the command's re-opening hands it back read-only afterwards.
    CengineAccessDataDictList writable;
    // The kind is changed on a copy, so the document's own dictionary list keeps its setting.
    CengineAccessDataDict entry = *target;
    entry.SetKind(2);
    writable.Add(entry);
    CengineAccessParam param;
    param.SetDictList(&writable);
    // The entry request below names no dictionary, so this one has to succeed first. The list is
    // handed over by address and must live until the request returns.
    if (!m_engine->Request(eRequestTypeSetDictList, &param)) {
        char line[600];
        std::snprintf(line, sizeof line, J("ユーザー辞書(%s)を書き込みモードで開けません。").c_str(),
                      target->GetDictName().GetString());
        return refuse(line, DICREG_IDC_HEADWORD);
    }
    param.Clear();
    param.SetDictEntry(headword.c_str(), EnginePos(m_direction, row), translation.c_str());
    if (!m_engine->Request(eRequestTypeSetDictEntry, &param)) {
        const int code = m_engine->GetResultCode();
        char line[200];
        if (code == EG_ERR_DICT_READONLY)
            std::snprintf(line, sizeof line, "%s", J("ユーザー辞書が読み取り専用のため登録できません。").c_str());
        else
            std::snprintf(line, sizeof line, J("単語を登録できませんでした。(エラーコード: %d)").c_str(), code);
        return refuse(line, DICREG_IDC_TRANSLATION);
    }
    // Set only once the engine has accepted the entry, from the trimmed texts: headword, a tab,
    // translation. After a cancel or a refusal Registered() is still empty.
    m_registered = headword + '\t' + translation;
    if (m_msg)
        m_msg->Display(MSGSTYLE_STATUS, "%s", J("単語を登録しました。").c_str());
    CDialog::OnOK();
}

INT_PTR CreateDicRegDlgEJ(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, const DdataAppParamPath*,
                          const DdataDocParamDictInfo* dicts, const char* word, const char* translation,
                          short posIndex)
{
    CdicRegDlg dialog(0, owner, engine, msg, dicts, word, translation, posIndex);
    return dialog.DoModal();
}

INT_PTR CreateDicRegDlgJE(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, const DdataAppParamPath*,
                          const DdataDocParamDictInfo* dicts, const char* word, const char* translation,
                          short posIndex)
{
    CdicRegDlg dialog(1, owner, engine, msg, dicts, word, translation, posIndex);
    return dialog.DoModal();
}
