// The main window of the workbench: its bars and panes, status panes, script
// processes, broadcasts, translation-memory notices, close and destruction.
#include "veltoMainFrm.h"

#include "client/modules/cmd/cmdEdit.h"
#include "client/modules/cmd/cmdEditBookmark.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "veltoApp.h"
#include "veltoChildFrm.h"
#include "veltoResources.h"
#include "veltoView.h"

#include "client/modules/cmd/cmdTrs.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/util/utilRegMessages.h"
#include "engineAccess.h"
#include "optAccelDataMgr.h"
#include "optAccelDlg.h"
#include "trmAccessManage.h"
#include "trmSharedFiles.h"
#include "platform/literal.h"
#include "platform/dialog.h"
#include "platform/waitmessages.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/codepage.h"
#include "platform/stdids.h"
#include "toolScript.h"
#include "defwordMgr.h"
#include "toolScriptSelectDlg.h"
#include "toolScriptEdit.h"
#include "dataNBase.h"
#include "dataNMapping.h"
#include "veltoEdit.h"
#include <QUuid>

#include <QCoreApplication>
#include <QCursor>
#include <QMainWindow>
#include <QThread>
#include <chrono>
#include <cstring>
#include <deque>

// Runs the main window: it builds tool bars and dock panes, routes commands, and shows the active
// document window's state in the status bar. Commands try the frame's own switches and script
// commands first, then the base class, then the translation-memory commands. Private messages are
// sorted in the window procedure and go to handlers for script ends, memory searches, tray clicks
// and broadcasts. A waiter thread watches the running script and posts its end, while a script
// started beside it is waited for in place. A timer keeps status panes and tool bars current.
BEGIN_MESSAGE_MAP(CveltoMainFrame, CexpWorkbook)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_COMMAND(ID_OPT_ACCEL_KEYS, &CveltoMainFrame::OnAccelKeys)
END_MESSAGE_MAP()

namespace {

// The position in this array is the index UpdateStatusPanes and SetStatusText write to: 0 message
// text, 1 engine, 2 kind, 3 caret, 4 input method, 5 translation memory. Moving an entry means
// changing those numbers too.
const UINT kIndicators[] = {ID_SEPARATOR,          MAIN_INDICATOR_ENGINE, MAIN_INDICATOR_KIND, MAIN_INDICATOR_CARET,
                            MAIN_INDICATOR_IME,    MAIN_INDICATOR_TM,     ID_INDICATOR_CAPS,   ID_INDICATOR_NUM,
                            ID_INDICATOR_SCRL};
constexpr int kIndicatorCount = sizeof kIndicators / sizeof kIndicators[0];
constexpr const char* kWorkspace = "WORKSPACE";
constexpr UINT kStyleCombo = 6434, kKeywordCombo = 6564;

// Gives null when there is no application object yet or it is of another type, which is why the
// callers test the result before using it.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

// The message library's status texts go to the status bar of the frame that
// owns the window they were shown for: the main window's, or a document
// window's own one; a text shown for no window (a pane's own message
// object) goes to the main window's. A text from a worker thread is only
// recorded.
void showStatusText(HWND wnd, const char* text)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    CWnd* start = wnd ? CWnd::FromHandle(wnd) : nullptr;
    if (!start && AfxGetApp())
        start = AfxGetApp()->m_pMainWnd;
    for (CWnd* w = start; w; w = w->GetParent()) {
        if (auto* child = dynamic_cast<CveltoChildFrame*>(w)) {
            child->SetStatusText(text);
            return;
        }
        if (auto* main = dynamic_cast<CveltoMainFrame*>(w)) {
            main->SetStatusText(text);
            return;
        }
    }
}

using Button = CCommandToolBar::Button;

// The five tool bars with their buttons; icons from the desktop theme where
// one means the command, else the glyph drawn.
struct BarDef {
    UINT id;
    const char* caption;
    DWORD side;
    BOOL breakBefore;
    std::vector<Button> buttons;
};

// The order of this list matters twice: CreateBars fills m_wndToolBars in it, and the
// customisation sheet finds the edited bar by its place in it. A button with id 0 is a separator.
// The captions and tips pass through J() before they are shown.
std::vector<BarDef> barDefs()
{
    return {
        {MAIN_BAR_STANDARD, "標準", CBRS_ALIGN_TOP, FALSE,
         {{36100, "document-new", "EJ", "新規 EJ"}, {36101, nullptr, "JE", "新規 JE"},
          {36203, "internet-web-browser", "W", "新規 Web"}, {57601, "document-open", "開", "開く"},
          {57603, "document-save", "保", "上書き保存"}, {0, nullptr, nullptr, nullptr},
          {57635, "edit-cut", "切", "切り取り"}, {57634, "edit-copy", "写", "コピー"},
          {57637, "edit-paste", "貼", "貼り付け"}, {0, nullptr, nullptr, nullptr},
          {57607, "document-print", "印", "印刷"}, {57666, "help-contents", "?", "ヘルプ"}}},
        {MAIN_BAR_TRANSLATE, "翻訳", CBRS_ALIGN_TOP, FALSE,
         {{36055, "media-playback-start", "訳", "カレント文以降を翻訳"}, {36189, nullptr, "振", "訳振り"},
          {36022, "process-stop", "止", "翻訳中止"}, {MAIN_CMD_STYLE_COMBO, nullptr, "様", "スタイルの選択"},
          {36170, "preferences-system", "設", "翻訳設定"},
          {36171, nullptr, "ス", "スタイル"}, {36061, nullptr, "句", "フレーズ指定"},
          {36080, nullptr, "解", "フレーズ解除"}, {36225, nullptr, "用", "用語表示"},
          {0, nullptr, nullptr, nullptr}, {36035, "list-add", "登", "辞書登録"},
          {36168, "accessories-dictionary", "辞", "ユーザー辞書ブラウザ"}, {36095, "tools-check-spelling", "AB", "英文チェック"},
          {0, nullptr, nullptr, nullptr}, {36033, nullptr, "選", "カレント文の選択"},
          {36130, nullptr, "録", "カレント文を登録"}, {0, nullptr, nullptr, nullptr},
          {36039, "preferences-desktop", "環", "環境設定"}}},
        {MAIN_BAR_PANES, "ペインスイッチ", CBRS_ALIGN_TOP, FALSE,
         {{36192, nullptr, "辞", "辞書ペイン"}, {36193, nullptr, "訳", "訳語ペイン"},
          {36194, nullptr, "TM", "翻訳メモリペイン"}, {36195, "bookmark-new", "栞", "ブックマークペイン"},
          {36196, nullptr, "振", "訳振りペイン"}}},
        {MAIN_BAR_WEB, "Web", CBRS_ALIGN_TOP, TRUE,
         {{36207, "go-previous", "<", "戻る"}, {36208, "go-next", ">", "進む"},
          {36205, "view-refresh", "R", "更新"}, {36206, "process-stop", "X", "中止"},
          {MAIN_CMD_TEXT_SIZE, "preferences-desktop-font", "字", "文字のサイズ"},
          {MAIN_CMD_WEB_HISTORY, "document-open-recent", "履", "履歴"}, {0, nullptr, nullptr, nullptr},
          {38019, nullptr, "訳", "Web翻訳"}, {38020, nullptr, "引", "辞書引き"},
          {38021, nullptr, "登", "辞書登録"}, {0, nullptr, nullptr, nullptr},
          {36221, "system-search", "E", "検索エンジンの選択"}, {MAIN_CMD_KEYWORD_COMBO, nullptr, "語", "検索キーワード"},
          {36211, "edit-find", "検", "Web検索"}}},
        {MAIN_BAR_TM, "翻訳メモリ", CBRS_ALIGN_BOTTOM, FALSE,
         {{36090, nullptr, "確", "対訳文を確定"}, {0, nullptr, nullptr, nullptr},
          {36020, "edit-find", "K", "キーワード検索"}, {36018, nullptr, "類", "類似文検索"},
          {36115, "process-stop", "止", "検索中止"}, {0, nullptr, nullptr, nullptr},
          {36086, "list-add", "+", "対訳文を登録"}, {36087, "list-remove", "-", "削除"},
          {0, nullptr, nullptr, nullptr}, {36047, nullptr, "T", "タグ指定"}, {36048, nullptr, "U", "タグ解除"},
          {0, nullptr, nullptr, nullptr}, {36117, "preferences-other", "設", "設定"}}},
    };
}

// The customisation's "その他" group: commands of the menus that no bar shows at first.
std::vector<Button> otherButtons()
{
    return {{36004, "edit-find", "検", "検索"},
            {36052, nullptr, "未", "未知語検索"},
            {57609, "document-print-preview", "プ", "印刷プレビュー"},
            {0, nullptr, nullptr, nullptr},
            {36057, nullptr, "題", "タイトル翻訳"},
            {36058, nullptr, "箇", "箇条書き翻訳"},
            {36167, nullptr, "ク", "クレーム翻訳"},
            {36140, nullptr, "S", "[S]"},
            {36148, nullptr, "受", "受け身にする"},
            {36149, nullptr, "Be", "Be …/Take …"},
            {36059, nullptr, "通", "通常翻訳"},
            {36139, nullptr, "フ", "ファイル翻訳"},
            {0, nullptr, nullptr, nullptr},
            {36041, nullptr, "別", "別解釈"},
            {36049, nullptr, "類", "シソーラス"},
            {36062, nullptr, "非", "翻訳しない"},
            {0, nullptr, nullptr, nullptr},
            {36034, "accessories-dictionary", "参", "辞書参照"},
            {0, nullptr, nullptr, nullptr},
            {36096, nullptr, "構", "構文解析"}};
}

// A menu item's text without its mnemonic mark and its key text: "開く(&O)...\tCtrl+O" gives "開く...".
std::string plainMenuText(const std::string& text)
{
    std::string plain = text.substr(0, text.find('\t'));
    // The bracketed form is looked for first. With the plain ampersand first, "Print(&P)..." would
    // lose just the ampersand and show "Print(P)...".
    for (const char* mark : {"(&", "&"}) {
        const size_t at = plain.find(mark);
        if (at == std::string::npos)
            continue;
        const size_t end = mark[1] ? plain.find(')', at) : at;
        // In "Print(&P)..." the bracket opens at 5 and closes at 8, so 8 - 5 + 1 = 4 characters go
        // and "Print..." stays. In "Save &As" the plain mark at 5 is erased alone, giving "Save
        // As".
        plain.erase(at, mark[1] ? end - at + 1 : 1);
        break;
    }
    return plain;
}

// The buttons the customisation offers, grouped: those of the five bars, the
// "その他" group and the commands of the menus. Texts in CP932.
struct ButtonCatalog {
    struct Group {
        std::string caption;
        std::vector<UINT> ids;
    };
    std::vector<Group> groups;
    std::vector<Button> buttons;  // each id once
    // Owns the texts that the buttons point to. A deque leaves its elements in place when one is
    // added at the end; a vector would move them and break the c_str() pointers of short strings.
    // Moving the catalogue keeps the pointers good too, but a copy would still point into the
    // texts of its source.
    std::deque<std::string> texts;

    // The result points into the buttons vector, so a later add() can make it invalid.
    const Button* find(UINT id) const
    {
        for (const Button& b : buttons)
            if (b.id == id)
                return &b;
        return nullptr;
    }
    // The group takes the id in each case, including separators (0) and ids another group has as
    // well. The button itself is stored once, so the first definition wins: a command found on a
    // bar keeps that bar's icon, glyph and tip when it turns up again among the menus.
    void add(Group& group, const Button& b, const std::string& tip)
    {
        group.ids.push_back(b.id);
        if (b.id && !find(b.id))
            buttons.push_back({b.id, b.themeIcon, b.glyph, texts.emplace_back(tip).c_str()});
    }
};

