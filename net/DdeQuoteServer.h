#pragma once
// The quote-exchange server for other programs on this machine (a spreadsheet, typically):
// live quotes by advise loop, the market clock, and chart history written to a file. The
// service is named after the logged-in user; its socket belongs to platform/dde (user-only).
//
// Topics: "quote" (alias?req?SYMBOL_K asks for a symbol under an alias; alias?bid, ... read
// its fields), "refreshRate" (x?millisec?N sets the push interval; its value is the market
// clock), "charts" (x?SYMBOL_K_PERIOD?file writes bars into the export folder; the value is
// the outcome), "acct" (connects, serves nothing).
//
// Threading: the service thread of the socket runs the item callbacks; OnServerMessage runs
// in the dispatcher's pass (the dispatcher thread, or the socket reactor while it sleeps) and
// only queues a copy; a worker applies queued quotes; PostAdvises
// runs on the main frame's timer; WriteChartHistory on the chart service's threads. Quote
// records are under one lock, chart records under another; none is held while calling out.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/ServiceHooks.h"

namespace pf {
class DdeServer;
class Thread;
}  // namespace pf

// One bar of chart history as the chart data service hands it over.
struct CDdeChartBar {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double open = 0, high = 0, low = 0, close = 0;
    int volume = 0;
};

// The bars of one symbol and period, copied by the chart data service under its period lock.
struct CDdeChartHistory {
    std::string symbol;
    int period = 5;          // 5, 30 or 61 (other values are refused with -3)
    bool unknownSymbol = false;
    bool loading = false;
    std::vector<CDdeChartBar> bars;  // oldest first
};

// What the server asks of the chart data service: load (or request) the bars and call
// CDdeQuoteServer::WriteChartHistory when they are there. Must not block.
class IDdeChartSource {
public:
    virtual ~IDdeChartSource() = default;
    virtual void LoadForDde(const std::string& symbol, int kindCode, int period) = 0;
};

// The account figures of a symbol (Shares, LockedShares) from the trade engine.
class IDdeAccountFigures {
public:
    virtual ~IDdeAccountFigures() = default;
    virtual void SharesOf(const std::string& symbol, char kind, int32_t* shares, int32_t* locked) = 0;
};

struct CDdeQuoteServerOptions {
    std::string socketPath;             // empty: the platform's default
    std::string exportFolder = "data/export";  // chart files go here (created when missing)
    // The market clock text of the "refreshRate" topic; empty: the local time.
    std::function<std::string()> clock;
};

class CDdeQuoteServer : public IDdeQuoteService {
public:
    CDdeQuoteServer();
    ~CDdeQuoteServer() override;  // Stop()
    CDdeQuoteServer(const CDdeQuoteServer&) = delete;
    CDdeQuoteServer& operator=(const CDdeQuoteServer&) = delete;

    // 0, or -1 when the socket cannot be opened, -2 for an empty service name, -3 when the
    // service cannot be registered.
    int Start(const std::string& serviceName, const CDdeQuoteServerOptions& options = {});
    // Ends every conversation, joins the worker, forgets every record.
    void Stop();
    bool Started() const { return started_.load(); }
    std::string SocketPath() const;

    // Dispatcher thread: quotes '2', '3', '4', '6' of the main (1) or option (2) server.
    void OnServerMessage(const char* message, short* length, int which, char type) override;
    // A quote record of the symbol exists.
    bool IsDdeSymbol(const char* symbol) override;

    // The main frame's timer: pushes changed quotes once per refresh interval.
    void PostAdvises();
    // Sends the subscriptions of watched records again: 0 stock, 1 option and futures.
    void ResubscribeSymbols(int which);
    // The chart data service: the bars of a symbol and period are there.
    void WriteChartHistory(const CDdeChartHistory& history);

    void SetChartSource(IDdeChartSource* source) { chartSource_.store(source); }
    void SetAccountFigures(IDdeAccountFigures* figures) { accountFigures_.store(figures); }
    uint32_t RefreshIntervalMs() const { return refreshMs_.load(); }
    // Applies queued quotes now (the worker does it as soon as a quote is queued).
    void ApplyPendingQuotes();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<pf::DdeServer> server_;
    std::unique_ptr<pf::Thread> worker_;
    std::atomic<bool> started_{false};
    std::atomic<uint32_t> refreshMs_{1000};
    std::atomic<IDdeChartSource*> chartSource_{nullptr};
    std::atomic<IDdeAccountFigures*> accountFigures_{nullptr};
    friend struct Impl;
};

extern CDdeQuoteServer g_DdeServer;

// The application's calls (the main frame starts it with the user name).
bool StartDdeQuoteServer(const std::string& serviceName, const CDdeQuoteServerOptions& options = {});
void StopDdeQuoteServer();
void DdeQuoteServerTick();
// 0 after a reconnect of the main server, 1 when the option server is ready.
void ResubscribeDdeQuoteServer(int which = 0);
