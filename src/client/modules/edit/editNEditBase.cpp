// The pair-edit pane: creation, placement, repaints through the display, the
// model's pane services, caret and selection forwarders and window input.
#include "editNEditBase.h"

#include "client/modules/cmd/cmdEquiv.h"
#include "client/modules/data/dataNExport.h"
#include "client/modules/data/dataNIo.h"
#include "client/modules/util/utilSjis.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/ime.h"
#include "platform/msgmap.h"

#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

// Translates a virtual key to the display's own key code. The -1 for every other key makes
// OnKeyDown drop it; typed characters come in through OnChar instead.
int displayKey(UINT vk)
{
    switch (vk) {
    case VK_TAB: return EDITN_KEY_TAB;
    case VK_RETURN: return EDITN_KEY_ENTER;
    case VK_BACK: return EDITN_KEY_BACK;
    case VK_DELETE: return EDITN_KEY_DELETE;
    case VK_HOME: return EDITN_KEY_HOME;
    case VK_END: return EDITN_KEY_END;
    case VK_NEXT: return EDITN_KEY_PAGEDOWN;
    case VK_PRIOR: return EDITN_KEY_PAGEUP;
    case VK_UP: return EDITN_KEY_UP;
    case VK_DOWN: return EDITN_KEY_DOWN;
    case VK_RIGHT: return EDITN_KEY_RIGHT;
    case VK_LEFT: return EDITN_KEY_LEFT;
    default: return -1;
    }
}

