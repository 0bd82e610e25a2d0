// The remembering file dialog and the open, insert and save-as dialog. The
// filters are the files of the direction's filter folder; the scripts and
// whether extraction can run are what the caller offers.
#include "fileCustomDlg.h"

#include "dataAppParam.h"
#include "dataMLang.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <string>

namespace {

// How many positions EncodingLabels asks GetCodePageAt for. A position in the encoding list is
// also the index GetCodePage passes back to it.
constexpr int kEncodingCount = 7;
// Stands for "take the kind of the chosen file". It differs from -1, which means that the type has
// no kind.
constexpr int kChosenKind = -2;

struct Purpose {
    int command;
    const char* subKey;
    const char* title;  // UTF-8
};

const Purpose kPurposes[] = {
    {FILEDLG_INSERT, "FileOpenIns", "カーソル位置に挿入"},
    {FILEDLG_UNKNOWN_LIST, "UnknownList", "未知語リスト出力"},
    {FILEDLG_OPEN, "FileOpen", "開く"},
    {FILEDLG_SAVE_AS, "FileSaveAs", "名前を付けて保存"},
};

// Null for a command outside the table, so callers have to test the result.
const Purpose* purposeOf(int command)
{
    for (const Purpose& p : kPurposes)
        if (p.command == command)
            return &p;
    return nullptr;
}

// Counted in UTF-8: a Shift-JIS trail byte may be '|' ("翻" is 0x96 0x7C).
int countTypes(LPCSTR filter)
{
    // Each type is a label and a pattern, and "||" ends the list. "A|*.a|B|*.b||" has three bars
    // before the end, and (3 + 1) / 2 gives 2 types. A null or empty filter gives 0.
    const std::string text = platform::cp932ToUtf8(filter ? filter : "");
    int bars = 0;
    for (size_t i = 0; i < text.size() && text.compare(i, 2, "||") != 0; ++i)
        bars += text[i] == '|';
    return (bars + 1) / 2;
}

bool isFile(const CString& path)
{
    const DWORD a = GetFileAttributesA(path.GetString());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int ask(const char* caption, const CString& text)
{
    CmsgApi msg(nullptr, caption);
    // The text goes in as an argument, not as the format, because a file name in it may hold a
    // percent sign.
    return msg.Display(MSGSTYLE_QUESTION_CANCEL, "%s", text.GetString());
}

// The folder is cut off first, so that a dot in a folder name is not taken for the extension. Only
// the last extension goes: "C:\a.b\memo.txt.bak" becomes "memo.txt".
CString withoutFolderAndExtension(const CString& path)
{
    std::string name = path.GetString();
    if (const size_t cut = name.find_last_of("\\/"); cut != std::string::npos)
        name.erase(0, cut + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return CString(name.c_str());
}

}  // namespace

const char* CfileCustomDlg::SubKeyOf(int nCommand)
{
    const Purpose* p = purposeOf(nCommand);
    return p ? p->subKey : "";
}

// The type comes from the caller if it is above 0, else from the remembered value, else it is 1,
// since types count from 1. A command outside the table keeps the base dialog's title and has an
// empty sub-key.
CfileCustomDlg::CfileCustomDlg(int nCommand, BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName,
                               DWORD dwFlags, LPCSTR lpszFilter, int nFilterIndex, CWnd* pParentWnd,
                               CdataAppParam* pAppParam)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags | OFN_NONETWORKBUTTON, lpszFilter, pParentWnd),
      m_nCommand(nCommand), m_strSubKey(SubKeyOf(nCommand)), m_pAppParam(pAppParam)
{
    if (const Purpose* p = purposeOf(nCommand))
        m_ofn.strTitle = J(p->title).c_str();
    int index = nFilterIndex;
    if (m_pAppParam) {
        m_pAppParam->GetDialogString(m_strSubKey, "Dir", &m_ofn.strInitialDir, m_pAppParam->GetUserPath());
        if (index <= 0)
            m_pAppParam->GetDialogInt(m_strSubKey, "Idx", &index, 1);
    }
    m_ofn.nFilterIndex = static_cast<DWORD>(index > 0 ? index : 1);
}

// The settings object must outlive the dialog, because folder and type are written only here.
// Nothing is written while there is no path, so the last remembered folder stays.
CfileCustomDlg::~CfileCustomDlg()
{
    if (!m_pAppParam || GetPathName().IsEmpty())
        return;
    const CString folder = GetFolderPath();
    if (folder.IsEmpty())
        return;
    m_pAppParam->WriteDialogString(m_strSubKey, "Dir", folder);
    m_pAppParam->WriteDialogInt(m_strSubKey, "Idx", static_cast<int>(m_ofn.nFilterIndex));
}

std::vector<CString> CfileCustomOpenDlg::EncodingLabels()
{
    std::vector<CString> labels;
    for (int i = 0; i < kEncodingCount; ++i)
        labels.push_back(GetCharsetLabel(GetCodePageAt(i)));
    return labels;
}

// Types count from 1 and index the purpose's table. For open, type 2 is text; in a list of seven,
// type 7 is the last and lies beyond the table, so it takes the chosen file's kind. In a list of
// six the last type stays PDF. Types outside the table give -1.
int CfileCustomOpenDlg::KindOfType(int nCommand, int nType, int nLastIndex)
{
    // The open list has no Word or RTF entries: its sixth type is PDF.
    static const int open[] = {kChosenKind, FILEKIND_TEXT, FILEKIND_OUT, FILEKIND_CSV, FILEKIND_HTML, FILEKIND_PDF};
    // The order of each table must match the order of the types in the filter string the caller
    // passes.
    static const int insert[] = {kChosenKind, FILEKIND_OUT, FILEKIND_CSV, FILEKIND_TRA, FILEKIND_TEXT};
    static const int saveAs[] = {FILEKIND_TRF, FILEKIND_OUT, FILEKIND_CSV, FILEKIND_TRA, FILEKIND_ORG, FILEKIND_HTML};
    auto at = [nType](const int* table, int size) { return nType >= 1 && nType <= size ? table[nType - 1] : -1; };
    switch (nCommand) {
    case FILEDLG_OPEN: return nType == nLastIndex && nType > 6 ? kChosenKind : at(open, 6);
    case FILEDLG_INSERT: return nType == nLastIndex && nType > 5 ? kChosenKind : at(insert, 5);
    case FILEDLG_SAVE_AS: return at(saveAs, 6);
    default: return -1;
    }
}

// Only adds the controls and settles what is known beforehand; the lists are filled in OnInitDone.
// The window's direction is kept apart in m_nWndDirection, because m_nDirection changes with the
// chosen file.
CfileCustomOpenDlg::CfileCustomOpenDlg(int nCommand, int nDirection, BOOL bOpenFileDialog, LPCSTR lpszDefExt,
                                       LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter, int nFilterIndex,
                                       CWnd* pParentWnd, CdataAppParam* pAppParam)
    : CfileCustomDlg(nCommand, bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, nFilterIndex,
                     pParentWnd, pAppParam),
      m_nDirection(nDirection), m_nWndDirection(nDirection), m_nLastType(countTypes(lpszFilter))
{
    // With a negative direction the folder stays empty, and the filter list then has only its
    // first entry.
    if (m_pAppParam && nDirection >= 0)
        m_strFilterFolder = m_pAppParam->GetUserSubPath(nDirection) + (isSaveAs() ? "postfilter\\" : "prefilter\\");
    AddChoice(IDC_FILE_ENCODING, J("エンコード(&C):").c_str(), FALSE);
    if (m_nCommand == FILEDLG_OPEN)
        AddRadioChoice(IDC_FILE_DIRECTION, J("翻訳種別").c_str());
    AddChoice(IDC_FILE_FILTER, J("フィルタ(&F):").c_str(), FALSE);
    AddChoice(IDC_FILE_SCRIPT, J("スクリプト(&S):").c_str(), FALSE);
    if (m_nCommand == FILEDLG_OPEN)
        AddChoice(IDC_FILE_EXTRACT, J("定義語を抽出する(&D)").c_str(), TRUE);
    else
        AddChoice(IDC_FILE_OUT_APP, J("保存後関連付けされたアプリケーションでファイルを開く(&O)").c_str(), TRUE);
    if (isSaveAs()) {
        // The dialog asks before overwriting itself, with its own text.
        m_ofn.Flags &= ~static_cast<DWORD>(OFN_OVERWRITEPROMPT);
        // The proposed name gets the extension of the current type, which the base constructor has
        // already set.
        SetFileName(nameForType(m_ofn.strFile));
    }
}

// Reads the control itself, so the answer changes with the user's choice.
int CfileCustomOpenDlg::GetCodePage() const
{
    return GetCodePageAt(GetChoice(IDC_FILE_ENCODING));
}

// Has to come before the dialog is shown, since OnInitDone selects the encoding from this value.
void CfileCustomOpenDlg::SetSaveCodePage(int nCodePage)
{
    m_nSaveCodePage = CdataAppParam::SaveCodePageFor(nCodePage);
}

// Extension and kind suffix are taken off before the new ending is added, so that changing the
// type several times does not pile up endings.
CString CfileCustomOpenDlg::nameForType(const CString& name) const
{
    return CdataAppParam::StripKindSuffix(withoutFolderAndExtension(name)) +
           CdataAppParam::GetKindExtension(GetFileType(), m_nDirection, TRUE);
}

// Position 0 applies no filter and the files start at 1, which is why OnFileNameOK builds a path
// only for an index above 0. The folder must end in a separator, because the pattern is appended
// directly. Subfolders are left out.
std::vector<CString> CfileCustomOpenDlg::FilterItems(const CString& folder)
{
    std::vector<CString> names{J("適用しない").c_str()};
    WIN32_FIND_DATAA found;
    if (!folder.IsEmpty()) {
        const CString pattern = folder + "*.*";
        if (HANDLE h = FindFirstFileA(pattern.GetString(), &found); h != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.emplace_back(found.cFileName);
            } while (FindNextFileA(h, &found));
            FindClose(h);
        }
    }
    return names;
}

