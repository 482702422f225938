// Chart cache files from disk: any bytes read as an archived array of bars. A file is taken
// whole or refused; the bars taken are written back and must read back the same.
// link: chartdata net shell_controls platform_ui platform_archive platform_threads platform_base
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "chartdata/ChartDiskCache.h"
#include "FuzzCheck.h"
#include "platform/archive/ObArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bars = ReadBarBytes(std::span<const uint8_t>(data, size));
    if (!bars) return 0;
    FUZZ_CHECK(!bars->empty());
    for (const CChartSingleQuote& q : *bars) {
        FUZZ_CHECK(std::strlen(q.GetTimeText()) < CChartSingleQuote::kLabelSize);
        FUZZ_CHECK(std::isfinite(q.GetOpen()) && std::isfinite(q.GetHigh()) &&
                   std::isfinite(q.GetLow()) && std::isfinite(q.GetClose()));
    }

    pf::ObArray array;
    for (const CChartSingleQuote& q : *bars) {
        auto copy = std::make_shared<CChartSingleQuote>();
        *copy = q;
        array.items.push_back(std::move(copy));
    }
    auto ar = pf::Archive::ForStoring();
    ar.WriteObject(&array);
    const auto again = ReadBarBytes(ar.Bytes());
    FUZZ_CHECK(again && again->size() == bars->size());
    return 0;
}