// The high bit of GetKeyState means that the key is down; the low bit is only the toggle state and
// must not count.
bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// The map routes only the timer message, which serves both the drag scroll and the paced repaint.
// Mouse buttons, mouse moves and focus changes come in through the surface methods further down.
BEGIN_MESSAGE_MAP(CeditNEditBase, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

CeditNEditBase::CeditNEditBase() : m_pOwnMsg(std::make_unique<CmsgApi>()), m_pMsgApi(m_pOwnMsg.get()) {}

// Takes the pane apart from the outside in: window, partner links, display, canvas and last the
// model. Each step relies on the later ones still being there, so the order must be kept.
CeditNEditBase::~CeditNEditBase()
{
    // The handle must still name a window here, so this comes before DestroyWindow.
    if (m_hWnd)
        platform::setImeCompositionPosition(m_hWnd, POINT{-1, -1});
    // The caret may already belong to another window, which must keep it.
    if (platform::caretState().owner == m_hWnd && m_hWnd)
        DestroyCaret();
    // The window goes first: the focus and paint events of its end still find
    // the display and the canvas; after it nothing reaches this object.
    if (auto* surface = GetSurface())
        surface->detach();
    if (m_hWnd)
        DestroyWindow();
    // The partner that shares the model forgets it when it goes with this pane.
    if (m_pPartner && (m_wFlags & EDITN_FLAG_OWNER) && m_pPartner->m_pModel == m_pModel)
        m_pPartner->m_pModel = nullptr;
    // The partner calls through this pointer when it leads, so it must not be left pointing at a
    // destroyed pane.
    if (m_pPartner && m_pPartner->m_pPartner == this)
        m_pPartner->m_pPartner = nullptr;
    // m_pDisplay only points into m_pDispPair and owns nothing, so it is cleared along with it.
    m_pDispPair.reset();
    m_pDisplay = nullptr;
    // The canvas draws with the model's palette: it goes before the model.
    m_pCanvas.reset();
    // A model that outlives this pane must not lead its focus back here.
    if (m_pModel && m_pModel->GetLastFocusPane() == this)
        m_pModel->SetLastFocusPane(nullptr);
    // OnSetFocus of another pane casts the leading pane and calls it, so a surviving model must
    // drop this one.
    if (m_pModel && m_pModel->GetLeadingPane() == this)
        m_pModel->SetLeadingPane(nullptr);
    // Only the pane that created the model deletes it; a model passed to Create belongs to its
    // giver.
    if (m_wFlags & EDITN_FLAG_OWNER)
        delete m_pModel;
    m_pModel = nullptr;
}

// Null brings back the pane's own message object, so m_pMsgApi always has a target.
void CeditNEditBase::SetMsgApi(CmsgApi* msg)
{
    m_pMsgApi = msg ? msg : m_pOwnMsg.get();
    // The palette belongs to the model and is shared, so only the owning pane decides where its
    // messages go.
    if (m_pPalette && (m_wFlags & EDITN_FLAG_OWNER))
        m_pPalette->SetMsgApi(m_pMsgApi);
}

std::unique_ptr<CeditNCanvas> CeditNEditBase::createCanvas() { return std::make_unique<CeditNCanvas>(); }

// Builds the pane in order of need: model, palette, window, canvas, display. Returns 0 or a
// negative code. A failure after the model step leaves the finished parts in the members, and the
// destructor releases them.
short CeditNEditBase::Create(CView* view, WORD flags, CdataNBase* model, int margin, const char* systemFolder,
                             const char* workFolder, int documentNumber)
{
    if (!view)
        return -1;
    m_pView = view;
    m_wFlags = flags;
    // The margin is at least 2, so a caller's 0 or negative value becomes 2.
    m_nMargin = margin < 2 ? 2 : margin;
    if (model) {
        m_pModel = model;
    } else {
        m_pModel = new CdataNBase;
        // Until Init succeeds the owner flag is not set and the destructor would not delete the
        // model, so a failure has to delete it right here.
        int rc = m_pModel->Init(this, flags, systemFolder, workFolder, documentNumber);
        if (rc < 0) {
            delete m_pModel;
            m_pModel = nullptr;
            return static_cast<short>(rc);
        }
        // From here on the destructor is responsible for deleting the model.
        m_wFlags |= EDITN_FLAG_OWNER;
    }
    // Both panes of the view colour through the model's one table.
    m_pPalette = m_pModel->GetPalette();
    if (m_wFlags & EDITN_FLAG_OWNER)
        m_pPalette->SetMsgApi(m_pMsgApi);
    auto* surface = new platform::Surface(this, true);
    if (!CWnd::Create(surface, view, 1, WS_CHILD | WS_VISIBLE | WS_VSCROLL))
        return -1;
    // The surface takes the view's size first, because the width and height read next are the
    // pane's starting measures. SetPaneRect later takes the scroll bar off the text width.
    if (QWidget* parent = view->widget())
        surface->resize(parent->size());
    m_nTextWidth = surface->width();
    m_nHeight = surface->height();
    m_pCanvas = createCanvas();
    short rc = m_pCanvas->Bind(this, m_pPalette);
    if (rc < 0)
        return rc;
    m_pDispPair = std::make_unique<CeditNDispPair>();
    rc = m_pDispPair->Init(this);
    if (rc < 0)
        return rc;
    // Set only once Init has succeeded. Most handlers test this pointer, so events that arrive
    // during creation, such as a resize, are ignored.
    m_pDisplay = m_pDispPair.get();
    // Sentence count 0 and top -1 stand until the first repaint sets the real values.
    m_pCanvas->SetScroll(0, -1);
    m_hcurArrow = LoadCursor(nullptr, IDC_ARROW);
    m_hcurIBeam = LoadCursor(nullptr, IDC_IBEAM);
    m_hcurNumber = LoadCursor(nullptr, MAKEINTRESOURCE(EDITN_CURSOR_NUMBER));
    m_hcurMark = LoadCursor(nullptr, MAKEINTRESOURCE(EDITN_CURSOR_MARK));
    m_hcurWait = LoadCursor(nullptr, IDC_WAIT);
    m_hcurBookmark = m_hcurNumber;
    m_nScrollTimer = 0;
    // A position outside the window, until the first mouse event stores a real one.
    m_ptMouse = POINT{-1, -1};
    return 0;
}

platform::Surface* CeditNEditBase::GetSurface() const { return platform::Surface::of(m_hWnd); }

// ---------------------------------------------------------------- placement

void CeditNEditBase::PlaceInView(int move)
{
    if (!m_pView || !m_pView->widget())
        return;
    // The split bar's thickness is taken off the height, so that the panes leave it free.
    const int W = m_pView->widget()->width(), H = m_pView->widget()->height(), bar = m_nSplitBar;
    // Without a model the view is treated as split state 1, which shows a single pane.
    const WORD split = m_pModel ? m_pModel->GetSplitState() : 1;
    const bool upper = (m_wFlags & EDITN_FLAG_UPPER) != 0;
    // State 2 shows both panes. With H 600, a bar of 4 and an upper height of 200, the upper pane
    // takes 0 to 200 and the lower one starts at 204 with height 396. In state 3 the upper pane
    // shrinks to height 0 and the lower one fills the rest below the bar. Otherwise the lower pane
    // is parked at the bottom edge with height 0.
    if (split == 2)
        upper ? SetPaneRect(0, 0, W, m_nUpperHeight, move)
              : SetPaneRect(0, bar + m_nUpperHeight, W, H - bar - m_nUpperHeight, move);
    else if (split == 3)
        upper ? SetPaneRect(0, 0, W, 0, move) : SetPaneRect(0, bar, W, H - bar, move);
    else
        upper || !(m_wFlags & EDITN_FLAG_LOWER) ? SetPaneRect(0, 0, W, H - bar, move) : SetPaneRect(0, H, W, 0, move);
}

// The height is stored in any split state but takes effect only in state 2; the other states set
// their own heights.
void CeditNEditBase::SetUpperHeight(int height)
{
    m_nUpperHeight = height;
    PlaceInView(1);
}

// Stores the pane's measures and lays out the display again. With move 0 the widget itself stays
// put and only the numbers are updated.
void CeditNEditBase::SetPaneRect(int x, int y, int width, int height, int move)
{
    m_nHeight = height;
    m_nTextWidth = width - GetSystemMetrics(SM_CXVSCROLL);
    const int lh = m_pCanvas ? m_pCanvas->GetLineHeight() : 0;
    // Counts whole lines between the margins. With margin 2 and line height 20, a height of 203
    // gives 200 / 20 = 10 lines, while 202 gives 199 / 20 = 9. Without a canvas, or with no room
    // between the margins, it is 0, which also avoids a division by zero.
    m_nVisibleLines = lh > 0 && height > 2 * m_nMargin ? (height - 2 * m_nMargin + 1) / lh : 0;
    if (move && widget())
        widget()->setGeometry(x, y, width, height);
    // The layout comes last, when the new width, height and line count are all stored.
    if (m_pDisplay)
        m_pDisplay->Layout(1);
}

// The window already has its new size, so move is 0; setting the geometry again from here would
// start another resize.
void CeditNEditBase::OnSize(int cx, int cy)
{
    if (!m_pDisplay)
        return;
    SetPaneRect(0, 0, cx, cy, 0);
}

// ------------------------------------------------------------------ repaints

bool CeditNEditBase::IsHidden() const
{
    const WORD split = m_pModel ? m_pModel->GetSplitState() : 1;
    // Matches PlaceInView, which gives the lower pane height 0 in state 1 and the upper one height
    // 0 in state 3. A pane with neither flag is never hidden.
    return ((m_wFlags & EDITN_FLAG_LOWER) && split == 1) || ((m_wFlags & EDITN_FLAG_UPPER) && split == 3);
}

// Repaints this pane and, while it leads, its partner: `paint` runs on each
// display with its canvas open; `first` is true for this pane.
template <typename Paint>
static void paintPanes(CeditNEditBase* pane, Paint paint)
{
    // A deferred repaint is not lost: paintDue later redraws everything, whatever was asked for
    // here.
    if (pane->DeferPaint())
        return;
    // Two rounds at most: first this pane, then the partner, which pane is switched to at the end
    // of the first round.
    for (bool first : {true, false}) {
        // This ends the whole run and not just the round, so a frozen or hidden leading pane also
        // keeps its partner from being painted.
        if ((pane->m_wFlags & EDITN_FLAG_FROZEN) || pane->IsHidden() || !pane->GetDisplay())
            return;
        CeditNCanvas* canvas = pane->GetCanvas();
        // A negative result ends the repaint. Only a result of 1 is matched by EndDraw below; with
        // any other the canvas is not closed here.
        short opened = canvas->BeginDraw();
        if (opened < 0)
            return;
        paint(pane->GetDisplay(), first);
        // Read after the paint, so that the scroll bar shows the top sentence the paint left
        // behind.
        canvas->SetScroll(pane->GetDisplay()->GetSentenceCount(), pane->GetDisplay()->GetTopSentence());
        if (opened == 1)
            canvas->EndDraw();
        if (!first || !pane->m_pPartner || pane->m_nLeading != 1)
            return;
        pane = pane->m_pPartner;
    }
}

// The range and kind apply to this pane only. The partner is redrawn in full, from sentence 1 with
// count -1.
void CeditNEditBase::Redraw(int all, int first, int count, int kind)
{
    paintPanes(this, [&](CeditNDispPair* display, bool self) {
        if (self)
            display->Redraw(all, first, count, kind);
        else
            display->Redraw(1, 1, -1, 6);
    });
}

// Unlike Redraw, both panes get the same sentence and kind. The last parameter is ignored.
void CeditNEditBase::RedrawSentence(int sentence, int a, int kind, int)
{
    paintPanes(this, [&](CeditNDispPair* display, bool) { display->RedrawSentence(sentence, a, kind); });
}

void CeditNEditBase::RedrawLines(int, int, int) {}

// Calls the displays directly instead of going through paintPanes, so neither the frozen flag nor
// the hidden state is tested here. While repaints are paced and one is put off, only the line
// tables are brought up to date.
void CeditNEditBase::RepaintSentence(int sentence)
{
    if (DeferPaint()) {
        // The line tables still follow the sentence, and the caret stays in view.
        for (CeditNEditBase* pane : {this, m_nLeading == 1 ? m_pPartner : nullptr}) {
            CeditNDispPair* display = pane ? pane->GetDisplay() : nullptr;
            int part = 6;
            // Only the active pane scrolls to its caret, and only after its line table was rebuilt
            // without error.
            if (display && display->RebuildFrom(sentence, &part, nullptr) >= 0 && pane->IsActivePane())
                display->EnsureCaretVisible();
        }
        return;
    }
    if (m_pDisplay)
        m_pDisplay->RedrawSentence(sentence, 0, 6);
    if (m_pPartner && m_nLeading == 1 && m_pPartner->m_pDisplay)
        m_pPartner->m_pDisplay->RedrawSentence(sentence, 0, 6);
}

// Switching the pacing off paints a pending repaint at once, so the pane doesn't stay out of date.
void CeditNEditBase::PaceRepaints(BOOL on)
{
    m_bPaced = on != FALSE;
    if (!m_bPaced && m_bPaintDue)
        paintDue();
}

// Answers true when the caller must skip its paint. It lets one paint through per 100 ms and
// leaves the rest to a timer. If the last paint was 30 ms ago, a 70 ms timer starts and the answer
// is true; if it was 120 ms ago, the paint goes ahead and the clock restarts.
bool CeditNEditBase::DeferPaint()
{
    constexpr auto kFrame = std::chrono::milliseconds(100);
    if (!m_bPaced)
        return false;
    // The timer already runs and its repaint covers the whole pane, so this request needs nothing
    // more.
    if (m_bPaintDue)
        return true;
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_lastPaint + kFrame - now);
    // Without a window or a timer nothing would bring the paint back later, so it happens now. The
    // test for a positive rest comes first, which keeps a negative value out of the unsigned timer
    // length.
    if (left.count() <= 0 || !m_hWnd || !SetTimer(EDITN_PAINT_TIMER, UINT(left.count()))) {
        m_lastPaint = now;
        return false;
    }
    m_bPaintDue = true;
    return true;
}

