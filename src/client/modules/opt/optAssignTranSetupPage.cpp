// The assignment page keeps both fonts in its copy while the sheet is open;
// the labels describe them, the colour buttons hold the colours.
#include "optAssignTranSetupPage.h"

#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/fontdlg.h"
#include "platform/literal.h"

#include <QString>

#include <cmath>
#include <cstdio>

namespace {

// Fills and reads back one options page that holds two font settings, two colours and a position.
// Editing works on the page's own m_copy: ShowData puts it into the controls, ChooseFont changes a
// font and its size in it, and StoreData writes the result to m_pCurrent. The colours chosen on
// the page live in the two buttons until StoreData reads them, and the position lives in the combo
// box. The controls must exist before ShowData can show anything, so OnInitDialog fills the combo
// and then calls it.
constexpr int IDC_ASSIGN_SOURCE_FONT = 6518;
constexpr int IDC_ASSIGN_SOURCE_SET = 6135;
constexpr int IDC_ASSIGN_SOURCE_COLOR = 6521;
constexpr int IDC_ASSIGN_RUBY_FONT = 6167;
constexpr int IDC_ASSIGN_RUBY_SET = 6137;
constexpr int IDC_ASSIGN_RUBY_COLOR = 6141;
constexpr int IDC_ASSIGN_POSITION = 6513;

}  // namespace

CoptAssignTranSetupPage::CoptAssignTranSetupPage() : CoptGroupPage(814, "訳振り") {}

void CoptAssignTranSetupPage::CreateControls()
{
    AddGroup("原文", 10, 8, 540, 100);
    AddLabel("フォント：", 26, 36, 80);
    // Created blank; the id lets ShowData and ChooseFont set the description later.
    AddLabel("", 110, 36, 300, 20, IDC_ASSIGN_SOURCE_FONT);
    AddButton(IDC_ASSIGN_SOURCE_SET, "設定(&O)...", 420, 32, 110);
    AddLabel("色(&A)：", 26, 72, 80);
    m_pSourceColor = AddControl<CoptColorButton>(IDC_ASSIGN_SOURCE_COLOR, WS_VISIBLE | WS_TABSTOP, "",
                                                 RECT{110, 68, 170, 92});
    AddGroup("訳語", 10, 120, 540, 100);
    AddLabel("フォント：", 26, 148, 80);
    AddLabel("", 110, 148, 300, 20, IDC_ASSIGN_RUBY_FONT);
    AddButton(IDC_ASSIGN_RUBY_SET, "設定(&T)...", 420, 144, 110);
    AddLabel("色(&B)：", 26, 184, 80);
    m_pRubyColor = AddControl<CoptColorButton>(IDC_ASSIGN_RUBY_COLOR, WS_VISIBLE | WS_TABSTOP, "",
                                               RECT{110, 180, 170, 204});
    AddLabel("配置(&P)：", 26, 240, 80);
    AddCombo(IDC_ASSIGN_POSITION, 110, 236, 160, CBS_DROPDOWNLIST);
}

BOOL CoptAssignTranSetupPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The order of the strings is the stored position: 0 left, 1 centre, 2 right, 3 even. They
    // must be in the list before ShowData selects one by index.
    if (CComboBox* position = Combo(IDC_ASSIGN_POSITION))
        for (const char* text : {"左寄せ", "中央", "右寄せ", "均等"})
            position->AddString(J(text).c_str());
    ShowData();
    m_bCreated = TRUE;
    return TRUE;
}

CString CoptAssignTranSetupPage::DescribeFont(const LOGFONT& font, int size)
{
    CString face(font.lfFaceName);
    face.Trim();
    if (face.IsEmpty())
        face = J("不明").c_str();
    if (size == 0)
        return face;
    char points[16];
    // The sign is dropped, so a size of -12 also reads ", 12pt".
    std::snprintf(points, sizeof points, ", %dpt", std::abs(size));
    return face + points;
}

int CoptAssignTranSetupPage::PointsOfHeight(LONG height)
{
    // At 96 pixels per inch a height of -16 gives 16 * 72 / 96 = 12 points, and -14 gives 10.5,
    // rounded to 11.
    return static_cast<int>(std::lround(std::abs(height) * 72.0 / platform::screenLogPixelsY()));
}

