/*
 * Presents a set of page dialogs behind a row of tabs, as a modal window with buttons or as a
 * window without them. Build sizes the frame for the largest page, and ShowPage creates a page's
 * window the first time it is shown, so applying and cancelling pass over pages nobody opened. A
 * switch first asks the page being left (OnKillActive), then the page being entered (OnSetActive),
 * and either may refuse. Until the tab control exists the selection lives in m_psh.nStartPage;
 * from then on active_ holds it, with -1 for no page.
 */
#include "platform/ui/dlg/PropertySheet.h"

#include <algorithm>

#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dlg/DlgInternal.h"

namespace pf {

namespace {

// Pixels, not dialog units: Build adds these to page sizes that MapDialogRect has already
// converted.
constexpr int kMargin = 7;
constexpr int kTabHeader = 22;     // the row of tabs
constexpr int kTabInset = 4;       // page inside the tab's frame
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 6;

std::unique_ptr<Wnd> MakeControl(Wnd* parent, UINT id, ControlKind kind, std::string text, const RECT& r,
                                 DWORD style) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.style = style | WS_VISIBLE | WS_CHILD;
    return CreateControlFromTemplate(c, parent, r);
}

}  // namespace

// ---------------------------------------------------------------- page

PropertyPage::PropertyPage() = default;

// A captionId of 0 leaves title_ empty, and GetTitle then falls back to the template's caption.
PropertyPage::PropertyPage(UINT templateId, UINT captionId) : Dialog(templateId, nullptr) {
    if (captionId != 0) title_ = LoadString(captionId);
}

bool PropertyPage::OnSetActive() { return true; }
// Moves the controls' values into the page's members; a failed transfer returns false and keeps
// the user on this page.
bool PropertyPage::OnKillActive() { return UpdateData(true); }
// OnOK is the hook where a derived page stores its values; the modified flag is cleared after it,
// which also lets the sheet recompute its Apply button.
bool PropertyPage::OnApply() {
    OnOK();
    SetModified(false);
    return true;
}
bool PropertyPage::OnQueryCancel() { return true; }
void PropertyPage::OnReset() {}
// Empty on purpose for the base page: ending the dialog is left to the sheet, which reaches this
// through OnApply.
void PropertyPage::OnOK() {}
void PropertyPage::OnCancel() { OnReset(); }

// Outside a sheet (before AddPage or after RemovePage) just the flag changes, since there is no
// Apply button to update.
void PropertyPage::SetModified(bool changed) {
    modified_ = changed;
    if (sheet_ != nullptr) sheet_->OnPageModified();
}

// Works before the page has a window, because the tabs are labelled before their pages are
// created. The template is looked up by id when none is attached yet.
std::string PropertyPage::GetTitle() const {
    if (!title_.empty()) return title_;
    const DialogTemplate* t = GetTemplate() != nullptr ? GetTemplate() : FindDialogTemplate(GetTemplateId());
    return t != nullptr ? t->caption : std::string();
}

// ---------------------------------------------------------------- sheet

PF_BEGIN_MESSAGE_MAP(PropertySheet, Dialog)
    ON_BN_CLICKED(ID_APPLY_NOW, OnApplyNow)
PF_END_MESSAGE_MAP()

PropertySheet::PropertySheet() = default;

PropertySheet::PropertySheet(std::string caption, Wnd* parent, UINT selectPage) : caption_(std::move(caption)) {
    m_pParentWnd = parent;
    m_psh.nStartPage = selectPage;
}

PropertySheet::PropertySheet(UINT captionId, Wnd* parent, UINT selectPage)
    : PropertySheet(LoadString(captionId), parent, selectPage) {}

PropertySheet::~PropertySheet() {
    // Pages are usually members of the derived sheet and already gone: forget them unseen.
    pages_.clear();
}

// Null and a page already in the sheet are ignored. The sheet keeps a plain pointer and does not
// delete the page. On a sheet that is already built the tab is added at once, and if no page was
// active the first one is shown.
void PropertySheet::AddPage(PropertyPage* page) {
    if (page == nullptr || GetPageIndex(page) >= 0) return;
    page->sheet_ = this;
    pages_.push_back(page);
    if (tab_ != nullptr) {
        dlgops::TabInsertItem(tab_, GetPageCount() - 1, page->GetTitle());
        if (active_ < 0) SetActivePage(0);
    }
}

void PropertySheet::RemovePage(PropertyPage* page) {
    const int i = GetPageIndex(page);
    if (i >= 0) RemovePage(i);
}

