// The main window's bars: docking panes that host a widget (a short text of their
// own before their contents come), tool bars of command buttons with their command-state
// updates, the tray icon, and the bar layout saved in the user's settings.
#pragma once

#include "platform/frame.h"

#include <map>
#include <string>
#include <vector>

class QDockWidget;
class QAction;
class QToolBar;
class QSystemTrayIcon;

// Sides of a frame a bar docks on.
#define CBRS_ALIGN_LEFT 0x1000
#define CBRS_ALIGN_TOP 0x2000
#define CBRS_ALIGN_RIGHT 0x4000
#define CBRS_ALIGN_BOTTOM 0x8000
#define CBRS_ALIGN_ANY 0xF000

// The frame's dock bars, one a side, by their control ids.
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E

// A docking pane of a frame.
class CDockPane : public CWnd {
public:
    // A pane with its caption on the side given, showing `placeholder`.
    BOOL Create(CFrameWnd* frame, UINT nID, LPCSTR caption, DWORD side, LPCSTR placeholder);
    // The pane's contents from now on (the pane owns the widget); OnSize hears
    // of each size they take.
    void SetContents(QWidget* contents);
    // The inside of the pane, where its contents stand, changed size.
    virtual void OnSize(UINT nType, int cx, int cy) { (void)nType, (void)cx, (void)cy; }
    QWidget* GetContents() const;
    void ShowPane(BOOL show);
    BOOL IsPaneVisible() const;
    // The sides (CBRS_ALIGN_* bits) the user may dock the pane on.
    void EnableDocking(DWORD dwDockStyle);
    // Docks the pane on a side as the kit's docking does: the panes given one
    // row stand along the edge one after another, a pane of another row beside
    // them; size is the pane's width on the left or right and its height at
    // the top or bottom, fraction its share of the row's length.
    void DockAt(DWORD side, int row, double fraction, int size);
};

// A tool bar of command buttons (0 = separator). A button's icon is the
// desktop theme's icon of its name, or the drawn fallback. As on the kit's
// customisable bars, the buttons may be changed after the bar was made.
class CCommandToolBar : public CWnd {
public:
    struct Button {
        UINT id;
        const char* themeIcon;  // freedesktop icon name, null for none
        const char* glyph;      // one or two characters drawn when the theme has no icon
        const char* tip;        // CP932
    };
    BOOL Create(CFrameWnd* frame, UINT nID, LPCSTR caption, const std::vector<Button>& buttons, DWORD side,
                BOOL breakBefore = FALSE);
    // Buttons the bar may be given besides those it was made with.
    void AddKnownButtons(const std::vector<Button>& buttons);
    BOOL IsKnownButton(UINT id) const;
    // The bar's buttons in order, 0 for a separator.
    std::vector<UINT> GetButtons() const;
    // The bar made anew with these buttons; ids it does not know are left out.
    // A control placed again is announced to the frame again.
    void SetButtons(const std::vector<UINT>& ids);
    // The button list to and from the user's settings, under the section given.
    BOOL SaveButtons(LPCSTR section) const;
    BOOL LoadButtons(LPCSTR section);
    // Each button asks the frame's command routing for its state.
    void UpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler);
    void ShowBar(BOOL show);
    BOOL IsBarVisible() const;
    BOOL IsButtonEnabled(UINT id) const;
    // The button's rectangle in screen coordinates; FALSE when the bar shows no such button.
    BOOL GetButtonRect(UINT id, RECT* rect) const;
    // The button of the id becomes the control (a combo box), which keeps the
    // width it was created with. The frame hears of it through the kit's
    // registered message WM_SECTOOLBARWNDNOTIFY (wParam: the notice code in
    // the high word, the control's id in the low word; lParam: the control):
    // 0x101 whenever the bar places it, 0x201 for the return key in it.
    void SetButtonWidget(UINT id, QWidget* widget);
    // Pressing the button opens pop-up `subMenu` of the menu resource below
    // it, its items' states from the frame's update handlers, its choice sent
    // to the frame.
    void SetButtonMenu(UINT id, UINT menuResource, int subMenu);
    int GetWidestButton() const;
    // The id of the frame's dock bar the bar stands in (AFX_IDW_DOCKBAR_*);
    // 0 while it floats.
    UINT GetDockBarId() const;
    BOOL IsFloating() const;
    // The window rectangles (frame coordinates) of the other shown, docked
    // tool bars of the same dock bar.
    std::vector<RECT> GetDockBarNeighbours() const;
    // Whenever the frame lays its bars out, the bar is asked for the length it
    // takes of the one its row leaves it (the frame's length less the other
    // bars' of the row); the bar's own layout then fits that length. As it
    // stands the bar takes what it is given.
    virtual int LimitedLength(int requested) { return requested; }
    // As a control bar does, the notifications of the controls on the bar
    // (WM_COMMAND) go on to the frame that owns it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    enum : UINT { NOTICE_CREATED = 0x101, NOTICE_RETURN = 0x201 };

private:
    struct Known {
        UINT id;
        std::string themeIcon, glyph, tip;
    };
    QAction* actionFor(UINT id);
    void onButton(UINT id);
    void notify(QWidget* control, UINT code) const;

    HWND m_hOwner = nullptr;
    std::vector<Known> m_known;
    std::map<UINT, QAction*> m_actions;
    std::map<UINT, std::pair<UINT, int>> m_menus;
};

// The frame's dock bars enabled one side after another, as a series of the
// frame's EnableDocking calls does: of two sides that meet in a corner, the one
// enabled first holds it.
void EnableFrameDocking(CFrameWnd* frame, const std::vector<DWORD>& sidesInOrder);

// The frame's bars (position, size, shown state, the buttons of each tool
// bar) to and from the user's settings, under the section given ("WORKSPACE").
BOOL SaveBarState(CFrameWnd* frame, LPCSTR section);
BOOL LoadBarState(CFrameWnd* frame, LPCSTR section);

// The notification-area icon.
class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    void SetTip(LPCSTR tip);
    void Show(BOOL show);
    BOOL IsShown() const { return m_bShown; }
    void Animate(BOOL on) { m_bAnimating = on; }
    BOOL IsAnimating() const { return m_bAnimating; }
    // A click on the icon sends `message` to the window, wParam `id`, lParam
    // WM_LBUTTONUP for the left button and WM_RBUTTONUP for the right one.
    void SetNotify(HWND wnd, UINT message, UINT id);
    QSystemTrayIcon* icon() const { return m_pIcon; }

private:
    QSystemTrayIcon* m_pIcon = nullptr;
    HWND m_hNotifyWnd = nullptr;
    UINT m_nNotifyMessage = 0;
    UINT m_nNotifyId = 0;
    BOOL m_bShown = FALSE;
    BOOL m_bAnimating = FALSE;
};