void CeditNEditBase::paintDue()
{
    // A window timer repeats until it is killed, and one repaint is enough.
    KillTimer(EDITN_PAINT_TIMER);
    m_bPaintDue = false;
    m_lastPaint = std::chrono::steady_clock::now();
    // Pacing is off during the redraw. Otherwise DeferPaint would compare with the time set just
    // above, find almost the full 100 ms left and put the repaint off again.
    const bool paced = m_bPaced;
    m_bPaced = false;
    Redraw(1, 1, -1, 6);
    m_bPaced = paced;
}

// Freezes painting until EndUpdate. The freeze is a flag and not a count, so the first EndUpdate
// ends it however many calls to this came before.
void CeditNEditBase::BeginUpdate()
{
    // A pane without a partner counts as leading. A pane that does not lead freezes only itself.
    const bool leads = m_nLeading == 1 || !m_pPartner;
    // The caret goes before the freeze: a frozen display leaves it alone.
    if (leads && m_pDisplay)
        m_pDisplay->ShowCaret(0);
    m_wFlags |= EDITN_FLAG_FROZEN;
    if (leads && m_pPartner)
        m_pPartner->m_wFlags |= EDITN_FLAG_FROZEN;
}

void CeditNEditBase::EndUpdate()
{
    const bool leads = m_nLeading == 1 || !m_pPartner;
    // The scroll asked for last is done while still frozen, so that the one
    // repaint below shows where it ends.
    if (m_pDisplay)
        m_pDisplay->MakeVisibleDue();
    if (leads && m_pPartner && m_pPartner->m_pDisplay)
        m_pPartner->m_pDisplay->MakeVisibleDue();
    // Has to be cleared before the calls below: a frozen display leaves the caret alone, and
    // paintPanes gives up on a frozen pane.
    m_wFlags &= ~EDITN_FLAG_FROZEN;
    if (leads && m_pDisplay)
        m_pDisplay->ShowCaret(-1);
    // The partner is released before the redraw too, or the second round of paintPanes would skip
    // it.
    if (m_pPartner && m_nLeading == 1)
        m_pPartner->m_wFlags &= ~EDITN_FLAG_FROZEN;
    Redraw(1, 1, -1, 6);
    // The caret returns only after the repaint, and only in the active pane.
    if (leads && m_pDisplay && IsActivePane())
        m_pDisplay->ShowCaret(1);
}

// Remembers one sentence as pending. An earlier one is simply forgotten, here and in the partner,
// without a repaint.
void CeditNEditBase::SetDirtySentence(int sentence)
{
    if (m_nDirtySentence) {
        m_nDirtySentence = 0;
        if (m_nLeading == 1 && m_pPartner)
            m_pPartner->FlushDirtySentence(0);
    }
    m_nDirtySentence = sentence;
    // While a range is selected the number is stored but nothing is painted.
    if (GetSelectionType() != EDITN_SEL_RANGE)
        RepaintSentence(sentence);
}

// Forgets the pending sentence, and from the leading pane also the partner's. Only a repaint value
// of exactly 1 draws it again.
void CeditNEditBase::FlushDirtySentence(int repaint)
{
    // Copied first, because the member is cleared before the repaint is decided.
    int sentence = m_nDirtySentence;
    m_nDirtySentence = 0;
    if (m_nLeading != 1 || !m_pPartner)
        return;
    // The partner does not lead, so its own call returns after clearing its number and does not
    // come back here.
    m_pPartner->FlushDirtySentence(repaint);
    if (sentence && repaint == 1 && GetSelectionType() != EDITN_SEL_RANGE)
        RepaintSentence(sentence);
}

