/*
 * Keeps positions looked up by symbol, works out result and cost when shares are closed, and sums
 * values over the list into account risk figures. Fills enter through AddTranche and are used up
 * through CloseTranches, and both work on the tranches alone. The quantity, average price and
 * quotes that the valuations read are separate fields filled by the setters, so a caller must
 * bring both sides up to date. A symbol has to be added before its setters have any effect. Public
 * operations lock the list and then search it with Find, while the window operations first copy
 * the keys and do their outside calls unlocked.
 */
#include "trading/PositionList.h"

#include <algorithm>
#include <climits>

#include "net/Subscriptions.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AccountRecord.h"
#include "trading/ExchangeRates.h"
#include "trading/ServerQuantity.h"

// ---- tranches ---------------------------------------------------------------------------------------

void CPositionTranche::SetOpenClose(std::string_view code) {
    // Clearing all three characters first keeps the last one as terminator and removes a longer
    // earlier code. A one-character code leaves the second at '\0', which OpenClose reads as
    // length 1.
    openClose[0] = openClose[1] = openClose[2] = '\0';
    code.substr(0, 2).copy(openClose, 2);
}

std::string_view CPositionTranche::OpenClose() const {
    // The view points into this tranche, so it must not outlive it.
    return {openClose, openClose[0] == '\0' ? 0u : (openClose[1] == '\0' ? 1u : 2u)};
}

void CPositionTrancheList::AddNewest(const CPositionTranche& tranche) { tranches_.push_front(tranche); }

// Example: tranches 100 at 10 (oldest) and 100 at 11, closing 150 at 12. The first gives result
// 200 and cost 1000 and leaves q at 50; the second gives 50 and 550, q becomes -50 and the tranche
// keeps 50. Before conversion result is 250 and cost 1550, and -50 is returned.
int CPositionTrancheList::CloseTranches(std::string_view currency, int q, double p, double& result,
                                        double& cost, int& bulletShares) {
    result = 0.0;
    cost = 0.0;
    bulletShares = 0;
    if (q < 0) q = 0;  // nothing to close; a negative count must not grow a tranche
    // Oldest first; used-up tranches stay with 0 and are stepped over.
    for (auto it = tranches_.rbegin(); it != tranches_.rend(); ++it) {
        // Reverse iteration starts at the oldest tranche because AddNewest pushes to the front.
        const int n = it->quantity;
        if (n <= 0) continue;
        const int used = std::min(q, n);
        result += used * (p - it->price);
        cost += used * it->price;
        if (it->bulletFlag == 1) bulletShares = SaturatedSum(bulletShares, used);
        // Subtracts the whole tranche, not just the used part, so a negative q tells how much of
        // it stays open. If q was already 0 here, used was 0 and -q gives back n, leaving the
        // tranche unchanged. A negative return therefore counts the rest of the tranche where the
        // loop stopped, not newer ones behind it.
        q -= n;
        if (q < 0) {
            it->quantity = -q;
            break;
        }
        it->quantity = 0;
    }
    // One rate serves the whole closing, so result and cost stay comparable. The share counts,
    // bulletShares and the return value, are not converted.
    const double rate = g_ExchangeRates.GetRate(currency);
    result *= rate;
    cost *= rate;
    return q;
}

int CPositionTrancheList::CloseTranches(std::string_view currency, int q, double p, double& result,
                                        double& cost) {
    int ignored = 0;
    return CloseTranches(currency, q, p, result, cost, ignored);
}

// ---- the list ---------------------------------------------------------------------------------------

CPositionList::Node* CPositionList::Find(std::string_view symbol) {
    // Takes no lock itself, so the caller must hold it for as long as it uses the returned
    // pointer. Symbols are unique because AddTranche creates a node just when this search fails.
    for (auto& n : nodes_)
        if (n.data.symbol == symbol) return &n;
    return nullptr;
}

const CPositionList::Node* CPositionList::Find(std::string_view symbol) const {
    for (const auto& n : nodes_)
        if (n.data.symbol == symbol) return &n;
    return nullptr;
}