// Selects the index held in m_nFilterIndex, which is the remembered one until OnFileNameOK reads
// the control.
void CfileCustomOpenDlg::fillFilters()
{
    SetChoiceItems(IDC_FILE_FILTER, FilterItems(m_strFilterFolder));
    SelectChoice(IDC_FILE_FILTER, m_nFilterIndex);
}

// A negative direction means it was not detected and changes nothing. Insert only notes the
// direction; open also moves the radio pair and lists the filters of the new direction's folder.
void CfileCustomOpenDlg::selectDirection(int direction)
{
    if (direction < 0)
        return;
    m_nDirection = direction;
    if (m_nCommand != FILEDLG_OPEN)
        return;
    SelectChoice(IDC_FILE_DIRECTION, direction);
    if (m_pAppParam)
        m_strFilterFolder = m_pAppParam->GetUserSubPath(direction) + "prefilter\\";
    fillFilters();
}

void CfileCustomOpenDlg::OnChoiceChange(UINT id)
{
    if (id == IDC_FILE_DIRECTION)
        selectDirection(GetChoice(IDC_FILE_DIRECTION));
}

// The remembered indices are read first because fillFilters and the script list select by them,
// and each list gets its items before a selection is made.
void CfileCustomOpenDlg::OnInitDone()
{
    if (m_pAppParam) {
        m_pAppParam->GetDialogInt(m_strSubKey, "FIdx", &m_nFilterIndex, 0);
        m_pAppParam->GetDialogInt(m_strSubKey, "SIdx", &m_nScriptIndex, 0);
    }
    // A negative stored index would name no entry, so it becomes 0, the entry that applies
    // nothing.
    m_nFilterIndex = m_nFilterIndex < 0 ? 0 : m_nFilterIndex;
    m_nScriptIndex = m_nScriptIndex < 0 ? 0 : m_nScriptIndex;
    SetChoiceItems(IDC_FILE_ENCODING, EncodingLabels());
    // Open and insert start at the first encoding; OnFileNameChange replaces it once a file has
    // been examined.
    SelectChoice(IDC_FILE_ENCODING, isSaveAs() ? GetCodePageIndex(m_nSaveCodePage) : 0);
    fillFilters();
    SetChoiceItems(IDC_FILE_SCRIPT, m_offer.ComboItems());
    SelectChoice(IDC_FILE_SCRIPT, m_nScriptIndex);
    if (m_nCommand == FILEDLG_OPEN) {
        SetChoiceItems(IDC_FILE_DIRECTION, {J("ＥＪ (英→日)(&E)").c_str(), J("ＪＥ (日→英)(&J)").c_str()});
        // With a negative direction this does nothing, and no radio button is selected here.
        selectDirection(m_nDirection);
        ShowChoice(IDC_FILE_EXTRACT, m_bExtractAvailable);
        // The remembered tick is shown only when extraction can run.
        SelectChoice(IDC_FILE_EXTRACT, m_bExtractAvailable && m_pAppParam && m_pAppParam->m_nExtractDefword != 0);
    } else if (isSaveAs()) {
        int outApp = 0;
        if (m_pAppParam)
            m_pAppParam->GetDialogInt(m_strSubKey, "OutApp", &outApp, 0);
        SelectChoice(IDC_FILE_OUT_APP, outApp);
    } else {
        ShowChoice(IDC_FILE_OUT_APP, FALSE);
    }
}

