#pragma once
// Counts of server frames by kind at three points of the way in: cut from a socket
// (Received), handed on by the dispatcher (Dispatched) and lost by a window's ring
// (WindowLost: dropped to make room, or refused as too long). A measuring run turns it on to
// see what a busy feed costs and that nothing protected is ever lost; otherwise each point
// pays one relaxed load.
//
// Threading: any thread; the counters are relaxed atomics, a snapshot is not one instant.
#include <array>
#include <atomic>
#include <cstdint>

enum class FrameKind : uint8_t {
    Quote,           // Level I quotes and field updates
    Trade,           // prints
    Book,            // Level II, ECN and exchange books, futures depth, option Level II
    Chart,           // the chart server's history and live bars
    OtherMarket,     // clocks, top lists, Axe quotes and the rest of the unprotected frames
    Session,         // gateway addresses, log-in replies, flags, route availability
    Order,           // order server: acknowledgements, cancels, order lists, echoes
    Execution,       // fills and drop copies
    Account,         // account messages and balances
    OtherProtected,  // alerts, basket lines, bullet shares
};
inline constexpr int kFrameKindCount = static_cast<int>(FrameKind::OtherProtected) + 1;

enum class FrameStage : uint8_t { Received, Dispatched, WindowLost };
inline constexpr int kFrameStageCount = static_cast<int>(FrameStage::WindowLost) + 1;

// `tag` is the connection's ('0' gateway, '1' main, '2' option, '3' chart; 0 for a window's
// message, read as the main server's); `frame` starts with SOH and its type byte.
FrameKind KindOfFrame(char tag, const char* frame, int length);
const char* FrameKindName(FrameKind kind);
// Whether a frame of this kind is never to be dropped (session, order, execution, account and
// the other protected kinds).
bool IsProtectedKind(FrameKind kind);

extern std::atomic<bool> g_FrameTallyOn;
void CountFrameSlow(FrameStage stage, char tag, const char* frame, int length);
inline void CountFrame(FrameStage stage, char tag, const char* frame, int length) {
    if (g_FrameTallyOn.load(std::memory_order_relaxed)) CountFrameSlow(stage, tag, frame, length);
}

using FrameTally = std::array<std::array<uint64_t, kFrameKindCount>, kFrameStageCount>;
FrameTally ReadFrameTally();
