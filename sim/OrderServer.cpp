/*
 * Plays the order server: OnRequest reads a client frame, and the new-order, cancel and replace
 * paths update the order table and append their answers to `out`, each tagged with its audience.
 * StartFills then fills an accepted order at once, schedules parts for Poll, or leaves it resting
 * until OnPriceMove tries again. Execute applies each fill and also updates the account's
 * positions, which LoginFrames lists. An order works in state 'W' and ends as 'E', 'L' or 'J';
 * ended orders stay in the table so that later requests get a fitting reason. The caller must
 * drive Poll, for which NextDue gives the time, and OnPriceMove.
 */
#include "sim/OrderServer.h"

#include <algorithm>
#include <ctime>

#include "sim/MarketFeed.h"
#include "sim/OptionSeries.h"

namespace {

// Reason codes of the order server's refusals.
constexpr int kReasonFormat = -2;
constexpr int kReasonNotPermitted = -3;
constexpr int kReasonBadSize = -16;
// Also the answer for an order the market refused, because every ended state other than 'E' is
// mapped to it.
constexpr int kReasonCancelledAtMarket = -17;
constexpr int kReasonAlreadyFilled = -19;
constexpr int kReasonNotLoggedIn = -23;
constexpr int kReasonNoSuchTrade = -25;
constexpr int kReasonReplaceCount = -33;

bool Priced(const COrderRequest& r) { return !IsMarketCondition(r.condition); }

// What an order asks of the market. Stock stops carry the stop in the price field and a stop
// limit's limit in the stop-price field (open/close code "ST"); option and futures stops use
// the conditions "STP" and "STL" with the stop in the stop-price field.
struct Terms {
    // When set, the order waits in Triggered before market and limit count.
    bool stop = false;
    bool trailing = false;  // not followed: it rests
    double stopAt = 0;
    bool market = false;
    // Stays 0 for market and trailing orders; FillPrice takes that as having no limit.
    double limit = 0;
};

// The cases are tested in order, so a trailing condition wins over the stock "ST" code. A stock
// "ST" order with price 50 and stop price 49.50 waits for 50 and then has a limit of 49.50; with
// stop price 0 it goes to the market once triggered.
Terms TermsOf(const COrderRequest& r) {
    Terms t;
    const bool stock = r.kind == 'S' || r.kind == 'B';
    if (r.condition == "TSS" || r.condition == "OCT") {
        t.stop = t.trailing = true;
    } else if (r.condition == "LOS" || (stock && r.openClose == "ST")) {
        t.stop = true;
        t.stopAt = r.price;
        // LOS and OCO take the market after the trigger even when a stop-price value is present.
        t.market = r.condition == "LOS" || r.condition == "OCO" || IsMarketCondition(r.condition) || !(r.stopPrice > 0);
        t.limit = t.market ? 0 : r.stopPrice;
    } else if (!stock && (r.condition == "STP" || r.condition == "STL")) {
        t.stop = true;
        // An STL with stop price 2.00 and price 2.10 triggers at 2.00 with limit 2.10. With no
        // stop price the price field serves as the trigger as well.
        t.stopAt = r.stopPrice > 0 ? r.stopPrice : r.price;
        t.market = r.condition == "STP";
        t.limit = t.market ? 0 : r.price;
    } else {
        t.market = IsMarketCondition(r.condition);
        t.limit = r.price;
    }
    return t;
}

// The side letter of drop copies: a sell of trade type 'S' is a short sale.
char DropCopySide(const COrderRequest& r) { return r.side == 'S' && r.tradeType == 'S' ? 'T' : r.side; }

}  // namespace

// firstTradeId is read from cfg_ because the parameter has been moved from. cfg_ must therefore be
// declared before nextTradeId_ in the class.
COrderServer::COrderServer(SimOrderConfig config, PriceSource prices, TimeText time)
    : cfg_(std::move(config)), prices_(std::move(prices)), time_(std::move(time)), nextTradeId_(cfg_.firstTradeId) {
    for (const auto& [account, book] : cfg_.accounts) {
        if (!book.basketLines.empty()) baskets_.Seed(account, book.basketLines);
        for (const auto& a : book.alerts) alerts_.Seed(account, a.kind, a.fields);
    }
    // The open orders of the log-in lists can be cancelled, replaced and filled like new ones.
    for (const auto& [account, book] : cfg_.accounts) {
        for (const SimListedOrder& l : book.orders) {
            // Without an id no request could name the order. Of several entries with the same id,
            // across all accounts, the first one taken stays.
            if (l.orderId.empty() || orders_.count(l.orderId)) continue;
            Order o;
            o.s.tradeId = l.orderId;
            o.s.account = account;
            o.s.request.kind = l.kind;
            o.s.request.symbol = l.symbol;
            o.s.request.underlying = l.underlying;
            o.s.request.account = account;
            o.s.request.price = l.price;
            o.s.request.quantity = l.quantity;
            o.s.request.side = l.side;
            o.s.request.tif = l.tif;
            o.s.request.tifPeriod = l.tifPeriod;
            o.s.request.tradeType = l.tradeType;
            o.s.request.mmid = l.mmid;
            o.s.request.condition = l.condition;
            o.s.request.route = l.route;
            o.s.request.qualifier = l.qualifier;
            o.s.request.stopPrice = l.stopPrice;
            o.s.request.openClose = l.openClose;
            o.s.request.orderId = l.orderId;
            o.s.request.currency = l.currency;
            // The list gives the open shares, the table keeps the filled ones: quantity 100 with
            // 40 open is 60 filled.
            o.s.filled = l.quantity - l.open;
            const bool ended = std::string_view("EJLOTX4").find(l.status) != std::string_view::npos;
            // A row with no open shares counts as filled whatever its letter says: status 'S' with
            // open 0 becomes 'E'.
            o.s.state = ended || l.open <= 0 ? (l.status == 'L' ? 'L' : 'E') : 'W';
            o.behaviour = BehaviourFor(o.s.request, account);
            // Not added to arrival_: LoginFrames walks the book's orders and then arrival_, and
            // would otherwise list this one twice.
            orders_.emplace(l.orderId, std::move(o));
        }
    }
}