// While no file is named, or without settings, a type that follows the file counts as text.
int CfileCustomOpenDlg::typeKind(const CString& path)
{
    const int kind = KindOfType(m_nCommand, GetFileType(), m_nLastType);
    if (kind != kChosenKind)
        return kind;
    return m_pAppParam && !path.IsEmpty() ? m_pAppParam->GetFileKind(path, nullptr, nullptr) : FILEKIND_TEXT;
}

// The enabled state is more than display: OnFileNameOK takes no filter, script or extraction from
// a disabled control. The first argument of IsConvertible is 0 for writing and 1 for reading.
void CfileCustomOpenDlg::enableFor(int kind)
{
    const BOOL convertible = CdataAppParam::IsConvertible(isSaveAs() ? 0 : 1, kind);
    EnableChoice(IDC_FILE_FILTER, convertible);
    EnableChoice(IDC_FILE_SCRIPT, convertible);
    EnableChoice(IDC_FILE_ENCODING, CdataAppParam::IsImportKind(kind));
    if (m_nCommand == FILEDLG_OPEN)
        EnableChoice(IDC_FILE_EXTRACT, CdataAppParam::IsImportKind(kind) && m_bExtractAvailable);
    if (isSaveAs())
        EnableChoice(IDC_FILE_OUT_APP, kind != FILEKIND_TRF);
}

