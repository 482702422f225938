// Sending baskets: the three send buttons turn lines of the shown basket into order tickets,
// confirm and post them; a line that cannot go gets its reason in the "Message" cell.
//
// The lines are copied under the store's lock and the lock is released before the first
// confirmation: the dispatcher adds the server's lines under the same lock and must never wait
// for the user. What the send learnt (routes the line is sent on, the Message texts) goes back
// into the store and the grid at the end, each line found again under the lock; a line deleted
// or changed meanwhile is left alone.
//
// Threading: the user-interface thread.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baskets/Baskets.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/ReferenceData.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockOrderRules.h"
#include "trading/BasketStore.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

struct CBaskets::SendPass {
    struct Item {
        const CBasketLine* origin = nullptr;   // identity only: never followed once the lock is gone
        CBasketLine line;                      // what the tickets are made from
        std::string route;                     // the route the line held when it was copied
        int row = 0;
        bool noted = false;
        std::string message;
    };
    std::string basket;
    std::vector<Item> items;
    Item* current = nullptr;   // the line being sent

    Item* ItemAt(int row) {
        if (current != nullptr && current->row == row) return current;
        for (Item& item : items)
            if (item.row == row) return &item;
        return nullptr;
    }
};

namespace {

constexpr const char* kLongExisting = "Long Position Existing.";
constexpr const char* kShortExisting = "Short Position Existing.";

bool Eq(const char* field, std::string_view text) { return std::string_view(field) == text; }

// A reserve that the exchange holds itself: the whole quantity goes out at once with the shown
// part as its display size, so the client keeps no copy. Only stocks have such orders: an option
// or futures line goes out on its own route, and a copy is kept of what it does not show.
bool IsExchangeHeldReserve(const CBasketLine& line) {
    return line.symbolType == 'S' && line.orderType == 'R' && Eq(line.route, "ARCA") && Eq(line.condition, "LMT");
}

bool IsEuropeanRoute(const CBasketLine& line) { return Eq(line.route, "ENXT") || Eq(line.route, "XTRA"); }

char AccountType() {
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) return account->GetAccountType();
    return ' ';
}

double MarginThreshold() {
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) return account->GetMarginPriceThreshold();
    return 0.0;
}

std::string RouteRefusal(std::string_view route) { return std::string(route) + " " + pf::LoadString(IDS_ROUTE_NOT_AVAILABLE); }

// Why a stop or stop-limit order may not go out at these prices, by its side as the stop dialog
// and its callers judge it ('B' buys; a sell or a short sale sells): empty when it may. `stop`
// is the line's price, `limit` its stop limit price.
std::string StopRefusal(char side, std::string_view condition, double stop, double limit, double bid, double ask) {
    const bool buy = side == 'B';
    if (condition == "STP") {
        if (buy && stop < bid) return CStockBox::FormatPriceMessage(IDS_BUY_STOP_BELOW_BID, stop, bid);
        if (!buy && stop > ask) return CStockBox::FormatPriceMessage(IDS_SELL_STOP_ABOVE_ASK, stop, ask);
    } else if (condition == "STL") {
        // A stop limit order without a limit would go out priced at 0.
        if (!(limit > 0.0)) return pf::LoadString(IDS_PRICE_ZERO);
        if (buy && !(stop < limit)) return pf::LoadString(IDS_BUY_STOP_LIMIT_ORDER);
        if (!buy && !(stop > limit)) return pf::LoadString(IDS_SELL_STOP_LIMIT_ORDER);
    }
    return {};
}

// "MKT", "LMT", "STP" and "STL" as held (a stop limit order's limit as its stop price); false
// for any other condition.
bool TakeOptionOrFuturesCondition(const CBasketLine& line, COrderTicket& ticket) {
    if (Eq(line.condition, "MKT") || Eq(line.condition, "LMT") || Eq(line.condition, "STP")) {
        ticket.SetTradeCondition(line.condition);
        return true;
    }
    if (Eq(line.condition, "STL")) {
        ticket.SetTradeCondition(line.condition);
        ticket.SetStopPrice(line.stopLimitPrice);
        return true;
    }
    return false;
}

