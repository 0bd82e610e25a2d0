// The translation-memory commands' host in the workbench: the pair pane, and
// the main frame through the application's CcmdHost. It lives with the pane,
// as the command library does not link the editor.
#include "cmdTrm.h"

#include "cmdHost.h"
#include "dataNBase.h"
#include "findCancelDlg.h"
#include "trmCollectEntryDlg.h"
#include "veltoEdit.h"

#include "platform/docview.h"
#include "platform/msgbox.h"

#include <algorithm>

// Answers the translation-memory commands from two sources: questions about sentences, caret and
// selection go to the pair pane given at construction, while the TM bar, the access manager,
// messages and modal state go to the application's CcmdHost. The progress dialog is state held
// here: BeginProgress creates it, SetProgress and IsProgressCancelled use it while it exists, and
// EndProgress destroys it. The pane pointer is used without a null test, so the pane has to
// outlive this object.
CdataNBase* CcmdTrmPaneHost::GetModel() { return m_pPane->GetModel(); }
CdataNPane* CcmdTrmPaneHost::GetPane() { return m_pPane; }
int CcmdTrmPaneHost::GetAddressMode() { return m_pPane->GetAddressMode(); }
int CcmdTrmPaneHost::GetCaretSentence() { return m_pPane->GetCaretSentence(); }

// The two ends are sorted with min and max, so callers get first <= last whichever end the pane
// reports first: ends 9 and 4 give 4 and 9. Positions and sides are fetched because the pane's
// call takes them, then dropped.
int CcmdTrmPaneHost::GetSelectedSentences(int* first, int* last)
{
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    const WORD type = m_pPane->GetSelectionType();
    m_pPane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
    *first = std::min(s1, s2);
    *last = std::max(s1, s2);
    return type;
}

int CcmdTrmPaneHost::GetLastSentence() { return m_pPane->GetLastSentence(); }
int CcmdTrmPaneHost::GetCharCount(int sentence, int side)
{
    return m_pPane->GetCharCount(sentence, side, m_pPane->GetAddressMode());
}
void CcmdTrmPaneHost::SetDirtySentence(int sentence) { m_pPane->SetDirtySentence(sentence); }

CString CcmdTrmPaneHost::GetDocTitle()
{
    // A pane without an owner view, or a view without a document, yields an empty title.
    CDocument* doc = m_pPane->m_pOwnerView ? m_pPane->m_pOwnerView->GetDocument() : nullptr;
    return doc ? doc->GetTitle() : CString();
}

BOOL CcmdTrmPaneHost::HasMainFrame() { return CcmdHost::Get()->HasMainFrame(); }
BOOL CcmdTrmPaneHost::IsTmBarVisible() { return CcmdHost::Get()->IsTmBarVisible(); }
void CcmdTrmPaneHost::ShowTmBar() { CcmdHost::Get()->ShowTmBar(); }
void CcmdTrmPaneHost::InitTrm() { CcmdHost::Get()->InitTrmAccess(); }
CtrmAccessManage* CcmdTrmPaneHost::GetTrmAccessManage(BOOL bNoCheck)
{
    return CcmdHost::Get()->GetTrmAccessManage(bNoCheck);
}
CmsgApi* CcmdTrmPaneHost::GetMsgApi() { return CcmdHost::Get()->GetMsgApi(); }

int CcmdTrmPaneHost::RunCollectDialog(const DtrmCollectStat& stat, int scopes, DtrmCollectChoice& choice)
{
    CtrmCollectEntryDlg dlg(&stat, m_pPane->GetModel(), GetMsgApi());
    dlg.m_nScope = scopes;
    const int result = static_cast<int>(dlg.DoModal());
    // Any result other than OK leaves the caller's choice untouched.
    if (result == IDOK)
        choice = {dlg.m_nScope, dlg.m_bUnlocked, dlg.m_bTransLocked, dlg.m_bUserLocked, dlg.m_qwMask};
    return result;
}

void CcmdTrmPaneHost::BeginModalState() { CcmdHost::Get()->BeginModalState(); }
void CcmdTrmPaneHost::EndModalState() { CcmdHost::Get()->EndModalState(); }

void CcmdTrmPaneHost::BeginProgress(const char* message, int range)
{
    m_pProgressDlg = std::make_unique<CfindCancelDlg>();
    m_pProgressDlg->SetMessage(message, TRUE);
    m_pProgressDlg->Create();
    m_pProgressDlg->SetRange(1, range);
    m_pProgressDlg->ShowWindow(SW_SHOW);
}

void CcmdTrmPaneHost::SetProgress(const char* text, int pos)
{
    if (m_pProgressDlg) {
        m_pProgressDlg->SetProgressText(text);
        m_pProgressDlg->SetPos(pos);
    }
}

// Without a dialog the answer is FALSE, so a command that began no progress runs on.
BOOL CcmdTrmPaneHost::IsProgressCancelled() { return m_pProgressDlg && m_pProgressDlg->m_bCancelled; }

void CcmdTrmPaneHost::EndProgress()
{
    if (m_pProgressDlg)
        m_pProgressDlg->DestroyWindow();
    // The cleared pointer turns a late SetProgress or a second EndProgress into a no-op.
    m_pProgressDlg.reset();
}

void CcmdTrmPaneHost::DispatchPendingMessages() { CcmdHost::Get()->DispatchPendingMessages(); }

CcmdTrmPaneHost::CcmdTrmPaneHost(CveltoEdit* pane) : m_pPane(pane) {}
CcmdTrmPaneHost::~CcmdTrmPaneHost() = default;
