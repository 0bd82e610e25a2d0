// CveltoMainFrame: the workbench's main window: the document windows in
// workbook tabs, the status bar with its information panes, the tool bars,
// the docking panes, the tray icon, script processes, broadcasts of other
// instances, and the order of work at close and destruction.
#pragma once

#include "bookmarkMgr.h"
#include "expWorkbook.h"
#include "toolScriptDlg.h"
#include "msgApi.h"
#include "assignTranMgr.h"
#include "trmMainCtrlBar.h"
#include "equivPane.h"
#include "tdicPane.h"
#include "platform/bars.h"
#include "platform/broadcast.h"
#include "platform/controls.h"
#include "platform/frame.h"

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class CengineAccessParam;
class CtoolScriptData;
class CtrmAccessManage;

// Ids of the main frame's bars, panes and status panes.
enum : UINT {
    MAIN_BAR_STANDARD = 59392,
    MAIN_BAR_TRANSLATE = 59396,
    MAIN_BAR_TM = 59397,
    MAIN_BAR_PANES = 59398,
    MAIN_BAR_WEB = 59399,
    MAIN_PANE_TDIC = 36081,
    MAIN_PANE_EQUIV = 36082,
    MAIN_PANE_TRM = 36083,
    MAIN_PANE_BOOKMARK = 36084,
    MAIN_PANE_ASSIGN = 36085,
    MAIN_INDICATOR_ENGINE = 59150,
    MAIN_INDICATOR_KIND = 59147,
    MAIN_INDICATOR_CARET = 59143,
    MAIN_INDICATOR_IME = 59148,
    MAIN_INDICATOR_TM = 59149,
    MAIN_CMD_SCRIPT_STOP = 36162,
    MAIN_MENU_TRAY = 704,
    MAIN_TRAY_NOTIFY = 0x801,
    MAIN_TRAY_ICON_ID = 1,
    MAIN_CMD_TOOL_SCRIPT = 36037,
    // The translation-memory menu's commands the frame runs.
    MAIN_CMD_TM_SEARCH_EXACT = 36016,
    MAIN_CMD_TM_SEARCH_FUZZY = 36018,
    MAIN_CMD_TM_SEARCH_KEYWORD = 36020,
    MAIN_CMD_TM_PATTERN_TAG = 36047,
    MAIN_CMD_TM_PATTERN_DETAG = 36048,
    MAIN_CMD_TM_ADD = 36086,
    MAIN_CMD_TM_DELETE = 36087,
    MAIN_CMD_TM_IMPORT = 36088,
    MAIN_CMD_TM_EXPORT = 36089,
    MAIN_CMD_TM_STOP = 36115,
    MAIN_CMD_TM_PREFERENCES = 36117,
    MAIN_CMD_CUSTOMIZE_TOOLBARS = 36038,
    // The buttons that are controls or open a menu on the kit's bars.
    MAIN_CMD_STYLE_COMBO = 36169,
    MAIN_CMD_KEYWORD_COMBO = 36222,
    MAIN_CMD_TEXT_SIZE = 36209,
    MAIN_MENU_TEXT_SIZE = 4,
    MAIN_CMD_WEB_SEARCH = 36211,
    // The customisation sheet's boxes: the button groups and the commands of the chosen one.
    MAIN_IDC_BUTTON_GROUP = 20510,
    MAIN_IDC_GROUP_COMMANDS = 20511,
    // The bar whose buttons are edited, its buttons, and what is done to them.
    MAIN_IDC_EDITED_BAR = 20514,
    MAIN_IDC_BAR_BUTTONS = 20515,
    MAIN_IDC_ADD_BUTTON = 20516,
    MAIN_IDC_ADD_SEPARATOR = 20517,
    MAIN_IDC_REMOVE_BUTTON = 20518,
    MAIN_IDC_BUTTON_UP = 20519,
    MAIN_IDC_BUTTON_DOWN = 20520,
    MAIN_TIMER_CLOSE = 2006,
    MAIN_TIMER_UPDATE = 2008,
    MAIN_KEYWORD_HISTORY = 9,
    MAIN_CMD_WEB_HISTORY = 36210,
    MAIN_CMD_SEARCH_ENGINE = 36221,
    MAIN_CMD_OPEN_URL = 36219,
    MAIN_ID_WEB_HISTORY_FIRST = 37200,
    MAIN_ID_SEARCH_ENGINE_FIRST = 37220,
    MAIN_ID_SEARCH_ENGINE_LAST = 37249,
    MAIN_WEB_HISTORY_SHOWN = 9,
    MAIN_SEARCH_ENGINES_SHOWN = 30,
};

