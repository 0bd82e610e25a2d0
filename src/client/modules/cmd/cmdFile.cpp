// The file commands: opening a file into a pair window, inserting one at the
// caret and saving or exporting the window's document, each through its
// conversions and scripts, with every temporary removed at the end.
#include "cmdFactory.h"

#include "cmdHost.h"
#include "cmdTrsState.h"
#include "dataAppParam.h"
#include "dataMLang.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNExport.h"
#include "client/modules/data/dataNPairFile.h"
#include "client/modules/data/dataNIo.h"
#include "cmdPane.h"
#include "client/modules/file/fileCustomDlg.h"
#include "client/modules/file/filePrintPageSetupDlg.h"
#include "client/modules/file/filePropertyDlg.h"
#include "dataDocParam.h"
#include "toolScript.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/docview.h"
#include "platform/files.h"
#include "platform/frame.h"
#include "platform/literal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

enum : int {
    MSG_HTML_EXPORTED = 41203,
    MSG_WINDOW_LIMIT = 42003,
};

// Null when the host has no application parameters; the menu commands test it before they go on.
CdataAppParam* appParam() { return CcmdHost::Get()->GetAppParam(); }

// The pair-file kinds, which are read and written as they stand.
bool isNativeKind(int kind) { return kind == FILEKIND_TRF || kind == FILEKIND_TRP || kind == FILEKIND_TRM; }

// Temporaries of one process, deleted when it ends whatever the outcome.
class TempFiles {
public:
    // Runs when the open or insert process returns, on its early returns too. By then the document
    // or script has had its chance to read the copies, so nothing may keep one of these paths
    // afterwards.
    ~TempFiles()
    {
        for (const CString& name : m_names)
            CdataAppParam::DeleteFileIfExists(name.GetString());
    }
    CString Make(const CString& from)
    {
        // The name is recorded before anything is written under it, so the output of a conversion
        // that fails half way is removed as well. The parameters are not tested here: both
        // processes return before their first Make when there are none.
        m_names.push_back(appParam()->MakeTempFileName(from.GetString()));
        return m_names.back();
    }

private:
    std::vector<CString> m_names;
};

// The 8-bit table of English text is made for single-byte Western text: a
// copy converted into Shift-JIS holds double-byte characters above 0x7F, so
// it is read without the table whatever encoding the user chose; the choice
// comes back when the open or insert is done.
class EightBitForCopy {
public:
    // The value to restore is taken at construction, so a caller's own setting has to be in place
    // first. execFileOpen sets it before it calls execOpenProcess for this reason.
    explicit EightBitForCopy(CdataAppParam* app) : m_app(app), m_chosen(app->m_nEightBitConv) {}
    ~EightBitForCopy() { m_app->m_nEightBitConv = m_chosen; }
    EightBitForCopy(const EightBitForCopy&) = delete;
    EightBitForCopy& operator=(const EightBitForCopy&) = delete;
    void converted() { m_app->m_nEightBitConv = 0; }

private:
    CdataAppParam* m_app;
    int m_chosen;
};

// One script run, waited for: the script, its data-type word (empty for a
// filter), the format tag at its index (0 input, 1 output) and the arguments.
BOOL runScript(int direction, const CString& script, const char* dataType, int formatIndex, const CString& tag,
               std::initializer_list<CString> arguments)
{
    CtoolScriptData data;
    data.SetPath(script);
    data.SetDataType(dataType);
    // An empty tag means that no format is set at all, rather than an empty one at the index.
    if (!tag.IsEmpty())
        data.SetFormat(formatIndex, tag);
    for (const CString& a : arguments)
        data.AddArgument(a);
    return CcmdHost::Get()->RunScript(direction, data, TRUE);
}

}  // namespace

void CcmdFile::showText(int style, const CString& text)
{
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(style, "%s", text.GetString());
}

void CcmdFile::showMessage(int style, int number, const char* argument)
{
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(style, number, argument ? argument : "");
}

