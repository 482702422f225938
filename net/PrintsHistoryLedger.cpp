/*
 * Keeps, per server and symbol, how many prints-history requests were noted and how many of their
 * answers have ended. A request's number is the sent count before it and the current answer is the
 * end count, so the two are equal while that request's rows arrive. Every read or change of the
 * counts goes through CountsFor, which first settles them after a reconnect, and the table is
 * touched only under the one mutex.
 */
#include "net/PrintsHistoryLedger.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "net/ConnectionRegistry.h"

namespace {

struct Counts {
    uint64_t sent = 0;
    uint64_t ends = 0;
    uint64_t epoch = 0;  // the server's connect count the counts belong to
};

std::mutex& LedgerMutex() {
    static std::mutex m;
    return m;
}

std::map<std::pair<int, std::string>, Counts, std::less<>>& Ledger() {
    static std::map<std::pair<int, std::string>, Counts, std::less<>> table;
    return table;
}

// Under LedgerMutex. Answers asked for before the server's latest connect never come.
Counts& CountsFor(ServerConnection server, std::string_view symbol) {
    Counts& c = Ledger()[{static_cast<int>(server), std::string(symbol)}];
    const uint64_t epoch = ConnectEpoch(server);
    if (c.epoch != epoch) {
        // With 5 sent and 3 ended, a new epoch makes both 5. The next request then gets number 5
        // and matches its rows at once, instead of waiting for two ends that were lost.
        c.ends = c.sent;
        c.epoch = epoch;
    }
    return c;
}

}  // namespace

// The symbol returned is a view into frame, so frame must outlive it. T1 and T2 give the same key
// for a symbol and share one series of numbers.
std::optional<CPrintsHistoryRequestKey> PrintsHistoryRequestOf(std::string_view frame, int target) {
    if (frame.size() < 5 || frame[0] != '\x01' || frame[1] != 'T' || frame.back() != '\x03') return std::nullopt;
    const char kind = frame[2];
    if (kind == '0' && target == kTargetMain) return CPrintsHistoryRequestKey{ServerConnection::Main, frame.substr(3, frame.size() - 4)};
    if ((kind == '1' || kind == '2') && target == kTargetOption)
        return CPrintsHistoryRequestKey{ServerConnection::Option, frame.substr(3, frame.size() - 4)};
    return std::nullopt;
}

uint64_t NotePrintsHistoryRequest(ServerConnection server, std::string_view symbol) {
    std::lock_guard lk(LedgerMutex());
    return CountsFor(server, symbol).sent++;
}

// For "\x01IAB,@\x03" the body is "AB,@" and the result "AB", a view into frame. The closing ETX
// may be absent; an empty symbol, or nothing after the first comma, gives an empty result.
std::string_view PrintsHistoryEndSymbol(std::string_view frame) {
    if (frame.size() < 4 || frame[0] != '\x01' || (frame[1] != 'I' && frame[1] != 'W')) return {};
    std::string_view body = frame.substr(2);
    if (body.back() == '\x03') body.remove_suffix(1);
    const size_t comma = body.find(',');
    if (comma == 0 || comma == std::string_view::npos || comma + 1 >= body.size()) return {};
    const char marker = body[comma + 1];
    if (marker != '@' && marker != '*' && marker != '$') return {};
    // An end row holds no print: at most a few fields after its marker.
    if (std::count(body.begin(), body.end(), ',') >= 4) return {};
    return body.substr(0, comma);
}

void NotePrintsHistoryRow(ServerConnection server, std::string_view frame) {
    const std::string_view symbol = PrintsHistoryEndSymbol(frame);
    if (symbol.empty()) return;
    std::lock_guard lk(LedgerMutex());
    Counts& c = CountsFor(server, symbol);
    // An answer that outlived a reconnect must not count past what was asked.
    if (c.ends < c.sent) ++c.ends;
}

uint64_t PrintsHistoryAnswer(ServerConnection server, std::string_view symbol) {
    std::lock_guard lk(LedgerMutex());
    return CountsFor(server, symbol).ends;
}

void ResetPrintsHistoryLedger() {
    std::lock_guard lk(LedgerMutex());
    Ledger().clear();
}
