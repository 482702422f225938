// The tick chart's data side: subscription and requests, the rings, the prints history, live
// trades, the bad-tick filter, candles, the timer and symbol changes.
//
// History ownership. The server answers a symbol's prints-history requests in the order they
// were sent, and the dispatcher gives every row ('I' / 'W') and end row of a symbol to every
// window subscribed to it. The prints-history ledger (net/PrintsHistoryLedger.h) numbers every
// request of the symbol as it is queued, whichever window sent it, and counts every end row the
// dispatcher sees, also when no window is left to take it. A window keeps its own request's
// number: rows are its own while the ledger's count of ends equals that number, and the end row
// that raises the count past it ends its history. So a chart opened while an earlier answer of
// its symbol is still arriving (that of a chart since closed, a stock box's, a second chart's)
// skips that answer's tail and takes its own whole. A symbol typed again keeps its subscription
// and only asks again under a new number. A reconnect loses every answer in flight: the ledger
// counts them as ended, and each window still waiting asks again.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "charts/ChartPane.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartTickView.h"
#include "charts/ChartTickViewDoc.h"
#include "charts/ChartWindowShared.h"
#include "net/ConnectionRegistry.h"
#include "net/FieldHelpers.h"
#include "net/MarketData.h"
#include "net/PrintsHistoryLedger.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/StockFeed.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"