// The leading pane lays out both panes; a call on the other one does nothing.
void CeditNEditBase::UpdateLayout()
{
    if (m_nLeading != 1)
        return;
    if (m_pDisplay)
        m_pDisplay->Layout(1);
    if (m_pPartner && m_pPartner->m_pDisplay)
        m_pPartner->m_pDisplay->Layout(1);
}

void CeditNEditBase::ResetAttrColors()
{
    for (CeditNEditBase* pane : {this, m_nLeading == 1 ? m_pPartner : nullptr}) {
        // The partner's place in the list is null unless this pane leads and has one.
        if (!pane)
            continue;
        if (pane->m_pPalette)
            pane->m_pPalette->ResetAttrColors(1);
        if (pane->m_pDisplay)
            pane->m_pDisplay->ResetDigits();
    }
}

// Maps an attribute code to a colour index. Codes below 3 and code 9 stand for themselves, and
// 1260 gives 8. The rest are looked up in the palette: slot 2 gives EDITN_ATTR_FIRST + 2, and a
// code without a slot gives 0.
int CeditNEditBase::GetAttrColorIndex(int code)
{
    if (code < 3 || code == 9)
        return code;
    if (code == 1260)
        return 8;
    int slot = m_pPalette ? m_pPalette->FindSlot(code) : -1;
    return slot >= 0 ? EDITN_ATTR_FIRST + slot : 0;
}

void CeditNEditBase::ClearTermSearch()
{
    // The model calls this at every edit: a repaint only when marks go.
    if (m_pDispPair && !m_pDispPair->m_terms.empty()) {
        // Emptied before the redraw, so that the repaint no longer finds any marks to draw.
        m_pDispPair->m_terms.clear();
        Redraw(0, 1, -1, 6);
    }
    // The bar's result is cleared even if this pane had no marks, but only while the bar is
    // visible.
    CcmdEquivSink* sink = CcmdEquivSink::Get();
    if (sink->IsBarVisible())
        sink->ClearYougoSearchResult();
}

void CeditNEditBase::SetModified()
{
    if (m_pView && m_pView->GetDocument())
        m_pView->GetDocument()->SetModifiedFlag(TRUE);
}

void CeditNEditBase::ClearModified()
{
    if (m_pView && m_pView->GetDocument())
        m_pView->GetDocument()->SetModifiedFlag(FALSE);
}

void CeditNEditBase::SetFocusToOwner()
{
    if (m_hWnd)
        SetFocus();
}

// Searches from the last sentence down, so the first hit is the answer. Sentences count from 1,
// which leaves 0 free to mean no bookmark.
int CeditNEditBase::GetLastBookmark()
{
    if (!m_pModel)
        return 0;
    for (int s = m_pModel->GetSentenceCount(); s >= 1; --s)
        if (m_pModel->IsBookmarked(s, 1))
            return s;
    return 0;
}

void CeditNEditBase::ToggleBookmark(int sentence)
{
    if (m_pModel) {
        // The current state is read first and its opposite written. The document counts as
        // modified afterwards.
        m_pModel->SetBookmark(sentence, m_pModel->IsBookmarked(sentence, 1) ? 0 : 1, 1, 1);
        SetModified();
    }
}

void CeditNEditBase::Refuse()
{
    if (m_pMsgApi)
        m_pMsgApi->Display(MSGSTYLE_STATUS_CLEAR, 0);
}

// 0 is the arrow, 1 the I-beam, and any id other than these and the mark falls back to the number
// cursor.
void CeditNEditBase::SetCursorFor(UINT id)
{
    HCURSOR c = id == 0 ? m_hcurArrow : id == 1 ? m_hcurIBeam : id == EDITN_CURSOR_MARK ? m_hcurMark : m_hcurNumber;
    if (auto* s = GetSurface())
        s->setCursorHandle(c);
}

// ----------------------------------------------------------------- forwarders

int CeditNEditBase::GetTopSentence() { return m_pDisplay ? m_pDisplay->GetTopSentence() : 0; }
int CeditNEditBase::GetTextLeft() { return m_pDisplay ? m_pDisplay->GetSourceLeft() : 0; }
int CeditNEditBase::EnsureCaretVisible() { return m_pDisplay ? m_pDisplay->EnsureCaretVisible() : 0; }

// Folds the display's separate sub-position into the offset, so callers get one number: offset 6
// with sub 1 comes back as 7. A negative result means no hit, and the offset is then not adjusted.
short CeditNEditBase::HitTest(int x, int y, int* sentence, int* offset, short* area)
{
    if (!m_pDisplay)
        return -1;
    short sub = 0, edge = 0;
    short r = m_pDisplay->HitTest(x, y, sentence, offset, &sub, area, &edge);
    if (r >= 0 && offset && sub > 0)
        *offset += sub;
    return r;
}

// Resets this pane only, unlike ClearSelection and ClearMarks, which also reach the partner while
// this pane leads.
void CeditNEditBase::ResetCaret(int redraw)
{
    if (m_pDisplay)
        m_pDisplay->Reset(7, redraw);
}

void CeditNEditBase::ClearSelection(int redraw)
{
    if (m_pDisplay)
        m_pDisplay->Reset(4, redraw);
    if (m_nLeading == 1 && m_pPartner && m_pPartner->m_pDisplay)
        m_pPartner->m_pDisplay->Reset(4, redraw);
}

void CeditNEditBase::ClearMarks(int redraw)
{
    if (m_pDisplay)
        m_pDisplay->Reset(12, redraw);
    if (m_nLeading == 1 && m_pPartner && m_pPartner->m_pDisplay)
        m_pPartner->m_pDisplay->Reset(12, redraw);
}

void CeditNEditBase::GetCaretPos(int* sentence, int* offset, short* length, short* side)
{
    if (m_pDisplay) {
        m_pDisplay->GetCaret(sentence, offset, length, side);
        return;
    }
    // Without a display each value is set to 0; a null pointer means the caller does not want that
    // value.
    if (sentence) *sentence = 0;
    if (offset) *offset = 0;
    if (length) *length = 0;
    if (side) *side = 0;
}

int CeditNEditBase::GetCaretSentence() { return m_pDisplay ? m_pDisplay->m_caret.nSentence : 0; }

