// The option pages: their controls, ShowData and StoreData, and the checks
// made when a page is left.
#include "optPages.h"

#include "platform/codepage.h"
#include "platform/dc.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Implements the pages of the options and translation-settings sheets. Each page builds its
// controls in code, ShowData fills them from the page's copy, and StoreData writes them to the
// current record, not back to the copy. OnKillActive checks the input before a page is left and
// keeps the page when it returns FALSE. Control numbers link these methods, so a number has to
// agree in all of them. Actions that concern the whole sheet, such as the style-name check,
// import, export and reset, go through AskSheet.
int heightOfPoints(int points)
{
    // A negative lfHeight asks for a character height rather than a cell height. At 96 dots per
    // inch, 10 points give 13.33, rounded to -13, and 12 points give -16.
    return -static_cast<int>(std::lround(points * platform::screenLogPixelsY() / 72.0));
}

// The field is cleared first and at most its size less one is copied, so the name always ends in a
// zero and nothing of the old name remains.
void setFace(LOGFONT& font, const CString& face)
{
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::strncpy(font.lfFaceName, face.GetString(), sizeof(font.lfFaceName) - 1);
}

// Compares whole entries, so "8" selects neither "18" nor "28". Without a match the selection is
// cleared and -1 returned, which lets the size box fall back to plain text.
int selectExact(CComboBox* box, const char* text)
{
    if (!box)
        return -1;
    for (int i = 0; i < box->GetCount(); ++i) {
        CString entry;
        box->GetLBText(i, entry);
        if (entry == text) {
            box->SetCurSel(i);
            return i;
        }
    }
    box->SetCurSel(-1);
    return -1;
}

// No selection or no box counts as entry 0, so StoreData never writes -1 into a record.
int selection(CComboBox* box)
{
    const int sel = box ? box->GetCurSel() : -1;
    return sel < 0 ? 0 : sel;
}

// Emptying the box first allows a refill without doubled entries. The order of the texts is the
// stored value, so new entries belong at the end.
void fill(CComboBox* box, std::initializer_list<const char*> utf8)
{
    if (!box)
        return;
    box->ResetContent();
    for (const char* text : utf8)
        box->AddString(J(text).c_str());
}

// A sheet's style-name check: a refusal keeps the page.
BOOL styleNameAccepted(CoptOptionPage* page, LRESULT answer)
{
    (void)page;
    // The sheet answers the check with 0 or -1; a negative answer keeps the user on the page.
    return answer >= 0;
}

}  // namespace

// Returns 1 for a good number, 0 for empty text, -1 for a character other than a digit and -2 for
// a number out of range. Only 1 writes to value, so callers preset it. With a range of 2 to 72, "
// 12 " gives 1, "-5" gives -1 because of the sign, and "80" gives -2.
int OptCheckNumber(const char* text, int low, int high, int* value)
{
    CString t = text ? text : "";
    t.Trim();
    if (t.IsEmpty())
        return 0;
    for (int i = 0; i < t.GetLength(); ++i)
        if (t[i] < '0' || t[i] > '9')
            return -1;
    // Nine digits at most keep atoi within an int, as 999999999 is below 2147483647. The count
    // includes leading zeros.
    if (t.GetLength() > 9)
        return -2;
    const int v = std::atoi(t.GetString());
    if (v < low || v > high)
        return -2;
    *value = v;
    return 1;
}

