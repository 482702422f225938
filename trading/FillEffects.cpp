// What a fill does to the positions: opens or adds, closes tranches first in first out and
// realises profit, counts the traded volume and the stock symbols held, and keeps the quotes
// of the position windows subscribed.
#include "trading/FillEffects.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "net/DispatchRoutes.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/BasketStore.h"
#include "trading/QuoteSubscriptions.h"
#include "trading/ServerQuantity.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"
#include "trading/WindowMessages.h"

using namespace trade_events;

// ---- outside-alert window and subscriptions ---------------------------------------------------

std::string WriteOutsideAlertPosition(bool add, std::string_view symbol, int market, char side) {
    std::string s;
    s.push_back(kFrameSoh);
    s.push_back(add ? '\x04' : '\x05');
    // A comma would shift the fields and a frame character or NUL could end the message early, so
    // each of them becomes a blank. Adding "ABC" in market 0 on side 'L' gives the start byte,
    // 0x04, "ABC,0,L" and the end byte.
    for (char c : symbol) s.push_back((c == ',' || c == kFrameSoh || c == kFrameEtx || c == '\0') ? ' ' : c);
    s += ',' + std::to_string(market) + ',';
    s.push_back(side);
    s.push_back(kFrameEtx);
    return s;
}

int SendOutsideAlertPosition(bool add, std::string_view symbol, int market, char side) {
    const std::string m = WriteOutsideAlertPosition(add, symbol, market, side);
    return SendToFirstWindowOfKind(WindowKind::TradeIdeasAlerts, m.data(), static_cast<short>(m.size()));
}

void SubscribePositionSymbol(std::string_view symbol, int kind, std::string_view underlying,
                             const CPositionMonitorHook& monitorAdd) {
    // An option also needs its underlying's quote, but only the account managers ask for it. The
    // position windows are not in this list; they go through the hook below, and an empty hook
    // leaves them out.
    for (WindowKind k : {WindowKind::TradeManager, WindowKind::AccountManager, WindowKind::InfoBarView}) {
        GetWindowRegistry(k).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            SubscribeQuoteForWindow(w, symbol, kind);
            if (kind == 1 && k == WindowKind::AccountManager && !underlying.empty())
                SubscribeQuoteForWindow(w, underlying, 0);
        });
    }
    if (monitorAdd)
        GetWindowRegistry(WindowKind::Position).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            monitorAdd(w, symbol, kind);
        });
}

void UnsubscribePositionSymbol(std::string_view symbol, int kind, std::string_view underlying,
                               const CPositionMonitorHook& monitorRemove) {
    // Mirrors the subscribing walk window kind by window kind, so it must be given the same kind
    // and underlying as the earlier call, or subscriptions stay behind.
    for (WindowKind k : {WindowKind::TradeManager, WindowKind::AccountManager, WindowKind::InfoBarView}) {
        GetWindowRegistry(k).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            UnsubscribeQuoteForWindow(w, symbol, kind);
            if (kind == 1 && k == WindowKind::AccountManager && !underlying.empty())
                UnsubscribeQuoteForWindow(w, underlying, 0);
        });
    }
    if (monitorRemove)
        GetWindowRegistry(WindowKind::Position).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            monitorRemove(w, symbol, kind);
        });
}

// ---- the engine's records ---------------------------------------------------------------------

void CTradeEngine::RecordClosedTrade(double profit, double cost, char side) {
    // The figures are changed and recomputed before the windows are signalled, so a window that
    // reads the account on the signal finds the new values.
    GetAccount()->RecordClosedTrade(profit, cost, side);
    RecomputeAccountValues();
    ToKind(WindowKind::AccountManager, WriteAccountChange(4));
    ToKind(WindowKind::InfoBarView, WriteCommaSignal(0x05));
}

