// Command dispatch through the message map chain, and the update state.
#include "platform/cmdtarget.h"

namespace {
// Finds handlers by walking the message maps from the most derived class down to the root map,
// whose single entry has no thunk and so ends the scan. OnCmdMsg runs command entries, while
// findMessageEntry looks up the others. CCmdUI::DoUpdate calls OnCmdMsg up to twice: first to
// offer itself to an update handler, then to ask whether the command has a handler.
const ::platform::MessageEntry rootEntries[] = {{0, nullptr, 0, 0, 0, nullptr}};
const ::platform::MessageMap rootMap = {nullptr, rootEntries};
}  // namespace

const ::platform::MessageMap* CCmdTarget::GetThisMessageMap()
{
    return &rootMap;
}

const ::platform::MessageMap* CCmdTarget::GetMessageMap() const
{
    return &rootMap;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (const auto* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const auto* e = map->entries; e->thunk; ++e) {
            // The id range includes both ends: an entry for 100 to 102 takes 102 but not 103.
            if (e->message != 0x0111 || e->code != nCode || nID < e->firstId || nID > e->lastId)
                continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            ::platform::MsgCall call;
            call.message = 0x0111;
            call.id = nID;
            call.extra = pExtra;
            e->thunk(this, call);
            return TRUE;
        }
    }
    return FALSE;
}

const ::platform::MessageEntry* CCmdTarget::findMessageEntry(UINT message) const
{
    for (const auto* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const auto* e = map->entries; e->thunk; ++e) {
            if (e->message == 0x0111)
                continue;
            const UINT m = e->registered ? *e->registered : e->message;
            // A registered message's number is read at each lookup; while it is 0 the entry
            // matches nothing.
            if (m == message && m != 0)
                return e;
        }
    }
    return nullptr;
}

void CCmdUI::Enable(BOOL bOn)
{
    m_enabled = bOn != FALSE;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_checked = nCheck;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    m_text = lpszText ? lpszText : "";
    m_bEnableChanged = TRUE;
}

void CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return;
    // Cleared first, so that an answer to an earlier update does not count for this one.
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        // Passing info makes this a question only: CCmdTarget::OnCmdMsg reports the target without
        // running the handler.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
}
