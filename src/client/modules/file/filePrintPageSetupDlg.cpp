// The page set-up dialog. A margin check that fails puts the application's
// margins back as they were, so that a refused set-up changes nothing.
#include "filePrintPageSetupDlg.h"

#include "libs/mrmsg/msgApi.h"
#include "platform/app.h"
#include "platform/desktop.h"
#include "platform/stdids.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/print.h"

#include <cstdlib>
#include <cstring>

namespace {

// The code field goes into the header or footer text with one ampersand; the text field is the
// menu label, where && shows as a single & instead of marking a mnemonic.
struct Code {
    const char* code;
    const char* text;  // UTF-8
};

// Menu 846's items, in its order; separators after the fifth, ninth and
// thirteenth.
const Code kCodes[] = {
    {"&T", "&&T 文書名"},           {"&f", "&&f ファイル名"},       {"&F", "&&F フルパス名"},
    {"&p", "&&p ページ"},           {"&P", "&&P 総ページ"},         {"&d", "&&d 印刷日付1"},
    {"&D", "&&D 印刷日付2"},        {"&m", "&&m 印刷時刻1"},        {"&M", "&&M 印刷時刻2"},
    {"&u", "&&u ファイル更新日付1"}, {"&U", "&&U ファイル更新日付2"}, {"&v", "&&v ファイル更新時刻1"},
    {"&V", "&&V ファイル更新時刻2"}, {"|", "｜　区切り記号"},
};
// Must equal the length of kCodes, because the menu loop and CodeOfCommand index the table by it.
// It must also stay at 20 or less: header ids start at 37300 and footer ids at 37320, and a longer
// table would make the ranges overlap.
constexpr int kCodeCount = 14;

RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

CString textOf(CWnd* w)
{
    CString text;
    if (w)
        w->GetWindowText(text);
    return text;
}

CString number(int value)
{
    CString s;
    s.Format("%d", value);
    return s;
}

// The memcmp takes in the whole LOGFONT: weight and charset count, and so do the bytes behind the
// face name's terminator.
bool sameSettings(const DdataAppParamPrint& a, const DdataAppParamPrint& b)
{
    return a.m_nType == b.m_nType && a.m_nMarginTop == b.m_nMarginTop && a.m_nMarginBottom == b.m_nMarginBottom &&
           a.m_nMarginLeft == b.m_nMarginLeft && a.m_nMarginRight == b.m_nMarginRight &&
           a.m_strHeader == b.m_strHeader && a.m_strFooter == b.m_strFooter && a.m_nHeaderSpace == b.m_nHeaderSpace &&
           a.m_nFooterSpace == b.m_nFooterSpace && a.m_nSentNum == b.m_nSentNum && a.m_nBorder == b.m_nBorder &&
           std::memcmp(&a.m_lfFont, &b.m_lfFont, sizeof(LOGFONT)) == 0;
}

}  // namespace

// Works on a copy, so the application's settings stay untouched until OnOK. With a null pAppParam
// the copy keeps its default values, Reset does nothing and OK ends the dialog as Cancel.
CfilePrintPageSetupDlg::CfilePrintPageSetupDlg(CdataAppParam* pAppParam, CWnd* pParent)
    : CDialog(IDD_PRINT_PAGE_SETUP, pParent), m_pAppParam(pAppParam)
{
    if (m_pAppParam)
        m_print = m_pAppParam->m_print;
}

BOOL CfilePrintPageSetupDlg::LoadCodeMenu(CMenu& menu)
{
    // The menu resource, registered the first time as the resource script would.
    if (!platform::findMenuResource(IDR_PRINT_CODES)) {
        std::vector<platform::MenuItem> popups;
        for (int which = 0; which < 2; ++which) {
            platform::MenuItem popup;
            popup.text = J(which == 0 ? "ヘッダー" : "フッター");
            // Ids follow the table index, not the menu position, so separators do not shift them:
            // header item 3 is 37303 and inserts &p.
            const UINT first = which == 0 ? ID_PSET_HEADER_CODE_FIRST : ID_PSET_FOOTER_CODE_FIRST;
            for (int i = 0; i < kCodeCount; ++i) {
                popup.items.push_back({first + static_cast<UINT>(i), J(kCodes[i].text), {}});
                if (i == 4 || i == 8 || i == 12)
                    popup.items.push_back({});
            }
            popups.push_back(popup);
        }
        platform::setMenuResource(IDR_PRINT_CODES, popups);
    }
    return menu.LoadMenu(IDR_PRINT_CODES);
}

