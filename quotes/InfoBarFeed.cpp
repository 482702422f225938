/*
 * Turns one server message at a time into the changed texts and colours of the info bar. Handle
 * checks the framing, cuts the body at the ETX and picks a path by the type byte: some types
 * format fresh figures from the trade engine or the market clock, while Trade, BidAsk and Level1
 * split comma-separated fields. Quotes are written into the engine's position lists first and the
 * unrealized profit is computed from those lists afterwards, so that order matters. The index
 * slots carry state between messages: Level1 supplies the previous close that a later Trade
 * measures its change against.
 */
#include "quotes/InfoBarFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "net/FieldHelpers.h"
#include "quotes/PrintFilters.h"
#include "shell/MarketHours.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "trading/TradeEngine.h"

namespace {

constexpr char kEtx = '\x03';
// A symbol's position here is also its slot number and its field's offset from kIbDjia, so the
// first three must keep the order of the InfoBarField rows. Slot 1, for example, is USCOMP and
// shows in field kIbDjia + 1, kIbNasdaq.
constexpr const char* kIndexSymbols[CInfoBarFeed::kSlotCount] = {"USINDUA$", "USCOMP", "USINX$", ""};

// The bytes before the ETX (or all of them).
int BodyEnd(const char* message, int length) {
    const void* etx = std::memchr(message, kEtx, static_cast<size_t>(length));
    return etx != nullptr ? static_cast<int>(static_cast<const char*>(etx) - message) : length;
}

std::string Printf(const char* format, double value) {
    if (!std::isfinite(value)) return {};
    // Wide enough for the largest double: about 1.8e308 has 309 digits before the point, so with
    // %.4f and a sign it takes 315 characters.
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, format, value);
    return n > 0 ? std::string(buf, std::min(static_cast<size_t>(n), sizeof buf - 1)) : std::string{};
}

// The instrument of a quote: the third character of its code; a code without one is a stock's.
char InstrumentOf(std::string_view code) { return code.size() >= 3 ? code[2] : ' '; }

using Lists = std::array<std::shared_ptr<CPositionList>, 3>;

Lists StockLists(const CTradeEngine& e) { return {e.GetStockCashLongs(), e.GetStockMarginLongs(), e.GetStockShorts()}; }
Lists OptionLists(const CTradeEngine& e) {
    return {e.GetOptionCashLongs(), e.GetOptionMarginLongs(), e.GetOptionShorts()};
}

// Writes a quote into whichever lists exist. A zero side is skipped, so a message with bid 0 and
// ask 10.5 updates the ask and leaves the stored bid alone. Null entries are allowed, which lets
// futures pass two lists and a nullptr.
void StoreBidAsk(const Lists& lists, std::string_view symbol, double bid, double ask) {
    for (const auto& l : lists) {
        if (!l) continue;
        if (bid != 0.0) l->SetBid(symbol, bid);
        if (ask != 0.0) l->SetAsk(symbol, ask);
    }
}

}  // namespace

// ---------------------------------------------------------------- update

void InfoBarUpdate::Merge(InfoBarUpdate&& later) {
    // An absent entry in the later update must not clear an earlier one: a shares text followed by
    // an update with just an index text leaves both in place.
    for (size_t i = 0; i < texts.size(); ++i)
        if (later.texts[i]) texts[i] = std::move(later.texts[i]);
    for (size_t i = 0; i < colours.size(); ++i)
        if (later.colours[i]) colours[i] = later.colours[i];
}

// Tests presence, not content: a field set to an empty string still counts as a change, as it has
// to blank the control.
bool InfoBarUpdate::Empty() const {
    for (const auto& t : texts)
        if (t) return false;
    for (const auto& c : colours)
        if (c) return false;
    return true;
}

// ---------------------------------------------------------------- feed

CInfoBarFeed::CInfoBarFeed() {
    for (int i = 0; i < kSlotCount; ++i) slots_[static_cast<size_t>(i)].symbol = kIndexSymbols[i];
}