// Goes depth first, so commands come out in the order a reader meets them in the menus. An item
// with a submenu adds its children and not itself. Separators have no id and drop out, and so does
// the entry that stands for the recent files. The collected pointers refer to the items passed in,
// which must outlive them.
void collectMenuCommands(const std::vector<platform::MenuItem>& items, std::vector<const platform::MenuItem*>& out)
{
    for (const platform::MenuItem& item : items) {
        if (!item.items.empty())
            collectMenuCommands(item.items, out);
        else if (item.id && item.id != ID_FILE_MRU_FILE1)
            out.push_back(&item);
    }
}

ButtonCatalog buttonCatalog()
{
    ButtonCatalog catalog;
    for (const BarDef& def : barDefs()) {
        // The reference to the new group is good until the next emplace_back on groups, which may
        // move the elements. Each group is therefore filled completely before the next one is
        // added.
        ButtonCatalog::Group& group = catalog.groups.emplace_back(ButtonCatalog::Group{J(def.caption), {}});
        for (const Button& b : def.buttons)
            catalog.add(group, b, b.tip ? J(b.tip) : "");
    }
    ButtonCatalog::Group& other = catalog.groups.emplace_back(ButtonCatalog::Group{J("その他"), {}});
    for (const Button& b : otherButtons())
        catalog.add(other, b, b.tip ? J(b.tip) : "");
    // The menu commands, each once, in the order of the menus; a drawn glyph of the text's first character.
    ButtonCatalog::Group& menus = catalog.groups.emplace_back(ButtonCatalog::Group{J("メニュー"), {}});
    std::vector<const platform::MenuItem*> commands;
    for (UINT menu : {IDR_MAINFRAME, IDR_VELTOTYPE_EJ, IDR_VELTOTYPE_JE, IDR_VELTOTYPE_HTML})
        if (const auto* items = platform::findMenuResource(menu))
            collectMenuCommands(*items, commands);
    for (const platform::MenuItem* item : commands) {
        // A command can occur in several of the four menus, for example in both pair menus; the
        // first occurrence decides its place in the group.
        if (std::find(menus.ids.begin(), menus.ids.end(), item->id) != menus.ids.end())
            continue;
        const std::string tip = plainMenuText(item->text);
        // The text is decoded before it is cut, since one character may take two bytes in CP932
        // and half of it would be unreadable. The glyph goes on as UTF-8, and the texts list keeps
        // it alive because the button holds a bare pointer.
        const char* glyph = catalog.texts.emplace_back(platform::fromCp932(tip).left(1).toUtf8().toStdString()).c_str();
        catalog.add(menus, Button{item->id, nullptr, glyph, nullptr}, tip);
    }
    return catalog;
}

// The pane or bar a switch command shows and hides; 0 for other commands.
UINT switchedBar(UINT nID)
{
    // Several commands can switch the same window, as 36036 and 36192 both do for the dictionary
    // pane. Both the running of a command and its check mark go through this table, so a new
    // switch command needs just an entry here.
    static const std::pair<UINT, UINT> kSwitches[] = {
        {36036, MAIN_PANE_TDIC},     {36192, MAIN_PANE_TDIC},     {36045, MAIN_PANE_EQUIV}, {36193, MAIN_PANE_EQUIV},
        {36046, MAIN_PANE_TRM},      {36194, MAIN_PANE_TRM},      {36185, MAIN_PANE_BOOKMARK},
        {36195, MAIN_PANE_BOOKMARK}, {36186, MAIN_PANE_ASSIGN},   {36196, MAIN_PANE_ASSIGN},
        {36054, MAIN_BAR_TRANSLATE}, {36136, MAIN_BAR_TM},
        {36191, MAIN_BAR_PANES},     {36161, MAIN_BAR_WEB}};
    for (auto [cmd, bar] : kSwitches)
        if (nID == cmd)
            return bar;
    return 0;
}

// The translation-memory commands the frame runs, each with the code the
// library answers its state by (0: the frame's own rule).
struct TrmCommand {
    UINT id;
    int code;
};
constexpr TrmCommand kTrmCommands[] = {
    {MAIN_CMD_TM_ADD, 3002},          {MAIN_CMD_TM_DELETE, 3003},         {MAIN_CMD_TM_SEARCH_EXACT, 3048},
    {MAIN_CMD_TM_SEARCH_FUZZY, 3008}, {MAIN_CMD_TM_SEARCH_KEYWORD, 3043}, {MAIN_CMD_TM_PATTERN_TAG, 3041},
    {MAIN_CMD_TM_PATTERN_DETAG, 3042}, {MAIN_CMD_TM_IMPORT, 0},           {MAIN_CMD_TM_EXPORT, 0},
    {MAIN_CMD_TM_PREFERENCES, 0},     {MAIN_CMD_TM_STOP, 0},
};

const TrmCommand* findTrmCommand(UINT id)
{
    for (const TrmCommand& c : kTrmCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The pair view and pane of the active document window, when there is one.
CveltoView* activePairView(CMDIFrameWnd* frame)
{
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    auto* view = child ? dynamic_cast<CveltoView*>(child->GetActiveView()) : nullptr;
    // A view counts only when it has its pane, so callers that got a view may use GetEdit()
    // without testing it again, as UpdateStatusPanes does.
    return view && view->GetEdit() ? view : nullptr;
}

}  // namespace

// The managers receive pointers to pane members whose windows do not exist yet; CreatePanes makes
// those later.
CveltoMainFrame::CveltoMainFrame()
    : m_pBookmarkMgr(std::make_unique<CbookmarkMgr>(&m_wndBookmarkBar)),
      m_pAssignTranMgr(std::make_unique<CassignTranMgr>(this, &m_wndAssignBar))
{
}

CveltoMainFrame::~CveltoMainFrame()
{
    // A std::thread that is destroyed while still joinable ends the program. The join also keeps
    // this object alive for the waiter, which writes to its members, and so it blocks until the
    // script's process has ended.
    if (m_waitThread.joinable())
        m_waitThread.join();
}

// Panes and tool bars share one range of lookups, with panes tried first. The result is null while
// the window concerned has not been created.
CWnd* CveltoMainFrame::switchedWindow(UINT id)
{
    if (CWnd* pane = GetPane(id))
        return pane;
    return GetToolBar(id);
}

// Members without a window are passed over, so a call before CreateBars gives null instead of a
// bar that cannot be used yet.
CexpToolBar* CveltoMainFrame::GetToolBar(UINT id)
{
    for (CexpToolBar& bar : m_wndToolBars)
        if (bar.GetSafeHwnd() && static_cast<UINT>(bar.GetDlgCtrlID()) == id)
            return &bar;
    return nullptr;
}

// The cast to CDockPane lets panes of different classes stand in one list. A pane that was not
// created, or whose creation failed, is reported as null.
CDockPane* CveltoMainFrame::GetPane(UINT id)
{
    for (CDockPane* pane : {static_cast<CDockPane*>(&m_wndTdicBar), static_cast<CDockPane*>(&m_wndEquivBar),
                            static_cast<CDockPane*>(&m_wndTrmBar), static_cast<CDockPane*>(&m_wndBookmarkBar),
                            static_cast<CDockPane*>(&m_wndAssignBar)})
        if (pane->GetSafeHwnd() && static_cast<UINT>(pane->GetDlgCtrlID()) == id)
            return pane;
    return nullptr;
}

BOOL CveltoMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd)
{
    if (!CexpWorkbook::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd))
        return FALSE;
    // With user-defined keys the frame's own table is dropped and PreTranslateMessage serves the
    // user's keys. Left in place, the built-in keys would go on working beside them.
    if (CveltoApp* app = veltoApp(); app && app->HasUserAccelerators())
        m_hAccelTable = nullptr;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, kIndicatorCount))
        return FALSE;
    // Made before CreateBars, because CreatePanes hands this object to the translation memory for
    // its messages.
    m_pMsgApi = std::make_unique<CmsgApi>(m_hWnd, platform::appTitle().c_str(), platform::appTitle().c_str());
    CmsgApi::SetStatusHook(&showStatusText);
    CreateBars();
    m_trayIcon.SetTip(platform::appTitle().c_str());
    m_trayIcon.SetNotify(m_hWnd, MAIN_TRAY_NOTIFY, MAIN_TRAY_ICON_ID);
    // A first start (no window placement saved yet) opens without the bookmark and assignment panes.
    if (CveltoApp* app = veltoApp(); app && app->m_pAppParam && !app->m_pAppParam->HasFramePlacement()) {
        m_wndBookmarkBar.ShowPane(FALSE);
        m_wndAssignBar.ShowPane(FALSE);
    }
    LoadBarState(this, kWorkspace);
    // The keyword box starts with the saved history, the newest first.
    if (CveltoApp* app = veltoApp(); app && app->m_pAppParam) {
        const std::vector<CString>& history = app->m_pAppParam->m_webSearch.m_keyword;
        // Walking from the back while inserting at the front keeps the stored order: a, b, c stays
        // a, b, c. Of equal entries the one stored last survives, so a, b, a becomes b, a.
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            if (std::find(m_keywords.begin(), m_keywords.end(), *it) == m_keywords.end())
                m_keywords.insert(m_keywords.begin(), *it);
        if (m_wndKeywordCombo.GetSafeHwnd())
            for (const CString& k : m_keywords)
                m_wndKeywordCombo.AddString(k);
        SelectWebKeyword();
    }
    SetTimer(MAIN_TIMER_UPDATE, 250);
    // Joined last, when the message object, bars and panes a broadcast may lead to exist.
    // OnDestroy leaves again.
    m_broadcasts.join();
    return TRUE;
}

void CveltoMainFrame::CreateBars()
{
    int i = 0;
    for (const BarDef& def : barDefs()) {
        std::vector<Button> buttons = def.buttons;
        std::vector<std::string> tips;
        // The reservation is required, not just faster: the buttons keep c_str() pointers into
        // these strings, and a growing vector would move short strings together with their
        // characters. The pointers have to hold until Create has run.
        tips.reserve(buttons.size());
        for (Button& b : buttons)
            if (b.tip)
                b.tip = tips.emplace_back(J(b.tip)).c_str();
        // The third arrangement puts the translation memory on the right, its bar too.
        const CveltoApp* app = veltoApp();
        const bool right = def.id == MAIN_BAR_TM && app && app->m_pAppParam && app->m_pAppParam->m_nArrangePattern == 2;
        m_wndToolBars[i++].Create(this, def.id, J(def.caption).c_str(), buttons, right ? CBRS_ALIGN_RIGHT : def.side,
                                  def.breakBefore);
    }
    // Every bar may be given any button of the groups the customisation offers.
    const ButtonCatalog catalog = buttonCatalog();
    for (CexpToolBar& bar : m_wndToolBars)
        bar.AddKnownButtons(catalog.buttons);
    // The style list of the translate bar and the keyword box of the web bar.
    const RECT combo{0, 0, 200, 24};
    // The box is a child of the frame with its own id, so its selection change arrives in
    // OnCmdMsg, while the tool bar merely shows the widget in the place of a button. CBS_SORT
    // orders the items by text, so an index in the box says nothing about a style's place in the
    // style list; the code therefore goes by text.
    if (m_wndStyleCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, combo, this, kStyleCombo))
        if (CexpToolBar* bar = GetToolBar(MAIN_BAR_TRANSLATE))
            bar->SetButtonWidget(MAIN_CMD_STYLE_COMBO, m_wndStyleCombo.widget());
    if (m_wndKeywordCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, combo, this, kKeywordCombo))
        if (CexpToolBar* bar = GetToolBar(MAIN_BAR_WEB))
            bar->SetButtonWidget(MAIN_CMD_KEYWORD_COMBO, m_wndKeywordCombo.widget());
    if (CexpToolBar* bar = GetToolBar(MAIN_BAR_WEB))
        bar->SetButtonMenu(MAIN_CMD_TEXT_SIZE, IDR_HTML_CONTEXT, MAIN_MENU_TEXT_SIZE);
    // Sharing its row of the bottom dock bar, the translation-memory bar takes at most two spans.
    if (CexpToolBar* bar = GetToolBar(MAIN_BAR_TM)) {
        bar->m_nMaxButtonSpans = 2;
        bar->m_nDockBarId = AFX_IDW_DOCKBAR_BOTTOM;
    }
    CreatePanes();
}