CDocument* CcmdFile::GetDocument()
{
    // The window is looked up at each call, so the answer can change within one command when
    // another window becomes active. A window without a view gives null like no window at all.
    CMDIChildWnd* frame = GetTargetFrame();
    if (!frame)
        return nullptr;
    CView* view = frame->GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

BOOL CcmdFile::CanOpenWindow(int direction)
{
    CcmdHost* host = CcmdHost::Get();
    // With several servers the application parameters decide. Otherwise two limits apply together:
    // a free command id for the direction and fewer than 5 documents of it, so a fifth window may
    // open and a sixth may not.
    if (host->IsMultiServer()) {
        CdataAppParam* app = host->GetAppParam();
        return app && app->CanOpenDocument(direction);
    }
    return CcmdTrsState::FindFreeCommandId(direction) != 0 && host->CountDocuments(direction) < 5;
}

// Has to name the same ids as the switch in Execute. CcmdFileFactory::Runs answers with it and the
// views disable what it denies, so an id added only there would stay disabled.
BOOL CcmdFile::HasCommand(UINT nID)
{
    switch (nID) {
    case ID_CMD_FILE_NEW: case ID_CMD_FILE_NEW_EJ: case ID_CMD_FILE_NEW_JE: case ID_CMD_FILE_OPEN:
    case ID_CMD_FILE_INSERT: case ID_CMD_FILE_SAVE_AS: case ID_CMD_FILE_OPEN_PARAM: case ID_CMD_FILE_SAVE_PARAM:
    case ID_CMD_FILE_INSERT_PARAM: case ID_CMD_FILE_PROPERTIES: case ID_CMD_FILE_PAGE_SETUP:
    case ID_CMD_WEB_SEARCH_SITE: case ID_CMD_WEB_PREVIEW:
        return TRUE;
    default: return FALSE;
    }
}

CDocument* CcmdFile::execNewDocument(int nIndex)
{
    // The limit is tested before the host is asked for a document, so a refusal shows its message
    // and leaves the windows as they are.
    if (!CanOpenWindow(nIndex)) {
        showMessage(MSGSTYLE_BOX_ERROR, MSG_WINDOW_LIMIT);
        return nullptr;
    }
    CcmdHost* host = CcmdHost::Get();
    CDocument* doc = host->NewDocument(nIndex);
    host->RecalcTabWidth();
    return doc;
}

// The window of FRAME ActiveType is activated among the two just made, not
// the tab at that position among all: with other windows open, a position
// would name an old window and hide the new ones.
void CcmdFile::execFileNew(UINT nTypes, UINT nActive)
{
    // The EJ document is made before the JE one, and a refused one leaves null in its place. With
    // nTypes 3 and nActive 2, made[1], the JE document, is activated; if it was refused, or
    // nActive is neither 1 nor 2, nothing is activated here.
    CDocument* made[2] = {nTypes & 1 ? execNewDocument(0) : nullptr, nTypes & 2 ? execNewDocument(1) : nullptr};
    if (nTypes == 3 && (nActive == 1 || nActive == 2) && made[nActive - 1])
        CcmdHost::Get()->ActivateDocument(made[nActive - 1]);
}

void CcmdFile::Execute(UINT nID, void* pArg)
{
    auto* arg = static_cast<DcmdFileParam*>(pArg);
    // The same word has two meanings: for the new command it holds the direction bits, for open,
    // insert and save as it is the file type the dialog preselects. Without an argument block it
    // is 0.
    const int firstWord = arg ? arg->m_wNewType : 0;
    switch (nID) {
    case ID_CMD_FILE_NEW: execFileNew(firstWord, arg ? arg->m_wActiveType : 0); break;
    case ID_CMD_FILE_NEW_EJ: execNewDocument(0); break;
    case ID_CMD_FILE_NEW_JE: execNewDocument(1); break;
    case ID_CMD_FILE_OPEN: execFileOpen(firstWord); break;
    case ID_CMD_FILE_INSERT: execFileInsert(firstWord); break;
    case ID_CMD_FILE_SAVE_AS: execFileSaveAs(firstWord); break;
    case ID_CMD_FILE_PROPERTIES: execFileProperty(); break;
    case ID_CMD_FILE_PAGE_SETUP: execPageSetup(arg); break;
    case ID_CMD_WEB_SEARCH_SITE: execNewDocument(2, arg ? arg->m_pszPage : nullptr); break;
    case ID_CMD_WEB_PREVIEW: execWebPreview(); break;
    case ID_CMD_FILE_OPEN_PARAM:
    case ID_CMD_FILE_SAVE_PARAM:
    case ID_CMD_FILE_INSERT_PARAM:
        // The scripted commands take their input from the general parameter block; without it
        // nothing runs and the argument's result stays as the caller set it.
        if (arg && arg->m_pParam)
            execScripted(nID, arg);
        break;
    default: break;
    }
}

void CcmdFile::execFileProperty()
{
    CdataAppParam* app = appParam();
    CdataDocParam* param = app ? app->GetDocParam(nullptr) : nullptr;
    QUILLON_TRACE(4, "CcmdFile::execFileProperty() GetFileDetail=%p\n", param ? &param->m_fileDetail : nullptr);
    if (!param)
        return;
    CfilePropertyDlg dlg(param->m_fileDetail, nullptr);
    dlg.DoModal();
}

void CcmdFile::execPageSetup(DcmdFileParam* arg)
{
    CdataAppParam* app = appParam();
    if (!app)
        return;
    CfilePrintPageSetupDlg dlg(app, nullptr);
    const BOOL stored = dlg.DoModal() == IDOK;
    // Written after a cancelled dialog too, as 0, so the caller can tell that nothing was stored.
    if (arg)
        arg->m_nResult = stored ? 1 : 0;
    // The views are updated only when new settings were stored; a cancelled dialog leaves them
    // alone.
    if (stored)
        if (CDocument* doc = GetDocument())
            doc->UpdateAllViews(nullptr);
}

void CcmdFile::execNewDocument(int nIndex, const char* pszText)
{
    // Browser windows are not counted against the pair windows' limit.
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    // Only index 2 means a browser window in this overload. The window has to be shown before
    // there is anything to navigate, and a host that shows none ends the command here.
    if (nIndex != 2 || !app || !host->ShowWebWindow(pszText ? CcmdHost::WEBWND_TEXT : CcmdHost::WEBWND_NO_TEXT))
        return;
    // The index comes from the settings and may lie outside the keyword encodings, which is why it
    // is checked before it is used on them below.
    const int engine = app->m_webSearch.m_nEngineIndex;
    CString url;
    CString keyword;
    UINT codePage = 65001;
    if (!pszText) {
        url = app->GetSearchEngineItem(1, engine);
    } else if (app->GetSupportPage() == CString(pszText)) {
        url = pszText;
    } else {
        url = app->GetSearchEngineItem(2, engine);
        keyword = pszText;
        const auto& encodings = app->m_webSearch.m_engineKeywordEncode;
        const int encoding = engine >= 0 && size_t(engine) < encodings.size() ? encodings[size_t(engine)] : 0;
        // The stored number selects the code page of the keyword: 1 Shift-JIS, 2 EUC-JP, 3
        // ISO-2022-JP, anything else UTF-8. An engine index of -1 or past the end of the list
        // reads as 0 and so gives 65001.
        codePage = encoding == 1 ? 932 : encoding == 2 ? 51932 : encoding == 3 ? 50220 : 65001;
    }
    // A site with no address configured leaves the browser window open without navigating it.
    if (!url.IsEmpty())
        host->NavigateWeb(url.GetString(), keyword.IsEmpty() ? nullptr : keyword.GetString(), codePage);
}

void CcmdFile::execWebPreview()
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    CDocument* doc = GetDocument();
    // A browser window has no pair document to preview.
    if (!app || !doc || !GetActiveEdit())
        return;
    // Any kind other than 1 is previewed as EJ, so the value is usable below both as a direction
    // and for the name.
    const int direction = GetTranKind() == 1 ? 1 : 0;
    // execSaveProcess marks the document modified after writing anything but a pair file. A
    // preview must not change that state, so it is kept here and put back after the save, whether
    // that succeeded or not.
    const BOOL modified = doc->IsModified();
    char name[_MAX_FNAME] = {};
    const CString source = doc->GetPathName().IsEmpty() ? doc->GetTitle() : doc->GetPathName();
    // Only the bare name is taken, without folder and extension: a JE document read from
    // report.txt gives the base name WEB-JE-report. An untitled document goes by its title.
    _splitpath(source.GetString(), nullptr, nullptr, name, nullptr);
    CString base;
    base.Format("WEB-%s-%s", direction == 1 ? "JE" : "EJ", name);
    CString path = CdataFileKind::MakeBackupFileName(app->GetWorkDir().GetString(), base.GetString(),
                                                     CdataFileKind::GetKindExtension(6, -1, FALSE).GetString());
    const CString tag = app->GetOutputTag(6);
    // execSaveProcess takes the output kind from this field and not from an argument, so it has to
    // be set before the call.
    app->m_nCurFileKind = FILEKIND_HTML;
    // Without a title and an HTML path the pair-text-to-HTML step is skipped; the document writes
    // the HTML itself in OnSaveDocument.
    const BOOL saved = execSaveProcess(direction, path, "", "", "", tag, nullptr, nullptr, 932);
    doc->SetModifiedFlag(modified);
    if (saved && host->ShowWebWindow(CcmdHost::WEBWND_RECENT))
        host->NavigateWeb(path.GetString(), nullptr, 65001);
}

