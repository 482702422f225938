// Market hours and clocks: the times read from the settings file, the region of a symbol,
// the session test at its edges, the servers' clocks, the one-second tick on the platform's
// clock, and the settings dialog.
#include "shell/MarketHours.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/ServiceHooks.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/MarketHoursDlg.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own settings file path and a freshly reset g_MarketHours. The object is
// global and outlives a test, so it is reset on both sides of the test body. Without that, hours
// or clocks set by one test would leak into the next.
class MarketHoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs from sharing a directory. A
        // directory left by an aborted run whose id has come round again is removed before use.
        dir_ = fs::temp_directory_path() / ("kv_mh_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = (dir_ / "KestrelvanePRO.ini").string();
        g_MarketHours.Reset();
    }
    void TearDown() override {
        g_MarketHours.Reset();
        fs::remove_all(dir_);
    }
    // Replaces the whole file, so keys from an earlier call do not survive. The temporary stream
    // closes at the end of the statement, which puts the text on disk before a following Load
    // reads it.
    void WriteIni(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    // Open time first, then close time. The index column of the range test relies on this order: 0
    // is the open hour, 3 the close hour and 5 the close second.
    static std::vector<int> Times(const CMarketRegion& r) {
        return {r.openHour, r.openMinute, r.openSecond, r.closeHour, r.closeMinute, r.closeSecond};
    }
    // Date first, then time, unlike the arguments of SetClock, which takes the time first.
    static std::vector<int> Clock(const CMarketRegion& r) {
        return {r.year, r.month, r.day, r.hour, r.minute, r.second};
    }

    fs::path dir_;
    std::string ini_;
};

TEST_F(MarketHoursTest, WithoutSettingsEveryRegionOpensAtNineThirtyAndClosesAtFourThirty) {
    g_MarketHours.Load(ini_);   // no file at all
    for (const char* code : {"US", "EU", "GB"})
        EXPECT_EQ(Times(*g_MarketHours.GetRegionByCode(code)), (std::vector<int>{9, 30, 0, 16, 30, 0})) << code;
    const CMarketRegion& us = g_MarketHours.Region(0);
    EXPECT_EQ(Clock(us), (std::vector<int>{2002, 1, 1, 0, 0, 0}));
    // Hour and minute are packed into one number for the comparison, so 9:29 reads as 929 and
    // 16:01 as 1601.
    EXPECT_EQ(us.shortRuleStartHour * 100 + us.shortRuleStartMinute, 929);
    EXPECT_EQ(us.shortRuleEndHour * 100 + us.shortRuleEndMinute, 1601);
}

// A stored number is cut to its signed low byte before the range check, and a value that fails the
// check gives way to the default. 264 is 256 + 8 and so becomes a valid hour 8, while 2147483647
// ends in the byte 0xFF, reads as -1 and leaves the close hour at 16.
TEST_F(MarketHoursTest, StoredValuesAreTakenByTheirLowByteAndRangeChecked) {
    struct Case {
        const char* key;
        const char* value;
        int index;   // into Times()
        int expected;
    } const cases[] = {
        {"OpenHour", "24", 0, 9},      {"OpenMinute", "-1", 1, 30}, {"CloseSecond", "60", 5, 0},
        {"CloseHour", "264", 3, 8},    // low 8 bits: 8, inside the range and kept
        {"OpenHour", "7", 0, 7},       {"CloseMinute", "59", 4, 59}, {"OpenSecond", "abc", 2, 0},
        {"OpenHour", "255", 0, 9},     // low byte -1
        {"CloseHour", "2147483647", 3, 16},
    };
    // Every pass writes a file with a single key and loads it over the previous state.
    // OpenHour=255 must therefore give 9 again, not the 7 accepted a few cases earlier. The US
    // check shows that an [EU] key stays within its own region.
    for (const Case& c : cases) {
        WriteIni(std::string("[EU]\n") + c.key + "=" + c.value + "\n");
        g_MarketHours.Load(ini_);
        EXPECT_EQ(Times(*g_MarketHours.GetRegionByCode("EU"))[static_cast<size_t>(c.index)], c.expected)
            << c.key << "=" << c.value;
        EXPECT_EQ(Times(*g_MarketHours.GetRegionByCode("US")), (std::vector<int>{9, 30, 0, 16, 30, 0}));
    }
}

