/*
 * Serves quotes, a clock text and chart exports to DDE clients. Advise loops create records and
 * aliases; OnServerMessage queues incoming frames on the matching record, a worker thread applies
 * them, and PostAdvises, driven by the tick, posts the items of changed records, whose text
 * OnAdviseData supplies. Separate locks guard quotes, charts and refresh items. Subscriptions,
 * account queries, chart loads and posts are made with none of these locks held, and Stop alone
 * takes two at once.
 */
#include "net/DdeQuoteServer.h"

#include <chrono>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

#include "net/DdeQuoteItems.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/base/File.h"
#include "platform/dde/DdeServer.h"
#include "platform/threads/Thread.h"

namespace {

constexpr const char* kTopicQuote = "quote";
constexpr const char* kTopicRefresh = "refreshRate";
constexpr const char* kTopicCharts = "charts";
constexpr const char* kTopicAcct = "acct";
// A record whose quotes are not applied in time keeps only the newest ones.
constexpr size_t kMaxPendingPerRecord = 4096;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Options and futures share the prefix "FO_", matching OnServerMessage, which knows only the
// channel a frame came on. "ABC" is kept under "S_ABC" as a stock and under "FO_ABC" as either of
// the others.
std::string RecordKey(std::string_view symbol, char kind) {
    return (kind == 'S' ? "S_" : "FO_") + std::string(symbol);
}

std::string LocalClock() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own struct, whereas localtime shares one static buffer
    // between threads.
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Action 'A' subscribes and 'D' unsubscribes. 'A' for the future "ABC" gives the bytes 0x01,
// "A,5,0,ABC", 0x03 and goes to the option target. The codes here are not those of
// CDdeChartItem::kindCode, where futures are 15.
void SendSubscription(char action, const std::string& symbol, char kind) {
    const char* code = kind == 'S' ? "1" : kind == 'O' ? "3" : "5";
    std::string frame;
    frame += '\x01';
    frame += action;
    frame += ',';
    frame += code;
    frame += ",0,";
    frame += symbol;
    frame += '\x03';
    SendFrameToServer(frame, kind == 'S' ? kTargetMain : kTargetOption);
}

}  // namespace

// Holds the shared state and answers the DDE callbacks. An alias points to its record by key;
// holds counts the loops on one alias, requestCount the aliases on one record. A record goes when
// its last alias does, so the two counts must move together with the maps.
struct CDdeQuoteServer::Impl : pf::DdeServiceHandler {
    // Set when a quote is queued for a record: the worker sleeps on it.
    pf::Event wake{pf::Event::ResetMode::Auto, false};
    // One symbol's latest values, shared by all its aliases and guarded by quoteLock. Frames wait
    // unparsed in pending until the worker applies them.
    struct QuoteRecord {
        std::string symbol;
        char kind = 'S';
        int32_t requestCount = 0;
        std::deque<std::string> pending;
        // Set by a new request, an applied frame or changed account figures; cleared by
        // PostAdvises once the record's items are collected.
        bool changed = false;
        // Stays 0 until the first type '6' frame has been applied; the "req" item reports it.
        int status = 0;
        int error = 0;
        double open = 0, high = 0, low = 0, previousClose = 0, last = 0, bid = 0, previousBid = 0, ask = 0,
               vwap = 0, extra1 = 0, extra2 = 0;
        int32_t bidSize = 0, askSize = 0, volume = 0, lastSize = 0, shares = 0, locked = 0;
        std::string lastTradeTime = "**:**:**";
        std::string requestText;
    };
    struct Alias {
        std::string key;        // the record's
        std::string name;       // as the client spelled it
        std::string requestItem;
        int holds = 0;          // advise loops on the request item
    };
    struct ChartRecord {
        CDdeChartItem item;
        std::string itemText;
        int adviseCount = 0;
        // ready means a result has come in, done that its push has been collected. While done is
        // set, WriteChartHistory ignores further results.
        bool ready = false, done = false;
        // 0 for written or nothing yet, -1 while the history is loading, -2 for an unknown symbol,
        // -4 when no file could be written.
        int result = 0;
    };

