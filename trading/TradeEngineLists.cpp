// The order lists of the main server: "TL", the day's orders of the account (log-in and account
// switch), which rebuilds the working orders, and "HS", the order history the trade manager asked
// for, which is only forwarded.
//
// A "TL" that comes again (the log-in after a reconnect) must not double the orders' history: a
// row whose state an order already holds as one of its versions adds nothing.
#include <cstring>

#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/ServerOrder.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"
#include "trading/WindowMessages.h"

using namespace trade_events;

namespace {

// Byte 6 holds the row's letter and the comma fields start at byte 10. A message of 7 to 10 bytes
// is therefore still accepted, but with every field empty.
constexpr int kListFieldsFrom = 10;

// Turns the list's letter into the status the engine stores. MapHistoryStatus reads the same
// letters differently: 'A' gives 'd' here and 'a' there, 'D' the reverse, and 'H' gives 'c' here
// but stays 'H' there, so the two tables cannot be merged. Letters without a case, such as 'E' or
// 'J', pass through unchanged.
char MapListStatus(char letter) {
    switch (letter) {
    case 'A': return 'd';
    case 'B': return 'H';
    case 'D': return 'a';
    case 'H': return 'c';
    case 'M': return 'm';
    case 'S': return 'M';
    default: return letter;
    }
}

// Differs from the order list in 'P' as well: it becomes 'F' once part of the order is filled,
// which the caller finds by comparing the unfilled and quantity fields.
char MapHistoryStatus(char letter, bool somethingFilled) {
    switch (letter) {
    case 'A': return 'a';
    case 'B': return 'H';
    case 'D': return 'd';
    case 'H': return 'H';
    case 'M': return 'm';
    case 'S': return 'M';
    case 'P': return somethingFilled ? 'F' : 'P';
    default: return letter;
    }
}

// strchr also finds the terminating zero of the set, so without the first test a zero status would
// count as a member of every set.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// The two route names are replaced only when the session flag is 1; with another flag, or for
// another route, the text goes out as it came.
std::string RouteOf(const char* route, int sessionFlag) {
    if (sessionFlag == 1) {
        if (std::strcmp(route, "SIAC") == 0) return "NYSE";
        if (std::strcmp(route, "SIA+") == 0) return "NYS+";
    }
    return route;
}

// "DAY", "GTC", ... for the letters that have a word; the field as it came otherwise.
std::string TifWord(const char* field, bool withSec) {
    // The order list passes true for withSec and the history false, so a field starting with 'S'
    // becomes a word only in order list rows. An empty field has a zero first character and comes
    // back empty.
    const char c = field[0];
    if (c == 'D' || c == 'G' || c == 'I' || c == 'M' || (withSec && c == 'S')) return TifText(c);
    return field;
}

// Times, ids and references are left out on purpose of the comparison: a row sent again with only
// those changed is still the same state. Prices must be equal as doubles, without a tolerance.
bool SameState(const COrderTicket& a, const COrderTicket& b) {
    return a.GetStatus() == b.GetStatus() && a.GetQuantity() == b.GetQuantity() &&
           a.GetUnfilledQty() == b.GetUnfilledQty() && a.GetPrice() == b.GetPrice() && a.GetSide() == b.GetSide() &&
           std::strcmp(a.GetSymbol(), b.GetSymbol()) == 0;
}

}  // namespace