TEST_F(MarketHoursTest, LoadRegionReadsOnlyItsOwnSection) {
    // LoadRegion takes no path, so this call is what tells the object which file to use. It runs
    // before the file exists, which leaves all regions on their defaults. The US open hour can
    // then still be 9 at the end although the file says 8.
    g_MarketHours.Load(ini_);
    WriteIni("[US]\nOpenHour=8\n[GB]\nOpenHour=7\nCloseHour=15\n");
    g_MarketHours.LoadRegion("GB");
    g_MarketHours.LoadRegion("JP");   // no such region: nothing
    EXPECT_EQ(g_MarketHours.GetRegionByCode("GB")->openHour, 7);
    EXPECT_EQ(g_MarketHours.GetRegionByCode("GB")->closeHour, 15);
    EXPECT_EQ(g_MarketHours.GetRegionByCode("US")->openHour, 9);
}

// Two lookups with different keys: GetRegion takes a country, GetRegionByCode a region code. "FR"
// is a country of the EU region but no code, and "EU" is a code but no country, so each falls back
// to US in the wrong lookup. Matching is case-sensitive, as "gb" shows. Pointers are compared, so
// the result must be the shared record itself and not a copy.
TEST_F(MarketHoursTest, RegionOfACountryAndOfACode) {
    CMarketRegion* us = &g_MarketHours.Region(0);
    CMarketRegion* eu = &g_MarketHours.Region(1);
    CMarketRegion* gb = &g_MarketHours.Region(2);
    struct Case {
        const char* country;
        CMarketRegion* region;
    } const cases[] = {{"US", us}, {"CA", us}, {"FR", eu}, {"DE", eu}, {"NL", eu}, {"GB", gb},
                       {"JP", us}, {"gb", us}, {"", us},   {"EU", us}};
    for (const Case& c : cases) EXPECT_EQ(g_MarketHours.GetRegion(c.country), c.region) << c.country;
    EXPECT_EQ(g_MarketHours.GetRegionByCode("EU"), eu);
    EXPECT_EQ(g_MarketHours.GetRegionByCode("GB"), gb);
    EXPECT_EQ(g_MarketHours.GetRegionByCode("FR"), us);
}