int Quantity(const std::shared_ptr<CPositionList>& list, std::string_view key) {
    return list ? list->GetQuantity(key) : 0;
}

void SetQuantity(COrderTicket& ticket, int n) {
    ticket.SetQuantity(n);
    ticket.SetUnfilledQty(n);
}

}  // namespace

// ---------------------------------------------------------------- checks

bool CBaskets::CheckReadyToTrade() {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return true;
    ShowMessageBox(OrderGateText(why));
    return false;
}

void CBaskets::NoteLineMessage(int row, std::string text) {
    if (m_pSendPass != nullptr) {
        if (SendPass::Item* item = m_pSendPass->ItemAt(row)) {
            item->noted = true;
            item->message = std::move(text);
        }
        return;
    }
    SetMessageCell(row, text);
}

bool CBaskets::FillTicketFromLine(CBasketLine& line, COrderTicket& ticket, int row) {
    auto refuse = [&](std::string text) {
        NoteLineMessage(row, std::move(text));
        return false;
    };
    auto refuseId = [&](uint32_t id) { return refuse(pf::LoadString(id)); };

    if (line.listingCode == ' ') return refuseId(IDS_BASKET_BAD_EXCHANGE);
    const std::string_view key = line.symbol;
    if (key.size() <= 2) return false;
    const char type = line.symbolType;
    if (type != 'S' && type != 'O' && type != 'F') return refuseId(IDS_BASKET_BAD_TRADE_TYPE);
    const std::string_view country = key.substr(0, 2);
    if (type == 'F' && !(line.maintenancePrice > 0.0)) return refuseId(IDS_BASKET_NO_MAINTENANCE);

    ticket.SetSymbol(key);
    ticket.SetAccount(g_SelectedAccount.Get());
    ticket.SetCurrency(line.currency);
    const bool reserve = line.orderType == 'R';
    if (reserve && line.reserveQuantity < line.quantity) return refuseId(IDS_RESERVE_BELOW_DISPLAY);

    const double price = Eq(line.condition, "MKT") ? line.last : line.price;
    ticket.SetPrice(price);
    ticket.SetEntryPrice(price);
    if (!(price > 0.0)) return refuseId(IDS_PRICE_ZERO);

    const bool exchangeHeld = IsExchangeHeldReserve(line);
    if (exchangeHeld) {
        SetQuantity(ticket, line.reserveQuantity);
        ticket.SetDisplayType(line.quantity);
    } else {
        SetQuantity(ticket, line.quantity);
    }
    if (ticket.GetQuantity() <= 0) return refuseId(IDS_QUANTITY_ZERO);

    ticket.SetTIFType(line.tif);
    ticket.SetTIFPeriod(line.period);
    const char account = AccountType();
    ticket.SetTradeType(account == 'D' || account == 'P' || account == 'S' ? 'M' : account);
    ticket.SetUserName(g_UserName.Get());
    ticket.SetLastFill(0);
    ticket.SetOrderId(std::to_string(NextOrderRefId()));
    ticket.SetStatus('S');
    ticket.SetSecondPrice(line.last);

    const std::string stopRefusal =
        StopRefusal(line.side, line.condition, line.price, line.stopLimitPrice, line.bid, line.ask);

    if (type == 'F') {
        ticket.SetOrderKind('F');
        ticket.SetUnderlying(std::string(1, line.priceFormat));
        if (line.side != 'B' && line.side != 'S') return refuseId(IDS_BASKET_BAD_SIDE);
        ticket.SetSide(line.side);
        if (!TakeOptionOrFuturesCondition(line, ticket)) return refuseId(IDS_BASKET_BAD_CONDITION);
        // CBOT: 'B', or 'O' as the futures windows read the same quote.
        if (line.listingCode == 'C') CBasketLine::SetText(line.route, "CME");
        else if (line.listingCode == 'B' || line.listingCode == 'O') CBasketLine::SetText(line.route, "CBOT");
        ticket.SetRoute(line.route);
        if (!IsRouteAvailable(line.route)) return refuse(RouteRefusal(line.route));
        ticket.SetTickValue(line.tickValue);
        ticket.SetTickSize(line.tickSize);
        ticket.SetSecondPrice(line.secondPrice);
        if (Eq(line.condition, "STP") && Eq(line.route, "CME")) return refuseId(IDS_CME_NO_STOP_MARKET);
        if (Eq(line.condition, "STL") && Eq(line.route, "CBOT")) return refuseId(IDS_BASKET_CBOT_NO_STOP_LIMIT);
        if (!stopRefusal.empty()) return refuse(stopRefusal);
        return true;
    }

    if (type == 'O') {
        ticket.SetOrderKind('O');
        if (line.side == 'B') {
            if (!Eq(line.openClose, "OP") && !Eq(line.openClose, "CL")) return refuseId(IDS_BASKET_BAD_SOURCE);
        } else if (line.side == 'S') {
            if (!Eq(line.openClose, "OP") && !Eq(line.openClose, "CL") && !Eq(line.openClose, "CV"))
                return refuseId(IDS_BASKET_BAD_SOURCE);
        } else {
            return refuseId(IDS_BASKET_BAD_SIDE);
        }
        ticket.SetSide(line.side);
        ticket.SetOpenCloseCode(line.openClose);
        ticket.SetUnderlying(line.underlying);
        ticket.SetMMID(line.mmid);
        if (!TakeOptionOrFuturesCondition(line, ticket)) return refuseId(IDS_BASKET_BAD_CONDITION);
        if (!stopRefusal.empty()) return refuse(stopRefusal);
        if (!IsRouteAvailable("SIS")) return refuse(RouteRefusal("SIS"));
        CBasketLine::SetText(line.route, "SIS");
        ticket.SetRoute("SIS");
        ticket.SetQualifier(line.qualifier);
        ticket.SetOptionRight(key[key.size() - 2] < 'M' ? '1' : '0');
        ticket.SetContractText(line.contractText);
        ticket.SetStrike(line.strike);
        ticket.SetSecondPrice(line.underlyingLast);
        return true;
    }

    // Stock.
    ticket.SetOrderKind('S');
    if (line.side == 'B' || line.side == 'S') {
        ticket.SetSide(line.side);
    } else if (line.side == 'T') {
        ticket.SetSide('S');
        ticket.SetTradeType('S');
    } else {
        return refuseId(IDS_BASKET_BAD_SIDE);
    }
    ticket.SetMMID(line.mmid);
    if (Eq(line.condition, "MKT") || Eq(line.condition, "LMT")) {
        ticket.SetTradeCondition(line.condition);
    } else if (Eq(line.condition, "STP")) {
        ticket.SetTradeCondition("LOS");
        ticket.SetOpenCloseCode("ST");
    } else if (Eq(line.condition, "STL")) {
        ticket.SetTradeCondition("LMT");
        ticket.SetOpenCloseCode("ST");
        ticket.SetStopPrice(line.stopLimitPrice);
    } else {
        return refuseId(IDS_BASKET_BAD_CONDITION);
    }
    if (exchangeHeld) ticket.SetTradeCondition("RSL");
    if (!stopRefusal.empty()) return refuse(stopRefusal);

    if (country == "US") {
        if (IsRouteAllowedForListing(line.route, line.listingCode) == 0) return refuse(RouteRefusal(line.route));
    } else if (country == "FR" || country == "BE" || country == "NL" || country == "DE") {
        CBasketLine::SetText(line.route, country == "DE" ? "XTRA" : "ENXT");
        if (!IsRouteAvailable(line.route)) return refuse(RouteRefusal(line.route));
    } else {
        return refuseId(IDS_BASKET_BAD_COUNTRY);
    }
    ticket.SetRoute(line.route);
    ticket.SetQualifier(line.qualifier);
    ticket.SetSymbolSuffix(line.symbolSuffix);
    ticket.SetEuroText(line.secondText);
    return true;
}

