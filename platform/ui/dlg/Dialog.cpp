/*
 * Creates dialogs from templates, runs them modal or modeless and handles their keyboard
 * interface. Creation makes the window and its controls without showing the dialog, then
 * InitAfterCreate sends WM_INITDIALOG, and ShowAfterInit comes last. A modal run waits for ended_
 * and result_, which EndDialog sets; DoModalHere then destroys the window. Handlers may destroy
 * the window during many of these steps, so the code keeps the HWND and looks it up again after
 * such calls instead of relying on the window being there. Tab, arrow and mnemonic keys work on
 * one flat list of controls that reaches into nested containers.
 */
#include "platform/ui/dlg/Dialog.h"

#include <algorithm>

#include "platform/ui/Input.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dlg/DlgInternal.h"
#include "platform/ui/dlg/ModalOwner.h"

namespace pf {

namespace {

bool Usable(Wnd* w) { return w != nullptr && w->IsWindowVisible() && w->IsWindowEnabled(); }

// Lists controls depth first in child order, which is the tab order. A container with
// WS_EX_CONTROLPARENT is replaced by its contents, or left out with them when it is hidden or
// disabled. Other controls are listed even when hidden or disabled, so callers test Usable
// themselves.
void Flatten(const Wnd* parent, std::vector<Wnd*>& out) {
    for (Wnd* c : parent->GetChildren()) {
        if (c->GetExStyle() & WS_EX_CONTROLPARENT) {
            if (Usable(c)) Flatten(c, out);
        } else {
            out.push_back(c);
        }
    }
}

std::vector<Wnd*> FlatControls(const Wnd* root) {
    std::vector<Wnd*> out;
    Flatten(root, out);
    return out;
}

// ASCII letters compare without case; other characters as they are.
uint32_t FoldChar(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

uint32_t FirstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    const auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return b;
    // The lead byte tells how many bytes follow. For "é" (C3 A9) one follows: C3 & 1F is 3, and 3
    // << 6 joined with 29 gives E9. The loop stops at the end of the string if the sequence is cut
    // short.
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra && k < static_cast<int>(s.size()); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[static_cast<size_t>(k)]) & 0x3F);
    return cp;
}

}  // namespace

namespace detail {
std::shared_ptr<ModalResponder> CurrentResponder();
ModalHost* CurrentHost();
}  // namespace detail

PF_BEGIN_MESSAGE_MAP(Dialog, Wnd)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMsg)
    ON_MESSAGE(DM_GETDEFID, OnGetDefIdMsg)
    ON_MESSAGE(DM_SETDEFID, OnSetDefIdMsg)
    ON_COMMAND(IDOK, OnOKButton)
    ON_COMMAND(IDCANCEL, OnCancelButton)
    ON_BN_CLICKED(IDOK, OnOKButton)
    ON_BN_CLICKED(IDCANCEL, OnCancelButton)
PF_END_MESSAGE_MAP()

Dialog::Dialog() = default;
Dialog::Dialog(UINT templateId, Wnd* parent) : m_pParentWnd(parent), templateId_(templateId) {}

// The derived part of the object is already gone here, so its overrides no longer run; a class
// that needs them must destroy its window earlier.
Dialog::~Dialog() {
    // The controls go with the window; destroy it while they still exist.
    if (GetSafeHwnd() && GetOwnerThreadId() == std::this_thread::get_id()) DestroyWindow();
    controls_.clear();
}

// ---------------------------------------------------------------- creation

