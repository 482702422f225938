/*
 * Parses the client's basket-save frames, keeps the saved lines by account, and composes the
 * frames that send baskets and bullet grants back. A save is a 'Q' frame naming the account, which
 * empties that account's copy, followed by 'R' frames that append one line apiece, so the start
 * must come first on the same connection. OnSave ties the two together through a map from
 * connection to the account being saved. A saved line is composed once on arrival as a test, and
 * again when the list is sent between its '*' and '@' markers. The demo part fills an account book
 * with lines priced off a market feed of the given seed.
 */
#include "sim/SimBaskets.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "net/ServerFrame.h"
#include "sim/MarketFeed.h"
#include "sim/OptionSeries.h"
#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimProtocol.h"

namespace {

// The fields between "\x01<type>," and ETX; nullopt for another type or a frame with a SOH,
// ETX or NUL inside.
std::optional<std::vector<std::string_view>> FieldsOf(std::string_view frame, char type) {
    if (frame.size() < 4 || frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != type ||
        frame[2] != ',')
        return std::nullopt;
    // Three bytes go at the front (SOH, type, comma) and one at the back, so a 7-byte
    // "\x01Q,ABC\x03" leaves "ABC". The size check above keeps this subtraction from wrapping.
    const std::string_view body = frame.substr(3, frame.size() - 4);
    for (char c : body)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return std::nullopt;
    return SplitFrameFields(body);
}

// The whole text must be a number that fits an int: "", "12x", "+5" and an overflowing value fail.
// `out` is written only on success.
bool IsInt(std::string_view s, int* out = nullptr) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || p != s.data() + s.size()) return false;
    if (out) *out = v;
    return true;
}

// std::from_chars also reads "inf" and "nan", which the isfinite test turns away. Exponent forms
// such as "1e3" pass.
bool IsDecimal(std::string_view s) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size() && std::isfinite(v);
}

// A %c field of the client's: one printable byte that is not a separator.
bool IsLetter(std::string_view s, std::string_view allowed = {}) {
    if (s.size() != 1 || s[0] <= ' ' || s[0] >= 0x7F || s[0] == ',') return false;
    return allowed.empty() || allowed.find(s[0]) != std::string_view::npos;
}

// A stored line puts the name right after "r,", where the list markers carry '*' or '@'. A name
// starting with either could be taken for the start or end of the list.
bool IsListName(std::string_view name) { return !name.empty() && name[0] != '*' && name[0] != '@'; }

std::string Marker(char type, char marker) { return std::string{kFrameSoh, type, ',', marker, kFrameEtx}; }

std::string Fixed7(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", v);
    return buf;
}

// Nearest multiple of the tick, halves away from zero: 2.43 on a 0.05 tick is 48.6 ticks, rounded
// to 49, so 2.45.
double OnTick(double v, double tick) { return std::round(v / tick) * tick; }

}  // namespace

std::optional<std::string> ReadBasketSaveStart(std::string_view frame) {
    const auto f = FieldsOf(frame, 'Q');
    if (!f || f->size() != 1 || (*f)[0].empty() || !IsSafeFieldText((*f)[0])) return std::nullopt;
    return std::string((*f)[0]);
}