class CveltoMainFrame : public CexpWorkbook, public CtoolScriptStarter {
public:
    CveltoMainFrame();
    ~CveltoMainFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Keys through the user's table of the main menu while it is in force.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;

    // The translation-memory library: whether it claims a command code, and
    // running it; 0 without a memory.
    virtual BOOL TMEnableUpdateCmdUI(UINT code);
    virtual void TMExecCommand(UINT code);
    // The application's translation-memory manager; with bNoCheck FALSE, only
    // while the library reports itself ready.
    virtual CtrmAccessManage* GetTrmAccessManage(BOOL bNoCheck);
    // Starts the memory when the start-up left it for its first use.
    void InitTrm();

    // In the pop-up of the menu bar's "履歴(&H)" item: the nine newest pages
    // of the history, newest first, in place of those shown before.
    void FillHistoryMenu(CMenu* menu);

    CString GetWebKeyword() const;
    // Puts the keyword at the top of the history unless it is there already;
    // the history keeps the newest MAIN_KEYWORD_HISTORY.
    void SetWebKeyword(LPCSTR keyword);
    std::vector<CString> GetKeywordList() const;
    // With the keyword history on: the keyword's item of the box (item 0
    // when it has none or the keyword is empty); no keyword takes the one
    // the box showed when the workbench last closed.
    void SelectWebKeyword(LPCSTR keyword = nullptr);
    void SetStatusText(LPCSTR text);
    // Downloads the shared files (all with force, else the changed ones)
    // with the user dictionaries and memories closed meanwhile, and reports:
    // 0, or the code of the failure.
    long LoadSharedFiles(BOOL force);
    // The style box with the styles of the direction (2: none, left empty),
    // the first that begins with `name` selected, else the first of all.
    void FillStyleCombo(LPCSTR name, int direction);
    // The style becomes current for the active window's direction and its
    // document parameters; with apply, the settings also reach the window's
    // engine connection and pane, and the other windows hear of the change.
    void SelectStyle(LPCSTR name, BOOL apply);
    // Disabling also empties the box; FALSE when there is no box.
    BOOL EnableStyleCombo(BOOL enable);
    // The popup under the web bar's button: the page history (36210, the
    // browser view asks for it) or the search engines with the current one
    // checked (36221). Nothing when the bar does not show the button.
    void ShowWebPopupMenu(UINT nID);
    // The icon (resource id, 0 for none) on a document window's tab.
    void SetSheetIcon(CWnd* sheet, int icon);
    int GetSheetIcon(CWnd* sheet) const;
    void UpdateToolBarsCmdUI(UINT barId, BOOL disableIfNoHandler);
    // "原文    12 :    3": the caret side, its sentence and position.
    static CString FormatCaretPane(int side, int sentence, int position);

    // Starts the script with the direction's switches; with wait, runs the
    // message loop until it ends and answers FALSE for a non-zero exit code.
    BOOL RunScript(int direction, LPCSTR scriptPath, BOOL wait, BOOL showProgress = TRUE);
    // The same for a script entry: its data, files and arguments go with it.
    // While another script runs (a filter script of a file a script opens)
    // the entry runs beside it and is always waited for.
    BOOL RunScript(int direction, const CtoolScriptData& data, BOOL wait);
    // Whether the token was given to a script that is still running.
    BOOL IsScriptToken(const CString& token) const;
    // The message of a script that ended with a non-zero code; report is the
    // host's line about where it failed (empty for other programs).
    static CString ScriptFailureText(const CString& script, int exitCode, const char* report);
    // The modeless script editor; one at a time.
    void OpenScriptEditor();
    CtoolScriptDlg* m_pScriptDlg = nullptr;
    long StartEditorScript(const std::vector<std::string>& argv, const CString& errorFile) override;
    void EditorScriptEnded(long pid) override;
    void EditorClosed() override { m_pScriptDlg = nullptr; }
    std::map<long, CString> m_editorTokens;

    BOOL IsScriptRunning() const { return m_nScriptPid.load() != 0; }
    DWORD GetScriptExitCode() const { return m_dwScriptExitCode.load(); }
    // The engine request blocks the translation-memory library may name in
    // its search notices: only these ids are taken, never a raw pointer.
    LPARAM RegisterTmRequest(CengineAccessParam* param);
    void UnregisterTmRequest(LPARAM id);