void CveltoMainFrame::CreatePanes()
{
    CveltoApp* app = veltoApp();
    const CdataAppParam* param = app ? app->m_pAppParam : nullptr;
    // Without application parameters the panes fall back to arrangement 0, layout type 0 and sizes
    // of 270 by 230.
    const int pattern = param ? param->m_nArrangePattern : 0;
    const int layout = param ? param->m_nPaneDockingLayoutType : 0;
    const int w = param ? param->m_nArrangeWidthSize : 270, h = param ? param->m_nArrangeHeightSize : 230;
    // One layout derives the dictionary pane's docking fraction from this width: with w = 270 and
    // a window 1112 wide it is 278 / 1112 = 0.25. With no main window the width is 0, and the
    // fraction becomes 1.0 instead of dividing by zero.
    const int width = mainWindow() ? mainWindow()->width() : 0;
    constexpr DWORD L = CBRS_ALIGN_LEFT, R = CBRS_ALIGN_RIGHT, B = CBRS_ALIGN_BOTTOM, T = CBRS_ALIGN_TOP,
                    ANY = CBRS_ALIGN_ANY;
    struct Dock {
        UINT pane;
        DWORD side, allowed;
        int row;
        double fraction;
        int size;
    };
    // Layout type 0 enables the sides one by one, the right before the bottom;
    // otherwise all at once, which takes top, bottom, left, right.
    EnableFrameDocking(this, layout == 0 ? std::vector<DWORD>{T, R, B, L} : std::vector<DWORD>{T, B, L, R});
    // Each arrangement in docking order.
    std::vector<Dock> docks;
    // The vector's order is the order in which DockAt is called below, so moving a line changes
    // which pane finds which others already docked. The members are pane id, side, allowed sides,
    // row, fraction and size.
    if (pattern == 0)
        docks = {{MAIN_PANE_TDIC, R, L | R, 0, 1.0, w},
                 {MAIN_PANE_EQUIV, R, L | R, 0, 1.0, w},
                 {MAIN_PANE_ASSIGN, B, ANY, 1, 1.0, 100},
                 {MAIN_PANE_TRM, B, T | B, 1, 1.0, h},
                 {MAIN_PANE_BOOKMARK, L, ANY, 0, 1.0, 180}};
    else if (pattern == 1 && layout == 0)
        docks = {{MAIN_PANE_EQUIV, R, ANY, 0, 1.0, w},
                 {MAIN_PANE_BOOKMARK, R, ANY, 0, 0.45, w},
                 {MAIN_PANE_TDIC, R, ANY, 0, 0.34, w},
                 {MAIN_PANE_ASSIGN, B, ANY, 0, 1.0, 100},
                 {MAIN_PANE_TRM, B, ANY, 2, 1.0, h}};
    else if (pattern == 1)
        docks = {{MAIN_PANE_BOOKMARK, R, ANY, 0, 1.0, w},
                 {MAIN_PANE_EQUIV, R, ANY, 0, 1.0, w},
                 {MAIN_PANE_ASSIGN, B, ANY, 1, 1.0, 100},
                 {MAIN_PANE_TRM, B, ANY, 3, 1.0, h},
                 {MAIN_PANE_TDIC, B, ANY, 3, width > 0 ? (w + 8.0) / width : 1.0, h}};
    else if (pattern == 2)
        docks = {{MAIN_PANE_TRM, R, ANY, 1, 1.0, w + 50},
                 {MAIN_PANE_ASSIGN, B, ANY, 1, 1.0, 100},
                 {MAIN_PANE_TDIC, B, ANY, 0, 1.0, 180},
                 {MAIN_PANE_EQUIV, B, ANY, 0, 1.0, 180},
                 {MAIN_PANE_BOOKMARK, L, ANY, 0, 1.0, 180}};
    else {
        QUILLON_TRACE(2, "%s\n", J("未サポート").c_str());
    }
    // Their contents come with their own work; each pane says what it will hold.
    struct Made {
        CDockPane* bar;
        const char* caption;
        const char* placeholder;
    };
    const std::map<UINT, Made> made = {
        {MAIN_PANE_TDIC, {&m_wndTdicBar, "辞書ペイン", "辞書引きの結果がここに表示されます"}},
        {MAIN_PANE_EQUIV, {&m_wndEquivBar, "訳語ペイン", "訳語の候補がここに表示されます"}},
        {MAIN_PANE_TRM, {&m_wndTrmBar, "翻訳メモリペイン", "翻訳メモリの検索結果がここに表示されます"}},
        {MAIN_PANE_BOOKMARK, {&m_wndBookmarkBar, "ブックマークペイン", "ブックマークの一覧がここに表示されます"}},
        {MAIN_PANE_ASSIGN, {&m_wndAssignBar, "訳振りペイン", "訳振りの結果がここに表示されます"}}};
    // The memory's window, made with its pane, shows messages through the frame's message object.
    if (CtrmAccessManage* trm = GetTrmAccessManage(TRUE))
        trm->TMSetMessageAPI(m_pMsgApi.get());
    for (const Dock& d : docks) {
        // at() throws for an id that the map lacks, so a pane added to an arrangement needs its
        // entry in the map as well.
        const Made& m = made.at(d.pane);
        // The memory pane is created through its own type. A call through the CDockPane pointer
        // would pick the base class's Create unless that function is virtual.
        const BOOL created = d.pane == MAIN_PANE_TRM
                                 ? m_wndTrmBar.Create(this, d.pane, J(m.caption).c_str(), d.side, J(m.placeholder).c_str())
                                 : m.bar->Create(this, d.pane, J(m.caption).c_str(), d.side, J(m.placeholder).c_str());
        // A pane that cannot be created is left out and the others are still docked; GetPane then
        // gives null for it.
        if (!created)
            continue;
        // The allowed sides are set before the pane is docked, and both steps need the window that
        // Create has just made.
        m.bar->EnableDocking(d.allowed);
        m.bar->DockAt(d.side, d.row, d.fraction, d.size);
        if (d.pane == MAIN_PANE_EQUIV)
            m_wndEquivBar.Attach();
        if (d.pane == MAIN_PANE_TDIC)
            m_wndTdicBar.Attach();
    }
    m_wndBookmarkBar.CreatePane();
}

// Asks without requiring a ready memory, so the state of a command can be shown before InitTrm has
// run. Without a memory object the answer is FALSE.
BOOL CveltoMainFrame::TMEnableUpdateCmdUI(UINT code)
{
    CtrmAccessManage* trm = GetTrmAccessManage(TRUE);
    return trm ? trm->TMEnableUpdateCmdUI(static_cast<int>(code)) : FALSE;
}

void CveltoMainFrame::TMExecCommand(UINT code)
{
    if (CtrmAccessManage* trm = GetTrmAccessManage(TRUE))
        trm->TMExecCommand(static_cast<int>(code));
}

void CveltoMainFrame::InitTrm()
{
    if (CtrmAccessManage* trm = GetTrmAccessManage(TRUE))
        trm->Init();
}

// With bNoCheck the object is returned as soon as it exists; without it, only once it reports
// itself ready. Pass TRUE to start it, ask for states or set it up, and FALSE where the work needs
// a started memory. Null is a normal answer in both cases.
CtrmAccessManage* CveltoMainFrame::GetTrmAccessManage(BOOL bNoCheck)
{
    CveltoApp* app = veltoApp();
    CtrmAccessManage* trm = app ? app->GetTrmAccessManage() : nullptr;
    return trm && (bNoCheck || trm->IsReady()) ? trm : nullptr;
}

// The user's keys come before the base class. A key they take is reported as handled and does not
// reach the frame's normal key processing.
BOOL CveltoMainFrame::PreTranslateMessage(MSG* pMsg)
{
    CveltoApp* app = veltoApp();
    if (app && app->TranslateUserAccelerator(IDR_MAINFRAME, pMsg))
        return TRUE;
    return CexpWorkbook::PreTranslateMessage(pMsg);
}

// The key texts first: the update handlers may still change an item's text.
void CveltoMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu)
        return;
    CveltoApp* app = veltoApp();
    CoptAccelDataMgr* accel = app ? app->GetAccelDataMgr() : nullptr;
    if (accel && accel->IsInitialized())
        accel->UpdateMenuText(pPopupMenu, FALSE);
    // The history popup is searched for by its caption in the menu bar, so this gets the frame's
    // menu and not the popup that is opening.
    FillHistoryMenu(GetMenu());
    // The category popup lists the categories of the active window.
    const UINT first = pPopupMenu && pPopupMenu->GetMenuItemCount() > 0 ? pPopupMenu->GetMenuItemID(0) : 0;
    // The category popup is recognised by the id of its first item. It therefore has to start with
    // an item from the category range; an empty popup is not recognised and stays empty.
    if (first >= ID_CMD_BOOKMARK_CATEGORY_FIRST && first <= ID_CMD_BOOKMARK_CATEGORY_LAST)
        if (CveltoView* view = activePairView(this))
            if (CveltoEdit* pane = view->GetEdit())
                pane->FillCategoryMenu(pPopupMenu);
}

void CveltoMainFrame::FillHistoryMenu(CMenu* menu)
{
    CveltoApp* app = veltoApp();
    const CdataAppParam* param = app ? app->m_pAppParam : nullptr;
    const int count = param ? static_cast<int>(param->m_webSearch.m_webPageName.size()) : 0;
    // An empty history leaves the pages shown last in place.
    if (!menu || count == 0)
        return;
    // The comparison includes the mnemonic, so the caption in the menu resource must begin with
    // exactly this text or the popup will not be found.
    const CString mark(J("履歴(&H)").c_str());
    for (UINT pos = 0; pos < menu->GetMenuItemCount(); ++pos) {
        CString text;
        menu->GetMenuString(pos, text, MF_BYPOSITION);
        CMenu* sub = text.Left(mark.GetLength()) == mark ? menu->GetSubMenu(static_cast<int>(pos)) : nullptr;
        if (!sub)
            continue;
        // The whole id range is cleared first, whether or not each id is present. Otherwise each
        // opening of a menu would append the pages once more.
        for (UINT id = MAIN_ID_WEB_HISTORY_FIRST; id < MAIN_ID_WEB_HISTORY_FIRST + MAIN_WEB_HISTORY_SHOWN; ++id)
            sub->DeleteMenu(id, MF_BYCOMMAND);
        // Item n shows history entry count - n, the newest first. With three pages, item 1 shows
        // entry 2 under the first id, and item 3 shows entry 0. ShowWebPopupMenu gives out the
        // same ids in the same order, and the two have to stay alike because a command carries
        // just the id.
        for (int n = 1; n <= count && n <= static_cast<int>(MAIN_WEB_HISTORY_SHOWN); ++n) {
            CString item;
            item.Format("(&%d) %s", n, param->GetWebHistoryItem(0, count - n).GetString());
            sub->AppendMenu(MF_STRING, MAIN_ID_WEB_HISTORY_FIRST - 1 + n, item);
        }
    }
}

CString CveltoMainFrame::GetWebKeyword() const
{
    CString text;
    if (m_wndKeywordCombo.GetSafeHwnd())
        m_wndKeywordCombo.GetWindowText(text);
    return text;
}

void CveltoMainFrame::SetWebKeyword(LPCSTR keyword)
{
    const CString text(keyword ? keyword : "");
    // A new keyword goes to the front and pushes the last one out when the list is full. A keyword
    // already in the list keeps its place, so using it again does not move it forward.
    if (!text.IsEmpty() && std::find(m_keywords.begin(), m_keywords.end(), text) == m_keywords.end()) {
        m_keywords.insert(m_keywords.begin(), text);
        if (m_keywords.size() > MAIN_KEYWORD_HISTORY)
            m_keywords.resize(MAIN_KEYWORD_HISTORY);
        if (m_wndKeywordCombo.GetSafeHwnd()) {
            m_wndKeywordCombo.ResetContent();
            for (const CString& k : m_keywords)
                m_wndKeywordCombo.AddString(k);
        }
    }
    // This comes after the rebuilding of the list, since ResetContent can empty the edit field as
    // well. It also runs for a known keyword, and a null or empty one clears the field.
    if (m_wndKeywordCombo.GetSafeHwnd())
        m_wndKeywordCombo.SetWindowText(text);
}