void CfileCustomOpenDlg::OnTypeChange()
{
    if (isSaveAs())
        SetFileName(nameForType(m_ofn.strFile));
    // In a save-as this comes after the new name is set, so the path asked for belongs to the new
    // type.
    enableFor(typeKind(GetPathName()));
}

// Fits the controls to a newly named file when reading: its kind sets what is enabled, and its
// direction and encoding are preselected where they can be found.
void CfileCustomOpenDlg::OnFileNameChange(const CString& path)
{
    if (isSaveAs() || !m_pAppParam)
        return;
    int direction = -1;
    const int kind = m_pAppParam->GetFileKind(path, &direction, nullptr);
    // A type with a fixed kind keeps the state OnTypeChange gave it; only a type that follows the
    // file depends on the detected kind.
    if (KindOfType(m_nCommand, GetFileType(), m_nLastType) == kChosenKind)
        enableFor(kind);
    // A folder or a name that does not exist ends here, before the file is prepared for import.
    if (!isFile(path))
        return;
    int codePage = 0;
    if (CdataAppParam::IsImportKind(kind)) {
        // If the preparation fails, the direction and encoding chosen so far stay.
        if (m_pAppParam->PrepareImportFile(path, kind, &codePage, &direction)) {
            selectDirection(direction);
            SelectChoice(IDC_FILE_ENCODING, GetCodePageIndex(codePage));
        }
    } else if (m_nCommand == FILEDLG_OPEN) {
        // For the other kinds only GetFileKind can have found the direction; if it is still -1,
        // the call changes nothing.
        selectDirection(direction);
    }
}

