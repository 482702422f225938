#pragma once
// Ids of the VWAP table: the VWAP calculator's form, its document string, menu and messages.
#include <cstdint>

// --- form ------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_VWAP_CALCULATION = 472;
inline constexpr uint32_t IDC_VWAP_START_DATE = 2183;          // date picker "開始日:"
inline constexpr uint32_t IDC_VWAP_START_TIME = 2186;          // time picker "開始時間:"
inline constexpr uint32_t IDC_VWAP_END_DATE = 2188;            // date picker "終了日:"
inline constexpr uint32_t IDC_VWAP_END_TIME = 2190;            // time picker "終了時間:"
inline constexpr uint32_t IDC_VWAP_CALCULATE = 2191;           // "計算"
inline constexpr uint32_t IDC_VWAP_CLOSE = 2192;               // "閉じる"
inline constexpr uint32_t IDC_VWAP_RESULT = 2203;              // read-only result
inline constexpr uint32_t IDC_VWAP_SYMBOL = 1043;              // made by the view, not the form
// The kind's menu and document string.
inline constexpr uint32_t IDR_VWAP_CALCULATION = 473;

// --- messages --------------------------------------------------------------------------------
inline constexpr uint32_t IDS_VWAP_SEVEN_DAYS = 476;           // start date more than 7 days back
