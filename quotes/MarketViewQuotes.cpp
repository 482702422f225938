/*
 * Turns one framed quote message into changes of a market view row and of the grid cells that show
 * it. Apply checks the frame and picks a handler by message type; the handler finds the row by key
 * and settles its price notation before it parses prices, because parsing and formatting both
 * depend on it. Fields that changed are written to their cells and stored in the row, and then the
 * changes and approaches are worked out again from the stored prices. Hidden columns lose only the
 * cell write, not the stored value. What must wait until the lock is released goes back in Result.
 */
#include "quotes/MarketViewQuotes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "shell/controls/FractionPrice.h"

namespace {

// Indexed by row kind, so the order of the entries is fixed. Options and futures share a server
// target but differ in mask and chart code.
constexpr MarketViewKindSubscription kKinds[] = {
    {kSubLevel1, kTargetMain, 1},
    {kSubOptionLevel1, kTargetOption, 3},
    {kSubFuturesLevel1, kTargetOption, 15},
};

template <size_t N>
using Fields = CommaFieldViews<N>;

// strtod / atoi of a field that is not NUL-terminated.
double ToDouble(std::string_view text) {
    // strtod needs a terminated string, hence the copy. Text it cannot read, an empty field
    // included, gives 0, and inf and nan are turned into 0 too, so they never reach a row's
    // prices.
    const std::string s(text);
    const double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

int32_t ToInt(std::string_view text) {
    const std::string s(text);
    // strtoll saturates at the 64-bit limits and the checks below clamp to 32 bits: "3000000000"
    // becomes 2147483647 instead of wrapping to a negative number.
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string Fixed4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string IntText(int32_t v) { return std::to_string(v); }

bool Differs(double a, double b, double threshold) { return std::fabs(a - b) > threshold; }

}  // namespace

const MarketViewKindSubscription* MarketViewSubscriptionOf(int kind) {
    // The upper bound repeats the last index of kKinds, so the two must change together.
    if (kind < 0 || kind > 2) return nullptr;
    return &kKinds[kind];
}

double CMarketViewQuotes::ParsePrice(const CMarketViewRow& row, std::string_view text) {
    if (row.m_nFractionPrices == 1) {
        const double v = ParseFractionPrice(text, row.m_cFractionCode);
        return std::isfinite(v) ? v : 0.0;
    }
    return ToDouble(text);
}

std::string CMarketViewQuotes::FormatPrice(const CMarketViewRow& row, double value) {
    // The fraction formatter takes magnitude and sign apart: -0.5 goes in as 0.5 and -1. Computed
    // changes come through here as well, so negative values are normal.
    if (row.m_nFractionPrices == 1) return FormatFractionPrice(std::fabs(value), value < 0 ? -1 : 1, row.m_cFractionCode);
    return Fixed4(value);
}

bool CMarketViewQuotes::TakeNotation(CMarketViewRow& row, std::string_view key, std::string_view descriptor,
                                     bool record) {
    if (row.m_nKind != CMarketViewRow::kKindFutures) return true;
    const char code = FuturesReadingCode(key, descriptor, record);
    // No notation was named. The prices still count as readable if the row already took a full
    // record or is in fraction notation; otherwise the caller must leave them alone.
    if (code == 0) return row.m_nSnapshotState == CMarketViewRow::kSnapshotApplied || row.m_nFractionPrices == 1;
    if (code != ' ') {
        row.m_nFractionPrices = 1;
        row.m_cFractionCode = code;
    } else if (row.m_nFractionPrices == 1 && IsFractionCode(row.m_cFractionCode)) {
        // Decimal after all; the decimal codes 'g' to 'i' a record names keep their notation.
        row.m_nFractionPrices = 0;
        row.m_cFractionCode = ' ';
    }
    return true;
}

void CMarketViewQuotes::WriteCell(const CMarketViewRow& row, int column, std::string_view text) {
    const int position = positions_[static_cast<size_t>(column)];
    // Callers store the value in the row whether or not this returns early, so a skipped write
    // loses no data. The column is used as an index without a check and must be one of the kMv
    // columns.
    if (position < 0 || row.m_nListRow < 0) return;
    sink_.SetCellText(row.m_nListRow, position, text);
}

void CMarketViewQuotes::SetArrow(const CMarketViewRow& row) {
    if (!IsShown(kMvSymbol) || row.m_nListRow < 0) return;
    // An unchanged price (change 0) counts as up. The arrow depends on m_dChangeClose, so that
    // must be stored before the call.
    sink_.SetItemArrow(row.m_nListRow, row.m_dChangeClose >= 0 ? kArrowUp : kArrowDown);
}

CMarketViewQuotes::Result CMarketViewQuotes::Apply(const char* message, int length) {
    Result result;
    // Anything shorter than three bytes or not starting with SOH is dropped with applied still
    // false.
    if (message == nullptr || length < 3 || message[0] != kFrameSoh) return result;
    std::string_view body(message, static_cast<size_t>(length));
    if (body.back() == kFrameEtx) body.remove_suffix(1);
    const char type = body[1];
    switch (type) {
        case '2':
            // A three-byte frame that ends in ETX has only SOH and the type left here, so body[2]
            // needs its own length check.
            if (body.size() < 3) return result;
            ApplyTrade(body.substr(3), body[2]);
            break;
        case '3': ApplyBidAsk(body.substr(2)); break;
        case '4':
            if (body.size() < 3) return result;
            ApplyFieldUpdate(body.substr(3), body[2]);
            break;
        case '6': {
            // The marker is cut off before the fields are split; otherwise it would stay in the
            // text of the last field.
            const bool snapshot = body.back() == '\x04';
            if (snapshot) body.remove_suffix(1);
            ApplyLevel1(body.substr(2), snapshot, result);
            break;
        }
        default: return result;
    }
    // Set for every message type handled above, even when the handler found no row for the key or
    // had nothing to change.
    result.applied = true;
    return result;
}

// ---------------------------------------------------------------- '2'

void CMarketViewQuotes::ApplyLastSale(CMarketViewRow& row, double price, const std::string& priceText, bool setsOpen) {
    if (Differs(price, row.m_dLast, kThreshold)) {
        WriteCell(row, kMvLast, priceText);
        row.m_dLast = price;
    }
    // The first trade of the day sets the extremes (and the open) it finds empty.
    if (row.m_dHigh <= kThreshold) {
        WriteCell(row, kMvHi, priceText);
        row.m_dHigh = price;
    }
    if (row.m_dLow <= kThreshold) {
        WriteCell(row, kMvLow, priceText);
        row.m_dLow = price;
    }
    // Trades pass setsOpen as true; the 'A' and 'J' field updates pass false, so they leave an
    // empty open empty.
    if (setsOpen && row.m_dOpen == 0.0) {
        WriteCell(row, kMvOpen, priceText);
        row.m_dOpen = price;
    }
    if (price > row.m_dHigh + kThreshold) {
        WriteCell(row, kMvHi, priceText);
        row.m_dHigh = price;
    }
    if (price < row.m_dLow + kThreshold) {
        WriteCell(row, kMvLow, priceText);
        row.m_dLow = price;
    }
}

void CMarketViewQuotes::ApplyTrade(std::string_view text, char subKind) {
    const Fields<6> f(text);
    CMarketViewRow* found = map_.Lookup(f[0]);
    if (found == nullptr) return;
    CMarketViewRow& row = *found;
    // While the notation is unknown the whole trade is skipped, its volume and time included.
    if (!TakeNotation(row, f[0], f[1], false)) return;

    std::string timeText;
    if (f[4].size() >= 3) {
        char buf[16];
        int parts[3];
        for (int i = 0; i < 3; ++i) {
            // Each byte holds one number plus 45: "6K-" is 54, 75 and 45, which gives 09:30:00.
            // The clamp to 0 to 99 keeps every part at two digits, so the text fits the buffer; it
            // does not check for a valid time of day.
            const int v = static_cast<unsigned char>(f[4][static_cast<size_t>(i)]) - 45;
            parts[i] = v < 0 ? 0 : (v > 99 ? 99 : v);
        }
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", parts[0], parts[1], parts[2]);
        timeText = buf;
    }

    double price;
    std::string priceText;
    // A trade without a price repeats the last one, so its volume and time still count while the
    // last price stays as it is.
    if (f[2].empty()) {
        price = row.m_dLast;
        priceText = FormatPrice(row, price);
    } else {
        price = ParsePrice(row, f[2]);
        priceText = FormatPrice(row, price);
    }
    // A price of zero falls back to the open. If the open is empty too, the price remains 0.
    if (price == 0.0) {
        price = row.m_dOpen;
        priceText = FormatPrice(row, price);
    }
    ApplyLastSale(row, price, priceText, true);

    // Sub-kind '1' carries the running volume in field 3, which replaces the stored one. Sub-kind
    // '2' carries the size of the trade there and the day volume in field 5.
    if (subKind == '1') {
        const int32_t volume = ToInt(f[3]);
        if (volume != row.m_nVolume) {
            WriteCell(row, kMvVolume, f[3]);
            row.m_nVolume = volume;
        }
    } else if (subKind == '2') {
        const int32_t dayVolume = ToInt(f[5]);
        if (dayVolume != 0) {
            if (dayVolume != row.m_nVolume) {
                WriteCell(row, kMvVolume, f[5]);
                row.m_nVolume = dayVolume;
            }
        } else {
            // Without a day volume the trade size is added to the stored total. The sum is made in
            // 64 bits and clamped, so 2147483000 plus 1000 stops at 2147483647. No field holds
            // this total, so the cell text is made from the number.
            const int64_t sum = static_cast<int64_t>(row.m_nVolume) + ToInt(f[3]);
            const int32_t volume = static_cast<int32_t>(
                std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
            if (volume != row.m_nVolume) {
                WriteCell(row, kMvVolume, IntText(volume));
                row.m_nVolume = volume;
            }
        }
    } else {
        row.m_nVolume = ToInt(f[3]);
    }

    // A time field of fewer than three bytes leaves the previous sale time standing.
    if (!timeText.empty()) {
        if (timeText != row.m_strTime) WriteCell(row, kMvTime, timeText);
        row.m_strTime = timeText;
    }
    // Fraction rows use the coarser step 0.00001 for the change from the open here; for 'A' and
    // 'J' updates that step applies to the percent change from the close instead.
    ApplyDerived(row, false, row.m_nFractionPrices == 1 ? 0.00001 : kThreshold, kThreshold);
}

// ---------------------------------------------------------------- '3'

void CMarketViewQuotes::ApplyBidAsk(std::string_view text) {
    const Fields<6> f(text);
    CMarketViewRow* found = map_.Lookup(f[0]);
    if (found == nullptr) return;
    CMarketViewRow& row = *found;
    if (!TakeNotation(row, f[0], f[1], false)) return;
    const double ask = ParsePrice(row, f[4]);
    // A zero, which is also what an empty or unreadable decimal field parses to, keeps the old
    // quote. The ask reacts to a tenth of the step the bid uses. The sizes below follow the same
    // rule: 0 does not clear them.
    if (Differs(ask, row.m_dAsk, kThreshold / 10) && ask != 0.0) {
        WriteCell(row, kMvAsk, FormatPrice(row, ask));
        row.m_dAsk = ask;
    }
    const double bid = ParsePrice(row, f[2]);
    if (Differs(bid, row.m_dBid, kThreshold) && bid != 0.0) {
        WriteCell(row, kMvBid, FormatPrice(row, bid));
        row.m_dBid = bid;
    }
    const int32_t askSize = ToInt(f[5]);
    if (askSize != row.m_nAskSize && askSize != 0) {
        WriteCell(row, kMvAskSize, f[5]);
        row.m_nAskSize = askSize;
    }
    const int32_t bidSize = ToInt(f[3]);
    if (bidSize != row.m_nBidSize && bidSize != 0) {
        WriteCell(row, kMvBidSize, f[3]);
        row.m_nBidSize = bidSize;
    }
}

// ---------------------------------------------------------------- '4'

void CMarketViewQuotes::ApplyFieldUpdate(std::string_view text, char code) {
    const Fields<3> f(text);
    CMarketViewRow* found = map_.Lookup(f[0]);
    if (found == nullptr) return;
    CMarketViewRow& row = *found;
    const std::string_view valueText = f[2];
    // Only an empty or zero value carries nothing: sub-dollar values (0.95) apply.
    if (valueText.empty()) return;
    // Volume has no price notation, so it is handled before TakeNotation and reaches a futures row
    // whose prices cannot be read yet.
    if (code == 'V') {
        const int32_t volume = ToInt(valueText);
        if (volume != 0 && volume != row.m_nVolume) {
            WriteCell(row, kMvVolume, valueText);
            row.m_nVolume = volume;
        }
        return;
    }
    if (code != 'W' && !TakeNotation(row, f[0], f[1], false)) return;
    // The VWAP is a decimal average whatever the row's notation.
    const double value = code == 'W' ? ToDouble(valueText) : ParsePrice(row, valueText);
    // Text that parses to 0 ends here, after TakeNotation has already brought the notation up to
    // date.
    if (value == 0.0) return;
    const std::string shown = code == 'W' ? Fixed4(value) : FormatPrice(row, value);
    // Each code refreshes just the derived values that depend on it: the high and low feed the
    // approaches, the open and previous close their own change, and a last price all of them.
    switch (code) {
        case 'A':
        case 'J':
            ApplyLastSale(row, value, shown, false);
            ApplyDerived(row, false, kThreshold, row.m_nFractionPrices == 1 ? 0.00001 : kThreshold);
            return;
        case 'E':
            if (Differs(value, row.m_dHigh, 0.00001)) {
                WriteCell(row, kMvHi, shown);
                row.m_dHigh = value;
                UpdateApproach(row, false);
            }
            return;
        case 'F':
            if (Differs(value, row.m_dLow, kThreshold)) {
                WriteCell(row, kMvLow, shown);
                row.m_dLow = value;
                UpdateApproach(row, false);
            }
            return;
        case 'G':
            if (Differs(value, row.m_dOpen, kThreshold)) {
                WriteCell(row, kMvOpen, shown);
                row.m_dOpen = value;
                UpdateChangeOpen(row, false, kThreshold);
            }
            return;
        case 'I':
            if (Differs(value, row.m_dPreviousClose, kThreshold)) {
                WriteCell(row, kMvPreCls, shown);
                row.m_dPreviousClose = value;
                UpdateChangeClose(row, false, kThreshold);
            }
            return;
        case 'W':
            if (Differs(value, row.m_dVWAP, kThreshold)) {
                WriteCell(row, kMvVWAP, shown);
                row.m_dVWAP = value;
            }
            return;
        default: return;
    }
}

// ---------------------------------------------------------------- '6'

void CMarketViewQuotes::ApplyLevel1(std::string_view text, bool snapshot, Result& result) {
    const Fields<26> f(text);
    CMarketViewRow* found = map_.Lookup(f[0]);
    if (found == nullptr) return;
    CMarketViewRow& row = *found;
    const std::string_view status = f[1];
    if (!status.empty() && (status[0] == '*' || status[0] == '$')) {
        // The key is copied and the handler returns at once, because the sink removes the row and
        // the reference must not be used afterwards.
        const std::string key(f[0]);
        sink_.RemoveRow(key, status[0] == '$');
        return;
    }

    // This has to come before the snapshot state is set to applied: TakeNotation reads that state,
    // and would otherwise call the prices readable when no notation is known.
    const bool readable = TakeNotation(row, f[0], status, snapshot);
    if (snapshot) {
        // A row takes one snapshot; further ones are ignored until a store resets the state.
        // Updates without the marker are not affected.
        if (row.m_nSnapshotState == CMarketViewRow::kSnapshotApplied) return;
        row.m_nSnapshotState = CMarketViewRow::kSnapshotApplied;
        // The call clears the flag, so it is made only once a snapshot is really being applied.
        if (sink_.TakeLinkPending()) {
            result.linkKey = row.m_strSymbol;
            result.linkKind = row.m_nKind;
        }
        // The notation must be in place before the price loop. With 'd' as second character, for
        // instance, the row's prices are read and shown with fraction code 'd', whatever the row's
        // kind.
        if (status.size() >= 2 && status[1] >= 'b' && status[1] <= 'i') {
            row.m_nFractionPrices = 1;
            row.m_cFractionCode = status[1];
        }
        row.m_strName = WireTextToUser(f[20]);
        WriteCell(row, kMvName, row.m_strName);
        std::string_view currency = f[25];
        // One leading 'T' or 'F' is not part of the code: "TUSD" is stored as "USD". The cell is
        // then filled from the stored value, so it shows the code as cut to the row's field.
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);
        row.SetCurrency(currency);
        WriteCell(row, kMvCurrency, row.GetCurrency());
    }

    // Prices: a snapshot stores and writes every one; an update only real changes.
    struct PriceField {
        size_t field;
        double CMarketViewRow::*value;
        int column;
    };
    // Ties a field number of the record to the row member and the column it fills; a further price
    // column needs only an entry here.
    static constexpr PriceField kPrices[] = {
        {2, &CMarketViewRow::m_dOpen, kMvOpen},
        {3, &CMarketViewRow::m_dHigh, kMvHi},
        {4, &CMarketViewRow::m_dLow, kMvLow},
        {5, &CMarketViewRow::m_dPreviousClose, kMvPreCls},
        {6, &CMarketViewRow::m_dLast, kMvLast},
        {7, &CMarketViewRow::m_dBid, kMvBid},
        {8, &CMarketViewRow::m_dAsk, kMvAsk},
        {12, &CMarketViewRow::m_dYearHigh, kMvYrHigh},
        {13, &CMarketViewRow::m_dYearLow, kMvYrLow},
        {15, &CMarketViewRow::m_dPE, kMvPE},
        {16, &CMarketViewRow::m_dYield, kMvYield},
        {17, &CMarketViewRow::m_dEarningsPerShare, kMvEarnShr},
        {18, &CMarketViewRow::m_dDividendPerShare, kMvDivShr},
    };
    for (const PriceField& p : kPrices) {
        // Unreadable prices leave all these columns as they were, while the volume and sizes below
        // still apply.
        if (!readable) break;
        const double v = ParsePrice(row, f[p.field]);
        double& stored = row.*p.value;
        // In an update an empty, zero or negative value is ignored, so a partial record cannot
        // wipe a price. A snapshot stores zeros as well.
        if (snapshot || (Differs(v, stored, kThreshold) && v > kThreshold)) {
            // A field the record leaves empty stays empty.
            WriteCell(row, p.column, f[p.field].empty() ? std::string() : FormatPrice(row, v));
            stored = v;
        }
    }
    const int32_t volume = ToInt(f[11]);
    if (snapshot || (volume != row.m_nVolume && volume > 0)) {
        WriteCell(row, kMvVolume, f[11]);
        row.m_nVolume = volume;
    }
    struct SizeField {
        size_t field;
        int32_t CMarketViewRow::*value;
        int column;
    };
    static constexpr SizeField kSizes[] = {{9, &CMarketViewRow::m_nBidSize, kMvBidSize},
                                           {10, &CMarketViewRow::m_nAskSize, kMvAskSize}};
    for (const SizeField& s : kSizes) {
        const int32_t v = ToInt(f[s.field]);
        int32_t& stored = row.*s.value;
        if (snapshot || (v != stored && v != 0)) {
            WriteCell(row, s.column, f[s.field]);
            stored = v;
        }
    }

    // Runs after the loops because it computes from the prices they stored.
    ApplyDerived(row, snapshot, kThreshold, kThreshold);
    if (snapshot) {
        // UpdateChangeClose sets the arrow only when the sign flips, so a row that starts at zero
        // and rises would have none without this call.
        SetArrow(row);
        row.m_dVWAP = ToDouble(f[24]);
        WriteCell(row, kMvVWAP, f[24].empty() ? std::string() : Fixed4(row.m_dVWAP));
    }
}

// ---------------------------------------------------------------- derived values

void CMarketViewQuotes::UpdateChangeClose(CMarketViewRow& row, bool writeAll, double pctThreshold) {
    // Kept so that the last line can compare the signs. With a last of 101 and a previous close of
    // 100 the change is 1 and the percentage 1.0000; without a previous close the percentage is 0,
    // which avoids a division by zero.
    const double old = row.m_dChangeClose;
    const double change = row.m_dLast - row.m_dPreviousClose;
    if (writeAll || Differs(change, old, kThreshold)) WriteCell(row, kMvChangeClose, FormatPrice(row, change));
    row.m_dChangeClose = change;
    const double pct = row.m_dPreviousClose != 0.0 ? change / row.m_dPreviousClose * 100.0 : 0.0;
    if (writeAll || Differs(pct, row.m_dPctChangeClose, pctThreshold)) WriteCell(row, kMvPctChangeClose, Fixed4(pct));
    row.m_dPctChangeClose = pct;
    // Zero belongs to the positive side, as in SetArrow: going from 0.5 to 0 leaves the arrow
    // alone, going from 0 to -0.5 turns it down.
    if ((old < 0) != (change < 0)) SetArrow(row);
}

// The threshold passed in governs only the change; the percentage uses kThreshold. A last of 102
// over an open of 100 gives 2 and 2.0000, and an empty open gives 0 percent.
void CMarketViewQuotes::UpdateChangeOpen(CMarketViewRow& row, bool writeAll, double threshold) {
    const double change = row.m_dLast - row.m_dOpen;
    if (writeAll || Differs(change, row.m_dChangeOpen, threshold)) WriteCell(row, kMvChangeOpen, FormatPrice(row, change));
    row.m_dChangeOpen = change;
    const double pct = row.m_dOpen != 0.0 ? change / row.m_dOpen * 100.0 : 0.0;
    if (writeAll || Differs(pct, row.m_dPctChangeOpen, kThreshold)) WriteCell(row, kMvPctChangeOpen, Fixed4(pct));
    row.m_dPctChangeOpen = pct;
}

void CMarketViewQuotes::UpdateApproach(CMarketViewRow& row, bool writeAll) {
    // With a last of 48, a high of 50 and a low of 45 the approaches are -2 and 3, so zero means
    // the price is at that extreme.
    const double high = row.m_dLast - row.m_dHigh;
    if (writeAll || Differs(high, row.m_dHighApproach, kThreshold)) WriteCell(row, kMvHiApp, FormatPrice(row, high));
    row.m_dHighApproach = high;
    const double low = row.m_dLast - row.m_dLow;
    if (writeAll || Differs(low, row.m_dLowApproach, kThreshold)) WriteCell(row, kMvLowApp, FormatPrice(row, low));
    row.m_dLowApproach = low;
}

void CMarketViewQuotes::ApplyDerived(CMarketViewRow& row, bool writeAll, double changeOpenThreshold,
                                     double pctCloseThreshold) {
    // Last, previous close, open, high and low must already be stored in the row, since the three
    // steps read nothing else as input.
    UpdateChangeClose(row, writeAll, pctCloseThreshold);
    UpdateChangeOpen(row, writeAll, changeOpenThreshold);
    UpdateApproach(row, writeAll);
}
