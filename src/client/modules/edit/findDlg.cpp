// The find, replace, jump and unknown-word dialogs; each drives the pane's
// find core and keeps the direction's search strings and options in step.
#include "findDlg.h"

#include "editNEditBase.h"

#include "client/modules/cmd/cmdHost.h"
#include "client/modules/util/utilSjis.h"
#include "dataAppParam.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/desktop.h"
#include "platform/docview.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/msgmap.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Gives null for a null view or one without the find interface, so each caller must test the
// result.
CcmdFindView* findView(CView* view) { return dynamic_cast<CcmdFindView*>(view); }

// A missing control reads as an empty string, so callers treat it like an empty field.
CString controlText(CWnd* dialog, UINT id)
{
    CString text;
    if (CWnd* c = dialog->GetDlgItem(static_cast<int>(id)))
        c->GetWindowText(text);
    return text;
}

void setControlText(CWnd* dialog, UINT id, const char* text)
{
    if (CWnd* c = dialog->GetDlgItem(static_cast<int>(id)))
        c->SetWindowText(text);
}

void enable(CWnd* dialog, UINT id, bool on)
{
    if (CWnd* c = dialog->GetDlgItem(static_cast<int>(id)))
        c->EnableWindow(on);
}

// Ctrl+P in the find text: the last search strings, one a line, typed in
// place of the selection (so undoable).
bool pasteHistory(CWnd* dialog, const MSG* msg, const std::vector<CString>& history)
{
    // GetKeyState is negative while the key is held, so a value of 0 or more means Ctrl is up. The
    // window check limits the shortcut to the find text itself. Returning true makes the callers
    // swallow the key.
    CWnd* edit = dialog->GetDlgItem(FIND_IDC_TEXT);
    if (!edit || msg->message != WM_KEYDOWN || msg->wParam != 'P' || GetKeyState(VK_CONTROL) >= 0
        || msg->hwnd != edit->GetSafeHwnd())
        return false;
    CString text;
    joinTextLines(history, text);
    edit->SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.GetString()));
    return true;
}

// The find text's tip: how to give several strings, and Ctrl+P.
void addFindTextTip(CDialog* dialog, CToolTipCtrl& tip)
{
    tip.Create(dialog);
    tip.AddTool(dialog->GetDlgItem(FIND_IDC_TEXT),
                J("改行で区切ると複数語句の指定が可能になります。またCTRL+Pキーを入力すると前回検索文字列がセットできます。")
                    .c_str());
    // Setting a maximum width lets the long tip break into several lines. The 8000 below is in
    // milliseconds.
    tip.SetMaxTipWidth(250);
    tip.SetTitle(TTI_INFO, J("検索する文字列").c_str());
    tip.SetDelayTime(TTDT_AUTOPOP, 8000);
}

}  // namespace

namespace {

// The pair view's find and replace dialogs go beside the side the caret is not on.
void placeBesideTheCaretSide(CDialog* dialog, CWnd* view, int side)
{
    // Without a view window there is nothing to measure against, and the dialog keeps its
    // position.
    if (!dialog || !view || !view->GetSafeHwnd())
        return;
    RECT v{}, d{};
    view->GetWindowRect(&v);
    dialog->GetWindowRect(&d);
    const SIZE size{d.right - d.left, d.bottom - d.top};
    POINT corner{};
    // If no corner is found the dialog stays where it is. When it does move, its own width and
    // height are passed back, so its size does not change.
    if (findDialogCorner(v, platform::desktopRect(), size, GetSystemMetrics(SM_CYCAPTION), side, &corner))
        dialog->MoveWindow(corner.x, corner.y, size.cx, size.cy);
}

}  // namespace

// ------------------------------------------------------------ find (738)

// Where the browser views' find dialog stood when it last closed: every
// browser window's dialog opens there.
RECT CfindTextDlg::s_pageDialogRect{};
// Set when the first page dialog has been centred, and again at each close. Until then the stored
// rectangle is empty and must not be used.
bool CfindTextDlg::s_pageDialogPlaced = false;

// A null pane is meaningful: together with a parent that is a page view, it turns the dialog into
// the page version.
CfindTextDlg::CfindTextDlg(CView* parentView, CeditNEditBase* pane)
    : CDialog(FIND_IDD_FIND, parentView), m_pParentView(parentView), m_pEdit(pane)
{
}