    // The tool-bar customisation sheet: a check box per bar (its id) says whether
    // it shows, and the button groups with their commands; OK applies the shown
    // states and keeps the layout in "WORKSPACE".
    void OnCustomizeToolBars();

    BOOL m_bTmSearching = FALSE;
    // Set only while the tool-bar customisation sheet is open.
    BOOL m_bCustomizingToolBars = FALSE;
    BOOL m_bReopenUserDicts = FALSE, m_bReopenTmDbs = FALSE;
    // Set at the end of the start; clear while the main window is hidden.
    BOOL m_bWindowVisible = FALSE;
    std::unique_ptr<CmsgApi> m_pMsgApi;
    CStatusBar m_wndStatusBar;
    CexpToolBar m_wndToolBars[5];
    CtdicPaneSubWnd m_wndTdicBar;
    CequivPaneSubWnd m_wndEquivBar;
    CassignTranMainCtrlBar m_wndAssignBar;
    CbookmarkMainCtrlBar m_wndBookmarkBar;
    // The bookmark manager, over the bar above.
    std::unique_ptr<CbookmarkMgr> m_pBookmarkMgr;
    CtrmMainCtrlBar m_wndTrmBar;
    // After its bar, so that it goes first.
    std::unique_ptr<CassignTranMgr> m_pAssignTranMgr;
    CTrayIcon m_trayIcon;
    CComboBox m_wndStyleCombo, m_wndKeywordCombo;
    // The boxes as their bars announced them.
    HWND m_hwndStyleCombo = nullptr, m_hwndKeywordCombo = nullptr;
    int m_nStyleSel = -1;
    CString m_strScript;

    CexpToolBar* GetToolBar(UINT id);
    CDockPane* GetPane(UINT id);

protected:
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    // ツール > キーボードのカスタマイズ: the keyboard dialog on the current keys.
    afx_msg void OnAccelKeys();
    LRESULT OnBroadcastClose(UINT message, LPARAM lParam);
    // Reopens what a broadcast closed.
    void OnActivate(UINT nState);
    LRESULT OnTmemSearchNotify(WPARAM wParam, LPARAM lParam);
    // The translation-memory menu's commands the frame runs, and their states
    // while no pair view answers for them.
    BOOL OnTrmCommand(UINT nID);
    BOOL OnUpdateTrmCommand(UINT nID, CCmdUI* pCmdUI);
    LRESULT OnScriptEnd();
    // The tray icon's clicks: the left one shows or hides the main window,
    // the right one offers the tray menu.
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // The bars' notices of their controls: a box placed (its window noted),
    // the return key in the style or keyword box (the text searched on the web).
    LRESULT OnToolBarWndNotify(WPARAM wParam, LPARAM lParam);
    void OnToolScriptEnd();
    // The tools menu's script command: the selection dialog, then the chosen
    // script on the active document window; with Shift the script editor.
    void OnToolScript();
    BOOL CanRunToolScript();
    void UpdateStatusPanes();
    void OnStyleComboSelect();
    // The pane of the id, else the tool bar.
    CWnd* switchedWindow(UINT id);
    void CreateBars();
    // The docking panes in the arrangement of [FRAME] ArrangePattern.
    void CreatePanes();
    void PostNcDestroy() override { delete this; }

    std::map<HWND, int> m_sheetIcons;
    std::vector<CString> m_keywords;
    std::atomic<long> m_nScriptPid{0};
    std::atomic<DWORD> m_dwScriptExitCode{0};
    // Set by the waiter once the script's process has ended.
    std::atomic<bool> m_bScriptReaped{false};
    // The main window was shown by a left click on the tray icon (each click toggles it).
    BOOL m_bTrayShown = FALSE;
    std::thread m_waitThread;
    // The tokens of the running scripts, each given in its environment; a
    // script proves by it that the workbench started it.
    std::vector<CString> m_scriptTokens;
    CString m_strScriptToken;
    long startScript(int direction, const CtoolScriptData& data, CString& token, const CString* errorFile = nullptr);
    CString m_strScriptErrors;
    std::map<LPARAM, CengineAccessParam*> m_tmRequests;
    // Other workbench processes of this user reach us through it; joined while the window stands.
    platform::BroadcastPeer m_broadcasts;
    LPARAM m_nNextTmRequest = 1;

    DECLARE_MESSAGE_MAP()
};
