#pragma once
// What the client knows about the selected account: identity and permitted routes, money
// movements, trade statistics, buying power and risk figures, futures and option results,
// executed volumes and the settings order entry obeys. The trade engine owns one and makes a
// new one at every account switch; the server's account messages ('a'), the fill handlers and
// the account-value recomputation write it; windows read it from their own threads.
//
// Threading: the record has one lock. Every getter copies out under it, every change (one
// field, one message, one closed trade) is made under it as one step, so a reader never sees
// half of an update. Windows are told after the lock is released.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Every figure of the record, as one copyable value.
struct CAccountFigures {
    static constexpr int kMaxRoutes = 50;
    static constexpr size_t kMaxRouteName = 4;

    std::string accountNumber;
    std::string name, address, socialSecurityNumber, phone, email;
    std::vector<std::string> routes;  // the route table; size() is the route count (at most 50)

    // Money movements.
    std::string accountOpenDate, lastDepositDate, lastWithdrawalDate;
    std::string pendingTransferAmount, transferDirection;  // 'I' in, 'O' out
    std::string acatAmount, acatDirection, dtcAmount, dtcDirection;

    // Trade statistics.
    int trades = 0;
    double totalProfitLoss = 0.0;
    double closedCost = 0.0;
    int tradesWithoutBestWorst = 0;
    double profitLossWithoutBestWorst = 0.0;
    int longTrades = 0, winningLongTrades = 0;
    double longProfitLoss = 0.0;
    int shortTrades = 0, winningShortTrades = 0;
    double shortProfitLoss = 0.0;
    double startingFunds = 0.0;
    int positionsHeld = 0;
    double currentFunds = 0.0;
    double positionValuation = 0.0;
    int winningTrades = 0;
    double winnersTotal = 0.0;
    double bestTrade = 0.0;
    int losingTrades = 0;
    double losersTotal = 0.0;
    double worstTrade = 0.0;

    // Risk figures and buying power.
    double marginRisk = 0.0, cashExposure = 0.0, shortRisk = 0.0, totalRisk = 0.0;
    double optionMarketValue = 0.0, shortOptionValue = 0.0;
    double buyingPowerValue6 = 0.0;
    double totalLiabilities = 0.0;
    double cashBalance = 0.0;
    double buyingPowerValue9 = 0.0;
    double maintenanceCall = 0.0, dayCall = 0.0, fedCall = 0.0;
    double marketValueTotal = 0.0;
    double overnightBuyingPower = 0.0;
    double dayTradingBuyingPower = 0.0;
    double availableFunds = 0.0;

    char accountType = ' ';  // 'C' cash, 'M' margin; 'D', 'P', 'S' count as margin
    std::array<double, 8> accountLimits{};
    int executedVolume = 0;
    int stockSharesExecuted = 0, futuresContractsExecuted = 0, optionContractsExecuted = 0;
    std::array<int, 3> listValues{};
    double listDouble = 0.0;
    int futuresTrades = 0;
    double futuresProfitLoss = 0.0;
    int optionTrades = 0;
    double optionProfitLoss = 0.0;

    int permissionFlag = 1;
    int sessionFlag = 0;  // 1: "NYSE"/"NYS+" go out as "SIAC"/"SIA+"
    char sessionClass = ' ';
    double marginPriceThreshold = 5.0;  // an order below this price goes out as cash
    std::string baseCurrency = "USD";
    int pnpShortAllowed = 1;
};

class CAccountRecord {
public:
    CAccountRecord() = default;
    virtual ~CAccountRecord() = default;
    CAccountRecord(const CAccountRecord&) = delete;
    CAccountRecord& operator=(const CAccountRecord&) = delete;

    // A copy of every figure.
    CAccountFigures Snapshot() const;
    // Runs fn(figures&) under the lock: several fields changed as one step.
    void Update(const std::function<void(CAccountFigures&)>& fn);

    // The figures order entry and the windows read most.
    double GetTotalProfitLoss() const;
    double GetDayTradingBuyingPower() const;
    double GetOvernightBuyingPower() const;
    double GetCashBalance() const;
    double GetTotalLiabilities() const;
    char GetAccountType() const;
    double GetFuturesProfitLoss() const;
    double GetOptionProfitLoss() const;
    double GetMarginPriceThreshold() const;
    std::string GetBaseCurrency() const;
    std::string GetAccountNumber() const;
    int GetPnpShortAllowed() const;
    int GetSessionFlag() const;
    char GetSessionClass() const;
    int GetPermissionFlag() const;
    int GetRouteCount() const;

    void SetSessionFlag(int flag);
    void SetSessionClass(char c);
    void SetPermissionFlag(int flag);
    void SetBaseCurrency(std::string_view code);  // cut to 7 characters

    // True when a route entry equals the name exactly. An empty name is never a route.
    bool IsRouteAllowed(std::string_view name) const;
    // Appends a route; false (nothing stored) when 50 are held or the name is longer than
    // four characters, which a cut could turn into another route's name.
    bool AddRoute(std::string_view name);
    void ClearRoutes();

    // A closed trade: profit P and cost C of the closed tranches; side 'B' closed a short,
    // 'S' a long. Updates the totals, best and worst, winners and losers and the side figures.
    void RecordClosedTrade(double profit, double cost, char side);
    // Futures and option results; `counted` 1 counts a trade.
    void RecordFuturesTrade(double profit, char side, int counted);
    void RecordOptionTrade(double profit, char side, int counted);

    // Stores the figures computed from the position lists: total risk also becomes current
    // funds and market value total the position valuation.
    void SetRiskFigures(double optionMarketValue, double shortOptionValue, double marginRisk,
                        double cashExposure, double shortRisk, double totalRisk, double marketValueTotal);

private:
    mutable std::mutex lock_;
    CAccountFigures f_;
};

// ---- account messages ('a') ---------------------------------------------------------------------

enum class AccountMessageResult {
    Stored,   // the record changed and the windows were told
    Passed,   // a kind that stores nothing ('e', 'i', 'p', 's'): only the account managers were told
    Dropped,  // malformed or unknown: nothing changed, nobody was told, counted
};

// Applies one account message (SOH 'a' ',' kind ',' fields ETX, `length` bytes) to the record
// and tells the windows of the kinds that take it. `recompute` runs after a buying-power
// message ('D'), outside the record's lock. A message that is not such a frame, an unknown
// kind and a kind with fewer fields than it needs are dropped and counted; a field longer
// than its width is cut. Runs on the dispatcher thread.
AccountMessageResult HandleAccountMessage(CAccountRecord& record, const char* message, int length,
                                          const std::function<void()>& recompute = {});

// Account messages dropped since start (or the last reset).
uint64_t DroppedAccountMessageCount();
void ResetDroppedAccountMessageCount();

// Hands a frame to every account-manager or info-bar window, each registry under its lock
// (the frames of trading/WindowMessages.h: WriteAccountChange, WriteCommaSignal).
void NotifyAccountManagers(std::string_view frame);
void NotifyInfoBars(std::string_view frame);
