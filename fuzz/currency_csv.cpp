// The exchange-rate file reader on arbitrary text: every rate stays finite and the base
// currency is untouched.
// link: trading
#include <cmath>
#include <cstdint>
#include <string_view>

#include "trading/ExchangeRates.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CExchangeRateMatrix m;
    m.LoadCurrencyText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& row : m.GetTable())
        for (double v : row) FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(m.GetBaseIndex() == 0);
    return 0;
}