void CTradeEngine::RecordFuturesTrade(double profit, char side, int counted) {
    // Unlike stock, the profit arrives here at every closing fill; counted is 1 for the first of
    // an order's closing fills and 0 for the later ones, so the trade is counted once.
    GetAccount()->RecordFuturesTrade(profit, side, counted);
    ToKind(WindowKind::AccountManager, WriteAccountChange(5));
    ToKind(WindowKind::InfoBarView, WriteCommaSignal(0x05));
}

void CTradeEngine::RecordOptionTrade(double profit, char side, int counted) {
    GetAccount()->RecordOptionTrade(profit, side, counted);
    ToKind(WindowKind::AccountManager, WriteAccountChange(6));
    ToKind(WindowKind::InfoBarView, WriteCommaSignal(0x05));
}

// ---- the fill effects -------------------------------------------------------------------------

namespace {

enum class Instrument { Stock, Option, Futures };

// What closing a quantity against one list gave.
struct Reduction {
    // False when the list had no position in the symbol; the other figures then stay zero and rest
    // is the full quantity.
    bool hadNode = false;
    int rest = 0;          // q less what the tranches held: >= 0 all used, < 0 the position stays
    double result = 0.0;
    double cost = 0.0;
    int bulletShares = 0;
    bool removed = false;
};

// Applies one fill to the positions and lives only for that call: it holds references to the
// engine, the fill, the order version and the hooks. Run picks the handler by instrument, the
// handler closes opposite positions through Reduce and opens what is left through OpenOrAdd.
// Results that must last until the order's next fill are written into the order version, not kept
// here.
class FillRun {
public:
    FillRun(CTradeEngine& engine, const CFillInput& fill, COrderTicket& v, const CTradeEngineHooks& hooks)
        : e_(engine), fill_(fill), v_(v), hooks_(hooks), symbol_(v.GetSymbol()) {}

    void Run();

private:
    using ListPtr = std::shared_ptr<CPositionList>;

    // These are the quote subscription kinds, in which futures are 3; the outside-alert message
    // numbers its markets differently and sends futures as 2.
    int SubscriptionKind(Instrument i) const { return i == Instrument::Stock ? 0 : i == Instrument::Option ? 1 : 3; }
    // The lists whose node makes a symbol "held" for the kind.
    std::vector<ListPtr> HeldLists(Instrument i, const ListPtr& opened) const;
    static bool AnyHolds(const std::vector<ListPtr>& lists, std::string_view symbol);

    void OpenOrAdd(const ListPtr& list, Instrument i, int quantity, char side, char tradeType, int bulletFlag);
    Reduction Reduce(const ListPtr& list, Instrument i, int q, char side, bool withBullets = false);
    void AfterRemoval(const ListPtr& list, Instrument i, char side);
    void CarryOrRecordStock(double p, double c, char side);
    void CountOrRecord(Instrument i, double p, char side);
    void Mismatch(int rest, uint32_t textId = IDS_POSITION_MISMATCH);

    void StockBuy();
    void StockSell();
    void Option();
    void Futures();

