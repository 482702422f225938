// "FuturesInfo.txt" comes from the update server and may be damaged on the way: parse anything
// and check that every product taken is whole and within its fields' widths. The money format
// rides along: with its commas taken out it must read as the plain two-decimal text.
// link: shell
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "shell/ReferenceData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int skipped = 0;
    const auto products = ParseFuturesInfo(text, &skipped);
    FUZZ_CHECK(skipped >= 0);
    for (const CFuturesProduct& p : products) {
        FUZZ_CHECK(p.m_cType == 'E' || p.m_cType == 'F');
        FUZZ_CHECK(p.m_nMonthMask != 0 && (p.m_nMonthMask & ~0x0FFF) == 0);
        FUZZ_CHECK(!p.m_strExchange.empty() && p.m_strExchange.size() <= CFuturesProduct::kExchangeChars);
        FUZZ_CHECK(p.m_strCode.size() <= CFuturesProduct::kCodeChars);
        FUZZ_CHECK(p.m_strName1.size() <= CFuturesProduct::kNameChars);
        FUZZ_CHECK(p.m_strName2.size() <= CFuturesProduct::kNameChars);
        FUZZ_CHECK(p.m_strCode.find_first_of(",\n") == std::string::npos);
    }
    FUZZ_CHECK((ParseFuturesMonths(text) & ~0x0FFF) == 0);

    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        const std::string money = FormatMoney(value);
        std::string plain;
        for (char c : money)
            if (c != ',') plain.push_back(c);
        if (money.empty()) {
            FUZZ_CHECK(value != value || value - value != 0);   // only NaN and the infinities are blank
        } else {
            char expect[400];
            std::snprintf(expect, sizeof expect, "%.2f", value);
            FUZZ_CHECK(plain == expect);
        }
        char small[8];
        FormatMoney(value, small, sizeof small);
        FUZZ_CHECK(std::strlen(small) < sizeof small);
    }
    return 0;
}
