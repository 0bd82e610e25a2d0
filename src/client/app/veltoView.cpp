// The pair view: its two panes, the splitter bar and its tracker, the backup
// timer; the direction views that create the panes; the web view's keyword search.
#include "veltoView.h"

#include "cmdTool.h"
#include "veltoPrint.h"

#include "veltoApp.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoMainFrm.h"

#include "dataAppParam.h"
#include "client/modules/edit/findDlg.h"
#include "client/modules/cmd/cmdTool.h"
#include "client/modules/util/utilRegMessages.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/waitcursor.h"

#include <QWidget>
#include <algorithm>


// Builds a pair of panes over one shared model and keeps a splitter bar between them. A direction
// view's OnCreate makes the panes, links them and then runs the base OnCreate, which picks the
// leading pane and hands the upper one to the document. Mouse events arrive through the surface
// and end in SetSplit, which updates the model's split state and both pane heights. GetEdit
// decides which pane receives focus, backup checks and notices. Teardown runs the other way: the
// document lets go, surfaces are detached, panes are deleted.
WORD CveltoView::s_wFindOptions[2] = {0x000A, 0x000A};
std::vector<CString> CveltoView::s_findHistory[2];

namespace {
// Null when the running application is of another class, so callers test the result.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }
}  // namespace

CveltoView::CveltoView(int direction)
    : m_nDirection(direction),
      m_pToolFactory(std::make_unique<CcmdToolFactory>()),
      m_pFindFactory(std::make_unique<CcmdFindFactory>())
{
    if (CveltoApp* app = veltoApp())
        m_pMainFrame = dynamic_cast<CveltoMainFrame*>(app->m_pMainWnd);
}

CveltoView::~CveltoView()
{
    // The dialogs go first, while the view's other members still exist.
    m_pFindDlg.reset();
    m_pJumpDlg.reset();
    DetachSurfaces();
}

QWidget* CveltoView::createWidget(QWidget* parent)
{
    // Held through a QPointer, which turns null when Qt deletes the widget; users of m_pSurface
    // therefore test it first.
    m_pSurface = new platform::Surface(this, false, parent);
    return m_pSurface;
}

void CveltoView::DetachSurfaces()
{
    if (m_pSurface)
        m_pSurface->detach();
    for (CveltoEdit* pane : {m_pUpperEdit, m_pLowerEdit})
        if (platform::Surface* surface = pane ? pane->GetSurface() : nullptr)
            surface->detach();
}

CveltoEdit* CveltoView::createPane(int direction)
{
    CveltoApp* app = veltoApp();
    return new CveltoEdit(direction, this, app ? app->m_pAppParam : nullptr);
}

int CveltoView::CreatePanes(WORD upperFlags, WORD lowerFlags)
{
    CString systemFolder, workFolder;
    HWND frame = nullptr;
    CveltoApp* app = veltoApp();
    if (app && app->m_pAppParam) {
        systemFolder = app->m_pAppParam->GetSystemPath();
        workFolder = app->m_pAppParam->GetWorkPath();
        if (CMDIChildWnd* child = app->GetActiveChildFrame(TRUE))
            frame = child->GetSafeHwnd();
    }
    // The model numbers its backup and work files after the frame's window.
    const int number = static_cast<int>(reinterpret_cast<uintptr_t>(frame) & 0x7FFFFFFF);
    // The upper pane is created first, without a model, because the lower one is then given the
    // upper one's model. That sharing makes both panes show the same document.
    if (!m_pUpperEdit || m_pUpperEdit->Create(this, upperFlags, nullptr, 4, systemFolder, workFolder, number) < 0)
        return -1;
    if (!m_pLowerEdit || m_pLowerEdit->Create(this, lowerFlags, m_pUpperEdit->GetModel(), 4, nullptr, nullptr, 0) < 0)
        return -1;
    m_pUpperEdit->m_pPartner = m_pLowerEdit;
    m_pLowerEdit->m_pPartner = m_pUpperEdit;
    return 0;
}

