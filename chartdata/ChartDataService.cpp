/*
 * Finds or creates one cache per key for windows, DDE requests and prefetch, asks the server for
 * its data, and reports the results. A request goes out at once if none is outstanding; otherwise
 * it queues, and the worker pass releases the next one when the pace allows. The same pass first
 * runs the ring handlers of caches with new data, then looks after the prefetch timer. Results
 * leave as window messages carrying a raw cache pointer, as DDE histories, or as a save to disk
 * when a class has no subscriber. Code that needs both locks takes queueLock_ before mapLock_.
 */
#include "chartdata/ChartDataService.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"

namespace {

using Guard = std::lock_guard<pf::CriticalSection>;

bool IsSymbolKind(int kind) {
    return kind == kChartKindStock || kind == kChartKindOption || kind == kChartKindFutures;
}

// The live and composite classes fail this test, so callers use it to turn away periods without
// symbol history.
bool IsSymbolClass(ChartClass c) {
    return c == kChartClassMinute || c == kChartClassThirty || c == kChartClassDaily;
}

// Fills in the callbacks left empty, so they can be called without a check. writeBars is not among
// them and is passed on as given.
CChartServiceOptions WithDefaults(CChartServiceOptions o) {
    if (!o.send) o.send = [](std::string_view frame, int target) { return SendFrameToServer(frame, target); };
    if (!o.notify)
        o.notify = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { pf::SendNotifyMessage(w, m, wp, lp); };
    if (!o.ddeWriter) o.ddeWriter = [](const CDdeChartHistory& h) { g_DdeServer.WriteChartHistory(h); };
    if (!o.keyInUse)
        o.keyInUse = [](std::string_view key) {
            return HasLevel1Subscriber(key) || IsSymbolInPriceAlerts(key) || IsSymbolInAutoOrders(key) ||
                   IsDdeSymbol(key);
        };
    if (!o.tick) o.tick = [] { return pf::GetTickCount(); };
    return o;
}

}  // namespace

CChartDataService g_ChartDataService;

// prefetchClockSet_ is declared before options_, so it is initialised first and sees whether the
// caller gave a tick, before options is moved from and the default is filled in.
CChartDataService::CChartDataService(CChartServiceOptions options)
    : prefetchClockSet_(static_cast<bool>(options.tick)),
      options_(WithDefaults(std::move(options))),
      ctx_(std::make_shared<CChartCacheContext>()) {
    ctx_->send = options_.send;
    ctx_->keyInUse = options_.keyInUse;
    ctx_->tick = options_.tick;
    ctx_->folder = ChartBufferFolder(options_.workingDir);
    ctx_->log = std::make_shared<CChartLog>(ctx_->folder);
    ctx_->writeBars = options_.writeBars;
    // The global is built during static initialisation, before the platform clock may be
    // usable; it starts counting at its first worker pass instead.
    if (prefetchClockSet_) lastPrefetchTime_ = Now();
}

CChartDataService::~CChartDataService() {
    Stop();
    if (worker_ && worker_->IsStarted() && !worker_->HasEnded()) {
        // It was given up on by the timed join but still runs on this object: it is never
        // killed, so wait for its pass to end before the caches go.
        worker_->EndedEvent().Wait();
    }
    Guard g(mapLock_);
    caches_.clear();
    retired_.clear();
}

// Does nothing while a worker is still running; one that has ended is replaced by a new thread.
void CChartDataService::Start() {
    if (worker_) {
        if (worker_->IsStarted() && !worker_->HasEnded()) return;
        worker_.reset();
    }
    // Cleared before the thread starts, or its loop would end before the first pass.
    stop_.store(false);
    worker_ = std::make_unique<pf::Thread>(
        [this](const pf::StopToken& token) {
            pf::Event stopMine = token.StopEvent();
            pf::Event wake = wake_;
            while (!token.StopRequested() && !stop_.load()) {
                uint32_t wait;
                try {
                    RunWorkerPass();
                    wait = NextWorkerWaitMs();
                } catch (...) {
                    // A bad pass must not end the service; the next one starts shortly.
                    wait = kFailedPassRetryMs;
                }
                // Index 0 is the stop event and ends the loop. A wake or a timeout leads to
                // another pass; a wait of 0 skips the sleep, and the loop condition still checks
                // for a stop.
                if (wait > 0 && pf::Event::WaitAny({&stopMine, &wake}, wait) == 0) break;
            }
        },
        "ChartDataService");
    worker_->SetPriority(pf::ThreadPriority::Normal);
    worker_->Start();
}

