// Pair documents: opening, inserting and saving by the current file kind, the
// title derived from the original file, the backup copy and its timer.
#include "veltoDoc.h"

#include "bookmarkDlg.h"

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataMLang.h"
#include "dataNBase.h"
#include "dataNExport.h"
#include "dataNIo.h"
#include "dataNPairFile.h"
#include "msgApi.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/resstring.h"
#include "platform/stdids.h"
#include "platform/waitcursor.h"
#include "platform/window.h"
#include "trmAccessManage.h"
#include "veltoApp.h"
#include "veltoAppDoc.h"
#include "veltoChildFrm.h"
#include "toolTrsFileRunState.h"
#include "veltoDocStore.h"
#include "veltoMainFrm.h"
#include "veltoView.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

enum : int {
    MSG_NO_SENTENCES = 40013,
    MSG_NOT_TEXT = 40015,
    MSG_DOC_OPEN_FAILED = 40220,
    MSG_DOC_KIND_REFUSED = 40221,
    MSG_HTML_CATALOG_MISSING = 40226,
    MSG_HTML_DTD_MISSING = 40227,
};

bool isPairFileKind(int kind)
{
    return kind == FILEKIND_TRF || kind == FILEKIND_TRP || kind == FILEKIND_TRM;
}

bool fileExists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES;
}

// Folder (with its separator) and name without extension of a path.
void splitPath(const std::string& path, std::string* folder, std::string* name)
{
    const size_t sep = path.find_last_of("\\/");
    *folder = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    std::string file = sep == std::string::npos ? path : path.substr(sep + 1);
    const size_t dot = file.rfind('.');
    *name = dot == std::string::npos ? file : file.substr(0, dot);
}

// Whether files can be created in folder: a probe under a name that no user
// file has (pid and counter), created exclusively so that nothing of the
// user's is truncated or removed. 0, or the errno of the failure.
int probeFolder(const std::string& folder, const std::string& name)
{
    static int counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe =
            folder + "$$" + name + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".probe";
        errno = 0;
        FILE* fp = platform::openFile(probe, "wbx");
        if (fp) {
            std::fclose(fp);
            DeleteFileA(probe.c_str());
            return 0;
        }
        if (errno != EEXIST)
            return errno ? errno : EIO;
    }
    return EEXIST;
}

enum : UINT {
    ID_DOC_DICT_REGISTER = 36035,
};

// The save-as command's output type of the native pair file.
constexpr WORD OUTPUT_TYPE_PAIR_FILE = 1;

CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

}  // namespace

BEGIN_MESSAGE_MAP(CveltoDoc, CDocument)
QUILLON_CMD_ENTRY(CN_COMMAND, ID_FILE_SAVE, ID_FILE_SAVE, static_cast<ThisClass*>(t_)->OnFileSave())
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CveltoDoc::OnUpdateFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CveltoDoc::OnFileSaveAs)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, &CveltoDoc::OnUpdateFileSaveAs)
ON_COMMAND(ID_CMD_FILE_INSERT, &CveltoDoc::OnFileInsert)
ON_UPDATE_COMMAND_UI(ID_CMD_FILE_INSERT, &CveltoDoc::OnUpdateFileSaveAs)
ON_COMMAND(ID_CMD_FILE_PROPERTIES, &CveltoDoc::OnFileProperties)
ON_COMMAND(ID_FILE_CLOSE, &CveltoDoc::OnFileClose)
END_MESSAGE_MAP()

CveltoDoc::CveltoDoc(int direction) : m_nKind(direction)
{
    if (auto* app = dynamic_cast<CveltoApp*>(AfxGetApp()))
        m_pAppParam = app->m_pAppParam;
}

CveltoDoc::~CveltoDoc()
{
    if (m_pOwnerAppDoc && m_pOwnerAppDoc->m_pDoc == this)
        m_pOwnerAppDoc->m_pDoc = nullptr;
    if (g_pScriptDocument == this)
        g_pScriptDocument = nullptr;
    deleteBackupFile();
}

CView* CveltoDoc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos ? GetNextView(pos) : nullptr;
}

CveltoEdit* CveltoDoc::GetEdit() const
{
    auto* view = dynamic_cast<CveltoView*>(GetFirstView());
    return view ? view->GetEdit() : nullptr;
}

CdataNPairFileOwner* CveltoDoc::GetPairOwner()
{
    if (m_pPaneOwner)
        return m_pPaneOwner;
    if (!m_pStore) {
        auto store = std::make_unique<CveltoDocStore>(this, m_pAppParam);
        if (store->Init() < 0)
            return nullptr;
        m_pStore = std::move(store);
    }
    return m_pStore.get();
}

CdataNBase* CveltoDoc::GetModel()
{
    CdataNPairFileOwner* owner = GetPairOwner();
    return owner ? owner->GetModel() : nullptr;
}