// Call this before Create, because OnInitDialog copies these values into the controls. A null text
// becomes an empty one, which leaves the find button disabled. The search direction is not a
// parameter of its own; it is taken from the FORWARD bit of the options.
void CfindTextDlg::SetSearchData(const char* text, WORD options, int side)
{
    m_strFind = text ? text : "";
    m_wOptions = options;
    m_nPlaceSide = side;
}

BOOL CfindTextDlg::Create() { return CDialog::Create(FIND_IDD_FIND, m_pParentView); }

// The regular-expression and whole-word boxes share one rectangle. Whole-word starts hidden, and
// OnInitDialog decides which of the two is seen. The text field is multi-line because each line is
// a separate search string.
void CfindTextDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("検索する文字列(&N):").c_str(), RECT{8, 8, 300, 26});
    AddControl<CEdit>(FIND_IDC_TEXT, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, "", RECT{8, 28, 300, 92});
    AddControl<CButton>(FIND_IDC_CASE, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("大文字と小文字を区別する(&C)").c_str(), RECT{8, 100, 300, 120});
    AddControl<CButton>(FIND_IDC_REGEXP, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("正規表現を使用する(&X)").c_str(), RECT{8, 124, 300, 144});
    AddControl<CButton>(FIND_IDC_WORD, WS_TABSTOP | BS_AUTOCHECKBOX, J("単語単位で検索する(&W)").c_str(),
                        RECT{8, 124, 300, 144});
    AddControl<CButton>(FIND_IDC_UP, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, J("上へ(&U)").c_str(),
                        RECT{8, 152, 100, 172});
    AddControl<CButton>(FIND_IDC_DOWN, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, J("下へ(&D)").c_str(),
                        RECT{108, 152, 200, 172});
    AddControl<CButton>(FIND_IDC_FIND_NEXT, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("次を検索(&F)").c_str(),
                        RECT{312, 28, 420, 54});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{312, 60, 420, 86});
}

BOOL CfindTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("文字列を検索").c_str());
    addFindTextTip(this, m_tip);
    setControlText(this, FIND_IDC_TEXT, m_strFind.GetString());
    // Direction 1 searches down and 0 searches up, here and in the rest of the class.
    m_nDirection = (m_wOptions & FIND_OPT_FORWARD) ? 1 : 0;
    button(FIND_IDC_CASE)->SetCheck((m_wOptions & FIND_OPT_CASE) ? BST_CHECKED : BST_UNCHECKED);
    button(FIND_IDC_REGEXP)->SetCheck((m_wOptions & FIND_OPT_REGEXP) ? BST_CHECKED : BST_UNCHECKED);
    button(FIND_IDC_WORD)->SetCheck((m_wOptions & FIND_OPT_WORD) ? BST_CHECKED : BST_UNCHECKED);
    // The page version sets up its own history, check boxes and position, then returns before the
    // pane version's setup.
    if (CfindPageView* page = pageView()) {
        // A page is searched for whole words, never for a pattern.
        m_astrHistory = page->GetPageFindStrings();
        button(FIND_IDC_REGEXP)->SetCheck(BST_UNCHECKED);
        button(FIND_IDC_REGEXP)->ShowWindow(SW_HIDE);
        button(FIND_IDC_REGEXP)->EnableWindow(FALSE);
        button(FIND_IDC_WORD)->ShowWindow(SW_SHOW);
        // The regular-expression box has to be cleared before this call. A check left over from
        // the options would force the direction to down and disable both radio buttons.
        followRegExp();
        enable(this, FIND_IDC_FIND_NEXT, !m_strFind.IsEmpty());
        if (s_pageDialogPlaced) {
            MoveWindow(s_pageDialogRect.left, s_pageDialogRect.top, s_pageDialogRect.right - s_pageDialogRect.left,
                       s_pageDialogRect.bottom - s_pageDialogRect.top);
        } else {
            // Centres the dialog on the view. With a view from 100 to 900 and a dialog 440 wide,
            // the left edge is (100 + 900 - 440) / 2 = 280. The resulting rectangle is then read
            // back and kept for the next page dialog.
            RECT v{}, d{};
            m_pParentView->GetWindowRect(&v);
            GetWindowRect(&d);
            const int w = d.right - d.left, h = d.bottom - d.top;
            MoveWindow((v.left + v.right - w) / 2, (v.top + v.bottom - h) / 2, w, h);
            GetWindowRect(&s_pageDialogRect);
            s_pageDialogPlaced = true;
        }
        return TRUE;
    }
    // The history is what Ctrl+P pastes. A parent without the find interface leaves the list as it
    // is.
    if (CcmdFindView* view = findView(m_pParentView))
        m_astrHistory = view->GetFindHistory();
    // Only the browser view searches for whole words.
    button(FIND_IDC_WORD)->ShowWindow(SW_HIDE);
    // The box may still be checked from the options, but findNext uses it in the page version
    // only.
    button(FIND_IDC_WORD)->EnableWindow(FALSE);
    followRegExp();
    enable(this, FIND_IDC_FIND_NEXT, !m_strFind.IsEmpty());
    placeBesideTheCaretSide(this, m_pParentView, m_nPlaceSide);
    return TRUE;
}

