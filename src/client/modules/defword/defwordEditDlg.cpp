// The defined-word edit dialog.
#include "defwordEditDlg.h"

#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

// Runs the dialog in which one defined word is typed, repaired and handed back as a record. Change
// notifications only set flags; a timer tick compares the fields with the texts last seen, applies
// the text rules and, when the element table is available, looks up the headword's translations
// and fills the translation and meaning boxes from them. The string members carry values in before
// DoModal and out after OK, because GetRecord reads the members and not the controls. Code that
// rewrites a field also refreshes the matching m_strSeen text, so that the comparison does not
// take its own change for typing.
constexpr UINT_PTR kTimerId = 1;

// The first item that begins with the text, else item 0.
int prefixIndex(CComboBox* combo, const CString& text)
{
    // An empty text matches the first item, since Left(0) is empty too; a missing meaning name
    // therefore selects item 0, just as an unknown one does.
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString item;
        combo->GetLBText(i, item);
        if (item.Left(text.GetLength()) == text)
            return i;
    }
    return 0;
}

// Both the ASCII space and the full-width space count as blank, and an empty text gives false. The
// scan goes by bytes but steps over a full-width space as a whole, so it stays on character
// boundaries until the first other character ends it.
bool hasNonSpace(const CString& text)
{
    const std::string wide = J("　");
    const std::string& s = text.str();
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
        } else if (s.compare(i, wide.size(), wide) == 0) {
            i += wide.size();
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace

// The edit controls' handlers do no checking themselves, so several keystrokes between two ticks
// cost one check. Typing in the combo box has no entry here and is found by the timer's
// comparison.
BEGIN_MESSAGE_MAP(CdefwordEditDlg, CDialog)
    ON_EN_CHANGE(IDC_DEFWORD_HEADWORD, &CdefwordEditDlg::OnHeadwordChange)
    ON_EN_CHANGE(IDC_DEFWORD_TRAN_EDIT, &CdefwordEditDlg::OnTranslationChange)
    ON_CBN_SELCHANGE(IDC_DEFWORD_TRAN_COMBO, &CdefwordEditDlg::OnSelectCandidate)
    ON_CBN_SELCHANGE(IDC_DEFWORD_MEANING, &CdefwordEditDlg::OnMeaningChange)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CdefwordEditDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("見出し語：").c_str(), RECT{10, 14, 90, 32});
    AddControl<CEdit>(IDC_DEFWORD_HEADWORD, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{90, 10, 390, 34});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("訳語：").c_str(), RECT{10, 48, 90, 66});
    // Created without CBS_SORT, so items stay in the order added and an item's index is also its
    // index in m_candidates, which OnSelectCandidate relies on.
    AddControl<CComboBox>(IDC_DEFWORD_TRAN_COMBO, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, nullptr,
                          RECT{90, 44, 390, 68});
    // Takes the same rectangle as the combo box and starts hidden; OnInitDialog leaves exactly one
    // of the two shown and enabled.
    AddControl<CEdit>(IDC_DEFWORD_TRAN_EDIT, WS_TABSTOP, nullptr, RECT{90, 44, 390, 68});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("意味素性：").c_str(), RECT{10, 82, 90, 100});
    AddControl<CComboBox>(IDC_DEFWORD_MEANING, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          RECT{90, 78, 390, 102});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("登録").c_str(), RECT{220, 116, 300, 142});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{310, 116, 390, 142});
}

CString CdefwordEditDlg::fieldText(UINT id)
{
    CString text;
    if (CWnd* w = GetDlgItem(int(id)))
        w->GetWindowText(text);
    return text;
}

void CdefwordEditDlg::setFieldText(UINT id, const CString& text)
{
    if (CWnd* w = GetDlgItem(int(id))) {
        w->SetWindowText(text);
        // Only a plain edit control gets its text selected. Setting its text also raises
        // EN_CHANGE, so the change flag is set by program writes as well as by typing.
        if (auto* edit = dynamic_cast<CEdit*>(w))
            edit->SetSel(0, -1);
    }
}