void CcmdFile::execFileOpen(int nFilterIndex)
{
    CdataAppParam* app = appParam();
    if (!app)
        return;
    CcmdHost* host = CcmdHost::Get();
    CfileCustomOpenDlg dlg(FILEDLG_OPEN, GetTranKind(), TRUE, nullptr, nullptr, 0x1006,
                           CdataAppParam::GetFileFilter(FILEDLG_OPEN, -1), nFilterIndex, nullptr, app);
    dlg.SetScriptOffer(CtoolScriptManager::FileDialogOffer(app, FALSE));
    dlg.SetExtractAvailable(host->IsDefwordExtractAvailable());
    if (dlg.DoModal() != IDOK)
        return;
    CString path = dlg.GetPathName();
    const int direction = dlg.GetDirection();
    int kind = dlg.GetFileKind();
    const int codePage = dlg.GetCodePage();
    CString filter = dlg.GetFilterPath(), filterScript = dlg.GetFilterScriptPath(), script = dlg.GetScriptPath();
    // A text file's kind is what its content shows: pair blocks or CSV pairs
    // saved as ".txt" are known as such, as the dialog's types promise.
    int content = 0;
    int detected = app->GetFileKind(path, nullptr, &content);
    if (detected == FILEKIND_TEXT && content != 0)
        detected = content;
    if (detected != kind) {
        // The answer replaces the kind chosen in the dialog. Filter and scripts were picked for
        // that earlier choice, so they are dropped unless the file is read as text after all.
        kind = app->ConfirmFileKind(dlg.GetFileType(), path, detected);
        if (kind != FILEKIND_TEXT) {
            filter.Empty();
            filterScript.Empty();
            script.Empty();
        }
    }
    app->m_nCurFileKind = kind;
    // The table setting matters for English source text only, so a JE file leaves it untouched. It
    // is on for 20127 (US-ASCII) and off for other encodings, and must be set before
    // execOpenProcess, which saves and restores it.
    if (direction == 0)
        app->m_nEightBitConv = codePage == 20127 ? 1 : 0;
    const BOOL extract = dlg.IsExtractDefword();
    // No other defined-word work starts while the file is read and its terms
    // extracted; the flag drops in every outcome.
    if (extract)
        host->SetDefwordProcess(TRUE);
    int already = 0;
    m_pOpenedDoc = nullptr;
    // A file that was already open counts as success but nothing was read, so neither the tab
    // widths nor the extraction follow.
    if (execOpenProcess(direction, kind, path, filter, filterScript, script, &already, codePage) && !already) {
        host->RecalcTabWidth();
        // The window that shows the document read, which need not be the
        // active one yet.
        if (extract && m_pOpenedDoc)
            host->ExtractDefwords(m_pOpenedDoc);
    }
    if (extract)
        host->SetDefwordProcess(FALSE);
}

