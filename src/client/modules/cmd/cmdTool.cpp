// The unknown-word list command (the engine is asked sentence by sentence
// under the window's lock, and the distinct words go to a file) and the
// word-frequency list.
#include "cmdTool.h"

#include "cmdHost.h"
#include "cmdPane.h"
#include "dataAppParam.h"
#include "engineAccess.h"
#include "fileCustomDlg.h"
#include "findCancelDlg.h"
#include "freqList.h"
#include "msgApi.h"
#include "toolYougoExtractDlg.h"
#include "platform/docview.h"
#include "platform/files.h"
#include "platform/filedialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

enum : int { kMsgEngineError = 40262 };

// Without a message object the text is dropped, so callers need no check of their own.
void status(const std::string& text)
{
    if (CmsgApi* msg = CcmdBase::GetMsgApi())
        msg->Display(MSGSTYLE_STATUS, text.c_str());
}

}  // namespace

void CcmdTool::Execute(UINT nID, void*)
{
    if (nID == TOOL_CMD_UNKNOWN_LIST)
        execUnknownWordList();
    else if (nID == TOOL_CMD_FREQ_LIST)
        execFreqList();
    else if (nID == TOOL_CMD_YOUGO_EXTRACT)
        execYougoExtract();
}

void CcmdTool::execYougoExtract()
{
    CtoolYougoExtractDlg dialog(this);
    dialog.DoModal();
}

// Holds the engine lock for the whole search and gathers the words into m_mapWordCount and
// m_mapWordOrder. Returns 1 only when the search ran past the last sentence. A missing pane, a
// refused lock, a cancel or a negative search result gives 0.
int CcmdTool::getUnknownWordList()
{
    CcmdPane* pane = GetActiveEdit();
    CengineAccessBase* engine = GetEngineAccess();
    if (!pane)
        return 0;
    const int last = pane->GetLastSentence();
    CengineAccessParam lock;
    // A missing engine and a refused lock share one message; with no engine there is no result
    // code to read, so ENGINE_ERR_NOT_CONNECTED stands in for it.
    if (!engine || !engine->Request(eRequestTypeLock, &lock)) {
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(MSGSTYLE_BOX_WARN, kMsgEngineError, engine ? engine->GetResultCode() : ENGINE_ERR_NOT_CONNECTED);
        return 0;
    }
    CcmdHost* host = CcmdHost::Get();
    host->BeginModalState();
    auto progress = std::make_unique<CfindCancelDlg>();
    progress->SetMessage(J("未知語検索処理中").c_str(), TRUE);
    progress->Create();
    progress->SetRange(1, last);
    progress->ShowWindow(SW_SHOW);
    int result = 0;
    // FindUnknownWord reads and moves both values, so each call carries on where the last one
    // stopped.
    int sentence = 1, pos = 0;
    for (;;) {
        // Pending messages must be handled on every turn, or a click on the cancel button could
        // not reach m_bCancelled, which is tested below.
        DispatchPendingMessages();
        CString text;
        text.Format(J("%d 文中 %d 文目を処理しています...").c_str(), last, sentence);
        progress->SetProgressText(text.GetString());
        progress->SetPos(sentence);
        if (progress->m_bCancelled) {
            status(J("キャンセルされました。"));
            break;
        }
        CString word;
        const short found = pane->FindUnknownWord(&sentence, &pos, &word, 0);
        if (found > 0) {
            const std::string w = word.GetString();
            // A new key starts at 0, so the old count is 0 only at the first sighting. Finding A,
            // B, A leaves the order A, B with the counts 2 and 1.
            if (m_mapWordCount[w]++ == 0)
                m_mapWordOrder.push_back(w);
        } else if (found == 0) {
            // A result of 0 ends the search only once sentence has passed last. With last = 3, a 0
            // at sentence 2 goes round again and a 0 at sentence 4 completes the list. Nothing in
            // this loop advances sentence itself; it relies on FindUnknownWord for that.
            if (sentence <= last)
                continue;
            pane->EndUnknownWordSearch();
            result = 1;
            break;
        } else {
            break;
        }
    }
    // The lock goes whatever ended the collection.
    CengineAccessParam unlock;
    engine->Request(eRequestTypeUnLock, &unlock);
    progress->DestroyWindow();
    progress.reset();
    host->EndModalState();
    return result;
}

int CcmdTool::writeUnknownWordList(int direction, const char* path)
{
    // Binary mode keeps the runtime from translating line ends, so the CR LF written below reaches
    // the file as it stands on every platform.
    std::ofstream out(platform::toOsPath(path ? path : ""), std::ios::binary | std::ios::trunc);
    bool ok = static_cast<bool>(out);
    for (size_t i = 0; ok && i < m_mapWordOrder.size(); ++i) {
        const std::string& w = m_mapWordOrder[i];
        // The file is written in text mode: each line ends in CR LF.
        out << (direction == 1 ? "*" + w + " = \r\n" : w + ":\r\n");
        ok = static_cast<bool>(out);
    }
    out.close();
    // Buffered output may fail only when it is flushed, so the stream is tested again after
    // close() and not just after each line.
    if (!ok || out.fail()) {
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(MSGSTYLE_BOX_WARN, J("未知語リスト出力に失敗しました。").c_str());
        return 0;
    }
    return 1;
}

