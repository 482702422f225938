// The option-chain window's header: the underlying's Level I quote, applied on the
// user-interface thread as the window drains its ring; the first full quote also passes a
// typed symbol to the linked windows and puts the company name into the title.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "options/StockBoxOptionsView.h"
#include "options/StockBoxOptionsViewDoc.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"

namespace {

constexpr size_t kFieldChars = 63;

// The comma fields of a message from byte `start`, the final ETX (and a 0x04 before it) left
// out, each cut to 63 characters.
std::vector<std::string> Fields(const char* message, int length, int start, size_t maxFields) {
    std::vector<std::string> out;
    // A message too short to hold a field gives no fields at all; At then reads each index as
    // empty.
    if (length <= start) return out;
    std::string_view body(message + start, static_cast<size_t>(length - start));
    if (!body.empty() && body.back() == '\x03') body.remove_suffix(1);
    if (!body.empty() && body.back() == '\x04') body.remove_suffix(1);
    while (out.size() < maxFields) {
        const size_t comma = body.find(',');
        // The cut is to the stored text alone. The whole field up to its comma is removed below,
        // so an overlong field does not shift the ones after it. For the last field `comma` is
        // npos, and the minimum still limits it to 63.
        out.emplace_back(body.substr(0, std::min(comma, kFieldChars)));
        if (comma == std::string_view::npos) break;
        body.remove_prefix(comma + 1);
    }
    return out;
}

// Returning a reference to a static empty string lets callers keep the result of a missing field.
// Through Num and Int such a field reads as 0, which the update methods mostly take as "no value".
const std::string& At(const std::vector<std::string>& f, size_t i) {
    static const std::string empty;
    return i < f.size() ? f[i] : empty;
}

// The leading number of a text (0 without one).
double Num(const std::string& text) { return std::atof(text.c_str()); }
int Int(const std::string& text) { return std::atoi(text.c_str()); }

std::string Price4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string Sizes(int bid, int ask) { return std::to_string(bid) + "x" + std::to_string(ask); }

constexpr pf::COLORREF kGreen = pf::RGB(0, 128, 0);
constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);

}  // namespace

// Blanks the header cells together with the figures behind them. firstFullQuote, linkPending and
// previousBid are not touched here.
void CStockBoxOptionsView::ClearQuoteDisplay() {
    for (pf::UINT id : {IDC_CHN_HIGH, IDC_CHN_LOW, IDC_CHN_CLOSE, IDC_CHN_OPEN, IDC_CHN_T, IDC_CHN_LAST, IDC_CHN_CHANGE,
                        IDC_CHN_SIZES, IDC_CHN_EXCHANGE, IDC_CHN_VOLUME, IDC_CHN_BID, IDC_CHN_ASK})
        SetControlText(static_cast<int>(id), "");
    secondPrice = 0;
    quote.Reset();
}

// A trade has its sub-kind in byte 2 and its symbol from byte 3. The volume is taken first,
// because a message without a price still counts for it; the price then drives last, change, high,
// low and open.
void CStockBoxOptionsView::ApplyTrade(const char* message, int length) {
    if (length < 3) return;
    const char sub = message[2];
    // Up to eight fields are split, although six are the most used, so that a count of exactly six
    // below cannot come from a longer message cut short.
    const std::vector<std::string> f = Fields(message, length, 3, 8);
    if (At(f, 0) != symbol) return;
    if (sub == '1') {
        SetControlText(IDC_CHN_VOLUME, At(f, 3));
        quote.volume = Int(At(f, 3));
    } else if (sub == '2') {
        // With six fields, field 5 is the day's volume and replaces the total. Otherwise field 3
        // is the size of this trade and is added: 1200 and a trade of 300 give 1500.
        if (f.size() == 6) {
            SetControlText(IDC_CHN_VOLUME, At(f, 5));
            quote.volume = Int(At(f, 5));
        } else {
            quote.volume += Int(At(f, 3));
            SetControlText(IDC_CHN_VOLUME, std::to_string(quote.volume));
        }
    }
    const double price = Num(At(f, 2));
    // No price, or one that is not a number, ends here, with the volume already applied.
    if (price == 0) return;
    const double change = price - quote.previousClose;
    // An unchanged price counts as a gain: a close of 100 and a trade at 100 show 0.0000 in green.
    changeColor = change >= 0 ? kGreen : kRed;
    SetControlText(IDC_CHN_CHANGE, Price4(change));
    secondPrice = price;
    if (price > quote.high) {
        quote.high = price;
        SetControlText(IDC_CHN_HIGH, Price4(price));
    }
    // A low of 0 stands for "none yet". Without that test no positive price could ever fall below
    // it. The high needs no such test, as a positive price exceeds 0.
    if (quote.low == 0 || quote.low > price) {
        quote.low = price;
        SetControlText(IDC_CHN_LOW, Price4(price));
    }
    // The first price seen serves as the open until an open arrives from the server.
    if (quote.open <= 0) {
        quote.open = price;
        SetControlText(IDC_CHN_OPEN, Price4(price));
    }
    quote.last = price;
    SetControlText(IDC_CHN_LAST, Price4(price));
}