// Places the caret and, unless keep is set, also saves it as the anchor for SelectToAnchor. A key
// below 1 or a negative offset or sub is ignored without notice.
void CeditNEditBase::SetCaretPos(int key, int offset, int sub, int side, int units, int keep)
{
    if (key <= 0 || offset < 0 || sub < 0 || !m_pDisplay)
        return;
    int sentence = key, index = offset;
    // In units 0 the key is turned into a sentence number and offset + sub into a character index.
    // Sub is then 0, as the index already contains it. If the model reports no numbering, the
    // caret goes to index 0.
    if (units == 0) {
        int numbered = 0;
        sentence = m_pModel->GetSentenceNo(key, &numbered);
        index = numbered ? m_pModel->GetCharIndex(sentence, side, offset + sub, 1) : 0;
        sub = 0;
    }
    m_pDisplay->SetCaret(sentence, index, static_cast<short>(sub), side);
    // With keep set the old anchor stays, so a later SelectToAnchor still starts from there.
    if (!keep)
        SaveCaret(m_pDisplay->m_caret);
}

void CeditNEditBase::MoveCaret(int sentence, int offset, int side) { SetCaretPos(sentence, offset, 0, side, GetAddressMode(), 0); }

void CeditNEditBase::SaveCaret(const DeditNCaret& caret)
{
    if (m_pDisplay)
        m_pDisplay->m_saved = caret;
}

// Selects between the saved caret and the present one, so it relies on an earlier SaveCaret or on
// a SetCaretPos without keep.
void CeditNEditBase::SelectToAnchor(BOOL redraw)
{
    if (!m_pDisplay)
        return;
    const DeditNCaret& a = m_pDisplay->m_saved;
    m_pDisplay->SelectFromCaret(a.nSentence, a.nPos + a.nSub, a.wSide, redraw);
}

WORD CeditNEditBase::GetSelectionType() { return m_pDisplay ? m_pDisplay->m_sel.wType : 0; }

// Returns TRUE if there is a selection. All six pointers are written without a test, so none may
// be null; with no display they all come back as 0.
BOOL CeditNEditBase::GetSelection(int* s1, int* p1, int* side1, int* s2, int* p2, int* side2)
{
    short a = 0, b = 0;
    *s1 = *p1 = *s2 = *p2 = 0;
    const WORD type = m_pDisplay ? m_pDisplay->GetSelection(s1, p1, &a, s2, p2, &b) : 0;
    *side1 = a;
    *side2 = b;
    return type != 0;
}

// Sorts the selection type into 0 for none or a range, 2 for a multiple one, 3 for type 1 exactly
// and 1 for the rest. GetFindText chooses its source by these numbers.
int CeditNEditBase::GetSelectionKind()
{
    WORD t = GetSelectionType();
    if (t == 0 || t == EDITN_SEL_RANGE)
        return 0;
    if (t & EDITN_SEL_MULTI)
        return 2;
    return t == 1 ? 3 : 1;
}

int CeditNEditBase::HasHighlight(int second)
{
    if (!m_pDisplay)
        return 0;
    return second ? (m_pDisplay->m_second.wType & EDITN_SEL_SECOND) != 0 : (m_pDisplay->m_sel.wType & EDITN_SEL_PHRASE) != 0;
}

int CeditNEditBase::SelectSentences(int first, int last, BOOL redraw)
{
    if (m_pDisplay)
        m_pDisplay->SelectSentenceRange(first, last, redraw);
    return 0;
}

// Side 0 or 1 selects that side alone. Any other value starts on side 0 of the first sentence and
// ends on side 1 of the last.
void CeditNEditBase::SelectAll(int side)
{
    if (!m_pModel)
        return;
    const int startSide = side == 0 || side == 1 ? side : 0, endSide = side == 0 || side == 1 ? side : 1;
    const int last = m_pModel->GetSentenceCount();
    // The final 1 puts the caret at the start of the selection, not at its end.
    SetSelection(1, 0, startSide, last, m_pModel->GetLength(last, endSide, 1, 0), endSide, 1);
}

// OnKey takes Ctrl and then Shift, so this takes the same path as Shift+Enter from the keyboard.
// The two joins below do the same with Backspace and Delete.
void CeditNEditBase::InsertOneSideBreak()
{
    if (m_pDisplay)
        m_pDisplay->OnKey(EDITN_KEY_ENTER, FALSE, TRUE);
}

void CeditNEditBase::JoinWithPrevious()
{
    if (m_pDisplay)
        m_pDisplay->OnKey(EDITN_KEY_BACK, FALSE, TRUE);
}

void CeditNEditBase::JoinWithNext()
{
    if (m_pDisplay)
        m_pDisplay->OnKey(EDITN_KEY_DELETE, FALSE, TRUE);
}

// The last argument says what follows: 1 moves the caret to the start, 2 to the end, 3 only
// repaints, and anything else leaves it at the selection.
void CeditNEditBase::SetSelection(int s1, int o1, int side1, int s2, int o2, int side2, int then)
{
    if (!m_pDisplay)
        return;
    m_pDisplay->SetSelection(s1, o1, side1, s2, o2, side2, 1);
    if (then == 1 || then == 2) {
        int s = then == 1 ? s1 : s2, o = then == 1 ? o1 : o2, side = then == 1 ? side1 : side2;
        // An end that is no valid position leaves the caret where it is, but the view still
        // scrolls to it. A moved caret is saved as the new anchor too.
        if (s > 0 && o >= 0) {
            m_pDisplay->SetCaret(s, o, 0, side);
            SaveCaret(m_pDisplay->m_caret);
        }
        m_pDisplay->EnsureCaretVisible();
    } else if (then == 3)
        Redraw(1, 1, -1, 6);
}

// Tells whether an offset lies in a highlighted phrase and, if start is given, where that phrase
// begins.
int CeditNEditBase::FindHighlightedPhrase(int sentence, int offset, int side, int* start)
{
    if (!m_pDisplay)
        return 0;
    int hs = 0;
    DeditNHighlight h;
    m_pDisplay->GetPhraseHighlight(&hs, &h, 0);
    // The display keeps a highlight for one sentence, so any other sentence, or 0 for none, has no
    // match.
    if (hs != sentence || hs <= 0)
        return 0;
    // One table holds the source ranges first and the translation ranges after them. With 3 source
    // and 2 translation ranges, side 0 looks at entries 0 to 2 and the other side at 3 and 4.
    int first = side == 0 ? 0 : h.nSource, n = side == 0 ? h.nSource : h.nTranslation;
    // The limit of 10 keeps the index inside the table whatever the counts say.
    for (int k = 0; k < n && first + k < 10; ++k) {
        const auto& r = h.range[first + k];
        // The end is exclusive: start 4 with length 3 covers offsets 4, 5 and 6 but not 7.
        if (r.start <= offset && offset < r.start + r.length) {
            if (start)
                *start = r.start;
            return 1;
        }
    }
    return 0;
}

