#pragma once
// Message maps: static tables of handlers, one per class, each chained to its base class's
// table. Lookup starts at the most derived table, so a derived entry overrides a base one.
//
// Declaring handlers in a class (header):
//
//     class OrderBox : public pf::Wnd {
//     public:
//         ...
//     protected:
//         int OnCreate(pf::CREATESTRUCT* cs);        // typed handler of ON_WM_CREATE()
//         void OnSize(pf::UINT type, int cx, int cy);
//         void OnBuy();                              // ON_BN_CLICKED(IDC_BUY, OnBuy)
//         void OnAlwaysOnTop();                      // ON_COMMAND(ID_ALWAYS_ON_TOP, ...)
//         void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
//         pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
//         PF_DECLARE_MESSAGE_MAP()                   // last: it leaves the access protected
//     };
//
// and in its .cpp:
//
//     PF_BEGIN_MESSAGE_MAP(OrderBox, pf::Wnd)
//         ON_WM_CREATE()
//         ON_WM_SIZE()
//         ON_BN_CLICKED(IDC_BUY, OnBuy)
//         ON_COMMAND(ID_ALWAYS_ON_TOP, OnAlwaysOnTop)
//         ON_UPDATE_COMMAND_UI(ID_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
//         ON_MESSAGE(WM_SERVER_DATA, OnServerData)
//     PF_END_MESSAGE_MAP()
//
// Handlers are named without the class (OnBuy, not &OrderBox::OnBuy); they may be private or
// protected. A wrong handler signature does not compile. The typed ON_WM_* entries call the
// member of the fixed name (OnCreate, OnSize, ...): Wnd has a default of each that does the
// platform's default processing (Default()), so a handler may call the base's version.
// PF_DECLARE_MESSAGE_MAP uses `override`: a class that declares it marks its other overrides
// `override` too (clang warns about the mix).
//
// Entry signatures:
//   ON_MESSAGE(msg, f)                  LRESULT f(WPARAM, LPARAM)
//   ON_REGISTERED_MESSAGE(var, f)       LRESULT f(WPARAM, LPARAM); var holds a RegisterWindowMessage number
//   ON_COMMAND(id, f)                   void f()            menu, tool-bar and accelerator commands only
//   ON_COMMAND_EX(id, f)                bool f(UINT id)     false: let the next handler or target have it
//   ON_COMMAND_RANGE(first, last, f)    void f(UINT id)
//   ON_UPDATE_COMMAND_UI(id, f)         void f(CmdUI*)
//   ON_UPDATE_COMMAND_UI_RANGE(a, b, f) void f(CmdUI*)      (CmdUI::m_nID tells which)
//   ON_CONTROL(code, id, f)             void f()            WM_COMMAND notification `code` from child `id`
//   ON_CONTROL_RANGE(code, a, b, f)     void f(UINT id)
//   ON_BN_CLICKED(id, f) ... ON_LBN_DBLCLK(id, f): ON_CONTROL with the code in the name
//   ON_NOTIFY(code, id, f)              void f(NMHDR*, LRESULT*)
//   ON_NOTIFY_RANGE(code, a, b, f)      void f(UINT id, NMHDR*, LRESULT*)
//   ON_NOTIFY_EX(code, id, f)           bool f(UINT id, NMHDR*, LRESULT*)   false: not handled
//   ON_CONTROL_REFLECT(code, f)         void f()             in the control's own map: its
//   ON_CONTROL_REFLECT_EX(code, f)      bool f()             notifications come back to it first;
//   ON_NOTIFY_REFLECT(code, f)          void f(NMHDR*, LRESULT*)   the non-EX forms keep them from
//   ON_NOTIFY_REFLECT_EX(code, f)       bool f(NMHDR*, LRESULT*)   the parent, EX returning false passes them on
//   ON_MESSAGE_REFLECT(msg, f)          LRESULT f(WPARAM, LPARAM)  a parent's message reflected by
//                                       the parent's own code (WM_DRAWITEM, WM_CTLCOLOR*, scrolling)
//   ON_WM_*()                           see platform/ui/Wnd.h
#include <bit>
#include <cstdint>
#include <type_traits>

