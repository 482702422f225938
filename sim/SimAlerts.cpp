/*
 * Checks the alert requests a client sends, keeps the alert rows of each account, and makes up
 * market events for the general ones. ReadAlertRequest turns a frame into a request,
 * CSimAlertStore::OnRequest stores, replaces or removes the row, and LoginFrames gives the rows
 * back as frames. GeneralAlerts reads the 'g' rows into typed alerts, which
 * CSimGeneralAlertScanner tests against quotes of a fixed set of symbols. All parts share one row
 * layout, with the account in field 0 and the name in field 1. The scanner remembers per account
 * and alert name what it has told, and its random draws come from one generator, so the order of
 * calls affects what is picked.
 */
#include "sim/SimAlerts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "net/ServerFrame.h"
#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimProtocol.h"
#include "sim/TopLists.h"

namespace {

// The widths of the client's alert records: a longer text is not one it composes.
constexpr size_t kGeneralNameBytes = 51;
constexpr size_t kSpecificNameBytes = 50;
constexpr size_t kSymbolBytes = 49;
constexpr size_t kRouteBytes = 9;
constexpr size_t kOrderTypeBytes = 9;
constexpr size_t kQualifierBytes = 15;
constexpr size_t kBoundBytes = 19;
// The client reads at most this much of any field of an alert row.
constexpr size_t kFieldBytes = 63;

bool IsFlag(std::string_view s) { return s == "T" || s == "F"; }

// The size test comes first: it refuses an empty field and a longer one such as P%, and guards
// s[0].
bool IsOneOf(std::string_view s, std::string_view letters) {
    return s.size() == 1 && letters.find(s[0]) != std::string_view::npos;
}

// One printable byte that is not a separator; a blank stands for "none chosen".
bool IsLetter(std::string_view s) { return s.size() == 1 && s[0] >= ' ' && s[0] < 0x7F && s[0] != ','; }

// The whole field must be a number. `v` can be changed even on false: 12x leaves 12 in it, so use
// `v` only after true.
bool ReadInt(std::string_view s, int64_t& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size();
}

// The fixed format takes no exponent: 1e5 is read as 1 and then refused, because the end is not
// reached. Negative numbers pass, and callers that mind must test the sign themselves.
bool ReadDecimal(std::string_view s, double& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    return !s.empty() && s.size() <= 20 && ec == std::errc{} && p == s.data() + s.size() && std::isfinite(v);
}

// A bound as the filter dialog lets it be typed: a number of 0 or more, blanks around it
// allowed; an empty bound is 0.
bool ReadBound(std::string_view s, double& v) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Also reached by a field of blanks only, which therefore counts as 0 as well.
    if (s.empty()) {
        v = 0;
        return true;
    }
    return ReadDecimal(s, v) && v >= 0;
}

// The limit is in bytes and inclusive. `required` rules only on the empty text; whatever is there
// must pass the other tests in both cases.
bool IsText(std::string_view s, size_t maxBytes, bool required) {
    return (!required || !s.empty()) && s.size() <= maxBytes && IsSafeFieldText(s);
}

// Why the 19 fields of a general set are not what the client composes; nullptr when they are.
const char* GeneralFault(const std::vector<std::string_view>& f) {
    // Indexes up to f[18], so the caller must have made sure of 19 fields. The account in f[0] is
    // left to the caller too.
    if (!IsText(f[1], kGeneralNameBytes, true)) return "general alert: name";
    for (size_t i : {2, 3, 4, 5, 15, 16, 17, 18})
        if (!IsFlag(f[i])) return "general alert: a flag that is not T or F";
    // Read as 64 bits and then held to the 32-bit range, so a larger number is refused and not
    // wrapped. Zero and negative volumes pass; Candidates takes them as switched off.
    int64_t volume = 0;
    // Only receives the parsed values; what counts here is whether the fields can be read.
    double amount = 0;
    if (!ReadInt(f[6], volume) || volume < INT32_MIN || volume > INT32_MAX) return "general alert: volume";
    if (!ReadDecimal(f[7], amount) || !ReadDecimal(f[9], amount)) return "general alert: amount";
    if (!IsOneOf(f[8], "P%") || !IsOneOf(f[10], "P%")) return "general alert: unit";
    if (f[11] != "T") return "general alert: field 11";
    if (!IsOneOf(f[12], "012")) return "general alert: filter";
    double bound = 0;
    // The length is that of the field as sent, with the blanks that ReadBound strips.
    if (f[13].size() > kBoundBytes || f[14].size() > kBoundBytes || !ReadBound(f[13], bound) || !ReadBound(f[14], bound))
        return "general alert: bound";
    return nullptr;
}