void CveltoDoc::ActivateFrame()
{
    CView* view = GetFirstView();
    auto* frame = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
    if (!frame)
        return;
    frame->ActivateFrame();
    frame->MDIActivate();
    if (m_pAppParam)
        m_pAppParam->MaximizeNewChild(frame);
}

CmsgApi& CveltoDoc::msg()
{
    static CmsgApi fallback;
    return m_pStore && !m_pPaneOwner ? *m_pStore->GetMsgApi() : fallback;
}

void CveltoDoc::resetKind()
{
    if (m_pAppParam) {
        m_pAppParam->m_nCurFileKind = FILEKIND_UNKNOWN;
        m_pAppParam->m_nImportOption = 0;
        m_pAppParam->m_strCurSourcePath.Empty();
    }
}

BOOL CveltoDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    ResetBackupTimer(nullptr);
    return TRUE;
}

// A text in another encoding is read from a Shift-JIS copy in the work
// folder: copy names it (empty when the text is read as it is). The 8-bit
// table of English text is made for single-byte Western text, so it is off
// for a copy, whose bytes above 0x7F are double-byte characters. Negative
// when the text cannot be converted.
int CveltoDoc::shiftJisCopy(LPCSTR path, CString& copy)
{
    copy.Empty();
    CdataNIo* io = GetModel() ? GetModel()->GetIo() : nullptr;
    if (!io || !m_pAppParam)
        return -1;
    copy = m_pAppParam->MakeTempFileName(path);
    const int converted = m_pAppParam->ConvertEncoding(path, copy.GetString(), 0, TRUE);
    if (converted < 0 && converted != -2) {
        CdataAppParam::DeleteFileIfExists(copy.GetString());
        copy.Empty();
        msg().Display(MSGSTYLE_BOX_WARN, "%s", m_pAppParam->m_strLastConvError.GetString());
        return -1;
    }
    if (converted == 0)
        copy.Empty();
    if (converted == -2) {
        // The text is read, changed where it had to be: the user and a
        // script's trace log learn how many characters and where.
        QUILLON_TRACE(1, "%s", m_pAppParam->m_strLastConvError.GetString());
        msg().Display(MSGSTYLE_BOX_WARN, "%s", m_pAppParam->m_strLastConvError.GetString());
    }
    io->SetEightBitConv(copy.IsEmpty() ? m_pAppParam->m_nEightBitConv : 0);
    return copy.IsEmpty() ? 0 : 1;
}

int CveltoDoc::importText(LPCSTR path, int option)
{
    CdataNBase* model = GetModel();
    CdataNIo* io = model ? model->GetIo() : nullptr;
    if (!io || !m_pAppParam)
        return -1;
    CString copy, text;
    if (CdataAppParam::IsConvertKind(m_nOriginalFileType)) {
        // A PDF document is read as the text the converter makes of it.
        text = m_pAppParam->MakeTempFileName(path);
        if (m_pAppParam->ConvertDocument(path, text.GetString()) != 0) {
            CdataAppParam::DeleteFileIfExists(text.GetString());
            return -1;
        }
        path = text.GetString();
    }
    if (shiftJisCopy(path, copy) < 0) {
        if (!text.IsEmpty())
            CdataAppParam::DeleteFileIfExists(text.GetString());
        return -1;
    }
    const int rows = io->ImportAnalyzedText(0, copy.IsEmpty() ? path : copy.GetString(), 0, 1, 0, option);
    if (!copy.IsEmpty())
        CdataAppParam::DeleteFileIfExists(copy.GetString());
    if (!text.IsEmpty())
        CdataAppParam::DeleteFileIfExists(text.GetString());
    return rows;
}

namespace {

// Whether bytes hold UTF-8 sequences and nothing that is not UTF-8 (a
// sequence cut by the end of the bytes counts as good).
bool holdsUtf8(const std::string& bytes)
{
    bool multi = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0 || (more == 1 && c < 0xC2))
            return false;
        size_t j = 1;
        for (; j <= size_t(more) && i + j < bytes.size(); ++j)
            if ((static_cast<unsigned char>(bytes[i + j]) & 0xC0) != 0x80)
                return false;
        multi = multi || more > 0;
        i += j;
    }
    return multi;
}

}  // namespace