    CTradeEngine& e_;
    const CFillInput& fill_;
    COrderTicket& v_;
    const CTradeEngineHooks& hooks_;
    std::string symbol_;
};

std::vector<FillRun::ListPtr> FillRun::HeldLists(Instrument i, const ListPtr& opened) const {
    switch (i) {
    case Instrument::Stock: return {e_.GetStockCashLongs(), e_.GetStockMarginLongs(), e_.GetStockShorts()};
    case Instrument::Option: return {e_.GetOptionCashLongs(), e_.GetOptionMarginLongs(), e_.GetOptionShorts()};
    // One list is enough for futures: a fill closes the opposite side first and opens only what is
    // left over, so by then the opposite list no longer holds the symbol.
    case Instrument::Futures: return {opened};
    }
    return {};
}

bool FillRun::AnyHolds(const std::vector<ListPtr>& lists, std::string_view symbol) {
    return std::any_of(lists.begin(), lists.end(), [&](const ListPtr& l) { return l && l->Contains(symbol); });
}

// Adds a tranche to one list and brings the position's quantity, average price and quote
// subscriptions in line with it. The quantity must be above 0, which the callers check.
void FillRun::OpenOrAdd(const ListPtr& list, Instrument i, int quantity, char side, char tradeType, int bulletFlag) {
    const double price = fill_.price;
    CPositionTranche t;
    t.quantity = quantity;
    t.price = price;
    t.kind = v_.GetOrderKind();
    if (i == Instrument::Option) {
        t.SetOpenClose(v_.GetOpenCloseCode());
        t.tradeType = tradeType;
    }
    t.bulletFlag = bulletFlag;
    if (i != Instrument::Option) SendOutsideAlertPosition(true, symbol_, i == Instrument::Stock ? 0 : 2, side);
    // Has to be asked before the tranche is added, because afterwards the symbol would always
    // count as held. Stock looks at all three lists, so a symbol already held on margin is not new
    // when cash shares join it.
    const bool isNew = !AnyHolds(HeldLists(i, list), symbol_);
    if (i == Instrument::Stock && isNew) {
        auto account = e_.GetAccount();
        // The count starts from the server's figure: one more must not wrap it.
        account->Update([](CAccountFigures& f) { f.positionsHeld = SaturatedSum(f.positionsHeld, 1); });
    }
    {
        // One lock spans the tranche and all the figures that go with it, so no reader that takes
        // it sees the new tranche beside the old quantity or average.
        pf::CsGuard g(list->Lock());
        const bool added = i == Instrument::Option ? list->AddTranche(t, symbol_, v_.GetUnderlying())
                                                   : list->AddTranche(t, symbol_);
        if (!added) return;
        list->SetLastPrice(symbol_, price);
        if (i == Instrument::Option) {
            list->SetSecondKey(symbol_, v_.GetUnderlying());
            // For an option the tick value slot carries the strike.
            list->SetTickValue(symbol_, v_.GetStrike());
        } else if (i == Instrument::Futures) {
            list->SetTickValue(symbol_, v_.GetTickValue());
            list->SetTickSize(symbol_, v_.GetTickSize(), 1);
        }
        // Read before the new total is written, since the weighted average needs the quantity as
        // it was ahead of this fill.
        const int oldQuantity = list->GetQuantity(symbol_);
        const double oldAverage = list->GetAveragePrice(symbol_);
        // Fills in range still add up over a day: the total saturates rather than wraps.
        const int newQuantity = SaturatedSum(oldQuantity, quantity);
        list->SetQuantity(symbol_, newQuantity);
        // The average is weighted by quantity: 100 held at 10.00 plus 50 at 13.00 gives (650 +
        // 1000) / 150 = 11.00. The sums run in double, so large quantities cannot overflow an int.
        if (newQuantity != 0)   // no average without quantity
            list->SetAveragePrice(symbol_, (price * quantity + static_cast<double>(oldQuantity) * oldAverage) /
                                               (static_cast<double>(oldQuantity) + quantity));
        list->SetCurrency(symbol_, v_.GetCurrency());
    }
    // Done after the list lock is released, so that no window code runs while it is held.
    if (isNew) SubscribePositionSymbol(symbol_, SubscriptionKind(i), v_.GetUnderlying(), hooks_.positionMonitorAdd);
}

// Closes up to q against one list, oldest tranches first, and reports the outcome in rest. With
// 300 held, q = 100 gives -200 and the position stays; q = 300 gives 0 and it is removed; q = 500
// gives 200, the position is removed and the caller takes the 200 elsewhere.
Reduction FillRun::Reduce(const ListPtr& list, Instrument i, int q, char side, bool withBullets) {
    Reduction r;
    r.rest = q;
    {
        pf::CsGuard g(list->Lock());
        if (!list->Contains(symbol_)) return r;
        r.hadNode = true;
        // Taken in 64 bits so that the subtraction cannot overflow.
        const long long left = static_cast<long long>(list->GetQuantity(symbol_)) - q;
        if (left > 0 || (i == Instrument::Stock && left == 0)) list->SetQuantity(symbol_, static_cast<int>(left));
        const auto rest = list->CloseTranches(symbol_, v_.GetCurrency(), q, fill_.price, r.result, r.cost, r.bulletShares);
        // Without an answer from the tranches nothing counts as used: the whole quantity is handed
        // back as left over, and the position is dropped below.
        r.rest = rest.value_or(q);
        if (!withBullets) r.bulletShares = 0;
        if (r.rest < 0) {
            // The oldest tranches are gone at their own prices, so the average has to be taken
            // again from those that remain.
            const auto totals = list->GetTrancheTotals(symbol_);
            if (totals && totals->average) list->SetAveragePrice(symbol_, *totals->average);
            return r;
        }
        list->RemovePosition(symbol_);
        r.removed = true;
    }
    // Runs outside the lock because it sends to windows and looks into the other lists.
    AfterRemoval(list, i, side);
    return r;
}

// Clears up after a position left one list. The side is that of the position, 'L' or 'S', not that
// of the order, and must match the side sent when it was opened.
void FillRun::AfterRemoval(const ListPtr& list, Instrument i, char side) {
    if (i != Instrument::Option) SendOutsideAlertPosition(false, symbol_, i == Instrument::Stock ? 0 : 2, side);
    std::vector<ListPtr> others;
    if (i == Instrument::Futures) {
        // HeldLists would return only the list just emptied, so the opposite futures list is
        // picked here.
        others = {list == e_.GetFuturesLongs() ? e_.GetFuturesShorts() : e_.GetFuturesLongs()};
    } else {
        for (auto& l : HeldLists(i, list))
            if (l != list) others.push_back(l);
    }
    // The symbol is still held elsewhere, for example on margin after the cash shares were sold,
    // so the held count and the quotes must stay.
    if (AnyHolds(others, symbol_)) return;
    if (i == Instrument::Stock)
        e_.GetAccount()->Update([](CAccountFigures& f) {
            // The count starts from the server's figure and may already be 0; it must not go
            // negative.
            if (f.positionsHeld > 0) --f.positionsHeld;
        });
    UnsubscribePositionSymbol(symbol_, SubscriptionKind(i), v_.GetUnderlying(), hooks_.positionMonitorRemove);
}

// The callers pass running totals: what earlier fills left on the order plus this fill's share.
// While the order has a rest unfilled the totals are parked on it, and the last fill records them
// as one trade. Two fills earning 50 and 100 thus give one closed trade of 150.
void FillRun::CarryOrRecordStock(double p, double c, char side) {
    // Nothing closed, nothing to record: a zero cost would only count an empty trade.
    if (c == 0.0) return;
    if (fill_.unfilled != 0) {
        if (side == 'S')
            v_.SetSellCloseFlag(1);
        else
            v_.SetBuyCloseFlag(1);
        v_.SetRealizedPnl(p);
        v_.SetClosedCost(c);
        return;
    }
    e_.RecordClosedTrade(p, c, side);
    // Cleared once recorded, otherwise a later fill on the same order version would add the same
    // profit again.
    v_.SetRealizedPnl(0);
    v_.SetClosedCost(0);
    v_.SetSellCloseFlag(0);
    v_.SetBuyCloseFlag(0);
}

void FillRun::CountOrRecord(Instrument i, double p, char side) {
    // Only the first fill of the order that closes tranches counts a closed trade.
    const int counted = v_.GetSellCloseFlag() == 0 ? 1 : 0;
    // Written only after the old value was read. Buys and sells of options and futures both use
    // the sell flag; the fill that completes the order sets it back to 0.
    v_.SetSellCloseFlag(fill_.unfilled != 0 ? 1 : 0);
    if (i == Instrument::Option)
        e_.RecordOptionTrade(p, side, counted);
    else
        e_.RecordFuturesTrade(p, side, counted);
}

void FillRun::Mismatch(int rest, uint32_t textId) {
    // More shares sold than the account holds long and no short allowed: nothing is opened,
    // but the shares are not silently lost, and the user is told.
    Log("Position Mismatch:%s,Side:%c,TradeType:%c,Unmatched:%d,Price:%.4f", symbol_.c_str(), v_.GetSide(),
        v_.GetTradeType(), rest, fill_.price);
    e_.CountUnmatchedFill();
    const char* side = v_.GetSide() == 'S' ? "売り " : v_.GetSide() == 'B' ? "買い " : "";
    char text[256];
    // The loaded text is the format string, so every text passed here must take the symbol, the
    // side word and the count in this order. A result longer than the buffer is cut.
    std::snprintf(text, sizeof text, pf::LoadString(textId).c_str(), TradeLogText(symbol_).c_str(),
                  side, rest);
    PostUserNotice(text);
}

// A buy covers the short position first and opens a long only with what is left: 300 bought
// against 100 short closes the short and opens 200 long.
void FillRun::StockBuy() {
    auto shorts = e_.GetStockShorts();
    int rest = fill_.volume;
    int locked = 0;
    {
        pf::CsGuard g(shorts->Lock());
        if (shorts->Contains(symbol_)) {
            shorts->SetQuantity(symbol_,
                                std::max(0, SaturatedSum(shorts->GetQuantity(symbol_), -static_cast<long long>(fill_.volume))));
            // Remembered before the tranches are closed; the bullet shares found in them are taken
            // off this figure further down.
            locked = shorts->GetLockedQuantity(symbol_);
        }
    }
    if (shorts->Contains(symbol_)) {
        Reduction r;
        r.rest = fill_.volume;
        bool removed = false;
        {
            pf::CsGuard g(shorts->Lock());
            r.hadNode = true;
            const auto left = shorts->CloseTranches(symbol_, v_.GetCurrency(), fill_.volume, fill_.price, r.result,
                                                    r.cost, r.bulletShares);
            r.rest = left.value_or(fill_.volume);
            // With 200 locked and 150 bullet shares in the closed tranches, 50 stay locked; the
            // floor keeps the figure from going negative.
            shorts->SetLockedQuantity(symbol_, std::max(0, SaturatedSum(locked, -static_cast<long long>(r.bulletShares))));
            if (r.rest < 0) {
                const auto totals = shorts->GetTrancheTotals(symbol_);
                if (totals && totals->average) shorts->SetAveragePrice(symbol_, *totals->average);
            } else {
                shorts->RemovePosition(symbol_);
                removed = true;
            }
        }
        // Covered bullet shares are no longer in use, so the used count goes down by them before
        // the bullet windows are told.
        e_.GetBulletShares().AddUsed(symbol_, -r.bulletShares);
        ToBullets(WriteBulletAvailability(symbol_));
        // The result is reckoned as for a long position, so a short's profit is its negative: -200
        // becomes a gain of 200. The cost is added unchanged.
        CarryOrRecordStock(v_.GetRealizedPnl() - r.result, v_.GetClosedCost() + r.cost, 'B');
        if (!removed) return;   // the short remains and took the whole buy
        AfterRemoval(shorts, Instrument::Stock, 'S');
        rest = r.rest;
    }
    if (rest <= 0) return;
    if (v_.GetTradeType() == 'C')
        OpenOrAdd(e_.GetStockCashLongs(), Instrument::Stock, rest, 'L', 'C', 0);
    else if (v_.GetTradeType() == 'M')
        OpenOrAdd(e_.GetStockMarginLongs(), Instrument::Stock, rest, 'L', 'M', 0);
    else
        Mismatch(rest);   // no list takes the shares: opened nowhere, but never silently lost
}

void FillRun::StockSell() {
    const char tradeType = v_.GetTradeType();
    // This type opens a short directly, without touching any longs. Shares sold with the bullet
    // mark are locked as well, and a later covering buy releases them.
    if (tradeType == 'S') {
        OpenOrAdd(e_.GetStockShorts(), Instrument::Stock, fill_.volume, 'S', 'S', v_.GetBullet());
        if (v_.GetBullet() == 1) {
            auto shorts = e_.GetStockShorts();
            pf::CsGuard g(shorts->Lock());
            shorts->SetLockedQuantity(symbol_, SaturatedSum(shorts->GetLockedQuantity(symbol_), fill_.volume));
        }
        return;
    }
    if (tradeType != 'C' && tradeType != 'M') return;
    // A margin sell takes the margin longs first; a cash sell the cash longs. Either goes on
    // to the other long list with what is left, so shares held long are never left behind.
    auto first = tradeType == 'M' ? e_.GetStockMarginLongs() : e_.GetStockCashLongs();
    auto second = tradeType == 'M' ? e_.GetStockCashLongs() : e_.GetStockMarginLongs();
    const Reduction a = Reduce(first, Instrument::Stock, fill_.volume, 'L');
    Reduction b;
    // Carried over so that the test further down also holds when the second list is never asked.
    b.rest = a.rest;
    // Selling 500 with 300 in the first list and 100 in the second leaves 200 after the first and
    // 100 after both.
    if (a.rest > 0) b = Reduce(second, Instrument::Stock, a.rest, 'L');
    // Both lists' results go in as one sum, so a sell that spans them still makes a single closed
    // trade.
    CarryOrRecordStock(v_.GetRealizedPnl() + a.result + b.result, v_.GetClosedCost() + a.cost + b.cost, 'S');
    if (b.rest <= 0) return;
    auto account = e_.GetAccount();
    // Only these sessions may turn the surplus of a sell into a short position; for the others it
    // is reported as a mismatch.
    if (account->GetSessionFlag() == 1 || account->GetSessionClass() == '4')
        OpenOrAdd(e_.GetStockShorts(), Instrument::Stock, b.rest, 'S', 'S', 0);
    else
        Mismatch(b.rest);
}

void FillRun::Option() {
    const std::string_view code = v_.GetOpenCloseCode();
    const char tradeType = v_.GetTradeType();
    if (v_.GetSide() == 'B') {
        if (code == "OP") {
            if (tradeType == 'C')
                OpenOrAdd(e_.GetOptionCashLongs(), Instrument::Option, fill_.volume, 'L', 'C', 0);
            else if (tradeType == 'M')
                OpenOrAdd(e_.GetOptionMarginLongs(), Instrument::Option, fill_.volume, 'L', 'M', 0);
            else
                Mismatch(fill_.volume, IDS_POSITION_MISMATCH_CONTRACTS);   // no list takes it: never silently lost
        } else if (code == "CL") {
            const Reduction r = Reduce(e_.GetOptionShorts(), Instrument::Option, fill_.volume, 'S');
            // The sign is turned because the result is reckoned as for a long: -1.5 on a covered
            // short is recorded as 150.
            if (r.hadNode) CountOrRecord(Instrument::Option, r.result * -100.0, 'B');
        }
        return;
    }
    // Both codes open a short. The tranche keeps the code and the trade type, so covered calls can
    // still be told from plain opening sells.
    if (code == "OP" || code == "CV") {
        OpenOrAdd(e_.GetOptionShorts(), Instrument::Option, fill_.volume, 'S', tradeType, 0);
    } else if (code == "CL" && tradeType == 'C') {
        const Reduction r = Reduce(e_.GetOptionCashLongs(), Instrument::Option, fill_.volume, 'L');
        if (r.hadNode) CountOrRecord(Instrument::Option, r.result * 100.0, 'S');
    } else if (code == "CL" && tradeType == 'M') {
        const Reduction a = Reduce(e_.GetOptionMarginLongs(), Instrument::Option, fill_.volume, 'L');
        // Stays at zero when the margin longs took the whole sell, so the sum below is right in
        // either case.
        Reduction b;
        if (a.rest > 0) b = Reduce(e_.GetOptionCashLongs(), Instrument::Option, a.rest, 'L');
        CountOrRecord(Instrument::Option, (a.result + b.result) * 100.0, 'S');
    }
}

// No open or close code is read for futures: a fill first closes the opposite side and the rest
// opens a position. Buying 5 against 2 short covers the 2 and opens 3 long.
void FillRun::Futures() {
    const bool buy = v_.GetSide() == 'B';
    auto closing = buy ? e_.GetFuturesShorts() : e_.GetFuturesLongs();
    auto opening = buy ? e_.GetFuturesLongs() : e_.GetFuturesShorts();
    const Reduction r = Reduce(closing, Instrument::Futures, fill_.volume, buy ? 'S' : 'L');
    if (r.hadNode) {
        const double sign = buy ? -1.0 : 1.0;
        const double size = v_.GetTickSize();
        // The price result is turned into ticks and then into money: 1.5 at a tick size of 0.25 is
        // 6 ticks, and at 12.5 each that is 75. Without a tick size the division is left out and
        // the price result stands as it is.
        const double p = size != 0.0 ? r.result * v_.GetTickValue() * sign / size : r.result * sign;
        CountOrRecord(Instrument::Futures, p, buy ? 'B' : 'S');
    }
    if (r.rest > 0) OpenOrAdd(opening, Instrument::Futures, r.rest, buy ? 'L' : 'S', v_.GetTradeType(), 0);
}

void FillRun::Run() {
    const char kind = fill_.kind;
    // The day's counts come before the status test below, so they take the volume of a fill
    // whatever its status.
    if (kind == 'S' || kind == 'O' || kind == 'F') {
        CExecutedCounts counts;
        const int volume = fill_.volume;
        // The day's counts only grow: they saturate rather than wrap.
        e_.GetAccount()->Update([&](CAccountFigures& f) {
            f.executedVolume = SaturatedSum(f.executedVolume, volume);
            if (kind == 'S') f.stockSharesExecuted = SaturatedSum(f.stockSharesExecuted, volume);
            if (kind == 'O') f.optionContractsExecuted = SaturatedSum(f.optionContractsExecuted, volume);
            if (kind == 'F') f.futuresContractsExecuted = SaturatedSum(f.futuresContractsExecuted, volume);
            // Copied inside the update so that the three numbers sent belong to the same moment;
            // the message itself goes out after the update has ended.
            counts = {f.stockSharesExecuted, f.futuresContractsExecuted, f.optionContractsExecuted};
        });
        ToKind(WindowKind::InfoBarView, WriteExecutedCounts(counts));
    }
    // Bullet fills take a path of their own: only buys count, they carry no price into the
    // tranche, and they feed the pool of available bullet shares instead of the stock lists.
    if (kind == 'B') {
        if (v_.GetSide() != 'B' || fill_.volume <= 0) return;
        CPositionTranche t;
        t.quantity = fill_.volume;
        t.kind = 'B';
        auto bullets = e_.GetBulletPositions();
        {
            pf::CsGuard g(bullets->Lock());
            // When the tranche is not taken, the share total and the subscriptions must stay as
            // they were too.
            if (!bullets->AddTranche(t, symbol_)) return;
            bullets->SetQuantity(symbol_, SaturatedSum(bullets->GetQuantity(symbol_), fill_.volume));
        }
        e_.GetBulletShares().AddTotal(symbol_, fill_.volume);
        GetWindowRegistry(WindowKind::Bullet).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            SubscribeQuoteForWindow(w, symbol_, 0);
        });
        return;
    }
    // Positions change only for status '0' and a volume above 0; the steps after this rely on a
    // positive volume.
    if (fill_.status != '0' || fill_.volume <= 0) return;
    switch (kind) {
    case 'S':
        if (v_.GetSide() == 'B')
            StockBuy();
        else if (v_.GetSide() == 'S')
            StockSell();
        break;
    case 'O': Option(); break;
    case 'F': Futures(); break;
    default: break;
    }
}

}  // namespace

void CTradeEngine::ApplyFillEffects(const CFillInput& fill, COrderTicket& v) {
    // The order version is changed in place. The caller has to pass it on to the order's next
    // fill, or the parked profit, cost and close flags are lost.
    FillRun(*this, fill, v, m_Hooks).Run();
}