// Maps back by offset: 37303 gives entry 3, &p, and 37333 gives entry 13, the bar. Ids 37314 to
// 37319 lie between the ranges and give an empty string, by which OnCommand tells code commands
// from other ids.
CString CfilePrintPageSetupDlg::CodeOfCommand(UINT id)
{
    for (const UINT first : {UINT(ID_PSET_HEADER_CODE_FIRST), UINT(ID_PSET_FOOTER_CODE_FIRST)})
        if (id >= first && id < first + kCodeCount)
            return kCodes[id - first].code;
    return CString();
}

// The position in this list is also the position in the size box, since fillSizes adds the sizes
// in this order and selects by index.
const std::vector<int>& CfilePrintPageSetupDlg::ScalableSizes()
{
    static const std::vector<int> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

void CfilePrintPageSetupDlg::CreateControls()
{
    const DWORD tab = WS_VISIBLE | WS_TABSTOP;
    AddControl<CButton>(0xffff, WS_VISIBLE | BS_GROUPBOX, J("印刷形式").c_str(), rect(10, 8, 230, 108));
    // WS_GROUP starts the radio group, and the next two buttons join it by being created directly
    // after; checking one then clears the others.
    AddControl<CButton>(IDC_PSET_PAIR, tab | WS_GROUP | BS_AUTORADIOBUTTON, J("対訳(&T)").c_str(), rect(22, 30, 200, 22));
    AddControl<CButton>(IDC_PSET_SOURCE, tab | BS_AUTORADIOBUTTON, J("原文のみ(&O)").c_str(), rect(22, 56, 200, 22));
    AddControl<CButton>(IDC_PSET_TRANSLATION, tab | BS_AUTORADIOBUTTON, J("訳文のみ(&D)").c_str(),
                        rect(22, 82, 200, 22));
    AddControl<CButton>(IDC_PSET_SENTNUM, tab | BS_AUTOCHECKBOX, J("文番号を描画する(&N)").c_str(),
                        rect(256, 30, 230, 22));
    AddControl<CButton>(IDC_PSET_BORDER, tab | BS_AUTOCHECKBOX, J("境界線を描画する(&E)").c_str(),
                        rect(256, 56, 230, 22));
    AddControl<CButton>(0xffff, WS_VISIBLE | BS_GROUPBOX, J("余白（mm）").c_str(), rect(10, 124, 476, 62));
    const struct {
        UINT id;
        const char* label;
    } margins[] = {{IDC_PSET_TOP, "上：(&U)"}, {IDC_PSET_BOTTOM, "下：(&B)"}, {IDC_PSET_LEFT, "左：(&L)"},
                   {IDC_PSET_RIGHT, "右：(&R)"}};
    for (int i = 0; i < 4; ++i) {
        AddControl<CStatic>(0xffff, WS_VISIBLE, J(margins[i].label).c_str(), rect(22 + i * 116, 150, 50, 24));
        AddControl<CEdit>(margins[i].id, tab, nullptr, rect(72 + i * 116, 148, 54, 26));
    }
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("ヘッダー：(&H)").c_str(), rect(10, 200, 100, 24));
    AddControl<CEdit>(IDC_PSET_HEADER, tab, nullptr, rect(112, 198, 330, 26));
    AddControl<CButton>(IDC_PSET_HEADER_CODES, tab, J("▼").c_str(), rect(448, 198, 38, 26));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("フッター：(&F)").c_str(), rect(10, 234, 100, 24));
    AddControl<CEdit>(IDC_PSET_FOOTER, tab, nullptr, rect(112, 232, 330, 26));
    AddControl<CButton>(IDC_PSET_FOOTER_CODES, tab, J("▼").c_str(), rect(448, 232, 38, 26));
    AddControl<CButton>(0xffff, WS_VISIBLE | BS_GROUPBOX, J("間隔（mm）").c_str(), rect(10, 268, 476, 62));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("ヘッダー下：(&W)").c_str(), rect(22, 294, 110, 24));
    AddControl<CEdit>(IDC_PSET_HEADER_SPACE, tab, nullptr, rect(136, 292, 60, 26));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("フッター上：(&C)").c_str(), rect(256, 294, 110, 24));
    AddControl<CEdit>(IDC_PSET_FOOTER_SPACE, tab, nullptr, rect(370, 292, 60, 26));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("フォント：(&A)").c_str(), rect(10, 344, 100, 24));
    AddControl<CComboBox>(IDC_PSET_FONT, tab | CBS_DROPDOWN, nullptr, rect(112, 342, 166, 26));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("フォントサイズ：(&S)").c_str(), rect(286, 344, 128, 24));
    AddControl<CComboBox>(IDC_PSET_FONT_SIZE, tab | CBS_DROPDOWN, nullptr, rect(418, 342, 68, 26));
    AddControl<CButton>(IDC_PSET_PRINTER, tab, J("プリンタの設定(&P)...").c_str(), rect(10, 388, 150, 28));
    AddControl<CButton>(IDC_PSET_RESET, tab, J("リセット(&X)").c_str(), rect(166, 388, 100, 28));
    AddControl<CButton>(IDOK, tab | BS_DEFPUSHBUTTON, "OK", rect(310, 388, 84, 28));
    AddControl<CButton>(IDCANCEL, tab, J("キャンセル").c_str(), rect(402, 388, 84, 28));
}