// A pane takes precedence: with one set, the dialog is never in page mode, whatever the parent
// view is.
CfindPageView* CfindTextDlg::pageView() const
{
    return m_pEdit ? nullptr : dynamic_cast<CfindPageView*>(m_pParentView);
}

// A regular expression searches forward only.
void CfindTextDlg::followRegExp()
{
    // The radio buttons are redrawn from m_nDirection, so this also serves to show the initial
    // direction. Clearing the box enables them again but leaves the direction at down, because the
    // earlier choice is not kept.
    const bool regExp = button(FIND_IDC_REGEXP)->GetCheck() == BST_CHECKED;
    if (regExp)
        m_nDirection = 1;
    button(FIND_IDC_UP)->SetCheck(m_nDirection == 0 ? BST_CHECKED : BST_UNCHECKED);
    button(FIND_IDC_DOWN)->SetCheck(m_nDirection == 1 ? BST_CHECKED : BST_UNCHECKED);
    enable(this, FIND_IDC_UP, !regExp);
    enable(this, FIND_IDC_DOWN, !regExp);
}

BOOL CfindTextDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The control id is in the low word and the notification in the high word. Each change of the
    // text updates the find button, so an empty search cannot be started with it.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == FIND_IDC_TEXT && code == EN_CHANGE) {
        enable(this, FIND_IDC_FIND_NEXT, !controlText(this, FIND_IDC_TEXT).IsEmpty());
        return TRUE;
    }
    // Ids not listed here, such as the cancel button, go on to CDialog, which calls OnCancel for
    // it.
    if (code == BN_CLICKED) {
        switch (id) {
        case FIND_IDC_REGEXP: followRegExp(); return TRUE;
        // The auto radio buttons change their own marks, so a click just has to record the
        // direction.
        case FIND_IDC_UP: m_nDirection = 0; return TRUE;
        case FIND_IDC_DOWN: m_nDirection = 1; return TRUE;
        case FIND_IDC_FIND_NEXT: findNext(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CfindTextDlg::PreTranslateMessage(MSG* pMsg)
{
    return pasteHistory(this, pMsg, m_astrHistory) ? TRUE : CDialog::PreTranslateMessage(pMsg);
}

// Reads the controls afresh at each click, then hands the strings and options either to the page
// or to the view and its pane. The text is split into lines, each a search string of its own.
void CfindTextDlg::findNext()
{
    m_strFind = controlText(this, FIND_IDC_TEXT);
    std::vector<CString> lines;
    splitTextLines(m_strFind.GetString(), lines);
    m_bCase = button(FIND_IDC_CASE)->GetCheck() == BST_CHECKED;
    m_bRegExp = button(FIND_IDC_REGEXP)->GetCheck() == BST_CHECKED;
    m_bWord = button(FIND_IDC_WORD)->GetCheck() == BST_CHECKED;
    // Wrapping round is part of every search from this dialog. Case, pattern and direction are
    // added from the controls, and whole-word in the page branch alone.
    WORD options = FIND_OPT_WRAP;
    if (m_bCase)
        options |= FIND_OPT_CASE;
    if (m_bRegExp)
        options |= FIND_OPT_REGEXP;
    if (m_nDirection == 1)
        options |= FIND_OPT_FORWARD;
    if (CfindPageView* page = pageView()) {
        if (m_bWord)
            options |= FIND_OPT_WORD;
        // The strings and options have to be set before the step, which takes no arguments.
        page->SetPageFind(lines, options);
        m_astrHistory = lines;
        page->FindInPageStep();
        return;
    }
    CcmdFindView* view = findView(m_pParentView);
    if (!view || !m_pEdit)
        return;
    // The command sent below carries nothing but its id, so the strings and flags must be in the
    // view before it goes out.
    view->SetFindHistory(lines);
    view->SetFindFlags(options);
    // The dialog's own copy is renewed too, so that Ctrl+P offers the strings just searched for
    // without reopening the dialog.
    m_astrHistory = lines;
    m_pEdit->OnCmdMsg(m_nDirection == 1 ? FIND_CMD_NEXT : FIND_CMD_PREV, CN_COMMAND, nullptr, nullptr);
}

// The dialog is modeless, so it destroys its window itself and does not call the base method,
// which is meant to end a modal loop.
void CfindTextDlg::OnCancel()
{
    if (CfindPageView* page = pageView()) {
        // The position has to be read while the window still exists. It is shared by the dialogs
        // of all page views.
        GetWindowRect(&s_pageDialogRect);
        s_pageDialogPlaced = true;
        m_pParentView->SetFocus();
        ShowWindow(SW_HIDE);
        DestroyWindow();
        page->PageFindDialogClosed();
        return;
    }
    // The interface is looked up first and told last, when the window is already gone.
    CcmdFindView* view = findView(m_pParentView);
    if (m_pEdit)
        m_pEdit->SetFocus();
    ShowWindow(SW_HIDE);
    DestroyWindow();
    // The view deletes the object once it asks for a dialog again or goes.
    if (view)
        view->FindDialogClosed();
}

// ------------------------------------------------------------ replace (739)

CfindReplaceDlg::CfindReplaceDlg(CView* parentView, CeditNEditBase* pane)
    : CDialog(FIND_IDD_REPLACE, parentView), m_pParentView(parentView), m_pEdit(pane)
{
}

// Call before the dialog opens, since OnInitDialog fills the controls from these values. The
// counter restarts at 0 because OnCancel uses it to judge the replacements made in this session.
void CfindReplaceDlg::SetInitialData(const char* text, const char* replacement, WORD options, int side)
{
    m_strFind = text ? text : "";
    m_strReplace = replacement ? replacement : "";
    m_wOptions = options;
    m_nPlaceSide = side;
    m_nReplaced = 0;
}

void CfindReplaceDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("検索する文字列(&N):").c_str(), RECT{8, 8, 300, 26});
    AddControl<CEdit>(FIND_IDC_TEXT, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, "", RECT{8, 28, 300, 92});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("置換後の文字列(&P):").c_str(), RECT{8, 98, 300, 116});
    AddControl<CComboBox>(FIND_IDC_REPLACE_WITH, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, "", RECT{8, 118, 300, 142});
    AddControl<CButton>(FIND_IDC_CASE, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("大文字と小文字を区別する(&C)").c_str(), RECT{8, 150, 300, 170});
    AddControl<CButton>(FIND_IDC_REGEXP, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("正規表現を使用する(&X)").c_str(), RECT{8, 174, 300, 194});
    AddControl<CButton>(FIND_IDC_NEXT, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("次を検索(&F)").c_str(),
                        RECT{312, 28, 430, 54});
    AddControl<CButton>(FIND_IDC_REPLACE, WS_VISIBLE | WS_TABSTOP, J("置換(&R)").c_str(), RECT{312, 60, 430, 86});
    AddControl<CButton>(FIND_IDC_REPLACE_ALL, WS_VISIBLE | WS_TABSTOP, J("全てを置換(&A)").c_str(),
                        RECT{312, 92, 430, 118});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{312, 124, 430, 150});
}

