#pragma once
// CTimeAndSaleFeed: how the time and sales window turns the server's messages of its symbol
// into rows of its print list: trades ('2'), the best bid and ask ('3'), the Level I record
// ('6'), the day's prints history ('I') and, in Level 2, the market makers' quotes ('P').
//
// The window's settings (which rows, the minimum size, the MMID filter), its symbol, the
// day's volume last reported and whether the history is awaited are kept here under one lock,
// which a message holds while it is applied: a symbol change therefore never lands in the
// middle of a message, and a message of another symbol (left in flight by a change) is not
// applied. What the window must do itself (a title, a refused symbol, a box) comes back as
// the Outcome of Apply, so the caller acts on it without this lock.
//
// Threading: Accepts runs on the dispatcher thread and reads atomics only. Apply runs on the
// window's worker; the setters on the user-interface thread. The print list has its own lock,
// taken inside this one.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "quotes/PrintFilters.h"

class CPrintListCtrl;

// What the rows show; the copies the worker reads of the window's settings.
struct CTimeAndSaleFilter {
    enum Mmid { kMmidAll, kMmidEcnOnly, kMmidExceptEcn, kMmidOne, kMmidCount };
    int level1 = 1;
    int level2 = 0;
    int showTrades = 1;
    int showBids = 0;
    int showAsks = 0;
    int64_t minSize = 0;
    std::array<int, kMmidCount> mmid{1, 0, 0, 0};
    std::string mmidText;

    // Whether a market maker's quote passes the MMID choice (the first choice set wins; none
    // set shows nothing, and the one-MMID choice with an empty text shows nothing).
    bool ShowsMmid(std::string_view mmid) const;
};

class CTimeAndSaleFeed {
public:
    struct Outcome {
        enum class Kind {
            None,
            Title,          // a complete Level I record: name and currency for the title
            Refused,        // a Level I record refused the symbol: its subscription goes
            UnknownSymbol,  // the history refused the symbol: box "'%s' %s"
            NotPermitted,   // the history refused the symbol: box "%s '%s'"
        };
        Kind kind = Kind::None;
        std::string symbol;
        std::string name;      // UTF-8
        std::string currency;
    };

    explicit CTimeAndSaleFeed(CPrintListCtrl& list);

    // Dispatcher thread: whether the message goes into the window's ring.
    bool Accepts(const char* message, int length) const;
    // Worker: one message, SOH to ETX.
    Outcome Apply(const char* message, int length);

    void SetFilter(const CTimeAndSaleFilter& filter);
    CTimeAndSaleFilter GetFilter() const;
    // A new symbol: its history is awaited, its day's volume is not known yet, and the list is
    // emptied. An empty key leaves the window without a symbol.
    void BeginSymbol(std::string_view key);
    std::string GetSymbol() const;
    bool IsHistoryPending() const { return m_historyPending.load(); }
    // The day's volume last reported for the symbol; nullopt until a report.
    std::optional<int64_t> GetLastVolume() const;

    // The document title for a complete Level I record: `current` cut before the character
    // that precedes its first '-', then " -- ", the name, "(Currency:", the currency, ")".
    static std::string BuildTitle(std::string_view current, std::string_view name, std::string_view currency);
    // A trade time (hour, minute and second, each carried as its value plus 45) as
    // "hh:mm:ss"; empty when the field is not such a time.
    static std::string FormatTradeTime(std::string_view field);

private:
    void ApplyTrade(char subKind, const char* body, int length);
    void ApplyBidAsk(const char* body, int length);
    Outcome ApplyLevel1(const char* body, int length, bool complete);
    Outcome ApplyHistory(const char* body, int length);
    void ApplyMarketMaker(const char* body, int length);
    bool IsOwnSymbol(const char* field) const;

    CPrintListCtrl& m_list;
    mutable std::mutex m_lock;
    CTimeAndSaleFilter m_filter;
    std::string m_symbol;
    prints::CumulativeVolume m_volume;
    std::atomic<bool> m_historyPending{false};
    std::atomic<bool> m_level2{false};
};