// Handles one message of the list at a time. A row is parsed into a ticket, merged into the
// working orders and then shown in the trade managers; a '*' or '@' marker carries no row and
// makes the engine recount the executed volume from what is stored.
void CTradeEngine::OnOrderList(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 7) {
        ++m_Dropped;
        return;
    }
    const char marker = message[6];
    if (marker == '*' || marker == '@') {
        // The executed volume, recounted from every filled version of every working order.
        long total = 0, stock = 0, futures = 0, options = 0;
        // Each version with status 'E' or 'F' adds its own last fill, so a stock order filled by
        // 100 and then 200 counts 300. The sums replace the account's figures instead of adding to
        // them, which keeps a repeated list from counting twice. Kind 'B' enters no sum.
        for (const COrderEntryInfo& e : GetWorkingOrders()->Entries()) {
            if (!e.versions) continue;
            for (const CTicketPtr& v : e.versions->Versions()) {
                if (v->GetStatus() != 'E' && v->GetStatus() != 'F') continue;
                const long fill = v->GetLastFill();
                const char kind = v->GetOrderKind();
                if (kind != 'B') total += fill;
                if (kind == 'S') stock += fill;
                else if (kind == 'F') futures += fill;
                else if (kind == 'O') options += fill;
            }
        }
        auto clamp = [](long v) { return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
        GetAccount()->Update([&](CAccountFigures& a) {
            a.executedVolume = clamp(total);
            a.stockSharesExecuted = clamp(stock);
            a.futuresContractsExecuted = clamp(futures);
            a.optionContractsExecuted = clamp(options);
        });
        NotifyInfoBars(WriteExecutedCounts({stock, futures, options}));
        const std::string refresh = WriteSignal(0x05);
        ToKind(WindowKind::Futures, refresh);
        ToKind(WindowKind::FuturesDome, refresh);
        return;
    }

    CommaField f[24];
    // The fields are read below whether or not the row had any, so a short message must leave each
    // one as an empty string.
    if (textLength > kListFieldsFrom) SplitCommaFields(message + kListFieldsFrom, textLength - kListFieldsFrom, f, 24);
    else
        for (auto& field : f) field[0] = '\0';

    const char status = MapListStatus(marker);
    int quantity = 0, open = 0;
    // Both quantities are checked before anything is stored or sent, so an unreadable row only
    // raises the dropped count.
    if (!ReadServerQuantity(f[4], quantity) || !ReadServerQuantity(f[5], open)) {
        ++m_Dropped;
        return;
    }
    const bool reserve = std::strcmp(f[14], "RSL") == 0 || std::strcmp(f[14], "RSM") == 0;
    const std::string route = RouteOf(f[16], GetAccount()->GetSessionFlag());
    CServerOrder r;
    r.kind = f[18][0];
    r.orderId = f[8];
    r.symbol = f[0];
    r.underlying = f[17];
    r.side = f[1][0];
    r.tradeType = f[13][0];
    r.condition = f[14];
    r.route = route;
    r.qualifier = f[2];
    r.mmid = f[6];
    r.openClose = f[12];
    r.tif = f[10][0];
    r.tifPeriod = ToInt(f[11]);
    r.price = ToDouble(f[3]);
    // A reserve's field is its shown quantity, kept in the stop price as well.
    r.stopPrice = reserve ? static_cast<double>(ToInt(f[15])) : ToDouble(f[15]);
    r.quantity = quantity;
    r.open = open;
    r.statusTime = f[7];
    COrderTicket t;
    FillServerOrder(t, r);
    if (reserve) t.SetDisplayType(ToInt(f[15]));
    // For a quantity of 500 with 200 open this stores 300. The marker's recount later adds up this
    // value for rows with status 'E' or 'F'.
    t.SetLastFill(quantity - open);   // both in range: no overflow
    t.SetSendTime(f[7]);
    t.SetMarketReference(f[9]);
    t.SetLiquidityFlag(f[19][0]);
    // The last four fields are optional and may come in any order, because each names itself: '?',
    // a digit from 1 to 4, one character that is not checked, then the value. "?1=12.5" sets the
    // OCO price to 12.5. The test for a third character keeps the pointer from passing the end of
    // a bare "?1".
    for (int i = 20; i < 24; ++i) {
        if (f[i][0] != '?' || f[i][1] < '1' || f[i][1] > '4') continue;
        const char* value = f[i][2] != '\0' ? f[i] + 3 : "";
        switch (f[i][1]) {
        case '1': t.SetOcoPrice(ToDouble(value)); break;
        case '2': t.SetOcoText(value); break;
        case '3': t.SetOcoSecondPrice(ToDouble(value)); break;
        case '4': t.SetCurrency(value); break;
        default: break;
        }
    }
    // A sell of kind 'B' is kept as a stock order with the bullet mark. This has to come before
    // the ticket is stored and its kind is tested below, so that its fills count as stock and the
    // stock positions page is refreshed.
    if (t.GetOrderKind() == 'B' && t.GetSide() == 'S') {
        t.SetOrderKind('S');
        t.SetBullet(1);
    }
    t.SetStatus(status);

    const std::string id = f[8];
    auto working = GetWorkingOrders();
    if (auto entry = working->FindEntry(id)) {
        // All versions are searched, not just the newest, since the order may have moved on after
        // the state the server now repeats.
        bool known = false;
        for (const CTicketPtr& v : entry->Versions())
            if (SameState(*v, t)) known = true;
        if (!known) entry->AddBack(t);   // the row is the order's oldest known state
    } else {
        working->AppendEntry(t, id);
    }
    // The sets are tested against the mapped status, not the letter received. An ended order gets
    // entry status 'D' even when its row added no version.
    if (IsOneOf(status, "EJLOTX4")) working->SetEntryStatus(id, 'D');

    COrderRow row = RowOf(t, kWmListedOrder);
    row.filled = Int(t.GetLastFill());
    row.tif = TifWord(f[10], true);
    row.serverText.clear();
    row.liquidity = RowLetter(t.GetLiquidityFlag());
    ToTradeManagers(WriteOrderRow(row));
    // Statuses 'H' and 'c' are in neither this set nor the ended one below, so such orders get
    // only the plain row already sent.
    if (IsOneOf(status, "BCDFGMPadm")) {
        ToTradeManagers(OpenOrderChange(t, id, kWmListedOpenOrder));
        const char kind = t.GetOrderKind();
        if (kind == 'S') ToTradeManagers(WriteSignal(kWmStockPositions));
        else if (kind == 'O') ToTradeManagers(WriteSignal(kWmOptionPositions));
        else if (kind == 'F') ToTradeManagers(WriteSignal(kWmFuturesPositions));
    }
    // The same row goes out a second time under the type for ended orders; apart from the type
    // nothing in it changes.
    if (IsOneOf(status, "4EJLOTX")) {
        row.type = kWmListedEndedOrder;
        ToTradeManagers(WriteOrderRow(row));
    }
}