bool Dialog::CreateWindowFor(const DialogTemplate& t, Wnd* parent, CreateMode mode) {
    if (GetSafeHwnd()) return false;
    // Only the address is kept and CreateModalWindow uses it again on a later run, so the template
    // has to outlive the dialog.
    template_ = &t;
    if (templateId_ == 0) templateId_ = t.id;
    const DialogBaseUnits base = GetDialogBaseUnits(t);
    const RECT px = MapDialogRect(t.rect, base);
    const bool child =
        mode == CreateMode::Page || (mode == CreateMode::AsTemplate && (t.isForm || (t.style & WS_CHILD)));
    // The dialog starts hidden whatever the template says, so that OnInitDialog can fill it before
    // ShowAfterInit shows it.
    DWORD style = t.style & ~WS_VISIBLE;
    // A page is shown inside its sheet: no frame of its own, never disabled.
    if (mode == CreateMode::Page) style &= ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_DISABLED | WS_POPUP);
    DWORD ex = t.exStyle;
    RECT rect = px;
    if (child) {
        style = (style | WS_CHILD) & ~WS_POPUP;
        ex |= WS_EX_CONTROLPARENT;   // the parent's keyboard interface reaches into it
    } else {
        // A popup needs a top-level owner, so a parent that is a child window is replaced by its
        // top-level parent.
        style = (style & ~WS_CHILD) | WS_POPUP;
        Wnd* owner = parent != nullptr ? (parent->IsTopLevel() ? parent : parent->GetTopLevelParent()) : nullptr;
        parent = owner;
        const RECT area = owner != nullptr ? owner->GetWindowRect() : GetScreenWorkArea();
        // A position of 0,0 counts as none given and centres the dialog: for an owner from 100 to
        // 900 and a width of 300, left is 100 + (800 - 300) / 2 = 350. Other positions count from
        // the corner of the owner's window, or of the work area without an owner.
        if ((t.style & DS_CENTER) || (t.rect.x == 0 && t.rect.y == 0)) {
            rect = MakeRect(area.left + (area.Width() - px.Width()) / 2, area.top + (area.Height() - px.Height()) / 2,
                            px.Width(), px.Height());
        } else {
            rect = px.Offsetted(area.left, area.top);
        }
    }
    if (!Wnd::Create(parent, rect, 0, style, t.caption, ex)) return false;
    return CreateTemplateControls(t);
}

bool Dialog::CreateTemplateControls(const DialogTemplate& t) {
    const DialogBaseUnits base = GetDialogBaseUnits(t);
    for (const ControlTemplate& item : t.controls) {
        // Template controls are visible unless the dialog hides them in OnInitDialog.
        ControlTemplate c = item;
        c.style |= WS_VISIBLE;
        auto w = CreateControlFromTemplate(c, this, MapDialogRect(item.rect, base));
        // One control that fails does not stop the dialog; it is logged and the others are still
        // made.
        if (!w) {
            ModalLog("dialog " + std::to_string(t.id) + ": control " + std::to_string(item.id) + " (" +
                     ControlKindName(item.kind) + (item.className.empty() ? "" : " " + item.className) +
                     ") could not be created");
            continue;
        }
        // The first default button in the template wins, and an id that is already set is kept.
        if (item.kind == ControlKind::DefPushButton && defId_ == 0) defId_ = item.id;
        controls_.push_back(std::move(w));
    }
    return GetSafeHwnd() ? true : false;
}

// Tells whether the first control should get the focus. False means that OnInitDialog declined it
// or that the window is gone, so callers check the handle themselves.
bool Dialog::InitAfterCreate() {
    const HWND h = GetSafeHwnd();
    Wnd* first = GetNextDlgTabItem(nullptr);
    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, first != nullptr ? first->GetSafeHwnd().ToWParam() : 0, 0);
    if (!FromHandle(h)) return false;
    return focusFirst != 0;
}

bool Dialog::Create(UINT templateId, Wnd* parent) {
    // An id of 0 keeps the one given to the constructor.
    if (templateId != 0) templateId_ = templateId;
    if (parent != nullptr) m_pParentWnd = parent;
    const DialogTemplate* t = FindDialogTemplate(templateId_);
    if (t == nullptr) {
        ModalLog("dialog template " + std::to_string(templateId_) + " not found");
        return false;
    }
    return CreateIndirect(*t, m_pParentWnd);
}

