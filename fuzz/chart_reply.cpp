// Chart-server replies as the dispatcher hands them over: any bytes, cut anywhere. The decoded
// text must stay within its bound, start with SOH and end with ETX; a bar's packed fields are
// then read back into a bar as the chart service does. The worker's field reader splits the same
// bytes into its fixed slots: every view must stay inside its slot and match a plain split.
// link: chartdata net shell_controls platform_ui platform_archive platform_threads platform_base
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartReplyFields.h"
#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartWire.h"
#include "FuzzCheck.h"

namespace {

std::vector<std::string_view> SplitAll(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',') {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

template <size_t N, class Field>
void CheckFields(std::string_view s) {
    const ChartReplyFields<N, Field> f(s);
    const std::vector<std::string_view> ref = SplitAll(s);
    FUZZ_CHECK(f.n == std::min(ref.size(), N));
    for (size_t i = 0; i < N + 2; ++i) {
        const std::string_view v = f[i];
        if (i >= f.n) {
            FUZZ_CHECK(v.empty());
            continue;
        }
        // Inside its slot, terminated there, and the field cut to the slot (up to a NUL byte).
        FUZZ_CHECK(v.data() == f.f[i] && v.size() < sizeof(Field) && f.f[i][v.size()] == '\0');
        std::string_view want = ref[i].substr(0, sizeof(Field) - 1);
        want = want.substr(0, want.find('\0'));
        FUZZ_CHECK(v == want);
    }
}

void CheckAllFields(std::string_view s) {
    CheckFields<6, CommaField16>(s);   // live trades, bid/ask, Level I items
    CheckFields<8, CommaField16>(s);   // history bars
    CheckFields<27, CommaField>(s);    // the Level I snapshot
}

}  // namespace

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
    CheckAllFields(frame);
    if (result == kChartReplyData && text.size() > 2) {
        std::string_view body(text);
        body = body.substr(2, body.size() - 3);
        CheckAllFields(body);
        const std::vector<std::string_view> f = SplitAll(body);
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
