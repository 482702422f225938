#include "platform/ui/doc/MDI.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDIArrange.h"
#include "platform/ui/doc/Splitter.h"
#include "platform/ui/doc/View.h"

namespace pf {

// ---------------------------------------------------------------------------------------------
// MDIClientWnd

std::vector<MDIChildWnd*> MDIClientWnd::GetChildFrames() const {
    std::vector<MDIChildWnd*> out;
    for (Wnd* w : GetChildren())
        if (auto* c = dynamic_cast<MDIChildWnd*>(w); c != nullptr && !c->IsDying()) out.push_back(c);
    return out;
}

MDIChildWnd* MDIClientWnd::GetActiveChild() const {
    auto* c = dynamic_cast<MDIChildWnd*>(Wnd::FromHandle(active_));
    return c != nullptr && !c->IsDying() ? c : nullptr;
}

void MDIClientWnd::SetActiveChild(MDIChildWnd* child) { active_ = child != nullptr ? child->GetSafeHwnd() : HWND(); }

void MDIClientWnd::OnSize(UINT type, int cx, int cy) {
    Wnd::OnSize(type, cx, cy);
    // A maximised child keeps filling the client area.
    for (MDIChildWnd* c : GetChildFrames())
        if (c->IsZoomed()) c->MoveWindow(0, 0, cx, cy);
}

// ---------------------------------------------------------------------------------------------
// MDIFrameWnd

PF_BEGIN_MESSAGE_MAP(MDIFrameWnd, FrameWnd)
    ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
    ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVert)
    ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
    ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 0xFE, OnWindowChoose)
PF_END_MESSAGE_MAP()

MDIFrameWnd::MDIFrameWnd() : client_(this) {}

MDIFrameWnd::~MDIFrameWnd() {
    // The client is a member: destroy the frame (and with it the client) while both exist.
    if (IsWindow()) DestroyWindow();
}

