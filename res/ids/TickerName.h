#pragma once
// Ids of the TickerName table: the dialog that asks for a new name (151), and the texts of the
// basket window's CSV import and export.
#include <cstdint>

// --- the name dialog -----------------------------------------------------------------------------
inline constexpr uint32_t IDD_TICKER_NAME = 151;
inline constexpr uint32_t IDC_TN_PROMPT = 1336;   // "新規ティッカーを追加 :"
inline constexpr uint32_t IDC_TN_NAME = 1153;

// --- basket CSV texts ----------------------------------------------------------------------------
inline constexpr uint32_t IDS_NAME_IN_USE = 491;              // "この名前は既に使用済みです"
inline constexpr uint32_t IDS_BASKET_CSV_SKIPPED = 61951;     // "%d" records left out of an import
inline constexpr uint32_t IDS_BASKET_CSV_NOT_WRITTEN = 61952; // "%d" lines left out of an export
inline constexpr uint32_t IDS_BASKET_CSV_WRITE_FAILED = 61953;  // "%s": the path and the reason