void CcmdFile::execFileInsert(int nFilterIndex)
{
    CdataAppParam* app = appParam();
    if (!app)
        return;
    CfileCustomOpenDlg dlg(FILEDLG_INSERT, GetTranKind(), TRUE, nullptr, nullptr, 0x1006,
                           CdataAppParam::GetFileFilter(FILEDLG_INSERT, -1), nFilterIndex, nullptr, app);
    dlg.SetScriptOffer(CtoolScriptManager::FileDialogOffer(app, FALSE));
    if (dlg.DoModal() != IDOK)
        return;
    CString path = dlg.GetPathName();
    // The dialog's type 4 is inserted as FILEKIND_TRA whatever kind the dialog reports for the
    // file.
    const int kind = dlg.GetFileType() == 4 ? FILEKIND_TRA : dlg.GetFileKind();
    // Set here as well as in execInsertProcess, because there an insert script returns before the
    // process sets the kind itself.
    app->m_nCurFileKind = kind;
    execInsertProcess(dlg.GetDirection(), kind, path, dlg.GetFilterPath(), dlg.GetFilterScriptPath(),
                      dlg.GetScriptPath(), dlg.GetCodePage());
}

void CcmdFile::execFileSaveAs(int nFilterIndex)
{
    CdataAppParam* app = appParam();
    const int direction = GetTranKind();
    CDocument* doc = GetDocument();
    if (!app || !doc)
        return;
    CString proposed;
    const CString pairExt = CdataAppParam::GetPairFileExt(direction);
    if (!doc->GetPathName().IsEmpty()) {
        const std::string p = doc->GetPathName().GetString();
        const size_t cut = p.find_last_of("\\/");
        proposed = cut == std::string::npos ? p.c_str() : p.c_str() + cut + 1;
    } else {
        proposed = doc->GetTitle();
        // A title that already contains a dot is taken to have an extension; another gets the pair
        // file's one for the direction.
        if (proposed.Find('.') < 0)
            proposed += pairExt;
    }
    CfileCustomOpenDlg dlg(FILEDLG_SAVE_AS, direction, FALSE, pairExt, proposed, 6,
                           CdataAppParam::GetFileFilter(FILEDLG_SAVE_AS, direction), nFilterIndex, nullptr, app);
    dlg.SetScriptOffer(CtoolScriptManager::FileDialogOffer(app, TRUE));
    // A text is saved as it was read unless the user picks another encoding.
    if (CcmdPane* pane = GetActiveEdit(); pane && pane->GetModel() && pane->GetModel()->GetIo())
        dlg.SetSaveCodePage(pane->GetModel()->GetIo()->GetSourceCodePage());
    if (dlg.DoModal() != IDOK)
        return;
    CString path = dlg.GetPathName();
    const int kind = dlg.GetFileKind();
    const CString tag = app->GetOutputTag(dlg.GetFileType());
    CString title, htmlPath;
    // With the "out" format the text goes to the chosen path and an HTML rendering of it to a
    // fixed name in the work folder, tra_view_ej.html for direction 0, which the next such save
    // overwrites. For other formats the file to show is the saved file itself.
    if (tag.CompareNoCase("out") == 0) {
        title = dlg.GetFileName();
        htmlPath.Format("%stra_view_%s", app->GetWorkDir().GetString(), direction == 0 ? "ej.html" : "je.html");
    } else {
        title = doc->GetTitle();
        htmlPath = path;
    }
    const BOOL saved = execSaveProcess(direction, path, dlg.GetFilterPath(), dlg.GetFilterScriptPath(),
                                       dlg.GetScriptPath(), tag, title, htmlPath, dlg.GetCodePage());
    // Opens the HTML rendering or the exported file in its own application; pair files are not
    // shown this way.
    if (saved && dlg.IsOpenAfterSave() && !isNativeKind(kind))
        CcmdHost::Get()->ShellOpen(htmlPath);
}