// worker_ is kept even when the join times out, so that the destructor can still wait for the
// thread.
void CChartDataService::Stop() {
    stop_.store(true);
    if (!worker_ || !worker_->IsStarted() || worker_->HasEnded()) return;
    worker_->RequestStop();
    worker_->Join(5000);
}

// ---- worker ------------------------------------------------------------------------------------

int CChartDataService::RunWorkerPass() {
    // Kept per thread so the 1 ms pass does not allocate; emptied after each pass so that it
    // keeps no cache alive.
    thread_local std::vector<std::shared_ptr<CChartSymbolCache>> caches;
    // Clears the list on the way out even when a handler throws, which the worker loop survives.
    struct Release {
        std::vector<std::shared_ptr<CChartSymbolCache>>& v;
        ~Release() { v.clear(); }
    } release{caches};
    {
        // The handlers run on a copied list, without the map's lock. The shared pointers keep a
        // cache alive if Subscribe or Clear drops it from the map meanwhile.
        Guard g(mapLock_);
        caches.reserve(caches_.size());
        for (const auto& [k, c] : caches_) caches.push_back(c);
    }
    int ran = 0;
    for (const auto& c : caches) {
        // Until a divisor is known the cache's rings are left alone; a later pass picks them up.
        if (c->priceDivisor.load() == 0) continue;
        for (int i = 0; i < kChartClassCount; ++i) {
            const auto cls = static_cast<ChartClass>(i);
            if (!c->EventSet(cls) || !c->HasRing(cls)) continue;
            if (cls == kChartClassLive)
                ProcessLiveRing(*c);
            else
                ProcessHistoryRing(*c, cls);
            ++ran;
        }
    }
    // SendNextQueued and Prefetch take this lock again on the same thread, so it has to be
    // re-entrant.
    Guard q(queueLock_);
    const uint32_t now = Now();
    if (!prefetchClockSet_) {
        prefetchClockSet_ = true;
        lastPrefetchTime_ = now;
    }
    // Unsigned subtraction stays right when the tick counter wraps: now = 100 and a last send at
    // 4294967040 give 356. An elapsed time of exactly 5000 is not yet due, 5001 is.
    if (outstanding_ && static_cast<uint32_t>(now - lastSendTime_) > kRequestPaceMs) {
        // Stamped even if SendNextQueued sends nothing. A background request held back at the
        // front would otherwise leave the pace overdue and make the worker spin with a wait of 0.
        lastSendTime_ = now;
        SendNextQueued();
    }
    // The first prefetch comes after 60 s and later ones after 12 s. Setting prefetchStarted_ also
    // lets SendNextQueued release background requests.
    if (!prefetchStarted_ && static_cast<uint32_t>(now - lastPrefetchTime_) > kPrefetchStartMs) {
        prefetchStarted_ = 1;
        Prefetch();
        lastPrefetchTime_ = now;
    } else if (prefetchStarted_ && static_cast<uint32_t>(now - lastPrefetchTime_) > kPrefetchEveryMs) {
        Prefetch();
        lastPrefetchTime_ = now;
    }
    return ran;
}

// Returns the nearer of the prefetch time and, while a request is outstanding, the pace.
uint32_t CChartDataService::NextWorkerWaitMs() {
    Guard q(queueLock_);
    const uint32_t now = Now();
    // Due strictly after `period` ms, as the pass compares.
    auto until = [now](uint32_t since, uint32_t period) -> uint32_t {
        const uint32_t elapsed = now - since;
        // For a period of 5000, an elapsed time of 2000 gives 3001, 5000 gives 1 and 5001 gives 0.
        // Without the extra 1 the worker would wake just before the pass finds the work due.
        return elapsed > period ? 0 : period + 1 - elapsed;
    };
    // The first pass has yet to set the prefetch clock, so let it run now.
    if (!prefetchClockSet_) return 0;
    uint32_t wait = until(lastPrefetchTime_, prefetchStarted_ ? kPrefetchEveryMs : kPrefetchStartMs);
    if (outstanding_) wait = std::min(wait, until(lastSendTime_, kRequestPaceMs));
    return wait;
}