// Sets the highlight here and, while this pane leads, in the partner as well, where the kind is
// always 0.
void CeditNEditBase::SetPhraseHighlight(int sentence, const DeditNHighlight* table, int side, int kind)
{
    if (!m_pDisplay)
        return;
    m_pDisplay->SetPhraseHighlight(sentence, table, side, kind);
    if (m_nLeading == 1 && m_pPartner && m_pPartner->m_pDisplay) {
        m_pDisplay->EnsureCaretVisible();
        m_pPartner->m_pDisplay->SetPhraseHighlight(sentence, table, side, 0);
        // The partner scrolls to its caret only while Ctrl is held; otherwise its view stays where
        // it is.
        if (held(VK_CONTROL))
            m_pPartner->m_pDisplay->EnsureCaretVisible();
    }
}

void CeditNEditBase::ScrollToSentence(int sentence)
{
    if (!m_pDisplay)
        return;
    // A negative number stands for the last sentence.
    m_pDisplay->ScrollToSentence(sentence < 0 ? GetLastSentence() : sentence);
}

int CeditNEditBase::IsCaretShown() { return m_pDisplay ? m_pDisplay->m_nCaretVisible : 0; }

// Addressing mode 1 counts sentences and the other modes count rows. Loops that end at this number
// must therefore pass the same mode to the model.
int CeditNEditBase::GetLastSentence()
{
    if (!m_pModel)
        return 0;
    return GetAddressMode() == 1 ? m_pModel->GetSentenceCount() : m_pModel->GetRowCount();
}

// ------------------------------------------------------------ find texts

CString CeditNEditBase::GetFindText(int autoSelect)
{
    // Zeroed, so the find text ends up empty when none of the branches below fills it, as with a
    // range or a multiple selection.
    char buffer[4096] = {};
    const WORD type = GetSelectionType();
    const int kind = GetSelectionKind();
    if (kind == 2)
        ClearMarks(1);
    else if (m_pDisplay && (kind == 1 || kind == 3 || type == 0))
        m_pDisplay->GetSelectedText(buffer, -1);  // with no selection: the word at the caret
    m_strFindText = buffer;
    // With nothing selected, the word taken at the caret becomes the selection. Its ends are the
    // word breaks before and after the caret, and bit 0x0002 of the find options puts the caret at
    // the end of the word rather than the start.
    if (autoSelect && type == 0 && buffer[0] && m_pDisplay && m_pModel) {
        const DeditNCaret& c = m_pDisplay->m_caret;
        const int end = c.nPos + c.nSub;
        const int from = m_pModel->FindWordBreak(c.nSentence, c.wSide, end, -1, 1, 0, 0);
        const int to = m_pModel->FindWordBreak(c.nSentence, c.wSide, end, 1, 1, 0, 0);
        SetSelection(c.nSentence, from, c.wSide, c.nSentence, to, c.wSide, (m_wFindOptions & 0x0002) ? 2 : 1);
    }
    return m_strFindText;
}

// Looks for the selected text among the strings and returns 1 at the first match, so their order
// decides which one is reported.
int CeditNEditBase::MatchSearchStrings(int flags, const CStringArray& strings, CString* found)
{
    const WORD type = GetSelectionType();
    // Only a single selection within the text can be compared; none, a range or a multiple one
    // gives 0.
    if (!m_pDisplay || type == 0 || type == EDITN_SEL_RANGE || (type & EDITN_SEL_MULTI))
        return 0;
    char text[4096] = {};
    m_pDisplay->GetSelectedText(text, -1);
    const CString selected(text);
    for (INT_PTR i = 0; i < strings.GetSize(); ++i) {
        const CString& candidate = strings[i];
        bool match;
        // The pattern flag is tested before the case flag, so with both set the pattern match
        // decides; it receives the flags as well.
        if (flags & 0x0010)
            match = m_pModel && m_pModel->MatchPattern(candidate.GetString(), text, flags) != 0;
        // The case rule is the caller's flags: with the stored options the
        // replace dialog's own case box was ignored.
        else if (flags & 0x0004)
            match = selected.Compare(candidate.GetString()) == 0;
        else
            match = selected.CompareNoCase(candidate.GetString()) == 0;
        if (match) {
            if (found)
                *found = candidate;
            return 1;
        }
    }
    return 0;
}

// -------------------------------------------------------------------- input

void CeditNEditBase::surfaceButtonDown(int x, int y, UINT flags, bool right)
{
    right ? OnRButtonDown(flags, POINT{x, y}) : OnLButtonDown(flags, POINT{x, y});
}

void CeditNEditBase::surfaceButtonUp(int x, int y, UINT flags, bool right)
{
    right ? OnRButtonUp(flags, POINT{x, y}) : OnLButtonUp(flags, POINT{x, y});
}

void CeditNEditBase::surfaceMouseMove(int x, int y, UINT flags)
{
    // The move comes first because it stores the position that OnSetCursor reads.
    OnMouseMove(flags, POINT{x, y});
    OnSetCursor();
}

void CeditNEditBase::surfaceFocus(bool in) { in ? OnSetFocus() : OnKillFocus(); }

void CeditNEditBase::OnKeyDown(UINT vk)
{
    int code = displayKey(vk);
    // Keys that displayKey does not know come back as -1 and are dropped.
    if (code >= 0 && m_pDisplay)
        m_pDisplay->OnKey(code, held(VK_CONTROL), held(VK_SHIFT));
}