// Skips ids already in the table, so a configured order numbered "1000" makes a counter standing
// at 1000 hand out "1001".
std::string COrderServer::NextTradeId() {
    std::string id;
    do {
        id = std::to_string(nextTradeId_++);
    } while (orders_.count(id));
    return id;
}

// A composer's nullopt sends nothing, silently. The state change that led to the message stands
// all the same.
void COrderServer::Push(std::vector<SimOut>& out, SimAudience a, uint64_t connection, const std::string& account,
                        const std::optional<std::string>& frame) {
    if (frame) out.push_back(SimOut{a, connection, account, *frame});
}

// The override beats the rules, and among the rules the first match wins, so specific rules belong
// before general ones. An empty symbol or account, or a zero side, matches any order.
const SimOrderBehaviour& COrderServer::BehaviourFor(const COrderRequest& r, const std::string& account) const {
    if (override_) return *override_;
    for (const SimOrderRule& rule : cfg_.rules) {
        if (!rule.symbol.empty() && rule.symbol != r.symbol) continue;
        if (rule.side && rule.side != r.side) continue;
        if (!rule.account.empty() && rule.account != account) continue;
        return rule.behaviour;
    }
    return cfg_.defaultBehaviour;
}

// The trigger is a latch: once reached it stays set even if the price moves back, until OnReplace
// clears it. A buy stop at 50 waits at an ask of 49.90 and triggers at 50.00. An order that is no
// stop passes straight through.
bool COrderServer::Triggered(Order& o) {
    const Terms t = TermsOf(o.s.request);
    if (!t.stop || o.triggered) return true;
    if (t.trailing) return false;
    // A buy stop triggers when the ask reaches it, a sell stop when the bid does.
    const SimInside q = prices_ ? prices_(o.s.request.symbol) : SimInside{};
    const bool buy = o.s.request.side == 'B';
    const double inside = buy ? q.ask : q.bid;
    // Written as a negated comparison so that a missing price of 0 and a NaN both count as no
    // quote.
    if (!(inside > 0) || (buy ? inside < t.stopAt : inside > t.stopAt)) return false;
    o.triggered = true;
    return true;
}

// A buy is marketable when its limit is at or above the ask, a sell when its limit is at or below
// the bid. The price given is the inside, not the limit: a buy limited at 101 with the ask at
// 100.50 fills at 100.50. `price` is written only on true.
bool COrderServer::Marketable(Order& o, double& price) {
    if (!Triggered(o)) return false;
    const COrderRequest& r = o.s.request;
    const Terms t = TermsOf(r);
    const SimInside q = prices_ ? prices_(r.symbol) : SimInside{};
    const double inside = r.side == 'B' ? q.ask : q.bid;
    if (!(inside > 0)) return false;
    const bool ok = t.market || (r.side == 'B' ? t.limit >= inside : t.limit <= inside);
    if (ok) price = inside;
    return ok;
}

// Serves fills that happen whether or not the market is there, so it must come up with a price in
// every case.
double COrderServer::FillPrice(Order& o) {
    double price = 0;
    if (Marketable(o, price)) return price;
    // Never worse than the limit; a market order without a quote fills at its own price.
    const Terms t = TermsOf(o.s.request);
    // A buy limited at 99 with the ask at 100 is not marketable and fills at 99.
    if (!t.market && t.limit > 0) return t.limit;
    // A trailing stop ends up here too, having no limit in its terms. The 1.0 prevents a fill at
    // zero when the price field is empty.
    return o.s.request.price > 0 ? o.s.request.price : 1.0;
}

COrderServer::Order* COrderServer::Find(const std::string& tradeId) {
    const auto it = orders_.find(tradeId);
    return it == orders_.end() ? nullptr : &it->second;
}

