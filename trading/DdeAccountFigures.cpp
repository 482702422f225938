/*
 * Works out how many shares or contracts of one symbol the account holds net and how many of them
 * are locked, for outside programs that ask the quote service. SharesOf fetches the list pointers
 * anew at each call, CountDdeShares turns them into four 64-bit counts for one kind of instrument,
 * and the count structure nets these into the two 32-bit results. Only the source function is kept
 * between calls. The lists are read one after another, so a fill arriving in between can show in
 * one count and not yet in the next.
 */
#include "trading/DdeAccountFigures.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "trading/TradeEngine.h"

namespace {

constexpr int kStock = 0;
constexpr int kOption = 1;
constexpr int kFutures = 3;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A position list's quantity; a corrupt negative count holds nothing.
int64_t Held(const std::shared_ptr<const CPositionList>& list, std::string_view symbol) {
    return list ? std::max(0, list->GetQuantity(symbol)) : 0;
}

// The cast on the first term makes the addition run in 64 bits.
int64_t CoveredCallsHeld(const std::shared_ptr<const CPositionList>& shorts, std::string_view underlying) {
    if (!shorts) return 0;
    return static_cast<int64_t>(shorts->SumCoveredCallsCash(underlying)) + shorts->SumCoveredCallsMargin(underlying);
}

// Each sum starts from 0 so that one list's total cannot overflow into the next.
int64_t PendingCashAndMarginSells(const COrderList& orders, std::string_view symbol, int instrument) {
    return static_cast<int64_t>(orders.SumPendingCashSells(symbol, instrument, 0)) +
           orders.SumPendingMarginSells(symbol, instrument, 0);
}

}  // namespace

// With 500 long, 200 locked, 100 short and 40 covered this gives (500 - 200) - (100 - 40) = 240; a
// net short account gives a negative number.
int32_t CDdeShareCounts::Shares() const { return Clamp32((longQty - locked) - (shortQty - covered)); }
// Goes below zero when pending buys cover more of the short side than sells lock of the long side.
int32_t CDdeShareCounts::LockedShares() const { return Clamp32(locked - covered); }

CDdeAccountLists DdeAccountListsOf(const CTradeEngine* engine) {
    CDdeAccountLists l;
    if (!engine) return l;
    l.workingOrders = engine->GetWorkingOrders();
    l.stockCashLongs = engine->GetStockCashLongs();
    l.stockMarginLongs = engine->GetStockMarginLongs();
    l.stockShorts = engine->GetStockShorts();
    l.optionCashLongs = engine->GetOptionCashLongs();
    l.optionMarginLongs = engine->GetOptionMarginLongs();
    l.optionShorts = engine->GetOptionShorts();
    l.futuresLongs = engine->GetFuturesLongs();
    l.futuresShorts = engine->GetFuturesShorts();
    return l;
}

CDdeShareCounts CountDdeShares(const CDdeAccountLists& lists, std::string_view symbol, char kind) {
    CDdeShareCounts c;
    if (symbol.empty()) return c;
    const COrderList* orders = lists.workingOrders.get();
    switch (kind) {
        case 'S':
        case 'I':
            c.longQty = Held(lists.stockCashLongs, symbol) + Held(lists.stockMarginLongs, symbol);
            c.shortQty = Held(lists.stockShorts, symbol);
            // Calls written against the shares, sold or still working, tie them up as well.
            c.locked = CoveredCallsHeld(lists.optionShorts, symbol);
            if (orders) {
                c.locked += PendingCashAndMarginSells(*orders, symbol, kStock);
                c.locked += static_cast<int64_t>(orders->SumPendingCoveredCallsCash(symbol, 0)) +
                            orders->SumPendingCoveredCallsMargin(symbol, 0);
                // Every pending buy counts as covering here; the cap at the end cuts it to the
                // shares really short.
                c.covered = orders->SumPendingBuys(symbol, kStock, 0);
            }
            break;
        case 'F':
            c.longQty = Held(lists.futuresLongs, symbol);
            c.shortQty = Held(lists.futuresShorts, symbol);
            if (orders) {
                c.locked = PendingCashAndMarginSells(*orders, symbol, kFutures);
                c.covered = orders->SumPendingBuys(symbol, kFutures, 0);
            }
            break;
        case 'O':
            c.longQty = Held(lists.optionCashLongs, symbol) + Held(lists.optionMarginLongs, symbol);
            c.shortQty = Held(lists.optionShorts, symbol);
            if (orders) {
                // Closing sells only: an opening or covered-call sell frees no held contract.
                c.locked = orders->SumPendingSells(symbol, kOption, 0);
                c.covered = orders->SumPendingBuys(symbol, kOption, 0);
            }
            break;
        default:
            return c;
    }
    // Orders can promise more than is held: 300 long with 500 on sale locks 300, so the long side
    // never nets below 0. The upper bounds cannot be negative because Held returns 0 or more,
    // which std::clamp needs for a valid range.
    c.locked = std::clamp<int64_t>(c.locked, 0, c.longQty);
    c.covered = std::clamp<int64_t>(c.covered, 0, c.shortQty);
    return c;
}

CDdeAccountFigures::CDdeAccountFigures() : source_([] { return DdeAccountListsOf(g_TradeEngine); }) {}

CDdeAccountFigures::CDdeAccountFigures(ListSource source) : source_(std::move(source)) {}

void CDdeAccountFigures::SharesOf(const std::string& symbol, char kind, int32_t* shares, int32_t* locked) {
    // Calling an empty std::function would throw, so a missing source stands for empty lists and
    // both results become 0.
    const CDdeShareCounts c = CountDdeShares(source_ ? source_() : CDdeAccountLists{}, symbol, kind);
    if (shares) *shares = c.Shares();
    if (locked) *locked = c.LockedShares();
}

CDdeAccountFigures& TheDdeAccountFigures() {
    // Built at the first call and kept until the program ends, so the pointer handed to the server
    // stays valid between install and uninstall.
    static CDdeAccountFigures figures;
    return figures;
}

void InstallDdeAccountFigures() { g_DdeServer.SetAccountFigures(&TheDdeAccountFigures()); }

void UninstallDdeAccountFigures() { g_DdeServer.SetAccountFigures(nullptr); }
