#pragma once
// The account figures the order side of the box reads, with the values that hold while no
// trade engine exists (the box then refuses by its other checks).
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

inline char BoxAccountType() {
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) return account->GetAccountType();
    return ' ';
}

inline double BoxMarginThreshold() {
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) return account->GetMarginPriceThreshold();
    return 0.0;
}
