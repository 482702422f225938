// The basket window's intake: the dispatcher's frames into the ring, and their effect on the
// lines of the shown basket when the user-interface thread drains it.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "baskets/Baskets.h"
#include "net/FieldHelpers.h"
#include "shell/controls/FractionPrice.h"
#include "trading/BasketStore.h"

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
constexpr char kFullMark = '\x04';
constexpr size_t kLevel1Fields = 26;
constexpr size_t kCurrencyChars = 7;

using Fields = CommaFieldViews<kLevel1Fields>;

// The text from `start` to the ETX (or the end), and whether the byte before the ETX marks a
// complete Level I record; the mark is not part of the last field.
struct Body {
    std::string_view text;
    bool full = false;
};

Body FrameBody(const char* m, int length, int start) {
    int end = length;
    while (end > 0 && m[end - 1] == '\0') --end;
    if (end > 0 && m[end - 1] == kEtx) --end;
    Body b;
    b.full = length > 1 && end > 0 && m[end - 1] == kFullMark;
    if (b.full) --end;
    if (start < end) b.text = std::string_view(m + start, static_cast<size_t>(end - start));
    return b;
}

double Decimal(std::string_view text) {
    const double v = ParseFractionPrice(text, ' ');
    return std::isfinite(v) ? v : 0.0;
}

// A futures line reads its contract's notation from the table every futures window shares,
// after the quote's descriptor.
void TakeLineNotation(CBasketLine& line, std::string_view descriptor, bool record) {
    if (line.symbolType == 'F') TakeFuturesReading(line.symbol, descriptor, record, line.fractionFlag, line.fractionCode);
}

// A price as the line reads it: in fractions for a futures line quoted in them.
double LinePrice(std::string_view text, const CBasketLine& line) {
    return ReadFuturesPrice(text, line.symbolType == 'F' && line.fractionFlag == 1 ? line.fractionCode : ' ');
}

}  // namespace

// ---------------------------------------------------------------- intake

void CBaskets::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    if (len < 2 || message[0] != kSoh) return;
    const char type = message[1];
    if (type != '2' && type != '3' && type != '4' && type != '6' && type != 'k') return;
    // The log-in data's end rebuilds the lists: it is never dropped, whatever the ring holds.
    const MessageClass cls = type == 'k' ? MessageClass::Protected : ClassifyMessage(message, len);
    m_pRing->PutAndPost(m_hWnd, message, len, cls);
}

pf::LRESULT CBaskets::OnServerData(pf::WPARAM, pf::LPARAM) {
    DrainRing();
    return 0;
}

int CBaskets::DrainRing() {
    if (!m_bReady.load()) return 0;
    return m_pRing->DrainOnUiThread([this](const char* message, int length) { HandleServerData(message, length); });
}

void CBaskets::HandleServerData(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kSoh) return;
    switch (message[1]) {
        case '2': ApplyTrade(message, length); break;
        case '3': ApplyBidAsk(message, length); break;
        case '4': ApplyFieldUpdate(message, length); break;
        case '6': ApplyLevel1(message, length); break;
        case 'k': RebuildFromStore(); break;
        default: break;
    }
}

void CBaskets::RebuildFromStore() {
    // The store may have been replaced: whatever the window held goes back first, so a second
    // rebuild neither lists a name twice nor holds a symbol twice.
    ReleaseAllSubscriptions();
    m_Grid.SetShownName({});
    m_Grid.DeleteAllItems();
    FillNameList();
    OnSelectBasket();
}

// Calls fn(line) for every line of the shown basket, under the store's lock.
template <class Fn>
void CBaskets::ForShownLines(Fn&& fn) {
    CSymbolArrayMap* store = Store();
    const std::string& shown = ShownName();
    if (store == nullptr || shown.empty()) return;
    store->WithBaskets([&](CSymbolArrayMap::Map& map) {
        auto it = map.find(shown);
        if (it == map.end()) return;
        for (const auto& line : it->second->Items()) fn(*line);
    });
}

void CBaskets::ApplyTrade(const char* m, int length) {
    const Fields f(FrameBody(m, length, 3).text);
    const std::string_view symbol = f[0];
    if (symbol.empty()) return;
    ForShownLines([&](CBasketLine& line) {
        if (symbol == line.symbol) {
            TakeLineNotation(line, f[1], false);
            const double price = LinePrice(f[2], line);
            if (price != 0) line.last = price;
        }
        if (line.symbolType == 'O' && symbol == line.underlying) {
            const double price = Decimal(f[2]);
            if (price != 0) line.underlyingLast = price;
        }
    });
}

