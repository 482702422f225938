#pragma once
// The one source of bars for the chart windows, the quote service's chart items and the
// background prefetch of market-view symbols. One CChartSymbolCache per key; history requests
// go out one at a time through a queue; the dispatcher puts replies into the caches' rings and
// the service's worker turns them into bars and notifies the subscribed windows.
//
// Threading: Subscribe/Unsubscribe/Reload/RequestForDde come from the user-interface thread,
// OnServerReply from the dispatcher, the ring handlers run on the worker. Locks: queue lock,
// then map lock, then a cache's locks (ChartSymbolCache.h). Notifications go out with a
// notifying send that never waits for the window; Subscribe's own answers hold no lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSymbolCache.h"
#include "net/DdeQuoteServer.h"
#include "net/ServiceHooks.h"
#include "platform/threads/CriticalSection.h"
#include "platform/threads/Thread.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"
#include "shell/controls/SessionState.h"

using pf::HWND;
using pf::LPARAM;
using pf::UINT;
using pf::WPARAM;

// Sent to the chart windows with wParam a period code and lParam the cache
// (CChartSymbolCache*); WM_CHART_DATA_READY (WM_USER + 200) is with the program's other messages.
inline constexpr UINT WM_CHART_NO_SUCH_SYMBOL = pf::WM_USER + 201;
inline constexpr UINT WM_CHART_BARS_CHANGED = pf::WM_USER + 203;
inline constexpr UINT WM_CHART_HISTORY_PENDING = pf::WM_USER + 204;
inline constexpr UINT WM_CHART_NOT_PERMITTED = pf::WM_USER + 205;
inline constexpr UINT WM_CHART_BIDASK = pf::WM_USER + 207;
inline constexpr UINT WM_CHART_W_FIELD = pf::WM_USER + 209;

struct CChartServiceOptions {
    std::string workingDir;  // empty: current directory
    // Sends one frame; default SendFrameToServer (net/SendQueue.h).
    std::function<bool(std::string_view frame, int target)> send;
    // Notifies a window; default pf::SendNotifyMessage.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> notify;
    // Hands bars to the quote service; default g_DdeServer.WriteChartHistory.
    std::function<void(const CDdeChartHistory&)> ddeWriter;
    // The key is still used by someone else (keeps its live feed); default: HasLevel1Subscriber
    // || IsSymbolInPriceAlerts || IsDdeSymbol.
    std::function<bool(std::string_view key)> keyInUse;
    // Tick counter in ms; default pf's tick count. Tests drive time with it.
    std::function<uint32_t()> tick;
    // Writes a cache file; default WriteBarFile. Tests stand in a slow disk with it.
    std::function<bool(const std::string& path, std::span<const CChartSingleQuote> bars)> writeBars;
};

class CChartDataService : public IChartDataService, public IDdeChartSource {
public:
    static constexpr uint32_t kRequestPaceMs = 5000;
    static constexpr uint32_t kCompositeReloadMs = 10000;
    static constexpr uint32_t kPrefetchStartMs = 60000;
    static constexpr uint32_t kPrefetchEveryMs = 12000;
    static constexpr uint32_t kFailedPassRetryMs = 10;

    explicit CChartDataService(CChartServiceOptions options = {});
    ~CChartDataService() override;  // Stop(), then every cache deleted
    CChartDataService(const CChartDataService&) = delete;
    CChartDataService& operator=(const CChartDataService&) = delete;

    // The worker thread (normal priority). Between passes it sleeps until a reply is queued
    // (OnServerReply), a request goes out, the request pace or the prefetch is due, or a stop.
    void Start();
    void Stop();   // stop flag, join 5 s (never killed)
    int RunWorkerPass();  // one pass of the worker loop: the number of handlers run
    // After a pass: ms until the pace or the prefetch is due (0: now), by the service's tick.
    uint32_t NextWorkerWaitMs();
    // Makes the worker run a pass now.
    void WakeWorker() { wake_.Set(); }