bool CPositionList::AddTranche(const CPositionTranche& tranche, std::string_view symbol) {
    if (symbol.empty() || symbol.size() > kMaxSymbol) return false;
    pf::CsGuard g(lock_);
    Node* n = Find(symbol);
    if (!n) {
        // The new position starts with quantity 0 and no prices; the tranche does not fill them
        // in. List nodes keep their address when others are added or erased, so n stays valid.
        n = &nodes_.emplace_front();
        n->data.symbol = std::string(symbol);
    }
    n->tranches.AddNewest(tranche);
    return true;
}

// The second key is stored just when the position is created, cut to kMaxSymbol characters. For a
// symbol already present the argument is ignored, and SetSecondKey is the way to change it.
bool CPositionList::AddTranche(const CPositionTranche& tranche, std::string_view symbol, std::string_view secondKey) {
    if (symbol.empty() || symbol.size() > kMaxSymbol) return false;
    pf::CsGuard g(lock_);
    Node* n = Find(symbol);
    if (!n) {
        n = &nodes_.emplace_front();
        n->data.symbol = std::string(symbol);
        n->data.secondKey = std::string(secondKey.substr(0, kMaxSymbol));
    }
    n->tranches.AddNewest(tranche);
    return true;
}

bool CPositionList::RemovePosition(std::string_view symbol) {
    pf::CsGuard g(lock_);
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it)
        if (it->data.symbol == symbol) {
            // Erasing the node drops its tranches as well. The loop must end here, since the
            // iterator is no longer valid.
            nodes_.erase(it);
            return true;
        }
    return false;
}

int CPositionList::Count() const {
    pf::CsGuard g(lock_);
    return static_cast<int>(nodes_.size());
}

bool CPositionList::Contains(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    return Find(symbol) != nullptr;
}

// A present position whose field was not yet set returns the stored 0.0, which differs from the
// -1.0 of an absent one. For the getters with 0 as absent value the two cases look alike, and
// Contains tells them apart.
#define KV_POSITION_GETTER(type, name, member, absent) \
    type CPositionList::name(std::string_view symbol) const { \
        pf::CsGuard g(lock_);                                  \
        const Node* n = Find(symbol);                          \
        return n ? n->data.member : (absent);                  \
    }
KV_POSITION_GETTER(double, GetLastPrice, last, -1.0)
KV_POSITION_GETTER(double, GetTickValue, tickValue, -1.0)
KV_POSITION_GETTER(double, GetTickSize, tickSize, -1.0)
KV_POSITION_GETTER(int, GetQuantity, quantity, 0)
KV_POSITION_GETTER(double, GetAveragePrice, averagePrice, 0.0)
KV_POSITION_GETTER(int, GetLockedQuantity, lockedQuantity, 0)
#undef KV_POSITION_GETTER

int CPositionList::GetPriceFormat(std::string_view symbol, char& fractionCode) const {
    pf::CsGuard g(lock_);
    const Node* n = Find(symbol);
    if (!n) return -1;
    // Written just when the position exists; otherwise the caller's variable keeps its old value.
    fractionCode = n->data.fractionCode;
    return n->data.fractional ? 1 : 0;
}

// A zero is refused before the lock is taken, so the last nonzero value stays in place. False can
// thus mean either a refused value or an absent symbol.
#define KV_POSITION_NONZERO_SETTER(name, member)                      \
    bool CPositionList::name(std::string_view symbol, double value) { \
        if (value == 0.0) return false;                               \
        pf::CsGuard g(lock_);                                         \
        Node* n = Find(symbol);                                       \
        if (!n) return false;                                         \
        n->data.member = value;                                       \
        return true;                                                  \
    }
KV_POSITION_NONZERO_SETTER(SetLastPrice, last)
KV_POSITION_NONZERO_SETTER(SetBid, bid)
KV_POSITION_NONZERO_SETTER(SetAsk, ask)
KV_POSITION_NONZERO_SETTER(SetTickValue, tickValue)
#undef KV_POSITION_NONZERO_SETTER

bool CPositionList::SetTickSizeBySecondKey(std::string_view secondKey, double value) {
    if (value == 0.0) return false;
    pf::CsGuard g(lock_);
    if (nodes_.empty()) return false;
    // Several positions may share a second key; the one nearest the head, the newest, gets the
    // value and the rest keep theirs.
    for (auto& n : nodes_)
        if (n.data.secondKey == secondKey) {
            n.data.tickSize = value;
            break;
        }
    return true;
}

