/*
 * Returns a symbol's quote fields to their start values, both for a new snapshot and before reuse
 * for another symbol.
 */
#include "trading/QuoteSnapshot.h"

void CQuoteSnapshot::Reset() {
    futuresNumber1 = 0;
    futuresCode = 0;
    futuresDigit = 0;
    futuresPrice1 = futuresPrice2 = 0;
    open = high = low = previousClose = last = 0;
    futuresNumber2 = 0;
    vwap = bid = ask = 0;
    bidSize = askSize = volume = 0;
    settlementPrice1 = settlementPrice2 = 0;
    settlementFlag1 = settlementFlag2 = 0;
    // Ending each text at its first character empties it; older bytes stay behind the terminator.
    text1[0] = text2[0] = text3[0] = '\0';
    counters.fill(0);
    description.clear();
    listingExchange = 0;
    SetCurrency("USD");
}