// How the user's text file is written, kept with the document so that a
// side saved as text comes out in the same form. The encoding guess reads
// the first 4 KB: a UTF-8 text whose first characters are all ASCII is
// known from the bytes after them.
void CveltoDoc::noteSourceForm(LPCSTR path, CdataNIo* io)
{
    int codePage = 0;
    {
        CdataMLang ml;
        if (ml.Create(path, 4096))
            codePage = ml.m_nCodePage;
        ml.CloseFiles();
    }
    std::string head;
    if (FILE* fp = platform::openFile(path, "rb")) {
        head.resize(1 << 20);
        head.resize(std::fread(head.data(), 1, head.size(), fp));
        std::fclose(fp);
    }
    if (codePage == 20127 && holdsUtf8(head))
        codePage = 65001;
    size_t crlf = 0, lf = 0;
    for (size_t i = 0; i < head.size(); ++i)
        if (head[i] == '\n')
            ++(i > 0 && head[i - 1] == '\r' ? crlf : lf);
    const bool mark = head.rfind("\xEF\xBB\xBF", 0) == 0 || head.rfind("\xFF\xFE", 0) == 0 || head.rfind("\xFE\xFF", 0) == 0;
    io->SetSourceForm(codePage, crlf > lf, mark);
}

BOOL CveltoDoc::doOpenDocument(LPCSTR lpszPathName)
{
    CdataNPairFileOwner* owner = GetPairOwner();
    if (!owner || !m_pAppParam || !lpszPathName)
        return FALSE;
    if (m_pAppParam->m_nCurFileKind == FILEKIND_UNKNOWN)
        m_pAppParam->DetectFileKind(lpszPathName);
    const int kind = m_pAppParam->m_nCurFileKind;
    if (kind == FILEKIND_DOC || kind == FILEKIND_RTF) {
        msg().Display(MSGSTYLE_BOX_WARN, MSG_DOC_KIND_REFUSED);
        resetKind();
        return FALSE;
    }
    // Messages name the user's file, also when the path opened is a copy of it.
    const CString shown =
        m_pAppParam->m_strCurSourcePath.IsEmpty() ? CString(lpszPathName) : m_pAppParam->m_strCurSourcePath;
    FILE* test = platform::openFile(lpszPathName, "rb");
    if (!test) {
        QUILLON_TRACE(1, "Open Error = %s\n", std::strerror(errno));
        msg().Display(MSGSTYLE_BOX_WARN, MSG_DOC_OPEN_FAILED);
        resetKind();
        return FALSE;
    }
    std::fseek(test, 0, SEEK_END);
    const long size = std::ftell(test);
    std::fclose(test);
    // An empty or binary file that is to be read as text, or that no kind
    // fits, is refused before the document is emptied: it keeps its content
    // and its modified flag.
    const bool textKind = kind == FILEKIND_TEXT || kind == FILEKIND_OUT || kind == FILEKIND_CSV || kind == FILEKIND_HTML;
    if ((textKind && (size <= 0 || m_pAppParam->IsBinaryFile(lpszPathName))) || kind == FILEKIND_UNKNOWN) {
        msg().Display(MSGSTYLE_BOX_WARN, size <= 0 ? MSG_NO_SENTENCES : textKind ? MSG_NOT_TEXT : MSG_DOC_KIND_REFUSED);
        resetKind();
        return FALSE;
    }
    // The pair-file reader judges the whole file before it empties the
    // model, so a damaged file leaves the document as it was.
    const int option = m_pAppParam->m_nImportOption ? 1 : 0;
    CdataNBase* model = owner->GetModel();
    // Pair text is read from Shift-JIS as the window's open hands it over,
    // whichever road it came by, and how it is laid out is settled before
    // the document is emptied: a stop at the question keeps the document.
    CString pairCopy;
    int pairType = 0;
    if (kind == FILEKIND_OUT || kind == FILEKIND_CSV) {
        if (shiftJisCopy(lpszPathName, pairCopy) < 0) {
            resetKind();
            return FALSE;
        }
        const LPCSTR read = pairCopy.IsEmpty() ? lpszPathName : pairCopy.GetString();
        pairType = kind == FILEKIND_OUT ? model->GetIo()->AskPairTextLayout(read) : 0;
        if (pairType < 0) {
            if (!pairCopy.IsEmpty())
                CdataAppParam::DeleteFileIfExists(pairCopy.GetString());
            resetKind();
            return FALSE;
        }
    }
    const LPCSTR pairPath = pairCopy.IsEmpty() ? lpszPathName : pairCopy.GetString();
    if (!isPairFileKind(kind))
        model->ResetDocument(0, 1);
    DeleteContents();
    m_nOriginalFileType = kind;
    model->GetIo()->SetSourceName(shown.GetString());
    model->GetIo()->SetSourceForm(0, false, false);
    int rows = -1;
    switch (kind) {
    case FILEKIND_OUT: rows = model->GetIo()->ImportPairText(0, pairPath, 0, pairType, 1, 0); break;
    case FILEKIND_CSV: rows = model->GetIo()->ImportPairText(0, pairPath, 0, 0, 1, 1); break;
    case FILEKIND_TEXT:
    case FILEKIND_PDF: rows = importText(lpszPathName, option); break;
    case FILEKIND_HTML: rows = importHtml(lpszPathName, option); break;
    case FILEKIND_TRF:
    case FILEKIND_TRP:
    case FILEKIND_TRM: rows = CdataNPairFile(owner).ReadPairFile(lpszPathName); break;
    case FILEKIND_WORK:
        importText(lpszPathName, 0);
        rows = -1;
        break;
    default: msg().Display(MSGSTYLE_BOX_WARN, MSG_DOC_KIND_REFUSED); break;
    }
    model->GetIo()->SetSourceName(nullptr);
    if (!pairCopy.IsEmpty())
        CdataAppParam::DeleteFileIfExists(pairCopy.GetString());
    resetKind();
    if (rows < 0)
        return FALSE;
    if (kind == FILEKIND_TEXT || kind == FILEKIND_HTML || kind == FILEKIND_OUT || kind == FILEKIND_CSV)
        noteSourceForm(shown.GetString(), model->GetIo());
    QUILLON_TRACE(4, J("読み込んだ文数 = %d\n").c_str(), rows);
    return TRUE;
}