// Results 0 and 1 show nothing, so a caller can pass on any result of OptCheckNumber.
void OptShowNumberError(int result, int low, int high)
{
    if (result == -1) {
        AfxMessageBox(J("指定された入力値は不正です。半角数字で入力してください。").c_str(), MB_OK | MB_ICONEXCLAMATION);
    } else if (result == -2) {
        CString text;
        text.Format(J("指定された入力値は有効範囲外です。%d - %d までの数字を入力してください。").c_str(), low, high);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

// ---- EJ translation modes

namespace {
// One row ties a check box to its label and to the field it edits, through a pointer to member, so
// ShowData and StoreData can share one loop.
struct ModeBox {
    int id;
    const char* text;
    int CoptModeData::*field;
};
// CreateControls addresses rows by position: 0 to 7 are the translation methods, with the hidden
// box at 4, 8 to 11 the ways to produce a translation, and 12 the memory option. Inserting a row
// shifts all of these.
const ModeBox kModeBoxes[] = {
    {6100, "大文字を小文字にして訳す(&U)", &CoptModeData::m_bUp},
    {6101, "長い文章を節・句ごとに区切って訳す(&L)", &CoptModeData::m_bLong},
    {6102, "命令文を平叙文として訳す(&I)", &CoptModeData::m_bMeirei},
    {6103, "ですます調で訳す(&D)", &CoptModeData::m_bDesumasu},
    {6104, "カタカナを「・」でつなぐ(&K)", &CoptModeData::m_nNakaguro},
    {6040, "固有名詞を英語のまま表示する(&R)", &CoptModeData::m_bProperNoun},
    {6041, "合成語を分割して訳す(&C)", &CoptModeData::m_bCompound},
    {6043, "「～'s」を常に所有格と訳す(&Y)", &CoptModeData::m_bApostropheS},
    {6105, "完全一致文検索(&E)", &CoptModeData::m_bTmExact},
    {6106, "文型一致文検索(&P)", &CoptModeData::m_bTmPattern},
    {6107, "類似文検索(&S)", &CoptModeData::m_bTmNear},
    {6108, "機械翻訳(&H)", &CoptModeData::m_bTmMachine},
    {6487, "翻訳メモリを訳に反映させる(&T)", &CoptModeData::m_bTmUseInTran},
};
}  // namespace

CoptModePage::CoptModePage() : CoptGroupPage(745, "翻訳") {}

void CoptModePage::CreateControls()
{
    AddGroup("翻訳方法", 10, 8, 540, 230);
    int y = 32;
    for (int i = 0; i < 8; ++i) {
        // The skipped row does not advance y, so no gap shows: the seven visible boxes run from 32
        // to 200 in steps of 28.
        if (kModeBoxes[i].id == 6104)
            continue;
        AddCheck(kModeBoxes[i].id, kModeBoxes[i].text, 26, y, 500);
        y += 28;
    }
    // The middle-dot switch is kept but not offered.
    AddControl<CButton>(6104, BS_AUTOCHECKBOX, J(kModeBoxes[4].text).c_str(), RECT{26, 0, 300, 20});
    AddGroup("訳文生成方法（優先順）", 10, 246, 265, 150);
    for (int i = 8; i < 12; ++i)
        AddCheck(kModeBoxes[i].id, kModeBoxes[i].text, 26, 270 + (i - 8) * 28, 240);
    AddGroup("オプション翻訳", 285, 246, 265, 150);
    AddCheck(6487, kModeBoxes[12].text, 300, 270, 240);
}

void CoptModePage::ShowData()
{
    for (const ModeBox& box : kModeBoxes)
        SetCheck(box.id, m_copy.*box.field != 0);
    // With no memory search chosen, machine translation is shown as checked even if the record
    // says otherwise, so at least one method is always visible.
    if (!m_copy.m_bTmExact && !m_copy.m_bTmPattern && !m_copy.m_bTmNear)
        SetCheck(6108, 1);
    // The box is hidden after it received its value, so StoreData reads the same value back and
    // the setting survives.
    ShowItem(6104, FALSE);
    EnableItem(6104, FALSE);
}

void CoptModePage::StoreData()
{
    if (!m_pCurrent)
        return;
    for (const ModeBox& box : kModeBoxes)
        m_pCurrent->*box.field = GetCheck(box.id);
}

// The style name is checked first. Having no method checked is not refused but corrected by
// turning machine translation on.
BOOL CoptModePage::OnKillActive()
{
    if (!styleNameAccepted(this, AskSheet(OPTREQ_CHECK_STYLE_NAME, 0)))
        return FALSE;
    if (!GetCheck(6105) && !GetCheck(6106) && !GetCheck(6107) && !GetCheck(6108))
        SetCheck(6108, 1);
    return TRUE;
}

// ---- JE translation modes

CoptModeJEPage::CoptModeJEPage() : CoptOptionPage(750, "翻訳") {}

// This page edits two records, the mode and the part data, so it repeats the group page's
// operations for the pair. Call it before LoadCurrent.
void CoptModeJEPage::SetData(CoptInfoData* info, CoptModeJEData* defaults, CoptModeJEData* current,
                             CoptPartJEData* partDefaults, CoptPartJEData* partCurrent)
{
    m_pInfo = info;
    m_pDefault = defaults;
    m_pCurrent = current;
    m_pPartDefault = partDefaults;
    m_pPartCurrent = partCurrent;
}

void CoptModeJEPage::LoadCurrent()
{
    if (m_pCurrent)
        m_copy = *m_pCurrent;
    if (m_pPartCurrent)
        m_partCopy = *m_pPartCurrent;
}

// Needs both records, so that the two copies never come from different states. The modified mark
// lets SaveCurrent or FlushCurrent write the copies back if the page is never opened.
void CoptModeJEPage::ReloadCurrent()
{
    if (!m_pCurrent || !m_pPartCurrent)
        return;
    LoadCurrent();
    m_bModified = TRUE;
    if (m_bCreated)
        ShowData();
}

// Once the page is created, its controls hold the latest input and the copies may be older, so
// StoreData is used; before that, only changed copies are written.
void CoptModeJEPage::FlushCurrent()
{
    if (!m_pCurrent || !m_pPartCurrent)
        return;
    if (m_bCreated) {
        StoreData();
    } else if (m_bModified) {
        *m_pCurrent = m_copy;
        *m_pPartCurrent = m_partCopy;
    }
    m_bModified = FALSE;
}

// Leaves a created page alone, because writing its copies would undo what StoreData took from the
// controls.
void CoptModeJEPage::SaveCurrent()
{
    if (m_bCreated || !m_bModified || !m_pCurrent || !m_pPartCurrent)
        return;
    *m_pCurrent = m_copy;
    *m_pPartCurrent = m_partCopy;
    m_bModified = FALSE;
}

// Takes both defaults or neither. Only the copies and the controls change here; the current
// records follow when the page is stored or saved.
void CoptModeJEPage::ResetDefault()
{
    if (m_pDefault && m_pPartDefault) {
        m_copy = *m_pDefault;
        m_partCopy = *m_pPartDefault;
        m_bModified = TRUE;
    }
    if (m_bCreated)
        ShowData();
}

void CoptModeJEPage::CreateControls()
{
    AddGroup("主語がないとき", 10, 8, 540, 118);
    AddRadio(6178, "主語を補う（入力可）(&M)", 26, 30, 220, TRUE);
    AddCombo(6181, 250, 28, 150, CBS_DROPDOWN);
    AddRadio(6179, "受身にする(&Z)", 26, 60, 220, FALSE);
    AddRadio(6180, "主語を省略する(&O)", 26, 90, 220, FALSE);
    AddCombo(6182, 250, 88, 150, CBS_DROPDOWNLIST);
    AddLabel("（動詞の人称・数を選択します）", 405, 92, 140);
    AddGroup("目的語がないとき", 10, 132, 540, 54);
    AddCheck(6191, "目的語を補う（入力可）(&J)", 26, 154, 220);
    AddCombo(6192, 250, 152, 150, CBS_DROPDOWN);
    // Each row gives the label, the combo box number and the top edge; the label sits 4 lower to
    // line up with the text in the box.
    const struct { const char* label; int id; int y; } lists[] = {
        {"NOTの表記(&N)", 6203, 196}, {"「～している」の訳(&R)", 6205, 228}, {"未知語(&U)", 6208, 260},
        {"冠詞推定(&A)", 6453, 292}, {"数の訳(&K)", 6510, 324}};
    for (const auto& l : lists) {
        AddLabel(l.label, 16, l.y + 4, 170);
        AddCombo(l.id, 190, l.y, 240, CBS_DROPDOWNLIST);
    }
    AddGroup("訳文生成方法（優先順）", 10, 356, 540, 70);
    AddCheck(6198, "完全一致文検索(&E)", 20, 376, 170);
    AddCheck(6199, "文型一致文検索(&P)", 195, 376, 170);
    AddCheck(6200, "類似文検索(&S)", 370, 376, 170);
    AddCheck(6201, "機械翻訳(&H)", 20, 400, 170);
    AddCheck(6492, "翻訳メモリを訳に反映させる(&T)", 195, 400, 300);
}

// The lists have to be filled before ShowData, since an index can only be selected in a filled
// box. m_bCreated comes last, because from then on the other operations trust the controls instead
// of the copies.
BOOL CoptModeJEPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    FillLists();
    ShowData();
    m_bCreated = TRUE;
    return TRUE;
}

// In the subject and object boxes, entry 0 is the user's own text and the fixed words start at 1.
// That matches the stored index, where 0 means free text.
void CoptModeJEPage::FillLists()
{
    if (CComboBox* box = Combo(6181)) {
        box->ResetContent();
        box->AddString(m_pCurrent ? m_pCurrent->m_strSubject.GetString() : "");
        for (const char* s : kOptSubjects)
            box->AddString(s);
    }
    fill(Combo(6182), {"Be …/Take …", "Am …/Take …", "Are …/Take …", "Is …/Takes …"});
    if (CComboBox* box = Combo(6192)) {
        box->ResetContent();
        box->AddString(m_pCurrent ? m_pCurrent->m_strObject.GetString() : "");
        for (const char* s : kOptObjects)
            box->AddString(s);
    }
    fill(Combo(6203), {"is not/cannot", "isn't/can't"});
    fill(Combo(6205), {"現在形で訳す", "現在進行形で訳す", "完了形で訳す"});
    fill(Combo(6208), {"原文のまま", "ローマ字にする"});
    fill(Combo(6453), {"自動", "無冠詞優先"});
    fill(Combo(6510), {"自動", "契約書（\"one hundred (100)\"）", "数字（\"100\"）", "スペルアウト（\"one hundred\"）"});
}

// Choice 0 opens the subject box, choice 2 the verb list, and choice 1 neither.
void CoptModeJEPage::EnableSubjectBoxes(int subject)
{
    EnableItem(6181, subject == 0);
    EnableItem(6182, subject == 2);
}

void CoptModeJEPage::ShowData()
{
    SetRadio(6178, 3, m_copy.m_nSubject);
    // The free text goes in first, and a fixed word replaces it if the index is above 0. In the
    // other order the text would cover the selected word.
    SetItemText(6181, m_copy.m_strSubject);
    if (CComboBox* box = Combo(6181); box && m_copy.m_nSubjectIndex > 0)
        box->SetCurSel(m_copy.m_nSubjectIndex);
    if (CComboBox* box = Combo(6182))
        box->SetCurSel(m_copy.m_nSubjectSub);
    EnableSubjectBoxes(m_copy.m_nSubject);
    SetCheck(6191, m_copy.m_nObject);
    SetItemText(6192, m_copy.m_strObject);
    if (CComboBox* box = Combo(6192); box && m_copy.m_nObjectIndex > 0)
        box->SetCurSel(m_copy.m_nObjectIndex);
    EnableItem(6192, m_copy.m_nObject != 0);
    if (CComboBox* box = Combo(6203))
        box->SetCurSel(m_copy.m_bNotShort ? 1 : 0);
    if (CComboBox* box = Combo(6205))
        box->SetCurSel(m_copy.m_nAspect);
    SetCheck(6198, m_copy.m_bTmExact);
    SetCheck(6199, m_copy.m_bTmPattern);
    SetCheck(6200, m_copy.m_bTmNear);
    // As on the EJ page, machine translation is shown as checked when no memory search is on.
    SetCheck(6201, m_copy.m_bTmMachine || (!m_copy.m_bTmExact && !m_copy.m_bTmPattern && !m_copy.m_bTmNear));
    SetCheck(6492, m_copy.m_bTmUseInTran);
    if (CComboBox* box = Combo(6208))
        box->SetCurSel(m_copy.m_nUnknownWord ? 1 : 0);
    if (CComboBox* box = Combo(6453))
        box->SetCurSel(m_copy.m_nArticle);
    // The record holds the number style as a word, which is turned back into its list position; an
    // unknown word shows the first entry.
    int number = 0;
    for (int i = 0; i < 4; ++i)
        if (m_partCopy.m_astrPart == kOptNumberWords[i])
            number = i;
    if (CComboBox* box = Combo(6510))
        box->SetCurSel(number);
}

void CoptModeJEPage::StoreData()
{
    if (!m_pCurrent || !m_pPartCurrent)
        return;
    CoptModeJEData& m = *m_pCurrent;
    m.m_nSubject = GetRadio(6178, 3);
    // Gives the position of a fixed word counted from 1, ignoring case, or 0 for free text. A
    // match with the third word of the list gives 3.
    auto pronoun = [](const CString& text, const char* const* list, int count) {
        for (int i = 0; i < count; ++i)
            if (text.CompareNoCase(list[i]) == 0)
                return i + 1;
        return 0;
    };
    const CString subject = GetItemText(6181);
    // When a fixed word is chosen only the index changes. m_strSubject keeps the last free text,
    // which FillLists offers again as entry 0.
    if (const int index = pronoun(subject, kOptSubjects, 7)) {
        m.m_nSubjectIndex = index;
    } else {
        m.m_nSubjectIndex = 0;
        m.m_strSubject = subject;
    }
    m.m_nSubjectSub = selection(Combo(6182));
    m.m_nObject = GetCheck(6191);
    const CString object = GetItemText(6192);
    // Same rule as for the subject, with eight fixed words instead of seven.
    if (const int index = pronoun(object, kOptObjects, 8)) {
        m.m_nObjectIndex = index;
    } else {
        m.m_nObjectIndex = 0;
        m.m_strObject = object;
    }
    m.m_bNotShort = selection(Combo(6203));
    m.m_nAspect = selection(Combo(6205));
    m.m_bTmExact = GetCheck(6198);
    m.m_bTmPattern = GetCheck(6199);
    m.m_bTmNear = GetCheck(6200);
    m.m_bTmMachine = GetCheck(6201);
    m.m_bTmUseInTran = GetCheck(6492);
    m.m_nUnknownWord = selection(Combo(6208));
    const CString article = GetItemText(6453);
    // The article setting is taken from the text of the entry, not from its position, so this
    // string has to stay equal to the second entry in FillLists.
    m.m_nArticle = article.CompareNoCase(J("無冠詞優先").c_str()) == 0 ? 1 : 0;
    // The limit of 3 keeps the index within the four words that ShowData searches.
    m_pPartCurrent->m_astrPart = kOptNumberWords[std::min(3, selection(Combo(6510)))];
}

BOOL CoptModeJEPage::OnKillActive()
{
    if (!styleNameAccepted(this, AskSheet(OPTREQ_CHECK_STYLE_NAME, 0)))
        return FALSE;
    // Only the two boxes that accept typing are checked. A text of 20 passes; one of 21 is
    // reported, gets the focus and keeps the page.
    for (int id : {6181, 6192}) {
        if (GetItemText(id).GetLength() > 20) {
            CString text;
            text.Format(J("入力された文字数が制限値を超えました。%d 文字以内で入力してください。").c_str(), 20);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* box = GetDlgItem(id))
                box->SetFocus();
            return FALSE;
        }
    }
    // With nothing checked, machine translation is turned on rather than the page refused.
    if (!GetCheck(6198) && !GetCheck(6199) && !GetCheck(6200) && !GetCheck(6201))
        SetCheck(6201, 1);
    return TRUE;
}

