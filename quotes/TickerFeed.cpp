/*
 * Decodes one framed server message per call into quote-table updates and list rows. Apply checks
 * the frame, copies the filter once and picks a handler by the type byte; the handlers split the
 * body at commas and read fields by position. Trades, bids and asks update the table before the
 * filter is tried, so a message that makes no row still keeps volume and best prices current. Rows
 * therefore depend on earlier messages: a trade is coloured against the bests that '3' and '6'
 * messages left.
 */
#include "quotes/TickerFeed.h"

#include <array>
#include <cstdio>
#include <cstdint>
#include <utility>

#include "net/FieldHelpers.h"
#include "quotes/TickerListCtrl.h"
#include "shell/controls/FractionPrice.h"

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
constexpr char kFullRecord = '\x04';
constexpr int kMaxFields = 26;

using Fields = CommaFieldViews<kMaxFields>;

}  // namespace

std::string CTickerFeed::PriceText(std::string_view symbol, std::string_view descriptor, std::string_view text,
                                   bool record) const {
    // Either sign is enough, so a contract listed as futures is recognised even when the
    // descriptor is short.
    const bool futures = (descriptor.size() >= 3 && descriptor[2] == 'F') || list_.GetInstrument(symbol) == 2;
    if (!futures) return std::string(text);
    const double v = FuturesQuotePrice(symbol, descriptor, text, record);
    if (v == 0.0) return {};
    char buf[64];
    // Ten significant digits without trailing zeros: 1234.50 gives "1234.5".
    const int n = std::snprintf(buf, sizeof buf, "%.10g", v);
    return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

CTickerFeed::CTickerFeed(CTickerListCtrl& list, RefusedFn refused) : list_(list), refused_(std::move(refused)) {}

void CTickerFeed::SetFilter(const prints::PrintFilter& filter) {
    {
        std::lock_guard<std::mutex> g(lock_);
        filter_ = filter;
    }
    // Kept as an atomic beside the filter so that Wants can answer without taking the lock.
    level2_.store(filter.level2);
}

prints::PrintFilter CTickerFeed::GetFilter() const {
    std::lock_guard<std::mutex> g(lock_);
    return filter_;
}

bool CTickerFeed::Wants(char type) const {
    return type == '2' || type == '3' || type == '6' || (type == 'P' && level2_.load());
}

void CTickerFeed::Apply(const char* message, int length) {
    if (message == nullptr || length < 3 || message[0] != kSoh) return;
    std::string_view m(message, static_cast<size_t>(length));
    // The frame ends at its first ETX; anything after it is not the frame's.
    const size_t etx = m.find(kEtx, 1);
    if (etx == std::string_view::npos) return;
    m = m.substr(0, etx);
    const char type = m[1];
    const prints::PrintFilter f = GetFilter();
    switch (type) {
        case '2':
            // The sub-kind byte must be there: SOH, '2', ETX leaves two bytes after the cut and is
            // dropped.
            if (m.size() >= 3) ApplyTrade(m.substr(3), m[2], f);
            break;
        case '3': ApplyBidAsk(m.substr(2), f); break;
        case '6': {
            std::string_view body = m.substr(2);
            const bool complete = !body.empty() && body.back() == kFullRecord;
            if (complete) body.remove_suffix(1);
            ApplyLevel1(body, complete);
            break;
        }
        case 'P':
            // Tested here as well as in Wants, since a message may have been queued before level 2
            // was switched off.
            if (f.level2) ApplyParticipant(m.substr(2), f);
            break;
        default: break;
    }
}

void CTickerFeed::ApplyTrade(std::string_view body, char subKind, const prints::PrintFilter& f) {
    const Fields x(body);
    const std::string_view symbol = x[0];
    // Runs before the filter because it also updates the stored volume, which must advance even
    // for a trade that makes no row.
    const std::optional<long long> size =
        list_.TakeTradeSize(symbol, subKind, prints::ReadInteger(x[3]), prints::ReadInteger(x[5]));
    if (!size || !f.PassesTrade(*size)) return;
    const std::string price = PriceText(symbol, x[1], x[2]);
    if (price.empty() && !x[2].empty()) return;
    list_.AddTickerRow(symbol, price, std::to_string(*size), prints::TradeTimeText(x[4]), x[1], "", 'L');
}

void CTickerFeed::ApplyBidAsk(std::string_view body, const prints::PrintFilter& f) {
    const Fields x(body);
    const std::string_view symbol = x[0];
    struct Side {
        char kind;
        std::string_view price, size;
    };
    for (const Side& s : {Side{'B', x[2], x[3]}, Side{'A', x[4], x[5]}}) {
        const std::string text = PriceText(symbol, x[1], s.price);
        const double price = prints::ReadPrice(text);
        const long long size = prints::ReadInteger(s.size);
        // Each side stands alone: an empty ask does not stop the bid, and a skipped side leaves
        // its best price as it was.
        if (price == 0.0 || size == 0) continue;
        if (s.kind == 'B') list_.SetBestBid(symbol, price);
        else list_.SetBestAsk(symbol, price);
        if (f.PassesLevel1Quote(s.kind, price, size))
            list_.AddTickerRow(symbol, text, s.size, "", x[1], "", s.kind);
    }
}

void CTickerFeed::ApplyLevel1(std::string_view body, bool complete) {
    const Fields x(body);
    const std::string_view symbol = x[0];
    const char marker = x[1].empty() ? '\0' : x[1][0];
    if (marker == '*' || marker == '$') {
        // An empty std::function would throw if called. The return below keeps a refused record's
        // fields out of the table.
        if (refused_ && !symbol.empty()) refused_(std::string(symbol), marker);
        return;
    }
    const long long volume = prints::ReadInteger(x[11]);
    // The upper bound keeps the cast exact: 2147483647 is stored, one more is ignored.
    if (volume > 0 && volume <= INT32_MAX) list_.SetVolume(symbol, static_cast<int>(volume));
    const double bid = prints::ReadPrice(PriceText(symbol, x[1], x[7], complete));
    const double ask = prints::ReadPrice(PriceText(symbol, x[1], x[8], complete));
    if (bid > 0.000001) list_.SetBestBid(symbol, bid);
    if (ask > 0.000001) list_.SetBestAsk(symbol, ask);
    if (complete) {
        std::string_view currency = x[25];
        // One leading 'T' or 'F' is dropped, so "TCAD" is stored as "CAD".
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);
        list_.SetCurrency(symbol, currency);
    }
}

void CTickerFeed::ApplyParticipant(std::string_view body, const prints::PrintFilter& f) {
    const Fields x(body);
    const std::string_view symbol = x[0], mmid = x[1];
    struct Side {
        char kind;
        std::string_view price, size;
    };
    // The best bid and ask are left alone, as one participant's price need not be the best.
    for (const Side& s : {Side{'B', x[2], x[3]}, Side{'A', x[4], x[5]}}) {
        const double price = prints::ReadPrice(s.price);
        const long long size = prints::ReadInteger(s.size);
        if (f.PassesLevel2Quote(s.kind, mmid, price, size))
            list_.AddTickerRow(symbol, s.price, s.size, "", "", mmid, s.kind);
    }
}