// The counterpart of GeneralFault with the same terms: 19 fields, the account checked by the
// caller, nullptr when all is well. Specific alerts are stored and sent back but never scanned, so
// nothing here reads their values any further.
const char* SpecificFault(const std::vector<std::string_view>& f) {
    if (!IsText(f[1], kSpecificNameBytes, true)) return "specific alert: name";
    if (!IsText(f[2], kSymbolBytes, true)) return "specific alert: symbol";
    for (size_t i : {3, 4, 5, 16, 17})
        if (!IsFlag(f[i])) return "specific alert: a flag that is not T or F";
    int64_t kind = 0, condition = 0, quantity = 0;
    if (!ReadInt(f[6], kind) || kind < 0 || kind > 4) return "specific alert: price kind";
    if (!ReadInt(f[7], condition) || condition < 0 || condition > 4) return "specific alert: condition";
    double number = 0;
    if (!ReadDecimal(f[8], number) || !ReadDecimal(f[9], number)) return "specific alert: price or value";
    if (!IsOneOf(f[10], "P%")) return "specific alert: unit";
    if (!ReadInt(f[11], quantity) || quantity < INT32_MIN || quantity > INT32_MAX) return "specific alert: quantity";
    // These three may be empty, unlike the name and the symbol.
    if (!IsText(f[12], kRouteBytes, false) || !IsText(f[13], kOrderTypeBytes, false) ||
        !IsText(f[18], kQualifierBytes, false))
        return "specific alert: order text";
    if (!IsLetter(f[14]) || !IsLetter(f[15])) return "specific alert: TIF or side";
    return nullptr;
}

std::string Price(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Puts a comma after the last field too: a and b give "a,b,". The result serves only to tell
// whether an alert's row has changed.
std::string Joined(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields) out.append(f).push_back(',');
    return out;
}

bool Lists(const SimGeneralAlert& a, SimListing l) {
    switch (l) {
    case SimListing::Nyse: return a.nyse;
    case SimListing::Nnm: return a.nnm;
    case SimListing::SmallCap: return a.smallCap;
    case SimListing::Otcbb: return a.otcbb;
    }
    return false;
}

// Between: at or below the first bound and at or above the second; above: at or above the first;
// below: at or below the second. A bound of 0 leaves its side open.
bool Admits(const SimGeneralAlert& a, double price) {
    // The tiny slack keeps a price that equals the bound from failing through rounding in the
    // double.
    const bool underUpper = a.upper <= 0 || price <= a.upper + 1e-9;
    const bool overLower = a.lower <= 0 || price >= a.lower - 1e-9;
    // `upper` is the first bound and `lower` the second, whatever the filter. With filter '1' the
    // first bound is therefore a floor: 5 admits prices of 5 and more. Filter '0' with 150 and 10
    // admits 10 to 150.
    switch (a.filter) {
    case '1': return a.upper <= 0 || price >= a.upper - 1e-9;
    case '2': return a.lower <= 0 || price <= a.lower + 1e-9;
    default: return underUpper && overLower;
    }
}

// The move from the previous close meets an up (sign 1) or down (-1) amount.
bool Moved(const SimSymbolQuote& q, double amount, bool percent, int sign) {
    // An amount of 0 or less means this direction is off. Without a previous close there is
    // nothing to measure from, and the percentage would divide by zero.
    if (!(amount > 0) || !(q.previousClose > 0)) return false;
    // The sign makes a move in the wanted direction positive: with -1, a fall from 10 to 9.50
    // gives 0.50.
    const double change = sign * (q.last - q.previousClose);
    if (!(change > 0)) return false;
    // From 10.00 to 10.05 is 0.05 as an amount and 0.5 as a percentage.
    return percent ? change / q.previousClose * 100.0 >= amount - 1e-9 : change >= amount - 1e-9;
}

std::string Told(char kind, const std::string& symbol) { return std::string(1, kind) + symbol; }

}  // namespace

// ---- requests ----------------------------------------------------------------------------------