// False means that no answer was made and `why` says which kind of request was unreadable. A
// refused request still returns true, because the client has been told.
bool COrderServer::OnRequest(uint64_t connection, const std::string& account, std::string_view frame,
                             Clock::time_point now, std::vector<SimOut>& out, std::string& why) {
    // A frame of fewer than two bytes gets type 0 and is turned down by the order reader. Every
    // type other than 'C' and 'L' is tried as a new order.
    const char type = frame.size() > 1 ? frame[1] : 0;
    if (type == 'C') {
        std::string id;
        if (!ReadCancelRequest(frame, id)) {
            why = "cancel request";
            return false;
        }
        OnCancel(connection, account, frame, id, out);
        return true;
    }
    COrderRequest r;
    const bool replace = type == 'L';
    const bool ok = replace ? ReadCancelReplaceRequest(frame, r) : ReadOrderRequest(frame, r);
    if (!ok) {
        // The readers leave the id behind when they got far enough to see it; without one there is
        // nothing to address a refusal to.
        if (r.orderId.empty()) {
            why = replace ? "cancel-replace request" : "order request";
            return false;
        }
        // Named but unreadable: refused as a format error under its own id.
        Push(out, SimAudience::Sender, connection, account,
             replace ? ComposeCancelConfirm('2', r.orderId, "", kReasonFormat)
                     : ComposeOrderConfirm('1', "0", r.orderId, r.quantity, kReasonFormat, time_()));
        return true;
    }
    if (replace)
        OnReplace(connection, account, frame, r, now, out);
    else
        OnNewOrder(connection, account, frame, r, now, out);
    return true;
}

// Messages go out in a fixed order: the echo, the server's confirm, the drop copy, the market's
// confirm, then any fills. A refused order gets one confirm and is not stored, so it uses up no
// trade id.
void COrderServer::OnNewOrder(uint64_t connection, const std::string& account, std::string_view frame,
                              const COrderRequest& r, Clock::time_point now, std::vector<SimOut>& out) {
    // Zero means no objection. The checks run in order and the first that fails sets the code, so
    // a request without a session is told so before its fields are judged.
    int reason = 0;
    if (account.empty())
        reason = kReasonNotLoggedIn;
    else if (r.account != account)
        reason = kReasonNotPermitted;
    else if (r.quantity <= 0)
        reason = kReasonBadSize;
    else if (Priced(r) && !(r.price > 0))
        reason = kReasonFormat;
    else if (!EuroOrderRouteOk(r))  // ENXT and XTRA take only their markets' keys, with the suffix
        reason = kReasonFormat;
    const SimOrderBehaviour& behaviour = BehaviourFor(r, account);
    // A configured refusal applies only to an otherwise good order, so real errors keep their own
    // codes. Its reason must not be 0, which would read as no refusal.
    if (!reason && behaviour.action == SimOrderAction::Refuse) reason = behaviour.reason;
    if (reason) {
        Push(out, SimAudience::Sender, connection, account,
             ComposeOrderConfirm('1', "0", r.orderId, r.quantity, reason, time_()));
        return;
    }
    Order o;
    o.s.tradeId = NextTradeId();
    // The client's own id is kept as the token, while the new trade id becomes the key that
    // cancels and replaces have to use.
    o.s.tokenId = r.orderId;
    o.s.account = account;
    o.s.connection = connection;
    o.s.request = r;
    o.behaviour = behaviour;
    // Copied before `o` is moved into the table, since the id is still needed as key and in the
    // messages.
    const std::string id = o.s.tradeId;
    Order& order = orders_.emplace(id, std::move(o)).first->second;
    // The table has its own order; this list remembers the sequence of entry for OnPriceMove, Fill
    // and LoginFrames.
    arrival_.push_back(id);

    // Drop copies take the place of echoes, so the other sessions do not hear of one order in two
    // forms.
    if (cfg_.echoes && !cfg_.dropCopies) Push(out, SimAudience::OtherSessions, connection, account, ComposeOrderEcho(frame));
    // Where the others got the echo, the events go to the whole account so they can follow the
    // order. Otherwise the sender alone gets them.
    const SimAudience events = cfg_.echoes && !cfg_.dropCopies ? SimAudience::Account : SimAudience::Sender;
    Push(out, events, connection, account, ComposeOrderConfirm('0', id, r.orderId, r.quantity, 0, time_()));
    DropCopy(order, 'U', r.quantity, r.price, 'X', out);
    // The server has accepted the order by now, so the refusal comes as a market message. The
    // order stays in the table as 'J', and a later cancel is refused with a reason rather than as
    // unknown.
    if (behaviour.action == SimOrderAction::MarketRefuse) {
        order.s.state = 'J';
        Push(out, events, connection, account,
             ComposeMarketConfirm('1', id, "R" + id, "", time_(), behaviour.reason, "refused by the market"));
        DropCopy(order, 'V', r.quantity, r.price, 'X', out);
        return;
    }
    Push(out, events, connection, account, ComposeMarketConfirm('0', id, "R" + id, "", time_(), 0, ""));
    StartFills(order, now, out);
}