    int Subscribe(const char* key, int kind, HWND window, int* period);
    int Unsubscribe(const char* key, int kind, HWND window, int* period);
    void Reload(const char* key, int kind, int period);
    void RequestForDde(const char* key, int kind, int period);
    int IsCharted(const char* key);
    void ResubscribeLive(int mode) override;
    void ResetNotPermitted() override;
    void AddPrefetchSymbol(const char* key, int kind);
    int GetPivotLevels(const char* key, double out[5], int variant);
    void OnServerReply(const char* msg, short* len, int source, char type);
    void WriteLog(std::string_view text);

    // IChartDataService / IDdeChartSource
    void OnServerMessage(const char* m, short* len, int which, char type) override {
        OnServerReply(m, len, which, type);
    }
    bool FindActiveCache(const char* symbol) override { return IsCharted(symbol) != 0; }
    void LoadForDde(const std::string& symbol, int kindCode, int period) override {
        RequestForDde(symbol.c_str(), kindCode, period);
    }

    std::shared_ptr<CChartSymbolCache> FindCache(std::string_view key);
    // Forgets every cache and queued request (a new session in the same process, tests).
    // Only while the worker is stopped and no window is subscribed.
    void Clear();

    // Frames dropped as malformed (no ETX, no key, a key too long).
    uint64_t DroppedCount() const { return dropped_.load(std::memory_order_relaxed); }
    // Requests waiting in the queue.
    size_t QueuedCount();
    bool RequestOutstanding();

private:
    struct ChartRequest {
        std::string key;
        int kind = 0;
        int period = 0;
        int userFlag = 0;
    };

    // ---- requests ----
    int SendChartRequest(const std::string& key, int kind, int period, int userFlag);
    int SendLiveSubscription(const std::string& key, int kind);
    void SendRequests(const std::string& key, int kind, int period, int userFlag);
    void SendNextQueued();
    void Prefetch();
    bool Send(std::string_view frame, int target);

    // ---- replies ----
    void OnLevel1Reply(std::string_view frame, char type);
    void OnChartReply(std::string_view frame, char type);
    void ProcessHistoryRing(CChartSymbolCache& cache, ChartClass cls);
    void ProcessLiveRing(CChartSymbolCache& cache);
    void CompleteHistory(CChartSymbolCache& cache, ChartClass cls);

    // ---- helpers ----
    std::shared_ptr<CChartSymbolCache> Lookup(std::string_view key);
    void Notify(HWND window, UINT message, WPARAM wParam, CChartSymbolCache& cache);
    // To every subscriber of the list of `cls` (wParam unchanged).
    void NotifySubscribers(CChartSymbolCache& cache, ChartClass cls, UINT message, WPARAM wParam);
    void NotifyBarsChanged(CChartSymbolCache& cache);
    // The bars of a symbol class (period 5, 30 or 61) to the quote service.
    void WriteChartHistory(CChartSymbolCache& cache, int period);
    // Notifies the class's subscribers with `message`, or saves the class when it has none.
    void NotifyOrSave(CChartSymbolCache& cache, ChartClass cls, UINT message, WPARAM wParam,
                      int savePeriod);
    void Drop() { dropped_.fetch_add(1, std::memory_order_relaxed); }
    uint32_t Now() const { return ctx_->tick(); }

    bool prefetchClockSet_;  // under the queue lock once the worker runs
    CChartServiceOptions options_;
    std::shared_ptr<CChartCacheContext> ctx_;

    pf::CriticalSection mapLock_;
    std::map<std::string, std::shared_ptr<CChartSymbolCache>, std::less<>> caches_;
    // Caches replaced by a subscription of another kind; windows may still hold them.
    std::vector<std::shared_ptr<CChartSymbolCache>> retired_;

    pf::CriticalSection queueLock_;
    std::deque<ChartRequest> queue_;
    std::deque<ChartRequest> prefetch_;
    int outstanding_ = 0;
    uint32_t lastSendTime_ = 0;
    int prefetchStarted_ = 0;
    uint32_t lastPrefetchTime_ = 0;

    std::unique_ptr<pf::Thread> worker_;
    pf::Event wake_{pf::Event::ResetMode::Auto, false};
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> dropped_{0};
};

// Constructed without starting its worker.
extern CChartDataService g_ChartDataService;
