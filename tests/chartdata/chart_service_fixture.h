/*
 * Builds server frames and runs them through a real service whose outside effects land in lists.
 * Bar and end replies are assembled byte by byte, the other frames by filling a message struct for
 * a Compose function, and Feed passes the result to OnServerReply. The service answers through the
 * callbacks set in MakeService, which append to sent, notes and dde under one mutex; tests read
 * copies through Texts and NotesTo. The tick counter and the market clock stand still until a test
 * moves them.
 */
#pragma once
// A chart data service with its sends, notifications, quote-service hand-over and tick
// counter captured, in a temporary working directory, and the frames tests feed it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "net/MarketData.h"

namespace charttest {

// The market clock the bars are stamped with.
class FixedMarketClock : public IChartMarketClock {
public:
    // The market argument is ignored, so every market shares one time. The lock lets a test call
    // Set while a worker thread reads.
    pf::LocalDateTime MarketNow(std::string_view) const override {
        std::lock_guard<std::mutex> g(lock);
        return now;
    }
    void Set(int y, int mo, int d, int h, int mi) {
        std::lock_guard<std::mutex> g(lock);
        // The last three fields stay 0, 0 and 5 whatever date is passed.
        now = pf::LocalDateTime{y, mo, d, h, mi, 0, 0, 5};
    }
    mutable std::mutex lock;
    pf::LocalDateTime now{2026, 2, 13, 10, 31, 0, 0, 5};
};

struct SentFrame {
    std::string text;  // without SOH and ETX
    int target;
};
struct Notification {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Packed number bytes of a decimal text ("12.305" style; digits, one point, a leading '-').
inline std::string PackNumber(std::string s) {
    // Digits go out in pairs as 8 plus the pair's value, 8 to 107, which keeps them clear of the
    // \x01, \x03 and \x04 that frame a reply. "12.305" becomes 20, 223, 13: the pair 12, then
    // point and first decimal together as 220 + 3, then the pair 05.
    std::string out;
    size_t i = 0;
    if (!s.empty() && s[0] == '-') {
        out.push_back('\xC8');  // '-' alone
        i = 1;
    }
    std::string ip = s.substr(i, s.find('.') == std::string::npos ? std::string::npos : s.find('.') - i);
    std::string fp = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
    // An odd integer part is padded on the left and odd decimals on the right, so neither padding
    // changes the value.
    if (ip.size() % 2) ip.insert(ip.begin(), '0');
    for (size_t k = 0; k < ip.size(); k += 2)
        out.push_back(static_cast<char>(8 + (ip[k] - '0') * 10 + (ip[k + 1] - '0')));
    if (!fp.empty()) {
        out.push_back(static_cast<char>(220 + (fp[0] - '0')));
        std::string rest = fp.substr(1);
        if (rest.size() % 2) rest.push_back('0');
        for (size_t k = 0; k < rest.size(); k += 2)
            out.push_back(static_cast<char>(8 + (rest[k] - '0') * 10 + (rest[k + 1] - '0')));
    }
    return out;
}

inline std::string Fmt(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// A chart-server bar reply; hour < 0 gives a daily bar (empty time).
inline std::string BarReply(char type, const std::string& key, int y, int mo, int d, int h, int mi,
                            double open, double close, double high, double low, unsigned volume) {
    std::string f = "\x01";
    f.push_back(type);
    f += key;
    f.push_back('\x04');
    if (type == 'T' || type == 'I' || type == 'H') f.push_back(static_cast<char>(y / 100 + 45));
    else f.push_back('-');
    f.push_back(static_cast<char>((type == 'T' || type == 'I' || type == 'H' ? y % 100 : y - 2000) + 45));
    f.push_back(static_cast<char>(mo + 45));
    f.push_back(static_cast<char>(d + 45));
    f.push_back('\x04');
    if (h >= 0) {
        f.push_back(static_cast<char>(h + 45));
        f.push_back(static_cast<char>(mi + 45));
    }
    // The order is open, close, high, low, not the usual open, high, low, close. Prices are
    // rounded to two decimals; the volume has no point.
    for (const std::string& n : {Fmt(open), Fmt(close), Fmt(high), Fmt(low), std::to_string(volume)}) {
        f.push_back('\x04');
        f += PackNumber(n);
    }
    f.push_back('\x03');
    return f;
}

// An end marker: '@' end of history, '*' no data, '$' refused.
inline std::string EndReply(char type, const std::string& key, char marker) {
    std::string f = "\x01";
    f.push_back(type);
    f += key;
    f.push_back('\x04');
    f.push_back(marker);
    f.push_back('\x04');
    f.push_back('\x03');
    return f;
}

inline std::string Level1(const std::string& key, double open, double high, double low, double last,
                          int64_t volume, const std::string& status = "", const std::string& exchange = "Q") {
    CLevel1Msg m;
    m.complete = true;
    m.symbol = key;
    m.exchange = exchange;
    m.open = open;
    m.high = high;
    m.low = low;
    m.last = last;
    m.volume = volume;
    // The quote is derived from the last price: 30.5 gives a bid of 30.49 and an ask of 30.51.
    m.bid = last - 0.01;
    m.ask = last + 0.01;
    m.companyName = "Example Corp";
    m.status = status;
    return *ComposeLevel1(m);
}

// A Level I update after the snapshot: no end mark.
inline std::string Level1Update(const std::string& key, double last) {
    CLevel1Msg m;
    m.complete = false;
    m.symbol = key;
    m.exchange = "Q";
    m.last = last;
    return *ComposeLevel1(m);
}

// The marker takes the exchange's place: '*' for an unknown symbol, '$' for one not permitted.
inline std::string Level1Marker(const std::string& key, char marker) {
    CLevel1Msg m;
    m.complete = false;
    m.symbol = key;
    m.exchange = std::string(1, marker);
    return *ComposeLevel1(m);
}

// With subKind '1' the size is the day's volume so far, with '2' the trade's own. After 10,000, a
// '1' trade of 10,500 adds 500, while a '2' trade of 300 adds 300.
inline std::string Trade(const std::string& key, char subKind, double price, int64_t size, int h, int mi) {
    CTradeMsg m;
    m.subKind = subKind;
    m.symbol = key;
    m.marketCentre = "Q";
    m.price = price;
    m.size = size;
    m.time = CTradeTime{static_cast<uint8_t>(h), static_cast<uint8_t>(mi), 0};
    return *ComposeTrade(m);
}

inline std::string FieldUpdate(const std::string& key, char code, double value) {
    CFieldUpdateMsg m;
    m.code = code;
    m.symbol = key;
    m.value = value;
    return *ComposeFieldUpdate(m);
}

class ChartServiceFixture : public ::testing::Test {
public:
    void SetUp() override {
        SetChartMarketClock(&clock);
        char tmpl[] = "/tmp/kv_chart_XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/data");
        MakeService();
    }
    void TearDown() override {
        // The service goes first, because its callbacks use this fixture and it may still read the
        // market clock, which is unset next.
        service.reset();
        SetChartMarketClock(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Tests call this again, after service.reset(), to start with no caches or to apply a new
    // writeBars, which is copied into the options here. Captured lists and the tick counter carry
    // over.
    void MakeService() {
        CChartServiceOptions o;
        o.workingDir = dir;
        o.send = [this](std::string_view f, int target) {
            std::lock_guard<std::mutex> g(lock);
            std::string t(f);
            if (!t.empty() && t.front() == '\x01') t.erase(0, 1);
            if (!t.empty() && t.back() == '\x03') t.pop_back();
            sent.push_back({t, target});
            // The mutex is not recursive, so a hook that calls Texts, NotesTo or ClearCaptured
            // would lock it twice.
            if (onSend) onSend(t);
            return true;
        };
        o.notify = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            std::lock_guard<std::mutex> g(lock);
            notes.push_back({w, m, wp, lp});
        };
        o.ddeWriter = [this](const CDdeChartHistory& h) {
            std::lock_guard<std::mutex> g(lock);
            dde.push_back(h);
        };
        o.keyInUse = [](std::string_view) { return false; };
        o.tick = [this] { return tick.load(); };
        o.writeBars = writeBars;
        service = std::make_unique<CChartDataService>(o);
    }

    // The type is passed apart from the frame and must match the frame's own type byte. The length
    // travels as a short, so a frame may not exceed 32,767 bytes.
    void Feed(const std::string& frame, char type) {
        short len = static_cast<short>(frame.size());
        service->OnServerReply(frame.c_str(), &len, 1, type);
    }
    void FeedLevel1(const std::string& key, double last, int64_t volume = 10000, const std::string& status = "") {
        Feed(Level1(key, last - 0.5, last + 0.5, last - 1, last, volume, status), '6');
    }
    void Advance(uint32_t ms) { tick += ms; }

    // Target 0 returns frames to all targets in sending order. In the tests, 1 gets live stock
    // requests, 2 live option and futures requests, and 3 history requests.
    std::vector<std::string> Texts(int target = 0) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (target == 0 || s.target == target) out.push_back(s.text);
        return out;
    }
    std::vector<Notification> NotesTo(HWND w) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Notification> out;
        for (const auto& n : notes)
            if (n.window == w) out.push_back(n);
        return out;
    }
    void ClearCaptured() {
        std::lock_guard<std::mutex> g(lock);
        sent.clear();
        notes.clear();
        dde.clear();
    }
    int Subscribe(const std::string& key, int kind, HWND w, int period) {
        return service->Subscribe(key.c_str(), kind, w, &period);
    }
    int Unsubscribe(const std::string& key, int kind, HWND w, int period) {
        return service->Unsubscribe(key.c_str(), kind, w, &period);
    }
    // Zero means either no cache for the key or a class without bars.
    size_t Bars(const std::string& key, ChartClass cls) {
        auto c = service->FindCache(key);
        return c ? c->BarCount(cls) : 0;
    }

    static HWND Window(uint64_t v) { return HWND::FromValue(v); }

    FixedMarketClock clock;
    std::string dir;
    std::atomic<uint32_t> tick{1000000};
    // Guards sent, notes and dde, which the service may fill from its worker or a feeding thread;
    // tick is atomic instead.
    std::mutex lock;
    std::vector<SentFrame> sent;
    std::vector<Notification> notes;
    std::vector<CDdeChartHistory> dde;
    std::unique_ptr<CChartDataService> service;
    // Called with each frame sent (under `lock`).
    std::function<void(const std::string&)> onSend;
    // Set before MakeService to stand in for the disk.
    std::function<bool(const std::string&, std::span<const CChartSingleQuote>)> writeBars;
};

}  // namespace charttest
