// The account-message reader on arbitrary bytes, both as they come and wrapped as an account
// frame of a chosen kind: never a read past the message, every text within its width, every
// figure finite, at most 50 routes of at most four characters.
// link: trading
#include <cmath>
#include <cstdint>
#include <string>

#include "trading/AccountRecord.h"

#include "FuzzCheck.h"

namespace {
void CheckRecord(const CAccountRecord& record) {
    const CAccountFigures a = record.Snapshot();
    FUZZ_CHECK(a.accountNumber.size() <= 100 && a.name.size() <= 100 && a.email.size() <= 100);
    FUZZ_CHECK(a.accountOpenDate.size() <= 63 && a.dtcDirection.size() <= 63);
    FUZZ_CHECK(a.routes.size() <= 50);
    for (const auto& r : a.routes) FUZZ_CHECK(r.size() <= 4);
    for (double v : {a.dayTradingBuyingPower, a.cashBalance, a.totalLiabilities, a.marginPriceThreshold,
                     a.futuresProfitLoss, a.listDouble, a.bestTrade, a.availableFunds, a.accountLimits[7]})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(a.totalLiabilities >= 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CAccountRecord record;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    HandleAccountMessage(record, raw.data(), static_cast<int>(raw.size()), [] {});
    CheckRecord(record);
    if (size > 0) {
        // The first byte picks the kind; the rest are the fields.
        static const char kKinds[] = "ABDEFILOPRSXeips?";
        const std::string frame = std::string("\x01" "a,") + kKinds[data[0] % (sizeof(kKinds) - 1)] + "," +
                                  raw.substr(1) + "\x03";
        HandleAccountMessage(record, frame.data(), static_cast<int>(frame.size()));
        CheckRecord(record);
    }
    return 0;
}
