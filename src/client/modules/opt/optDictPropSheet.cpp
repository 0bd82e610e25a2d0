/*
 * Turns one dictionary and its file into display strings, then shows them in a read-only sheet.
 * OptFillDictPropData writes the strings into a CoptDictPropData; the sheet passes that record by
 * pointer to a general page and, if the record has details, a details page. The pages read it in
 * OnInitDialog, so it must be filled and given to SetData before SetupPages runs, and must stay
 * alive while the sheet is open. Nothing is written back to the dictionary.
 */
#include "optDictPropSheet.h"

#include "optRecords.h"
#include "platform/files.h"
#include "platform/controls.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "utilDlg.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPalette>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int IDC_PROP_NAME = 6303;
constexpr int IDC_PROP_KIND = 6305;
constexpr int IDC_PROP_COLOR = 6386;
constexpr int IDC_PROP_SWATCH = 6387;
constexpr int IDC_PROP_USE = 6307;
constexpr int IDC_PROP_FILE = 6309;
constexpr int IDC_PROP_FOLDER = 6310;
constexpr int IDC_PROP_SIZE = 6312;
constexpr int IDC_PROP_CREATED = 6314;
constexpr int IDC_PROP_UPDATED = 6315;
constexpr int IDC_PROP_DETAILS = 6316;

SYSTEMTIME systemTime(const QDateTime& when)
{
    // The fields are taken after conversion to local time, so a time held in UTC still shows the
    // user's clock.
    const QDateTime local = when.toLocalTime();
    SYSTEMTIME t{};
    t.wYear = WORD(local.date().year());
    t.wMonth = WORD(local.date().month());
    // Qt counts Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6; the remainder turns 7
    // into 0 and leaves 1 to 6 alone.
    t.wDayOfWeek = WORD(local.date().dayOfWeek() % 7);
    t.wDay = WORD(local.date().day());
    t.wHour = WORD(local.time().hour());
    t.wMinute = WORD(local.time().minute());
    t.wSecond = WORD(local.time().second());
    return t;
}

CString dateText(const QDateTime& when)
{
    CString text;
    // An invalid time gives an empty text instead of a date built from meaningless parts.
    if (when.isValid()) {
        const SYSTEMTIME t = systemTime(when);
        FormatDateTime(&t, text);
    }
    return text;
}

}  // namespace

// Works in two stages: what the parameter alone tells, then what the file tells. The early returns
// between them leave the file fields as they were, so pass a fresh record if those should be
// blank.
void OptFillDictPropData(const CoptDictParam& param, BOOL used, int direction, const char* userExt,
                         CoptDictPropData* data)
{
    data->m_strName = param.m_strName;
    param.GetKindName(&data->m_strKindName, FALSE);
    char colour[16];
    // COLORREF keeps red in its lowest byte, so printing the number itself would reverse the
    // channels. 0x00FF8000 has red 00, green 80 and blue FF and gives "(0080FF)".
    std::snprintf(colour, sizeof colour, "(%02X%02X%02X)", GetRValue(param.m_crColor), GetGValue(param.m_crColor),
                  GetBValue(param.m_crColor));
    data->m_strColorText = colour;
    data->m_crColor = param.m_crColor;
    data->m_strUseState = J(used ? "使用中" : "未使用").c_str();
    data->m_nDirection = direction;
    if (param.m_nKind == OPTDICT_BASIC || param.m_strPath.IsEmpty())
        return;
    // The stored path lacks the extension, so it is joined here before the lookup; a null
    // extension adds nothing.
    const CString path = param.m_strPath + (userExt ? userExt : "");
    CString folder, file;
    SplitPath(path.GetString(), folder, file);
    const QFileInfo info(QString::fromStdString(platform::toOsPath(path.GetString())));
    if (!info.exists() || info.isDir())
        return;
    data->m_strFileName = file;
    data->m_strFolder = platform::userPath(folder.GetString()).c_str();
    char size[48];
    // A 64-bit size has at most 19 digits, so number, space and unit fit the buffer.
    std::snprintf(size, sizeof size, "%lld %s", static_cast<long long>(info.size()), J("バイト").c_str());
    data->m_strSize = size;
    // Not every file system keeps a birth time; the change time stands in.
    const QDateTime born = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    data->m_strCreated = dateText(born);
    data->m_strUpdated = dateText(info.lastModified());
}

// ---- general page

CoptDictPropGeneralPage::CoptDictPropGeneralPage() : CPropertyPage(752, J("全般").c_str()) {}

// Lays the rows out from a table, each row starting 12 below the end of the one before. The tops
// run 16, 54, 92, 130, 168, 206, then 270 after the 52-high folder row. A row added to the table
// moves those below it by itself.
void CoptDictPropGeneralPage::CreateControls()
{
    struct Row {
        int id;
        const char* label;
        int height;
    };
    const Row rows[] = {
        {IDC_PROP_NAME, "辞書名:", 26},    {IDC_PROP_KIND, "種別:", 26},       {IDC_PROP_COLOR, "辞書色:", 26},
        {IDC_PROP_USE, "使用状態:", 26},   {IDC_PROP_FILE, "ファイル名:", 26}, {IDC_PROP_FOLDER, "場所:", 52},
        {IDC_PROP_SIZE, "サイズ:", 26},    {IDC_PROP_CREATED, "作成日時:", 26}, {IDC_PROP_UPDATED, "更新日時:", 26},
    };
    int y = 16;
    for (const Row& r : rows) {
        AddControl<CStatic>(0xFFFF, WS_VISIBLE, J(r.label).c_str(), RECT{16, y + 4, 116, y + 24});
        // The colour box ends at 300 to leave room for the swatch at 310 to 350 on the same row.
        const int right = r.id == IDC_PROP_COLOR ? 300 : 540;
        // Only rows higher than 26 become multi-line, which lets a long folder path use its
        // two-line box.
        AddControl<CEdit>(r.id, WS_VISIBLE | WS_TABSTOP | ES_READONLY | (r.height > 26 ? ES_MULTILINE : 0), nullptr,
                          RECT{120, y, right, y + r.height});
        if (r.id == IDC_PROP_COLOR)
            AddControl<CStatic>(IDC_PROP_SWATCH, WS_VISIBLE, "", RECT{310, y + 2, 350, y + 24});
        y += r.height + 12;
    }
}

