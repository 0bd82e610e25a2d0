// CCmdTarget, the base of everything that takes commands through a message
// map, and CCmdUI, the state a command's update handler sets.
#pragma once

#include "platform/msgmap.h"
#include "platform/wintypes.h"

#include <string>

// Filled by OnCmdMsg when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;

    // Runs the handler of command `nID` with notification `nCode` (CN_COMMAND,
    // CN_UPDATE_COMMAND_UI with the CCmdUI in pExtra, or a control's code).
    // With pHandlerInfo it only reports the target that has a handler. Classes
    // that route commands on (frames to their view, views to their document)
    // override it and call the targets in turn.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const ::platform::MessageMap* GetThisMessageMap();
    virtual const ::platform::MessageMap* GetMessageMap() const;

    // The first entry of the map chain (most derived first) for a window message.
    const ::platform::MessageEntry* findMessageEntry(UINT message) const;
};

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    // Set by Enable, SetCheck or SetText: an update handler answered.
    BOOL m_bEnableChanged = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(LPCSTR lpszText);

    // Offers the update to `pTarget`; when nobody handles it and
    // bDisableIfNoHndler is set, enables the item exactly when a command
    // handler exists.
    void DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    bool enabled() const { return m_enabled; }
    int checked() const { return m_checked; }
    const std::string& text() const { return m_text; }

private:
    bool m_enabled = true;
    int m_checked = 0;
    std::string m_text;
};