// TRUE keeps the dialog open, FALSE lets it close. The results the getters return are settled
// here, so they hold only after the dialog was accepted.
BOOL CfileCustomOpenDlg::OnFileNameOK()
{
    CString path = GetPathName();
    if (isSaveAs()) {
        // The extension is added before the test for an existing file, so that the question
        // concerns the name that will really be written.
        if (CString(GetFileExt()).IsEmpty()) {
            path += CdataAppParam::GetKindExtension(GetFileType(), m_nDirection, FALSE);
            SetPathName(path);
        }
        if (isFile(path)) {
            CString text;
            text.Format(J("%sは既に存在します。\n\r上書きしますか?").c_str(), path.GetString());
            if (ask(m_ofn.strTitle, text) != IDYES)
                return TRUE;
        }
        m_nFileKind = KindOfType(m_nCommand, GetFileType(), m_nLastType);
        m_bOutApp = GetChoice(IDC_FILE_OUT_APP) == 1;
        if (m_pAppParam)
            m_pAppParam->WriteDialogInt(m_strSubKey, "OutApp", m_bOutApp);
    } else {
        int direction = -1;
        const int detected = m_pAppParam ? m_pAppParam->GetFileKind(path, &direction, nullptr) : -1;
        const int kind = KindOfType(m_nCommand, GetFileType(), m_nLastType);
        // The type picked in the list wins over the detected kind; detection decides only for a
        // type that follows the file.
        m_nFileKind = kind == kChosenKind ? detected : kind;
        m_bExtractDefword = FALSE;
        if (m_nCommand == FILEDLG_OPEN && m_bExtractAvailable) {
            // The result needs an enabled box, while the setting keeps the tick alone. A ticked
            // but disabled box gives no extraction now and is ticked again next time.
            m_bExtractDefword = IsChoiceEnabled(IDC_FILE_EXTRACT) && GetChoice(IDC_FILE_EXTRACT) == 1;
            if (m_pAppParam)
                m_pAppParam->m_nExtractDefword = GetChoice(IDC_FILE_EXTRACT) == 1 ? 1 : 0;
        } else if (m_nCommand == FILEDLG_OPEN && m_pAppParam) {
            m_pAppParam->m_nExtractDefword = 0;
        }
        // A plain text's direction is known from its content only, as the
        // file-name change found it.
        if (direction < 0 && m_nCommand == FILEDLG_INSERT)
            direction = m_nDirection;
        // Asks only when both directions are known and differ: a JE file (1) in an EJ window (0)
        // asks, a window direction of -1 does not.
        if (m_nCommand == FILEDLG_INSERT && direction >= 0 && m_nWndDirection >= 0 && direction != m_nWndDirection) {
            CString text;
            text.Format(J("指定された以下のファイルは、作業中のウィンドウと翻訳種別が合っていません。\r\n強制的に挿入し"
                          "ますか?\r\n\r\n%s")
                            .c_str(),
                        path.GetString());
            if (ask("", text) != IDYES)
                return TRUE;
        }
        // Open takes what the radio pair shows. Insert keeps a direction it already has, then
        // falls back to the detected one and at last to 0.
        if (m_nCommand == FILEDLG_OPEN)
            m_nDirection = GetChoice(IDC_FILE_DIRECTION);
        else if (m_nDirection < 0)
            m_nDirection = direction >= 0 ? direction : 0;
    }
    // Cleared first, so that no path of an earlier acceptance remains when the filter control is
    // disabled.
    m_strFilterPath.Empty();
    m_strFilterScriptPath.Empty();
    m_strScriptPath.Empty();
    if (IsChoiceEnabled(IDC_FILE_FILTER)) {
        m_nFilterIndex = GetChoice(IDC_FILE_FILTER);
        m_nScriptIndex = GetChoice(IDC_FILE_SCRIPT);
        if (m_nFilterIndex > 0)
            m_strFilterPath = m_strFilterFolder + GetChoiceText(IDC_FILE_FILTER, m_nFilterIndex);
        // Comes from the offer whichever filter is chosen, even with none.
        m_strFilterScriptPath = m_offer.filterScript;
        m_strScriptPath = m_offer.PathAt(m_nScriptIndex);
    }
    // Needs the direction settled above. Direction 0 with code page 20127 gives FALSE; direction 1
    // with the same code page gives TRUE.
    m_bNeedConv = !(m_nDirection == 0 && GetCodePage() == 20127);
    if (m_pAppParam) {
        // With the filter control disabled these are still the indices read in OnInitDone, so the
        // remembered choice survives.
        m_pAppParam->WriteDialogInt(m_strSubKey, "FIdx", m_nFilterIndex);
        m_pAppParam->WriteDialogInt(m_strSubKey, "SIdx", m_nScriptIndex);
    }
    return FALSE;
}