#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"
#include "platform/ui/WndTypes.h"

namespace pf {

class CmdTarget;
class CmdUI;

// The (id, code) command codes of CmdTarget::OnCmdMsg; see platform/ui/CmdTarget.h.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int CN_CONTROL(UINT notifyCode) {
    return static_cast<int>((static_cast<uint32_t>(WM_COMMAND) << 16) | (notifyCode & 0xFFFFu));
}
constexpr int CN_NOTIFY(UINT notifyCode) {
    return static_cast<int>((static_cast<uint32_t>(WM_NOTIFY) << 16) | (notifyCode & 0xFFFFu));
}

// The extra of a CN_NOTIFY command.
struct NotifyInfo {
    NMHDR* hdr = nullptr;
    LRESULT* result = nullptr;
};

struct MsgMapEntry;

// Filled by OnCmdMsg instead of calling the handler: "is there one?" (command enabling).
struct CmdHandlerInfo {
    CmdTarget* target = nullptr;
    const MsgMapEntry* entry = nullptr;
};

// What an entry matches.
enum class MsgKind : uint8_t {
    End,
    Message,      // a window message (or a registered one, through `registered`)
    Command,      // OnCmdMsg: `code` and an id in [id, lastId]
    Reflect,      // a notification reflected back to the control that sent it: `message`, `code`
};

// How the handler is called. The window-message forms are dispatched by Wnd.
enum class Sig : uint8_t {
    None,
    // commands
    v_v,          // void f()
    b_w,          // bool f(UINT id)
    v_w,          // void f(UINT id)
    v_CmdUI,      // void f(CmdUI*)
    v_Notify,     // void f(NMHDR*, LRESULT*)
    v_wNotify,    // void f(UINT id, NMHDR*, LRESULT*)
    b_wNotify,    // bool f(UINT id, NMHDR*, LRESULT*)
    b_v,          // bool f()
    b_Notify,     // bool f(NMHDR*, LRESULT*)
    // window messages
    l_wl,         // LRESULT f(WPARAM, LPARAM)
    i_Create,     // int f(CREATESTRUCT*)
    v_wii,        // void f(UINT, int, int)          WM_SIZE
    v_ii,         // void f(int, int)                WM_MOVE
    v_Timer,      // void f(UINT_PTR)
    v_www,        // void f(UINT, UINT, UINT)        keys and characters
    v_wPt,        // void f(UINT, POINT)             mouse buttons and moves
    b_wsPt,       // bool f(UINT, short, POINT)      WM_MOUSEWHEEL
    v_WndPt,      // void f(Wnd*, POINT)             WM_CONTEXTMENU
    v_Wnd,        // void f(Wnd*)                    focus, capture
    v_bw,         // void f(bool, UINT)              WM_SHOWWINDOW
    b_DC,         // bool f(DC*)                     WM_ERASEBKGND
    v_wwWnd,      // void f(UINT, UINT, Wnd*)        scroll bars
    v_wWndb,      // void f(UINT, Wnd*, bool)        WM_ACTIVATE
    v_b,          // void f(bool)                    WM_ENABLE
    w_v,          // UINT f()                        WM_GETDLGCODE
    v_wl,         // void f(UINT, LPARAM)            WM_SYSCOMMAND
    v_v_msg,      // void f()                        WM_DESTROY, WM_PAINT, WM_CLOSE, WM_NCDESTROY
    p_CtlColor,   // const Brush* f(DC*, Wnd*, UINT) WM_CTLCOLOR*
};

using GenericPmf = void (CmdTarget::*)();

struct MsgMapEntry {
    MsgKind kind = MsgKind::End;
    UINT message = 0;
    int code = 0;
    UINT id = 0;
    UINT lastId = 0;
    Sig sig = Sig::None;
    GenericPmf pfn = nullptr;
    const UINT* registered = nullptr;   // ON_REGISTERED_MESSAGE: the variable with the number
};