    // Not owned; set by the constructor to the server that holds this object.
    CDdeQuoteServer* owner = nullptr;
    // Set while stopping: the loops' stops then release records without unsubscribing (the
    // program is ending, and the send queues may be gone before a static server is).
    std::atomic<bool> stopping{false};
    std::filesystem::path exportFolder;
    std::function<std::string()> clock;

    std::mutex quoteLock;
    std::map<std::string, QuoteRecord> records;
    std::map<std::string, Alias> aliases;  // lower-case alias

    std::mutex chartLock;
    std::map<std::string, ChartRecord> charts;  // period name + symbol

    std::mutex refreshLock;
    std::map<std::string, int> refreshItems;  // lower-case item -> loops
    // Read and written by PostAdvises without a lock, so its rounds must not run on two threads at
    // once.
    std::chrono::steady_clock::time_point lastRound{};

    // ---- quote topic --------------------------------------------------------------------------
    // rawItem: the item as the client spelled it, which is what its pushes must name.
    bool StartRequest(const CDdeRequestItem& r, const std::string& rawItem) {
        // Decided under the lock but acted on after it, so that sending does not hold up quote
        // intake.
        bool subscribe = false;
        {
            std::lock_guard lock(quoteLock);
            const std::string key = RecordKey(r.symbol, r.kind);
            const std::string aliasKey = Lower(r.alias);
            auto a = aliases.find(aliasKey);
            // This test comes before any insertion, so a refused request leaves no record behind.
            if (a != aliases.end() && a->second.key != key) return false;  // alias taken by another symbol
            auto [rec, created] = records.try_emplace(key);
            if (created) {
                rec->second.symbol = r.symbol;
                rec->second.kind = r.kind;
                rec->second.requestText = r.requestText;
                subscribe = true;
            }
            if (a == aliases.end()) {
                // The name is cut from the raw text and keeps the client's spelling: "usdollarX"
                // is stored under the key "$x" but pushed as "usdollarX".
                a = aliases.emplace(aliasKey, Alias{key, std::string(DdeItemPart(rawItem, 0).value_or(r.alias)), rawItem, 0}).first;
                // Counted once per alias, not per loop. Two loops on alias "a" and one on "b" for
                // the same symbol give a requestCount of 2, with holds of 2 and 1.
                ++rec->second.requestCount;
            }
            ++a->second.holds;
            // Makes the next round push the current values to the new loop even if no quote has
            // arrived since.
            rec->second.changed = true;
        }
        if (subscribe) SendSubscription('A', r.symbol, r.kind);
        return true;
    }

    void StopRequest(const CDdeRequestItem& r) {
        std::optional<std::pair<std::string, char>> unsubscribe;
        {
            std::lock_guard lock(quoteLock);
            auto a = aliases.find(Lower(r.alias));
            // A stop whose symbol does not match the alias must not take away a hold that belongs
            // to another request.
            if (a == aliases.end() || a->second.key != RecordKey(r.symbol, r.kind)) return;
            if (--a->second.holds > 0) return;
            // Copied because erasing the alias destroys the string it came from.
            const std::string key = a->second.key;
            aliases.erase(a);
            auto rec = records.find(key);
            if (rec == records.end()) return;
            if (--rec->second.requestCount > 0) return;
            unsubscribe.emplace(rec->second.symbol, rec->second.kind);
            records.erase(rec);
        }
        if (stopping.load()) return;
        const std::string& sym = unsubscribe->first;
        // Charts, price alerts and level 1 subscribers may still need the symbol; dropping it here
        // would cut off their feed too.
        if (!HasLevel1Subscriber(sym) && !IsSymbolInPriceAlerts(sym) && !IsChartSymbol(sym))
            SendSubscription('D', sym, unsubscribe->second);
    }