// ---- lookups -----------------------------------------------------------------------------------

std::shared_ptr<CChartSymbolCache> CChartDataService::Lookup(std::string_view key) {
    Guard g(mapLock_);
    // The map's transparent comparison finds a string_view without building a string.
    const auto it = caches_.find(key);
    return it == caches_.end() ? nullptr : it->second;
}

std::shared_ptr<CChartSymbolCache> CChartDataService::FindCache(std::string_view key) { return Lookup(key); }

// The prefetch clock and prefetchStarted_ are left as they were, so a started prefetch stays
// started.
void CChartDataService::Clear() {
    Guard q(queueLock_);
    queue_.clear();
    prefetch_.clear();
    outstanding_ = 0;
    Guard m(mapLock_);
    caches_.clear();
    retired_.clear();
}

size_t CChartDataService::QueuedCount() {
    Guard q(queueLock_);
    return queue_.size();
}

bool CChartDataService::RequestOutstanding() {
    Guard q(queueLock_);
    return outstanding_ != 0;
}

// ---- windows -----------------------------------------------------------------------------------

int CChartDataService::Subscribe(const char* key, int kind, HWND window, int* period) {
    // The result is 1 on every path, also for a missing or empty key, so it tells the caller
    // nothing about success.
    if (!key || !period || !*key) return 1;
    // Unsubscribe, Reload and RequestForDde cut the key the same way, so an overlong key still
    // leads to the same cache.
    const std::string k(std::string_view(key).substr(0, kChartKeyMax));
    const int p = *period;
    // Period 100 of a symbol needs just the live feed, which is sent at once past the queue. Other
    // periods ask for history as a user request, ahead of background ones.
    auto startData = [&] {
        if (IsSymbolKind(kind) && p == 100)
            SendLiveSubscription(k, kind);
        else
            SendRequests(k, kind, p, 1);
    };

    std::shared_ptr<CChartSymbolCache> cache;
    bool created = false;
    {
        Guard g(mapLock_);
        const auto it = caches_.find(k);
        // A key has one cache and a cache has one kind, so a change of kind replaces it. cache
        // stays null here, which leads to the creation below.
        if (it != caches_.end() && it->second->Kind() != kind) {
            // Windows of the old cache may still hold its pointer from a notification.
            retired_.push_back(it->second);
            caches_.erase(it);
        } else if (it != caches_.end()) {
            cache = it->second;
        }
        if (!cache) {
            cache = std::make_shared<CChartSymbolCache>(k, kind, ctx_);
            cache->AddSubscriber(window, p);
            caches_.emplace(k, cache);
            created = true;
        }
    }
    // Done after mapLock_ is released, because SendRequests takes the queue lock, which must come
    // first.
    if (created) {
        startData();
        return 1;
    }

    // A stock window is told of the refusal and not added as a subscriber. For other kinds the
    // state is reset and the request tried again.
    if (cache->level1State.load() == CChartSymbolCache::kLevel1NotPermitted) {
        if (kind == kChartKindStock) {
            if (window) Notify(window, WM_CHART_NOT_PERMITTED, static_cast<WPARAM>(p), *cache);
            return 1;
        }
        cache->AddSubscriber(window, p);
        cache->level1State.store(CChartSymbolCache::kLevel1None);
        SendRequests(k, kind, p, 1);
        return 1;
    }

    // A result of 1 means the data must be started, so the state flags below are not consulted.
    if (cache->AddSubscriber(window, p) == 1) {
        startData();
        return 1;
    }

    const ChartClass cls = cache->ClassOf(p);
    if (cls == kChartClassNone || cls == kChartClassLive) return 1;
    if (cache->NoData(cls).load()) {
        // The no-data answer freed the ring; the new answer needs one to land in.
        cache->AllocRing(cls);
        if (cls == kChartClassComposite) {
            SendRequests(k, kind, p, 1);
            cache->NoData(cls).store(0);
        } else {
            cache->NoData(cls).store(0);
            SendRequests(k, kind, p, 1);
        }
    } else if (cache->Complete(cls).load()) {
        // Thirty and composite windows get a fixed code, 30 or 101, whatever period they asked
        // for; minute and daily windows get their own period back.
        const WPARAM wp = cls == kChartClassThirty ? 30 : cls == kChartClassComposite ? 101
                                                                                      : static_cast<WPARAM>(p);
        if (window) Notify(window, WM_CHART_DATA_READY, wp, *cache);
    } else if (cache->LoadedFromDisk(cls).load()) {
        // Bars read from disk need just the newer part, so an update is requested in place of a
        // full reload.
        cache->RequestUpdate(p);
        // The first Level I snapshot completes cached daily bars and clears the flag then.
        if (cls != kChartClassDaily) cache->LoadedFromDisk(cls).store(0);
    } else {
        // Neither bars nor an answer yet. Reload does nothing if the last request is recent, so a
        // second window opened meanwhile does not repeat it.
        Reload(k.c_str(), kind, p);
    }
    return 1;
}

