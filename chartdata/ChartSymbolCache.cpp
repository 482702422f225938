/*
 * Keeps the chart data of one key: a ring of raw server messages and a vector of bars for each
 * class of period, plus the windows subscribed to them. AddSubscriber sets up a class or reads it
 * back from disk, RequestUpdate asks the server for bars, PutMessage queues what arrives and
 * PopMessage hands it out. Live trades go through the price filter and, once a class is complete,
 * are merged into its last bar. When the last window of a class leaves, its bars move to a file
 * and its ring is freed. Subscriber lists, rings and bars have separate locks; AddSubscriber takes
 * ring and bar locks while holding the subscriber lock, so no path may nest them the other way
 * round.
 */
#include "chartdata/ChartSymbolCache.h"

#include "net/ServerFrame.h"
#include "shell/controls/FractionPrice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

using Guard = std::lock_guard<pf::CriticalSection>;

// The class of a period code whatever the cache's kind (rings and locks are addressed by it).
ChartClass PeriodClass(int period) { return ChartClassOfPeriod(kChartKindStock, period); }

bool IsSymbolClass(ChartClass c) {
    return c == kChartClassMinute || c == kChartClassThirty || c == kChartClassDaily;
}
// Classes that have a disk file: LoadDiskCache and SaveDiskCache return 0 for the others, so live
// bars are not written.
bool IsHistoryClass(ChartClass c) { return IsSymbolClass(c) || c == kChartClassComposite; }

// Index symbols that move by more than the trade filter allows.
constexpr const char* kFilterExempt[] = {"USTICK$", "USTRIN$", "USTIKI$", "USSPINX",
                                         "USDJINX", "USYMINX", "USYJINX", "USSPIND"};

// Year 2024, month 3, day 7 gives "20240307". A bar copied into a daily series would otherwise
// keep the label of the bar it was copied from.
void SetDateLabel(CChartSingleQuote& bar) {
    char label[32];
    std::snprintf(label, sizeof label, "%04d%02d%02d", bar.GetYear(), bar.GetMonth(), bar.GetDay());
    bar.SetTimeText(label);
}

}  // namespace

// ---- ring --------------------------------------------------------------------------------------

namespace {
// Shared by all rings. It is atomic because PutMessage reads it after ringLock_ has been released.
std::atomic<CChartRing::PutObserver> g_chartRingObserver{nullptr};
}  // namespace

void CChartRing::SetPutObserver(PutObserver observer) { g_chartRingObserver.store(observer, std::memory_order_release); }
CChartRing::PutObserver CChartRing::GetPutObserver() { return g_chartRingObserver.load(std::memory_order_relaxed); }

// Both capacities are at least 1, so the modulo steps in Put and Pop cannot divide by zero. The
// slots are not value-initialised; reads stay within the counted entries, which Write has filled.
CChartRing::CChartRing(int slots, int overflowSlots)
    : slots_(std::make_unique_for_overwrite<Slot[]>(static_cast<size_t>(std::max(slots, 1)))),
      capacity_(std::max(slots, 1)),
      overflow_(std::make_unique_for_overwrite<Slot[]>(static_cast<size_t>(std::max(overflowSlots, 1)))),
      overflowCapacity_(std::max(overflowSlots, 1)) {}

// Text beyond kTextMax is cut off. The length is kept in one byte, so kTextMax must stay at or
// below 255. An empty view may have a null data pointer, hence the test before memcpy.
void CChartRing::Write(Slot& s, std::string_view text, bool isProtected) {
    const size_t n = std::min(text.size(), kTextMax);
    if (n) std::memcpy(s.text, text.data(), n);
    s.length = static_cast<uint8_t>(n);
    s.isProtected = isProtected;
}

