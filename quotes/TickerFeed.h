#pragma once
// CTickerFeed: what the ticker's worker does with one server message. Trades ('2'), bids and
// asks ('3'), Level I records ('6') and, while level 2 is on, participant quotes ('P') update
// the list's quote table and put the rows that pass the window's filters on top of the list.
// A Level I record that refuses its symbol ('*' unknown, '$' not permitted) is handed to the
// refusal callback; the window deals with it on the user-interface thread.
//
// Fields are counted from 0 (the symbol key), after the type byte and, for '2', the sub-kind
// byte; each is read up to kFieldMax bytes. A futures contract's prices (the descriptor's class
// 'F', or a symbol listed as futures) are read through the one notation table and shown in
// decimals; while its notation is not known they are not shown.
//
// Threading: Apply runs on the worker. The filter is replaced by the user-interface thread
// (SetFilter) under the feed's lock; Apply works on a copy taken per message.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "quotes/PrintFilters.h"

class CTickerListCtrl;

class CTickerFeed {
public:
    static constexpr size_t kFieldMax = 63;
    using RefusedFn = std::function<void(const std::string& key, char marker)>;

    CTickerFeed(CTickerListCtrl& list, RefusedFn refused);

    void SetFilter(const prints::PrintFilter& filter);
    prints::PrintFilter GetFilter() const;
    // Whether the window keeps a message of this type in its ring ('P' only with level 2 on).
    bool Wants(char type) const;

    // One whole message, SOH to ETX.
    void Apply(const char* message, int length);

private:
    void ApplyTrade(std::string_view body, char subKind, const prints::PrintFilter& f);
    void ApplyBidAsk(std::string_view body, const prints::PrintFilter& f);
    void ApplyLevel1(std::string_view body, bool complete);
    void ApplyParticipant(std::string_view body, const prints::PrintFilter& f);
    // A price text of `symbol` as the rows read it: a futures contract's in decimals (empty
    // while its notation is not known), any other as sent.
    std::string PriceText(std::string_view symbol, std::string_view descriptor, std::string_view text,
                          bool record = false) const;

    CTickerListCtrl& list_;
    RefusedFn refused_;
    mutable std::mutex lock_;
    prints::PrintFilter filter_;
    std::atomic<bool> level2_{false};
};