int CveltoView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CveltoApp* app = veltoApp();
    CFrameWnd* frame = app ? app->GetActiveChildFrame(TRUE) : nullptr;
    // A view made straight inside a frame (no template at work) belongs to that frame.
    if (!frame)
        frame = GetParentFrame();
    if (!frame)
        return -1;
    // Done before the panes are activated, so the frame already knows this view by then.
    frame->SetActiveView(this, FALSE);
    LoadFindState();
    if (m_pUpperEdit && m_pLowerEdit) {
        // 1 leads with the upper pane and 3 with the lower. With 2 no pane is activated here, and
        // m_pActiveEdit stays as it was until one leads.
        if (m_nPreferredPane == 1 || m_nPreferredPane == 3) {
            m_pActiveEdit = m_nPreferredPane == 1 ? m_pUpperEdit : m_pLowerEdit;
            m_pActiveEdit->Activate();
        }
        // The preferred pane uses the same numbers as the split states, so the default 3 opens
        // with the lower pane alone.
        if (CdataNBase* model = m_pUpperEdit->GetModel())
            model->SetSplitState(static_cast<WORD>(m_nPreferredPane));
        m_pUpperEdit->m_pFrame = m_pLowerEdit->m_pFrame = frame;
        m_pUpperEdit->PlaceInView(1);
        m_pLowerEdit->PlaceInView(1);
        HandPaneToDocument(TRUE);
    }
    m_hcurSplit = LoadCursor(nullptr, MAKEINTRESOURCE(VIEW_CURSOR_SPLIT));
    if (auto* surface = platform::Surface::of(m_hWnd))
        surface->setCursorHandle(m_hcurSplit);
    return 0;
}

// Asking also updates m_pActiveEdit. When neither pane is marked as leading, the earlier choice
// stands, which may still be null.
CveltoEdit* CveltoView::GetEdit()
{
    if (m_bPreview)
        return nullptr;
    // The pane that took the focus last leads; it is the one commands go to.
    if (m_pUpperEdit && m_pUpperEdit->m_nLeading == 1)
        m_pActiveEdit = m_pUpperEdit;
    else if (m_pLowerEdit && m_pLowerEdit->m_nLeading == 1)
        m_pActiveEdit = m_pLowerEdit;
    return m_pActiveEdit;
}

void CveltoView::ClearDocument()
{
    if (m_pUpperEdit && m_pUpperEdit->GetModel())
        m_pUpperEdit->GetModel()->ResetDocument(1, 1);
}

// Without a model the answer is the lower-only state, matching the default preferred pane.
WORD CveltoView::GetSplitState() const
{
    CdataNBase* model = m_pUpperEdit ? m_pUpperEdit->GetModel() : nullptr;
    return model ? model->GetSplitState() : static_cast<WORD>(VIEW_SPLIT_LOWER);
}

int CveltoView::ClientHeight() const { return widget() ? widget()->height() : 0; }

int CveltoView::CollapseMargin()
{
    CveltoEdit* pane = GetEdit();
    if (!pane || !pane->GetCanvas())
        return 0;
    return pane->m_nMargin + 2 * pane->GetCanvas()->GetLineHeight();
}

RECT CveltoView::GetSplitBarRect()
{
    const int W = widget() ? widget()->width() : 0, H = ClientHeight();
    CveltoEdit* pane = GetEdit();
    if (!pane)
        return RECT{0, 0, W, 5};
    const int bar = pane->m_nSplitBar;
    int top = H - bar;
    switch (GetSplitState()) {
    case VIEW_SPLIT_BOTH:
        // Keeps the whole bar visible. With H 400 and a bar of 6, an upper height of 200 puts it
        // at 200 to 206, but 395 would overrun, so it moves up to 394.
        top = pane->m_nUpperHeight + bar >= H ? H - bar : pane->m_nUpperHeight;
        break;
    case VIEW_SPLIT_LOWER: top = 0; break;
    default: break;
    }
    return RECT{0, top, W, top + bar};
}