// A full ring makes room by giving up its oldest slot: an unprotected message is lost, a protected
// one moves to the overflow. If the overflow is full as well, the new message is turned away and
// the ring stays as it was. The ring has no lock of its own; PutMessage and PopMessage call it
// under ringLock_.
CChartRing::PutResult CChartRing::Put(std::string_view text, bool isProtected) {
    PutResult result = PutResult::Stored;
    if (pending_ == capacity_) {
        Slot& oldest = slots_[static_cast<size_t>(read_)];
        if (!oldest.isProtected) {
            ++stats_.droppedMarketData;
            result = PutResult::StoredDroppedOldest;
        } else if (overflowCount_ < overflowCapacity_) {
            // The next free overflow slot, wrapped round: with 4 slots, read index 3 and 2
            // entries, it is (3 + 2) % 4 = 1.
            const int at = (overflowRead_ + overflowCount_) % overflowCapacity_;
            overflow_[static_cast<size_t>(at)] = oldest;
            ++overflowCount_;
            ++stats_.overflowed;
            stats_.overflowPeak = std::max(stats_.overflowPeak, overflowCount_);
            result = PutResult::StoredOverflowed;
        } else if (!isProtected) {
            ++stats_.droppedMarketData;
            return PutResult::Dropped;
        } else {
            ++stats_.refusedBehind;
            return PutResult::RefusedBehind;
        }
        // The oldest message has been lost or copied by now. In a full ring the read and write
        // indexes are equal, so the Write below reuses exactly this slot.
        read_ = (read_ + 1) % capacity_;
        --pending_;
    }
    Write(slots_[static_cast<size_t>(write_)], text, isProtected);
    write_ = (write_ + 1) % capacity_;
    ++pending_;
    return result;
}

bool CChartRing::Pop(std::string& out) {
    const Slot* s;
    // The overflow goes first because its entries were the oldest of the ring when they moved
    // there, so everything still in the ring is newer. Reading the ring first would hand messages
    // out in the wrong order.
    if (overflowCount_ > 0) {
        s = &overflow_[static_cast<size_t>(overflowRead_)];
        overflowRead_ = (overflowRead_ + 1) % overflowCapacity_;
        --overflowCount_;
    } else if (pending_ > 0) {
        s = &slots_[static_cast<size_t>(read_)];
        read_ = (read_ + 1) % capacity_;
        --pending_;
    } else {
        return false;
    }
    // The counters have already released the slot, but its text stays intact until the next Put,
    // so the copy must be made under the same lock as the counters.
    out.assign(s->text, std::min<size_t>(s->length, kTextMax));
    return true;
}

// ---- cache -------------------------------------------------------------------------------------

CChartSymbolCache::CChartSymbolCache(std::string_view key, int kind,
                                     std::shared_ptr<const CChartCacheContext> ctx)
    : key_(key.substr(0, kChartKeyMax)), kind_(kind), ctx_(std::move(ctx)) {
    // For futures, 0 means that the divisor is not known yet; ParsePriceFraction fills it in from
    // a message and does nothing once it is nonzero.
    priceDivisor.store(kind == kChartKindFutures ? 0 : 1);
}

CChartSymbolCache::~CChartSymbolCache() = default;

// Live and composite windows share one list, as does any class without a list of its own.
CChartSymbolCache::List CChartSymbolCache::ListOf(ChartClass cls) const {
    switch (cls) {
    case kChartClassMinute: return kListMinute;
    case kChartClassThirty: return kListThirty;
    case kChartClassDaily: return kListDaily;
    default: return kListLiveComposite;
    }
}

// Returns 1 when the live ring (period 100) or the period's class had to be started from nothing,
// or its file could not be loaded, and 0 otherwise. A null window sets up the data without being
// listed. Duplicates are not checked: a window added twice is listed twice and needs two
// RemoveSubscriber calls.
int CChartSymbolCache::AddSubscriber(pf::HWND window, int period) {
    Guard g(subscriberLock_);
    ChartClass cls;
    if (kind_ == kChartKindComposite) {
        if (window) lists_[kListLiveComposite].insert(lists_[kListLiveComposite].begin(), window);
        cls = kChartClassComposite;
    } else {
        if (!HasRing(kChartClassLive)) {
            AllocRing(kChartClassLive);
            if (period == 100) {
                if (window) lists_[kListLiveComposite].insert(lists_[kListLiveComposite].begin(), window);
                return 1;
            }
        } else {
            ClearBars(kChartClassLive);
            if (period == 100) {
                if (window) lists_[kListLiveComposite].insert(lists_[kListLiveComposite].begin(), window);
                return 0;
            }
        }
        cls = PeriodClass(period);
        if (!IsSymbolClass(cls)) return 0;
        auto& list = lists_[ListOf(cls)];
        if (window) list.insert(list.begin(), window);
    }
    if (noData_[cls].load()) return 0;
    // A ring that already exists means an earlier subscriber has started this class, so a second
    // window gets 0 and no second start.
    if (!complete_[cls].load() && !savedToDisk_[cls].load() && !HasRing(cls)) {
        AllocRing(cls);
        complete_[cls].store(0);
        return 1;
    }
    if (savedToDisk_[cls].load()) {
        AllocRing(cls);
        // The result is inverted: loaded bars give 0, while a missing or empty file gives 1, the
        // same answer as for a class never started.
        return LoadDiskCache(cls == kChartClassComposite ? 101 : period) ? 0 : 1;
    }
    return 0;
}