struct MessageMap {
    const MessageMap* (*base)();   // null for CmdTarget's own
    const MsgMapEntry* entries;    // ends with an entry of kind End
};

namespace detail {
// The member-function pointer of a derived class, stored as CmdTarget's generic type; the
// static_cast checks the handler's signature, the dispatcher casts it back before the call.
// Member-function pointers of classes without virtual bases all have one size and layout,
// so the round trip through the generic type is a plain copy.
template <class Pmf>
inline GenericPmf ToGeneric(Pmf p) {
    static_assert(sizeof(Pmf) == sizeof(GenericPmf));
    return std::bit_cast<GenericPmf>(p);
}
template <class Pmf>
inline Pmf FromGeneric(GenericPmf p) {
    static_assert(sizeof(Pmf) == sizeof(GenericPmf));
    return std::bit_cast<Pmf>(p);
}
}  // namespace detail

}  // namespace pf

#define PF_DECLARE_MESSAGE_MAP()                             \
protected:                                                   \
    static const ::pf::MessageMap* GetThisMessageMap();      \
    const ::pf::MessageMap* GetMessageMap() const override;

#define PF_BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const ::pf::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::pf::MessageMap* theClass::GetThisMessageMap() {                                \
        using ThisClass = theClass;                                                        \
        using TheBaseClass = baseClass;                                                    \
        static const ::pf::MsgMapEntry messageEntries_[] = {

#define PF_END_MESSAGE_MAP()                                                               \
        ::pf::MsgMapEntry{} };                                                             \
        static_assert(::std::is_base_of_v<TheBaseClass, ThisClass>, "base class mismatch"); \
        static const ::pf::MessageMap messageMap_ = {&TheBaseClass::GetThisMessageMap,     \
                                                     &messageEntries_[0]};                 \
        return &messageMap_;                                                               \
    }

// ---- entries: (kind, message, code, id, lastId, sig, handler) ----
#define PF_MSG_ENTRY_(kind, msg, code, id, last, sig, type, fn)                                 \
    ::pf::MsgMapEntry{::pf::MsgKind::kind, static_cast<::pf::UINT>(msg), static_cast<int>(code), \
                      static_cast<::pf::UINT>(id), static_cast<::pf::UINT>(last), ::pf::Sig::sig, \
                      ::pf::detail::ToGeneric(static_cast<type>(&ThisClass::fn)), nullptr},

#define ON_MESSAGE(msg, fn) \
    PF_MSG_ENTRY_(Message, msg, 0, 0, 0, l_wl, ::pf::LRESULT (::pf::CmdTarget::*)(::pf::WPARAM, ::pf::LPARAM), fn)
#define ON_REGISTERED_MESSAGE(var, fn)                                                            \
    ::pf::MsgMapEntry{::pf::MsgKind::Message, 0, 0, 0, 0, ::pf::Sig::l_wl,                        \
                      ::pf::detail::ToGeneric(static_cast<::pf::LRESULT (::pf::CmdTarget::*)(    \
                                                  ::pf::WPARAM, ::pf::LPARAM)>(&ThisClass::fn)), \
                      &(var)},

#define ON_COMMAND(id, fn) \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_COMMAND, id, id, v_v, void (::pf::CmdTarget::*)(), fn)
#define ON_COMMAND_EX(id, fn) \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_COMMAND, id, id, b_w, bool (::pf::CmdTarget::*)(::pf::UINT), fn)
#define ON_COMMAND_RANGE(first, last, fn) \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_COMMAND, first, last, v_w, void (::pf::CmdTarget::*)(::pf::UINT), fn)
#define ON_COMMAND_EX_RANGE(first, last, fn) \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_COMMAND, first, last, b_w, bool (::pf::CmdTarget::*)(::pf::UINT), fn)
#define ON_UPDATE_COMMAND_UI(id, fn)                                                   \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_UPDATE_COMMAND_UI, id, id, v_CmdUI, \
                  void (::pf::CmdTarget::*)(::pf::CmdUI*), fn)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                          \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_UPDATE_COMMAND_UI, first, last, v_CmdUI, \
                  void (::pf::CmdTarget::*)(::pf::CmdUI*), fn)