std::vector<CString> CveltoMainFrame::GetKeywordList() const { return m_keywords; }

void CveltoMainFrame::SelectWebKeyword(LPCSTR keyword)
{
    CveltoApp* app = veltoApp();
    if (!app || !app->m_pAppParam || !app->m_pAppParam->m_webSearch.m_nHistoryKeyword ||
        !m_wndKeywordCombo.GetSafeHwnd())
        return;
    // With no keyword given, the one OnClose saved at the end of the last session is looked for.
    const CString text = keyword ? CString(keyword) : app->m_pAppParam->m_webSearch.m_strPreKeyword;
    // Index 0 is the fallback: an empty text skips the search, and a text without an exact match
    // leaves the index alone, so the first entry is selected. A box with no entries is not
    // touched.
    int item = 0;
    for (int i = 0; !text.IsEmpty() && i < m_wndKeywordCombo.GetCount(); ++i) {
        CString entry;
        m_wndKeywordCombo.GetLBText(i, entry);
        if (entry == text) {
            item = i;
            break;
        }
    }
    if (m_wndKeywordCombo.GetCount() > 0)
        m_wndKeywordCombo.SetCurSel(item);
}

void CveltoMainFrame::SetStatusText(LPCSTR text) { m_wndStatusBar.SetPaneText(0, text ? text : ""); }

// Dictionaries and memory databases are closed here and, by broadcast, in other processes before
// the download, because it replaces files that would otherwise be open. Afterwards this process
// opens its own again. The result is 0 on success or when shared files are switched off, and
// otherwise the download's error code.
long CveltoMainFrame::LoadSharedFiles(BOOL force)
{
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    if (!mgr->IsEnabled())
        return 0;
    CveltoApp* app = veltoApp();
    CdataAppParam* param = app ? app->m_pAppParam : nullptr;
    if (param)
        param->CloseUserDictAll(-1);
    mgr->BroadcastCloseAllUserDict();
    CtrmAccessManage* trm = GetTrmAccessManage(TRUE);
    BOOL tmClosed = FALSE;
    // The databases are closed just when shared ones are configured and the load is forced or one
    // of them has changed. The flag records a close that returned 0, and it decides below whether
    // they are opened again.
    if (trm && !mgr->ExtractInfoByType(SHARED_ITEM_TMDB).empty() &&
        (force || mgr->CheckModifiedWithInfoType(SHARED_ITEM_TMDB)))
        tmClosed = trm->TMCloseAllDB() == 0;
    mgr->BroadcastCloseAllUserTMDB();
    CString failedPath;
    const long result = mgr->DownloadAll(force, &failedPath);
    if (result == 0) {
        AfxMessageBox(J("共有ファイルの読み込みが完了しました。").c_str(), MB_OK | MB_ICONINFORMATION);
    } else {
        // A failed download is reported, never shown as done; the user's
        // copies that were not fetched stay as they were.
        CString text;
        text.Format(J("共有ファイルの読み込み中にエラーが発生しました。\n%s%s").c_str(),
                    mgr->GetErrorMessage(result, -1).GetString(), failedPath.GetString());
        AfxMessageBox(text, MB_OK);
    }
    // Runs after a failed download too, so that the user gets the dictionaries back that were
    // closed above.
    if (param)
        param->ReopenUserDictAll(-1, -1);
    if (trm)
        trm->ReloadSharedDBNames();
    if (tmClosed) {
        SetStatusText(J("翻訳メモリを再設定しています。しばらくお待ちください...").c_str());
        // No null test is needed: tmClosed can be true only if trm was there to close the
        // databases.
        trm->TMReopenAllDB();
        SetStatusText("");
    }
    return result;
}

void CveltoMainFrame::FillStyleCombo(LPCSTR name, int direction)
{
    if (!m_wndStyleCombo.GetSafeHwnd())
        return;
    m_wndStyleCombo.ResetContent();
    m_nStyleSel = -1;
    CveltoApp* app = veltoApp();
    // Direction 2 stands for a browser window, which has no styles. The box has already been
    // emptied at this point, so the styles of the previous window do not stay on show.
    if (direction == 2 || !app || !app->m_pAppParam)
        return;
    for (const auto& style : app->m_pAppParam->GetStyleList().Items())
        if (style->m_nDirection == direction)
            m_wndStyleCombo.AddString(style->GetName());
    // The box's own prefix search: the first item that begins with the name,
    // letter case aside.
    const CString prefix(name ? name : "");
    // Index 0 remains when nothing matches, and an empty name matches the first item at once, so a
    // filled box ends with a selection either way. For example, the name "abc" selects "ABC-2",
    // and in a sorted list it also stops at a longer name that comes before an exact one.
    int found = 0;
    for (int i = 0; i < m_wndStyleCombo.GetCount(); ++i) {
        CString item;
        m_wndStyleCombo.GetLBText(i, item);
        if (item.GetLength() >= prefix.GetLength() && item.Left(prefix.GetLength()).CompareNoCase(prefix) == 0) {
            found = i;
            break;
        }
    }
    // SetCurSel returns the index it selected, or a negative value for an empty box.
    // OnStyleComboSelect compares with this value to notice that the current style was chosen
    // again.
    m_nStyleSel = m_wndStyleCombo.SetCurSel(found);
}

// Disabling also empties the list, so enabling the box again does not bring the styles back;
// FillStyleCombo has to fill it. FALSE means that the box has not been created.
BOOL CveltoMainFrame::EnableStyleCombo(BOOL enable)
{
    if (!m_wndStyleCombo.GetSafeHwnd())
        return FALSE;
    if (!enable)
        m_wndStyleCombo.ResetContent();
    m_wndStyleCombo.EnableWindow(enable);
    return TRUE;
}

// The name is first remembered for the active window's direction, then selected in the document
// parameters. With apply FALSE it ends there. With TRUE the settings also go to the engine, the
// view gets the focus back and a broadcast tells other windows that the translation setup has
// changed.
void CveltoMainFrame::SelectStyle(LPCSTR name, BOOL apply)
{
    CveltoApp* app = veltoApp();
    CdataAppParam* appParam = app ? app->m_pAppParam : nullptr;
    if (!appParam || !name)
        return;
    auto* child = dynamic_cast<CveltoChildFrame*>(MDIGetActive());
    // Only the two directions have a current style; a browser window has none.
    if (child && child->GetDirection() < 2)
        appParam->SetStyleName(child->GetDirection(), name);
    CdataDocParam* param = appParam->GetDocParam(nullptr);
    CView* view = child ? child->GetActiveView() : nullptr;
    if (!param || !view)
        return;
    param->SelectStyle(name, TRUE);
    if (!apply)
        return;
    auto* pair = dynamic_cast<CveltoView*>(view);
    param->ApplyToEngine(child->GetEngineAccess(), pair ? pair->GetEdit() : nullptr);
    // The dictionary pane is set up again once it shows the look-ups.
    view->SetFocus();
    ::PostMessage(HWND_BROADCAST, MV_BROADCAST_TRAN_SETUP_CHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
}

void CveltoMainFrame::OnStyleComboSelect()
{
    const int index = m_wndStyleCombo.GetCurSel();
    if (index < 0)
        return;
    // Choosing the current style again just returns the focus to the document, without setting up
    // the engine a second time.
    if (index == m_nStyleSel) {
        if (CMDIChildWnd* child = MDIGetActive(); child && child->GetActiveView())
            child->GetActiveView()->SetFocus();
        return;
    }
    m_nStyleSel = index;
    CString text;
    m_wndStyleCombo.GetLBText(index, text);
    if (!text.IsEmpty())
        SelectStyle(text, TRUE);
}

void CveltoMainFrame::ShowWebPopupMenu(UINT nID)
{
    CveltoApp* app = veltoApp();
    CexpToolBar* bar = GetToolBar(MAIN_BAR_WEB);
    RECT button;
    // The popup hangs below its button, so without the button's rectangle, for instance when the
    // user has removed it from the bar, no menu appears.
    if (!app || !app->m_pAppParam || !bar || !bar->GetButtonRect(nID, &button))
        return;
    const DdataAppParamWebSearch& web = app->m_pAppParam->m_webSearch;
    CMenu menu;
    menu.CreatePopupMenu();
    if (nID == MAIN_CMD_WEB_HISTORY) {
        // Newest first: the history stores the last visited page last.
        const int count = static_cast<int>(web.m_webPageName.size());
        for (int i = 0; i < count && i < static_cast<int>(MAIN_WEB_HISTORY_SHOWN); ++i)
            menu.AppendMenu(MF_STRING, MAIN_ID_WEB_HISTORY_FIRST + i,
                            app->m_pAppParam->GetWebHistoryItem(0, count - 1 - i));
        if (count > 0)
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, MAIN_CMD_OPEN_URL, J("URLを開く(&U)...").c_str());
    } else if (nID == MAIN_CMD_SEARCH_ENGINE) {
        const int count = static_cast<int>(web.m_engineName.size());
        // The id carries the engine's index: the third engine gets the first id plus 2, and
        // OnCmdMsg subtracts the first id to get 2 back. The current engine has the check mark.
        for (int i = 0; i < count && i < static_cast<int>(MAIN_SEARCH_ENGINES_SHOWN); ++i)
            menu.AppendMenu(MF_STRING | (i == web.m_nEngineIndex ? MF_CHECKED : MF_UNCHECKED),
                            MAIN_ID_SEARCH_ENGINE_FIRST + i, app->m_pAppParam->GetSearchEngineItem(0, i));
    } else {
        return;
    }
    // The frame is the menu's owner, so the chosen item comes back to it as an ordinary command.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, this);
    menu.DestroyMenu();
}

void CveltoMainFrame::SetSheetIcon(CWnd* sheet, int icon)
{
    if (!sheet)
        return;
    // Icons are remembered by window handle, so GetSheetIcon can answer without touching the
    // sheet. It gives 0 for null and for a sheet with no icon set.
    m_sheetIcons[sheet->GetSafeHwnd()] = icon;
    ShowSheetIcon(sheet, icon);
}

int CveltoMainFrame::GetSheetIcon(CWnd* sheet) const
{
    auto it = sheet ? m_sheetIcons.find(sheet->GetSafeHwnd()) : m_sheetIcons.end();
    return it == m_sheetIcons.end() ? 0 : it->second;
}

// A barId of 0 means all bars. Hidden bars are passed over, which keeps the timer's regular call
// cheap; they catch up at the first update after being shown.
void CveltoMainFrame::UpdateToolBarsCmdUI(UINT barId, BOOL disableIfNoHandler)
{
    for (UINT id : {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_WEB, MAIN_BAR_PANES})
        if (CexpToolBar* bar = GetToolBar(id); bar && (barId == 0 || barId == id) && bar->IsBarVisible())
            bar->UpdateCmdUI(this, disableIfNoHandler);
}

CString CveltoMainFrame::FormatCaretPane(int side, int sentence, int position)
{
    CString text;
    // The fixed widths keep the text from jumping while the caret moves: sentence 12 and position
    // 5 on the translation side give "訳文    12 :    5".
    text.Format("%s%6d :%5d", J(side ? "訳文" : "原文").c_str(), sentence, position);
    return text;
}

