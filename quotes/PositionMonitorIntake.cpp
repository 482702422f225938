/*
 * Reads one framed message and applies it to the monitor's list. HandlePositionMonitorMessage
 * checks the frame, finds where the body ends and picks a handler by the second byte; the handler
 * splits the comma fields, converts prices through Prices and updates the symbol table before it
 * offers a row. That order matters, because AddMonitorRow colours a row from the best bid and ask
 * already stored. The filter decides only whether a row appears: volumes and best prices are
 * recorded even when the row is refused.
 */
#include "quotes/PositionMonitorIntake.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "net/FieldHelpers.h"
#include "shell/controls/FractionPrice.h"

namespace {

constexpr char kEtx = '\x03';

// The bytes from `from` up to the ETX (or the end).
int BodyEnd(const char* message, int length) {
    // The search covers the whole message, so the first ETX ends the body and any bytes after it
    // are ignored.
    const void* etx = std::memchr(message, kEtx, static_cast<size_t>(length));
    return etx != nullptr ? static_cast<int>(static_cast<const char*>(etx) - message) : length;
}

// A price text as the rows read it: a futures contract's (its descriptor names the class 'F',
// or the table holds it as one) in decimals, empty while its notation is not known; any
// other as sent.
class Prices {
public:
    // The futures test is made once, here. It looks at the third character of the descriptor first
    // and asks the table for kind 2 only when that does not match, so a futures symbol missing
    // from the table is still recognised by its descriptor.
    Prices(const CPositionMonitorListCtrl& list, std::string_view symbol, std::string_view descriptor,
           bool record = false)
        : symbol_(symbol), descriptor_(descriptor), record_(record),
          futures_((descriptor.size() >= 3 && descriptor[2] == 'F') || list.GetKind(symbol) == 2) {}
    // For a futures price the result points into buf_ and is overwritten by the next call, so use
    // or copy it before converting another price. Other prices come back as a view of the message
    // itself.
    std::string_view operator()(std::string_view text) {
        if (!futures_) return text;
        const double v = FuturesQuotePrice(symbol_, descriptor_, text, record_);
        if (v == 0.0) return {};
        const int n = std::snprintf(buf_, sizeof buf_, "%.10g", v);
        return n > 0 && static_cast<size_t>(n) < sizeof buf_ ? std::string_view(buf_, static_cast<size_t>(n))
                                                             : std::string_view{};
    }

private:
    std::string_view symbol_, descriptor_;
    bool record_;
    bool futures_;
    char buf_[64];
};

void HandleTrade(CPositionMonitorListCtrl& list, const prints::PrintFilter& filter, const char* m, int end) {
    // The body may be only two bytes long here, and the sub-kind is the third.
    if (end < 3) return;
    const char subKind = m[2];
    CommaField f[6];
    SplitCommaFields(m + 3, end - 3, f, 6);
    // This runs before the filter because it also moves the symbol's stored volume on. A trade
    // that is then filtered out, or has no readable price, must still count, or the next size
    // worked out from the volume would be wrong.
    const std::optional<long long> size =
        list.TakeTradeSize(f[0], subKind, prints::ReadInteger(f[3]), prints::ReadInteger(f[5]));
    if (!size || !filter.PassesTrade(*size)) return;
    Prices prices(list, f[0], f[1]);
    const std::string_view price = prices(f[2]);
    if (price.empty()) return;
    // The size shown is the one the trade was judged by.
    list.AddMonitorRow(f[0], price, std::to_string(*size), prints::TradeTimeText(f[4]), f[1], "", 'L');
}

void HandleBidAsk(CPositionMonitorListCtrl& list, const prints::PrintFilter& filter, const char* m, int end) {
    CommaField f[6];
    SplitCommaFields(m + 2, end - 2, f, 6);
    Prices prices(list, f[0], f[1]);
    // Copied into a string because the ask conversion below reuses the buffer in Prices.
    const std::string bidText(prices(f[2]));
    const double bid = prints::ReadPrice(bidText);
    const long long bidSize = prints::ReadInteger(f[3]);
    // A side with a zero price or size is skipped entirely, so the best price known for it stays.
    if (bid != 0.0 && bidSize != 0) {
        list.SetBestBid(f[0], bid);
        if (filter.PassesLevel1Quote('B', bid, bidSize)) list.AddMonitorRow(f[0], bidText, f[3], "", f[1], "", 'B');
    }
    const std::string askText(prices(f[4]));
    const double ask = prints::ReadPrice(askText);
    const long long askSize = prints::ReadInteger(f[5]);
    if (ask != 0.0 && askSize != 0) {
        list.SetBestAsk(f[0], ask);
        if (filter.PassesLevel1Quote('A', ask, askSize)) list.AddMonitorRow(f[0], askText, f[5], "", f[1], "", 'A');
    }
}

void HandleLevel1(CPositionMonitorListCtrl& list, const char* m, int end) {
    // The full record (the answer to a subscription) ends with 0x04 before the ETX.
    const bool full = end > 2 && m[end - 1] == '\x04';
    // Leaves the 0x04 marker out of the split, so it cannot become part of the last field.
    const int textEnd = full ? end - 1 : end;
    CommaField f[26];
    SplitCommaFields(m + 2, textEnd - 2, f, 26);
    list.ReportVolume(f[0], prints::ReadInteger(f[11]));
    Prices prices(list, f[0], f[1], full);
    const double bid = prints::ReadPrice(prices(f[7]));
    if (bid > 0.000001) list.SetBestBid(f[0], bid);
    // An update without an ask leaves the one known.
    const double ask = prints::ReadPrice(prices(f[8]));
    if (ask > 0.000001) list.SetBestAsk(f[0], ask);
    if (full) {
        std::string_view currency = f[25];
        // Drops at most one leading letter: "TUSD" is stored as "USD". Only the full record sets
        // the currency.
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);
        list.SetCurrency(f[0], currency);
    }
}