// The order matters: show looks the stored face up in the font list, and fillSizes divides by the
// pixels per inch, so both must be ready before show runs.
BOOL CfilePrintPageSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("ページ設定").c_str());
    LoadCodeMenu(m_codes);
    m_nPixelsPerInch = platform::screenLogPixelsY();
    if (auto* faces = static_cast<CComboBox*>(GetDlgItem(IDC_PSET_FONT)))
        for (const CString& face : platform::japaneseFontFaces())
            faces->AddString(face);
    show(m_print);
    return TRUE;
}

// Serves the first display and Reset alike. The application's settings are not touched; apart from
// the font, the values live in the controls until OnOK reads them back.
void CfilePrintPageSetupDlg::show(const DdataAppParamPrint& print)
{
    const UINT radio = print.m_nType == 0 ? IDC_PSET_SOURCE : print.m_nType == 1 ? IDC_PSET_TRANSLATION : IDC_PSET_PAIR;
    for (UINT id : {UINT(IDC_PSET_PAIR), UINT(IDC_PSET_SOURCE), UINT(IDC_PSET_TRANSLATION)})
        if (auto* b = static_cast<CButton*>(GetDlgItem(id)))
            b->SetCheck(id == radio ? BST_CHECKED : BST_UNCHECKED);
    // Sentence numbers can be switched only for the pair layout. Disabling the box keeps its check
    // mark, and OnOK stores that mark as it stands.
    if (CWnd* w = GetDlgItem(IDC_PSET_SENTNUM))
        w->EnableWindow(print.m_nType == 2);
    static_cast<CButton*>(GetDlgItem(IDC_PSET_SENTNUM))->SetCheck(print.m_nSentNum ? BST_CHECKED : BST_UNCHECKED);
    static_cast<CButton*>(GetDlgItem(IDC_PSET_BORDER))->SetCheck(print.m_nBorder ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_PSET_TOP)->SetWindowText(number(print.m_nMarginTop));
    GetDlgItem(IDC_PSET_BOTTOM)->SetWindowText(number(print.m_nMarginBottom));
    GetDlgItem(IDC_PSET_LEFT)->SetWindowText(number(print.m_nMarginLeft));
    GetDlgItem(IDC_PSET_RIGHT)->SetWindowText(number(print.m_nMarginRight));
    GetDlgItem(IDC_PSET_HEADER)->SetWindowText(print.m_strHeader);
    GetDlgItem(IDC_PSET_FOOTER)->SetWindowText(print.m_strFooter);
    GetDlgItem(IDC_PSET_HEADER_SPACE)->SetWindowText(number(print.m_nHeaderSpace));
    GetDlgItem(IDC_PSET_FOOTER_SPACE)->SetWindowText(number(print.m_nFooterSpace));
    // The controls show only the face and size, so m_print has to carry the other LOGFONT fields
    // to OnOK. fillSizes below also reads the height from here.
    m_print.m_lfFont = print.m_lfFont;
    auto* faces = static_cast<CComboBox*>(GetDlgItem(IDC_PSET_FONT));
    int face = -1;
    for (int i = 0; i < faces->GetCount(); ++i) {
        CString name;
        faces->GetLBText(i, name);
        if (name == print.m_lfFont.lfFaceName)
            face = i;
    }
    faces->SetCurSel(face);
    // A face missing from the list still shows, as plain text in the editable box; OnOK then finds
    // no match and keeps the stored name.
    if (face < 0)
        faces->SetWindowText(print.m_lfFont.lfFaceName);
    fillSizes();
}