// The page is not asked through OnKillActive. With three pages and page 2 active, removing page 0
// moves active_ to 1; removing page 2 itself shows page min(2, 1) = 1.
void PropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    PropertyPage* page = pages_[static_cast<size_t>(index)];
    const bool wasActive = index == active_;
    if (page->GetSafeHwnd()) page->DestroyWindow();
    page->sheet_ = nullptr;
    pages_.erase(pages_.begin() + index);
    if (tab_ != nullptr) dlgops::TabDeleteItem(tab_, index);
    if (wasActive) {
        // Must be reset before ShowPage: after the erase the old index may name a neighbouring
        // page, which ShowPage would take for the one to hide.
        active_ = -1;
        if (tab_ != nullptr && !pages_.empty()) ShowPage(std::min(index, GetPageCount() - 1));
    } else if (index < active_) {
        --active_;
    }
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

// Before the tab control exists this answers with the start page, or null when that index is out
// of range.
PropertyPage* PropertySheet::GetActivePage() const {
    if (tab_ == nullptr) return GetPage(static_cast<int>(m_psh.nStartPage));
    return GetPage(active_);
}

bool PropertySheet::SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

// The switch made by the program or the keyboard. A tab click does not pass here but through
// OnNotify; both end in ShowPage.
bool PropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return false;
    if (tab_ == nullptr) {   // not created yet: where it starts
        m_psh.nStartPage = static_cast<UINT>(index);
        return true;
    }
    if (index == active_) return true;
    if (PropertyPage* cur = GetPage(active_); cur != nullptr && cur->GetSafeHwnd() && !cur->OnKillActive()) {
        // The tab row may already point elsewhere, so it is set back to the page that stays.
        dlgops::TabSetCurSel(tab_, active_);
        return false;
    }
    return ShowPage(index);
}

// Does not ask the current page whether it may be left; callers do that first where it matters. On
// false active_ is unchanged.
bool PropertySheet::ShowPage(int index) {
    PropertyPage* next = GetPage(index);
    if (next == nullptr) return false;
    if (!next->GetSafeHwnd()) {
        const DialogTemplate* t = next->GetTemplate() != nullptr ? next->GetTemplate()
                                                                  : FindDialogTemplate(next->GetTemplateId());
        if (t == nullptr) {
            ModalLog("property page template " + std::to_string(next->GetTemplateId()) + " not found");
            return false;
        }
        next->m_pParentWnd = this;
        if (!next->CreateWindowFor(*t, this, CreateMode::Page)) return false;
        // Placed directly behind the tab control in the window order, which is also the tab order,
        // and given its final size before its initialisation runs.
        next->SetWindowPos(tab_->GetSafeHwnd(), pageRect_.left, pageRect_.top, pageRect_.Width(), pageRect_.Height(),
                           SWP_NOACTIVATE);
        // Initialisation runs the page's own code, which may destroy the window, so the handle is
        // kept and looked up again afterwards.
        const HWND h = next->GetSafeHwnd();
        next->InitAfterCreate();
        if (!FromHandle(h)) return false;
    }
    // Asked before the old page is hidden, so a refusal leaves that page on the screen.
    if (!next->OnSetActive()) {
        if (active_ >= 0) dlgops::TabSetCurSel(tab_, active_);
        return false;
    }
    if (PropertyPage* cur = GetPage(active_); cur != nullptr && cur != next && cur->GetSafeHwnd())
        cur->ShowWindow(SW_HIDE);
    active_ = index;
    // Kept in step so that a sheet built again opens on the page shown last.
    m_psh.nStartPage = static_cast<UINT>(index);
    dlgops::TabSetCurSel(tab_, index);
    next->ShowWindow(SW_SHOW);
    return true;
}

void PropertySheet::SetTitle(std::string_view title) {
    caption_ = std::string(title);
    if (GetSafeHwnd()) SetWindowText(caption_);
}