// Fields count from byte 2: symbol, marker, bid, bid size, ask, ask size. A side that is missing
// or zero leaves its stored price and its cell as they were.
void CStockBoxOptionsView::ApplyBidAsk(const char* message, int length) {
    const std::vector<std::string> f = Fields(message, length, 2, 7);
    if (At(f, 0) != symbol) return;
    const double bid = Num(At(f, 2)), ask = Num(At(f, 4));
    if (bid > 0) quote.bid = bid;
    if (ask > 0) quote.ask = ask;
    // The colour must be chosen before previousBid is overwritten, or the comparison would be of
    // the bid with itself. A bid equal to the previous one gives red.
    bidColor = quote.bid > previousBid ? kGreen : kRed;
    previousBid = quote.bid;
    previousAsk = quote.ask;
    // The underlying's prices in one notation, as its last and change.
    if (bid > 0) SetControlText(IDC_CHN_BID, Price4(bid));
    if (ask > 0) SetControlText(IDC_CHN_ASK, Price4(ask));
    // A size of 0 means "unchanged", so the pair written below can combine a new size with a
    // stored one, as in "3x12".
    if (Int(At(f, 5)) != 0) quote.askSize = Int(At(f, 5));
    if (Int(At(f, 3)) != 0) quote.bidSize = Int(At(f, 3));
    SetControlText(IDC_CHN_SIZES, Sizes(quote.bidSize, quote.askSize));
    // The cell keeps its first character and takes the marker's second.
    const std::string current = ControlText(IDC_CHN_EXCHANGE);
    // A cell "NQ" and a marker "XP" give "NP". With a marker shorter than two characters the cell
    // shrinks to its first.
    std::string exchange;
    if (!current.empty()) exchange += current[0];
    if (At(f, 1).size() >= 2) exchange += At(f, 1)[1];
    SetControlText(IDC_CHN_EXCHANGE, exchange);
}

// Sets a single figure, chosen by the letter in byte 2, from field 2. Values of 0 are dropped
// before the switch, so no code can reset a figure to zero, the volume included.
void CStockBoxOptionsView::ApplyFieldUpdate(const char* message, int length) {
    if (length < 3) return;
    const char code = message[2];
    const std::vector<std::string> f = Fields(message, length, 3, 4);
    if (At(f, 0) != symbol) return;
    const double value = Num(At(f, 2));
    if (value == 0) return;
    switch (code) {
        case 'G':
            quote.open = value;
            SetControlText(IDC_CHN_OPEN, Price4(value));
            break;
        case 'E':
            quote.high = value;
            SetControlText(IDC_CHN_HIGH, Price4(value));
            break;
        case 'F':
            quote.low = value;
            SetControlText(IDC_CHN_LOW, Price4(value));
            break;
        case 'I':
            quote.previousClose = value;
            SetControlText(IDC_CHN_CLOSE, Price4(value));
            break;
        case 'A':
        case 'J': {
            // Both codes carry a last price and move high, low and change as a trade does, but
            // leave the open and the volume alone.
            secondPrice = value;
            quote.last = value;
            SetControlText(IDC_CHN_LAST, Price4(value));
            if (value > quote.high) {
                quote.high = value;
                SetControlText(IDC_CHN_HIGH, Price4(value));
            }
            if (quote.low == 0 || quote.low > value) {
                quote.low = value;
                SetControlText(IDC_CHN_LOW, Price4(value));
            }
            const double change = value - quote.previousClose;
            changeColor = change >= 0 ? kGreen : kRed;
            SetControlText(IDC_CHN_CHANGE, Price4(change));
            break;
        }
        case 'V':
            SetControlText(IDC_CHN_VOLUME, At(f, 2));
            quote.volume = Int(At(f, 2));
            break;
        default: break;
    }
}

