// The prints history as the day so far: the prints along the chart server's minute path, a
// 32nds future's compact prints, the symbol with no prints yet, the live feed's bad prints and
// the server's two history modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/ChartServer.h"
#include "sim/MarketFeed.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

std::tm At(int mday, int hour, int minute) {  // February 2026: the 11th a Wednesday, the 14th a Saturday
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 1;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return t;
}

struct Feed {
    explicit Feed(uint64_t seed) : feed(seed) {}
    CMarketFeed feed;
    CSimChartServer chart{SimChartConfig{}, [this](const std::string& key) {
                              const auto d = feed.Day(key);
                              return SimDayQuote{d.previousClose, d.open, d.last};
                          }};
};

// The rows of a history read back, oldest first; false when a row does not read or the end
// marker is not last.
bool ReadDay(const std::vector<std::string>& frames, bool futures, std::vector<CPrintMsg>& rows) {
    rows.clear();
    if (frames.empty()) return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        CPrintMsg p;
        if (!(futures ? ReadFuturesPrintsHistory(frames[i], p) : ReadPrintsHistory(frames[i], p))) return false;
        if ((i + 1 == frames.size()) != (p.Marker() == '@')) return false;
        if (p.Marker() != '@') rows.push_back(p);
    }
    std::reverse(rows.begin(), rows.end());
    return true;
}

int Minute(const CPrintMsg& p) { return p.time.hour * 60 + p.time.minute; }

// Each minute bar of the path is there in its prints: opened and closed at its open and close,
// touching its high and low, its volume shared out, seconds in order; the newest row is the
// feed's last price.
TEST(DayPrints, FollowTheChartServersMinutePathOfTheNewestDay) {
    struct Case {
        const char* what;
        std::tm now;
        int date;  // the day the prints are of
        size_t minutes;
    } cases[] = {
        {"Wednesday 11:02, the morning so far", At(11, 11, 2), 20260211, 92},
        {"Wednesday 08:00, before the open: Tuesday", At(11, 8, 0), 20260210, 390},
        {"Saturday noon: Friday", At(14, 12, 0), 20260213, 390},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // IBM has the session's bars only; MSFT out-of-hours bars too, whose prints come as well.
        for (auto [key, kind] : {std::pair{"USIBM", '0'}, std::pair{"USIBM", '1'}, std::pair{"USMSFT", '0'}}) {
            SCOPED_TRACE(key + std::string(1, kind));
            Feed f(17);
            const auto path = f.chart.DayPath(key, c.now);
            ASSERT_FALSE(path.empty());
            const SimChartBar newest = f.chart.MinuteBars(key, c.now).back();
            EXPECT_EQ(path.back().day, newest.day);
            EXPECT_EQ(path.back().hour * 60 + path.back().minute, newest.hour * 60 + newest.minute);
            if (key == std::string("USIBM")) {
                ASSERT_EQ(path.size(), c.minutes);
                EXPECT_EQ(path.front().year * 10000 + path.front().month * 100 + path.front().day, c.date);
            }
            std::vector<CPrintMsg> rows;
            ASSERT_TRUE(ReadDay(f.feed.DayPrintsHistory(kind, key, SymbolStatus::Known, path), kind != '0', rows));
            EXPECT_GE(rows.size(), 4 * path.size());
            EXPECT_LE(rows.size(), 12 * path.size());
            size_t at = 0;
            for (const SimChartBar& b : path) {
                std::vector<CPrintMsg> minute;
                while (at < rows.size() && Minute(rows[at]) == b.hour * 60 + b.minute) minute.push_back(rows[at++]);
                ASSERT_GE(minute.size(), 4u) << b.hour << ":" << b.minute;
                EXPECT_DOUBLE_EQ(*minute.front().price, b.open);
                EXPECT_DOUBLE_EQ(*minute.back().price, b.close);
                double high = 0, low = 1e9;
                int64_t volume = 0;
                for (size_t i = 0; i < minute.size(); ++i) {
                    high = std::max(high, *minute[i].price);
                    low = std::min(low, *minute[i].price);
                    volume += *minute[i].size;
                    EXPECT_GT(*minute[i].size, 0);
                    if (i > 0) {
                        EXPECT_LT(minute[i - 1].time.second, minute[i].time.second);
                    }
                }
                EXPECT_DOUBLE_EQ(high, b.high);
                EXPECT_DOUBLE_EQ(low, b.low);
                EXPECT_EQ(volume, b.volume);
            }
            EXPECT_EQ(at, rows.size()) << "prints outside the path";
            if (c.minutes == 92) {
                EXPECT_DOUBLE_EQ(*rows.back().price, f.feed.Day(key).last);
            }
        }
    }
    // A whole day runs to thousands of rows.
    Feed f(17);
    EXPECT_GT(f.feed.DayPrintsHistory('0', "USMSFT", SymbolStatus::Known, f.chart.DayPath("USMSFT", At(11, 17, 0))).size(), 2000u);
}

