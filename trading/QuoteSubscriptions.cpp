/*
 * Picks the table and flag for a quote kind; kinds 1 and 3 share a table, so the flag alone
 * separates them.
 */
#include "trading/QuoteSubscriptions.h"

void UnsubscribeQuoteForWindow(CFormViewUpdateWnd* window, std::string_view symbol, int kind) {
    switch (kind) {
        case 0: g_MainSubscriptions.Remove(symbol, window, kSubLevel1); break;
        case 1: g_OptionSubscriptions.Remove(symbol, window, kSubOptionLevel1); break;
        case 3: g_OptionSubscriptions.Remove(symbol, window, kSubFuturesLevel1); break;
        default: break;
    }
}