// HTML goes through the tagged import with the shipped HTML catalog; without
// the catalog the document stays empty and the one-time kind is dropped.
int CveltoDoc::importHtml(LPCSTR lpszPathName, int option)
{
    const CString catalog = m_pAppParam->GetCommonPath() + "DTD\\html.cat";
    FILE* test = std::fopen(platform::toOsPath(catalog.GetString()).c_str(), "rb");
    if (!test) {
        msg().Display(MSGSTYLE_BOX_WARN, MSG_HTML_CATALOG_MISSING, platform::userPath(catalog.GetString()).c_str());
        return -1;
    }
    std::fclose(test);
    // The catalog's DTDs come from the system's SGML data: without them every
    // tag would be undefined, so the user is told once what to install.
    if (const std::string missing = CdataNIo::FirstMissingDtd(catalog.GetString()); !missing.empty()) {
        msg().Display(MSGSTYLE_BOX_WARN, MSG_HTML_DTD_MISSING, missing.c_str());
        return -1;
    }
    // The tagged import reads Shift-JIS as the text import does.
    CString copy;
    if (shiftJisCopy(lpszPathName, copy) < 0)
        return -1;
    CdataNBase* model = GetPairOwner()->GetModel();
    model->SetImportMode(0x100);
    // The error list is named for the user's page, not for its copy.
    model->GetIo()->SetSourceName(copy.IsEmpty() ? nullptr : lpszPathName);
    const int rows = model->GetIo()->ImportTagged(copy.IsEmpty() ? lpszPathName : copy.GetString(),
                                                  catalog.GetString(), 1, option);
    model->GetIo()->SetSourceName(nullptr);
    if (!copy.IsEmpty())
        CdataAppParam::DeleteFileIfExists(copy.GetString());
    return rows;
}

BOOL CveltoDoc::OnOpenDocument(LPCSTR lpszPathName)
{
    const int kind = m_pAppParam ? m_pAppParam->m_nCurFileKind : FILEKIND_UNKNOWN;
    if (!doOpenDocument(lpszPathName))
        return FALSE;
    // A pair file brings its own settings: they reach the engine at once.
    CveltoEdit* pane = GetEdit();
    CveltoApp* app = veltoApp();
    CMDIFrameWnd* main = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    auto* child = main ? dynamic_cast<CveltoChildFrame*>(main->MDIGetActive()) : nullptr;
    CdataDocParam* param = m_pAppParam ? m_pAppParam->GetDocParam(nullptr) : nullptr;
    // A batch translation reads file after file into its window, which sent
    // its settings when it was last activated; a file read by import leaves
    // them as they were, so they are not sent again for each file (some
    // thirty requests to the engine, most of a small file's time); the pane
    // still takes the display settings.
    const bool imported = kind != FILEKIND_UNKNOWN && kind != FILEKIND_TRF && kind != FILEKIND_TRP && kind != FILEKIND_TRM;
    const bool batch = child && child->m_pFileRunState && child->m_pFileRunState->m_bRunning;
    if (pane && child && param && child->GetEngineAccess())
        param->ApplyToEngine(batch && imported ? nullptr : child->GetEngineAccess(), pane);
    // The window was activated before its file was read: the bookmark pane
    // shows the file's categories and bookmarks now.
    if (auto* frame = dynamic_cast<CveltoMainFrame*>(main); frame && pane && BookmarkActivePane() == pane) {
        frame->m_pBookmarkMgr->RefreshPane();
        frame->m_pBookmarkMgr->RefreshCategories();
    }
    return TRUE;
}

BOOL CveltoDoc::InsertDocument(LPCSTR lpszPathName) { return doInsertDocument(lpszPathName); }

