#include "charts/TitleTipWnd.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/PaintDC.h"

namespace {

// Hit-test codes and non-client mouse messages, as the platform numbers them.
constexpr pf::LRESULT kHtNowhere = 0;
constexpr pf::LRESULT kHtClient = 1;
constexpr pf::UINT kWmNcMouseMove = 0x00A0;
constexpr pf::UINT kWmNcLButtonDown = 0x00A1;
constexpr pf::UINT kWmNcRButtonDown = 0x00A4;
constexpr pf::UINT kWmNcMButtonDown = 0x00A7;

pf::LPARAM PointLParam(pf::POINT p) {
    return pf::MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}
pf::POINT LParamPoint(pf::LPARAM lp) { return pf::POINT{pf::GET_X_LPARAM(lp), pf::GET_Y_LPARAM(lp)}; }

// The window's own answer to WM_NCHITTEST; windows of the model mostly leave it to the default
// (nowhere), so a point inside the client rectangle then counts as the client area.
pf::LRESULT HitTest(pf::Wnd* wnd, pf::POINT screen) {
    const pf::LRESULT code = wnd->SendMessage(pf::WM_NCHITTEST, 0, PointLParam(screen));
    if (code != kHtNowhere) return code;
    pf::POINT client = screen;
    wnd->ScreenToClient(&client);
    return wnd->GetClientRect().Contains(client) ? kHtClient : kHtNowhere;
}

}  // namespace

CTitleTipWnd::CTitleTipWnd() = default;

CTitleTipWnd::~CTitleTipWnd() {
    // Destroyed here, while the handlers of this class still exist.
    if (IsWindow()) DestroyWindow();
}

bool CTitleTipWnd::Create(pf::Wnd* parent) {
    if (IsWindow()) return false;
    parent_ = parent;
    // WS_EX_NOACTIVATE: a press on the tip must not move the focus away from the chart.
    const pf::DWORD exStyle = pf::WS_EX_TOOLWINDOW | pf::WS_EX_TOPMOST | pf::WS_EX_NOACTIVATE;
    if (!CreateEx(exStyle, kClassName, pf::WS_POPUP | pf::WS_BORDER, pf::RECT{}, nullptr, 0)) return false;
    SetTimer(kTimerId, kTimerMs);
    return true;
}

pf::Font CTitleTipWnd::TipFont() const {
    if (font_) return *font_;
    return parent_ != nullptr ? parent_->GetFont() : GetFont();
}

void CTitleTipWnd::Show(const pf::RECT& cell, std::string_view text, int xOffset, int maxChars,
                        const pf::RECT* hover, const pf::Font* font) {
    if (!IsWindow() || parent_ == nullptr || !parent_->IsWindow()) return;
    if (cell.IsEmpty()) return;
    if (pf::Wnd::GetFocus() == nullptr) return;   // the application is in the background

    pf::RECT cellScreen = cell;
    parent_->ClientToScreen(&cellScreen);

    std::string shown(text);
    shown += ' ';
    const pf::Font f = font != nullptr ? *font : (parent_->GetFont());
    const pf::TEXTMETRIC tm = pf::TextMetricsOf(f);

    // The widest line sets the width (the first of equal widths), measured with two blanks more.
    int lineCount = 0;
    pf::SIZE widest{};
    for (size_t pos = 0;;) {
        const size_t nl = shown.find('\n', pos);
        const std::string line = shown.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos) + "  ";
        const pf::SIZE ext = pf::TextExtent(f, line);
        if (lineCount == 0 || ext.cx > widest.cx) widest = ext;
        ++lineCount;
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    const int width = widest.cx + tm.tmOverhang;
    const int lineHeight = widest.cy;

    pf::RECT tip;
    tip.left = cellScreen.left + xOffset - 1;
    tip.top = cellScreen.top + 2;
    tip.right = tip.left + width + xOffset;
    tip.bottom = tip.top + lineHeight;
    if (tip.right <= cellScreen.right - xOffset) return;   // the text fits its cell

    if (maxChars > 0) {
        const int maxWidth = maxChars * tm.tmAveCharWidth;
        if (tip.Width() > maxWidth) tip.right = tip.left + maxWidth;
    }

    textRect_ = pf::RECT{-1 - xOffset, -1, cell.Width() - xOffset, cell.Height() + 2};
    // A width cap can break lines further than the text's own line ends: the tip grows to hold them.
    const pf::TextLayout layout =
        pf::LayoutText(f, shown, tip, pf::DT_WORDBREAK | pf::DT_NOPREFIX | pf::DT_CALCRECT);
    const int wrapped = static_cast<int>(layout.lines.size());
    if (wrapped <= 1) textRect_.right = textRect_.left + width + 3;
    lineCount = std::max(lineCount, wrapped);

    tip.bottom = tip.top + lineCount * lineHeight + 4;
    const int screenLimit = pf::GetScreenWorkArea().bottom - 8;
    if (tip.bottom > screenLimit) tip.bottom = screenLimit;

    text_ = std::move(shown);
    tipRect_ = tip;
    if (font != nullptr) font_ = *font;
    else font_.reset();

    SetWindowPos(pf::HWND_TOPMOST, tip.left - 3, tip.top - 1, tip.Width() + 3, tip.Height(),
                 pf::SWP_SHOWWINDOW | pf::SWP_NOACTIVATE);

    // The hover area is kept in the tip's client coordinates of its new place.
    pf::RECT h = hover != nullptr ? *hover : cell;
    h.right += 1;
    h.bottom += 1;
    parent_->ClientToScreen(&h);
    ScreenToClient(&h);
    hoverRect_ = h;

    Invalidate();
    timerTicks_ = 0;
    SetTimer(kTimerId, kTimerMs);   // the three ticks count from this Show
}