bool CPositionList::SetTickSize(std::string_view key, double value, int mode) {
    if (mode != 1) return SetTickSizeBySecondKey(key, value);
    if (value == 0.0) return false;
    pf::CsGuard g(lock_);
    if (nodes_.empty()) return false;
    if (Node* n = Find(key)) n->data.tickSize = value;
    return true;
}

// Unlike the nonzero setters, these store zero too, so a quantity can be brought down to 0 while
// the position stays in the list.
#define KV_POSITION_SETTER(name, type, member)                      \
    bool CPositionList::name(std::string_view symbol, type value) { \
        pf::CsGuard g(lock_);                                       \
        Node* n = Find(symbol);                                     \
        if (!n) return false;                                       \
        n->data.member = value;                                     \
        return true;                                                \
    }
KV_POSITION_SETTER(SetQuantity, int, quantity)
KV_POSITION_SETTER(SetAveragePrice, double, averagePrice)
KV_POSITION_SETTER(SetQuoteStatus, char, quoteStatus)
KV_POSITION_SETTER(SetLockedQuantity, int, lockedQuantity)
#undef KV_POSITION_SETTER

bool CPositionList::SetSecondKey(std::string_view symbol, std::string_view secondKey) {
    pf::CsGuard g(lock_);
    Node* n = Find(symbol);
    if (!n) return false;
    n->data.secondKey = std::string(secondKey.substr(0, kMaxSymbol));
    return true;
}

bool CPositionList::SetPriceFormat(std::string_view symbol, int fractional, char fractionCode) {
    pf::CsGuard g(lock_);
    Node* n = Find(symbol);
    if (!n) return false;
    n->data.fractional = fractional;
    n->data.fractionCode = fractionCode;
    return true;
}

void CPositionList::SetCurrency(std::string_view symbol, std::string_view currency) {
    pf::CsGuard g(lock_);
    // An absent symbol is ignored without a report. The currency chosen here picks the exchange
    // rate in SumValues, while CloseTranches uses the one passed by its caller.
    if (Node* n = Find(symbol)) n->data.currency = std::string(currency.substr(0, kMaxCurrency));
}

std::optional<CPosition> CPositionList::GetPosition(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    const Node* n = Find(symbol);
    if (!n) return std::nullopt;
    return n->data;
}

std::optional<std::vector<CPositionTranche>> CPositionList::GetTranches(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    const Node* n = Find(symbol);
    if (!n) return std::nullopt;
    // This reference is good just under the lock, so the copy is built before the guard is
    // released. Used-up tranches with quantity 0 are included.
    const auto& t = n->tranches.Tranches();
    return std::vector<CPositionTranche>(t.begin(), t.end());
}

std::vector<CPosition> CPositionList::Snapshot() const {
    pf::CsGuard g(lock_);
    std::vector<CPosition> out;
    out.reserve(nodes_.size());
    for (const auto& n : nodes_) out.push_back(n.data);
    return out;
}

std::vector<std::string> CPositionList::Symbols() const {
    pf::CsGuard g(lock_);
    std::vector<std::string> out;
    out.reserve(nodes_.size());
    for (const auto& n : nodes_) out.push_back(n.data.symbol);
    return out;
}

std::optional<CTrancheTotals> CPositionList::GetTrancheTotals(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    const Node* n = Find(symbol);
    if (!n) return std::nullopt;
    CTrancheTotals t;
    long long quantity = 0;
    double value = 0.0;
    // Used-up tranches add nothing to either sum. Example: 100 at 10 and 50 at 13 give quantity
    // 150 and value 1650, an average of 11. No exchange rate is applied.
    for (const auto& tr : n->tranches.Tranches()) {
        quantity += tr.quantity;
        value += tr.quantity * tr.price;
    }
    t.quantity = static_cast<int>(std::clamp<long long>(quantity, INT_MIN, INT_MAX));
    // Divides by the unclamped sum, so the average stays right even when the returned quantity was
    // limited to the int range.
    if (quantity != 0) t.average = value / static_cast<double>(quantity);
    return t;
}

std::optional<int> CPositionList::CloseTranches(std::string_view symbol, std::string_view currency, int q,
                                                double p, double& result, double& cost, int& bulletShares) {
    pf::CsGuard g(lock_);
    Node* n = Find(symbol);
    if (!n) return std::nullopt;
    // Changes the tranches but not the position's own quantity or average price. For an absent
    // symbol the output arguments are not written either.
    return n->tranches.CloseTranches(currency, q, p, result, cost, bulletShares);
}