// Both ends of the session count as inside: with the default hours, 9:30:00 and 16:30:00 give 0,
// while 9:29:59 and 16:30:01 give 1. The argument is a country, so CA follows the clock set for
// US.
TEST_F(MarketHoursTest, TheOpenAndCloseInstantsAreInsideTheSession) {
    struct Case {
        int hour, minute, second;
        int outside;
    } const cases[] = {
        {9, 29, 59, 1}, {9, 30, 0, 0}, {12, 0, 0, 0}, {16, 30, 0, 0}, {16, 30, 1, 1}, {0, 0, 0, 1}, {23, 59, 59, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(g_MarketHours.SetClock("US", c.hour, c.minute, c.second, 2026, 3, 9));
        EXPECT_EQ(g_MarketHours.IsOutsideSession("US"), c.outside) << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(g_MarketHours.IsOutsideSession("CA"), c.outside);
    }
    // One second later by the tick.
    ASSERT_TRUE(g_MarketHours.SetClock("GB", 16, 29, 59, 2026, 3, 9));
    EXPECT_EQ(g_MarketHours.IsOutsideSession("GB"), 0);
    // The two ticks run back to back, yet each moves the clock by a full second: 16:29:59 becomes
    // 16:30:00, still inside, then 16:30:01, outside.
    g_MarketHours.TickClocks();
    EXPECT_EQ(g_MarketHours.IsOutsideSession("GB"), 0);
    g_MarketHours.TickClocks();
    EXPECT_EQ(g_MarketHours.IsOutsideSession("GB"), 1);
}

TEST_F(MarketHoursTest, ServerClocksForUnknownRegionsOrOutOfRangeAreDropped) {
    EXPECT_FALSE(g_MarketHours.SetClock("JP", 10, 0, 0, 2026, 3, 9));
    EXPECT_EQ(g_MarketHours.DroppedClocks(), 0u);   // not a clock of ours: ignored, not counted
    struct Case {
        // Each row breaks exactly one field, so a missing check on that field would show up as an
        // accepted clock and a drop count that is one short.
        int hour, minute, second, year, month, day;
    } const bad[] = {{24, 0, 0, 2026, 1, 1}, {0, 60, 0, 2026, 1, 1}, {0, 0, 60, 2026, 1, 1}, {-1, 0, 0, 2026, 1, 1},
                     {0, 0, 0, 2026, 13, 1}, {0, 0, 0, 2026, 0, 1},  {0, 0, 0, 2026, 1, 0},  {0, 0, 0, 2026, 1, 32},
                     {0, 0, 0, 1969, 1, 1},  {0, 0, 0, 10000, 1, 1}};
    for (const Case& c : bad) EXPECT_FALSE(g_MarketHours.SetClock("US", c.hour, c.minute, c.second, c.year, c.month, c.day));
    EXPECT_EQ(g_MarketHours.DroppedClocks(), std::size(bad));
    // A refused clock must leave no trace: the date fields keep their reset values, the running
    // count stays 0 and the region is still marked as unset.
    for (int i = 0; i < CMarketHours::kRegions; ++i) {
        EXPECT_EQ(Clock(g_MarketHours.Region(i)), (std::vector<int>{2002, 1, 1, 0, 0, 0}));
        EXPECT_EQ(g_MarketHours.Region(i).clock.load(), 0);
        EXPECT_FALSE(g_MarketHours.Region(i).clockSet.load());
    }
}

// A tick rebuilds the date fields from the running count of seconds. The 2002 date shown after a
// reset is not backed by that count, which is 0, so the first tick jumps to one second past the
// start of 1970.
TEST_F(MarketHoursTest, AnUnsetClockCountsUpFromZeroAndTicksCarryIntoTheNextYear) {
    g_MarketHours.TickClocks();
    EXPECT_EQ(Clock(g_MarketHours.Region(2)), (std::vector<int>{1970, 1, 1, 0, 0, 1}));

    ASSERT_TRUE(g_MarketHours.SetClock("EU", 23, 59, 59, 2025, 12, 31));
    EXPECT_TRUE(g_MarketHours.Region(1).clockSet.load());
    g_MarketHours.TickClocks();
    EXPECT_EQ(Clock(g_MarketHours.Region(1)), (std::vector<int>{2026, 1, 1, 0, 0, 0}));
    ASSERT_TRUE(g_MarketHours.SetClock("US", 23, 59, 59, 2024, 2, 28));
    g_MarketHours.TickClocks();
    EXPECT_EQ(Clock(g_MarketHours.Region(0)), (std::vector<int>{2024, 2, 29, 0, 0, 0}));   // leap day
}

// The main frame's one-second timer, as a message target.
class TickTarget : public pf::MessageTarget {
public:
    pf::LRESULT HandleMessage(pf::HWND, pf::UINT message, pf::WPARAM, pf::LPARAM) override {
        if (message == pf::WM_TIMER) {
            ++ticks;
            g_MarketHours.TickClocks();
        }
        return 0;
    }
    int ticks = 0;
};

// Time moves only through the manual clock, so the results do not depend on the speed of the
// machine. The inner block destroys the loop and the target while that clock is still installed,
// and the clock source is cleared before the local clock goes away.
TEST_F(MarketHoursTest, TheOneSecondTimerAdvancesTheClocksAndALateTickCatchesUp) {
    pf::ManualClock clock;
    pf::SetClockSource(&clock);
    {
        pf::MessageLoop loop;
        TickTarget target;
        const pf::HWND h = pf::RegisterTarget(&target);
        pf::SetTimer(h, 11, 1000);
        ASSERT_TRUE(g_MarketHours.SetClock("US", 9, 29, 58, 2026, 1, 5));

        clock.Advance(1000);
        loop.PumpPending();
        EXPECT_EQ(target.ticks, 1);
        EXPECT_EQ(Clock(g_MarketHours.Region(0)), (std::vector<int>{2026, 1, 5, 9, 29, 59}));
        clock.Advance(1000);
        loop.PumpPending();
        EXPECT_EQ(Clock(g_MarketHours.Region(0)), (std::vector<int>{2026, 1, 5, 9, 30, 0}));

        // The loop was busy for five seconds: one timer message, five seconds on the clock.
        clock.Advance(5000);
        loop.PumpPending();
        EXPECT_EQ(target.ticks, 3);
        EXPECT_EQ(Clock(g_MarketHours.Region(0)), (std::vector<int>{2026, 1, 5, 9, 30, 5}));
        // After the catch-up, an ordinary second must add just one. If the late tick had not moved
        // its reference time forward, the five seconds would be counted again here.
        clock.Advance(1000);
        loop.PumpPending();
        EXPECT_EQ(Clock(g_MarketHours.Region(0)), (std::vector<int>{2026, 1, 5, 9, 30, 6}));
        pf::UnregisterTarget(h);
    }
    pf::SetClockSource(nullptr);
}

// The service takes month, day, year, while the region clock takes year, month, day. The values 7,
// 8, 2026 must arrive as 8 July, so swapped arguments would be noticed. A null region code must be
// tolerated and leave the EU clock alone. The hooks are reset so that the installed service does
// not reach later tests.
TEST_F(MarketHoursTest, TheDispatchersClockMessagesReachTheRegions) {
    InstallMarketHoursService();
    MarketHoursService().SetClock("EU", 14, 5, 6, 7, 8, 2026);   // hour, minute, second, month, day, year
    MarketHoursService().SetClock(nullptr, 1, 2, 3, 4, 5, 2026);
    EXPECT_EQ(Clock(g_MarketHours.Region(1)), (std::vector<int>{2026, 7, 8, 14, 5, 6}));
    ResetServiceHooks();
}

// One thread sets clocks, alternating between GB and US, while the other ticks and reads the same
// records. The interleaving is not fixed, so the loop checks only what must hold at every moment:
// the session test gives 0 or 1, and the month lies in 1 to 12.
TEST_F(MarketHoursTest, ServerClocksAndTicksOnTwoThreadsShareTheRecordsSafely) {
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        for (int i = 0; i < 2000; ++i) g_MarketHours.SetClock(i % 2 ? "US" : "GB", 10, i % 60, 0, 2026, 3, 9);
        done = true;
    });
    while (!done) {
        g_MarketHours.TickClocks();
        const int32_t outside = g_MarketHours.IsOutsideSession("US");
        EXPECT_TRUE(outside == 0 || outside == 1);
        const CMarketRegion& gb = *g_MarketHours.GetRegion("GB");
        EXPECT_GE(gb.month.load(), 1);
        EXPECT_LE(gb.month.load(), 12);
    }
    // Joining comes before the last check so that all writes are finished. The final pass, i =
    // 1999, set US to 10:19 in 2026, and a few extra ticks cannot change the year.
    dispatcher.join();
    EXPECT_EQ(g_MarketHours.Region(0).year.load(), 2026);
}