BOOL CveltoDoc::doInsertDocument(LPCSTR lpszPathName)
{
    CdataNBase* model = GetModel();
    if (!model || !m_pAppParam || !lpszPathName)
        return FALSE;
    // A file goes in at the caret's sentence; a document without a view
    // takes it after its last sentence.
    CveltoEdit* pane = GetEdit();
    const int s = pane ? pane->GetCaretSentence() : model->GetSentenceCount();
    int p = s;
    if (s > 0 && model->GetLength(s, 0, 0, 0) < 1 && model->GetLength(s, 1, 0, 0) < 1) {
        if (pane)
            pane->BeginUpdate();
        model->DeleteSentence(s, 1);
        if (pane)
            pane->EndUpdate();
        p = s - 1;
    }
    if (m_pAppParam->m_nCurFileKind == FILEKIND_UNKNOWN)
        m_pAppParam->DetectFileKind(lpszPathName);
    CdataNIo* io = model->GetIo();
    const int option = m_pAppParam->m_nImportOption ? 1 : 0;
    io->SetSourceName(m_pAppParam->m_strCurSourcePath.IsEmpty() ? lpszPathName
                                                                : m_pAppParam->m_strCurSourcePath.GetString());
    int rows = -1;
    // A file in another encoding goes in from its Shift-JIS copy, as the
    // window's insert hands it over.
    const int kind = m_pAppParam->m_nCurFileKind;
    CString copy;
    const bool converts = kind == FILEKIND_OUT || kind == FILEKIND_CSV || kind == FILEKIND_TEXT || kind == FILEKIND_TRA;
    if (converts && shiftJisCopy(lpszPathName, copy) < 0) {
        io->SetSourceName(nullptr);
        resetKind();
        return FALSE;
    }
    const LPCSTR read = copy.IsEmpty() ? lpszPathName : copy.GetString();
    switch (kind) {
    case FILEKIND_OUT: rows = io->ImportPairText(0, read, p, 0, 1, 0); break;
    case FILEKIND_CSV: rows = io->ImportPairText(0, read, p, 0, 1, 1); break;
    case FILEKIND_TEXT: rows = io->ImportAnalyzedText(0, read, p, 1, 0, option); break;
    case FILEKIND_TRA: rows = io->ImportAnalyzedText(0, read, s, 1, 1, 0); break;
    default: msg().Display(MSGSTYLE_BOX_WARN, MSG_DOC_KIND_REFUSED); break;
    }
    if (!copy.IsEmpty())
        CdataAppParam::DeleteFileIfExists(copy.GetString());
    io->SetSourceName(nullptr);
    resetKind();
    if (rows < 0)
        return FALSE;
    model->ClearUndo();
    model->BeginEdit();
    return TRUE;
}

BOOL CveltoDoc::doSaveDocument(LPCSTR lpszPathName)
{
    CdataNPairFileOwner* owner = GetPairOwner();
    if (!owner || !m_pAppParam || !lpszPathName || !*lpszPathName) {
        resetKind();
        return FALSE;
    }
    CdataNBase* model = owner->GetModel();
    const int kind = m_pAppParam->m_nCurFileKind;
    // The exporters' results count: a file that could not be written is no save.
    int rc = 0;
    switch (kind) {
    case FILEKIND_OUT: rc = model->GetIo()->ExportPairs(lpszPathName, 0, -1, 0); break;
    case FILEKIND_CSV: rc = model->GetIo()->ExportPairs(lpszPathName, 0, -1, 1); break;
    case FILEKIND_HTML:
    case FILEKIND_NOTAG:
        rc = ExportText(model, m_nKind, lpszPathName,
                        m_bMarkUntranslated ? DATAN_EXPORT_MARK_UNTRANSLATED : DATAN_EXPORT_TRANSLATION, 0, -1,
                        m_nOriginalFileType != FILEKIND_HTML, GetTitle().GetString(), m_strHtmlCharset.GetString());
        break;
    case FILEKIND_ORG: rc = ExportText(model, m_nKind, lpszPathName, 0, 0, -1, 0, nullptr, nullptr); break;
    case FILEKIND_TRA: rc = ExportText(model, m_nKind, lpszPathName, 1, 0, -1, 0, nullptr, nullptr); break;
    case FILEKIND_TRF:
    case FILEKIND_TRP:
    case FILEKIND_TRM:
        if (CdataNPairFile(owner).WritePairFile(lpszPathName, 0) != 0)
            return FALSE;
        m_nOriginalFileType = kind;
        ResetBackupTimer(lpszPathName);
        return TRUE;
    default:
        msg().Display(MSGSTYLE_BOX_WARN, MSG_DOC_KIND_REFUSED);
        resetKind();
        return FALSE;
    }
    return rc < 0 ? FALSE : TRUE;
}

BOOL CveltoDoc::OnSaveDocument(LPCSTR lpszPathName) { return doSaveDocument(lpszPathName); }