// Runs for a new order, after a replace, and again on a price move for a resting order. It works
// on the open shares only, so a partly filled order goes on from where it stands.
void COrderServer::StartFills(Order& o, Clock::time_point now, std::vector<SimOut>& out) {
    const int open = o.s.request.quantity - o.s.filled;
    // Cleared first, so that each call decides afresh whether the order still waits for a price.
    o.resting = false;
    if (open <= 0 || o.s.state != 'W') return;
    const SimOrderAction action = o.behaviour.action;
    const bool fills = action == SimOrderAction::Auto || action == SimOrderAction::Fill || action == SimOrderAction::FillInParts;
    // A trailing stop is not followed; the other behaviours hold it as they would any order.
    const bool trailing = TermsOf(o.s.request).trailing && action == SimOrderAction::Auto;
    // Fill and FillInParts ignore the limit but not the stop: an untriggered stop waits for the
    // market under them too.
    if (fills && !trailing && !Triggered(o)) {
        o.resting = true;
        return;
    }
    double price = 0;
    switch (action) {
    case SimOrderAction::Auto:
        // Auto fills all open shares at the inside price or none; the quoted size plays no part.
        if (Marketable(o, price))
            Execute(o, open, price, 'F', out);
        else
            o.resting = !trailing;
        break;
    case SimOrderAction::Fill:
        Execute(o, open, FillPrice(o), 'F', out);
        break;
    case SimOrderAction::FillInParts: {
        // No more parts than shares, so that each part has at least one. The upper bound is valid
        // because open was found positive above.
        const int parts = std::clamp(o.behaviour.parts, 1, open);
        for (int i = 1; i <= parts; ++i) {
            // The last part takes the remainder: 100 shares in 3 parts are 33, 33 and 34.
            const int shares = i < parts ? open / parts : open - (parts - 1) * (open / parts);
            // With a delay of 2 seconds the parts fall due after 2, 4 and 6 seconds. Each carries
            // the order's generation, by which Poll recognises parts planned before a cancel or
            // replace.
            if (o.behaviour.delay.count() <= 0)
                Execute(o, shares, FillPrice(o), 'T', out);
            else
                scheduled_.push_back({now + o.behaviour.delay * i, o.s.tradeId, shares, o.generation});
        }
        break;
    }
    // Nothing happens by itself from here on; the order stays in 'W' until Fill, a cancel or a
    // replace reaches it.
    case SimOrderAction::Hold:
    case SimOrderAction::Refuse:
    case SimOrderAction::MarketRefuse:
        break;
    }
}

// The one way to fill, whoever asks. Shares beyond the open quantity are cut off: with 80 of 100
// filled, a request for 50 fills 20. An order no longer in 'W' is left untouched.
void COrderServer::Execute(Order& o, int shares, double price, char liquidity, std::vector<SimOut>& out) {
    shares = std::min(shares, o.s.request.quantity - o.s.filled);
    if (shares <= 0 || o.s.state != 'W') return;
    o.s.filled += shares;
    o.s.lastFillPrice = price;
    // The day's fills are in the positions every later log-in lists.
    ApplyFillToPositions(cfg_.accounts[o.s.account].positions, o.s.request, shares, price);
    const int unfilled = o.s.request.quantity - o.s.filled;
    // Leaving 'W' is what stops further fills, cancels and replaces.
    if (unfilled == 0) o.s.state = 'E';
    CExecutionMsg e;
    e.status = '0';
    e.tradeId = o.s.tradeId;
    e.reference = "R" + o.s.tradeId;
    // DropCopy below reports this same execution by looking at the counter, so no other id may be
    // drawn in between.
    e.execId = ExecId();
    e.price = price;
    e.volume = shares;
    e.unfilled = unfilled;
    e.time = time_();
    e.mmid = o.s.request.route;
    e.liquidity = liquidity;
    const SimAudience events = cfg_.echoes && !cfg_.dropCopies ? SimAudience::Account : SimAudience::Sender;
    Push(out, events, o.s.connection, o.s.account, ComposeExecution(e));
    DropCopy(o, 'T', shares, price, liquidity, out);
}

void COrderServer::Cancelled(Order& o, std::vector<SimOut>& out) {
    o.s.state = 'L';
    // Makes the parts still waiting in scheduled_ stale, so Poll drops them.
    ++o.generation;
    const SimAudience events = cfg_.echoes && !cfg_.dropCopies ? SimAudience::Account : SimAudience::Sender;
    Push(out, events, o.s.connection, o.s.account,
         ComposeMarketCancelExecute('0', o.s.tradeId, "R" + o.s.tradeId, ExecId(), time_()));
    // Reports the shares that were still open, not the original quantity.
    DropCopy(o, 'V', o.s.request.quantity - o.s.filled, o.s.request.price, 'X', out);
}

