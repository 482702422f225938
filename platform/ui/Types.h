#pragma once
// Basic types of the window model. Window handles are opaque numbers handed out from a
// 64-bit counter that never runs back, so a stale handle can never name a newer window.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pf {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;

class HWND {
public:
    constexpr HWND() = default;
    constexpr HWND(std::nullptr_t) {}  // NOLINT: lets code write `h = nullptr`, `h == nullptr`
    static constexpr HWND FromValue(uint64_t v) { HWND h; h.v_ = v; return h; }

    constexpr uint64_t Value() const { return v_; }
    constexpr explicit operator bool() const { return v_ != 0; }
    friend constexpr bool operator==(HWND, HWND) = default;
    friend constexpr auto operator<=>(HWND, HWND) = default;

    // Messages carry handles in their parameters (WM_COMMAND's lParam, for one).
    LPARAM ToLParam() const { return static_cast<LPARAM>(v_); }
    WPARAM ToWParam() const { return static_cast<WPARAM>(v_); }
    static HWND FromLParam(LPARAM lp) { return FromValue(static_cast<uint64_t>(lp)); }
    static HWND FromWParam(WPARAM wp) { return FromValue(static_cast<uint64_t>(wp)); }

private:
    uint64_t v_ = 0;
};

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// What a handle addresses: a window, or anything else that takes messages.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

using MessageHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(uint16_t lo, uint16_t hi) {
    return static_cast<WPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
constexpr LPARAM MAKELPARAM(uint16_t lo, uint16_t hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
// Signed coordinates packed in an lParam (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<int16_t>(HIWORD(wp)); }

}  // namespace pf

template <>
struct std::hash<pf::HWND> {
    size_t operator()(pf::HWND h) const noexcept { return std::hash<uint64_t>()(h.Value()); }
};
