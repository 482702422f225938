/*
 * Keeps a running clock and the session hours of three regions, and answers whether a country's
 * market is outside its session. Load reads the hours from the ini file; SetClock then puts a
 * received time into one region, and TickClocks moves all three on, both under clockLock_. Each
 * region holds its time twice, as a count of seconds for arithmetic and as date fields for
 * readers, and the two must change together. The adapters at the end let the dispatcher set the
 * clocks and the charts read them.
 */
#include "shell/MarketHours.h"

#include <algorithm>

#include "chartdata/ChartSingleQuote.h"
#include "net/ServiceHooks.h"
#include "platform/base/Clock.h"
#include "platform/base/Ini.h"
#include "shell/ClientApp.h"

CMarketHours g_MarketHours;

namespace {

constexpr const char* kCodes[CMarketHours::kRegions] = {"US", "EU", "GB"};

// C++ division truncates towards zero; one is taken off when a remainder is left and the signs
// differ, so -1 / 12 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A stored value: its low 8 bits as a signed number, then its range, else the default.
int ReadTime(const std::string& ini, const char* section, const char* key, int def, int max) {
    // Only the low byte counts: 265 reads as 9, while 200 becomes -56 and gives way to the
    // default.
    const int raw = ReadSettingInt(ini, section, key, def);
    const int low = static_cast<int8_t>(static_cast<uint8_t>(static_cast<unsigned>(raw) & 0xFFu));
    return low >= 0 && low <= max ? low : def;
}

}  // namespace