std::optional<SimAlertRequest> ReadAlertRequest(std::string_view frame, std::string& why) {
    // The length is tested first, since the later tests read the first three bytes and the last
    // one.
    if (frame.size() < 6 || frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != 'W' ||
        frame[2] != ',') {
        why = "alert request: not a W frame";
        return std::nullopt;
    }
    // Leaves out SOH, the W and its comma in front and ETX behind, four bytes in all: a frame of
    // 10 bytes has a body of 6.
    const std::string_view body = frame.substr(3, frame.size() - 4);
    for (char c : body)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') {
            why = "alert request: a control byte inside";
            return std::nullopt;
        }
    std::vector<std::string_view> f = SplitFrameFields(body);
    SimAlertRequest r;
    if (f.empty() || f[0].size() != 1) {
        why = "alert request: form";
        return std::nullopt;
    }
    const char form = f[0][0];
    // With the form letter gone, f[0] is the account and f[1] the name in a set request, the
    // numbering that GeneralFault and SpecificFault expect. In a removal f[0] is the kind, f[1]
    // the account and f[2] the name.
    f.erase(f.begin());
    for (std::string_view v : f)
        if (v.size() > kFieldBytes) {
            why = "alert request: a field longer than 63 bytes";
            return std::nullopt;
        }
    if (form == 'd') {
        if (f.size() != 3 || !IsOneOf(f[0], "gs") || !IsText(f[1], kFieldBytes, true) ||
            !IsText(f[2], f[0] == "g" ? kGeneralNameBytes : kSpecificNameBytes, true)) {
            why = "alert removal";
            return std::nullopt;
        }
        // A removal carries no row, so `fields` stays empty.
        r.remove = true;
        r.kind = f[0][0];
        r.account = std::string(f[1]);
        r.name = std::string(f[2]);
        return r;
    }
    if (form != 'g' && form != 's') {
        why = "alert request: form";
        return std::nullopt;
    }
    // Must come before the fault checks, which index the fields without looking at their number.
    if (f.size() != kAlertRowFields) {
        why = "alert request: not 19 fields";
        return std::nullopt;
    }
    if (!IsText(f[0], kFieldBytes, true)) {
        why = "alert request: account";
        return std::nullopt;
    }
    if (const char* fault = form == 'g' ? GeneralFault(f) : SpecificFault(f)) {
        why = fault;
        return std::nullopt;
    }
    r.kind = form;
    r.account = std::string(f[0]);
    r.name = std::string(f[1]);
    // Copies the fields into strings, because the views point into the caller's frame.
    r.fields.assign(f.begin(), f.end());
    return r;
}

// Applies the same checks as a request, as rows put in by Seed have not been through
// ReadAlertRequest. Gives nullopt for a row that fails them.
std::optional<SimGeneralAlert> ReadGeneralAlert(const std::vector<std::string>& fields) {
    if (fields.size() != kAlertRowFields) return std::nullopt;
    const std::vector<std::string_view> f(fields.begin(), fields.end());
    if (!IsText(f[0], kFieldBytes, true) || GeneralFault(f)) return std::nullopt;
    SimGeneralAlert a;
    a.name = fields[1];
    a.crossed = f[2] == "T";
    a.locked = f[3] == "T";
    a.high = f[4] == "T";
    a.low = f[5] == "T";
    // The results of the Read calls can be ignored: GeneralFault has already read the same fields
    // with success.
    ReadInt(f[6], a.volume);
    ReadDecimal(f[7], a.up);
    a.upPercent = f[8] == "%";
    ReadDecimal(f[9], a.down);
    a.downPercent = f[10] == "%";
    a.filter = f[12][0];
    ReadBound(f[13], a.upper);
    ReadBound(f[14], a.lower);
    a.nyse = f[15] == "T";
    a.nnm = f[16] == "T";
    a.smallCap = f[17] == "T";
    a.otcbb = f[18] == "T";
    // The whole row as one text, by which MemoryOf notices that an alert was edited under the same
    // name.
    a.row = Joined(fields);
    return a;
}

// ---- the store ------------------------------------------------------------------------------------

void CSimAlertStore::Seed(const std::string& account, char kind, const std::vector<std::string>& fields) {
    // The account goes in front, so the caller passes the fields from the name on. The row is
    // added without checks; rows that cannot be composed or read are left out later by LoginFrames
    // and GeneralAlerts.
    SimAlertRow row{kind, {account}};
    row.fields.insert(row.fields.end(), fields.begin(), fields.end());
    rows_[account].push_back(std::move(row));
}