BOOL CfindReplaceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("文字列を置換").c_str());
    // Without a pane just the title is set: no history, no initial text, no button states.
    if (!m_pEdit)
        return TRUE;
    addFindTextTip(this, m_tip);
    if (CcmdFindView* view = findView(m_pParentView))
        m_astrHistory = view->GetFindHistory();
    setControlText(this, FIND_IDC_TEXT, m_strFind.GetString());
    button(FIND_IDC_CASE)->SetCheck((m_wOptions & FIND_OPT_CASE) ? BST_CHECKED : BST_UNCHECKED);
    button(FIND_IDC_REGEXP)->SetCheck((m_wOptions & FIND_OPT_REGEXP) ? BST_CHECKED : BST_UNCHECKED);
    auto* combo = static_cast<CComboBox*>(GetDlgItem(FIND_IDC_REPLACE_WITH));
    // Reads back the list OnCancel wrote: rcnt holds the number of entries and rstr00, rstr01 and
    // so on hold the texts. Missing or empty entries are skipped, so the list can be shorter than
    // rcnt.
    if (CdataAppParam* app = CcmdHost::Get()->GetAppParam()) {
        int count = 0;
        app->GetDialogInt("Replace", "rcnt", &count, 0);
        for (int i = 0; i < count; ++i) {
            CString name, item;
            name.Format("rstr%02d", i);
            if (app->GetDialogString("Replace", name.GetString(), &item, "") && !item.IsEmpty())
                combo->AddString(item.GetString());
        }
    }
    // The earlier replacement is filled in only along with a search text. Otherwise the field
    // stays blank and just the drop-down list is offered.
    if (!m_strFind.IsEmpty())
        combo->SetWindowText(m_strReplace.GetString());
    // Runs after the find text has been set, because the button states are read from that control.
    enableButtons();
    placeBesideTheCaretSide(this, m_pParentView, m_nPlaceSide);
    return TRUE;
}

