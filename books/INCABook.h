#pragma once
// CIncaBook: the INCA book messages applied to a bid and an ask CRediBookListCtrl: adds ('B',
// 'S'), replaces ('R') and removals ('X') of the INCA ECN only, clears ('@') and the rows of
// the INCA snapshot ('O'). Book messages carry flags: a first character 'T' marks a routed
// order, the second is the size code, and in a replace a third is the placement code of an
// opening order. Snapshot rows carry theirs as routed mark, opening mark and size code.
//
// The snapshot's state (awaited, first row, broadcast) belongs to the window; the book asks
// and tells it through the Host callbacks, so the window keeps one set of flags.
//
// Threading: Accepts runs on the dispatcher thread, Apply on the window's worker; both only
// call the host, which must be safe from those threads. The lists guard their rows themselves.
#include <functional>
#include <string>
#include <string_view>

class CRediBookListCtrl;

class CIncaBook {
public:
    struct Host {
        // A snapshot is awaited ('O' rows are taken only then).
        std::function<bool()> snapshotAwaited;
        // `symbol` is the one subscribed now; messages of another are stale and dropped.
        // Unset: every symbol is.
        std::function<bool(std::string_view symbol)> isCurrent;
        // A snapshot row of `symbol` follows (the first one freezes the drawing).
        std::function<void(const std::string& symbol)> snapshotRow;
        // The snapshot's end marker.
        std::function<void(const std::string& symbol)> snapshotEnd;
        // '*' (unknown symbol) or '$' (not permitted).
        std::function<void(const std::string& symbol, bool notPermitted)> refused;
    };

    static constexpr std::string_view kEcn = "INCA";

    CIncaBook(CRediBookListCtrl& bids, CRediBookListCtrl& asks, Host host = {});

    // Whether the window's ring takes the message: 'B', 'S', 'R', 'X' of the INCA ECN, '@'
    // always, 'O' while a snapshot is awaited.
    bool Accepts(const char* message, int length) const;
    // One message from SOH to ETX (or to `length`).
    void Apply(const char* message, int length);

    // The texts of the two refusals.
    static std::string UnknownSymbolText(const std::string& symbol);
    static std::string NotPermittedText(const std::string& symbol);

private:
    void ApplyOrder(char kind, const char* body, int length);
    void ApplySnapshot(const char* body, int length, char side);
    bool Awaited() const { return host_.snapshotAwaited && host_.snapshotAwaited(); }
    bool Current(std::string_view symbol) const { return !host_.isCurrent || host_.isCurrent(symbol); }

    CRediBookListCtrl& bids_;
    CRediBookListCtrl& asks_;
    Host host_;
};
