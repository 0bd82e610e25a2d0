// The edit commands: each reports its outcome through the message library and
// gives the keyboard focus back to the window's view.
#include "cmdEdit.h"

#include "cmdEditBookmark.h"
#include "cmdEquiv.h"

#include "dataNBase.h"
#include "dataNClip.h"
#include "dataNIo.h"
#include "cmdHost.h"
#include "cmdPane.h"
#include "dataAppParam.h"
#include "filePreOpenTypeDlg.h"
#include "toolScript.h"
#include "editOtherUnderstandDlg.h"
#include "editSetOriginalDlg.h"
#include "cmdTrs.h"
#include "engineAccess.h"
#include "platform/dc.h"
#include "platform/waitcursor.h"
#include "dataNPane.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/docview.h"
#include "platform/literal.h"
#include "platform/mbctype.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <string>

// Runs one edit command on the active pane of the command's window. Execute hands equivalents
// commands to a CcmdEquiv and bookmark commands to CmdEditRunBookmark, then switches over the ids
// listed here, so a new command needs both a case in this list and one in that switch. The
// handlers work on the pane's model, where side 0 is the source and side 1 the translation. The
// longer ones open a modal dialog and write to the model only after it returns IDOK. HasCommand
// also answers for the factory, so it must agree with what Execute can run.
BOOL CcmdEdit::HasCommand(UINT nID)
{
    switch (nID) {
    case ID_CMD_EDIT_UNDO:
    case ID_CMD_EDIT_COPY:
    case ID_CMD_EDIT_CUT:
    case ID_CMD_EDIT_PASTE:
    case ID_CMD_EDIT_PASTE_LINES:
    case ID_CMD_EDIT_SELECT_ALL:
    case ID_CMD_EDIT_RESTORE_SOURCE:
    case ID_CMD_EDIT_PASTE_FILE:
    case ID_CMD_EDIT_OTHER_UNDERSTAND:
    case ID_CMD_EDIT_THESAURUS:
    case ID_CMD_EDIT_SHOW_TERMS:
    case ID_CMD_EDIT_TERM_REPLACE:
    case ID_CMD_EDIT_TERM_HIGHLIGHT: return TRUE;
    default: return CmdEditIsBookmarkCommand(nID) || CcmdEquiv::Handles(nID);
    }
}

void CcmdEdit::Execute(UINT nID, void* pArg)
{
    // Equivalents commands go first because they do not need the pane and model checked below. The
    // new object has no window of its own, so it must be given this command's frame.
    if (CcmdEquiv::Handles(nID)) {
        CcmdEquiv equiv;
        equiv.m_pFrame = m_pFrame;
        equiv.Execute(nID, pArg);
        return;
    }
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !pane->GetModel() || !HasCommand(nID))
        return;
    // A bookmark command ends here, without the return of focus to the view at the end.
    if (CmdEditRunBookmark(pane, nID, static_cast<const DeditNCmdArgs*>(pArg)))
        return;
    switch (nID) {
    case ID_CMD_EDIT_UNDO: pane->GetModel()->Undo(); break;
    case ID_CMD_EDIT_COPY: execCopy(pane); break;
    case ID_CMD_EDIT_CUT: execCut(pane); break;
    // The paste takes the side flag the copy left on the clipboard; the
    // line paste makes one sentence of each line whatever the flag.
    case ID_CMD_EDIT_PASTE: execPaste(pane, -1); break;
    case ID_CMD_EDIT_PASTE_LINES: execPaste(pane, 0); break;
    case ID_CMD_EDIT_SELECT_ALL: execSelectAll(pane); break;
    case ID_CMD_EDIT_RESTORE_SOURCE: execRestoreSource(pane); break;
    case ID_CMD_EDIT_PASTE_FILE: execPasteThroughFile(); break;
    case ID_CMD_EDIT_OTHER_UNDERSTAND: execOtherUnderstand(pane); break;
    case ID_CMD_EDIT_SHOW_TERMS:
        // Only the low word of word 0 counts as the show flag; without an argument block it is 0
        // and the equivalents bar is not brought up.
        execShowTerms(pane, pArg ? LOWORD(static_cast<const DeditNCmdArgs*>(pArg)->word[0]) : 0);
        break;
    case ID_CMD_EDIT_TERM_REPLACE: execTermReplace(pane); break;
    case ID_CMD_EDIT_THESAURUS: execThesaurus(pane); break;
    case ID_CMD_EDIT_TERM_HIGHLIGHT: execTermHighlight(pane); break;
    default: break;
    }
    if (GetTargetFrame())
        if (CView* view = GetActiveView())
            view->SetFocus();
}