    // Returns empty text when the alias or field is unknown, so a field loop set up before its
    // request has simply no value yet.
    std::string QuoteValue(std::string_view item) {
        const auto aliasPart = DdeItemPart(item, 0);
        const auto namePart = DdeItemPart(item, 1);
        if (!aliasPart || !namePart) return {};
        std::lock_guard lock(quoteLock);
        const auto a = aliases.find(Lower(*aliasPart));
        if (a == aliases.end()) return {};
        const auto rec = records.find(a->second.key);
        if (rec == records.end()) return {};
        const QuoteRecord& q = rec->second;
        char buf[32];
        if (Lower(*namePart) == "req") {
            // An error code wins over the status: -1 or -2 after a refusal, otherwise 1 once a
            // quote has come and 0 before.
            std::snprintf(buf, sizeof buf, "%d", q.error ? q.error : (q.status ? 1 : 0));
            return buf;
        }
        auto count = [&](int32_t v) {
            std::snprintf(buf, sizeof buf, "%d", v);
            return std::string(buf);
        };
        // The cases follow the order of kNames in DdeQuoteItems.cpp.
        switch (DdeQuoteItemIndex(*namePart)) {
            case 0: return FormatDdePrice(q.bid);
            case 1: return FormatDdePrice(q.ask);
            case 2: return count(q.bidSize);
            case 3: return count(q.askSize);
            case 4: return FormatDdePrice(q.high);
            case 5: return FormatDdePrice(q.low);
            case 6: return FormatDdePrice(q.last);
            case 7: return count(q.volume);
            case 8: return FormatDdePrice(q.open);
            case 9: return FormatDdePrice(q.previousClose);
            case 10: return FormatDdePrice(q.vwap);
            case 11: return count(q.shares);
            case 12: return count(q.locked);
            // "D" needs a fall in the bid: 10.02 then 10.01 gives "D". Equal values, as after a
            // full quote, give "U".
            case 13: return q.previousBid > q.bid ? "D" : "U";
            case 14: return q.lastTradeTime;
            default: return {};
        }
    }

    // ---- charts topic -------------------------------------------------------------------------
    bool StartChart(const std::string& itemText, const std::string& rawItem) {
        auto item = ParseDdeChartItem(itemText);
        if (!item) return false;
        // Kind and file name are not part of the key, so a later request for the same period and
        // symbol takes over the record with its own item. Daily "ABC" is kept under "DailyABC".
        const std::string key = item->periodName + item->symbol;
        {
            std::lock_guard lock(chartLock);
            auto [it, created] = charts.try_emplace(key);
            ChartRecord& c = it->second;
            if (created) {
                c.adviseCount = 1;
            } else {
                ++c.adviseCount;
                // Without this reset a repeated request would find done still set and get no push
                // for its new result.
                c.ready = c.done = false;
                c.result = 0;
            }
            c.item = *item;
            c.itemText = rawItem;
        }
        // Called after chartLock is released: a source that answered from within this call would
        // enter WriteChartHistory, which takes the same non-recursive lock.
        if (IDdeChartSource* src = owner->chartSource_.load())
            src->LoadForDde(item->symbol, item->kindCode, item->period);
        return true;
    }

    void StopChart(const std::string& itemText) {
        auto item = ParseDdeChartItem(itemText);
        if (!item) return;
        std::lock_guard lock(chartLock);
        auto it = charts.find(item->periodName + item->symbol);
        // The record outlives single stops and goes with its last loop; a result arriving later
        // finds no record and writes no file.
        if (it != charts.end() && --it->second.adviseCount <= 0) charts.erase(it);
    }

    std::string ChartValue(const std::string& itemText) {
        auto item = ParseDdeChartItem(itemText);
        if (!item) return {};
        std::lock_guard lock(chartLock);
        auto it = charts.find(item->periodName + item->symbol);
        return std::to_string(it == charts.end() ? 0 : it->second.result);
    }

