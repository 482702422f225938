#pragma once
// The open positions of one instrument class and side (the trade engine keeps nine lists),
// each position with the tranches it was built from, first in first out.
//
// Threading: every operation takes the list's own lock for its whole walk, from any thread
// (dispatcher: fills, snapshot; user-interface and window workers: quotes, order boxes).
// Nothing inside a list is handed out: readers get copies (GetPosition, Snapshot, GetTranches)
// and the tranche closing of a fill runs under the lock (CloseTranches by symbol). Exchange
// rates are read inside the lock (their lock is a leaf). Subscriptions are made after the
// list lock is released, from a copy of the symbols.
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads/CriticalSection.h"

class CFormViewUpdateWnd;
class CAccountRecord;

// One fill that built (part of) a position.
struct CPositionTranche {
    double price = 0.0;       // fill price (bullet tranches 0)
    int quantity = 0;         // still open; closing lowers it, a used-up tranche stays at 0
    char kind = ' ';          // 'S' stock, 'O' option or futures, 'B' bullet shares
    char spare = ' ';
    char openClose[3] = {};   // "OP", "CL", "CV"
    char tradeType = ' ';     // 'C', 'M', 'S'
    int bulletFlag = 0;       // 1: short shares that came from a bullet (locked)

    void SetOpenClose(std::string_view code);  // cut to two characters
    std::string_view OpenClose() const;
};

// The tranches of one position, newest first. Not locked itself: it lives inside a
// CPositionList and is only reached under that list's lock.
class CPositionTrancheList {
public:
    virtual ~CPositionTrancheList() = default;

    void AddNewest(const CPositionTranche& tranche);
    int Count() const { return static_cast<int>(tranches_.size()); }
    // Newest first.
    const std::deque<CPositionTranche>& Tranches() const { return tranches_; }

    // Closes q at price p against the tranches, oldest first: each tranche with quantity n > 0
    // gives min(q, n) x (p - its price) to result and min(q, n) x its price to cost (and its
    // shares to bulletShares when its bullet flag is 1). Result and cost are then converted
    // with the rate of `currency`. Returns q less everything the tranches held: 0 or more when
    // every tranche was used up, negative when the last one touched keeps the rest.
    int CloseTranches(std::string_view currency, int q, double p, double& result, double& cost,
                      int& bulletShares);
    int CloseTranches(std::string_view currency, int q, double p, double& result, double& cost);

private:
    std::deque<CPositionTranche> tranches_;  // front: newest
};

// A copy of one position.
struct CPosition {
    std::string symbol;
    std::string secondKey;    // options: the underlying
    double last = 0.0;
    double tickValue = 0.0;   // futures tick value; options: the strike
    double tickSize = 0.0;
    double bid = 0.0;
    double ask = 0.0;
    int quantity = 0;
    double averagePrice = 0.0;
    int fractional = 0;
    char fractionCode = ' ';
    char quoteStatus = ' ';
    std::string currency = "USD";
    int lockedQuantity = 0;
};

// Quantity and average over a position's tranches; no average without quantity.
struct CTrancheTotals {
    int quantity = 0;
    std::optional<double> average;
};

class CPositionList {
public:
    static constexpr size_t kMaxSymbol = 63;
    static constexpr size_t kMaxCurrency = 7;

    CPositionList() = default;
    virtual ~CPositionList() = default;
    CPositionList(const CPositionList&) = delete;
    CPositionList& operator=(const CPositionList&) = delete;

    // Adds the tranche as the newest of the symbol's position; a new symbol becomes a new
    // position at the head of the list. False (nothing added) for an empty symbol or one
    // longer than kMaxSymbol characters.
    bool AddTranche(const CPositionTranche& tranche, std::string_view symbol);
    bool AddTranche(const CPositionTranche& tranche, std::string_view symbol, std::string_view secondKey);
    bool RemovePosition(std::string_view symbol);

    int Count() const;
    bool Contains(std::string_view symbol) const;

    // -1 when the symbol is absent.
    double GetLastPrice(std::string_view symbol) const;
    double GetTickValue(std::string_view symbol) const;
    double GetTickSize(std::string_view symbol) const;
    // 0 when absent.
    int GetQuantity(std::string_view symbol) const;
    double GetAveragePrice(std::string_view symbol) const;
    int GetLockedQuantity(std::string_view symbol) const;
    // The fractional flag (0 or 1) and the fraction code; -1 when absent.
    int GetPriceFormat(std::string_view symbol, char& fractionCode) const;

