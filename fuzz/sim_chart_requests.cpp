// Chart requests a client sends to the simulated chart server: the request reader accepts only
// safe keys, and every answer it leads to is a whole reply frame that the client's decoder
// reads as bars or as an end marker. The same bytes as a number text must pack and unpack to
// the same value.
// link: sim chartdata net shell_controls platform_ui platform_archive platform_threads platform_base
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "chartdata/ChartWire.h"
#include "net/ServerFrame.h"
#include "sim/ChartPacking.h"
#include "sim/ChartServer.h"

#include "FuzzCheck.h"

namespace {

void CheckReply(const std::string& f) {
    FUZZ_CHECK(f.size() >= 4 && f.front() == kFrameSoh && f.back() == kFrameEtx);
    for (size_t i = 1; i + 1 < f.size(); ++i) FUZZ_CHECK(f[i] != kFrameSoh && f[i] != kFrameEtx && f[i] != '\0');
    std::string text;
    const int rc = DecodeChartReply(f, text);
    FUZZ_CHECK(rc == kChartReplyData || rc == kChartReplyEnd || rc == kChartReplyNoData || rc == kChartReplyRefused);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    if (const auto packed = PackChartDigits(input)) {
        std::string back;
        UnpackChartDigits(reinterpret_cast<const unsigned char*>(packed->data()), back, packed->size());
        FUZZ_CHECK(std::strtod(back.c_str(), nullptr) == std::strtod(input.c_str(), nullptr));
        for (unsigned char b : *packed) FUZZ_CHECK(b >= 8);
    }

    const std::string frame = std::string(1, kFrameSoh) + input + std::string(1, kFrameEtx);
    for (const std::string& f : {input, frame}) {
        const auto r = ReadChartRequest(f);
        if (!r) continue;
        FUZZ_CHECK(!r->key.empty() && IsSafeFieldText(r->key));
        SimChartConfig cfg;
        cfg.minuteDays = 1;
        cfg.thirtyDays = 1;
        cfg.dailyBars = 3;
        cfg.compositeDays = 1;
        CSimChartServer server(cfg, [](const std::string&) { return SimDayQuote{20.5, 20.75, 21.0}; });
        std::tm now{};
        now.tm_year = 2026 - 1900;
        now.tm_mon = 1;
        now.tm_mday = 11;
        now.tm_hour = 10;
        const auto replies = server.Answer(*r, now);
        FUZZ_CHECK(!replies.empty());
        for (const std::string& reply : replies) CheckReply(reply);
        std::string text;
        FUZZ_CHECK(DecodeChartReply(replies.back(), text) <= kChartReplyEnd);
    }
    return 0;
}