void CTitleTipWnd::Hide() {
    if (!IsWindow()) return;
    if (pf::Wnd::GetCapture() == this) pf::ReleaseCapture();
    ShowWindow(pf::SW_HIDE);
}

pf::Wnd* CTitleTipWnd::WindowBelow(pf::POINT screen, const pf::Wnd* skip) {
    for (pf::Wnd* top : pf::Wnd::GetTopLevelWindows()) {
        if (top == skip || !(top->GetStyle() & pf::WS_VISIBLE) || !top->GetWindowRect().Contains(screen)) continue;
        pf::POINT p = screen;
        top->ScreenToClient(&p);
        pf::Wnd* w = top->ChildWindowFromPoint(p, true, true);
        return w != nullptr ? w : top;
    }
    return nullptr;
}

void CTitleTipWnd::PassMouseOn(pf::UINT clientMsg, pf::UINT ncMsg, pf::WPARAM keys, pf::POINT screen) {
    Hide();
    pf::Wnd* below = WindowBelow(screen, this);
    if (below == nullptr) below = parent_;
    if (below == nullptr || !below->IsWindow()) return;
    const pf::LRESULT hit = HitTest(below, screen);
    if (hit == kHtClient) {
        pf::POINT client = screen;
        below->ScreenToClient(&client);
        below->PostMessage(clientMsg, keys, PointLParam(client));
    } else {
        below->PostMessage(ncMsg, static_cast<pf::WPARAM>(hit), PointLParam(screen));
    }
}

void CTitleTipWnd::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    if (hoverRect_.Contains(pt)) return;
    pf::POINT screen = pt;
    ClientToScreen(&screen);
    PassMouseOn(pf::WM_MOUSEMOVE, kWmNcMouseMove, flags, screen);
}

bool CTitleTipWnd::PreTranslateMessage(pf::MSG* msg) {
    if (!IsWindow()) return false;
    switch (msg->message) {
        case pf::WM_KEYDOWN:
        case pf::WM_SYSKEYDOWN:
            Hide();
            if (parent_ != nullptr && parent_->IsWindow()) parent_->PostMessage(msg->message, msg->wParam, msg->lParam);
            return true;
        case pf::WM_LBUTTONDOWN:
        case pf::WM_RBUTTONDOWN:
        case pf::WM_MBUTTONDOWN: {
            pf::POINT screen = LParamPoint(msg->lParam);
            if (pf::Wnd* target = pf::Wnd::FromHandle(msg->hwnd)) target->ClientToScreen(&screen);
            const pf::UINT nc = msg->message == pf::WM_LBUTTONDOWN   ? kWmNcLButtonDown
                                : msg->message == pf::WM_RBUTTONDOWN ? kWmNcRButtonDown
                                                                     : kWmNcMButtonDown;
            PassMouseOn(msg->message, nc, msg->wParam, screen);
            return true;
        }
        default:
            if (pf::Wnd::GetFocus() != nullptr) return pf::Wnd::PreTranslateMessage(msg);
            Hide();
            return true;
    }
}

void CTitleTipWnd::OnActivate(pf::UINT state, pf::Wnd* other, bool minimized) {
    // The model activates a top-level window under a press before the press arrives; the tip
    // hands the activation straight back and never takes the focus.
    if (state != pf::WA_INACTIVE && other != nullptr && other != this && other->IsWindow()) {
        other->SetActiveWindow();
    }
}

bool CTitleTipWnd::OnEraseBkgnd(pf::DC*) { return true; }

void CTitleTipWnd::OnPaint() {
    pf::PaintDC dc(this);
    const pf::RECT client = GetClientRect();
    dc.FillSolidRect(client, pf::GetSysColor(pf::COLOR_INFOBK));
    // Painted with the font the size was measured with.
    dc.SelectObject(TipFont());
    pf::RECT rc = tipRect_;
    ScreenToClient(&rc);
    dc.SetBkMode(pf::TRANSPARENT);
    dc.SetTextColor(pf::GetSysColor(pf::COLOR_INFOTEXT));
    dc.DrawText(text_, &rc, pf::DT_WORDBREAK | pf::DT_NOPREFIX);
}

void CTitleTipWnd::OnTimer(pf::UINT_PTR id) {
    if (id != kTimerId) {
        pf::Wnd::OnTimer(id);
        return;
    }
    // The application went to the background (no window of it has the focus): the tip goes.
    if (pf::Wnd::GetFocus() == nullptr || ++timerTicks_ > kHideAfterTicks) {
        Hide();
        timerTicks_ = 0;
    }
}