    // ---- handler ------------------------------------------------------------------------------
    bool OnConnect(const pf::StringHandle& topic) override {
        return topic.Is(kTopicQuote) || topic.Is(kTopicRefresh) || topic.Is(kTopicCharts) || topic.Is(kTopicAcct);
    }

    bool OnAdviseStart(const pf::StringHandle& topic, const pf::StringHandle& item, pf::DdeFormat) override {
        // The decoded text is for parsing only. Pushes must name the item as the client spelled
        // it, so item.Str() is passed along beside it.
        const std::string text = DecodeDdeItemText(item.Str());
        if (topic.Is(kTopicQuote)) {
            const auto name = DdeItemPart(text, 1);
            if (!name) return false;
            if (Lower(*name) == "req") {
                const auto r = ParseDdeRequestItem(text);
                return r && StartRequest(*r, item.Str());
            }
            // A field loop is accepted on its name alone and takes no hold; only the alias's "req"
            // loop keeps the record alive.
            return DdeQuoteItemIndex(*name) >= 0;
        }
        if (topic.Is(kTopicRefresh)) {
            // The interval is one for the whole server, so the latest valid item sets the pace for
            // all clients. An item in another form still gets its loop and leaves the pace as it
            // was.
            if (const auto ms = ParseDdeRefreshItem(text)) owner->refreshMs_.store(*ms);
            std::lock_guard lock(refreshLock);
            // Keyed by the raw spelling, which the stop looks up and PostAdvises posts.
            ++refreshItems[item.Str()];
            return true;
        }
        if (topic.Is(kTopicCharts)) return StartChart(text, item.Str());
        return false;
    }

    void OnAdviseStop(const pf::StringHandle& topic, const pf::StringHandle& item) override {
        const std::string text = DecodeDdeItemText(item.Str());
        if (topic.Is(kTopicQuote)) {
            // Field items such as "a?bid" have no third part and do not parse as a request, so
            // ending their loops releases nothing.
            if (const auto r = ParseDdeRequestItem(text)) StopRequest(*r);
        } else if (topic.Is(kTopicCharts)) {
            StopChart(text);
        } else if (topic.Is(kTopicRefresh)) {
            std::lock_guard lock(refreshLock);
            auto it = refreshItems.find(item.Str());
            if (it != refreshItems.end() && --it->second <= 0) refreshItems.erase(it);
        }
    }

    std::optional<pf::DdeData> OnAdviseData(const pf::StringHandle& topic, const pf::StringHandle& item,
                                            pf::DdeFormat) override {
        const std::string text = DecodeDdeItemText(item.Str());
        std::string value;
        if (topic.Is(kTopicQuote)) {
            value = QuoteValue(text);
        } else if (topic.Is(kTopicRefresh)) {
            // The refresh item carries a time of day; a clock passed in the options replaces the
            // local one.
            value = clock ? clock() : LocalClock();
        } else if (topic.Is(kTopicCharts)) {
            value = ChartValue(text);
        } else {
            return std::nullopt;
        }
        return pf::DdeData::FromTable(pf::Table::OneText(std::move(value)));
    }