void CveltoMainFrame::UpdateStatusPanes()
{
    CveltoView* view = activePairView(this);
    CString caret;
    // While the view prints, its caret is not asked for and the pane stays blank.
    if (view && !view->m_bPrinting) {
        int sentence = 0, offset = 0;
        short length = 0, side = 0;
        view->GetEdit()->GetCaretPos(&sentence, &offset, &length, &side);
        // The position shown is the end of the selection, so offset 10 with length 3 shows 13.
        // Without a selection the length adds nothing.
        caret = FormatCaretPane(side, sentence, offset + length);
    }
    m_wndStatusBar.SetPaneText(3, caret);
    auto* child = dynamic_cast<CveltoChildFrame*>(MDIGetActive());
    const int kind = child ? child->GetDirection() : -1;
    // Directions 0 and 1 have a text. A browser window, or no window at all, leaves the pane
    // empty.
    m_wndStatusBar.SetPaneText(2, kind == 0 ? "EJ" : kind == 1 ? "JE" : "");
    if (child)
        EnableStyleCombo(TRUE);
    m_wndStatusBar.SetPaneText(5, m_bTmSearching ? "TM..." : "");
    // The engine name and the input-method state come with the web search and the input method.
    m_wndStatusBar.SetPaneText(1, "");
    m_wndStatusBar.SetPaneText(4, "");
}

BOOL CveltoMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Asked whether a handler exists (an item without an update handler is
    // enabled only then): the commands this frame runs itself.
    if (nCode == CN_COMMAND && pHandlerInfo &&
        (switchedBar(nID) || findTrmCommand(nID) || nID == 38023 || nID == 38025 || nID == 38027 || nID == MAIN_CMD_SCRIPT_STOP ||
         nID == MAIN_CMD_TOOL_SCRIPT ||
         nID == MAIN_CMD_CUSTOMIZE_TOOLBARS || nID == MAIN_CMD_SEARCH_ENGINE ||
         (nID >= MAIN_ID_SEARCH_ENGINE_FIRST && nID <= MAIN_ID_SEARCH_ENGINE_LAST)))
        return TRUE;
    // A null pHandlerInfo means that the command is to be run, not just asked about. The commands
    // handled in this block return TRUE before the base class is called, so no view or document
    // sees them. A command added here also belongs in the query above, or its menu item may be
    // shown as disabled.
    if (nCode == CN_COMMAND && !pHandlerInfo) {
        if (const UINT bar = switchedBar(nID)) {
            // The assignment pane shows its hint (or an empty page) as it comes and goes.
            if (bar == MAIN_PANE_ASSIGN && m_wndAssignBar.GetSafeHwnd())
                m_wndAssignBar.DelayShow(!m_wndAssignBar.IsWindowVisible());
            else if (CWnd* w = switchedWindow(bar))
                w->ShowWindow(w->IsWindowVisible() ? SW_HIDE : SW_SHOW);
            return TRUE;
        }
        switch (nID) {
        case 38023:
            MoveSheet(GetActiveSheetIndex(), GetFirstVisibleSheetIndex());
            return TRUE;
        case 38025:
            MoveSheet(GetActiveSheetIndex(), GetLastMovableSheetIndex());
            return TRUE;
        case 38027: CloseAllSheets(); return TRUE;
        case MAIN_CMD_SCRIPT_STOP: OnToolScriptEnd(); return TRUE;
        case MAIN_CMD_TOOL_SCRIPT:
            // Tested again, since a command can arrive without its menu item having been updated.
            // TRUE is returned even if the script cannot run, so that nothing else takes the
            // command.
            if (CanRunToolScript())
                OnToolScript();
            return TRUE;
        case MAIN_CMD_CUSTOMIZE_TOOLBARS: OnCustomizeToolBars(); return TRUE;
        case MAIN_CMD_SEARCH_ENGINE: ShowWebPopupMenu(nID); return TRUE;
        default: break;
        }
        if (nID >= MAIN_ID_SEARCH_ENGINE_FIRST && nID <= MAIN_ID_SEARCH_ENGINE_LAST) {
            if (CveltoApp* app = veltoApp(); app && app->m_pAppParam)
                app->m_pAppParam->m_webSearch.m_nEngineIndex = static_cast<int>(nID - MAIN_ID_SEARCH_ENGINE_FIRST);
            return TRUE;
        }
    }
    // A control's notification travels the same way as a command, with the control's id as nID and
    // the notification as nCode.
    if (nID == kStyleCombo && nCode == CBN_SELCHANGE && !pHandlerInfo) {
        OnStyleComboSelect();
        return TRUE;
    }
    if (nCode == CN_UPDATE_COMMAND_UI && !pHandlerInfo) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Moving makes sense only if there is an active sheet that is not already at the target.
        // With no sheet the active index is negative and both items are disabled.
        if (nID == 38023 || nID == 38025) {
            const int active = GetActiveSheetIndex();
            const int target = nID == 38023 ? GetFirstVisibleSheetIndex() : GetLastMovableSheetIndex();
            ui->Enable(active >= 0 && active != target);
            return TRUE;
        }
        if (nID == MAIN_CMD_SEARCH_ENGINE) {
            ui->Enable(TRUE);
            return TRUE;
        }
        if (nID == MAIN_CMD_TOOL_SCRIPT) {
            ui->Enable(CanRunToolScript());
            return TRUE;
        }
        if (const UINT bar = switchedBar(nID)) {
            // The check mark says the pane or bar is shown.
            CWnd* w = switchedWindow(bar);
            ui->SetCheck(w && w->IsWindowVisible());
            // The memory's pane and bar can be switched only if a memory object exists. For the
            // other windows just the check mark is set here.
            if (bar == MAIN_PANE_TRM || bar == MAIN_BAR_TM)
                ui->Enable(GetTrmAccessManage(TRUE) != nullptr);
            return TRUE;
        }
    }
    // The base class's routing comes before the memory commands, so a handler found there takes
    // precedence over the frame's handling below.
    if (CexpWorkbook::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The pair views answer the states of most memory commands; the frame runs them.
    if (!pHandlerInfo && nCode == CN_COMMAND)
        return OnTrmCommand(nID);
    if (!pHandlerInfo && nCode == CN_UPDATE_COMMAND_UI)
        return OnUpdateTrmCommand(nID, static_cast<CCmdUI*>(pExtra));
    return FALSE;
}

BOOL CveltoMainFrame::OnTrmCommand(UINT nID)
{
    // Commands outside the table are left to others. For those in it the answer is TRUE even when
    // the memory is not available, so they count as handled.
    if (!findTrmCommand(nID))
        return FALSE;
    // Delete and untag work on what the started memory shows; the others start it first.
    if (nID != MAIN_CMD_TM_DELETE && nID != MAIN_CMD_TM_PATTERN_DETAG)
        InitTrm();
    // Asked for with the readiness test, after the start above. If the start did not lead to a
    // ready memory, this is null and the command ends quietly.
    CtrmAccessManage* trm = GetTrmAccessManage(FALSE);
    if (nID == MAIN_CMD_TM_STOP) {
        QUILLON_TRACE(4, "CveltoMainFrame::OnFindTrmStop() %d\n", m_bTmSearching);
    }
    if (!trm)
        return TRUE;
    // These three open dialogs, and the title of the active document is handed over before they
    // do. With no document open it is an empty string, which replaces the title of a previous one.
    if (nID == MAIN_CMD_TM_IMPORT || nID == MAIN_CMD_TM_EXPORT || nID == MAIN_CMD_TM_PREFERENCES) {
        CveltoApp* app = veltoApp();
        CDocument* doc = app ? app->GetActiveDocument() : nullptr;
        trm->SetActiveDocTitle(doc ? doc->GetTitle() : CString());
    }
    switch (nID) {
    case MAIN_CMD_TM_ADD: trm->TMAddSentencePair(); break;
    case MAIN_CMD_TM_DELETE: trm->TMDeleteSentencePair(); break;
    case MAIN_CMD_TM_SEARCH_EXACT: trm->SearchExact(); break;
    case MAIN_CMD_TM_SEARCH_FUZZY: trm->SearchFuzzy(); break;
    case MAIN_CMD_TM_SEARCH_KEYWORD: trm->SearchKeyword(); break;
    case MAIN_CMD_TM_PATTERN_TAG: trm->TMPatternTag(); break;
    case MAIN_CMD_TM_PATTERN_DETAG: trm->TMPatternDetag(); break;
    case MAIN_CMD_TM_IMPORT: trm->ImportDialog(); break;
    case MAIN_CMD_TM_EXPORT: trm->ExportDialog(); break;
    case MAIN_CMD_TM_PREFERENCES: trm->PreferenceDialog(); break;
    case MAIN_CMD_TM_STOP: trm->TMStop(); break;
    default: break;
    }
    return TRUE;
}

BOOL CveltoMainFrame::OnUpdateTrmCommand(UINT nID, CCmdUI* pCmdUI)
{
    const TrmCommand* cmd = findTrmCommand(nID);
    if (!cmd || !pCmdUI)
        return FALSE;
    CtrmAccessManage* trm = GetTrmAccessManage(TRUE);
    // Three rules apply. Stop is enabled during a search. A command with a code needs that no
    // search runs and that the library agrees. The remaining ones need just a memory object and no
    // running search.
    if (nID == MAIN_CMD_TM_STOP)
        pCmdUI->Enable(trm && m_bTmSearching);
    else if (cmd->code)
        pCmdUI->Enable(!m_bTmSearching && TMEnableUpdateCmdUI(static_cast<UINT>(cmd->code)));
    else
        pCmdUI->Enable(trm && !m_bTmSearching);
    return TRUE;
}

// ------------------------------------------------------- tool-bar customisation

namespace {

constexpr UINT kBarIds[] = {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_WEB, MAIN_BAR_PANES};

// Edits copies of the bars' button lists. The constructor reads the lists into m_buttons, the edit
// buttons change them there, and OnOK gives the changed ones back to the bars, so Cancel leaves
// the bars as they were. Which bars are shown is collected in m_shown and applied by the frame
// after the sheet has closed.
class CveltoToolBarSheet : public CDialog {
public:
    explicit CveltoToolBarSheet(CveltoMainFrame* frame)
        : CDialog(20513, frame), m_pFrame(frame), m_catalog(buttonCatalog())
    {
        for (UINT id : kBarIds)
            if (CexpToolBar* bar = frame->GetToolBar(id))
                m_buttons[id] = bar->GetButtons();
    }