// failure and success are message numbers, and failed picks both the number and the status style.
// Without a message library the outcome goes unreported.
void CcmdEdit::report(BOOL failed, int failure, int success)
{
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(failed ? MSGSTYLE_STATUS_LOST : MSGSTYLE_STATUS, failed ? failure : success);
}

void CcmdEdit::execCopy(CcmdPane* pane)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
    // The result is judged by bit 15 of its low word: the -1 used when there is no clipboard
    // object becomes 0xFFFF, so it reports failure 40066.
    const short rc = static_cast<short>(clip ? clip->Copy() : -1);
    report((rc & 0x8000) != 0, 40066, 40062);
}

void CcmdEdit::execCut(CcmdPane* pane)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
    report(!clip || clip->Cut() < 0, 40065, 40061);
}

void CcmdEdit::execPaste(CcmdPane* pane, int sideFlag)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
    const int rc = clip ? clip->Paste(sideFlag) : -1;
    if (rc == CdataNClip::DATAN_CLIP_TOO_LARGE) {
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(MSGSTYLE_BOX_WARN, "%s",
                         J("クリップボードのテキストが大きすぎるため貼り付けられません (4 MB まで)。\n"
                           "ファイルとして挿入してください。")
                             .c_str());
    }
    // This also runs after the warning box above, so the status message is set in each case.
    report(rc < 0, 40067, 40063);
}

void CcmdEdit::execSelectAll(CcmdPane* pane)
{
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    // The caret's side is replaced by 2 only when all three bits are set; with one of them
    // missing, the selection stays on the side the caret is in.
    const WORD both = 0x10 | 0x01 | 0x02;
    if ((pane->GetSelectionType() & both) == both)
        side = 2;
    if (pane->GetSentenceCount() > 0)
        pane->SelectAll(side);
}

// Walks the text once, with lastBlank telling whether a blank would be superfluous. For example,
// two spaces, "a", space, tab, "b" gives "a b". A trailing run still leaves one blank.
CString CcmdEdit::MakeReadTextCopy(const char* text)
{
    std::string copy;
    bool lastBlank = true;  // so that leading white space goes
    for (const char* p = text; *p;) {
        const BYTE c = static_cast<BYTE>(*p);
        // A double-byte character is copied whole, so its second byte is never tested as white
        // space or as a high byte. The test of p[1] keeps a lead byte at the very end from
        // carrying the loop past the terminator.
        if (_ismbblead(c) && p[1]) {
            copy.append(p, 2);
            p += 2;
            lastBlank = false;
            continue;
        }
        ++p;
        // The dropped byte leaves lastBlank as it was, so blanks on both sides of it still merge
        // into one.
        if (c >= 0x80)
            continue;
        const bool blank = std::isspace(c) != 0;
        if (blank && lastBlank)
            continue;
        copy += static_cast<char>(c);
        lastBlank = blank;
    }
    return CString(copy.c_str());
}

// Shows the sentence's stored note and, once confirmed, writes it over the source text. The
// questions come before the first change to the text, so answering no leaves the sentence as it
// was.
void CcmdEdit::execRestoreSource(CcmdPane* pane)
{
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    pane->ClearMarks(1);
    const int sentence = pane->GetCaretSentence();
    const char* note = model->GetNote(sentence, mode);
    if (!note || !*note)
        return;
    // The stored text goes back, not the copy shown.
    const std::string read = note;
    CeditSetOriginalDlg dialog(GetActiveView());
    dialog.m_strText = MakeReadTextCopy(read.c_str());
    if (dialog.DoModal() != IDOK)
        return;
    CmsgApi* msg = GetMsgApi();
    // Without a message library nothing is asked and the replacement goes ahead.
    auto declined = [msg](int number) { return msg && msg->Display(MSGSTYLE_QUESTION_CANCEL, number) == IDNO; };
    if (model->GetPhraseKind(sentence, 0, mode) > 0 && declined(40282))
        return;
    if (model->GetInfoOffset(sentence, mode) >= 0 && declined(40284))
        return;
    model->ReplaceText(sentence, 0, read.c_str(), mode, 1, 1);
    pane->Redraw(1, 1, -1, 6);
    pane->FlushDirtySentence(0);
    if (msg)
        msg->Display(MSGSTYLE_STATUS, 40283);
}