    // ---- quote intake -------------------------------------------------------------------------
    static void Apply(QuoteRecord& q, const std::string& frame) {
        // The byte after the leading one selects the message type. A frame that cannot be read, or
        // has another type, returns early and leaves changed alone; a break leads to the line that
        // sets it.
        switch (frame.size() > 1 ? frame[1] : 0) {
            case '6': {
                CLevel1Msg m;
                if (!ReadLevel1(frame, m)) return;
                const char marker = m.exchange.empty() ? 0 : m.exchange[0];
                // Such a marker means there are no values to take: the record keeps its prices and
                // reports -1 for '*' or -2 for '&'.
                if (marker == '*' || marker == '&') {
                    q.error = marker == '*' ? -1 : -2;
                    q.status = 1;
                    break;
                }
                // A partial update's empty or 0 values mean "unchanged".
                auto price = [&](const std::optional<double>& v, double& to) {
                    if (v && (m.complete || *v != 0)) to = *v;
                };
                auto count = [&](const std::optional<int64_t>& v, int32_t& to) {
                    if (v && (m.complete || *v != 0)) to = static_cast<int32_t>(*v);
                };
                price(m.open, q.open);
                price(m.high, q.high);
                price(m.low, q.low);
                price(m.previousClose, q.previousClose);
                price(m.last, q.last);
                // Both bids are set together, so a full quote does not count as a move and
                // UpDownTick reads "U" after it.
                if (m.bid && (m.complete || *m.bid != 0)) q.bid = q.previousBid = *m.bid;
                price(m.ask, q.ask);
                count(m.bidSize, q.bidSize);
                count(m.askSize, q.askSize);
                count(m.volume, q.volume);
                if (m.yearHigh) q.extra1 = *m.yearHigh;
                if (m.yearLow) q.extra2 = *m.yearLow;
                if (m.vwap) q.vwap = *m.vwap;
                q.status = 1;
                break;
            }
            case '3': {
                CBidAskMsg m;
                if (!ReadBidAsk(frame, m)) return;
                if (m.bid) {
                    // Moves only when the bid differs, so a repeated bid keeps the last direction:
                    // 10.02, 10.01, 10.01 still reads as "D".
                    if (*m.bid != q.bid) q.previousBid = q.bid;
                    q.bid = *m.bid;
                }
                if (m.bidSize) q.bidSize = static_cast<int32_t>(*m.bidSize);
                if (m.ask) q.ask = *m.ask;
                if (m.askSize) q.askSize = static_cast<int32_t>(*m.askSize);
                break;
            }
            case '2': {
                CTradeMsg m;
                if (!ReadTrade(frame, m)) return;
                if (m.price) q.last = *m.price;
                char t[16];
                // The remainders hold each field to two digits, so the text fits the buffer
                // whatever the frame contained.
                std::snprintf(t, sizeof t, "%02d:%02d:%02d", m.time.hour % 100, m.time.minute % 100,
                              m.time.second % 100);
                q.lastTradeTime = t;
                if (m.size) {
                    const auto size = static_cast<int32_t>(*m.size);
                    // With subKind '2' the size is that trade's own and is added to the volume;
                    // otherwise it is the new total. From a volume of 1000, a '2' with 300 gives
                    // 1300; a total of 1500 then gives lastSize 200 and volume 1500. The
                    // difference must be taken before the volume is overwritten.
                    if (m.subKind == '2') {
                        q.lastSize = size;
                        q.volume += size;
                    } else {
                        q.lastSize = size - q.volume;
                        q.volume = size;
                    }
                }
                break;
            }
            case '4': {
                CFieldUpdateMsg m;
                if (!ReadFieldUpdate(frame, m)) return;
                if (m.code == 'W' && m.value) q.vwap = *m.value;
                break;
            }
            default:
                return;
        }
        q.changed = true;
    }
};

// Being static, it is destroyed at program exit; its destructor calls Stop, which returns at once
// if the server was stopped before.
CDdeQuoteServer g_DdeServer;

CDdeQuoteServer::CDdeQuoteServer() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

CDdeQuoteServer::~CDdeQuoteServer() { Stop(); }