int CChartDataService::Unsubscribe(const char* key, int kind, HWND window, int* period) {
    if (!key || !period) return 1;
    const auto cache = Lookup(std::string_view(key).substr(0, kChartKeyMax));
    // A kind that differs from the cache's is ignored, so a window of a replaced cache cannot
    // remove a subscription from its successor. The cache stays in the map without subscribers.
    if (cache && cache->Kind() == kind) cache->RemoveSubscriber(window, *period);
    return 1;
}

// Throws away the class's bars and state and requests them afresh, unless the last request is at
// most 10 s old for composites or 5 s for symbols.
void CChartDataService::Reload(const char* key, int kind, int period) {
    if (!key) return;
    const auto cache = Lookup(std::string_view(key).substr(0, kChartKeyMax));
    if (!cache) return;
    const uint32_t now = Now();
    ChartClass cls;
    if (kind == kChartKindComposite) {
        cls = kChartClassComposite;
        if (static_cast<uint32_t>(now - cache->LastRequestTime(cls).load()) <= kCompositeReloadMs) return;
    } else {
        // Kinds other than composite share the stock mapping of periods; a period outside minute,
        // thirty and daily is ignored.
        cls = ChartClassOfPeriod(kChartKindStock, period);
        if (!IsSymbolClass(cls)) return;
        if (static_cast<uint32_t>(now - cache->LastRequestTime(cls).load()) <= kRequestPaceMs) return;
    }
    {
        // Flags, rings and bars are reset under one hold of the class lock, so a holder of that
        // lock does not meet old bars with new flags. It is released before SendRequests, since
        // the queue lock comes before a cache's locks.
        Guard g(cache->ClassLock(cls));
        cache->NoData(cls).store(0);
        cache->Complete(cls).store(0);
        cache->LoadedFromDisk(cls).store(0);
        cache->SavedToDisk(cls).store(0);
        cache->AllocRing(cls);
        cache->AllocRing(kChartClassLive);
        cache->MutableBars(cls).clear();
    }
    SendRequests(cache->Key(), kind, period, 1);
}

// Registers a null window for the class, then answers from the cache when its state is settled or
// asks the server when it is not.
void CChartDataService::RequestForDde(const char* key, int kind, int period) {
    if (!key || !*key) return;
    const std::string k(std::string_view(key).substr(0, kChartKeyMax));
    std::shared_ptr<CChartSymbolCache> cache;
    {
        Guard g(mapLock_);
        const auto it = caches_.find(k);
        if (it == caches_.end()) {
            cache = std::make_shared<CChartSymbolCache>(k, kind, ctx_);
            cache->AddSubscriber(nullptr, period);
            caches_.emplace(k, cache);
            // Null marks a cache made just now; its request goes out below, once the map's lock is
            // free.
            cache = nullptr;
        } else {
            cache = it->second;
        }
    }
    if (!cache) {
        SendRequests(k, kind, period, 1);
        return;
    }
    if (cache->level1State.load() == CChartSymbolCache::kLevel1NotPermitted) {
        // The history written here carries unknownSymbol, so the requester gets an answer and not
        // silence.
        WriteChartHistory(*cache, period);
        return;
    }
    if (cache->AddSubscriber(nullptr, period) == 1) {
        SendRequests(k, kind, period, 1);
        return;
    }
    const ChartClass cls = ChartClassOfPeriod(kChartKindStock, period);
    if (!IsSymbolClass(cls)) return;
    // One code per class, whatever period was asked: a minute class period of 1 is written as 5.
    const int code = cls == kChartClassMinute ? 5 : cls == kChartClassThirty ? 30 : 61;
    if (cache->NoData(cls).load() || cache->Complete(cls).load()) {
        WriteChartHistory(*cache, code);
    } else if (cache->LoadedFromDisk(cls).load()) {
        // Daily bars are updated directly and keep their flag. The other classes go through the
        // queue and drop the flag at once, so a repeated request does not queue a second update.
        if (cls == kChartClassDaily) {
            SendChartRequest(k, kChartKindUpdate, period, 1);
        } else {
            SendRequests(k, kChartKindUpdate, period, 1);
            cache->LoadedFromDisk(cls).store(0);
        }
    }
}