CWnd* CdefwordEditDlg::translationControl()
{
    return GetDlgItem(m_bTableMode ? IDC_DEFWORD_TRAN_COMBO : IDC_DEFWORD_TRAN_EDIT);
}

// Copies the controls into the string members, texts cut to 1024 bytes. It must run while the
// controls still exist.
void CdefwordEditDlg::transferFromControls()
{
    m_strHeadword = fieldText(IDC_DEFWORD_HEADWORD).Left(1024);
    m_strTranslation = fieldText(m_bTableMode ? IDC_DEFWORD_TRAN_COMBO : IDC_DEFWORD_TRAN_EDIT).Left(1024);
    if (auto* meaning = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DEFWORD_MEANING))) {
        const int sel = meaning->GetCurSel();
        // Emptied first, so that a box without a selection leaves no name from an earlier
        // transfer.
        m_strMeaningName.Empty();
        if (sel >= 0)
            meaning->GetLBText(sel, m_strMeaningName);
    }
}

BOOL CdefwordEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Settled before any translation access, because the mode decides which of the two boxes is
    // read and written from here on.
    m_bTableMode = CdefwordAssignor::IsAvailable();
    setFieldText(IDC_DEFWORD_HEADWORD, m_strHeadword);
    if (auto* meaning = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DEFWORD_MEANING))) {
        for (const auto& row : CdefwordAssignor::GetMeaningTable(m_nDirection))
            meaning->AddString(row.m_strName);
        meaning->SetCurSel(prefixIndex(meaning, m_strMeaningName));
    }
    SetWindowText(J(m_nMode == 0 ? "定義語の登録" : "定義語の変更").c_str());
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetWindowText(J(m_nMode == 0 ? "登録" : "変更").c_str());
    CWnd* combo = GetDlgItem(IDC_DEFWORD_TRAN_COMBO);
    CWnd* edit = GetDlgItem(IDC_DEFWORD_TRAN_EDIT);
    if (combo && edit) {
        (m_bTableMode ? edit : combo)->ShowWindow(SW_HIDE);
        (m_bTableMode ? edit : combo)->EnableWindow(FALSE);
        (m_bTableMode ? combo : edit)->ShowWindow(SW_SHOW);
        (m_bTableMode ? combo : edit)->EnableWindow(TRUE);
    }
    setFieldText(m_bTableMode ? IDC_DEFWORD_TRAN_COMBO : IDC_DEFWORD_TRAN_EDIT, m_strTranslation);
    updateOk();
    if (CWnd* focus = m_nMode == 0 ? GetDlgItem(IDC_DEFWORD_HEADWORD) : translationControl())
        focus->SetFocus();
    searchCandidates();
    // FALSE keeps the translation and meaning the caller passed in; the candidates are listed
    // without taking the first one.
    fillCandidates(FALSE);
    // The snapshots and cleared flags come after all the writes above, which raise change
    // notifications themselves. Otherwise the first tick would treat the initial texts as typed
    // and could replace the translation with the first candidate.
    m_strSeenHeadword = fieldText(IDC_DEFWORD_HEADWORD);
    m_strSeenTranslation = fieldText(m_bTableMode ? IDC_DEFWORD_TRAN_COMBO : IDC_DEFWORD_TRAN_EDIT);
    m_bHeadwordChanged = m_bTranslationChanged = FALSE;
    m_nTimer = SetTimer(kTimerId, 100);
    // FALSE tells the dialog manager that the focus was already set here.
    return FALSE;
}

void CdefwordEditDlg::updateOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(hasNonSpace(fieldText(IDC_DEFWORD_HEADWORD)));
}