BOOL CoptDictPropGeneralPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (!m_pData)
        return TRUE;
    // Pairs each control with a string of the record. The loop uses GetDlgItem's result unchecked,
    // so an id listed here needs its control in CreateControls.
    const std::pair<int, const CString*> texts[] = {
        {IDC_PROP_NAME, &m_pData->m_strName},       {IDC_PROP_KIND, &m_pData->m_strKindName},
        {IDC_PROP_COLOR, &m_pData->m_strColorText}, {IDC_PROP_USE, &m_pData->m_strUseState},
        {IDC_PROP_FILE, &m_pData->m_strFileName},   {IDC_PROP_FOLDER, &m_pData->m_strFolder},
        {IDC_PROP_SIZE, &m_pData->m_strSize},       {IDC_PROP_CREATED, &m_pData->m_strCreated},
        {IDC_PROP_UPDATED, &m_pData->m_strUpdated},
    };
    for (const auto& [id, text] : texts)
        GetDlgItem(id)->SetWindowText(*text);
    // The swatch is painted in the dictionary's colour.
    if (CWnd* swatch = GetDlgItem(IDC_PROP_SWATCH); swatch && swatch->widget()) {
        QWidget* w = swatch->widget();
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, QColor(GetRValue(m_pData->m_crColor), GetGValue(m_pData->m_crColor),
                                                  GetBValue(m_pData->m_crColor)));
        w->setPalette(palette);
        // A Qt widget does not paint its palette's Window colour by itself; without this the
        // swatch would keep its parent's background.
        w->setAutoFillBackground(true);
    }
    return TRUE;
}

// ---- details page

CoptDictPropDetailsPage::CoptDictPropDetailsPage() : CPropertyPage(751, J("詳細").c_str()) {}

void CoptDictPropDetailsPage::CreateControls()
{
    m_pList = AddControl<CListCtrl>(IDC_PROP_DETAILS,
                                    WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                    nullptr, RECT{16, 16, 540, 410});
}

void CoptDictPropDetailsPage::SetupList()
{
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // These widths are provisional: FillList replaces them once it has a record.
    m_pList->InsertColumn(0, J("プロパティ").c_str(), LVCFMT_LEFT, 150);
    m_pList->InsertColumn(1, J("値").c_str(), LVCFMT_LEFT, 200);
}

void CoptDictPropDetailsPage::FillList()
{
    if (!m_pData)
        return;
    // The names decide the number of rows. With three names and two values the third row gets an
    // empty value; values beyond the last name are not shown.
    for (INT_PTR i = 0; i < m_pData->m_astrPropName.GetSize(); ++i) {
        // The value goes to the row InsertItem reports, so the pair stays together even if that
        // differs from i.
        const int row = m_pList->InsertItem(int(i), m_pData->m_astrPropName[i]);
        m_pList->SetItemText(row, 1, i < m_pData->m_astrPropValue.GetSize() ? m_pData->m_astrPropValue[i].GetString() : "");
    }
    RECT client{};
    m_pList->GetClientRect(&client);
    // 520 stands in while the list has no client width yet. The second column takes the remainder,
    // so an odd width loses no pixel: 521 splits into 260 and 261.
    const int width = client.right > 0 ? int(client.right) : 520;
    m_pList->SetColumnWidth(0, width / 2);
    m_pList->SetColumnWidth(1, width - width / 2);
}

BOOL CoptDictPropDetailsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The columns must exist before FillList writes into column 1 and resizes both.
    SetupList();
    FillList();
    return TRUE;
}

// ---- sheet

CoptDictPropSheet::CoptDictPropSheet(const char* caption, CWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage)
{
}

// The pages are members of the sheet, so the pointers given to AddPage last as long as it does.
// Each page gets its record before it is added.
int CoptDictPropSheet::SetupPages()
{
    if (!m_pData)
        return 0;
    m_general.SetData(m_pData);
    AddPage(&m_general);
    if (m_pData->m_bHasDetails) {
        m_details.SetData(m_pData);
        AddPage(&m_details);
    }
    return 1;
}

BOOL CoptDictPropSheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // One closing button, where Cancel was.
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (ok && cancel && ok->widget() && cancel->widget()) {
        // OK takes Cancel's place and size before Cancel is hidden and disabled. If either button
        // or its widget is absent, both stay as the base class left them.
        ok->widget()->setGeometry(cancel->widget()->geometry());
        cancel->ShowWindow(SW_HIDE);
        cancel->EnableWindow(FALSE);
    }
    return TRUE;
}