// ---------------------------------------------------------------- posting

bool CBaskets::PostBasketOrder(std::unique_ptr<COrderTicket> ticket) {
    return PostBasketOrder(std::move(ticket), 0, nullptr) == PostStep::Sent;
}

CBaskets::PostStep CBaskets::PostBasketOrder(std::unique_ptr<COrderTicket> ticket, int reserveRemainder,
                                             std::string* refusal) {
    if (!ticket) return PostStep::NotSent;
    COrderTicket& t = *ticket;
    if (t.GetOrderKind() == 'S' && t.GetSide() == 'B' &&
        CashRuleApplies(AccountType(), MarginThreshold(), t.GetTradeCondition(), t.GetSecondPrice(), t.GetPrice()))
        t.SetTradeType('C');
    if (t.GetStatus() != 'A') {
        const std::string now = OrderTimeNow();
        t.SetStatusTime(now);
        t.SetSendTime(now);
    }
    // Told before the confirmation; PostOrder asks the gate again as the order leaves.
    if (const OrderGateReason why = CheckOrderGate(t); why != OrderGateReason::None) {
        if (refusal != nullptr) *refusal = OrderGateText(why);
        return PostStep::NotSent;
    }
    if (g_ConfirmOrders.load() == 1) {
        const std::string text = OrderConfirmText(t.FormatDescription());
        if (pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_YESNO | pf::MB_ICONERROR) !=
            pf::IDYES)
            return PostStep::Declined;
    }
    if (g_TradeEngine == nullptr) return PostStep::NotSent;
    const std::shared_ptr<COrderList> working = g_TradeEngine->GetWorkingOrders();
    const std::shared_ptr<COrderList> reserves = reserveRemainder > 0 ? g_TradeEngine->GetReserveOrders() : nullptr;
    const std::string id = t.GetOrderId();
    working->AddFront(t, id);
    if (reserves) {
        // The client keeps what is not shown; the shown part counts as taken from it. It joins
        // the reserve orders before the order leaves, so the server's answer finds it.
        COrderTicket held(t);
        SetQuantity(held, reserveRemainder);
        held.SetLastFill(t.GetQuantity());
        reserves->AddFront(held, id);
    }
    const PostOutcome out = PostOrder(t);
    if (!out.Sent()) {
        // A ticket that never left is not followed as if it had.
        working->Remove(id);
        if (reserves) reserves->Remove(id);
        if (refusal != nullptr) *refusal = NotSentText(out);
        return PostStep::NotSent;
    }
    if (reserves) DeliverToWindows(WindowKind::TradeManager, WriteSignal(kWmReserveOrders));
    return PostStep::Sent;
}

