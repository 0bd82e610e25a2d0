// The pair view's part in finding: its direction's options word and search
// strings, program-wide, and its modeless find and jump dialogs.
#include "veltoView.h"

#include "veltoApp.h"

#include "client/modules/edit/findDlg.h"
#include "dataAppParam.h"

namespace {

// Null without a CveltoApp or its parameters; loading and storing then do nothing.
CdataAppParam* appParam()
{
    auto* app = dynamic_cast<CveltoApp*>(AfxGetApp());
    return app ? app->m_pAppParam : nullptr;
}

// One flag per direction for the whole program, so the views of a direction share a single load.
bool s_findStateLoaded[2] = {false, false};

// Writes strings and options together, so a change of either stores both.
void storeFindState(int direction)
{
    if (CdataAppParam* param = appParam())
        param->WriteFindHistory(direction, CveltoView::s_findHistory[direction],
                                static_cast<short>(CveltoView::s_wFindOptions[direction]), nullptr);
}

}  // namespace

void CveltoView::LoadFindState()
{
    const int direction = m_nDirection == 1 ? 1 : 0;
    CdataAppParam* param = appParam();
    // The flag stays false while the parameters are missing, so a later call tries again.
    // Directions above 1 stop here and so can't load into slot 0.
    if (s_findStateLoaded[direction] || !param || m_nDirection > 1)
        return;
    s_findStateLoaded[direction] = true;
    std::vector<CString> history;
    // Starts from the current options, which remain if the read leaves the value alone.
    int mode = s_wFindOptions[direction];
    param->ReadFindHistory(direction, history, &mode, nullptr);
    s_wFindOptions[direction] = static_cast<WORD>(mode);
    s_findHistory[direction] = history;
}

WORD CveltoView::GetFindOptions() { return s_wFindOptions[m_nDirection == 1 ? 1 : 0]; }

// Updates the shared word, then the active pane, then the stored copy. Only this view's active
// pane is told.
void CveltoView::SetFindFlags(WORD options)
{
    s_wFindOptions[m_nDirection == 1 ? 1 : 0] = options;
    if (CveltoEdit* pane = GetEdit())
        pane->m_wFindOptions = options;
    storeFindState(m_nDirection == 1 ? 1 : 0);
}

std::vector<CString> CveltoView::GetFindHistory() { return s_findHistory[m_nDirection == 1 ? 1 : 0]; }

void CveltoView::SetFindHistory(const std::vector<CString>& strings)
{
    s_findHistory[m_nDirection == 1 ? 1 : 0] = strings;
    if (CveltoEdit* pane = GetEdit())
        pane->SetSearchStrings(strings);
    storeFindState(m_nDirection == 1 ? 1 : 0);
}

void CveltoView::ShowFindDialog()
{
    CveltoEdit* pane = GetEdit();
    if (!pane)
        return;
    // An open dialog is brought back with its contents; the caret and seed text are read only for
    // a new one.
    if (m_bFindDlgOpen && m_pFindDlg && m_pFindDlg->GetSafeHwnd()) {
        m_pFindDlg->ShowWindow(SW_SHOW);
        m_pFindDlg->SetFocus();
        return;
    }
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    const CString seed = pane->GetFindText(0);
    // Replaces and destroys an earlier dialog object. The search data is set before the window is
    // created.
    m_pFindDlg = std::make_unique<CfindTextDlg>(this, pane);
    m_pFindDlg->SetSearchData(seed.GetString(), GetFindOptions(), side);
    // If creation fails the flag stays false, and the next call builds a new dialog.
    m_bFindDlgOpen = m_pFindDlg->Create() != FALSE;
    if (m_bFindDlgOpen)
        m_pFindDlg->ShowWindow(SW_SHOW);
}

void CveltoView::ShowJumpDialog()
{
    CveltoEdit* pane = GetEdit();
    if (!pane)
        return;
    if (m_bJumpDlgOpen && m_pJumpDlg && m_pJumpDlg->GetSafeHwnd()) {
        m_pJumpDlg->ShowWindow(SW_SHOW);
        m_pJumpDlg->SetFocus();
        return;
    }
    m_pJumpDlg = std::make_unique<CfindJumpSentenceDlg>(this, pane);
    // The number is taken once, at creation; showing an open dialog again doesn't refresh it.
    m_pJumpDlg->SetSentenceNumber(pane->GetCaretSentence());
    m_bJumpDlgOpen = m_pJumpDlg->Create() != FALSE;
    if (m_bJumpDlgOpen)
        m_pJumpDlg->ShowWindow(SW_SHOW);
}
