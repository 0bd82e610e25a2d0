// The workbench's resource script: string resources of the start and the menu
// of the main window without a document. Japanese texts are written in UTF-8
// here and converted to CP932 when registered.
#include "veltoResources.h"

#include "veltoApp.h"

#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/resstring.h"
#include "platform/stdids.h"

namespace {
void str(UINT id, const char* utf8)
{
    SetResourceString(id, J(utf8).c_str());
}

platform::MenuItem cmd(UINT id, const char* utf8)
{
    return {id, J(utf8), {}};
}

platform::MenuItem popup(const char* utf8, std::vector<platform::MenuItem> items)
{
    return {0, J(utf8), std::move(items)};
}

const platform::MenuItem kSeparator{};
}  // namespace

void RegisterVeltoResources()
{
    str(IDS_AUTOMATION_VERSION, "1.02");
    // Engine-server lists: the count, then direction, ProgID and program path.
    str(IDS_ENGINE_SINGLE, "4");
    str(IDS_ENGINE_SINGLE + 1, "0\nTrnSrvEJ.DocumentA.qln2\nej\\bin\\qlnej2A.srv");
    str(IDS_ENGINE_SINGLE + 2, "0\nTrnSrvEJ.DocumentB.qln2\nej\\bin\\qlnej2B.srv");
    str(IDS_ENGINE_SINGLE + 3, "1\nTrnSrvJE.DocumentA.qln2\nje\\bin\\qlnje2A.srv");
    str(IDS_ENGINE_SINGLE + 4, "1\nTrnSrvJE.DocumentB.qln2\nje\\bin\\qlnje2B.srv");
    str(IDS_ENGINE_MULTI, "2");
    str(IDS_ENGINE_MULTI + 1, "0\nTrnSrvEJ.DocumentM.qln2\nej\\bin\\qlnej2M.exe");
    str(IDS_ENGINE_MULTI + 2, "1\nTrnSrvJE.DocumentM.qln2\nje\\bin\\qlnje2M.exe");
    str(IDR_MAINFRAME, "dizudi");
    str(IDR_VELTOTYPE_EJ, "\n無題-EJ\nEJ\n翻訳 ファイル (*.eph)\n.EDH\nQuillon.DocEJ.2\nEJ 翻訳ファイル");
    str(IDR_VELTOTYPE_JE, "\n無題-JE\nJE\n翻訳 ファイル (*.jdh)\n.JDH\nQuillon.DocJE.2\nJE 翻訳ファイル");
    str(IDR_VELTOTYPE_HTML, "\n無題\nQLN\n\n\nQuillon.App.2\nQuillon");
    str(IDS_INSTANCE_NAME, "QuillonV2");
    str(ID_INDICATOR_CAPS, "CAP");
    str(ID_INDICATOR_NUM, "NUM");
    str(ID_INDICATOR_SCRL, "SCRL");

    platform::setMenuResource(
        IDR_MAINFRAME,
        {popup("ファイル(&F)",
               {popup("新規作成(&N)", {cmd(ID_FILE_NEW_EJ, "EJ[英→日](&E)"), cmd(ID_FILE_NEW_JE, "JE[日→英](&J)")}),
                cmd(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"), kSeparator,
                cmd(ID_FILE_PRINT_SETUP, "プリンタの設定(&R)..."), kSeparator,
                cmd(ID_FILE_MRU_FILE1, "最近使ったファイル"), kSeparator, cmd(ID_APP_EXIT, "終了(&X)")}),
         popup("ツール(&T)", {cmd(ID_OPTIONS, "環境設定(&O)...\tCtrl+M")}),
         popup("ヘルプ(&H)",
               {cmd(ID_HELP_FINDER, "目次(&C)"), cmd(ID_HELP_SEARCH, "検索(&H)"), cmd(ID_HELP_KEYWORD, "キーワード(&K)"),
                kSeparator, cmd(ID_PRODUCT_SUPPORT, "製品サポート(&S)"), cmd(ID_WEB_SEARCH_SITE, "Web検索サイト(&W)"),
                kSeparator,
                cmd(ID_APP_ABOUT, "バージョン情報(&A)...")})});
}