void COrderServer::DropCopy(const Order& o, char operation, int shares, double price, char liquidity,
                            std::vector<SimOut>& out) {
    if (!cfg_.dropCopies) return;
    CDropCopyMsg d;
    d.account = o.s.account;
    d.operation = operation;
    d.tradeId = o.s.tradeId;
    d.symbol = o.s.request.symbol;
    d.side = DropCopySide(o.s.request);
    d.condition = o.s.request.condition;
    d.reference = "R" + o.s.tradeId;
    // An execution names the id Execute has just drawn, which is one below the counter. Other
    // operations have none.
    d.execId = operation == 'T' ? "X" + std::to_string(nextExec_ - 1) : "";
    d.executedRef = o.s.tokenId;
    d.price = price;
    d.shares = shares;
    d.time = time_();
    d.route = o.s.request.route;
    d.liquidity = liquidity;
    Push(out, SimAudience::OtherSessions, o.s.connection, o.s.account, ComposeDropCopy(d));
}

void COrderServer::OnCancel(uint64_t connection, const std::string& account, std::string_view frame,
                            const std::string& id, std::vector<SimOut>& out) {
    Order* o = Find(id);
    // An order of another account is answered as if it did not exist, with the same code and no
    // reference.
    if (o && o->s.account != account) o = nullptr;
    if (!o) {
        Push(out, SimAudience::Sender, connection, account, ComposeCancelConfirm('1', id, "", kReasonNoSuchTrade));
        return;
    }
    if (o->s.state != 'W') {
        const int reason = o->s.state == 'E' ? kReasonAlreadyFilled : kReasonCancelledAtMarket;
        Push(out, SimAudience::Sender, connection, account, ComposeCancelConfirm('1', id, "R" + id, reason));
        return;
    }
    if (cfg_.echoes && !cfg_.dropCopies) Push(out, SimAudience::OtherSessions, connection, account, ComposeOrderEcho(frame));
    const SimAudience events = cfg_.echoes && !cfg_.dropCopies ? SimAudience::Account : SimAudience::Sender;
    // A nonzero value is the reason to send. The order keeps working, since its state has not been
    // touched.
    if (o->behaviour.cancelRefusal) {
        Push(out, events, connection, account, ComposeCancelConfirm('1', id, "R" + id, o->behaviour.cancelRefusal));
        return;
    }
    // From here on the order's events go by the session that asked for the cancel, which need not
    // be the one that entered it.
    o->s.connection = connection;
    // The client sees three steps: the server's confirm, the market's pending notice, then the
    // cancel itself from Cancelled.
    Push(out, events, connection, account, ComposeCancelConfirm('0', id, "R" + id, 0));
    Push(out, events, connection, account, ComposeMarketCancelConfirm('0', id, "R" + id, "", time_(), 0, ""));
    Cancelled(*o, out);
}

void COrderServer::OnReplace(uint64_t connection, const std::string& account, std::string_view frame,
                             const COrderRequest& r, Clock::time_point now, std::vector<SimOut>& out) {
    const std::string& id = r.orderId;
    Order* o = Find(id);
    // Both the stored order and the account written in the request have to be the session's own.
    if (o && (o->s.account != account || r.account != account)) o = nullptr;
    // The new quantity is a total that includes shares already filled. With 60 filled, a replace
    // to 60 is refused and one to 61 leaves 1 open.
    int reason = 0;
    if (!o)
        reason = kReasonNoSuchTrade;
    else if (o->s.state != 'W')
        reason = o->s.state == 'E' ? kReasonAlreadyFilled : kReasonCancelledAtMarket;
    else if (r.quantity <= o->s.filled)
        reason = kReasonReplaceCount;
    else if (Priced(r) && !(r.price > 0))
        reason = kReasonFormat;
    if (reason) {
        Push(out, SimAudience::Sender, connection, account, ComposeCancelConfirm('2', id, o ? "R" + id : "", reason));
        return;
    }
    if (cfg_.echoes && !cfg_.dropCopies) Push(out, SimAudience::OtherSessions, connection, account, ComposeOrderEcho(frame));
    const SimAudience events = cfg_.echoes && !cfg_.dropCopies ? SimAudience::Account : SimAudience::Sender;
    // Tested after the checks above, so a configured refusal does not hide a real error. The old
    // terms stay in force.
    if (o->behaviour.replaceRefusal) {
        Push(out, events, connection, account, ComposeCancelConfirm('2', id, "R" + id, o->behaviour.replaceRefusal));
        return;
    }
    // The market takes the new values ('m' '0' while the replace is pending), then commits them.
    o->s.connection = connection;
    const int filled = o->s.filled;
    // All terms are replaced at once, while trade id, token, behaviour and the filled count carry
    // over. The request's own orderId holds the trade id from now on.
    o->s.request = r;
    o->s.filled = filled;
    o->triggered = false;  // a new stop waits for the market again
    // Parts planned for the old quantity are void; StartFills plans the open shares anew.
    ++o->generation;
    Push(out, events, connection, account, ComposeMarketConfirm('0', id, "R" + id, "", time_(), 0, ""));
    Push(out, events, connection, account, ComposeMarketCancelExecute('M', id, "R" + id, ExecId(), time_()));
    // Runs last, so that fills at the new terms reach the client after the replace is reported
    // done.
    StartFills(*o, now, out);
}

