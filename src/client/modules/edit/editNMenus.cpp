// The pane's context-menu resources: the edit menus 700 (EJ) and 701 (JE)
// and the option-translation menus 818 (EJ) and 819 (JE).
#include "veltoEdit.h"

#include "platform/codepage.h"
#include "platform/frame.h"

namespace {

using platform::MenuItem;

// Menu texts are UTF-8 literals here and are converted to CP932 as each item is built. An item
// from this helper has an empty child list, which makes it a plain command.
MenuItem cmd(UINT id, const char* utf8) { return MenuItem{id, platform::utf8ToCp932(utf8), {}}; }
// A popup carries id 0, since it opens its children and sends no command. The list is taken by
// value and moved into the item, so a named vector passed in stays usable by the caller.
MenuItem popup(const char* utf8, std::vector<MenuItem> items)
{
    return MenuItem{0, platform::utf8ToCp932(utf8), std::move(items)};
}

// Both directions share one layout. The flag picks the two phrase submenus and one entry near the
// end: part-of-speech change for EJ, thesaurus for JE.
std::vector<MenuItem> editMenu(bool ej)
{
    // A phrase kind and its counterpart in the change list lie 10 apart: 36063 sets a noun phrase
    // and 36073 changes to one. JE offers four of the seven EJ kinds, in its own order.
    std::vector<MenuItem> kinds, changes;
    if (ej) {
        kinds = {cmd(36063, "名詞句"), cmd(36064, "形容詞句"), cmd(36065, "後置形容詞句"), cmd(36066, "副詞句"),
                 cmd(36067, "前置詞句"), cmd(36068, "動詞句"), cmd(36069, "節")};
        changes = {cmd(36071, "翻訳しない(&N)"), cmd(36073, "名詞句"), cmd(36074, "形容詞句"),
                   cmd(36075, "後置形容詞句"), cmd(36076, "副詞句"), cmd(36077, "前置詞句"),
                   cmd(36078, "動詞句"), cmd(36079, "節"), cmd(36072, "自動判定(&A)")};
    } else {
        kinds = {cmd(36063, "名詞句"), cmd(36068, "動詞句"), cmd(36064, "形容詞句"), cmd(36066, "副詞句")};
        changes = {cmd(36071, "翻訳しない(&N)"), cmd(36073, "名詞句"), cmd(36074, "形容詞句"),
                   cmd(36078, "動詞句"), cmd(36076, "副詞句"), cmd(36072, "自動判定(&A)")};
    }
    // The text after \t is just the shortcut's label; the menu does not bind the key.
    return {popup("編集",
                  {cmd(57643, "元に戻す(&U)\tCtrl+Z"), cmd(57635, "切り取り(&T)\tCtrl+X"),
                   cmd(57634, "コピー(&C)\tCtrl+C"), cmd(57637, "貼り付け(&P)\tCtrl+V"),
                   popup("ブックマーク(&K)",
                         {cmd(36181, "ブックマークをつける(&A)"), cmd(36182, "ブックマークをはずす(&R)"),
                          cmd(36183, "次のブックマークへ(&N)"), cmd(36184, "前のブックマークへ(&B)")}),
                   cmd(36061, "フレーズ指定(&A)\tCtrl+K"), cmd(36062, "翻訳しない(&N)\tCtrl+E"),
                   popup("フレーズ種別(&F)", kinds), popup("フレーズ変更(&M)", changes),
                   cmd(36080, "フレーズ解除(&R)"), cmd(36002, "訳語対応(&B)\tCtrl+B"),
                   cmd(36003, "訳語変更(&Y)\tCtrl+Y"),
                   ej ? cmd(36107, "品詞変更(&H)") : cmd(36049, "シソーラス(&S)..."), cmd(36034, "辞書参照(&D)"),
                   cmd(36035, "辞書登録(&E)..."), cmd(36211, "Web検索(&X)"), cmd(36180, "定義語登録(&W)")})};
}

}  // namespace

void EditNRegisterMenus()
{
    // The first menu stands for all four, so a repeated call leaves the registered resources
    // alone.
    if (platform::findMenuResource(EDITN_MENU_EDIT_EJ))
        return;
    platform::setMenuResource(EDITN_MENU_EDIT_EJ, editMenu(true));
    platform::setMenuResource(EDITN_MENU_EDIT_JE, editMenu(false));
    platform::setMenuResource(EDITN_MENU_OPTION_EJ,
                              {popup("オプション翻訳(&O)", {cmd(36057, "タイトル翻訳"), cmd(36058, "箇条書き翻訳"),
                                                            cmd(36167, "クレーム翻訳"), cmd(36059, "通常翻訳")})});
    // Command 36059 is the normal-translation entry in both option menus.
    platform::setMenuResource(
        EDITN_MENU_OPTION_JE,
        {popup("オプション翻訳(&O)",
               {popup("主語を補う", {cmd(36140, "[S]"), cmd(36141, "I"), cmd(36142, "you"), cmd(36143, "it"),
                                     cmd(36144, "he"), cmd(36145, "she"), cmd(36146, "we"), cmd(36147, "they")}),
                cmd(36148, "受け身にする"),
                popup("主語を省略する", {cmd(36149, "Be …/Take …"), cmd(36150, "Am …/Take …"),
                                         cmd(36151, "Are …/Take …"), cmd(36152, "Is …/Takes …")}),
                cmd(36059, "通常翻訳")})});
}
