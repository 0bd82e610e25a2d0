// Message maps: per-class tables of handlers, each chained to its base class's
// table, written with the class library's macros. Handlers are named as
// member pointers (ON_COMMAND(ID_X, &CMyWnd::OnX)); a handler of the wrong
// signature does not compile.
#pragma once

#include "platform/wintypes.h"

class CCmdTarget;
class CCmdUI;

#define afx_msg

// Notification codes of OnCmdMsg beside the controls' own codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

namespace platform {

struct MsgCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;       // command id
    void* extra = nullptr;  // the CCmdUI of an update
};

using MsgThunk = LRESULT (*)(CCmdTarget* target, const MsgCall& call);

// A window message entry has `message` set (or `registered`, read when the
// map is searched); a command entry has message WM_COMMAND (0x0111), the
// notification code and the id range.
struct MessageEntry {
    UINT message;
    const UINT* registered;
    int code;
    UINT firstId;
    UINT lastId;
    MsgThunk thunk;  // null ends the table
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageEntry* entries;
};

}  // namespace platform

#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const ::platform::MessageMap* GetThisMessageMap(); \
    const ::platform::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const ::platform::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::platform::MessageMap* theClass::GetThisMessageMap()                           \
    {                                                                                    \
        using ThisClass [[maybe_unused]] = theClass;                                     \
        using TheBaseClass = baseClass;                                                  \
        static const ::platform::MessageEntry entries[] = {

#define END_MESSAGE_MAP()                                                   \
            {0, nullptr, 0, 0, 0, nullptr}                                  \
        };                                                                  \
        static const ::platform::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                        \
    }

#define QUILLON_CMD_ENTRY(code, first, last, body)                                         \
    {0x0111, nullptr, (code), (UINT)(first), (UINT)(last),                                 \
     [](CCmdTarget* t_, const ::platform::MsgCall& c_) -> LRESULT { (void)c_; body; return 0; }},

#define ON_COMMAND(id, memberFxn) \
    QUILLON_CMD_ENTRY(CN_COMMAND, id, id, void (ThisClass::*f_)() = memberFxn; (static_cast<ThisClass*>(t_)->*f_)())

#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn) \
    QUILLON_CMD_ENTRY(CN_COMMAND, idFirst, idLast, void (ThisClass::*f_)(UINT) = memberFxn; (static_cast<ThisClass*>(t_)->*f_)(c_.id))

#define ON_UPDATE_COMMAND_UI(id, memberFxn)                              \
    QUILLON_CMD_ENTRY(CN_UPDATE_COMMAND_UI, id, id,                      \
                      void (ThisClass::*f_)(CCmdUI*) = memberFxn;        \
                      (static_cast<ThisClass*>(t_)->*f_)(static_cast<CCmdUI*>(c_.extra)))

#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn)           \
    QUILLON_CMD_ENTRY(CN_UPDATE_COMMAND_UI, idFirst, idLast,             \
                      void (ThisClass::*f_)(CCmdUI*) = memberFxn;        \
                      (static_cast<ThisClass*>(t_)->*f_)(static_cast<CCmdUI*>(c_.extra)))

// A control's notification code (BN_CLICKED, EN_CHANGE, ...) from control `id`.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    QUILLON_CMD_ENTRY(wNotifyCode, id, id, void (ThisClass::*f_)() = memberFxn; (static_cast<ThisClass*>(t_)->*f_)())

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0 /* BN_CLICKED */, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300 /* EN_CHANGE */, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1 /* CBN_SELCHANGE */, id, memberFxn)

#define QUILLON_MSG_ENTRY(msg, reg, body) \
    {(msg), (reg), 0, 0, 0, [](CCmdTarget* t_, const ::platform::MsgCall& c_) -> LRESULT { (void)c_; body; }},

#define ON_MESSAGE(message, memberFxn)                                          \
    QUILLON_MSG_ENTRY(message, nullptr,                                         \
                      LRESULT (ThisClass::*f_)(WPARAM, LPARAM) = memberFxn;     \
                      return (static_cast<ThisClass*>(t_)->*f_)(c_.wParam, c_.lParam))

// `nMessageVariable` is the variable that holds the registered number.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                      \
    QUILLON_MSG_ENTRY(0, &(nMessageVariable),                                   \
                      LRESULT (ThisClass::*f_)(WPARAM, LPARAM) = memberFxn;     \
                      return (static_cast<ThisClass*>(t_)->*f_)(c_.wParam, c_.lParam))

#define ON_WM_TIMER()                                                                   \
    QUILLON_MSG_ENTRY(0x0113, nullptr, void (ThisClass::*f_)(UINT_PTR) = &ThisClass::OnTimer; \
                      (static_cast<ThisClass*>(t_)->*f_)(c_.wParam); return 0)

#define ON_WM_CLOSE()                                                                   \
    QUILLON_MSG_ENTRY(0x0010, nullptr, void (ThisClass::*f_)() = &ThisClass::OnClose;   \
                      (static_cast<ThisClass*>(t_)->*f_)(); return 0)

#define ON_WM_DESTROY()                                                                 \
    QUILLON_MSG_ENTRY(0x0002, nullptr, void (ThisClass::*f_)() = &ThisClass::OnDestroy; \
                      (static_cast<ThisClass*>(t_)->*f_)(); return 0)