bool CSimAlertStore::OnRequest(const std::string& account, std::string_view frame, std::string& why) {
    std::optional<SimAlertRequest> r = ReadAlertRequest(frame, why);
    if (!r) return false;
    // An empty account means the session has none yet, so there is no one to store the row for.
    if (account.empty()) {
        why = "alert request before the session";
        return false;
    }
    if (r->account != account) {
        why = "alert request for another account";
        return false;
    }
    std::vector<SimAlertRow>& rows = rows_[account];
    // An alert is known by its kind and name together, so a general and a specific alert may share
    // a name.
    const auto held = std::find_if(rows.begin(), rows.end(), [&](const SimAlertRow& row) {
        return row.kind == r->kind && row.fields.size() > 1 && row.fields[1] == r->name;
    });
    if (r->remove) {
        // Removing an alert that is not held succeeds as well and changes nothing.
        if (held != rows.end()) rows.erase(held);
        return true;
    }
    SimAlertRow row{r->kind, std::move(r->fields)};
    // Composed only to see that it fits a frame, and before the store is touched, so a refused row
    // leaves the one it would replace in place.
    if (!ComposeAlertMessage(row.kind, row.fields)) {
        why = "alert row longer than a frame";
        return false;
    }
    // A replacement keeps its place in the list and is not held to the limit below, so a full
    // account can still edit its alerts.
    if (held != rows.end()) {
        *held = std::move(row);
        return true;
    }
    if (rows.size() >= kMaxAlertsPerAccount) {
        why = "alert request: the account holds " + std::to_string(kMaxAlertsPerAccount) + " alerts";
        return false;
    }
    rows.push_back(std::move(row));
    return true;
}

const std::vector<SimAlertRow>& CSimAlertStore::Rows(const std::string& account) const {
    // Gives unknown accounts something lasting to refer to, without adding an entry to the map.
    static const std::vector<SimAlertRow> none;
    const auto it = rows_.find(account);
    return it == rows_.end() ? none : it->second;
}

std::vector<std::string> CSimAlertStore::LoginFrames(const std::string& account) const {
    std::vector<std::string> out;
    for (const SimAlertRow& row : Rows(account))
        if (auto f = ComposeAlertMessage(row.kind, row.fields)) out.push_back(std::move(*f));
    return out;
}

std::vector<SimGeneralAlert> CSimAlertStore::GeneralAlerts(const std::string& account) const {
    std::vector<SimGeneralAlert> out;
    for (const SimAlertRow& row : Rows(account))
        if (row.kind == 'g')
            if (auto a = ReadGeneralAlert(row.fields)) out.push_back(std::move(*a));
    return out;
}

// ---- the market ------------------------------------------------------------------------------------

const std::vector<SimListedSymbol>& GeneralAlertUniverse() {
    // Built once, on the first call, and kept for good; Candidates relies on this when it holds
    // pointers to the symbols.
    static const std::vector<SimListedSymbol> universe = [] {
        std::vector<SimListedSymbol> u;
        // The top lists give the symbols without the US prefix that the other lists here already
        // carry.
        for (const std::string& s : CSimTopLists::Symbols('N')) u.push_back({"US" + s, SimListing::Nyse});
        for (const std::string& s : CSimTopLists::Symbols('Q')) u.push_back({"US" + s, SimListing::Nnm});
        for (const char* s : {"USPLUG", "USFCEL", "USRIOT", "USBLNK", "USCLSK", "USSOFI", "USLAZR", "USGEVO"})
            u.push_back({s, SimListing::SmallCap});
        for (const char* s : {"USPENY", "USCENT", "USDIME"}) u.push_back({s, SimListing::Otcbb});
        return u;
    }();
    return universe;
}

CSimGeneralAlertScanner::CSimGeneralAlertScanner(uint64_t seed, std::chrono::milliseconds period)
    : rng_(seed ^ 0xA1E27ULL), period_(period) {}