// Returns 0 when started, or when already running, in which case the new options are ignored; -2
// for an empty name, -1 when the DDE server does not start, -3 when the service cannot be
// registered. Both later failures take the DDE server down again, so Start can be retried.
int CDdeQuoteServer::Start(const std::string& serviceName, const CDdeQuoteServerOptions& options) {
    if (started_.load()) return 0;
    if (serviceName.empty()) return -2;
    // Folder, clock, interval and the stopping flag are set before the service is registered,
    // since client callbacks that read them can come from then on.
    impl_->exportFolder = options.exportFolder;
    impl_->clock = options.clock;
    refreshMs_.store(1000);
    // An earlier Stop left this true; a restarted server would otherwise release symbols without
    // unsubscribing them.
    impl_->stopping.store(false);
    server_ = std::make_unique<pf::DdeServer>();
    pf::DdeServerOptions so;
    so.socketPath = options.socketPath;
    so.adviseIntervalMs = 10;  // the rounds of PostAdvises set the pace
    std::string error;
    if (!server_->Start(so, &error)) {
        server_.reset();
        return -1;
    }
    if (!server_->RegisterService(serviceName, impl_)) {
        server_->Stop();
        server_.reset();
        return -3;
    }
    // The stop event is listed first, so WaitAny returning 0 means stop and any other index means
    // quotes are waiting.
    worker_ = std::make_unique<pf::Thread>(
        [this, wake = impl_->wake](const pf::StopToken& stop) mutable {
            pf::Event stopped = stop.StopEvent();
            while (pf::Event::WaitAny({&stopped, &wake}) != 0) ApplyPendingQuotes();
        },
        "dde quotes");
    worker_->Start();
    // Set last, because PostAdvises and Stop take it to mean that server and worker are in place.
    started_.store(true);
    return 0;
}

void CDdeQuoteServer::Stop() {
    // The exchange lets one caller through; a second Stop, such as the destructor's, does nothing.
    if (!started_.exchange(false)) return;
    if (worker_) {
        worker_->RequestStop();
        worker_->Join();
        worker_.reset();
    }
    // Must be set before the DDE server stops, as the loop stops it brings about read the flag in
    // StopRequest.
    impl_->stopping.store(true);
    if (server_) {
        server_->Stop();  // each loop hears its stop: records are released through it
        server_.reset();
    }
    // Taken only after the server has stopped, since the loop stops need these locks themselves.
    // Code that ever needs both must keep this order, quotes before charts.
    std::lock_guard q(impl_->quoteLock);
    std::lock_guard c(impl_->chartLock);
    impl_->records.clear();
    impl_->aliases.clear();
    impl_->charts.clear();
}

std::string CDdeQuoteServer::SocketPath() const { return server_ ? server_->SocketPath() : std::string(); }

void CDdeQuoteServer::OnServerMessage(const char* message, short* length, int which, char type) {
    // Channel 1 carries stocks and channel 2 options and futures. Three bytes is the least that
    // leaves room for a symbol after the type.
    if (!message || !length || *length < 3 || (which != 1 && which != 2)) return;
    if (type != '2' && type != '3' && type != '4' && type != '6') return;
    const std::string_view frame(message, static_cast<size_t>(*length));
    // The symbol runs from here to the first comma. In the bytes 0x01, "6ABC,..." it starts at 2
    // and on channel 1 gives the key "S_ABC"; types '2' and '4' have one more byte before it.
    const size_t start = (type == '2' || type == '4') ? 3 : 2;
    if (frame.size() <= start) return;
    const size_t comma = frame.find(',', start);
    if (comma == std::string_view::npos) return;
    const std::string key = (which == 1 ? "S_" : "FO_") + std::string(frame.substr(start, comma - start));
    std::lock_guard lock(impl_->quoteLock);
    const auto it = impl_->records.find(key);
    if (it == impl_->records.end()) return;
    auto& pending = it->second.pending;
    if (pending.size() >= kMaxPendingPerRecord) pending.pop_front();
    // Copies the frame, which until here is only a view of the caller's buffer. Parsing is left to
    // the worker, so the caller is not kept waiting for it.
    pending.emplace_back(frame);
    impl_->wake.Set();
}