// Only the list is changed under the lock. Saving can write a file, and windows that subscribe
// meanwhile should not wait for it. A window that is not in the list removes nothing, but an empty
// list still leads to the save.
int CChartSymbolCache::RemoveSubscriber(pf::HWND window, int period) {
    size_t count = 0;
    {
        Guard g(subscriberLock_);
        const ChartClass cls = kind_ == kChartKindComposite ? kChartClassComposite : PeriodClass(period);
        if (cls != kChartClassNone) {
            auto& list = lists_[ListOf(cls)];
            const auto it = std::find(list.begin(), list.end(), window);
            if (it != list.end()) list.erase(it);
            count = list.size();
        }
    }
    if (count == 0) {
        // Period 100 has no class to save and lets the live ring go. For other periods the result
        // of the save decides: 0, for example for an incomplete history, keeps the live ring.
        const int r = period == 100 ? 1 : SaveDiskCache(period);
        if (period != 101) ReleaseIfUnused(r);
    }
    return 0;
}

// Does nothing while any list still holds a window. The argument decides only about the live ring;
// the live bars are cleared either way.
void CChartSymbolCache::ReleaseIfUnused(int freeLive) {
    {
        Guard g(subscriberLock_);
        for (const auto& l : lists_)
            if (!l.empty()) return;
    }
    // The same key may be in use elsewhere, and cancelling would stop its live data too. Without a
    // keyInUse callback the key counts as unused.
    if (!ctx_->keyInUse || !ctx_->keyInUse(key_)) UnsubscribeLive();
    if (freeLive && HasRing(kChartClassLive)) FreeRing(kChartClassLive);
    ClearBars(kChartClassLive);
}

int CChartSymbolCache::SubscriberCount(List list) const {
    Guard g(subscriberLock_);
    return static_cast<int>(lists_[list].size());
}

// The callback runs with the subscriber lock held, so it must be short and must not add or remove
// subscribers, which would invalidate the loop's iterator.
void CChartSymbolCache::ForEachSubscriber(List list, const std::function<void(pf::HWND)>& fn) const {
    Guard g(subscriberLock_);
    for (pf::HWND w : lists_[list]) fn(w);
}

// ---- rings -------------------------------------------------------------------------------------

CChartRing::PutResult CChartSymbolCache::PutMessage(std::string_view text, int period, char tag,
                                                   std::string_view frame) {
    const ChartClass cls = PeriodClass(period);
    if (cls == kChartClassNone) return CChartRing::PutResult::Dropped;
    // The tag and the whole frame decide only whether the message is protected; what gets stored
    // is the text.
    const bool isProtected = IsProtectedInboundFrame(tag, frame.data(), static_cast<int>(frame.size()));
    CChartRing::PutResult r;
    const CChartRing* ring;
    {
        std::lock_guard<std::mutex> g(ringLock_);
        // Without a ring nobody has set up this class, or it has been freed, and the message is
        // dropped.
        if (!rings_[cls]) return CChartRing::PutResult::Dropped;
        ring = rings_[cls].get();
        r = rings_[cls]->Put(text, isProtected);
        events_[cls].store(true, std::memory_order_release);
    }
    // Called outside the lock, so a slow observer does not hold up the reader. It sees stored
    // messages only, with the text as passed in, before the ring cuts it to kTextMax.
    if (r != CChartRing::PutResult::Dropped && r != CChartRing::PutResult::RefusedBehind)
        if (CChartRing::PutObserver observe = CChartRing::GetPutObserver()) observe(ring, text, isProtected);
    return r;
}

