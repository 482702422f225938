#pragma once
// Everything the chart data service knows about one key: the windows subscribed per period
// class, a message ring per class that the dispatcher fills, the bars of each class, the live
// bars built from trades, the last Level I values, the prior-day data and the class flags.
//
// Threading: the subscriber lists are under the subscriber lock; the rings under the ring
// lock (taken alone and briefly); the bars of a class under that class's lock, which
// GetPeriodLock hands out (a pf::CriticalSection, re-entrant, std::scoped_lock works on it).
// Flags and single values are atomics written by the worker and the dispatcher. Lock order:
// subscriber lock, live lock, another class lock. No class lock is held across a file's
// reading or writing: the socket reactor clears bars under it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartDiskCache.h"
#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartWire.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/Types.h"

// What a cache needs of its service; shared so a retired cache never outlives it.
struct CChartCacheContext {
    std::function<bool(std::string_view frame, int target)> send;
    std::function<bool(std::string_view key)> keyInUse;
    std::function<uint32_t()> tick;
    std::string folder;  // the disk cache and log folder
    std::shared_ptr<CChartLog> log;
    // Writes a class's bars to its file; null: WriteBarFile. Tests stand in a slow disk here.
    std::function<bool(const std::string& path, std::span<const CChartSingleQuote> bars)> writeBars;

    void Log(std::string_view text) const {
        if (log) log->Write(text);
    }
};

// A fixed block of message slots for one class of a cache, filled by the dispatcher and emptied
// by the worker; it allocates nothing after its construction.
//
// When full only market data is lost: a put finds the oldest unread message and drops it if it
// is market data (counted). A protected message there (an answer to the program's request: the
// end or no-data marker of a history) moves to the overflow list instead, which Pop empties
// before the slots; it holds only messages older than any in the slots, so every message kept
// comes out in the order it was put (a history's marker after the rows before it).
//
// The overflow list holds at most kOverflowSlots; its deepest is kept in the counters. A reader
// that lets it fill is behind for good: a protected message that would need a place there is
// refused (RefusedBehind, counted as a fault), and market data that can make no room is itself
// dropped.
class CChartRing {
public:
    // Left uninitialised: a slot is read only after a put wrote it, and a class activation
    // then touches only the pages it uses.
    struct Slot {
        uint8_t length;
        bool isProtected;
        char text[126];
    };
    static constexpr size_t kTextMax = sizeof(Slot::text);
    static constexpr int kClassSlots = 7000;
    static constexpr int kLiveSlots = 200;
    static constexpr int kOverflowSlots = 64;

    enum class PutResult {
        Stored,
        StoredDroppedOldest,  // stored; the oldest unread message, market data, was dropped
        StoredOverflowed,     // stored; the oldest unread message, protected, moved to the overflow list
        Dropped,              // market data that could make no room: dropped
        RefusedBehind,        // protected, with the slots full and the overflow list at its limit
    };

    struct Stats {
        uint64_t droppedMarketData = 0;
        uint64_t overflowed = 0;     // protected messages that went through the overflow list
        int overflowPeak = 0;        // the overflow list at its deepest
        uint64_t refusedBehind = 0;  // protected messages refused with the list at its limit
    };

    explicit CChartRing(int slots, int overflowSlots = kOverflowSlots);
    // `text` is cut to a slot.
    PutResult Put(std::string_view text, bool isProtected);
    // false when empty.
    bool Pop(std::string& out);
    int Pending() const { return pending_ + overflowCount_; }
    int Capacity() const { return capacity_; }
    int OverflowWaiting() const { return overflowCount_; }
    const Stats& GetStats() const { return stats_; }

    // Called with every message stored and whether it was filed protected, on the putting
    // thread and outside the cache's ring lock; for the checks over every window kind. Null:
    // none.
    using PutObserver = void (*)(const CChartRing* ring, std::string_view text, bool filedProtected);
    static void SetPutObserver(PutObserver observer);
    static PutObserver GetPutObserver();

private:
    static void Write(Slot& s, std::string_view text, bool isProtected);
    std::unique_ptr<Slot[]> slots_;
    int capacity_;
    int write_ = 0;
    int read_ = 0;
    int pending_ = 0;
    std::unique_ptr<Slot[]> overflow_;
    int overflowCapacity_;
    int overflowRead_ = 0;
    int overflowCount_ = 0;
    Stats stats_;
};