bool CDdeQuoteServer::IsDdeSymbol(const char* symbol) {
    if (!symbol) return false;
    std::lock_guard lock(impl_->quoteLock);
    // Scans the records because the keys carry a kind prefix and the question here is about the
    // symbol under any kind. The comparison respects case.
    for (const auto& [key, rec] : impl_->records) {
        if (rec.symbol == symbol) return true;
    }
    return false;
}

void CDdeQuoteServer::ApplyPendingQuotes() {
    // Held for the whole drain, so readers see a record before or after its waiting frames, not in
    // between. Frames are applied in order of arrival, which the running volume and the bid
    // direction depend on.
    std::lock_guard lock(impl_->quoteLock);
    for (auto& [key, rec] : impl_->records) {
        while (!rec.pending.empty()) {
            Impl::Apply(rec, rec.pending.front());
            rec.pending.pop_front();
        }
    }
}

void CDdeQuoteServer::PostAdvises() {
    if (!started_.load() || !server_) return;
    const auto now = std::chrono::steady_clock::now();
    // Ticks that come sooner than the interval end here, so the caller may tick as often as it
    // likes.
    if (now - impl_->lastRound < std::chrono::milliseconds(refreshMs_.load())) return;
    impl_->lastRound = now;

    // Account figures come from the trade engine: ask without holding the quote lock.
    std::vector<std::pair<std::string, char>> watched;
    {
        std::lock_guard lock(impl_->quoteLock);
        for (const auto& [key, rec] : impl_->records) watched.emplace_back(rec.symbol, rec.kind);
    }
    std::map<std::string, std::pair<int32_t, int32_t>> figures;
    // Without a source the map stays empty and the records keep the figures they had.
    if (IDdeAccountFigures* f = accountFigures_.load()) {
        for (const auto& [sym, kind] : watched) {
            int32_t shares = 0, locked = 0;
            f->SharesOf(sym, kind, &shares, &locked);
            figures[RecordKey(sym, kind)] = {shares, locked};
        }
    }

    std::vector<std::string> quoteItems;
    {
        std::lock_guard lock(impl_->quoteLock);
        for (auto& [key, rec] : impl_->records) {
            // The lock was released in between, so records may have come or gone: a vanished one
            // is skipped, and a new one gets its figures in the next round.
            if (auto f = figures.find(key); f != figures.end()) {
                if (rec.shares != f->second.first || rec.locked != f->second.second) rec.changed = true;
                rec.shares = f->second.first;
                rec.locked = f->second.second;
            }
        }
        for (const auto& [lower, alias] : impl_->aliases) {
            auto rec = impl_->records.find(alias.key);
            if (rec == impl_->records.end() || !rec->second.changed) continue;
            // A changed record yields 16 items for each alias: the request item as first spelled,
            // then the 15 fields, such as "a?bid" for alias "a".
            quoteItems.push_back(alias.requestItem);
            for (int i = 0; i < kDdeQuoteItemCount; ++i)
                quoteItems.push_back(alias.name + "?" + DdeQuoteItemName(i));
        }
        // Cleared only after all aliases are walked, since several may share a record, and under
        // the same lock, so a frame applied later marks the record again.
        for (auto& [key, rec] : impl_->records) rec.changed = false;
    }
    std::vector<std::string> chartItems;
    {
        std::lock_guard lock(impl_->chartLock);
        for (auto& [key, c] : impl_->charts) {
            if (c.done) continue;
            chartItems.push_back(c.itemText);
            if (c.ready) c.done = true;  // exactly one push follows the result
        }
    }
    std::vector<std::string> refresh;
    {
        std::lock_guard lock(impl_->refreshLock);
        for (const auto& [item, n] : impl_->refreshItems) refresh.push_back(item);
    }
    const auto quote = pf::StringHandle::Create(kTopicQuote);
    // All locks are released by now. OnAdviseData takes them again for the values, so posting
    // under one could deadlock if the server asked for data during the call.
    for (const auto& i : quoteItems) server_->PostAdvise(quote, pf::StringHandle::Create(i));
    const auto charts = pf::StringHandle::Create(kTopicCharts);
    for (const auto& i : chartItems) server_->PostAdvise(charts, pf::StringHandle::Create(i));
    const auto rr = pf::StringHandle::Create(kTopicRefresh);
    for (const auto& i : refresh) server_->PostAdvise(rr, pf::StringHandle::Create(i));
}