#define ON_CONTROL(code, id, fn) \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_CONTROL(code), id, id, v_v, void (::pf::CmdTarget::*)(), fn)
#define ON_CONTROL_RANGE(code, first, last, fn)                                             \
    PF_MSG_ENTRY_(Command, ::pf::WM_COMMAND, ::pf::CN_CONTROL(code), first, last, v_w, \
                  void (::pf::CmdTarget::*)(::pf::UINT), fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(::pf::BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(::pf::BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(::pf::BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(::pf::BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(::pf::EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(::pf::EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(::pf::EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(::pf::EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(::pf::EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(::pf::CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(::pf::CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(::pf::CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(::pf::CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(::pf::CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(::pf::CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(::pf::CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(::pf::CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(::pf::CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(::pf::CBN_SELENDCANCEL, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(::pf::LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(::pf::LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(::pf::LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(::pf::LBN_KILLFOCUS, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(::pf::STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(::pf::STN_DBLCLK, id, fn)

#define ON_NOTIFY(code, id, fn)                                                    \
    PF_MSG_ENTRY_(Command, ::pf::WM_NOTIFY, ::pf::CN_NOTIFY(code), id, id, v_Notify, \
                  void (::pf::CmdTarget::*)(::pf::NMHDR*, ::pf::LRESULT*), fn)
#define ON_NOTIFY_RANGE(code, first, last, fn)                                            \
    PF_MSG_ENTRY_(Command, ::pf::WM_NOTIFY, ::pf::CN_NOTIFY(code), first, last, v_wNotify, \
                  void (::pf::CmdTarget::*)(::pf::UINT, ::pf::NMHDR*, ::pf::LRESULT*), fn)
#define ON_NOTIFY_EX(code, id, fn)                                                    \
    PF_MSG_ENTRY_(Command, ::pf::WM_NOTIFY, ::pf::CN_NOTIFY(code), id, id, b_wNotify, \
                  bool (::pf::CmdTarget::*)(::pf::UINT, ::pf::NMHDR*, ::pf::LRESULT*), fn)
#define ON_NOTIFY_EX_RANGE(code, first, last, fn)                                         \
    PF_MSG_ENTRY_(Command, ::pf::WM_NOTIFY, ::pf::CN_NOTIFY(code), first, last, b_wNotify, \
                  bool (::pf::CmdTarget::*)(::pf::UINT, ::pf::NMHDR*, ::pf::LRESULT*), fn)

#define ON_CONTROL_REFLECT(code, fn) \
    PF_MSG_ENTRY_(Reflect, ::pf::WM_COMMAND, code, 0, 0, v_v, void (::pf::CmdTarget::*)(), fn)
#define ON_CONTROL_REFLECT_EX(code, fn) \
    PF_MSG_ENTRY_(Reflect, ::pf::WM_COMMAND, code, 0, 0, b_v, bool (::pf::CmdTarget::*)(), fn)
#define ON_NOTIFY_REFLECT(code, fn)                                   \
    PF_MSG_ENTRY_(Reflect, ::pf::WM_NOTIFY, code, 0, 0, v_Notify,     \
                  void (::pf::CmdTarget::*)(::pf::NMHDR*, ::pf::LRESULT*), fn)
#define ON_NOTIFY_REFLECT_EX(code, fn)                                \
    PF_MSG_ENTRY_(Reflect, ::pf::WM_NOTIFY, code, 0, 0, b_Notify,     \
                  bool (::pf::CmdTarget::*)(::pf::NMHDR*, ::pf::LRESULT*), fn)
#define ON_MESSAGE_REFLECT(msg, fn)                                   \
    PF_MSG_ENTRY_(Reflect, msg, 0, 0, 0, l_wl,                        \
                  ::pf::LRESULT (::pf::CmdTarget::*)(::pf::WPARAM, ::pf::LPARAM), fn)
