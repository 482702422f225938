// VWAP range requests a client sends to the simulated chart server: the reader takes only a
// safe key and real dates, and the answer is one whole 'h' frame whose third field is empty
// or a price.
// link: sim net platform_base
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "net/ServerFrame.h"
#include "sim/ChartServer.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string frame = std::string(1, kFrameSoh) + input + std::string(1, kFrameEtx);
    const auto r = ReadVwapRequest(frame);
    if (!r) return 0;
    FUZZ_CHECK(r->kindDigit == 1 || r->kindDigit == 2);
    FUZZ_CHECK(!r->key.empty() && r->key.find(',') == std::string::npos);
    static CSimChartServer chart(SimChartConfig{}, [](const std::string&) { return SimDayQuote{50, 50, 51}; });
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 1;
    now.tm_mday = 11;
    now.tm_hour = 12;
    now.tm_wday = 3;
    const std::string reply = chart.VwapReply(*r, now);
    FUZZ_CHECK(reply.size() >= 4 && reply.front() == kFrameSoh && reply.back() == kFrameEtx && reply[1] == 'h');
    for (size_t i = 1; i + 1 < reply.size(); ++i) FUZZ_CHECK(reply[i] != kFrameSoh && reply[i] != kFrameEtx && reply[i] != '\0');
    const std::string vwap = reply.substr(reply.rfind(',') + 1, reply.size() - reply.rfind(',') - 2);
    FUZZ_CHECK(vwap.empty() || std::strtod(vwap.c_str(), nullptr) > 0);
    return 0;
}