std::optional<SimBasketSaveLine> ReadBasketSaveLine(std::string_view frame, std::string& why) {
    const auto fields = FieldsOf(frame, 'R');
    if (!fields || fields->size() != kBasketSaveFields) {
        why = "basket line: not 19 fields";
        return std::nullopt;
    }
    const auto& f = *fields;
    SimBasketSaveLine out;
    // The checks follow the client's format: %s %s %d %c %d %s %.7f %s %s %c %c %s %c %c %s %d %.7f %s %d.
    const char* bad = nullptr;
    // The chain stops at the first field that fails, so `why` names the earliest fault in this
    // order. The line index is also stored here, as a side effect of its check.
    if (f[0].empty() || !IsSafeFieldText(f[0])) bad = "account";
    else if (!IsListName(f[1]) || !IsSafeFieldText(f[1])) bad = "basket name";
    else if (!IsInt(f[2], &out.index) || out.index < 0) bad = "line index";
    else if (!IsLetter(f[3], "BS")) bad = "side";
    else if (!IsInt(f[4])) bad = "quantity";
    else if (!IsDecimal(f[6])) bad = "price";
    else if (!IsLetter(f[9], "SM")) bad = "trade type";
    else if (!IsLetter(f[10]) || !IsLetter(f[12]) || !IsLetter(f[13])) bad = "TIF, symbol type or order type";
    else if (!IsInt(f[15])) bad = "period";
    else if (!IsDecimal(f[16])) bad = "stop limit price";
    else if (!IsInt(f[18])) bad = "reserve quantity";
    // These are the %s fields the chain has not covered; numbers and single letters were already
    // checked by their own rules.
    if (!bad)
        for (const size_t i : {size_t{5}, size_t{7}, size_t{8}, size_t{11}, size_t{14}, size_t{17}})
            if (!IsSafeFieldText(f[i])) bad = "text field";
    if (bad) {
        why = std::string("basket line: bad ") + bad;
        return std::nullopt;
    }
    out.account = std::string(f[0]);
    out.line.reserve(kBasketLineFields);
    out.line.emplace_back(f[1]);
    // Starting at 3 skips the line index, and the account is held apart, so 19 received fields
    // become 17 stored ones: name, then side to reserve quantity.
    for (size_t i = 3; i < kBasketSaveFields; ++i) out.line.emplace_back(f[i]);
    // A trial run whose result is dropped: a line too long for one frame is refused at the save,
    // with a reason, and not silently left out of a later list.
    if (!ComposeStoredBasketLine(out.line)) {
        why = "basket line: too long to send back";
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> ComposeStoredBasketLine(const SimBasketLine& line) {
    if (line.size() != kBasketLineFields || !IsListName(line[0])) return std::nullopt;
    std::string out{kFrameSoh, 'r', ','};
    for (size_t i = 0; i < line.size(); ++i) {
        if (!IsSafeFieldText(line[i])) return std::nullopt;
        if (i) out.push_back(',');
        out.append(line[i]);
    }
    out.push_back(kFrameEtx);
    // The limit applies to the finished frame, with SOH, type, comma and ETX counted in.
    if (out.size() > kMaxMainFrame) return std::nullopt;
    return out;
}

// Both markers are sent even for an empty list. A line that does not compose is skipped, so the
// rest still goes out.
std::vector<std::string> ComposeBasketList(const std::vector<SimBasketLine>& lines) {
    std::vector<std::string> out{Marker('r', '*')};
    for (const SimBasketLine& l : lines)
        if (auto f = ComposeStoredBasketLine(l)) out.push_back(std::move(*f));
    out.push_back(Marker('r', '@'));
    return out;
}

std::vector<std::string> ComposeBulletList(const SimBulletGrants& grants) {
    std::vector<std::string> out{Marker('x', '*')};
    for (const auto& [symbol, shares] : grants)
        if (auto f = ComposeBulletGrant(symbol, shares)) out.push_back(std::move(*f));
    out.push_back(Marker('x', '@'));
    return out;
}

void AddBulletGrant(SimBulletGrants& grants, const std::string& symbol, int shares) {
    for (auto& [s, n] : grants) {
        if (s != symbol) continue;
        // Summed in long long because the int addition could overflow. The result is clamped, so
        // INT_MAX plus 100 stays INT_MAX; a negative `shares` lowers the grant.
        const long long sum = static_cast<long long>(n) + shares;
        n = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
        return;
    }
    grants.emplace_back(symbol, shares);
}

// ---- CSimBasketCopies ----------------------------------------------------------------------------

void CSimBasketCopies::Seed(const std::string& account, const std::vector<SimBasketLine>& lines) {
    // The lookup creates the entry, so seeding with no lines still gives the account an empty
    // copy, which Copy tells apart from having none.
    std::vector<SimBasketLine>& copy = copies_[account];
    copy.clear();
    for (SimBasketLine l : lines) {
        // Pads short lines with empty fields and cuts long ones, since ComposeStoredBasketLine
        // rejects any other field count.
        l.resize(kBasketLineFields);
        copy.push_back(std::move(l));
    }
}

bool CSimBasketCopies::OnSave(uint64_t connection, const std::string& account, std::string_view frame,
                              std::string& why) {
    const char type = frame.size() > 1 ? frame[1] : 0;
    const char* refused = nullptr;
    if (type == 'Q') {
        const auto owner = ReadBasketSaveStart(frame);
        if (!owner) refused = "basket save start";
        else if (account.empty()) refused = "basket save before the session";
        else if (*owner != account) refused = "basket save for another account";
        if (refused) {
            // The lines that follow belong to no copy.
            saving_.erase(connection);
            why = refused;
            return false;
        }
        // The old copy goes as soon as the start is accepted, so a start with no lines after it
        // leaves an empty basket copy. A refused start has returned above and leaves the copy as
        // it was.
        copies_[account].clear();
        saving_[connection] = account;
        return true;
    }
    // Any type other than 'Q' lands here, and the reader refuses what is not 'R'. A refused line
    // does not end the save: later good lines are still appended.
    const auto saved = ReadBasketSaveLine(frame, why);
    if (!saved) return false;
    const auto it = saving_.find(connection);
    // Three accounts must agree: the session's, the one in the line, and the one this connection's
    // save began with. The last differs if the session's account has changed since the start.
    if (account.empty() || saved->account != account) refused = "basket line for another account";
    else if (it == saving_.end() || it->second != account) refused = "basket line without its save start";
    else if (copies_[account].size() >= kMaxBasketCopyLines) refused = "basket copy full";
    if (refused) {
        why = refused;
        return false;
    }
    copies_[account].push_back(saved->line);
    return true;
}

std::optional<std::vector<SimBasketLine>> CSimBasketCopies::Copy(const std::string& account) const {
    const auto it = copies_.find(account);
    if (it == copies_.end()) return std::nullopt;
    // Returned by value, so a save that arrives later does not alter what the caller holds.
    return it->second;
}

// ---- the demo accounts ---------------------------------------------------------------------------

void AddDemoBaskets(SimAccountBook& book, uint64_t seed) {
    // A feed of the same seed starts where the server's does, so the limits sit near the market.
    CMarketFeed feed(seed);
    const auto last = [&](const std::string& symbol) { return feed.Day(symbol).last; };
    const auto cents = [](double v) { return OnTick(v, 0.01); };
    // name, side, quantity, symbol, price, route, condition, trade type, TIF, qualifier, symbol
    // type, order type, MMID, period, stop limit price, open/close code, reserve quantity.
    const auto line = [&](const char* name, const char* side, int quantity, const std::string& symbol, double price,
                          const char* route, const char* condition, const char* tradeType, const char* symbolType,
                          const char* orderType, double stopLimit = 0, const char* openClose = "", int reserve = 0) {
        // The order must match the stored line, as fields are found by position alone. A reserve
        // of 0 means none was given, and the quantity is written in its place.
        book.basketLines.push_back({name, side, std::to_string(quantity), symbol, Fixed7(price), route, condition,
                                    tradeType, "D", "ANY", symbolType, orderType, "", "0", Fixed7(stopLimit),
                                    openClose, std::to_string(reserve > 0 ? reserve : quantity)});
    };
    line("Stocks", "B", 100, "USMSFT", cents(last("USMSFT") * 0.995), "ARCA", "LMT", "M", "S", "N");
    line("Stocks", "S", 200, "USIBM", 0, "INET", "MKT", "M", "S", "N");
    line("Stocks", "S", 100, "USAAPL", cents(last("USAAPL") * 1.005), "ARCA", "LMT", "S", "S", "N");  // short sale
    line("Stocks", "B", 100, "USTSLA", cents(last("USTSLA") * 1.02), "ARCA", "STP", "M", "S", "N");   // buy stop above
    // Read once so that the stop and its limit come from the same price: at 100.00 the stop is
    // 102.00 and the limit 103.00.
    const double nvda = last("USNVDA");
    line("Stocks", "B", 100, "USNVDA", cents(nvda * 1.02), "NITE", "STL", "M", "S", "N", cents(nvda * 1.03));

    const std::string call =
        DemoOptionKey(std::time(nullptr));
    feed.AsOption(call);
    const double value = feed.OptionValue(call);
    const double tick = value < 3.0 ? 0.05 : 0.10;
    // A value under half a tick rounds to 0, so the buy is lifted to one tick: 0.01 gives 0.05.
    // The sell below sits one tick above the rounded value, so 2.43 gives a buy at 2.45 and a sell
    // at 2.50.
    line("Options", "B", 5, call, std::max(tick, OnTick(value, tick)), "SIS", "LMT", "M", "O", "N", 0, "OP");
    line("Options", "S", 5, call, OnTick(value, tick) + tick, "SIS", "LMT", "M", "O", "N", 0, "CL");

    // Rounded to the contract's tick first, then moved by whole ticks so the limit stays on the
    // grid: four quarter-points below here, two 32nds above in the next line. For example, 5000.10
    // becomes 5000.00, then 4999.00.
    line("Futures", "B", 1, "USESZ6", OnTick(last("USESZ6"), 0.25) - 1.0, "CME", "LMT", "M", "F", "N");
    line("Futures", "S", 1, "USZBZ6", OnTick(last("USZBZ6"), 1.0 / 32) + 2.0 / 32, "CBOT", "LMT", "M", "F", "N");

    // The only demo lines whose reserve quantity (500) differs from the quantity (100); their
    // order type is 'R' where the others have 'N'.
    line("Reserve", "B", 100, "USINTC", cents(last("USINTC") * 0.995), "INET", "LMT", "M", "S", "R", 0, "", 500);
    line("Reserve", "B", 100, "USCSCO", cents(last("USCSCO") * 0.995), "ARCA", "LMT", "M", "S", "R", 0, "", 500);
}