void CoptAssignTranSetupPage::ShowData()
{
    // The colour button stands for all the controls: before CreateControls there is nothing to
    // fill.
    if (!m_pSourceColor)
        return;
    SetItemText(IDC_ASSIGN_SOURCE_FONT, DescribeFont(m_copy.m_lfSource, m_copy.m_nSourceSize).GetString());
    SetItemText(IDC_ASSIGN_RUBY_FONT, DescribeFont(m_copy.m_lfRuby, m_copy.m_nRubySize).GetString());
    m_pSourceColor->SetColor(m_copy.m_crSource);
    m_pRubyColor->SetColor(m_copy.m_crRuby);
    if (CComboBox* position = Combo(IDC_ASSIGN_POSITION))
        position->SetCurSel(m_copy.m_nRubyPos);
}

BOOL CoptAssignTranSetupPage::ChooseFont(int which)
{
    LOGFONT& stored = which == 0 ? m_copy.m_lfSource : m_copy.m_lfRuby;
    int& size = which == 0 ? m_copy.m_nSourceSize : m_copy.m_nRubySize;
    // The dialog works on a local font, so a cancel leaves the stored font and size as they were.
    LOGFONT font = stored;
    font.lfWeight = 400;
    font.lfItalic = font.lfUnderline = font.lfStrikeOut = 0;
    font.lfCharSet = 1;
    // A font known by its size alone gets a height for the dialog: 12 points at 96 pixels per inch
    // become -16, negative for the character height.
    if (font.lfHeight == 0 && size != 0)
        font.lfHeight = -static_cast<LONG>(std::lround(size * platform::screenLogPixelsY() / 72.0));
    // The upper limit is 144 pixels expressed in points, 108 at 96 pixels per inch.
    const int maxPoints = static_cast<int>(std::lround(144 * 72.0 / platform::screenLogPixelsY()));
    if (!platform::chooseFont(this, font, 1, maxPoints))
        return FALSE;
    stored = font;
    size = PointsOfHeight(font.lfHeight);
    m_bModified = TRUE;
    SetItemText(which == 0 ? IDC_ASSIGN_SOURCE_FONT : IDC_ASSIGN_RUBY_FONT, DescribeFont(font, size).GetString());
    return TRUE;
}

void CoptAssignTranSetupPage::StoreData()
{
    if (!m_pCurrent)
        return;
    CoptAssignTranSetupData& t = *m_pCurrent;
    t.m_lfSource = m_copy.m_lfSource;
    t.m_lfRuby = m_copy.m_lfRuby;
    // A font from the settings may carry no height; its size then stands.
    t.m_nSourceSize = m_copy.m_lfSource.lfHeight ? PointsOfHeight(m_copy.m_lfSource.lfHeight) : m_copy.m_nSourceSize;
    t.m_nRubySize = m_copy.m_lfRuby.lfHeight ? PointsOfHeight(m_copy.m_lfRuby.lfHeight) : m_copy.m_nRubySize;
    // The button holds the latest picked colour; without a button the target keeps its own.
    if (m_pSourceColor)
        t.m_crSource = m_pSourceColor->GetColor();
    if (m_pRubyColor)
        t.m_crRuby = m_pRubyColor->GetColor();
    const CComboBox* position = Combo(IDC_ASSIGN_POSITION);
    // A missing combo box is stored as -1, the same value GetCurSel gives for no selection.
    t.m_nRubyPos = position ? position->GetCurSel() : -1;
}

BOOL CoptAssignTranSetupPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_ASSIGN_SOURCE_SET: ChooseFont(0); return TRUE;
    case IDC_ASSIGN_RUBY_SET: ChooseFont(1); return TRUE;
    case IDC_ASSIGN_SOURCE_COLOR:
    case IDC_ASSIGN_RUBY_COLOR:
        if (auto* button = dynamic_cast<CoptColorButton*>(GetDlgItem(LOWORD(wParam))))
            button->Pick();
        return TRUE;
    default: return CoptOptionPage::OnCommand(wParam, lParam);
    }
}
