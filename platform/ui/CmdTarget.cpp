/*
 * Routes a command along a chain of targets to a matching message-map handler. OnCmdMsg puts its
 * target on a per-thread stack, asks the targets before it, its own maps through DispatchCmdMsg,
 * then the targets after it, and stops at the first that returns true. The same path runs
 * handlers, fills a CmdUI or, given a handlerInfo, only finds out whether a handler exists;
 * CmdUI::DoUpdate combines the last two to enable or disable an item.
 */
#include "platform/ui/CmdTarget.h"

#include <algorithm>
#include <utility>

namespace pf {

namespace {

// Targets asked for the command being routed, so that routes that point back up do not loop.
// A handler starts a fresh set: a command it sends is routed from scratch.
thread_local std::vector<const CmdTarget*> t_routeStack;

// Keeps a target on the stack for the length of its OnCmdMsg call, also when a handler throws. A
// target that has already declined is off the stack again, so another route may ask it a second
// time.
class RouteGuard {
public:
    explicit RouteGuard(const CmdTarget* t) { t_routeStack.push_back(t); }
    ~RouteGuard() { t_routeStack.pop_back(); }
    RouteGuard(const RouteGuard&) = delete;
    RouteGuard& operator=(const RouteGuard&) = delete;
};

// Gives a handler an empty stack and puts the old one back afterwards. Without it, a command that
// the handler sends to its own target would return false at once, as that target is still on the
// stack.
class FreshRoute {
public:
    FreshRoute() { saved_.swap(t_routeStack); }
    ~FreshRoute() { saved_.swap(t_routeStack); }
    FreshRoute(const FreshRoute&) = delete;
    FreshRoute& operator=(const FreshRoute&) = delete;

private:
    std::vector<const CmdTarget*> saved_;
};

template <class Pmf>
Pmf As(GenericPmf p) {
    return detail::FromGeneric<Pmf>(p);
}

}  // namespace

void CmdUI::Enable(bool on) {
    enabled = on;
    m_bEnableChanged = true;
}

void CmdUI::SetCheck(int c) { check = c; }

void CmdUI::SetRadio(bool on) {
    radio = on;
    check = on ? 1 : 0;
}

void CmdUI::SetText(const std::string& t) {
    text = t;
    textSet = true;
}

bool CmdUI::DoUpdate(CmdTarget* target, bool disableIfNoHandler) {
    if (target == nullptr) return false;
    m_bEnableChanged = false;
    const bool handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that calls Enable(false) and then sets m_bContinueRouting can leave handled false;
    // m_bEnableChanged keeps its choice from being overwritten here.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        CmdHandlerInfo info;
        // Passing info makes this a lookup: the command's handler is found but not run.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

CmdTarget::~CmdTarget() = default;

const MessageMap* CmdTarget::GetThisMessageMap() {
    static const MsgMapEntry entries[] = {MsgMapEntry{}};
    static const MessageMap map = {nullptr, &entries[0]};
    return &map;
}

const MessageMap* CmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

void CmdTarget::GetCmdRouteBefore(std::vector<CmdTarget*>& out) {
    out.insert(out.end(), routeBefore_.begin(), routeBefore_.end());
}

void CmdTarget::GetCmdRouteAfter(std::vector<CmdTarget*>& out) {
    out.insert(out.end(), routeAfter_.begin(), routeAfter_.end());
}

void CmdTarget::AddCmdRoute(CmdTarget* target, bool before) {
    if (target == nullptr || target == this) return;
    auto& list = before ? routeBefore_ : routeAfter_;
    if (std::find(list.begin(), list.end(), target) == list.end()) list.push_back(target);
}

void CmdTarget::RemoveCmdRoute(CmdTarget* target) {
    std::erase(routeBefore_, target);
    std::erase(routeAfter_, target);
}

bool CmdTarget::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) {
    if (std::find(t_routeStack.begin(), t_routeStack.end(), this) != t_routeStack.end()) return false;
    RouteGuard guard(this);

    std::vector<CmdTarget*> route;
    GetCmdRouteBefore(route);
    for (CmdTarget* t : route)
        if (t != nullptr && t->OnCmdMsg(id, code, extra, handlerInfo)) return true;

    if (DispatchCmdMsg(id, code, extra, handlerInfo)) return true;

    route.clear();
    GetCmdRouteAfter(route);
    for (CmdTarget* t : route)
        if (t != nullptr && t->OnCmdMsg(id, code, extra, handlerInfo)) return true;
    return false;
}

bool CmdTarget::DispatchCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) {
    // Starts at the most derived map, so a derived class's handler goes before its base's.
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MsgMapEntry* e = map->entries; e->kind != MsgKind::End; ++e) {
            // The range includes both ends: an entry for 100 to 103 matches 103 but not 104.
            if (e->kind != MsgKind::Command || e->code != code || id < e->id || id > e->lastId) continue;
            // A lookup calls nothing, so a handler that would return false still counts as found.
            if (handlerInfo != nullptr) {
                handlerInfo->target = this;
                handlerInfo->entry = e;
                return true;
            }
            // Used by the notify signatures only; for an update request extra is a CmdUI, cast in
            // its own case.
            auto* notify = static_cast<NotifyInfo*>(extra);
            FreshRoute fresh;
            switch (e->sig) {
                case Sig::v_v:
                    (this->*As<void (CmdTarget::*)()>(e->pfn))();
                    return true;
                case Sig::v_w:
                    (this->*As<void (CmdTarget::*)(UINT)>(e->pfn))(id);
                    return true;
                // On false the search goes on: the next entries, the base maps, then the rest of
                // the route.
                case Sig::b_w:
                    if ((this->*As<bool (CmdTarget::*)(UINT)>(e->pfn))(id)) return true;
                    break;
                case Sig::v_CmdUI: {
                    auto* ui = static_cast<CmdUI*>(extra);
                    if (ui == nullptr) break;
                    // Cleared before each handler, so that a flag set by an earlier one does not
                    // carry over.
                    ui->m_bContinueRouting = false;
                    (this->*As<void (CmdTarget::*)(CmdUI*)>(e->pfn))(ui);
                    if (!ui->m_bContinueRouting) return true;
                    break;
                }
                case Sig::v_Notify:
                    if (notify == nullptr) break;
                    (this->*As<void (CmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(notify->hdr, notify->result);
                    return true;
                case Sig::v_wNotify:
                    if (notify == nullptr) break;
                    (this->*As<void (CmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, notify->hdr, notify->result);
                    return true;
                case Sig::b_wNotify:
                    if (notify == nullptr) break;
                    if ((this->*As<bool (CmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, notify->hdr, notify->result))
                        return true;
                    break;
                default:
                    break;
            }
        }
    }
    return false;
}

}  // namespace pf