bool Dialog::CreateIndirect(const DialogTemplate& t, Wnd* parent) {
    modal_ = false;
    ended_ = false;
    if (parent != nullptr) m_pParentWnd = parent;
    if (!CreateWindowFor(t, m_pParentWnd, CreateMode::AsTemplate)) return false;
    const HWND h = GetSafeHwnd();
    const bool focusFirst = InitAfterCreate();
    if (!FromHandle(h)) return false;
    // A child dialog leaves the focus where it is. A modeless dialog appears only if its template
    // has WS_VISIBLE, unlike a modal one, which is always shown.
    ShowAfterInit(focusFirst && !(GetStyle() & WS_CHILD), (t.style & WS_VISIBLE) != 0);
    return FromHandle(h) != nullptr;
}

void Dialog::ShowAfterInit(bool focusFirst, bool show) {
    const HWND h = GetSafeHwnd();
    if (show) ShowWindow(SW_SHOW);
    if (!FromHandle(h)) return;
    // The first control is looked up afresh, since OnInitDialog may have hidden or disabled the
    // one found earlier.
    if (focusFirst)
        if (Wnd* first = GetNextDlgTabItem(nullptr)) GotoDlgCtrl(first);
}

// Hands ownership to the caller; null when controls_ does not hold this control.
std::unique_ptr<Wnd> Dialog::ReleaseControl(Wnd* ctrl) {
    auto it = std::find_if(controls_.begin(), controls_.end(), [ctrl](const auto& p) { return p.get() == ctrl; });
    if (it == controls_.end()) return nullptr;
    auto out = std::move(*it);
    controls_.erase(it);
    return out;
}