CChartRing::Stats CChartSymbolCache::RingStats(ChartClass cls) const {
    std::lock_guard<std::mutex> g(ringLock_);
    return rings_[cls] ? rings_[cls]->GetStats() : CChartRing::Stats{};
}

// The event flag stays set while messages may remain, so a reader should keep calling until it
// gets false.
bool CChartSymbolCache::PopMessage(ChartClass cls, std::string& out) {
    std::lock_guard<std::mutex> g(ringLock_);
    if (rings_[cls] && rings_[cls]->Pop(out)) return true;
    // Reset under the lock that the put sets it under, so no message is left unseen.
    events_[cls].store(false, std::memory_order_release);
    return false;
}

bool CChartSymbolCache::HasRing(ChartClass cls) const {
    std::lock_guard<std::mutex> g(ringLock_);
    return rings_[cls] != nullptr;
}

void CChartSymbolCache::AllocRing(ChartClass cls) {
    // Allocated outside the lock: the dispatcher's put must not wait for a large block.
    if (HasRing(cls)) return;
    auto ring = std::make_unique<CChartRing>(cls == kChartClassLive ? CChartRing::kLiveSlots
                                                                     : CChartRing::kClassSlots);
    std::lock_guard<std::mutex> g(ringLock_);
    // Two threads can both pass the first test. The ring installed first stays, along with any
    // messages already queued in it, and the other is discarded.
    if (!rings_[cls]) rings_[cls] = std::move(ring);
}

void CChartSymbolCache::FreeRing(ChartClass cls) {
    // Declared outside the locked block so that the memory is released after the lock. Unread
    // messages are lost with the ring.
    std::unique_ptr<CChartRing> old;
    {
        std::lock_guard<std::mutex> g(ringLock_);
        old = std::move(rings_[cls]);
        events_[cls].store(false, std::memory_order_release);
    }
}

// ---- bars --------------------------------------------------------------------------------------

pf::CriticalSection* CChartSymbolCache::GetPeriodLock(int period) {
    const ChartClass cls = PeriodClass(period);
    return cls == kChartClassNone ? nullptr : &barLocks_[cls];
}

size_t CChartSymbolCache::BarCount(ChartClass cls) {
    Guard g(barLocks_[cls]);
    return bars_[cls].size();
}

void CChartSymbolCache::ClearBars(ChartClass cls) {
    Guard g(barLocks_[cls]);
    bars_[cls].clear();
}

void CChartSymbolCache::GetLastBarVolume(int period, int* count, int* volume) {
    const ChartClass cls = period <= 5 ? kChartClassMinute : period == 30 ? kChartClassThirty
                                                                          : kChartClassDaily;
    Guard g(barLocks_[cls]);
    const auto& b = bars_[cls];
    if (count) *count = static_cast<int>(b.size());
    // The volume is unsigned but is returned as an int: 3,000,000,000 comes out as 2,147,483,647
    // instead of turning negative.
    if (volume) *volume = b.empty() ? 0 : static_cast<int>(std::min<uint32_t>(b.back().GetVolume(), INT32_MAX));
}

// Index 0 to 3 selects elements 4 to 7 of the prior-day values; SetPriorDay uses 5, 6 and 7 as
// high, low and close. Any other index still returns 1 but leaves *out untouched.
int CChartSymbolCache::GetPriorDayValue(double* out, int index) const {
    if (!HasPriorDay()) return 0;
    if (out && index >= 0 && index <= 3) *out = priorDay_[static_cast<size_t>(4 + index)];
    return 1;
}