void CcmdFile::execScripted(UINT nID, DcmdFileParam* arg)
{
    DcmdParam& p = *arg->m_pParam;
    // Shorter arrays from the caller are filled up so that the fixed indexes below exist. Words:
    // direction, file kind, code page. Strings: path, filter, filter script, script and, for a
    // save, the output format tag.
    p.m_wordArray.resize(3, 0);
    p.m_strArray.resize(5);
    const std::vector<CString>& s = p.m_strArray;
    // A working copy: the path the processes hand back is dropped and the caller's string stays as
    // it was.
    CString path = s[0];
    BOOL result = FALSE;
    switch (nID) {
    case ID_CMD_FILE_OPEN_PARAM: {
        // A window given by the caller becomes the target of the accessors for the rest of the
        // command, in place of the active one.
        if (p.m_pPtr)
            m_pFrame = static_cast<CMDIChildWnd*>(p.m_pPtr);
        int already = 0;
        result = execOpenProcess(p.m_wordArray[0], p.m_wordArray[1], path, s[1], s[2], s[3], &already,
                                 p.m_wordArray[2]);
        // The open process also succeeds for a file that was open already, so this is where the
        // caller learns of it: m_nResult is 1 in both cases, but m_nInt is -1 only then.
        p.m_nInt = already ? -1 : 0;
        if (result)
            arg->m_pResult = GetDocument();
        break;
    }
    case ID_CMD_FILE_SAVE_PARAM:
        if (p.m_pPtr)
            m_pFrame = static_cast<CMDIChildWnd*>(p.m_pPtr);
        // The block's file kind is not used here. execSaveProcess reads the kind from
        // m_nCurFileKind, so the caller has to set that before it runs a scripted save.
        result = execSaveProcess(p.m_wordArray[0], path, s[1], s[2], s[3], s[4], nullptr, nullptr, 0);
        break;
    default:
        result = execInsertProcess(p.m_wordArray[0], p.m_wordArray[1], path, s[1], s[2], s[3], 0);
        break;
    }
    arg->m_nResult = result ? 1 : 0;
}

