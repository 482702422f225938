// The exchange-rate file's check and reader on arbitrary text: every rate stays finite and the base
// currency is untouched.
// link: trading shell
#include <cmath>
#include <cstdint>
#include <string_view>

#include "shell/ReferenceData.h"
#include "trading/ExchangeRates.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CExchangeRateMatrix m;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The check that refuses a damaged file reads the same text first.
    (void)CheckCurrencyText(text);
    m.LoadCurrencyText(text);
    for (const auto& row : m.GetTable())
        for (double v : row) FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(m.GetBaseIndex() == 0);
    return 0;
}