// Joins the bars gathered live to the end of a loaded history. It needs bars on both sides, since
// the first live bar is tested against the last history bar. The live lock is taken before the
// class lock; code that needs both must keep this order.
void CChartSymbolCache::AppendLiveBars(int classCode) {
    Guard live(barLocks_[kChartClassLive]);
    const auto& lb = bars_[kChartClassLive];
    if (lb.empty()) return;
    const ChartClass cls = PeriodClass(classCode);
    if (!IsSymbolClass(cls)) return;
    Guard g(barLocks_[cls]);
    auto& b = bars_[cls];
    if (b.empty()) return;
    switch (cls) {
    case kChartClassMinute:
        // Only the first live bar is tested against the last history minute. The rest are appended
        // as they are, which relies on the live series already holding one bar per minute.
        if (!b.back().MergeBar(lb[0], 1, 1)) b.push_back(lb[0]);
        for (size_t i = 1; i < lb.size(); ++i) b.push_back(lb[i]);
        break;
    case kChartClassThirty:
        // Several live bars can fall into one half hour, so each is tested. Counted from 06:00, a
        // bar at 09:40 is in bucket 220 / 30 = 7 and one at 10:00 in bucket 8, which starts a new
        // bar.
        for (const auto& bar : lb)
            if (!b.back().MergeBar(bar, 30, 30)) b.push_back(bar);
        break;
    default:
        for (const auto& bar : lb) {
            if (b.back().MergeBar(bar, 61, 0)) continue;
            CChartSingleQuote copy(bar);
            SetDateLabel(copy);
            b.push_back(copy);
        }
        break;
    }
}

void CChartSymbolCache::MergeLiveTrade(const CChartSingleQuote& bar) {
    struct M { ChartClass cls; int mode; int size; };
    for (const M m : {M{kChartClassMinute, 1, 1}, M{kChartClassThirty, 30, 30}, M{kChartClassDaily, 61, 0}}) {
        // Trades for a class whose history is still incomplete are not merged here; AppendLiveBars
        // can add the live bars later.
        if (complete_[m.cls].load() != 1) continue;
        Guard g(barLocks_[m.cls]);
        MergeIntoClass(bars_[m.cls], m.mode, m.size, bar);
    }
}

void CChartSymbolCache::MergeIntoClass(std::vector<CChartSingleQuote>& bars, int mode, int size,
                                       const CChartSingleQuote& bar) {
    // SaveDiskCache may have taken the bars after the caller read complete_. A trade must not
    // start a series without its history.
    if (bars.empty()) return;
    CChartSingleQuote copy(bar);
    // A new daily futures bar takes its date from the trade date fields when they are flagged as
    // set and differ in day from the last bar. The label is rebuilt to match.
    if (kind_ == kChartKindFutures && mode == 61 && tradeDateFlag.load() &&
        bars.back().GetDay() != tradeDay.load()) {
        copy.SetDate(tradeYear.load(), tradeMonth.load(), tradeDay.load());
        SetDateLabel(copy);
    }
    if (!bars.back().MergeBar(bar, mode, size)) {
        copy.ComputeChange();
        bars.push_back(copy);
    }
}

// Filters out stray stock prices by comparing them with the last accepted one. Other kinds and the
// exempt index symbols pass unchecked. A price of 0 is refused without counting as a reject.
int CChartSymbolCache::AcceptTradePrice(double price) {
    if (kind_ != kChartKindStock) return 1;
    for (const char* s : kFilterExempt)
        if (strcasecmp(key_.c_str(), s) == 0) return 1;
    if (price == 0) return 0;
    const double last = lastPrice.load();
    if (last == 0) return 1;
    bool ok = false;
    const double d = price - last;
    // Moves of less than 0.03 pass whatever their ratio. From 0.50 to 0.52 is 4 percent, which the
    // ratio test below would refuse.
    if (d > -0.0299 && d < 0.0299) {
        ok = true;
    } else if (tradeRejects.load() >= 3) {
        ok = true;
    } else {
        const double r = price / last;
        // Cheap stocks get a wider band. From 4.00, 4.05 passes (1.0125) and 4.10 does not
        // (1.025); from 100, 100.40 passes (1.004) and 101 does not (1.01).
        ok = price < 5.0 ? (r >= 0.9822 && r <= 1.0178) : (r >= 0.9955 && r <= 1.0045);
    }
    if (!ok) {
        tradeRejects.fetch_add(1);
        return 0;
    }
    lastPrice.store(price);
    tradeRejects.store(0);
    return 1;
}

// Removes the bar as well as returning it: RequestUpdate builds its request from this bar, and the
// series is left ending at the one before.
std::optional<CChartSingleQuote> CChartSymbolCache::PopLastBar(ChartClass cls) {
    Guard g(barLocks_[cls]);
    auto& b = bars_[cls];
    if (b.empty()) return std::nullopt;
    CChartSingleQuote last = std::move(b.back());
    b.pop_back();
    return last;
}