void COrderServer::Poll(Clock::time_point now, std::vector<SimOut>& out) {
    // A stable sort keeps parts that fall due at the same moment in the order they were scheduled.
    std::stable_sort(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) { return a.due < b.due; });
    size_t done = 0;
    for (; done < scheduled_.size() && scheduled_[done].due <= now; ++done) {
        // The reference holds through the loop because Execute adds nothing to scheduled_.
        const Scheduled& s = scheduled_[done];
        Order* o = Find(s.tradeId);
        if (!o || o->generation != s.generation) continue;  // cancelled or replaced since
        // The price is asked for now, when the part falls due, and not when it was scheduled.
        Execute(*o, s.shares, FillPrice(*o), 'T', out);
    }
    // Removes what the loop passed, stale parts included; the later ones stay.
    scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<std::ptrdiff_t>(done));
}

void COrderServer::OnPriceMove(const std::string& symbol, Clock::time_point now, std::vector<SimOut>& out) {
    // Oldest first, so of two orders the same price would fill, the earlier one fills first. Stops
    // are tested here as well, through StartFills.
    for (const std::string& id : arrival_) {
        Order* o = Find(id);
        // A futures order names its contract as the window keyed it ("USESZ6", "\ESZ6"); the
        // feed's walk is the same for either.
        if (o && o->resting && o->s.state == 'W' && CMarketFeed::FeedKey(o->s.request.symbol) == CMarketFeed::FeedKey(symbol))
            StartFills(*o, now, out);
    }
}

std::optional<COrderServer::Clock::time_point> COrderServer::NextDue() const {
    std::optional<Clock::time_point> next;
    // A full scan, because scheduled_ is put in order only inside Poll and may have grown since.
    for (const Scheduled& s : scheduled_)
        if (!next || s.due < *next) next = s.due;
    return next;
}

// Fills an order on demand, past its limit, stop and behaviour. False means no working order was
// found or the share count was not positive; too many shares are cut down by Execute.
bool COrderServer::Fill(const std::string& tradeId, int shares, double price, std::vector<SimOut>& out) {
    Order* o = nullptr;
    if (tradeId.empty()) {
        // An empty id means the newest order of this run that still works.
        for (auto it = arrival_.rbegin(); it != arrival_.rend() && !o; ++it) {
            Order* c = Find(*it);
            if (c && c->s.state == 'W') o = c;
        }
        // The configured orders are not in arrival_, so they are the fallback. The loop does not
        // stop at a hit, so the last working one in the table's order is taken.
        if (!o)
            for (auto& [id, c] : orders_)
                if (c.s.state == 'W') o = &c;
    } else {
        o = Find(tradeId);
    }
    if (!o || o->s.state != 'W' || shares <= 0) return false;
    // A price of 0 or below asks for the one FillPrice works out.
    Execute(*o, shares, price > 0 ? price : FillPrice(*o), 'T', out);
    return true;
}

// A cancel nobody requested: the client gets the market's cancel message without the confirm and
// pending notice that OnCancel sends before it.
bool COrderServer::CancelAtMarket(const std::string& tradeId, std::vector<SimOut>& out) {
    Order* o = Find(tradeId);
    if (!o || o->s.state != 'W') return false;
    Cancelled(*o, out);
    return true;
}

// A snapshot in the table's order, ended orders and all accounts included;
// ComposeOrderHistoryAnswer does its own filtering by account.
std::vector<SimOrderState> COrderServer::Orders() const {
    std::vector<SimOrderState> v;
    for (const auto& [id, o] : orders_) v.push_back(o.s);
    return v;
}