// Each rule repairs the text the previous one left, and the messages of all broken rules are
// gathered into one box. The length rule runs last, so it measures the text as the other repairs
// left it. For JE the rules on leading spaces and control codes are not applied.
int CdefwordEditDlg::checkHeadword()
{
    CString text = fieldText(IDC_DEFWORD_HEADWORD);
    CString messages;
    auto add = [&](const char* utf8) {
        if (!messages.IsEmpty())
            messages += "\n";
        messages += J(utf8);
    };
    if (m_nDirection == DEFWORD_EJ && !DefwordCheckLeadingSpaces(text, TRUE))
        add("先頭にスペースを入力することはできません。");
    if (m_nDirection == DEFWORD_EJ && !DefwordCheckEscapes(text, TRUE))
        add("制御コードは入力することはできません。");
    if (!DefwordCheckHalfKana(text, TRUE))
        add("半角カタカナを入力することはできません。");
    if (!DefwordCheckHeadwordLength(text, TRUE, m_nDirection))
        add(m_nDirection == DEFWORD_EJ ? "入力できる文字列は半角100文字までです。"
                                       : "入力できる文字列は全角半角を含めて50文字までです。");
    if (messages.IsEmpty())
        return 1;
    // A text the repairs emptied has nothing left to register, so the conversion notice is
    // dropped.
    if (!text.IsEmpty())
        messages += J("\n登録可能な文字列に変換します。");
    setFieldText(IDC_DEFWORD_HEADWORD, text);
    // Set before the box opens: a message box runs its own message loop, so timer ticks can arrive
    // while it is up, and their comparison must already match the repaired text.
    m_strSeenHeadword = text;
    MessageBoxA(m_hWnd, messages, platform::appTitle().c_str(), MB_ICONINFORMATION);
    return 0;
}

// Works like checkHeadword with two rules, half-width kana and then length, on whichever
// translation box is in use.
int CdefwordEditDlg::checkTranslation()
{
    const UINT id = m_bTableMode ? IDC_DEFWORD_TRAN_COMBO : IDC_DEFWORD_TRAN_EDIT;
    CString text = fieldText(id);
    CString messages;
    if (!DefwordCheckHalfKana(text, TRUE))
        messages = J("半角カタカナを入力することはできません。");
    if (!DefwordCheckTranslationLength(text, TRUE, m_nDirection)) {
        if (!messages.IsEmpty())
            messages += "\n";
        messages += J(m_nDirection == DEFWORD_EJ ? "入力できる文字列は全角50文字(半角100文字)までです。"
                                                 : "入力できる文字列は半角200文字までです。");
    }
    if (messages.IsEmpty())
        return 1;
    if (!text.IsEmpty())
        messages += J("\n登録可能な文字列に変換します。");
    setFieldText(id, text);
    m_strSeenTranslation = text;
    MessageBoxA(m_hWnd, messages, J("入力文字エラー").c_str(), MB_OK);
    return 0;
}

void CdefwordEditDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId)
        return;
    const UINT tranId = m_bTableMode ? IDC_DEFWORD_TRAN_COMBO : IDC_DEFWORD_TRAN_EDIT;
    if (fieldText(tranId) != m_strSeenTranslation)
        m_bTranslationChanged = TRUE;
    if (fieldText(IDC_DEFWORD_HEADWORD) != m_strSeenHeadword)
        m_bHeadwordChanged = TRUE;
    // The translation goes first because the headword branch may overwrite it with a candidate.
    // Each flag is cleared before its check, so a change made during the check is kept for the
    // next tick.
    if (m_bTranslationChanged) {
        m_bTranslationChanged = FALSE;
        checkTranslation();
        m_strSeenTranslation = fieldText(tranId);
    }
    if (m_bHeadwordChanged) {
        m_bHeadwordChanged = FALSE;
        checkHeadword();
        updateOk();
        transferFromControls();
        // Uses the text after checkHeadword's repair, as just transferred.
        m_strSeenHeadword = m_strHeadword;
        if (m_bTableMode) {
            searchCandidates();
            // An edited headword takes its first candidate as translation and meaning; with no
            // candidate both stay as they were. The seen text is then refreshed so that this write
            // is not checked as typing.
            fillCandidates(TRUE);
            m_strSeenTranslation = fieldText(tranId);
        }
    }
}

void CdefwordEditDlg::searchCandidates()
{
    // The list holds pointers to rows of the assignor's element table and owns nothing, so those
    // rows must stay in place while the list is in use. The headword must match exactly.
    m_candidates.clear();
    if (!m_bTableMode)
        return;
    const CString headword = fieldText(IDC_DEFWORD_HEADWORD);
    for (const auto& row : CdefwordAssignor::GetElementTable(m_nDirection))
        if (row.m_strHeadword == headword)
            m_candidates.push_back(&row);
}