void CveltoView::OnPaint()
{
    platform::Surface* surface = m_pSurface;
    if (!surface)
        return;
    const RECT r = GetSplitBarRect();
    auto dc = surface->dc();
    // The layer has no scroll-bar colour of its own: the menu face stands in.
    dc->FillSolidRect(r.left, r.top, r.right - r.left, r.bottom - r.top, GetSysColor(COLOR_MENU));
    dc->FillSolidRect(r.left, r.top + 1, r.right - r.left, 1, GetSysColor(COLOR_WINDOW));
    dc->FillSolidRect(r.left, r.bottom - 1, r.right - r.left, 1, GetSysColor(COLOR_3DDKSHADOW));
    dc.reset();
    surface->notePainted();
}

// Collapses to the upper pane when the window becomes too low for a useful lower one, and splits
// again when it grows. With a collapse margin of 36 and an upper height of 200 the limit is 236.
// The lower-only state is left alone. Unlike SetSplit, this sets no new upper height.
void CveltoView::OnSize(int, int cy)
{
    if (!m_pUpperEdit || !m_pLowerEdit || !m_pUpperEdit->GetModel())
        return;
    CveltoEdit* pane = GetEdit();
    CdataNBase* model = m_pUpperEdit->GetModel();
    const int t = CollapseMargin() + (pane ? pane->m_nUpperHeight : 0);
    const WORD state = model->GetSplitState();
    if (cy < t && state != VIEW_SPLIT_LOWER) {
        if (state != VIEW_SPLIT_UPPER) {
            model->SetSplitState(VIEW_SPLIT_UPPER);
            if (CWnd::GetFocus() != m_pUpperEdit)
                m_pUpperEdit->Activate();
            m_pActiveEdit = m_pUpperEdit;
        }
    } else if (state == VIEW_SPLIT_UPPER) {
        model->SetSplitState(VIEW_SPLIT_BOTH);
    }
    m_pUpperEdit->PlaceInView(1);
    m_pLowerEdit->PlaceInView(1);
    OnPaint();
}

// Needs both panes and their model, so callers check the panes first. In a one-pane state the
// visible pane takes the focus unless it has it already. Both panes get the same position, since
// each lays itself out from its own copy.
void CveltoView::SetSplit(WORD state, int position)
{
    CdataNBase* model = m_pUpperEdit->GetModel();
    model->SetSplitState(state);
    if (state == VIEW_SPLIT_LOWER || state == VIEW_SPLIT_UPPER) {
        CveltoEdit* shown = state == VIEW_SPLIT_LOWER ? m_pLowerEdit : m_pUpperEdit;
        if (CWnd::GetFocus() != shown)
            shown->Activate();
        m_pActiveEdit = shown;
    }
    m_pUpperEdit->SetUpperHeight(position);
    m_pLowerEdit->SetUpperHeight(position);
    OnPaint();
}

void CveltoView::DrawTracker(int y)
{
    // The tracker shows where the bar would go while it is dragged.
    platform::Surface* surface = m_pSurface;
    if (!surface || !m_pUpperEdit)
        return;
    // Repainting the bar first means a negative y leaves just the bar at its real place.
    OnPaint();
    if (y >= 0) {
        auto dc = surface->dc();
        dc->FillSolidRect(0, y, surface->width(), m_pUpperEdit->m_nSplitBar, GetSysColor(COLOR_3DDKSHADOW));
    }
    surface->notePainted();
}

void CveltoView::surfaceButtonDown(int x, int y, UINT, bool right)
{
    if (!right)
        OnLButtonDown(POINT{x, y});
}

void CveltoView::surfaceButtonUp(int x, int y, UINT, bool right)
{
    if (!right)
        OnLButtonUp(POINT{x, y});
}

// Starts a drag: the capture keeps moves and the release coming here even when the pointer leaves
// the bar.
void CveltoView::OnLButtonDown(POINT pt)
{
    m_nTrackY = pt.y;
    SetCapture(m_hWnd);
    m_bCapture = TRUE;
    DrawTracker(m_nTrackY);
}