// Characters arrive one byte at a time, so a double-byte one takes two calls, with m_bLeadByte
// carrying the state between them. For 0x82 0xA0 the first call inserts the lead byte with 0x1801
// and sets the flag; the second inserts 0xA0 with 0x2801 and clears it.
void CeditNEditBase::OnChar(UINT ch)
{
    if (!m_pDisplay || !m_pModel)
        return;
    const BYTE b = static_cast<BYTE>(ch);
    const BOOL ctrl = held(VK_CONTROL);
    WORD attr;
    // This test must come first: a trail byte can look like a lead byte or like plain ASCII, such
    // as the 0x5C in 0x95 0x5C.
    if (m_bLeadByte) {
        attr = 0x2801;
        m_bLeadByte = false;
    } else if (IsSjisLeadByte(b)) {
        attr = 0x1801;
        m_bLeadByte = true;
    } else {
        // Backspace already reaches the display through OnKeyDown and must not be inserted as
        // text; Escape is dropped as well.
        if (b == 8 || b == 27)
            return;
        // The text uses line feeds, so a carriage return is turned into one.
        BYTE c = b == 13 ? 10 : b;
        if (!IsSingleByteChar(c))
            return;
        // Half-width kana is stored in full width. The character before the caret takes part in
        // the conversion, so it is fetched first.
        if (IsHalfKanaByte(c)) {
            int sentence = 0, offset = 0;
            short length = 0, side = 0;
            GetCaretPos(&sentence, &offset, &length, &side);
            int end = offset + length;
            WORD prev = static_cast<WORD>(m_pModel->GetPrevChar(sentence, end - 1, side, GetAddressMode()));
            WORD code = HalfKanaToFull(prev, c);
            // Zero means there is no new character to insert. Instead prev is put at end - 2, in
            // the two bytes before the caret's end.
            if (code == 0) {
                m_pModel->PutChar(sentence, end - 2, side, GetAddressMode(), prev, 1);
                return;
            }
            // The high byte goes in first as the lead byte and the low byte second, with the same
            // attributes as a double-byte character typed directly.
            m_pDisplay->InsertChar(static_cast<char>(code >> 8), 0x1801, ctrl);
            if (code & 0xFF)
                m_pDisplay->InsertChar(static_cast<char>(code & 0xFF), 0x2801, ctrl);
            return;
        }
        attr = IsCtrlSpace(c) ? 0x4801 : 0x0801;
        m_pDisplay->InsertChar(static_cast<char>(c), attr, ctrl);
        return;
    }
    m_pDisplay->InsertChar(static_cast<char>(b), attr, ctrl);
}

void CeditNEditBase::OnLButtonDown(UINT flags, POINT pt)
{
    m_ptMouse = pt;
    if (m_pDisplay)
        m_pDisplay->OnButtonDown(pt.x, pt.y, (flags & MK_SHIFT) != 0);
    // With the capture held, moves and the release still arrive when the mouse leaves the window.
    // The other mouse handlers and the timer recognise a drag by it.
    SetCapture(m_hWnd);
}

