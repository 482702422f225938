// The tick chart's handling of Level I ('6'), trades ('2') and prints-history rows ('I', 'W'):
// arbitrary messages (split at '\n'; a line starting with '!' is framed with SOH and ETX, a
// line "~" drains both rings) go in as the dispatcher hands them over and come out of the
// drains. Nothing crashes; once loaded the pending list is empty, the bar count matches the
// arrays and every candle holds at most N ticks; nothing is pending before a history end.
// link: charts
#include <cstdint>
#include <string>
#include <string_view>

#include "charts/ChartTickView.h"
#include "net/SendQueue.h"
#include "platform/ui/dlg/ModalHost.h"

#include "FuzzCheck.h"

namespace {

void Drain(CChartTickView& v) {
    v.DrainLevel1();
    v.OnServerData();
}

void Check(CChartTickView& v) {
    std::scoped_lock g(v.pendingLock, v.dataLock);
    if (v.IsValid != 0) {
        FUZZ_CHECK(v.pendingRows.empty() && v.pendingTrades.empty());
        const size_t shown = v.IsCandleStyle() ? v.candles.size() : v.ticks.size();
        FUZZ_CHECK(static_cast<size_t>(v.barCount) == shown || v.barCount == 0);
    } else {
        FUZZ_CHECK(v.ticks.empty() && v.candles.empty());
    }
    size_t merged = 0;
    for (const auto& c : v.candles) {
        FUZZ_CHECK(c.GetValue() >= 0 && c.GetValue() <= v.ticksPerCandle - 1);
        FUZZ_CHECK(c.GetLow() <= c.GetClose() && c.GetClose() <= c.GetHigh());
        merged += static_cast<size_t>(c.GetValue()) + 1;
    }
    if (v.IsCandleStyle() && v.IsValid != 0) FUZZ_CHECK(merged == v.ticks.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pf::ScopedModalResponder responder([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The first byte picks the kind and the style.
    const uint8_t pick = in.empty() ? 0 : static_cast<uint8_t>(in[0]);
    if (!in.empty()) in.remove_prefix(1);
    {
        CChartTickView v;
        v.ChartStyle = (pick & 1) ? 2 : 3;
        v.ticksPerCandle = 1 + (pick >> 4);
        const int kind = (pick & 6) == 2 ? 3 : (pick & 6) == 4 ? 15 : 1;
        v.Symbol = kind == 15 ? "FUZBZ6" : "USMSFT";
        v.SymbolKind = kind;
        v.RequestTicks(v.Symbol, kind);
        std::string m;
        while (!in.empty()) {
            const size_t nl = in.find('\n');
            const std::string_view line = in.substr(0, nl);
            in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
            if (line == "~") {
                Drain(v);
                Check(v);
                continue;
            }
            m.assign(line.substr(0, 2000));
            if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
            short len = static_cast<short>(m.size());
            v.OnServerMessage(m.data(), &len, 0);
        }
        Drain(v);
        Check(v);
    }
    // The requests of every run are not sent anywhere.
    for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue}) {
        pf::CsGuard guard(q->Lock());
        CSendSlot slot;
        while (q->Peek(slot) == 1) q->Pop();
    }
    return 0;
}