class CChartSymbolCache {
public:
    enum Level1State : int { kLevel1None = 0, kLevel1Received = 1, kLevel1NotPermitted = -1 };
    // The subscriber lists: the three symbol classes and the live/composite list.
    enum List : int { kListMinute = 0, kListThirty = 1, kListDaily = 2, kListLiveComposite = 3 };

    CChartSymbolCache(std::string_view key, int kind, std::shared_ptr<const CChartCacheContext> ctx);
    ~CChartSymbolCache();
    CChartSymbolCache(const CChartSymbolCache&) = delete;
    CChartSymbolCache& operator=(const CChartSymbolCache&) = delete;

    const std::string& Key() const { return key_; }
    int Kind() const { return kind_; }
    ChartClass ClassOf(int period) const { return ChartClassOfPeriod(kind_, period); }

    // ---- subscribers ---------------------------------------------------------------------
    // 1 when the caller has to request the data of the class, else 0.
    int AddSubscriber(pf::HWND window, int period);
    int RemoveSubscriber(pf::HWND window, int period);
    void ReleaseIfUnused(int freeLive);
    int SubscriberCount(List list) const;
    // Calls `fn` for each window of a list under the subscriber lock.
    void ForEachSubscriber(List list, const std::function<void(pf::HWND)>& fn) const;
    pf::CriticalSection& SubscriberLock() const { return subscriberLock_; }

    // ---- rings ---------------------------------------------------------------------------
    // Queues `text` (cut to a slot) in the ring of the period's class; nothing without a ring
    // (Dropped). `frame` is the server's frame the text came from and `tag` its connection
    // ('1' main, '2' option, '3' chart): the text is filed protected when the frame is an
    // answer to the program's request (IsProtectedInboundFrame, the receive ring's rule).
    CChartRing::PutResult PutMessage(std::string_view text, int period, char tag, std::string_view frame);
    // false when the ring is empty or missing; the class event is then reset.
    bool PopMessage(ChartClass cls, std::string& out);
    bool HasRing(ChartClass cls) const;
    // The counters of the class's ring; zeros without one.
    CChartRing::Stats RingStats(ChartClass cls) const;
    void AllocRing(ChartClass cls);
    void FreeRing(ChartClass cls);
    bool EventSet(ChartClass cls) const { return events_[cls].load(std::memory_order_acquire); }
    void ResetEvent(ChartClass cls) { events_[cls].store(false, std::memory_order_release); }

    // ---- bars (read them only while holding GetPeriodLock of their class) -----------------
    // The bar lock of a period: 1..5 minute, 30 thirty, 61..99 daily, 100 live, 101 composite;
    // nullptr for other codes.
    pf::CriticalSection* GetPeriodLock(int period);
    pf::CriticalSection& ClassLock(ChartClass cls) { return barLocks_[cls]; }
    const std::vector<CChartSingleQuote>& Bars(ChartClass cls) const { return bars_[cls]; }
    std::vector<CChartSingleQuote>& MutableBars(ChartClass cls) { return bars_[cls]; }
    // Bar count under the class lock.
    size_t BarCount(ChartClass cls);
    void ClearBars(ChartClass cls);

    void GetLastBarVolume(int period, int* count, int* volume);
    int GetPriorDayValue(double* out, int index) const;

    // ---- bar building --------------------------------------------------------------------
    void AppendLiveBars(int classCode);
    void MergeLiveTrade(const CChartSingleQuote& bar);
    void MergeIntoClass(std::vector<CChartSingleQuote>& bars, int mode, int size,
                        const CChartSingleQuote& bar);
    int AcceptTradePrice(double price);
    std::optional<CChartSingleQuote> PopLastBar(ChartClass cls);
    void ParsePriceFraction(std::string_view msg);