BOOL CfindReplaceDlg::PreTranslateMessage(MSG* pMsg)
{
    return pasteHistory(this, pMsg, m_astrHistory) ? TRUE : CDialog::PreTranslateMessage(pMsg);
}

// Only the search text matters here. An empty replacement is allowed, since it deletes what was
// found.
void CfindReplaceDlg::enableButtons()
{
    const bool any = !controlText(this, FIND_IDC_TEXT).IsEmpty();
    for (UINT id : {FIND_IDC_NEXT, FIND_IDC_REPLACE, FIND_IDC_REPLACE_ALL})
        enable(this, id, any);
}

// Adds the two check boxes to the caller's base flags. They are read at each click, so the options
// given at the start serve just to set the boxes.
WORD CfindReplaceDlg::options(WORD base) const
{
    WORD w = base;
    if (button(FIND_IDC_CASE)->GetCheck() == BST_CHECKED)
        w |= FIND_OPT_CASE;
    if (button(FIND_IDC_REGEXP)->GetCheck() == BST_CHECKED)
        w |= FIND_OPT_REGEXP;
    return w;
}

// Must run before each search or replacement, because the calls that follow pass no search text of
// their own. A view with the find interface takes the strings; failing that, they replace the
// pane's own list.
void CfindReplaceDlg::storeFindText()
{
    m_strFind = controlText(this, FIND_IDC_TEXT);
    std::vector<CString> lines;
    splitTextLines(m_strFind.GetString(), lines);
    if (CcmdFindView* view = findView(m_pParentView))
        view->SetFindHistory(lines);
    else if (m_pEdit) {
        m_pEdit->m_astrSearch.RemoveAll();
        for (const CString& l : lines)
            m_pEdit->m_astrSearch.Add(l);
    }
}

// The replacement, normalised, goes to the top of the history list.
CString CfindReplaceDlg::takeReplacement()
{
    // The text is normalised before it is compared, so that equal replacements meet as one entry.
    // With the list {a, b, c}, using b gives {b, a, c}.
    auto* combo = static_cast<CComboBox*>(GetDlgItem(FIND_IDC_REPLACE_WITH));
    CString text;
    combo->GetWindowText(text);
    NormalizeString(text);
    std::vector<CString> items;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString item;
        combo->GetLBText(i, item);
        if (item != text)
            items.push_back(item);
    }
    // The other entries were copied out above because this empties the list. The edit field is set
    // again at the end, so it shows the normalised text.
    combo->ResetContent();
    combo->AddString(text.GetString());
    for (const CString& item : items)
        combo->AddString(item.GetString());
    combo->SetWindowText(text.GetString());
    m_strReplace = text;
    return text;
}