// Replaces the control instead of hooking its window: the old one is destroyed and ctrl is created
// with its id, place, styles and text. Nothing else is carried over, such as list items or a check
// mark, so attach first and fill afterwards.
bool Dialog::SubclassDlgItem(Wnd* dlg, UINT id, Wnd& ctrl) {
    if (dlg == nullptr || ctrl.GetSafeHwnd()) return false;
    Wnd* old = dlg->GetDlgItem(id);
    if (old == nullptr || old == &ctrl) return false;
    const RECT r = old->GetRectInParent();
    const DWORD style = old->GetStyle();
    const DWORD ex = old->GetExStyle();
    const std::string text = old->GetWindowText();
    // The previous sibling marks the place in the tab order. Without one the new window goes to
    // the top, which is the first place.
    Wnd* prev = old->GetWindow(GW_HWNDPREV);
    const HWND prevH = prev != nullptr ? prev->GetSafeHwnd() : HWND_TOP;
    const bool hadFocus = Wnd::GetFocus() == old;
    auto* d = dynamic_cast<Dialog*>(dlg);
    const bool wasDefault = d != nullptr && d->defId_ == id;
    // Ownership is taken out first, so the old object outlives its window and is freed only after
    // DestroyWindow has returned.
    std::unique_ptr<Wnd> owned = d != nullptr ? d->ReleaseControl(old) : nullptr;
    old->DestroyWindow();
    owned.reset();
    if (!ctrl.Create(dlg, r, id, style, text, ex)) return false;
    ctrl.SetWindowPos(prevH, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // d cannot be null here, since wasDefault is true only for a Dialog.
    if (wasDefault) d->defId_ = id;
    if (hadFocus) ctrl.SetFocus();
    return true;
}

// ---------------------------------------------------------------- modal

INT_PTR Dialog::DoModal() {
    // The last lambda cancels the dialog. Before the window exists there is nothing to end, so it
    // leaves cancelPending_ for DoModalHere to pick up after InitAfterCreate.
    return RunOnModalUiThread([this] { return DoModalHere(); }, IDCANCEL, [this] {
        if (GetSafeHwnd()) EndDialog(IDCANCEL);
        else cancelPending_ = true;
    });
}

bool Dialog::CreateModalWindow(Wnd* owner) {
    const DialogTemplate* t = template_ != nullptr ? template_ : FindDialogTemplate(templateId_);
    if (t == nullptr) {
        ModalLog("dialog template " + std::to_string(templateId_) + " not found");
        return false;
    }
    return CreateWindowFor(*t, owner, CreateMode::Modal);
}

// Returns -1 when the dialog already has a window or cannot be created, otherwise the result given
// to EndDialog, with IDCANCEL as the default. The owner is the parent, else the active window,
// else the main window, raised to its top level.
INT_PTR Dialog::DoModalHere() {
    if (GetSafeHwnd()) return -1;
    Wnd* owner = m_pParentWnd;
    if (owner == nullptr) owner = Wnd::GetActiveWindow();
    if (owner == nullptr) owner = AfxGetMainWnd();
    if (owner != nullptr && !owner->IsTopLevel()) owner = owner->GetTopLevelParent();
    // A dialog that has ended is about to go, and would take an owned dialog with it.
    for (auto* d = dynamic_cast<Dialog*>(owner); d != nullptr && d->ended_; d = dynamic_cast<Dialog*>(owner)) {
        Wnd* next = d->GetOwner();
        owner = next != nullptr && next != d ? next : AfxGetMainWnd();
        // Without this the loop would never finish when the ended dialog is itself the main
        // window.
        if (owner == d) owner = nullptr;
    }
    // Kept as a handle, because the owner may be destroyed while OnInitDialog runs; the request
    // looks it up again.
    const HWND ownerH = owner != nullptr ? owner->GetSafeHwnd() : HWND();

    modal_ = true;
    ended_ = false;
    result_ = IDCANCEL;
    if (!CreateModalWindow(owner)) {
        modal_ = false;
        if (GetSafeHwnd()) DestroyWindow();
        return -1;
    }
    const HWND h = GetSafeHwnd();
    ModalOwner hold(owner);
    const bool focusFirst = InitAfterCreate();
    // The exchange also clears the flag, so a cancel is not carried over to the next run.
    if (cancelPending_.exchange(false)) EndDialog(IDCANCEL);
    // A dialog ended within OnInitDialog is never shown and goes straight to the cleanup.
    if (FromHandle(h) && !ended_) ShowAfterInit(focusFirst, true);

    if (FromHandle(h) && !ended_) {
        ModalRequest req;
        req.kind = GetModalKind();
        req.templateId = templateId_;
        req.caption = GetWindowText();
        req.owner = Wnd::FromHandle(ownerH);
        req.dialog = this;
        const ModalKeyScope keys(this);
        if (auto r = detail::CurrentResponder()) {
            const INT_PTR answer = (*r)(req);
            // The responder may have ended the dialog itself, for example by pressing a button;
            // then that result stands and its answer is ignored.
            if (FromHandle(h) && !ended_) {
                if (answer == kModalRunLoop) RunModalLoop();
                else EndDialog(static_cast<int>(answer));
            }
        } else if (ModalHost* host = detail::CurrentHost()) {
            const INT_PTR answer = host->RunModal(req);
            if (FromHandle(h) && !ended_) EndDialog(static_cast<int>(answer));
        } else {
            // With neither responder nor host nobody could close the dialog, so it is logged and
            // cancelled instead of waiting.
            ModalLog("unanswered " + std::string(ModalKindName(req.kind)) + " " + std::to_string(templateId_) +
                     " \"" + req.caption + "\": " + std::to_string(IDCANCEL));
            EndDialog(IDCANCEL);
        }
    }
    // The owner comes back before the dialog goes, so that it is activated again.
    hold.Enable();
    if (FromHandle(h)) DestroyWindow();
    // Cleared only after the window is gone, because OnDestroy tests it to record a cancel.
    modal_ = false;
    hold.Restore();
    return result_.load();
}

INT_PTR Dialog::RunModalLoop() {
    const HWND h = GetSafeHwnd();
    MessageLoop* loop = MessageLoop::Current();
    if (loop == nullptr || !h) return result_.load();
    // The loop also ends when the window is destroyed without EndDialog; OnDestroy has set the
    // result by then.
    const bool kept = loop->RunUntil([this, h] { return ended_.load() || !pf::IsWindow(h); });
    if (!kept && !ended_) EndDialog(IDCANCEL);   // WM_QUIT: it stays queued for the outer loop
    return result_.load();
}

// Only marks the end: a modal window is destroyed later by DoModalHere, and a modeless one is
// hidden but keeps its window. The result is stored before ended_, so whoever sees ended_ set
// finds the right result.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (modal_) PostMessage(WM_NULL);   // wakes a loop that waits in GetMessage
    else if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------- hooks

LRESULT Dialog::OnInitDialogMsg(WPARAM, LPARAM) { return OnInitDialog() ? 1 : 0; }

// Returning true asks for the focus on the first tab stop; an override that sets the focus itself
// returns false.
bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange*) {}