// Up to the unfilled quantity the fields stand as in the order list. Here a filled quantity
// follows at index 6, which moves the later ones up by one: the order id is field 9 instead of 8,
// the route 17 instead of 16.
void CTradeEngine::OnOrderHistory(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 7) {
        ++m_Dropped;
        return;
    }
    const char marker = message[6];
    if (marker == '*' || marker == '@') {
        ToTradeManagers(WriteHistoryMark(marker));
        return;
    }
    CommaField f[24];
    if (textLength > kListFieldsFrom) SplitCommaFields(message + kListFieldsFrom, textLength - kListFieldsFrom, f, 24);
    else
        for (auto& field : f) field[0] = '\0';

    // The two fields are compared as text: with quantity "500" and unfilled "200" a 'P' becomes
    // 'F', with "500" in both it stays 'P'.
    const char status = MapHistoryStatus(marker, std::strcmp(f[5], f[4]) != 0);
    const std::string statusText =
        status == '4' ? pf::LoadString(IDS_REASON_CANCELLED_AT_MARKET) : COrderTicket::GetStatusText(status);

    const std::string_view condition = f[15];
    const char tradeType = f[14][0];
    std::string word;
    // The first match wins, so a trailing stop reads "TRAIL" even if field 13 says "ST". "STP" and
    // "STL" are translated for trade types 'O' and 'F' only; a condition that matches nothing is
    // shown as received.
    if (condition == "RSL") word = "RESERVE LMT";
    else if (condition == "RSM") word = "RESERVE MKT";
    else if (condition == "TSS") word = "TRAIL";
    else if (condition == "LOS") word = "STOP MKT";
    else if ((tradeType == 'O' || tradeType == 'F') && condition == "STP") word = "STOP MKT";
    else if ((tradeType == 'O' || tradeType == 'F') && condition == "STL") word = "STOP LMT";
    else if (tradeType != 'O' && tradeType != 'F' && std::strcmp(f[13], "ST") == 0) word = "STOP LMT";
    else word = std::string(condition);

    std::string side;
    // Only trade type 'S' separates a bullet sell from a short sale, by field 19. A side other
    // than 'B' or 'S' stays empty, and the joined text then starts with a space.
    if (f[1][0] == 'B') side = "BUY";
    else if (f[1][0] == 'S') side = tradeType != 'S' ? "SELL" : f[19][0] == 'B' ? "BULLET SELL" : "SELL SHORT";

    COrderRow row;
    row.type = kWmHistoryRow;
    row.status = status;
    row.statusText = statusText;
    row.sideAndType = side + " " + word;
    // The three quantities are passed on as text and never parsed, so no history row is dropped
    // for a bad number.
    row.quantity = f[4];
    row.filled = f[6];
    row.unfilled = f[5];
    row.symbol = f[0];
    row.price = RowPrice(ToDouble(f[3]));
    row.mmid = f[7];
    row.route = RouteOf(f[17], GetAccount()->GetSessionFlag());
    row.qualifier = f[2];
    row.tif = TifWord(f[11], false);
    row.eventTime = f[8];
    row.orderId = f[9];
    row.condition = f[15];
    row.liquidity = RowLetter(f[20][0]);
    row.stopPrice = RowPrice(ToDouble(f[16]));
    row.currency = "USD";
    ToTradeManagers(WriteOrderRow(row));
}
