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
#include "editSetOriginalDlg.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/docview.h"
#include "platform/mbctype.h"
#include "platform/msgbox.h"

#include <cctype>
#include <string>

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
    case ID_CMD_EDIT_PASTE_FILE: return TRUE;
    default: return CmdEditIsBookmarkCommand(nID) || CcmdEquiv::Handles(nID);
    }
}

void CcmdEdit::Execute(UINT nID, void* pArg)
{
    if (CcmdEquiv::Handles(nID)) {
        CcmdEquiv equiv;
        equiv.m_pFrame = m_pFrame;
        equiv.Execute(nID, pArg);
        return;
    }
    CcmdPane* pane = GetActiveEdit();
    if (!pane || !pane->GetModel() || !HasCommand(nID))
        return;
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
    default: break;
    }
    if (GetTargetFrame())
        if (CView* view = GetActiveView())
            view->SetFocus();
}

void CcmdEdit::report(BOOL failed, int failure, int success)
{
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(failed ? MSGSTYLE_STATUS_LOST : MSGSTYLE_STATUS, failed ? failure : success);
}

void CcmdEdit::execCopy(CcmdPane* pane)
{
    CdataNClip* clip = pane->GetModel()->GetClip();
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
    report(!clip || clip->Paste(sideFlag) < 0, 40067, 40063);
}

void CcmdEdit::execSelectAll(CcmdPane* pane)
{
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    const WORD both = 0x10 | 0x01 | 0x02;
    if ((pane->GetSelectionType() & both) == both)
        side = 2;
    if (pane->GetSentenceCount() > 0)
        pane->SelectAll(side);
}

CString CcmdEdit::MakeReadTextCopy(const char* text)
{
    std::string copy;
    bool lastBlank = true;  // so that leading white space goes
    for (const char* p = text; *p;) {
        const BYTE c = static_cast<BYTE>(*p);
        if (_ismbblead(c) && p[1]) {
            copy.append(p, 2);
            p += 2;
            lastBlank = false;
            continue;
        }
        ++p;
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

void CcmdEdit::execPasteThroughFile()
{
    CcmdTargetFrame* target = GetTarget();
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    const int kind = GetTranKind();
    if (!target || !app || kind < 0 || kind > 1)
        return;
    const CString path = app->MakeTempFileName(nullptr, "CLIP", ".txt");
    if (!target->CopyClipToFile(kind, path.GetString())) {
        CdataAppParam::DeleteFileIfExists(path.GetString());
        return;
    }
    // The file holds the clipboard's text as the program keeps it, in CP932.
    CfilePreOpenTypeDlg dialog(FALSE, kind, 932, GetActiveView());
    if (dialog.DoModal() != IDOK) {
        CdataAppParam::DeleteFileIfExists(path.GetString());
        return;
    }
    DcmdParam param;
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
    CdataAppParam::DeleteFileIfExists(path.GetString());
    report(arg.m_nResult == 0, 40067, 40063);
}