const char* CInfoBarFeed::IndexSymbol(int slot) { return kIndexSymbols[slot < 0 || slot >= kSlotCount ? kSlotCount - 1 : slot]; }

// With last 105 and previous close 100 the change is 5 and the result is "105.00 (5.00 : 5.00%)".
// With no close yet, Trade has set the change to 105 and the text becomes "105.00 (105.00 : )".
std::string CInfoBarFeed::IndexText(const IndexSlot& s) {
    // A figure that is not a finite number (a server's extreme or tiny values) shows blank.
    const auto figure = [](double v) { return std::isfinite(v) ? Printf("%.2f", v) : std::string(); };
    const std::string last = figure(s.last);
    const std::string change = figure(s.change);
    // Without a previous close there is no percentage to show.
    const std::string percent = s.previousClose != 0.0 ? figure(s.change * 100.0 / s.previousClose) : "";
    return last + " (" + change + " : " + (percent.empty() ? "" : percent + "%") + ")";
}

std::string CInfoBarFeed::Money(double value) { return Printf("%.4f", value); }

std::string CInfoBarFeed::MarketTimeText() {
    CMarketRegion* us = g_MarketHours.GetRegion("US");
    if (us == nullptr) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", us->hour.load() % 100, us->minute.load() % 100, us->second.load() % 100);
    return buf;
}

std::string CInfoBarFeed::AccountLine(bool withCurrency) {
    std::string name, currency;
    // Without an engine or an account the name and currency stay empty, but the line is still
    // built with its spaces and the selected account.
    if (CTradeEngine* e = g_TradeEngine) {
        if (const auto account = e->GetAccount()) {
            name = account->Snapshot().name;
            currency = account->GetBaseCurrency();
        }
    }
    std::string line = name + " " + g_SelectedAccount.Get();
    if (withCurrency) line += " " + currency;
    return line;
}

double CInfoBarFeed::UnrealizedProfitLoss() {
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr) return 0.0;
    const auto of = [](const std::shared_ptr<CPositionList>& l, int kind) {
        return l ? l->GetUnrealizedProfitLoss(kind) : 0.0;
    };
    const double stocksAndFutures = of(e->GetStockCashLongs(), 0) + of(e->GetStockMarginLongs(), 1) +
                                    of(e->GetStockShorts(), 2) + of(e->GetFuturesLongs(), 3) +
                                    of(e->GetFuturesShorts(), 4);
    // Options are summed apart because their result is per share: 1.25 here becomes 125 in the
    // total, while stocks and futures are added unscaled.
    const double options = of(e->GetOptionCashLongs(), 0) + of(e->GetOptionMarginLongs(), 1) + of(e->GetOptionShorts(), 2);
    return stocksAndFutures + options * 100.0;
}

void CInfoBarFeed::AccountFigures(InfoBarUpdate& out) {
    CTradeEngine* e = g_TradeEngine;
    const std::shared_ptr<CAccountRecord> account = e != nullptr ? e->GetAccount() : nullptr;
    if (!account) return;
    // One snapshot feeds all five fields, so they come from the same copy of the record. Without
    // an account the update is left untouched and the bar keeps its texts.
    const CAccountFigures f = account->Snapshot();
    out.texts[kIbBuyingPower] = Money(f.dayTradingBuyingPower);
    out.texts[kIbProfitLoss] = Money(f.futuresProfitLoss + f.totalProfitLoss);
    out.texts[kIbShares] = std::to_string(f.stockSharesExecuted);
    out.texts[kIbFutures] = std::to_string(f.futuresContractsExecuted);
    out.texts[kIbOptions] = std::to_string(f.optionContractsExecuted);
}