// Only the exchange's own failure becomes false; other exceptions pass through. Members read
// before the failing control keep their new values.
bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

bool Dialog::IsEmbedded() const { return (GetStyle() & WS_CHILD) != 0 && !modal_; }

void Dialog::OnOK() {
    // On an embedded dialog OK does nothing, not even save; on others a failed check leaves the
    // dialog open.
    if (IsEmbedded() || !UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    if (!IsEmbedded()) EndDialog(IDCANCEL);
}

// Closing takes the same way as the Cancel button, so a disabled Cancel button blocks it too.
void Dialog::OnClose() { SendCommandFrom(IDCANCEL); }

void Dialog::OnDestroy() {
    // A modal dialog destroyed without EndDialog counts as cancelled, which also lets RunModalLoop
    // stop.
    if (modal_ && !ended_) {
        result_ = IDCANCEL;
        ended_ = true;
    }
    Wnd::OnDestroy();
}

LRESULT Dialog::OnGetDefIdMsg(WPARAM, LPARAM) {
    return defId_ != 0 ? static_cast<LRESULT>(MAKELPARAM(static_cast<uint16_t>(defId_), DC_HASDEFID)) : 0;
}

LRESULT Dialog::OnSetDefIdMsg(WPARAM wp, LPARAM) {
    defId_ = static_cast<UINT>(wp);
    return 1;
}

void Dialog::SetDefID(UINT id) { defId_ = id; }
DWORD Dialog::GetDefID() const { return defId_ != 0 ? (static_cast<DWORD>(DC_HASDEFID) << 16) | defId_ : 0; }

// A disabled button swallows the command. If no control has this id the command is still sent, so
// Escape works in a dialog without a Cancel button.
void Dialog::SendCommandFrom(UINT id) {
    Wnd* b = GetDlgItem(id);
    if (b != nullptr && !b->IsWindowEnabled()) return;
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), BN_CLICKED),
                b != nullptr ? b->GetSafeHwnd().ToLParam() : 0);
}

// ---------------------------------------------------------------- navigation

std::vector<Wnd*> Dialog::FlatControls() const { return pf::FlatControls(this); }

Wnd* NextTabItem(const Wnd* root, Wnd* ctrl, bool previous) {
    const auto all = FlatControls(root);
    if (all.empty()) return nullptr;
    const auto n = static_cast<long>(all.size());
    long idx = -1;
    for (long i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == ctrl) idx = i;
    // With 5 controls, going forward starts at 4 so that the first step lands on 0; going back
    // starts at 0 and lands on 4.
    if (idx < 0) idx = previous ? 0 : n - 1;   // from outside: the first (or last) one
    for (long step = 1; step <= n; ++step) {
        // The remainder can be negative in C++, hence the added n: from 0 back by 1 of 5 is -1,
        // then 4. The last step comes round to the start, so a lone tab stop is found again.
        const long i = ((idx + (previous ? -step : step)) % n + n) % n;
        Wnd* c = all[static_cast<size_t>(i)];
        if (!(c->GetStyle() & WS_TABSTOP) || !Usable(c)) continue;
        // Into a radio group: its checked button.
        if (dlgops::IsRadioButton(c) && dlgops::GetCheck(c) != BST_CHECKED) {
            Wnd* g = c;
            // Goes once round the group until it is back at c; if no button is checked, c itself
            // is taken.
            for (Wnd* x = NextGroupItem(root, c); x != nullptr && x != c; x = NextGroupItem(root, x))
                if (dlgops::IsRadioButton(x) && dlgops::GetCheck(x) == BST_CHECKED) g = x;
            return g;
        }
        return c;
    }
    return nullptr;
}