std::optional<int> CPositionList::CloseTranches(std::string_view symbol, std::string_view currency, int q,
                                                double p, double& result, double& cost) {
    int ignored = 0;
    return CloseTranches(symbol, currency, q, p, result, cost, ignored);
}

// Shared walk behind the value getters: the callable gives one position's amount in its own
// currency, and the rate is looked up per position because currencies may differ within a list.
// The callable runs with the list locked, so it should stay short.
template <class F>
double CPositionList::SumValues(F&& term) const {
    pf::CsGuard g(lock_);
    double sum = 0.0;
    for (const auto& n : nodes_) sum += term(n.data) * g_ExchangeRates.GetRate(n.data.currency);
    return sum;
}

double CPositionList::GetMarketValue() const {
    // Quantity is taken as stored, without a contract multiplier; RecomputeAccountValues applies
    // the factor 100 for options.
    return SumValues([](const CPosition& p) { return p.quantity * p.last; });
}

double CPositionList::GetCostValue() const {
    return SumValues([](const CPosition& p) { return p.quantity * p.averagePrice; });
}

double CPositionList::GetTwelvePercentValue() const {
    return SumValues([](const CPosition& p) { return p.quantity * p.last * 0.12; });
}

double CPositionList::GetUnrealizedProfitLoss(int kind) const {
    if (kind < 0 || kind > 4) return 0.0;
    return SumValues([kind](const CPosition& p) {
        double diff = 0.0;
        switch (kind) {
            // Longs are measured at the bid and shorts at the ask, the prices at which they could
            // be closed. These kinds use no contract multiplier.
            case 0: case 1: diff = p.bid - p.averagePrice; break;
            case 2: diff = p.averagePrice - p.ask; break;
            case 3: case 4:
                // Without a tick size a futures position has no money value.
                if (p.tickSize == 0.0) return 0.0;
                // Turns the price difference into ticks and then into money. Example: bid 101.00,
                // average 100.50, tick size 0.25 and tick value 12.50 give 2 ticks, or 25 per
                // contract.
                diff = (kind == 3 ? p.bid - p.averagePrice : p.averagePrice - p.ask) * p.tickValue / p.tickSize;
                break;
        }
        return diff * p.quantity;
    });
}