// Subscribers of the live and composite list do not count here.
int CChartDataService::IsCharted(const char* key) {
    if (!key) return 0;
    const auto cache = Lookup(key);
    if (!cache) return 0;
    return cache->SubscriberCount(CChartSymbolCache::kListMinute) +
                       cache->SubscriberCount(CChartSymbolCache::kListThirty) +
                       cache->SubscriberCount(CChartSymbolCache::kListDaily) >
                   0
               ? 1
               : 0;
}

// Mode 0 sends the stock feeds again and mode 1 those of the other kinds. Composite caches pass
// the mode 1 test, but SendLiveSubscription sends nothing for them.
void CChartDataService::ResubscribeLive(int mode) {
    // The caches are asked outside the map's lock: a cache's subscriber lock may be held across
    // its file's write, and the socket reactor looks caches up under the map's lock.
    std::vector<std::pair<std::string, std::shared_ptr<CChartSymbolCache>>> caches;
    {
        Guard g(mapLock_);
        caches.assign(caches_.begin(), caches_.end());
    }
    for (const auto& [k, c] : caches) {
        if (c->SubscriberCount(CChartSymbolCache::kListMinute) + c->SubscriberCount(CChartSymbolCache::kListThirty) +
                c->SubscriberCount(CChartSymbolCache::kListDaily) ==
            0)
            continue;
        if (mode == 0 && c->Kind() == kChartKindStock)
            SendLiveSubscription(k, kChartKindStock);
        else if (mode == 1 && c->Kind() != kChartKindStock)
            SendLiveSubscription(k, c->Kind());
    }
}

// Sends nothing itself: it drops the refusal and the class flags, so that the next Subscribe gets
// past the not-permitted branch.
void CChartDataService::ResetNotPermitted() {
    Guard g(mapLock_);
    for (const auto& [k, c] : caches_) {
        if (c->level1State.load() != CChartSymbolCache::kLevel1NotPermitted) continue;
        c->level1State.store(CChartSymbolCache::kLevel1None);
        for (ChartClass cls : {kChartClassMinute, kChartClassThirty, kChartClassDaily}) {
            c->NoData(cls).store(0);
            c->LoadedFromDisk(cls).store(0);
            c->Complete(cls).store(0);
        }
    }
}

void CChartDataService::AddPrefetchSymbol(const char* key, int kind) {
    if (!key || !*key) return;
    Guard q(queueLock_);
    // Prefetch also takes from the front, so the symbol added last is loaded first: after A and
    // then B, B goes out before A.
    prefetch_.push_front(ChartRequest{std::string(std::string_view(key).substr(0, kChartKeyMax)), kind, 0, 0});
}

int CChartDataService::GetPivotLevels(const char* key, double out[5], int variant) {
    if (!key || !out) return 0;
    const auto cache = Lookup(key);
    return cache && cache->GetPivots(out, variant) ? 1 : 0;
}

void CChartDataService::WriteLog(std::string_view text) { ctx_->Log(text); }

// ---- requests ----------------------------------------------------------------------------------

bool CChartDataService::Send(std::string_view frame, int target) { return options_.send(frame, target); }

