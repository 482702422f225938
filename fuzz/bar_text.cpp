// Every bar constructor on arbitrary server texts, then the operations the chart code runs
// on the bars; with the first byte's high bit set the rest is read as an archive of bars
// and study records instead.
// link: chartdata
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckBar(const CChartSingleQuote& q) {
    Check(std::strlen(q.GetTimeText()) < CChartSingleQuote::kLabelSize);
}

// A null object or one of another class matches neither cast and is passed over. An ArchiveError
// ends the reading quietly, after the objects before it have been exercised; another kind of
// exception would escape and fail the run.
void ReadArchive(const uint8_t* data, size_t size) {
    auto ar = pf::Archive::ForLoading(std::span<const uint8_t>(data, size));
    try {
        while (!ar.AtEnd()) {
            auto obj = ar.ReadObject(nullptr);
            if (auto p = std::dynamic_pointer_cast<CChartPara>(obj)) {
                p->GetDisplayName();
                CChartPara copy;
                copy.CopyFrom(*p);
                auto out = pf::Archive::ForStoring();
                out.WriteObject(p.get());
            } else if (auto q = std::dynamic_pointer_cast<CChartSingleQuote>(obj)) {
                CheckBar(*q);
                CChartSingleQuote bar(*q);
                // The bar's own hour and minute serve as the code and minutes of the merge, so
                // archived bars can bring in values outside the fixed table used for text input.
                bar.MergeBar(*q, q->GetHour(), q->GetMinute());
                bar.DecodeFractionPrices(128);
                CheckBar(bar);
            }
        }
    } catch (const pf::ArchiveError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 0x80) {
        ReadArchive(data + 1, size - 1);
        return 0;
    }
    const int selector = data[0];
    // Fields are separated by 0x1F; a missing field is absent.
    std::vector<std::string_view> f;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    // With p <= end a trailing separator still yields an empty last field: "A" followed by 0x1F
    // gives "A" and "". Eight fields are enough because field(7) is the highest index used; text
    // after the eighth is ignored.
    while (p <= end && f.size() < 8) {
        const char* sep = static_cast<const char*>(std::memchr(p, 0x1F, static_cast<size_t>(end - p)));
        const char* stop = sep ? sep : end;
        f.emplace_back(p, static_cast<size_t>(stop - p));
        p = stop + 1;
    }
    auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
    const std::optional<std::string_view> time =
        (selector & 1) ? std::nullopt : std::optional<std::string_view>(field(1));

    using Q = CChartSingleQuote;
    // Later lines address the bars by position, so this order matters: 0 live trade, 1 tick, 2
    // full-year history, 3 short-year history, 4 built from figures of those four, 5 from the low
    // of bar 3.
    std::vector<Q> bars;
    bars.emplace_back(Q::kLiveTrade, field(0), field(1), field(2));
    bars.emplace_back(Q::kTick, field(0), field(1), field(2));
    bars.emplace_back(Q::kFullYearHistory, field(0), time, field(2), field(3), field(4), field(5),
                      field(6));
    bars.emplace_back(Q::kShortYearHistory, field(0), time, field(2), field(3), field(4), field(5),
                      field(6));
    bars.emplace_back(bars[2].GetOpen(), bars[3].GetClose(), bars[1].GetHigh() - 1, 0.0,
                      bars[0].GetVolume());
    bars.emplace_back(bars[3].GetLow());
    for (auto& b : bars) CheckBar(b);

    static const int kCodes[] = {1, 5, 30, 61, 62, 63, 64, 100};
    const int code = kCodes[selector % 8];
    // The selector 43 gives index 3, so code 61, and minutes 5 - 2 = 3; the range is -2 to 13.
    // Being odd, 43 also leaves the time absent, so the codes at odd indexes are never run with a
    // time text.
    const int minutes = (selector >> 3) - 2;
    for (size_t i = 0; i + 1 < bars.size(); ++i) {
        // The merge works on a copy, which keeps bars as constructed for the archive comparison at
        // the end.
        Q last(bars[i]);
        last.ComputeChange();
        last.MergeBar(bars[i + 1], code, minutes);
        last.StampMarketDate(field(7));
        last.StampMarketTime(field(7));
        CheckBar(last);
    }
    for (int fc : {8, 16, 32, 64, 128, 256}) {
        // Each code decodes a new copy, so one decoding never builds on another.
        Q b(bars[2]);
        b.DecodeFractionPrices(fc);
    }
    const double box = PointFigureBoxSize(bars[2].GetHigh(), bars[2].GetLow(), code, minutes);
    // The box must be positive even for equal or reversed prices and negative minutes; a NaN fails
    // here too.
    Check(box > 0);
    CPointFigureColumn col(1, bars[2], box);
    col.ExtendTop(bars[3], box);
    col.ExtendBottom(bars[3], bars[4].GetClose());

    auto out = pf::Archive::ForStoring();
    for (const auto& b : bars) out.WriteObject(&b);
    auto in = pf::Archive::ForLoading(out.Bytes());
    for (const auto& b : bars) {
        // The bars come back in the order they were written, so each is compared with its own
        // source, by time text and volume only.
        auto r = in.ReadObjectAs<Q>();
        Check(std::strcmp(r->GetTimeText(), b.GetTimeText()) == 0);
        Check(r->GetVolume() == b.GetVolume());
    }
    return 0;
}
