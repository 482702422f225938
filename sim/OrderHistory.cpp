/*
 * Answers an order-history query in two steps: the 'Z' frame is read into a SimHistoryQuery, and
 * the orders handed in are then filtered and written as "HS" rows between the two list marks.
 * Reading is strict, so one bad field refuses the whole frame. Composing is lenient: a day outside
 * the range leaves the list empty, and a row that cannot be sent is dropped alone. Nothing is kept
 * between calls, so the caller brings the day, the session's account and the orders each time.
 */
#include "sim/OrderHistory.h"

#include <cstdio>
#include <tuple>

#include "net/ServerFrame.h"
#include "sim/SimProtocol.h"

namespace {

// Checks the shape, not the calendar: "02-31-2025" reads as month 2, day 31. That is enough here
// because the dates are only compared in order. On false some outputs may already be written.
bool ReadDate(std::string_view text, int& year, int& month, int& day) {
    // MM-DD-YYYY
    if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
    auto num = [&](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    return num(0, 2, month) && num(3, 2, day) && num(6, 4, year);
}

std::string Fixed4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

}  // namespace

std::optional<SimHistoryQuery> ReadOrderHistoryQuery(std::string_view frame) {
    // At least four bytes, so the indexes below exist and size() - 4 cannot wrap around.
    if (frame.size() < 4 || frame.size() > static_cast<size_t>(kMaxRequestLength)) return std::nullopt;
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != 'Z' || frame[2] != ',')
        return std::nullopt;
    const auto f = SplitFrameFields(frame.substr(3, frame.size() - 4));
    if (f.size() != 7) return std::nullopt;
    SimHistoryQuery q;
    q.account = std::string(f[0]);
    if (!ReadDate(f[1], q.fromYear, q.fromMonth, q.fromDay) || !ReadDate(f[2], q.toYear, q.toMonth, q.toDay))
        return std::nullopt;
    // Both patterns must end in '%', so "%" alone asks for everything; the empty test has to come
    // before back().
    if (f[3].empty() || f[3].back() != '%' || f[6].empty() || f[6].back() != '%') return std::nullopt;
    // The letters are not checked against a list; an unknown one simply matches no row.
    if (f[4].size() != 1 || f[5].size() != 1) return std::nullopt;
    q.tradeIdPattern = std::string(f[3]);
    q.status = f[4][0];
    q.side = f[5][0];
    q.symbolPattern = std::string(f[6]);
    return q;
}

// Traced for "A%C%" on "ABCD": 'A' matches, the first '%' takes "B", 'C' matches, and the last '%'
// takes "D". The result is true.
bool MatchesHistoryPattern(std::string_view pattern, std::string_view text) {
    // Greedy wildcard match with one back-track point, linear in practice.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // A mismatch after a '%' lets that '%' swallow one more character and retries the
            // pattern behind it.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    // Whatever pattern is left needs a character the text no longer has.
    return p == pattern.size();
}

char HistoryStatusOf(const SimOrderState& o) {
    switch (o.state) {
    case 'E': return 'E';
    case 'L': return 'L';
    case 'J': return 'J';
    default: return 'P';   // working, perhaps partly filled
    }
}

std::vector<std::string> ComposeOrderHistoryAnswer(const SimHistoryQuery& q, const std::string& sessionAccount,
                                                   const std::vector<SimOrderState>& orders, int year, int month,
                                                   int day, const std::function<std::string(const SimOrderState&)>& timeOf) {
    std::vector<std::string> out;
    if (auto m = ComposeListMarker("HS", '*')) out.push_back(*m);
    // The server keeps only the day's orders: the day must lie within the asked range.
    const auto today = std::make_tuple(year, month, day);
    // Tuples compare year first, then month, then day. A range whose start lies after its end
    // holds no day.
    const bool inRange = std::make_tuple(q.fromYear, q.fromMonth, q.fromDay) <= today &&
                         today <= std::make_tuple(q.toYear, q.toMonth, q.toDay);
    // Without the empty test, a session with no account would match a query with an empty one.
    if (inRange && !sessionAccount.empty() && q.account == sessionAccount) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
        for (const SimOrderState& o : orders) {
            if (o.account != sessionAccount) continue;
            const COrderRequest& r = o.request;
            const char status = HistoryStatusOf(o);
            // Any side but 'B' is listed as 'S', and the side filter below compares this letter.
            const char side = r.side == 'B' ? 'B' : 'S';
            if (q.status != '%' && q.status != status) continue;
            if (q.side != '%' && q.side != side) continue;
            if (!MatchesHistoryPattern(q.tradeIdPattern, o.tradeId)) continue;
            if (!MatchesHistoryPattern(q.symbolPattern, r.symbol)) continue;
            const int filled = o.filled;
            const int unfilled = OpenQuantityOf(o);
            const std::vector<std::string> f{std::string(1, status), std::string(1, r.kind), r.symbol,
                                             std::string(1, side), r.qualifier, Fixed4(r.price),
                                             std::to_string(r.quantity), std::to_string(unfilled),
                                             std::to_string(filled), r.mmid,
                                             std::string(date) + " " + timeOf(o), o.tradeId, o.tokenId,
                                             std::string(1, r.tif), std::to_string(r.tifPeriod), r.openClose,
                                             std::string(1, r.tradeType), r.condition, Fixed4(r.stopPrice), r.route,
                                             r.underlying, "", o.state == 'E' ? "T" : ""};
            std::string row = "\x01t,HS";
            bool safe = true;
            for (const std::string& field : f) {
                // A comma or control byte inside a field would shift the columns after it, so the
                // row is left out.
                if (!IsSafeFieldText(field)) safe = false;
                row.push_back(',');
                row += field;
            }
            row.push_back(kFrameEtx);
            if (safe && row.size() <= kMaxMainFrame) out.push_back(std::move(row));
        }
    }
    if (auto m = ComposeListMarker("HS", '@')) out.push_back(*m);
    return out;
}