bool MDIFrameWnd::OnCreateClient(CREATESTRUCT*, CreateContext*) {
    return client_.Create(this, RECT{0, 0, 0, 0}, AFX_IDW_PANE_FIRST, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
}

MDIChildWnd* MDIFrameWnd::MDIGetActive(bool* maximized) const {
    MDIChildWnd* c = client_.GetActiveChild();
    if (maximized != nullptr) *maximized = c != nullptr && c->IsZoomed();
    return c;
}

void MDIFrameWnd::MDIActivate(Wnd* wnd) {
    auto* child = dynamic_cast<MDIChildWnd*>(wnd);
    if (child == nullptr || child->GetParent() != &client_ || child->IsDying() || closing_) return;
    MDIChildWnd* old = client_.GetActiveChild();
    const HWND childH = child->GetSafeHwnd();
    if (old == child) {
        child->BringWindowToTop();
        return;
    }
    const bool wasMaximized = old != nullptr && old->IsZoomed();
    client_.SetActiveChild(child);
    child->BringWindowToTop();
    const HWND oldH = old != nullptr ? old->GetSafeHwnd() : HWND();
    if (old != nullptr) pf::SendMessage(oldH, WM_MDIACTIVATE, oldH.ToWParam(), childH.ToLParam());
    if (!FromHandle(childH)) return;
    // A maximised child hands its state on, as the platform's MDI does.
    if (wasMaximized) {
        if (Wnd* o = FromHandle(oldH)) o->ShowWindow(SW_RESTORE);
        child->ShowWindow(SW_SHOWMAXIMIZED);
    } else if (!child->IsWindowVisible()) {
        child->ShowWindow(SW_SHOW);
    }
    pf::SendMessage(childH, WM_MDIACTIVATE, oldH.ToWParam(), childH.ToLParam());
    // The child's view put the caret in its field on activation: the focus stays there.
    if (Wnd* c = FromHandle(childH); c != nullptr && !c->IsChild(GetFocus())) c->SetFocus();
    OnChildActivated(child);
}

void MDIFrameWnd::OnChildActivated(MDIChildWnd*) {
    OnUpdateFrameTitle(true);
    UpdateWindowMenu();
}

void MDIFrameWnd::OnChildDestroyed(MDIChildWnd* child) {
    if (closing_) return;
    if (client_.GetActiveChild() == nullptr || client_.GetActiveChild() == child) {
        client_.SetActiveChild(nullptr);
        for (MDIChildWnd* c : client_.GetChildFrames())
            if (c != child) {
                MDIActivate(c);
                break;
            }
    }
    OnUpdateFrameTitle(true);
    UpdateWindowMenu();
}

void MDIFrameWnd::OnDestroy() {
    closing_ = true;
    FrameWnd::OnDestroy();
}

std::vector<MDIChildWnd*> MDIFrameWnd::ChildrenToArrange(bool skipDisabled, const std::vector<HWND>* only) {
    std::vector<MDIChildWnd*> list;
    for (MDIChildWnd* c : client_.GetChildFrames())
        if (c->IsWindowVisible() && !c->IsIconic() && (!skipDisabled || c->IsWindowEnabled()) &&
            (only == nullptr || std::find(only->begin(), only->end(), c->GetSafeHwnd()) != only->end()))
            list.push_back(c);
    for (MDIChildWnd* c : list)
        if (c->IsZoomed()) c->ShowWindow(SW_RESTORE);
    return list;
}

void MDIFrameWnd::MDICascade() {
    const std::vector<MDIChildWnd*> list = ChildrenToArrange(false);
    if (list.empty()) return;
    const RECT rc = client_.GetClientRect();
    const RECT d = GetMDIChildDecoration();
    const int n = static_cast<int>(list.size());
    const int step = cascadeStep_;
    const int w = std::max(rc.Width() - step * (n - 1), rc.Width() / 2);
    const int h = std::max(rc.Height() - step * (n - 1), rc.Height() / 2);
    // Positions wrap to the top left when the next would leave the client area.
    const int fit = std::max(1, std::min((rc.Width() - w) / step, (rc.Height() - h) / step) + 1);
    // The bottom-most window goes to the top left, the active one ends in front. Each window's
    // caption and edges are drawn outside its rectangle, so they take their room in the area.
    for (int i = 0; i < n; ++i) {
        MDIChildWnd* c = list[static_cast<size_t>(n - 1 - i)];
        const int off = (i % fit) * step;
        c->MoveWindow(off + d.left, off + d.top, std::max(1, w - d.left - d.right), std::max(1, h - d.top - d.bottom));
    }
}

void MDIFrameWnd::MDITile(UINT how) {
    const std::vector<MDIChildWnd*> list = ChildrenToArrange((how & MDITILE_SKIPDISABLED) != 0);
    if (list.empty()) return;
    // Rows and columns, so that each window keeps as much of its useful size as the area
    // allows; the front window takes the first cell.
    std::vector<SIZE> useful;
    for (MDIChildWnd* c : list) useful.push_back(c->GetUsefulSize());
    const std::vector<RECT> places =
        TileWindows(client_.GetClientRect(), useful, GetMDIChildDecoration(), (how & MDITILE_HORIZONTAL) != 0);
    for (size_t i = 0; i < list.size() && i < places.size(); ++i) list[i]->MoveWindow(places[i]);
}

void MDIFrameWnd::MDIArrangeUsable(const std::vector<HWND>* only) {
    // Only the windows named are restored and placed: the others stay as they are.
    std::vector<MDIChildWnd*> list = ChildrenToArrange(false, only);
    if (list.empty()) return;
    // The bottom-most first, so that in a cascade the front window stays in front.
    std::reverse(list.begin(), list.end());
    std::vector<SIZE> useful;
    for (MDIChildWnd* c : list) useful.push_back(c->GetUsefulSize());
    const std::vector<RECT> places = ArrangeWindows(client_.GetClientRect(), useful, GetMDIChildDecoration(), cascadeStep_);
    for (size_t i = 0; i < list.size() && i < places.size(); ++i) list[i]->MoveWindow(places[i]);
}

RECT MDIFrameWnd::FitChildInClient(const MDIChildWnd* child, const RECT& rect) {
    return FitWindow(client_.GetClientRect(), rect, child->GetUsefulSize(), GetMDIChildDecoration());
}

void MDIFrameWnd::MDINext() {
    std::vector<MDIChildWnd*> list = client_.GetChildFrames();
    MDIChildWnd* active = client_.GetActiveChild();
    if (list.size() < 2 || active == nullptr) return;
    auto it = std::find(list.begin(), list.end(), active);
    MDIChildWnd* next = (it == list.end() || it + 1 == list.end()) ? list.front() : *(it + 1);
    if (next == active) return;
    MDIActivate(next);
    // The one left goes behind the others, so that repeated MDINext visits every child.
    active->SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MDIFrameWnd::MDIPrev() {
    std::vector<MDIChildWnd*> list = client_.GetChildFrames();
    if (list.size() < 2) return;
    MDIActivate(list.back());
}

void MDIFrameWnd::MDIMaximize(Wnd* child) {
    if (child != nullptr) child->ShowWindow(SW_SHOWMAXIMIZED);
    OnUpdateFrameTitle(true);
}

void MDIFrameWnd::MDIRestore(Wnd* child) {
    if (child != nullptr) child->ShowWindow(SW_RESTORE);
    OnUpdateFrameTitle(true);
}

bool MDIFrameWnd::CloseAllChildren() {
    const std::vector<FrameWnd*> frames = GetDocumentFrames();
    std::vector<Document*> docs;
    for (FrameWnd* f : frames)
        if (Document* d = f->GetActiveDocument(); d != nullptr && std::find(docs.begin(), docs.end(), d) == docs.end())
            docs.push_back(d);
    for (Document* d : docs)
        if (!d->SaveModified()) return false;
    std::vector<HWND> handles;
    for (FrameWnd* f : frames) handles.push_back(f->GetSafeHwnd());
    for (HWND h : handles) {
        auto* f = dynamic_cast<FrameWnd*>(FromHandle(h));
        if (f == nullptr) continue;   // gone with a document closed before
        if (Document* d = f->GetActiveDocument()) {
            d->OnCloseDocument();
            if (Wnd* w = FromHandle(h)) w->DestroyWindow();
        } else {
            f->DestroyWindow();
        }
    }
    // Frames that are not document frames (made directly) go too.
    for (MDIChildWnd* c : client_.GetChildFrames()) c->DestroyWindow();
    return true;
}

FrameWnd* MDIFrameWnd::GetActiveFrame() {
    if (MDIChildWnd* c = MDIGetActive()) return c;
    return this;
}

Menu* MDIFrameWnd::GetEffectiveMenu() {
    if (MDIChildWnd* c = MDIGetActive(); c != nullptr && c->HasMenu()) return &c->GetMenu();
    return FrameWnd::GetEffectiveMenu();
}

Menu* MDIFrameWnd::GetWindowMenuPopup() {
    Menu* bar = GetEffectiveMenu();
    if (bar == nullptr) return nullptr;
    for (int i = 0; i < bar->GetMenuItemCount(); ++i)
        if (Menu* sub = bar->GetSubMenu(i); sub != nullptr && sub->FindCommand(ID_WINDOW_CASCADE) != nullptr)
            return sub;
    return nullptr;
}

void MDIFrameWnd::UpdateWindowMenu() {
    Menu* popup = GetWindowMenuPopup();
    if (popup == nullptr) return;
    const std::vector<FrameWnd*> frames = GetDocumentFrames();
    MDIChildWnd* active = MDIGetActive();
    // The entries the windows ask for now, each with its check.
    std::vector<std::pair<std::string, bool>> want;
    for (FrameWnd* f : frames) {
        if (want.size() > 0xFE) break;
        want.emplace_back("&" + std::to_string(want.size() + 1) + " " + MenuLiteral(f->GetWindowText()), f == active);
    }
    std::vector<std::pair<std::string, bool>> have;
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFE)
            have.emplace_back(popup->GetMenuString(static_cast<uint32_t>(i), MF_BYPOSITION),
                              (popup->GetMenuState(static_cast<uint32_t>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
    }
    // Unchanged: the menu stays as it is (a menu being opened is not rebuilt under the user).
    if (have == want) return;
    // Take the old entries (and the separator in front of them) out.
    for (int i = popup->GetMenuItemCount() - 1; i >= 0; --i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFE) {
            popup->DeleteMenu(static_cast<uint32_t>(i), MF_BYPOSITION);
            if (i > 0 && i == popup->GetMenuItemCount() && popup->GetMenuItemID(i - 1) == 0 &&
                (popup->GetMenuState(static_cast<uint32_t>(i - 1), MF_BYPOSITION) & MF_SEPARATOR) != 0) {
                popup->DeleteMenu(static_cast<uint32_t>(i - 1), MF_BYPOSITION);
                --i;
            }
        }
    }
    if (!want.empty()) popup->AppendMenu(MF_SEPARATOR);
    UINT n = 0;
    for (const auto& [text, checked] : want)
        popup->AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), AFX_IDM_FIRST_MDICHILD + n++, text);
    NotifyMenuChanged();
}