// A month outside 1 to 12 carries into the year: month 13 of 2004 becomes January 2005, month 0
// December 2003. Days are counted on from the first, so 30 February 2004 lands on 1 March. No time
// zone is applied.
int64_t MarketClockFromFields(int year, int month, int day, int hour, int minute, int second) {
    const int64_t m0 = int64_t{month} - 1;
    const int64_t y = year + FloorDiv(m0, 12);
    const int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    const int64_t days = pf::DaysFromCivil(y, m, 1) + (int64_t{day} - 1);
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

int CMarketHours::IndexOfCode(std::string_view code) {
    for (int i = 0; i < kRegions; ++i)
        if (code == kCodes[i]) return i;
    return -1;
}

void CMarketHours::Load(const std::string& mainIniPath) {
    iniPath_ = mainIniPath;
    for (const char* code : kCodes) LoadRegion(code);
}

// An unknown code changes nothing. Each value falls back by itself, so a bad OpenHour still leaves
// a valid OpenMinute in force.
void CMarketHours::LoadRegion(std::string_view code) {
    const int i = IndexOfCode(code);
    if (i < 0) return;
    const char* section = kCodes[i];
    CMarketRegion& r = regions_[i];
    r.openHour = ReadTime(iniPath_, section, "OpenHour", 9, 23);
    r.openMinute = ReadTime(iniPath_, section, "OpenMinute", 30, 59);
    r.openSecond = ReadTime(iniPath_, section, "OpenSecond", 0, 59);
    r.closeHour = ReadTime(iniPath_, section, "CloseHour", 16, 23);
    r.closeMinute = ReadTime(iniPath_, section, "CloseMinute", 30, 59);
    r.closeSecond = ReadTime(iniPath_, section, "CloseSecond", 0, 59);
}

// Takes country codes, not the section codes: "EU" here gives the US region, as does anything
// unlisted.
CMarketRegion* CMarketHours::GetRegion(std::string_view country) {
    if (country == "FR" || country == "DE" || country == "NL") return &regions_[1];
    if (country == "GB") return &regions_[2];
    return &regions_[0];
}

CMarketRegion* CMarketHours::GetRegionByCode(std::string_view code) {
    const int i = IndexOfCode(code);
    return &regions_[i < 0 ? 0 : i];
}

// Both limits are built on the region's own current date, and both belong to the session: with the
// default hours 16:30:00 returns 0 and 16:30:01 returns 1. Weekends and holidays play no part.
int32_t CMarketHours::IsOutsideSession(std::string_view country) {
    const CMarketRegion& r = *GetRegion(country);
    const int y = r.year, mo = r.month, d = r.day;
    const int64_t open = MarketClockFromFields(y, mo, d, r.openHour, r.openMinute, r.openSecond);
    const int64_t close = MarketClockFromFields(y, mo, d, r.closeHour, r.closeMinute, r.closeSecond);
    const int64_t now = r.clock.load();
    return now < open || now > close ? 1 : 0;
}

bool CMarketHours::SetClock(std::string_view code, int hour, int minute, int second, int year, int month, int day) {
    const int i = IndexOfCode(code);
    if (i < 0) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || year < 1970 ||
        year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        // Counts times refused for their range; an unknown region code returns earlier and is not
        // counted.
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Without the lock a tick could rewrite the new fields from the old clock.
    std::lock_guard lock(clockLock_);
    CMarketRegion& r = regions_[i];
    r.hour = hour;
    r.minute = minute;
    r.second = second;
    r.year = year;
    r.month = month;
    r.day = day;
    r.clock = MarketClockFromFields(year, month, day, hour, minute, second);
    // Raised last, since MarketNow tests it before it reads the fields, and does so without the
    // lock.
    r.clockSet = true;
    return true;
}

// Rebuilds the fields from the clock; the caller holds clockLock_. Flooring keeps the rest within
// 0 to 86399 even for a negative clock: -1 gives the day before day 0 at 23:59:59.
void CMarketHours::Refresh(CMarketRegion& r, int64_t clock) {
    const int64_t days = FloorDiv(clock, 86400);
    const int64_t rest = clock - days * 86400;
    int y = 0, m = 0, d = 0;
    pf::CivilFromDays(days, y, m, d);
    r.year = y;
    r.month = m;
    r.day = d;
    r.hour = static_cast<int32_t>(rest / 3600);
    r.minute = static_cast<int32_t>(rest / 60 % 60);
    r.second = static_cast<int32_t>(rest % 60);
}

// Adds the seconds that really passed, so a late timer catches up. The tick base is handled
// outside the lock, so ticks must come from one thread.
void CMarketHours::TickClocks() {
    const uint64_t now = pf::GetTickCount64();
    int64_t seconds = 1;
    if (!ticked_) {
        ticked_ = true;
        tickBaseMs_ = now;
    } else {
        // The base may run ahead of the counter when ticks come faster than once a second;
        // each tick still adds its one second.
        if (now > tickBaseMs_) seconds = std::max<int64_t>(1, static_cast<int64_t>((now - tickBaseMs_) / 1000));
        // Moves by the seconds counted, not to the present: after 3500 ms it adds 3 and leaves 500
        // ms for the next tick.
        tickBaseMs_ += static_cast<uint64_t>(seconds) * 1000;
    }
    std::lock_guard lock(clockLock_);
    for (CMarketRegion& r : regions_) {
        // fetch_add returns the old value, hence the second addition. Regions never set advance
        // too, but clockSet stays false.
        const int64_t clock = r.clock.fetch_add(seconds) + seconds;
        Refresh(r, clock);
    }
}

// Takes no lock, so no other thread may be using the clocks meanwhile.
void CMarketHours::Reset() {
    for (CMarketRegion& r : regions_) {
        r.year = 2002;
        r.month = 1;
        r.day = 1;
        r.hour = r.minute = r.second = 0;
        r.openHour = 9;
        r.openMinute = 30;
        r.openSecond = 0;
        r.closeHour = 16;
        r.closeMinute = 30;
        r.closeSecond = 0;
        r.clock = 0;
        r.clockSet = false;
    }
    iniPath_.clear();
    dropped_ = 0;
    ticked_ = false;
    tickBaseMs_ = 0;
}

// ---- the dispatcher's way in --------------------------------------------------------------------

namespace {

class MarketHoursAdapter : public IMarketHoursService {
public:
    void SetClock(const char* region, int hour, int minute, int second, int month, int day, int year) override {
        if (region == nullptr) return;
        // The service passes month, day, year; SetClock wants the year first.
        g_MarketHours.SetClock(region, hour, minute, second, year, month, day);
    }
};

MarketHoursAdapter g_marketHoursAdapter;

// Bars are dated by the market clock of their symbol's region; until a server has set that
// clock the local time stands in (the region's fields still hold their start values then).
class ChartMarketClock : public IChartMarketClock {
public:
    pf::LocalDateTime MarketNow(std::string_view countryCode) const override {
        CMarketRegion* region = g_MarketHours.GetRegion(countryCode);
        if (region == nullptr || !region->clockSet.load()) return pf::GetLocalTime();
        pf::LocalDateTime t;
        t.year = region->year.load();
        t.month = region->month.load();
        t.day = region->day.load();
        t.hour = region->hour.load();
        t.minute = region->minute.load();
        t.second = region->second.load();
        return t;
    }
};

ChartMarketClock g_chartMarketClock;

}  // namespace

// Both objects are static, so the pointers handed over stay valid until the program ends.
void InstallMarketHoursService() {
    SetMarketHoursService(&g_marketHoursAdapter);
    SetChartMarketClock(&g_chartMarketClock);
}
