/*
 * Takes one server message apart, writes its prices into the trade engine's position lists and
 * answers with the mask of pages to refresh. Handle checks the frame and chooses by the second
 * byte between trades, level 1 records and account messages. The first two pick the lists by the
 * quote's instrument and then have the account values recomputed; account messages only map their
 * sub-kind to pages. Nothing is kept here between calls: the prices live in the engine behind
 * g_TradeEngine, which may be null.
 */
#include "trademgr/AccountManagerFeed.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "net/FieldHelpers.h"
#include "quotes/PrintFilters.h"
#include "shell/controls/FractionPrice.h"
#include "trading/TradeEngine.h"

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';

using Lists = std::array<std::shared_ptr<CPositionList>, 3>;

Lists StockLists(const CTradeEngine& e) { return {e.GetStockCashLongs(), e.GetStockMarginLongs(), e.GetStockShorts()}; }
Lists OptionLists(const CTradeEngine& e) {
    return {e.GetOptionCashLongs(), e.GetOptionMarginLongs(), e.GetOptionShorts()};
}
// Futures have two lists, so the third place is null; the loops over Lists test each pointer.
Lists FuturesLists(const CTradeEngine& e) { return {e.GetFuturesLongs(), e.GetFuturesShorts(), nullptr}; }

// The bytes before the ETX (or all of them).
int BodyEnd(const char* message, int length) {
    const void* etx = std::memchr(message, kEtx, static_cast<size_t>(length));
    return etx != nullptr ? static_cast<int>(static_cast<const char*>(etx) - message) : length;
}

// The instrument of a quote: the third character of its code; a shorter code is a stock's.
char InstrumentOf(std::string_view code) { return code.size() >= 3 ? code[2] : ' '; }

void SetEach(const Lists& lists, std::string_view symbol, bool (CPositionList::*set)(std::string_view, double),
             double value) {
    // Zero counts as absent: a bid that reads as 0 leaves the stored bid as it was.
    if (value == 0.0) return;
    for (const auto& l : lists)
        if (l) ((*l).*set)(symbol, value);
}

void SetCurrencyEach(const Lists& lists, std::string_view symbol, std::string_view currency) {
    for (const auto& l : lists)
        if (l) l->SetCurrency(symbol, currency);
}

void Recompute() {
    if (CTradeEngine* e = g_TradeEngine) e->RecomputeAccountValues();
}

uint32_t Trade(const char* text, int length) {
    CommaField f[3];
    SplitCommaFields(text, length, f, 3);
    CTradeEngine* e = g_TradeEngine;
    const std::string symbol = f[0];
    const char instrument = InstrumentOf(f[1]);
    const double price = instrument == 'F' ? FuturesQuotePrice(symbol, f[1], f[2]) : prints::ReadPrice(f[2]);
    // Unlike Level1, a trade without a price ends here, with no recomputing and no page to
    // refresh.
    if (price == 0.0) return 0;
    if (e != nullptr) {
        switch (instrument) {
            case ' ':
                SetEach(StockLists(*e), symbol, &CPositionList::SetLastPrice, price);
                // A stock's price also feeds the option positions that have it as their
                // underlying.
                CAccountManagerFeed::SetUnderlyingPrice(symbol, price);
                break;
            case 'O': SetEach(OptionLists(*e), symbol, &CPositionList::SetLastPrice, price); break;
            case 'F': SetEach(FuturesLists(*e), symbol, &CPositionList::SetLastPrice, price); break;
            default: break;
        }
    }
    Recompute();
    return kAmrPriceUpdate;
}