void CInfoBarFeed::ShowIndex(int slot, InfoBarUpdate& out) const {
    // Slot 3 has a place in slots_ but no field or colour entry, so it must stop here before the
    // array indexing below.
    if (slot < 0 || slot >= kInfoBarIndexCount) return;
    const IndexSlot& s = slots_[static_cast<size_t>(slot)];
    out.texts[static_cast<size_t>(kIbDjia + slot)] = IndexText(s);
    out.colours[static_cast<size_t>(slot)] = IndexColour(s.change);
}

void CInfoBarFeed::Handle(const char* message, int length, InfoBarUpdate& out) {
    if (message == nullptr || length < 3 || message[0] != '\x01') return;
    const int end = BodyEnd(message, length);
    if (end < 2) return;
    switch (message[1]) {
        case '\x04': {
            // Counted from the type byte: the type, then shares, futures and options.
            CommaField f[4];
            SplitCommaFields(message + 1, end - 1, f, 4);
            out.texts[kIbShares] = f[1];
            out.texts[kIbFutures] = f[2];
            out.texts[kIbOptions] = f[3];
            break;
        }
        // The message is just a signal, as is 0x06 below: the figures are read from the engine and
        // the account, and the payload is not parsed.
        case '\x05': {
            out.texts[kIbUnrealized] = Money(UnrealizedProfitLoss());
            CTradeEngine* e = g_TradeEngine;
            if (const auto account = e != nullptr ? e->GetAccount() : nullptr)
                out.texts[kIbProfitLoss] = Money(account->GetOptionProfitLoss() + account->GetFuturesProfitLoss() +
                                                 account->GetTotalProfitLoss());
            break;
        }
        case '\x06': {
            CTradeEngine* e = g_TradeEngine;
            if (const auto account = e != nullptr ? e->GetAccount() : nullptr)
                out.texts[kIbBuyingPower] = Money(account->GetDayTradingBuyingPower());
            break;
        }
        case '\x07': out.texts[kIbAccount] = AccountLine(false); break;
        case '2':
            // The payload starts one byte later than in the other quote types, so end must exceed
            // 3 for Trade to get at least one character.
            if (end > 3) Trade(message + 3, end - 3, out);
            break;
        case '3': BidAsk(message + 2, end - 2, out); break;
        case '6': {
            // The full record (the answer to a subscription) ends with 0x04 before the ETX.
            const bool full = end > 2 && message[end - 1] == '\x04';
            // Both the two leading bytes and a closing 0x04 are left out. With the 0x04 at index
            // 12 and the ETX at 13, end is 13 and the length is 12 - 2 = 10, bytes 2 to 11.
            Level1(message + 2, (full ? end - 1 : end) - 2, full, out);
            break;
        }
        case 'M': out.texts[kIbMarketTime] = MarketTimeText(); break;
        case 'k': out.texts[kIbAccount] = AccountLine(true); break;
        default: break;
    }
}

void CInfoBarFeed::Trade(const char* text, int length, InfoBarUpdate& out) {
    CommaField f[3];
    SplitCommaFields(text, length, f, 3);
    const double price = prints::ReadPrice(f[2]);
    if (price == 0.0) return;
    for (int i = 0; i < kSlotCount; ++i) {
        IndexSlot& s = slots_[static_cast<size_t>(i)];
        if (s.symbol.empty() || s.symbol != f[0]) continue;
        s.last = price;
        // Until a Level1 record has brought a close, previousClose is 0 and the change equals the
        // price itself.
        s.change = s.last - s.previousClose;
        ShowIndex(i, out);
    }
}

