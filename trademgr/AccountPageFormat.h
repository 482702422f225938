#pragma once
// Formatting shared by the account manager's pages (internal to trademgr).
#include <memory>
#include <string>
#include <string_view>

#include "trademgr/AccountPages.h"

class CAccountRecord;

namespace acctpages {

std::string Money(double value);
// numerator / divisor as money; blank when the divisor is 0 or the result is not finite.
std::string MoneyQuotient(double numerator, double divisor);
// numerator / divisor x 100 with `decimals` places and '%'; blank when the divisor is 0.
std::string Percent(double numerator, double divisor, int decimals);
std::string Count(int value);

// The trade engine's account record, or null before the engine exists.
std::shared_ptr<CAccountRecord> EngineAccount();

// Sets every text on `page` (only while its window exists).
void SetTexts(pf::Wnd& page, const AccountPageTexts& texts);

}  // namespace acctpages