void MDIFrameWnd::OnWindowChoose(UINT id) {
    const std::vector<FrameWnd*> frames = GetDocumentFrames();
    const size_t index = id - AFX_IDM_FIRST_MDICHILD;
    if (index >= frames.size()) return;
    if (auto* c = dynamic_cast<MDIChildWnd*>(frames[index]))
        MDIActivate(c);
    else
        frames[index]->SetActiveWindow();
}

void MDIFrameWnd::OnUpdateMDIWindowCmd(CmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

void MDIFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
    std::string text = m_strTitle;
    MDIChildWnd* c = MDIGetActive();
    Document* doc = c != nullptr ? c->GetActiveDocument() : nullptr;
    if (addToTitle && doc != nullptr && !doc->GetTitle().empty())
        text = m_strTitle.empty() ? doc->GetTitle() : m_strTitle + " - " + doc->GetTitle();
    if (GetWindowText() != text) SetWindowText(text);
}

void MDIFrameWnd::OnClose() {
    if (!CloseAllChildren()) return;
    FrameWnd::OnClose();
}

void MDIFrameWnd::GetCmdRouteBefore(std::vector<CmdTarget*>& out) {
    if (MDIChildWnd* c = MDIGetActive()) out.push_back(c);
    FrameWnd::GetCmdRouteBefore(out);
}