void CfilePrintPageSetupDlg::fillSizes()
{
    auto* sizes = static_cast<CComboBox*>(GetDlgItem(IDC_PSET_FONT_SIZE));
    sizes->ResetContent();
    for (int size : ScalableSizes())
        sizes->AddString(number(size));
    // Turns pixels into points; abs is needed because a negative lfHeight means character height.
    // At 96 pixels per inch, -16 gives 16 * 72 / 96 = 12, which is entry 4. A size outside the
    // list leaves entry 0, 8 points, selected.
    const int points = MulDiv(std::abs(static_cast<int>(m_print.m_lfFont.lfHeight)), 72, m_nPixelsPerInch);
    int chosen = 0;
    for (int i = 0; i < static_cast<int>(ScalableSizes().size()); ++i)
        if (ScalableSizes()[static_cast<size_t>(i)] == points)
            chosen = i;
    sizes->SetCurSel(chosen);
}

// Replaces the selection with the code, or inserts at the caret when nothing is selected. With
// "ABCD", selection 1 to 3 and "&p", the text becomes "A&pD" and the caret goes to 3, so that a
// further code follows directly.
void CfilePrintPageSetupDlg::insertCode(UINT editId, const CString& code)
{
    auto* edit = static_cast<CEdit*>(GetDlgItem(editId));
    if (!edit || code.IsEmpty())
        return;
    const std::string text = textOf(edit).GetString();
    auto [start, end] = edit->selection();
    // Both ends are held within the text, and end never falls before start, because substr throws
    // when its position lies beyond the string.
    start = std::max(0, std::min<int>(start, static_cast<int>(text.size())));
    end = std::max(start, std::min<int>(end, static_cast<int>(text.size())));
    const std::string replaced = text.substr(0, static_cast<size_t>(start)) + code.GetString() +
                                 text.substr(static_cast<size_t>(end));
    edit->SetWindowText(replaced.c_str());
    const int caret = start + code.GetLength();
    edit->SetSel(caret, caret);
}

void CfilePrintPageSetupDlg::popCodes(UINT buttonId)
{
    CMenu* popup = m_codes.GetSubMenu(buttonId == IDC_PSET_HEADER_CODES ? 0 : 1);
    if (!popup)
        return;
    RECT r{};
    if (CWnd* button = GetDlgItem(buttonId))
        button->GetWindowRect(&r);
    // TPM_RETURNCMD hands the chosen id back rather than sending a command, so the insertion is
    // done here. Zero means the menu was closed without a choice.
    const UINT chosen = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, r.left, r.bottom, this);
    if (chosen)
        insertCode(chosen < ID_PSET_FOOTER_CODE_FIRST ? IDC_PSET_HEADER : IDC_PSET_FOOTER, CodeOfCommand(chosen));
}

