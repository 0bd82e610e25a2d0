// The script file dialog.
#include "toolScriptFileCustomDlg.h"

#include "dataAppParam.h"
#include "dataMLang.h"
#include "fileCustomDlg.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

// Extends the standard file dialog with an encoding choice and a switch for extracting defined
// words. When opening, a change of file name determines the file's translation direction and
// preselects its encoding; confirming stores the choices and asks when the direction is not the
// expected one. m_nReported starts equal to m_nExpected, so no question comes up before a file has
// been examined. The switch's state lives in the app object and carries over to the next dialog.
CtoolScriptFileCustomDlg::CtoolScriptFileCustomDlg(CdataAppParam* app, int expected, BOOL bOpen, LPCSTR defExt,
                                                   LPCSTR fileName, DWORD flags, LPCSTR filter,
                                                   BOOL extractAvailable, CWnd* pParent)
    : CFileDialog(bOpen, defExt, fileName, flags, filter, pParent), m_nReported(expected), m_nExpected(expected),
      m_pApp(app), m_bExtractAvailable(extractAvailable)
{
    AddChoice(IDC_SCRIPT_FILE_ENCODING, J("エンコード(&C):").c_str(), FALSE);
    AddChoice(IDC_SCRIPT_FILE_DEFWORD, J("定義語を抽出する(&D)").c_str(), TRUE);
}

void CtoolScriptFileCustomDlg::OnInitDone()
{
    // Saving starts at code page 932; opening keeps the index the caller has set.
    if (!IsOpenDialog())
        m_nEncodingIndex = GetCodePageIndex(932);
    SetChoiceItems(IDC_SCRIPT_FILE_ENCODING, CfileCustomOpenDlg::EncodingLabels());
    // A code page missing from the list gives a negative index, which becomes the first row.
    SelectChoice(IDC_SCRIPT_FILE_ENCODING, m_nEncodingIndex >= 0 ? m_nEncodingIndex : 0);
    if (m_bExtractAvailable && m_pApp)
        SelectChoice(IDC_SCRIPT_FILE_DEFWORD, m_pApp->m_nExtractDefword ? 1 : 0);
    else
        ShowChoice(IDC_SCRIPT_FILE_DEFWORD, FALSE);
}

void CtoolScriptFileCustomDlg::OnFileNameChange(const CString& path)
{
    if (!IsOpenDialog() || !m_pApp)
        return;
    int direction = -1, sub = 0;
    const int kind = m_pApp->GetFileKind(path.GetString(), &direction, &sub);
    // Recorded before the checks below, so OnFileNameOK can compare the direction even for a file
    // that is not imported.
    m_nReported = direction;
    const DWORD attributes = GetFileAttributesA(path.GetString());
    // A missing file, a folder or a kind that is not imported leaves the encoding choice as it
    // was.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !CdataAppParam::IsImportKind(kind))
        return;
    int codePage = 0, guessed = -1;
    if (m_pApp->PrepareImportFile(path.GetString(), kind, &codePage, &guessed)) {
        const int index = GetCodePageIndex(codePage);
        SelectChoice(IDC_SCRIPT_FILE_ENCODING, index >= 0 ? index : 0);
    }
}

// TRUE keeps the dialog open, FALSE lets it close.
BOOL CtoolScriptFileCustomDlg::OnFileNameOK()
{
    const int index = GetChoice(IDC_SCRIPT_FILE_ENCODING);
    m_nEncodingIndex = index >= 0 ? index : 0;
    if (!IsOpenDialog()) {
        // Extraction belongs to opening, so saving turns it off.
        if (m_pApp)
            m_pApp->m_nExtractDefword = 0;
        return FALSE;
    }
    if (m_bExtractAvailable && m_pApp)
        m_pApp->m_nExtractDefword = GetChoice(IDC_SCRIPT_FILE_DEFWORD) == 1 ? 1 : 0;
    // An expected direction of -1 accepts files of either kind. With 0 expected, a reported 1
    // asks, and so does -1; an answer other than Yes returns to the dialog.
    if (m_nExpected >= 0 && m_nReported != m_nExpected &&
        AfxMessageBox(J("指定されたファイルは、翻訳種別が合っていませんが、よろしいですか？").c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return TRUE;
    return FALSE;
}