BOOL CfindReplaceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == FIND_IDC_TEXT && code == EN_CHANGE) {
        enableButtons();
        return TRUE;
    }
    // The selection notice comes before the combo box has put the chosen item into its edit field.
    // The item is therefore copied there by hand, and takeReplacement can read it from the field.
    if (id == FIND_IDC_REPLACE_WITH && code == CBN_SELCHANGE) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(FIND_IDC_REPLACE_WITH));
        CString item;
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), item), combo->SetWindowText(item.GetString());
        return TRUE;
    }
    // With no pane each click goes to the base class, so the dialog can still be closed.
    if (code != BN_CLICKED || !m_pEdit)
        return CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case FIND_IDC_NEXT:
        storeFindText();
        // The base flags here and in the two replace cases differ in bit 0 alone, which is clear
        // for a plain search.
        m_pEdit->FindText(options(0x000A), nullptr, nullptr, 1);
        break;
    case FIND_IDC_REPLACE: {
        storeFindText();
        // The string is held in a local because the pane receives a pointer into it.
        const CString with = takeReplacement();
        m_pEdit->ReplaceText(options(0x000B), nullptr, with.GetString(), 1);
        ++m_nReplaced;
        // The latest undo record now belongs to a single replacement, which OnCancel treats
        // differently from a replace-all.
        m_bUndoIsReplaceAll = false;
        break;
    }
    case FIND_IDC_REPLACE_ALL: {
        storeFindText();
        const CString with = takeReplacement();
        // The return value is the number of places changed. It adds to the session's count and,
        // when above 0, marks the undo record as covering the whole run.
        const int n = m_pEdit->ReplaceAll(options(0x000B), with.GetString());
        m_nReplaced += n;
        m_bUndoIsReplaceAll = n > 0;
        // The result goes to the status line if the pane has a message interface; without one
        // nothing is reported.
        if (CmsgApi* msg = m_pEdit->GetMsgApi()) {
            if (n > 0)
                msg->Display(MSGSTYLE_STATUS, J("%d 箇所置換しました。").c_str(), n);
            else
                msg->Display(MSGSTYLE_STATUS, J("置換できませんでした。").c_str());
        }
        break;
    }
    default: return CDialog::OnCommand(wParam, lParam);
    }
    // Reached after each of the three actions, since the default case has already returned. The
    // button that said cancel now says close.
    setControlText(this, IDCANCEL, J("閉じる").c_str());
    return TRUE;
}

// The order matters: the pane's pointer to this dialog is cleared first, the replacement list is
// saved while the combo box still exists, and the base class ends the dialog last.
void CfindReplaceDlg::OnCancel()
{
    if (m_pEdit)
        m_pEdit->m_pReplaceDlg = nullptr;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(FIND_IDC_REPLACE_WITH));
    if (CdataAppParam* app = CcmdHost::Get()->GetAppParam(); app && combo) {
        // At most FIND_REPLACE_HISTORY entries are kept. Because takeReplacement puts the newest
        // on top, the oldest ones are dropped. Entries left from a longer list do no harm, as
        // reading stops at rcnt.
        const int count = std::min(combo->GetCount(), FIND_REPLACE_HISTORY);
        app->WriteDialogInt("Replace", "rcnt", count);
        for (int i = 0; i < count; ++i) {
            CString name, item;
            name.Format("rstr%02d", i);
            combo->GetLBText(i, item);
            app->WriteDialogString("Replace", name.GetString(), item.GetString());
        }
    }
    // Single replacements leave one undo record for the last of them only:
    // with several, none is offered. A replace-all keeps its own, which takes
    // back the whole run.
    CdataNBase* model = m_pEdit ? m_pEdit->GetModel() : nullptr;
    // After three single replacements the count is 3 and the flag is false, so the undo data is
    // cleared and a new edit is begun. One single replacement, or a last action that replaced all,
    // keeps its undo.
    if (model && m_nReplaced > 1 && !m_bUndoIsReplaceAll) {
        model->ClearUndo();
        model->BeginEdit();
    }
    CDialog::OnCancel();
}

// ------------------------------------------------------------ jump (737)

CfindJumpSentenceDlg::CfindJumpSentenceDlg(CView* parentView, CeditNEditBase* pane)
    : CDialog(FIND_IDD_JUMP, parentView), m_pParentView(parentView), m_pEdit(pane)
{
}

BOOL CfindJumpSentenceDlg::Create() { return CDialog::Create(FIND_IDD_JUMP, m_pParentView); }

void CfindJumpSentenceDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("文番号(&N):").c_str(), RECT{8, 12, 90, 30});
    AddControl<CEdit>(FIND_IDC_SENTENCE, WS_VISIBLE | WS_TABSTOP, "", RECT{96, 8, 200, 32});
    AddControl<CButton>(FIND_IDC_JUMP, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("ジャンプ(&J)").c_str(),
                        RECT{212, 8, 320, 34});
    AddControl<CButton>(FIND_IDC_TOP, WS_VISIBLE | WS_TABSTOP, J("先頭へ(&T)").c_str(), RECT{212, 40, 320, 66});
    AddControl<CButton>(FIND_IDC_BOTTOM, WS_VISIBLE | WS_TABSTOP, J("末尾へ(&B)").c_str(), RECT{212, 72, 320, 98});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる").c_str(), RECT{212, 104, 320, 130});
}