// First looks for a window that has the file open. Otherwise the file passes through up to three
// steps, document conversion, encoding and filter, and path follows the latest copy while given
// keeps the user's file. The result goes into the target window if that is empty and of the same
// direction, else into a new one. A failed conversion clears result, which skips the remaining
// steps but still reaches the status message.
BOOL CcmdFile::execOpenProcess(int nTranKind, int nFileKind, CString& strPath, const CString& strFilter,
                               const CString& strFilterScript, const CString& strScript, int* pbAlreadyOpen,
                               int nCodePage)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    int dummy = 0;
    // Binds to a local when the caller passes no pointer, so the flag can be written without
    // further tests.
    int& alreadyOpen = pbAlreadyOpen ? *pbAlreadyOpen : dummy;
    alreadyOpen = 0;
    if (!app)
        return FALSE;
    BOOL result = TRUE;
    CString tag = CdataAppParam::GetKindTag(nFileKind);
    // An empty tag switches off the encoding conversion, the filter and the input script together.
    // The document then reads the file directly, or the text of the document converter.
    if (isNativeKind(nFileKind) ||
        ((nFileKind == FILEKIND_DOC || nFileKind == FILEKIND_RTF) &&
         app->GetProductKind().CompareNoCase("Quillon") == 0))
        tag.Empty();
    if (CDocument* found = host->FindDocument(nTranKind, strPath.GetString(), nFileKind)) {
        // During a file run nobody is there to use the window, so the file is skipped as a
        // failure. Otherwise the window that has it is brought to the front and the call succeeds
        // with alreadyOpen set.
        if (host->IsFileRunInProgress(GetTargetFrame())) {
            CString text;
            text.Format(J("次のファイルは既に開かれているので、スキップします。\r\n\r\n%s").c_str(), strPath.GetString());
            showText(MSGSTYLE_BOX_ERROR, text);
            return FALSE;
        }
        host->ActivateDocument(found);
        showText(MSGSTYLE_BOX_ERROR, J("既に開かれています。").c_str());
        alreadyOpen = 1;
        return TRUE;
    }
    app->m_nCurFileKind = nFileKind;
    const CString given = strPath;
    CString path = strPath;
    BOOL changed = FALSE;
    TempFiles temps;
    // Declared after temps and so destroyed first: the user's table choice is back before the
    // copies are deleted.
    EightBitForCopy eightBit(app);
    if (CdataAppParam::IsConvertKind(nFileKind)) {
        const CString converted = temps.Make(given);
        // Zero is success for this converter, unlike ConvertEncoding below, where a positive value
        // is.
        if (app->ConvertDocument(path.GetString(), converted.GetString()) == 0) {
            path = converted;
            changed = TRUE;
            // The document reads the converter's text, not the document again.
            app->m_nCurFileKind = FILEKIND_TEXT;
        } else {
            showText(MSGSTYLE_BOX_WARN, app->m_strLastConvError);
            result = FALSE;
        }
    }
    if (result && !tag.IsEmpty()) {
        const CString encoded = temps.Make(given);
        // A positive result means that the copy was written and is read from here on; 0 leaves
        // path as it is. With -2 the user sees the message but the copy is still used. Other
        // negative values fail the open.
        const int r = app->ConvertEncoding(path.GetString(), encoded.GetString(), nCodePage, TRUE);
        if (r == -2)
            showText(MSGSTYLE_BOX_ERROR, app->m_strLastConvError);
        if (r > 0 || r == -2) {
            path = encoded;
            changed = TRUE;
            eightBit.converted();
        } else if (r < 0) {
            showText(MSGSTYLE_BOX_WARN, app->m_strLastConvError);
            result = FALSE;
        }
    }
    if (result && !strFilter.IsEmpty() && !tag.IsEmpty()) {
        const CString filtered = temps.Make(given);
        // Only a filter that ran moves path on to its output; after a failure the unfiltered file
        // is read, as the trace says.
        if (runScript(nTranKind, strFilterScript, "", 0, tag, {strFilter, path, filtered})) {
            path = filtered;
        } else {
            QUILLON_TRACE(2, "%s",
                          J("CcmdFile::execOpenProcess() フィルタースクリプト実行に失敗(そのまま継続)").c_str());
        }
    }
    // Holds even if the filter failed: the title and the messages then still name the user's file.
    if (!strFilter.IsEmpty())
        changed = TRUE;
    const BOOL withScript = !strScript.IsEmpty() && !tag.IsEmpty();
    auto runInputScript = [&](const char* dataType) {
        // The script gets the file to read first and the user's own path second. Its outcome is
        // not looked at here.
        runScript(nTranKind, strScript, dataType, 0, tag, {path, given});
    };
    // Steps 7 and 8 end alike once the document holds the file.
    auto takeDocument = [&](CDocument* doc) {
        m_pOpenedDoc = doc;
        // path may name a temporary that is deleted on return. Going back to the user's path gives
        // the window its proper title and hands the caller a path that lasts.
        if (changed)
            path = given;
        host->SetDocTitle(doc, path.GetString());
    };
    // The document's messages name the user's file, not the copy it reads.
    app->m_strCurSourcePath = changed ? given : CString();
    CcmdPane* edit = GetActiveEdit();
    CdataNBase* model = edit ? edit->GetModel() : nullptr;
    // A window is filled in place only if it is of the same direction and holds nothing; a window
    // with text is left alone and a new one is opened.
    const BOOL reuse = result && model && GetTranKind() == nTranKind && model->IsEmptyDocument();
    if (reuse) {
        if (withScript) {
            runInputScript("Opened");
            m_pOpenedDoc = GetDocument();
        } else if (CDocument* doc = GetDocument(); doc && doc->OnOpenDocument(path.GetString())) {
            takeDocument(doc);
        } else {
            result = FALSE;
        }
    }
    // 8, 9.
    if (result && !reuse) {
        // The limit counts only for a new window, so with the maximum number open a file can still
        // be read into an empty one.
        if (!CanOpenWindow(nTranKind)) {
            showMessage(MSGSTYLE_BOX_ERROR, MSG_WINDOW_LIMIT);
            QUILLON_TRACE(
                2, "%s", J("CcmdFile::execOpenProcess() 新規ウィンドウは制限数に達しているため何もせずに終了").c_str());
            result = FALSE;
        } else {
            CDocument* doc = nullptr;
            if (withScript) {
                runInputScript("New");
                doc = m_pOpenedDoc = GetDocument();
            } else if ((doc = host->OpenInNewWindow(nTranKind, path.GetString())) != nullptr) {
                takeDocument(doc);
            } else {
                result = FALSE;
            }
            if (doc)
                host->ActivateDocument(doc);
        }
    }
    // Shown in the status line in addition to any box a failed step above has already displayed.
    if (!result)
        showText(MSGSTYLE_STATUS_WARN, J("読み込みに失敗しました。").c_str());
    else if (CcmdPane* pane = GetActiveEdit())
        pane->PostSentenceChanged();
    strPath = path;
    // 12: the temporaries go with `temps`.
    return result;
}

