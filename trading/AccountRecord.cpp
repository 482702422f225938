/*
 * Holds the account's figures behind one lock and keeps them current from two sides: framed text
 * messages and closed trades. HandleAccountMessage checks the frame, splits it at the commas and
 * refuses it if the kind is unknown or has too few fields; otherwise it writes the fields in one
 * Update call and only then tells the windows. RecordClosedTrade and its futures and option
 * counterparts add to the same figures, which a later message may overwrite. A refused message
 * changes nothing but a counter.
 */
#include "trading/AccountRecord.h"

#include <climits>
#include <cmath>

#include "shell/controls/WindowRegistry.h"
#include "trading/DecimalText.h"
#include "trading/WindowMessages.h"

namespace {

std::atomic<uint64_t> g_droppedAccountMessages{0};

constexpr size_t kFieldWidth = 63;      // the width of a field of an account message
constexpr size_t kIdentityWidth = 100;  // the identity texts of 'aB'
constexpr int kMaxFields = 64;          // more than any kind reads ('B' routes included)

// The trade counts start from the server's figures, which may be anything an int holds: one
// more trade must not wrap them.
void CountOne(int& n) {
    if (n < INT_MAX) ++n;
}

std::string Cut(std::string_view text, size_t width) { return std::string(text.substr(0, width)); }

// The comma fields of an account message, each cut to `width` (the identity texts of 'aB'
// are wider; the caller cuts those itself).
struct Fields {
    // Views into the caller's message, valid only as long as that buffer; Text makes the copy that
    // may be kept.
    std::vector<std::string_view> f;
    size_t Count() const { return f.size(); }
    std::string Text(size_t i, size_t width = kFieldWidth) const { return i < f.size() ? Cut(f[i], width) : std::string(); }
    double Number(size_t i) const { return ParseDecimalText(Text(i)); }
    int Integer(size_t i) const { return ParseIntegerText(Text(i)); }
};

Fields Split(std::string_view text) {
    Fields out;
    // "a,,b" gives three fields, the middle one empty, and an empty text gives one empty field, so
    // Count is at least 1. What follows the 64th field is left out.
    while (out.f.size() < static_cast<size_t>(kMaxFields)) {
        const size_t comma = text.find(',');
        out.f.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

// The fields each kind needs; -1 for a kind that reads none, 0 for an unknown kind.
int RequiredFields(char kind) {
    // Each count is one more than the highest index the kind's case in HandleAccountMessage reads:
    // 'E' reads 0 to 16 and needs 17. 'B' is the exception, as the routes after its six identity
    // texts may be missing. Change a case and its count together.
    switch (kind) {
        case 'A': return 9;
        case 'B': return 6;
        case 'D': return 3;
        case 'E': return 17;
        case 'F': return 2;
        case 'I': return 6;
        case 'L': return 4;
        case 'O': return 2;
        case 'P': return 6;
        case 'R': return 11;
        case 'S': return 5;
        case 'X': return 4;
        case 'e': case 'i': case 'p': case 's': return -1;
        default: return 0;
    }
}

AccountMessageResult Drop() {
    g_droppedAccountMessages.fetch_add(1, std::memory_order_relaxed);
    return AccountMessageResult::Dropped;
}

void StoreIdentity(CAccountFigures& a, const Fields& f) {
    a.accountNumber = f.Text(0, kIdentityWidth);
    a.name = f.Text(1, kIdentityWidth);
    a.address = f.Text(2, kIdentityWidth);
    a.socialSecurityNumber = f.Text(3, kIdentityWidth);
    a.phone = f.Text(4, kIdentityWidth);
    a.email = f.Text(5, kIdentityWidth);
    a.routes.clear();
    // Routes up to and including the first empty one; the end of the message reads as empty.
    for (size_t i = 6;; ++i) {
        const std::string route = f.Text(i);
        if (static_cast<int>(a.routes.size()) >= CAccountFigures::kMaxRoutes) break;
        // A name that is too long is passed over and the reading goes on. The empty one that ends
        // the list is stored as well: routes "R1,R2" leave "R1", "R2" and "", unless kMaxRoutes
        // stops the loop first.
        if (route.size() <= CAccountFigures::kMaxRouteName) a.routes.push_back(route);
        if (route.empty()) break;
    }
}

}  // namespace

// ---- CAccountRecord -------------------------------------------------------------------------------

CAccountFigures CAccountRecord::Snapshot() const {
    // Copies every figure under one lock, so they belong to the same moment; separate getter calls
    // may fall on either side of an update.
    std::lock_guard g(lock_);
    return f_;
}

void CAccountRecord::Update(const std::function<void(CAccountFigures&)>& fn) {
    std::lock_guard g(lock_);
    // `fn` runs with the lock held: it should work on the figures it is given, because a call back
    // into the record would take lock_ again.
    fn(f_);
}

#define KV_ACCOUNT_GETTER(type, name, member) \
    type CAccountRecord::name() const {       \
        std::lock_guard g(lock_);             \
        return f_.member;                     \
    }
KV_ACCOUNT_GETTER(double, GetTotalProfitLoss, totalProfitLoss)
KV_ACCOUNT_GETTER(double, GetDayTradingBuyingPower, dayTradingBuyingPower)
KV_ACCOUNT_GETTER(double, GetOvernightBuyingPower, overnightBuyingPower)
KV_ACCOUNT_GETTER(double, GetCashBalance, cashBalance)
KV_ACCOUNT_GETTER(double, GetTotalLiabilities, totalLiabilities)
KV_ACCOUNT_GETTER(char, GetAccountType, accountType)
KV_ACCOUNT_GETTER(double, GetFuturesProfitLoss, futuresProfitLoss)
KV_ACCOUNT_GETTER(double, GetOptionProfitLoss, optionProfitLoss)
KV_ACCOUNT_GETTER(double, GetMarginPriceThreshold, marginPriceThreshold)
KV_ACCOUNT_GETTER(std::string, GetBaseCurrency, baseCurrency)
KV_ACCOUNT_GETTER(std::string, GetAccountNumber, accountNumber)
KV_ACCOUNT_GETTER(int, GetPnpShortAllowed, pnpShortAllowed)
KV_ACCOUNT_GETTER(int, GetSessionFlag, sessionFlag)
KV_ACCOUNT_GETTER(char, GetSessionClass, sessionClass)
KV_ACCOUNT_GETTER(int, GetPermissionFlag, permissionFlag)
#undef KV_ACCOUNT_GETTER

int CAccountRecord::GetRouteCount() const {
    std::lock_guard g(lock_);
    // Includes the empty entry that StoreIdentity may have put at the end.
    return static_cast<int>(f_.routes.size());
}

void CAccountRecord::SetSessionFlag(int flag) {
    std::lock_guard g(lock_);
    f_.sessionFlag = flag;
}

void CAccountRecord::SetSessionClass(char c) {
    std::lock_guard g(lock_);
    f_.sessionClass = c;
}

void CAccountRecord::SetPermissionFlag(int flag) {
    std::lock_guard g(lock_);
    f_.permissionFlag = flag;
}

void CAccountRecord::SetBaseCurrency(std::string_view code) {
    std::lock_guard g(lock_);
    f_.baseCurrency = Cut(code, 7);
}

bool CAccountRecord::IsRouteAllowed(std::string_view name) const {
    // The list can hold an empty entry, so an empty name has to be refused before the search or it
    // could count as allowed.
    if (name.empty()) return false;
    std::lock_guard g(lock_);
    for (const auto& r : f_.routes)
        if (r == name) return true;
    return false;
}

bool CAccountRecord::AddRoute(std::string_view name) {
    // Refused, not cut: a shortened name would be another route. An empty or repeated name is
    // accepted.
    if (name.size() > CAccountFigures::kMaxRouteName) return false;
    std::lock_guard g(lock_);
    if (static_cast<int>(f_.routes.size()) >= CAccountFigures::kMaxRoutes) return false;
    f_.routes.emplace_back(name);
    return true;
}

void CAccountRecord::ClearRoutes() {
    std::lock_guard g(lock_);
    f_.routes.clear();
}

void CAccountRecord::RecordClosedTrade(double profit, double cost, char side) {
    std::lock_guard g(lock_);
    CAccountFigures& a = f_;
    a.totalProfitLoss += profit;
    a.closedCost += cost;
    // A trade that becomes best or worst moves the former holder of that place into
    // profitLossWithoutBestWorst. From figures at zero, trades of 50, -10, 20 and 80 leave best
    // 80, worst -10 and a remainder of 20 + 50 = 70, which together make the total of 140.
    if (profit >= a.bestTrade) {
        a.profitLossWithoutBestWorst += a.bestTrade;
        a.bestTrade = profit;
    }
    if (profit <= a.worstTrade) {
        a.profitLossWithoutBestWorst += a.worstTrade;
        a.worstTrade = profit;
    }
    // Compared with the updated values, so a trade that has just become best or worst is not added
    // a second time.
    if (profit > a.worstTrade && profit < a.bestTrade) a.profitLossWithoutBestWorst += profit;
    // A trade that ends at exactly 0 counts as a losing one.
    if (profit > 0) {
        CountOne(a.winningTrades);
        a.winnersTotal += profit;
    } else {
        CountOne(a.losingTrades);
        a.losersTotal += profit;
    }
    // A closing buy ends a short position, hence 'B' goes to the short figures; a letter other
    // than 'B' and 'S' counts only in the totals.
    if (side == 'B') {
        CountOne(a.shortTrades);
        if (profit > 0) CountOne(a.winningShortTrades);
        a.shortProfitLoss += profit;
    } else if (side == 'S') {
        CountOne(a.longTrades);
        if (profit > 0) CountOne(a.winningLongTrades);
        a.longProfitLoss += profit;
    }
    CountOne(a.trades);
    // Two trades are taken as the best and the worst, so the count of the others starts with the
    // third.
    if (a.trades > 2) CountOne(a.tradesWithoutBestWorst);
}

void CAccountRecord::RecordFuturesTrade(double profit, char, int counted) {
    std::lock_guard g(lock_);
    // The profit is added on every call, the trade counted only when `counted` is exactly 1; the
    // side has no effect. RecordOptionTrade works alike.
    f_.futuresProfitLoss += profit;
    if (counted == 1) CountOne(f_.futuresTrades);
}

void CAccountRecord::RecordOptionTrade(double profit, char, int counted) {
    std::lock_guard g(lock_);
    f_.optionProfitLoss += profit;
    if (counted == 1) CountOne(f_.optionTrades);
}

void CAccountRecord::SetRiskFigures(double optionMarketValue, double shortOptionValue, double marginRisk,
                                    double cashExposure, double shortRisk, double totalRisk,
                                    double marketValueTotal) {
    std::lock_guard g(lock_);
    f_.optionMarketValue = optionMarketValue;
    f_.shortOptionValue = shortOptionValue;
    f_.marginRisk = marginRisk;
    f_.cashExposure = cashExposure;
    f_.shortRisk = shortRisk;
    f_.totalRisk = totalRisk;
    f_.marketValueTotal = marketValueTotal;
    // These two also come with account message 'X'; whichever is written last stands.
    f_.currentFunds = totalRisk;
    f_.positionValuation = marketValueTotal;
}

// ---- account messages -------------------------------------------------------------------------------

AccountMessageResult HandleAccountMessage(CAccountRecord& record, const char* message, int length,
                                          const std::function<void()>& recompute) {
    if (!message || length < 5 || length > SHRT_MAX) return Drop();
    const std::string_view frame(message, static_cast<size_t>(length));
    if (frame[0] != '\x01' || frame[1] != 'a' || frame[2] != ',' || frame.back() != '\x03') return Drop();
    const char kind = frame[3];
    // Index 4 is the comma before the fields; in the shortest frame, five characters long, the ETX
    // stands there.
    if (frame[4] != ',' && length != 5) return Drop();
    // The fields run to the ETX; a NUL or ETX inside ends them, as it ended the original's reading.
    std::string_view text = length > 5 ? frame.substr(5, frame.size() - 6) : std::string_view();
    // The length 2 is given because the literal starts with a NUL, where a plain C string would
    // end. In an 11-character frame the line above takes 11 - 6 = 5 characters from index 5, such
    // as "3,7.5" of kind 'F'.
    text = text.substr(0, text.find_first_of(std::string_view("\0\x03", 2)));

    const int required = RequiredFields(kind);
    if (required == 0) return Drop();
    const Fields f = Split(text);
    // A message that is too short is dropped whole before anything is written, so it cannot leave
    // the record half updated; surplus fields are ignored. The -1 of the forwarded kinds skips the
    // test.
    if (required > 0 && f.Count() < static_cast<size_t>(required)) return Drop();

    bool toStockBoxes = false;
    uint8_t infoBar = 0;  // the comma signal for the info bars, 0 for none
    switch (kind) {
        case 'A':
            record.Update([&](CAccountFigures& a) {
                a.accountOpenDate = f.Text(0);
                a.lastDepositDate = f.Text(1);
                a.lastWithdrawalDate = f.Text(2);
                a.pendingTransferAmount = f.Text(3);
                a.transferDirection = f.Text(4);
                a.acatAmount = f.Text(5);
                a.acatDirection = f.Text(6);
                a.dtcAmount = f.Text(7);
                a.dtcDirection = f.Text(8);
            });
            break;
        case 'B':
            record.Update([&](CAccountFigures& a) { StoreIdentity(a, f); });
            break;
        case 'D':
            record.Update([&](CAccountFigures& a) {
                a.dayTradingBuyingPower = f.Number(0);
                a.cashBalance = f.Number(1);
                a.overnightBuyingPower = f.Number(2);
            });
            // Called after Update has returned, so the lock is free and the callback may use the
            // record, and before the windows are told, so they find the recomputed figures.
            if (recompute) recompute();
            infoBar = 6;
            break;
        case 'E':
            record.Update([&](CAccountFigures& a) {
                a.marginRisk = f.Number(0);
                a.cashExposure = f.Number(1);
                a.shortRisk = f.Number(2);
                a.totalRisk = f.Number(3);
                a.optionMarketValue = f.Number(4);
                a.shortOptionValue = f.Number(5);
                a.buyingPowerValue6 = f.Number(6);
                a.totalLiabilities = std::fabs(f.Number(7));
                a.cashBalance = f.Number(8);
                a.buyingPowerValue9 = f.Number(9);
                a.maintenanceCall = f.Number(10);
                a.dayCall = f.Number(11);
                a.fedCall = f.Number(12);
                a.marketValueTotal = f.Number(13);
                a.overnightBuyingPower = f.Number(14);
                a.dayTradingBuyingPower = f.Number(15);
                a.availableFunds = f.Number(16);
            });
            infoBar = 6;
            break;
        case 'F':
            record.Update([&](CAccountFigures& a) {
                a.futuresTrades = f.Integer(0);
                a.futuresProfitLoss = f.Number(1);
            });
            infoBar = 5;
            break;
        case 'I':
            // The message's figures replace the running ones, as 'P' and 'S' do for theirs;
            // RecordClosedTrade goes on counting from them.
            record.Update([&](CAccountFigures& a) {
                a.winningTrades = f.Integer(0);
                a.winnersTotal = f.Number(1);
                a.bestTrade = f.Number(2);
                a.losingTrades = f.Integer(3);
                a.losersTotal = f.Number(4);
                a.worstTrade = f.Number(5);
            });
            break;
        case 'L':
            record.Update([&](CAccountFigures& a) {
                // The whole-number reading of field 0, kept as a double.
                a.listDouble = std::trunc(f.Number(0));
                for (int i = 0; i < 3; ++i) a.listValues[static_cast<size_t>(i)] = f.Integer(static_cast<size_t>(i) + 1);
            });
            break;
        case 'O':
            record.Update([&](CAccountFigures& a) {
                a.optionTrades = f.Integer(0);
                a.optionProfitLoss = f.Number(1);
            });
            infoBar = 5;
            break;
        case 'P':
            record.Update([&](CAccountFigures& a) {
                a.longTrades = f.Integer(0);
                a.winningLongTrades = f.Integer(1);
                a.longProfitLoss = f.Number(2);
                a.shortTrades = f.Integer(3);
                a.winningShortTrades = f.Integer(4);
                a.shortProfitLoss = f.Number(5);
            });
            break;
        case 'R':
            record.Update([&](CAccountFigures& a) {
                for (size_t i = 0; i < 8; ++i) a.accountLimits[i] = f.Number(i);
                const std::string type = f.Text(8);
                if (!type.empty()) a.accountType = type[0];
                if (!f.Text(9).empty()) a.marginPriceThreshold = f.Number(9);
                // This can only switch the flag off: another text leaves it as it is and does not
                // set it back.
                if (f.Text(10).starts_with('F')) a.pnpShortAllowed = 0;
            });
            toStockBoxes = true;
            break;
        case 'S':
            record.Update([&](CAccountFigures& a) {
                a.trades = f.Integer(0);
                a.totalProfitLoss = f.Number(1);
                a.closedCost = f.Number(2);
                a.tradesWithoutBestWorst = f.Integer(3);
                a.profitLossWithoutBestWorst = f.Number(4);
            });
            infoBar = 5;
            break;
        case 'X':
            record.Update([&](CAccountFigures& a) {
                a.startingFunds = f.Number(0);
                a.positionsHeld = f.Integer(1);
                a.currentFunds = f.Number(2);
                a.positionValuation = f.Number(3);
            });
            break;
        default:  // 'e', 'i', 'p', 's': the account managers only
            // Nothing is stored for these kinds, and the early return also skips the info bars.
            NotifyAccountManagers(frame);
            return AccountMessageResult::Passed;
    }

    // Sent after the record is up to date, so a window that reads it on arrival finds the new
    // figures. 'R' goes to the stock and option windows in place of the account managers, 'L' to
    // no window.
    if (toStockBoxes) {
        for (WindowKind k : {WindowKind::Stocks, WindowKind::Options, WindowKind::OptionOrderBox})
            DeliverToWindows(k, frame);
    } else if (kind != 'L') {
        NotifyAccountManagers(frame);
    }
    if (infoBar) NotifyInfoBars(WriteCommaSignal(infoBar));
    return AccountMessageResult::Stored;
}

uint64_t DroppedAccountMessageCount() { return g_droppedAccountMessages.load(std::memory_order_relaxed); }
void ResetDroppedAccountMessageCount() { g_droppedAccountMessages.store(0, std::memory_order_relaxed); }

void NotifyAccountManagers(std::string_view frame) { DeliverToWindows(WindowKind::AccountManager, frame); }
void NotifyInfoBars(std::string_view frame) { DeliverToWindows(WindowKind::InfoBarView, frame); }