// Writes the clipboard to a temporary file, lets the user choose how to read it, then runs the
// file insert command on it. Each way out after the file name is made deletes the file.
void CcmdEdit::execPasteThroughFile()
{
    CcmdTargetFrame* target = GetTarget();
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    const int kind = GetTranKind();
    // Kinds other than 0 and 1 stop here, before a temporary file is made.
    if (!target || !app || kind < 0 || kind > 1)
        return;
    const CString path = app->MakeTempFileName(nullptr, "CLIP", ".txt");
    if (!target->CopyClipToFile(kind, path.GetString())) {
        CdataAppParam::DeleteFileIfExists(path.GetString());
        return;
    }
    // The file holds the clipboard's text as the program keeps it, in CP932.
    CfilePreOpenTypeDlg dialog(FALSE, kind, 932, GetActiveView());
    dialog.SetFilterSource(app, CtoolScriptManager::FileDialogOffer(app, FALSE));
    if (dialog.DoModal() != IDOK) {
        CdataAppParam::DeleteFileIfExists(path.GetString());
        return;
    }
    DcmdParam param;
    // The insert command gets its arguments by position, so the order in both arrays must be kept.
    param.m_wordArray = {static_cast<WORD>(kind), 2};
    param.m_strArray = {path, dialog.GetFilterPath(), dialog.GetFilterLabel(), dialog.GetScriptPath()};
    // As the open command sets it: on when the text is read as 7-bit ASCII.
    // The window's reader keeps the flag it was opened with: the paste's
    // choice reaches it too, or a Shift-JIS clipboard text would be read
    // through the Western 8-bit table.
    if (kind == 0) {
        app->m_nEightBitConv = dialog.m_bEightBitConv ? 1 : 0;
        CcmdPane* pane = GetActiveEdit();
        if (CdataNIo* io = pane && pane->GetModel() ? pane->GetModel()->GetIo() : nullptr)
            io->SetEightBitConv(app->m_nEightBitConv);
    }
    DcmdFileParam arg;
    arg.m_pParam = &param;
    CcmdFileFactory files;
    files.Execute(ID_CMD_FILE_INSERT_PARAM, &arg);
    // The insert must have finished with the file when Execute returns, because it is deleted
    // here.
    CdataAppParam::DeleteFileIfExists(path.GetString());
    // Here 0 means failure, unlike the clipboard calls above, where a negative result does.
    report(arg.m_nResult == 0, 40067, 40063);
}

namespace {

// Room for 1024 characters of two bytes each and a terminator: 2 * 1024 + 1.
constexpr int kReadingSourceBytes = 2049;
constexpr int kReadingMaxChars = 1024;
constexpr int kReadingsMax = 10;
// A phrase table: a 16-bit count and three shorts a phrase.
constexpr int kPhraseShorts = 1 + 3 * 1024;

// The bytes in use, not the capacity: a count of 2 gives (1 + 3 * 2) * 2 = 14. A negative count is
// taken as 0, which leaves the 2 bytes of the count itself.
int phraseTableBytes(const std::vector<short>& table) { return (1 + 3 * std::max<int>(0, table[0])) * 2; }

}  // namespace

