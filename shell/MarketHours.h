#pragma once
// Market hours and market clocks of the three market regions: US (and Canada, and any prefix
// not listed), EU (Euronext and Xetra) and GB. The session's open and close times come from
// MainIni (one section per region code) and the market-hours dialog; the clocks are set from
// the servers' clock messages and advanced by the main frame's one-second timer, so every
// window can ask for a region's market date and time and whether its session is open.
//
// Threading: SetClock runs on the dispatcher thread, TickClocks and the dialog on the
// user-interface thread, readers anywhere. The fields are shared without a lock: each one is
// an atomic 32-bit value, so a reader may see a clock between two field updates but never a
// torn field.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class CMarketRegion {
public:
    CMarketRegion() = default;
    virtual ~CMarketRegion() = default;
    CMarketRegion(const CMarketRegion&) = delete;
    CMarketRegion& operator=(const CMarketRegion&) = delete;

    // The market clock broken down (month 1..12).
    std::atomic<int32_t> year{2002}, month{1}, day{1}, hour{0}, minute{0}, second{0};
    // The session.
    std::atomic<int32_t> openHour{9}, openMinute{30}, openSecond{0};
    std::atomic<int32_t> closeHour{16}, closeMinute{30}, closeSecond{0};
    // When the stock box refuses a short sale on a downtick; fixed.
    const int32_t shortRuleStartHour = 9, shortRuleStartMinute = 29, shortRuleStartSecond = 0;
    const int32_t shortRuleEndHour = 16, shortRuleEndMinute = 1, shortRuleEndSecond = 0;
    // The market clock in seconds since 1970-01-01 00:00:00 of the local calendar (no zone,
    // no daylight-saving jump: the same reading as the platform clock's local time).
    std::atomic<int64_t> clock{0};

    // Whether a server clock message has set this region since start.
    std::atomic<bool> clockSet{false};
};

class CMarketHours {
public:
    static constexpr int kRegions = 3;   // 0 "US", 1 "EU", 2 "GB"

    CMarketHours() = default;
    virtual ~CMarketHours() = default;
    CMarketHours(const CMarketHours&) = delete;
    CMarketHours& operator=(const CMarketHours&) = delete;

    // Remembers MainIni's path and reads the three regions' times ("US", "EU", "GB").
    void Load(const std::string& mainIniPath);
    // Reads the six times of one region's section; any other code does nothing. A value is
    // taken by its low 8 bits as a signed number; outside its range it falls back to the
    // default (9:30:00 open, 16:30:00 close).
    void LoadRegion(std::string_view code);
    const std::string& GetIniPath() const { return iniPath_; }

    // By symbol prefix: "US" and "CA" -> US, "FR", "DE", "NL" -> EU, "GB" -> GB, else US.
    CMarketRegion* GetRegion(std::string_view country);
    // By section code: "US", "EU", "GB"; any other code gives the US region.
    CMarketRegion* GetRegionByCode(std::string_view code);
    CMarketRegion& Region(int index) { return regions_[index < 0 || index >= kRegions ? 0 : index]; }

    // 1 when the region's clock is before the open or after the close on the clock's date
    // (the open and close instants count as inside), else 0.
    int32_t IsOutsideSession(std::string_view country);

    // A server's clock for region `code` ("US", "EU", "GB"; any other code changes nothing).
    // A clock with a field outside its range (month 1..12, day 1..31, hour 0..23, minute and
    // second 0..59, year 1970..9999) is dropped and counted: windows index tables by these
    // fields. Returns whether it was taken.
    bool SetClock(std::string_view code, int hour, int minute, int second, int year, int month, int day);
    uint64_t DroppedClocks() const { return dropped_.load(std::memory_order_relaxed); }

    // The one-second tick: advances every clock and refreshes its broken-down fields. Each
    // call adds at least one second; a tick that comes late (the loop was busy, a modal
    // dialog ran) adds the whole seconds that passed on the platform's tick counter, so the
    // market clocks do not fall behind the servers'. User-interface thread.
    void TickClocks();

    // Back to the state at program start (tests).
    void Reset();

private:
    static int IndexOfCode(std::string_view code);   // -1 for an unknown code
    static void Refresh(CMarketRegion& r, int64_t clock);

    CMarketRegion regions_[kRegions];
    std::string iniPath_;
    std::atomic<uint64_t> dropped_{0};
    // A server clock and the 1 s tick each rewrite a region's fields from its clock; one at a
    // time, so a tick computed from the old clock never lands after a new server clock.
    std::mutex clockLock_;
    bool ticked_ = false;        // TickClocks only
    uint64_t tickBaseMs_ = 0;    // the tick-counter time the clocks have been advanced to
};

extern CMarketHours g_MarketHours;

// Seconds since 1970-01-01 of a local date and time (month 1..12; out-of-range parts carry
// over as the platform's conversion does), and back.
int64_t MarketClockFromFields(int year, int month, int day, int hour, int minute, int second);

// Registers g_MarketHours as the market-hours service the dispatcher hands the servers'
// clock messages to. Call at start-up, before the dispatcher thread starts.
void InstallMarketHoursService();