// ---- the settings dialog ------------------------------------------------------------------------

class CountingBox : public CFormViewUpdateWnd {
public:
    CountingBox() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) {}
    void OnServerMessage(const char* message, short* length, int32_t source) override {
        received.emplace_back(message, static_cast<size_t>(*length));
        sources.push_back(source);
    }
    std::vector<std::string> received;
    std::vector<int32_t> sources;
};

class MarketHoursDlgTest : public MarketHoursTest {
protected:
    void SetUp() override {
        // The base version must be called explicitly, since this override replaces it. It creates
        // the directory and resets the regions before the dialog resources are registered.
        MarketHoursTest::SetUp();
        res::RegisterAll();
        RegisterFormViewUpdateWndTemplate();
    }
    pf::MessageLoop loop_;
};

TEST_F(MarketHoursDlgTest, OkWritesTheSelectedRegionAndTellsTheStockBoxes) {
    WriteIni("[US]\nOpenHour=8\n[GB]\nOpenHour=7\nCloseMinute=15\n");
    g_MarketHours.Load(ini_);
    CountingBox box;
    CWindowRegistry& stocks = GetWindowRegistry(WindowKind::Stocks);
    // The registry is shared and hands the dialog its list of windows, so it is emptied first to
    // leave this box as the sole receiver. It is emptied again after the dialog, because the box
    // is a local that must not stay registered.
    stocks.Reset();
    stocks.SetLimit(100);
    ASSERT_GE(stocks.Register(&box), 0);

    std::vector<std::string> shownUs, shownGb;
    // Plays the user. The US texts are read before the click on GB, because that click refills the
    // same edit fields: 8 and the default 30 give way to 7 and 15. Returning kModalRunLoop lets
    // the dialog's own end decide what DoModal returns.
    pf::ScopedModalResponder responder([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind != pf::ModalKind::Dialog) return pf::IDOK;
        pf::Dialog* d = req.dialog;
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_MARKET_HOURS_US), static_cast<pf::UINT>(pf::BST_CHECKED));
        shownUs = {d->GetDlgItemText(IDC_MARKET_OPEN_HOUR), d->GetDlgItemText(IDC_MARKET_CLOSE_MINUTE)};
        d->ClickDlgButton(IDC_MARKET_HOURS_GB);
        shownGb = {d->GetDlgItemText(IDC_MARKET_OPEN_HOUR), d->GetDlgItemText(IDC_MARKET_CLOSE_MINUTE)};
        d->SetDlgItemText(IDC_MARKET_OPEN_HOUR, "8");
        d->SetDlgItemText(IDC_MARKET_CLOSE_SECOND, "45");
        d->ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    });
    CMarketHoursDlg dlg;
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    stocks.Reset();

    EXPECT_EQ(shownUs, (std::vector<std::string>{"8", "30"}));
    EXPECT_EQ(shownGb, (std::vector<std::string>{"7", "15"}));
    EXPECT_EQ(pf::GetPrivateProfileInt("GB", "OpenHour", -1, ini_), 8);
    EXPECT_EQ(pf::GetPrivateProfileString("GB", "CloseSecond", "", ini_), "45");
    EXPECT_EQ(pf::GetPrivateProfileInt("US", "CloseSecond", -1, ini_), -1);   // the other regions untouched
    // No Load follows the dialog, so these values show that OK updates the regions in memory as
    // well as the file.
    EXPECT_EQ(g_MarketHours.GetRegionByCode("GB")->openHour, 8);
    EXPECT_EQ(g_MarketHours.GetRegionByCode("GB")->closeSecond, 45);
    ASSERT_EQ(box.received.size(), 1u);
    EXPECT_EQ(box.received[0], std::string("\x01\x04,\x03", 4));
    EXPECT_EQ(box.sources[0], 0);
}