void MDIFrameWnd::GetCmdRouteAfter(std::vector<CmdTarget*>& out) { FrameWnd::GetCmdRouteAfter(out); }

bool MDIFrameWnd::PreTranslateMessage(MSG* msg) { return FrameWnd::PreTranslateMessage(msg); }

void MDIFrameWnd::OnInitMenuPopup(Menu* popup) {
    if (popup != nullptr && popup == GetWindowMenuPopup()) UpdateWindowMenu();
    FrameWnd::OnInitMenuPopup(popup);
}

// ---------------------------------------------------------------------------------------------
// MDIChildWnd

namespace {

// Where a window of `size` opened without a place goes, as a desktop cascade: a step below and
// right of the window in front, the step no less than a title bar so that both title bars show;
// at the top left again before it would leave the client area; onto no place another window holds.
RECT CascadePlace(MDIClientWnd& client, const MDIChildWnd* self, SIZE size) {
    const RECT area = client.GetClientRect();
    const RECT d = GetMDIChildDecoration();
    const int step = std::max<int>(24, d.top);
    const POINT start{area.left + d.left, area.top + d.top};
    const auto inside = [&](POINT p) {
        return p.x >= start.x && p.y >= start.y && p.x + size.cx + d.right <= area.right && p.y + size.cy + d.bottom <= area.bottom;
    };
    const auto next = [&](POINT p) {
        const POINT q{p.x + step, p.y + step};
        return inside(q) ? q : start;
    };
    std::vector<POINT> held;
    for (MDIChildWnd* c : client.GetChildFrames())
        if (c != self && c->IsWindowVisible() && !c->IsIconic() && !c->IsZoomed())
            held.push_back(POINT{c->GetRectInParent().left, c->GetRectInParent().top});
    POINT p = held.empty() ? start : next(held.front());
    const auto isHeld = [&](POINT q) { return std::find(held.begin(), held.end(), q) != held.end(); };
    for (size_t i = 0; i <= held.size() && isHeld(p); ++i) p = next(p);
    // Every place of the cascade held: it starts again at the top left, as a desktop's does.
    if (isHeld(p)) p = start;
    return MakeRect(p.x, p.y, size.cx, size.cy);
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(MDIChildWnd, FrameWnd)
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMsg)
PF_END_MESSAGE_MAP()

MDIChildWnd::MDIChildWnd() = default;
MDIChildWnd::~MDIChildWnd() = default;

bool MDIChildWnd::LoadFrame(UINT resourceId, DWORD style, Wnd* parent, CreateContext* context, const RECT& rect) {
    if (parent == nullptr) parent = AfxGetMainWnd();
    auto* mdi = dynamic_cast<MDIFrameWnd*>(parent);
    if (mdi == nullptr || !mdi->IsWindow()) return false;
    mdiFrame_ = mdi;
    RECT r = rect;
    cascaded_ = r.IsEmpty();
    if (cascaded_) {
        // Two thirds of the client area, until the view tells its size.
        const RECT rc = mdi->GetClient().GetClientRect();
        r = CascadePlace(mdi->GetClient(), this, SIZE{std::max(rc.Width() * 2 / 3, 120), std::max(rc.Height() * 2 / 3, 90)});
        cascadedAt_ = POINT{r.left, r.top};
    }
    return FrameWnd::LoadFrame(resourceId, style | WS_CHILD, &mdi->GetClient(), context, r);
}

namespace {

// What a form's template places: the extent of its controls (and of the largest page of a
// property sheet it holds), with the margin they keep from the top left edge on the far sides
// too, in pixels; {0, 0} when it places nothing.
SIZE FormContentSize(const FormView& form) {
    const DialogTemplate* t = FindDialogTemplate(form.GetTemplateId());
    if (t == nullptr) return SIZE{0, 0};
    const DialogBaseUnits base = GetDialogBaseUnits(*t);
    int left = INT32_MAX, top = INT32_MAX, right = 0, bottom = 0;
    for (const ControlTemplate& item : t->controls) {
        const RECT r = MapDialogRect(item.rect, base);
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        left = std::min(left, std::max(0, static_cast<int>(r.left)));
        top = std::min(top, std::max(0, static_cast<int>(r.top)));
        right = std::max(right, static_cast<int>(r.right));
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    // A property sheet the form holds (its template places nothing) shows its largest page.
    for (Wnd* child : form.GetChildren()) {
        auto* sheet = dynamic_cast<PropertySheet*>(child);
        if (sheet == nullptr) continue;
        SIZE page{0, 0};
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            PropertyPage* p = sheet->GetPage(i);
            const DialogTemplate* pt = p == nullptr ? nullptr : p->GetTemplate() != nullptr ? p->GetTemplate() : FindDialogTemplate(p->GetTemplateId());
            if (pt == nullptr) continue;
            const RECT r = MapDialogRect(DlgRect{0, 0, pt->rect.cx, pt->rect.cy}, GetDialogBaseUnits(*pt));
            page.cx = std::max(page.cx, static_cast<int>(r.Width()));
            page.cy = std::max(page.cy, static_cast<int>(r.Height()));
        }
        const RECT at = sheet->GetPageRect();
        const RECT placed = child->GetRectInParent();
        left = std::min(left, std::max(0, static_cast<int>(placed.left)));
        top = std::min(top, std::max(0, static_cast<int>(placed.top)));
        right = std::max(right, static_cast<int>(placed.left + page.cx + 2 * at.left));
        bottom = std::max(bottom, static_cast<int>(placed.top + page.cy + at.top + at.left));
    }
    if (right <= 0 || bottom <= 0) return SIZE{0, 0};
    return SIZE{right + left, bottom + top};
}

// What a view shows when it has room for it: a form's template, else a scroll view's total
// size; {0, 0} when the view tells nothing of its content.
SIZE ViewContentSize(const Wnd* pane) {
    auto* view = dynamic_cast<const ScrollView*>(pane);
    if (view == nullptr) return SIZE{0, 0};
    SIZE content{0, 0};
    if (auto* form = dynamic_cast<const FormView*>(view)) content = FormContentSize(*form);
    if (content.cx <= 0 || content.cy <= 0) content = view->GetTotalSize();
    if (content.cx <= 0 || content.cy <= 0) return SIZE{0, 0};
    return content;
}

}  // namespace

SIZE MDIChildWnd::GetUsefulSize() const {
    // A view that tells nothing of its content: about what a quote window needs for a few rows.
    constexpr SIZE kSmallWindow{240, 160};
    // A pane of a splitter that tells nothing: a few rows of a list.
    constexpr SIZE kSmallPane{240, 60};
    const RECT frame = GetRectInParent();
    // A splitter: every pane counts, not only the active one, and the rows and columns that
    // keep their ideal size whatever the frame's size take that much room.
    if (auto* splitter = dynamic_cast<SplitterWnd*>(GetDlgItem(AFX_IDW_PANE_FIRST))) {
        const SIZE inside = splitter->GetSizeToShow([&](Wnd* pane) {
            if (pane == nullptr) return SIZE{0, 0};
            const SIZE content = ViewContentSize(pane);
            return content.cx > 0 ? content : kSmallPane;
        });
        const RECT around = splitter->GetRectInParent();
        return SIZE{frame.Width() - around.Width() + inside.cx, frame.Height() - around.Height() + inside.cy};
    }
    View* view = GetActiveView();
    if (view == nullptr) view = dynamic_cast<View*>(GetDlgItem(AFX_IDW_PANE_FIRST));
    const SIZE content = ViewContentSize(view);
    if (content.cx <= 0) return kSmallWindow;
    const RECT client = view->GetClientRect();
    return SIZE{frame.Width() - client.Width() + content.cx, frame.Height() - client.Height() + content.cy};
}

void MDIChildWnd::MDIActivate() {
    if (mdiFrame_ != nullptr) mdiFrame_->MDIActivate(this);
}

void MDIChildWnd::MDIDestroy() { DestroyWindow(); }

void MDIChildWnd::MDIMaximize() {
    if (mdiFrame_ != nullptr) mdiFrame_->MDIMaximize(this);
}

void MDIChildWnd::MDIRestore() {
    if (mdiFrame_ != nullptr) mdiFrame_->MDIRestore(this);
}

bool MDIChildWnd::IsMDIActive() const { return mdiFrame_ != nullptr && mdiFrame_->MDIGetActive() == this; }

LRESULT MDIChildWnd::OnMDIActivateMsg(WPARAM wParam, LPARAM lParam) {
    const HWND deact = HWND::FromValue(static_cast<uint64_t>(wParam));
    const HWND act = HWND::FromLParam(lParam);
    OnMDIActivate(act == GetSafeHwnd(), FromHandle(act), FromHandle(deact));
    return 0;
}

void MDIChildWnd::OnMDIActivate(bool activate, Wnd*, Wnd*) {
    if (View* v = GetActiveView()) v->OnActivateView(activate, activate ? v : nullptr, activate ? nullptr : v);
}

void MDIChildWnd::OnUpdateFrameTitle(bool addToTitle) {
    if ((GetStyle() & FWS_ADDTOTITLE) != 0) {
        Document* doc = GetActiveDocument();
        const std::string text = addToTitle && doc != nullptr && !doc->GetTitle().empty() ? doc->GetTitle() : m_strTitle;
        if (GetWindowText() != text) {
            SetWindowText(text);
            // The window menu names each window by its title: the new one shows there at once.
            if (mdiFrame_ != nullptr && !dying_) mdiFrame_->UpdateWindowMenu();
        }
    }
    if (mdiFrame_ != nullptr && IsMDIActive()) mdiFrame_->OnUpdateFrameTitle(true);
}

void MDIChildWnd::InitialUpdateFrame(Document* doc, bool makeVisible) {
    FrameWnd::InitialUpdateFrame(doc, makeVisible);
    // Its view may have fitted the frame to itself: the cascade place for that size (a grown
    // window starts again at the top left rather than leave the area). A place given since stays.
    if (const RECT r = GetRectInParent(); std::exchange(cascaded_, false) && mdiFrame_ != nullptr &&
                                          r.left == cascadedAt_.x && r.top == cascadedAt_.y && !IsZoomed() && !IsIconic()) {
        const RECT place = CascadePlace(mdiFrame_->GetClient(), this, SIZE{r.Width(), r.Height()});
        if (place != r) MoveWindow(place);
    }
    if (makeVisible) MDIActivate();
    if (mdiFrame_ != nullptr) mdiFrame_->UpdateWindowMenu();
}

void MDIChildWnd::OnDestroy() {
    dying_ = true;
    FrameWnd::OnDestroy();
    if (mdiFrame_ != nullptr) mdiFrame_->OnChildDestroyed(this);
}

void MDIChildWnd::OnLButtonDown(UINT flags, POINT pt) {
    if (!IsMDIActive()) MDIActivate();
    FrameWnd::OnLButtonDown(flags, pt);
}

void MDIChildWnd::OnSetFocus(Wnd* oldWnd) { FrameWnd::OnSetFocus(oldWnd); }

bool MDIChildWnd::PreTranslateMessage(MSG* msg) {
    // A press anywhere inside activates the child (it is not a top-level window).
    if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN || msg->message == WM_MBUTTONDOWN) &&
        !IsMDIActive()) {
        const HWND self = GetSafeHwnd();
        MDIActivate();
        if (!FromHandle(self)) return true;
    }
    // The child's own accelerators (none beneath a modal box); the walk goes on to the main frame's.
    if (!KeyReachesWindow(this)) return Wnd::PreTranslateMessage(msg);
    if (const UINT cmd = TranslateAccelerator(*msg, accelId_); cmd != 0) {
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(cmd), CMDSRC_ACCELERATOR), 0);
        return true;
    }
    return Wnd::PreTranslateMessage(msg);
}

}  // namespace pf