std::string Field(const std::string& frame, int n) {  // comma field n (0 from the type byte on)
    std::string body = frame.substr(1, frame.size() - 2);
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = body.find(',', at) + 1;
    return body.substr(at, body.find(',', at) - at);
}

double From32nds(double compact) { return std::trunc(compact / 100) + std::fmod(compact, 100) / 32; }

// A 32nds future's prints, of the day and of the short history alike, are whole compact
// numbers on its grid, under the exchange "Cc"; its last print is the feed's last price.
TEST(DayPrints, ThirtySecondsFuturePrintsAreCompact) {
    Feed f(5);
    const std::string key = "USZBZ6";
    const auto day = f.feed.DayPrintsHistory('2', key, SymbolStatus::Known, f.chart.DayPath(key, At(11, 11, 2)));
    const double last = f.feed.Day(key).last;  // the short history walks on
    const auto recent = f.feed.PrintsHistory('2', key, SymbolStatus::Known, 5);
    for (const auto* frames : {&day, &recent}) {
        std::vector<CPrintMsg> rows;
        ASSERT_TRUE(ReadDay(*frames, true, rows));
        ASSERT_FALSE(rows.empty());
        for (size_t i = 0; i + 1 < frames->size(); ++i) {
            const std::string& frame = (*frames)[i];
            EXPECT_EQ(Field(frame, 1), "Cc") << frame;
            const std::string price = Field(frame, 3);
            ASSERT_EQ(price.find('.'), std::string::npos) << frame;
            const double v = From32nds(std::stod(price));
            EXPECT_GT(v, 100.0) << frame;
            EXPECT_DOUBLE_EQ(std::round(v * 32) / 32, v) << frame;
        }
    }
    std::vector<CPrintMsg> rows;
    ASSERT_TRUE(ReadDay(day, true, rows));
    EXPECT_DOUBLE_EQ(From32nds(*rows.back().price), last);
    // A decimal future stays decimal.
    const auto es = f.feed.DayPrintsHistory('2', "USESZ6", SymbolStatus::Known, f.chart.DayPath("USESZ6", At(11, 11, 2)));
    ASSERT_TRUE(ReadDay(es, true, rows));
    EXPECT_EQ(Field(es.front(), 1), "Cg");
    EXPECT_DOUBLE_EQ(*rows.back().price, f.feed.Day("USESZ6").last);
}

// A listing that has not traded yet: both modes answer the end marker alone, while the live
// feed trades it; unknown and refused symbols keep their markers.
TEST(DayPrints, NoPrintsSymbolAnswersTheEndAloneAndStillTradesLive) {
    Feed f(3);
    const std::string key = "USZZTOP";
    const auto marker = [](const std::vector<std::string>& frames) {
        CPrintMsg p;
        return frames.size() == 1 && ReadPrintsHistory(frames[0], p) ? p.Marker() : 0;
    };
    EXPECT_EQ(marker(f.feed.DayPrintsHistory('0', key, SymbolStatus::Known, f.chart.DayPath(key, At(11, 11, 2)))), '@');
    EXPECT_EQ(marker(f.feed.PrintsHistory('0', key, SymbolStatus::Known, 5)), '@');
    EXPECT_EQ(marker(f.feed.DayPrintsHistory('0', "USMSFT", SymbolStatus::Unknown, {})), '*');
    EXPECT_EQ(marker(f.feed.DayPrintsHistory('0', "USMSFT", SymbolStatus::Refused, {})), '$');
    bool traded = false;
    for (uint64_t step = 0; step < 8; ++step) traded = traded || f.feed.Update(FeedKind::Level1, key, step)[1] == '2';
    EXPECT_TRUE(traded);
}