    // The shown state the user chose for each bar, filled at OK.
    std::map<UINT, BOOL> m_shown;

protected:
    void CreateControls() override
    {
        // The running vertical position. From 8 the five check boxes take it to 128, the first
        // pair of lists to 224 and the second to 320; the edit buttons then stand at 344 and OK
        // and Cancel at 384. A control added above shifts all that follow.
        int y = 8;
        AddControl<CStatic>(0xffff, WS_VISIBLE, J("ツールバー").c_str(), RECT{8, y, 300, y + 20});
        for (const BarDef& def : barDefs()) {
            y += 24;
            if (auto* box = AddControl<CButton>(def.id, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                                J(def.caption).c_str(), RECT{16, y, 300, y + 20}))
                if (CexpToolBar* bar = m_pFrame->GetToolBar(def.id))
                    box->SetCheck(bar->IsBarVisible() ? BST_CHECKED : BST_UNCHECKED);
        }
        // A heading over two lists, the second chosen within the first.
        const auto lists = [&](const char* title, UINT firstId, UINT secondId, CComboBox*& first, CComboBox*& second) {
            y += 32;
            AddControl<CStatic>(0xffff, WS_VISIBLE, J(title).c_str(), RECT{8, y, 300, y + 20});
            for (auto [id, list] : {std::pair<UINT, CComboBox**>{firstId, &first}, {secondId, &second}}) {
                y += id == firstId ? 24 : 32;
                *list = AddControl<CComboBox>(id, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                                              RECT{16, y, 300, y + 24});
            }
            y += 8;
        };
        lists("コマンド", MAIN_IDC_BUTTON_GROUP, MAIN_IDC_GROUP_COMMANDS, m_pGroups, m_pCommands);
        lists("ボタンの配置", MAIN_IDC_EDITED_BAR, MAIN_IDC_BAR_BUTTONS, m_pBar, m_pBarButtons);
        y += 24;
        // Five buttons, each 52 wide, in steps of 56: the last one runs from 240 to 292 and stays
        // within the 300 that the lists reach.
        int x = 16;
        for (auto [id, text] : {std::pair<UINT, const char*>{MAIN_IDC_ADD_BUTTON, "追加"},
                                {MAIN_IDC_ADD_SEPARATOR, "区切り"},
                                {MAIN_IDC_REMOVE_BUTTON, "削除"},
                                {MAIN_IDC_BUTTON_UP, "上へ"},
                                {MAIN_IDC_BUTTON_DOWN, "下へ"}}) {
            AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP, J(text).c_str(), RECT{x, y, x + 52, y + 26});
            x += 56;
        }
        y += 40;
        AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{120, y, 200, y + 26});
        AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{210, y, 300, y + 26});
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText(J("ツールバー カスタマイズ").c_str());
        if (m_pGroups) {
            for (const ButtonCatalog::Group& group : m_catalog.groups)
                m_pGroups->AddString(group.caption.c_str());
            m_pGroups->SetCurSel(0);
            fillCommands();
        }
        if (m_pBar) {
            // The captions go in by the order of barDefs(), because editedButtons() uses the
            // selected index to pick a bar from that same list. The group box relies on the
            // catalogue's order in the same way. Neither box may therefore be sorted.
            for (const BarDef& def : barDefs())
                m_pBar->AddString(J(def.caption).c_str());
            m_pBar->SetCurSel(0);
            fillBarButtons(0);
        }
        return TRUE;
    }
    // The bars take their buttons while the sheet is still open, as the kit's
    // sheet changes them: the frame then ignores what the bars tell of their controls.
    void OnOK() override
    {
        for (UINT id : kBarIds) {
            // The check boxes were created with the ids of their bars, so a bar's id finds its
            // box.
            if (auto* box = dynamic_cast<CButton*>(GetDlgItem(id)))
                m_shown[id] = box->GetCheck() == BST_CHECKED;
            CexpToolBar* bar = m_pFrame->GetToolBar(id);
            // Bars whose list is unchanged are left alone, which spares them a rebuild and keeps
            // their embedded boxes in place.
            if (bar && bar->GetButtons() != m_buttons[id])
                bar->SetButtons(m_buttons[id]);
        }
        CDialog::OnOK();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(wParam);
        if (id == MAIN_IDC_BUTTON_GROUP && HIWORD(wParam) == CBN_SELCHANGE) {
            fillCommands();
            return TRUE;
        }
        if (id == MAIN_IDC_EDITED_BAR && HIWORD(wParam) == CBN_SELCHANGE) {
            fillBarButtons(0);
            return TRUE;
        }
        // One range test covers all five edit buttons, so their ids have to stay consecutive, with
        // adding first and moving down last.
        if (id >= MAIN_IDC_ADD_BUTTON && id <= MAIN_IDC_BUTTON_DOWN && HIWORD(wParam) == BN_CLICKED) {
            editBar(id);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    std::string textOf(UINT id) const
    {
        // A separator shows as dashes. A button with no entry or tip in the catalogue shows its
        // number, so it can still be selected and removed.
        const Button* b = m_catalog.find(id);
        return id == 0 ? "----" : b && b->tip ? b->tip : std::to_string(id);
    }
    // The chosen group's buttons by their texts, separators left out.
    std::vector<UINT> groupCommands() const
    {
        // An index in the command box is an index into this list. fillCommands() and editBar()
        // both call this function, and the box would name one command and add another if they
        // filtered differently.
        std::vector<UINT> ids;
        const int group = m_pGroups ? m_pGroups->GetCurSel() : -1;
        if (group >= 0 && group < static_cast<int>(m_catalog.groups.size()))
            for (UINT id : m_catalog.groups[group].ids)
                if (id)
                    ids.push_back(id);
        return ids;
    }
    void fillCommands()
    {
        if (!m_pCommands)
            return;
        m_pCommands->ResetContent();
        for (UINT id : groupCommands())
            m_pCommands->AddString(textOf(id).c_str());
        m_pCommands->SetCurSel(0);
    }
    // Gives a pointer to the list held in m_buttons, so changes through it are what OnOK applies.
    // Indexing the map creates an empty list for a bar that had none, and later insertions do not
    // move existing lists. Null means that no bar is selected.
    std::vector<UINT>* editedButtons()
    {
        const int bar = m_pBar ? m_pBar->GetCurSel() : -1;
        const std::vector<BarDef> defs = barDefs();
        return bar >= 0 && bar < static_cast<int>(defs.size()) ? &m_buttons[defs[bar].id] : nullptr;
    }
    void fillBarButtons(int select)
    {
        std::vector<UINT>* buttons = editedButtons();
        if (!m_pBarButtons || !buttons)
            return;
        m_pBarButtons->ResetContent();
        for (UINT id : *buttons)
            m_pBarButtons->AddString(textOf(id).c_str());
        // The wanted index is limited to the last entry: after removing the last of five buttons,
        // select is 4 and entry 3 is chosen. An empty list gives -1, which clears the selection.
        m_pBarButtons->SetCurSel(std::min(select, static_cast<int>(buttons->size()) - 1));
    }
    // The chosen command or a separator goes after the chosen button (a
    // button a bar holds already is not added twice); the chosen button is
    // removed or moves one place.
    void editBar(UINT action)
    {
        std::vector<UINT>* buttons = editedButtons();
        if (!buttons)
            return;
        const int count = static_cast<int>(buttons->size());
        int at = m_pBarButtons ? m_pBarButtons->GetCurSel() : -1;
        if (action == MAIN_IDC_ADD_BUTTON || action == MAIN_IDC_ADD_SEPARATOR) {
            const std::vector<UINT> commands = groupCommands();
            const int chosen = m_pCommands ? m_pCommands->GetCurSel() : -1;
            // Id 0 is a separator and is not checked for duplicates, so a bar can hold several.
            UINT id = 0;
            if (action == MAIN_IDC_ADD_BUTTON) {
                if (chosen < 0 || chosen >= static_cast<int>(commands.size()))
                    return;
                id = commands[chosen];
                if (std::find(buttons->begin(), buttons->end(), id) != buttons->end())
                    return;
            }
            // With button 2 chosen the new one goes in at 3, and at then points to it, so repeated
            // additions follow each other in order. With nothing chosen it goes to the end.
            at = at < 0 ? count : at + 1;
            buttons->insert(buttons->begin() + at, id);
        } else if (at < 0 || at >= count) {
            return;
        } else if (action == MAIN_IDC_REMOVE_BUTTON) {
            buttons->erase(buttons->begin() + at);
        } else {
            // The neighbour's place is tested before the swap, so the first button does not move
            // up nor the last one down.
            const int to = action == MAIN_IDC_BUTTON_UP ? at - 1 : at + 1;
            if (to < 0 || to >= count)
                return;
            std::swap((*buttons)[at], (*buttons)[to]);
            at = to;
        }
        // The list is shown again from the changed copy, with the same button still selected after
        // a move. After a removal the selection falls on the button that moved into the gap.
        fillBarButtons(std::max(at, 0));
    }

    CveltoMainFrame* m_pFrame;
    ButtonCatalog m_catalog;
    std::map<UINT, std::vector<UINT>> m_buttons;
    CComboBox* m_pGroups = nullptr;
    CComboBox* m_pCommands = nullptr;
    CComboBox* m_pBar = nullptr;
    CComboBox* m_pBarButtons = nullptr;
};

}  // namespace

void CveltoMainFrame::OnCustomizeToolBars()
{
    // While this is set, OnToolBarWndNotify ignores the bars' notices about their boxes, which
    // come as the bars are rebuilt. It is cleared right after the dialog, before the result is
    // looked at, so Cancel clears it as well.
    m_bCustomizingToolBars = TRUE;
    CveltoToolBarSheet sheet(this);
    const INT_PTR result = sheet.DoModal();
    m_bCustomizingToolBars = FALSE;
    if (result != IDOK)
        return;
    for (auto [id, shown] : sheet.m_shown)
        if (CexpToolBar* bar = GetToolBar(id))
            bar->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    // Saved at once, after the shown state has been applied, so the new arrangement does not
    // depend on a normal close.
    SaveBarState(this, kWorkspace);
}

// ------------------------------------------------------------------ scripts

BOOL CveltoMainFrame::RunScript(int direction, LPCSTR scriptPath, BOOL wait, BOOL showProgress)
{
    if (!scriptPath)
        return FALSE;
    CtoolScriptData data;
    data.SetPath(scriptPath);
    data.SetShowRunning(showProgress);
    return RunScript(direction, data, wait);
}

BOOL CveltoMainFrame::IsScriptToken(const CString& token) const
{
    // A token counts from the start of its process until the end of that process has been handled.
    // An empty one is refused, so a caller without a token cannot match by chance.
    return !token.IsEmpty() && std::find(m_scriptTokens.begin(), m_scriptTokens.end(), token) != m_scriptTokens.end();
}

// The process of the entry with a fresh token in its environment; 0 when it
// could not start (the reason shown).
long CveltoMainFrame::startScript(int direction, const CtoolScriptData& data, CString& token, const CString* errorFile)
{
    if (!data.IsRunnable()) {
        m_pMsgApi->Display(
            MSGSTYLE_BOX_ERROR,
            J("このスクリプトはこのシステムでは実行できません (VBScript には対応していません)。\r\n%s").c_str(),
            platform::userPath(data.GetPath().GetString()).c_str());
        return 0;
    }
    CveltoApp* app = veltoApp();
    const CString hostFolder = app && app->m_pAppParam ? app->m_pAppParam->GetSystemPath() + "bin\\" : CString();
    const std::vector<std::string> argv = data.GetCommandLine(direction, hostFolder);
    // Each start gets a new identifier of 32 hexadecimal digits without braces or hyphens, so it
    // can go into an environment variable as it is.
    token = QUuid::createUuid().toString(QUuid::Id128).toStdString().c_str();
    std::vector<std::string> env = {std::string(kScriptTokenVariable) + "=" + token.str()};
    if (errorFile)
        env.push_back("QUILLON_SCRIPT_ERRORS=" + platform::toOsPath(errorFile->GetString()));
    const long pid = platform::startProcess(argv, env);
    if (!pid) {
        m_pMsgApi->Display(MSGSTYLE_BOX_ERROR, "%s\r\n%s", strerror(errno),
                           platform::userPath(data.GetPath().GetString()).c_str());
        // After a failed start the caller is left with an empty token, and nothing has been added
        // to the list of valid ones.
        token.Empty();
        return 0;
    }
    m_scriptTokens.push_back(token);
    return pid;
}