// Like the open process but without the document converter and without a new window: the text goes
// into the target window's document. strPath is left unchanged, and unlike there a filter runs
// even for kinds without a tag.
BOOL CcmdFile::execInsertProcess(int nTranKind, int nFileKind, CString& strPath, const CString& strFilter,
                                 const CString& strFilterScript, const CString& strScript, int nCodePage)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    if (!app)
        return FALSE;
    CString tag = CdataAppParam::GetKindTag(nFileKind);
    if (isNativeKind(nFileKind))
        tag.Empty();
    const CString given = strPath;
    CString path = strPath;
    TempFiles temps;
    EightBitForCopy eightBit(app);
    // A file that could not be converted is not inserted: its bytes are
    // not Shift-JIS, and the conversion's message is what the user sees.
    if (!tag.IsEmpty()) {
        const CString encoded = temps.Make(given);
        // With 0 the file is inserted as it stands. Here -2 ends the insert as well, while
        // execOpenProcess reads the copy in that case.
        const int r = app->ConvertEncoding(path.GetString(), encoded.GetString(), nCodePage, TRUE);
        if (r > 0) {
            path = encoded;
            eightBit.converted();
        } else if (r < 0) {
            showText(MSGSTYLE_BOX_WARN, app->m_strLastConvError);
            return FALSE;
        }
    }
    if (!strFilter.IsEmpty()) {
        const CString filtered = temps.Make(given);
        if (runScript(nTranKind, strFilterScript, "", 0, CString(), {strFilter, path, filtered}))
            path = filtered;
        else
            QUILLON_TRACE(2, "%s",
                          J("CcmdFile::execOpenProcess() フィルタースクリプト実行に失敗(そのまま継続)").c_str());
    }
    if (!strScript.IsEmpty()) {
        // The script does the insertion itself, so the call ends here and reports success without
        // looking at the script's outcome.
        runScript(nTranKind, strScript, "Insert", 0, tag, {path, given});
        return TRUE;
    }
    app->m_nCurFileKind = nFileKind;
    // A copy was made if the two paths differ; the messages then need the user's name for it.
    // Otherwise the field is emptied so that no earlier file's name remains.
    app->m_strCurSourcePath = path == given ? CString() : given;
    CDocument* doc = GetDocument();
    return doc && host->InsertDocument(doc, path.GetString());
}

BOOL CcmdFile::reencodeOutput(const CString& written, int nCodePage, BOOL writeMark)
{
    CdataAppParam* app = appParam();
    // Answers -1 and -3 fail the output. After -2 the message is shown but the file counts as
    // written, like any other answer.
    const int r = app->ReencodeFile(written.GetString(), nCodePage, writeMark);
    if (r == -1) {
        showText(MSGSTYLE_BOX_WARN, app->m_strLastConvError);
        return FALSE;
    }
    if (r == -2)
        showText(MSGSTYLE_BOX_ERROR, app->m_strLastConvError);
    if (r == -3) {
        // Taken at once, since the calls that build the trace text may overwrite errno.
        const int cause = errno;
        QUILLON_TRACE(2, J("テンプファイルの削除／リネームエラー(%d)%s\n").c_str(), cause, platform::userPath(written.GetString()).c_str());
        // No box is shown here; execSaveProcess reports the failed save when it gets FALSE.
        return FALSE;
    }
    return TRUE;
}