    // ---- server side ---------------------------------------------------------------------
    int RequestUpdate(int period);
    void UnsubscribeLive();
    int LoadDiskCache(int period);
    int SaveDiskCache(int period);

    // ---- flags and values ----------------------------------------------------------------
    std::atomic<int>& Complete(ChartClass c) { return complete_[c]; }
    std::atomic<int>& LoadedFromDisk(ChartClass c) { return loadedFromDisk_[c]; }
    std::atomic<int>& NoData(ChartClass c) { return noData_[c]; }
    std::atomic<int>& SavedToDisk(ChartClass c) { return savedToDisk_[c]; }
    std::atomic<int>& HistoryCount(ChartClass c) { return historyCount_[c]; }
    std::atomic<uint32_t>& LastRequestTime(ChartClass c) { return lastRequest_[c]; }
    int IsComplete(ChartClass c) const { return complete_[c].load(); }
    int IsNoData(ChartClass c) const { return noData_[c].load(); }
    int IsLoadedFromDisk(ChartClass c) const { return loadedFromDisk_[c].load(); }
    int IsSavedToDisk(ChartClass c) const { return savedToDisk_[c].load(); }
    int GetHistoryCount(ChartClass c) const { return historyCount_[c].load(); }

    std::atomic<int> level1State{kLevel1None};
    std::atomic<int> priceDivisor{1};
    std::atomic<int32_t> cumulativeVolume{0};
    std::atomic<int> tradeRejects{0};
    std::atomic<double> lastPrice{0};
    std::atomic<double> dayHigh{0};
    std::atomic<double> dayLow{0};
    std::atomic<double> bid{0};
    std::atomic<double> ask{0};
    std::atomic<double> wValue{0};
    std::atomic<int> tradeYear{0}, tradeMonth{0}, tradeDay{0};
    std::atomic<int> tradeDateFlag{0};

    std::string Name() const;
    void SetName(std::string_view name);

    // The first prior-day message only: false when one was taken already.
    bool SetPriorDay(const std::array<double, 16>& values);
    bool HasPriorDay() const { return priorDayFlag_.load(std::memory_order_acquire) != 0; }
    // R1, R2, P, S1, S2 of set A (variant 0) or B (any other); false without prior-day data.
    bool GetPivots(double out[5], int variant) const;

private:
    List ListOf(ChartClass cls) const;
    std::optional<std::string> CacheFile(ChartClass cls) const;
    bool SendLive(bool user);

    const std::string key_;
    const int kind_;
    std::shared_ptr<const CChartCacheContext> ctx_;

    mutable pf::CriticalSection subscriberLock_;
    std::array<std::vector<pf::HWND>, 4> lists_;

    mutable std::mutex ringLock_;
    std::array<std::unique_ptr<CChartRing>, kChartClassCount> rings_;
    std::array<std::atomic<bool>, kChartClassCount> events_{};

    std::array<pf::CriticalSection, kChartClassCount> barLocks_;
    std::array<std::vector<CChartSingleQuote>, kChartClassCount> bars_;

    std::array<std::atomic<int>, kChartClassCount> complete_{};
    std::array<std::atomic<int>, kChartClassCount> loadedFromDisk_{};
    std::array<std::atomic<int>, kChartClassCount> noData_{};
    std::array<std::atomic<int>, kChartClassCount> savedToDisk_{};
    std::array<std::atomic<int>, kChartClassCount> historyCount_{};
    std::array<std::atomic<uint32_t>, kChartClassCount> lastRequest_{};

    mutable std::mutex nameLock_;
    std::string name_ = " ";

    std::atomic<int> priorDayClaimed_{0};
    std::atomic<int> priorDayFlag_{0};
    std::array<double, 16> priorDay_{};
    // pivot of A and B, S1 A/B, S2 A/B, R1 A/B, R2 A/B; then the third pivot set (P S1 S2 R1 R2)
    std::array<double, 15> pivots_{};
};