std::vector<std::string> COrderServer::LoginFrames(const std::string& account) const {
    std::vector<std::string> out;
    // A row that cannot be composed is skipped alone, and the rest of the log-in goes on.
    auto add = [&](const std::optional<std::string>& f) {
        if (f) out.push_back(*f);
    };
    const auto it = cfg_.accounts.find(account);
    // An account without a book still gets the position and order marks with its orders of this
    // run between them.
    static const SimAccountBook none;
    const SimAccountBook& book = it == cfg_.accounts.end() ? none : it->second;

    add(ComposeListMarker("PD", '*'));
    for (const SimPosition& p : book.positions) add(ComposePositionRow(p));
    add(ComposeListMarker("PD", '@'));

    // The day's orders: the configured ones, then those of this run, each in its state now.
    add(ComposeListMarker("TL", '*'));
    // Overwrites the listed row with the order's live values. Time and liquidity are not part of
    // the order state, so they stay as the caller set them.
    auto row = [&](const SimOrderState& s, SimListedOrder l) {
        const COrderRequest& r = s.request;
        l.kind = r.kind;
        l.symbol = r.symbol;
        l.side = r.side;
        l.qualifier = r.qualifier;
        l.price = r.price;
        l.quantity = r.quantity;
        l.open = OpenQuantityOf(s);
        l.mmid = r.mmid;
        l.orderId = s.tradeId;
        l.reference = "R" + s.tradeId;
        l.tif = r.tif;
        l.tifPeriod = r.tifPeriod;
        l.openClose = r.openClose;
        l.tradeType = r.tradeType;
        l.condition = r.condition;
        l.stopPrice = r.stopPrice;
        l.route = r.route;
        l.underlying = r.underlying;
        l.currency = r.currency;
        // A working order matches none of these and keeps the caller's letter: the configured one,
        // or 'S' for an order of this run.
        if (s.state == 'E') l.status = 'E';
        else if (s.state == 'L') l.status = 'L';
        else if (s.state == 'J') l.status = 'J';
        add(ComposeOrderListRow(l));
    };
    // A configured order names its time of day only: it took place today.
    const std::string now = time_();
    // The first 11 of 19 characters are the date and a blank, which leaves 8 for the time. A
    // configured "09:30:00" thus gets today's date in front; with a time text of any other length
    // it stays bare.
    const std::string today = now.size() == 19 ? now.substr(0, 11) : std::string();
    for (SimListedOrder l : book.orders) {
        if (l.time.size() == 8) l.time = today + l.time;
        // The table knows of fills and cancels since the start, so its values win. A row that was
        // not taken into the table goes out as configured.
        const auto o = orders_.find(l.orderId);
        if (o == orders_.end() || o->second.s.account != account)
            add(ComposeOrderListRow(l));
        else
            row(o->second.s, l);
    }
    for (const std::string& id : arrival_) {
        const auto o = orders_.find(id);
        if (o == orders_.end() || o->second.s.account != account) continue;
        SimListedOrder l;
        l.time = time_();
        l.status = 'S';
        row(o->second.s, l);
    }
    add(ComposeListMarker("TL", '@'));

    for (const auto& m : book.accountMessages) add(ComposeAccountMessage(m.kind, m.fields));
    // No balance message at all without a configured balance, rather than one of zeros.
    if (book.balance) add(ComposeAccountBalance(account, book.balance->dayTrading, book.balance->overnight, book.balance->cash));
    for (std::string& f : alerts_.LoginFrames(account)) out.push_back(std::move(f));
    // Between markers, so the client replaces what an earlier log-in brought.
    if (const auto copy = baskets_.Copy(account))
        for (std::string& f : ComposeBasketList(*copy)) out.push_back(std::move(f));
    if (!book.bulletGrants.empty())
        for (std::string& f : ComposeBulletList(book.bulletGrants)) out.push_back(std::move(f));
    return out;
}

std::vector<std::string> COrderServer::GrantBullets(const std::string& account, const std::string& symbol, int shares) {
    // Creates the account's book if there is none yet, so the grant is there at the next log-in.
    SimBulletGrants& grants = cfg_.accounts[account].bulletGrants;
    AddBulletGrant(grants, symbol, shares);
    // The answer is the account's full list, not just the new grant.
    return ComposeBulletList(grants);
}

// Sample holdings covering all three instruments, with futures both short and long. The values are
// given by position, so their order must follow the members of SimPosition.
void AddMultiAssetPositions(SimAccountBook& book) {
    // symbol, underlying, price, quantity, trade type, long/short, open/close, instrument, locked
    // The front month's MSFT call at the money, a key the option server quotes and lists.
    const std::string option = DemoOptionKey(std::time(nullptr));
    book.positions.push_back({option, "USMSFT", 1.50, 5, 'C', 'T', "OP", 'O', false});
    book.positions.push_back({"USZBZ6", "", 110.50, 1, 'M', 'F', "OP", 'F', false});   // 32nds, short
    book.positions.push_back({"USESZ6", "", 6000.00, 2, 'M', 'T', "OP", 'F', false});   // decimal
    book.positions.push_back({"DEBAY", "", 45.00, 50, 'C', 'T', "", 'S', false});       // EUR
}

// Has to run before the book goes to COrderServer, which seeds its alerts from the book once, in
// the constructor.
void AddAlertWithOrder(SimAccountBook& book) {
    // name, symbol, sound, message, automatic order, price kind (last trade), condition
    // (reaches), trigger price, value, unit, quantity, route, order type, TIF, side, order box,
    // send order, qualifier.
    book.alerts.push_back({'s', {"AAPL exit", "USAAPL", "F", "T", "T", "0", "0", "9999.0000", "9999.0000", "D", "100",
                                 "ARCA", "LMT", "D", "S", "F", "T", "ANY"}});
}