CBaskets::PostStep CBaskets::PostAndNote(int row, std::unique_ptr<COrderTicket> ticket, int reserveRemainder) {
    std::string refusal;
    const PostStep step = PostBasketOrder(std::move(ticket), reserveRemainder, &refusal);
    switch (step) {
        case PostStep::Sent: NoteLineMessage(row, pf::LoadString(IDS_STATUS_SENT)); break;
        case PostStep::NotSent: NoteLineMessage(row, refusal); break;
        // An outcome, as every other line has one.
        case PostStep::Declined: NoteLineMessage(row, pf::LoadString(IDS_ORDER_NOT_SENT_DECLINED)); break;
    }
    return step;
}

// ---------------------------------------------------------------- the send buttons

void CBaskets::OnSendAll() { SendLines(false, false); }
void CBaskets::OnSendSelected() { SendLines(true, false); }
void CBaskets::OnSendTarget() { SendLines(false, true); }

bool CBaskets::CopyLinesForSend(bool selectedOnly, SendPass& pass) {
    CSymbolArrayMap* store = Store();
    pass.basket = ShownName();
    if (store == nullptr || pass.basket.empty()) return false;
    std::vector<int> rows;
    if (selectedOnly)
        for (int r = Grid().GetNextItem(-1, pf::LVNI_SELECTED); r >= 0; r = Grid().GetNextItem(r, pf::LVNI_SELECTED))
            rows.push_back(r);
    auto take = [&](const CBasket& basket, int row) {
        const CBasketLine* line = basket.At(row);
        pass.items.push_back({line, *line, line->route, row, false, {}});
    };
    return store->WithBaskets([&](const CSymbolArrayMap::Map& map) {
        const auto it = map.find(pass.basket);
        if (it == map.end()) return false;
        const CBasket& basket = *it->second;
        if (!selectedOnly) {
            for (int row = 0; row < basket.Count(); ++row) take(basket, row);
        } else {
            for (int row : rows) {
                if (row >= basket.Count()) break;
                take(basket, row);
            }
        }
        return true;
    });
}