// Handles three forms of the record in turn: a refusal, marked in field 1; the full snapshot,
// which sets everything; and a partial update, in which zero means "unchanged".
void CStockBoxOptionsView::ApplyLevel1(const char* message, int length) {
    const std::vector<std::string> f = Fields(message, length, 2, 26);
    if (At(f, 0) != symbol) return;
    const std::string& status = At(f, 1);
    // Refusals are handled before linkPending is looked at, so a symbol the server rejects is not
    // passed to the linked windows.
    if (!status.empty() && (status[0] == '*' || status[0] == '$')) {
        EnableOrderButtons(false);
        if (status[0] == '*')
            ErrorBox("'" + At(f, 0) + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND));
        else
            ErrorBox(pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + At(f, 0) + "'.");
        return;
    }
    // A full record ends in 0x04 and ETX. The raw message is tested because Fields has already
    // stripped both bytes.
    const bool snapshot = length >= 3 && message[length - 1] == '\x03' && message[length - 2] == '\x04';
    // One snapshot is taken while firstFullQuote is set; later ones are ignored and partial
    // records keep the header current.
    if (snapshot && firstFullQuote) return;
    if (linkPending) {
        // Cleared before the broadcast, so that a call that comes back here during it does not
        // broadcast again.
        linkPending = false;
        BroadcastLinkSymbol(this, At(f, 0).c_str(), 0);
    }
    if (snapshot) {
        firstFullQuote = true;
        std::string currency = At(f, 25);
        // A leading 'T' or 'F' is not part of the currency: "TUSD" becomes "USD".
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.erase(0, 1);
        quote.SetCurrency(currency);
        // The snapshot assigns zeros and empty fields too, so nothing from before it survives in
        // these figures.
        quote.open = Num(At(f, 2));
        quote.high = Num(At(f, 3));
        quote.low = Num(At(f, 4));
        quote.previousClose = Num(At(f, 5));
        quote.last = Num(At(f, 6));
        secondPrice = quote.last;
        quote.bid = Num(At(f, 7));
        quote.ask = Num(At(f, 8));
        bidColor = quote.bid > previousBid ? kGreen : kRed;
        previousBid = quote.bid;
        previousAsk = quote.ask;
        quote.bidSize = Int(At(f, 9));
        quote.askSize = Int(At(f, 10));
        quote.volume = Int(At(f, 11));
        // The record's prices in the notation of every later update; an empty field stays empty.
        const auto shown = [](const std::string& text) { return text.empty() ? std::string() : Price4(Num(text)); };
        SetControlText(IDC_CHN_OPEN, shown(At(f, 2)));
        SetControlText(IDC_CHN_HIGH, shown(At(f, 3)));
        SetControlText(IDC_CHN_LOW, shown(At(f, 4)));
        SetControlText(IDC_CHN_CLOSE, shown(At(f, 5)));
        SetControlText(IDC_CHN_LAST, shown(At(f, 6)));
        SetControlText(IDC_CHN_BID, shown(At(f, 7)));
        SetControlText(IDC_CHN_ASK, shown(At(f, 8)));
        SetControlText(IDC_CHN_VOLUME, At(f, 11));
        SetControlText(IDC_CHN_EXCHANGE, At(f, 1));
        SetControlText(IDC_CHN_SIZES, At(f, 9) + "x" + At(f, 10));
        const double change = quote.last - quote.previousClose;
        changeColor = change >= 0 ? kGreen : kRed;
        SetControlText(IDC_CHN_CHANGE, Price4(change));
        companyName = At(f, 20);
        if (pf::Document* doc = GetDocument()) doc->SetTitle(ChainTitleWithCompany(doc->GetTitle(), companyName));
        return;
    }
    // Stores and shows a price unless it is zero; an empty field also parses to zero.
    auto update = [this](double v, double& field, pf::UINT id) {
        if (v == 0) return;
        field = v;
        SetControlText(static_cast<int>(id), Price4(v));
    };
    update(Num(At(f, 2)), quote.open, IDC_CHN_OPEN);
    update(Num(At(f, 3)), quote.high, IDC_CHN_HIGH);
    update(Num(At(f, 4)), quote.low, IDC_CHN_LOW);
    update(Num(At(f, 5)), quote.previousClose, IDC_CHN_CLOSE);
    update(Num(At(f, 6)), quote.last, IDC_CHN_LAST);
    // update() may have left quote.last alone, so secondPrice follows when this record really
    // carried a last price.
    if (Num(At(f, 6)) != 0) secondPrice = quote.last;
    const double bid = Num(At(f, 7)), ask = Num(At(f, 8));
    if (bid > 0) quote.bid = bid;
    if (ask > 0) quote.ask = ask;
    if (bid > 0 || ask > 0) {
        bidColor = quote.bid > previousBid ? kGreen : kRed;
        previousBid = quote.bid;
        previousAsk = quote.ask;
    }
    if (Int(At(f, 9)) != 0) quote.bidSize = Int(At(f, 9));
    if (Int(At(f, 10)) != 0) quote.askSize = Int(At(f, 10));
    if (Int(At(f, 11)) != 0) {
        quote.volume = Int(At(f, 11));
        SetControlText(IDC_CHN_VOLUME, At(f, 11));
    }
    SetControlText(IDC_CHN_SIZES, Sizes(quote.bidSize, quote.askSize));
    // Computed even without a new last price, so that a record bringing a new previous close
    // corrects the change as well.
    const double change = secondPrice - quote.previousClose;
    changeColor = change >= 0 ? kGreen : kRed;
    SetControlText(IDC_CHN_CHANGE, Price4(change));
}