BOOL CoptModeJEPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= 6178 && id <= 6180) {
        // The three radio numbers are consecutive, so the difference is the choice itself: 6180
        // gives 2 and opens the verb list.
        EnableSubjectBoxes(id - 6178);
    } else if (HIWORD(wParam) == BN_CLICKED && id == 6191) {
        EnableItem(6192, GetCheck(6191));
    }
    // The message goes on to the base class even after it was used here.
    return CoptOptionPage::OnCommand(wParam, lParam);
}

// ---- English checking

CoptSpellPage::CoptSpellPage() : CoptGroupPage(746, "英文チェック") {}

void CoptSpellPage::CreateControls()
{
    AddGroup("チェック項目", 10, 8, 540, 84);
    AddRadio(6123, "スペルのみチェック(&S)", 26, 32, 400, TRUE);
    AddRadio(6124, "スペル＋文法チェック(&G)", 26, 60, 400, FALSE);
    // This group box has a number of its own so that EnableLevels can grey it together with its
    // radio buttons.
    AddGroup("文法チェックのレベル", 10, 100, 540, 112, 6125);
    AddRadio(6126, "カジュアル （プライベートな文書）(&C)", 26, 124, 500, TRUE);
    AddRadio(6127, "標準 （一般的に使用される書類など）(&T)", 26, 152, 500, FALSE);
    AddRadio(6128, "フォーマル （契約／ビジネスの正式書類など）(&F)", 26, 180, 500, FALSE);
}