// Collects first and asks for a file name afterwards, so a cancelled search or an empty result
// never brings up the file dialog. The command does nothing while text is selected or when the
// caret is not on side 0.
void CcmdTool::execUnknownWordList()
{
    CcmdPane* pane = GetActiveEdit();
    if (!pane)
        return;
    pane->FlushDirtySentence(0);
    if (pane->GetSelectionType() & 0x10)
        return;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    if (side != 0)
        return;
    const int done = getUnknownWordList();
    // The caret noted before the search is put back in every case, also after a cancel or a
    // failure.
    pane->ScrollToSentence(sentence);
    pane->MoveCaret(sentence, offset, side);
    if (!done) {
        pane->SetFocusToView();
        return;
    }
    if (m_mapWordOrder.empty()) {
        status(J("未知語はありません。"));
        return;
    }
    CString found;
    found.Format(J("最後まで未知語検索を行いました。未知語は %d 個ありました。").c_str(),
                 static_cast<int>(m_mapWordOrder.size()));
    status(found.GetString());
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    // This one value settles the extension, the default name, the filter, the start folder and the
    // line form. A window that is not EJ gives 1: "default.dic" with lines such as "*word = ". An
    // EJ window gives 0: "default.opt" with lines such as "word:".
    const int direction = pane->IsEJ() ? 0 : 1;
    const char* ext = direction == 0 ? "opt" : "dic";
    const std::string filter = direction == 0 ? J("未知語リスト (*.opt)|*.opt|全てのファイル (*.*)|*.*||")
                                              : J("未知語リスト (*.dic)|*.dic|全てのファイル (*.*)|*.*||");
    CfileCustomDlg dialog(TOOL_CMD_UNKNOWN_LIST, FALSE, ext, direction == 0 ? "default.opt" : "default.dic",
                          OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), 1, nullptr, app);
    if (app)
        dialog.m_ofn.strInitialDir = app->GetUserSubPath(direction);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    if (!writeUnknownWordList(direction, path.GetString()))
        return;
    CmsgApi* msg = GetMsgApi();
    if (msg && msg->Display(MSGSTYLE_QUESTION, J("未知語リスト出力が終了しました。\r\n%s をメモ帳で開きますか?").c_str(),
                            path.GetString()) == MSGRESULT_YES)
        CcmdHost::Get()->OpenEditor(path.GetString());
}

CString CcmdTool::FreqListName(const CString& documentPath)
{
    std::string path = documentPath.GetString();
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot counts as the start of an extension only behind the last separator. "C:\a\memo.txt"
    // becomes "C:\a\memo_freq.txt", while "C:\v1.2\memo" keeps its folder's dot and becomes
    // "C:\v1.2\memo_freq.txt".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    path += "_freq.txt";
    return CString(path.c_str());
}

void CcmdTool::execFreqList()
{
    CcmdPane* pane = GetActiveEdit();
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    if (!pane || !app)
        return;
    // A name drawn and then tested for existence can be taken by another
    // process in between; the temporary file is created under its name at once.
    QString folder = QString::fromStdString(platform::toOsPath(app->GetWorkPath().GetString()));
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    // The object removes its file when it goes out of scope, so everything that reads the
    // temporary text has to finish before this function returns.
    QTemporaryFile temp(folder + "/XXXXXX.frq");
    if (!temp.open())
        return;
    // Closing keeps the file and its name; the source text is then written to it by path.
    temp.close();
    const std::string tempPath = platform::fromOsPath(temp.fileName().toStdString());

    CDocument* doc = pane->GetDocument();
    CString docPath = doc ? doc->GetPathName() : CString();
    // A document without a path lends its title to the suggested name. With no document at all the
    // suggestion is just "_freq.txt".
    if (docPath.IsEmpty() && doc)
        docPath = doc->GetTitle();
    const CString suggested = FreqListName(docPath);
    if (pane->WriteSourceTextFile(tempPath.c_str()) != 0 || !host->HasMainFrame())
        return;
    CmsgApi* msg = GetMsgApi();
    CfreqList list;
    const int made = list.CreateFreqListDlg(GetActiveView(), GetEngineAccess(), msg, app, tempPath.c_str(),
                                            suggested.GetString());
    // Any result but 1 ends the command without a message from here; the failure box below is for
    // a list reported as made that has no output file.
    if (made != 1 || !msg)
        return;
    const CString output = list.GetOutputFile();
    if (output.IsEmpty()) {
        msg->Display(MSGSTYLE_BOX_WARN, "%s", J("頻度リスト出力に失敗しました。").c_str());
        return;
    }
    if (msg->Display(MSGSTYLE_QUESTION, J("頻度リスト出力が終了しました\r\n%s をメモ帳で開きますか?").c_str(),
                     output.GetString())
        == IDYES)
        host->OpenEditor(output.GetString());
}