void CdefwordEditDlg::fillCandidates(BOOL autoSelect)
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DEFWORD_TRAN_COMBO));
    if (!combo || !m_bTableMode)
        return;
    m_bFilling = TRUE;
    // ResetContent also clears the box's edit field, so the typed text is saved and put back.
    const CString kept = fieldText(IDC_DEFWORD_TRAN_COMBO);
    combo->ResetContent();
    combo->SetWindowText(kept);
    m_display.clear();
    for (const auto* c : m_candidates) {
        // Rows sharing a translation are told apart by meaning: two rows with translation X are
        // listed as X [name], each with its own meaning name, while a translation found once is
        // listed bare.
        bool twin = false;
        for (const auto* other : m_candidates)
            twin = twin || (other != c && other->m_strTranslation == c->m_strTranslation);
        CString shown = c->m_strTranslation;
        if (twin)
            shown.Format(J("%s　[%s]").c_str(), c->m_strTranslation.GetString(),
                         DefwordMeaningCodeToName(c->m_strCode, m_nDirection).GetString());
        m_display.push_back(shown);
        combo->AddString(shown);
    }
    if (autoSelect && !m_candidates.empty()) {
        combo->SetCurSel(0);
        combo->SetWindowText(m_candidates[0]->m_strTranslation);
        selectMeaning(DefwordMeaningCodeToName(m_candidates[0]->m_strCode, m_nDirection));
    }
    m_bFilling = FALSE;
}

void CdefwordEditDlg::selectMeaning(const CString& name)
{
    if (auto* meaning = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DEFWORD_MEANING)))
        meaning->SetCurSel(prefixIndex(meaning, name));
}

void CdefwordEditDlg::OnSelectCandidate()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DEFWORD_TRAN_COMBO));
    if (!combo || m_bFilling)
        return;
    transferFromControls();
    // The index is -1 without a selection; otherwise it picks the candidate added at that
    // position.
    const int sel = combo->GetCurSel();
    if (sel < 0 || sel >= int(m_candidates.size()))
        return;
    const DdefwordAssignElementData* c = m_candidates[size_t(sel)];
    // The box shows the display string; the field takes the translation.
    combo->SetWindowText(c->m_strTranslation);
    m_strSeenTranslation = c->m_strTranslation;
    // If the headword was edited after the candidates were looked up, no row matches the headword
    // just transferred and the meaning box stays unchanged.
    for (const auto& row : CdefwordAssignor::GetElementTable(m_nDirection))
        if (row.m_strHeadword == m_strHeadword && row.m_strTranslation == c->m_strTranslation &&
            row.m_strCode == c->m_strCode) {
            selectMeaning(DefwordMeaningCodeToName(row.m_strCode, m_nDirection));
            break;
        }
}

void CdefwordEditDlg::OnOK()
{
    // Whatever was typed since the last tick is checked before the dialog
    // closes; a text the rules changed is shown again instead of taken.
    const int headwordOk = checkHeadword();
    // Both checks run before either result is looked at, so one press of OK repairs and reports
    // both fields.
    const int translationOk = checkTranslation();
    updateOk();
    if (!headwordOk || !translationOk || !hasNonSpace(fieldText(IDC_DEFWORD_HEADWORD)))
        return;
    // Must precede the base call, which ends the dialog; the caller reads the members after
    // DoModal.
    transferFromControls();
    CDialog::OnOK();
}

void CdefwordEditDlg::OnDestroy()
{
    if (m_nTimer)
        KillTimer(kTimerId);
    m_nTimer = 0;
    CDialog::OnDestroy();
}

// Meaningful after OK, when the members hold the checked texts. The meaning is kept by name in the
// dialog and turned into its code for the direction here.
void CdefwordEditDlg::GetRecord(CdataDefinedWordRecord* record) const
{
    record->m_strHeadword = m_strHeadword;
    record->m_strTranslation = m_strTranslation;
    record->m_strMeaningCode = DefwordMeaningNameToCode(m_strMeaningName, m_nDirection);
}