namespace {

bool SamePrint(const CChartSingleQuote& a, const CChartSingleQuote& b) {
    return a.GetHour() == b.GetHour() && a.GetMinute() == b.GetMinute() && a.GetSecond() == b.GetSecond() &&
           a.GetClose() == b.GetClose();
}

// How many of the first `early` trades are the newest rows of `rows` (newest first) again, in
// the same order: the longest run of them that the answer ends with.
size_t HistoryOverlap(const std::vector<CChartSingleQuote>& rows, const std::vector<CChartSingleQuote>& early) {
    for (size_t k = std::min(rows.size(), early.size()); k > 0; --k) {
        bool same = true;
        // The answer's last k rows, oldest first, are rows[k-1] .. rows[0].
        for (size_t i = 0; i < k && same; ++i) same = SamePrint(rows[k - 1 - i], early[i]);
        if (same) return k;
    }
    return 0;
}

constexpr int kWmChartBarUpdate = 1227;

ServerConnection ConnectionOfTarget(int target) {
    return target == kTargetOption ? ServerConnection::Option : ServerConnection::Main;
}

double ParseNumber(std::string_view text) {
    char buf[64];
    const size_t n = std::min(text.size(), sizeof buf - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    const double v = std::strtod(buf, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// Fields of a comma text (1 + commas), at most `cap`.
int CountFields(std::string_view text, int cap) {
    int n = 1 + static_cast<int>(std::count(text.begin(), text.end(), ','));
    return std::min(n, cap);
}

// The text between the type byte and the ETX (or the end).
std::string_view Body(const char* message, int length, int from) {
    if (length <= from) return {};
    int end = length;
    if (message[end - 1] == '\x03') --end;
    return end > from ? std::string_view(message + from, static_cast<size_t>(end - from)) : std::string_view();
}

// A share count of the feeds: digits only, bounded so that sums and differences stay exact.
std::optional<int64_t> ReadCount(std::string_view text) {
    constexpr int64_t kMaxCount = 1'000'000'000'000'000;
    int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || v < 0 || v > kMaxCount) return std::nullopt;
    return v;
}

int DenominatorOfCode(char c) {
    switch (c) {
        case 'a': return 8;
        case 'b': return 16;
        case 'c': return 32;
        case 'd': return 64;
        case 'e': return 128;
        case 'f': return 256;
        default: return 1;
    }
}

int EntryTypeOfKind(int kind) { return kind == 3 ? 1 : kind == 15 ? 2 : 0; }

void MergeInto(CChartSingleQuote& candle, const CChartSingleQuote& tick) {
    const double c = tick.GetClose();
    if (c < candle.GetLow()) candle.SetLow(c);
    if (c > candle.GetHigh()) candle.SetHigh(c);
    candle.SetClose(c);
    candle.SetVolume(candle.GetVolume() + tick.GetVolume());
    candle.SetValue(candle.GetValue() + 1);
    candle.ComputeChange();
}

// A quote's copy drops its change: a candle's is computed where it is kept.
void PushCandle(std::vector<CChartSingleQuote>& candles, const CChartSingleQuote& candle) {
    candles.push_back(candle);
    candles.back().ComputeChange();
}

double ConvertedPrice(double raw, int denominator) {
    if (denominator <= 1) return raw;
    CChartSingleQuote q;
    q.SetClose(raw);
    q.ConvertFraction(denominator);
    return q.GetClose();
}

}  // namespace

// ---------------------------------------------------------------- requests

bool CChartTickView::MakeTickRequest(const std::string& key, int kind, TickRequest& out) {
    const char* history = nullptr;
    const char* level1 = nullptr;
    switch (kind) {
        case 1:
            out.registry = &g_MainSubscriptions;
            out.mask = kSubLevel1;
            history = "\x01T0%s\x03";
            level1 = "\x01" "A,1,1,%s\x03";
            out.target = kTargetMain;
            out.denominator = 1;
            break;
        case 3:
            out.registry = &g_OptionSubscriptions;
            out.mask = kSubOptionLevel1;
            history = "\x01T1%s\x03";
            level1 = "\x01" "A,3,0,%s\x03";
            out.target = kTargetOption;
            out.denominator = 1;
            break;
        case 15:
            out.registry = &g_OptionSubscriptions;
            out.mask = kSubFuturesLevel1;
            history = "\x01T2%s\x03";
            level1 = "\x01" "A,5,0,%s\x03";
            out.target = kTargetOption;
            out.denominator = 0;
            break;
        default:
            return false;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, history, key.c_str());
    out.history = buf;
    std::snprintf(buf, sizeof buf, level1, key.c_str());
    out.level1 = buf;
    return true;
}

void CChartTickView::SetDenominator(int d) {
    PriceDenominator = d;
    feedDenominator_.store(d);
}

void CChartTickView::RequestTicks(const std::string& key, int kind) {
    TickRequest req;
    if (!MakeTickRequest(key, kind, req)) return;
    // A key that cannot travel in a request is never sent.
    if (!IsSubscribableSymbol(key)) return;
    SetDenominator(req.denominator);
    {
        pf::CsGuard table(req.registry->Lock());
        if (req.registry->Add(key, this, req.mask) == 0) return;
        std::scoped_lock g(pendingLock);
        auto h = std::make_unique<HistoryState>();
        h->symbol = key;
        h->server = ConnectionOfTarget(req.target);
        h->epoch = ConnectEpoch(h->server);
        history_ = std::move(h);
    }
    subscribedKey_ = key;
    subscribedKindUi_ = kind;
    // Both requests go whatever the table answered: a second window gets its own history.
    SendHistoryRequest(req);
    SendFrameToServer(req.level1, req.target);
}

void CChartTickView::SendHistoryRequest(const TickRequest& req) {
    // The number is taken as the request is queued, under pendingLock, so that no row of the
    // answer can be looked at before the window knows it.
    std::scoped_lock g(pendingLock);
    const std::optional<uint64_t> number = SendPrintsHistoryRequest(req.history, req.target);
    if (history_) history_->number = number.value_or(HistoryState::kNotSent);
}

void CChartTickView::CancelTicks(const std::string& key, int kind) {
    TickRequest req;
    if (!MakeTickRequest(key, kind, req)) return;
    req.registry->Remove(key, this, req.mask);
    std::scoped_lock g(pendingLock);
    if (history_ && history_->symbol == key) history_.reset();
    if (subscribedKey_ == key) {
        subscribedKey_.clear();
        subscribedKindUi_ = 0;
    }
}

// ---------------------------------------------------------------- dispatcher thread

void CChartTickView::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    if (len < 3 || message[0] != '\x01') return;
    const char type = message[1];
    if (type == 'I' || type == 'W') {
        OnHistoryRow(message, len);
        return;
    }
    // Only Level I and trades are drained; anything else of the symbol is not this window's.
    if (type != '6' && type != '2') return;
    if (len > kMaxMessageBytes) {
        refusedOversized.fetch_add(1);
        return;
    }
    const pf::HWND hwnd = hwnd_.load();
    if (type == '6') {
        {
            pf::CsGuard g(ringLock);
            level1Ring.Put(message, len, MessageClass::MarketData);
        }
        if (hwnd != pf::HWND{} && !level1Posted_.exchange(true)) pf::PostMessage(hwnd, kLevel1Message, 0, 0);
        return;
    }
    {
        pf::CsGuard g(ringLock);
        dataRing.Put(message, len, MessageClass::MarketData);
    }
    // A futures chart holds its trades until Level I has given the denominator.
    if (feedDenominator_.load() != 0 && hwnd != pf::HWND{} && !dataPosted_.exchange(true))
        pf::PostMessage(hwnd, WM_SERVER_DATA, 0, 0);
}

void CChartTickView::OnHistoryRow(const char* message, int length) {
    const char type = message[1];
    const std::string_view text = Body(message, length, 1);
    const int cap = type == 'W' ? 6 : 5;
    const int n = CountFields(text, cap);
    const CommaFieldViews<6> f(text);
    bool post = false;
    {
        std::scoped_lock g(pendingLock);
        HistoryState* h = history_.get();
        // Stocks' prints come as 'I' from the main server, options' and futures' as 'W'.
        const char rowType = !h || h->server == ServerConnection::Main ? 'I' : 'W';
        if (h == nullptr || h->finished || type != rowType || f[0].size() < 2 || f[0].substr(1) != h->symbol) {
            foreignRows.fetch_add(1);
            return;
        }
        // The answer the symbol's rows now belong to; an end row is counted before it comes here.
        const uint64_t answer = PrintsHistoryAnswer(h->server, h->symbol);
        if (n >= 5) {
            if (h->ended || answer != h->number) {
                foreignRows.fetch_add(1);
                return;
            }
            // A futures row has an empty field before its size.
            const std::string_view size = type == 'W' && n >= 6 ? f[5] : f[4];
            CChartSingleQuote tick(CChartSingleQuote::kTick, f[2], f[3], size);
            tick.StampMarketDate(h->symbol);
            tick.SetValue(0);
            pendingRows.push_back(tick);
            return;
        }
        if (n < 2 || f[1].empty() || f[1][0] != '@') {
            foreignRows.fetch_add(1);
            return;
        }
        if (!h->ended && h->number != HistoryState::kNotSent && answer == h->number + 1) {
            h->ended = true;
            post = true;
        }
    }
    const pf::HWND hwnd = hwnd_.load();
    if (post && feedDenominator_.load() != 0 && hwnd != pf::HWND{} && !dataPosted_.exchange(true))
        pf::PostMessage(hwnd, WM_SERVER_DATA, 0, 0);
}

// ---------------------------------------------------------------- level 1 drain

int CChartTickView::DrainLevel1() {
    level1Posted_.store(false);
    int taken = 0;
    char buf[CMessageRing::kTakeBufferSize];
    for (;;) {
        int len = 0;
        {
            pf::CsGuard g(ringLock);
            len = level1Ring.Take(buf, sizeof buf);
        }
        if (len < 0) break;
        ++taken;
        if (len < 3 || buf[1] != '6' || level1Seen == 1) continue;
        const std::string_view text = Body(buf, len, 2);
        const CommaFieldViews<12> f(text);
        if (f[0] != Symbol) continue;
        const std::string_view status = f[1];
        const bool refused = !status.empty() && (status[0] == '*' || status[0] == '$');
        // One box per symbol; a later good reply (the symbol listed after all) is still taken.
        if (level1Seen == -1 && refused) continue;
        const std::string display = SymbolKeyToDisplayText(Symbol);
        char box[512];
        if (!status.empty() && status[0] == '*') {
            level1Seen = -1;
            barCount = 0;
            ResetScroll();
            RedrawChart();
            std::snprintf(box, sizeof box, "'%s' %s", display.c_str(), pf::LoadString(IDS_SYMBOL_NOT_FOUND).c_str());
            ShowSymbolError(box);
            continue;
        }
        if (!status.empty() && status[0] == '$') {
            level1Seen = -1;
            barCount = 0;
            ResetScroll();
            RedrawChart();
            CancelTicks(Symbol, SymbolKind);
            std::snprintf(box, sizeof box, "%s '%s'", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(), display.c_str());
            ShowSymbolError(box);
            return taken;
        }
        BroadcastPendingLink();
        // Any complete record counts: a stock's exchange code is a single character. Only a
        // futures contract's fraction is read from it.
        if (buf[len - 1] == '\x03' && len >= 2 && buf[len - 2] == '\x04') {
            if (status.size() >= 3 && status[2] == 'F') SetDenominator(DenominatorOfCode(status[1]));
            // A contract whose status names no fraction is priced in decimals.
            if (PriceDenominator == 0) SetDenominator(1);
            level1Seen = 1;
            TakeLevel1Volume(f[11]);
            const pf::HWND hwnd = hwnd_.load();
            if (hwnd != pf::HWND{} && !dataPosted_.exchange(true)) pf::PostMessage(hwnd, WM_SERVER_DATA, 0, 0);
        }
    }
    return taken;
}

// ---------------------------------------------------------------- data drain

int CChartTickView::OnServerData() {
    dataPosted_.store(false);
    if (PriceDenominator == 0) return 0;
    int taken = 0;
    char buf[CMessageRing::kTakeBufferSize];
    for (;;) {
        int len = 0;
        {
            pf::CsGuard g(ringLock);
            len = dataRing.Take(buf, sizeof buf);
        }
        if (len < 0) break;
        ++taken;
        if (len >= 3 && buf[1] == '2') HandleTrade(buf, len);
    }
    bool finish = false;
    {
        std::scoped_lock g(pendingLock);
        finish = history_ && history_->ended && !history_->finished;
    }
    if (finish) FinishHistory();
    return taken;
}

uint32_t CChartTickView::TradeSize(char subKind, std::string_view sizeText, std::string_view dayVolumeText) {
    CTradeMsg m;
    m.subKind = subKind == '1' ? '1' : '2';
    m.size = ReadCount(sizeText);
    int64_t size = 0;
    if (m.subKind == '1') {
        if (!m.size) return 0;
        if (dayVolumeKnown_) size = m.PrintSize(dayVolume_);
        dayVolume_ = m.Volume(dayVolume_);
        dayVolumeKnown_ = true;
    } else {
        size = m.PrintSize(0);
        m.cumulativeVolume = ReadCount(dayVolumeText);
        // Without a day's volume of its own a trade adds to a known one only.
        if (m.cumulativeVolume || dayVolumeKnown_) {
            dayVolume_ = m.Volume(dayVolume_);
            dayVolumeKnown_ = true;
        }
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(size, 0, std::numeric_limits<uint32_t>::max()));
}

void CChartTickView::TakeLevel1Volume(std::string_view volumeText) {
    const std::optional<int64_t> v = ReadCount(volumeText);
    // A snapshot drained after newer trades never takes the volume back.
    if (!v || (dayVolumeKnown_ && *v <= dayVolume_)) return;
    dayVolume_ = *v;
    dayVolumeKnown_ = true;
}

bool CChartTickView::AcceptTradePrice(double price) {
    std::scoped_lock g(dataLock);
    if (referencePrice == 0.0) return true;
    const double diff = price - referencePrice;
    bool accept = false;
    if (diff > -0.0299 && diff < 0.0299) {
        accept = true;
    } else if (rejectCount >= 3) {
        accept = true;
    } else {
        const double ratio = price / referencePrice;
        const double lo = price >= 5.0 ? 0.9955 : 0.9822;
        const double hi = price >= 5.0 ? 1.0045 : 1.0178;
        accept = ratio >= lo && ratio <= hi;
    }
    if (accept) {
        referencePrice = price;
        rejectCount = 0;
    } else {
        ++rejectCount;
    }
    return accept;
}

void CChartTickView::HandleTrade(const char* message, int length) {
    const std::string_view text = Body(message, length, 2);
    if (CountFields(text, 5) < 5) return;
    const CommaFieldViews<6> f(text);
    if (f[0].size() < 2 || f[0].substr(1) != Symbol) return;
    // Compact fraction prices are compared as prices; before the history end the newest row
    // is the reference until a trade has been taken.
    {
        const double newest = IsValid == 0 ? NewestRowPrice() : 0.0;
        std::scoped_lock g(dataLock);
        if (referencePrice == 0.0) referencePrice = newest;
    }
    // The day's volume follows every trade of the symbol, refused ones too.
    const uint32_t size = TradeSize(message[2], f[3], f[5]);
    if (!AcceptTradePrice(ConvertedPrice(ParseNumber(f[2]), PriceDenominator))) return;
    CChartSingleQuote tick(CChartSingleQuote::kTick, f[4], f[2], f[3]);
    tick.SetVolume(size);
    tick.StampMarketDate(Symbol);
    tick.SetValue(0);
    if (IsValid == 0) {
        // Early trades wait, unconverted like the rows, for the history end.
        std::scoped_lock g(pendingLock);
        pendingTrades.push_back(tick);
        return;
    }
    if (PriceDenominator > 1) tick.ConvertFraction(PriceDenominator);
    {
        std::scoped_lock g(dataLock);
        ticks.push_back(tick);
        if (IsCandleStyle()) {
            const int n = std::max(1, ticksPerCandle);
            if (!candles.empty() && candles.back().GetValue() < n - 1) {
                MergeInto(candles.back(), tick);
            } else {
                PushCandle(candles, tick);
                candles.back().SetValue(0);
            }
            barCount = static_cast<int>(candles.size());
        } else {
            barCount = static_cast<int>(ticks.size());
        }
        std::scoped_lock p(PaneLock);
        for (auto& pane : Panes) {
            pane->Recalculate(kWmChartBarUpdate);
            pane->RecalculateChildren(kWmChartBarUpdate);
        }
    }
    if (barCount - 1 == FirstVisibleBar + PageBars) {
        ++FirstVisibleBar;
        scrollBar.SetPos(FirstVisibleBar);
    }
    dirty = 1;
}

void CChartTickView::FinishHistory() {
    std::vector<CChartSingleQuote> rows;
    std::vector<CChartSingleQuote> early;
    {
        std::scoped_lock g(pendingLock);
        if (!history_ || history_->finished) return;
        history_->finished = true;
        rows.swap(pendingRows);
        early.swap(pendingTrades);
        // Trades that came while the answer was on its way and that it already holds are the
        // answer's newest rows again: the first early trades, the same as its last rows.
        early.erase(early.begin(), early.begin() + static_cast<std::ptrdiff_t>(HistoryOverlap(rows, early)));
    }
    {
        std::scoped_lock g(dataLock);
        const int d = PriceDenominator;
        ticks.clear();
        ticks.reserve(rows.size() + early.size());
        // Rows come newest first; trades in the order they came.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) ticks.push_back(*it);
        historyTicks = rows.size();
        for (const auto& t : early) ticks.push_back(t);
        if (d > 1)
            for (auto& t : ticks) t.ConvertFraction(d);
        // Without an early trade taken, the newest row is the filter's reference.
        if (referencePrice == 0.0 && !rows.empty()) referencePrice = ticks[rows.size() - 1].GetClose();
        if (IsCandleStyle()) {
            RebuildCandles();
            barCount = static_cast<int>(candles.size());
        } else {
            barCount = static_cast<int>(ticks.size());
        }
        // Loaded also without rows: the trades that follow are drawn.
        IsValid = 1;
        std::scoped_lock p(PaneLock);
        for (auto& pane : Panes) {
            pane->Recalculate(CChartPane::kFullRecalc);
            pane->RecalculateChildren(CChartPane::kFullRecalc);
        }
    }
    SetTitleForStyle();
    ResetScroll();
    RedrawChart();
    WriteSymbolToDocument();
}

double CChartTickView::NewestRowPrice() const {
    const int d = PriceDenominator;
    if (d == 0) return 0.0;
    std::scoped_lock g(pendingLock);
    if (pendingRows.empty()) return 0.0;
    CChartSingleQuote row = pendingRows.front();
    if (d > 1) row.ConvertFraction(d);
    return row.GetClose();
}

bool CChartTickView::AskHistoryAgain(bool afterReconnect) {
    TickRequest req;
    if (subscribedKey_.empty() || !MakeTickRequest(subscribedKey_, subscribedKindUi_, req)) return false;
    const uint64_t epoch = ConnectEpoch(ConnectionOfTarget(req.target));
    {
        std::scoped_lock g(pendingLock);
        HistoryState* h = history_.get();
        if (h == nullptr || (afterReconnect && (h->ended || h->epoch == epoch))) return false;
        h->epoch = epoch;
        h->number = HistoryState::kNotSent;
        h->ended = false;
        h->finished = false;
        // The new answer holds the whole day again.
        pendingRows.clear();
        pendingTrades.clear();
    }
    {
        std::scoped_lock g(dataLock);
        referencePrice = 0.0;
        rejectCount = 0;
    }
    if (!afterReconnect) SetDenominator(req.denominator);
    SendHistoryRequest(req);
    if (!afterReconnect) SendFrameToServer(req.level1, req.target);
    return true;
}

void CChartTickView::SetTitleForStyle() {
    CChartTickViewDoc* doc = GetTickDoc();
    if (doc == nullptr) return;
    char buf[512];
    const std::string display = SymbolKeyToDisplayText(Symbol);
    if (IsCandleStyle())
        std::snprintf(buf, sizeof buf, "%s -- %s-%d ticks", captionBase.c_str(), display.c_str(), ticksPerCandle);
    else
        std::snprintf(buf, sizeof buf, "%s -- %s", captionBase.c_str(), display.c_str());
    doc->SetTitle(buf);
}

void CChartTickView::WriteSymbolToDocument() {
    CChartTickViewDoc* doc = GetTickDoc();
    if (doc == nullptr) return;
    if (doc->symbol == Symbol && doc->symbolKind == SymbolKind) return;
    doc->symbol = Symbol;
    doc->symbolKind = SymbolKind;
    WriteWindowDocument(*doc);
}

void CChartTickView::RebuildCandles() {
    {
        std::scoped_lock g(dataLock);
        candles.clear();
        const int n = std::max(1, ticksPerCandle);
        CChartSingleQuote current;
        bool have = false;
        for (size_t i = 0; i < ticks.size(); ++i) {
            if (i % static_cast<size_t>(n) == 0) {
                if (have) PushCandle(candles, current);
                current = ticks[i];
                current.SetValue(0);
                have = true;
            } else {
                MergeInto(current, ticks[i]);
            }
        }
        if (have) PushCandle(candles, current);
    }
    if (!IsCandleStyle()) return;
    barCount = static_cast<int>(candles.size());
    scrollMax = barCount;
    FirstVisibleBar = std::max(0, barCount - PageBars);
    scrollBar.SetPos(FirstVisibleBar);
}

// ---------------------------------------------------------------- timer

void CChartTickView::OnTimer(pf::UINT_PTR id) {
    if (id == kTimerId) AskHistoryAgain(true);
    if (id == kTimerId && level1Seen == 1 && PriceDenominator != 0 && dirty != 0) {
        dirty = 0;
        if (FitMode != 0) {
            ResetScroll();
        } else {
            scrollMax = barCount;
            SetChartStripRange(scrollBar, ScrollMin, scrollMax, PageBars, FirstVisibleBar);
        }
        CanScrollLeft = 1;
        RedrawChart();
    }
    CFormViewUpdateWnd::OnTimer(id);
}

// ---------------------------------------------------------------- symbol changes

void CChartTickView::ClearData() {
    {
        std::scoped_lock g(pendingLock);
        pendingRows.clear();
        pendingTrades.clear();
    }
    {
        std::scoped_lock g(dataLock);
        ticks.clear();
        candles.clear();
        historyTicks = 0;
        referencePrice = 0.0;
        rejectCount = 0;
    }
    dayVolume_ = 0;
    dayVolumeKnown_ = false;
    {
        pf::CsGuard g(ringLock);
        level1Ring.Reset();
        dataRing.Reset();
    }
    barCount = 0;
    IsValid = 0;
}

void CChartTickView::ChangeSymbol(const std::string& key, int kind, bool typed) {
    const std::string oldKey = Symbol;
    const int oldKind = SymbolKind;
    const bool same = !subscribedKey_.empty() && key == subscribedKey_ && kind == subscribedKindUi_;
    Symbol = key;
    SymbolKind = kind;
    // Typed or linked, an open symbol entry is done with.
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.ShowWindow(pf::SW_HIDE);
    SymbolEntryShown = 0;
    UpdateLinkSymbol(this, Symbol.c_str());
    if (typed) linkBroadcastPending = 1;
    level1Seen = 0;
    if (!same) CancelTicks(oldKey, oldKind);
    ClearData();
    if (typed)
        if (CChartTickViewDoc* doc = GetTickDoc()) doc->SetTitle(captionBase);
    if (same)
        AskHistoryAgain(false);
    else
        RequestTicks(Symbol, SymbolKind);
    dirty = 0;
    RedrawChart();
}

int32_t CChartTickView::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    if (symbolKey == nullptr || ::strnlen(symbolKey, 4) < 3) return 0;
    const std::string key(symbolKey, ::strnlen(symbolKey, 64));
    if (!IsSubscribableSymbol(key)) return 0;
    std::string newKey = Symbol;
    int newKind = SymbolKind;
    if (instrumentType >= 0 && instrumentType <= 2) {
        newKey = key;
        newKind = instrumentType == 1 ? 3 : instrumentType == 2 ? 15 : 1;
    }
    ChangeSymbol(newKey, newKind, true);
    return 1;
}

void CChartTickView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (symbolKey == nullptr || ::strnlen(symbolKey, 4) < 3) return;
    const std::string key(symbolKey, ::strnlen(symbolKey, 64));
    if (key == Symbol || !IsSubscribableSymbol(key)) return;
    ChangeSymbol(key, instrumentType == 2 ? 15 : instrumentType == 1 ? 3 : 1, false);
}

void CChartTickView::BroadcastPendingLink() {
    if (linkBroadcastPending == 0) return;
    linkBroadcastPending = 0;
    BroadcastLinkSymbol(this, Symbol.c_str(), EntryTypeOfKind(SymbolKind));
}

void CChartTickView::CancelSymbolEntry() {
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.ShowWindow(pf::SW_HIDE);
    SymbolEntryShown = 0;
}

void CChartTickView::OnDestroy() {
    if (GetSafeHwnd() != pf::HWND{}) KillTimer(kTimerId);
    if (!subscribedKey_.empty()) CancelTicks(subscribedKey_, subscribedKindUi_);
    LeaveLinkGroup(this);
    hwnd_.store(pf::HWND{});
    CFormViewUpdateWnd::OnDestroy();
}