void CeditNEditBase::OnLButtonUp(UINT, POINT pt)
{
    // The scroll timer stops even if the capture was lost in the meantime.
    if (m_nScrollTimer) {
        KillTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
    // Only a press that began in this pane is finished here. The test of m_hWnd matters because
    // without a window both sides could be null and compare equal.
    if (GetCapture() == m_hWnd && m_hWnd) {
        ReleaseCapture();
        m_ptMouse = pt;
        if (m_pDisplay)
            m_pDisplay->OnButtonUp(pt.x, pt.y);
    }
}

void CeditNEditBase::OnMouseMove(UINT flags, POINT pt)
{
    m_ptMouse = pt;
    // Without the capture there is no drag, so a scroll timer still running is stopped.
    if (GetCapture() != m_hWnd || !m_hWnd) {
        if (m_nScrollTimer)
            KillTimer(m_nScrollTimer);
        return;
    }
    if (!(flags & MK_LBUTTON))
        return;
    // Inside the text area the drag follows each move directly. Outside it a 100 ms timer takes
    // over and repeats the drag at the last position, so scrolling goes on while the mouse is held
    // still.
    if (pt.x >= 0 && pt.x <= m_nTextWidth && pt.y >= 0 && pt.y <= m_nHeight) {
        if (m_nScrollTimer) {
            KillTimer(m_nScrollTimer);
            m_nScrollTimer = 0;
        }
        // Called directly as if the timer had fired, so both cases go through the same drag code.
        OnTimer(EDITN_SCROLL_TIMER);
    } else if (!m_nScrollTimer)
        m_nScrollTimer = SetTimer(EDITN_SCROLL_TIMER, 100);
}

void CeditNEditBase::OnTimer(UINT_PTR id)
{
    if (id == EDITN_PAINT_TIMER) {
        // A tick that comes after the repaint was already done has nothing to paint and only stops
        // the timer.
        if (m_bPaintDue)
            paintDue();
        else
            KillTimer(EDITN_PAINT_TIMER);
        return;
    }
    // With the capture still held the drag continues at the stored mouse position; otherwise the
    // timer has outlived its drag and is stopped.
    if (GetCapture() == m_hWnd && m_hWnd) {
        if (m_pDisplay)
            m_pDisplay->OnDrag(m_ptMouse.x, m_ptMouse.y);
    } else if (m_nScrollTimer) {
        KillTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
}

void CeditNEditBase::OnLButtonDblClk(UINT, POINT pt) { m_ptMouse = pt; }
void CeditNEditBase::OnRButtonDown(UINT, POINT pt) { m_ptMouse = pt; }

void CeditNEditBase::OnRButtonUp(UINT, POINT pt)
{
    m_ptMouse = pt;
    if (m_pDisplay)
        m_pDisplay->OnRightButton(pt.x, pt.y);
}

BOOL CeditNEditBase::OnSetCursor()
{
    // Uses the position of the last mouse event, since the call itself brings none.
    if (m_pDisplay)
        m_pDisplay->SetAreaCursor(m_ptMouse.x, m_ptMouse.y);
    return TRUE;
}

BOOL CeditNEditBase::OnMouseWheel(UINT flags, short delta)
{
    if (!m_pDisplay)
        return FALSE;
    // With Ctrl held this single line stays in force and the system setting is not asked.
    UINT lines = 1;
    if (!(flags & MK_CONTROL))
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Only the sign of delta counts. With a setting of 3 and delta -120 the display scrolls down
    // three times by one line. Shift, the page setting or more than 100 lines scroll by a page
    // instead, and a setting of 0 without Shift does nothing.
    if (!(flags & MK_SHIFT) && lines >= 1 && lines <= 100) {
        for (UINT i = 0; i < lines && delta; ++i)
            m_pDisplay->ScrollLines(delta > 0 ? -1 : 1);
    } else if ((flags & MK_SHIFT) || lines == WHEEL_PAGESCROLL || lines > 100)
        m_pDisplay->ScrollPage(delta > 0 ? -1 : 1);
    return TRUE;
}

void CeditNEditBase::OnVScroll(UINT code, UINT pos)
{
    if (!m_pDisplay)
        return;
    switch (code) {
    case SB_LINEUP: m_pDisplay->ScrollLines(-1); break;
    case SB_LINEDOWN: m_pDisplay->ScrollLines(1); break;
    case SB_PAGEUP: m_pDisplay->ScrollPage(-1); break;
    case SB_PAGEDOWN: m_pDisplay->ScrollPage(1); break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK:
        // The thumb position counts in steps of the scroll scale: at scale 4, position 25 means
        // sentence 100.
        ScrollToSentence(static_cast<int>(pos) * m_pCanvas->GetScrollScale());
        break;
    case SB_TOP: ScrollToSentence(1); break;
    case SB_BOTTOM: ScrollToSentence(GetLastSentence()); break;
    default: break;
    }
}

// Makes this pane the leading one. The old leader is cleaned up first, then the roles switch, and
// the caret is created last.
void CeditNEditBase::OnSetFocus()
{
    // The marks and the pending repaint of the pane that had the focus go,
    // in whichever pane of the model it was.
    if (m_pModel && m_pModel->GetLastFocusPane() != this) {
        if (auto* leading = dynamic_cast<CeditNEditBase*>(m_pModel->GetLeadingPane())) {
            // ClearMarks reaches the partner only while its pane leads, so it must run before
            // m_nLeading changes below.
            leading->ClearMarks(1);
            leading->m_nDirtySentence = 0;
            if (leading->m_nLeading == 1 && leading->m_pPartner)
                leading->m_pPartner->FlushDirtySentence(0);
        }
        m_pModel->SetLastFocusPane(this);
    }
    if (m_pPartner) {
        if (m_pModel)
            m_pModel->SetLeadingPane(this);
        // Both values change together, so that only one pane of the pair leads. A pane without a
        // partner keeps its value.
        m_nLeading = 1;
        m_pPartner->m_nLeading = 0;
    }
    if (m_pCanvas && m_hWnd) {
        // The system has one caret for all windows, so it is made when the focus comes and
        // destroyed when it goes. It is 2 wide and one text line high.
        CreateCaret(m_hWnd, 2, m_pCanvas->GetLineHeight());
        if (m_pDisplay)
            m_pDisplay->ShowCaret(1);
    }
}

void CeditNEditBase::OnKillFocus()
{
    if (m_pDisplay)
        m_pDisplay->ShowCaret(0);
    // If another window has already created its own caret, that one must stay.
    if (platform::caretState().owner == m_hWnd)
        DestroyCaret();
}

void CeditNEditBase::OnPaint()
{
    // paintPanes tests the same things, but only after DeferPaint. Leaving here keeps a frozen or
    // hidden pane from starting the repaint timer; EndUpdate redraws everything after a freeze.
    if ((m_wFlags & EDITN_FLAG_FROZEN) || IsHidden())
        return;
    Redraw(0, 1, -1, 6);
}

void CeditNEditBase::OnImeComposition(bool) {}

// ------------------------------------------------------------ CeditNEdit

int CeditNEdit::GetSentenceCount() { return GetLastSentence(); }

// The model takes side, buffer and size in another order, and the unnamed parameter is ignored.
int CeditNEdit::GetPlainText(int sentence, char* buffer, int side, int, int size)
{
    return m_pModel ? m_pModel->GetPlainText(sentence, side, buffer, size, GetAddressMode()) : 0;
}

int CeditNEdit::GetCharCount(int sentence, int side, int type)
{
    // The 0x8000 bit replaces the whole type, so any other bits given with it are lost: mode 1
    // counts with type 1, other modes with type 3.
    if (type & 0x8000)
        type = GetAddressMode() == 1 ? 1 : 3;
    return m_pModel ? m_pModel->GetLength(sentence, side, type, 0) : 0;
}

// Empty means exactly one sentence with no characters on either side. A pane without a model
// answers 0, that is, not empty.
int CeditNEdit::IsDocumentEmpty()
{
    if (!m_pModel || GetLastSentence() != 1)
        return 0;
    return GetCharCount(1, 0, 0x8000) == 0 && GetCharCount(1, 1, 0x8000) == 0 ? 1 : 0;
}

int CeditNEdit::GetSentenceStatus(int sentence) { return m_pModel ? m_pModel->GetFlags(sentence, GetAddressMode()) : 0; }

// Writes side 0 of every sentence to a text file, each ending in a line break. Returns 0 or an
// error code and reports either outcome through the message object if there is one.
short CeditNEdit::WriteSourceTextFile(const char* path)
{
    constexpr short kOpenFailed = DATAN_ERR_WIO_OPEN, kWriteFailed = DATAN_ERR_WIO_WRITE;
    HWND owner = m_hWnd;
    CmsgApi* msg = GetMsgApi();
    if (!path || !*path) {
        if (msg)
            msg->Display(owner, MSGSTYLE_FRAME_BOX_8962, DATAN_MSG_TEXT_CREATE_FAILED);
        return kOpenFailed;
    }
    std::string native(path);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    // Opening with "w" empties an existing file before the first sentence is written.
    FILE* f = std::fopen(platform::cp932ToUtf8(native).c_str(), "w");
    if (!f) {
        if (msg)
            msg->Display(owner, MSGSTYLE_FRAME_BOX_8962, DATAN_MSG_TEXT_CREATE_FAILED);
        return kOpenFailed;
    }
    // Matched by the -1 below, so no return may be added between the two.
    platform::setWaitCursor(1);
    bool failed = false;
    char buffer[2049];
    const int count = GetLastSentence();
    for (int s = 1; s <= count && !failed; ++s) {
        // Makes sure that the previous sentence's text is not written again if the model leaves
        // the buffer untouched.
        buffer[0] = 0;
        m_pModel->GetPlainText(s, 0, buffer, sizeof buffer, GetAddressMode());
        size_t len = std::strlen(buffer);
        if (len && std::fputs(buffer, f) < 0)
            failed = true;
        // A line break is added only where the text has none at its end: "abc" gains one, "abc\n"
        // stays as it is, and an empty sentence becomes a blank line.
        if (!failed && (len == 0 || buffer[len - 1] != '\n') && std::fputc('\n', f) == EOF)
            failed = true;
    }
    // Written text may still sit in the stream's buffer, so a full disk can show up only at the
    // flush or the close. Both results therefore count.
    if (std::fflush(f) != 0 || std::ferror(f))
        failed = true;
    // The file is closed even after an earlier failure, so that the handle is released.
    if (std::fclose(f) != 0)
        failed = true;
    platform::setWaitCursor(-1);
    if (failed) {
        if (msg)
            msg->Display(owner, MSGSTYLE_FRAME_BOX_8706, DATAN_MSG_WRITE_FAILED, platform::userPath(path).c_str());
        return kWriteFailed;
    }
    if (msg)
        msg->Display(MSGSTYLE_STATUS, DATAN_MSG_TEXT_EXPORTED);
    return 0;
}
