#pragma once
// CAccountManagerFeed: what the account manager's worker does with one message: the prices of
// held symbols written into the trade engine's position lists, the account's risk and value
// figures recomputed, and which of the window's pages must show the figures again. It touches
// no window: the view refreshes the pages on its user-interface thread.
//
// Threading: called on the worker thread; the position lists and the account record are each
// changed under their own lock.
#include <cstdint>
#include <string>

// The pages (and history displays) of the window, as bits of a refresh mask.
enum AccountManagerRefresh : uint32_t {
    kAmrBuyingPower = 1u << 0,             // CAccountDetailsPage1
    kAmrAccountInfo = 1u << 1,             // CAccountDetailsPage2
    kAmrTradeDetails = 1u << 2,            // CTradeDetailPage1
    kAmrStatistics = 1u << 3,              // CTradeDetailPage2
    kAmrFunds = 1u << 4,                   // CTradeDetailPage3
    kAmrLongShort = 1u << 5,               // CTradeDetailPage4
    kAmrFutures = 1u << 6,                 // CTradeDetailPage5
    kAmrAccountHistory = 1u << 7,          // 'e': ShowAccountHistory
    kAmrHistoricalTrades = 1u << 8,        // 's': ShowHistoricalTrades
    kAmrHistoricalStatistics = 1u << 9,    // 'i': ShowHistoricalStatistics
    kAmrHistoricalLongShort = 1u << 10,    // 'p': ShowHistoricalLongShort
};
inline constexpr int kAmrBitCount = 11;
inline constexpr uint32_t kAmrHistoryBits =
    kAmrAccountHistory | kAmrHistoricalTrades | kAmrHistoricalStatistics | kAmrHistoricalLongShort;
// The pages that show figures a price changes.
inline constexpr uint32_t kAmrPriceUpdate = kAmrBuyingPower | kAmrFunds;

class CAccountManagerFeed {
public:
    // One message (SOH to ETX). Returns the pages to refresh (0: none). For a history reply
    // ('a' with 'e', 's', 'i' or 'p') `history` receives the message itself, which the page
    // takes apart. Malformed input changes nothing. Without a trade engine only the mask is
    // computed.
    static uint32_t Handle(const char* message, int length, std::string* history = nullptr);

    // The pages an account message's sub-kind refreshes (0 for an unknown one).
    static uint32_t AccountPages(char subKind);

    // The stock's price as the underlying price of every option position on it, in the three
    // option lists.
    static void SetUnderlyingPrice(const std::string& underlying, double price);
};
