#pragma once
// Ids of the Rates table: the exchange-rate table, the currency converter and the news
// window (forms, kinds' menus and document strings, the flags bitmap, the news context menu).
#include <cstdint>

// The exchange-rate table.
inline constexpr uint32_t IDD_EXCHANGE_RATE_TABLE = 482;
inline constexpr uint32_t IDC_RATE_TABLE_LIST = 2262;
inline constexpr uint32_t IDR_EXCHANGE_RATE_TABLE = 484;       // the kind's menu and document string
inline constexpr uint32_t IDB_CURRENCY_FLAGS = 488;            // seven 30-pixel flags, white masked

// The currency converter.
inline constexpr uint32_t IDD_EXCHANGE_RATE_CONVERTER = 489;
inline constexpr uint32_t IDR_EXCHANGE_RATE_CONVERTER = 490;   // the kind's menu and document string
inline constexpr uint32_t IDC_RC_SOURCE_CAPTION = 2271;        // "変換する通貨"
inline constexpr uint32_t IDC_RC_TARGET_CAPTION = 2273;        // "変換後の通貨"
inline constexpr uint32_t IDC_RC_SOURCE_LIST = 2274;
inline constexpr uint32_t IDC_RC_TARGET_LIST = 2275;
inline constexpr uint32_t IDC_RC_AMOUNT_CAPTION = 2276;        // "金額"
inline constexpr uint32_t IDC_RC_RATE_CAPTION = 2277;          // "為替レート"
inline constexpr uint32_t IDC_RC_RESULT_CAPTION = 2278;        // "結果"
inline constexpr uint32_t IDC_RC_AMOUNT = 2279;
inline constexpr uint32_t IDC_RC_RATE = 2280;
inline constexpr uint32_t IDC_RC_RESULT = 1145;
inline constexpr uint32_t IDC_RC_LIST_GROUP = 2282;
inline constexpr uint32_t IDC_RC_FIELD_GROUP = 2283;
inline constexpr uint32_t IDC_RC_CALCULATE = 2284;             // "計算"

// The news window.
inline constexpr uint32_t IDD_NEWS = 174;
inline constexpr uint32_t IDR_NEWS = 175;                      // the kind's menu and document string
inline constexpr uint32_t IDR_NEWS_CONTEXT = 169;              // pop-up "ニュース"
inline constexpr uint32_t IDC_NEWS_CATEGORY = 1148;
inline constexpr uint32_t IDC_NEWS_HEADLINES = 1276;
inline constexpr uint32_t IDC_NEWS_STORY = 1153;
inline constexpr uint32_t ID_NEWS_FONT = 33026;                // "フォント"
inline constexpr uint32_t ID_NEWS_COLOR = 33055;               // "色..." (does nothing)