// Creates the frame, tabs, buttons and first page, in that order. A failure after Wnd::Create
// leaves the window in place; Create destroys it in that case.
bool PropertySheet::Build(Wnd* parent, bool modal, DWORD style, DWORD exStyle) {
    if (GetSafeHwnd()) return false;
    modalSheet_ = modal;
    SIZE page{0, 0};
    for (PropertyPage* p : pages_) {
        const DialogTemplate* t = p->GetTemplate() != nullptr ? p->GetTemplate() : FindDialogTemplate(p->GetTemplateId());
        if (t == nullptr) continue;
        // Base units come from each page's own template, so pages with different fonts are
        // compared in pixels. The largest width and the largest height may come from different
        // pages.
        const RECT r = MapDialogRect(DlgRect{0, 0, t->rect.cx, t->rect.cy}, GetDialogBaseUnits(*t));
        page.cx = std::max(page.cx, r.Width());
        page.cy = std::max(page.cy, r.Height());
    }
    // The tab control is the row of tabs; the pages are its siblings just below it (after
    // it in the tab order), so clicks on a page reach the page.
    const RECT tabRect = MakeRect(kMargin, kMargin, page.cx + 2 * kTabInset, kTabHeader);
    // For a 300 x 150 page the tab row spans 7 to 315 across and 7 to 29 down, and the page starts
    // at (11, 33). The frame ends at 187, giving a width of 322 and a height of 224 with buttons
    // or 194 without.
    pageRect_ = MakeRect(tabRect.left + kTabInset, tabRect.bottom + kTabInset, page.cx, page.cy);
    const int frameBottom = pageRect_.bottom + kTabInset;
    const int width = tabRect.right + kMargin;
    const int buttonsTop = frameBottom + kMargin;
    const int height = modal ? buttonsTop + kButtonH + kMargin : frameBottom + kMargin;

    RECT rect;
    if (style & WS_CHILD) {
        rect = MakeRect(0, 0, width, height);
        // Lets the Tab key of the surrounding dialog move into the sheet's controls.
        exStyle |= WS_EX_CONTROLPARENT;
    } else {
        const RECT area = parent != nullptr ? parent->GetWindowRect() : GetScreenWorkArea();
        rect = MakeRect(area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2, width, height);
    }
    // Created hidden, so that nothing appears before the controls and the first page are in place;
    // Create shows it at the end when WS_VISIBLE was asked for.
    if (!Wnd::Create(parent, rect, 0, style & ~WS_VISIBLE, caption_, exStyle)) return false;

    auto tab = MakeControl(this, AFX_IDC_TAB_CONTROL, ControlKind::Tab, {}, tabRect, WS_TABSTOP);
    if (!tab) return false;
    // controls_ owns the control; tab_ is a plain pointer whose being set tells the other methods
    // that the sheet is built.
    tab_ = tab.get();
    controls_.push_back(std::move(tab));
    for (int i = 0; i < GetPageCount(); ++i) dlgops::TabInsertItem(tab_, i, pages_[static_cast<size_t>(i)]->GetTitle());

    if (modal) {
        struct B {
            UINT id;
            const char* text;
            ControlKind kind;
        };
        std::vector<B> buttons = {{IDOK, "OK", ControlKind::DefPushButton}, {IDCANCEL, "キャンセル", ControlKind::PushButton}};
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "適用(&A)", ControlKind::PushButton});
        if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({IDHELP, "ヘルプ", ControlKind::PushButton});
        // Right-aligned; the last button has no gap after it, hence the gap added back. Width 322
        // with three buttons: 322 - 7 - 3 * 81 + 6 = 78, and the last one ends at 315, the right
        // margin.
        int x = width - kMargin - static_cast<int>(buttons.size()) * (kButtonW + kButtonGap) + kButtonGap;
        for (const B& b : buttons) {
            auto w = MakeControl(this, b.id, b.kind, b.text, MakeRect(x, buttonsTop, kButtonW, kButtonH), WS_TABSTOP);
            x += kButtonW + kButtonGap;
            if (!w) continue;
            if (b.id == ID_APPLY_NOW) {
                applyButton_ = w.get();
                w->EnableWindow(false);   // until a page says it was changed
            }
            controls_.push_back(std::move(w));
        }
        SetDefID(IDOK);
    }
    active_ = -1;
    if (!pages_.empty()) {
        // A start page past the end is clamped: 5 with three pages becomes 2. If that page
        // refuses, page 0 is tried; if that refuses too, the sheet still stands, with no active
        // page.
        const int start = std::min(static_cast<int>(m_psh.nStartPage), GetPageCount() - 1);
        if (!ShowPage(start) && start != 0) ShowPage(0);
    }
    return GetSafeHwnd() ? true : false;
}

bool PropertySheet::CreateModalWindow(Wnd* owner) {
    return Build(owner, true, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME);
}