// Relies on the group box and the three levels having consecutive numbers, 6125 to 6128. They are
// enabled only for kind 1, spelling with grammar.
void CoptSpellPage::EnableLevels(int kind)
{
    for (int id = 6125; id <= 6128; ++id)
        EnableItem(id, kind == 1);
}

void CoptSpellPage::ShowData()
{
    // Any stored value other than 1 is shown as spelling only, so a radio button is always
    // selected.
    const int kind = m_copy.m_nSpellCheck == 1 ? 1 : 0;
    SetRadio(6123, 2, kind);
    SetRadio(6126, 3, m_copy.m_nSyntaxLevel);
    EnableLevels(kind);
}

void CoptSpellPage::StoreData()
{
    if (!m_pCurrent)
        return;
    m_pCurrent->m_nSpellCheck = GetRadio(6123, 2);
    m_pCurrent->m_nSyntaxLevel = GetRadio(6126, 3);
}

// The radio buttons cannot hold wrong input, so only the sheet's style name can keep this page.
BOOL CoptSpellPage::OnKillActive()
{
    return styleNameAccepted(this, AskSheet(OPTREQ_CHECK_STYLE_NAME, 0));
}

BOOL CoptSpellPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Follows the click at once; 6124 less 6123 gives 1, which enables the levels.
    if (HIWORD(wParam) == BN_CLICKED && (id == 6123 || id == 6124))
        EnableLevels(id - 6123);
    return CoptGroupPage::OnCommand(wParam, lParam);
}

// ---- Fonts and colours

