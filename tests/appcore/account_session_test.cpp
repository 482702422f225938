// The session reply's account currency: the account record keeps it and the exchange-rate
// matrix takes it as its base, which the converter and the position values read.
#include <gtest/gtest.h>

#include "appcore/Subsystems.h"
#include "trading/AccountRecord.h"
#include "trading/ExchangeRates.h"
#include "trading/TradeEngine.h"

namespace {

TEST(AccountSessionTest, TheAccountCurrencyBecomesTheBaseOfTheRates) {
    g_ExchangeRates.Reset();
    g_ExchangeRates.SetRateAt(5, 0, 151.0);   // rate[JPY][USD]
    {
        CAppSubsystems subsystems;
        subsystems.Install();
        // Before the engine exists the matrix still follows the reply.
        ShellSubsystems().SetAccountSession(1, 'B', "EUR");
        EXPECT_EQ(g_ExchangeRates.GetBaseIndex(), 3);
        ShellSubsystems().CreateTradeEngine();
        ASSERT_NE(g_TradeEngine, nullptr);
        ShellSubsystems().SetAccountSession(1, 'B', "JPY");
        EXPECT_EQ(g_TradeEngine->GetAccount()->GetBaseCurrency(), "JPY");
        EXPECT_EQ(g_ExchangeRates.GetBaseIndex(), 5);
        EXPECT_DOUBLE_EQ(g_ExchangeRates.GetRate("USD"), 151.0);
        // A currency outside the seven makes USD the base.
        ShellSubsystems().SetAccountSession(1, 'B', "SEK");
        EXPECT_EQ(g_ExchangeRates.GetBaseIndex(), 0);
        ShellSubsystems().DeleteTradeEngine();
    }
    g_ExchangeRates.Reset();
}

}  // namespace