bool PropertySheet::Create(Wnd* parent, DWORD style, DWORD exStyle) {
    // A null parent keeps the one given to the constructor.
    if (parent != nullptr) m_pParentWnd = parent;
    modal_ = false;
    ended_ = false;
    if (!Build(m_pParentWnd, false, style, exStyle)) {
        if (GetSafeHwnd()) DestroyWindow();
        return false;
    }
    const HWND h = GetSafeHwnd();
    InitAfterCreate();
    if (!FromHandle(h)) return false;
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return true;
}

bool PropertySheet::OnInitDialog() { return true; }

// The active page must let go first, which moves its controls' values into its members. Then the
// created pages apply in order; the first refusal stops the run and its page is brought up, while
// pages before it stay applied.
bool PropertySheet::ApplyAll() {
    if (PropertyPage* cur = GetActivePage(); cur != nullptr && cur->GetSafeHwnd() && !cur->OnKillActive()) return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* p = pages_[static_cast<size_t>(i)];
        if (!p->GetSafeHwnd()) continue;   // never shown: nothing to apply
        if (!p->OnApply()) {
            SetActivePage(i);
            return false;
        }
    }
    // Disabled even if an overridden OnApply left its page's flag set; such a flag counts again at
    // the next OnPageModified.
    if (applyButton_ != nullptr) applyButton_->EnableWindow(false);
    return true;
}

void PropertySheet::OnOK() {
    // A sheet inside a view has no OK: nothing ends it.
    if (!IsEmbedded() && ApplyAll()) EndDialog(IDOK);
}

void PropertySheet::OnApplyNow() { ApplyAll(); }

void PropertySheet::OnCancel() {
    if (IsEmbedded()) return;
    // Just the active page can veto the cancel; after that the created pages are all told, and by
    // default reset themselves through OnReset.
    if (PropertyPage* cur = GetActivePage(); cur != nullptr && cur->GetSafeHwnd() && !cur->OnQueryCancel()) return;
    for (PropertyPage* p : pages_)
        if (p->GetSafeHwnd()) p->OnCancel();
    EndDialog(IDCANCEL);
}

void PropertySheet::OnPageModified() {
    if (applyButton_ == nullptr) return;
    bool any = false;
    for (PropertyPage* p : pages_) any = any || p->IsModified();
    applyButton_->EnableWindow(any);
}

bool PropertySheet::PressButton(int button) {
    switch (button) {
        case PSBTN_OK: return ClickDlgButton(IDOK);
        case PSBTN_CANCEL: return ClickDlgButton(IDCANCEL);
        case PSBTN_APPLYNOW: return ClickDlgButton(static_cast<int>(ID_APPLY_NOW));
        case PSBTN_HELP: return ClickDlgButton(IDHELP);
        default: return false;
    }
}

bool PropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && tab_ != nullptr && hdr->hwndFrom == tab_->GetSafeHwnd()) {
        if (hdr->code == TCN_SELCHANGING) {
            // Refused when the page being left will not let go.
            PropertyPage* cur = GetPage(active_);
            // Sent before the tab moves; a result of 1 keeps the selection where it is.
            const bool refuse = cur != nullptr && cur->GetSafeHwnd() && !cur->OnKillActive();
            if (result != nullptr) *result = refuse ? 1 : 0;
            return true;
        }
        if (hdr->code == TCN_SELCHANGE) {
            const int sel = dlgops::TabGetCurSel(tab_);
            // The old page already agreed during TCN_SELCHANGING, so ShowPage is called directly
            // rather than SetActivePage, which would ask it twice. If the new page refuses, the
            // tab goes back.
            if (sel != active_ && !ShowPage(sel)) dlgops::TabSetCurSel(tab_, active_);
            if (result != nullptr) *result = 0;
            return true;
        }
    }
    return Dialog::OnNotify(wParam, lParam, result);
}

bool PropertySheet::PreTranslateMessage(MSG* msg) {
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown/PageUp move between pages.
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 && GetPageCount() > 0 && tab_ != nullptr) {
        Wnd* target = FromHandle(msg->hwnd);
        if (target != nullptr && (target == this || IsChild(target))) {
            int step = 0;
            if (msg->wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
            else if (msg->wParam == VK_NEXT) step = 1;
            else if (msg->wParam == VK_PRIOR) step = -1;
            if (step != 0) {
                const int n = GetPageCount();
                // Wraps at both ends; n is added because % keeps the sign: from page 0 of 3
                // backwards, (-1 % 3 + 3) % 3 = 2. The key is consumed even when a page refuses
                // the switch.
                SetActivePage(((active_ + step) % n + n) % n);
                return true;
            }
        }
    }
    return Dialog::PreTranslateMessage(msg);
}

}  // namespace pf
