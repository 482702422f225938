#pragma once
// Control: what every standard control shares. Its state lives under its own lock so that any
// thread may set it; notifications go to the parent on the owner thread only (work queued
// from another thread is run there when the owner next handles its messages); a change
// counter tells the presenter that something worth redrawing changed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/base/Codepage.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"

namespace pf {

class Control : public Wnd {
public:
    Control() = default;
    ~Control() override;

    // Bumped on every change of the control's state (any thread may read it). The presenter
    // redraws when it differs from the value it last showed.
    uint64_t GetChangeCount() const { return changes_.load(std::memory_order_acquire); }
    // Owner thread: a presenter that draws the control itself showed its state as of `shown`
    // (a GetChangeCount value). Re-arms the notice of the next change, as a paint does, without
    // recording a picture nobody reads.
    void MarkShown(uint64_t shown);

    // The colours the parent gave through WM_CTLCOLOR* at the last paint (CLR_DEFAULT: none).
    COLORREF GetCtlTextColor() const { return ctlText_.load(); }
    COLORREF GetCtlBkColor() const { return ctlBk_.load(); }

protected:
    // WM_COMMAND to the parent: (id, code), the control's handle. Owner thread.
    void NotifyCommand(UINT code);
    // WM_NOTIFY to the parent with hdr filled in (hwndFrom, idFrom, code). Owner thread.
    LRESULT NotifyParent(NMHDR& hdr, UINT code);
    // Runs fn on the owner thread: now when called there, else when it next handles messages
    // (dropped if the window dies first).
    void RunOnOwner(std::function<void()> fn);
    bool IsOwnerThread() const;
    // Counts a change and asks for a repaint (cheap when one is already pending).
    void Changed();
    // Asks the parent for colours (WM_CTLCOLORSTATIC and friends) and applies them to dc;
    // returns the parent's brush, null for the default.
    const Brush* QueryCtlColor(UINT message, DC* dc);
    // Paint helper: WM_DRAWITEM to the parent; when the parent does not draw it, offered to
    // this control's own reflection entries (ON_MESSAGE_REFLECT). True when somebody drew.
    bool SendDrawItem(DRAWITEMSTRUCT& dis);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    // The default look, drawn into the client area.
    virtual void Paint(DC& dc);

    mutable std::mutex mu_;   // guards each derived control's own state

private:
    std::atomic<uint64_t> changes_{0};
    std::atomic<bool> repaintPending_{false};
    std::atomic<COLORREF> ctlText_{CLR_DEFAULT};
    std::atomic<COLORREF> ctlBk_{CLR_DEFAULT};
    std::mutex runMu_;
    std::vector<std::function<void()>> pendingRuns_;
};

// UTF-8 helpers the text controls share: code-point counts and offsets.
size_t Utf8Length(std::string_view s);
// Byte offset of code point `cp` (clamped to the end).
size_t Utf8Offset(std::string_view s, size_t cp);
// Lower-cases ASCII letters only (prefix searches of list and combo boxes).
std::string AsciiLower(std::string_view s);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace pf