void CBaskets::SendLines(bool selectedOnly, bool target) {
    if (!CheckReadyToTrade()) return;
    SendPass pass;
    if (!CopyLinesForSend(selectedOnly, pass)) return;

    SendPass* const outer = m_pSendPass;
    m_pSendPass = &pass;
    for (SendPass::Item& item : pass.items) {
        pass.current = &item;
        auto ticket = std::make_unique<COrderTicket>();
        CBasketLine& line = item.line;
        if (!FillTicketFromLine(line, *ticket, item.row)) continue;
        if (target) {
            SendToTarget(item.row, line, std::move(ticket));
            continue;
        }
        const bool copy = line.orderType == 'R' && !IsExchangeHeldReserve(line) && !IsEuropeanRoute(line) &&
                          line.quantity < line.reserveQuantity;
        PostAndNote(item.row, std::move(ticket), copy ? line.reserveQuantity - line.quantity : 0);
    }
    m_pSendPass = outer;
    WriteBackSendResults(pass);
}

void CBaskets::SendToTarget(int row, const CBasketLine& line, std::unique_ptr<COrderTicket> ticket) {
    const bool reserve = line.orderType == 'R';
    const int wanted = reserve ? line.reserveQuantity : line.quantity;
    const int shown = line.quantity;
    const int kind = KindOfLine(line);
    const int freeLong = GetFreeLongQuantity(kind, line.symbol);
    const int freeShort = GetFreeShortQuantity(kind, line.symbol);

    auto post = [&](int remainder) { PostAndNote(row, std::move(ticket), remainder); };
    // The difference as one order: a reserve shows at most its display size and keeps the rest.
    auto sized = [&](int n) {
        if (reserve && shown < n) {
            SetQuantity(*ticket, shown);
            post(n - shown);
        } else {
            SetQuantity(*ticket, n);
            post(0);
        }
    };
    auto whole = [&](int n) {
        SetQuantity(*ticket, n);
        post(0);
    };
    // A closing order goes as held; a reserve keeps what it does not show.
    auto asHeld = [&](bool keepsCopy) { post(keepsCopy && reserve && shown < wanted ? wanted - shown : 0); };

    const char side = line.side;
    if (line.symbolType == 'F') {
        if (side != 'B') return asHeld(true);
        const int n = wanted - freeLong + freeShort;
        if (n < 1) return NoteLineMessage(row, kLongExisting);
        return sized(n);
    }
    if (line.symbolType == 'O') {
        const bool opening = Eq(line.openClose, "OP");
        if (!opening) return asHeld(true);
        const int n = side == 'B' ? wanted - freeLong : wanted - freeShort;
        if (n >= 1) return sized(n);
        if (side == 'B') NoteLineMessage(row, kLongExisting);
        return;
    }
    const bool exchangeHeld = IsExchangeHeldReserve(line);
    if (side == 'B') {
        const int n = wanted - freeLong + freeShort;
        if (n < 1) return NoteLineMessage(row, kLongExisting);
        if (!reserve || exchangeHeld || IsEuropeanRoute(line)) return whole(n);
        return sized(n);
    }
    if (side == 'S') return asHeld(!exchangeHeld);

    // A short sale: the free long is sold first, exactly that many shares at the market.
    if (freeLong > 0) {
        auto sell = std::make_unique<COrderTicket>(*ticket);
        sell->SetTradeType('M');
        sell->SetTradeCondition("MKT");
        sell->SetOpenCloseCode("");
        sell->SetStopPrice(0.0);
        sell->SetDisplayType(0);
        sell->SetPrice(line.last);
        sell->SetEntryPrice(line.last);
        SetQuantity(*sell, freeLong);
        sell->SetOrderId(std::to_string(NextOrderRefId()));
        // The short waits for the long to be sold: without that sell it would short shares
        // the account still holds.
        if (PostAndNote(row, std::move(sell), 0) != PostStep::Sent) return;
    }
    const int n = wanted - freeShort;
    if (n < 1) return NoteLineMessage(row, kShortExisting);
    if (!reserve || exchangeHeld) return whole(n);
    sized(n);
}