BOOL CfilePrintPageSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_PSET_PAIR:
    case IDC_PSET_SOURCE:
    case IDC_PSET_TRANSLATION:
        if (code == BN_CLICKED)
            GetDlgItem(IDC_PSET_SENTNUM)->EnableWindow(id == IDC_PSET_PAIR);
        break;
    case IDC_PSET_HEADER_CODES:
    case IDC_PSET_FOOTER_CODES:
        if (code == BN_CLICKED)
            popCodes(id);
        return TRUE;
    case IDC_PSET_FONT:
        if (code == CBN_SELCHANGE) {
            CString face;
            auto* faces = static_cast<CComboBox*>(GetDlgItem(IDC_PSET_FONT));
            if (faces->GetCurSel() >= 0) {
                faces->GetLBText(faces->GetCurSel(), face);
                // strncpy zero-fills what the new name leaves free, so no tail of a longer former
                // name remains for the memcmp in sameSettings to see.
                std::strncpy(m_print.m_lfFont.lfFaceName, face.GetString(), LF_FACESIZE - 1);
                m_print.m_lfFont.lfFaceName[LF_FACESIZE - 1] = 0;
                fillSizes();
            }
        }
        break;
    case IDC_PSET_FONT_SIZE:
        if (code == CBN_SELCHANGE) {
            const int points = std::atoi(textOf(GetDlgItem(IDC_PSET_FONT_SIZE)).GetString());
            // The inverse of the calculation in fillSizes: 12 points at 96 pixels per inch become
            // -(12 * 96 / 72) = -16.
            if (points > 0)
                m_print.m_lfFont.lfHeight = -MulDiv(points, m_nPixelsPerInch, 72);
        }
        break;
    case IDC_PSET_PRINTER:
        if (code == BN_CLICKED) {
            if (CWinApp* app = AfxGetApp())
                app->OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr);
            // Set by the press itself, whatever came of the printer set-up. It keeps OnOK from
            // leaving early as unchanged, so the margins are checked against a page that may be
            // new.
            m_bPrinterChanged = TRUE;
        }
        return TRUE;
    case IDC_PSET_RESET:
        if (code == BN_CLICKED && m_pAppParam) {
            DdataAppParamPrint defaults;
            m_pAppParam->ReadPrintDefault(&defaults);
            show(defaults);
        }
        return TRUE;
    default:
        // Reached when a code's menu id arrives as a command instead of through popCodes; the id
        // range again decides which edit receives it.
        if (!CodeOfCommand(id).IsEmpty()) {
            insertCode(id < ID_PSET_FOOTER_CODE_FIRST ? IDC_PSET_HEADER : IDC_PSET_FOOTER, CodeOfCommand(id));
            return TRUE;
        }
        break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// On a refusal it warns, puts the focus on the box and returns false, and *value is left as it
// was.
bool CfilePrintPageSetupDlg::readNumber(UINT id, int* value)
{
    CWnd* edit = GetDlgItem(id);
    const std::string text = textOf(edit).GetString();
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12a" is refused, as is a trailing
    // blank. A number too large for long comes back as LONG_MAX and fails the range test.
    if (text.empty() || (end && *end) || n < 0 || n > 9999) {
        CmsgApi msg(GetSafeHwnd(), J("ページ設定").c_str());
        msg.Display(MSGSTYLE_BOX_WARN, "%s", J("0 から 9999 までの整数を入力してください。").c_str());
        if (edit)
            edit->SetFocus();
        return false;
    }
    *value = static_cast<int>(n);
    return true;
}