// Lists every event the alert could tell now; choosing one and noting it is left to the caller and
// Remember. `m` may be null, which means on demand: nothing is held back for having been told
// before.
std::vector<CSimGeneralAlertScanner::Candidate> CSimGeneralAlertScanner::Candidates(const SimGeneralAlert& a,
                                                                                  Memory* m,
                                                                                  const QuoteSource& quote) {
    std::vector<Candidate> out;
    std::vector<std::pair<const std::string*, SimSymbolQuote>> admitted;
    for (const SimListedSymbol& u : GeneralAlertUniverse()) {
        if (!Lists(a, u.listing)) continue;
        const SimSymbolQuote q = quote(u.symbol);
        // A symbol without a last price is passed over, as no condition can be judged on it.
        if (!(q.last > 0) || !Admits(a, q.last)) continue;
        admitted.emplace_back(&u.symbol, q);
    }
    // Told once while they hold: a condition that no longer holds may be told again.
    auto fresh = [&](char kind, const std::string& symbol, bool holds) {
        if (!m) return holds;
        const std::string key = Told(kind, symbol);
        // The key is dropped only when a scan sees the condition fail; a dip between two scans
        // goes unnoticed and the event stays told.
        if (!holds) m->told.erase(key);
        return holds && !m->told.count(key);
    };
    for (const auto& [symbol, q] : admitted) {
        // With a memory, a new high must be over the open and over the last one told. Once 10.40
        // has been told, a quote still at 10.40 stays silent and 10.41 speaks again.
        const std::string& s = *symbol;
        // A high or low is told as it is made; on demand, the one reached today will do.
        if (a.high && (m ? q.last >= q.high && q.high > q.open && q.high > m->highs[s] : true))
            out.push_back({'h', s, {"", "", Price(q.high), ""}, q.high});
        // A symbol not yet told has 0 in the map, which no low could be under, so 0 has to be let
        // through. Highs need no such case, as a real high is over 0.
        if (a.low && (m ? q.last <= q.low && q.low < q.open && (m->lows[s] == 0 || q.low < m->lows[s]) : true))
            out.push_back({'w', s, {"", "", Price(q.low), ""}, q.low});
        // The volume goes in the last of the four fields and prices of highs, lows and moves in
        // the third; the first two are for crossed and locked quotes.
        if (fresh('r', s, a.volume > 0 && q.volume >= a.volume))
            out.push_back({'r', s, {"", "", "", std::to_string(q.volume)}});
        if (fresh('u', s, Moved(q, a.up, a.upPercent, 1))) out.push_back({'u', s, {"", "", Price(q.last), ""}});
        if (fresh('d', s, Moved(q, a.down, a.downPercent, -1))) out.push_back({'d', s, {"", "", Price(q.last), ""}});
    }
    // Crossed and locked quotes come and go between the exchanges: one stock of the filter's now
    // and then, at its ask (crossed: a bid a few cents over it).
    if (!admitted.empty() && (a.crossed || a.locked)) {
        // One draw serves both kinds. These events are not held back by the memory, so an alert
        // with either flag has a candidate whenever a symbol is admitted.
        const auto& [symbol, q] = admitted[rng_() % admitted.size()];
        const double ask = q.ask > 0 ? q.ask : q.last;
        // The bid is 1 to 3 cents over the ask: an ask of 20.00 gives 20.01 to 20.03.
        if (a.crossed) out.push_back({'c', *symbol, {Price(ask + 0.01 * static_cast<double>(1 + rng_() % 3)), Price(ask), "", ""}});
        if (a.locked) out.push_back({'l', *symbol, {Price(ask), "", "", ""}});
    }
    return out;
}

CSimGeneralAlertScanner::Clock::time_point CSimGeneralAlertScanner::NextDue(Clock::time_point now) {
    // Up to a quarter period later, so the alerts of an account do not all fire together.
    const auto spread = static_cast<uint64_t>(period_.count() / 4 + 1);
    // A period of 60,000 ms gives a spread of 15,001 and so 0 to 15,000 ms extra. The + 1 in the
    // spread keeps the divisor from being 0 for very short periods.
    return now + period_ + std::chrono::milliseconds(static_cast<int64_t>(rng_() % spread));
}

// Highs and lows are remembered by level, since only a further one is news; volume and moves by
// key, until they stop holding. Crossed and locked quotes are not remembered and may repeat.
void CSimGeneralAlertScanner::Remember(Memory& m, const Candidate& c) {
    if (c.kind == 'h') m.highs[c.symbol] = c.level;
    else if (c.kind == 'w') m.lows[c.symbol] = c.level;
    else if (c.kind != 'c' && c.kind != 'l') m.told.insert(Told(c.kind, c.symbol));
}