// The document, or the output script, writes the file first, to a temporary when a filter follows.
// The filter then produces the user's file, the HTML rendering is made from it if asked for, and
// the text is converted to its code page last. The user sees one closing message for the outcome.
BOOL CcmdFile::execSaveProcess(int nTranKind, CString& strPath, const CString& strFilter,
                               const CString& strFilterScript, const CString& strScript, const CString& strTag,
                               const char* pszTitle, const char* pszHtmlPath, int nCodePage)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    CDocument* doc = GetDocument();
    if (!app || !doc)
        return FALSE;
    BOOL result = TRUE;
    const CString given = strPath;
    // Kept now because the field is set back to FILEKIND_TRF during the save, while the steps and
    // messages below still depend on the kind that was asked for.
    const int kind = app->m_nCurFileKind;
    CString path = strPath;
    // The filter's input stays in the work folder when the save fails, so
    // it is not one of the process's temporaries.
    CString filterInput;
    if (!strFilter.IsEmpty()) {
        filterInput = app->MakeTempFileName(given.GetString());
        // The document or script writes here, and the filter reads this file and writes to the
        // user's path.
        path = filterInput;
    }
    if (!strScript.IsEmpty()) {
        if (!runScript(nTranKind, strScript, "Opened", 1, strTag, {path})) {
            QUILLON_TRACE(1, J("CcmdFile::execSaveProcess() スクリプト実行の失敗(%s)").c_str(), platform::userPath(strScript.GetString()).c_str());
            result = FALSE;
        }
        app->m_nCurFileKind = FILEKIND_TRF;
    } else {
        // Names the encoding for this one write; it is cleared again right after it, on failure
        // too, so that a later save does not inherit it.
        host->SetOutputCharset(doc, GetCharsetName(nCodePage).GetString());
        result = doc->OnSaveDocument(path.GetString());
        if (result) {
            // Only a pair file becomes the file the window stands for. Any other kind is an
            // export: the title stays, and the document is marked modified because its pair text
            // has not been saved by it.
            if (kind == FILEKIND_TRF) {
                host->SetDocTitle(doc, path.GetString());
            } else {
                doc->SetModifiedFlag(TRUE);
                app->m_nCurFileKind = FILEKIND_TRF;
            }
        }
        host->SetOutputCharset(doc, "");
    }
    if (result && !strFilter.IsEmpty()) {
        if (!runScript(nTranKind, strFilterScript, "", 1, strTag, {strFilter, filterInput, given}))
            QUILLON_TRACE(1, J("CcmdFile::execSaveProcess() フィルター実行の失敗(%s)").c_str(),
                          platform::userPath(strFilterScript.GetString()).c_str());
        // The filter's input has served its purpose; from here on path is the user's file, which
        // the HTML rendering and the re-encoding work on.
        CdataAppParam::DeleteFileIfExists(filterInput.GetString());
        path = given;
    }
    if (pszTitle && pszHtmlPath && strTag.CompareNoCase("out") == 0) {
        // The HTML is written as Shift-JIS when US-ASCII was chosen. The changed value stays in
        // force for the re-encoding of the text below.
        if (nCodePage == 20127)
            nCodePage = 932;
        // Reads the text before reencodeOutput converts it further down, so the order of these two
        // steps matters.
        ConvertPairTextToHtml(pszTitle, path.GetString(), pszHtmlPath, GetCharsetName(nCodePage).GetString());
        if (!reencodeOutput(pszHtmlPath, nCodePage))
            result = FALSE;
    }
    // A text in the encoding it was read in keeps its byte-order mark or its lack of one.
    CcmdPane* pane = GetActiveEdit();
    const CdataNIo* io = pane && pane->GetModel() ? pane->GetModel()->GetIo() : nullptr;
    // Without a model or its reader there is no source encoding to compare with, and the mark is
    // requested.
    const BOOL mark = !io || io->WritesMark(nCodePage);
    // Pair files keep the bytes the document wrote; exports are converted in place, and a failure
    // here fails the whole save.
    if (result && kind != FILEKIND_TRF && !reencodeOutput(path, nCodePage, mark))
        result = FALSE;
    if (!result)
        showMessage(MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_PAIR_SAVE_FAILED, platform::userPath(path.GetString()).c_str());
    else if (kind == FILEKIND_TRF)
        showMessage(MSGSTYLE_STATUS, DATAN_MSG_SAVED);
    else
        showMessage(MSGSTYLE_STATUS, kind == FILEKIND_HTML ? int(MSG_HTML_EXPORTED) : int(DATAN_MSG_TEXT_EXPORTED));
    strPath = path;
    return result;
}