// Sends without looking at the pace or the queue; SendRequests and SendNextQueued keep those. The
// key must already have a cache, or nothing is sent.
int CChartDataService::SendChartRequest(const std::string& key, int kind, int period, int userFlag) {
    const auto cache = Lookup(key);
    if (!cache) return 0;
    // An update is left to the cache, which knows what it holds; no frame is built here.
    if (kind == kChartKindUpdate) {
        cache->RequestUpdate(period);
        return 0;
    }
    const uint32_t now = Now();
    if (kind == kChartKindComposite) {
        const auto frame = ChartCompositeFrame(key, period);
        if (frame) Send(*frame, 3);
        // Stamped even when no frame could be built, so Reload holds off in that case too.
        cache->LastRequestTime(kChartClassComposite).store(now);
        if (frame) WriteLog(*frame);
        return 1;
    }
    if (!IsSymbolKind(kind)) return 1;
    const auto live = ChartLiveFrame(key, kind, userFlag != 0);
    const auto preamble = ChartPreambleFrame(key);
    const std::string hk = ChartHistoryKey(key, kind);
    ChartClass cls = ChartClassOfPeriod(kChartKindStock, period);
    // A period outside the minute and thirty classes stamps the daily class, so the time lands on
    // a class that Reload checks.
    if (cls != kChartClassMinute && cls != kChartClassThirty) cls = kChartClassDaily;
    const auto history = ChartHistoryFrame(hk, period);
    cache->LastRequestTime(cls).store(now);
    const int target = ChartLiveTarget(kind);
    if (preamble) Send(*preamble, target);
    if (live) Send(*live, target);
    if (history) {
        Send(*history, 3);
        WriteLog(*history);
    }
    if (live) WriteLog(*live);
    return 1;
}

// Leaves outstanding_ and lastSendTime_ alone, so live subscriptions neither wait for the request
// pace nor delay it.
int CChartDataService::SendLiveSubscription(const std::string& key, int kind) {
    if (!IsSymbolKind(kind)) return 1;
    const auto live = ChartLiveFrame(key, kind, true);
    if (live) {
        Send(*live, ChartLiveTarget(kind));
        WriteLog(*live);
    }
    return 1;
}

// outstanding_ stays set from the first send until SendNextQueued finds the queue empty; requests
// made in between wait in the queue.
void CChartDataService::SendRequests(const std::string& key, int kind, int period, int userFlag) {
    Guard q(queueLock_);
    if (!outstanding_) {
        outstanding_ = 1;
        lastSendTime_ = Now();
        SendChartRequest(key, kind, period, userFlag);
        // The worker now has a reply to wait for, and its pace to keep.
        WakeWorker();
        return;
    }
    ChartRequest r{key, kind, period, userFlag};
    // User requests go to the front, newest first: with X waiting in the background, user requests
    // A and then B leave the queue as B, A, X.
    if (userFlag)
        queue_.push_front(std::move(r));
    else
        queue_.push_back(std::move(r));
}

void CChartDataService::SendNextQueued() {
    Guard q(queueLock_);
    if (queue_.empty()) {
        outstanding_ = 0;
        return;
    }
    // Leaves the request at the front and outstanding_ set, so it is tried again at the next pace.
    // User requests are pushed in front of it and are not blocked.
    if (queue_.front().userFlag != 1 && !prefetchStarted_) return;  // background waits
    const ChartRequest r = std::move(queue_.front());
    queue_.pop_front();
    SendChartRequest(r.key, r.kind, r.period, r.userFlag);
    lastSendTime_ = Now();
}

// Handles one symbol per call, so a long list is spread over many prefetch intervals.
void CChartDataService::Prefetch() {
    Guard q(queueLock_);
    if (prefetch_.empty()) return;
    const ChartRequest r = std::move(prefetch_.front());
    prefetch_.pop_front();
    {
        Guard g(mapLock_);
        // A key that already has a cache is dropped from the list, not put back.
        if (caches_.count(r.key)) return;
        auto cache = std::make_shared<CChartSymbolCache>(r.key, r.kind, ctx_);
        cache->AddSubscriber(nullptr, 1);
        cache->AddSubscriber(nullptr, 30);
        cache->AddSubscriber(nullptr, 61);
        // Has to be in the map before the requests below, because SendChartRequest sends nothing
        // for a key it cannot find.
        caches_.emplace(r.key, std::move(cache));
    }
    // Background requests join the back of the queue in this order. If nothing is outstanding, the
    // first goes out at once and the other two wait.
    SendRequests(r.key, r.kind, 1, 0);
    SendRequests(r.key, r.kind, 30, 0);
    SendRequests(r.key, r.kind, 61, 0);
}

