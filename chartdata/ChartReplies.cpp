// The receiving half of the chart data service: the dispatcher's entry (decode, find the
// cache, queue the text in a class ring; the Level I snapshot and prior-day data applied at
// once) and the worker's ring handlers that build and merge the bars.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartReplyFields.h"
#include "net/FieldHelpers.h"

namespace {

using Guard = std::lock_guard<pf::CriticalSection>;

// A longer frame is cut here rather than refused. Body then finds no ETX in the part kept if the
// ETX lay beyond it, and the frame is dropped.
constexpr size_t kFrameMax = 8192;      // longer than any frame of the servers
constexpr size_t kReplyKeyMax = 20;     // the key of a minute or thirty-minute reply

template <size_t N>
using ShortFields = ChartReplyFields<N, CommaField16>;   // bar and trade fields: 15 characters
template <size_t N>
using LongFields = ChartReplyFields<N, CommaField>;      // Level I fields: 63 characters

// A number from a bounded field, as atof/atol would read it.
double Num(std::string_view s) {
    // The view is not NUL-terminated, which strtod needs, so the text is copied first and anything
    // past 63 characters is cut. An empty field skips the memcpy, since its data pointer may be
    // null, and reads as 0.
    char buf[64];
    const size_t n = std::min(s.size(), sizeof buf - 1);
    if (n) std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return std::strtod(buf, nullptr);
}

// Works as Num does, for whole decimal numbers: "1200.5" gives 1200 and an empty field gives 0.
// strtoll saturates on overflow, and the callers clamp the result to the width they store.
long long Int(std::string_view s) {
    char buf[32];
    const size_t n = std::min(s.size(), sizeof buf - 1);
    if (n) std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return std::strtoll(buf, nullptr, 10);
}

// Reads a fixed-width slice of a date text: pos 4, count 2 of "20240315" gives 3. One character
// that is not a digit makes the whole result 0, while a text that ends early gives the digits read
// so far.
int Digits(std::string_view s, size_t pos, size_t count) {
    int v = 0;
    for (size_t i = pos; i < pos + count && i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// The text between the type byte (or sub-kind byte) and the ETX; nullopt without an ETX.
std::optional<std::string_view> Body(std::string_view frame, size_t skip) {
    const size_t etx = frame.find('\x03');
    // An ETX before skip would make etx - skip wrap round to a huge length. An ETX exactly at skip
    // is accepted and gives an empty body, which LeadingKey then refuses.
    if (etx == std::string_view::npos || etx < skip) return std::nullopt;
    return frame.substr(skip, etx - skip);
}

// The key leading a body, up to its first comma. It is measured whole: a longer one cut down
// would be another key.
std::optional<std::string_view> LeadingKey(std::string_view body) {
    const std::string_view key = body.substr(0, body.find(','));
    if (key.empty() || key.size() > kChartKeyMax) return std::nullopt;
    return key;
}

// A history key names options with '.' and futures with '\' after the market code.
std::string SymbolKeyOf(std::string_view key) {
    std::string k(key);
    // Only the character at index 2 is removed, so "US.ABC" becomes "USABC" while a dot further on
    // stays part of the key.
    if (k.size() > 3 && (k[2] == '\\' || k[2] == '.')) k.erase(2, 1);
    return k;
}

ChartClass ReplyClass(char type) {
    switch (type) {
    case 'T': return kChartClassMinute;
    case 'I': return kChartClassThirty;
    case 'H': return kChartClassDaily;
    default: return kChartClassComposite;
    }
}

// Inverse of ReplyClass, except that every composite type comes back as 'N'. ProcessHistoryRing
// compares the first byte of a text with this letter, so writer and reader must both take it from
// here.
char ClassLetter(ChartClass cls) {
    switch (cls) {
    case kChartClassMinute: return 'T';
    case kChartClassThirty: return 'I';
    case kChartClassDaily: return 'H';
    default: return 'N';
    }
}

// The number that goes with a class into PutMessage and out to the subscribers. The minute class
// is 1 here but is saved under 5, so calls to WriteChartHistory translate it.
int ClassCode(ChartClass cls) {
    switch (cls) {
    case kChartClassMinute: return 1;
    case kChartClassThirty: return 30;
    case kChartClassDaily: return 61;
    default: return 101;
    }
}

}  // namespace

// ---- the dispatcher's entry --------------------------------------------------------------------

void CChartDataService::OnServerReply(const char* msg, short* len, int source, char type) {
    // The worker sleeps until told: once the reply is in its ring (or moved the queue on).
    struct WakeOnReturn {
        CChartDataService& s;
        bool armed = true;
        // Runs on every way out of the function, dropped frames included. Only the branch for a
        // quote without a cache disarms it, which spares the worker a wake-up for each such quote.
        ~WakeOnReturn() {
            if (armed) s.WakeWorker();
        }
    } wakeOnReturn{*this};
    // Also keeps a negative length away from the cast to size_t below, where it would turn into an
    // enormous count.
    if (!msg || !len || *len <= 2) {
        Drop();
        return;
    }
    const std::string_view frame(msg, std::min<size_t>(static_cast<size_t>(*len), kFrameMax));
    switch (type) {
    case 'T': case 'I': case 'H': case 'N': case 'B': case 'S': case 'V': case 'W':
        OnChartReply(frame, type);
        return;
    case '6': case ']':
        OnLevel1Reply(frame, type);
        return;
    case '2': case '3': case '4': {
        // Types '2' and '4' carry a sub-kind byte after the type byte, so their key starts at
        // index 3; type '3' has none and its key starts at 2.
        const auto body = Body(frame, type == '3' ? 2 : 3);
        const auto key = body ? LeadingKey(*body) : std::nullopt;
        if (!key) {
            Drop();
            return;
        }
        if (const auto cache = Lookup(*key)) {
            const size_t etx = frame.find('\x03');
            // The second argument is a count, not an end: with the ETX at index 10 this takes
            // bytes 1 to 10, ETX included. The text then begins with the type byte, which is where
            // ProcessLiveRing looks for it.
            cache->PutMessage(frame.substr(1, etx), 100, source == 2 ? '2' : '1', frame);
        } else {
            wakeOnReturn.armed = false;  // a quote no chart wants
        }
        return;
    }
    default:
        return;
    }
}

// Decodes one history reply, moves the request queue on when the reply ends or fails, and puts the
// text in the ring of its class for ProcessHistoryRing. No bars are built here. Each early return
// has to consider SendNextQueued, because the next request goes out only when a path asks for it.
void CChartDataService::OnChartReply(std::string_view frame, char type) {
    std::string text;
    int rc = DecodeChartReply(frame, text);
    if (rc < kChartReplyData) WriteLog(text);
    // Three characters are the least that make the substr(2) and the text[size - 2] below valid.
    if (text.size() < 3 || text.back() != '\x03') {
        // Nothing usable came out; a refusal still moves the queue on.
        if (rc < kChartReplyData) SendNextQueued();
        Drop();
        return;
    }
    // The first field starts after two leading bytes. Without a comma, find returns npos and the
    // view simply runs to the end of the text.
    const std::string_view first = std::string_view(text).substr(2, text.find(',', 2) - 2);
    const bool symbolType = type == 'T' || type == 'I' || type == 'H';
    const ChartClass cls = ReplyClass(type);

    std::shared_ptr<CChartSymbolCache> cache;
    if (rc == kChartReplyNoData) {
        cache = Lookup(symbolType ? SymbolKeyOf(first.substr(0, kReplyKeyMax)) : std::string(first));
        if (!cache) {
            SendNextQueued();
            return;
        }
        if (cache->BarCount(cls) > 0) {
            // Bars from the disk cache: the history is complete as it stands.
            text[text.size() - 2] = '@';
            SendNextQueued();
        } else {
            // With no bars the class is closed down: ring freed, no-data flag set, bars cleared,
            // and the empty result saved. If the ring has already gone, only the queue moves on.
            if (cache->HasRing(cls)) {
                cache->FreeRing(cls);
                cache->NoData(cls).store(1);
                cache->ClearBars(cls);
                if (symbolType) WriteChartHistory(*cache, ClassCode(cls) == 1 ? 5 : ClassCode(cls));
            }
            SendNextQueued();
            return;
        }
    } else if (rc == kChartReplyRefused) {
        SendNextQueued();
        return;
    } else if (rc == kChartReplyEnd) {
        // There is no return here: the closing text itself must still reach the ring, since the
        // worker completes the history only when it reads it.
        SendNextQueued();
    }

    if (!cache) {
        const std::string_view key = type == 'T' || type == 'I' ? first.substr(0, kReplyKeyMax) : first;
        // Minute and thirty-minute keys were cut to kReplyKeyMax just above, but a daily or
        // composite key is taken whole. An overlong one is dropped, because a shortened key could
        // match another symbol.
        if (key.size() > kChartKeyMax) {
            Drop();
            return;
        }
        cache = Lookup(key);
        // Option and futures replies may carry the history form of the key.
        if (!cache && symbolType) cache = Lookup(SymbolKeyOf(key));
        if (!cache) return;
    }
    // Types 'B', 'S', 'V' and 'W' all become 'N' here, the one letter the composite ring accepts.
    // The ring text starts at this byte.
    text[1] = ClassLetter(cls);
    cache->PutMessage(std::string_view(text).substr(1), ClassCode(cls), '3', frame);
}

void CChartDataService::OnLevel1Reply(std::string_view frame, char type) {
    const auto body = Body(frame, 2);
    const auto key = body ? LeadingKey(*body) : std::nullopt;
    if (!key) {
        Drop();
        return;
    }
    const auto cache = Lookup(*key);
    if (!cache) return;
    const LongFields<27> f(*body);

    if (type == ']') {
        std::array<double, 16> v{};
        // Sixteen values from fields 2 to 17; a field the frame lacks reads as empty and so as 0.
        for (size_t i = 0; i < v.size(); ++i) v[i] = Num(f[2 + i]);
        cache->SetPriorDay(v);
        return;
    }

    const std::string_view status = f[1];
    if (!status.empty() && status[0] == '*') {
        for (ChartClass c : {kChartClassMinute, kChartClassThirty, kChartClassDaily}) cache->NoData(c).store(1);
        // NotifySubscribers is called with the subscriber lock held throughout this file. The
        // no-data flags are set before the notices go out, so a subscriber that looks at once
        // finds them.
        Guard g(cache->SubscriberLock());
        NotifySubscribers(*cache, kChartClassMinute, WM_CHART_NO_SUCH_SYMBOL, 1);
        NotifySubscribers(*cache, kChartClassThirty, WM_CHART_NO_SUCH_SYMBOL, 30);
        NotifySubscribers(*cache, kChartClassDaily, WM_CHART_NO_SUCH_SYMBOL, 61);
        NotifySubscribers(*cache, kChartClassLive, WM_CHART_NO_SUCH_SYMBOL, 101);
        return;
    }
    if (!status.empty() && status[0] == '$') {
        // The exchange lets only the first refusal do the teardown; a repeat finds the state
        // already set and returns. Live data is unsubscribed before the rings and bars go, and the
        // subscribers are told last.
        if (cache->level1State.exchange(CChartSymbolCache::kLevel1NotPermitted) ==
            CChartSymbolCache::kLevel1NotPermitted)
            return;
        cache->UnsubscribeLive();
        for (ChartClass c : {kChartClassMinute, kChartClassThirty, kChartClassDaily, kChartClassLive}) {
            cache->FreeRing(c);
            cache->ClearBars(c);
        }
        Guard g(cache->SubscriberLock());
        NotifySubscribers(*cache, kChartClassMinute, WM_CHART_NOT_PERMITTED, 1);
        NotifySubscribers(*cache, kChartClassThirty, WM_CHART_NOT_PERMITTED, 30);
        NotifySubscribers(*cache, kChartClassDaily, WM_CHART_NOT_PERMITTED, 61);
        NotifySubscribers(*cache, kChartClassLive, WM_CHART_NOT_PERMITTED, 101);
        return;
    }
    const size_t etx = frame.find('\x03');
    // A snapshot must have 0x04 right before its ETX. One without it is left here, before it has
    // changed any price in the cache.
    if (etx < 1 || frame[etx - 1] != '\x04') return;  // not a complete snapshot

    int none = CChartSymbolCache::kLevel1None;
    // Runs for the first snapshot only. The price fraction is parsed before the state changes,
    // because the prices further down are decoded with priceDivisor. The compare-exchange then
    // lets a single caller set the name and notify, even if two arrive together.
    if (cache->level1State.load() == none) {
        cache->ParsePriceFraction(frame);
        if (cache->level1State.compare_exchange_strong(none, CChartSymbolCache::kLevel1Received)) {
            std::string_view name = f[20];
            if (name.size() > 3) {
                if (name.back() == '\x03') name.remove_suffix(1);
                cache->SetName(name);
            }
            Guard g(cache->SubscriberLock());
            for (ChartClass c : {kChartClassMinute, kChartClassThirty, kChartClassDaily})
                NotifySubscribers(*cache, c, cache->IsComplete(c) ? WM_CHART_DATA_READY : WM_CHART_HISTORY_PENDING,
                                  static_cast<WPARAM>(ClassCode(c)));
        }
    }

    const double open = Num(f[2]), high = Num(f[3]), low = Num(f[4]), last = Num(f[6]);
    // Clamped first, so that the cast to uint32_t below cannot wrap.
    const long long volume = std::clamp<long long>(Int(f[11]), 0, UINT32_MAX);
    const bool tradeFlag = !f[25].empty() && f[25][0] == 'T';
    cache->tradeDateFlag.store(tradeFlag ? 1 : 0);
    const bool futures = cache->Kind() == kChartKindFutures;
    // "20240315" is stored as year 2024, month 3, day 15. For futures this trade date, not the
    // clock, later decides which daily bar the snapshot belongs to.
    if (futures && tradeFlag && f[22].size() >= 8) {
        cache->tradeYear.store(Digits(f[22], 0, 4));
        cache->tradeMonth.store(Digits(f[22], 4, 2));
        cache->tradeDay.store(Digits(f[22], 6, 2));
    }
    cache->bid.store(Num(f[7]));
    cache->ask.store(Num(f[8]));

    // The constructor stamps the US date and time. The two Stamp calls replace them with those of
    // the symbol's own market, and the day comparison below depends on that.
    CChartSingleQuote snap(open, last, high, low, static_cast<uint32_t>(volume));
    snap.DecodeFractionPrices(cache->priceDivisor.load());
    snap.StampMarketDate(cache->Key());
    snap.StampMarketTime(cache->Key());

    cache->lastPrice.store(snap.GetClose() > 0 ? snap.GetClose() : 0);
    // The cache counts in int32_t, so a larger volume is held at INT32_MAX.
    cache->cumulativeVolume.store(static_cast<int32_t>(std::min<uint32_t>(snap.GetVolume(), INT32_MAX)));
    cache->dayHigh.store(snap.GetHigh() > 0 ? snap.GetHigh() : 0);
    cache->dayLow.store(snap.GetLow() > 0 ? snap.GetLow() : 0);

    const ChartClass d = kChartClassDaily;
    // Without a daily history there is no bar to update yet. The values stored above are not lost:
    // CompleteHistory lays them over the last bar once the history has come in.
    if (!(cache->IsLoadedFromDisk(d) || cache->IsComplete(d)) || cache->BarCount(d) == 0) return;
    // Read before the flag is set below, since it decides between a first "ready" notice and a
    // "changed" one.
    const bool wasComplete = cache->IsComplete(d) != 0;
    {
        Guard g(cache->ClassLock(d));
        auto& bars = cache->MutableBars(d);
        cache->Complete(d).store(1);
        cache->LoadedFromDisk(d).store(0);
        cache->HistoryCount(d).store(static_cast<int>(bars.size()));
        cache->lastPrice.store(snap.GetClose());
        if (!bars.empty()) {
            CChartSingleQuote& L = bars.back();
            auto update = [&] {
                // A zero means the snapshot had no such value, so what the bar already holds is
                // kept.
                if (snap.GetHigh() > 0) L.SetHigh(snap.GetHigh());
                if (snap.GetLow() > 0) L.SetLow(snap.GetLow());
                if (snap.GetOpen() > 0) L.SetOpen(snap.GetOpen());
                if (snap.GetClose() > 0) L.SetClose(snap.GetClose());
                if (snap.GetVolume() != 0) L.SetVolume(snap.GetVolume());
                L.ComputeChange();
            };
            if (!futures) {
                if (L.GetDay() == snap.GetDay()) {
                    update();
                } else if (cache->tradeDateFlag.load() && snap.GetHour() >= 7 && snap.GetOpen() != 0) {
                    // A new day opens only with the trade flag set, from 07:00 market time and
                    // with an open price. If the last bar is of the 14th, a snapshot on the 15th
                    // at 07:30 adds a bar, while one at 06:50 changes nothing.
                    CChartSingleQuote add(snap);
                    if (add.GetHigh() == 0) add.SetHigh(add.GetOpen());
                    if (add.GetLow() == 0) add.SetLow(add.GetOpen());
                    if (add.GetClose() == 0) add.SetClose(add.GetOpen());
                    add.ComputeChange();
                    bars.push_back(add);
                    cache->HistoryCount(d).store(static_cast<int>(bars.size()));
                }
            } else if (L.GetDay() == cache->tradeDay.load()) {
                // Futures are matched by trade day alone, and no bar is added for them here.
                update();
            }
        }
    }
    WriteChartHistory(*cache, 61);
    NotifyOrSave(*cache, d, wasComplete ? WM_CHART_BARS_CHANGED : WM_CHART_DATA_READY, 61, 61);
}

// ---- the worker's handlers ---------------------------------------------------------------------

void CChartDataService::ProcessHistoryRing(CChartSymbolCache& cache, ChartClass cls) {
    const char letter = ClassLetter(cls);
    std::string msg;
    for (;;) {
        if (!cache.PopMessage(cls, msg)) return;
        if (msg.empty() || msg[0] != letter) continue;
        std::string_view body(msg);
        body.remove_prefix(1);
        body = body.substr(0, body.find('\x03'));
        const ShortFields<8> f(body);
        // ShortFields stops at eight, so a record with more fields counts as 8 too. The order is
        // key, date, time, open, close, high, low, volume, with the close before the high.
        if (f.n == 8) {
            const std::optional<std::string_view> time =
                f[2].empty() ? std::nullopt : std::optional<std::string_view>(f[2]);
            if (cls == kChartClassComposite) {
                // Composite dates use the short-year form, and their prices are not passed through
                // the fraction decoder as those of the other classes are.
                CChartSingleQuote bar(CChartSingleQuote::kShortYearHistory, f[1], time, f[3], f[4], f[5], f[6], f[7]);
                Guard g(cache.ClassLock(cls));
                cache.MutableBars(cls).push_back(bar);
            } else {
                CChartSingleQuote bar(CChartSingleQuote::kFullYearHistory, f[1], time, f[3], f[4], f[5], f[6], f[7]);
                bar.DecodeFractionPrices(cache.priceDivisor.load());
                Guard g(cache.ClassLock(cls));
                cache.MutableBars(cls).push_back(bar);
            }
            continue;
        }
        if (f.n >= 2 && !f[1].empty() && f[1][0] == '@') {
            // Returns straight after the end mark, so a text queued behind it waits for the next
            // call.
            CompleteHistory(cache, cls);
            return;
        }
    }
}

void CChartDataService::CompleteHistory(CChartSymbolCache& cache, ChartClass cls) {
    switch (cls) {
    case kChartClassMinute:
    case kChartClassThirty: {
        const int code = ClassCode(cls);
        // Done before the count is taken below, so HistoryCount includes what this adds. The daily
        // case counts first and appends afterwards.
        cache.AppendLiveBars(code);
        cache.ResetEvent(cls);
        cache.Complete(cls).store(1);
        {
            Guard g(cache.ClassLock(cls));
            const auto& bars = cache.Bars(cls);
            cache.HistoryCount(cls).store(static_cast<int>(bars.size()));
            if (!bars.empty()) cache.lastPrice.store(bars.back().GetClose());
        }
        WriteChartHistory(cache, code == 1 ? 5 : 30);
        NotifyOrSave(cache, cls, WM_CHART_DATA_READY, static_cast<WPARAM>(code), code);
        return;
    }
    case kChartClassDaily: {
        {
            Guard g(cache.ClassLock(cls));
            auto& bars = cache.MutableBars(cls);
            cache.HistoryCount(cls).store(static_cast<int>(bars.size()));
            // Makes up for a snapshot that came before the history and found no daily bar to
            // update. Zero values leave the history's own figures in place.
            if (!bars.empty() && cache.level1State.load() == CChartSymbolCache::kLevel1Received) {
                // The day so far as the Level I snapshot and the trades have it.
                CChartSingleQuote& L = bars.back();
                if (cache.lastPrice.load() > 0) L.SetClose(cache.lastPrice.load());
                if (cache.cumulativeVolume.load() != 0)
                    L.SetVolume(static_cast<uint32_t>(std::max(0, cache.cumulativeVolume.load())));
                if (cache.dayHigh.load() > 0) L.SetHigh(cache.dayHigh.load());
                if (cache.dayLow.load() > 0) L.SetLow(cache.dayLow.load());
            }
        }
        cache.AppendLiveBars(61);
        cache.ResetEvent(cls);
        cache.Complete(cls).store(1);
        WriteChartHistory(cache, 61);
        NotifyOrSave(cache, cls, WM_CHART_DATA_READY, 61, 61);
        return;
    }
    default: {
        cache.ResetEvent(cls);
        cache.Complete(cls).store(1);
        const size_t n = cache.BarCount(cls);
        cache.HistoryCount(cls).store(static_cast<int>(n));
        // An empty composite history is marked complete but brings no notice.
        if (n == 0) return;
        NotifyOrSave(cache, cls, WM_CHART_DATA_READY, 101, 101);
        return;
    }
    }
}

// Applies queued quotes until the ring is empty. Type '2' is a trade, which updates the running
// volume and the live minute bars; '3' is a bid and ask; '4' is a single value chosen by the
// sub-kind byte. Locks are taken per step, never for the whole loop.
void CChartDataService::ProcessLiveRing(CChartSymbolCache& cache) {
    std::string msg;
    for (;;) {
        if (!cache.PopMessage(kChartClassLive, msg)) return;
        if (msg.size() < 2) continue;
        const char type = msg[0];
        const char sub = msg[1];
        std::string_view body(msg);
        body = body.substr(0, body.find('\x03'));
        if (type == '2') {
            const ShortFields<6> f(body.substr(2));
            if (f.n < 5) continue;
            const long long size = std::clamp<long long>(Int(f[3]), 0, INT32_MAX);
            long long barVolume;
            // For sub-kind '2' the size is the trade's own and is added to the total. Otherwise
            // the bar gets the difference: with 1000 counted so far, a size of 1300 gives a bar of
            // 300, and 900 gives 0 and resets the total to 900.
            if (sub == '2') {
                barVolume = size;
                cache.cumulativeVolume.store(
                    static_cast<int32_t>(std::min<long long>(cache.cumulativeVolume.load() + size, INT32_MAX)));
            } else {
                // The size is the day's volume so far; a smaller one gives no negative bar.
                barVolume = std::max<long long>(0, size - cache.cumulativeVolume.load());
                cache.cumulativeVolume.store(static_cast<int32_t>(size));
            }
            char volumeText[24];
            std::snprintf(volumeText, sizeof volumeText, "%lld", barVolume);
            CChartSingleQuote bar(CChartSingleQuote::kLiveTrade, f[4], f[2], volumeText);
            bar.DecodeFractionPrices(cache.priceDivisor.load());
            bar.StampMarketDate(cache.Key());
            // Checked after decoding, so the price judged is the real one. The day's volume has
            // moved by now, so the size of a rejected trade stays in the total but reaches no bar.
            if (!cache.AcceptTradePrice(bar.GetClose())) continue;
            cache.MergeLiveTrade(bar);
            {
                Guard g(cache.ClassLock(kChartClassLive));
                auto& live = cache.MutableBars(kChartClassLive);
                // Trades of the same minute share a bar: a second one at 10:15 is merged, while
                // the first at 10:16 makes MergeBar return 0 and starts a new bar.
                if (live.empty() || !live.back().MergeBar(bar, 1, 1)) {
                    CChartSingleQuote copy(bar);
                    copy.ComputeChange();
                    live.push_back(copy);
                }
            }
            NotifyBarsChanged(cache);
        } else if (type == '3') {
            const ShortFields<6> f(body.substr(1));
            const double b = Num(f[2]), a = Num(f[4]);
            // A zero leaves the previous side standing, so a quote may carry just one of the two.
            // The notice goes out either way.
            if (b != 0) cache.bid.store(b);
            if (a != 0) cache.ask.store(a);
            Guard g(cache.SubscriberLock());
            NotifySubscribers(cache, kChartClassLive, WM_CHART_BIDASK, 101);
        } else if (type == '4') {
            const ShortFields<6> f(body.substr(2));
            const double v = Num(f[2]);
            if (sub == 'W') {
                if (v == 0) continue;
                cache.wValue.store(v);
                Guard g(cache.SubscriberLock());
                NotifySubscribers(cache, kChartClassLive, WM_CHART_W_FIELD, 101);
            } else if (sub == 'L' && cache.Kind() == kChartKindFutures) {
                const std::string_view t = f[3];
                // "T20240315" gives 2024, 3 and 15. Any other form only clears the flag; the date
                // stored earlier stays.
                if (t.size() >= 9 && t[0] == 'T') {
                    cache.tradeDateFlag.store(1);
                    cache.tradeYear.store(Digits(t, 1, 4));
                    cache.tradeMonth.store(Digits(t, 5, 2));
                    cache.tradeDay.store(Digits(t, 7, 2));
                } else {
                    cache.tradeDateFlag.store(0);
                }
            } else {
                if (!cache.IsComplete(kChartClassDaily) || v == 0) continue;
                bool changed = false;
                {
                    Guard g(cache.ClassLock(kChartClassDaily));
                    auto& bars = cache.MutableBars(kChartClassDaily);
                    if (bars.empty()) continue;
                    CChartSingleQuote& L = bars.back();
                    changed = true;
                    // Each value goes into today's bar and, for high, low and volume, also into
                    // the cache, so that CompleteHistory lays the same figures over a history
                    // loaded later.
                    switch (sub) {
                    case 'E': L.SetHigh(v); cache.dayHigh.store(v); break;
                    case 'F': L.SetLow(v); cache.dayLow.store(v); break;
                    case 'G': L.SetOpen(v); break;
                    case 'V':
                        // Clamped as a double first, because converting an out-of-range double to
                        // an integer is undefined.
                        L.SetVolume(static_cast<uint32_t>(std::clamp<double>(v, 0, UINT32_MAX)));
                        cache.cumulativeVolume.store(static_cast<int32_t>(std::clamp<double>(v, 0, INT32_MAX)));
                        break;
                    default: changed = false; break;
                    }
                    if (changed) L.ComputeChange();
                }
                // The class lock has been released by now, so it is not held while the subscriber
                // lock is taken.
                if (changed) {
                    Guard g(cache.SubscriberLock());
                    NotifySubscribers(cache, kChartClassDaily, WM_CHART_BARS_CHANGED, 61);
                }
            }
        }
    }
}