// Moves within the group, the run from the nearest WS_GROUP at or before ctrl up to the next one,
// and wraps at its ends. Returns ctrl when no other member is usable, and null only when ctrl is
// not in the list.
Wnd* NextGroupItem(const Wnd* root, Wnd* ctrl, bool previous) {
    const auto all = FlatControls(root);
    const auto it = std::find(all.begin(), all.end(), ctrl);
    if (it == all.end()) return nullptr;
    const size_t idx = static_cast<size_t>(it - all.begin());
    size_t start = idx;
    while (start > 0 && !(all[start]->GetStyle() & WS_GROUP)) --start;
    size_t end = idx + 1;
    while (end < all.size() && !(all[end]->GetStyle() & WS_GROUP)) ++end;
    const size_t n = end - start;
    for (size_t step = 1; step < n; ++step) {
        // For a group at 2..4, forward from 4 gives (2 + 1) % 3 = 0, so 2; back from 2 gives (0 +
        // 3 - 1) % 3 = 2, so 4. Adding n before subtracting keeps the unsigned value from
        // wrapping.
        const size_t off = previous ? (idx - start + n - step) % n : (idx - start + step) % n;
        Wnd* c = all[start + off];
        if (Usable(c)) return c;
    }
    return ctrl;
}

void GotoTabItem(Wnd* ctrl) {
    if (ctrl == nullptr) return;
    ctrl->SetFocus();
    if (dlgops::IsEdit(ctrl)) dlgops::SelectAllText(ctrl);
}

bool HandleTabKey(const Wnd* root, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !msg.hwnd || root == nullptr) return false;
    // Tab with Ctrl or Alt held is left to others.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    Wnd* target = Wnd::FromHandle(msg.hwnd);
    if (target == nullptr || (target != root && !root->IsChild(target))) return false;
    if (target != root) {
        MSG copy = msg;
        // The control is asked first, as it may want the Tab key for itself. It gets a copy
        // because msg is const here.
        const auto code = static_cast<UINT>(target->SendMessage(WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy)));
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
    }
    Wnd* focus = Wnd::GetFocus();
    // The move starts from the focus, not from the message's target. The key counts as handled
    // even when there is nowhere to go.
    GotoTabItem(NextTabItem(root, focus, GetKeyState(VK_SHIFT) < 0));
    return true;
}

Wnd* Dialog::GetNextDlgTabItem(Wnd* ctrl, bool previous) const { return NextTabItem(this, ctrl, previous); }

Wnd* Dialog::GetNextDlgGroupItem(Wnd* ctrl, bool previous) const { return NextGroupItem(this, ctrl, previous); }

void Dialog::GotoDlgCtrl(Wnd* ctrl) { GotoTabItem(ctrl); }

void Dialog::NextDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(Wnd::GetFocus())); }
void Dialog::PrevDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(Wnd::GetFocus(), true)); }

// The walk up ends at the first top-level window, so a dialog that merely owns this one does not
// take its keys.
bool Dialog::PreTranslateMessage(MSG* msg) {
    // A dialog inside another dialog (a page, an embedded sheet) leaves the keys to the
    // outer one, whose keyboard interface covers its controls too.
    if ((GetStyle() & WS_CHILD) != 0)
        for (Wnd* p = GetParent(); p != nullptr; p = p->IsTopLevel() ? nullptr : p->GetParent())
            if (dynamic_cast<Dialog*>(p) != nullptr) return false;
    return IsDialogMessage(msg);
}