namespace {
// One row ties a colour button to its label and to the slot that both m_crColor and m_pColor use
// for it.
struct ColorItem {
    int id;
    const char* label;
    int color;
};
// By group: phrases, translations, others.
const ColorItem kColorItems[] = {
    {6139, "レベル1(&1):", OPTCOLOR_PHRASE1},    {6142, "レベル2(&2):", OPTCOLOR_PHRASE2},
    {6146, "レベル3(&3):", OPTCOLOR_PHRASE3},    {6148, "レベル4(&4):", OPTCOLOR_PHRASE4},
    {6150, "完全一致(&E):", OPTCOLOR_EXACT},     {6152, "文型一致(&P):", OPTCOLOR_PATTERN},
    {6154, "類似文(&N):", OPTCOLOR_FUZZY},       {6156, "機械翻訳(&H):", OPTCOLOR_MACHINE},
    {6164, "学習辞書(&L):", OPTCOLOR_LEARNING},  {6389, "自動辞書選択(&A):", OPTCOLOR_AUTOSELECT},
    {6295, "HTMLタグ(&T):", OPTCOLOR_HTML},      {6162, "翻訳しない(&S):", OPTCOLOR_NOTRANSLATE},
    {6160, "編集文番号(&D):", OPTCOLOR_EDITED},  {6415, "背景1(&B):", OPTCOLOR_BACK1},
    {6393, "背景2(&C):", OPTCOLOR_BACK2},        {6417, "特殊文字(&Z):", OPTCOLOR_SPECIAL},
    {6397, "定義語(&W):", OPTCOLOR_DEFINED},
};
// Offered for scalable fonts. The ascending order matters to refreshSizes, which takes the last
// entry not above the wanted size.
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}  // namespace

CoptFontPage::CoptFontPage() : CoptGroupPage(747, "フォントと配色") {}

// Leaves out names that start with "@", private families, names without a code page 932 form and
// names of 32 bytes or more, which would not fit in lfFaceName with the closing zero.
std::vector<CString> CoptFontPage::FaceNames(int list)
{
    const QStringList families = QFontDatabase::families(list == 0 ? QFontDatabase::Japanese : QFontDatabase::Latin);
    std::vector<CString> names;
    for (const QString& family : families) {
        if (family.startsWith('@') || QFontDatabase::isPrivateFamily(family))
            continue;
        const std::string name = platform::toCp932(family);
        if (!name.empty() && name.size() < 32)
            names.emplace_back(name.c_str());
    }
    return names;
}

// A scalable or unknown family, or one that reports no sizes, gets the standard list; a bitmap
// font gets only its own sizes.
std::vector<int> CoptFontPage::FaceSizes(const char* face)
{
    std::vector<int> sizes;
    const QString family = platform::fromCp932(face ? face : "");
    if (family.isEmpty() || QFontDatabase::isScalable(family) || QFontDatabase::pointSizes(family).isEmpty()) {
        sizes.assign(std::begin(kStandardSizes), std::end(kStandardSizes));
        return sizes;
    }
    for (int size : QFontDatabase::pointSizes(family)) {
        // Removing the size before appending it drops duplicates and keeps the last position: 10,
        // 12, 10 becomes 12, 10.
        sizes.erase(std::remove(sizes.begin(), sizes.end(), size), sizes.end());
        sizes.push_back(size);
    }
    return sizes;
}

// Both fonts share one size, so the shorter and thus more restricted list wins: 5 bitmap sizes
// beat the 16 standard ones. Equal lengths give the Japanese list. The result refers to an
// argument, so both must outlive it.
const std::vector<int>& CoptFontPage::PickSizes(const std::vector<int>& japanese, const std::vector<int>& european)
{
    return european.size() < japanese.size() ? european : japanese;
}

void CoptFontPage::CreateControls()
{
    AddGroup("フォント", 10, 4, 540, 134);
    AddLabel("和文(&J):", 20, 30, 70);
    // The face boxes are sorted, so an entry's position says nothing about the order in FaceNames;
    // faces are therefore selected and stored by text.
    AddCombo(6633, 92, 26, 200, CBS_DROPDOWNLIST | CBS_SORT);
    m_pSample[0] = AddControl<CoptSamplePreview>(6636, WS_VISIBLE, nullptr, RECT{300, 24, 540, 58});
    AddLabel("欧文(&U):", 20, 68, 70);
    AddCombo(6634, 92, 64, 200, CBS_DROPDOWNLIST | CBS_SORT);
    m_pSample[1] = AddControl<CoptSamplePreview>(6637, WS_VISIBLE, nullptr, RECT{300, 62, 540, 96});
    AddLabel("サイズ(&Z):", 20, 106, 70);
    AddCombo(6635, 92, 102, 80, CBS_DROPDOWN);
    AddCheck(6582, "行詰めする(&Y)", 200, 104, 200);
    struct Group { const char* title; int first; int count; int x; int y; int height; };
    const Group groups[] = {{"フレーズの色", 0, 4, 10, 144, 134},
                            {"訳文(文番号)の色", 4, 4, 190, 144, 134},
                            {"その他の色", 8, 9, 10, 284, 144}};
    for (const Group& g : groups) {
        AddGroup(g.title, g.x, g.y, g.first == 8 ? 540 : 170, g.height);
        for (int i = 0; i < g.count; ++i) {
            const ColorItem& item = kColorItems[g.first + i];
            int x = g.x + 10, y = g.y + 24 + i * 27;
            // The third group fills columns of four. Its ninth item, i = 8, lands in column 2, row
            // 0, at x = 10 + 10 + 360 = 380 and y = 284 + 24 = 308.
            if (g.first == 8) {
                x = g.x + 10 + (i / 4) * 180;
                y = g.y + 24 + (i % 4) * 27;
            }
            // The label takes the button's number less 1000, so that a colour can be hidden
            // together with its label.
            AddLabel(item.label, x, y + 3, 112, 20, item.id - 1000);
            m_pColor[item.color] =
                AddControl<CoptColorButton>(item.id, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{x + 112, y, x + 160, y + 24});
        }
    }
}