// There are two ways through. If a script is already running, the new one is waited for here
// whatever wait says, and the result tells whether its exit code was 0. Otherwise it becomes the
// frame's running script, watched by a thread; with wait the result again follows the exit code,
// and without it TRUE means merely that the process has started.
BOOL CveltoMainFrame::RunScript(int direction, const CtoolScriptData& data, BOOL wait)
{
    QUILLON_TRACE(4, "CveltoMainFrame::RunScript() nTranKind=%d,bWait=%d\n", direction, wait);
    if (data.GetPath().IsEmpty())
        return FALSE;
    CWaitCursor cursor;
    // The waiter's end is a posted message; the end of a script started
    // beside a running one is looked at again at the latest after 10 ms.
    auto pump = [] {
        if (CveltoApp* app = veltoApp())
            app->DispatchPendingMessages();
        else
            platform::pumpMessages();
        platform::waitForMessages(10);
    };
    if (IsScriptRunning()) {
        // The running script waits for this one, which may call the
        // workbench in its turn: the wait serves the workbench's messages.
        CString token;
        const long pid = startScript(direction, data, token);
        if (!pid)
            return FALSE;
        int code = 0;
        // The second process is polled and has no waiter of its own: the thread, the stored
        // process id and the exit code belong to the first script, which is still running.
        while (!platform::processEnded(pid, &code))
            pump();
        m_scriptTokens.erase(std::remove(m_scriptTokens.begin(), m_scriptTokens.end(), token), m_scriptTokens.end());
        return code == 0;
    }
    m_dwScriptExitCode = 0;
    CString token;
    // A script nobody waits for reports its failure when it ends; the host
    // writes where it failed into this file.
    m_strScriptErrors.Empty();
    if (!wait && veltoApp() && veltoApp()->m_pAppParam)
        m_strScriptErrors = veltoApp()->m_pAppParam->MakeTempFileName(nullptr, "ERR", ".txt");
    const long pid = startScript(direction, data, token, m_strScriptErrors.IsEmpty() ? nullptr : &m_strScriptErrors);
    if (!pid) {
        m_strScript.Empty();
        return FALSE;
    }
    // Path and token outlive this call. OnScriptEnd needs the token to withdraw it, and both that
    // handler and the stop command name the path in their messages.
    m_strScript = data.GetPath();
    m_strScriptToken = token;
    if (data.m_bShowRunning) {
        m_trayIcon.Show(TRUE);
        m_trayIcon.Animate(TRUE);
        CString text;
        text.Format(J("%s スクリプト実行中...").c_str(), data.GetPath().GetString());
        SetStatusText(text);
    }
    m_nScriptPid = pid;
    // An earlier waiter that has finished stays joinable until it is joined, and assigning to a
    // joinable std::thread ends the program.
    if (m_waitThread.joinable())
        m_waitThread.join();
    // The waiter only stores the exit code and posts the end: the tray icon
    // and the handle belong to the interface thread, which takes them there.
    const HWND self = m_hWnd;
    // Reset before the thread starts. Afterwards it could wipe out the mark of a script that ended
    // at once.
    m_bScriptReaped = false;
    m_waitThread = std::thread([this, pid, self] {
        // The exit code is stored before the flag and before the message is posted, so whoever
        // sees either of them reads the final code.
        m_dwScriptExitCode = static_cast<DWORD>(platform::waitProcess(pid));
        m_bScriptReaped = true;
        ::PostMessage(self, WM_SCRIPT_END_NOTIFY, 0, static_cast<LPARAM>(pid));
    });
    BOOL result = TRUE;
    if (wait) {
        // The loop depends on pump(): the end arrives as a posted message, and its handler
        // OnScriptEnd, run from here, clears the process id.
        while (IsScriptRunning())
            pump();
        result = m_dwScriptExitCode.load() == 0;
    }
    return result;
}

CString CveltoMainFrame::ScriptFailureText(const CString& script, int exitCode, const char* report)
{
    CString text;
    text.Format(J("スクリプトはエラーで終了しました (終了コード %d)。\r\n%s").c_str(), exitCode,
                platform::userPath(script.GetString()).c_str());
    // The host's report: line and column from 0, code, source, description.
    const QStringList fields = QString::fromUtf8(report ? report : "").trimmed().split(QLatin1Char('\t'));
    // A report with fewer than five fields adds nothing, and the text keeps just the exit code and
    // the path. Line and column are shown from 1, so 4 and 0 in the report become 5 and 1. The
    // description is joined again from the fifth field on, since it may contain tabs itself.
    if (fields.size() >= 5) {
        CString where;
        where.Format(J("\r\n行: %d\r\n文字位置: %d\r\nエラー:%s").c_str(), fields[0].toInt() + 1,
                     fields[1].toInt() + 1, platform::toCp932(fields.mid(4).join(QLatin1Char('\t'))).c_str());
        text += where;
    }
    return text;
}

void CveltoMainFrame::OpenScriptEditor()
{
    // There is one editor at a time: if it exists it is shown again, with whatever it holds.
    if (m_pScriptDlg) {
        m_pScriptDlg->ShowWindow(SW_SHOW);
        return;
    }
    CveltoApp* app = veltoApp();
    auto* child = dynamic_cast<CveltoChildFrame*>(app ? app->GetActiveChildFrame() : nullptr);
    auto* dlg = new CtoolScriptDlg(app ? app->m_pAppParam : nullptr, this, child ? child->GetDirection() : -1, this);
    m_trayIcon.Show(TRUE);
    // The pointer is set only after the dialog has opened, so the other methods do not meet a
    // half-made editor. One that fails to open is deleted here.
    if (dlg->Open())
        m_pScriptDlg = dlg;
    else
        delete dlg;
}

// Starts a script for the editor without making it the frame's running script: m_nScriptPid and
// the waiter thread are not touched. The token is also kept by process id, because that id is what
// EditorScriptEnded is given. The result is 0 if the process could not start.
long CveltoMainFrame::StartEditorScript(const std::vector<std::string>& argv, const CString& errorFile)
{
    const CString token = QUuid::createUuid().toString(QUuid::Id128).toStdString().c_str();
    std::vector<std::string> env = {std::string(kScriptTokenVariable) + "=" + token.str()};
    if (!errorFile.IsEmpty())
        env.push_back("QUILLON_SCRIPT_ERRORS=" + platform::toOsPath(errorFile.GetString()));
    const long pid = platform::startProcess(argv, env);
    if (!pid) {
        AfxMessageBox(strerror(errno), MB_OK);
        return 0;
    }
    m_scriptTokens.push_back(token);
    m_editorTokens[pid] = token;
    m_trayIcon.Show(TRUE);
    m_trayIcon.Animate(TRUE);
    return pid;
}

void CveltoMainFrame::EditorScriptEnded(long pid)
{
    auto it = m_editorTokens.find(pid);
    if (it != m_editorTokens.end()) {
        // The token is withdrawn before the map entry goes, because it->second is read from that
        // entry. For an unknown process id just the animation is stopped.
        m_scriptTokens.erase(std::remove(m_scriptTokens.begin(), m_scriptTokens.end(), it->second),
                             m_scriptTokens.end());
        m_editorTokens.erase(it);
    }
    m_trayIcon.Animate(FALSE);
}

// A pair view whose pane does not translate, no view printing and no
// script running already.
BOOL CveltoMainFrame::CanRunToolScript()
{
    CveltoApp* app = veltoApp();
    auto* child = dynamic_cast<CveltoChildFrame*>(app ? app->GetActiveChildFrame() : nullptr);
    CveltoView* view = child ? child->GetPairView() : nullptr;
    return view && view->GetEdit() && !view->m_bPrinting && !view->GetEdit()->IsTranslating() && !IsScriptRunning();
}

void CveltoMainFrame::OnToolScript()
{
    CveltoApp* app = veltoApp();
    auto* child = dynamic_cast<CveltoChildFrame*>(app ? app->GetActiveChildFrame() : nullptr);
    CveltoView* view = child ? child->GetPairView() : nullptr;
    if (!view)
        return;
    const int direction = child->GetDirection();
    CdataNBase* model = view->GetEdit()->GetModel();
    const char* dataText = model && model->IsEmptyDocument() ? "Opened" : "New";
    // A negative key state means that the key is down: with Shift held, the command opens the
    // editor instead of the selection dialog.
    if (GetKeyState(VK_SHIFT) < 0) {
        OpenScriptEditor();
        return;
    }
    CtoolScriptSelectDlg dlg(app->m_pAppParam, m_pMsgApi.get(), this);
    if (dlg.DoModal() != IDOK || dlg.m_strScriptPath.IsEmpty())
        return;
    CtoolScriptData data;
    data.SetPath(dlg.m_strScriptPath);
    data.SetDataType(dataText);
    data.SetShowRunning(TRUE);
    // Started without waiting, so the window stays usable while the script runs. OnScriptEnd later
    // clears up and reports a failure.
    RunScript(direction, data, FALSE);
}

LRESULT CveltoMainFrame::OnScriptEnd()
{
    // The token is withdrawn first, so calls that still carry it are no longer accepted once the
    // script has ended.
    m_scriptTokens.erase(std::remove(m_scriptTokens.begin(), m_scriptTokens.end(), m_strScriptToken),
                         m_scriptTokens.end());
    m_strScriptToken.Empty();
    // A script's open dialog may have raised the defined-word processing.
    if (CdefwordMgr::IsProcessing())
        CdefwordMgr::EndProcess();
    // An error file was named only for a script nobody waits for. The failure of a script that was
    // waited for is not shown here, as RunScript returns it to its caller.
    if (!m_strScriptErrors.IsEmpty()) {
        // The waiter has stored the code before it posted the end.
        const DWORD code = m_dwScriptExitCode.load();
        std::string report;
        platform::readAll(platform::toOsPath(m_strScriptErrors.GetString()), report);
        CdataAppParam::DeleteFileIfExists(m_strScriptErrors.GetString());
        m_strScriptErrors.Empty();
        if (code != 0)
            m_pMsgApi->Display(MSGSTYLE_BOX_ERROR, "%s",
                               ScriptFailureText(m_strScript, int(code), report.c_str()).GetString());
    }
    m_trayIcon.Animate(FALSE);
    m_trayIcon.Show(FALSE);
    // Cleared near the end, after any error box. This is also what lets the wait loop in RunScript
    // finish.
    m_nScriptPid = 0;
    SetStatusText("");
    return 0;
}

LRESULT CveltoMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != MAIN_TRAY_ICON_ID)
        return 0;
    if (lParam == WM_LBUTTONUP) {
        m_bTrayShown = !m_bTrayShown;
        ShowWindow(m_bTrayShown ? SW_SHOW : SW_HIDE);
    } else if (lParam == WM_RBUTTONUP) {
        CMenu menu;
        // The submenu is asked for only if the menu resource could be loaded. The popup opens at
        // the mouse pointer, as the notice itself brings no position.
        if (CMenu* popup = menu.LoadMenu(MAIN_MENU_TRAY) ? menu.GetSubMenu(0) : nullptr) {
            const QPoint at = QCursor::pos();
            popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
        }
    }
    return 0;
}