bool Dialog::IsDialogMessage(MSG* msg) {
    if (msg == nullptr || !msg->hwnd) return false;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSCHAR) return false;
    Wnd* target = FromHandle(msg->hwnd);
    if (target == nullptr || (target != this && !IsChild(target))) return false;
    const UINT code = target != this ? static_cast<UINT>(target->SendMessage(WM_GETDLGCODE, msg->wParam,
                                                                               reinterpret_cast<LPARAM>(msg)))
                                     : 0;
    if (msg->message == WM_SYSCHAR) return HandleMnemonic(static_cast<UINT>(msg->wParam));

    switch (msg->wParam) {
        case VK_TAB:
            return HandleTabKey(this, *msg);
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) return false;
            // Enter presses the button it was sent to rather than the default one; on a disabled
            // button the key is used up without effect.
            if (target != this && dlgops::IsPushButton(target)) {
                if (target->IsWindowEnabled()) dlgops::Click(target);
                return true;
            }
            // Inside a view there is nothing to end: the control keeps the key.
            if (IsEmbedded()) return false;
            // With no default button Enter acts as OK.
            SendCommandFrom(defId_ != 0 ? defId_ : IDOK);
            return true;
        }
        case VK_ESCAPE:
            if ((code & DLGC_WANTALLKEYS) || IsEmbedded()) return false;
            SendCommandFrom(IDCANCEL);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (target == this || (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) return false;
            Wnd* next = GetNextDlgGroupItem(target, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            if (next == nullptr || next == target) return true;
            GotoDlgCtrl(next);
            // An arrow key also checks an automatic radio button by clicking it; other controls
            // only get the focus.
            if (dlgops::IsAutoRadioButton(next)) dlgops::Click(next);
            return true;
        }
        default:
            return false;
    }
}

// The first visible control with the letter decides. Hidden ones are passed over, but a disabled
// one ends the search, so a later control with the same letter is not reached.
bool Dialog::HandleMnemonic(UINT ch) {
    const uint32_t want = FoldChar(ch);
    const auto all = FlatControls();
    for (size_t i = 0; i < all.size(); ++i) {
        Wnd* c = all[i];
        const std::string m = SplitMenuText(c->GetWindowText()).mnemonic;
        if (m.empty() || FoldChar(FirstCodePoint(m)) != want) continue;
        if (!c->IsWindowVisible()) continue;
        if (dlgops::IsStaticLike(c)) {
            // A label hands the focus to the control after it.
            for (size_t j = i + 1; j < all.size(); ++j)
                if (!dlgops::IsStaticLike(all[j]) && Usable(all[j])) {
                    GotoDlgCtrl(all[j]);
                    return true;
                }
            // The key is used up even if no usable control follows the label.
            return true;
        }
        if (!c->IsWindowEnabled()) return true;
        // A push button is clicked without a focus change here, while check boxes and radio
        // buttons get the focus before the click.
        if (dlgops::IsPushButton(c)) {
            dlgops::Click(c);
        } else if (dlgops::IsCheckBox(c) || dlgops::IsRadioButton(c)) {
            GotoDlgCtrl(c);
            dlgops::Click(c);
        } else {
            GotoDlgCtrl(c);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- buttons

void Dialog::CheckDlgButton(int id, UINT check) {
    if (Wnd* b = GetDlgItem(static_cast<UINT>(id))) dlgops::SetCheck(b, static_cast<int>(check));
}

// A missing control gives 0, the same as an unchecked one.
UINT Dialog::IsDlgButtonChecked(int id) const {
    Wnd* b = GetDlgItem(static_cast<UINT>(id));
    return b != nullptr ? static_cast<UINT>(dlgops::GetCheck(b)) : 0;
}

// Goes by the ids first..last, both included, not by WS_GROUP as DDX_Radio does. An id outside the
// range clears them all.
void Dialog::CheckRadioButton(int first, int last, int id) {
    for (int i = first; i <= last; ++i)
        if (Wnd* b = GetDlgItem(static_cast<UINT>(i))) dlgops::SetCheck(b, i == id ? BST_CHECKED : BST_UNCHECKED);
}

// Returns the id of the first checked button, not its index; 0 means none.
int Dialog::GetCheckedRadioButton(int first, int last) const {
    for (int i = first; i <= last; ++i)
        if (Wnd* b = GetDlgItem(static_cast<UINT>(i)); b != nullptr && dlgops::GetCheck(b) == BST_CHECKED) return i;
    return 0;
}

bool Dialog::ClickDlgButton(int id) {
    Wnd* b = GetDlgItem(static_cast<UINT>(id));
    if (b == nullptr || !b->IsWindowEnabled()) return false;
    dlgops::Click(b);
    return true;
}

}  // namespace pf