void CBaskets::WriteBackSendResults(const SendPass& pass) {
    CSymbolArrayMap* store = Store();
    if (store == nullptr) return;
    const bool shown = ShownName() == pass.basket;
    struct Cell {
        int row;
        int col;
        std::string text;
    };
    std::vector<Cell> cells;
    store->WithBaskets([&](CSymbolArrayMap::Map& map) {
        const auto it = map.find(pass.basket);
        if (it == map.end()) return;
        CBasket& basket = *it->second;
        std::unordered_map<const CBasketLine*, int> where;
        for (int i = 0; i < basket.Count(); ++i) where.emplace(basket.At(i), i);
        for (const SendPass::Item& item : pass.items) {
            const auto found = where.find(item.origin);
            const int at = found != where.end() ? found->second : -1;
            CBasketLine* live = at >= 0 ? basket.At(at) : nullptr;
            // Deleted, or given another symbol, while the send waited for the user.
            if (live == nullptr || !Eq(live->symbol, item.line.symbol)) continue;
            if (!Eq(item.line.route, item.route) && Eq(live->route, item.route)) {
                CBasketLine::SetText(live->route, item.line.route);
                if (shown) cells.push_back({at, CBasketListCtrl::kColRoute, live->route});
            }
            if (shown && item.noted) cells.push_back({at, CBasketListCtrl::kColMessage, item.message});
        }
    });
    for (const Cell& c : cells) {
        if (c.col == CBasketListCtrl::kColMessage) SetMessageCell(c.row, c.text);
        else Grid().SetItemText(c.row, c.col, c.text);
    }
}

// ---------------------------------------------------------------- positions

int CBaskets::GetFreeLongQuantity(int kind, std::string_view key) const {
    if (key.empty() || g_TradeEngine == nullptr) return 0;
    const CTradeEngine& engine = *g_TradeEngine;
    const std::shared_ptr<COrderList> orders = engine.GetWorkingOrders();
    int held = 0;
    int pending = 0;
    switch (kind) {
        case kStock: return std::max(0, ComputeStockPosition(key).longFree);
        case kOption:
            held = Quantity(engine.GetOptionCashLongs(), key) + Quantity(engine.GetOptionMarginLongs(), key);
            if (orders) pending = orders->SumPendingSells(key, 1, 0);
            break;
        case kFutures:
            held = Quantity(engine.GetFuturesLongs(), key);
            if (orders) pending = orders->SumPendingMarginSells(key, 3, orders->SumPendingCashSells(key, 3, 0));
            break;
        default: return 0;
    }
    return std::max(0, held - pending);
}

int CBaskets::GetFreeShortQuantity(int kind, std::string_view key) const {
    if (key.empty() || g_TradeEngine == nullptr) return 0;
    const CTradeEngine& engine = *g_TradeEngine;
    const std::shared_ptr<COrderList> orders = engine.GetWorkingOrders();
    int held = 0;
    int instrument = 0;
    switch (kind) {
        case kStock: return std::max(0, ComputeStockPosition(key).shortOpen);
        case kOption:
            held = Quantity(engine.GetOptionShorts(), key);
            instrument = 1;
            break;
        case kFutures:
            held = Quantity(engine.GetFuturesShorts(), key);
            instrument = 3;
            break;
        default: return 0;
    }
    const int pending = orders ? orders->SumPendingBuys(key, instrument, 0) : 0;
    return std::max(0, held - pending);
}