// ---- notifications -----------------------------------------------------------------------------

void CChartDataService::Notify(HWND window, UINT message, WPARAM wParam, CChartSymbolCache& cache) {
    // The message carries a plain pointer and no ownership. The window can use it as long as
    // caches_ or retired_ holds the cache.
    options_.notify(window, message, wParam, reinterpret_cast<LPARAM>(&cache));
}

// The live and composite classes share the default list.
static CChartSymbolCache::List ListOfClass(ChartClass cls) {
    switch (cls) {
    case kChartClassMinute: return CChartSymbolCache::kListMinute;
    case kChartClassThirty: return CChartSymbolCache::kListThirty;
    case kChartClassDaily: return CChartSymbolCache::kListDaily;
    default: return CChartSymbolCache::kListLiveComposite;
    }
}

void CChartDataService::NotifySubscribers(CChartSymbolCache& cache, ChartClass cls, UINT message,
                                          WPARAM wParam) {
    cache.ForEachSubscriber(ListOfClass(cls), [&](HWND w) { Notify(w, message, wParam, cache); });
}

// A class still loading is skipped, while the live and composite list is told regardless, with
// code 101.
void CChartDataService::NotifyBarsChanged(CChartSymbolCache& cache) {
    Guard g(cache.SubscriberLock());
    if (cache.IsComplete(kChartClassMinute)) NotifySubscribers(cache, kChartClassMinute, WM_CHART_BARS_CHANGED, 1);
    if (cache.IsComplete(kChartClassThirty)) NotifySubscribers(cache, kChartClassThirty, WM_CHART_BARS_CHANGED, 30);
    if (cache.IsComplete(kChartClassDaily)) NotifySubscribers(cache, kChartClassDaily, WM_CHART_BARS_CHANGED, 61);
    NotifySubscribers(cache, kChartClassLive, WM_CHART_BARS_CHANGED, 101);
}

void CChartDataService::NotifyOrSave(CChartSymbolCache& cache, ChartClass cls, UINT message, WPARAM wParam,
                                     int savePeriod) {
    // Held over both the count and what follows from it, including the write of the cache file.
    Guard g(cache.SubscriberLock());
    if (cache.SubscriberCount(ListOfClass(cls)) == 0) {
        cache.SaveDiskCache(savePeriod);
        return;
    }
    // The symbol classes wait for the Level I snapshot, which then sends what is due.
    if (cls != kChartClassComposite && cache.level1State.load() != CChartSymbolCache::kLevel1Received) return;
    NotifySubscribers(cache, cls, message, wParam);
}

void CChartDataService::WriteChartHistory(CChartSymbolCache& cache, int period) {
    if (!options_.ddeWriter) return;
    const ChartClass cls = ChartClassOfPeriod(kChartKindStock, period);
    if (!IsSymbolClass(cls)) return;
    CDdeChartHistory h;
    h.symbol = cache.Key();
    h.period = cls == kChartClassMinute ? 5 : cls == kChartClassThirty ? 30 : 61;
    h.unknownSymbol = cache.level1State.load() == CChartSymbolCache::kLevel1NotPermitted;
    // Lets the receiver tell bars still on their way from a history that is known to be empty.
    h.loading = !cache.IsComplete(cls) && !cache.IsNoData(cls);
    {
        // The bars are copied under the class lock, and the writer runs after it is released, so a
        // slow writer does not hold up users of the class.
        Guard g(cache.ClassLock(cls));
        const auto& bars = cache.Bars(cls);
        h.bars.reserve(bars.size());
        for (const auto& b : bars) {
            CDdeChartBar d;
            d.year = b.GetYear();
            d.month = b.GetMonth();
            d.day = b.GetDay();
            d.hour = b.GetHour();
            d.minute = b.GetMinute();
            d.open = b.GetOpen();
            d.high = b.GetHigh();
            d.low = b.GetLow();
            d.close = b.GetClose();
            // The bar's volume is unsigned and the DDE field is an int: 3000000000 becomes
            // 2147483647 where a plain cast would turn negative.
            d.volume = static_cast<int>(std::min<uint32_t>(b.GetVolume(), INT32_MAX));
            h.bars.push_back(d);
        }
    }
    options_.ddeWriter(h);
}