void CveltoMainFrame::OnToolScriptEnd()
{
    m_trayIcon.Animate(FALSE);
    m_trayIcon.Show(FALSE);
    const long pid = m_nScriptPid.load();
    if (!pid || !m_waitThread.joinable())
        return;
    // Ten tries 100 ms apart; a script that outlives them (it ignores the
    // request to end) is killed, so that the wait for its waiter ends.
    bool ended = false;
    // The flag is read before each request, so the loop stops once the waiter has seen the process
    // end. The interface thread is held up for about one second at most.
    for (int round = 0; round < 10 && !(ended = m_bScriptReaped.load()); ++round) {
        platform::terminateProcess(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        platform::killProcess(pid);
    // After the join the waiter is gone, but the end message it posted is still in the queue.
    // OnScriptEnd will run for it and withdraw the token; with the error file's name emptied
    // below, it reports nothing.
    m_waitThread.join();
    m_nScriptPid = 0;
    // The user ended it: no report of a failure follows.
    if (!m_strScriptErrors.IsEmpty()) {
        CdataAppParam::DeleteFileIfExists(m_strScriptErrors.GetString());
        m_strScriptErrors.Empty();
    }
    m_pMsgApi->Display(MSGSTYLE_BOX_ERROR, J("スクリプトの実行を中断しました。\r\n%s").c_str(),
                       platform::userPath(m_strScript.GetString()).c_str());
    m_strScript.Empty();
}

// ------------------------------------------------------------------ messages

LPARAM CveltoMainFrame::RegisterTmRequest(CengineAccessParam* param)
{
    // The caller gets a number to pass in a message instead of the address. The map holds a bare
    // pointer, so the block has to be unregistered before it goes away.
    const LPARAM id = m_nNextTmRequest++;
    m_tmRequests[id] = param;
    return id;
}

void CveltoMainFrame::UnregisterTmRequest(LPARAM id) { m_tmRequests.erase(id); }

LRESULT CveltoMainFrame::OnTmemSearchNotify(WPARAM wParam, LPARAM lParam)
{
    // The low byte of wParam is the notice: 1 a search has begun, 2 it has ended, 3 a request for
    // the engine, 10 run a search again.
    const int code = static_cast<int>(wParam & 0xFF);
    QUILLON_TRACE(4, "CveltoMainFrame::OnTmemSearchNotify Code = %d\n", code);
    switch (code) {
    case 1:
    case 2:
        // The search state changes only if lParam names an existing window. The commands and tool
        // bars are refreshed in either case.
        if (IsWindow(reinterpret_cast<HWND>(lParam)))
            m_bTmSearching = code == 1;
        SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        UpdateToolBarsCmdUI(0, FALSE);
        break;
    case 10: {
        if (!IsWindow(reinterpret_cast<HWND>(lParam)))
            break;
        // Bits 8 to 15 choose the search to run again: 0 exact, 4 keyword, 1 and 3 fuzzy, 2 none.
        if ((wParam & 0xFFFF) < 1280) {
            // The limit 1280 is 5 * 256, so the byte used as index is at most 4 and stays within
            // the five entries. For example, 0x040A is notice 10 with index 4, the keyword search.
            static const UINT kRerun[] = {MAIN_CMD_TM_SEARCH_EXACT, MAIN_CMD_TM_SEARCH_FUZZY, 0,
                                          MAIN_CMD_TM_SEARCH_FUZZY, MAIN_CMD_TM_SEARCH_KEYWORD};
            if (const UINT id = kRerun[(wParam >> 8) & 0xFF])
                OnTrmCommand(id);
        }
        SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        UpdateToolBarsCmdUI(0, FALSE);
        break;
    }
    case 3: {
        // Any process may post this message: lParam is taken only as the id
        // of a request block the library registered here, never as a pointer.
        auto it = m_tmRequests.find(lParam);
        if (it == m_tmRequests.end())
            break;
        CengineAccessParam* param = it->second;
        // The answer is posted to this window at the end, so a request whose client no longer
        // exists is dropped before the engine is asked.
        const HWND client = param->GetClientWnd();
        if (!IsWindow(client))
            break;
        if (auto* engine = static_cast<CengineAccessBase*>(param->GetParamData())) {
            engine->Request(3, nullptr);
            engine->Request(9, param);
            param->SetResultCode(engine->GetResultCode());
            engine->Request(4, nullptr);
        } else {
            // No connection in the block: the translation commands ask the
            // active window's engine, as the run's own engine request does.
            CcmdTrsFactory commands;
            DcmdTrsEngineArgs args;
            args.word[2] = reinterpret_cast<UINT_PTR>(param);
            commands.Execute(TRS_CMD_ENGINE_REQUEST, &args);
        }
        ::PostMessage(client, WM_TMEM_SEARCH_NOTIFY, 4, 0);
        break;
    }
    default: break;
    }
    return 0;
}

LRESULT CveltoMainFrame::OnBroadcastClose(UINT message, LPARAM lParam)
{
    // A broadcast that comes back to its sender changes nothing. One from
    // another process arrives with lParam 0, after the bus vouched for it.
    if (reinterpret_cast<HWND>(lParam) == m_hWnd)
        return 2;
    CveltoApp* app = veltoApp();
    // What is closed here is marked for opening again, which OnActivate does. The memory is closed
    // and marked only if it was ready, so one that was not started is not opened by this.
    if (message == MV_BROADCAST_CLOSE_ALL_USER_DICT) {
        if (app && app->m_pAppParam)
            app->m_pAppParam->CloseUserDictAll(-1);
        m_bReopenUserDicts = TRUE;
    } else if (CtrmAccessManage* trm = GetTrmAccessManage(FALSE)) {
        trm->TMCloseAllDB();
        m_bReopenTmDbs = TRUE;
    }
    return 0;
}

LRESULT CveltoMainFrame::OnToolBarWndNotify(WPARAM wParam, LPARAM lParam)
{
    // The sheet places the controls again while it changes the bars.
    if (m_bCustomizingToolBars)
        return 0;
    // The low word names the control and the high word the event, as in a command message; lParam
    // brings the control's window.
    const UINT control = LOWORD(wParam), code = HIWORD(wParam);
    const HWND hwnd = reinterpret_cast<HWND>(lParam);
    // The handle is remembered only if it equals that of the frame's own box with the same id. The
    // check further down relies on these remembered handles.
    if (code == CCommandToolBar::NOTICE_CREATED) {
        if (control == kStyleCombo && hwnd == m_wndStyleCombo.GetSafeHwnd())
            m_hwndStyleCombo = hwnd;
        else if (control == kKeywordCombo && hwnd == m_wndKeywordCombo.GetSafeHwnd())
            m_hwndKeywordCombo = hwnd;
        return 0;
    }
    // Only a box the bars announced is read: lParam is no window of anyone else's.
    const bool known = hwnd && ((control == kStyleCombo && hwnd == m_hwndStyleCombo) ||
                                (control == kKeywordCombo && hwnd == m_hwndKeywordCombo));
    if (code != CCommandToolBar::NOTICE_RETURN || !known)
        return 0;
    CString text;
    CWnd::FromHandle(hwnd)->GetWindowText(text);
    if (text.IsEmpty())
        return 0;
    // The keyword goes into the history and the box before the search command is sent, so the
    // search starts with both up to date. SendMessage returns after the command has been handled.
    // An empty box has already ended the method, so it starts no search.
    if (CveltoApp* app = veltoApp(); app && app->m_pAppParam)
        app->m_pAppParam->AddKeywordHistory(text);
    SetWebKeyword(text);
    if (CveltoView* view = activePairView(this))
        view->GetEdit()->ClearMarks(TRUE);
    SendMessage(WM_COMMAND, MAIN_CMD_WEB_SEARCH, 0);
    return 0;
}

void CveltoMainFrame::OnActivate(UINT nState)
{
    // Deactivation needs nothing. The two marks are cleared after use, so just the first
    // activation after a broadcast opens things again.
    if (nState == WA_INACTIVE)
        return;
    // What another process made us give up comes back once the user is here again.
    if (m_bReopenUserDicts) {
        if (CveltoApp* app = veltoApp(); app && app->m_pAppParam)
            app->m_pAppParam->ReopenUserDictAll(-1, -1);
        m_bReopenUserDicts = FALSE;
    }
    if (m_bReopenTmDbs) {
        if (CtrmAccessManage* trm = GetTrmAccessManage(FALSE))
            trm->TMReopenAllDB();
        m_bReopenTmDbs = FALSE;
    }
}

LRESULT CveltoMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MV_BROADCAST_CLOSE_ALL_USER_DICT || message == MV_BROADCAST_CLOSE_ALL_USER_TMDB)
        return OnBroadcastClose(message, lParam);
    // There is no return here: the base class must still get the activation message for its own
    // handling, unlike the private messages around it.
    if (message == WM_ACTIVATE)
        OnActivate(static_cast<UINT>(wParam & 0xFFFF));
    if (message == WM_TMEM_SEARCH_NOTIFY)
        return OnTmemSearchNotify(wParam, lParam);
    if (message == WM_SCRIPT_END_NOTIFY)
        return OnScriptEnd();
    if (message == WM_YOUGO_HIGHLIGHT_NOTIFY || message == WM_YOUGO_REPLACE_NOTIFY) {
        // The notices for terms run as edit commands, through the same command classes a menu
        // command would use.
        CcmdEditFactory edit;
        edit.Execute(message == WM_YOUGO_REPLACE_NOTIFY ? ID_CMD_EDIT_TERM_REPLACE : ID_CMD_EDIT_TERM_HIGHLIGHT, nullptr);
        return 0;
    }
    if (message == MAIN_TRAY_NOTIFY)
        return OnTrayNotify(wParam, lParam);
    if (message == WM_SECTOOLBARWNDNOTIFY)
        return OnToolBarWndNotify(wParam, lParam);
    if (message == 0x38FF)
        return 0;
    return CexpWorkbook::WindowProc(message, wParam, lParam);
}

void CveltoMainFrame::OnClose()
{
    QUILLON_TRACE(4, "CveltoMainFrame::OnClose()\n");
    CveltoApp* app = veltoApp();
    // Kept for the next start, which selects it in the box again.
    if (app && app->m_pAppParam)
        app->m_pAppParam->m_webSearch.m_strPreKeyword = GetWebKeyword();
    // A running search is stopped but the window stays open, and the user has to close it again.
    // The memory is asked for only if a search is running; if it is not ready, the close goes on.
    if (CtrmAccessManage* trm = m_bTmSearching ? GetTrmAccessManage(FALSE) : nullptr) {
        trm->TMStop();
        m_pMsgApi->Display(MSGSTYLE_STATUS_INFO, "%s", J("検索を中止しました。").c_str());
        return;
    }
    if (IsScriptRunning()) {
        m_pMsgApi->Display(MSGSTYLE_BOX_ERROR, "%s", J("スクリプト実行中のため終了することはできません。").c_str());
        return;
    }
    // With m_nRestore set, the bar state saved earlier stays as it is. Saving comes after the two
    // refusals, just before the real close begins.
    if (!app || !app->m_pAppParam || !app->m_pAppParam->m_nRestore)
        SaveBarState(this, kWorkspace);
    m_pBookmarkMgr->StopRefresh();
    SetActiveView(nullptr, FALSE);
    // The frame's own close asks each modified document to be saved (Cancel
    // keeps every window open), closes the documents, then the frame.
    CexpWorkbook::OnClose();
}

void CveltoMainFrame::OnDestroy()
{
    QUILLON_TRACE(4, "CveltoMainFrame::OnDestroy()\n");
    // The editor goes before its owner; its script is ended with it.
    if (CtoolScriptDlg* editor = m_pScriptDlg) {
        // The modified mark is removed first, so Close has no changed text to deal with while the
        // owner is already being destroyed.
        editor->Editor()->SetModified(FALSE);
        editor->Close();
    }
    // The hook finds its target through the main window, so it is taken out while that window
    // still exists and no later status text can reach it.
    CmsgApi::SetStatusHook(nullptr);
    KillTimer(TIMER_BOOT_SHARED_FILES);
    KillTimer(MAIN_TIMER_UPDATE);
    m_broadcasts.leave();
    // The assignment manager goes before the temporary folder with the page files is deleted.
    m_pAssignTranMgr.reset();
    CveltoHtmlDlg::DeleteTempFolder();
    if (CveltoApp* app = veltoApp(); app && app->m_pAppParam) {
        WINDOWPLACEMENT placement;
        // The placement has to be read now, as long as the window handle is still good; it goes
        // into the settings written at exit, which the next start reads.
        GetWindowPlacement(&placement);
        app->m_pAppParam->WriteExitSections(&placement);
    }
}

void CveltoMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_BOOT_SHARED_FILES) {
        CveltoApp* app = veltoApp();
        // The timer keeps asking until the check reports that it is done, or until there is no
        // application to ask.
        if (!app || app->CheckSharedFilesOnBoot())
            KillTimer(TIMER_BOOT_SHARED_FILES);
    } else if (nIDEvent == MAIN_TIMER_CLOSE) {
        // This timer runs once. The close is posted and not sent, so it starts after the timer
        // handler has returned.
        KillTimer(MAIN_TIMER_CLOSE);
        PostMessage(WM_CLOSE);
    } else if (nIDEvent == MAIN_TIMER_UPDATE) {
        UpdateStatusPanes();
        // With TRUE, buttons that have no handler in the present state are disabled; the refresh
        // after a search notice passes FALSE and leaves those as they are.
        UpdateToolBarsCmdUI(0, TRUE);
        // Stores of freed documents kept for reuse go back once unused a while.
        CdataNKeptMappings::Process().DropIdle();
    }
}

void CveltoMainFrame::OnAccelKeys()
{
    CveltoApp* app = veltoApp();
    CoptAccelDataMgr* manager = app ? app->GetAccelDataMgr() : nullptr;
    if (!manager)
        return;
    CoptAccelDlg dialog(this);
    dialog.SetAccelDataMgr(manager);
    if (dialog.DoModal() != IDOK)
        return;
    // The manager's data changes only after OK, so Cancel leaves the present keys in force. The
    // new table is handed over first, because ApplyAndSave works on what the manager holds.
    manager->SetUserAccelData(dialog.GetAccelData());
    manager->ApplyAndSave();
}