BOOL CoptFontPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The faces must be in the boxes before ShowData, which selects them by name.
    for (int list = 0; list < 2; ++list)
        if (CComboBox* box = Combo(list == 0 ? 6633 : 6634))
            for (const CString& name : FaceNames(list))
                box->AddString(name);
    // The special-character colour is carried, not offered.
    ShowItem(6417, FALSE);
    EnableItem(6417, FALSE);
    ShowItem(6417 - 1000, FALSE);
    ShowData();
    m_bCreated = TRUE;
    return TRUE;
}

// Refills the size list for the two chosen faces and selects the last size not above typed. With
// the standard list, 13 selects 12, and 0 selects the first entry, 8. The caller reads the old
// size beforehand, because the list is emptied here.
void CoptFontPage::refreshSizes(int typed)
{
    const std::vector<int> japanese = FaceSizes(GetItemText(6633));
    const std::vector<int> european = FaceSizes(GetItemText(6634));
    const std::vector<int>& sizes = PickSizes(japanese, european);
    CComboBox* box = Combo(6635);
    if (!box)
        return;
    box->ResetContent();
    int pick = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        CString text;
        text.Format("%d", sizes[i]);
        box->AddString(text);
        if (sizes[i] <= typed)
            pick = static_cast<int>(i);
    }
    box->SetCurSel(sizes.empty() ? -1 : pick);
}

void CoptFontPage::updateSamples(int size)
{
    // Outside 2 to 72, the range OnKillActive accepts, the samples keep their last look.
    if (size < 2 || size > 72)
        return;
    const char* texts[2] = {nullptr, "AaBbYyZz"};
    // Held in a local variable because texts[0] points into it until the loop ends.
    const std::string japanese = J("Aaあぁアァ亜宇");
    texts[0] = japanese.c_str();
    for (int list = 0; list < 2; ++list) {
        if (!m_pSample[list])
            continue;
        LOGFONT font{};
        font.lfHeight = heightOfPoints(size);
        font.lfCharSet = list == 0 ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
        setFace(font, GetItemText(list == 0 ? 6633 : 6634));
        m_pSample[list]->SetSample(font, texts[list]);
    }
}

void CoptFontPage::ShowData()
{
    SetCheck(6582, m_copy.m_bCondenseLines);
    // The faces are selected before refreshSizes, which reads them from the boxes to choose the
    // size list.
    selectExact(Combo(6633), m_copy.m_lfJapanese.lfFaceName);
    selectExact(Combo(6634), m_copy.m_lfEuropean.lfFaceName);
    int typed = 0;
    OptCheckNumber(GetItemText(6635), 0, 1000, &typed);
    refreshSizes(typed);
    CString size;
    size.Format("%d", m_copy.m_nPointSize);
    // A stored size missing from the list, such as 13 in the standard one, is put in as typed text
    // instead.
    if (selectExact(Combo(6635), size) < 0)
        SetItemText(6635, size);
    updateSamples(m_copy.m_nPointSize);
    for (const ColorItem& item : kColorItems)
        if (m_pColor[item.color])
            m_pColor[item.color]->SetColor(m_copy.m_crColor[item.color], TRUE);
}

void CoptFontPage::StoreData()
{
    if (!m_pCurrent)
        return;
    CoptFontData& f = *m_pCurrent;
    int size = 0;
    // The upper limit is the largest int, so no range is enforced here; the check for 2 to 72
    // belongs to OnKillActive.
    OptCheckNumber(GetItemText(6635), 0, 0x7FFFFFFF, &size);
    f.m_nPointSize = size;
    f.m_bCondenseLines = GetCheck(6582);
    // Starts from the copy's font, so that everything except face and height is carried over
    // unchanged.
    f.m_lfJapanese = m_copy.m_lfJapanese;
    setFace(f.m_lfJapanese, GetItemText(6633));
    f.m_lfJapanese.lfHeight = heightOfPoints(size);
    f.m_lfEuropean = m_copy.m_lfEuropean;
    setFace(f.m_lfEuropean, GetItemText(6634));
    f.m_lfEuropean.lfHeight = heightOfPoints(size);
    // The hidden special-character button is included, so its colour passes through unchanged.
    for (const ColorItem& item : kColorItems)
        if (m_pColor[item.color])
            f.m_crColor[item.color] = m_pColor[item.color]->GetColor();
}

// Text with other characters than digits, or a size outside 2 to 72, is reported and keeps the
// page. No style name is asked for, because this page is added only to the options sheet, which
// has no name box.
BOOL CoptFontPage::OnKillActive()
{
    int size = 0;
    const int result = OptCheckNumber(GetItemText(6635), 2, 72, &size);
    if (result < 0) {
        OptShowNumberError(result, 2, 72);
        if (CWnd* box = GetDlgItem(6635))
            box->SetFocus();
        return FALSE;
    }
    return TRUE;
}

BOOL CoptFontPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The cast picks out the colour buttons, so other clicked controls pass through untouched.
    if (code == BN_CLICKED)
        if (auto* button = dynamic_cast<CoptColorButton*>(GetDlgItem(id)))
            button->Pick();
    if (code == CBN_SELCHANGE && (id == 6633 || id == 6634)) {
        int typed = 0;
        OptCheckNumber(GetItemText(6635), 0, 1000, &typed);
        refreshSizes(typed);
        // The size is read again because refreshSizes may have moved it to a neighbour, and the
        // samples should show the size now selected.
        int size = 0;
        OptCheckNumber(GetItemText(6635), 0, 1000, &size);
        updateSamples(size);
    } else if (code == CBN_SELCHANGE && id == 6635) {
        int size = 0;
        OptCheckNumber(GetItemText(6635), 0, 1000, &size);
        updateSamples(size);
    }
    return CoptGroupPage::OnCommand(wParam, lParam);
}