void CveltoView::OnMouseMove(POINT pt)
{
    if (!m_bCapture || !m_pUpperEdit)
        return;
    // The inner max keeps the upper bound from falling below 0 in a very low window, which
    // std::clamp does not allow.
    m_nTrackY = std::clamp<int>(pt.y, 0, std::max(0, ClientHeight() - m_pUpperEdit->m_nSplitBar));
    DrawTracker(m_nTrackY);
}

// Ends the drag and settles the state. With H 400, a bar of 6 and a margin of 36, a drop at 20
// shows the lower pane alone, one at 370 (above 364) the upper alone, and one at 200 both. A
// release without a drag is ignored.
void CveltoView::OnLButtonUp(POINT pt)
{
    if (!m_bCapture || !m_pUpperEdit || !m_pLowerEdit)
        return;
    m_nTrackY = -1;
    const int H = ClientHeight();
    const int y = std::clamp<int>(pt.y, 0, std::max(0, H - m_pUpperEdit->m_nSplitBar));
    const int margin = CollapseMargin();
    if (y < margin)
        SetSplit(VIEW_SPLIT_LOWER, -VIEW_SPLIT_COLLAPSED);
    else if (y > H - margin)
        SetSplit(VIEW_SPLIT_UPPER, VIEW_SPLIT_COLLAPSED);
    else
        SetSplit(VIEW_SPLIT_BOTH, y);
    DrawTracker(-1);
    m_bCapture = FALSE;
    ReleaseCapture();
}

// Toggles: a split view collapses to the preferred pane, the lower one unless that is 1, and a
// collapsed view splits at half height.
void CveltoView::OnLButtonDblClk(POINT)
{
    if (!m_pUpperEdit || !m_pLowerEdit)
        return;
    if (GetSplitState() == VIEW_SPLIT_BOTH) {
        if (m_nPreferredPane == 1)
            SetSplit(VIEW_SPLIT_UPPER, VIEW_SPLIT_COLLAPSED);
        else
            SetSplit(VIEW_SPLIT_LOWER, -VIEW_SPLIT_COLLAPSED);
    } else {
        SetSplit(VIEW_SPLIT_BOTH, ClientHeight() / 2);
    }
}

// Starts the same drag as a button press, but from a command. The pointer is moved to the middle
// of the view so that the tracker starts under it; OnLButtonUp finishes it.
void CveltoView::OnSplit()
{
    if (!m_pUpperEdit)
        return;
    m_nTrackY = ClientHeight() / 2;
    SetCapture(m_hWnd);
    m_bCapture = TRUE;
    SetFocus();
    if (widget())
        QCursor::setPos(widget()->mapToGlobal(QPoint(widget()->width() / 2, m_nTrackY)));
    DrawTracker(m_nTrackY);
}

void CveltoView::OnSetFocus()
{
    if (CveltoEdit* pane = GetEdit())
        pane->Activate();
}

void CveltoView::OnTimer(UINT_PTR id)
{
    // The document runs its backup timer on this window with the window's
    // handle as id; a running translation skips the tick.
    if (id == reinterpret_cast<UINT_PTR>(m_hWnd)) {
        CveltoEdit* pane = GetEdit();
        if (pane && !pane->IsTranslating())
            DoBackup();
    }
}

void CveltoView::DoBackup()
{
    if (auto* doc = dynamic_cast<CveltoDoc*>(GetDocument()))
        doc->DoBackup();
}