namespace {

using RowTest = bool (*)(const SimPosition&, const COrderRequest&);

// Takes up to `shares` from the rows `matches` picks, oldest first; what no row held.
int Close(std::vector<SimPosition>& rows, const COrderRequest& r, int shares, RowTest matches) {
    // erase already gives the next row, so the iterator is not advanced a second time. With rows
    // of 30 and 50 and 60 shares to take, the first row goes, the second keeps 20, and the result
    // is 0.
    for (auto it = rows.begin(); it != rows.end() && shares > 0;) {
        if (it->symbol != r.symbol || !matches(*it, r)) {
            ++it;
            continue;
        }
        const int taken = std::min(shares, it->quantity);
        it->quantity -= taken;
        shares -= taken;
        it = it->quantity <= 0 ? rows.erase(it) : it + 1;
    }
    return shares;
}

// Adds to the row of the same kind if there is one. The open/close code is not compared, so it
// does not split a holding.
void Hold(std::vector<SimPosition>& rows, SimPosition add) {
    for (SimPosition& p : rows)
        if (p.symbol == add.symbol && p.instrument == add.instrument && p.tradeType == add.tradeType &&
            p.longShort == add.longShort && p.locked == add.locked && p.underlying == add.underlying) {
            const double held = static_cast<double>(p.quantity) + add.quantity;
            // The average is weighted by shares: 100 at 10 and 50 at 13 give 150 at 11. It has to
            // come before the quantity is raised, because it needs the old count.
            p.price = (p.price * p.quantity + add.price * add.quantity) / held;
            p.quantity += add.quantity;
            return;
        }
    rows.push_back(std::move(add));
}

bool IsStockShort(const SimPosition& p, const COrderRequest&) { return p.instrument == 'S' && p.tradeType == 'S'; }
// The narrower test for the first pass of a sell: long rows bought with the order's own trade
// type.
bool IsStockLongOwnType(const SimPosition& p, const COrderRequest& r) {
    return p.instrument == 'S' && p.tradeType != 'S' && p.tradeType == r.tradeType;
}
// The second pass takes long rows of any trade type, so a sell can go on into the other kind of
// holding.
bool IsStockLong(const SimPosition& p, const COrderRequest&) { return p.instrument == 'S' && p.tradeType != 'S'; }
bool IsOptionShort(const SimPosition& p, const COrderRequest&) { return p.instrument == 'O' && p.longShort == 'F'; }
bool IsOptionLongOwnType(const SimPosition& p, const COrderRequest& r) {
    return p.instrument == 'O' && p.longShort == 'T' && p.tradeType == r.tradeType;
}
bool IsOptionLong(const SimPosition& p, const COrderRequest&) { return p.instrument == 'O' && p.longShort == 'T'; }
bool IsFuturesShort(const SimPosition& p, const COrderRequest&) { return p.instrument == 'F' && p.longShort == 'F'; }
bool IsFuturesLong(const SimPosition& p, const COrderRequest&) { return p.instrument == 'F' && p.longShort == 'T'; }

}  // namespace

// In general a fill first reduces the rows on the other side, and what they cannot absorb opens or
// enlarges a row on its own side. Options differ, going by the order's open/close code. `add`
// collects that remainder, and its quantity stays 0 when there is none.
void ApplyFillToPositions(std::vector<SimPosition>& rows, const COrderRequest& r, int shares, double price) {
    if (shares <= 0 || r.symbol.empty()) return;
    const bool buy = r.side == 'B';
    SimPosition add;
    add.symbol = r.symbol;
    add.price = price;
    if (r.kind == 'S' || r.kind == 'B') {
        add.instrument = 'S';
        if (buy) {
            // Buying 150 against a short of 100 closes the short and leaves 50 to hold long.
            add.quantity = Close(rows, r, shares, IsStockShort);
            // What is left is a long holding, so any type other than margin becomes cash; an 'S'
            // here would mark it as short.
            add.tradeType = r.tradeType == 'M' ? 'M' : 'C';
        } else if (r.tradeType == 'S') {
            // A declared short sale leaves long rows alone, so one symbol can have a long and a
            // short row side by side.
            add.quantity = shares;
            add.tradeType = 'S';
            // Hold compares this flag, so short shares from bullet orders stay in a row of their
            // own.
            add.locked = r.kind == 'B';
        } else {
            // The inner call runs first, on rows of the order's own type. Selling 100 cash shares
            // against 60 cash and 70 margin uses up the cash row and leaves 30 on margin. Shares
            // no long row covers become a short.
            add.quantity = Close(rows, r, Close(rows, r, shares, IsStockLongOwnType), IsStockLong);
            add.tradeType = 'S';
        }
        if (add.tradeType == 'S') add.longShort = 'F';
    } else if (r.kind == 'O') {
        const bool closing = r.openClose == "CL";
        add.instrument = 'O';
        add.underlying = r.underlying;
        add.openClose = "OP";
        add.tradeType = r.tradeType;
        if (buy && closing) {
            // The remainder is dropped on purpose of the code "CL": closing more than is held
            // removes the rows and opens nothing the other way.
            Close(rows, r, shares, IsOptionShort);
        } else if (!buy && closing) {
            Close(rows, r, Close(rows, r, shares, IsOptionLongOwnType), IsOptionLong);
        } else {
            // An opening order is not netted, so long and short rows of the same option can
            // coexist.
            add.quantity = shares;
            add.longShort = buy ? 'T' : 'F';
        }
    } else if (r.kind == 'F') {
        add.instrument = 'F';
        add.openClose = "OP";
        add.tradeType = r.tradeType;
        // Futures net whatever the open/close code says: buying 3 against a short of 1 leaves 2
        // long.
        add.quantity = Close(rows, r, shares, buy ? IsFuturesShort : IsFuturesLong);
        add.longShort = buy ? 'T' : 'F';
    }
    // Zero means the fill was used up in closing, or the order kind is none of those above.
    if (add.quantity > 0) Hold(rows, std::move(add));
}
