// Chart-server replies as the dispatcher hands them over: any bytes, cut anywhere. The decoded
// text must stay within its bound, start with SOH and end with ETX; a bar's packed fields are
// then read back into a bar as the chart service does.
// link: chartdata net shell_controls platform_ui platform_archive platform_threads platform_base
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartWire.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    std::string text;
    const int result = DecodeChartReply(frame, text);
    FUZZ_CHECK(result >= kChartReplyRefused && result <= kChartReplyData);
    FUZZ_CHECK(text.size() <= kChartReplyTextMax);
    if (!text.empty()) {
        FUZZ_CHECK(text.front() == '\x01');
        FUZZ_CHECK(text.back() == '\x03');
    }
    if (result == kChartReplyData && text.size() > 2) {
        std::vector<std::string_view> f;
        std::string_view body(text);
        body = body.substr(2, body.size() - 3);
        size_t start = 0;
        for (size_t i = 0; i <= body.size(); ++i) {
            if (i == body.size() || body[i] == ',') {
                f.push_back(body.substr(start, i - start));
                start = i + 1;
            }
        }
        if (f.size() >= 8) {
            CChartSingleQuote q(CChartSingleQuote::kFullYearHistory, f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
            CChartSingleQuote s(CChartSingleQuote::kShortYearHistory, f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
            FUZZ_CHECK(std::string_view(q.GetTimeText()).size() < CChartSingleQuote::kLabelSize);
            FUZZ_CHECK(std::string_view(s.GetTimeText()).size() < CChartSingleQuote::kLabelSize);
        }
    }
    // The same bytes as a key never produce a frame that could carry another.
    if (const auto live = ChartLiveFrame(frame, kChartKindStock, true)) {
        FUZZ_CHECK(live->find('\x03') == live->size() - 1);
    }
    if (const auto comp = ChartCompositeFrame(frame, 5)) {
        FUZZ_CHECK(comp->find('\x03') == comp->size() - 1);
        FUZZ_CHECK(comp->find('\x01', 1) == std::string::npos);
    }
    return 0;
}
