// The workbench's resource script: string resources of the start, the menus
// of the main window and the document windows, and their accelerators. Japanese texts are written in UTF-8
// here and converted to CP932 when registered.
#include "veltoResources.h"

#include "veltoApp.h"
#include "veltoMainFrm.h"

#include "platform/accel.h"
#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/resstring.h"
#include "platform/stdids.h"

namespace {
// Builds the workbench's texts, menus and key tables in memory and registers them under numeric
// ids; RegisterVeltoResources is the one entry point. Small helpers turn UTF-8 literals into CP932
// menu items, the menu functions nest those items into trees returned by value, and the
// registering function hands the finished trees over. Menus and key tables are tied together only
// by the command number: the key named after a tab in a menu text is bound separately in the
// accelerator lists. A changed number or key therefore has to be changed in both places, and in
// every menu that repeats it.
void str(UINT id, const char* utf8)
{
    SetResourceString(id, J(utf8).c_str());
}

// Makes a leaf item: a command id, its text and an empty child list. In the text, & marks the
// mnemonic letter and a tab separates the key description from the label.
platform::MenuItem cmd(UINT id, const char* utf8)
{
    return {id, J(utf8), {}};
}

// Makes an item with children, which carries id 0 because it sends no command itself. The list is
// taken by value, so a caller can move a finished list in, as fileMenu does, or pass a named one
// and keep it.
platform::MenuItem popup(const char* utf8, std::vector<platform::MenuItem> items)
{
    return {0, J(utf8), std::move(items)};
}

// A separator has id 0, no text and no children. A pop-up also has id 0, so the id alone does not
// tell the two apart.
const platform::MenuItem kSeparator{};

// The window menu's bar and pane switches and the tab commands, shared by every menu.
platform::MenuItem viewMenu()
{
    return popup("表示(&V)",
                 {cmd(36054, "翻訳ツール バー(&T)"), cmd(36136, "翻訳メモリツール バー(&M)"),
                  cmd(36191, "ペインスイッチ バー(&S)"), cmd(36161, "Webツール バー(&W)"), kSeparator,
                  cmd(36036, "辞書ペイン(&D)"), cmd(36045, "訳語ペイン(&E)"), cmd(36046, "翻訳メモリペイン(&R)"),
                  cmd(36185, "ブックマークペイン(&B)"), cmd(36186, "訳振りペイン(&A)"), kSeparator,
                  cmd(59393, "ステータス バー(&U)"), cmd(36038, "ツールバー(&C)...")});
}

// The browser's text sizes, largest first.
platform::MenuItem textSizeMenu()
{
    // The ids run from 36214 for the largest to 36218 for the smallest. This pop-up is used twice,
    // inside the browser window's Web menu and as the last of its context menus, so a change here
    // shows in both.
    return popup("文字のサイズ", {cmd(36214, "最大(&G)"), cmd(36215, "大(&L)"), cmd(36216, "中(&M)"),
                                  cmd(36217, "小(&S)"), cmd(36218, "最小(&A)")});
}

platform::MenuItem windowMenu()
{
    // The move and close-all commands 38023, 38025 and 38027 also stand in the workbook's tab
    // menus and must keep the same numbers there.
    return popup("ウィンドウ(&W)",
                 {cmd(57650, "重ねて表示(&C)"), cmd(57651, "上下に並べて表示(&H)"), cmd(57652, "左右に並べて表示(&T)"),
                  kSeparator, cmd(38023, "左端に移動(&L)"), cmd(38025, "右端に移動(&R)"), kSeparator,
                  cmd(38027, "すべて閉じる(&X)")});
}

platform::MenuItem helpMenu()
{
    // This menu closes each of the four menu bars registered below. ID_HELP_FINDER is also what F1
    // sends in a pair-document window.
    return popup("ヘルプ(&H)",
                 {cmd(ID_HELP_FINDER, "目次(&C)"), cmd(ID_HELP_SEARCH, "検索(&H)"), cmd(ID_HELP_KEYWORD, "キーワード(&K)"),
                  kSeparator, cmd(ID_PRODUCT_SUPPORT, "製品サポート(&S)"), cmd(ID_WEB_SEARCH_SITE, "Web検索サイト(&W)"),
                  kSeparator, cmd(ID_APP_ABOUT, "バージョン情報(&A)...")});
}

// With document false the menu suits the main frame with nothing open: New, Open, printer setup,
// recent files and Exit. With true, the commands that need an open document go between Open and
// the printer setup.
platform::MenuItem fileMenu(bool document)
{
    std::vector<platform::MenuItem> items = {
        popup("新規作成(&N)", {cmd(ID_FILE_NEW_EJ, "EJ[英→日](&E)"), cmd(ID_FILE_NEW_JE, "JE[日→英](&J)"),
                               cmd(36203, "Web(&W)")}),
        cmd(ID_FILE_OPEN, "開く(&O)...\tCtrl+O")};
    if (document) {
        items.push_back(cmd(57602, "閉じる(&C)"));
        items.push_back(cmd(57603, "上書き保存(&S)\tCtrl+S"));
        items.push_back(cmd(ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."));
        items.push_back(kSeparator);
        items.push_back(cmd(38029, "ブラウザ表示(&B)"));
        items.push_back(cmd(57605, "ページ設定(&G)..."));
        items.push_back(cmd(57607, "印刷(&P)...\tCtrl+P"));
        items.push_back(cmd(57609, "印刷プレビュー(&V)"));
    }
    // The loop runs over a temporary list whose elements are const, so each item is copied. The
    // list starts with a separator so that the group before it is closed off in both variants:
    // false gives 2 + 6 = 8 entries, true gives 2 + 8 + 6 = 16, separators included.
    for (const platform::MenuItem& item : {kSeparator, cmd(ID_FILE_PRINT_SETUP, "プリンタの設定(&R)..."), kSeparator,
                                           cmd(ID_FILE_MRU_FILE1, "最近使ったファイル"), kSeparator,
                                           cmd(ID_APP_EXIT, "終了(&X)")})
        items.push_back(item);
    return popup("ファイル(&F)", std::move(items));
}

// The menus of a pair-document window; the direction adds its own commands.
std::vector<platform::MenuItem> documentMenus(int direction)
{
    // Direction 0 is EJ; any other value takes the JE branches below.
    const bool ej = direction == 0;
    // The phrase kinds here and in the change list pair up by number: each kind's change command
    // is its phrase command plus 10, such as 36063 and 36073 for the noun phrase. The two entries
    // at the head do not follow this: "do not translate" is 36062 here but 36071 in the change
    // list.
    std::vector<platform::MenuItem> phrases = {cmd(36061, "フレーズ指定(&A)\tCtrl+K"), cmd(36062, "翻訳しない(&N)\tCtrl+E"),
                                               cmd(36063, "名詞句"), cmd(36064, "形容詞句"), cmd(36066, "副詞句"),
                                               cmd(36068, "動詞句")};
    std::vector<platform::MenuItem> changes = {cmd(36071, "翻訳しない(&N)"), cmd(36072, "自動判定(&A)"),
                                               cmd(36073, "名詞句"), cmd(36074, "形容詞句"), cmd(36076, "副詞句"),
                                               cmd(36078, "動詞句")};
    // Three more phrase kinds exist for EJ only. They are added to both lists together to keep the
    // pairs complete, and they come after the shared kinds, so the numbers are not in ascending
    // order on screen.
    if (ej) {
        phrases.insert(phrases.end(), {cmd(36065, "後置形容詞句"), cmd(36067, "前置詞句"), cmd(36069, "節")});
        changes.insert(changes.end(), {cmd(36075, "後置形容詞句"), cmd(36077, "前置詞句"), cmd(36079, "節")});
    }
    // The release command is added after the EJ kinds so that it stays last, behind its separator,
    // in both directions.
    changes.push_back(kSeparator);
    changes.push_back(cmd(36080, "フレーズ解除(&R)"));
    // The list starts empty because its whole content depends on the direction: sentence types for
    // EJ, subjects and verb forms for JE. Both variants end with the same command, 36059, which
    // goes back to normal translation.
    std::vector<platform::MenuItem> kinds;
    if (ej)
        kinds = {cmd(36057, "タイトル翻訳"), cmd(36058, "箇条書き翻訳"), cmd(36167, "クレーム翻訳"),
                 cmd(36059, "通常翻訳")};
    else
        kinds = {cmd(36140, "[S]"), cmd(36141, "I"), cmd(36142, "you"), cmd(36143, "it"), cmd(36144, "he"),
                 cmd(36145, "she"), cmd(36146, "we"), cmd(36147, "they"), kSeparator, cmd(36148, "受け身にする"),
                 cmd(36149, "Be …/Take …"), cmd(36150, "Am …/Take …"), cmd(36151, "Are …/Take …"),
                 cmd(36152, "Is …/Takes …"), kSeparator, cmd(36059, "通常翻訳")};
    // The title of the kinds pop-up is chosen by the same flag that filled the list, so title and
    // content stay in step. The local lists are copied into the pop-ups here.
    std::vector<platform::MenuItem> translate = {
        cmd(36021, "翻訳(&R)\tCtrl+T"), cmd(36055, "カレント文以降を翻訳(&C)"), cmd(36056, "すべて翻訳(&A)"),
        cmd(36022, "翻訳中止(&S)\tESC"), kSeparator, popup(ej ? "翻訳の種類(&K)" : "主語・動詞の形(&K)", kinds),
        kSeparator, cmd(36139, "ファイル翻訳(&I)..."), cmd(36189, "訳振り(&X)"), kSeparator,
        popup("フレーズ(&P)", phrases), popup("フレーズ変更(&H)", changes), cmd(36199, "一括フレーズ(&C)..."),
        kSeparator, cmd(36111, "翻訳ロック(&L)"), cmd(36112, "ユーザーロック(&U)"), cmd(36113, "ロック解除(&F)"),
        kSeparator, cmd(36170, "翻訳設定(&D)..."), cmd(36171, "スタイル(&Y)..."), cmd(36179, "定義語(&W)...")};
    // The key descriptions repeat what documentAccelerators binds: "Ctrl+Shift+V" on 36166, for
    // example, matches the entry with FCONTROL | FSHIFT and 'V'.
    std::vector<platform::MenuItem> edit = {
        cmd(57643, "元に戻す(&U)\tCtrl+Z"), kSeparator, cmd(57635, "切り取り(&T)\tCtrl+X"),
        cmd(57634, "コピー(&C)\tCtrl+C"), cmd(57637, "貼り付け(&P)\tCtrl+V"), cmd(36050, "１行１文貼り付け(&L)"),
        cmd(36166, "前処理貼り付け(&M)\tCtrl+Shift+V"), cmd(57642, "すべて選択(&A)\tCtrl+A"), kSeparator,
        cmd(36004, "検索(&F)...\tCtrl+F"), cmd(36005, "次を検索(&N)\tF3"), cmd(36006, "前を検索(&V)\tShift+F3"),
        cmd(36007, "置換(&R)...\tCtrl+H"), cmd(36129, "文番号ジャンプ(&J)...\tCtrl+J"), kSeparator,
        cmd(36114, "片側改行挿入(&W)\tShift+ENTER"), cmd(36197, "上の文と結合(&U)\tShift+BACK"),
        cmd(36198, "下の文と結合(&D)\tShift+DEL"), kSeparator, cmd(36002, "訳語対応(&B)\tCtrl+B"),
        cmd(36003, "訳語変更(&Y)\tCtrl+Y"), cmd(36225, "用語表示(&T)"), cmd(36051, "オリジナル文(&G)...")};
    // The commands that differ by direction are added after the shared block, and the split
    // command after them, so it ends the menu in both cases.
    if (ej) {
        edit.push_back(cmd(36041, "別解釈(&H)..."));
        edit.push_back(cmd(36107, "品詞変更(&H)"));
    } else {
        edit.push_back(cmd(36049, "シソーラス(&S)..."));
    }
    edit.push_back(kSeparator);
    edit.push_back(cmd(57653, "分割(&P)"));
    std::vector<platform::MenuItem> bookmarks = {
        cmd(36181, "ブックマークをつける(&A)"), cmd(36182, "ブックマークをはずす(&R)"),
        cmd(36183, "次のブックマークへ(&N)"), cmd(36184, "前のブックマークへ(&B)"), kSeparator};
    // Makes eight entries with consecutive ids: i = 0 gives 36229 with the label number 1, i = 7
    // gives 36236 with number 8. The counter is a UINT because the braces reject a narrowing
    // conversion from int. The digit is added after the CP932 conversion, which is harmless since
    // digits are the same byte in both encodings.
    for (UINT i = 0; i < 8; ++i)
        bookmarks.push_back({36229 + i, J("ブックマーク ") + std::to_string(i + 1), {}});
    bookmarks.push_back(kSeparator);
    bookmarks.push_back(popup("分類(&C)", {cmd(36250, "デフォルト")}));
    bookmarks.push_back(cmd(36241, "分類の編集(&E)"));
    // Both directions return the same ten menus in the same order, so a menu's position does not
    // depend on the document type.
    return {fileMenu(true),
            popup("編集(&E)", edit),
            viewMenu(),
            popup("翻訳(&T)", translate),
            popup("辞書(&D)", {cmd(36034, "参照(&R)\tCtrl+D"), cmd(36035, "登録(&E)..."), cmd(36091, "一括登録(&A)..."),
                               cmd(36092, "英⇔日変換(&C)..."), cmd(36093, "辞書ソース出力(&S)..."), kSeparator,
                               cmd(36159, "専門語辞書自動選択(&U)..."), cmd(36168, "ユーザー辞書ブラウザ(&B)...")}),
            popup("翻訳メモリ(&M)",
                  {cmd(36033, "カレント文の選択(&S)\tCtrl+G"), cmd(36090, "対訳文を確定(&Y)\tCtrl+W"),
                   cmd(36130, "カレント文を登録(&C)\tCtrl+R"), cmd(36172, "一括登録(&A)..."), kSeparator,
                   cmd(36086, "対訳文を登録(&T)..."), cmd(36087, "削除(&D)"), kSeparator,
                   cmd(36016, "完全一致文検索(&P)"), cmd(36018, "類似文検索(&F)\tCtrl+Shift+L"),
                   cmd(36020, "キーワード検索(&K)\tCtrl+L"), cmd(36115, "検索中止(&X)\tCtrl+Q"), kSeparator,
                   cmd(36047, "タグ指定(&T)\tCtrl+I"), cmd(36048, "タグ解除(&U)"), kSeparator,
                   cmd(36088, "インポート(&I)..."), cmd(36089, "エクスポート(&E)..."), kSeparator,
                   cmd(36117, "設定(&O)\tCtrl+Shift+M")}),
            popup("ブックマーク(&B)", bookmarks),
            popup("ツール(&T)",
                  {cmd(36052, "未知語検索(&K)...\tCtrl+U"), cmd(36097, "未知語リスト出力(&U)..."),
                   cmd(36098, "頻度リスト出力(&F)..."), cmd(36095, "英文チェック(&S)"), cmd(36096, "構文解析(&A)..."),
                   cmd(36227, "用語抽出(&Y)..."), cmd(36211, "Web検索(&S)"), kSeparator,
                   cmd(36201, "すべての共有ファイルを再読込する(&D)"), cmd(36202, "共有ファイルの確認(&V)..."), cmd(36223, "管理者キーの確認(&K)..."), kSeparator,
                   cmd(36037, "スクリプト(&R)..."), cmd(36137, "キーボードのカスタマイズ(&K)..."),
                   cmd(ID_OPTIONS, "環境設定(&O)...\tCtrl+M")}),
            windowMenu(),
            helpMenu()};
}
// Accelerator entries: a key with its modifiers (FCONTROL, FSHIFT) for a command.
ACCEL key(BYTE modifiers, WORD vk, WORD id)
{
    // FVIRTKEY makes vk a virtual-key code, not a character. For letters that code equals the
    // capital's ASCII value, so callers must write 'N' and not 'n': a small 'p' is 0x70, which is
    // F1. The cast is needed because the | yields an int, which the braces would not narrow to a
    // BYTE.
    return ACCEL{static_cast<BYTE>(FVIRTKEY | FNOINVERT | modifiers), vk, id};
}

// Windows virtual-key codes of keys that have no letter to write them with. They are not character
// codes: 0x2E is Delete here, though it is the full stop in ASCII.
const WORD kF1 = 0x70, kF3 = 0x72, kEsc = 0x1B, kEnter = 0x0D, kBack = 0x08, kDelete = 0x2E;

std::vector<ACCEL> mainAccelerators()
{
    // Only commands that work without a document are bound. The same three entries are repeated in
    // the document table, so a change to one of them belongs in both.
    return {key(FCONTROL, 'N', ID_FILE_NEW), key(FCONTROL, 'O', ID_FILE_OPEN), key(FCONTROL, 'M', ID_OPTIONS)};
}

// The keys of a pair-document window, the same in both directions.
std::vector<ACCEL> documentAccelerators()
{
    // Each combination of key and modifiers occurs once; Ctrl+L and Ctrl+Shift+L, for example, are
    // different entries with different commands. Ctrl is already used with all 26 letters, so a
    // new command needs another modifier or a key that is not a letter.
    return {key(FCONTROL, 'N', ID_FILE_NEW),      key(FCONTROL, 'O', ID_FILE_OPEN),  key(FCONTROL, 'S', 57603),
            key(FCONTROL, 'P', 57607),            key(FCONTROL, 'Z', 57643),         key(FCONTROL, 'X', 57635),
            key(FCONTROL, 'C', 57634),            key(FCONTROL, 'V', 57637),         key(FCONTROL | FSHIFT, 'V', 36166),
            key(FCONTROL, 'A', 57642),            key(FCONTROL, 'F', 36004),         key(0, kF3, 36005),
            key(FSHIFT, kF3, 36006),              key(FCONTROL, 'H', 36007),         key(FCONTROL, 'J', 36129),
            key(FSHIFT, kEnter, 36114),           key(FSHIFT, kBack, 36197),         key(FSHIFT, kDelete, 36198),
            key(FCONTROL, 'B', 36002),            key(FCONTROL, 'Y', 36003),         key(FCONTROL, 'T', 36021),
            key(0, kEsc, 36022),                  key(FCONTROL, 'K', 36061),         key(FCONTROL, 'E', 36062),
            key(FCONTROL, 'D', 36034),            key(FCONTROL, 'G', 36033),         key(FCONTROL, 'W', 36090),
            key(FCONTROL, 'R', 36130),            key(FCONTROL | FSHIFT, 'L', 36018), key(FCONTROL, 'L', 36020),
            key(FCONTROL, 'Q', 36115),            key(FCONTROL, 'I', 36047),         key(FCONTROL | FSHIFT, 'M', 36117),
            key(FCONTROL, 'U', 36052),            key(FCONTROL, 'M', ID_OPTIONS),    key(0, kF1, ID_HELP_FINDER)};
}
}  // namespace

// The registrations do not build on one another: no menu builder reads a string registered here.
void RegisterVeltoResources()
{
    str(IDS_AUTOMATION_VERSION, "1.02");
    // Engine-server lists: the count, then direction, ProgID and program path.
    str(IDS_ENGINE_SINGLE, "4");
    // Each entry holds three fields separated by line feeds, with direction 0 for EJ and 1 for JE.
    // The four entries take the ids 601 to 604 and IDS_ENGINE_MULTI is 605, so this list cannot
    // grow without moving the next one. The count registered at the head must match the number of
    // entries.
    str(IDS_ENGINE_SINGLE + 1, "0\nTrnSrvEJ.DocumentA.qln2\nej\\bin\\qlnej2A.srv");
    str(IDS_ENGINE_SINGLE + 2, "0\nTrnSrvEJ.DocumentB.qln2\nej\\bin\\qlnej2B.srv");
    str(IDS_ENGINE_SINGLE + 3, "1\nTrnSrvJE.DocumentA.qln2\nje\\bin\\qlnje2A.srv");
    str(IDS_ENGINE_SINGLE + 4, "1\nTrnSrvJE.DocumentB.qln2\nje\\bin\\qlnje2B.srv");
    str(IDS_ENGINE_MULTI, "2");
    str(IDS_ENGINE_MULTI + 1, "0\nTrnSrvEJ.DocumentM.qln2\nej\\bin\\qlnej2M.exe");
    str(IDS_ENGINE_MULTI + 2, "1\nTrnSrvJE.DocumentM.qln2\nje\\bin\\qlnje2M.exe");
    str(IDR_MAINFRAME, "dizudi");
    // Seven fields separated by line feeds, in the order of a document template's string: window
    // title, document name, new name, filter name, filter extension, file type id, file type name.
    // The sixth is read back by CveltoTemplateServer::UpdateRegistry and has to equal the ProgID
    // in that class's table.
    str(IDR_VELTOTYPE_EJ, "\n無題-EJ\nEJ\n翻訳 ファイル (*.eph)\n.EDH\nQuillon.DocEJ.2\nEJ 翻訳ファイル");
    str(IDR_VELTOTYPE_JE, "\n無題-JE\nJE\n翻訳 ファイル (*.jdh)\n.JDH\nQuillon.DocJE.2\nJE 翻訳ファイル");
    // The browser type has no filter name or extension. Their line feeds stay so that the type id
    // is still the sixth field.
    str(IDR_VELTOTYPE_HTML, "\n無題\nQLN\n\n\nQuillon.App.2\nQuillon");
    str(IDS_INSTANCE_NAME, "QuillonV2");
    str(AFX_IDS_UNTITLED, "無題");
    str(AFX_IDP_ASK_TO_SAVE, "%1 への変更を保存しますか?");
    str(ID_INDICATOR_CAPS, "CAP");
    str(ID_INDICATOR_NUM, "NUM");
    str(ID_INDICATOR_SCRL, "SCRL");

    str(MAIN_INDICATOR_ENGINE, "１２３４５６７８９０１２３４５６７８９０");
    str(MAIN_INDICATOR_KIND, "EJ");
    str(MAIN_INDICATOR_CARET, "原文xxxxxx:xxxxx");
    str(MAIN_INDICATOR_IME, "日本語");
    str(MAIN_INDICATOR_TM, "TM...");

    // The main frame gets the short File menu and only those tool commands that need no document;
    // their ids are the ones used in the document windows.
    platform::setMenuResource(IDR_MAINFRAME, {fileMenu(false), viewMenu(),
                                              popup("ツール(&T)", {cmd(36037, "スクリプト(&R)..."),
                                                                   cmd(36137, "キーボードのカスタマイズ(&K)..."),
                                                                   cmd(ID_OPTIONS, "環境設定(&O)...\tCtrl+M")}),
                                              windowMenu(), helpMenu()});
    platform::setAcceleratorResource(IDR_MAINFRAME, mainAccelerators());
    // EJ and JE windows share one set of keys but have different menus, so a key must only be
    // bound to a command that makes sense in both directions.
    platform::setAcceleratorResource(IDR_VELTOTYPE_EJ, documentAccelerators());
    platform::setAcceleratorResource(IDR_VELTOTYPE_JE, documentAccelerators());
    // The argument is the direction, with the same meaning as in the engine-server entries: 0 for
    // EJ, 1 for JE.
    platform::setMenuResource(IDR_VELTOTYPE_EJ, documentMenus(0));
    platform::setMenuResource(IDR_VELTOTYPE_JE, documentMenus(1));
    // The browser window takes the full File menu. Its navigation commands 36205 to 36208 come
    // again in the default context menu.
    platform::setMenuResource(
        IDR_VELTOTYPE_HTML,
        {fileMenu(true), viewMenu(),
         popup("Web(&W)", {cmd(36207, "戻る(&B)"), cmd(36208, "進む(&F)"), cmd(36205, "更新(&R)"), cmd(36206, "中止(&S)"),
                           kSeparator, textSizeMenu(), kSeparator, cmd(38019, "Web翻訳(&T)"),
                           cmd(38020, "辞書引き(&D)"), cmd(38021, "辞書登録(&E)"), kSeparator,
                           cmd(36221, "検索エンジンの選択(&E)"), cmd(36211, "Web検索(&S)")}),
         // The visited pages are put in below the URL item each time the menu opens.
         popup("履歴(&H)", {cmd(36219, "URLを開く(&U)..."), kSeparator}),
         windowMenu(), helpMenu()});
    // The pop-ups are told apart by position, counted from 0: page background, input control,
    // selected text, link, text sizes. A new one belongs at the end, since an insertion would
    // shift those behind it. Commands also found in the window menus keep their ids here, such as
    // 57634 for copying.
    platform::setMenuResource(
        IDR_HTML_CONTEXT,
        {popup("デフォルト", {cmd(36207, "戻る(&B)"), cmd(36208, "進む(&F)"), kSeparator, cmd(36205, "最新の情報に更新(&R)"),
                              cmd(36206, "中止(&S)"), kSeparator, cmd(57642, "すべて選択(&A)"), kSeparator,
                              cmd(57607, "印刷(&P)..."), cmd(57609, "印刷プレビュー(&V)"), kSeparator,
                              cmd(36001, "プロパティ(&R)")}),
         popup("コントロール", {cmd(57635, "切り取り(&T)"), cmd(57634, "コピー(&C)"), cmd(57637, "貼り付け(&P)"),
                                kSeparator, cmd(57642, "すべて選択(&A)")}),
         popup("テキスト選択", {cmd(57634, "コピー(&C)"), kSeparator, cmd(36004, "検索(&F)..."),
                                cmd(36211, "Web検索(&S)"), kSeparator, cmd(38019, "Web翻訳(&T)"),
                                cmd(38020, "辞書引き(&D)"), cmd(38021, "辞書登録(&E)...")}),
         popup("アンカー", {cmd(36213, "新しいウィンドウで開く(&N)"), cmd(36212, "URLのコピー(&U)"),
                            cmd(57634, "コピー(&C)"), kSeparator, cmd(36004, "検索(&F)..."), kSeparator,
                            cmd(38020, "辞書引き(&D)"), cmd(38021, "辞書登録(&E)..."), kSeparator,
                            cmd(36001, "プロパティ(&R)")}),
         textSizeMenu()});
    // Each kind's pop-up makes a new window of its kind.
    const auto tabMenu = [](const char* kind, UINT newId) {
        // Only the heading and the creation command vary by sheet kind; closing and moving a tab
        // use the same ids for all three.
        return popup(kind, {cmd(newId, "新規(&N)"), cmd(57602, "閉じる(&C)"), kSeparator, cmd(38023, "左端に移動(&L)"),
                            cmd(38025, "右端に移動(&R)"), kSeparator, cmd(38027, "すべて閉じる(&X)")});
    };
    // The order EJ, JE, browser is fixed by position, as with the context menus. 36203 is also the
    // Web entry under New in the File menu.
    platform::setMenuResource(IDR_WORKBOOK_TAB, {tabMenu("EJ", 36100), tabMenu("JE", 36101), tabMenu("WEB", 36203)});
    platform::setMenuResource(704, {popup("トレイメニュー", {cmd(36162, "中断")})});
}
