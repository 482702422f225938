#pragma once
// CTitleTipWnd: a small borderless popup that shows a text beside a cell of its parent window
// when the text does not fit the cell, as a tool tip does. It appears over all windows without
// taking the focus, and goes away when the pointer leaves the cell, on a key or a click (which
// it passes on to the window below), or on the third tick of its one-second timer.
//
// The window model has no window classes: "ZTitleTip" is kept as the tip's window text so the
// presenter and tests can tell it, and the tool-tip background (COLOR_INFOBK) is painted in
// OnPaint. It has no screen-wide "window from point" either: WindowBelow finds the window under
// a screen point among this thread's top-level windows, passing over the tip itself.
//
// Threading: the user-interface thread that owns the parent.
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "platform/ui/Wnd.h"

class CTitleTipWnd : public pf::Wnd {
public:
    static constexpr const char* kClassName = "ZTitleTip";
    static constexpr pf::UINT_PTR kTimerId = 1;
    static constexpr pf::UINT kTimerMs = 1000;
    static constexpr int kHideAfterTicks = 2;   // hidden on the tick that passes this count

    CTitleTipWnd();
    ~CTitleTipWnd() override;

    // Creates the hidden popup (tool window, topmost, thin border, no owner) and starts its
    // timer. False when it exists already or creation fails.
    bool Create(pf::Wnd* parent);

    // Shows `text` beside `cell` (the parent's client coordinates) when it does not fit there.
    // xOffset: where the text starts inside the cell; maxChars > 0 limits the width to that many
    // average characters; hover: the area (parent's client coordinates) that keeps the tip
    // open, null for the cell; font: the tip's font, null for the parent's. Does nothing while
    // no window of the thread has the focus, or when the text fits.
    void Show(const pf::RECT& cell, std::string_view text, int xOffset = 0, int maxChars = 0,
              const pf::RECT* hover = nullptr, const pf::Font* font = nullptr);
    void Hide();
    bool IsShown() const { return IsWindow() && (GetStyle() & pf::WS_VISIBLE) != 0; }

    // ---- state, for the views and tests ----
    pf::Wnd* GetParentWnd() const { return parent_; }
    const pf::RECT& GetTipRect() const { return tipRect_; }       // screen
    const pf::RECT& GetTextRect() const { return textRect_; }     // relative to the cell
    const pf::RECT& GetHoverRect() const { return hoverRect_; }   // the tip's client coordinates
    const std::string& GetText() const { return text_; }          // shown text plus one blank
    int GetTimerTicks() const { return timerTicks_; }

    // The window under a screen point other than `skip` (visible, enabled, deepest child).
    static pf::Wnd* WindowBelow(pf::POINT screen, const pf::Wnd* skip);

    bool PreTranslateMessage(pf::MSG* msg) override;

protected:
    void OnPaint() override;
    void OnTimer(pf::UINT_PTR id) override;
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;
    void OnActivate(pf::UINT state, pf::Wnd* other, bool minimized) override;
    bool OnEraseBkgnd(pf::DC* dc) override;

private:
    pf::Font TipFont() const;
    // Hides the tip and hands a mouse message at `screen` to the window below it: a client
    // message in that window's coordinates, else the non-client one with the hit-test code.
    void PassMouseOn(pf::UINT clientMsg, pf::UINT ncMsg, pf::WPARAM keys, pf::POINT screen);

    pf::Wnd* parent_ = nullptr;
    std::optional<pf::Font> font_;   // the font Show was given; the parent's when empty
    pf::RECT textRect_{};
    pf::RECT hoverRect_{};
    pf::RECT tipRect_{};
    std::string text_;
    int timerTicks_ = 0;
};
