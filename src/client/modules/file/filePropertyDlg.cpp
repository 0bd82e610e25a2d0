// The properties dialog. Linux keeps a file's birth time only on some file
// systems (statx); where it has none the creation date stays empty.
#include "filePropertyDlg.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <clocale>
#include <ctime>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <iomanip>
#include <sys/stat.h>

namespace {

RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// The long date and the time of the user's locale, joined by a blank.
CString dateText(time_t when)
{
    // Zero and negative times give an empty text, so a missing date shows as a blank box.
    if (when <= 0)
        return CString();
    struct tm t;
    localtime_r(&when, &t);
    std::ostringstream out;
    try {
        // The constructor throws when the environment names a locale that is not installed; the
        // classic locale then still gives a readable date.
        out.imbue(std::locale(""));
    } catch (const std::exception&) {
        out.imbue(std::locale::classic());
    }
    out << std::put_time(&t, "%x %X");
    return CString(platform::utf8ToCp932(out.str()).c_str());
}

}  // namespace

CfilePropertyDlg::CfilePropertyDlg(const DdataDocFileDetail& detail, CWnd* pParent)
    : CDialog(IDD_FILE_PROPERTY, pParent), m_detail(detail)
{
}

// Kinds 0 to 14 index the table; a negative or larger kind gets the name of kind 0. The bound 15
// must change with the table.
CString CfilePropertyDlg::KindName(int kind)
{
    static const char* const names[] = {
        "不明", "対訳テキストファイル", "テキストファイル", "ＨＴＭＬファイル", "原文テキストファイル",
        "訳文テキストファイル", "翻訳ファイル", "翻訳ファイル（旧形式）", "ＳＧＭＬファイル", "翻訳ファイル（共有）",
        "ワード文書ファイル", "ＰＤＦファイル", "リッチテキストファイル", "訳文テキストファイル（ＣＳＶ）",
        "ワークファイル",
    };
    return kind >= 0 && kind < 15 ? CString(J(names[kind]).c_str()) : CString(J(names[0]).c_str());
}

// Static, so the texts can be had without opening the dialog. Type 0 has no file to describe: only
// the name "新規" and the sentence count are filled.
CfilePropertyDlg::Texts CfilePropertyDlg::TextsOf(const DdataDocFileDetail& detail)
{
    Texts texts;
    texts.sentences = detail.m_nSentenceCount;
    if (detail.m_wFileType == 0) {
        texts.name = J("新規").c_str();
        return texts;
    }
    const std::string path = detail.m_strOriginalFile.GetString();
    const size_t cut = path.find_last_of("\\/");
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    texts.name = detail.m_strTitle + "(" + file.c_str() + ")";
    texts.type = KindName(detail.m_wFileType);
    texts.place = cut == std::string::npos ? "" : path.substr(0, cut + 1).c_str();
    const std::string os = platform::toOsPath(path);
    struct statx sx;
    // Flags of 0 follow a symbolic link, so size and dates are those of its target. On failure
    // they stay empty while name, kind and place still show.
    if (statx(AT_FDCWD, os.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        texts.size.Format(J("%ld バイト").c_str(), static_cast<long>(sx.stx_size));
        // The mask says which fields were really filled in, so the birth time is read only when
        // its bit is set.
        if (sx.stx_mask & STATX_BTIME)
            texts.created = dateText(static_cast<time_t>(sx.stx_btime.tv_sec));
        texts.modified = dateText(static_cast<time_t>(sx.stx_mtime.tv_sec));
        texts.accessed = dateText(static_cast<time_t>(sx.stx_atime.tv_sec));
    }
    return texts;
}

void CfilePropertyDlg::CreateControls()
{
    AddControl<CButton>(0xffff, WS_VISIBLE | BS_GROUPBOX, J("ファイル概要").c_str(), rect(10, 8, 440, 330));
    const struct {
        UINT id;
        const char* label;
    } rows[] = {{IDC_PROP_NAME, "ファイル名:"},    {IDC_PROP_TYPE, "ファイル種類:"}, {IDC_PROP_PLACE, "場所:"},
                {IDC_PROP_SIZE, "サイズ:"},        {IDC_PROP_CREATED, "作成日時:"},  {IDC_PROP_MODIFIED, "更新日時:"},
                {IDC_PROP_ACCESSED, "アクセス日時:"}};
    int y = 34;
    for (const auto& row : rows) {
        AddControl<CStatic>(0xffff, WS_VISIBLE, J(row.label).c_str(), rect(22, y, 100, 24));
        AddControl<CEdit>(row.id, WS_VISIBLE | ES_READONLY, nullptr, rect(126, y - 2, 312, 26));
        // After seven rows y is 34 + 7 * 32 = 258; the details box placed from it ends at 316,
        // inside the group box that ends at 338.
        y += 32;
    }
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("詳細情報:").c_str(), rect(22, y, 100, 24));
    AddControl<CEdit>(IDC_PROP_DETAILS, WS_VISIBLE | ES_READONLY | ES_MULTILINE, nullptr, rect(126, y - 2, 312, 60));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(366, 348, 84, 28));
}

BOOL CfilePropertyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("ファイルプロパティ").c_str());
    const Texts t = TextsOf(m_detail);
    // Holds pointers into t, so t must stay a named local that outlives the loop.
    const std::pair<UINT, const CString*> shown[] = {{IDC_PROP_NAME, &t.name},       {IDC_PROP_TYPE, &t.type},
                                                     {IDC_PROP_PLACE, &t.place},     {IDC_PROP_SIZE, &t.size},
                                                     {IDC_PROP_CREATED, &t.created}, {IDC_PROP_MODIFIED, &t.modified},
                                                     {IDC_PROP_ACCESSED, &t.accessed}};
    for (const auto& [id, text] : shown)
        if (CWnd* w = GetDlgItem(id))
            w->SetWindowText(*text);
    CString details;
    // A heading line and a value line, each split by a tab.
    details.Format(J("項目\t値\r\n文数\t%d").c_str(), t.sentences);
    if (CWnd* w = GetDlgItem(IDC_PROP_DETAILS))
        w->SetWindowText(details);
    return TRUE;
}