void CChartSymbolCache::ParsePriceFraction(std::string_view msg) {
    // msg: SOH, type, fields, 0x04, ETX.
    if (msg.size() <= 2 || priceDivisor.load() != 0) return;
    const size_t etx = msg.find('\x03');
    if (etx == std::string_view::npos || etx < 1 || msg[etx - 1] != '\x04') return;
    const std::string_view body = msg.substr(2, etx - 2);
    const size_t c1 = body.find(',');
    if (c1 == std::string_view::npos) return;
    std::string_view f2 = body.substr(c1 + 1);
    f2 = f2.substr(0, f2.find(','));
    // The divisor code is the second character of the second field and counts only if an F
    // follows: for "x,A5F,y" the character '5' is looked up.
    if (f2.size() < 3 || f2[2] != 'F') return;
    priceDivisor.store(ChartPriceDivisor(f2[1]));
}

// ---- server side -------------------------------------------------------------------------------

bool CChartSymbolCache::SendLive(bool user) {
    const auto live = ChartLiveFrame(key_, kind_, user);
    if (!live || !ctx_->send) return false;
    ctx_->send(*live, ChartLiveTarget(kind_));
    ctx_->Log(*live);
    return true;
}

// Returns 1 whether or not anything was sent, so the result does not tell the caller if a request
// is under way.
int CChartSymbolCache::RequestUpdate(int period) {
    const uint32_t now = ctx_->tick();
    if (kind_ == kChartKindComposite) {
        const auto last = PopLastBar(kChartClassComposite);
        const auto frame = ChartCompositeFrame(key_, period, last ? &*last : nullptr);
        lastRequest_[kChartClassComposite].store(now);
        if (frame && ctx_->send) {
            ctx_->send(*frame, 3);
            ctx_->Log(*frame);
        }
        return 1;
    }
    if (kind_ != kChartKindStock && kind_ != kChartKindOption && kind_ != kChartKindFutures) return 1;
    const std::string hk = ChartHistoryKey(key_, kind_);
    ChartClass cls = PeriodClass(period);
    if (cls != kChartClassMinute && cls != kChartClassThirty) cls = kChartClassDaily;
    std::optional<std::string> history;
    if (cls == kChartClassDaily) {
        // Cached daily bars are completed by the Level I snapshot.
        if (BarCount(kChartClassDaily) == 0) history = ChartHistoryFrame(hk, period);
    } else {
        const auto last = PopLastBar(cls);
        // With bars at hand only an update from the last one is requested; an empty series needs
        // the full history.
        history = last ? ChartHistoryUpdateFrame(hk, period, *last) : ChartHistoryFrame(hk, period);
    }
    lastRequest_[cls].store(now);
    // The live request goes out ahead of the history request, so that trades made during the
    // download can be collected as live bars.
    SendLive(true);
    if (history && ctx_->send) {
        ctx_->send(*history, 3);
        ctx_->Log(*history);
    }
    return 1;
}

void CChartSymbolCache::UnsubscribeLive() {
    const auto frame = ChartCancelFrame(key_, kind_);
    if (frame && ctx_->send) ctx_->send(*frame, ChartLiveTarget(kind_));
}

std::optional<std::string> CChartSymbolCache::CacheFile(ChartClass cls) const {
    return ChartCacheFilePath(ctx_->folder, key_, cls);
}

int CChartSymbolCache::LoadDiskCache(int period) {
    const ChartClass cls = ClassOf(period);
    if (!IsHistoryClass(cls)) return 0;
    ClearBars(cls);
    // Cleared before reading, so a file that turns out missing or empty is not tried again and the
    // next subscriber starts afresh.
    savedToDisk_[cls].store(0);
    const auto path = CacheFile(cls);
    // Read before the bar lock is taken, so other threads wait only while the bars are moved in.
    auto read = path ? ReadBarFile(*path) : std::nullopt;
    if (read && !read->empty()) {
        Guard g(barLocks_[cls]);
        auto& b = bars_[cls];
        b.insert(b.end(), std::make_move_iterator(read->begin()), std::make_move_iterator(read->end()));
        loadedFromDisk_[cls].store(1);
        return 1;
    }
    loadedFromDisk_[cls].store(0);
    return 0;
}