LRESULT CveltoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        OnTimer(wParam);
        return DefWindowProc(message, wParam, lParam);
    }
    if (message == WM_DESTROY) {
        // Runs while the panes still exist, then falls through to the base handling. DeletePanes
        // asks again later, which does no harm because the owner is compared first.
        HandPaneToDocument(FALSE);
        DetachSurfaces();
    }
    if (message == WM_YOUGO_UPDATE_DISP_NOTIFY) {
        if (CveltoEdit* pane = GetEdit())
            pane->UpdateTermDisplay();
        return 0;
    }
    if (message == WM_EDIT_CHANGE_EQUIV_NOTIFY) {
        CveltoEdit* pane = GetEdit();
        if (!IsWindow(reinterpret_cast<HWND>(lParam)) || !pane)
            return 0;
        // A phrase counts when something is selected and bit 0x20 of its type is set: 0x21 passes,
        // 0x11 does not. Notices 1 and 2 need one; 3 and 4 do not.
        const bool phrase = pane->GetSelectionKind() != 0 && (pane->GetSelectionType() & 0x20);
        if ((wParam == 1 || wParam == 2) && !phrase) {
            RefuseWithoutPhrase(pane);
        } else if (wParam == 1) {
            RunCommand(VIEW_EQUIV_FIRST);
        } else if (wParam == 2) {
            RunCommand(36125);
        } else if (wParam == 3) {
            // Flipped before the command runs, so the command sees the new value.
            pane->m_nEquivFlag = !pane->m_nEquivFlag;
            RunCommand(36002);
        } else if (wParam == 4) {
            RunCommand(36035);
        }
        return 0;
    }
    if (message == WM_OPT_CHANGE_TDIC_NOTIFY)
        return 0;  // the dictionary pane comes with its issue
    return CView::WindowProc(message, wParam, lParam);
}

void CveltoView::RefuseWithoutPhrase(CveltoEdit* pane)
{
    // The text goes in as an argument to "%s", so it is not read as a format. Without a message
    // object the list is still cleared.
    if (CmsgApi* msg = pane->GetMsgApi())
        msg->Display(MSGSTYLE_STATUS_INFO, "%s", J("訳語対応されていません。").c_str());
    pane->OnCmdMsg(EDITN_CMD_CLEAR_EQUIV, CN_COMMAND, nullptr, nullptr);
}

// ------------------------------------------------------------ direction views

namespace {
constexpr WORD kUpperEJ = 0x0500, kLowerEJ = 0x0900, kUpperJE = 0x0400, kLowerJE = 0x0800;
}  // namespace

int CveltoView::CreateDirectionPanes(LPCREATESTRUCT lpcs, WORD upperFlags, WORD lowerFlags)
{
    // createPane is virtual, and calling it during creation rather than in the constructor lets an
    // override take effect.
    m_pUpperEdit = createPane(m_nDirection);
    m_pLowerEdit = createPane(m_nDirection);
    if (CreatePanes(upperFlags, lowerFlags) < 0)
        return -1;
    // The qualified name is needed: a plain OnCreate would reach the direction view's override,
    // which calls this method again without end. The panes must exist by now, because the base
    // links them to the frame and document only when both are there.
    return CveltoView::OnCreate(lpcs) == -1 ? -1 : 0;
}

void CveltoView::HandPaneToDocument(BOOL give)
{
    auto* doc = dynamic_cast<CveltoDoc*>(GetDocument());
    if (!doc || !m_pUpperEdit)
        return;
    if (give)
        doc->SetPairOwner(m_pUpperEdit);
    else if (doc->GetPaneOwner() == m_pUpperEdit)
        doc->SetPairOwner(nullptr);
}

// The document lets go before the delete, or it would keep a dangling pointer. Nulling the
// pointers lets the base destructor's DetachSurfaces skip the deleted panes.
void CveltoView::DeletePanes()
{
    HandPaneToDocument(FALSE);
    delete m_pUpperEdit;
    delete m_pLowerEdit;
    m_pUpperEdit = m_pLowerEdit = m_pActiveEdit = nullptr;
}

CveltoViewEJ::CveltoViewEJ() : CveltoView(0) {}
CveltoViewEJ::~CveltoViewEJ() { DeletePanes(); }
int CveltoViewEJ::OnCreate(LPCREATESTRUCT lpcs) { return CreateDirectionPanes(lpcs, kUpperEJ, kLowerEJ); }

CveltoViewJE::CveltoViewJE() : CveltoView(1) {}
CveltoViewJE::~CveltoViewJE() { DeletePanes(); }
int CveltoViewJE::OnCreate(LPCREATESTRUCT lpcs) { return CreateDirectionPanes(lpcs, kUpperJE, kLowerJE); }
