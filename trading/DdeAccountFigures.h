#pragma once
// The "Shares" and "LockedShares" items of the quote service for outside programs: what the
// account holds of a symbol, less what working orders already promise to sell (locked), and
// the short side less what pending buys already cover.
//
// Threading: SharesOf runs on the user-interface thread (the advise round). Every list is read
// with its own operations, each under that list's lock; the lists are held by shared_ptr, so a
// reset of the engine's lists meanwhile leaves the copies being read alive.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "net/DdeQuoteServer.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"

class CTradeEngine;

// The lists the figures come from; a missing one counts as empty.
struct CDdeAccountLists {
    std::shared_ptr<const COrderList> workingOrders;
    std::shared_ptr<const CPositionList> stockCashLongs;
    std::shared_ptr<const CPositionList> stockMarginLongs;
    std::shared_ptr<const CPositionList> stockShorts;
    std::shared_ptr<const CPositionList> optionCashLongs;
    std::shared_ptr<const CPositionList> optionMarginLongs;
    std::shared_ptr<const CPositionList> optionShorts;
    std::shared_ptr<const CPositionList> futuresLongs;
    std::shared_ptr<const CPositionList> futuresShorts;
};

// The engine's current lists; all empty for a null engine.
CDdeAccountLists DdeAccountListsOf(const CTradeEngine* engine);

// One symbol's four counts, locked already capped by long and covered by short.
struct CDdeShareCounts {
    int64_t longQty = 0;
    int64_t locked = 0;
    int64_t shortQty = 0;
    int64_t covered = 0;

    // (long - locked) - (short - covered) and locked - covered, held to the 32-bit range.
    int32_t Shares() const;
    int32_t LockedShares() const;
};

// Kind 'S' (or 'I') stock or index, 'F' futures, 'O' option; any other kind counts nothing.
CDdeShareCounts CountDdeShares(const CDdeAccountLists& lists, std::string_view symbol, char kind);

class CDdeAccountFigures : public IDdeAccountFigures {
public:
    using ListSource = std::function<CDdeAccountLists()>;

    // Reads the lists of g_TradeEngine at each call (none while there is no engine).
    CDdeAccountFigures();
    explicit CDdeAccountFigures(ListSource source);

    // Null out-pointers are skipped.
    void SharesOf(const std::string& symbol, char kind, int32_t* shares, int32_t* locked) override;

private:
    ListSource source_;
};

// The application's instance, reading g_TradeEngine, handed to g_DdeServer (start-up) and
// taken back (shutdown).
CDdeAccountFigures& TheDdeAccountFigures();
void InstallDdeAccountFigures();
void UninstallDdeAccountFigures();