// Asks the engine for up to kReadingsMax readings of the caret's sentence, lets the user pick one,
// then fetches that reading by number in a second request and stores it as the translation.
void CcmdEdit::execOtherUnderstand(CcmdPane* pane)
{
    CdataNBase* model = pane->GetModel();
    CengineAccessBase* engine = GetEngineAccess();
    CcmdTrs run;
    // This object starts no translation; it is only asked whether one is running in this window.
    run.m_pFrame = m_pFrame;
    if (!engine || run.IsRunning() || (pane->GetSelectionType() & DATAN_SEL_LINES))
        return;
    const int mode = pane->GetAddressMode();
    CmsgApi* msg = GetMsgApi();
    int sentence = pane->GetCaretSentence();
    std::vector<char> source(kReadingSourceBytes, 0);
    // Refills the buffer from the model but returns the pane's character count, which is what the
    // limit below is compared with; a double-byte text has more bytes than characters.
    auto readSource = [&] {
        source.assign(kReadingSourceBytes, 0);
        model->GetPlainText(sentence, 0, source.data(), kReadingSourceBytes, mode);
        return pane->GetCharCount(sentence, 0, 0);
    };
    int length = readSource();
    if (length > kReadingMaxChars) {
        if (msg && msg->Display(MSGSTYLE_QUESTION_CANCEL, 40313) == IDNO)
            return;
        if (model->SplitAt(sentence, kReadingMaxChars, mode) < 0) {
            if (msg)
                msg->Display(MSGSTYLE_BOX_WARN, 40314);
            return;
        }
        pane->RedrawSentence(sentence, 0, 6, 0);
        // The buffer still holds the text from before the split, so it has to be read again.
        length = readSource();
    }
    const char* text = source.data();
    for (int skipped = 0; skipped < kReadingMaxChars && (*text == ' ' || *text == '\t'); ++skipped)
        ++text;
    if (!*text || length <= 0)
        return;

    const int hint = model->GetKind(sentence, mode);
    CWaitCursor wait;
    pane->EnsureCaretVisible();
    pane->SetDirtySentence(sentence);
    // The call below is given no capacity, so the buffer has to hold the largest table, 1 + 3 *
    // 1024 shorts.
    std::vector<short> sourcePhrases(kPhraseShorts, 0);
    model->GetPhraseTable(sentence, 0, mode, sourcePhrases.data());

    CengineAccessParam param;
    param.SetTranslateMaxSol(kReadingsMax);
    param.SetTranslateOriginalText(hint, text);
    param.SetTranslatePhraseOrg(sourcePhrases.data(), phraseTableBytes(sourcePhrases));
    // A code whose message id is 41199 is shown inside message 40247; other codes are shown as
    // messages of their own.
    auto failed = [&] {
        const int code = engine->GetResultCode();
        if (msg) {
            if (msg->GetId(code, nullptr) == 41199)
                msg->Display(MSGSTYLE_BOX_WARN, 40247, code);
            else
                msg->Display(MSGSTYLE_BOX_WARN, code, "");
        }
    };
    // Each exit from here on must call this, or the pane keeps its marks and old picture.
    auto finish = [&] {
        pane->ClearMarks(0);
        pane->Redraw(1, 1, -1, 6);
    };
    if (!engine->Request(eRequestTypeTranslate, &param)) {
        failed();
        finish();
        return;
    }
    const int nSol = param.GetTranslateNSol();
    // The length comes from the buffer size, so NUL bytes between readings survive. A negative
    // size is taken as 0, since it would turn into a huge size_t.
    const std::string readings(param.GetTranslateText(), size_t(std::max(0, param.GetTranslateBufferSize())));
    if (nSol < 1 || nSol > kReadingsMax || readings.empty()) {
        if (msg)
            msg->Display(MSGSTYLE_BOX_ERROR, 40248);
        finish();
        return;
    }
    LOGFONT log{};
    CFont font;
    const BOOL haveFont = pane->GetDisplayFont(&log) && font.CreateFontIndirect(&log);
    CeditOtherUnderstandDlg dialog(GetActiveView());
    // One NUL for each reading is added, so a walk over nSol strings ends inside this buffer even
    // if the engine's text has fewer terminators. The dialog holds a pointer into it, so it must
    // outlive DoModal.
    const std::string terminated = readings + std::string(size_t(nSol), '\0');
    dialog.m_pszReadings = terminated.c_str();
    // This field goes in as the number of readings and comes back as the chosen one; a negative
    // value means no choice.
    dialog.m_nReadings = nSol;
    dialog.m_pFont = haveFont ? &font : nullptr;
    if (dialog.DoModal() != IDOK || dialog.m_nReadings < 0) {
        pane->FlushDirtySentence(0);
        finish();
        return;
    }
    // This request names the reading only by number and carries no source text, so it depends on
    // the engine still holding the result of the first request.
    CengineAccessParam result;
    result.SetTranslateNSol(nSol);
    result.SetTranslateSolNo(dialog.m_nReadings);
    result.SetTranslateBufferSize(kReadingSourceBytes * 2);
    if (!engine->Request(eRequestTypeTranslateResult, &result)) {
        failed();
        finish();
        return;
    }
    model->SetText(sentence, 1, result.GetTranslateText(), mode, 1);
    int infoLength = 0, trsLength = 0;
    const BYTE* info = result.GetTranslateInfo(&infoLength);
    const BYTE* trs = result.GetTranslatePhraseTrs(&trsLength);
    std::vector<short> translationPhrases(kPhraseShorts, 0);
    // The copy is cut to the table's size; when the engine returns no phrases, the zeroed table
    // stands for a count of 0.
    if (trs && trsLength > 0)
        std::memcpy(translationPhrases.data(), trs, size_t(std::min<int>(trsLength, kPhraseShorts * 2)));
    if (info && infoLength > 0)
        model->SetTranslateInfo(sentence, mode, infoLength, info, sourcePhrases.data(), translationPhrases.data(), 1);
    // Machine generated, and locked so that the next run keeps the chosen reading.
    const int status = model->GetFlags(sentence, mode);
    // The low byte is kept, the rest of the high byte is dropped, and 0x0100 and 0x0002 are set:
    // 0x0C11 becomes 0x0113.
    model->SetFlags(sentence, static_cast<WORD>((status & 0xFF) | 0x0102), mode, 0);
    model->CommitCurrent();
    pane->SetDirtySentence(sentence);
    // The caret goes to the end of the source text in mode 1 and to the end of the translation
    // otherwise.
    if (mode == 1)
        pane->MoveCaret(sentence, pane->GetCharCount(sentence, 0, 0), 0);
    else
        pane->MoveCaret(sentence, pane->GetCharCount(sentence, 1, 0), 1);
    finish();
}