void CDdeQuoteServer::ResubscribeSymbols(int which) {
    std::vector<std::pair<std::string, char>> subs;
    {
        std::lock_guard lock(impl_->quoteLock);
        for (const auto& [key, rec] : impl_->records) {
            if (rec.requestCount <= 0) continue;
            // 0 picks the stock records and any other value the options and futures, unlike
            // OnServerMessage, where stocks are channel 1.
            if ((which == 0) == (rec.kind == 'S')) subs.emplace_back(rec.symbol, rec.kind);
        }
    }
    for (const auto& [sym, kind] : subs) SendSubscription('A', sym, kind);
}

void CDdeQuoteServer::WriteChartHistory(const CDdeChartHistory& h) {
    const char* periodName = h.period == 5 ? "1 minute" : h.period == 30 ? "30 minutes" : h.period == 61 ? "Daily" : nullptr;
    std::lock_guard lock(impl_->chartLock);
    // The key must be built just as StartChart builds it; an unknown period finds no record.
    auto it = periodName ? impl_->charts.find(periodName + h.symbol) : impl_->charts.end();
    if (it == impl_->charts.end() || it->second.done) return;
    Impl::ChartRecord& c = it->second;
    // Set before the outcome is known, so failures are pushed to the client as well as success.
    c.ready = true;
    if (h.unknownSymbol) {
        c.result = -2;
        return;
    }
    if (h.loading) {
        c.result = -1;
        return;
    }
    // The name was checked when the item came in; check again where it becomes a path.
    if (!IsSafeDdeFileName(c.item.fileName)) {
        c.result = -4;
        return;
    }
    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, the write below fails and
    // reports -4.
    std::filesystem::create_directories(impl_->exportFolder, ec);
    const std::filesystem::path target = impl_->exportFolder / c.item.fileName;
    std::string text;
    text.reserve(h.bars.size() * 64);
    char line[256];
    for (const CDdeChartBar& b : h.bars) {
        // Daily bars carry the date alone, the others also hour and minute. Open, high, low, close
        // and volume follow in both.
        if (h.period == 61) {
            std::snprintf(line, sizeof line, "%d/%d/%d,%f,%f,%f,%f,%d\n", b.month, b.day, b.year, b.open, b.high, b.low,
                          b.close, b.volume);
        } else {
            std::snprintf(line, sizeof line, "%d/%d/%d %d:%d,%f,%f,%f,%f,%d\n", b.month, b.day, b.year, b.hour,
                          b.minute, b.open, b.high, b.low, b.close, b.volume);
        }
        text += line;
    }
    // Whole or not at all, and like every file of the working folder, the user's only.
    if (!pf::WriteFileAtomic(target.string(), text)) {
        c.result = -4;
        return;
    }
    c.result = 0;
}

bool StartDdeQuoteServer(const std::string& serviceName, const CDdeQuoteServerOptions& options) {
    // The service is made known only after a successful start, and StopDdeQuoteServer withdraws it
    // before stopping, so what is registered is a running server.
    if (g_DdeServer.Start(serviceName, options) != 0) return false;
    SetDdeQuoteService(&g_DdeServer);
    return true;
}

void StopDdeQuoteServer() {
    SetDdeQuoteService(nullptr);
    g_DdeServer.Stop();
}

void DdeQuoteServerTick() { g_DdeServer.PostAdvises(); }

void ResubscribeDdeQuoteServer(int which) { g_DdeServer.ResubscribeSymbols(which); }