// Returns 1 when the class was given up, even if writing the file failed, and 0 when it was left
// alone: no such class, a daily period outside 61 to 69, no bars, or an incomplete history.
int CChartSymbolCache::SaveDiskCache(int period) {
    const ChartClass cls = ClassOf(period);
    if (!IsHistoryClass(cls)) return 0;
    if (cls == kChartClassDaily && kind_ != kChartKindComposite && (period < 61 || period > 69)) return 0;
    std::vector<CChartSingleQuote> keep;
    {
        // The socket reactor clears bars under this lock: only the hand-over runs under it.
        Guard g(barLocks_[cls]);
        auto& b = bars_[cls];
        if (b.empty() || complete_[cls].load() != 1) return 0;
        keep.swap(b);
    }
    if (cls == kChartClassMinute || cls == kChartClassThirty) {
        // Bars added by trades after the history completed are not kept.
        const size_t count = static_cast<size_t>(std::max(0, historyCount_[cls].load()));
        if (keep.size() > count) keep.resize(count);
    }
    bool written = false;
    if (!keep.empty()) {
        const auto path = CacheFile(cls);
        if (path && EnsureChartBufferFolder(ctx_->folder))
            written = ctx_->writeBars ? ctx_->writeBars(*path, keep) : WriteBarFile(*path, keep);
    }
    // Set only after a successful write. Together with the cleared complete_ and the freed ring, a
    // failed write puts the class back to the state in which AddSubscriber starts it from nothing.
    savedToDisk_[cls].store(written ? 1 : 0);
    complete_[cls].store(0);
    FreeRing(cls);
    return 1;
}

// ---- values ------------------------------------------------------------------------------------

std::string CChartSymbolCache::Name() const {
    std::lock_guard<std::mutex> g(nameLock_);
    return name_;
}

void CChartSymbolCache::SetName(std::string_view name) {
    std::lock_guard<std::mutex> g(nameLock_);
    name_.assign(name.substr(0, 255));
}

// The first call wins and later ones return false. The claim is a separate flag from
// priorDayFlag_, so a second caller is turned away while the first is still computing.
bool CChartSymbolCache::SetPriorDay(const std::array<double, 16>& v) {
    int expected = 0;
    if (!priorDayClaimed_.compare_exchange_strong(expected, 1)) return false;
    priorDay_ = v;
    const double h = v[5], l = v[6], c = v[7];
    const double pa = (h + l + c) / 3;
    const double pb = (v[4] + v[9] + v[10] + v[11]) / 4;
    const double pc = (v[4] + v[9] + v[10]) / 3;
    // All pivot sets use the same high and low and differ only in the centre p. With h = 12, l = 9
    // and p = 11: s1 = 10, r1 = 13, s2 = 8, r2 = 14.
    auto fill = [&](double p, double& s1, double& s2, double& r1, double& r2) {
        s1 = 2 * p - h;
        r1 = 2 * p - l;
        s2 = p - (h - l);
        r2 = p + (h - l);
    };
    auto& x = pivots_;
    x[0] = pa;
    x[1] = pb;
    fill(pa, x[2], x[4], x[6], x[8]);
    fill(pb, x[3], x[5], x[7], x[9]);
    x[10] = pc;
    fill(pc, x[11], x[12], x[13], x[14]);
    // Stored last, so the flag does not announce values that are still being filled in.
    priorDayFlag_.store(1, std::memory_order_release);
    return true;
}

bool CChartSymbolCache::GetPivots(double out[5], int variant) const {
    if (!HasPriorDay()) return false;
    // The first two sets are interleaved in pairs, so the variant is simply an offset of 0 or 1:
    // R1 is x[6] or x[7]. Any nonzero variant selects the second set; the third, from x[10] on, is
    // not returned here.
    const size_t s = variant == 0 ? 0 : 1;
    const auto& x = pivots_;
    out[0] = x[6 + s];  // R1
    out[1] = x[8 + s];  // R2
    out[2] = x[0 + s];  // P
    out[3] = x[2 + s];  // S1
    out[4] = x[4 + s];  // S2
    return true;
}