uint32_t Level1(const char* text, int length, bool full) {
    CommaField f[26];
    SplitCommaFields(text, length, f, 26);
    // Codes that begin with '*' or '$' change no position and refresh nothing.
    if (f[1][0] == '*' || f[1][0] == '$') return 0;
    if (CTradeEngine* e = g_TradeEngine) {
        const std::string symbol = f[0];
        const std::string_view code = f[1];
        std::string_view currency = f[25];
        // Drops one leading marker character, so "TUSD" becomes "USD".
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);
        switch (InstrumentOf(code)) {
            case ' ': {
                const double last = prints::ReadPrice(f[6]);
                // Leaves only the switch: bid, ask and currency are skipped too, but the
                // recomputing below still runs.
                if (last == 0.0) break;
                const Lists lists = StockLists(*e);
                SetEach(lists, symbol, &CPositionList::SetLastPrice, last);
                SetEach(lists, symbol, &CPositionList::SetBid, prints::ReadPrice(f[7]));
                SetEach(lists, symbol, &CPositionList::SetAsk, prints::ReadPrice(f[8]));
                CAccountManagerFeed::SetUnderlyingPrice(symbol, last);
                // The currency is written from a full record only; a shorter update leaves it
                // alone.
                if (full) SetCurrencyEach(lists, symbol, currency);
                break;
            }
            case 'O': {
                const double last = prints::ReadPrice(f[6]);
                if (last == 0.0) break;
                const Lists lists = OptionLists(*e);
                SetEach(lists, symbol, &CPositionList::SetLastPrice, last);
                SetEach(lists, symbol, &CPositionList::SetBid, prints::ReadPrice(f[7]));
                SetEach(lists, symbol, &CPositionList::SetAsk, prints::ReadPrice(f[8]));
                if (full) {
                    SetEach(lists, symbol, &CPositionList::SetTickValue, prints::ReadPrice(f[19]));
                    SetCurrencyEach(lists, symbol, currency);
                }
                break;
            }
            case 'F': {
                // FuturesQuotePrice also gets the symbol and the code, and is told whether the
                // record is full. Bid and ask are not written for futures.
                const double last = FuturesQuotePrice(symbol, code, f[6], full);
                if (last == 0.0) break;
                const Lists lists = FuturesLists(*e);
                SetEach(lists, symbol, &CPositionList::SetLastPrice, last);
                if (full) SetCurrencyEach(lists, symbol, currency);
                break;
            }
            default: break;
        }
    }
    // A record without a last price still shows the figures again.
    Recompute();
    return kAmrPriceUpdate;
}

uint32_t Account(const char* message, int length, int end, std::string* history) {
    // The sub-kind is message[3], so at least four bytes must stand before the ETX.
    if (end < 4) return 0;
    const uint32_t pages = CAccountManagerFeed::AccountPages(message[3]);
    // A history reply is copied at its full length, ETX included, because the page parses the
    // message itself.
    if ((pages & kAmrHistoryBits) != 0 && history != nullptr) history->assign(message, static_cast<size_t>(length));
    return pages;
}

}  // namespace

// Letter case matters: 'E' refreshes the buying power, 'e' is an account history reply. Sub-kind
// 0x04 gives 1 + 16 + 8 + 32 + 4 = 61. History replies must keep one bit each, since HistorySlot
// stores a reply under a single slot.
uint32_t CAccountManagerFeed::AccountPages(char subKind) {
    switch (subKind) {
        case '\x04': return kAmrBuyingPower | kAmrFunds | kAmrStatistics | kAmrLongShort | kAmrTradeDetails;
        case '\x05': case 'F': return kAmrFutures;
        case 'A': case 'B': return kAmrAccountInfo;
        case 'D': return kAmrBuyingPower | kAmrFunds;
        case 'E': return kAmrBuyingPower;
        case 'I': return kAmrStatistics;
        case 'P': return kAmrLongShort;
        case 'S': return kAmrTradeDetails;
        case 'X': return kAmrFunds;
        case 'e': return kAmrAccountHistory;
        case 's': return kAmrHistoricalTrades;
        case 'i': return kAmrHistoricalStatistics;
        case 'p': return kAmrHistoricalLongShort;
        default: return 0;
    }
}

void CAccountManagerFeed::SetUnderlyingPrice(const std::string& underlying, double price) {
    CTradeEngine* e = g_TradeEngine;
    // An empty name would match every position whose secondKey is empty, and a zero price would
    // overwrite a known one.
    if (e == nullptr || price == 0.0 || underlying.empty()) return;
    // Every option on the underlying, not only the first one found.
    for (const auto& l : OptionLists(*e)) {
        if (!l || l->Count() == 0) continue;
        // Walks the snapshot, not the list, because SetTickSize is called on that same list inside
        // the loop. SetTickSize is handed the stock's price here.
        for (const CPosition& p : l->Snapshot())
            if (p.secondKey == underlying) l->SetTickSize(p.symbol, price, 1);
    }
}

uint32_t CAccountManagerFeed::Handle(const char* message, int length, std::string* history) {
    if (message == nullptr || length < 3 || message[0] != kSoh) return 0;
    const int end = BodyEnd(message, length);
    if (end < 2) return 0;
    switch (message[1]) {
        // The fields of a trade start at the fourth byte, so a body that ends before it holds
        // none.
        case '2': return end > 3 ? Trade(message + 3, end - 3) : 0;
        case '6': {
            // The full record (the answer to a subscription) ends with 0x04 before the ETX.
            const bool full = end > 2 && message[end - 1] == '\x04';
            // The length leaves out the two leading bytes and, in a full record, the closing 0x04.
            // With 20 bytes of fields the ETX is at index 23, and 23 - 1 - 2 = 20.
            return Level1(message + 2, (full ? end - 1 : end) - 2, full);
        }
        // Carries no price to store; it only has these two pages show their figures again.
        case '\x11': return kAmrBuyingPower | kAmrFunds;
        case 'a': return Account(message, length, end, history);
        default: return 0;   // '3' is queued and left alone
    }
}