void CBaskets::ApplyBidAsk(const char* m, int length) {
    const Fields f(FrameBody(m, length, 2).text);
    const std::string_view symbol = f[0];
    if (symbol.empty()) return;
    ForShownLines([&](CBasketLine& line) {
        if (symbol != line.symbol) return;
        TakeLineNotation(line, f[1], false);
        const double bid = LinePrice(f[2], line);
        const double ask = LinePrice(f[4], line);
        if (bid != 0) line.bid = bid;
        if (ask != 0) line.ask = ask;
    });
}

void CBaskets::ApplyFieldUpdate(const char* m, int length) {
    if (length < 3 || m[2] != 'W') return;
    const Fields f(FrameBody(m, length, 3).text);
    const std::string_view symbol = f[0];
    if (symbol.empty()) return;
    const double value = Decimal(f[2]);
    ForShownLines([&](CBasketLine& line) {
        if (symbol == line.symbol) line.quoteValue = value;
    });
}

void CBaskets::ApplyLevel1(const char* m, int length) {
    const Body body = FrameBody(m, length, 2);
    const Fields f(body.text);
    const std::string_view symbol = f[0];
    const std::string_view status = f[1];
    if (symbol.empty()) return;

    if (!status.empty() && (status[0] == '*' || status[0] == '$')) {
        // Not known or not permitted: the line stays, only its subscription goes.
        int kind = -1;
        ForShownLines([&](CBasketLine& line) {
            if (kind < 0 && symbol == line.symbol) kind = KindOfLine(line);
        });
        if (kind >= 0) ForgetSubscription(symbol, kind);
        return;
    }
    if (!body.full) return;

    const char listing = CharAt(status, 0);
    // US stock quotes carry a one-letter code ("Q"): a missing class letter reads as a blank, a stock.
    const char instrument = status.size() > 2 ? status[2] : ' ';
    const char code = CharAt(status, 1);
    std::string currency(f[25].substr(0, kCurrencyChars));
    if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.erase(0, 1);

    struct UnderlyingMove {
        std::string from, to;
    };
    std::vector<UnderlyingMove> moves;
    ForShownLines([&](CBasketLine& line) {
        if (line.symbolType == 'O' && symbol == line.underlying) line.underlyingLast = Decimal(f[6]);
        if (symbol != line.symbol) return;
        if (listing != '\0') line.listingCode = listing;
        if (instrument == 'F') {
            // The format first: the prices of this very record are written in it.
            TakeLineNotation(line, status, true);
            line.tickSize = line.fractionFlag == 1 ? FractionTickSize(line.fractionCode) : Decimal(f[17]);
            line.priceFormat = line.fractionFlag == 1 || (code >= 'g' && code <= 'i') || code == '\0' ? '0' : code;
        }
        line.last = LinePrice(f[6], line);
        line.bid = LinePrice(f[7], line);
        line.ask = LinePrice(f[8], line);
        switch (instrument) {
            case ' ':
                if (line.symbolType == 'S') {
                    if (!f[23].empty()) CBasketLine::SetText(line.stockText, f[23].substr(0, 4));
                    CBasketLine::SetText(line.symbolSuffix, f[21]);
                    CBasketLine::SetText(line.secondText, f[22]);
                }
                line.quoteValue = Decimal(f[24]);
                break;
            case 'F':
                line.secondPrice = Decimal(f[16]);
                line.maintenancePrice = Decimal(f[15]);
                line.tickValue = Decimal(f[19]);
                line.quoteValue = Decimal(f[24]);
                CBasketLine::SetText(line.currency, currency);
                break;
            case 'O':
                if (line.symbolType != 'O') break;
                CBasketLine::SetText(line.contractText, f[14]);
                line.strike = Decimal(f[19]);
                CBasketLine::SetText(line.symbolSuffix, f[21]);
                CBasketLine::SetText(line.secondText, f[22]);
                if (f[20] != line.underlying) {
                    moves.push_back({line.underlying, std::string()});
                    CBasketLine::SetText(line.underlying, f[20]);
                    moves.back().to = line.underlying;
                    line.underlyingLast = 0;
                }
                break;
            default: break;
        }
    });
    // Each option line holds its underlying once, for as long as it names it.
    for (const UnderlyingMove& mv : moves) {
        if (!mv.from.empty()) UnsubscribeSymbol(mv.from, kStock);
        SubscribeSymbol(mv.to, kStock);
    }
}
