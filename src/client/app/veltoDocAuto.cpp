// The automation objects' dispatch tables: "Quillon.App.2" (CveltoAppDoc) and
// the document objects "Quillon.DocEJ.2"/"Quillon.DocJE.2" (CveltoDoc), with
// their dispatch ids and names, and the bodies of the document's methods.
#include "veltoAppDoc.h"
#include "veltoDoc.h"

#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/edit/veltoEdit.h"
#include "dataAppParam.h"
#include "dataMLang.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "msgApi.h"
#include "platform/automation.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/resstring.h"
#include "platform/stdids.h"
#include "platform/window.h"
#include "veltoApp.h"
#include "veltoResources.h"
#include "veltoTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using platform::DispatchCall;
using platform::DispatchException;
using platform::Variant;

namespace {

// Codes that travel to the script inside a DispatchException. The first two refuse a property
// word, the third a document of the other direction, the last a direction the engine access will
// not let the caller use.
enum : int {
    AUTO_E_BAD_KIND = 1001,
    AUTO_E_BAD_DOCTYPE = 1002,
    AUTO_E_OTHER_DIRECTION = 1003,
    AUTO_E_SERVER_BUSY = 1011,
};

// The cast gives null when the running application is not a CveltoApp, so callers test the result
// before using it.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

CdataAppParam* appParam()
{
    CveltoApp* app = veltoApp();
    return app ? app->m_pAppParam : nullptr;
}

// The pointer leads into the Variant's own string and is good only while that argument lives. It
// is not null, so a missing name reaches the methods below as an empty string.
const char* text(const Variant& v) { return v.s.c_str(); }

// The value is cut to 16 bits, which is enough for the status codes 0, 1 and 2, the BOOL answers
// and a version such as 102.
Variant shortResult(int value) { return Variant::fromShort(int16_t(value)); }

// An object a property hands to its caller becomes that caller's alone; one that
// another connection holds already is not handed out.
Variant handOut(const std::shared_ptr<platform::ExportedObject>& object, const DispatchCall& c)
{
    // No object becomes an empty Variant instead of an error; trpDoc answers this way when _GetDoc
    // returns null.
    if (!object)
        return Variant();
    // The claim is made in the name of the calling connection and comes before the path is
    // returned, so a refused client does not learn the path.
    if (!object->handOut(c.caller))
        throw DispatchException(platform::E_ACCESSDENIED, "the object belongs to another client");
    return Variant::fromObject(object->path());
}

// The type words of trmLoad and trmSave: load kind, open-dialog filter index,
// output type.
struct TypeWord {
    const char* word;
    // A 0 in any of the three numbers doubles as the answer for an unknown word, so callers cannot
    // tell "trf", which has no load kind, from a misspelt type.
    int loadKind;
    int filterIndex;
    int saveType;
};
// Each row reads word, load kind, filter index, output type. "csv" loads as kind 13, preselects
// filter 4 in the open dialog and saves as output type 3, so the columns must not be mixed up.
const TypeWord kTypeWords[] = {
    {"text", 2, 2, 0}, {"out", 1, 3, 2}, {"csv", 13, 4, 3}, {"html", 3, 5, 6}, {"doc", 10, 0, 0},
    {"pdf", 11, 6, 0}, {"rtf", 12, 0, 0}, {"trf", 0, 0, 1},  {"tra", 0, 0, 4}, {"org", 0, 0, 5},
};

const TypeWord* findType(LPCSTR type)
{
    // The comparison ignores case, so "CSV" finds "csv". A null type is tested before a CString is
    // made from it and matches no row. The pointer returned leads into the static table and stays
    // valid.
    for (const TypeWord& t : kTypeWords)
        if (type && CString(type).CompareNoCase(t.word) == 0)
            return &t;
    return nullptr;
}

// The frame of a document's first view.
CFrameWnd* frameOf(CveltoDoc* doc)
{
    // Null for a null document, and for one without a view; callers have to allow for both.
    CView* view = doc ? doc->GetFirstView() : nullptr;
    return view ? view->GetParentFrame() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ the document

int CveltoDoc::GetLoadKind(LPCSTR type)
{
    const TypeWord* t = findType(type);
    return t ? t->loadKind : 0;
}

int CveltoDoc::GetOpenFilterIndex(LPCSTR type)
{
    const TypeWord* t = findType(type);
    return t ? t->filterIndex : 0;
}

int CveltoDoc::GetSaveType(LPCSTR type)
{
    const TypeWord* t = findType(type);
    return t ? t->saveType : 0;
}

// Settles the eight-bit conversion before a load reads its text. A value of 0 or more set on the
// application object counts for one load: it is copied to the parameters and put back to -1, so
// the next load uses LoadEightBitConv again. A document without an owning application object
// leaves the parameters as they are.
void CveltoDoc::takeEightBitConv()
{
    if (!m_pOwnerAppDoc || !m_pAppParam)
        return;
    if (m_pOwnerAppDoc->m_nEightBitConv < 0) {
        m_pAppParam->LoadEightBitConv();
    } else {
        m_pAppParam->m_nEightBitConv = m_pOwnerAppDoc->m_nEightBitConv;
        m_pOwnerAppDoc->m_nEightBitConv = -1;
    }
}

// The flags are bits: 1 inserts instead of opening, 2 resets the model first, 4 sets the import
// option to 1. So 3 empties the model and then inserts, and 6 empties it and opens with the
// option. Returns 0 on failure, 1 on success and 2 when the page was read with tag errors.
short CveltoDoc::_Load(LPCSTR file, LPCSTR type, int flags)
{
    takeEightBitConv();
    CdataNBase* model = GetModel();
    // The reset comes before the file name is looked at, so it also happens when the call goes on
    // to show the open dialog.
    if ((flags & 2) && model)
        model->ResetDocument(0, 1);
    if (file && *file && m_pAppParam) {
        // The kind has to be in place before the open or insert below, which go by the current
        // file kind. An unknown type word gives 0.
        m_pAppParam->m_nCurFileKind = GetLoadKind(type);
        if (flags & 4)
            m_pAppParam->m_nImportOption = 1;
        CdataNIo* io = model ? model->GetIo() : nullptr;
        // Errors left from an earlier load are dropped here, so the count tested after the load
        // belongs to this file alone.
        if (io)
            io->ForgetTagErrors();
        if (!((flags & 1) ? InsertDocument(file) : OnOpenDocument(file)))
            return 0;
        // A page with tag errors is read all the same, as the window's
        // question lets the user go on: the script learns it by 2, and its
        // trace log names the list of the errors.
        if (io && io->GetLastTagErrors() > 0) {
            QUILLON_TRACE(2, "CveltoDoc::_Load() %s: %d tag errors, see %s\n", platform::userPath(file).c_str(),
                          io->GetLastTagErrors(), platform::userPath(io->GetLastErrorList()).c_str());
            return 2;
        }
        return 1;
    }
    // The open command shows its dialog with the type's filter preselected;
    // the script is told 1 whatever the user chose there.
    RunFileCommand(ID_FILE_OPEN, WORD(GetOpenFilterIndex(type)));
    return 1;
}

// The type word becomes an output type and that a file kind; OnSaveDocument then writes the file,
// and a text from another encoding is converted in a second pass over the written file. An empty
// name hands the job to the save-as command, and the script gets 1 whatever comes of the dialog.
short CveltoDoc::_Save(LPCSTR file, LPCSTR type)
{
    const int outputType = GetSaveType(type);
    QUILLON_TRACE(4, "CveltoDoc::_Save() FileName=%s,Type=%d\n", platform::userPath(file ? file : "").c_str(), outputType);
    if (!file || !*file) {
        RunFileCommand(ID_FILE_SAVE_AS, WORD(outputType));
        return 1;
    }
    if (!m_pAppParam)
        return 0;
    const int kind = CdataAppParam::OutputTypeToKind(outputType);
    // OnSaveDocument chooses its format by this field, so it must be set before that call.
    m_pAppParam->m_nCurFileKind = kind;
    // A text comes out in the encoding it was read in, as the window's save
    // offers it; the pair file has its own.
    CdataNBase* model = GetModel();
    const CdataNIo* io = model ? model->GetIo() : nullptr;
    const bool text = kind == FILEKIND_OUT || kind == FILEKIND_CSV || kind == FILEKIND_HTML || kind == FILEKIND_ORG
                      || kind == FILEKIND_TRA;
    // 932, the Shift-JIS code page, means that the file stays as written: the second pass is
    // skipped for it, for kinds that are not text and for a model without an io object.
    const int codePage = text && io ? CdataAppParam::SaveCodePageFor(io->GetSourceCodePage()) : 932;
    if (codePage != 932 && kind == FILEKIND_HTML)
        m_strHtmlCharset = GetCharsetName(codePage);
    BOOL saved = OnSaveDocument(file);
    // The charset name is held just for the one save, so a later save does not pick it up.
    if (codePage != 932 && kind == FILEKIND_HTML)
        m_strHtmlCharset.Empty();
    if (saved && codePage != 932) {
        // The io pointer cannot be null here, because codePage differs from 932 only when io was
        // there to supply it.
        const int r = m_pAppParam->ReencodeFile(file, codePage, io->WritesMark(codePage));
        if (r == -1 || r == -2) {
            QUILLON_TRACE(1, "%s", m_pAppParam->m_strLastConvError.GetString());
            msg().Display(r == -1 ? MSGSTYLE_BOX_WARN : MSGSTYLE_BOX_ERROR, "%s",
                          m_pAppParam->m_strLastConvError.GetString());
        } else if (r == -3) {
            msg().Display(MSGSTYLE_BOX_WARN, DATAN_MSG_WRITE_FAILED, platform::userPath(file).c_str());
        }
        // Results -1 and -3 turn the finished save into a failure for the script; any other result
        // leaves it counted as saved.
        saved = r != -1 && r != -3;
    }
    return saved ? 1 : 0;
}

// Posts the translate-all command and then pumps messages until the work is over, so the script's
// call returns only when the translation has ended. Returns 0 without a CveltoApp or when the
// document is closed during the wait, otherwise 1.
short CveltoDoc::_Translate()
{
    QUILLON_TRACE(4, "CveltoDoc::_Translate() Start\n");
    CveltoApp* app = veltoApp();
    if (CView* view = GetFirstView())
        view->SetFocus();
    if (!app)
        return 0;
    app->PostCommand(TRS_CMD_RUN_ALL);
    CFrameWnd* frame = frameOf(this);
    // The window handle and the direction are copied to locals before the loop, since neither the
    // frame nor this object is sure to outlive the pumped messages.
    const HWND child = frame ? frame->GetSafeHwnd() : nullptr;
    const int direction = m_nKind;
    // The pumped messages may close this document: only the token is read
    // once they have run.
    const std::weak_ptr<int> alive = m_alive;
    // The posted command runs first: before it has, there is no run to wait
    // for. Then the run lasts while the window translates or its engine works.
    do {
        app->DispatchPendingMessages();
        // This test must stay directly after the pumping and before the loop condition, which
        // calls GetEdit on this object. Once the token has expired, returning is all that may be
        // done.
        if (alive.expired()) {
            QUILLON_TRACE(2, "CveltoDoc::_Translate() the document was closed\n");
            return 0;
        }
    } while (app->m_EngineAccess.IsAction(direction, child) || (GetEdit() && GetEdit()->IsTranslating()));
    QUILLON_TRACE(4, "CveltoDoc::_Translate() End\n");
    return 1;
}

// Reads two texts into one pair document, the source first and then the translation. Returns 1
// only when both were read.
short CveltoDoc::_LoadPair(LPCSTR sourceFile, LPCSTR translationFile)
{
    takeEightBitConv();
    CdataNBase* model = GetModel();
    CdataNIo* io = model ? model->GetIo() : nullptr;
    if (!io)
        return 0;
    // Each text is read from its Shift-JIS form, as a load of one text is.
    CString sourceCopy, translationCopy;
    // A negative result from shiftJisCopy means failure. An empty copy name means that there is no
    // temporary file and the given file is read directly.
    const int sources = shiftJisCopy(sourceFile, sourceCopy) < 0
                            ? -1
                            : io->ImportAnalyzedText(0, sourceCopy.IsEmpty() ? sourceFile : sourceCopy.GetString(),
                                                     0, 1, 0, 0);
    // After a failed source the translation is neither copied nor read; it just takes -1 as well.
    const int translations =
        sources < 0 || shiftJisCopy(translationFile, translationCopy) < 0
            ? -1
            : io->ImportAnalyzedText(0, translationCopy.IsEmpty() ? translationFile : translationCopy.GetString(), 1,
                                     1, 1, 0);
    // The temporary copies go before the result is judged, so they are removed after a failed load
    // too.
    for (const CString& copy : {sourceCopy, translationCopy})
        if (!copy.IsEmpty())
            CdataAppParam::DeleteFileIfExists(copy.GetString());
    // Half a pair is not kept: with 10 source sentences read and -1 for the translation, the model
    // is reset and the 10 are dropped.
    if (sources < 0 || translations < 0) {
        model->ResetDocument(1, 1);
        return 0;
    }
    QUILLON_TRACE(4, J("CveltoDoc::LoadPair() %s から読み込んだ文数 = %d\n").c_str(), platform::userPath(sourceFile ? sourceFile : "").c_str(), sources);
    QUILLON_TRACE(4, J("CveltoDoc::LoadPair() %s から読み込んだ文数 = %d\n").c_str(),
                  platform::userPath(translationFile ? translationFile : "").c_str(), translations);
    // The title comes from the source file alone. SetDocTitle is passed FALSE for modified, so
    // SetModifiedFlag has to follow it for the document to end up changed.
    SetDocTitle(sourceFile, FALSE, TRUE);
    SetModifiedFlag(TRUE);
    return 1;
}

short CveltoDoc::_LoadLine(LPCSTR file, int flags)
{
    takeEightBitConv();
    CdataNBase* model = GetModel();
    CdataNIo* io = model ? model->GetIo() : nullptr;
    if (!io)
        return 1;
    // The reset must come before the position is worked out, so that the caret or sentence count
    // is taken from the emptied model.
    if (flags & 2)
        model->ResetDocument(1, 1);
    // With flag 1 the lines go in at the caret's sentence.
    int position = 0;
    if (flags & 1) {
        CveltoEdit* pane = GetEdit();
        const int caret = pane ? pane->GetCaretSentence() : model->GetSentenceCount();
        // The position is one less than the caret's sentence, but not pushed below zero: caret 5
        // gives 4, caret 1 gives 0, and caret 0 stays 0.
        position = caret - 1 < 0 ? caret : caret - 1;
    }
    // The lines are read from their Shift-JIS form, as a load of a text is.
    CString copy;
    const int count = shiftJisCopy(file, copy) < 0 ? -1
                                                   : io->ImportText(0, copy.IsEmpty() ? file : copy.GetString(),
                                                                    position, 0, 1);
    if (!copy.IsEmpty())
        CdataAppParam::DeleteFileIfExists(copy.GetString());
    // A failed read resets the whole model, including sentences that were there before the call,
    // even without flag 2.
    if (count < 0) {
        model->ResetDocument(1, 1);
        return 0;
    }
    QUILLON_TRACE(4, J("CveltoDoc::LoadLine() %s から読み込んだ文数 = %d\n").c_str(), platform::userPath(file ? file : "").c_str(), count);
    if (m_pAppParam)
        m_pAppParam->m_nCurFileKind = 0;
    SetModifiedFlag(TRUE);
    return 1;
}

BOOL CveltoDoc::copyFileToClip(LPCSTR path)
{
    // The block holds exactly the lines read, each with CR LF, and the zero:
    // it is sized from the same text that fills it.
    std::string textBytes;
    if (FILE* fp = path && *path ? platform::openFile(path, "r") : nullptr) {
        char line[4096];
        // A line longer than the buffer arrives in pieces of up to 4095 characters. They are
        // gathered here until the line feed shows up, so no CR LF lands in the middle of a line.
        std::string pending;
        while (std::fgets(line, sizeof line, fp)) {
            pending += line;
            if (!pending.empty() && pending.back() == '\n') {
                pending.pop_back();
                textBytes += pending + "\r\n";
                pending.clear();
            }
        }
        // A last line without a line feed gets CR LF too: "a\nb" becomes "a\r\nb\r\n", 6 bytes,
        // and the block below is 7 with its zero.
        if (!pending.empty())
            textBytes += pending + "\r\n";
        std::fclose(fp);
    }
    CView* view = GetFirstView();
    if (!view)
        return FALSE;
    // SetClipboardData requires memory allocated with GMEM_MOVEABLE.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, textBytes.size() + 1);
    if (!block)
        return FALSE;
    char* p = static_cast<char*>(GlobalLock(block));
    std::memcpy(p, textBytes.data(), textBytes.size());
    p[textBytes.size()] = '\0';
    GlobalUnlock(block);
    if (!OpenClipboard(view->GetSafeHwnd())) {
        GlobalFree(block);
        return FALSE;
    }
    // The block is ours until SetClipboardData succeeds, so each failure up to here frees it.
    // After that the system owns it and freeing it would damage the clipboard.
    if (!EmptyClipboard() || !SetClipboardData(CF_TEXT, block)) {
        GlobalFree(block);
        CloseClipboard();
        return FALSE;
    }
    CloseClipboard();
    return TRUE;
}

// Writes the clipboard's text to the file and then checks the file's language against kind. TRUE
// means written and accepted, either because the direction fits or is undecided, or because the
// user chose to go on.
BOOL CveltoDoc::copyClipToFile(int kind, LPCSTR path)
{
    CView* view = GetFirstView();
    if (!view || !OpenClipboard(view->GetSafeHwnd()))
        return FALSE;
    BOOL written = FALSE;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        const SIZE_T size = GlobalSize(data);
        const char* bytes = static_cast<const char*>(GlobalLock(data));
        if (bytes && size > 0) {
            // The block may be larger than its text, so the copy stops at the first zero; the size
            // limit keeps the search inside the block when there is none.
            const std::string clip(bytes, strnlen(bytes, size));
            if (FILE* out = platform::openFile(path ? path : "", "w")) {
                // A line ends at CR LF, LF, or a CR alone; a last line without an
                // end is kept.
                size_t start = 0;
                bool ok = true;
                while (start < clip.size()) {
                    size_t end = clip.find_first_of("\r\n", start);
                    if (end == std::string::npos)
                        end = clip.size();
                    ok = ok && std::fprintf(out, "%s\n", clip.substr(start, end - start).c_str()) >= 0;
                    // CR LF is stepped over as one end. "a\r\nb\rc" is written as the three lines
                    // a, b and c; without this step an empty line would follow a.
                    if (end < clip.size() && clip[end] == '\r' && end + 1 < clip.size() && clip[end + 1] == '\n')
                        ++end;
                    start = end + 1;
                }
                // fclose stands first so that it runs even after a failed write. Its own result
                // counts as well, since buffered text may reach the disk only then.
                written = std::fclose(out) == 0 && ok;
            }
        }
        GlobalUnlock(data);
    }
    // The clipboard is released before any message box opens; otherwise other programs could not
    // use it while the user decides.
    CloseClipboard();
    if (!written || !m_pAppParam)
        return FALSE;
    int direction = -1;
    CString error;
    if (!m_pAppParam->GuessDirection(path, 2, &direction, &error)) {
        msg().Display(MSGSTYLE_BOX_WARN, J("クリップボードに不正なデータを含むため処理を中断します。").c_str());
        return FALSE;
    }
    // A guess still at -1 is undecided and passes without a question. A document of direction 0
    // with a guess of 1 asks the user, and only Yes continues.
    if (direction >= 0 && direction != kind)
        return msg().Display(MSGSTYLE_QUESTION_CANCEL,
                             J("クリップボードの内容と翻訳種別が異なっていますが、処理を続行しますか？").c_str()) ==
               IDYES;
    return TRUE;
}

// Only CF_TEXT counts, so a clipboard holding just a picture is empty here. It also answers TRUE
// when there is no view or the clipboard cannot be opened.
BOOL CveltoDoc::IsEmptyClip()
{
    CView* view = GetFirstView();
    if (!view || !OpenClipboard(view->GetSafeHwnd()))
        return TRUE;
    HANDLE data = GetClipboardData(CF_TEXT);
    const BOOL empty = !data || GlobalSize(data) < 1;
    CloseClipboard();
    return empty;
}

void CveltoDoc::CloseOwnFrame()
{
    // The close is posted, not sent, so the automation call that asked for it can finish before
    // the document goes away.
    if (CFrameWnd* frame = frameOf(this))
        frame->PostMessage(WM_CLOSE);
}

// A name's signature lists its arguments, s for text and l for a number; a leading = marks a
// property, read when no argument comes and set when one does. The handlers index c.args by that
// signature, so change both together. They capture this, so the table must not be called after the
// document is gone.
std::shared_ptr<const platform::DispatchTable> CveltoDoc::GetDispatchTable()
{
    auto t = std::make_shared<platform::DispatchTable>();
    t->add({1, "trpModified", "=l", [this](DispatchCall& c) {
                if (c.args.empty())
                    return shortResult(IsModified() ? 1 : 0);
                SetModifiedFlag(c.args[0].toInt() != 0);
                return Variant();
            }});
    // Setting the title passes the text to SetDocTitle as the original file, with modified FALSE
    // and the recent list requested.
    t->add({2, "trpTitle", "=s", [this](DispatchCall& c) {
                if (c.args.empty())
                    return Variant::fromText(GetTitle().GetString());
                SetDocTitle(text(c.args[0]), FALSE, TRUE);
                return Variant();
            }});
    t->add({3, "trpSentCount", "=", [this](DispatchCall&) {
                CdataNBase* model = GetModel();
                return Variant::fromInt(model ? model->GetSentenceCount() : 0);
            }});
    t->add({4, "trmLoad", "ssl", [this](DispatchCall& c) {
                return shortResult(_Load(text(c.args[0]), text(c.args[1]), c.args[2].toInt()));
            }});
    t->add({5, "trmSave", "ss",
            [this](DispatchCall& c) { return shortResult(_Save(text(c.args[0]), text(c.args[1]))); }});
    t->add({6, "trmClose", "", [this](DispatchCall&) {
                CloseOwnFrame();
                return Variant();
            }});
    t->add({7, "trmTranslate", "", [this](DispatchCall&) { return shortResult(_Translate()); }});
    t->add({8, "trmLoadPair", "ss",
            [this](DispatchCall& c) { return shortResult(_LoadPair(text(c.args[0]), text(c.args[1]))); }});
    t->add({9, "trmLoadLine", "sl",
            [this](DispatchCall& c) { return shortResult(_LoadLine(text(c.args[0]), c.args[1].toInt())); }});
    t->add({11, "trmCopyFileToClip", "s",
            [this](DispatchCall& c) { return shortResult(copyFileToClip(text(c.args[0]))); }});
    // The document's own direction is passed as the kind that the clipboard's language is compared
    // with.
    t->add({10, "trmCopyClipToFile", "s",
            [this](DispatchCall& c) { return shortResult(copyClipToFile(m_nKind, text(c.args[0]))); }});
    t->add({12, "trmIsEmptyClip", "", [this](DispatchCall&) { return shortResult(IsEmptyClip()); }});
    return t;
}

// ------------------------------------------------ the application object

int CveltoAppDoc::GetVersionNumber()
{
    const char* version = FindResourceString(IDS_AUTOMATION_VERSION);
    // "1.02" times 100, truncated; computed in hundredths so that no rounding
    // of a binary fraction gives 101.
    const double value = version ? std::atof(version) : 0;
    // For example, 1.15 times 100 is 114.99999999999999 in a double, and int alone would give 114;
    // the small addition makes it 115. A missing version string gives 0.
    return int(value * 100 + 1e-6);
}

BOOL CveltoAppDoc::IsLimitDoc()
{
    CveltoApp* app = veltoApp();
    // The sense is reversed: TRUE means that the direction is no longer within its limits. Without
    // a CveltoApp the answer is FALSE.
    return app && !app->withinLimits(m_nKind);
}

// Supplies the document that this application object works with: a new one, or the one active when
// the object was made. It is found once and kept in m_pDoc, while the engine check and the window
// restore run on each call. Returns null without a CveltoApp or when no document could be had, and
// throws when the engine or direction does not fit.
CveltoDoc* CveltoAppDoc::_GetDoc()
{
    QUILLON_TRACE(4, "CveltoAppDoc::_GetDoc() kind=%s,doctype=%s\n", m_strKind.GetString(), m_strDocType.GetString());
    CveltoApp* app = veltoApp();
    if (!app)
        return nullptr;
    int count = 0;
    if (!app->m_EngineAccess.IsUse(m_nKind, &count))
        // No server of the direction is installed (a busy server still counts
        // as usable): the message names the missing servers.
        throw DispatchException(AUTO_E_SERVER_BUSY, std::string(app->MissingServerText(m_nKind)));
    if (auto* main = dynamic_cast<CFrameWnd*>(app->m_pMainWnd); main && main->IsWindowVisible()) {
        WINDOWPLACEMENT placement{};
        main->GetWindowPlacement(&placement);
        // Only a minimised window is restored, because SW_RESTORE would also shrink a maximised
        // one.
        if (placement.showCmd == SW_SHOWMINIMIZED)
            main->ShowWindow(SW_RESTORE);
    }
    // While m_pDoc is set, a later change of trpKind or trpDocType does not change the document
    // returned.
    if (!m_pDoc) {
        CveltoDoc* doc = nullptr;
        if (m_nDocType == 0) {
            doc = dynamic_cast<CveltoDoc*>(app->CreateDocument(m_nKind, nullptr, TRUE));
        } else if (auto* active = dynamic_cast<CveltoDoc*>(m_pActiveDocAtCreate)) {
            // An opened document cannot switch direction, so asking for kind 1 while the active
            // one has direction 0 is refused.
            if (active->GetDirection() != m_nKind)
                throw DispatchException(AUTO_E_OTHER_DIRECTION, J("指定されたドキュメントの種類が違います"));
            doc = active;
        }
        if (doc) {
            // takeEightBitConv reaches the script's one-time conversion value through this link.
            doc->m_pOwnerAppDoc = this;
            doc->ActivateFrame();
            m_pDoc = doc;
        }
    }
    g_pScriptDocument = m_pDoc;
    return m_pDoc;
}

void CveltoAppDoc::_Exit(BOOL bContinue)
{
    QUILLON_TRACE(4, "CveltoAppDoc::_Exit() bContinue=%d\n", bContinue);
    // With bContinue the workbench goes on; the notification-area icon it
    // would take away comes with the main frame's tray icon.
    if (bContinue || !m_pDoc)
        return;
    // The window closed is the handed-out document's own, not whichever
    // window the user made active meanwhile.
    m_pDoc->CloseOwnFrame();
    // The pointer is dropped at once, as the posted close will take the document away; the next
    // _GetDoc looks for one afresh.
    m_pDoc = nullptr;
}

// The word properties check their input before storing anything, so a refused word leaves the
// earlier setting whole. The text and the number derived from it are set together: "JE" is kept as
// written, with m_nKind 1.
std::shared_ptr<const platform::DispatchTable> CveltoAppDoc::GetDispatchTable()
{
    auto t = std::make_shared<platform::DispatchTable>();
    t->add({1, "trpKind", "=s", [this](DispatchCall& c) {
                if (c.args.empty())
                    return Variant::fromText(m_strKind.GetString());
                const CString word = text(c.args[0]);
                if (word.CompareNoCase("ej") != 0 && word.CompareNoCase("je") != 0)
                    throw DispatchException(AUTO_E_BAD_KIND, J("指定された翻訳種別は無効です"));
                m_strKind = word;
                m_nKind = word.CompareNoCase("ej") == 0 ? 0 : 1;
                return Variant();
            }});
    t->add({2, "trpDocType", "=s", [this](DispatchCall& c) {
                if (c.args.empty())
                    return Variant::fromText(m_strDocType.GetString());
                const CString word = text(c.args[0]);
                if (word.CompareNoCase("new") != 0 && word.CompareNoCase("opened") != 0)
                    throw DispatchException(AUTO_E_BAD_DOCTYPE, J("指定されたドキュメント種類は無効です"));
                m_strDocType = word;
                m_nDocType = word.CompareNoCase("new") == 0 ? 0 : 1;
                return Variant();
            }});
    t->add({3, "trpDoc", "=", [this](DispatchCall& c) {
                CveltoDoc* doc = _GetDoc();
                return handOut(doc ? doc->GetAutomationObject() : nullptr, c);
            }});
    // The window object is made on first use and then kept, so repeated reads offer the same one;
    // handOut still decides whether this caller may have it. trpTool works the same way.
    t->add({4, "trpWindow", "=", [this](DispatchCall& c) {
                if (!m_pWindow)
                    m_pWindow = std::make_unique<CveltoWindow>(this);
                return handOut(m_pWindow->GetAutomationObject(), c);
            }});
    t->add({5, "trpTool", "=", [this](DispatchCall& c) {
                if (!m_pTool)
                    m_pTool = std::make_unique<CveltoTool>(this);
                return handOut(m_pTool->GetAutomationObject(), c);
            }});
    // The three directory properties give an empty text when the application has no parameters
    // object.
    t->add({6, "trpSysDir", "=",
            [](DispatchCall&) { return Variant::fromText(appParam() ? appParam()->GetSystemPath().GetString() : ""); }});
    t->add({7, "trpUsrDir", "=",
            [](DispatchCall&) { return Variant::fromText(appParam() ? appParam()->GetUserPath().GetString() : ""); }});
    t->add({8, "trpTmpDir", "=",
            [](DispatchCall&) { return Variant::fromText(appParam() ? appParam()->GetWorkPath().GetString() : ""); }});
    t->add({9, "trpLimitDoc", "=", [this](DispatchCall&) { return shortResult(IsLimitDoc()); }});
    t->add({10, "trmGetVersion", "", [](DispatchCall&) { return shortResult(GetVersionNumber()); }});
    // A nonzero argument leaves the document open; 0 closes its window.
    t->add({11, "trmExit", "l", [this](DispatchCall& c) {
                _Exit(c.args[0].toInt() != 0);
                return Variant();
            }});
    return t;
}