void HandleParticipant(CPositionMonitorListCtrl& list, const prints::PrintFilter& filter, const char* m, int end) {
    if (!filter.level2) return;
    CommaField f[6];
    SplitCommaFields(m + 2, end - 2, f, 6);
    // Participant prices are read as sent, without Prices, and do not touch the best bid or ask.
    const double bid = prints::ReadPrice(f[2]);
    if (filter.PassesLevel2Quote('B', f[1], bid, prints::ReadInteger(f[3])))
        list.AddMonitorRow(f[0], f[2], f[3], "", "", f[1], 'B');
    const double ask = prints::ReadPrice(f[4]);
    if (filter.PassesLevel2Quote('A', f[1], ask, prints::ReadInteger(f[5])))
        list.AddMonitorRow(f[0], f[4], f[5], "", "", f[1], 'A');
}

// Field 1 must be exactly "PD" and field 2 must begin with '@'; other 't' messages are ignored.
bool IsSnapshotEnd(const char* m, int end) {
    char kind[8];
    char next[8];
    ExtractField(m, end, 1, kind, 7);
    ExtractField(m, end, 2, next, 7);
    return std::strcmp(kind, "PD") == 0 && next[0] == '@';
}

}  // namespace

PositionMonitorAction HandlePositionMonitorMessage(CPositionMonitorListCtrl& list, const prints::PrintFilter& filter,
                                                   const char* message, int length) {
    if (message == nullptr || length < 3 || message[0] != '\x01') return PositionMonitorAction::None;
    const int end = BodyEnd(message, length);
    // An ETX directly after the SOH gives an end of 1, which leaves no type byte to switch on.
    // From here on the handlers can count on at least two bytes.
    if (end < 2) return PositionMonitorAction::None;
    switch (message[1]) {
        case '2': HandleTrade(list, filter, message, end); break;
        case '3': HandleBidAsk(list, filter, message, end); break;
        case '6': HandleLevel1(list, message, end); break;
        case 'P': HandleParticipant(list, filter, message, end); break;
        case 't':
            // The subscribing is left to the caller; this function only reports that it is due.
            if (IsSnapshotEnd(message, end)) return PositionMonitorAction::SubscribeAll;
            break;
        default: break;
    }
    return PositionMonitorAction::None;
}
