#pragma once
// CmdTarget: the base of everything that takes commands (windows, documents, the
// application), its message map, command routing and command-update handling (CmdUI).
//
// Commands travel as (id, code) pairs through OnCmdMsg:
//   CN_COMMAND            a menu, tool-bar or accelerator command (WM_COMMAND with lParam 0)
//   CN_UPDATE_COMMAND_UI  "fill this CmdUI": enabling, check marks, texts of menus and tool bars
//   CN_CONTROL(code)      a notification from a child control (WM_COMMAND with the control's HWND)
//   CN_NOTIFY(code)       a WM_NOTIFY from a child control (extra points at a NotifyInfo)
// A control whose id equals a command id therefore never runs that command's handler, and a
// menu command never runs a control's notification handler.
//
// Routing: OnCmdMsg asks, in order, the targets of GetCmdRouteBefore (a frame: its active
// view), this target's own message map, then the targets of GetCmdRouteAfter (a view: its
// document; a frame and the main window: the application). Targets plugged in with
// AddCmdRoute join those lists. A target already on the way of the same command is skipped,
// so routes may point back up without looping.
#include <string>
#include <vector>

#include "platform/ui/MessageMap.h"

namespace pf {

// What an update handler fills for one command. Menus and tool bars derive from it and
// apply each call to their item; the base records the calls so that anyone can read them.
class CmdUI {
public:
    explicit CmdUI(UINT id = 0) : m_nID(id) {}
    virtual ~CmdUI() = default;

    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1);     // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(bool on = true);
    virtual void SetText(const std::string& text);   // UTF-8

    // Asks target (and its route) for an update handler of m_nID. Without one, and with
    // disableIfNoHandler, the item is enabled exactly when some target handles the command:
    // a command nobody handles shows disabled. Returns true when an update handler ran.
    bool DoUpdate(CmdTarget* target, bool disableIfNoHandler = true);

    UINT m_nID = 0;
    UINT m_nIndex = 0;            // position in the menu or tool bar, for its owner
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;   // an update handler sets it to let later targets decide

    // What the calls said (the base class's record).
    bool enabled = true;
    int check = 0;
    bool radio = false;
    bool textSet = false;
    std::string text;
};

class CmdTarget {
public:
    CmdTarget() = default;
    virtual ~CmdTarget();
    CmdTarget(const CmdTarget&) = delete;
    CmdTarget& operator=(const CmdTarget&) = delete;

    // Routes a command (see above). With handlerInfo, only reports whether a handler exists.
    // Returns true when it was handled (an ON_COMMAND_EX handler may say it was not).
    virtual bool OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo);

    // The route around this target's own map; derived classes append to `out`.
    virtual void GetCmdRouteBefore(std::vector<CmdTarget*>& out);
    virtual void GetCmdRouteAfter(std::vector<CmdTarget*>& out);
    // Plugs a further target into the route (documents, views, the application). Not owned;
    // remove it before it dies.
    void AddCmdRoute(CmdTarget* target, bool before = false);
    void RemoveCmdRoute(CmdTarget* target);

    // Looks the command up in this target's own message map chain only (no routing).
    bool DispatchCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo);

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

private:
    std::vector<CmdTarget*> routeBefore_;
    std::vector<CmdTarget*> routeAfter_;
};

}  // namespace pf