// ---- Editor switches

CoptEditorPage::CoptEditorPage() : CoptGroupPage(756, "書式") {}

void CoptEditorPage::CreateControls()
{
    AddGroup("エディタの書式", 10, 8, 540, 170);
    AddCheck(6400, "属性エリアを表示する(&L)", 26, 32, 400);
    AddCheck(6398, "文番号エリアを表示する(&S)", 26, 60, 400);
    AddCheck(6399, "文番号をゼロ詰で表示する(&Z)", 26, 88, 400);
    AddCheck(6401, "罫線を表示する(&R)", 26, 116, 400);
    AddCheck(6504, "ブックマークエリアを表示する(&B)", 26, 144, 400);
    AddGroup("訳語対応", 10, 188, 540, 60);
    AddCheck(6418, "マウスカーソル位置の訳語対応を強調する(&M)", 26, 212, 480);
}

// Every box here has a matching line in StoreData; a switch added to only one of the two would be
// lost or never shown.
void CoptEditorPage::ShowData()
{
    SetCheck(6400, m_copy.m_bDispAttr);
    SetCheck(6398, m_copy.m_bDispNum);
    SetCheck(6399, m_copy.m_bZeroFormat);
    SetCheck(6401, m_copy.m_bRuledLine);
    SetCheck(6504, m_copy.m_bDispBookmark);
    SetCheck(6418, m_copy.m_bMouseOver);
}

// Writes to the current record, leaving the copy with the values last loaded.
void CoptEditorPage::StoreData()
{
    if (!m_pCurrent)
        return;
    m_pCurrent->m_bDispAttr = GetCheck(6400);
    m_pCurrent->m_bDispNum = GetCheck(6398);
    m_pCurrent->m_bZeroFormat = GetCheck(6399);
    m_pCurrent->m_bRuledLine = GetCheck(6401);
    m_pCurrent->m_bDispBookmark = GetCheck(6504);
    m_pCurrent->m_bMouseOver = GetCheck(6418);
}

// ---- System

CoptSystemPage::CoptSystemPage() : CoptGroupPage(755, "システム共通") {}

void CoptSystemPage::CreateControls()
{
    AddGroup("自動バックアップ", 10, 4, 540, 96);
    AddLabel("指定された間隔で自動的に作業中の文書のバックアップファイルを作成します。\n間隔は分単位で指定します。0 にすると作成しません。",
             24, 24, 516, 40);
    AddLabel("間隔:(&I)", 24, 70, 60);
    AddEdit(6346, 88, 66, 60);
    AddControl<CSpinButtonCtrl>(6348, WS_VISIBLE, nullptr, RECT{150, 66, 170, 90});
    AddLabel("分", 176, 70, 30);
    AddGroup("画面配置情報のリセット", 10, 106, 540, 84);
    AddLabel("起動時の画面及びコントロールペインやツールバーの配置を初期状態に戻します。※次回の起動時から有効です。",
             24, 124, 516, 38);
    AddCheck(6344, "初期状態に戻す(&D)", 24, 162, 300);
    AddGroup("新規ウィンドウの表示方法", 10, 196, 540, 54);
    AddRadio(6390, "EJのみ(&E)", 24, 218, 150, TRUE);
    AddRadio(6391, "JEのみ(&J)", 184, 218, 150, FALSE);
    AddRadio(6392, "EJ,JE両方とも(&B)", 344, 218, 190, FALSE);
    AddGroup("起動時の共有ファイルの読み込み", 10, 256, 540, 62, 6662);
    AddCheck(6560, "更新された共有ファイルを読み込む(&H)", 24, 276, 300);
    AddCheck(6677, "読み込む前に確認メッセージを表示する(&C)", 24, 296, 340);
    AddGroup("翻訳メモリの準備", 10, 324, 540, 84, 6433);
    AddLabel("翻訳メモリを使用できるように準備するタイミングを指定します。", 24, 344, 516, 20, 6432);
    AddRadio(6394, "アプリケーション起動時(&S)", 24, 372, 240, TRUE);
    AddRadio(6395, "翻訳メモリ使用開始時(&U)", 270, 372, 240, FALSE);
}

void CoptSystemPage::ShowData()
{
    SetCheck(6344, m_copy.m_bResetLayout);
    // The arrows cover the same 0 to 60 that the typed interval is checked against.
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(6348)))
        spin->SetRange(0, 60);
    // m_nAccepted holds the last valid interval and starts with the stored one, so StoreData has a
    // value to write when the text is unusable.
    m_nAccepted = m_copy.m_nBackupInterval;
    CString text;
    text.Format("%d", m_copy.m_nBackupInterval);
    SetItemText(6346, text);
    SetRadio(6390, 3, m_copy.m_nNewWindowType);
    SetRadio(6394, 2, m_copy.m_nTmPrepare);
    // This workbench shares no files: the shared-file group is not offered,
    // and the memory group takes its room once.
    for (int id : {6662, 6560, 6677})
        ShowItem(id, FALSE);
    // ShowData runs again after a reset or a reload, and the move is relative. Without the flag
    // the label at 344 would go to 279 the first time and to 214 the second.
    if (!m_bMoved) {
        m_bMoved = TRUE;
        for (int id : {6433, 6432, 6394, 6395})
            if (CWnd* item = GetDlgItem(id); item && item->widget())
                item->widget()->move(item->widget()->x(), item->widget()->y() - 65);
    }
}

