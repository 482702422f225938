// Alert sets and removals a client sends to the simulated main server, one frame a line: the
// reader accepts only what the client's composers write, a kept row goes back as the 'w' row of
// exactly the request's fields, no account outgrows its limit, and the general alerts it keeps
// give only event frames the client keeps.
// link: sim net platform_threads platform_base
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/ServerFrame.h"
#include "sim/OrderProtocol.h"
#include "sim/SimAlerts.h"
#include "sim/SimProtocol.h"

#include "FuzzCheck.h"

namespace {

void ReadOne(std::string_view f) {
    std::string why;
    const auto r = ReadAlertRequest(f, why);
    if (!r) {
        FUZZ_CHECK(!why.empty());
        return;
    }
    FUZZ_CHECK(!r->account.empty() && !r->name.empty() && (r->kind == 'g' || r->kind == 's'));
    if (r->remove) {
        FUZZ_CHECK(f == "\x01W,d," + std::string(1, r->kind) + "," + r->account + "," + r->name + "\x03");
        return;
    }
    FUZZ_CHECK(r->fields.size() == kAlertRowFields && r->fields[0] == r->account && r->fields[1] == r->name);
    const auto row = ComposeAlertMessage(r->kind, r->fields);
    FUZZ_CHECK(row && row->substr(2) == f.substr(2));  // "w" for "W", the rest byte for byte
    if (r->kind == 'g') FUZZ_CHECK(ReadGeneralAlert(r->fields));
}

// Every stock at a price of its own, moved from its close, at its high or low by turns.
SimSymbolQuote Quote(const std::string& symbol) {
    const double p = 0.5 + static_cast<double>(symbol.size() * 37 % 200);
    const bool up = symbol.back() % 2;
    return SimSymbolQuote{p, p, up ? p * 1.1 : p, up ? p : p * 0.9, up ? p * 1.1 : p * 0.9, p - 0.01, p + 0.01, 1000000};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CSimAlertStore store;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view frame = input.substr(start, end - start);
        start = end + 1;
        ReadOne(frame);
        std::string why;
        // A session on ACC1 and a connection without one, which keeps nothing.
        store.OnRequest("ACC1", frame, why);
        why.clear();
        FUZZ_CHECK(!store.OnRequest("", frame, why));
    }
    FUZZ_CHECK(store.Rows("").empty());
    const auto& rows = store.Rows("ACC1");
    FUZZ_CHECK(rows.size() <= kMaxAlertsPerAccount);
    const auto frames = store.LoginFrames("ACC1");
    FUZZ_CHECK(frames.size() == rows.size());
    for (const std::string& f : frames) FUZZ_CHECK(f.size() <= kMaxMainFrame);

    CSimGeneralAlertScanner scanner(1, std::chrono::milliseconds(1000));
    const auto alerts = store.GeneralAlerts("ACC1");
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> events = scanner.Scan("ACC1", alerts, now, Quote);
    FUZZ_CHECK(events.size() <= alerts.size());
    for (const SimGeneralAlert& a : alerts)
        if (auto e = scanner.EventNow("ACC1", a, now, Quote)) events.push_back(*e);
    for (const std::string& e : events) {
        FUZZ_CHECK(e.rfind("\x01w,e,g,", 0) == 0 && e.size() <= kMaxMainFrame);
        FUZZ_CHECK(SplitFrameFields(std::string_view(e).substr(7, e.size() - 8)).size() == 6);
    }
    return 0;
}