int CPositionList::SumCoveredCalls(std::string_view underlying, bool margin) const {
    pf::CsGuard g(lock_);
    long long sum = 0;
    for (const auto& n : nodes_) {
        const std::string& s = n.data.symbol;
        // The length test must come before the index, which would otherwise reach outside a
        // one-character symbol.
        if (n.data.secondKey != underlying || s.size() < 2 || s[s.size() - 2] >= 'M') continue;
        for (const auto& t : n.tranches.Tranches()) {
            if (t.OpenClose() != "CV") continue;
            const bool match = margin ? (t.tradeType == 'M' || t.tradeType == 'S') : t.tradeType == 'C';
            // The long long factor keeps the product and the sum from overflowing int; 3 contracts
            // count as 300 shares. The limit to the int range comes once, at the end.
            if (match) sum += t.quantity * 100LL;
        }
    }
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

int CPositionList::SumCoveredCallsCash(std::string_view underlying) const { return SumCoveredCalls(underlying, false); }
int CPositionList::SumCoveredCallsMargin(std::string_view underlying) const { return SumCoveredCalls(underlying, true); }

void CPositionList::SubscribeWindow(CFormViewUpdateWnd* window, int kind) const {
    std::vector<std::pair<std::string, std::string>> keys;
    {
        pf::CsGuard g(lock_);
        // The strings are copied, so they stay good if another thread removes the position after
        // the lock is released. A position added after this point is not subscribed by this call.
        for (const auto& n : nodes_) keys.emplace_back(n.data.symbol, n.data.secondKey);
    }
    for (const auto& [symbol, secondKey] : keys) {
        switch (kind) {
            case 0: g_MainSubscriptions.Subscribe(symbol, window, kSubLevel1); break;
            case 1:
                // Kind 1 needs two registries: the option under its symbol and the underlying
                // under the second key, which must be set by now. Positions on the same underlying
                // repeat the second call.
                g_OptionSubscriptions.Subscribe(symbol, window, kSubOptionLevel1);
                g_MainSubscriptions.Subscribe(secondKey, window, kSubLevel1);
                break;
            case 2: g_OptionSubscriptions.Subscribe(symbol, window, kSubOptionLevel1); break;
            case 3: g_OptionSubscriptions.Subscribe(symbol, window, kSubFuturesLevel1); break;
            case 4: g_MainSubscriptions.Subscribe(symbol, window, kSubLevel1 | kSubLevel2); break;
            default: return;
        }
    }
}

// Works from the symbols held at the time of the call, so call it before positions are removed and
// with the kind given to SubscribeWindow, or registrations will not match.
void CPositionList::UnsubscribeWindow(CFormViewUpdateWnd* window, int kind) const {
    std::vector<std::pair<std::string, std::string>> keys;
    {
        pf::CsGuard g(lock_);
        for (const auto& n : nodes_) keys.emplace_back(n.data.symbol, n.data.secondKey);
    }
    for (const auto& [symbol, secondKey] : keys) {
        switch (kind) {
            case 0: g_MainSubscriptions.Remove(symbol, window, kSubLevel1); break;
            case 1:
                g_MainSubscriptions.Remove(secondKey, window, kSubLevel1);
                g_OptionSubscriptions.Remove(symbol, window, kSubOptionLevel1);
                break;
            case 2: g_OptionSubscriptions.Remove(symbol, window, kSubOptionLevel1); break;
            case 3: g_OptionSubscriptions.Remove(symbol, window, kSubFuturesLevel1); break;
            case 4: g_MainSubscriptions.Remove(symbol, window, kSubLevel1 | kSubLevel2); break;
            default: return;
        }
    }
}

void CPositionList::AddToPositionMonitors(int kind, const MonitorTableAdd& addToTable) const {
    // Calling an empty std::function would throw, so it is ruled out before anything is copied.
    if (!addToTable) return;
    const std::vector<std::string> symbols = Symbols();
    if (symbols.empty()) return;
    GetWindowRegistry(WindowKind::Position).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
        for (const std::string& symbol : symbols) addToTable(w, symbol, kind);
    });
}

// ---- account values ----------------------------------------------------------------------------------

void RecomputeAccountValues(CAccountRecord& account, const CAccountPositionLists& lists) {
    // Each list is locked and released on its own, so the six sums may come from slightly
    // different moments when quotes arrive in between.
    auto mv = [](const CPositionList* l) { return l ? l->GetMarketValue() : 0.0; };
    auto cv = [](const CPositionList* l) { return l ? l->GetCostValue() : 0.0; };
    const double sc = mv(lists.stockCashLongs), sm = mv(lists.stockMarginLongs), ss = mv(lists.stockShorts);
    // Option quantities count contracts of 100 shares and prices are per share, hence the factor.
    const double oc = 100.0 * mv(lists.optionCashLongs), om = 100.0 * mv(lists.optionMarginLongs),
                 os = 100.0 * mv(lists.optionShorts);
    const double optionMarketValue = oc + os + om;
    double x = 0.0;
    // Update is used here for reading: both fields are taken in one call and the lambda changes
    // nothing in the figures.
    account.Update([&](CAccountFigures& a) { x = a.totalLiabilities - a.cashBalance; });
    // A debt beyond the cash balance lowers the margin risk, but surplus cash does not raise it.
    // Example: margin longs worth 10000, liabilities 5000 and cash 1000 give x = 4000 and a risk
    // of 6000; with cash 6000 x is -1000 and the risk stays 10000.
    const double marginRisk = x > 0 ? sm + om - x : sm + om;
    const double cashExposure = sc + oc;
    // Cost less market value, so with positive quantities it falls as the shorts rise in price.
    // Two option contracts at average 3 and last 5 give 600 - 1000 = -400.
    const double shortRisk = (100.0 * cv(lists.optionShorts) - os) + (cv(lists.stockShorts) - ss);
    const double totalRisk = shortRisk + cashExposure + marginRisk;
    const double marketValueTotal = optionMarketValue + sc + ss + sm;
    // All seven arguments are doubles, so the compiler will not notice a swapped pair; keep the
    // order in step with SetRiskFigures.
    account.SetRiskFigures(optionMarketValue, os, marginRisk, cashExposure, shortRisk, totalRisk, marketValueTotal);
}