void CoptSystemPage::StoreData()
{
    if (!m_pCurrent)
        return;
    // Only a result of 1 replaces the accepted interval; an empty box or "90" leaves the earlier
    // one to be stored.
    int value = 0;
    if (OptCheckNumber(GetItemText(6346), 0, 60, &value) == 1)
        m_nAccepted = value;
    m_pCurrent->m_bResetLayout = GetCheck(6344);
    m_pCurrent->m_nBackupInterval = m_nAccepted;
    m_pCurrent->m_nNewWindowType = GetRadio(6390, 3);
    m_pCurrent->m_nTmPrepare = GetRadio(6394, 2);
    m_pCurrent->m_bDownloadOnBoot = GetCheck(6560);
    m_pCurrent->m_bDownloadOnBootConfirm = GetCheck(6677);
}

// Wrong input keeps the page and shows the permitted range. An empty box lets the user leave, and
// the last accepted interval stays in force.
BOOL CoptSystemPage::OnKillActive()
{
    int value = 0;
    const int result = OptCheckNumber(GetItemText(6346), 0, 60, &value);
    if (result < 0) {
        OptShowNumberError(result, 0, 60);
        if (CWnd* edit = GetDlgItem(6346))
            edit->SetFocus();
        return FALSE;
    }
    if (result == 1)
        m_nAccepted = value;
    return TRUE;
}

BOOL CoptSystemPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id == 6560)
        EnableItem(6677, GetCheck(6560));
    // Asks only when the box is being turned on and the copy does not hold the choice yet. After
    // Yes the copy remembers it, so clearing and setting the box again does not ask twice; after
    // No both are cleared and the next click asks again.
    if (HIWORD(wParam) == BN_CLICKED && id == 6344 && !m_copy.m_bResetLayout && GetCheck(6344)) {
        const int answer = MessageBoxA(
            m_hWnd,
            J("起動画面の位置やサイズ及びコントロールペインやツールバーを初期状態に戻します。\nカスタマイズされたツールバーも初期化されて復元されませんが、よろしいですか?").c_str(),
            J("画面情報のリセット").c_str(), MB_YESNO | MB_ICONQUESTION);
        m_copy.m_bResetLayout = answer == IDYES;
        SetCheck(6344, m_copy.m_bResetLayout);
    }
    return CoptGroupPage::OnCommand(wParam, lParam);
}

// ---- Settings file and reset-all

CoptOtherPage::CoptOtherPage() : CoptGroupPage(748, "一括設定") {}

void CoptOtherPage::CreateControls()
{
    AddGroup("設定情報のインポート／エクスポート", 10, 8, 540, 100);
    AddLabel("設定情報をファイルに保存したりファイルから読み込んだりできます。", 24, 32, 516);
    AddButton(6166, "インポート(&I)...", 24, 64, 140);
    AddButton(6169, "エクスポート(&E)...", 174, 64, 140);
    AddGroup("設定情報のリセット", 10, 118, 540, 100);
    AddLabel("すべての設定情報を初期状態にします。", 24, 142, 516);
    AddButton(6175, "すべてリセット(&A)...", 24, 174, 160);
}

// The argument 0 makes the sheet grey its own reset button as this page comes up; the page has a
// reset-all button instead.
BOOL CoptOtherPage::OnSetActive()
{
    AskSheet(OPTREQ_ENABLE_RESET, 0);
    return TRUE;
}

// The three buttons are finished here and return TRUE; everything else goes to the group page.
BOOL CoptOtherPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 6166: Import(); return TRUE;
        case 6169: Export(); return TRUE;
        case 6175: ResetAll(); return TRUE;
        default: break;
        }
    }
    return CoptGroupPage::OnCommand(wParam, lParam);
}

namespace {
// Pairs of a description and a pattern, separated by bars and closed by a double bar, as MFC file
// dialogs expect.
const char* const kSettingsFilter = "環境設定情報ファイル (*.ini)|*.ini|すべてのファイル|*||";
}

void CoptOtherPage::Import()
{
    CFileDialog dialog(TRUE, nullptr, m_copy.m_strSettingsFile, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       J(kSettingsFilter).c_str(), this);
    const std::string title = J("環境設定情報のインポート");
    dialog.m_ofn.strTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    // The question comes after the file is chosen, so cancelling the dialog needs no second
    // answer. Anything but Yes leaves the settings alone.
    if (MessageBoxA(m_hWnd,
                    J("指定ファイルから読み込んだ内容を設定します。現在の設定内容は変更されます。\nよろしいですか?").c_str(),
                    title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const CString path = dialog.GetPathName();
    // The sheet gets a bare pointer to the text; path stays alive until the answer is back.
    AskSheet(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(path.GetString()));
    // Set after the request, because a successful import reloads this page's copy too and would
    // overwrite the path. It is remembered whatever the sheet answered, as the next dialog's
    // proposal.
    m_copy.m_strSettingsFile = path;
}

// Needs no question of its own, since the dialog asks before an existing file is overwritten. A
// name typed without an extension gets "ini".
void CoptOtherPage::Export()
{
    CFileDialog dialog(FALSE, "ini", m_copy.m_strSettingsFile, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       J(kSettingsFilter).c_str(), this);
    dialog.m_ofn.strTitle = J("環境設定情報のエクスポート").c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    AskSheet(OPTREQ_EXPORT, reinterpret_cast<LPARAM>(path.GetString()));
    m_copy.m_strSettingsFile = path;
}

// After a Yes the sheet does the work, and its reset covers this page as well. The defaults reach
// the pages' copies and controls, not yet the current records.
void CoptOtherPage::ResetAll()
{
    if (MessageBoxA(m_hWnd, J("すべての設定を初期状態へリセットします。\nよろしいですか?").c_str(),
                    J("環境設定情報のリセット").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    AskSheet(OPTREQ_RESET_ALL, 0);
}
