#pragma once
// Cuts SOH..ETX frames out of the byte stream of one server connection, after undoing the
// connection's wire scrambling. Bytes arrive in pieces of any size; a frame may span several
// pieces and one piece may hold several frames. Socket-free: the socket classes feed it what
// they read.
//
// Rules of the stream: an SOH starts a new frame (a partial one before it is discarded); an
// ETX ends one, which is kept only when it started with SOH, is at least SOH, type, ETX, and,
// on the gateway, option and chart connections, is not of type 'L'. A frame that reaches the
// connection's limit (506 bytes on the main server, 508 on the others, SOH and ETX included)
// without its ETX is lost, and so are bytes between an ETX and the next SOH.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "net/InboundRing.h"
#include "net/ServerFrame.h"
#include "net/WireScrambler.h"

class CFrameCutter {
public:
    static constexpr int kMainFrameLimit = 506;
    static constexpr int kOtherFrameLimit = 508;

    // The cutter of one connection with its receive transform taken from `scrambler`.
    CFrameCutter(ServerConnection connection, const CWireScrambler& scrambler);

    ServerConnection Connection() const { return connection_; }
    char Tag() const { return tag_; }
    int FrameLimit() const { return limit_; }

    // Descrambles and cuts `n` bytes; `sink(const char* frame, int length, char tag)` gets each
    // whole frame, which is valid only during the call. Never allocates.
    template <class Sink>
    void Feed(const void* data, size_t n, Sink&& sink);

    // Feeds `n` bytes and puts every frame into `ring` under `lock`. The frames are cut into a
    // batch first; the lock is held only while the batch is copied into the ring (once per
    // piece, or per CFrameBatch-full of a very large one).
    void FeedToRing(const void* data, size_t n, CInboundRing& ring, pf::CriticalSection& lock);
    // The same into g_InboundRing under g_InboundRingLock.
    void FeedToInboundRing(const void* data, size_t n) { FeedToRing(data, n, g_InboundRing, g_InboundRingLock); }

    // Forgets a partial frame (a new connection starts clean).
    void Reset() { pos_ = 0; buf_[0] = 0; }

    uint64_t FramesCut() const { return framesCut_.load(std::memory_order_relaxed); }
    uint64_t OverlongFrames() const { return overlong_.load(std::memory_order_relaxed); }
    uint64_t ShortFrames() const { return short_.load(std::memory_order_relaxed); }
    uint64_t SessionRepliesDropped() const { return droppedL_.load(std::memory_order_relaxed); }

private:
    ServerConnection connection_;
    char tag_;
    int limit_;
    bool dropTypeL_;
    CWireScrambler::Table table_;
    int pos_ = 0;
    char buf_[512] = {};
    CFrameBatch batch_;
    std::atomic<uint64_t> framesCut_{0};
    std::atomic<uint64_t> overlong_{0};
    std::atomic<uint64_t> short_{0};
    std::atomic<uint64_t> droppedL_{0};
};

template <class Sink>
void CFrameCutter::Feed(const void* data, size_t n, Sink&& sink) {
    const auto* in = static_cast<const uint8_t*>(data);
    // Locals, not members: every byte stored into the frame buffer could alias a member and
    // make the compiler load it again.
    const uint8_t* const t = table_.data();
    char* const buf = buf_;
    const int limit = limit_;
    const bool dropTypeL = dropTypeL_;
    const char tag = tag_;
    // Counted locally and published once: the counters are read from other threads.
    uint64_t cut = 0, overlong = 0, shortFrames = 0, droppedL = 0;
    int pos = pos_;
    for (size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(t[in[i]]);
        if (c == kFrameSoh) {
            pos = 0;
        } else if (c == kFrameEtx) {
            buf[pos] = c;
            if (buf[0] == kFrameSoh) {
                const int length = pos + 1;
                if (length < 3) {
                    ++shortFrames;
                } else if (dropTypeL && buf[1] == 'L') {
                    ++droppedL;
                } else {
                    ++cut;
                    sink(static_cast<const char*>(buf), length, tag);
                }
            }
            buf[0] = 0;
            pos = 0;
            continue;
        }
        buf[pos] = c;
        if (++pos == limit) {
            if (buf[0] == kFrameSoh) ++overlong;
            buf[0] = 0;
            pos = 0;
        }
    }
    pos_ = pos;
    if (cut) framesCut_.fetch_add(cut, std::memory_order_relaxed);
    if (overlong) overlong_.fetch_add(overlong, std::memory_order_relaxed);
    if (shortFrames) short_.fetch_add(shortFrames, std::memory_order_relaxed);
    if (droppedL) droppedL_.fetch_add(droppedL, std::memory_order_relaxed);
}