void CInfoBarFeed::BidAsk(const char* text, int length, InfoBarUpdate& out) {
    CommaField f[5];
    SplitCommaFields(text, length, f, 5);
    CTradeEngine* e = g_TradeEngine;
    if (e != nullptr) {
        const std::string_view symbol = f[0];
        switch (InstrumentOf(f[1])) {
            case ' ': StoreBidAsk(StockLists(*e), symbol, prints::ReadPrice(f[2]), prints::ReadPrice(f[4])); break;
            case 'O': StoreBidAsk(OptionLists(*e), symbol, prints::ReadPrice(f[2]), prints::ReadPrice(f[4])); break;
            case 'F':
                StoreBidAsk({e->GetFuturesLongs(), e->GetFuturesShorts(), nullptr}, symbol,
                            FuturesQuotePrice(symbol, f[1], f[2]), FuturesQuotePrice(symbol, f[1], f[4]));
                break;
            default: break;
        }
    }
    // Computed after the lists took the new quote, so the text reflects it. It is set even when
    // nothing was written; without an engine the sum is 0.
    out.texts[kIbUnrealized] = Money(UnrealizedProfitLoss());
}

void CInfoBarFeed::Level1(const char* text, int length, bool full, InfoBarUpdate& out) {
    CommaField f[26];
    SplitCommaFields(text, length, f, 26);
    if (f[1][0] == '*' || f[1][0] == '$') return;
    const std::string_view symbol = f[0];

    for (int i = 0; i < kSlotCount; ++i) {
        IndexSlot& s = slots_[static_cast<size_t>(i)];
        if (s.symbol.empty() || s.symbol != symbol) continue;
        s.last = prints::ReadPrice(f[6]);
        const double close = prints::ReadPrice(f[5]);
        // A record without a close keeps the one already known, so the change and percentage still
        // have a base.
        if (close != 0.0) s.previousClose = close;
        s.change = s.last - s.previousClose;
        ShowIndex(i, out);
        break;
    }

    std::string_view currency = f[25];
    // One leading T or F is cut off before the currency is stored: "TUSD" becomes "USD".
    if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);

    if (CTradeEngine* e = g_TradeEngine) {
        const std::string_view code = f[1];
        double bid = prints::ReadPrice(f[7]);
        double ask = prints::ReadPrice(f[8]);
        switch (InstrumentOf(code)) {
            case ' ': {
                const Lists lists = StockLists(*e);
                StoreBidAsk(lists, symbol, bid, ask);
                if (full)
                    for (const auto& l : lists)
                        if (l) l->SetCurrency(symbol, currency);
                break;
            }
            case 'O': {
                const Lists lists = OptionLists(*e);
                StoreBidAsk(lists, symbol, bid, ask);
                if (full) {
                    const double tickValue = prints::ReadPrice(f[19]);
                    for (const auto& l : lists) {
                        if (!l) continue;
                        if (tickValue != 0.0) l->SetTickValue(symbol, tickValue);
                        l->SetCurrency(symbol, currency);
                    }
                }
                break;
            }
            case 'F': {
                const auto longs = e->GetFuturesLongs();
                const auto shorts = e->GetFuturesShorts();
                bid = FuturesQuotePrice(symbol, code, f[7], full);
                ask = FuturesQuotePrice(symbol, code, f[8], full);
                if (full) {
                    const bool fractional = FuturesFractionCode(symbol) != 0;
                    const double tickSize = FuturesTickSize(code, prints::ReadPrice(f[17]));
                    const double tickValue = prints::ReadPrice(f[19]);
                    for (const auto& l : {longs, shorts}) {
                        if (!l) continue;
                        l->SetPriceFormat(symbol, fractional ? 1 : 0, code.size() >= 2 ? code[1] : ' ');
                        if (tickValue != 0.0) l->SetTickValue(symbol, tickValue);
                        if (tickSize != 0.0) l->SetTickSize(symbol, tickSize, 1);
                        if (bid != 0.0) l->SetBid(symbol, bid);
                        if (ask != 0.0) l->SetAsk(symbol, ask);
                        l->SetCurrency(symbol, currency);
                    }
                } else {
                    // A short record carries prices alone into the lists; format, ticks and
                    // currency stay as they were.
                    StoreBidAsk({longs, shorts, nullptr}, symbol, bid, ask);
                }
                break;
            }
            default: break;
        }
    }
    out.texts[kIbUnrealized] = Money(UnrealizedProfitLoss());
}