TEST_F(MarketHoursDlgTest, OutOfRangeTimesKeepTheDialogAndCancelChangesNothing) {
    g_MarketHours.Load(ini_);
    int messages = 0;
    bool stillOpen = false;
    // Called again, nested, for each message box that a click on OK raises. The kind is therefore
    // tested before the dialog pointer is used.
    pf::ScopedModalResponder responder([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind == pf::ModalKind::MessageBox) {
            ++messages;
            return pf::IDOK;
        }
        pf::Dialog* d = req.dialog;
        d->SetDlgItemText(IDC_MARKET_OPEN_MINUTE, "60");
        d->ClickDlgButton(pf::IDOK);
        stillOpen = !d->IsEnded();
        d->SetDlgItemText(IDC_MARKET_OPEN_MINUTE, "-1");
        d->ClickDlgButton(pf::IDOK);
        d->ClickDlgButton(pf::IDCANCEL);
        return pf::kModalRunLoop;
    });
    CMarketHoursDlg dlg;
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
    // One message for minute 60 and one for -1, so both ends of the range are refused and the
    // second attempt is checked afresh.
    EXPECT_EQ(messages, 2);
    EXPECT_TRUE(stillOpen);
    // The file never existed in this test, so its absence proves that neither the refused attempts
    // nor Cancel wrote anything.
    EXPECT_FALSE(pf::FileExists(ini_));
    EXPECT_EQ(g_MarketHours.GetRegionByCode("US")->openMinute, 30);
}

}  // namespace