CSimGeneralAlertScanner::Memory& CSimGeneralAlertScanner::MemoryOf(const std::string& account, const SimGeneralAlert& a,
                                                                   Clock::time_point now) {
    Memory& m = memory_[{account, a.name}];
    // A new entry has an empty row and a read alert never does, so first use and an edit both land
    // here: the memory starts afresh and the alert is due at once.
    if (m.row != a.row) {
        m = Memory{};
        m.row = a.row;
        m.due = now;
    }
    return m;
}

namespace {
std::optional<std::string> EventFrame(char kind, const std::string& symbol, const std::string (&f)[4]) {
    // The leading g marks the event as one of a general alert; then come its kind, the symbol and
    // the four value fields.
    return ComposeAlertMessage('e', {"g", std::string(1, kind), symbol, f[0], f[1], f[2], f[3]});
}
}  // namespace

// Gives at most one event for each alert and call. `alerts` must be the account's full list,
// because the memory of any alert missing from it is erased.
std::vector<std::string> CSimGeneralAlertScanner::Scan(const std::string& account, const std::vector<SimGeneralAlert>& alerts,
                                                       Clock::time_point now, const QuoteSource& quote) {
    // Forget the alerts the account no longer holds.
    for (auto it = memory_.begin(); it != memory_.end();) {
        // Entries of other accounts count as held, as this list says nothing about them.
        const bool held = it->first.first != account ||
                          std::any_of(alerts.begin(), alerts.end(), [&](const SimGeneralAlert& a) { return a.name == it->first.second; });
        // Erasing yields the next entry, so the walk goes on without touching the removed one.
        it = held ? std::next(it) : memory_.erase(it);
    }
    std::vector<std::string> out;
    for (const SimGeneralAlert& a : alerts) {
        Memory& m = MemoryOf(account, a, now);
        if (now < m.due) continue;
        const std::vector<Candidate> candidates = Candidates(a, &m, quote);
        if (candidates.empty()) continue;  // looked at again on the next scan
        // Set only once there is something to tell, so a quiet alert stays due and speaks on the
        // first scan that finds a candidate.
        m.due = NextDue(now);
        const Candidate& c = candidates[rng_() % candidates.size()];
        Remember(m, c);
        if (auto f = EventFrame(c.kind, c.symbol, c.fields)) out.push_back(std::move(*f));
    }
    return out;
}

// Tells an event at once, whether or not the alert is due or has told it before. Gives nullopt
// when no symbol meets any of its conditions.
std::optional<std::string> CSimGeneralAlertScanner::EventNow(const std::string& account, const SimGeneralAlert& a,
                                                             Clock::time_point now, const QuoteSource& quote) {
    const std::vector<Candidate> candidates = Candidates(a, nullptr, quote);
    if (candidates.empty()) return std::nullopt;
    const Candidate& c = candidates[rng_() % candidates.size()];
    // Fetched after the candidates are known, so a call that finds nothing leaves the memory as it
    // was.
    Memory& m = MemoryOf(account, a, now);
    Remember(m, c);
    // Has to follow MemoryOf, which may reset the due time. The next scanned event is thereby put
    // off by a full period or more.
    m.due = NextDue(now);
    return EventFrame(c.kind, c.symbol, c.fields);
}

// ---- the demo accounts ----

void AddDemoGeneralAlerts(SimAccountBook& book) {
    // name, crossed, locked, high, low, volume, up, unit, down, unit, T, filter, first bound,
    // second bound, NYSE, NNM, small cap, OTCBB.
    const std::vector<std::vector<std::string>> rows = {
        {"Gappers up", "F", "F", "F", "F", "0", "0.5000", "%", "0.0000", "P", "T", "1", "5", "0", "T", "T", "F", "F"},
        {"Sell-off", "F", "F", "F", "F", "0", "0.0000", "P", "0.2500", "P", "T", "0", "150", "10", "F", "T", "T", "F"},
        {"New highs and lows", "F", "F", "T", "T", "0", "0.0000", "P", "0.0000", "P", "T", "0", "0", "0", "T", "F", "F", "F"},
        {"Crossed or locked", "T", "T", "F", "F", "0", "0.0000", "P", "0.0000", "P", "T", "2", "0", "100", "F", "T", "F", "F"},
        {"Volume 500K", "F", "F", "F", "F", "500000", "0.0000", "P", "0.0000", "P", "T", "0", "0", "0", "T", "T", "T", "T"},
    };
    // The rows hold 18 fields, without the account; with it in front, as Seed puts it, they have
    // the 19 that ReadGeneralAlert asks for.
    for (const auto& r : rows) book.alerts.push_back({'g', r});
}