// One live trade in N is 3% off the market, alternately above and below; the walk, and so the
// next trade, stays where it was, but the day's high and low take it as they take any print
// (the wire carries no condition for it). Without the setting every trade is at the market.
TEST(DayPrints, BadPrintsAreAFewPercentOffAndDoNotMoveTheMarket) {
    for (int every : {0, 10}) {
        SCOPED_TRACE(every);
        CMarketFeed feed(9);
        feed.SetBadPrintEvery(every);
        feed.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Known);
        std::vector<double> offBy;
        int trades = 0;
        for (uint64_t step = 0; step < 4 * 40; ++step) {
            const std::string frame = feed.Update(FeedKind::Level1, "USMSFT", step);
            if (frame[1] != '2') continue;
            CTradeMsg t;
            ASSERT_TRUE(ReadTrade(frame, t)) << frame;
            ++trades;
            const CMarketFeed::DayQuote day = feed.Day("USMSFT");
            const double market = day.last;
            if (std::abs(*t.price - market) > 0.01) offBy.push_back(*t.price / market);
            // Every print, a bad one too, lies within the day's range the records report.
            EXPECT_LE(*t.price, day.high + 1e-9);
            EXPECT_GE(*t.price, day.low - 1e-9);
        }
        EXPECT_EQ(trades, 40);
        if (every == 0) {
            EXPECT_TRUE(offBy.empty());
            continue;
        }
        ASSERT_EQ(offBy.size(), 4u);
        for (size_t i = 0; i < offBy.size(); ++i) EXPECT_NEAR(offBy[i], i % 2 ? 0.97 : 1.03, 0.001) << i;
    }
    // A 32nds future's bad print is still compact and on its grid.
    CMarketFeed futures(9);
    futures.SetBadPrintEvery(1);
    const std::string frame = futures.Update(FeedKind::FuturesLevel1, "USZBZ6", 0);
    ASSERT_EQ(frame[1], '2');
    const double v = From32nds(std::stod(Field(frame, 2)));
    EXPECT_NEAR(v / futures.Day("USZBZ6").last, 1.03, 0.001);
    EXPECT_DOUBLE_EQ(std::round(v * 32) / 32, v);
}

// The server answers the day when asked to (and says how many rows it sent), the short history
// by default.
TEST(DayPrints, ServerAnswersTheDayOrTheShortHistory) {
    for (int rows : {0, 5}) {
        SCOPED_TRACE(rows);
        SimConfig c;
        c.gatewayPort = 0;
        c.ratePerSecond = 0;
        c.printsHistoryRows = rows;
        const std::tm t = At(11, 11, 2);
        std::tm copy = t;
        c.fixedClock = std::mktime(&copy);
        CSimServer server(c);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        SimTestClient option(ServerConnection::Option);
        ASSERT_TRUE(option.Connect(server.Port(ServerConnection::Option)));
        ASSERT_TRUE(option.Send(*ComposeSessionTicket({0x04000000u, "SIM1"})));
        ASSERT_TRUE(option.Send(*ComposePrintsHistoryRequest('2', "USZBZ6")));
        size_t got = 0;
        CPrintMsg p;
        ASSERT_TRUE(option.NextMatching([&](const std::string& f) {
            if (f.size() < 2 || f[1] != 'W' || !ReadFuturesPrintsHistory(f, p)) return false;
            if (p.Marker() == '@') return true;
            ++got;
            return false;
        }, 5s));
        EXPECT_EQ(got, server.PrintsHistoryRows("USZBZ6"));
        EXPECT_TRUE(rows > 0 ? got == 5u : got > 4u * 92) << got;
    }
}

// A bar thinner than four shares gets one print per share at most, its sizes adding up to its
// volume, opened and closed at its open and close; a bar without volume gets no print.
TEST(DayPrints, ThinBarsHaveNoMorePrintsThanShares) {
    Feed f(17);
    std::vector<SimChartBar> path;
    for (int64_t volume : {0, 1, 2, 3, 5}) {
        SimChartBar b;
        b.year = 2026, b.month = 2, b.day = 11, b.hour = 9, b.minute = 30 + static_cast<int>(volume);
        b.open = 10.00, b.close = 10.02, b.high = 10.05, b.low = 9.99;
        b.volume = volume;
        path.push_back(b);
    }
    std::vector<CPrintMsg> rows;
    ASSERT_TRUE(ReadDay(f.feed.DayPrintsHistory('0', "USMSFT", SymbolStatus::Known, path), false, rows));
    for (const SimChartBar& b : path) {
        SCOPED_TRACE(b.volume);
        std::vector<CPrintMsg> minute;
        for (const CPrintMsg& p : rows)
            if (Minute(p) == b.hour * 60 + b.minute) minute.push_back(p);
        const auto count = static_cast<int64_t>(minute.size());
        if (b.volume < 4) {
            ASSERT_EQ(count, b.volume);
        } else {
            ASSERT_TRUE(count >= 4 && count <= b.volume) << count;
        }
        if (minute.empty()) continue;
        int64_t shares = 0;
        for (const CPrintMsg& p : minute) shares += *p.size;
        EXPECT_EQ(shares, b.volume);
        EXPECT_DOUBLE_EQ(*minute.back().price, b.close);
        if (minute.size() >= 2) {
            EXPECT_DOUBLE_EQ(*minute.front().price, b.open);
        }
        if (minute.size() == 3) {
            EXPECT_DOUBLE_EQ(*minute[1].price, b.high);  // the farther extreme
        }
    }
}

}  // namespace
