#pragma once
// Field helpers shared by the futures windows' feeds (the order box and the DOM window):
// comma fields cut as SplitCommaFields cuts them, numbers read as
// strtod / atol read them but held finite and inside 32 bits.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "platform/ui/MessageLoop.h"

namespace futures_feed {

inline constexpr size_t kFieldChars = 63;

// A decimal number as strtod reads it; no number, or one that is not finite, is 0.
inline double Decimal(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// An integer as atol reads it, held inside the 32-bit range.
inline int32_t Int32(const std::string& text) {
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int32_t ClampInt32(long long v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline std::string Format7(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", v);
    return buf;
}

// One server message of a futures window, taken apart by the window's worker. Fields are cut
// to kFieldChars as SplitCommaFields cuts them.
struct FeedMessage {
    char kind = 0;                  // byte 1
    char code = 0;                  // byte 2 for kinds '2', '4', 'm' and 'o'
    bool full = false;              // Level I: 0x04 before the final ETX (the product record)
    bool positionListEnd = false;   // 't': field 1 "PD" and byte 6 '@'
    std::vector<std::string> fields;

    const std::string& Field(size_t i) const {
        static const std::string empty;
        return i < fields.size() ? fields[i] : empty;
    }
};

enum class FrameParse {
    Apply,   // a kind both windows read, taken apart and worth applying
    Skip,    // a kind both windows read, but nothing to apply (too short, another class)
    Other,   // a kind the window takes apart itself; `end` is where its body ends
};

// The kinds both futures windows read alike: Level I '6' (26 fields; refusals '*' and '$' of the
// symbol are applied, otherwise futures records only), trade '2' and field update '4' (byte 2
// the code; a field update of value 0 is nothing), best bid and ask '3', margins 'Y' and the
// end of the log-in position list 't'. `out.kind` is set for every frame that starts with SOH.
inline FrameParse ParseMarketFrame(const char* message, int length, FeedMessage& out, int& end) {
    out = FeedMessage{};
    if (message == nullptr || length < 2 || message[0] != kFrameSoh) return FrameParse::Skip;
    out.kind = message[1];
    end = length;
    if (message[end - 1] == kFrameEtx) --end;
    auto futures = [&out] { return CharAt(out.Field(1), 2) == 'F' ? FrameParse::Apply : FrameParse::Skip; };
    switch (out.kind) {
        case '6': {
            if (end > 2 && message[end - 1] == '\x04') {
                out.full = true;
                --end;
            }
            out.fields = SplitFieldStrings(message, 2, end, 26);
            const char c = CharAt(out.Field(1), 0);
            return c == '*' || c == '$' ? FrameParse::Apply : futures();
        }
        case '2':
            if (end < 3) return FrameParse::Skip;
            out.code = message[2];
            out.fields = SplitFieldStrings(message, 3, end, 6);
            return futures();
        case '3':
            out.fields = SplitFieldStrings(message, 2, end, 6);
            return futures();
        case '4':
            if (end < 3) return FrameParse::Skip;
            out.code = message[2];
            out.fields = SplitFieldStrings(message, 3, end, 3);
            return Decimal(out.Field(2)) != 0.0 ? futures() : FrameParse::Skip;
        case 'Y':
            out.fields = SplitFieldStrings(message, 2, end, 4);
            return FrameParse::Apply;
        case 't': {
            out.fields = SplitFieldStrings(message, 2, end, 2);
            out.positionListEnd = out.Field(1).substr(0, 10) == "PD" && length > 6 && message[6] == '@';
            return out.positionListEnd ? FrameParse::Apply : FrameParse::Skip;
        }
        default:
            return FrameParse::Other;
    }
}

// What a futures window's worker hands to its user-interface thread: the parsed messages in
// arrival order, and the filters the worker applies under the same lock.
struct FeedHandover {
    std::mutex lock;
    std::deque<FeedMessage> messages;
    std::string symbol;           // the key the worker filters by
    bool historyPending = false;  // the order box: from its own prints request to its '@'
    pf::HWND window{};
    std::atomic<bool> postOutstanding{false};
    std::atomic<uint64_t> handedOver{0};
    std::atomic<uint64_t> dropped{0};   // market data let go while the list was full

    // With `lock` held: `m` joins the waiting messages; past `limit` the oldest one `droppable`
    // accepts goes. Returns the window to post to.
    template <class Droppable>
    pf::HWND QueueLocked(FeedMessage&& m, size_t limit, Droppable droppable) {
        messages.push_back(std::move(m));
        if (messages.size() > limit) {
            const auto drop = std::find_if(messages.begin(), messages.end(), droppable);
            if (drop != messages.end()) {
                messages.erase(drop);
                dropped.fetch_add(1);
            }
        }
        return window;
    }
    // After QueueLocked, without the lock: one post stands for all that wait.
    void Posted(pf::HWND target, pf::UINT message) {
        handedOver.fetch_add(1);
        if (!postOutstanding.exchange(true)) pf::PostMessage(target, message, 0, 0);
    }
};

}  // namespace futures_feed