BOOL CveltoDoc::doFileSave()
{
    const CString path = GetPathName();
    if (path.IsEmpty()) {
        // The save-as command asks for the name and saves; it leaves the
        // document named and unmodified when it did.
        RunFileCommand(ID_FILE_SAVE_AS, OUTPUT_TYPE_PAIR_FILE);
        return !GetPathName().IsEmpty() && !IsModified();
    }
    return OnSaveDocument(path.GetString());
}

BOOL CveltoDoc::OnFileSave()
{
    if (!m_pAppParam)
        return FALSE;
    const int remembered = m_pAppParam->m_nCurFileKind;
    m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    const CString path = GetPathName();
    const BOOL saved = doFileSave();
    if (saved && !path.IsEmpty())
        SetDocTitle(path.GetString(), FALSE, TRUE);
    m_pAppParam->m_nCurFileKind = remembered;
    if (!saved) {
        // The edits are not on disk: the document stays modified.
        QUILLON_TRACE(1, "CveltoDoc::OnFileSave() %s: not saved\n", platform::userPath(path.GetString()).c_str());
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CveltoDoc::canSave()
{
    auto* view = dynamic_cast<CveltoView*>(GetFirstView());
    CveltoEdit* pane = view ? view->GetEdit() : nullptr;
    CveltoApp* app = veltoApp();
    return pane && !view->m_bPrinting && app && app->IsEngineUsable() && !pane->IsTranslating();
}

void CveltoDoc::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(canSave() && IsModified()); }

void CveltoDoc::OnUpdateFileSaveAs(CCmdUI* pCmdUI) { pCmdUI->Enable(canSave()); }

void CveltoDoc::OnFileSaveAs() { RunFileCommand(ID_FILE_SAVE_AS, 0); }

void CveltoDoc::OnFileInsert() { RunFileCommand(ID_CMD_FILE_INSERT, 0); }

void CveltoDoc::OnFileProperties()
{
    // The parameters of this document's own window: the menu's command comes
    // from it, and a call from elsewhere must not fill another window's.
    CView* view = GetFirstView();
    CWnd* frame = view ? view->GetParentFrame() : nullptr;
    CdataDocParam* param = m_pAppParam && frame ? m_pAppParam->GetDocParam(frame) : nullptr;
    if (param) {
        DdataDocFileDetail& detail = param->m_fileDetail;
        detail.m_wFileType = WORD(m_nOriginalFileType);
        detail.m_strOriginalFile = m_strOriginalFile;
        detail.m_strTitle = GetTitle();
        CdataNBase* model = GetModel();
        detail.m_nSentenceCount = model ? model->GetSentenceCount() : 0;
        detail.m_nRowCount = model ? model->GetRowCount() : 0;
    }
    RunFileCommand(ID_CMD_FILE_PROPERTIES, 0);
}

void CveltoDoc::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

void CveltoDoc::RunFileCommand(UINT id, WORD param)
{
    DcmdFileParam arg;
    arg.m_wNewType = param;
    CcmdFileFactory files;
    files.Execute(id, &arg);
}

BOOL CveltoDoc::SaveModified()
{
    // Closing now would throw the run's results away: the user may stop
    // the run, and closes again once it has stopped.
    if (CveltoEdit* pane = GetEdit(); pane && pane->IsTranslating()) {
        if (msg().Display(MSGSTYLE_QUESTION, J("翻訳実行中です。処理を中断しますか？").c_str()) == IDYES)
            pane->OnCmdMsg(EDITN_CMD_STOP, CN_COMMAND, nullptr, nullptr);
        return FALSE;
    }
    // A running bilingual assignment of this window counts as its
    // translation (the pane is translating), so step 1 asked and stopped it.
    if (!m_pAppParam)
        return saveModified();
    const int remembered = m_pAppParam->m_nCurFileKind;
    if (remembered != FILEKIND_UNKNOWN && !GetPathName().IsEmpty())
        m_pAppParam->DetectFileKind(GetPathName().GetString());
    else
        m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    const BOOL result = saveModified();
    m_pAppParam->m_nCurFileKind = remembered;
    return result;
}

BOOL CveltoDoc::saveModified()
{
    if (!IsModified())
        return TRUE;
    std::string name = GetPathName().GetString();
    const size_t sep = name.find_last_of("\\/");
    if (sep != std::string::npos)
        name.erase(0, sep + 1);
    if (name.size() > 260)
        name.resize(260);
    if (name.empty())
        name = GetTitle().GetString();
    if (name.empty()) {
        const char* untitled = FindResourceString(AFX_IDS_UNTITLED);
        name = untitled ? untitled : "";
    }
    const char* question = FindResourceString(AFX_IDP_ASK_TO_SAVE);
    CString prompt = question ? question : "%1";
    prompt.Replace("%1", name.c_str());
    switch (AfxMessageBox(prompt.GetString(), MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL: return FALSE;
    case IDYES: return doFileSave();
    default: return TRUE;
    }
}

void CveltoDoc::SetModifiedFlag(BOOL bModified)
{
    CDocument::SetModifiedFlag(bModified);
    // The model's mark follows; its pane hands the clear back to this document.
    if (bModified || m_bClearingModel)
        return;
    if (CdataNBase* model = m_pStore || m_pPaneOwner ? GetModel() : nullptr) {
        m_bClearingModel = 1;
        model->ClearModified();
        m_bClearingModel = 0;
    }
}

void CveltoDoc::SetDocTitle(LPCSTR originalFile, BOOL modified, BOOL addToRecentList)
{
    const CString original = originalFile ? originalFile : "";
    const CString title = CdataAppParam::MakePairFileName(original.GetString(), m_nKind);
    SetModifiedFlag(modified);
    if (!m_pAppParam)
        return;
    const int kind = m_pAppParam->DetectFileKind(original.GetString());
    if (kind == FILEKIND_UNKNOWN)
        return;
    m_nOriginalFileType = kind;
    m_strOriginalFile = original;
    if (addToRecentList)
        SetPathName(original.GetString(), TRUE);
    SetPathName(title.GetString(), FALSE);
    ResetBackupTimer(original.GetString());
}

void CveltoDoc::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    const CString path = lpszPathName ? lpszPathName : "";
    if (bAddToMRU) {
        const std::string p = path.GetString();
        const size_t sep = p.find_last_of("\\/");
        const std::string file = sep == std::string::npos ? p : p.substr(sep + 1);
        const bool dollarTemp = file.size() >= 5 && file[0] == '$' &&
                                CString(file.substr(file.size() - 4).c_str()).CompareNoCase(".tmp") == 0;
        if (!fileExists(path) || dollarTemp)
            bAddToMRU = FALSE;
    }
    CDocument::SetPathName(path.GetString(), bAddToMRU);
}

void CveltoDoc::MakeBackupPath(LPCSTR path)
{
    const std::string ext = CdataAppParam::GetPairFileExt(m_nKind).GetString();
    std::string folder, name;
    const std::string work = m_pAppParam ? m_pAppParam->GetWorkPath().GetString() : "";
    if (path && *path) {
        splitPath(path, &folder, &name);
        if (probeFolder(folder, name) == EACCES) {
            if (!m_bBackupFolderNoticeShown) {
                msg().Display(MSGSTYLE_BOX_ERROR, J("指定ファイルのフォルダにバックアップファイルを書き込むことが出来ません。\r\n"
                                                    "書き込む位置をワークフォルダへと変更しました。")
                                                      .c_str());
                m_bBackupFolderNoticeShown = 1;
            }
            folder = work;
        }
    } else {
        folder = work;
        name = GetTitle().GetString();
    }
    deleteBackupFile();
    for (int i = 0;; ++i) {
        const std::string candidate =
            folder + "$" + name + (i ? "-" + std::to_string(i) : std::string()) + ext;
        if (!fileExists(candidate.c_str())) {
            m_strBackupPath = candidate.c_str();
            return;
        }
    }
}

BOOL CveltoDoc::ResetBackupTimer(LPCSTR path)
{
    CView* view = GetFirstView();
    if (!view)
        return FALSE;
    const UINT_PTR id = reinterpret_cast<UINT_PTR>(view->GetSafeHwnd());
    const int minutes = m_pAppParam ? m_pAppParam->GetBackupInterval() : 0;
    if (minutes < 1) {
        view->KillTimer(id);
        deleteBackupFile();
        return TRUE;
    }
    MakeBackupPath(path);
    DoBackup();
    // The tick comes to the view as WM_TIMER, so that the view can skip it
    // while the window translates.
    view->SetTimer(id, UINT(minutes) * 60000u, nullptr);
    return TRUE;
}

short CveltoDoc::DoBackup()
{
    CdataNPairFileOwner* owner = GetPairOwner();
    if (!owner || m_bInBackup || m_strBackupPath.IsEmpty())
        return 0;
    CWaitCursor wait;
    m_bInBackup = 1;
    const short rc = CdataNPairFile(owner).WritePairFile(m_strBackupPath.GetString(), 1);
    m_bInBackup = 0;
    return rc;
}

void CveltoDoc::deleteBackupFile()
{
    if (!m_strBackupPath.IsEmpty() && fileExists(m_strBackupPath)) {
        DeleteFileA(m_strBackupPath.GetString());
        m_strBackupPath.Empty();
    }
}

void CveltoDoc::OnCloseDocument()
{
    // The last-window clean-up of the dictionary and equivalents panes and
    // the find history come with them.
    if (CveltoEdit* pane = GetEdit())
        pane->OnTrsClearState();
    // The bookmark pane lets go of the window that shows it.
    if (CveltoEdit* pane = GetEdit(); pane && BookmarkActivePane() == pane)
        if (CveltoApp* app = dynamic_cast<CveltoApp*>(AfxGetApp()); app && app->GetMainFrame())
            app->GetMainFrame()->m_pBookmarkMgr->EnablePane(FALSE);
    if (CView* view = GetFirstView())
        view->KillTimer(reinterpret_cast<UINT_PTR>(view->GetSafeHwnd()));
    CDocument::OnCloseDocument();
}

std::shared_ptr<platform::ExportedObject> CveltoDoc::GetAutomationObject()
{
    if (!m_pAutomation) {
        m_pAutomation = platform::exportObject(GetDispatchTable());
        if (m_pAutomation)
            m_pAutomation->onReleased([this] { OnFinalRelease(); });
    }
    return m_pAutomation;
}

void CveltoDoc::OnFinalRelease()
{
    m_pAutomation.reset();
    // A document the user changed stays open: closing it would lose the edits.
    if (!IsModified())
        OnCloseDocument();
}

void CveltoDoc::OpenAndTranslate(LPCSTR path)
{
    CView* view = GetFirstView();
    auto* frame = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
    if (!path || !*path || !frame || !m_pAppParam)
        return;
    CdataNBase* model = GetModel();
    if (model && !view->IsWindowVisible())
        model->LoadDefaultCategories();
    frame->ShowWindow(SW_RESTORE);
    frame->MDIActivate();
    if (model)
        model->ResetDocument(0, 1);
    if (!copyClipToFile(m_nKind, path))
        return;
    m_pAppParam->m_nCurFileKind = FILEKIND_TEXT;
    if (!OnOpenDocument(path))
        return;
    SetDocTitle(path, TRUE, FALSE);
    if (CveltoApp* app = veltoApp())
        app->PostCommand(TRS_CMD_RUN_ALL);
    SetModifiedFlag(TRUE);
}

void CveltoDoc::SetStyle(BOOL apply)
{
    CveltoApp* app = veltoApp();
    CView* view = GetFirstView();
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    CdataDocParam* param = app && app->m_pMainWnd && frame && m_pAppParam ? m_pAppParam->GetDocParam(frame) : nullptr;
    if (!param)
        return;
    // Writing the style back is for the two hidden web-translation documents,
    // which come with the web view; no document is one of them yet.
    if (apply)
        param->SelectStyle(m_pAppParam->GetWebStyle(m_nKind).GetString(), TRUE);
}

void CveltoDoc::ResetEngineConnection()
{
    CveltoApp* app = veltoApp();
    CView* view = GetFirstView();
    auto* frame = view ? dynamic_cast<CveltoChildFrame*>(view->GetParentFrame()) : nullptr;
    CdataDocParam* param = app && app->m_pMainWnd && frame && m_pAppParam ? m_pAppParam->GetDocParam(frame) : nullptr;
    if (!param)
        return;
    // A disconnect ends the connection object, so the window's old connection
    // is let go first and the new one is kept: the frame and the dictionary
    // pane never hold a connection that is gone.
    const HWND hwnd = frame->GetSafeHwnd();
    app->m_EngineAccess.DisConnect(hwnd);
    frame->m_pEngine = nullptr;
    const BOOL onlyWindow = m_pAppParam->CountVisibleFrames(m_nKind) == 1;
    frame->m_pEngine = app->m_EngineAccess.Connect(m_nKind, hwnd, m_pAppParam->m_nTimeOut, onlyWindow);
    // The new connection is a new client of the server: the window's settings go
    // with it, or it would translate with none of them.
    if (frame->m_pEngine)
        param->ApplyToEngine(frame->m_pEngine, GetEdit());
    // The equivalents pane comes with the main frame's panes.
    CdataDocParam::Services()->SetupTdicPane(frame->m_pEngine, m_pAppParam->GetPathBlock(), &param->m_dictInfo);
    if (CtrmAccessManage* trm = app->GetTrmAccessManage())
        trm->TMSetDocName(GetTitle().GetString());
}

void CveltoDoc::runDictionaryCommand(UINT id, LPCSTR word, BOOL evenEmpty)
{
    CString trimmed = word ? word : "";
    trimmed.Trim(" \t");
    auto* view = dynamic_cast<CveltoView*>(GetFirstView());
    if (!view || !view->m_pTdicFactory || (trimmed.IsEmpty() && !evenEmpty))
        return;
    DcmdTdicArg arg;
    arg.m_wShowPane = id == EDITN_CMD_DICT_LOOKUP ? 1 : 0;
    arg.m_pszWord = trimmed.GetString();
    arg.m_pSourceWnd = view;
    view->m_pTdicFactory->Execute(id, &arg);
}

void CveltoDoc::LookupWord(LPCSTR word) { runDictionaryCommand(EDITN_CMD_DICT_LOOKUP, word, TRUE); }

void CveltoDoc::RegisterWord(LPCSTR word) { runDictionaryCommand(ID_DOC_DICT_REGISTER, word, FALSE); }
