/*
 * Sorts server frames into kinds by connection tag and type byte, and counts them for each stage
 * of the way in. CountFrame tests the switch and calls CountFrameSlow, which asks KindOfFrame for
 * the kind and bumps one cell of a shared table. The counters only grow, so a stretch of time is
 * measured as the difference between two ReadFrameTally snapshots.
 */
#include "shell/controls/FrameTally.h"

#include "shell/controls/MessageRing.h"

std::atomic<bool> g_FrameTallyOn{false};

namespace {

std::array<std::array<std::atomic<uint64_t>, kFrameKindCount>, kFrameStageCount> g_counts{};

FrameKind MarketKind(unsigned char type, bool option) {
    if (IsQuoteType(type)) return FrameKind::Quote;
    switch (type) {
    case '2': return FrameKind::Trade;
    case ']': case 'M': case '&': case 'T': case 'h': return FrameKind::OtherMarket;
    case 'Y': return option ? FrameKind::OtherMarket : FrameKind::Book;
    default: return FrameKind::Book;
    }
}

}  // namespace

FrameKind KindOfFrame(char tag, const char* frame, int length) {
    if (tag == '0') return FrameKind::Session;
    if (tag == '3') return FrameKind::Chart;
    // The type is the second byte, so anything shorter is filed by its tag alone.
    if (frame == nullptr || length < 2) return tag == 0 ? FrameKind::OtherProtected : FrameKind::OtherMarket;
    // Plain char may be signed, and then 0xC6 would never match its case below.
    const auto type = static_cast<unsigned char>(frame[1]);
    if (tag == '2') return MarketKind(type, true);
    // In a window's ring the ring's own rule tells what it may drop.
    if (tag == 0 && ClassifyMessage(frame, length) == MessageClass::MarketData) return MarketKind(type, false);
    switch (type) {
    case 'L': case 'k': case 'j': case '!': case 'i': return FrameKind::Session;
    case 'o': case 'm': case 'c': case 'b': case 'f': case 'g': case 't': case '{': case 0xC6: return FrameKind::Order;
    case 'e': case 'd': return FrameKind::Execution;
    case 'a': case 0x11: return FrameKind::Account;
    case 'r': case 'w': case 'x': return FrameKind::OtherProtected;
    default: return tag == 0 ? FrameKind::OtherProtected : MarketKind(type, false);
    }
}

const char* FrameKindName(FrameKind kind) {
    // The names are indexed by the enum value and must keep its order.
    static constexpr const char* kNames[kFrameKindCount] = {"quote",   "trade", "book",      "chart",   "other-market",
                                                            "session", "order", "execution", "account", "other-protected"};
    return kNames[static_cast<int>(kind)];
}

// Rests on the enum's order: a new market kind has to be declared before Session, a protected one
// after it.
bool IsProtectedKind(FrameKind kind) { return kind >= FrameKind::Session; }

void CountFrameSlow(FrameStage stage, char tag, const char* frame, int length) {
    g_counts[static_cast<size_t>(stage)][static_cast<size_t>(KindOfFrame(tag, frame, length))].fetch_add(
        1, std::memory_order_relaxed);
}

FrameTally ReadFrameTally() {
    FrameTally out{};
    for (int s = 0; s < kFrameStageCount; ++s)
        for (int k = 0; k < kFrameKindCount; ++k)
            out[static_cast<size_t>(s)][static_cast<size_t>(k)] = g_counts[static_cast<size_t>(s)][static_cast<size_t>(k)].load(std::memory_order_relaxed);
    return out;
}