// Works in stages: read the controls into a local copy, leave if nothing changed, try the
// distances in the application's settings, then store the rest. A bad number or refused margins
// leave the dialog open.
void CfilePrintPageSetupDlg::OnOK()
{
    if (!m_pAppParam) {
        EndDialog(IDCANCEL);
        return;
    }
    // The controls' values.
    DdataAppParamPrint edited = m_print;
    const auto checked = [this](UINT id) { return static_cast<CButton*>(GetDlgItem(id))->GetCheck() == BST_CHECKED; };
    edited.m_nType = checked(IDC_PSET_SOURCE) ? 0 : checked(IDC_PSET_TRANSLATION) ? 1 : 2;
    edited.m_nSentNum = checked(IDC_PSET_SENTNUM) ? 1 : 0;
    edited.m_nBorder = checked(IDC_PSET_BORDER) ? 1 : 0;
    // The chain stops at the first failure, so the user gets one warning at a time; only the local
    // copy has been written so far.
    if (!readNumber(IDC_PSET_TOP, &edited.m_nMarginTop) || !readNumber(IDC_PSET_BOTTOM, &edited.m_nMarginBottom) ||
        !readNumber(IDC_PSET_LEFT, &edited.m_nMarginLeft) || !readNumber(IDC_PSET_RIGHT, &edited.m_nMarginRight) ||
        !readNumber(IDC_PSET_HEADER_SPACE, &edited.m_nHeaderSpace) ||
        !readNumber(IDC_PSET_FOOTER_SPACE, &edited.m_nFooterSpace))
        return;
    edited.m_strHeader = textOf(GetDlgItem(IDC_PSET_HEADER));
    edited.m_strFooter = textOf(GetDlgItem(IDC_PSET_FOOTER));
    auto* faces = static_cast<CComboBox*>(GetDlgItem(IDC_PSET_FONT));
    const CString face = textOf(faces);
    for (int i = 0; i < faces->GetCount(); ++i) {
        CString name;
        faces->GetLBText(i, name);
        if (name == face) {
            std::strncpy(edited.m_lfFont.lfFaceName, face.GetString(), LF_FACESIZE - 1);
            edited.m_lfFont.lfFaceName[LF_FACESIZE - 1] = 0;
        }
    }
    const CString size = textOf(GetDlgItem(IDC_PSET_FONT_SIZE));
    // An empty size, or one that atoi reads as 0, keeps the former height.
    if (!size.IsEmpty())
        if (const int points = std::atoi(size.GetString()); points != 0)
            edited.m_lfFont.lfHeight = -MulDiv(points, m_nPixelsPerInch, 72);
    DdataAppParamPrint& app = m_pAppParam->m_print;
    // Nothing changed: as Cancel.
    if (!m_bPrinterChanged && sameSettings(edited, app)) {
        EndDialog(IDCANCEL);
        return;
    }
    // The margins against the printer's page.
    const DdataAppParamPrint before = app;
    // The check takes no arguments, so the new distances must stand in the application's settings
    // while it runs.
    app.m_nMarginTop = edited.m_nMarginTop;
    app.m_nMarginBottom = edited.m_nMarginBottom;
    app.m_nMarginLeft = edited.m_nMarginLeft;
    app.m_nMarginRight = edited.m_nMarginRight;
    app.m_nHeaderSpace = edited.m_nHeaderSpace;
    app.m_nFooterSpace = edited.m_nFooterSpace;
    const int check = m_pAppParam->CheckPrintMargins();
    if (check != 0) {
        app = before;
        // Result 1 sends the focus to the left margin and 2 to the top; another non-zero result
        // keeps the dialog open with no message from here.
        if (check == 1 || check == 2) {
            if (CWnd* w = GetDlgItem(check == 1 ? IDC_PSET_LEFT : IDC_PSET_TOP))
                w->SetFocus();
            CmsgApi msg(GetSafeHwnd(), J("ページ設定").c_str());
            msg.Display(MSGSTYLE_BOX_WARN, MSG_PRINT_MARGIN);
        }
        return;
    }
    app.m_nType = edited.m_nType;
    app.m_strHeader = edited.m_strHeader;
    app.m_strFooter = edited.m_strFooter;
    app.m_nSentNum = edited.m_nSentNum;
    app.m_nBorder = edited.m_nBorder;
    app.m_lfFont = edited.m_lfFont;
    m_print = app;
    EndDialog(IDOK);
}
