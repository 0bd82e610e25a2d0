#include "cmdTool.h"

#include "cmdHost.h"
#include "cmdPane.h"
#include "dataAppParam.h"
#include "freqList.h"
#include "msgApi.h"

#include "platform/docview.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QTemporaryFile>

void CcmdTool::Execute(UINT nID, void*)
{
    if (nID == TOOL_CMD_FREQ_LIST)
        execFreqList();
}

CString CcmdTool::FreqListName(const CString& documentPath)
{
    std::string path = documentPath.GetString();
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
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
    QTemporaryFile temp(folder + "/XXXXXX.frq");
    if (!temp.open())
        return;
    temp.close();
    const std::string tempPath = platform::fromOsPath(temp.fileName().toStdString());

    CDocument* doc = pane->GetDocument();
    CString docPath = doc ? doc->GetPathName() : CString();
    if (docPath.IsEmpty() && doc)
        docPath = doc->GetTitle();
    const CString suggested = FreqListName(docPath);
    if (pane->WriteSourceTextFile(tempPath.c_str()) != 0 || !host->HasMainFrame())
        return;
    CmsgApi* msg = GetMsgApi();
    CfreqList list;
    const int made = list.CreateFreqListDlg(GetActiveView(), GetEngineAccess(), msg, app, tempPath.c_str(),
                                            suggested.GetString());
    if (made != 1 || !msg)
        return;
    const CString output = list.GetOutputFile();
    if (output.IsEmpty()) {
        msg->Display(514, "%s", J("頻度リスト出力に失敗しました。").c_str());
        return;
    }
    if (msg->Display(1024, J("頻度リスト出力が終了しました\r\n%s をメモ帳で開きますか?").c_str(), output.GetString()) ==
        IDYES)
        host->OpenEditor(output.GetString());
}