// Shows the current value of m_nSentence, which jumpTo later replaces with the sentence last
// jumped to.
BOOL CfindJumpSentenceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("文番号へジャンプ").c_str());
    CString n;
    n.Format("%d", m_nSentence);
    setControlText(this, FIND_IDC_SENTENCE, n.GetString());
    return TRUE;
}

// Brings any request into the range from 1 to the last sentence and writes the result back into
// the field. With 40 sentences, 99 becomes 40. The lower limit is applied last, so a document that
// reports 0 sentences still gives 1.
void CfindJumpSentenceDlg::jumpTo(int sentence)
{
    if (!m_pEdit)
        return;
    const int last = m_pEdit->GetLastSentence();
    m_nSentence = std::max(1, std::min(sentence, last));
    CString n;
    n.Format("%d", m_nSentence);
    setControlText(this, FIND_IDC_SENTENCE, n.GetString());
    // The posted command carries only its id, so the target has to be stored in the pane before
    // posting. The dialog stays open for another jump.
    m_pEdit->m_nJumpSentence = m_nSentence;
    CcmdHost::Get()->PostCommand(FIND_CMD_JUMP);
}

BOOL CfindJumpSentenceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        // Text that is not a number reads as 0, which jumpTo raises to 1.
        case FIND_IDC_JUMP: jumpTo(std::atoi(controlText(this, FIND_IDC_SENTENCE).GetString())); return TRUE;
        case FIND_IDC_TOP: jumpTo(1); return TRUE;
        // The pane is tested here because the argument is worked out before jumpTo makes its own
        // test.
        case FIND_IDC_BOTTOM: jumpTo(m_pEdit ? m_pEdit->GetLastSentence() : 1); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Closes like the find dialog: focus goes back first, the window is destroyed, and the view is
// told last through a pointer fetched beforehand.
void CfindJumpSentenceDlg::OnCancel()
{
    CcmdFindView* view = findView(m_pParentView);
    if (m_pParentView)
        m_pParentView->SetFocus();
    ShowWindow(SW_HIDE);
    DestroyWindow();
    if (view)
        view->JumpDialogClosed();
}

// ------------------------------------------------------------ unknown word (740)

CfindUnknownWordDlg::CfindUnknownWordDlg(CeditNEditBase* pane) : CDialog(FIND_IDD_UNKNOWN, pane), m_pEdit(pane) {}

// The word already found goes into the list of seen words. If the box for skipping repeats is
// checked, searchNext passes over its next occurrence. Sentence and position say where that search
// continues.
void CfindUnknownWordDlg::SetInitialData(const char* word, const char* replacement, int sentence, int pos)
{
    m_strWord = word ? word : "";
    m_strReplace = replacement ? replacement : "";
    m_nSentence = sentence;
    m_nPos = pos;
    m_lstFound.push_back(m_strWord);
}

void CfindUnknownWordDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("検索された未知語").c_str(), RECT{8, 12, 140, 30});
    AddControl<CEdit>(FIND_IDC_UNKNOWN_WORD, WS_VISIBLE | ES_READONLY, "", RECT{148, 8, 330, 32});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("置換後の文字列(&P)").c_str(), RECT{8, 44, 140, 62});
    AddControl<CEdit>(FIND_IDC_UNKNOWN_REPLACE, WS_VISIBLE | WS_TABSTOP, "", RECT{148, 40, 330, 64});
    AddControl<CButton>(FIND_IDC_SKIP_SAME, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("同じ未知語は検索しない(&S)").c_str(), RECT{8, 74, 330, 94});
    AddControl<CButton>(FIND_IDC_NEXT, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("次を検索(&F)").c_str(),
                        RECT{342, 8, 450, 34});
    AddControl<CButton>(FIND_IDC_REPLACE, WS_VISIBLE | WS_TABSTOP, J("置換(&R)").c_str(), RECT{342, 40, 450, 66});
    AddControl<CButton>(FIND_IDC_REGISTER, WS_VISIBLE | WS_TABSTOP, J("辞書登録(&W)").c_str(),
                        RECT{342, 72, 450, 98});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{342, 104, 450, 130});
}

BOOL CfindUnknownWordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("未知語検索").c_str());
    button(FIND_IDC_SKIP_SAME)->SetCheck(m_bSkipSame ? BST_CHECKED : BST_UNCHECKED);
    show();
    return TRUE;
}

