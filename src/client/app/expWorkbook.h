// The workbook main frame: document windows as tabs kept together by kind,
// moved by dragging one tab onto another or by the tab commands; the
// document-window base that carries the kind; the length-limited tool bar.
#pragma once

#include "platform/bars.h"
#include "platform/frame.h"

#include <array>
#include <functional>

class QMimeData;
class CexpWorkbook;

// The framework's close command of a document window.
constexpr UINT EXP_CMD_CLOSE = 57602;

// What a drop would do, as a drop target answers.
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
typedef DWORD DROPEFFECT;

// The frame's drop target for a dragged tab: the data carries the dragged
// sheet's index in the registered format "ClipbordFromatWorkBook"; points are
// in the tab strip's coordinates.
class CexpDropTarget {
public:
    explicit CexpDropTarget(CexpWorkbook* frame) : m_pFrame(frame) {}
    DROPEFFECT OnDragEnter(const QMimeData* data, POINT point);
    DROPEFFECT OnDragOver(POINT point);
    void OnDragLeave();
    BOOL OnDrop();
    // The data of a drag of the sheet at `index`: "%d" and its terminator.
    static QMimeData* MakeDragData(int index);

    int m_nDragIndex = -1;
    int m_nDropIndex = -1;

private:
    CexpWorkbook* m_pFrame;
};

class CexpWorksheet : public CMDIChildWnd {
public:
    explicit CexpWorksheet(int kind = -1) : m_nKind(kind) {}
    // 0 EJ document, 1 JE document, 2 browser window.
    int m_nKind;
    int m_bDropHighlight = 0;

    // The new window's tab goes after the last tab of its kind.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) override;
    // The close command that no view or document takes closes the window,
    // which asks its document first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};

class CexpWorkbook : public CMDIFrameWnd {
public:
    CexpWorkbook();

    // The sheets in tab order.
    std::vector<CMDIChildWnd*> GetSheets() const;
    int FindLastSheetOfKind(CMDIChildWnd* sheet) const;
    int GetActiveSheetIndex() const;
    int GetFirstVisibleSheetIndex() const;
    int GetLastMovableSheetIndex() const;
    // The sheet at position from goes to position to: dragging tab 0 onto tab
    // 2 of four gives the order 1, 2, 0, 3.
    BOOL MoveSheet(int from, int to);
    void CloseAllSheets();
    // Places a sheet just made: after the last sheet of its kind.
    void AddSheet(CMDIChildWnd* sheet);
    // After a document opened: the tabs are laid out again to their titles'
    // widths and the whole frame is repainted.
    void RecalcTabWidth();
    // The icon drawn on a sheet's tab: an icon resource, 0 for none.
    void ShowSheetIcon(CWnd* sheet, int icon);
    // A DDE command for the application, cut to 519 bytes. Under a modal
    // dialog it goes on marked as not processable ("0" for its first byte, its
    // last one dropped). The result is the command's outcome, which the caller
    // answers only now that the command ran.
    BOOL OnDDEExecute(LPCSTR command);
    // Clicks on a sheet's tab. On another sheet's tab both activate that
    // sheet; on the active sheet's tab the right button opens its kind's pop-up
    // of the tab menu at the screen point, the middle button closes the sheet.
    void OnTabRButtonDown(CMDIChildWnd* sheet, POINT screen);
    void OnTabMButtonUp(CMDIChildWnd* sheet);
    // A tab label (CP932) cut to the width, `extent` measuring it: it ends in
    // ".." once shortened, and no half character stands before the dots.
    static CString FitTabLabel(LPCSTR label, int width, const std::function<int(const CString&)>& extent);
    // The system colours (COLOR_*) a tab is painted in: fill -1 leaves the tab
    // unfilled, showing only its separator line. Raised is the active or
    // pressed tab; the drop highlight shows only on the other tabs of the 3-D style.
    struct TabColours {
        int fill;
        int text;
    };
    static TabColours GetTabColours(BOOL flat, BOOL tabsAbove, BOOL raised, BOOL dropHighlighted);
    // The flat style's light colour: the highlight with its luminance raised by
    // 100 on the 0-240 scale, at most 240.
    static COLORREF LightenHighlight(COLORREF highlight);
    // The colour of the frame's free area around the tabs: the button face,
    // in the flat style the light colour.
    static COLORREF GetPaneAreaColour(BOOL flat);
    // The kit's widest tab, tab height, corner step, widening and raise of the active tab.
    static constexpr int kMaxTabWidth = 100;
    static constexpr int kTabHeight = 23;
    static constexpr int kCornerStep = 2;
    static constexpr int kActiveWiden = 4;
    static constexpr int kActiveRaise = 2;

    // Where a tab stands: the MDI client's rectangle, the tab's position and
    // how many hidden or pinned sheets come before it, the tab width.
    struct TabPlace {
        RECT client;
        int position;
        int hiddenBefore;
        int width;
        BOOL raised, flat, above, pinned;
    };
    // The tab's outline of seven points, from its base on the client's edge
    // round its far edge and back; the raised tab of the 3-D style is wider
    // and stands higher.
    static std::array<POINT, 7> GetTabOutline(const TabPlace& place);

    // The lowest index of a visible sheet whose tab holds the point (tab strip
    // coordinates): with onSheet only that sheet's tab, else only the others'; -1 for none.
    int HitTestTab(POINT point, CMDIChildWnd* sheet, BOOL onSheet) const;
    // Moves the drop highlight to the sheet at the index (-1: none); the
    // tabs that change are painted again. The last index is one for the process.
    void SetDropHighlight(int index);
    static int GetDropHighlight();

    // Flat or 3-D tabs; tabs above (32) or below (16) the document windows.
    virtual void SetFlatTabs(BOOL flat);
    void SetTabAlignment(int align);
    BOOL m_bFlatTabs = FALSE;
    int m_nTabAlign = 32;
    CexpDropTarget m_dropTarget{this};

protected:
    QWidget* createClient() override;
};

// A tool bar that, sharing its dock row with other bars, takes at most
// m_nMaxButtonSpans of its widest button.
class CexpToolBar : public CCommandToolBar {
public:
    // The length the bar is laid out at for the requested one.
    int LimitLength(int requested, BOOL sharesRow, int widestButton) const;
    // Limited, docked in the frame's dock bar of m_nDockBarId, and another
    // shown bar of that dock bar stands on its line.
    BOOL SharesRow() const;
    int LimitedLength(int requested) override;
    int m_nMaxButtonSpans = 0;
    UINT m_nDockBarId = 0;
};