    // Store only a nonzero value; false for 0 or an absent symbol.
    bool SetLastPrice(std::string_view symbol, double value);
    bool SetBid(std::string_view symbol, double value);
    bool SetAsk(std::string_view symbol, double value);
    bool SetTickValue(std::string_view symbol, double value);
    // A nonzero value to the first position with that second key. False only for 0 or an
    // empty list (true also when nothing matched).
    bool SetTickSizeBySecondKey(std::string_view secondKey, double value);
    // mode 1: by symbol, otherwise by second key; results as SetTickSizeBySecondKey.
    bool SetTickSize(std::string_view key, double value, int mode);

    // True when the symbol was found.
    bool SetQuantity(std::string_view symbol, int value);
    bool SetAveragePrice(std::string_view symbol, double value);
    bool SetSecondKey(std::string_view symbol, std::string_view secondKey);
    bool SetPriceFormat(std::string_view symbol, int fractional, char fractionCode);
    bool SetQuoteStatus(std::string_view symbol, char status);
    bool SetLockedQuantity(std::string_view symbol, int value);
    void SetCurrency(std::string_view symbol, std::string_view currency);  // cut to 7 characters

    // Copies; nullopt when the symbol is absent.
    std::optional<CPosition> GetPosition(std::string_view symbol) const;
    std::optional<std::vector<CPositionTranche>> GetTranches(std::string_view symbol) const;  // newest first
    // Every position, head (newest) first.
    std::vector<CPosition> Snapshot() const;
    std::vector<std::string> Symbols() const;

    // Over the symbol's tranches; nullopt when the symbol is absent.
    std::optional<CTrancheTotals> GetTrancheTotals(std::string_view symbol) const;

    // The tranche closing of a fill on the symbol's tranches (see CPositionTrancheList);
    // nullopt when the symbol is absent (nothing changes).
    std::optional<int> CloseTranches(std::string_view symbol, std::string_view currency, int q, double p,
                                     double& result, double& cost, int& bulletShares);
    std::optional<int> CloseTranches(std::string_view symbol, std::string_view currency, int q, double p,
                                     double& result, double& cost);

    // Values in the base currency, each position's term times the rate of its currency.
    double GetMarketValue() const;         // quantity x last
    double GetCostValue() const;           // quantity x average
    double GetTwelvePercentValue() const;  // quantity x last x 0.12
    // kind 0, 1 longs: bid - average; 2 shorts: average - ask; 3, 4 futures longs and shorts:
    // the same difference x tick value / tick size (positions without a tick size give no
    // value and are left out); times quantity and rate. Other kinds 0.
    double GetUnrealizedProfitLoss(int kind) const;

    // Shares (tranche quantity x 100) of covered calls on the underlying: call positions
    // (second-to-last symbol character below 'M') whose second key is the underlying, tranches
    // with open/close code "CV" and trade type 'C' (cash) or 'M'/'S' (margin).
    int SumCoveredCallsCash(std::string_view underlying) const;
    int SumCoveredCallsMargin(std::string_view underlying) const;

    // Registers the window for every position's symbol and requests the data, also for
    // symbols it holds already. Kinds: 0 stock Level I; 1 option Level I and its underlying's
    // Level I; 2 option Level I; 3 futures Level I; 4 stock Level I and II. Others: nothing.
    void SubscribeWindow(CFormViewUpdateWnd* window, int kind) const;
    // Removes the same registrations; sends nothing itself (the registry cancels what nobody
    // else holds).
    void UnsubscribeWindow(CFormViewUpdateWnd* window, int kind) const;

    // Puts every position's symbol into the symbol table of every open position monitor, with
    // `kind` (0 stock, 1 option, 2 futures), without subscribing: `addToTable` is the monitor's
    // own table entry. The symbols are copied under the list's lock and handed over after it,
    // under the monitors' registry lock.
    using MonitorTableAdd = std::function<void(CFormViewUpdateWnd* monitor, std::string_view symbol, int kind)>;
    void AddToPositionMonitors(int kind, const MonitorTableAdd& addToTable) const;

    pf::CriticalSection& Lock() const { return lock_; }

private:
    struct Node {
        CPosition data;
        CPositionTrancheList tranches;
    };
    Node* Find(std::string_view symbol);
    const Node* Find(std::string_view symbol) const;
    template <class F>
    double SumValues(F&& term) const;
    int SumCoveredCalls(std::string_view underlying, bool margin) const;

    mutable pf::CriticalSection lock_;
    std::list<Node> nodes_;  // front: newest position
};

// The six lists the account values are made of.
struct CAccountPositionLists {
    const CPositionList* stockCashLongs = nullptr;
    const CPositionList* stockMarginLongs = nullptr;
    const CPositionList* stockShorts = nullptr;
    const CPositionList* optionCashLongs = nullptr;
    const CPositionList* optionMarginLongs = nullptr;
    const CPositionList* optionShorts = nullptr;
};

// The account's risk and value figures from the position lists (a missing list counts as
// empty), stored into the record in one step.
void RecomputeAccountValues(CAccountRecord& account, const CAccountPositionLists& lists);