// Refreshes the controls after each new word. The replacement must be in its field before
// enableReplace, which compares the field with the word.
void CfindUnknownWordDlg::show()
{
    setControlText(this, FIND_IDC_UNKNOWN_WORD, m_strWord.GetString());
    setControlText(this, FIND_IDC_UNKNOWN_REPLACE, m_strReplace.GetString());
    const bool any = !m_strWord.IsEmpty();
    enable(this, FIND_IDC_NEXT, any);
    // The registration is offered only while the dictionary commands can take it.
    enable(this, FIND_IDC_REGISTER, any && m_pEdit && m_pEdit->CanRegisterWord());
    enableReplace();
}

// Replacing a word with itself is not offered. After a search the field usually holds the word
// unchanged, so the button stays disabled until the text is edited. An empty replacement differs
// from the word and is accepted.
void CfindUnknownWordDlg::enableReplace()
{
    const CString replacement = controlText(this, FIND_IDC_UNKNOWN_REPLACE);
    enable(this, FIND_IDC_REPLACE, !m_strWord.IsEmpty() && replacement != m_strWord);
}

BOOL CfindUnknownWordDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == FIND_IDC_UNKNOWN_REPLACE && code == EN_CHANGE) {
        enableReplace();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        // The choice is kept in a member, which searchNext reads and which sets the box when the
        // dialog opens.
        case FIND_IDC_SKIP_SAME: m_bSkipSame = button(FIND_IDC_SKIP_SAME)->GetCheck() == BST_CHECKED; return TRUE;
        case FIND_IDC_NEXT:
            searchNext();
            setControlText(this, IDCANCEL, J("閉じる").c_str());
            return TRUE;
        case FIND_IDC_REPLACE:
            replace();
            setControlText(this, IDCANCEL, J("閉じる").c_str());
            return TRUE;
        case FIND_IDC_REGISTER:
            if (m_pEdit)
                m_pEdit->RegisterWord(m_strWord.GetString());
            return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Moves to the next unknown word to show. The pane advances the sentence, position and word
// through the pointers, so each pass goes on from the previous find. A result below 1 means there
// is no further word; the search is then ended and the dialog closed.
void CfindUnknownWordDlg::searchNext()
{
    if (!m_pEdit)
        return;
    for (;;) {
        if (m_pEdit->FindUnknownWord(&m_nSentence, &m_nPos, &m_strWord, 1) < 1) {
            m_pEdit->EndUnknownWordSearch();
            OnCancel();
            return;
        }
        // The proposal is the word itself, unless it was replaced earlier in this dialog; then the
        // same replacement is suggested again.
        m_strReplace = m_strWord;
        for (const auto& [word, with] : m_mapReplaced)
            if (word == m_strWord)
                m_strReplace = with;
        // A word seen before is passed over only while the box is checked. Otherwise it is shown
        // again but not listed twice, so a single erase in replace() is enough to forget it.
        const bool seen = std::find(m_lstFound.begin(), m_lstFound.end(), m_strWord) != m_lstFound.end();
        if (seen && m_bSkipSame)
            continue;
        if (!seen)
            m_lstFound.push_back(m_strWord);
        break;
    }
    show();
}

void CfindUnknownWordDlg::replace()
{
    if (!m_pEdit)
        return;
    const CString with = controlText(this, FIND_IDC_UNKNOWN_REPLACE);
    // Unlike the replace dialog, this passes the word and its replacement directly and leaves the
    // search history alone. A negative result changes nothing, and the dialog stays on the same
    // word.
    if (m_pEdit->FindText(0x0003, m_strWord.GetString(), with.GetString(), 1) >= 0) {
        // The text behind the word has shifted by the difference in length. Replacing a word of
        // length 5 with one of length 8 moves position 20 to 23, so the next search goes on from
        // the matching place.
        m_nPos += with.GetLength() - m_strWord.GetLength();
        auto it = std::find(m_lstFound.begin(), m_lstFound.end(), m_strWord);
        if (it != m_lstFound.end()) {
            // Once replaced, the word no longer counts as seen. Its next occurrence is therefore
            // offered even with repeats skipped, and comes with the stored replacement.
            m_lstFound.erase(it);
            bool stored = false;
            // One pair is kept for each word: a second replacement overwrites the first, and a new
            // pair is added only if none matched.
            for (auto& [word, replacement] : m_mapReplaced)
                if (word == m_strWord) {
                    replacement = with;
                    stored = true;
                }
            if (!stored)
                m_mapReplaced.emplace_back(m_strWord, with);
        }
        searchNext();
    }
}
