// Command factories: one command object per call, and the accessors through
// which a command reaches its window.
#include "cmdFactory.h"

#include "cmdHost.h"
#include "cmdTrs.h"
#include "cmdTrsState.h"
#include "dataAppParam.h"
#include "cmdPane.h"
#include "dataNBase.h"
#include "platform/docview.h"
#include "platform/frame.h"

#include <memory>

namespace {
// Stands in until a host is installed and again after Set(nullptr), so g_host is never null and
// the accessors below call through CcmdHost::Get() without testing it.
CcmdHost g_emptyHost;
CcmdHost* g_host = &g_emptyHost;
}  // namespace

CcmdHost* CcmdHost::Get() { return g_host; }
void CcmdHost::Set(CcmdHost* host) { g_host = host ? host : &g_emptyHost; }

CcmdTargetFrame::~CcmdTargetFrame() = default;

void CcmdFactory::Execute(UINT nID, void* pArg)
{
    // Owns the command for this one call; a factory that creates none makes Execute do nothing and
    // Query answer 0.
    std::unique_ptr<CcmdBase> command(CreateCommand());
    if (command)
        command->Execute(nID, pArg);
}

int CcmdFactory::Query(int nArg)
{
    std::unique_ptr<CcmdBase> command(CreateCommand());
    return command ? command->Query(nArg) : 0;
}

BOOL CcmdTrsFactory::Runs(UINT nID) { return CcmdTrs::HasCommand(nID); }

CcmdBase* CcmdTrsFactory::CreateCommand()
{
    auto* command = new CcmdTrs;
    // Ties the command to the pane's own window. If the cast yields null, m_pFrame stays null and
    // the accessors fall back to the active document window.
    if (m_pEdit)
        command->m_pFrame = dynamic_cast<CMDIChildWnd*>(m_pEdit->GetCommandFrame());
    return command;
}

CMDIChildWnd* CcmdBase::GetTargetFrame()
{
    return m_pFrame ? m_pFrame : CcmdHost::Get()->GetActiveChildFrame();
}

// A child window that is no CcmdTargetFrame, such as one without a pair pane, gives null here just
// as a missing window does. GetEngineAccess, GetActiveEdit and GetRunInfo pass that on as null and
// GetTranKind as -1, so callers have to test the result.
CcmdTargetFrame* CcmdBase::GetTarget() { return dynamic_cast<CcmdTargetFrame*>(GetTargetFrame()); }

CengineAccessBase* CcmdBase::GetEngineAccess()
{
    CcmdTargetFrame* target = GetTarget();
    return target ? target->GetEngineAccess() : nullptr;
}

CView* CcmdBase::GetActiveView()
{
    CMDIChildWnd* frame = GetTargetFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

CcmdPane* CcmdBase::GetActiveEdit()
{
    CcmdTargetFrame* target = GetTarget();
    return target ? target->GetActiveEdit() : nullptr;
}

CdataDocParam* CcmdBase::GetDocParam(CWnd* frame)
{
    CdataAppParam* app = CcmdHost::Get()->GetAppParam();
    return app ? app->GetDocParam(frame) : nullptr;
}

CmsgApi* CcmdBase::GetMsgApi() { return CcmdHost::Get()->GetMsgApi(); }

int CcmdBase::GetTranKind()
{
    CcmdTargetFrame* target = GetTarget();
    return target ? target->GetTranKind() : -1;
}

DcmdTrsRunInfo* CcmdBase::GetRunInfo()
{
    CcmdTargetFrame* target = GetTarget();
    return target ? target->GetRunInfo() : nullptr;
}

void CcmdBase::DispatchPendingMessages() { CcmdHost::Get()->DispatchPendingMessages(); }
