// The chart windows' [CHART] settings on any settings text: the minute list stays within its
// bounds and holds only bar lengths, the Fibonacci flags are 0 or 1 and the width positive;
// the minute list written back reads again as the same list.
// link: charts
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "charts/ChartIniSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LoadChartIniSettingsFromText(text);
    FUZZ_CHECK(g_ChartMinuteList.size() >= 2 && g_ChartMinuteList.size() <= kMinSelectValuesMax);
    for (int m : g_ChartMinuteList) FUZZ_CHECK(m > 0 && m <= 24 * 60);
    for (int f : g_FibonacciDefaults) FUZZ_CHECK(f == 0 || f == 1);
    FUZZ_CHECK(g_FibonacciWidth >= 1);
    FUZZ_CHECK(g_PendingChartDataKind == 1);

    std::string note;
    const std::vector<int> list = ParseMinuteList(text, &note);
    FUZZ_CHECK(list.size() <= kMinSelectValuesMax);
    const std::string again = FormatMinuteList(list);
    if (again.size() <= kMinSelectStringMax) FUZZ_CHECK(ParseMinuteList(again, nullptr) == list);
    return 0;
}
